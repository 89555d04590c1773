// The tree view ("SysTreeView32"): items under parents, inserted first, last, after a
// sibling or sorted; expanding and collapsing with TVN_ITEMEXPANDING/ITEMEXPANDED, the
// selection with TVN_SELCHANGING/SELCHANGED, lines and buttons, texts asked with
// TVN_GETDISPINFO, keyboard and mouse; NM_CLICK, NM_DBLCLK, NM_RCLICK, NM_RETURN,
// TVN_KEYDOWN, TVN_DELETEITEM and NM_CUSTOMDRAW with its item stage.
#include "control_internal.h"

#include <strings.h>

#include <algorithm>
#include <unordered_set>

// A node of the tree. Its address is the HTREEITEM handed to the parent window, so a node must
// stay at one place on the heap for as long as it is in the tree. The pointers in parent and kids
// own nothing; TreeState::valid lists the nodes to free.
struct KxTreeItem {
  std::string text;
  // Set when the text was given as LPSTR_TEXTCALLBACKA. The stored text is then empty and TextOf
  // asks the parent window each time.
  bool callback = false;
  // TVIS_ bits. TVIS_SELECTED is written only by Select; inserting and setting an item mask it
  // out, so the flag keeps in step with TreeState::selected.
  UINT state = 0;
  LPARAM lParam = 0;
  int image = 0, selectedImage = 0;
  int children = -1;  // cChildren: -1 from the children list, 0 none, 1 has some
  // Null for the root, which is how the walks up the ancestors recognise it and stop before it.
  KxTreeItem* parent = nullptr;
  std::vector<KxTreeItem*> kids;
};

namespace kxctl {
namespace {

struct TreeState : ControlState {
  // Holds the top-level items and is never shown. It is part of the state and not in valid, so
  // Valid rejects it and the destructor does not delete it.
  KxTreeItem root;
  // Holds each item from Insert until DeleteTree. It serves as the check on incoming handles, as
  // the list of what to free and as the count for TVM_GETCOUNT.
  std::unordered_set<KxTreeItem*> valid;
  KxTreeItem* selected = nullptr;
  KxTreeItem* dropHilite = nullptr;
  // An index into Rows, not an item: when something above it opens or closes, the same number
  // means another item.
  int top = 0;  // first visible row
  int indent = 19;
  int itemHeight = 0;  // 0: from the font
  // CLR_DEFAULT stands for the system colour, looked up at each paint.
  COLORREF back = CLR_DEFAULT, text = CLR_DEFAULT, lines = CLR_DEFAULT;
  HIMAGELIST images = nullptr, stateImages = nullptr;
  bool focused = false;
  // Frees what is left without telling the parent. WM_DESTROY has normally emptied the set through
  // DeleteTree by then, with a TVN_DELETEITEM for each item.
  ~TreeState() override {
    for (KxTreeItem* it : valid) delete it;
  }
};

// Looks the pointer up by value and never follows it, so a stale or made-up handle can be tested.
// Handles from messages must pass here before they are dereferenced.
bool Valid(const TreeState& s, HTREEITEM h) { return h && s.valid.count(h) != 0; }

// A set height wins; otherwise the taller of font and icon, plus 2. A 13 pixel font with 16 pixel
// icons gives max(15, 18) = 18. The result is never 0, and PerPage and HitTest rely on that when
// they divide by it.
int RowHeight(HWND hwnd, TreeState& s) {
  if (s.itemHeight > 0) return s.itemHeight;
  int cx = 0, cy = 0;
  if (s.images) ImageList_GetIconSize(s.images, &cx, &cy);
  return std::max<int>(FontHeight(hwnd, s) + 2, cy + 2);
}

// Width taken by the icon before the label (none without an image list).
int IconRoom(const TreeState& s) {
  int cx = 0, cy = 0;
  if (!s.images || !ImageList_GetIconSize(s.images, &cx, &cy)) return 0;
  return cx + 3;
}

// A declared count overrules the real list. With children = 1 an item shows its button before it
// has kids, so the parent window can insert them when TVN_ITEMEXPANDING arrives; with 0 there is
// no button even if kids exist.
bool HasKids(const KxTreeItem* it) { return it->children > 0 || (it->children < 0 && !it->kids.empty()); }
bool Expanded(const KxTreeItem* it) { return (it->state & TVIS_EXPANDED) != 0; }

// Counts the ancestors below the hidden root: 0 for a top-level item, 1 for its child.
int Level(const KxTreeItem* it) {
  int n = 0;
  for (const KxTreeItem* p = it->parent; p && p->parent; p = p->parent) ++n;
  return n;
}

// Appends the items in display order, each before its own kids, and goes down only into expanded
// ones. The flag of the starting node is not looked at, so the root needs none.
void Visible(KxTreeItem* at, std::vector<KxTreeItem*>& out) {
  for (KxTreeItem* k : at->kids) {
    out.push_back(k);
    if (Expanded(k)) Visible(k, out);
  }
}

// The list is built anew on each call, so there is no cache to refresh after an insert, delete,
// sort or expand. The cost grows with the number of shown items, and the pointers hold only until
// an item is deleted.
std::vector<KxTreeItem*> Rows(TreeState& s) {
  std::vector<KxTreeItem*> rows;
  Visible(&s.root, rows);
  return rows;
}

// Gives -1 when the item lies under a collapsed ancestor and so has no row.
int RowOf(TreeState& s, const KxTreeItem* it) {
  const auto rows = Rows(s);
  const auto pos = std::find(rows.begin(), rows.end(), it);
  return pos == rows.end() ? -1 : static_cast<int>(pos - rows.begin());
}

// Counts whole rows: a client area 100 high with rows of 18 gives 5. The minimum of 1 keeps the
// page arithmetic usable in a tiny window.
int PerPage(HWND hwnd, TreeState& s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return std::max(1, Height(rc) / RowHeight(hwnd, s));
}

void UpdateScroll(HWND hwnd, TreeState& s) {
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  // nMax is the last row index, not the count. With 20 rows and a page of 5 the bar then ends at
  // 19 - 5 + 1 = 15, the same limit that SetTop applies.
  si.nMax = std::max(0, static_cast<int>(Rows(s).size()) - 1);
  si.nPage = static_cast<UINT>(PerPage(hwnd, s));
  si.nPos = s.top;
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// Keeps the last page full: 20 rows with 5 to a page allow a top of at most 15. If the clamped
// value is the current one, nothing is redrawn, so a caller that changed something else must
// redraw by itself.
void SetTop(HWND hwnd, TreeState& s, int top) {
  const int count = static_cast<int>(Rows(s).size());
  top = std::clamp(top, 0, std::max(0, count - PerPage(hwnd, s)));
  if (top == s.top) return;
  s.top = top;
  UpdateScroll(hwnd, s);
  Redraw(hwnd);
}

// The x where the icon, or without one the label, begins. With TVS_LINESATROOT each level moves
// one column right to make room for the root lines: level 1 and indent 19 give 2 * 19 + 3 = 41.
int TextIndent(HWND hwnd, const TreeState& s, const KxTreeItem* it) {
  int level = Level(it);
  if (Style(hwnd) & TVS_LINESATROOT) ++level;
  return level * s.indent + 3;
}

// A callback text is asked for on each call and not kept. The parent may write into buf or point
// pszText at its own string; both work because the result is copied before buf goes away.
std::string TextOf(HWND hwnd, const KxTreeItem* it) {
  if (!it->callback) return it->text;
  NMTVDISPINFOA di{};
  char buf[260] = {};
  di.item.mask = TVIF_TEXT;
  di.item.hItem = const_cast<KxTreeItem*>(it);
  di.item.lParam = it->lParam;
  di.item.pszText = buf;
  di.item.cchTextMax = sizeof(buf);
  NotifyParent(hwnd, TVN_GETDISPINFOA, &di.hdr);
  return di.item.pszText ? std::string(di.item.pszText) : std::string();
}

// Client coordinates of the row or, with textOnly, of its label. With top 3 and height 18, row 5
// spans 36 to 54; rows scrolled off above come out negative. An item without a row would be placed
// as row -1, so callers make sure it is shown.
RECT ItemRect(HWND hwnd, TreeState& s, const KxTreeItem* it, bool textOnly) {
  const int row = RowOf(s, it);
  RECT rc;
  GetClientRect(hwnd, &rc);
  const int h = RowHeight(hwnd, s);
  RECT r{0, (row - s.top) * h, rc.right, (row - s.top + 1) * h};
  if (textOnly) {
    HDC dc = GetDC(hwnd);
    // The text must be measured in the control's font, and the old font goes back before the DC is
    // released.
    HGDIOBJ old = SelectObject(dc, FontOf(s));
    const std::string t = TextOf(hwnd, it);
    SIZE sz{};
    GetTextExtentPoint32(dc, t.c_str(), static_cast<int>(t.size()), &sz);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    r.left = TextIndent(hwnd, s, it) + IconRoom(s);
    r.right = r.left + sz.cx + 4;
  }
  return r;
}

// Accepts a null item and then reports a null handle with zeros, which Select needs when there is
// no old or no new selection.
void FillItem(const KxTreeItem* it, UINT mask, TVITEMA* out) {
  out->mask = mask;
  out->hItem = const_cast<KxTreeItem*>(it);
  out->state = it ? it->state : 0;
  out->stateMask = 0xFFFF;
  out->lParam = it ? it->lParam : 0;
}

// Moves the selection; a null item clears it. The parent is asked first, then the flag moves, the
// ancestors open, the row scrolls into view and TVN_SELCHANGED follows. Ancestors opened here send
// no expand notifications. False means that the parent refused; choosing the current item again
// returns true without any message.
bool Select(HWND hwnd, TreeState& s, KxTreeItem* it, UINT action) {
  if (it == s.selected) return true;
  NMTREEVIEWA nm{};
  nm.action = action;
  FillItem(s.selected, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM, &nm.itemOld);
  FillItem(it, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM, &nm.itemNew);
  // A nonzero answer forbids the change. Nothing has been altered yet, so there is nothing to
  // undo.
  if (NotifyParent(hwnd, TVN_SELCHANGINGA, &nm.hdr)) return false;
  if (s.selected && Valid(s, s.selected)) s.selected->state &= ~static_cast<UINT>(TVIS_SELECTED);
  s.selected = it;
  if (it) {
    it->state |= TVIS_SELECTED;
    // Its ancestors open so that it shows.
    for (KxTreeItem* p = it->parent; p && p->parent; p = p->parent) p->state |= TVIS_EXPANDED;
    // Must come after the ancestors are opened, since a hidden item has no row. The scroll is the
    // smallest that shows it: a row above becomes the top, and row 12 with a page of 5 gives top
    // 12 - 5 + 1 = 8.
    const int row = RowOf(s, it);
    if (row < s.top) SetTop(hwnd, s, row);
    else if (row >= s.top + PerPage(hwnd, s)) SetTop(hwnd, s, row - PerPage(hwnd, s) + 1);
  }
  // Filled again because the state now carries TVIS_SELECTED; itemOld keeps the state from before
  // the change.
  FillItem(s.selected, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM, &nm.itemNew);
  NotifyParent(hwnd, TVN_SELCHANGEDA, &nm.hdr);
  UpdateScroll(hwnd, s);
  Redraw(hwnd, FALSE);
  return true;
}

// Returns true only if the item really opened or closed. The root is refused because it has no row
// of its own.
bool Expand(HWND hwnd, TreeState& s, KxTreeItem* it, UINT code) {
  if (!it || it == &s.root) return false;
  // The low two bits hold collapse, expand or toggle; toggle is turned into one of the other two,
  // so the parent never sees it as the action.
  UINT action = code & 3;
  if (action == TVE_TOGGLE) action = Expanded(it) ? TVE_COLLAPSE : TVE_EXPAND;
  // An item already in the wanted state is left alone and the parent hears nothing.
  if ((action == TVE_EXPAND) == Expanded(it)) return false;
  NMTREEVIEWA nm{};
  nm.action = action;
  FillItem(it, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM, &nm.itemNew);
  // Sent before the change, so the parent can add the children now or forbid the change with a
  // nonzero answer.
  if (NotifyParent(hwnd, TVN_ITEMEXPANDINGA, &nm.hdr)) return false;
  if (action == TVE_EXPAND) {
    // TVIS_EXPANDEDONCE is not cleared on collapse, so it records that the item has been open
    // before.
    it->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  } else {
    it->state &= ~static_cast<UINT>(TVIS_EXPANDED);
    // A selection inside goes to the collapsed item.
    for (KxTreeItem* p = s.selected; p; p = p->parent) {
      // Testing p->parent instead of p matches only selections strictly below the item; one on the
      // item itself stays as it is. Select opens only the ancestors of its target, so the item
      // remains collapsed.
      if (p->parent == it) {
        Select(hwnd, s, it, TVC_UNKNOWN);
        break;
      }
    }
  }
  FillItem(it, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM, &nm.itemNew);
  NotifyParent(hwnd, TVN_ITEMEXPANDEDA, &nm.hdr);
  UpdateScroll(hwnd, s);
  // Fewer rows may leave top past the last full page; passing the same value makes SetTop clamp
  // it.
  SetTop(hwnd, s, s.top);
  Redraw(hwnd);
  return true;
}

// Deletes the kids before their parent, last one first; the loop ends because each call takes its
// item out of the list. Called on the root it empties the tree and keeps the root. TVN_DELETEITEM
// goes out while the item still exists, so the parent can release what lParam refers to.
void DeleteTree(HWND hwnd, TreeState& s, KxTreeItem* it) {
  while (!it->kids.empty()) DeleteTree(hwnd, s, it->kids.back());
  if (it == &s.root) return;
  NMTREEVIEWA nm{};
  FillItem(it, TVIF_HANDLE | TVIF_PARAM, &nm.itemOld);
  NotifyParent(hwnd, TVN_DELETEITEMA, &nm.hdr);
  // Neither pointer may outlive the item. The selection just becomes empty here, without
  // TVN_SELCHANGING or TVN_SELCHANGED.
  if (s.selected == it) s.selected = nullptr;
  if (s.dropHilite == it) s.dropHilite = nullptr;
  auto& siblings = it->parent->kids;
  // The search has to succeed, as erasing end() is undefined. It does because Insert sets the
  // parent and the entry in kids together.
  siblings.erase(std::find(siblings.begin(), siblings.end(), it));
  s.valid.erase(it);
  delete it;
}

// Creates an item, links it into its parent's list and registers it in valid. A null structure or
// an unknown parent returns null before anything is allocated.
KxTreeItem* Insert(HWND hwnd, TreeState& s, const TVINSERTSTRUCTA* ins) {
  if (!ins) return nullptr;
  KxTreeItem* parent = (ins->hParent == TVI_ROOT || !ins->hParent) ? &s.root : ins->hParent;
  if (parent != &s.root && !Valid(s, parent)) return nullptr;
  auto* it = new KxTreeItem();
  const TVITEMA& tv = ins->item;
  if (tv.mask & TVIF_TEXT) {
    // LPSTR_TEXTCALLBACKA is a marker, not a string, so the pointer is compared before any text is
    // read through it.
    it->callback = tv.pszText == LPSTR_TEXTCALLBACKA;
    if (!it->callback && tv.pszText) it->text = tv.pszText;
  }
  if (tv.mask & TVIF_PARAM) it->lParam = tv.lParam;
  if (tv.mask & TVIF_IMAGE) it->image = tv.iImage;
  if (tv.mask & TVIF_SELECTEDIMAGE) it->selectedImage = tv.iSelectedImage;
  if (tv.mask & TVIF_CHILDREN) it->children = tv.cChildren;
  // Only bits named in stateMask count. TVIS_SELECTED is dropped, since selecting has to go
  // through Select.
  if (tv.mask & TVIF_STATE) it->state = tv.state & tv.stateMask & ~static_cast<UINT>(TVIS_SELECTED);
  it->parent = parent;
  auto& kids = parent->kids;
  auto pos = kids.end();
  if (ins->hInsertAfter == TVI_FIRST) {
    pos = kids.begin();
  } else if (ins->hInsertAfter == TVI_SORT) {
    // Finds the first sibling that sorts after the new text, ignoring case: "c" among "B" and "d"
    // goes before "d". An equal text goes behind the ones already there. The place is right only
    // if the siblings are already in order.
    pos = std::find_if(kids.begin(), kids.end(), [&](KxTreeItem* k) { return strcasecmp(it->text.c_str(), k->text.c_str()) < 0; });
  } else if (ins->hInsertAfter && ins->hInsertAfter != TVI_LAST) {
    // If the given item is not a child of this parent, pos stays at the end and the new item is
    // appended.
    auto after = std::find(kids.begin(), kids.end(), ins->hInsertAfter);
    if (after != kids.end()) pos = after + 1;
  }
  kids.insert(pos, it);
  s.valid.insert(it);
  UpdateScroll(hwnd, s);
  Redraw(hwnd);
  return it;
}

// The first switch answers the codes that need no item, the second those relative to one. The item
// must be null or a valid one, never the root, whose parent is null.
KxTreeItem* Next(TreeState& s, KxTreeItem* it, UINT code) {
  switch (code) {
    case TVGN_ROOT: return s.root.kids.empty() ? nullptr : s.root.kids.front();
    case TVGN_CARET: return s.selected;
    case TVGN_DROPHILITE: return s.dropHilite;
    case TVGN_FIRSTVISIBLE: {
      const auto rows = Rows(s);
      return s.top < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(s.top)] : nullptr;
    }
    // The last row of the whole expanded tree, not the last one that fits in the window.
    case TVGN_LASTVISIBLE: {
      const auto rows = Rows(s);
      return rows.empty() ? nullptr : rows.back();
    }
    default: break;
  }
  if (!it) return nullptr;
  switch (code) {
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
      auto& sib = it->parent->kids;
      auto pos = std::find(sib.begin(), sib.end(), it);
      if (code == TVGN_NEXT) return (pos + 1) < sib.end() ? *(pos + 1) : nullptr;
      return pos == sib.begin() ? nullptr : *(pos - 1);
    }
    // The root is internal, so a top-level item reports no parent.
    case TVGN_PARENT: return it->parent == &s.root ? nullptr : it->parent;
    case TVGN_CHILD: return it->kids.empty() ? nullptr : it->kids.front();
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      const auto rows = Rows(s);
      auto pos = std::find(rows.begin(), rows.end(), it);
      // An item under a collapsed ancestor has no row and so no visible neighbours.
      if (pos == rows.end()) return nullptr;
      if (code == TVGN_NEXTVISIBLE) return (pos + 1) < rows.end() ? *(pos + 1) : nullptr;
      return pos == rows.begin() ? nullptr : *(pos - 1);
    }
    default: return nullptr;
  }
}

// Returns the parent's CDRF_ flags. The structure goes by reference, so colours changed by the
// parent reach Paint.
LRESULT CustomDraw(HWND hwnd, NMTVCUSTOMDRAW& cd, DWORD stage) {
  cd.nmcd.dwDrawStage = stage;
  return NotifyParent(hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr);
}

// Sets the pixels where x + y is even, leaving out y1. As the pattern depends on client
// coordinates and not on the start of the line, pieces drawn row by row join without a break and
// meet DottedH evenly.
void DottedV(HDC dc, int x, int y0, int y1, COLORREF c) {
  for (int y = y0; y < y1; ++y) {
    if ((x + y) % 2 == 0) SetPixel(dc, x, y, c);
  }
}
void DottedH(HDC dc, int x0, int x1, int y, COLORREF c) {
  for (int x = x0; x < x1; ++x) {
    if ((x + y) % 2 == 0) SetPixel(dc, x, y, c);
  }
}

void Paint(HWND hwnd, TreeState& s, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  HGDIOBJ oldFont = SelectObject(dc, FontOf(s));
  const COLORREF back = s.back == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : s.back;
  const COLORREF textColor = s.text == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : s.text;
  const LONG style = Style(hwnd);
  NMTVCUSTOMDRAW cd{};
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = rc;
  // The answer steers the whole paint: it can skip the default drawing, ask for a call per item
  // and ask for one at the end.
  const LRESULT pre = CustomDraw(hwnd, cd, CDDS_PREPAINT);
  if (!(pre & CDRF_SKIPDEFAULT)) {
    FillColor(dc, rc, back);
    const auto rows = Rows(s);
    const int h = RowHeight(hwnd, s);
    const COLORREF lines = s.lines == CLR_DEFAULT ? GetSysColor(COLOR_GRAYTEXT) : s.lines;
    // Runs until a row would start below the client area, so a partly visible last row is drawn
    // too.
    for (int r = s.top; r < static_cast<int>(rows.size()) && (r - s.top) * h < rc.bottom; ++r) {
      KxTreeItem* it = rows[static_cast<size_t>(r)];
      const int y = (r - s.top) * h;
      const int x = TextIndent(hwnd, s, it);
      // With indent 19 and x = 22 this is 22 - 9 - 3 = 10. The ancestor lines below and HitTest
      // use the same formula, so change them together.
      const int cx = x - s.indent / 2 - 3;  // centre of the item's line column
      const int cy = y + h / 2;
      // Without TVS_LINESATROOT a top-level item has x = 3, which leaves no column for a line or
      // button.
      const bool rootLines = (style & TVS_LINESATROOT) || it->parent != &s.root;
      if ((style & TVS_HASLINES) && rootLines) {
        DottedH(dc, cx, x - 2, cy, lines);
        const bool last = it->parent->kids.back() == it;
        // The very first item starts at the middle because nothing is above it, and a last sibling
        // ends there, which forms the corner. Others run through the full row.
        DottedV(dc, cx, (it->parent == &s.root && it->parent->kids.front() == it) ? cy : y, last ? cy : y + h, lines);
        // The ancestors' lines pass through this row.
        for (KxTreeItem* a = it->parent; a && a->parent; a = a->parent) {
          // An ancestor's line goes on only if it has a later sibling further down to reach.
          if (a->parent->kids.back() != a && ((style & TVS_LINESATROOT) || a->parent != &s.root)) {
            DottedV(dc, TextIndent(hwnd, s, a) - s.indent / 2 - 3, y, y + h, lines);
          }
        }
      }
      if ((style & TVS_HASBUTTONS) && HasKids(it) && rootLines) {
        // A box of 9 by 9 pixels, as right and bottom are exclusive. It is filled first so that
        // the dotted lines do not show through.
        RECT b{cx - 4, cy - 4, cx + 5, cy + 5};
        FillColor(dc, b, back);
        FrameRect(dc, &b, GetSysColorBrush(COLOR_GRAYTEXT));
        HLine(dc, cx - 2, cx + 3, cy, textColor);
        if (!Expanded(it)) VLine(dc, cx, cy - 2, cy + 3, textColor);
      }
      if (s.images) {
        int icx = 0, icy = 0;
        ImageList_GetIconSize(s.images, &icx, &icy);
        ImageList_Draw(s.images, it == s.selected ? it->selectedImage : it->image, dc, x, y + (h - icy) / 2, ILD_NORMAL);
      }
      const std::string t = TextOf(hwnd, it);
      SIZE sz{};
      GetTextExtentPoint32(dc, t.c_str(), static_cast<int>(t.size()), &sz);
      const int lx = x + IconRoom(s);
      RECT label{lx, y, lx + sz.cx + 4, y + h};
      if (style & TVS_FULLROWSELECT) label.right = rc.right;
      // Whether the highlight is drawn, not whether the item is selected: without the focus it
      // needs TVS_SHOWSELALWAYS, and then uses the button colours.
      const bool selected = it == s.selected && (s.focused || (style & TVS_SHOWSELALWAYS));
      // Cleared for each item so that colours the parent set for one do not carry over to the
      // next.
      cd = NMTVCUSTOMDRAW{};
      cd.nmcd.hdc = dc;
      cd.nmcd.rc = RECT{0, y, rc.right, y + h};
      cd.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(it);
      cd.nmcd.uItemState = (selected ? CDIS_SELECTED : 0) | (it == s.selected && s.focused ? CDIS_FOCUS : 0);
      cd.nmcd.lItemlParam = it->lParam;
      cd.iLevel = Level(it);
      cd.clrText = selected ? GetSysColor(s.focused ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT) : textColor;
      cd.clrTextBk = selected ? GetSysColor(s.focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE) : back;
      LRESULT itemResult = CDRF_DODEFAULT;
      if (pre & CDRF_NOTIFYITEMDRAW) itemResult = CustomDraw(hwnd, cd, CDDS_ITEMPREPAINT);
      if (!(itemResult & CDRF_SKIPDEFAULT)) {
        // The background is already there from the fill at the start, so only a different colour
        // needs painting. clrTextBk may have been changed by the parent in the call above.
        if (selected || cd.clrTextBk != back) FillColor(dc, label, cd.clrTextBk);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, cd.clrText);
        HFONT bold = nullptr;
        HGDIOBJ prev = nullptr;
        // A bold copy of the control's font is made for this item alone and destroyed after the
        // label is drawn.
        if (it->state & TVIS_BOLD) {
          LOGFONTA lf{};
          GetObject(FontOf(s), sizeof(lf), &lf);
          lf.lfWeight = FW_BOLD;
          bold = CreateFontIndirect(&lf);
          prev = SelectObject(dc, bold);
        }
        RECT tr = label;
        tr.left += 2;
        DrawText(dc, t.c_str(), static_cast<int>(t.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (bold) {
          // The former font goes back first, since a font must not be deleted while it is selected
          // into a DC.
          SelectObject(dc, prev);
          DeleteObject(bold);
        }
        if (it == s.selected && s.focused) DrawFocusRect(dc, &label);
      }
      if (itemResult & CDRF_NOTIFYPOSTPAINT) CustomDraw(hwnd, cd, CDDS_ITEMPOSTPAINT);
    }
  }
  if (pre & CDRF_NOTIFYPOSTPAINT) {
    cd = NMTVCUSTOMDRAW{};
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = rc;
    CustomDraw(hwnd, cd, CDDS_POSTPAINT);
  }
  SelectObject(dc, oldFont);
}

// Finds the row from y alone, then names the part of it by x, going from left to right. A point
// right of the label still returns the item, with TVHT_ONITEMRIGHT, so callers must look at the
// flags too.
KxTreeItem* HitTest(HWND hwnd, TreeState& s, POINT p, UINT* flags) {
  *flags = TVHT_NOWHERE;
  const auto rows = Rows(s);
  const int h = RowHeight(hwnd, s);
  // Needed before the division, which rounds toward zero: y = -5 would otherwise land on the top
  // row.
  if (p.y < 0) return nullptr;
  // With top 3 and height 18, y = 40 gives 3 + 2 = row 5.
  const int r = s.top + p.y / h;
  if (r >= static_cast<int>(rows.size())) return nullptr;
  KxTreeItem* it = rows[static_cast<size_t>(r)];
  const int x = TextIndent(hwnd, s, it);
  const int cx = x - s.indent / 2 - 3;
  RECT label = ItemRect(hwnd, s, it, true);
  // Tested before the indent because the button lies inside it. The zone is one pixel wider on
  // each side than the drawn box.
  if (p.x >= cx - 5 && p.x <= cx + 5 && HasKids(it)) *flags = TVHT_ONITEMBUTTON;
  else if (p.x < x) *flags = TVHT_ONITEMINDENT;
  else if (p.x < x + IconRoom(s)) *flags = TVHT_ONITEMICON;
  else if (p.x < label.right) *flags = TVHT_ONITEMLABEL;
  else *flags = TVHT_ONITEMRIGHT;
  return it;
}

// Sends a bare NMHDR. The point is not passed on, so a parent that wants the item has to find it
// itself.
void Click(HWND hwnd, POINT p, UINT code) {
  NMHDR nm{};
  (void)p;
  NotifyParent(hwnd, code, &nm);
}

LRESULT CALLBACK TreeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Handled ahead of EnsureState, so the state is not asked for again after it has been freed.
  if (msg == WM_NCDESTROY) {
    FreeState(hwnd);
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  TreeState& s = *EnsureState<TreeState>(hwnd);
  switch (msg) {
    case WM_DESTROY:
      // Done here and not in the destructor, so that the parent is still told about each item.
      DeleteTree(hwnd, s, &s.root);
      break;
    case WM_SIZE:
      UpdateScroll(hwnd, s);
      return 0;
    case WM_GETDLGCODE:
      // Inside a dialog this brings arrow keys and characters here instead of letting the dialog
      // use them to move between controls.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
      // Claims the erasing as done; Paint fills the background itself, which avoids flicker.
      return 1;
    case WM_PAINT:
      return PaintClient(hwnd, [&](HDC dc) { Paint(hwnd, s, dc); });
    case WM_SETFONT:
      s.font = reinterpret_cast<HFONT>(wp);
      UpdateScroll(hwnd, s);
      if (LOWORD(lp)) Redraw(hwnd);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s.font);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      FocusNotify(hwnd, s.focused, msg == WM_SETFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      const POINT p{XOf(lp), YOf(lp)};
      UINT flags = 0;
      KxTreeItem* it = HitTest(hwnd, s, p, &flags);
      // Only the left button expands or selects; the right one just takes the focus and reports
      // NM_RCLICK.
      if (msg == WM_LBUTTONDOWN) {
        // Checked first, so a click on the button toggles without selecting, even with
        // TVS_FULLROWSELECT.
        if (it && (flags & TVHT_ONITEMBUTTON)) {
          Expand(hwnd, s, it, TVE_TOGGLE);
        } else if (it && (flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON) || (Style(hwnd) & TVS_FULLROWSELECT))) {
          Select(hwnd, s, it, TVC_BYMOUSE);
        }
      }
      // Sent last, so a handler of NM_CLICK already sees the new selection.
      Click(hwnd, p, msg == WM_LBUTTONDOWN ? NM_CLICK : NM_RCLICK);
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      const POINT p{XOf(lp), YOf(lp)};
      UINT flags = 0;
      KxTreeItem* it = HitTest(hwnd, s, p, &flags);
      NMHDR nm{};
      // A double click toggles the item unless the parent handled NM_DBLCLK.
      if (!NotifyParent(hwnd, NM_DBLCLK, &nm) && it && (flags & TVHT_ONITEMLABEL)) Expand(hwnd, s, it, TVE_TOGGLE);
      return 0;
    }
    case WM_MOUSEWHEEL:
      SetTop(hwnd, s, WheelTop(wp, s.top));
      return 0;
    case WM_VSCROLL:
      if (const auto top = VScrollTop(wp, s.top, PerPage(hwnd, s))) SetTop(hwnd, s, *top);
      return 0;
    case WM_KEYDOWN: {
      NMTVKEYDOWN kd{};
      kd.wVKey = static_cast<WORD>(wp);
      NotifyParent(hwnd, TVN_KEYDOWN, &kd.hdr);
      // Read after TVN_KEYDOWN, because its handler may have changed the tree.
      const auto rows = Rows(s);
      if (rows.empty()) return 0;
      // With no selection row is -1, so Up gives max(0, -2) and Down min(last, 0): both go to the
      // first row.
      int row = s.selected ? RowOf(s, s.selected) : -1;
      KxTreeItem* target = nullptr;
      switch (wp) {
        case VK_UP: target = rows[static_cast<size_t>(std::max(0, row - 1))]; break;
        case VK_DOWN: target = rows[static_cast<size_t>(std::min(static_cast<int>(rows.size()) - 1, row + 1))]; break;
        case VK_HOME: target = rows.front(); break;
        case VK_END: target = rows.back(); break;
        // Pages move by one row less than a page, so one row stays as context: with a page of 5,
        // row 12 goes up to 8 or down to 16.
        case VK_PRIOR: target = rows[static_cast<size_t>(std::max(0, row - PerPage(hwnd, s) + 1))]; break;
        case VK_NEXT: target = rows[static_cast<size_t>(std::min(static_cast<int>(rows.size()) - 1, row + PerPage(hwnd, s) - 1))]; break;
        case VK_LEFT:
          // One press does one thing: an open item closes, and only a closed one passes the
          // selection to its parent. VK_RIGHT mirrors this with opening and the first child.
          if (s.selected && Expanded(s.selected)) Expand(hwnd, s, s.selected, TVE_COLLAPSE);
          else if (s.selected && s.selected->parent != &s.root) target = s.selected->parent;
          break;
        case VK_RIGHT:
          if (s.selected && HasKids(s.selected) && !Expanded(s.selected)) Expand(hwnd, s, s.selected, TVE_EXPAND);
          else if (s.selected && !s.selected->kids.empty()) target = s.selected->kids.front();
          break;
        case 0x6B:  // VK_ADD
          if (s.selected) Expand(hwnd, s, s.selected, TVE_EXPAND);
          break;
        case 0x6D:  // VK_SUBTRACT
          if (s.selected) Expand(hwnd, s, s.selected, TVE_COLLAPSE);
          break;
        case VK_RETURN:
          NotifyParent(hwnd, NM_RETURN, nullptr);
          break;
        default:
          break;
      }
      if (target) Select(hwnd, s, target, TVC_BYKEYBOARD);
      return 0;
    }
    case TVM_INSERTITEMA:
      return reinterpret_cast<LRESULT>(Insert(hwnd, s, reinterpret_cast<const TVINSERTSTRUCTA*>(lp)));
    case TVM_DELETEITEM: {
      HTREEITEM h = reinterpret_cast<HTREEITEM>(lp);
      if (h == TVI_ROOT || !h) {
        DeleteTree(hwnd, s, &s.root);
      } else if (Valid(s, h)) {
        DeleteTree(hwnd, s, h);
      } else {
        return FALSE;
      }
      // Deleting may leave top behind the end: with top 10 and 4 rows left it becomes 3.
      s.top = std::min(s.top, std::max(0, static_cast<int>(Rows(s).size()) - 1));
      UpdateScroll(hwnd, s);
      Redraw(hwnd);
      return TRUE;
    }
    case TVM_EXPAND: {
      HTREEITEM h = reinterpret_cast<HTREEITEM>(lp);
      if (!Valid(s, h)) return FALSE;
      Expand(hwnd, s, h, static_cast<UINT>(wp));
      return TRUE;
    }
    case TVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r) return FALSE;
      // The caller puts the handle into the start of the RECT, so it must be read before the
      // result overwrites it.
      HTREEITEM h = *reinterpret_cast<HTREEITEM*>(r);
      if (!Valid(s, h) || RowOf(s, h) < 0) return FALSE;
      *r = ItemRect(hwnd, s, h, wp != 0);
      return TRUE;
    }
    case TVM_GETCOUNT:
      return static_cast<LRESULT>(s.valid.size());
    case TVM_GETINDENT:
      return s.indent;
    case TVM_SETINDENT:
      s.indent = std::max(static_cast<int>(wp), 8);
      Redraw(hwnd);
      return 0;
    case TVM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(wp == TVSIL_STATE ? s.stateImages : s.images);
    case TVM_SETIMAGELIST: {
      // The reference lets one path serve both lists. The old list is returned and not destroyed,
      // so it stays the caller's to free.
      HIMAGELIST& slot = wp == TVSIL_STATE ? s.stateImages : s.images;
      HIMAGELIST old = slot;
      slot = reinterpret_cast<HIMAGELIST>(lp);
      UpdateScroll(hwnd, s);
      Redraw(hwnd);
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_SETLINECOLOR: {
      const COLORREF old = s.lines;
      s.lines = static_cast<COLORREF>(lp);
      Redraw(hwnd);
      return static_cast<LRESULT>(old);
    }
    case TVM_GETLINECOLOR:
      return static_cast<LRESULT>(s.lines);
    case TVM_GETNEXTITEM: {
      HTREEITEM h = reinterpret_cast<HTREEITEM>(lp);
      // A null handle is let through because codes such as TVGN_ROOT and TVGN_CARET need none.
      if (h && !Valid(s, h)) return 0;
      return reinterpret_cast<LRESULT>(Next(s, h, static_cast<UINT>(wp)));
    }
    case TVM_SELECTITEM: {
      HTREEITEM h = reinterpret_cast<HTREEITEM>(lp);
      // Null is allowed and clears the selection or the drop highlight.
      if (h && !Valid(s, h)) return FALSE;
      switch (wp & 0xFF) {
        case TVGN_CARET: return Select(hwnd, s, h, TVC_UNKNOWN) ? TRUE : FALSE;
        case TVGN_DROPHILITE:
          s.dropHilite = h;
          Redraw(hwnd, FALSE);
          return TRUE;
        case TVGN_FIRSTVISIBLE:
          if (h) SetTop(hwnd, s, RowOf(s, h));
          return TRUE;
        default: return FALSE;
      }
    }
    case TVM_GETITEMA:
    case TVM_SETITEMA: {
      auto* tv = reinterpret_cast<TVITEMA*>(lp);
      if (!tv || !Valid(s, tv->hItem)) return FALSE;
      KxTreeItem* it = tv->hItem;
      if (msg == TVM_GETITEMA) {
        if (tv->mask & TVIF_TEXT && tv->pszText && tv->cchTextMax > 0) {
          const std::string t = TextOf(hwnd, it);
          // Leaves room for the closing zero: "folder" with cchTextMax 5 is returned as "fold".
          const size_t n = std::min<size_t>(t.size(), static_cast<size_t>(tv->cchTextMax - 1));
          std::memcpy(tv->pszText, t.data(), n);
          tv->pszText[n] = '\0';
        }
        // An empty stateMask asks for all state bits.
        if (tv->mask & TVIF_STATE) tv->state = it->state & (tv->stateMask ? tv->stateMask : 0xFFFF);
        if (tv->mask & TVIF_PARAM) tv->lParam = it->lParam;
        if (tv->mask & TVIF_IMAGE) tv->iImage = it->image;
        if (tv->mask & TVIF_SELECTEDIMAGE) tv->iSelectedImage = it->selectedImage;
        // Reports the outcome of HasKids, so the internal -1 never reaches the caller.
        if (tv->mask & TVIF_CHILDREN) tv->cChildren = HasKids(it) ? 1 : 0;
      } else {
        if (tv->mask & TVIF_TEXT) {
          it->callback = tv->pszText == LPSTR_TEXTCALLBACKA;
          it->text = (!it->callback && tv->pszText) ? tv->pszText : "";
        }
        if (tv->mask & TVIF_STATE) {
          const UINT mask = tv->stateMask & ~static_cast<UINT>(TVIS_SELECTED);
          // Bits outside the mask survive: state 0x60 with mask 0x20 and a new value of 0 becomes
          // 0x40.
          it->state = (it->state & ~mask) | (tv->state & mask);
        }
        if (tv->mask & TVIF_PARAM) it->lParam = tv->lParam;
        if (tv->mask & TVIF_IMAGE) it->image = tv->iImage;
        if (tv->mask & TVIF_SELECTEDIMAGE) it->selectedImage = tv->iSelectedImage;
        if (tv->mask & TVIF_CHILDREN) it->children = tv->cChildren;
        // The new state may set or clear TVIS_EXPANDED, which changes the number of rows. No
        // expand notification is sent for it.
        UpdateScroll(hwnd, s);
        Redraw(hwnd, FALSE);
      }
      return TRUE;
    }
    case TVM_GETVISIBLECOUNT:
      return PerPage(hwnd, s);
    case TVM_HITTEST: {
      auto* hit = reinterpret_cast<TVHITTESTINFO*>(lp);
      if (!hit) return 0;
      hit->hItem = HitTest(hwnd, s, hit->pt, &hit->flags);
      return reinterpret_cast<LRESULT>(hit->hItem);
    }
    case TVM_SORTCHILDREN: {
      HTREEITEM h = reinterpret_cast<HTREEITEM>(lp);
      KxTreeItem* parent = (h == TVI_ROOT || !h) ? &s.root : h;
      if (parent != &s.root && !Valid(s, parent)) return FALSE;
      // Sorts the direct children only, by their stored text and without regard to case. Being
      // stable, it keeps equal texts in their order. The number of rows does not change, so the
      // scroll range needs no update.
      std::stable_sort(parent->kids.begin(), parent->kids.end(),
                       [](const KxTreeItem* a, const KxTreeItem* b) { return strcasecmp(a->text.c_str(), b->text.c_str()) < 0; });
      Redraw(hwnd);
      return TRUE;
    }
    case TVM_ENSUREVISIBLE: {
      HTREEITEM h = reinterpret_cast<HTREEITEM>(lp);
      if (!Valid(s, h)) return FALSE;
      // Opens the ancestors first so that the item has a row, again without notifications, then
      // scrolls as little as Select does.
      for (KxTreeItem* p = h->parent; p && p->parent; p = p->parent) p->state |= TVIS_EXPANDED;
      const int row = RowOf(s, h);
      if (row < s.top) SetTop(hwnd, s, row);
      else if (row >= s.top + PerPage(hwnd, s)) SetTop(hwnd, s, row - PerPage(hwnd, s) + 1);
      UpdateScroll(hwnd, s);
      Redraw(hwnd);
      return TRUE;
    }
    case TVM_SETITEMHEIGHT: {
      const int old = RowHeight(hwnd, s);
      // The low word is read as signed, so 0 or -1 returns to the height taken from font and
      // icons.
      s.itemHeight = static_cast<int>(static_cast<short>(wp)) > 0 ? static_cast<int>(wp) : 0;
      Redraw(hwnd);
      return old;
    }
    case TVM_GETITEMHEIGHT:
      return RowHeight(hwnd, s);
    case TVM_SETBKCOLOR: {
      const COLORREF old = s.back;
      s.back = static_cast<COLORREF>(lp);
      Redraw(hwnd);
      // The default is reported as 0xFFFFFFFF, which tells the caller that the system colour was
      // in use.
      return static_cast<LRESULT>(old == CLR_DEFAULT ? static_cast<COLORREF>(-1) : old);
    }
    case TVM_GETBKCOLOR:
      return static_cast<LRESULT>(s.back == CLR_DEFAULT ? static_cast<COLORREF>(-1) : s.back);
    case TVM_SETTEXTCOLOR: {
      const COLORREF old = s.text;
      s.text = static_cast<COLORREF>(lp);
      Redraw(hwnd);
      return static_cast<LRESULT>(old == CLR_DEFAULT ? static_cast<COLORREF>(-1) : old);
    }
    case TVM_GETTEXTCOLOR:
      return static_cast<LRESULT>(s.text == CLR_DEFAULT ? static_cast<COLORREF>(-1) : s.text);
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

// CS_DBLCLKS is needed for WM_LBUTTONDBLCLK; without it a second quick press arrives as another
// WM_LBUTTONDOWN.
void RegisterTreeViewClass() { RegisterControlClass(WC_TREEVIEWA, TreeProc, CS_DBLCLKS, 0, -1); }

}  // namespace kxctl
