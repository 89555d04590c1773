// An MPR window manager's modes and commands: the mode and algorithm, the display and MPR
// commands of the tree, the resets of the directions, the reference and the stack, the
// sync mode and the saved state of the parameters.
#include <reslicer/MPR_WndManager.h>

#include <reslicer/MPR_Applier.h>
#include <reslicer/MPR_GE.h>
#include <reslicer/MPR_GE_Fan.h>
#include <reslicer/MPR_GE_Frame.h>
#include <reslicer/MPR_GE_SectionalOnOblique.h>
#include <reslicer/MPR_GrpManager.h>
#include <reslicer/MPR_ImageInfoFactory.h>
#include <reslicer/MPR_RPL_Stage.h>

#include <raycaster/Vol_DataStruct.h>
#include <raycaster/Vol_ExportProtocol.h>
#include <raycaster/Vol_GE.h>

#include <foundation/AppColorsVolume.h>
#include <foundation/GParameterSet.h>
#include <rastercore/TI_Align.h>
#include <rastercore/TI_Box.h>
#include <rastercore/TI_ClippingObject.h>
#include <rastercore/TI_Geometry.h>
#include <rastercore/TI_Multithread.h>
#include <rastercore/TI_Spline.h>
#include <rastercore/TI_VolData.h>
#include <shapekit/GE_Color.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Controls.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_TextBox.h>
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_Interaction.h>
#include <viewgrid/Dsp_InteractionSpread.h>
#include <viewgrid/Dsp_ParameterSet.h>
#include <viewgrid/Dsp_ParamsModel.h>
#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_Window.h>
#include <win32/cnumbers.h>
#include <win32/textmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <set>

namespace {

// Call-site tag of the background stop before a reset changes the parameters.
constexpr int kStopReset = 15;
// Call-site tag of the background stop before a mode change redraws the mode controls.
constexpr int kStopModeChange = 17;
// Call-site tag of the background stop before a saved state changes what the views draw.
constexpr int kStopRestore = 18;

// A tool mode of the display parameters for the MPR modes that are display tools.
struct ToolMode {
  // An MPR_Mode constant, as used by the menus and SetMode.
  int mode;
  // The matching mouse mode in the parameters. Zero is not used in the table, because it means
  // that no display tool is active and the MPR mode counts.
  int tool;
};
// GetMode spells out the same pairs in reverse, so a row added or renumbered here needs the same
// change there; otherwise a mode that was set would be read back as another one.
constexpr ToolMode kToolModes[] = {{MPR_Mode_Distance, 1},      {MPR_Mode_Arrow, 3},         {MPR_Mode_Text, 4},
                                   {MPR_Mode_Angle, 2},         {MPR_Mode_RecistManual, 6},  {MPR_Mode_RecistContour, 7},
                                   {MPR_Mode_HUValue, 5},       {MPR_Mode_Zoom, 8},          {MPR_Mode_Pan, 10},
                                   {MPR_Mode_Windowing, 9}};

// Gives an empty string when the parameter set or the value is missing, and ResetMode then falls
// back to scrolling. The null test matters because a std::string must not be built from a null
// pointer.
std::string LeftButtonDefault() {
  FWK::EPS_ERROR_CODE error = FWK::EPS_OK;
  std::shared_ptr<FWK::GParameterSet> set = Dsp_ParameterSet::Instance().GetParameterSetValue("MOUSE_MODE", 0, &error);
  if (error != FWK::EPS_OK || !set) return {};
  const char* value = set->GetStringValue("MPR_LEFT_BUTTON", 0, &error);
  return (error == FWK::EPS_OK && value) ? value : std::string();
}

}  // namespace

// ---- modes --------------------------------------------------------------------------------------

void MPR_WndManager::SetMode(int mode) {
  // Modes come from the toolbar, the menus and the tree's spread of an action to every
  // window, outside the image windows' input handlers that stop the passes: a full pass may
  // still be reading the in-image elements that the mode menu's state changes.
  TI_Multithread().StopBackgroundWait(kStopModeChange);
  if (m_modeMenu) m_modeMenu->SetState(mode);
  Dsp_Command command;
  command.SetPointer(static_cast<Dsp_Params*>(m_params.get()));
  int tool = 0;
  bool display = false;
  for (const ToolMode& t : kToolModes)
    if (t.mode == mode) {
      tool = t.tool;
      display = true;
    }
  // Tool 0 is stored for the modes that are not display tools, so that GetMode looks at the MPR
  // mode. For pan, tool 10 is stored instead and the previous MPR mode is left in place beneath
  // it.
  m_params->SetMouseMode(tool);
  if (display) {
    command.SetFamily(Dsp_FamilyFramework);
    command.SetType(Dsp_CmdMouseMode);
  } else {
    // The VOI button is brought up when a VOI mode is entered; leaving the mode does not hide it
    // here.
    if (mode == MPR_Mode_VOIMinus || mode == MPR_Mode_VOIPlus)
      if (m_voiButton) m_voiButton->SetDisplayedFlag(true);
    m_params->SetMode(mode);
    command.SetFamily(Dsp_FamilyMPR);
    command.SetType(MPR_CmdMode);
  }
  // The command is interpreted directly instead of being queued with Send, so this manager's own
  // handlers see the mode before SetMode returns.
  InterpretCommand(&command, true);
}

// The display tool takes precedence: the stored MPR mode is returned only while the tool is 0. A
// tool number without a case reads as neutral.
int MPR_WndManager::GetMode() {
  switch (m_params->GetMouseMode()) {
    case 0:
      return m_params->GetMode();
    case 1:
      return MPR_Mode_Distance;
    case 2:
      return MPR_Mode_Angle;
    case 3:
      return MPR_Mode_Arrow;
    case 4:
      return MPR_Mode_Text;
    case 5:
      return MPR_Mode_HUValue;
    case 6:
      return MPR_Mode_RecistManual;
    case 7:
      return MPR_Mode_RecistContour;
    case 8:
      return MPR_Mode_Zoom;
    case 9:
      return MPR_Mode_Windowing;
    case 10:
      return MPR_Mode_Pan;
    default:
      return MPR_Mode_Neutral;
  }
}

void MPR_WndManager::ResetMode() {
  const std::string choice = LeftButtonDefault();
  // The words are those that the command handlers store through SetLeftButtonDefault when the main
  // window changes to one of these modes, so the last choice returns here. "scroll", an empty
  // value and an unknown word all give scrolling.
  SetMode(choice == "swivel" ? MPR_Mode_Rotation3D : choice == "pan" ? MPR_Mode_Pan : MPR_Mode_Scroll);
}

void MPR_WndManager::SetAlgorithm(int algorithm) {
  // Choosing the current algorithm again costs no new rendering. For the same reason m_params must
  // not be changed before this call, or the rest would be skipped.
  if (algorithm == m_params->GetAlgorithm()) return;
  if (MPR_Window* window = GetMPRWindow()) window->SetRadioMode(algorithm == MPR_Algorithm_Radiograph);
  if (m_algorithmMenu) m_algorithmMenu->SetState(algorithm);
  m_params->SetAlgorithm(algorithm);
  // The reference point, the pipeline and the parameters are all brought up to date before the
  // root is redrawn, so the redraw already uses the new algorithm.
  m_params->GetRefPoint()->Invalidate();
  if (Dsp_Window* window = GetWindow()) window->InvalidateEntirePipeline();
  RedrawRoot();
}

// ---- commands -----------------------------------------------------------------------------------

bool MPR_WndManager::InterpretCommand(Dsp_Command* command, bool onPath) {
  if (!command) return false;
  // A handler that returns true ends the matter here; false lets the base class interpret the
  // command too. A direction reset is consumed in every window but acted on in the main ones
  // alone.
  switch (command->GetFamily()) {
    case Dsp_FamilyFramework:
      if (InterpretDspCommand(command)) return true;
      break;
    case Dsp_FamilyMPR:
      if (InterpretMPRCommand(command)) return true;
      break;
    case Dsp_FamilyVolume:
      if (command->GetType() == MPR_VolCmdResetDir) {
        if (MPR_IsRoleMain(GetRole())) ResetDir(command->GetValue());
        return true;
      }
      break;
    default:
      break;
  }
  return Dsp_WndManager::InterpretCommand(command, onPath);
}

namespace {

// The recentring state that synchronised MPR windows share (user-interface thread).
int s_syncedRecenter = 0;

void SetLeftButtonDefault(const char* value) {
  auto set = std::make_shared<FWK::GParameterSet>();
  set->AddStringValue("MPR_LEFT_BUTTON", value);
  FWK::GParameterSet& global = Dsp_ParameterSet::Instance();
  // Setting replaces an existing entry and fails when there is none yet; the set is then added
  // instead.
  if (global.SetParameterSetValue("MOUSE_MODE", set, 0) != FWK::EPS_OK) global.AddParameterSetValue("MOUSE_MODE", set);
}

bool IsRadialProtocol(const Vol_ExportProtocol* p) { return p && p->IsKindOf("MPR_ExportRadialProtocol"); }

// Shows or hides every element of the type.
void ShowElements(GE_Container* container, int type, bool shown) {
  if (!container) return;
  for (int i = 0; i < container->GetElementsNumber(); ++i)
    if (GE_Base* e = container->GetElement(i))
      if (e->GetType() == static_cast<GE_Mode>(type)) e->SetDisplayedFlag(shown);
}

}  // namespace

bool MPR_WndManager::InterpretDspCommand(Dsp_Command* command) {
  const int role = GetRole();
  const bool panRoles = MPR_MajorRole(role) == MPR_Role_Main && role != MPR_Role_MainHorizontal &&
                        role != MPR_Role_MainVertical;  // roles 1, 7, 8, 9
  const bool radial = IsRadialProtocol(m_params->GetExportProtocol());
  // Types 0 to 3 carry the sender's parameters; the others a manager or a point.
  const int type = command->GetType();
  // The type is tested before the cast because the pointer is untyped: for a reference point
  // command it is a manager, and reading that as parameters would be undefined. A null sender then
  // means a command of another type or parameters that are not MPR ones.
  MPR_Params* sender = type >= Dsp_CmdMouseMode && type <= Dsp_CmdPan
                           ? dynamic_cast<MPR_Params*>(static_cast<Dsp_Params*>(command->GetPointer()))
                           : nullptr;
  MPR_Window* window = GetMPRWindow();
  switch (type) {
    case Dsp_CmdMouseMode: {
      // The mode menu follows the display tool chosen elsewhere.
      static const int kMenuOfTool[][2] = {{1, MPR_Mode_Distance}, {3, MPR_Mode_Arrow}, {4, MPR_Mode_Text},
                                           {5, MPR_Mode_HUValue},  {8, MPR_Mode_Zoom},  {10, MPR_Mode_Pan}};
      // Without a sender the tool is -1, which matches no row and no test below, so the menu keeps
      // its state.
      const int tool = sender ? sender->GetMouseMode() : -1;
      for (const auto& t : kMenuOfTool)
        if (t[0] == tool && m_modeMenu) m_modeMenu->SetState(t[1]);
      if (tool == 8) m_params->SetRecenter(1);
      if (tool == 10 && role == MPR_Role_Main) SetLeftButtonDefault("pan");
      // False on purpose, so that the base class also handles the mouse mode.
      return false;
    }
    case Dsp_CmdZoom: {
      if (!panRoles || !sender) return true;
      // GUIResetDir and ResetAll send the value 1 and so leave the recentring state untouched.
      if (command->GetValue() == 0) m_params->SetRecenter(1);
      const float senderZoom = sender->GetZoom();
      // Both scales are divisors or factors of the new zoom, so a window that has not computed its
      // scale yet keeps the zoom it has.
      if (senderZoom > 0.0f && sender->GetZoom1MMPP() > 0.0f && m_params->GetZoom1MMPP() > 0.0f) {
        // Every main and stack window shows the sender's millimetres per pixel.
        const float mmpp = sender->GetZoom1MMPP() / senderZoom;
        // A sender with 0.5 mm per pixel at zoom 1 and a zoom of 2 shows 0.25 mm per pixel. A
        // window whose own scale is 1.0 then needs 1.0 / 0.25 = zoom 4. For the sending window the
        // formula gives back its own zoom.
        m_params->SetZoom(m_params->GetZoom1MMPP() / mmpp);
      }
      InvalidateSubManagers();
      // The receivers all run this code, but only the window that owns the sent parameters starts
      // the pan synchronisation, so it happens once per command.
      if (sender == m_params.get() && !radial) SynchronizePanOfOtherWindows();
      return true;
    }
    case Dsp_CmdPan:
      if (role == MPR_Role_Reference) {
        m_params->SetRecenter(2);
        return true;
      }
      if (sender == m_params.get()) {
        m_params->Invalidate();
        // The pan was just set by the user, so the window is told not to reset it.
        if (window) window->DoNotResetPan();
        if (panRoles && !radial) SynchronizePanOfOtherWindows();
        if ((role == MPR_Role_StackFirst || role == MPR_Role_StackLast) && radial) {
          // Returning here keeps the value 0 for the ends of a radial stack; the common path below
          // would replace it with 2.
          m_params->SetRecenter(0);
          return true;
        }
      }
      m_params->SetRecenter(2);
      return true;
    case Dsp_CmdSyncMode:
      if (m_syncMenu) m_syncMenu->SetState(command->GetValue());
      if (command->GetValue() != 0) {
        // The shared state is cleared before this window is pointed at it, so a synchronisation
        // does not begin with what an earlier one left behind.
        s_syncedRecenter = 0;
        m_params->SetRecenterPointer(&s_syncedRecenter);
      } else {
        m_params->LocalizeRecenter();
        // When synchronisation ends, the reference point is taken back through the inverse of the
        // matrix, and only then is the matrix replaced by a default one. In the other order the
        // inverse needed for the point would be lost.
        if (TI_Mat* r = m_params->GetMatrixPointer()) {
          *m_params->GetRefPoint() = m_params->GetRefPoint()->Vec() * r->Inv();
          *r = TI_Mat();
        }
        if (window) window->DoNotResetPan();
      }
      return true;
    case Dsp_CmdSyncApplied:
      if (role == MPR_Role_Main)
        if (auto* elements = window ? dynamic_cast<MPR_GE_Manager*>(window->GetGEM().get()) : nullptr)
          elements->ResetLandmarks();
      return true;
    case Dsp_CmdDataChanged:
      GUIReset();
      return true;
    case Dsp_CmdResetInteraction:
      ResetMode();
      return true;
    case Dsp_CmdReferencePoint: {
      TI_3Vec plane = m_params->GetNormal()->Vec();
      // The offset is computed in a local copy, so the parameters' normal is not changed here.
      // With normal (0, 1, 0) and point (5, 7, 9) it is -7, the plane y = 7, onto which the
      // in-image elements are projected.
      plane.w = -(plane * m_params->GetRefPoint()->Vec());
      if (window && window->GetGEM()) window->GetGEM()->ProjectOnPlane(&plane);
      TranslateSplineToRefPoint();
      MPR_GrpManager* group = GetMPRGroup();
      const auto& curve = group ? group->GetMPRParams()->GetCurve() : m_params->GetCurve();
      const bool curveShown = curve && !curve->IsEmpty();
      // The marker follows the curve: it disappears once the curve is empty, and its position is
      // recomputed only while it is shown.
      if (m_curveRefPoint) m_curveRefPoint->SetDisplayedFlag(curveShown);
      if (curveShown && window) window->CalcCurveNearestPoint(&m_nearestSplinePoint);
      // RefPointMovedCallback sends the manager's own address. The window where the point was
      // moved treats it as a local change; the others remove elements that no longer fit their
      // plane.
      if (command->GetPointer() == this) {
        if (window) window->LocalRefPointModif();
      } else {
        DeleteGEsAfterRotation();
      }
      return true;
    }
    case Dsp_CmdPanSyncPoint: {
      if ((role == MPR_Role_StackFirst || role == MPR_Role_StackLast) && radial) return true;
      const auto* point = static_cast<const TI_3Vec*>(command->GetPointer());
      if (point && GetVolData(0) && panRoles) {
        const TI_3Vec q = *point * CalcPhysToPlane();
        // The point is taken into plane coordinates and the pan is its negative, which moves it to
        // the origin of the view: a point at (12, -5) gives a pan of (-12, 5).
        m_params->SetPan(-q.x, -q.y);
        m_params->Invalidate();
        if (window) window->DoNotResetPan();
      }
      m_params->SetRecenter(2);
      return true;
    }
    default:
      return false;
  }
}

bool MPR_WndManager::InterpretMPRCommand(Dsp_Command* command) {
  MPR_Window* window = GetMPRWindow();
  // Without a volume or a window, or for a type beyond the MPR range, nothing is done and the base
  // class gets the command.
  if (!GetVolData(0) || !window || command->GetType() > MPR_CmdLast) return false;
  const int role = GetRole();
  std::shared_ptr<GE_Manager> elements = window->GetGEM();
  switch (command->GetType()) {
    case MPR_CmdResetDirection:
    case MPR_CmdResetAll:
    case MPR_CmdResetOblique:
    case MPR_CmdResetReference:
    case MPR_CmdResetStack:
      // The resets come from buttons, menus and the toolbar, outside the image windows'
      // input handlers that stop the passes: a full pass may still be drawing from these
      // parameters (the redraw that shows the reset starts the passes again).
      TI_Multithread().StopBackgroundWait(kStopReset);
      break;
    default:
      break;
  }
  switch (command->GetType()) {
    case MPR_CmdMode: {
      auto* sender = dynamic_cast<MPR_Params*>(static_cast<Dsp_Params*>(command->GetPointer()));
      if (!sender) return true;
      const int mode = sender->GetMode();
      if (m_modeMenu) m_modeMenu->SetState(mode);
      m_params->SetMode(mode);
      // Both values are copied, because GetMode reads the mouse mode first: a tool left over from
      // before would hide the new MPR mode.
      m_params->SetMouseMode(sender->GetMouseMode());
      // Shown again on each mode change, since the landmark mode below hides it in the main window
      // and has no step of its own for leaving.
      if (m_refPoint) m_refPoint->SetDisplayedFlag(true);
      int elementMode = 56;
      if (mode == MPR_Mode_RecistManual) elementMode = 16;
      else if (mode == MPR_Mode_RecistContour) elementMode = 17;
      else if (mode == MPR_Mode_Landmark) {
        elementMode = 101;
        if (role == MPR_Role_Main && m_refPoint) m_refPoint->SetDisplayedFlag(false);
      } else if (mode == MPR_Mode_VOIMinus || mode == MPR_Mode_VOIPlus) {
        elementMode = GetVOIElementMode();
      } else if (role == MPR_Role_Main) {
        if (mode == MPR_Mode_Rotation3D || mode == MPR_Mode_RotationX || mode == MPR_Mode_RotationY) m_params->SetRecenter(0);
        if (mode == MPR_Mode_Curve) elementMode = 25;
      }
      if (elements) elements->SetMode(static_cast<GE_Mode>(elementMode));
      // Remembered as the left-button choice that ResetMode reads back; storing it from the main
      // window alone keeps the other windows from writing it too.
      if (role == MPR_Role_Main && mode == MPR_Mode_Rotation3D) SetLeftButtonDefault("swivel");
      if (role == MPR_Role_Main && mode == MPR_Mode_Scroll) SetLeftButtonDefault("scroll");
      return true;
    }
    case MPR_CmdCurveNearest:
      window->CalcCurveNearestPoint(&m_nearestSplinePoint);
      if (role == MPR_Role_Curve) InvalidateSubManagers();
      return true;
    case MPR_CmdResetDirection:
      if (MPR_IsRoleMain(role)) ResetDir(command->GetValue());
      return true;
    case MPR_CmdResetAll:
    case MPR_CmdResetOblique:
      if (MPR_IsRoleMain(role)) {
        ResetOblique();
        ResetWindowing();
        // The reset button of a main window thus reaches the reference windows as well: they
        // ignore the oblique reset and answer this second command. The reference point command
        // after it makes the windows fit their elements to the restored plane.
        Send(Dsp_FamilyMPR, MPR_CmdResetReference, nullptr, 0);
        Send(Dsp_FamilyFramework, Dsp_CmdReferencePoint, this, 0);
      }
      return true;
    case MPR_CmdResetReference:
      if (role == MPR_Role_Reference) {
        ResetSliceThickness();
        ResetZoomPan();
        ResetWindowing();
      }
      return true;
    case MPR_CmdResetStack:
      // Unlike a reference window, a stack window keeps its slice thickness here.
      if (MPR_MinorRole(role) == MPR_Role_AnyStack) {
        ResetZoomPan();
        ResetWindowing();
      }
      return true;
    case MPR_CmdShowLines: {
      const bool shown = command->GetValue() == 1;
      GE_Container* container = elements ? elements->GetContainer() : nullptr;
      ShowElements(container, 104, shown);
      ShowElements(container, 103, shown);
      // The box is set together with the lines, so a box in another window shows the same state as
      // the one that was clicked.
      if (m_showLines) m_showLines->SetState(shown ? 1 : 0);
      return true;
    }
    case MPR_CmdThickness: {
      auto* sender = static_cast<Dsp_Manager*>(command->GetPointer());
      auto* params = sender ? dynamic_cast<MPR_Params*>(sender->GetParams().get()) : nullptr;
      // The sending window is left out, as it already has the value.
      if (params && params != m_params.get()) m_params->SetThickness(params->GetThickness());
      return true;
    }
    default:
      // Types within the MPR range count as handled even without a case of their own, so they do
      // not reach the base class.
      return true;
  }
}

void MPR_WndManager::GUIResetDir(int direction) {
  // The direction goes first and the zoom second. The zoom command carries this window's
  // parameters, so the other main and stack windows take over its scale.
  Send(Dsp_FamilyVolume, MPR_VolCmdResetDir, nullptr, direction);
  Send(Dsp_FamilyFramework, Dsp_CmdZoom, static_cast<Dsp_Params*>(m_params.get()), 1);
}

void MPR_WndManager::ResetAll() {
  // The windowing changes here, before the commands (whose handlers stop the passes).
  TI_Multithread().StopBackgroundWait(kStopReset);
  Dsp_WndManager::ResetAll();
  Send(Dsp_FamilyMPR, MPR_CmdResetAll, nullptr, 0);
  Send(Dsp_FamilyFramework, Dsp_CmdZoom, static_cast<Dsp_Params*>(m_params.get()), 1);
}

void MPR_WndManager::GUIReset() {
  const int role = GetRole();
  if (MPR_IsRoleMain(role))
    GUIResetOblique();
  else if (role == MPR_Role_Reference)
    GUIResetRef();
  else if (role == MPR_Role_StackFirst || role == MPR_Role_StackLast)
    GUIResetStack();
}

void MPR_WndManager::GUIResetOblique() {
  Send(Dsp_FamilyMPR, MPR_CmdResetOblique, nullptr, 0);
  // Sent after the reset, so that the receivers copy the thickness once the reset has been
  // handled.
  Send(Dsp_FamilyMPR, MPR_CmdThickness, this, 0);
}

void MPR_WndManager::GUIResetRef() { Send(Dsp_FamilyMPR, MPR_CmdResetReference, nullptr, 0); }

void MPR_WndManager::GUIResetStack() { Send(Dsp_FamilyMPR, MPR_CmdResetStack, nullptr, 0); }

void MPR_WndManager::SetSyncMode(int mode) {
  if (GetRole() == MPR_Role_Reference)
    if (MPR_GrpManager* group = GetMPRGroup())
      if (auto main = std::dynamic_pointer_cast<MPR_WndManager>(group->GetSubManagerByRole(MPR_Role_Main))) {
        // A reference window leaves the sync mode to the group's main window. The call cannot come
        // back here, as the role of that manager is the main one. Without a main window the mode
        // is handled below.
        main->SetSyncMode(mode);
        return;
      }
  // Any synchronisation clears the fixed orientation before the base class takes up the mode.
  if (mode != 0) m_params->SetFixedOrientation(0);
  Vol_WndManager::SetSyncMode(mode);
}

void MPR_WndManager::BackupParams(bool save) {
  if (save) {
    m_backup.Backup(m_params.get());
    m_backupValid = true;
    return;
  }
  // A restore without an earlier save does nothing. The flag is not cleared afterwards, so one
  // saved state can be restored several times.
  if (!m_backupValid) return;
  TI_Multithread().StopBackgroundWait(kStopRestore);  // the restore rewrites what the passes draw
  int centre = 0, width = 0;
  bool inverted = false;
  // The current windowing is read before the restore and written back after it, so the saved state
  // brings back the geometry and the curve but not the old width and level. The window is given
  // the same values.
  m_params->GetWindowing(centre, width, inverted);
  m_params->RecoverFromBackup(&m_backup);
  m_params->SetWindowing(centre, width, inverted);
  if (Dsp_Window* window = GetWindow()) {
    window->SetWindowing(centre, width, inverted);
    // The curve element shows the restored curve.
    if (auto* elements = dynamic_cast<MPR_GE_Manager*>(window->GetGEM().get())) elements->SetSpline();
  }
}
