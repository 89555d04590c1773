#include <win32/messages.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {
std::atomic<int> g_handled{0};
LRESULT CountingProc(HWND, UINT msg, WPARAM wParam, LPARAM) {
  ++g_handled;
  return static_cast<LRESULT>(msg + wParam);
}
}  // namespace

TEST(Messages, PeekFiltersByWindowAndRangeWithAndWithoutRemoval) {
  HWND a = KxCreateWindowHandle(nullptr);
  HWND b = KxCreateWindowHandle(nullptr);
  ASSERT_TRUE(PostMessageA(a, WM_USER + 12, 1, 0));
  ASSERT_TRUE(PostMessageA(b, WM_USER + 12, 2, 0));
  ASSERT_TRUE(PostMessageA(a, WM_USER + 2, 3, 0));
  ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_USER + 12, 4, 0));

  MSG m{};
  ASSERT_TRUE(PeekMessageA(&m, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.wParam, 2u);
  ASSERT_TRUE(PeekMessageA(&m, b, 0, 0, PM_NOREMOVE));  // still there
  EXPECT_EQ(m.wParam, 2u);

  // Remove every 1036 message of the thread, whatever its window: three of them.
  int removed = 0;
  while (PeekMessageA(&m, nullptr, WM_USER + 12, WM_USER + 12, PM_REMOVE)) ++removed;
  EXPECT_EQ(removed, 3);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, a);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 2));
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));

  // Thread messages only (window filter -1).
  PostMessageA(a, WM_USER, 0, 0);
  PostThreadMessageA(GetCurrentThreadId(), WM_USER + 1, 0, 0);
  ASSERT_TRUE(PeekMessageA(&m, reinterpret_cast<HWND>(static_cast<intptr_t>(-1)), 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));
  EXPECT_TRUE(PeekMessageA(&m, a, 0, 0, PM_REMOVE));
  DestroyWindow(a);
  DestroyWindow(b);
  EXPECT_FALSE(PostMessageA(a, WM_USER, 0, 0));
}

TEST(Messages, WorkerPostsToMainThreadInOrder) {
  HWND main = KxCreateWindowHandle(nullptr);
  std::thread worker([main] {
    for (int i = 0; i < 100; ++i) PostMessageA(main, WM_USER + 2, static_cast<WPARAM>(i), 0);
  });
  for (int i = 0; i < 100; ++i) {
    MSG m{};
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.wParam, static_cast<WPARAM>(i));
  }
  worker.join();
  DestroyWindow(main);
}

TEST(Messages, SendToAnotherThreadWaitsForItsAnswer) {
  std::atomic<HWND> target{nullptr};
  std::atomic<DWORD> workerId{0};
  std::thread worker([&] {
    target = KxCreateWindowHandle(CountingProc);
    workerId = GetCurrentThreadId();
    MSG m{};
    while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
  });
  while (!target) std::this_thread::yield();
  g_handled = 0;
  EXPECT_EQ(SendMessageA(target, WM_USER + 5, 10, 0), static_cast<LRESULT>(WM_USER + 15));
  EXPECT_EQ(g_handled, 1);
  // A posted message is dispatched by the worker's loop too.
  PostMessageA(target, WM_USER, 0, 0);
  PostThreadMessageA(workerId, WM_QUIT, 0, 0);
  worker.join();
  EXPECT_EQ(g_handled, 2);
  EXPECT_FALSE(PostThreadMessageA(workerId, WM_USER, 0, 0));  // its queue ended with it
}

TEST(Messages, QuitEndsTheLoopAfterPendingMessages) {
  PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
  PostQuitMessage(3);
  MSG m{};
  EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
  EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 3u);
}

// A loop that removes only its own messages leaves the thread's quit request to the loop that
// takes it in; an unfiltered read and a range that holds WM_QUIT get it.
TEST(Messages, TheQuitRequestComesOutOnlyWhereTheRangeTakesItIn) {
  KxEnsureMessageQueue();
  MSG m{};
  PostQuitMessage(5);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_USER + 10, WM_USER + 10, PM_REMOVE));
  EXPECT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE);
  EXPECT_EQ(m.wParam, 5u);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

// A look at posted messages alone (PM_QS_POSTMESSAGE) finds and removes them as any look
// does, but leaves the thread's other event loop alone, which delivers input and paints and
// posts nothing: a background pass's stop drops its completion messages so, and running that
// loop at every stop cost a tenth of the workspace's opening. A look that takes input in
// still runs it.
TEST(Messages, ALookAtPostedMessagesAloneLeavesTheOtherEventLoopAlone) {
  KxEnsureMessageQueue();
  int loops = 0;
  KxSetQueueWaitHandler(GetCurrentThreadId(), [&loops](DWORD) { ++loops; });
  HWND a = KxCreateWindowHandle(nullptr);
  MSG m{};
  struct Case {
    UINT flags;
    bool posted;
    bool found;
    int loopsRun;
  };
  const Case cases[] = {
      {PM_REMOVE | PM_QS_POSTMESSAGE, true, true, 0},
      {PM_REMOVE | PM_QS_POSTMESSAGE, false, false, 0},
      {PM_NOREMOVE | PM_QS_POSTMESSAGE, false, false, 0},
      {PM_REMOVE, true, true, 0},   // found at once: no need of the loop
      {PM_REMOVE, false, false, 1},  // nothing queued: the loop may deliver input
      {PM_REMOVE | PM_QS_INPUT, false, false, 1},
      {PM_REMOVE | PM_QS_PAINT, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << std::hex << c.flags << (c.posted ? " posted" : " empty"));
    loops = 0;
    if (c.posted) {
      ASSERT_TRUE(PostMessageA(a, WM_USER + 12, 7, 0));
    }
    EXPECT_EQ(PeekMessageA(&m, nullptr, WM_USER + 12, WM_USER + 12, c.flags) != FALSE, c.found);
    if (c.found) {
      EXPECT_EQ(m.wParam, 7u);
    }
    EXPECT_EQ(loops, c.loopsRun);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_USER + 12, WM_USER + 12, PM_NOREMOVE | PM_QS_POSTMESSAGE));
  }
  KxSetQueueWaitHandler(GetCurrentThreadId(), nullptr);
  KxDestroyWindowHandle(a);
}
