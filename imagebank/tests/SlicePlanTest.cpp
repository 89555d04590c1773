// Slice planes and small geometry types.
#include <imagebank/CGSlicePlan.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the vector and point operators, then slice planes built from a position, six direction
// cosines, a size in pixels and two spacings. A plane derives its normal and display size from
// these, and the later tests use them for parallelism, point distance and the line where another
// plane cuts the image. Unit gives a vector of length 1 in the x-z plane, turned from z towards x,
// so two calls differ by a known angle.
CGVector Unit(double degrees) {
  const double r = degrees * M_PI / 180.0;
  return CGVector(std::sin(r), 0, std::cos(r));
}

TEST(GeometryTypes, VectorsAndPoints) {
  CGVector x(1, 0, 0), y(0, 1, 0);
  // The * operator is the cross product, so x * y gives z; scalar() is the dot product.
  const CGVector z = x * y;
  EXPECT_EQ(z.z, 1);
  EXPECT_EQ(x.scalar(y), 0);
  // The tolerance lies between 9 and 11 degrees. 179 degrees passes below because it is 1 degree
  // away from the opposite direction.
  EXPECT_TRUE(Unit(0).IsParallel(Unit(9)));
  EXPECT_FALSE(Unit(0).IsParallel(Unit(11)));
  EXPECT_TRUE(Unit(0).IsParallel(Unit(179)));  // opposite directions count
  EXPECT_TRUE(x.IsPerpandicular(y));
  const CGPoint d = CGPoint(3, 4, 5) - CGPoint(1, 1, 1);
  EXPECT_EQ(d.z, 4);
  CGPoint fromWindow(POINT{7, 8});
  EXPECT_EQ(fromWindow.z, 0);
  const CG2DPoint s = CG2DPoint(1, 2) + CG2DPoint(POINT{3, 4});
  EXPECT_EQ(s.y, 6);
  CGSegment seg(CG2DPoint(0, 0), CG2DPoint(1, 1));
  EXPECT_EQ(seg.m_color, 0xFFFFFFu);
  seg.SetColor(0x123456);
  CGSegment copy = seg;
  EXPECT_EQ(copy.m_color, 0x123456u);
  copy.Reset();
  EXPECT_EQ(copy.m_color, 0xFFFFFFu);
}

TEST(SlicePlan, InitSquaresDisplayPixels) {
  const double pos[3] = {0, 0, 0}, ori[6] = {1, 0, 0, 0, 1, 0};
  CGSlicePlan p(pos, ori, 512, 512, 0.5, 1.0);
  EXPECT_TRUE(p.IsInit());
  // 512 columns of 0.5 mm span 256 mm, which makes 256 display columns at the coarser spacing of 1
  // mm. The stored width and spacing keep their given values.
  EXPECT_DOUBLE_EQ(p.m_dDisplayWidth, 256);
  EXPECT_DOUBLE_EQ(p.m_dDisplaySpacingX, 1.0);
  EXPECT_DOUBLE_EQ(p.m_dDisplaySpacingY, 1.0);
  EXPECT_DOUBLE_EQ(p.m_dWidth, 512);
  EXPECT_DOUBLE_EQ(p.m_dSpacingX, 0.5);
  EXPECT_EQ(p.m_normal.z, 1);
}

TEST(SlicePlan, UninitialisedPlanesAreNeverParallel) {
  CGSlicePlan empty;
  const double pos[3] = {0, 0, 0}, ori[6] = {1, 0, 0, 0, 1, 0};
  CGSlicePlan axial(pos, ori, 10, 10, 1, 1);
  EXPECT_FALSE(axial.IsParallel(&empty));
  EXPECT_FALSE(axial.IsParallel(nullptr));
  CGSlicePlan assigned;
  // Assignment marks the target as initialised even when the source is not, so IsInit() alone does
  // not promise a usable normal.
  assigned = empty;
  EXPECT_TRUE(assigned.IsInit());
  EXPECT_FALSE(assigned.IsParallel(&axial));  // zero normal
  // A zero normal gives NaN here, which compares unequal even to itself, while the Ex form returns
  // 0.
  EXPECT_TRUE(std::isnan(empty.DistanceFromPointInPlan(CGPoint(1, 2, 3))));
  EXPECT_EQ(empty.DistanceFromPointInPlanEx(CGPoint(1, 2, 3)), 0);
}

TEST(SlicePlan, CoronalCutOfAnAxialImage) {
  // Axial 100 × 80 image, 1 mm pixels, first pixel at the origin.
  const double apos[3] = {0, 0, 0}, aori[6] = {1, 0, 0, 0, 1, 0};
  CGSlicePlan axial(apos, aori, 100, 80, 1, 1);
  // Coronal plane (normal along y) at y = 40.
  const double cpos[3] = {0, 40, 0}, cori[6] = {1, 0, 0, 0, 0, -1};
  CGSlicePlan coronal(cpos, cori, 100, 100, 1, 1);
  POINT a{}, b{};
  ASSERT_TRUE(axial.CalculateIntersection(&coronal, a, b));
  EXPECT_EQ(a.x, 0);
  // The end point is the right border, equal to the width, not the last column index 99.
  EXPECT_EQ(b.x, 100);
  EXPECT_EQ(a.y, 41);  // 0.5 + 40, rounded by + 0.5
  EXPECT_EQ(b.y, 41);
  // A parallel plane gives no line and leaves the points.
  POINT c{5, 5}, d{6, 6};
  EXPECT_FALSE(axial.CalculateIntersection(&axial, c, d));
  EXPECT_EQ(c.x, 5);
  // The distance has no sign: the point lies 7 below the plane z = 0, and its x and y do not
  // matter.
  EXPECT_DOUBLE_EQ(axial.DistanceFromPointInPlan(CGPoint(3, 4, -7)), 7);
}

TEST(SlicePlan, ObliqueCutIsClippedToTheImage) {
  const double apos[3] = {0, 0, 0}, aori[6] = {1, 0, 0, 0, 1, 0};
  CGSlicePlan axial(apos, aori, 100, 100, 1, 1);
  // Plane x + y = 60: crosses the left border at y = 60 and the top border at x = 60.
  const double s = std::sqrt(0.5);
  // The row direction (s, -s, 0) has length 1 and runs along x + y = 60; its cross product with z
  // gives the normal (-s, -s, 0).
  const double opos[3] = {30, 30, 0}, oori[6] = {s, -s, 0, 0, 0, 1};
  CGSlicePlan oblique(opos, oori, 100, 100, 1, 1);
  POINT a{}, b{};
  ASSERT_TRUE(axial.CalculateIntersection(&oblique, a, b));
  // The oblique image starts at x = 30 and runs towards larger x, yet the line reaches x = 0. The
  // cutting plane counts as unbounded, and only the axial image clips it.
  EXPECT_EQ(a.x, 0);
  EXPECT_EQ(a.y, 60);
  EXPECT_EQ(b.x, 60);
  EXPECT_EQ(b.y, 0);
}

}  // namespace
