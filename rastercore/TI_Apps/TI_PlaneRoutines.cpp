/*
 * Cuts planes with the unit cube, clips the pixel rows of an image against half-planes, intersects
 * 2D lines and fills distance maps. Clipping works on pairs of shorts, the first and last pixel of
 * each row, both inclusive. Calls without reset only narrow these ranges, so several half-planes
 * can be applied in turn to get their common area. The distance maps come from one wavefront
 * routine, with or without a record of directions. No state is kept between calls.
 */
#include <rastercore/TI_PlaneRoutines.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <rastercore/TI_Vec.h>
#include <win32/diagnostics.h>

namespace {

// A point where the plane crosses a cube edge. The angle is filled in later and serves only to
// sort the points around their centre.
struct CutPoint {
  TI_3Vec p;
  float angle;
};

// Largest angle first; equal angles compare equal so that the ordering is consistent.
int ByAngleDescending(const void* a, const void* b) {
  float aa = static_cast<const CutPoint*>(a)->angle;
  float ab = static_cast<const CutPoint*>(b)->angle;
  if (ab > aa) return 1;
  if (ab < aa) return -1;
  return 0;
}

// Truncation toward zero of a value that may lie far outside the int range.
int Trunc(float v) {
  // The negated comparison also catches NaN, which ends up at the lower limit.
  if (!(v > -1e9f)) return -1000000000;
  if (v > 1e9f) return 1000000000;
  return static_cast<int>(v);
}

// A last pixel of -1 lies before any first pixel from 0 up. Later clipping only raises the first
// and lowers the last, so the row stays empty.
void EmptyLine(short* bounds, int y) { bounds[2 * y + 1] = -1; }

}  // namespace

// Writes up to six corners of the cut polygon, in order around its centre, and returns their
// number, 0 if the plane misses the cube. out needs room for 18 floats.
int TI_UnitBoxIntersect(float* plane, float* out) {
  const float a = plane[0], b = plane[1], c = plane[2], d = plane[3];
  const float coef[3] = {a, b, c};
  // Fixed coordinates of the four parallel edges of each axis.
  static const int kFixed[4][2] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
  static const int kFree[3] = {2, 1, 0};  // edges along z, then y, then x
  std::vector<CutPoint> pts;
  for (int free : kFree) {
    int f0 = free == 0 ? 1 : 0;
    int f1 = free == 2 ? 1 : 2;
    for (const auto& fx : kFixed) {
      float f = coef[free];
      // Lies outside the accepted range, so an edge parallel to the plane gives no point.
      float e = -10.0f;
      if (std::fabs(f) > 1e-20f) {
        float num = d;
        if (fx[0] == 1) num += coef[f0];
        if (fx[1] == 1) num += coef[f1];
        // Solves the plane equation for the free coordinate, which is -e. For x + y + z - 1.5 = 0
        // on the edge x = 1, y = 0, num is -0.5, so z = 0.5.
        e = num / f;
      }
      if (e >= -1.0f && e <= 0.0f) {
        CutPoint cp;
        float* q = cp.p.Ptr();
        q[free] = -e;
        q[f0] = static_cast<float>(fx[0]);
        q[f1] = static_cast<float>(fx[1]);
        q[3] = 0.0f;
        cp.angle = 0.0f;
        pts.push_back(cp);
      }
    }
  }
  if (pts.empty()) return 0;

  TI_3Vec m;
  for (const CutPoint& cp : pts) m += cp.p;
  m /= static_cast<float>(pts.size());
  m.w = 0.0f;
  TI_Mat F = TI_3Vec(a, b, c, 0.0f).CreateZVecMat();
  TI_Mat Ft = F.Transpose();
  TI_Mat Fi = Ft.Inv();
  TI_3Vec mc = m * Ft;
  for (CutPoint& cp : pts) {
    // The centre is subtracted so that the angles run around a point inside the polygon; it has to
    // be added again before Fi turns the points back.
    cp.p = cp.p * Ft - mc;
    cp.angle = std::atan2(cp.p.y, cp.p.x);
  }
  std::qsort(pts.data(), pts.size(), sizeof(CutPoint), ByAngleDescending);

  // A plane through a cube corner meets up to three edges there. x + y + z - 1 = 0 yields three
  // corners three times each, so 9 points, and the closest neighbours are merged until 6 remain.
  // Duplicates may stay in the result.
  while (pts.size() > 6) {
    int found = -1;
    float bestD = 1.0f;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      float d2 = (pts[i].p - pts[i + 1].p).Abs2();
      if (d2 < bestD) {
        bestD = d2;
        found = static_cast<int>(i);
      }
    }
    if (found < 0) {
      KxDiagnosticAt(KxLevel::Error, "big problem\n");
      pts.pop_back();
    } else {
      pts.erase(pts.begin() + found);
    }
  }

  int n = static_cast<int>(pts.size());
  for (int i = 0; i < n; ++i) {
    TI_3Vec q = pts[i].p + mc;
    q *= Fi;
    out[3 * i] = q.x;
    out[3 * i + 1] = q.y;
    out[3 * i + 2] = q.z;
  }
  return n;
}

// Keeps the pixels whose centre, at x + 0.5 and y + 0.5, satisfies a*x + b*y + c <= 0. a and b
// must not both be 0, because they are divided by their length.
void TI_ClipBounds(short* bounds, int width, int height, float a, float b, float c, bool reset) {
  if (reset)
    for (int y = 0; y < height; ++y) {
      bounds[2 * y] = 0;
      bounds[2 * y + 1] = static_cast<short>(width - 1);
    }
  float n = std::sqrt(a * a + b * b);
  a /= n;
  b /= n;
  c /= n;
  const float W = static_cast<float>(width), H = static_cast<float>(height);
  if (std::fabs(a) < 0.000001f) {
    // Horizontal boundary y = -c/b.
    int k = Trunc((b > 0.0f ? 1.0f : 0.0f) + 0.5f - c / b) - 1;
    if (k >= height && b < 0.0f) k = height - 1;
    if (k < 0 && b > 0.0f) k = 0;
    if (b >= 0.0f) {
      for (int y = k; y < height; ++y) EmptyLine(bounds, y);
    } else if (k >= 0) {
      for (int y = 0; y <= k; ++y) EmptyLine(bounds, y);
    }
    return;
  }
  if (std::fabs(b) < 0.000001f) {
    // Vertical boundary x = -c/a.
    float x = -c / a;
    if (a * b > 0.0f) x = x + H * std::fabs(b) * (a >= 0.0f ? -1.0f : 1.0f);
    // Rounded down, not toward zero: a boundary within half a pixel of x = 0 keeps pixel 0.
    int k = (a < 0.0f ? 1 : 0) + static_cast<int>(std::floor(x - 0.5f));
    for (int y = 0; y < height; ++y) {
      if (a >= 0.0f) {
        // The limit keeps the value within a short; any negative last pixel means an empty row.
        if (k < bounds[2 * y + 1]) bounds[2 * y + 1] = static_cast<short>(k < -32768 ? -32768 : k);
      } else {
        if (k > bounds[2 * y]) bounds[2 * y] = static_cast<short>(k > 32767 ? 32767 : k);
      }
    }
    return;
  }
  float x0 = -c / a, y0 = -c / b;
  float yW = (-a * W - c) / b, xH = (-b * H - c) / a;
  // low and high span the rows in which the line runs within the image width.
  float low = (x0 >= 0.0f && x0 <= W) ? 0.0f : std::fmin(y0, yW);
  float high = (xH >= 0.0f && xH <= W) ? H : std::fmax(y0, yW);
  if (high >= 0.0f && low <= H) {
    float slope = -b / a;
    for (int y = 0; y < height; ++y) {
      // Samples the line at the row centre. With a = b = 1, c = -10.25 and y = 3, X is 7.25 and
      // the last pixel 6: its centre sum 6.5 + 3.5 is within 10.25, that of pixel 7 is not.
      float X = (static_cast<float>(y) + 0.5f) * slope + x0 + 0.5f;
      if (a < 0.0f) {
        int xi = Trunc(X);
        if (xi > width)
          EmptyLine(bounds, y);
        else if (xi > bounds[2 * y])
          bounds[2 * y] = static_cast<short>(xi);
      } else {
        int xi = Trunc(X) - 1;
        if (xi < 0)
          EmptyLine(bounds, y);
        else if (xi < bounds[2 * y + 1])
          bounds[2 * y + 1] = static_cast<short>(xi);
      }
    }
  } else if (a * W + b * H + 2.0f * c > 0.0f) {
    // The line misses the image, so one test at the image centre, doubled to avoid halves, decides
    // for all rows.
    for (int y = 0; y < height; ++y) EmptyLine(bounds, y);
  }
}

void TI_ClipBounds(short* bounds, int width, int height, float* plane, bool reset) {
  float a = plane[0], b = plane[1], c = plane[3];
  if (reset && height > 0)
    for (int y = 0; y < height; ++y) {
      bounds[2 * y] = 0;
      bounds[2 * y + 1] = static_cast<short>(width - 1);
    }
  // Without a slope in x or y the sign of c alone keeps or empties the whole image. plane[2] is
  // not used, which amounts to z = 0.
  if (a * a + b * b < 1e-10f) {
    if (c > 0.0f)
      for (int y = 0; y < height; ++y) EmptyLine(bounds, y);
    return;
  }
  TI_ClipBounds(bounds, width, height, a, b, c, false);
}

bool TI_Find2DIntersection(float* p1, float* d1, float* t, float* p2, float* d2, float* s) {
  float k = d2[0] * d1[1] - d2[1] * d1[0];
  // Parallel lines leave t and s unwritten. The limit applies to the unnormalised directions, so
  // very short vectors also count as parallel.
  if (std::fabs(k) < 1e-9f) return false;
  float sv = ((p1[0] - p2[0]) * d1[1] - (p1[1] - p2[1]) * d1[0]) / k;
  float tv;
  // Divides by the larger component of d1, since the other one may be 0.
  if (std::fabs(d1[0]) > std::fabs(d1[1]))
    tv = (d2[0] * sv + p2[0] - p1[0]) / d1[0];
  else
    tv = (d2[1] * sv + p2[1] - p1[1]) / d1[1];
  *s = sv;
  *t = tv;
  return true;
}

float TI_Find2DIntersection(float* p1, float* d1, float* p2, float* d2) {
  float k = d2[0] * d1[1] - d2[1] * d1[0];
  // Stands for parallel lines; otherwise the result is the parameter along the second line, not
  // the first.
  if (std::fabs(k) < 1e-9f) return -1000000000.0f;
  return ((p1[0] - p2[0]) * d1[1] - (p1[1] - p2[1]) * d1[0]) / k;
}

void TI_CoordSystem::TI_GetPlaneEq(float* eq, int axis) {
  TI_3Vec p = TI_3Vec(axis).PlaneTransform(m_mat);
  for (int i = 0; i < 4; ++i) eq[i] = p.Ptr()[i];
}

namespace {

// Lowers each map value to its distance from the nearest 0 pixel, with 2 for a straight and 3 for
// a diagonal step: 3 across and 1 down gives 7. Values already smaller are kept, so non-source
// pixels should start high.
void Chamfer(unsigned char* map, unsigned char* directions, int width, int height) {
  if (width <= 0 || height <= 0) return;
  auto setBorder = [&](unsigned char v) {
    for (int x = 0; x < width; ++x) {
      map[x] = v;
      map[(height - 1) * width + x] = v;
    }
    for (int y = 0; y < height; ++y) {
      map[y * width] = v;
      map[y * width + width - 1] = v;
    }
  };
  // No step costs less than 2, so the wave never enters a border of 1 and p + off[k] stays inside
  // the map. Zeros on the border are lost as sources.
  setBorder(1);
  const int off[8] = {-width - 1, -width, -width + 1, -1, 1, width - 1, width, width + 1};
  const int step[8] = {3, 2, 3, 2, 2, 3, 2, 3};
  // Straight steps have one bit each, 8 up, 4 down, 2 left and 1 right, and diagonals combine two.
  // They give the direction of travel away from the source.
  const unsigned char code[8] = {10, 8, 9, 2, 1, 6, 4, 5};
  std::vector<int> wave, next;
  wave.reserve(128);
  for (int p = 0; p < width * height; ++p)
    if (map[p] == 0) wave.push_back(p);
  while (!wave.empty()) {
    next.clear();
    if (next.capacity() < wave.size() * 8) next.reserve(wave.size() * 8);
    for (int p : wave) {
      // Capped so that the largest cost, 251 + 3, still fits in a byte.
      int v = map[p] < 251 ? map[p] : 251;
      for (int k = 0; k < 8; ++k) {
        int q = p + off[k];
        int cost = v + step[k];
        if (cost < map[q]) {
          map[q] = static_cast<unsigned char>(cost);
          next.push_back(q);
          if (directions) directions[q] = code[k];
        }
      }
    }
    wave.swap(next);
  }
  setBorder(0);
}

}  // namespace

void TI_ChamferDistance(unsigned char* map, int width, int height) { Chamfer(map, nullptr, width, height); }

// directions needs width * height bytes. Sources, border pixels and pixels the wave never lowers
// keep what the caller put there.
void TI_ChamferDistanceWithDirections(unsigned char* map, unsigned char* directions, int width, int height) {
  Chamfer(map, directions, width, height);
}
