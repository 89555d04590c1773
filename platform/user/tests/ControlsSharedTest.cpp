// Behaviour the standard controls get from their shared code: scrolling of the lists of
// rows (list box, list view, tree view), the focus notifications of the list and tree
// views, and the image, font and text messages of buttons and statics.
#include "ControlFixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using kxtest::ControlTest;

namespace {

// One row of the table that drives the scrolling test. The test body is written once against make
// and top, so a further control needs only a new entry that fills 60 rows and can report its first
// shown row as a zero-based index.
struct RowList {
  const char* name;
  std::function<HWND(ControlTest&)> make;  // the control filled with 60 rows
  std::function<int(HWND)> top;            // index of the first row shown
  bool ends;                               // answers SB_TOP and SB_BOTTOM
};

// The tree view's rows: 60 items at the root; the first shown found by its handle.
std::vector<HTREEITEM>& TreeItems() {
  // Shared between the tree view's make, which clears and refills it, and its top, which searches
  // it. The handles stand in insertion order, so a handle's position here is its row number as
  // long as the items stay flat at the root.
  static std::vector<HTREEITEM> items;
  return items;
}

}  // namespace

// Child is protected in ControlTest, so the table's functions, which receive a plain ControlTest&,
// cannot call it through that reference. They cast down to this class and use the public Make; the
// cast is valid because the test that calls them runs on a fixture derived from this class.
class ControlRowListTest : public ControlTest {
 public:
  // The fixed id 1400 is reused by each control in turn, which works because the loop destroys one
  // before making the next.
  HWND Make(LPCSTR cls, DWORD style) { return Child(cls, "", style | WS_VSCROLL | WS_BORDER, 10, 10, 200, 150, 1400); }
};

TEST_F(ControlRowListTest, RowListsScrollByLinePageThumbEndsAndWheel) {
  const RowList lists[] = {
      {"list box",
       [](ControlTest& t) {
         // Without LBS_NOINTEGRALHEIGHT a list box may shrink its height to whole rows instead of
         // keeping the requested 150.
         HWND lb = static_cast<ControlRowListTest&>(t).Make(WC_LISTBOXA, LBS_NOINTEGRALHEIGHT);
         for (int i = 0; i < 60; ++i) SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(i).c_str()));
         return lb;
       },
       [](HWND w) { return static_cast<int>(SendMessageA(w, LB_GETTOPINDEX, 0, 0)); }, true},
      {"list view",
       [](ControlTest& t) {
         HWND lv = static_cast<ControlRowListTest&>(t).Make(WC_LISTVIEWA, LVS_REPORT);
         // Report view lays its rows out under columns, so one is inserted before the items.
         LVCOLUMNA col{};
         col.mask = LVCF_TEXT | LVCF_WIDTH;
         col.cx = 150;
         col.pszText = const_cast<LPSTR>("Row");
         SendMessageA(lv, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&col));
         for (int i = 0; i < 60; ++i) {
           const std::string text = std::to_string(i);
           LVITEMA it{};
           it.mask = LVIF_TEXT;
           it.iItem = i;
           it.pszText = const_cast<LPSTR>(text.c_str());
           SendMessageA(lv, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it));
         }
         return lv;
       },
       [](HWND w) { return static_cast<int>(SendMessageA(w, LVM_GETTOPINDEX, 0, 0)); }, true},
      {"tree view",
       [](ControlTest& t) {
         HWND tv = static_cast<ControlRowListTest&>(t).Make(WC_TREEVIEWA, TVS_HASLINES);
         // Handles from an earlier tree must go first, or the positions found by top would be
         // shifted.
         TreeItems().clear();
         for (int i = 0; i < 60; ++i) {
           const std::string text = std::to_string(i);
           TVINSERTSTRUCTA ins{};
           ins.hParent = TVI_ROOT;
           ins.hInsertAfter = TVI_LAST;
           ins.item.mask = TVIF_TEXT;
           ins.item.pszText = const_cast<LPSTR>(text.c_str());
           TreeItems().push_back(reinterpret_cast<HTREEITEM>(SendMessageA(tv, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins))));
         }
         return tv;
       },
       [](HWND w) {
         const auto first = reinterpret_cast<HTREEITEM>(SendMessageA(w, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
         const auto& items = TreeItems();
         const auto at = std::find(items.begin(), items.end(), first);
         // -1 means the first visible handle is not one of the inserted items; it matches no
         // expected row, so the checks fail instead of reading a wrong index.
         return at == items.end() ? -1 : static_cast<int>(at - items.begin());
       },
       false},
  };
  for (const RowList& l : lists) {
    SCOPED_TRACE(l.name);
    HWND w = l.make(*this);
    // SendMessage returns after the control has handled the scroll, so the top row can be read at
    // once without pumping. The position travels in the high word and matters only for the thumb
    // codes.
    const auto scroll = [&](WORD code, WORD pos = 0) {
      SendMessageA(w, WM_VSCROLL, MAKEWPARAM(code, pos), 0);
      return l.top(w);
    };
    const auto wheel = [&](int delta) {
      // The delta is signed but sits in the high word of wParam: -120 becomes 0xFF88 there.
      SendMessageA(w, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))), 0);
      return l.top(w);
    };
    // The steps below build on each other's position, starting from row 0. If this fails, the
    // control is left to TearDown, which destroys it along with the parent.
    ASSERT_EQ(l.top(w), 0);
    EXPECT_EQ(scroll(SB_LINEDOWN), 1);
    EXPECT_EQ(scroll(SB_LINEDOWN), 2);
    EXPECT_EQ(scroll(SB_LINEUP), 1);
    EXPECT_EQ(scroll(SB_LINEUP), 0);
    EXPECT_EQ(scroll(SB_LINEUP), 0);  // not above the first row
    const int page = scroll(SB_PAGEDOWN);
    EXPECT_GT(page, 1);
    // Holds only while two pages stay clear of the end of the 60 rows: with a page of 8 the top
    // goes 0, 8, 16 and back to 8.
    EXPECT_EQ(scroll(SB_PAGEDOWN), 2 * page);
    EXPECT_EQ(scroll(SB_PAGEUP), page);
    EXPECT_EQ(scroll(SB_THUMBPOSITION, 20), 20);
    EXPECT_EQ(scroll(SB_THUMBTRACK, 25), 25);
    EXPECT_EQ(scroll(SB_ENDSCROLL), 25);  // other codes leave the view
    EXPECT_EQ(wheel(-120), 28);           // three rows a notch towards the user
    // Two notches in one message: 28 + 2 * 3 = 34, then one notch back gives 31.
    EXPECT_EQ(wheel(-240), 34);
    EXPECT_EQ(wheel(120), 31);
    if (l.ends) {
      const int last = scroll(SB_BOTTOM);
      EXPECT_GT(last, 31);
      EXPECT_LT(last, 60);
      EXPECT_EQ(scroll(SB_LINEDOWN), last);  // not below the last full page
      EXPECT_EQ(scroll(SB_TOP), 0);
    }
    DestroyWindow(w);
  }
}

TEST_F(ControlTest, ListAndTreeViewsTellTheirParentOfFocus) {
  HWND other = Child(WC_BUTTONA, "Other", BS_PUSHBUTTON, 250, 10, 80, 24, 1500);
  HWND lv = Child(WC_LISTVIEWA, "", LVS_REPORT | WS_BORDER, 10, 10, 100, 100, 1501);
  HWND tv = Child(WC_TREEVIEWA, "", WS_BORDER, 120, 10, 100, 100, 1502);
  for (HWND w : {lv, tv}) {
    SetFocus(other);
    Pump();
    // Drops what creation and the first focus change sent, so only this view's gain and loss are
    // recorded.
    Clear();
    SetFocus(w);
    Pump();
    SetFocus(other);
    Pump();
    std::vector<std::pair<UINT_PTR, UINT>> got;
    for (const auto& n : notifies)
      if (n.code == NM_SETFOCUS || n.code == NM_KILLFOCUS) got.emplace_back(n.id, n.code);
    const UINT_PTR id = static_cast<UINT_PTR>(GetDlgCtrlID(w));
    // Comparing the whole list also checks the order and that neither notification is sent twice.
    const std::vector<std::pair<UINT_PTR, UINT>> want{{id, NM_SETFOCUS}, {id, NM_KILLFOCUS}};
    EXPECT_EQ(got, want) << "control " << id;
  }
}

TEST_F(ControlTest, ButtonsAndStaticsSwapImagesAndKeepTheirFontAndText) {
  HDC screen = GetDC(nullptr);
  // Made from the screen DC because a fresh memory DC holds a monochrome bitmap, and a bitmap
  // compatible with it would have no colour.
  HBITMAP first = CreateCompatibleBitmap(screen, 8, 6);
  HBITMAP second = CreateCompatibleBitmap(screen, 8, 6);
  ReleaseDC(nullptr, screen);
  {
    // A red bitmap drawn centred in the button's face.
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, second);
    RECT all{0, 0, 8, 6};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(mem, &all, red);
    // The bitmap is taken out of this DC before the button gets it, since a bitmap can be selected
    // into only one DC at a time.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(red);
  }
  HWND b = Child(WC_BUTTONA, "Push", BS_PUSHBUTTON | BS_BITMAP, 10, 10, 60, 30, 1600);
  HWND s = Child(WC_STATICA, "Label", SS_LEFT, 10, 50, 80, 20, 1601);

  EXPECT_EQ(SendMessageA(b, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(first)), 0);
  EXPECT_EQ(reinterpret_cast<HBITMAP>(SendMessageA(b, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(second))), first);
  EXPECT_EQ(reinterpret_cast<HBITMAP>(SendMessageA(b, BM_GETIMAGE, IMAGE_BITMAP, 0)), second);
  const QImage face = Shown(b);
  SavePng(face, "controls_shared_bitmap_button");
  // Centred in the 60 by 30 button, the 8 by 6 bitmap covers x 26 to 33 and y 12 to 17, so (30,
  // 15) lies in it and (10, 15) beside it.
  EXPECT_EQ(face.pixel(30, 15) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);
  EXPECT_NE(face.pixel(10, 15) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);

  EXPECT_EQ(SendMessageA(s, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(first)), 0);
  EXPECT_EQ(reinterpret_cast<HBITMAP>(SendMessageA(s, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(second))), first);
  EXPECT_EQ(reinterpret_cast<HBITMAP>(SendMessageA(s, STM_GETIMAGE, IMAGE_BITMAP, 0)), second);

  HFONT font = CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Sans");
  for (HWND w : {b, s}) {
    EXPECT_EQ(SendMessageA(w, WM_GETFONT, 0, 0), 0);  // the default GUI font
    SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0)), font);
    EXPECT_EQ(SendMessageA(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Renamed")), TRUE);
    EXPECT_EQ(Text(w), "Renamed");
  }
  // The controls go before the font and bitmaps they still refer to; those handles belong to the
  // test, including the one each swap returned.
  DestroyWindow(b);
  DestroyWindow(s);
  DeleteObject(font);
  DeleteObject(first);
  DeleteObject(second);
}
