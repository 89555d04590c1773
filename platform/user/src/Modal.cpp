// Modal states and loops shared by dialogs, message boxes, menus and trackers.
#include "Core.h"

namespace kxuser {

bool IsNoActivate(HWND hwnd) {
  WndPtr w = Find(hwnd);
  return w && w->noActivate;
}

// Disables the calling thread's enabled top-level windows, apart from `except`, and returns just
// the ones it changed. Windows that were already disabled are left out, so EndModalState does not
// enable them by mistake.
std::vector<HWND> BeginModalState(HWND except) {
  std::vector<HWND> candidates, disabled;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    candidates = TopLevels();
  }
  const DWORD thread = GetCurrentThreadId();
  for (HWND h : candidates) {
    WndPtr w = Find(h);
    if (!w || h == except || w->thread != thread || w->noActivate || (w->style & WS_DISABLED)) continue;
    EnableWindow(h, FALSE);
    disabled.push_back(h);
  }
  return disabled;
}

// Windows destroyed while the modal state lasted are skipped.
void EndModalState(const std::vector<HWND>& disabled) {
  for (auto it = disabled.rbegin(); it != disabled.rend(); ++it)
    if (IsWindow(*it)) EnableWindow(*it, TRUE);
}

bool ModalLoop(const std::function<bool()>& done, const std::function<bool(MSG&)>& preTranslate, HWND idleOwner,
               WPARAM idleKind, HWND idleSource) {
  bool idleSent = false;
  while (!done()) {
    MSG msg{};
    // WM_ENTERIDLE goes out once each time the queue runs dry; idleSent is cleared when the next
    // message arrives. After sending, done() and the queue are checked again, because the handler
    // may have ended the loop or posted messages, and GetMessageA would block.
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!idleSent && idleOwner && IsWindow(idleOwner)) {
        idleSent = true;
        SendMessageA(idleOwner, WM_ENTERIDLE, idleKind, reinterpret_cast<LPARAM>(idleSource));
        if (done()) break;
        continue;
      }
    }
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // the outer loop ends too
      return false;
    }
    if (got < 0) return false;
    idleSent = false;
    if (preTranslate && preTranslate(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return true;
}

}  // namespace kxuser
