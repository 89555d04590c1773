// Multimedia timer services: a resolution period shared by the process and periodic
// timers, each on its own steady-clock thread. timeKillEvent waits for a callback
// that is running (unless called from that callback itself).
#pragma once

#include <win32/types.h>

using MMRESULT = UINT;
#define TIMERR_NOERROR 0
#define TIMERR_NOCANDO 97
#define MMSYSERR_INVALPARAM 11

#define TIME_PERIODIC 0x0001
#define TIME_CALLBACK_FUNCTION 0x0000

struct TIMECAPS {
  UINT wPeriodMin;
  UINT wPeriodMax;
};
using LPTIMECAPS = TIMECAPS*;

using LPTIMECALLBACK = void (*)(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1, DWORD_PTR reserved2);

MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT size);
// Periods nest: each begin needs its end with the same resolution (1 .. wPeriodMax).
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);
// Number of resolution periods currently begun and not ended.
int KxActiveTimePeriods();
// Non-zero timer id, or 0 when refused (delay 0 or above wPeriodMax, null
// callback, or flags without TIME_PERIODIC).
MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
MMRESULT timeKillEvent(UINT timerId);
