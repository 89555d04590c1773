// A tissue mask seen from every side: the maximum projection and the volume rendering,
// in the quick and the full pass, from eight directions (front, both sides, back, between
// them and tilted up and down), on the axial phantom (square slices) and on the oblique
// angiography series (120 x 90 pixels of 0.7 x 0.9 mm, tilted, files written last slice
// first). Seen from a side, the projectors look along the volume's first axis and work
// on its transposed copy (x and y exchanged): the mask must be read in that layout too.
// A mask that keeps everything changes no picture; a mask that removes the bone shows
// what a volume whose bone was replaced by soft tissue shows, from every side (the
// volume rendering with the bone's preset: nothing where the bone was).
#include <tissue3d/DDD_Renderer.h>
#include <tissue3d/DDD_ViewRotation.h>

#include <rastercore/TI_RealBitVol.h>
#include <testsupport/ObliqueAngioPhantom.h>

#include "Phantom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace t3d;

constexpr int kBoneHU = 600;  // the mask removes voxels above this
constexpr int kSoftHU = 40;   // what replaces them in the reference volume
constexpr int kW = 128, kH = 128;

struct Direction {
  const char* name;
  float yaw, pitch;
};
const Direction kDirections[] = {
    {"front", 0.0f, 0.0f},          {"front_right", 45.0f, 0.0f},  {"right", 90.0f, 0.0f},
    {"back_right", 135.0f, 0.0f},   {"back", 180.0f, 0.0f},        {"left", 270.0f, 0.0f},
    {"oblique_up", 60.0f, 30.0f},   {"oblique_down", 120.0f, -45.0f},
};

// A copy of the volume with its own slices.
std::unique_ptr<TI_VolData> Copy(TI_VolData& v) {
  auto c = std::make_unique<TI_VolData>(v.GetBox());
  c->Allocate();
  const size_t n = static_cast<size_t>(v.GetBox()->GetSliceSize());
  for (int k = 0; k < v.GetBox()->GetZ(); ++k) std::memcpy(c->GetSlices()[k], v.GetSlices()[k], n * sizeof(int16_t));
  c->SetMinPixelValue(v.GetMinPixelValue());
  c->SetMaxPixelValue(v.GetMaxPixelValue());
  c->SetRescaleSlope(v.GetRescaleSlope());
  c->SetRescaleIntercept(v.GetRescaleIntercept());
  return c;
}

struct Volumes {
  std::string name;
  // The volume rendering's preset: the bone's, which shows the bone through the body.
  int preset = DDD_PRESET_BONE;
  std::unique_ptr<TI_Box> box;  // the oblique series' box (the volume points at it)
  std::unique_ptr<TI_VolData> volume;
  std::unique_ptr<TI_VolData> boneless;  // the bone replaced by soft tissue
  std::shared_ptr<TI_RealBitVol> everything, noBone;
  size_t bone = 0;
  void Masks() {
    TI_Box* b = volume->GetBox();
    boneless = Copy(*volume);
    everything = std::make_shared<TI_RealBitVol>(b);
    noBone = std::make_shared<TI_RealBitVol>(b);
    const int threshold = static_cast<int>(volume->HUToRaw(static_cast<float>(kBoneHU)));
    const int16_t soft = static_cast<int16_t>(volume->HUToRaw(static_cast<float>(kSoftHU)));
    for (int k = 0; k < b->GetZ(); ++k)
      for (int j = 0; j < b->GetY(); ++j)
        for (int i = 0; i < b->GetX(); ++i) {
          everything->SetBitOn(i, j, k);
          int16_t& v = boneless->GetSlices()[k][j * b->GetX() + i];
          if (volume->GetSlices()[k][j * b->GetX() + i] > threshold) {
            v = soft;
            ++bone;
          } else {
            noBone->SetBitOn(i, j, k);
          }
        }
  }
};

Volumes Axial() {
  Volumes v;
  v.name = "axial";
  v.volume = Phantom();
  v.Masks();
  return v;
}

Volumes Oblique() {
  Volumes v;
  v.name = "oblique";
  kxtest::ObliqueAngioPhantom phantom;
  v.box = std::make_unique<TI_Box>();
  v.volume = phantom.Volume(v.box.get());
  if (v.volume) v.Masks();
  return v;
}

TI_Raster Render(TI_VolData* volume, std::shared_ptr<TI_RealBitVol> mask, DDD_Projection projection, bool quick,
                 const Direction& d, int preset, bool lighting = true) {
  DDD_Renderer renderer;
  renderer.SetLighting(lighting);
  renderer.SetVolume(volume);
  renderer.SetProjection(projection);
  renderer.SetPreset(preset);
  if (mask) renderer.SetMask(std::move(mask));
  DDD_View view;
  view.axes = DDD_RotateView(DDD_View::AnteriorAxes(), d.yaw, d.pitch);
  view.centre = 500;
  view.width = 1000;
  TI_Raster out = Rgb(kW, kH);
  std::memset(out.data, 0, out.GetSize());
  EXPECT_TRUE(renderer.Render(view, quick, &out));
  return out;
}

// Pixels whose grey differs by more than 24 in any channel.
int Differing(const TI_Raster& a, const TI_Raster& b) {
  int n = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      bool differs = false;
      for (int c = 0; c < 3; ++c) differs = differs || std::abs(Pixel(a, x, y, c) - Pixel(b, x, y, c)) > 24;
      n += differs;
    }
  return n;
}

bool Same(const TI_Raster& a, const TI_Raster& b) {
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int c = 0; c < 3; ++c)
        if (Pixel(a, x, y, c) != Pixel(b, x, y, c)) return false;
  return true;
}

int Lit(const TI_Raster& a) {
  int n = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) n += Pixel(a, x, y, 0) + Pixel(a, x, y, 1) + Pixel(a, x, y, 2) > 30;
  return n;
}

// The full pass projects the volume itself with or without a mask: a mask keeping every
// voxel leaves every picture as it was, to the byte.
TEST(MaskedViews, AMaskThatKeepsEverythingChangesNoPicture) {
  for (Volumes (*make)() : {&Axial, &Oblique}) {
    Volumes v = make();
    ASSERT_TRUE(v.volume);
    SCOPED_TRACE(v.name);
    for (DDD_Projection p : {DDD_PROJ_MIP, DDD_PROJ_VOLR})
      for (const Direction& d : kDirections) {
        SCOPED_TRACE(std::string(p == DDD_PROJ_MIP ? "mip " : "vr ") + d.name);
        const TI_Raster plain = Render(v.volume.get(), nullptr, p, false, d, v.preset);
        const TI_Raster masked = Render(v.volume.get(), v.everything, p, false, d, v.preset);
        EXPECT_GT(Lit(plain), kW * kH / 50);
        EXPECT_TRUE(Same(plain, masked));
      }
  }
}

// The bone removed by the mask stays removed from every side, in both passes, and what
// is left is what the mask keeps: the picture of the volume whose bone was replaced by
// soft tissue (up to the interpolation at the bone's edge), not an empty picture and not
// the bone again.
TEST(MaskedViews, RemovedBoneStaysRemovedFromEverySideInBothPasses) {
  for (Volumes (*make)() : {&Axial, &Oblique}) {
    Volumes v = make();
    ASSERT_TRUE(v.volume);
    SCOPED_TRACE(v.name);
    ASSERT_GT(v.bone, 100u);
    for (DDD_Projection p : {DDD_PROJ_MIP, DDD_PROJ_VOLR})
      for (bool quick : {true, false})
        for (const Direction& d : kDirections) {
          const std::string what = v.name + (p == DDD_PROJ_MIP ? "_mip_" : "_vr_") + (quick ? "quick_" : "full_") + d.name;
          SCOPED_TRACE(what);
          // Unlit: the shading of what is left next to the removed bone takes its gradient
          // from the stored values (the bone's among them), which is not what is tested.
          const TI_Raster plain = Render(v.volume.get(), nullptr, p, quick, d, v.preset, false);
          const TI_Raster masked = Render(v.volume.get(), v.noBone, p, quick, d, v.preset, false);
          // The reference is masked by the keep-everything mask, so that the quick pass
          // projects the whole volume as the masked one does.
          const TI_Raster boneless = Render(v.boneless.get(), v.everything, p, quick, d, v.preset, false);
          if (d.yaw == 90.0f && !quick) SavePng(masked, "masked_" + what);
          const int bone = Differing(plain, boneless);
          // The bone shows in the unmasked picture from this side...
          EXPECT_GT(bone, 20);
          // ...and the masked picture is the boneless one.
          EXPECT_LT(Differing(masked, boneless), std::max(8, bone / 10)) << "bone pixels " << bone;
          // The maximum projection shows the rest of the body: the mask kept it.
          if (p == DDD_PROJ_MIP) {
            EXPECT_GT(Lit(boneless), kW * kH / 50);
          }
          EXPECT_GE(Lit(masked), Lit(boneless) * 9 / 10);
        }
  }
}

}  // namespace
