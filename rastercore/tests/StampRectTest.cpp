// Change stamps, stamped values, the integer rectangle and the transformable base.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include <rastercore/TI_ID.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Rect.h>
#include <rastercore/TI_Transformable.h>

namespace {

// A stamp whose value includes a part, as composite objects report theirs.
class Composite : public TI_ID {
public:
  TI_ID part;
  // The sum changes when either the object or its part is invalidated, so one comparison covers
  // both.
  unsigned int GetID() override { return TI_ID::GetID() + part.GetID(); }
};

// Records the matrices handed to Transform.
class Recorder : public TI_Transformable {
public:
  // Kept as a copy so that the matrix can be examined after Transform has returned.
  TI_Mat last;
  int calls = 0;
  void Transform(const TI_Mat& m) override {
    last = m;
    ++calls;
  }
};

}  // namespace

TEST(TI_ID, CountsAndWraps) {
  TI_ID id;
  EXPECT_EQ(id.GetID(), 0u);
  id.Invalidate();
  id.Invalidate();
  id.Invalidate();
  EXPECT_EQ(id.GetID(), 3u);
  TI_ID copy(id);
  // The copy takes over the count of 3 but then advances on its own, leaving the source at 3.
  EXPECT_EQ(copy.GetID(), 3u);
  copy.Invalidate();
  EXPECT_EQ(id.GetID(), 3u);
  id.ResetID();
  EXPECT_EQ(id.GetID(), 0u);
  TI_ID top(UINT_MAX);
  // The stamp is unsigned, so advancing the largest value wraps to 0. Stamps can therefore be
  // compared for equality but not for order.
  top.Invalidate();
  EXPECT_EQ(top.GetID(), 0u);
}

TEST(TI_ID, SetIDFromCompositeTakesItsSum) {
  Composite c;
  c.Invalidate();
  c.part.Invalidate();
  c.part.Invalidate();
  TI_ID target;
  target.SetID(&c);
  // SetID has to go through the virtual GetID: 1 from the object plus 2 from its part. Reading the
  // stored counter alone would give 1.
  EXPECT_EQ(target.GetID(), 3u);
}

TEST(TI_IDValues, IntFloatAndVector) {
  TI_IDInt i;
  i = 5;
  // The stamp is read after the first assignment, so the test does not depend on whether that one
  // advanced it.
  unsigned int s = i.GetID();
  i = 5;
  EXPECT_EQ(i.GetID(), s);
  i = 6;
  EXPECT_EQ(i.GetID(), s + 1);
  EXPECT_EQ(static_cast<int>(i), 6);
  TI_IDInt ci(i);
  EXPECT_EQ(ci.GetID(), i.GetID());

  TI_IDFloat f;
  f = 1.0f;
  unsigned int fs = f.GetID();
  f = 1.0f;
  // The change of about 1e-7 is within the default precision, so the stamp stays; the step to
  // 1.001 below is large enough to advance it.
  f = 1.0000001f;
  EXPECT_EQ(f.GetID(), fs);
  f = 1.001f;
  EXPECT_EQ(f.GetID(), fs + 1);
  f.SetPrecision(0.5f);
  f = 1.4f;
  EXPECT_EQ(f.GetID(), fs + 1);
  // The new value is stored even when the change is too small to advance the stamp.
  EXPECT_FLOAT_EQ(static_cast<float>(f), 1.4f);
  TI_IDFloat g;
  g = f;
  // Assigning one stamped float to another copies the stamp too, unlike the stamped vector below.
  EXPECT_EQ(g.GetID(), f.GetID());
  g = 1.8f;  // the precision came along: 0.4 is within it
  EXPECT_EQ(g.GetID(), f.GetID());

  TI_IDVec v(1, 2, 3, 4);
  EXPECT_EQ(v.GetID(), 0u);
  v = TI_3Vec(1, 2, 3, 4);
  v = TI_3Vec(1, 2, 3, 4);
  // Vectors are not compared on assignment: two assignments count as two changes even though the
  // value stays the same.
  EXPECT_EQ(v.GetID(), 2u);
  TI_IDVec other(5, 6, 7, 8);
  other = v;
  EXPECT_EQ(other.GetID(), 1u);  // its own stamp advances, the source's is not copied
  EXPECT_EQ(other.Vec().w, 4.0f);
  TI_IDVec copied(v);
  // Copy construction, in contrast to assignment, takes over the source's stamp.
  EXPECT_EQ(copied.GetID(), 2u);
  copied.Normalize();  // vector operations leave the stamp alone
  EXPECT_EQ(copied.GetID(), 2u);
}

TEST(TI_Rect, Operations) {
  TI_Rect r(0, 0, 10, 10);
  // The right and bottom edges are exclusive: with x = 0 and width 10 the last column inside is 9.
  EXPECT_FALSE(r.PointInRect(10, 5));
  EXPECT_TRUE(r.PointInRect(0, 0));
  TI_Rect half = r;
  half *= 0.5f;
  EXPECT_EQ(half, TI_Rect(0, 0, 5, 5));
  TI_Rect third = r;
  third *= 1.0f / 3;
  EXPECT_EQ(third, TI_Rect(0, 0, 3, 3));
  TI_Rect neg(10, 10, -4, -6);
  // Negative sizes are turned round without moving the covered area: x = 10 with width -4 becomes
  // x = 6 with width 4.
  neg.Rectify();
  EXPECT_EQ(neg, TI_Rect(6, 4, 4, 6));
  TI_Rect t(1, 2, 3, 4);
  t.Transpose();
  EXPECT_EQ(t, TI_Rect(2, 1, 4, 3));
  // Mirrors within a total width of 10: 10 - 2 - 4 = 4. FlipY likewise gives 10 - 1 - 3 = 6.
  t.FlipX(10);
  EXPECT_EQ(t.x, 4);
  t.FlipY(10);
  EXPECT_EQ(t.y, 6);
  t.Offset(-1, 1);
  EXPECT_EQ(t, TI_Rect(3, 7, 4, 3));
  EXPECT_TRUE(t != TI_Rect(3, 7, 4, 4));
}

TEST(TI_Rect, UnionIntersectionDistance) {
  // The first rectangle has no width and counts as empty, so a union must ignore it, whichever
  // operand it is. Otherwise its corner at the origin would stretch the result.
  TI_Rect a(0, 0, 0, 5), b(2, 2, 3, 3);
  TI_Rect u = a;
  u |= b;
  EXPECT_EQ(u, b);
  TI_Rect v = b;
  v |= a;
  EXPECT_EQ(v, b);
  EXPECT_EQ(TI_Rect(0, 0, 2, 2) | TI_Rect(5, 6, 1, 1), TI_Rect(0, 0, 6, 7));
  TI_Rect i(0, 0, 10, 10);
  i &= TI_Rect(5, -2, 10, 4);
  EXPECT_EQ(i, TI_Rect(5, 0, 5, 2));
  TI_Rect d(0, 0, 2, 2);
  d &= TI_Rect(5, 5, 2, 2);
  // Rectangles that do not meet leave a negative size, 2 - 5 = -3, instead of zero, so a test for
  // an empty result has to accept values below 0.
  EXPECT_EQ(d.width, -3);
  // The rows overlap, so only the horizontal gap counts: 15 - 10 = 5. Touching edges give 0 and
  // overlap gives a negative distance.
  EXPECT_EQ(TI_Rect(0, 0, 10, 10).Distance(TI_Rect(15, 2, 5, 5)), 5);
  EXPECT_EQ(TI_Rect(15, 2, 5, 5).Distance(TI_Rect(0, 0, 10, 10)), 5);
  EXPECT_EQ(TI_Rect(0, 0, 10, 10).Distance(TI_Rect(10, 0, 5, 5)), 0);
  EXPECT_LT(TI_Rect(0, 0, 10, 10).Distance(TI_Rect(5, 5, 10, 10)), 0);
  testing::internal::CaptureStdout();
  TI_Rect(1, 2, 3, 4).Debug();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "TI_Rect: (x,y)=(1,2),  (w x h)=(3 x 4)\n");
}

TEST(TI_Transformable, BuildsOneMatrixPerRequest) {
  Recorder r;
  float d[3] = {1, 2, 3};
  r.Translate(d);
  EXPECT_EQ(r.last.m12, 1);
  EXPECT_EQ(r.last.m14, 3);
  EXPECT_EQ(r.last.m0, 1);
  // The corner element is 0 and not 1, in keeping with the matrix class, whose fourth column is
  // zero.
  EXPECT_EQ(r.last.m15, 0);
  r.Rotate(0.5f, 2);
  EXPECT_FLOAT_EQ(r.last.m1, std::sin(0.5f));
  r.Scale(2, 3, 4);
  EXPECT_EQ(r.last.m10, 4);
  r.Scale(5);
  EXPECT_EQ(r.last.m5, 5);
  // The earlier translation is gone: every request builds a new matrix and nothing accumulates
  // between calls.
  EXPECT_EQ(r.last.m12, 0);
  EXPECT_EQ(r.calls, 4);
}
