// The 3D group of the analysis step on the CT-angiography phantom: the tissue kept around
// the found vessel, the view turned perpendicular to the points' plane and fitted to
// them, the reset, and the commands it takes.
#include <lumentrack/VA_DDD_GrpManager.h>
#include <lumentrack/VA_GE_CrossReference.h>
#include <lumentrack/VA_GrpManager.h>

#include <raycaster/Vol_Managers.h>
#include <raycaster/Vol_Params.h>
#include <rastercore/TI_Multithread.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <tissue3d/DDD_WndManager.h>
#include <rastercore/TI_RealBitVol.h>
#include <testsupport/CtAngioPhantom.h>
#include <tissue3d/DDD_Renderer.h>
#include <tissue3d/DDD_Tissue.h>
#include <viewgrid/Dsp_Command.h>

#include "PhantomVessel.h"
#include "WindowTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using kxtest::CtAngioPhantom;

using vatest::Group;

struct Tree {
  CtAngioPhantom phantom{5.0f, 11, true};
  std::shared_ptr<Group> group = std::make_shared<Group>();
  std::shared_ptr<VA_DDD_GrpManager> ddd = std::make_shared<VA_DDD_GrpManager>();
  TI_3Vec p0 = CtAngioPhantom::Axis(CtAngioPhantom::kZ0), p1 = CtAngioPhantom::Axis(CtAngioPhantom::kZ1);

  Tree() {
    auto v = vatest::Search(phantom.vol.get(), {p0, p1});
    VA_BaseParams& p = *group->GetVACommonParams();
    if (!v.empty()) p.m_vessels[0] = v[0];
    p.m_vesselCount = v.empty() ? 0 : 1;
    p.m_step = 2;
    p.m_points[0] = p0;
    p.m_points[1] = p1;
    ddd->SetVolData(phantom.vol.get());
    group->AddManager(ddd);
    group->CalculateRect(TI_Rect(0, 0, 400, 300));
  }
  VA_BaseParams& P() { return *group->GetVACommonParams(); }
  DDD_Params& D() { return *ddd->GetDDDParams(); }
  std::shared_ptr<DDD_Tissue> Tissue() { return D().GetProtocol()->GetCurrentTissue(); }
  // Where a physical point lands in the group's picture, in pixels from its centre.
  TI_3Vec Screen(const TI_3Vec& p) {
    const DDD_View v = D().GetView();
    const TI_3Vec ax(v.axes.m0, v.axes.m1, v.axes.m2), ay(v.axes.m4, v.axes.m5, v.axes.m6);
    const TI_3Vec centre = phantom.vol->GetBox()->GetCenter() - ax * v.panX - ay * v.panY;
    const float mmpp = DDD_Renderer::PixelSize(phantom.vol.get(), v.zoom, 400, 300);
    return TI_3Vec(((p - centre) * ax) / mmpp, ((p - centre) * ay) / mmpp, 0.0f);
  }
};

TEST(VADDDGroup, TissueKeepsTheVesselAndFourVoxelsAroundIt) {
  Tree t;
  ASSERT_EQ(t.P().m_vesselCount, 1);
  t.Tissue()->Reset();
  t.group->Initialize();
  ASSERT_FALSE(t.Tissue()->IsWholeVolume());
  std::shared_ptr<TI_RealBitVol> kept = t.Tissue()->GetMask();
  TI_RealBitVol* lumen = t.P().GetCurrentVessel()->GetSegmentation();
  ASSERT_NE(lumen, nullptr);
  // On the axis: kept. Just outside the lumen mask, within four steps: kept. Far from
  // the tube (12 mm and more across): gone.
  for (float z : {20.0f, 37.0f, 50.0f}) {
    TI_3Vec axis = CtAngioPhantom::Axis(z);
    EXPECT_EQ(kept->RealGetBit(&axis), 1) << z;
    TI_3Vec far = axis + TI_3Vec(0.0f, 14.0f, 0.0f);
    EXPECT_EQ(kept->RealGetBit(&far), 0) << z;
    // The last lumen voxel along y, then three voxels further: within the dilation.
    TI_3Vec edge = axis;
    while (lumen->RealGetBit(&edge)) edge.y += 1.0f;
    TI_3Vec near = edge + TI_3Vec(0.0f, 2.0f, 0.0f);
    EXPECT_EQ(kept->RealGetBit(&near), 1) << z;
    TI_3Vec beyond = edge + TI_3Vec(0.0f, 5.0f, 0.0f);
    EXPECT_EQ(kept->RealGetBit(&beyond), 0) << z;
  }
  // The set-up of the group's views.
  EXPECT_FALSE(t.D().GetFitOnInitialize());
  EXPECT_EQ(t.D().GetQuickReduction(), 4);
  EXPECT_EQ(t.D().GetMouseMode(), 0);
}

TEST(VADDDGroup, ViewLooksAcrossThePointsAndFitsThem) {
  Tree t;
  t.group->Initialize();
  const DDD_View v = t.D().GetView();
  const TI_3Vec d(v.axes.m8, v.axes.m9, v.axes.m10);
  // Perpendicular to the line of the points and to the first axis (one vessel).
  EXPECT_NEAR(d * (t.p1 - t.p0) / (t.p1 - t.p0).Abs(), 0.0f, 1e-4f);
  EXPECT_NEAR(d.x, 0.0f, 1e-4f);
  EXPECT_NEAR(d.Abs(), 1.0f, 1e-4f);
  // Both points inside the picture, their vertical span a little less than its height.
  const TI_3Vec s0 = t.Screen(t.p0), s1 = t.Screen(t.p1);
  for (const TI_3Vec& s : {s0, s1}) {
    EXPECT_LT(std::fabs(s.x), 200.0f);
    EXPECT_LT(std::fabs(s.y), 150.0f);
  }
  EXPECT_NEAR(std::fabs(s1.y - s0.y), 300.0f / 1.2f, 2.0f);
  // Centred between them.
  EXPECT_NEAR(s0.y + s1.y, 0.0f, 1.0f);

  // A turn by the user, then the reset button's action: back across the points.
  t.D().SetViewAxes(DDD_View::AnteriorAxes());
  t.D().SetZoom(1.0f);
  t.ddd->ResetAll();
  const DDD_View r = t.D().GetView();
  EXPECT_NEAR(r.axes.m8, v.axes.m8, 1e-5f);
  EXPECT_NEAR(r.axes.m9, v.axes.m9, 1e-5f);
  EXPECT_NEAR(r.axes.m10, v.axes.m10, 1e-5f);
  EXPECT_FLOAT_EQ(r.zoom, v.zoom);
}

TEST(VADDDGroup, PointsOnAHorizontalLineStillGiveAFiniteFit) {
  Tree t;
  // Landmarks at one height: the vertical span is nothing, the fit takes the breadth.
  t.P().m_points[1] = t.p0 + TI_3Vec(0.0f, 0.0f, 0.0f) + TI_3Vec(20.0f, 0.0f, 0.0f);
  t.ddd->ResetToVessel();
  EXPECT_TRUE(std::isfinite(t.D().GetZoom()));
  EXPECT_GT(t.D().GetZoom(), 0.0f);
  EXPECT_LT(t.D().GetZoom(), 100.0f);
}

TEST(VADDDGroup, CommandsItTakes) {
  Tree t;
  t.group->Initialize();
  const TI_Mat axes = t.D().GetViewAxes();
  // The reference point moving does not move the 3D view.
  t.D().SetViewAxes(DDD_View::AnteriorAxes());
  Dsp_Command ref(Dsp_FamilyFramework, Dsp_CmdReferencePoint);
  EXPECT_TRUE(t.ddd->InterpretCommand(&ref, false));
  EXPECT_FLOAT_EQ(t.D().GetViewAxes().m10, DDD_View::AnteriorAxes().m10);
  // New data: back to the vessel.
  Dsp_Command data(Dsp_FamilyFramework, Dsp_CmdDataChanged);
  EXPECT_TRUE(t.ddd->InterpretCommand(&data, false));
  EXPECT_FLOAT_EQ(t.D().GetViewAxes().m10, axes.m10);
  // The stenosis mode is the group's; other vessel commands are not.
  Dsp_Command stenosis(Dsp_FamilyVessel, VA_CmdStenosisChanged);
  EXPECT_TRUE(t.ddd->InterpretVACommand(&stenosis, false));
  Dsp_Command other(Dsp_FamilyVessel, 5);
  EXPECT_FALSE(t.ddd->InterpretVACommand(&other, false));
}

}  // namespace

namespace {

// The 3D group with its MIP and volume-rendering windows on an offscreen host.
class VAViews3D : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, nullptr, "vessel 3D", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    root = std::make_shared<Vol_RootManager>();
    root->AddManager(t.group);
    root->SetCWnd(&host);
    host.root = root.get();
    t.ddd->AddManager(mip);
    t.ddd->AddManager(volr);
    root->CalculateRect(TI_Rect(0, 0, 400, 300));
    root->Initialize();
  }
  void TearDown() override {
    TI_Multithread().StopBackgroundWait(0);
    root.reset();
    host.DestroyWindow();
    TI_Multithread().SetInterruptRequest(false);
  }
  Dsp_Window* Shown() { return t.ddd->GetWndManager(t.ddd->GetRenderingMode())->GetWindow(); }

  Tree t;
  vatest::Host host;
  std::shared_ptr<Vol_RootManager> root;
  std::shared_ptr<DDD_WndManager> mip = std::make_shared<DDD_WndManager>("MIP");
  std::shared_ptr<DDD_WndManager> volr = std::make_shared<DDD_WndManager>("VolR");
};

TEST_F(VAViews3D, StenosisMarkersInEachThreeDWindowAndTheVesselShown) {
  ASSERT_NE(Shown(), nullptr);
  ASSERT_TRUE(kxtest::PumpUntil([&] { return Shown()->GetGEM() != nullptr; }, 5000));
  ASSERT_TRUE(vatest::SettleWindows(*root, {Shown()}));
  kxtest::SaveWindowPng(Shown()->GetSafeHwnd(), KX_TEST_OUTPUT_DIR, "lumentrack_3d_vessel");
  // The centre line and the key point's dot are in the shown window.
  GE_Container* c = Shown()->GetGEM()->GetContainer();
  int lines = 0, dots = 0;
  for (int i = 0; i < c->GetElementsNumber(); ++i) {
    if (dynamic_cast<VA_GE_DisplayedSpline*>(c->GetElement(i))) ++lines;
    if (auto* dot = dynamic_cast<VA_GE_SplineRefPoint*>(c->GetElement(i))) dots += dot->m_pointType == VA_KEY_POINT;
  }
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(dots, 1);

  t.P().m_step = 2;
  t.group->ToggleStenosis();
  int made = 0;
  for (DDD_RenderingMode mode : {DDD_RENDERING_MIP, DDD_RENDERING_VOLR}) {
    DDD_WndManager* w = t.ddd->GetWndManager(mode);
    const bool hasElements = w && w->GetWindow() && w->GetWindow()->GetGEM();
    for (VA_Point_Type type : {VA_STENOSIS_BEGIN, VA_STENOSIS_END}) {
      EXPECT_EQ(t.ddd->GetSplinePoint(type, mode) != nullptr, hasElements) << mode << " " << type;
      made += t.ddd->GetSplinePoint(type, mode) != nullptr;
    }
  }
  EXPECT_GE(made, 2);
  ASSERT_TRUE(vatest::SettleWindows(*root, {Shown()}));
  kxtest::SaveWindowPng(Shown()->GetSafeHwnd(), KX_TEST_OUTPUT_DIR, "lumentrack_3d_stenosis");
  t.group->ToggleStenosis();
  for (DDD_RenderingMode mode : {DDD_RENDERING_MIP, DDD_RENDERING_VOLR})
    for (VA_Point_Type type : {VA_STENOSIS_BEGIN, VA_STENOSIS_END}) EXPECT_EQ(t.ddd->GetSplinePoint(type, mode), nullptr);
}

}  // namespace
