// Monitors, system metrics and parameters, system colour brushes and beeps. Part of
// <user/window.h>, which includes it: include that header.
#pragma once

// ---- monitors -----------------------------------------------------------------------
#define MONITOR_DEFAULTTONULL 0x00000000
#define MONITOR_DEFAULTTOPRIMARY 0x00000001
#define MONITOR_DEFAULTTONEAREST 0x00000002
// The flags matter only when the point lies on no monitor: they choose between null, the primary
// monitor and the nearest one.
HMONITOR MonitorFromPoint(POINT pt, DWORD flags);
// A rectangle spanning several monitors belongs to the one it overlaps with the largest area.
HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags);
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);

// ---- system metrics, parameters and colours -----------------------------------------
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
// These four are second names for indices 7, 8, 32 and 33, so a switch that lists both names of a
// pair has duplicate cases and does not compile.
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXMENUSIZE 54
#define SM_CYMENUSIZE 55
#define SM_CXMINIMIZED 57
#define SM_CYMINIMIZED 58
#define SM_CXMAXTRACK 59
#define SM_CYMAXTRACK 60
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72
#define SM_MOUSEWHEELPRESENT 75
// The origin of the box around all monitors; it is negative when a monitor sits left of or above
// the primary one, so -1920 is a valid answer.
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80
#define SM_SAMEDISPLAYFORMAT 81
#define SM_CXFOCUSBORDER 83
#define SM_CYFOCUSBORDER 84
// Far above the other indices, which end at 84, so a table indexed by SM_* values cannot simply
// cover it.
#define SM_REMOTESESSION 0x1000
// Zero is also a valid answer, as for SM_SWAPBUTTON with unswapped buttons, so it does not prove
// failure.
int GetSystemMetrics(int index);

#define SPI_GETBORDER 0x0005
#define SPI_GETKEYBOARDDELAY 0x0016
#define SPI_GETICONTITLELOGFONT 0x001F
#define SPI_GETWORKAREA 0x0030
#define SPI_SETWORKAREA 0x002F
#define SPI_GETNONCLIENTMETRICS 0x0029
#define SPI_GETWHEELSCROLLLINES 0x0068
#define SPI_GETFLATMENU 0x1022
#define SPIF_UPDATEINIFILE 0x0001
#define SPIF_SENDCHANGE 0x0002

// The caller sets cbSize before the query, as it tells which layout the buffer has.
// iPaddedBorderWidth comes last, so a structure without it is a shorter prefix of this one.
struct NONCLIENTMETRICSA {
  UINT cbSize;
  int iBorderWidth;
  int iScrollWidth;
  int iScrollHeight;
  int iCaptionWidth;
  int iCaptionHeight;
  LOGFONTA lfCaptionFont;
  int iSmCaptionWidth;
  int iSmCaptionHeight;
  LOGFONTA lfSmCaptionFont;
  int iMenuWidth;
  int iMenuHeight;
  LOGFONTA lfMenuFont;
  LOGFONTA lfStatusFont;
  LOGFONTA lfMessageFont;
  int iPaddedBorderWidth;
};
using NONCLIENTMETRICS = NONCLIENTMETRICSA;
// The action decides what data points to: a RECT for SPI_GETWORKAREA, a UINT for
// SPI_GETWHEELSCROLLLINES, a NONCLIENTMETRICSA for SPI_GETNONCLIENTMETRICS. The compiler cannot
// check the match.
BOOL SystemParametersInfoA(UINT action, UINT param, PVOID data, UINT winIni);

// COLOR_* and GetSysColor: the system colours of <win32/syscolors.h>.
// A stock brush of the colour (never deleted).
HBRUSH GetSysColorBrush(int index);

// Sounds: MB_OK, MB_ICON* or 0xFFFFFFFF (a simple beep).
BOOL MessageBeep(UINT type);
// Frequency is in hertz: Beep(440, 500) asks for a 440 Hz tone of half a second.
BOOL Beep(DWORD frequency, DWORD durationMs);
