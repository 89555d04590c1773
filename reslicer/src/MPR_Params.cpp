/*
 * Holds the settings of a reslice view and the tree of view types. Many settings are reached
 * through a pointer that leads either to the set's own slot or to another set's, so one write can
 * change several views. LocalizeValues pulls the reached values into the own slots and
 * LocalizePointers then aims the pointers there; backup and cloning rest on these two steps. A
 * parallel and a radial protocol are both remembered, and the stack position functions work on the
 * current one.
 */
#include <reslicer/MPR_Params.h>

#include <raycaster/Vol_ExportProtocol.h>

#include <foundation/AppColorsVolume.h>
#include <rastercore/TI_Geometry.h>
#include <rastercore/TI_Spline.h>
#include <viewgrid/Dsp_Layout.h>
#include <win32/diagnostics.h>


namespace {

// The mode number is the index, so the entries must keep the order of the mode values.
const char* const kModeActions[19] = {
    "ACTION_NEUTRAL",        "ACTION_DISTANCE",    "ACTION_ARROW",      "ACTION_TEXT",
    "ACTION_ANGLE",          "ACTION_RECIST_MANUAL", "ACTION_RECIST_CONTOUR", "ACTION_HU_VALUE",
    "ACTION_ZOOM",           "ACTION_PAN",         "ACTION_SCROLL",     "ACTION_ROTATION_3D",
    "ACTION_ROTATION_X",     "ACTION_ROTATION_Y",  "ACTION_CURVE",      "ACTION_LANDMARK",
    "ACTION_WINDOWING",      "ACTION_VOI_MINUS",   "ACTION_VOI_PLUS",
};

bool IsParallel(Vol_ExportProtocol* p) { return p && p->IsKindOf("MPR_ExportParallelProtocol"); }
bool IsRadial(Vol_ExportProtocol* p) { return p && p->IsKindOf("MPR_ExportRadialProtocol"); }

}  // namespace

const char* MPR_ModeActionName(int mode) { return mode >= 0 && mode <= 18 ? kModeActions[mode] : nullptr; }

const char* MPR_AlgorithmActionName(int algorithm) {
  switch (algorithm) {
    case MPR_Algorithm_Average: return "ACTION_MOY";
    case MPR_Algorithm_MIP: return "ACTION_MIP";
    case MPR_Algorithm_MinIP: return "ACTION_MINIP";
    default: return nullptr;
  }
}

// Relies on the stack roles being numbered in one unbroken run from MPR_Role_StackMain to
// MPR_Role_StackLast.
int MPR_MajorRole(int role) {
  return role >= MPR_Role_StackMain && role <= MPR_Role_StackLast ? MPR_Role_Main : role;
}

int MPR_MinorRole(int role) {
  return role >= MPR_Role_StackMain && role <= MPR_Role_StackLast ? MPR_Role_AnyStack : role;
}

bool MPR_IsRoleMain(int role) {
  return role == MPR_Role_Main || role == MPR_Role_MainHorizontal || role == MPR_Role_MainVertical ||
         role == MPR_Role_StackMain;
}

bool MPR_ReferenceNormal(int type, TI_3Vec* normal) {
  switch (type) {
    case MPR_Type_Axial: *normal = TI_3Vec(0.0f, 0.0f, 1.0f, 0.0f); return true;
    case MPR_Type_Coronal: *normal = TI_3Vec(0.0f, 1.0f, 0.0f, 0.0f); return true;
    case MPR_Type_Sagittal: *normal = TI_3Vec(-1.0f, 0.0f, 0.0f, 0.0f); return true;
    default: return false;
  }
}

MPR_Params::MPR_Params() : Vol_Params() {
  // Reset writes through the value pointers, so they have to lead to the own slots first.
  MPR_Params::LocalizePointers();
  MPR_Params::Reset();
}

MPR_Params::MPR_Params(const MPR_Params& other)
    : Vol_Params(other),
      m_fixedPanoramicOrientation(other.m_fixedPanoramicOrientation),
      m_thickness(other.m_thickness),
      m_ownThickness(other.m_ownThickness),
      m_recenter(other.m_recenter),
      m_ownRecenter(other.m_ownRecenter),
      m_algorithm(other.m_algorithm),
      m_ownAlgorithm(other.m_ownAlgorithm),
      m_colAxial(other.m_colAxial),
      m_colCoronal(other.m_colCoronal),
      m_colSagittal(other.m_colSagittal),
      m_colOblique(other.m_colOblique),
      m_mode(other.m_mode),
      m_fixedOrientation(other.m_fixedOrientation),
      m_ownFixedOrientation(other.m_ownFixedOrientation),
      m_pParallel(other.m_pParallel),
      m_pRadial(other.m_pRadial),
      m_parallelProtocol(other.m_parallelProtocol),
      m_radialProtocol(other.m_radialProtocol),
      m_flags(other.m_flags),
      m_mainImageFrac(other.m_mainImageFrac),
      m_ownMainImageFrac(other.m_ownMainImageFrac),
      m_role(other.m_role),
      m_curve(other.m_curve),
      m_curveID(other.m_curveID),
      m_ownCurveID(other.m_ownCurveID),
      m_curveThickness(other.m_curveThickness),
      m_ownCurveThickness(other.m_ownCurveThickness),
      m_sectionalPos(other.m_sectionalPos),
      m_ownSectionalPos(other.m_ownSectionalPos),
      m_sectionalWidth(other.m_sectionalWidth),
      m_ownSectionalWidth(other.m_ownSectionalWidth),
      m_panoramicZoomType(other.m_panoramicZoomType),
      m_curveMMPerColumn(other.m_curveMMPerColumn) {
  // A copy of a set that reads its own slots reads its own slots too.
  auto own = [&](auto* p, auto& otherSlot, auto& mySlot) { return p == &otherSlot ? &mySlot : p; };
  // Only a pointer into the other set's own slot is redirected; one that leads to a third set
  // keeps its target, and the copy goes on sharing that value.
  m_thickness = own(m_thickness, other.m_ownThickness, m_ownThickness);
  m_recenter = own(m_recenter, other.m_ownRecenter, m_ownRecenter);
  m_algorithm = own(m_algorithm, other.m_ownAlgorithm, m_ownAlgorithm);
  m_fixedOrientation = own(m_fixedOrientation, other.m_ownFixedOrientation, m_ownFixedOrientation);
  m_mainImageFrac = own(m_mainImageFrac, other.m_ownMainImageFrac, m_ownMainImageFrac);
  m_curveID = own(m_curveID, other.m_ownCurveID, m_ownCurveID);
  m_curveThickness = own(m_curveThickness, other.m_ownCurveThickness, m_ownCurveThickness);
  m_sectionalPos = own(m_sectionalPos, other.m_ownSectionalPos, m_ownSectionalPos);
  m_sectionalWidth = own(m_sectionalWidth, other.m_ownSectionalWidth, m_ownSectionalWidth);
  // A copy of a set that uses its own protocols uses its own copies of them.
  if (m_pParallel == &other.m_parallelProtocol) m_pParallel = &m_parallelProtocol;
  if (m_pRadial == &other.m_radialProtocol) m_pRadial = &m_radialProtocol;
  // The base copy may have left the other set's member protocol as the current one, which would
  // dangle once that set is destroyed.
  if (GetExportProtocol() == &other.m_parallelProtocol) Vol_Params::SetExportProtocol(&m_parallelProtocol);
  if (GetExportProtocol() == &other.m_radialProtocol) Vol_Params::SetExportProtocol(&m_radialProtocol);
  for (int k = 0; k < 4; ++k) m_clipPlanes[k] = other.m_clipPlanes[k];
}

// Unlike the copy constructor, assignment shares: the pointers end up on the slots the other set
// uses, even its own, so later writes through either set are seen by both. The owner of those
// slots must outlive this set's use of them, unless LocalizePointers is called first.
MPR_Params& MPR_Params::operator=(const MPR_Params& other) {
  if (this == &other) return *this;
  Vol_Params::operator=(other);
  m_fixedPanoramicOrientation = other.m_fixedPanoramicOrientation;
  m_thickness = other.m_thickness;
  m_recenter = other.m_recenter;
  m_algorithm = other.m_algorithm;
  m_fixedOrientation = other.m_fixedOrientation;
  m_pParallel = other.m_pParallel;
  m_pRadial = other.m_pRadial;
  m_mainImageFrac = other.m_mainImageFrac;
  m_curve = other.m_curve;
  m_curveID = other.m_curveID;
  m_curveThickness = other.m_curveThickness;
  m_sectionalPos = other.m_sectionalPos;
  m_sectionalWidth = other.m_sectionalWidth;
  // The own slots receive the shared values; the pointers stay shared.
  LocalizeValues(this);
  return *this;
}

MPR_Params::~MPR_Params() = default;

// The values are written through the pointers, so resetting a set that shares slots resets them
// for the sharers too.
void MPR_Params::Reset() {
  Vol_Params::Reset();
  KxDiagnostic("MPR_Params::Reset\n");
  *m_thickness = -0.001f;
  *m_recenter = 0;
  *m_fixedOrientation = 0;
  *m_algorithm = MPR_Algorithm_MIP;
  *m_mainImageFrac = 0.5f;
  *m_curveThickness = 0.0f;
  *m_sectionalPos = 0.5f;
  *m_sectionalWidth = -1.0f;
  m_flags = 0;
  m_panoramicZoomType = 0;
  // The own protocols of each kind; none is current after a reset.
  m_pParallel = &m_parallelProtocol;
  m_pRadial = &m_radialProtocol;
  SetExportProtocol(nullptr);
  m_colAxial = FWK::GAppColor::Get(FWK::AppColors::cAxial);
  m_colCoronal = FWK::GAppColor::Get(FWK::AppColors::cCoronal);
  m_colSagittal = FWK::GAppColor::Get(FWK::AppColors::cSagittal);
  m_colOblique = FWK::GAppColor::Get(FWK::AppColors::cOblique);
}

void MPR_Params::Backup(const Dsp_Params* source) {
  Dsp_Params::Backup(source);
  auto* mpr = dynamic_cast<const MPR_Params*>(source);
  if (!mpr) return;
  LocalizeValues(mpr);
  // Must come before the two zeroes at the end, which would otherwise go through pointers that may
  // still lead to shared slots and change other views.
  LocalizePointers();
  m_fixedPanoramicOrientation = mpr->m_fixedPanoramicOrientation;
  m_role = mpr->m_role;
  *m_recenter = 0;
  *m_fixedOrientation = 0;
}

// Reads the backup's own slots directly, which Backup has filled, and writes through this set's
// pointers, so sets sharing the slots see the recovered values as well.
void MPR_Params::RecoverFromBackup(Dsp_Params* backup) {
  Dsp_Params::RecoverFromBackup(backup);
  auto* b = dynamic_cast<MPR_Params*>(backup);
  if (!b) return;
  m_fixedPanoramicOrientation = b->m_fixedPanoramicOrientation;
  *m_algorithm = b->m_ownAlgorithm;
  // The vector assignments advance the stamps.
  if (m_refPoint) *m_refPoint = b->m_ownRefPoint.Vec();
  if (m_normal) *m_normal = b->m_ownNormal.Vec();
  *m_thickness = b->m_ownThickness;
  *m_recenter = b->m_ownRecenter;
  *m_fixedOrientation = b->m_ownFixedOrientation;
  *m_curveThickness = b->m_ownCurveThickness;
  *m_sectionalPos = static_cast<float>(b->m_ownSectionalPos);
  m_sectionalPos->Invalidate();
  *m_sectionalWidth = static_cast<float>(b->m_ownSectionalWidth);
  m_sectionalWidth->Invalidate();
  *m_mainImageFrac = static_cast<float>(b->m_ownMainImageFrac);
  m_mainImageFrac->Invalidate();
}

// Copies what the source's pointers reach, not its own slots, which may be stale while it shares.
// This set's pointers do not move until LocalizePointers runs.
void MPR_Params::LocalizeValues(const Vol_Params* source) {
  if (!source) return;
  // A set localising its own values only copies what its pointers reach.
  if (source != this) Vol_Params::LocalizeValues(source);
  auto* s = dynamic_cast<const MPR_Params*>(source);
  if (!s) return;
  m_ownThickness = *s->m_thickness;
  m_ownRecenter = *s->m_recenter;
  m_ownAlgorithm = *s->m_algorithm;
  m_ownFixedOrientation = *s->m_fixedOrientation;
  // When a set localises itself, its pointer may already lead to this slot; the test avoids
  // assigning the slot to itself.
  if (s->m_mainImageFrac != &m_ownMainImageFrac) m_ownMainImageFrac = *s->m_mainImageFrac;
  if (s->m_curveID != &m_ownCurveID) m_ownCurveID = *s->m_curveID;
  m_ownCurveThickness = *s->m_curveThickness;
  if (s->m_sectionalPos != &m_ownSectionalPos) m_ownSectionalPos = *s->m_sectionalPos;
  if (s->m_sectionalWidth != &m_ownSectionalWidth) m_ownSectionalWidth = *s->m_sectionalWidth;
}

void MPR_Params::LocalizePointers() {
  Vol_Params::LocalizePointers();
  m_thickness = &m_ownThickness;
  m_recenter = &m_ownRecenter;
  m_algorithm = &m_ownAlgorithm;
  m_fixedOrientation = &m_ownFixedOrientation;
  m_mainImageFrac = &m_ownMainImageFrac;
  m_curveID = &m_ownCurveID;
  m_curveThickness = &m_ownCurveThickness;
  m_sectionalPos = &m_ownSectionalPos;
  m_sectionalWidth = &m_ownSectionalWidth;
}

Dsp_Params* MPR_Params::Clone(int) {
  auto* clone = new MPR_Params();
  clone->Backup(this);
  clone->SetZoom1MMPP(GetZoom1MMPP());
  clone->m_panoramicZoomType = m_panoramicZoomType;
  // Backup has just zeroed the recentre and fixed-orientation values in the clone; copying again
  // brings the current ones back.
  clone->LocalizeValues(this);
  clone->LocalizePointers();
  if (m_curve) clone->m_curve.reset(static_cast<TI_Spline*>(m_curve->Clone()));
  Vol_ExportProtocol* current = GetExportProtocol();
  // This set's own protocols go with it: the clone (an export's, read on its worker
  // thread) takes copies of them into its own instead of pointing into this set.
  if (current == &m_parallelProtocol) {
    clone->m_parallelProtocol = m_parallelProtocol;
    current = &clone->m_parallelProtocol;
  } else if (current == &m_radialProtocol) {
    clone->m_radialProtocol = m_radialProtocol;
    current = &clone->m_radialProtocol;
  }
  *clone->m_protocol = current;
  // A protocol that is not a member of this set is passed on by pointer, so it must outlive the
  // clone's use.
  if (IsParallel(current)) clone->m_pParallel = current;
  if (IsRadial(current)) clone->m_pRadial = current;
  if (m_layoutObject) {
    clone->m_layoutObject = m_layoutObject->Clone();
    clone->m_clone = true;
  }
  return clone;
}

// Remembers the protocol under its kind, so SetStackType can return to it later. Null clears the
// current protocol but not the remembered ones; a protocol of neither kind is ignored and the
// current one stays.
void MPR_Params::SetExportProtocol(Vol_ExportProtocol* protocol) {
  if (!protocol) {
    Vol_Params::SetExportProtocol(nullptr);
    return;
  }
  if (IsRadial(protocol)) {
    m_pRadial = protocol;
  } else if (IsParallel(protocol)) {
    m_pParallel = protocol;
  } else {
    return;
  }
  Vol_Params::SetExportProtocol(protocol);
}

Vol_VOIMode MPR_Params::GetVOIMode() {
  if (m_mode == MPR_Mode_VOIMinus) return static_cast<Vol_VOIMode>(1);
  if (m_mode == MPR_Mode_VOIPlus) return static_cast<Vol_VOIMode>(0);
  return Vol_VOIMode_Default;
}

void MPR_Params::SetStackType(int type) {
  Vol_ExportProtocol* target =
      type == MPR_StackType_Parallel ? m_pParallel : type == MPR_StackType_Radial ? m_pRadial : nullptr;
  if (!target) {
    Vol_Params::SetExportProtocol(nullptr);
    return;
  }
  // Switching kind carries the descriptor and the permanent flag over to the new protocol; with no
  // current protocol the target keeps what it had.
  if (Vol_ExportProtocol* current = GetExportProtocol(); current && current != target) {
    target->SetDescriptor(current->GetDescriptor());
    target->SetPermanent(current->IsPermanent());
  }
  Vol_Params::SetExportProtocol(target);
  target->Invalidate(0xFFFF);
}

bool MPR_Params::IsStackType(int type) const {
  Vol_ExportProtocol* current = GetExportProtocol();
  if (!current) return false;
  return (type == MPR_StackType_Radial && IsRadial(current)) || (type == MPR_StackType_Parallel && IsParallel(current));
}

// The fraction is scaled by slightly less than the slice count, so that 1.0 still gives a valid
// index: with 10 slices, 9.999 truncates to 9, and the reset value 0.5 gives 4.9995, so 4.
int MPR_Params::GetMainImageNum() const {
  Vol_ExportProtocol* p = GetExportProtocol();
  if (!p) return 0;
  const float n = static_cast<float>(p->GetNbSlices());
  return static_cast<int>((n - 0.001f) * static_cast<float>(*m_mainImageFrac));
}

// Stores the middle of the image's band, so that truncation in GetMainImageNum gives the same
// number back: image 4 of 10 becomes 4.5 / 9.999, about 0.45, and reads back as 4.
void MPR_Params::SetMainImageNum(int n) {
  Vol_ExportProtocol* p = GetExportProtocol();
  if (!p || p->GetNbSlices() == 0) return;
  *m_mainImageFrac = (static_cast<float>(n) + 0.5f) / (static_cast<float>(p->GetNbSlices()) - 0.001f);
}

bool MPR_Params::MoveParallel(int role, float steps) {
  Vol_ExportProtocol* p = GetExportProtocol();
  if (!p) return false;
  if (role == MPR_Role_StackMain) {
    const int n = static_cast<int>(p->GetNbSlices());
    if (n <= 0) return false;
    const int k = GetMainImageNum();
    int d = static_cast<int>(steps);
    // A move shorter than one image still counts as one: 0.3 truncates to 0 and becomes 1, -0.3
    // becomes -1.
    if (d == 0) d = steps > 0.0f ? 1 : -1;
    int j = k + d;
    if (j < 0) j = 0;
    if (j > n - 1) j = n - 1;
    // At an end the clamped index can equal the current one: with 10 images, index 9 plus 5 gives
    // 14, clamped to 9, and no move is reported.
    if (j == k) return false;
    SetMainImageNum(j);
    return true;
  }
  if (role == MPR_Role_StackFirst || role == MPR_Role_StackLast) {
    float first = 0.0f, last = 0.0f;
    p->GetExtremRelativePosition(first, last);
    // Positive steps push either end outwards. Without a constant image count one step is one
    // slice distance: at distance 2, three steps take a last position of 10 to 16 and a first
    // position of -10 to -16.
    const float s = p->IsConstantNbImage() ? 0.5f : p->GetMesureBetweenSlice();
    if (role == MPR_Role_StackFirst)
      p->SetMesureExtremValue(first - s * steps, 0);
    else
      p->SetMesureExtremValue(last + s * steps, 1);
  }
  return true;
}

// The new normal is taken from an old axis before TI_CalcPlaneOrientation overwrites x and y; a
// true result means the normal has to be negated to go with the new axes. Roles other than these
// two keep all three vectors.
void MPR_Params::CalcOrthoCoords(TI_3Vec* x, TI_3Vec* y, TI_3Vec* n) const {
  if (m_role == MPR_Role_MainHorizontal)
    *n = *y;
  else if (m_role == MPR_Role_MainVertical)
    *n = *x;
  else
    return;
  if (TI_CalcPlaneOrientation(x, y, *n)) *n = -*n;
}

// The counts must agree with GetTypeOfSon, which does not check its index: under a node with two
// sons every index but 0 gives the second one.
int MPR_ParamsModel::GetNumOfSons() {
  switch (m_type) {
    case MPR_Type_Group:
    case MPR_Type_Node102:
    case MPR_Type_Node104: return 2;
    case MPR_Type_References: return 3;
    default: return 0;
  }
}

int MPR_ParamsModel::GetTypeOfSon(int index) {
  switch (m_type) {
    case MPR_Type_Group: return index == 0 ? MPR_Type_Curve : MPR_Type_Node102;
    case MPR_Type_Node102: return index == 0 ? MPR_Type_References : MPR_Type_Node104;
    case MPR_Type_References:
      return index == 0 ? MPR_Type_Axial : index == 2 ? MPR_Type_Sagittal : MPR_Type_Coronal;
    case MPR_Type_Node104: return index == 0 ? MPR_Type_Main : MPR_Type_Sectional;
    default: return 0;
  }
}

// Each lookup of an axial, coronal or sagittal set writes its fixed normal again, so a normal
// changed in the meantime does not survive.
std::shared_ptr<Dsp_Params> MPR_ParamsModel::SeekType(int type) {
  std::shared_ptr<Dsp_Params> found = Dsp_ParamsModel::SeekType(type);
  TI_3Vec normal;
  if (auto* vol = dynamic_cast<Vol_Params*>(found.get()); vol && vol->GetNormal() && MPR_ReferenceNormal(type, &normal))
    *vol->GetNormal() = normal;
  return found;
}
