/*
 * Runs one window cell of the layout tree: it places the window, turns mouse drags, presets and
 * commands into view parameters, and fills the overlay with texts and the single-window button. A
 * change is written to the cell's parameters first; a command carrying a pointer to them then goes
 * up the tree or into the command queue, and InterpretCommand is where a cell takes such values
 * into its own parameters and window. A button event stores a copy of the parameters in
 * m_dragStart, and later moves are measured from that copy. The background pass is stopped before
 * the rectangle or the active state changes.
 */
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_Dat_GrpData.h>
#include <viewgrid/Dsp_DataStruct.h>
#include <viewgrid/Dsp_DialogBox.h>
#include <viewgrid/Dsp_GrpManager.h>
#include <viewgrid/Dsp_ImageInfoFactory.h>
#include <viewgrid/IIB_ImageInfoBuilder.h>
#include <viewgrid/Dsp_MouseMode.h>
#include <viewgrid/Dsp_MsgWindow.h>
#include <viewgrid/Dsp_ParameterSet.h>
#include <viewgrid/Dsp_Params.h>
#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_Window.h>
#include <viewgrid/Dsp_WndManager.h>

#include <catalog/Dat_Data.h>
#include <corekit/XB_CalcWindowingValues.h>
#include <shapekit/GE_Color.h>
#include <shapekit/GE_Controls.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_TextBox.h>
#include <mfc/ModuleState.h>
#include <win32/diagnostics.h>
#include <win32/resources.h>

#include <atomic>
#include <cmath>
#include <iterator>

namespace {
// Call-site number handed to StopBackgroundWait by both ways of placing the window, CalculateRect
// and CalcAbsRect.
constexpr int kSitePlacement = 8;
// A change of which window is active (the windows' element managers change).
constexpr int kSiteActivity = 11;
// The overlay configuration resource and the layers of its screen and print texts.
constexpr int kImageInfoResource = 12003;
constexpr int kScreenTextLayer = 4;
constexpr int kPrintTextLayer = 32;
// Windowing used when the data supplies no start values of its own.
constexpr int kDefaultCentre = 500;
constexpr int kDefaultWidth = 1000;
constexpr double kZoomMin = 0.5;
constexpr double kZoomMax = 30.0;
constexpr double kZoomPerPixel = 0.007;
// Control ids of error windows, one per window made in the process.
std::atomic<unsigned> s_windowCounter{0};

// The single-window button's drawings: a square with a double top line (normal layout)
// and two overlapping windows (alone); a negative x ends a stroke.
constexpr int kNormalDrawing[] = {1, 2, -10, 2, 1, 1, -10, 1, 0, 0, 10, 0, 10, 10, 0, 10, 0, 0};
constexpr int kSingleDrawing[] = {2, 5, 8, 5, 8, 10, 2, 10, -2, 5, 2, 4, -8, 4, 6, 2, -10, 2, 6, 1, 11, 1, 11, 7, -10, 7};
}  // namespace

// ---- window layout

Dsp_WndLayout::Dsp_WndLayout() : m_role(0) {}
// The base is default-constructed and the role starts at 0; the other layout's state comes in
// through Copy.
Dsp_WndLayout::Dsp_WndLayout(const Dsp_WndLayout& other) : Dsp_Layout(), m_role(0) { Copy(other); }
Dsp_WndLayout::~Dsp_WndLayout() = default;

bool Dsp_WndLayout::IsKindOf(const char* name) const {
  return SameClassName(name, "Dsp_WndLayout") || Dsp_Layout::IsKindOf(name);
}

const char* Dsp_WndLayout::GClassName() const { return "Dsp_WndLayout"; }

// Returns a new object. The role is set explicitly, so the clone has it whatever Copy does with
// it.
Dsp_Layout* Dsp_WndLayout::Clone() {
  auto* copy = new Dsp_WndLayout(*this);
  copy->m_role = m_role;
  return copy;
}

Dsp_WndLayout& Dsp_WndLayout::operator=(const Dsp_WndLayout& other) {
  if (this != &other) Copy(other);
  return *this;
}

void Dsp_WndLayout::SetRole(int role) { m_role = role; }
int Dsp_WndLayout::GetRole() { return m_role; }
// This layout stores a single role number, so the major and the minor role both return it.
int Dsp_WndLayout::GetMajorRole() { return m_role; }
int Dsp_WndLayout::GetMinorRole() { return m_role; }
bool Dsp_WndLayout::IsRoleMain() { return true; }

// ---- window manager

Dsp_WndManager::Dsp_WndManager(Dsp_Layout* layout)
    : Dsp_CWndManager(layout ? layout : new Dsp_WndLayout()),
      m_spareWord(0),
      m_dragStart(nullptr),
      m_standardAdded(false),
      m_singleButton(nullptr),
      m_initiallyActivePriority(100) {}

Dsp_WndManager::Dsp_WndManager(const Dsp_WndManager& other)
    : Dsp_CWndManager(other),
      m_spareWord(other.m_spareWord),
      m_dragStart(nullptr),
      m_standardAdded(other.m_standardAdded),
      m_singleButton(other.m_singleButton),
      m_initiallyActivePriority(other.m_initiallyActivePriority) {
  // The drag-start parameters are owned: a copy takes its own.
  if (other.m_dragStart) m_dragStart = new Dsp_Params(*other.m_dragStart);
}

Dsp_WndManager& Dsp_WndManager::operator=(const Dsp_WndManager& other) {
  // Needed because m_dragStart is deleted before the other's is read: on self-assignment the copy
  // would be made from freed memory.
  if (this == &other) return *this;
  Dsp_CWndManager::operator=(other);
  m_spareWord = other.m_spareWord;
  delete m_dragStart;
  m_dragStart = other.m_dragStart ? new Dsp_Params(*other.m_dragStart) : nullptr;
  m_standardAdded = other.m_standardAdded;
  m_singleButton = other.m_singleButton;
  m_initiallyActivePriority = other.m_initiallyActivePriority;
  return *this;
}

Dsp_WndManager::~Dsp_WndManager() {
  delete m_window;
  m_window = nullptr;  // the base must not delete it again
  delete m_dragStart;
  m_dragStart = nullptr;
}

bool Dsp_WndManager::IsKindOf(const char* name) const {
  return SameClassName(name, "Dsp_WndManager") || Dsp_CWndManager::IsKindOf(name);
}

const char* Dsp_WndManager::GClassName() const { return "Dsp_WndManager"; }

// Double dispatch: passing *this selects the Visit overload for this class.
void Dsp_WndManager::Accept(Dsp_Visitor& visitor) { visitor.Visit(*this); }

// m_window can hold other kinds of window, such as a dialog. The runtime class check guards the
// cast, so callers get null for an empty cell or another kind and must test the result.
Dsp_Window* Dsp_WndManager::GetWindow() {
  return (m_window && m_window->IsKindOf(RUNTIME_CLASS(Dsp_Window))) ? static_cast<Dsp_Window*>(m_window) : nullptr;
}

Dsp_DialogBox* Dsp_WndManager::GetDialog() {
  return (m_window && m_window->IsKindOf(RUNTIME_CLASS(Dsp_DialogBox))) ? static_cast<Dsp_DialogBox*>(m_window)
                                                                       : nullptr;
}

// ---- placement

void Dsp_WndManager::CalculateRect(TI_Rect area) {
  m_background.StopBackgroundWait(kSitePlacement);
  CalcClientRect(area);
  if (Dsp_Window* window = GetWindow()) window->SetWinRasterSize(m_rect.width, m_rect.height);
  PlaceWindow();
}

// The layout mode chooses the rectangle: the whole parent area, an empty one, or the share given
// by the relative rectangle. Without a layout m_rect stays as it was, and the window is still
// placed.
void Dsp_WndManager::CalcAbsRect(TI_Rect parent) {
  m_background.StopBackgroundWait(kSitePlacement);
  if (m_layout) {
    if (m_layout->GetMode() == Dsp_LayoutEntire)
      m_rect = parent;
    else if (m_layout->GetMode() == Dsp_LayoutEmpty)
      m_rect = TI_Rect(0, 0, 0, 0);
    else
      m_rect = CalcSubRect(parent, m_layout->GetRelativeRect());
  }
  PlaceWindow();
  if (Dsp_Window* window = GetWindow()) window->SetWinRasterSize(m_rect.width, m_rect.height);
}

// A new parent also hands down its data structure in slot 0. A null parent detaches the cell and
// leaves its data as it is.
void Dsp_WndManager::SetParent(Dsp_GrpManager* parent) {
  m_parent = parent;
  if (parent) SetDataStruct(0, parent->GetDataStruct(0));
}

Dsp_Window* Dsp_WndManager::GetWindowUnderCursor(int x, int y) { return m_rect.PointInRect(x, y) ? GetWindow() : nullptr; }

// ---- drawing

bool Dsp_WndManager::DrawSubWindows(int flags) {
  if (Dsp_Window* window = GetWindow()) return window->Draw(flags);
  // A dialog is not drawn here: it is posted a message and updates later, when it handles that
  // message. The handle test skips a dialog whose window does not exist yet, and true is returned
  // in that case too.
  if (Dsp_DialogBox* dialog = GetDialog()) {
    if (dialog->GetSafeHwnd()) dialog->PostMessage(DSP_WM_UPDATE_DATA, 0, 0);
    return true;
  }
  return false;
}

void Dsp_WndManager::RedrawAllFrames() {
  if (Dsp_Window* window = GetWindow()) window->DrawFrame(nullptr);
}

void Dsp_WndManager::CreatePipelines(int kind) {
  if (Dsp_Window* window = GetWindow()) window->CreatePipeline(kind);
}

// ---- activity

Dsp_WndManager* Dsp_WndManager::GetActiveSubWndManager() {
  Dsp_Window* window = GetWindow();
  return (window && window->IsActive()) ? this : nullptr;
}

Dsp_WndManager* Dsp_WndManager::GetInitiallyActiveSubManager() { return this; }

void Dsp_WndManager::SetAllWindowsInactive() {
  Dsp_Window* window = GetWindow();
  // A window that is already inactive returns before the stop, so it costs no wait for the
  // background pass.
  if (!window || !window->IsActive()) return;
  m_background.StopBackgroundWait(kSiteActivity);
  if (auto gem = window->GetGEM()) gem->SetWindowActive(false);
  window->m_active = false;
}

void Dsp_WndManager::SetWindowActive() {
  Dsp_RootManager* root = GetRootManager();
  // Deactivation comes first, so that the window made active below is not switched off again by
  // the same sweep.
  if (root) root->SetAllWindowsInactive();
  Dsp_Window* window = GetWindow();
  // The root has been asked to deactivate its windows by now, even if this cell has no image
  // window to activate.
  if (!window) return;
  m_background.StopBackgroundWait(kSiteActivity);
  if (!window->IsActive()) {
    if (auto gem = window->GetGEM()) gem->SetWindowActive(true);
    // The root is notified before m_active is set, so code run by the notification still sees the
    // flag false.
    if (root) root->NotifyActiveWindow(*window);
    window->m_active = true;
  }
  // Frames are redrawn across the tree, because the window that lost the activity has to change
  // its frame as well.
  if (root) root->RedrawAllFrames();
}

void Dsp_WndManager::UnfocusAll() {
  if (Dsp_Window* window = GetWindow()) window->Unfocus();
}

bool Dsp_WndManager::MouseLeave() {
  Dsp_Window* window = GetWindow();
  return window ? window->MouseLeave() : false;
}

// ---- data and parameters

void Dsp_WndManager::DataStructUpdate() {
  if (Dsp_Window* window = GetWindow()) window->DataStructUpdate();
  // Sent after the window has taken the new data, so that the reset works on the new start values;
  // InterpretCommand reads them with GetInitParam.
  Dsp_Command reset(Dsp_FamilyFramework, Dsp_CmdResetWindowing);
  SendUpCommand(&reset, this);
}

void Dsp_WndManager::DownCopyParams() {
  auto params = GetParams();
  if (!params) return;
  if (Dsp_Window* window = GetWindow())
    window->SetWindowing(params->GetWindowCentre(), params->GetWindowWidth(), params->IsInverted());
  // Windowing goes down from the parameters to the window, whereas the matrix pointer is taken
  // from the parent's parameters.
  if (m_parent)
    if (auto parentParams = m_parent->GetParams()) params->SetMatrixPointer(parentParams->GetMatrixPointer());
}

// The cell has no variables of its own to offer: an upward request passes to the parent, and a
// downward one ends here with null.
void* Dsp_WndManager::PullVariable(Dsp_VarType type, bool upward) {
  return (upward && m_parent) ? m_parent->PullVariable(type, true) : nullptr;
}

Dat_SeriesData* Dsp_WndManager::GetSeriesData() {
  Dsp_Dat_GrpData* data = GetGrpData();
  Dat_Data* typical = data ? data->GetTypicalObject() : nullptr;
  // The series is the parent of the group's typical object. The dynamic cast gives null if that
  // parent is missing or is not a series.
  return typical ? dynamic_cast<Dat_SeriesData*>(typical->GetParent()) : nullptr;
}

nsModality::E_MODALITIES Dsp_WndManager::GetModality() {
  Dat_SeriesData* series = GetSeriesData();
  // -1 stands for "no series"; SetDefaultWindowing passes it on to the modality name lookup like
  // any other value.
  return series ? series->GetModality() : static_cast<nsModality::E_MODALITIES>(-1);
}

// ---- commands

bool Dsp_WndManager::InterpretCommand(Dsp_Command* command, bool) {
  // False means not handled. The test is on m_window, so a cell holding a dialog still takes the
  // commands, with window null below.
  if (!command || command->GetFamily() != Dsp_FamilyFramework || !m_window) return false;
  Dsp_Window* window = GetWindow();
  auto params = GetParams();
  switch (command->GetType()) {
    case Dsp_CmdMouseMode: {
      // The command's pointer is cast without a check, so a sender of this type must put a
      // Dsp_Params there, as SendParamsCommand does.
      auto* sender = static_cast<Dsp_Params*>(command->GetPointer());
      if (params && sender) {
        params->SetMouseMode(sender->GetMouseMode());
        if (window && window->GetGEM()) {
          // Indexed by mouse mode: mode 4 gives element mode 22. Modes outside 1 to 7 give 56,
          // among them 8, 9 and 10, which MyMouseMove handles itself as zoom, windowing and pan.
          static const int kElementModes[] = {56, 1, 2, 4, 22, 19, 16, 17};
          const int mode = sender->GetMouseMode();
          const int element = (mode >= 1 && mode <= 7) ? kElementModes[mode] : 56;
          window->GetGEM()->SetMode(static_cast<GE_Mode>(element));
        }
      }
      // The result tells whether there is an element manager, not whether the parameters took the
      // mode.
      return window && window->GetGEM();
    }
    case Dsp_CmdWindowing: {
      auto* sender = static_cast<Dsp_Params*>(command->GetPointer());
      if (!sender) return true;
      int centre, width;
      bool inverted;
      sender->GetWindowing(centre, width, inverted);
      // After a drag in this cell the sender is the cell's own parameter object, which holds the
      // values already; then just the window needs them.
      if (params && params.get() != sender) params->SetWindowing(centre, width, inverted);
      if (window) window->SetWindowing(centre, width, inverted);
      return true;
    }
    case Dsp_CmdResetWindowing: {
      Dsp_Dat_GrpData* data = GetGrpData();
      if (!data) return false;
      int centre = kDefaultCentre, width = kDefaultWidth;
      bool inverted = false;
      // The call gets pointers to the defaults and may have changed them before failing, so centre
      // and width are set again.
      if (!data->GetInitParam(&centre, &width, &inverted)) {
        centre = kDefaultCentre;
        width = kDefaultWidth;
      }
      if (params) {
        params->SetWindowing(centre, width, inverted);  // a width below 1 gives 500 and 1000
        // Read back because the parameters may have corrected the values; the window must show
        // what they hold.
        params->GetWindowing(centre, width, inverted);
      }
      if (window) window->SetWindowing(centre, width, inverted);
      return true;
    }
    case Dsp_CmdResetAnnotations:
      if (window) window->ResetDicomAnnotations();
      return true;
    default:
      return false;
  }
}

// Sends a pointer to this cell's parameters up the tree, so the new values must be stored before
// the call. The meaning of value depends on the type: for windowing, MyMouseMove sends 1 while
// Shift is held and 0 otherwise.
void Dsp_WndManager::SendParamsCommand(int type, int value) {
  Dsp_Command command(Dsp_FamilyFramework, type);
  command.SetPointer(GetParams().get());
  command.SetValue(value);
  SendUpCommand(&command, this);
}

// ---- mouse

bool Dsp_WndManager::MyMouseButton(int button, bool down, CPoint) {
  Dsp_Window* window = GetWindow();
  // A left press on an inactive window activates it; other buttons and releases leave the activity
  // alone.
  if (button == kLeft && down && window && !window->IsActive()) SetWindowActive();
  if (auto params = GetParams()) {
    // Replaced on presses and releases alike, since down is not tested here. After a release,
    // DoZoom therefore measures from the zoom reached at the end of the drag.
    delete m_dragStart;
    m_dragStart = params->Clone(0);
    // A drag starts from the values shown now: the base class's clone is a default
    // object, so the view values are backed up into it.
    if (m_dragStart) m_dragStart->Backup(params.get());
  }
  return false;
}

bool Dsp_WndManager::MyMouseMove(const Dsp_MouseMode& mode, CPoint point) {
  auto params = GetParams();
  Dsp_Window* window = GetWindow();
  if (!params || !window) return false;
  std::string name = const_cast<Dsp_MouseMode&>(mode).GetMode();
  // In "user" mode the tool stored in the parameters decides what the drag does.
  if (name == "user") {
    switch (params->GetMouseMode()) {
      case 8: name = "zoom"; break;
      case 10: name = "pan"; break;
      case 9: name = "windowing"; break;
      default: return false;  // the graphic-element tools handle it
    }
  }
  CPoint d(0, 0);
  // The offset is the whole way from the button-down point, not the step since the last move.
  // Together with m_dragStart this makes each move compute its result afresh, so rounding and
  // clamping do not add up during a drag.
  if (name != "null") d = CPoint(point.x - window->GetButtonDownPoint().x, point.y - window->GetButtonDownPoint().y);
  if (name == "windowing") {
    int centre = params->GetWindowCentre(), width = params->GetWindowWidth();
    bool inverted = params->IsInverted();
    // The drag-start values replace the current ones read above, which serve when no button event
    // has stored a start.
    if (m_dragStart) m_dragStart->GetWindowing(centre, width, inverted);
    XB_CalcWindowingValues(d.x, d.y, &centre, &width, false, mode.GetControlButton());
    // A width below 1 would make SetWindowing fall back to 500 and 1000, so a drag to a very
    // narrow window would jump to the defaults.
    if (width < 1) width = 1;
    params->SetWindowing(centre, width, inverted);
    SendParamsCommand(Dsp_CmdWindowing, mode.GetShiftButton() ? 1 : 0);
    return true;
  }
  if (name == "zoom") {
    // Up is negative y, so dragging up enlarges: 100 pixels up give exp(0.7), about 2.01 times the
    // start zoom, and 100 pixels down about 0.50 times. Returning to the start point gives factor
    // 1.
    DoZoom(std::exp(-d.y * kZoomPerPixel), true);
    return true;
  }
  if (name == "pan") {
    if (!m_dragStart) return false;
    const float zoom = params->GetZoom();
    // Scales screen pixels to pan units, so that a larger zoom pans less per pixel. With
    // GetZoom1MMPP at 2 and a zoom of 4 the ratio is 0.5, and 10 pixels move the pan by 5. A zoom
    // of 0 gives ratio 0 and leaves the pan at its start.
    const float ratio = zoom != 0 ? params->GetZoom1MMPP() / zoom : 0.0f;
    params->SetPan(m_dragStart->GetPanX() + static_cast<float>(d.x) * ratio,
                   m_dragStart->GetPanY() + static_cast<float>(d.y) * ratio);
    params->Invalidate();
    SendParamsCommand(Dsp_CmdPan, 0);
    return true;
  }
  return false;
}

bool Dsp_WndManager::MyMouseWheel(unsigned, short, CPoint) { return false; }

void Dsp_WndManager::DoZoom(double factor, bool send) {
  auto params = GetParams();
  if (!params) return;
  // The factor applies to the zoom at drag start if there is one, so repeated calls do not
  // compound: from a start of 1, factor 2 gives 2 each time. Without a start they multiply the
  // current zoom.
  const double start = m_dragStart ? m_dragStart->GetZoom() : params->GetZoom();
  double zoom = start * factor;
  if (zoom <= kZoomMin) zoom = kZoomMin;
  // A start of 20 with factor 2 would give 40 and is held at 30.
  if (zoom >= kZoomMax) zoom = kZoomMax;
  params->SetZoom(static_cast<float>(zoom));
  params->Invalidate();
  if (send) SendParamsCommand(Dsp_CmdZoom, 0);
}

// ---- resets and windowing

void Dsp_WndManager::ResetAll() { ResetWindowing(); }

// Returns to the data's own start windowing, or to 500, 1000 and not inverted if there is no data
// or it has no such values.
void Dsp_WndManager::ResetWindowing() {
  int centre = kDefaultCentre, width = kDefaultWidth;
  bool inverted = false;
  Dsp_Dat_GrpData* data = GetGrpData();
  if (!data || !data->GetInitParam(&centre, &width, &inverted)) {
    centre = kDefaultCentre;
    width = kDefaultWidth;
    inverted = false;
  }
  if (auto params = GetParams()) {
    params->SetWindowing(centre, width, inverted);
    // Takes back any correction made by the parameters, so that the window and the queued command
    // use the same values.
    params->GetWindowing(centre, width, inverted);
  }
  if (Dsp_Window* window = GetWindow()) window->SetWindowing(centre, width, inverted);
  // The window is already up to date here; this call queues the windowing command for the rest of
  // the tree.
  SetWindowing(centre, width, inverted);
}

// Changes just the parameters and sends no command, unlike DoZoom when asked to send.
void Dsp_WndManager::ResetZoomPan() {
  auto params = GetParams();
  if (!params) return;
  params->SetZoom(1.0f);
  params->SetPan(0, 0);
  params->Invalidate();
}

void Dsp_WndManager::ResetPosition() {}
void Dsp_WndManager::FitToWindow() {}
void Dsp_WndManager::MoveToPoint(TI_3Vec) {}
void Dsp_WndManager::FreeVoldata() {}
void Dsp_WndManager::ResetMode() {}

// Stores the values and puts the command into the queue, where InvertWindowing and the mouse drags
// send theirs up directly. The window itself is not touched here.
void Dsp_WndManager::SetWindowing(int centre, int width, bool inverted) {
  auto params = GetParams();
  if (params) params->SetWindowing(centre, width, inverted);
  Dsp_Command command(Dsp_FamilyFramework, Dsp_CmdWindowing);
  command.SetPointer(params.get());
  command.SetValue(0);
  Dsp_CommandQueue::GetInstance()->AddCommand(this, &command);
}

void Dsp_WndManager::InvertWindowing() {
  auto params = GetParams();
  if (params) params->InvertWindowing();
  SendParamsCommand(Dsp_CmdWindowing, 0);
}

bool Dsp_WndManager::SetDefaultWindowing(unsigned preset) {
  // Preset 0 is the data's own start windowing; from 1 on, presets are entries of the settings for
  // the modality.
  if (preset == 0) {
    Dsp_Dat_GrpData* data = GetGrpData();
    int centre, width;
    bool inverted;
    // The three values are not initialised, so they may be used only after GetInitParam has
    // succeeded.
    if (!data || !data->GetInitParam(&centre, &width, &inverted)) return false;
    SetWindowing(centre, width, inverted);
    return true;
  }
  FWK::GParameterSet& settings = Dsp_ParameterSet::Instance();
  FWK::EPS_ERROR_CODE error = FWK::EPS_OK;
  auto presets = settings.GetParameterSetValue("WINDOWING_PRESET", 0, &error);
  if (error != FWK::EPS_OK || !presets) return false;
  const std::string modality = nsModality::GetModalityNameEx(GetModality());
  auto ofModality = presets->GetParameterSetValue(modality, 0, &error);
  // Presets count from 1 and keys from 0: preset 3 needs at least three entries and uses key 2.
  // Preset 0 has returned above, so the subtraction cannot wrap.
  if (error != FWK::EPS_OK || !ofModality || ofModality->GetSize() < preset) return false;
  const char* key = ofModality->GetKey(preset - 1);
  if (!key) return false;
  auto entry = ofModality->GetParameterSetValue(key, 0, &error);
  if (error != FWK::EPS_OK || !entry) return false;
  // Presets hold a level and a width but no inversion, so choosing one switches inversion off.
  SetWindowing(entry->GetIntValue("LEVEL"), entry->GetIntValue("WIDTH"), false);
  return true;
}

// The windowing stage's automatic bounds become the window: centre in the middle, width
// from one bound to the other.
void Dsp_WndManager::AutoWindowing() {
  Dsp_Window* window = GetWindow();
  // The automatic bounds come from the windowing stage, so nothing changes until the window has
  // one.
  if (!window || !window->GetWindowingStage(0)) return;
  int from = 0, to = 0;
  window->GetAutoWindowing(from, to);
  if (to < from) std::swap(from, to);
  auto params = GetParams();
  // Bounds of -100 and 301 give width 401 and centre -100 + 200 = 100, the half being rounded
  // down. The current inversion is kept.
  SetWindowing(from + (to - from) / 2, to - from, params ? params->IsInverted() : false);
}

// ---- overlay texts and standard elements

std::shared_ptr<Dsp_ImageInfoFactory> Dsp_WndManager::CreateImageInfoFactory() const {
  return std::make_shared<Dsp_ImageInfoFactory>();
}

void Dsp_WndManager::AddDicomText(CDICOMImage* image) {
  if (!image) return;
  // The configuration lies in the library's own module, selected for the lookup.
  HMODULE module = GetModuleHandleA("viewgrid");
  // The resource handle is shared module state, so the previous one is kept and put back after the
  // lookup.
  const HINSTANCE previous = AfxGetResourceHandle();
  if (module) AfxSetResourceHandle(module);
  void* xml = nullptr;
  unsigned length = 0;
  if (HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(kImageInfoResource), "XML")) {
    if (HGLOBAL loaded = ::LoadResource(module, found)) {
      // The locked bytes belong to the loaded module and need no release, so they can still be
      // read below, after the handle is restored.
      xml = ::LockResource(loaded);
      length = static_cast<unsigned>(::SizeofResource(module, found));
    }
  }
  AfxSetResourceHandle(previous);
  // Both sets of texts come from the same XML, under different root names and on different layers.
  // If the resource was not found, xml is still null and BuildImageInfo returns false for both.
  BuildImageInfo(xml, length, "ImageInfos", *image, kScreenTextLayer);
  BuildImageInfo(xml, length, "PrintInfos", *image, kPrintTextLayer);
}

bool Dsp_WndManager::BuildImageInfo(void* xml, unsigned length, const char* rootName, const CDICOMImage& image,
                                    int layer) {
  if (!xml || length == 0) return false;
  Dsp_Window* window = GetWindow();
  std::shared_ptr<GE_Manager> elements = window ? window->GetGEM() : nullptr;
  if (!elements) return false;
  IIB::CImageInfoBuilder builder;
  builder.Load(xml, length, rootName);
  // Texts are built from the configuration named "default"; a negative index means there is none,
  // and no element is added.
  const int index = builder.FindConfigByName("default");
  if (index < 0) return false;
  std::shared_ptr<Dsp_ImageInfoFactory> factory = CreateImageInfoFactory();
  return factory && builder.BuildInfos(image, index, layer, *factory, *elements);
}

void Dsp_WndManager::InitializeGEM(GE_Manager* elements, Dsp_WndManager*) {
  // The flag lets the standard elements be added once, however often this is called.
  // CreateErrorWindow sets it too, so an error window gets no such elements.
  if (m_standardAdded || !elements) return;
  m_standardAdded = true;
  auto* button = new GE_TextButton(elements->GetContainer(), GE_MODE_TEXTBUTTON);
  button->SetXPos(-13);
  button->SetYPos(3);
  // The drawings are flat lists of x, y pairs, so the point count is half the array size: 18
  // numbers make 9 points.
  button->SetSegments(0, kNormalDrawing, static_cast<int>(std::size(kNormalDrawing) / 2));
  button->SetSegments(1, kSingleDrawing, static_cast<int>(std::size(kSingleDrawing) / 2));
  // m_spare is 1 while this window is shown alone, so a new button starts with the matching
  // drawing.
  button->SetState(m_spare ? 1 : 0);
  button->SetCallback(&Dsp_WndManager::SingleWindowCallback, this, 0);
  elements->AddElement(button);
  // Kept for ToggleSingleWindow to read and set the state; the destructor does not delete it.
  m_singleButton = button;
  elements->AddElement(new GE_NoDataMessage(elements->GetContainer()));
  // The parent can then add elements of its own to the same manager, and is told which cell they
  // are for.
  if (m_parent) m_parent->InitializeGEM(elements, this);
}

void Dsp_WndManager::ApplySingleWindowState(bool single) {
  if (single)
    SetLayoutSingle(this);
  else
    SetLayoutNormal();
  // The layout change takes effect through the rectangles, so they are calculated again from the
  // root down over its present area.
  if (Dsp_RootManager* root = GetRootManager()) root->CalculateRect(root->GetRect());
}

bool Dsp_WndManager::SingleWindowCallback(void* user, GE_Base* element) {
  auto* manager = static_cast<Dsp_WndManager*>(user);
  auto* button = dynamic_cast<GE_MultiChoice*>(element);
  if (!manager) return false;
  // The button's current state is taken as the wanted one, without flipping it. An element that is
  // not a multiple choice gives no state, so the stored one is applied again.
  const bool single = button ? button->GetCurState() != 0 : manager->m_spare != 0;
  manager->m_spare = single ? 1 : 0;
  manager->ApplySingleWindowState(single);
  return true;
}

void Dsp_WndManager::ToggleSingleWindow() {
  // Unlike in the callback, the state is flipped here: button state 0, or m_spare 0 without a
  // button, means the window is to be shown alone.
  const bool single = m_singleButton ? m_singleButton->GetCurState() == 0 : m_spare == 0;
  // The button is set as well, so that its drawing agrees with the layout when the change does not
  // come from a click.
  if (m_singleButton) m_singleButton->SetState(single ? 1 : 0);
  m_spare = single ? 1 : 0;
  ApplySingleWindowState(single);
}

// ---- error window

void Dsp_WndManager::CreateErrorWindow(const char* text) {
  auto* window = new Dsp_MsgWindow(this);
  SetCWnd(window);
  *window->GetString() = text ? text : "";
  // The atomic counter gives the error windows of all managers different ids, starting at 1.
  const unsigned id = ++s_windowCounter;
  CWnd* host = nullptr;
  if (Dsp_RootManager* root = GetRootManager()) host = root->GetCWnd();
  // RECT holds edges, not sizes: x 10 with width 200 gives a right edge of 210.
  RECT r{m_rect.x, m_rect.y, m_rect.x + m_rect.width, m_rect.y + m_rect.height};
  window->MyCreate(nullptr, "1", WS_CHILD | WS_VISIBLE, r, host, id);
  GE_Color white(0xFFFFFFu);
  // The grey value must be calculated before it is read; used for all three channels, it gives a
  // neutral colour.
  white.CalcGrayscale();
  const int grey = white.GetGrayscale();
  window->SetColor(RGB(grey, grey, grey));
  // Makes a later InitializeGEM return at once, so the error window stays without button and
  // no-data message.
  m_standardAdded = true;
}
