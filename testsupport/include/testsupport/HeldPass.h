// A full pass held open on the background thread, as a view's full-quality drawing that
// is still running when a command comes: it reads what the probe reads when it starts and
// again once a stop is requested (or after 20 s), and notes whether that changed while it
// ran. A command that changes what the views' passes draw stops them first, so that the
// pass ends before the change and sees none. Header only: for the test programs that link
// the raster core.
#pragma once

#include <rastercore/TI_Multithread.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>

namespace kxtest {

class HeldPass {
 public:
  explicit HeldPass(std::function<std::string()> probe) : m_probe(std::move(probe)) {}
  ~HeldPass() { End(); }
  HeldPass(const HeldPass&) = delete;
  HeldPass& operator=(const HeldPass&) = delete;

  // Starts the pass and waits until it runs on the worker. Of several waiting passes only
  // the newest runs: the views' passes still waiting end first.
  bool Start() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!TI_Multithread::IsIdle() && std::chrono::steady_clock::now() < end) {
      TI_Multithread().StopBackgroundWait(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_mt.Enable();
    m_mt.Calc(&HeldPass::Pass, this);
    while (!m_entered && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_entered;
  }
  // A pass the command did not stop ends here.
  void End() { m_mt.StopBackgroundWait(0); }
  bool ChangedWhileDrawn() const { return m_changed; }

 private:
  static bool Pass(void* data, int pass) {
    auto* held = static_cast<HeldPass*>(data);
    if (pass != 1) return true;
    const std::string before = held->m_probe();
    held->m_entered = true;
    TI_Multithread mt;
    mt.Enable();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!mt.InterruptRequest(0) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    held->m_changed = held->m_probe() != before;
    return true;
  }

  std::function<std::string()> m_probe;
  TI_Multithread m_mt;
  std::atomic<bool> m_entered{false}, m_changed{false};
};

}  // namespace kxtest
