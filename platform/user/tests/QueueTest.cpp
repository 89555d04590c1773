// The message queue of the window layer's thread: levels, merging, timers, filters,
// cross-thread sends, wake-ups from workers, nested loops and windows destroyed inside
// their own handlers.
#include "Recorder.h"
#include "UserInternal.h"

#include <testsupport/WindowDriver.h>
#include <testsupport/Diagnostics.h>
#include <win32/errors.h>

#include <QCoreApplication>
#include <QtGlobal>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Gives each test a visible popup that takes no activation and an emptied recorder. The queue
// belongs to the thread and is shared by the tests here, so setup and teardown both pump it.
class QueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rec::Clear();
    hwnd = CreateWindowExA(WS_EX_NOACTIVATE, rec::ClassName(), "queue", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100,
                           nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd);
    kxtest::PumpMessages();
    // Whatever creation and the pump recorded is dropped, so the exact lists a test compares hold
    // only what it caused itself.
    rec::Clear();
  }
  void TearDown() override {
    // Some tests destroy windows themselves, so the handle is checked before it is destroyed.
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    kxtest::PumpMessages();
    MSG m;
    // A leftover post or WM_QUIT would surface in the next test. Nothing is dispatched here, so
    // the window must be gone first: an invalid one would offer its WM_PAINT on every peek and the
    // loop would not end.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  HWND hwnd = nullptr;
};

// Waits (without sleeping blindly) until a timer of the thread is due.
void AwaitTimerDue() {
  // The deadline turns a timer that never comes due into a failed expectation instead of a hang.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The high word tells which kinds are in the queue now. The low word tells only what is new
  // since the last call, so repeated polling would lose it. Asking for the status removes no
  // message.
  while (!(HIWORD(GetQueueStatus(QS_TIMER)) & QS_TIMER) && std::chrono::steady_clock::now() < end)
    std::this_thread::yield();
}

// Lets time pass without reading the queue, so timers come due unread.
void AwaitTicks(DWORD ms) {
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
  // gives 0x20, which is 32 ms.
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) std::this_thread::yield();
}

// One bit per queue level, so that a case can combine them: kInput | kPaint is 12.
enum Level : unsigned { kSent = 1, kPosted = 2, kInput = 4, kPaint = 8, kTimer = 16 };

// One mix of levels, and the messages the window procedure must have seen, in order.
struct LevelCase {
  const char* name;
  unsigned levels;
  std::vector<UINT> expected;
};

}  // namespace

TEST_F(QueueTest, LevelsComeOutInWindowsOrder) {
  const UINT kSentMsg = WM_USER + 2, kPostedMsg = WM_USER + 1;
  const std::vector<LevelCase> cases = {
      {"all", kSent | kPosted | kInput | kPaint | kTimer, {kSentMsg, kPostedMsg, WM_KEYDOWN, WM_PAINT, WM_TIMER}},
      {"input before paint", kInput | kPaint, {WM_KEYDOWN, WM_PAINT}},
      {"paint before timer", kPaint | kTimer, {WM_PAINT, WM_TIMER}},
      {"posted before timer", kPosted | kTimer, {kPostedMsg, WM_TIMER}},
      {"sent before posted", kSent | kPosted, {kSentMsg, kPostedMsg}},
      {"posted before input", kPosted | kInput, {kPostedMsg, WM_KEYDOWN}},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.name);
    rec::Clear();
    // Queued from the lowest level to the highest, so that only the levels decide.
    if (c.levels & kTimer) {
      // The timer has to be due before the rest is queued. Otherwise the reading loop could find
      // the queue empty and stop before WM_TIMER appears.
      SetTimer(hwnd, 7, 10, nullptr);
      AwaitTimerDue();
    }
    if (c.levels & kPaint) InvalidateRect(hwnd, nullptr, FALSE);
    // This puts the key at the input level; a WM_KEYDOWN given to PostMessageA would count as a
    // posted message.
    if (c.levels & kInput) KxPostInputMessage(MSG{hwnd, WM_KEYDOWN, 'A', 0x001E0001, GetTickCount(), {0, 0}});
    if (c.levels & kPosted) PostMessageA(hwnd, kPostedMsg, 0, 0);
    if (c.levels & kSent) {
      // A send within one thread calls the procedure directly, so only another thread can queue
      // one. SendNotifyMessageA does not wait for the answer, so the join cannot block although
      // this thread is reading nothing.
      std::thread worker([&] { SendNotifyMessageA(hwnd, kSentMsg, 0, 0); });
      worker.join();
    }
    MSG m;
    // The timer repeats every 10 ms, so the guard bounds the loop should messages keep coming.
    int guard = 0;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE) && ++guard < 50) DispatchMessageA(&m);
    KillTimer(hwnd, 7);
    // The recorder is compared, not the peeked messages: a sent message is handled inside
    // PeekMessageA and never handed out in m.
    EXPECT_EQ(rec::MessagesOf(hwnd, {kSentMsg, kPostedMsg, WM_KEYDOWN, WM_PAINT, WM_TIMER}), c.expected);
  }
}

TEST_F(QueueTest, QuitComesAfterPostedMessagesAndBeforeInput) {
  // Queued as key, quit, post, and expected back as post, quit, key. The quit is held back until
  // no posted message is left, yet it still goes ahead of input.
  KxPostInputMessage(MSG{hwnd, WM_KEYDOWN, 'B', 0, GetTickCount(), {0, 0}});
  PostQuitMessage(4);
  PostMessageA(hwnd, WM_USER + 3, 0, 0);
  MSG m{};
  ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 3));
  // GetMessageA returns FALSE for WM_QUIT but fills in the message all the same. The quit is used
  // up by this, so the next call goes on to the key.
  ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 4u);
  ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
}

TEST_F(QueueTest, MouseMovesAreMergedOnlyWhenTheyFollowEachOther) {
  HWND other = CreateWindowExA(WS_EX_NOACTIVATE, rec::ClassName(), "other", WS_POPUP, 300, 10, 50, 50, nullptr,
                               nullptr, nullptr, nullptr);
  // One input message to queue; x doubles as the mark that tells the moves apart after merging.
  struct Post {
    int window;  // 0 hwnd, 1 other
    UINT msg;
    WPARAM wParam;
    int x;
  };
  struct Case {
    const char* name;
    std::vector<Post> posts;
    std::vector<std::pair<UINT, int>> expected;  // message, x
  };
  // A move replaces only the last queued input, and only with the same window, message and key
  // state. In the press case, 4 replaces 3, but 3 cannot reach back over the press to replace 1.
  const std::vector<Case> cases = {
      {"three moves become the last", {{0, WM_MOUSEMOVE, 0, 1}, {0, WM_MOUSEMOVE, 0, 2}, {0, WM_MOUSEMOVE, 0, 3}},
       {{WM_MOUSEMOVE, 3}}},
      {"a press separates moves",
       {{0, WM_MOUSEMOVE, 0, 1}, {0, WM_LBUTTONDOWN, MK_LBUTTON, 2}, {0, WM_MOUSEMOVE, MK_LBUTTON, 3}, {0, WM_MOUSEMOVE, MK_LBUTTON, 4}},
       {{WM_MOUSEMOVE, 1}, {WM_LBUTTONDOWN, 2}, {WM_MOUSEMOVE, 4}}},
      {"other window", {{0, WM_MOUSEMOVE, 0, 1}, {1, WM_MOUSEMOVE, 0, 2}, {0, WM_MOUSEMOVE, 0, 3}},
       {{WM_MOUSEMOVE, 1}, {WM_MOUSEMOVE, 2}, {WM_MOUSEMOVE, 3}}},
      {"other key state", {{0, WM_MOUSEMOVE, 0, 1}, {0, WM_MOUSEMOVE, MK_SHIFT, 2}}, {{WM_MOUSEMOVE, 1}, {WM_MOUSEMOVE, 2}}},
      {"non-client and client moves", {{0, WM_NCMOUSEMOVE, HTCAPTION, 1}, {0, WM_MOUSEMOVE, 0, 2}, {0, WM_MOUSEMOVE, 0, 5}},
       {{WM_NCMOUSEMOVE, 1}, {WM_MOUSEMOVE, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All posts of a case are queued before any is read, since merging can only happen between
    // unread messages.
    for (const Post& p : c.posts)
      KxPostInputMessage(MSG{p.window ? other : hwnd, p.msg, p.wParam, MAKELPARAM(static_cast<WORD>(p.x), 0), GetTickCount(), {p.x, 0}});
    // The peek below is limited to input kinds, so paints and other messages of the two windows do
    // not get into the list.
    std::vector<std::pair<UINT, int>> got;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT)) got.emplace_back(m.message, GET_X_LPARAM(m.lParam));
    EXPECT_EQ(got, c.expected);
  }
  DestroyWindow(other);
}

namespace {
std::atomic<int> g_procCalls{0};
// A timer procedure gets WM_TIMER as its message argument; other values are not counted.
void CALLBACK_TimerProc(HWND, UINT msg, UINT_PTR, DWORD) {
  if (msg == WM_TIMER) ++g_procCalls;
}
}  // namespace

TEST_F(QueueTest, OneTimerMessagePerTimerWhateverThePeriodsMissed) {
  g_procCalls = 0;
  ASSERT_EQ(SetTimer(hwnd, 1, 10, nullptr), 1u);
  ASSERT_EQ(SetTimer(hwnd, 2, 15, nullptr), 2u);
  // Without a window the passed id is not used and the system picks one, so the returned id is
  // needed to kill the timer.
  const UINT_PTR threadTimer = SetTimer(nullptr, 0, 10, CALLBACK_TimerProc);
  ASSERT_NE(threadTimer, 0u);
  // That is about 12 periods of the 10 ms timers and 8 of the 15 ms one, yet each may deliver only
  // one message.
  AwaitTicks(120);  // many periods of every timer pass unread
  std::vector<WPARAM> ids;
  MSG m;
  // The null window filter also takes in the thread timer, whose procedure is called by
  // DispatchMessageA.
  while (PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
    if (m.hwnd == hwnd) ids.push_back(m.wParam);
    DispatchMessageA(&m);
  }
  // The order among timers that are due together is not part of the test.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<WPARAM>{1, 2}));
  EXPECT_EQ(g_procCalls.load(), 1);
  // A killed timer sends nothing more; the others come again after their period.
  EXPECT_TRUE(KillTimer(hwnd, 2));
  // The second kill fails because the first already removed the timer.
  EXPECT_FALSE(KillTimer(hwnd, 2));
  AwaitTicks(40);
  ids.clear();
  while (PeekMessageA(&m, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE)) ids.push_back(m.wParam);
  EXPECT_EQ(ids, (std::vector<WPARAM>{1}));
  KillTimer(hwnd, 1);
  KillTimer(nullptr, threadTimer);
  // A forged timer procedure in a WM_TIMER is not called.
  MSG forged{hwnd, WM_TIMER, 99, reinterpret_cast<LPARAM>(&CALLBACK_TimerProc), 0, {0, 0}};
  // The counter still holds the earlier call. No timer 99 was ever set, so the address in lParam
  // must not be called.
  g_procCalls = 0;
  DispatchMessageA(&forged);
  EXPECT_EQ(g_procCalls.load(), 0);
}

TEST_F(QueueTest, PeekFiltersByWindowAndRangeWithAndWithoutRemoval) {
  HWND other = CreateWindowExA(0, rec::ClassName(), "other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // The four arguments of one peek and its outcome. A range of 0 to 0 means no limit on the
  // message.
  struct Case {
    const char* name;
    HWND filter;
    UINT lo, hi;
    UINT flags;
    bool found;
    UINT message;
    bool stays;  // the message is still there afterwards
  };
  // As a filter, the handle -1 selects messages posted to the thread itself, which have no window.
  const HWND threadOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
  // Queue: posted (hwnd, WM_USER+1), (other, WM_USER+2), (thread, WM_USER+3), input (hwnd, WM_KEYDOWN), paint (hwnd).
  const std::vector<Case> cases = {
      {"first of all", nullptr, 0, 0, PM_NOREMOVE, true, WM_USER + 1, true},
      {"by window", other, 0, 0, PM_NOREMOVE, true, WM_USER + 2, true},
      {"thread messages only", threadOnly, 0, 0, PM_NOREMOVE, true, WM_USER + 3, true},
      {"by range", nullptr, WM_USER + 2, WM_USER + 3, PM_NOREMOVE, true, WM_USER + 2, true},
      {"range of keys skips posted", hwnd, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE, true, WM_KEYDOWN, true},
      {"paint by range", nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE, true, WM_PAINT, true},
      {"paint is not removed while invalid", hwnd, WM_PAINT, WM_PAINT, PM_REMOVE, true, WM_PAINT, true},
      {"removal", other, 0, 0, PM_REMOVE, true, WM_USER + 2, false},
      {"nothing in range", nullptr, WM_USER + 10, WM_USER + 20, PM_REMOVE, false, 0, false},
      {"only input kinds", nullptr, 0, 0, PM_NOREMOVE | PM_QS_INPUT, true, WM_KEYDOWN, true},
      {"only paint kinds", nullptr, 0, 0, PM_NOREMOVE | PM_QS_PAINT, true, WM_PAINT, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MSG drop;
    ValidateRect(hwnd, nullptr);  // an invalid window keeps its WM_PAINT in the queue
    // Most cases peek without removing, so each starts by clearing what the last one left.
    while (PeekMessageA(&drop, nullptr, 0, 0, PM_REMOVE)) {
    }
    PostMessageA(hwnd, WM_USER + 1, 0, 0);
    PostMessageA(other, WM_USER + 2, 0, 0);
    PostThreadMessageA(GetCurrentThreadId(), WM_USER + 3, 0, 0);
    KxPostInputMessage(MSG{hwnd, WM_KEYDOWN, 'C', 0, GetTickCount(), {0, 0}});
    InvalidateRect(hwnd, nullptr, FALSE);
    MSG m{};
    const BOOL found = PeekMessageA(&m, c.filter, c.lo, c.hi, c.flags);
    EXPECT_EQ(found != FALSE, c.found);
    // When nothing was found there is no message to look for again.
    if (!c.found) continue;
    EXPECT_EQ(m.message, c.message);
    MSG again{};
    // Looks for the same message at the same window. A thread message has a null hwnd, and null as
    // a filter would mean every window, so -1 takes its place.
    const bool stays = PeekMessageA(&again, m.hwnd ? m.hwnd : threadOnly, m.message, m.message, PM_NOREMOVE) &&
                       again.message == m.message;
    EXPECT_EQ(stays, c.stays);
  }
  ValidateRect(hwnd, nullptr);
  DestroyWindow(other);
  EXPECT_FALSE(PostMessageA(other, WM_USER, 0, 0));  // a destroyed window takes no message
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(QueueTest, SendToAnotherThreadsWindowWaitsAndAnswersNestedSends) {
  std::atomic<HWND> remote{nullptr};
  std::atomic<bool> inSend{false};
  std::thread worker([&] {
    HWND w = CreateWindowExA(0, rec::ClassName(), "remote", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // This handler runs on the worker, which owns the window, while the test's thread waits in its
    // send.
    rec::Handle(w, [&](HWND self, UINT msg, WPARAM wp, LPARAM, LRESULT& r) {
      if (msg == WM_USER + 5) {
        inSend = InSendMessage() != FALSE;
        // Asks the sending thread back while it waits for this answer.
        r = SendMessageA(hwnd, WM_USER + 6, wp, 0) + 1;
        return true;
      }
      if (msg == WM_USER + 7) {
        // The answer is fixed at 77 here; the 0 stored in r afterwards no longer reaches the
        // sender.
        ReplyMessage(77);  // the sender goes on at once
        PostMessageA(self, WM_USER + 8, 0, 0);
        r = 0;
        return true;
      }
      return false;
    });
    // Published only after the handler is installed, so the first send cannot arrive before it.
    remote = w;
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
    DestroyWindow(w);
  });
  while (!remote) std::this_thread::yield();
  // Runs on the test's thread while that thread is blocked in SendMessageA. If a waiting sender
  // did not handle incoming sends, both threads would wait for each other.
  rec::Handle(hwnd, [](HWND, UINT msg, WPARAM wp, LPARAM, LRESULT& r) {
    if (msg != WM_USER + 6) return false;
    r = static_cast<LRESULT>(wp * 10);
    return true;
  });
  // The 4 goes out, comes back as 4 * 10 = 40 from the nested send, and the worker adds 1.
  EXPECT_EQ(SendMessageA(remote, WM_USER + 5, 4, 0), 41);
  EXPECT_TRUE(inSend.load());
  EXPECT_EQ(SendMessageA(remote, WM_USER + 7, 0, 0), 77);
  DWORD_PTR result = 0;
  EXPECT_TRUE(SendMessageTimeoutA(remote, WM_USER + 5, 1, 0, SMTO_NORMAL, 5000, &result));
  EXPECT_EQ(result, 11u);
  EXPECT_FALSE(InSendMessage());
  // WM_QUIT ends the worker's GetMessageA loop, after which it destroys its window itself: a
  // window can only be destroyed by the thread that created it.
  PostThreadMessageA(GetWindowThreadProcessId(remote, nullptr), WM_QUIT, 0, 0);
  worker.join();
  // The two WM_USER+5 sends each asked back once; the WM_USER+7 send did not.
  EXPECT_EQ(rec::MessagesOf(hwnd, {WM_USER + 6}).size(), 2u);
}

TEST_F(QueueTest, SendMessageTimeoutGivesUpOnABusyThread) {
  std::atomic<HWND> remote{nullptr};
  std::atomic<bool> release{false};
  std::thread worker([&] {
    HWND w = CreateWindowExA(0, rec::ClassName(), "busy", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    remote = w;
    while (!release) std::this_thread::yield();  // busy: reads no message
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    DestroyWindow(w);
  });
  while (!remote) std::this_thread::yield();
  DWORD_PTR result = 5;
  EXPECT_EQ(SendMessageTimeoutA(remote, WM_USER, 0, 0, SMTO_NORMAL, 30, &result), 0);
  // A result of 0 alone does not tell why the send failed; the error code shows that it was the 30
  // ms running out.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  // Has to come before the join, since the worker spins until it is set.
  release = true;
  worker.join();
}

TEST_F(QueueTest, PostsFromWorkersWakeTheGuiThreadWaitingInQt) {
  ASSERT_TRUE(QCoreApplication::instance());
  std::atomic<bool> waiting{false};
  // A plain bool is enough: the single-shot callback runs on this thread, not on the worker.
  bool qtTimerRan = false;
  // A Qt event that only Qt's own event processing delivers.
  QTimer::singleShot(0, [&] { qtTimerRan = true; });
  std::thread worker([&] {
    while (!waiting) std::this_thread::yield();
    for (int i = 0; i < 50; ++i) PostMessageA(hwnd, WM_USER + 20, static_cast<WPARAM>(i), 0);
    PostThreadMessageA(0, 0, 0, 0);  // an unknown thread: refused, nothing else happens
  });
  std::vector<WPARAM> got;
  // Lets the worker start just before the first GetMessageA, so posts can arrive both before and
  // during the wait.
  waiting = true;
  while (got.size() < 50) {
    MSG m{};
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    if (m.message == WM_USER + 20) got.push_back(m.wParam);
    else DispatchMessageA(&m);
  }
  worker.join();
  // Posts from a single thread must keep their order, so the value equals the index.
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], i);
  EXPECT_TRUE(qtTimerRan);
}

TEST_F(QueueTest, NestedModalLoopsThreeDeep) {
  std::vector<std::string> log;
  // Indexed by depth 1 to 3; entry 0 is not used.
  bool done[4] = {false, false, false, false};
  rec::Handle(hwnd, [&](HWND self, UINT msg, WPARAM wp, LPARAM, LRESULT&) {
    const int depth = static_cast<int>(wp);
    if (msg == WM_USER + 30) {
      log.push_back("enter " + std::to_string(depth));
      // The next message is posted before this level's loop starts, so that loop dispatches it and
      // the next level nests inside it. Depth 3 posts the end of its own level instead.
      if (depth < 3) PostMessageA(self, WM_USER + 30, static_cast<WPARAM>(depth + 1), 0);
      else PostMessageA(self, WM_USER + 31, 3, 0);
      // Runs until the WM_USER+31 handler, called from within this very loop, sets the flag for
      // this depth.
      kxuser::ModalLoop([&] { return done[depth]; }, nullptr, nullptr, 0, nullptr);
      log.push_back("leave " + std::to_string(depth));
      // The outer level is told to end only after the inner loop has returned, which gives the
      // order end 3, leave 3, end 2, leave 2, end 1, leave 1.
      if (depth > 1) PostMessageA(self, WM_USER + 31, static_cast<WPARAM>(depth - 1), 0);
      return true;
    }
    if (msg == WM_USER + 31) {
      log.push_back("end " + std::to_string(depth));
      done[depth] = true;
      return true;
    }
    return false;
  });
  // A send within the thread returns only when the handler does, so all three loops are over and
  // the log is complete.
  SendMessageA(hwnd, WM_USER + 30, 1, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"enter 1", "enter 2", "enter 3", "end 3", "leave 3", "end 2", "leave 2",
                                           "end 1", "leave 1"}));
}

TEST_F(QueueTest, QuitInsideNestedLoopsEndsThemAllAndReachesTheOuterLoop) {
  int left = 0;
  rec::Handle(hwnd, [&](HWND self, UINT msg, WPARAM wp, LPARAM, LRESULT&) {
    if (msg != WM_USER + 40) return false;
    // Values 1 and 2 open another level; the third posts the quit, so it is read by the innermost
    // of three loops.
    if (wp < 3) PostMessageA(self, WM_USER + 40, wp + 1, 0);
    else PostQuitMessage(9);
    // The condition is never met, so only the quit can end the loop, and the result is then false.
    const bool ended = kxuser::ModalLoop([] { return false; }, nullptr, nullptr, 0, nullptr);
    EXPECT_FALSE(ended);
    ++left;
    return true;
  });
  PostMessageA(hwnd, WM_USER + 40, 1, 0);
  MSG m{};
  int outer = 0;
  // The quit has to survive all three modal loops to stop this one too, with its exit code 9
  // intact.
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    DispatchMessageA(&m);
    ++outer;
  }
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 9u);
  EXPECT_EQ(left, 3);
}

TEST_F(QueueTest, WindowDestroyedInsideItsOwnHandler) {
  HWND child = CreateWindowExA(0, rec::ClassName(), "child", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, hwnd, nullptr,
                               nullptr, nullptr);
  ASSERT_TRUE(child);
  bool afterDestroy = false;
  rec::Handle(child, [&](HWND self, UINT msg, WPARAM, LPARAM, LRESULT& r) {
    if (msg != WM_USER + 50) return false;
    // From here on the window procedure is still running for a window that no longer exists. The
    // calls below must fail plainly, and the handler must still be able to return its result.
    EXPECT_TRUE(DestroyWindow(self));
    // The handler goes on with a handle that is no longer a window.
    RECT rc;
    EXPECT_FALSE(IsWindow(self));
    EXPECT_FALSE(GetClientRect(self, &rc));
    EXPECT_EQ(DefWindowProcA(self, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_FALSE(SetWindowTextA(self, "gone"));
    EXPECT_FALSE(PostMessageA(self, WM_USER, 0, 0));
    PAINTSTRUCT ps;
    EXPECT_EQ(BeginPaint(self, &ps), nullptr);
    afterDestroy = true;
    r = 5;
    return true;
  });
  PostMessageA(child, WM_USER + 50, 0, 0);
  kxtest::PumpMessages();
  EXPECT_TRUE(afterDestroy);
  EXPECT_FALSE(IsWindow(child));
  // The parent no longer lists the destroyed child.
  EXPECT_EQ(GetWindow(hwnd, GW_CHILD), nullptr);
  // WM_DESTROY and WM_NCDESTROY came once each, the parent heard of it.
  EXPECT_EQ(rec::MessagesOf(child, {WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
  // A top-level window destroyed while painting itself.
  HWND top = CreateWindowExA(0, rec::ClassName(), "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 120, 90, nullptr,
                             nullptr, nullptr, nullptr);
  rec::Handle(top, [&](HWND self, UINT msg, WPARAM, LPARAM, LRESULT&) {
    if (msg != WM_PAINT) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(self, &ps);
    DestroyWindow(self);
    Rectangle(dc, 0, 0, 10, 10);  // the context stays valid until EndPaint
    EndPaint(self, &ps);
    return true;
  });
  InvalidateRect(top, nullptr, TRUE);
  // UpdateWindow sends WM_PAINT straight to the procedure, so the window is already destroyed when
  // the call returns.
  UpdateWindow(top);
  EXPECT_FALSE(IsWindow(top));
  kxtest::PumpMessages();
}

TEST_F(QueueTest, QueueStatusTellsKindsAndNews) {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
  ValidateRect(hwnd, nullptr);
  // This first call only uses up the news bits, so that the next one can read 0 in both words.
  GetQueueStatus(QS_ALLINPUT);
  EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), 0u);
  PostMessageA(hwnd, WM_USER, 0, 0);
  KxPostInputMessage(MSG{hwnd, WM_MOUSEMOVE, 0, 0, GetTickCount(), {0, 0}});
  // QS_KEY is asked for though no key is queued, and must not show up in the answer.
  const DWORD s = GetQueueStatus(QS_POSTMESSAGE | QS_MOUSEMOVE | QS_KEY);
  EXPECT_EQ(HIWORD(s), QS_POSTMESSAGE | QS_MOUSEMOVE);
  // The low word holds what arrived since the last call; here both messages are new. Reading it
  // resets it, so the second look finds them only in the high word.
  EXPECT_EQ(LOWORD(s), QS_POSTMESSAGE | QS_MOUSEMOVE);
  const DWORD again = GetQueueStatus(QS_POSTMESSAGE | QS_MOUSEMOVE);
  EXPECT_EQ(HIWORD(again), QS_POSTMESSAGE | QS_MOUSEMOVE);
  EXPECT_EQ(LOWORD(again), 0u);  // nothing new since the last look
  InvalidateRect(hwnd, nullptr, FALSE);
  EXPECT_TRUE(HIWORD(GetQueueStatus(QS_PAINT)) & QS_PAINT);
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  EXPECT_EQ(HIWORD(GetQueueStatus(QS_ALLINPUT)), 0u);
}

TEST_F(QueueTest, GetMessageAndWaitMessageWakeForTimersAndWorkers) {
  MSG m;
  // Validated before the loop, because a WM_PAINT that is peeked but not dispatched would keep
  // coming back.
  ValidateRect(hwnd, nullptr);
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
  // Nothing but a timer: GetMessage waits in Qt's event processing until it is due.
  SetTimer(hwnd, 3, 20, nullptr);
  const DWORD start = GetTickCount();
  ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(m.wParam, 3u);
  // The timer is set to 20 ms; the lower bound of 10 leaves room for a coarse tick count and still
  // shows that the call waited.
  EXPECT_GE(GetTickCount() - start, 10u);
  KillTimer(hwnd, 3);
  // WaitMessage returns for a message a worker posts while it waits.
  std::atomic<bool> waiting{false};
  std::thread worker([&] {
    while (!waiting) std::this_thread::yield();
    PostMessageA(hwnd, WM_USER + 60, 0, 0);
  });
  waiting = true;
  EXPECT_TRUE(WaitMessage());
  worker.join();
  // WaitMessage removes nothing, so the posted message must still be there to read.
  EXPECT_TRUE(PeekMessageA(&m, hwnd, WM_USER + 60, WM_USER + 60, PM_REMOVE));
  // A worker's window whose thread ended takes no more messages.
  std::atomic<HWND> gone{nullptr};
  std::thread shortLived([&] {
    gone = CreateWindowExA(0, rec::ClassName(), "short", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  });
  // A window dies with the thread that made it, so after the join the handle is stale.
  shortLived.join();
  EXPECT_FALSE(PostMessageA(gone, WM_USER, 0, 0));
  EXPECT_EQ(SendMessageA(gone, WM_USER, 0, 0), 0);
  EXPECT_FALSE(IsWindow(gone));
  EXPECT_EQ(FindWindowA("KxRec", "short"), nullptr);
}

namespace {

// A key let go where no message reaches a reader (its window closed with the release still
// unread, or no window of ours had the keyboard) is up afterwards: a Ctrl let go so must
// not turn the next Return into Ctrl+Return.
TEST_F(QueueTest, AKeyReleaseThatNoWindowReadsStillLetsTheKeyUp) {
  struct Case {
    const char* name;
    bool closeBeforeRelease;  // else the release is queued, then its window closes
  };
  for (const Case& c : {Case{"release queued for a closing window", false}, Case{"release with no window", true}}) {
    SCOPED_TRACE(c.name);
    HWND w = CreateWindowExA(0, rec::ClassName(), "keys", WS_POPUP | WS_VISIBLE, 30, 30, 100, 60, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_TRUE(w);
    // With the window active and focused, the injected press is delivered to it.
    SetActiveWindow(w);
    SetFocus(w);
    kxuser::InjectKey(VK_CONTROL, true, false, false);
    kxtest::PumpMessages();
    // GetKeyState follows the messages that were read, so the pump comes first. A held key sets
    // the top bit, which makes the SHORT negative.
    ASSERT_LT(GetKeyState(VK_CONTROL), 0) << "held";
    if (c.closeBeforeRelease) {
      DestroyWindow(w);
      kxtest::PumpMessages();
      kxuser::InjectKey(VK_CONTROL, false, false, false);
    } else {
      kxuser::InjectKey(VK_CONTROL, false, false, false);
      // The release is still unread here; closing the window before the pump takes away its
      // reader.
      DestroyWindow(w);
    }
    kxtest::PumpMessages();
    EXPECT_GE(GetKeyState(VK_CONTROL), 0) << "let go";
    // The left key has a state of its own beside the general Ctrl, and both must be up.
    EXPECT_GE(GetKeyState(VK_LCONTROL), 0);
  }
}

}  // namespace

namespace {

// Qt's own warnings (the offscreen plugin's "does not support raise()", a widget's
// complaints) reach the diagnostics sink, not the terminal; its debug lines are dropped.
TEST(QtMessages, WarningsGoToTheDiagnosticsSink) {
  // Has to exist before the messages are issued, since it is what collects them.
  kxtest::DiagnosticCapture seen;
  kxuser::RouteQtMessages();
  qDebug("a debug line");
  qWarning("a warning of %s", "Qt");
  qCritical("a critical message");
  // The debug line is absent, and each of the other two messages ends with a line break.
  EXPECT_EQ(seen.Text(), "a warning of Qt\na critical message\n");
  const auto messages = seen.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].module, "qt");
  // Qt's warning maps to Warning and its critical message to Error.
  EXPECT_EQ(messages[0].level, KxLevel::Warning);
  EXPECT_EQ(messages[1].module, "qt");
  EXPECT_EQ(messages[1].level, KxLevel::Error);
}

}  // namespace
