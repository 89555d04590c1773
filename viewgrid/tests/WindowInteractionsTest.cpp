// Interactions and menus of the image windows, in a 2 x 2 layout of message windows built
// through the root and the factories: the window applier's ACTION names, toolbar commands
// spread to the windows their action type names (all, the active chain, one group), the
// action menu opened by a scripted middle click running a window command, the series
// menu loading a series, and a long task cancelled from the window's progress dialog.
// Pictures of the menu and of the dialog in build/test-output/.
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_GrpManager.h>
#include <viewgrid/Dsp_Interaction.h>
#include <viewgrid/Dsp_InteractionSpread.h>
#include <viewgrid/Dsp_ManagerFactory.h>
#include <viewgrid/Dsp_MenuFactory.h>
#include <viewgrid/Dsp_MsgWindow.h>
#include <viewgrid/Dsp_ParameterSet.h>
#include <viewgrid/Dsp_Params.h>
#include <viewgrid/Dsp_ProgressDialog.h>
#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_WndApplier.h>
#include <viewgrid/Dsp_WndManager.h>

#include <viewgrid/Dsp_DataStruct.h>

#include <artpack/RC_Library.h>
#include <catalog/Dat_Data.h>
#include <catalog/Dat_ObjectData.h>
#include <foundation/AppColorsSystem.h>
#include <rastercore/TI_Multithread.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Controls.h>
#include <shapekit/GE_Manager.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>
#include <widgetkit/ZRMFC_MenuXP.h>

#include "UserInternal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <chrono>
#include <functional>
#include <thread>
#include <memory>
#include <string>
#include <vector>

namespace {

// A message window whose modal loops (menus, the progress dialog) run a step when idle.
class MenuWindow : public Dsp_MsgWindow {
 public:
  using Dsp_MsgWindow::Dsp_MsgWindow;
  std::function<void(UINT)> onIdle;
  CWnd* ProgressDialog() const { return m_progressDialog; }
  ZRMFC_MenuXP* Popup() const { return m_popupMenu; }

 protected:
  afx_msg void OnEnterIdle(UINT why, CWnd*) {
    if (onIdle) onIdle(why);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(MenuWindow, Dsp_MsgWindow)
ON_WM_ENTERIDLE()
END_MESSAGE_MAP()

// A message window whose background pass can be held inside, polling the interrupt
// request as a long stage does; it records whether a pass was inside when it went.
class SlowWindow : public MenuWindow {
 public:
  using MenuWindow::MenuWindow;
  static std::atomic<bool> armed, inside, insideWhenDestroyed;
  ~SlowWindow() override { insideWhenDestroyed = inside.load(); }
  bool Draw(int pass) override {
    if (pass == 1 && armed.exchange(false)) {
      inside = true;
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!GetBackground().InterruptRequest(0) && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
      inside = false;
    }
    return MenuWindow::Draw(pass);
  }
};
std::atomic<bool> SlowWindow::armed{false}, SlowWindow::inside{false}, SlowWindow::insideWhenDestroyed{false};

// The workspace's host view: a dialog's modal loop idles to the top-level owner.
class Host : public CWnd {
 public:
  std::function<void(UINT)> onIdle;
  std::vector<UINT> commands;  // commands the windows passed on
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    if (code == 0 && !info) commands.push_back(id);
    return CWnd::OnCmdMsg(id, code, extra, info);
  }

 protected:
  afx_msg void OnEnterIdle(UINT why, CWnd*) {
    if (onIdle) onIdle(why);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Host, CWnd)
ON_WM_ENTERIDLE()
END_MESSAGE_MAP()

// A choice list that tells the text its last drawing showed.
class ShownChoice : public GE_MultiChoiceMenu {
 public:
  using GE_MultiChoiceMenu::GE_MultiChoiceMenu;
  const char* Shown() const { return m_displayedText; }
};

// A workspace cell: parameters of its own, the framework's window applier, a message window.
class Cell : public Dsp_WndManager {
 public:
  Cell() : m_params(std::make_shared<Dsp_Params>()) {
    m_params->SetWindowing(40, 400, false);
    m_applier = std::make_shared<Dsp_WndApplier>(this);
  }
  std::shared_ptr<Dsp_Params> GetParams() override { return m_params; }
  void Initialize() override {
    static UINT id = 300;
    MenuWindow* window = slow ? new SlowWindow(this) : new MenuWindow(this);
    *window->GetString() = GetName();
    SetCWnd(window);
    RECT r{m_rect.x, m_rect.y, m_rect.x + m_rect.width, m_rect.y + m_rect.height};
    window->MyCreate(nullptr, GetName().c_str(), WS_CHILD | WS_VISIBLE, r, GetRootManager()->GetCWnd(), ++id);
  }
  MenuWindow* Window() { return static_cast<MenuWindow*>(GetWindow()); }
  bool slow = false;
  bool Inverted() { return m_params->IsInverted(); }

 private:
  std::shared_ptr<Dsp_Params> m_params;
};

struct CellFactory : Dsp_ManagerFactory {
  std::shared_ptr<Dsp_Manager> CreateManager(std::string type) override {
    if (type == "Msg") return std::make_shared<Cell>();
    return nullptr;
  }
};

struct TreeFactory : Dsp_ManagerTreeFactory {
  Dsp_ManagerFactory* CreateProjectFactory(std::string project) override {
    if (project == "DSP") return new Dsp_ManagerFactory();
    if (project == "MSG") return new CellFactory();
    return nullptr;
  }
};

const char* kTwoByTwo =
    "Root\n{\n project=DSP type=Root\n x=0 y=0 w=360 h=180 submanager=Top\n x=0 y=180 w=360 h=180 submanager=Bottom\n}\n"
    "Top\n{\n project=DSP type=Grp\n x=0 y=0 w=180 h=360 submanager=Cell\n x=180 y=0 w=180 h=360 submanager=Cell\n}\n"
    "Bottom\n{\n project=DSP type=Grp\n x=0 y=0 w=180 h=360 submanager=Cell\n x=180 y=0 w=180 h=360 submanager=Cell\n}\n"
    "Cell\n{\n project=MSG type=Msg\n}\n";

constexpr int kWidth = 480, kHeight = 360;

// Buttons of the host's toolbar: command identifier, ACTION and action type.
struct ButtonRow {
  const char* name;
  int id;
  const char* type;
} kButtons[] = {
    {"ACTION_CONTRAST_INVERSION", 50010, "active"}, {"ACTION_SHOW_HIDE_OVERLAY", 50011, ""},
    {"ACTION_ERASE_MEASUREMENTS", 50012, "global"}, {"ACTION_RESET", 50013, "mixed"},
};

// The host's selector: every window gets the workspace's menu factory.
class Selector : public FWK::InstanceSelector<std::string*> {
 public:
  void Init(int, ...) override {}
  std::string* Select() override { return &key; }
  std::string key = "WND_TEST";
};

// The workspace's action menu: inversion, then the overlay switch.
class ActionMenu : public Dsp_MenuFactory {
 public:
  bool BuildMenu(ZRMFC_MenuXP* menu) override { return AppendSection("Image", menu, false); }

 protected:
  bool AppendSection(const char*, ZRMFC_MenuXP* menu, bool) override {
    AppendButton("ACTION_CONTRAST_INVERSION", menu, nullptr);
    AppendButton("ACTION_SHOW_HIDE_OVERLAY", menu, nullptr);
    return true;
  }
};

void Key(UINT vk) {
  kxuser::InjectKey(vk, true, false, false);
  kxuser::InjectKey(vk, false, false, false);
}

class WindowInteractions : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto [name, value] : {std::pair<const char*, COLORREF>{"cMenu", RGB(36, 36, 40)}, {"cMenuIconBG", RGB(60, 60, 66)}, {"cGrayText", RGB(120, 120, 120)},
                               {"cMenuText", RGB(225, 225, 225)}, {"cHighlight", RGB(40, 90, 160)},
                               {"cBtnFace", RGB(48, 48, 52)}, {"cBtnText", RGB(230, 230, 230)},
                               {"cWindow", RGB(32, 32, 36)}, {"cWindowText", RGB(240, 240, 240)}})
      FWK::GAppColor::Set(FWK::GAppColor::Add(name), value);
    RC_Library::Buttons();
    RC_Library::InitButton();
    for (const ButtonRow& b : kButtons) {
      auto set = std::make_shared<FWK::GParameterSet>();
      set->AddIntValue("BUTTON_ID", b.id);
      set->AddStringValue("BUTTON_NAME", b.name);
      set->AddStringValue("BUTTON_ACTION_TYPE", b.type);
      set->AddStringValue("BUTTON_TEXT", b.name + 7);
      set->AddStringValue("BUTTON_TOOLTIP", b.name + 7);
      RC_Library::Buttons().AddParameterSetValue(b.name, set);
    }
    Dsp_MenuFactoryFacade::GetMenuFactory().Register("WND_TEST", [] { return new ActionMenu; });
    Dsp_MenuFactoryFacade::SetInstanceSelector(&selector);
    Dsp_ParameterSet::Instance().ClearValue("INVERT_MENU");
    Dsp_ParameterSet::Instance().AddBoolValue("INVERT_MENU", false);

    ASSERT_TRUE(host.CreateEx(0, nullptr, "workspace", WS_POPUP | WS_VISIBLE, 20, 20, kWidth, kHeight, nullptr, nullptr));
    factory.SetFile(dir.Write("layout.txt", kTwoByTwo));
    factory.SetParser(&parser);
    tree = factory.CreateManagerStructure("Root");
    ASSERT_NE(tree, nullptr) << factory.GetError();
    root = dynamic_cast<Dsp_RootManager*>(tree.get());
    ASSERT_NE(root, nullptr);
    root->SetCWnd(&host);
    root->CalculateRect(TI_Rect(0, 0, kWidth, kHeight));
    for (int g = 0; g < 2; ++g) {
      auto group = std::dynamic_pointer_cast<Dsp_GrpManager>(root->GetSubManager(g));
      ASSERT_NE(group, nullptr);
      groups.push_back(group.get());
      for (int c = 0; c < 2; ++c) {
        auto cell = std::dynamic_pointer_cast<Cell>(group->GetSubManager(c));
        ASSERT_NE(cell, nullptr);
        cell->SetName("Window " + std::to_string(cells.size() + 1));
        cell->Initialize();
        cells.push_back(cell.get());
      }
    }
    host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    kxtest::PumpMessages();
  }
  void TearDown() override {
    Dsp_MenuFactoryFacade::SetInstanceSelector(nullptr);
    tree.reset();
    host.DestroyWindow();
    Dsp_ParameterSet::Instance().ClearValue("INVERT_MENU");
    RC_Library::InitButton();
    TI_Multithread().SetInterruptRequest(false);
  }
  std::vector<bool> Inversions() {
    std::vector<bool> v;
    for (Cell* cell : cells) v.push_back(cell->Inverted());
    return v;
  }
  HWND Hwnd(int i) { return cells[static_cast<size_t>(i)]->Window()->GetSafeHwnd(); }
  void Command(int window, UINT id) { ::SendMessageA(Hwnd(window), WM_COMMAND, id, 0); }

  Selector selector;
  Host host;
  kxtest::TempDir dir{"viewgrid-interactions"};
  Dsp_LayoutParser parser;
  TreeFactory factory;
  std::shared_ptr<Dsp_Manager> tree;
  Dsp_RootManager* root = nullptr;
  std::vector<Dsp_GrpManager*> groups;
  std::vector<Cell*> cells;
};

TEST_F(WindowInteractions, ToolbarCommandsReachTheWindowsTheirActionTypeNames) {
  kxtest::Click(Hwnd(3), POINT{40, 40});  // window 4 becomes the active one
  ASSERT_EQ(root->GetActiveSubWndManager(), cells[3]);
  // "active", whichever window the command came from: the active window inverts, and its
  // windowing command brings the windows of its branch along (no synchronisation).
  Command(0, 50010);
  EXPECT_EQ(Inversions(), (std::vector<bool>{false, false, true, true}));
  // The button is checked in every window's menu: its query goes to the active chain.
  for (Cell* cell : cells)
    EXPECT_EQ(Dsp_MenuFactory::ActionState(cell, "ACTION_CONTRAST_INVERSION"), static_cast<unsigned>(MF_CHECKED));
  EXPECT_EQ(Dsp_MenuFactory::ActionState(cells[0], "ACTION_SHOW_HIDE_OVERLAY"), 0u);

  // An empty action type: every window.
  for (Cell* cell : cells) EXPECT_EQ(cell->Window()->GetDisplayedLayers(), Dsp_WndApplier::kDefaultLayers);
  Command(1, 50011);
  for (Cell* cell : cells) EXPECT_EQ(cell->Window()->GetDisplayedLayers(), Dsp_WndApplier::kLayersWithoutTexts);
  // The same action spread from the top group: its two windows only.
  Dsp_ActionModeChanger overlay("ACTION_SHOW_HIDE_OVERLAY");
  std::unique_ptr<Dsp_InteractionSpread> spread(Dsp_InteractionSpreadFactory::CreateNew(&overlay, "global"));
  groups[0]->Accept(*spread);
  const int expected[] = {0, 0, Dsp_WndApplier::kLayersWithoutTexts, Dsp_WndApplier::kLayersWithoutTexts};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cells[static_cast<size_t>(i)]->Window()->GetDisplayedLayers(), expected[i]);
  // A button whose type names no spread changes nothing; nor does one that is not known.
  RC_Library::Buttons().ClearValue("ACTION_RESET");
  Command(2, 50013);
  Command(2, 50999);
  EXPECT_EQ(Inversions(), (std::vector<bool>{false, false, true, true}));
  // Repainted, the top windows show no elements at all, the bottom ones no texts.
  host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  kxtest::PumpMessages();
  kxtest::SaveWindowPng(host.GetSafeHwnd(), KX_TEST_OUTPUT_DIR, "viewgrid_overlay_spread");
}

TEST_F(WindowInteractions, TheWindowApplierOffersTheFrameworksNames) {
  Dsp_WndApplier& applier = *std::dynamic_pointer_cast<Dsp_WndApplier>(cells[0]->GetApplier());
  EXPECT_EQ(applier.GetWndManager(), cells[0]);
  struct Case {
    const char* name;
    bool available, applied;
  } cases[] = {
      {"ACTION_RESET", true, false},           {"ACTION_WINDOWING", true, false},
      {"ACTION_ERASE_MEASUREMENTS", true, true}, {"ACTION_CONTRAST_AUTO", false, true},
      {"ACTION_RESET_LANDMARK", false, false},  {"ACTION_UNKNOWN", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(applier.IsFunctionalityAvailable(c.name), c.available);
    EXPECT_EQ(applier.ApplyFunctionality(c.name), c.applied);
    EXPECT_FALSE(applier.IsModeActive(c.name));
  }
  EXPECT_FALSE(applier.IsModeActive("ACTION_CONTRAST_INVERSION"));
  EXPECT_TRUE(applier.ApplyFunctionality("ACTION_CONTRAST_INVERSION"));
  EXPECT_TRUE(applier.IsModeActive("ACTION_CONTRAST_INVERSION"));
  // Overlay: default -> without texts -> none -> default; another value goes to none.
  for (int expected : {Dsp_WndApplier::kLayersWithoutTexts, 0, Dsp_WndApplier::kDefaultLayers}) {
    EXPECT_TRUE(applier.ApplyFunctionality("ACTION_SHOW_HIDE_OVERLAY"));
    EXPECT_EQ(cells[0]->Window()->GetDisplayedLayers(), expected);
  }
  cells[0]->Window()->SetDisplayedLayers(4);
  EXPECT_TRUE(applier.ApplyFunctionality("ACTION_SHOW_HIDE_OVERLAY"));
  EXPECT_EQ(cells[0]->Window()->GetDisplayedLayers(), 0);
}

TEST_F(WindowInteractions, AMiddleClickOpensTheActionMenuAndItsItemRunsTheCommand) {
  MenuWindow* window = cells[1]->Window();
  bool shown = false;
  window->onIdle = [&](UINT why) {
    if (why != 2 /* MSGF_MENU */ || shown) return;
    HWND popup = ::FindWindowA("#32768", nullptr);
    if (!popup) return;
    shown = true;
    kxtest::SaveWindowPng(popup, KX_TEST_OUTPUT_DIR, "viewgrid_action_menu");
    Key(VK_DOWN);  // the inversion
    Key(VK_RETURN);
  };
  kxtest::Click(Hwnd(1), POINT{60, 50}, Qt::MiddleButton);
  kxtest::PumpMessages();
  window->onIdle = nullptr;
  EXPECT_TRUE(shown);
  // The click made window 2 active; the inversion (type "active") reached it and its branch.
  EXPECT_EQ(root->GetActiveSubWndManager(), cells[1]);
  EXPECT_EQ(Inversions(), (std::vector<bool>{true, true, false, false}));
}

TEST_F(WindowInteractions, TheActionMenuOpensRaisedAtTheMonitorsItemHeightAndOtherCommandsGoToTheParent) {
  // Item height 20 on the main monitor (the only one here), 30 on the others; the point
  // lies at screen y 50 (the host is at y 20).
  for (const char* monitor : {"MAIN_MONITOR", "OTHER_MONITOR"}) {
    auto sizes = std::make_shared<FWK::GParameterSet>();
    sizes->AddStringValue("MENU_FONT_NAME", "Verdana");
    sizes->AddIntValue("MENU_FONT_SIZE", 11);
    sizes->AddIntValue("MENU_ICON_SIZE", std::string(monitor) == "MAIN_MONITOR" ? 20 : 30);
    auto set = std::make_shared<FWK::GParameterSet>();
    set->AddParameterSetValue("MENU_CONTEXTUEL", sizes);
    Dsp_ParameterSet::Instance().ClearValue(monitor);
    Dsp_ParameterSet::Instance().AddParameterSetValue(monitor, set);
  }
  MenuWindow* window = cells[0]->Window();
  RECT popupRect{};
  int height = 0;
  window->onIdle = [&](UINT why) {
    HWND popup = ::FindWindowA("#32768", nullptr);
    if (why != 2 /* MSGF_MENU */ || height || !popup) return;
    ::GetWindowRect(popup, &popupRect);
    height = window->Popup()->GetVarnButtonSize();
    Key(VK_ESCAPE);
  };
  // The host's bottom (screen y 380) lies below 50 + 10 items: raised by min(50 / 20, 3) items.
  window->ShowActionMenu(CPoint(60, 30));
  window->onIdle = nullptr;
  EXPECT_EQ(height, 20);
  EXPECT_EQ(popupRect.top, 10);
  EXPECT_EQ(popupRect.left, 20 + 60);
  EXPECT_EQ(window->Popup(), nullptr);  // the action menu goes after tracking
  for (const char* monitor : {"MAIN_MONITOR", "OTHER_MONITOR"}) Dsp_ParameterSet::Instance().ClearValue(monitor);

  // A window without factory shows no action menu.
  window->SetActionMenuFactory(nullptr);
  bool opened = false;
  window->onIdle = [&](UINT why) {
    if (why == 2) opened = true;
    Key(VK_ESCAPE);
  };
  window->ShowActionMenu(CPoint(60, 30));
  window->onIdle = nullptr;
  EXPECT_FALSE(opened);

  // A command the window does not know goes to its parent.
  Command(0, 777);
  EXPECT_EQ(host.commands, std::vector<UINT>{777});
}

TEST_F(WindowInteractions, TheElementMenuDeletesTheActiveAnnotationAndTheChoiceListSelects) {
  MenuWindow* window = cells[1]->Window();
  std::shared_ptr<GE_Manager> elements = window->GetGEM();
  ASSERT_NE(elements, nullptr);
  // The workspace changes elements as an input handler does: no pass runs meanwhile.
  window->GetBackground().StopBackgroundWait(0);
  auto* choice = new ShownChoice(elements->GetContainer());
  const char* texts[] = {"Axial", "Sagittal", "Coronal"};
  for (int label = 0; label < 3; ++label) choice->SetText(label, texts[label], -1);
  choice->SetEnabled(1, false);
  choice->SetState(0);
  elements->AddElement(choice);

  // The choice list: its states at the button-down point; the chosen one is selected.
  window->SetButtonDownPoint(CPoint(50, 40));
  bool listed = false;
  window->onIdle = [&](UINT why) {
    HWND popup = ::FindWindowA("#32768", nullptr);
    if (why != 2 || listed || !popup) return;
    listed = true;
    kxtest::SaveWindowPng(popup, KX_TEST_OUTPUT_DIR, "viewgrid_choice_list");
    Key(VK_UP);  // from the bottom: Coronal
    Key(VK_RETURN);
  };
  EXPECT_TRUE(Dsp_Window::ShowChoiceMenu(window, choice));
  kxtest::PumpMessages();
  window->onIdle = nullptr;
  EXPECT_TRUE(listed);
  EXPECT_EQ(choice->GetCurState(), 2);
  // The choice arrives after the popup has gone: the window draws it at once, not at the
  // next input.
  ASSERT_NE(choice->Shown(), nullptr) << "the window did not draw the choice list after the choice";
  EXPECT_STREQ(choice->Shown(), "Coronal");
  EXPECT_FALSE(Dsp_Window::ShowChoiceMenu(window, nullptr));

  // The element menu: "Delete annotation" deletes the active element only when it may be.
  const int before = elements->GetElementsNumber();
  window->GetBackground().StopBackgroundWait(0);
  elements->SetActiveSpecialElement(choice);
  Command(1, 1525);  // not deletable: kept
  EXPECT_EQ(elements->GetElementsNumber(), before);
  window->GetBackground().StopBackgroundWait(0);
  choice->SetDeletable(true);
  bool shown = false;
  window->onIdle = [&](UINT why) {
    if (why != 2 || shown || !::FindWindowA("#32768", nullptr)) return;
    shown = true;
    Key(VK_DOWN);
    Key(VK_RETURN);
  };
  window->ShowInteractiveGeMenu(CPoint(70, 60));
  kxtest::PumpMessages();
  window->onIdle = nullptr;
  EXPECT_TRUE(shown);
  EXPECT_EQ(elements->GetElementsNumber(), before - 1);
  EXPECT_EQ(elements->GetActive(), nullptr);
}

// A data structure that records the series a window was given.
struct SeriesStruct : Dsp_DataStruct {
  explicit SeriesStruct(std::vector<std::string>* seen) : seen(seen) {}
  bool Init(Dsp_Manager*, Dat_SeriesData* series) override {
    if (!series) return false;
    seen->push_back(series->GetSeriesDescription());
    return true;
  }
  Dsp_DataStruct* Clone() override { return new SeriesStruct(*this); }
  std::vector<std::string>* seen;
};

struct Object : Dat_ObjectData {
  explicit Object(Dat_Data* parent) : Dat_ObjectData(parent) {}
  std::string GetFileName() override { return {}; }
  bool IsLoaded() override { return false; }
  bool Load() override { return false; }
};

TEST_F(WindowInteractions, ARightClickOpensTheSeriesMenuAndItsItemLoadsTheSeries) {
  // One patient, one study, two series of 12 images; each window holds its own data.
  auto* data = new Dat_Manager(nullptr);
  auto* patient = new Dat_PatientData(data);
  patient->SetPatientName("DOE^JANE");
  data->AddData(patient);
  auto* study = new Dat_StudyData(patient);
  study->SetStudyDescription("CT");
  patient->AddData(study);
  for (const char* name : {"AXIAL", "CORONAL"}) {
    auto* series = new Dat_SeriesData(study);
    series->SetSeriesDescription(name);
    for (int i = 0; i < 12; ++i) series->AddData(new Object(series));
    study->AddData(series);
  }
  root->SetDataManager(data);
  root->SetDataResponsibility(false);
  for (Dsp_GrpManager* group : groups) group->SetDataResponsibility(false);
  std::vector<std::string> seen;
  SeriesStruct structure(&seen);
  cells[2]->SetDataStruct(0, &structure);
  root->SetSync(Dsp_SyncGeneral, true);  // the announcements reach every window

  MenuWindow* window = cells[2]->Window();
  int items = 0;
  window->onIdle = [&](UINT why) {
    HWND popup = ::FindWindowA("#32768", nullptr);
    if (why != 2 /* MSGF_MENU */ || items || !popup) return;
    items = window->Popup() ? window->Popup()->GetMenuItemCount() : -1;
    kxtest::SaveWindowPng(popup, KX_TEST_OUTPUT_DIR, "viewgrid_series_menu");
    for (int i = 0; i < 4; ++i) Key(VK_DOWN);  // patient, study, AXIAL, CORONAL
    Key(VK_RETURN);
  };
  kxtest::Click(Hwnd(2), POINT{80, 60}, Qt::RightButton);
  kxtest::PumpMessages();
  window->onIdle = nullptr;
  EXPECT_EQ(items, 4);
  EXPECT_EQ(seen, std::vector<std::string>{"CORONAL"});
  EXPECT_EQ(root->GetCurSeriesIndex(), 4);
  root->DeleteSubManagers();
  tree.reset();
  data->Release();
}

// Tells what the host frame is told.
struct Notifier : Dsp_IClientNotifier {
  std::vector<std::pair<std::string, std::string>> told;
  void Notify(const char* notification, const char* value) override { told.emplace_back(notification, value); }
};

TEST_F(WindowInteractions, TheInitiallyActiveWindowAndEveryActivationAreToldToTheHost) {
  Notifier notifier;
  root->SetClientNotifier(&notifier);
  // The highest priority wins; among equals the first in the tree.
  cells[1]->SetInitiallyActivePriority(200);
  cells[3]->SetInitiallyActivePriority(200);
  EXPECT_EQ(root->GetInitiallyActiveSubManager(), cells[1]);
  root->Initialize();  // the cells make their windows again
  kxtest::PumpMessages();
  EXPECT_TRUE(cells[1]->Window()->IsActive());
  ASSERT_EQ(notifier.told.size(), 1u);
  EXPECT_EQ(notifier.told[0].first, "NOTIFICATION_ACTIVE_WINDOW_NATURE");
  const std::string& value = notifier.told[0].second;
  EXPECT_EQ(value.rfind("class ", 0), 0u) << value;
  EXPECT_NE(value.find("MenuWindow"), std::string::npos) << value;
  // Initialising again tells nothing: the window is active already.
  cells[1]->Window()->SetActive(true);
  // A click activates another window and tells it; a click on the active one tells nothing.
  kxtest::Click(Hwnd(0), POINT{30, 30});
  EXPECT_TRUE(cells[0]->Window()->IsActive());
  EXPECT_FALSE(cells[1]->Window()->IsActive());
  EXPECT_EQ(notifier.told.size(), 2u);
  kxtest::Click(Hwnd(0), POINT{35, 30});
  EXPECT_EQ(notifier.told.size(), 2u);
  root->SetClientNotifier(nullptr);
}

TEST_F(WindowInteractions, AWindowReplacedWhileItsPassRunsGoesOnlyAfterThePassEnded) {
  cells[3]->slow = true;
  cells[3]->Initialize();  // a window whose pass can be held
  host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  kxtest::PumpMessages();
  // One more drawing of the tree, whose pass is held inside the window.
  root->GetBackground().StopBackgroundWait(0);
  SlowWindow::armed = true;
  root->Draw();
  ASSERT_TRUE(kxtest::PumpUntil([] { return SlowWindow::inside.load(); }, 20000));
  // The series cannot be shown: the error window takes the place of the one being drawn.
  cells[3]->CreateErrorWindow("The series cannot be shown");
  EXPECT_FALSE(SlowWindow::insideWhenDestroyed);
  EXPECT_FALSE(SlowWindow::inside);
  kxtest::PumpMessages();
  EXPECT_NE(dynamic_cast<Dsp_MsgWindow*>(cells[3]->GetWindow()), nullptr);
}

// A long task over the window's data: doubled on a copy, stored only when not interrupted.
struct Task {
  HWND window = nullptr;
  std::vector<int> values = std::vector<int>(64, 3);
  std::atomic<bool> sawInterrupt{false};
  static bool Run(void* self) {
    auto* task = static_cast<Task*>(self);
    TI_Multithread interrupt;
    std::vector<int> work = task->values;
    for (size_t i = 0; i < work.size(); ++i) {
      work[i] *= 2;
      ::PostMessageA(task->window, Dsp_ProgressDialog::kProgressMessage, i * 100 / work.size(), 0);
      if (i == work.size() / 2) {
        // Until Cancel (bounded, so that a failing test ends).
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!interrupt.InterruptRequest(1) && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
      }
      if (interrupt.InterruptRequest(2)) {
        task->sawInterrupt = true;
        break;
      }
    }
    if (!task->sawInterrupt) task->values = work;
    ::PostMessageA(task->window, Dsp_ProgressDialog::kProgressMessage, 130, 0);
    return !task->sawInterrupt;
  }
};

TEST_F(WindowInteractions, ALongTaskIsCancelledFromTheWindowsProgressDialog) {
  MenuWindow* window = cells[2]->Window();
  Task task;
  task.window = window->GetSafeHwnd();
  bool clicked = false;
  host.onIdle = [&](UINT why) {
    CWnd* shown = window->ProgressDialog();
    if (why != MSGF_DIALOGBOX || clicked || !shown || !shown->GetSafeHwnd()) return;
    if (shown->SendDlgItemMessage(Dsp_ProgressDialog::kProgressBarId, PBM_GETPOS) < 50) return;
    clicked = true;
    kxtest::SaveWindowPng(shown->GetSafeHwnd(), KX_TEST_OUTPUT_DIR, "viewgrid_window_progress");
    RECT r;
    shown->GetDlgItem(IDCANCEL)->GetWindowRect(&r);
    const POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    kxuser::InjectMouse(p, 1, true, false, MK_LBUTTON);
    kxuser::InjectMouse(p, 1, false, false, 0);
  };
  EXPECT_EQ(1, window->ProgressBar(&Task::Run, &task));
  host.onIdle = nullptr;
  EXPECT_EQ(window->ProgressDialog(), nullptr);
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(task.sawInterrupt);
  EXPECT_EQ(task.values, std::vector<int>(64, 3));
}

}  // namespace
