// The worker threads of the zoom kernels: a small pool that hands out chunks of lines
// through a shared counter. The calling thread works too and waits only for chunks that
// are running, never for helpers that have not started, so a loaded machine slows a zoom
// down gracefully instead of stalling it at a barrier.
#include "TI_ZoomImpl.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include <omp.h>

namespace TI_ZoomImpl {

namespace {

struct Job {
  const std::function<void(int)>* body = nullptr;
  int chunks = 0;
  int helpers = 0;                // helper threads wanted
  std::atomic<int> joined{0};     // helper threads that took part
  std::atomic<int> next{0};       // next chunk to hand out
  std::atomic<int> finished{0};   // chunks done
};

thread_local bool insideChunk = false;

// Takes chunks until none is left; the one that finishes the last chunk wakes the caller.
void Work(Job& job) {
  insideChunk = true;
  for (int k = job.next.fetch_add(1); k < job.chunks; k = job.next.fetch_add(1)) {
    (*job.body)(k);
    if (job.finished.fetch_add(1) + 1 == job.chunks) job.finished.notify_all();
  }
  insideChunk = false;
}

class Pool {
public:
  // Runs the job with up to job.helpers helpers; false when another caller holds the
  // pool (the caller then runs the chunks itself).
  bool Run(const std::shared_ptr<Job>& job) {
    std::unique_lock<std::mutex> busy(busy_, std::try_to_lock);
    if (!busy.owns_lock()) return false;
    {
      std::lock_guard<std::mutex> lock(m_);
      while (static_cast<int>(workers_.size()) < job->helpers)
        workers_.emplace_back([this, id = static_cast<int>(workers_.size())] { Loop(id); });
      job_ = job;
      ++generation_;
      published_.store(generation_, std::memory_order_release);
    }
    if (sleepers_.load(std::memory_order_acquire) > 0) wake_.notify_all();
    Work(*job);
    // The chunks still running are short: watch them a while before sleeping.
    const auto until = std::chrono::steady_clock::now() + kAwake;
    while (job->finished.load(std::memory_order_acquire) < job->chunks && std::chrono::steady_clock::now() < until)
      for (int i = 0; i < 8 && job->finished.load(std::memory_order_acquire) < job->chunks; ++i) Pause();
    for (int f = job->finished.load(); f < job->chunks; f = job->finished.load()) job->finished.wait(f);
    std::lock_guard<std::mutex> lock(m_);
    job_.reset();
    return true;
  }

private:
  // A helper that finished a job watches for the next one for a short while before it
  // sleeps: displays zoom frame after frame, and waking a sleeping thread costs more than
  // a small zoom itself.
  static constexpr auto kAwake = std::chrono::microseconds(300);

  void Loop([[maybe_unused]] int id) {
    uint64_t seen = 0;
    for (;;) {
      if (!Watch(seen)) {
        std::unique_lock<std::mutex> lock(m_);
        sleepers_.fetch_add(1, std::memory_order_acq_rel);
        wake_.wait(lock, [&] { return generation_ != seen && job_; });
        sleepers_.fetch_sub(1, std::memory_order_acq_rel);
      }
      std::shared_ptr<Job> job;
      {
        std::lock_guard<std::mutex> lock(m_);
        const bool fresh = generation_ != seen;
        seen = generation_;
        if (!fresh || !job_) continue;  // the job ended before this helper came
        job = job_;
      }
      if (job->joined.fetch_add(1) < job->helpers) Work(*job);
    }
  }

  // True when a job newer than `seen` is published within the awake time.
  bool Watch(uint64_t seen) const {
    const auto until = std::chrono::steady_clock::now() + kAwake;
    for (;;) {
      for (int i = 0; i < 8; ++i) {
        if (published_.load(std::memory_order_acquire) != seen) return true;
        Pause();
      }
      if (std::chrono::steady_clock::now() >= until) return false;
    }
  }

  // Gives the processor to any other thread that is ready, so that watching costs little
  // on a loaded machine and nothing on an idle one.
  static void Pause() { std::this_thread::yield(); }

  std::mutex busy_;  // one caller at a time
  std::mutex m_;
  std::condition_variable wake_;
  std::vector<std::thread> workers_;  // never joined: the pool lives as long as the process
  std::shared_ptr<Job> job_;
  uint64_t generation_ = 0;
  std::atomic<uint64_t> published_{0};  // generation_, read without the lock by watching helpers
  std::atomic<int> sleepers_{0};        // helpers waiting on wake_
};

Pool& ThePool() {
  static Pool* pool = new Pool();  // never destroyed: its threads may still sleep at exit
  return *pool;
}

}  // namespace

int ZoomThreads() {
#if defined(_OPENMP)
  return omp_get_max_threads();
#else
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n > 8 ? 8 : n);
#endif
}

void RunChunks(int chunks, int threads, const std::function<void(int)>& body) {
  if (chunks <= 0) return;
  auto job = std::make_shared<Job>();
  job->body = &body;
  job->chunks = chunks;
  job->helpers = std::min(threads, chunks) - 1;
  if (job->helpers <= 0 || insideChunk || !ThePool().Run(job)) {
    for (int k = 0; k < chunks; ++k) body(k);
  }
}

}  // namespace TI_ZoomImpl
