// The measuring and marking elements of the MPR windows on the CT phantom, driven through
// the real input path offscreen: the RECIST contour traced around the phantom's body, the
// marker of the sectional position dragged along a curve, the voxel probe on the phantom's
// known Hounsfield values, the clipping sphere's circle, the orientation frame, the fan of a
// radial export and the stack number.
#include "WindowRig.h"

#include <reslicer/MPR_ExportProtocol.h>
#include <reslicer/MPR_GE.h>
#include <reslicer/MPR_GE_Fan.h>
#include <reslicer/MPR_GE_Frame.h>
#include <reslicer/MPR_GE_RECIST.h>
#include <reslicer/MPR_GE_SectionalOnOblique.h>
#include <reslicer/MPR_Window.h>

#include <rastercore/TI_ClippingObject.h>
#include <rastercore/TI_Spline.h>
#include <shapekit/GE_Container.h>
#include <testsupport/RecordingGraphics.h>

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

namespace {

using namespace mprtest;

MPR_Window* Planar(RigManager* m) { return new MPR_Window(m); }

// The phantom's body: a disc of radius 55 mm about (1, 1) in every slice (2 mm voxels).
constexpr float kBodyRadius = 55.0f;
const TI_3Vec kBodyCentre(1.0f, 1.0f, 0.0f);

float Number(const std::string& text) {
  float value = 0.0f;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The CT phantom (a 128 mm cube of 2 mm voxels, Hounsfield values) in one main window.
class MprElementsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    volume = CtCube();
    volume->SetRescaleIntercept(-1024.0f);
    rig = std::make_unique<WindowRig>(300, 260);
    view = rig->Add(MPR_Role_Main, Planar);
    rig->group->params->SetWindowing(40, 800, false);  // Hounsfield units
    rig->Start(volume.get());
    ASSERT_NE(view->window, nullptr);
    ASSERT_TRUE(rig->Settle());
    elements = dynamic_cast<MPR_GE_Manager*>(view->window->GetGEM().get());
    ASSERT_NE(elements, nullptr);
    params = elements->GetParams();
    ASSERT_NE(params, nullptr);
    view->params->SetMode(MPR_Mode_Neutral);
  }
  void TearDown() override { rig.reset(); }
  HWND Hwnd() { return view->window->GetSafeHwnd(); }
  // The window point (with its frame) of a physical point.
  POINT Screen(TI_3Vec p) {
    p.w = 0.0f;
    const TI_3Vec s = p * view->window->GetPhys2Screen();
    const int frame = view->window->GetBorderWidth();
    return POINT{static_cast<int>(std::lround(s.x)) + frame, static_cast<int>(std::lround(s.y)) + frame};
  }
  TI_3Vec InPlane(float x, float y) { return TI_3Vec(x, y, params->GetRefPoint()->z, 0.0f); }

  std::unique_ptr<TI_VolData> volume;
  std::unique_ptr<WindowRig> rig;
  RigManager* view = nullptr;
  MPR_GE_Manager* elements = nullptr;
  std::shared_ptr<MPR_Params> params;
};

// Traced by the mouse around the body's edge, the contour's long axis is the body's
// diameter within one voxel; its area is the disc's, from the outline alone, with no
// intensity statistics.
TEST_F(MprElementsTest, ARecistContourTracedAroundTheBodyMeasuresItsDiameterAndArea) {
  elements->SetMode(GE_MODE_RECIST_CONTOUR);
  kxtest::MouseMove(Hwnd(), Screen(InPlane(kBodyCentre.x + kBodyRadius, kBodyCentre.y)));
  kxtest::MousePress(Hwnd(), Screen(InPlane(kBodyCentre.x + kBodyRadius, kBodyCentre.y)));
  for (int a = 0; a <= 360; a += 4) {
    const float t = static_cast<float>(a) * 3.14159265f / 180.0f;
    kxtest::MouseMove(Hwnd(), Screen(InPlane(kBodyCentre.x + kBodyRadius * std::cos(t), kBodyCentre.y + kBodyRadius * std::sin(t))));
  }
  kxtest::MouseRelease(Hwnd(), Screen(InPlane(kBodyCentre.x + kBodyRadius, kBodyCentre.y)));
  kxtest::PumpMessages();
  auto* contour = dynamic_cast<MPR_GE_RECIST_Contour*>(elements->GetContainer()->GetElementOfType(GE_MODE_RECIST_CONTOUR, -1));
  ASSERT_NE(contour, nullptr);
  EXPECT_FALSE(contour->IsFirstStroke());
  EXPECT_FALSE(elements->IsSpecialMode());
  contour->PrepareAnnotations();
  EXPECT_NEAR(Number(contour->GetLongText()), 2.0f * kBodyRadius, kCtVoxel) << contour->GetLongText();
  EXPECT_NE(contour->GetLongText().find("mm"), std::string::npos);
  EXPECT_NEAR(Number(contour->GetShortText()), 2.0f * kBodyRadius, 2.0f * kCtVoxel) << contour->GetShortText();
  EXPECT_NEAR(contour->GetArea(), 3.14159265f * kBodyRadius * kBodyRadius, 0.02f * 3.14159265f * kBodyRadius * kBodyRadius);
  EXPECT_FALSE(contour->AreStatisticsValid());
  // A copy measures alike and is an MPR contour.
  std::unique_ptr<GE_Base> clone(contour->Clone());
  ASSERT_NE(dynamic_cast<MPR_GE_RECIST_Contour*>(clone.get()), nullptr);
  EXPECT_FLOAT_EQ(static_cast<MPR_GE_RECIST_Contour*>(clone.get())->GetArea(), contour->GetArea());
  ASSERT_TRUE(rig->Settle());
  rig->Png(view, "recist_body");
}

// The contour's area is the shoelace area of its screen polygon taken back to image units:
// a right triangle with legs of 100 and 50 pixels at 0.5 image units a pixel is 625; two
// points enclose nothing.
TEST(MprRecistArea, TheAreaComesFromTheScreenPolygon) {
  MPR_GE_Manager manager;
  TI_Mat i2s(2.0f, 2.0f, 1.0f);
  manager.GetContainer()->SetI2SMat(i2s);
  struct Case {
    std::vector<TI_3Vec> screen;
    float area;
  };
  const Case cases[] = {
      {{TI_3Vec(10, 10, 0), TI_3Vec(110, 10, 0), TI_3Vec(10, 60, 0)}, 625.0f},
      {{TI_3Vec(10, 10, 0), TI_3Vec(10, 60, 0), TI_3Vec(110, 10, 0)}, 625.0f},  // the other way round
      {{TI_3Vec(10, 10, 0), TI_3Vec(110, 10, 0)}, 0.0f},
  };
  for (const Case& c : cases) {
    struct Probe : MPR_GE_RECIST_Contour {
      using MPR_GE_RECIST_Contour::CalcStatistics;
      using MPR_GE_RECIST_Contour::MPR_GE_RECIST_Contour;
    } contour(manager.GetContainer(), GE_MODE_RECIST_CONTOUR);
    for (const TI_3Vec& s : c.screen) contour.AddVertex(GE_Vertex(s, GE_COORDS_SCREEN));
    contour.CalcStatistics();
    EXPECT_FLOAT_EQ(contour.GetArea(), c.area) << c.screen.size();
    EXPECT_FALSE(contour.AreStatisticsValid());
  }
}

// The marker of the sectional position: a segment across the curve at the position, as long
// as the sectional views are wide; dragged by the mouse it moves the position along the
// curve, and stops at the curve's end; a frozen copy keeps its ends; without a curve (or an
// empty one, or a negative width) it is neither drawn nor hit, and freezing hides it.
TEST_F(MprElementsTest, TheSectionalMarkerFollowsTheCurveAndItsDragMovesThePosition) {
  auto curve = std::make_shared<TI_Spline>();
  const float z = params->GetRefPoint()->z;
  curve->AddVertex(-40.0f, -20.0f, z);
  curve->AddVertex(0.0f, 10.0f, z);
  curve->AddVertex(40.0f, -20.0f, z);
  curve->SetNormal(TI_3Vec(0, 0, 1));
  curve->Update();
  params->SetCurve(curve);
  params->SectionalWidth() = 30.0f;
  params->SectionalPos() = 0.5f;
  auto* marker = new MPR_GE_SectionalOnOblique(elements->GetContainer());
  marker->SetPriority(190);
  elements->AddElement(marker);
  ASSERT_TRUE(rig->Settle());
  rig->Png(view, "sectional_marker");

  const TI_3Vec centre = curve->GetValue(0.5f);
  EXPECT_NEAR((TI_3Vec(marker->GetImageCoords(1)) - centre).Abs(), 0.0f, 1e-3f);
  const TI_3Vec across = TI_3Vec(marker->GetImageCoords(0)) - TI_3Vec(marker->GetImageCoords(2));
  EXPECT_NEAR(across.Abs(), 30.0f, 1e-3f);
  TI_3Vec tangent = curve->GetTangent(0.5f);
  EXPECT_NEAR(across * tangent.Ptr(), 0.0f, 1e-3f);  // across the curve
  EXPECT_NEAR(across.z, 0.0f, 1e-4f);                 // in the image plane

  // The drag: grab the marker at its centre and move the mouse onto the curve at 0.8.
  const unsigned int stamp = params->SectionalPos().GetID();
  kxtest::MouseMove(Hwnd(), Screen(centre));
  kxtest::MousePress(Hwnd(), Screen(centre));
  kxtest::MouseMove(Hwnd(), Screen(curve->GetValue(0.65f)));
  kxtest::MouseMove(Hwnd(), Screen(curve->GetValue(0.8f)));
  kxtest::MouseRelease(Hwnd(), Screen(curve->GetValue(0.8f)));
  kxtest::PumpMessages();
  EXPECT_NEAR(static_cast<float>(params->SectionalPos()), 0.8f, 0.02f);
  EXPECT_NE(params->SectionalPos().GetID(), stamp);
  ASSERT_TRUE(rig->Settle());
  rig->Png(view, "sectional_marker_dragged");
  // Beyond the end of the curve it stops at the end.
  const TI_3Vec moved = curve->GetValue(params->SectionalPos());
  kxtest::MouseMove(Hwnd(), Screen(moved));
  kxtest::MousePress(Hwnd(), Screen(moved));
  kxtest::MouseMove(Hwnd(), Screen(InPlane(50.0f, -30.0f)));
  kxtest::MouseMove(Hwnd(), Screen(InPlane(60.0f, -45.0f)));
  kxtest::MouseRelease(Hwnd(), Screen(InPlane(60.0f, -45.0f)));
  kxtest::PumpMessages();
  EXPECT_NEAR(static_cast<float>(params->SectionalPos()), 1.0f, 1e-3f);

  // A frozen copy keeps its ends when the position and the width change.
  std::unique_ptr<GE_Base> clone(marker->Clone());
  auto* frozen = dynamic_cast<MPR_GE_SectionalOnOblique*>(clone.get());
  ASSERT_NE(frozen, nullptr);
  EXPECT_TRUE(frozen->IsFrozen());
  const TI_3Vec end0 = frozen->GetImageCoords(0);
  params->SectionalPos() = 0.2f;
  params->SectionalWidth() = 10.0f;
  EXPECT_TRUE(frozen->Draw(nullptr));
  EXPECT_NEAR((TI_3Vec(frozen->GetImageCoords(0)) - end0).Abs(), 0.0f, 1e-5f);
  EXPECT_TRUE(marker->Draw(nullptr));
  EXPECT_NEAR((TI_3Vec(marker->GetImageCoords(0)) - TI_3Vec(marker->GetImageCoords(2))).Abs(), 10.0f, 1e-3f);

  // Without a usable curve or width: not drawn, never hit, a copy is hidden.
  bool changed = false;
  const float far = marker->Distance2(TI_3Vec(1000.0f, 0.0f, z), &changed);  // the threshold's scale
  struct Broken {
    const char* what;
    std::shared_ptr<TI_Spline> curve;
    float width;
  };
  const Broken broken[] = {{"no curve", nullptr, 10.0f},
                           {"empty curve", std::make_shared<TI_Spline>(), 10.0f},
                           {"negative width", curve, -1.0f}};
  for (const Broken& b : broken) {
    SCOPED_TRACE(b.what);
    params->SetCurve(b.curve);
    params->SectionalWidth() = b.width;
    EXPECT_FALSE(marker->Draw(nullptr));
    const float miss = marker->Distance2(centre, &changed);
    EXPECT_GT(miss, 0.0f);
    EXPECT_LT(miss, far);  // twice the threshold, never a hit
    std::unique_ptr<GE_Base> copy(marker->Clone());
    EXPECT_FALSE(copy->IsDisplayed());
    EXPECT_FALSE(static_cast<MPR_GE_SectionalOnOblique*>(copy.get())->IsFrozen());
  }
}

// The probe under the mouse, and one pinned by a click, show the phantom's Hounsfield values
// (body 40, bone 900, air -1000, with up to 8 of noise); a slab thicker than three voxel
// spacings (2 mm voxels: 6 mm) shows none, a thinner one does.
TEST_F(MprElementsTest, TheVoxelProbeShowsTheHounsfieldValuesAndRefusesInAThickSlab) {
  elements->SetPointStringFormat(CString("%d H.U."));
  elements->SetMode(GE_MODE_PIXELVALUE);
  GE_PixelValue* hover = elements->GetPointerElement();
  ASSERT_NE(dynamic_cast<MPR_GE_VoxelValue*>(hover), nullptr);
  struct Tissue {
    const char* name;
    float x, y;
    int hu;
  };
  const Tissue tissues[] = {{"body", -20.0f, 25.0f, 40}, {"bone", 29.0f, 1.0f, 900}, {"air", 55.0f, 55.0f, -1000}};
  // The first move into the window gives it the focus (the probe appears from the next).
  kxtest::MouseMove(Hwnd(), POINT{150, 130});
  for (const Tissue& t : tissues) {
    SCOPED_TRACE(t.name);
    kxtest::MouseMove(Hwnd(), Screen(InPlane(t.x, t.y)));
    ASSERT_TRUE(rig->Settle());
    ASSERT_TRUE(hover->IsValueValid());
    EXPECT_NEAR(hover->GetValue(), t.hu, 8);
  }
  rig->Png(view, "voxel_probe_hover");

  // A click pins a probe on the bone.
  kxtest::Click(Hwnd(), Screen(InPlane(29.0f, 1.0f)));
  kxtest::PumpMessages();
  auto* pinned = dynamic_cast<MPR_GE_VoxelValue*>(elements->GetContainer()->GetElementOfType(GE_MODE_PIXELVALUE, -1));
  ASSERT_NE(pinned, nullptr);
  EXPECT_TRUE(pinned->IsDeletable());
  kxtest::MouseMove(Hwnd(), Screen(InPlane(-20.0f, 25.0f)));  // the hover probe leaves it
  ASSERT_TRUE(rig->Settle());
  ASSERT_TRUE(pinned->IsValueValid());
  EXPECT_NEAR(pinned->GetValue(), 900, 8);
  rig->Png(view, "voxel_probe_pinned");

  // Slabs of 3.5 and 2 voxel spacings.
  params->SetThickness(7.0f);
  ASSERT_TRUE(rig->Settle());
  EXPECT_FALSE(pinned->IsValueValid());
  rig->Png(view, "voxel_probe_thick_slab");
  // A copy keeps the value read last, but shows it only where a value may be read.
  std::unique_ptr<GE_Base> copy(pinned->Clone());
  EXPECT_EQ(static_cast<MPR_GE_VoxelValue*>(copy.get())->GetValue(), pinned->GetValue());
  EXPECT_FALSE(copy->Draw(nullptr) && static_cast<MPR_GE_VoxelValue*>(copy.get())->IsValueValid());
  params->SetThickness(4.0f);
  ASSERT_TRUE(rig->Settle());
  ASSERT_TRUE(pinned->IsValueValid());
  EXPECT_NEAR(pinned->GetValue(), 900, 8);
}

// The clipping sphere's circle: shown only while the clipping manager's sphere is active;
// dragging its rim with the mouse sets the sphere's radius, and the modify callback runs.
TEST_F(MprElementsTest, TheClippingSphereCircleShowsAndEditsTheActiveSphere) {
  TI_ClippingObjectManager clipping(true);
  std::shared_ptr<TI_ClippingSphere> sphere = clipping.GetClippingSphere();
  ASSERT_NE(sphere, nullptr);
  sphere->SetCenter(InPlane(-10.0f, 0.0f));
  sphere->SetRadius(30.0f);
  auto* circle = new MPR_GE_ClippingSphere(elements->GetContainer());
  circle->SetRefPoint(params->GetRefPoint());
  circle->SetCOM(&clipping);
  int calls = 0;
  circle->SetModifyCallback(
      [](void* user, GE_Base*) {
        ++*static_cast<int*>(user);
        return true;
      },
      &calls);
  elements->AddElement(circle);
  // Inactive: neither shown nor drawn.
  EXPECT_FALSE(circle->IsDisplayed());
  EXPECT_FALSE(circle->Draw(nullptr));
  sphere->SetActive(true);
  EXPECT_TRUE(circle->IsDisplayed());
  ASSERT_TRUE(rig->Settle());
  rig->Png(view, "clipping_sphere");
  EXPECT_NEAR((TI_3Vec(circle->GetCenter()) - InPlane(-10.0f, 0.0f)).Abs(), 0.0f, 1e-3f);
  EXPECT_NEAR(circle->GetRadius(), 30.0f, 1e-3f);

  // Grab the rim on the right and pull it 20 mm further out.
  const float mmPerPixel = elements->GetContainer()->GetI2SZoom();
  kxtest::MouseMove(Hwnd(), Screen(InPlane(20.0f, 0.0f)));
  kxtest::MousePress(Hwnd(), Screen(InPlane(20.0f, 0.0f)));
  kxtest::MouseMove(Hwnd(), Screen(InPlane(30.0f, 0.0f)));
  kxtest::MouseMove(Hwnd(), Screen(InPlane(40.0f, 0.0f)));
  kxtest::MouseRelease(Hwnd(), Screen(InPlane(40.0f, 0.0f)));
  kxtest::PumpMessages();
  EXPECT_NEAR(static_cast<float>(*sphere->GetRadius()), 50.0f, 1.5f * mmPerPixel);  // the mouse's whole pixels
  EXPECT_GT(calls, 0);
  ASSERT_TRUE(rig->Settle());
  rig->Png(view, "clipping_sphere_wider");
  // A copy carries no sphere: never shown.
  std::unique_ptr<GE_Base> copy(circle->Clone());
  EXPECT_FALSE(copy->IsDisplayed());
  sphere->SetActive(false);
  EXPECT_FALSE(circle->Draw(nullptr));
}

// The orientation frame at the bottom right: the plane's section of the volume box is filled
// in the oblique colour inside the frame; turning the plane turns the section; nothing is
// drawn while the manager renders into its output raster.
TEST_F(MprElementsTest, TheOrientationFrameDrawsTheCutPlane) {
  auto* frame = new MPR_GE_3DFrame(elements->GetContainer());
  elements->AddElement(frame);
  ASSERT_TRUE(rig->Settle());
  rig->Png(view, "frame_axial");
  auto section = [&] {
    kxtest::RecordingGraphics g;
    EXPECT_TRUE(frame->Draw(&g));
    const std::vector<kxtest::GraphicsCall> polygons = g.Find("DrawPolygon");
    EXPECT_GE(polygons.size(), 2u);
    return polygons.empty() ? kxtest::GraphicsCall{} : polygons.front();
  };
  const kxtest::GraphicsCall axial = section();
  ASSERT_TRUE(axial.brush.has_value());
  EXPECT_EQ(axial.brush->GetColor(), params->GetColOblique());
  ASSERT_EQ(axial.points.size(), 4u);  // an axial plane cuts the box in a quadrilateral
  // Inside the frame at the bottom right of the 300 x 260 view (frame about 0.13 of 260).
  for (const FWK::Point& p : axial.points) {
    EXPECT_GT(p.x, 200);
    EXPECT_GT(p.y, 160);
    EXPECT_LT(p.x, 300);
    EXPECT_LT(p.y, 260);
  }
  // An oblique plane through the box's centre corner to corner: a different section.
  TI_3Vec n(1.0f, 1.0f, 1.0f, 0.0f);
  n.Normalize();
  *params->GetNormal() = n;
  params->GetNormal()->Invalidate();
  params->CalculateXVecFromZVec();
  ASSERT_TRUE(rig->Settle());
  rig->Png(view, "frame_oblique");
  const kxtest::GraphicsCall oblique = section();
  EXPECT_EQ(oblique.points.size(), 6u);  // a plane normal to the diagonal: a hexagon
  // Drawing for an export: no frame.
  elements->SetDrawToOutRaster(true);
  kxtest::RecordingGraphics g;
  frame->Draw(&g);
  EXPECT_TRUE(g.Calls().empty());
  elements->SetDrawToOutRaster(false);
}

// The fan of a radial export of 3 slices: one intermediate line, the two arms labelled 1 and
// 3; not drawn while an export image renders; the first arm dragged by the mouse sets the
// protocol's first angle to the mouse's direction from the centre.
TEST_F(MprElementsTest, TheFanShowsTheRadialExportAndItsArmSetsTheAngle) {
  MPR_ExportRadialProtocol radial;
  radial.SetNbSlices(3);
  radial.SetMesureExtremValues(-30.0f, 30.0f);
  auto* fan = new MPR_GE_Fan(elements->GetContainer());
  elements->AddElement(fan);
  {
    kxtest::RecordingGraphics g;
    EXPECT_FALSE(fan->Draw(&g));  // no protocol
  }
  params->SetExportProtocol(&radial);
  ASSERT_EQ(params->GetExportProtocol(), &radial);
  ASSERT_EQ(radial.GetNbSlices(), 3u);
  ASSERT_TRUE(rig->Settle());
  rig->Png(view, "fan");
  kxtest::RecordingGraphics g;
  ASSERT_TRUE(fan->Draw(&g));
  const std::vector<kxtest::GraphicsCall> spokes = g.Find("DrawSegments");
  ASSERT_EQ(spokes.size(), 1u);
  EXPECT_EQ(spokes[0].points.size(), 4u);  // one intermediate line: two halves
  EXPECT_EQ(g.Count("DrawLineShadow"), 2u);
  std::vector<std::string> labels;
  for (const kxtest::GraphicsCall& c : g.Find("DrawTextShadow")) labels.push_back(c.text);
  EXPECT_NE(std::find(labels.begin(), labels.end(), "1"), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), "3"), labels.end());
  EXPECT_EQ(g.Count("DrawArrow"), 4u);  // two arrows on each half of the first arm
  // The centre is the reference point.
  const POINT centre = Screen(params->GetRefPoint()->Vec());
  const int border = view->window->GetBorderWidth();
  EXPECT_NEAR(fan->GetScreenCoords(0).x, static_cast<float>(centre.x - border), 0.51f);

  // Drag the first arm (-30 degrees) to 10 degrees.
  auto along = [&](float degrees, float pixels) {
    const float a = degrees * 3.14159265f / 180.0f;
    return POINT{centre.x + static_cast<int>(std::lround(pixels * std::cos(a))),
                 centre.y + static_cast<int>(std::lround(pixels * std::sin(a)))};
  };
  kxtest::MouseMove(Hwnd(), along(-30.0f, 60.0f));
  kxtest::MousePress(Hwnd(), along(-30.0f, 60.0f));
  kxtest::MouseMove(Hwnd(), along(-10.0f, 60.0f));
  kxtest::MouseMove(Hwnd(), along(10.0f, 60.0f));
  kxtest::MouseRelease(Hwnd(), along(10.0f, 60.0f));
  kxtest::PumpMessages();
  float first = 0.0f, last = 0.0f;
  radial.GetExtremRelativePosition(first, last);
  EXPECT_NEAR(first, 10.0f, 1.5f);
  EXPECT_NEAR(last, 30.0f, 1e-3f);
  ASSERT_TRUE(rig->Settle());
  rig->Png(view, "fan_first_arm_turned");

  // While an export image renders, no fan.
  params->ModifyFlag(0, MPR_Flag_ExportRendering);
  kxtest::RecordingGraphics none;
  EXPECT_FALSE(fan->Draw(&none));
  EXPECT_TRUE(none.Calls().empty());
  params->ModifyFlag(MPR_Flag_ExportRendering, 0);
  params->SetExportProtocol(nullptr);
}

// The stack number: "1" in the first window, the slice count in the last, the main image's
// number in the main window of a parallel stack; nothing for a radial main window or
// without a protocol.
TEST_F(MprElementsTest, TheStackNumberNamesTheSliceOfEachStackWindow) {
  MPR_ExportParallelProtocol parallel;
  parallel.SetNbSlices(7);
  MPR_ExportRadialProtocol radial;
  radial.SetNbSlices(5);
  auto make = [&](bool first, bool last) {
    auto* info = new MPR_GE_StackInfo(elements->GetContainer());
    info->SetFirst(first);
    info->SetLast(last);
    elements->AddElement(info);
    return info;
  };
  MPR_GE_StackInfo* first = make(true, false);
  MPR_GE_StackInfo* last = make(false, true);
  MPR_GE_StackInfo* main = make(false, false);
  kxtest::RecordingGraphics g;
  for (MPR_GE_StackInfo* info : {first, last, main}) EXPECT_FALSE(info->Draw(&g));
  params->SetExportProtocol(&parallel);
  params->SetMainImageNum(3);
  EXPECT_TRUE(first->Draw(&g));
  EXPECT_EQ(first->GetText(), "1");
  EXPECT_TRUE(last->Draw(&g));
  EXPECT_EQ(last->GetText(), "7");
  EXPECT_TRUE(main->Draw(&g));
  EXPECT_EQ(main->GetText(), std::to_string(params->GetMainImageNum() + 1));
  ASSERT_TRUE(rig->Settle());
  rig->Png(view, "stack_numbers");
  // The count's stamp reaches the last window's stamp.
  const unsigned int stamp = last->GetID();
  parallel.SetNbSlices(9);
  EXPECT_NE(last->GetID(), stamp);
  params->SetExportProtocol(&radial);
  EXPECT_TRUE(last->Draw(&g));
  EXPECT_EQ(last->GetText(), "5");
  EXPECT_FALSE(main->Draw(&g));
  params->SetExportProtocol(nullptr);
}

}  // namespace
