// A message log shared by the window layer's tests: windows of the "KxRec" class record
// every message they receive (with their name) and pass it to DefWindowProc unless a
// per-window handler answers it.
#pragma once

#include <user/winuser.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace rec {

struct Entry {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// The mutex guards both containers. Clear empties only the entries, so a handler set for a window
// stays until Handle replaces it.
struct Log {
  std::mutex lock;
  std::vector<Entry> entries;
  std::map<HWND, std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)>> handlers;
};

inline Log& TheLog() {
  static Log log;
  return log;
}

// The entry is stored before anything answers it, so messages sent from inside a handler are
// logged after the one that caused them. The handler is copied under the lock and called once the
// lock is free: a handler that calls SetCapture, say, can bring this thread back here, and
// std::mutex cannot be locked twice by one thread.
inline LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> handler;
  {
    std::lock_guard<std::mutex> g(TheLog().lock);
    TheLog().entries.push_back(Entry{h, m, w, l});
    auto it = TheLog().handlers.find(h);
    if (it != TheLog().handlers.end()) handler = it->second;
  }
  LRESULT r = 0;
  // When the handler returns false its result is dropped and DefWindowProcA runs, seeing whatever
  // the handler changed through lParam.
  if (handler && handler(h, m, w, l, r)) return r;
  return DefWindowProcA(h, m, w, l);
}

// Registers each class on first use. If registration fails because the class already exists,
// finding it with GetClassInfoExA counts as success.
inline const char* ClassName(bool dblclks = false) {
  static bool registered = false, registeredDbl = false;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
  // An eight-byte window long at offset 8 just fits in these bytes; offset 16 is the first one
  // past them.
  wc.cbWndExtra = 16;
  if (dblclks) {
    if (!registeredDbl) {
      wc.style = CS_DBLCLKS;
      wc.lpszClassName = "KxRecDbl";
      registeredDbl = RegisterClassExA(&wc) != 0 || GetClassInfoExA(nullptr, "KxRecDbl", &wc);
    }
    return "KxRecDbl";
  }
  if (!registered) {
    wc.lpszClassName = "KxRec";
    registered = RegisterClassExA(&wc) != 0 || GetClassInfoExA(nullptr, "KxRec", &wc);
  }
  return "KxRec";
}

inline void Clear() {
  std::lock_guard<std::mutex> g(TheLog().lock);
  TheLog().entries.clear();
}

inline void Handle(HWND h, std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> f) {
  std::lock_guard<std::mutex> g(TheLog().lock);
  TheLog().handlers[h] = std::move(f);
}

// Returns a copy made under the lock, so callers can loop over it while windows go on recording.
inline std::vector<Entry> Entries() {
  std::lock_guard<std::mutex> g(TheLog().lock);
  return TheLog().entries;
}

// The messages of the log that are in `keep` (all when empty), as (window, message).
inline std::vector<std::pair<HWND, UINT>> Messages(const std::vector<UINT>& keep = {}) {
  std::vector<std::pair<HWND, UINT>> out;
  for (const Entry& e : Entries()) {
    if (!keep.empty() && std::find(keep.begin(), keep.end(), e.msg) == keep.end()) continue;
    out.emplace_back(e.hwnd, e.msg);
  }
  return out;
}

inline std::vector<UINT> MessagesOf(HWND h, const std::vector<UINT>& keep = {}) {
  std::vector<UINT> out;
  for (const Entry& e : Entries())
    if (e.hwnd == h && (keep.empty() || std::find(keep.begin(), keep.end(), e.msg) != keep.end())) out.push_back(e.msg);
  return out;
}

}  // namespace rec
