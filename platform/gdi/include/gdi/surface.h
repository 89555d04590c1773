// Window surfaces for the window layer: device contexts that draw into a window's own
// DIB section (24 bits a pixel for windows, 32 for printed pages), limited by a system clip rectangle that no clipping call of the
// caller can widen, and the hooks through which GetDC/ReleaseDC of a window reach the
// window layer.
#pragma once

#include <gdi/types.h>

// A context drawing into `surface` (a DIB section that stays selected for the context's
// life; several such contexts may share one surface) with device origin (originX,
// originY) of the surface as logical (0, 0), limited to systemClip (surface pixels). It
// reports OBJ_DC and refuses other bitmaps; GetDeviceCaps answers 32 bits a pixel, the
// display's depth, whatever the surface holds. Freed with DeleteDC.
HDC KxCreateSurfaceDC(HBITMAP surface, int originX, int originY, const RECT* systemClip);
// Moves the origin and system clip of such a context (BeginPaint of another window).
BOOL KxSetSurfaceDCClip(HDC dc, int originX, int originY, const RECT* systemClip);

// GetDC(hwnd)/GetWindowDC/ReleaseDC(hwnd, dc) for a non-null window go to these hooks
// when the window layer has installed them; a null window keeps the screen context.
struct KxWindowDcHooks {
  HDC (*getDC)(HWND window) = nullptr;
  HDC (*getWindowDC)(HWND window) = nullptr;
  int (*releaseDC)(HWND window, HDC dc) = nullptr;
};
void KxSetWindowDcHooks(const KxWindowDcHooks& hooks);
HDC GetWindowDC(HWND window);

// The drawing layer makes a Qt application for its fonts when the process has none; the
// window layer installs a maker of a widget application in its place.
void KxSetGuiApplicationMaker(void (*make)());
