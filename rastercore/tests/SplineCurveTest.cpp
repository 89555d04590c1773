// Hermite spline curve through vertices: evaluation, arc length, nearest points, fitting
// to contours and resampling into contours.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ContourFixture.h"
#include <rastercore/TI_List.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Spline.h>

namespace {

// Builds the shared fixture: three vertices ten units apart on the x axis. Update runs after the
// last AddVertex so that lengths and samples cover all three.
TI_Spline Line3() {
  TI_Spline s;
  s.AddVertex(0.0f, 0.0f, 0.0f);
  s.AddVertex(10.0f, 0.0f, 0.0f);
  s.AddVertex(20.0f, 0.0f, 0.0f);
  s.Update();
  return s;
}

TEST(SplineCurve, NewCurveIsEmpty) {
  TI_Spline s;
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.GetNVertices(), 0);
  EXPECT_EQ(s.GetLength(), 0.0f);
  EXPECT_EQ(s.GetID(), 0u);
  s.AddVertex(1.0f, 2.0f, 3.0f);
  // A single vertex still counts as empty, because a curve needs two vertices to have a segment.
  EXPECT_TRUE(s.IsEmpty());
  s.AddVertex(2.0f, 2.0f, 3.0f);
  EXPECT_FALSE(s.IsEmpty());
}

TEST(SplineCurve, CollinearVerticesAreTraversedLinearly) {
  TI_Spline s = Line3();
  // Chords from the samples at 0.495 and 0.995 of each segment: 19.95, not 20.
  EXPECT_NEAR(s.GetLength(), 19.95f, 1e-4);
  // The argument is a segment index, but the result is cumulative: 9.95 at the end of segment 0
  // and 19.95, not 10, at the end of segment 1.
  EXPECT_NEAR(s.GetLength(0), 9.95f, 1e-4);
  EXPECT_NEAR(s.GetLength(1), 19.95f, 1e-4);
  // The two-argument GetValue takes a segment and a parameter within it, independent of arc
  // length, so the ends are met exactly at 0, 10 and 20.
  for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
    EXPECT_NEAR(s.GetValue(0, t).x, 10.0f * t, 1e-4);
    EXPECT_NEAR(s.GetValue(1, t).x, 10.0f + 10.0f * t, 1e-4);
  }
  EXPECT_NEAR(s.GetValue(0.0f).x, 0.0f, 1e-5);
  EXPECT_NEAR(s.GetValue(1.0f).x, 20.0f, 1e-4);
  // s = 9.975 lies 0.005 of the way from the sample at 9.95 to the one at 14.95.
  EXPECT_NEAR(s.GetValue(0.5f).x, 10.025f, 1e-4);
  // Evaluation by u remembers the segment it landed in, so this check has to follow the u = 0.5
  // call, which ended just past x = 10.
  EXPECT_EQ(s.GetCurVertex(), 1);
  // Values of u outside 0 to 1 are clamped to the ends; the curve is not extrapolated.
  EXPECT_NEAR(s.GetValue(-3.0f).x, 0.0f, 1e-5);
  EXPECT_NEAR(s.GetValue(7.0f).x, 20.0f, 1e-4);
  // The fraction is turned into arc length first: 0.2 * 19.95 = 3.99 lies below 9.95, in segment
  // 0, while 0.6 * 19.95 = 11.97 lies in segment 1.
  EXPECT_EQ(s.GetInterval(0.2f), 0);
  EXPECT_EQ(s.GetInterval(0.6f), 1);
  // The tangent is the derivative by the segment parameter and is not normalised, hence 10 for a
  // segment of 10 units.
  EXPECT_NEAR(s.GetTangent(0.3f).x, 10.0f, 1e-3);
  EXPECT_NEAR(s.GetTangent(0, 0.5f).y, 0.0f, 1e-6);
}

TEST(SplineCurve, EndPointsAndNormal) {
  TI_Spline s = Line3();
  EXPECT_EQ(s.GetStartPoint().x, 0.0f);
  EXPECT_EQ(s.GetEndPoint().x, 20.0f);
  s.SetNormal(TI_3Vec(0.0f, 0.0f, 1.0f, 0.0f));
  EXPECT_EQ(s.GetNormal(0.7f).z, 1.0f);
}

TEST(SplineCurve, ClosedCurveWrapsAroundItsRepeatedVertex) {
  TI_Spline s;
  // The first corner is repeated at the end, so five vertices give four segments, numbered 0 to 3,
  // and the curve starts and ends at the same point.
  const float square[5][3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
  for (auto& v : square) s.AddVertex(v);
  s.SetClosed(true);
  s.Update();
  // Compares the start of the first segment with the end of the last. Both are the repeated
  // corner, so a closed curve must have one common tangent there.
  const TI_3Vec a = s.GetTangent(0, 0.0f), b = s.GetTangent(3, 1.0f);
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  // Open, the same vertices give different end tangents.
  s.SetClosed(false);
  // No Update is called after the flag changes, so the tangents have to follow the closed flag by
  // themselves.
  EXPECT_GT(std::fabs(s.GetTangent(0, 0.0f).y - s.GetTangent(3, 1.0f).y), 1.0f);
}

TEST(SplineCurve, NearestPointAndVertex) {
  TI_Spline s = Line3();
  const TI_3Vec q(12.3f, 4.0f, 0.0f, 0.0f);
  float u = -1.0f;
  const TI_3Vec p = s.GetNearestPoint(&q, &u);
  EXPECT_NEAR(p.x, 12.3f, 0.05f);
  EXPECT_NEAR(p.y, 0.0f, 1e-4);
  // The returned u is a fraction of the arc length, here 12.3 / 19.95 or about 0.617. The search
  // is approximate, hence the wide tolerances.
  EXPECT_NEAR(u, 12.3f / 19.95f, 0.005f);
  EXPECT_EQ(s.GetCurVertex(), 1);
  EXPECT_EQ(s.GetNearestVertex(&q), 1);  // vertex 1 (x 10) is nearer than vertex 2
  const TI_3Vec q2(19.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(s.GetNearestVertex(&q2), 2);

  // Nearest to the vertical line through x = 5.
  TI_3Vec a(5.0f, -3.0f, 0.0f, 0.0f), d(0.0f, 1.0f, 0.0f, 0.0f);
  // This overload takes a line as a point and a direction. The line crosses the curve at (5, 0),
  // although its base point lies three units below.
  const TI_3Vec pl = s.GetNearestPoint(&a, &d, &u);
  EXPECT_NEAR(pl.x, 5.0f, 0.05f);

  TI_Spline one;
  one.AddVertex(3.0f, 4.0f, 5.0f);
  // Preset to a recognisable value: a curve of one vertex returns that vertex and must leave u as
  // it was.
  u = 0.25f;
  const TI_3Vec v = one.GetNearestPoint(&q, &u);
  EXPECT_EQ(v.x, 3.0f);
  EXPECT_EQ(v.z, 5.0f);
  EXPECT_EQ(u, 0.25f);
  TI_Spline none;
  // With no vertices at all the query point itself comes back.
  EXPECT_EQ(none.GetNearestPoint(&q, &u).x, 12.3f);
}

TEST(SplineCurve, EditingVertices) {
  TI_Spline s = Line3();
  const float v[3] = {30.0f, 0.0f, 0.0f};
  s.AddVertex(v);
  s.Update();
  // Four vertices span 30 units, and the last sample stops 0.005 of a 10-unit segment short: 30 -
  // 0.05 = 29.95.
  EXPECT_NEAR(s.GetLength(), 29.95f, 1e-3);
  // Removing a vertex moves the later ones down by one index, so the vertex at x = 10 becomes
  // vertex 0.
  s.RemoveVertex(0);
  s.Update();
  EXPECT_EQ(s.GetNVertices(), 3);
  EXPECT_EQ(s.GetVertex(0)[0], 10.0f);
  EXPECT_NEAR(s.GetLength(), 19.95f, 1e-3);
  for (int i = 0; i < 100; ++i) s.AddVertex(40.0f + i, 0.0f, 0.0f);  // capacity grows
  s.Update();
  // Three vertices were left at 10, 20 and 30, and the loop adds 100 from 40 to 139: 103 vertices
  // spanning 129 units.
  EXPECT_EQ(s.GetNVertices(), 103);
  EXPECT_EQ(s.GetVertex(102)[0], 139.0f);
  // The last sample sits at 0.995 of the last (1-unit) segment.
  EXPECT_NEAR(s.GetLength(), 129.0f - 0.005f, 1e-3f);
}

TEST(SplineCurve, TransformMovesEveryVertex) {
  TI_Spline s = Line3();
  s.Translate(1.0f, 2.0f, 3.0f);
  EXPECT_EQ(s.GetVertex(2)[0], 21.0f);
  EXPECT_EQ(s.GetVertex(2)[1], 2.0f);
  s.Scale(2.0f);
  // The translation leaves the length alone and the scale doubles it: 2 * 19.95 = 39.9. No Update
  // is called, so the length must follow the transform by itself.
  EXPECT_NEAR(s.GetLength(), 39.9f, 1e-3);
}

TEST(SplineCurve, CopiesAndClones) {
  TI_Spline s = Line3();
  s.SetClosed(false);
  s.SetNormal(TI_3Vec(0.0f, 1.0f, 0.0f, 0.0f));
  s.Invalidate();
  TI_Spline c(s);
  // Copy construction starts a fresh stamp at 0, although the source was just invalidated.
  // Assignment, checked below, takes over the source's stamp instead.
  EXPECT_EQ(c.GetID(), 0u);
  EXPECT_NEAR(c.GetLength(), 19.95f, 1e-4);
  EXPECT_EQ(c.GetNormal(0.0f).y, 1.0f);
  TI_Spline a;
  a = s;
  EXPECT_EQ(a.GetID(), s.GetID());
  EXPECT_NEAR(a.GetValue(0.5f).x, 10.025f, 1e-4);
  // Writes through the source's vertex pointer to prove that the assigned curve holds vertices of
  // its own.
  s.GetVertex(0)[0] = -50.0f;
  EXPECT_EQ(a.GetVertex(0)[0], 0.0f);
  // Clone returns a heap object through the base interface, and the caller has to delete it.
  TI_ISpline* k = a.Clone();
  EXPECT_NEAR(k->GetLength(), 19.95f, 1e-4);
  delete k;
  TI_Spline empty;
  // Assigning from an empty curve must drop the three vertices held so far.
  a = empty;
  EXPECT_TRUE(a.IsEmpty());
  a.AddVertex(1.0f, 1.0f, 1.0f);  // still usable
  EXPECT_EQ(a.GetNVertices(), 1);
}

TEST(SplineCurve, DebugLine) {
  TI_Spline s = Line3();
  testing::internal::CaptureStdout();
  s.Debug();
  const std::string out = testing::internal::GetCapturedStdout();
  // A reverse search limited to position 0 returns 0 only if the output begins with this text.
  EXPECT_EQ(out.rfind("TI_Spline = ", 0), 0u);
  EXPECT_NE(out.find("nvertices = 3\n"), std::string::npos);
}

TEST(SplineCurve, ApproximateKeepsTheEndsOfATwoVertexFit) {
  TI_List contour;
  for (int i = 0; i < 100; ++i) {
    contour.EndAdd(static_cast<short>(i));
    // Integer division makes a staircase of slope one third; the last point is (99, 33).
    contour.EndAdd(static_cast<short>(i / 3));
  }
  TI_Spline s;
  s.Approximate(&contour, 2);
  ASSERT_EQ(s.GetNVertices(), 2);
  // With two vertices there is nothing between the ends to fit. Both sit on pixel centres, half a
  // pixel beyond the contour's integers: (0, 0) gives (0.5, 0.5) and (99, 33) gives (99.5, 33.5).
  EXPECT_EQ(s.GetVertex(0)[0], 0.5f);
  EXPECT_EQ(s.GetVertex(0)[1], 0.5f);
  EXPECT_EQ(s.GetVertex(1)[0], 99.5f);
  EXPECT_EQ(s.GetVertex(1)[1], 33.5f);
}

TEST(SplineCurve, ApproximateFitsATracedArc) {
  // Half circle of radius 40 traced as a pixel chain: a 6-vertex fit stays close to it.
  TI_List contour = TracedArc(100.0, 100.0, 40.0, 0.0, -M_PI);
  TI_Spline s;
  s.Approximate(&contour, 6);
  ASSERT_EQ(s.GetNVertices(), 6);
  EXPECT_NEAR(s.GetVertex(0)[0], contour.X(0) + 0.5f, 1e-6);
  EXPECT_NEAR(s.GetVertex(5)[0], contour.X(contour.VertexCount() - 1) + 0.5f, 1e-6);
  for (int k = 1; k < 100; ++k) {
    const TI_3Vec p = s.GetValue(k / 100.0f);
    // The fit works on pixel centres, so the circle's centre moves by half a pixel as well, from
    // 100 to 100.5.
    const double r = std::hypot(p.x - 100.5, p.y - 100.5);
    EXPECT_NEAR(r, 40.0, 1.5) << k;
  }
  EXPECT_NEAR(s.GetLength(), M_PI * 40.0, 3.0);
}

TEST(SplineCurve, CreateListResamplesAlongTheArc) {
  TI_List contour = TracedArc(120.0, 80.0, 50.0, 0.0, 2.0 * M_PI);
  TI_Spline s;
  s.Approximate(&contour, 12);
  TI_List out;
  s.CreateList(&out, 1.0f);
  const int n = out.VertexCount();
  ASSERT_GT(n, 0);
  // A step of 1 gives about one vertex per unit of length, so the vertex count approximates the
  // length.
  EXPECT_NEAR(n, s.GetLength(), 0.05 * s.GetLength());
  // Smoothed floats: 3 samples per segment plus the last point.
  EXPECT_EQ(out.GetFLen(), 2 * (3 * n - 2));
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(std::hypot(out.X(i) + 0.5 - 120.0, out.Y(i) + 0.5 - 80.0), 50.0, 2.5) << i;
    // Consecutive vertices may differ by at most two pixels in each direction, which rules out
    // gaps in the resampled chain.
    if (i > 0) {
      EXPECT_LE(std::abs(out.X(i) - out.X(i - 1)), 2);
      EXPECT_LE(std::abs(out.Y(i) - out.Y(i - 1)), 2);
    }
  }
  const float* f = out.GetFVec();
  // GetFLen counts single floats, two per point, so half of it is the number of smoothed points.
  for (int i = 0; i < out.GetFLen() / 2; ++i)
    EXPECT_NEAR(std::hypot(f[2 * i] - 120.0, f[2 * i + 1] - 80.0), 50.0, 2.5) << i;

  // One step of the whole length gives the single sample at u = 0.5.
  TI_Spline line = Line3();
  line.CreateList(&out, line.GetLength());
  ASSERT_EQ(out.VertexCount(), 1);
  // The sample at u = 0.5 has x = 10.025, which falls in pixel 10.
  EXPECT_EQ(out.X(0), 10);
  TI_Spline one;
  one.AddVertex(1.0f, 1.0f, 0.0f);
  one.CreateList(&out, 1.0f);
  // The list still held one vertex from the call before, so a curve without a segment has to clear
  // its output.
  EXPECT_EQ(out.GetLen(), 0);
}

TEST(SplineCurve, CreateListBeyondSixteenBitEighths) {
  // A curve past x = 4096 pixels cannot be held in eighths of a pixel in 16 bits.
  TI_Spline s;
  s.AddVertex(5000.0f, 10.0f, 0.0f);
  s.AddVertex(5100.0f, 10.0f, 0.0f);
  s.Update();
  TI_List out;
  s.CreateList(&out, 1.0f);
  // The segment is 100 units long, so a step of 1 gives roughly that many vertices; 90 leaves room
  // for the shortened length.
  ASSERT_GT(out.VertexCount(), 90);
  for (int i = 0; i < out.VertexCount(); ++i) {
    // In eighths 5000 becomes 40000, which exceeds 32767 and would wrap to a negative coordinate,
    // so the bounds expose an overflow.
    EXPECT_GE(out.X(i), 5000);
    EXPECT_LE(out.X(i), 5100);
    EXPECT_EQ(out.Y(i), 10);
  }
}

}  // namespace
