// Window classes, creation and destruction, the window tree, window longs and
// properties, text, enabling, showing and positioning.
#include "Core.h"

#include <gdi/surface.h>
#include <win32/codepage.h>
#include <win32/errors.h>

#include <QString>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace kxuser {

namespace {

struct State {
  std::vector<std::shared_ptr<WndClass>> classes;
  ATOM nextAtom = 0xC000;
  std::vector<void (*)()> registrars;
  bool registrarsRan = false;
  std::unordered_map<HWND, WndPtr> windows;
  std::vector<HWND> topLevels;
  std::vector<HWND> noParent;  // message-only windows
  HWND desktop = nullptr;
  std::map<DWORD, ThreadState> threads;
  std::map<std::string, UINT> registeredMessages;
  UINT nextMessage = 0xC000;
};

State& S() {
  static State* s = new State;  // used until the process ends
  return *s;
}

std::string LowerName(LPCSTR name) {
  std::string s = name ? name : "";
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool IsAtom(LPCSTR name) { return name && IS_INTRESOURCE(name); }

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
    if (system && c->global) {
      s.classes.erase(it);  // a system class is replaced
      break;
    }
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
  c->clsExtra = std::max(0, wc.cbClsExtra);
  c->wndExtra = std::max(0, wc.cbWndExtra);
  c->instance = wc.hInstance;
  c->icon = wc.hIcon;
  c->iconSm = wc.hIconSm;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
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
  wc.lpszClassName = c.name.empty() ? MAKEINTATOM(c.atom) : c.name.c_str();
  wc.hIconSm = c.iconSm;
}

void RemoveFromSiblings(Wnd& w) {
  auto& list = SiblingsOf(w);
  list.erase(std::remove(list.begin(), list.end(), w.hwnd), list.end());
}

// Inserts w into its sibling list after `after` (HWND_TOP, HWND_BOTTOM, HWND_TOPMOST,
// HWND_NOTOPMOST or a sibling). Topmost top-level windows stay above the others.
void InsertInSiblings(Wnd& w, HWND after) {
  auto& list = SiblingsOf(w);
  list.erase(std::remove(list.begin(), list.end(), w.hwnd), list.end());
  const bool top = w.parent == nullptr;
  if (top && after == HWND_TOPMOST) w.exStyle |= WS_EX_TOPMOST;
  if (top && after == HWND_NOTOPMOST) w.exStyle &= ~WS_EX_TOPMOST;
  auto isTopmost = [](HWND h) {
    WndPtr p = Find(h);
    return p && (p->exStyle & WS_EX_TOPMOST);
  };
  // The band of positions w may take: topmost windows first.
  size_t bandBegin = 0, bandEnd = list.size();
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
    auto it = std::find(list.begin(), list.end(), after);
    pos = it == list.end() ? bandBegin : static_cast<size_t>(it - list.begin()) + 1;
    pos = std::clamp(pos, bandBegin, bandEnd);
  }
  list.insert(list.begin() + static_cast<ptrdiff_t>(pos), w.hwnd);
}

LRESULT Send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return SendMessageA(hwnd, msg, wp, lp); }

RECT DefaultTopRect(int x, int y, int cx, int cy, DWORD style) {
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  POINT origin{0, 0};
  GetMonitorInfoA(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &mi);
  const RECT work = mi.rcWork;
  static int cascade = 0;
  const bool defPos = x == CW_USEDEFAULT;
  const bool defSize = cx == CW_USEDEFAULT;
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
  if (y == CW_USEDEFAULT) y = defPos ? y : 0;
  if (cy == CW_USEDEFAULT) cy = 0;
  return RECT{x, y, x + cx, y + cy};
}

void SendParentNotify(const Wnd& w, UINT event) {
  if (!(w.style & WS_CHILD) || (w.exStyle & WS_EX_NOPARENTNOTIFY)) return;
  HWND child = w.hwnd;
  HWND p = w.parent;
  const WPARAM wp = MAKEWPARAM(static_cast<WORD>(event), static_cast<WORD>(w.id));
  while (p) {
    WndPtr pw = Find(p);
    if (!pw) break;
    Send(p, WM_PARENTNOTIFY, wp, reinterpret_cast<LPARAM>(child));
    if (!(pw->style & WS_CHILD) || (pw->exStyle & WS_EX_NOPARENTNOTIFY)) break;
    p = pw->parent;
  }
}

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
    if (!(w->style & WS_CHILD)) menu = w->menu;
    w->menu = nullptr;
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

BOOL DestroyHook(HWND hwnd) {
  WndPtr w = Find(hwnd);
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
  w->destroying = true;
  SendParentNotify(*w, WM_DESTROY);
  // Owned windows go first.
  std::vector<HWND> owned;
  {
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
  if (w && (w->style & WS_CHILD)) mm.ptMinTrackSize = POINT{0, 0};
  Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
  return mm;
}

bool WantsMinMax(DWORD style) { return (style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD)); }

}  // namespace

std::recursive_mutex& Lock() {
  static std::recursive_mutex* m = new std::recursive_mutex;
  return *m;
}

WndPtr Find(HWND hwnd) {
  if (!hwnd) return nullptr;
  std::lock_guard<std::recursive_mutex> g(Lock());
  auto it = S().windows.find(hwnd);
  return it == S().windows.end() ? nullptr : it->second;
}

std::vector<HWND>& TopLevels() { return S().topLevels; }

std::vector<HWND>& SiblingsOf(const Wnd& w) {
  if (w.messageOnly) return S().noParent;
  if (!w.parent) return S().topLevels;
  WndPtr p = Find(w.parent);
  static std::vector<HWND> none;
  return p ? p->children : none;
}

ThreadState& StateOf(DWORD thread) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  return S().threads[thread];
}

ThreadState& ThisThread() { return StateOf(GetCurrentThreadId()); }

bool IsTopLevel(const Wnd& w) { return w.parent == nullptr; }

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

bool Visible(const Wnd& w) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  const Wnd* p = &w;
  WndPtr hold;
  for (;;) {
    if (!(p->style & WS_VISIBLE) || p->minimized) return false;
    if (!p->parent) return !p->messageOnly;
    hold = Find(p->parent);
    if (!hold) return false;
    p = hold.get();
  }
}

HWND RootOf(HWND hwnd) {
  WndPtr w = Find(hwnd);
  while (w && w->parent) {
    WndPtr p = Find(w->parent);
    if (!p) break;
    w = p;
  }
  return w ? w->hwnd : nullptr;
}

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
    if (!match || (c->instance != instance && !c->global)) continue;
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

int GetClassNameA(HWND hwnd, LPSTR name, int size) {
  WndPtr w = Find(hwnd);
  if (!w || !name || size <= 0) return 0;
  const std::string n = w->cls ? w->cls->name : std::string("#32769");
  const int len = std::min<int>(static_cast<int>(n.size()), size - 1);
  std::memcpy(name, n.data(), static_cast<size_t>(len));
  name[len] = 0;
  return len;
}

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
  S().nextMessage = id == 0xFFFF ? 0 : id + 1;
  map[key] = id;
  return id;
}

// ---- creation -----------------------------------------------------------------------------

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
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
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->messageOnly = messageOnly;
  w->noActivate = (exStyle & WS_EX_NOACTIVATE) != 0;
  w->instance = instance;
  w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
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
  w->client = RECT{0, 0, r.right - r.left, r.bottom - r.top};
  w->hwnd = KxCreateWindowHandle(cls->proc, nullptr, KX_WINDOW_MANAGED);
  const HWND hwnd = w->hwnd;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    S().windows[hwnd] = w;
    // Children are linked at the bottom (creation order is tab order), others at the top.
    InsertInSiblings(*w, (style & WS_CHILD) ? HWND_BOTTOM : HWND_TOP);
  }
  CREATESTRUCTA cs{param, instance, menu, parent, r.bottom - r.top, r.right - r.left, r.top, r.left,
                   static_cast<LONG>(style), windowName, className, exStyle};
  if (WantsMinMax(style)) {
    const MINMAXINFO mm = MinMax(hwnd);
    const int cx = std::clamp<int>(r.right - r.left, std::min(mm.ptMinTrackSize.x, mm.ptMaxTrackSize.x), mm.ptMaxTrackSize.x);
    const int cy = std::clamp<int>(r.bottom - r.top, std::min(mm.ptMinTrackSize.y, mm.ptMaxTrackSize.y), mm.ptMaxTrackSize.y);
    if (!(style & WS_CHILD) && width != CW_USEDEFAULT) {
      r.right = r.left + cx;
      r.bottom = r.top + cy;
    }
    cs.cx = r.right - r.left;
    cs.cy = r.bottom - r.top;
    w->rect = r;
  }
  if (!Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(hwnd);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (!Find(hwnd)) return nullptr;
  {
    RECT nc = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    RECT calc = w->rect;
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

BOOL CloseWindow(HWND hwnd) {
  if (!Find(hwnd)) return FALSE;
  ShowWindow(hwnd, SW_MINIMIZE);
  return TRUE;
}

// ---- the tree -----------------------------------------------------------------------------

HWND GetDesktopWindow() { return Desktop(); }

HWND GetParent(HWND hwnd) {
  WndPtr w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (w->style & WS_CHILD) return w->parent;
  if (w->style & WS_POPUP) return w->owner;
  return nullptr;
}

HWND SetParent(HWND child, HWND newParent) {
  WndPtr w = Find(child);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (newParent == Desktop()) newParent = nullptr;
  if (newParent && (!Find(newParent) || newParent == child || IsChild(child, newParent))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const bool wasVisible = (w->style & WS_VISIBLE) != 0;
  if (wasVisible) ShowWindow(child, SW_HIDE);
  HWND old;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    old = w->parent ? w->parent : Desktop();
    RemoveFromSiblings(*w);
    const bool wasTop = w->parent == nullptr;
    w->parent = newParent;
    if (wasTop && newParent) ReleaseView(*w);
    InsertInSiblings(*w, HWND_TOP);
  }
  if (!newParent && !w->view && !w->messageOnly) CreateView(*w);
  if (wasVisible) ShowWindow(child, SW_SHOWNA);
  return old;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  WndPtr w = Find(hwnd);
  if (!w || hwnd == Desktop()) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->parent ? w->parent : Desktop();
    case GA_ROOT: return RootOf(hwnd);
    case GA_ROOTOWNER: {
      HWND h = RootOf(hwnd);
      for (;;) {
        HWND o = GetWindow(h, GW_OWNER);
        if (!o) return h;
        h = RootOf(o);
      }
    }
    default: return nullptr;
  }
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  WndPtr w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  std::lock_guard<std::recursive_mutex> g(Lock());
  if (cmd == GW_CHILD) {
    if (hwnd == Desktop()) return TopLevels().empty() ? nullptr : TopLevels().front();
    return w->children.empty() ? nullptr : w->children.front();
  }
  if (cmd == GW_OWNER) return (w->style & WS_CHILD) ? nullptr : w->owner;
  if (cmd == GW_ENABLEDPOPUP) {
    for (HWND h : TopLevels()) {
      WndPtr o = Find(h);
      if (o && o->owner == hwnd && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) return h;
    }
    return nullptr;
  }
  if (hwnd == Desktop()) return nullptr;
  const auto& list = SiblingsOf(*w);
  if (list.empty()) return nullptr;
  auto it = std::find(list.begin(), list.end(), hwnd);
  switch (cmd) {
    case GW_HWNDFIRST: return list.front();
    case GW_HWNDLAST: return list.back();
    case GW_HWNDNEXT: return (it == list.end() || it + 1 == list.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == list.end() || it == list.begin()) ? nullptr : *(it - 1);
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : Desktop(), GW_CHILD); }

HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

HWND GetLastActivePopup(HWND hwnd) {
  WndPtr w = Find(hwnd);
  if (!w) return nullptr;
  if (w->lastActivePopup && IsWindow(w->lastActivePopup) && IsWindowVisible(w->lastActivePopup))
    return w->lastActivePopup;
  return hwnd;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  WndPtr w = Find(hwnd);
  while (w && (w->style & WS_CHILD) && w->parent) {
    if (w->parent == parent) return TRUE;
    w = Find(w->parent);
  }
  return FALSE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM data) {
  if (!proc) return FALSE;
  std::vector<HWND> list;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    list = TopLevels();
  }
  for (HWND h : list)
    if (IsWindow(h) && !proc(h, data)) return FALSE;
  return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM data) {
  if (!proc) return FALSE;
  std::vector<HWND> list;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    for (HWND h : TopLevels())
      if (WndPtr w = Find(h); w && w->thread == threadId) list.push_back(h);
  }
  for (HWND h : list)
    if (IsWindow(h) && !proc(h, data)) return FALSE;
  return TRUE;
}

namespace {
bool EnumChildren(HWND parent, WNDENUMPROC proc, LPARAM data) {
  std::vector<HWND> kids;
  {
    WndPtr w = Find(parent);
    if (!w) return true;
    std::lock_guard<std::recursive_mutex> g(Lock());
    kids = w->children;
  }
  for (HWND k : kids) {
    if (!IsWindow(k)) continue;
    if (!proc(k, data)) return false;
    if (!EnumChildren(k, proc, data)) return false;
  }
  return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM data) {
  if (!proc) return FALSE;
  if (!parent || parent == Desktop()) return EnumWindows(proc, data);
  return EnumChildren(parent, proc, data) ? TRUE : FALSE;
}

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
      const bool match = IS_INTRESOURCE(className) ? w->cls->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(className))
                                                   : LowerName(w->cls->name.c_str()) == LowerName(className);
      if (!match) continue;
    }
    if (windowName && w->text != windowName) continue;
    return w->hwnd;
  }
  return nullptr;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) { return FindWindowExA(nullptr, nullptr, className, windowName); }

BOOL IsWindowUnicode(HWND) { return FALSE; }

// ---- longs and properties -----------------------------------------------------------------

namespace {

bool ExtraAt(std::vector<BYTE>& bytes, int index, size_t size) {
  return index >= 0 && static_cast<size_t>(index) + size <= bytes.size();
}

void ChangeStyle(HWND hwnd, int which, DWORD value) {
  WndPtr w = Find(hwnd);
  if (!w) return;
  STYLESTRUCT ss{which == GWL_STYLE ? w->style : w->exStyle, value};
  Send(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(&ss));
  if (!Find(hwnd)) return;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    if (which == GWL_STYLE) {
      w->style = ss.styleNew;
      // Scroll-bar styles show or hide the standard bars.
      w->scroll[SB_VERT].visible = (w->style & WS_VSCROLL) != 0;
      w->scroll[SB_HORZ].visible = (w->style & WS_HSCROLL) != 0;
    } else {
      w->exStyle = ss.styleNew;
      w->noActivate = (w->exStyle & WS_EX_NOACTIVATE) != 0;
    }
  }
  Send(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(&ss));
  if (which == GWL_STYLE) {
    SyncViewVisibility(*w);
    if (w->parent) RefreshCoverage(w->parent);  // WS_VISIBLE set or cleared directly
  }
}

}  // namespace

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  WndPtr w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> g(Lock());
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(KxGetWindowProc(hwnd));
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWLP_ID: return (w->style & WS_CHILD) ? w->id : reinterpret_cast<LONG_PTR>(w->menu);
    case GWLP_USERDATA: return w->userData;
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    default: break;
  }
  if (ExtraAt(w->extra, index, sizeof(LONG_PTR))) {
    LONG_PTR v;
    std::memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
  }
  if (ExtraAt(w->extra, index, sizeof(LONG))) {
    LONG v;
    std::memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  WndPtr w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LONG_PTR old = 0;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(KxSetWindowProc(hwnd, reinterpret_cast<WNDPROC>(value)));
    case GWL_STYLE:
    case GWL_EXSTYLE:
      old = GetWindowLongPtrA(hwnd, index);
      ChangeStyle(hwnd, index, static_cast<DWORD>(value));
      return old;
    default: break;
  }
  std::lock_guard<std::recursive_mutex> g(Lock());
  switch (index) {
    case GWLP_HINSTANCE: old = reinterpret_cast<LONG_PTR>(w->instance); w->instance = reinterpret_cast<HINSTANCE>(value); return old;
    case GWLP_HWNDPARENT:
      old = reinterpret_cast<LONG_PTR>(w->owner);
      if (!(w->style & WS_CHILD)) w->owner = reinterpret_cast<HWND>(value);
      return old;
    case GWLP_ID:
      if (w->style & WS_CHILD) {
        old = w->id;
        w->id = value;
      } else {
        old = reinterpret_cast<LONG_PTR>(w->menu);
        w->menu = reinterpret_cast<HMENU>(value);
      }
      return old;
    case GWLP_USERDATA: old = w->userData; w->userData = value; return old;
    default: break;
  }
  if (ExtraAt(w->extra, index, sizeof(LONG_PTR))) {
    std::memcpy(&old, w->extra.data() + index, sizeof old);
    std::memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
  }
  if (ExtraAt(w->extra, index, sizeof(LONG))) {
    LONG o, v = static_cast<LONG>(value);
    std::memcpy(&o, w->extra.data() + index, sizeof o);
    std::memcpy(w->extra.data() + index, &v, sizeof v);
    return o;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

namespace {
// Runs use on the 32-bit value at byte index of the window's extra bytes, under the
// window lock; 0 with the last error set for an unknown window or an index out of range.
template <class Use>
LONG OnExtraLong(HWND hwnd, int index, Use use) {
  WndPtr w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> g(Lock());
  if (!ExtraAt(w->extra, index, sizeof(LONG))) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  return use(w->extra.data() + index);
}
}  // namespace

LONG GetWindowLongA(HWND hwnd, int index) {
  if (index < 0) return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
  return OnExtraLong(hwnd, index, [](unsigned char* at) {
    LONG v;
    std::memcpy(&v, at, sizeof v);
    return v;
  });
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  if (index < 0) return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
  return OnExtraLong(hwnd, index, [value](unsigned char* at) {
    LONG o;
    std::memcpy(&o, at, sizeof o);
    std::memcpy(at, &value, sizeof value);
    return o;
  });
}

WORD GetWindowWord(HWND hwnd, int index) {
  WndPtr w = Find(hwnd);
  if (!w) return 0;
  std::lock_guard<std::recursive_mutex> g(Lock());
  if (!ExtraAt(w->extra, index, sizeof(WORD))) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  WORD v;
  std::memcpy(&v, w->extra.data() + index, sizeof v);
  return v;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
  WndPtr w = Find(hwnd);
  if (!w) return 0;
  std::lock_guard<std::recursive_mutex> g(Lock());
  if (!ExtraAt(w->extra, index, sizeof(WORD))) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  WORD o;
  std::memcpy(&o, w->extra.data() + index, sizeof o);
  std::memcpy(w->extra.data() + index, &value, sizeof value);
  return o;
}

ULONG_PTR GetClassLongPtrA(HWND hwnd, int index) {
  WndPtr w = Find(hwnd);
  if (!w || !w->cls) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> g(Lock());
  WndClass& c = *w->cls;
  switch (index) {
    case GCL_STYLE: return c.style;
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c.wndExtra);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(c.clsExtra);
    case GCW_ATOM: return c.atom;
    case GCLP_MENUNAME: return reinterpret_cast<ULONG_PTR>(c.menuName);
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(c.iconSm);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(c.instance);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.proc);
    default: break;
  }
  if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= c.extra.size()) {
    ULONG_PTR v;
    std::memcpy(&v, c.extra.data() + index, sizeof v);
    return v;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  WndPtr w = Find(hwnd);
  if (!w || !w->cls) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> g(Lock());
  WndClass& c = *w->cls;
  const ULONG_PTR old = GetClassLongPtrA(hwnd, index);
  switch (index) {
    case GCL_STYLE: c.style = static_cast<UINT>(value); return old;
    case GCLP_HBRBACKGROUND: c.background = reinterpret_cast<HBRUSH>(value); return old;
    case GCLP_HCURSOR: c.cursor = reinterpret_cast<HCURSOR>(value); return old;
    case GCLP_HICON: c.icon = reinterpret_cast<HICON>(value); return old;
    case GCLP_HICONSM: c.iconSm = reinterpret_cast<HICON>(value); return old;
    case GCLP_WNDPROC: c.proc = reinterpret_cast<WNDPROC>(value); return old;
    case GCLP_HMODULE: c.instance = reinterpret_cast<HINSTANCE>(value); return old;
    case GCLP_MENUNAME:
      if (value && !IS_INTRESOURCE(reinterpret_cast<LPCSTR>(value))) {
        c.menuNameText = reinterpret_cast<LPCSTR>(value);
        c.menuName = c.menuNameText.c_str();
      } else {
        c.menuName = reinterpret_cast<LPCSTR>(value);
      }
      return old;
    default: break;
  }
  if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= c.extra.size()) {
    std::memcpy(c.extra.data() + index, &value, sizeof value);
    return old;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

DWORD GetClassLongA(HWND hwnd, int index) { return static_cast<DWORD>(GetClassLongPtrA(hwnd, index)); }
DWORD SetClassLongA(HWND hwnd, int index, LONG value) { return static_cast<DWORD>(SetClassLongPtrA(hwnd, index, value)); }

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  return proc(hwnd, msg, wParam, lParam);
}

BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data) {
  WndPtr w = Find(hwnd);
  if (!w || !name) return FALSE;
  std::lock_guard<std::recursive_mutex> g(Lock());
  const std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(name)) : LowerName(name);
  w->props[key] = data;
  return TRUE;
}

HANDLE GetPropA(HWND hwnd, LPCSTR name) {
  WndPtr w = Find(hwnd);
  if (!w || !name) return nullptr;
  std::lock_guard<std::recursive_mutex> g(Lock());
  const std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(name)) : LowerName(name);
  auto it = w->props.find(key);
  return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemovePropA(HWND hwnd, LPCSTR name) {
  WndPtr w = Find(hwnd);
  if (!w || !name) return nullptr;
  std::lock_guard<std::recursive_mutex> g(Lock());
  const std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(name)) : LowerName(name);
  auto it = w->props.find(key);
  if (it == w->props.end()) return nullptr;
  HANDLE h = it->second;
  w->props.erase(it);
  return h;
}

// ---- text ---------------------------------------------------------------------------------

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (!Find(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR text, int size) {
  if (!text || size <= 0) return 0;
  text[0] = 0;
  if (!Find(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthA(HWND hwnd) {
  if (!Find(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---- enabling -----------------------------------------------------------------------------

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  WndPtr w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const bool wasDisabled = (w->style & WS_DISABLED) != 0;
  if (enable && wasDisabled) {
    {
      std::lock_guard<std::recursive_mutex> g(Lock());
      w->style &= ~WS_DISABLED;
    }
    Send(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    Send(hwnd, WM_CANCELMODE, 0, 0);
    {
      std::lock_guard<std::recursive_mutex> g(Lock());
      w->style |= WS_DISABLED;
    }
    ThreadState& ts = StateOf(w->thread);
    if (ts.focus && (ts.focus == hwnd || IsChild(hwnd, ts.focus))) SetFocus(nullptr);
    if (ts.capture == hwnd) ReleaseCapture();
    Send(hwnd, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  WndPtr w = Find(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// ---- showing ------------------------------------------------------------------------------

BOOL IsWindowVisible(HWND hwnd) {
  WndPtr w = Find(hwnd);
  return w && Visible(*w) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  WndPtr w = Find(hwnd);
  return w && w->minimized ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  WndPtr w = Find(hwnd);
  return w && w->maximized ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hwnd, int cmd) {
  WndPtr w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const bool wasVisible = (w->style & WS_VISIBLE) != 0;
  const bool top = !(w->style & WS_CHILD);
  UINT swp = SWP_NOSIZE | SWP_NOMOVE;
  bool activate = top && !w->noActivate;
  switch (cmd) {
    case SW_HIDE:
      if (!wasVisible) return FALSE;
      Send(hwnd, WM_SHOWWINDOW, FALSE, 0);
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | swp | SWP_NOZORDER | SWP_NOACTIVATE);
      if (top) ActivateOtherWindow(hwnd);
      return TRUE;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE: {
      if (!w->minimized) {
        std::lock_guard<std::recursive_mutex> g(Lock());
        if (!w->maximized) w->normal = w->rect;
        w->minimized = true;
        w->style |= WS_MINIMIZE;
      }
      if (!wasVisible) Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | swp | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      Send(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
      if (top) ActivateOtherWindow(hwnd);
      SyncViewVisibility(*w);
      return wasVisible ? TRUE : FALSE;
    }
    case SW_SHOWMAXIMIZED: {
      if (!wasVisible) Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
      RECT r;
      {
        const MINMAXINFO mm = MinMax(hwnd);
        std::lock_guard<std::recursive_mutex> g(Lock());
        if (!w->maximized && !w->minimized) w->normal = w->rect;
        w->maximized = true;
        w->minimized = false;
        w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        r = RECT{mm.ptMaxPosition.x, mm.ptMaxPosition.y, mm.ptMaxPosition.x + mm.ptMaxSize.x,
                 mm.ptMaxPosition.y + mm.ptMaxSize.y};
        if (w->style & WS_CHILD) {
          WndPtr p = Find(w->parent);
          if (p) r = RECT{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
        }
      }
      SetWindowPos(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_SHOWWINDOW | SWP_FRAMECHANGED | (activate ? 0u : static_cast<UINT>(SWP_NOACTIVATE)));
      SyncViewVisibility(*w);
      return wasVisible ? TRUE : FALSE;
    }
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT: {
      if (w->minimized || w->maximized) {
        RECT r;
        {
          std::lock_guard<std::recursive_mutex> g(Lock());
          const bool wasMin = w->minimized;
          w->minimized = false;
          w->style &= ~WS_MINIMIZE;
          if (!(wasMin && w->maximized)) {
            w->maximized = false;
            w->style &= ~WS_MAXIMIZE;
          }
          r = w->normal;
        }
        if (!wasVisible) Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (w->maximized) {
          SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED);
          Send(hwnd, WM_SIZE, SIZE_MAXIMIZED,
               MAKELPARAM(static_cast<WORD>(w->client.right - w->client.left),
                          static_cast<WORD>(w->client.bottom - w->client.top)));
        } else {
          SetWindowPos(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       SWP_SHOWWINDOW | SWP_FRAMECHANGED | (activate ? 0u : static_cast<UINT>(SWP_NOACTIVATE)));
        }
        SyncViewVisibility(*w);
        return wasVisible ? TRUE : FALSE;
      }
      [[fallthrough]];
    }
    case SW_SHOW:
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
    default:
      if (cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE) activate = false;
      if (!wasVisible) Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
      if (!Find(hwnd)) return wasVisible ? TRUE : FALSE;
      SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0,
                   SWP_SHOWWINDOW | swp | (activate ? 0u : static_cast<UINT>(SWP_NOACTIVATE | SWP_NOZORDER)));
      return wasVisible ? TRUE : FALSE;
  }
}

BOOL ShowWindowAsync(HWND hwnd, int cmd) { return ShowWindow(hwnd, cmd); }

BOOL ShowOwnedPopups(HWND owner, BOOL show) {
  std::vector<HWND> popups;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    for (HWND h : TopLevels())
      if (WndPtr w = Find(h); w && w->owner == owner) popups.push_back(h);
  }
  for (HWND p : popups) ShowWindow(p, show ? SW_SHOWNA : SW_HIDE);
  return TRUE;
}

// ---- positions ----------------------------------------------------------------------------

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  WndPtr w = Find(hwnd);
  if (!w || hwnd == Desktop()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const RECT oldRect = w->rect;
  const RECT oldClient = w->client;
  const bool wasVisible = (w->style & WS_VISIBLE) != 0;
  if ((flags & SWP_SHOWWINDOW) && wasVisible) flags &= ~SWP_SHOWWINDOW;
  if ((flags & SWP_HIDEWINDOW) && !wasVisible) flags &= ~SWP_HIDEWINDOW;
  if (flags & SWP_NOMOVE) {
    x = oldRect.left;
    y = oldRect.top;
  }
  if (flags & SWP_NOSIZE) {
    cx = oldRect.right - oldRect.left;
    cy = oldRect.bottom - oldRect.top;
  }
  cx = std::max(0, cx);
  cy = std::max(0, cy);
  if (x == oldRect.left && y == oldRect.top) flags |= SWP_NOMOVE;
  if (cx == oldRect.right - oldRect.left && cy == oldRect.bottom - oldRect.top) flags |= SWP_NOSIZE;
  if (insertAfter == hwnd) flags |= SWP_NOZORDER;
  WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
  if (!(flags & SWP_NOSENDCHANGING)) {
    Send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!Find(hwnd)) return FALSE;
    flags = wp.flags;
  }
  if (flags & SWP_NOMOVE) {
    wp.x = oldRect.left;
    wp.y = oldRect.top;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = oldRect.right - oldRect.left;
    wp.cy = oldRect.bottom - oldRect.top;
  }
  const RECT newRect{wp.x, wp.y, wp.x + std::max(0, wp.cx), wp.y + std::max(0, wp.cy)};
  const bool sized = newRect.right - newRect.left != oldRect.right - oldRect.left ||
                     newRect.bottom - newRect.top != oldRect.bottom - oldRect.top;
  const bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    w->rect = newRect;
    if (!(flags & SWP_NOZORDER)) InsertInSiblings(*w, wp.hwndInsertAfter);
    if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  }
  RECT client = oldClient;
  if (sized || (flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS p{};
    p.rgrc[0] = newRect;
    p.rgrc[1] = oldRect;
    p.rgrc[2] = RECT{oldRect.left + oldClient.left, oldRect.top + oldClient.top, oldRect.left + oldClient.right,
                     oldRect.top + oldClient.bottom};
    WINDOWPOS calcPos = wp;
    calcPos.flags = flags;
    p.lppos = &calcPos;
    Send(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    if (!Find(hwnd)) return FALSE;
    const RECT& c = p.rgrc[0];
    client = RECT{c.left - newRect.left, c.top - newRect.top, c.right - newRect.left, c.bottom - newRect.top};
    client.left = std::clamp<LONG>(client.left, 0, newRect.right - newRect.left);
    client.top = std::clamp<LONG>(client.top, 0, newRect.bottom - newRect.top);
    client.right = std::clamp<LONG>(client.right, client.left, std::max<LONG>(client.left, newRect.right - newRect.left));
    client.bottom = std::clamp<LONG>(client.bottom, client.top, std::max<LONG>(client.top, newRect.bottom - newRect.top));
  }
  const bool clientSized = client.right - client.left != oldClient.right - oldClient.left ||
                           client.bottom - client.top != oldClient.bottom - oldClient.top;
  const bool clientMoved = moved || client.left != oldClient.left || client.top != oldClient.top;
  // Whether all of the window is painted again below: then its old pixels are not kept.
  const UINT cs = w->cls ? w->cls->style : 0;
  const bool repaintedWhole =
      !(flags & SWP_NOREDRAW) &&
      ((flags & SWP_SHOWWINDOW) || (flags & SWP_NOCOPYBITS) ||
       (clientSized && (((cs & CS_HREDRAW) && client.right - client.left != oldClient.right - oldClient.left) ||
                        ((cs & CS_VREDRAW) && client.bottom - client.top != oldClient.bottom - oldClient.top))));
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    w->client = client;
    if (sized && w->surface) ResizeSurface(*w, !repaintedWhole);
  }
  // What must be painted again.
  if (!(flags & SWP_NOREDRAW)) {
    if ((flags & SWP_SHOWWINDOW) || (flags & SWP_FRAMECHANGED) || sized) {
      std::lock_guard<std::recursive_mutex> g(Lock());
      w->ncPaint = true;
    }
    if (repaintedWhole) {
      RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    } else if (clientSized) {
      // Only what the larger client area uncovered.
      QRegion fresh(QRect(0, 0, client.right - client.left, client.bottom - client.top));
      fresh -= QRegion(QRect(0, 0, oldClient.right - oldClient.left, oldClient.bottom - oldClient.top));
      if (!fresh.isEmpty()) InvalidateInternal(hwnd, &fresh, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN);
    }
    if (w->ncPaint) WakeOwner(*w);
  }
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    SyncViewGeometry(*w);
    if (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) SyncViewVisibility(*w);
  }
  SyncNativeViews();
  // The parent shows the change (the area left and the area taken).
  if (w->parent && (moved || sized || (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) || !(flags & SWP_NOZORDER))) {
    WndPtr p = Find(w->parent);
    if (p) {
      const QRect before(oldRect.left + p->client.left, oldRect.top + p->client.top, oldRect.right - oldRect.left,
                         oldRect.bottom - oldRect.top);
      const QRect after(newRect.left + p->client.left, newRect.top + p->client.top, newRect.right - newRect.left,
                        newRect.bottom - newRect.top);
      UpdateView(w->parent, before.united(after));
    }
    RefreshCoverage(w->parent);
  }
  if (sized || moved || (flags & SWP_FRAMECHANGED)) RefreshCoverage(hwnd);  // a top-level's edges may leave the screen
  if (flags & SWP_HIDEWINDOW) {
    // The activation stays: ShowWindow's hide hands it on itself, and the end of a modal
    // loop (the dialog hidden while its owner is still disabled) gives it back to the owner
    // it enables. Handed to the next enabled frame here, it raised that frame over the owner.
    WindowGone(hwnd, false);
  }
  if (!(flags & SWP_NOACTIVATE) && !(w->style & WS_CHILD) && !w->noActivate && (w->style & WS_VISIBLE)) {
    SetActiveWindow(hwnd);
  }
  if (!Find(hwnd)) return TRUE;
  wp.flags = flags;
  if (!clientSized) wp.flags |= 0x0800;  // SWP_NOCLIENTSIZE
  if (!clientMoved) wp.flags |= 0x1000;  // SWP_NOCLIENTMOVE
  wp.x = newRect.left;
  wp.y = newRect.top;
  wp.cx = newRect.right - newRect.left;
  wp.cy = newRect.bottom - newRect.top;
  Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : static_cast<UINT>(SWP_NOREDRAW)));
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

namespace {
struct DeferList {
  std::vector<WINDOWPOS> items;
};
}  // namespace

HDWP BeginDeferWindowPos(int count) {
  if (count < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* d = new DeferList;
  d->items.reserve(static_cast<size_t>(count));
  return d;
}

HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto* d = static_cast<DeferList*>(info);
  if (!d) return nullptr;
  if (!Find(hwnd)) {
    delete d;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  for (WINDOWPOS& p : d->items)
    if (p.hwnd == hwnd) {
      p = WINDOWPOS{hwnd, insertAfter, x, y, cx, cy, flags};
      return d;
    }
  d->items.push_back(WINDOWPOS{hwnd, insertAfter, x, y, cx, cy, flags});
  return d;
}

BOOL EndDeferWindowPos(HDWP info) {
  auto* d = static_cast<DeferList*>(info);
  if (!d) return FALSE;
  std::unique_ptr<DeferList> owned(d);
  BOOL ok = TRUE;
  for (const WINDOWPOS& p : d->items)
    if (!SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags)) ok = FALSE;
  return ok;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* p) {
  WndPtr w = Find(hwnd);
  if (!w || !p) return FALSE;
  std::lock_guard<std::recursive_mutex> g(Lock());
  p->length = sizeof(WINDOWPLACEMENT);
  p->flags = w->minimized && w->maximized ? WPF_RESTORETOMAXIMIZED : 0;
  p->showCmd = !(w->style & WS_VISIBLE) ? SW_HIDE : w->minimized ? SW_SHOWMINIMIZED : w->maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  p->ptMinPosition = POINT{-1, -1};
  p->ptMaxPosition = POINT{-1, -1};
  p->rcNormalPosition = (w->minimized || w->maximized) ? w->normal : w->rect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* p) {
  WndPtr w = Find(hwnd);
  if (!w || !p) return FALSE;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    w->normal = p->rcNormalPosition;
  }
  if (!w->minimized && !w->maximized) {
    const RECT& r = p->rcNormalPosition;
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(hwnd, static_cast<int>(p->showCmd));
  return TRUE;
}

namespace kxuser {
BOOL DestroyWindowHook(HWND hwnd) { return DestroyHook(hwnd); }

// A thread ended: its windows go without messages (nobody is left to handle them).
void ThreadEnded(DWORD thread) {
  std::vector<WndPtr> gone;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    State& s = S();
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
  for (WndPtr& w : gone) {
    KxDestroyWindowHandle(w->hwnd);
    FreeSurface(*w);
  }
}
}  // namespace kxuser
