// Periodic cine timer: at every period it calls a plain callback or posts a message to a
// window. All timers of the process share one timer resolution period, begun with the
// first running timer and ended with the last. Start, change and stop it from one thread
// (the user-interface thread); the ticks arrive on the timer's own thread.
#pragma once

#include <win32/types.h>

#include <cstdint>

class CMultimediaTimer {
 public:
  using Callback = void (*)(uint32_t data);

  CMultimediaTimer() = default;
  CMultimediaTimer(const CMultimediaTimer&) = delete;
  ~CMultimediaTimer() { DestroyTimer(); }
  // Copies the five fields (the id included); starts nothing.
  CMultimediaTimer& operator=(const CMultimediaTimer& other);

  // (Re)starts the timer: a tick every `delay` ms calls `callback` (a Callback, may be null)
  // with data, or else posts message to window with lParam = data. True when it runs.
  bool SetTimerCallback(HWND window, unsigned message, unsigned long data, unsigned delay, void* callback);
  // Restarts a running timer with a new delay; false on a stopped one.
  bool UpdateDelay(unsigned delay);
  // Stops the timer, waiting for a tick being delivered.
  void DestroyTimer();
  uint16_t GetID() const { return m_wTimerID; }
  static int GetTimerCount() { return s_nTimerCount; }

  static int s_nTimerCount;
  static unsigned int s_wTimerRes;

 protected:
  static void TimeProc(UINT id, UINT message, DWORD_PTR user, DWORD_PTR reserved1, DWORD_PTR reserved2);
  bool BeginPeriod();
  bool EndPeriod();

 private:
  uint16_t m_wTimerID = 0;
  uint32_t m_dwData = 0;
  HWND m_hWnd = nullptr;
  uint32_t m_uMessage = 0;
  Callback m_pCallback = nullptr;
};
