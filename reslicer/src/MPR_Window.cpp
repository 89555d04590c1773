/*
 * Draws a plane through a volume in two passes, a quick one (0) and a full one in the background
 * (1), each with its own pipeline, stage and windowing. CreatePipeline() builds either of them,
 * with one element manager for both. Draw() compares the plane with the last one to see whether a
 * full pass is worthwhile. Methods that change the stages from outside stop the background pass
 * first, as it may be reading them. Zoom and pan are derived from the cut of the plane with the
 * volume's box.
 */
#include <reslicer/MPR_Window.h>

#include <reslicer/MPR_GE.h>
#include <reslicer/MPR_WndManager.h>

#include <reslicer/MPR_MouseMode.h>
#include <reslicer/MPR_RPL_Stage.h>
#include <reslicer/MPR_Windowing.h>

#include <raycaster/Vol_GE.h>
#include <raycaster/Vol_WndManager.h>
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_DataStruct.h>

#include <win32/diagnostics.h>
#include <rastercore/TI_Box.h>
#include <rastercore/TI_Geometry.h>
#include <rastercore/TI_Spline.h>
#include <rastercore/TI_VolData.h>
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_Pipeline.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSiteWindow = 720;    // our check points of the background computation
constexpr int kSiteInterrupt = 11;  // the drawing gives up when a new move asked to stop
constexpr GE_Mode kNoTool = static_cast<GE_Mode>(56);
// A normal that moved by less than this (the length of the cross product of the old and
// new unit normals, about 0.06 degrees) does not count as a rotation.
constexpr float kOrientationChange = 0.001f;

}  // namespace

// ---------------------------------------------------------------------------------------
// MPR_WndLayout

MPR_WndLayout::MPR_WndLayout() : m_orientation(kNone) {}

// The orientation starts as kNone, so it has a defined value even before Copy() runs. A virtual
// call in a constructor reaches this class's own Copy(), not one of a derived class.
MPR_WndLayout::MPR_WndLayout(const MPR_WndLayout& other) : Dsp_WndLayout(other), m_orientation(kNone) {
  Copy(other);
}

MPR_WndLayout& MPR_WndLayout::operator=(const MPR_WndLayout& other) {
  if (this != &other) Copy(other);
  return *this;
}

// Takes an assignment from a plain window layout, which brings the role but no orientation.
Dsp_WndLayout& MPR_WndLayout::operator=(const Dsp_WndLayout& other) {
  if (this != &other) Copy(other);
  return *this;
}

MPR_WndLayout::~MPR_WndLayout() = default;

bool MPR_WndLayout::IsKindOf(const char* name) const {
  return SameClassName(name, "MPR_WndLayout") || Dsp_WndLayout::IsKindOf(name);
}
const char* MPR_WndLayout::GClassName() const { return "MPR_WndLayout"; }

void MPR_WndLayout::Initialize() {
  Dsp_WndLayout::Initialize();
  m_role = 0;
  m_orientation = kNone;
}

// Copies as much as the other layout has: a plain Dsp_WndLayout gives its role and leaves
// m_orientation alone, an MPR_WndLayout gives both. The const_cast is there because GetRole() is
// not const.
void MPR_WndLayout::Copy(const Dsp_Layout& other) {
  Dsp_WndLayout::Copy(other);
  if (auto* w = dynamic_cast<const Dsp_WndLayout*>(&other)) m_role = const_cast<Dsp_WndLayout*>(w)->GetRole();
  if (auto* m = dynamic_cast<const MPR_WndLayout*>(&other)) m_orientation = m->m_orientation;
}

// The copy is a new object that the caller has to delete.
Dsp_Layout* MPR_WndLayout::Clone() {
  auto* layout = new MPR_WndLayout();
  layout->Copy(*this);
  return layout;
}

// Role and orientation are joined, as in "Sectional, Axial" and a line end. A value without a case
// adds nothing, so a stack role shows only the orientation.
std::string MPR_WndLayout::DebugText() const {
  std::string text;
  switch (m_role) {
    case MPR_Role_Main: text = "E_MR_OBLIQUE, "; break;
    case MPR_Role_MainHorizontal: text = "E_MR_OBLIQUE_HORIZONTAL, "; break;
    case MPR_Role_MainVertical: text = "E_MR_OBLIQUE_VERTICAL, "; break;
    case MPR_Role_Reference: text = "Reference, "; break;
    case MPR_Role_Curve: text = "Curve, "; break;
    case MPR_Role_Sectional: text = "Sectional, "; break;
    default: break;
  }
  switch (m_orientation) {
    case kAxial: text += "Axial\n"; break;
    case kSagittal: text += "Sagittal\n"; break;
    case kCoronal: text += "Coronal\n"; break;
    default: break;
  }
  return text;
}

void MPR_WndLayout::Debug() { KxDiagnostic("%s", DebugText().c_str()); }

int MPR_WndLayout::GetMajorRole() { return MPR_MajorRole(m_role); }
int MPR_WndLayout::GetMinorRole() { return MPR_MinorRole(m_role); }
bool MPR_WndLayout::IsRoleMain() { return MPR_IsRoleMain(m_role); }
bool MPR_WndLayout::IsRoleRef() { return m_role == MPR_Role_Reference; }
bool MPR_WndLayout::IsRoleStack() {
  return m_role == MPR_Role_StackMain || m_role == MPR_Role_StackFirst || m_role == MPR_Role_StackLast ||
         m_role == MPR_Role_AnyStack;
}

// ---------------------------------------------------------------------------------------
// MPR_Window

IMPLEMENT_DYNAMIC(MPR_Window, Vol_Window)

MPR_Window::MPR_Window(Dsp_WndManager* manager)
    : Vol_Window(manager),
      m_stages{nullptr, nullptr},
      m_windowing{nullptr, nullptr},
      m_lastNormal(1.0f, 0.0f, 0.0f),
      m_lastRefPoint(1.0f, 0.0f, 0.0f),
      m_radioMode(false),
      m_stageInPipeline{false, false} {
  // The middle button alone thickens the slab.
  m_mouseMode = std::make_shared<MPR_MouseMode>();
}

MPR_Window::~MPR_Window() {
  m_background.StopBackgroundWait(kSiteWindow);
  // A stage that never went into a pipeline is still ours.
  for (int i = 0; i < 2; ++i)
    if (m_stages[i] && !m_stageInPipeline[i]) delete m_stages[i];
}

std::shared_ptr<MPR_Params> MPR_Window::GetParams() const {
  return m_manager ? std::dynamic_pointer_cast<MPR_Params>(m_manager->GetParams()) : nullptr;
}

namespace {

// Gives 0 when there is no manager or its layout is not a window layout, so callers need no test
// of their own.
int RoleOf(Dsp_WndManager* manager) {
  auto* layout = manager ? dynamic_cast<Dsp_WndLayout*>(manager->GetLayout()) : nullptr;
  return layout ? layout->GetRole() : 0;
}

}  // namespace

MPR_RPL_Stage* MPR_Window::NewStage() { return new MPR_RPL_Stage(nullptr); }

// Drops the pipeline and each pointer into it. A stage that was registered has gone with the
// pipeline; one that was not is kept for the next CreatePipeline(). Callers stop the background
// pass beforehand, since nothing here waits for it.
void MPR_Window::ReleasePipeline(int index) {
  if (!m_pipelines[index]) return;
  delete m_pipelines[index];  // deletes every stage registered in it
  m_pipelines[index] = nullptr;
  m_windowing[index] = nullptr;
  m_windowingStages[index] = nullptr;
  m_geStages[index] = nullptr;
  m_bltStages[index] = nullptr;
  if (m_stageInPipeline[index]) m_stages[index] = nullptr;
  m_stageInPipeline[index] = false;
}

// Builds the pipeline for one pass; the index is also its quality. An existing one is released
// first, so the method can be called again. A stage that a derived class has already put in
// m_stages is used as it is.
void MPR_Window::CreatePipeline(int index) {
  if (index != 0 && index != 1) return;
  m_background.StopBackgroundWait(kSiteWindow);
  ReleasePipeline(index);
  auto* pipeline = new RPL_Pipeline();
  pipeline->SetQuality(index);
  m_pipelines[index] = pipeline;

  const std::shared_ptr<MPR_Params> params = GetParams();
  if (!m_stages[index]) m_stages[index] = NewStage();
  MPR_RPL_Stage* stage = m_stages[index];
  stage->SetParams(params);

  auto* windowing = new MPR_Windowing(stage);
  windowing->SetWndManager(GetVolWndManager());
  m_windowing[index] = windowing;
  m_windowingStages[index] = windowing;
  if (params) {
    int centre = 0, width = 0;
    bool inverted = false;
    params->GetWindowing(centre, width, inverted);
    SetWindowing(centre, width, inverted);
  }

  auto* ge = new RPL_GE(windowing);
  // Made with the first pipeline and shared by the second. It also outlives a rebuild, so elements
  // already drawn are not lost with the pipeline.
  if (!m_gem) {
    auto gem = std::make_shared<MPR_GE_Manager>();
    gem->SetParams(params);
    if (TI_VolData* volume = GetVolData()) gem->SetBox(volume->GetBox());
    gem->SetWindowActive(m_active);
    gem->SetMode(kNoTool);
    gem->SetPixelSize(1.0f, 1.0f);
    gem->SetVOICB(&Vol_Window::ApplyVOICallback, this);
    gem->SetResetModeCB(&Vol_Window::ResetModeCallback, this);
    m_gem = gem;
  }
  if (m_manager) m_manager->InitializeGEM(m_gem.get(), nullptr);
  FinishPipeline(index, ge);
  // From here on the pipeline deletes the stage. The flag keeps the destructor from deleting it a
  // second time and tells ReleasePipeline() to clear the pointer.
  m_stageInPipeline[index] = true;
  stage->SetVolData(GetVolData());
}

void MPR_Window::SetWinRasterSize(int cx, int cy) {
  m_background.StopBackgroundWait(kSiteWindow);
  Vol_Window::SetWinRasterSize(cx, cy);
  const std::shared_ptr<MPR_Params> params = GetParams();
  for (int i = 0; i < 2; ++i) {
    if (!m_pipelines[i]) continue;
    if (params) params->SetRecenter(0);  // the reference point is centred again
    m_pipelines[i]->SetOutputRaster(&m_raster);
    // The stage's picture belongs to the old raster size and has to be computed again.
    if (m_stages[i]) m_stages[i]->Invalidate();
  }
}

void MPR_Window::DataStructUpdate() {
  m_background.StopBackgroundWait(kSiteWindow);
  // The manager's structure is taken over before GetVolData() is asked, so that the stages get the
  // new volume. The zoom reference follows at the end, as it depends on the size of the volume's
  // box.
  SetDataStruct(m_manager ? m_manager->GetDataStruct(0) : nullptr);
  Vol_Window::DataStructUpdate();
  TI_VolData* volume = GetVolData();
  for (MPR_RPL_Stage* stage : m_stages)
    if (stage) {
      stage->SetVolData(volume);
      stage->Invalidate();
    }
  CalcZoom1MMPP();
}

// Draws one pass and returns false when it gives up. Without parameters, or for a pass other than
// 0 and 1, the base does all the work.
bool MPR_Window::Draw(int pass) {
  const std::shared_ptr<MPR_Params> params = GetParams();
  if (!params || (pass != 0 && pass != 1)) return Vol_Window::Draw(pass);
  // The attenuation grows with the slab: a thickness of 10 gives 0.016. SetRadioMode() uses the
  // same factor, and the two must stay equal or the picture would change at the next draw.
  if (m_windowing[pass]) m_windowing[pass]->SetAttenuation(params->GetThickness() * 0.016f * 0.1f);
  const TI_3Vec normal = *params->GetNormal();
  // For unit normals the length of the cross product is the sine of the angle between them. One
  // degree gives about 0.017, well over the limit, so it counts as a turn.
  const bool turned = TI_Cross(m_lastNormal, normal).Abs() >= kOrientationChange;
  // Giving up comes before the new normal is stored. Otherwise the next pass would compare the
  // plane with itself and miss the turn.
  if (m_background.InterruptRequest(kSiteInterrupt)) return false;
  m_lastNormal = normal;
  m_lastRefPoint = *params->GetRefPoint();
  // Elements drawn on the screen plane no longer lie on a turned plane.
  if (m_gem && MPR_IsRoleMain(RoleOf(m_manager))) {
    auto* mprManager = dynamic_cast<MPR_WndManager*>(m_manager);
    auto* elements = dynamic_cast<MPR_GE_Manager*>(m_gem.get());
    const bool interactiveCurve = mprManager && elements && mprManager->IsSplineInteractive();
    if (turned) {
      m_gem->Reset();
      // The curve drawn on the old plane is no longer on this one.
      if (interactiveCurve) elements->ResetInteractiveSpline();
    } else if (interactiveCurve) {
      elements->UpdateSpline();
    }
  }
  if (turned && pass == 1) {
    // While the plane turns only the quick picture is drawn (this is the background pass).
    InvalidateStages();
    return false;
  }
  const bool drawn = Vol_Window::Draw(pass);
  // A stage that places its own plane (the sectional view on the curve) has just written
  // it: the full pass that follows compares against the plane the quick pass showed.
  if (pass == 0) {
    m_lastNormal = *params->GetNormal();
    m_lastRefPoint = *params->GetRefPoint();
  }
  return drawn;
}

// The base has the first say. After that Ctrl changes the thickness, even with the left button
// held, and a plain turn moves the plane or, in the sectional view, the position on the curve.
bool MPR_Window::MyMouseWheel(UINT flags, short delta, CPoint point) {
  if (Vol_Window::MyMouseWheel(flags, delta, point)) return true;
  if (!GetVolData()) return false;
  auto* target = dynamic_cast<MPR_WheelTarget*>(m_manager);
  if (flags & MK_CONTROL) {
    if (target) target->ChangeThickness(delta);
  } else if (flags & MK_LBUTTON) {
    return true;  // a turn while the left button is held is swallowed
  } else if (target) {
    target->MoveParallel(delta);
  }
  DrawRoot();
  return true;
}

void MPR_Window::InvalidateEntirePipeline() {
  // A background pass may be reading the stages: it ends first.
  m_background.StopBackgroundWait(kSiteWindow);
  InvalidateStages();
}

void MPR_Window::InvalidateStages() {
  for (MPR_RPL_Stage* stage : m_stages)
    if (stage) stage->Invalidate();
}

void MPR_Window::ValidateMPRParams() {
  m_background.StopBackgroundWait(kSiteWindow);
  for (MPR_RPL_Stage* stage : m_stages)
    if (stage) stage->ValidateRefPoint();
}

// Both stages work out the reference point on the screen, then the full stage takes the quick
// one's result. The two pictures thus keep the point at the same place when one replaces the
// other.
void MPR_Window::LocalRefPointModif() {
  m_background.StopBackgroundWait(kSiteWindow);
  for (MPR_RPL_Stage* stage : m_stages)
    if (stage) {
      stage->ValidateRefPoint();
      stage->CalcScreenRefPoint();
    }
  if (m_stages[0] && m_stages[1]) m_stages[1]->SetScreenRefPoint(m_stages[0]->GetScreenRefPoint());
}

// The quick stage answers for the window; before it exists the result is a default matrix.
TI_Mat MPR_Window::GetPhys2Plane() { return m_stages[0] ? m_stages[0]->GetPhys2Plane() : TI_Mat(); }
TI_Mat MPR_Window::GetPhys2Screen() { return m_stages[0] ? m_stages[0]->GetPhys2Raster() : TI_Mat(); }

// Leaves the output untouched when there is no curve, so the caller's starting value stands. The
// point and normal are copied because the curve takes pointers to them; u is required by the call
// but not used.
void MPR_Window::CalcCurveNearestPoint(TI_3Vec* out) {
  const std::shared_ptr<MPR_Params> params = GetParams();
  if (!out || !params || !params->GetCurve() || params->GetCurve()->IsEmpty()) return;
  TI_3Vec refPoint = *params->GetRefPoint();
  TI_3Vec normal = *params->GetNormal();
  float u = 0.0f;
  *out = params->GetCurve()->GetNearestPoint(&refPoint, &normal, &u);
}

void MPR_Window::SetRadioMode(bool on) {
  m_background.StopBackgroundWait(kSiteWindow);
  m_radioMode = on;
  const std::shared_ptr<MPR_Params> params = GetParams();
  const float thickness = params ? params->GetThickness() : 0.0f;
  for (RPL_BaseWindowing* windowing : m_windowingStages)
    if (windowing) {
      windowing->SetAttenuation(thickness * 0.016f * 0.1f);
      windowing->SetCT2RadioMode(on);
    }
}

void MPR_Window::DoNotResetPan() {
  if (const std::shared_ptr<MPR_Params> params = GetParams()) m_lastRefPoint = *params->GetRefPoint();
}

// Cuts the volume's box with a plane and gives the cut's bounds along x and y as least u, least v,
// greatest u, greatest v. They are measured from the origin of space, not from the given point. On
// failure the bounds are not set.
bool MPR_Window::SectionExtent(const TI_3Vec& point, const TI_3Vec& normal, const TI_3Vec& x, const TI_3Vec& y,
                               float box[4]) {
  TI_VolData* volume = GetVolData();
  if (!volume) return false;
  TI_3Vec n = normal;
  // Written as a negation so that a NaN length is refused along with zero, before the division.
  if (!(n.Abs() > 0.0f)) return false;
  n = n / n.Abs();
  // The plane as a, b, c, d with ax + by + cz + d = 0. Normal (0, 0, 1) through (0, 0, 30) gives
  // 0, 0, 1, -30.
  float plane[4] = {n.x, n.y, n.z, -(n * point)};
  TI_3Vec cut[20];
  const int count = volume->GetBox()->PlaneIntersect(plane, cut);
  // One or two points are a corner or an edge, with no area to fit.
  if (count <= 2) return false;
  box[0] = box[1] = 1e30f;
  box[2] = box[3] = -1e30f;
  for (int i = 0; i < count; ++i) {
    const float u = cut[i] * x, v = cut[i] * y;
    box[0] = std::min(box[0], u);
    box[1] = std::min(box[1], v);
    box[2] = std::max(box[2], u);
    box[3] = std::max(box[3], v);
  }
  return true;
}

float MPR_Window::CalcDirZoom1MMPP(TI_3Vec direction) {
  TI_VolData* volume = GetVolData();
  if (!volume || m_raster.width <= 0 || m_raster.height <= 0) return -1.0f;
  if (!(direction.Abs() > 0.0f)) return -1.0f;
  direction = direction / direction.Abs();
  TI_3Vec x, y;
  TI_CalcPlaneOrientation(&x, &y, direction);
  float extent[4];
  if (!SectionExtent(volume->GetBox()->GetCenter(), direction, x, y, extent)) return -1.0f;
  // The larger ratio lets the whole cut fit. An extent of 200 by 300 on 400 by 500 pixels gives
  // 0.5 and 0.6; with 0.5 the height would need 600 pixels.
  return std::max((extent[2] - extent[0]) / static_cast<float>(m_raster.width),
                  (extent[3] - extent[1]) / static_cast<float>(m_raster.height));
}

// Takes the coarsest of the scales for cuts across the three box sides, so each of those cuts fits
// at the reference zoom. A direction that fails returns -1 and loses to any valid one; if all
// fail, the stored value stays.
void MPR_Window::CalcZoom1MMPP() {
  TI_VolData* volume = GetVolData();
  const std::shared_ptr<MPR_Params> params = GetParams();
  if (!volume || !params) return;
  float mmpp = -1.0f;
  for (int k = 0; k < 3; ++k) mmpp = std::max(mmpp, CalcDirZoom1MMPP(volume->GetBox()->GetSideVec(k)));
  if (mmpp > 0.0f) params->SetZoom1MMPP(mmpp);
}

// Fits the present oblique cut, whereas CalcZoom1MMPP() deals with the box directions. Each test
// returns before anything is written, so a failure leaves zoom and pan as they were.
void MPR_Window::FitToScreen() {
  TI_VolData* volume = GetVolData();
  const std::shared_ptr<MPR_Params> params = GetParams();
  if (!volume || !params || m_raster.width <= 0 || m_raster.height <= 0) return;
  TI_3Vec x, y, n;
  if (!MPR_RPL_Stage::PlaneAxes(*params, &x, &y, &n)) return;
  float extent[4];
  if (!SectionExtent(*params->GetRefPoint(), n, x, y, extent)) return;
  const float mmpp = std::max((extent[2] - extent[0]) / static_cast<float>(m_raster.width),
                              (extent[3] - extent[1]) / static_cast<float>(m_raster.height));
  if (!(mmpp > 0.0f)) return;
  const TI_3Vec centre = volume->GetBox()->GetCenter();
  const float dx = (extent[0] + extent[2]) * 0.5f, dy = (extent[1] + extent[3]) * 0.5f;
  // Zoom is relative to the reference scale: a reference of 0.6 and a needed 0.3 give a zoom of 2.
  params->SetZoom(params->GetZoom1MMPP() / mmpp);
  // The pan is the distance from the middle of the cut to the box centre along each axis. With u
  // from -50 to 150 the middle is 50; a box centre at 40 gives a pan of -10.
  params->SetPan(centre * x - dx, centre * y - dy);
  params->Invalidate();
  params->SetRecenter(2);  // the pan stays as set
}

void MPR_Window::OnLButtonDblClk(UINT flags, CPoint point) {
  const std::shared_ptr<MPR_Params> params = GetParams();
  // The test is for MPR_Role_Main itself: the horizontal and vertical main roles leave the double
  // click to the base, as do the other modes.
  if (params && m_manager && RoleOf(m_manager) == MPR_Role_Main && params->GetMode() == MPR_Mode_Curve) {
    // The double click ends the curve being drawn: the mouse mode is reset.
    Dsp_Command command(0, 9);
    m_manager->InterpretCommand(&command, true);
    return;
  }
  Vol_Window::OnLButtonDblClk(flags, point);
}
