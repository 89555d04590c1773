// Helpers shared by the element sources: float-to-integer conversions that never turn
// a NaN or an infinity into an integer, number texts independent of the locale, and the
// application colours the elements read.
#pragma once

#include <rastercore/TI_Vec.h>

#include <cmath>
#include <cstdint>
#include <string>

class GE_Container;

namespace ge {

// Truncation toward zero; NaN gives 0 and values beyond the int range are clamped.
inline int Trunc(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int>(v);
}

// Screen rounding: add 0.5, then truncate toward zero.
inline int Round(float v) { return Trunc(static_cast<double>(v + 0.5f)); }

inline bool IsFinite(const TI_3Vec& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// printf("%W.Pf") in the "C" locale: P decimals, padded with spaces to W characters.
std::string FormatFixed(double value, int precision, int width = 0);
// printf("%d") with an optional width.
std::string FormatInt(long long value, int width = 0);

// Width and height of the output raster of the container's manager (the view size in
// pixels); 0 without a container or manager.
void ViewSize(const GE_Container* container, float& width, float& height);

// Application colours read at drawing time.
unsigned int InteractiveColor();
unsigned int HighlightColor();
unsigned int UserInterfaceNormalColor();
unsigned int UserInterfaceHighlightColor();

}  // namespace ge
