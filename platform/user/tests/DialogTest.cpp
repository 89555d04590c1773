// The dialog manager driven through the real input path: Qt key events on the dialog's
// view, our translation and queue, IsDialogMessage and the dialog procedure. The
// controls are small classes of the tests, so that the manager is tested by itself.
#include "UserInternal.h"
#include "dialog_internal.h"

#include <user/dialogs.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DialogTestControls.h"
#include "data/dialog_ids.h"

namespace {

// Drives dialogs with synthetic Qt keys and checks the focus, the check marks and the commands
// they produce. A test creates a dialog from a resource or a template in memory, PressKey puts a
// key on its root view, and Pump hands the queued messages to IsDialogMessageA. The controls
// answer with WM_COMMAND, which RecordingProc stores in the running test's Recorder through
// g_recorder. The control classes must be registered before a dialog is created, which SetUp sees
// to. DialogBoxParamA blocks its caller, so the modal tests queue their keys from WM_INITDIALOG
// with zero timers that the modal loop serves.
constexpr DWORD kTypeMask = 0x0F, kPush = 0, kDefPush = 1, kAutoCheck = 3, kAutoRadio = 9;

// The dialog templates are looked up in this module, which is found by its name and not taken to
// be the running executable.
HMODULE Module() { return GetModuleHandleA("platform_user_tests"); }

// ---- the tests' controls ------------------------------------------------------------------
LRESULT TestButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Read afresh for each message, because BM_SETSTYLE below can turn a push button into a default
  // one and back.
  DWORD type = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & kTypeMask;
  switch (msg) {
    // The answer steers the dialog manager: the two push button codes let it move the default look
    // between buttons, and the radio code marks a button that arrows may check. A check box gives
    // the bare DLGC_BUTTON, so it can be clicked but does not become the default.
    case WM_GETDLGCODE:
      if (type == kDefPush) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (type == kPush) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (type == kAutoRadio) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      return DLGC_BUTTON;
    case BM_SETSTYLE: {
      LONG style = GetWindowLongA(hwnd, GWL_STYLE);
      // Replaces just the low four bits, so WS_TABSTOP, WS_VISIBLE and the other bits survive. A
      // default push button (type 1) sent wParam 0 becomes a plain one (type 0) and stays a tab
      // stop.
      SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>((style & ~kTypeMask) | (wParam & kTypeMask)));
      return 0;
    }
    case BM_GETCHECK:
      // The check state lives in the window's user data, which is zero in a new window, so a
      // button starts as BST_UNCHECKED.
      return GetWindowLongPtrA(hwnd, GWLP_USERDATA);
    case BM_SETCHECK:
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(wParam));
      return 0;
    case BM_CLICK:
    // A click from the dialog manager and a mouse release share one path. No earlier button press
    // is asked for, so a lone WM_LBUTTONUP counts as a click.
    case WM_LBUTTONUP: {
      // The logical not flips between 0 and 1, which are BST_UNCHECKED and BST_CHECKED.
      if (type == kAutoCheck) SetWindowLongPtrA(hwnd, GWLP_USERDATA, !GetWindowLongPtrA(hwnd, GWLP_USERDATA));
      if (type == kAutoRadio) {
        // Checks itself and clears the other radio buttons of its group.
        HWND parent = GetParent(hwnd);
        // The group is a ring, so the walk ends when it comes back to this button. A click on the
        // second of three radio buttons clears the third, then the first, and stops at the second.
        // The test for null ends the walk if no next item is found.
        for (HWND c = GetNextDlgGroupItem(parent, hwnd, FALSE); c && c != hwnd; c = GetNextDlgGroupItem(parent, c, FALSE))
          SendMessageA(c, BM_SETCHECK, BST_UNCHECKED, 0);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, BST_CHECKED);
      }
      // Sent after the check state has been stored, so a dialog procedure that reads the button
      // inside WM_COMMAND sees the new state. It is sent and not posted: the parent has handled
      // the command when the click returns.
      SendMessageA(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), BN_CLICKED),
                   reinterpret_cast<LPARAM>(hwnd));
      return 0;
    }
    default:
      return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

// An edit that takes characters and records the selection asked of it.
LRESULT TestEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_GETDLGCODE:
      // DLGC_WANTCHARS makes plain letters text and not mnemonics, DLGC_WANTARROWS keeps the arrow
      // keys from moving the focus, and DLGC_HASSETSEL asks the dialog manager to select the text
      // when it gives the focus.
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_CHAR: {
      char text[256] = {};
      GetWindowTextA(hwnd, text, sizeof text);
      size_t n = std::strlen(text);
      // Codes below 32, such as Tab, Enter and Escape, add no text. The length check keeps one
      // byte for the terminator: at n = 254 a character still fits, at n = 255 it is dropped. The
      // byte after the new character is already zero from the initialiser.
      if (wParam >= 32 && n + 1 < sizeof text) {
        text[n] = static_cast<char>(wParam);
        SetWindowTextA(hwnd, text);
      }
      return 0;
    }
    case EM_SETSEL:
      // Keeps 1 if the last request ran to the end of the text (end position -1), otherwise 0. The
      // start position in wParam is not looked at, and no selection is drawn or applied to typing.
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(lParam) == -1 ? 1 : 0);
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

// Acts as a label. The DLGC_STATIC answer tells the dialog manager that a mnemonic found here
// belongs to the control that follows.
LRESULT TestStaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_GETDLGCODE) return DLGC_STATIC;
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

// Can be called before every test: the static initialiser runs its lambda once per process. A
// second registration of the same names would fail and trip the expectation inside.
void RegisterDialogTestControls() {
  static bool done = [] {
    struct {
      const char* name;
      WNDPROC proc;
    } classes[] = {{"KxTestButton", TestButtonProc}, {"KxTestEdit", TestEditProc}, {"KxTestStatic", TestStaticProc}};
    for (auto& c : classes) {
      WNDCLASSEXA wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = c.proc;
      wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
      // A system colour used as a class brush is given as its index plus one, so that colour index
      // 0 is not mistaken for a null brush.
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      wc.lpszClassName = c.name;
      EXPECT_NE(RegisterClassExA(&wc), 0);
    }
    return true;
  }();
  (void)done;
}

namespace {

// ---- driving ------------------------------------------------------------------------------
// Serves the queue as a modeless dialog's owner loop does, until nothing is left.
void Pump(HWND dlg) {
  MSG m{};
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    // The window is tested again for each message, since the one before may have destroyed the
    // dialog. When IsDialogMessageA returns nonzero it has dealt with the message, and dispatching
    // it again would handle it twice. A null dlg sends everything down the plain path.
    if (!dlg || !IsWindow(dlg) || !IsDialogMessageA(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
}

// A key pressed and released on the dialog's view (modifiers pressed around it).
void PressKey(HWND dlg, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  // The key goes to the view of the root window, not to a control; which control receives it is
  // settled by the keyboard focus further on. Nothing is pumped here, so callers outside a modal
  // loop follow with Pump. A failed ASSERT leaves this helper and not the calling test.
  QWidget* view = kxuser::ViewOf(GetAncestor(dlg, GA_ROOT));
  ASSERT_NE(view, nullptr);
  QTest::keyClick(view, key, mods);
}

// Writes the composed window as a PNG for a person to look at. The picture is compared with
// nothing: the test fails here if the image is null or cannot be saved.
void SavePicture(HWND hwnd, const char* name) {
  QDir().mkpath(KX_BINARY_DIR "/test-output");
  QImage image = kxuser::ComposeWindow(hwnd);
  EXPECT_FALSE(image.isNull());
  EXPECT_TRUE(image.save(QString(KX_BINARY_DIR "/test-output/") + name + ".png"));
}

// Gives 0 when no window has the focus, so a comparison with an expected control id fails with a
// readable number and not on a null handle.
int FocusId() {
  HWND f = GetFocus();
  return f ? GetDlgCtrlID(f) : 0;
}

// What the dialog procedures report to a test, and what the test asks of them. One recorder serves
// all dialogs of a test, including nested ones.
struct Recorder {
  // The low word of each WM_COMMAND in order of arrival; the notification code in the high word is
  // dropped.
  std::vector<int> commands;
  // While false, IDOK and IDCANCEL are merely recorded and the dialog stays open, as the modeless
  // tests need in order to press several keys. Modal tests that use RecordingProc and end by key
  // set it to true.
  bool endOnCommand = false;
  // Runs inside WM_INITDIALOG, once for each dialog created, and so before that dialog's loop
  // serves a key. It may be empty.
  std::function<void(HWND)> onInit;
};
// Points at the rec member of the running fixture and owns nothing. It is null between tests, so
// the dialog procedures check it before each use.
Recorder* g_recorder = nullptr;

// Answers TRUE to WM_INITDIALOG, which leaves the first focus to the dialog manager, and TRUE to
// WM_COMMAND as handled. FALSE for the rest leaves messages such as WM_CLOSE to the default dialog
// handling, which one of the tests relies on.
INT_PTR RecordingProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      if (g_recorder && g_recorder->onInit) g_recorder->onInit(dlg);
      return TRUE;
    case WM_COMMAND:
      if (g_recorder) g_recorder->commands.push_back(LOWORD(wParam));
      // The command is recorded before the dialog may end, so the one that closes it is in the
      // list too. The dialog's result is the id of the button.
      if (g_recorder && g_recorder->endOnCommand && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
        EndDialog(dlg, LOWORD(wParam));
      return TRUE;
    default:
      (void)lParam;
      return FALSE;
  }
}

// Google Test builds a new fixture for each test, so rec starts without commands, without an
// onInit and with endOnCommand false.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDialogTestControls();
    g_recorder = &rec;
  }
  void TearDown() override {
    // Cleared before the queue is drained, so that commands from leftover messages are not
    // recorded. Draining keeps those messages from reaching the next test.
    g_recorder = nullptr;
    Pump(nullptr);
  }
  // Creates the keyboard dialog and serves its first messages, so that a test starts from a
  // settled focus. The caller must destroy the window. ASSERT macros need a function returning
  // void, so a failure is only noted here and each test asserts the handle itself.
  HWND Modeless() {
    HWND dlg = CreateDialogParamA(Module(), MAKEINTRESOURCE(IDD_KEYS), nullptr, RecordingProc, 0);
    EXPECT_NE(dlg, nullptr);
    Pump(dlg);
    return dlg;
  }
  Recorder rec;
};

}  // namespace

// Checks the tab order twice, by real keys and by asking GetNextDlgTabItem, and that moving the
// focus clicks nothing.
TEST_F(DialogTest, TabAndShiftTabFollowTheTabStopsAndSkipDisabledControls) {
  HWND dlg = Modeless();
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(FocusId(), IDC_NAME) << "WM_INITDIALOG answered TRUE: the first tab stop has the focus";
  // TestEditProc sets this flag on EM_SETSEL with an end of -1, so 1 shows that the dialog manager
  // selected the text when it set the focus.
  EXPECT_EQ(GetWindowLongPtrA(GetDlgItem(dlg, IDC_NAME), GWLP_USERDATA), 1) << "its text is selected";
  struct Step {
    Qt::KeyboardModifiers mods;
    int focus;
  };
  // The radio buttons count as a single stop: Tab goes from the first radio button straight to the
  // check box. The steps build on each other, each starting from the focus the one before left.
  // The Shift steps begin at the edit and wrap backwards to Cancel.
  const Step steps[] = {
      {Qt::NoModifier, IDC_RADIO1},     {Qt::NoModifier, IDC_CHECK},      {Qt::NoModifier, IDOK},
      {Qt::NoModifier, IDCANCEL},       {Qt::NoModifier, IDC_NAME},  // wraps; Apply is disabled
      {Qt::ShiftModifier, IDCANCEL},    {Qt::ShiftModifier, IDOK},        {Qt::ShiftModifier, IDC_CHECK},
  };
  for (const Step& s : steps) {
    PressKey(dlg, Qt::Key_Tab, s.mods);
    Pump(dlg);
    EXPECT_EQ(FocusId(), s.focus);
  }
  EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(dlg, IDC_RADIO1), TRUE), GetDlgItem(dlg, IDC_NAME));
  // With no starting control the backward search begins at the end, and the disabled Apply is
  // passed over here as well.
  EXPECT_EQ(GetNextDlgTabItem(dlg, nullptr, TRUE), GetDlgItem(dlg, IDCANCEL));
  // A test button sends WM_COMMAND when it is clicked, so an empty list shows that Tab moved over
  // the buttons without pressing one.
  EXPECT_TRUE(rec.commands.empty());
  DestroyWindow(dlg);
}

TEST_F(DialogTest, ArrowsMoveWithinTheGroupAndCheckRadioButtons) {
  HWND dlg = Modeless();
  ASSERT_NE(dlg, nullptr);
  // TRUE in lParam says that wParam is the handle of the control to focus; with FALSE it would be
  // a direction, next or previous.
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDC_RADIO1)), TRUE);
  // The steps below are relative to this control, so there is no point in going on from another
  // one.
  ASSERT_EQ(FocusId(), IDC_RADIO1);
  struct Step {
    Qt::Key key;
    int focus;
  };
  // Down and Right go forwards, Up and Left go back, and both directions wrap: 1 to 2, 2 to 3, 3
  // round to 1, 1 back round to 3, 3 to 2.
  const Step steps[] = {{Qt::Key_Down, IDC_RADIO2}, {Qt::Key_Right, IDC_RADIO3}, {Qt::Key_Down, IDC_RADIO1},
                        {Qt::Key_Up, IDC_RADIO3}, {Qt::Key_Left, IDC_RADIO2}};
  for (const Step& s : steps) {
    PressKey(dlg, s.key);
    Pump(dlg);
    EXPECT_EQ(FocusId(), s.focus);
    // Exactly the focused radio button may be checked. TestButtonProc does not change a check mark
    // on gaining the focus, so a pass shows that the dialog manager acted on the button it moved
    // to.
    for (int id : {IDC_RADIO1, IDC_RADIO2, IDC_RADIO3})
      EXPECT_EQ(IsDlgButtonChecked(dlg, id), id == s.focus ? BST_CHECKED : BST_UNCHECKED) << id;
  }
  // The check box is a group of its own: arrows keep the focus there.
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDC_CHECK)), TRUE);
  PressKey(dlg, Qt::Key_Down);
  Pump(dlg);
  EXPECT_EQ(FocusId(), IDC_CHECK);
  // The edit wants its arrows.
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDC_NAME)), TRUE);
  PressKey(dlg, Qt::Key_Down);
  Pump(dlg);
  EXPECT_EQ(FocusId(), IDC_NAME);
  DestroyWindow(dlg);
}

TEST_F(DialogTest, EnterGoesToTheDefaultOrFocusedButtonAndEscapeToCancel) {
  HWND dlg = Modeless();
  ASSERT_NE(dlg, nullptr);
  // The low word is the id of the default button and the high word says that there is one.
  EXPECT_EQ(SendMessageA(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
  struct Step {
    int focus;  // 0: leave it
    Qt::Key key;
    int command;
  };
  // The focus differs in each step so that the source of the command is clear: Enter in the edit
  // falls back to OK, Enter on Cancel gives Cancel, and Escape gives Cancel although the check box
  // has the focus.
  const Step steps[] = {
      {IDC_NAME, Qt::Key_Return, IDOK},      // the default button
      {IDCANCEL, Qt::Key_Return, IDCANCEL},  // a focused push button is the default for the while
      {IDC_CHECK, Qt::Key_Escape, IDCANCEL},
  };
  for (const Step& s : steps) {
    // Cleared before the focus moves, so the count of one below also proves that the move itself
    // sent no command.
    rec.commands.clear();
    SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, s.focus)), TRUE);
    PressKey(dlg, s.key);
    Pump(dlg);
    ASSERT_EQ(rec.commands.size(), 1u);
    EXPECT_EQ(rec.commands[0], s.command);
  }
  // The default look follows the focus among push buttons.
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDCANCEL)), TRUE);
  // The styles show the effect of BM_SETSTYLE on the test buttons: Cancel takes type 1 while it
  // has the focus and OK drops to 0, then both return to their first types when the focus goes to
  // the edit.
  EXPECT_EQ(GetWindowLongA(GetDlgItem(dlg, IDCANCEL), GWL_STYLE) & kTypeMask, kDefPush);
  EXPECT_EQ(GetWindowLongA(GetDlgItem(dlg, IDOK), GWL_STYLE) & kTypeMask, kPush);
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDC_NAME)), TRUE);
  EXPECT_EQ(GetWindowLongA(GetDlgItem(dlg, IDOK), GWL_STYLE) & kTypeMask, kDefPush);
  EXPECT_EQ(GetWindowLongA(GetDlgItem(dlg, IDCANCEL), GWL_STYLE) & kTypeMask, kPush);

  // DM_SETDEFID moves the default; a disabled default button gives no command.
  SendMessageA(dlg, DM_SETDEFID, IDC_APPLY, 0);
  EXPECT_EQ(LOWORD(SendMessageA(dlg, DM_GETDEFID, 0, 0)), IDC_APPLY);
  rec.commands.clear();
  // The focus is still in the edit from the last WM_NEXTDLGCTL, so Enter looks for the default
  // button, now the disabled Apply. Once that is enabled the same key gives its command, which
  // shows that the disabled state alone held it back.
  PressKey(dlg, Qt::Key_Return);
  Pump(dlg);
  EXPECT_TRUE(rec.commands.empty());
  EnableWindow(GetDlgItem(dlg, IDC_APPLY), TRUE);
  PressKey(dlg, Qt::Key_Return);
  Pump(dlg);
  ASSERT_EQ(rec.commands.size(), 1u);
  EXPECT_EQ(rec.commands[0], IDC_APPLY);
  DestroyWindow(dlg);
}

TEST_F(DialogTest, MnemonicsFocusLabelledControlsAndClickButtons) {
  HWND dlg = Modeless();
  ASSERT_NE(dlg, nullptr);
  // From a control that takes no characters, a plain letter is a mnemonic.
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDOK)), TRUE);
  PressKey(dlg, Qt::Key_N);
  Pump(dlg);
  EXPECT_EQ(FocusId(), IDC_NAME) << "a label's mnemonic focuses the control after it";
  // In the edit, letters are text; Alt+letter is the mnemonic.
  PressKey(dlg, Qt::Key_C);
  Pump(dlg);
  // The letter arrives in lower case because no Shift was pressed. The check box must stay clear,
  // or the key would have served both as text and as a mnemonic.
  char text[32] = {};
  GetDlgItemTextA(dlg, IDC_NAME, text, sizeof text);
  EXPECT_STREQ(text, "c");
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_CHECK), 0u);
  PressKey(dlg, Qt::Key_C, Qt::AltModifier);
  Pump(dlg);
  EXPECT_EQ(FocusId(), IDC_CHECK);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_CHECK), 1u) << "a check box's mnemonic clicks it";
  PressKey(dlg, Qt::Key_2, Qt::AltModifier);
  Pump(dlg);
  EXPECT_EQ(FocusId(), IDC_RADIO2);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_RADIO2), 1u);
  ASSERT_FALSE(rec.commands.empty());
  // The click on the check box has also left a command in the list, so the last entry is compared
  // and not the number of entries.
  EXPECT_EQ(rec.commands.back(), IDC_RADIO2);
  DestroyWindow(dlg);
}

// Three dialogs nest, each opened from a timer that the loop of the one before it serves. They end
// from the inside out: the third by Enter, the second by EndDialog with 42, the first by Escape.
// DialogBoxParamA for the first therefore returns IDCANCEL.
TEST_F(DialogTest, ModalLoopDisablesItsOwnerNestsAndAnswersEndDialog) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "KxTestOwner";
  RegisterClassExA(&wc);
  HWND owner = CreateWindowExA(0, "KxTestOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);

  std::vector<HWND> open;           // the dialogs, outermost first
  std::vector<bool> ownerEnabled;   // the owner's state seen by each dialog
  // What the second dialog returned to the first one's timer.
  INT_PTR innerResult = 0;
  rec.endOnCommand = true;
  // Capturing the test's locals by reference works because the outermost DialogBoxParamA returns
  // only after the dialogs nested in it have ended, and the locals live until then.
  rec.onInit = [&](HWND dlg) {
    open.push_back(dlg);
    // Sampled during WM_INITDIALOG, and false is expected even for the first dialog, so the owner
    // must be disabled before that message is sent.
    ownerEnabled.push_back(IsWindowEnabled(owner) != 0);
    const size_t depth = open.size();
    // The zero timer fires once this dialog's own loop is running; opening the next dialog right
    // here would nest it inside WM_INITDIALOG. The handle and the depth are copied because they
    // belong to this call, which is over by then, and open.size() goes on growing.
    QTimer::singleShot(0, [&, dlg, depth] {
      if (depth < 3) {
        // Inside this dialog's loop, the next one (its owner is this dialog).
        INT_PTR r = DialogBoxParamA(Module(), MAKEINTRESOURCE(IDD_KEYS), dlg, RecordingProc, 0);
        if (depth == 1) innerResult = r;
        // Ending an inner dialog enables its direct owner and nothing further out: the outermost
        // owner stays disabled while the first dialog is still open.
        EXPECT_TRUE(IsWindowEnabled(dlg)) << "the inner loop gave its owner back";
        EXPECT_FALSE(IsWindowEnabled(owner));
        if (depth == 2) {
          EndDialog(dlg, 42);  // from outside its own handler: the loop ends on the next look
          return;
        }
        // Only puts the key in the queue. The first dialog's loop has to get control back to serve
        // it, so the timer returns at once.
        PressKey(dlg, Qt::Key_Escape);
        return;
      }
      // Reached in the third dialog alone, whose owner is open[1], the second one.
      EXPECT_FALSE(IsWindowEnabled(open[1]));
      PressKey(dlg, Qt::Key_Return);
    });
  };
  INT_PTR result = DialogBoxParamA(Module(), MAKEINTRESOURCE(IDD_KEYS), owner, RecordingProc, 0);
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(innerResult, 42);
  ASSERT_EQ(open.size(), 3u);
  for (bool e : ownerEnabled) EXPECT_FALSE(e);
  EXPECT_TRUE(IsWindowEnabled(owner));
  for (HWND d : open) EXPECT_FALSE(IsWindow(d)) << "a modal dialog is destroyed when its loop returns";
  DestroyWindow(owner);
}

// The failure results differ by call: a missing template gives -1 from the modal function, where 0
// could be a dialog's own result, and a null handle from the modeless one.
TEST_F(DialogTest, EndDialogInInitDialogEndsBeforeTheLoopAndBadTemplatesFail) {
  // The result 7 has to survive although the modal loop has not yet served a message.
  rec.onInit = [](HWND dlg) { EndDialog(dlg, 7); };
  EXPECT_EQ(DialogBoxParamA(Module(), MAKEINTRESOURCE(IDD_KEYS), nullptr, RecordingProc, 0), 7);
  EXPECT_EQ(DialogBoxParamA(Module(), MAKEINTRESOURCE(4242), nullptr, RecordingProc, 0), -1);
  EXPECT_EQ(CreateDialogParamA(Module(), "NOSUCHDIALOG", nullptr, RecordingProc, 0), nullptr);
  EXPECT_FALSE(EndDialog(nullptr, 1));
}

namespace {

// A classic template built in memory: a caption and two controls, without a font.
std::vector<BYTE> MemoryTemplate() {
  // The bytes are laid down in the order in which the template format reads them, so the sequence
  // of the calls below is the format itself and cannot be rearranged.
  std::vector<BYTE> t;
  // Low byte first, as templates store their words: 0x1234 becomes 34 12.
  auto u16 = [&t](unsigned v) {
    t.push_back(static_cast<BYTE>(v & 0xFF));
    t.push_back(static_cast<BYTE>(v >> 8));
  };
  // The low word goes first, so the four bytes are little-endian as a whole.
  auto u32 = [&](DWORD v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  // Widens each ASCII character to a 16-bit unit and adds a zero unit. "OK" takes six bytes: 4F 00
  // 4B 00 00 00. The cast to unsigned char prevents sign extension.
  auto text = [&](const char* s) {
    for (; *s; ++s) u16(static_cast<unsigned char>(*s));
    u16(0);
  };
  // DS_SETFONT is left out, which is why no point size or face name follows the caption. The test
  // relies on this when it first asks for the font and gets none.
  u32(WS_POPUP | WS_CAPTION | WS_VISIBLE);
  u32(0);
  // The number of controls; it must agree with the entries of items below.
  u16(2);
  // Position and size in dialog units, not pixels. The width of 160 and height of 80 come back in
  // the test as the expected client size.
  for (int v : {0, 0, 160, 80}) u16(static_cast<unsigned>(v));
  u16(0);  // menu
  u16(0);  // class
  text("In memory");
  // One control of the template, again in dialog units. The test looks up the button by IDOK and
  // measures its 50 by 14 units.
  struct Item {
    const char* cls;
    const char* text;
    int id, x, y, cx, cy;
    DWORD style;
  } items[] = {{"KxTestEdit", "", 300, 10, 10, 100, 12, WS_TABSTOP},
               {"KxTestButton", "OK", IDOK, 10, 40, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON}};
  // Each item has to begin on a four-byte boundary. The header takes 22 bytes and the caption 20,
  // so two bytes of padding bring 42 up to 44. The edit takes 44 bytes and ends at 88, which needs
  // none, and the button ends the template at 140.
  for (const Item& it : items) {
    while (t.size() % 4) t.push_back(0);
    u32(WS_CHILD | WS_VISIBLE | it.style);
    u32(0);
    for (int v : {it.x, it.y, it.cx, it.cy}) u16(static_cast<unsigned>(v));
    u16(static_cast<unsigned>(it.id));
    // The class is given by name, since the test classes have none of the predefined class
    // numbers.
    text(it.cls);
    text(it.text);
    // No creation data follows the item.
    u16(0);
  }
  return t;
}

// Base units as the dialog font gives them.
void FontUnits(HFONT font, int& bx, int& by) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE s{};
  GetTextExtentPoint32(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &s);
  TEXTMETRICA tm{};
  GetTextMetrics(dc, &tm);
  // The old font is put back before the context goes, so that the font is not left selected; it
  // belongs to the dialog, not to this function.
  SelectObject(dc, old);
  DeleteDC(dc);
  // The string has 52 letters, so the width divided by 26 is twice the average, and adding one
  // before halving rounds it. A width of 390 gives 15, then 16 / 2 = 8 for an average of 7.5.
  bx = (s.cx / 26 + 1) / 2;
  by = tm.tmHeight;
}

}  // namespace

TEST_F(DialogTest, DialogUnitsComeFromThePatchedFontOfATemplateInMemory) {
  std::vector<BYTE> plain = MemoryTemplate();
  // The measured size must cover the template exactly, with no padding counted after the last
  // control.
  ASSERT_EQ(KxDialogTemplateSize(reinterpret_cast<LPCDLGTEMPLATEA>(plain.data())), plain.size());
  EXPECT_FALSE(KxGetDialogTemplateFont(reinterpret_cast<LPCDLGTEMPLATEA>(plain.data()), nullptr, nullptr));

  // Patched as a program does before creation: "Verdana", the negated size.
  std::vector<BYTE> patched = KxSetDialogTemplateFont(reinterpret_cast<LPCDLGTEMPLATEA>(plain.data()), "Verdana", -16);
  std::string face;
  short size = 0;
  // Reads the font back from the patched bytes, which shows that the negative size is kept with
  // its sign. The next size check shows that the controls behind the longer header are still
  // found.
  ASSERT_TRUE(KxGetDialogTemplateFont(reinterpret_cast<LPCDLGTEMPLATEA>(patched.data()), &face, &size));
  EXPECT_EQ(face, "Verdana");
  EXPECT_EQ(size, -16);
  EXPECT_EQ(KxDialogTemplateSize(reinterpret_cast<LPCDLGTEMPLATEA>(patched.data())), patched.size());

  HWND small = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(plain.data()), nullptr,
                                          RecordingProc, 0);
  HWND big = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(patched.data()), nullptr,
                                        RecordingProc, 0);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(big, nullptr);
  // The dialog is asked for the font it really uses. The handle stays the dialog's, so it is used
  // here only while big exists.
  auto font = reinterpret_cast<HFONT>(SendMessageA(big, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  LOGFONTA lf{};
  ASSERT_NE(GetObject(font, sizeof lf, &lf), 0);
  // The exact value is 21.33, which becomes 21.
  EXPECT_EQ(lf.lfHeight, 21) << "-16 points: a positive height of 16 * 96 / 72 pixels";
  EXPECT_STREQ(lf.lfFaceName, "Verdana");

  int bx = 0, by = 0;
  FontUnits(font, bx, by);
  RECT r{0, 0, 100, 80};
  ASSERT_TRUE(MapDialogRect(big, &r));
  // Horizontal units are quarters of the base width and vertical ones eighths of the base height;
  // adding 2 or 4 first rounds to the nearest pixel.
  EXPECT_EQ(r.right, (100 * bx + 2) / 4);
  EXPECT_EQ(r.bottom, (80 * by + 4) / 8);
  // Client area and controls are placed in those units.
  RECT client{};
  GetClientRect(big, &client);
  EXPECT_EQ(client.right, (160 * bx + 2) / 4);
  EXPECT_EQ(client.bottom, (80 * by + 4) / 8);
  RECT ok{};
  GetWindowRect(GetDlgItem(big, IDOK), &ok);
  // With a base width of 7, 50 units are 87.5 pixels and (350 + 2) / 4 gives 88. With a base
  // height of 13, 14 units are 22.75 pixels and (182 + 4) / 8 gives 23.
  EXPECT_EQ(ok.right - ok.left, (50 * bx + 2) / 4);
  EXPECT_EQ(ok.bottom - ok.top, (14 * by + 4) / 8);
  RECT smallClient{};
  GetClientRect(small, &smallClient);
  EXPECT_LT(smallClient.right, client.right) << "the bigger font gives a bigger dialog";
  EXPECT_EQ(LOWORD(GetDialogBaseUnits()) > 0, true);
  RECT bad{};
  EXPECT_FALSE(MapDialogRect(GetDlgItem(big, IDOK), &bad)) << "only dialogs have dialog units";
  SavePicture(big, "DialogTest_PatchedFont");
  DestroyWindow(small);
  DestroyWindow(big);
}

TEST_F(DialogTest, ItemHelpersAndAPictureOfTheDialog) {
  HWND dlg = Modeless();
  ASSERT_NE(dlg, nullptr);
  // One text put into the edit and what GetDlgItemInt must make of it, with ok as the expected
  // success flag.
  struct Case {
    const char* text;
    BOOL isSigned;
    BOOL ok;
    UINT value;
  };
  // The pairs stand on both sides of the limits: 4294967295 fits an unsigned value and one more
  // does not; -2147483648 fits a signed one and +2147483648 does not. Blanks around a number are
  // accepted, while a minus sign in an unsigned read, a trailing letter and an empty text fail
  // with 0.
  const Case cases[] = {{"42", FALSE, TRUE, 42},          {"  -17 ", TRUE, TRUE, static_cast<UINT>(-17)},
                        {"-17", FALSE, FALSE, 0},         {"4294967295", FALSE, TRUE, 4294967295u},
                        {"4294967296", FALSE, FALSE, 0},  {"2147483648", TRUE, FALSE, 0},
                        {"-2147483648", TRUE, TRUE, 0x80000000u}, {"12a", FALSE, FALSE, 0},
                        {"", FALSE, FALSE, 0}};
  for (const Case& c : cases) {
    SetDlgItemTextA(dlg, IDC_NAME, c.text);
    // Neither TRUE nor FALSE, so a call that leaves the flag unwritten fails the comparison in
    // every case.
    BOOL ok = -1;
    EXPECT_EQ(GetDlgItemInt(dlg, IDC_NAME, &ok, c.isSigned), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  ASSERT_TRUE(SetDlgItemInt(dlg, IDC_NAME, static_cast<UINT>(-5), TRUE));
  char text[16] = {};
  // The count leaves out the terminating zero.
  EXPECT_EQ(GetDlgItemTextA(dlg, IDC_NAME, text, sizeof text), 2u);
  EXPECT_STREQ(text, "-5");
  ASSERT_TRUE(CheckRadioButton(dlg, IDC_RADIO1, IDC_RADIO3, IDC_RADIO2));
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_RADIO2), 1u);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_RADIO1), 0u);
  CheckDlgButton(dlg, IDC_CHECK, BST_CHECKED);
  EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_CHECK, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(GetDlgItem(dlg, 9999), nullptr);
  // From the last radio button the search wraps to the first and does not run on into the next
  // group.
  EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, IDC_RADIO3), FALSE), GetDlgItem(dlg, IDC_RADIO1));
  // WM_CLOSE asks for Cancel.
  rec.commands.clear();
  // RecordingProc leaves WM_CLOSE unhandled, so the command comes from the default dialog
  // handling. endOnCommand is false here, so the dialog survives its Cancel and can still be drawn
  // below.
  SendMessageA(dlg, WM_CLOSE, 0, 0);
  Pump(dlg);
  ASSERT_EQ(rec.commands.size(), 1u);
  EXPECT_EQ(rec.commands[0], IDCANCEL);
  SavePicture(dlg, "DialogTest_Keyboard");
  DestroyWindow(dlg);
}

namespace {
// The state of the controls as it was at OK. It is copied out because the controls are gone by the
// time DialogBoxParamA returns.
struct StandardValues {
  char text[32] = {};
  UINT check = 0, fast = 0, slow = 0;
};
// Where StandardProc leaves its copy. It points at a local of the running test and is null at
// other times.
StandardValues* g_values = nullptr;

INT_PTR StandardProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      // The start values are set before onInit, so the test's keys meet a known state: Fast
      // checked and the text "1", which the typing has to replace.
      CheckRadioButton(dlg, IDC_STD_FAST, IDC_STD_SLOW, IDC_STD_FAST);
      SetDlgItemInt(dlg, IDC_STD_VALUE, 1, FALSE);
      if (g_recorder && g_recorder->onInit) g_recorder->onInit(dlg);
      return TRUE;
    case WM_COMMAND:
      // The controls are read before EndDialog. Cancel skips the copy and leaves the values at
      // their zeros.
      if (LOWORD(wParam) == IDOK && g_values) {
        GetDlgItemTextA(dlg, IDC_STD_VALUE, g_values->text, sizeof g_values->text);
        g_values->check = IsDlgButtonChecked(dlg, IDC_STD_CHECK);
        g_values->fast = IsDlgButtonChecked(dlg, IDC_STD_FAST);
        g_values->slow = IsDlgButtonChecked(dlg, IDC_STD_SLOW);
      }
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dlg, LOWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}
}  // namespace

// Uses the library's own controls in place of the test classes. Expected course: "1" is replaced
// by "42", Alt+C checks the box, Tab lands on Fast, Down moves the check to Slow, and Enter closes
// with OK.
TEST_F(DialogTest, StandardControlsFromAResourceScriptThroughTheKeyboard) {
  StandardValues values;
  g_values = &values;
  int focusAfterTab = 0;
  rec.onInit = [&](HWND dlg) {
    // The keys are sent in stages. PressKey only queues, so each further zero timer gives the
    // modal loop a turn to serve the keys before the next stage looks at their effect.
    QTimer::singleShot(0, [&, dlg] {
      // The edit has the focus with its text selected: typing replaces it.
      PressKey(dlg, Qt::Key_4);
      PressKey(dlg, Qt::Key_2);
      PressKey(dlg, Qt::Key_C, Qt::AltModifier);  // the check box's mnemonic clicks it
      PressKey(dlg, Qt::Key_Tab);                  // into the radio group: the checked one
      QTimer::singleShot(0, [&, dlg] {
        // Stored and compared after the dialog has closed, between the Tab that should produce it
        // and the Down that changes it.
        focusAfterTab = FocusId();
        PressKey(dlg, Qt::Key_Down);  // the next radio button of the group, checked
        QTimer::singleShot(0, [&, dlg] {
          SavePicture(dlg, "DialogTest_StandardControls");
          PressKey(dlg, Qt::Key_Return);
        });
      });
    });
  };
  INT_PTR r = DialogBoxParamA(Module(), MAKEINTRESOURCE(IDD_STANDARD), nullptr, StandardProc, 0);
  // Reset before the checks, since values goes out of scope with this test.
  g_values = nullptr;
  EXPECT_EQ(r, IDOK);
  EXPECT_STREQ(values.text, "42");
  EXPECT_EQ(values.check, 1u);
  EXPECT_EQ(focusAfterTab, IDC_STD_FAST);
  EXPECT_EQ(values.fast, 0u);
  EXPECT_EQ(values.slow, 1u);
}

// Compares the numbers the resource compiler wrote for style names with the values of the C++
// headers. Each control of the IDD_CONSTANTS dialog carries one constant as its style, so a
// disagreement shows up under that constant's name.
TEST(DialogResources, StyleConstantsOfTheResourceCompilerMatchTheHeaders) {
  struct Constant {
    const char* name;
    DWORD value;
    // True for the WS_EX_ names, whose value is found in the item's extended style and not in its
    // style.
    bool extended;
  };
  // Matched with the dialog's controls by position, so both lists must have the same order. A
  // constant added here needs its control at the same place in the resource.
  const Constant constants[] = {
    {"BS_3STATE", static_cast<DWORD>(BS_3STATE), false},
    {"BS_AUTO3STATE", static_cast<DWORD>(BS_AUTO3STATE), false},
    {"BS_AUTOCHECKBOX", static_cast<DWORD>(BS_AUTOCHECKBOX), false},
    {"BS_AUTORADIOBUTTON", static_cast<DWORD>(BS_AUTORADIOBUTTON), false},
    {"BS_BITMAP", static_cast<DWORD>(BS_BITMAP), false},
    {"BS_BOTTOM", static_cast<DWORD>(BS_BOTTOM), false},
    {"BS_CENTER", static_cast<DWORD>(BS_CENTER), false},
    {"BS_CHECKBOX", static_cast<DWORD>(BS_CHECKBOX), false},
    {"BS_DEFPUSHBUTTON", static_cast<DWORD>(BS_DEFPUSHBUTTON), false},
    {"BS_FLAT", static_cast<DWORD>(BS_FLAT), false},
    {"BS_GROUPBOX", static_cast<DWORD>(BS_GROUPBOX), false},
    {"BS_ICON", static_cast<DWORD>(BS_ICON), false},
    {"BS_LEFT", static_cast<DWORD>(BS_LEFT), false},
    {"BS_LEFTTEXT", static_cast<DWORD>(BS_LEFTTEXT), false},
    {"BS_MULTILINE", static_cast<DWORD>(BS_MULTILINE), false},
    {"BS_NOTIFY", static_cast<DWORD>(BS_NOTIFY), false},
    {"BS_OWNERDRAW", static_cast<DWORD>(BS_OWNERDRAW), false},
    {"BS_PUSHBOX", static_cast<DWORD>(BS_PUSHBOX), false},
    {"BS_PUSHBUTTON", static_cast<DWORD>(BS_PUSHBUTTON), false},
    {"BS_PUSHLIKE", static_cast<DWORD>(BS_PUSHLIKE), false},
    {"BS_RADIOBUTTON", static_cast<DWORD>(BS_RADIOBUTTON), false},
    {"BS_RIGHT", static_cast<DWORD>(BS_RIGHT), false},
    {"BS_RIGHTBUTTON", static_cast<DWORD>(BS_RIGHTBUTTON), false},
    {"BS_TEXT", static_cast<DWORD>(BS_TEXT), false},
    {"BS_TOP", static_cast<DWORD>(BS_TOP), false},
    {"BS_TYPEMASK", static_cast<DWORD>(BS_TYPEMASK), false},
    {"BS_USERBUTTON", static_cast<DWORD>(BS_USERBUTTON), false},
    {"BS_VCENTER", static_cast<DWORD>(BS_VCENTER), false},
    {"CBS_AUTOHSCROLL", static_cast<DWORD>(CBS_AUTOHSCROLL), false},
    {"CBS_DISABLENOSCROLL", static_cast<DWORD>(CBS_DISABLENOSCROLL), false},
    {"CBS_DROPDOWN", static_cast<DWORD>(CBS_DROPDOWN), false},
    {"CBS_DROPDOWNLIST", static_cast<DWORD>(CBS_DROPDOWNLIST), false},
    {"CBS_HASSTRINGS", static_cast<DWORD>(CBS_HASSTRINGS), false},
    {"CBS_LOWERCASE", static_cast<DWORD>(CBS_LOWERCASE), false},
    {"CBS_NOINTEGRALHEIGHT", static_cast<DWORD>(CBS_NOINTEGRALHEIGHT), false},
    {"CBS_OEMCONVERT", static_cast<DWORD>(CBS_OEMCONVERT), false},
    {"CBS_OWNERDRAWFIXED", static_cast<DWORD>(CBS_OWNERDRAWFIXED), false},
    {"CBS_OWNERDRAWVARIABLE", static_cast<DWORD>(CBS_OWNERDRAWVARIABLE), false},
    {"CBS_SIMPLE", static_cast<DWORD>(CBS_SIMPLE), false},
    {"CBS_SORT", static_cast<DWORD>(CBS_SORT), false},
    {"CBS_UPPERCASE", static_cast<DWORD>(CBS_UPPERCASE), false},
    {"DS_3DLOOK", static_cast<DWORD>(DS_3DLOOK), false},
    {"DS_ABSALIGN", static_cast<DWORD>(DS_ABSALIGN), false},
    {"DS_CENTER", static_cast<DWORD>(DS_CENTER), false},
    {"DS_CENTERMOUSE", static_cast<DWORD>(DS_CENTERMOUSE), false},
    {"DS_CONTEXTHELP", static_cast<DWORD>(DS_CONTEXTHELP), false},
    {"DS_CONTROL", static_cast<DWORD>(DS_CONTROL), false},
    {"DS_FIXEDSYS", static_cast<DWORD>(DS_FIXEDSYS), false},
    {"DS_LOCALEDIT", static_cast<DWORD>(DS_LOCALEDIT), false},
    {"DS_MODALFRAME", static_cast<DWORD>(DS_MODALFRAME), false},
    {"DS_NOFAILCREATE", static_cast<DWORD>(DS_NOFAILCREATE), false},
    {"DS_NOIDLEMSG", static_cast<DWORD>(DS_NOIDLEMSG), false},
    {"DS_SETFONT", static_cast<DWORD>(DS_SETFONT), false},
    {"DS_SETFOREGROUND", static_cast<DWORD>(DS_SETFOREGROUND), false},
    {"DS_SHELLFONT", static_cast<DWORD>(DS_SHELLFONT), false},
    {"DS_SYSMODAL", static_cast<DWORD>(DS_SYSMODAL), false},
    {"ES_AUTOHSCROLL", static_cast<DWORD>(ES_AUTOHSCROLL), false},
    {"ES_AUTOVSCROLL", static_cast<DWORD>(ES_AUTOVSCROLL), false},
    {"ES_CENTER", static_cast<DWORD>(ES_CENTER), false},
    {"ES_LEFT", static_cast<DWORD>(ES_LEFT), false},
    {"ES_LOWERCASE", static_cast<DWORD>(ES_LOWERCASE), false},
    {"ES_MULTILINE", static_cast<DWORD>(ES_MULTILINE), false},
    {"ES_NOHIDESEL", static_cast<DWORD>(ES_NOHIDESEL), false},
    {"ES_NUMBER", static_cast<DWORD>(ES_NUMBER), false},
    {"ES_OEMCONVERT", static_cast<DWORD>(ES_OEMCONVERT), false},
    {"ES_PASSWORD", static_cast<DWORD>(ES_PASSWORD), false},
    {"ES_READONLY", static_cast<DWORD>(ES_READONLY), false},
    {"ES_RIGHT", static_cast<DWORD>(ES_RIGHT), false},
    {"ES_UPPERCASE", static_cast<DWORD>(ES_UPPERCASE), false},
    {"ES_WANTRETURN", static_cast<DWORD>(ES_WANTRETURN), false},
    {"LBS_COMBOBOX", static_cast<DWORD>(LBS_COMBOBOX), false},
    {"LBS_DISABLENOSCROLL", static_cast<DWORD>(LBS_DISABLENOSCROLL), false},
    {"LBS_EXTENDEDSEL", static_cast<DWORD>(LBS_EXTENDEDSEL), false},
    {"LBS_HASSTRINGS", static_cast<DWORD>(LBS_HASSTRINGS), false},
    {"LBS_MULTICOLUMN", static_cast<DWORD>(LBS_MULTICOLUMN), false},
    {"LBS_MULTIPLESEL", static_cast<DWORD>(LBS_MULTIPLESEL), false},
    {"LBS_NODATA", static_cast<DWORD>(LBS_NODATA), false},
    {"LBS_NOINTEGRALHEIGHT", static_cast<DWORD>(LBS_NOINTEGRALHEIGHT), false},
    {"LBS_NOREDRAW", static_cast<DWORD>(LBS_NOREDRAW), false},
    {"LBS_NOSEL", static_cast<DWORD>(LBS_NOSEL), false},
    {"LBS_NOTIFY", static_cast<DWORD>(LBS_NOTIFY), false},
    {"LBS_OWNERDRAWFIXED", static_cast<DWORD>(LBS_OWNERDRAWFIXED), false},
    {"LBS_OWNERDRAWVARIABLE", static_cast<DWORD>(LBS_OWNERDRAWVARIABLE), false},
    {"LBS_SORT", static_cast<DWORD>(LBS_SORT), false},
    {"LBS_STANDARD", static_cast<DWORD>(LBS_STANDARD), false},
    {"LBS_USETABSTOPS", static_cast<DWORD>(LBS_USETABSTOPS), false},
    {"LBS_WANTKEYBOARDINPUT", static_cast<DWORD>(LBS_WANTKEYBOARDINPUT), false},
    {"LVS_AUTOARRANGE", static_cast<DWORD>(LVS_AUTOARRANGE), false},
    {"LVS_EDITLABELS", static_cast<DWORD>(LVS_EDITLABELS), false},
    {"LVS_ICON", static_cast<DWORD>(LVS_ICON), false},
    {"LVS_LIST", static_cast<DWORD>(LVS_LIST), false},
    {"LVS_NOCOLUMNHEADER", static_cast<DWORD>(LVS_NOCOLUMNHEADER), false},
    {"LVS_NOLABELWRAP", static_cast<DWORD>(LVS_NOLABELWRAP), false},
    {"LVS_NOSCROLL", static_cast<DWORD>(LVS_NOSCROLL), false},
    {"LVS_NOSORTHEADER", static_cast<DWORD>(LVS_NOSORTHEADER), false},
    {"LVS_OWNERDATA", static_cast<DWORD>(LVS_OWNERDATA), false},
    {"LVS_REPORT", static_cast<DWORD>(LVS_REPORT), false},
    {"LVS_SHAREIMAGELISTS", static_cast<DWORD>(LVS_SHAREIMAGELISTS), false},
    {"LVS_SHOWSELALWAYS", static_cast<DWORD>(LVS_SHOWSELALWAYS), false},
    {"LVS_SINGLESEL", static_cast<DWORD>(LVS_SINGLESEL), false},
    {"LVS_SMALLICON", static_cast<DWORD>(LVS_SMALLICON), false},
    {"LVS_SORTASCENDING", static_cast<DWORD>(LVS_SORTASCENDING), false},
    {"LVS_SORTDESCENDING", static_cast<DWORD>(LVS_SORTDESCENDING), false},
    {"PBS_SMOOTH", static_cast<DWORD>(PBS_SMOOTH), false},
    {"PBS_VERTICAL", static_cast<DWORD>(PBS_VERTICAL), false},
    {"SS_BITMAP", static_cast<DWORD>(SS_BITMAP), false},
    {"SS_BLACKFRAME", static_cast<DWORD>(SS_BLACKFRAME), false},
    {"SS_BLACKRECT", static_cast<DWORD>(SS_BLACKRECT), false},
    {"SS_CENTER", static_cast<DWORD>(SS_CENTER), false},
    {"SS_CENTERIMAGE", static_cast<DWORD>(SS_CENTERIMAGE), false},
    {"SS_ENDELLIPSIS", static_cast<DWORD>(SS_ENDELLIPSIS), false},
    {"SS_ETCHEDFRAME", static_cast<DWORD>(SS_ETCHEDFRAME), false},
    {"SS_ETCHEDHORZ", static_cast<DWORD>(SS_ETCHEDHORZ), false},
    {"SS_ETCHEDVERT", static_cast<DWORD>(SS_ETCHEDVERT), false},
    {"SS_GRAYFRAME", static_cast<DWORD>(SS_GRAYFRAME), false},
    {"SS_GRAYRECT", static_cast<DWORD>(SS_GRAYRECT), false},
    {"SS_ICON", static_cast<DWORD>(SS_ICON), false},
    {"SS_LEFT", static_cast<DWORD>(SS_LEFT), false},
    {"SS_LEFTNOWORDWRAP", static_cast<DWORD>(SS_LEFTNOWORDWRAP), false},
    {"SS_NOPREFIX", static_cast<DWORD>(SS_NOPREFIX), false},
    {"SS_NOTIFY", static_cast<DWORD>(SS_NOTIFY), false},
    {"SS_OWNERDRAW", static_cast<DWORD>(SS_OWNERDRAW), false},
    {"SS_REALSIZEIMAGE", static_cast<DWORD>(SS_REALSIZEIMAGE), false},
    {"SS_RIGHT", static_cast<DWORD>(SS_RIGHT), false},
    {"SS_RIGHTJUST", static_cast<DWORD>(SS_RIGHTJUST), false},
    {"SS_SIMPLE", static_cast<DWORD>(SS_SIMPLE), false},
    {"SS_SUNKEN", static_cast<DWORD>(SS_SUNKEN), false},
    {"SS_TYPEMASK", static_cast<DWORD>(SS_TYPEMASK), false},
    {"SS_WHITEFRAME", static_cast<DWORD>(SS_WHITEFRAME), false},
    {"SS_WHITERECT", static_cast<DWORD>(SS_WHITERECT), false},
    {"TBS_AUTOTICKS", static_cast<DWORD>(TBS_AUTOTICKS), false},
    {"TBS_BOTH", static_cast<DWORD>(TBS_BOTH), false},
    {"TBS_BOTTOM", static_cast<DWORD>(TBS_BOTTOM), false},
    {"TBS_ENABLESELRANGE", static_cast<DWORD>(TBS_ENABLESELRANGE), false},
    {"TBS_FIXEDLENGTH", static_cast<DWORD>(TBS_FIXEDLENGTH), false},
    {"TBS_HORZ", static_cast<DWORD>(TBS_HORZ), false},
    {"TBS_LEFT", static_cast<DWORD>(TBS_LEFT), false},
    {"TBS_NOTHUMB", static_cast<DWORD>(TBS_NOTHUMB), false},
    {"TBS_NOTICKS", static_cast<DWORD>(TBS_NOTICKS), false},
    {"TBS_RIGHT", static_cast<DWORD>(TBS_RIGHT), false},
    {"TBS_TOOLTIPS", static_cast<DWORD>(TBS_TOOLTIPS), false},
    {"TBS_TOP", static_cast<DWORD>(TBS_TOP), false},
    {"TBS_VERT", static_cast<DWORD>(TBS_VERT), false},
    {"TVS_CHECKBOXES", static_cast<DWORD>(TVS_CHECKBOXES), false},
    {"TVS_DISABLEDRAGDROP", static_cast<DWORD>(TVS_DISABLEDRAGDROP), false},
    {"TVS_EDITLABELS", static_cast<DWORD>(TVS_EDITLABELS), false},
    {"TVS_FULLROWSELECT", static_cast<DWORD>(TVS_FULLROWSELECT), false},
    {"TVS_HASBUTTONS", static_cast<DWORD>(TVS_HASBUTTONS), false},
    {"TVS_HASLINES", static_cast<DWORD>(TVS_HASLINES), false},
    {"TVS_LINESATROOT", static_cast<DWORD>(TVS_LINESATROOT), false},
    {"TVS_NOTOOLTIPS", static_cast<DWORD>(TVS_NOTOOLTIPS), false},
    {"TVS_SHOWSELALWAYS", static_cast<DWORD>(TVS_SHOWSELALWAYS), false},
    {"TVS_SINGLEEXPAND", static_cast<DWORD>(TVS_SINGLEEXPAND), false},
    {"TVS_TRACKSELECT", static_cast<DWORD>(TVS_TRACKSELECT), false},
    {"UDS_ALIGNLEFT", static_cast<DWORD>(UDS_ALIGNLEFT), false},
    {"UDS_ALIGNRIGHT", static_cast<DWORD>(UDS_ALIGNRIGHT), false},
    {"UDS_ARROWKEYS", static_cast<DWORD>(UDS_ARROWKEYS), false},
    {"UDS_AUTOBUDDY", static_cast<DWORD>(UDS_AUTOBUDDY), false},
    {"UDS_HORZ", static_cast<DWORD>(UDS_HORZ), false},
    {"UDS_HOTTRACK", static_cast<DWORD>(UDS_HOTTRACK), false},
    {"UDS_NOTHOUSANDS", static_cast<DWORD>(UDS_NOTHOUSANDS), false},
    {"UDS_SETBUDDYINT", static_cast<DWORD>(UDS_SETBUDDYINT), false},
    {"UDS_WRAP", static_cast<DWORD>(UDS_WRAP), false},
    {"WS_BORDER", static_cast<DWORD>(WS_BORDER), false},
    {"WS_CAPTION", static_cast<DWORD>(WS_CAPTION), false},
    {"WS_CHILD", static_cast<DWORD>(WS_CHILD), false},
    {"WS_CHILDWINDOW", static_cast<DWORD>(WS_CHILDWINDOW), false},
    {"WS_CLIPCHILDREN", static_cast<DWORD>(WS_CLIPCHILDREN), false},
    {"WS_CLIPSIBLINGS", static_cast<DWORD>(WS_CLIPSIBLINGS), false},
    {"WS_DISABLED", static_cast<DWORD>(WS_DISABLED), false},
    {"WS_DLGFRAME", static_cast<DWORD>(WS_DLGFRAME), false},
    {"WS_EX_ACCEPTFILES", static_cast<DWORD>(WS_EX_ACCEPTFILES), true},
    {"WS_EX_APPWINDOW", static_cast<DWORD>(WS_EX_APPWINDOW), true},
    {"WS_EX_CLIENTEDGE", static_cast<DWORD>(WS_EX_CLIENTEDGE), true},
    {"WS_EX_CONTEXTHELP", static_cast<DWORD>(WS_EX_CONTEXTHELP), true},
    {"WS_EX_CONTROLPARENT", static_cast<DWORD>(WS_EX_CONTROLPARENT), true},
    {"WS_EX_DLGMODALFRAME", static_cast<DWORD>(WS_EX_DLGMODALFRAME), true},
    {"WS_EX_LAYERED", static_cast<DWORD>(WS_EX_LAYERED), true},
    {"WS_EX_LEFT", static_cast<DWORD>(WS_EX_LEFT), true},
    {"WS_EX_LEFTSCROLLBAR", static_cast<DWORD>(WS_EX_LEFTSCROLLBAR), true},
    {"WS_EX_LTRREADING", static_cast<DWORD>(WS_EX_LTRREADING), true},
    {"WS_EX_MDICHILD", static_cast<DWORD>(WS_EX_MDICHILD), true},
    {"WS_EX_NOACTIVATE", static_cast<DWORD>(WS_EX_NOACTIVATE), true},
    {"WS_EX_NOPARENTNOTIFY", static_cast<DWORD>(WS_EX_NOPARENTNOTIFY), true},
    {"WS_EX_OVERLAPPEDWINDOW", static_cast<DWORD>(WS_EX_OVERLAPPEDWINDOW), true},
    {"WS_EX_PALETTEWINDOW", static_cast<DWORD>(WS_EX_PALETTEWINDOW), true},
    {"WS_EX_RIGHT", static_cast<DWORD>(WS_EX_RIGHT), true},
    {"WS_EX_RIGHTSCROLLBAR", static_cast<DWORD>(WS_EX_RIGHTSCROLLBAR), true},
    {"WS_EX_RTLREADING", static_cast<DWORD>(WS_EX_RTLREADING), true},
    {"WS_EX_STATICEDGE", static_cast<DWORD>(WS_EX_STATICEDGE), true},
    {"WS_EX_TOOLWINDOW", static_cast<DWORD>(WS_EX_TOOLWINDOW), true},
    {"WS_EX_TOPMOST", static_cast<DWORD>(WS_EX_TOPMOST), true},
    {"WS_EX_TRANSPARENT", static_cast<DWORD>(WS_EX_TRANSPARENT), true},
    {"WS_EX_WINDOWEDGE", static_cast<DWORD>(WS_EX_WINDOWEDGE), true},
    {"WS_GROUP", static_cast<DWORD>(WS_GROUP), false},
    {"WS_HSCROLL", static_cast<DWORD>(WS_HSCROLL), false},
    {"WS_ICONIC", static_cast<DWORD>(WS_ICONIC), false},
    {"WS_MAXIMIZE", static_cast<DWORD>(WS_MAXIMIZE), false},
    {"WS_MAXIMIZEBOX", static_cast<DWORD>(WS_MAXIMIZEBOX), false},
    {"WS_MINIMIZE", static_cast<DWORD>(WS_MINIMIZE), false},
    {"WS_MINIMIZEBOX", static_cast<DWORD>(WS_MINIMIZEBOX), false},
    {"WS_OVERLAPPED", static_cast<DWORD>(WS_OVERLAPPED), false},
    {"WS_OVERLAPPEDWINDOW", static_cast<DWORD>(WS_OVERLAPPEDWINDOW), false},
    {"WS_POPUP", static_cast<DWORD>(WS_POPUP), false},
    {"WS_POPUPWINDOW", static_cast<DWORD>(WS_POPUPWINDOW), false},
    {"WS_SIZEBOX", static_cast<DWORD>(WS_SIZEBOX), false},
    {"WS_SYSMENU", static_cast<DWORD>(WS_SYSMENU), false},
    {"WS_TABSTOP", static_cast<DWORD>(WS_TABSTOP), false},
    {"WS_THICKFRAME", static_cast<DWORD>(WS_THICKFRAME), false},
    {"WS_TILED", static_cast<DWORD>(WS_TILED), false},
    {"WS_TILEDWINDOW", static_cast<DWORD>(WS_TILEDWINDOW), false},
    {"WS_VISIBLE", static_cast<DWORD>(WS_VISIBLE), false},
    {"WS_VSCROLL", static_cast<DWORD>(WS_VSCROLL), false},
  };
  HMODULE mod = Module();
  HRSRC r = FindResourceA(mod, MAKEINTRESOURCE(IDD_CONSTANTS), RT_DIALOG);
  ASSERT_NE(r, nullptr);
  kxdlg::DialogDesc d;
  // The template is parsed and no dialog is created from it, so the styles are compared as stored,
  // before window creation could alter them. The resource size is passed along as the length of
  // the data.
  ASSERT_TRUE(kxdlg::ParseTemplate(static_cast<LPCDLGTEMPLATEA>(LockResource(LoadResource(mod, r))),
                                   SizeofResource(mod, r), d));
  // Fatal on purpose: with unequal counts the loop below could index past the table, and the names
  // would no longer fit the values.
  ASSERT_EQ(d.items.size(), std::size(constants));
  for (size_t i = 0; i < d.items.size(); ++i) {
    const Constant& c = constants[i];
    EXPECT_EQ(c.extended ? d.items[i].exStyle : d.items[i].style, c.value) << c.name;
  }
}

namespace {
// The brush ColourProc hands out. While it is null the procedure answers FALSE and the dialog
// paints its default background. The test creates and deletes the brush.
HBRUSH g_dialogBrush = nullptr;
// WM_CTLCOLORDLG is one of the messages whose result a dialog procedure returns directly, so the
// brush handle itself is the return value.
INT_PTR ColourProc(HWND, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_CTLCOLORDLG && g_dialogBrush) return reinterpret_cast<INT_PTR>(g_dialogBrush);
  return FALSE;
}
}  // namespace

// Opens the same dialog twice, first with the default background and then with a brush of its own,
// and checks its position and one pixel each time.
TEST_F(DialogTest, BackgroundComesFromWmCtlColorDlgAndDsCenterCentresOnTheOwner) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "KxTestCentreOwner";
  RegisterClassExA(&wc);
  HWND owner = CreateWindowExA(0, "KxTestCentreOwner", "Owner", WS_POPUP | WS_VISIBLE, 100, 80, 600, 400, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  // 0xFFFFFFFF: the dialog's default brush.
  for (COLORREF colour : {static_cast<COLORREF>(0xFFFFFFFF), RGB(12, 200, 34)}) {
    // Set before the dialog is created, so that its first painting already finds the brush. RGB
    // leaves the top byte zero, so the marker 0xFFFFFFFF cannot be a real colour.
    g_dialogBrush = colour == 0xFFFFFFFF ? nullptr : CreateSolidBrush(colour);
    HWND dlg = CreateDialogParamA(Module(), MAKEINTRESOURCE(IDD_STANDARD), owner, ColourProc, 0);
    ASSERT_NE(dlg, nullptr);
    // Showing, updating and pumping together see to it that the background has been painted before
    // the surface is read.
    ShowWindow(dlg, SW_SHOW);
    UpdateWindow(dlg);
    Pump(dlg);
    // DS_CENTER: the dialog's middle is the owner's middle.
    RECT d{}, o{};
    GetWindowRect(dlg, &d);
    GetWindowRect(owner, &o);
    // The owner spans 100 to 700 and 80 to 480, so its middle is (400, 280). One pixel of slack
    // allows for a dialog of odd size, which cannot be centred exactly.
    EXPECT_LE(std::abs((d.left + d.right) / 2 - (o.left + o.right) / 2), 1);
    EXPECT_LE(std::abs((d.top + d.bottom) / 2 - (o.top + o.bottom) / 2), 1);
    // A client pixel away from the controls, byte for byte.
    QImage surface = kxuser::SurfaceImage(dlg);
    POINT origin = kxuser::ClientOrigin(dlg);
    RECT client{};
    GetClientRect(dlg, &client);
    // The pixel lies three in from the lower right corner of the client area. The client origin is
    // added because the surface image also covers the frame and caption.
    QRgb px = surface.pixel(origin.x + client.right - 3, origin.y + client.bottom - 3);
    COLORREF expected = colour == 0xFFFFFFFF ? GetSysColor(COLOR_3DFACE) : colour;
    EXPECT_EQ(qRed(px), GetRValue(expected));
    EXPECT_EQ(qGreen(px), GetGValue(expected));
    EXPECT_EQ(qBlue(px), GetBValue(expected));
    // The dialog goes first, as it may still ask for the brush while it exists. The pointer is
    // then cleared so that the next round does not hand out a deleted brush.
    DestroyWindow(dlg);
    if (g_dialogBrush) DeleteObject(g_dialogBrush);
    g_dialogBrush = nullptr;
  }
  DestroyWindow(owner);
}
