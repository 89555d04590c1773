/*
 * Finds the longest chord of a contour and the widest pair of points across it, once for 3D points
 * and once for interleaved 2D coordinates. Both versions first try evenly spaced anchors, then
 * walk the contour and skip points that cannot catch up with the best distance, so the points must
 * arrive in contour order with short steps between neighbours. The contour is then split in two by
 * the chord, each point is expressed as a position along and across it, and a merge of the two
 * sorted halves picks the widest pair.
 */
#include <rastercore/TI_Diameters.h>

#include <algorithm>
#include <cmath>

namespace {

struct Record {
  float across;
  float along;
  int index;
};

void SortByAlong(std::vector<Record>& r) {
  std::stable_sort(r.begin(), r.end(), [](const Record& a, const Record& b) { return a.along < b.along; });
}

// Walks the two sides of the chord in order of position along it and keeps the pair of
// records (one per side) whose width across it is the largest.
template <class Width>
void MergeWidest(const std::vector<Record>& a, const std::vector<Record>& b, Width width, int* bestA, int* bestB) {
  // Both lists must be non-empty and sorted by along, as their first records are read before any
  // size test. The side that lags advances: along values 0, 5 against 2, 3 are compared as (0,2),
  // (5,2), (5,3), and the walk ends when the side due to advance runs out.
  size_t ca = 0, cb = 0;
  bool advanceA = b[0].along > a[0].along;
  float best = -1.0f;
  for (;;) {
    const float w = width(a[ca], b[cb]);
    if (w > best) {
      best = w;
      *bestA = static_cast<int>(ca);
      *bestB = static_cast<int>(cb);
    }
    if (advanceA) {
      if (++ca == a.size()) break;
      if (a[ca].along > b[cb].along) advanceA = false;
    } else {
      if (++cb == b.size()) break;
      if (b[cb].along > a[ca].along) advanceA = true;
    }
  }
}

float Dist3(const TI_3Vec& p, const TI_3Vec& q) {
  const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Farthest point from anchor a among the points not skipped: a point at distance d from
// the anchor is followed by at least (r - d)/step points that cannot beat r.
void Walk3(const std::vector<TI_3Vec>& p, int a, float g, float* r, int* f) {
  // On entry r holds the distance to beat, and f changes only for a strictly farther point. With r
  // 10, d 4 and a longest step of 2, k is 3: the next two points reach at most 8, so the walk
  // resumes at the third.
  const int n = static_cast<int>(p.size());
  int o = 0;
  while (o < n) {
    const float d = Dist3(p[o], p[a]);
    if (d > *r) {
      *f = o;
      *r = d;
      ++o;
    } else {
      const int k = static_cast<int>((*r - d) * g);
      o += k >= 2 ? k : 1;
    }
  }
}

}  // namespace

void TI_GetMaxAndMinDiameters(std::vector<TI_3Vec>* points, int* maxPair, int* minPair) {
  const std::vector<TI_3Vec>& p = *points;
  const int n = static_cast<int>(p.size());
  maxPair[0] = maxPair[1] = 0;
  minPair[0] = minPair[1] = 0;
  if (n == 0) return;
  float s2 = 0.0f;
  for (int i = 0; i < n; ++i) {
    // The modulo includes the closing step from the last point to the first. A step longer than s2
    // allows for would make the walks skip too far.
    const float d = Dist3(p[i], p[(i + 1) % n]);
    s2 = std::max(s2, d * d);
  }
  // All points equal: no chord and no step to prune with.
  if (!(s2 > 0.0f)) return;
  const float g = TI_RSqrt(s2);

  float best = -1.0f;
  int f = 0;
  for (int i = 0; i < 10; ++i) {
    const int a = i * n / 10;
    // Starting from 0 lets each anchor report its own farthest point, which yields a long chord
    // early and makes the later walk prune more.
    float r = 0.0f;
    Walk3(p, a, g, &r, &f);
    if (r > best) {
      maxPair[0] = a;
      maxPair[1] = f;
      best = r;
    }
  }
  int f2 = 0;
  for (int o = 0; o < n;) {
    float r = best;
    Walk3(p, o, g, &r, &f2);
    if (r > best) {
      maxPair[0] = o;
      maxPair[1] = f2;
      best = r;
      o += 1;
    } else {
      o += 1 + std::max(1, static_cast<int>((best - r) * g));
    }
  }

  // With ordered ends the contour splits into the index runs [i0, i1) and [i1, n) followed by [0,
  // i0).
  if (maxPair[1] < maxPair[0]) std::swap(maxPair[0], maxPair[1]);
  const int i0 = maxPair[0], i1 = maxPair[1];
  TI_3Vec u = p[i1] - p[i0];
  u.Normalize();
  TI_3Vec m = TI_Cross(u, p[n / 2] - p[0]);
  if (!(m * m > 1e-12f)) {
    // The middle point lies on the chord: the plane is taken through the point farthest
    // from it instead; a contour on one line has no width.
    float widest = 0.0f;
    for (int j = 0; j < n; ++j) {
      const TI_3Vec c = TI_Cross(u, p[j] - p[i0]);
      if (c * c > widest) {
        widest = c * c;
        m = c;
      }
    }
    // At this point maxPair is already set, while minPair keeps its zeros.
    if (!(widest > 1e-12f)) return;
  }
  m.Normalize();
  // u runs along the chord and v across it within the contour's plane.
  const TI_3Vec v = TI_Cross(m, u);

  std::vector<Record> chainA, chainB;
  auto record = [&](int j) {
    const TI_3Vec q = p[j] - p[i0];
    return Record{q * v, q * u, j};
  };
  for (int j = i0; j < i1; ++j) chainA.push_back(record(j));
  for (int j = i1; j < n; ++j) chainB.push_back(record(j));
  for (int j = 0; j < i0; ++j) chainB.push_back(record(j));
  SortByAlong(chainA);
  SortByAlong(chainB);
  if (chainA.empty() || chainB.empty()) return;
  int ba = 0, bb = 0;
  // The chains are split by index and not by sign, so the difference across can be negative and
  // its absolute value is compared.
  MergeWidest(chainA, chainB, [](const Record& a, const Record& b) { return std::fabs(b.across - a.across); }, &ba, &bb);
  minPair[0] = chainB[bb].index;
  minPair[1] = chainA[ba].index;
}

namespace {

constexpr float kG2 = 0.70710677f;

float Dist2(const std::vector<short>& p, int i, int j) {
  const float dx = static_cast<float>(p[2 * i] - p[2 * j]);
  const float dy = static_cast<float>(p[2 * i + 1] - p[2 * j + 1]);
  return std::sqrt(dx * dx + dy * dy);
}

// Farthest contour point from point a; steps of 8-connected contours are at most √2.
float Farthest2(const std::vector<short>& p, int n, int a, int* f) {
  float best = Dist2(p, 0, a);
  *f = 0;
  for (int k = 1; k <= 9; ++k) {
    const int q = k * n / 10;
    const float d = Dist2(p, q, a);
    if (d > best) {
      *f = q;
      best = d;
    }
  }
  for (int i = 0; i < n;) {
    const float d = Dist2(p, i, a);
    if (d > best) {
      *f = i;
      best = d;
      ++i;
    } else if (d < best - 3.0f) {
      // With best 20 and d 10 the step is 1 + 7: seven steps of √2 reach at most 19.9, so those
      // seven points need no test.
      i += 1 + static_cast<int>((best - d) * kG2);
    } else {
      ++i;
    }
  }
  return best;
}

}  // namespace

void TI_GetMaxAndMinDiameters(std::vector<short>* points, int* maxOut, int* minOut) {
  const std::vector<short>& p = *points;
  const int n = static_cast<int>(p.size() / 2);
  // Each output holds x and y of two points, then their distance.
  for (int i = 0; i < 5; ++i) maxOut[i] = minOut[i] = 0;
  if (n == 0) return;

  int A = 0, B = 0, f = 0;
  float best = Farthest2(p, n, 0, &f);
  B = f;
  for (int k = 1; k <= 9; ++k) {
    const int q = n * k / 10;
    const float d = Farthest2(p, n, q, &f);
    if (d > best) {
      A = q;
      B = f;
      best = d;
    }
  }
  for (int o = 0; o < n;) {
    const float d = Farthest2(p, n, o, &f);
    if (d > best) {
      A = o;
      B = f;
      best = d;
      ++o;
    } else {
      // Moving the anchor by one step changes its farthest distance by at most √2, so the same
      // bound skips anchors too.
      o += 1 + static_cast<int>((best - d) * kG2);
    }
  }
  const float px = p[2 * A], py = p[2 * A + 1];
  maxOut[0] = p[2 * A];
  maxOut[1] = p[2 * A + 1];
  maxOut[2] = p[2 * B];
  maxOut[3] = p[2 * B + 1];
  maxOut[4] = static_cast<int>(best);

  const float Dx = static_cast<float>(p[2 * B] - p[2 * A]), Dy = static_cast<float>(p[2 * B + 1] - p[2 * A + 1]);
  // A chord of length 0 puts every point on side 0: there is no second side.
  if (Dx == 0.0f && Dy == 0.0f) return;
  TI_3Vec e(Dx, Dy, 0.0f, 0.0f);
  e.Normalize();
  const float cx = e.y, cy = -e.x;
  std::vector<Record> side0, side1;
  for (int i = 0; i < n; ++i) {
    const float qx = static_cast<float>(p[2 * i]) - px, qy = static_cast<float>(p[2 * i + 1]) - py;
    const Record r{cx * qx + cy * qy, e.x * qx + e.y * qy, i};
    (r.across < 0.0f ? side1 : side0).push_back(r);
  }
  SortByAlong(side0);
  SortByAlong(side1);
  // Point A itself lies at across 0 and so on side 0, but side 1 is empty when the contour never
  // crosses the chord; minOut then stays 0.
  if (side0.empty() || side1.empty()) return;
  int b1 = 0, b0 = 0;
  MergeWidest(side1, side0, [](const Record& a, const Record& b) { return b.across - a.across; }, &b1, &b0);
  const Record& r0 = side0[b0];
  const Record& r1 = side1[b1];
  // The points are rebuilt from their chord coordinates. Adding 0.5 below absorbs rounding error,
  // so 11.999 gives 12 and not 11.
  const float Sx = px + r0.along * e.x + r0.across * cx, Sy = py + r0.along * e.y + r0.across * cy;
  const float Tx = px + r1.along * e.x + r1.across * cx, Ty = py + r1.along * e.y + r1.across * cy;
  minOut[0] = static_cast<int>(Sx + 0.5f);
  minOut[1] = static_cast<int>(Sy + 0.5f);
  minOut[2] = static_cast<int>(Tx + 0.5f);
  minOut[3] = static_cast<int>(Ty + 0.5f);
  // The length is the full distance between the two points, including their offset along the
  // chord, not just the width that selected them.
  const float dx = Tx - Sx, dy = Ty - Sy;
  minOut[4] = static_cast<int>(std::sqrt(dx * dx + dy * dy));
}
