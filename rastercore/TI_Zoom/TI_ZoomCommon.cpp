// Shared pieces of the zoom kernels: processor test, position tables, snapping.
#include "TI_ZoomImpl.h"
#include "TI_ZoomLines.h"

#include <rastercore/TI_Align.h>
#include <rastercore/TI_Rect.h>

#include <cmath>

namespace TI_ZoomImpl {

// Shared groundwork of the zoom kernels: processor switches, interpolation positions, origin
// snapping, the window check and the result rectangle. DefaultOptions combines the two processor
// tests, and AVX2 counts only where SSE2 is reported too. Results go into the caller's arrays and
// pointers; the AVX2 answer, kept after the first call, is the only lasting state.
bool ProcessorHasSSE2() { return (TI_CPU_ID() & 4) != 0; }

bool ProcessorHasAVX2() {
  static const bool has = ProcessorHasSSE2() && avx2::Supported();
  return has;
}

Options DefaultOptions() { return Options{ProcessorHasSSE2(), true, ProcessorHasAVX2()}; }

void BuildLinTaps(int n, float start, float step, int count, float scale, int full,
                  LinTap* taps, int* first, int* last) {
  *first = -1;
  *last = -1;
  const float hi = static_cast<float>(n) + 0.5f;
  float d = start;
  for (int i = 0; i < count; ++i, d += step) {
    LinTap& t = taps[i];
    // Written as a negated test so that a NaN position also counts as outside.
    if (!(d >= 0.5f && d < hi)) {
      t.left = -1;
      t.right = -1;
      t.weight = 0;
      t.edge = 0;
      continue;
    }
    const int e = static_cast<int>(d);
    if (e == 0) {
      t.left = 0;
      t.weight = 0;
      t.edge = -1;
    } else if (e == n) {
      // For n = 4, d = 4.2 gives left 2, right 3 and the full weight, while d = 2.75 at scale 256
      // gives left 1, weight 192.
      t.left = n - 2;
      t.weight = full;
      t.edge = 1;
    } else {
      t.left = e - 1;
      t.weight = static_cast<int>((d - static_cast<float>(e)) * scale);
      t.edge = 0;
    }
    // A one-pixel source has no pair: its only pixel stands for both.
    if (t.left < 0) t.left = 0;
    t.right = t.left + 1 < n ? t.left + 1 : n - 1;
    if (*first < 0) *first = i;
    *last = i;
  }
}

bool SnapToUnitScale(float sx, float sy, float* ox, float* oy) {
  // A NaN scale fails this negated test as well and leaves the origin untouched.
  if (!(std::fabs(sx - 1.0f) + std::fabs(sy - 1.0f) < 0.001f)) return false;
  auto snap = [](float o) {
    const float f = std::floor(o);
    return (o - f > 0.50123456789f) ? f + 1.0f : f;
  };
  *ox = snap(*ox);
  *oy = snap(*oy);
  return true;
}

bool FiniteWindow(const float* origin, const float* extent) {
  return std::isfinite(origin[0]) && std::isfinite(origin[1]) && std::isfinite(extent[0]) &&
         std::isfinite(extent[1]);
}

void SetFirstLastRect(TI_Rect* rect, int xa, int xb, int ya, int yb) {
  if (!rect) return;
  rect->x = xa;
  rect->y = ya;
  rect->width = xb - xa + 1;
  rect->height = yb - ya + 1;
}

}  // namespace TI_ZoomImpl
