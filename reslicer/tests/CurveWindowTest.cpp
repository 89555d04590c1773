// The sectional and curved windows along a helical tube (radius 4 mm on a helix of
// radius 30 mm), drawn through both passes onto the screen: the section across the tube
// is a disc of the tube's radius where the curve point projects, the panorama shows the
// tube as a straight band, and points map between the panorama and physical space.
#include "WindowRig.h"

#include <reslicer/MPR_CurveWindow.h>
#include <reslicer/MPR_RPL_CurveStage.h>
#include <reslicer/MPR_RPL_SectionalStage.h>
#include <reslicer/MPR_SectionalWindow.h>

#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Spline.h>
#include <shapekit/GE_Manager.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace mprtest;

// Bright (tube) pixels of the window's image: 0..255 grey of the green channel above 128.
struct Bright {
  std::vector<bool> on;
  int width = 0, height = 0;
  bool At(int x, int y) const { return on[static_cast<size_t>(y) * width + x]; }
};

Bright BrightPixels(MPR_Window* window) {
  const HWND hwnd = window->GetSafeHwnd();
  RECT client;
  ::GetClientRect(hwnd, &client);
  const std::vector<uint32_t> px = kxtest::ClientPixels(hwnd);
  const int frame = window->GetBorderWidth();
  Bright b;
  b.width = window->GetRaster()->width;
  b.height = window->GetRaster()->height;
  b.on.resize(static_cast<size_t>(b.width) * b.height);
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      b.on[static_cast<size_t>(y) * b.width + x] = ((px[static_cast<size_t>(y + frame) * client.right + x + frame] >> 8) & 0xFF) > 128;
  return b;
}

class CurveViews : public ::testing::Test {
 protected:
  void SetUp() override {
    volume = HelixTube();
    rig = std::make_unique<WindowRig>(260, 220);
    auto& group = *rig->group->params;
    group.SetCurve(HelixCurve(33));
    *group.GetNormal() = TI_3Vec(0.0f, 0.0f, 1.0f);
    group.SetWindowing(500, 1000, false);
    group.SetThickness(0.0f);
    group.SetCurveThickness(0.0f);
  }
  void TearDown() override { rig.reset(); }

  std::unique_ptr<TI_VolData> volume;
  std::unique_ptr<WindowRig> rig;
};

TEST_F(CurveViews, TheSectionAcrossTheTubeIsADiscOfItsRadiusOnTheCurvePoint) {
  RigManager* view = rig->Add(MPR_Role_Sectional, [](RigManager* m) { return new MPR_SectionalWindow(m); });
  view->prepare = [](MPR_Params& p) {
    // The sectional window's own plane, slab and zoom; curve and position stay the group's.
    TI_IDFloat* pos = &p.SectionalPos();
    p.LocalizeValues(&p);
    p.LocalizePointers();
    p.SectionalPos() = *pos;
    p.SetZoom(4.0f);
    p.SetFixedOrientation(1);
    p.SetRecenter(0);
  };
  rig->Start(volume.get());
  auto* window = static_cast<MPR_SectionalWindow*>(view->window);
  for (float at : {0.25f, 0.5f, 0.75f}) {
    SCOPED_TRACE(at);
    view->params->SectionalPos() = at;
    window->InvalidateEntirePipeline();
    ASSERT_TRUE(rig->Settle());
    MPR_RPL_SectionalStage* stage = window->GetSectionalStage(1);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->GetParaMode(), MPR_RPL_SectionalStage::ParaAxial);
    // The curve point at that position, and where the window puts it.
    const TI_3Vec onCurve = *view->params->GetRefPoint();
    EXPECT_LT(std::fabs(std::hypot(onCurve.x, onCurve.y) - kHelixRadius), 0.5f);
    const TI_3Vec c = onCurve * window->GetPhys2Screen();
    const Bright b = BrightPixels(window);
    double sx = 0, sy = 0;
    long n = 0;
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x)
        if (b.At(x, y)) {
          sx += x + 0.5;
          sy += y + 0.5;
          ++n;
        }
    ASSERT_GT(n, 100);
    const float mmpp = view->params->GetZoom1MMPP() / view->params->GetZoom();
    // The disc's centre on the curve point within half a voxel, its area that of the tube.
    EXPECT_NEAR(sx / n, c.x, 0.5f / mmpp);
    EXPECT_NEAR(sy / n, c.y, 0.5f / mmpp);
    const double area = n * mmpp * mmpp, expected = kPi * kTube * kTube;
    EXPECT_NEAR(area, expected, 0.15 * expected);
  }
  rig->Png(view, "sectional_paraaxial");

  // Para-coronal: the section runs along the curve, the tube shows as a band.
  window->SetParaMode(MPR_RPL_SectionalStage::ParaCoronal);
  EXPECT_EQ(window->GetSectionalStage(0)->GetParaMode(), MPR_RPL_SectionalStage::ParaCoronal);
  ASSERT_TRUE(rig->Settle());
  rig->Png(view, "sectional_paracoronal");
}

TEST_F(CurveViews, ThePanoramaShowsTheTubeStraightAndMapsPointsBothWays) {
  RigManager* view = rig->Add(MPR_Role_Curve, [](RigManager* m) { return new MPR_CurveWindow(m); });
  view->prepare = [](MPR_Params& p) { p.PointThicknessAtCurveThickness(); };
  rig->Start(volume.get());
  auto* window = static_cast<MPR_CurveWindow*>(view->window);
  ASSERT_TRUE(rig->Settle());
  rig->Png(view, "panorama");
  const Bright b = BrightPixels(window);
  // The band runs along the rows or along the columns; across it, its centre stays put.
  int along = 0;
  for (bool rows : {false, true}) {
    const int lines = rows ? b.height : b.width, span = rows ? b.width : b.height;
    std::vector<double> centre;
    for (int l = 0; l < lines; ++l) {
      double s = 0;
      int n = 0;
      for (int a = 0; a < span; ++a)
        if (rows ? b.At(a, l) : b.At(l, a)) {
          s += a;
          ++n;
        }
      if (n) centre.push_back(s / n);
    }
    if (centre.size() < static_cast<size_t>(lines) / 2) continue;
    ++along;
    const size_t cut = centre.size() / 10;
    const auto [lo, hi] = std::minmax_element(centre.begin() + static_cast<long>(cut), centre.end() - static_cast<long>(cut));
    EXPECT_LE(*hi - *lo, 1.5) << "the band is straight";
  }
  EXPECT_EQ(along, 1);

  // The elements measure in the curve's millimetres.
  const float mm = view->params->GetCurveMMPerColumn();
  ASSERT_GT(mm, 0.0f);
  float px = 0, py = 0;
  window->GetGEM()->GetPixelSize(px, py);
  EXPECT_FLOAT_EQ(px, mm);
  EXPECT_FLOAT_EQ(py, mm);

  // A point of the curve lies on the band, and comes back where it was.
  const TI_3Vec p = view->params->GetCurve()->GetValue(0.5f);
  const TI_3Vec s = window->Phys2Screen(p);
  const TI_3Vec back = window->Screen2Phys(s);
  EXPECT_NEAR(back.x, p.x, 0.5f);
  EXPECT_NEAR(back.y, p.y, 0.5f);
  EXPECT_NEAR(back.z, p.z, 0.5f);
  const int sx = static_cast<int>(s.x), sy = static_cast<int>(s.y);
  ASSERT_TRUE(sx >= 0 && sy >= 0 && sx < b.width && sy < b.height);
  EXPECT_TRUE(b.At(sx, sy));

  // Without a curve the panorama is empty and the mappings give the zero vector.
  view->params->SetCurve(nullptr);
  const TI_3Vec none = window->Phys2Screen(p);
  EXPECT_EQ(none.x, 0.0f);
  EXPECT_EQ(none.y, 0.0f);
}

}  // namespace
