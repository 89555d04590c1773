// The up-down control ("msctls_updown32"): two arrows that step a position within a range
// (100 to 0 by default, as on Windows), wrap or stop at the ends, accelerate while held,
// show the position in a buddy window (UDS_SETBUDDYINT), place themselves beside it
// (UDS_ALIGNRIGHT/LEFT, UDS_AUTOBUDDY) and take its arrow keys (UDS_ARROWKEYS).
// UDN_DELTAPOS may refuse a step; WM_VSCROLL/WM_HSCROLL with SB_THUMBPOSITION and
// SB_ENDSCROLL follow.
#include "control_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kxctl {
namespace {

// Clicks, timer ticks and the buddy's arrow keys all end in Step, which takes the number from the
// buddy's text, asks the parent, moves the position, writes it back and reports the scroll. The
// state hangs on the control's window, while a separate map ties a hooked buddy to its control and
// to the window procedure it had before. SetBuddy installs that hook, and Unhook must run before
// the buddy is swapped or the control's state is freed.
constexpr UINT_PTR kRepeatTimer = 0x7B02;

// The range may run backwards: with low 100 and high 0 the up arrow lowers the number, so code
// that compares with the ends must sort them first.
struct UpDownState : ControlState {
  int low = 100, high = 0, pos = 0;
  int base = 10;
  std::vector<UDACCEL> accel{{0, 1}};
  // Not owned: the control moves, hooks and writes to this window but does not destroy it.
  HWND buddy = nullptr;
  int pressed = 0;  // +1 up (or right) arrow held, -1 down (or left), 0 none
  // GetTickCount at the press; Step measures from here how long the arrow has been held.
  DWORD pressTime = 0;
  int repeats = 0;
};

// Maps a hooked buddy to its up-down control and its former window procedure. The map is allocated
// once and not deleted, so a window procedure that runs during program exit still finds it.
std::unordered_map<HWND, std::pair<HWND, WNDPROC>>& BuddyProcs() {
  static auto* m = new std::unordered_map<HWND, std::pair<HWND, WNDPROC>>();
  return *m;
}

bool Horizontal(HWND hwnd) { return (Style(hwnd) & UDS_HORZ) != 0; }

// Base 16 pads to four digits, so 255 gives 0x00FF, and ignores the thousands style. Base 10 gives
// 1234567 as 1,234,567 unless UDS_NOTHOUSANDS is set.
std::string Format(const UpDownState& s, LONG style, int value) {
  char buf[32];
  if (s.base == 16) {
    std::snprintf(buf, sizeof(buf), "0x%04X", static_cast<unsigned>(value));
    return buf;
  }
  std::snprintf(buf, sizeof(buf), "%d", value);
  const std::string t = buf;
  if (style & UDS_NOTHOUSANDS) return t;
  // Groups of three digits separated by commas, from the right.
  const size_t digitsStart = t[0] == '-' ? 1 : 0;
  // The sign is left out of the count, so -123456 becomes -123,456 and not -,123,456.
  const size_t digits = t.size() - digitsStart;
  std::string out = t.substr(0, digitsStart);
  for (size_t i = 0; i < digits; ++i) {
    if (i > 0 && (digits - i) % 3 == 0) out.push_back(',');
    out.push_back(t[digitsStart + i]);
  }
  return out;
}

// Reads the buddy's number; false when its text is not one.
bool ReadBuddy(HWND hwnd, UpDownState& s, int* value) {
  if (!s.buddy || !(Style(hwnd) & UDS_SETBUDDYINT)) return false;
  const std::string text = WindowText(s.buddy);
  std::string digits;
  // Commas and spaces are dropped, so the grouped text written by Format reads back: "1,234" gives
  // 1234.
  for (char c : text) {
    if (c != ',' && c != ' ') digits.push_back(c);
  }
  if (digits.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(digits.c_str(), &end, s.base == 16 ? 16 : 10);
  // Characters left over after the number make the whole text invalid, and *value then keeps what
  // the caller put there.
  if (!end || *end) return false;
  *value = static_cast<int>(v);
  return true;
}

void ShowInBuddy(HWND hwnd, UpDownState& s) {
  if (s.buddy && (Style(hwnd) & UDS_SETBUDDYINT)) SetWindowTextA(s.buddy, Format(s, Style(hwnd), s.pos).c_str());
}

// std::clamp needs its bounds in ascending order, hence min and max over a range that may be
// reversed.
int Clamp(const UpDownState& s, int v) { return std::clamp(v, std::min(s.low, s.high), std::max(s.low, s.high)); }

// Makes one step; direction is +1 or -1 as in pressed. The caller sets pressTime beforehand, since
// the increment depends on it.
void Step(HWND hwnd, UpDownState& s, int direction) {
  int current = s.pos;
  // Text typed into the buddy counts as the current position, so the step starts from what the
  // user sees. The value is kept even if the parent then refuses the step.
  if (ReadBuddy(hwnd, s, &current)) s.pos = Clamp(s, current);
  // Acceleration: the increment of the last threshold passed.
  const DWORD seconds = (GetTickCount() - s.pressTime) / 1000;
  // The loop takes the last matching entry, so the table must be ordered by rising nSec. With
  // {0,1},{2,5},{5,20}, an arrow held for 3 seconds steps by 5.
  UINT inc = s.accel.empty() ? 1 : s.accel[0].nInc;
  for (const UDACCEL& a : s.accel) {
    if (seconds >= a.nSec) inc = a.nInc;
  }
  // Turns "up" into "towards high": with low 100 and high 0, position 50 and an increment of 1,
  // the up arrow gives a delta of -1 and so 49.
  const int towardsMax = s.high >= s.low ? 1 : -1;
  NMUPDOWN nm{};
  nm.iPos = s.pos;
  nm.iDelta = direction * towardsMax * static_cast<int>(inc);
  // A nonzero answer cancels the step. The delta is read from nm again below, so a handler may
  // also change iDelta.
  if (NotifyParent(hwnd, UDN_DELTAPOS, &nm.hdr)) return;
  const int lo = std::min(s.low, s.high), hi = std::max(s.low, s.high);
  int next = s.pos + nm.iDelta;
  if (next > hi || next < lo) {
    // Wrapping lands on the opposite end and does not carry the excess: in 0 to 10, position 8
    // with a delta of 5 goes to 0. Without UDS_WRAP it stops at 10.
    if (Style(hwnd) & UDS_WRAP) next = next > hi ? lo : hi;
    else next = std::clamp(next, lo, hi);
  }
  s.pos = next;
  ShowInBuddy(hwnd, s);
  HWND target = NotifyTarget(hwnd);
  if (target) {
    // The message carries only 16 bits of the position, so 70000 arrives as 4464; the full value
    // is available through UDM_GETPOS32.
    SendMessageA(target, Horizontal(hwnd) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(s.pos)),
                 reinterpret_cast<LPARAM>(hwnd));
  }
}

// Tells the parent that a run of steps is over. The state is looked up here, and 0 is sent as the
// position if there is none.
void EndScroll(HWND hwnd) {
  HWND target = NotifyTarget(hwnd);
  if (!target) return;
  UpDownState* s = StateOf<UpDownState>(hwnd);
  SendMessageA(target, Horizontal(hwnd) ? WM_HSCROLL : WM_VSCROLL,
               MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(s ? s->pos : 0)), reinterpret_cast<LPARAM>(hwnd));
}

LRESULT BuddyProc(HWND buddy, UINT msg, WPARAM wp, LPARAM lp) {
  auto it = BuddyProcs().find(buddy);
  if (it == BuddyProcs().end()) return DefWindowProcA(buddy, msg, wp, lp);
  // Both values are copied out because the WM_NCDESTROY branch erases the entry and still needs
  // the old procedure afterwards.
  const HWND updown = it->second.first;
  const WNDPROC old = it->second.second;
  if (msg == WM_KEYDOWN && (wp == VK_UP || wp == VK_DOWN) && IsWindow(updown)) {
    if (UpDownState* s = StateOf<UpDownState>(updown)) {
      // Each key message restarts the clock, so arrow keys step with the increment for zero
      // seconds, however long the key is held.
      s->pressTime = GetTickCount();
      Step(updown, *s, wp == VK_UP ? 1 : -1);
      return 0;
    }
  }
  if (msg == WM_KEYUP && (wp == VK_UP || wp == VK_DOWN) && IsWindow(updown)) {
    EndScroll(updown);
    return 0;
  }
  if (msg == WM_NCDESTROY) {
    // The entry goes and the former procedure is put back before the last message is passed on, so
    // nothing stays behind for a handle that may be reused.
    BuddyProcs().erase(it);
    SetWindowLongPtrA(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
  }
  return CallWindowProcA(old, buddy, msg, wp, lp);
}

void Unhook(HWND buddy) {
  auto it = BuddyProcs().find(buddy);
  if (it == BuddyProcs().end()) return;
  if (IsWindow(buddy)) SetWindowLongPtrA(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.second));
  BuddyProcs().erase(it);
}

HWND SetBuddy(HWND hwnd, UpDownState& s, HWND buddy) {
  HWND old = s.buddy;
  // The old buddy gets its own procedure back first; otherwise its arrow keys would go on driving
  // this control.
  if (old) Unhook(old);
  s.buddy = buddy;
  if (!buddy) return old;
  const LONG style = Style(hwnd);
  if (style & UDS_ARROWKEYS) {
    const WNDPROC prev = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(buddy, GWLP_WNDPROC));
    // The entry is stored before the procedure is switched, because BuddyProc finds the former
    // procedure only through the map.
    BuddyProcs()[buddy] = {hwnd, prev};
    SetWindowLongPtrA(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BuddyProc));
  }
  if (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
    // Beside the buddy, which gives up the room.
    RECT br, mine;
    GetWindowRect(buddy, &br);
    GetWindowRect(hwnd, &mine);
    HWND parent = GetParent(hwnd);
    // Takes the two corners of the rectangle from screen to parent coordinates, which SetWindowPos
    // expects for child windows.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&br), 2);
    const int w = Width(mine);
    // The pair keeps the buddy's former outline: a buddy from 10 to 110 and a control 16 wide give
    // 10 to 94 and 94 to 110. UDS_ALIGNRIGHT wins if both styles are set.
    if (style & UDS_ALIGNRIGHT) {
      SetWindowPos(buddy, nullptr, br.left, br.top, Width(br) - w, Height(br), SWP_NOZORDER | SWP_NOACTIVATE);
      SetWindowPos(hwnd, nullptr, br.right - w, br.top, w, Height(br), SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      SetWindowPos(buddy, nullptr, br.left + w, br.top, Width(br) - w, Height(br), SWP_NOZORDER | SWP_NOACTIVATE);
      SetWindowPos(hwnd, nullptr, br.left, br.top, w, Height(br), SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  ShowInBuddy(hwnd, s);
  return old;
}

// The two halves share the middle edge and cover the whole client area. pressed holds a direction
// and not a side, so the test for the pushed look flips for a horizontal control.
void Paint(HWND hwnd, UpDownState& s, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  const bool horz = Horizontal(hwnd);
  RECT a = rc, b = rc;  // a: up (or left), b: down (or right)
  if (horz) {
    a.right = rc.left + Width(rc) / 2;
    b.left = a.right;
  } else {
    a.bottom = rc.top + Height(rc) / 2;
    b.top = a.bottom;
  }
  const UINT inactive = IsWindowEnabled(hwnd) ? 0 : DFCS_INACTIVE;
  // Up increments, shown on the left for a horizontal control (decrement), as Windows does.
  DrawFrameControl(dc, &a, DFC_SCROLL, (horz ? DFCS_SCROLLLEFT : DFCS_SCROLLUP) | inactive | ((s.pressed == (horz ? -1 : 1)) ? DFCS_PUSHED : 0));
  DrawFrameControl(dc, &b, DFC_SCROLL, (horz ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN) | inactive | ((s.pressed == (horz ? 1 : -1)) ? DFCS_PUSHED : 0));
}

LRESULT CALLBACK UpDownProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Handled ahead of EnsureState, which would otherwise set up state again for a window that is
  // going away. The buddy is unhooked while the state still names it.
  if (msg == WM_NCDESTROY) {
    if (UpDownState* s = StateOf<UpDownState>(hwnd)) {
      if (s->buddy) Unhook(s->buddy);
    }
    FreeState(hwnd);
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  UpDownState& s = *EnsureState<UpDownState>(hwnd);
  switch (msg) {
    case WM_CREATE:
      // The buddy is the window just before this one in z-order; if there is none, SetBuddy stores
      // null and stops.
      if (Style(hwnd) & UDS_AUTOBUDDY) SetBuddy(hwnd, s, GetWindow(hwnd, GW_HWNDPREV));
      return 0;
    case WM_ERASEBKGND:
      // Nothing is erased, since Paint covers the client area; this avoids flicker.
      return 1;
    case WM_PAINT:
      return PaintClient(hwnd, [&](HDC dc) { Paint(hwnd, s, dc); });
    case WM_ENABLE:
      Redraw(hwnd);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      RECT rc;
      GetClientRect(hwnd, &rc);
      const bool horz = Horizontal(hwnd);
      const bool first = horz ? XOf(lp) < Width(rc) / 2 : YOf(lp) < Height(rc) / 2;
      s.pressed = horz ? (first ? -1 : 1) : (first ? 1 : -1);
      s.pressTime = GetTickCount();
      SetCapture(hwnd);
      Redraw(hwnd, FALSE);
      Step(hwnd, s, s.pressed);
      // The first repeat comes after 500 ms, later ones every 100 ms, because WM_TIMER sets the
      // same timer again with the shorter period.
      SetTimer(hwnd, kRepeatTimer, 500, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (wp == kRepeatTimer) {
        // Step sends messages to the parent, so the press can end inside it, before WM_LBUTTONDOWN
        // starts the timer. Such a timer is stopped here at its first tick.
        if (!s.pressed) {
          KillTimer(hwnd, kRepeatTimer);
          return 0;
        }
        SetTimer(hwnd, kRepeatTimer, 100, nullptr);
        Step(hwnd, s, s.pressed);
        return 0;
      }
      break;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (!s.pressed) return 0;
      // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this case; the
      // check above then returns, and the parent gets a single SB_ENDSCROLL.
      s.pressed = 0;
      KillTimer(hwnd, kRepeatTimer);
      if (msg == WM_LBUTTONUP && GetCapture() == hwnd) ReleaseCapture();
      Redraw(hwnd, FALSE);
      EndScroll(hwnd);
      return 0;
    case UDM_SETRANGE:
      // The low word is the high end and the high word the low end, both signed, so 0xFFF6 means
      // -10. The position is not clamped again here.
      s.high = static_cast<short>(LOWORD(static_cast<uintptr_t>(lp)));
      s.low = static_cast<short>(HIWORD(static_cast<uintptr_t>(lp)));
      return 0;
    case UDM_GETRANGE:
      return MAKELONG(static_cast<WORD>(s.high), static_cast<WORD>(s.low));
    case UDM_SETRANGE32:
      s.low = static_cast<int>(wp);
      s.high = static_cast<int>(lp);
      return 0;
    case UDM_GETRANGE32:
      if (wp) *reinterpret_cast<int*>(wp) = s.low;
      if (lp) *reinterpret_cast<int*>(lp) = s.high;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      const int old = s.pos;
      const int v = msg == UDM_SETPOS ? static_cast<short>(LOWORD(static_cast<uintptr_t>(lp))) : static_cast<int>(lp);
      s.pos = Clamp(s, v);
      ShowInBuddy(hwnd, s);
      // Returns the previous position; the 16-bit form puts it in the low word.
      return msg == UDM_SETPOS ? MAKELONG(static_cast<WORD>(old), 0) : old;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
      bool error = false;
      // With UDS_SETBUDDYINT the buddy's text is the source. Unreadable text leaves the stored
      // position as it was and sets the error flag; without a buddy there is no error.
      if (s.buddy && (Style(hwnd) & UDS_SETBUDDYINT)) {
        int v = 0;
        if (ReadBuddy(hwnd, s, &v)) s.pos = Clamp(s, v);
        else error = true;
      }
      if (msg == UDM_GETPOS32) {
        if (lp) *reinterpret_cast<BOOL*>(lp) = error ? TRUE : FALSE;
        return s.pos;
      }
      return MAKELONG(static_cast<WORD>(s.pos), error ? 1 : 0);
    }
    case UDM_SETBUDDY:
      return reinterpret_cast<LRESULT>(SetBuddy(hwnd, s, reinterpret_cast<HWND>(wp)));
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(s.buddy);
    case UDM_SETACCEL: {
      const auto* a = reinterpret_cast<const UDACCEL*>(lp);
      if (!a || wp == 0) return FALSE;
      // The table is copied, so the caller's array need not outlive the call. An empty one was
      // refused above.
      s.accel.assign(a, a + wp);
      return TRUE;
    }
    case UDM_GETACCEL: {
      auto* out = reinterpret_cast<UDACCEL*>(lp);
      const size_t n = std::min<size_t>(wp, s.accel.size());
      for (size_t i = 0; out && i < n; ++i) out[i] = s.accel[i];
      // Returns the full size of the table even if fewer entries were copied, so a caller can pass
      // a count of 0 to learn how much room it needs.
      return static_cast<LRESULT>(s.accel.size());
    }
    case UDM_SETBASE: {
      // 0 reports a refused base; success returns the previous one, 10 or 16.
      if (wp != 10 && wp != 16) return 0;
      const int old = s.base;
      s.base = static_cast<int>(wp);
      ShowInBuddy(hwnd, s);
      return old;
    }
    case UDM_GETBASE:
      return s.base;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterUpDownClass() { RegisterControlClass(UPDOWN_CLASSA, UpDownProc, CS_HREDRAW | CS_VREDRAW, 0, -1); }

}  // namespace kxctl
