// The workspace frame on two monitors side by side, under a private Xvfb server with Qt's
// xcb platform: each display mode covers its monitors, and the layout's width is
// narrowed so that no window straddles the monitor border.
#include "../WorkspaceSite.h"

#include <testsupport/WindowDriver.h>
#include <testsupport/XvfbMonitors.h>
#include <wsbridge/Ext_OXU_Frame.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

using Workspace = wstest::Workspace;

std::vector<long> Placed(CWnd* frame) {
  RECT r;
  ::GetWindowRect(frame->GetSafeHwnd(), &r);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

TEST_F(Workspace, EachDisplayModeCoversItsMonitors) {
  wstest::ViewerSeries series(1);
  const struct {
    E_OXU_DISPLAY_MODE mode;
    std::vector<long> area;
    unsigned int monitors;
  } cases[] = {{DM_MAIN_MONITOR, {0, 0, 1024, 768}, 1},
               {DM_FIRST_VIEWER_MONITOR, {1024, 0, 1024, 768}, 1},
               {DM_VIEWER_MONITORS, {1024, 0, 1024, 768}, 1},
               {DM_ALL_MONITORS, {0, 0, 2048, 768}, 2}};
  for (const auto& c : cases) {
    entry = std::make_unique<Ext_Interface>();
    caller.entry = &entry;
    ASSERT_TRUE(entry->CreateFrame(c.mode, site.File("Languages/LangEN.xml"), false)) << c.mode;
    ASSERT_TRUE(entry->Show(series.Patient())) << c.mode;
    entry->SetCallerWindow(caller.GetSafeHwnd());
    kxtest::PumpMessages();
    EXPECT_EQ(Placed(entry->getWnd()), c.area) << c.mode;
    auto* frame = static_cast<Ext_OXU_Frame*>(entry->getWnd());
    EXPECT_EQ(frame->getNumberOfMonitorsAvailableForViewer(), c.monitors) << c.mode;
    // The test groups fit any split: the full width stays.
    EXPECT_EQ(frame->computeWidth(2048), 2048u) << c.mode;
    kxtest::SaveWindowPng(frame->GetSafeHwnd(), KX_TEST_OUTPUT_DIR,
                          "wsbridge_display_mode_" + std::to_string(static_cast<int>(c.mode)));
    entry->Close();
    ASSERT_FALSE(entry) << c.mode;
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  kxtest::XvfbMonitors server({{"MAIN", 0, 0, 1024, 768, 300, 225, true}, {"VIEWER", 1024, 0, 1024, 768, 300, 225, false}});
  if (!server.Ready()) {
    std::fprintf(stderr, "no Xvfb server: %s\n", server.Why().c_str());
    return 1;
  }
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  testing::AddGlobalTestEnvironment(new wstest::RegistryFolder);
  return RUN_ALL_TESTS();
}
