// Device contexts: the screen and memory contexts, object selection, saved states,
// attributes, coordinates, clipping, palettes and single pixels.
#include "internal.h"

#include <win32/errors.h>
#include <win32/monitors.h>
#include <gdi/printing.h>
#include <gdi/surface.h>

#include <algorithm>
#include <cstring>

using namespace kxgdi;

namespace {

// Guards both hook sets, the window one and the printer one.
std::mutex g_hooksMutex;
KxWindowDcHooks g_hooks;

// Hands out a copy, so the lock is released before any hook runs. A hook may therefore call back
// into these functions without deadlocking on the mutex.
KxWindowDcHooks WindowDcHooks() {
  std::lock_guard<std::mutex> g(g_hooksMutex);
  return g_hooks;
}

KxPrintDcHooks g_printHooks;

KxPrintDcHooks PrintDcHooks() {
  std::lock_guard<std::mutex> g(g_hooksMutex);
  return g_printHooks;
}

// A document or page call: the hook's answer for a printer context, else an error.
int PrinterCall(HDC handle, int (*hook)(HDC)) {
  auto dc = LookupDc(handle);
  // A context counts as a printer only after KxSetPrinterCaps has marked it; other contexts fail
  // here even when hooks are installed.
  if (!dc || !dc->printer || !hook) {
    SetLastError(ERROR_INVALID_HANDLE);
    return SP_ERROR;
  }
  return hook(handle);
}

// Each selected object is stored twice, as the handle that callers get back and as a shared
// pointer used for drawing; whoever changes one must change the other. Only a memory context
// starts with a bitmap, so a plain screen context has none selected until KxCreateSurfaceDC
// assigns one.
HDC NewDc(bool memory) {
  auto dc = std::make_shared<Dc>();
  dc->memory = memory;
  DcState& s = dc->st;
  s.pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
  s.brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  s.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  s.palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  s.penObj = LookupAs<Pen>(s.pen, Kind::Pen);
  s.brushObj = LookupAs<Brush>(s.brush, Kind::Brush);
  s.fontObj = LookupAs<Font>(s.font, Kind::Font);
  s.paletteObj = LookupAs<Palette>(s.palette, Kind::Palette);
  if (memory) {
    s.bitmap = DefaultBitmap();
    s.bitmapObj = LookupBitmap(s.bitmap);
  }
  return static_cast<HDC>(Register(dc));
}

// The bitmaps referenced by a context's current and saved states.
void ReleaseSelections(Dc& dc) {
  // Each state, current or saved, owns one selection count on its bitmap unless that is a stock
  // one. Dropping all of them lets the bitmap be selected elsewhere again; missing a saved state
  // would leave it blocked.
  auto release = [](DcState& s) {
    if (s.bitmapObj && !s.bitmapObj->stock) --s.bitmapObj->selections;
    s.bitmapObj.reset();
  };
  release(dc.st);
  for (auto& s : dc.saved) release(s);
}

RECT PrimaryMonitor() {
  // The fallback size, which remains if the enumeration reports no primary monitor.
  RECT r{0, 0, 1920, 1080};
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR m, HDC, LPRECT, LPARAM data) -> BOOL {
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        if (GetMonitorInfoA(m, &mi) && (mi.dwFlags & MONITORINFOF_PRIMARY)) {
          *reinterpret_cast<RECT*>(data) = mi.rcMonitor;
          // Returning FALSE ends the enumeration, since the primary monitor has been found.
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&r));
  return r;
}

}  // namespace

// A window is served by the installed hook; without a window, or without a hook, the result is a
// screen context that has no bitmap.
HDC GetDC(HWND window) {
  const KxWindowDcHooks hooks = WindowDcHooks();
  if (window && hooks.getDC) return hooks.getDC(window);
  return NewDc(false);
}

HDC GetWindowDC(HWND window) {
  const KxWindowDcHooks hooks = WindowDcHooks();
  if (window && hooks.getWindowDC) return hooks.getWindowDC(window);
  return NewDc(false);
}

// Must be given the same window as GetDC or GetWindowDC, because that decides whether the hook or
// DeleteDC disposes of the context.
int ReleaseDC(HWND window, HDC dc) {
  const KxWindowDcHooks hooks = WindowDcHooks();
  if (window && hooks.releaseDC) return hooks.releaseDC(window, dc);
  return DeleteDC(dc) ? 1 : 0;
}

// Makes a context that draws on a given bitmap without being a memory context, so SelectObject
// cannot exchange its surface. The selection count keeps the bitmap out of memory contexts until
// DeleteDC gives it back.
HDC KxCreateSurfaceDC(HBITMAP surface, int originX, int originY, const RECT* systemClip) {
  auto b = LookupBitmap(surface);
  if (!b || b->stock) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HDC handle = NewDc(false);
  auto dc = LookupDc(handle);
  // Has to be set before KxSetSurfaceDCClip is called below, which refuses contexts without this
  // flag.
  dc->window = true;
  dc->st.bitmap = surface;
  dc->st.bitmapObj = b;
  ++b->selections;
  KxSetSurfaceDCClip(handle, originX, originY, systemClip);
  return handle;
}

BOOL KxSetSurfaceDCClip(HDC handle, int originX, int originY, const RECT* systemClip) {
  auto dc = LookupDc(handle);
  if (!dc || !dc->window) return FALSE;
  // Starts a fresh drawing setup: both origins are replaced and the caller's clip is dropped. The
  // system clip lives in the context and not in DcState, so SaveDC and RestoreDC do not touch it.
  dc->st.viewportOrg = POINT{originX, originY};
  dc->st.windowOrg = POINT{0, 0};
  dc->st.hasClip = false;
  dc->hasSystemClip = systemClip != nullptr;
  if (systemClip) dc->systemClip = *systemClip;
  return TRUE;
}

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData) {
  // The name is matched exactly, including case. Everything else, a null driver included, goes to
  // the printer hook.
  if (driver && std::strcmp(driver, "DISPLAY") == 0) return NewDc(false);
  const KxPrintDcHooks hooks = PrintDcHooks();
  if (!hooks.createDC) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  return hooks.createDC(driver, device, output, initData);
}

void KxSetPrintDcHooks(const KxPrintDcHooks& hooks) {
  std::lock_guard<std::mutex> g(g_hooksMutex);
  g_printHooks = hooks;
}

BOOL KxSetPrinterCaps(HDC handle, const KxPrinterCaps& caps) {
  auto dc = LookupDc(handle);
  // Only a surface context can become a printer. The resolution must be positive because
  // GetDeviceCaps divides by it.
  if (!dc || !dc->window || caps.dpiX <= 0 || caps.dpiY <= 0) return FALSE;
  dc->printer = true;
  dc->dpiX = caps.dpiX;
  dc->dpiY = caps.dpiY;
  dc->physicalWidth = caps.physicalWidth;
  dc->physicalHeight = caps.physicalHeight;
  dc->offsetX = caps.offsetX;
  dc->offsetY = caps.offsetY;
  return TRUE;
}

int StartDocA(HDC handle, const DOCINFOA* info) {
  auto dc = LookupDc(handle);
  const KxPrintDcHooks hooks = PrintDcHooks();
  // The same checks as in PrinterCall, written out because this hook takes a second argument.
  if (!dc || !dc->printer || !hooks.startDoc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return SP_ERROR;
  }
  return hooks.startDoc(handle, info);
}
int EndDoc(HDC handle) { return PrinterCall(handle, PrintDcHooks().endDoc); }
int StartPage(HDC handle) { return PrinterCall(handle, PrintDcHooks().startPage); }
int EndPage(HDC handle) { return PrinterCall(handle, PrintDcHooks().endPage); }
int AbortDoc(HDC handle) { return PrinterCall(handle, PrintDcHooks().abortDoc); }

HDC CreateCompatibleDC(HDC reference) {
  // The reference is only checked for validity; none of its properties are carried over to the new
  // context.
  if (reference && !LookupDc(reference)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return NewDc(true);
}

BOOL DeleteDC(HDC handle) {
  auto dc = LookupDc(handle);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The order matters: the bitmap counts are returned first, then the handle is withdrawn, and the
  // printer hook runs last, when the handle can no longer be looked up. The local shared pointer
  // keeps the object alive for the printer test.
  ReleaseSelections(*dc);
  Unregister(handle);
  if (dc->printer) {
    if (const KxPrintDcHooks hooks = PrintDcHooks(); hooks.deleteDC) hooks.deleteDC(handle);
  }
  return TRUE;
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
  auto dc = LookupDc(handle);
  auto o = Lookup(object);
  if (!dc || !o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  DcState& s = dc->st;
  switch (o->kind) {
    case Kind::Pen: {
      HGDIOBJ old = s.pen;
      s.pen = static_cast<HPEN>(object);
      s.penObj = std::static_pointer_cast<Pen>(o);
      return old;
    }
    case Kind::Brush: {
      HGDIOBJ old = s.brush;
      s.brush = static_cast<HBRUSH>(object);
      s.brushObj = std::static_pointer_cast<Brush>(o);
      return old;
    }
    case Kind::Font: {
      HGDIOBJ old = s.font;
      s.font = static_cast<HFONT>(object);
      s.fontObj = std::static_pointer_cast<Font>(o);
      return old;
    }
    case Kind::Bitmap: {
      auto b = std::static_pointer_cast<Bitmap>(o);
      // Bitmaps can be exchanged only in memory contexts; window and screen contexts return null
      // without setting an error.
      if (!dc->memory) return nullptr;
      // Selecting the current bitmap again changes nothing. Without this exit the next test would
      // refuse it, because its own selection is already counted.
      if (b == s.bitmapObj) return object;
      // The count includes saved states, so a bitmap held only by a saved state of this same
      // context is refused as well.
      if (!b->stock && b->selections > 0) return nullptr;  // in another context
      if (!b->stock) ++b->selections;
      if (s.bitmapObj && !s.bitmapObj->stock) --s.bitmapObj->selections;
      HGDIOBJ old = s.bitmap;
      s.bitmap = static_cast<HBITMAP>(object);
      s.bitmapObj = b;
      s.hasClip = false;  // the clip region is reset to the new surface
      return old;
    }
    case Kind::Region: {
      // For a region the return value is not an old object but the region code from SelectClipRgn,
      // cast to a handle.
      const int r = SelectClipRgn(handle, static_cast<HRGN>(object));
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(r));
    }
    case Kind::Palette: return SelectPalette(handle, static_cast<HPALETTE>(object), FALSE);
    case Kind::Dc: break;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

HGDIOBJ GetCurrentObject(HDC handle, UINT type) {
  auto dc = LookupDc(handle);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->st.pen;
    case OBJ_BRUSH: return dc->st.brush;
    case OBJ_FONT: return dc->st.font;
    case OBJ_PAL: return dc->st.palette;
    case OBJ_BITMAP: return dc->st.bitmap;
    default: return nullptr;
  }
}

int SaveDC(HDC handle) {
  auto dc = LookupDc(handle);
  if (!dc) return 0;
  dc->saved.push_back(dc->st);
  // The saved copy refers to the bitmap as well and needs its own count, which RestoreDC or
  // DeleteDC takes back. The returned level starts at 1.
  if (dc->st.bitmapObj && !dc->st.bitmapObj->stock) ++dc->st.bitmapObj->selections;
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC handle, int level) {
  auto dc = LookupDc(handle);
  if (!dc) return FALSE;
  const int n = static_cast<int>(dc->saved.size());
  // Negative levels count back from the newest: with three saved states, -1 means 3 and -3 means
  // 1. Level 0 gives target 0 and is rejected below.
  const int target = level < 0 ? n + level + 1 : level;  // 1-based index of the state to restore
  if (target < 1 || target > n) return FALSE;
  // States above the target are dropped; the target becomes current.
  while (static_cast<int>(dc->saved.size()) > target) {
    DcState& s = dc->saved.back();
    if (s.bitmapObj && !s.bitmapObj->stock) --s.bitmapObj->selections;
    dc->saved.pop_back();
  }
  // Only the state being replaced gives up its count. The restored state brings along the one it
  // took in SaveDC, so nothing is added for it.
  if (dc->st.bitmapObj && !dc->st.bitmapObj->stock) --dc->st.bitmapObj->selections;
  dc->st = std::move(dc->saved.back());
  dc->saved.pop_back();
  return TRUE;
}

int GetDeviceCaps(HDC handle, int index) {
  auto dc = LookupDc(handle);
  if (!dc) return 0;
  const Bitmap* s = dc->Surface();
  switch (index) {
    // A window's context answers the display's depth, whatever its surface holds.
    case BITSPIXEL: return s && !dc->window ? s->bpp : 32;
    case PLANES: return 1;
    case NUMCOLORS: return (s && s->bpp <= 8) ? static_cast<int>(s->colors.size()) : -1;
    case SIZEPALETTE: return 0;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT | RC_DIBTODEV | RC_STRETCHDIB;
    case LOGPIXELSX: return dc->printer ? dc->dpiX : 96;
    case LOGPIXELSY: return dc->printer ? dc->dpiY : 96;
    case TECHNOLOGY: return dc->printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case PHYSICALWIDTH: return dc->printer ? dc->physicalWidth : 0;
    case PHYSICALHEIGHT: return dc->printer ? dc->physicalHeight : 0;
    case PHYSICALOFFSETX: return dc->printer ? dc->offsetX : 0;
    case PHYSICALOFFSETY: return dc->printer ? dc->offsetY : 0;
    case HORZRES: {
      if (s) return s->width;
      const RECT r = PrimaryMonitor();
      return r.right - r.left;
    }
    case VERTRES: {
      if (s) return s->height;
      const RECT r = PrimaryMonitor();
      return r.bottom - r.top;
    }
    case HORZSIZE: {
      const int dpi = dc->printer ? dc->dpiX : 96;
      // Pixels to millimetres, at 25.4 mm per inch and rounded to nearest. For 1920 pixels at 96
      // dpi: (487680 + 480) / 960 = 508.
      return (GetDeviceCaps(handle, HORZRES) * 254 + dpi * 5) / (dpi * 10);
    }
    case VERTSIZE: {
      const int dpi = dc->printer ? dc->dpiY : 96;
      return (GetDeviceCaps(handle, VERTRES) * 254 + dpi * 5) / (dpi * 10);
    }
    default: return 0;
  }
}

// Generates a setter that returns the previous value and a matching getter. Both return the
// failure value for an unknown handle; the new value itself is stored without a check.
#define KX_ATTR(Setter, Getter, Type, field, failure)      \
  Type Setter(HDC handle, Type value) {                   \
    auto dc = LookupDc(handle);                           \
    if (!dc) return failure;                              \
    Type old = static_cast<Type>(dc->st.field);           \
    dc->st.field = value;                                 \
    return old;                                           \
  }                                                       \
  Type Getter(HDC handle) {                               \
    auto dc = LookupDc(handle);                           \
    return dc ? static_cast<Type>(dc->st.field) : failure; \
  }

KX_ATTR(SetTextColor, GetTextColor, COLORREF, text, CLR_INVALID)
KX_ATTR(SetBkColor, GetBkColor, COLORREF, bk, CLR_INVALID)
KX_ATTR(SetTextAlign, GetTextAlign, UINT, textAlign, GDI_ERROR)
#undef KX_ATTR

int SetBkMode(HDC handle, int mode) {
  auto dc = LookupDc(handle);
  // Both valid modes are nonzero, so 0 tells the caller clearly that nothing was changed. The mode
  // setters below follow the same pattern.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(dc->st.bkMode, mode);
}
int GetBkMode(HDC handle) {
  auto dc = LookupDc(handle);
  return dc ? dc->st.bkMode : 0;
}
int SetROP2(HDC handle, int mode) {
  auto dc = LookupDc(handle);
  if (!dc || mode < R2_BLACK || mode > R2_WHITE) return 0;
  return std::exchange(dc->st.rop2, mode);
}
int GetROP2(HDC handle) {
  auto dc = LookupDc(handle);
  return dc ? dc->st.rop2 : 0;
}
int SetStretchBltMode(HDC handle, int mode) {
  auto dc = LookupDc(handle);
  // The mode stored here is what StretchBlt and StretchDIBits pass on to choose their sampling;
  // BitBlt ignores it.
  if (!dc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return std::exchange(dc->st.stretchMode, mode);
}
int GetStretchBltMode(HDC handle) {
  auto dc = LookupDc(handle);
  return dc ? dc->st.stretchMode : 0;
}
int SetPolyFillMode(HDC handle, int mode) {
  auto dc = LookupDc(handle);
  if (!dc || (mode != ALTERNATE && mode != WINDING)) return 0;
  return std::exchange(dc->st.polyFill, mode);
}
int SetArcDirection(HDC handle, int direction) {
  auto dc = LookupDc(handle);
  if (!dc || (direction != AD_COUNTERCLOCKWISE && direction != AD_CLOCKWISE)) return 0;
  return std::exchange(dc->st.arcDirection, direction);
}
int GetArcDirection(HDC handle) {
  auto dc = LookupDc(handle);
  return dc ? dc->st.arcDirection : 0;
}
BOOL SetBrushOrgEx(HDC handle, int x, int y, LPPOINT previous) {
  auto dc = LookupDc(handle);
  if (!dc) return FALSE;
  if (previous) *previous = dc->st.brushOrg;
  dc->st.brushOrg = POINT{x, y};
  return TRUE;
}

BOOL SetWindowOrgEx(HDC handle, int x, int y, LPPOINT previous) {
  auto dc = LookupDc(handle);
  if (!dc) return FALSE;
  if (previous) *previous = dc->st.windowOrg;
  dc->st.windowOrg = POINT{x, y};
  return TRUE;
}
BOOL GetWindowOrgEx(HDC handle, LPPOINT origin) {
  auto dc = LookupDc(handle);
  if (!dc || !origin) return FALSE;
  *origin = dc->st.windowOrg;
  return TRUE;
}
BOOL SetViewportOrgEx(HDC handle, int x, int y, LPPOINT previous) {
  auto dc = LookupDc(handle);
  if (!dc) return FALSE;
  if (previous) *previous = dc->st.viewportOrg;
  dc->st.viewportOrg = POINT{x, y};
  return TRUE;
}
BOOL GetViewportOrgEx(HDC handle, LPPOINT origin) {
  auto dc = LookupDc(handle);
  if (!dc || !origin) return FALSE;
  *origin = dc->st.viewportOrg;
  return TRUE;
}

int GetClipBox(HDC handle, LPRECT box) {
  auto dc = LookupDc(handle);
  if (!dc || !box) return ERROR;
  RECT r;
  if (dc->Surface()) {
    r = dc->DeviceClip();
  } else {
    // The screen: its primary monitor.
    r = PrimaryMonitor();
    if (dc->st.hasClip) {
      r.left = std::max(r.left, dc->st.clip.left);
      r.top = std::max(r.top, dc->st.clip.top);
      // The lower bound by left and top turns a clip that misses the monitor into an empty
      // rectangle instead of one with negative size.
      r.right = std::max(r.left, std::min(r.right, dc->st.clip.right));
      r.bottom = std::max(r.top, std::min(r.bottom, dc->st.clip.bottom));
    }
  }
  *box = RECT{r.left - dc->OffsetX(), r.top - dc->OffsetY(), r.right - dc->OffsetX(), r.bottom - dc->OffsetY()};
  // The clip is kept in device coordinates, so the box handed out above has the offsets
  // subtracted, the reverse of what IntersectClipRect does on input.
  return (r.right > r.left && r.bottom > r.top) ? SIMPLEREGION : NULLREGION;
}

int IntersectClipRect(HDC handle, int left, int top, int right, int bottom) {
  auto dc = LookupDc(handle);
  if (!dc) return ERROR;
  RECT r{left + dc->OffsetX(), top + dc->OffsetY(), right + dc->OffsetX(), bottom + dc->OffsetY()};
  // Without an earlier clip the rectangle is taken as it is; otherwise the clip can only shrink.
  // SelectClipRgn is the way to widen it.
  if (dc->st.hasClip) {
    r.left = std::max(r.left, dc->st.clip.left);
    r.top = std::max(r.top, dc->st.clip.top);
    r.right = std::min(r.right, dc->st.clip.right);
    r.bottom = std::min(r.bottom, dc->st.clip.bottom);
  }
  // Disjoint rectangles collapse to an empty one: 0 to 10 with 20 to 30 gives left = 20 and right
  // = 10, corrected to 20. With hasClip set, this means that nothing is drawn, whereas a cleared
  // flag means no clip at all.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  dc->st.clip = r;
  dc->st.hasClip = true;
  return (r.right > r.left && r.bottom > r.top) ? SIMPLEREGION : NULLREGION;
}

int SelectClipRgn(HDC handle, HRGN region) {
  auto dc = LookupDc(handle);
  if (!dc) return ERROR;
  // A null region removes the clip. Any other region replaces it without intersecting, and its
  // rectangle is used as device coordinates with no offset added.
  if (!region) {
    dc->st.hasClip = false;
    return SIMPLEREGION;
  }
  auto r = LookupAs<Region>(region, Kind::Region);
  if (!r) return ERROR;
  dc->st.clip = r->rect;  // copied: the region may be deleted afterwards
  dc->st.hasClip = true;
  return (r->rect.right > r->rect.left && r->rect.bottom > r->rect.top) ? SIMPLEREGION : NULLREGION;
}

// ---- palettes -------------------------------------------------------------------------

HPALETTE SelectPalette(HDC handle, HPALETTE palette, [[maybe_unused]] BOOL background) {
  auto dc = LookupDc(handle);
  auto p = LookupAs<Palette>(palette, Kind::Palette);
  if (!dc || !p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HPALETTE old = dc->st.palette;
  dc->st.palette = palette;
  dc->st.paletteObj = p;
  return old;
}

UINT RealizePalette(HDC handle) {
  // No device here has a hardware palette: nothing to map.
  return LookupDc(handle) ? 0 : GDI_ERROR;
}

UINT GetSystemPaletteEntries(HDC handle, [[maybe_unused]] UINT start, [[maybe_unused]] UINT count,
                             [[maybe_unused]] PALETTEENTRY* entries) {
  // Devices without a palette have no system palette entries.
  LookupDc(handle);
  return 0;
}

UINT GetDIBColorTable(HDC handle, UINT start, UINT count, RGBQUAD* colors) {
  auto dc = LookupDc(handle);
  Bitmap* s = dc ? dc->Surface() : nullptr;
  // Only a DIB of at most 8 bits per pixel has a table that callers may access; the setter below
  // applies the same test.
  if (!s || !s->dib || s->bpp > 8 || !colors) return 0;
  const UINT n = static_cast<UINT>(s->colors.size());
  if (start >= n) return 0;
  // start is below n here, so the subtraction cannot wrap. With 256 entries, start = 250 and count
  // = 10 yield 6, which is also the return value.
  const UINT k = std::min(count, n - start);
  std::copy_n(s->colors.begin() + start, k, colors);
  return k;
}

UINT SetDIBColorTable(HDC handle, UINT start, UINT count, const RGBQUAD* colors) {
  auto dc = LookupDc(handle);
  Bitmap* s = dc ? dc->Surface() : nullptr;
  if (!s || !s->dib || s->bpp > 8 || !colors) return 0;
  const UINT n = static_cast<UINT>(s->colors.size());
  if (start >= n) return 0;
  const UINT k = std::min(count, n - start);
  // Only the table changes. The pixels keep their indices and so take on the new colours.
  std::copy_n(colors, k, s->colors.begin() + start);
  return k;
}

// ---- pixels ---------------------------------------------------------------------------

COLORREF SetPixel(HDC handle, int x, int y, COLORREF color) {
  auto dc = LookupDc(handle);
  Bitmap* s = dc ? dc->Surface() : nullptr;
  if (!s) return CLR_INVALID;
  const int dx = x + dc->OffsetX(), dy = y + dc->OffsetY();
  const RECT c = dc->DeviceClip();
  if (dx < c.left || dx >= c.right || dy < c.top || dy >= c.bottom) return CLR_INVALID;
  const uint32_t raw = s->FromColor(dc->Resolve(color));
  s->Set(dx, dy, raw);
  // Returns the colour as stored, which can differ from the requested one when the format holds
  // fewer colours.
  return s->ToColor(raw);
}

COLORREF GetPixel(HDC handle, int x, int y) {
  auto dc = LookupDc(handle);
  Bitmap* s = dc ? dc->Surface() : nullptr;
  if (!s) return CLR_INVALID;
  const int dx = x + dc->OffsetX(), dy = y + dc->OffsetY();
  const RECT c = dc->DeviceClip();
  // Reading obeys the clip as well: a pixel outside it gives CLR_INVALID even if the surface
  // contains it.
  if (dx < c.left || dx >= c.right || dy < c.top || dy >= c.bottom) return CLR_INVALID;
  return s->ToColor(s->Get(dx, dy));
}

void KxSetWindowDcHooks(const KxWindowDcHooks& hooks) {
  std::lock_guard<std::mutex> g(g_hooksMutex);
  // Replaces the whole set at once. A call that has already taken its copy finishes with the
  // previous hooks.
  g_hooks = hooks;
}
