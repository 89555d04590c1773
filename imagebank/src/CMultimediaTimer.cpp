// Periodic cine timer over the multimedia timer services.
#include <imagebank/CMultimediaTimer.h>

#include <win32/messages.h>
#include <win32/mmtimer.h>

#include <algorithm>

// Runs periodic timers that on each tick either call a function or post a window message.
// SetTimerCallback stores the target in the object and hands the object's address to the system,
// and TimeProc gets that address back with each tick. The timers share one system clock
// resolution: the first one opens it through BeginPeriod and the last one to end closes it through
// EndPeriod, with s_nTimerCount deciding which call is due.
int CMultimediaTimer::s_nTimerCount = 0;
// Resolution in milliseconds given to timeBeginPeriod, which timeEndPeriod must get back
// unchanged; 0 means that no period is open.
unsigned int CMultimediaTimer::s_wTimerRes = 0;

CMultimediaTimer& CMultimediaTimer::operator=(const CMultimediaTimer& other) {
  m_wTimerID = other.m_wTimerID;
  m_dwData = other.m_dwData;
  m_hWnd = other.m_hWnd;
  m_uMessage = other.m_uMessage;
  m_pCallback = other.m_pCallback;
  return *this;
}

bool CMultimediaTimer::BeginPeriod() {
  TIMECAPS caps{};
  if (timeGetDevCaps(&caps, sizeof(caps)) != TIMERR_NOERROR) return false;
  // The finest period the device offers, but at least 1 ms: a range from 1 gives 1, a range from 5
  // gives 5.
  const UINT resolution = std::min(std::max(caps.wPeriodMin, 1u), caps.wPeriodMax);
  if (resolution == 0) return false;
  if (timeBeginPeriod(resolution) != TIMERR_NOERROR) return false;
  s_wTimerRes = resolution;
  return true;
}

bool CMultimediaTimer::EndPeriod() {
  if (s_wTimerRes == 0) return false;
  const bool ok = timeEndPeriod(s_wTimerRes) == TIMERR_NOERROR;
  s_wTimerRes = 0;
  return ok;
}

bool CMultimediaTimer::SetTimerCallback(HWND window, unsigned message, unsigned long data, unsigned delay,
                                        void* callback) {
  if (m_wTimerID != 0) DestroyTimer();
  if (s_nTimerCount == 0 && !BeginPeriod()) return false;
  if (delay >= s_wTimerRes) {
    m_hWnd = window;
    m_uMessage = message;
    m_dwData = static_cast<uint32_t>(data);
    m_pCallback = reinterpret_cast<Callback>(callback);
    const MMRESULT id = timeSetEvent(delay, s_wTimerRes, &CMultimediaTimer::TimeProc,
                                     reinterpret_cast<DWORD_PTR>(this), TIME_PERIODIC | TIME_CALLBACK_FUNCTION);
    m_wTimerID = static_cast<uint16_t>(id);
    if (m_wTimerID != 0) ++s_nTimerCount;
  }
  // Closes the period opened above when the delay was too short or timeSetEvent failed and no
  // other timer needs it.
  if (m_wTimerID == 0 && s_nTimerCount == 0) EndPeriod();
  return m_wTimerID != 0;
}

bool CMultimediaTimer::UpdateDelay(unsigned delay) {
  if (m_wTimerID == 0) return false;
  // The arguments go by value, so the stored window and message survive the DestroyTimer call that
  // clears them.
  return SetTimerCallback(m_hWnd, m_uMessage, m_dwData, delay, reinterpret_cast<void*>(m_pCallback));
}

void CMultimediaTimer::DestroyTimer() {
  if (m_wTimerID != 0) {
    if (s_nTimerCount == 1) EndPeriod();
    timeKillEvent(m_wTimerID);
    --s_nTimerCount;
  }
  m_wTimerID = 0;
  m_hWnd = nullptr;
  m_uMessage = 0;
}

void CMultimediaTimer::TimeProc([[maybe_unused]] UINT id, [[maybe_unused]] UINT message, DWORD_PTR user,
                                [[maybe_unused]] DWORD_PTR reserved1, [[maybe_unused]] DWORD_PTR reserved2) {
  auto* timer = reinterpret_cast<CMultimediaTimer*>(user);
  if (!timer) return;
  if (timer->m_pCallback) {
    timer->m_pCallback(timer->m_dwData);
  } else {
    PostMessageA(timer->m_hWnd, timer->m_uMessage, 0, static_cast<LPARAM>(timer->m_dwData));
  }
}
