// Chords and the highlighted wall segment of a ventriculography result.
#include <heartkit/Car_GE_WallMotion.h>

#include <shapekit/GE_Container.h>

#include "HeartFixture.h"

#include <cmath>

using namespace hearttest;

namespace {

// Draws a wall-motion element into a recording graphics object and checks the recorded calls
// instead of pixels. The fixture supplies a scaled, shifted view and a synthetic ventricle; the
// drawing tests fill an element from its lists and read the result through DrawCalls. Eight
// DrawLine calls are the chords and a ninth call, DrawSegments, is the highlighted segment, so
// many checks come down to 8, 9 or 0 calls.
constexpr float kPi = 3.14159265f;
// The x and y offsets differ so that swapped axes change the expected coordinates.
constexpr float kScale = 1.5f, kTx = 7.0f, kTy = 3.0f;
constexpr unsigned int kWallColour = 0x0000FFFF;  // yellow

// A ventricle as two concentric contours around (100, 100): end-systole of radius 30,
// end-diastole of radius 50, and eight chords joining them every 45 degrees.
struct Ventricle {
  TI_List systole = MakeList(CirclePoints(100, 100, 30, 64));
  TI_List diastole = MakeList(CirclePoints(100, 100, 50, 64));
  // Same radii as the contours, so the chord ends lie on the circles that bound the fill.
  TI_List inner = MakeList(CirclePoints(100, 100, 30, 8));
  TI_List outer = MakeList(CirclePoints(100, 100, 50, 8));
};

// Maps the centre of an image pixel to the screen and rounds: 100 with scale 1.5 and shift 7 gives
// 157.75, plus 0.5, cut to 158. The cast rounds to nearest only for results that are not negative.
int ScreenOf(short v, float scale, float t) { return static_cast<int>((v + 0.5f) * scale + t + 0.5f); }

class CarWallMotionTest : public HeartTest {
 protected:
  void SetUp() override {
    HeartTest::SetUp();
    SetView(manager, Scale(kScale, kTx, kTy));
  }
  // Draws the element and answers the recording.
  std::vector<kxtest::GraphicsCall> DrawCalls(Car_GE_WallMotion& wm) {
    // A new recorder for each call, so the counts cover one draw even when a test draws the same
    // element repeatedly.
    kxtest::RecordingGraphics g;
    EXPECT_TRUE(wm.Draw(&g));
    return g.Calls();
  }
  GE_Manager manager;
  Ventricle v;
};

TEST_F(CarWallMotionTest, ChordsJoinCorrespondingPointsInTheElementsColour) {
  Car_GE_WallMotion wm(manager.GetContainer());
  wm.SetColor(GE_Color(kWallColour));
  // The second list one point longer: chords only where both lists have a point.
  TI_List outer = v.outer;
  outer.EndAdd(1);
  outer.EndAdd(2);
  wm.SetWMLists(&v.inner, &outer);
  const auto calls = DrawCalls(wm);
  // Eight inner points against nine outer ones: the extra point gets no chord.
  ASSERT_EQ(calls.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    const auto& c = calls[i];
    EXPECT_EQ(c.op, "DrawLine");
    const std::vector<int> expected = {ScreenOf(v.inner.X(i), kScale, kTx), ScreenOf(v.inner.Y(i), kScale, kTy),
                                       ScreenOf(v.outer.X(i), kScale, kTx), ScreenOf(v.outer.Y(i), kScale, kTy)};
    EXPECT_EQ(c.args, expected) << c.Describe();
    // Stops the test before the optional pen is dereferenced.
    ASSERT_TRUE(c.pen.has_value());
    EXPECT_EQ(c.pen->GetColor() & 0xFFFFFF, kWallColour);
  }
}

TEST_F(CarWallMotionTest, HighlightedSegmentIsFilledBetweenItsChordsAndTheContours) {
  Car_GE_WallMotion wm(manager.GetContainer());
  wm.SetColor(GE_Color(kWallColour));
  wm.SetWMLists(&v.inner, &v.outer);
  wm.SetSystoleList(&v.systole);
  wm.SetDiastoleList(&v.diastole);
  wm.SetHighlight(2);  // between the chords at 90 and 135 degrees
  const auto calls = DrawCalls(wm);
  // Eight chords, then the fill as the last call, which is why back() is taken below.
  ASSERT_EQ(calls.size(), 9u);
  const auto& fill = calls.back();
  ASSERT_EQ(fill.op, "DrawSegments");
  EXPECT_EQ(fill.pen->GetColor() & 0xFFFFFF, kWallColour);
  ASSERT_GE(fill.points.size(), 40u) << "one pair of points a screen row of the segment";
  // The loop below takes two points per turn, so an odd count would run past the end.
  ASSERT_EQ(fill.points.size() % 2, 0u);
  // The unrounded screen centre of the circles, (157.75, 153.75).
  const float cx = 100.5f * kScale + kTx, cy = 100.5f * kScale + kTy;
  auto it = fill.points.begin();
  while (it != fill.points.end()) {
    const FWK::Point a = *it++;
    const FWK::Point b = *it++;
    EXPECT_EQ(a.y, b.y) << "horizontal runs";
    EXPECT_LE(a.x, b.x);
    for (const FWK::Point& p : {a, b}) {
      const float dx = p.x - cx, dy = p.y - cy;
      // Dividing by the scale returns to image units, where the contours have radii 30 and 50. The
      // limits 27 and 53 leave 3 units, or 4.5 screen pixels, for rounding and the contour's
      // shape; the angles get 5 degrees each side.
      const float r = std::sqrt(dx * dx + dy * dy) / kScale;
      const float angle = std::atan2(dy, dx) * 180.0f / kPi;
      EXPECT_GT(r, 27.0f) << p.x << "," << p.y;
      EXPECT_LT(r, 53.0f) << p.x << "," << p.y;
      EXPECT_GT(angle, 85.0f) << p.x << "," << p.y;
      EXPECT_LT(angle, 140.0f) << p.x << "," << p.y;
    }
  }
  EXPECT_GT(v.systole.GetLen(), 0);
  EXPECT_EQ(wm.GetSystoleList()->GetFLen(), 0) << "the stored contour is not smoothed by drawing";
}

TEST_F(CarWallMotionTest, OnlyChordsUnlessBothContoursAndAValidSegment) {
  struct Case {
    const char* name;
    bool systole, diastole;
    int highlight;
  };
  // A segment needs chord n and chord n + 1. With chords 0 to 7, highlight 7 has no partner and
  // does not wrap round to chord 0.
  const Case cases[] = {
      {"no contours", false, false, 2},
      {"systole only", true, false, 2},
      {"diastole only", false, true, 2},
      {"no segment", true, true, -1},
      {"last chord has no next", true, true, 7},
      {"beyond the chords", true, true, 30},
  };
  for (const Case& c : cases) {
    // A new element per row, so no contour or highlight carries over from the row before.
    Car_GE_WallMotion wm(manager.GetContainer());
    wm.SetWMLists(&v.inner, &v.outer);
    if (c.systole) wm.SetSystoleList(&v.systole);
    if (c.diastole) wm.SetDiastoleList(&v.diastole);
    wm.SetHighlight(c.highlight);
    const auto calls = DrawCalls(wm);
    EXPECT_EQ(calls.size(), 8u) << c.name;
    for (const auto& call : calls) EXPECT_EQ(call.op, "DrawLine") << c.name;
  }
}

TEST_F(CarWallMotionTest, NothingWithoutBothWallMotionLists) {
  Car_GE_WallMotion wm(manager.GetContainer());
  wm.SetSystoleList(&v.systole);
  wm.SetDiastoleList(&v.diastole);
  wm.SetHighlight(1);
  EXPECT_TRUE(DrawCalls(wm).empty());
  wm.SetWMLists(&v.inner, nullptr);
  EXPECT_TRUE(DrawCalls(wm).empty());
  wm.SetWMLists(nullptr, &v.outer);
  EXPECT_TRUE(DrawCalls(wm).empty());
  wm.SetWMLists(&v.inner, &v.outer);
  // The contours and highlight set before the chord lists still count: 8 chords plus 1 fill.
  EXPECT_EQ(DrawCalls(wm).size(), 9u);
  wm.SetSystoleList(nullptr);
  EXPECT_EQ(DrawCalls(wm).size(), 8u) << "a removed contour";
}

TEST_F(CarWallMotionTest, HighlightMarksTheElementChangedOnlyWhenItChanges) {
  Car_GE_WallMotion wm(manager.GetContainer());
  EXPECT_EQ(wm.GetHighlight(), -1);
  const unsigned int before = wm.GetID();
  // -1 is already the initial value, so the ID must stay the same.
  wm.SetHighlight(-1);
  EXPECT_EQ(wm.GetID(), before);
  wm.SetHighlight(3);
  const unsigned int changed = wm.GetID();
  EXPECT_NE(changed, before);
  wm.SetHighlight(3);
  EXPECT_EQ(wm.GetID(), changed);
}

TEST_F(CarWallMotionTest, CloneAndCopyKeepTheirOwnLists) {
  Car_GE_WallMotion wm(manager.GetContainer());
  wm.SetWMLists(&v.inner, &v.outer);
  wm.SetSystoleList(&v.systole);
  wm.SetDiastoleList(&v.diastole);
  wm.SetHighlight(2);

  // The caller owns the clone, so the unique_ptr deletes it.
  std::unique_ptr<GE_Base> clone(wm.Clone());
  auto* cloned = dynamic_cast<Car_GE_WallMotion*>(clone.get());
  ASSERT_NE(cloned, nullptr);
  EXPECT_TRUE(cloned->IsKindOf("Car_GE_WallMotion"));
  // Unlike the copy constructor below, Clone does not carry the highlight over, hence 8 calls
  // against 9.
  EXPECT_EQ(cloned->GetHighlight(), -1);
  EXPECT_EQ(DrawCalls(*cloned).size(), 8u) << "a clone draws the chords only";

  Car_GE_WallMotion copy(wm);
  // Emptying the source shows that neither the copy nor the clone draws from its lists.
  wm.SetWMLists(nullptr, nullptr);
  EXPECT_TRUE(DrawCalls(wm).empty());
  EXPECT_EQ(DrawCalls(copy).size(), 9u) << "the copy owns its lists and highlight";
  EXPECT_EQ(DrawCalls(*cloned).size(), 8u);

  // Handing an element its own lists back keeps them.
  copy.SetWMLists(const_cast<TI_List*>(copy.GetFirstWMList()), const_cast<TI_List*>(copy.GetSecondWMList()));
  // The setter must cope with an argument that is its own stored list; losing the points would
  // give 0 calls here.
  EXPECT_EQ(DrawCalls(copy).size(), 9u);
}

}  // namespace
