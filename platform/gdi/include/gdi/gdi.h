// The drawing layer: device contexts (the screen and memory contexts with a selected
// bitmap), bitmaps and DIB sections, palettes, pens, brushes, fonts, regions, lines,
// shapes, arcs, paths, text, and the blits. Pixels live in the bitmaps' own memory (DIB
// sections: bottom-up or top-down rows padded to 4 bytes, B, G, R order); results that
// are defined by formula (raster operations, alpha blending, colour keying, nearest
// stretching, gradients) are computed by exact pixel loops, figures and glyphs are
// rasterised without antialiasing. Works without a display.
//
// Handles are entries of one process-wide table: a deleted or foreign handle is refused.
// A context is used by one thread at a time; different contexts may be used by
// different threads at once.
#pragma once

#include <gdi/globalmem.h>
#include <gdi/types.h>

#include <string>

// ---- objects ------------------------------------------------------------------------
HGDIOBJ GetStockObject(int index);
// Frees a pen, brush, font, bitmap, palette or region; FALSE for stock objects (kept),
// an unknown handle, or a bitmap still selected into a context.
BOOL DeleteObject(HGDIOBJ object);
// Copies the object's description: BITMAP or DIBSECTION for bitmaps, LOGPEN, LOGBRUSH,
// LOGFONTA, or a WORD entry count for palettes. With a null buffer answers the size
// needed; answers the bytes written, 0 on failure.
int GetObject(HGDIOBJ object, int bytes, LPVOID buffer);
// OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP, OBJ_PAL, OBJ_REGION, OBJ_DC or OBJ_MEMDC; 0.
DWORD GetObjectType(HGDIOBJ object);

// ---- device contexts ----------------------------------------------------------------
// The screen context (32 bits per pixel, no palette). It draws nowhere: it serves as
// the reference for compatible contexts and bitmaps. Released with ReleaseDC/DeleteDC.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// "DISPLAY" answers a screen context; other drivers are refused.
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
// A memory context of the reference's format (the screen's when null) holding a 1x1
// monochrome bitmap until another bitmap is selected.
HDC CreateCompatibleDC(HDC reference);
BOOL DeleteDC(HDC dc);
// Selects a pen, brush, font, bitmap (memory contexts only; a bitmap sits in one context
// at a time) or clipping region; answers the previous object (regions: the region type).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
int SaveDC(HDC dc);
// A positive level restores that saved state, a negative one that many steps back.
BOOL RestoreDC(HDC dc, int level);
int GetDeviceCaps(HDC dc, int index);

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int SetArcDirection(HDC dc, int direction);
int GetArcDirection(HDC dc);
BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous);

// Logical coordinates: device = logical - window origin + viewport origin.
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous);
BOOL GetWindowOrgEx(HDC dc, LPPOINT origin);
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous);
BOOL GetViewportOrgEx(HDC dc, LPPOINT origin);

// Clipping: rectangles only. The clip box is answered in logical coordinates.
int GetClipBox(HDC dc, LPRECT box);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int SelectClipRgn(HDC dc, HRGN region);  // region in device coordinates; null removes
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
int GetRgnBox(HRGN region, LPRECT box);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);

// ---- pens and brushes ---------------------------------------------------------------
// Styled cosmetic pens (dash, dot, ...) wider than 1 pixel are drawn solid.
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
// Geometric pens with end caps, joins and user dash patterns (PS_USERSTYLE: `count`
// lengths, dash first); cosmetic pens of width 1.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD count, const DWORD* dashes);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// An 8x8 pattern from the top-left corner of a bitmap (monochrome: 0 bits in the text
// colour, 1 bits in the background colour of the context drawn on).
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);

// ---- fonts and text -----------------------------------------------------------------
HFONT CreateFontIndirect(const LOGFONTA* font);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);
// The installed face a logical face name is drawn with ("Tahoma" -> "DejaVu Sans", ...).
std::string KxInstalledFaceName(LPCSTR faceName);
// The logical face name of the selected font.
int GetTextFace(HDC dc, int bytes, LPSTR name);
BOOL GetTextMetrics(HDC dc, TEXTMETRICA* metrics);
// Width (sum of advances) and height (ascent + descent) of the text in the selected font.
BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int length, SIZE* size);
// Text at (x, y) under the text alignment; escapement rotates it about (x, y).
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int length);
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length,
                const INT* dx);
// Text in a rectangle: lines end at "\r\n" or "\n"; answers the text height.
int DrawText(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format);
// The glyph of a character of the selected font, upright: GGO_METRICS or GGO_BITMAP (one
// bit per pixel, rows top first, each padded to 32 bits). Answers the bitmap size (0 for
// a blank), or GDI_ERROR.
DWORD GetGlyphOutline(HDC dc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD bytes, LPVOID buffer,
                      const MAT2* matrix);

// ---- lines, shapes, arcs and paths --------------------------------------------------
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
// From the current position to (x, y), the end point excluded; it becomes the current
// position.
BOOL LineTo(HDC dc, int x, int y);
BOOL GetCurrentPositionEx(HDC dc, LPPOINT position);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL PolylineTo(HDC dc, const POINT* points, DWORD count);
BOOL Polygon(HDC dc, const POINT* points, int count);
// Outline with the pen (right and bottom exclusive), inside filled with the brush.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
// The arc of the ellipse in the box from the radial of (xs, ys) to that of (xe, ye), in
// the context's arc direction (counter-clockwise by default); equal radials: the whole
// ellipse.
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);
// Paths: between BeginPath and EndPath, lines, shapes, arcs and text are collected
// instead of drawn.
BOOL BeginPath(HDC dc);
BOOL EndPath(HDC dc);
BOOL AbortPath(HDC dc);
BOOL CloseFigure(HDC dc);
BOOL StrokePath(HDC dc);
BOOL FillPath(HDC dc);
BOOL StrokeAndFillPath(HDC dc);

// ---- bitmaps and palettes -----------------------------------------------------------
// A device-dependent bitmap; `bits` rows padded to 2 bytes, top row first.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP* bitmap);
// A bitmap of the context's format (the selected bitmap's for a memory context).
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A DIB section: its pixel memory (answered in *bits) is laid out as the header says.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// A bitmap compatible with the context, filled from the DIB when `init` has CBM_INIT.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
// Reads rows [start, start + lines) (counted from the bottom) of a bitmap as a DIB in
// the header's format (1, 4, 8, 16, 24 or 32 bits; RLE8/RLE4 compression). With null
// bits fills the header's image size and the colour table; with bit count 0 fills the
// header only. Answers the lines read, 0 on failure.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage);
// Writes DIB rows into a bitmap (not selected into a context other than `dc`).
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
              UINT usage);
LONG GetBitmapBits(HBITMAP bitmap, LONG bytes, LPVOID bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD bytes, const void* bits);
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors);
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors);
// A bitmap resource (a packed DIB of resource type RT_BITMAP) as a screen-compatible
// bitmap.
HBITMAP LoadBitmap(HINSTANCE module, LPCSTR name);

HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
// The entries mapped into a device palette: 0 on devices without one.
UINT RealizePalette(HDC dc);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries);
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);

// ---- blits --------------------------------------------------------------------------
// Combines the pattern (selected brush), the source rectangle and the destination under
// a ternary raster operation. Between formats the source is converted first (colour to
// monochrome: the source's background colour becomes 1; monochrome to colour: 0 is the
// destination's text colour, 1 its background colour).
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xs, int ys, DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
// Stretching by the context's mode: nearest pixel (COLORONCOLOR; BLACKONWHITE and
// WHITEONBLACK AND or OR the source pixels that fall on one destination pixel), or
// area averaging (HALFTONE). Negative sizes mirror.
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int xs, int ys, int ws, int hs,
                DWORD rop);
// The same from a packed DIB's header and rows (ys counted from the DIB's bottom row).
int StretchDIBits(HDC dc, int x, int y, int width, int height, int xs, int ys, int ws, int hs, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int xs, int ys, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage);
// Nearest-pixel stretch copy leaving out the source pixels of colour `transparent`.
BOOL TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int xs, int ys, int ws, int hs,
                    UINT transparent);
// Source over destination: with constant alpha a, d = (s*a + d*(255 - a) + 127) / 255 per
// byte; with AC_SRC_ALPHA (32-bit premultiplied source) s' = (s*a + 127) / 255,
// sa' = (sa*a + 127) / 255, d = s' + (d*(255 - sa') + 127) / 255. Nearest stretching.
BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int xs, int ys, int ws, int hs,
                BLENDFUNCTION blend);
// Rectangles shaded left to right (RECT_H) or top to bottom (RECT_V), or triangles
// shaded between their vertices; channels are the vertices' 16-bit values >> 8.
BOOL GradientFill(HDC dc, TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount, ULONG mode);
