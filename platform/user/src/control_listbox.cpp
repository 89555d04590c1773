// The "ListBox" class and the combo box's drop-down list ("ComboLBox"): strings or item
// data, sorted lists (strings compared without case, owner data through WM_COMPAREITEM),
// single, multiple and extended selection, owner-drawn fixed and variable items
// (WM_MEASUREITEM when added, WM_DRAWITEM, WM_DELETEITEM), keyboard and mouse selection,
// WM_VKEYTOITEM/WM_CHARTOITEM, vertical scrolling; LBN_* notifications with LBS_NOTIFY.
#include "control_internal.h"

#include <strings.h>

#include <algorithm>
#include <cctype>

namespace kxctl {
namespace {

// Implements one window procedure for plain list boxes and combo drop-down lists, with the items,
// selection and scroll position of a window kept in its ListState. ListProc fetches that state and
// the effective style for a message, then hands the work to the helpers. Choices by mouse or
// keyboard go through UserSelect, which can send LBN_SELCHANGE, while LB_SETCURSEL and
// LB_SELECTSTRING use SelectSingle, which notifies nobody. Positions are not stored: ItemRect,
// IndexAt and VisibleCount add up item heights starting at `top`. Once ListBoxAttachCombo has set
// `combo`, styles and owner messages follow the combo box instead of the list.
struct Item {
  std::string text;
  // In a list without strings this is the value given when the item was added; with strings it
  // starts at 0 and is set by LB_SETITEMDATA.
  ULONG_PTR data = 0;
  bool selected = false;
  // Read only with LBS_OWNERDRAWVARIABLE; other lists use the common itemHeight.
  int height = 0;
};

struct ListState : ControlState {
  std::vector<Item> items;
  int cur = -1;  // the selection of single-selection lists; the caret of the others
  // The fixed end of a Shift range in extended selection; -1 when there is none.
  int anchor = -1;
  // Index of the first item shown; scrolling moves by whole items, so this item starts at y 0.
  int top = 0;
  int itemHeight = 0;  // fixed item height; 0 until measured
  bool focused = false;
  bool tracking = false;  // left button held in the list
  HWND combo = nullptr;  // the combo box this list drops down for
  int horizontalExtent = 0;
};

bool OwnerDraw(LONG style) { return (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// A list that draws its own items always stores text; an owner-drawn one does so only with
// LBS_HASSTRINGS, and otherwise keeps just the item data.
bool HasStrings(LONG style) { return !OwnerDraw(style) || (style & LBS_HASSTRINGS); }
bool MultiSel(LONG style) { return (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

// Owner-draw messages go to the combo's parent as the combo's own when the list belongs
// to one.
HWND OwnerOf(HWND hwnd, const ListState& s) { return s.combo ? NotifyTarget(s.combo) : NotifyTarget(hwnd); }
UINT CtlTypeOf(const ListState& s) { return s.combo ? ODT_COMBOBOX : ODT_LISTBOX; }
UINT CtlIdOf(HWND hwnd, const ListState& s) { return static_cast<UINT>(CtlId(s.combo ? s.combo : hwnd)); }
HWND ItemWindow(HWND hwnd, const ListState& s) { return s.combo ? s.combo : hwnd; }

LONG ListStyle(HWND hwnd, const ListState& s) {
  LONG style = Style(hwnd);
  if (s.combo) {
    // The combo's owner-draw and string styles rule its list.
    const LONG cs = Style(s.combo);
    // These bits are cleared first so that the list's own settings cannot mix with the combo's.
    // LBS_NOTIFY is then set whatever either style says.
    style &= ~(LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_SORT);
    if (cs & CBS_OWNERDRAWFIXED) style |= LBS_OWNERDRAWFIXED;
    if (cs & CBS_OWNERDRAWVARIABLE) style |= LBS_OWNERDRAWVARIABLE;
    if (cs & CBS_HASSTRINGS) style |= LBS_HASSTRINGS;
    if (cs & CBS_SORT) style |= LBS_SORT;
    style |= LBS_NOTIFY;
  }
  return style;
}

int DefaultHeight(HWND hwnd, ListState& s) { return std::max(1, FontHeight(hwnd, s)); }

int FixedHeight(HWND hwnd, ListState& s) {
  // Measured on first use; setting itemHeight to 0 is how other code asks for a new measurement.
  if (s.itemHeight <= 0) s.itemHeight = DefaultHeight(hwnd, s);
  return s.itemHeight;
}

// With variable heights an index outside the list gets the fixed height, which lets callers ask
// about item 0 of an empty list. Heights are at least 1, so loops that add them up make progress.
int HeightOf(HWND hwnd, ListState& s, int index) {
  if ((ListStyle(hwnd, s) & LBS_OWNERDRAWVARIABLE) && index >= 0 && index < static_cast<int>(s.items.size())) {
    return std::max(1, s.items[static_cast<size_t>(index)].height);
  }
  return FixedHeight(hwnd, s);
}

// Takes the item separately because Insert calls this before the item is in the list.
void Measure(HWND hwnd, ListState& s, int index, Item& item) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = CtlTypeOf(s);
  mis.CtlID = CtlIdOf(hwnd, s);
  mis.itemID = static_cast<UINT>(index);
  mis.itemWidth = static_cast<UINT>(Width(rc));
  // Filled in beforehand, so an owner that leaves the structure alone gets the font's height.
  mis.itemHeight = static_cast<UINT>(DefaultHeight(hwnd, s));
  mis.itemData = HasStrings(ListStyle(hwnd, s)) ? reinterpret_cast<ULONG_PTR>(item.text.c_str()) : item.data;
  SendMessageA(OwnerOf(hwnd, s), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
  item.height = static_cast<int>(mis.itemHeight);
}

// Fixed owner-drawn lists ask their item height once.
void MeasureFixed(HWND hwnd, ListState& s) {
  const LONG style = ListStyle(hwnd, s);
  if (!(style & LBS_OWNERDRAWFIXED)) return;
  MEASUREITEMSTRUCT mis{};
  RECT rc;
  GetClientRect(hwnd, &rc);
  mis.CtlType = CtlTypeOf(s);
  mis.CtlID = CtlIdOf(hwnd, s);
  mis.itemID = 0;
  mis.itemWidth = static_cast<UINT>(Width(rc));
  mis.itemHeight = static_cast<UINT>(DefaultHeight(hwnd, s));
  SendMessageA(OwnerOf(hwnd, s), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
  // Stored for the whole list, so later calls to FixedHeight do not measure the font.
  s.itemHeight = std::max(1, static_cast<int>(mis.itemHeight));
}

int Count(const ListState& s) { return static_cast<int>(s.items.size()); }

// Counts the items from `top` that fit whole: with a client height of 100 and items of 16, six
// take 96 and the seventh would end at 112, so the answer is 6.
int VisibleCount(HWND hwnd, ListState& s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int y = 0, n = 0;
  for (int i = s.top; i < Count(s); ++i) {
    y += HeightOf(hwnd, s, i);
    if (y > Height(rc)) break;
    ++n;
  }
  // For an empty list, or a first item taller than the window, the count is estimated from the
  // fixed height. The answer is never below 1, so paging and the scroll bar have a usable page.
  if (n == 0) n = std::max(1, Height(rc) / FixedHeight(hwnd, s));
  return std::max(1, n);
}

// Works for items scrolled out of view too. With `top` 3 and height 16, item 5 spans 32 to 48 and
// item 1 spans -32 to -16.
RECT ItemRect(HWND hwnd, ListState& s, int index) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int y = 0;
  if (index >= s.top) {
    for (int i = s.top; i < index; ++i) y += HeightOf(hwnd, s, i);
  } else {
    for (int i = index; i < s.top; ++i) y -= HeightOf(hwnd, s, i);
  }
  return RECT{rc.left, y, rc.right, y + HeightOf(hwnd, s, index)};
}

// Gives a usable index even when the point is outside, so that dragging can scroll: above the
// window it is the item before `top`, and below it the walk goes on into items not yet shown. Past
// the last item the answer is the last index, which is -1 for an empty list.
int IndexAt(HWND hwnd, ListState& s, int y, bool* outside) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  *outside = y < 0 || y >= rc.bottom;
  if (y < 0) return std::max(0, s.top - 1);
  int pos = 0;
  for (int i = s.top; i < Count(s); ++i) {
    pos += HeightOf(hwnd, s, i);
    if (y < pos) return i;
  }
  *outside = true;
  return Count(s) - 1;
}

void UpdateScroll(HWND hwnd, ListState& s) {
  if (!(Style(hwnd) & WS_VSCROLL)) return;
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | ((Style(hwnd) & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
  si.nMin = 0;
  // The range includes its end, so 10 items give 0 to 9; with a page of 4 the scroll bar then
  // stops at position 6.
  si.nMax = std::max(0, Count(s) - 1);
  si.nPage = static_cast<UINT>(VisibleCount(hwnd, s));
  si.nPos = s.top;
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

void SetTop(HWND hwnd, ListState& s, int top) {
  top = std::clamp(top, 0, std::max(0, Count(s) - 1));
  // Not further than needed to show the last item at the bottom.
  RECT rc;
  GetClientRect(hwnd, &rc);
  int room = Height(rc), last = Count(s);
  // Counts back from the end for as long as whole items fit. Ten items of 16 in a height of 70
  // leave `last` at 6, so `top` may not pass 6; when everything fits, `last` reaches 0 and the
  // list cannot scroll.
  while (last > 0 && room - HeightOf(hwnd, s, last - 1) >= 0) {
    room -= HeightOf(hwnd, s, last - 1);
    --last;
  }
  top = std::min(top, last);
  // An unchanged position causes no repaint, so callers may ask for a scroll without checking
  // first.
  if (top == s.top) return;
  s.top = top;
  UpdateScroll(hwnd, s);
  Redraw(hwnd);
}

// Scrolls no further than needed. An item above the window becomes the first one shown.
void EnsureVisible(HWND hwnd, ListState& s, int index) {
  if (index < 0 || index >= Count(s)) return;
  if (index < s.top) {
    SetTop(hwnd, s, index);
    return;
  }
  RECT rc;
  GetClientRect(hwnd, &rc);
  int top = s.top;
  // Moves `top` down until everything from it through the item fits. With height 64, items of 16,
  // `top` 0 and index 5, the sums are 96, 80 and 64, so `top` becomes 2. An item taller than the
  // window ends as the first one.
  while (top < index) {
    int y = 0;
    for (int i = top; i <= index; ++i) y += HeightOf(hwnd, s, i);
    if (y <= Height(rc)) break;
    ++top;
  }
  SetTop(hwnd, s, top);
}

void DrawItem(HWND hwnd, ListState& s, HDC dc, int index, UINT action, COLORREF text, COLORREF back, HBRUSH brush) {
  const LONG style = ListStyle(hwnd, s);
  RECT r = ItemRect(hwnd, s, index);
  // Multiple and extended lists keep a flag in each item; single-selection lists have only `cur`,
  // and their flags are not used.
  const bool selected = MultiSel(style) ? s.items[static_cast<size_t>(index)].selected : index == s.cur;
  // In a single-selection drop-down list the highlight alone marks the current item, without a
  // focus rectangle.
  const bool focus = s.focused && index == s.cur && (MultiSel(style) || s.combo == nullptr);
  if (OwnerDraw(style)) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = CtlTypeOf(s);
    dis.CtlID = CtlIdOf(hwnd, s);
    dis.itemID = static_cast<UINT>(index);
    dis.itemAction = action;
    dis.itemState = (selected ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    dis.hwndItem = ItemWindow(hwnd, s);  // a combo box's items name the combo box
    dis.hDC = dc;
    dis.rcItem = r;
    const Item& item = s.items[static_cast<size_t>(index)];
    dis.itemData = item.data;
    // The owner paints the whole item, background, highlight and focus included, so nothing is
    // drawn here afterwards.
    SendMessageA(OwnerOf(hwnd, s), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  if (selected) {
    FillSys(dc, r, COLOR_HIGHLIGHT);
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    FillRect(dc, &r, brush);
    SetTextColor(dc, IsWindowEnabled(hwnd) ? text : GetSysColor(COLOR_GRAYTEXT));
  }
  SetBkColor(dc, back);
  SetBkMode(dc, TRANSPARENT);
  RECT tr = r;
  // The margin applies to the text only; the fill and the focus rectangle use the full row.
  tr.left += 2;
  const std::string& t = s.items[static_cast<size_t>(index)].text;
  // DT_NOPREFIX shows '&' as it is instead of underlining the next character.
  DrawText(dc, t.c_str(), static_cast<int>(t.size()), &tr,
           DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | ((style & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0));
  if (focus) DrawFocusRect(dc, &r);
}

void Paint(HWND hwnd, ListState& s, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  HGDIOBJ oldFont = SelectObject(dc, FontOf(s));
  HBRUSH brush = s.combo ? ControlColorFor(NotifyTarget(s.combo), hwnd, dc, WM_CTLCOLORLISTBOX)
                        : ControlColor(hwnd, dc, WM_CTLCOLORLISTBOX);
  // Read after the colour message because its handler may have set them on the DC, and kept
  // because DrawItem changes the text colour from item to item.
  const COLORREF text = GetTextColor(dc), back = GetBkColor(dc);
  int y = 0;
  // Goes on until the bottom edge is covered, so a last item that shows only in part is drawn as
  // well, though VisibleCount leaves it out.
  for (int i = s.top; i < Count(s) && y < rc.bottom; ++i) {
    DrawItem(hwnd, s, dc, i, ODA_DRAWENTIRE, text, back, brush);
    y = ItemRect(hwnd, s, i).bottom;
  }
  // The space under the last item has to be filled here, since WM_ERASEBKGND paints nothing.
  if (y < rc.bottom) {
    RECT rest{rc.left, y, rc.right, rc.bottom};
    FillRect(dc, &rest, brush);
  }
  if (Count(s) == 0 && s.focused && OwnerDraw(ListStyle(hwnd, s))) {
    // An empty owner-drawn list still shows where the focus is.
    DRAWITEMSTRUCT dis{};
    dis.CtlType = CtlTypeOf(s);
    dis.CtlID = CtlIdOf(hwnd, s);
    // Item -1 tells the owner that there is no item and only the focus is to be drawn.
    dis.itemID = static_cast<UINT>(-1);
    dis.itemAction = ODA_FOCUS;
    dis.itemState = ODS_FOCUS;
    dis.hwndItem = ItemWindow(hwnd, s);
    dis.hDC = dc;
    dis.rcItem = RECT{rc.left, 0, rc.right, FixedHeight(hwnd, s)};
    SendMessageA(OwnerOf(hwnd, s), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
  }
  SelectObject(dc, oldFont);
}

void Notify(HWND hwnd, ListState& s, int code) {
  if (ListStyle(hwnd, s) & LBS_NOTIFY) NotifyCommand(hwnd, code);
}

// Reads the item at `index`, so it must run before the item is erased. Lists that draw their own
// text report only items with non-zero data.
void DeleteNotify(HWND hwnd, ListState& s, int index) {
  const Item& item = s.items[static_cast<size_t>(index)];
  if (!OwnerDraw(ListStyle(hwnd, s)) && item.data == 0) return;
  DELETEITEMSTRUCT dis{};
  dis.CtlType = CtlTypeOf(s);
  dis.CtlID = CtlIdOf(hwnd, s);
  dis.itemID = static_cast<UINT>(index);
  dis.hwndItem = ItemWindow(hwnd, s);
  dis.itemData = item.data;
  SendMessageA(OwnerOf(hwnd, s), WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// Where a new item goes in a sorted list.
int SortedPosition(HWND hwnd, ListState& s, const Item& item) {
  const LONG style = ListStyle(hwnd, s);
  for (int i = 0; i < Count(s); ++i) {
    const Item& other = s.items[static_cast<size_t>(i)];
    int cmp;
    if (HasStrings(style)) {
      cmp = strcasecmp(item.text.c_str(), other.text.c_str());
    } else {
      COMPAREITEMSTRUCT cis{};
      cis.CtlType = CtlTypeOf(s);
      cis.CtlID = CtlIdOf(hwnd, s);
      cis.hwndItem = ItemWindow(hwnd, s);
      // The new item has no index yet, so the owner must compare by the item data.
      cis.itemID1 = static_cast<UINT>(-1);
      cis.itemData1 = item.data;
      cis.itemID2 = static_cast<UINT>(i);
      cis.itemData2 = other.data;
      cmp = static_cast<int>(SendMessageA(OwnerOf(hwnd, s), WM_COMPAREITEM, cis.CtlID, reinterpret_cast<LPARAM>(&cis)));
    }
    // Stops at the first item that sorts after the new one, so equal items keep their order of
    // arrival: "b" added to "a", "B", "c" goes to index 2. A list that is not already in order
    // gives a position that depends on the first such item.
    if (cmp < 0) return i;
  }
  return Count(s);
}

LRESULT Insert(HWND hwnd, ListState& s, int index, LPARAM lp, bool sorted) {
  const LONG style = ListStyle(hwnd, s);
  Item item;
  if (HasStrings(style)) {
    // The text is copied, so the caller's buffer need not outlive the message; a null pointer is
    // stored as an empty string.
    item.text = lp ? reinterpret_cast<LPCSTR>(lp) : "";
  } else {
    item.data = static_cast<ULONG_PTR>(lp);
  }
  // Only LB_ADDSTRING asks for sorting; LB_INSERTSTRING keeps its given place even with LBS_SORT.
  if (sorted && (style & LBS_SORT)) index = SortedPosition(hwnd, s, item);
  // Index -1, or one past the end, appends.
  if (index < 0 || index > Count(s)) index = Count(s);
  if (style & LBS_OWNERDRAWVARIABLE) {
    if (HasStrings(style)) item.data = 0;
    // The height must be known before the item goes in, because UpdateScroll below already adds up
    // heights.
    Measure(hwnd, s, index, item);
  }
  s.items.insert(s.items.begin() + index, std::move(item));
  // Caret and anchor stay with their items: with `cur` 2, inserting at 1 makes it 3, while
  // inserting at 3 leaves it.
  if (s.cur >= index && s.cur >= 0) ++s.cur;
  if (s.anchor >= index && s.anchor >= 0) ++s.anchor;
  UpdateScroll(hwnd, s);
  Redraw(hwnd);
  return index;
}

// Selection by the program: it scrolls and repaints but sends no LBN_SELCHANGE. Index -1 clears
// the selection without scrolling.
void SelectSingle(HWND hwnd, ListState& s, int index) {
  if (index == s.cur) return;
  s.cur = index;
  if (index >= 0) EnsureVisible(hwnd, s, index);
  Redraw(hwnd, FALSE);
}

// A selection made by the user: the list's own rule for single, multiple and extended
// selection, then LBN_SELCHANGE.
void UserSelect(HWND hwnd, ListState& s, int index, UINT keys, bool toggle) {
  // Callers may pass an index taken straight from a parent's answer; one outside the list is
  // ignored. `toggle` is true for a click or Space and false for moves that must not flip an item.
  if (index < 0 || index >= Count(s)) return;
  const LONG style = ListStyle(hwnd, s);
  if (style & LBS_NOSEL) return;
  if (style & LBS_MULTIPLESEL) {
    s.cur = index;
    if (toggle) s.items[static_cast<size_t>(index)].selected = !s.items[static_cast<size_t>(index)].selected;
  } else if (style & LBS_EXTENDEDSEL) {
    // Shift selects from the anchor through this item and leaves the anchor alone, so the range
    // can grow or shrink: anchor 2 with item 5 selects 2 to 5, and then item 3 leaves 2 to 3.
    // Holding Ctrl as well keeps what was selected before.
    if ((keys & MK_SHIFT) && s.anchor >= 0) {
      if (!(keys & MK_CONTROL)) for (auto& it : s.items) it.selected = false;
      const int a = std::min(s.anchor, index), b = std::max(s.anchor, index);
      for (int i = a; i <= b; ++i) s.items[static_cast<size_t>(i)].selected = true;
    } else if (keys & MK_CONTROL) {
      if (toggle) s.items[static_cast<size_t>(index)].selected = !s.items[static_cast<size_t>(index)].selected;
      s.anchor = index;
    } else {
      for (auto& it : s.items) it.selected = false;
      s.items[static_cast<size_t>(index)].selected = true;
      s.anchor = index;
    }
    s.cur = index;
  } else {
    // Choosing the current item again brings it into view but does not report a change.
    if (index == s.cur) {
      EnsureVisible(hwnd, s, index);
      return;
    }
    s.cur = index;
  }
  EnsureVisible(hwnd, s, index);
  Redraw(hwnd, FALSE);
  // Sent last, so a parent that asks for the selection while handling it gets the new one.
  Notify(hwnd, s, LBN_SELCHANGE);
}

int FindString(const ListState& s, int after, LPCSTR text, bool exact, LONG style) {
  if (!text) return LB_ERR;
  const size_t n = std::strlen(text);
  const int count = Count(s);
  if (count == 0) return LB_ERR;
  // The search starts after `after`, wraps round and tries `after` itself last: with five items
  // and `after` 3 the order is 4, 0, 1, 2, 3. An index outside the list starts at 0.
  const int start = (after < 0 || after >= count) ? 0 : after + 1;
  for (int k = 0; k < count; ++k) {
    const int i = (start + k) % count;
    const Item& it = s.items[static_cast<size_t>(i)];
    if (!HasStrings(style)) {
      if (it.data == static_cast<ULONG_PTR>(reinterpret_cast<uintptr_t>(text))) return i;
      continue;
    }
    // Both forms ignore case; without `exact` only the first n characters count.
    if (exact ? strcasecmp(it.text.c_str(), text) == 0 : strncasecmp(it.text.c_str(), text, n) == 0) return i;
  }
  return LB_ERR;
}

void KeyDown(HWND hwnd, ListState& s, WPARAM vk) {
  const LONG style = ListStyle(hwnd, s);
  if ((style & LBS_WANTKEYBOARDINPUT) && !s.combo) {
    const LRESULT r = SendMessageA(NotifyTarget(hwnd), WM_VKEYTOITEM, MAKEWPARAM(static_cast<WORD>(vk), static_cast<WORD>(s.cur)),
                                   reinterpret_cast<LPARAM>(hwnd));
    // The parent's answer decides: -2 means that it has dealt with the key, an index selects that
    // item, and -1 goes on to the usual handling.
    if (r == -2) return;
    if (r >= 0) {
      UserSelect(hwnd, s, static_cast<int>(r), 0, false);
      return;
    }
  }
  const int count = Count(s);
  if (count == 0) return;
  int target = s.cur;
  const int page = VisibleCount(hwnd, s);
  switch (vk) {
    case VK_UP: target = std::max(0, s.cur - 1); break;
    case VK_DOWN: target = std::min(count - 1, s.cur + 1); break;
    // A page overlaps by one row: with 6 rows visible and `cur` 10, Page Up goes to 5 and Page
    // Down to 15, within the ends of the list.
    case VK_PRIOR: target = std::max(0, s.cur - page + 1); break;
    case VK_NEXT: target = std::min(count - 1, std::max(0, s.cur) + page - 1); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = count - 1; break;
    case VK_SPACE:
      // Passing MK_CONTROL makes an extended list flip this one item instead of clearing the
      // others.
      if (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) UserSelect(hwnd, s, std::max(0, s.cur), MK_CONTROL, true);
      return;
    default: return;
  }
  if (s.cur < 0 && (vk == VK_UP || vk == VK_DOWN)) target = 0;
  UINT keys = 0;
  // GetKeyState sets the high bit of a key that is down, which makes the result negative.
  if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
  // Here the keys move only the caret; no selection changes, so no notification is sent.
  if (style & LBS_MULTIPLESEL) {
    s.cur = target;
    EnsureVisible(hwnd, s, target);
    Redraw(hwnd, FALSE);
    return;
  }
  UserSelect(hwnd, s, target, keys, false);
}

LRESULT CALLBACK ListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Handled before EnsureState, which would otherwise create a new state for a window that is
  // going away.
  if (msg == WM_NCDESTROY) {
    FreeState(hwnd);
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  ListState& s = *EnsureState<ListState>(hwnd);
  const LONG style = ListStyle(hwnd, s);
  switch (msg) {
    case WM_CREATE:
      // The owner's height has to be known first, since the fit to whole items below divides by
      // it.
      MeasureFixed(hwnd, s);
      // Without LBS_NOINTEGRALHEIGHT the list shows whole items only: it loses the rest.
      if (!(style & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE)) && !s.combo && (Style(hwnd) & WS_CHILD)) {
        RECT cr, wr;
        GetClientRect(hwnd, &cr);
        GetWindowRect(hwnd, &wr);
        const int h = FixedHeight(hwnd, s);
        // The surplus is taken off the window height, so the borders keep their size: a client
        // height of 100 with items of 16 loses 4 and becomes 96. A client area no taller than one
        // item is left as it is.
        const int extra = Height(cr) % h;
        if (extra > 0 && Height(cr) > h) {
          SetWindowPos(hwnd, nullptr, 0, 0, Width(wr), Height(wr) - extra, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
      }
      UpdateScroll(hwnd, s);
      return 0;
    case WM_DESTROY:
      for (int i = 0; i < Count(s); ++i) DeleteNotify(hwnd, s, i);
      // The items have been reported to the owner, so they are dropped now and cannot be reported
      // again; the state itself lives until WM_NCDESTROY.
      s.items.clear();
      break;
    case WM_SIZE:
      UpdateScroll(hwnd, s);
      return 0;
    case WM_GETDLGCODE:
      // Keeps a dialog from taking the arrow keys and typed characters for its own navigation.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
      // Claims the background as erased; Paint covers the whole client area, so erasing as well
      // would only flicker.
      return 1;
    case WM_PAINT:
      return PaintClient(hwnd, [&](HDC dc) { Paint(hwnd, s, dc); });
    case WM_SETFONT:
      s.font = reinterpret_cast<HFONT>(wp);
      // Forces a new measurement in the new font, except in owner-drawn lists, whose height came
      // from the owner.
      if (!(style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) s.itemHeight = 0;
      UpdateScroll(hwnd, s);
      if (LOWORD(lp)) Redraw(hwnd);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s.font);
    case WM_SETFOCUS:
      s.focused = true;
      Redraw(hwnd, FALSE);
      Notify(hwnd, s, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s.focused = false;
      Redraw(hwnd, FALSE);
      Notify(hwnd, s, LBN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      Redraw(hwnd);
      return 0;
    case WM_LBUTTONDOWN: {
      if (s.combo) return 0;  // the combo box runs its drop-down's mouse
      if (GetFocus() != hwnd) SetFocus(hwnd);
      bool outside = false;
      const int i = IndexAt(hwnd, s, YOf(lp), &outside);
      // A click below the last item selects nothing, but tracking still begins, so the user can
      // drag up into the items.
      if (!outside) UserSelect(hwnd, s, i, static_cast<UINT>(wp), true);
      s.tracking = true;
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s.tracking && GetCapture() == hwnd && !(style & LBS_MULTIPLESEL)) {
        bool outside = false;
        const int i = IndexAt(hwnd, s, YOf(lp), &outside);
        // `outside` is not tested on purpose: the neighbouring index from IndexAt makes a drag
        // past an edge scroll. Adding MK_SHIFT lets an extended selection stretch from the anchor,
        // and skipping `cur` avoids a notification for each small movement.
        if (i >= 0 && i != s.cur) UserSelect(hwnd, s, i, static_cast<UINT>(wp) | ((style & LBS_EXTENDEDSEL) ? MK_SHIFT : 0), false);
      }
      return 0;
    case WM_LBUTTONUP:
      if (s.tracking) {
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this procedure
        // before it returns.
        s.tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Capture can also be taken by another window, in which case no button-up arrives here to
      // end the drag.
      s.tracking = false;
      return 0;
    case WM_LBUTTONDBLCLK:
      if (!s.combo) Notify(hwnd, s, LBN_DBLCLK);
      return 0;
    case WM_MOUSEWHEEL:
      SetTop(hwnd, s, WheelTop(wp, s.top));
      return 0;
    case WM_VSCROLL:
      // No value means that the scroll code asks for no movement; SetTop limits any other result
      // to the list.
      if (const auto top = VScrollTop(wp, s.top, VisibleCount(hwnd, s), Count(s))) SetTop(hwnd, s, *top);
      return 0;
    case WM_KEYDOWN:
      KeyDown(hwnd, s, wp);
      return 0;
    case WM_CHAR: {
      if ((style & LBS_WANTKEYBOARDINPUT) && !HasStrings(style) && !s.combo) {
        const LRESULT r = SendMessageA(NotifyTarget(hwnd), WM_CHARTOITEM, MAKEWPARAM(static_cast<WORD>(wp), static_cast<WORD>(s.cur)),
                                       reinterpret_cast<LPARAM>(hwnd));
        // A negative answer selects nothing, and the character goes no further either way.
        if (r >= 0) UserSelect(hwnd, s, static_cast<int>(r), 0, false);
        return 0;
      }
      if (!HasStrings(style) || wp < 0x20) return 0;
      const char prefix[2] = {static_cast<char>(wp), 0};
      // Searching from after the current item lets repeated presses of one letter step through the
      // items that begin with it.
      const int i = FindString(s, s.cur, prefix, false, style);
      if (i >= 0) UserSelect(hwnd, s, i, 0, false);
      return 0;
    }
    case LB_ADDSTRING:
      return Insert(hwnd, s, -1, lp, true);
    case LB_INSERTSTRING:
      return Insert(hwnd, s, static_cast<int>(wp), lp, false);
    case LB_DELETESTRING: {
      const int i = static_cast<int>(wp);
      if (i < 0 || i >= Count(s)) return LB_ERR;
      // The owner is told while the item and its data are still in place.
      DeleteNotify(hwnd, s, i);
      s.items.erase(s.items.begin() + i);
      // Later indexes move down by one: deleting 2 turns `cur` 4 into 3. Deleting the current item
      // leaves no selection, and the anchor below follows the same rule.
      if (s.cur == i) s.cur = -1;
      else if (s.cur > i) --s.cur;
      if (s.anchor >= i) s.anchor = s.anchor == i ? -1 : s.anchor - 1;
      // Keeps `top` on an existing item when the end of the list was shown and has shrunk.
      if (s.top > 0 && s.top >= Count(s)) s.top = Count(s) - 1;
      UpdateScroll(hwnd, s);
      Redraw(hwnd);
      return Count(s);
    }
    case LB_RESETCONTENT:
      for (int i = 0; i < Count(s); ++i) DeleteNotify(hwnd, s, i);
      s.items.clear();
      s.cur = s.anchor = -1;
      s.top = 0;
      UpdateScroll(hwnd, s);
      Redraw(hwnd);
      return 0;
    case LB_GETCOUNT:
      return Count(s);
    case LB_GETCURSEL:
      if (MultiSel(style)) return s.cur;  // the caret, as Windows answers for these lists
      return s.cur;
    case LB_SETCURSEL: {
      if (MultiSel(style)) return LB_ERR;
      const int i = static_cast<int>(wp);
      // Index -1 passes this test and clears the selection; its answer of -1 has the same value as
      // LB_ERR, so callers cannot tell the two apart.
      if (i < -1 || i >= Count(s)) {
        SelectSingle(hwnd, s, -1);
        return LB_ERR;
      }
      SelectSingle(hwnd, s, i);
      return i;
    }
    case LB_GETSEL: {
      const int i = static_cast<int>(wp);
      if (i < 0 || i >= Count(s)) return LB_ERR;
      return MultiSel(style) ? (s.items[static_cast<size_t>(i)].selected ? 1 : 0) : (i == s.cur ? 1 : 0);
    }
    case LB_SETSEL: {
      if (!MultiSel(style)) return LB_ERR;
      const int i = static_cast<int>(static_cast<int>(lp));
      // Index -1 changes every item and leaves the caret where it is; a single item also takes the
      // caret.
      if (i == -1) {
        for (auto& it : s.items) it.selected = wp != 0;
      } else if (i >= 0 && i < Count(s)) {
        s.items[static_cast<size_t>(i)].selected = wp != 0;
        s.cur = i;
      } else {
        return LB_ERR;
      }
      Redraw(hwnd, FALSE);
      return 0;
    }
    case LB_GETSELCOUNT: {
      if (!MultiSel(style)) return LB_ERR;
      return std::count_if(s.items.begin(), s.items.end(), [](const Item& it) { return it.selected; });
    }
    case LB_GETSELITEMS: {
      if (!MultiSel(style)) return LB_ERR;
      int* out = reinterpret_cast<int*>(lp);
      int n = 0;
      // Writes the selected indexes in ascending order and stops after `wp` of them, so the
      // caller's array needs room for that many ints.
      for (int i = 0; i < Count(s) && n < static_cast<int>(wp); ++i) {
        if (s.items[static_cast<size_t>(i)].selected) out[n++] = i;
      }
      return n;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
      if (!MultiSel(style)) return LB_ERR;
      int a, b;
      bool on;
      if (msg == LB_SELITEMRANGE) {
        a = LOWORD(static_cast<uintptr_t>(lp));
        b = HIWORD(static_cast<uintptr_t>(lp));
        on = wp != 0;
      } else {
        a = static_cast<int>(wp);
        b = static_cast<int>(lp);
        // In this form the order of the ends carries the choice: 2 and 5 select items 2 to 5,
        // while 5 and 2 deselect them. It must be read before the swap below.
        on = a <= b;
      }
      if (a > b) std::swap(a, b);
      // Ends outside the list are cut to it, so a range that is too large is not an error.
      for (int i = std::max(0, a); i <= std::min(b, Count(s) - 1); ++i) s.items[static_cast<size_t>(i)].selected = on;
      Redraw(hwnd, FALSE);
      return 0;
    }
    case LB_GETTEXT: {
      const int i = static_cast<int>(wp);
      if (i < 0 || i >= Count(s) || !lp) return LB_ERR;
      if (!HasStrings(style)) {
        *reinterpret_cast<ULONG_PTR*>(lp) = s.items[static_cast<size_t>(i)].data;
        return sizeof(ULONG_PTR);
      }
      const std::string& t = s.items[static_cast<size_t>(i)].text;
      // The terminating zero is copied too, so the buffer needs one byte more than LB_GETTEXTLEN
      // answers.
      std::memcpy(reinterpret_cast<char*>(lp), t.c_str(), t.size() + 1);
      return static_cast<LRESULT>(t.size());
    }
    case LB_GETTEXTLEN: {
      const int i = static_cast<int>(wp);
      if (i < 0 || i >= Count(s)) return LB_ERR;
      return HasStrings(style) ? static_cast<LRESULT>(s.items[static_cast<size_t>(i)].text.size()) : sizeof(ULONG_PTR);
    }
    case LB_GETITEMDATA: {
      const int i = static_cast<int>(wp);
      if (i < 0 || i >= Count(s)) return LB_ERR;
      return static_cast<LRESULT>(s.items[static_cast<size_t>(i)].data);
    }
    case LB_SETITEMDATA: {
      const int i = static_cast<int>(wp);
      if (i < 0 || i >= Count(s)) return LB_ERR;
      s.items[static_cast<size_t>(i)].data = static_cast<ULONG_PTR>(lp);
      return 0;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return FindString(s, static_cast<int>(wp), reinterpret_cast<LPCSTR>(lp), msg == LB_FINDSTRINGEXACT, style);
    case LB_SELECTSTRING: {
      const int i = FindString(s, static_cast<int>(wp), reinterpret_cast<LPCSTR>(lp), false, style);
      // Multiple-selection lists refuse this even when the text is found.
      if (i < 0 || MultiSel(style)) return LB_ERR;
      SelectSingle(hwnd, s, i);
      return i;
    }
    case LB_GETTOPINDEX:
      return s.top;
    case LB_SETTOPINDEX:
      // Index 0 is accepted in an empty list as well, hence the limit of at least 1.
      if (static_cast<int>(wp) < 0 || static_cast<int>(wp) >= std::max(1, Count(s))) return LB_ERR;
      SetTop(hwnd, s, static_cast<int>(wp));
      return 0;
    case LB_GETITEMRECT: {
      const int i = static_cast<int>(wp);
      // An empty list still answers for item 0, with the fixed height.
      if (i < 0 || i >= std::max(1, Count(s)) || !lp) return LB_ERR;
      *reinterpret_cast<RECT*>(lp) = ItemRect(hwnd, s, i);
      return 0;
    }
    case LB_GETITEMHEIGHT:
      // Only variable-height lists look at the index; the rest have one height for all items.
      return HeightOf(hwnd, s, (style & LBS_OWNERDRAWVARIABLE) ? static_cast<int>(wp) : 0);
    case LB_SETITEMHEIGHT: {
      const int h = LOWORD(static_cast<uintptr_t>(lp));
      // A height must be from 1 to 255; 0 in particular would ask FixedHeight for a new
      // measurement.
      if (h <= 0 || h > 255) return LB_ERR;
      if (style & LBS_OWNERDRAWVARIABLE) {
        const int i = static_cast<int>(wp);
        if (i < 0 || i >= Count(s)) return LB_ERR;
        s.items[static_cast<size_t>(i)].height = h;
      } else {
        s.itemHeight = h;
      }
      UpdateScroll(hwnd, s);
      Redraw(hwnd);
      return 0;
    }
    case LB_SETCARETINDEX:
      if (static_cast<int>(wp) < 0 || static_cast<int>(wp) >= Count(s)) return LB_ERR;
      // In a single-selection list `cur` is the selection itself, so the message only scrolls
      // there.
      if (MultiSel(style)) s.cur = static_cast<int>(wp);
      EnsureVisible(hwnd, s, static_cast<int>(wp));
      Redraw(hwnd, FALSE);
      return 0;
    case LB_GETCARETINDEX:
      return s.cur;
    case LB_SETANCHORINDEX:
      s.anchor = static_cast<int>(wp);
      return 0;
    case LB_GETANCHORINDEX:
      return s.anchor;
    case LB_ITEMFROMPOINT: {
      bool outside = false;
      const int i = IndexAt(hwnd, s, YOf(lp), &outside);
      // The low word is the index and the high word is 1 when the point hits no item. The -1 of an
      // empty list becomes 0 so that it does not read as a large index.
      return MAKELONG(static_cast<WORD>(std::max(0, i)), outside ? 1 : 0);
    }
    case LB_INITSTORAGE:
      s.items.reserve(s.items.size() + wp);
      return static_cast<LRESULT>(s.items.capacity());
    case LB_SETHORIZONTALEXTENT:
      s.horizontalExtent = static_cast<int>(wp);
      return 0;
    case LB_GETHORIZONTALEXTENT:
      return s.horizontalExtent;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

void ListBoxAttachCombo(HWND list, HWND combo) {
  ListState* s = EnsureState<ListState>(list);
  // Set before measuring, because the style, the control type and the window asked all depend on
  // it. Any height measured while the list stood alone is dropped.
  s->combo = combo;
  s->itemHeight = 0;
  MeasureFixed(list, *s);
}

int ListBoxItemAt(HWND list, POINT clientPt) {
  ListState* s = StateOf<ListState>(list);
  if (!s) return -1;
  bool outside = false;
  const int i = IndexAt(list, *s, clientPt.y, &outside);
  RECT rc;
  GetClientRect(list, &rc);
  // IndexAt looks at y only, so the sides are checked here; a point next to the list then counts
  // as no item.
  if (clientPt.x < 0 || clientPt.x >= rc.right || outside) return -1;
  return i;
}

int ListBoxTotalHeight(HWND list, int maxItems) {
  ListState* s = StateOf<ListState>(list);
  if (!s) return 0;
  int h = 0;
  for (int i = 0; i < std::min(Count(*s), maxItems); ++i) h += HeightOf(list, *s, i);
  // An empty drop-down list is given the height of one row instead of none.
  if (Count(*s) == 0) h = FixedHeight(list, *s);
  return h;
}

int ListBoxItemHeight(HWND list, int index) {
  ListState* s = StateOf<ListState>(list);
  return s ? HeightOf(list, *s, index) : 0;
}

void RegisterListBoxClasses() {
  // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK, and so for LBN_DBLCLK, to arrive. Both classes
  // share ListProc; what makes a list act as a drop-down is the attached combo, not the class
  // name.
  RegisterControlClass(WC_LISTBOXA, ListProc, CS_DBLCLKS, 0, -1);
  RegisterControlClass(WC_COMBOLBOXA, ListProc, CS_DBLCLKS | CS_SAVEBITS, 0, -1);
}

}  // namespace kxctl
