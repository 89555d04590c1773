// Contour pixel chains, joining, smoothing and conversion from spline curves.
#include <gtest/gtest.h>

#include <vector>

#include "ContourFixture.h"
#include <rastercore/TI_List.h>
#include <rastercore/TI_Spline.h>

namespace {

TEST(ContourSmooth, PixelChainsOfSegments) {
  TI_List out;
  TI_List one = MakeList({0, 0, 3, 1});
  out.CreateSegments(&one);
  EXPECT_EQ(ListValues(out), (std::vector<int>{0, 0, 1, 0, 2, 1, 3, 1}));

  // Shared vertices appear twice; a segment between equal points is skipped; negative
  // positions round down to their pixel.
  TI_List two = MakeList({0, 0, 0, 2, 0, 2, -2, 2});
  TI_List chain;
  chain.EndAdd(9);
  chain.EndAdd(9);
  chain.CreateSegments(&two);
  EXPECT_EQ(ListValues(chain), (std::vector<int>{9, 9, 0, 0, 0, 1, 0, 2, 0, 2, -1, 2, -2, 2}));
}

TEST(ContourSmooth, FixContourJoinsTheEndsToTheOtherContour) {
  TI_List base;
  for (int x = 0; x <= 20; ++x) {
    base.EndAdd(static_cast<short>(x));
    base.EndAdd(0);
  }
  TI_List open = MakeList({5, 3, 8, 4, 10, 3});
  open.FixContour(&base);
  EXPECT_EQ(ListValues(open), (std::vector<int>{5, 0, 5, 1, 5, 2, 5, 3, 5, 3, 8, 4, 10, 3, 10, 3, 10, 2, 10, 1, 10, 0}));

  // Ends already touching (squared distance 1 or less) are left as they are.
  TI_List touching = MakeList({4, 1, 9, 4, 12, 1});
  touching.FixContour(&base);
  EXPECT_EQ(ListValues(touching), (std::vector<int>{4, 1, 9, 4, 12, 1}));
  TI_List empty, single = MakeList({1, 5});
  touching.FixContour(&empty);
  single.FixContour(&base);
  EXPECT_EQ(ListValues(touching), (std::vector<int>{4, 1, 9, 4, 12, 1}));
  EXPECT_EQ(ListValues(single), (std::vector<int>{1, 5}));
}

TEST(ContourSmooth, SmoothenOfTwoVerticesIsLinear) {
  TI_List l = MakeList({0, 0, 3, 6});
  l.Smoothen(2);
  ASSERT_EQ(l.GetFLen(), 8);
  const float expect[8] = {0.5f, 0.5f, 1.5f, 2.5f, 2.5f, 4.5f, 3.5f, 6.5f};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(l.GetFVec()[i], expect[i], 1e-5) << i;
  EXPECT_EQ(ListValues(l), (std::vector<int>{0, 0, 3, 6}));  // the shorts are unchanged
}

TEST(ContourSmooth, SmoothenFiltersThenInterpolates) {
  // x: 0 0 0 0 16; only the middle vertex is filtered (to 1), then every value + 0.5.
  TI_List l = MakeList({0, 0, 0, 0, 0, 0, 0, 0, 16, 0});
  l.Smoothen(2);
  ASSERT_EQ(l.GetFLen(), 2 * 13);
  const float* f = l.GetFVec();
  EXPECT_NEAR(f[2 * 6], 1.5f, 1e-6);   // vertex 2 at t = 0 of segment 2
  EXPECT_NEAR(f[2 * 12], 16.5f, 1e-6);  // the last vertex, unfiltered
  EXPECT_NEAR(f[2 * 1], 0.5f, 1e-6);   // first segment: linear
  // Segment 1 is a Catmull-Rom cubic: at t = 1/3 it gives 22.5 / 27.
  EXPECT_NEAR(f[2 * 4], 22.5f / 27.0f, 1e-5);
  for (int i = 0; i < 13; ++i) EXPECT_NEAR(f[2 * i + 1], 0.5f, 1e-6);
  // Triples as tuples: the same rules per component.
  TI_List t = MakeList({0, 10, 20, 3, 13, 23});
  t.Smoothen(3);
  ASSERT_EQ(t.GetFLen(), 3 * 4);
  EXPECT_NEAR(t.GetFVec()[3], 1.5f, 1e-6);
  EXPECT_NEAR(t.GetFVec()[5], 21.5f, 1e-6);
  // Too short: no floats.
  TI_List s = MakeList({4, 4});
  s.Smoothen(2);
  EXPECT_EQ(s.GetFVec(), nullptr);
  EXPECT_EQ(s.GetFLen(), 0);
}

TEST(ContourSmooth, IntegerSmoothingOverDistantVertices) {
  TI_List l = MakeList({0, 0, 8, 0, 0});
  l.Smoothen(1, 1);
  EXPECT_EQ(ListValues(l), (std::vector<int>{0, 2, 4, 2, 0}));
  EXPECT_EQ(l.start, 128);
  EXPECT_EQ(l.capacity, 256);
  TI_List neg = MakeList({0, -3, 0});
  neg.Smoothen(1, 1);
  EXPECT_EQ(ListValues(neg), (std::vector<int>{0, -1, 0}));  // rounded down
  // Pairs, smoothing each vertex with the vertices two places away.
  TI_List pairs = MakeList({0, 0, 0, 0, 4, 8, 0, 0, 0, 0});
  pairs.Smoothen(2);
  ASSERT_NE(pairs.GetFVec(), nullptr);
  pairs.Smoothen(2, 2);
  EXPECT_EQ(pairs.GetFVec(), nullptr);
  EXPECT_EQ(ListValues(pairs), (std::vector<int>{0, 0, 0, 0, 2, 4, 0, 0, 0, 0}));
  TI_List longList;
  for (int i = 0; i < 600; ++i) longList.EndAdd(static_cast<short>(i % 7));
  longList.Smoothen(3, 2);
  EXPECT_EQ(longList.GetLen(), 600);
  EXPECT_EQ(longList.capacity, 1024);
}

TEST(ContourSmooth, ConvertSamplesASplineIntoPixels) {
  TI_Spline s;
  s.AddVertex(0.0f, 3.2f, 0.0f);
  s.AddVertex(10.0f, 3.2f, 0.0f);
  s.AddVertex(20.0f, 3.2f, 0.0f);
  s.Update();
  TI_List l = MakeList({7, 7});
  l.Convert(&s, -1);
  ASSERT_EQ(l.VertexCount(), 20);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(l.X(i), i);
    EXPECT_EQ(l.Y(i), 3);
  }
  EXPECT_EQ(l.GetFLen(), 2 * (3 * 20 - 2));
  // Mode 1: only segment 1 (x 10 to 20), sampled as densely as the whole curve.
  l.Convert(&s, 1);
  ASSERT_EQ(l.VertexCount(), 10);
  EXPECT_EQ(l.X(0), 10);
  EXPECT_EQ(l.X(9), 19);
}

}  // namespace
