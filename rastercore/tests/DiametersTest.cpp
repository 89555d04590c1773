// Maximum and minimum diameters of drawn (3D) and traced (2D) contours.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include <rastercore/TI_Diameters.h>

namespace {

// Checks the longest chord and the width that TI_GetMaxAndMinDiameters reports for closed
// contours. A vector of TI_3Vec yields pairs of point indices, while a flat vector of shorts
// holding x, y, x, y yields five ints per diameter: both end points, then the length cut to a
// whole number. Small contours have expected results worked out by hand; random and traced ones
// are measured against an exhaustive search over point pairs. TracedEllipse makes the traced input
// and Brute2D the reference length, both on the flat layout.
std::vector<short> TracedEllipse(int cx, int cy, float a, float b, float angle) {
  std::vector<short> pts;
  const float c = std::cos(angle), s = std::sin(angle);
  // With half axes up to 40, one of the 20000 steps moves less than 0.02 pixel, so successive
  // rounded points differ by at most one pixel per axis and the outline has no gaps.
  for (int i = 0; i < 20000; ++i) {
    const float t = 6.2831853f * i / 20000.0f;
    const float ex = a * std::cos(t), ey = b * std::sin(t);
    const short x = static_cast<short>(std::lround(cx + c * ex - s * ey));
    const short y = static_cast<short>(std::lround(cy + s * ex + c * ey));
    if (!pts.empty() && pts[pts.size() - 2] == x && pts.back() == y) continue;
    pts.push_back(x);
    pts.push_back(y);
  }
  // The last samples round back to the first pixel, which would store the start twice. The size
  // test keeps a contour of one point from being emptied, since its first and last point are the
  // same.
  if (pts.size() > 2 && pts[0] == pts[pts.size() - 2] && pts[1] == pts.back()) pts.resize(pts.size() - 2);
  return pts;
}

// Compares all ordered pairs, so the cost grows with the square of the point count; an empty
// contour gives 0.
float Brute2D(const std::vector<short>& p) {
  float best = 0;
  for (size_t i = 0; i < p.size(); i += 2)
    for (size_t j = 0; j < p.size(); j += 2) {
      const float dx = p[i] - p[j], dy = p[i + 1] - p[j + 1];
      best = std::max(best, std::sqrt(dx * dx + dy * dy));
    }
  return best;
}

}  // namespace

TEST(TI_GetMaxAndMinDiameters, DrawnContourAxes) {
  std::vector<TI_3Vec> c = {TI_3Vec(0, 0, 0, 0),  TI_3Vec(10, 0, 0, 0), TI_3Vec(12, 3, 0, 0),
                            TI_3Vec(10, 6, 0, 0), TI_3Vec(0, 6, 0, 0),  TI_3Vec(-1, 3, 0, 0)};
  int maxPair[2] = {-1, -1}, minPair[2] = {-1, -1};
  TI_GetMaxAndMinDiameters(&c, maxPair, minPair);
  // Points 2 at (12, 3) and 5 at (-1, 3) are 13 apart; the next longest chords reach about 12.4.
  EXPECT_EQ(maxPair[0], 2);
  EXPECT_EQ(maxPair[1], 5);
  // Across that chord the contour is 6 wide, from (10, 0) to (10, 6). Points 0 and 4 are also 6
  // apart, so this pins down which of two equal pairs is reported.
  EXPECT_EQ(minPair[0], 1);
  EXPECT_EQ(minPair[1], 3);

  // The same contour lying in a tilted plane gives the same indices.
  std::vector<TI_3Vec> tilted;
  // Since 0.6² + 0.8² = 1, spreading y over y and z keeps all distances, and the shift by 5 moves
  // the plane off the origin.
  for (const TI_3Vec& p : c) tilted.push_back(TI_3Vec(p.x, p.y * 0.6f, p.y * 0.8f + 5.0f, 0));
  TI_GetMaxAndMinDiameters(&tilted, maxPair, minPair);
  EXPECT_EQ(maxPair[0], 2);
  EXPECT_EQ(maxPair[1], 5);
  EXPECT_EQ(minPair[0], 1);
  EXPECT_EQ(minPair[1], 3);
}

TEST(TI_GetMaxAndMinDiameters, SquareWithTheMiddlePointOnTheDiagonal) {
  std::vector<TI_3Vec> sq = {TI_3Vec(0, 0, 0, 0), TI_3Vec(10, 0, 0, 0), TI_3Vec(10, 10, 0, 0), TI_3Vec(0, 10, 0, 0)};
  int maxPair[2], minPair[2];
  TI_GetMaxAndMinDiameters(&sq, maxPair, minPair);
  // Both diagonals measure √200, so this fixes the tie: 0 to 2 is the chord and the equally long 3
  // to 1 becomes the width.
  EXPECT_EQ(maxPair[0], 0);
  EXPECT_EQ(maxPair[1], 2);
  // The plane is taken through another point: the other diagonal is the width.
  EXPECT_EQ(minPair[0], 3);
  EXPECT_EQ(minPair[1], 1);
}

TEST(TI_GetMaxAndMinDiameters, DegenerateDrawnContours) {
  // The 9s make sure that zeros seen after the call on an empty contour were written by it.
  int maxPair[2] = {9, 9}, minPair[2] = {9, 9};
  std::vector<TI_3Vec> none;
  TI_GetMaxAndMinDiameters(&none, maxPair, minPair);
  EXPECT_EQ(maxPair[0] + maxPair[1] + minPair[0] + minPair[1], 0);
  std::vector<TI_3Vec> same(4, TI_3Vec(3, 4, 5, 0));
  TI_GetMaxAndMinDiameters(&same, maxPair, minPair);
  EXPECT_EQ(maxPair[0] + maxPair[1] + minPair[0] + minPair[1], 0);
  std::vector<TI_3Vec> line = {TI_3Vec(0, 0, 0, 0), TI_3Vec(1, 1, 1, 0), TI_3Vec(2, 2, 2, 0), TI_3Vec(3, 3, 3, 0)};
  TI_GetMaxAndMinDiameters(&line, maxPair, minPair);
  EXPECT_EQ(maxPair[0], 0);
  EXPECT_EQ(maxPair[1], 3);
  EXPECT_EQ(minPair[0] + minPair[1], 0) << "a contour on one line has no width";
}

// Every other anchor is skipped once the best chord stops growing, so the chord found is
// at most one contour step shorter than the longest one.
TEST(TI_GetMaxAndMinDiameters, DrawnLongestChordWithinOneStepOfExhaustiveSearch) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int round = 0; round < 30; ++round) {
    // A star-shaped contour around the origin with wobbling radius.
    const int n = 5 + round * 7;
    std::vector<TI_3Vec> c;
    for (int i = 0; i < n; ++i) {
      const float t = 6.2831853f * i / n;
      const float r = 20.0f + 6.0f * u(rng);
      c.push_back(TI_3Vec(r * std::cos(t), r * std::sin(t), 0.5f * u(rng), 0));
    }
    int maxPair[2], minPair[2];
    TI_GetMaxAndMinDiameters(&c, maxPair, minPair);
    float best = 0, step = 0;
    for (int i = 0; i < n; ++i) {
      // The modulo includes the closing edge from the last point to the first.
      step = std::max(step, TI_Abs(c[i] - c[(i + 1) % n]));
      for (int j = 0; j < n; ++j) best = std::max(best, TI_Abs(c[i] - c[j]));
    }
    // The arc test below relies on this order: one arc is the index range from maxPair[0] up to
    // maxPair[1], the other is the rest.
    EXPECT_LT(maxPair[0], maxPair[1]);
    const float found = TI_Abs(c[maxPair[0]] - c[maxPair[1]]);
    EXPECT_LE(found, best);
    // Moving one end of the longest chord to a neighbouring point shortens it by at most one edge,
    // by the triangle inequality.
    EXPECT_GE(found, best - step) << "round " << round;
    // The width is measured between the two arcs of the chord.
    const bool minOnDifferentArcs = (minPair[1] >= maxPair[0] && minPair[1] < maxPair[1]) &&
                                    (minPair[0] >= maxPair[1] || minPair[0] < maxPair[0]);
    EXPECT_TRUE(minOnDifferentArcs) << minPair[0] << " " << minPair[1];
  }
}

TEST(TI_GetMaxAndMinDiameters, TracedSinglePointAndLine) {
  std::vector<short> one = {5, 7};
  int maxOut[5], minOut[5];
  TI_GetMaxAndMinDiameters(&one, maxOut, minOut);
  EXPECT_EQ(std::vector<int>(maxOut, maxOut + 5), (std::vector<int>{5, 7, 5, 7, 0}));
  EXPECT_EQ(std::vector<int>(minOut, minOut + 5), (std::vector<int>{0, 0, 0, 0, 0}));
  std::vector<short> line;
  for (int x = 3; x <= 20; ++x) line.insert(line.end(), {static_cast<short>(x), 9});
  // The way back stops at x = 4, so the start point (3, 9) is not repeated.
  for (int x = 19; x > 3; --x) line.insert(line.end(), {static_cast<short>(x), 9});
  TI_GetMaxAndMinDiameters(&line, maxOut, minOut);
  EXPECT_EQ(maxOut[4], 17);
  EXPECT_EQ(std::abs(maxOut[0] - maxOut[2]), 17);
  EXPECT_EQ(std::vector<int>(minOut, minOut + 5), (std::vector<int>{0, 0, 0, 0, 0}));
  std::vector<short> chord = {0, 0, 10, 11};
  TI_GetMaxAndMinDiameters(&chord, maxOut, minOut);
  // √(10² + 11²) is about 14.87, and the stored length is truncated, not rounded.
  EXPECT_EQ(maxOut[4], 14);
  std::vector<short> empty;
  // A stale 3 shows that the empty contour really resets the length.
  maxOut[4] = 3;
  TI_GetMaxAndMinDiameters(&empty, maxOut, minOut);
  EXPECT_EQ(maxOut[4], 0);
}

TEST(TI_GetMaxAndMinDiameters, TracedEllipses) {
  struct Case {
    float a, b, angle;
  } cases[] = {{30, 12, 0.0f}, {25, 25, 0.0f}, {40, 9, 0.7f}, {18, 11, 2.2f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " x " << c.b << " at " << c.angle);
    std::vector<short> e = TracedEllipse(100, 80, c.a, c.b, c.angle);
    int maxOut[5], minOut[5];
    TI_GetMaxAndMinDiameters(&e, maxOut, minOut);
    // The pruned search finds the longest chord exactly.
    EXPECT_EQ(maxOut[4], static_cast<int>(Brute2D(e)));
    EXPECT_NEAR(maxOut[4], 2 * c.a, 2.0);
    const float dx = maxOut[2] - maxOut[0], dy = maxOut[3] - maxOut[1];
    // The stored length has to agree with the stored end points, not only with the reference
    // search.
    EXPECT_EQ(maxOut[4], static_cast<int>(std::sqrt(dx * dx + dy * dy)));
    // The slack covers pixel rounding at both ends and the truncated length.
    EXPECT_NEAR(minOut[4], 2 * c.b, 2.5);
    // The minimum's end points lie on the contour's two sides, near the contour.
    for (int k = 0; k < 2; ++k) {
      float nearest = 1e9f;
      for (size_t i = 0; i < e.size(); i += 2)
        nearest = std::min(nearest, std::hypot(static_cast<float>(e[i] - minOut[2 * k]), static_cast<float>(e[i + 1] - minOut[2 * k + 1])));
      EXPECT_LE(nearest, 1.0f);
    }
  }
}
