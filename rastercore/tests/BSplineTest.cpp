// Clamped cubic B-spline: basis tables, arc-length parameter, fitting, frames and copies.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <locale>
#include <sstream>
#include <vector>

#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_Mat.h>

namespace {

// Packed x, y, z triples at x = 0 to 6 on the x axis. A clamped curve through them starts at 0,
// ends at 6 and is 6 long, so expected values can be worked out by hand.
std::vector<float> Collinear7() {
  std::vector<float> p;
  for (int i = 0; i < 7; ++i) {
    p.push_back(static_cast<float>(i));
    p.push_back(0.0f);
    p.push_back(0.0f);
  }
  return p;
}

// Each basis function k takes four consecutive coefficients, highest power first; the
// first-derivative tables hold three per function and the second-derivative tables two.
float Eval(const float* table, int k, float u) {
  return table[4 * k] * u * u * u + table[4 * k + 1] * u * u + table[4 * k + 2] * u + table[4 * k + 3];
}

TEST(BSpline, BasisTablesArePartitionsOfUnityWithExactDerivatives) {
  // Ten segments: every kind of table is used.
  std::vector<float> pts(13 * 3, 0.0f);
  // A cubic has three segments fewer than control points, so 13 give 10. The coordinates can all
  // be zero because only the basis tables are read.
  TI_BSpline s(pts.data(), 13);
  for (int seg = 0; seg < 10; ++seg) {
    const float* n = s.GetBlendingFunction(seg);
    const float* d = s.GetBlendingFunction_D(seg);
    const float* d2 = s.GetBlendingFunction_D2(seg);
    ASSERT_NE(n, nullptr);
    for (float u : {0.0f, 0.3f, 0.7f, 1.0f}) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) {
        sum += Eval(n, k, u);
        const float h = 1e-2f;
        // For a cubic the central difference is off by the leading coefficient times h squared,
        // here 1e-4 times it, which the 1e-3 tolerance absorbs. At u = 0 and 1 it steps just
        // outside the segment, which a polynomial allows.
        const float numeric = (Eval(n, k, u + h) - Eval(n, k, u - h)) / (2 * h);
        EXPECT_NEAR(d[3 * k] * u * u + d[3 * k + 1] * u + d[3 * k + 2], numeric, 1e-3) << seg << " " << k;
        EXPECT_NEAR(d2[2 * k] * u + d2[2 * k + 1], 6 * n[4 * k] * u + 2 * n[4 * k + 1], 1e-5);
      }
      EXPECT_NEAR(sum, 1.0f, 1e-6) << seg << " " << u;
    }
  }
  // These compare addresses, not contents: two tables for each end and one shared by the interior.
  // An index past the last segment gives null.
  EXPECT_EQ(s.GetBlendingFunction(0), TI_BSpline::s_N_0);
  EXPECT_EQ(s.GetBlendingFunction(1), TI_BSpline::s_N_1);
  EXPECT_EQ(s.GetBlendingFunction(5), TI_BSpline::s_N_i);
  EXPECT_EQ(s.GetBlendingFunction(8), TI_BSpline::s_N_n_2);
  EXPECT_EQ(s.GetBlendingFunction(9), TI_BSpline::s_N_n_1);
  EXPECT_EQ(s.GetBlendingFunction(10), nullptr);
  // Three segments: segment 1 takes the second table, not the one before the last.
  std::vector<float> six(6 * 3, 0.0f);
  TI_BSpline three(six.data(), 6);
  EXPECT_EQ(three.GetBlendingFunction(1), TI_BSpline::s_N_1);
}

TEST(BSpline, SevenCollinearControlPoints) {
  std::vector<float> p = Collinear7();
  TI_BSpline s(p.data(), 7);
  EXPECT_FALSE(s.IsEmpty());
  EXPECT_FALSE(s.IsNull());
  EXPECT_EQ(s.GetStartPoint().x, 0.0f);
  EXPECT_EQ(s.GetEndPoint().x, 6.0f);
  EXPECT_NEAR(s.GetLength(), 6.0f, 1e-4);
  // Clamped end knots make x nonlinear in the spline's own parameter, so evenly spaced values show
  // that t is mapped through arc length.
  EXPECT_NEAR(s.GetValue(0.5f).x, 3.0f, 1e-3);
  EXPECT_NEAR(s.GetValue(0.0f).x, 0.0f, 1e-6);
  EXPECT_NEAR(s.GetValue(1.0f).x, 6.0f, 1e-5);
  EXPECT_EQ(s.GetValue(-1.0f).x, s.GetValue(0.0f).x);
  EXPECT_NEAR(s.GetValue(2.0f).x, 6.0f, 1e-5);
  // Arc-length parameter: equal steps of t give equal steps of x.
  for (int k = 1; k < 10; ++k) EXPECT_NEAR(s.GetValue(k / 10.0f).x, 0.6f * k, 2e-3) << k;
  // Seven control points make four segments, hence five cumulative lengths, from 0 at the start to
  // the whole length at the end.
  std::vector<float> interval(5);
  s.ComputeIntervalArcLengths(interval.data());
  EXPECT_EQ(interval[0], 0.0f);
  EXPECT_NEAR(interval[4], 6.0f, 1e-4);
  std::vector<float> arcs(8);
  s.ComputeArcLengths(8, arcs.data());
  EXPECT_EQ(arcs[0], 0.0f);
  for (int j = 1; j < 8; ++j) EXPECT_GT(arcs[j], arcs[j - 1]);
  // These arcs are fractions of the total length, sampled at j/8 of the parameter range. Sample 4
  // is therefore the middle, the boundary after two of four segments: 3 / 6 = 0.5.
  EXPECT_NEAR(arcs[4], interval[2] / 6.0f, 1e-5);
  s.Reparameterize(50);
  EXPECT_NEAR(s.GetValue(0.5f).x, 3.0f, 0.02f);
  int seg;
  float u;
  // Beyond the end the result is the last segment at u = 1, not a fifth segment at u = 0, so the
  // index stays valid for table lookups.
  s.GetInherentParams(1.5f, seg, u);
  EXPECT_EQ(seg, 3);
  EXPECT_EQ(u, 1.0f);
  s.GetInherentParams(-0.5f, seg, u);
  EXPECT_EQ(seg, 0);
  EXPECT_EQ(u, 0.0f);
}

TEST(BSpline, FitThroughSampledArc) {
  // Quarter circle of radius 50 mm sampled every 0.5 mm.
  std::vector<float> pts;
  for (int i = 0; i <= 157; ++i) {
    const float a = static_cast<float>(i) / 157.0f * 1.5707964f;
    pts.push_back(50.0f * std::cos(a));
    pts.push_back(50.0f * std::sin(a));
    pts.push_back(3.0f);
  }
  const std::vector<float> before = pts;
  TI_BSpline s;
  // The fit pins both ends to the first and last samples, (50, 0, 3) and (0, 50, 3); the points
  // between are only approximated.
  s.Approximate(pts.data(), 158, 8);
  EXPECT_EQ(pts, before);  // the caller's points stay as they were
  ASSERT_FALSE(s.IsEmpty());
  EXPECT_EQ(s.GetNCtrl(), 8);
  EXPECT_NEAR(s.GetStartPoint().x, 50.0f, 1e-5);
  EXPECT_NEAR(s.GetEndPoint().y, 50.0f, 1e-5);
  for (int k = 0; k <= 20; ++k) {
    const TI_3Vec v = s.GetValue(k / 20.0f);
    EXPECT_NEAR(std::hypot(v.x, v.y), 50.0f, 0.05f) << k;
    EXPECT_NEAR(v.z, 3.0f, 1e-3);
  }
  EXPECT_NEAR(s.GetLength(), 78.54f, 0.05f);
  // Nearest point to a point off the curve, and to a line.
  const TI_3Vec q(40.0f, 40.0f, 3.0f, 0.0f);
  float t = -1.0f;
  const TI_3Vec n = s.GetNearestPoint(&q, &t);
  EXPECT_NEAR(t, 0.5f, 0.002f);
  EXPECT_NEAR(n.x, 35.355f, 0.1f);
  TI_3Vec a(0.0f, 0.0f, 3.0f, 0.0f), dir(1.0f, 1.0f, 0.0f, 0.0f);
  s.GetNearestPoint(&a, &dir, &t);
  EXPECT_NEAR(t, 0.5f, 0.002f);
}

TEST(BSpline, QueueConstructionDropsRepeatedPoints) {
  std::deque<TI_3Vec> plain, repeated;
  for (int i = 0; i < 30; ++i) {
    const TI_3Vec p(static_cast<float>(i), std::sin(i * 0.2f) * 5.0f, 0.0f, 0.0f);
    plain.push_back(p);
    repeated.push_back(p);
    if (i == 12) {
      repeated.push_back(p);
      repeated.push_back(TI_3Vec(p.x + 0.05f, p.y, 0.0f, 0.0f));  // within 0.1 mm
    }
  }
  // The constructor takes the queue while filtering out repeats, so the size check makes sure the
  // caller's queue is not shortened.
  const size_t size = repeated.size();
  TI_BSpline a(plain, 6), b(repeated, 6);
  EXPECT_EQ(repeated.size(), size);
  ASSERT_FALSE(a.IsEmpty());
  ASSERT_FALSE(b.IsEmpty());
  for (int i = 0; i < 6 * 3; ++i) EXPECT_NEAR(a.GetCtrl()[i], b.GetCtrl()[i], 0.05f) << i;
}

TEST(BSpline, FailedFitLeavesTheCurveEmpty) {
  // Three interior points for five free control points: not positive definite.
  std::vector<float> pts = {0, 0, 0, 1, 0, 0, 2, 1, 0, 3, 0, 0, 4, 0, 0};
  TI_BSpline s;
  // With both ends fixed, 5 samples leave 3 equations for 7 - 2 = 5 unknown control points; the 5
  // x 5 normal matrix has rank 3 at most and cannot be factored.
  s.Approximate(pts.data(), 5, 7);
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_TRUE(s.IsNull());
  const TI_3Vec q(1.0f, 2.0f, 3.0f, 0.0f);
  float t = 0.75f;
  // An empty curve hands back the query point itself and leaves t untouched, so callers must check
  // IsEmpty before relying on t.
  const TI_3Vec r = s.GetNearestPoint(&q, &t);
  EXPECT_EQ(r.y, 2.0f);
  EXPECT_EQ(t, 0.75f);
  TI_BSpline none;
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(none.GetID(), 0u);
  EXPECT_EQ(none.GetNearestPoint(&q, &t).z, 3.0f);
}

TEST(BSpline, AngleWrapsOnce) {
  TI_BSpline s;
  s.SetAngle(7.0f);
  EXPECT_FLOAT_EQ(s.GetAngle(), 7.0f - 6.2831855f);
  s.SetAngle(-1.0f);
  EXPECT_FLOAT_EQ(s.GetAngle(), 5.2831855f);
  s.SetAngle(0.0f);
  s.ChangeAngle(6.2831855f);
  // Exactly one full turn is kept, not wrapped to 0; only a larger angle has a turn subtracted.
  EXPECT_FLOAT_EQ(s.GetAngle(), 6.2831855f);
  const unsigned id = s.GetID();
  s.ChangeAngle(0.5f);
  // The expected value repeats the additions in single precision, so its rounding matches that of
  // the wrapped angle.
  EXPECT_FLOAT_EQ(s.GetAngle(), 6.2831855f + 0.5f - 6.2831855f);
  EXPECT_EQ(s.GetID(), id + 1);
}

TEST(BSpline, NormalAndFrame) {
  // A curve along y: with angle 0 the normal is perpendicular to x and to the tangent.
  std::vector<float> p;
  for (int i = 0; i < 6; ++i) {
    p.push_back(0.0f);
    p.push_back(2.0f * i);
    p.push_back(0.0f);
  }
  TI_BSpline s(p.data(), 6);
  // The tangent is along y, so a normal perpendicular to both it and x must lie along z; its sign
  // is left open.
  const TI_3Vec n = s.GetNormal(0.4f);
  EXPECT_NEAR(n.x, 0.0f, 1e-6);
  EXPECT_NEAR(n * s.GetTangent(0.4f), 0.0f, 1e-5);
  EXPECT_NEAR(TI_Abs(n), 1.0f, 1e-5);
  const TI_3Vec e0 = s.GetE0(0.4f), e1 = s.GetE1(0.4f), e2 = s.GetE2(0.4f);
  EXPECT_NEAR(e0.y, 1.0f, 1e-5);
  EXPECT_NEAR(e0 * e1, 0.0f, 1e-5);
  EXPECT_NEAR(std::fabs(e2.x), 1.0f, 1e-5);
  // The angle turns the normal about the tangent, so a quarter turn makes it perpendicular to the
  // previous one.
  s.SetAngle(1.5707964f);
  const TI_3Vec n2 = s.GetNormal(0.4f);
  EXPECT_NEAR(n * n2, 0.0f, 1e-5);
}

TEST(BSpline, TransformMovesControlPointsAndStamps) {
  std::vector<float> p = Collinear7();
  TI_BSpline s(p.data(), 7);
  const unsigned id = s.GetID();
  s.Translate(1.0f, 2.0f, 3.0f);
  EXPECT_EQ(s.GetStartPoint().y, 2.0f);
  EXPECT_EQ(s.GetEndPoint().x, 7.0f);
  EXPECT_EQ(s.GetID(), id + 1);
  s.Rotate(1.5707964f, 2);
  // Rotation must preserve the length and scaling by 2 must double it, which fails if lengths
  // cached before the move are still used.
  EXPECT_NEAR(s.GetLength(), 6.0f, 1e-3);
  s.Scale(2.0f);
  EXPECT_NEAR(s.GetLength(), 12.0f, 2e-3);
}

TEST(BSpline, CopiesAssignmentAndClone) {
  std::vector<float> p = Collinear7();
  TI_BSpline s(p.data(), 7);
  s.SetAngle(1.0f);
  TI_BSpline c(s);
  EXPECT_EQ(c.GetAngle(), 1.0f);
  // A copy takes over the angle and the ID, whereas assignment below keeps the target's angle and
  // advances the target's own ID by one.
  EXPECT_EQ(c.GetID(), s.GetID());
  EXPECT_NEAR(c.GetValue(0.5f).x, 3.0f, 1e-3);

  TI_BSpline t;
  t.SetAngle(2.0f);
  const unsigned id = t.GetID();
  t = s;
  EXPECT_EQ(t.GetAngle(), 2.0f);  // the target keeps its own angle
  EXPECT_EQ(t.GetID(), id + 1);
  EXPECT_NEAR(t.GetValue(0.25f).x, 1.5f, 2e-3);
  // Moving the source afterwards shows that assignment copied the control points instead of
  // sharing them.
  s.Translate(10.0f, 0.0f, 0.0f);
  EXPECT_EQ(t.GetStartPoint().x, 0.0f);

  TI_ISpline* k = s.Clone();
  EXPECT_EQ(k->GetStartPoint().x, 10.0f);
  // The caller owns the clone and deletes it through the interface pointer, which relies on the
  // virtual destructor of TI_ISpline.
  delete k;
  TI_BSpline empty;
  t = empty;
  EXPECT_TRUE(t.IsEmpty());
  EXPECT_TRUE(t.IsNull());
  s.Reset();
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.GetLength(), 0.0f);
}

TEST(BSpline, PrintListsControlPoints) {
  std::vector<float> p = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
  TI_BSpline s(p.data(), 4);
  p[4] = 0.25f;  // a fraction, so a decimal comma would show
  TI_BSpline t(p.data(), 4);
  testing::internal::CaptureStdout();
  t.Print();
  std::istringstream out(testing::internal::GetCapturedStdout());
  // The classic locale makes the reader accept only a decimal point, whatever the global locale
  // is.
  out.imbue(std::locale::classic());
  std::vector<float> read;
  for (float v; out >> v;) read.push_back(v);
  // The loop ends at the first failed read. Text such as 0,25 would stop it at the comma before
  // the end of the stream, so eof tells complete output from broken output.
  EXPECT_TRUE(out.eof()) << "a printed value does not read back as a number";
  ASSERT_EQ(read.size(), p.size());
  for (size_t i = 0; i < p.size(); ++i) EXPECT_FLOAT_EQ(read[i], p[i]) << i;
}

}  // namespace
