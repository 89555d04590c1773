// The mouse-mode tracker: a drag is named only once the mouse moved far enough.
#include <viewgrid/Dsp_MouseMode.h>

#include <gtest/gtest.h>

namespace {

// Direction does not matter for the threshold: 0,-4 and -4,0 both latch. Three pixels along one
// axis are too few, but one more pixel on the other axis is enough.
TEST(MouseMode, ButtonsNameTheDragOnceItMovedFarEnough) {
  struct Case {
    const char* name;
    int buttons;
    CPoint move;
    bool latches;
    const char* mode;
  } cases[] = {
      {"3,0 is swallowed", Dsp_MouseMode::kLeft, CPoint(3, 0), false, ""},
      {"3,1 latches", Dsp_MouseMode::kLeft, CPoint(3, 1), true, "user"},
      {"middle pans", Dsp_MouseMode::kMiddle, CPoint(0, -4), true, "pan"},
      {"right windows", Dsp_MouseMode::kRight, CPoint(-4, 0), true, "windowing"},
      {"left and right zoom", Dsp_MouseMode::kLeft | Dsp_MouseMode::kRight, CPoint(4, 0), true, "zoom"},
      {"other combinations are unnamed", Dsp_MouseMode::kLeft | Dsp_MouseMode::kMiddle, CPoint(4, 0), true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new tracker for each case, so no latch or held button carries over.
    Dsp_MouseMode tracker;
    const CPoint down(100, 50);
    // The buttons go down one by one at the same point; each is accepted because nothing has
    // latched yet.
    for (int bit : {Dsp_MouseMode::kLeft, Dsp_MouseMode::kMiddle, Dsp_MouseMode::kRight})
      if (c.buttons & bit) {
        EXPECT_TRUE(tracker.ButtonDown(bit, down, 0));
      }
    // Starts as true, so an expected false must have been written by MouseMove.
    bool changed = true;
    EXPECT_EQ(tracker.MouseMove(CPoint(down.x + c.move.x, down.y + c.move.y), &changed, 0), c.latches);
    EXPECT_EQ(tracker.IsLatched(), c.latches);
    EXPECT_EQ(tracker.GetMode(), c.mode);
    // Latching into "user" reports no change, while latching into the unnamed mode does.
    EXPECT_EQ(changed, c.latches && std::string(c.mode) != "user");
  }
}

TEST(MouseMode, LatchedDragRefusesNewButtonsUntilTheLastIsReleased) {
  Dsp_MouseMode tracker;
  EXPECT_EQ(tracker.GetMode(), "");
  // The empty text of a fresh tracker is not compatible, but the "null" left after a release is.
  EXPECT_FALSE(tracker.IsModeCompatibleWithGE());  // fresh: the empty text
  ASSERT_TRUE(tracker.ButtonDown(Dsp_MouseMode::kLeft, CPoint(0, 0), Dsp_MouseMode::kShiftFlag));
  EXPECT_TRUE(tracker.GetShiftButton());
  bool changed = false;
  // Each event's flags replace the earlier ones: Control is now on, and Shift from the press is
  // off.
  EXPECT_TRUE(tracker.MouseMove(CPoint(5, 0), &changed, Dsp_MouseMode::kControlFlag));
  EXPECT_TRUE(tracker == "user");
  EXPECT_FALSE(changed);
  EXPECT_TRUE(tracker.GetControlButton());
  EXPECT_FALSE(tracker.GetShiftButton());
  // Accepting Right here would turn a running "user" drag into a zoom.
  EXPECT_FALSE(tracker.ButtonDown(Dsp_MouseMode::kRight, CPoint(5, 0), 0));
  EXPECT_EQ(tracker.GetMode(), "user");
  EXPECT_TRUE(tracker.MouseMove(CPoint(50, 50), &changed, 0));  // latched: moves pass
  EXPECT_EQ(tracker.GetMode(), "user");
  EXPECT_TRUE(tracker.ButtonUp(Dsp_MouseMode::kLeft, CPoint(50, 50)));
  EXPECT_EQ(tracker.GetMode(), "null");
  EXPECT_TRUE(tracker.IsModeCompatibleWithGE());
}

TEST(MouseMode, ReleasingOneOfTwoButtonsKeepsTheLatchAndLeavingResets) {
  Dsp_MouseMode tracker;
  tracker.ButtonDown(Dsp_MouseMode::kLeft, CPoint(10, 10), 0);
  tracker.ButtonDown(Dsp_MouseMode::kRight, CPoint(10, 10), 0);
  bool changed = false;
  tracker.MouseMove(CPoint(10, 14), &changed, 0);
  EXPECT_EQ(tracker.GetMode(), "zoom");
  EXPECT_TRUE(changed);
  EXPECT_TRUE(tracker.ButtonUp(Dsp_MouseMode::kRight, CPoint(10, 14)));
  EXPECT_TRUE(tracker.IsLatched());
  EXPECT_TRUE(tracker != "null");
  // Left alone would name the drag "user", but a latched mode is not worked out again.
  EXPECT_EQ(tracker.GetMode(), "zoom");
  // Left is still down here, so leaving must clear the buttons as well as the latch; the next
  // press is then accepted.
  tracker.MouseLeave();
  EXPECT_FALSE(tracker.IsLatched());
  EXPECT_EQ(tracker.GetButtons(), 0);
  EXPECT_EQ(tracker.GetMode(), "null");
  EXPECT_TRUE(tracker.ButtonDown(Dsp_MouseMode::kMiddle, CPoint(0, 0), 0));
}

}  // namespace
