// The monitors of the Xvfb server (two RandR monitors) as the 10-bit check sees them on
// Mesa's software renderer: no 10-bit board, a 32-bit format and no 30-bit one.
#include <testsupport/GLWindow.h>

#include <hwcanvas/COGL_MonitorsHelper.h>

#include <mfc/CDC.h>
#include <testsupport/WindowDriver.h>
#include <testsupport/XvfbMonitors.h>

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

// A record of monitor MAIN as the enumeration makes it on a board of that description.
class BoardMonitor : public COGL_MonitorCapabilities {
 public:
  explicit BoardMonitor(const char* board) {
    m_displayName = "MAIN";
    m_adapterDescription = board;
    m_vendor = COGL_MonitorsHelper::GetGraphicAdapterVendor(board);
    m_right = m_width = 1024;
    m_bottom = m_height = 768;
  }
};

// The board enumerations over what the X server gives: the board's renderer name decides
// whether it is grey-capable, the monitor's EDID from RandR gives its model (found in the
// bytes for NVIDIA boards, by the EDID's monitor name for ATI ones).
class BoardProbe : public COGL_MonitorsHelper {
 public:
  explicit BoardProbe(const char* board) : COGL_MonitorsHelper(std::vector<COGL_MonitorCapabilities>{BoardMonitor(board)}) {}
  const COGL_MonitorCapabilities& Probe() {
    MonitorMap map = GetMonitorsMap();
    if (map.begin()->second->GetVendor() == OGL_VENDOR_ATI)
      EnumerateATIDeviceCaps(map);
    else
      EnumerateNVidiaDeviceCaps(map);
    return *map.begin()->second;
  }
};

TEST_F(MonitorsGL, BoardsAndMonitorModelsComeFromTheRendererAndTheEdid) {
  ASSERT_TRUE(hwtest::SetMonitorEdid(kxtest::EdidBlock("MD213MG")));
  struct Case {
    const char* board;
    bool grey;
  };
  for (const Case& c : {Case{"NVIDIA Corporation Quadro FX 3700/PCIe/SSE2", true},
                        Case{"NVIDIA Corporation GeForce GT 570/PCIe/SSE2", false},
                        Case{"ATI Technologies Inc. ATI FireGL V7600", true},
                        Case{"ATI Technologies Inc. Radeon HD 5450", false}}) {
    SCOPED_TRACE(c.board);
    BoardProbe helper(c.board);
    const COGL_MonitorCapabilities& main = helper.Probe();
    EXPECT_EQ(main.IsGreyCapableBoard(), c.grey);
    EXPECT_EQ(main.GetMonitorModel(), "MD213MG");
    EXPECT_EQ(main.GetMonitorClass(), 1);
    EXPECT_TRUE(helper.SetUsedMonitorByCoordinates(RECT{0, 0, 1024, 768}));
    EXPECT_EQ(helper.CanDisplay10bitsOGL(), c.grey);
  }
  // A monitor of the second list, and one of no list.
  ASSERT_TRUE(hwtest::SetMonitorEdid(kxtest::EdidBlock("R31")));
  BoardProbe second("NVIDIA Corporation Quadro FX 3700/PCIe/SSE2");
  EXPECT_EQ(second.Probe().GetMonitorClass(), 2);
  ASSERT_TRUE(hwtest::SetMonitorEdid(kxtest::EdidBlock("Office 24")));
  BoardProbe none("ATI Technologies Inc. ATI FireGL V7600");
  EXPECT_EQ(none.Probe().GetMonitorModel(), "Unknown");
  EXPECT_EQ(none.Probe().GetMonitorClass(), 0);
  EXPECT_EQ(COGL_MonitorsHelper::EdidMonitorName(kxtest::EdidBlock("R31").data(), 128), "R31");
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
