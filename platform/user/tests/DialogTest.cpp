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

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DialogTestControls.h"
#include "data/dialog_ids.h"

namespace {

constexpr DWORD kTypeMask = 0x0F, kPush = 0, kDefPush = 1, kAutoCheck = 3, kAutoRadio = 9;

HMODULE Module() { return GetModuleHandleA("platform_user_tests"); }

// ---- the tests' controls ------------------------------------------------------------------
LRESULT TestButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  DWORD type = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & kTypeMask;
  switch (msg) {
    case WM_GETDLGCODE:
      if (type == kDefPush) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (type == kPush) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (type == kAutoRadio) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      return DLGC_BUTTON;
    case BM_SETSTYLE: {
      LONG style = GetWindowLongA(hwnd, GWL_STYLE);
      SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>((style & ~kTypeMask) | (wParam & kTypeMask)));
      return 0;
    }
    case BM_GETCHECK:
      return GetWindowLongPtrA(hwnd, GWLP_USERDATA);
    case BM_SETCHECK:
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(wParam));
      return 0;
    case BM_CLICK:
    case WM_LBUTTONUP: {
      if (type == kAutoCheck) SetWindowLongPtrA(hwnd, GWLP_USERDATA, !GetWindowLongPtrA(hwnd, GWLP_USERDATA));
      if (type == kAutoRadio) {
        // Checks itself and clears the other radio buttons of its group.
        HWND parent = GetParent(hwnd);
        for (HWND c = GetNextDlgGroupItem(parent, hwnd, FALSE); c && c != hwnd; c = GetNextDlgGroupItem(parent, c, FALSE))
          SendMessageA(c, BM_SETCHECK, BST_UNCHECKED, 0);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, BST_CHECKED);
      }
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
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_CHAR: {
      char text[256] = {};
      GetWindowTextA(hwnd, text, sizeof text);
      size_t n = std::strlen(text);
      if (wParam >= 32 && n + 1 < sizeof text) {
        text[n] = static_cast<char>(wParam);
        SetWindowTextA(hwnd, text);
      }
      return 0;
    }
    case EM_SETSEL:
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(lParam) == -1 ? 1 : 0);
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

LRESULT TestStaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_GETDLGCODE) return DLGC_STATIC;
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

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
    if (!dlg || !IsWindow(dlg) || !IsDialogMessageA(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
}

// A key pressed and released on the dialog's view (modifiers pressed around it).
void PressKey(HWND dlg, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWidget* view = kxuser::ViewOf(GetAncestor(dlg, GA_ROOT));
  ASSERT_NE(view, nullptr);
  QTest::keyClick(view, key, mods);
}

void SavePicture(HWND hwnd, const char* name) {
  QDir().mkpath(KX_BINARY_DIR "/test-output");
  QImage image = kxuser::ComposeWindow(hwnd);
  EXPECT_FALSE(image.isNull());
  EXPECT_TRUE(image.save(QString(KX_BINARY_DIR "/test-output/") + name + ".png"));
}

int FocusId() {
  HWND f = GetFocus();
  return f ? GetDlgCtrlID(f) : 0;
}

struct Recorder {
  std::vector<int> commands;
  bool endOnCommand = false;
  std::function<void(HWND)> onInit;
};
Recorder* g_recorder = nullptr;

INT_PTR RecordingProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      if (g_recorder && g_recorder->onInit) g_recorder->onInit(dlg);
      return TRUE;
    case WM_COMMAND:
      if (g_recorder) g_recorder->commands.push_back(LOWORD(wParam));
      if (g_recorder && g_recorder->endOnCommand && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
        EndDialog(dlg, LOWORD(wParam));
      return TRUE;
    default:
      (void)lParam;
      return FALSE;
  }
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDialogTestControls();
    g_recorder = &rec;
  }
  void TearDown() override {
    g_recorder = nullptr;
    Pump(nullptr);
  }
  HWND Modeless() {
    HWND dlg = CreateDialogParamA(Module(), MAKEINTRESOURCE(IDD_KEYS), nullptr, RecordingProc, 0);
    EXPECT_NE(dlg, nullptr);
    Pump(dlg);
    return dlg;
  }
  Recorder rec;
};

}  // namespace

TEST_F(DialogTest, TabAndShiftTabFollowTheTabStopsAndSkipDisabledControls) {
  HWND dlg = Modeless();
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(FocusId(), IDC_NAME) << "WM_INITDIALOG answered TRUE: the first tab stop has the focus";
  EXPECT_EQ(GetWindowLongPtrA(GetDlgItem(dlg, IDC_NAME), GWLP_USERDATA), 1) << "its text is selected";
  struct Step {
    Qt::KeyboardModifiers mods;
    int focus;
  };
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
  EXPECT_EQ(GetNextDlgTabItem(dlg, nullptr, TRUE), GetDlgItem(dlg, IDCANCEL));
  EXPECT_TRUE(rec.commands.empty());
  DestroyWindow(dlg);
}

TEST_F(DialogTest, ArrowsMoveWithinTheGroupAndCheckRadioButtons) {
  HWND dlg = Modeless();
  ASSERT_NE(dlg, nullptr);
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDC_RADIO1)), TRUE);
  ASSERT_EQ(FocusId(), IDC_RADIO1);
  struct Step {
    Qt::Key key;
    int focus;
  };
  const Step steps[] = {{Qt::Key_Down, IDC_RADIO2}, {Qt::Key_Right, IDC_RADIO3}, {Qt::Key_Down, IDC_RADIO1},
                        {Qt::Key_Up, IDC_RADIO3}, {Qt::Key_Left, IDC_RADIO2}};
  for (const Step& s : steps) {
    PressKey(dlg, s.key);
    Pump(dlg);
    EXPECT_EQ(FocusId(), s.focus);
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
  EXPECT_EQ(SendMessageA(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
  struct Step {
    int focus;  // 0: leave it
    Qt::Key key;
    int command;
  };
  const Step steps[] = {
      {IDC_NAME, Qt::Key_Return, IDOK},      // the default button
      {IDCANCEL, Qt::Key_Return, IDCANCEL},  // a focused push button is the default for the while
      {IDC_CHECK, Qt::Key_Escape, IDCANCEL},
  };
  for (const Step& s : steps) {
    rec.commands.clear();
    SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, s.focus)), TRUE);
    PressKey(dlg, s.key);
    Pump(dlg);
    ASSERT_EQ(rec.commands.size(), 1u);
    EXPECT_EQ(rec.commands[0], s.command);
  }
  // The default look follows the focus among push buttons.
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDCANCEL)), TRUE);
  EXPECT_EQ(GetWindowLongA(GetDlgItem(dlg, IDCANCEL), GWL_STYLE) & kTypeMask, kDefPush);
  EXPECT_EQ(GetWindowLongA(GetDlgItem(dlg, IDOK), GWL_STYLE) & kTypeMask, kPush);
  SendMessageA(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDC_NAME)), TRUE);
  EXPECT_EQ(GetWindowLongA(GetDlgItem(dlg, IDOK), GWL_STYLE) & kTypeMask, kDefPush);
  EXPECT_EQ(GetWindowLongA(GetDlgItem(dlg, IDCANCEL), GWL_STYLE) & kTypeMask, kPush);

  // DM_SETDEFID moves the default; a disabled default button gives no command.
  SendMessageA(dlg, DM_SETDEFID, IDC_APPLY, 0);
  EXPECT_EQ(LOWORD(SendMessageA(dlg, DM_GETDEFID, 0, 0)), IDC_APPLY);
  rec.commands.clear();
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
  EXPECT_EQ(rec.commands.back(), IDC_RADIO2);
  DestroyWindow(dlg);
}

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
  INT_PTR innerResult = 0;
  rec.endOnCommand = true;
  rec.onInit = [&](HWND dlg) {
    open.push_back(dlg);
    ownerEnabled.push_back(IsWindowEnabled(owner) != 0);
    const size_t depth = open.size();
    QTimer::singleShot(0, [&, dlg, depth] {
      if (depth < 3) {
        // Inside this dialog's loop, the next one (its owner is this dialog).
        INT_PTR r = DialogBoxParamA(Module(), MAKEINTRESOURCE(IDD_KEYS), dlg, RecordingProc, 0);
        if (depth == 1) innerResult = r;
        EXPECT_TRUE(IsWindowEnabled(dlg)) << "the inner loop gave its owner back";
        EXPECT_FALSE(IsWindowEnabled(owner));
        if (depth == 2) {
          EndDialog(dlg, 42);  // from outside its own handler: the loop ends on the next look
          return;
        }
        PressKey(dlg, Qt::Key_Escape);
        return;
      }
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

TEST_F(DialogTest, EndDialogInInitDialogEndsBeforeTheLoopAndBadTemplatesFail) {
  rec.onInit = [](HWND dlg) { EndDialog(dlg, 7); };
  EXPECT_EQ(DialogBoxParamA(Module(), MAKEINTRESOURCE(IDD_KEYS), nullptr, RecordingProc, 0), 7);
  EXPECT_EQ(DialogBoxParamA(Module(), MAKEINTRESOURCE(4242), nullptr, RecordingProc, 0), -1);
  EXPECT_EQ(CreateDialogParamA(Module(), "NOSUCHDIALOG", nullptr, RecordingProc, 0), nullptr);
  EXPECT_FALSE(EndDialog(nullptr, 1));
}

namespace {

// A classic template built in memory: a caption and two controls, without a font.
std::vector<BYTE> MemoryTemplate() {
  std::vector<BYTE> t;
  auto u16 = [&t](unsigned v) {
    t.push_back(static_cast<BYTE>(v & 0xFF));
    t.push_back(static_cast<BYTE>(v >> 8));
  };
  auto u32 = [&](DWORD v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  auto text = [&](const char* s) {
    for (; *s; ++s) u16(static_cast<unsigned char>(*s));
    u16(0);
  };
  u32(WS_POPUP | WS_CAPTION | WS_VISIBLE);
  u32(0);
  u16(2);
  for (int v : {0, 0, 160, 80}) u16(static_cast<unsigned>(v));
  u16(0);  // menu
  u16(0);  // class
  text("In memory");
  struct Item {
    const char* cls;
    const char* text;
    int id, x, y, cx, cy;
    DWORD style;
  } items[] = {{"KxTestEdit", "", 300, 10, 10, 100, 12, WS_TABSTOP},
               {"KxTestButton", "OK", IDOK, 10, 40, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON}};
  for (const Item& it : items) {
    while (t.size() % 4) t.push_back(0);
    u32(WS_CHILD | WS_VISIBLE | it.style);
    u32(0);
    for (int v : {it.x, it.y, it.cx, it.cy}) u16(static_cast<unsigned>(v));
    u16(static_cast<unsigned>(it.id));
    text(it.cls);
    text(it.text);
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
  SelectObject(dc, old);
  DeleteDC(dc);
  bx = (s.cx / 26 + 1) / 2;
  by = tm.tmHeight;
}

}  // namespace

TEST_F(DialogTest, DialogUnitsComeFromThePatchedFontOfATemplateInMemory) {
  std::vector<BYTE> plain = MemoryTemplate();
  ASSERT_EQ(KxDialogTemplateSize(reinterpret_cast<LPCDLGTEMPLATEA>(plain.data())), plain.size());
  EXPECT_FALSE(KxGetDialogTemplateFont(reinterpret_cast<LPCDLGTEMPLATEA>(plain.data()), nullptr, nullptr));

  // Patched as a program does before creation: "Verdana", the negated size.
  std::vector<BYTE> patched = KxSetDialogTemplateFont(reinterpret_cast<LPCDLGTEMPLATEA>(plain.data()), "Verdana", -16);
  std::string face;
  short size = 0;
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
  auto font = reinterpret_cast<HFONT>(SendMessageA(big, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  LOGFONTA lf{};
  ASSERT_NE(GetObject(font, sizeof lf, &lf), 0);
  EXPECT_EQ(lf.lfHeight, 21) << "-16 points: a positive height of 16 * 96 / 72 pixels";
  EXPECT_STREQ(lf.lfFaceName, "Verdana");

  int bx = 0, by = 0;
  FontUnits(font, bx, by);
  RECT r{0, 0, 100, 80};
  ASSERT_TRUE(MapDialogRect(big, &r));
  EXPECT_EQ(r.right, (100 * bx + 2) / 4);
  EXPECT_EQ(r.bottom, (80 * by + 4) / 8);
  // Client area and controls are placed in those units.
  RECT client{};
  GetClientRect(big, &client);
  EXPECT_EQ(client.right, (160 * bx + 2) / 4);
  EXPECT_EQ(client.bottom, (80 * by + 4) / 8);
  RECT ok{};
  GetWindowRect(GetDlgItem(big, IDOK), &ok);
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
  struct Case {
    const char* text;
    BOOL isSigned;
    BOOL ok;
    UINT value;
  };
  const Case cases[] = {{"42", FALSE, TRUE, 42},          {"  -17 ", TRUE, TRUE, static_cast<UINT>(-17)},
                        {"-17", FALSE, FALSE, 0},         {"4294967295", FALSE, TRUE, 4294967295u},
                        {"4294967296", FALSE, FALSE, 0},  {"2147483648", TRUE, FALSE, 0},
                        {"-2147483648", TRUE, TRUE, 0x80000000u}, {"12a", FALSE, FALSE, 0},
                        {"", FALSE, FALSE, 0}};
  for (const Case& c : cases) {
    SetDlgItemTextA(dlg, IDC_NAME, c.text);
    BOOL ok = -1;
    EXPECT_EQ(GetDlgItemInt(dlg, IDC_NAME, &ok, c.isSigned), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  ASSERT_TRUE(SetDlgItemInt(dlg, IDC_NAME, static_cast<UINT>(-5), TRUE));
  char text[16] = {};
  EXPECT_EQ(GetDlgItemTextA(dlg, IDC_NAME, text, sizeof text), 2u);
  EXPECT_STREQ(text, "-5");
  ASSERT_TRUE(CheckRadioButton(dlg, IDC_RADIO1, IDC_RADIO3, IDC_RADIO2));
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_RADIO2), 1u);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_RADIO1), 0u);
  CheckDlgButton(dlg, IDC_CHECK, BST_CHECKED);
  EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_CHECK, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(GetDlgItem(dlg, 9999), nullptr);
  EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, IDC_RADIO3), FALSE), GetDlgItem(dlg, IDC_RADIO1));
  // WM_CLOSE asks for Cancel.
  rec.commands.clear();
  SendMessageA(dlg, WM_CLOSE, 0, 0);
  Pump(dlg);
  ASSERT_EQ(rec.commands.size(), 1u);
  EXPECT_EQ(rec.commands[0], IDCANCEL);
  SavePicture(dlg, "DialogTest_Keyboard");
  DestroyWindow(dlg);
}

namespace {
struct StandardValues {
  char text[32] = {};
  UINT check = 0, fast = 0, slow = 0;
};
StandardValues* g_values = nullptr;

INT_PTR StandardProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      CheckRadioButton(dlg, IDC_STD_FAST, IDC_STD_SLOW, IDC_STD_FAST);
      SetDlgItemInt(dlg, IDC_STD_VALUE, 1, FALSE);
      if (g_recorder && g_recorder->onInit) g_recorder->onInit(dlg);
      return TRUE;
    case WM_COMMAND:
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

TEST_F(DialogTest, StandardControlsFromAResourceScriptThroughTheKeyboard) {
  StandardValues values;
  g_values = &values;
  int focusAfterTab = 0;
  rec.onInit = [&](HWND dlg) {
    QTimer::singleShot(0, [&, dlg] {
      // The edit has the focus with its text selected: typing replaces it.
      PressKey(dlg, Qt::Key_4);
      PressKey(dlg, Qt::Key_2);
      PressKey(dlg, Qt::Key_C, Qt::AltModifier);  // the check box's mnemonic clicks it
      PressKey(dlg, Qt::Key_Tab);                  // into the radio group: the checked one
      QTimer::singleShot(0, [&, dlg] {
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
  g_values = nullptr;
  EXPECT_EQ(r, IDOK);
  EXPECT_STREQ(values.text, "42");
  EXPECT_EQ(values.check, 1u);
  EXPECT_EQ(focusAfterTab, IDC_STD_FAST);
  EXPECT_EQ(values.fast, 0u);
  EXPECT_EQ(values.slow, 1u);
}
