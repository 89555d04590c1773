// The alpha-blending library loaded by name at run time ("msimg32.dll"): its entry
// points AlphaBlend, TransparentBlt and GradientFill are the drawing layer's.
#include <gdi/gdi.h>

extern "C" {
// The asm labels give the symbols the plain names that a lookup by name asks for, while C++ code
// here keeps the Kx names and can still call the drawing layer's functions. The labels sit on
// separate declarations because a function definition cannot carry one.
BOOL KxMsimgAlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int xs, int ys, int ws, int hs,
                       BLENDFUNCTION blend) __asm__("AlphaBlend");
BOOL KxMsimgTransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int xs, int ys, int ws, int hs,
                           UINT transparent) __asm__("TransparentBlt");
BOOL KxMsimgGradientFill(HDC dc, TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount,
                         ULONG mode) __asm__("GradientFill");
}

BOOL KxMsimgAlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int xs, int ys, int ws, int hs,
                       BLENDFUNCTION blend) {
  return AlphaBlend(dst, x, y, width, height, src, xs, ys, ws, hs, blend);
}

BOOL KxMsimgTransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int xs, int ys, int ws, int hs,
                           UINT transparent) {
  return TransparentBlt(dst, x, y, width, height, src, xs, ys, ws, hs, transparent);
}

BOOL KxMsimgGradientFill(HDC dc, TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount, ULONG mode) {
  // The mode decides whether mesh is read as GRADIENT_RECT or GRADIENT_TRIANGLE entries; meshCount
  // counts those entries, not bytes.
  return GradientFill(dc, vertices, vertexCount, mesh, meshCount, mode);
}
