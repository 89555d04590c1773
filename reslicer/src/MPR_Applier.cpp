/*
 * Turns toolbar action names into operations on one MPR window's manager, and answers whether an
 * action is offered there and whether it is active. Constant tables link names to interaction
 * modes and slab algorithms, and the same tables serve applying, querying and the lookup back from
 * mode to name. Applying tries the modes first, then the volume base class, then the MPR actions
 * handled here. Actions that belong to 3D views are passed over the window tree to windows with
 * another kind of applier. No mode is stored here: the manager holds the state and is asked again
 * on each query.
 */
#include <reslicer/MPR_Applier.h>
#include <reslicer/MPR_GE.h>

#include <reslicer/MPR_GrpManager.h>
#include <reslicer/MPR_WndManager.h>

#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_GrpManager.h>
#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_Window.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct ModeName {
  const char* name;
  int mode;
  bool inOtherWindows;  // the map of the windows that are not main windows knows it
};
// The freehand and rectangle rows of a VOI action share one mode, so the mode alone cannot tell
// them apart. The shape is kept separately as the manager's VOI type, and the lookup from mode to
// name treats these two modes before it searches the table.
constexpr ModeName kModes[] = {
    {"ACTION_NEUTRAL", MPR_Mode_Neutral, true},
    {"ACTION_DISTANCE", MPR_Mode_Distance, true},
    {"ACTION_ARROW", MPR_Mode_Arrow, true},
    {"ACTION_TEXT", MPR_Mode_Text, true},
    {"ACTION_ANGLE", MPR_Mode_Angle, true},
    {"ACTION_RECIST_MANUAL", MPR_Mode_RecistManual, true},
    {"ACTION_RECIST_CONTOUR", MPR_Mode_RecistContour, true},
    {"ACTION_HU_VALUE", MPR_Mode_HUValue, true},
    {"ACTION_ZOOM", MPR_Mode_Zoom, true},
    {"ACTION_PAN", MPR_Mode_Pan, true},
    {"ACTION_SCROLL", MPR_Mode_Scroll, true},
    {"ACTION_ROTATION_3D", MPR_Mode_Rotation3D, false},
    {"ACTION_ROTATION_X", MPR_Mode_RotationX, false},
    {"ACTION_ROTATION_Y", MPR_Mode_RotationY, false},
    {"ACTION_CURVE", MPR_Mode_Curve, false},
    {"ACTION_LANDMARK", MPR_Mode_Landmark, false},
    {"ACTION_WINDOWING", MPR_Mode_Windowing, false},
    {"ACTION_VOI_FREEHAND_REMOVE", MPR_Mode_VOIMinus, false},
    {"ACTION_VOI_RECTANGLE_REMOVE", MPR_Mode_VOIMinus, false},
    {"ACTION_VOI_FREEHAND_KEEP", MPR_Mode_VOIPlus, false},
    {"ACTION_VOI_RECTANGLE_KEEP", MPR_Mode_VOIPlus, false},
};

// On failure the mode is 0, so callers must go by the return value. With mainWindow false a row
// marked false is passed over: "ACTION_CURVE" is then unknown, while "ACTION_ZOOM" is still found.
bool FindMode(const std::string& name, bool mainWindow, int& mode) {
  mode = 0;
  for (const ModeName& m : kModes)
    if (name == m.name && (mainWindow || m.inOtherWindows)) {
      mode = m.mode;
      return true;
    }
  return false;
}

struct Algorithm {
  const char* name;
  int algorithm;
};
constexpr Algorithm kAlgorithms[] = {
    {"ACTION_MOY", MPR_Algorithm_Average}, {"ACTION_MIP", MPR_Algorithm_MIP}, {"ACTION_MINIP", MPR_Algorithm_MinIP}};

// Actions of the MPR + 3D layout's menus that only its 3D views carry out and whose buttons
// reach only the active window (the clipping sphere and plane reach every window).
bool IsThreeDViewAction(const std::string& action) {
  return action == "ACTION_CLIPPING_TO_VOI" || action == "ACTION_REMOVE_BONES";
}

// Offers an action to the windows of the tree that are not MPR windows: with apply, the
// first one that has it available carries it out (once: the 3D views of one layout share
// their volume of interest); without, the visit only asks. Found: one has it.
class OtherViews : public Dsp_Visitor {
 public:
  OtherViews(std::string action, bool apply) : m_action(std::move(action)), m_apply(apply) {}
  using Dsp_Visitor::Visit;
  // The children are first copied as shared pointers, which keeps them alive and the loop valid
  // even if an action carried out on the way changes the group.
  void Visit(Dsp_GrpManager& group) override {
    std::vector<std::shared_ptr<Dsp_Manager>> children;
    for (int i = 0; i < group.GetNSubManagers(); ++i) children.push_back(group.GetSubManager(i));
    for (auto& child : children)
      if (child) child->Accept(*this);
  }
  void Visit(Dsp_CWndManager& window) override {
    // The walk over the tree is not cut short; once a window has been found, the remaining visits
    // simply return here.
    if (m_found) return;
    const std::shared_ptr<Dsp_Applier> applier = window.GetApplier();
    // Skipping MPR appliers is essential: their availability check for a 3D view action starts
    // this same visit, so asking them would recurse without end.
    if (!applier || dynamic_cast<MPR_Applier*>(applier.get()) || !applier->IsFunctionalityAvailable(m_action)) return;
    // When applying, a window that offers the action but returns false does not end the search,
    // and the next one is tried. When only asking, availability is enough and nothing is carried
    // out.
    if (!m_apply || applier->ApplyFunctionality(m_action)) m_found = true;
  }
  bool Found() const { return m_found; }

 private:
  std::string m_action;
  bool m_apply;
  bool m_found = false;
};

bool OfferToOtherViews(Dsp_Manager* manager, const std::string& action, bool apply) {
  Dsp_RootManager* root = manager ? manager->GetRootManager() : nullptr;
  if (!root) return false;
  OtherViews visit(action, apply);
  static_cast<Dsp_Manager*>(root)->Accept(visit);
  return visit.Found();
}

}  // namespace

MPR_Applier::MPR_Applier(MPR_WndManager* manager) : Vol_Applier(manager) {}

MPR_Applier::~MPR_Applier() = default;

// Null when the window manager is not an MPR one; callers must check before using it.
MPR_WndManager* MPR_Applier::GetMPRWndManager() const { return dynamic_cast<MPR_WndManager*>(GetWndManager()); }

bool MPR_Applier::GetMainMPRMode(const std::string& name, int& mode) { return FindMode(name, true, mode); }

bool MPR_Applier::GetMainRefMPRMode(const std::string& name, int& mode) { return FindMode(name, false, mode); }

// The VOI modes give a common name without the shape, which is not a row of the table and so
// cannot be turned back into a mode by it. An unknown mode gives the neutral name and false.
bool MPR_Applier::GetMainStrMode(int mode, std::string& name) {
  if (mode == MPR_Mode_VOIMinus) {
    name = "ACTION_VOI_MINUS";
    return true;
  }
  if (mode == MPR_Mode_VOIPlus) {
    name = "ACTION_VOI_PLUS";
    return true;
  }
  for (const ModeName& m : kModes)
    if (m.mode == mode) {
      name = m.name;
      return true;
    }
  name = "ACTION_NEUTRAL";
  return false;
}

std::string MPR_Applier::GetMainMode() {
  MPR_WndManager* manager = GetMPRWndManager();
  std::string name = "ACTION_NEUTRAL";
  if (manager) GetMainStrMode(manager->GetMode(), name);
  return name;
}

// The value is the thickness in thousandths, rounded by adding 0.5 before the cast: 0.7f is stored
// slightly below 0.7, and plain truncation would give 699 instead of 700. Without an MPR manager
// the value is 0 and the name still counts as known.
bool MPR_Applier::GetIntValue(std::string name, int& value) {
  if (name != "ACTION_THICKNESS") return false;
  MPR_WndManager* manager = GetMPRWndManager();
  const double thickness = manager ? manager->GetThickness() : 0.0;
  value = static_cast<int>(thickness * 1000.0 + 0.5);
  return true;
}

bool MPR_Applier::SetIntValue(std::string name, int value) {
  if (name != "ACTION_THICKNESS") return false;
  if (MPR_WndManager* manager = GetMPRWndManager()) manager->SetThickness(static_cast<float>(value) / 1000.0f);
  return true;
}

bool MPR_Applier::ApplyFunctionality(std::string action) {
  MPR_WndManager* manager = GetMPRWndManager();
  int mode = 0;
  // The full table is used here whatever the window's role; the restriction for other windows is
  // applied only in the availability check.
  if (manager && GetMainMPRMode(action, mode)) {
    manager->SetMode(mode);
    // The shape follows from the action name, since both shapes set the same mode: 1 is freehand,
    // 0 rectangle.
    if (action == "ACTION_VOI_FREEHAND_REMOVE" || action == "ACTION_VOI_FREEHAND_KEEP") manager->SetVOIType(1);
    if (action == "ACTION_VOI_RECTANGLE_REMOVE" || action == "ACTION_VOI_RECTANGLE_KEEP") manager->SetVOIType(0);
    return true;
  }
  // The base class comes before the MPR actions below, so a name it carries out never reaches
  // them.
  if (Vol_Applier::ApplyFunctionality(action)) return true;
  if (!manager) return false;
  for (const Algorithm& a : kAlgorithms)
    if (action == a.name) {
      manager->SetAlgorithm(a.algorithm);
      return true;
    }
  if (action == "ACTION_DISPLAY_REF_LINES_MPR") {
    Dsp_Command command(Dsp_FamilyMPR, MPR_CmdShowLines);
    // A toggle: the command carries the opposite of the present state, 0 when the lines are
    // displayed and 1 when they are not.
    command.SetValue(manager->AreRefLinesDisplayed() ? 0 : 1);
    manager->InterpretCommand(&command, true);
    return true;
  }
  if (action == "ACTION_RESET") {
    manager->GUIReset();
    return true;
  }
  if (action == "ACTION_SAVE_STATE" || action == "ACTION_RESTORE_STATE") {
    manager->BackupParams(action == "ACTION_SAVE_STATE");
    return true;
  }
  if (action == "ACTION_RESET_LANDMARK") {
    // The landmarks and their buttons leave the window's elements; nothing else does.
    // The landmark count follows, so the action is no longer offered.
    Dsp_Window* window = manager->GetWindow();
    // Without a window or an MPR element manager nothing is cleared, yet the action still counts
    // as handled.
    if (auto* elements = window ? dynamic_cast<MPR_GE_Manager*>(window->GetGEM().get()) : nullptr) {
      elements->ResetLandmarks();
      // Drawn again at once: the old numbered buttons do not wait for the next click.
      window->Invalidate();
      window->UpdateWindow();
    }
    return true;
  }
  // Carried out by the 3D views of the layout, when it has any.
  if (IsThreeDViewAction(action)) return OfferToOtherViews(manager, action, true);
  return false;
}

bool MPR_Applier::IsFunctionalityAvailable(std::string action) const {
  MPR_WndManager* manager = GetMPRWndManager();
  if (!manager) return Vol_Applier::IsFunctionalityAvailable(action);
  if (IsThreeDViewAction(action)) return OfferToOtherViews(manager, action, false);
  const int role = manager->GetRole();
  const bool main = MPR_IsRoleMain(role);
  int mode = 0;
  const bool known = main ? GetMainMPRMode(action, mode) : GetMainRefMPRMode(action, mode);
  // This test must precede the return for known modes, because the HU action is in the table for
  // both kinds of window and would otherwise be offered on lossy images.
  if (action == "ACTION_HU_VALUE")
    if (MPR_GrpManager* group = manager->GetMPRGroup())
      if (group->IsLossyCompressed()) return false;
  if (known) return true;
  if (action == "ACTION_DISPLAY_REF_LINES_MPR") return main ? Vol_Applier::IsFunctionalityAvailable(action) : true;
  if (action == "ACTION_TRIVIAL_SYNCHRO" || action == "ACTION_SYNCHRO_MANUAL" || action == "ACTION_SYNCHRO_AUTO" ||
      action == "ACTION_DESYNCHRO")
    return main ? Vol_Applier::IsFunctionalityAvailable(action) : false;
  // The rotations of a main window have already been accepted as known modes, so for them this
  // line in effect refuses the other windows.
  if (action == "ACTION_RESET_ORIENTATION" || action == "ACTION_ROTATION_X" || action == "ACTION_ROTATION_Y" ||
      action == "ACTION_ROTATION_3D")
    return main;
  if (action == "ACTION_AXIAL_INFERIOR" || action == "ACTION_SAGITTAL_LEFT" || action == "ACTION_CORONAL_ANTERIOR" ||
      action == "ACTION_SAVE_STATE" || action == "ACTION_RESTORE_STATE") {
    if (main || role == MPR_Role_Reference || MPR_MinorRole(role) == MPR_Role_AnyStack) return true;
    return Vol_Applier::IsFunctionalityAvailable(action);
  }
  if (action == "ACTION_FIT_IMAGE_TO_WINDOW" || action == "ACTION_THICKNESS" || action == "ACTION_MIP" ||
      action == "ACTION_MOY")
    return true;
  if (action == "ACTION_MINIP") {
    if (main || role == MPR_Role_Reference || role == MPR_Role_Sectional) return true;
    return Vol_Applier::IsFunctionalityAvailable(action);
  }
  return Vol_Applier::IsFunctionalityAvailable(action);
}

bool MPR_Applier::IsModeActive(std::string action) const {
  if (Vol_Applier::IsModeActive(action)) return true;
  MPR_WndManager* manager = GetMPRWndManager();
  if (!manager) return false;
  // An algorithm action is decided here by comparison with the manager's current algorithm,
  // independently of the interaction mode.
  for (const Algorithm& a : kAlgorithms)
    if (action == a.name) return manager->GetAlgorithm() == a.algorithm;
  std::string current;
  GetMainStrMode(manager->GetMode(), current);
  // Mode and shape must both match: in the VOI plus mode with type 1, only the freehand keep
  // action is reported active by these tests, not the rectangle one.
  const int voiType = manager->GetVOIType();
  if (action == "ACTION_VOI_FREEHAND_KEEP") return current == "ACTION_VOI_PLUS" && voiType == 1;
  if (action == "ACTION_VOI_FREEHAND_REMOVE") return current == "ACTION_VOI_MINUS" && voiType == 1;
  if (action == "ACTION_VOI_RECTANGLE_KEEP") return current == "ACTION_VOI_PLUS" && voiType == 0;
  if (action == "ACTION_VOI_RECTANGLE_REMOVE") return current == "ACTION_VOI_MINUS" && voiType == 0;
  return false;
}
