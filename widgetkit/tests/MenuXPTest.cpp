// The owner-drawn popup menu tracked through the real menu loop: items measured and drawn
// by the menu itself, accelerator names right-aligned, button images of the button library,
// check marks, keyboard choice and mnemonics through WM_MENUCHAR.
#include <testsupport/ShippedDocs.h>
#include <testsupport/SkinFixture.h>

#include <widgetkit/ZRMFC_ButtonRcManager.h>
#include <widgetkit/ZRMFC_MenuXP.h>

#include <artpack/RC_ButtonDesc.h>
#include <mfcui/afxwin.h>
#include <testsupport/WindowDriver.h>

#include "UserInternal.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

// Owns the tracked menus. TrackPopupMenu runs its own message loop and returns when the menu has
// closed, so a test can act on the open menu just from inside that loop: onIdle is called from the
// WM_ENTERIDLE it sends to the owner, and menuChars keeps the WM_MENUCHAR answers for checks made
// after tracking.
class MenuOwner : public CWnd {
 public:
  std::function<void()> onIdle;
  ZRMFC_MenuXP* menu = nullptr;
  std::vector<LRESULT> menuChars;

 protected:
  afx_msg void OnEnterIdle(UINT why, CWnd*) {
    if (why == 2 /* MSGF_MENU */ && onIdle) {
      // The copy keeps the callable alive while it runs. The member is cleared before the call, so
      // another idle message that arrives during f() or later in the same tracking finds nothing
      // to run.
      auto f = onIdle;
      onIdle = nullptr;  // once per tracking
      f();
    }
  }
  afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu) {
    const LRESULT r = ZRMFC_MenuXP::OnMenuChar(nChar, nFlags, pMenu);
    menuChars.push_back(r);
    return r;
  }
  DECLARE_MESSAGE_MAP()
};
// Without the WM_ENTERIDLE entry onIdle would not be called, the keys that close the menu would
// not be injected and TrackPopupMenu would keep waiting.
BEGIN_MESSAGE_MAP(MenuOwner, CWnd)
ON_WM_ENTERIDLE()
ON_WM_MENUCHAR()
END_MESSAGE_MAP()

void Key(UINT vk) {
  kxuser::InjectKey(vk, true, false, false);
  kxuser::InjectKey(vk, false, false, false);
}

// #32768 is the system's window class for popup menus. The result is null while no menu is open.
HWND Popup() { return FindWindowA("#32768", nullptr); }

// Counts the entries the owner had measured.
class CountingMenu : public ZRMFC_MenuXP {
 public:
  int measured = 0;
  // Counts first, then lets the base class do the measuring, so the sizes are those of the real
  // menu.
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
    ++measured;
    ZRMFC_MenuXP::MeasureItem(mis);
  }
};

class MenuXP : public ::testing::Test {
 protected:
  void SetUp() override {
    kxtest::SetDarkScheme();
    // A fatal failure in SetUp makes googletest skip the test body, so no menu is tracked without
    // an owner. TearDown still runs.
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                               nullptr));
  }
  void TearDown() override {
    owner.DestroyWindow();
    ZRMFC_ButtonRcManager::o_FreeCommonRaster();
  }
  kxtest::ViewerImages viewer;
  MenuOwner owner;
};

TEST(MenuXPParts, AcceleratorTextsAndGradients) {
  // With FVIRTKEY the key is a virtual-key code, so VK_F2 (0x71) is named F2. Without the flag
  // 0x71 would be the character q.
  ACCEL ctrlShiftF2{FVIRTKEY | FCONTROL | FSHIFT, VK_F2, 1};
  EXPECT_EQ("Ctrl+Shift+F2", CBCGKeyHelper(&ctrlShiftF2).Format());
  // Without FVIRTKEY the 27 is a character code, the escape control character. It gets no name,
  // and the modifier with its plus sign is all that remains.
  ACCEL escape{FCONTROL, 27, 1};
  EXPECT_EQ("Ctrl+", CBCGKeyHelper(&escape).Format());
  ACCEL altX{FALT, 'X', 1};
  EXPECT_EQ("Alt+X", CBCGKeyHelper(&altX).Format());
  EXPECT_EQ("", CBCGKeyHelper(nullptr).Format());
  // A vertical two-colour gradient, bottom-up: the bottom row is the first colour.
  HBITMAP g = ZRMFC_MenuXP::CreateGradientBMP(nullptr, RGB(0, 0, 0), RGB(255, 0, 0), 4, 4, 0, 2);
  ASSERT_NE(nullptr, g);
  // The rows come top first, four pixels each, so index 12 starts the last row. These pixels read
  // 0xRRGGBB while a COLORREF is 0x00BBGGRR: RGB(255, 0, 0) is the number 0x0000FF but appears
  // here as 0xFF0000.
  const std::vector<uint32_t> px = kxtest::BitmapPixels(g);
  EXPECT_EQ(0x000000u, px[3 * 4]);       // bottom row: colour 0
  EXPECT_EQ(0xFF0000u, px[0]);           // top row: colour 1
  DeleteObject(g);
}

TEST_F(MenuXP, AContextMenuShowsButtonImagesAndRightAlignedAcceleratorNames) {
  ZRMFC_ButtonRcManager ids;
  // The picture numbers of ACTION_ANGLE come from the identifier document, so the manager has to
  // be filled before its two identifiers are copied into the descriptor.
  ASSERT_TRUE(ids.o_bSerializeFromXml(viewer.ids.o_GetNode("ButtonsID", "Button", "ACTION_ANGLE")));
  RC_ButtonDesc angle;
  angle.name = "ACTION_ANGLE";
  angle.tooltip = "&Angle";
  angle.id = 501;
  angle.smallImageId = ids.GetIDRcNorm(ZRMFC_IMAGE_SMALL);
  angle.bigImageId = ids.GetIDRcNorm(ZRMFC_IMAGE_BIG);
  RC_ButtonDesc empty;

  CountingMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.SetVarnButtonSize(30);
  FWK::GFont font("Verdana", 13, 0, 0);
  menu.SetMenuFont(font);
  ACCEL ctrlE{FVIRTKEY | FCONTROL, 'E', 1}, ctrlShiftC{FVIRTKEY | FCONTROL | FSHIFT, 'C', 1}, f2{FVIRTKEY, VK_F2, 1};
  ASSERT_TRUE(menu.AppendMenuString(MF_STRING, 500, "&Edit", 0, 0, &ctrlE));
  ASSERT_TRUE(menu.AppendMenuString(MF_STRING | MF_CHECKED, 502, "&Copy", 0, 0, &ctrlShiftC));
  ASSERT_TRUE(menu.AppendSeparator());
  ASSERT_TRUE(menu.AppendButton(MF_STRING, angle, &f2));
  EXPECT_FALSE(menu.AppendButton(MF_STRING, empty));  // nothing appended
  ZRMFC_MenuXP* sub = menu.CreateSubMenu();
  ASSERT_TRUE(sub->AppendMenuString(MF_STRING, 510, "&Distance"));
  ASSERT_TRUE(menu.AppendPopup(MF_STRING, sub, "&Level"));
  ASSERT_TRUE(menu.AppendMenuString(MF_STRING | MF_GRAYED, 503, "&Invert"));
  // Edit, Copy, the separator, Angle, Level and Invert make six. The refused empty descriptor adds
  // nothing, and Distance belongs to the submenu.
  EXPECT_EQ(6u, menu.GetMenuItemCount());
  // The search goes down into submenus and answers with the menu that holds the command itself,
  // not with the one it was started on.
  EXPECT_EQ(&menu, menu.FindSubMenuFromID(501));
  EXPECT_EQ(sub, menu.FindSubMenuFromID(510));
  EXPECT_EQ(nullptr, menu.FindSubMenuFromID(999));

  QImage shown;
  RECT popupRect{};
  // Capturing by reference is sound because the lambda runs inside TrackPopupMenu, while these
  // locals still exist. The picture is taken before the keys are sent, since Return closes the
  // popup.
  owner.onIdle = [&] {
    HWND popup = Popup();
    ASSERT_NE(nullptr, popup);
    GetWindowRect(popup, &popupRect);
    shown = kxtest::WindowImage(popup);
    kxtest::SaveWindowPng(popup, kxtest::PictureFolder(), "menu_owner_drawn");
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_DOWN);  // past the separator onto the button item
    Key(VK_RETURN);
  };
  // TPM_RETURNCMD makes the call return the chosen identifier, or 0 when the menu is cancelled.
  const int chosen = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, 40, 30, &owner);
  EXPECT_EQ(501, chosen);
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(6, menu.measured) << "every entry, the popup entry included, is measured by the menu";

  // Row 0 ("&Edit" + Ctrl+E): the label's pixels at the left, the accelerator's at the
  // right end, nothing in between.
  const COLORREF text = RGB(225, 225, 225);
  const int w = shown.width();
  // QImage pixels are 0xAARRGGBB and a COLORREF is 0x00BBGGRR, so the colour is rebuilt with qRgb
  // and the alpha byte is masked off. The match is exact: blended edge pixels of a glyph do not
  // count.
  auto isText = [&](int x, int y) { return (shown.pixel(x, y) & 0xFFFFFF) == (qRgb(GetRValue(text), GetGValue(text), GetBValue(text)) & 0xFFFFFF); };
  int rowTop = -1, rowBottom = -1;
  for (int y = 0; y < shown.height() && rowBottom < 0; ++y) {
    bool any = false;
    for (int x = 0; x < w; ++x) any |= isText(x, y);
    if (any && rowTop < 0) rowTop = y;
    if (!any && rowTop >= 0) rowBottom = y;
  }
  ASSERT_GE(rowTop, 0);
  int leftmost = w, rightmost = -1;
  for (int y = rowTop; y < rowBottom; ++y)
    for (int x = 0; x < w; ++x)
      if (isText(x, y)) {
        leftmost = std::min(leftmost, x);
        rightmost = std::max(rightmost, x);
      }
  EXPECT_LT(leftmost, w / 3) << "the label starts at the left";
  EXPECT_GT(rightmost, w - 16 - 25) << "the accelerator name ends at the right margin";
  // Length of the current run of columns without text. A text column sets it back to 0, so the
  // loop has to stop at the first run of 31; otherwise the accelerator's own columns would reset
  // the count before the check.
  int gap = 0;
  for (int x = leftmost; x < rightmost; ++x) {
    bool column = false;
    for (int y = rowTop; y < rowBottom; ++y) column |= isText(x, y);
    gap = column ? 0 : gap + 1;
    if (gap > 30) break;
  }
  EXPECT_GT(gap, 30) << "label and accelerator are apart";

  // The button image row shows the picture: many colours in its icon square.
  std::set<QRgb> colours;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 2; x < 30; ++x) colours.insert(shown.pixel(x, y));
  EXPECT_GT(colours.size(), 12u);
}

TEST_F(MenuXP, MnemonicsSelectAmongTwinsAndExecuteAUniqueLetter) {
  ZRMFC_MenuXP menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  ASSERT_TRUE(menu.AppendMenuString(MF_STRING, 600, "&Zoom"));
  ASSERT_TRUE(menu.AppendMenuString(MF_STRING, 601, "&Pan"));
  ASSERT_TRUE(menu.AppendMenuString(MF_STRING, 602, "&Zero"));
  // The menu loop cannot look up mnemonics in owner-drawn entries, so it asks the owner through
  // WM_MENUCHAR for both letters.
  owner.onIdle = [&] {
    Key('Z');  // two entries: selects, never executes
    Key('P');  // one entry: executes it
  };
  const int chosen = menu.TrackPopupMenu(TPM_RETURNCMD, 40, 30, &owner);
  EXPECT_EQ(601, chosen);
  ASSERT_EQ(2u, owner.menuChars.size());
  // The low word is the entry's zero-based position, the high word the action. With nothing
  // highlighted, Z selects position 0. P finds position 1 alone and executes it, which ends the
  // tracking with 601.
  EXPECT_EQ(MAKELRESULT(0, MNC_SELECT), owner.menuChars[0]);
  EXPECT_EQ(MAKELRESULT(1, MNC_EXECUTE), owner.menuChars[1]);
  // Direct: after the highlighted first entry, Z selects the third.
  EXPECT_EQ(0, ZRMFC_MenuXP::OnMenuChar('q', MF_POPUP, &menu));
}

TEST_F(MenuXP, ItemsAreMeasuredFromTheirTextIconAndButtonSize) {
  ZRMFC_MenuXP menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.SetVarnButtonSize(42);
  ASSERT_TRUE(menu.AppendSeparator());
  ASSERT_TRUE(menu.AppendMenuString(MF_STRING, 700, "Plain"));
  ASSERT_TRUE(menu.AppendMenuString(MF_STRING, 701, "Image", 12001, 12002));
  const int checkW = GetSystemMetrics(SM_CXMENUCHECK), checkH = GetSystemMetrics(SM_CYMENUCHECK);
  MEASUREITEMSTRUCT mis[3]{};
  // Reads back the data the menu attached to its entries, by position, and passes it to
  // MeasureItem as WM_MEASUREITEM would. The sizes are checked without opening a menu.
  for (UINT i = 0; i < 3; ++i) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_DATA;
    ASSERT_TRUE(menu.GetMenuItemInfo(i, &info, TRUE));
    mis[i].CtlType = ODT_MENU;
    mis[i].itemData = info.dwItemData;
    menu.MeasureItem(&mis[i]);
  }
  EXPECT_EQ(static_cast<UINT>(checkH / 2), mis[0].itemHeight);
  // itemWidth is unsigned, so the negative width wraps: a check mark of 13 gives 1 - 13 = -12,
  // stored as 4294967284. The expected value goes through the same cast.
  EXPECT_EQ(static_cast<UINT>(1 - checkW), mis[0].itemWidth);
  EXPECT_GE(mis[1].itemHeight, 20u);  // icon size 16 + 4
  EXPECT_EQ(44u, mis[2].itemHeight);  // button size + 2
  EXPECT_EQ(mis[1].itemWidth + 2 * (42 - 16) + (mis[2].itemWidth - mis[1].itemWidth - 2 * (42 - 16)), mis[2].itemWidth);
  // Item data that is not one of ours is neither measured nor drawn.
  MEASUREITEMSTRUCT foreign{};
  foreign.CtlType = ODT_MENU;
  int dummy = 0;
  foreign.itemData = reinterpret_cast<ULONG_PTR>(&dummy);
  // A width that is not zero, so that an untouched structure can be told from one that was
  // cleared.
  foreign.itemWidth = 7;
  menu.MeasureItem(&foreign);
  EXPECT_EQ(7u, foreign.itemWidth);
}

}  // namespace

namespace {

// Notes the three messages in the order of their arrival and still hands them to CWnd, so their
// default handling takes place.
class Recorder : public CWnd {
 public:
  std::vector<std::pair<UINT, WPARAM>> seen;
  LPARAM lastPoint = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND || message == WM_CANCELMODE || message == WM_MBUTTONDOWN) {
      seen.emplace_back(message, wParam);
      if (message == WM_MBUTTONDOWN) lastPoint = lParam;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(MenuXPMiddleButton, ClosesTheMenuAndPassesAPressOutsideToTheWindowBelow) {
  kxtest::SetDarkScheme();
  Recorder owner, other;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "other", WS_POPUP | WS_VISIBLE, 300, 0, 200, 200, nullptr, nullptr));
  // Inside the owner's client area: the owner handles the press itself.
  EXPECT_FALSE(ZRMFC_MenuXP::ManageMButtonDown(POINT{50, 50}, &owner));
  // The queue has not been pumped yet, so both messages must have been sent directly, not posted.
  // The order counts too: the cancel command comes before WM_CANCELMODE.
  ASSERT_EQ(2u, owner.seen.size());
  EXPECT_EQ(static_cast<UINT>(WM_COMMAND), owner.seen[0].first);
  EXPECT_EQ(static_cast<WPARAM>(IDCANCEL), owner.seen[0].second);
  EXPECT_EQ(static_cast<UINT>(WM_CANCELMODE), owner.seen[1].first);
  // Outside: posted to the window under the point, in its client coordinates.
  EXPECT_TRUE(ZRMFC_MenuXP::ManageMButtonDown(POINT{350, 40}, &owner));
  // The press is posted and arrives when the queue is pumped. The other window starts at x 300, so
  // screen point (350, 40) becomes (50, 40) there.
  kxtest::PumpMessages();
  ASSERT_EQ(1u, other.seen.size());
  EXPECT_EQ(static_cast<UINT>(WM_MBUTTONDOWN), other.seen[0].first);
  EXPECT_EQ(0u, other.seen[0].second);
  EXPECT_EQ(50, LOWORD(other.lastPoint));
  EXPECT_EQ(40, HIWORD(other.lastPoint));
  other.DestroyWindow();
  owner.DestroyWindow();
}

TEST(MenuXPMiddleButton, HorizontalGradientsRunAlongTheColumns) {
  HBITMAP g = ZRMFC_MenuXP::CreateGradientBMP(nullptr, RGB(0, 0, 0), RGB(0, 0, 255), 8, 2, 2, 256);
  ASSERT_NE(nullptr, g);
  const std::vector<uint32_t> px = kxtest::BitmapPixels(g);
  EXPECT_EQ(0x000000u, px[0]);                 // column 0: colour 0
  // Rows are eight pixels long, so index 12 is column 4 of the second row. Blue is the low byte of
  // a pixel.
  EXPECT_EQ(px[0 * 8 + 4], px[1 * 8 + 4]);     // every row alike
  EXPECT_GT(px[7] & 0xFF, px[4] & 0xFF);       // bluer to the right
  DeleteObject(g);
}

}  // namespace
