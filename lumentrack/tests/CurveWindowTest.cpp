// The curve window of the analysis step beside the graph window, on the stenosed
// CT-angiography phantom, driven by the real mouse offscreen: the key point's line dragged
// in the panorama moves the section in both views, a double click on the graph moves it
// there, a horizontal drag turns the panorama, the stenosis lines follow the mode, the
// wheel's steps, the vessel windowing and the branch side of a three-point analysis.
#include <lumentrack/VA_CurveWndManager.h>
#include <lumentrack/VA_GE_CrossReference.h>
#include <lumentrack/VA_GraphWndManager.h>
#include <lumentrack/VA_MPR_GrpManager.h>
#include <lumentrack/VA_MenuFactory.h>

#include <raycaster/Vol_DataStruct.h>
#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_Multithread.h>
#include <reslicer/MPR_Window.h>
#include <shapekit/GE_Controls.h>
#include <testsupport/CtAngioPhantom.h>
#include <testsupport/WindowDriver.h>
#include <viewgrid/Dsp_Command.h>

#include "MenuEntries.h"
#include "PhantomVessel.h"
#include "WindowTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using kxtest::CtAngioPhantom;

class VACurveWindow : public ::testing::Test {
 protected:
  static constexpr int kW = 600, kH = 400;
  void SetUp() override {
    phantom = std::make_unique<CtAngioPhantom>(5.0f, 11, true);
    auto v = vatest::Search(phantom->vol.get(), {CtAngioPhantom::Axis(CtAngioPhantom::kZ0), CtAngioPhantom::Axis(CtAngioPhantom::kZ1)});
    ASSERT_EQ(v.size(), 1u);
    ASSERT_TRUE(host.CreateEx(0, nullptr, "vessel", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, nullptr, nullptr));
    root = std::make_shared<Vol_RootManager>();
    group = std::make_shared<vatest::Group>();
    root->AddManager(group);
    root->SetCWnd(&host);
    host.root = root.get();
    VA_BaseParams& p = P();
    p.m_vessels[0] = v[0];
    p.m_vesselCount = 1;
    p.m_step = 2;
    p.m_points[0] = CtAngioPhantom::Axis(CtAngioPhantom::kZ0);
    p.m_points[1] = CtAngioPhantom::Axis(CtAngioPhantom::kZ1);
    p.m_intensities[0] = 300;
    mpr = std::make_shared<VA_MPR_GrpManager>();
    curve = std::make_shared<VA_CurveWndManager>();
    graph = std::make_shared<VA_GraphWndManager>();
    const int half = Dsp_Layout::kSpan / 2;
    mpr->GetLayout()->SetRelativeRect(TI_Rect(0, 0, half, Dsp_Layout::kSpan));
    curve->GetLayout()->SetRectEntire();
    graph->GetLayout()->SetRelativeRect(TI_Rect(half, 0, half, Dsp_Layout::kSpan));
    Vol_DataStruct data;
    data.SetVolData(phantom->vol.get());
    mpr->SetDataStruct(0, &data);
    group->SetDataStruct(0, &data);
    group->AddManager(mpr);
    mpr->AddManager(curve);
    group->AddManager(graph);
    root->CalculateRect(TI_Rect(0, 0, kW, kH));
    root->Initialize();
  }
  void TearDown() override {
    TI_Multithread().StopBackgroundWait(0);
    root.reset();
    group.reset();
    mpr.reset();
    curve.reset();
    graph.reset();
    host.DestroyWindow();
    TI_Multithread().SetInterruptRequest(false);
  }
  VA_BaseParams& P() { return *group->GetVACommonParams(); }
  Dsp_Window* CurveWnd() { return curve->GetWindow(); }
  Dsp_Window* GraphWnd() { return graph->GetWindow(); }
  bool Settle() { return vatest::SettleWindows(*root, {CurveWnd(), GraphWnd()}); }
  // The height inside a window's element area (client less frame) of a position.
  static int RowOf(Dsp_Window* w, float pos) {
    return w->GetBorderWidth() + static_cast<int>(pos * static_cast<float>(w->GetRaster()->height) + 0.5f);
  }
  void Png(Dsp_Window* w, const std::string& name) {
    kxtest::SaveWindowPng(w->GetSafeHwnd(), KX_TEST_OUTPUT_DIR, "lumentrack_" + name);
  }

  std::unique_ptr<CtAngioPhantom> phantom;
  vatest::Host host;
  std::shared_ptr<Vol_RootManager> root;
  std::shared_ptr<vatest::Group> group;
  std::shared_ptr<VA_MPR_GrpManager> mpr;
  std::shared_ptr<VA_CurveWndManager> curve;
  std::shared_ptr<VA_GraphWndManager> graph;
};

TEST_F(VACurveWindow, StartsInPanoramicRotationWithTheKeyLineAndTheVesselWindowing) {
  ASSERT_NE(CurveWnd(), nullptr);
  EXPECT_EQ(curve->GetInitiallyActivePriority(), 1500);
  EXPECT_EQ(curve->GetMode(), MPR_Mode_RotationY);
  EXPECT_EQ(curve->GetMPRParams()->GetPanoramicZoomType(), 1);
  EXPECT_TRUE(curve->GetMPRParams()->GetFixedPanoramicOrientation());
  EXPECT_EQ(curve->GetMPRParams()->GetWindowWidth(), 800);
  EXPECT_EQ(curve->GetMPRParams()->GetWindowCentre(), 300);
  ASSERT_TRUE(Settle());
  ASSERT_NE(curve->GetLine(VA_KEY_POINT), nullptr);
  EXPECT_EQ(curve->GetLine(VA_STENOSIS_BEGIN), nullptr);
  EXPECT_EQ(curve->GetBranchMenu(), nullptr);
  EXPECT_NE(graph->GetLine(VA_KEY_POINT), nullptr);
  // The applier of the vessel's panorama: no branch to switch to with one vessel.
  EXPECT_FALSE(curve->GetApplier()->IsFunctionalityAvailable("ACTION_SWITCH_ILIAC"));
  Png(CurveWnd(), "curve");
  // A reset of the windowing comes back to the vessel's, whatever was set.
  curve->SetWindowing(40, 400, false);
  Dsp_Command reset(Dsp_FamilyFramework, Dsp_CmdResetWindowing);
  EXPECT_TRUE(curve->InterpretCommand(&reset, false));
  EXPECT_EQ(curve->GetMPRParams()->GetWindowWidth(), 800);
}

TEST_F(VACurveWindow, DraggingTheKeyLineMovesTheSectionInBothViews) {
  P().m_sharedPos = 0.5f;
  ASSERT_TRUE(Settle());
  HWND h = CurveWnd()->GetSafeHwnd();
  const int x = CurveWnd()->GetRaster()->width / 4;
  const int from = RowOf(CurveWnd(), 0.5f);
  const int to = RowOf(CurveWnd(), 0.3f);
  // The pointer comes in first: the window takes the focus.
  kxtest::MouseMove(h, POINT{x + 10, from + 30});
  kxtest::MousePress(h, POINT{x, from});
  kxtest::MouseMove(h, POINT{x, from - 5});
  kxtest::MouseMove(h, POINT{x, to});
  kxtest::MouseRelease(h, POINT{x, to});
  EXPECT_NEAR(static_cast<float>(P().m_sharedPos), 0.3f, 0.02f);
  EXPECT_NEAR(*P().GetSection(VA_KEY_POINT)->GetFracPos(), 0.3f, 0.02f);
  ASSERT_TRUE(Settle());
  // The graph's key line (red) now stands at the new height, and no more at the old one.
  EXPECT_GT(vatest::CountInRowIf(GraphWnd(), RowOf(GraphWnd(), static_cast<float>(P().m_sharedPos)), vatest::Reddish), 100);
  EXPECT_LT(vatest::CountInRowIf(GraphWnd(), RowOf(GraphWnd(), 0.5f), vatest::Reddish), 10);
  Png(CurveWnd(), "curve_dragged");
  Png(GraphWnd(), "graph_beside_curve");

  // A double click on the graph moves the section to the clicked height.
  const int y = RowOf(GraphWnd(), 0.8f);
  kxtest::DoubleClick(GraphWnd()->GetSafeHwnd(), POINT{40, y});
  EXPECT_NEAR(static_cast<float>(P().m_sharedPos), 0.8f, 0.02f);
}

TEST_F(VACurveWindow, AHorizontalDragTurnsThePanoramaAboutTheCentreLine) {
  ASSERT_TRUE(Settle());
  TI_BSpline* line = P().GetCurrentVessel()->GetCenterLine();
  const float before = line->GetAngle();
  const float pos = static_cast<float>(P().m_sharedPos);
  HWND h = CurveWnd()->GetSafeHwnd();
  // Away from the key line.
  const int y = RowOf(CurveWnd(), pos < 0.5f ? 0.85f : 0.15f);
  kxtest::MouseMove(h, POINT{30, y + 10});
  kxtest::MousePress(h, POINT{40, y});
  kxtest::MouseMove(h, POINT{45, y});
  kxtest::MouseMove(h, POINT{90, y});
  kxtest::MouseRelease(h, POINT{90, y});
  EXPECT_NEAR(line->GetAngle() - before, 0.5f, 0.06f);
  auto* curveLine = dynamic_cast<TI_BSpline*>(curve->GetMPRParams()->GetCurve().get());
  ASSERT_NE(curveLine, nullptr);
  EXPECT_NEAR(curveLine->GetAngle(), line->GetAngle(), 1e-5f);
  // The section did not move.
  EXPECT_FLOAT_EQ(static_cast<float>(P().m_sharedPos), pos);
  ASSERT_TRUE(Settle());
  Png(CurveWnd(), "curve_turned");
}

TEST_F(VACurveWindow, StenosisLinesFollowTheModeAndTheWheelStepsTheSection) {
  ASSERT_TRUE(Settle());
  group->ToggleStenosis();
  for (VA_Point_Type t : {VA_STENOSIS_BEGIN, VA_STENOSIS_END}) {
    EXPECT_NE(curve->GetLine(t), nullptr);
    EXPECT_NE(graph->GetLine(t), nullptr);
  }
  ASSERT_TRUE(Settle());
  Png(CurveWnd(), "curve_stenosis");
  Png(GraphWnd(), "graph_stenosis");
  group->ToggleStenosis();
  for (VA_Point_Type t : {VA_STENOSIS_BEGIN, VA_STENOSIS_END}) {
    EXPECT_EQ(curve->GetLine(t), nullptr);
    EXPECT_EQ(graph->GetLine(t), nullptr);
  }
  EXPECT_NE(curve->GetLine(VA_KEY_POINT), nullptr);

  struct Case {
    float start;
    int step;
    float end;
  };
  for (const Case& c : {Case{0.0005f, 120, 0.0f}, Case{0.0005f, -120, 0.0125f}, Case{0.5f, 120, 0.488f}, Case{0.999f, -120, 1.0f}}) {
    P().m_sharedPos = c.start;
    curve->MoveParallel(c.step);
    EXPECT_NEAR(static_cast<float>(P().m_sharedPos), c.end, 1e-5f) << c.start << " " << c.step;
  }
}

TEST_F(VACurveWindow, TheMenusEntriesReachTheirActions) {
  vatest::DescribeButtons();
  ASSERT_TRUE(Settle());
  // A click makes the curve window the active one: the "active" actions go its way.
  HWND h = CurveWnd()->GetSafeHwnd();
  const POINT at{40, RowOf(CurveWnd(), static_cast<float>(P().m_sharedPos) < 0.5f ? 0.85f : 0.15f)};
  kxtest::MouseMove(h, POINT{at.x + 5, at.y + 5});
  kxtest::Click(h, at);
  ASSERT_TRUE(CurveWnd()->IsActive());
  VA_Curve_MenuFactory factory;
  factory.SetWndManager(curve.get());
  ZRMFC_MenuXP menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  ASSERT_TRUE(factory.BuildMenu(&menu));
  const std::vector<std::string> entries = vatest::Entries(&menu);
  auto fire = [&](const char* action) {
    EXPECT_NE(std::find(entries.begin(), entries.end(), action), entries.end()) << action;
    return Dsp_MenuFactory::ApplyButtonAction(curve.get(), static_cast<unsigned>(RC_Library::Button(action).id));
  };
  // The stenosis entry: the mode, its lines in the panorama and the graph.
  ASSERT_TRUE(fire("ACTION_ADD_STENOSIS"));
  EXPECT_TRUE(P().m_stenosisMode);
  EXPECT_NE(curve->GetLine(VA_STENOSIS_BEGIN), nullptr);
  EXPECT_NE(graph->GetLine(VA_STENOSIS_END), nullptr);
  // The panoramic rotation entry: the mode of the window.
  curve->SetMode(MPR_Mode_Scroll);
  ASSERT_TRUE(fire("ACTION_ROTATION_Y"));
  EXPECT_EQ(curve->GetMode(), MPR_Mode_RotationY);
  // The iliac switch reaches the window, which has no second branch: nothing changes.
  ASSERT_TRUE(fire("ACTION_SWITCH_ILIAC"));
  EXPECT_EQ(P().m_currentVessel, 0);
  ASSERT_TRUE(fire("ACTION_ADD_STENOSIS"));
  EXPECT_FALSE(P().m_stenosisMode);
  EXPECT_EQ(curve->GetLine(VA_STENOSIS_BEGIN), nullptr);
}

TEST(VACurveBranch, SideOfTheCurrentVesselFromTheFirstTwoPoints) {
  auto group = std::make_shared<vatest::Group>();
  auto mpr = std::make_shared<VA_MPR_GrpManager>();
  auto curve = std::make_shared<VA_CurveWndManager>();
  group->AddManager(mpr);
  mpr->AddManager(curve);
  VA_BaseParams& p = *group->GetVACommonParams();
  p.m_vesselCount = 2;
  p.m_points[0] = TI_3Vec(10.0f, 0.0f, 0.0f);
  p.m_points[1] = TI_3Vec(30.0f, 0.0f, 50.0f);
  p.m_currentVessel = 0;
  EXPECT_EQ(curve->GetBranchSide(), 1);  // "Left"
  p.m_currentVessel = 1;
  EXPECT_EQ(curve->GetBranchSide(), 0);  // "Right"
  p.m_points[1] = TI_3Vec(5.0f, 0.0f, 50.0f);
  EXPECT_EQ(curve->GetBranchSide(), 1);
}

}  // namespace
