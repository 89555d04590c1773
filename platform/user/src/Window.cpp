// Window classes, creation and destruction, finding windows by class and name, and the
// layer's window table. The tree is in WindowTree.cpp, longs, properties and text in
// WindowLongs.cpp, enabling, showing and positioning in WindowPos.cpp.
#include "Core.h"
#include "WindowShared.h"

#include <gdi/surface.h>
#include <win32/codepage.h>
#include <win32/errors.h>

#include <QString>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace kxuser {

namespace {

// Process-wide tables shared by the functions below and guarded by Lock(). The map owns the
// windows through WndPtr, while the sibling lists hold bare handles that are looked up again with
// Find before use.
struct State {
  std::vector<std::shared_ptr<WndClass>> classes;
  // AddClass only counts this up, so the atom of an unregistered class is not passed straight on
  // to the next class.
  ATOM nextAtom = 0xC000;
  std::vector<void (*)()> registrars;
  bool registrarsRan = false;
  std::unordered_map<HWND, WndPtr> windows;
  std::vector<HWND> topLevels;
  std::vector<HWND> noParent;  // message-only windows
  HWND desktop = nullptr;
  std::map<DWORD, ThreadState> threads;
  std::map<std::string, UINT> registeredMessages;
  // The next id to hand out; 0 means the range is used up.
  UINT nextMessage = 0xC000;
};

// The local static is built on first call, so it works for code that runs before main, and it is
// never deleted, so the order of destructors at exit does not matter.
State& S() {
  static State* s = new State;  // used until the process ends
  return *s;
}


// IS_INTRESOURCE also accepts null, whose high bits are zero; the extra test keeps a null name
// from being taken for atom 0.
bool IsAtom(LPCSTR name) { return name && IS_INTRESOURCE(name); }

// Runs the stored registrars once, at the first class lookup. The flag is set before they run, so
// a registrar that looks up a class itself does not start the round again, and they are called
// from a copy with the lock released.
void RunRegistrars() {
  std::vector<void (*)()> run;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    if (S().registrarsRan) return;
    S().registrarsRan = true;
    run = S().registrars;
  }
  for (auto r : run) r();
}

// The class of that name or atom visible to the module: its own first, then global ones,
// then any class of that name.
std::shared_ptr<WndClass> FindClass(HINSTANCE instance, LPCSTR name) {
  RunRegistrars();
  std::lock_guard<std::recursive_mutex> g(Lock());
  std::shared_ptr<WndClass> own, global, any;
  const std::string lower = IsAtom(name) ? std::string() : LowerName(name);
  // The loop does not stop at the first match, because the module's own class may be registered
  // after a global one of the same name and still has to win.
  for (auto& c : S().classes) {
    const bool match = IsAtom(name) ? c->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name))
                                    : LowerName(c->name.c_str()) == lower;
    if (!match) continue;
    if (c->instance == instance && !own) own = c;
    if (c->global && !global) global = c;
    if (!any) any = c;
  }
  return own ? own : global ? global : any;
}

// Shared by the public registration functions and RegisterSystemClass. Returns the new atom, or 0
// with the last error set.
ATOM AddClass(const WNDCLASSEXA& wc, bool system) {
  if (!wc.lpszClassName || !wc.lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> g(Lock());
  State& s = S();
  const bool global = system || (wc.style & CS_GLOBALCLASS);
  std::string name = IsAtom(wc.lpszClassName) ? std::string() : std::string(wc.lpszClassName);
  for (auto it = s.classes.begin(); it != s.classes.end(); ++it) {
    auto& c = *it;
    if (LowerName(c->name.c_str()) != LowerName(name.c_str())) continue;
    // Windows created from the old class keep it alive through their own shared_ptr. The erase
    // invalidates the iterator, so the loop must end here.
    if (system && c->global) {
      s.classes.erase(it);  // a system class is replaced
      break;
    }
    // Names clash within one module or between two global classes. Two modules may each have a
    // private "Panel", and a private class may share its name with another module's global one.
    if (c->instance == wc.hInstance || (global && c->global)) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  auto c = std::make_shared<WndClass>();
  c->name = name;
  c->atom = s.nextAtom++;
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  // Negative counts become 0; converted to size_t for the assign below, they would ask for a huge
  // block.
  c->clsExtra = std::max(0, wc.cbClsExtra);
  c->wndExtra = std::max(0, wc.cbWndExtra);
  c->instance = wc.hInstance;
  c->icon = wc.hIcon;
  c->iconSm = wc.hIconSm;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  // A text name is copied so that the caller's buffer may go away; menuName then points into the
  // class's own string. A resource number is not a pointer to text and is kept as it is.
  if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) {
    c->menuNameText = wc.lpszMenuName;
    c->menuName = c->menuNameText.c_str();
  } else {
    c->menuName = wc.lpszMenuName;
  }
  c->global = global;
  c->extra.assign(static_cast<size_t>(c->clsExtra), 0);
  s.classes.push_back(c);
  return c->atom;
}

// The menu and class names handed out point into the WndClass, so they are good only as long as
// that class exists. cbSize is left to the caller.
void FillClass(const WndClass& c, WNDCLASSEXA& wc) {
  wc.style = c.style;
  wc.lpfnWndProc = c.proc;
  wc.cbClsExtra = c.clsExtra;
  wc.cbWndExtra = c.wndExtra;
  wc.hInstance = c.instance;
  wc.hIcon = c.icon;
  wc.hCursor = c.cursor;
  wc.hbrBackground = c.background;
  wc.lpszMenuName = c.menuName;
  // A class registered under an atom has an empty name and is reported by the atom it was given.
  wc.lpszClassName = c.name.empty() ? MAKEINTATOM(c.atom) : c.name.c_str();
  wc.hIconSm = c.iconSm;
}


// Turns CW_USEDEFAULT into real numbers for a top-level window. With a work area of 1920 x 1040 at
// (0, 0), a default size gives 1440 x 780, or 0 x 0 for a popup.
RECT DefaultTopRect(int x, int y, int cx, int cy, DWORD style) {
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  POINT origin{0, 0};
  GetMonitorInfoA(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &mi);
  const RECT work = mi.rcWork;
  static int cascade = 0;
  const bool defPos = x == CW_USEDEFAULT;
  const bool defSize = cx == CW_USEDEFAULT;
  // A default x decides y too, whatever the caller passed for it. Each such window is one step
  // further down and right, and the ninth starts again at the corner.
  if (defPos) {
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    x = work.left + step * (cascade % 8);
    y = work.top + step * (cascade % 8);
    ++cascade;
  }
  if (defSize) {
    if (style & WS_POPUP) {
      cx = 0;
      cy = 0;
    } else {
      cx = (work.right - work.left) * 3 / 4;
      cy = (work.bottom - work.top) * 3 / 4;
    }
  }
  // y was already replaced if x was the default, so this catches only a given x with a default y.
  if (y == CW_USEDEFAULT) y = defPos ? y : 0;
  if (cy == CW_USEDEFAULT) cy = 0;
  return RECT{x, y, x + cx, y + cy};
}

// Tells the ancestors of a child window about its creation or destruction. The walk ends after the
// first ancestor that is not itself a child or that has WS_EX_NOPARENTNOTIFY: for a button in a
// panel in a dialog, first the panel and then the dialog are told.
void SendParentNotify(const Wnd& w, UINT event) {
  if (!(w.style & WS_CHILD) || (w.exStyle & WS_EX_NOPARENTNOTIFY)) return;
  HWND child = w.hwnd;
  HWND p = w.parent;
  const WPARAM wp = MAKEWPARAM(static_cast<WORD>(event), static_cast<WORD>(w.id));
  while (p) {
    WndPtr pw = Find(p);
    if (!pw) break;
    Send(p, WM_PARENTNOTIFY, wp, reinterpret_cast<LPARAM>(child));
    // pw keeps the record readable even if the handler just called destroyed that window.
    if (!(pw->style & WS_CHILD) || (pw->exStyle & WS_EX_NOPARENTNOTIFY)) break;
    p = pw->parent;
  }
}

// Sends WM_DESTROY to the parent first and then down the tree, while all handles still work. The
// children are copied because a handler may change the list; one that has gone by its turn is
// skipped by Find.
void SendDestroy(HWND hwnd) {
  WndPtr w = Find(hwnd);
  if (!w) return;
  Send(hwnd, WM_DESTROY, 0, 0);
  std::vector<HWND> kids;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    kids = w->children;
  }
  for (HWND k : kids) SendDestroy(k);
}

// The second pass of destruction, children before parent. WM_NCDESTROY goes out while the window
// is still in the table, so its handler can still look it up; only then is it unlinked and erased.
void FreeWindow(HWND hwnd) {
  WndPtr w = Find(hwnd);
  if (!w) return;
  std::vector<HWND> kids;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    kids = w->children;
  }
  for (HWND k : kids) FreeWindow(k);
  Send(hwnd, WM_NCDESTROY, 0, 0);
  HMENU menu = nullptr;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    w->destroyed = true;
    RemoveFromSiblings(*w);
    // Only a window without WS_CHILD takes its menu with it. The handle is set aside here and
    // destroyed after the lock is released.
    if (!(w->style & WS_CHILD)) menu = w->menu;
    w->menu = nullptr;
    // Every thread's state is cleared, not just the owner's, so that no focus, active or capture
    // entry keeps a dead handle.
    for (auto& [thread, ts] : S().threads) {
      if (ts.focus == hwnd) ts.focus = nullptr;
      if (ts.active == hwnd) ts.active = nullptr;
      if (ts.capture == hwnd) ts.capture = nullptr;
    }
    for (auto& [h, other] : S().windows)
      if (other->owner == hwnd) other->owner = nullptr;
    ReleaseView(*w);
    S().windows.erase(hwnd);
  }
  if (menu && GetMenuHooks().destroyMenu) GetMenuHooks().destroyMenu(menu);
  ForgetWindowInput(hwnd);
  KxDestroyWindowHandle(hwnd);
  FreeSurface(*w);  // the memory goes with the last reference (a handler may still run)
  if (w->parent) RefreshCoverage(w->parent);
}

// Destroys in a fixed order: parent notification, owned windows, hiding, WM_DESTROY down the tree,
// then FreeWindow up the tree. Only the creating thread may do it, and the desktop is refused.
BOOL DestroyHook(HWND hwnd) {
  WndPtr w = Find(hwnd);
  // A handle missing from the table goes to the handle layer alone. A window already being
  // destroyed reports success, so a handler that calls DestroyWindow again does no harm.
  if (!w || w->destroying) {
    if (!w) return KxDestroyWindowHandle(hwnd);
    return TRUE;
  }
  if (w->thread != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (hwnd == Desktop()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Must be set before the first message, since it is what stops a nested call from starting over.
  w->destroying = true;
  SendParentNotify(*w, WM_DESTROY);
  // Owned windows go first.
  std::vector<HWND> owned;
  {
    // The handles are collected first because each DestroyWindow erases entries from the map being
    // walked.
    std::lock_guard<std::recursive_mutex> g(Lock());
    for (auto& [h, other] : S().windows)
      if (other->owner == hwnd && !other->destroying) owned.push_back(h);
  }
  for (HWND o : owned) DestroyWindow(o);
  if (w->style & WS_VISIBLE) {
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  }
  WindowGone(hwnd);
  SendDestroy(hwnd);
  FreeWindow(hwnd);
  return TRUE;
}


// True for a sizing frame or an overlapped window: style 0 qualifies, a plain WS_POPUP does not.
bool WantsMinMax(DWORD style) { return (style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD)); }

}  // namespace

// Folds only A to Z, independent of locale; other bytes, accented letters included, still compare
// exactly. Null gives an empty string.
std::string LowerName(LPCSTR name) {
  std::string s = name ? name : "";
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Works on the live list, so callers hold Lock().
void RemoveFromSiblings(Wnd& w) {
  auto& list = SiblingsOf(w);
  list.erase(std::remove(list.begin(), list.end(), w.hwnd), list.end());
}

// Inserts w into its sibling list after `after` (HWND_TOP, HWND_BOTTOM, HWND_TOPMOST,
// HWND_NOTOPMOST or a sibling). Topmost top-level windows stay above the others.
void InsertInSiblings(Wnd& w, HWND after) {
  // The front of the list is the top of the stacking order. Taking w out first lets the same
  // function move a window, and keeps the positions computed below from counting w itself.
  auto& list = SiblingsOf(w);
  list.erase(std::remove(list.begin(), list.end(), w.hwnd), list.end());
  const bool top = w.parent == nullptr;
  // Must come before the band is worked out, which depends on this bit.
  if (top && after == HWND_TOPMOST) w.exStyle |= WS_EX_TOPMOST;
  if (top && after == HWND_NOTOPMOST) w.exStyle &= ~WS_EX_TOPMOST;
  auto isTopmost = [](HWND h) {
    WndPtr p = Find(h);
    return p && (p->exStyle & WS_EX_TOPMOST);
  };
  // The band of positions w may take: topmost windows first.
  size_t bandBegin = 0, bandEnd = list.size();
  // With the list T1, T2, A, B, where T1 and T2 are topmost, a normal window may go to positions 2
  // to 4 and a topmost one to 0 to 2.
  if (top) {
    size_t firstNormal = 0;
    while (firstNormal < list.size() && isTopmost(list[firstNormal])) ++firstNormal;
    if (w.exStyle & WS_EX_TOPMOST) bandEnd = firstNormal;
    else bandBegin = firstNormal;
  }
  size_t pos;
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    pos = bandBegin;
  } else if (after == HWND_BOTTOM) {
    pos = bandEnd;
  } else {
    // An unknown sibling means the top of the band. The clamp keeps the bands apart: a normal
    // window placed after T1 would get position 1 and is moved to 2.
    auto it = std::find(list.begin(), list.end(), after);
    pos = it == list.end() ? bandBegin : static_cast<size_t>(it - list.begin()) + 1;
    pos = std::clamp(pos, bandBegin, bandEnd);
  }
  list.insert(list.begin() + static_cast<ptrdiff_t>(pos), w.hwnd);
}

LRESULT Send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return SendMessageA(hwnd, msg, wp, lp); }

// Sends WM_GETMINMAXINFO with the defaults and answers it.
MINMAXINFO MinMax(HWND hwnd) {
  WndPtr w = Find(hwnd);
  MINMAXINFO mm{};
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfoA(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &mi);
  const RECT work = mi.rcWork;
  mm.ptMaxSize = POINT{work.right - work.left, work.bottom - work.top};
  mm.ptMaxPosition = POINT{work.left, work.top};
  mm.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mm.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  // Child windows may shrink to nothing, so the system minimum does not apply to them.
  if (w && (w->style & WS_CHILD)) mm.ptMinTrackSize = POINT{0, 0};
  // The handler edits mm in place and the result is returned unchecked; it may hold a minimum
  // above the maximum.
  Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
  return mm;
}


// Recursive because functions that hold it call others that take it again, such as ScreenOrigin
// calling Find.
std::recursive_mutex& Lock() {
  static std::recursive_mutex* m = new std::recursive_mutex;
  return *m;
}

// The returned WndPtr keeps the record alive after the window has left the table. Holding one
// therefore does not show that the window still exists; callers ask again after sending messages.
WndPtr Find(HWND hwnd) {
  if (!hwnd) return nullptr;
  std::lock_guard<std::recursive_mutex> g(Lock());
  auto it = S().windows.find(hwnd);
  return it == S().windows.end() ? nullptr : it->second;
}

// Hands out the live list: hold Lock() while using it, or copy it.
std::vector<HWND>& TopLevels() { return S().topLevels; }

std::vector<HWND>& SiblingsOf(const Wnd& w) {
  // Tested first because a message-only window has no parent either and would otherwise land among
  // the top-level windows.
  if (w.messageOnly) return S().noParent;
  if (!w.parent) return S().topLevels;
  WndPtr p = Find(w.parent);
  // Gives the reference something to refer to when the parent has gone.
  static std::vector<HWND> none;
  return p ? p->children : none;
}

// Creates the entry on first use. Adding other threads to a std::map does not move it, so the
// reference holds until ThreadEnded erases it.
ThreadState& StateOf(DWORD thread) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  return S().threads[thread];
}

ThreadState& ThisThread() { return StateOf(GetCurrentThreadId()); }

bool IsTopLevel(const Wnd& w) { return w.parent == nullptr; }

// rect is relative to the parent's client area, so this and ClientScreenOrigin call each other up
// the tree. A child at (10, 20) in a parent at (100, 100) whose client area starts at (4, 23) is
// at (114, 143) on screen.
POINT ScreenOrigin(const Wnd& w) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  POINT pt{w.rect.left, w.rect.top};
  if (w.parent) {
    if (WndPtr p = Find(w.parent)) {
      const POINT c = ClientScreenOrigin(*p);
      pt.x += c.x;
      pt.y += c.y;
    }
  }
  return pt;
}

POINT ClientScreenOrigin(const Wnd& w) {
  POINT o = ScreenOrigin(w);
  return POINT{o.x + w.client.left, o.y + w.client.top};
}

RECT ScreenRect(const Wnd& w) {
  const POINT o = ScreenOrigin(w);
  return RECT{o.x, o.y, o.x + (w.rect.right - w.rect.left), o.y + (w.rect.bottom - w.rect.top)};
}

// A window counts as visible only if it and all its ancestors have WS_VISIBLE and none is
// minimized. A tree that ends in a message-only window is never visible.
bool Visible(const Wnd& w) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  const Wnd* p = &w;
  WndPtr hold;
  for (;;) {
    if (!(p->style & WS_VISIBLE) || p->minimized) return false;
    if (!p->parent) return !p->messageOnly;
    // hold keeps the ancestor alive while p points into it.
    hold = Find(p->parent);
    if (!hold) return false;
    p = hold.get();
  }
}

// Follows parents, not owners. If a parent cannot be found, the last window reached is the answer.
HWND RootOf(HWND hwnd) {
  WndPtr w = Find(hwnd);
  while (w && w->parent) {
    WndPtr p = Find(w->parent);
    if (!p) break;
    w = p;
  }
  return w ? w->hwnd : nullptr;
}

// Returns visible top-level windows owned directly or through other owners, from the bottom of the
// stacking order up. A hidden window is left out itself but still links the windows it owns to the
// owner.
std::vector<HWND> OwnedWindowsBottomFirst(HWND owner) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  std::vector<HWND> owned;
  const std::vector<HWND>& tops = TopLevels();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    WndPtr w = Find(*it);
    if (!w || *it == owner || !(w->style & WS_VISIBLE)) continue;
    // Up the chain of owners; a chain longer than the list of windows is a loop.
    WndPtr o = w;
    for (size_t hops = 0; o && o->owner && hops <= tops.size(); ++hops) {
      if (o->owner == owner) {
        owned.push_back(*it);
        break;
      }
      o = Find(o->owner);
    }
  }
  return owned;
}

// Made on first request and kept in the table without a class, which GetClassNameA allows for. Its
// rectangle is the whole virtual screen, so left and top can be negative when a monitor lies left
// of or above the primary one.
HWND Desktop() {
  std::lock_guard<std::recursive_mutex> g(Lock());
  State& s = S();
  if (!s.desktop) {
    auto w = std::make_shared<Wnd>();
    w->hwnd = KxCreateWindowHandle(DefWindowProcA, nullptr, KX_WINDOW_MANAGED);
    w->thread = GetCurrentThreadId();
    w->style = WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    w->messageOnly = true;  // never listed among the top-level windows
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    w->rect = RECT{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    w->client = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    s.windows[w->hwnd] = w;
    s.desktop = w->hwnd;
  }
  return s.desktop;
}

ATOM RegisterSystemClass(const WNDCLASSEXA& wc) { return AddClass(wc, true); }

// A registrar added after the first lookup would miss the common run, so it is called at once,
// outside the lock.
void AddClassRegistrar(void (*registrar)()) {
  bool runNow;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    S().registrars.push_back(registrar);
    runNow = S().registrarsRan;
  }
  if (runNow) registrar();
}

QString ToQt(const std::string& latin9) { return QString::fromStdString(KxLatin9ToUtf8(latin9)); }

}  // namespace kxuser

using namespace kxuser;

// ---- classes ------------------------------------------------------------------------------

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return AddClass(*wc, false);
}

// Widens the older structure, which has no small icon, and goes through the same checks.
ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXA ex{sizeof(WNDCLASSEXA), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance,
                 wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
  return AddClass(ex, false);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  auto& list = S().classes;
  for (auto it = list.begin(); it != list.end(); ++it) {
    auto& c = *it;
    const bool match = IS_INTRESOURCE(className) ? c->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(className))
                                                 : LowerName(c->name.c_str()) == LowerName(className);
    // A module may remove its own classes and any global one; a private class of another module is
    // passed over and the search goes on.
    if (!match || (c->instance != instance && !c->global)) continue;
    // A class stays registered as long as any window in the table uses it.
    for (auto& [h, w] : S().windows)
      if (w->cls == c) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
      }
    list.erase(it);
    return TRUE;
  }
  SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR className, LPWNDCLASSEXA wc) {
  auto c = FindClass(instance, className);
  if (!c || !wc) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  FillClass(*c, *wc);
  wc->cbSize = sizeof(WNDCLASSEXA);
  // Success is reported as the class atom, not as TRUE.
  return c->atom;
}

BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, LPWNDCLASSA wc) {
  WNDCLASSEXA ex{};
  const BOOL ok = GetClassInfoExA(instance, className, &ex);
  if (!ok || !wc) return FALSE;
  *wc = WNDCLASSA{ex.style, ex.lpfnWndProc, ex.cbClsExtra, ex.cbWndExtra, ex.hInstance,
                  ex.hIcon, ex.hCursor, ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
  return ok;
}

// Cuts the name to fit and always ends it with a zero: "Button" with size 5 gives "Butt" and
// returns 4.
int GetClassNameA(HWND hwnd, LPSTR name, int size) {
  WndPtr w = Find(hwnd);
  if (!w || !name || size <= 0) return 0;
  const std::string n = w->cls ? w->cls->name : std::string("#32769");
  const int len = std::min<int>(static_cast<int>(n.size()), size - 1);
  std::memcpy(name, n.data(), static_cast<size_t>(len));
  name[len] = 0;
  return len;
}

// The same text gives the same id for the life of the process, ignoring the case of A to Z.
UINT RegisterWindowMessageA(LPCSTR text) {
  if (!text || !*text) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> g(Lock());
  auto& map = S().registeredMessages;
  const std::string key = LowerName(text);
  auto it = map.find(key);
  if (it != map.end()) return it->second;
  if (S().nextMessage == 0) return 0;  // all used
  const UINT id = S().nextMessage;
  // 0xFFFF is the last id given out. After it, new texts fail with 0 while known ones are still
  // answered above.
  S().nextMessage = id == 0xFFFF ? 0 : id + 1;
  map[key] = id;
  return id;
}

// ---- creation -----------------------------------------------------------------------------

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  // Checks the arguments, builds the record, enters it in the table and only then sends the
  // creation messages. Any handler may destroy the window, hence the repeated Find calls before
  // going on.
  auto cls = FindClass(instance, className);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  const bool messageOnly = parent == HWND_MESSAGE;
  if (messageOnly) parent = nullptr;
  if (parent == Desktop()) parent = nullptr;
  if (parent && !Find(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // This also refuses WS_CHILD with HWND_MESSAGE or the desktop as parent, since both were turned
  // into null above.
  if ((style & WS_CHILD) && !parent) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }
  if (!(style & WS_CHILD) && !messageOnly) {
    EnsureApplication();
    // Overlapped windows always have a caption and a border.
    if (!(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS;
    if ((exStyle & WS_EX_DLGMODALFRAME) || (style & (WS_DLGFRAME | WS_THICKFRAME))) exStyle |= WS_EX_WINDOWEDGE;
  }
  auto w = std::make_shared<Wnd>();
  w->cls = cls;
  w->thread = GetCurrentThreadId();
  // WS_VISIBLE is held back so that the window stays hidden during its creation messages;
  // ShowWindow sets things going at the end.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->messageOnly = messageOnly;
  w->noActivate = (exStyle & WS_EX_NOACTIVATE) != 0;
  w->instance = instance;
  w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
  // The menu argument has two meanings: for a child it is the numeric id, otherwise a menu handle,
  // with the class menu as fallback. An owner is raised to its root, so passing a button makes the
  // button's top-level window the owner.
  if (style & WS_CHILD) {
    w->parent = parent;
    w->id = reinterpret_cast<LONG_PTR>(menu);
  } else {
    w->owner = parent ? RootOf(parent) : nullptr;
    w->menu = menu;
    if (!menu && cls->menuName && GetMenuHooks().loadMenu) w->menu = GetMenuHooks().loadMenu(instance, cls->menuName);
  }
  RECT r;
  if (!(style & WS_CHILD) && !messageOnly) r = DefaultTopRect(x, y, width, height, style);
  else r = RECT{x == CW_USEDEFAULT ? 0 : x, y == CW_USEDEFAULT ? 0 : y, x == CW_USEDEFAULT ? 0 : x + std::max(0, width),
                y == CW_USEDEFAULT ? 0 : y + std::max(0, height)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  w->rect = r;
  // A provisional client area for handlers that run before WM_NCCALCSIZE has been answered.
  w->client = RECT{0, 0, r.right - r.left, r.bottom - r.top};
  w->hwnd = KxCreateWindowHandle(cls->proc, nullptr, KX_WINDOW_MANAGED);
  const HWND hwnd = w->hwnd;
  {
    // The window must be in the table before the first message, because the functions a handler
    // calls find it by handle.
    std::lock_guard<std::recursive_mutex> g(Lock());
    S().windows[hwnd] = w;
    // Children are linked at the bottom (creation order is tab order), others at the top.
    InsertInSiblings(*w, (style & WS_CHILD) ? HWND_BOTTOM : HWND_TOP);
  }
  CREATESTRUCTA cs{param, instance, menu, parent, r.bottom - r.top, r.right - r.left, r.top, r.left,
                   static_cast<LONG>(style), windowName, className, exStyle};
  if (WantsMinMax(style)) {
    const MINMAXINFO mm = MinMax(hwnd);
    // std::clamp needs its lower bound not to exceed the upper. If a handler leaves a minimum of
    // 200 and a maximum of 150, the lower bound becomes 150.
    const int cx = std::clamp<int>(r.right - r.left, std::min(mm.ptMinTrackSize.x, mm.ptMaxTrackSize.x), mm.ptMaxTrackSize.x);
    const int cy = std::clamp<int>(r.bottom - r.top, std::min(mm.ptMinTrackSize.y, mm.ptMaxTrackSize.y), mm.ptMaxTrackSize.y);
    // Children and windows with a default width still get the message, but their size is not
    // changed by the answer.
    if (!(style & WS_CHILD) && width != CW_USEDEFAULT) {
      r.right = r.left + cx;
      r.bottom = r.top + cy;
    }
    cs.cx = r.right - r.left;
    cs.cy = r.bottom - r.top;
    w->rect = r;
  }
  // A zero answer cancels the creation. The error is set after DestroyWindow, whose handlers could
  // overwrite it.
  if (!Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(hwnd);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (!Find(hwnd)) return nullptr;
  {
    RECT nc = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    RECT calc = w->rect;
    // The handler gets the window rectangle and leaves the client rectangle in the same
    // coordinates. A window of (100, 100, 500, 400) answered with (104, 127, 496, 396) gets the
    // client area (4, 27, 396, 296), relative to its own corner.
    Send(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc));
    std::lock_guard<std::recursive_mutex> g(Lock());
    w->client = RECT{calc.left - w->rect.left, calc.top - w->rect.top, calc.right - w->rect.left, calc.bottom - w->rect.top};
    // A window smaller than its frame has an empty client area at the frame's inner edge.
    w->client.right = std::clamp(w->client.right, w->client.left, std::max(w->client.left, nc.right));
    w->client.bottom = std::clamp(w->client.bottom, w->client.top, std::max(w->client.top, nc.bottom));
  }
  if (!messageOnly && !(style & WS_CHILD)) CreateView(*w);
  cs.style = static_cast<LONG>(w->style);
  if (Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // WM_CREATE can succeed although its handler destroyed the window.
  if (!Find(hwnd)) return nullptr;
  Send(hwnd, WM_SIZE, SIZE_RESTORED,
       MAKELPARAM(static_cast<WORD>(w->client.right - w->client.left), static_cast<WORD>(w->client.bottom - w->client.top)));
  {
    POINT c{w->rect.left + w->client.left, w->rect.top + w->client.top};
    Send(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y)));
  }
  if (style & WS_MINIMIZE) ShowWindow(hwnd, SW_MINIMIZE);
  else if (style & WS_MAXIMIZE) ShowWindow(hwnd, SW_MAXIMIZE);
  SendParentNotify(*w, WM_CREATE);
  if (!Find(hwnd)) return nullptr;
  if (style & WS_VISIBLE) ShowWindow(hwnd, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
  return Find(hwnd) ? hwnd : nullptr;
}

// Despite the name, the window is only minimized and stays in existence.
BOOL CloseWindow(HWND hwnd) {
  if (!Find(hwnd)) return FALSE;
  ShowWindow(hwnd, SW_MINIMIZE);
  return TRUE;
}

// Searches one level, from the top of the stacking order or from just after childAfter; a
// childAfter not in the list finds nothing. It works on a copy, so windows that vanish meanwhile
// are skipped.
HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
  std::vector<HWND> list;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    if (parent == HWND_MESSAGE) list = S().noParent;
    else if (!parent || parent == Desktop()) list = TopLevels();
    else if (WndPtr p = Find(parent)) list = p->children;
  }
  auto start = list.begin();
  if (childAfter) {
    start = std::find(list.begin(), list.end(), childAfter);
    if (start == list.end()) return nullptr;
    ++start;
  }
  std::shared_ptr<WndClass> cls;
  if (className) {
    cls = FindClass(nullptr, className);
    if (!cls) return nullptr;
  }
  for (auto it = start; it != list.end(); ++it) {
    WndPtr w = Find(*it);
    if (!w || w->destroying) continue;
    if (className) {
      // Names are compared rather than class objects, so windows of same-named classes from
      // different modules match too.
      const bool match = IS_INTRESOURCE(className) ? w->cls->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(className))
                                                   : LowerName(w->cls->name.c_str()) == LowerName(className);
      if (!match) continue;
    }
    // A null title matches any window; otherwise the text must be equal, including case.
    if (windowName && w->text != windowName) continue;
    return w->hwnd;
  }
  return nullptr;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) { return FindWindowExA(nullptr, nullptr, className, windowName); }

BOOL IsWindowUnicode(HWND) { return FALSE; }

namespace kxuser {
BOOL DestroyWindowHook(HWND hwnd) { return DestroyHook(hwnd); }

// A thread ended: its windows go without messages (nobody is left to handle them).
void ThreadEnded(DWORD thread) {
  std::vector<WndPtr> gone;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    State& s = S();
    // Collected first, because erasing inside the loop would invalidate its iterator. The desktop
    // stays even if the thread that first asked for it ends.
    for (auto& [h, w] : s.windows)
      if (w->thread == thread && h != s.desktop) gone.push_back(w);
    for (WndPtr& w : gone) {
      w->destroyed = true;
      RemoveFromSiblings(*w);
      s.windows.erase(w->hwnd);
      w->view = nullptr;  // a view belongs to the user-interface thread, which ends with the process
    }
    s.threads.erase(thread);
  }
  // gone still holds the records, so handles and surfaces can be released after the lock is
  // dropped.
  for (WndPtr& w : gone) {
    KxDestroyWindowHandle(w->hwnd);
    FreeSurface(*w);
  }
}
}  // namespace kxuser
