// The window manager and its display window, built the way a workspace builds them: a
// 2 x 2 layout of message windows from the layout file through the root and the
// factories, driven by scripted mouse and keys (activation, zoom, pan, windowing, the
// arrow-key scroll, the single-window toggle), and the background pass that ends with
// message 1036: delivered, stopped midway, dropped while pending, and a window that goes
// away while its pass runs.
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_GrpManager.h>
#include <viewgrid/Dsp_ManagerFactory.h>
#include <viewgrid/Dsp_MouseMode.h>
#include <viewgrid/Dsp_MsgWindow.h>
#include <viewgrid/Dsp_ParameterSet.h>
#include <viewgrid/Dsp_Params.h>
#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_WndManager.h>

#include <foundation/GColor.h>
#include <shapekit/GE_Controls.h>
#include <imagebank/CDICOMImage.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_TextBox.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Stage.h>
#include <stagechain/RPL_Windowing.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>
#include <win32/messages.h>

#include <catalog/Dat_Data.h>
#include <catalog/Dat_ImageData.h>
#include <viewgrid/Dsp_Dat_GrpData.h>

#include <dcmtk/dcmdata/dctk.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A gate the background pass of a window waits at, until it is opened or the pass is
// asked to stop.
struct Gate {
  std::mutex lock;
  std::condition_variable changed;
  bool armed = false;
  bool open = false;
  std::atomic<int> entered{0};
  std::atomic<int> left{0};
  std::thread::id uiThread = std::this_thread::get_id();

  // The stage callback: runs before the stage's work.
  static bool Wait(void* user, RPL_Stage* stage) {
    auto* gate = static_cast<Gate*>(user);
    if (std::this_thread::get_id() == gate->uiThread) return true;
    std::unique_lock<std::mutex> g(gate->lock);
    if (!gate->armed) return true;
    ++gate->entered;
    gate->changed.notify_all();
    // Polls the pass's interrupt request as a long loop of a stage does.
    while (!gate->open && !stage->GetPipeline()->InterruptRequest(100))
      gate->changed.wait_for(g, std::chrono::milliseconds(1));
    ++gate->left;
    return true;
  }
  void Open() {
    std::lock_guard<std::mutex> g(lock);
    open = true;
    changed.notify_all();
  }
  // Closed again and armed (or not) for the next pass.
  void Reset(bool arm) {
    std::lock_guard<std::mutex> g(lock);
    armed = arm;
    open = false;
    entered = 0;
    left = 0;
  }
  bool WaitEntered() {
    std::unique_lock<std::mutex> g(lock);
    return changed.wait_for(g, std::chrono::seconds(20), [this] { return entered > 0; });
  }
};

// A message window whose full-quality pipeline has a heavy first stage (so that it is
// prepared in the background) and that counts the completion messages it handles and
// the scroll steps it is given.
class CellWindow : public Dsp_MsgWindow {
 public:
  CellWindow(Dsp_WndManager* manager, Gate* gate) : Dsp_MsgWindow(manager), m_gate(gate) {}
  ~CellWindow() override {
    for (auto*& stage : m_windowingStages) {
      delete stage;
      stage = nullptr;
    }
  }
  std::vector<std::string> menus;  // the context menus asked for
  void ShowActionMenu(CPoint) override { menus.push_back("action"); }
  void ShowStudiesMenu(CPoint) override { menus.push_back("series"); }
  int finished = 0;        // completion messages handled
  bool fullShown = false;  // the full-quality picture was finished (by 1036 or by 1035)
  std::vector<int> scrolls;
  bool MyMouseWheel(UINT flags, short delta, CPoint point) override {
    if (Dsp_Window::MyMouseWheel(flags, delta, point)) return true;
    scrolls.push_back(delta);
    return true;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    const LRESULT result = Dsp_MsgWindow::WindowProc(message, wParam, lParam);
    if (message == DSP_WM_FINISH_FULL) {
      ++finished;
      fullShown = true;
    } else if (message == DSP_WM_PAINT_NOW && GetPipeline(1) && GetPipeline(1)->IsUpToDateUpToStage(nullptr, false)) {
      fullShown = true;  // no pass runs while pass 0 paints
    }
    return result;
  }

 protected:
  void CreatePipeline(int index) override {
    Dsp_MsgWindow::CreatePipeline(index);
    // A windowing stage of its own (outside the pipeline: a message has no grey levels).
    if (!m_windowingStages[index]) m_windowingStages[index] = new RPL_BaseWindowing();
    if (index != 1) return;
    RPL_Pipeline* full = GetPipeline(1);
    full->SetQuality(1);  // interruptible
    full->GetFirstStage()->SetHeavy(true);
    if (m_gate) full->GetFirstStage()->SetCallback(&Gate::Wait, m_gate);
  }

 private:
  Gate* m_gate;
};

// The workspace's cell: a window manager with parameters of its own and a message window.
class Cell : public Dsp_WndManager {
 public:
  Cell() : m_params(std::make_shared<Dsp_Params>()) { m_params->SetZoom1MMPP(0.5f); }
  std::shared_ptr<Dsp_Params> GetParams() override { return m_params; }
  // The image of the series, as the workspaces answer it.
  CDICOMImage* GetDicomImage() override {
    Dsp_Dat_GrpData* data = GetGrpData();
    return data ? data->GetDicomImage(0) : nullptr;
  }
  void Initialize() override {
    static UINT id = 100;
    auto* window = new CellWindow(this, gate);
    *window->GetString() = text;
    SetCWnd(window);
    RECT r{m_rect.x, m_rect.y, m_rect.x + m_rect.width, m_rect.y + m_rect.height};
    window->MyCreate(nullptr, GetName().c_str(), WS_CHILD | WS_VISIBLE, r, GetRootManager()->GetCWnd(), ++id);
  }
  CellWindow* Window() { return static_cast<CellWindow*>(GetWindow()); }
  std::vector<Dsp_Command> received;
  bool InterpretCommand(Dsp_Command* command, bool onPath) override {
    received.push_back(*command);
    return Dsp_WndManager::InterpretCommand(command, onPath);
  }
  std::string text;
  Gate* gate = nullptr;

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

// The workspace's host view: it hands the mouse wheel to the window under the cursor, as
// the hosts of the workspaces do (the windows do not take the wheel themselves).
class WorkspaceHost : public CWnd {
 public:
  Dsp_RootManager* root = nullptr;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_MOUSEWHEEL && root) {
      POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ScreenToClient(&p);
      if (Dsp_Window* window = root->GetWindowUnderCursor(p.x, p.y)) {
        POINT inWindow = p;
        MapWindowPoints(window, &inWindow, 1);
        window->MyMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), CPoint(inWindow));
      }
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

const char* kTwoByTwo =
    "Root\n{\n project=DSP type=Root\n x=0 y=0 w=360 h=180 submanager=Top\n x=0 y=180 w=360 h=180 submanager=Bottom\n}\n"
    "Top\n{\n project=DSP type=Grp\n x=0 y=0 w=180 h=360 submanager=Cell\n x=180 y=0 w=180 h=360 submanager=Cell\n}\n"
    "Bottom\n{\n project=DSP type=Grp\n x=0 y=0 w=180 h=360 submanager=Cell\n x=180 y=0 w=180 h=360 submanager=Cell\n}\n"
    "Cell\n{\n project=MSG type=Msg\n}\n";

constexpr int kWidth = 480, kHeight = 360;

uint32_t Pixel(HWND window, int x, int y) {
  RECT r;
  ::GetClientRect(window, &r);
  std::vector<uint32_t> pixels = kxtest::ClientPixels(window);
  return pixels[static_cast<size_t>(y) * static_cast<size_t>(r.right) + static_cast<size_t>(x)] & 0xFFFFFF;
}

// Non-black pixels of a window's client area between its frames.
int LitPixels(HWND window) {
  RECT r;
  ::GetClientRect(window, &r);
  std::vector<uint32_t> pixels = kxtest::ClientPixels(window);
  int lit = 0;
  for (int y = 4; y < r.bottom - 4; ++y)
    for (int x = 4; x < r.right - 20; ++x)
      if (pixels[static_cast<size_t>(y) * static_cast<size_t>(r.right) + static_cast<size_t>(x)] & 0xFFFFFF) ++lit;
  return lit;
}

class DisplayWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The element colours of the windows come from the named application colours.
    FWK::GAppColor::Set("cInteractiveElement", RGB(255, 200, 0));
    FWK::GAppColor::Set("cStaticElement", RGB(230, 230, 230));
    FWK::GAppColor::Set("cUserInterfaceNormal", RGB(120, 200, 255));
    FWK::GAppColor::Set("cUserInterfaceHighlight", RGB(255, 255, 255));
    ASSERT_TRUE(host.CreateEx(0, nullptr, "workspace", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr));
    factory.SetFile(dir.Write("layout.txt", kTwoByTwo));
    factory.SetParser(&parser);
    tree = factory.CreateManagerStructure("Root");
    ASSERT_NE(tree, nullptr) << factory.GetError();
    root = dynamic_cast<Dsp_RootManager*>(tree.get());
    ASSERT_NE(root, nullptr);
    root->SetCWnd(&host);
    host.root = root;
    root->CalculateRect(TI_Rect(0, 0, kWidth, kHeight));
    const char* texts[] = {"Series 1: no volume", "Series 2", "Series 3", "Series 4"};
    for (int g = 0, n = 0; g < 2; ++g) {
      auto group = std::dynamic_pointer_cast<Dsp_GrpManager>(root->GetSubManager(g));
      ASSERT_NE(group, nullptr);
      for (int c = 0; c < 2; ++c, ++n) {
        auto cell = std::dynamic_pointer_cast<Cell>(group->GetSubManager(c));
        ASSERT_NE(cell, nullptr);
        cell->text = texts[n];
        cell->gate = &gate;
        cell->Initialize();
        cells.push_back(cell.get());
      }
    }
    ShowAndSettle();
  }
  void TearDown() override {
    gate.Open();
    tree.reset();
    host.DestroyWindow();
    Dsp_ParameterSet::Instance().ClearValue("INVERT_MENU");
  }
  // Paints everything and waits until every window has finished its full-quality picture.
  void ShowAndSettle() {
    for (Cell* cell : cells) cell->Window()->fullShown = false;
    host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ASSERT_TRUE(kxtest::PumpUntil([&] {
      for (Cell* cell : cells)  // windows hidden by the layout (0 x 0) paint nothing
        if (!cell->Window()->fullShown && cell->Window()->GetRaster()->width > 0) return false;
      return true;
    }));
  }
  // The full-quality picture of window i is out of date again; a running pass ends first,
  // as every change of a picture does.
  void InvalidateFull(int i) {
    cells[static_cast<size_t>(i)]->Window()->GetBackground().StopBackgroundWait(0);
    cells[static_cast<size_t>(i)]->Window()->GetPipeline(1)->GetFirstStage()->Invalidate();
  }
  HWND Hwnd(int i) { return cells[static_cast<size_t>(i)]->Window()->GetSafeHwnd(); }

  WorkspaceHost host;
  kxtest::TempDir dir{"viewgrid-display"};
  Dsp_LayoutParser parser;
  TreeFactory factory;
  Gate gate;
  std::shared_ptr<Dsp_Manager> tree;
  Dsp_RootManager* root = nullptr;
  std::vector<Cell*> cells;
};

TEST_F(DisplayWindow, TwoByTwoLayoutOfMessageWindowsFramedAndActivatedByAClick) {
  // Each window sits on its quarter, its raster the quarter less the frame.
  const RECT expected[] = {{0, 0, 240, 180}, {240, 0, 480, 180}, {0, 180, 240, 360}, {240, 180, 480, 360}};
  for (int i = 0; i < 4; ++i) {
    RECT r;
    ::GetWindowRect(Hwnd(i), &r);
    EXPECT_EQ(r.left, expected[i].left);
    EXPECT_EQ(r.bottom, expected[i].bottom);
    EXPECT_EQ(cells[i]->Window()->GetRaster()->width, 236);
    EXPECT_EQ(cells[i]->Window()->GetRaster()->height, 176);
    // Standard elements: the single-window button and the "No Data" message, once.
    EXPECT_NE(cells[i]->GetSingleWindowButton(), nullptr);
    EXPECT_EQ(cells[i]->Window()->GetGEM()->GetElementsNumber(), 3);
    // Black inside, the text drawn, the inactive grey frame.
    EXPECT_EQ(Pixel(Hwnd(i), 120, 170), 0u);
    EXPECT_GT(LitPixels(Hwnd(i)), 20);
    EXPECT_EQ(Pixel(Hwnd(i), 0, 0), 0x7F7F7Fu);
    EXPECT_EQ(Pixel(Hwnd(i), 1, 90), 0x7F7F7Fu);
  }
  // A click activates the window: white frame there, grey everywhere else.
  kxtest::Click(Hwnd(3), POINT{100, 100});
  EXPECT_TRUE(cells[3]->Window()->IsActive());
  EXPECT_EQ(root->GetActiveSubWndManager(), cells[3]);
  kxtest::PumpMessages();
  EXPECT_EQ(Pixel(Hwnd(3), 0, 0), 0xFFFFFFu);
  EXPECT_EQ(Pixel(Hwnd(3), 235 + 3, 175 + 3), 0xFFFFFFu);
  EXPECT_EQ(Pixel(Hwnd(0), 0, 0), 0x7F7F7Fu);
  kxtest::Click(Hwnd(0), POINT{50, 50});
  EXPECT_TRUE(cells[0]->Window()->IsActive());
  EXPECT_FALSE(cells[3]->Window()->IsActive());
  kxtest::PumpMessages();
  EXPECT_EQ(Pixel(Hwnd(3), 0, 0), 0x7F7F7Fu);
  ShowAndSettle();
  kxtest::SaveWindowPng(host.GetSafeHwnd(), KX_TEST_OUTPUT_DIR, "viewgrid_layout_2x2");
}

TEST_F(DisplayWindow, DragsZoomPanAndWindowAndTheCommandsReachSynchronisedWindows) {
  root->SetSync(Dsp_SyncWindowing | Dsp_SyncGeneral, true);
  Cell& cell = *cells[1];
  auto params = cell.GetParams();
  HWND w = Hwnd(1);

  // The mouse comes into the window, then left and right together, 100 pixels up: the
  // zoom doubles (e^0.7).
  kxtest::MouseMove(w, POINT{100, 150});
  kxtest::MousePress(w, POINT{100, 150}, Qt::LeftButton);
  kxtest::MousePress(w, POINT{100, 150}, Qt::RightButton, {});
  kxtest::MouseMove(w, POINT{100, 50});
  EXPECT_EQ(cell.Window()->GetMouseMode()->GetMode(), "zoom");
  EXPECT_NEAR(params->GetZoom(), std::exp(0.7), 1e-4);
  kxtest::MouseRelease(w, POINT{100, 50}, Qt::RightButton);
  kxtest::MouseRelease(w, POINT{100, 50}, Qt::LeftButton);
  EXPECT_EQ(cell.Window()->GetMouseMode()->GetMode(), "null");
  ASSERT_FALSE(cells[2]->received.empty());
  EXPECT_EQ(cells[2]->received.back().GetType(), Dsp_CmdZoom);  // the general sync spreads it

  // Middle button: pan by the move times the millimetres per pixel at this zoom.
  const float zoom = params->GetZoom();
  kxtest::MousePress(w, POINT{50, 50}, Qt::MiddleButton);
  kxtest::MouseMove(w, POINT{90, 70});
  EXPECT_EQ(cell.Window()->GetMouseMode()->GetMode(), "pan");
  EXPECT_NEAR(params->GetPanX(), 40 * 0.5f / zoom, 1e-4);
  EXPECT_NEAR(params->GetPanY(), 20 * 0.5f / zoom, 1e-4);
  kxtest::MouseRelease(w, POINT{90, 70}, Qt::MiddleButton);
  EXPECT_EQ(cells[3]->received.back().GetType(), Dsp_CmdPan);

  // Right button: windowing by the shared rule, sent to the other windows.
  params->SetWindowing(400, 800, false);
  kxtest::MousePress(w, POINT{50, 50}, Qt::RightButton);
  kxtest::MouseMove(w, POINT{70, 90});
  EXPECT_EQ(cell.Window()->GetMouseMode()->GetMode(), "windowing");
  kxtest::MouseRelease(w, POINT{70, 90}, Qt::RightButton);
  EXPECT_NE(params->GetWindowCentre(), 400);
  EXPECT_NE(params->GetWindowWidth(), 800);
  for (int other : {0, 2, 3}) {
    EXPECT_EQ(cells[other]->GetParams()->GetWindowCentre(), params->GetWindowCentre()) << other;
    EXPECT_EQ(cells[other]->GetParams()->GetWindowWidth(), params->GetWindowWidth()) << other;
  }

  // The left button windows in the windowing tool, and does nothing here in the distance tool.
  params->SetMouseMode(9);
  params->SetWindowing(400, 800, false);
  kxtest::MousePress(w, POINT{50, 50}, Qt::LeftButton);
  kxtest::MouseMove(w, POINT{50, 80});
  kxtest::MouseRelease(w, POINT{50, 80}, Qt::LeftButton);
  EXPECT_NE(params->GetWindowCentre(), 400);
  params->SetMouseMode(1);
  params->SetWindowing(400, 800, false);
  const float zoomBefore = params->GetZoom();
  kxtest::MousePress(w, POINT{50, 50}, Qt::LeftButton);
  kxtest::MouseMove(w, POINT{50, 80});
  kxtest::MouseRelease(w, POINT{50, 80}, Qt::LeftButton);
  EXPECT_EQ(params->GetWindowCentre(), 400);
  EXPECT_FLOAT_EQ(params->GetZoom(), zoomBefore);

  // A small move after a press is swallowed: nothing latches.
  kxtest::MousePress(w, POINT{50, 50}, Qt::RightButton);
  kxtest::MouseMove(w, POINT{53, 50});
  EXPECT_FALSE(cell.Window()->GetMouseMode()->IsLatched());
  kxtest::MouseRelease(w, POINT{53, 50}, Qt::RightButton);
}

TEST_F(DisplayWindow, TheWheelScrollsTheWindowUnderTheCursorUnlessAButtonIsHeld) {
  HWND w = Hwnd(3);
  kxtest::MouseMove(w, POINT{60, 60});
  kxtest::Click(w, POINT{60, 60});
  kxtest::Wheel(w, POINT{60, 60}, 120);
  kxtest::Wheel(w, POINT{60, 60}, -240);
  EXPECT_EQ(cells[3]->Window()->scrolls, (std::vector<int>{120, -240}));
  EXPECT_TRUE(cells[2]->Window()->scrolls.empty());
  kxtest::MousePress(w, POINT{60, 60}, Qt::LeftButton);
  kxtest::Wheel(w, POINT{60, 60}, 120);  // ignored during a drag
  kxtest::MouseRelease(w, POINT{60, 60}, Qt::LeftButton);
  EXPECT_EQ(cells[3]->Window()->scrolls.size(), 2u);
}

TEST_F(DisplayWindow, ArrowKeysScrollAndKeypadPresetsWindow) {
  HWND w = Hwnd(2);
  kxtest::Click(w, POINT{60, 60});
  for (Qt::Key key : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down}) kxtest::KeyClick(w, key);
  EXPECT_EQ(cells[2]->Window()->scrolls, (std::vector<int>{155, 55, -155, -55}));

  // Presets of the modality (none here: the series' modality is unknown).
  auto presets = std::make_shared<FWK::GParameterSet>();
  auto ofModality = std::make_shared<FWK::GParameterSet>();
  for (auto [name, level, width] : {std::tuple{"1 Soft", 40, 400}, std::tuple{"2 Lung", -600, 1500}}) {
    auto preset = std::make_shared<FWK::GParameterSet>();
    preset->AddIntValue("LEVEL", level);
    preset->AddIntValue("WIDTH", width);
    ofModality->AddParameterSetValue(name, preset);
  }
  presets->AddParameterSetValue("", ofModality);
  Dsp_ParameterSet::Instance().AddParameterSetValue("WINDOWING_PRESET", presets);
  EXPECT_TRUE(cells[2]->SetDefaultWindowing(2));
  EXPECT_EQ(cells[2]->GetParams()->GetWindowCentre(), -600);
  EXPECT_EQ(cells[2]->GetParams()->GetWindowWidth(), 1500);
  EXPECT_FALSE(cells[2]->SetDefaultWindowing(3));
  EXPECT_FALSE(cells[2]->SetDefaultWindowing(0));  // no group data
  Dsp_ParameterSet::Instance().ClearValue("WINDOWING_PRESET");
}

TEST_F(DisplayWindow, DoubleClickShowsTheWindowAloneAndTheButtonBringsTheLayoutBack) {
  HWND w = Hwnd(1);
  kxtest::DoubleClick(w, POINT{120, 90});
  EXPECT_TRUE(cells[1]->IsSingleWindowShown());
  EXPECT_EQ(cells[1]->GetSingleWindowButton()->GetCurState(), 1);
  RECT r;
  ::GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, kWidth);
  EXPECT_EQ(r.bottom - r.top, kHeight);
  EXPECT_EQ(cells[0]->GetRect().width, 0);
  ShowAndSettle();
  kxtest::SaveWindowPng(host.GetSafeHwnd(), KX_TEST_OUTPUT_DIR, "viewgrid_single_window");
  // The button in the top right corner: a click on it restores the layout.
  kxtest::Click(w, POINT{kWidth - 13 + 2 + 5, 3 + 2 + 5});
  EXPECT_FALSE(cells[1]->IsSingleWindowShown());
  ::GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, kWidth / 2);
}

TEST_F(DisplayWindow, ClicksOfTheRightAndMiddleButtonsAskForTheirMenus) {
  CellWindow& window = *cells[1]->Window();
  HWND w = Hwnd(1);
  kxtest::MouseMove(w, POINT{50, 50});
  struct Case {
    bool invert;
    Qt::MouseButton button;
    int releaseDx;
    Qt::KeyboardModifiers mods;
    const char* menu;  // null: no menu
  } cases[] = {
      {false, Qt::RightButton, 2, {}, "series"},  {false, Qt::RightButton, 3, {}, nullptr},
      {false, Qt::MiddleButton, 0, {}, "action"}, {true, Qt::RightButton, 0, {}, "action"},
      {true, Qt::MiddleButton, 2, {}, "series"},  {false, Qt::MiddleButton, 0, Qt::ShiftModifier, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "invert " << c.invert << " button " << c.button << " dx " << c.releaseDx);
    Dsp_ParameterSet::Instance().ClearValue("INVERT_MENU");
    Dsp_ParameterSet::Instance().AddBoolValue("INVERT_MENU", c.invert);
    window.menus.clear();
    kxtest::MousePress(w, POINT{50, 50}, c.button, c.mods);
    kxtest::MouseRelease(w, POINT{50 + c.releaseDx, 50}, c.button, c.mods);
    if (c.menu)
      EXPECT_EQ(window.menus, std::vector<std::string>{c.menu});
    else
      EXPECT_TRUE(window.menus.empty());
  }
}

TEST_F(DisplayWindow, ADisabledWindowHasAnEmptyRasterAndTheFrameFollowsTheColour) {
  CellWindow& window = *cells[0]->Window();
  window.SetEnabled(false);
  window.SetWinRasterSize(240, 180);
  EXPECT_EQ(window.GetRaster()->width, 0);
  EXPECT_EQ(window.GetRaster()->height, 0);
  window.SetEnabled(true);
  window.SetMargin(1);
  window.SetWinRasterSize(240, 180);
  EXPECT_EQ(window.GetRaster()->width, 240 - 1 - 4);
  window.SetColor(RGB(200, 100, 51));
  EXPECT_EQ(window.GetInactiveColor(), static_cast<COLORREF>(RGB(100, 50, 25)));
}

TEST_F(DisplayWindow, WindowingReachesTheStagesAndTheAutomaticWindowingUsesTheirBounds) {
  root->SetSync(Dsp_SyncWindowing | Dsp_SyncGeneral, true);
  CellWindow& window = *cells[0]->Window();
  RPL_BaseWindowing* stage = window.GetWindowingStage(0);
  ASSERT_NE(stage, nullptr);
  window.SetWindowing(100, 7, true);
  EXPECT_EQ(stage->GetFrom(), 97);
  EXPECT_EQ(stage->GetTo(), 104);
  EXPECT_TRUE(stage->GetInversion());
  EXPECT_EQ(cells[0]->GetParams()->GetWindowWidth(), 7);
  window.SetWindowing(100, 0, false);
  EXPECT_EQ(cells[0]->GetParams()->GetWindowCentre(), 500);
  EXPECT_EQ(cells[0]->GetParams()->GetWindowWidth(), 1000);

  // Bounds 10 .. 50 become centre 30 and width 40, queued for the other windows too.
  stage->SetFrom(10);
  stage->SetTo(50);
  cells[0]->AutoWindowing();
  for (Cell* cell : cells) {
    EXPECT_EQ(cell->GetParams()->GetWindowCentre(), 30);
    EXPECT_EQ(cell->GetParams()->GetWindowWidth(), 40);
  }
  EXPECT_EQ(cells[3]->Window()->GetWindowingStage(1)->GetFrom(), 10);

  // New data: the windowing reset travels up and back to the synchronised windows.
  cells[1]->received.clear();
  cells[0]->DataStructUpdate();
  ASSERT_FALSE(cells[1]->received.empty());
  EXPECT_EQ(cells[1]->received.back().GetType(), Dsp_CmdResetWindowing);

  // A snapshot of the full-quality picture, of the raster's size.
  std::unique_ptr<TI_Raster> snapshot(window.CreateRaster());
  EXPECT_EQ(snapshot->width, 236);
  EXPECT_EQ(snapshot->height, 176);
}

// A series of one real CT image with its own windowing, as the loader gives it.
struct SeriesImage : Dat_ImageData {
  SeriesImage(Dat_Data* parent, const std::string& path) : Dat_ImageData(parent) { SetFilePath(path.c_str()); }
  std::string GetFileName() override { return std::filesystem::path(GetFilePath()).filename().string(); }
};
struct SeriesGroup : Dsp_Dat_GrpData {
  SeriesGroup() : Dsp_Dat_GrpData(nullptr) {}
  void Add(Dat_ObjectData* object) {
    AddObjectData(object);
    object->Release();
  }
  bool SetObjectLoaded(unsigned int) override { return true; }
  Dat_Data* GetTypicalObject() override { return GetData(0u); }
};

// Loads a copy of the CT sample with its own windowing as the tree's series.
void LoadSeries(Dsp_RootManager& root, Dat_SeriesData& series, const kxtest::TempDir& dir) {
  DcmFileFormat file;
  ASSERT_TRUE(file.loadFile("/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm").good());
  file.getDataset()->putAndInsertString(DCM_WindowCenter, "40");
  file.getDataset()->putAndInsertString(DCM_WindowWidth, "400");
  file.getDataset()->putAndInsertString(DCM_PatientName, "Doe^Jane");
  const std::string path = dir.File("ct.dcm");
  ASSERT_TRUE(file.saveFile(path.c_str()).good());
  series.SetModality(nsModality::CT);
  auto* group = new SeriesGroup();
  auto* image = new SeriesImage(&series, path);
  group->Add(image);
  ASSERT_TRUE(Dat_ObjectData::Load_CB(image));
  root.Dsp_Manager::SetGrpData(group);  // the root holds the series for the tree
}

TEST_F(DisplayWindow, TheSeriesImageGetsItsOverlayTextsOnceAndAgainAfterAReset) {
  Dat_SeriesData series(nullptr);
  LoadSeries(*root, series, dir);
  ASSERT_NE(cells[0]->GetDicomImage(), nullptr);
  ASSERT_GT(cells[0]->GetDicomImage()->GetXPixelSize(), 0.00001f);
  ShowAndSettle();
  CellWindow& window = *cells[0]->Window();
  EXPECT_TRUE(window.IsDicomTextAdded());
  // The standard elements, 13 screen lines (layer 4) and 21 print lines (layer 32).
  auto gem = window.GetGEM();
  ASSERT_EQ(gem->GetElementsNumber(), 3 + 13 + 21);
  int screen = 0, print = 0;
  std::string name;
  for (int i = 0; i < gem->GetElementsNumber(); ++i) {
    auto* text = dynamic_cast<GE_StaticText*>(gem->GetContainer()->GetElement(i));
    if (!text) continue;
    (text->GetLayers() == 4 ? screen : print) += 1;
    if (text->GetLayers() == 4 && text->GetOriginalDirection() == GE_DIR_TOPLEFT && name.empty()) name = text->GetText();
  }
  EXPECT_EQ(screen, 13);
  EXPECT_EQ(print, 21);
  EXPECT_EQ(name, "Jane Doe");
  // Drawing again adds nothing; the reset command takes them away until the next draw.
  ShowAndSettle();
  EXPECT_EQ(gem->GetElementsNumber(), 37);
  Dsp_Command reset(Dsp_FamilyFramework, Dsp_CmdResetAnnotations);
  EXPECT_TRUE(cells[0]->InterpretCommand(&reset, false));
  EXPECT_FALSE(window.IsDicomTextAdded());
  EXPECT_EQ(gem->GetElementsNumber(), 3);
  ShowAndSettle();
  EXPECT_EQ(gem->GetElementsNumber(), 37);
  root->Dsp_Manager::SetGrpData(nullptr);  // the images go before their series
}

TEST_F(DisplayWindow, KeypadKeysApplyTheSeriesWindowingAndTheModalityPresets) {
  Dat_SeriesData series(nullptr);
  LoadSeries(*root, series, dir);
  EXPECT_EQ(cells[1]->GetSeriesData(), &series);
  EXPECT_EQ(cells[1]->GetModality(), nsModality::CT);

  auto presets = std::make_shared<FWK::GParameterSet>();
  auto ct = std::make_shared<FWK::GParameterSet>();
  for (auto [name, level, width] : {std::tuple{"1 Abdomen", 60, 350}, std::tuple{"2 Lung", -600, 1500}}) {
    auto preset = std::make_shared<FWK::GParameterSet>();
    preset->AddIntValue("LEVEL", level);
    preset->AddIntValue("WIDTH", width);
    ct->AddParameterSetValue(name, preset);
  }
  presets->AddParameterSetValue("CT", ct);
  Dsp_ParameterSet::Instance().AddParameterSetValue("WINDOWING_PRESET", presets);

  HWND w = Hwnd(1);
  kxtest::MouseMove(w, POINT{60, 60});
  kxtest::Click(w, POINT{60, 60});
  auto params = cells[1]->GetParams();
  const struct {
    Qt::Key key;
    int centre, width;
  } keys[] = {{Qt::Key_0, 40, 400}, {Qt::Key_2, -600, 1500}, {Qt::Key_1, 60, 350}, {Qt::Key_3, 60, 350}};
  for (const auto& k : keys) {
    kxtest::KeyClick(w, k.key, Qt::KeypadModifier);
    EXPECT_EQ(params->GetWindowCentre(), k.centre) << k.key;
    EXPECT_EQ(params->GetWindowWidth(), k.width) << k.key;
  }
  // The reset command takes the series' own windowing again.
  Dsp_Command reset(Dsp_FamilyFramework, Dsp_CmdResetWindowing);
  EXPECT_TRUE(cells[1]->InterpretCommand(&reset, false));
  EXPECT_EQ(params->GetWindowCentre(), 40);
  EXPECT_EQ(cells[1]->Window()->GetWindowingStage(0)->GetFrom(), 40 - 200);

  Dsp_ParameterSet::Instance().ClearValue("WINDOWING_PRESET");
  root->Dsp_Manager::SetGrpData(nullptr);  // the images go before their series
}

TEST(WndLayout, RoleOfTheWindowLayout) {
  Dsp_WndLayout layout;
  EXPECT_EQ(layout.GetRelativeRect(), TI_Rect(0, 0, 360, 360));
  EXPECT_EQ(layout.GetRole(), 0);
  layout.SetRole(3);
  EXPECT_EQ(layout.GetRole(), 3);
  EXPECT_EQ(layout.GetMajorRole(), 3);
  EXPECT_EQ(layout.GetMinorRole(), 3);
  EXPECT_TRUE(layout.IsRoleMain());
  EXPECT_TRUE(layout.IsKindOf("Dsp_WndLayout"));
  EXPECT_TRUE(layout.IsKindOf("Dsp_Layout"));
  layout.SetRelativeRect(TI_Rect(0, 180, 360, 180));
  Dsp_WndLayout copy(layout);
  EXPECT_EQ(copy.GetRelativeRect(), TI_Rect(0, 180, 360, 180));
  EXPECT_EQ(copy.GetRole(), 0);  // the copy does not take the role
  std::unique_ptr<Dsp_Layout> clone(layout.Clone());
  EXPECT_TRUE(clone->IsKindOf("Dsp_WndLayout"));
}

TEST_F(DisplayWindow, ErrorWindowShowsItsTextWithoutTheStandardElements) {
  cells[2]->CreateErrorWindow("The series cannot be shown as a volume");
  ASSERT_NE(cells[2]->GetWindow(), nullptr);
  EXPECT_TRUE(cells[2]->AreStandardElementsAdded());
  HWND w = cells[2]->GetWindow()->GetSafeHwnd();
  ASSERT_TRUE(::IsWindow(w));
  EXPECT_EQ(::GetParent(w), host.GetSafeHwnd());
  host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  kxtest::PumpUntil([&] { return cells[2]->GetWindow()->GetGEM() != nullptr; });
  kxtest::PumpMessages();
  EXPECT_EQ(cells[2]->GetWindow()->GetGEM()->GetElementsNumber(), 1);  // the text alone
  EXPECT_GT(LitPixels(w), 20);
  EXPECT_EQ(cells[2]->GetWindow()->GetInactiveColor(), 0x7F7F7Fu);
  kxtest::Click(w, POINT{40, 40});
  EXPECT_TRUE(cells[2]->GetWindow()->IsActive());
}

TEST_F(DisplayWindow, CommandsAppliedDownAndRefusedForOtherFamilies) {
  Cell& cell = *cells[0];
  Dsp_Params sender;
  sender.SetWindowing(77, 7, true);
  sender.SetMouseMode(5);
  Dsp_Command windowing(Dsp_FamilyFramework, Dsp_CmdWindowing);
  EXPECT_TRUE(cell.InterpretCommand(&windowing, false));  // null pointer: nothing
  EXPECT_EQ(cell.GetParams()->GetWindowCentre(), 100);
  windowing.SetPointer(&sender);
  EXPECT_TRUE(cell.InterpretCommand(&windowing, false));
  EXPECT_EQ(cell.GetParams()->GetWindowCentre(), 77);
  EXPECT_TRUE(cell.GetParams()->IsInverted());
  Dsp_Command mode(Dsp_FamilyFramework, Dsp_CmdMouseMode);
  mode.SetPointer(&sender);
  EXPECT_TRUE(cell.InterpretCommand(&mode, false));
  EXPECT_EQ(cell.GetParams()->GetMouseMode(), 5);
  EXPECT_EQ(cell.GetWindow()->GetGEM()->GetMode(), GE_MODE_PIXELVALUE);
  Dsp_Command reset(Dsp_FamilyFramework, Dsp_CmdResetWindowing);
  EXPECT_FALSE(cell.InterpretCommand(&reset, false));  // no group data
  for (int family : {Dsp_FamilyVolume, Dsp_FamilyMPR}) {
    Dsp_Command other(family, Dsp_CmdWindowing);
    other.SetPointer(&sender);
    EXPECT_FALSE(cell.InterpretCommand(&other, false));
  }
  // The zoom is clamped to 0.5 .. 30.
  cell.ResetZoomPan();
  EXPECT_FLOAT_EQ(cell.GetParams()->GetZoom(), 1.0f);
}

TEST_F(DisplayWindow, BackgroundPassPostsCompletionOrIsStoppedMidway) {
  // Delivered: the pass runs, posts 1036 through the window's thread queue, and the
  // user-interface thread finishes the picture.
  const int before = cells[0]->Window()->finished;
  gate.Reset(true);
  InvalidateFull(0);
  root->Draw();
  ASSERT_TRUE(gate.WaitEntered());
  EXPECT_EQ(cells[0]->Window()->finished, before);
  gate.Open();
  ASSERT_TRUE(kxtest::PumpUntil([&] { return cells[0]->Window()->finished > before; }));

  // Stopped midway: the press handler stops the pass while it runs (the pass leaves the
  // gate without it being opened) and nothing is posted for it; the handler's own draw
  // starts a new pass, which waits at the gate in turn.
  gate.Reset(true);
  InvalidateFull(0);
  root->Draw();
  ASSERT_TRUE(gate.WaitEntered());
  const int running = cells[0]->Window()->finished;
  kxtest::MousePress(Hwnd(0), POINT{30, 30}, Qt::LeftButton);
  EXPECT_GE(gate.left.load(), 1);
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, DSP_WM_FINISH_FULL, DSP_WM_FINISH_FULL, PM_NOREMOVE));
  EXPECT_EQ(cells[0]->Window()->finished, running);
  // Let the new pass through: the full-quality picture is finished after all.
  cells[0]->Window()->fullShown = false;
  gate.Open();
  kxtest::MouseRelease(Hwnd(0), POINT{30, 30}, Qt::LeftButton);
  ASSERT_TRUE(kxtest::PumpUntil([&] { return cells[0]->Window()->fullShown; }));

  // Pending: the pass has posted 1036 when the placement stops background work; the
  // message is dropped from the queue.
  gate.Reset(false);
  InvalidateFull(0);
  root->Draw();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!PeekMessageA(&m, nullptr, DSP_WM_FINISH_FULL, DSP_WM_FINISH_FULL, PM_NOREMOVE) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  ASSERT_TRUE(PeekMessageA(&m, nullptr, DSP_WM_FINISH_FULL, DSP_WM_FINISH_FULL, PM_NOREMOVE));
  const int pending = cells[0]->Window()->finished;
  root->CalculateRect(TI_Rect(0, 0, kWidth, kHeight));
  EXPECT_FALSE(PeekMessageA(&m, nullptr, DSP_WM_FINISH_FULL, DSP_WM_FINISH_FULL, PM_NOREMOVE));
  kxtest::PumpMessages();
  EXPECT_EQ(cells[0]->Window()->finished, pending);
}

TEST_F(DisplayWindow, AWindowThatGoesAwayDuringItsPassIsNotTouchedAfterwards) {
  gate.Reset(true);
  InvalidateFull(2);
  root->Draw();
  ASSERT_TRUE(gate.WaitEntered());
  // The bottom row goes while the pass waits inside one of its windows' pipelines.
  auto bottom = std::dynamic_pointer_cast<Dsp_GrpManager>(root->GetSubManager(1));
  cells.resize(2);
  EXPECT_TRUE(root->RemoveSubTree(bottom.get()));
  bottom.reset();  // the managers and their windows are freed here
  EXPECT_EQ(gate.left.load(), gate.entered.load());
  kxtest::PumpMessages();
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, DSP_WM_FINISH_FULL, DSP_WM_FINISH_FULL, PM_NOREMOVE));
  // The rest of the layout still draws.
  gate.Reset(false);
  root->CalculateRect(TI_Rect(0, 0, kWidth, kHeight));
  ShowAndSettle();
}

}  // namespace
