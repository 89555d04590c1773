// Drawing into a bit volume (ellipsoid, cylinder, cone, 3D line, convex polygon) and the
// measures that need the geometry types (centre of mass, bounding rectangle, largest
// component's rectangle).
#include <algorithm>
#include <cmath>

#include <rastercore/TI_BitVol.h>
#include "TI_BitVolBits.h"
#include <rastercore/TI_Box.h>
#include <rastercore/TI_Geometry.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Rect.h>
#include <rastercore/TI_Vec.h>

using namespace TI_BitVolBits;

namespace {

// Truncation toward zero that stays defined for values no int holds (NaN gives 0).
int Trunc(double v) {
  if (std::isnan(v)) return 0;
  // Clamping at 2^30 instead of the int limits leaves room for the + 1 and - 1 that callers add.
  if (v >= 1073741824.0) return 1073741824;
  if (v <= -1073741824.0) return -1073741824;
  return static_cast<int>(v);
}

}  // namespace

// Solves for one run of voxels per row and sets it; bits set before stay set. A negative ry or rz
// takes the value of rx. Distances in y and z are scaled to rx, so the test becomes that of a
// sphere.
void TI_BitVol::Sphere(float* centre, float rx, float ry, float rz) {
  if (ry < 0.0f) ry = rx;
  if (rz < 0.0f) rz = rx;
  const float rx2 = rx * rx, ry2 = ry * ry, rz2 = rz * rz;
  const int cx = Trunc(centre[0]);
  for (int z = 0; z < m_dims[2]; ++z) {
    const float dz = static_cast<float>(z) + 0.5f - centre[2];
    const float m = dz * dz * rx2 / rz2;
    // The negated test also drops NaN: with rz = 0, a slice centred on centre[2] gives 0 / 0.
    if (!(m <= rx2)) continue;
    for (int y = 0; y < m_dims[1]; ++y) {
      const float dy = static_cast<float>(y) + 0.5f - centre[1];
      const float s = m + dy * dy * rx2 / ry2;
      if (!(s <= rx2)) continue;
      // The run is symmetric about voxel cx. With centre x 10.5, rx 3 and a row through the
      // centre, h is 3 and voxels 7 to 13 are set.
      const int h = Trunc(std::sqrt(rx2 - s) + 0.5f);
      const int lo = std::max(0, cx - h), hi = std::min(m_dims[0] - 1, cx + h);
      if (lo <= hi) WriteRange(GetLineAddress(y, z), lo, hi, true);
    }
  }
}

// Tests each voxel centre by its distance from the axis line, so the cylinder has no ends and runs
// through the whole volume. The axis may have any non-zero length, since it is normalized first.
void TI_BitVol::Cylinder(float* point, float* axis, float radius) {
  TI_3Vec a(axis);
  a.Normalize();
  const float r2 = radius * radius;
  for (int z = 0; z < m_dims[2]; ++z) {
    for (int y = 0; y < m_dims[1]; ++y) {
      unsigned int* line = GetLineAddress(y, z);
      for (int x = 0; x < m_dims[0]; ++x) {
        const float vx = static_cast<float>(x) + 0.5f - point[0];
        const float vy = static_cast<float>(y) + 0.5f - point[1];
        const float vz = static_cast<float>(z) + 0.5f - point[2];
        const float t = vx * a.x + vy * a.y + vz * a.z;
        const float dx = vx - a.x * t, dy = vy - a.y * t, dz = vz - a.z * t;
        if (dx * dx + dy * dy + dz * dz <= r2) line[x >> 5] |= 1u << (x & 31);
      }
    }
  }
}

// Turns each voxel row into the cone's frame, intersects it there and sets the run between the two
// hits. Apex and base must differ, or the axis has no direction.
void TI_BitVol::Cone(TI_3Vec apex, TI_3Vec base, float radius) {
  const TI_3Vec d = base - apex;
  const float height = TI_Abs(d);
  // The cone's frame: apex at the origin, axis along +z.
  const TI_Mat R = d.CreateZVecMat().Transpose();
  // M rotates first and translates second, so its offset is -apex already turned by R; this puts
  // the apex at the origin.
  TI_Mat M = R;
  TI_3Vec t = -apex;
  t.LinearTransform(R);
  M.SetTranslation(t.x, t.y, t.z);
  TI_3Vec dir(1.0f, 0.0f, 0.0f);
  dir.LinearTransform(R);
  for (int z = 0; z < m_dims[2]; ++z) {
    for (int y = 0; y < m_dims[1]; ++y) {
      const TI_3Vec p = TI_3Vec(0.0f, static_cast<float>(y) + 0.5f, static_cast<float>(z) + 0.5f) * M;
      float t0, t1;
      if (!TI_FiniteZConeAndLineIntersections(height, radius, p, dir, &t0, &t1)) continue;
      // The hits can come in descending order, when the quadratic's leading coefficient is
      // negative.
      if (t1 < t0) std::swap(t0, t1);
      // Keeps voxels whose centres lie between the hits: t0 = 2.3 and t1 = 6.8 give 2 to 6, with
      // centres from 2.5 to 6.5.
      const int lo = std::max(0, Trunc(t0 + 0.5f)), hi = std::min(m_dims[0] - 1, Trunc(t1 - 0.5f));
      if (lo <= hi) WriteRange(GetLineAddress(y, z), lo, hi, true);
    }
  }
}

// Takes n steps along the longest extent, so neighbouring points differ by at most one voxel per
// axis. From (0, 0, 0) to (4, 2, 0) the step is (1, 0.5, 0) and y runs 0, 1, 1, 2, 2. Equal end
// voxels draw a single one.
void TI_BitVol::DrawLine(TI_3Vec from, TI_3Vec to, int* margin) {
  const int a[3] = {Trunc(from.x), Trunc(from.y), Trunc(from.z)};
  const int b[3] = {Trunc(to.x), Trunc(to.y), Trunc(to.z)};
  const int n = std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
  float p[3], step[3] = {0.0f, 0.0f, 0.0f};
  for (int k = 0; k < 3; ++k) {
    p[k] = static_cast<float>(a[k]) + 0.5f;
    if (n > 0) step[k] = static_cast<float>(b[k] - a[k]) / static_cast<float>(n);
  }
  const TI_Box box(m_dims[0], m_dims[1], m_dims[2]);
  for (int i = 0; i <= n; ++i) {
    int q[3] = {Trunc(p[0]), Trunc(p[1]), Trunc(p[2])};
    // With a margin, outside points are pulled to its border instead of being dropped. A negative
    // margin can still leave q outside the volume, so Inside is tested either way.
    if (margin) box.MoveToBox(q, margin);
    if (Inside(q[0], q[1], q[2])) SetBitOn(q[0], q[1], q[2]);
    for (int k = 0; k < 3; ++k) p[k] += step[k];
  }
}

TI_3Vec TI_BitVol::CenterOfMass() const {
  const int nx = m_dims[0], ny = m_dims[1], nz = m_dims[2];
  std::vector<unsigned> hx(std::max(nx, 0)), hy(std::max(ny, 0)), hz(std::max(nz, 0));
  const unsigned int last = LastWordMask();
  unsigned total = 0;
  for (int z = 0; z < nz; ++z) {
    for (int y = 0; y < ny; ++y) {
      const unsigned int* line = GetLineAddress(y, z);
      unsigned lineCount = 0;
      for (int w = 0; w < m_lineWords; ++w) {
        // Bits past nx in the last word are not voxels, and unmasked they could index past the end
        // of hx.
        unsigned int v = w == m_lineWords - 1 ? line[w] & last : line[w];
        lineCount += Popcount(v);
        while (v) {
          ++hx[32 * w + LowBit(v)];
          v &= v - 1u;
        }
      }
      hy[y] += lineCount;
      hz[z] += lineCount;
      total += lineCount;
    }
  }
  if (total == 0) return TI_3Vec(-1.0f, -1.0f, -1.0f, 0.0f);
  const float inv = 1.0f / static_cast<float>(total);
  auto mean = [inv](const std::vector<unsigned>& h) {
    float sum = 0.0f;
    for (size_t i = 0; i < h.size(); ++i) sum += inv * static_cast<float>(h[i]) * static_cast<float>(i);
    return 0.5f + sum;
  };
  return TI_3Vec(mean(hx), mean(hy), mean(hz), 0.0f);
}

// Projects all slices onto one rectangle. The words are read unmasked, so bits past nx must be
// zero by then or they would widen the result. An empty volume yields x = nx and width 1 - nx.
void TI_BitVol::CalcBoundingRect(TI_Rect* rect) {
  ClearBoundary(0);
  const int nx = m_dims[0], ny = m_dims[1];
  int xmin = nx, xmax = 0, ymin = ny, ymax = 0;
  for (int z = 0; z < m_nSlices; ++z) {
    for (int y = 0; y < ny; ++y) {
      const unsigned int* line = GetLineAddress(y, z);
      int first = -1, lastWord = -1;
      for (int w = 0; w < m_lineWords; ++w) {
        if (line[w]) {
          if (first < 0) first = w;
          lastWord = w;
        }
      }
      if (first < 0) continue;
      // Only a line's outermost non-zero words matter: bits 5 and 70 give 5 from word 0 and 64 + 6
      // from word 2.
      xmin = std::min(xmin, 32 * first + LowBit(line[first]));
      xmax = std::max(xmax, 32 * lastWord + HighBit(line[lastWord]));
      ymin = std::min(ymin, y);
      ymax = std::max(ymax, y);
    }
  }
  rect->x = xmin;
  rect->y = ymin;
  rect->width = xmax - xmin + 1;
  rect->height = ymax - ymin + 1;
}

// Works on slice 0 by flood filling: after Negate the components are clear areas, and the largest
// fill count wins, the first in scan order on a tie. The volume is overwritten and on success ends
// up holding just the winning component.
void TI_BitVol::GetLargestCCBoundingRect(TI_Rect* rect) {
  const int nx = m_dims[0], ny = m_dims[1];
  Negate();
  // Set border columns keep the fills off the mask's own first and last columns.
  if (m_nSlices > 0 && nx > 0) {
    for (int y = 0; y < ny; ++y) {
      SetBitOn(0, y, 0);
      SetBitOn(nx - 1, y, 0);
    }
  }
  const TI_BitVol copy(*this);
  int sx = -1, sy = -1;
  unsigned best = 0;
  bool found = false;
  if (m_nSlices > 0 && FillAccepts(0, 0, 0)) {
    const unsigned int last = LastWordMask();
    for (int y = 0; y < ny; ++y) {
      unsigned int* line = GetLineAddress(y, 0);
      for (int w = 0; w < m_lineWords; ++w) {
        const unsigned int valid = w == m_lineWords - 1 ? last : ~0u;
        unsigned int clear;
        // The line is read again after each fill, which must have set at least its start pixel for
        // the loop to end.
        while ((clear = ~line[w] & valid) != 0) {
          const int x = 32 * w + LowBit(clear);
          const unsigned n = Fill2D(x, y, 0);
          if (!found || n > best) {
            best = n;
            sx = x;
            sy = y;
            found = true;
          }
        }
      }
    }
  }
  rect->x = 1;
  rect->y = 0;
  rect->width = nx - 2;
  rect->height = ny;
  if (found) {
    *this = copy;
    // Repeats only the winning fill on the saved state, so the subtraction leaves exactly what
    // this fill added.
    Fill2D(sx, sy, 0);
    *this -= copy;
    CalcBoundingRect(rect);
  }
}

int TI_BitVol::fill_horizontal_trapeze(TI_3Vec a0, TI_3Vec a1, TI_3Vec b0, TI_3Vec b1, bool value, bool inside) {
  const int nx = m_dims[0];
  // Takes the rows whose centres lie in the y range both edges share: tops at 1.2 and 2.0 with
  // bottoms at 5.0 and 6.0 give rows 2 to 4.
  const int first = std::max(0, Trunc(static_cast<double>(std::max(a0.y, b0.y)) + 0.5));
  const int last = std::min(m_dims[1] - 1, Trunc(static_cast<double>(std::min(a1.y, b1.y)) - 0.5));
  int count = 0;
  for (int y = first; y <= last; ++y) {
    const double yc = y + 0.5;
    const int left = std::max(0, Trunc((yc - a0.y) * (static_cast<double>(a1.x) - a0.x) /
                                           (static_cast<double>(a1.y) - a0.y) + a0.x + 0.5));
    const int right = std::min(nx - 1, Trunc((yc - b0.y) * (static_cast<double>(b1.x) - b0.x) /
                                                 (static_cast<double>(b1.y) - b0.y) + b0.x - 0.5));
    unsigned int* line = GetLineAddress(y, 0);
    if (right >= left) {
      if (inside) {
        WriteRange(line, left, right, value);
        count += right - left + 1;
      } else {
        WriteRange(line, 0, left - 1, value);
        WriteRange(line, right + 1, nx - 1, value);
        count += nx - (right - left + 1);
      }
    } else if (!inside) {
      WriteRange(line, 0, nx - 1, value);
    }
  }
  return count;
}

// Walks down the left and right chains from the top vertex, one trapeze at a time. The outline
// must be convex, because each row gets a single span. With fewer than three points nothing is
// inside: the call writes nothing, or fills all slices when inside is false.
int TI_BitVol::Fill2DPolygon(int n, TI_3Vec* points, bool value, bool inside) {
  const int nx = m_dims[0], ny = m_dims[1];
  if (m_nSlices < 1) return 0;
  auto fullLines = [&](int y0, int y1) {
    for (int y = std::max(y0, 0); y <= std::min(y1, ny - 1); ++y) WriteRange(GetLineAddress(y, 0), 0, nx - 1, value);
  };
  if (n < 3) {
    if (inside) return 0;
    for (int z = 0; z < m_nSlices; ++z)
      for (int y = 0; y < ny; ++y) {
        unsigned int* line = GetLineAddress(y, z);
        std::fill(line, line + m_lineWords, 0u);
        WriteRange(line, 0, nx - 1, value);
      }
    m_clean = true;
    return nx * ny;
  }
  // Vertex order: as given when it runs clockwise on the screen (y downwards).
  const TI_3Vec d1 = points[1] - points[0], d2 = points[2] - points[0];
  const bool forward = d1.x * d2.y > d2.x * d1.y;
  auto at = [&](int i) -> const TI_3Vec& {
    // Wraps negative indices too, since left counts down: -1 with n = 5 becomes 4.
    i = ((i % n) + n) % n;
    return points[forward ? i : n - 1 - i];
  };
  int top = 0;
  for (int i = 1; i < n; ++i)
    if (at(i).y < at(top).y) top = i;
  if (!inside) fullLines(0, Trunc(0.5 + at(top).y) - 1);
  int left = top, right = top;  // current start vertices of the two chains
  int count = 0;
  for (int guard = 0; guard <= n; ++guard) {
    const int leftNext = left - 1, rightNext = right + 1;
    count += fill_horizontal_trapeze(at(left), at(leftNext), at(right), at(rightNext), value, inside);
    // Both chains have reached the bottom vertex. Breaking before left moves keeps at(left - 1) on
    // that vertex for the rows below.
    if (((leftNext % n) + n) % n == ((rightNext % n) + n) % n) break;
    // The chain whose next vertex is higher moves on, so the next band begins at that vertex.
    if (at(rightNext).y <= at(leftNext).y)
      ++right;
    else
      --left;
  }
  if (!inside) {
    const TI_3Vec& bottom = at(left - 1);
    fullLines(Trunc(static_cast<double>(bottom.y) - 0.5) + 1, ny - 1);
  }
  return count;
}
