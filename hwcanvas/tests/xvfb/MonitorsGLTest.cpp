// The monitors of the Xvfb server (two RandR monitors) as the 10-bit check sees them on
// Mesa's software renderer: no 10-bit board, a 32-bit format and no 30-bit one.
#include "GLWindow.h"

#include <hwcanvas/COGL_MonitorsHelper.h>

#include <mfc/CDC.h>
#include <testsupport/WindowDriver.h>

#include <gtest/gtest.h>

namespace {

class MonitorsGL : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!hwtest::ServerReady(&why)) GTEST_SKIP() << why;
    hwtest::GLWindow ensureApplication(10, 10);  // the window layer's application on this display
  }
};

TEST_F(MonitorsGL, ExtensionEntryPointsLoad) { EXPECT_EQ(COGL_ExtensionsHelper::InitializeExtensions(), 1); }

TEST_F(MonitorsGL, EnumeratesTheDesktopAndAnswersFalseHere) {
  COGL_MonitorsHelper helper;
  const auto& monitors = helper.GetMonitorsMap();
  ASSERT_EQ(monitors.size(), 2u);
  const COGL_MonitorCapabilities* main = helper.GetMonitorByDisplayName("MAIN", monitors);
  const COGL_MonitorCapabilities* side = helper.GetMonitorByDisplayName("SIDE", monitors);
  ASSERT_TRUE(main && side);
  EXPECT_TRUE(main->IsPrimary());
  EXPECT_FALSE(side->IsPrimary());
  EXPECT_EQ(side->GetLeft(), 1024);
  EXPECT_EQ(side->GetRight(), 1824);
  EXPECT_EQ(side->GetBottom(), 600);
  EXPECT_NE(main->GetAdapterDescription().find("llvmpipe"), std::string::npos) << main->GetAdapterDescription();
  EXPECT_EQ(main->GetVendor(), OGL_VENDOR_OTHER);
  EXPECT_FALSE(main->IsGreyCapableBoard());
  EXPECT_EQ(main->GetMonitorModel(), "Unknown");
  EXPECT_GT(main->GetThirtyTwoBitsPixelFormatIndex(), 0);
  EXPECT_EQ(main->GetThirtyBitsPixelFormatIndex(), -1);  // the server's screen has 24 bits
  EXPECT_FALSE(COGL_MonitorsHelper::IsMonitorSupporting10bitsOpenGL(*main));
  EXPECT_TRUE(helper.SetUsedMonitorByCoordinates(RECT{0, 0, 1024, 768}));
  EXPECT_FALSE(helper.CanDisplay10bitsOGL());
  EXPECT_EQ(helper.Get10bitsOGLDisplayVendor(), OGL_VENDOR_OTHER);
}

// The client area's centre is taken on the desktop: a small window on the right monitor
// belongs to it, although its centre in client coordinates lies on the left one.
TEST_F(MonitorsGL, HostMonitorOfAWindowIsFoundOnTheDesktop) {
  COGL_MonitorsHelper helper;
  HWND top = CreateWindowExA(0, "KxGLTop", "right", WS_POPUP, 1200, 100, 200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(top);
  HDC dc = GetDC(top);
  CDC cdc;
  cdc.Attach(dc);
  const COGL_MonitorCapabilities* host = helper.GetHostMonitorByDC(&cdc);
  ASSERT_TRUE(host);
  EXPECT_EQ(host->GetDisplayName(), "SIDE");
  cdc.Detach();
  ReleaseDC(top, dc);
  DestroyWindow(top);
  kxtest::PumpMessages();
}

}  // namespace
