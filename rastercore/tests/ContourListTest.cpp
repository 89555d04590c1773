// Contour list: growth at both ends, editing, measures and intersections.
#include <gtest/gtest.h>
#include <testsupport/Diagnostics.h>

#include <cmath>
#include <string>
#include <vector>

#include "ContourFixture.h"
#include <rastercore/TI_List.h>

namespace {

// A fresh list starts with both ends at the middle slot, so 128 shorts can be added on either side
// before the buffer has to grow. The float array does not exist until something such as Smoothen
// makes it.
TEST(ContourList, NewListIsEmptyInTheMiddleOfItsBuffer) {
  TI_List l;
  EXPECT_EQ(l.capacity, 256);
  EXPECT_EQ(l.start, 128);
  EXPECT_EQ(l.end, 128);
  EXPECT_EQ(l.GetLen(), 0);
  EXPECT_EQ(l.GetFVec(), nullptr);
  EXPECT_EQ(l.GetFLen(), 0);
}

TEST(ContourList, GrowingAtTheEndRecentresTheContent) {
  TI_List l;
  // From slot 128 there is room for 128 shorts up to the capacity of 256, so 300 adds force one
  // doubling. The content then ends at 128 + 300 = 428, which fits in 512.
  for (int i = 0; i < 300; ++i) l.EndAdd(static_cast<short>(i));
  EXPECT_EQ(l.capacity, 512);
  EXPECT_EQ(l.start, 128);
  ASSERT_EQ(l.GetLen(), 300);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(l.GetFirst()[i], i);
}

TEST(ContourList, GrowingAtTheStartRecentresTheContent) {
  TI_List l;
  // The 128 slots below the middle are used up by the 129th add. The last value added comes first,
  // hence 128 - i below.
  for (int i = 0; i < 129; ++i) l.StartAdd(static_cast<short>(i));
  EXPECT_EQ(l.capacity, 512);
  EXPECT_EQ(l.start, 127);
  ASSERT_EQ(l.GetLen(), 129);
  for (int i = 0; i < 129; ++i) ASSERT_EQ(l.GetFirst()[i], 128 - i);
}

TEST(ContourList, RemoveAndInsertSpaceMoveTheTail) {
  TI_List l = MakeList({1, 2, 3, 4, 5});
  // Offset and count are in shorts, not vertices: two values go from offset 1, here 2 and 3.
  l.Remove(1, 2);
  EXPECT_EQ(ListValues(l), (std::vector<int>{1, 4, 5}));

  TI_List m = MakeList({1, 2, 3});
  m.InsertSpace(1, 2);
  // Only the moved values are checked; offsets 1 and 2 are the opened gap, which the caller has to
  // fill.
  ASSERT_EQ(m.GetLen(), 5);
  EXPECT_EQ(m.GetFirst()[0], 1);
  EXPECT_EQ(m.GetFirst()[3], 2);
  EXPECT_EQ(m.GetFirst()[4], 3);
}

TEST(ContourList, InsertSpaceGrowsWhenTheEndIsReached) {
  TI_List l;
  for (int i = 0; i < 120; ++i) l.EndAdd(static_cast<short>(i));
  l.InsertSpace(10, 50);  // end + n reaches the capacity
  ASSERT_EQ(l.GetLen(), 170);
  // The new capacity is twice the end that is needed, 2 * 298 = 596, and not twice the old 256.
  EXPECT_EQ(l.capacity, 2 * (128 + 120 + 50));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(l.GetFirst()[i], i);
  for (int i = 10; i < 120; ++i) EXPECT_EQ(l.GetFirst()[i + 50], i);
}

TEST(ContourList, ConcatenationAtBothEnds) {
  TI_List a = MakeList({1, 2}), b = MakeList({3, 4, 5});
  a.EndConcat(&b);
  EXPECT_EQ(ListValues(a), (std::vector<int>{1, 2, 3, 4, 5}));
  a.StartConcat(&b);
  EXPECT_EQ(ListValues(a), (std::vector<int>{3, 4, 5, 1, 2, 3, 4, 5}));
  // Source and target share one buffer here, so growing or moving it must not disturb the values
  // still to be copied.
  a.StartConcat(&a);  // a list joined to itself
  EXPECT_EQ(ListValues(a), (std::vector<int>{3, 4, 5, 1, 2, 3, 4, 5, 3, 4, 5, 1, 2, 3, 4, 5}));

  TI_List big;
  for (int i = 0; i < 400; ++i) big.EndAdd(static_cast<short>(i));
  TI_List small = MakeList({-1, -2});
  // 400 values do not fit in the 128 slots before the content. They must still arrive in their own
  // order, not reversed as single StartAdd calls would leave them.
  small.StartConcat(&big);
  ASSERT_EQ(small.GetLen(), 402);
  EXPECT_EQ(small.GetFirst()[0], 0);
  EXPECT_EQ(small.GetFirst()[399], 399);
  EXPECT_EQ(small.GetFirst()[400], -1);
  EXPECT_EQ(small.GetFirst()[401], -2);
}

TEST(ContourList, CopiesAreDeep) {
  TI_List a = MakeList({0, 0, 3, 4, 3, 10});
  a.Smoothen(2);
  // Without floats in the source, the checks on the copied float array would prove nothing.
  ASSERT_GT(a.GetFLen(), 0);
  TI_List b(a);
  TI_List c;
  c = a;
  a.GetFirst()[0] = 77;
  a.GetFVec()[0] = 77.0f;
  for (TI_List* copy : {&b, &c}) {
    EXPECT_EQ(copy->GetFirst()[0], 0);
    EXPECT_EQ(copy->GetFLen(), a.GetFLen());
    EXPECT_NE(copy->GetFVec()[0], 77.0f);
  }
  // Self-assignment must not release or clear the buffer it is about to read.
  c = c;
  EXPECT_EQ(ListValues(c), (std::vector<int>{0, 0, 3, 4, 3, 10}));
  TI_List* d = b.Clone();
  EXPECT_EQ(ListValues(*d), ListValues(b));
  // Clone hands over a heap object that the caller must delete.
  delete d;
}

TEST(ContourList, ResetKeepsTheBufferAndDropsTheFloats) {
  TI_List l = MakeList({0, 0, 5, 5});
  l.Smoothen(2);
  l.Reset();
  EXPECT_EQ(l.GetLen(), 0);
  EXPECT_EQ(l.start, l.capacity / 2);
  EXPECT_EQ(l.GetFVec(), nullptr);
  EXPECT_EQ(l.GetFLen(), 0);
}

TEST(ContourList, InvertReversesPairsAndRefusesOtherModes) {
  TI_List l = MakeList({1, 2, 3, 4, 5, 6});
  // Whole pairs change places while x stays before y within each.
  l.Invert(2);
  EXPECT_EQ(ListValues(l), (std::vector<int>{5, 6, 3, 4, 1, 2}));
  kxtest::CaptureDiagnostics();
  l.Invert(3);
  // The text must match the library's message letter for letter. A refused mode leaves the list as
  // it was.
  EXPECT_NE(kxtest::GetCapturedDiagnostics().find("unsuppoted mode"), std::string::npos);
  EXPECT_EQ(ListValues(l), (std::vector<int>{5, 6, 3, 4, 1, 2}));
}

TEST(ContourList, DebugPrintsValuesInRows) {
  TI_List l = MakeList({1, 2, 3, 4, 5});
  testing::internal::CaptureStdout();
  l.Debug(2);
  // A newline follows each full row only, so the lone 5 ends without one.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "1 2 \n3 4 \n5 ");
}

TEST(ContourList, Bounds) {
  TI_List l = MakeList({4, -2, 9, 7, -1, 3});
  int lo, hi;
  // The arguments are first offset and stride: 0 and 2 pick the x values 4, 9, -1, and 1 and 2
  // pick the y values -2, 7, 3.
  l.GetBounds(0, 2, &lo, &hi);
  EXPECT_EQ(lo, -1);
  EXPECT_EQ(hi, 9);
  l.GetBounds(1, 2, &lo, &hi);
  EXPECT_EQ(lo, -2);
  EXPECT_EQ(hi, 7);
  TI_List empty;
  empty.GetBounds(0, 2, &lo, &hi);
  // -1 is also a valid bound, as in the first case above, so it does not by itself mark an empty
  // list.
  EXPECT_EQ(lo, -1);
  EXPECT_EQ(hi, -1);
}

TEST(ContourList, NearestVertex) {
  TI_List l = MakeList({0, 0, 10, 0, 0, 10, 10, 0});
  const short p[2] = {9, 1};
  int offset = -5;
  // The distance is not the Euclidean one: (9, 1) to (10, 0) gives 1 + 1 = 2, not 1.41. The offset
  // counts shorts, so vertex 1 is at 2.
  EXPECT_EQ(l.FindNearestVertex(2, p, &offset), 2);
  EXPECT_EQ(offset, 2);  // the first of the two equal vertices
  TI_List triples = MakeList({0, 0, 0, 5, 5, 5});
  const short q[3] = {4, 4, 4};
  EXPECT_EQ(triples.FindNearestVertex(3, q, &offset), 3);
  EXPECT_EQ(offset, 3);
  TI_List empty;
  offset = -5;
  EXPECT_EQ(empty.FindNearestVertex(2, p, &offset), 99999);
  // The offset is set to 0 even when nothing was found; the distance 99999 is what tells the
  // caller.
  EXPECT_EQ(offset, 0);
  EXPECT_EQ(empty.FindNearestVertex(2, p, nullptr), 99999);
}

TEST(ContourList, LandmarksMetInOrder) {
  TI_List wall = MakeList({0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0});
  const short landmarks[6] = {0, 0, 3, 0, 5, 0};
  // The second argument is a length in shorts: 6 covers vertices 0 to 2, and 8 takes in vertex 3,
  // the second landmark.
  EXPECT_EQ(wall.GetLMIndex(2, 6, landmarks, 3), 1);   // up to vertex 3, not included
  EXPECT_EQ(wall.GetLMIndex(2, 8, landmarks, 3), 2);
  EXPECT_EQ(wall.GetLMIndex(2, 12, landmarks, 3), 3);
  const short outOfOrder[4] = {3, 0, 0, 0};
  // (0, 0) lies before (3, 0) on the wall, so it is not met after it and the count stays at 1.
  EXPECT_EQ(wall.GetLMIndex(2, 12, outOfOrder, 2), 1);
}

TEST(ContourList, EnclosedAreaSignGivesTheOrientation) {
  EXPECT_FLOAT_EQ(MakeList({0, 0, 1, 0, 1, 1, 0, 1}).CalcEnclosedArea(), -4.0f);
  EXPECT_FLOAT_EQ(MakeList({0, 1, 1, 1, 1, 0, 0, 0}).CalcEnclosedArea(), 4.0f);
  // Repeated vertices add nothing; the magnitude is four times the area.
  EXPECT_FLOAT_EQ(MakeList({0, 0, 0, 0, 10, 0, 10, 5, 10, 5, 0, 5}).CalcEnclosedArea(), -200.0f);
}

TEST(ContourList, CumulativeLength) {
  TI_List l = MakeList({0, 0, 3, 4, 3, 10});
  // The segments are 5 (a 3-4-5 triangle) and 6. The path is open: the way back from the last
  // vertex to the first is not counted.
  EXPECT_FLOAT_EQ(l.GetCumLen(0, 2), 11.0f);
  EXPECT_FLOAT_EQ(l.GetCumLen(1, 2), 6.0f);
  EXPECT_FLOAT_EQ(l.GetCumLen(), 11.0f);
  EXPECT_FLOAT_EQ(MakeList({3, 3}).GetCumLen(), 0.0f);
  EXPECT_FLOAT_EQ(TI_List().GetCumLen(), 0.0f);
}

TEST(ContourList, ListsTouchingWithinOnePixel) {
  TI_List a = MakeList({0, 0, 5, 5, 9, 9});
  TI_List near = MakeList({6, 6}), far = MakeList({7, 7}), second = MakeList({3, 3, 10, 8});
  // The result is the offset in shorts of the touching vertex in a, here (5, 5). A diagonal step
  // counts as touching, while (7, 7) is two pixels from both neighbours.
  EXPECT_EQ(a.Intersect(&near), 2);
  EXPECT_EQ(a.Intersect(&far), -1);
  EXPECT_EQ(a.Intersect(&second), 4);
  TI_List empty;
  EXPECT_EQ(a.Intersect(&empty), -1);
}

TEST(ContourList, RayCrossesTheClosedContour) {
  // Square of side 20 around (50, 50), as its four corners and as a dense circle.
  TI_List square = MakeList({40, 40, 60, 40, 60, 60, 40, 60});
  struct Case {
    float p[2], d[2], t;
  } cases[] = {
      {{50, 50}, {1, 0}, 10.0f},    {{50, 50}, {-1, 0}, 10.0f}, {{50, 50}, {0, 1}, 10.0f},
      {{50, 50}, {0, -2}, 5.0f},    {{45, 50}, {1, 0}, 15.0f},
      // From outside, the crossing met first in contour order wins: the far side here.
      {{30, 50}, {1, 0}, 30.0f},
  };
  // The result is a multiple of d, not a distance in pixels: with d = (0, -2) the edge 10 pixels
  // away gives 5.
  for (const Case& c : cases) EXPECT_NEAR(square.Intersect(c.p, c.d), c.t, 1e-4) << c.p[0] << "," << c.d[0];
  const float p[2] = {80, 50}, away[2] = {1, 0};
  // 0 means that no crossing lies ahead of the point.
  EXPECT_EQ(square.Intersect(p, away), 0.0f);
  TI_List two = MakeList({0, 0, 10, 0});
  const float q[2] = {5, -5}, down[2] = {0, 1};
  // The ray does meet the segment, but two vertices do not make a closed contour, so the answer is
  // 0.
  EXPECT_EQ(two.Intersect(q, down), 0.0f);

  TI_List circle = TracedArc(100.0, 100.0, 30.0, 0.0, 2.0 * M_PI);
  for (int k = 0; k < 16; ++k) {
    // Steps of an eighth of π, so 16 rays cover the full turn.
    const float a = static_cast<float>(k) * 0.3926991f;
    // Traced pixels lie half a pixel below and left of the circle on average.
    const float c[2] = {99.5f, 99.5f}, d[2] = {std::cos(a), std::sin(a)};
    EXPECT_NEAR(circle.Intersect(c, d), 30.0f, 1.0f) << k;
  }
}

TEST(ContourList, DenseChainNearestToALine) {
  TI_List line;
  for (int x = 0; x < 100; ++x) {
    line.EndAdd(static_cast<short>(x));
    line.EndAdd(20);
  }
  // Vertical line through x = 37: the nearest vertex is (37, 20).
  const float p[2] = {37.0f, 0.0f}, d[2] = {0.0f, 5.0f};
  // The result is an offset in shorts: vertex 37 is at 74.
  EXPECT_EQ(line.DenseIntersect(p, d), 74);
  const float p2[2] = {0.0f, 0.0f};
  // The 0 here is also the offset of (0, 0), which lies on the line.
  EXPECT_EQ(MakeList({0, 0, 1, 1}).DenseIntersect(p2, d), 0);
}

}  // namespace
