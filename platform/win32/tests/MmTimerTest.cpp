// Multimedia timers: periods, ids, and stopping while a tick is running.
#include <win32/mmtimer.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Shared between the test and the timer's thread, hence the atomics. A selfKill of 0 means no
// timer, as 0 is never a valid id.
struct Probe {
  std::atomic<int> ticks{0};
  std::atomic<bool> inside{false};
  std::atomic<UINT> selfKill{0};
  std::atomic<int> slowMs{0};
};

// Sets inside before anything else and clears it last, so a true value means a tick is under way.
// A tick that finds its own id in selfKill clears the field first and then kills its timer from
// within the callback.
void Tick(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* p = reinterpret_cast<Probe*>(user);
  p->inside = true;
  ++p->ticks;
  if (p->slowMs) std::this_thread::sleep_for(std::chrono::milliseconds(p->slowMs.load()));
  if (p->selfKill == id) {
    p->selfKill = 0;
    timeKillEvent(id);
  }
  p->inside = false;
}

// Gives up after five seconds without failing, so a caller has to check the count itself where it
// matters.
void WaitTicks(const Probe& p, int n) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (p.ticks < n && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(MmTimer, CapsAndNestedPeriods) {
  TIMECAPS caps{};
  ASSERT_EQ(timeGetDevCaps(&caps, sizeof(caps)), TIMERR_NOERROR);
  EXPECT_EQ(caps.wPeriodMin, 1u);
  EXPECT_EQ(timeGetDevCaps(nullptr, sizeof(caps)), static_cast<MMRESULT>(MMSYSERR_INVALPARAM));
  // Measured against the count at the start, because periods are counted for the whole process.
  // Each begin needs its own end, even for the same period.
  const int before = KxActiveTimePeriods();
  EXPECT_EQ(timeBeginPeriod(0), static_cast<MMRESULT>(TIMERR_NOCANDO));
  EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
  EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
  EXPECT_EQ(KxActiveTimePeriods(), before + 2);
  EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
  EXPECT_EQ(timeEndPeriod(1), static_cast<MMRESULT>(TIMERR_NOCANDO)) << "not begun";
  EXPECT_EQ(KxActiveTimePeriods(), before);
}

TEST(MmTimer, RefusedTimers) {
  Probe p;
  const auto user = reinterpret_cast<DWORD_PTR>(&p);
  // A refused timer gives id 0: here for a zero delay, then for a missing callback and for a timer
  // that is not periodic.
  EXPECT_EQ(timeSetEvent(0, 1, &Tick, user, TIME_PERIODIC), 0u);
  EXPECT_EQ(timeSetEvent(10, 1, nullptr, user, TIME_PERIODIC), 0u);
  EXPECT_EQ(timeSetEvent(10, 1, &Tick, user, 0), 0u) << "only periodic timers";
  EXPECT_EQ(timeKillEvent(0xFFFF), static_cast<MMRESULT>(MMSYSERR_INVALPARAM));
}

TEST(MmTimer, KillWaitsForARunningTick) {
  Probe p;
  // A tick this long is still running when the kill below comes, which must then wait for it: the
  // probe lives on this test's stack.
  p.slowMs = 50;
  const UINT id = timeSetEvent(1, 1, &Tick, reinterpret_cast<DWORD_PTR>(&p), TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  while (!p.inside) std::this_thread::yield();
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  EXPECT_FALSE(p.inside) << "the tick under way has finished";
  const int ticks = p.ticks;
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(p.ticks, ticks);
  EXPECT_EQ(timeKillEvent(id), static_cast<MMRESULT>(MMSYSERR_INVALPARAM)) << "already killed";
}

TEST(MmTimer, KilledFromItsOwnTick) {
  // Static: the thread of a timer killed from its own tick ends on its own, after the
  // test, and touches the probe until its tick returns.
  static Probe probe;
  Probe* p = &probe;
  const UINT id = timeSetEvent(2, 1, &Tick, reinterpret_cast<DWORD_PTR>(p), TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  p->selfKill = id;
  WaitTicks(*p, 1);
  // The first tick may have run before selfKill was set. With a period of 2 ms, this pause leaves
  // time for a later one to do the kill before the count is taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  const int ticks = p->ticks;
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_EQ(p->ticks, ticks);
  EXPECT_EQ(timeKillEvent(id), static_cast<MMRESULT>(MMSYSERR_INVALPARAM));
}

TEST(MmTimer, ManyTimersAtOnce) {
  Probe p[4];
  UINT ids[4];
  for (int i = 0; i < 4; ++i) {
    ids[i] = timeSetEvent(3 + i, 1, &Tick, reinterpret_cast<DWORD_PTR>(&p[i]), TIME_PERIODIC);
    ASSERT_NE(ids[i], 0u);
    for (int j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]);
  }
  for (auto& probe : p) WaitTicks(probe, 3);
  // All timers are killed before the probes they write to go out of scope.
  for (UINT id : ids) EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  for (auto& probe : p) EXPECT_GE(probe.ticks, 3);
}

}  // namespace
