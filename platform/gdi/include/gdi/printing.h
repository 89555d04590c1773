// Printer device contexts of the drawing layer: CreateDC with a driver other than
// "DISPLAY" names a printer (the device is the printer's name, the default printer when
// empty; the output a file that takes its pages in its place; initData its DEVMODEA). The
// window layer makes them (it prints through the print service, user/commdlg.h); without
// it, or without such a printer, CreateDC answers null. A printer context draws into the
// printable area of the page at the printer's resolution: GetDeviceCaps answers that
// resolution (LOGPIXELSX/Y), the printable area (HORZRES, VERTRES, the clip box), the
// whole paper (PHYSICALWIDTH, PHYSICALHEIGHT) and the offset of the printable area on it
// (PHYSICALOFFSETX/Y), all in device pixels, and TECHNOLOGY DT_RASPRINTER.
#pragma once

#include <gdi/types.h>

inline constexpr int TECHNOLOGY = 2;
inline constexpr int PHYSICALWIDTH = 110;
inline constexpr int PHYSICALHEIGHT = 111;
inline constexpr int PHYSICALOFFSETX = 112;
inline constexpr int PHYSICALOFFSETY = 113;
inline constexpr int DT_RASDISPLAY = 1;
inline constexpr int DT_RASPRINTER = 2;

struct DOCINFOA {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;  // a file that takes the pages in place of the printer
  LPCSTR lpszDatatype;
  DWORD fwType;
};
using DOCINFO = DOCINFOA;
inline constexpr int SP_ERROR = -1;

// A print job on the context's printer: StartDocA answers a positive job number, SP_ERROR
// when the printer does not take it. Each page is drawn between StartPage (white paper)
// and EndPage (the page goes to the printer); EndDoc ends the job, AbortDoc drops it.
// Every call out of order, or on a context that is no printer's, answers SP_ERROR.
int StartDocA(HDC dc, const DOCINFOA* info);
int EndDoc(HDC dc);
int StartPage(HDC dc);
int EndPage(HDC dc);
int AbortDoc(HDC dc);
#define StartDoc StartDocA

// ---- for the window layer ----------------------------------------------------------------
// The printer's geometry on a surface context (gdi/surface.h) that draws a printer's page.
struct KxPrinterCaps {
  int dpiX = 96;
  int dpiY = 96;
  int physicalWidth = 0;
  int physicalHeight = 0;
  int offsetX = 0;
  int offsetY = 0;
};
BOOL KxSetPrinterCaps(HDC dc, const KxPrinterCaps& caps);
// CreateDC of a printer, the documents and pages, and the end of a printer context go to
// these hooks; deleteDC is told after the context has left the handle table.
struct KxPrintDcHooks {
  HDC (*createDC)(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devMode) = nullptr;
  int (*startDoc)(HDC dc, const DOCINFOA* info) = nullptr;
  int (*endDoc)(HDC dc) = nullptr;
  int (*startPage)(HDC dc) = nullptr;
  int (*endPage)(HDC dc) = nullptr;
  int (*abortDoc)(HDC dc) = nullptr;
  void (*deleteDC)(HDC dc) = nullptr;
};
void KxSetPrintDcHooks(const KxPrintDcHooks& hooks);
