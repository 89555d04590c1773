// The measuring and marking elements of the MPR windows on the CT phantom, driven through
// the real input path offscreen: the RECIST contour traced around the phantom's body, the
// marker of the sectional position dragged along a curve.
#include "WindowRig.h"

#include <reslicer/MPR_GE.h>
#include <reslicer/MPR_GE_RECIST.h>
#include <reslicer/MPR_GE_SectionalOnOblique.h>
#include <reslicer/MPR_Window.h>

#include <rastercore/TI_Spline.h>
#include <shapekit/GE_Container.h>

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

}  // namespace
