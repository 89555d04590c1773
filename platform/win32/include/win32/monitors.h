// Display monitors of the Windows API over the X display: the monitors of the RandR
// extension (their position in root-window pixels, size and physical size), or the whole
// screen when RandR gives none. Without a display there is one default monitor of
// 1920 x 1080 pixels at (0, 0), primary, of unknown physical size.
#pragma once

#include <win32/types.h>

#define MONITORINFOF_PRIMARY 0x00000001
#define CCHDEVICENAME 32

struct MONITORINFO {
  DWORD cbSize;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
};
struct MONITORINFOEXA : MONITORINFO {
  CHAR szDevice[CCHDEVICENAME];
};
using LPMONITORINFO = MONITORINFO*;
using MONITORINFOEX = MONITORINFOEXA;
using LPMONITORINFOEXA = MONITORINFOEXA*;

using MONITORENUMPROC = BOOL (*)(HMONITOR monitor, HDC dc, LPRECT rect, LPARAM data);

// The monitors are asked of the X server at most once a second (and again when DISPLAY
// names another display); KxForgetDisplayMonitors makes the next call ask at once, for a
// caller that knows the display changed (a display server started or stopped).
void KxForgetDisplayMonitors();

// Calls proc for every monitor (intersecting clip, when given) in the display's order,
// until proc returns FALSE. The device context is not used and must be null.
BOOL EnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC proc, LPARAM data);

// Fills a MONITORINFO (cbSize = sizeof(MONITORINFO)) or a MONITORINFOEXA (cbSize =
// sizeof(MONITORINFOEXA), with the monitor's device name). The work area is the monitor
// less what the desktop reserves for its panels. FALSE for an unknown handle or size.
BOOL GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info);
#define GetMonitorInfo GetMonitorInfoA

// The physical size in millimetres of the display device of that name (a szDevice of
// GetMonitorInfoA), as a device context made for it would report it. FALSE when the
// device cannot be reached (no display, unknown name); a device that does not know its
// size reports 0 x 0.
BOOL KxGetDisplayDeviceSizeMM(LPCSTR device, int* widthMM, int* heightMM);

// The EDID block (the monitor's own description of itself: maker, model name, serial...)
// of the display device of that name, as the X server's RandR extension holds it for the
// first of its outputs that has one: the number of bytes copied into the buffer (at most
// size), 0 when the device is known but no output carries an EDID, -1 when the device
// cannot be reached (no display, no RandR 1.5, unknown name).
int KxGetDisplayDeviceEDID(LPCSTR device, unsigned char* buffer, int size);
