// The icon box and the colour controls on real windows: grid layout by the box's rules,
// selection by a click through the real input path and by message, scrolling, the colour
// swatch and its data exchange, and the blinking static.
#include <testsupport/SkinFixture.h>

#include <widgetkit/ZRMFC_IconBox.h>

#include <mfcui/afxwin.h>
#include <testsupport/WindowDriver.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class Parent : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> commands;
  std::vector<WPARAM> blinks;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.emplace_back(wParam, lParam);
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_APP + 9) blinks.push_back(wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class ColorControls : public ::testing::Test {
 protected:
  void SetUp() override {
    kxtest::SetDarkScheme();
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400, nullptr,
                                nullptr));
    const char* names[] = {"cBtnFace", "cWindow", "cHighlight", "cMenu", "cGrayText", "cBtnText", "", "cMenuText"};
    for (const char* n : names) {
      auto c = std::make_unique<FWK::GColor>();
      c->m_name = n;
      c->m_value = FWK::GAppColor::Get(FWK::GAppColor::Add(n[0] ? n : "cWindowFrame"));
      colours.push_back(std::move(c));
    }
  }
  void TearDown() override { parent.DestroyWindow(); }
  Parent parent;
  std::vector<std::unique_ptr<FWK::GColor>> colours;
};

TEST_F(ColorControls, AVerticalBoxLaysOutItsIconsAndSelectsByClick) {
  ZRMFC_IconBox box;
  ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, RECT{10, 10, 310, 250}, &parent, 77));
  EXPECT_TRUE(box.IsVertical()) << "both scroll styles: vertical";
  box.SetClassIconWnd(RUNTIME_CLASS(ZRMFC_ColorBoxWnd));
  box.SetRatioIcon(4, 1);
  box.SetNbMinLines(1);
  box.SetNbMaxLines(2);
  for (auto& c : colours) ASSERT_TRUE(box.Add(c.get()));
  EXPECT_EQ(8, box.GetCount());
  // 300 wide: one column of 300 x 75 makes 8 rows of 600 > 240; the height then gives
  // 30 x 120 icons, and 300 / 120 = 2 columns differ from 1; two columns: 150 x 37, 4 rows fit.
  EXPECT_EQ(2u, box.GetColumns());
  EXPECT_EQ(150, box.GetIconWidth());
  EXPECT_EQ(37, box.GetIconHeight());
  EXPECT_FALSE(box.IsScrollBarVisible());
  for (int i = 0; i < box.GetCount(); ++i) {
    RECT r;
    box.GetIcon(i)->GetWindowRect(&r);
    box.ScreenToClient(&r);
    EXPECT_EQ((i % 2) * 150, r.left) << i;
    EXPECT_EQ((i / 2) * 37, r.top) << i;
  }
  kxtest::PumpMessages();
  kxtest::SaveWindowPng(parent.m_hWnd, kxtest::PictureFolder(), "colour_box");
  // A click on the fourth icon's text selects it and notifies the parent.
  ZRMFC_IconWnd* fourth = box.GetIcon(3);
  kxtest::Click(fourth->m_hWnd, POINT{120, 18});
  kxtest::PumpMessages();
  EXPECT_EQ(3, static_cast<int>(box.SendMessage(ZRMFC_IB_GETCURSEL)));
  EXPECT_EQ(colours[3].get(), box.GetCurSel());
  EXPECT_TRUE(fourth->HaveState(ZRMFC_IconWnd::STATE_SELECTED));
  ASSERT_EQ(1u, parent.commands.size());
  EXPECT_EQ(MAKEWPARAM(77, 1), parent.commands[0].first);
  // Silently by index; then an object that is not in the box clears the selection.
  box.SendMessage(ZRMFC_IB_SETCURSEL, 1, 0);
  EXPECT_EQ(1, static_cast<int>(box.SendMessage(ZRMFC_IB_GETCURSEL)));
  EXPECT_FALSE(fourth->HaveState(ZRMFC_IconWnd::STATE_SELECTED));
  FWK::GColor stranger;
  box.SendMessage(ZRMFC_IB_SETCURSEL, reinterpret_cast<WPARAM>(&stranger), 1);
  EXPECT_EQ(-1, static_cast<int>(box.SendMessage(ZRMFC_IB_GETCURSEL)));
  EXPECT_FALSE(box.GetIcon(1)->HaveState(ZRMFC_IconWnd::STATE_SELECTED));
  box.Remove(colours[0].get());
  EXPECT_EQ(7, box.GetCount());
  EXPECT_EQ(-1, box.IndexOf(colours[0].get()));
  box.DestroyWindow();
}

TEST_F(ColorControls, AHorizontalBoxScrollsWhenEvenTheMaximumLinesCannotHoldIt) {
  ZRMFC_IconBox box;
  ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | WS_HSCROLL, RECT{0, 0, 60, 90}, &parent, 78));
  EXPECT_FALSE(box.IsVertical());
  box.SetClassIconWnd(RUNTIME_CLASS(ZRMFC_IconWnd));
  box.SetNbMinLines(2);
  box.SetNbMaxLines(3);
  for (int i = 0; i < 4; ++i) box.Add(colours[static_cast<size_t>(i)].get());
  EXPECT_FALSE(box.IsScrollBarVisible()) << "3 lines of 30 x 30 hold 3 x 2";
  for (size_t i = 4; i < colours.size(); ++i) box.Add(colours[i].get());
  EXPECT_TRUE(box.IsScrollBarVisible());
  EXPECT_EQ((90 - GetSystemMetrics(SM_CYHSCROLL)) / 3, box.GetIconHeight());
  EXPECT_EQ(3u, box.GetColumns());  // ceiling(8 / 3)
  // Line steps of at most 10 pixels; nothing to the left of 0.
  box.SendMessage(WM_HSCROLL, SB_LINEUP);
  EXPECT_EQ(0, box.GetScrollPos(SB_HORZ));
  box.SendMessage(WM_HSCROLL, SB_LINEDOWN);
  EXPECT_EQ(10, box.GetScrollPos(SB_HORZ));
  RECT r;
  box.GetIcon(0)->GetWindowRect(&r);
  box.ScreenToClient(&r);
  EXPECT_EQ(-10, r.left);
  box.DestroyWindow();
}

TEST_F(ColorControls, TheSwatchExchangesAndPaintsItsColour) {
  ZRMFC_StaticColor swatch;
  ASSERT_TRUE(swatch.Create("", WS_CHILD | WS_VISIBLE, RECT{0, 0, 20, 20}, &parent, 55));
  EXPECT_EQ(0xFFFFFFu, swatch.GetColor());
  COLORREF value = RGB(10, 200, 30);
  {
    CDataExchange load(&parent, FALSE);
    DDX_Color(&load, 55, value);
  }
  EXPECT_EQ(RGB(10, 200, 30), swatch.GetColor());
  swatch.UpdateWindow();
  const std::vector<uint32_t> px = kxtest::ClientPixels(swatch.m_hWnd);
  EXPECT_EQ(0x0AC81Eu, px[10 * 20 + 10]);  // 0x00RRGGBB
  swatch.SetColor(RGB(1, 2, 3));
  COLORREF saved = 0;
  CDataExchange save(&parent, TRUE);
  DDX_Color(&save, 55, saved);
  EXPECT_EQ(RGB(1, 2, 3), saved);
  swatch.DestroyWindow();
}

TEST_F(ColorControls, TheBlinkingStaticFlipsItsPhasesAndNotifies) {
  ZRMFC_StaticTextColor text;
  ASSERT_TRUE(text.Create("Alarm", WS_CHILD | WS_VISIBLE, RECT{0, 0, 80, 20}, &parent, 66));
  text.SetBlinkTextColors(RGB(255, 0, 0), RGB(0, 0, 255));
  text.EnableNotify(&parent, WM_APP + 9);
  text.StartTextBlink(TRUE, 1);
  EXPECT_EQ(1u, text.GetTimerId());
  text.SendMessage(WM_TIMER, 1);
  EXPECT_EQ(1, text.GetTextPhase());
  text.StartBkBlink(TRUE, 2);  // restarts the shared timer; the text keeps blinking
  text.SendMessage(WM_TIMER, 1);
  EXPECT_EQ(0, text.GetTextPhase());
  EXPECT_EQ(1, text.GetBkPhase());
  text.SendMessage(WM_TIMER, 5);  // another timer: default handling only
  EXPECT_EQ(1, text.GetBkPhase());
  kxtest::PumpMessages();
  ASSERT_EQ(2u, parent.blinks.size());  // each tick with a phase at 1
  EXPECT_EQ(66u, parent.blinks[0]);
  // The colours answered to the parent's colour request follow the phases.
  CClientDC dc(&text);
  AFX_CTLCOLOR cc{text.m_hWnd, dc.GetSafeHdc(), 6 /* static */};
  LRESULT brush = 0;
  text.SendMessage(WM_CTLCOLOR + WM_REFLECT_BASE, 0, reinterpret_cast<LPARAM>(&cc));
  (void)brush;
  EXPECT_EQ(RGB(255, 0, 0), dc.GetTextColor());  // text phase 0
  text.StartTextBlink(FALSE, 0);
  text.SetTextColor(0xFFFFFFFF);
  EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), text.GetTextColor());
  text.DestroyWindow();
}

}  // namespace
