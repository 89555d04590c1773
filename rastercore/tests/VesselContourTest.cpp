// Vessel analysis on contours: iso-distance sides, side contours, the centre line between
// two walls with its profile, cross-sections and the narrowing of a profile.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ContourFixture.h"
#include <rastercore/TI_List.h>
#include <rastercore/TI_MinimalCost.h>
#include "VesselImageFixture.h"

namespace {

TI_List HLine(int x0, int x1, int y) {
  TI_List l;
  for (int x = x0; x <= x1; ++x) {
    l.EndAdd(static_cast<short>(x));
    l.EndAdd(static_cast<short>(y));
  }
  return l;
}

TEST(VesselContour, IsoDistanceNeedsTenVertices) {
  TI_List shortLine = HLine(10, 18, 20), a, b;
  EXPECT_FALSE(shortLine.IsoDistance(5, &a, &b));
  TI_List empty;
  EXPECT_FALSE(empty.IsoDistance(5, &a, &b));
}

TEST(VesselContour, IsoDistanceOfAStraightLine) {
  TI_List line = HLine(100, 139, 50), side1, side2;
  ASSERT_TRUE(line.IsoDistance(5, &side1, &side2));
  for (TI_List* side : {&side1, &side2}) {
    ASSERT_GT(side->VertexCount(), 40);
    int above = 0, below = 0;
    for (int i = 0; i < side->VertexCount(); ++i) {
      if (side->X(i) >= 100 && side->X(i) <= 139) {
        // Straight stretch: the chamfer distance 2 * 5 lies on rows 45 and 55.
        EXPECT_EQ(std::abs(side->Y(i) - 50), 5) << side->X(i);
        (side->Y(i) < 50 ? above : below)++;
      }
    }
    EXPECT_TRUE(above == 0 || below == 0);
    // Both ends lie on the rounded caps, behind the first and the last vertex.
    const int n = side->VertexCount();
    EXPECT_LT(side->X(0), 100);
    EXPECT_GT(side->X(0), 94);
    EXPECT_GT(side->X(n - 1), 139);
    EXPECT_LT(side->X(n - 1), 145);
    EXPECT_NEAR(side->X(0), 96.5, 1.5);
    EXPECT_NEAR(side->X(n - 1), 142.5, 1.5);
  }
  EXPECT_NE(side1.Y(side1.VertexCount() / 2) < 50, side2.Y(side2.VertexCount() / 2) < 50);
}

TEST(VesselContour, SideContoursClampTheirIndices) {
  TI_List line = HLine(20, 120, 60);
  TI_List a1, a2, b1, b2;
  ASSERT_TRUE(line.SideContours(12, -3, 1000, &a1, &a2));
  ASSERT_TRUE(line.SideContours(12, 0, line.VertexCount() - 1, &b1, &b2));
  EXPECT_EQ(std::vector<int>(a1.GetFirst(), a1.GetLast()), std::vector<int>(b1.GetFirst(), b1.GetLast()));
  EXPECT_EQ(std::vector<int>(a2.GetFirst(), a2.GetLast()), std::vector<int>(b2.GetFirst(), b2.GetLast()));
  // Trimmed to the cross lines at both ends, 6 pixels from the line, smoothed.
  for (TI_List* side : {&a1, &a2}) {
    ASSERT_GT(side->VertexCount(), 90);
    EXPECT_NEAR(side->X(0), 20, 1);
    EXPECT_NEAR(side->X(side->VertexCount() - 1), 120, 1);
    for (int i = 0; i < side->VertexCount(); ++i) EXPECT_EQ(std::abs(side->Y(i) - 60), 6) << side->X(i);
    EXPECT_EQ(side->GetFLen(), 2 * (3 * side->VertexCount() - 2));
  }
  TI_List partial1, partial2;
  ASSERT_TRUE(line.SideContours(12, 30, 70, &partial1, &partial2));
  EXPECT_NEAR(partial1.X(0), 50, 1);
  EXPECT_NEAR(partial1.X(partial1.VertexCount() - 1), 90, 1);
}

TEST(VesselContour, CentrelineFailsOnDegenerateWalls) {
  TI_List wall1 = HLine(10, 60, 20), wall2 = HLine(10, 60, 30);
  TI_List shortWall = HLine(10, 13, 30);
  TI_List sameStart = wall2;
  sameStart.StartAdd(20);
  sameStart.StartAdd(10);
  TI_List sameEnd = HLine(10, 60, 30);
  sameEnd.EndAdd(60);
  sameEnd.EndAdd(20);
  TI_List centre = MakeList({1, 2, 3, 4}), profile;
  EXPECT_EQ(centre.Centerline2D(&wall1, &sameStart, nullptr, 0, 8, &profile), -1);
  EXPECT_EQ(centre.Centerline2D(&wall1, &sameEnd, nullptr, 0, 8, &profile), -1);
  EXPECT_EQ(centre.Centerline2D(&wall1, &shortWall, nullptr, 0, 8, &profile), -1);
  EXPECT_EQ(std::vector<int>(centre.GetFirst(), centre.GetLast()), (std::vector<int>{1, 2, 3, 4}));
}

TEST(VesselContour, CentrelineOfAStraightChannel) {
  TI_List wall1 = HLine(10, 110, 20), wall2 = HLine(10, 110, 30);
  TI_List centre, profile;
  ASSERT_EQ(centre.Centerline2D(&wall1, &wall2, nullptr, 0, 8, &profile), 1);
  ASSERT_GT(centre.VertexCount(), 90);
  for (int i = 0; i < centre.VertexCount(); ++i) {
    EXPECT_GE(centre.X(i), 10);
    EXPECT_LE(centre.X(i), 110);
    if (centre.X(i) > 20 && centre.X(i) < 100) {
      EXPECT_EQ(centre.Y(i), 25) << centre.X(i);
    }
  }

  // With an image: 5 pixels from each wall gives r = 10 and a squared width of 100.
  std::vector<unsigned char> image(140 * 50, 150);
  for (int y = 21; y < 30; ++y)
    for (int x = 0; x < 140; ++x) image[y * 140 + x] = 40;  // a dark vessel
  TI_List centre2, profile2;
  ASSERT_EQ(centre2.Centerline2D(&wall1, &wall2, image.data(), 140, 8, &profile2, 50), 10);
  ASSERT_EQ(profile2.VertexCount(), centre2.VertexCount());
  long sumR2 = 0, sumD = 0;
  for (int i = 0; i < profile2.VertexCount(); ++i) {
    sumR2 += profile2.X(i);
    sumD += profile2.Y(i);
    if (centre2.X(i) > 20 && centre2.X(i) < 100) {
      EXPECT_EQ(profile2.X(i), 100);
      EXPECT_GT(profile2.Y(i), 0);
    }
  }
  // The density column is scaled to the total of the squared widths.
  EXPECT_NEAR(static_cast<double>(sumD), static_cast<double>(sumR2), profile2.VertexCount());

  // 16-bit samples give the same result.
  std::vector<short> image16(image.begin(), image.end());
  TI_List centre3, profile3;
  ASSERT_EQ(centre3.Centerline2D(&wall1, &wall2, image16.data(), 140, 16, &profile3, 50), 10);
  EXPECT_EQ(std::vector<int>(profile3.GetFirst(), profile3.GetLast()),
            std::vector<int>(profile2.GetFirst(), profile2.GetLast()));
}

TEST(VesselContour, CentrelineWithWallsAtTheImageEdge) {
  // Walls on row 0 and on the last row: the background samples stay inside the image.
  const int w = 80, h = 12;
  std::vector<unsigned char> image(w * h, 200);
  for (int y = 1; y < h - 1; ++y)
    for (int x = 0; x < w; ++x) image[y * w + x] = 60;
  TI_List wall1 = HLine(0, w - 1, 0), wall2 = HLine(0, w - 1, h - 1), centre, profile;
  EXPECT_GT(centre.Centerline2D(&wall1, &wall2, image.data(), w, 8, &profile, h), 0);
  ASSERT_GT(centre.VertexCount(), 0);
  for (int i = 0; i < centre.VertexCount(); ++i) {
    EXPECT_GE(centre.Y(i), 0);
    EXPECT_LT(centre.Y(i), h);
  }
}

TEST(VesselContour, CrossSection) {
  TI_List centre = HLine(0, 40, 25), wall1 = HLine(0, 40, 20), wall2 = HLine(0, 40, 30);
  float e1[2], e2[2];
  centre.GetXSection(20, &wall1, &wall2, e1, e2);
  // h = |A - B| / 2 + 5 = 10 along the normal (t.y, -t.x) of the direction (1, 0).
  EXPECT_FLOAT_EQ(e1[0], 20.0f);
  EXPECT_FLOAT_EQ(e1[1], 15.0f);
  EXPECT_FLOAT_EQ(e2[0], 20.0f);
  EXPECT_FLOAT_EQ(e2[1], 35.0f);
  centre.GetXSection(0, &wall1, &wall2, e1, e2);  // near the start: direction from 0 to 5
  EXPECT_FLOAT_EQ(e1[1], 15.0f);
}

TEST(VesselContour, NarrowingOfAProfile) {
  TI_List profile = MakeList({5, 0, 3, 0, 1, 0, 3, 0, 5, 0, 5, 0, 5, 0});
  int left = -1, right = -1, lo = -1, hi = -1;
  profile.AnalyzeThickness(&left, &right, &lo, &hi);
  EXPECT_EQ(lo, 2);
  EXPECT_EQ(hi, 6);
  EXPECT_EQ(right, 4);
  EXPECT_EQ(left, 0);

  TI_List deep = MakeList({9, 0, 9, 0, 9, 0, 2, 0, 2, 0, 9, 0, 9, 0, 9, 0, 9, 0});
  deep.AnalyzeThickness(&left, &right, &lo, &hi);
  EXPECT_EQ(lo, 3);
  EXPECT_EQ(left, 2);
  EXPECT_EQ(right, 5);
  TI_List flat = MakeList({4, 0, 4, 0});
  flat.AnalyzeThickness(&left, &right, &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(right, 1);  // nothing exceeds the half level: the last vertex
  EXPECT_EQ(left, 0);
}

TEST(VesselContour, WallsAndCentreLineOfASyntheticVessel) {
  const SyntheticVessel v;
  const int w = SyntheticVessel::kWidth, h = SyntheticVessel::kHeight;
  std::vector<float> cost(w * h);
  std::vector<unsigned char> state(w * h);
  std::vector<int32_t> heap(w * h);
  TI_DijkstraParams p;
  p.image = v.pixels.data();
  p.width = w;
  p.height = h;
  p.depth = 8;
  p.costMode = 0;
  p.costCache = cost.data();
  p.state = state.data();
  p.heapIndex = heap.data();

  // Each wall from clicks beside the vessel, with the gradient weights of its hand.
  TI_List walls[2];
  const int x1 = 12, x2 = 228;
  for (int k = 0; k < 2; ++k) {
    const int side = k == 0 ? -1 : 1;
    const double off = side * (SyntheticVessel::kHalfWidth + 0.5);
    const unsigned int pts[4] = {x1, static_cast<unsigned>(SyntheticVessel::Centre(x1 + 0.5) + off), x2,
                                 static_cast<unsigned>(SyntheticVessel::Centre(x2 + 0.5) + off)};
    p.weightX = 0.0f;
    p.weightY = -0.5f * side;
    TI_PrepareStateBorder(&p);
    ASSERT_GE(TI_Dijkstra(&p, pts, &walls[k]), 0.0f);
    if (walls[k].X(0) != x1) walls[k].Invert(2);
    for (int i = 0; i < walls[k].VertexCount(); ++i)
      ASSERT_NEAR(side * SyntheticVessel::Across(walls[k].X(i) + 0.5, walls[k].Y(i) + 0.5),
                  SyntheticVessel::kHalfWidth, 2.0);
  }

  TI_List centre, profile;
  const int median = centre.Centerline2D(&walls[0], &walls[1], v.pixels.data(), w, 8, &profile, h);
  // About 6.5 pixels from each wall: a chamfer distance near 13.
  EXPECT_GE(median, 11);
  EXPECT_LE(median, 15);
  ASSERT_GT(centre.VertexCount(), 180);
  int positive = 0;
  for (int i = 0; i < centre.VertexCount(); ++i) {
    EXPECT_NEAR(SyntheticVessel::Across(centre.X(i) + 0.5, centre.Y(i) + 0.5), 0.0, 1.5) << centre.X(i);
    if (centre.X(i) > 30 && centre.X(i) < 210) {
      EXPECT_NEAR(std::sqrt(profile.X(i)), 13.0, 2.5);
      positive += profile.Y(i) > 0;
    }
  }
  EXPECT_GT(positive, 150);  // the vessel is darker than its surroundings

  // The reference walls rebuilt at the vessel width across a stretch of the centre line
  // (one cubic piece from vertex i0 to vertex i1) lie on the true walls.
  TI_List side1, side2;
  const int mid = centre.VertexCount() / 2;
  ASSERT_TRUE(centre.SideContours(13, mid - 15, mid + 15, &side1, &side2));
  for (TI_List* side : {&side1, &side2}) {
    ASSERT_GT(side->VertexCount(), 25);
    for (int i = 0; i < side->VertexCount(); ++i)
      EXPECT_NEAR(std::fabs(SyntheticVessel::Across(side->X(i) + 0.5, side->Y(i) + 0.5)),
                  SyntheticVessel::kHalfWidth, 2.0);
  }

  // The narrowest place of the profile and the cross-section there.
  int left, right, lo, hi;
  profile.AnalyzeThickness(&left, &right, &lo, &hi);
  EXPECT_LE(left, lo);
  EXPECT_GE(right, lo);
  float e1[2], e2[2];
  centre.GetXSection(centre.VertexCount() / 2, &walls[0], &walls[1], e1, e2);
  EXPECT_NEAR(std::hypot(e1[0] - e2[0], e1[1] - e2[1]), 2 * (13.0 / 2 + 5), 3.0);
}

}  // namespace
