// Helpers shared by the element sources: float-to-integer conversions that never turn
// a NaN or an infinity into an integer, number texts independent of the locale, the
// geometry the measuring elements share, and the application colours the elements read.
#pragma once

#include <foundation/GPoint.h>
#include <rastercore/TI_Vec.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

class GE_Interactive;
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

// The unit vector of v; the zero vector (and a non-finite one) gives the zero vector.
inline TI_3Vec Unit(const TI_3Vec& v) {
  const float length = TI_3Vec(v.x, v.y, v.z, 0.0f).Abs();
  if (!(length > 0.0f) || !std::isfinite(length)) return TI_3Vec();
  return TI_3Vec(v.x / length, v.y / length, v.z / length, 0.0f);
}

// A screen position as a drawing point, rounded as the screen rounds.
inline FWK::Point ToPoint(const TI_3Vec& v) { return FWK::Point{Round(v.x), Round(v.y)}; }

// "%2.1f mm" of an image vector with the container's pixel size, "%2.1f px" without.
std::string LengthText(const GE_Container* container, TI_3Vec v);

// The distance in image units from p to the nearest of the element's segments (pairs of
// vertex indices, finite lines) and single vertices: what decides whether the element
// shows its vertices under the mouse.
float NearestDistance(const TI_3Vec& p, const GE_Interactive& element, std::initializer_list<std::pair<int, int>> segments,
                      std::initializer_list<int> points);

// Whether Ctrl is held in the container's manager (a drag then snaps or keeps its line).
bool CtrlHeld(const GE_Container* container);

// An element whose last step is done stops being the one its manager gives the mouse to.
void ReleaseSpecialElement(GE_Container* container);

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
