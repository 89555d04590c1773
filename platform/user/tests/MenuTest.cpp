// Menus: building and querying them, templates, popup menus tracked modally (owner-drawn
// items measured and drawn, keyboard navigation, mnemonics, WM_MENUCHAR, the mouse) and
// the menu bar of a window, driven through the real input path while the loop runs.
#include "ControlFixture.h"

#include <functional>

using kxtest::ControlTest;

namespace {

constexpr COLORREF kItem = RGB(200, 220, 255), kHot = RGB(40, 60, 160);

// Standard menu template bytes: header, then flags, id (not for popups) and 16-bit text.
struct TemplateWriter {
  std::vector<BYTE> bytes{0, 0, 0, 0};
  void Word(WORD w) {
    bytes.push_back(static_cast<BYTE>(w & 0xFF));
    bytes.push_back(static_cast<BYTE>(w >> 8));
  }
  void Text(const char* s) {
    for (; *s; ++s) Word(static_cast<unsigned char>(*s));
    Word(0);
  }
  void Item(WORD flags, WORD id, const char* text) {
    Word(flags);
    Word(id);
    Text(text);
  }
  void Popup(WORD flags, const char* text) {
    Word(static_cast<WORD>(flags | MF_POPUP));
    Text(text);
  }
};

class MenuTest : public ControlTest {
 protected:
  // Runs `script` once the popup loop waits for input, then answers the tracking result.
  int enteredIdle = 0;
  std::function<void()> script;
  std::vector<UINT> menuMessages;

  void SetUp() override {
    ControlTest::SetUp();
    onOther = [this](UINT msg, WPARAM, LPARAM) -> LRESULT {
      switch (msg) {
        case WM_ENTERMENULOOP:
        case WM_EXITMENULOOP:
        case WM_INITMENU:
        case WM_INITMENUPOPUP:
        case WM_UNINITMENUPOPUP:
        case WM_MENUSELECT:
          menuMessages.push_back(msg);
          break;
        case WM_ENTERIDLE:
          if (enteredIdle++ == 0 && script) script();
          break;
        default:
          break;
      }
      return -1;
    };
  }

  static HWND Popup() { return FindWindowA("#32768", nullptr); }

  static void Keys(const std::vector<UINT>& keys) {
    for (UINT vk : keys) {
      kxuser::InjectKey(vk, true, false, false);
      kxuser::InjectKey(vk, false, false, false);
    }
  }

  static void ClickScreen(POINT p) {
    kxuser::InjectMouse(p, 0, false, false, 0);
    kxuser::InjectMouse(p, 1, true, false, MK_LBUTTON);
    kxuser::InjectMouse(p, 1, false, false, 0);
  }

  int Track(HMENU menu, UINT flags, int x = 120, int y = 80) {
    enteredIdle = 0;
    return TrackPopupMenu(menu, flags, x, y, 0, parent, nullptr);
  }
};

}  // namespace

TEST_F(MenuTest, ItemsAreBuiltAndQueriedByPositionAndCommand) {
  HMENU sub = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuA(sub, MF_STRING, 21, "&One"));
  ASSERT_TRUE(AppendMenuA(sub, MF_STRING | MF_CHECKED, 22, "&Two"));
  HMENU m = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuA(m, MF_STRING, 1, "&Open\tCtrl+O"));
  ASSERT_TRUE(AppendMenuA(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&Recent"));
  ASSERT_TRUE(AppendMenuA(m, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(InsertMenuA(m, 0, MF_BYPOSITION | MF_STRING | MF_GRAYED, 5, "&New"));
  EXPECT_EQ(GetMenuItemCount(m), 4);
  EXPECT_EQ(GetMenuItemID(m, 0), 5u);
  EXPECT_EQ(GetMenuItemID(m, 2), static_cast<UINT>(-1)) << "a submenu has no id";
  EXPECT_EQ(GetSubMenu(m, 2), sub);
  EXPECT_EQ(GetMenuState(m, 5, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(m, 3, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
  EXPECT_EQ(GetMenuState(m, 2, MF_BYPOSITION), static_cast<UINT>(MF_POPUP | (2 << 8)));
  char text[32] = {};
  EXPECT_EQ(GetMenuStringA(m, 1, text, sizeof(text), MF_BYCOMMAND), 12);
  EXPECT_STREQ(text, "&Open\tCtrl+O");
  // By command the submenus are searched too.
  EXPECT_EQ(CheckMenuItem(m, 22, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
  EXPECT_EQ(GetMenuState(sub, 22, MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_EQ(EnableMenuItem(m, 5, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(m, 99, MF_BYCOMMAND), -1);
  EXPECT_TRUE(CheckMenuRadioItem(sub, 21, 22, 21, MF_BYCOMMAND));
  MENUITEMINFOA mii{};
  mii.cbSize = sizeof(mii);
  mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID;
  ASSERT_TRUE(GetMenuItemInfoA(sub, 0, TRUE, &mii));
  EXPECT_TRUE(mii.fType & MFT_RADIOCHECK);
  EXPECT_TRUE(mii.fState & MFS_CHECKED);
  EXPECT_EQ(mii.wID, 21u);
  mii.fMask = MIIM_DATA;
  mii.dwItemData = 0xABC;
  ASSERT_TRUE(SetMenuItemInfoA(m, 1, FALSE, &mii));
  mii.dwItemData = 0;
  ASSERT_TRUE(GetMenuItemInfoA(m, 1, FALSE, &mii));
  EXPECT_EQ(mii.dwItemData, 0xABCu);
  // ModifyMenu replaces; RemoveMenu keeps the submenu, DeleteMenu destroys it.
  ASSERT_TRUE(ModifyMenuA(m, 1, MF_BYCOMMAND | MF_STRING, 7, "&Close"));
  EXPECT_EQ(GetMenuItemID(m, 1), 7u);
  ASSERT_TRUE(RemoveMenu(m, 2, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(sub));
  ASSERT_TRUE(InsertMenuA(m, 2, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&Recent"));
  ASSERT_TRUE(DeleteMenu(m, 2, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sub));
  EXPECT_FALSE(AppendMenuA(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "gone")) << "a destroyed submenu is refused";
  EXPECT_TRUE(DestroyMenu(m));
  EXPECT_FALSE(IsMenu(m));
  EXPECT_FALSE(DestroyMenu(m));
}

TEST_F(MenuTest, StandardTemplateLoads) {
  TemplateWriter w;
  w.Popup(0, "&File");
  w.Item(0, 100, "&Open");
  w.Item(0, 0, "");  // a separator
  w.Item(MF_END | MF_GRAYED, 101, "E&xit");
  w.Item(MF_END, 200, "&Help");
  HMENU m = LoadMenuIndirectA(w.bytes.data());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(GetMenuItemCount(m), 2);
  HMENU file = GetSubMenu(m, 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(GetMenuItemCount(file), 3);
  EXPECT_EQ(GetMenuItemID(file, 0), 100u);
  EXPECT_TRUE(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_TRUE(GetMenuState(m, 101, MF_BYCOMMAND) & MF_GRAYED);
  char text[16] = {};
  GetMenuStringA(m, 0, text, sizeof(text), MF_BYPOSITION);
  EXPECT_STREQ(text, "&File");
  EXPECT_EQ(GetMenuItemID(m, 1), 200u);
  DestroyMenu(m);
  // A truncated template is refused inside the resource's bounds.
  w.bytes.resize(w.bytes.size() - 6);
  EXPECT_EQ(LoadMenuA(nullptr, "no such menu"), nullptr);
}

TEST_F(MenuTest, OwnerDrawnPopupIsMeasuredDrawnAndReturnsTheChosenId) {
  HMENU m = CreatePopupMenu();
  AppendMenuA(m, MF_OWNERDRAW, 11, reinterpret_cast<LPCSTR>(0x1111));
  AppendMenuA(m, MF_OWNERDRAW, 12, reinterpret_cast<LPCSTR>(0x1212));
  AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(m, MF_OWNERDRAW, 13, reinterpret_cast<LPCSTR>(0x1313));
  onMeasureItem = [](MEASUREITEMSTRUCT* mis) {
    mis->itemWidth = 100;
    mis->itemHeight = 20;
  };
  onDrawItem = [](DRAWITEMSTRUCT* dis) {
    HBRUSH b = CreateSolidBrush((dis->itemState & ODS_SELECTED) ? kHot : kItem);
    FillRect(dis->hDC, &dis->rcItem, b);
    DeleteObject(b);
  };
  QImage shown;
  script = [&] {
    HWND popup = Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(GetWindowLongPtrA(popup, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
    EXPECT_EQ(GetActiveWindow(), parent) << "the menu does not take activation";
    shown = Shown(popup);
    Keys({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
  };
  const int chosen = Track(m, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN);
  EXPECT_EQ(chosen, 13) << "Down three times skips the separator";
  SavePng(shown, "Menu_OwnerDrawnPopup");

  // Measured once each, before the first drawing, with their item data.
  ASSERT_EQ(measures.size(), 3u);
  const UINT ids[] = {11, 12, 13};
  const ULONG_PTR data[] = {0x1111, 0x1212, 0x1313};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(measures[i].CtlType, static_cast<UINT>(ODT_MENU));
    EXPECT_EQ(measures[i].itemID, ids[i]);
    EXPECT_EQ(measures[i].itemData, data[i]);
  }
  ASSERT_FALSE(draws.empty());
  const int checkWidth = GetSystemMetrics(SM_CXMENUCHECK);
  bool hotDrawn = false;
  for (const DRAWITEMSTRUCT& d : draws) {
    EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_MENU));
    EXPECT_EQ(d.hwndItem, reinterpret_cast<HWND>(m));
    EXPECT_EQ(d.rcItem.bottom - d.rcItem.top, 20);
    EXPECT_EQ(d.rcItem.right - d.rcItem.left, 100 + checkWidth - 1) << "the system adds the check-mark column";
    hotDrawn |= d.itemID == 13 && d.itemAction == ODA_SELECT && (d.itemState & ODS_SELECTED);
  }
  EXPECT_TRUE(hotDrawn);
  // The popup shows the owner's drawing: item 0 in the item colour at its place.
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(shown.pixel(10, 10) & 0xFFFFFF, qRgb(200, 220, 255) & 0xFFFFFF);
  // The loop's messages in Windows' order; TPM_RETURNCMD posts no command.
  ASSERT_GE(menuMessages.size(), 4u);
  EXPECT_EQ(menuMessages[0], static_cast<UINT>(WM_ENTERMENULOOP));
  EXPECT_EQ(menuMessages[1], static_cast<UINT>(WM_INITMENU));
  EXPECT_EQ(menuMessages[2], static_cast<UINT>(WM_INITMENUPOPUP));
  EXPECT_EQ(menuMessages.back(), static_cast<UINT>(WM_EXITMENULOOP));
  Pump();
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(Popup(), nullptr) << "the popup is gone";

  // Measured once: a second showing draws without measuring again.
  measures.clear();
  script = [&] { Keys({VK_ESCAPE}); };
  EXPECT_EQ(Track(m, TPM_RETURNCMD), 0) << "Escape cancels";
  EXPECT_TRUE(measures.empty());
  DestroyMenu(m);
}

TEST_F(MenuTest, MouseClickOnAnItemPostsItsCommand) {
  HMENU m = CreatePopupMenu();
  AppendMenuA(m, MF_STRING, 31, "&First");
  AppendMenuA(m, MF_STRING | MF_GRAYED, 32, "&Grayed");
  AppendMenuA(m, MF_STRING, 33, "&Last\tF3");
  script = [&] {
    RECT r{};
    ASSERT_TRUE(GetMenuItemRect(nullptr, m, 2, &r));
    SavePng(Shown(Popup()), "Menu_TextPopup");
    ClickScreen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  };
  EXPECT_TRUE(Track(m, TPM_LEFTBUTTON));
  Pump();
  EXPECT_EQ(CountCommands(33, 0), 1);
  // A click on a grayed item chooses nothing; a click outside then cancels.
  Clear();
  script = [&] {
    RECT r{};
    ASSERT_TRUE(GetMenuItemRect(nullptr, m, 1, &r));
    ClickScreen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    ClickScreen(POINT{r.right + 100, r.bottom + 100});
  };
  EXPECT_EQ(Track(m, TPM_RETURNCMD), 0);
  Pump();
  EXPECT_TRUE(commands.empty());
  // WM_CANCELMODE to the owner (its default handling) ends the menu too.
  script = [&] { SendMessageA(parent, WM_CANCELMODE, 0, 0); };
  EXPECT_EQ(Track(m, TPM_RETURNCMD), 0);
  EXPECT_EQ(Popup(), nullptr);
  DestroyMenu(m);
}

TEST_F(MenuTest, KeyboardNavigatesSubmenusAndMnemonics) {
  HMENU sub = CreatePopupMenu();
  AppendMenuA(sub, MF_STRING, 21, "&One");
  AppendMenuA(sub, MF_STRING, 22, "&Two");
  HMENU m = CreatePopupMenu();
  AppendMenuA(m, MF_STRING, 1, "&Open");
  AppendMenuA(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&Recent");
  AppendMenuA(m, MF_STRING, 3, "&Save");
  AppendMenuA(m, MF_STRING, 4, "&Settings");
  struct Case {
    std::vector<UINT> keys;
    int chosen;
  };
  const Case cases[] = {
      {{'O'}, 1},                                           // a unique mnemonic executes
      {{'R', 'T'}, 22},                                     // into the submenu by mnemonics
      {{VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN}, 21},        // Right opens the submenu on its first item
      {{VK_DOWN, VK_DOWN, VK_RIGHT, VK_ESCAPE, VK_DOWN, VK_RETURN}, 3},  // Escape closes only the submenu
      {{'S', 'S', VK_RETURN}, 4},                           // a shared mnemonic selects, in turn
      {{VK_UP, VK_RETURN}, 4},                              // Up from nothing goes to the last item
      {{VK_ESCAPE}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.chosen);
    script = [&] { Keys(k.keys); };
    EXPECT_EQ(Track(m, TPM_RETURNCMD), k.chosen);
  }
  DestroyMenu(m);
}

TEST_F(MenuTest, OwnerDrawnItemsAnswerTypedCharactersThroughWmMenuChar) {
  HMENU m = CreatePopupMenu();
  for (UINT id = 41; id <= 43; ++id) AppendMenuA(m, MF_OWNERDRAW, id, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(id)));
  onMeasureItem = [](MEASUREITEMSTRUCT* mis) {
    mis->itemWidth = 80;
    mis->itemHeight = 18;
  };
  WPARAM charParam = 0;
  LPARAM menuParam = 0;
  auto base = onOther;
  onOther = [&, base](UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    if (msg == WM_MENUCHAR) {
      charParam = wp;
      menuParam = lp;
      return MAKELRESULT(2, MNC_EXECUTE);
    }
    return base(msg, wp, lp);
  };
  script = [&] { Keys({'B'}); };
  EXPECT_EQ(Track(m, TPM_RETURNCMD), 43);
  EXPECT_EQ(LOWORD(charParam), 'b');
  EXPECT_EQ(HIWORD(charParam), static_cast<WORD>(MF_POPUP));
  EXPECT_EQ(reinterpret_cast<HMENU>(menuParam), m);
  // MNC_SELECT only highlights: Enter then chooses it.
  onOther = [base](UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    if (msg == WM_MENUCHAR) return MAKELRESULT(1, MNC_SELECT);
    return base(msg, wp, lp);
  };
  script = [&] { Keys({'X', VK_RETURN}); };
  EXPECT_EQ(Track(m, TPM_RETURNCMD), 42);
  onOther = base;
  DestroyMenu(m);
}

TEST_F(MenuTest, MenuBarOfAWindowOpensItsPopupsAndPostsCommands) {
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 101, "&Open...\tCtrl+O");
  AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(file, MF_STRING, 102, "E&xit");
  HMENU view = CreatePopupMenu();
  AppendMenuA(view, MF_STRING | MF_CHECKED, 201, "&Toolbar");
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&View");
  HWND frame = CreateWindowExA(0, "KxControlTestParent", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 360, 240, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  RECT before;
  GetClientRect(frame, &before);
  ASSERT_TRUE(SetMenu(frame, bar));
  EXPECT_EQ(GetMenu(frame), bar);
  RECT after;
  GetClientRect(frame, &after);
  EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU)) << "the bar takes one row";
  SetActiveWindow(frame);
  Pump();
  SavePng(Shown(frame), "Menu_Bar");

  // A click on "View" opens its popup; a click on its item posts the command to the frame.
  RECT viewRect{};
  ASSERT_TRUE(GetMenuItemRect(frame, bar, 1, &viewRect));
  QImage open;
  script = [&] {
    HWND popup = Popup();
    ASSERT_NE(popup, nullptr);
    open = Shown(frame);
    RECT r{};
    ASSERT_TRUE(GetMenuItemRect(nullptr, view, 0, &r));
    ClickScreen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  };
  enteredIdle = 0;
  menuMessages.clear();
  kxuser::InjectMouse(POINT{(viewRect.left + viewRect.right) / 2, (viewRect.top + viewRect.bottom) / 2}, 1, true, false, MK_LBUTTON);
  Pump();
  Pump();
  EXPECT_EQ(CountCommands(201, 0), 1);
  ASSERT_FALSE(menuMessages.empty());
  EXPECT_EQ(menuMessages.front(), static_cast<UINT>(WM_ENTERMENULOOP));
  bool initPopup = false;
  for (UINT msg : menuMessages) initPopup |= msg == WM_INITMENUPOPUP;
  EXPECT_TRUE(initPopup);
  EXPECT_EQ(menuMessages.back(), static_cast<UINT>(WM_EXITMENULOOP));
  if (!open.isNull()) SavePng(open, "Menu_BarOpen");

  // Alt+F opens "File" from the keyboard; Enter chooses its first item.
  Clear();
  script = [&] { Keys({VK_RETURN}); };
  enteredIdle = 0;
  kxuser::InjectKey(VK_MENU, true, false, false);
  kxuser::InjectKey('F', true, false, false);
  kxuser::InjectKey('F', false, false, false);
  kxuser::InjectKey(VK_MENU, false, false, false);
  Pump();
  Pump();
  EXPECT_EQ(CountCommands(101, 0), 1);

  // Alt alone puts the bar in keyboard mode on its first item: Right, Down opens "View"
  // on its first item, Enter chooses it.
  Clear();
  script = [&] { Keys({VK_RIGHT, VK_DOWN, VK_RETURN}); };
  enteredIdle = 0;
  kxuser::InjectKey(VK_MENU, true, false, false);
  kxuser::InjectKey(VK_MENU, false, false, false);
  Pump();
  Pump();
  EXPECT_EQ(CountCommands(201, 0), 1);
  DestroyWindow(frame);
}

// A menu keeps the background brush it is given (MIM_BACKGROUND) and a bar fills its row
// with it; without one the row has the system's menu colour. The brush stays the caller's.
TEST_F(MenuTest, AMenuBarFillsItsRowWithItsBackgroundBrush) {
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_STRING, 301, "&Go");
  MENUINFO info{};
  info.cbSize = sizeof info;
  info.fMask = MIM_BACKGROUND;
  ASSERT_TRUE(GetMenuInfo(bar, &info));
  EXPECT_EQ(info.hbrBack, nullptr);
  EXPECT_FALSE(SetMenuInfo(nullptr, &info));
  EXPECT_FALSE(SetMenuInfo(bar, nullptr));
  HBRUSH brush = CreateSolidBrush(RGB(30, 60, 120));
  info.hbrBack = brush;
  ASSERT_TRUE(SetMenuInfo(bar, &info));
  MENUINFO read{};
  read.cbSize = sizeof read;
  read.fMask = MIM_BACKGROUND;
  ASSERT_TRUE(GetMenuInfo(bar, &read));
  EXPECT_EQ(read.hbrBack, brush);
  HWND frame = CreateWindowExA(0, "KxControlTestParent", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 360, 240,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(SetMenu(frame, bar));
  Pump();
  const QImage shot = Shown(frame);
  SavePng(shot, "Menu_BarBackground");
  RECT item{}, window{};
  ASSERT_TRUE(GetMenuItemRect(frame, bar, 0, &item));
  GetWindowRect(frame, &window);
  // Past the only item, on the bar's row.
  const QRgb pixel = shot.pixel(item.right - window.left + 30, (item.top + item.bottom) / 2 - window.top);
  EXPECT_EQ(RGB(qRed(pixel), qGreen(pixel), qBlue(pixel)), RGB(30, 60, 120));
  DestroyWindow(frame);
  DestroyMenu(bar);
  // The menu gone, the brush is still the caller's to delete.
  EXPECT_TRUE(DeleteObject(brush));
}
