/*
 * Turns action names and button ids into menu entries and commands. In both directions RC_Library
 * supplies the button's description, a factory makes an interaction for its action type, and the
 * root manager accepts that interaction. A query comes back with the check mark of an entry, while
 * a mode changer carries out the press. The facade at the end keeps one process-wide registry of
 * factories and asks a selector set from outside which key suits a window.
 */
#include <viewgrid/Dsp_Interaction.h>
#include <viewgrid/Dsp_InteractionSpread.h>
#include <viewgrid/Dsp_MenuFactory.h>
#include <viewgrid/Dsp_ParameterSet.h>
#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_WndManager.h>

#include <artpack/RC_Library.h>
#include <widgetkit/ZRMFC_MenuXP.h>

#include <memory>
#include <mutex>

Dsp_MenuFactory::~Dsp_MenuFactory() = default;

bool Dsp_MenuFactory::IsKindOf(const char* name) const {
  return SameClassName(name, "Dsp_MenuFactory") || FWK::GObject::IsKindOf(name);
}

const char* Dsp_MenuFactory::GClassName() const { return "Dsp_MenuFactory"; }

// The MF_ flags add up, so an entry can be checked and greyed at once. Zero, the plain enabled
// entry, is also the answer for a null manager or action.
unsigned int Dsp_MenuFactory::ActionState(Dsp_Manager* manager, const char* action) {
  if (!manager || !action) return 0;
  unsigned int flags = 0;
  // The dictation follows the application's switch in menus as on the toolbar.
  if (std::string(action) == "ACTION_LAUNCH_DICTATION" && !Dsp_ParameterSet::DictationEnabled()) flags |= MF_GRAYED;
  if (std::shared_ptr<Dsp_Applier> applier = manager->GetApplier()) {
    if (applier->IsModeActive(action)) flags |= MF_CHECKED;
    if (std::string(action) == "ACTION_HU_VALUE" && !applier->IsFunctionalityAvailable(action)) flags |= MF_GRAYED;
  }
  if (Dsp_RootManager* root = manager->GetRootManager()) {
    const RC_ButtonDesc button = RC_Library::Button(action);
    Dsp_QueryModeInfo query(action);
    std::unique_ptr<Dsp_InteractionSpread> spread(
        Dsp_InteractionSpreadFactory::CreateNew(&query, button.actionType.c_str()));
    // An action type without an interaction leaves the flags collected so far unchanged.
    if (spread) {
      root->Accept(*spread);
      if (query.GetIsActive()) flags |= MF_CHECKED;
    }
  }
  return flags;
}

bool Dsp_MenuFactory::ApplyButtonAction(Dsp_Manager* manager, unsigned int buttonId) {
  Dsp_RootManager* root = manager ? manager->GetRootManager() : nullptr;
  if (!root) return false;
  const RC_ButtonDesc button = RC_Library::Button(buttonId);
  Dsp_ActionModeChanger action(button.name);
  std::unique_ptr<Dsp_InteractionSpread> spread(
      Dsp_InteractionSpreadFactory::CreateNew(&action, button.actionType.c_str()));
  // False means that nothing was sent; true says only that the root accepted the interaction, not
  // that a mode changed.
  if (!spread) return false;
  root->Accept(*spread);
  return true;
}

unsigned int Dsp_MenuFactory::GetStateButton(const char* action) { return ActionState(m_manager, action); }

void Dsp_MenuFactory::AppendButton(const char* action, ZRMFC_MenuXP* menu, ACCEL* accelerator) {
  if (!menu || !action) return;
  menu->AppendButton(GetStateButton(action), RC_Library::Button(action), accelerator);
}

bool Dsp_MenuFactory::AppendSubMenu(const char* title, ZRMFC_MenuXP* menu) {
  if (!menu) return false;
  ZRMFC_MenuXP* sub = menu->CreateSubMenu();
  if (!sub) return false;
  const bool filled = AppendSection(title, sub, false);
  // The popup is attached only after its section has been filled, so a section that reports false
  // leaves no entry in the parent menu.
  if (filled) menu->AppendPopup(0, sub, title ? title : "");
  return filled;
}

namespace {
Dsp_MenuFactoryFacade::Selector* g_selector = nullptr;  // the host's, user-interface thread
}  // namespace

Dsp_MenuFactoryFacade::Registry& Dsp_MenuFactoryFacade::GetMenuFactory() {
  static std::once_flag once;
  static Registry* registry = nullptr;
  // Never destroyed: windows may ask for factories while the process ends.
  std::call_once(once, [] { registry = new Registry(); });
  return *registry;
}

Dsp_MenuFactoryFacade::Selector* Dsp_MenuFactoryFacade::GetInstanceSelector() { return g_selector; }
void Dsp_MenuFactoryFacade::SetInstanceSelector(Selector* selector) { g_selector = selector; }

Dsp_MenuFactory* Dsp_MenuFactoryFacade::CreateFor(Dsp_Window* window) {
  Selector* selector = GetInstanceSelector();
  if (!selector) return nullptr;
  // Select takes no argument, so the window has to reach the selector through Init first.
  selector->Init(1, window);
  std::string* key = selector->Select();
  if (!key) return nullptr;
  return GetMenuFactory().Create(*key);
}

// Both members must name the same manager: GetStateButton reads m_manager, so setting m_wndManager
// alone would leave the entry states tied to the former one.
void Dsp_MenuFactory::SetWndManager(Dsp_WndManager* manager) {
  m_wndManager = manager;
  m_manager = manager;
}
