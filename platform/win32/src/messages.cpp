#include <win32/errors.h>
#include <win32/messages.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct Queue;

// A message another thread sent: the sender waits (unless it is a notification) until
// `done`, guarded by the sender's queue lock.
struct SentMessage {
  MSG msg{};
  LRESULT result = 0;
  bool done = false;
  bool notify = false;  // SendNotifyMessage: nobody waits
  bool replied = false;
  std::shared_ptr<Queue> replyTo;
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  int64_t due = 0;  // steady milliseconds
};

struct Queue {
  DWORD threadId = 0;
  std::mutex lock;
  std::condition_variable arrived;
  std::deque<MSG> posted;
  std::deque<MSG> input;
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::vector<Timer> timers;
  bool quit = false;
  bool closed = false;  // the owning thread has ended
  int quitCode = 0;
  DWORD newBits = 0;    // QS_* kinds added since the last look
  bool woken = false;   // KxWakeQueue since the last wait
  uint64_t serial = 0;  // counts every change a waiter may care about
  std::function<void()> wake;
  std::function<void(DWORD)> wait;
};

struct Window {
  DWORD threadId;
  WNDPROC proc;
  void* userData;
  DWORD flags;
};

struct Registry {
  std::mutex lock;
  std::map<DWORD, std::shared_ptr<Queue>> queues;
  std::map<HWND, Window> windows;
  uintptr_t nextHandle = 0x10000;
  UINT_PTR nextTimerId = 0x7000;
  KxWindowHooks hooks;
};

Registry& registry() {
  static Registry* r = new Registry;  // outlives every thread that may still post at exit
  return *r;
}

KxWindowHooks Hooks() {
  Registry& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  return r.hooks;
}

std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;
thread_local std::shared_ptr<SentMessage> t_inSend;  // the cross-thread message being handled
thread_local DWORD t_lastTime = 0;
thread_local POINT t_lastPos{0, 0};

int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

DWORD NowMs() { return static_cast<DWORD>(SteadyMs()); }

POINT CursorNow() {
  POINT pt{0, 0};
  const KxWindowHooks h = Hooks();
  if (h.cursorPos) h.cursorPos(&pt);
  return pt;
}

// Removes the thread's queue when the thread ends; senders still waiting on it are released.
struct QueueOwner {
  std::shared_ptr<Queue> queue;
  ~QueueOwner() {
    if (!queue) return;
    const KxWindowHooks hooks = Hooks();
    if (hooks.threadEnded) hooks.threadEnded(queue->threadId);
    {
      Registry& r = registry();
      std::lock_guard<std::mutex> g(r.lock);
      r.queues.erase(queue->threadId);
      for (auto it = r.windows.begin(); it != r.windows.end();)
        it = it->second.threadId == queue->threadId ? r.windows.erase(it) : std::next(it);
    }
    std::deque<std::shared_ptr<SentMessage>> pending;
    {
      std::lock_guard<std::mutex> g(queue->lock);
      queue->closed = true;
      pending.swap(queue->sent);
      queue->wake = nullptr;
      queue->wait = nullptr;
    }
    for (auto& s : pending) {
      if (!s->replyTo) continue;
      std::lock_guard<std::mutex> g(s->replyTo->lock);
      s->done = true;
      ++s->replyTo->serial;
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

const HWND kThreadOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));

bool WindowMatches(HWND msgHwnd, HWND filter) {
  if (filter == kThreadOnly) return msgHwnd == nullptr;
  return !filter || msgHwnd == filter;
}

bool InRange(UINT message, UINT lo, UINT hi) {
  if (lo == 0 && hi == 0) return true;
  if (lo > hi) return message >= lo || message <= hi;
  return message >= lo && message <= hi;
}

bool Matches(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
  return WindowMatches(m.hwnd, hwnd) && InRange(m.message, lo, hi);
}

DWORD InputKind(UINT message) {
  if (message == 0x0200 || message == 0x00A0) return QS_MOUSEMOVE;  // WM_MOUSEMOVE, WM_NCMOUSEMOVE
  if ((message >= 0x0201 && message <= 0x020E) || (message >= 0x00A1 && message <= 0x00AD)) return QS_MOUSEBUTTON;
  return QS_KEY;
}

// Wakes the owner of q (called on another thread than the owner's, without q's lock).
void Notify(const std::shared_ptr<Queue>& q, DWORD bits) {
  std::function<void()> wake;
  {
    std::lock_guard<std::mutex> g(q->lock);
    q->newBits |= bits;
    ++q->serial;
    q->arrived.notify_all();
    if (q->threadId != GetCurrentThreadId()) wake = q->wake;
  }
  if (wake) wake();
}

bool Enqueue(const std::shared_ptr<Queue>& q, const MSG& m) {
  {
    std::lock_guard<std::mutex> g(q->lock);
    if (q->closed) return false;
    q->posted.push_back(m);
  }
  Notify(q, QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
  return true;
}

LRESULT CallProc(const MSG& m) {
  Window w{};
  if (!m.hwnd || !LookupWindow(m.hwnd, w) || !w.proc) return 0;
  return w.proc(m.hwnd, m.message, m.wParam, m.lParam);
}

void Reply(const std::shared_ptr<SentMessage>& s, LRESULT result) {
  if (!s->replyTo) return;
  std::lock_guard<std::mutex> g(s->replyTo->lock);
  if (s->done) return;
  s->result = result;
  s->done = true;
  ++s->replyTo->serial;
  s->replyTo->arrived.notify_all();
}

// Handles every message other threads sent to the calling thread. Called with no lock held.
void HandleSentMessages(Queue& q) {
  for (;;) {
    std::shared_ptr<SentMessage> s;
    {
      std::lock_guard<std::mutex> g(q.lock);
      if (q.sent.empty()) return;
      s = q.sent.front();
      q.sent.pop_front();
    }
    std::shared_ptr<SentMessage> outer = std::move(t_inSend);
    t_inSend = s;
    const LRESULT result = CallProc(s->msg);
    t_inSend = std::move(outer);
    Reply(s, result);
  }
}

// The first due timer matching the filter (under q's lock); null when none.
Timer* DueTimer(Queue& q, HWND hwnd, int64_t now) {
  Timer* best = nullptr;
  for (Timer& t : q.timers) {
    if (t.due > now || !WindowMatches(t.hwnd, hwnd)) continue;
    if (!best || t.due < best->due) best = &t;
  }
  return best;
}

int64_t NextTimerDue(Queue& q) {
  int64_t next = INT64_MAX;
  for (const Timer& t : q.timers) next = std::min(next, t.due);
  return next;
}

// Reads one message in Windows' order of levels. `mask` is the QS_* kinds asked for.
bool Retrieve(Queue& q, MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove, DWORD mask) {
  HandleSentMessages(q);
  const KxWindowHooks hooks = Hooks();
  {
    std::unique_lock<std::mutex> g(q.lock);
    q.newBits = 0;
    if (mask & QS_POSTMESSAGE) {
      for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!Matches(*it, hwnd, lo, hi)) continue;
        MSG m = *it;
        if (remove) q.posted.erase(it);
        g.unlock();
        if (out) *out = m;
        t_lastTime = m.time;
        t_lastPos = m.pt;
        return true;
      }
    }
    // The quit request comes out only to a reader whose message range takes it in: a loop
    // that removes its own private messages must not swallow the thread's end.
    if (q.quit && InRange(WM_QUIT, lo, hi)) {
      MSG m{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, NowMs(), t_lastPos};
      if (remove) q.quit = false;
      g.unlock();
      if (out) *out = m;
      return true;
    }
    while (mask & QS_INPUT) {
      auto it = std::find_if(q.input.begin(), q.input.end(), [&](const MSG& m) { return Matches(m, hwnd, lo, hi); });
      if (it == q.input.end()) break;
      MSG m = *it;
      if (remove) q.input.erase(it);
      g.unlock();
      t_lastTime = m.time;
      t_lastPos = m.pt;
      // The window layer may send messages here (activation by a click) and eat the input.
      if (remove && hooks.inputRemoved && !hooks.inputRemoved(m)) {
        g.lock();
        continue;
      }
      if (out) *out = m;
      return true;
    }
  }
  if ((mask & QS_PAINT) && hooks.findPaint && hwnd != kThreadOnly && InRange(WM_PAINT, lo, hi)) {
    if (HWND target = hooks.findPaint(q.threadId, hwnd)) {
      MSG m{target, WM_PAINT, 0, 0, NowMs(), t_lastPos};
      if (out) *out = m;
      return true;
    }
  }
  if ((mask & QS_TIMER) && InRange(WM_TIMER, lo, hi)) {
    std::lock_guard<std::mutex> g(q.lock);
    const int64_t now = SteadyMs();
    if (Timer* t = DueTimer(q, hwnd, now)) {
      MSG m{t->hwnd, WM_TIMER, t->id, reinterpret_cast<LPARAM>(t->proc), static_cast<DWORD>(now), t_lastPos};
      if (remove) t->due = now + t->elapse;
      if (out) *out = m;
      t_lastTime = m.time;
      return true;
    }
  }
  return false;
}

DWORD MaskOf(UINT removeFlags) {
  const DWORD m = removeFlags >> 16;
  return m ? (m | QS_SENDMESSAGE) : QS_ALLINPUT;
}

// Waits for a change of the queue or at most timeoutMs (INFINITE: no limit), inside the
// thread's other event loop when it has one. Called with no lock held.
void WaitForChange(Queue& q, uint64_t seenSerial, DWORD timeoutMs) {
  std::function<void(DWORD)> wait;
  {
    std::unique_lock<std::mutex> g(q.lock);
    if (q.serial != seenSerial || !q.sent.empty() || q.woken) {
      q.woken = false;
      return;
    }
    wait = q.wait;
    if (!wait) {
      auto changed = [&] { return q.serial != seenSerial || !q.sent.empty() || q.woken; };
      if (timeoutMs == INFINITE) q.arrived.wait(g, changed);
      else q.arrived.wait_for(g, std::chrono::milliseconds(timeoutMs), changed);
      q.woken = false;
      return;
    }
  }
  wait(timeoutMs);
  std::lock_guard<std::mutex> g(q.lock);
  q.woken = false;
}

DWORD TimeoutToNextTimer(Queue& q, DWORD limit) {
  std::lock_guard<std::mutex> g(q.lock);
  const int64_t next = NextTimerDue(q);
  if (next == INT64_MAX) return limit;
  const int64_t left = std::max<int64_t>(0, next - SteadyMs());
  if (limit == INFINITE) return static_cast<DWORD>(std::min<int64_t>(left, 0x7FFFFFFF));
  return static_cast<DWORD>(std::min<int64_t>(left, limit));
}

uint64_t Serial(Queue& q) {
  std::lock_guard<std::mutex> g(q.lock);
  return q.serial;
}

// The kinds of messages in the queue now.
DWORD CurrentBits(Queue& q) {
  DWORD bits = 0;
  {
    std::lock_guard<std::mutex> g(q.lock);
    if (!q.posted.empty()) bits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    if (q.quit) bits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    for (const MSG& m : q.input) bits |= InputKind(m.message);
    if (!q.sent.empty()) bits |= QS_SENDMESSAGE;
    if (DueTimer(q, nullptr, SteadyMs())) bits |= QS_TIMER;
  }
  const KxWindowHooks hooks = Hooks();
  if (hooks.findPaint && hooks.findPaint(q.threadId, nullptr)) bits |= QS_PAINT;
  return bits;
}

}  // namespace

DWORD GetCurrentThreadId() {
  if (t_threadId == 0) t_threadId = g_nextThreadId.fetch_add(1);
  return t_threadId;
}

DWORD GetTickCount() { return NowMs(); }

void KxEnsureMessageQueue() { OwnQueue(); }

// ---- window handles ---------------------------------------------------------------------

HWND KxCreateWindowHandle(WNDPROC proc, void* userData, DWORD flags) {
  OwnQueue();
  Registry& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  HWND h = reinterpret_cast<HWND>(r.nextHandle);
  r.nextHandle += 4;
  r.windows[h] = Window{GetCurrentThreadId(), proc, userData, flags};
  return h;
}

// The keyboard messages (WM_KEYFIRST .. WM_KEYLAST of the window layer).
constexpr UINT kKeyFirst = 0x0100, kKeyLast = 0x0109;

BOOL KxDestroyWindowHandle(HWND hwnd) {
  std::shared_ptr<Queue> q;
  DWORD owner = 0;
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.windows.find(hwnd);
    if (it == r.windows.end()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    owner = it->second.threadId;
    auto qi = r.queues.find(owner);
    if (qi != r.queues.end()) q = qi->second;
    r.windows.erase(it);
  }
  std::vector<MSG> keys;
  if (q) {
    std::lock_guard<std::mutex> g(q->lock);
    q->timers.erase(std::remove_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                    q->timers.end());
    q->input.erase(std::remove_if(q->input.begin(), q->input.end(),
                                  [&](const MSG& m) {
                                    if (m.hwnd != hwnd) return false;
                                    if (m.message >= kKeyFirst && m.message <= kKeyLast) keys.push_back(m);
                                    return true;
                                  }),
                   q->input.end());
  }
  // The unread key messages of the window go with it, but the thread's keyboard state
  // still follows them, as if they had been read: a key released just before its window
  // closed is up afterwards.
  const KxWindowHooks hooks = Hooks();
  if (hooks.inputRemoved && owner == GetCurrentThreadId())
    for (MSG& m : keys) hooks.inputRemoved(m);
  return TRUE;
}

BOOL DestroyWindow(HWND hwnd) {
  Window w{};
  if (!LookupWindow(hwnd, w)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w.flags & KX_WINDOW_MANAGED) {
    const KxWindowHooks hooks = Hooks();
    if (hooks.destroyWindow) return hooks.destroyWindow(hwnd);
  }
  return KxDestroyWindowHandle(hwnd);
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

WNDPROC KxGetWindowProc(HWND hwnd) {
  Window w{};
  return LookupWindow(hwnd, w) ? w.proc : nullptr;
}

WNDPROC KxSetWindowProc(HWND hwnd, WNDPROC proc) {
  Registry& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.windows.find(hwnd);
  if (it == r.windows.end()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  WNDPROC old = it->second.proc;
  it->second.proc = proc;
  return old;
}

// ---- posting ------------------------------------------------------------------------------

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MSG m{hwnd, msg, wParam, lParam, NowMs(), CursorNow()};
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
  return Enqueue(q, MSG{nullptr, msg, wParam, lParam, NowMs(), CursorNow()}) ? TRUE : FALSE;
}

BOOL KxPostInputMessage(const MSG& msg) {
  Window w{};
  std::shared_ptr<Queue> q;
  if (!msg.hwnd || !LookupWindow(msg.hwnd, w) || !(q = QueueOf(w.threadId))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const DWORD kind = InputKind(msg.message);
  {
    std::lock_guard<std::mutex> g(q->lock);
    if (q->closed) return FALSE;
    MSG* last = q->input.empty() ? nullptr : &q->input.back();
    if (kind == QS_MOUSEMOVE && last && last->message == msg.message && last->hwnd == msg.hwnd &&
        last->wParam == msg.wParam) {
      *last = msg;  // a newer position replaces the unread move
    } else {
      q->input.push_back(msg);
    }
  }
  Notify(q, kind);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  Queue& q = OwnQueue();
  {
    std::lock_guard<std::mutex> g(q.lock);
    q.quit = true;
    q.quitCode = exitCode;
  }
  Notify(t_owner.queue, QS_POSTMESSAGE);
}

// ---- reading -----------------------------------------------------------------------------

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
  Queue& q = OwnQueue();
  const DWORD mask = MaskOf(removeMsg);
  if (Retrieve(q, msg, hwnd, filterMin, filterMax, (removeMsg & PM_REMOVE) != 0, mask)) return TRUE;
  // Nothing yet: let the thread's other event loop deliver what is ready (input, and the
  // exposures that become paints), then look again. A look at posted messages alone
  // (PM_QS_POSTMESSAGE) has nothing to gain from that loop, which posts none, and skips it:
  // running it cost a background pass's stop, which drops the completion messages so, a
  // tenth of the workspace's opening.
  if (!(mask & (QS_INPUT | QS_PAINT))) return FALSE;
  std::function<void(DWORD)> wait;
  {
    std::lock_guard<std::mutex> g(q.lock);
    wait = q.wait;
  }
  if (!wait) return FALSE;
  wait(0);
  return Retrieve(q, msg, hwnd, filterMin, filterMax, (removeMsg & PM_REMOVE) != 0, mask) ? TRUE : FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (hwnd && hwnd != kThreadOnly && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  Queue& q = OwnQueue();
  for (;;) {
    const uint64_t seen = Serial(q);
    MSG m{};
    if (Retrieve(q, &m, hwnd, filterMin, filterMax, true, QS_ALLINPUT)) {
      if (msg) *msg = m;
      return m.message == WM_QUIT ? FALSE : TRUE;
    }
    WaitForChange(q, seen, TimeoutToNextTimer(q, INFINITE));
  }
}

BOOL WaitMessage() {
  Queue& q = OwnQueue();
  for (;;) {
    HandleSentMessages(q);
    uint64_t seen;
    {
      std::lock_guard<std::mutex> g(q.lock);
      if (q.newBits || DueTimer(q, nullptr, SteadyMs())) return TRUE;
      seen = q.serial;
    }
    WaitForChange(q, seen, TimeoutToNextTimer(q, INFINITE));
    std::lock_guard<std::mutex> g(q.lock);
    if (q.serial != seen) continue;
    return TRUE;  // woken (a repaint, a signalled object) or a timer came due
  }
}

DWORD KxMsgWait(DWORD wakeMask, DWORD timeoutMs, const std::function<bool()>& ready) {
  Queue& q = OwnQueue();
  const int64_t deadline = timeoutMs == INFINITE ? INT64_MAX : SteadyMs() + timeoutMs;
  for (;;) {
    HandleSentMessages(q);
    if (ready && ready()) return 1;
    uint64_t seen;
    {
      std::lock_guard<std::mutex> g(q.lock);
      DWORD bits = q.newBits;
      if (DueTimer(q, nullptr, SteadyMs())) bits |= QS_TIMER;
      if (bits & wakeMask) return 0;
      seen = q.serial;
    }
    if ((wakeMask & QS_PAINT) && (CurrentBits(q) & QS_PAINT)) return 0;
    const int64_t now = SteadyMs();
    if (now >= deadline) return WAIT_TIMEOUT;
    DWORD limit = deadline == INT64_MAX ? INFINITE : static_cast<DWORD>(deadline - now);
    if (wakeMask & QS_TIMER) limit = TimeoutToNextTimer(q, limit);
    WaitForChange(q, seen, limit);
  }
}

DWORD GetQueueStatus(UINT flags) {
  Queue& q = OwnQueue();
  const DWORD current = CurrentBits(q) & flags;
  std::lock_guard<std::mutex> g(q.lock);
  const DWORD added = q.newBits & current;
  q.newBits &= ~flags;
  return (current << 16) | added;
}

LONG GetMessageTime() { return static_cast<LONG>(t_lastTime); }

DWORD GetMessagePos() {
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(t_lastPos.x), static_cast<WORD>(t_lastPos.y)));
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    // Only a procedure that belongs to a live timer of that window is called.
    std::shared_ptr<Queue> q = t_owner.queue;
    TIMERPROC proc = nullptr;
    if (q) {
      std::lock_guard<std::mutex> g(q->lock);
      for (const Timer& t : q->timers)
        if (t.hwnd == msg->hwnd && t.id == msg->wParam && reinterpret_cast<LPARAM>(t.proc) == msg->lParam)
          proc = t.proc;
    }
    if (proc) proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  return CallProc(*msg);
}

// ---- sending -----------------------------------------------------------------------------

namespace {

// Queues a sent message on the target's thread; null result when the target is gone.
std::shared_ptr<SentMessage> SendAcross(const Window& w, const MSG& m, bool notify) {
  std::shared_ptr<Queue> target = QueueOf(w.threadId);
  if (!target) return nullptr;
  auto s = std::make_shared<SentMessage>();
  s->msg = m;
  s->notify = notify;
  if (!notify) {
    OwnQueue();
    s->replyTo = t_owner.queue;
  }
  {
    std::lock_guard<std::mutex> g(target->lock);
    if (target->closed) return nullptr;
    target->sent.push_back(s);
  }
  Notify(target, QS_SENDMESSAGE);
  return s;
}

// Waits for the answer, handling messages sent to this thread meanwhile.
bool AwaitReply(const std::shared_ptr<SentMessage>& s, int64_t deadline) {
  Queue& self = OwnQueue();
  for (;;) {
    HandleSentMessages(self);
    std::unique_lock<std::mutex> g(self.lock);
    if (s->done) return true;
    if (!self.sent.empty()) continue;
    const uint64_t seen = self.serial;
    auto changed = [&] { return s->done || !self.sent.empty() || self.serial != seen; };
    if (deadline == INT64_MAX) {
      self.arrived.wait(g, changed);
    } else {
      const int64_t left = deadline - SteadyMs();
      if (left <= 0) return false;
      self.arrived.wait_for(g, std::chrono::milliseconds(left), changed);
    }
  }
}

}  // namespace

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window w{};
  if (!LookupWindow(hwnd, w)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  MSG m{hwnd, msg, wParam, lParam, NowMs(), {0, 0}};
  if (w.threadId == GetCurrentThreadId()) return CallProc(m);
  std::shared_ptr<SentMessage> s = SendAcross(w, m, false);
  if (!s) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  AwaitReply(s, INT64_MAX);
  std::lock_guard<std::mutex> g(t_owner.queue->lock);
  return s->result;
}

BOOL SendNotifyMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window w{};
  if (!LookupWindow(hwnd, w)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  MSG m{hwnd, msg, wParam, lParam, NowMs(), {0, 0}};
  if (w.threadId == GetCurrentThreadId()) {
    CallProc(m);
    return TRUE;
  }
  if (!SendAcross(w, m, true)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return TRUE;
}

LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            DWORD_PTR* result) {
  (void)flags;
  Window w{};
  if (!LookupWindow(hwnd, w)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  MSG m{hwnd, msg, wParam, lParam, NowMs(), {0, 0}};
  if (w.threadId == GetCurrentThreadId()) {
    const LRESULT r = CallProc(m);
    if (result) *result = static_cast<DWORD_PTR>(r);
    return TRUE;
  }
  std::shared_ptr<SentMessage> s = SendAcross(w, m, false);
  if (!s) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!AwaitReply(s, SteadyMs() + timeoutMs)) {
    SetLastError(ERROR_TIMEOUT);
    return 0;
  }
  std::lock_guard<std::mutex> g(t_owner.queue->lock);
  if (result) *result = static_cast<DWORD_PTR>(s->result);
  return TRUE;
}

BOOL InSendMessage() { return t_inSend && !t_inSend->notify ? TRUE : FALSE; }

DWORD InSendMessageEx(LPVOID) {
  if (!t_inSend) return ISMEX_NOSEND;
  DWORD r = t_inSend->notify ? ISMEX_NOTIFY : ISMEX_SEND;
  if (t_inSend->replied) r |= ISMEX_REPLIED;
  return r;
}

BOOL ReplyMessage(LRESULT result) {
  if (!t_inSend || t_inSend->notify) return FALSE;
  if (!t_inSend->replied) {
    t_inSend->replied = true;
    Reply(t_inSend, result);
  }
  return TRUE;
}

// ---- timers ------------------------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  std::shared_ptr<Queue> q;
  if (hwnd) {
    Window w{};
    if (!LookupWindow(hwnd, w) || !(q = QueueOf(w.threadId))) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
  } else {
    OwnQueue();
    q = t_owner.queue;
  }
  elapseMs = std::clamp<UINT>(elapseMs, 10u, 0x7FFFFFFFu);  // USER_TIMER_MINIMUM / MAXIMUM
  {
    std::lock_guard<std::mutex> g(q->lock);
    auto it = std::find_if(q->timers.begin(), q->timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id && (hwnd || id); });
    if (!hwnd && it == q->timers.end()) {
      Registry& r = registry();
      std::lock_guard<std::mutex> rg(r.lock);
      id = r.nextTimerId++;
    }
    Timer t{hwnd, id, elapseMs, proc, SteadyMs() + elapseMs};
    if (it != q->timers.end()) *it = t;
    else q->timers.push_back(t);
  }
  Notify(q, 0);  // a waiting thread recomputes its time-out
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::shared_ptr<Queue> q;
  if (hwnd) {
    Window w{};
    if (!LookupWindow(hwnd, w) || !(q = QueueOf(w.threadId))) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
  } else {
    q = t_owner.queue;
    if (!q) return FALSE;
  }
  std::lock_guard<std::mutex> g(q->lock);
  auto it = std::find_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == q->timers.end()) return FALSE;
  q->timers.erase(it);
  return TRUE;
}

// ---- hooks -------------------------------------------------------------------------------

void KxSetQueueWakeHandler(DWORD threadId, std::function<void()> wake) {
  if (threadId == GetCurrentThreadId()) OwnQueue();
  std::shared_ptr<Queue> q = QueueOf(threadId);
  if (!q) return;
  std::lock_guard<std::mutex> g(q->lock);
  q->wake = std::move(wake);
}

void KxSetQueueWaitHandler(DWORD threadId, std::function<void(DWORD)> wait) {
  if (threadId == GetCurrentThreadId()) OwnQueue();
  std::shared_ptr<Queue> q = QueueOf(threadId);
  if (!q) return;
  std::lock_guard<std::mutex> g(q->lock);
  q->wait = std::move(wait);
}

void KxWakeQueue(DWORD threadId) {
  std::shared_ptr<Queue> q = QueueOf(threadId);
  if (!q) return;
  std::function<void()> wake;
  {
    std::lock_guard<std::mutex> g(q->lock);
    q->woken = true;
    ++q->serial;
    q->arrived.notify_all();
    if (threadId != GetCurrentThreadId()) wake = q->wake;
  }
  if (wake) wake();
}

void KxSetWindowHooks(const KxWindowHooks& hooks) {
  Registry& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  r.hooks = hooks;
}
