// Under a private Xvfb server with two RandR monitors and Qt's xcb platform: a window
// placed on the second monitor is there for our monitor functions and for the window
// system, and maximising it fills that monitor's work area.
#include "UserInternal.h"

#include <testsupport/WindowDriver.h>
#include <testsupport/XvfbMonitors.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT c;
    GetClientRect(h, &c);
    HBRUSH b = CreateSolidBrush(RGB(30, 120, 200));
    FillRect(dc, &c, b);
    DeleteObject(b);
    TextOut(dc, 10, 10, "second monitor", 14);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

}  // namespace

TEST(MonitorPlacement, WindowPlacedOnTheSecondMonitorIsShownThere) {
  kxtest::XvfbMonitors server({{"LEFT", 0, 0, 800, 600, 200, 150, true}, {"RIGHT", 800, 0, 640, 480, 160, 120, false}});
  if (!server.Ready()) GTEST_SKIP() << server.Why();
  WNDCLASSA wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = "KxMonitorProbe";
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND h = CreateWindowExA(0, "KxMonitorProbe", "On the right", WS_OVERLAPPEDWINDOW, 900, 100, 300, 200, nullptr, nullptr,
                           nullptr, nullptr);
  ASSERT_TRUE(h);
  EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1440);
  ShowWindow(h, SW_SHOWNORMAL);
  UpdateWindow(h);
  QWidget* view = kxuser::ViewOf(h);
  ASSERT_TRUE(view);
  ASSERT_TRUE(kxtest::PumpUntil([&] { return view->windowHandle() && view->windowHandle()->isExposed(); }, 10000));
  MONITORINFOEXA mi{};
  mi.cbSize = sizeof mi;
  ASSERT_TRUE(GetMonitorInfoA(MonitorFromWindow(h, MONITOR_DEFAULTTONULL), &mi));
  EXPECT_STREQ(mi.szDevice, "RIGHT");
  EXPECT_EQ(mi.rcMonitor.left, 800);
  // The window system has it where we put it, on the right monitor's screen.
  EXPECT_TRUE(kxtest::PumpUntil([&] { return view->geometry().topLeft() == QPoint(900, 100); }, 5000));
  ASSERT_TRUE(view->screen());
  EXPECT_EQ(view->screen()->geometry(), QRect(800, 0, 640, 480));
  // Maximised, it covers that monitor's work area.
  ShowWindow(h, SW_MAXIMIZE);
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_TRUE(EqualRect(&r, &mi.rcWork));
  EXPECT_TRUE(kxtest::PumpUntil([&] { return view->geometry() == QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }, 5000));
  UpdateWindow(h);
  kxtest::PumpMessages();
  kxtest::SaveWindowPng(h, KX_TEST_OUTPUT_DIR, "MonitorPlacement_SecondMonitor");

  // A frame that a child covers but for its frame, placed with its caption and three of its
  // edges off the screen (a frame larger than the monitors): it holds a surface of its
  // bottom edge only, the part on the screen.
  ShowWindow(h, SW_RESTORE);
  const QRect virtualScreen = QGuiApplication::primaryScreen()->virtualGeometry();
  ASSERT_EQ(virtualScreen, QRect(0, 0, 1440, 600));
  SetWindowPos(h, nullptr, -8, -40, 1456, 620, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT window, client{0, 0, 0, 0};
  GetWindowRect(h, &window);
  GetClientRect(h, &client);
  POINT clientOrigin{0, 0};
  ClientToScreen(h, &clientOrigin);
  const int bottomEdge = window.bottom - (clientOrigin.y + client.bottom);
  ASSERT_GT(bottomEdge, 0);
  ASSERT_LE(window.bottom, 600);
  ASSERT_LT(window.left, 0);
  ASSERT_LE(clientOrigin.y, 0);  // the caption and the top edge are above the screen
  ASSERT_LE(clientOrigin.x, 0);  // the left edge left of it
  ASSERT_GE(clientOrigin.x + client.right, 1440);  // the right edge right of it
  HWND child = CreateWindowExA(0, "KxMonitorProbe", "", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom, h,
                               nullptr, nullptr, nullptr);
  ASSERT_TRUE(child);
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  kxtest::PumpMessages();
  BITMAP bm{};
  ASSERT_TRUE(kxuser::WindowSurface(h));
  ASSERT_TRUE(GetObject(kxuser::WindowSurface(h), sizeof bm, &bm));
  EXPECT_EQ(bm.bmHeight, bottomEdge);
  EXPECT_EQ(bm.bmWidth, 1440);
  // The child's picture is on the screen as before.
  EXPECT_EQ(kxtest::WindowImage(h).pixel(400 - window.left, 300 - window.top) & 0xFFFFFFu, 0x1E78C8u);
  DestroyWindow(h);
  kxtest::PumpMessages();
}
