// Two-pass background computation shared by the whole process: a quick pass at once on
// the calling thread and a full pass on a worker thread, under one process-wide lock,
// interruptible from anywhere. Of several requests only the newest full pass runs.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TI_Multithread {
 public:
  using Callback = bool (*)(void* data, int pass);

  TI_Multithread();
  TI_Multithread(const TI_Multithread& other);
  // Waits for the full passes this object started: they read its callback and data.
  virtual ~TI_Multithread();
  TI_Multithread& operator=(const TI_Multithread& other);

  void Enable() { enabled = true; }
  void Disable() { enabled = false; }
  void SetDebugMode(bool on) { debugMode = on; }

  // Pass 0 of fn at once on this thread, then pass 1 on a worker (when background
  // passes are enabled). Pending completion messages (1036) of this thread are dropped.
  void Calc(Callback fn, void* data);
  // Requests an interrupt and waits until no pass runs; the request stays set until the
  // next Calc or SetInterruptRequest(false).
  void StopBackgroundWait(int site);
  void SetBgEnabled(bool on);
  static bool IsBgEnabled() { return s_bg_enabled; }
  bool InterruptRequest(int site);
  void SetInterruptRequest(bool on);
  bool IsBGAlive();
  // No background pass waits or runs: what the passes wrote may be read (a pass started
  // later by this thread's Calc excepted).
  static bool IsIdle();
  void Report();
  // The background pass's body, run on the calling thread.
  void CalcSlow();

  static constexpr unsigned kCompletionMessage = 0x0400 + 12;  // WM_USER + 12

 protected:
  // Read by the worker while the owning thread may change them.
  std::atomic<bool> debugMode;
  std::atomic<bool> enabled;
  Callback callback;
  void* userData;

  static std::recursive_mutex& s_cs();
  static std::atomic<bool> s_interrupt_request;
  static std::atomic<bool> s_bg_enabled;
  static std::atomic<bool> s_bg_alive;
  static std::atomic<int> s_counter;
  static std::atomic<bool> s_initialized;

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  void RemoveCompletionMessages();
  void JoinFinishedWorkers(bool all);
  std::mutex m_workersLock;
  std::vector<Worker> m_workers;
};
