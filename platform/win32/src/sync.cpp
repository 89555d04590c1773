/*
 * Implements events, semaphores, mutexes, threads, waits and critical sections on C++ and pthread
 * primitives. A handle leads to a Waitable; a wait tries to take its objects under the state lock
 * and, failing that, registers a Waiter with them and sleeps. A change that can satisfy a wait is
 * made under the same lock and wakes the waiters, which then try again; a wake-up by itself hands
 * nothing over. Named objects are found through a table of weak references with its own lock,
 * taken before the state lock where both are needed. Critical sections stand apart, each on its
 * own pthread mutex.
 */
#include <win32/errors.h>
#include <win32/messages.h>
#include <win32/sync.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Every state change of every waitable object happens under this one lock: a wait for
// several objects then sees and takes them atomically, which "wait all" needs.
std::mutex& StateLock() {
  static std::mutex* m = new std::mutex;  // outlives threads still running at exit
  return *m;
}

// Lives on the waiting thread's stack while the objects' lists hold raw pointers to it, so a wait
// must unregister it before returning.
struct Waiter {
  std::condition_variable cv;
  // Set under the state lock by WakeWaiters and cleared before each sleep; the sleep tests it, so
  // a spurious wake-up of cv just sleeps on.
  bool woken = false;
  DWORD queueThread = 0;  // a message wait: its queue is woken instead
};

class Waitable : public KxKernelObject {
 public:
  ~Waitable() override;
  // Both called with the state lock held, for the waiting thread tid.
  virtual bool Ready(DWORD tid) const = 0;
  // Takes the object; answers true when it was an abandoned mutex.
  virtual bool Take(DWORD tid) = 0;
  // Needs the state lock. It wakes every registered waiter, because only the waiter can tell
  // whether its whole wait is now met; one that finds nothing to take sleeps again.
  void WakeWaiters() {
    for (Waiter* w : waiters) {
      w->woken = true;
      if (w->queueThread) KxWakeQueue(w->queueThread);
      else w->cv.notify_one();
    }
  }
  std::vector<Waiter*> waiters;
  // Empty for an unnamed object. CreateNamed sets it before the object enters the table, and
  // ~Waitable uses it to find the entry.
  std::string name;
};

class EventObject : public Waitable {
 public:
  EventObject(bool manual, bool signalled) : manual(manual), signalled(signalled) {}
  bool Ready(DWORD) const override { return signalled; }
  bool Take(DWORD) override {
    // An auto-reset event lets one wait through per SetEvent: the first waiter to take it clears
    // it and the others find it unsignalled. A manual one stays on for all until ResetEvent.
    if (!manual) signalled = false;
    return false;
  }
  const bool manual;
  bool signalled;
};

class SemaphoreObject : public Waitable {
 public:
  SemaphoreObject(LONG count, LONG maximum) : count(count), maximum(maximum) {}
  bool Ready(DWORD) const override { return count > 0; }
  bool Take(DWORD) override {
    // Relies on Ready having been true in the same hold of the state lock; otherwise count could
    // fall below 0.
    --count;
    return false;
  }
  LONG count;
  const LONG maximum;
};

class MutexObject;

// The mutexes a thread owns, abandoned when the thread ends still owning them.
struct OwnedMutexes {
  DWORD tid = GetCurrentThreadId();
  // Weak, so that owning a mutex does not keep it alive once its handles are closed.
  std::vector<std::weak_ptr<MutexObject>> list;
  ~OwnedMutexes();
};
thread_local OwnedMutexes t_owned;

class MutexObject : public Waitable, public std::enable_shared_from_this<MutexObject> {
 public:
  // The owner finds its own mutex ready, so it can wait for it again without blocking itself.
  bool Ready(DWORD tid) const override { return owner == 0 || owner == tid; }
  // Must run on the thread that tid names, because t_owned is the calling thread's list. The
  // object must already belong to a shared_ptr, or weak_from_this gives an empty reference and the
  // mutex could not be abandoned later.
  bool Take(DWORD tid) override {
    if (owner == tid) {
      // A repeated take only counts up: the list keeps one entry per ownership, and ReleaseMutex
      // must be called as often as the mutex was taken.
      ++recursion;
      return false;
    }
    owner = tid;
    recursion = 1;
    t_owned.list.push_back(weak_from_this());
    // Abandonment is reported once, to the first new owner; later takes see an ordinary mutex.
    bool wasAbandoned = abandoned;
    abandoned = false;
    return wasAbandoned;
  }
  DWORD owner = 0;
  LONG recursion = 0;
  bool abandoned = false;
};

OwnedMutexes::~OwnedMutexes() {
  // One of these may turn out to be the last reference, and ~Waitable of a named mutex takes the
  // names lock, which must not happen under the state lock.
  std::vector<std::shared_ptr<MutexObject>> held;  // released after the lock
  std::lock_guard<std::mutex> g(StateLock());
  for (auto& weak : list) {
    held.push_back(weak.lock());
    MutexObject* m = held.back().get();
    if (!m || m->owner != tid) continue;
    m->owner = 0;
    m->recursion = 0;
    m->abandoned = true;
    m->WakeWaiters();
  }
}

class ThreadObject : public Waitable {
 public:
  bool Ready(DWORD) const override { return done; }
  // Nothing is used up: an ended thread stays signalled for every later wait.
  bool Take(DWORD) override { return false; }
  std::condition_variable stateChanged;  // start-up and resume, under the state lock
  // 0 until ThreadMain has begun; StartThread waits for it to change, so a handle it returns has
  // both ids filled in.
  DWORD tid = 0;
  pid_t nativeTid = 0;
  bool done = false;
  DWORD exitCode = STILL_ACTIVE;
  DWORD suspendCount = 0;
  int priority = THREAD_PRIORITY_NORMAL;
};

// Named objects of the process; an entry lives while its object has an open handle.
struct Names {
  // Lock order: this one first, then the state lock, as when CreateNamed makes an initially owned
  // mutex. The last reference to a named object must therefore not be dropped under the state
  // lock, since ~Waitable locks this.
  std::mutex lock;
  std::map<std::string, std::weak_ptr<Waitable>> objects;
};
Names& names() {
  static Names* n = new Names;
  return *n;
}

Waitable::~Waitable() {
  if (name.empty()) return;
  Names& n = names();
  std::lock_guard<std::mutex> g(n.lock);
  auto it = n.objects.find(name);
  // By now the dying object's own entry has expired. An entry that has not belongs to a new object
  // created under the same name in the meantime, and must stay.
  if (it != n.objects.end() && it->second.expired()) n.objects.erase(it);
}

// Finds or makes the object in one hold of the names lock, so two threads creating the same name
// end up sharing one object. When it exists, make is not called and the caller's initial state,
// count or ownership has no effect.
template <class T>
HANDLE CreateNamed(LPCSTR name, const std::function<std::shared_ptr<T>()>& make) {
  if (!name || !*name) {
    HANDLE h = KxRegisterHandle(make());
    SetLastError(ERROR_SUCCESS);
    return h;
  }
  // If the other handles close meanwhile, this is the last reference; releasing it under g would
  // have ~Waitable lock the same non-recursive mutex again and hang.
  std::shared_ptr<Waitable> existing;  // destroyed after the names lock is released
  std::shared_ptr<T> object;
  Names& n = names();
  std::lock_guard<std::mutex> g(n.lock);
  auto it = n.objects.find(name);
  if (it != n.objects.end() && (existing = it->second.lock())) {
    // All kinds share one table: creating a mutex under the name of a live event fails here.
    object = std::dynamic_pointer_cast<T>(existing);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    HANDLE h = KxRegisterHandle(object);
    // Set after the registration, so that nothing done there can replace the code callers use to
    // tell an opened object from a new one.
    SetLastError(ERROR_ALREADY_EXISTS);
    return h;
  }
  object = make();
  object->name = name;
  n.objects[name] = object;
  HANDLE h = KxRegisterHandle(object);
  SetLastError(ERROR_SUCCESS);
  return h;
}

template <class T>
HANDLE OpenNamed(LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::shared_ptr<Waitable> existing;
  Names& n = names();
  std::lock_guard<std::mutex> g(n.lock);
  auto it = n.objects.find(name);
  if (it == n.objects.end() || !(existing = it->second.lock())) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  auto object = std::dynamic_pointer_cast<T>(existing);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return KxRegisterHandle(object);
}

template <class T>
std::shared_ptr<T> Lookup(HANDLE h) {
  auto object = KxLookupHandleAs<T>(h);
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

// The objects of a wait, looked up and kept alive through it.
struct WaitSet {
  std::vector<std::shared_ptr<Waitable>> held;
  std::shared_ptr<Waitable> alert;
  std::vector<Waitable*> all;  // held and the alert, for (un)registering
  DWORD count = 0;
  bool waitAll = false;

  bool Load(DWORD n, const HANDLE* handles, bool all_, HANDLE alertHandle, bool allowEmpty) {
    // With no handles there must be an alert or the caller's consent (a message wait), or nothing
    // could ever end the wait.
    if ((n == 0 && !alertHandle && !allowEmpty) || n > MAXIMUM_WAIT_OBJECTS || (n && !handles)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    count = n;
    waitAll = all_;
    held.reserve(n);
    for (DWORD i = 0; i < n; ++i) {
      auto object = Lookup<Waitable>(handles[i]);
      if (!object) return false;
      // Taking all would break on a duplicate: a semaphore with count 1 listed twice would be
      // ready both times, then be taken down to -1.
      if (std::find(held.begin(), held.end(), object) != held.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);  // the same object twice
        return false;
      }
      held.push_back(std::move(object));
    }
    if (alertHandle && !(alert = Lookup<Waitable>(alertHandle))) return false;
    for (auto& o : held) all.push_back(o.get());
    if (alert) all.push_back(alert.get());
    return true;
  }

  // Takes what the wait asks for when it is there (state lock held); WAIT_TIMEOUT if not.
  DWORD TryTake(DWORD tid) {
    DWORD result = WAIT_TIMEOUT;
    if (waitAll && count) {
      // Checks everything before taking anything, so a wait for all that cannot finish leaves each
      // object untouched for other threads.
      if (std::all_of(held.begin(), held.end(), [tid](auto& o) { return o->Ready(tid); })) {
        result = WAIT_OBJECT_0;
        // Take stands first in the condition so that every object is taken, even after an
        // abandoned one is found. The lowest abandoned index is reported: if objects 1 and 2 of
        // three were abandoned, the result is WAIT_ABANDONED_0 + 1.
        for (DWORD i = 0; i < count; ++i)
          if (held[i]->Take(tid) && result == WAIT_OBJECT_0) result = WAIT_ABANDONED_0 + i;
      }
    } else {
      // The lowest ready index wins and only that object is taken: with objects 1 and 2 ready, 1
      // is taken and the result is WAIT_OBJECT_0 + 1.
      for (DWORD i = 0; i < count; ++i) {
        if (!held[i]->Ready(tid)) continue;
        result = held[i]->Take(tid) ? WAIT_ABANDONED_0 + i : WAIT_OBJECT_0 + i;
        break;
      }
    }
    // The alert counts only when the objects gave nothing, and answers with the index after the
    // last handle: 3 for a wait on three.
    if (result == WAIT_TIMEOUT && alert && alert->Ready(tid)) {
      alert->Take(tid);
      result = WAIT_OBJECT_0 + count;
    }
    return result;
  }

  void Register(Waiter* w) {
    for (Waitable* o : all) o->waiters.push_back(w);
  }
  void Unregister(Waiter* w) {
    for (Waitable* o : all) {
      auto& list = o->waiters;
      list.erase(std::remove(list.begin(), list.end(), w), list.end());
    }
  }
};

// Loops between trying and sleeping. The state lock is held from a failed try until the sleep
// releases it, so a signal cannot slip in between unnoticed.
DWORD Wait(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds, HANDLE alert) {
  WaitSet set;
  if (!set.Load(count, handles, waitAll, alert, false)) return WAIT_FAILED;
  const DWORD tid = GetCurrentThreadId();
  // Fixed once, so wake-ups that bring nothing do not lengthen the wait. With INFINITE it is
  // computed but not used.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  Waiter waiter;
  bool registered = false;
  std::unique_lock<std::mutex> g(StateLock());
  for (;;) {
    // Tried before the clock is checked, so an object signalled just at the deadline is still
    // taken, and a timeout of 0 makes one try without registering.
    DWORD result = set.TryTake(tid);
    if (result != WAIT_TIMEOUT || milliseconds == 0 ||
        (milliseconds != INFINITE && std::chrono::steady_clock::now() >= deadline)) {
      if (registered) set.Unregister(&waiter);
      return result;
    }
    if (!registered) {
      set.Register(&waiter);
      registered = true;
    }
    waiter.woken = false;
    if (milliseconds == INFINITE)
      waiter.cv.wait(g, [&] { return waiter.woken; });
    else
      waiter.cv.wait_until(g, deadline, [&] { return waiter.woken; });
  }
}

// Runs the thread's procedure; the handle is signalled by the destructor of an object
// made first in the thread, so after every other thread-local object is gone.
struct ThreadEnd {
  std::shared_ptr<ThreadObject> object;
  DWORD exitCode = 0;
  ~ThreadEnd() {
    if (!object) return;
    {
      std::lock_guard<std::mutex> g(StateLock());
      object->exitCode = exitCode;
      object->done = true;
      object->WakeWaiters();
    }
    object.reset();  // outside the lock: may destroy the object when its handles are closed
  }
};

// Passed to the new thread by raw pointer; ThreadMain takes ownership, unless pthread_create fails
// and StartThread deletes it.
struct ThreadStart {
  std::shared_ptr<ThreadObject> object;
  std::function<DWORD()> body;
};

int NiceFor(int priority) {
  switch (priority) {
    case THREAD_PRIORITY_IDLE: return 19;
    case THREAD_PRIORITY_LOWEST: return 10;
    case THREAD_PRIORITY_BELOW_NORMAL: return 5;
    default: return 0;
  }
}

// Priorities of normal and above map to 0 and leave the nice value as it is. On Linux,
// PRIO_PROCESS with a thread id affects that thread alone.
void ApplyPriority(pid_t nativeTid, int priority) {
  int nice = NiceFor(priority);
  if (nice > 0) setpriority(PRIO_PROCESS, static_cast<id_t>(nativeTid), nice);
}

void* ThreadMain(void* arg) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(arg));
  thread_local ThreadEnd end;
  end.object = start->object;
  ThreadObject& self = *start->object;
  // Done before the id is published, so it has finished by the time the creator learns the id.
  KxEnsureMessageQueue();
  const pid_t nativeTid = static_cast<pid_t>(syscall(SYS_gettid));
  {
    std::unique_lock<std::mutex> g(StateLock());
    self.tid = GetCurrentThreadId();
    self.nativeTid = nativeTid;
    // Announced before waiting for the resume; otherwise creating a suspended thread would block
    // StartThread until someone resumed it, with no handle yet to do so.
    self.stateChanged.notify_all();
    self.stateChanged.wait(g, [&] { return self.suspendCount == 0; });
    ApplyPriority(nativeTid, self.priority);
  }
  end.exitCode = start->body();
  return nullptr;
}

HANDLE StartThread(SIZE_T stackSize, DWORD flags, std::function<DWORD()> body, DWORD* threadId) {
  auto object = std::make_shared<ThreadObject>();
  object->suspendCount = (flags & CREATE_SUSPENDED) ? 1 : 0;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // No one joins the thread; its end and exit code are seen through the ThreadObject.
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (stackSize > 0) {
    SIZE_T page = static_cast<SIZE_T>(sysconf(_SC_PAGESIZE));
    // Small requests are raised to a floor, then rounded up to whole pages: above the floor,
    // 100000 bytes with 4096-byte pages become 25 pages, 102400 bytes. A size of 0 keeps the
    // default.
    SIZE_T size = std::max<SIZE_T>(stackSize, PTHREAD_STACK_MIN + 64 * 1024);
    pthread_attr_setstacksize(&attr, (size + page - 1) / page * page);
  }
  auto* start = new ThreadStart{object, std::move(body)};
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, ThreadMain, start);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete start;
    // pthread_create returns its error code instead of setting errno.
    SetLastError(Win32ErrorFromErrno(rc));
    return nullptr;
  }
  DWORD tid;
  {
    std::unique_lock<std::mutex> g(StateLock());
    object->stateChanged.wait(g, [&] { return object->tid != 0; });
    tid = object->tid;
  }
  if (threadId) *threadId = tid;
  return KxRegisterHandle(object);
}

}  // namespace

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
  return CreateNamed<EventObject>(name, std::function<std::shared_ptr<EventObject>()>([&] {
    return std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE);
  }));
}

HANDLE OpenEventA(DWORD, BOOL, LPCSTR name) { return OpenNamed<EventObject>(name); }

BOOL SetEvent(HANDLE event) {
  auto e = Lookup<EventObject>(event);
  if (!e) return FALSE;
  std::lock_guard<std::mutex> g(StateLock());
  e->signalled = true;
  // Wakes auto-reset waiters as well; Take decides which of them gets through.
  e->WakeWaiters();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  auto e = Lookup<EventObject>(event);
  if (!e) return FALSE;
  std::lock_guard<std::mutex> g(StateLock());
  e->signalled = false;
  return TRUE;
}

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCSTR name) {
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateNamed<SemaphoreObject>(name, std::function<std::shared_ptr<SemaphoreObject>()>([&] {
    return std::make_shared<SemaphoreObject>(initialCount, maximumCount);
  }));
}

HANDLE OpenSemaphoreA(DWORD, BOOL, LPCSTR name) { return OpenNamed<SemaphoreObject>(name); }

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount) {
  auto s = Lookup<SemaphoreObject>(semaphore);
  if (!s) return FALSE;
  if (releaseCount <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(StateLock());
  // Written as a subtraction because count + releaseCount could overflow. With maximum 5 and count
  // 3, releasing 3 fails and changes nothing, not even *previousCount.
  if (releaseCount > s->maximum - s->count) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  if (previousCount) *previousCount = s->count;
  s->count += releaseCount;
  s->WakeWaiters();
  return TRUE;
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
  return CreateNamed<MutexObject>(name, std::function<std::shared_ptr<MutexObject>()>([&] {
    auto m = std::make_shared<MutexObject>();
    if (initialOwner) {
      std::lock_guard<std::mutex> g(StateLock());
      // Taken before the mutex enters the table, so no other thread can get it first.
      m->Take(GetCurrentThreadId());
    }
    return m;
  }));
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name) { return OpenNamed<MutexObject>(name); }

BOOL ReleaseMutex(HANDLE mutex) {
  auto m = Lookup<MutexObject>(mutex);
  if (!m) return FALSE;
  std::lock_guard<std::mutex> g(StateLock());
  if (m->owner != GetCurrentThreadId()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  // Only the release matching the first take frees the mutex; after two takes, the first release
  // leaves it owned.
  if (--m->recursion == 0) {
    m->owner = 0;
    m->WakeWaiters();
    // Forget it in the thread's list (compared by owner, so no reference is made here).
    auto& list = t_owned.list;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::weak_ptr<MutexObject>& w) {
                                return w.expired() || (!w.owner_before(m) && !m.owner_before(w));
                              }),
               list.end());
  }
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return Wait(1, &handle, false, milliseconds, nullptr);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  return Wait(count, handles, waitAll != FALSE, milliseconds, nullptr);
}

DWORD KxWaitForObjectsOrAlert(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                              HANDLE alert) {
  return Wait(count, handles, waitAll != FALSE, milliseconds, alert);
}

// Objects go before messages: one that is ready at the start is taken without looking at the
// queue.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask) {
  WaitSet set;
  if (!set.Load(count, handles, waitAll != FALSE, nullptr, true)) return WAIT_FAILED;
  const DWORD tid = GetCurrentThreadId();
  Waiter waiter;
  waiter.queueThread = tid;  // a signalled object wakes the queue, which asks `ready` again
  DWORD taken = WAIT_TIMEOUT;
  {
    std::lock_guard<std::mutex> g(StateLock());
    taken = set.TryTake(tid);
    if (taken != WAIT_TIMEOUT) return taken;
    set.Register(&waiter);
  }
  DWORD r = KxMsgWait(wakeMask, milliseconds, [&] {
    std::lock_guard<std::mutex> g(StateLock());
    // May be asked again after a success; the test keeps a second object from being taken for the
    // same wait.
    if (taken == WAIT_TIMEOUT) taken = set.TryTake(tid);
    return taken != WAIT_TIMEOUT;
  });
  {
    std::lock_guard<std::mutex> g(StateLock());
    set.Unregister(&waiter);
  }
  if (taken != WAIT_TIMEOUT) return taken;  // an object, even when a message came as well
  // A message answers with the index after the last handle, so 2 for two handles and 0 for none.
  if (r == 0) return WAIT_OBJECT_0 + count;
  return WAIT_TIMEOUT;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return StartThread(stackSize, creationFlags, [start, parameter] { return start(parameter); }, threadId);
}

uintptr_t _beginthreadex(void*, unsigned stackSize, unsigned (*start)(void*), void* argument, unsigned initFlag,
                         unsigned* threadId) {
  if (!start) {
    errno = EINVAL;
    return 0;
  }
  DWORD tid = 0;
  HANDLE h = StartThread(stackSize, initFlag, [start, argument] { return static_cast<DWORD>(start(argument)); },
                         &tid);
  // Written on failure too, as 0; CreateThread leaves its threadId untouched then.
  if (threadId) *threadId = tid;
  return reinterpret_cast<uintptr_t>(h);
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
  auto t = Lookup<ThreadObject>(thread);
  if (!t) return FALSE;
  std::lock_guard<std::mutex> g(StateLock());
  if (exitCode) *exitCode = t->exitCode;
  return TRUE;
}

DWORD ResumeThread(HANDLE thread) {
  auto t = Lookup<ThreadObject>(thread);
  if (!t) return static_cast<DWORD>(-1);
  std::lock_guard<std::mutex> g(StateLock());
  DWORD previous = t->suspendCount;
  // Returns the count before the call: 1 for the call that starts a suspended thread, 0 when it
  // was already running. The count stops at 0.
  if (previous > 0 && --t->suspendCount == 0) t->stateChanged.notify_all();
  return previous;
}

DWORD GetThreadId(HANDLE thread) {
  auto t = Lookup<ThreadObject>(thread);
  if (!t) return 0;
  std::lock_guard<std::mutex> g(StateLock());
  return t->tid;
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
  switch (priority) {
    case THREAD_PRIORITY_IDLE: case THREAD_PRIORITY_LOWEST: case THREAD_PRIORITY_BELOW_NORMAL:
    case THREAD_PRIORITY_NORMAL: case THREAD_PRIORITY_ABOVE_NORMAL: case THREAD_PRIORITY_HIGHEST:
    case THREAD_PRIORITY_TIME_CRITICAL:
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  auto t = Lookup<ThreadObject>(thread);
  if (!t) return FALSE;
  std::lock_guard<std::mutex> g(StateLock());
  // Kept even where the nice value does not change, so GetThreadPriority returns what was set.
  t->priority = priority;
  // A suspended thread applies it when it starts; an ended one has nothing to change.
  if (t->suspendCount == 0 && !t->done) ApplyPriority(t->nativeTid, priority);
  return TRUE;
}

int GetThreadPriority(HANDLE thread) {
  auto t = Lookup<ThreadObject>(thread);
  if (!t) return THREAD_PRIORITY_ERROR_RETURN;
  std::lock_guard<std::mutex> g(StateLock());
  return t->priority;
}

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  // Lets the owning thread enter again; each entry needs its own leave.
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&section->mutex, &attr);
  pthread_mutexattr_destroy(&attr);
  section->owningThread = 0;
  section->recursionCount = 0;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD) {
  InitializeCriticalSection(section);
  return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
  pthread_mutex_lock(&section->mutex);
  // Written only after the mutex is held, which is what protects both fields.
  section->owningThread = GetCurrentThreadId();
  ++section->recursionCount;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  if (pthread_mutex_trylock(&section->mutex) != 0) return FALSE;
  section->owningThread = GetCurrentThreadId();
  ++section->recursionCount;
  return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
  // The caller must hold the section. The fields are updated before the unlock, since afterwards
  // another thread may be writing them.
  if (--section->recursionCount == 0) section->owningThread = 0;
  pthread_mutex_unlock(&section->mutex);
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_destroy(&section->mutex); }
