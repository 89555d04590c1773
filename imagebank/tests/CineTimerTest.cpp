// Cine timer: shared resolution period, ticks posted to a window or given to a callback.
#include <imagebank/CMultimediaTimer.h>

#include <win32/messages.h>
#include <win32/mmtimer.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Runs CMultimediaTimer against real time, with ticks arriving either as messages in the calling
// thread's queue or through a callback. The message tests first make sure the thread has a queue,
// then create a window, start the timer and gather ticks with Collect. Timer count and resolution
// period are shared by all timers in the process, so each test has to stop its timers before it
// ends or the counts checked elsewhere would be off.
constexpr UINT kCineMessage = WM_USER + 221;

// Atomic because the callback runs outside the test's thread: that thread only sleeps while the
// ticks come in.
std::atomic<int> g_ticks{0};
std::atomic<uint32_t> g_lastData{0};
void CountTick(uint32_t data) {
  // Stored before the count goes up, so whoever sees a tick counted also sees its data.
  g_lastData = data;
  ++g_ticks;
}

// Messages of the calling thread's queue for window, collected for about `ms`.
std::vector<MSG> Collect(HWND window, int ms) {
  std::vector<MSG> got;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    MSG msg{};
    while (PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) got.push_back(msg);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return got;
}

TEST(CineTimer, PostsItsMessageAtTheRequestedRateAndStopsCleanly) {
  KxEnsureMessageQueue();
  HWND window = KxCreateWindowHandle(nullptr);
  CMultimediaTimer timer;
  // A null callback selects posting; 77 travels in lParam and 20 is the period in milliseconds.
  ASSERT_TRUE(timer.SetTimerCallback(window, kCineMessage, 77, 20, nullptr));
  EXPECT_NE(timer.GetID(), 0);
  const std::vector<MSG> got = Collect(window, 400);
  timer.DestroyTimer();
  EXPECT_EQ(timer.GetID(), 0);
  // About 20 ticks expected; loose bounds, as the machine may be loaded.
  EXPECT_GE(got.size(), 5u);
  EXPECT_LE(got.size(), 25u);
  for (const MSG& m : got) {
    EXPECT_EQ(m.message, kCineMessage);
    EXPECT_EQ(m.wParam, 0u);
    EXPECT_EQ(m.lParam, 77);
  }
  // Nothing arrives after the stop.
  Collect(window, 5);
  // The 5 ms pass clears ticks queued before the stop. 80 ms then spans four periods, enough for a
  // timer still running to show itself.
  EXPECT_TRUE(Collect(window, 80).empty());
  DestroyWindow(window);
}

TEST(CineTimer, UpdateDelayChangesTheRate) {
  KxEnsureMessageQueue();
  HWND window = KxCreateWindowHandle(nullptr);
  CMultimediaTimer timer;
  ASSERT_TRUE(timer.SetTimerCallback(window, kCineMessage, 0, 200, nullptr));
  const size_t slow = Collect(window, 300).size();
  // The window and message are not passed again, so they must survive the change. In 300 ms a 200
  // ms period gives about one tick, a 5 ms period up to about 60.
  ASSERT_TRUE(timer.UpdateDelay(5));
  const size_t fast = Collect(window, 300).size();
  timer.DestroyTimer();
  EXPECT_GT(fast, slow + 5);
  EXPECT_FALSE(timer.UpdateDelay(10)) << "a stopped timer stays stopped";
  EXPECT_EQ(timer.GetID(), 0);
  DestroyWindow(window);
}

TEST(CineTimer, SharedPeriodAndCounts) {
  // Periods are compared with this starting value, as others may be active in the process; the
  // timer counts below are absolute.
  const int periodsBefore = KxActiveTimePeriods();
  KxEnsureMessageQueue();
  HWND first = KxCreateWindowHandle(nullptr), second = KxCreateWindowHandle(nullptr);
  CMultimediaTimer a, b;
  ASSERT_TRUE(a.SetTimerCallback(first, kCineMessage, 0, 50, nullptr));
  ASSERT_TRUE(b.SetTimerCallback(second, kCineMessage, 0, 50, nullptr));
  EXPECT_EQ(CMultimediaTimer::GetTimerCount(), 2);
  EXPECT_EQ(KxActiveTimePeriods(), periodsBefore + 1) << "begun once for both";
  ASSERT_TRUE(a.SetTimerCallback(first, kCineMessage, 0, 30, nullptr));
  EXPECT_EQ(CMultimediaTimer::GetTimerCount(), 2) << "restarting replaces the timer";
  a.DestroyTimer();
  // The period has to outlast the first stop, because b still depends on it; only the last timer
  // ends it.
  EXPECT_EQ(KxActiveTimePeriods(), periodsBefore + 1);
  EXPECT_EQ(CMultimediaTimer::GetTimerCount(), 1);
  b.DestroyTimer();
  EXPECT_EQ(KxActiveTimePeriods(), periodsBefore);
  EXPECT_EQ(CMultimediaTimer::s_wTimerRes, 0u);
  EXPECT_EQ(CMultimediaTimer::GetTimerCount(), 0);

  CMultimediaTimer zero;
  // A delay of 0 is refused, and the failed start must leave neither an ID nor an active period
  // behind.
  EXPECT_FALSE(zero.SetTimerCallback(first, kCineMessage, 0, 0, nullptr));
  EXPECT_EQ(zero.GetID(), 0);
  EXPECT_EQ(KxActiveTimePeriods(), periodsBefore) << "no period left active";
  DestroyWindow(first);
  DestroyWindow(second);
}

TEST(CineTimer, CallbackReplacesThePostedMessage) {
  KxEnsureMessageQueue();
  HWND window = KxCreateWindowHandle(nullptr);
  g_ticks = 0;
  {
    CMultimediaTimer timer;
    ASSERT_TRUE(timer.SetTimerCallback(window, kCineMessage, 1234, 5,
                                       reinterpret_cast<void*>(&CountTick)));
    // Three ticks need about 15 ms; the deadline keeps a dead timer from hanging the test.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (g_ticks < 3 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }  // the destructor stops it
  // Read after the destructor has returned, so a tick delivered later would make the last
  // comparison fail.
  const int stopped = g_ticks;
  EXPECT_GE(stopped, 3);
  EXPECT_EQ(g_lastData, 1234u);
  EXPECT_TRUE(Collect(window, 30).empty()) << "no message posted";
  EXPECT_EQ(g_ticks, stopped) << "no tick after destruction";
  DestroyWindow(window);
}

}  // namespace
