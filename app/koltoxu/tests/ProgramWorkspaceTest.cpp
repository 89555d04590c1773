// The workspaces of the real program under a private Xvfb, driven through the X server's
// mouse and keys as a user would: the MPR workspace opened on a folder study moves and
// thickens its planes under the mouse, and a 300-slice series opens the workspace by its
// key, its menu and its button (the MPR workspace on a phantom of known geometry:
// ProgramMprPhantomTest.cpp). Each step leaves a PNG of the screen.
#include <testsupport/CtSeries.h>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <win32/cnumbers.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ProgramFixture.h"
#include "ProgramScreens.h"
#include "ScreenText.h"

namespace {

using namespace programtest;

// The MPR workspace of the real program under the mouse of the X server, on a 16-slice CT
// series: F7 opens it in the 3 + 1 layout (the axial, coronal and sagittal windows at the
// left, the main plane at the right); the wheel over the main window moves the plane, so
// the axial window shows another slice; the middle-button drag thickens the slab (the
// main window's thickness text changes); the left-button drag scrolls the plane. Each step
// leaves a PNG of the screen.
TEST_F(Program, TheMPRWorkspaceMovesAndThickensThePlanesUnderTheMouse) {
  const FolderStudy folder(setUp, 16, "1x1");
  ASSERT_TRUE(folder.Ready());
  if (!Run({folder.study})) return;
  if (!x->HasInput()) GTEST_SKIP() << "the X server takes no input from clients (XTEST)";
  const std::vector<int> g = OpenWorkspace();
  ASSERT_EQ(g.size(), 4u) << "F7 opened no workspace";
  // The layout lies between the menu bar and the toolbar: the reference windows in the
  // left third, the main window in the rest.
  const int top = g[1] + 24, bottom = g[1] + g[3] - 110, third = g[0] + g[2] / 3;
  const int refBottom = top + (bottom - top) / 3;
  const int mainX0 = third + 6, mainX1 = g[0] + g[2] - 6;
  const int cx = (mainX0 + mainX1) / 2, cy = (top + bottom) / 2;
  ASSERT_TRUE(Shows([&](const QImage& s) { return NonBlackShare(s, mainX0, top, mainX1, bottom) > 0.2 &&
                                                  NonBlackShare(s, g[0] + 6, top, third - 6, refBottom) > 0.1; },
                    60, "koltoxu_program_mpr_workspace.png"))
      << "the workspace shows no MPR layout";
  std::this_thread::sleep_for(std::chrono::milliseconds(800));  // the full-quality pictures
  // Drags start away from the reference point's mark in the middle (a drag on it moves it).
  const int sx = cx + 120, sy = cy - 120;
  const auto drag = [&](std::initializer_list<unsigned> buttons, int dx, int dy) {
    x->MoveTo(sx, sy);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (unsigned b : buttons) x->Button(b, true);
    for (int step = 1; step <= 8; ++step) {
      x->MoveTo(sx + dx * step / 8, sy + dy * step / 8);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    for (unsigned b : buttons) x->Button(b, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
  };

  // Three wheel notches over the main window: the plane moves, the axial window follows.
  QImage before = x->Screen();
  x->MoveTo(cx, cy);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (int i = 0; i < 3; ++i) {
    x->Button(5, true);
    x->Button(5, false);
  }
  EXPECT_TRUE(Shows([&](const QImage& s) { return Changed(before, s, g[0] + 6, top + 4, third - 6, refBottom - 4) > 300; },
                    20, "koltoxu_program_mpr_wheel.png"))
      << "the wheel moved no plane";

  // The middle button dragged up and right: a thicker slab, its text in the main window's
  // lower left corner.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  before = x->Screen();
  drag({2}, 60, -60);
  EXPECT_TRUE(Shows([&](const QImage& s) { return Changed(before, s, mainX0, bottom - 40, mainX0 + 200, bottom + 10) > 20; },
                    20, "koltoxu_program_mpr_thicker_slab.png"))
      << "the thickness text did not change";

  // The left button dragged up in the default mode (scrolling): the plane moves back, the
  // axial window follows.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  before = x->Screen();
  drag({1}, 0, -40);
  EXPECT_TRUE(Shows([&](const QImage& s) { return Changed(before, s, g[0] + 6, top + 4, third - 6, refBottom - 4) > 300; },
                    20, "koltoxu_program_mpr_scrolled.png"))
      << "the left drag moved no plane";
  Close();
}

// The bright pixels (the phantom's bone, grey above 200) in a rectangle: their number and
// the mean of their columns.
std::pair<int, double> BrightColumns(const QImage& screen, int left, int top, int right, int bottom) {
  int n = 0;
  double sum = 0.0;
  for (int y = top; y < bottom; y += 2)
    for (int x = left; x < right; x += 2) {
      const QRgb p = screen.pixel(x, y);
      if (qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200) {
        ++n;
        sum += x;
      }
    }
  return {n, n ? sum / n : 0.0};
}

// The phantom's bone insert moves towards the patient's left slice after slice and back
// every 40 slices: seen from the front with the head up, its left edge climbs to the right
// row after row and jumps back left at each tooth. Going up the rectangle, how many times
// that edge (the leftmost pixel whose three channels pass `bright`) jumps left and right,
// the column's two ends left out (8 rows each: their faces are shaded otherwise in a
// volume rendering); the rows within 6 of `skipRow` are left out too (a reference line
// crosses there).
std::pair<int, int> TeethJumpsGoingUp(const QImage& screen, int left, int top, int right, int bottom, int bright,
                                      int skipRow = -100) {
  std::vector<int> edge(static_cast<size_t>(std::max(bottom - top, 0)), -1);
  int lowest = -1, highest = -1;
  for (int y = bottom - 1; y >= top; --y) {
    for (int x = left; x < right && edge[y - top] < 0; ++x) {
      const QRgb p = screen.pixel(x, y);
      if (std::min({qRed(p), qGreen(p), qBlue(p)}) > bright) edge[y - top] = x;
    }
    if (edge[y - top] >= 0) {
      if (lowest < 0) lowest = y;
      highest = y;
    }
  }
  int towardsRight = 0, towardsLeft = 0;
  for (int y = lowest - 9; y > highest + 8; --y) {
    const int at = edge[y - top], below = edge[y + 1 - top];
    if (at < 0 || below < 0 || std::abs(y - skipRow) <= 6 || std::abs(y + 1 - skipRow) <= 6) continue;
    if (at - below < -6) ++towardsLeft;
    if (at - below > 6) ++towardsRight;
  }
  return {towardsLeft, towardsRight};
}

// The post-processing workspace of the real program on a 300-slice 512 x 512 CT series,
// opened from the viewer by its key (F7), the Display menu's "Advanced workspace" and the
// toolbar button (in the toolbar's section for CT images, shown once the series is). Each
// time the default layout shows the reformats; the workspace's 3D menu then shows the
// maximum projection and the volume rendering, the phantom's bone column right of the
// picture's middle (the patient's left, seen from the front, as in the axial view) and its
// teeth with the head up (in the coronal view too); F7 closes the workspace and the viewer
// shows the series again.
TEST_F(Program, TheWorkspaceOpensOnA300SliceSeriesByKeyMenuAndButton) {
  const FolderStudy folder(setUp, 300, "1x1");
  ASSERT_TRUE(folder.Ready());
  if (!Run({folder.study})) return;
  if (!x->HasInput()) GTEST_SKIP() << "the X server takes no input from clients (XTEST)";
  ASSERT_TRUE(Shows([](const QImage& s) { return GridShowing(s, 1, 1) == 1; }, 120, "koltoxu_program_300_viewer.png"))
      << "the series is not in the view";
  const auto workspaceWindow = [&] {
    for (unsigned long w : x->WindowsOf(program->Pid()))
      if (w != frame) return w;
    return 0ul;
  };
  // The command acts once the series is loaded whole: the input is given again until the
  // workspace comes (it never comes for a series still loading).
  const auto open = [&](const std::function<void()>& input) {
    unsigned long workspace = 0;
    for (int attempt = 0; attempt < 12 && !workspace; ++attempt) {
      x->Click(kTreeBarWidth + kViewWidth / 4, kViewHeight / 4);  // the frame gets the keyboard
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      input();
      WaitFor([&] { return (workspace = workspaceWindow()) != 0; }, 10);
    }
    return workspace;
  };
  const struct {
    const char* how;
    std::function<void()> input;
  } ways[] = {
      {"key", [&] { x->Key("F7"); }},
      {"menu",
       [&] {
         x->Key("Alt_L");
         x->Key("d");
         std::this_thread::sleep_for(std::chrono::milliseconds(400));
         x->Key("w");
       }},
      // The toolbar's CT section (from 58 % of the toolbar's width, 25-pixel buttons), the
      // workspace button third in its first row.
      {"button", [&] { x->Click(kMonitorWidth * 58 / 100 + 12 + 2 * 25, kMonitorHeight - 78); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    const unsigned long workspace = open(way.input);
    ASSERT_NE(workspace, 0ul) << "no workspace opened";
    const std::vector<int> g = x->Geometry(workspace);
    ASSERT_EQ(g.size(), 4u);
    const std::string name = std::string("koltoxu_program_300_") + way.how;
    // The default layout: the reference windows in the left third, the main plane right.
    const int top = g[1] + 24, bottom = g[1] + g[3] - 110, third = g[0] + g[2] / 3;
    // The default layout: its menu bar over the layout; the reference windows in the left
    // third (axial, coronal, sagittal), the main plane in the rest. The bone lies right of
    // the middle of the axial and the coronal window.
    const int refHeight = (bottom - top) / 3;
    const auto boneRight = [&](const QImage& s, int row) {
      const auto bone = BrightColumns(s, g[0] + 10, top + row * refHeight + 10, third - 10, top + (row + 1) * refHeight - 10);
      return bone.first > 20 && bone.second > (g[0] + third) / 2.0 + 10;
    };
    // The waits for the pictures guard against a workspace that never draws, not its speed:
    // the reformats and the renderings of 300 slices take minutes in a sanitizer build on a
    // loaded machine.
    constexpr int kPictureSeconds = 180;
    // (The menu bar is drawn on the application's menu colour, not the layout's black.)
    ASSERT_TRUE(Shows([&](const QImage& s) { return qGray(s.pixel(g[0] + g[2] - 40, g[1] + 9)) > 10 &&
                                                    NonBlackShare(s, third + 6, top, g[0] + g[2] - 6, bottom) > 0.2 &&
                                                    boneRight(s, 0) && boneRight(s, 1); },
                      kPictureSeconds, name + "_reformats.png"))
        << "the workspace shows no reformats with the bone at the patient's left";
    // The coronal reference window has the head up: the teeth climb towards the patient's
    // left and jump back (seven times over the 300 slices).
    const auto coronal = TeethJumpsGoingUp(screen, g[0] + 10, top + refHeight + 10, third - 10,
                                           top + 2 * refHeight - 10, 200, top + refHeight * 3 / 2);
    EXPECT_GE(coronal.first, 5) << "the coronal view's teeth do not jump back left going up";
    EXPECT_EQ(coronal.second, 0) << "the coronal view is upside down";
    // The workspace's 3D menu: its first entry the volume rendering, its second the MIP.
    for (int entry : {2, 1}) {
      x->Click(g[0] + 187, g[1] + 9);  // "3D", the third title (161 to 213 in the menu font)
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      for (int i = 0; i < entry; ++i) x->Key("Down");
      x->Key("Return");
      std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // the full-quality picture
      const char* kind = entry == 1 ? "_volume_rendering.png" : "_mip.png";
      // The 3D window fills the layout (the volume rendering's keeps a panel at its right).
      const int left = g[0] + 10, right = entry == 1 ? g[0] + g[2] * 3 / 4 : g[0] + g[2] - 10;
      std::pair<int, double> bone;
      EXPECT_TRUE(Shows([&](const QImage& s) { return (bone = BrightColumns(s, left, top + 10, right, bottom - 10)).first > 200; },
                        kPictureSeconds, name + kind))
          << kind << ": no bone shown";
      EXPECT_GT(bone.second, (left + right) / 2.0 + 20) << kind << ": the bone is not at the patient's left";
      const auto teeth = TeethJumpsGoingUp(screen, left, top + 10, right, bottom - 10, 150);
      EXPECT_GE(teeth.first, 5) << kind << ": the teeth do not jump back left going up";
      EXPECT_EQ(teeth.second, 0) << kind << ": the picture is upside down";
    }
    x->Key("F7");
    EXPECT_TRUE(WaitFor([&] { return workspaceWindow() == 0; }, 30)) << "F7 did not close the workspace";
    EXPECT_TRUE(Shows([](const QImage& s) { return GridShowing(s, 1, 1) == 1; }, 30, name + "_back.png"))
        << "the viewer does not show the series again";
  }
  Close();
}

// Whether the workspace (its window's geometry g) shows its 2 x 2 layout of reformats: the
// frames of the axial window (red) and of the coronal one (green) meet at the middle of
// the layout's width in its upper half, and each quarter shows the phantom. In the 3 + 1
// layout that place lies inside the main plane.
bool ShowsTwoByTwo(const QImage& s, const std::vector<int>& g) {
  const int top = g[1] + 24, bottom = g[1] + g[3] - 110, left = g[0], right = g[0] + g[2], mid = (left + right) / 2;
  const int middle = (top + bottom) / 2;
  int framed = 0, rows = 0;
  for (int y = top + 10; y < middle - 10; y += 2, ++rows) {
    bool red = false, green = false;
    for (int x = mid - 6; x <= mid + 6; ++x) {
      const QRgb p = s.pixel(x, y);
      red = red || (qRed(p) > 100 && qGreen(p) < 40 && qBlue(p) < 40);
      green = green || (qGreen(p) > 100 && qRed(p) < 40 && qBlue(p) < 40);
    }
    framed += red && green ? 1 : 0;
  }
  return framed > rows * 3 / 4 && NonBlackShare(s, left + 10, top + 10, mid - 10, middle - 10) > 0.2 &&
         NonBlackShare(s, mid + 10, top + 10, right - 10, middle - 10) > 0.03 &&
         NonBlackShare(s, left + 10, middle + 10, mid - 10, bottom - 10) > 0.03 &&
         NonBlackShare(s, mid + 10, middle + 10, right - 10, bottom - 10) > 0.2;
}

// The layout the user chose for one series is the program's own setting: the workspace,
// opened in its default 3 + 1 layout, is switched to 2 x 2 from its MPR menu, closed, and
// after the program started again it opens in 2 x 2.
TEST_F(Program, TheLayoutChosenForOneSeriesReturnsAtTheNextStart) {
  const FolderStudy folder(setUp, 40, "1x1");
  ASSERT_TRUE(folder.Ready());
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start == 0 ? "first start" : "next start");
    if (!Run({folder.study})) return;
    if (!x->HasInput()) GTEST_SKIP() << "the X server takes no input from clients (XTEST)";
    ASSERT_TRUE(Shows([](const QImage& s) { return GridShowing(s, 1, 1) == 1; }, 120)) << "the series is not in the view";
    const auto workspaceWindow = [&] {
      for (unsigned long w : x->WindowsOf(program->Pid()))
        if (w != frame) return w;
      return 0ul;
    };
    unsigned long workspace = 0;
    for (int attempt = 0; attempt < 12 && !workspace; ++attempt) {
      x->Click(kTreeBarWidth + kViewWidth / 4, kViewHeight / 4);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      x->Key("F7");
      WaitFor([&] { return (workspace = workspaceWindow()) != 0; }, 10);
    }
    ASSERT_NE(workspace, 0ul) << "no workspace opened";
    const std::vector<int> g = x->Geometry(workspace);
    ASSERT_EQ(g.size(), 4u);
    const std::string png = std::string("koltoxu_program_layout_") + (start == 0 ? "chosen" : "next_start") + ".png";
    if (start == 0) {
      const int top = g[1] + 24, bottom = g[1] + g[3] - 110, third = g[0] + g[2] / 3;
      ASSERT_TRUE(Shows([&](const QImage& s) { return NonBlackShare(s, third + 6, top, g[0] + g[2] - 6, bottom) > 0.2 && !ShowsTwoByTwo(s, g); },
                        60, "koltoxu_program_layout_default.png"))
          << "the workspace does not open in its 3 + 1 layout";
      // The MPR menu, first of the menu bar: its third entry.
      x->Click(g[0] + 18, g[1] + 9);
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      for (int i = 0; i < 3; ++i) x->Key("Down");
      x->Key("Return");
    }
    EXPECT_TRUE(Shows([&](const QImage& s) { return ShowsTwoByTwo(s, g); }, 60, png)) << "the workspace does not show 2 x 2";
    x->Key("F7");
    EXPECT_TRUE(WaitFor([&] { return workspaceWindow() == 0; }, 30)) << "F7 did not close the workspace";
    Close();
  }
}

}  // namespace
