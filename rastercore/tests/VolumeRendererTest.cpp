// The projection renderers beyond their main path: the save-memory projections, the
// interruption of a render, the voxel mask (and a mask on another grid), picking, and
// the per-line half-plane clipping the reslicing and warps rely on.
#include <gtest/gtest.h>

#include <rastercore/TI_MIP.h>
#include <rastercore/TI_PlaneRoutines.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_RealBitVol.h>
#include <rastercore/TI_VolR.h>
#include <rastercore/TI_VolRLUT.h>

#include "TI_VolumeKernels.h"
#include "VolumePhantoms.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace volumetest;

namespace {

constexpr int kAir = -1000;
constexpr int kBone = 1200;

// A box of bone in air: x 13..51, y 21..43, z 9..55 of a 64³ volume of 1 mm voxels.
bool InBox(int x, int y, int z) { return x > 12 && x < 52 && y > 20 && y < 44 && z > 8 && z < 56; }

TI_VolData* BoxPhantom() {
  return MakeVolume(64, 64, 64, 1.0f, [](int x, int y, int z) { return InBox(x, y, z) ? kBone : kAir; }).release();
}

// A ball of bone of radius 20 voxels about the centre of a 64³ volume.
TI_VolData* BallPhantom() {
  return MakeVolume(64, 64, 64, 1.0f, [](int x, int y, int z) {
           const float dx = x + 0.5f - 32.0f, dy = y + 0.5f - 32.0f, dz = z + 0.5f - 32.0f;
           return dx * dx + dy * dy + dz * dz <= 400.0f ? kBone : kAir;
         })
      .release();
}

// A renderer of a volume it owns, with an opaque bone transfer function.
struct Renderer {
  TI_VolR vr;
  TI_Raster out = Raster(128, 128, 24);
  float zoom = 1.0f;
  explicit Renderer(TI_VolData* v, bool fast = true, float ax = 0.0f, float ay = 0.0f) {
    auto* lut = new TI_VolRLUT;
    lut->SetPreset(3);  // bone: white and opaque above 200
    vr.SetLUT(lut);
    vr.m_bFastProjection = fast;
    SetUpView(vr, v, &out, &zoom, ax, ay);
  }
  const unsigned char* Pixel(int x, int y) const {
    return static_cast<const unsigned char*>(out.data) + static_cast<size_t>(y) * out.GetLineBytes() + 3 * x;
  }
  bool Lit(int x, int y) const {
    const unsigned char* p = Pixel(x, y);
    return p[0] + p[1] + p[2] > 60;
  }
  std::vector<unsigned char> Image() const {
    return {static_cast<const unsigned char*>(out.data), static_cast<const unsigned char*>(out.data) + out.GetSize()};
  }
  void Render() {
    vr.ProjectShear();
    vr.UnShear();
  }
};

// The lit pixels' bounding rectangle of a rendered image in screen coordinates: the
// colour warps write the bottom line first, so screen row y is raster line height − 1 − y.
struct Extent {
  int l = 1 << 20, t = 1 << 20, r = -1, b = -1;
};
Extent LitExtent(const Renderer& R) {
  Extent e;
  for (int y = 0; y < R.out.height; ++y)
    for (int x = 0; x < R.out.width; ++x)
      if (R.Lit(x, R.out.height - 1 - y)) {
        e.l = std::min(e.l, x);
        e.t = std::min(e.t, y);
        e.r = std::max(e.r, x);
        e.b = std::max(e.b, y);
      }
  return e;
}

struct Projector {
  TI_MIP mip;
  TI_Raster out = Raster(128, 128, 16);
  float zoom = 1.0f;
  Projector(TI_VolData* v, bool fast, float ax = 0.0f, float ay = 0.0f) {
    mip.m_bFastProjection = fast;
    mip.UseMinimumVolDataValueAsBackground();
    SetUpView(mip, v, &out, &zoom, ax, ay);
  }
  short At(int x, int y) const { return static_cast<const short*>(out.data)[static_cast<size_t>(y) * out.width + x]; }
  std::vector<short> Image() const {
    const short* p = static_cast<const short*>(out.data);
    return {p, p + static_cast<size_t>(out.width) * out.height};
  }
  void Render() {
    mip.ProjectShear();
    mip.UnShear();
  }
};

// The output pixel the warp puts a physical point on (the view of SetUpView, zoom 1).
void ScreenOf(const TI_ShearWarp& p, TI_3Vec phys, float* x, float* y) {
  const TI_3Vec s = phys * p.m_matPhysToScreen;
  *x = s.x;
  *y = s.y;
}

// Sets the interrupt request of every renderer for the life of the object.
class RaisedInterrupt {
public:
  RaisedInterrupt() { m_mt.SetInterruptRequest(true); }
  ~RaisedInterrupt() { m_mt.SetInterruptRequest(false); }

private:
  TI_Multithread m_mt;
};

}  // namespace

// ---- save-memory projections ----

TEST(SaveMemoryProjection, MaximumOfABallMatchesTheFastPathAndThreads) {
  std::unique_ptr<TI_VolData> v(BallPhantom());
  Projector fast(v.get(), true), slow(v.get(), false);
  fast.Render();
  omp_set_num_threads(1);
  slow.Render();
  const std::vector<short> one = slow.Image();
  omp_set_num_threads(8);
  slow.Render();
  EXPECT_EQ(one, slow.Image()) << "one thread and eight give the same save-memory projection";
  SaveGrey("MIP_SaveMemory_Ball", one.data(), 128, 128, kAir, kBone);
  // The ball's centre lands where the view puts the volume's centre: inside the disc the
  // projection holds the bone value, two voxels beyond the radius it holds air, and the
  // background beyond the volume is the volume's minimum. (The grey warp's Q15 weights
  // sum to just under one: a constant 1200 comes out as 1198 or 1199.)
  float cx, cy, rx, ry;
  ScreenOf(slow.mip, TI_3Vec(32.0f, 32.0f, 32.0f), &cx, &cy);
  ScreenOf(slow.mip, TI_3Vec(52.0f, 32.0f, 32.0f), &rx, &ry);
  const float radius = std::hypot(rx - cx, ry - cy);  // 20 mm on the screen
  for (Projector* p : {&fast, &slow}) {
    const char* name = p == &fast ? "fast" : "save-memory";
    for (float f : {0.0f, 0.5f, 0.8f}) {
      const int d = static_cast<int>(f * radius);
      EXPECT_NEAR(p->At(static_cast<int>(cx) + d, static_cast<int>(cy)), kBone, 2) << name << " " << d;
      EXPECT_NEAR(p->At(static_cast<int>(cx), static_cast<int>(cy) - d), kBone, 2) << name << " " << d;
    }
    EXPECT_EQ(p->At(static_cast<int>(cx + radius * 1.2f), static_cast<int>(cy)), kAir) << name;
    EXPECT_EQ(p->At(2, 2), kAir) << name << ": the volume minimum outside the volume";
  }
  // The two paths agree wherever both sampled the volume, up to the disc's rim.
  int differ = 0;
  const std::vector<short> f = fast.Image();
  for (size_t i = 0; i < f.size(); ++i) differ += f[i] >= kAir && one[i] >= kAir && f[i] != one[i];
  EXPECT_LT(differ, 128 * 3) << "only pixels of the rim differ";
}

TEST(SaveMemoryProjection, RenderingOfABoxMatchesTheFastPathAndThreads) {
  TI_VolData* v1 = BoxPhantom();
  TI_VolData* v2 = BoxPhantom();
  Renderer fast(v1, true), slow(v2, false);
  fast.Render();
  omp_set_num_threads(1);
  slow.Render();
  const std::vector<unsigned char> one = slow.Image();
  omp_set_num_threads(8);
  slow.Render();
  EXPECT_EQ(one, slow.Image()) << "one thread and eight give the same save-memory rendering";
  SaveBGR("VR_SaveMemory_Box", slow.Image().data(), 128, 128, slow.out.GetLineBytes());
  // Viewed straight along z the box shows its face, x 13 to 52 and y 21 to 44 mm.
  const Extent ef = LitExtent(fast), es = LitExtent(slow);
  float x0, y0, x1, y1;
  ScreenOf(fast.vr, TI_3Vec(13.0f, 21.0f, 32.0f), &x0, &y0);
  ScreenOf(fast.vr, TI_3Vec(52.0f, 44.0f, 32.0f), &x1, &y1);
  EXPECT_NEAR(ef.l, std::min(x0, x1), 1.5f);
  EXPECT_NEAR(ef.r, std::max(x0, x1), 1.5f);
  EXPECT_NEAR(ef.t, std::min(y0, y1), 1.5f);
  EXPECT_NEAR(ef.b, std::max(y0, y1), 1.5f);
  EXPECT_NEAR(es.l, ef.l, 1);
  EXPECT_NEAR(es.r, ef.r, 1);
  EXPECT_NEAR(es.t, ef.t, 1);
  EXPECT_NEAR(es.b, ef.b, 1);
  // The face looks at the viewer: fully lit in the preset's bone colour, the same in
  // both paths; air stays black.
  const int mx = (ef.l + ef.r) / 2, my = fast.out.height - 1 - (ef.t + ef.b) / 2;
  const unsigned char* pf = fast.Pixel(mx, my);
  const unsigned char* ps = slow.Pixel(mx, my);
  for (int c = 0; c < 3; ++c) {
    EXPECT_GT(pf[c], 180) << c;
    EXPECT_NEAR(ps[c], pf[c], 3) << c;
  }
  for (const Renderer* R : {&fast, &slow}) {
    const unsigned char* a = R->Pixel(2, 2);
    EXPECT_EQ(a[0] + a[1] + a[2], 0);
  }
}

// ---- interruption ----

TEST(RenderInterruption, ARequestBeforeTheSaveMemoryPathLeavesItsImageUntouched) {
  std::unique_ptr<TI_VolData> v(BallPhantom());
  // Maximum: SlowProjectShear returns at once, its rasters keep what they held.
  Projector slow(v.get(), false);
  slow.Render();
  for (int i = 0; i < 8; ++i) std::memset(slow.mip.m_ShearRaster[i].data, 0x11, slow.mip.m_ShearRaster[i].GetSize());
  {
    RaisedInterrupt raised;
    slow.mip.SlowProjectShear();
  }
  for (int i = 0; i < 8; ++i) {
    const unsigned char* p = static_cast<const unsigned char*>(slow.mip.m_ShearRaster[i].data);
    EXPECT_TRUE(std::all_of(p, p + slow.mip.m_ShearRaster[i].GetSize(), [](unsigned char c) { return c == 0x11; }))
        << "phase raster " << i;
  }
  // Rendering: the save-memory projection returns at once; the fast one does not listen.
  Renderer R(BoxPhantom(), false), F(BoxPhantom(), true);
  R.Render();
  TI_Raster& r0 = R.vr.m_ShearRaster[0];
  std::memset(r0.data, 0x22, r0.GetSize());
  {
    RaisedInterrupt raised;
    R.vr.ProjectShear();
    const unsigned char* p = static_cast<const unsigned char*>(r0.data);
    EXPECT_TRUE(std::all_of(p, p + r0.GetSize(), [](unsigned char c) { return c == 0x22; }));
    F.Render();
  }
  EXPECT_GT(LitExtent(F).r, 0) << "the fast projection renders under a raised request";
}

TEST(RenderInterruption, ARequestDuringTheSaveMemoryRenderingLeavesWholeBandsUnreached) {
  // Every band of intermediate rows is either composited whole or left at its start
  // state (transmittance 65535, no colour, z 0), and the lighting pass does not run.
  TI_VolData* big = MakeVolume(128, 128, 128, 1.0f, [](int x, int y, int z) {
                      return (x + y + z) % 7 < 3 ? kBone : kAir;
                    }).release();
  Renderer ref(big, false);
  ref.vr.m_bLighting = false;
  ref.vr.ProjectShear();
  const TI_Raster& R0 = ref.vr.m_ShearRaster[0];
  const int H = R0.height, stride = R0.GetLineBytes() / 2, B = H / 8 + 1;
  const std::vector<uint16_t> complete(static_cast<const uint16_t*>(R0.data),
                                       static_cast<const uint16_t*>(R0.data) + static_cast<size_t>(H) * stride);
  bool sawPartial = false;
  for (int attempt = 0; attempt < 3 && !sawPartial; ++attempt) {
    TI_VolR& vr = ref.vr;
    vr.m_bLighting = true;
    std::atomic<bool> started{false};
    std::thread render([&] {
      started = true;
      vr.ProjectShear();
    });
    while (!started) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + attempt));
    TI_Multithread control;
    control.SetInterruptRequest(true);
    render.join();
    control.SetInterruptRequest(false);
    const uint16_t* img = static_cast<const uint16_t*>(R0.data);
    const uint16_t* zb = static_cast<const uint16_t*>(vr.m_pZBuffer->data);
    const int zStride = vr.m_pZBuffer->GetLineBytes() / 2, Wpx = R0.width / 4;
    int done = 0, untouched = 0;
    for (int b = 0; b < B; ++b) {
      bool same = true, pristine = true;
      for (int y = b * H / B; y < (b + 1) * H / B; ++y) {
        same = same && std::equal(img + static_cast<size_t>(y) * stride, img + static_cast<size_t>(y) * stride + 4 * Wpx,
                                  complete.data() + static_cast<size_t>(y) * stride);
        for (int x = 0; x < Wpx && pristine; ++x) {
          const uint16_t* p = img + static_cast<size_t>(y) * stride + 4 * x;
          pristine = p[0] == 65535 && p[1] == 0 && p[2] == 0 && p[3] == 0 && zb[static_cast<size_t>(y) * zStride + x] == 0;
        }
      }
      done += same;
      untouched += pristine && !same;
      EXPECT_TRUE(same || pristine) << "band " << b << " is neither complete nor untouched";
    }
    EXPECT_EQ(done + untouched, B);
    sawPartial = untouched > 0;
    if (!sawPartial) {
      // Finished before the request (or the request came first and nothing ran): the
      // complete image without lighting, or an untouched one.
      EXPECT_EQ(done, B);
    }
  }
  EXPECT_TRUE(sawPartial) << "the request never arrived during the rendering";
}

// ---- the voxel mask ----

TEST(VoxelMask, ClearedBitsNeverRenderOnEitherPath) {
  // The mask keeps x ≥ 32 only: of the box face seen straight on, the left part is gone.
  for (bool fast : {true, false}) {
    TI_VolData* v = BoxPhantom();
    Renderer R(v, fast);
    auto mask = std::make_shared<TI_RealBitVol>(v->GetBox());
    mask->Clear();
    for (int z = 0; z < 64; ++z)
      for (int y = 0; y < 64; ++y) mask->GetLineAddress(y, z)[1] = 0xFFFFFFFFu;  // x 32..63
    R.vr.m_spMask = mask;
    omp_set_num_threads(1);
    R.Render();
    const std::vector<unsigned char> one = R.Image();
    omp_set_num_threads(8);
    R.Render();
    EXPECT_EQ(one, R.Image()) << fast;
    if (fast) {
      // The masked kernel's vector form equals its scalar reference.
      TI_VolumeKernels::ForceScalar(true);
      R.Render();
      TI_VolumeKernels::ForceScalar(false);
      EXPECT_EQ(one, R.Image());
    }
    SaveBGR(std::string("VR_Mask_Box_") + (fast ? "fast" : "savememory"), one.data(), 128, 128, R.out.GetLineBytes());
    float x32, y0;
    ScreenOf(R.vr, TI_3Vec(32.0f, 32.0f, 32.0f), &x32, &y0);
    const Extent e = LitExtent(R);
    EXPECT_NEAR(e.l, x32, 1.5f) << fast << ": the lit part starts at the mask's edge";
    float x52, y52;
    ScreenOf(R.vr, TI_3Vec(52.0f, 32.0f, 32.0f), &x52, &y52);
    EXPECT_NEAR(e.r, x52, 1.5f) << fast;
  }
}

TEST(VoxelMask, AMaskOnAnotherGridLetsNothingThrough) {
  // Projection and picking treat a mask whose voxel counts differ from the volume's as
  // masking every voxel: the maximum shows the background, the rendering stays black,
  // picking finds nothing and returns the given point. No bit outside the mask is read.
  std::unique_ptr<TI_VolData> v(BallPhantom());
  struct Case {
    const char* name;
    int nx, ny, nz;
  } cases[] = {{"fewer slices", 64, 64, 32}, {"fewer columns", 32, 64, 64}, {"more rows", 64, 96, 64}};
  const TI_3Vec from(32.0f, 32.0f, -40.0f), along(0.0f, 0.0f, 1.0f);
  for (const Case& c : cases) {
    TI_PhysBox pb(static_cast<float>(c.nx), static_cast<float>(c.ny), static_cast<float>(c.nz));
    TI_Box box(pb, c.nx, c.ny, c.nz);
    auto mask = std::make_shared<TI_RealBitVol>(&box);
    mask->Clear();
    mask->Negate();  // every bit of the mask set
    for (bool fast : {true, false}) {
      Projector P(v.get(), fast);
      P.mip.m_spMask = mask;
      P.Render();
      const std::vector<short> img = P.Image();
      EXPECT_LE(*std::max_element(img.begin(), img.end()), kAir)
          << c.name << (fast ? " fast" : " save-memory") << ": no voxel projected";
      const TI_3Vec hit = P.mip.Relate(from, along);
      EXPECT_EQ(hit.x, from.x);
      EXPECT_EQ(hit.z, from.z) << c.name;

      TI_VolData* own = BallPhantom();
      Renderer R(own, fast);
      R.vr.m_spMask = mask;
      R.Render();
      const std::vector<unsigned char> rgb = R.Image();
      EXPECT_TRUE(std::all_of(rgb.begin(), rgb.end(), [](unsigned char b) { return b == 0; }))
          << c.name << (fast ? " fast" : " save-memory") << ": black";
      const TI_3Vec picked = R.vr.Relate(from, along);
      EXPECT_EQ(picked.z, from.z) << c.name;
    }
  }
}

// ---- picking ----

TEST(Picking, RenderingFindsTheFirstOpaqueSurfaceAlongTheRay) {
  struct Case {
    const char* name;
    TI_3Vec point, direction;
    TI_3Vec expect;
    float tolerance;
  } cases[] = {
      // Through the centre from either side: the ball's surface, radius 20 about 32.
      {"front", TI_3Vec(32.0f, 32.0f, -40.0f), TI_3Vec(0.0f, 0.0f, 1.0f), TI_3Vec(32.0f, 32.0f, 12.0f), 1.1f},
      {"back", TI_3Vec(32.0f, 32.0f, 100.0f), TI_3Vec(0.0f, 0.0f, -1.0f), TI_3Vec(32.0f, 32.0f, 52.0f), 1.1f},
      {"oblique", TI_3Vec(-10.0f, 32.0f, -10.0f), TI_3Vec(1.0f, 0.0f, 1.0f),
       TI_3Vec(32.0f - 14.142f, 32.0f, 32.0f - 14.142f), 1.6f},
      // Through air only: the given point.
      {"corner", TI_3Vec(3.0f, 3.0f, -40.0f), TI_3Vec(0.0f, 0.0f, 1.0f), TI_3Vec(3.0f, 3.0f, -40.0f), 0.0f},
      // Beside the volume, passing its corner edge: the box point nearest to the ray.
      {"beside", TI_3Vec(100.0f, 100.0f, 10.0f), TI_3Vec(1.0f, -1.0f, 0.0f), TI_3Vec(64.0f, 64.0f, 10.0f), 0.5f},
  };
  // The save-memory renderer picks in the given volume: the same answers.
  for (bool fast : {true, false}) {
    TI_VolData* v = BallPhantom();
    Renderer R(v, fast);
    for (const Case& c : cases) {
      const TI_3Vec hit = R.vr.Relate(c.point, c.direction);
      EXPECT_NEAR(hit.x, c.expect.x, c.tolerance) << c.name << " " << fast;
      EXPECT_NEAR(hit.y, c.expect.y, c.tolerance) << c.name << " " << fast;
      EXPECT_NEAR(hit.z, c.expect.z, c.tolerance) << c.name << " " << fast;
    }
    // A transparent transfer function: nothing stops the ray.
    uint16_t* alpha = R.vr.GetLUT()->GetAlphaLUT();
    std::vector<uint16_t> kept(alpha - 32768, alpha + 32768);
    std::fill(alpha - 32768, alpha + 32768, 0);
    const TI_3Vec through = R.vr.Relate(cases[0].point, cases[0].direction);
    EXPECT_EQ(through.z, cases[0].point.z) << fast;
    std::copy(kept.begin(), kept.end(), alpha - 32768);
    // A mask that clears the front half of the ball: the surface found is the cut at z 32.
    auto mask = std::make_shared<TI_RealBitVol>(v->GetBox());
    mask->Clear();
    for (int z = 32; z < 64; ++z)
      for (int y = 0; y < 64; ++y) mask->GetLineAddress(y, z)[0] = mask->GetLineAddress(y, z)[1] = 0xFFFFFFFFu;
    R.vr.m_spMask = mask;
    const TI_3Vec cut = R.vr.Relate(cases[0].point, cases[0].direction);
    EXPECT_NEAR(cut.z, 32.0f, 1.1f) << fast;
  }
}

TEST(Picking, MaximumReturnsTheFirstOfEqualMaximaFromTheEntrySide) {
  // Two voxels of the same largest value on one ray along x; the ray's direction does
  // not matter: the one met first from the side of the smaller x wins.
  std::unique_ptr<TI_VolData> v(MakeVolume(32, 32, 32, 1.0f, [](int x, int y, int z) {
    if (y == 16 && z == 16 && (x == 8 || x == 24)) return 900;
    return 100;
  }));
  Projector P(v.get(), true);
  for (float dir : {1.0f, -1.0f}) {
    const TI_3Vec hit = P.mip.Relate(TI_3Vec(16.0f, 16.5f, 16.5f), TI_3Vec(dir, 0.0f, 0.0f));
    EXPECT_NEAR(hit.x, 8.5f, 0.6f) << dir;
    EXPECT_NEAR(hit.y, 16.5f, 0.01f);
    EXPECT_NEAR(hit.z, 16.5f, 0.01f);
  }
  // Masking the first out leaves the second.
  auto mask = std::make_shared<TI_RealBitVol>(v->GetBox());
  mask->Clear();
  mask->Negate();
  mask->GetLineAddress(16, 16)[0] &= ~(1u << 8);
  P.mip.m_spMask = mask;
  EXPECT_NEAR(P.mip.Relate(TI_3Vec(16.0f, 16.5f, 16.5f), TI_3Vec(1.0f, 0.0f, 0.0f)).x, 24.5f, 0.6f);
}

// ---- half-plane clipping of line ranges ----

TEST(ClipBoundsHalfPlanes, KeepExactlyThePixelsWhoseCentresLieOnTheKeptSide) {
  // Random half-planes a·x + b·y + c ≤ 0 over a 24 × 16 raster, applied one after the
  // other without reset: each line keeps exactly the pixels whose centres satisfy all of
  // them (pixel centres within a thousandth of a boundary are not judged).
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> dir(-1.0f, 1.0f), off(-40.0f, 40.0f);
  const int W = 24, H = 16;
  for (int round = 0; round < 300; ++round) {
    std::vector<short> bounds(2 * H);
    std::vector<std::vector<float>> planes;
    const int count = 1 + round % 3;
    for (int i = 0; i < count; ++i) {
      float a = dir(rng), b = dir(rng);
      if (round % 5 == 1) a = 0.0f;  // horizontal boundaries
      if (round % 5 == 2) b = 0.0f;  // vertical boundaries
      if (std::fabs(a) + std::fabs(b) < 0.05f) a = 1.0f;
      const float c = -(a * (W * 0.5f) + b * (H * 0.5f)) + off(rng) * 0.5f;
      planes.push_back({a, b, c});
      TI_ClipBounds(bounds.data(), W, H, a, b, c, i == 0);
    }
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        bool in = true, close = false;
        for (const auto& p : planes) {
          const float n = std::sqrt(p[0] * p[0] + p[1] * p[1]);
          const float s = (p[0] * (x + 0.5f) + p[1] * (y + 0.5f) + p[2]) / n;
          close = close || std::fabs(s) < 1e-3f;
          in = in && s <= 0.0f;
        }
        if (close) continue;
        const bool kept = x >= bounds[2 * y] && x <= bounds[2 * y + 1];
        ASSERT_EQ(kept, in) << "round " << round << " pixel " << x << "," << y;
      }
    }
  }
}

TEST(ClipBoundsHalfPlanes, VerticalBoundariesNearTheFirstColumnRoundDown) {
  // A boundary less than half a pixel right of x = 0 leaves pixel 0 (centre 0.5) outside
  // "keep x ≤ e" and inside "keep x ≥ e"; rounding toward zero would do the opposite.
  struct Case {
    float a, c;  // the boundary a·x + c ≤ 0 (b = 0)
    short first, last;
  } cases[] = {
      {1.0f, -0.2f, 0, -1},  // keep x ≤ 0.2: no pixel
      {1.0f, -0.6f, 0, 0},   // keep x ≤ 0.6: pixel 0
      {-1.0f, 0.2f, 0, 9},   // keep x ≥ 0.2: all
      {-1.0f, 0.6f, 1, 9},   // keep x ≥ 0.6: from pixel 1
      {1.0f, 0.3f, 0, -1},   // keep x ≤ −0.3: no pixel
      {-1.0f, -0.3f, 0, 9},  // keep x ≥ −0.3: all
      {1.0f, -9.7f, 0, 9},   // keep x ≤ 9.7: all
      {-1.0f, 9.7f, 10, 9},  // keep x ≥ 9.7: no pixel
  };
  for (const Case& c : cases) {
    std::vector<short> bounds(2 * 3);
    TI_ClipBounds(bounds.data(), 10, 3, c.a, 0.0f, c.c, true);
    for (int y = 0; y < 3; ++y) {
      const bool empty = bounds[2 * y + 1] < bounds[2 * y];
      if (c.last < c.first) {
        EXPECT_TRUE(empty) << c.a << " " << c.c;
      } else {
        EXPECT_EQ(bounds[2 * y], c.first) << c.a << " " << c.c;
        EXPECT_EQ(bounds[2 * y + 1], c.last) << c.a << " " << c.c;
      }
    }
  }
}
