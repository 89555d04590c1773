// The cine bar's layout and symbols, the progress bar's drawing and its change-stamp
// hysteresis, and the manager's cursor display count.
#include <shapekit/GE_Bars.h>

#include <gdi/cursor.h>

#include "ShapeFixture.h"

#include <memory>
#include <vector>

using shapetest::ShapeTest;
using shapetest::View;

namespace {

// Edges come in the order left, top, right, bottom, so one comparison checks a whole rectangle and
// a failure prints its numbers.
std::vector<int> Rect(const CRect& r) { return {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom)}; }

}  // namespace

TEST_F(ShapeTest, CineBarLayoutForTheViewWidth) {
  View view(TI_Mat(), 600, 400);
  auto* bar = new GE_CineBar(view.container());
  view.manager.AddElement(bar);
  bar->SetParams(3, 0, 10, 11, false);
  kxtest::RecordingGraphics g;
  EXPECT_TRUE(bar->Draw(&g));
  EXPECT_EQ(Rect(bar->GetPlayRect()), (std::vector<int>{150, 378, 160, 390}));
  EXPECT_EQ(Rect(bar->GetBackRect()), (std::vector<int>{180, 378, 200, 390}));
  EXPECT_EQ(Rect(bar->GetForwardRect()), (std::vector<int>{220, 378, 240, 390}));
  EXPECT_EQ(Rect(bar->GetTrackRect()), (std::vector<int>{260, 382, 450, 387}));
  // The track is 190 wide, so frame 3 of the range 0 to 10 lies 190 x 3 / 10 = 57 past its left
  // end at 260. The marker is 5 wide and starts 2 before that point.
  EXPECT_EQ(Rect(bar->GetCurrentMarker()), (std::vector<int>{260 + 57 - 2, 378, 260 + 57 - 2 + 5, 390}));
  EXPECT_EQ(Rect(bar->GetStartTick()), (std::vector<int>{259, 374, 262, 395}));
  EXPECT_EQ(Rect(bar->GetEndTick()), (std::vector<int>{449, 374, 452, 395}));
  // The frame reaches 10 pixels beyond the play button at 150 and the track end at 450, and ends
  // at the view height, 400.
  EXPECT_EQ(g.Find("DrawRectangle").at(0).args, (std::vector<int>{140, 368, 460, 400}));
  EXPECT_EQ(g.Find("DrawRectangle").at(0).pen->GetColor(), 0xDEDEDEu);

  // Play symbol and four step arrows, all filled wedges in the bar's own colour.
  const auto arrows = g.Find("DrawArrowShadow");
  ASSERT_EQ(arrows.size(), 5u);
  EXPECT_EQ(arrows[0].args, (std::vector<int>{150, 384, 160, 384}));
  EXPECT_EQ(arrows[0].arrowType, FWK::FULL);
  EXPECT_FLOAT_EQ(arrows[0].headSize, 7.0f);
  EXPECT_EQ(arrows[0].pen->GetColor(), 0xFFFFFFu);
  // The arrow runs from 200 to 190, the right half of the back button, with its tip to the left.
  EXPECT_EQ(arrows[1].args, (std::vector<int>{200, 384, 190, 384}));
  EXPECT_EQ(arrows[4].args, (std::vector<int>{230, 384, 240, 384}));
  // Track, two strokes per range tick, the current frame.
  const auto lines = g.Find("DrawLineShadow");
  ASSERT_EQ(lines.size(), 1u + 4u + 1u);
  EXPECT_EQ(lines[0].args, (std::vector<int>{260, 384, 450, 384}));
  EXPECT_EQ(lines[1].args, (std::vector<int>{260, 374, 260, 379}));
  EXPECT_EQ(lines[2].args, (std::vector<int>{260, 389, 260, 394}));
  EXPECT_EQ(lines[5].args, (std::vector<int>{317, 378, 317, 390}));

  // Playing: a pause symbol of two bars.
  bar->SetParams(3, 0, 10, 11, true);
  // The recorder keeps adding calls, so without this the counts below would include the first
  // drawing.
  g.Clear();
  bar->Draw(&g);
  EXPECT_EQ(g.Count("DrawArrowShadow"), 4u);
  EXPECT_EQ(g.Find("DrawLineShadow").at(0).args, (std::vector<int>{150, 378, 150, 390}));
  EXPECT_EQ(g.Find("DrawLineShadow").at(0).pen->GetSize(), 5u);
}

TEST_F(ShapeTest, CineBarNeedsFramesAndRoom) {
  struct Case {
    int width, count;
    bool shown;
    int frameLeft;
  } cases[] = {{600, 11, true, 140}, {360, 11, true, 84}, {299, 11, false, 0}, {600, 1, false, 0}};
  for (const Case& c : cases) {
    View view(TI_Mat(), c.width, 300);
    GE_CineBar bar(view.container());
    bar.SetParams(0, 0, c.count - 1, c.count, false);
    kxtest::RecordingGraphics g;
    // Draw reports success even when it draws nothing for want of room or frames.
    EXPECT_TRUE(bar.Draw(&g));
    EXPECT_EQ(!g.Calls().empty(), c.shown) << c.width;
    if (c.shown) {
      // A quarter of the width less a margin: 150 - 10 = 140 in the large layout, 90 - 6 = 84 in
      // the small one.
      EXPECT_EQ(g.Find("DrawRectangle").at(0).args[0], c.frameLeft);
    }
  }
  // Small layout: 360 / 4 = 90, buttons 14 wide, play 6.
  View view(TI_Mat(), 360, 300);
  GE_CineBar bar(view.container());
  bar.SetParams(5, 0, 10, 11, false);
  kxtest::RecordingGraphics g;
  bar.Draw(&g);
  EXPECT_EQ(Rect(bar.GetPlayRect()), (std::vector<int>{90, 286, 96, 294}));
  EXPECT_EQ(Rect(bar.GetTrackRect()), (std::vector<int>{166, 289, 270, 292}));
  // Frame 5 of 0 to 10 is half of the 104 pixel track, 52, and the small marker starts 1 before
  // it.
  EXPECT_EQ(bar.GetCurrentMarker().left, 166 + 52 - 1);
  std::unique_ptr<GE_Base> clone(bar.Clone());
  g.Clear();
  clone->Draw(&g);
  EXPECT_TRUE(g.Calls().empty());  // no frames until its owner sets them
  EXPECT_FALSE(bar.IsResettable());
}

TEST_F(ShapeTest, ProgressBarDrawsAndMovesItsStampBySteps) {
  View view(TI_Mat(), 1000, 500);
  GE_ProgressBar bar(view.container());
  kxtest::RecordingGraphics g;
  bar.Draw(&g);
  EXPECT_TRUE(g.Calls().empty());  // hidden until a fraction is given
  bar.SetParam(0.5f);
  bar.Draw(&g);
  const auto rects = g.Find("DrawRectangle");
  ASSERT_EQ(rects.size(), 2u);
  // The fill comes first and the outline over it: 300 + 0.5 x 400 = 500.
  EXPECT_EQ(rects[0].args, (std::vector<int>{300, 8, 500, 16}));
  EXPECT_FALSE(rects[0].pen.has_value());
  EXPECT_EQ(rects[0].brush->GetColor(), 0xD2B12Du);
  EXPECT_EQ(rects[1].args, (std::vector<int>{300, 8, 700, 16}));
  EXPECT_EQ(rects[1].pen->GetColor(), 0xFFFFFFu);
  // A full bar hides again, just like one without a fraction.
  bar.SetParam(1.0f);
  g.Clear();
  bar.Draw(&g);
  EXPECT_TRUE(g.Calls().empty());

  // The owner's callback gives the fraction; the stamp moves after 5 % of progress.
  struct Loader {
    float fraction = 0.5f;
    // The owner arrives as the user pointer. The cast of the element holds only for a progress
    // bar, so this must not be registered on another element type.
    static bool Report(void* user, GE_Base* element) {
      static_cast<GE_ProgressBar*>(element)->SetParam(static_cast<Loader*>(user)->fraction);
      return true;
    }
  } loader;
  bar.SetCallback(&Loader::Report, &loader, 0);
  bar.Draw(&g);
  const unsigned int drawn = bar.GetID();
  loader.fraction = 0.54f;
  // Nothing is drawn between these calls, so GetID itself has to ask the callback. From 0.5 to
  // 0.54 is 0.04, below the step.
  EXPECT_EQ(bar.GetID(), drawn);
  loader.fraction = 0.56f;
  // The step is measured from 0.5, not from the 0.54 reported in between: 0.06 passes it, 0.02
  // would not.
  EXPECT_GT(bar.GetID(), drawn);
  EXPECT_FLOAT_EQ(bar.GetParam(), 0.56f);
}

TEST_F(ShapeTest, ManagerShowsAndHidesTheMouseCursor) {
  View view;
  // Each request calls the system at least once, then until the count is on its side of 0.
  view.manager.ShowMouseCursor(false);
  // ShowCursor returns the new count, so 0 here means that the request had left it at -1.
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_EQ(ShowCursor(FALSE), -1);
  view.manager.ShowMouseCursor(false);
  EXPECT_EQ(ShowCursor(TRUE), -1);  // hidden twice: -2
  view.manager.ShowMouseCursor(true);
  EXPECT_EQ(ShowCursor(FALSE), -1);  // shown: back to exactly 0
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_EQ(ShowCursor(TRUE), 1);
  view.manager.ShowMouseCursor(true);
  // The count was already 1, yet the request still made its one call and raised it to 2.
  EXPECT_EQ(ShowCursor(FALSE), 1);
  EXPECT_EQ(ShowCursor(FALSE), 0);
}
