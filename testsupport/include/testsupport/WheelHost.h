// The workspace view's stand-in for tests of image windows: like the view, it hands the
// mouse wheel to the image window under the cursor, in that window's coordinates. Root
// is the manager tree's root (GetWindowUnderCursor), Window the image window
// (MyMouseWheel). Header only, so that the test support links no display library.
#pragma once

#include <mfcui/CWnd.h>

namespace kxtest {

template <class Root, class Window>
class WheelHost : public CWnd {
 public:
  Root* root = nullptr;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_MOUSEWHEEL || !root) return CWnd::WindowProc(message, wParam, lParam);
    CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    ScreenToClient(&point);
    if (Window* window = root->GetWindowUnderCursor(point.x, point.y)) {
      MapWindowPoints(window, &point, 1);
      window->MyMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), point);
    }
    return 0;
  }
};

}  // namespace kxtest
