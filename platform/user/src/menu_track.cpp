// Showing menus: the popup window class "#32768" (never activated), the layout and
// drawing of the menu bar, and the modal menu loop shared by TrackPopupMenu(Ex) and the
// menu bar (mouse, keyboard, mnemonics and WM_MENUCHAR, submenus). The popups' layout and
// the drawing of their items are in menu_draw.cpp.
#include "control_internal.h"
#include "menu_internal.h"
#include "menu_draw.h"

#include <algorithm>
#include <cctype>

namespace kxmenu {

using namespace kxctl;

namespace {

constexpr int kBarPadding = 8;    // left and right of a bar item's text
constexpr const char* kPopupClass = "#32768";

// ---- the tracking state -------------------------------------------------------------------
struct Level {
  HMENU menu = nullptr;
  HWND wnd = nullptr;
  // Index of the highlighted item, -1 for none.
  int hot = -1;
  int parentIndex = 0;  // the item of the level above that opened it
};

// The state of one running menu. It lives on the stack of the function that starts the menu, and
// `levels` runs from the outermost popup to the deepest one. In bar mode `levels` may be empty
// while the menu goes on. For a context menu an empty list ends the loop.
struct Tracker {
  HWND owner = nullptr;
  UINT flags = 0;
  std::vector<Level> levels;
  // Handlers only set this flag. The loop tests it and the cleanup follows there, so a menu can be
  // ended from inside a message handler.
  bool done = false;
  // Kept apart from the id, so that a chosen item with id 0 still differs from a cancelled menu.
  bool chosen = false;
  UINT chosenId = 0;
  // Menu bar mode.
  HWND barWnd = nullptr;
  HMENU barMenu = nullptr;
  int barHot = -1;
  bool barOpen = false;  // a popup of the bar is shown
  bool barByMouse = false;
};

// The innermost menu running on this thread, or null. It points to a stack object, so whoever sets
// it must put back the earlier value before returning.
thread_local Tracker* current = nullptr;

// Leads from a popup window to its level for painting. The pointers go into Tracker::levels, so
// they must be renewed whenever that vector may reallocate. The map is never destroyed, so it
// stays usable during program exit.
std::unordered_map<HWND, Level*>& PopupLevels() {
  static auto* m = new std::unordered_map<HWND, Level*>();
  return *m;
}
// The highlighted bar item of each window, kept outside the tracker because the bar's drawing hook
// receives only the window and menu. A window without an entry has no highlight.
std::unordered_map<HWND, int>& BarHot() {
  static auto* m = new std::unordered_map<HWND, int>();
  return *m;
}
HWND PopupOwner(HWND popup) {
  return current ? current->owner : GetWindow(popup, GW_OWNER);
}

// A window with no entry in the map paints nothing. That is the case while CreateWindowExA is
// still running and after the level has begun to close.
void PaintPopup(HWND hwnd, HDC dc) {
  auto it = PopupLevels().find(hwnd);
  if (it == PopupLevels().end()) return;
  Level* level = it->second;
  Menu* m = Find(level->menu);
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillSys(dc, rc, COLOR_MENU);
  RECT edge = rc;
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  if (!m) return;
  const HWND owner = PopupOwner(hwnd);
  for (size_t i = 0; i < m->items.size(); ++i) {
    DrawPopupItem(owner, level->menu, m->items[i], dc, static_cast<int>(i) == level->hot, ODA_DRAWENTIRE);
  }
}

LRESULT PopupProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_ERASEBKGND:
      // Reports the background as erased. PaintPopup fills the whole client area itself, and a
      // separate erase would flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc) PaintPopup(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_CANCELMODE:
      EndMenu();
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

// Draws straight into the window without invalidating it, so the highlight follows the mouse at
// once. An index of -1 is accepted and ignored, which lets SetHot pass "no item" for the old or
// new one.
void RedrawItem(Tracker& t, Level& level, int index) {
  Menu* m = Find(level.menu);
  if (!m || index < 0 || index >= static_cast<int>(m->items.size()) || !level.wnd) return;
  HDC dc = GetDC(level.wnd);
  DrawPopupItem(t.owner, level.menu, m->items[static_cast<size_t>(index)], dc, index == level.hot, ODA_SELECT);
  ReleaseDC(level.wnd, dc);
}

void SendSelect(Tracker& t, HMENU menu, int index, bool mouse) {
  Menu* m = Find(menu);
  if (!m || index < 0 || index >= static_cast<int>(m->items.size())) return;
  const Item& it = m->items[static_cast<size_t>(index)];
  // A greyed command reached by mouse gives MF_MOUSESELECT | MF_HILITE | MF_GRAYED = 0x8000 + 0x80
  // + 1 = 0x8081, which fits the 16 bits of the message's high word.
  UINT flags = MF_HILITE | (it.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) | (it.type & (MF_OWNERDRAW | MF_SEPARATOR | MF_BITMAP));
  if (it.sub) flags |= MF_POPUP;
  if (mouse) flags |= MF_MOUSESELECT;
  // The message names a submenu by its position and a command by its id. MF_POPUP in the flags
  // tells the owner which it is.
  const WORD idOrPos = it.sub ? static_cast<WORD>(index) : static_cast<WORD>(it.id);
  SendMessageA(t.owner, WM_MENUSELECT, MAKEWPARAM(idOrPos, static_cast<WORD>(flags)), reinterpret_cast<LPARAM>(menu));
}

void SetHot(Tracker& t, size_t levelIndex, int index, bool mouse) {
  Level& level = t.levels[levelIndex];
  if (level.hot == index) return;
  const int old = level.hot;
  // Must be stored before the two redraws, because RedrawItem compares each index with level.hot
  // to decide whether to draw it highlighted.
  level.hot = index;
  RedrawItem(t, level, old);
  RedrawItem(t, level, index);
  if (index >= 0) SendSelect(t, level.menu, index, mouse);
}

// Closes levels from the deepest up to and including `from`, so 0 closes all of them. Each level
// gets its own WM_UNINITMENUPOPUP, in the reverse order of opening.
void ClosePopupsFrom(Tracker& t, size_t from) {
  while (t.levels.size() > from) {
    Level& level = t.levels.back();
    if (level.wnd) {
      // Removed before the window is destroyed, so no message sent during destruction can find a
      // level that is about to go.
      PopupLevels().erase(level.wnd);
      if (GetCapture() == level.wnd) ReleaseCapture();
      DestroyWindow(level.wnd);
    }
    SendMessageA(t.owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(level.menu), 0);
    t.levels.pop_back();
  }
  // Keep the menu loop's capture on a window that still exists.
  HWND keeper = t.barWnd ? t.barWnd : (t.levels.empty() ? nullptr : t.levels.front().wnd);
  if (keeper && GetCapture() != keeper) SetCapture(keeper);
}

RECT WorkAreaAt(POINT p) {
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  if (GetMonitorInfoA(MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST), &mi)) return mi.rcWork;
  return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// Opens a popup level: WM_INITMENUPOPUP, layout, placement, window.
bool OpenPopup(Tracker& t, HMENU menu, int x, int y, UINT align, const RECT* exclude, int parentIndex, bool isSub) {
  // Sent before the menu is looked up or measured, since owners use this message to fill or change
  // the items. The handler may also destroy the menu or call EndMenu, hence the test that follows.
  SendMessageA(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(static_cast<WORD>(parentIndex), 0));
  Menu* m = Find(menu);
  if (!m || t.done) return false;
  const SIZE size = LayoutPopup(t.owner, m);
  const RECT work = WorkAreaAt(POINT{x, y});
  if (align & TPM_CENTERALIGN) x -= size.cx / 2;
  else if (align & TPM_RIGHTALIGN) x -= size.cx;
  if (align & TPM_VCENTERALIGN) y -= size.cy / 2;
  else if (align & TPM_BOTTOMALIGN) y -= size.cy;
  if (isSub && exclude) {
    // Beside the parent item; on its left when the right has no room.
    if (x + size.cx > work.right) x = exclude->left - size.cx + kBorder;
  }
  // The left edge is corrected last, so a popup wider than the work area keeps its left side
  // visible. The same order is used for the top below.
  if (x + size.cx > work.right) x = work.right - size.cx;
  if (x < work.left) x = work.left;
  if (y + size.cy > work.bottom) {
    // A popup that doesn't fit below flips above the excluded rectangle. With a bar item at 700 to
    // 720, a popup 200 high and a work area ending at 768, 720 + 200 is too far down, so y becomes
    // 700 - 200 = 500.
    if (exclude && !isSub && exclude->top - size.cy >= work.top) y = exclude->top - size.cy;
    else y = work.bottom - size.cy;
  }
  if (y < work.top) y = work.top;
  Level level;
  level.menu = menu;
  level.parentIndex = parentIndex;
  // From here on references to levels held by callers may dangle, because the vector can move its
  // elements.
  t.levels.push_back(level);
  HWND wnd = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPopupClass, nullptr, WS_POPUP, x, y,
                             size.cx, size.cy, t.owner, nullptr, nullptr, nullptr);
  t.levels.back().wnd = wnd;
  if (!wnd) {
    t.levels.pop_back();
    return false;
  }
  PopupLevels()[wnd] = &t.levels.back();
  // Re-point every level: the vector may have moved.
  for (Level& l : t.levels) {
    if (l.wnd) PopupLevels()[l.wnd] = &l;
  }
  // Shows without activating, so the owner keeps the focus and its active caption.
  ShowWindow(wnd, SW_SHOWNA);
  // Paints now instead of waiting for the queue, and therefore has to come after the window is
  // entered in the map.
  UpdateWindow(wnd);
  return true;
}

// Screen rectangle of an item of a level.
RECT ItemScreenRect(const Level& level, const Item& it) {
  RECT r = it.rect;
  POINT o{0, 0};
  ClientToScreen(level.wnd, &o);
  OffsetRect(&r, o.x, o.y);
  return r;
}

// Only separators are skipped. A greyed item can be highlighted but not chosen.
int FirstSelectable(const Menu* m) {
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (!Separator(m->items[i])) return static_cast<int>(i);
  }
  return -1;
}

// Asking for the submenu that is already open leaves it in place, so mouse moves within the parent
// item don't make it flicker. At most it gets its first item highlighted.
void OpenSubmenu(Tracker& t, size_t levelIndex, int index, bool selectFirst) {
  Level& level = t.levels[levelIndex];
  Menu* m = Find(level.menu);
  if (!m || index < 0 || index >= static_cast<int>(m->items.size())) return;
  const Item& it = m->items[static_cast<size_t>(index)];
  if (!it.sub || Disabled(it)) return;
  if (t.levels.size() > levelIndex + 1 && t.levels[levelIndex + 1].menu == it.sub) {
    if (selectFirst) {
      Menu* sm = Find(it.sub);
      if (sm && t.levels[levelIndex + 1].hot < 0) SetHot(t, levelIndex + 1, FirstSelectable(sm), false);
    }
    return;
  }
  // Any sibling submenu goes first, so that the new popup becomes the level right after its
  // parent.
  ClosePopupsFrom(t, levelIndex + 1);
  const RECT r = ItemScreenRect(t.levels[levelIndex], it);
  // Shifted by the frame's thickness so the rows line up: for a parent item at y = 50 the popup
  // starts at 47, and its first item, 3 pixels inside, is at 50 again. If the right side has no
  // room, `r` lets the popup move to the item's left.
  if (!OpenPopup(t, it.sub, r.right - kBorder, r.top - kBorder, 0, &r, index, true)) return;
  if (selectFirst) {
    Menu* sm = Find(it.sub);
    if (sm) SetHot(t, t.levels.size() - 1, FirstSelectable(sm), false);
  }
}

// Only records the choice. The command is delivered after the loop has ended and all popups are
// closed.
void Choose(Tracker& t, const Item& it) {
  t.chosen = true;
  t.chosenId = it.id;
  t.done = true;
}

// ---- the menu bar ------------------------------------------------------------------------
int BarRowHeight() { return GetSystemMetrics(SM_CYMENU); }

// Lays the bar's items out in rows of the given width; answers the bar height.
int LayoutBar(HWND hwnd, Menu* m, int width) {
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, MenuFont(false));
  const int rowH = BarRowHeight();
  int x = 0, y = 0;
  size_t rowStart = 0;
  for (size_t i = 0; i < m->items.size(); ++i) {
    Item& it = m->items[i];
    int w;
    if (OwnerDrawn(it)) {
      MeasureOwnerDrawn(hwnd, it);
      w = it.width;
    } else if (Separator(it)) {
      w = kBarPadding;
    } else {
      w = TextSize(dc, Split(it.text).label).cx + 2 * kBarPadding;
    }
    // Wraps before an item that would cross the edge: widths 90, 80 and 60 in a bar of 200 put the
    // third on a new row, since 170 + 60 = 230. The x > 0 test lets an item wider than the bar
    // stay on its own row instead of leaving an empty one.
    if ((x + w > width && x > 0) || (i > 0 && (it.type & (MF_MENUBREAK | MF_MENUBARBREAK)))) {
      x = 0;
      y += rowH;
      rowStart = i;
    }
    it.rect = RECT{x, y, x + w, y + rowH};
    x += w;
  }
  // Items from the first right-justified one on sit at the right of their row.
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (!(m->items[i].type & MF_RIGHTJUSTIFY)) continue;
    const int row = m->items[i].rect.top;
    size_t last = i;
    while (last + 1 < m->items.size() && m->items[last + 1].rect.top == row) ++last;
    // Moves the group as a whole, keeping its order: with a width of 400 and the last item ending
    // at 250, each is shifted by 150. Only items on the same row as the first right-justified one
    // move.
    const int shift = width - m->items[last].rect.right;
    if (shift > 0) {
      for (size_t k = i; k <= last; ++k) OffsetRect(&m->items[k].rect, shift, 0);
    }
    break;
  }
  (void)rowStart;
  DeleteDC(dc);
  // y is the top of the last row, so one row height is added. An empty menu still takes up one
  // row.
  return m->items.empty() ? rowH : y + rowH;
}

int HookBarHeight(HWND hwnd, HMENU menu, int barWidth) {
  Menu* m = Find(menu);
  if (!m) return 0;
  m->bar = hwnd;
  return LayoutBar(hwnd, m, barWidth);
}

void HookDrawBar(HWND hwnd, HMENU menu, HDC dc, const RECT& bar) {
  Menu* m = Find(menu);
  // The bar's own background brush (MIM_BACKGROUND), else the system's menu colour.
  if (m && m->background)
    FillRect(dc, &bar, m->background);
  else
    FillSys(dc, bar, COLOR_MENU);
  if (!m) return;
  m->bar = hwnd;
  // Laid out again on each drawing, so the stored rectangles match the current width. Hit testing
  // later reads these same rectangles.
  LayoutBar(hwnd, m, Width(bar));
  // Tests with count first, because operator[] would add an entry of 0 and so highlight the first
  // item.
  const int hot = BarHot().count(hwnd) ? BarHot()[hwnd] : -1;
  const bool open = current && current->barWnd == hwnd && current->barOpen;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const Item& it = m->items[i];
    RECT r = it.rect;
    OffsetRect(&r, bar.left, bar.top);
    // Highlighted either by the running menu or by the state that HiliteMenuItem sets.
    const bool isHot = static_cast<int>(i) == hot || (it.state & MF_HILITE);
    if (OwnerDrawn(it)) {
      DrawOwnerItem(hwnd, menu, it, dc, r, isHot, ODA_DRAWENTIRE);
      continue;
    }
    if (Separator(it)) continue;
    if (isHot) {
      RECT e = r;
      DrawEdge(dc, &e, open ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
    SelectObject(dc, MenuFont(false));
    SetBkMode(dc, TRANSPARENT);
    const std::string label = Split(it.text).label;
    RECT tr = r;
    // The label moves one pixel down and right together with the sunken edge, so the item looks
    // pressed.
    if (isHot && open) OffsetRect(&tr, 1, 1);
    if (it.state & MF_GRAYED) {
      RECT sh = tr;
      OffsetRect(&sh, 1, 1);
      SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
      DrawText(dc, label.c_str(), static_cast<int>(label.size()), &sh, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
      SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    } else {
      SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
    }
    DrawText(dc, label.c_str(), static_cast<int>(label.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
}

// Turns a bar-relative rectangle into a screen one by adding the bar's place in the window and the
// window's place on the screen. It is correct only after LayoutBar has run for this bar.
RECT BarItemScreenRect(HWND hwnd, const Item& it) {
  RECT bar = kxuser::MenuBarRect(hwnd);
  RECT wr;
  GetWindowRect(hwnd, &wr);
  RECT r = it.rect;
  OffsetRect(&r, wr.left + bar.left, wr.top + bar.top);
  return r;
}

void SetBarHot(Tracker& t, int index, bool mouse) {
  if (t.barHot == index) return;
  t.barHot = index;
  // Must be stored before the redraw, which reads the highlight from this map.
  BarHot()[t.barWnd] = index;
  kxuser::RedrawMenuBar(t.barWnd);
  if (index >= 0) SendSelect(t, t.barMenu, index, mouse);
}

// Switches the bar to another item: whatever is open closes first, then the item is highlighted
// and its popup opened. An item that is disabled or has no submenu is only highlighted, and after
// that the mouse moves the highlight without opening popups. An index out of range just closes the
// popups.
void OpenBarPopup(Tracker& t, int index, bool selectFirst) {
  ClosePopupsFrom(t, 0);
  Menu* m = Find(t.barMenu);
  if (!m || index < 0 || index >= static_cast<int>(m->items.size())) return;
  SetBarHot(t, index, false);
  const Item& it = m->items[static_cast<size_t>(index)];
  if (!it.sub || Disabled(it)) {
    t.barOpen = false;
    kxuser::RedrawMenuBar(t.barWnd);
    return;
  }
  // Set before the redraw, so the item is drawn sunken by the time its popup appears.
  t.barOpen = true;
  kxuser::RedrawMenuBar(t.barWnd);
  const RECT r = BarItemScreenRect(t.barWnd, it);
  if (!OpenPopup(t, it.sub, r.left, r.bottom, 0, &r, index, false)) return;
  if (selectFirst) {
    Menu* sm = Find(it.sub);
    if (sm) SetHot(t, 0, FirstSelectable(sm), false);
  }
}

int BarItemAt(Tracker& t, POINT screen) {
  Menu* m = Find(t.barMenu);
  if (!m) return -1;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const RECT r = BarItemScreenRect(t.barWnd, m->items[i]);
    if (Inside(r, screen.x, screen.y)) return static_cast<int>(i);
  }
  return -1;
}

// ---- input in the loop -------------------------------------------------------------------------
// The level and item under a screen point, deepest level first.
bool HitTest(Tracker& t, POINT screen, size_t* levelIndex, int* item) {
  // Runs from the deepest level because a submenu overlaps its parent by the frame and lies on
  // top. The decrement inside the condition lets the unsigned counter stop after 0.
  for (size_t k = t.levels.size(); k-- > 0;) {
    Level& level = t.levels[k];
    RECT wr;
    GetWindowRect(level.wnd, &wr);
    if (!Inside(wr, screen.x, screen.y)) continue;
    *levelIndex = k;
    *item = -1;
    Menu* m = Find(level.menu);
    // True with an item of -1 means the point is inside a popup but on no item, for example on its
    // frame. Callers must not take that for a click outside.
    if (!m) return true;
    POINT p = screen;
    ScreenToClient(level.wnd, &p);
    for (size_t i = 0; i < m->items.size(); ++i) {
      if (Inside(m->items[i].rect, p.x, p.y)) {
        *item = static_cast<int>(i);
        break;
      }
    }
    return true;
  }
  return false;
}

POINT MessageScreenPoint(const MSG& msg) {
  POINT p{XOf(msg.lParam), YOf(msg.lParam)};
  // Non-client mouse messages already carry screen coordinates. Converting them again would shift
  // the point by the window's origin.
  const bool nonClient = msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK;
  if (!nonClient && msg.hwnd) ClientToScreen(msg.hwnd, &p);
  return p;
}

bool IsSelectButtonUp(const Tracker& t, UINT message) {
  if (message == WM_LBUTTONUP || message == WM_NCLBUTTONUP) return true;
  return (message == WM_RBUTTONUP || message == WM_NCRBUTTONUP) && (t.flags & TPM_RIGHTBUTTON);
}

// Popups are tried first, then the bar, and anything else counts as outside. Moves and presses in
// a popup both steer the highlight and submenus, while a choice is made only on release, so
// pressing, dragging and letting go on an item works.
void Mouse(Tracker& t, const MSG& msg) {
  const POINT p = MessageScreenPoint(msg);
  const UINT message = msg.message;
  const bool move = message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE;
  const bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
                    message == WM_NCLBUTTONDOWN || message == WM_NCRBUTTONDOWN || message == WM_LBUTTONDBLCLK ||
                    message == WM_RBUTTONDBLCLK || message == WM_NCLBUTTONDBLCLK;
  const bool up = message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_NCLBUTTONUP || message == WM_NCRBUTTONUP;
  size_t levelIndex = 0;
  int item = -1;
  const bool inMenu = HitTest(t, p, &levelIndex, &item);
  if (!inMenu && t.barWnd) {
    const int barItem = BarItemAt(t, p);
    if (barItem >= 0) {
      if (move) {
        if (t.barOpen && barItem != t.barHot) OpenBarPopup(t, barItem, false);
        else if (!t.barOpen) SetBarHot(t, barItem, true);
      } else if (down) {
        if (t.barOpen && barItem == t.barHot) {
          t.done = true;  // a second click on the open item closes the menu
        } else {
          OpenBarPopup(t, barItem, false);
        }
      }
      // A release over the bar does nothing, so letting go of the click that opened a popup leaves
      // it open.
      return;
    }
  }
  if (!inMenu) {
    if (down) t.done = true;  // a press outside every menu cancels it
    return;
  }
  Menu* m = Find(t.levels[levelIndex].menu);
  if (!m) return;
  if (move || down) {
    if (item >= 0 && Separator(m->items[static_cast<size_t>(item)])) item = -1;
    // Moving over a level closes the submenus opened from its other items.
    if (item >= 0) {
      SetHot(t, levelIndex, item, true);
      const Item& it = m->items[static_cast<size_t>(item)];
      if (it.sub && !Disabled(it)) {
        OpenSubmenu(t, levelIndex, item, false);
      } else {
        ClosePopupsFrom(t, levelIndex + 1);
      }
    } else if (t.levels.size() == levelIndex + 1) {
      // Only the deepest level loses its highlight. In a parent level the highlighted item marks
      // where the open submenu came from, so it stays while the mouse crosses a gap or separator.
      SetHot(t, levelIndex, -1, true);
    }
    return;
  }
  if (up && IsSelectButtonUp(t, message) && item >= 0) {
    const Item& it = m->items[static_cast<size_t>(item)];
    if (!it.sub && !Separator(it) && !Disabled(it)) Choose(t, it);
  }
}

// Steps around the end and skips separators. With 3 items, going on from 2 gives (2 + 1 + 3) % 3 =
// 0. A start of -1 means before the first item or after the last, depending on the direction. At
// most n steps are made, so a menu of separators alone answers -1.
int NextSelectable(const Menu* m, int from, int step) {
  const int n = static_cast<int>(m->items.size());
  if (n == 0) return -1;
  int i = from;
  for (int k = 0; k < n; ++k) {
    i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
    if (!Separator(m->items[static_cast<size_t>(i)])) return i;
  }
  return -1;
}

// Enter on an item: open its submenu or choose it.
void Activate(Tracker& t, size_t levelIndex, int index) {
  Menu* m = Find(t.levels[levelIndex].menu);
  if (!m || index < 0 || index >= static_cast<int>(m->items.size())) return;
  const Item& it = m->items[static_cast<size_t>(index)];
  SetHot(t, levelIndex, index, false);
  if (it.sub) {
    OpenSubmenu(t, levelIndex, index, true);
  } else if (!Disabled(it) && !Separator(it)) {
    Choose(t, it);
  }
}

void MenuChar(Tracker& t, char ch) {
  if (t.levels.empty()) {
    // The bar alone: its mnemonics.
    Menu* bar = Find(t.barMenu);
    if (!bar) return;
    // Only the typed character is folded to upper case here, so a match depends on MnemonicOf
    // answering in upper case.
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (size_t i = 0; i < bar->items.size(); ++i) {
      if (!OwnerDrawn(bar->items[i]) && MnemonicOf(bar->items[i].text) == up) {
        OpenBarPopup(t, static_cast<int>(i), true);
        return;
      }
    }
    // No label matched, so the owner is asked. Its reply holds the action in the high word and an
    // item position in the low word.
    const LRESULT r = SendMessageA(t.owner, WM_MENUCHAR, MAKEWPARAM(static_cast<BYTE>(ch), 0), reinterpret_cast<LPARAM>(t.barMenu));
    if (HIWORD(r) == MNC_EXECUTE || HIWORD(r) == MNC_SELECT) OpenBarPopup(t, LOWORD(r), true);
    else if (HIWORD(r) == MNC_CLOSE) t.done = true;
    else MessageBeep(0);
    return;
  }
  // With popups open only the deepest one is searched for mnemonics.
  const size_t levelIndex = t.levels.size() - 1;
  Level& level = t.levels[levelIndex];
  Menu* m = Find(level.menu);
  if (!m) return;
  const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  std::vector<int> matches;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const Item& it = m->items[i];
    if (!OwnerDrawn(it) && !Separator(it) && MnemonicOf(it.text) == up) matches.push_back(static_cast<int>(i));
  }
  if (matches.size() == 1) {
    Activate(t, levelIndex, matches[0]);
    return;
  }
  if (matches.size() > 1) {
    // When several items share the mnemonic, it moves the highlight instead of choosing. With
    // matches 1, 4 and 6 and the highlight on 4, the next is 6, and from 6 it wraps to 1.
    int next = matches[0];
    for (int i : matches) {
      if (i > level.hot) {
        next = i;
        break;
      }
    }
    SetHot(t, levelIndex, next, false);
    return;
  }
  const LRESULT r = SendMessageA(t.owner, WM_MENUCHAR, MAKEWPARAM(static_cast<BYTE>(ch), static_cast<WORD>(MF_POPUP)),
                                 reinterpret_cast<LPARAM>(level.menu));
  switch (HIWORD(r)) {
    case MNC_EXECUTE: Activate(t, levelIndex, LOWORD(r)); break;
    case MNC_SELECT: SetHot(t, levelIndex, LOWORD(r), false); break;
    case MNC_CLOSE: t.done = true; break;
    default: MessageBeep(0); break;
  }
}

// Keys act on the deepest open level, or on the bar itself when no popup is open.
void Key(Tracker& t, WPARAM vk) {
  if (t.levels.empty()) {
    // Keyboard on the bar with no popup open.
    Menu* bar = Find(t.barMenu);
    if (!bar) {
      t.done = true;
      return;
    }
    switch (vk) {
      case VK_LEFT: SetBarHot(t, NextSelectable(bar, t.barHot, -1), false); break;
      case VK_RIGHT: SetBarHot(t, NextSelectable(bar, t.barHot, 1), false); break;
      case VK_DOWN:
      case VK_UP:
      case VK_RETURN: {
        const int i = t.barHot;
        Menu* m = Find(t.barMenu);
        // A bar item without a submenu is a command of its own and is chosen directly if enabled.
        // With nothing highlighted, i is -1 and OpenBarPopup opens nothing.
        if (i >= 0 && m && !m->items[static_cast<size_t>(i)].sub) {
          if (!Disabled(m->items[static_cast<size_t>(i)])) Choose(t, m->items[static_cast<size_t>(i)]);
        } else {
          OpenBarPopup(t, i, true);
        }
        break;
      }
      case VK_ESCAPE:
      case VK_MENU:
      case VK_F10: t.done = true; break;
      default: break;
    }
    return;
  }
  const size_t li = t.levels.size() - 1;
  Level& level = t.levels[li];
  Menu* m = Find(level.menu);
  if (!m) return;
  switch (vk) {
    case VK_UP: SetHot(t, li, NextSelectable(m, level.hot, -1), false); break;
    case VK_DOWN: SetHot(t, li, NextSelectable(m, level.hot, 1), false); break;
    // Home and End start from -1, so they land on the first or last item that isn't a separator.
    case VK_HOME: SetHot(t, li, NextSelectable(m, -1, 1), false); break;
    case VK_END: SetHot(t, li, NextSelectable(m, -1, -1), false); break;
    case VK_RIGHT: {
      if (level.hot >= 0 && m->items[static_cast<size_t>(level.hot)].sub && !Disabled(m->items[static_cast<size_t>(level.hot)])) {
        OpenSubmenu(t, li, level.hot, true);
      } else if (t.barWnd) {
        Menu* bar = Find(t.barMenu);
        // When the highlighted item has no submenu to enter, Right goes on to the next bar item.
        // Left does the same backwards once only the first popup is open.
        if (bar) OpenBarPopup(t, NextSelectable(bar, t.barHot, 1), true);
      }
      break;
    }
    case VK_LEFT:
      if (li > 0) {
        ClosePopupsFrom(t, li);
      } else if (t.barWnd) {
        Menu* bar = Find(t.barMenu);
        if (bar) OpenBarPopup(t, NextSelectable(bar, t.barHot, -1), true);
      }
      break;
    case VK_RETURN:
      Activate(t, li, level.hot);
      break;
    case VK_ESCAPE:
      if (li > 0) {
        ClosePopupsFrom(t, li);
      } else if (t.barWnd) {
        // Escape in the bar's first popup goes back to the bar with its item still highlighted,
        // and a second Escape ends the menu. A context menu has no bar to go back to and ends at
        // once.
        ClosePopupsFrom(t, 0);
        t.barOpen = false;
        kxuser::RedrawMenuBar(t.barWnd);
      } else {
        t.done = true;
      }
      break;
    case VK_MENU:
    case VK_F10:
      t.done = true;
      break;
    default:
      break;
  }
}

// Answers true for messages the menu has used up. All keyboard messages and nearly all mouse ones
// are taken here, so they don't reach the windows beneath while a menu is open.
bool PreTranslate(Tracker& t, MSG& msg) {
  const UINT m = msg.message;
  if ((m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK)) {
    // The wheel message lies within the mouse range but is dropped, so windows don't scroll under
    // an open menu.
    if (m == WM_MOUSEWHEEL) return true;
    Mouse(t, msg);
    return true;
  }
  switch (m) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      Key(t, msg.wParam);
      // Produces the WM_CHAR that MenuChar needs. It is skipped once the menu is done, so that the
      // closing key leaves no character behind for the owner.
      if (!t.done) TranslateMessage(&msg);  // characters for the mnemonics
      return true;
    case WM_CHAR:
    case WM_SYSCHAR:
      // Control characters are left out because Enter (0x0D) and Escape (0x1B) have already been
      // handled as keys.
      if (msg.wParam >= 0x20) MenuChar(t, static_cast<char>(msg.wParam));
      return true;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return true;
    default:
      return false;
  }
}

// Runs the loop until the tracker is done; capture on `keeper` meanwhile.
void RunLoop(Tracker& t, HWND keeper) {
  if (keeper) SetCapture(keeper);
  // The second condition ends a context menu whose last popup has closed. A bar menu may go on
  // without popups, since the keyboard can move along the bar alone.
  kxuser::ModalLoop([&] { return t.done || (!t.barWnd && t.levels.empty()); },
                    [&](MSG& msg) { return PreTranslate(t, msg); }, t.owner, MSGF_MENU,
                    t.levels.empty() ? t.barWnd : t.levels.front().wnd);
  // Set before the popups close, so a popup that a message handler tries to open during the
  // cleanup is refused by OpenPopup.
  t.done = true;
  ClosePopupsFrom(t, 0);
  // Has to follow ClosePopupsFrom, which hands the capture back to the bar's window when it closes
  // the levels.
  if (keeper && GetCapture() == keeper) ReleaseCapture();
  if (t.barWnd) {
    BarHot().erase(t.barWnd);
    t.barOpen = false;
    if (IsWindow(t.barWnd)) kxuser::RedrawMenuBar(t.barWnd);
  }
  // Flags of 0xFFFF with a null menu tell the owner that the menu has closed, which is its cue to
  // clear any help text.
  SendMessageA(t.owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
}

// Runs the bar's menu in one of three ways: a click on an item opens it, a key is looked up as a
// mnemonic, and otherwise the first item is highlighted for the keyboard. It does nothing if a
// menu is already running on this thread.
void HookTrackBar(HWND hwnd, HMENU menu, POINT screenPt, UINT key) {
  if (current || !Find(menu)) return;
  Tracker t;
  t.owner = hwnd;
  t.barWnd = hwnd;
  t.barMenu = menu;
  current = &t;
  SendMessageA(hwnd, WM_ENTERMENULOOP, FALSE, 0);
  SendMessageA(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  const int at = BarItemAt(t, screenPt);
  if (at >= 0 && key == 0) {
    t.barByMouse = true;
    OpenBarPopup(t, at, false);
  } else if (key != 0) {
    MenuChar(t, static_cast<char>(key));
    // A key that opened no popup ends the menu here, so the loop doesn't start.
    if (t.levels.empty() && !t.chosen) t.done = true;
  } else {
    Menu* m = Find(menu);
    SetBarHot(t, m ? NextSelectable(m, -1, 1) : -1, false);
  }
  if (!t.done) RunLoop(t, hwnd);
  else {
    ClosePopupsFrom(t, 0);
    BarHot().erase(hwnd);
    kxuser::RedrawMenuBar(hwnd);
  }
  // Cleared before WM_EXITMENULOOP, so the handler of that message can start another menu.
  current = nullptr;
  SendMessageA(hwnd, WM_EXITMENULOOP, FALSE, 0);
  // Posted instead of sent, so the command runs after this function has returned. The window may
  // have been destroyed while the menu ran, hence the test.
  if (t.chosen && IsWindow(hwnd)) PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(t.chosenId), 0), 0);
}

void RegisterPopupClass() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_SAVEBITS | CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = &PopupProc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kPopupClass;
  kxuser::RegisterSystemClass(wc);
}

}  // namespace
}  // namespace kxmenu

namespace kxctl {
// Must run before any popup is opened, since OpenPopup needs the window class. The hooks are how
// the window code reaches the bar's layout, drawing and tracking.
void RegisterMenuClass() {
  kxmenu::RegisterPopupClass();
  kxuser::MenuHooks hooks;
  hooks.barHeight = &kxmenu::HookBarHeight;
  hooks.drawBar = &kxmenu::HookDrawBar;
  hooks.trackBar = &kxmenu::HookTrackBar;
  hooks.isMenu = &IsMenu;
  hooks.loadMenu = &LoadMenuA;
  hooks.destroyMenu = &DestroyMenu;
  kxuser::SetMenuHooks(hooks);
}
}  // namespace kxctl

using namespace kxmenu;

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params) {
  if (!Find(menu) || !IsWindow(owner)) return FALSE;
  // A second menu may start inside a running one only with TPM_RECURSE. The outer tracker is then
  // kept aside and restored after the inner loop.
  if (current && !(flags & TPM_RECURSE)) return FALSE;
  Tracker t;
  t.owner = owner;
  t.flags = flags;
  Tracker* outer = current;
  current = &t;
  SendMessageA(owner, WM_ENTERMENULOOP, TRUE, 0);
  SendMessageA(owner, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  const RECT* exclude = params ? &params->rcExclude : nullptr;
  // The first popup holds the capture, so presses outside the menu also arrive here and can cancel
  // it.
  if (OpenPopup(t, menu, x, y, flags, exclude, 0, false)) RunLoop(t, t.levels.front().wnd);
  current = outer;
  SendMessageA(owner, WM_EXITMENULOOP, TRUE, 0);
  // With TPM_RETURNCMD the result is the chosen id and nothing is posted, and 0 stands for a
  // cancelled menu. Otherwise the result is TRUE whether or not something was chosen.
  if (flags & TPM_RETURNCMD) return t.chosen ? static_cast<BOOL>(t.chosenId) : 0;
  if (t.chosen && !(flags & TPM_NONOTIFY)) {
    PostMessageA(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(t.chosenId), 0), 0);
  }
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

// Marks only the innermost menu as done. Its popups are still there when this returns and close
// once the loop sees the flag.
BOOL EndMenu() {
  if (!current) return FALSE;
  current->done = true;
  return TRUE;
}

BOOL SetMenu(HWND window, HMENU menu) {
  if (!IsWindow(window)) return FALSE;
  if (menu && !Find(menu)) return FALSE;
  HMENU old = kxuser::GetWindowMenu(window);
  // The old menu is released before the new one is bound, so setting the same menu again leaves it
  // attached to the window.
  if (Menu* o = Find(old)) o->bar = nullptr;
  if (Menu* m = Find(menu)) m->bar = window;
  return kxuser::SetWindowMenu(window, menu);
}

HMENU GetMenu(HWND window) { return kxuser::GetWindowMenu(window); }

BOOL DrawMenuBar(HWND window) {
  if (!IsWindow(window)) return FALSE;
  kxuser::RedrawMenuBar(window);
  return TRUE;
}

BOOL HiliteMenuItem(HWND window, HMENU menu, UINT item, UINT hilite) {
  Menu* m = nullptr;
  int index = 0;
  // `hilite` does two jobs: Locate gets it as its flags for finding the item, and its MF_HILITE
  // bit says whether to set or clear the highlight.
  if (!Locate(menu, item, hilite, &m, &index)) return FALSE;
  Item& it = m->items[static_cast<size_t>(index)];
  it.state = (hilite & MF_HILITE) ? (it.state | MF_HILITE) : (it.state & ~static_cast<UINT>(MF_HILITE));
  if (IsWindow(window)) kxuser::RedrawMenuBar(window);
  return TRUE;
}

// `item` is a position, not an id. The window's own bar is tried first, then the popups now open
// on this thread. A popup menu that isn't showing has no place on the screen, so the answer is
// FALSE.
BOOL GetMenuItemRect(HWND window, HMENU menu, UINT item, LPRECT rect) {
  Menu* m = Find(menu);
  if (!m || !rect || item >= m->items.size()) return FALSE;
  if (window && kxuser::GetWindowMenu(window) == menu) {
    *rect = BarItemScreenRect(window, m->items[item]);
    return TRUE;
  }
  if (current) {
    for (const Level& level : current->levels) {
      if (level.menu == menu) {
        *rect = ItemScreenRect(level, m->items[item]);
        return TRUE;
      }
    }
  }
  return FALSE;
}

int MenuItemFromPoint(HWND window, HMENU menu, POINT screenPoint) {
  Menu* m = Find(menu);
  if (!m) return -1;
  for (size_t i = 0; i < m->items.size(); ++i) {
    RECT r;
    // Items whose rectangle can't be had are passed over, so a menu that isn't showing gives -1.
    if (GetMenuItemRect(window, menu, static_cast<UINT>(i), &r) && Inside(r, screenPoint.x, screenPoint.y)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}
