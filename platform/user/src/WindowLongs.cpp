// Window longs and words, class longs, window properties and window text.
#include "Core.h"
#include "WindowShared.h"

#include <win32/errors.h>

#include <cstring>
#include <string>
#include <vector>

using namespace kxuser;

// ---- longs and properties -----------------------------------------------------------------

namespace {

// The sign is tested before the cast, so a negative index can't turn into a huge offset. The whole
// value must fit: with 8 extra bytes, index 4 passes for a 4-byte value (4 + 4 = 8) and fails for
// an 8-byte one (4 + 8 = 12).
bool ExtraAt(std::vector<BYTE>& bytes, int index, size_t size) {
  return index >= 0 && static_cast<size_t>(index) + size <= bytes.size();
}

// The window is told twice, before and after the store, and both messages go out with the lock
// released because they run window code. The struct passed is a local one that the
// WM_STYLECHANGING handler may edit.
void ChangeStyle(HWND hwnd, int which, DWORD value) {
  WndPtr w = Find(hwnd);
  if (!w) return;
  STYLESTRUCT ss{which == GWL_STYLE ? w->style : w->exStyle, value};
  Send(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(&ss));
  // The handler may have destroyed the window, so it is looked up again before anything is stored.
  if (!Find(hwnd)) return;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    if (which == GWL_STYLE) {
      // Taken from the struct, not from value, so that a change made by the WM_STYLECHANGING
      // handler counts.
      w->style = ss.styleNew;
      // Scroll-bar styles show or hide the standard bars.
      w->scroll[SB_VERT].visible = (w->style & WS_VSCROLL) != 0;
      w->scroll[SB_HORZ].visible = (w->style & WS_HSCROLL) != 0;
    } else {
      w->exStyle = ss.styleNew;
      // noActivate mirrors WS_EX_NOACTIVATE and must follow each change of exStyle, since
      // ShowWindow and SetWindowPos read the flag and not the style bit.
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

// Named indexes are negative and pick a field; an index from 0 up is a byte offset into the
// window's extra bytes. A result of 0 may be a stored value as well as a failure, and the last
// error is set on failure but not cleared on success.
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
    // One index serves two fields: the control id of a child window, the menu handle of any other.
    // SetWindowLongPtrA makes the same choice.
    case GWLP_ID: return (w->style & WS_CHILD) ? w->id : reinterpret_cast<LONG_PTR>(w->menu);
    case GWLP_USERDATA: return w->userData;
    // Going through LONG first extends the sign: a WS_POPUP style, 0x80000000, comes back as
    // 0xFFFFFFFF80000000 where LONG_PTR has 64 bits.
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    default: break;
  }
  // The pointer-sized read is tried first, the 32-bit one only where that no longer fits. With 12
  // extra bytes and a 64-bit LONG_PTR, index 4 reads eight bytes (4 + 8 = 12), while index 8 reads
  // the last four and widens them.
  if (ExtraAt(w->extra, index, sizeof(LONG_PTR))) {
    LONG_PTR v;
    // Copied with memcpy because a byte offset need not be aligned for the type.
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

// Returns the previous value. The cases are split over two switches: the first runs without the
// lock, since a style change sends messages, and the second swaps plain fields under it.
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
      // Read before the change, as ChangeStyle doesn't hand back the old style.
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
  // The widths are tried in the same order as in GetWindowLongPtrA, so that reading an index gives
  // back what was written there.
  if (ExtraAt(w->extra, index, sizeof(LONG_PTR))) {
    std::memcpy(&old, w->extra.data() + index, sizeof old);
    std::memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
  }
  if (ExtraAt(w->extra, index, sizeof(LONG))) {
    // Only the low 32 bits fit in this slot; the old value is widened again on return.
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
  // The pointer leads into the vector's own storage and is good only during this call, while the
  // lock is held. The callback must not keep it.
  return use(w->extra.data() + index);
}
}  // namespace

// Negative indexes share the pointer-sized version and keep its low 32 bits. Offsets into the
// extra bytes go through OnExtraLong, which touches exactly four bytes.
LONG GetWindowLongA(HWND hwnd, int index) {
  if (index < 0) return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
  return OnExtraLong(hwnd, index, [](unsigned char* at) {
    LONG v;
    std::memcpy(&v, at, sizeof v);
    return v;
  });
}

// Offsets must not be passed on to SetWindowLongPtrA: with 8 extra bytes, index 0 here writes
// bytes 0 to 3 and leaves 4 to 7 alone, where a 64-bit write would replace all eight.
LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  if (index < 0) return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
  return OnExtraLong(hwnd, index, [value](unsigned char* at) {
    LONG o;
    std::memcpy(&o, at, sizeof o);
    std::memcpy(at, &value, sizeof value);
    return o;
  });
}

// Only the extra bytes can be reached as words; a negative index fails in ExtraAt and gives
// ERROR_INVALID_INDEX.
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

// The window only serves to find its class record, and the values come from that record, not from
// the window.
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
  // The full pointer width must fit; there is no 32-bit fallback as there is for the window's
  // extra bytes.
  if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= c.extra.size()) {
    ULONG_PTR v;
    std::memcpy(&v, c.extra.data() + index, sizeof v);
    return v;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

// Changes the class record itself, not a copy. The atom and the two extra-byte counts can be read
// but not set: they have no case here, and their negative indexes end in ERROR_INVALID_INDEX.
ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  WndPtr w = Find(hwnd);
  if (!w || !w->cls) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> g(Lock());
  WndClass& c = *w->cls;
  // This call takes the lock a second time on the same thread, which works only because the mutex
  // is recursive. Holding it throughout keeps the old value and the write together.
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
      // A real string is copied into menuNameText and menuName points at that copy, so the
      // caller's buffer may go away. A small resource number such as 101 is no pointer and is
      // stored as it is.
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

// The 32-bit forms keep the low half of the pointer-sized result; a LONG passed in is
// sign-extended on its way.
DWORD GetClassLongA(HWND hwnd, int index) { return static_cast<DWORD>(GetClassLongPtrA(hwnd, index)); }
DWORD SetClassLongA(HWND hwnd, int index, LONG value) { return static_cast<DWORD>(SetClassLongPtrA(hwnd, index, value)); }

// Calls the given procedure directly instead of sending a message, so a subclass can reach the
// procedure it replaced and not its own.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  return proc(hwnd, msg, wParam, lParam);
}

BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data) {
  WndPtr w = Find(hwnd);
  if (!w || !name) return FALSE;
  std::lock_guard<std::recursive_mutex> g(Lock());
  // A name is either a string or a small number in pointer form, and the number must never be read
  // as text. SetPropA, GetPropA and RemovePropA have to build the key in the same way, or an entry
  // stored by one isn't found by the others.
  const std::string key = IS_INTRESOURCE(name) ? NumberName(reinterpret_cast<uintptr_t>(name)) : LowerName(name);
  // An existing entry under this key is overwritten, and its old handle is not reported.
  w->props[key] = data;
  return TRUE;
}

HANDLE GetPropA(HWND hwnd, LPCSTR name) {
  WndPtr w = Find(hwnd);
  if (!w || !name) return nullptr;
  std::lock_guard<std::recursive_mutex> g(Lock());
  const std::string key = IS_INTRESOURCE(name) ? NumberName(reinterpret_cast<uintptr_t>(name)) : LowerName(name);
  auto it = w->props.find(key);
  // Null means either that there is no such property or that null was stored.
  return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemovePropA(HWND hwnd, LPCSTR name) {
  WndPtr w = Find(hwnd);
  if (!w || !name) return nullptr;
  std::lock_guard<std::recursive_mutex> g(Lock());
  const std::string key = IS_INTRESOURCE(name) ? NumberName(reinterpret_cast<uintptr_t>(name)) : LowerName(name);
  auto it = w->props.find(key);
  if (it == w->props.end()) return nullptr;
  // Saved before the erase, which ends the iterator. The handle is passed back and not released
  // here.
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
  // The text goes through WM_SETTEXT, so the window procedure decides what is done with it. A null
  // text is replaced first, so the handler gets a pointer it can read.
  return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR text, int size) {
  if (!text || size <= 0) return 0;
  // Cleared before the window is looked up, so the caller has a terminated string even when the
  // call fails.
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
