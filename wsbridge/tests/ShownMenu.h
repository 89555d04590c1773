// Test help for popup menus shown by a modal loop (context and action menus): a window
// that acts on the popup from a timer, inside the menu's own loop, and the click on one of
// the shown menu's entries as the popup's queue receives the mouse.
#pragma once

#include <mfcui/CWnd.h>
#include <user/window.h>
#include <user/menus.h>

#include <cstdint>
#include <functional>
#include <utility>

// Acts on the popup menu a few timer ticks after it shows (once the menu loop has laid it
// out); a menu the action did not close is closed later, so that a failure cannot hang.
class ShownMenu : public CWnd {
 public:
  std::function<void(HWND)> action;
  bool Create() { return CreateEx(0, nullptr, "menu driver", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr) != FALSE; }
  void Arm() { SetTimer(1, 30, nullptr); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TIMER) {
      HWND popup = ::FindWindowA("#32768", nullptr);
      if (popup && ::IsWindowVisible(popup) && action && ++m_ticks > 5) {
        auto run = std::move(action);
        action = nullptr;
        run(popup);
      } else if (!action && ++m_after > 100) {
        KillTimer(1);
        if (popup) ::EndMenu();
      }
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  int m_ticks = 0;
  int m_after = 0;
};

// Clicks entry `position` of the menu shown in `popup`. Menus made after `probe` (a menu
// made and destroyed just before the popup opened) have later handles: the one shown is
// the open menu whose entry at that position has a place on the screen. The mouse's
// messages go to the popup's queue: over the entry, pressed and released there. False when
// no such menu was found.
inline bool ClickShownEntry(HWND popup, HMENU probe, UINT position) {
  RECT item{};
  for (uintptr_t h = reinterpret_cast<uintptr_t>(probe) + 4, end = h + 4 * 4000; h < end; h += 4) {
    if (!::GetMenuItemRect(nullptr, reinterpret_cast<HMENU>(h), position, &item)) continue;
    POINT p{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ::ScreenToClient(popup, &p);
    const LPARAM at = MAKELPARAM(p.x, p.y);
    ::PostMessageA(popup, WM_MOUSEMOVE, 0, at);
    ::PostMessageA(popup, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageA(popup, WM_LBUTTONUP, 0, at);
    return true;
  }
  return false;
}
