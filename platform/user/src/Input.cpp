// Focus, activation and capture; the keyboard state, TranslateMessage and accelerators;
// mouse and key input turned into queued messages; the cursor position and the caret.
#include "Core.h"

#include <win32/errors.h>

#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>

namespace kxuser {

namespace {

// One record shared by all threads, while focus, active window, capture and the message-driven key
// state live in each thread's ThreadState. The cursor, clip, async and keyText fields are written
// under Lock().
struct InputState {
  POINT cursor{0, 0};
  // clipRect counts only while this is true; ClipCursor(nullptr) clears the flag and leaves the
  // old rectangle behind.
  bool clip = false;
  RECT clipRect{};
  // Indexed by virtual key, bit 0x80 for down and 0x01 for toggled. It changes as soon as input is
  // injected, whereas ThreadState::keys changes when the thread reads the message.
  BYTE async[256] = {};
  // Double clicks: the last press.
  int lastButton = 0;
  HWND lastTarget = nullptr;
  DWORD lastTime = 0;
  POINT lastPt{0, 0};
  // Set when the last press was reported as a double click, so that a third quick press starts a
  // new pair.
  bool lastWasDouble = false;
  // Characters of pressed keys by scan code, as the window system gave them.
  std::map<UINT, int> keyText;
  // TrackMouseEvent.
  HWND tracking = nullptr;
  DWORD trackFlags = 0;
  HWND foreground = nullptr;
  HWND lastMouseWindow = nullptr;
};

// The object is allocated once and not deleted, so it stays usable while static objects are
// destroyed at exit.
InputState& In() {
  static InputState* s = new InputState;
  return *s;
}

DWORD Now() { return GetTickCount(); }

// Starting from 0x00, a press gives 0x81, the release 0x01, the next press 0x80 and its release
// 0x00. Auto-repeat finds 0x80 already set and leaves the toggle bit alone. Key 0 and values above
// 255 are ignored.
void SetDown(BYTE* keys, int vk, bool down) {
  if (vk <= 0 || vk > 255) return;
  if (down) {
    if (!(keys[vk] & 0x80)) keys[vk] ^= 0x01;  // toggled on each new press
    keys[vk] |= 0x80;
  } else {
    keys[vk] &= static_cast<BYTE>(~0x80);
  }
}

// The generic modifier follows its left and right keys.
void SetKey(BYTE* keys, int vk, bool down) {
  // The key itself is updated first, because the generic state below is worked out from the left
  // and right entries.
  SetDown(keys, vk, down);
  auto generic = [&](int g, int l, int r) {
    if (vk == g || vk == l || vk == r) {
      // With both shifts held, releasing VK_LSHIFT leaves VK_SHIFT down because VK_RSHIFT still
      // has 0x80 set; only the second release clears it. An event for the generic key itself was
      // already stored above.
      if (vk != g) SetDown(keys, g, (keys[l] & 0x80) || (keys[r] & 0x80) || down);
    }
  };
  generic(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
  generic(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
  generic(VK_MENU, VK_LMENU, VK_RMENU);
}

// The nonclient range ends at 0x00AD because InjectMouse starts from 0x00AB for buttons 4 and 5
// and adds up to 2 for a double click.
bool IsMouseMessage(UINT m) { return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= 0x00AD); }
bool IsButtonDown(UINT m) {
  return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_XBUTTONDOWN ||
         m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK || m == WM_XBUTTONDBLCLK ||
         m == WM_NCLBUTTONDOWN || m == WM_NCRBUTTONDOWN || m == WM_NCMBUTTONDOWN || m == WM_NCLBUTTONDBLCLK ||
         m == WM_NCRBUTTONDBLCLK || m == WM_NCMBUTTONDBLCLK;
}

// Activation from a click: WM_MOUSEACTIVATE, then the window's top-level ancestor becomes
// active. Answers false when the click is eaten.
bool ClickActivate(HWND target, UINT msg, LRESULT hit) {
  HWND root = RootOf(target);
  WndPtr r = Find(root);
  // A click needs no activation when its top-level window is unknown, refuses activation or is
  // active already, and it then goes through.
  if (!r || r->noActivate || GetActiveWindow() == root) return true;
  // The target can veto here: wParam carries the top-level window, lParam the hit code in the low
  // word and the mouse message in the high word.
  const LRESULT ma = SendMessageA(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
                                  MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(msg)));
  if (ma == MA_NOACTIVATEANDEAT) return false;
  if (ma == MA_NOACTIVATE) return true;
  // The WM_MOUSEACTIVATE handler may have destroyed the window, so the handle is checked again.
  if (IsWindow(root)) ActivateWindow(root, true);
  // MA_ACTIVATEANDEAT still activates, but the click itself is dropped.
  return ma != MA_ACTIVATEANDEAT;
}

// ---- caret --------------------------------------------------------------------------------------

struct Caret {
  // The caret is drawn by inverting pixels, so drawing it a second time at the same place and size
  // removes it. Position and size may therefore change only while it is not drawn.
  HWND owner = nullptr;
  int width = 1, height = 1;
  POINT pos{0, 0};
  // A counter, not a flag: each HideCaret adds one and each successful ShowCaret takes one away,
  // down to 0.
  int hide = 1;        // shown while 0
  bool drawn = false;  // inverted on the surface now
};

// Each thread has its own caret, so these functions act only on the caret of the calling thread.
Caret& CaretOf() {
  static thread_local Caret c;
  return c;
}

// Draws or erases, depending on the state before, and flips drawn to match. If the owner is gone
// nothing is painted and drawn keeps its value.
void InvertCaret(Caret& c) {
  if (!IsWindow(c.owner)) return;
  HDC dc = GetDC(c.owner);
  PatBlt(dc, c.pos.x, c.pos.y, c.width, c.height, DSTINVERT);
  ReleaseDC(c.owner, dc);
  c.drawn = !c.drawn;
}

}  // namespace

// ---- activation ------------------------------------------------------------------------------------

HWND ActivateWindow(HWND hwnd, bool click) {
  ThreadState& ts = ThisThread();
  HWND old = ts.active;
  WndPtr w = Find(hwnd);
  // A null handle passes this test and means that no window is to be active. An unknown window, or
  // one that refuses activation, changes nothing.
  if (hwnd && (!w || w->noActivate)) return old;
  if (old == hwnd) return old;
  if (old && IsWindow(old)) {
    SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
    // Looked up only after WM_NCACTIVATE, since that handler may have destroyed the old window.
    // The high word of wParam tells whether it is minimized.
    WndPtr o = Find(old);
    SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, o && o->minimized ? 1 : 0), reinterpret_cast<LPARAM>(hwnd));
  }
  // Set before the new window gets any message, so its handlers already see it as active and a
  // nested call for the same window returns early.
  ts.active = hwnd;
  if (!hwnd) {
    if (ts.focus) {
      HWND f = ts.focus;
      // Cleared before the message goes out, so GetFocus answers null inside the WM_KILLFOCUS
      // handler.
      ts.focus = nullptr;
      if (IsWindow(f)) SendMessageA(f, WM_KILLFOCUS, 0, 0);
    }
    return old;
  }
  // Reached only for a real window: deactivating with a null handle leaves the recorded foreground
  // window as it was.
  In().foreground = hwnd;
  // The focus leaves the window that lost activation.
  if (ts.focus && RootOf(ts.focus) != hwnd) {
    HWND f = ts.focus;
    ts.focus = nullptr;
    if (IsWindow(f)) SendMessageA(f, WM_KILLFOCUS, 0, 0);
  }
  if (w->owner) {
    if (WndPtr o = Find(w->owner)) o->lastActivePopup = hwnd;
  }
  // Only the stacking order changes here; position and size are kept, and SWP_NOACTIVATE asks for
  // no further activation.
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The windows it owns stay above it (a modeless dialog over its frame, a message box over
  // that dialog), in their order.
  for (HWND o : OwnedWindowsBottomFirst(hwnd)) SetWindowPos(o, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Sent only when this thread had no active window before, not when activation moves between two
  // of its windows.
  if (!old) SendMessageA(hwnd, WM_ACTIVATEAPP, TRUE, static_cast<LPARAM>(GetCurrentThreadId()));
  // The WM_ACTIVATEAPP handler, or an earlier one, may have destroyed the window.
  if (!IsWindow(hwnd)) return old;
  SendMessageA(hwnd, WM_NCACTIVATE, TRUE, 0);
  SendMessageA(hwnd, WM_ACTIVATE, MAKEWPARAM(click ? WA_CLICKACTIVE : WA_ACTIVE, w->minimized ? 1 : 0),
               reinterpret_cast<LPARAM>(old));
  RaiseView(*w);
  return old;
}

// Chooses a successor for the active window. A visible, enabled owner comes first, so closing a
// dialog returns to its frame; otherwise the first suitable window in TopLevels() order is taken.
void ActivateOtherWindow(HWND hwnd) {
  ThreadState& ts = ThisThread();
  if (ts.active != hwnd) return;
  WndPtr w = Find(hwnd);
  HWND next = nullptr;
  if (w && w->owner && IsWindowVisible(w->owner) && IsWindowEnabled(w->owner)) next = w->owner;
  if (!next) {
    std::vector<HWND> list;
    {
      // The list is copied under the lock and walked without it, so the lock is not held while
      // ActivateWindow sends messages.
      std::lock_guard<std::recursive_mutex> g(Lock());
      list = TopLevels();
    }
    for (HWND h : list) {
      WndPtr c = Find(h);
      // Candidates must belong to the calling thread, accept activation and not be in destruction
      // themselves.
      if (h == hwnd || !c || c->thread != GetCurrentThreadId() || c->noActivate || c->destroying) continue;
      if (!Visible(*c) || (c->style & WS_DISABLED)) continue;
      next = h;
      break;
    }
  }
  // With no candidate, next is null and ActivateWindow clears both the active window and the
  // focus.
  ActivateWindow(next, false);
}

void WindowGone(HWND hwnd, bool activateOther) {
  WndPtr w = Find(hwnd);
  if (!w) return;
  // The state is that of the window's own thread, looked up by w->thread.
  ThreadState& ts = StateOf(w->thread);
  // Losing a parent also ends capture held by one of its descendants; the focus test below works
  // the same way.
  if (ts.capture && (ts.capture == hwnd || IsChild(hwnd, ts.capture))) ReleaseCapture();
  if (ts.focus && (ts.focus == hwnd || IsChild(hwnd, ts.focus))) {
    // A child hands the focus to its parent if that is visible. For a top-level window, or one
    // with a hidden parent, the focus is cleared.
    HWND parent = (w->style & WS_CHILD) ? w->parent : nullptr;
    SetFocus(parent && IsWindowVisible(parent) ? parent : nullptr);
  }
  if (activateOther && !(w->style & WS_CHILD)) ActivateOtherWindow(hwnd);
  Caret& c = CaretOf();
  // Inverting a drawn caret once more restores the pixels. The caret record stays until
  // ForgetWindowInput or DestroyCaret resets it.
  if (c.owner && (c.owner == hwnd || IsChild(hwnd, c.owner)) && c.drawn) InvertCaret(c);
  if (In().tracking == hwnd) In().tracking = nullptr;
  if (In().lastMouseWindow == hwnd) In().lastMouseWindow = nullptr;
}

// Drops the remaining stored handles, so that a later window given the same handle value is not
// taken for this one, for example as the target of the first half of a double click.
void ForgetWindowInput(HWND hwnd) {
  InputState& s = In();
  std::lock_guard<std::recursive_mutex> g(Lock());
  if (s.lastTarget == hwnd) s.lastTarget = nullptr;
  if (s.tracking == hwnd) s.tracking = nullptr;
  if (s.foreground == hwnd) s.foreground = nullptr;
  if (s.lastMouseWindow == hwnd) s.lastMouseWindow = nullptr;
  Caret& c = CaretOf();
  // Resets the record without painting; a visible caret has to be erased before this point, as
  // WindowGone does.
  if (c.owner == hwnd) c = Caret{};
}

void CursorPos(POINT* pt) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  *pt = In().cursor;
}

// ---- input --------------------------------------------------------------------------------------

HWND MouseTarget(POINT pt, LRESULT* hit) {
  // Capture by the calling thread beats the window under the point and counts as HTCLIENT, so
  // captured mouse input is delivered as client messages even outside the window. hit may be null.
  const HWND capture = ThisThread().capture;
  if (capture && IsWindow(capture)) {
    if (hit) *hit = HTCLIENT;
    return capture;
  }
  return HitWindow(pt, hit);
}

// The button is 0 for a move and 1 to 5 for left, right, middle and the two extra buttons. The
// path is: clip, record the state, find the target, build the message, queue it. InputRemoved
// handles activation later, when the message is read.
void InjectMouse(POINT pt, int button, bool down, bool doubleClick, UINT keyState) {
  (void)doubleClick;  // double clicks are recognised here, by the system's rules
  InputState& s = In();
  DWORD time = Now();
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    if (s.clip) {
      // Right and bottom are exclusive: a clip from 0 to 100 allows 0 to 99. The inner max keeps
      // the upper bound from falling below the lower one, which std::clamp requires, so an empty
      // clip from 10 to 10 pins the cursor at 10.
      pt.x = std::clamp<LONG>(pt.x, s.clipRect.left, std::max(s.clipRect.left, s.clipRect.right - 1));
      pt.y = std::clamp<LONG>(pt.y, s.clipRect.top, std::max(s.clipRect.top, s.clipRect.bottom - 1));
    }
    s.cursor = pt;
    static const int vks[] = {0, VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2};
    // Recorded before a target is looked for, so a release over no window or a disabled one still
    // clears the button.
    if (button > 0 && button <= 5) SetDown(s.async, vks[button], down);
  }
  LRESULT hit = HTNOWHERE;
  HWND target = MouseTarget(pt, &hit);
  // Mouse tracking: the window the mouse left hears of it.
  if (s.tracking && s.tracking != target) {
    HWND left = s.tracking;
    const bool nc = (s.trackFlags & TME_NONCLIENT) != 0;
    // Tracking is one-shot: after the leave message the window has to call TrackMouseEvent again.
    s.tracking = nullptr;
    PostMessageA(left, nc ? 0x02A2 /* WM_NCMOUSELEAVE */ : WM_MOUSELEAVE, 0, 0);
  }
  if (!target) return;
  WndPtr w = Find(target);
  if (!w || (w->style & WS_DISABLED)) return;
  // Only shift and control are taken from the caller. The buttons come from async, which already
  // includes this event, so a left press carries MK_LBUTTON and its release does not.
  UINT keys = keyState & (MK_SHIFT | MK_CONTROL);
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    if (s.async[VK_LBUTTON] & 0x80) keys |= MK_LBUTTON;
    if (s.async[VK_RBUTTON] & 0x80) keys |= MK_RBUTTON;
    if (s.async[VK_MBUTTON] & 0x80) keys |= MK_MBUTTON;
    if (s.async[VK_XBUTTON1] & 0x80) keys |= MK_XBUTTON1;
    if (s.async[VK_XBUTTON2] & 0x80) keys |= MK_XBUTTON2;
  }
  const bool client = hit == HTCLIENT;
  UINT msg;
  WPARAM wp;
  if (button == 0) {
    msg = client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE;
  } else {
    // Both tables are indexed by button. Entries 4 and 5 share a message; for client messages the
    // high word of wParam tells them apart.
    static const UINT clientDown[] = {0, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_XBUTTONDOWN, WM_XBUTTONDOWN};
    static const UINT ncDown[] = {0, WM_NCLBUTTONDOWN, WM_NCRBUTTONDOWN, WM_NCMBUTTONDOWN, 0x00AB, 0x00AB};
    // The codes come in threes, down, up and double click: WM_LBUTTONDOWN is 0x0201, WM_LBUTTONUP
    // 0x0202 and WM_LBUTTONDBLCLK 0x0203. Hence the additions of 1 and 2 below.
    msg = client ? clientDown[button] : ncDown[button];
    if (down) {
      // The metric is the full width of the double-click area, so half of it is allowed on either
      // side: a metric of 4 permits a distance of 2.
      const int dx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, dy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
      // Presses at 1000, 1300 and 1600 ms on one spot give a single, a double and a single click,
      // as lastWasDouble blocks the third. The unsigned subtraction stays right when the tick
      // count wraps around.
      const bool isDouble = !s.lastWasDouble && s.lastButton == button && s.lastTarget == target &&
                            time - s.lastTime <= GetDoubleClickTime() && std::abs(pt.x - s.lastPt.x) <= dx &&
                            std::abs(pt.y - s.lastPt.y) <= dy;
      // Nonclient areas always get double clicks; the client area gets them only if the window
      // class has CS_DBLCLKS. Otherwise the press is sent as an ordinary one.
      const bool classWants = !client || (w->cls && (w->cls->style & CS_DBLCLKS));
      if (isDouble && classWants) {
        msg += 2;  // ...DBLCLK
        s.lastWasDouble = true;
      } else {
        s.lastWasDouble = false;
      }
      // Each press is remembered, doubled or not, as the reference for the next one.
      s.lastButton = button;
      s.lastTarget = target;
      s.lastTime = time;
      s.lastPt = pt;
    } else {
      msg += 1;  // ...UP
    }
  }
  LPARAM lp;
  if (client) {
    POINT c = pt;
    ScreenToClient(target, &c);
    // Client coordinates can be negative under capture. The cast keeps the low 16 bits, so -5
    // travels as 0xFFFB and the receiver has to read it as a signed short.
    lp = MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y));
    wp = keys;
    if (button >= 4) wp |= static_cast<WPARAM>(MAKEWPARAM(0, static_cast<WORD>(button == 4 ? XBUTTON1 : XBUTTON2)));
  } else {
    lp = MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
    // Nonclient messages carry the hit code in wParam, where InputRemoved picks it up again, and
    // screen coordinates in lParam.
    wp = static_cast<WPARAM>(hit);
  }
  s.lastMouseWindow = target;
  KxPostInputMessage(MSG{target, msg, wp, lp, time, pt});
}

void InjectWheel(POINT pt, int delta, bool horizontal, UINT keyState) {
  InputState& s = In();
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    s.cursor = pt;
  }
  // Wheel messages go to the focus window (the active window without one).
  ThreadState& ts = ThisThread();
  HWND target = ts.focus ? ts.focus : ts.active;
  // Only when the thread has neither a focus nor an active window does the wheel go to the window
  // under the mouse.
  if (!target) target = MouseTarget(pt, nullptr);
  if (!target) return;
  UINT keys = keyState & (MK_SHIFT | MK_CONTROL);
  if (s.async[VK_LBUTTON] & 0x80) keys |= MK_LBUTTON;
  if (s.async[VK_RBUTTON] & 0x80) keys |= MK_RBUTTON;
  if (s.async[VK_MBUTTON] & 0x80) keys |= MK_MBUTTON;
  // The signed delta sits in the high word, so -120 becomes 0xFF88. The coordinates stay in screen
  // units, unlike those of other client mouse messages.
  KxPostInputMessage(MSG{target, horizontal ? static_cast<UINT>(WM_MOUSEHWHEEL) : static_cast<UINT>(WM_MOUSEWHEEL),
                         MAKEWPARAM(static_cast<WORD>(keys), static_cast<WORD>(static_cast<short>(delta))),
                         MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)), Now(), pt});
}

// Records the key globally, keeps its text for TranslateMessage and queues the key message. No
// WM_CHAR is made here; that happens when the program passes the message to TranslateMessage.
void InjectKeyWithText(UINT vk, bool down, bool repeat, bool extended, int ch) {
  InputState& s = In();
  const UINT scan = MapVirtualKeyA(vk, MAPVK_VK_TO_VSC) & 0xFF;
  bool alt, ctrl, wasDown;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    // Read before SetKey overwrites it, because bit 30 of lParam reports the state before this
    // event.
    wasDown = (s.async[vk & 0xFF] & 0x80) != 0;
    SetKey(s.async, static_cast<int>(vk & 0xFF), down);
    // Read after SetKey, so the press of Alt itself already counts as Alt being down.
    alt = (s.async[VK_MENU] & 0x80) != 0;
    ctrl = (s.async[VK_CONTROL] & 0x80) != 0;
    if (down) {
      // TranslateMessage must build the same key from the message. Keys without a scan code use
      // 0x100 + vk, which cannot collide with a scan code, as those end at 0xFF.
      if (ch > 0) s.keyText[scan ? scan : 0x100 + vk] = ch;
      else s.keyText.erase(scan ? scan : 0x100 + vk);
    }
  }
  ThreadState& ts = ThisThread();
  HWND target = ts.focus;
  // Alt together with Control is not a system key, so such combinations arrive as ordinary
  // WM_KEYDOWN messages.
  bool sys = (alt && !ctrl) || vk == VK_F10 || (vk == VK_MENU);
  if (!target) {
    target = ts.active;
    sys = true;  // without a focus window the active window gets system keys
  }
  if (!target || !IsWindow(target)) {
    // No window of ours takes the key (it went to another program's window or to none):
    // no message carries it, so the thread's keyboard state follows at once. Otherwise a
    // modifier let go meanwhile would stay down for every later key and click.
    SetKey(ts.keys, static_cast<int>(vk & 0xFF), down);
    return;
  }
  const UINT msg = sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  // The low word is a repeat count of 1 and bits 16 to 23 hold the scan code. For 'A' with scan
  // code 0x1E the first press gives 0x001E0001 and the release 0xC01E0001, with bits 30 and 31
  // set.
  LPARAM lp = 1 | (static_cast<LPARAM>(scan) << 16);
  if (extended) lp |= 1 << 24;
  if (alt) lp |= 1 << 29;
  if (!down || wasDown || repeat) lp |= 1 << 30;
  if (!down) lp |= static_cast<LPARAM>(1u << 31);
  POINT pt;
  CursorPos(&pt);
  // Going through uint32_t keeps just the low 32 bits, so bit 31 of a release does not spread into
  // the upper half of a wider LPARAM.
  KxPostInputMessage(MSG{target, msg, vk, static_cast<LPARAM>(static_cast<uint32_t>(lp)), Now(), pt});
}

// Queues a character with no key press behind it, to the focus window only; without one the
// character is dropped. Only the low byte of ch is kept.
void InjectCharacter(int ch) {
  ThreadState& ts = ThisThread();
  HWND target = ts.focus;
  if (!target || !IsWindow(target)) return;
  POINT pt;
  CursorPos(&pt);
  KxPostInputMessage(MSG{target, WM_CHAR, static_cast<WPARAM>(ch & 0xFF), 1, Now(), pt});
}

void InjectKey(UINT virtualKey, bool down, bool repeat, bool extended) {
  // Text 0 on a press clears any stored character, so TranslateMessage works the character out
  // from the key state.
  InjectKeyWithText(virtualKey, down, repeat, extended, 0);
}

// Runs on a message being taken from the queue. It brings the thread's key state up to date, then
// lets a click activate its window and sends WM_SETCURSOR. FALSE means the message is not to be
// delivered.
BOOL InputRemoved(MSG& m) {
  ThreadState& ts = ThisThread();
  // The thread's keyboard state follows the messages it reads.
  if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) {
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) SetKey(ts.keys, static_cast<int>(m.wParam & 0xFF), true);
    if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) SetKey(ts.keys, static_cast<int>(m.wParam & 0xFF), false);
    return TRUE;
  }
  if (!IsMouseMessage(m.message)) return TRUE;
  const bool client = m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST;
  if (client && m.message != WM_MOUSEWHEEL && m.message != WM_MOUSEHWHEEL) {
    const UINT k = static_cast<UINT>(m.wParam);
    // The buttons are taken from the message's own flags, so GetKeyState matches the moment of the
    // event, not the present.
    SetDown(ts.keys, VK_LBUTTON, k & MK_LBUTTON);
    SetDown(ts.keys, VK_RBUTTON, k & MK_RBUTTON);
    SetDown(ts.keys, VK_MBUTTON, k & MK_MBUTTON);
  }
  if (!IsWindow(m.hwnd)) return FALSE;
  const LRESULT hit = client ? HTCLIENT : static_cast<LRESULT>(m.wParam);
  UINT mouseMsg = m.message;
  // The two ranges run in parallel: WM_NCLBUTTONDOWN, 0x00A1, becomes 0x0201, which is
  // WM_LBUTTONDOWN.
  if (!client) mouseMsg = m.message - WM_NCMOUSEMOVE + WM_MOUSEMOVE;  // the client equivalent, as Windows reports it
  // Wheel messages neither activate a window nor change the cursor.
  if (m.message == WM_MOUSEWHEEL || m.message == WM_MOUSEHWHEEL) return TRUE;
  // A click activates first, then the window sets its cursor.
  if (IsButtonDown(m.message) && !ClickActivate(m.hwnd, mouseMsg, hit)) return FALSE;
  // The activation messages may have destroyed the window that was clicked.
  if (!IsWindow(m.hwnd)) return FALSE;
  // During capture no WM_SETCURSOR is sent, so the cursor set by the capturing window stays.
  if (!ts.capture) {
    SendMessageA(m.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m.hwnd),
                 MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(mouseMsg)));
  }
  return IsWindow(m.hwnd) ? TRUE : FALSE;
}

// Only asks the capture window to stop; the capture itself is not released here.
void CancelModes() {
  HWND c = GetCapture();
  if (c) SendMessageA(c, WM_CANCELMODE, 0, 0);
}

}  // namespace kxuser

using namespace kxuser;

// ---- focus, activation, capture -------------------------------------------------------------------

HWND SetFocus(HWND hwnd) {
  ThreadState& ts = ThisThread();
  HWND old = ts.focus;
  if (hwnd) {
    WndPtr w = Find(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // Focus belongs to a thread, so a window of another thread is refused.
    if (w->thread != GetCurrentThreadId()) return nullptr;
    HWND root = RootOf(hwnd);
    WndPtr r = Find(root);
    if (r && r->noActivate && root != ts.active) {
      // A popup that never activates takes no focus either.
      return old;
    }
    if (root != ts.active) {
      // Activation comes first, and its handlers may destroy hwnd or move the focus themselves;
      // therefore the window is checked and old is read again afterwards.
      ActivateWindow(root, false);
      if (!IsWindow(hwnd)) return nullptr;
      old = ts.focus;
    }
  }
  // Also covers an activation handler that has already focused this window, so it gets no second
  // WM_SETFOCUS.
  if (old == hwnd) return old;
  ts.focus = hwnd;
  if (old && IsWindow(old)) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // The WM_KILLFOCUS handler may have moved the focus on. In that case the window no longer has it
  // and is not told that it does.
  if (hwnd && ts.focus == hwnd && IsWindow(hwnd)) SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() {
  HWND f = ThisThread().focus;
  return IsWindow(f) ? f : nullptr;
}

HWND SetActiveWindow(HWND hwnd) {
  if (hwnd) {
    WndPtr w = Find(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // Only top-level windows become active, so a child stands for its top-level ancestor.
    if (w->style & WS_CHILD) hwnd = RootOf(hwnd);
  }
  return ActivateWindow(hwnd, false);
}

HWND GetActiveWindow() {
  HWND a = ThisThread().active;
  return IsWindow(a) ? a : nullptr;
}

BOOL SetForegroundWindow(HWND hwnd) {
  WndPtr w = Find(hwnd);
  if (!w) return FALSE;
  // A window of another thread is only recorded as foreground; its own thread's active window is
  // not changed.
  if (w->thread == GetCurrentThreadId()) SetActiveWindow(hwnd);
  In().foreground = RootOf(hwnd);
  return TRUE;
}

HWND GetForegroundWindow() {
  HWND f = In().foreground;
  return IsWindow(f) ? f : nullptr;
}

HWND SetCapture(HWND hwnd) {
  ThreadState& ts = ThisThread();
  HWND old = ts.capture;
  WndPtr w = Find(hwnd);
  // A null or unknown handle leaves the present capture in place; ReleaseCapture is what ends it.
  if (!w) return old;
  ts.capture = hwnd;
  if (old && old != hwnd && IsWindow(old)) SendMessageA(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  WndPtr r = Find(RootOf(hwnd));
  // The top-level view grabs the mouse so that movement outside the window is still reported. This
  // is done on the GUI thread only, and only while the view is visible.
  if (r && r->view && IsGuiThread() && r->view->isVisible() && HasWindowSystem()) r->view->grabMouse();
  return old;
}

BOOL ReleaseCapture() {
  ThreadState& ts = ThisThread();
  HWND old = ts.capture;
  // Cleared before WM_CAPTURECHANGED is sent, so GetCapture answers null inside the handler.
  ts.capture = nullptr;
  if (old) {
    WndPtr r = Find(RootOf(old));
    if (r && r->view && IsGuiThread() && HasWindowSystem()) r->view->releaseMouse();
    if (IsWindow(old)) SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
  }
  return TRUE;
}

HWND GetCapture() {
  HWND c = ThisThread().capture;
  return IsWindow(c) ? c : nullptr;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT t) {
  if (!t || t->cbSize != sizeof(TRACKMOUSEEVENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  InputState& s = In();
  if (t->dwFlags & TME_QUERY) {
    // A query writes the current request back into the caller's structure, with zero flags when
    // nothing is tracked.
    t->dwFlags = s.tracking ? s.trackFlags : 0;
    t->hwndTrack = s.tracking;
    return TRUE;
  }
  if (t->dwFlags & TME_CANCEL) {
    // A cancel counts only if it names the window being tracked.
    if (s.tracking == t->hwndTrack) s.tracking = nullptr;
    return TRUE;
  }
  if (!IsWindow(t->hwndTrack)) return FALSE;
  POINT pt;
  CursorPos(&pt);
  // If the mouse is already elsewhere, no later crossing would trigger the message, so it is
  // posted at once and tracking is not started.
  if (MouseTarget(pt, nullptr) != t->hwndTrack && (t->dwFlags & TME_LEAVE)) {
    PostMessageA(t->hwndTrack, WM_MOUSELEAVE, 0, 0);  // the mouse is not over it now
    return TRUE;
  }
  // There is a single tracking slot, so a new request replaces that of another window.
  s.tracking = t->hwndTrack;
  s.trackFlags = t->dwFlags;
  return TRUE;
}

UINT GetDoubleClickTime() { return 500; }

// ---- cursor position --------------------------------------------------------------------------------

BOOL GetCursorPos(LPPOINT pt) {
  if (!pt) return FALSE;
  CursorPos(pt);
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  // Treated as a mouse move with no button: the point is clipped and a move message may be queued.
  // The position is then read back, so the system cursor goes to the clipped point.
  InjectMouse(POINT{x, y}, 0, false, false, 0);
  POINT now;
  CursorPos(&now);
  MoveSystemCursor(now);
  return TRUE;
}

BOOL ClipCursor(LPCRECT rect) {
  InputState& s = In();
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    s.clip = rect != nullptr;
    if (rect) s.clipRect = *rect;
  }
  if (rect) {
    POINT p;
    CursorPos(&p);
    // Done after the lock is released, because SetCursorPos runs the whole mouse path. With a
    // rectangle from 100 to 200, a cursor at 250 moves to 199.
    if (!PtInRect(rect, p)) SetCursorPos(std::clamp<LONG>(p.x, rect->left, rect->right - 1), std::clamp<LONG>(p.y, rect->top, rect->bottom - 1));
  }
  return TRUE;
}

BOOL GetClipCursor(LPRECT rect) {
  if (!rect) return FALSE;
  InputState& s = In();
  std::lock_guard<std::recursive_mutex> g(Lock());
  if (s.clip) {
    *rect = s.clipRect;
  } else {
    // Without a clip the answer is the whole virtual screen.
    rect->left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    rect->top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    rect->right = rect->left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    rect->bottom = rect->top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
  }
  return TRUE;
}

// ---- keyboard ----------------------------------------------------------------------------------------

SHORT GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  const BYTE b = ThisThread().keys[vk];
  // 0x8000 makes the result negative while the key is down, which is what callers test with < 0;
  // the lowest bit is the toggle state. A key byte of 0x81 gives 0x8001.
  return static_cast<SHORT>(((b & 0x80) ? 0x8000 : 0) | (b & 0x01));
}

SHORT GetAsyncKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  std::lock_guard<std::recursive_mutex> g(Lock());
  // Reads the global state, which runs ahead of messages still in the queue. The toggle bit is not
  // reported.
  return static_cast<SHORT>((In().async[vk] & 0x80) ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* state) {
  if (!state) return FALSE;
  std::memcpy(state, ThisThread().keys, 256);
  return TRUE;
}

BOOL SetKeyboardState(BYTE* state) {
  if (!state) return FALSE;
  // Replaces the calling thread's state only; GetAsyncKeyState is not affected. The caller's
  // buffer must hold 256 bytes.
  std::memcpy(ThisThread().keys, state, 256);
  return TRUE;
}

namespace {

// Scan codes of the standard keyboard (set 1) by virtual key.
UINT ScanOf(UINT vk) {
  static const std::pair<UINT, UINT> table[] = {
      {VK_ESCAPE, 0x01}, {'1', 0x02},       {'2', 0x03},       {'3', 0x04},        {'4', 0x05},       {'5', 0x06},
      {'6', 0x07},       {'7', 0x08},       {'8', 0x09},       {'9', 0x0A},        {'0', 0x0B},       {VK_OEM_MINUS, 0x0C},
      {VK_OEM_PLUS, 0x0D}, {VK_BACK, 0x0E}, {VK_TAB, 0x0F},    {'Q', 0x10},        {'W', 0x11},       {'E', 0x12},
      {'R', 0x13},       {'T', 0x14},       {'Y', 0x15},       {'U', 0x16},        {'I', 0x17},       {'O', 0x18},
      {'P', 0x19},       {VK_OEM_4, 0x1A},  {VK_OEM_6, 0x1B},  {VK_RETURN, 0x1C},  {VK_CONTROL, 0x1D}, {'A', 0x1E},
      {'S', 0x1F},       {'D', 0x20},       {'F', 0x21},       {'G', 0x22},        {'H', 0x23},       {'J', 0x24},
      {'K', 0x25},       {'L', 0x26},       {VK_OEM_1, 0x27},  {VK_OEM_7, 0x28},   {VK_OEM_3, 0x29},  {VK_SHIFT, 0x2A},
      {VK_OEM_5, 0x2B},  {'Z', 0x2C},       {'X', 0x2D},       {'C', 0x2E},        {'V', 0x2F},       {'B', 0x30},
      {'N', 0x31},       {'M', 0x32},       {VK_OEM_COMMA, 0x33}, {VK_OEM_PERIOD, 0x34}, {VK_OEM_2, 0x35}, {VK_RSHIFT, 0x36},
      {VK_MULTIPLY, 0x37}, {VK_MENU, 0x38}, {VK_SPACE, 0x39},  {VK_CAPITAL, 0x3A}, {VK_F1, 0x3B},     {VK_F2, 0x3C},
      {VK_F3, 0x3D},     {VK_F4, 0x3E},     {VK_F5, 0x3F},     {VK_F6, 0x40},      {VK_F7, 0x41},     {VK_F8, 0x42},
      {VK_F9, 0x43},     {VK_F10, 0x44},    {VK_NUMLOCK, 0x45}, {VK_SCROLL, 0x46}, {VK_HOME, 0x47},   {VK_UP, 0x48},
      {VK_PRIOR, 0x49},  {VK_SUBTRACT, 0x4A}, {VK_LEFT, 0x4B}, {VK_CLEAR, 0x4C},   {VK_RIGHT, 0x4D},  {VK_ADD, 0x4E},
      {VK_END, 0x4F},    {VK_DOWN, 0x50},   {VK_NEXT, 0x51},   {VK_INSERT, 0x52},  {VK_DELETE, 0x53}, {VK_OEM_102, 0x56},
      {VK_F11, 0x57},    {VK_F12, 0x58},    {VK_LSHIFT, 0x2A}, {VK_LCONTROL, 0x1D}, {VK_RCONTROL, 0x1D}, {VK_LMENU, 0x38},
      {VK_RMENU, 0x38},  {VK_NUMPAD0, 0x52}, {VK_NUMPAD1, 0x4F}, {VK_NUMPAD2, 0x50}, {VK_NUMPAD3, 0x51}, {VK_NUMPAD4, 0x4B},
      {VK_NUMPAD5, 0x4C}, {VK_NUMPAD6, 0x4D}, {VK_NUMPAD7, 0x47}, {VK_NUMPAD8, 0x48}, {VK_NUMPAD9, 0x49}, {VK_DECIMAL, 0x53},
      {VK_DIVIDE, 0x35}};
  for (auto& [v, s] : table)
    if (v == vk) return s;
  return 0;
}

// The character a key makes on the standard US layout with the given modifiers (0: none).
int CharOf(UINT vk, bool shift, bool ctrl, bool caps) {
  if (vk >= 'A' && vk <= 'Z') {
    // Control turns letters into 1 to 26, so Ctrl+C gives 3, whatever shift and caps lock are.
    if (ctrl) return static_cast<int>(vk - 'A' + 1);
    // Shift and caps lock cancel each other out.
    const bool upper = shift != caps;
    return upper ? static_cast<int>(vk) : static_cast<int>(vk - 'A' + 'a');
  }
  if (ctrl) {
    if (vk == VK_OEM_4) return 0x1B;
    if (vk == VK_OEM_5) return 0x1C;
    if (vk == VK_OEM_6) return 0x1D;
    if (vk == VK_RETURN) return '\n';
    if (vk == VK_BACK) return 0x7F;
    return 0;
  }
  // The string is indexed by digit: '2' with shift picks index 2, '@'.
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : static_cast<int>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<int>('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
    default: return 0;
  }
}

}  // namespace

UINT MapVirtualKeyA(UINT code, UINT mapType) {
  switch (mapType) {
    case MAPVK_VK_TO_VSC: return ScanOf(code);
    case MAPVK_VSC_TO_VK:
    case MAPVK_VSC_TO_VK_EX:
      // The lowest virtual key with the scan code wins: 0x47 gives VK_HOME rather than VK_NUMPAD7,
      // and 0x2A gives VK_SHIFT before VK_LSHIFT is reached. Code 0 is refused, since it would
      // match every key that has no scan code.
      for (UINT vk = 1; vk < 256; ++vk)
        if (ScanOf(vk) == code && code) {
          if (mapType == MAPVK_VSC_TO_VK && (vk == VK_LSHIFT || vk == VK_LCONTROL || vk == VK_LMENU)) continue;
          return vk;
        }
      return 0;
    case MAPVK_VK_TO_CHAR: {
      const int c = CharOf(code, false, false, false);
      // Letters are answered in upper case, although CharOf gives them in lower case without
      // shift.
      return c >= 'a' && c <= 'z' ? static_cast<UINT>(c - 'a' + 'A') : static_cast<UINT>(c);
    }
    default: return 0;
  }
}

// Tries each key plain and then with shift, which adds 0x100: 'a' gives 0x41 and 'A' gives 0x141.
// The lowest key wins, so '*' comes from shifted '8' as 0x138, not from the numeric pad.
SHORT VkKeyScanA(CHAR ch) {
  const unsigned char c = static_cast<unsigned char>(ch);
  for (UINT vk = 1; vk < 256; ++vk) {
    if (CharOf(vk, false, false, false) == c) return static_cast<SHORT>(vk);
    if (CharOf(vk, true, false, false) == c) return static_cast<SHORT>(vk | 0x100);
  }
  return -1;
}

int GetKeyNameTextA(LONG lParam, LPSTR name, int size) {
  if (!name || size <= 0) return 0;
  const UINT scan = (static_cast<UINT>(lParam) >> 16) & 0xFF;
  // The name comes from the scan code alone, so keys that share one share a name too.
  const UINT vk = MapVirtualKeyA(scan, MAPVK_VSC_TO_VK);
  std::string text;
  if (vk >= VK_F1 && vk <= VK_F12) text.assign(1, 'F').append(std::to_string(vk - VK_F1 + 1));
  else if (vk == VK_SPACE) text = "Space";
  else if (vk == VK_RETURN) text = "Enter";
  else if (vk == VK_ESCAPE) text = "Esc";
  else if (vk == VK_TAB) text = "Tab";
  else if (vk == VK_BACK) text = "Backspace";
  else if (vk == VK_SHIFT) text = "Shift";
  else if (vk == VK_CONTROL) text = "Ctrl";
  else if (vk == VK_MENU) text = "Alt";
  else if (vk == VK_DELETE) text = "Delete";
  else if (vk) {
    const int c = CharOf(vk, false, false, false);
    // Other printable keys are named by their unshifted character, letters in upper case.
    if (c > ' ') text = std::string(1, static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c));
  }
  // One byte is kept for the terminator, so a longer name is cut; the returned length does not
  // count the terminator.
  const int n = std::min<int>(static_cast<int>(text.size()), size - 1);
  std::memcpy(name, text.data(), static_cast<size_t>(n));
  name[n] = 0;
  return n;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  const UINT vk = static_cast<UINT>(msg->wParam & 0xFF);
  const UINT scan = (static_cast<UINT>(msg->lParam) >> 16) & 0xFF;
  int ch = 0;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    auto& texts = In().keyText;
    // Looks under the same key that InjectKeyWithText stored. Text from the window system is
    // preferred, as it reflects the user's real layout.
    auto it = texts.find(scan ? scan : 0x100 + vk);
    if (it != texts.end()) ch = it->second;
  }
  if (!ch) {
    const BYTE* k = ThisThread().keys;
    const bool alt = (k[VK_MENU] & 0x80) != 0;
    // Control is ignored while Alt is down, so Ctrl+Alt combinations give the plain character
    // instead of a control code.
    const bool ctrl = (k[VK_CONTROL] & 0x80) != 0 && !alt;
    ch = CharOf(vk, (k[VK_SHIFT] & 0x80) != 0, ctrl, (k[VK_CAPITAL] & 0x01) != 0);
  }
  if (!ch) return FALSE;
  // The character is queued, not sent, and keeps the lParam of the key message it came from.
  PostMessageA(msg->hwnd, msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(ch & 0xFF),
               msg->lParam);
  return TRUE;
}

// ---- accelerators ---------------------------------------------------------------------------------------

namespace {

// An HACCEL is the address of one of these. The set in Tables() records which addresses are live
// and is checked before a handle is used.
struct AccelTable {
  std::vector<ACCEL> entries;
};

std::set<AccelTable*>& Tables() {
  static std::set<AccelTable*>* t = new std::set<AccelTable*>;
  return *t;
}

AccelTable* TableOf(HACCEL h) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  auto* t = reinterpret_cast<AccelTable*>(h);
  // The pointer is only compared, not dereferenced, so a destroyed or unknown handle gives null.
  return Tables().count(t) ? t : nullptr;
}

HACCEL NewTable(std::vector<ACCEL> entries) {
  // The table stays allocated until DestroyAcceleratorTable removes it from the set and deletes
  // it.
  auto* t = new AccelTable{std::move(entries)};
  std::lock_guard<std::recursive_mutex> g(Lock());
  Tables().insert(t);
  return reinterpret_cast<HACCEL>(t);
}

}  // namespace

HACCEL CreateAcceleratorTableA(LPACCEL entries, int count) {
  if (!entries || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return NewTable(std::vector<ACCEL>(entries, entries + count));
}

HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name) {
  HRSRC res = FindResourceA(instance, name, RT_ACCELERATOR);
  if (!res) return nullptr;
  const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(instance, res)));
  const DWORD size = SizeofResource(instance, res);
  if (!data) return nullptr;
  std::vector<ACCEL> entries;
  // Each record takes 8 bytes, of which the first 6 are used. An incomplete one at the end is
  // ignored: 20 bytes yield two entries.
  for (DWORD off = 0; off + 8 <= size; off += 8) {
    WORD fVirt, key, cmd;
    std::memcpy(&fVirt, data + off, 2);
    std::memcpy(&key, data + off + 2, 2);
    std::memcpy(&cmd, data + off + 4, 2);
    // Bit 0x80 marks the last record rather than a modifier, so it is stripped from the stored
    // flags and ends the loop below.
    entries.push_back(ACCEL{static_cast<BYTE>(fVirt & 0x7F), key, cmd});
    if (fVirt & 0x80) break;
  }
  if (entries.empty()) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return NewTable(std::move(entries));
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  auto* t = reinterpret_cast<AccelTable*>(table);
  // Removal from the set decides: a second call with the same handle finds nothing and returns
  // FALSE without deleting again.
  if (!Tables().erase(t)) return FALSE;
  delete t;
  return TRUE;
}

int CopyAcceleratorTableA(HACCEL table, LPACCEL entries, int count) {
  AccelTable* t = TableOf(table);
  if (!t) return 0;
  // A null buffer asks for the number of entries, so a caller can size its array first.
  if (!entries) return static_cast<int>(t->entries.size());
  const int n = std::min<int>(count, static_cast<int>(t->entries.size()));
  for (int i = 0; i < n; ++i) entries[i] = t->entries[static_cast<size_t>(i)];
  return n;
}

int TranslateAcceleratorA(HWND hwnd, HACCEL table, LPMSG msg) {
  AccelTable* t = TableOf(table);
  if (!t) {
    SetLastError(ERROR_INVALID_ACCEL_HANDLE);
    return 0;
  }
  if (!msg || !IsWindow(hwnd)) return 0;
  const UINT m = msg->message;
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_CHAR && m != WM_SYSCHAR) return 0;
  const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
  for (const ACCEL& a : t->entries) {
    bool match;
    if (a.fVirt & FVIRTKEY) {
      // The modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
      match = (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) && a.key == (msg->wParam & 0xFFFF) &&
              ((a.fVirt & FSHIFT) != 0) == shift && ((a.fVirt & FCONTROL) != 0) == ctrl && ((a.fVirt & FALT) != 0) == alt;
    } else {
      // Character entries look only at Alt, told by WM_SYSCHAR, because shift and control are
      // already part of the character.
      match = (m == WM_CHAR || m == WM_SYSCHAR) && a.key == (msg->wParam & 0xFF) &&
              ((a.fVirt & FALT) != 0) == (m == WM_SYSCHAR);
    }
    if (!match) continue;
    // The first match ends the search. The handler runs before this returns and might destroy the
    // table, so the entries are not touched afterwards. The 1 in the high word marks the command
    // as coming from an accelerator.
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}

// ---- caret ---------------------------------------------------------------------------------------------

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
  if (!IsWindow(hwnd)) return FALSE;
  // A thread has one caret at most, so an earlier one is erased and reset first.
  DestroyCaret();
  Caret& c = CaretOf();
  c.owner = hwnd;
  // A handle value of 1 is not treated as a bitmap; the given width and height apply then, as they
  // do for null.
  if (bitmap && reinterpret_cast<uintptr_t>(bitmap) > 1) {
    BITMAP bm{};
    if (GetObject(bitmap, sizeof bm, &bm)) {
      width = bm.bmWidth;
      height = bm.bmHeight;
    }
  }
  c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
  c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
  // A new caret starts hidden, so it appears only after a first ShowCaret.
  c.hide = 1;
  c.drawn = false;
  c.pos = POINT{0, 0};
  return TRUE;
}

BOOL DestroyCaret() {
  Caret& c = CaretOf();
  if (!c.owner) return FALSE;
  // Must come before the reset, which forgets where the caret was painted.
  if (c.drawn) InvertCaret(c);
  c = Caret{};
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  Caret& c = CaretOf();
  if (!c.owner || (hwnd && hwnd != c.owner)) return FALSE;
  // After two HideCaret calls, two ShowCaret calls are needed: the counter goes 2, 1, 0 and the
  // caret is painted only on reaching 0. A further call changes nothing and still returns TRUE.
  if (c.hide > 0 && --c.hide == 0 && !c.drawn) InvertCaret(c);
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  Caret& c = CaretOf();
  if (!c.owner || (hwnd && hwnd != c.owner)) return FALSE;
  // Only the step from 0 to 1 erases the caret; later calls just count.
  if (c.hide++ == 0 && c.drawn) InvertCaret(c);
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  Caret& c = CaretOf();
  if (!c.owner) return FALSE;
  const bool was = c.drawn;
  // Erased at the old place first, since inverting after the move would leave the old image behind
  // and touch the wrong pixels.
  if (was) InvertCaret(c);
  c.pos = POINT{x, y};
  if (was) InvertCaret(c);
  return TRUE;
}

BOOL GetCaretPos(LPPOINT pt) {
  Caret& c = CaretOf();
  if (!pt || !c.owner) return FALSE;
  *pt = c.pos;
  return TRUE;
}

UINT GetCaretBlinkTime() { return 530; }
