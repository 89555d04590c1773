// The action menus' registry and selector, the menu state of an ACTION button on a tree
// of appliers, a sub-menu appended only when its section was filled, and a toolbar
// button's action carried out on the managers its action type names.
#include <viewgrid/Dsp_CWndManager.h>
#include <viewgrid/Dsp_MenuFactory.h>
#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_Window.h>

#include <artpack/RC_Library.h>
#include <widgetkit/ZRMFC_MenuXP.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

namespace {

// An applier with one mode that it offers and may report active; it logs what it applies.
class ModeApplier : public Dsp_Applier {
 public:
  ModeApplier(std::string who, std::vector<std::string>* log) : m_who(std::move(who)), m_log(log) {}
  bool ApplyFunctionality(std::string action) override {
    m_log->push_back(m_who + ":" + action);
    return true;
  }
  bool IsFunctionalityAvailable(std::string action) const override { return offered && action == mode; }
  bool IsModeActive(std::string action) const override { return active && action == mode; }
  std::string mode = "ACTION_ZOOM";
  bool offered = true, active = false;

 private:
  std::string m_who;
  std::vector<std::string>* m_log;
};

class Window : public Dsp_CWndManager {
 public:
  explicit Window(std::shared_ptr<Dsp_Applier> applier) { m_applier = std::move(applier); }
  Dsp_WndManager* GetActiveSubWndManager() override { return active ? reinterpret_cast<Dsp_WndManager*>(this) : nullptr; }
  void DownCopyParams() override {}
  void Initialize() override {}
  bool active = false;
};

std::shared_ptr<FWK::GParameterSet> Button(const char* name, int id, const char* type) {
  auto set = std::make_shared<FWK::GParameterSet>();
  set->AddIntValue("BUTTON_ID", id);
  set->AddStringValue("BUTTON_NAME", name);
  set->AddStringValue("BUTTON_ACTION_TYPE", type);
  set->AddStringValue("BUTTON_TEXT", name);
  set->AddStringValue("BUTTON_TOOLTIP", name);
  return set;
}

// Root -> window A (active), window B; buttons of each action type.
class ActionButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    RC_Library::Buttons();
    RC_Library::InitButton();
    auto& buttons = RC_Library::Buttons();
    buttons.AddParameterSetValue("ACTION_ZOOM", Button("ACTION_ZOOM", 50001, "active"));
    buttons.AddParameterSetValue("ACTION_RESET", Button("ACTION_RESET", 50002, ""));
    buttons.AddParameterSetValue("ACTION_MIXED", Button("ACTION_MIXED", 50003, "mixed"));
    buttons.AddParameterSetValue("ACTION_ODD", Button("ACTION_ODD", 50004, "Global"));
    buttons.AddParameterSetValue("ACTION_HU_VALUE", Button("ACTION_HU_VALUE", 50005, "global"));
    a = std::make_shared<ModeApplier>("A", &log);
    b = std::make_shared<ModeApplier>("B", &log);
    wa = std::make_shared<Window>(a);
    wb = std::make_shared<Window>(b);
    wa->active = true;
    root.AddManager(wa);
    root.AddManager(wb);
  }
  void TearDown() override { RC_Library::InitButton(); }
  std::vector<std::string> log;
  Dsp_RootManager root;
  std::shared_ptr<ModeApplier> a, b;
  std::shared_ptr<Window> wa, wb;
};

TEST_F(ActionButtons, StateIsCheckedWhenTheWindowOrTheSpreadFindsTheModeActive) {
  EXPECT_EQ(Dsp_MenuFactory::ActionState(nullptr, "ACTION_ZOOM"), 0u);
  EXPECT_EQ(Dsp_MenuFactory::ActionState(wb.get(), "ACTION_ZOOM"), 0u);
  // The active window (the only one an "active" spread reaches) has the mode on.
  a->active = true;
  EXPECT_EQ(Dsp_MenuFactory::ActionState(wb.get(), "ACTION_ZOOM"), static_cast<unsigned>(MF_CHECKED));
  // Active in the other window only: not seen through an "active" spread, seen by its own applier.
  a->active = false;
  b->active = true;
  EXPECT_EQ(Dsp_MenuFactory::ActionState(wa.get(), "ACTION_ZOOM"), 0u);
  EXPECT_EQ(Dsp_MenuFactory::ActionState(wb.get(), "ACTION_ZOOM"), static_cast<unsigned>(MF_CHECKED));
  // The HU value is greyed where the window's applier does not offer it.
  EXPECT_EQ(Dsp_MenuFactory::ActionState(wa.get(), "ACTION_HU_VALUE") & MF_GRAYED, static_cast<unsigned>(MF_GRAYED));
  a->mode = "ACTION_HU_VALUE";
  EXPECT_EQ(Dsp_MenuFactory::ActionState(wa.get(), "ACTION_HU_VALUE") & MF_GRAYED, 0u);
  EXPECT_TRUE(log.empty());  // states only ask
}

TEST_F(ActionButtons, AToolbarButtonIsAppliedToTheManagersItsTypeNames) {
  struct Case {
    unsigned id;
    bool applied;
    std::vector<std::string> expected;
  } cases[] = {
      {50001, true, {"A:ACTION_ZOOM"}},                       // active: the active chain
      {50002, true, {"A:ACTION_RESET", "B:ACTION_RESET"}},    // empty type: as global
      {50003, true, {"A:ACTION_MIXED", "B:ACTION_MIXED"}},    // mixed action: all windows
      {50004, false, {}},                                     // an unknown type: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    log.clear();
    EXPECT_EQ(Dsp_MenuFactory::ApplyButtonAction(wb.get(), c.id), c.applied);
    EXPECT_EQ(log, c.expected);
  }
  EXPECT_FALSE(Dsp_MenuFactory::ApplyButtonAction(nullptr, 50002));
}

// A selector that names a key and remembers the window it was given.
class KeySelector : public FWK::InstanceSelector<std::string*> {
 public:
  void Init(int count, ...) override {
    va_list args;
    va_start(args, count);
    window = count >= 1 ? va_arg(args, Dsp_Window*) : nullptr;
    ++inits;
    va_end(args);
  }
  std::string* Select() override { return &key; }
  Dsp_Window* window = nullptr;
  int inits = 0;
  std::string key;
};

// A factory with one section "View" of two buttons, or none.
class ViewMenu : public Dsp_MenuFactory {
 public:
  bool BuildMenu(ZRMFC_MenuXP* menu) override { return AppendSubMenu("View", menu); }
  bool AppendSection(const char* title, ZRMFC_MenuXP* menu, bool) override {
    if (!filled || std::string(title) != "View") return false;
    AppendButton("ACTION_ZOOM", menu, nullptr);
    AppendButton("ACTION_RESET", menu, nullptr);
    return true;
  }
  bool filled = true;
};

TEST(MenuFactoryFacade, TheSelectorsKeyChoosesTheRegisteredFactory) {
  auto& registry = Dsp_MenuFactoryFacade::GetMenuFactory();
  EXPECT_EQ(&registry, &Dsp_MenuFactoryFacade::GetMenuFactory());
  registry.Register("VIEW", [] { return new ViewMenu; });
  // The windows are the display tests' business: the selector is only handed one here.
  Dsp_Window* window = nullptr;
  Dsp_MenuFactoryFacade::SetInstanceSelector(nullptr);
  EXPECT_EQ(Dsp_MenuFactoryFacade::CreateFor(window), nullptr);
  KeySelector selector;
  Dsp_MenuFactoryFacade::SetInstanceSelector(&selector);
  EXPECT_EQ(Dsp_MenuFactoryFacade::GetInstanceSelector(), &selector);
  selector.key = "OTHER";
  EXPECT_EQ(Dsp_MenuFactoryFacade::CreateFor(window), nullptr);
  EXPECT_EQ(selector.inits, 1);
  selector.key = "VIEW";
  std::unique_ptr<Dsp_MenuFactory> factory(Dsp_MenuFactoryFacade::CreateFor(window));
  ASSERT_NE(factory, nullptr);
  EXPECT_TRUE(factory->IsKindOf("Dsp_MenuFactory"));
  EXPECT_STREQ(factory->GClassName(), "Dsp_MenuFactory");
  Dsp_MenuFactoryFacade::SetInstanceSelector(nullptr);

  factory->SetMask(4);
  factory->AddMask(1);
  EXPECT_TRUE(factory->HaveMask(1));
  EXPECT_TRUE(factory->HaveMask(4));
  EXPECT_FALSE(factory->HaveMask(2));
}

TEST_F(ActionButtons, ASubMenuIsAppendedOnlyWhenItsSectionWasFilled) {
  ViewMenu factory;
  ZRMFC_MenuXP menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  EXPECT_TRUE(factory.BuildMenu(&menu));
  ASSERT_EQ(menu.GetMenuItemCount(), 1);
  CMenu* sub = menu.GetSubMenu(0);
  ASSERT_NE(sub, nullptr);
  ASSERT_EQ(sub->GetMenuItemCount(), 2);
  EXPECT_EQ(sub->GetMenuItemID(0), 50001u);
  EXPECT_EQ(sub->GetMenuItemID(1), 50002u);
  factory.filled = false;
  ZRMFC_MenuXP empty;
  ASSERT_TRUE(empty.CreatePopupMenu());
  EXPECT_FALSE(factory.BuildMenu(&empty));
  EXPECT_EQ(empty.GetMenuItemCount(), 0);
}

// A factory that tells when its destructor ran.
class CountedMenu : public ViewMenu {
 public:
  explicit CountedMenu(int* destroyed) : m_destroyed(destroyed) {}
  ~CountedMenu() override { ++*m_destroyed; }

 private:
  int* m_destroyed;
};

// A window without pipelines: only its ownership of the action menu factory is looked at.
class BareWindow : public Dsp_Window {
 public:
  BareWindow() : Dsp_Window(nullptr) {}
  void CreatePipeline(int) override {}
};

TEST(MenuFactoryOwnership, TheWindowDestroysTheFactoryItOwnsWholeWhenReplacedAndWhenItGoes) {
  int first = 0, second = 0;
  {
    BareWindow window;
    auto* a = new CountedMenu(&first);
    window.SetActionMenuFactory(a);
    window.SetActionMenuFactory(a);  // the same factory again: kept, not destroyed
    EXPECT_EQ(first, 0);
    EXPECT_EQ(window.GetActionMenuFactory(), a);
    window.SetActionMenuFactory(new CountedMenu(&second));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
  }
  // The window's destructor runs the factory's own destructor.
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

}  // namespace
