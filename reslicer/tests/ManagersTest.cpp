// The MPR manager tree on a volume built from a DCMTK-written CT series: the factory's
// managers and their roles, the group's sharing of the plane and its command routing, the
// window managers' plane geometry (direction resets, swivel, parallel move, move to a
// point, slab thickness), their modes and in-image controls, the mouse mode, the corner
// thickness text and the applier.
#include "CtSeriesVolume.h"

#include <reslicer/MPR_Applier.h>
#include <reslicer/MPR_ExportProtocol.h>
#include <reslicer/MPR_GrpManager.h>
#include <reslicer/MPR_ImageInfoFactory.h>
#include <reslicer/MPR_ManagerFactory.h>
#include <reslicer/MPR_MouseMode.h>
#include <reslicer/MPR_RPL_Stage.h>
#include <reslicer/MPR_WndManager.h>

#include <raycaster/Vol_DataStruct.h>
#include <raycaster/Vol_GE.h>

#include <catalog/Dat_Data.h>
#include <foundation/GParameterSet.h>
#include <rastercore/TI_Box.h>
#include <rastercore/TI_Multithread.h>
#include <rastercore/TI_VolData.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Controls.h>
#include <shapekit/GE_TextBox.h>
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_ParameterSet.h>

#include <gtest/gtest.h>
#include <testsupport/HeldPass.h>
#include <testsupport/NoInterruptLeft.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using mprtest::kSize;
using mprtest::kSliceStep;
using mprtest::kSlices;
using mprtest::kSpacing;
using mprtest::TheSeries;

// A layout's manager tree: a volume root over one MPR group over windows of the types.
// The managers stop the background pass when they change or go, which leaves an interrupt
// request standing until the next pass starts: none is left to the tests that follow.
struct Tree {
  kxtest::NoInterruptLeft clearedLast;  // destroyed after the managers
  std::shared_ptr<Dsp_RootManager> root = std::make_shared<Vol_RootManager>();
  std::shared_ptr<MPR_GrpManager> group;
  std::vector<std::shared_ptr<MPR_WndManager>> windows;

  explicit Tree(const std::vector<std::string>& types, bool data = true) {
    MPR_ManagerFactory factory;
    root->SetDataResponsibility(false);  // as the workspace's view: each group holds its series
    group = std::dynamic_pointer_cast<MPR_GrpManager>(factory.CreateManager("Grp"));
    root->AddManager(group);
    for (const std::string& type : types) {
      auto window = std::dynamic_pointer_cast<MPR_WndManager>(factory.CreateManager(type));
      std::string name = type;
      window->SetType(&name);
      windows.push_back(window);
      group->AddManager(window);
    }
    if (data && TheSeries().data) group->InitData(TheSeries().data);
    root->Initialize();
    for (auto& w : windows) w->GetMPRParams()->SetZoom1MMPP(kSpacing);
  }

  MPR_WndManager& W(const std::string& type) {
    for (auto& w : windows)
      if (*w->GetType() == type) return *w;
    throw std::runtime_error("no window " + type);
  }
  TI_VolData* Volume() { return group->GetVolData(0); }
  MPR_Params& G() { return *group->GetMPRParams(); }
};

void ExpectVec(const TI_3Vec& got, const TI_3Vec& want, float tolerance = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

// The stored value of the voxel containing physical point p; -100000 outside the volume.
int VoxelAt(TI_VolData* v, TI_3Vec p) {
  const TI_Box* b = v->GetBox();
  p *= b->GetPhysToIntTrans();
  const int i = static_cast<int>(std::floor(p.x)), j = static_cast<int>(std::floor(p.y)),
            k = static_cast<int>(std::floor(p.z));
  if (i < 0 || j < 0 || k < 0 || i >= b->GetX() || j >= b->GetY() || k >= b->GetZ()) return -100000;
  return v->GetSlices()[k][j * b->GetX() + i];
}

TI_3Vec VoxelCentre(TI_VolData* v, int i, int j, int k) {
  return TI_3Vec(i + 0.5f, j + 0.5f, k + 0.5f) * v->GetBox()->GetIntToPhysTrans();
}

// A reference window's reslice (pan 0: centred on the volume) against the volume's voxels
// on the plane through the reference point: the count of pixels that differ by more than
// two grey levels.
int ReferenceDifferences(MPR_WndManager& window, TI_VolData* volume, int* checked) {
  MPR_RPL_Stage stage;
  stage.SetVolData(volume);
  stage.SetParams(window.GetMPRParams());
  // A full-quality pass gives up while an interrupt is requested: the managers' stops of
  // the background pass leave one standing until the next pass starts.
  TI_Multithread().SetInterruptRequest(false);
  const int n = 64;
  std::vector<short> out(n * n, -1);
  if (!stage.Reslice(0, out.data(), n, n, 1)) return -1;
  TI_3Vec x, y, normal;
  MPR_RPL_Stage::PlaneAxes(*window.GetMPRParams(), &x, &y, &normal);
  const TI_3Vec centre = volume->GetBox()->GetCenter();
  const float depth = (window.GetMPRParams()->GetRefPoint()->Vec() - centre) * normal;
  int differ = 0;
  *checked = 0;
  // The engine draws the pixels whose samples lie wholly inside the volume: its data
  // rectangle, which must cover the volume's section but its border pixels.
  const TI_Rect& r = stage.GetDataRect();
  for (int j = r.y; j < r.y + r.height; ++j)
    for (int i = r.x; i < r.x + r.width; ++i) {
      const TI_3Vec p = centre + depth * normal + ((i + 0.5f - n / 2) * kSpacing) * x + ((j + 0.5f - n / 2) * kSpacing) * y;
      const int want = VoxelAt(volume, p);
      if (want == -100000) continue;  // outside the volume: the engine's background
      // The engine interpolates in fixed point: at a voxel centre it may be off by a grey
      // level or two; a plane one voxel off differs by far more at the phantom's edges.
      differ += std::abs(out[j * n + i] - want) > 2;
      ++*checked;
    }
  return differ;
}

// ---- factory, roles, set-up ------------------------------------------------------------------

TEST(MprFactory, MakesTheManagerOfEachLayoutTypeWithItsRole) {
  struct Case {
    const char* type;
    int role;
    int orientation;
    int priority;
  };
  const Case cases[] = {
      {"Main", MPR_Role_Main, MPR_OrientationNone, 1000},
      {"Main_Horizontal", MPR_Role_MainHorizontal, MPR_OrientationNone, 1000},
      {"Main_Vertical", MPR_Role_MainVertical, MPR_OrientationNone, 1000},
      {"Stack_Main", MPR_Role_StackMain, MPR_OrientationNone, 1000},
      {"Stack_First", MPR_Role_StackFirst, MPR_OrientationNone, 100},
      {"Stack_Last", MPR_Role_StackLast, MPR_OrientationNone, 100},
      {"Axial", MPR_Role_Reference, MPR_OrientationAxial, 100},
      {"Coronal", MPR_Role_Reference, MPR_OrientationCoronal, 100},
      {"Sagittal", MPR_Role_Reference, MPR_OrientationSagittal, 100},
  };
  // The windows made and let go here stop their passes: no interrupt request is left to
  // the tests after this one.
  kxtest::NoInterruptLeft clearedLast;
  MPR_ManagerFactory factory;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto window = std::dynamic_pointer_cast<MPR_WndManager>(factory.CreateManager(c.type));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->GetRole(), c.role);
    EXPECT_EQ(window->GetOrientation(), c.orientation);
    EXPECT_EQ(window->GetInitiallyActivePriority(), c.priority);
    EXPECT_EQ(window->GetManagerType(), 100);
    EXPECT_TRUE(window->GetFlipNormal());
  }
  EXPECT_TRUE(std::dynamic_pointer_cast<MPR_GrpManager>(factory.CreateManager("Grp")));
  for (const char* other : {"grp", "main", "axial", "", "Root", "MIP"}) EXPECT_FALSE(factory.CreateManager(other)) << other;
}

TEST(MprGroup, BuildsTheWindowsOfTheLayoutOnTheSeriesVolume) {
  ASSERT_NE(TheSeries().data, nullptr);
  Tree t({"Axial", "Coronal", "Sagittal", "Main"});
  TI_VolData* volume = t.Volume();
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(volume->GetBox()->GetZ(), kSlices);
  EXPECT_NEAR(t.G().GetThickness(), kSliceStep, 1e-4f);  // the group's slab: one slice
  // Parameter types, normals and sharing by role.
  struct Case {
    const char* type;
    int paramsType;
    TI_3Vec normal;
  };
  const Case cases[] = {{"Axial", MPR_Type_Axial, {0, 0, 1}},
                        {"Coronal", MPR_Type_Coronal, {0, 1, 0}},
                        {"Sagittal", MPR_Type_Sagittal, {-1, 0, 0}},
                        {"Main", MPR_Type_Main, {0, 0, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    MPR_WndManager& w = t.W(c.type);
    MPR_Params& p = *w.GetMPRParams();
    EXPECT_EQ(p.GetType(), c.paramsType);
    EXPECT_EQ(p.GetRole(), w.GetRole());
    ExpectVec(p.GetNormal()->Vec(), c.normal);
    EXPECT_EQ(p.GetRefPoint(), t.G().GetRefPoint()) << "every plane passes through the group's point";
    EXPECT_NEAR(p.GetThickness(), kSliceStep, 1e-4f);
    EXPECT_EQ(p.GetZoom(), 1.0f);
    EXPECT_TRUE(w.GetApplier());
    EXPECT_EQ(w.GetVolData(0), volume);
  }
  // The reference point sits at the volume's centre; the main plane took the acquisition
  // direction (the slices' stacking direction) and shares the group's normal.
  ExpectVec(t.G().GetRefPoint()->Vec(), volume->GetBox()->GetCenter(), 1e-4f);
  EXPECT_EQ(t.W("Main").GetMPRParams()->GetNormal(), t.G().GetNormal());
  ExpectVec(t.W("Main").GetMPRParams()->GetOrientation()->Vec(), TI_3Vec(1, 0, 0));
  // A reference window's thickness is its own: a thicker group slab leaves it.
  t.W("Main").SetThickness(10.0f);
  EXPECT_NEAR(t.G().GetThickness(), 10.0f, 1e-4f);
  EXPECT_NEAR(t.W("Coronal").GetThickness(), kSliceStep, 1e-4f);
  EXPECT_NEAR(t.W("Axial").GetThickness(), kSliceStep, 1e-4f);
}

TEST(MprGroup, AMoveOfTheReferencePointMovesEveryPlane) {
  ASSERT_NE(TheSeries().data, nullptr);
  Tree t({"Axial", "Coronal", "Sagittal", "Main"});
  TI_VolData* volume = t.Volume();
  ASSERT_NE(volume, nullptr);
  struct Case {
    const char* from;
    int i, j, k;
  };
  // Moves made in the main window and in reference windows alike.
  const Case cases[] = {{"Main", 20, 30, 7}, {"Axial", 11, 5, 18}, {"Sagittal", 40, 22, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    const TI_3Vec p = VoxelCentre(volume, c.i, c.j, c.k);
    t.W(c.from).MoveToPoint(p);
    ExpectVec(t.G().GetRefPoint()->Vec(), p, 1e-4f);
    for (const char* ref : {"Axial", "Coronal", "Sagittal"}) {
      SCOPED_TRACE(ref);
      int checked = 0;
      EXPECT_EQ(ReferenceDifferences(t.W(ref), volume, &checked), 0);
      EXPECT_GT(checked, 200);
    }
    ExpectVec(t.W("Main").GetMPRParams()->GetRefPoint()->Vec(), p, 1e-4f);
  }
  // A point outside the volume is ignored.
  const TI_3Vec before = t.G().GetRefPoint()->Vec();
  t.W("Main").MoveToPoint(TI_3Vec(500.0f, 0.0f, 0.0f));
  ExpectVec(t.G().GetRefPoint()->Vec(), before);
}

// ---- plane geometry ----------------------------------------------------------------------------

TEST(MprGeometry, DirectionResetsAndTheRememberedOblique) {
  ASSERT_NE(TheSeries().data, nullptr);
  MPR_WndManager::ForgetRememberedOblique();
  Tree t({"Axial", "Main"});
  MPR_WndManager& main = t.W("Main");
  MPR_Params& p = *main.GetMPRParams();
  const TI_3Vec ref = p.GetRefPoint()->Vec();
  struct Case {
    int orientation;
    TI_3Vec normal, axis;
  };
  const Case cases[] = {{Vol_Orientation_Coronal, {0, 1, 0}, {1, 0, 0}},
                        {Vol_Orientation_Axial, {0, 0, 1}, {1, 0, 0}},
                        {Vol_Orientation_Sagittal, {-1, 0, 0}, {0, 1, 0}},
                        {Vol_Orientation_Acquisition, {0, 0, 1}, {1, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    p.SetPan(5.0f, -3.0f);
    main.ResetDir(c.orientation);
    ExpectVec(p.GetNormal()->Vec(), c.normal);
    ExpectVec(p.GetOrientation()->Vec(), c.axis);
    EXPECT_EQ(p.GetPanX(), 0.0f);
    EXPECT_EQ(p.GetPanY(), 0.0f);
    ExpectVec(p.GetRefPoint()->Vec(), ref);
  }
  // An oblique plane left for the axial direction comes back with 7.
  main.Swivel(40, -25);
  const TI_3Vec obliqueNormal = p.GetNormal()->Vec(), obliqueAxis = p.GetOrientation()->Vec();
  main.ResetDir(Vol_Orientation_Axial);
  main.ResetDir(Vol_Orientation_Coronal);  // from a standard plane: remembers nothing new
  main.ResetDir(Vol_Orientation_LastOblique);
  ExpectVec(p.GetNormal()->Vec(), obliqueNormal);
  ExpectVec(p.GetOrientation()->Vec(), obliqueAxis);
  // The command from the in-image buttons reaches the main windows only.
  const TI_3Vec axialNormal = t.W("Axial").GetMPRParams()->GetNormal()->Vec();
  main.GUIResetDir(Vol_Orientation_Sagittal);
  ExpectVec(p.GetNormal()->Vec(), TI_3Vec(-1, 0, 0));
  ExpectVec(t.W("Axial").GetMPRParams()->GetNormal()->Vec(), axialNormal);
}

TEST(MprGeometry, SwivelTurnsTheMainPlanesOnlyByOneHundredthRadianPerPixel) {
  ASSERT_NE(TheSeries().data, nullptr);
  Tree t({"Axial", "Main"});
  MPR_WndManager& main = t.W("Main");
  MPR_Params& p = *main.GetMPRParams();
  const TI_Mat before = p.GetPlane2Phys();
  const TI_3Vec n0 = p.GetNormal()->Vec();
  TI_3Vec y0 = TI_3Vec(0.0f, 1.0f, 0.0f);
  y0.LinearTransform(before);
  main.Swivel(100, 0);
  const TI_3Vec n1 = p.GetNormal()->Vec();
  EXPECT_NEAR(std::acos(std::clamp(n0 * n1, -1.0f, 1.0f)), 1.0f, 1e-3f);
  EXPECT_NEAR(n1 * y0, 0.0f, 1e-4f) << "turned about the plane's y axis";
  EXPECT_NEAR(n1.Abs(), 1.0f, 1e-4f);
  EXPECT_NEAR(p.GetOrientation()->Vec() * n1, 0.0f, 1e-4f);
  EXPECT_EQ(p.GetFixedOrientation(), 1);
  EXPECT_EQ(t.G().GetFixedOrientation(), 1) << "the group adopted the plane";
  EXPECT_NEAR(p.GetNormal()->w, -(n1 * p.GetRefPoint()->Vec()), 1e-3f);
  // A reference window does not turn.
  MPR_Params& axial = *t.W("Axial").GetMPRParams();
  const TI_3Vec an = axial.GetNormal()->Vec();
  t.W("Axial").Swivel(100, 50);
  ExpectVec(axial.GetNormal()->Vec(), an);
  ExpectVec(p.GetNormal()->Vec(), n1);
}

TEST(MprGeometry, TheWheelMovesThePlaneByTheLargestVoxelAndStopsInsideTheVolume) {
  ASSERT_NE(TheSeries().data, nullptr);
  Tree t({"Axial", "Main"});
  MPR_WndManager& main = t.W("Main");
  MPR_Params& p = *main.GetMPRParams();
  main.MoveToPoint(VoxelCentre(t.Volume(), 24, 24, 11));
  const TI_3Vec o = p.GetRefPoint()->Vec();
  const unsigned stamp = p.GetRefPoint()->GetID();
  main.MoveParallel(120);  // one notch: one slice (2.5 mm, the largest voxel size)
  ExpectVec(p.GetRefPoint()->Vec(), o + TI_3Vec(0, 0, kSliceStep), 1e-4f);
  EXPECT_NE(p.GetRefPoint()->GetID(), stamp);
  EXPECT_EQ(p.GetRecenter(), 1);
  EXPECT_NEAR(p.GetNormal()->w, -(p.GetNormal()->Vec() * p.GetRefPoint()->Vec()), 1e-3f);
  // The axial reference window, sharing the point, shows the next slice.
  int checked = 0;
  EXPECT_EQ(ReferenceDifferences(t.W("Axial"), t.Volume(), &checked), 0);
  EXPECT_GT(checked, 1000);
  main.MoveParallel(-240);
  ExpectVec(p.GetRefPoint()->Vec(), o - TI_3Vec(0, 0, kSliceStep), 1e-4f);
  // Far out: the point stops 0.6 voxel inside the volume's last slice boundary, either way.
  const TI_Box* box = t.Volume()->GetBox();
  main.MoveParallel(120 * 100);
  EXPECT_NEAR(p.GetRefPoint()->z, box->GetVertex(0).z + box->GetSize(2) - 0.6f * kSliceStep, 1e-3f);
  main.MoveParallel(-120 * 100);
  EXPECT_NEAR(p.GetRefPoint()->z, box->GetVertex(0).z + 0.6f * kSliceStep, 1e-3f);
  ExpectVec(TI_3Vec(p.GetRefPoint()->x, p.GetRefPoint()->y, 0), TI_3Vec(o.x, o.y, 0), 1e-4f);
}

TEST(MprGeometry, SlabThicknessNeverGoesBelowTheSliceThickness) {
  ASSERT_NE(TheSeries().data, nullptr);
  Tree t({"Axial", "Main"});
  MPR_WndManager& main = t.W("Main");
  main.SetThickness(0.0f);
  EXPECT_NEAR(main.GetThickness(), kSliceStep, 1e-5f);
  main.SetThickness(std::nanf(""));
  EXPECT_NEAR(main.GetThickness(), kSliceStep, 1e-5f);
  main.SetThickness(7.0f);
  main.ChangeThickness(0);
  EXPECT_NEAR(main.GetThickness(), 7.0f, 1e-5f);
  main.ChangeThickness(120);  // one notch: about 0.26 mm
  EXPECT_NEAR(main.GetThickness(), 7.0f + 120.0f * 120.0f / 55555.0f, 1e-4f);
  main.ChangeThickness(-120);
  EXPECT_NEAR(main.GetThickness(), 7.0f, 1e-4f);
  main.ChangeThickness2(-1000);
  EXPECT_NEAR(main.GetThickness(), kSliceStep, 1e-5f);
  main.ChangeThickness2(30);
  EXPECT_NEAR(main.GetThickness(), 1.03f * kSliceStep + 1.0f, 1e-4f);
  // The reference windows keep theirs and reset it to the slice thickness.
  MPR_WndManager& axial = t.W("Axial");
  axial.SetThickness(12.0f);
  EXPECT_NEAR(main.GetThickness(), 1.03f * kSliceStep + 1.0f, 1e-4f);
  axial.ResetSliceThickness();
  EXPECT_NEAR(axial.GetThickness(), kSliceStep, 1e-5f);
}

TEST(MprGeometry, TheCurrentExportProtocolTakesTheSlabThickness) {
  ASSERT_NE(TheSeries().data, nullptr);
  Tree t({"Axial", "Main"});
  MPR_WndManager& main = t.W("Main");
  // A contiguous stack: the thickness is its spacing, kept within 1 to 30 mm.
  MPR_ExportParallelProtocol contiguous;
  contiguous.SetNbSlices(11);
  contiguous.SetContiguous(true);
  main.GetMPRParams()->SetExportProtocol(&contiguous);
  main.SetThickness(4.0f);
  EXPECT_NEAR(contiguous.GetMesureBetweenSlice(), 4.0f, 1e-4f);
  EXPECT_NEAR(main.GetThickness(), 4.0f, 1e-4f);
  main.SetThickness(40.0f);
  EXPECT_NEAR(contiguous.GetMesureBetweenSlice(), 4.0f, 1e-4f);
  EXPECT_NEAR(main.GetThickness(), 4.0f, 1e-4f) << "the stack's answer is the slab in use";
  // A radial fan keeps the thickness as it is given (never below the slice thickness).
  MPR_ExportRadialProtocol radial;
  main.GetMPRParams()->SetExportProtocol(&radial);
  main.SetThickness(12.5f);
  EXPECT_FLOAT_EQ(radial.GetSliceThickness(), 12.5f);
  main.SetThickness(0.0f);
  EXPECT_NEAR(radial.GetSliceThickness(), kSliceStep, 1e-5f);
  main.GetMPRParams()->SetExportProtocol(nullptr);
}

TEST(MprGeometry, TheObliqueResetRestoresTheAcquisitionPlaneAtTheCentre) {
  ASSERT_NE(TheSeries().data, nullptr);
  Tree t({"Axial", "Main"});
  MPR_WndManager& main = t.W("Main");
  MPR_Params& p = *main.GetMPRParams();
  main.Swivel(30, 70);
  main.MoveParallel(360);
  main.SetThickness(9.0f);
  main.ResetOblique();
  ExpectVec(p.GetNormal()->Vec(), TI_3Vec(0, 0, 1));
  ExpectVec(p.GetOrientation()->Vec(), TI_3Vec(1, 0, 0));
  ExpectVec(t.G().GetRefPoint()->Vec(), t.Volume()->GetBox()->GetCenter(), 1e-4f);
  EXPECT_NEAR(t.G().GetThickness(), kSliceStep, 1e-5f);
  EXPECT_EQ(p.GetPanX(), 0.0f);
}

TEST(MprGeometry, PanCoordinatesAreMeasuredInThePlaneFromTheVolumeCentre) {
  ASSERT_NE(TheSeries().data, nullptr);
  Tree t({"Axial", "Coronal", "Main"});
  const TI_3Vec c = t.Volume()->GetBox()->GetCenter();
  for (const char* type : {"Main", "Coronal"}) {
    SCOPED_TRACE(type);
    MPR_WndManager& w = t.W(type);
    const TI_Mat m = w.CalcPhysToPlane();
    TI_3Vec x, y, n;
    ASSERT_TRUE(MPR_RPL_Stage::PlaneAxes(*w.GetMPRParams(), &x, &y, &n));
    // A point 7 mm along the plane's x and -4 mm along its y from the centre.
    const TI_3Vec q = (c + 7.0f * x - 4.0f * y) * m;
    EXPECT_NEAR(q.x, 7.0f, 1e-3f);
    EXPECT_NEAR(q.y, -4.0f, 1e-3f);
    // And back: the physical point of a pan lies where the plane coordinates say.
    const TI_3Vec back = TI_3Vec(7.0f, -4.0f, 0.0f) * m.OrthoInv();
    EXPECT_NEAR((back - c) * x, 7.0f, 1e-3f);
    EXPECT_NEAR((back - c) * y, -4.0f, 1e-3f);
  }
}

TEST(MprGeometry, WithoutAVolumeThePlaneStaysPut) {
  Tree t({"Axial", "Main"}, false);
  MPR_WndManager& main = t.W("Main");
  MPR_Params& p = *main.GetMPRParams();
  const TI_3Vec o = p.GetRefPoint()->Vec();
  main.MoveParallel(120);
  main.MoveToPoint(TI_3Vec(1, 2, 3));
  ExpectVec(p.GetRefPoint()->Vec(), o);
  EXPECT_EQ(main.CalcPhysToPlane().m0, TI_Mat().m0);
}

// ---- group routing ----------------------------------------------------------------------------------

TEST(MprGroup, RoutesDisplayAndMPRCommandsByRole) {
  Tree t({"Axial", "Coronal", "Main", "Stack_First", "Stack_Last"}, false);
  MPR_GrpManager& g = *t.group;
  auto idx = [&](const char* type) -> Dsp_Manager* { return &t.W(type); };
  struct Case {
    int family, type, value;
    const char* origin;  // null: from above the group
    const char* candidate;
    bool reaches;
  };
  const Case cases[] = {
      {Dsp_FamilyFramework, Dsp_CmdMouseMode, 0, "Main", "Axial", false},
      {Dsp_FamilyFramework, Dsp_CmdMouseMode, 0, "Main", "Stack_First", true},
      {Dsp_FamilyMPR, MPR_CmdMode, 0, "Main", "Coronal", false},
      {Dsp_FamilyMPR, MPR_CmdMode, 0, "Main", "Main", true},
      {Dsp_FamilyFramework, Dsp_CmdWindowing, 1, "Axial", "Main", true},
      {Dsp_FamilyFramework, Dsp_CmdWindowing, 0, "Axial", "Main", false},
      {Dsp_FamilyFramework, Dsp_CmdWindowing, 0, "Axial", "Coronal", true},
      {Dsp_FamilyFramework, Dsp_CmdWindowing, 0, nullptr, "Coronal", false},
      {Dsp_FamilyFramework, Dsp_CmdZoom, 0, "Main", "Stack_Last", true},
      {Dsp_FamilyFramework, Dsp_CmdZoom, 0, "Main", "Axial", false},
      {Dsp_FamilyFramework, Dsp_CmdPan, 0, "Axial", "Coronal", true},
      {Dsp_FamilyFramework, Dsp_CmdPan, 0, "Axial", "Main", false},
      {Dsp_FamilyFramework, Dsp_CmdZoom, 0, nullptr, "Main", false},  // synchronisation off
      {Dsp_FamilyFramework, Dsp_CmdReferencePoint, 0, "Main", "Axial", true},
      {Dsp_FamilyMPR, MPR_CmdResetOblique, 0, "Main", "Main", true},
      {Dsp_FamilyMPR, MPR_CmdResetOblique, 0, "Main", "Stack_First", false},
      {Dsp_FamilyMPR, MPR_CmdThickness, 0, "Main", "Stack_First", false},
      {Dsp_FamilyMPR, MPR_CmdThickness, 0, "Stack_Last", "Stack_First", true},
      {Dsp_FamilyMPR, MPR_CmdThickness, 0, "Stack_Last", "Axial", false},
      {Dsp_FamilyMPR, MPR_CmdShowLines, 1, "Axial", "Coronal", true},
      {Dsp_FamilyVolume, 0, 0, "Axial", "Main", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.family) + "/" + std::to_string(c.type) + " " + (c.origin ? c.origin : "above") +
                 " -> " + c.candidate);
    Dsp_Command command(c.family, c.type);
    command.SetValue(c.value);
    EXPECT_EQ(g.PropagateCommand(&command, idx(c.candidate), c.origin ? idx(c.origin) : nullptr), c.reaches);
  }
  // With synchronisation 1 a zoom from above reaches every window.
  t.root->SetSync(Dsp_SyncGeneral, true);
  Dsp_Command zoom(Dsp_FamilyFramework, Dsp_CmdZoom);
  EXPECT_TRUE(g.PropagateCommand(&zoom, idx("Axial"), nullptr));
}

TEST(MprGroup, StackThicknessReachesTheExportDialogWindowFromMinusOneTenth) {
  Tree t({"Axial", "Main", "Stack_First", "Stack_Last", "Stack_Main"}, false);
  MPR_GrpManager& g = *t.group;
  // The export dialog's stack window: a window of role 10.
  auto dialog = std::make_shared<MPR_WndManager>("Stack_Main");
  dynamic_cast<Dsp_WndLayout*>(dialog->GetLayout())->SetRole(MPR_Role_StackDialog);
  g.AddManager(dialog);
  dialog->Initialize();
  dialog->GetMPRParams()->LocalizeThickness();
  dialog->GetMPRParams()->SetThickness(4.0f);

  Tree plain({"Axial", "Main"}, false);
  EXPECT_EQ(plain.group->GetExportSliceThickness(), -1.0f);

  g.SwitchFromParallelToAngularExport();  // the stack ends keep their own thickness
  for (float t0 : {-0.1f, 3.5f}) {
    t.W("Stack_Last").GetMPRParams()->SetThickness(t0);
    g.UpdateStackDlgParams();
    EXPECT_EQ(dialog->GetMPRParams()->GetThickness(), t0);
  }
  t.W("Stack_Last").GetMPRParams()->SetThickness(-0.11f);
  g.UpdateStackDlgParams();
  EXPECT_EQ(dialog->GetMPRParams()->GetThickness(), 3.5f);
  EXPECT_NE(t.W("Stack_Last").GetThickness(), t.G().GetThickness());
  g.SwitchFromAngularToParallelExport();  // shared with the group again
  t.W("Stack_First").GetMPRParams()->SetThickness(6.0f);
  EXPECT_EQ(t.G().GetThickness(), 6.0f);
  EXPECT_EQ(t.W("Stack_Last").GetThickness(), 6.0f);
  EXPECT_EQ(g.GetSubManagerByRole(MPR_Role_Reference).get(), &t.W("Axial"));
  EXPECT_FALSE(g.GetSubManagerByRole(MPR_Role_Curve));
  TI_3Vec untouched(9, 9, 9);
  EXPECT_FALSE(plain.group->GetLandmark(1, &untouched));
  ExpectVec(untouched, TI_3Vec(9, 9, 9));
}

// ---- modes, elements, texts ----------------------------------------------------------------------

void SetLeftButtonDefault(const char* value) {
  auto set = std::make_shared<FWK::GParameterSet>();
  set->AddStringValue("MPR_LEFT_BUTTON", value);
  FWK::GParameterSet& global = Dsp_ParameterSet::Instance();
  if (global.SetParameterSetValue("MOUSE_MODE", set, 0) != FWK::EPS_OK) global.AddParameterSetValue("MOUSE_MODE", set);
}

TEST(MprWindowManager, ModesSetTheToolModeAndTheLeftButtonDefaultChoosesTheStartMode) {
  Tree t({"Axial", "Main"}, false);
  MPR_WndManager& main = t.W("Main");
  struct Case {
    int mode, tool, readBack;
  };
  const Case cases[] = {{MPR_Mode_Pan, 10, MPR_Mode_Pan},           {MPR_Mode_Distance, 1, MPR_Mode_Distance},
                        {MPR_Mode_Angle, 2, MPR_Mode_Angle},       {MPR_Mode_Windowing, 9, MPR_Mode_Windowing},
                        {MPR_Mode_HUValue, 5, MPR_Mode_HUValue},   {MPR_Mode_Rotation3D, 0, MPR_Mode_Rotation3D},
                        {MPR_Mode_Landmark, 0, MPR_Mode_Landmark}, {MPR_Mode_VOIPlus, 0, MPR_Mode_VOIPlus}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    main.SetMode(c.mode);
    EXPECT_EQ(main.GetMPRParams()->GetMouseMode(), c.tool);
    EXPECT_EQ(main.GetMode(), c.readBack);
  }
  struct Default {
    const char* value;
    int mode;
  };
  for (const Default& d : {Default{"swivel", MPR_Mode_Rotation3D}, Default{"pan", MPR_Mode_Pan}, Default{"", MPR_Mode_Scroll},
                           Default{"anything", MPR_Mode_Scroll}}) {
    SetLeftButtonDefault(d.value);
    main.Initialize();  // ends with the reset of the mode
    EXPECT_EQ(main.GetMode(), d.mode) << d.value;
  }
  SetLeftButtonDefault("");
}

GE_Base* FindText(GE_Container* c, GE_Mode type, const char* text) {
  for (int i = 0; i < c->GetElementsNumber(); ++i) {
    auto* m = dynamic_cast<GE_MultiChoice*>(c->GetElement(i));
    if (!m || m->GetType() != type) continue;
    for (int s = 0; s < m->GetNStates(); ++s) {
      const char* t = m->GetText(m->GetLabel(s));
      const char* f = m->GetFullText(m->GetLabel(s));
      if ((t && std::string(t) == text) || (f && std::string(f) == text)) return m;
    }
  }
  return nullptr;
}

TEST(MprWindowManager, InImageControlsByRole) {
  Tree t({"Axial", "Main", "Stack_First"}, false);
  struct Case {
    const char* type;
    bool modeMenu, showLines, refPoint;
  };
  for (const Case& c : {Case{"Main", true, false, true}, Case{"Axial", false, true, true}, Case{"Stack_First", false, true, false}}) {
    SCOPED_TRACE(c.type);
    Vol_GE_Manager elements;
    MPR_WndManager& w = t.W(c.type);
    w.InitializeGEM(&elements, nullptr);
    GE_Container* container = elements.GetContainer();
    EXPECT_EQ(w.GetModeMenu() != nullptr, c.modeMenu);
    EXPECT_EQ(w.GetAlgorithmMenu() != nullptr, c.modeMenu);
    EXPECT_EQ(w.GetShowLinesBox() != nullptr, c.showLines);
    EXPECT_EQ(w.GetRefPointElement() != nullptr, c.refPoint);
    EXPECT_EQ(w.AreRefLinesDisplayed(), c.showLines);
    EXPECT_NE(FindText(container, GE_MODE_TEXTBUTTON, "Reset"), nullptr);
    EXPECT_EQ(FindText(container, GE_MODE_TEXTBUTTON, "Coronal") != nullptr, c.modeMenu);
    // The buttons read whole without the pointer on them: their shown text is their text.
    std::vector<const char*> buttons{"Reset"};
    if (c.modeMenu) buttons.insert(buttons.end(), {"Axial", "Coronal", "Sagittal"});
    for (const char* text : buttons) {
      auto* button = dynamic_cast<GE_MultiChoice*>(FindText(container, GE_MODE_TEXTBUTTON, text));
      ASSERT_NE(button, nullptr) << text;
      const char* shown = button->GetText(button->GetLabel(0));
      EXPECT_STREQ(shown ? shown : "", text);
    }
    if (c.modeMenu) {
      EXPECT_EQ(FindText(container, GE_MODE_MULTICHOICEMENU, "Curve"), nullptr) << "no curve window in the layout";
      EXPECT_NE(FindText(container, GE_MODE_MULTICHOICEMENU, "Turn"), nullptr);
      // The algorithm menu sets the group's algorithm.
      w.GetAlgorithmMenu()->SelectChoice(2);
      EXPECT_EQ(t.G().GetAlgorithm(), MPR_Algorithm_MinIP);
    }
    const int count = container->GetElementsNumber();
    w.InitializeGEM(&elements, nullptr);  // once only
    EXPECT_EQ(container->GetElementsNumber(), count);
  }
  // With a curve window in the layout the mode menu offers "Curve".
  Tree curve({"Main", "Axial"}, false);
  std::string name = "Curve";
  auto extra = std::make_shared<MPR_WndManager>("Curve");
  extra->SetType(&name);
  curve.group->AddManager(extra);
  Vol_GE_Manager elements;
  curve.W("Main").InitializeGEM(&elements, nullptr);
  EXPECT_NE(FindText(elements.GetContainer(), GE_MODE_MULTICHOICEMENU, "Curve"), nullptr);
}

TEST(MprWindowManager, CTDataShowsPixelValuesInHounsfieldUnitsAndTheSeriesWindowComesOnce) {
  ASSERT_NE(TheSeries().data, nullptr);
  Tree t({"Axial", "Main"});
  Vol_GE_Manager elements;
  EXPECT_EQ(t.W("Axial").GetModality(), nsModality::CT);
  t.W("Axial").InitializeGEM(&elements, nullptr);
  EXPECT_EQ(std::string(elements.GetPointStringFormat()), "%d H.U.");
  EXPECT_FALSE(t.group->IsLossyCompressed());
  ASSERT_NE(t.group->GetDicomImage(), nullptr);
  // The series' own window reached the group and its windows once; a later change stays.
  const int centre = t.G().GetWindowCentre(), width = t.G().GetWindowWidth();
  EXPECT_EQ(t.W("Main").GetMPRParams()->GetWindowCentre(), centre);
  t.G().SetWindowing(centre + 100, width, false);
  t.group->InitParams(0, 0);
  EXPECT_EQ(t.G().GetWindowCentre(), centre + 100);
  // Without data: no format, no image.
  Tree empty({"Axial", "Main"}, false);
  Vol_GE_Manager none;
  empty.W("Axial").InitializeGEM(&none, nullptr);
  EXPECT_NE(std::string(none.GetPointStringFormat()), "%d H.U.");
  EXPECT_EQ(empty.group->GetDicomImage(), nullptr);
}

TEST(MprWindowManager, TheThicknessTextShowsTheSlabInMillimetres) {
  ASSERT_NE(TheSeries().data, nullptr);
  Tree t({"Axial", "Main"});
  t.W("Main").SetThickness(2.5f);
  MPR_ImageInfoFactory factory(&t.W("Main"));
  GE_StaticText text(nullptr, GE_DIR_BOTTOMLEFT, false);
  EXPECT_TRUE(factory.BuildNonDicomString("Thickness", text));
  text.FireCallback();
  EXPECT_EQ(text.GetText(), "Th. 2.50 mm.");
  t.W("Axial").SetThickness(7.126f);
  EXPECT_TRUE(MPR_WndManager::ThicknessTextCallback(&t.W("Axial"), &text));
  EXPECT_EQ(text.GetText(), "Th. 7.13 mm.");
  GE_StaticText other(nullptr, GE_DIR_BOTTOMLEFT, false);
  EXPECT_FALSE(factory.BuildNonDicomString("Nothing such", other));
}

// ---- window commands -------------------------------------------------------------------------------

TEST(MprWindowCommands, ZoomResetLinesAndTheLeftButtonDefaultTravelThroughTheTree) {
  ASSERT_NE(TheSeries().data, nullptr);
  Tree t({"Axial", "Coronal", "Main", "Stack_First"});
  MPR_WndManager& main = t.W("Main");
  // A zoom in the main window: every main and stack window shows its scale, the
  // reference windows keep theirs.
  t.W("Stack_First").GetMPRParams()->SetZoom1MMPP(2.0f * kSpacing);
  main.GetMPRParams()->SetZoom(2.0f);
  Dsp_Command zoom(Dsp_FamilyFramework, Dsp_CmdZoom);
  zoom.SetPointer(static_cast<Dsp_Params*>(main.GetMPRParams().get()));
  zoom.SetValue(1);
  Dsp_CommandQueue::GetInstance()->AddCommand(&main, &zoom);
  EXPECT_NEAR(t.W("Stack_First").GetMPRParams()->GetZoom(), 4.0f, 1e-5f);  // the same millimetres per pixel
  EXPECT_EQ(t.W("Axial").GetMPRParams()->GetZoom(), 1.0f);
  EXPECT_EQ(t.W("Coronal").GetMPRParams()->GetZoom(), 1.0f);

  // The oblique reset: the acquisition plane through the volume's centre, the slab of
  // one slice, and the reference windows' slabs reset too.
  main.Swivel(40, 10);
  main.MoveParallel(480);
  main.SetThickness(8.0f);
  t.W("Coronal").SetThickness(6.0f);
  {
    // The reset button or the toolbar's reset while a view's full pass draws from these
    // parameters: the pass ends before they change (under ThreadSanitizer the reset raced
    // with the drawing).
    kxtest::NoInterruptLeft clearedLast;
    const std::shared_ptr<MPR_Params> drawn = main.GetMPRParams();
    kxtest::HeldPass drawing([drawn] {
      const TI_3Vec n = drawn->GetNormal()->Vec(), r = drawn->GetRefPoint()->Vec();
      return std::to_string(n.x) + " " + std::to_string(n.y) + " " + std::to_string(n.z) + " " + std::to_string(r.x) +
             " " + std::to_string(r.y) + " " + std::to_string(r.z) + " " + std::to_string(drawn->GetThickness());
    });
    ASSERT_TRUE(drawing.Start()) << "no background pass";
    main.GUIResetOblique();
    drawing.End();
    EXPECT_FALSE(drawing.ChangedWhileDrawn()) << "the parameters changed under the background drawing";
  }
  ExpectVec(main.GetMPRParams()->GetNormal()->Vec(), TI_3Vec(0, 0, 1));
  ExpectVec(t.G().GetRefPoint()->Vec(), t.Volume()->GetBox()->GetCenter(), 1e-4f);
  EXPECT_NEAR(t.G().GetThickness(), kSliceStep, 1e-5f);
  EXPECT_NEAR(t.W("Coronal").GetThickness(), kSliceStep, 1e-5f);
  // The whole reset resets the windowing before its commands go through the tree: that
  // too waits for the pass being drawn.
  main.GetMPRParams()->SetWindowing(100, 700, false);
  {
    kxtest::NoInterruptLeft clearedLast;
    const std::shared_ptr<MPR_Params> drawn = main.GetMPRParams();
    kxtest::HeldPass drawing([drawn] { return std::to_string(drawn->GetWindowCentre()) + " " + std::to_string(drawn->GetWindowWidth()); });
    ASSERT_TRUE(drawing.Start()) << "no background pass";
    main.ResetAll();
    drawing.End();
    EXPECT_FALSE(drawing.ChangedWhileDrawn()) << "the windowing changed under the background drawing";
  }
  EXPECT_NE(main.GetMPRParams()->GetWindowWidth(), 700);

  // "Show Lines" from the applier toggles the box of a reference window.
  Vol_GE_Manager elements;
  t.W("Axial").InitializeGEM(&elements, nullptr);
  ASSERT_TRUE(t.W("Axial").AreRefLinesDisplayed());
  EXPECT_TRUE(t.W("Axial").GetApplier()->ApplyFunctionality("ACTION_DISPLAY_REF_LINES_MPR"));
  EXPECT_FALSE(t.W("Axial").AreRefLinesDisplayed());
  // A mode chosen from the toolbar or spread by the tree to every window while a view's
  // full pass draws the main window's elements: the pass ends before the mode menu's state
  // changes (under ThreadSanitizer the change raced with the drawing reading the elements'
  // identity). The elements stay with the window for the rest of the test.
  Vol_GE_Manager mainElements;
  main.InitializeGEM(&mainElements, nullptr);
  {
    kxtest::NoInterruptLeft clearedLast;
    kxtest::HeldPass drawing([&mainElements] { return std::to_string(mainElements.GetID()); });
    ASSERT_TRUE(drawing.Start()) << "no background pass";
    main.SetMode(MPR_Mode_Pan);
    drawing.End();
    EXPECT_FALSE(drawing.ChangedWhileDrawn()) << "the elements changed under the background drawing";
    EXPECT_EQ(main.GetMode(), MPR_Mode_Pan);
  }
  // The toolbar's thickness slider and algorithm buttons, and the restore of a saved state,
  // while a view's full pass draws the slab: the pass ends before the slab changes (under
  // ThreadSanitizer the slider's thickness raced with the drawing).
  main.SetAlgorithm(MPR_Algorithm_Average);
  const float savedThickness = main.GetThickness();
  main.BackupParams(true);
  const struct {
    const char* what;
    std::function<void()> act;
    std::function<bool()> done;
  } slabChanges[] = {
      {"thickness", [&] { main.SetThickness(5.0f); }, [&] { return std::fabs(main.GetThickness() - 5.0f) < 1e-5f; }},
      {"algorithm", [&] { main.SetAlgorithm(MPR_Algorithm_MIP); },
       [&] { return main.GetMPRParams()->GetAlgorithm() == MPR_Algorithm_MIP; }},
      {"restored state", [&] { main.BackupParams(false); },
       [&] {
         return std::fabs(main.GetThickness() - savedThickness) < 1e-5f &&
                main.GetMPRParams()->GetAlgorithm() == MPR_Algorithm_Average;
       }},
  };
  for (const auto& change : slabChanges) {
    SCOPED_TRACE(change.what);
    kxtest::NoInterruptLeft clearedLast;
    const std::shared_ptr<MPR_Params> drawn = main.GetMPRParams();
    kxtest::HeldPass drawing(
        [drawn] { return std::to_string(drawn->GetThickness()) + " " + std::to_string(drawn->GetAlgorithm()); });
    ASSERT_TRUE(drawing.Start()) << "no background pass";
    change.act();
    drawing.End();
    EXPECT_FALSE(drawing.ChangedWhileDrawn()) << "the slab changed under the background drawing";
    EXPECT_TRUE(change.done()) << "the change did not take: thickness " << main.GetThickness() << ", algorithm "
                               << main.GetMPRParams()->GetAlgorithm();
  }

  // "Turn" chosen in the main window becomes the left button's default of every window
  // that resets its mode; chosen in another window it stores nothing.
  SetLeftButtonDefault("");
  main.SetMode(MPR_Mode_Rotation3D);
  t.W("Stack_First").Initialize();
  EXPECT_EQ(t.W("Stack_First").GetMode(), MPR_Mode_Rotation3D);
  Tree other({"Main_Horizontal", "Axial"});
  SetLeftButtonDefault("");
  other.W("Main_Horizontal").SetMode(MPR_Mode_Rotation3D);
  other.W("Axial").Initialize();
  EXPECT_EQ(other.W("Axial").GetMode(), MPR_Mode_Scroll);
  SetLeftButtonDefault("");
}

// ---- mouse mode ------------------------------------------------------------------------------------

class Buttons : public MPR_MouseMode {
 public:
  std::string Name(int buttons) {
    m_buttons = buttons;
    return CalcMode();
  }
};

TEST(MprMouseMode, TheMiddleButtonAloneDragsTheThickness) {
  Buttons b;
  EXPECT_EQ(b.Name(Dsp_MouseMode::kMiddle), "thickness");
  EXPECT_EQ(b.Name(Dsp_MouseMode::kLeft | Dsp_MouseMode::kMiddle), "pan");
  EXPECT_EQ(b.Name(Dsp_MouseMode::kMiddle | Dsp_MouseMode::kRight), "pan");
  EXPECT_EQ(b.Name(Dsp_MouseMode::kLeft), "user");
  EXPECT_EQ(b.Name(Dsp_MouseMode::kRight), "windowing");
  EXPECT_EQ(b.Name(Dsp_MouseMode::kLeft | Dsp_MouseMode::kRight), "zoom");
  EXPECT_EQ(b.Name(0), "null");
}

// ---- applier ---------------------------------------------------------------------------------------

TEST(MprApplier, ModesAlgorithmsThicknessAndAvailabilityByRole) {
  ASSERT_NE(TheSeries().data, nullptr);
  Tree t({"Axial", "Main"});
  auto main = std::dynamic_pointer_cast<MPR_Applier>(t.W("Main").GetApplier());
  auto axial = std::dynamic_pointer_cast<MPR_Applier>(t.W("Axial").GetApplier());
  ASSERT_TRUE(main && axial);
  // Thickness in thousandths.
  t.W("Main").SetThickness(2.4996f);
  int value = 0;
  EXPECT_TRUE(main->GetIntValue("ACTION_THICKNESS", value));
  EXPECT_EQ(value, 2500);
  EXPECT_FALSE(main->GetIntValue("ACTION_ZOOM", value));
  EXPECT_TRUE(main->SetIntValue("ACTION_THICKNESS", 4500));
  EXPECT_NEAR(t.G().GetThickness(), 4.5f, 1e-6f);
  // Algorithms.
  for (const char* a : {"ACTION_MIP", "ACTION_MOY", "ACTION_MINIP"}) {
    EXPECT_TRUE(main->ApplyFunctionality(a));
    EXPECT_TRUE(main->IsModeActive(a)) << a;
    EXPECT_TRUE(axial->IsModeActive(a)) << "the algorithm is the group's";
  }
  EXPECT_EQ(t.G().GetAlgorithm(), MPR_Algorithm_MinIP);
  // Modes by name, both VOI kinds of one mode.
  EXPECT_TRUE(main->ApplyFunctionality("ACTION_VOI_RECTANGLE_KEEP"));
  EXPECT_EQ(t.W("Main").GetMode(), MPR_Mode_VOIPlus);
  EXPECT_TRUE(main->IsModeActive("ACTION_VOI_RECTANGLE_KEEP"));
  EXPECT_FALSE(main->IsModeActive("ACTION_VOI_FREEHAND_KEEP"));
  EXPECT_TRUE(main->ApplyFunctionality("ACTION_VOI_FREEHAND_KEEP"));
  EXPECT_TRUE(main->IsModeActive("ACTION_VOI_FREEHAND_KEEP"));
  EXPECT_EQ(main->GetMainMode(), "ACTION_VOI_PLUS");
  EXPECT_TRUE(main->ApplyFunctionality("ACTION_PAN"));
  EXPECT_EQ(main->GetMainMode(), "ACTION_PAN");
  std::string name;
  EXPECT_FALSE(MPR_Applier::GetMainStrMode(19, name));
  EXPECT_EQ(name, "ACTION_NEUTRAL");
  EXPECT_FALSE(MPR_Applier::GetMainStrMode(-1, name));
  // Availability by role.
  struct Case {
    const char* action;
    bool inMain, inReference;
  };
  const Case cases[] = {{"ACTION_ROTATION_3D", true, false}, {"ACTION_CURVE", true, false},
                        {"ACTION_DISTANCE", true, true},     {"ACTION_HU_VALUE", true, true},
                        {"ACTION_MINIP", true, true},        {"ACTION_THICKNESS", true, true},
                        {"ACTION_SYNCHRO_AUTO", false, false}, {"ACTION_DISPLAY_REF_LINES_MPR", false, true},
                        {"ACTION_SAVE_STATE", true, true},   {"ACTION_RESET_ORIENTATION", true, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(main->IsFunctionalityAvailable(c.action), c.inMain) << c.action;
    EXPECT_EQ(axial->IsFunctionalityAvailable(c.action), c.inReference) << c.action;
  }
  // Saved and restored states keep the current windowing.
  MPR_WndManager& w = t.W("Main");
  const TI_3Vec saved = w.GetMPRParams()->GetRefPoint()->Vec();
  EXPECT_TRUE(main->ApplyFunctionality("ACTION_SAVE_STATE"));
  w.MoveParallel(240);
  TI_Multithread().StopBackgroundWait(0);  // written directly: the pass of the move ends first
  *w.GetMPRParams()->GetRefPoint() = saved + TI_3Vec(4.0f, 0.0f, 0.0f);
  w.GetMPRParams()->SetWindowing(40, 400, false);
  {
    // The toolbar's restore while a view's full pass draws from the parameters: the pass
    // ends before they change.
    kxtest::NoInterruptLeft clearedLast;
    const std::shared_ptr<MPR_Params> drawn = w.GetMPRParams();
    kxtest::HeldPass drawing([drawn] {
      const TI_3Vec r = drawn->GetRefPoint()->Vec();
      return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.z);
    });
    ASSERT_TRUE(drawing.Start()) << "no background pass";
    EXPECT_TRUE(main->ApplyFunctionality("ACTION_RESTORE_STATE"));
    drawing.End();
    EXPECT_FALSE(drawing.ChangedWhileDrawn()) << "the plane changed under the background drawing";
  }
  ExpectVec(w.GetMPRParams()->GetRefPoint()->Vec(), saved, 1e-4f);
  EXPECT_EQ(w.GetMPRParams()->GetWindowCentre(), 40);
  EXPECT_EQ(w.GetMPRParams()->GetWindowWidth(), 400);
  EXPECT_FALSE(main->ApplyFunctionality("ACTION_NO_SUCH_THING"));
}

}  // namespace
