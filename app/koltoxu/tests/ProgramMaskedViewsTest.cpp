// The tissue masks of the real program's 3D views under a private Xvfb, driven through the
// X server's mouse and keyboard as a user does: a CT-angiography series acquired
// obliquely (tilted, written last slice first, pixels of 0.7 x 0.9 mm) as a folder study,
// the workspace opened by F7 and turned to the maximum projection by its 3D menu, the
// entries of the 3D window's action menu (the middle button) chosen by the keyboard, the
// view turned by a left drag. What the views show is read from the screen. Each step
// leaves a PNG of the screen.
#include <testsupport/CtSeries.h>
#include <testsupport/ObliqueAngioPhantom.h>

#include <QImage>
#include <QPoint>
#include <QRect>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ProgramFixture.h"
#include "ProgramScreens.h"

namespace {

using namespace programtest;

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// What a rectangle of the screen shows: the pixels of the bone's grey (the ball at 1000 HU,
// the only thing that bright), of everything brighter than the soft tissue (the
// contrast-filled vessels, which the bone removal's threshold takes too, and the bone),
// and of the soft tissue's grey (the body, lighter than the black around it).
struct Counts {
  long bone = 0, lit = 0, body = 0;
};
Counts Count(const QImage& s, const QRect& r) {
  Counts c;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb p = s.pixel(x, y);
      if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)) continue;  // the overlays' colours
      const int grey = qGreen(p);
      c.bone += grey > 240 ? 1 : 0;
      c.lit += grey > 120 ? 1 : 0;
      c.body += grey > 58 && grey <= 120 ? 1 : 0;
    }
  return c;
}

// "Remove the bones" from the maximum projection's action menu: seen from the front, from
// the left ("Sagittal view from the left", where the removed contrast came back), the
// right, above, and turned by a drag, what the removal takes stays removed (no pixel
// brighter than the soft tissue left) while the body stays shown where it was; undone, so
// that the mask keeps everything again, every view is the picture it was before.
TEST_F(Program, TheBonesRemovedInThe3DViewStayRemovedFromEverySide) {
  const kxtest::ObliqueAngioPhantom phantom;
  const FolderStudy folder(setUp, phantom.Slices(), "1x1");
  ASSERT_TRUE(folder.Ready());
  if (!Run({folder.study})) return;
  if (!x->HasInput()) GTEST_SKIP() << "the X server takes no input from clients (XTEST)";
  const std::vector<int> g = OpenWorkspace();
  ASSERT_EQ(g.size(), 4u) << "F7 opened no workspace";
  const int top = g[1] + 24, bottom = g[1] + g[3] - 110;
  const QRect views(g[0], top, g[2], bottom - top);
  // The MIP window fills the layout; its texts and the frame kept off.
  const QRect picture(g[0] + g[2] / 10, top + 40, g[2] * 8 / 10, bottom - top - 80);
  const QPoint centre = picture.center();
  // The workspace's 3D menu (its title where the owner-drawn bar draws it, the third):
  // its second entry the maximum projection.
  ASSERT_TRUE(OpenWorkspaceMenu(QPoint(g[0] + 210, g[1] + 9), QRect(g[0] + 195, g[1] + 22, 100, 40), views,
                                "koltoxu_program_masks_3d_menu.png"))
      << "the 3D menu shows no popup";
  x->Key("Down");
  x->Key("Down");
  x->Key("Return");
  ASSERT_TRUE(ShowsSettled([&](const QImage& s) { return Count(s, picture).bone > 2000; }, views, 180,
                           "koltoxu_program_masks_mip.png"))
      << "the maximum projection shows no bone";
  // An entry of the 3D window's action menu by the keyboard: from its first entry down, or
  // from its last one up (the menu steps over its separators).
  const auto choose = [&](const char* from, const char* step, int steps, const std::string& png) {
    const QImage before = x->Screen();
    x->MoveTo(centre.x(), centre.y());
    Pause(200);
    x->Button(2, true);
    x->Button(2, false);
    ASSERT_TRUE(Shows([&](const QImage& s) { return Changed(before, s, centre.x(), centre.y() - 200, centre.x() + 150, centre.y() + 200) > 2000; },
                      15))
        << png << ": the action menu does not show";
    Pause(300);
    x->Key(from);
    for (int i = 0; i < steps; ++i) x->Key(step);
    Pause(300);
    Save(x->Screen(), png + "_menu.png");
    x->Key("Return");
    ASSERT_TRUE(ShowsSettled([](const QImage&) { return true; }, views, 120, png + ".png"));
  };
  // The menu of the maximum projection: the main display's three entries, the main
  // functions' four, then the orientations (from the front, from the back, from the left,
  // from the right, from above, from below); at its end the VOI's entries (its undo, its
  // reset and the bone removal last) and the display's four.
  const auto orient = [&](int entry, const std::string& png) { choose("Home", "Down", 7 + entry, png); };
  // A left drag across the picture's middle: the view turns.
  const auto turn = [&](const std::string& png) {
    orient(0, png + "_front");
    x->MoveTo(centre.x() - 60, centre.y() - 30);
    Pause(200);
    x->Button(1, true);
    for (int step = 1; step <= 12; ++step) {
      x->MoveTo(centre.x() - 60 + 10 * step, centre.y() - 30 + 5 * step);
      Pause(40);
    }
    x->Button(1, false);
    ASSERT_TRUE(ShowsSettled([](const QImage&) { return true; }, views, 120, png + ".png"));
  };
  struct Side {
    const char* name;
    std::function<void(const std::string&)> show;
  };
  const std::vector<Side> sides = {
      {"front", [&](const std::string& png) { orient(0, png); }},
      {"left", [&](const std::string& png) { orient(2, png); }},
      {"right", [&](const std::string& png) { orient(3, png); }},
      {"above", [&](const std::string& png) { orient(4, png); }},
      {"turned", turn},
  };
  std::vector<QImage> kept;
  for (const Side& side : sides) {
    SCOPED_TRACE(side.name);
    side.show(std::string("koltoxu_program_masks_kept_") + side.name);
    if (HasFatalFailure()) return;
    kept.push_back(screen.copy(picture));
    const Counts c = Count(screen, picture);
    EXPECT_GT(c.bone, 2000) << "the ball of bone is not shown";
    EXPECT_GT(c.lit, c.bone * 3) << "the vessels are not shown";
    EXPECT_GT(c.body, 20000) << "the body is not shown";
  }
  choose("End", "Up", 4, "koltoxu_program_masks_remove_bones");
  if (HasFatalFailure()) return;
  for (size_t i = 0; i < sides.size(); ++i) {
    SCOPED_TRACE(sides[i].name);
    sides[i].show(std::string("koltoxu_program_masks_removed_") + sides[i].name);
    if (HasFatalFailure()) return;
    const Counts c = Count(screen, picture), b = Count(kept[i], QRect(0, 0, picture.width(), picture.height()));
    EXPECT_EQ(c.bone, 0) << "the removed bone shows again";
    EXPECT_EQ(c.lit, 0) << "the removed contrast shows again";
    EXPECT_GT(c.body, b.body) << "the body went with the bone";
    EXPECT_LT(c.body, b.body + b.lit + 500) << "the body went with the bone";
  }
  // The undo, after the VOI's reset.
  choose("End", "Up", 6, "koltoxu_program_masks_undo");
  if (HasFatalFailure()) return;
  for (size_t i = 0; i < sides.size(); ++i) {
    SCOPED_TRACE(sides[i].name);
    sides[i].show(std::string("koltoxu_program_masks_undone_") + sides[i].name);
    if (HasFatalFailure()) return;
    const QImage now = screen.copy(picture);
    EXPECT_EQ(Changed(kept[i], now, 0, 0, picture.width(), picture.height()), 0)
        << "the view with nothing removed is not the one before";
  }
  Close();
}

}  // namespace
