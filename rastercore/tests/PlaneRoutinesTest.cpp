// Unit-cube cuts, per-line clipping ranges, 2D crossings, coordinate-system planes and
// chamfer distance maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <rastercore/TI_PlaneRoutines.h>
#include <rastercore/TI_Vec.h>

namespace {

std::vector<short> Bounds(int w, int h, float a, float b, float c) {
  std::vector<short> v(2 * h);
  TI_ClipBounds(v.data(), w, h, a, b, c, true);
  return v;
}

}  // namespace

TEST(TI_UnitBoxIntersect, HorizontalPlane) {
  float plane[4] = {0, 0, 1, -0.5f}, out[18];
  ASSERT_EQ(TI_UnitBoxIntersect(plane, out), 4);
  const float expect[12] = {1, 1, 0.5f, 1, 0, 0.5f, 0, 0, 0.5f, 0, 1, 0.5f};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(out[i], expect[i], 1e-6) << i;
  float miss[4] = {0, 0, 1, -2};
  out[0] = 42;
  EXPECT_EQ(TI_UnitBoxIntersect(miss, out), 0);
  EXPECT_EQ(out[0], 42);
}

TEST(TI_UnitBoxIntersect, RegularHexagon) {
  float plane[4] = {1, 1, 1, -1.5f}, out[18];
  ASSERT_EQ(TI_UnitBoxIntersect(plane, out), 6);
  TI_3Vec c(0.5f, 0.5f, 0.5f);
  for (int i = 0; i < 6; ++i) {
    TI_3Vec p(out[3 * i], out[3 * i + 1], out[3 * i + 2]);
    EXPECT_NEAR(p.x + p.y + p.z, 1.5f, 1e-5);
    EXPECT_NEAR((p - c).Abs(), std::sqrt(0.5f), 1e-5);  // midpoints of six edges
    // Consecutive vertices are neighbours on the hexagon.
    TI_3Vec q(out[3 * ((i + 1) % 6)], out[3 * ((i + 1) % 6) + 1], out[3 * ((i + 1) % 6) + 2]);
    EXPECT_NEAR((q - p).Abs(), std::sqrt(0.5f), 1e-5);
  }
}

TEST(TI_UnitBoxIntersect, PlaneThroughThreeVertices) {
  // Each vertex is found on three edges: the nine cut points are cut down to six by
  // dropping near neighbours, so the result lists vertices more than once.
  float plane[4] = {1, 1, 1, -1}, out[18];
  ASSERT_EQ(TI_UnitBoxIntersect(plane, out), 6);
  int counts[3] = {0, 0, 0};
  for (int i = 0; i < 6; ++i) {
    int ones = 0;
    for (int k = 0; k < 3; ++k)
      if (std::fabs(out[3 * i + k] - 1) < 1e-5) {
        counts[k]++;
        ones++;
      } else {
        EXPECT_NEAR(out[3 * i + k], 0, 1e-5);
      }
    EXPECT_EQ(ones, 1) << i;
  }
  for (int k = 0; k < 3; ++k) EXPECT_GE(counts[k], 1);
  EXPECT_GE(std::max(counts[0], std::max(counts[1], counts[2])), 2);
}

TEST(TI_ClipBounds, VerticalAndHorizontalBoundaries) {
  std::vector<short> keepLeft = Bounds(10, 4, 1, 0, -5);
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(keepLeft[2 * y], 0);
    EXPECT_EQ(keepLeft[2 * y + 1], 4);
  }
  std::vector<short> keepRight = Bounds(10, 4, -1, 0, 5);
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(keepRight[2 * y], 5);
    EXPECT_EQ(keepRight[2 * y + 1], 9);
  }
  std::vector<short> keepTop = Bounds(10, 4, 0, 1, -2);
  EXPECT_EQ(keepTop[1], 9);
  EXPECT_EQ(keepTop[3], 9);
  EXPECT_EQ(keepTop[5], -1);
  EXPECT_EQ(keepTop[7], -1);
  std::vector<short> keepBottom = Bounds(10, 4, 0, -1, 2);
  EXPECT_EQ(keepBottom[1], -1);
  EXPECT_EQ(keepBottom[3], -1);
  EXPECT_EQ(keepBottom[5], 9);
  EXPECT_EQ(keepBottom[7], 9);
}

TEST(TI_ClipBounds, ObliqueBoundaryKeepsPixelCentresOnTheSide) {
  // Keep x + y <= 6 on an 8 × 8 raster: a pixel is in when its centre satisfies it.
  std::vector<short> v = Bounds(8, 8, 1, 1, -6);
  for (int y = 0; y < 8; ++y) {
    int last = -1;
    for (int x = 0; x < 8; ++x)
      if (x + 0.5f + y + 0.5f <= 6) last = x;
    if (last < 0)
      EXPECT_LT(v[2 * y + 1], v[2 * y]) << y;
    else
      EXPECT_EQ(v[2 * y + 1], last) << y;
  }
  // Keep -x + 0.5y + 1 <= 0 (the right side of a steep boundary).
  std::vector<short> r = Bounds(8, 8, -1, 0.5f, 1);
  for (int y = 0; y < 8; ++y) {
    int first = 0;
    while (first < 8 && -(first + 0.5f) + 0.5f * (y + 0.5f) + 1 > 0) ++first;
    EXPECT_EQ(r[2 * y], first) << y;
    EXPECT_EQ(r[2 * y + 1], 7);
  }
  // A boundary that misses the raster: all lines go when the centre is on the removed side.
  std::vector<short> gone = Bounds(8, 8, 1, 1, 100);
  for (int y = 0; y < 8; ++y) EXPECT_EQ(gone[2 * y + 1], -1);
  std::vector<short> kept = Bounds(8, 8, 1, 1, -100);
  for (int y = 0; y < 8; ++y) EXPECT_EQ(kept[2 * y + 1], 7);
}

TEST(TI_ClipBounds, FourFloatForm) {
  std::vector<short> v(8);
  float away[4] = {0, 0, 7, 3};
  TI_ClipBounds(v.data(), 10, 4, away, true);
  for (int y = 0; y < 4; ++y) EXPECT_EQ(v[2 * y + 1], -1);
  float keep[4] = {0, 0, 7, -3};
  TI_ClipBounds(v.data(), 10, 4, keep, true);
  for (int y = 0; y < 4; ++y) EXPECT_EQ(v[2 * y + 1], 9);
  // Element 2 is not read: z is folded into the constant by the caller.
  float plane[4] = {1, 0, 1000, -5};
  TI_ClipBounds(v.data(), 10, 4, plane, true);
  EXPECT_EQ(v[1], 4);
  // Without reset the ranges only narrow.
  float right[4] = {-1, 0, 0, 2};
  TI_ClipBounds(v.data(), 10, 4, right, false);
  EXPECT_EQ(v[0], 2);
  EXPECT_EQ(v[1], 4);
}

TEST(TI_Find2DIntersection, CrossingAndParallel) {
  float p1[2] = {0, 0}, d1[2] = {1, 0}, p2[2] = {5, -5}, d2[2] = {0, 1};
  float t = 0, s = 0;
  ASSERT_TRUE(TI_Find2DIntersection(p1, d1, &t, p2, d2, &s));
  EXPECT_FLOAT_EQ(t, 5);
  EXPECT_FLOAT_EQ(s, 5);
  EXPECT_FLOAT_EQ(TI_Find2DIntersection(p1, d1, p2, d2), 5);
  float d3[2] = {2, 0};
  t = s = 77;
  EXPECT_FALSE(TI_Find2DIntersection(p1, d1, &t, p2, d3, &s));
  EXPECT_EQ(t, 77);
  EXPECT_EQ(TI_Find2DIntersection(p1, d1, p2, d3), -1000000000.0f);
  // Steep first line: t comes from the y components.
  float q1[2] = {1, 1}, e1[2] = {0.5f, 2}, q2[2] = {0, 3}, e2[2] = {1, 0};
  ASSERT_TRUE(TI_Find2DIntersection(q1, e1, &t, q2, e2, &s));
  EXPECT_FLOAT_EQ(t, 1);
  EXPECT_FLOAT_EQ(s, 1.5f);
}

TEST(TI_CoordSystem, AxisPlanes) {
  TI_CoordSystem cs;
  float eq[4];
  cs.TI_GetPlaneEq(eq, 2);
  EXPECT_EQ(eq[2], 1);
  EXPECT_EQ(eq[3], 0);
  cs.m_mat = TI_TransMat(0, 0, 7);
  cs.TI_GetPlaneEq(eq, 2);
  EXPECT_FLOAT_EQ(eq[3], -7);
  cs.TI_GetPlaneEq(eq, 3);
  EXPECT_EQ(eq[0], 0);
  EXPECT_EQ(eq[3], 1);
  TI_CoordSystem copy;
  copy = cs;
  EXPECT_EQ(copy.m_mat.m14, 7);
}

TEST(TI_Chamfer, DistancesFromTheCentre) {
  std::vector<unsigned char> map(25, 255), dirs(25, 99);
  map[12] = 0;
  TI_ChamferDistanceWithDirections(map.data(), dirs.data(), 5, 5);
  EXPECT_EQ(map[12], 0);
  EXPECT_EQ(map[7], 2);
  EXPECT_EQ(map[11], 2);
  EXPECT_EQ(map[6], 3);
  EXPECT_EQ(map[18], 3);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(map[i], 0);
    EXPECT_EQ(map[20 + i], 0);
    EXPECT_EQ(map[5 * i], 0);
  }
  // Each improved pixel gets the code of where it lies from the pixel that improved it.
  EXPECT_EQ(dirs[7], 8);
  EXPECT_EQ(dirs[17], 4);
  EXPECT_EQ(dirs[11], 2);
  EXPECT_EQ(dirs[13], 1);
  EXPECT_EQ(dirs[6], 10);
  EXPECT_EQ(dirs[18], 5);
  EXPECT_EQ(dirs[0], 99);  // the border is never written
  EXPECT_EQ(dirs[12], 99);
}

TEST(TI_Chamfer, LongDistancesAndWalls) {
  const int w = 40, h = 5;
  std::vector<unsigned char> map(w * h, 255);
  map[2 * w + 1] = 0;
  TI_ChamferDistance(map.data(), w, h);
  // Along the middle line each step costs 2.
  for (int x = 1; x < w - 1; ++x) EXPECT_EQ(map[2 * w + x], 2 * (x - 1)) << x;
  // Values cap: a far pixel of a long strip never exceeds 254.
  const int lw = 200;
  std::vector<unsigned char> strip(lw * 3, 255);
  strip[lw + 1] = 0;
  TI_ChamferDistance(strip.data(), lw, 3);
  for (int x = 1; x < lw - 1; ++x) EXPECT_LE(strip[lw + x], 254);
  EXPECT_EQ(strip[lw + 126], 250);
  EXPECT_EQ(strip[lw + 127], 252);
  EXPECT_EQ(strip[lw + 128], 253);
  EXPECT_EQ(strip[lw + 129], 253);
  // A wall of 1s that seals a region: its pixels stay 255.
  std::vector<unsigned char> walled(7 * 7, 255);
  for (int i = 1; i < 6; ++i) walled[3 * 7 + i] = 1;
  walled[1 * 7 + 3] = 0;
  TI_ChamferDistance(walled.data(), 7, 7);
  EXPECT_EQ(walled[5 * 7 + 3], 255);
  EXPECT_EQ(walled[3 * 7 + 3], 1);
}
