/*
 * Turns raw input into numbers the view can act on: the next image position while playing or
 * scrolling, page contents, zoom and text factors, and mode codes for commands. The functions keep
 * no state; the play direction belongs to the caller and is passed by reference, so a bounce
 * carries over to the next call. Results are clamped, wrapped or given a neutral value when the
 * input is out of range.
 */
#include <koltoxu/ViewInput.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace koltoxu {

int NextCinePosition(int p, int n, int& direction, bool loop) {
  if (n <= 0) return p;
  if (!loop) {
    // Without loop the play bounces: at position 4 of 5 going forward, direction becomes -1 and
    // the result is 3.
    if (direction < 0 && p <= 0) direction = 1;
    else if (direction > 0 && p >= n - 1) direction = -1;
  }
  if (direction < 0) return p <= 0 ? n - 1 : p - 1;
  return p < n - 1 ? p + 1 : 0;
}

std::vector<int> PageAroundCineImage(int m, int e, int cells, int n) {
  if (m < 0 || m >= cells || e < 0 || e >= n) return {};
  // Keeps image e in cell m, so the page does not shift around it: m 2, e 7 and 4 cells start at
  // 5. Near the start the page begins at 0 instead.
  const int first = e < m ? 0 : e - m;
  std::vector<int> page(static_cast<size_t>(cells), -1);
  for (int k = 0; k < cells && first + k < n; ++k) page[static_cast<size_t>(k)] = first + k;
  return page;
}

std::vector<int> ScrollDragJumps(int dy, bool remoteDisplay) {
  std::vector<int> jumps;
  if (dy == 0) return jumps;
  const int stepLength = 1;
  // A dy of 8 makes 9 steps: three jumps of 3 locally, one jump of 9 on a remote display, which
  // means fewer redraws.
  const int steps = (std::abs(dy) + stepLength) / stepLength;
  const double c = remoteDisplay ? 1.0 : 3.0;
  const double f = std::max(steps / c, 1.0);
  if (steps < f) return jumps;
  const int n = static_cast<int>(f + 0.5) * (dy < 0 ? -1 : 1);
  for (double a = f; a <= steps; a += f) jumps.push_back(n);
  return jumps;
}

int ScrolledPosition(int p, int n, int count, bool loop) {
  if (count <= 0) return p;
  int q = p + n;
  // Looping is not modular: from 8 by 5 in 10 images lands on 0, not 3.
  if (q > count - 1) q = loop ? 0 : count - 1;
  if (q < 0) q = loop ? count - 1 : 0;
  return q;
}

double ZoomDragFactor(int dx, int dy) {
  if (dy == 0 || std::abs(dy) < std::abs(dx)) return 1.0;
  double f = 1.0 + std::abs(dy) / 100.0;
  // Up and down are reciprocal: dy -50 gives 2.25, dy 50 gives 1/2.25.
  if (dy > 0) f = 1.0 / f;
  return f * f;
}

double LimitZoomByMagnification(double zoom, double m) {
  // Scales zoom back to magnification 3, but not below 10, and never raises it: zoom 40 at m 5
  // becomes 24.
  if (m > 3.0) return std::min(zoom, std::max(zoom * 3.0 / m, 10.0));
  if (m < 0.5) return std::max(zoom, std::min(zoom * 0.5 / m, 0.5));
  return zoom;
}

double WheelTextCoefficient(int notches, double current) {
  const double f = std::pow(1.1, notches) * current;
  return std::clamp(f, 1.0, 10.0);
}

int GEModeForInteraction(int code) {
  switch (code) {
    case 5: return 19;
    case 6: return 20;
    case 11: return 1;
    case 12: return 22;
    case 13: return 4;
    case 14: return 5;
    case 15: return 7;
    case 16: return 8;
    case 17: return 2;
    case 18: return 10;
    case 19: return 12;
    case 20: return 16;
    case 21: return 17;
    case 22: return 15;
    case 23: return 28;
    case 25: return 11;
    case 26: return 18;
    case 29: return 43;
    case 40: case 41: return 7;
    case 42: case 43: return 9;
    case 44: return 24;
    case 45: case 46: return 401;
    case 47: case 48: return 13;
    case 49: case 50: return 14;
    default: return 0;
  }
}

int ControlStateForKind(int kind) {
  if (kind == 40 || kind == 42) return 2;
  if (kind == 41 || kind == 43) return 1;
  return 0;
}

int WorkingModeOfCommand(unsigned id) {
  switch (id) {
    case 10405: return 0;
    case 1026: return 2;
    case 1006: return 3;
    case 16078: return 4;
    case 1005: return 5;
    case 16079: return 6;
    case 1022: return 8;
    case 16162: return 9;
    case 303: return 11;
    case 1419: return 12;
    case 308: return 13;
    case 16233: return 14;
    case 305: return 15;
    case 1418: return 16;
    case 1039: return 17;
    case 16042: return 18;
    case 16251: return 19;
    case 16306: return 20;
    case 16307: return 21;
    case 16252: return 22;
    case 16178: return 23;
    case 16043: return 25;
    case 16044: return 26;
    case 16062: return 37;
    case 16060: return 38;
    case 16061: return 39;
    // Not 0, which is itself a valid mode.
    default: return -1;
  }
}

}  // namespace koltoxu
