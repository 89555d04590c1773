#include <win32/errors.h>
#include <win32/messages.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace {

struct SentMessage {
  MSG msg{};
  LRESULT result = 0;
  bool done = false;
  struct Queue* replyTo = nullptr;
};

struct Queue {
  DWORD threadId = 0;
  std::mutex lock;
  std::condition_variable arrived;
  std::deque<MSG> posted;
  std::deque<SentMessage*> sent;
  bool quit = false;
  bool closed = false;  // the owning thread has ended
  int quitCode = 0;
  std::function<void()> wake;
};

struct Window {
  DWORD threadId;
  WNDPROC proc;
  void* userData;
};

struct Registry {
  std::mutex lock;
  std::map<DWORD, std::shared_ptr<Queue>> queues;
  std::map<HWND, Window> windows;
  uintptr_t nextHandle = 0x10000;
};

Registry& registry() {
  static Registry* r = new Registry;  // outlives every thread that may still post at exit
  return *r;
}

std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;

DWORD NowMs() {
  using namespace std::chrono;
  return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Removes the thread's queue when the thread ends; senders still waiting on it are released.
struct QueueOwner {
  std::shared_ptr<Queue> queue;
  ~QueueOwner() {
    if (!queue) return;
    {
      Registry& r = registry();
      std::lock_guard<std::mutex> g(r.lock);
      r.queues.erase(queue->threadId);
      for (auto it = r.windows.begin(); it != r.windows.end();)
        it = it->second.threadId == queue->threadId ? r.windows.erase(it) : std::next(it);
    }
    std::deque<SentMessage*> pending;
    {
      std::lock_guard<std::mutex> g(queue->lock);
      queue->closed = true;
      pending.swap(queue->sent);
    }
    for (SentMessage* s : pending) {
      std::lock_guard<std::mutex> g(s->replyTo->lock);
      s->done = true;
      s->replyTo->arrived.notify_all();
    }
  }
};
thread_local QueueOwner t_owner;

Queue& OwnQueue() {
  if (!t_owner.queue) {
    auto q = std::make_shared<Queue>();
    q->threadId = GetCurrentThreadId();
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    r.queues[q->threadId] = q;
    t_owner.queue = q;
  }
  return *t_owner.queue;
}

std::shared_ptr<Queue> QueueOf(DWORD threadId) {
  Registry& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.queues.find(threadId);
  return it == r.queues.end() ? nullptr : it->second;
}

bool LookupWindow(HWND hwnd, Window& out) {
  Registry& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.windows.find(hwnd);
  if (it == r.windows.end()) return false;
  out = it->second;
  return true;
}

bool Matches(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
  if (hwnd == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) {
    if (m.hwnd) return false;
  } else if (hwnd && m.hwnd != hwnd) {
    return false;
  }
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

void Notify(const std::shared_ptr<Queue>& q) {
  std::function<void()> wake;
  {
    std::lock_guard<std::mutex> g(q->lock);
    q->arrived.notify_all();
    wake = q->wake;
  }
  if (wake) wake();
}

bool Enqueue(const std::shared_ptr<Queue>& q, const MSG& m) {
  {
    std::lock_guard<std::mutex> g(q->lock);
    q->posted.push_back(m);
  }
  Notify(q);
  return true;
}

LRESULT CallProc(const MSG& m) {
  Window w{};
  if (!m.hwnd || !LookupWindow(m.hwnd, w) || !w.proc) return 0;
  return w.proc(m.hwnd, m.message, m.wParam, m.lParam);
}

// Handles every message other threads sent to the calling thread. Called with no lock held.
void HandleSentMessages(Queue& q) {
  for (;;) {
    SentMessage* s = nullptr;
    {
      std::lock_guard<std::mutex> g(q.lock);
      if (q.sent.empty()) return;
      s = q.sent.front();
      q.sent.pop_front();
    }
    LRESULT result = CallProc(s->msg);
    std::lock_guard<std::mutex> g(s->replyTo->lock);
    s->result = result;
    s->done = true;
    s->replyTo->arrived.notify_all();
  }
}

// Takes the first matching posted message (or the quit message); false when none.
bool TakePosted(Queue& q, MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove) {
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!Matches(*it, hwnd, lo, hi)) continue;
    if (out) *out = *it;
    if (remove) q.posted.erase(it);
    return true;
  }
  if (q.quit) {
    if (out) *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, NowMs(), {0, 0}};
    if (remove) q.quit = false;
    return true;
  }
  return false;
}

}  // namespace

DWORD GetCurrentThreadId() {
  if (t_threadId == 0) t_threadId = g_nextThreadId.fetch_add(1);
  return t_threadId;
}

void KxEnsureMessageQueue() { OwnQueue(); }

HWND KxCreateWindowHandle(WNDPROC proc, void* userData) {
  OwnQueue();
  Registry& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  HWND h = reinterpret_cast<HWND>(r.nextHandle);
  r.nextHandle += 4;
  r.windows[h] = Window{GetCurrentThreadId(), proc, userData};
  return h;
}

BOOL DestroyWindow(HWND hwnd) {
  Registry& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  if (r.windows.erase(hwnd) == 0) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  Window w{};
  return LookupWindow(hwnd, w) ? TRUE : FALSE;
}

void* KxGetWindowUserData(HWND hwnd) {
  Window w{};
  return LookupWindow(hwnd, w) ? w.userData : nullptr;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  Window w{};
  if (!LookupWindow(hwnd, w)) return 0;
  if (processId) *processId = 1;
  return w.threadId;
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MSG m{hwnd, msg, wParam, lParam, NowMs(), {0, 0}};
  if (!hwnd) {
    OwnQueue();
    return Enqueue(t_owner.queue, m) ? TRUE : FALSE;
  }
  Window w{};
  std::shared_ptr<Queue> q;
  if (!LookupWindow(hwnd, w) || !(q = QueueOf(w.threadId))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return Enqueue(q, m) ? TRUE : FALSE;
}

BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (threadId == GetCurrentThreadId()) OwnQueue();  // a thread may always post to itself
  std::shared_ptr<Queue> q = QueueOf(threadId);
  if (!q) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return Enqueue(q, MSG{nullptr, msg, wParam, lParam, NowMs(), {0, 0}}) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) {
  Queue& q = OwnQueue();
  {
    std::lock_guard<std::mutex> g(q.lock);
    q.quit = true;
    q.quitCode = exitCode;
  }
  Notify(t_owner.queue);
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
  Queue& q = OwnQueue();
  HandleSentMessages(q);
  std::lock_guard<std::mutex> g(q.lock);
  return TakePosted(q, msg, hwnd, filterMin, filterMax, (removeMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (hwnd && hwnd != reinterpret_cast<HWND>(static_cast<intptr_t>(-1)) && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  Queue& q = OwnQueue();
  for (;;) {
    HandleSentMessages(q);
    std::unique_lock<std::mutex> g(q.lock);
    MSG m{};
    if (TakePosted(q, &m, hwnd, filterMin, filterMax, true)) {
      if (msg) *msg = m;
      return m.message == WM_QUIT ? FALSE : TRUE;
    }
    if (!q.sent.empty()) continue;
    q.arrived.wait(g);
  }
}

LRESULT DispatchMessageA(const MSG* msg) { return msg ? CallProc(*msg) : 0; }

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window w{};
  if (!LookupWindow(hwnd, w)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  MSG m{hwnd, msg, wParam, lParam, NowMs(), {0, 0}};
  if (w.threadId == GetCurrentThreadId()) return CallProc(m);
  std::shared_ptr<Queue> target = QueueOf(w.threadId);
  if (!target) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  Queue& self = OwnQueue();
  SentMessage s;
  s.msg = m;
  s.replyTo = &self;
  {
    std::lock_guard<std::mutex> g(target->lock);
    if (target->closed) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    target->sent.push_back(&s);
  }
  Notify(target);
  for (;;) {
    HandleSentMessages(self);  // a thread waiting for a reply still answers its own senders
    std::unique_lock<std::mutex> g(self.lock);
    if (s.done) return s.result;
    if (!self.sent.empty()) continue;
    self.arrived.wait(g);
  }
}

void KxSetQueueWakeHandler(DWORD threadId, std::function<void()> wake) {
  std::shared_ptr<Queue> q = QueueOf(threadId);
  if (!q) return;
  std::lock_guard<std::mutex> g(q->lock);
  q->wake = std::move(wake);
}
