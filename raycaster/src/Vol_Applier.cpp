/*
 * Turns action names into calls on the volume window manager and tells whether an action can be
 * offered or is switched on. Presets and synchronisation modes are looked up in two tables, and
 * names handled nowhere here go to Dsp_WndApplier. The synchronisation mode is read from the root
 * manager but set through the window manager.
 */
#include <raycaster/Vol_Applier.h>

#include <raycaster/Vol_Managers.h>
#include <raycaster/Vol_WndManager.h>

namespace {

struct Preset {
  const char* action;
  int direction;
};
constexpr Preset kPresets[] = {{"ACTION_AXIAL_INFERIOR", 0},   {"ACTION_AXIAL_SUPERIOR", 1},
                               {"ACTION_SAGITTAL_LEFT", 2},    {"ACTION_SAGITTAL_RIGHT", 3},
                               {"ACTION_CORONAL_ANTERIOR", 4}, {"ACTION_CORONAL_POSTERIOR", 5}};

struct SyncAction {
  const char* action;
  Dsp_SyncMode mode;
};
constexpr SyncAction kSyncActions[] = {
    {"ACTION_TRIVIAL_SYNCHRO", Dsp_SyncTrivial}, {"ACTION_SYNCHRO_MANUAL", Dsp_SyncManual}, {"ACTION_SYNCHRO_AUTO", Dsp_SyncAuto}};

bool IsVOIAction(const std::string& a) {
  return a == "ACTION_RESET_VOI" || a == "ACTION_UNDO_VOI" || a == "ACTION_VOI_FREEHAND_KEEP" ||
         a == "ACTION_VOI_FREEHAND_REMOVE" || a == "ACTION_VOI_RECTANGLE_KEEP" || a == "ACTION_VOI_RECTANGLE_REMOVE";
}

// Null for no manager or a root of another class, so callers must test the result.
Vol_RootManager* RootOf(Vol_WndManager* manager) {
  return manager ? dynamic_cast<Vol_RootManager*>(manager->GetRootManager()) : nullptr;
}

}  // namespace

Vol_Applier::Vol_Applier(Vol_WndManager* manager) : Dsp_WndApplier(manager) {}

Vol_Applier::~Vol_Applier() = default;

Vol_WndManager* Vol_Applier::GetVolWndManager() const { return dynamic_cast<Vol_WndManager*>(GetWndManager()); }

// Synchronisation needs a compare layout, and the manual mode also the root's consent. The
// orientation presets are not answered here: the base decides on them.
bool Vol_Applier::IsFunctionalityAvailable(std::string action) const {
  if (action == "ACTION_RESET_ORIENTATION" || IsVOIAction(action)) return true;
  for (const SyncAction& sync : kSyncActions) {
    if (action != sync.action) continue;
    Vol_WndManager* manager = GetVolWndManager();
    if (!manager || !manager->ComparativeConfiguration()) return false;
    if (sync.mode == Dsp_SyncManual) {
      Vol_RootManager* root = RootOf(manager);
      return root && root->IsManualSyncPossible();
    }
    return true;
  }
  return Dsp_WndApplier::IsFunctionalityAvailable(action);
}

bool Vol_Applier::ApplyFunctionality(std::string action) {
  Vol_WndManager* manager = GetVolWndManager();
  if (!manager) return Dsp_WndApplier::ApplyFunctionality(action);
  for (const Preset& preset : kPresets) {
    if (action == preset.action) {
      manager->GUIResetDir(preset.direction);
      return true;
    }
  }
  if (action == "ACTION_FIT_IMAGE_TO_WINDOW") {
    manager->FitToWindow();
    return true;
  }
  if (action == "ACTION_RESET_VOI") {
    manager->ResetVOI();
    return true;
  }
  if (action == "ACTION_UNDO_VOI") {
    manager->UndoVOI();
    return true;
  }
  if (action == "ACTION_RESET_ORIENTATION") {
    manager->ResetRoll();
    return true;
  }
  // Without an active window the synchronisation names fall through to the base.
  if (IsWindowActive()) {
    for (const SyncAction& sync : kSyncActions) {
      if (action != sync.action) continue;
      Vol_RootManager* root = RootOf(manager);
      const bool on = root && root->GetSyncMode() == sync.mode;
      // Each action is a toggle: ACTION_SYNCHRO_MANUAL while manual is on gives Dsp_SyncNone,
      // while ACTION_SYNCHRO_AUTO would then switch straight to automatic.
      manager->SetSyncMode(on ? Dsp_SyncNone : sync.mode);
      return true;
    }
  }
  return Dsp_WndApplier::ApplyFunctionality(action);
}

// The base is asked first and its yes is final; its no still lets the synchronisation modes be
// compared with the root's.
bool Vol_Applier::IsModeActive(std::string action) const {
  if (Dsp_WndApplier::IsModeActive(action)) return true;
  Vol_RootManager* root = RootOf(GetVolWndManager());
  if (!root) return false;
  const Dsp_SyncMode mode = root->GetSyncMode();
  if (action == "ACTION_DESYNCHRO") return mode == Dsp_SyncNone;
  for (const SyncAction& sync : kSyncActions)
    if (action == sync.action) return mode == sync.mode;
  return false;
}
