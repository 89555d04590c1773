// Small drawing helpers shared by the skinned controls (inside the library only).
#pragma once

#include <foundation/GColor.h>
#include <mfcui/afxwin.h>

namespace skin {

// The current value of a named application colour.
inline COLORREF App(const char* name) { return FWK::GAppColor::Get(FWK::GAppColor::Add(name)); }

inline RECT Deflate(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right - dx, r.bottom - dy}; }

// A one-pixel 3D frame: top and left in tl, bottom and right in br.
inline void Draw3dRect(CDC* dc, const RECT& r, COLORREF tl, COLORREF br) {
  const int cx = r.right - r.left, cy = r.bottom - r.top;
  if (cx <= 0 || cy <= 0) return;
  dc->FillSolidRect(r.left, r.top, cx - 1, 1, tl);
  dc->FillSolidRect(r.left, r.top, 1, cy - 1, tl);
  dc->FillSolidRect(r.right - 1, r.top, 1, cy, br);
  dc->FillSolidRect(r.left, r.bottom - 1, cx, 1, br);
}

// A vertical gradient from top colour to bottom colour over the rectangle.
inline void VerticalGradient(CDC* dc, int left, int top, int right, int bottom, COLORREF a, COLORREF b) {
  if (right <= left || bottom <= top) return;
  TRIVERTEX v[2] = {{left, top, static_cast<COLOR16>(GetRValue(a) << 8), static_cast<COLOR16>(GetGValue(a) << 8),
                     static_cast<COLOR16>(GetBValue(a) << 8), 0},
                    {right, bottom, static_cast<COLOR16>(GetRValue(b) << 8), static_cast<COLOR16>(GetGValue(b) << 8),
                     static_cast<COLOR16>(GetBValue(b) << 8), 0}};
  GRADIENT_RECT g{0, 1};
  dc->GradientFill(v, 2, &g, 1, GRADIENT_FILL_RECT_V);
}

// The three-band gradient of the skinned push buttons and drop-down buttons.
inline void ThreeBands(CDC* dc, const RECT& r, COLORREF a, COLORREF b, COLORREF c, COLORREF d) {
  const int mid = (r.top + r.bottom) / 2;
  VerticalGradient(dc, r.left + 1, r.top + 1, r.right - 1, mid - 1, a, b);
  VerticalGradient(dc, r.left + 1, mid - 1, r.right - 1, mid + 2, b, c);
  VerticalGradient(dc, r.left + 1, mid + 2, r.right - 1, r.bottom - 1, c, d);
}

// The window class name of a window ("" when none).
std::string ClassNameOf(HWND hwnd);

}  // namespace skin
