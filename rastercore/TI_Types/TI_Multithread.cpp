/*
 * Runs a callback in two passes: pass 0 at once on the calling thread, pass 1 on a worker thread.
 * One process-wide recursive lock lets a single thread at a time run a pass, and a shared
 * interrupt flag asks the running one to end early. Calc raises the flag, waits for the lock,
 * clears the flag, runs pass 0 and starts a worker whose CalcSlow runs pass 1. A callback has to
 * poll InterruptRequest for the stop to be quick.
 */
#include <rastercore/TI_Multithread.h>

#include <win32/messages.h>

#include <cstdio>
#include <win32/diagnostics.h>

std::atomic<bool> TI_Multithread::s_interrupt_request{false};
std::atomic<bool> TI_Multithread::s_bg_enabled{true};
std::atomic<bool> TI_Multithread::s_bg_alive{false};
std::atomic<int> TI_Multithread::s_counter{0};
std::atomic<bool> TI_Multithread::s_initialized{false};

// One lock for every pass of every object in the process; never destroyed, since a
// worker may still hold it while statics are torn down at exit.
std::recursive_mutex& TI_Multithread::s_cs() {
  static std::recursive_mutex* cs = new std::recursive_mutex;
  return *cs;
}

TI_Multithread::TI_Multithread() : debugMode(false), enabled(true), callback(nullptr), userData(nullptr) {
  bool expected = false;
  if (s_initialized.compare_exchange_strong(expected, true)) {
    s_cs();
    s_interrupt_request = false;
  }
}

TI_Multithread::TI_Multithread(const TI_Multithread& other) : TI_Multithread() { *this = other; }

// The worker's lambda uses this, so the object must not go before its threads have ended.
TI_Multithread::~TI_Multithread() { JoinFinishedWorkers(true); }

TI_Multithread& TI_Multithread::operator=(const TI_Multithread& other) {
  if (this != &other) {
    debugMode = other.debugMode.load();
    enabled = other.enabled.load();
    callback = other.callback;
    userData = other.userData;
  }
  return *this;
}

void TI_Multithread::RemoveCompletionMessages() {
  MSG m{};
  // Posted messages only: the completion messages are posted, and a look at input would run
  // the window system's event loop at every stop of a pass.
  while (PeekMessageA(&m, nullptr, kCompletionMessage, kCompletionMessage, PM_REMOVE | PM_QS_POSTMESSAGE)) {
  }
}

void TI_Multithread::JoinFinishedWorkers(bool all) {
  std::lock_guard<std::mutex> g(m_workersLock);
  for (auto it = m_workers.begin(); it != m_workers.end();) {
    if (all || it->finished->load()) {
      if (it->thread.joinable()) it->thread.join();
      it = m_workers.erase(it);
    } else {
      ++it;
    }
  }
}

void TI_Multithread::Calc(Callback fn, void* data) {
  if (debugMode) KxDiagnosticAt(KxLevel::Trace, "TI_Multithread:requesting interrupt...\n");
  StopBackgroundWait(3746);

  s_interrupt_request = true;
  // The flag may drop only once the lock is held: by then the earlier pass has returned, while
  // dropping it sooner could hide the request from that pass.
  std::lock_guard<std::recursive_mutex> g(s_cs());
  s_interrupt_request = false;
  if (debugMode) KxDiagnosticAt(KxLevel::Trace, "TI_Multithread:... received.\n");

  callback = fn;
  userData = data;
  if (fn) fn(data, 0);

  if (s_bg_enabled) {
    if (debugMode) KxDiagnosticAt(KxLevel::Trace, "TI_Multithread:now starting bg thread\n");
    // Only finished workers may be joined here. One still waiting for s_cs, which this thread
    // holds, would never end.
    JoinFinishedWorkers(false);
    // Raised under the lock, so an older worker that gets in later sees that a newer one is
    // pending.
    ++s_counter;
    // Shared by the thread and its list entry. It turns true after CalcSlow has released the lock,
    // so joining such a thread does not wait for a pass.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard<std::mutex> wg(m_workersLock);
    m_workers.push_back(Worker{std::thread([this, finished] {
                                 CalcSlow();
                                 *finished = true;
                               }),
                               finished});
  }
}

void TI_Multithread::CalcSlow() {
  if (debugMode) KxDiagnosticAt(KxLevel::Trace, "TI_Multithread:CalcSlow before cs\n");
  std::lock_guard<std::recursive_mutex> g(s_cs());
  // Alive before the count drops, so that a count of 0 with no pass alive means idle.
  s_bg_alive = true;
  // Counted down before any return, so the count stays balanced. After two quick calls it is 2:
  // the first worker in gets 1 and skips its pass, the second gets 0 and runs.
  const int remaining = --s_counter;
  if (enabled && s_interrupt_request) {
    if (debugMode) KxDiagnosticAt(KxLevel::Trace, "InterruptRequest(%d)\n", 9326);
    s_bg_alive = false;
    return;
  }
  if (debugMode) KxDiagnosticAt(KxLevel::Trace, "TI_Multithread:bg thread started\n");
  if (remaining == 0) {
    if (callback) callback(userData, 1);
  } else if (debugMode) {
    KxDiagnosticAt(KxLevel::Trace, "******** s_counter = %d\n", remaining);
  }
  if (debugMode) KxDiagnosticAt(KxLevel::Trace, "TI_Multithread:bg thread terminated\n");
  s_bg_alive = false;
}

// Returns once no other thread holds the lock, that is, when a running pass has ended. The request
// stays raised, so queued workers with enabled set give up too, until Calc or SetInterruptRequest
// clears it.
void TI_Multithread::StopBackgroundWait(int site) {
  if (debugMode) {
    if (site != 0) KxDiagnosticAt(KxLevel::Trace, "StopBackgroundWait(%d)\n", site);
    KxDiagnosticAt(KxLevel::Trace, "TI_Multithread:block requesting interrupt...\n");
  }
  RemoveCompletionMessages();
  s_interrupt_request = true;
  s_cs().lock();
  if (debugMode) KxDiagnosticAt(KxLevel::Trace, "TI_Multithread:block... received.\n");
  s_cs().unlock();
}

void TI_Multithread::SetBgEnabled(bool on) {
  StopBackgroundWait(1);
  s_bg_enabled = on;
}

// Meant to be polled during a pass; with enabled off, requests are ignored and the pass runs to
// its end.
bool TI_Multithread::InterruptRequest(int site) {
  if (!enabled) return false;
  const bool requested = s_interrupt_request;
  if (requested && debugMode && site != 0) KxDiagnosticAt(KxLevel::Trace, "InterruptRequest(%d)\n", site);
  return requested;
}

void TI_Multithread::SetInterruptRequest(bool on) { s_interrupt_request = on; }

bool TI_Multithread::IsBGAlive() { return s_bg_alive; }

bool TI_Multithread::IsIdle() {
  // The count first: a pass that dropped it was alive before, and is seen until it ends.
  return s_counter.load() == 0 && !s_bg_alive.load();
}

void TI_Multithread::Report() {
  if (debugMode) KxDiagnosticAt(KxLevel::Trace, "TI_Multithread: %s", s_bg_alive ? "Bg is alive.\n" : "No bg thread.\n");
}
