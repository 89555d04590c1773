/*
 * Checks the Win32 synchronisation calls by what a caller can observe: return values, GetLastError
 * codes and which threads get through. Events, semaphores, mutexes, thread handles, critical
 * sections, interlocked operations and thread message queues are each driven both from one thread
 * and from competing ones. Tests with helper threads hand them a context on the test's own stack,
 * so the helpers have to be joined or waited for before the test returns. Hand-shakes use events
 * or polled atomics, and where a time-out is the expected answer the wait is kept to a few
 * milliseconds.
 */
#include <win32/errors.h>
#include <win32/messages.h>
#include <win32/sync.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Waits until pred holds, polling; fails the test after a generous bound.
template <class Pred>
bool Eventually(Pred pred) {
  // 20000 sleeps of at least 500 microseconds make a bound of ten seconds or more. The function
  // only answers false after that; it is the caller's ASSERT_TRUE that fails the test.
  for (int i = 0; i < 20000; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  // One more look after the last sleep, so a condition that came true during it still counts.
  return pred();
}

// Owns one handle and closes it at the end of the scope, also when an ASSERT leaves the test
// early. Each instance has to be the sole owner of its handle. Tests where the moment of closing
// matters use a plain HANDLE instead.
struct Handle {
  HANDLE h;
  explicit Handle(HANDLE h) : h(h) {}
  ~Handle() {
    if (h) CloseHandle(h);
  }
  operator HANDLE() const { return h; }
};

}  // namespace

// Three threads wait for ev or stop, and one SetEvent(ev) follows. The number that get through by
// ev tells the two kinds of event apart.
TEST(Sync, EventsReleaseOneOrAllWaitersByResetKind) {
  struct Case {
    BOOL manual;
    int released;       // waiters released by one SetEvent
    DWORD afterwards;   // a zero wait once they are through
  };
  // Manual reset: one SetEvent lets all 3 through and the event stays set, so a zero wait still
  // succeeds. Auto reset: the one released waiter uses the signal up, so 1 gets through and a zero
  // wait times out.
  for (const Case& c : {Case{TRUE, 3, WAIT_OBJECT_0}, Case{FALSE, 1, WAIT_TIMEOUT}}) {
    SCOPED_TRACE(c.manual ? "manual reset" : "auto reset");
    Handle ev(CreateEventA(nullptr, c.manual, FALSE, nullptr));
    ASSERT_NE(ev.h, nullptr);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
    // Manual reset, so that a single SetEvent frees however many waiters remain: two in the
    // auto-reset case, none in the other.
    Handle stop(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    std::atomic<int> through{0}, waiting{0};
    std::vector<std::thread> ts;
    for (int i = 0; i < 3; ++i)
      ts.emplace_back([&] {
        HANDLE both[2] = {ev, stop};
        // Counted before the wait begins, so waiting == 3 does not prove that all three are
        // blocked. That does no harm: ev keeps its signal until a wait takes it, and a late thread
        // still finds it.
        ++waiting;
        // ev has index 0. A thread freed by stop gets WAIT_OBJECT_0 + 1 and is not counted.
        if (WaitForMultipleObjects(2, both, FALSE, INFINITE) == WAIT_OBJECT_0) ++through;
      });
    ASSERT_TRUE(Eventually([&] { return waiting == 3; }));
    ASSERT_TRUE(SetEvent(ev));
    ASSERT_TRUE(Eventually([&] { return through == c.released; }));
    // Must come after the count was reached; set earlier, stop could free threads that ev was
    // meant to release.
    SetEvent(stop);
    for (auto& t : ts) t.join();
    EXPECT_EQ(through, c.released);  // the stop event released the others, not ev
    EXPECT_EQ(WaitForSingleObject(ev, 0), c.afterwards);
    ASSERT_TRUE(ResetEvent(ev));
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
  }
  // Created signalled, auto reset: one wait takes it.
  Handle closeEvent(CreateEventA(nullptr, FALSE, TRUE, "CloseEvent"));
  EXPECT_EQ(WaitForSingleObject(closeEvent, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(closeEvent, 0), WAIT_TIMEOUT);
}

// a, b, c and d are separate handles to one semaphore, found by name. Counts taken through one are
// missing from the others, and the object lives until the last handle is closed.
TEST(Sync, NamedObjectsAreSharedWithinTheProcessWhileAHandleIsOpen) {
  HANDLE a = CreateSemaphoreA(nullptr, 2, 2, "ServerSemaphore");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // If the 5 were used, the third zero wait below would succeed instead of timing out.
  HANDLE b = CreateSemaphoreA(nullptr, 5, 5, "ServerSemaphore");  // counts of the existing one win
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_NE(a, b);
  HANDLE c = OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, "ServerSemaphore");
  ASSERT_NE(c, nullptr);

  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(c, 0), WAIT_TIMEOUT);  // two taken of a maximum of two
  // Starts at a value no count can have, so the 0 read afterwards must have been written by the
  // call.
  LONG previous = -1;
  ASSERT_TRUE(ReleaseSemaphore(c, 2, &previous));
  EXPECT_EQ(previous, 0);
  // The count is back at its maximum of 2, and one more would make 3, so the release is refused.
  EXPECT_FALSE(ReleaseSemaphore(a, 1, &previous));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));

  // The name belongs to a semaphore: an event or a mutex of that name is refused.
  EXPECT_EQ(CreateEventA(nullptr, FALSE, FALSE, "ServerSemaphore"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "ServerSemaphore"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(SetEvent(a));  // a semaphore handle is no event
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  CloseHandle(a);
  CloseHandle(b);
  HANDLE d = OpenSemaphoreA(SYNCHRONIZE, FALSE, "ServerSemaphore");
  EXPECT_NE(d, nullptr) << "c still holds the name";
  CloseHandle(c);
  CloseHandle(d);
  // c and d were the last two handles, so the name now leads to nothing.
  EXPECT_EQ(OpenSemaphoreA(SYNCHRONIZE, FALSE, "ServerSemaphore"), nullptr);
}

// The event is created signalled with manual reset, so its state can be read through b after a is
// closed. That shows that the object outlives the handle that created it.
TEST(Sync, NameIsFreedWithTheLastHandle) {
  HANDLE a = CreateEventA(nullptr, TRUE, TRUE, "kx-sync-name");
  HANDLE b = OpenEventA(EVENT_ALL_ACCESS, FALSE, "kx-sync-name");
  ASSERT_NE(b, nullptr);
  CloseHandle(a);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
  CloseHandle(b);
  EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, "kx-sync-name"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A new object takes the name, with its own state.
  Handle fresh(CreateEventA(nullptr, TRUE, FALSE, "kx-sync-name"));
  // The failed open above left ERROR_FILE_NOT_FOUND behind. A create that makes a new object
  // resets the code, which lets callers tell it from ERROR_ALREADY_EXISTS.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(WaitForSingleObject(fresh, 0), WAIT_TIMEOUT);
  // The name space is one for events, semaphores and mutexes.
  EXPECT_EQ(CreateSemaphoreA(nullptr, 1, 1, "kx-sync-name"), nullptr);
}

TEST(Sync, BadArgumentsFailWithTheirErrors) {
  struct Case {
    LONG initial, maximum;
  };
  // In turn: a maximum of zero, a negative initial count, and an initial count above the maximum.
  for (const Case& c : {Case{0, 0}, Case{-1, 3}, Case{4, 3}}) {
    EXPECT_EQ(CreateSemaphoreA(nullptr, c.initial, c.maximum, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  Handle ev(CreateEventA(nullptr, TRUE, TRUE, nullptr));
  // The event is signalled, so a wait that accepted the pair would succeed at once. The repeated
  // handle is refused even though only one object is asked for.
  HANDLE twice[2] = {ev, ev};
  EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(WaitForMultipleObjects(0, twice, FALSE, 0), WAIT_FAILED);
  HANDLE many[MAXIMUM_WAIT_OBJECTS + 1] = {};
  EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS + 1, many, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(0x12345), 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // Signalled when it is closed, so a wait that still reached the object would succeed;
  // WAIT_FAILED shows that closing ended the handle.
  HANDLE stale = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  CloseHandle(stale);
  EXPECT_EQ(WaitForSingleObject(stale, 0), WAIT_FAILED);
  Handle sem(CreateSemaphoreA(nullptr, 0, 1, nullptr));
  // The count is 0 of 1, so there is room for a release; it is the amount of zero that is refused.
  EXPECT_FALSE(ReleaseSemaphore(sem, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Sync, WaitAnyAnswersTheLowestSignalledAndTakesOnlyIt) {
  Handle e0(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  Handle s1(CreateSemaphoreA(nullptr, 1, 3, nullptr));
  Handle e2(CreateEventA(nullptr, FALSE, TRUE, nullptr));
  HANDLE hs[3] = {e0, s1, e2};
  // e0 is unset, s1 has a count of 1 and e2 is set. The first call answers index 1 and uses up s1,
  // the second finds only e2, and the third finds nothing left.
  EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 0), WAIT_OBJECT_0 + 2);  // e2 was untouched
  EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 0), WAIT_TIMEOUT);
  SetEvent(e0);
  SetEvent(e2);
  // With both events set the lower index wins, and e2 keeps its signal for the next call.
  EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 0), WAIT_OBJECT_0 + 2);
}

// The semaphore is available and the event is not, so a wait for both must fail without touching
// the semaphore. Otherwise a count would be lost on each time-out.
TEST(Sync, WaitAllTakesEverythingAtOnceOrNothing) {
  Handle sem(CreateSemaphoreA(nullptr, 1, 1, nullptr));
  Handle ev(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  HANDLE hs[2] = {sem, ev};
  EXPECT_EQ(WaitForMultipleObjects(2, hs, TRUE, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(sem, 0), WAIT_OBJECT_0) << "a failed wait-all took the semaphore";
  // Gives back the count the check above took, so that the waiter thread lacks only the event.
  ReleaseSemaphore(sem, 1, nullptr);

  // A waiter for both is released only when the second arrives, from another thread.
  std::atomic<DWORD> result{0xDEAD};
  std::thread waiter([&] { result = WaitForMultipleObjects(2, hs, TRUE, INFINITE); });
  // Nobody sets ev yet, so this wait doubles as a pause of 30 ms in which the waiter could wrongly
  // return.
  EXPECT_EQ(WaitForSingleObject(ev, 30), WAIT_TIMEOUT);
  // 0xDEAD is none of the wait results, so it stands for a wait that has not returned.
  EXPECT_EQ(result, 0xDEADu);
  SetEvent(ev);
  waiter.join();
  EXPECT_EQ(result, WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(sem, 0), WAIT_TIMEOUT);  // both were taken
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
}

TEST(Sync, TimeoutsLastAtLeastTheirTime) {
  Handle ev(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  Handle sem(CreateSemaphoreA(nullptr, 0, 1, nullptr));
  HANDLE hs[2] = {ev, sem};
  // 0 asks for a poll without waiting. Each time is tried with wait-any and wait-all, while
  // neither object is signalled.
  for (DWORD ms : {0u, 1u, 40u}) {
    for (BOOL all : {FALSE, TRUE}) {
      auto t0 = std::chrono::steady_clock::now();
      EXPECT_EQ(WaitForMultipleObjects(2, hs, all, ms), WAIT_TIMEOUT);
      // Only the lower bound is checked, as a loaded machine may wake the thread later. The steady
      // clock cannot be set back in between.
      EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(ms));
    }
  }
  // A signal before the time-out ends the wait with the object.
  std::thread setter([&] { ReleaseSemaphore(sem, 1, nullptr); });
  // The long time-out is only a backstop; the semaphore at index 1 ends the wait. A release that
  // comes before the wait starts is kept in the count.
  EXPECT_EQ(WaitForMultipleObjects(2, hs, FALSE, 60000), WAIT_OBJECT_0 + 1);
  setter.join();
}

TEST(Sync, ServerSemaphoreCapsWorkersAndStopEventReleasesWaiters) {
  // Four workers fetch "images" while the semaphore allows two at a time; a stop event
  // releases those still waiting, as the series download workers do.
  Handle sem(CreateSemaphoreA(nullptr, 2, 2, "ServerSemaphore"));
  // Auto reset frees one waiter for each SetEvent, so the stop travels as a chain: every worker
  // that leaves sets the event again for the next.
  Handle stop(CreateEventA(nullptr, FALSE, FALSE, "CloseEvent-test"));
  std::atomic<int> inside{0}, most{0}, fetched{0};
  std::atomic<bool> stopping{false};
  std::vector<HANDLE> workers;
  // A thread routine gets one pointer and the lambda can capture nothing, so everything shared
  // travels in this struct. It lives on the test's stack and has to outlast the workers, which the
  // wait for all four ensures.
  struct Ctx {
    HANDLE sem, stop;
    std::atomic<int>*inside, *most, *fetched;
    std::atomic<bool>* stopping;
  } ctx{sem, stop, &inside, &most, &fetched, &stopping};
  for (int i = 0; i < 4; ++i) {
    HANDLE t = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
      auto& c = *static_cast<Ctx*>(p);
      for (int image = 0;; ++image) {
        HANDLE both[2] = {c.sem, c.stop};
        DWORD r = WaitForMultipleObjects(2, both, FALSE, INFINITE);
        // The flag is looked at before the wait's result, since a worker may win the semaphore
        // after the stop was ordered.
        if (c.stopping->load()) {
          // The wait took a count only if it answered index 0; that count goes back before the
          // worker leaves.
          if (r == WAIT_OBJECT_0) ReleaseSemaphore(c.sem, 1, nullptr);
          SetEvent(c.stop);  // auto reset: pass the stop on to the next waiter
          return static_cast<DWORD>(image);
        }
        int now = ++*c.inside;
        int m = c.most->load();
        // Raises the recorded maximum without a lock. A failed exchange reloads m, so the loop
        // ends once this thread stored its value or another stored one at least as high.
        while (now > m && !c.most->compare_exchange_weak(m, now)) {
        }
        std::this_thread::yield();
        // Has to come before the release. After it another worker may enter at once, and inside
        // would read 3 although the semaphore admitted only two.
        --*c.inside;
        ++*c.fetched;
        ReleaseSemaphore(c.sem, 1, nullptr);
      }
    }, &ctx, 0, nullptr);
    ASSERT_NE(t, nullptr);
    workers.push_back(t);
  }
  ASSERT_TRUE(Eventually([&] { return fetched > 200; }));
  // The flag must be set before the event. A worker woken by stop while the flag was still false
  // would use up the signal, take it for a semaphore grant and release a count it never took.
  stopping = true;
  SetEvent(stop);
  EXPECT_EQ(WaitForMultipleObjects(4, workers.data(), TRUE, 60000), WAIT_OBJECT_0);
  EXPECT_LE(most, 2);
  EXPECT_GE(most, 1);
  for (HANDLE t : workers) CloseHandle(t);
}

TEST(Sync, ThreadHandlesAreWaitableAndKeepTheirExitCodes) {
  // Holds the thread inside its routine, so that the handle can be examined while the thread is
  // certain to be running.
  Handle go(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  DWORD tid = 0;
  Handle t(CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
    WaitForSingleObject(static_cast<HANDLE>(p), INFINITE);
    return 42;
  }, go.h, 0, &tid));
  ASSERT_NE(t.h, nullptr);
  EXPECT_NE(tid, 0u);
  EXPECT_NE(tid, GetCurrentThreadId());
  EXPECT_EQ(GetThreadId(t), tid);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(t, 10), WAIT_TIMEOUT);
  SetEvent(go);
  // A thread handle becomes signalled when the thread ends, and only then is the exit code final.
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);  // stays signalled

  // _beginthreadex: same handles, unsigned start routine.
  unsigned btid = 0, input = 41;
  uintptr_t bt = _beginthreadex(nullptr, 0, [](void* p) -> unsigned { return *static_cast<unsigned*>(p) + 1; },
                                &input, 0, &btid);
  ASSERT_NE(bt, 0u);
  HANDLE bh = reinterpret_cast<HANDLE>(bt);
  EXPECT_EQ(GetThreadId(bh), btid);
  EXPECT_EQ(WaitForSingleObject(bh, INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeThread(bh, &code));
  EXPECT_EQ(code, 42u);
  // The caller owns the handle _beginthreadex returned and has to close it; afterwards the exit
  // code can no longer be asked for.
  CloseHandle(bh);
  EXPECT_FALSE(GetExitCodeThread(bh, &code));
}

TEST(Sync, SuspendedThreadRunsOnlyAfterResume) {
  // Static, because a lambda without captures can still reach it. It keeps its value if the test
  // is run again in one process, hence the reset.
  static std::atomic<int> ran{0};
  ran = 0;
  Handle t(CreateThread(nullptr, 64 * 1024, [](LPVOID) -> DWORD {
    ++ran;
    return 7;
  }, nullptr, CREATE_SUSPENDED, nullptr));
  ASSERT_NE(t.h, nullptr);
  EXPECT_NE(GetThreadId(t), 0u) << "a suspended thread has its id already";
  EXPECT_EQ(WaitForSingleObject(t, 30), WAIT_TIMEOUT);
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(SetThreadPriority(t, THREAD_PRIORITY_BELOW_NORMAL));
  EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_BELOW_NORMAL);
  EXPECT_FALSE(SetThreadPriority(t, 5));
  // ResumeThread answers the suspend count before the call: 1 here, which lets the thread run, and
  // 0 for the thread that has finished.
  EXPECT_EQ(ResumeThread(t), 1u);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(ResumeThread(t), 0u);
  // Failure is (DWORD)-1, since 0 is a valid earlier count.
  EXPECT_EQ(ResumeThread(nullptr), static_cast<DWORD>(-1));
}

namespace {
// A worker that serves its own queue as the series download workers do: it takes only
// 1350..1352, answers each by a thread message to its creator, ends on 1352.
constexpr UINT kDownload = WM_USER + 326, kWait = WM_USER + 327, kExit = WM_USER + 328;
// The id of the thread that receives the worker's answers.
struct WorkerCtx {
  DWORD boss;
};
// Echoes each message of its range to the boss, with the message number in wParam and lParam
// unchanged. After the exit message it counts what the filter left behind, reports that as WM_APP
// + 1, and returns the number served.
DWORD QueueWorker(LPVOID p) {
  auto* ctx = static_cast<WorkerCtx*>(p);
  MSG m{};
  int served = 0;
  // GetMessage answers 0 for WM_QUIT and -1 on an error, so comparing with > 0 ends the loop on
  // both.
  while (GetMessageA(&m, nullptr, kDownload, kExit) > 0) {
    ++served;
    PostThreadMessageA(ctx->boss, WM_APP, m.message, m.lParam);
    // Left only after the answer was posted, so the exit message is both counted and echoed.
    if (m.message == kExit) break;
  }
  // Messages outside the filter stayed in the queue.
  int others = 0;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) ++others;
  PostThreadMessageA(ctx->boss, WM_APP + 1, static_cast<WPARAM>(others), 0);
  return static_cast<DWORD>(served);
}
}  // namespace

TEST(Sync, WorkerThreadHasItsOwnQueueFromTheStart) {
  // Called before the worker is started, because the worker posts its answers to this thread.
  KxEnsureMessageQueue();
  WorkerCtx ctx{GetCurrentThreadId()};
  DWORD tid = 0;
  HANDLE t = CreateThread(nullptr, 0, QueueWorker, &ctx, 0, &tid);
  ASSERT_NE(t, nullptr);
  // Posted at once, with no hand-shake: the queue exists when CreateThread returns.
  ASSERT_TRUE(PostThreadMessageA(tid, WM_USER + 1, 0, 0));
  ASSERT_TRUE(PostThreadMessageA(tid, kDownload, 0, 11));
  ASSERT_TRUE(PostThreadMessageA(tid, kWait, 0, 12));
  ASSERT_TRUE(PostThreadMessageA(tid, kExit, 0, 13));
  std::vector<std::pair<WPARAM, LPARAM>> got;
  MSG m{};
  // Three echoes and the leftover count make four. The count is stored as 1000 plus its value to
  // mark it apart, so one leftover message reads 1001.
  while (got.size() < 4 && GetMessageA(&m, nullptr, WM_APP, WM_APP + 1) > 0)
    got.emplace_back(m.message == WM_APP ? m.wParam : 1000 + m.wParam, m.lParam);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], (std::pair<WPARAM, LPARAM>{kDownload, 11}));
  EXPECT_EQ(got[1], (std::pair<WPARAM, LPARAM>{kWait, 12}));
  EXPECT_EQ(got[2], (std::pair<WPARAM, LPARAM>{kExit, 13}));
  EXPECT_EQ(got[3].first, 1001u) << "the message outside the filter waited in the worker's queue";
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(t, &code);
  // Four messages were posted, but WM_USER + 1 lies outside the filter and is not counted as
  // served.
  EXPECT_EQ(code, 3u);
  CloseHandle(t);
  // The queue ends with the thread.
  EXPECT_FALSE(PostThreadMessageA(tid, kDownload, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

TEST(Sync, QueueWakeEndsAWaitThroughTheAlert) {
  // The window layer's message waits: objects, or a message arriving in the queue.
  Handle alert(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  // Left unset throughout, so the worker's wait can end only through the alert.
  Handle never(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  Handle ready(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  std::atomic<DWORD> result{0xDEAD};
  DWORD tid = 0;
  struct Ctx {
    HANDLE alert, never, ready;
    std::atomic<DWORD>* result;
  } ctx{alert, never, ready, &result};
  Handle t(CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
    auto& c = *static_cast<Ctx*>(p);
    HANDLE alert = c.alert;
    // Installed before ready is set, so the main thread's post comes when the handler is already
    // in place.
    KxSetQueueWakeHandler(GetCurrentThreadId(), [alert] { SetEvent(alert); });
    SetEvent(c.ready);
    MSG m{};
    for (;;) {
      // The queue is looked at before each wait. A message that arrives after this look sets
      // alert, which keeps its signal until the wait takes it, so no wake-up is lost in between.
      if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) return m.message;
      *c.result = KxWaitForObjectsOrAlert(1, &c.never, TRUE, INFINITE, alert);
    }
  }, &ctx, 0, &tid));
  ASSERT_EQ(WaitForSingleObject(ready, INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(PostThreadMessageA(tid, WM_USER + 77, 0, 0));
  ASSERT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(t, &code);
  // The thread returns the number of the message it took out, which proves that the post itself
  // arrived and not just a wake-up.
  EXPECT_EQ(code, static_cast<DWORD>(WM_USER + 77));
  // Either the post came before the first wait, or the wait ended on the alert.
  EXPECT_TRUE(result == 0xDEADu || result == WAIT_OBJECT_0 + 1);
  // Without an alert the call is the plain wait.
  EXPECT_EQ(KxWaitForObjectsOrAlert(1, &never.h, FALSE, 0, nullptr), WAIT_TIMEOUT);
}

TEST(Sync, MutexesAreRecursiveOwnedAndAbandonedWithTheirThread) {
  Handle mx(CreateMutexA(nullptr, TRUE, nullptr));
  EXPECT_EQ(WaitForSingleObject(mx, 0), WAIT_OBJECT_0);  // owner again: recursion 2
  std::atomic<DWORD> other{0};
  // Ownership belongs to a thread, not to the handle: the same handle neither acquires nor
  // releases the mutex here while the main thread owns it.
  std::thread([&] {
    other = WaitForSingleObject(mx, 0);
    EXPECT_FALSE(ReleaseMutex(mx));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  }).join();
  EXPECT_EQ(other, WAIT_TIMEOUT);
  // Created owned and then waited for once makes two acquisitions. Two releases free the mutex,
  // and a third has nothing left to release.
  EXPECT_TRUE(ReleaseMutex(mx));
  EXPECT_TRUE(ReleaseMutex(mx));
  EXPECT_FALSE(ReleaseMutex(mx));

  // A thread that ends owning it abandons it; the next owner is told once.
  Handle t(CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
    // Returns without a release, so the thread ends as the owner.
    return WaitForSingleObject(static_cast<HANDLE>(p), INFINITE);
  }, mx.h, 0, nullptr));
  ASSERT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  HANDLE hs[2] = {t, mx};
  // The thread handle at index 0 is signalled normally and the mutex at index 1 was abandoned,
  // which gives WAIT_ABANDONED_0 + 1. The caller owns the mutex all the same and has to release
  // it.
  EXPECT_EQ(WaitForMultipleObjects(2, hs, TRUE, 0), WAIT_ABANDONED_0 + 1);
  EXPECT_TRUE(ReleaseMutex(mx));
  EXPECT_EQ(WaitForSingleObject(mx, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mx));

  // A named mutex opened elsewhere does not hand out ownership with its name.
  Handle named(CreateMutexA(nullptr, TRUE, "kx-sync-mutex"));
  std::thread([&] {
    HANDLE again = CreateMutexA(nullptr, TRUE, "kx-sync-mutex");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The request for initial ownership had no effect because the mutex existed already, so this
    // thread has to wait like any other.
    EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_TIMEOUT);
    CloseHandle(again);
  }).join();
  EXPECT_TRUE(ReleaseMutex(named));
}

TEST(Sync, CriticalSectionsAreRecursiveAndExclusive) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EXPECT_TRUE(TryEnterCriticalSection(&cs));
  EXPECT_EQ(cs.recursionCount, 2);
  EXPECT_EQ(cs.owningThread, GetCurrentThreadId());
  std::thread([&] { EXPECT_FALSE(TryEnterCriticalSection(&cs)); }).join();
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  // The owner is cleared only by the second Leave, matching the two entries.
  EXPECT_EQ(cs.owningThread, 0u);

  long counter = 0;  // plain, guarded by the section
  std::vector<std::thread> ts;
  for (int i = 0; i < 4; ++i)
    ts.emplace_back([&] {
      for (int k = 0; k < 5000; ++k) {
        // Entered twice so that the inner Leave has to keep the section held. The 4 threads add
        // 5000 each, and 20000 is certain only if no two of them are ever inside together.
        EnterCriticalSection(&cs);
        EnterCriticalSection(&cs);
        ++counter;
        LeaveCriticalSection(&cs);
        LeaveCriticalSection(&cs);
      }
    });
  for (auto& t : ts) t.join();
  EXPECT_EQ(counter, 20000);
  DeleteCriticalSection(&cs);
}

// Increment and Decrement answer the new value, the exchanging calls the old one. So v goes 5, 6,
// 5, 9, 12, while the calls answer 6, 5, 5 and 9.
TEST(Sync, InterlockedOperationsAnswerWhatWindowsDocuments) {
  LONG v = 5;
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  EXPECT_EQ(InterlockedExchange(&v, 9), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
  EXPECT_EQ(v, 12);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 7), 12);  // no match: unchanged
  EXPECT_EQ(v, 12);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
  EXPECT_EQ(v, 1);
  int a = 0, b = 0;
  PVOID p = &a;
  EXPECT_EQ(InterlockedCompareExchangePointer(&p, &b, &a), &a);
  EXPECT_EQ(InterlockedExchangePointer(&p, nullptr), &b);

  LONG shared = 0;
  std::vector<std::thread> ts;
  for (int i = 0; i < 4; ++i)
    ts.emplace_back([&] {
      for (int k = 0; k < 10000; ++k) InterlockedIncrement(&shared);
    });
  for (auto& t : ts) t.join();
  EXPECT_EQ(shared, 40000);
}

TEST(Sync, MsgWaitEndsOnObjectsOrOnMessagesOfTheMask) {
  Handle ev(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  Handle ready(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  // results is filled by the worker alone, and the main thread reads it only after the worker has
  // ended, so it needs no lock.
  struct Ctx {
    HANDLE ev, ready;
    std::vector<DWORD> results;
  } ctx{ev, ready, {}};
  DWORD tid = 0;
  Handle t(CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
    auto& c = *static_cast<Ctx*>(p);
    // Nothing there: the time-out.
    c.results.push_back(MsgWaitForMultipleObjects(1, &c.ev, FALSE, 5, QS_ALLINPUT));
    SetEvent(c.ready);
    // A message posted by the main thread (QS_POSTMESSAGE is in the mask).
    c.results.push_back(MsgWaitForMultipleObjects(1, &c.ev, FALSE, INFINITE, QS_POSTMESSAGE));
    MSG m{};
    // Empties the queue, so that the message just reported is not still there for the later waits.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    SetEvent(c.ready);
    // The event, set while the thread waits; a message outside the mask does not end it.
    c.results.push_back(MsgWaitForMultipleObjects(1, &c.ev, FALSE, INFINITE, QS_TIMER));
    // An object that is signalled already is answered before the queue is looked at.
    SetEvent(c.ev);
    // Now the event and a message are both present, so the last answer shows which of them goes
    // first.
    PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
    c.results.push_back(MsgWaitForMultipleObjects(1, &c.ev, FALSE, INFINITE, QS_ALLINPUT));
    return 0;
  }, &ctx, 0, &tid));
  ASSERT_EQ(WaitForSingleObject(ready, INFINITE), WAIT_OBJECT_0);
  // Has to come before the post. The post lets the worker go on and set ready a second time, and a
  // later reset could wipe that signal out.
  ResetEvent(ready);
  PostThreadMessageA(tid, WM_USER + 5, 0, 0);
  ASSERT_EQ(WaitForSingleObject(ready, INFINITE), WAIT_OBJECT_0);
  PostThreadMessageA(tid, WM_USER + 6, 0, 0);  // not in QS_TIMER
  SetEvent(ev);
  ASSERT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  ASSERT_EQ(ctx.results.size(), 4u);
  EXPECT_EQ(ctx.results[0], static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(ctx.results[1], WAIT_OBJECT_0 + 1);
  EXPECT_EQ(ctx.results[2], WAIT_OBJECT_0);
  EXPECT_EQ(ctx.results[3], WAIT_OBJECT_0);
}
