// The arithmetic of the main view's mouse input and cine: cine steps back and forth and
// round, the page a stopped cine leaves, the scroll drag's jumps, the zoom drag's factor
// and limits, the wheel's text coefficient and the working-mode tables.
#include <koltoxu/ViewInput.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Returns the positions after each step, without the start itself. The call also has to change
// direction: in the first case position 2 leads to 3 and later to 1 with the same n and loop, so
// the turn at an end must be carried in this function's own copy of direction.
std::vector<int> CineRun(int start, int n, int direction, bool loop, int steps) {
  std::vector<int> seen;
  int p = start;
  for (int i = 0; i < steps; ++i) {
    p = koltoxu::NextCinePosition(p, n, direction, loop);
    seen.push_back(p);
  }
  return seen;
}

TEST(ViewInput, CineRunsBackAndForthOrRound) {
  struct Case {
    int start, n, direction;
    bool loop;
    // One entry per step; its length also sets how many steps are run.
    std::vector<int> expected;
  } cases[] = {
      {2, 4, 1, false, {3, 2, 1, 0, 1, 2, 3, 2}},
      {2, 4, 1, true, {3, 0, 1, 2, 3, 0}},
      {1, 4, -1, true, {0, 3, 2, 1}},
      {1, 4, -1, false, {0, 1, 2, 3, 2}},
      {0, 1, 1, false, {0, 0}},
      {0, 2, -1, false, {1, 0, 1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CineRun(c.start, c.n, c.direction, c.loop, static_cast<int>(c.expected.size())), c.expected)
        << c.start << " of " << c.n << (c.loop ? " loop" : "");
}

TEST(ViewInput, AStoppedCineLaysThePageAroundTheImageReached) {
  // The image reached should keep its cell, so the page starts at image minus cell: here 1 - 2 =
  // -1, raised to 0, which puts image 1 in cell 1 instead of 2.
  EXPECT_EQ(koltoxu::PageAroundCineImage(2, 1, 4, 10), (std::vector<int>{0, 1, 2, 3})) << "F = 0 when e < m";
  EXPECT_EQ(koltoxu::PageAroundCineImage(2, 8, 4, 10), (std::vector<int>{6, 7, 8, 9}));
  EXPECT_EQ(koltoxu::PageAroundCineImage(3, 4, 4, 5), (std::vector<int>{1, 2, 3, 4}));
  // Starting at 8 of 10 images, the last two cells have no image and hold -1.
  EXPECT_EQ(koltoxu::PageAroundCineImage(0, 8, 4, 10), (std::vector<int>{8, 9, -1, -1}));
  EXPECT_TRUE(koltoxu::PageAroundCineImage(4, 1, 4, 10).empty()) << "cell outside the grid";
  EXPECT_TRUE(koltoxu::PageAroundCineImage(1, 10, 4, 10).empty()) << "image outside the series";
}

TEST(ViewInput, ScrollDragJumpsCoverTheMove) {
  // The jumps add up to one image more than the move, in its direction: 2 gives 3 in all, 8 gives
  // 9 as three jumps of 3.
  EXPECT_EQ(koltoxu::ScrollDragJumps(2, false), (std::vector<int>{1, 1, 1})) << "three images, one at a time";
  EXPECT_EQ(koltoxu::ScrollDragJumps(-2, false), (std::vector<int>{-1, -1, -1}));
  EXPECT_EQ(koltoxu::ScrollDragJumps(10, true), (std::vector<int>{11})) << "one jump on a remote display";
  EXPECT_EQ(koltoxu::ScrollDragJumps(8, false), (std::vector<int>{3, 3, 3}));
  // No move gives no jump at all, so the extra image isn't added here.
  EXPECT_TRUE(koltoxu::ScrollDragJumps(0, false).empty());
  // The position stops at the ends, or wraps with loop.
  EXPECT_EQ(koltoxu::ScrolledPosition(8, 3, 10, false), 9);
  // Wrapping lands on the first image whatever the overshoot: 8 + 3 = 11 gives 0, not 11 - 10 = 1.
  EXPECT_EQ(koltoxu::ScrolledPosition(8, 3, 10, true), 0);
  EXPECT_EQ(koltoxu::ScrolledPosition(1, -3, 10, false), 0);
  // Likewise 1 - 3 = -2 gives the last image, 9, not 8.
  EXPECT_EQ(koltoxu::ScrolledPosition(1, -3, 10, true), 9);
  EXPECT_EQ(koltoxu::ScrolledPosition(4, 1, 10, false), 5);
}

TEST(ViewInput, ZoomDragFactorAndMagnificationLimits) {
  // The arguments are the horizontal and vertical moves, negative being up. The factor fits (1 +
  // move / 100) squared, inverted for a downward move.
  EXPECT_DOUBLE_EQ(koltoxu::ZoomDragFactor(0, -100), 4.0) << "up by 100 multiplies by 4";
  EXPECT_DOUBLE_EQ(koltoxu::ZoomDragFactor(0, 100), 0.25) << "down by 100 divides by 4";
  EXPECT_DOUBLE_EQ(koltoxu::ZoomDragFactor(30, 10), 1.0) << "mainly horizontal";
  EXPECT_DOUBLE_EQ(koltoxu::ZoomDragFactor(0, 0), 1.0);
  EXPECT_DOUBLE_EQ(koltoxu::ZoomDragFactor(-5, 5), 1.0 / (1.05 * 1.05)) << "equal moves count as vertical";
  // Above a magnification of 3 the zoom comes back, but not under 10.
  EXPECT_DOUBLE_EQ(koltoxu::LimitZoomByMagnification(40.0, 12.0), 10.0);
  // Scaling back to magnification 3 would give 8 * 3 / 12 = 2, but a zoom already under 10 is left
  // alone.
  EXPECT_DOUBLE_EQ(koltoxu::LimitZoomByMagnification(8.0, 12.0), 8.0);
  EXPECT_DOUBLE_EQ(koltoxu::LimitZoomByMagnification(2.0, 1.0), 2.0);
  // Below 0.5 it goes back up, not above 0.5.
  EXPECT_DOUBLE_EQ(koltoxu::LimitZoomByMagnification(0.1, 0.05), 0.5);
  // 0.1 * 0.5 / 0.4 = 0.125, under the cap of 0.5, so it is used as it is.
  EXPECT_DOUBLE_EQ(koltoxu::LimitZoomByMagnification(0.1, 0.4), 0.125);
  // A zoom already above 0.5 is not raised, however small the magnification.
  EXPECT_DOUBLE_EQ(koltoxu::LimitZoomByMagnification(0.8, 0.1), 0.8);
}

TEST(ViewInput, WheelTextCoefficientStaysBetweenOneAndTen) {
  // Three steps up multiply by 1.1 each: 1.1 cubed is 1.331.
  EXPECT_NEAR(koltoxu::WheelTextCoefficient(3, 1.0), 1.331, 1e-9);
  EXPECT_DOUBLE_EQ(koltoxu::WheelTextCoefficient(-3, 1.0), 1.0);
  EXPECT_DOUBLE_EQ(koltoxu::WheelTextCoefficient(30, 5.0), 10.0);
}

TEST(ViewInput, WorkingModeTables) {
  struct Case {
    unsigned command;
    int code, geMode;
  } cases[] = {{10405, 0, 0},  {1026, 2, 0},   {1006, 3, 0},   {16078, 4, 0},  {1005, 5, 19},  {16079, 6, 20},
               {1022, 8, 0},   {16162, 9, 0},  {303, 11, 1},   {1419, 12, 22}, {308, 13, 4},   {16233, 14, 5},
               {305, 15, 7},   {1418, 16, 8},  {1039, 17, 2},  {16042, 18, 10}, {16251, 19, 12}, {16306, 20, 16},
               {16307, 21, 17}, {16252, 22, 15}, {16178, 23, 28}, {16043, 25, 11}, {16044, 26, 18}, {16062, 37, 0},
               {16060, 38, 0}, {16061, 39, 0}};
  // The code is the link between the two tables: the result expected for the command is the key
  // looked up next.
  for (const Case& c : cases) {
    EXPECT_EQ(koltoxu::WorkingModeOfCommand(c.command), c.code) << c.command;
    EXPECT_EQ(koltoxu::GEModeForInteraction(c.code), c.geMode) << c.code;
  }
  // An unknown command gives -1 because 0 is a real code, that of command 10405.
  EXPECT_EQ(koltoxu::WorkingModeOfCommand(304), -1);
  EXPECT_EQ(koltoxu::GEModeForInteraction(44), 24);
  EXPECT_EQ(koltoxu::GEModeForInteraction(46), 401);
  EXPECT_EQ(koltoxu::GEModeForInteraction(50), 14);
  EXPECT_EQ(koltoxu::GEModeForInteraction(51), 0);
  EXPECT_EQ(koltoxu::ControlStateForKind(40), 2);
  EXPECT_EQ(koltoxu::ControlStateForKind(43), 1);
  EXPECT_EQ(koltoxu::ControlStateForKind(2), 0);
}

}  // namespace
