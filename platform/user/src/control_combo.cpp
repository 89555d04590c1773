// The "ComboBox" class: drop-down lists (CBS_DROPDOWNLIST), drop-downs with an edit
// field (CBS_DROPDOWN) and simple combos (CBS_SIMPLE); strings or item data, sorted,
// owner-drawn fixed and variable items (WM_MEASUREITEM for the selection field with item
// -1, WM_DRAWITEM with ODS_COMBOBOXEDIT for it). The drop-down list is a "ComboLBox"
// popup that never takes activation; while it is down the combo box holds the capture.
#include "control_internal.h"

#include <algorithm>

namespace kxctl {
namespace {

constexpr int kEditId = 1001;  // the edit field's identifier, as on Windows

struct ComboState : ControlState {
  HWND list = nullptr;
  HWND edit = nullptr;
  // The combo box's own selection, or -1 for none. While the list is dropped, the list's highlight
  // moves on its own; CloseUp decides whether it becomes cur.
  int cur = -1;
  bool dropped = false;
  bool buttonDown = false;    // the arrow is shown pressed
  bool trackingDrop = false;  // the press that dropped the list is still held
  bool focused = false;
  bool extendedUi = false;
  int fieldHeight = 0;  // height of the selection field (CB_GETITEMHEIGHT -1)
  int dropHeight = 0;   // height of the dropped list, from the creation height
  int droppedWidth = 0;
};

// The kinds are the values 1 to 3 of the two lowest style bits and not separate flags, so they are
// compared and not tested bit by bit.
UINT Kind(HWND hwnd) { return static_cast<UINT>(Style(hwnd)) & 3; }
bool OwnerDraw(HWND hwnd) { return (Style(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
// An owner-drawn combo without CBS_HASSTRINGS stores only a number for each item, so there is no
// text to read.
bool HasStrings(HWND hwnd) { return !OwnerDraw(hwnd) || (Style(hwnd) & CBS_HASSTRINGS); }

// The selection field's height: asked from the owner for owner-drawn combos.
void MeasureField(HWND hwnd, ComboState& s) {
  // Also the proposal sent to the owner below: an owner that leaves itemHeight alone keeps this
  // height.
  s.fieldHeight = FontHeight(hwnd, s) + 2;
  if (!OwnerDraw(hwnd)) return;
  MEASUREITEMSTRUCT mis{};
  RECT rc;
  GetClientRect(hwnd, &rc);
  mis.CtlType = ODT_COMBOBOX;
  mis.CtlID = static_cast<UINT>(CtlId(hwnd));
  mis.itemID = static_cast<UINT>(-1);
  mis.itemWidth = static_cast<UINT>(Width(rc));
  mis.itemHeight = static_cast<UINT>(s.fieldHeight);
  SendMessageA(NotifyTarget(hwnd), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
  // Keeps at least one pixel, whatever the owner answered.
  s.fieldHeight = std::max(1, static_cast<int>(mis.itemHeight));
}

// Three pixels above and below: two for the sunken edge that FieldRect takes off and one more that
// PaintField takes off. A field of 18 gives 24, and 24 - 4 - 2 leaves 18 for the item.
int ClosedHeight(const ComboState& s) { return s.fieldHeight + 6; }
int ButtonWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

RECT ButtonRect(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  InflateRect(&rc, -2, -2);
  rc.left = rc.right - ButtonWidth();
  return rc;
}

RECT FieldRect(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  InflateRect(&rc, -2, -2);
  if (Kind(hwnd) != CBS_SIMPLE) rc.right -= ButtonWidth();
  return rc;
}

std::string ItemText(const ComboState& s, int index) {
  const LRESULT n = SendMessageA(s.list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (n < 0) return std::string();
  // In a list without strings, LB_GETTEXT writes the item's number and not text, so the buffer has
  // room for one beyond the reported length. The text is then cut at its first zero byte.
  std::string t(static_cast<size_t>(n) + sizeof(ULONG_PTR) + 1, '\0');
  SendMessageA(s.list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(t.data()));
  t.resize(std::strlen(t.c_str()));
  return t;
}

int Count(const ComboState& s) { return static_cast<int>(SendMessageA(s.list, LB_GETCOUNT, 0, 0)); }

void PaintField(HWND hwnd, ComboState& s, HDC dc) {
  RECT field = FieldRect(hwnd);
  // The client area of a simple combo also holds its list, so only the strip at the top is the
  // field.
  if (Kind(hwnd) == CBS_SIMPLE) field.bottom = field.top + s.fieldHeight;
  const bool enabled = IsWindowEnabled(hwnd);
  HBRUSH back = ControlColor(hwnd, dc, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
  FillRect(dc, &field, back);
  if (Kind(hwnd) != CBS_DROPDOWNLIST) return;  // the edit field paints itself
  // While the list is down the highlight is shown there, so the field shows it only when closed
  // and focused.
  const bool highlight = s.focused && !s.dropped;
  RECT item = field;
  InflateRect(&item, -1, -1);
  if (OwnerDraw(hwnd)) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_COMBOBOX;
    dis.CtlID = static_cast<UINT>(CtlId(hwnd));
    // Without a selection the owner gets the item number -1, as an unsigned value, and item data
    // 0.
    dis.itemID = static_cast<UINT>(s.cur);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = ODS_COMBOBOXEDIT | (highlight ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = item;
    dis.itemData = s.cur >= 0 ? static_cast<ULONG_PTR>(SendMessageA(s.list, LB_GETITEMDATA, static_cast<WPARAM>(s.cur), 0)) : 0;
    SendMessageA(NotifyTarget(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  COLORREF text = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  if (highlight) {
    FillSys(dc, item, COLOR_HIGHLIGHT);
    text = GetSysColor(COLOR_HIGHLIGHTTEXT);
  }
  if (s.cur >= 0) {
    const std::string t = ItemText(s, s.cur);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, text);
    RECT tr = item;
    tr.left += 2;
    // DT_NOPREFIX draws an "&" in an item as it is, where a button caption would underline the
    // next letter.
    DrawText(dc, t.c_str(), static_cast<int>(t.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  if (highlight) DrawFocusRect(dc, &item);
}

void PaintButton(HWND hwnd, const ComboState& s, HDC dc) {
  RECT b = ButtonRect(hwnd);
  UINT state = DFCS_SCROLLCOMBOBOX;
  if (s.buttonDown) state |= DFCS_PUSHED | DFCS_FLAT;
  if (!IsWindowEnabled(hwnd)) state |= DFCS_INACTIVE;
  DrawFrameControl(dc, &b, DFC_SCROLL, state);
}

void Paint(HWND hwnd, ComboState& s, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  HGDIOBJ oldFont = SelectObject(dc, FontOf(s));
  if (Kind(hwnd) == CBS_SIMPLE) {
    // Two pixels of edge above and below the field, the same place from which the list starts.
    RECT edge{rc.left, rc.top, rc.right, rc.top + s.fieldHeight + 4};
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    PaintField(hwnd, s, dc);
  } else {
    RECT edge = rc;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    PaintField(hwnd, s, dc);
    PaintButton(hwnd, s, dc);
  }
  SelectObject(dc, oldFont);
}

// The edit field shows the selected item's text.
void SyncEdit(ComboState& s) {
  if (!s.edit) return;
  const std::string t = s.cur >= 0 ? ItemText(s, s.cur) : std::string();
  SetWindowTextA(s.edit, t.c_str());
  SendMessageA(s.edit, EM_SETSEL, 0, -1);
}

// Keeps cur, the list's highlight and the edit field in step; -1 clears all three. It sends no
// CBN_SELCHANGE, so that a change made by the program stays silent. Callers that act for the user
// send it themselves.
void SetCur(HWND hwnd, ComboState& s, int index) {
  s.cur = index;
  SendMessageA(s.list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SyncEdit(s);
  Redraw(hwnd, FALSE);
}

void Drop(HWND hwnd, ComboState& s) {
  if (s.dropped || Kind(hwnd) == CBS_SIMPLE) return;
  // Sent before anything is measured, because owners often fill the list at this moment. The
  // handler may also destroy the combo box, hence the check that follows.
  NotifyCommand(hwnd, CBN_DROPDOWN);
  if (!IsWindow(hwnd)) return;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  // The list is never narrower than the closed combo box.
  const int width = std::max<int>(Width(wr), s.droppedWidth);
  const int content = ListBoxTotalHeight(s.list, Count(s) == 0 ? 1 : 30);
  // The content sets the height up to dropHeight, which counts as one row at least; the 2 is for
  // the border. With rows of 16 and dropHeight 100, content of 48 gives 50 and content of 400
  // gives 102. A dropHeight of 0 gives 18.
  int height = std::min(content, std::max(s.dropHeight, ListBoxItemHeight(s.list, 0))) + 2;
  if (Count(s) == 0) height = ListBoxItemHeight(s.list, 0) + 2;
  // Below the field, or above it when the monitor has no room below.
  int y = wr.bottom;
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  // The list moves up only if it fits there completely; otherwise it stays below, even if cut off.
  // With a work area from 0 to 1000, a combo from 926 to 950 and a list 100 high, 1050 is too low
  // and 826 fits, so y becomes 826.
  if (GetMonitorInfoA(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi) && y + height > mi.rcWork.bottom &&
      wr.top - height >= mi.rcWork.top) {
    y = wr.top - height;
  }
  // The list opens with the current selection highlighted, whatever was highlighted before.
  SendMessageA(s.list, LB_SETCURSEL, static_cast<WPARAM>(s.cur), 0);
  SetWindowPos(s.list, HWND_TOPMOST, wr.left, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  s.dropped = true;
  s.buttonDown = true;
  Redraw(hwnd, FALSE);
  // From here mouse input comes to the combo box even over the list, in the combo box's client
  // coordinates. That is why the mouse handlers convert points with ToList.
  SetCapture(hwnd);
}

// Closes the list; `accept` makes its highlighted item the selection.
void CloseUp(HWND hwnd, ComboState& s, bool accept) {
  if (!s.dropped) return;
  // Cleared first: ReleaseCapture below leads to WM_CAPTURECHANGED, whose handler would close the
  // list again as cancelled if dropped were still set.
  s.dropped = false;
  s.buttonDown = false;
  s.trackingDrop = false;
  // Read before any notification goes out, since an owner's handler may change the list.
  const int picked = static_cast<int>(SendMessageA(s.list, LB_GETCURSEL, 0, 0));
  ShowWindow(s.list, SW_HIDE);
  if (GetCapture() == hwnd) ReleaseCapture();
  Redraw(hwnd, FALSE);
  const bool changed = accept && picked >= 0 && picked != s.cur;
  NotifyCommand(hwnd, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
  // The owner's handler may have destroyed the combo box, and s with it. The same check follows
  // the next notification.
  if (!IsWindow(hwnd)) return;
  NotifyCommand(hwnd, CBN_CLOSEUP);
  if (!IsWindow(hwnd)) return;
  if (changed) {
    // The selection is stored before CBN_SELCHANGE, so an owner that asks for CB_GETCURSEL in its
    // handler gets the new item.
    SetCur(hwnd, s, picked);
    NotifyCommand(hwnd, CBN_SELCHANGE);
  } else if (!accept) {
    // Takes back a highlight that was only moved. With item 2 selected and item 5 under the mouse,
    // Escape puts the highlight back on 2, and no CBN_SELCHANGE is sent.
    SendMessageA(s.list, LB_SETCURSEL, static_cast<WPARAM>(s.cur), 0);
  }
}

// A selection changed by the keyboard while the list is closed.
void KeySelect(HWND hwnd, ComboState& s, int index) {
  const int n = Count(s);
  if (n == 0) return;
  // Keeps steps past the ends inside the list: with ten items, Page Down from item 5 asks for 13
  // and gets 9.
  index = std::clamp(index, 0, n - 1);
  // In an open list only the highlight moves; CloseUp turns it into the selection or drops it.
  if (s.dropped) {
    SendMessageA(s.list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    return;
  }
  // Pressing an arrow key at the end of the list therefore sends no further notification.
  if (index == s.cur) return;
  SetCur(hwnd, s, index);
  NotifyCommand(hwnd, CBN_SELCHANGE);
}

// The edit field of a drop-down combo passes the list keys to its combo box.
std::unordered_map<HWND, std::pair<HWND, WNDPROC>>& EditHooks() {
  // Allocated once and never deleted, so the map is still valid for windows destroyed while the
  // program exits.
  static auto* m = new std::unordered_map<HWND, std::pair<HWND, WNDPROC>>();
  return *m;
}

LRESULT ComboEditProc(HWND edit, UINT msg, WPARAM wp, LPARAM lp) {
  auto it = EditHooks().find(edit);
  if (it == EditHooks().end()) return DefWindowProcA(edit, msg, wp, lp);
  // Both values are copied out of the entry, because the erase below makes the iterator invalid
  // and the old procedure is still needed after it.
  const HWND combo = it->second.first;
  const WNDPROC old = it->second.second;
  if (msg == WM_NCDESTROY) {
    EditHooks().erase(it);
    // The original procedure is put back, so the edit field gets its last message as if it had
    // never been hooked.
    SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    return CallWindowProcA(old, edit, msg, wp, lp);
  }
  ComboState* s = StateOf<ComboState>(combo);
  if (s && IsWindow(combo)) {
    const bool dropped = s->dropped;
    if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) {
      // Return and Escape belong to the list only while it is down. Home and End are not in this
      // set and keep moving the caret in the text.
      const bool listKey = wp == VK_UP || wp == VK_DOWN || wp == VK_F4 || wp == VK_PRIOR || wp == VK_NEXT ||
                           (dropped && (wp == VK_RETURN || wp == VK_ESCAPE));
      if (listKey) return SendMessageA(combo, msg, wp, lp);
    }
    if (msg == WM_CHAR && dropped && (wp == '\r' || wp == 27)) return 0;
  }
  return CallWindowProcA(old, edit, msg, wp, lp);
}

POINT ToList(HWND hwnd, ComboState& s, LPARAM lp) {
  POINT p{XOf(lp), YOf(lp)};
  // The list of a drop-down is a separate popup with its own origin.
  MapWindowPoints(hwnd, s.list, &p, 1);
  return p;
}

// Returns true when the key was used. False leaves it to the default handling, as for Return and
// Escape while the list is closed.
bool KeyDown(HWND hwnd, ComboState& s, WPARAM vk) {
  // Steps count from the highlighted item in an open list and from the selection in a closed one.
  const int hot = s.dropped ? static_cast<int>(SendMessageA(s.list, LB_GETCURSEL, 0, 0)) : s.cur;
  const bool alt = GetKeyState(VK_MENU) < 0;
  switch (vk) {
    case VK_F4:
      if (s.dropped) CloseUp(hwnd, s, true);
      else Drop(hwnd, s);
      return true;
    case VK_UP:
    case VK_DOWN:
      // Alt with an arrow opens or closes the list. With the extended interface, Down alone opens
      // it, where it would otherwise step to the next item.
      if (alt || (s.extendedUi && vk == VK_DOWN && !s.dropped)) {
        if (s.dropped) CloseUp(hwnd, s, true);
        else Drop(hwnd, s);
        return true;
      }
      // With nothing selected, either arrow key takes the first item.
      KeySelect(hwnd, s, hot < 0 ? 0 : hot + (vk == VK_UP ? -1 : 1));
      return true;
    case VK_HOME: KeySelect(hwnd, s, 0); return true;
    case VK_END: KeySelect(hwnd, s, Count(s) - 1); return true;
    // A page is eight items, whatever the height of the list; KeySelect limits the result.
    case VK_PRIOR: KeySelect(hwnd, s, hot - 8); return true;
    case VK_NEXT: KeySelect(hwnd, s, hot + 8); return true;
    case VK_RETURN:
      if (s.dropped) {
        CloseUp(hwnd, s, true);
        return true;
      }
      return false;
    case VK_ESCAPE:
      if (s.dropped) {
        CloseUp(hwnd, s, false);
        return true;
      }
      return false;
    default:
      return false;
  }
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Must come before EnsureState, so that the state is freed by the last message and not used
  // again below.
  if (msg == WM_NCDESTROY) {
    FreeState(hwnd);
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  ComboState& s = *EnsureState<ComboState>(hwnd);
  switch (msg) {
    case WM_NCCREATE:
      // The scroll-bar styles are the list's: the combo box itself shows no bars.
      SetWindowLongPtrA(hwnd, GWL_STYLE, Style(hwnd) & ~(WS_VSCROLL | WS_HSCROLL));
      break;
    case WM_CREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
      // A subclass may have changed the control styles in the creation record.
      if (cs) SetWindowLongPtrA(hwnd, GWL_STYLE, (Style(hwnd) & ~0xFFFFL) | (cs->style & 0xFFFFL));
      const LONG style = Style(hwnd);
      LONG listStyle = WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_COMBOBOX | LBS_NOINTEGRALHEIGHT;
      if (style & CBS_OWNERDRAWFIXED) listStyle |= LBS_OWNERDRAWFIXED;
      if (style & CBS_OWNERDRAWVARIABLE) listStyle |= LBS_OWNERDRAWVARIABLE;
      if (style & CBS_HASSTRINGS) listStyle |= LBS_HASSTRINGS;
      if (style & CBS_SORT) listStyle |= LBS_SORT;
      if (style & CBS_DISABLENOSCROLL) listStyle |= LBS_DISABLENOSCROLL;
      // The field height has to be known before the windows are made, since their places and sizes
      // below derive from it.
      MeasureField(hwnd, s);
      const int total = cs ? cs->cy : 0;
      if (Kind(hwnd) == CBS_SIMPLE) {
        // The list of a simple combo is a visible child that fills the space under the field.
        s.list = CreateWindowExA(0, WC_COMBOLBOXA, nullptr, WS_CHILD | WS_VISIBLE | listStyle, 0, s.fieldHeight + 4,
                                 cs ? cs->cx : 0, std::max(0, total - s.fieldHeight - 4), hwnd,
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(1000)), nullptr, nullptr);
      } else {
        // The creation height of a drop-down includes its list. With a height of 200 and a field
        // of 18, the closed combo takes 24 and the list may use 176.
        s.dropHeight = std::max(0, total - ClosedHeight(s));
        // Created hidden, as a popup, so that it can reach beyond the combo box's parent.
        // WS_EX_NOACTIVATE leaves the active window active when the list appears.
        s.list = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, WC_COMBOLBOXA, nullptr,
                                 WS_POPUP | listStyle, 0, 0, cs ? cs->cx : 0, std::max(1, s.dropHeight), hwnd, nullptr,
                                 nullptr, nullptr);
      }
      // A result of -1 from WM_CREATE makes the creation of the combo box fail.
      if (!s.list) return -1;
      ListBoxAttachCombo(s.list, hwnd);
      if (Kind(hwnd) != CBS_DROPDOWNLIST) {
        RECT f = FieldRect(hwnd);
        LONG es = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
        if (style & CBS_UPPERCASE) es |= ES_UPPERCASE;
        if (style & CBS_LOWERCASE) es |= ES_LOWERCASE;
        s.edit = CreateWindowExA(0, WC_EDITA, nullptr, es, f.left + 1, f.top + 1, std::max(0, Width(f) - 2),
                                 s.fieldHeight, hwnd, reinterpret_cast<HMENU>(static_cast<intptr_t>(kEditId)), nullptr, nullptr);
        if (s.edit) {
          const WNDPROC prev = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(s.edit, GWLP_WNDPROC));
          // The entry must exist before the new procedure is set, because ComboEditProc looks up
          // the old procedure there for each message.
          EditHooks()[s.edit] = {hwnd, prev};
          SetWindowLongPtrA(s.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboEditProc));
        }
      }
      // The window keeps its closed height; the list gets the rest.
      if (Kind(hwnd) != CBS_SIMPLE && cs) {
        SetWindowPos(hwnd, nullptr, 0, 0, cs->cx, ClosedHeight(s), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    }
    case WM_DESTROY:
      // A popup list is not among the combo box's children, so it is destroyed here. The list of a
      // simple combo goes with its parent.
      if (s.list && Kind(hwnd) != CBS_SIMPLE) DestroyWindow(s.list);
      s.list = nullptr;
      break;
    case WM_SIZE: {
      if (s.edit) {
        RECT f = FieldRect(hwnd);
        MoveWindow(s.edit, f.left + 1, f.top + 1, std::max(0, Width(f) - 2), s.fieldHeight, TRUE);
      }
      if (Kind(hwnd) == CBS_SIMPLE && s.list) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        MoveWindow(s.list, 0, s.fieldHeight + 4, Width(rc), std::max(0, Height(rc) - s.fieldHeight - 4), TRUE);
      }
      Redraw(hwnd);
      return 0;
    }
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      // While the list is down, a dialog must not take Return and Escape for its own buttons.
      if (s.dropped) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return PaintClient(hwnd, [&](HDC dc) { Paint(hwnd, s, dc); });
    case WM_SETFONT:
      s.font = reinterpret_cast<HFONT>(wp);
      if (s.list) SendMessageA(s.list, WM_SETFONT, wp, 0);
      if (s.edit) SendMessageA(s.edit, WM_SETFONT, wp, lp);
      // The height of an owner-drawn field came from the owner or the program, so a new font does
      // not change it.
      if (!OwnerDraw(hwnd)) {
        s.fieldHeight = FontHeight(hwnd, s) + 2;
        if (Kind(hwnd) != CBS_SIMPLE) {
          RECT wr;
          GetWindowRect(hwnd, &wr);
          SetWindowPos(hwnd, nullptr, 0, 0, Width(wr), ClosedHeight(s), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
      }
      if (LOWORD(lp)) Redraw(hwnd);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s.font);
    case WM_ENABLE:
      if (s.edit) EnableWindow(s.edit, static_cast<BOOL>(wp));
      Redraw(hwnd);
      return 0;
    case WM_SETFOCUS:
      // The edit field takes the focus, and its EN_SETFOCUS leads to CBN_SETFOCUS below. Sending
      // it here as well would report it twice.
      if (s.edit) {
        SetFocus(s.edit);
        return 0;
      }
      s.focused = true;
      Redraw(hwnd, FALSE);
      NotifyCommand(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS: {
      HWND to = reinterpret_cast<HWND>(wp);
      // Focus that moves between the combo box and its own edit field is not a loss for the owner.
      if (to && (to == s.edit || to == hwnd)) return 0;
      if (s.dropped) CloseUp(hwnd, s, false);
      s.focused = false;
      Redraw(hwnd, FALSE);
      NotifyCommand(hwnd, CBN_KILLFOCUS);
      return 0;
    }
    case WM_COMMAND:
      // The edit field's notifications become the combo box's own.
      if (reinterpret_cast<HWND>(lp) == s.edit && s.edit) {
        switch (HIWORD(wp)) {
          case EN_CHANGE: NotifyCommand(hwnd, CBN_EDITCHANGE); break;
          case EN_UPDATE: NotifyCommand(hwnd, CBN_EDITUPDATE); break;
          case EN_SETFOCUS:
            s.focused = true;
            NotifyCommand(hwnd, CBN_SETFOCUS);
            break;
          case EN_KILLFOCUS: {
            // WM_COMMAND doesn't say where the focus went, so it is asked for here.
            HWND to = GetFocus();
            if (to == hwnd) break;
            if (s.dropped) CloseUp(hwnd, s, false);
            s.focused = false;
            NotifyCommand(hwnd, CBN_KILLFOCUS);
            break;
          }
          default: break;
        }
        return 0;
      }
      // The notifications of a drop-down's list are ignored, because its selection changes through
      // CloseUp.
      if (reinterpret_cast<HWND>(lp) == s.list && Kind(hwnd) == CBS_SIMPLE) {
        if (HIWORD(wp) == LBN_SELCHANGE) {
          s.cur = static_cast<int>(SendMessageA(s.list, LB_GETCURSEL, 0, 0));
          SyncEdit(s);
          NotifyCommand(hwnd, CBN_SELCHANGE);
        } else if (HIWORD(wp) == LBN_DBLCLK) {
          NotifyCommand(hwnd, CBN_DBLCLK);
        }
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const POINT p{XOf(lp), YOf(lp)};
      if (s.dropped) {
        POINT lpnt = ToList(hwnd, s, lp);
        RECT lr;
        GetClientRect(s.list, &lr);
        RECT cr;
        GetClientRect(hwnd, &cr);
        // A press on an item only starts the choice; the item under the mouse at the release is
        // taken.
        if (Inside(lr, lpnt.x, lpnt.y)) {
          s.trackingDrop = true;  // chosen on release
          return 0;
        }
        RECT wr;
        GetWindowRect(s.list, &wr);
        POINT sp = p;
        ClientToScreen(hwnd, &sp);
        // A press beside both the combo box and its list closes the list and keeps the old
        // selection.
        if (!Inside(cr, p.x, p.y) && !Inside(wr, sp.x, sp.y)) {
          CloseUp(hwnd, s, false);
          return 0;
        }
        CloseUp(hwnd, s, true);
        return 0;
      }
      if (GetFocus() != hwnd && GetFocus() != s.edit) SetFocus(hwnd);
      RECT b = ButtonRect(hwnd);
      // A drop-down list opens from anywhere in the field. With an edit field only the arrow opens
      // it, since the rest is for text.
      if (Kind(hwnd) == CBS_DROPDOWNLIST || (Kind(hwnd) == CBS_DROPDOWN && Inside(b, p.x, p.y))) {
        Drop(hwnd, s);
        // Allows choosing in one movement: press, drag to an item, release.
        s.trackingDrop = true;
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      // The highlight follows the mouse even with no button held. The selection itself does not
      // change yet.
      if (s.dropped) {
        POINT lpnt = ToList(hwnd, s, lp);
        const int i = ListBoxItemAt(s.list, lpnt);
        if (i >= 0 && (wp & MK_LBUTTON || true)) SendMessageA(s.list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      }
      return 0;
    case WM_LBUTTONUP:
      if (s.dropped && s.trackingDrop) {
        s.trackingDrop = false;
        POINT lpnt = ToList(hwnd, s, lp);
        const int i = ListBoxItemAt(s.list, lpnt);
        // A negative index means that no item lies under the pointer.
        if (i >= 0) {
          SendMessageA(s.list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
          CloseUp(hwnd, s, true);
        }
        // A release over the field keeps the list open for a second click.
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Losing the capture to another window cancels the choice. The release made by CloseUp
      // itself does nothing here, because dropped is already false by then.
      if (s.dropped && reinterpret_cast<HWND>(lp) != hwnd) CloseUp(hwnd, s, false);
      return 0;
    case WM_CANCELMODE:
      if (s.dropped) CloseUp(hwnd, s, false);
      return 0;
    case WM_MOUSEWHEEL:
      if (!s.dropped) {
        const int delta = static_cast<short>(HIWORD(wp));
        // Each message moves one item, however large the delta. Without a selection the count
        // starts at 0, so turning down selects item 1 and turning up item 0.
        KeySelect(hwnd, s, (s.cur < 0 ? 0 : s.cur) + (delta > 0 ? -1 : 1));
      } else {
        SendMessageA(s.list, msg, wp, lp);
      }
      return 0;
    case WM_KEYDOWN:
      if (KeyDown(hwnd, s, wp)) return 0;
      break;
    case WM_SYSKEYDOWN:
      // Only the arrows are let through: KeyDown also reacts to F4, and Alt+F4 would otherwise
      // open the list and not close the window.
      if ((wp == VK_DOWN || wp == VK_UP) && KeyDown(hwnd, s, wp)) return 0;
      break;
    case WM_CHAR:
      if (Kind(hwnd) == CBS_DROPDOWNLIST && HasStrings(hwnd) && wp >= 0x20) {
        const char prefix[2] = {static_cast<char>(wp), 0};
        const int from = s.dropped ? static_cast<int>(SendMessageA(s.list, LB_GETCURSEL, 0, 0)) : s.cur;
        // The search starts after the given item and wraps round, so pressing the same letter
        // again steps through the items that begin with it.
        const int i = static_cast<int>(SendMessageA(s.list, LB_FINDSTRING, static_cast<WPARAM>(from), reinterpret_cast<LPARAM>(prefix)));
        if (i >= 0) KeySelect(hwnd, s, i);
      }
      return 0;
    case WM_SETTEXT:
      if (s.edit) return SendMessageA(s.edit, WM_SETTEXT, wp, lp);
      if (Kind(hwnd) == CBS_DROPDOWNLIST) {
        // The -1 searches from the start. If no item has exactly this text, the selection stays as
        // it was.
        const int i = static_cast<int>(SendMessageA(s.list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lp));
        if (i < 0) return CB_ERR;
        SetCur(hwnd, s, i);
        return TRUE;
      }
      break;
    case WM_GETTEXT:
      if (s.edit) return SendMessageA(s.edit, WM_GETTEXT, wp, lp);
      if (wp == 0 || !lp) return 0;
      {
        const std::string t = s.cur >= 0 && HasStrings(hwnd) ? ItemText(s, s.cur) : std::string();
        // wp counts the final zero as well: with a buffer of 4, "Hello" is copied as "Hel" and the
        // result is 3.
        const size_t n = std::min(t.size(), static_cast<size_t>(wp) - 1);
        std::memcpy(reinterpret_cast<char*>(lp), t.data(), n);
        reinterpret_cast<char*>(lp)[n] = '\0';
        return static_cast<LRESULT>(n);
      }
    case WM_GETTEXTLENGTH:
      if (s.edit) return SendMessageA(s.edit, WM_GETTEXTLENGTH, 0, 0);
      return s.cur >= 0 && HasStrings(hwnd) ? static_cast<LRESULT>(ItemText(s, s.cur).size()) : 0;

    // The list box holds the items, so the item messages pass through with their parameters
    // unchanged. Results pass through too, since LB_ERR and CB_ERR are both -1.
    case CB_ADDSTRING: return SendMessageA(s.list, LB_ADDSTRING, wp, lp);
    case CB_INSERTSTRING: return SendMessageA(s.list, LB_INSERTSTRING, wp, lp);
    case CB_DELETESTRING: {
      const int i = static_cast<int>(wp);
      const LRESULT r = SendMessageA(s.list, LB_DELETESTRING, wp, lp);
      if (r >= 0) {
        // Deleting the selected item leaves no selection. Deleting one before it shifts the
        // numbers: with item 5 selected, removing item 2 makes it item 4, with the same text in
        // the field.
        if (s.cur == i) SetCur(hwnd, s, -1);
        else if (s.cur > i) --s.cur;
      }
      return r;
    }
    case CB_RESETCONTENT:
      SendMessageA(s.list, LB_RESETCONTENT, 0, 0);
      s.cur = -1;
      if (s.edit) SetWindowTextA(s.edit, "");
      Redraw(hwnd);
      return CB_OKAY;
    case CB_GETCOUNT: return Count(s);
    case CB_GETCURSEL: return s.cur;
    case CB_SETCURSEL: {
      const int i = static_cast<int>(wp);
      // An index of -1 is the usual way to clear the selection. It gives CB_ERR as well, though
      // the clearing has worked.
      if (i < 0 || i >= Count(s)) {
        SetCur(hwnd, s, -1);
        return CB_ERR;
      }
      SetCur(hwnd, s, i);
      return i;
    }
    case CB_SELECTSTRING: {
      const int i = static_cast<int>(SendMessageA(s.list, LB_FINDSTRING, wp, lp));
      if (i < 0) return CB_ERR;
      SetCur(hwnd, s, i);
      return i;
    }
    case CB_GETLBTEXT: return SendMessageA(s.list, LB_GETTEXT, wp, lp);
    case CB_GETLBTEXTLEN: return SendMessageA(s.list, LB_GETTEXTLEN, wp, lp);
    case CB_FINDSTRING: return SendMessageA(s.list, LB_FINDSTRING, wp, lp);
    case CB_FINDSTRINGEXACT: return SendMessageA(s.list, LB_FINDSTRINGEXACT, wp, lp);
    case CB_GETITEMDATA: return SendMessageA(s.list, LB_GETITEMDATA, wp, lp);
    case CB_SETITEMDATA: return SendMessageA(s.list, LB_SETITEMDATA, wp, lp);
    case CB_GETTOPINDEX: return SendMessageA(s.list, LB_GETTOPINDEX, wp, lp);
    case CB_SETTOPINDEX: return SendMessageA(s.list, LB_SETTOPINDEX, wp, lp);
    case CB_INITSTORAGE: return SendMessageA(s.list, LB_INITSTORAGE, wp, lp);
    case CB_GETHORIZONTALEXTENT: return SendMessageA(s.list, LB_GETHORIZONTALEXTENT, wp, lp);
    case CB_SETHORIZONTALEXTENT: return SendMessageA(s.list, LB_SETHORIZONTALEXTENT, wp, lp);
    case CB_SHOWDROPDOWN:
      // Closing by message counts as cancelled: a highlight that was moved does not become the
      // selection.
      if (wp) Drop(hwnd, s);
      else CloseUp(hwnd, s, false);
      return TRUE;
    case CB_GETDROPPEDSTATE: return s.dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
      if (!lp) return CB_ERR;
      RECT wr;
      GetWindowRect(hwnd, &wr);
      // Answers for the dropped state whether or not the list is down. It uses the height kept
      // from creation, while Drop may make a short list smaller.
      wr.bottom = wr.top + ClosedHeight(s) + s.dropHeight;
      *reinterpret_cast<RECT*>(lp) = wr;
      return TRUE;
    }
    case CB_SETITEMHEIGHT: {
      const int h = static_cast<int>(lp);
      if (h <= 0 || h > 255) return CB_ERR;
      // Item -1 is the selection field, and a new height resizes the closed window with it. Other
      // values are item heights and go to the list.
      if (static_cast<int>(wp) == -1) {
        s.fieldHeight = h;
        if (Kind(hwnd) != CBS_SIMPLE) {
          RECT wr;
          GetWindowRect(hwnd, &wr);
          SetWindowPos(hwnd, nullptr, 0, 0, Width(wr), ClosedHeight(s), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        Redraw(hwnd);
        return 0;
      }
      return SendMessageA(s.list, LB_SETITEMHEIGHT, wp, MAKELPARAM(static_cast<WORD>(h), 0));
    }
    case CB_GETITEMHEIGHT:
      if (static_cast<int>(wp) == -1) return s.fieldHeight;
      return SendMessageA(s.list, LB_GETITEMHEIGHT, wp, 0);
    case CB_SETDROPPEDWIDTH:
      // Stored as given, but the answer is the width in effect: for a combo box 120 wide, asking
      // for 80 returns 120.
      s.droppedWidth = static_cast<int>(wp);
      {
        RECT wr;
        GetWindowRect(hwnd, &wr);
        return std::max<int>(s.droppedWidth, Width(wr));
      }
    case CB_GETDROPPEDWIDTH: {
      RECT wr;
      GetWindowRect(hwnd, &wr);
      return std::max<int>(s.droppedWidth, Width(wr));
    }
    case CB_SETEXTENDEDUI:
      s.extendedUi = wp != 0;
      return CB_OKAY;
    case CB_GETEXTENDEDUI: return s.extendedUi ? TRUE : FALSE;
    case CB_LIMITTEXT:
      if (!s.edit) return FALSE;
      SendMessageA(s.edit, EM_LIMITTEXT, wp, 0);
      return TRUE;
    case CB_GETEDITSEL:
      if (!s.edit) return CB_ERR;
      return SendMessageA(s.edit, EM_GETSEL, wp, lp);
    case CB_SETEDITSEL:
      if (!s.edit) return CB_ERR;
      // The two 16-bit halves are widened with their sign, so 0xFFFF becomes -1. A start of 0 with
      // an end of 0xFFFF thus selects all the text.
      SendMessageA(s.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(static_cast<uintptr_t>(lp)))),
                   static_cast<LPARAM>(static_cast<short>(HIWORD(static_cast<uintptr_t>(lp)))));
      return TRUE;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

// Without CS_DBLCLKS the double-click message handled above would not arrive. The redraw styles
// are not needed, since WM_SIZE repaints the window itself.
void RegisterComboBoxClass() { RegisterControlClass(WC_COMBOBOXA, ComboProc, CS_DBLCLKS, 0, -1); }

}  // namespace kxctl
