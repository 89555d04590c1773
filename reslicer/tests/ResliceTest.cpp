// The planar reslice stage against independent computations on volumes of known geometry.
#include "Volumes.h"

#include <reslicer/MPR_RPL_Stage.h>

#include <rastercore/TI_Raster.h>
#include <stagechain/RPL_Pipeline.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using mprtest::kCt;
using mprtest::kCtVoxel;

struct Rig {
  std::unique_ptr<TI_VolData> vol;
  std::shared_ptr<MPR_Params> params = std::make_shared<MPR_Params>();
  MPR_RPL_Stage stage;
  explicit Rig(std::unique_ptr<TI_VolData> v) : vol(std::move(v)) {
    stage.SetVolData(vol.get());
    stage.SetParams(params);
  }
  void Plane(int role, TI_3Vec normal, TI_3Vec ref, float mmpp, float thickness = -0.001f, int algorithm = 0) {
    params->SetRole(role);
    *params->GetNormal() = normal;
    *params->GetRefPoint() = ref;
    params->SetZoom1MMPP(mmpp);
    params->SetThickness(thickness);
    params->SetAlgorithm(algorithm);
    params->SetRecenter(0);
  }
};

// The stored value of the voxel that contains physical point p (volume axes along x, y, z).
int VoxelAt(TI_VolData* v, TI_3Vec p, TI_3Vec origin, float sx, float sy, float sz) {
  const TI_Box* b = v->GetBox();
  const int i = static_cast<int>(std::floor((p.x - origin.x) / sx));
  const int j = static_cast<int>(std::floor((p.y - origin.y) / sy));
  const int k = static_cast<int>(std::floor((p.z - origin.z) / sz));
  if (i < 0 || j < 0 || k < 0 || i >= b->GetX() || j >= b->GetY() || k >= b->GetZ()) return -100000;
  return v->GetSlices()[k][j * b->GetX() + i];
}

TEST(MprReslice, ReferencePlanesAreTheVolumesSlicesAndLookAlongTheirAxes) {
  // The reference planes' axes, and for each the physical point under pixel (i, j).
  struct Case {
    const char* name;
    TI_3Vec normal, x, y, ref;
  };
  const TI_3Vec centre(0.0f, 0.0f, 64.0f);
  const Case cases[] = {
      {"axial", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {3.0f, -9.0f, (23 + 0.5f) * kCtVoxel}},
      {"coronal", {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {-7.0f, -64.0f + (40 + 0.5f) * kCtVoxel, 11.0f}},
      {"sagittal", {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {-64.0f + (17 + 0.5f) * kCtVoxel, 5.0f, 90.0f}},
  };
  Rig s(mprtest::CtCube());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.Plane(MPR_Role_Reference, c.normal, c.ref, kCtVoxel);
    std::vector<short> out(kCt * kCt, -1);
    ASSERT_TRUE(s.stage.Reslice(0, out.data(), kCt, kCt, 1));
    TI_3Vec x, y, n;
    ASSERT_TRUE(MPR_RPL_Stage::PlaneAxes(*s.params, &x, &y, &n));
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(n, c.normal);
    // A reference window keeps its pan (0): the raster covers the volume's section.
    const float depth = (c.ref - centre) * c.normal;
    int differ = 0, checked = 0;
    for (int j = 1; j < kCt - 1; ++j)
      for (int i = 1; i < kCt - 1; ++i) {
        const TI_3Vec p = centre + depth * c.normal + ((i + 0.5f - kCt / 2) * kCtVoxel) * c.x +
                          ((j + 0.5f - kCt / 2) * kCtVoxel) * c.y;
        const int want = VoxelAt(s.vol.get(), p, TI_3Vec(-64.0f, -64.0f, 0.0f), kCtVoxel, kCtVoxel, kCtVoxel);
        differ += out[j * kCt + i] != want;
        ++checked;
      }
    EXPECT_EQ(differ, 0) << "of " << checked;
  }
}

// Centroid (raster coordinates of pixel centres) and count of the pixels above half.
void Centroid(const std::vector<short>& out, int w, int h, float* cx, float* cy, int* count) {
  double sx = 0, sy = 0;
  int n = 0;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      if (out[j * w + i] > 500) {
        sx += i + 0.5;
        sy += j + 0.5;
        ++n;
      }
  *count = n;
  *cx = n ? static_cast<float>(sx / n) : -1.0f;
  *cy = n ? static_cast<float>(sy / n) : -1.0f;
}

TEST(MprReslice, ObliquePlanesPlaceTheBallWhereItIs) {
  Rig s(mprtest::Ball());
  const TI_3Vec ball = mprtest::BallCentre();
  const int w = 160, h = 120;
  const float mmpp = 0.5f;
  for (float degrees : {30.0f, 45.0f}) {
    const float a = degrees * 3.14159265f / 180.0f;
    // Tilted about y, then about x: a truly oblique normal.
    TI_3Vec n(std::sin(a), std::sin(a) * std::cos(a), std::cos(a) * std::cos(a));
    n = n / std::sqrt(n * n);
    // Reference points in the ball's plane, beside it, and 9 mm in front of its centre.
    struct Offset {
      float inX, inY, depth;
    };
    for (Offset off : {Offset{0, 0, 0}, Offset{12.0f, -7.0f, 0}, Offset{0, 0, 9.0f}}) {
      SCOPED_TRACE(testing::Message() << degrees << " degrees, offset " << off.inX << ", " << off.inY << ", "
                                      << off.depth);
      s.Plane(MPR_Role_Main, n, ball, mmpp);
      TI_3Vec x, y, nn;
      ASSERT_TRUE(MPR_RPL_Stage::PlaneAxes(*s.params, &x, &y, &nn));
      *s.params->GetRefPoint() = ball + off.inX * x + off.inY * y + off.depth * nn;
      std::vector<short> out(w * h);
      ASSERT_TRUE(s.stage.Reslice(0, out.data(), w, h, 1));
      // The reference point is on the centre pixel of the view.
      EXPECT_NEAR(s.stage.GetScreenRefPoint().x, w / 2 + 0.5f, 1e-3);
      EXPECT_NEAR(s.stage.GetScreenRefPoint().y, h / 2 + 0.5f, 1e-3);
      float cx, cy;
      int count;
      Centroid(out, w, h, &cx, &cy, &count);
      // The disc's centre is the ball's centre seen along the normal, within half a voxel.
      EXPECT_NEAR((cx - (w / 2 + 0.5f)) * mmpp, -off.inX, 0.5f);
      EXPECT_NEAR((cy - (h / 2 + 0.5f)) * mmpp, -off.inY, 0.5f);
      // Its area is that of the section at that depth (radius 15, or 12 at 9 mm).
      const float r2 = mprtest::kBallRadius * mprtest::kBallRadius - off.depth * off.depth;
      EXPECT_NEAR(count * mmpp * mmpp, 3.14159265f * r2, 0.06f * 3.14159265f * r2);
    }
  }
}

TEST(MprReslice, ThickSlabsEqualTheSlabComputedDirectly) {
  Rig s(mprtest::CtCube());
  const int k0 = 30, half = 5;  // eleven slices, 22 mm
  struct Case {
    int algorithm;
    const char* name;
  };
  for (Case c : {Case{MPR_Algorithm_Average, "average"}, Case{MPR_Algorithm_MIP, "MIP"},
                 Case{MPR_Algorithm_MinIP, "MinIP"}, Case{MPR_Algorithm_Radiograph, "radiograph"}}) {
    SCOPED_TRACE(c.name);
    s.Plane(MPR_Role_Reference, TI_3Vec(0, 0, 1), TI_3Vec(0, 0, (k0 + 0.5f) * kCtVoxel), kCtVoxel,
            (2 * half + 0.5f) * kCtVoxel, c.algorithm);
    std::vector<short> out(kCt * kCt);
    ASSERT_TRUE(s.stage.Reslice(0, out.data(), kCt, kCt, 1));
    int differ = 0, checked = 0, worst = 0;
    for (int j = 1; j < kCt - 1; ++j)
      for (int i = 1; i < kCt - 1; ++i) {
        int mx = -32768, mn = 32767;
        double sum = 0;
        for (int k = k0 - half; k <= k0 + half; ++k) {
          const int v = s.vol->GetSlices()[k][j * kCt + i];
          mx = std::max(mx, v);
          mn = std::min(mn, v);
          sum += v;
        }
        const double want = c.algorithm == MPR_Algorithm_MIP     ? mx
                            : c.algorithm == MPR_Algorithm_MinIP ? mn
                                                                 : sum / (2 * half + 1);
        const double d = std::abs(out[j * kCt + i] - want);
        differ += d > 1.0;
        worst = std::max(worst, static_cast<int>(d));
        ++checked;
      }
    EXPECT_EQ(differ, 0) << "of " << checked << ", worst " << worst;
  }
}

TEST(MprReslice, PlanesThatMissTheVolumeOrSlabsLongerThanItGiveAnEmptyImageOrARefusal) {
  Rig s(mprtest::CtCube());
  const int w = 48, h = 40;
  const short lowest = static_cast<short>(s.vol->GetMinPixelValue());
  struct Case {
    const char* name;
    std::function<void(Rig&)> set;
    bool accepted;
    bool empty;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {"plane beside the volume", [](Rig& t) { t.Plane(MPR_Role_Main, TI_3Vec(0, 0, 1), TI_3Vec(0, 0, 400), 2); },
       true, true},
      {"plane turned away from the volume",
       [](Rig& t) { t.Plane(MPR_Role_Main, TI_3Vec(0.6f, 0, 0.8f), TI_3Vec(300, 0, 300), 2); }, true, true},
      // The engine draws only the pixels whose whole slab lies in the volume.
      {"slab longer than the volume, average",
       [](Rig& t) { t.Plane(MPR_Role_Main, TI_3Vec(0, 0, 1), TI_3Vec(0, 0, 64), 2, 1e7f, 0); }, true, true},
      {"slab longer than the volume, MIP",
       [](Rig& t) { t.Plane(MPR_Role_Main, TI_3Vec(0.3f, 0.1f, 0.9f), TI_3Vec(0, 0, 64), 2, 1e7f, 1); }, true,
       true},
      {"slab just inside the volume, MinIP",
       [](Rig& t) { t.Plane(MPR_Role_Main, TI_3Vec(0, 0, 1), TI_3Vec(0, 0, 64), 2, 120.0f, 2); }, true, false},
      {"slab of no number", [&](Rig& t) { t.Plane(MPR_Role_Main, TI_3Vec(0, 0, 1), TI_3Vec(0, 0, 64), 2, nan); },
       true, false},
      {"normal without direction",
       [](Rig& t) { t.Plane(MPR_Role_Main, TI_3Vec(0, 0, 0), TI_3Vec(0, 0, 64), 2); }, false, false},
      {"reference point of no number",
       [&](Rig& t) { t.Plane(MPR_Role_Main, TI_3Vec(0, 0, 1), TI_3Vec(nan, 0, 64), 2); }, false, false},
      {"scale not yet known",
       [](Rig& t) { t.Plane(MPR_Role_Main, TI_3Vec(0, 0, 1), TI_3Vec(0, 0, 64), -1); }, false, false},
      {"negative zoom",
       [](Rig& t) {
         t.Plane(MPR_Role_Main, TI_3Vec(0, 0, 1), TI_3Vec(0, 0, 64), 2);
         t.params->SetZoom(-2.0f);
       },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.params->SetZoom(1.0f);
    c.set(s);
    std::vector<short> out(w * h, 1234);
    EXPECT_EQ(s.stage.Reslice(0, out.data(), w, h, 1), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(std::count(out.begin(), out.end(), 1234), w * h) << "a refusal leaves the raster alone";
      continue;
    }
    const TI_Rect r = s.stage.GetDataRect();
    if (c.empty) {
      EXPECT_TRUE(r.width <= 0 || r.height <= 0);
      EXPECT_EQ(std::count(out.begin(), out.end(), lowest), w * h);
    } else {
      EXPECT_GT(r.width, 0);
      EXPECT_GT(r.height, 0);
    }
    const TI_Mat& m = s.stage.GetPhys2Raster();
    for (float e : m.m) EXPECT_TRUE(std::isfinite(e));
  }
}

TEST(MprReslice, HorizontalAndVerticalObliquesCutThroughTheMainPlanesAxes) {
  Rig s(mprtest::Ball());
  const TI_3Vec n0 = TI_3Vec(0.2f, -0.3f, 0.9f) / std::sqrt(0.04f + 0.09f + 0.81f);
  s.Plane(MPR_Role_Main, n0, mprtest::BallCentre(), 0.5f);
  TI_3Vec x, y, n;
  ASSERT_TRUE(MPR_RPL_Stage::PlaneAxes(*s.params, &x, &y, &n));
  for (int role : {MPR_Role_MainHorizontal, MPR_Role_MainVertical}) {
    s.params->SetRole(role);
    TI_3Vec x2, y2, n2;
    ASSERT_TRUE(MPR_RPL_Stage::PlaneAxes(*s.params, &x2, &y2, &n2));
    const TI_3Vec& axis = role == MPR_Role_MainHorizontal ? y : x;
    EXPECT_NEAR(std::abs(n2 * axis), 1.0f, 1e-5f);
    EXPECT_NEAR(n2 * n, 0.0f, 1e-5f);
    EXPECT_NEAR(x2 * y2, 0.0f, 1e-5f);
    // Through the ball's centre every oblique shows the full disc.
    std::vector<short> out(100 * 100);
    ASSERT_TRUE(s.stage.Reslice(0, out.data(), 100, 100, 1));
    float cx, cy;
    int count;
    Centroid(out, 100, 100, &cx, &cy, &count);
    EXPECT_NEAR(count * 0.25f, 3.14159265f * 225.0f, 0.06f * 3.14159265f * 225.0f);
  }
}

TEST(MprReslice, StampFollowsThePlaneUnlessTheMoveIsValidated) {
  Rig s(mprtest::CtCube());
  s.Plane(MPR_Role_Main, TI_3Vec(0, 0, 1), TI_3Vec(0, 0, 64), 2);
  TI_Raster pipeOut;
  pipeOut.bitsPerPixel = 16;
  pipeOut.isSigned = true;
  pipeOut.width = 64;
  pipeOut.height = 64;
  pipeOut.Allocate();
  RPL_Pipeline pipe;
  pipe.SetOutputRaster(&pipeOut);
  pipe.SetQuality(1);
  s.stage.SetPipeline(&pipe);
  s.stage.Render(false);
  TI_Raster* r = s.stage.GetOutRaster(0);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->width, 64);
  ASSERT_EQ(r->height, 64);
  EXPECT_EQ(r->bitsPerPixel, 16);
  // Rendered through the pipeline: the slice through z = 64 mm (between slices 31 and 32).
  const short* px = static_cast<const short*>(r->data);
  const int line = r->GetLineBytes() / 2;
  const int i = 20, j = 40;
  const int want = (s.vol->GetSlices()[31][(j - 0) * 64 + i] + s.vol->GetSlices()[32][(j - 0) * 64 + i]) / 2;
  EXPECT_NEAR(px[j * line + i], want, 1);
  EXPECT_TRUE(s.stage.IsUpToDate());
  *s.params->GetRefPoint() = TI_3Vec(0, 0, 70);
  EXPECT_FALSE(s.stage.IsUpToDate());
  s.stage.Render(false);
  EXPECT_TRUE(s.stage.IsUpToDate());
  // A move another window already shows is taken over without a new reslice.
  *s.params->GetRefPoint() = TI_3Vec(0, 0, 72);
  s.stage.ValidateRefPoint();
  EXPECT_TRUE(s.stage.IsUpToDate());
  s.stage.SetPipeline(nullptr);
}

TEST(MprReslice, AFrozenCloneKeepsItsPlaneAtTheVolumesFinestSpacing) {
  Rig s(mprtest::Ball());
  s.Plane(MPR_Role_Main, TI_3Vec(0, 0, 1), mprtest::BallCentre(), 2.0f);
  std::vector<short> out(40 * 30);
  ASSERT_TRUE(s.stage.Reslice(0, out.data(), 40, 30, 1));
  std::unique_ptr<MPR_RPL_Stage> clone(static_cast<MPR_RPL_Stage*>(s.stage.Clone()));
  ASSERT_TRUE(clone->GetParams());
  EXPECT_NE(clone->GetParams(), s.params);
  EXPECT_EQ(clone->GetParams()->GetRecenter(), 3);
  // 80 x 60 mm at the ball volume's 1 mm: 84 x 64 pixels (a multiple of four, 4 to spare).
  EXPECT_EQ(clone->GetOutBox().GetX(), 84);
  EXPECT_EQ(clone->GetOutBox().GetY(), 64);
  EXPECT_NEAR(clone->GetOutBox().GetSize(0), 84.0f, 1e-3f);
  // The original moving on does not move the frozen plane.
  *s.params->GetRefPoint() = TI_3Vec(0, 0, 10);
  std::vector<short> frozen(84 * 64);
  ASSERT_TRUE(clone->Reslice(0, frozen.data(), 84, 64, 1));
  float cx, cy;
  int count;
  Centroid(frozen, 84, 64, &cx, &cy, &count);
  EXPECT_NEAR(count * 1.0f, 3.14159265f * 225.0f, 0.08f * 3.14159265f * 225.0f);
  // A raster of another size than the frozen area is refused.
  EXPECT_FALSE(clone->Reslice(0, frozen.data(), 40, 30, 1));
}

TEST(MprReslice, WideQuickMaximumSlabsOfLargeVolumesReadTheHalfResolutionCopy) {
  // 512 x 512 in-plane voxels of 1 mm; a bright voxel column in the middle.
  auto vol = mprtest::MakeVolume(512, 512, 4, 1.0f, 1.0f, 1.0f, TI_3Vec(0, 0, 0), [](int i, int j, int) {
    return i >= 250 && i < 262 && j >= 250 && j < 262 ? 900 : 100;
  });
  struct Case {
    float thickness;
    int quality;
    int algorithm;
    bool lowRes;
  };
  for (Case c : {Case{80.0f, 0, MPR_Algorithm_MIP, false}, Case{80.5f, 1, MPR_Algorithm_MIP, false},
                 Case{90.0f, 0, MPR_Algorithm_Average, false}, Case{80.5f, 0, MPR_Algorithm_MIP, true}}) {
    SCOPED_TRACE(testing::Message() << c.thickness << " mm, quality " << c.quality << ", algorithm " << c.algorithm);
    Rig s(mprtest::MakeVolume(512, 512, 4, 1.0f, 1.0f, 1.0f, TI_3Vec(0, 0, 0), [](int, int, int) { return 0; }));
    s.stage.SetVolData(vol.get());
    s.Plane(MPR_Role_Main, TI_3Vec(1, 0, 0), TI_3Vec(256, 256, 2), 1.0f, c.thickness, c.algorithm);
    std::vector<short> out(33 * 31);
    ASSERT_TRUE(s.stage.Reslice(0, out.data(), 33, 31, c.quality));
    EXPECT_EQ(vol->GetLowRes() != nullptr, c.lowRes);
    // On an odd raster the reference point is on the centre pixel without a half-pixel shift.
    EXPECT_NEAR(s.stage.GetScreenRefPoint().x, 16.5f, 1e-3f);
    EXPECT_NEAR(s.stage.GetScreenRefPoint().y, 15.5f, 1e-3f);
  }
}

}  // namespace

// The full-quality pass runs on the background thread while the user-interface thread
// reads the shared parameters: only the quick pass (user-interface thread) stores the
// first axis in use. Under ThreadSanitizer the concurrent reader below also shows a write
// from the background pass as a race.
TEST(MprReslice, OnlyTheQuickPassStoresTheFirstAxisInTheSharedParameters) {
  struct Case {
    int quality;
    bool stored;
  };
  for (const Case c : {Case{0, true}, Case{1, false}}) {
    SCOPED_TRACE(c.quality);
    Rig s(mprtest::Ball());
    const TI_3Vec n0 = TI_3Vec(0.2f, -0.3f, 0.9f) / std::sqrt(0.04f + 0.09f + 0.81f);
    s.Plane(MPR_Role_Main, n0, mprtest::BallCentre(), 0.5f);
    TI_3Vec x, y, n;
    ASSERT_TRUE(MPR_RPL_Stage::PlaneAxes(*s.params, &x, &y, &n, false));
    const TI_3Vec before(0.0f, 0.0f, 1.0f);
    *s.params->GetOrientation() = before;
    std::vector<short> out(64 * 64);
    bool drawn = false;
    if (c.quality == 1) {
      std::thread background([&] { drawn = s.stage.Reslice(0, out.data(), 64, 64, c.quality); });
      float seen = 0.0f;
      for (int i = 0; i < 2000; ++i) seen += s.params->GetOrientation()->Vec().z;
      background.join();
      EXPECT_GT(seen, 0.0f);
    } else {
      drawn = s.stage.Reslice(0, out.data(), 64, 64, c.quality);
    }
    ASSERT_TRUE(drawn);
    const TI_3Vec stored = s.params->GetOrientation()->Vec();
    const TI_3Vec expected = c.stored ? x : before;
    EXPECT_NEAR(stored.x, expected.x, 1e-6f);
    EXPECT_NEAR(stored.y, expected.y, 1e-6f);
    EXPECT_NEAR(stored.z, expected.z, 1e-6f);
  }
}
