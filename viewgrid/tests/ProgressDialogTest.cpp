// The progress dialog over a window: a worker thread moves the bar by posting 1037 and
// ends the dialog with a value above 100; Cancel, clicked through the real input path,
// raises the process-wide interrupt and leaves the dialog until the worker ends it; the
// cancelled computation leaves its data as it was. Pictures in build/test-output/.
#include <viewgrid/Dsp_ProgressDialog.h>

#include <foundation/AppColorsSystem.h>
#include <rastercore/TI_Multithread.h>
#include <widgetkit/ZRMFC_Dialog.h>

#include <mfcui/afxwin.h>
#include <testsupport/WindowDriver.h>

#include "UserInternal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <numeric>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr UINT kProgress = Dsp_ProgressDialog::kProgressMessage;

// The image window's part in the progress dialog: it shows the dialog, forwards 1037 to
// it and records the bar's position after each message. A step runs each time the
// dialog's modal loop goes idle.
class Host : public CWnd {
 public:
  int ProgressBar(Dsp_ProgressDialog::Worker worker, void* data) {
    return Dsp_ProgressDialog::Run(this, worker, data, &shown);
  }
  CWnd* shown = nullptr;
  std::vector<int> positions;
  int lateMessages = 0;
  std::function<void()> onIdle;

 protected:
  afx_msg LRESULT OnProgress(WPARAM wParam, LPARAM lParam) {
    if (!shown) ++lateMessages;
    const LRESULT result = Dsp_ProgressDialog::Update(shown, wParam);
    if (shown && shown->GetSafeHwnd() && wParam <= 100)
      positions.push_back(static_cast<int>(shown->SendDlgItemMessage(Dsp_ProgressDialog::kProgressBarId, PBM_GETPOS)));
    (void)lParam;
    return result;
  }
  afx_msg void OnEnterIdle(UINT why, CWnd*) {
    if (why == MSGF_DIALOGBOX && onIdle) onIdle();
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Host, CWnd)
ON_MESSAGE(kProgress, OnProgress)
ON_WM_ENTERIDLE()
END_MESSAGE_MAP()

// A long computation over a list of numbers: it doubles them on a copy and stores the copy
// only when it was not interrupted. Between the halves it can wait for the test.
struct Task {
  HWND window = nullptr;
  std::vector<int> values = std::vector<int>(1000);
  bool waitForCancel = false;
  std::mutex lock;
  std::condition_variable changed;
  bool mayEnd = true;
  std::atomic<bool> sawInterrupt{false};
  std::atomic<bool> finished{false};

  void Allow() {
    std::lock_guard<std::mutex> g(lock);
    mayEnd = true;
    changed.notify_all();
  }
  static bool Run(void* self) {
    auto* task = static_cast<Task*>(self);
    TI_Multithread interrupt;
    std::vector<int> work = task->values;
    ::PostMessageA(task->window, kProgress, 0, 0);
    for (size_t i = 0; i < work.size() / 2; ++i) work[i] *= 2;
    ::PostMessageA(task->window, kProgress, 50, 0);
    if (task->waitForCancel) {
      // Condition polling, not a timer: the test cancels once it sees the bar at 50.
      while (!interrupt.InterruptRequest(1)) std::this_thread::yield();
    }
    const bool interrupted = interrupt.InterruptRequest(2);
    task->sawInterrupt = interrupted;
    if (!interrupted) {
      for (size_t i = work.size() / 2; i < work.size(); ++i) work[i] *= 2;
      task->values = work;
      ::PostMessageA(task->window, kProgress, 100, 0);
    }
    {
      std::unique_lock<std::mutex> g(task->lock);
      task->changed.wait(g, [task] { return task->mayEnd; });
    }
    task->finished = true;
    ::PostMessageA(task->window, kProgress, 130, 0);  // ends the dialog
    return !interrupted;
  }
};

class ProgressDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skinned dialog paints in the named application colours the program loads.
    for (auto [name, value] : {std::pair<const char*, COLORREF>{"cBtnFace", RGB(48, 48, 52)},
                               {"cBtnText", RGB(230, 230, 230)}, {"cWindow", RGB(32, 32, 36)},
                               {"cWindowText", RGB(240, 240, 240)}, {"cBtnShadow", RGB(16, 16, 16)},
                               {"cBtnHighLight", RGB(110, 110, 120)}, {"cHighlight", RGB(40, 90, 160)},
                               {"cGrayText", RGB(120, 120, 120)}, {"cWindowFrame", RGB(0, 0, 0)}})
      FWK::GAppColor::Set(FWK::GAppColor::Add(name), value);
    ZRMFC_Dialog::m_FontSize = 11;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "workspace", WS_POPUP | WS_VISIBLE, 40, 40, 500, 400,
                              nullptr, nullptr));
    task.window = host.m_hWnd;
    std::iota(task.values.begin(), task.values.end(), 1);
  }
  void TearDown() override {
    host.onIdle = nullptr;
    host.DestroyWindow();
    TI_Multithread().SetInterruptRequest(false);
  }
  std::vector<int> Doubled() {
    std::vector<int> v(1000);
    for (int i = 0; i < 1000; ++i) v[i] = 2 * (i + 1);
    return v;
  }
  Host host;
  Task task;
};

TEST_F(ProgressDialog, TheWorkersProgressMovesTheBarAndItsEndMessageClosesTheDialog) {
  // An earlier input stopped a render and left the interrupt raised: it cancels nothing.
  TI_Multithread().StopBackgroundWait(1);
  const std::vector<int> before = task.values;
  EXPECT_EQ(0, host.ProgressBar(&Task::Run, &task));
  EXPECT_TRUE(task.finished);
  EXPECT_FALSE(task.sawInterrupt);
  EXPECT_EQ(host.positions, (std::vector<int>{0, 50, 100}));
  EXPECT_EQ(task.values, Doubled());
  EXPECT_EQ(host.shown, nullptr);
  // Progress that arrives after the dialog closed touches nothing.
  ::PostMessageA(host.m_hWnd, kProgress, 40, 0);
  ::PostMessageA(host.m_hWnd, kProgress, 130, 0);
  kxtest::PumpMessages();
  EXPECT_EQ(host.lateMessages, 2);
  (void)before;
}

TEST_F(ProgressDialog, CancelRaisesTheInterruptKeepsTheDialogUntilTheWorkerEndsAndKeepsTheData) {
  const std::vector<int> before = task.values;
  task.waitForCancel = true;
  task.mayEnd = false;
  enum { kWaitForHalf, kCancelClicked, kDone } step = kWaitForHalf;
  bool openAfterCancel = false, interruptAfterCancel = false;
  host.onIdle = [&] {
    CWnd* dialog = host.shown;
    if (!dialog || !dialog->GetSafeHwnd()) return;
    if (step == kWaitForHalf) {
      if (dialog->SendDlgItemMessage(Dsp_ProgressDialog::kProgressBarId, PBM_GETPOS) != 50) return;
      kxtest::SaveWindowPng(dialog->m_hWnd, KX_TEST_OUTPUT_DIR, "viewgrid_progress_dialog");
      RECT r;
      dialog->GetDlgItem(IDCANCEL)->GetWindowRect(&r);
      POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      kxuser::InjectMouse(p, 1, true, false, MK_LBUTTON);
      kxuser::InjectMouse(p, 1, false, false, 0);
      step = kCancelClicked;
    } else if (step == kCancelClicked && TI_Multithread().InterruptRequest(0)) {
      // The click went through; the dialog waits for the worker's end message.
      openAfterCancel = ::IsWindowVisible(dialog->m_hWnd) != 0;
      interruptAfterCancel = true;
      step = kDone;
      task.Allow();
    }
  };
  EXPECT_EQ(1, host.ProgressBar(&Task::Run, &task));
  EXPECT_TRUE(openAfterCancel);
  EXPECT_TRUE(interruptAfterCancel);
  EXPECT_TRUE(task.sawInterrupt);
  EXPECT_TRUE(task.finished);
  EXPECT_EQ(task.values, before);  // the data as before the work started
  EXPECT_EQ(host.positions, (std::vector<int>{0, 50}));
}

TEST_F(ProgressDialog, WithoutWorkerTheDialogWaitsForAnEndMessageAndEnterDoesNotCloseIt) {
  int idles = 0;
  bool stillOpenAfterEnter = false, stillOpenAfter99 = false, raisedBy99 = false;
  host.onIdle = [&] {
    CWnd* dialog = host.shown;
    if (!dialog || !dialog->GetSafeHwnd() || idles++ != 0) return;
    // OK from the keyboard does not end a progress dialog.
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    stillOpenAfterEnter = ::IsWindow(dialog->m_hWnd) && host.shown == dialog;
    EXPECT_FALSE(TI_Multithread().InterruptRequest(0));
    // Command 99 cancels as the button does, and the dialog stays too.
    dialog->SendMessage(WM_COMMAND, 99, 0);
    raisedBy99 = TI_Multithread().InterruptRequest(0);
    stillOpenAfter99 = ::IsWindow(dialog->m_hWnd) && host.shown == dialog;
    ::PostMessageA(host.m_hWnd, kProgress, 101, 0);
  };
  EXPECT_EQ(1, host.ProgressBar(nullptr, nullptr));
  EXPECT_TRUE(stillOpenAfterEnter);
  EXPECT_TRUE(raisedBy99);
  EXPECT_TRUE(stillOpenAfter99);
  EXPECT_EQ(host.shown, nullptr);
  // Without Cancel the same dialog reports no cancellation.
  idles = 0;
  host.onIdle = [&] {
    if (host.shown && idles++ == 0) ::PostMessageA(host.m_hWnd, kProgress, 101, 0);
  };
  EXPECT_EQ(0, host.ProgressBar(nullptr, nullptr));
}

}  // namespace
