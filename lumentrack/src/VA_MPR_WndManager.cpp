/*
 * Drives the planar windows of the vessel analysis through its steps. In step 1 the main window
 * collects landmarks, which FillVAParams hands to the shared VA_BaseParams and RestoreLandmarks
 * brings back. In step 2 the same parameters supply the points from which ResetToVessel derives
 * plane, centre and zoom, and a click moves the active section along the centre line. Plane state
 * lives in m_params: the normal's w holds the plane offset, so code that changes the normal or the
 * reference point must recompute w and invalidate what it changed.
 */
#include <lumentrack/VA_MPR_WndManager.h>

#include <lumentrack/VA_GE_CrossReference.h>
#include <lumentrack/VA_GE_SectionalOnOblique.h>
#include <lumentrack/VA_GrpManager.h>
#include <lumentrack/VA_MPR_Appliers.h>
#include <lumentrack/VA_MPR_GrpManager.h>

#include <reslicer/MPR_Commands.h>
#include <reslicer/MPR_GE.h>
#include <reslicer/MPR_Window.h>
#include <shapekit/GE_Controls.h>
#include <shapekit/GE_Cross.h>
#include <viewgrid/Dsp_Command.h>

#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_Box.h>
#include <rastercore/TI_Geometry.h>
#include <rastercore/TI_VolData.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The landmarks a main window takes: the start and one or two ends.
constexpr int kMaxLandmarks = 3;
// Window width of the analysis step's vessel windowing (Hounsfield units).
constexpr int kVesselWindowWidth = 800;
// Margin of the fitted views: the points fill the window less this factor.
constexpr float kVesselMargin = 1.2f;
// Twice kVesselMargin, because GUIResetDir measures distances from the centre of the view, that is
// over half the window, while ResetToVessel measures a full length.
constexpr float kPointsMargin = 2.4f;
// Both fitted views clamp to this range. GUIResetDir also takes the upper limit when the points
// coincide in the plane and give no size to fit.
constexpr float kMinZoom = 0.5f, kMaxZoom = 30.0f;

// A plane's in-plane axes for a normal (the normal reversed when the axes ask for it).
struct PlaneFrame {
  TI_3Vec x, y, d;
  explicit PlaneFrame(TI_3Vec normal) : d(normal) {
    // Callers may pass a plane normal whose w holds the plane offset. It is cleared so that d is a
    // pure direction.
    d.w = 0.0f;
    if (TI_CalcPlaneOrientation(&x, &y, d)) d = -d;
    x.w = y.w = d.w = 0.0f;
  }
  // Gives the distance along x, along y and along the normal. The normal component is the depth,
  // the same for all points of one plane parallel to the frame.
  TI_3Vec ToPlane(const TI_3Vec& p) const {
    TI_3Vec q = p;
    q.w = 0.0f;
    return TI_3Vec(q * x, q * y, q * d);
  }
  // Reverses ToPlane, provided the three axes are perpendicular unit vectors. The result carries
  // no point weight, so ResetToVessel sets w to 1 itself.
  TI_3Vec ToPhys(const TI_3Vec& q) const { return x * q.x + y * q.y + d * q.z; }
};

}  // namespace

VA_MPR_WndManager::VA_MPR_WndManager(const std::string& type) : MPR_WndManager(type) {}

VA_MPR_WndManager::~VA_MPR_WndManager() = default;

bool VA_MPR_WndManager::IsKindOf(const char* name) const {
  return std::strcmp(name, "VA_MPR_WndManager") == 0 || MPR_WndManager::IsKindOf(name);
}

const char* VA_MPR_WndManager::GClassName() const { return "VA_MPR_WndManager"; }

std::shared_ptr<VA_BaseParams> VA_MPR_WndManager::GetVACommonParams() { return VA_CommonParamsOf(this); }

int VA_MPR_WndManager::Step() {
  std::shared_ptr<VA_BaseParams> v = GetVACommonParams();
  // Without shared parameters the window behaves as in the landmark step.
  return v ? v->m_step : 1;
}

bool VA_MPR_WndManager::IsMain() const { return MPR_IsRoleMain(GetRole()); }

// Prefers the live client area and falls back to m_rect while there is no window handle. Both
// results are at least 1, so callers can divide by them.
void VA_MPR_WndManager::WindowSize(float* width, float* height) {
  TI_Rect r = m_rect;
  if (Dsp_Window* window = GetWindow(); window && window->GetSafeHwnd()) {
    RECT client;
    window->GetClientRect(&client);
    r.width = client.right - client.left;
    r.height = client.bottom - client.top;
  }
  *width = static_cast<float>(std::max(1, r.width));
  *height = static_cast<float>(std::max(1, r.height));
}

// ---- landmarks ------------------------------------------------------------------------------

bool VA_MPR_WndManager::FillVAParams(const std::shared_ptr<VA_BaseParams>& params) {
  // The count is cleared before the landmarks are read, so a failed call leaves zero vessels
  // rather than the count of an earlier run.
  if (!params) return false;
  params->m_vesselCount = 0;
  TI_3Vec points[kMaxLandmarks];
  int n = 0;
  while (n < kMaxLandmarks && GetLandmark(n + 1, &points[n])) ++n;
  // One vessel runs from the start to each end: two landmarks give a count of 1, three give 2.
  // Reading stops at the first missing number, so landmarks must be numbered without gaps.
  if (n < 2) return false;
  // The whole array is copied even when two landmarks are set, so m_points needs room for three.
  // The third entry then has no meaning, and readers must go by m_vesselCount.
  std::copy(points, points + kMaxLandmarks, params->m_points);
  params->m_vesselCount = n - 1;
  return true;
}

// Takes a copy of the points and places them at once if the window already has its elements.
// Otherwise they wait in m_pendingLandmarks until InitializeGEM places them. Returns false,
// changing nothing, when the count does not give two or three points.
bool VA_MPR_WndManager::RestoreLandmarks(const VA_BaseParams& earlier) {
  const int n = earlier.m_vesselCount + 1;
  if (!earlier.m_points || n < 2 || n > kMaxLandmarks) return false;
  m_pendingLandmarks.assign(earlier.m_points, earlier.m_points + n);
  Dsp_Window* window = GetWindow();
  if (auto* elements = window ? dynamic_cast<MPR_GE_Manager*>(window->GetGEM().get()) : nullptr) {
    PlaceLandmarks(elements);
    window->InvalidateGEMs();
  }
  return true;
}

// Replaces the present landmarks instead of adding to them. The pending list is emptied afterwards
// so that a later call cannot undo what the user has set since; without elements it is kept.
void VA_MPR_WndManager::PlaceLandmarks(MPR_GE_Manager* elements) {
  if (m_pendingLandmarks.empty() || !elements) return;
  elements->ResetLandmarks();
  for (const TI_3Vec& point : m_pendingLandmarks) elements->AddLandmark(point);
  m_pendingLandmarks.clear();
}

// Does nothing after step 1 or before the mode menu exists. The mode is read back from the menu,
// so menu, parameters and window agree on it.
void VA_MPR_WndManager::ResetLandmarkMode() {
  if (Step() != 1 || !m_modeMenu) return;
  m_modeMenu->SetState(MPR_Mode_Landmark);
  m_params->SetMouseMode(0);
  m_params->SetMode(m_modeMenu->GetCurState());
  SetMode(m_params->GetMode());
}

// ---- set-up ---------------------------------------------------------------------------------

void VA_MPR_WndManager::Initialize() {
  // Set before the base class runs, and only if none is there yet, so an applier assigned earlier
  // stays.
  if (!m_applier) m_applier = std::make_shared<VA_MPR_Applier>(this);
  MPR_WndManager::Initialize();
  if (Step() == 1) {
    // Orientation comes before ResetPosition, which computes the plane offset from the normal set
    // here.
    ResetOrientation();
  } else {
    ResetToVessel();
    ResetWindowing();
  }
  ResetPosition();
}

void VA_MPR_WndManager::InitializeGEM(GE_Manager* elements, Dsp_WndManager*) {
  // Guards against adding the elements twice when the window is set up again.
  if (AreStandardElementsAdded() || !elements) return;
  MPR_WndManager::InitializeGEM(elements, nullptr);
  ResetLandmarkMode();
  if (IsMain()) {
    if (auto* mprElements = dynamic_cast<MPR_GE_Manager*>(elements)) {
      // The limit is set before the pending landmarks go in, and matches the three points that
      // FillVAParams can read.
      mprElements->LimitLandmarkNumber(kMaxLandmarks);
      PlaceLandmarks(mprElements);
    }
    std::shared_ptr<VA_BaseParams> v = GetVACommonParams();
    if (v && v->m_vesselCount > 0 && m_params->GetCurve()) {
      // The centre line, solid near the plane and dashed away from it.
      auto* line = new VA_GE_DisplayedSpline(elements->GetContainer(), m_params->GetCurve().get());
      // The line receives the parameter object itself, not a copy of its values, as the plane that
      // separates its solid and dashed parts.
      line->SetPlaneEq(m_params->GetNormal());
      line->SetVACommonParams(v);
      line->SetLayers(64);
      elements->AddElement(line);
    }
  }
  // Curve drawing is disabled in every step; the centre line comes from the analysis.
  if (m_modeMenu) m_modeMenu->SetEnabled(MPR_Mode_Curve, false);
}

void VA_MPR_WndManager::AddGERefPoint(GE_Manager* elements) {
  // From step 2 on the window has no reference point element, as the position follows the section
  // on the vessel.
  if (Step() == 1) MPR_WndManager::AddGERefPoint(elements);
}

// ---- views ----------------------------------------------------------------------------------

void VA_MPR_WndManager::ResetWindowing() {
  std::shared_ptr<VA_BaseParams> v = GetVACommonParams();
  // Before the vessel search there is no measured intensity to use, so the general windowing
  // applies. Later the analysis's first intensity is used with the fixed vessel width.
  if (!v || v->m_step == 1) {
    Dsp_WndManager::ResetWindowing();
    return;
  }
  m_params->SetWindowing(v->m_intensities[0], kVesselWindowWidth, false);
  if (Dsp_Window* window = GetWindow()) window->InvalidateEntirePipeline();
}

void VA_MPR_WndManager::ResetOrientation() {
  // Later steps take their plane from the vessel, so an axial reset must not overwrite it.
  if (!IsMain() || Step() != 1) return;
  MPR_Window* window = GetMPRWindow();
  const float dirMMPP = window && GetVolData(0) ? window->CalcDirZoom1MMPP(m_params->GetNormal()->Vec()) : -1.0f;
  // The zoom is the ratio of the two scales: 0.5 against 0.25 gives 2. Without a window, volume or
  // positive scale, -1 is passed instead.
  m_params->SetZoom(dirMMPP > 0.0f ? m_params->GetZoom1MMPP() / dirMMPP : -1.0f);
  // The offset is carried over the assignment of the new normal. It still belongs to the old plane
  // until ResetPosition recomputes it.
  const float w = m_params->GetNormal()->w;
  *m_params->GetNormal() = TI_3Vec(0.0f, 0.0f, 1.0f);
  m_params->GetNormal()->w = w;
  *m_params->GetOrientation() = TI_3Vec(1.0f, 0.0f, 0.0f);
  m_params->GetNormal()->Invalidate();
  m_params->GetOrientation()->Invalidate();
}

// Returns at once outside step 1 and in windows that are not main, so callers need not test for
// that. The start point is the middle of the volume in the first two axes and a fifth of the way
// along the third.
void VA_MPR_WndManager::ResetPosition() {
  if (!IsMain() || Step() != 1) return;
  TI_Box* box = GetVolumeBox();
  if (!box) return;
  TI_IDVec* ref = m_params->GetRefPoint();
  *ref = TI_3Vec(0.5f, 0.5f, 0.2f) * box->GetFromNormTrans();
  TI_IDVec* normal = m_params->GetNormal();
  // Makes the plane pass through the reference point: with normal (0, 0, 1) and a point at z =
  // 120, w becomes -120.
  normal->w = -(normal->Vec() * ref->Vec());
  ref->Invalidate();
}

// Lays the plane through the landmarks, centres it and chooses a zoom that shows the longer
// branch. It changes nothing unless the analysis is in step 2 with at least one vessel.
void VA_MPR_WndManager::ResetToVessel() {
  std::shared_ptr<VA_BaseParams> v = GetVACommonParams();
  if (!v || v->m_step != 2 || v->m_vesselCount < 1 || !v->m_points) return;
  const TI_3Vec p0 = v->m_points[0], p1 = v->m_points[1], p2 = v->m_points[2];
  const int n = v->m_vesselCount;
  const TI_3Vec u = p1 - p0;
  // Two landmarks leave the plane free to turn about their line, so the first axis is taken as the
  // second direction. A vessel running along (0, 0, -100) then gives the normal (0, -1, 0), before
  // PlaneFrame possibly reverses it.
  const TI_3Vec w = n == 1 ? TI_3Vec(1.0f, 0.0f, 0.0f) : p2 - p1;
  TI_3Vec d = TI_Cross(u, w);
  // Landmarks on a line along the first axis span no plane: the plane across the axial
  // one through them is taken instead.
  if (!(d.Abs() > 1e-6f)) d = TI_Cross(u, TI_3Vec(0.0f, 0.0f, 1.0f));
  // Reached when the vessel runs along the third axis and the previous cross product vanishes too.
  // The negated comparison also catches a length that is not a number, so the division below has a
  // usable divisor.
  if (!(d.Abs() > 1e-6f)) d = TI_3Vec(0.0f, 1.0f, 0.0f);
  d = d / d.Abs();
  const PlaneFrame f(d);
  *m_params->GetNormal() = f.d;
  *m_params->GetOrientation() = f.x;

  TI_3Vec e = p1;
  // e is the end farther from the start and decides the height of the view. With one vessel it
  // stays p1.
  if (n > 1 && (p1 - p0).Abs() < (p2 - p0).Abs()) e = p2;
  const TI_3Vec a = f.ToPlane((p0 + e) / 2.0f);
  const TI_3Vec b = f.ToPlane((p1 + (n < 2 ? p0 : p2)) / 2.0f);
  // Across the window the view is centred between the two ends, and along it on the middle of the
  // longer branch. With one vessel both midpoints are the same point.
  TI_3Vec ref = f.ToPhys(TI_3Vec(b.x, a.y, b.z));
  ref.w = 1.0f;
  *m_params->GetRefPoint() = ref;

  // The longer branch fills the window height (less the margin); a branch that runs
  // across the window fits its width.
  float width = 1.0f, height = 1.0f;
  WindowSize(&width, &height);
  const TI_3Vec span = f.ToPlane(p0 - e);
  // The horizontal span is converted to the height it would need: 200 across an 800 by 400 window
  // counts as 100. One comparison against the height then covers both directions.
  const float extent = std::max(std::fabs(span.y), std::fabs(span.x) * height / width);
  float zoom = 1.0f;
  // An extent of 300 in a window 600 high needs 300 * 1.2 / 600 = 0.6 per pixel; with a scale of
  // 0.9 at zoom 1 the zoom is 1.5. Nearly coincident points keep zoom 1.
  if (extent > 1e-3f) zoom = m_params->GetZoom1MMPP() / (extent * kVesselMargin / height);
  m_params->SetZoom(std::clamp(zoom, kMinZoom, kMaxZoom));
  m_params->SetPan(0.0f, 0.0f);
  m_params->SetRecenter(0);
  TI_IDVec* normal = m_params->GetNormal();
  // Has to follow the assignments of both normal and reference point, since the offset depends on
  // the two.
  normal->w = -(normal->Vec() * ref);
  normal->Invalidate();
  m_params->GetOrientation()->Invalidate();
  m_params->GetRefPoint()->Invalidate();
  m_params->Invalidate();
}

void VA_MPR_WndManager::GUIResetDir(int direction) {
  // The base class turns the plane first, because the frame built below reads the new normal.
  MPR_WndManager::GUIResetDir(direction);
  // Before the vessel search the analysis holds no points: only the direction changes.
  std::shared_ptr<VA_BaseParams> v = GetVACommonParams();
  if (!v || v->m_vesselCount < 1 || !v->m_points) return;
  const TI_3Vec* p = v->m_points;
  const int n = v->m_vesselCount;
  const PlaneFrame f(m_params->GetNormal()->Vec());
  // With two vessels the start weighs one half and the ends a quarter each, so the centre lies
  // midway between the start and the middle of the ends.
  const TI_3Vec c = n == 1 ? (p[0] + p[1]) / 2.0f : (p[0] + (p[1] + p[2]) / 2.0f) / 2.0f;
  float width = 1.0f, height = 1.0f;
  WindowSize(&width, &height);
  float need = 0.0f;
  // There is one point more than there are vessels, and at most three are stored.
  for (int i = 0; i <= std::min(n, 2); ++i) {
    const TI_3Vec q = f.ToPlane(p[i] - c);
    // Keeps the coarsest scale that a point demands. A point 100 to the side in a window 480 wide
    // needs 100 * 2.4 / 480 = 0.5 per pixel.
    need = std::max({need, std::fabs(q.x) * kPointsMargin / width, std::fabs(q.y) * kPointsMargin / height});
  }
  const float zoom = need > 0.0f ? m_params->GetZoom1MMPP() / need : kMaxZoom;
  m_params->SetZoom(std::clamp(zoom, kMinZoom, kMaxZoom));
  m_params->SetPan(0.0f, 0.0f);
  m_params->SetRecenter(0);
  TI_3Vec centre = c;
  centre.w = 1.0f;
  *m_params->GetRefPoint() = centre;
  TI_IDVec* normal = m_params->GetNormal();
  normal->w = -(normal->Vec() * centre);
  normal->Invalidate();
  m_params->GetRefPoint()->Invalidate();
  m_params->Invalidate();
}

// In step 2 the plane stays where it is and the active section moves to the nearest place on the
// centre line. Without a centre line or an active section the request is dropped and not passed to
// the base class.
void VA_MPR_WndManager::MoveToPoint(TI_3Vec point) {
  std::shared_ptr<VA_BaseParams> v = GetVACommonParams();
  if (!v || v->m_step != 2) {
    MPR_WndManager::MoveToPoint(point);
    return;
  }
  std::shared_ptr<VA_Vessel> vessel = v->m_vesselCount > 0 ? v->GetCurrentVessel() : nullptr;
  TI_BSpline* line = vessel ? vessel->GetCenterLine() : nullptr;
  std::shared_ptr<VA_CrossSection> section = v->GetActiveSection();
  if (!line || line->IsEmpty() || !section) return;
  TI_3Vec normal = m_params->GetNormal()->Vec();
  normal.w = 0.0f;
  float t = 0.0f;
  line->GetNearestPoint(&point, &normal, &t);
  TI_IDFloat* pos = section->GetFracPos();
  *pos = std::clamp(t, 0.0f, 1.0f);
  pos->Invalidate();
}

// ---- section markers ------------------------------------------------------------------------

MPR_GE_Manager* VA_MPR_WndManager::Elements() {
  Dsp_Window* window = GetWindow();
  return window ? dynamic_cast<MPR_GE_Manager*>(window->GetGEM().get()) : nullptr;
}

// The type doubles as the index into m_markers, so the range test also protects the array. An
// earlier marker of that type is overwritten in the slot, not deleted; DeleteSectionalOnOblique
// must come first.
MPR_GE_SectionalOnOblique* VA_MPR_WndManager::CreateSectionalOnOblique(MPR_GE_Manager* elements, int pointType) {
  if (!elements || pointType < VA_KEY_POINT || pointType > VA_SPARE_POINT) return nullptr;
  auto* marker = new VA_GE_SectionalOnOblique(nullptr);
  marker->SetLayers(64);
  marker->SetPriority(190);
  marker->SetVACommonParams(GetVACommonParams());
  marker->m_pointType = static_cast<VA_Point_Type>(pointType);
  elements->AddElement(marker);
  m_markers[pointType] = marker;
  return marker;
}

void VA_MPR_WndManager::DeleteSectionalOnOblique(MPR_GE_Manager* elements, VA_Point_Type type) {
  // A reference to the slot, so that clearing it below also clears the table. The pointer is
  // forgotten even when there is no container to delete from.
  MPR_GE_SectionalOnOblique*& marker = m_markers[type];
  if (marker && elements && elements->GetContainer()) elements->GetContainer()->DeleteElement(marker);
  marker = nullptr;
}

// Brings the two stenosis markers in line with the shared flag: both are removed, then created
// again if the mode is on. Calling it repeatedly is harmless.
void VA_MPR_WndManager::UpdateStenosisMode() {
  MPR_GE_Manager* elements = Elements();
  std::shared_ptr<VA_BaseParams> v = GetVACommonParams();
  if (!elements || !v) return;
  for (VA_Point_Type type : {VA_STENOSIS_BEGIN, VA_STENOSIS_END}) {
    // A second switch-on never leaves a marker behind.
    DeleteSectionalOnOblique(elements, type);
    if (v->m_stenosisMode) CreateSectionalOnOblique(elements, type);
  }
  if (Dsp_Window* window = GetWindow()) window->InvalidateEntirePipeline();
}

// ---- commands -------------------------------------------------------------------------------

bool VA_MPR_WndManager::InterpretVACommand(Dsp_Command* command) {
  if (!command || command->GetType() != VA_CmdStenosisChanged) return false;
  UpdateStenosisMode();
  return true;
}

bool VA_MPR_WndManager::InterpretCommand(Dsp_Command* command, bool onPath) {
  if (!command) return false;
  if (command->GetFamily() == Dsp_FamilyVessel && InterpretVACommand(command)) return true;
  // Not consumed here: the command still goes on to the base class after the windowing is reset.
  if (command->GetFamily() == Dsp_FamilyFramework && command->GetType() == Dsp_CmdResetWindowing) ResetWindowing();
  // MPR commands reach InterpretMPRCommand (this class's) through the MPR dispatch, once.
  return MPR_WndManager::InterpretCommand(command, onPath);
}

bool VA_MPR_WndManager::InterpretMPRCommand(Dsp_Command* command) {
  // A null command becomes type -1, matches neither reset and is left to the base class.
  const int type = command ? command->GetType() : -1;
  if (!GetVolData(0) || !GetWindow() || !IsMain() || (type != MPR_CmdResetAll && type != MPR_CmdResetOblique))
    return MPR_WndManager::InterpretMPRCommand(command);
  // The oblique reset leaves the mouse mode as it is; the full reset returns it to landmarks, in
  // step 1.
  if (type == MPR_CmdResetAll) ResetLandmarkMode();
  if (Step() == 2) {
    ResetToVessel();
    ResetWindowing();
    ResetPosition();
    return true;
  }
  // The position follows the orientation because its plane offset is computed from the new normal.
  ResetOrientation();
  ResetPosition();
  ResetWindowing();
  // The axial, coronal and sagittal reference windows reset with it (their zoom, pan,
  // slab and windowing), as the MPR workspace's own reset does.
  Send(Dsp_FamilyMPR, MPR_CmdResetReference, nullptr, 0);
  Send(Dsp_FamilyFramework, Dsp_CmdReferencePoint, this, 0);
  return true;
}
