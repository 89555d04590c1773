#include <win32/monitors.h>

#include <testsupport/XvfbMonitors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Seen {
  HMONITOR handle;
  RECT rect;
};

BOOL Collect(HMONITOR monitor, HDC, LPRECT rect, LPARAM data) {
  reinterpret_cast<std::vector<Seen>*>(data)->push_back({monitor, *rect});
  return TRUE;
}

BOOL StopAtFirst(HMONITOR monitor, HDC, LPRECT rect, LPARAM data) {
  reinterpret_cast<std::vector<Seen>*>(data)->push_back({monitor, *rect});
  return FALSE;
}

std::vector<Seen> Enumerate(LPCRECT clip = nullptr) {
  std::vector<Seen> seen;
  EXPECT_TRUE(EnumDisplayMonitors(nullptr, clip, Collect, reinterpret_cast<LPARAM>(&seen)));
  return seen;
}

void ExpectRect(const RECT& r, LONG left, LONG top, LONG right, LONG bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
}

}  // namespace

TEST(Monitors, WithoutADisplayThereIsOneDefaultMonitor) {
  const char* old = std::getenv("DISPLAY");
  const std::string saved = old ? old : "";
  unsetenv("DISPLAY");
  const auto seen = Enumerate();
  if (old) setenv("DISPLAY", saved.c_str(), 1);
  ASSERT_EQ(seen.size(), 1u);
  ExpectRect(seen[0].rect, 0, 0, 1920, 1080);
  MONITORINFOEXA info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoA(seen[0].handle, &info));
  EXPECT_EQ(info.dwFlags, static_cast<DWORD>(MONITORINFOF_PRIMARY));
  ExpectRect(info.rcWork, 0, 0, 1920, 1080);
  // No display device answers for it.
  int w = -1, h = -1;
  EXPECT_FALSE(KxGetDisplayDeviceSizeMM(info.szDevice, &w, &h));
}

TEST(Monitors, BadArgumentsAreRefused) {
  MONITORINFO info{};
  info.cbSize = 3;
  const auto seen = Enumerate();
  ASSERT_FALSE(seen.empty());
  EXPECT_FALSE(GetMonitorInfoA(seen[0].handle, &info));
  info.cbSize = sizeof info;
  EXPECT_FALSE(GetMonitorInfoA(nullptr, &info));
  EXPECT_FALSE(GetMonitorInfoA(reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(1u << 30)), &info));
  EXPECT_FALSE(EnumDisplayMonitors(nullptr, nullptr, nullptr, 0));
  EXPECT_FALSE(KxGetDisplayDeviceSizeMM("no such device", nullptr, nullptr));
}

TEST(Monitors, TwoScreensOfAnXServerAreReportedWithTheirAreasAndSizes) {
  kxtest::XvfbMonitors server({{"LEFT", 0, 0, 1280, 1024, 376, 301, true},
                               {"RIGHT", 1280, 0, 1024, 768, 300, 225, false}});
  if (!server.Ready()) GTEST_SKIP() << server.Why();

  const auto seen = Enumerate();
  ASSERT_EQ(seen.size(), 2u);
  struct Want {
    const char* device;
    LONG left, top, right, bottom;
    DWORD flags;
    int widthMM, heightMM;
  } want[] = {{"LEFT", 0, 0, 1280, 1024, MONITORINFOF_PRIMARY, 376, 301},
              {"RIGHT", 1280, 0, 2304, 768, 0, 300, 225}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(want[i].device);
    ExpectRect(seen[i].rect, want[i].left, want[i].top, want[i].right, want[i].bottom);
    MONITORINFOEXA ex{};
    ex.cbSize = sizeof ex;
    ASSERT_TRUE(GetMonitorInfoA(seen[i].handle, &ex));
    EXPECT_STREQ(ex.szDevice, want[i].device);
    EXPECT_EQ(ex.dwFlags, want[i].flags);
    ExpectRect(ex.rcMonitor, want[i].left, want[i].top, want[i].right, want[i].bottom);
    // Xvfb has no desktop panels: the work area is the whole monitor.
    ExpectRect(ex.rcWork, want[i].left, want[i].top, want[i].right, want[i].bottom);
    int w = 0, h = 0;
    ASSERT_TRUE(KxGetDisplayDeviceSizeMM(ex.szDevice, &w, &h));
    EXPECT_EQ(w, want[i].widthMM);
    EXPECT_EQ(h, want[i].heightMM);
    // The short form leaves the device name out.
    MONITORINFO plain{};
    plain.cbSize = sizeof plain;
    ASSERT_TRUE(GetMonitorInfoA(seen[i].handle, &plain));
    EXPECT_EQ(plain.dwFlags, want[i].flags);
  }

  // Handles stay the same while the monitors do not change.
  const auto again = Enumerate();
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0].handle, seen[0].handle);
  EXPECT_EQ(again[1].handle, seen[1].handle);

  // A clip rectangle keeps the monitors it meets; the callback can stop the walk.
  const RECT rightOnly{1500, 100, 1600, 200};
  const auto clipped = Enumerate(&rightOnly);
  ASSERT_EQ(clipped.size(), 1u);
  EXPECT_EQ(clipped[0].handle, seen[1].handle);
  std::vector<Seen> first;
  EXPECT_TRUE(EnumDisplayMonitors(nullptr, nullptr, StopAtFirst, reinterpret_cast<LPARAM>(&first)));
  EXPECT_EQ(first.size(), 1u);
}

TEST(Monitors, APrimaryMonitorOnTheRightIsFlagged) {
  kxtest::XvfbMonitors server({{"A", 0, 0, 800, 600, 0, 0, false}, {"B", 800, 0, 800, 600, 0, 0, true}});
  if (!server.Ready()) GTEST_SKIP() << server.Why();
  int primaries = 0;
  for (const auto& s : Enumerate()) {
    MONITORINFOEXA ex{};
    ex.cbSize = sizeof ex;
    ASSERT_TRUE(GetMonitorInfoA(s.handle, &ex));
    if (ex.dwFlags & MONITORINFOF_PRIMARY) {
      ++primaries;
      EXPECT_STREQ(ex.szDevice, "B");
      EXPECT_EQ(ex.rcMonitor.left, 800);
    }
  }
  EXPECT_EQ(primaries, 1);
}

// The EDID of a monitor comes from its output on the server: none until the output has
// one, then its bytes (cut to the caller's buffer); a monitor without output has none and
// an unknown name cannot be reached.
TEST(Monitors, TheEdidOfAMonitorIsReadFromItsOutput) {
  kxtest::XvfbMonitors server({{"MAIN", 0, 0, 1024, 768, 0, 0, true}, {"SIDE", 1024, 0, 800, 600, 0, 0, false}});
  if (!server.Ready()) GTEST_SKIP() << server.Why();
  unsigned char bytes[256] = {};
  EXPECT_EQ(KxGetDisplayDeviceEDID("MAIN", bytes, sizeof bytes), 0);
  const std::vector<unsigned char> edid = kxtest::EdidBlock("MD213MG");
  ASSERT_TRUE(server.SetOutputEdid(edid));
  ASSERT_EQ(KxGetDisplayDeviceEDID("MAIN", bytes, sizeof bytes), 128);
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 128), edid);
  EXPECT_EQ(KxGetDisplayDeviceEDID("MAIN", bytes, 16), 16);
  EXPECT_EQ(KxGetDisplayDeviceEDID("SIDE", bytes, sizeof bytes), 0);
  EXPECT_EQ(KxGetDisplayDeviceEDID("NOPE", bytes, sizeof bytes), -1);
  EXPECT_EQ(KxGetDisplayDeviceEDID(nullptr, bytes, sizeof bytes), -1);
}

// The display's answer is kept for a second; a display server started (or ended) in that
// second is seen at once, since the test support's servers say so (KxForgetDisplayMonitors),
// and so is a change of DISPLAY.
TEST(Monitors, AnotherDisplayWithinTheSecondIsSeenAtOnce) {
  {
    kxtest::XvfbMonitors one({{"ONLY", 0, 0, 800, 600, 200, 150, true}});
    if (!one.Ready()) GTEST_SKIP() << one.Why();
    const auto seen = Enumerate();
    ASSERT_EQ(seen.size(), 1u);
    ExpectRect(seen[0].rect, 0, 0, 800, 600);
  }
  kxtest::XvfbMonitors two({{"LEFT", 0, 0, 640, 480, 160, 120, true}, {"RIGHT", 640, 0, 640, 480, 160, 120, false}});
  if (!two.Ready()) GTEST_SKIP() << two.Why();
  const auto seen = Enumerate();
  ASSERT_EQ(seen.size(), 2u);
  ExpectRect(seen[0].rect, 0, 0, 640, 480);
  ExpectRect(seen[1].rect, 640, 0, 1280, 480);
  // Without a display: the default monitor at once, and the display's again after it.
  const std::string display = std::getenv("DISPLAY");
  unsetenv("DISPLAY");
  const auto none = Enumerate();
  setenv("DISPLAY", display.c_str(), 1);
  ASSERT_EQ(none.size(), 1u);
  ExpectRect(none[0].rect, 0, 0, 1920, 1080);
  EXPECT_EQ(Enumerate().size(), 2u);
}
