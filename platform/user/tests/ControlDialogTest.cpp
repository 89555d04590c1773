// The standard controls in a dialog from a resource script: the dialog manager creates
// them by class name and atom, Tab and mnemonics move between them, and they answer as
// in any window; the menu resource of the same script loads.
#include "ControlFixture.h"

using kxtest::ControlTest;

namespace {

constexpr int IDD_CONTROLS = 600, IDC_EDIT = 601, IDC_COMBO = 602, IDC_CHECK = 603, IDC_SLIDER = 604, IDC_LIST = 605,
              IDC_GROUP = 606, IDM_MAIN = 700;

HMODULE Module() { return GetModuleHandleA("platform_user_tests"); }

INT_PTR DialogProc(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    HWND combo = GetDlgItem(dlg, IDC_COMBO);
    for (const char* s : {"Low", "Medium", "High"}) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    HWND list = GetDlgItem(dlg, IDC_LIST);
    for (const char* s : {"One", "Two"}) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessageA(GetDlgItem(dlg, IDC_SLIDER), TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    return TRUE;
  }
  return FALSE;
}

// Our dialog loop: IsDialogMessage first, as an application's loop does.
void DialogPump(HWND dlg) {
  MSG msg;
  for (int round = 0; round < 3; ++round) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (IsDialogMessageA(dlg, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
}

void DialogKey(HWND dlg, UINT vk) {
  kxuser::InjectKey(vk, true, false, false);
  kxuser::InjectKey(vk, false, false, false);
  DialogPump(dlg);
}

}  // namespace

TEST_F(ControlTest, ResourceDialogOfStandardControls) {
  HWND dlg = CreateDialogParamA(Module(), MAKEINTRESOURCE(IDD_CONTROLS), parent, &DialogProc, 0);
  ASSERT_NE(dlg, nullptr);
  ShowWindow(dlg, SW_SHOW);
  SetActiveWindow(dlg);
  DialogPump(dlg);
  struct Expect {
    int id;
    const char* cls;
  };
  const Expect controls[] = {{IDC_EDIT, "Edit"},        {IDC_COMBO, "ComboBox"}, {IDC_CHECK, "Button"},
                             {IDC_SLIDER, "msctls_trackbar32"}, {IDC_LIST, "ListBox"}, {IDC_GROUP, "Button"}};
  for (const Expect& e : controls) {
    HWND c = GetDlgItem(dlg, e.id);
    ASSERT_NE(c, nullptr) << e.id;
    char cls[40] = {};
    GetClassNameA(c, cls, sizeof(cls));
    EXPECT_STREQ(cls, e.cls);
  }
  EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_COMBO, CB_GETCOUNT, 0, 0), 3);

  // The edit gets the focus first (the first tab stop); typing goes into it.
  HWND edit = GetDlgItem(dlg, IDC_EDIT);
  SetFocus(edit);
  DialogPump(dlg);
  kxtest::TypeText(dlg, "Doe");
  DialogPump(dlg);
  char text[32] = {};
  GetDlgItemTextA(dlg, IDC_EDIT, text, sizeof(text));
  EXPECT_STREQ(text, "Doe");
  // Tab moves to the combo, whose arrow keys change the selection.
  DialogKey(dlg, VK_TAB);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDC_COMBO));
  DialogKey(dlg, VK_DOWN);
  EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_COMBO, CB_GETCURSEL, 0, 0), 2);
  // The mnemonic of the check box clicks it.
  kxuser::InjectKey(VK_MENU, true, false, false);
  kxuser::InjectKey('I', true, false, false);
  kxuser::InjectKey('I', false, false, false);
  kxuser::InjectKey(VK_MENU, false, false, false);
  DialogPump(dlg);
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_CHECK), static_cast<UINT>(BST_CHECKED));
  // Tab to the slider; Right steps it.
  DialogKey(dlg, VK_TAB);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDC_SLIDER));
  DialogKey(dlg, VK_RIGHT);
  EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_SLIDER, TBM_GETPOS, 0, 0), 1);
  // The controls inside the group box show over it.
  const QImage img = Shown(dlg);
  SavePng(img, "Controls_ResourceDialog");
  const QImage editImg = Shown(edit);
  int white = 0;
  for (int y = 0; y < editImg.height(); ++y)
    for (int x = 0; x < editImg.width(); ++x) white += (editImg.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
  EXPECT_GT(white, editImg.width() * editImg.height() / 3);
  DestroyWindow(dlg);
}

TEST_F(ControlTest, MenuFromTheResourceScript) {
  HMENU m = LoadMenuA(Module(), MAKEINTRESOURCE(IDM_MAIN));
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(GetMenuItemCount(m), 2);
  HMENU file = GetSubMenu(m, 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(GetMenuItemCount(file), 4);
  EXPECT_EQ(GetMenuItemID(file, 0), 101u);
  EXPECT_TRUE(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR);
  HMENU recent = GetSubMenu(file, 2);
  ASSERT_NE(recent, nullptr);
  EXPECT_EQ(GetMenuItemID(recent, 0), 111u);
  EXPECT_TRUE(GetMenuState(m, 102, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(m, 200, MF_BYCOMMAND) & MF_CHECKED);
  char text[32] = {};
  GetMenuStringA(file, 0, text, sizeof(text), MF_BYPOSITION);
  EXPECT_STREQ(text, "&Open...\tCtrl+O");
  DestroyMenu(m);
  EXPECT_EQ(LoadMenuA(Module(), MAKEINTRESOURCE(701)), nullptr);
}
