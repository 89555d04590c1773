// Lines, planes and solids: clipping, distances, plane transforms, frames, slice axes and
// intersections with planes, lines, cylinders and cones.
#include <gtest/gtest.h>

#include "ExpectVec.h"

#include <cmath>
#include <random>

#include <rastercore/TI_Geometry.h>

namespace {

}  // namespace

// Checks the geometry functions on cases whose answers can be read off axis-aligned figures, plus
// random or oblique ones tested through a property the result must have. A TI_3Vec serves as a
// point, a direction or a plane x, y, z, w whose points satisfy n · p + w = 0. Several tests
// preload the outputs with odd values to show what a call leaves alone when there is no
// intersection. ExpectVec compares x, y and z, so w is checked separately where it matters.
TEST(TI_Geometry, ClipLine) {
  // The side where n · p + w is negative is kept, here x < 5.
  TI_3Vec keepXBelow5(1, 0, 0, -5);
  float tmin = -100, tmax = 100;
  EXPECT_TRUE(keepXBelow5.ClipLine(TI_3Vec(0, 0, 0), TI_3Vec(1, 0, 0), &tmin, &tmax));
  EXPECT_FLOAT_EQ(tmax, 5);
  EXPECT_FLOAT_EQ(tmin, -100);
  tmin = -100, tmax = 100;
  EXPECT_TRUE(keepXBelow5.ClipLine(TI_3Vec(0, 0, 0), TI_3Vec(-2, 0, 0), &tmin, &tmax));
  // Going backwards at speed 2, x = -2t stays below 5 for t > -2.5, so the lower bound moves
  // instead of the upper.
  EXPECT_FLOAT_EQ(tmin, -2.5f);
  tmin = 6, tmax = 100;
  // The plane caps t at 5, below the given lower bound of 6, so nothing of the line is left.
  EXPECT_FALSE(keepXBelow5.ClipLine(TI_3Vec(0, 0, 0), TI_3Vec(1, 0, 0), &tmin, &tmax));
  // Parallel: inside keeps the bounds, outside or on the plane empties them.
  tmin = 0, tmax = 1;
  EXPECT_TRUE(keepXBelow5.ClipLine(TI_3Vec(0, 0, 0), TI_3Vec(0, 1, 0), &tmin, &tmax));
  EXPECT_EQ(tmin, 0);
  EXPECT_EQ(tmax, 1);
  EXPECT_FALSE(keepXBelow5.ClipLine(TI_3Vec(5, 0, 0), TI_3Vec(0, 1, 0), &tmin, &tmax));
  // An empty range is marked by a tmin of 2, above the tmax of 1 passed in.
  EXPECT_EQ(tmin, 2);
}

TEST(TI_Geometry, Distances) {
  TI_3Vec nearest;
  TI_3Vec p(3, 4, 0);
  // The direction has length 2 and w = 2, so w grows by 1 per unit of distance, and the foot point
  // lies 3 units along.
  EXPECT_NEAR(p.DistanceFromLine(TI_3Vec(0, 0, 0, 1), TI_3Vec(2, 0, 0, 2), &nearest), 4, 1e-5);
  ExpectVec(nearest, 3, 0, 0);
  EXPECT_NEAR(nearest.w, 1 + 3.0f, 1e-4);  // P.w + s·u.w with u = D/|D|
  TI_3Vec beyond(12, 1, 0);
  // The foot at x = 12 lies past the end, so the distance is taken to (10, 0, 0): √(2² + 1²).
  EXPECT_NEAR(beyond.DistanceFromFiniteLine(TI_3Vec(0, 0, 0), TI_3Vec(10, 0, 0), &nearest), std::sqrt(5.0f), 1e-5);
  ExpectVec(nearest, 10, 0, 0);
  TI_3Vec mid(4, 3, 0);
  EXPECT_NEAR(mid.DistanceFromFiniteLine(TI_3Vec(0, 0, 0, 0), TI_3Vec(10, 0, 0, 10), &nearest), 3, 1e-5);
  // The foot is 0.4 of the way along, and w is interpolated between 0 and 10 like a coordinate.
  EXPECT_NEAR(nearest.w, 4, 1e-4);
  // Rectangle (1, 1)–(5, 3) in z = 0.
  TI_3Vec a(5, 3, 0), b(1, 1, 0);
  TI_3Vec onEdge(5, 2, 0);
  EXPECT_EQ(onEdge.DistanceFromRectangle(a, b, &nearest), 0.0f);
  ExpectVec(nearest, 5, 2, 0);
  TI_3Vec corner(1 - 3, 1 - 4, 0);
  // The offset from corner (1, 1) is 3 and 4, hence 5.
  EXPECT_NEAR(corner.DistanceFromRectangle(a, b, &nearest), 5, 1e-5);
  ExpectVec(nearest, 1, 1, 0);
  TI_3Vec above(3, 7, 0);
  EXPECT_NEAR(above.DistanceFromRectangle(a, b, &nearest), 4, 1e-5);
  ExpectVec(nearest, 3, 3, 0);
}

// The matrix includes unequal scaling, under which a normal does not transform like a point. The
// test therefore checks the defining property, that a moved point still satisfies the moved plane.
// The overload taking a ready inverse must give the same offset.
TEST(TI_Geometry, PlaneTransformKeepsPointsOnThePlane) {
  std::mt19937 rng(8);
  std::uniform_real_distribution<float> u(-1, 1);
  for (int n = 0; n < 100; ++n) {
    TI_Mat m = TI_RotMat(u(rng) * 3, 0) * TI_RotMat(u(rng) * 3, 2) * TI_Mat(1 + u(rng) * 0.5f, 1.2f, 0.8f) *
               TI_TransMat(u(rng) * 10, u(rng) * 10, u(rng) * 10);
    // Adding 2 keeps the z component between 1 and 3, so the division that solves for p.z is well
    // defined.
    TI_3Vec plane(u(rng), u(rng), u(rng) + 2, u(rng) * 5);
    TI_3Vec moved = plane.PlaneTransform(m);
    TI_3Vec moved2 = plane.PlaneTransform(m, m.Inv());
    EXPECT_NEAR(moved.w, moved2.w, 1e-4);
    // A point on the plane: solve for z.
    TI_3Vec p(u(rng), u(rng), 0);
    p.z = -(plane.x * p.x + plane.y * p.y + plane.w) / plane.z;
    TI_3Vec q = p * m;
    EXPECT_NEAR(moved * q + moved.w, 0, 1e-3) << n;
  }
}

TEST(TI_Geometry, FrameOfADirection) {
  TI_Mat f = TI_3Vec(0, 0, 1).CreateZVecMat();
  // The direction itself is the third row, and the first two rows complete a right-handed frame,
  // since (0, -1, 0) × (1, 0, 0) = (0, 0, 1).
  const float expect[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(f.m[4 * i + j], expect[i][j], 1e-6);
  EXPECT_EQ(f.m12, 0.0f);
  // The input is neither a unit vector nor has w = 0, yet the rows must come out orthonormal,
  // which makes the product with the transpose the identity.
  TI_Mat g = TI_3Vec(0.3f, -2, 0.5f, 9).CreateZVecMat();
  TI_Mat ggt = g * g.Transpose();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(ggt.m[4 * i + j], i == j ? 1 : 0, 1e-5);
  EXPECT_EQ(g.m15, 0.0f);
}

// Opposite normals share the same row and column directions and differ only in the flag. In this
// table the flag is false exactly when row × col equals the normal: (1, 0, 0) × (0, 0, -1) = (0,
// 1, 0).
TEST(TI_Geometry, SliceOrientation) {
  struct Case {
    TI_3Vec n;
    bool reversed;
    TI_3Vec row, col;
  } cases[] = {
      {TI_3Vec(0, 0, 1), false, TI_3Vec(1, 0, 0), TI_3Vec(0, 1, 0)},
      {TI_3Vec(0, 0, -1), true, TI_3Vec(1, 0, 0), TI_3Vec(0, 1, 0)},
      {TI_3Vec(0, 1, 0), false, TI_3Vec(1, 0, 0), TI_3Vec(0, 0, -1)},
      {TI_3Vec(0, -1, 0), true, TI_3Vec(1, 0, 0), TI_3Vec(0, 0, -1)},
      {TI_3Vec(-1, 0, 0), false, TI_3Vec(0, 1, 0), TI_3Vec(0, 0, -1)},
      {TI_3Vec(1, 0, 0), true, TI_3Vec(0, 1, 0), TI_3Vec(0, 0, -1)},
  };
  for (const Case& c : cases) {
    TI_3Vec row, col;
    EXPECT_EQ(TI_CalcPlaneOrientation(&row, &col, c.n), c.reversed);
    ExpectVec(row, c.row.x, c.row.y, c.row.z, 1e-6f);
    ExpectVec(col, c.col.x, c.col.y, c.col.z, 1e-6f);
  }
  TI_3Vec row, col;
  // (1, 1, 0): the x test is strict, so y dominates and is not reversed.
  EXPECT_FALSE(TI_CalcPlaneOrientation(&row, &col, TI_3Vec(1, 1, 0)));
}

TEST(TI_Geometry, PlaneAndLine) {
  TI_3Vec x(9, 9, 9, 9);
  // The plane 2z - 4 = 0 is z = 2, reached at t = 2. The w of the line is carried along the same
  // way: 1 + 2 · 1 = 3.
  EXPECT_TRUE(TI_PlaneAndLineIntersection(TI_3Vec(0, 0, 2, -4), TI_3Vec(1, 1, 0, 1), TI_3Vec(0, 0, 1, 1), &x));
  ExpectVec(x, 1, 1, 2);
  EXPECT_FLOAT_EQ(x.w, 3);
  // The bound is absolute: a short normal reports parallel even for a steep line.
  TI_3Vec untouched(7, 7, 7);
  EXPECT_FALSE(TI_PlaneAndLineIntersection(TI_3Vec(0, 0, 0.0000005f, 0), TI_3Vec(0, 0, 5), TI_3Vec(0, 0, 1), &untouched));
  ExpectVec(untouched, 7, 7, 7);
}

TEST(TI_Geometry, TwoPlanes) {
  TI_3Vec point(5, 5, 5), dir;
  // The direction is the cross product of the normals in argument order, (0, 0, 1) × (1, 0, 0) =
  // (0, 1, 0), so swapping the planes would flip it.
  ASSERT_TRUE(TI_CalcLineIntersection(TI_3Vec(0, 0, 1, 0), TI_3Vec(1, 0, 0, 0), &point, &dir));
  ExpectVec(dir, 0, 1, 0, 1e-6f);
  ExpectVec(point, 0, 0, 0);
  ASSERT_TRUE(TI_CalcLineIntersection(TI_3Vec(0, 0, 1, -3), TI_3Vec(1, 0, 0, 2), &point, &dir));
  // Any y would lie on both planes; the result is the point of the line nearest the origin.
  ExpectVec(point, -2, 0, 3);
  TI_3Vec keep(5, 5, 5);
  // Parallel planes return false and leave the point as it was.
  EXPECT_FALSE(TI_CalcLineIntersection(TI_3Vec(0, 0, 1, 0), TI_3Vec(0, 0, 2, 1), &keep, &dir));
  ExpectVec(keep, 5, 5, 5);
}

TEST(TI_Geometry, LinesAndSegments) {
  TI_3Vec p[2] = {TI_3Vec(0, 0, 0), TI_3Vec(0, 0, 3)};
  TI_3Vec d[2] = {TI_3Vec(1, 0, 0), TI_3Vec(0, 1, 0)};
  TI_3Vec out[2];
  // This function takes points and directions, while the line and segment function below takes two
  // points for each: a[0], b[0] for the line and a[1], b[1] for the segment.
  EXPECT_NEAR(TI_DistanceBetween2Lines(p, d, out), 3, 1e-6);
  ExpectVec(out[0], 0, 0, 0);
  ExpectVec(out[1], 0, 0, 3);
  EXPECT_NEAR(TI_DistanceBetween2Lines(p, d, nullptr), 3, 1e-6);
  // Line through (0,0,0) and (1,0,0); segment from (2,-1,3) to (2,1,3): interior point.
  TI_3Vec a[2] = {TI_3Vec(0, 0, 0), TI_3Vec(2, -1, 3)};
  TI_3Vec b[2] = {TI_3Vec(1, 0, 0), TI_3Vec(2, 1, 3)};
  EXPECT_NEAR(TI_DistanceBetweenLineAndFiniteLine(a, b, out), 3, 1e-5);
  ExpectVec(out[0], 2, 0, 0);
  ExpectVec(out[1], 2, 0, 3);
  // Segment from (2,1,3) to (2,5,3): the nearest point is its end (2,1,3).
  TI_3Vec a2[2] = {TI_3Vec(0, 0, 0), TI_3Vec(2, 1, 3)};
  TI_3Vec b2[2] = {TI_3Vec(1, 0, 0), TI_3Vec(2, 5, 3)};
  // The infinite lines would meet closest at y = 0, outside the segment, so the end at y = 1
  // counts: √(1² + 3²).
  EXPECT_NEAR(TI_DistanceBetweenLineAndFiniteLine(a2, b2, out), std::sqrt(10.0f), 1e-5);
  ExpectVec(out[0], 2, 0, 0);
  ExpectVec(out[1], 2, 1, 3);
}

TEST(TI_Geometry, Cylinder) {
  TI_3Vec q1(9, 9, 9), q2(9, 9, 9);
  // Axis z through the origin, radius 2; a line along x through the axis.
  EXPECT_EQ(TI_CylinderAndLineIntersections(TI_3Vec(0, 0, 0), TI_3Vec(0, 0, 1), 2, TI_3Vec(-5, 0, 1), TI_3Vec(1, 0, 0),
                                            &q1, &q2),
            2);
  // The first point is the one met earlier along the line's direction.
  ExpectVec(q1, -2, 0, 1);
  ExpectVec(q2, 2, 0, 1);
  EXPECT_EQ(q1.w, 0.0f);
  // Oblique axis: both points lie at distance R from it.
  TI_3Vec c(1, 2, 3), ax(1, 1, 0.5f);
  ASSERT_EQ(TI_CylinderAndLineIntersections(c, ax, 1.5f, TI_3Vec(-4, 6, 0), TI_3Vec(1, -0.7f, 0.9f), &q1, &q2), 2);
  EXPECT_NEAR(q1.DistanceFromLine(c, ax), 1.5f, 1e-4);
  EXPECT_NEAR(q2.DistanceFromLine(c, ax), 1.5f, 1e-4);
  // Tangent line and a line that misses.
  TI_3Vec t1(9, 9, 9), t2(9, 9, 9);
  // The line y = 2 touches the radius 2 cylinder, so the return value is 1 and just the first
  // point is written; the 9s in t2 must survive.
  EXPECT_EQ(TI_CylinderAndLineIntersections(TI_3Vec(0, 0, 0), TI_3Vec(0, 0, 1), 2, TI_3Vec(-5, 2, 0), TI_3Vec(1, 0, 0),
                                            &t1, &t2),
            1);
  ExpectVec(t1, 0, 2, 0);
  ExpectVec(t2, 9, 9, 9);
  EXPECT_EQ(TI_CylinderAndLineIntersections(TI_3Vec(0, 0, 0), TI_3Vec(0, 0, 1), 2, TI_3Vec(-5, 3, 0), TI_3Vec(1, 0, 0),
                                            &t1, &t2),
            0);
}

TEST(TI_Geometry, Cone) {
  float t1 = 0, t2 = 0;
  // The apex is at the origin and the cone widens to radius 2 at z = 2, so its radius equals z.
  // The vertical line at x = 0.5 enters through the side at z = 0.5 and leaves through the base at
  // z = 2.
  ASSERT_TRUE(TI_FiniteZConeAndLineIntersections(2, 2, TI_3Vec(0.5f, 0, 0), TI_3Vec(0, 0, 1), &t1, &t2));
  EXPECT_FLOAT_EQ(t1, 0.5f);
  EXPECT_FLOAT_EQ(t2, 2);
  ASSERT_TRUE(TI_FiniteZConeAndLineIntersections(2, 2, TI_3Vec(0, 0, 1), TI_3Vec(1, 0, 0), &t1, &t2));
  EXPECT_FLOAT_EQ(t1, -1);
  EXPECT_FLOAT_EQ(t2, 1);
  EXPECT_FALSE(TI_FiniteZConeAndLineIntersections(2, 2, TI_3Vec(0, 5, 1), TI_3Vec(1, 0, 0), &t1, &t2));
  // Above the base: the horizontal line at z = 3 crosses the quadric outside the height.
  EXPECT_FALSE(TI_FiniteZConeAndLineIntersections(2, 2, TI_3Vec(0, 0, 3), TI_3Vec(1, 0, 0), &t1, &t2));
}
