// The workspace frame on two monitors side by side (a 1024-pixel main monitor, a
// 1920-pixel viewing one), under a private Xvfb server with Qt's xcb platform: each
// display mode covers its monitors, the layout's width is narrowed so that no window
// straddles the monitor border, and the toolbar's thickness text reads whole on both
// widths (the one-screen toolbar on the first, the two-screen one on the second).
#include "../WorkspaceSite.h"

#include <testsupport/WindowDriver.h>
#include <testsupport/XvfbMonitors.h>
#include <viewgrid/Dsp_Interaction.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>
#include <wsbridge/Ext_OXU_Frame.h>
#include <wsbridge/Ext_OXU_View.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
               {DM_FIRST_VIEWER_MONITOR, {1024, 0, 1920, 1080}, 1},
               {DM_VIEWER_MONITORS, {1024, 0, 1920, 1080}, 1},
               // The union stops at the first monitor of another size.
               {DM_ALL_MONITORS, {0, 0, 1024, 768}, 2}};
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

// A thickness the appliers answer with (thousandths of a millimetre).
class ThicknessAnswer : public Dsp_QueryIntValue {
 public:
  explicit ThicknessAnswer(int value) : Dsp_QueryIntValue("ACTION_THICKNESS") {
    m_available = true;
    m_value = value;
  }
};

TEST_F(Workspace, TheThicknessTextReadsWholeOnBothWidths) {
  wstest::ViewerSeries series(1);
  const struct {
    E_OXU_DISPLAY_MODE mode;
    int width, height;
  } cases[] = {{DM_MAIN_MONITOR, 1024, 96}, {DM_FIRST_VIEWER_MONITOR, 1920, 102}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    entry = std::make_unique<Ext_Interface>();
    caller.entry = &entry;
    ASSERT_TRUE(entry->CreateFrame(c.mode, site.File("Languages/LangEN.xml"), false));
    ASSERT_TRUE(entry->Show(series.Patient()));
    entry->SetCallerWindow(caller.GetSafeHwnd());
    auto* frame = static_cast<Ext_OXU_Frame*>(entry->getWnd());
    ZRMFC_VarnToolBarSection* toolbar = frame->GetToolbar();
    EXPECT_EQ(toolbar->o_GetHeight(), c.height);
    // An MPR window active: its section shows the thickness text, 8.66 mm.
    frame->Notify("", "class MPR_Window");
    ThicknessAnswer answer(8660);
    auto* view = dynamic_cast<Ext_OXU_View*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    view->UpdateTextNextToSlider("ACTION_THICKNESS", &answer);
    kxtest::PumpMessages();
    std::wstring text;
    ASSERT_TRUE(toolbar->o_GetStaticText(13014, text));
    HWND label = ::GetDlgItem(toolbar->GetSafeHwnd(), 13014);
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(::IsWindowVisible(label));
    char shown[128] = {};
    ::GetWindowTextA(label, shown, sizeof shown);
    EXPECT_STREQ(shown, "Thickness 8.66 mm");
    // The whole text fits the label in the label's own font.
    RECT box{};
    ::GetClientRect(label, &box);
    HDC dc = ::GetDC(label);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(label, WM_GETFONT, 0, 0)));
    SIZE extent{};
    ::GetTextExtentPoint32(dc, shown, static_cast<int>(std::strlen(shown)), &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(label, dc);
    EXPECT_LE(extent.cx, box.right - box.left) << "the label is " << box.right - box.left << " pixels wide";
    EXPECT_LE(extent.cy, box.bottom - box.top);
    ::RedrawWindow(toolbar->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    kxtest::PumpMessages();
    kxtest::SaveWindowPng(toolbar->GetSafeHwnd(), KX_TEST_OUTPUT_DIR,
                          "wsbridge_thickness_text_" + std::to_string(c.width));
    entry->Close();
    ASSERT_FALSE(entry);
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  kxtest::XvfbMonitors server(
      {{"MAIN", 0, 0, 1024, 768, 300, 225, true}, {"VIEWER", 1024, 0, 1920, 1080, 520, 290, false}});
  if (!server.Ready()) {
    std::fprintf(stderr, "no Xvfb server: %s\n", server.Why().c_str());
    return 1;
  }
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  testing::AddGlobalTestEnvironment(new wstest::RegistryFolder);
  return RUN_ALL_TESTS();
}
