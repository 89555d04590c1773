/*
 * Runs the monitor queries against virtual X servers with known layouts, and once with no display
 * at all. A test that needs a server starts it first and skips itself if it is not ready, because
 * the information objects must be built while the display exists. Both classes are asked about the
 * same layouts, but their flags run in opposite senses, so the expected values must not be carried
 * over from one to the other. Right and bottom edges are exclusive throughout.
 */
#include <corekit/CXB_Screens.h>
#include <corekit/XB_MonitorsInformation.h>

#include <testsupport/XvfbMonitors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace VARN_Utils;
using kxtest::XvfbMonitors;

namespace {

// The fields follow the output order of GetViewerArea, top before left. An initializer {0, 1280,
// 768, 2304, ...} therefore means top 0, left 1280, bottom 768, right 2304.
struct Area {
  int top, left, bottom, right;
  unsigned int width, height;
  bool result;
};

Area ViewerArea(const XB_MonitorsInformation& info, bool includePrimary, bool firstOnly) {
  // Zeroed first, so an output the call leaves alone is compared as 0 and not as an indeterminate
  // value.
  Area a{};
  a.result = info.GetViewerArea(includePrimary, firstOnly, &a.top, &a.left, &a.bottom, &a.right, &a.width, &a.height);
  return a;
}

void ExpectArea(const Area& got, const Area& want) {
  EXPECT_EQ(got.result, want.result);
  EXPECT_EQ(got.left, want.left);
  EXPECT_EQ(got.top, want.top);
  EXPECT_EQ(got.right, want.right);
  EXPECT_EQ(got.bottom, want.bottom);
  EXPECT_EQ(got.width, want.width);
  EXPECT_EQ(got.height, want.height);
}

}  // namespace

TEST(Monitors, TwoScreensAreReportedWithTheirAreasAndPhysicalSizes) {
  XvfbMonitors server({{"LEFT", 0, 0, 1280, 1024, 376, 301, true}, {"RIGHT", 1280, 0, 1024, 768, 300, 225, false}});
  if (!server.Ready()) GTEST_SKIP() << server.Why();
  const XB_MonitorsInformation info;
  ASSERT_EQ(info.GetNumberOfMonitors(), 2u);
  EXPECT_EQ(info.GetMainMonitorIndex(), 0u);

  struct Want { int left, top; unsigned int width, height, widthMM, heightMM; } want[] = {
      {0, 0, 1280, 1024, 376, 301}, {1280, 0, 1024, 768, 300, 225}};
  for (unsigned int i = 0; i < 2; ++i) {
    // Starting at -1 shows that an expected 0 was really written by the call.
    int left = -1, top = -1;
    unsigned int width = 0, height = 0, wmm = 0, hmm = 0;
    ASSERT_TRUE(info.GetMonitorCoordinates(i, &left, &top, &width, &height));
    EXPECT_EQ(left, want[i].left);
    EXPECT_EQ(top, want[i].top);
    EXPECT_EQ(width, want[i].width);
    EXPECT_EQ(height, want[i].height);
    ASSERT_TRUE(info.GetMonitorSizesInMillimeter(i, &wmm, &hmm));
    EXPECT_EQ(wmm, want[i].widthMM);
    EXPECT_EQ(hmm, want[i].heightMM);
  }
  // Index 2 is one past the last monitor and is refused.
  EXPECT_FALSE(info.GetMonitorCoordinates(2, nullptr, nullptr, nullptr, nullptr));
  EXPECT_FALSE(info.GetMonitorSizesInMillimeter(2, nullptr, nullptr));
  EXPECT_TRUE(info.GetMonitorCoordinates(1, nullptr, nullptr, nullptr, nullptr));  // null outputs are skipped

  int left = -1, top = -1;
  unsigned int width = 0, height = 0;
  info.GetDisplayAreaCoordinates(&left, &top, &width, &height);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(top, 0);
  // The widths add up side by side, 1280 + 1024 = 2304, while the height is that of the taller
  // monitor.
  EXPECT_EQ(width, 2304u);
  EXPECT_EQ(height, 1024u);

  // Points: edges belong to the monitor on their left and top only.
  struct Point { int x, y, index; } points[] = {
      {0, 0, 0}, {1279, 1023, 0}, {1280, 0, 1}, {2303, 767, 1}, {2304, 0, -1}, {1500, 800, -1}, {-1, 0, -1}};
  // 1280 is the exclusive right edge of LEFT and the first column of RIGHT. The point (1500, 800)
  // lies inside the 2304 x 1024 display area but below RIGHT, which is 768 high, so it has no
  // monitor.
  for (const auto& p : points) EXPECT_EQ(info.GetMonitorIndex(p.x, p.y), p.index) << p.x << "," << p.y;

  // Monitors of different sizes: the viewer area stops after the first.
  ExpectArea(ViewerArea(info, true, false), {0, 0, 1024, 1280, 1280, 1024, true});
  // Without the primary the run starts at RIGHT: left 1280, right 1280 + 1024 = 2304, bottom 768.
  ExpectArea(ViewerArea(info, false, false), {0, 1280, 768, 2304, 1024, 768, true});

  // The same monitors as the system's records.
  const CXB_Screens screens;
  ASSERT_EQ(screens.GetNumberOfMonitors(), 2);
  EXPECT_EQ(screens.GetMainMonitorSize(), CRect(0, 0, 1280, 1024));
  EXPECT_EQ(screens.ComputeMaxSize(false, false), CRect(0, 0, 2304, 1024));
  // A true first flag leaves the primary out, the reverse of includePrimary above.
  EXPECT_EQ(screens.ComputeMaxSize(true, false), CRect(1280, 0, 2304, 768));
  EXPECT_EQ(screens.ComputeMaxSize(true, true), CRect(1280, 0, 2304, 768));
}

TEST(Monitors, ViewerAreaOfEqualMonitors) {
  XvfbMonitors server({{"M1", 0, 0, 1280, 1024, 0, 0, true}, {"M2", 1280, 0, 1280, 1024, 0, 0, false},
                       {"M3", 2560, 0, 1280, 1024, 0, 0, false}});
  if (!server.Ready()) GTEST_SKIP() << server.Why();
  const XB_MonitorsInformation info;
  ASSERT_EQ(info.GetNumberOfMonitors(), 3u);
  // Left and right span the whole run, but width and height stay those of a single monitor: three
  // monitors reach 3840 with a width of 1280.
  struct Case { bool includePrimary, firstOnly; Area want; } cases[] = {
      {true, false, {0, 0, 1024, 3840, 1280, 1024, true}},
      {true, true, {0, 0, 1024, 1280, 1280, 1024, true}},
      {false, false, {0, 1280, 1024, 3840, 1280, 1024, true}},
      {false, true, {0, 1280, 1024, 2560, 1280, 1024, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.includePrimary) + std::to_string(c.firstOnly));
    ExpectArea(ViewerArea(info, c.includePrimary, c.firstOnly), c.want);
  }
  const CXB_Screens screens;
  // With two monitors beside the primary the second flag matters: false stops after the first at
  // 2560, true goes on to 3840. This is the reverse of firstOnly.
  EXPECT_EQ(screens.ComputeMaxSize(true, false), CRect(1280, 0, 2560, 1024));
  EXPECT_EQ(screens.ComputeMaxSize(true, true), CRect(1280, 0, 3840, 1024));
  // The primary is found wherever it stands.
  EXPECT_EQ(screens.GetMainMonitorSize(), CRect(0, 0, 1280, 1024));
}

TEST(Monitors, APrimaryMonitorInTheMiddleIsLeftOutOfTheViewerArea) {
  XvfbMonitors server({{"M1", 0, 0, 1280, 1024, 0, 0, false}, {"M2", 1280, 0, 1600, 1200, 0, 0, true},
                       {"M3", 2880, 0, 1280, 1024, 0, 0, false}});
  if (!server.Ready()) GTEST_SKIP() << server.Why();
  const XB_MonitorsInformation info;
  ASSERT_EQ(info.GetNumberOfMonitors(), 3u);
  // The position of the primary in the list is not assumed; its left edge identifies it as M2.
  const unsigned int primary = info.GetMainMonitorIndex();
  int left = 0;
  ASSERT_TRUE(info.GetMonitorCoordinates(primary, &left, nullptr, nullptr, nullptr));
  EXPECT_EQ(left, 1280);
  // The two side monitors form the run once the primary is skipped.
  int l = 0, r = 0;
  ASSERT_TRUE(info.GetViewerArea(false, false, nullptr, &l, nullptr, &r, nullptr, nullptr));
  EXPECT_EQ(l, 0);
  // M3 starts at 2880 and is 1280 wide, so the run ends at 4160.
  EXPECT_EQ(r, 4160);
}

TEST(Monitors, OneMonitorIsUsedEvenWhenThePrimaryIsLeftOut) {
  // The monitor is not flagged as primary, yet index 0 must still be reported as the main one.
  XvfbMonitors server({{"ONLY", 0, 0, 1920, 1200, 518, 324, false}});
  if (!server.Ready()) GTEST_SKIP() << server.Why();
  const XB_MonitorsInformation info;
  ASSERT_EQ(info.GetNumberOfMonitors(), 1u);
  EXPECT_EQ(info.GetMainMonitorIndex(), 0u);
  ExpectArea(ViewerArea(info, false, false), {0, 0, 1200, 1920, 1920, 1200, true});
  EXPECT_EQ(info.GetMonitorIndex(1920, 0), -1);  // the right edge of the last monitor
  const CXB_Screens screens;
  EXPECT_EQ(screens.ComputeMaxSize(true, false), CRect(0, 0, 1920, 1200));
  EXPECT_EQ(screens.ComputeMaxSize(true, true), CRect(0, 0, 1920, 1200));
}

TEST(Monitors, WithoutADisplayTheDefaultMonitorIsReported) {
  const char* old = std::getenv("DISPLAY");
  // Copied, because the text getenv returns may not outlive a change to the environment.
  const std::string saved = old ? old : "";
  unsetenv("DISPLAY");
  const XB_MonitorsInformation info;
  const CXB_Screens screens;
  // Restored before the first ASSERT, which could leave the test early, and only if the variable
  // existed, so that an unset one stays unset.
  if (old) setenv("DISPLAY", saved.c_str(), 1);
  ASSERT_EQ(info.GetNumberOfMonitors(), 1u);
  unsigned int wmm = 1, hmm = 1;
  ASSERT_TRUE(info.GetMonitorSizesInMillimeter(0, &wmm, &hmm));
  EXPECT_EQ(wmm, 0u);  // unknown physical size
  EXPECT_EQ(hmm, 0u);
  ExpectArea(ViewerArea(info, true, false), {0, 0, 1080, 1920, 1920, 1080, true});
  EXPECT_EQ(screens.GetMainMonitorSize(), CRect(0, 0, 1920, 1080));
}
