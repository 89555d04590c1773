// Helpers shared by the cardiac element sources: float-to-16-bit conversions that never
// turn a NaN or an infinity into an integer, named application colours with their grey
// levels, and the translucent blending of pixel runs over a device context.
#pragma once

#include <shapekit/GE_Color.h>

#include <cmath>
#include <cstring>

class CDC;

namespace car {

inline bool SameName(const char* name, const char* own) { return name != nullptr && std::strcmp(name, own) == 0; }

// Truncation toward zero into the 16-bit range; NaN gives 0, values beyond are clamped.
inline short TruncShort(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 32767.0f) return 32767;
  if (v <= -32768.0f) return -32768;
  return static_cast<short>(static_cast<int>(v));
}

// Truncation toward zero into the int range; NaN gives 0, values beyond are clamped.
inline int TruncInt(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0f) return 2147483647;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<int>(v);
}

// Screen rounding (add 0.5, truncate toward zero) into the int range; NaN gives 0.
inline int RoundInt(float v) {
  const double d = static_cast<double>(v) + 0.5;
  if (std::isnan(d)) return 0;
  if (d >= 2147483647.0) return 2147483647;
  if (d <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(d);
}

// The named application colour, registered on first use, with its grey level computed.
GE_Color NamedColor(const char* name);


}  // namespace car
