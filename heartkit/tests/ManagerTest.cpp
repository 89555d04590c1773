// The cardiac element manager: its fixed elements, what the analysis hands it, copies
// for the film cells, and the mouse acting on its elements.
#include <heartkit/CAR_GE_Manager.h>
#include <heartkit/CAR_QCA_Area.h>
#include <heartkit/Car_GE_Points.h>
#include <heartkit/Car_GE_WallMotion.h>

#include <shapekit/GE_Container.h>
#include <shapekit/GE_Cross.h>
#include <shapekit/GE_Line.h>

#include <rastercore/TI_Spline.h>
#include <widgetkit/ZRMFC_Graphics.h>

#include "HeartFixture.h"
#include <testsupport/SurfaceFixture.h>

#include <memory>

using namespace hearttest;

namespace {

// Exercises the cardiac element manager through its public calls and checks it by element
// pointers, image coordinates, recorded drawing calls and real pixels. The fixture gives each test
// a manager whose screen position is twice the image position plus (10, 20), so the expected
// numbers can be worked out by hand. Data goes in through the list, cross, area and wall-motion
// setters, and comes back through the getters or a drawing dump. Application colours are global
// state and must be registered before a manager is constructed. The last test uses managers and
// matrices of its own and draws on a bitmap.
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The application registers its colours at start-up, before any manager exists.
struct ColoursFirst {
  ColoursFirst() { SetAppColors(); }
};

// Member order matters here: C++ constructs members in declaration order, so the colours are
// registered before the manager's constructor runs. SetUp would be too late for that, because it
// runs once the whole fixture has been constructed.
class CarManagerTest : public HeartTest {
 protected:
  void SetUp() override {
    HeartTest::SetUp();
    SetView(manager, Scale(2.0f, 10.0f, 20.0f));
  }
  ColoursFirst colours;
  // Turns one drawing into text, so that two managers, or one manager before and after a call, can
  // be compared with a single string comparison. An empty string means that no drawing call was
  // recorded.
  static std::string Drawn(GE_Manager& m) {
    kxtest::RecordingGraphics g;
    m.Draw(&g);
    return g.Dump();
  }
  CAR_GE_Manager manager;
};

TEST_F(CarManagerTest, HoldsItsFourteenElementsInOrderAndDrawsNothingNew) {
  // The indices checked below fix the layout: lists first, then the area at 9, the spline points
  // at 10, the crosses at 11 and 12 and the wall motion at 13. Index 14 is the first one past the
  // end.
  ASSERT_EQ(manager.GetElementsNumber(), CAR_GE_Manager::kElementCount);
  for (int i = 0; i < CAR_GE_Manager::kListCount; ++i) {
    auto* list = dynamic_cast<GE_List*>(manager.GetGEObj(i));
    ASSERT_NE(list, nullptr) << i;
    EXPECT_EQ(list->GetContainer(), manager.GetContainer()) << i;
    EXPECT_EQ(list->GetNImageCoords(), 0) << i;
    // Lists 1 and 2 are the two that must carry the analysis contour colour; the mask drops the
    // top byte and compares the three colour channels only.
    if (i == 1 || i == 2) {
      EXPECT_EQ(static_cast<unsigned int>(list->GetColor()) & 0xFFFFFF, kAnalyze) << i;
    }
  }
  EXPECT_NE(dynamic_cast<CAR_QCA_Area*>(manager.GetGEObj(9)), nullptr);
  EXPECT_EQ(manager.GetSplinePoints(), manager.GetGEObj(10));
  EXPECT_EQ(manager.GetCross(0), manager.GetGEObj(11));
  EXPECT_EQ(manager.GetCross(1), manager.GetGEObj(12));
  EXPECT_EQ(manager.GetWallMotion(), manager.GetGEObj(13));
  for (int which : {0, 1}) {
    EXPECT_FALSE(manager.GetCross(which)->GetDisplayedFlag());
    EXPECT_EQ(static_cast<unsigned int>(manager.GetCross(which)->GetColor()) & 0xFFFFFF, kCross);
  }
  EXPECT_EQ(manager.GetGEObj(14), nullptr);
  EXPECT_EQ(manager.GetGEObj(-1), nullptr);
  EXPECT_EQ(Drawn(manager), "");

  // The same SetMode call takes cardiac modes and tool modes, but they are kept apart: choosing a
  // cardiac mode leaves the current tool as it was.
  manager.SetMode(CAR_MODE_QCA);
  EXPECT_EQ(manager.GetCardiacMode(), CAR_MODE_QCA);
  EXPECT_EQ(manager.GetMode(), GE_MODE_NONE) << "the cardiac mode is not the tool";
}

TEST_F(CarManagerTest, ListsTakeSmoothedPointsWhenTheyHaveThem) {
  TI_List plain = MakeList({{1, 2}, {3, 4}, {5, 6}});
  manager.SetList(3, &plain, true);
  auto* list3 = dynamic_cast<GE_List*>(manager.GetGEObj(3));
  ASSERT_EQ(list3->GetNImageCoords(), 3);
  EXPECT_FLOAT_EQ(list3->GetImageCoords(2).x, 5.0f);
  EXPECT_TRUE(list3->IsDashed());

  TI_List smoothed = MakeList({{0, 0}, {10, 0}, {20, 10}, {30, 10}});
  smoothed.Smoothen(2);
  // Four points are eight coordinates, so more than eight floats proves that smoothing added
  // points. Without this check the test could pass on a list that was never refined.
  ASSERT_GT(smoothed.GetFLen(), 8);
  manager.SetList(4, &smoothed, false);
  auto* list4 = dynamic_cast<GE_List*>(manager.GetGEObj(4));
  // The float vector holds x and y in turn, so its length is twice the number of points, and
  // element 2 is the x of the second point.
  ASSERT_EQ(list4->GetNImageCoords(), smoothed.GetFLen() / 2);
  EXPECT_FLOAT_EQ(list4->GetImageCoords(1).x, smoothed.GetFVec()[2]);
  EXPECT_FALSE(list4->IsDashed());

  // Index 9 is a valid element, the stenosis area, but not a list. The dump is taken first so that
  // a write to a wrong element would show up as a difference.
  const std::string before = Drawn(manager);
  manager.SetList(9, &plain, true);
  manager.SetList(-1, &plain, true);
  manager.SetList(5, nullptr, true);
  EXPECT_EQ(Drawn(manager), before) << "indices beyond the lists and null lists change nothing";
}

TEST_F(CarManagerTest, CrossesShowTheGivenPoints) {
  TI_3Vec a(10, 20, 0), b(30, 40, 0), c(50, 60, 0);
  manager.SetCrosses(&a, &b);
  EXPECT_TRUE(manager.GetCross(0)->GetDisplayedFlag());
  EXPECT_TRUE(manager.GetCross(1)->GetDisplayedFlag());
  EXPECT_FLOAT_EQ(manager.GetCross(1)->GetImageCoords(0).y, 40.0f);

  // Each call sets the state of both crosses: a null second point hides the second cross, even if
  // an earlier call had shown it.
  manager.SetCrosses(&c, nullptr);
  EXPECT_TRUE(manager.GetCross(0)->GetDisplayedFlag());
  EXPECT_FLOAT_EQ(manager.GetCross(0)->GetImageCoords(0).x, 50.0f);
  EXPECT_FALSE(manager.GetCross(1)->GetDisplayedFlag()) << "hidden although it was shown";
  kxtest::RecordingGraphics g;
  manager.Draw(&g);
  const auto crosses = g.Find("DrawCrossShadow");
  ASSERT_EQ(crosses.size(), 1u);
  // Image (50, 60) goes to screen (110, 140) through the fixture's scale of 2 and shift of (10,
  // 20).
  EXPECT_EQ(crosses[0].args[0], 2 * 50 + 10);
  EXPECT_EQ(crosses[0].args[1], 2 * 60 + 20);
  EXPECT_EQ(crosses[0].pen->GetColor() & 0xFFFFFF, kCross);

  // The first point decides for both: when it is null, the second cross stays hidden although a
  // point is given for it.
  manager.SetCrosses(nullptr, &b);
  EXPECT_FALSE(manager.GetCross(0)->GetDisplayedFlag());
  EXPECT_FALSE(manager.GetCross(1)->GetDisplayedFlag());
}

TEST_F(CarManagerTest, VentricleContoursAreAlsoTheWallMotionContours) {
  TI_List systole = MakeList(CirclePoints(100, 100, 30, 64));
  TI_List diastole = MakeList(CirclePoints(100, 100, 50, 64));
  TI_List inner = MakeList(CirclePoints(100, 100, 30, 8));
  TI_List outer = MakeList(CirclePoints(100, 100, 50, 8));
  // Eight point pairs give eight chords, one line each. The highlight is set already, but its
  // segment cannot be filled until the systole and diastole contours are known.
  manager.SetWallMotionLists(&inner, &outer);
  manager.SetWallMotionHighlight(1);
  kxtest::RecordingGraphics g;
  manager.Draw(&g);
  EXPECT_EQ(g.Count("DrawLine"), 8u);
  EXPECT_EQ(g.Count("DrawSegments"), 0u);

  manager.SetList(CAR_GE_Manager::kSystoleList, &systole, false);
  manager.SetList(CAR_GE_Manager::kDiastoleList, &diastole, true);
  // The recorder accumulates calls, so it is cleared to make the counts below belong to the second
  // drawing only.
  g.Clear();
  manager.Draw(&g);
  EXPECT_EQ(g.Count("DrawPolylineShadow"), 2u) << "the two contour lists";
  EXPECT_EQ(g.Count("DrawSegments"), 1u) << "the highlighted segment now has its contours";
  EXPECT_EQ(manager.GetWallMotion()->GetHighlight(), 1);
}

TEST_F(CarManagerTest, SplinePointsAndStenosisAreaAreTheElementsOfTheManager) {
  TI_Spline spline;
  spline.AddVertex(1, 2, 0);
  spline.AddVertex(3, 4, 0);
  manager.GetSplinePoints()->SetPoints(&spline);
  EXPECT_EQ(Drawn(manager).find("DrawCircleShadow") != std::string::npos, true);

  TI_List a = MakeList({{0, 0}, {10, 0}}), b = MakeList({{10, 0}, {10, 5}, {10, 10}});
  TI_List c = MakeList({{10, 10}, {0, 10}}), d = MakeList({{0, 10}, {0, 5}, {0, 0}});
  manager.SetStenosisArea(&a, &b, &c, &d);
  // List 1 is the second argument, with three points stored as x and y, hence a length of 6.
  EXPECT_EQ(manager.GetStenosisArea()->GetList(1)->GetLen(), 6);
}

TEST_F(CarManagerTest, CloneDrawsTheSameAndMovesOnItsOwn) {
  TI_List edge = MakeList({{10, 10}, {60, 12}, {110, 10}});
  manager.SetList(1, &edge, false);
  TI_List edge2 = MakeList({{10, 30}, {60, 28}, {110, 30}});
  manager.SetList(2, &edge2, true);
  TI_3Vec a(20, 20, 0), b(100, 20, 0);
  manager.SetCrosses(&a, &b);
  TI_List inner = MakeList(CirclePoints(100, 100, 30, 8)), outer = MakeList(CirclePoints(100, 100, 50, 8));
  manager.SetWallMotionLists(&inner, &outer);
  manager.SetMode(CAR_MODE_VENTRICULOGRAPHY);

  std::unique_ptr<GE_Manager> base(manager.Clone());
  auto* clone = dynamic_cast<CAR_GE_Manager*>(base.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetCardiacMode(), CAR_MODE_VENTRICULOGRAPHY);
  ASSERT_EQ(clone->GetElementsNumber(), CAR_GE_Manager::kElementCount);
  EXPECT_EQ(Drawn(*clone), Drawn(manager));
  // Equal drawings would not reveal a clone whose getters still point into the original, so each
  // getter is compared with the clone's own element.
  EXPECT_EQ(clone->GetCross(0), clone->GetGEObj(11));
  EXPECT_EQ(clone->GetCross(1), clone->GetGEObj(12));
  EXPECT_EQ(clone->GetSplinePoints(), clone->GetGEObj(10));
  EXPECT_EQ(clone->GetWallMotion(), clone->GetGEObj(13));
  EXPECT_EQ(clone->GetGEObj(1)->GetContainer(), clone->GetContainer());

  const std::string original = Drawn(manager);
  TI_3Vec c(70, 70, 0);
  // The clone is changed in two ways, by moving and hiding crosses and by clearing the chords with
  // null lists; a shared element would alter the original's dump as well.
  clone->SetCrosses(&c, nullptr);
  clone->SetWallMotionLists(nullptr, nullptr);
  EXPECT_NE(Drawn(*clone), original);
  EXPECT_EQ(Drawn(manager), original) << "the original keeps its crosses and chords";
  EXPECT_FLOAT_EQ(manager.GetCross(0)->GetImageCoords(0).x, 20.0f);
}

TEST_F(CarManagerTest, ResetRebuildsTheElements) {
  TI_3Vec a(20, 20, 0);
  manager.SetCrosses(&a, nullptr);
  TI_List edge = MakeList({{10, 10}, {60, 12}});
  manager.SetList(1, &edge, false);
  manager.Reset();
  ASSERT_EQ(manager.GetElementsNumber(), CAR_GE_Manager::kElementCount);
  // Elements are rebuilt by Reset, so a pointer fetched earlier must not be used afterwards. The
  // getter has to hand out the new cross, and the call at the end shows that this cross can still
  // be displayed.
  EXPECT_EQ(manager.GetCross(0), manager.GetGEObj(11));
  EXPECT_FALSE(manager.GetCross(0)->GetDisplayedFlag());
  EXPECT_EQ(Drawn(manager), "");
  manager.SetCrosses(&a, nullptr);
  EXPECT_NE(Drawn(manager), "");
}

// The mouse of the view acts on the manager like on any element manager: a line is
// drawn with the line tool, a cross is dragged, and the active element deleted.
TEST_F(CarManagerTest, ScriptedMouseCreatesMovesAndDeletes) {
  TI_3Vec a(20, 20, 0);
  manager.SetCrosses(&a, nullptr);
  manager.SetMode(GE_MODE_LINE);

  // Create: press, drag, release on empty image.
  EXPECT_TRUE(manager.LButtonDown(POINT{200, 200}));
  manager.MouseMove(POINT{240, 200});
  manager.MouseMove(POINT{260, 230});
  manager.LButtonUp(POINT{260, 230});
  ASSERT_EQ(manager.GetElementsNumber(), CAR_GE_Manager::kElementCount + 1);
  auto* line = dynamic_cast<GE_Line*>(manager.GetGEObj(CAR_GE_Manager::kElementCount));
  ASSERT_NE(line, nullptr);
  // The coordinates are copied because the line is deleted later. The drag covers 60 by 30 screen
  // pixels, about 67.08 long, which at scale 2 is about 33.54 in the image.
  const TI_3Vec lineStart = line->GetImageCoords(0), lineEnd = line->GetImageCoords(2);
  EXPECT_NEAR((lineEnd - lineStart).Abs(), std::hypot(60.0f, 30.0f) / 2.0f, 0.01f);

  // Move: press on the cross (image (20, 20) is screen (50, 60)), drag and release.
  manager.MouseMove(POINT{50, 60});
  EXPECT_TRUE(manager.LButtonDown(POINT{50, 60}));
  EXPECT_EQ(manager.GetActive(), manager.GetCross(0));
  manager.MouseMove(POINT{70, 90});
  manager.LButtonUp(POINT{70, 90});
  GE_Cross* moved = manager.GetCross(0);
  // The mouse counts as the middle of its pixel: (70 + 0.5 - 10) / 2 = 30.25 and (90 + 0.5 - 20) /
  // 2 = 35.25.
  EXPECT_NEAR(moved->GetImageCoords(0).x, 30.25f, 0.01f);
  EXPECT_NEAR(moved->GetImageCoords(0).y, 35.25f, 0.01f);
  EXPECT_EQ(manager.GetGEObj(manager.GetElementsNumber() - 1), moved) << "the active element is drawn last";
  // The analysis still finds its elements after the mouse reordered them, and so does a copy.
  TI_3Vec b(40, 40, 0);
  // The cross is no longer at index 11, so code that looked it up by its initial index would now
  // reach another element. This call also puts it at image (40, 40), which is screen (90, 100),
  // where the later click picks it.
  manager.SetCrosses(&b, &a);
  EXPECT_FLOAT_EQ(moved->GetImageCoords(0).x, 40.0f);
  std::unique_ptr<GE_Manager> copy(manager.Clone());
  auto* cardiacCopy = dynamic_cast<CAR_GE_Manager*>(copy.get());
  ASSERT_NE(cardiacCopy->GetCross(0), nullptr);
  EXPECT_FLOAT_EQ(cardiacCopy->GetCross(0)->GetImageCoords(0).x, 40.0f);
  EXPECT_FLOAT_EQ(cardiacCopy->GetCross(1)->GetImageCoords(0).x, 20.0f);
  EXPECT_NE(cardiacCopy->GetWallMotion(), nullptr);

  // Delete: the line becomes active under the mouse, then goes.
  manager.MouseMove(POINT{260, 230});
  manager.LButtonDown(POINT{260, 230});
  manager.LButtonUp(POINT{260, 230});
  EXPECT_EQ(manager.GetActive(), line);
  // With true, the user's line may be deleted; further down the same argument leaves a fixed cross
  // in place, and only false removes it.
  manager.DeleteActive(true);
  EXPECT_EQ(manager.GetElementsNumber(), CAR_GE_Manager::kElementCount);

  // A click without a drag makes a line too small to keep.
  manager.LButtonDown(POINT{300, 100});
  manager.LButtonUp(POINT{300, 100});
  EXPECT_EQ(manager.GetElementsNumber(), CAR_GE_Manager::kElementCount);

  // A cross the user deletes is no longer handed out, and refreshing does not touch it.
  manager.MouseMove(POINT{90, 100});
  manager.LButtonDown(POINT{90, 100});
  manager.LButtonUp(POINT{90, 100});
  ASSERT_EQ(manager.GetActive(), moved);
  manager.DeleteActive(true);
  EXPECT_EQ(manager.GetCross(0), moved) << "the fixed elements are not the user's to delete";
  manager.DeleteActive(false);
  EXPECT_EQ(manager.GetCross(0), nullptr);
  // With the first cross gone, the call must skip it and still show the second one.
  manager.SetCrosses(&a, &b);
  EXPECT_TRUE(manager.GetCross(1)->GetDisplayedFlag());
  EXPECT_EQ(manager.GetElementsNumber(), CAR_GE_Manager::kElementCount - 1);
}

// Real pixels: the stenosis and wall-motion views drawn through the GDI drawing surface
// on a DIB section, left as pictures under test-output.
TEST_F(CarManagerTest, StenosisAndWallMotionViewsOnRealPixels) {
  {
    kxtest::Canvas canvas(240, 140, kBlack);
    CAR_GE_Manager view;
    SetView(view, Scale(2.0f, 10.0f, 5.0f), 240, 140);
    view.SetDC(canvas.dc());
    std::vector<std::pair<int, int>> up, down;
    for (int x = 10; x <= 100; x += 5) {
      // The bump peaks at x = 55, where the edges close in from 20 and 48 to 29 and 39. At both
      // ends it rounds to zero, so the edges meet the side lists at their corners.
      const double bump = std::exp(-std::pow((x - 55) / 12.0, 2.0));
      up.emplace_back(x, static_cast<int>(std::lround(20 + 9 * bump)));
      down.emplace_back(x, static_cast<int>(std::lround(48 - 9 * bump)));
    }
    TI_List upper = MakeList(up), lower = MakeList(down);
    TI_List left = MakeList({{10, 20}, {10, 34}, {10, 48}}), right = MakeList({{100, 48}, {100, 34}, {100, 20}});
    view.SetList(1, &upper, false);
    view.SetList(2, &lower, false);
    view.GetStenosisArea()->SetColor(GE_Color(0x000000FFu));
    view.SetStenosisArea(&upper, &left, &lower, &right);
    TI_3Vec s0(30, 34, 0), s1(80, 34, 0);
    view.SetCrosses(&s0, &s1);
    ZRMFC_Graphics graphics(canvas.dc());
    view.Draw(&graphics);
    canvas.Save("stenosis-view");
    // Image (55, 34) lies midway between the edges and away from both crosses, so only the area's
    // fill, blended over black, is seen there.
    EXPECT_EQ(canvas.At(10 + 2 * 55, 5 + 2 * 34), BlendColor(0xFF, kBlack, 96)) << "the area inside the narrowing";
    EXPECT_EQ(canvas.At(10 + 2 * 20, 5 + 2 * 20) & 0xFFFFFF, kAnalyze & 0xFFFFFF) << "the upper edge";
    EXPECT_EQ(canvas.At(10 + 2 * 30, 5 + 2 * 34), kCross) << "the first cross's centre";
  }
  {
    kxtest::Canvas canvas(240, 240, kBlack);
    CAR_GE_Manager view;
    // This matrix puts the image centre (100, 100) at screen (120, 120), the middle of the canvas,
    // and the outer circle reaches 100 pixels from it.
    SetView(view, Scale(2.0f, -80.0f, -80.0f), 240, 240);
    view.SetDC(canvas.dc());
    TI_List systole = MakeList(CirclePoints(100, 100, 30, 64));
    TI_List diastole = MakeList(CirclePoints(100, 100, 50, 64));
    // Twelve points put the chords 30 degrees apart, so highlight 2 is the segment from 60 to 90
    // degrees.
    TI_List inner = MakeList(CirclePoints(100, 100, 30, 12)), outer = MakeList(CirclePoints(100, 100, 50, 12));
    view.SetList(CAR_GE_Manager::kSystoleList, &systole, false);
    view.SetList(CAR_GE_Manager::kDiastoleList, &diastole, false);
    view.SetWallMotionLists(&inner, &outer);
    view.GetWallMotion()->SetColor(GE_Color(0x0000FFFFu));
    view.SetWallMotionHighlight(2);
    ZRMFC_Graphics graphics(canvas.dc());
    view.Draw(&graphics);
    canvas.Save("wall-motion-view");
    const COLORREF yellow = RGB(255, 255, 0);
    // The segment between the chords at 60 and 90 degrees is filled; its mirror is not.
    const float r = 40.0f, angle = 75.0f * 3.14159265f / 180.0f;
    // Radius 40 is halfway between the contours and 75 degrees halfway between the chords, giving
    // screen (141, 198), with the mirror point at y = 43. Screen y grows downwards, so the filled
    // segment is in the lower half.
    const int x = static_cast<int>(2 * (100.5f + r * std::cos(angle)) - 80);
    const int y = static_cast<int>(2 * (100.5f + r * std::sin(angle)) - 80);
    const int mirrorY = static_cast<int>(2 * (100.5f - r * std::sin(angle)) - 80);
    EXPECT_EQ(canvas.At(x, y), yellow);
    EXPECT_NE(canvas.At(x, mirrorY), yellow);
    // The segment covers roughly 1,675 screen pixels, so 400 is a loose lower bound that outlines
    // and rounding cannot upset.
    EXPECT_GT(canvas.Count(yellow), 400);
  }
}

}  // namespace
