// The workspace frame's menu bar: owner drawn by the skinned menu class, in the menu font
// of the frame's monitor, on the application colour of menus; its seven drop-downs with
// their layout commands; and the frame's focus, which makes advworkspace the resource
// module and goes on to the view.
#include <wsbridge/Ext_Interface.h>
#include <wsbridge/Ext_OXU_Frame.h>

#include "WorkspaceSite.h"

#include <foundation/GColor.h>
#include <foundation/GParameterSet.h>
#include <mfc/ModuleState.h>
#include <testsupport/WindowDriver.h>
#include <viewgrid/Dsp_ParameterSet.h>
#include <widgetkit/ZRMFC_MenuXP.h>

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MenuBar : public wstest::Workspace {
 protected:
  void SetUp() override {
    wstest::Workspace::SetUp();
    // The program's menu colours, the menus' own background a blue of the test's.
    const std::pair<const char*, COLORREF> colours[] = {{"cMenu", kBack},
                                                        {"cMenuText", RGB(235, 235, 235)},
                                                        {"cMenuIconBG", RGB(60, 60, 66)},
                                                        {"cHighlight", RGB(40, 90, 160)},
                                                        {"cHighlightText", RGB(255, 255, 255)},
                                                        {"cGrayText", RGB(120, 120, 120)}};
    for (const auto& [name, value] : colours) {
      const int index = FWK::GAppColor::Add(name);
      saved.push_back({index, FWK::GAppColor::Get(index)});
      FWK::GAppColor::Set(index, value);
    }
  }
  void TearDown() override {
    for (const char* monitor : {"MAIN_MONITOR", "OTHER_MONITOR"}) Dsp_ParameterSet::Instance().ClearValue(monitor);
    for (const auto& [index, value] : saved) FWK::GAppColor::Set(index, value);
    wstest::Workspace::TearDown();
  }
  // The menu settings of both kinds of monitor.
  static void MenuFont(const char* face, int size) {
    for (const char* monitor : {"MAIN_MONITOR", "OTHER_MONITOR"}) {
      auto sizes = std::make_shared<FWK::GParameterSet>();
      sizes->AddStringValue("MENU_FONT_NAME", face);
      sizes->AddIntValue("MENU_FONT_SIZE", size);
      sizes->AddIntValue("MENU_ICON_SIZE", 20);
      auto set = std::make_shared<FWK::GParameterSet>();
      set->AddParameterSetValue("MENU_CONTEXTUEL", sizes);
      Dsp_ParameterSet::Instance().ClearValue(monitor);
      Dsp_ParameterSet::Instance().AddParameterSetValue(monitor, set);
    }
  }
  Ext_OXU_Frame* Frame() { return static_cast<Ext_OXU_Frame*>(entry->getWnd()); }
  // The width of the bar's first title, "MPR", in screen pixels.
  int FirstTitleWidth() {
    RECT r{};
    EXPECT_TRUE(::GetMenuItemRect(Frame()->GetSafeHwnd(), Frame()->GetMenuBar()->GetSafeHmenu(), 0, &r));
    return r.right - r.left;
  }
  static constexpr COLORREF kBack = RGB(30, 60, 120);
  std::vector<std::pair<int, COLORREF>> saved;
};

TEST_F(MenuBar, IsOwnerDrawnInTheMonitorsMenuFontOnTheMenuColour) {
  wstest::ViewerSeries series(8, 64);
  std::vector<int> widths;
  for (int size : {10, 24}) {
    SCOPED_TRACE(size);
    MenuFont("DejaVu Sans", size);
    ASSERT_TRUE(Open(series));
    kxtest::PumpMessages();
    ZRMFC_MenuXP* bar = Frame()->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(::GetMenu(Frame()->GetSafeHwnd()), bar->GetSafeHmenu());
    // Seven drop-downs, each title drawn by the menu class.
    ASSERT_EQ(bar->GetMenuItemCount(), 7u);
    const std::vector<std::vector<UINT>> commands = {{32774, 32788, 32773}, {32777, 32781},
                                                     {32803, 32800, 32804, 32801, 32802},
                                                     {32778, 32799, 32780, 32783, 0, 32797, 32798},
                                                     {32776, 32805, 32806}, {32796}, {32807}};
    for (UINT i = 0; i < 7; ++i) {
      MENUITEMINFO item{};
      item.cbSize = sizeof item;
      item.fMask = MIIM_FTYPE;
      ASSERT_TRUE(::GetMenuItemInfo(bar->GetSafeHmenu(), i, TRUE, &item)) << i;
      EXPECT_TRUE(item.fType & MFT_OWNERDRAW) << i;
      HMENU popup = ::GetSubMenu(bar->GetSafeHmenu(), static_cast<int>(i));
      ASSERT_NE(popup, nullptr) << i;
      ASSERT_EQ(static_cast<size_t>(::GetMenuItemCount(popup)), commands[i].size()) << i;
      for (size_t k = 0; k < commands[i].size(); ++k) {
        EXPECT_TRUE(::GetMenuState(popup, static_cast<UINT>(k), MF_BYPOSITION) & MF_OWNERDRAW) << i << " " << k;
        if (commands[i][k]) {
          EXPECT_EQ(::GetMenuItemID(popup, static_cast<int>(k)), commands[i][k]) << i << " " << k;
        }
      }
    }
    // Without the MPR export flag, "New MPR Series" is greyed, the others not.
    EXPECT_TRUE(::GetMenuState(bar->GetSafeHmenu(), 32776, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(::GetMenuState(bar->GetSafeHmenu(), 32805, MF_BYCOMMAND) & MF_GRAYED);
    // The bar's background is the menu colour.
    MENUINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIM_BACKGROUND;
    ASSERT_TRUE(::GetMenuInfo(bar->GetSafeHmenu(), &info));
    ASSERT_NE(info.hbrBack, nullptr);
    widths.push_back(FirstTitleWidth());

    // What the user sees: the bar's right end, past the last title, in the menu colour.
    ::DrawMenuBar(Frame()->GetSafeHwnd());
    kxtest::PumpMessages();
    const std::string png = kxtest::SaveWindowPng(Frame()->GetSafeHwnd(), KX_TEST_OUTPUT_DIR,
                                                  "wsbridge_menu_bar_font_" + std::to_string(size));
    const QImage shot = kxtest::WindowImage(Frame()->GetSafeHwnd());
    RECT last{}, window{};
    ASSERT_TRUE(::GetMenuItemRect(Frame()->GetSafeHwnd(), bar->GetSafeHmenu(), 6, &last));
    ::GetWindowRect(Frame()->GetSafeHwnd(), &window);
    const int x = last.right - window.left + 40, y = (last.top + last.bottom) / 2 - window.top;
    ASSERT_LT(x, shot.width());
    const QRgb pixel = shot.pixel(x, y);
    EXPECT_EQ(RGB(qRed(pixel), qGreen(pixel), qBlue(pixel)), kBack) << png;
    entry->Close();
    ASSERT_FALSE(entry);
  }
  // The larger menu font makes the titles wider.
  EXPECT_GT(widths[1], widths[0] + 10) << widths[0] << " " << widths[1];
}

TEST_F(MenuBar, TheFramesFocusMakesAdvworkspaceTheResourceModuleAndGoesToTheView) {
  wstest::ViewerSeries series(8, 64);
  ASSERT_TRUE(Open(series));
  HINSTANCE before = AfxGetResourceHandle();
  AfxSetResourceHandle(nullptr);
  ::SetFocus(Frame()->GetSafeHwnd());
  kxtest::PumpMessages();
  EXPECT_EQ(AfxGetResourceHandle(), ::GetModuleHandleA("advworkspace"));
  // The focus goes on to the view (the wheel reaches the focus window).
  EXPECT_EQ(::GetFocus(), View()->GetSafeHwnd());
  AfxSetResourceHandle(before);
  entry->Close();
}

}  // namespace
