// The viewer's keyboard and the windowing-preset controls in the real main frame: the
// application starts in this process (offscreen, fresh folders, the viewer toolbar that
// holds the presets combo as the user's toolbar file), keys are pressed on the active
// view through the window layer's input path, and a real CT frame (pydicom's CT_small
// with two VOI windows written by dcmodify) is the active image whose display state the
// keypad digits and the combo change.
#include "../StartedApplication.h"

#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/VARNViewerView.h>
#include <koltoxu/ViewerMessages.h>

#include <dialogs/DialogIds.h>
#include <viewer/CParametresImage.h>
#include <viewer/CVARNSerie.h>

#include <imagebank/CDICOMImage.h>
#include <mfcui/CCmdTarget.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>
#include <UserInternal.h>
#include <user/controls.h>
#include <win32/messagebox.h>
#include <win32/registry.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

CVARNViewerApp g_app;
koltoxutest::StartedApplication* const g_application = koltoxutest::StartedApplication::Register(g_app, "kx-koltoxu-keys");

std::vector<std::string> TakeBoxes() { return koltoxutest::StartedApplication::TakeMessageBoxes(); }

kxtest::TempDir& Folder() { return g_application->Folder(); }

// Starts the application once, with the viewer toolbar (it has the presets combo 1266)
// as the user's toolbar file.
CMainFrame* StartedFrame() {
  static CMainFrame* frame = g_application->Start(
      {(std::filesystem::path(KX_SOURCE_DIR) / "widgetkit/toolbars/ToolBar_Viewer.xml").string(), {}, {}, nullptr});
  return frame;
}

void PumpThroughTheApplication() {
  MSG m;
  while (::PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) AfxPumpMessage();
}

// pydicom's CT_small with two VOI windows (60/420 and 300/1500), made once.
std::string CtWithTwoWindows() {
  static const std::string path = [] {
    const std::string source = (fs::path(kxtest::PydicomTestFiles()) / "CT_small.dcm").string();
    const std::string copy = Folder().File("ct_two_windows.dcm");
    if (!fs::exists(source) || !kxtest::OnPath("dcmodify")) return std::string();
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
    if (kxtest::RunProgram({"dcmodify", "-nb", "-i", "(0028,1050)=60\\300", "-i", "(0028,1051)=420\\1500", copy}) != 0)
      return std::string();
    return copy;
  }();
  return path;
}

// pydicom's CT_small with two VOI LUTs of four entries (rising, then falling), made once.
std::string CtWithTwoLuts() {
  static const std::string path = [] {
    const std::string source = (fs::path(kxtest::PydicomTestFiles()) / "CT_small.dcm").string();
    const std::string copy = Folder().File("ct_two_luts.dcm");
    if (!fs::exists(source) || !kxtest::OnPath("dcmodify")) return std::string();
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
    if (kxtest::RunProgram({"dcmodify", "-nb", "-i", "(0028,3010)[0].(0028,3002)=4\\0\\16", "-i",
                            "(0028,3010)[0].(0028,3006)=0000\\4e20\\9c40\\ffff", "-i",
                            "(0028,3010)[1].(0028,3002)=4\\0\\16", "-i",
                            "(0028,3010)[1].(0028,3006)=ffff\\9c40\\4e20\\0000", copy}) != 0)
      return std::string();
    return copy;
  }();
  return path;
}

class Keyboard : public ::testing::Test {
 protected:
  // The image's own window as the loader gives it; differs from every VOI window and preset.
  static constexpr double kOwnCentre = 57.9, kOwnWidth = 777;

  void SetUp() override {
    frame = StartedFrame();
    ASSERT_NE(frame, nullptr);
    frame->SetActiveView(dynamic_cast<CView*>(frame->GetSplitter().GetPane(0, 0)));
    ASSERT_EQ(frame->SendMessage(UM_SET_SERIES_GRID, 1, 1), 1);
    PumpThroughTheApplication();
    view = dynamic_cast<CVARNViewerView*>(frame->GetSplitter().GetPane(0, 0));
    ASSERT_NE(view, nullptr);
    frame->SetActiveView(view);
    ASSERT_EQ(frame->GetActiveViewPane(), view);

    const std::string path = CtWithTwoWindows();
    if (path.empty()) GTEST_SKIP() << "pydicom's CT_small or dcmodify missing";
    ASSERT_EQ(image.o_bLoadDICOM(path.c_str(), true), 1) << image.GetLoadError();
    for (const VOIWindow& w : image.GetVOIWindowArray()) windows.Add(new VOIWindow(w));
    ASSERT_EQ(windows.GetSize(), 2) << "the image's two VOI windows";
    state.SetImageSize(128, 128);
    state.SetVOIWindows(&windows, 0);
    state.SetDefaultWindow(kOwnCentre, kOwnWidth);
    state.ResetWindowingAndColors();
    ShowSerie(ct);
    // Each test starts from a freshly listed combo (entry 0 selected).
    frame->FillWindowingCombo("CT", true);
    view->ClearOperations();
    frame->ClearKeyCommands();
    g_app.GetInteraction().setWorkingMode(0);
    // The messages the driver delivers pass through the application's pre-translation,
    // as in the program's message loop.
    kxtest::SetPumpFilter([](MSG& m) { return g_app.PreTranslateMessage(&m) != FALSE; });
    frame->SetActiveWindow();
    view->SetFocus();
    PumpThroughTheApplication();
    TakeBoxes();
  }
  void TearDown() override {
    kxtest::SetPumpFilter({});
    if (view) {
      view->SetActiveImage(nullptr, nullptr);
      view->SetCurrentSerie(nullptr);
    }
    g_app.GetInteraction().setWorkingMode(0);
  }

  // The series display's part: the view shows the series with the CT frame as its
  // active image, and the toolbar's command states are brought up to date.
  void ShowSerie(CVARNSerie& serie) {
    view->SetCurrentSerie(&serie);
    view->SetActiveImage(&image, &state);
    UpdateToolbar();
  }
  void UpdateToolbar() {
    ZRMFC_VarnToolBarSection* bar = frame->GetToolBar();
    bar->SetUpdateCmdUI(true);
    bar->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  }
  CWnd* Combo() { return frame->GetToolBar()->GetDlgItem(ID_WINDOWING_COMBO); }
  int ComboCount() { return static_cast<int>(Combo()->SendMessage(CB_GETCOUNT, 0, 0)); }
  int ComboSelection() { return static_cast<int>(Combo()->SendMessage(CB_GETCURSEL, 0, 0)); }
  std::string ComboText(int i) {
    char text[256] = {};
    Combo()->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    return text;
  }
  CPreset CtPreset(int i) {
    CWindowingPresetsCollection presets;
    EXPECT_TRUE(g_app.GetWindowingPresets()->GetModalityPresets("CT", presets));
    return presets.GetAt(i);
  }

  // A key pressed and released on the window with the keyboard focus, with Ctrl and
  // Shift pressed before it and released after it as a user does.
  void Press(Qt::Key key, Qt::KeyboardModifiers mods = {}) {
    HWND target = ::GetFocus() ? ::GetFocus() : view->m_hWnd;
    Qt::KeyboardModifiers held;
    if (mods & Qt::ControlModifier) {
      held |= Qt::ControlModifier;
      kxtest::KeyPress(target, Qt::Key_Control, held);
    }
    if (mods & Qt::ShiftModifier) {
      held |= Qt::ShiftModifier;
      kxtest::KeyPress(target, Qt::Key_Shift, held);
    }
    kxtest::KeyClick(target, key, mods);
    if (mods & Qt::ShiftModifier) kxtest::KeyRelease(target, Qt::Key_Shift, held & ~Qt::ShiftModifier);
    if (mods & Qt::ControlModifier) kxtest::KeyRelease(target, Qt::Key_Control, {});
    PumpThroughTheApplication();
  }
  // The operations the keys made on the view, without the Ctrl events.
  std::vector<std::string> Operations() {
    std::vector<std::string> names;
    for (const auto& op : view->GetOperations())
      if (op.name.rfind("OnMouseEvent", 0) != 0) names.push_back(op.name);
    return names;
  }

  CMainFrame* frame = nullptr;
  CVARNViewerView* view = nullptr;
  CDICOMImage image;
  CGArray<VOIWindow> windows;
  CParametresImage state;
  CVARNDefaultSerie ct{nsModality::CT};
};

struct KeyCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers mods;
  const char* operation;  // on the active view, or null
  UINT command;           // the frame command, or 0
  int mode;               // the interaction mode selected afterwards, or -1
};

TEST_F(Keyboard, KeyTableDrivesTheViewAndTheFrameCommands) {
  const Qt::KeyboardModifiers C = Qt::ControlModifier, S = Qt::ShiftModifier, K = Qt::KeypadModifier;
  const KeyCase cases[] = {
      {"Tab", Qt::Key_Tab, {}, nullptr, ID_OVERLAY, -1},
      {"Enter", Qt::Key_Return, {}, "OnMarkKeyImage", 0, -1},
      {"Page Up", Qt::Key_PageUp, {}, nullptr, ID_PREVIOUS_PAGE, -1},
      {"Page Down", Qt::Key_PageDown, {}, nullptr, ID_NEXT_PAGE, -1},
      {"End", Qt::Key_End, {}, "OnLastPage", 0, -1},
      {"Home", Qt::Key_Home, {}, "OnFirstPage", 0, -1},
      {"Left", Qt::Key_Left, {}, "OnPreviousImage", 0, -1},
      {"Right", Qt::Key_Right, {}, "OnNextImage", 0, -1},
      {"Up", Qt::Key_Up, {}, "ScrollBackOneImage", 0, -1},
      {"Down", Qt::Key_Down, {}, "ScrollForwardOneImage", 0, -1},
      {"Delete", Qt::Key_Delete, {}, "DeleteActiveAnnotation", 0, -1},
      {"Ctrl+A", Qt::Key_A, C, "OnActionArrow", 0, 13},
      {"Ctrl+C", Qt::Key_C, C, "OnActionScroll", 0, 8},
      {"Ctrl+H", Qt::Key_H, C, "OnHorizontalFlip", 0, -1},
      {"Ctrl+I", Qt::Key_I, C, "OnActionInvertedMagnifier", 0, 9},
      {"Ctrl+Shift+I", Qt::Key_I, C | S, "OnInvertImageOrder", 0, -1},
      {"Ctrl+J", Qt::Key_J, C, "OnContrastInversion", 0, -1},
      {"pad /", Qt::Key_Slash, K, "OnContrastInversion", 0, -1},
      {"Ctrl+L", Qt::Key_L, C, "OnActionMagnifier", 0, 3},
      {"Ctrl+M", Qt::Key_M, C, "OnActionDistance", 0, 11},
      {"Ctrl+Shift+M", Qt::Key_M, C | S, "ShowMiddleImage", 0, -1},
      {"Ctrl+N", Qt::Key_N, C, "OnActionNeutral", 0, 0},
      {"Ctrl+P", Qt::Key_P, C, "OnActionPan", 0, 4},
      {"Ctrl+Shift+R", Qt::Key_R, C | S, "OnReset", 0, -1},
      {"Ctrl+S", Qt::Key_S, C, "OnSynchroMagnifier", 0, -1},
      {"Ctrl+T", Qt::Key_T, C, "OnActionText", 0, -1},
      {"Ctrl+V", Qt::Key_V, C, "OnVerticalFlip", 0, -1},
      {"Ctrl+W", Qt::Key_W, C, "OnActionWindowing", 0, 2},
      {"Ctrl+Z", Qt::Key_Z, C, nullptr, ID_ZOOM_MODE, 6},
      {"Ctrl+pad 1", Qt::Key_1, C | K, "OnOneToOne", 0, -1},
      {"Ctrl+pad 2", Qt::Key_2, C | K, "OnFitImageToWindow", 0, -1},
      {"Ctrl+pad 4", Qt::Key_4, C | K, "OnFitBreastToWindow", 0, -1},
      {"Ctrl+pad 6", Qt::Key_6, C | K, "OnMammoCC", 0, -1},
      {"Ctrl+pad 7", Qt::Key_7, C | K, "OnMammoMLO", 0, -1},
      {"Ctrl+pad 8", Qt::Key_8, C | K, "OnMammoML", 0, -1},
      {"pad *", Qt::Key_Asterisk, K, "ResetActiveWindowing", 0, -1},
      {"pad +", Qt::Key_Plus, K, nullptr, ID_NEXT_SERIES, -1},
      // The frame's 1010 is disabled by the view for a study of one series.
      {"pad -", Qt::Key_Minus, K, nullptr, ID_PREVIOUS_SERIES, -1},
      {"F4", Qt::Key_F4, {}, "CloseCurrentSerie", 0, -1},
      {"F6", Qt::Key_F6, {}, nullptr, ID_DICOM_EXPLORER, -1},
      {"F7", Qt::Key_F7, {}, nullptr, ID_MIP_MPR, -1},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    view->ClearOperations();
    frame->ClearKeyCommands();
    g_app.GetInteraction().setSelectedMode(-1);
    view->SetFocus();
    EXPECT_EQ(::GetFocus(), view->m_hWnd);
    Press(c.key, c.mods);
    const std::vector<std::string> expected = c.operation ? std::vector<std::string>{c.operation}
                                                          : std::vector<std::string>{};
    EXPECT_EQ(Operations(), expected);
    const std::vector<UINT> commands = c.command ? std::vector<UINT>{c.command} : std::vector<UINT>{};
    EXPECT_EQ(frame->GetKeyCommands(), commands);
    if (c.mode >= 0) {
      EXPECT_EQ(g_app.GetInteraction().selectedMode(), c.mode);
    }
  }
  // The flips, inversion and reset acted on the display state: two inversions cancel,
  // the reset put the flips back.
  EXPECT_EQ(state.GetInversion(), 0);
  EXPECT_TRUE(TakeBoxes().empty());
}

void CancelSeriesPrintWhenOpen(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = ::FindWindowA(nullptr, "Series Print");
  if (!dialog || !::IsWindowVisible(dialog)) return;
  ::KillTimer(nullptr, id);
  HWND cancel = ::GetDlgItem(dialog, IDCANCEL);
  RECT r;
  ::GetClientRect(cancel, &r);
  kxtest::Click(cancel, POINT{r.right / 2, r.bottom / 2});
}

TEST_F(Keyboard, KeysWithoutEffectAreConsumedAndTheFunctionKeysReachTheViewUnderTheCursor) {
  // Ctrl+pad 3 and Ctrl+pad 5 do nothing at all (no windowing either), Ctrl+E and Ctrl+K
  // only swallow the key.
  const double centre = state.GetWindowCenter(), width = state.GetWindowWidth();
  for (Qt::Key key : {Qt::Key_3, Qt::Key_5}) Press(key, Qt::ControlModifier | Qt::KeypadModifier);
  for (Qt::Key key : {Qt::Key_E, Qt::Key_K, Qt::Key_Space, Qt::Key_F8, Qt::Key_F9}) Press(key, Qt::ControlModifier);
  EXPECT_TRUE(Operations().empty());
  EXPECT_TRUE(frame->GetKeyCommands().empty());
  EXPECT_EQ(state.GetWindowCenter(), centre);
  EXPECT_EQ(state.GetWindowWidth(), width);

  // F1 to F3 act on the view under the mouse.
  CRect r;
  view->GetClientRect(&r);
  kxtest::MouseMove(view->m_hWnd, POINT{r.Width() / 2, r.Height() / 2});
  PumpThroughTheApplication();
  g_app.FilmComposerPromptFlag() = true;
  Press(Qt::Key_F1);
  Press(Qt::Key_F2);
  // F3 asks for the sampling step of the series in a modal dialog, cancelled here.
  ::SetTimer(nullptr, 0, 30, &CancelSeriesPrintWhenOpen);
  Press(Qt::Key_F3);
  EXPECT_EQ(Operations(), (std::vector<std::string>{"SendImageUnderCursorToFilmComposer",
                                                    "SendDisplayedImagesToFilmComposer", "OnPrintSerie"}));
  EXPECT_FALSE(g_app.FilmComposerPromptFlag());

  // F5 shows and hides the film composer; Shift+F4 asks the view to load the selection,
  // which without one tells the user to select images.
  const bool shown = g_app.IsFilmComposerShown();
  Press(Qt::Key_F5);
  EXPECT_NE(g_app.IsFilmComposerShown(), shown);
  Press(Qt::Key_F5);
  EXPECT_EQ(g_app.IsFilmComposerShown(), shown);
  view->ClearOperations();
  Press(Qt::Key_F4, Qt::ShiftModifier);
  EXPECT_EQ(Operations(), std::vector<std::string>{"LoadSelectionIntoFilmComposer"});
  EXPECT_EQ(TakeBoxes(),
            std::vector<std::string>{"In order to load images into the Film Composer, you first have to select images."});
}

TEST_F(Keyboard, CtrlReachesTheViewsMouseHandlerAndHeldArrowsRepeat) {
  kxtest::KeyPress(view->m_hWnd, Qt::Key_Control, Qt::ControlModifier);
  kxtest::KeyRelease(view->m_hWnd, Qt::Key_Control, {});
  PumpThroughTheApplication();
  const auto& ops = view->GetOperations();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].name, "OnMouseEvent:down");
  EXPECT_EQ(ops[1].name, "OnMouseEvent:up");
  EXPECT_EQ(ops[0].argument, VK_CONTROL | (8 << 16)) << "key 17, flags 8 (Ctrl)";

  // The Right key held down: the first press is not a repeat, the auto-repeats are.
  view->ClearOperations();
  HWND h = view->m_hWnd;
  kxtest::KeyPress(h, Qt::Key_Right);
  PumpThroughTheApplication();
  kxuser::InjectKey(VK_RIGHT, true, true, true);
  PumpThroughTheApplication();
  kxtest::KeyRelease(h, Qt::Key_Right);
  PumpThroughTheApplication();
  ASSERT_EQ(view->GetOperations().size(), 2u);
  EXPECT_EQ(view->GetOperations()[0].argument, 0);
  EXPECT_EQ(view->GetOperations()[1].argument, 1);
}

TEST_F(Keyboard, WhileAToolIsEngagedLettersAreSwallowedButEscapeReachesTheView) {
  g_app.GetInteraction().setWorkingMode(6);
  g_app.GetInteraction().setSelectedMode(6);
  Press(Qt::Key_A, Qt::ControlModifier);
  Press(Qt::Key_Tab);
  Press(Qt::Key_1, Qt::KeypadModifier);
  EXPECT_TRUE(Operations().empty());
  EXPECT_TRUE(frame->GetKeyCommands().empty());
  EXPECT_EQ(g_app.GetInteraction().selectedMode(), 6);
  EXPECT_EQ(state.GetWindowCenter(), kOwnCentre) << "the digit was swallowed";
  view->ClearOperations();
  Press(Qt::Key_Escape);
  ASSERT_EQ(view->GetOperations().size(), 1u);
  EXPECT_EQ(view->GetOperations()[0].name, "OnMouseEvent:down");
  EXPECT_EQ(view->GetOperations()[0].argument, 27);
}

TEST_F(Keyboard, DownActsOnlyOnTheViewItselfUpAlsoInAChildOfIt) {
  HWND child = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, view->m_hWnd, nullptr,
                                 nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  ::SetFocus(child);
  PumpThroughTheApplication();
  ASSERT_EQ(::GetFocus(), child);
  Press(Qt::Key_Down);
  Press(Qt::Key_Up);
  Press(Qt::Key_Left);
  EXPECT_EQ(Operations(), (std::vector<std::string>{"ScrollBackOneImage", "OnPreviousImage"}));
  ::DestroyWindow(child);

  // Ctrl+Up and Ctrl+Down walk the partial views of an image shown in sections.
  view->SetFocus();
  view->ClearOperations();
  state.SetZoomState(6);
  Press(Qt::Key_Up, Qt::ControlModifier);
  Press(Qt::Key_Down, Qt::ControlModifier);
  ASSERT_EQ(Operations(), (std::vector<std::string>{"OnPartialView", "OnPartialView"}));
  state.SetZoomState(0);
}

TEST_F(Keyboard, CtrlIWithoutAViewSetsTheInvertedMagnifierMode) {
  frame->SetActiveView(nullptr);
  frame->SetFocus();
  PumpThroughTheApplication();
  ASSERT_EQ(frame->GetActiveViewPane(), nullptr);
  g_app.GetInteraction().setSelectedMode(6);
  Press(Qt::Key_I, Qt::ControlModifier);
  EXPECT_EQ(g_app.GetInteraction().selectedMode(), CVARNViewerView::kInvertedMagnifierMode);
  // Ctrl+Shift+I needs a view: nothing.
  g_app.GetInteraction().setSelectedMode(6);
  Press(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(g_app.GetInteraction().selectedMode(), 6);
  EXPECT_TRUE(Operations().empty());
}

// The key presses that reach the view's window procedure (the keys the frame left to
// normal processing), counted through a subclass of the view.
WNDPROC g_viewProc = nullptr;
std::vector<UINT> g_viewKeys;
LRESULT CountingViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KEYDOWN) g_viewKeys.push_back(static_cast<UINT>(wParam));
  return ::CallWindowProcA(g_viewProc, hwnd, msg, wParam, lParam);
}

TEST_F(Keyboard, ConsumedKeysStopAtTheFrameOthersGoOnToTheFocusedWindow) {
  g_viewProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(view->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingViewProc)));
  ASSERT_NE(g_viewProc, nullptr);
  g_viewKeys.clear();
  // Consumed: Tab, Ctrl+A (with Ctrl itself), a keypad digit, F8.
  Press(Qt::Key_Tab);
  Press(Qt::Key_A, Qt::ControlModifier);
  Press(Qt::Key_4, Qt::KeypadModifier);
  Press(Qt::Key_F8);
  EXPECT_TRUE(g_viewKeys.empty());
  // Left to normal processing: a plain letter, pad * after restoring the window, F11,
  // and Ctrl+Up after stepping the partial view.
  Press(Qt::Key_A);
  Press(Qt::Key_Asterisk, Qt::KeypadModifier);
  Press(Qt::Key_F11);
  state.SetZoomState(6);
  Press(Qt::Key_Up, Qt::ControlModifier);
  state.SetZoomState(0);
  ::SetWindowLongPtrA(view->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_viewProc));
  EXPECT_EQ(g_viewKeys, (std::vector<UINT>{'A', VK_MULTIPLY, VK_F11, VK_UP}));
  EXPECT_EQ(Operations(), (std::vector<std::string>{"OnActionArrow", "ResetActiveWindowing", "OnPartialView"}));
}

// ---- windowing presets

TEST_F(Keyboard, ComboListsTheDefaultEntryAndTheModalitysPresets) {
  ASSERT_NE(Combo(), nullptr) << "the viewer toolbar has the presets combo";
  EXPECT_EQ(frame->GetPresetModality(), "CT");
  EXPECT_TRUE(Combo()->IsWindowEnabled());
  ASSERT_EQ(ComboCount(), 7) << "entry 0 and the six CT presets";
  EXPECT_EQ(ComboText(0), "0 : default");
  EXPECT_EQ(ComboText(1), "1 : Abdomen");
  EXPECT_EQ(ComboText(3), "3 : Lungs");
  EXPECT_EQ(ComboSelection(), 0);
  kxtest::SaveWindowPng(frame->m_hWnd, std::string(KX_BINARY_DIR) + "/test-output", "koltoxu_windowing_combo");
}

TEST_F(Keyboard, KeypadDigitsApplyTheVoiWindowsThenThePresets) {
  // Digit 1: the image's second VOI window.
  Press(Qt::Key_1, Qt::KeypadModifier);
  EXPECT_DOUBLE_EQ(state.GetWindowCenter(), 300);
  EXPECT_DOUBLE_EQ(state.GetWindowWidth(), 1500);
  EXPECT_EQ(state.GetCurrentVOIWindowIndex(), 1);

  // Digit 0: the first VOI window, then entry 0: the image's own window (centre as an integer).
  Press(Qt::Key_0, Qt::KeypadModifier);
  EXPECT_DOUBLE_EQ(state.GetWindowCenter(), 57);
  EXPECT_DOUBLE_EQ(state.GetWindowWidth(), kOwnWidth);
  EXPECT_EQ(ComboSelection(), 0);

  // Digit 5: combo entry 5, that is CT preset 4 (35/300), selected in the combo.
  Press(Qt::Key_5, Qt::KeypadModifier);
  EXPECT_DOUBLE_EQ(state.GetWindowCenter(), CtPreset(4).GetLevel());
  EXPECT_DOUBLE_EQ(state.GetWindowWidth(), CtPreset(4).GetWidth());
  EXPECT_EQ(ComboSelection(), 5);

  // Digit 9 lies beyond the combo's entries: the image's own window.
  Press(Qt::Key_9, Qt::KeypadModifier);
  EXPECT_DOUBLE_EQ(state.GetWindowCenter(), 57);
  EXPECT_DOUBLE_EQ(state.GetWindowWidth(), kOwnWidth);
  EXPECT_EQ(ComboSelection(), 5);

  // Pad * restores the image's default window.
  Press(Qt::Key_3, Qt::KeypadModifier);
  EXPECT_DOUBLE_EQ(state.GetWindowCenter(), CtPreset(2).GetLevel());
  Press(Qt::Key_Asterisk, Qt::KeypadModifier);
  EXPECT_DOUBLE_EQ(state.GetWindowCenter(), kOwnCentre);
  EXPECT_DOUBLE_EQ(state.GetWindowWidth(), kOwnWidth);
}

TEST_F(Keyboard, AnImageWithVoiLutsTakesTheLutOfTheDigit) {
  CDICOMImage lutImage;
  ASSERT_EQ(lutImage.o_bLoadDICOM(CtWithTwoLuts().c_str(), true), 1) << lutImage.GetLoadError();
  ASSERT_NE(lutImage.GetVoiLutList(), nullptr);
  ASSERT_EQ(lutImage.GetVoiLutList()->size(), 2u);
  CGArray<CGDicomLut> luts;
  for (CGDicomLut* lut : *lutImage.GetVoiLutList()) luts.Add(new CGDicomLut(*lut));
  CParametresImage lutState;
  lutState.SetImageSize(128, 128);
  lutState.SetVOIWindows(&windows, 0);
  lutState.SetDicomLuts(&luts, 0);
  lutState.SetDefaultWindow(kOwnCentre, kOwnWidth);
  lutState.ResetWindowingAndColors();
  view->SetActiveImage(&lutImage, &lutState);
  // The LUTs come before the VOI windows: digit 1 selects the second LUT.
  Press(Qt::Key_1, Qt::KeypadModifier);
  EXPECT_EQ(lutState.GetCurrentVOILutIndex(), 1);
  EXPECT_DOUBLE_EQ(lutState.GetWindowCenter(), luts.GetAt(1)->GetCenter());
  Press(Qt::Key_0, Qt::KeypadModifier);
  EXPECT_EQ(lutState.GetCurrentVOILutIndex(), 0);
  // Setting a preset's window leaves the LUTs.
  frame->ApplyWindowingEntry(2);
  EXPECT_EQ(lutState.GetCurrentVOILutIndex(), -1);
  EXPECT_DOUBLE_EQ(lutState.GetWindowCenter(), CtPreset(1).GetLevel());
  view->SetActiveImage(&image, &state);
}

TEST_F(Keyboard, AnXaImageIgnoresItsVoiWindowsForTheDigits) {
  CVARNDefaultSerie xa(nsModality::XA);
  ShowSerie(xa);
  EXPECT_EQ(frame->GetPresetModality(), "XA");
  EXPECT_EQ(ComboCount(), 1) << "no XA presets";
  Press(Qt::Key_1, Qt::KeypadModifier);
  // Entry 1 does not exist: the image's own window, not the second VOI window.
  EXPECT_DOUBLE_EQ(state.GetWindowCenter(), 57);
  EXPECT_DOUBLE_EQ(state.GetWindowWidth(), kOwnWidth);
  ShowSerie(ct);
}

TEST_F(Keyboard, ChoosingAComboEntryAppliesItsPreset) {
  CWnd* combo = Combo();
  ASSERT_NE(combo, nullptr);
  // The user picks entry 3 in the list: the combo notifies its selection change.
  combo->SendMessage(CB_SETCURSEL, 3, 0);
  frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_WINDOWING_COMBO, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(combo->m_hWnd));
  PumpThroughTheApplication();
  EXPECT_DOUBLE_EQ(state.GetWindowCenter(), CtPreset(2).GetLevel());
  EXPECT_DOUBLE_EQ(state.GetWindowWidth(), CtPreset(2).GetWidth());
}

TEST_F(Keyboard, SwitchingSeriesRefillsTheComboOnlyForAnotherModality) {
  Press(Qt::Key_2, Qt::KeypadModifier);
  ASSERT_EQ(ComboSelection(), 2);
  CVARNDefaultSerie otherCt(nsModality::CT);
  ShowSerie(otherCt);
  EXPECT_EQ(ComboSelection(), 2) << "another CT series keeps the list";
  CVARNDefaultSerie mr(nsModality::MR);
  ShowSerie(mr);
  EXPECT_EQ(frame->GetPresetModality(), "MR");
  EXPECT_EQ(ComboCount(), 1);
  EXPECT_EQ(ComboSelection(), 0);
  ShowSerie(ct);
  EXPECT_EQ(ComboCount(), 7);
}

TEST_F(Keyboard, AnUltrasoundSeriesDisablesTheComboAndTheEditButtonSaysWhy) {
  CVARNDefaultSerie us(nsModality::US);
  ShowSerie(us);
  EXPECT_FALSE(Combo()->IsWindowEnabled());
  frame->SendMessage(WM_COMMAND, ID_EDIT_WINDOWING_PRESETS, 0);
  PumpThroughTheApplication();
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"There is no windowing preset defined for this modality"});
  frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_WINDOWING_COMBO, CBN_DROPDOWN),
                     reinterpret_cast<LPARAM>(Combo()->m_hWnd));
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"There is no windowing preset defined for this modality"});
  // The digits do nothing for a series without presets.
  const double centre = state.GetWindowCenter();
  Press(Qt::Key_4, Qt::KeypadModifier);
  EXPECT_EQ(state.GetWindowCenter(), centre);
  ShowSerie(ct);
  EXPECT_TRUE(Combo()->IsWindowEnabled());
}

// ---- editing the presets: the dialog runs modally; a thread timer, which its loop
// serves, fills it in and closes it with real clicks.

std::string g_dialogLevel, g_dialogWidth;
UINT g_closeWith = IDOK;

void ClickItem(HWND dialog, int id) {
  HWND item = ::GetDlgItem(dialog, id);
  if (!item) return;
  RECT r;
  ::GetClientRect(item, &r);
  kxtest::Click(item, POINT{std::min<LONG>(6, r.right / 2), r.bottom / 2});
}

void EditPresetsWhenOpen(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = ::FindWindowA(nullptr, "Windowing preset modification");
  if (!dialog || !::IsWindowVisible(dialog)) return;
  ::KillTimer(nullptr, id);
  char text[64] = {};
  ::GetDlgItemTextA(dialog, IDC_WP_LEVEL, text, sizeof text);
  g_dialogLevel = text;
  ::GetDlgItemTextA(dialog, IDC_WP_WIDTH, text, sizeof text);
  g_dialogWidth = text;
  ::SetDlgItemTextA(dialog, IDC_WP_NAME, "Liver");
  // The level typed on the numeric pad: keys in the dialog are the dialog's, not the viewer's.
  HWND level = ::GetDlgItem(dialog, IDC_WP_LEVEL);
  ::SetDlgItemTextA(dialog, IDC_WP_LEVEL, "");
  ::SetFocus(level);
  kxtest::KeyClick(level, Qt::Key_8, Qt::KeypadModifier, QString::fromLatin1("8"));
  kxtest::KeyClick(level, Qt::Key_0, Qt::KeypadModifier, QString::fromLatin1("0"));
  ::SetDlgItemTextA(dialog, IDC_WP_WIDTH, "150");
  ClickItem(dialog, IDC_WP_ADD);
  ClickItem(dialog, static_cast<int>(g_closeWith));
}

std::string PresetsFileText() {
  for (const auto& entry : fs::recursive_directory_iterator(Folder().File("data")))
    if (entry.path().filename().string().find("windowing presets.xml") != std::string::npos) {
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      return text.str();
    }
  return std::string();
}

TEST_F(Keyboard, EditingThePresetsStoresThemRefillsTheComboAndTheDigitsUseThem) {
  CWindowingPresetsCollection original;
  ASSERT_TRUE(g_app.GetWindowingPresets()->GetModalityPresets("CT", original));
  Press(Qt::Key_3, Qt::KeypadModifier);  // the current window: CT preset 2
  // Cancel keeps everything.
  g_closeWith = IDCANCEL;
  ::SetTimer(nullptr, 0, 20, &EditPresetsWhenOpen);
  frame->SendMessage(WM_COMMAND, ID_EDIT_WINDOWING_PRESETS, 0);
  PumpThroughTheApplication();
  EXPECT_EQ(g_dialogLevel, std::to_string(CtPreset(2).GetLevel())) << "the display state's current window";
  EXPECT_EQ(g_dialogWidth, std::to_string(CtPreset(2).GetWidth()));
  EXPECT_EQ(ComboCount(), 7);
  EXPECT_EQ(PresetsFileText().find("Liver"), std::string::npos);

  // OK with a new preset: stored in the application and the file, listed in the combo.
  g_closeWith = IDOK;
  ::SetTimer(nullptr, 0, 20, &EditPresetsWhenOpen);
  frame->SendMessage(WM_COMMAND, ID_EDIT_WINDOWING_PRESETS, 0);
  PumpThroughTheApplication();
  ASSERT_EQ(ComboCount(), 8);
  EXPECT_EQ(ComboText(7), "7 : Liver");
  EXPECT_EQ(ComboSelection(), 0);
  EXPECT_EQ(CtPreset(6).GetLevel(), 80);
  EXPECT_NE(PresetsFileText().find("Liver"), std::string::npos);
  frame->SetActiveWindow();
  view->SetFocus();
  Press(Qt::Key_7, Qt::KeypadModifier);
  EXPECT_DOUBLE_EQ(state.GetWindowCenter(), 80);
  EXPECT_DOUBLE_EQ(state.GetWindowWidth(), 150);
  EXPECT_TRUE(TakeBoxes().empty());
  // The shipped presets back for the other tests of the process.
  g_app.SetModalityPresets("CT", original);
  g_app.SaveWindowingPresets();
  frame->FillWindowingCombo("CT", true);
}

// The toolbar's windowing sliders move the active image's window through message 20001:
// "ACTION_WINDOWING_WIDTH" (16256) its width, "ACTION_WINDOWING_LEVEL" (16257) its centre.
TEST_F(Keyboard, WindowingSlidersSetTheWidthAndTheCentreOfTheActiveImage) {
  ZRMFC_VarnToolBarSection* bar = frame->GetToolBar();
  int carried = -1;
  ASSERT_TRUE(bar->o_GetConfigID().o_GetInfosID("ACTION_WINDOWING_WIDTH", carried));
  EXPECT_EQ(carried, static_cast<int>(ID_WINDOW_WIDTH_SLIDER));
  ASSERT_TRUE(bar->o_GetConfigID().o_GetInfosID("ACTION_WINDOWING_LEVEL", carried));
  EXPECT_EQ(carried, static_cast<int>(ID_WINDOW_CENTRE_SLIDER));
  CWnd* width = bar->GetDlgItem(ID_WINDOW_WIDTH_SLIDER);
  CWnd* level = bar->GetDlgItem(ID_WINDOW_CENTRE_SLIDER);
  ASSERT_TRUE(width && level) << "the viewer toolbar has both sliders";
  const double centre = state.GetWindowCenter();
  width->SendMessage(TBM_SETPOS, TRUE, 1200);
  frame->PostMessage(UM_TOOLBAR_SLIDER, ID_WINDOW_WIDTH_SLIDER, reinterpret_cast<LPARAM>(width));
  PumpThroughTheApplication();
  EXPECT_DOUBLE_EQ(state.GetWindowWidth(), 1200);
  EXPECT_DOUBLE_EQ(state.GetWindowCenter(), centre);
  level->SendMessage(TBM_SETPOS, TRUE, -300);
  frame->PostMessage(UM_TOOLBAR_SLIDER, ID_WINDOW_CENTRE_SLIDER, reinterpret_cast<LPARAM>(level));
  PumpThroughTheApplication();
  EXPECT_DOUBLE_EQ(state.GetWindowCenter(), -300);
  EXPECT_DOUBLE_EQ(state.GetWindowWidth(), 1200);
  // Without an active image the sliders change nothing.
  view->SetActiveImage(nullptr, nullptr);
  width->SendMessage(TBM_SETPOS, TRUE, 100);
  frame->PostMessage(UM_TOOLBAR_SLIDER, ID_WINDOW_WIDTH_SLIDER, reinterpret_cast<LPARAM>(width));
  PumpThroughTheApplication();
  EXPECT_DOUBLE_EQ(state.GetWindowWidth(), 1200);
}

}  // namespace

namespace {

// The presets list opens with its entries drawn (the toolbar's owner-drawn combo draws
// the dropped list's items too, not only the field), and the combo names the window the
// image shows: entry 0 once pad * has put the image back at its own window, and for an
// image shown at its own window after one with a preset.
TEST_F(Keyboard, ThePresetsListOpensDrawnAndTheComboNamesTheShownWindow) {
  CWnd* combo = Combo();
  ASSERT_NE(combo, nullptr);
  Press(Qt::Key_3, Qt::KeypadModifier);
  UpdateToolbar();
  EXPECT_EQ(ComboSelection(), 3);
  Press(Qt::Key_Asterisk, Qt::KeypadModifier);
  ASSERT_DOUBLE_EQ(state.GetWindowCenter(), kOwnCentre);
  UpdateToolbar();
  EXPECT_EQ(ComboSelection(), 0) << "the image is at its own window";

  // Another image of the series, at its own window, after a preset on the first.
  Press(Qt::Key_3, Qt::KeypadModifier);
  UpdateToolbar();
  ASSERT_EQ(ComboSelection(), 3);
  CParametresImage other;
  other.SetImageSize(128, 128);
  other.SetDefaultWindow(kOwnCentre, kOwnWidth);
  other.ResetWindowingAndColors();
  view->SetActiveImage(&image, &other);
  UpdateToolbar();
  EXPECT_EQ(ComboSelection(), 0);
  // A preset applied to it is named again.
  Press(Qt::Key_2, Qt::KeypadModifier);
  UpdateToolbar();
  EXPECT_EQ(ComboSelection(), 2);
  view->SetActiveImage(&image, &state);

  // The dropped list: every entry is drawn in the list by the toolbar's combo, in its
  // text colour on its background, not left black.
  combo->SendMessage(CB_SHOWDROPDOWN, TRUE, 0);
  PumpThroughTheApplication();
  ASSERT_TRUE(combo->SendMessage(CB_GETDROPPEDSTATE, 0, 0));
  HWND list = nullptr;
  for (HWND w = ::FindWindowExA(nullptr, nullptr, "ComboLBox", nullptr); w; w = ::FindWindowExA(nullptr, w, "ComboLBox", nullptr))
    if (::IsWindowVisible(w)) list = w;
  ASSERT_NE(list, nullptr) << "the list did not drop";
  const QImage shown = kxtest::WindowImage(list);
  kxtest::SaveWindowPng(frame->m_hWnd, std::string(KX_BINARY_DIR) + "/test-output", "koltoxu_windowing_combo_dropped");
  kxtest::SaveWindowPng(list, std::string(KX_BINARY_DIR) + "/test-output", "koltoxu_windowing_combo_list");
  int black = 0, total = 0;
  std::set<QRgb> colours;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x, ++total) {
      const QRgb p = shown.pixel(x, y) & 0xFFFFFF;
      black += p == 0;
      colours.insert(p);
    }
  ASSERT_GT(total, 0);
  EXPECT_LT(black * 2, total) << "the dropped list is black";
  EXPECT_GE(colours.size(), 3u) << "no entry's text is drawn";
  kxtest::KeyClick(list, Qt::Key_Escape);
  PumpThroughTheApplication();
  if (::IsWindowVisible(list)) combo->SendMessage(CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_TRUE(TakeBoxes().empty());
}

// Ctrl+O, which the frame's own keys leave to the accelerators, asks for a file to open
// with the open dialog (cancelled here); Ctrl+E still shows or hides the tree bar.
TEST_F(Keyboard, CtrlOAsksForAFileToOpen) {
  auto asked = std::make_shared<bool>(false);
  auto tries = std::make_shared<int>(0);
  auto poll = std::make_shared<std::function<void()>>();
  std::weak_ptr<std::function<void()>> self = poll;
  *poll = [asked, tries, self] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      if (dialog && dialog->isVisible()) {
        *asked = true;
        dialog->reject();
        return;
      }
    }
    if (++*tries < 1000)
      if (auto again = self.lock()) QTimer::singleShot(5, [again] { (*again)(); });
  };
  QTimer::singleShot(0, [poll] { (*poll)(); });
  view->SetFocus();
  Press(Qt::Key_O, Qt::ControlModifier);
  EXPECT_TRUE(*asked) << "Ctrl+O showed no open dialog";
  EXPECT_TRUE(Operations().empty());
  poll.reset();
}

}  // namespace
