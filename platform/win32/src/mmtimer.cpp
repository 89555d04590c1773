// Multimedia timers on steady-clock threads.
#include <win32/mmtimer.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr UINT kPeriodMin = 1;
constexpr UINT kPeriodMax = 1000000;

// Held jointly by the registry and the timer's own thread, so it stays alive after its registry
// entry is erased. The mutex guards stop.
struct Timer {
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  std::thread thread;
};

// One mutex guards both maps and nextId. It is not held while a callback runs or a thread is
// joined, so a callback may set or kill timers itself.
struct Registry {
  std::mutex mutex;
  std::map<UINT, std::shared_ptr<Timer>> timers;
  UINT nextId = 1;
  std::map<UINT, int> periods;  // resolution -> begun count
};

// Never destroyed: timers still running at exit must not find it gone.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

void Run(const std::shared_ptr<Timer>& timer, UINT id, UINT delay, LPTIMECALLBACK callback, DWORD_PTR user) {
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::milliseconds(delay);
  auto next = Clock::now() + period;
  std::unique_lock<std::mutex> lock(timer->mutex);
  for (;;) {
    if (timer->wake.wait_until(lock, next, [&] { return timer->stop; })) return;
    // timeKillEvent takes this mutex, so a callback that kills its own timer would deadlock if it
    // were still held.
    lock.unlock();
    callback(id, 0, user, 0, 0);
    lock.lock();
    // Counting from the planned time keeps callback time from adding up as drift. With delay 10
    // and a tick due at 100, a callback ending at 104 leaves the next at 110; one ending at 135
    // moves it to 145.
    next += period;
    // After a long stall the ticks restart from now rather than arriving in a burst.
    const auto now = Clock::now();
    if (next < now) next = now + period;
  }
}

}  // namespace

MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT size) {
  if (!caps || size < sizeof(TIMECAPS)) return MMSYSERR_INVALPARAM;
  caps->wPeriodMin = kPeriodMin;
  caps->wPeriodMax = kPeriodMax;
  return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT period) {
  if (period < kPeriodMin || period > kPeriodMax) return TIMERR_NOCANDO;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  ++r.periods[period];
  return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT period) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.periods.find(period);
  if (it == r.periods.end()) return TIMERR_NOCANDO;
  // Erasing at zero makes an unmatched end fail the lookup above.
  if (--it->second == 0) r.periods.erase(it);
  return TIMERR_NOERROR;
}

int KxActiveTimePeriods() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  int count = 0;
  for (const auto& [resolution, begun] : r.periods) count += begun;
  return count;
}

MMRESULT timeSetEvent(UINT delay, [[maybe_unused]] UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user,
                      UINT flags) {
  if (delay < kPeriodMin || delay > kPeriodMax || !callback || !(flags & TIME_PERIODIC)) return 0;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Ids stay within 16 bits, as callers keep them in a word; skip those in use.
  UINT id = 0;
  for (int tries = 0; tries < 0xFFFF && id == 0; ++tries) {
    const UINT candidate = r.nextId;
    // Wraps from 0xFFFF to 1, so 0 stays free to mean failure.
    r.nextId = r.nextId == 0xFFFF ? 1 : r.nextId + 1;
    if (!r.timers.count(candidate)) id = candidate;
  }
  if (id == 0) return 0;
  auto timer = std::make_shared<Timer>();
  // The registry lock is held until the entry is stored, so a callback that kills its own id at
  // once waits and then finds it.
  timer->thread = std::thread(Run, timer, id, delay, callback, user);
  r.timers.emplace(id, std::move(timer));
  return id;
}

MMRESULT timeKillEvent(UINT timerId) {
  std::shared_ptr<Timer> timer;
  {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.timers.find(timerId);
    if (it == r.timers.end()) return MMSYSERR_INVALPARAM;
    // Of two concurrent kills, only the one that takes the entry goes on to stop the thread.
    timer = std::move(it->second);
    r.timers.erase(it);
  }
  {
    std::lock_guard<std::mutex> lock(timer->mutex);
    // Set under the mutex, so the change cannot slip between the thread's check of stop and its
    // sleep and lose the wake-up.
    timer->stop = true;
  }
  timer->wake.notify_all();
  // Killed from its own callback: the thread ends by itself after the callback returns.
  if (timer->thread.get_id() == std::this_thread::get_id()) {
    timer->thread.detach();
  } else {
    // Waits out a callback in progress.
    timer->thread.join();
  }
  return TIMERR_NOERROR;
}
