/*
 * Runs the curved panorama view: its parameters, window, on-screen menus and reference point
 * marker. Two reference points are kept in step, the group's in physical space and the view's own
 * in output pixels. Dragging the marker converts local to global and then sends a command, while a
 * draw, or a command from a view of another role, converts global to local. Initialize fills the
 * parameters before it makes the window, and the conversions need the window, the group and a
 * usable curve. The applier at the end maps named actions onto the fit modes.
 */
#include <reslicer/MPR_CurveWndManager.h>
#include <reslicer/MPR_GE.h>

#include <reslicer/MPR_CurveWindow.h>
#include <reslicer/MPR_GrpManager.h>

#include <raycaster/Vol_GE.h>
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_RootManager.h>

#include <foundation/AppColorsVolume.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Spline.h>
#include <shapekit/GE_Color.h>
#include <shapekit/GE_Controls.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_Ruler.h>

#include <libintl.h>

#include <atomic>

namespace {

const char* Tr(const char* text) { return dgettext("KoltOXU", text); }

// Incremented before use, so the first window gets 5118. Being atomic, it gives distinct ids even
// when windows are made on different threads.
std::atomic<unsigned> s_curveId{5117};

// A curve the views can follow: two points or more, and a length (coincident points have none).
bool HasCurve(const MPR_Params& params) {
  return params.GetCurve() && !params.GetCurve()->IsEmpty() && params.GetCurve()->GetLength() > 0.0f;
}

}  // namespace

MPR_CurveWndManager::MPR_CurveWndManager() : MPR_WndManager("Curve") {
  GetMPRLayout()->SetRole(MPR_Role_Curve);
  GetMPRLayout()->SetOrientation(MPR_WndLayout::kAxial);
}

MPR_CurveWndManager::~MPR_CurveWndManager() = default;

bool MPR_CurveWndManager::IsKindOf(const char* name) const {
  return SameClassName(name, "MPR_CurveWndManager") || MPR_WndManager::IsKindOf(name);
}
const char* MPR_CurveWndManager::GClassName() const { return "MPR_CurveWndManager"; }

Dsp_Window* MPR_CurveWndManager::CreateWindowObject() { return new MPR_CurveWindow(this); }

// Null until Initialize has set a window, so callers test the result.
MPR_CurveWindow* MPR_CurveWndManager::GetCurveWindow() { return dynamic_cast<MPR_CurveWindow*>(GetWindow()); }

void MPR_CurveWndManager::InitializeCurveParams() {
  MPR_GrpManager* group = GetMPRGroup();
  // The group's values are copied whole before anything else is set. Copied later, they would
  // overwrite the layout, the type and the reference point pointer given below.
  if (group) *m_params = *group->GetMPRParams();
  m_params->SetLayoutObject(GetLayout());
  m_params->SetType(MPR_Type_Curve);
  // The own reference point is a position in the panorama (output pixels).
  m_params->SetRefPointPointer(&m_params->GetOwnRefPoint());
  *m_params->GetRefPoint() = TI_3Vec(0.0f, 0.0f, 0.0f);
  m_params->LocalizeAlgorithm();
  m_params->PointThicknessAtCurveThickness();
  if (group) SetDataStruct(0, group->GetDataStruct(0));
}

void MPR_CurveWndManager::Initialize() {
  if (!m_applier) m_applier = std::make_shared<MPR_CurveApplier>(this);
  // A repeated call stops here, so the parameters of a view already in use are not reset to the
  // group's.
  if (GetWindow()) return;
  InitializeCurveParams();

  auto* window = new MPR_CurveWindow(this);
  SetCWnd(window);
  // A RECT holds its right and bottom edges, not a size: x 10 with width 200 gives right 210.
  RECT r{m_rect.x, m_rect.y, m_rect.x + m_rect.width, m_rect.y + m_rect.height};
  CWnd* host = GetRootManager() ? GetRootManager()->GetCWnd() : nullptr;
  window->MyCreate(nullptr, "1", WS_CHILD | WS_VISIBLE, r, host, ++s_curveId);
}

void MPR_CurveWndManager::InitializeGEM(GE_Manager* elements, Dsp_WndManager*) {
  // A second call must not add the scale, the menus and the marker to the container again.
  if (AreStandardElementsAdded() || !elements) return;
  Dsp_WndManager::InitializeGEM(elements, nullptr);
  GE_Container* container = elements->GetContainer();
  m_scale = new GE_Scale(container);
  elements->AddElement(m_scale);
  AddThicknessButton(elements);
  AddRefPoint(elements);

  m_algorithmMenu = new GE_MultiChoiceMenu(container, GE_MODE_MULTICHOICEMENU);
  m_algorithmMenu->SetXPos(6);
  m_algorithmMenu->SetRelativeYPos(0.1f);
  m_algorithmMenu->SetText(MPR_Algorithm_Average, Tr("MPR"), -1);
  m_algorithmMenu->SetText(MPR_Algorithm_MIP, Tr("MIP"), -1);
  // The state is set before the callback is attached, so showing the current algorithm cannot run
  // AlgorithmMenuCallback. The fit menu below keeps the same order.
  m_algorithmMenu->SetState(m_params->GetAlgorithm());
  m_algorithmMenu->SetCallback(&MPR_WndManager::AlgorithmMenuCallback, this, 0);
  elements->AddElement(m_algorithmMenu);

  auto* fit = new GE_MultiChoiceMenu(container, GE_MODE_MULTICHOICEMENU);
  fit->SetXPos(-120);
  fit->SetYPos(20);
  fit->SetText(FitAll, Tr("All"), -1);
  fit->SetActiveText(FitAll, Tr("Fit All"));
  fit->SetText(FitCurve, Tr("Curve"), -1);
  fit->SetActiveText(FitCurve, Tr("Fit Curve"));
  fit->SetState(m_params->GetPanoramicZoomType());
  fit->SetCallback(&MPR_CurveWndManager::FitMenuCallback, this, 0);
  elements->AddElement(fit);
  // Kept so that SetPanoramicZoomType can bring the menu into line when the change comes from the
  // applier instead of from the menu.
  m_fitMenu = fit;
}

void MPR_CurveWndManager::AddRefPoint(GE_Manager* elements) {
  auto* point = new MPR_GE_RefPoint(elements->GetContainer());
  // The marker is handed the address of the view's own point, the one UpdateGlobalRefPoint reads
  // after a drag.
  point->SetRefPoint(m_params->GetRefPoint());
  GE_Color colour(static_cast<unsigned int>(FWK::GAppColor::Get(FWK::AppColors::cCurviligneRefPoint)));
  colour.CalcGrayscale();
  point->SetColor(colour);
  point->SetPriority(200);
  // Hidden until UpdateLocalRefPoint finds a curve, a window and a group to place it with.
  point->SetDisplayedFlag(false);
  point->SetCallback(&MPR_CurveWndManager::LocalRefPointMovedCallback, this, 0);
  elements->AddElement(point);
  m_refPoint = point;
}

bool MPR_CurveWndManager::LocalRefPointMovedCallback(void* user, GE_Base*) {
  auto* self = static_cast<MPR_CurveWndManager*>(user);
  if (!self) return false;
  // The group's point is updated before the command goes out, because other curve managers and
  // this class's handler take their position from the group.
  self->UpdateGlobalRefPoint();
  self->Send(Dsp_FamilyFramework, Dsp_CmdReferencePoint, self, 0);
  return true;
}

bool MPR_CurveWndManager::FitMenuCallback(void* user, GE_Base* element) {
  auto* self = static_cast<MPR_CurveWndManager*>(user);
  auto* menu = dynamic_cast<GE_MultiChoice*>(element);
  // An element that is not a multiple-choice menu has no state to read and is refused.
  if (!self || !menu) return false;
  self->SetPanoramicZoomType(menu->GetCurState());
  self->RedrawRoot();
  return true;
}

// Stores the type and invalidates the pipeline without drawing; FitMenuCallback asks for the
// redraw itself. An unchanged type leaves the rendered result alone.
void MPR_CurveWndManager::SetPanoramicZoomType(int type) {
  if (type == m_params->GetPanoramicZoomType()) return;
  if (m_fitMenu) m_fitMenu->SetState(type);
  m_params->SetPanoramicZoomType(type);
  if (MPR_CurveWindow* window = GetCurveWindow()) window->InvalidateEntirePipeline();
}

void MPR_CurveWndManager::MoveParallel(int delta) {
  MPR_CurveWindow* window = GetCurveWindow();
  // Background work is stopped first, since the curve is moved in place further down.
  if (window) window->GetBackground().StopBackgroundWait(0);
  if (!HasCurve(*m_params)) return;
  TI_ISpline& curve = *m_params->GetCurve();
  const TI_3Vec along = curve.GetEndPoint() - curve.GetStartPoint();
  // The cross product of the chord and the view normal is perpendicular to both, so the curve
  // slides sideways within its plane. It is the zero vector when the chord is zero or parallel to
  // the normal.
  TI_3Vec side = TI_Cross(along, m_params->GetNormal()->Vec());
  const float length = side.Abs();
  // A curve whose ends coincide, or that runs along the normal, has no sideways direction.
  if (!(length > 1e-6f)) return;
  // The vector is brought to unit length and then scaled by 0.04 per step: a delta of 25 moves the
  // curve by 1.0, and -50 by 2.0 the other way.
  side = side / length * (static_cast<float>(delta) * 0.04f);
  curve.Translate(side.x, side.y, side.z);
  if (TI_Spline* drawn = m_params->GetDrawnCurve()) drawn->Update();
  // The curve object stays the same and only its points move, so its stamp has to be invalidated
  // for the change to be noticed.
  m_params->CurveID().Invalidate();
  m_params->GetRefPoint()->Invalidate();
  RedrawRoot();
}

bool MPR_CurveWndManager::InterpretDspCommand(Dsp_Command* command) {
  if (!command || command->GetType() != Dsp_CmdReferencePoint) return false;
  auto* sender = static_cast<Dsp_Manager*>(command->GetPointer());
  auto* senderLayout = sender ? dynamic_cast<Dsp_WndLayout*>(sender->GetLayout()) : nullptr;
  MPR_CurveWindow* window = GetCurveWindow();
  // A message from a curve view only switches recentring off. For other senders the marker is
  // converted again from the group's point, and in FitCurve mode the whole pipeline is invalidated
  // as well.
  if (senderLayout && senderLayout->GetRole() == MPR_Role_Curve) {
    m_params->SetRecenter(0);
  } else {
    UpdateLocalRefPoint();
    auto* moving = dynamic_cast<MPR_WndManager*>(sender);
    if (window && moving && moving->StateIsTranslation()) window->ValidateMPRParams();
    if (window && m_params->GetPanoramicZoomType() == FitCurve) window->InvalidateEntirePipeline();
  }
  if (window) window->InvalidateGEMs();
  return true;
}

bool MPR_CurveWndManager::InterpretCommand(Dsp_Command* command, bool onPath) {
  if (!command) return false;
  // Framework commands other than the reference point one are not consumed here and go on to the
  // tests below.
  if (command->GetFamily() == Dsp_FamilyFramework && InterpretDspCommand(command)) return true;
  if (command->GetType() == Dsp_CmdMouseMode) {
    // The panorama offers neither measurements nor zoom nor scrolling of its own.
    auto* params = static_cast<Dsp_Params*>(command->GetPointer());
    // Missing parameters count as tool 0, which is not in the swallowed list, so the base class
    // gets the command.
    const int tool = params ? params->GetMouseMode() : 0;
    if (tool == 1 || tool == 3 || tool == 4 || tool == 5 || tool == 8 || tool == 10) return true;
  }
  return Dsp_WndManager::InterpretCommand(command, onPath);
}

bool MPR_CurveWndManager::DrawSubWindows(int flags) {
  if (GetLayout() && GetLayout()->GetMode() == 2) return false;
  // The group's point may have moved since the last draw, so the marker is placed again first.
  UpdateLocalRefPoint();
  return Dsp_WndManager::DrawSubWindows(flags);
}

// Converts the group's physical point into panorama pixels. Without a curve, window or group the
// marker is hidden and the stored pixel position stays as it was.
void MPR_CurveWndManager::UpdateLocalRefPoint() {
  MPR_CurveWindow* window = GetCurveWindow();
  MPR_GrpManager* group = GetMPRGroup();
  if (!HasCurve(*m_params) || !window || !group) {
    if (m_refPoint) m_refPoint->SetDisplayedFlag(false);
    return;
  }
  if (m_refPoint) m_refPoint->SetDisplayedFlag(true);
  *m_params->GetRefPoint() = window->Phys2Screen(group->GetMPRParams()->GetRefPoint()->Vec());
}

// The inverse of UpdateLocalRefPoint: the marker's pixel position becomes the group's physical
// point. If something needed is absent, the group's point is left untouched.
void MPR_CurveWndManager::UpdateGlobalRefPoint() {
  MPR_CurveWindow* window = GetCurveWindow();
  MPR_GrpManager* group = GetMPRGroup();
  if (!window || !group || !HasCurve(*m_params)) return;
  *group->GetMPRParams()->GetRefPoint() = window->Screen2Phys(m_params->GetRefPoint()->Vec());
}

// ---------------------------------------------------------------------------------------

MPR_CurveWndManager* MPR_CurveApplier::Manager() const { return dynamic_cast<MPR_CurveWndManager*>(GetMPRWndManager()); }

bool MPR_CurveApplier::ApplyFunctionality(std::string action) {
  // The base class has first say; only actions it does not carry out reach the fit modes.
  if (MPR_Applier::ApplyFunctionality(action)) return true;
  if (!Manager()) return false;
  if (action == "ACTION_FIT_TO_CURVE") {
    Manager()->SetPanoramicZoomType(MPR_CurveWndManager::FitCurve);
    return true;
  }
  if (action == "ACTION_FIT_ALL") {
    Manager()->SetPanoramicZoomType(MPR_CurveWndManager::FitAll);
    return true;
  }
  return false;
}

bool MPR_CurveApplier::IsFunctionalityAvailable(std::string action) const {
  // The fit actions are offered even without a manager, although ApplyFunctionality returns false
  // in that case. Actions neither added here nor refused below are left to the base class.
  if (action == "ACTION_FIT_TO_CURVE" || action == "ACTION_FIT_ALL") return true;
  static const char* const kRefused[] = {"ACTION_ZOOM",     "ACTION_PAN",  "ACTION_FIT_IMAGE_TO_WINDOW",
                                         "ACTION_DISTANCE", "ACTION_ARROW", "ACTION_TEXT",
                                         "ACTION_ANGLE",    "ACTION_ERASE_MEASUREMENTS"};
  for (const char* name : kRefused)
    if (action == name) return false;
  return MPR_Applier::IsFunctionalityAvailable(action);
}

bool MPR_CurveApplier::IsModeActive(std::string action) const {
  if (MPR_Applier::IsModeActive(action)) return true;
  if (!Manager()) return false;
  if (action == "ACTION_FIT_TO_CURVE") return Manager()->GetPanoramicZoomType() == MPR_CurveWndManager::FitCurve;
  if (action == "ACTION_FIT_ALL") return Manager()->GetPanoramicZoomType() == MPR_CurveWndManager::FitAll;
  return false;
}
