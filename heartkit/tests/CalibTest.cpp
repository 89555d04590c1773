// The calibration manager: the line along an object of known length, the circle found
// around a sphere, and the contours and cross the calibration tool shows.
#include <heartkit/CAR_CalibManager.h>

#include <shapekit/GE_Container.h>
#include <shapekit/GE_Cross.h>
#include <shapekit/GE_Ellipse.h>
#include <shapekit/GE_Line.h>

#include <widgetkit/ZRMFC_Graphics.h>

#include "HeartFixture.h"
#include <testsupport/SurfaceFixture.h>

#include <cstring>
#include <memory>

using namespace hearttest;

namespace {

// Runs the manager at zoom 2, so a distance on the screen is twice that in the image.
class CarCalibTest : public HeartTest {
 protected:
  void SetUp() override {
    HeartTest::SetUp();
    SetView(manager, Scale(2.0f));
  }
  GE_Container* container() { return manager.GetContainer(); }
  // Draws a line in the line mode from one screen point to another.
  void DragLine(POINT from, POINT to) {
    manager.SetMode(GE_MODE_LINE);
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(manager.LButtonDown(from));
    manager.MouseMove(to);
    manager.LButtonUp(to);
  }
  CAR_CalibManager manager;
};

TEST_F(CarCalibTest, LineGivesItsLengthInImagePixels) {
  EXPECT_FLOAT_EQ(manager.GetCalibrationResult(), 0.0f) << "no element";
  // Screen (20, 20) to (26, 28) at zoom 2: image (10.25, 10.25) to (13.25, 14.25).
  DragLine(POINT{20, 20}, POINT{26, 28});
  ASSERT_EQ(container()->GetElementsNumber(), 1);
  auto* line = dynamic_cast<GE_Line*>(container()->GetElement(0));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetType(), GE_MODE_LINE);
  EXPECT_FALSE(line->GetDisplayText()) << "no measurement text on the calibration line";
  // The drag covers 6 by 8 screen pixels, which is 3 by 4 in the image and gives length 5.
  EXPECT_FLOAT_EQ(manager.GetCalibrationResult(), 5.0f);
  EXPECT_TRUE(manager.IsLButtonPushed() == false);

  // A new line on empty image replaces the first.
  DragLine(POINT{100, 100}, POINT{100, 140});
  ASSERT_EQ(container()->GetElementsNumber(), 1);
  // The 40 screen rows are 20 image pixels; a result of 5 would mean that the first line was still
  // being measured.
  EXPECT_FLOAT_EQ(manager.GetCalibrationResult(), 20.0f);
}

TEST_F(CarCalibTest, ClickNearTheLineSelectsIt) {
  DragLine(POINT{20, 20}, POINT{26, 28});
  GE_Base* line = container()->GetElement(0);
  // The pointer first moves far away, so the press itself has to find the line.
  manager.MouseMove(POINT{200, 200});
  EXPECT_TRUE(manager.LButtonDown(POINT{26, 28}));
  EXPECT_TRUE(manager.IsLButtonPushed());
  EXPECT_EQ(container()->GetElementsNumber(), 1);
  // The count alone would not tell selection from replacement, since a new line also leaves one
  // element; the pointer does.
  EXPECT_EQ(container()->GetElement(0), line);
  EXPECT_EQ(manager.GetActive(), line);
  // Dragging the end lengthens the same line.
  manager.MouseMove(POINT{32, 36});
  manager.LButtonUp(POINT{32, 36});
  // From (20, 20) to (32, 36) is 12 by 16 on the screen and 6 by 8 in the image, so the length is
  // 10.
  EXPECT_FLOAT_EQ(manager.GetCalibrationResult(), 10.0f);
}

TEST_F(CarCalibTest, OtherModesLeaveTheContainerAlone) {
  DragLine(POINT{20, 20}, POINT{26, 28});
  GE_Base* line = container()->GetElement(0);
  // A press in these modes must return false and leave both the count and the element itself
  // unchanged.
  for (GE_Mode mode : {GE_MODE_NONE, GE_MODE_ANGLE, GE_MODE_RECTANGLE}) {
    manager.SetMode(mode);
    EXPECT_FALSE(manager.LButtonDown(POINT{150, 150})) << mode;
    manager.LButtonUp(POINT{150, 150});
    ASSERT_EQ(container()->GetElementsNumber(), 1) << mode;
    EXPECT_EQ(container()->GetElement(0), line) << mode;
  }
}

TEST_F(CarCalibTest, SphereIsFoundAroundTheClick) {
  // A dark disc of radius 20 around (50, 50) on a bright 8-bit image, as a metal sphere
  // shows on an angiogram.
  TI_Raster image;
  image.width = 100;
  image.height = 100;
  image.bitsPerPixel = 8;
  image.Allocate();
  auto* pixels = static_cast<unsigned char*>(image.data);
  // Rows are GetLineBytes apart, which may be more than the 100 bytes of visible pixels.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      pixels[y * image.GetLineBytes() + x] = (x - 50) * (x - 50) + (y - 50) * (y - 50) <= 400 ? 30 : 220;
  manager.SetRaster(image);

  manager.SetMode(GE_MODE_CIRCLE);
  // The press is 5.25 image pixels below the disc's centre, so the tolerance of 2.5 would fail a
  // circle that was merely centred on the click.
  EXPECT_TRUE(manager.LButtonDown(POINT{96, 110}));  // image (48.25, 55.25)
  manager.LButtonUp(POINT{96, 110});
  ASSERT_EQ(container()->GetElementsNumber(), 1);
  auto* circle = dynamic_cast<GE_Circle*>(container()->GetElement(0));
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->GetType(), GE_MODE_CIRCLE);
  EXPECT_EQ(manager.GetActive(), nullptr) << "the circle is not made active";
  // The edge search answers within its two-pixel difference step.
  EXPECT_NEAR(circle->GetCenter().x, 50.0f, 2.5f);
  EXPECT_NEAR(circle->GetCenter().y, 50.0f, 2.5f);
  // The result is the diameter, so 40 for a radius of 20.
  EXPECT_NEAR(manager.GetCalibrationResult(), 40.0f, 2.5f);
  EXPECT_FLOAT_EQ(manager.GetCalibrationResult(), 2.0f * circle->GetRadius());
}

TEST_F(CarCalibTest, ContoursAndCrossReplaceWhatWasShown) {
  DragLine(POINT{20, 20}, POINT{26, 28});
  float first[] = {1, 2, 3, 4, 5, 6};
  float second[] = {7, 8, 9, 10};
  manager.SetContour(first, 3, 0);
  // The line drawn at the start is gone too, so the one element is the contour.
  ASSERT_EQ(container()->GetElementsNumber(), 1) << "contour 0 empties the container";
  manager.SetContour(second, 2, 1);
  ASSERT_EQ(container()->GetElementsNumber(), 2);
  for (int i = 0; i < 2; ++i) {
    auto* list = dynamic_cast<GE_List*>(container()->GetElement(i));
    ASSERT_NE(list, nullptr);
    // The mask keeps the 24 colour bits for the comparison and drops the top byte.
    EXPECT_EQ(static_cast<unsigned int>(list->GetColor()) & 0xFFFFFF, kCalibContour);
    EXPECT_EQ(list->GetNImageCoords(), i == 0 ? 3 : 2);
  }
  // Point 1 takes values 2 and 3 of the array, which are 9 and 10.
  EXPECT_FLOAT_EQ(dynamic_cast<GE_List*>(container()->GetElement(1))->GetImageCoords(1).y, 10.0f);
  EXPECT_FLOAT_EQ(manager.GetCalibrationResult(), 0.0f) << "a contour is not a calibration element";

  manager.SetContour(second, 2, 0);
  EXPECT_EQ(container()->GetElementsNumber(), 1) << "a new contour 0 removes both";
  manager.SetContour(second, 2, 2);
  EXPECT_EQ(container()->GetElementsNumber(), 1) << "only contours 0 and 1 exist";

  manager.AddCross(12.5f, 7.0f);
  // A contour was shown just before, so a count of one means that AddCross empties the container
  // as well.
  ASSERT_EQ(container()->GetElementsNumber(), 1);
  auto* cross = dynamic_cast<GE_Cross*>(container()->GetElement(0));
  ASSERT_NE(cross, nullptr);
  EXPECT_FLOAT_EQ(cross->GetImageCoords(0).x, 12.5f);
  EXPECT_FLOAT_EQ(cross->GetImageCoords(0).y, 7.0f);
  EXPECT_EQ(static_cast<unsigned int>(cross->GetColor()) & 0xFFFFFF, kCross);
  EXPECT_FLOAT_EQ(manager.GetCalibrationResult(), 0.0f);
}

TEST_F(CarCalibTest, CloneIsAPlainManagerWithTheElements) {
  DragLine(POINT{20, 20}, POINT{26, 28});
  std::unique_ptr<GE_Manager> clone(manager.Clone());
  EXPECT_EQ(dynamic_cast<CAR_CalibManager*>(clone.get()), nullptr);
  ASSERT_EQ(clone->GetElementsNumber(), 1);
  // Distinct pointers show that the element was copied and is not shared by the two containers.
  EXPECT_NE(clone->GetContainer()->GetElement(0), container()->GetElement(0));
}

TEST_F(CarCalibTest, ContoursAndCrossOnRealPixels) {
  kxtest::Canvas canvas(120, 80, RGB(0, 0, 0));
  // This replaces the view from SetUp with one of the canvas's size.
  SetView(manager, Scale(2.0f), 120, 80);
  float contour[] = {5, 10, 25, 10, 50, 12};
  manager.SetContour(contour, 3, 0);
  ZRMFC_Graphics graphics(canvas.dc());
  manager.Draw(&graphics);
  // The first contour segment runs from image (5, 10) to (25, 10), on the screen from (10, 20) to
  // (50, 20), so (30, 20) is on it and (30, 40) lies 20 rows below.
  EXPECT_EQ(canvas.At(30, 20), kCalibContour);
  EXPECT_EQ(canvas.At(30, 40), RGB(0, 0, 0));
}

}  // namespace
