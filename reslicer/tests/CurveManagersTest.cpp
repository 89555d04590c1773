// The sectional and curved window managers in an MPR layout built by the MPR factory, on
// the helical tube, with the curve drawn along the tube: the wheel moves the section along
// the curve and shifts the curve sideways, the para modes and fits through the appliers,
// the reference point followed both ways, and the drags of the main window (turn, scroll,
// thicken) through the real input path.
#include "WindowRig.h"

#include <reslicer/MPR_Applier.h>
#include <reslicer/MPR_Commands.h>
#include <reslicer/MPR_CurveWindow.h>
#include <reslicer/MPR_CurveWndManager.h>
#include <reslicer/MPR_GrpManager.h>
#include <reslicer/MPR_ManagerFactory.h>
#include <reslicer/MPR_GE.h>
#include <reslicer/MPR_RPL_SectionalStage.h>
#include <reslicer/MPR_SectionalWindow.h>
#include <reslicer/MPR_SectionalWndManager.h>

#include <raycaster/Vol_DataStruct.h>
#include <raycaster/Vol_GE.h>

#include <rastercore/TI_Spline.h>
#include <shapekit/GE_Controls.h>

#include <testsupport/HeldPass.h>
#include <testsupport/NoInterruptLeft.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace mprtest;

constexpr int kW = 240, kH = 200;

class CurveManagers : public ::testing::Test {
 protected:
  void SetUp() override {
    volume = HelixTube();
    ASSERT_TRUE(host.CreateEx(0, nullptr, "mpr", WS_POPUP | WS_VISIBLE, 0, 0, 3 * kW, kH, nullptr, nullptr));
    root = std::make_shared<Vol_RootManager>();
    host.root = root.get();
    root->SetCWnd(&host);
    MPR_ManagerFactory factory;
    group = std::dynamic_pointer_cast<MPR_GrpManager>(factory.CreateManager("Grp"));
    root->AddManager(group);
    const char* types[] = {"Main", "Curve", "Sectional"};
    for (int i = 0; i < 3; ++i) {
      auto m = std::dynamic_pointer_cast<MPR_WndManager>(factory.CreateManager(types[i]));
      ASSERT_NE(m, nullptr) << types[i];
      std::string name = types[i];
      m->SetType(&name);
      m->GetLayout()->SetRelativeRect(TI_Rect(i * Dsp_Layout::kSpan / 3, 0, Dsp_Layout::kSpan / 3, Dsp_Layout::kSpan));
      group->AddManager(m);
      managers.push_back(m);
    }
    static_cast<Vol_DataStruct*>(group->GetDataStruct(0))->SetVolData(volume.get());
    root->CalculateRect(TI_Rect(0, 0, 3 * kW, kH));
    root->Initialize();
    main = managers[0].get();
    curve = dynamic_cast<MPR_CurveWndManager*>(managers[1].get());
    sectional = dynamic_cast<MPR_SectionalWndManager*>(managers[2].get());
    ASSERT_NE(curve, nullptr);
    ASSERT_NE(sectional, nullptr);
    // The curve along the tube, in the group's curve (every window shares that object).
    MPR_Params& g = *group->GetMPRParams();
    ASSERT_NE(g.GetDrawnCurve(), nullptr);
    const std::shared_ptr<TI_Spline> helix = HelixCurve(33);
    for (int i = 0; i < helix->GetNVertices(); ++i) {
      const float* v = helix->GetVertex(i);
      g.GetDrawnCurve()->AddVertex(v[0], v[1], v[2]);
    }
    g.GetDrawnCurve()->SetNormal(TI_3Vec(0, 0, 1));
    g.GetDrawnCurve()->Update();
    g.CurveID().Invalidate();
    g.SetWindowing(500, 1000, false);
    for (auto& m : managers) m->DownCopyParams();
    ASSERT_TRUE(Settle());
  }
  void TearDown() override {
    TI_Multithread().StopBackgroundWait(0);  // no pass may still be drawing the tree
    managers.clear();
    group.reset();
    root.reset();
    host.DestroyWindow();
    TI_Multithread().SetInterruptRequest(false);
  }
  bool Settle() {
    std::vector<MPR_Window*> windows;
    for (auto& m : managers) windows.push_back(m->GetMPRWindow());
    return SettleWindows(*root, windows);
  }
  std::string Png(MPR_WndManager* m, const std::string& name) {
    return kxtest::SaveWindowPng(m->GetWindow()->GetSafeHwnd(), KX_TEST_OUTPUT_DIR, "reslicer_managers_" + name);
  }
  HWND Hwnd(MPR_WndManager* m) { return m->GetWindow()->GetSafeHwnd(); }
  // The mode as the toolbar sets it: the pass that may still be drawing ends first, as
  // the user-interface input does before it changes anything.
  void SetMode(MPR_WndManager* m, int mode) {
    m->GetWindow()->GetBackground().StopBackgroundWait(0);
    m->SetMode(mode);
  }

  std::unique_ptr<TI_VolData> volume;
  RigHost host;
  std::shared_ptr<Vol_RootManager> root;
  std::shared_ptr<MPR_GrpManager> group;
  std::vector<std::shared_ptr<MPR_WndManager>> managers;
  MPR_WndManager* main = nullptr;
  MPR_CurveWndManager* curve = nullptr;
  MPR_SectionalWndManager* sectional = nullptr;
};

TEST_F(CurveManagers, TheCurvedAndSectionalViewsShowTheirSlabOnAThicknessButton) {
  struct Case {
    MPR_WndManager* manager;
    float expected;
  };
  MPR_Params& g = *group->GetMPRParams();
  g.SetCurveThickness(6.5f);
  sectional->GetMPRParams()->SetThickness(3.25f);
  const Case cases[] = {{curve, 6.5f}, {sectional, 3.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.manager->GetType());
    GE_Container* container = c.manager->GetWindow()->GetGEM()->GetContainer();
    MPR_GE_Thickness* button = nullptr;
    for (int i = 0; i < container->GetElementsNumber() && !button; ++i)
      button = dynamic_cast<MPR_GE_Thickness*>(container->GetElement(i));
    ASSERT_NE(button, nullptr);
    // Bound to the window's slab slot: it follows where the thickness is read from.
    EXPECT_FLOAT_EQ(button->GetShownThickness(), c.expected);
  }
  root->Draw();
  kxtest::PumpMessages();
  Png(curve, "panorama_thickness_button");
}

TEST_F(CurveManagers, TheFactoryMakesTheCurvedAndSectionalViews) {
  EXPECT_EQ(curve->GetRole(), MPR_Role_Curve);
  EXPECT_EQ(sectional->GetRole(), MPR_Role_Sectional);
  EXPECT_NE(dynamic_cast<MPR_CurveWindow*>(curve->GetWindow()), nullptr);
  EXPECT_NE(dynamic_cast<MPR_SectionalWindow*>(sectional->GetWindow()), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<MPR_CurveApplier>(curve->GetApplier()), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<MPR_SectionalApplier>(sectional->GetApplier()), nullptr);
  // The section has its own plane and zoom, the curve and its position are the group's.
  MPR_Params& g = *group->GetMPRParams();
  EXPECT_EQ(sectional->GetMPRParams()->GetZoom(), 4.0f);
  EXPECT_NE(sectional->GetMPRParams()->GetNormal(), g.GetNormal());
  EXPECT_EQ(&sectional->GetMPRParams()->SectionalPos(), &g.SectionalPos());
  EXPECT_EQ(sectional->GetMPRParams()->GetCurve(), g.GetCurve());
  EXPECT_EQ(curve->GetMPRParams()->GetThickness(), g.GetCurveThickness());
  // The modes menu offers no angle, RECIST or pan.
  GE_MultiChoiceMenu* modes = sectional->GetModeMenu();
  ASSERT_NE(modes, nullptr);
  for (int i = 0; i < modes->GetNStates(); ++i) {
    const int label = modes->GetLabel(i);
    EXPECT_TRUE(label != 4 && label != 5 && label != 6 && label != 9) << label;
  }
  Png(main, "main");
  Png(curve, "panorama");
  Png(sectional, "section");
}

TEST_F(CurveManagers, TheWheelMovesTheSectionAlongTheCurveAndStopsAtItsEnds) {
  MPR_Params& g = *group->GetMPRParams();
  const float p0 = g.SectionalPos();
  kxtest::Wheel(Hwnd(sectional), POINT{kW / 2, kH / 2}, 120);
  EXPECT_NEAR(static_cast<float>(g.SectionalPos()), p0 + 0.012f, 1e-5f);
  for (int i = 0; i < 10; ++i) sectional->MoveParallel(12000);
  EXPECT_EQ(static_cast<float>(g.SectionalPos()), 1.0f);
  sectional->MoveParallel(-30000);
  EXPECT_EQ(static_cast<float>(g.SectionalPos()), 0.0f);
  // Written directly: the pass the last move started ends first, as the input path does.
  sectional->GetWindow()->GetBackground().StopBackgroundWait(0);
  g.SectionalPos() = 0.5f;
  ASSERT_TRUE(Settle());
  // The section sits on the curve point at that position, across the curve.
  const TI_3Vec onCurve = g.GetCurve()->GetValue(0.5f);
  const TI_3Vec at = sectional->GetMPRParams()->GetRefPoint()->Vec();
  EXPECT_NEAR(at.x, onCurve.x, 0.01f);
  EXPECT_NEAR(at.y, onCurve.y, 0.01f);
  EXPECT_NEAR(at.z, onCurve.z, 0.01f);
  Png(sectional, "section_middle");

  // A zoom command in the sectional window moves the sectional width's stamp.
  const unsigned width0 = g.SectionalWidth().GetID();
  Dsp_Command zoom(Dsp_FamilyFramework, Dsp_CmdZoom);
  zoom.SetPointer(sectional->GetMPRParams().get());
  sectional->InterpretCommand(&zoom, true);
  EXPECT_NE(g.SectionalWidth().GetID(), width0);
  // Reset: zoom 4, not 1.
  sectional->GetMPRParams()->SetZoom(7.0f);
  {
    // The toolbar's reset while the section's full pass draws: the pass ends first.
    kxtest::NoInterruptLeft clearedLast;
    const std::shared_ptr<MPR_Params> drawn = sectional->GetMPRParams();
    kxtest::HeldPass drawing([drawn] { return std::to_string(drawn->GetZoom()); });
    ASSERT_TRUE(drawing.Start()) << "no background pass";
    sectional->ResetAll();
    drawing.End();
    EXPECT_FALSE(drawing.ChangedWhileDrawn()) << "the zoom changed under the background drawing";
  }
  EXPECT_EQ(sectional->GetMPRParams()->GetZoom(), 4.0f);
}

TEST_F(CurveManagers, TheParaModesThroughTheApplier) {
  auto applier = sectional->GetApplier();
  EXPECT_TRUE(applier->IsModeActive("ACTION_PARAAXIAL"));
  EXPECT_TRUE(applier->IsFunctionalityAvailable("ACTION_PARASAGITTAL"));
  EXPECT_TRUE(applier->IsFunctionalityAvailable("ACTION_HU_VALUE"));
  struct Case {
    const char* action;
    int mode;
  } cases[] = {{"ACTION_PARACORONAL", 1}, {"ACTION_PARASAGITTAL", 2}, {"ACTION_PARAAXIAL", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ASSERT_TRUE(applier->ApplyFunctionality(c.action));
    EXPECT_EQ(sectional->GetParaMode(), c.mode);
    EXPECT_EQ(sectional->GetParaMenu()->GetCurState(), c.mode);
    auto* window = static_cast<MPR_SectionalWindow*>(sectional->GetWindow());
    EXPECT_EQ(window->GetSectionalStage(0)->GetParaMode(), c.mode);
    EXPECT_EQ(window->GetSectionalStage(1)->GetParaMode(), c.mode);
    EXPECT_TRUE(applier->IsModeActive(c.action));
    if (c.mode == 1) {
      ASSERT_TRUE(Settle());
      Png(sectional, "section_paracoronal");
    }
  }
}

TEST_F(CurveManagers, TheWheelShiftsTheCurveSidewaysAndTheFitsChangeOnce) {
  MPR_Params& g = *group->GetMPRParams();
  const float* first = g.GetDrawnCurve()->GetVertex(0);
  const float* last = g.GetDrawnCurve()->GetVertex(g.GetDrawnCurve()->GetNVertices() - 1);
  TI_3Vec side = TI_Cross(TI_3Vec(last[0] - first[0], last[1] - first[1], last[2] - first[2]), g.GetNormal()->Vec());
  side = side / side.Abs();
  const TI_3Vec before(first[0], first[1], first[2]);
  kxtest::Wheel(Hwnd(curve), POINT{kW / 2, kH / 2}, 120);
  const float* moved = g.GetDrawnCurve()->GetVertex(0);
  EXPECT_NEAR(moved[0] - before.x, 4.8f * side.x, 1e-3f);
  EXPECT_NEAR(moved[1] - before.y, 4.8f * side.y, 1e-3f);
  EXPECT_NEAR(moved[2] - before.z, 4.8f * side.z, 1e-3f);
  curve->MoveParallel(-120);

  auto applier = curve->GetApplier();
  EXPECT_TRUE(applier->IsModeActive("ACTION_FIT_ALL"));
  for (const char* refused : {"ACTION_ZOOM", "ACTION_PAN", "ACTION_DISTANCE", "ACTION_ANGLE"})
    EXPECT_FALSE(applier->IsFunctionalityAvailable(refused)) << refused;
  ASSERT_TRUE(applier->ApplyFunctionality("ACTION_FIT_TO_CURVE"));
  EXPECT_EQ(curve->GetPanoramicZoomType(), 1);
  EXPECT_EQ(curve->GetFitMenu()->GetCurState(), 1);
  EXPECT_TRUE(applier->IsModeActive("ACTION_FIT_TO_CURVE"));
  ASSERT_TRUE(Settle());
  // The second time changes nothing: the pictures stay current.
  ASSERT_TRUE(applier->ApplyFunctionality("ACTION_FIT_TO_CURVE"));
  auto* window = static_cast<MPR_CurveWindow*>(curve->GetWindow());
  EXPECT_TRUE((*window->GetStage(0))->IsUpToDate());
  Png(curve, "panorama_fit_curve");
}

TEST_F(CurveManagers, TheReferencePointFollowsBothWays) {
  MPR_Params& g = *group->GetMPRParams();
  auto* window = static_cast<MPR_CurveWindow*>(curve->GetWindow());
  // The group's point on the curve: the panorama shows it on the band.
  const TI_3Vec p = g.GetCurve()->GetValue(0.3f);
  *g.GetRefPoint() = p;
  curve->UpdateLocalRefPoint();
  const TI_3Vec local = curve->GetMPRParams()->GetRefPoint()->Vec();
  const TI_3Vec expected = window->Phys2Screen(p);
  EXPECT_NEAR(local.x, expected.x, 1e-3f);
  EXPECT_NEAR(local.y, expected.y, 1e-3f);
  EXPECT_TRUE(curve->GetRefPointElement()->GetDisplayedFlag());
  // Moved on the panorama: the group's point goes to the physical point under it.
  *curve->GetMPRParams()->GetRefPoint() = window->Phys2Screen(g.GetCurve()->GetValue(0.6f));
  curve->UpdateGlobalRefPoint();
  const TI_3Vec q = g.GetRefPoint()->Vec(), want = g.GetCurve()->GetValue(0.6f);
  EXPECT_NEAR(q.x, want.x, 0.5f);
  EXPECT_NEAR(q.y, want.y, 0.5f);
  EXPECT_NEAR(q.z, want.z, 0.5f);
}

TEST_F(CurveManagers, MainWindowDragsTurnScrollAndThickenThePlane) {
  MPR_Params& g = *group->GetMPRParams();
  const HWND w = Hwnd(main);
  // Away from the reference point in the middle, which a press would pick up instead.
  const POINT mid{kW / 4, 3 * kH / 4};
  // Turn mode: a left drag of 20 pixels to the right turns the plane about its y axis.
  SetMode(main, MPR_Mode_Rotation3D);
  const TI_3Vec n0 = g.GetNormal()->Vec();
  kxtest::MouseMove(w, mid);
  kxtest::MousePress(w, mid);
  for (int x = mid.x + 5; x <= mid.x + 20; x += 5) kxtest::MouseMove(w, POINT{x, mid.y});
  kxtest::MouseRelease(w, POINT{mid.x + 20, mid.y});
  const TI_3Vec n1 = g.GetNormal()->Vec();
  const float turned = std::acos(std::clamp(n0 * n1, -1.0f, 1.0f));
  EXPECT_GT(turned, 0.1f);  // 0.01 radian a pixel, less the pixels the drag needs to start
  EXPECT_LT(turned, 0.21f);
  EXPECT_NEAR(n1.y, n0.y, 1e-3f);
  ASSERT_TRUE(Settle());
  Png(main, "main_turned");

  // Scroll mode: dragging up moves the plane along its normal.
  SetMode(main, MPR_Mode_Scroll);
  const TI_3Vec r0 = g.GetRefPoint()->Vec();
  // Pressed elsewhere than the turn's press: a second press there would be a double click.
  const POINT start{mid.x + 40, mid.y};
  kxtest::MouseMove(w, start);
  kxtest::MousePress(w, start);
  for (int y = start.y - 5; y >= start.y - 30; y -= 5) kxtest::MouseMove(w, POINT{start.x, y});
  kxtest::MouseRelease(w, POINT{start.x, start.y - 30});
  const TI_3Vec r1 = g.GetRefPoint()->Vec();
  const float along = (r1.x - r0.x) * n1.x + (r1.y - r0.y) * n1.y + (r1.z - r0.z) * n1.z;
  EXPECT_GT(along, 0.5f);

  // The middle button thickens the slab, and every window hears of it.
  SetMode(main, MPR_Mode_Neutral);
  const float t0 = main->GetThickness();
  kxtest::MousePress(w, mid, Qt::MiddleButton);
  for (int x = mid.x + 5; x <= mid.x + 40; x += 5) kxtest::MouseMove(w, POINT{x, mid.y});
  kxtest::MouseRelease(w, POINT{mid.x + 40, mid.y}, Qt::MiddleButton);
  EXPECT_GT(main->GetThickness(), t0 + 0.5f);
  ASSERT_TRUE(Settle());
  Png(main, "main_thick_slab");
}

TEST_F(CurveManagers, CurvesWithoutLengthLeaveThePanoramaEmptyAndTheWheelIdle) {
  struct Case {
    const char* name;
    int points;
  } cases[] = {{"one point", 1}, {"coincident points", 3}, {"no points", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bad = std::make_shared<TI_Spline>();
    for (int i = 0; i < c.points; ++i) bad->AddVertex(5.0f, 5.0f, 20.0f);
    bad->SetNormal(TI_3Vec(0, 0, 1));
    bad->Update();
    curve->GetMPRParams()->SetCurve(bad);
    sectional->GetMPRParams()->SetCurve(bad);
    curve->MoveParallel(120);
    if (c.points > 0) {
      const float* v = bad->GetVertex(0);
      EXPECT_EQ(v[0], 5.0f);
      EXPECT_EQ(v[1], 5.0f);
      EXPECT_EQ(v[2], 20.0f);
    }
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(curve->GetRefPointElement()->GetDisplayedFlag());
    EXPECT_EQ(curve->GetMPRWindow()->GetStage(0)[0]->GetDataRect().width, 0);
    const TI_3Vec zero = static_cast<MPR_CurveWindow*>(curve->GetWindow())->Phys2Screen(TI_3Vec(0, 0, 20));
    EXPECT_EQ(zero.x, 0.0f);
  }
  Png(curve, "panorama_no_curve");
  Png(sectional, "section_no_curve");
}

}  // namespace
