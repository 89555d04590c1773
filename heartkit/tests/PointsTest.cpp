// The control-point markers of a contour being edited.
#include <heartkit/Car_GE_Points.h>

#include <shapekit/GE_Point.h>

#include <rastercore/TI_Spline.h>

#include "HeartFixture.h"

using namespace hearttest;

namespace {

// Checks that a points element keeps one circular marker for each spline vertex, at the vertex's
// position, and draws it at the right place and size. The splines built here rise evenly from an
// offset, so the expected coordinates follow from the index. SetPoints fits the number of markers
// to the spline, and SetActivePoint then sets their sizes. A plain manager supplies the container,
// whose view matrix takes image positions to the screen.
TI_Spline MakeSpline(int n, float offset) {
  TI_Spline spline;
  for (int i = 0; i < n; ++i) spline.AddVertex(offset + 10.0f * i, offset + 5.0f * i, 1.0f);
  return spline;
}

class CarPointsTest : public HeartTest {
 protected:
  void SetUp() override {
    HeartTest::SetUp();
    SetView(manager, Scale(2.0f, 3.0f, 4.0f));
  }
  GE_Manager manager;
};

TEST_F(CarPointsTest, MarkersFollowTheSplineVertices) {
  Car_GE_Points points(manager.GetContainer());
  EXPECT_EQ(points.GetElementsNumber(), 0);
  TI_Spline eight = MakeSpline(8, 0.0f);
  points.SetPoints(&eight);
  ASSERT_EQ(points.GetElementsNumber(), 8);
  // The pointer is kept to show that going from eight vertices to five reuses the first markers
  // instead of building new ones.
  GE_Point* kept = points.GetMarker(0);

  TI_Spline five = MakeSpline(5, 100.0f);
  points.SetPoints(&five);
  ASSERT_EQ(points.GetElementsNumber(), 5);
  EXPECT_EQ(points.GetMarker(0), kept) << "surplus markers go from the end";
  for (int i = 0; i < 5; ++i) {
    const GE_Vertex v = points.GetMarker(i)->GetImageCoords(0);
    EXPECT_FLOAT_EQ(v.x, 100.0f + 10.0f * i);
    EXPECT_FLOAT_EQ(v.y, 100.0f + 5.0f * i);
    EXPECT_FLOAT_EQ(v.z, 1.0f);
    EXPECT_EQ(points.GetMarker(i)->GetType(), GE_MODE_PIXELVALUE);
    EXPECT_EQ(points.GetMarker(i)->GetLook(), GE_Point::LOOK_CIRCLE);
  }

  // A null spline is valid input and removes the markers.
  points.SetPoints(nullptr);
  EXPECT_EQ(points.GetElementsNumber(), 0);
}

TEST_F(CarPointsTest, ActivePointIsTheLargeOne) {
  Car_GE_Points points(manager.GetContainer());
  TI_Spline spline = MakeSpline(4, 20.0f);
  points.SetPoints(&spline);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(points.GetMarker(i)->GetCrossSize(), 5) << "default size until chosen";

  struct Case {
    int active;
    std::vector<int> sizes;
  };
  // An index outside the markers, such as -1 or 9 with four of them, is accepted and leaves them
  // all at the small size 7. Moving the choice from 2 to 0 must also shrink the former one from
  // 11.
  for (const Case& c : {Case{2, {7, 7, 11, 7}}, Case{0, {11, 7, 7, 7}}, Case{-1, {7, 7, 7, 7}}, Case{9, {7, 7, 7, 7}}}) {
    points.SetActivePoint(c.active);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(points.GetMarker(i)->GetCrossSize(), c.sizes[i]) << c.active << " " << i;
  }
}

TEST_F(CarPointsTest, DrawsOneCircleAVertexOnTheScreen) {
  Car_GE_Points points(manager.GetContainer());
  TI_Spline spline = MakeSpline(3, 10.0f);
  points.SetPoints(&spline);
  points.SetActivePoint(1);
  kxtest::RecordingGraphics g;
  points.Draw(&g);
  const auto circles = g.Find("DrawCircleShadow");
  ASSERT_EQ(circles.size(), 3u) << g.Dump();
  // Image (10 + 10i, 10 + 5i) scaled by 2 and moved by (3, 4); radius half the size.
  const int expected[3][3] = {{23, 24, 3}, {43, 34, 5}, {63, 44, 3}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(circles[i].args[0], expected[i][0]) << circles[i].Describe();
    EXPECT_EQ(circles[i].args[1], expected[i][1]) << circles[i].Describe();
    // The halving drops the fraction: size 7 gives radius 3 and the active size 11 gives 5.
    EXPECT_EQ(circles[i].args[2], expected[i][2]) << circles[i].Describe();
  }
}

TEST_F(CarPointsTest, CloneIsAnEmptyPointsElement) {
  Car_GE_Points points(manager.GetContainer());
  TI_Spline spline = MakeSpline(3, 0.0f);
  points.SetPoints(&spline);
  std::unique_ptr<GE_Base> clone(points.Clone());
  auto* copy = dynamic_cast<Car_GE_Points*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->IsKindOf("Car_GE_Points"));
  EXPECT_TRUE(copy->IsKindOf("GE_Base"));
  // The markers are not cloned, only the element and its container, so a clone needs its own
  // SetPoints call before it has markers.
  EXPECT_EQ(copy->GetElementsNumber(), 0);
  EXPECT_EQ(copy->GetContainer(), manager.GetContainer());
}

}  // namespace
