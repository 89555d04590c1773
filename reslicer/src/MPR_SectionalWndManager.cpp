/*
 * Manages the sectional view, a section placed by a position along the group's curve. Initialize()
 * starts from the group's parameters, gives the view a plane of its own and creates the window;
 * InitializeGEM() fills it with menus and marks. Menu choices and applier actions for the para
 * mode meet in SetParaMode(), which hands the mode to the window. MoveParallel() and ResetAll()
 * stop the window's background pass before they change parameters it may be reading.
 */
#include <reslicer/MPR_SectionalWndManager.h>
#include <reslicer/MPR_GE.h>

#include <reslicer/MPR_GrpManager.h>
#include <reslicer/MPR_SectionalWindow.h>

#include <raycaster/Vol_GE.h>
#include <viewgrid/Dsp_RootManager.h>

#include <foundation/AppColorsVolume.h>
#include <rastercore/TI_Spline.h>
#include <shapekit/GE_Color.h>
#include <shapekit/GE_Controls.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_Ruler.h>
#include <win32/textmark.h>

#include <libintl.h>

#include <algorithm>
#include <atomic>

namespace {

const char* Tr(const char* text) { return dgettext("KoltOXU", text); }

std::atomic<unsigned> s_sectionalId{5217};

// A curve the views can follow: two points or more, and a length (coincident points have none).
bool HasCurve(const MPR_Params& params) {
  return params.GetCurve() && !params.GetCurve()->IsEmpty() && params.GetCurve()->GetLength() > 0.0f;
}

}  // namespace

MPR_SectionalWndManager::MPR_SectionalWndManager() : MPR_WndManager("Sectional") {
  GetMPRLayout()->SetRole(MPR_Role_Sectional);
  GetMPRLayout()->SetOrientation(MPR_WndLayout::kAxial);
}

MPR_SectionalWndManager::~MPR_SectionalWndManager() = default;

bool MPR_SectionalWndManager::IsKindOf(const char* name) const {
  return SameClassName(name, "MPR_SectionalWndManager") || MPR_WndManager::IsKindOf(name);
}
const char* MPR_SectionalWndManager::GClassName() const { return "MPR_SectionalWndManager"; }

Dsp_Window* MPR_SectionalWndManager::CreateWindowObject() { return new MPR_SectionalWindow(this); }

// Null until Initialize() has made the window, or when the window is of another class; callers
// test the result.
MPR_SectionalWindow* MPR_SectionalWndManager::GetSectionalWindow() {
  return dynamic_cast<MPR_SectionalWindow*>(GetWindow());
}

// Takes effect once: with a window in place a further call returns before it can overwrite the
// view's parameters. The applier is made ahead of that test, so it exists in either case.
void MPR_SectionalWndManager::Initialize() {
  if (!m_applier) m_applier = std::make_shared<MPR_SectionalApplier>(this);
  if (GetWindow()) return;
  MPR_GrpManager* group = GetMPRGroup();
  if (group) *m_params = *group->GetMPRParams();
  m_params->SetZoom(4.0f);
  m_params->SetLayoutObject(GetLayout());
  m_params->SetType(MPR_Type_Sectional);
  // Its own plane, slab and view; the curve, the position on it and the sectional width
  // stay the group's.
  m_params->LocalizeAlgorithm();
  m_params->LocalizeFixedOrientation();
  m_params->SetFixedOrientation(1);  // the section sets both the normal and the first axis
  m_params->LocalizeThickness();
  // Each pointer is switched to the view's own vector before the value is written through it.
  // Written first, the value would land in whatever the pointer held before. Without a group the
  // plane passes through the origin with normal (0, 0, 1) and first axis (1, 0, 0).
  m_params->SetRefPointPointer(&m_params->GetOwnRefPoint());
  *m_params->GetRefPoint() = group ? group->GetMPRParams()->GetRefPoint()->Vec() : TI_3Vec();
  m_params->SetNormalPointer(&m_params->GetOwnNormal());
  *m_params->GetNormal() = group ? group->GetMPRParams()->GetNormal()->Vec() : TI_3Vec(0.0f, 0.0f, 1.0f);
  m_params->SetOrientationPointer(&m_params->GetOwnOrientation());
  *m_params->GetOrientation() = group ? group->GetMPRParams()->GetOrientation()->Vec() : TI_3Vec(1.0f, 0.0f, 0.0f);
  m_params->LocalizeRecenter();
  m_params->SetRecenter(0);
  if (group) SetDataStruct(0, group->GetDataStruct(0));

  auto* window = new MPR_SectionalWindow(this);
  // The manager holds the window before MyCreate(), because Windows already sends messages to a
  // window while it is being created.
  SetCWnd(window);
  // RECT wants edges, not sizes: x 10 and width 200 give a right edge of 210.
  RECT r{m_rect.x, m_rect.y, m_rect.x + m_rect.width, m_rect.y + m_rect.height};
  CWnd* host = GetRootManager() ? GetRootManager()->GetCWnd() : nullptr;
  // The number is raised before use, so the first sectional window gets 5218 and no two share one.
  window->MyCreate(nullptr, "1", WS_CHILD | WS_VISIBLE, r, host, ++s_sectionalId);
}

// MPR_Window::CreatePipeline() calls this for each of its two pipelines with the same element
// manager. Without the first test the second call would add the menus and marks again.
void MPR_SectionalWndManager::InitializeGEM(GE_Manager* elements, Dsp_WndManager*) {
  if (AreStandardElementsAdded() || !elements) return;
  Dsp_WndManager::InitializeGEM(elements, nullptr);
  GE_Container* container = elements->GetContainer();
  auto* letters = new Vol_GE_Directions(container);
  letters->SetPriority(400);
  elements->AddElement(letters);
  AddThicknessButton(elements);
  AddRefPoint(elements);
  elements->AddElement(new GE_Scale(container));
  AddModesMenu(elements);

  m_algorithmMenu = new GE_MultiChoiceMenu(container, GE_MODE_MULTICHOICEMENU);
  m_algorithmMenu->SetXPos(6);
  m_algorithmMenu->SetRelativeYPos(0.1f);
  m_algorithmMenu->SetText(MPR_Algorithm_Average, Tr("MPR"), -1);
  m_algorithmMenu->SetText(MPR_Algorithm_MIP, Tr("MIP"), -1);
  m_algorithmMenu->SetText(MPR_Algorithm_MinIP, Tr("MinIP"), -1);
  // The state is set while no callback is installed, so building the menu cannot run
  // AlgorithmMenuCallback(). The other two menus keep the same order.
  m_algorithmMenu->SetState(m_params->GetAlgorithm());
  m_algorithmMenu->SetCallback(&MPR_WndManager::AlgorithmMenuCallback, this, 0);
  elements->AddElement(m_algorithmMenu);

  AddOrientationMenu(elements);
}

void MPR_SectionalWndManager::AddRefPoint(GE_Manager* elements) {
  auto* point = new MPR_GE_RefPoint(elements->GetContainer());
  point->SetRefPoint(m_params->GetRefPoint());
  // The point only shows where the section sits: it cannot be dragged, and its colour is the grey
  // of the curve's reference point colour.
  point->SetInteractive(false);
  GE_Color colour(static_cast<unsigned int>(FWK::GAppColor::Get(FWK::AppColors::cCurviligneRefPoint)));
  colour.CalcGrayscale();
  point->SetColor(colour);
  point->SetPriority(200);
  elements->AddElement(point);
  m_refPoint = point;
}

void MPR_SectionalWndManager::AddModesMenu(GE_Manager* elements) {
  struct Entry {
    int mode;
    const char* text;
  };
  // No angle, RECIST or pan here.
  const Entry modes[] = {{MPR_Mode_Neutral, N_("Neutral")},  {MPR_Mode_Distance, N_("Distance")},
                         {MPR_Mode_Arrow, N_("Arrow")},      {MPR_Mode_Text, N_("Text")},
                         {MPR_Mode_HUValue, N_("HU value")}, {MPR_Mode_Zoom, N_("Zoom")},
                         {MPR_Mode_Scroll, N_("Scroll")}};
  m_modeMenu = new GE_MultiChoiceMenu(elements->GetContainer(), GE_MODE_MULTICHOICEMENU);
  m_modeMenu->SetXPos(140);
  // The mode itself is the key of the entry, so the menu state can be passed to SetMode() without
  // a table.
  for (const Entry& e : modes) m_modeMenu->SetText(e.mode, Tr(e.text), -1);
  m_modeMenu->SetState(MPR_Mode_Neutral);
  m_modeMenu->SetCallback(&MPR_WndManager::ModeMenuCallback, this, 0);
  elements->AddElement(m_modeMenu);
  // The mode is read back from the menu, so that the two agree from the start.
  SetMode(m_modeMenu->GetCurState());
}

void MPR_SectionalWndManager::AddOrientationMenu(GE_Manager* elements) {
  m_paraMenu = new GE_MultiChoiceMenu(elements->GetContainer(), GE_MODE_MULTICHOICEMENU);
  m_paraMenu->SetXPos(-120);
  m_paraMenu->SetYPos(20);
  const char* shortTexts[] = {N_("PA"), N_("PC"), N_("PS")};
  const char* longTexts[] = {N_("Para-axial"), N_("Para-coronal"), N_("Para-sagittal")};
  // The index is the menu state and the para mode at once, and kParaActions is indexed by it too.
  // The text arrays and that table must keep the same order: 1 is PC, Para-coronal and
  // ACTION_PARACORONAL.
  for (int i = 0; i < 3; ++i) {
    m_paraMenu->SetText(i, Tr(shortTexts[i]), -1);
    m_paraMenu->SetActiveText(i, Tr(longTexts[i]));
  }
  m_paraMenu->SetState(ParaAxial);
  m_paraMenu->SetCallback(&MPR_SectionalWndManager::ParaMenuCallback, this, 0);
  elements->AddElement(m_paraMenu);
  m_paraMode = m_paraMenu->GetCurState();
}

// The user pointer is the manager given to SetCallback(). An element that is not a multiple
// choice, or a null one, is reported as not handled.
bool MPR_SectionalWndManager::ParaMenuCallback(void* user, GE_Base* element) {
  auto* self = static_cast<MPR_SectionalWndManager*>(user);
  auto* menu = dynamic_cast<GE_MultiChoice*>(element);
  if (!self || !menu) return false;
  self->SetParaMode(menu->GetCurState());
  self->RedrawRoot();
  return true;
}

// Reached from the menu and from the applier. Setting the menu state matters for the second way,
// where the menu would otherwise go on showing the old mode. The method does not redraw; the menu
// callback does that itself.
void MPR_SectionalWndManager::SetParaMode(int mode) {
  m_paraMode = mode;
  if (m_paraMenu) m_paraMenu->SetState(mode);
  if (MPR_SectionalWindow* window = GetSectionalWindow()) window->SetParaMode(mode);
}

// Moves the section along the curve, where 0 and 1 are the ends of the range. A delta of 120, one
// notch of the wheel in Windows, is a step of 0.012, so 84 notches cover the whole range. From
// 0.995 such a step gives 1.007, which is held at 1.
void MPR_SectionalWndManager::MoveParallel(int delta) {
  if (MPR_SectionalWindow* window = GetSectionalWindow()) window->GetBackground().StopBackgroundWait(0);
  TI_IDFloat& pos = m_params->SectionalPos();
  pos.Invalidate();
  pos = std::clamp(static_cast<float>(pos) + static_cast<float>(delta) * 0.0001f, 0.0f, 1.0f);
  RedrawRoot();
}

bool MPR_SectionalWndManager::InterpretCommand(Dsp_Command* command, bool onPath) {
  // A zoom also touches the sectional width, which is invalidated before the base carries out the
  // command. Other commands go to the base unchanged.
  if (command && command->GetFamily() == Dsp_FamilyFramework && command->GetType() == Dsp_CmdZoom)
    m_params->SectionalWidth().Invalidate();
  return MPR_WndManager::InterpretCommand(command, onPath);
}

bool MPR_SectionalWndManager::DrawSubWindows(int flags) {
  // Decided anew at every draw, so a curve that is emptied or loses its length takes the mark
  // away, whatever flag UpdateSecRefPoint() has set.
  if (m_refPoint) m_refPoint->SetDisplayedFlag(HasCurve(*m_params));
  return Dsp_WndManager::DrawSubWindows(flags);
}

void MPR_SectionalWndManager::ResetAll() {
  // The reset comes from the toolbar: the section's full pass may still be drawing.
  if (MPR_SectionalWindow* window = GetSectionalWindow()) window->GetBackground().StopBackgroundWait(0);
  // The same zoom as in Initialize(). The position on the curve and the para mode are not set
  // here.
  m_params->SetZoom(4.0f);
  m_params->SetPan(0.0f, 0.0f);
  m_params->Invalidate();
  ResetWindowing();
}

void MPR_SectionalWndManager::GUIReset() { ResetAll(); }

// Brings the section to the place on the curve nearest to the group's reference point. It reads
// the group's point and normal, since m_params has its own for the section's plane. Without a
// group or a usable curve the position stays as it is.
void MPR_SectionalWndManager::UpdateSecRefPoint() {
  if (m_refPoint) m_refPoint->SetDisplayedFlag(true);
  MPR_GrpManager* group = GetMPRGroup();
  if (!group || !HasCurve(*m_params)) return;
  TI_3Vec refPoint = group->GetMPRParams()->GetRefPoint()->Vec();
  TI_3Vec normal = group->GetMPRParams()->GetNormal()->Vec();
  float u = 0.0f;
  // Only the curve parameter u is used, not the point returned. A u of 1.02 would be stored as 1.
  m_params->GetCurve()->GetNearestPoint(&refPoint, &normal, &u);
  m_params->SectionalPos().Invalidate();
  m_params->SectionalPos() = std::clamp(u, 0.0f, 1.0f);
}

// ---------------------------------------------------------------------------------------

MPR_SectionalWndManager* MPR_SectionalApplier::Manager() const {
  return dynamic_cast<MPR_SectionalWndManager*>(GetMPRWndManager());
}

namespace {
const char* const kParaActions[] = {"ACTION_PARAAXIAL", "ACTION_PARACORONAL", "ACTION_PARASAGITTAL"};
}

// The base is asked first; an action it handles never reaches the para modes. Without a sectional
// manager a para action is reported as not handled.
bool MPR_SectionalApplier::ApplyFunctionality(std::string action) {
  if (MPR_Applier::ApplyFunctionality(action)) return true;
  for (int mode = 0; mode < 3; ++mode)
    if (action == kParaActions[mode] && Manager()) {
      Manager()->SetParaMode(mode);
      return true;
    }
  return false;
}

bool MPR_SectionalApplier::IsFunctionalityAvailable(std::string action) const {
  static const char* const kOffered[] = {"ACTION_PARAAXIAL", "ACTION_PARASAGITTAL", "ACTION_PARACORONAL",
                                         "ACTION_DISTANCE",  "ACTION_ARROW",        "ACTION_TEXT",
                                         "ACTION_HU_VALUE",  "ACTION_SCROLL",       "ACTION_ZOOM",
                                         "ACTION_NEUTRAL",   "ACTION_WINDOWING"};
  for (const char* name : kOffered)
    if (action == name) return true;
  // An action outside the list goes straight to Vol_Applier, so the answer of MPR_Applier is not
  // asked for.
  return Vol_Applier::IsFunctionalityAvailable(action);
}

bool MPR_SectionalApplier::IsModeActive(std::string action) const {
  if (MPR_Applier::IsModeActive(action)) return true;
  for (int mode = 0; mode < 3; ++mode)
    if (action == kParaActions[mode]) return Manager() && Manager()->GetParaMode() == mode;
  return false;
}
