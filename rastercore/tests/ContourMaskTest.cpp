// Contours drawn into bit masks, masks read back as runs, and region centroids.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ContourFixture.h"
#include <rastercore/TI_BitVol.h>
#include <rastercore/TI_List.h>
#include <rastercore/TI_Spline.h>

namespace {

TEST(ContourMask, DrawOnBitVolume) {
  TI_BitVol v(12, 10, 1);
  TI_List square = MakeList({12, 22, 16, 22, 16, 26, 12, 26});
  square.DrawOnBV(&v, 10, 20, 1);
  EXPECT_EQ(v.CountBits(), 16u);
  for (int i = 2; i <= 6; ++i) {
    EXPECT_EQ(v.GetBit(i, 2, 0), 1);
    EXPECT_EQ(v.GetBit(i, 6, 0), 1);
    EXPECT_EQ(v.GetBit(2, i, 0), 1);
    EXPECT_EQ(v.GetBit(6, i, 0), 1);
  }
  // Open: the closing edge is left out.
  TI_BitVol open(12, 10, 1);
  square.DrawOnBV(&open, 10, 20, 0);
  EXPECT_EQ(open.CountBits(), 13u);
  EXPECT_EQ(open.GetBit(2, 4, 0), 0);
  // A single vertex is drawn only when closed.
  TI_BitVol dot(12, 10, 1);
  TI_List one = MakeList({13, 23});
  one.DrawOnBV(&dot, 10, 20, 0);
  EXPECT_EQ(dot.CountBits(), 0u);
  one.DrawOnBV(&dot, 10, 20, 1);
  EXPECT_EQ(dot.CountBits(), 1u);
  EXPECT_EQ(dot.GetBit(3, 3, 0), 1);
  // Pixels outside the volume are not written.
  TI_BitVol small(4, 4, 1);
  TI_List across = MakeList({-5, 1, 10, 1});
  across.DrawOnBV(&small, 0, 0, 0);
  EXPECT_EQ(small.CountBits(), 4u);
  EXPECT_EQ(small.GetBit(0, 1, 0), 1);
  EXPECT_EQ(small.GetBit(3, 1, 0), 1);
}

TEST(ContourMask, RunsOfAMask) {
  TI_BitVol v(70, 4, 1);
  for (int x = 3; x <= 5; ++x) v.SetBitOn(x, 0, 0);
  for (int x = 30; x <= 69; ++x) v.SetBitOn(x, 1, 0);  // across a word, up to the width
  for (int x = 0; x <= 63; ++x) v.SetBitOn(x, 2, 0);   // two whole words
  v.SetBitOn(1, 3, 0);
  v.SetBitOn(3, 3, 0);
  v.SetBitOn(31, 3, 0);
  v.SetBitOn(32, 3, 0);
  TI_List runs = MakeList({1, 2, 3});
  runs.Smoothen(3);
  runs.GetBVSegments(&v);
  EXPECT_EQ(runs.GetFVec(), nullptr);
  EXPECT_EQ(ListValues(runs), (std::vector<int>{3, 0, 3, 30, 1, 40, 0, 2, 64, 1, 3, 1, 3, 3, 1, 31, 3, 2}));
  TI_BitVol empty(40, 3, 1);
  runs.GetBVSegments(&empty);
  EXPECT_EQ(runs.GetLen(), 0);
}

TEST(ContourMask, CentroidOfTheEnclosedRegion) {
  // Rectangle from (10, 20) to (20, 26): pixels 10..20 by 20..26, centres at + 0.5.
  TI_List rect = MakeList({10, 20, 20, 20, 20, 26, 10, 26});
  const TI_2Vec c = rect.CenterOfMass();
  EXPECT_NEAR(c.x, 15.5f, 1e-4);
  EXPECT_NEAR(c.y, 23.5f, 1e-4);
  // A triangle's region leans toward its wide side; orientation does not matter.
  TI_List tri = MakeList({0, 0, 30, 0, 0, 30});
  TI_List back = MakeList({0, 30, 30, 0, 0, 0});
  const TI_2Vec t = tri.CenterOfMass(), b = back.CenterOfMass();
  EXPECT_NEAR(t.x, 10.5f, 0.7f);
  EXPECT_NEAR(t.y, 10.5f, 0.7f);
  EXPECT_NEAR(b.x, t.x, 1e-4);
  // A line encloses nothing: its own pixels are the region.
  TI_List line = MakeList({2, 5, 8, 5});
  const TI_2Vec l = line.CenterOfMass();
  EXPECT_NEAR(l.x, 5.5f, 1e-4);
  EXPECT_NEAR(l.y, 5.5f, 1e-4);
}

TEST(ContourMask, ResampledContourRasterisesToItsArea) {
  // A traced circle of radius 40 is fitted, resampled every pixel and drawn into a mask;
  // filled, the mask holds the disc.
  TI_List traced = TracedArc(100.0, 90.0, 40.0, 0.0, 2.0 * M_PI);
  TI_Spline spline;
  spline.Approximate(&traced, 16);
  TI_List resampled;
  spline.CreateList(&resampled, 1.0f);
  ASSERT_GT(resampled.VertexCount(), 200);

  int xmin, xmax, ymin, ymax;
  resampled.GetBounds(0, 2, &xmin, &xmax);
  resampled.GetBounds(1, 2, &ymin, &ymax);
  EXPECT_NEAR(xmax - xmin, 80, 3);
  EXPECT_NEAR(ymax - ymin, 80, 3);
  TI_BitVol mask(xmax - xmin + 3, ymax - ymin + 3, 1);
  resampled.DrawOnBV(&mask, xmin - 1, ymin - 1, 1);
  mask.Fill2D(0, 0, 0);
  mask.Negate();
  EXPECT_NEAR(static_cast<double>(mask.CountBits()), M_PI * 40.0 * 40.0, 0.03 * M_PI * 40.0 * 40.0);

  TI_List runs;
  runs.GetBVSegments(&mask);
  long total = 0;
  for (int i = 0; i + 2 < runs.GetLen(); i += 3) total += runs.GetFirst()[i + 2];
  EXPECT_EQ(total, static_cast<long>(mask.CountBits()));
  EXPECT_EQ(runs.GetLen() / 3, ymax - ymin - 1);  // one run per inner line of a convex disc

  const TI_2Vec c = resampled.CenterOfMass();
  // The traced pixels hold the circle around (100, 90) in continuous coordinates.
  EXPECT_NEAR(c.x, 100.0f, 0.3f);
  EXPECT_NEAR(c.y, 90.0f, 0.3f);
}

}  // namespace
