// Action menus of the image windows: the base of the workspaces' menu factories, the
// process-wide registry of those factories with the host's selector that picks one for a
// window, and the state and carrying out of the ACTION buttons they show.
#pragma once

#include <foundation/GGenericFactory.h>
#include <foundation/GObject.h>
#include <foundation/InstanceSelector.h>

struct ACCEL;

#include <string>

class Dsp_Manager;
class Dsp_Window;
class Dsp_WndManager;
class ZRMFC_MenuXP;

class Dsp_MenuFactory : public FWK::GObject {
 public:
  Dsp_MenuFactory() = default;
  Dsp_MenuFactory(const Dsp_MenuFactory&) = default;
  Dsp_MenuFactory& operator=(const Dsp_MenuFactory&) = default;
  ~Dsp_MenuFactory() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // Fills the action menu; false when nothing is to be shown.
  virtual bool BuildMenu(ZRMFC_MenuXP* menu) = 0;

  void SetWndManager(Dsp_WndManager* manager);
  Dsp_WndManager* GetWndManager() const { return m_wndManager; }
  void SetMask(unsigned int mask) { m_mask = mask; }
  void AddMask(unsigned int mask) { m_mask |= mask; }
  // True when the mask has any of the given bits.
  bool HaveMask(unsigned int mask) const { return (m_mask & mask) != 0; }

  // The menu flags of an ACTION button shown for a manager: checked (MF_CHECKED) when its
  // applier reports the mode active or a query spread from the root by the button's
  // action type finds it active; "ACTION_HU_VALUE" greyed (MF_GRAYED) when the applier
  // does not offer it. 0 without manager.
  static unsigned int ActionState(Dsp_Manager* manager, const char* action);
  // Carries out the ACTION of a button description (by its command identifier) on the
  // tree of `manager`, spread from the root by the button's action type. False when the
  // type names no spread or there is no tree.
  static bool ApplyButtonAction(Dsp_Manager* manager, unsigned int buttonId);

 protected:
  // Appends one titled section; `popup` is true for a section of its own sub-menu.
  virtual bool AppendSection(const char* title, ZRMFC_MenuXP* menu, bool popup) = 0;
  unsigned int GetStateButton(const char* action);
  // Appends the button description of the action with its state flags.
  void AppendButton(const char* action, ZRMFC_MenuXP* menu, ACCEL* accelerator);
  // A sub-menu titled `title`, appended only when AppendSection filled it.
  bool AppendSubMenu(const char* title, ZRMFC_MenuXP* menu);

 private:
  Dsp_WndManager* m_wndManager = nullptr;  // not owned
  Dsp_Manager* m_manager = nullptr;        // the same manager, as a tree node
  unsigned int m_mask = 0;
};

class Dsp_MenuFactoryFacade {
 public:
  using Registry = FWK::GGenericFactory<Dsp_MenuFactory, std::string>;
  using Selector = FWK::InstanceSelector<std::string*>;

  // The registry of factory creators by key: made on first use, never destroyed.
  static Registry& GetMenuFactory();
  // The host's selector (not owned); null until the host installs one.
  static Selector* GetInstanceSelector();
  static void SetInstanceSelector(Selector* selector);
  // A new factory for the window: the selector is given the window, then names the key,
  // and the registry creates that key's factory. Null without selector, without key or
  // for a key that is not registered. Owned by the caller.
  static Dsp_MenuFactory* CreateFor(Dsp_Window* window);
};
