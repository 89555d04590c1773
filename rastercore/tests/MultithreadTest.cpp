#include <rastercore/TI_Multithread.h>

#include <win32/messages.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>
#include <testsupport/Diagnostics.h>
#include <testsupport/NoInterruptLeft.h>

namespace {

struct Record {
  std::mutex lock;
  std::vector<std::pair<int, int>> pass0;  // (tag, pass)
  std::vector<int> pass1Completed;
  std::vector<int> pass1Interrupted;
};

struct Job {
  Record* record;
  int tag;
  TI_Multithread* owner;
  bool pollUntilInterrupted;
};

bool Compute(void* data, int pass) {
  Job* job = static_cast<Job*>(data);
  if (pass == 0) {
    std::lock_guard<std::mutex> g(job->record->lock);
    job->record->pass0.emplace_back(job->tag, pass);
    return true;
  }
  if (job->pollUntilInterrupted) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!job->owner->InterruptRequest(0)) {
      if (std::chrono::steady_clock::now() > until) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (job->owner->InterruptRequest(0)) {
      std::lock_guard<std::mutex> g(job->record->lock);
      job->record->pass1Interrupted.push_back(job->tag);
      return false;
    }
  }
  std::lock_guard<std::mutex> g(job->record->lock);
  job->record->pass1Completed.push_back(job->tag);
  return true;
}

// Waits until no full pass is pending or running, without requesting an interrupt.
// The pass that brings the counter to 0 holds the lock from its decrement to its end.
void WaitIdle(TI_Multithread&) {
  struct Peek : TI_Multithread {
    static int Pending() { return s_counter; }
    static std::recursive_mutex& Lock() { return s_cs(); }
  };
  for (int i = 0; i < 20000 && Peek::Pending() != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::lock_guard<std::recursive_mutex> g(Peek::Lock());
}

// The interrupt request and the background switch are process-wide: each test leaves them
// as it found them (background on, no request), so that the renders of later tests in the
// process are not interrupted.
class Multithread : public testing::Test {
 protected:
  void TearDown() override { TI_Multithread().SetBgEnabled(true); }
  kxtest::NoInterruptLeft clearedLast;  // the request SetBgEnabled leaves goes with the fixture
};

}  // namespace

TEST_F(Multithread, NewerRequestSupersedesTheRunningFullPass) {
  TI_Multithread mt;
  Record rec;
  Job first{&rec, 1, &mt, true};
  Job second{&rec, 2, &mt, false};
  mt.Calc(Compute, &first);
  mt.Calc(Compute, &second);  // interrupts or skips the first full pass
  WaitIdle(mt);
  std::lock_guard<std::mutex> g(rec.lock);
  ASSERT_EQ(rec.pass0.size(), 2u);
  EXPECT_EQ(rec.pass0[0].first, 1);
  EXPECT_EQ(rec.pass0[1].first, 2);
  // The first request's full pass never completes; the second's completes once.
  ASSERT_EQ(rec.pass1Completed.size(), 1u);
  EXPECT_EQ(rec.pass1Completed[0], 2);
}

TEST_F(Multithread, FullPassRunsOnceWhenUndisturbed) {
  TI_Multithread mt;
  Record rec;
  Job job{&rec, 7, &mt, false};
  mt.Calc(Compute, &job);
  WaitIdle(mt);
  std::lock_guard<std::mutex> g(rec.lock);
  EXPECT_EQ(rec.pass0.size(), 1u);
  ASSERT_EQ(rec.pass1Completed.size(), 1u);
  EXPECT_EQ(rec.pass1Completed[0], 7);
}

TEST_F(Multithread, DisabledBackgroundRunsTheQuickPassOnly) {
  TI_Multithread mt;
  Record rec;
  Job job{&rec, 3, &mt, false};
  mt.SetBgEnabled(false);
  mt.Calc(Compute, &job);
  mt.SetBgEnabled(true);
  WaitIdle(mt);
  std::lock_guard<std::mutex> g(rec.lock);
  EXPECT_EQ(rec.pass0.size(), 1u);
  EXPECT_TRUE(rec.pass1Completed.empty());
}

TEST_F(Multithread, InterruptRequestStaysUntilTheNextCalc) {
  TI_Multithread enabledObj, disabledObj;
  disabledObj.Disable();
  enabledObj.StopBackgroundWait(5);
  EXPECT_TRUE(enabledObj.InterruptRequest(0));
  EXPECT_FALSE(disabledObj.InterruptRequest(0));
  enabledObj.SetBgEnabled(false);
  enabledObj.Calc(nullptr, nullptr);
  EXPECT_FALSE(enabledObj.InterruptRequest(0));
  enabledObj.SetBgEnabled(true);  // stops the background first: the request is set again
  EXPECT_TRUE(enabledObj.InterruptRequest(0));
  enabledObj.SetInterruptRequest(false);  // the request is process-wide: later renders must not see it
}

TEST_F(Multithread, PrintsOnlyInDebugModeAndNeverForSiteZero) {
  TI_Multithread mt;
  mt.SetInterruptRequest(true);
  kxtest::CaptureDiagnostics();
  mt.InterruptRequest(4);
  mt.StopBackgroundWait(2);
  mt.Report();
  EXPECT_EQ(kxtest::GetCapturedDiagnostics(), "");

  mt.SetDebugMode(true);
  kxtest::CaptureDiagnostics();
  mt.InterruptRequest(0);
  mt.InterruptRequest(4);
  mt.Report();
  EXPECT_EQ(kxtest::GetCapturedDiagnostics(), "InterruptRequest(4)\nTI_Multithread: No bg thread.\n");
  mt.SetInterruptRequest(false);
}

TEST_F(Multithread, CalcDropsPendingCompletionMessages) {
  HWND wnd = KxCreateWindowHandle(nullptr);
  PostMessageA(wnd, TI_Multithread::kCompletionMessage, 0, 0);
  PostMessageA(wnd, TI_Multithread::kCompletionMessage, 1, 0);
  PostMessageA(wnd, WM_USER + 2, 0, 0);
  TI_Multithread mt;
  mt.SetBgEnabled(false);
  mt.Calc(nullptr, nullptr);
  mt.SetBgEnabled(true);
  mt.SetInterruptRequest(false);
  MSG m{};
  EXPECT_FALSE(PeekMessageA(&m, nullptr, TI_Multithread::kCompletionMessage, TI_Multithread::kCompletionMessage, PM_REMOVE));
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 2));
  DestroyWindow(wnd);
}

TEST_F(Multithread, CalcAnnouncesEachStepInDebugMode) {
  TI_Multithread mt;
  mt.SetBgEnabled(false);
  mt.SetDebugMode(true);
  kxtest::CaptureDiagnostics();
  mt.Calc(nullptr, nullptr);
  EXPECT_EQ(kxtest::GetCapturedDiagnostics(),
            "TI_Multithread:requesting interrupt...\n"
            "StopBackgroundWait(3746)\n"
            "TI_Multithread:block requesting interrupt...\n"
            "TI_Multithread:block... received.\n"
            "TI_Multithread:... received.\n");
  mt.SetDebugMode(false);
  mt.SetBgEnabled(true);
  mt.SetInterruptRequest(false);
}
