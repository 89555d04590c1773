#include <corekit/XB_CalcWindowingValues.h>

#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kMaxValue = 0x10000;

// The additive step of one axis.
double Step(int d, bool fine, bool coarse) {
  if (fine && std::abs(d) > 2) return d / 3.0;
  if (coarse || std::abs(d) <= 1) return d;
  return d * 0.5;
}

// Truncated toward zero and capped at 65536 (and kept inside the int range below).
int Truncate(double v) {
  if (v >= kMaxValue) return kMaxValue;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(std::trunc(v));
}

}  // namespace

void XB_CalcWindowingValues(int dx, int dy, int* centre, int* width, bool fine, bool coarse) {
  const double m = fine ? 0.00005 : coarse ? 0.001 : 0.0002;
  if (width) {
    int w = Truncate(Step(dx, fine, coarse) + (1.0 + dx * m) * *width);
    if (w < 1) w = 1;
    *width = w;
  }
  if (centre) *centre = Truncate(Step(dy, fine, coarse) + (1.0 + dy * m) * *centre);
}
