// Under a private Xvfb server with Qt's xcb platform: the window system's report that it
// activated a window (a click on it, or the late echo of an activation the program made
// before) is followed only as the desktop would: a window disabled by a modal dialog is not
// activated, its enabled dialog is; none is when that dialog is disabled too (a message box
// over it), so that nothing is raised over the box the user must answer.
#include "UserInternal.h"

#include <testsupport/WindowDriver.h>
#include <testsupport/XvfbMonitors.h>

#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

HWND Shown(const char* title, HWND owner, int x, int y) {
  HWND h = CreateWindowExA(0, "KxActivationProbe", title, owner ? WS_POPUP | WS_CAPTION : WS_OVERLAPPEDWINDOW, x, y,
                           300, 200, owner, nullptr, nullptr, nullptr);
  if (!h) return nullptr;
  ShowWindow(h, SW_SHOWNORMAL);
  UpdateWindow(h);
  QWidget* view = kxuser::ViewOf(h);
  if (!view || !kxtest::PumpUntil([&] { return view->windowHandle() && view->windowHandle()->isExposed(); }, 10000))
    return nullptr;
  return h;
}

}  // namespace

TEST(ActivationReport, ADisabledOwnerIsNotActivatedOverItsDialog) {
  kxtest::XvfbMonitors server({{"ONLY", 0, 0, 800, 600, 200, 150, true}});
  if (!server.Ready()) GTEST_SKIP() << server.Why();
  WNDCLASSA wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = "KxActivationProbe";
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  ASSERT_TRUE(RegisterClassA(&wc));

  struct Case {
    const char* what;
    bool ownerEnabled, dialogEnabled;
    bool ownerActivated;  // else the dialog stays (or becomes) the active window
  };
  const Case cases[] = {
      {"an enabled window the window system activated becomes active", true, true, true},
      {"a disabled owner hands the activation to its enabled dialog", false, true, false},
      {"a disabled owner under a disabled dialog (a box over it) is left alone", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND owner = Shown("Owner", nullptr, 50, 50);
    ASSERT_TRUE(owner);
    HWND dialog = Shown("Dialog", owner, 120, 120);
    ASSERT_TRUE(dialog);
    SetActiveWindow(dialog);
    kxtest::PumpUntil([&] { return kxuser::ViewOf(dialog)->isActiveWindow(); }, 5000);
    kxtest::PumpMessages();
    ASSERT_EQ(GetActiveWindow(), dialog);
    EnableWindow(owner, c.ownerEnabled);
    EnableWindow(dialog, c.dialogEnabled);
    // The window system gives the owner the focus behind the program's back.
    QWidget* ownerView = kxuser::ViewOf(owner);
    ownerView->activateWindow();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return ownerView->isActiveWindow(); }, 5000));
    kxtest::PumpMessages();
    EXPECT_EQ(GetActiveWindow(), c.ownerActivated ? owner : dialog);
    DestroyWindow(dialog);
    DestroyWindow(owner);
    kxtest::PumpMessages();
  }
}
