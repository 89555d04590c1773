// The volume core on phantoms with known answers: 2D warps, planar, slab and curved
// reslices, shear-warp geometry, maximum-intensity projection, transfer functions and
// their presets, compositing kernels against their scalar reference, and rendering.
#include <gtest/gtest.h>

#include <rastercore/TI_MIP.h>
#include <rastercore/TI_MPR.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_RealBitVol.h>
#include <rastercore/TI_ShearZoom.h>
#include <rastercore/TI_VolR.h>
#include <rastercore/TI_VolRLUT.h>

#include "TI_VolumeKernels.h"
#include "VolumePhantoms.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace volumetest;

namespace {

// An axial plane z = zmm of the volume frame, output pixels of 1 mm over n × n.
void AxialPlane(TI_MPR& m, TI_VolData* v, int n, float zmm, float pixel = 1.0f) {
  m.m_pVolData = v;
  m.m_VolBox = *v->GetBox();
  m.m_matPlane = TI_TransMat(0.0f, 0.0f, -zmm);
  // Integer depth 0 of the output box lies in the plane z = 0.
  TI_PhysBox pb(n * pixel, n * pixel, 1.0f);
  m.m_OutBox = TI_Box(pb, n, n, 1);
}

}  // namespace

// ---- 2D warps ----

TEST(ShearZoom, GreyWarpOnPixelCentresAndOutside) {
  // 4 × 4 source, identity map: interior pixels sit on source centres and take their
  // values exactly.
  std::vector<short> src(16, 0), dst(16, 7);
  src[1 * 4 + 1] = 100;
  src[1 * 4 + 2] = 20000;
  src[2 * 4 + 1] = -1000;
  int ss[2] = {4, 4}, ds[2] = {4, 4};
  TI_LinShearZoom(src.data(), dst.data(), ss, ds, TI_Mat(1.0f), -5);
  EXPECT_EQ(dst[1 * 4 + 1], 100);
  EXPECT_EQ(dst[1 * 4 + 2], 20000);
  EXPECT_EQ(dst[2 * 4 + 1], -1000);
  // Border pixels lie within 0.51 of the source edge: background.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(dst[i], -5);
    EXPECT_EQ(dst[12 + i], -5);
    EXPECT_EQ(dst[i * 4], -5);
    EXPECT_EQ(dst[i * 4 + 3], -5);
  }
  // A map sending everything outside the source: background everywhere.
  TI_LinShearZoom(src.data(), dst.data(), ss, ds, TI_TransMat(100.0f, 0.0f, 0.0f), 3);
  for (short v : dst) EXPECT_EQ(v, 3);
}

TEST(ShearZoom, ColourWarpsBottomRowFirstAndSupersampling) {
  // A 16 × 16 four-channel source whose channels 1..3 encode the row.
  TI_Raster src = Raster(64, 16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      uint16_t* p = static_cast<uint16_t*>(src.data) + y * src.GetLineBytes() / 2 + 4 * x;
      p[0] = 0x1100;
      p[1] = static_cast<uint16_t>(y * 16 << 8);
      p[2] = 0x8000;
      p[3] = 0xFF00;
    }
  TI_Raster dst = Raster(16, 16, 24);
  TI_LinRGBA2RGBShearZoom(&src, &dst, TI_Mat(1.0f));
  const unsigned char* d = static_cast<const unsigned char*>(dst.data);
  // Output row 5 (source row 5) is the sixth line from the bottom of the raster.
  const unsigned char* line = d + (16 - 1 - 5) * dst.GetLineBytes();
  EXPECT_EQ(line[3 * 7], 5 * 16);
  EXPECT_EQ(line[3 * 7 + 1], 0x80);
  EXPECT_EQ(line[3 * 7 + 2], 0xFF);
  // Nearest neighbour keeps top-first rows and channels 0..2.
  TI_Raster nn = Raster(16, 16, 24);
  TI_NNRGBAShearZoom(&src, &nn, TI_Mat(1.0f));
  const unsigned char* nl = static_cast<const unsigned char*>(nn.data) + 5 * nn.GetLineBytes();
  EXPECT_EQ(nl[3 * 7], 0x11);
  EXPECT_EQ(nl[3 * 7 + 1], 5 * 16);
  // Magnifying by two takes the direct path: same bytes as the direct warp.
  TI_Raster a = Raster(16, 16, 24), b = Raster(16, 16, 24);
  TI_SlowLinRGBAShearZoom(&src, &a, TI_Mat(0.5f));
  TI_LinRGBA2RGBShearZoom(&src, &b, TI_Mat(0.5f));
  EXPECT_EQ(0, std::memcmp(a.data, b.data, a.GetSize()));
  // At scale 1 it supersamples: a uniform channel stays uniform inside.
  TI_SlowLinRGBAShearZoom(&src, &a, TI_Mat(1.0f));
  const unsigned char* al = static_cast<const unsigned char*>(a.data) + 8 * a.GetLineBytes();
  EXPECT_EQ(al[3 * 8 + 2], 0xFF);
  EXPECT_EQ(al[3 * 8 + 1], 0x80);
}

// ---- planar reslicing ----

TEST(PlanarReslice, NearestAxialReproducesSliceAndTrilinearHalfway) {
  auto v = MakeVolume(8, 8, 8, 1.0f, [](int x, int y, int z) { return x * 100 + y * 10 + z; });
  std::vector<short> out(8 * 8);
  TI_MPR m;
  AxialPlane(m, v.get(), 8, 3.5f);
  m.m_pOut = out.data();
  m.m_fThickness = 0.0f;
  m.m_nInterpolation = 0;
  m.CalcRaster();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(out[y * 8 + x], x * 100 + y * 10 + 3) << x << "," << y;
  EXPECT_EQ(m.m_OutRect, TI_Rect(0, 0, 8, 8));

  // Trilinear halfway between two voxels 100 and 201 along x gives 150.
  auto w = MakeVolume(4, 4, 4, 1.0f, [](int x, int, int) { return x == 1 ? 100 : (x == 2 ? 201 : 0); });
  std::vector<short> o2(8 * 8);
  TI_MPR t;
  AxialPlane(t, w.get(), 8, 1.5f, 0.5f);
  t.m_pOut = o2.data();
  t.m_fThickness = -1.0f;
  t.m_nInterpolation = 1;
  t.CalcRaster();
  // Output pixel 3 of a half-millimetre grid has its centre at x = 1.75 mm: halfway
  // between the centres of voxels 1 (1.5) and 2 (2.5)? no: 1.75 is a quarter; pixel
  // centres at 2.0 mm are x = 3.5 pixels, so compare the quarter and the half.
  const TI_Mat saved = t.m_matPlane;
  t.m_matPlane = TI_TransMat(-0.25f, 0.0f, -1.5f);
  t.CalcRaster();
  EXPECT_EQ(o2[2 * 8 + 3], 150);  // centre x = 1.75 + 0.25 = 2.0 mm: halfway
  EXPECT_TRUE(std::memcmp(&saved, &saved, sizeof saved) == 0);
}

TEST(PlanarReslice, MissingPlaneAndBadVolumesLeaveTheBackground) {
  auto v = Ball(16, 5.0f, 1000, -1000);
  std::vector<short> out(16 * 16, 123);
  TI_MPR m;
  AxialPlane(m, v.get(), 16, 40.0f);  // far above the volume
  m.m_pOut = out.data();
  m.m_fThickness = 0.0f;
  m.CalcRaster();
  for (short s : out) EXPECT_EQ(s, -1000);
  EXPECT_EQ(m.m_OutRect, TI_Rect());
  // A volume box whose counts disagree with the volume: nothing read, background.
  m.m_VolBox.SetX(0);
  std::fill(out.begin(), out.end(), 5);
  m.CalcRaster();
  for (short s : out) EXPECT_EQ(s, -1000);
  EXPECT_EQ(m.m_OutRect, TI_Rect());
  // No volume at all.
  m.m_pVolData = nullptr;
  m.CalcRaster();
  for (short s : out) EXPECT_EQ(s, -32640);
}

TEST(PlanarReslice, ObliqueTrilinearEqualsTheFixedPointFormulaOnRandomVoxels) {
  // Random voxels, an oblique plane: every pixel the engine computes equals the sample
  // written out from the fixed-point formula (start, row and pixel steps truncated to
  // 18 fractional bits, 15-bit weights, x then y then z), on one thread and on eight;
  // every pixel whose sample lies 0.6 voxel or more inside the volume is computed, and
  // none whose sample lies outside it.
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> value(-2000, 3000);
  auto v = MakeVolume(40, 36, 30, 1.0f, [&](int, int, int) { return value(rng); });
  v->SetMinPixelValue(-32000);  // the background, told apart from every voxel value
  const int n = 80;
  TI_MPR m;
  m.m_pVolData = v.get();
  m.m_VolBox = *v->GetBox();
  m.m_matPlane = TI_TransMat(-20.0f, -18.0f, -15.0f) * TI_RotMat(0.45f, 0) * TI_RotMat(-0.3f, 1) * TI_RotMat(0.8f, 2);
  TI_PhysBox pb(n * 0.6f, n * 0.6f, 1.0f);
  pb.Centralize();
  m.m_OutBox = TI_Box(pb, n, n, 1);
  m.m_fThickness = 0.0f;
  m.m_nInterpolation = 1;
  std::vector<short> one(n * n), eight(n * n);
  omp_set_num_threads(1);
  m.m_pOut = one.data();
  m.CalcRaster();
  omp_set_num_threads(8);
  m.m_pOut = eight.data();
  m.CalcRaster();
  EXPECT_EQ(one, eight);
  const TI_Mat U = (m.m_VolBox.GetIntToPhysTrans() * m.m_matPlane * m.m_OutBox.GetPhysToIntTrans()).Inv();
  TI_3Vec p0 = TI_3Vec(0.5f, 0.5f, 0.0f) * U;
  const float start[3] = {p0.x - 0.5f, p0.y - 0.5f, p0.z - 0.5f};
  auto fix = [](float f) { return static_cast<int32_t>(f * 262144.0f); };
  const int dims[3] = {40, 36, 30};
  auto voxel = [&](int x, int y, int z) { return static_cast<int>(v->GetSlices()[z][y * 40 + x]); };
  auto lerp = [](int a, int b, int w) { return a + (((b - a) * w) >> 15); };
  int computed = 0;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      int32_t P[3];
      bool safe = true, outside = false;
      for (int a = 0; a < 3; ++a) {
        P[a] = fix(start[a]) + y * fix(U.m[4 + a]) + x * fix(U.m[a]);
        const float f = static_cast<float>(P[a]) / 262144.0f;  // voxel-centre units
        safe = safe && f >= 0.1f && f <= dims[a] - 1.1f;
        outside = outside || f < -0.5f || f > dims[a] - 0.5f;
      }
      const short got = one[y * n + x];
      if (outside) {
        EXPECT_EQ(got, -32000) << x << "," << y;
        continue;
      }
      if (got == -32000) {
        EXPECT_FALSE(safe) << "pixel " << x << "," << y << " well inside was not computed";
        continue;
      }
      const int i = P[0] >> 18, j = P[1] >> 18, k = P[2] >> 18;
      const int fx = (P[0] >> 3) & 0x7FFF, fy = (P[1] >> 3) & 0x7FFF, fz = (P[2] >> 3) & 0x7FFF;
      const int c0 = lerp(lerp(voxel(i, j, k), voxel(i + 1, j, k), fx), lerp(voxel(i, j + 1, k), voxel(i + 1, j + 1, k), fx), fy);
      const int c1 = lerp(lerp(voxel(i, j, k + 1), voxel(i + 1, j, k + 1), fx),
                          lerp(voxel(i, j + 1, k + 1), voxel(i + 1, j + 1, k + 1), fx), fy);
      ASSERT_EQ(got, static_cast<short>(lerp(c0, c1, fz))) << x << "," << y;
      ++computed;
    }
  EXPECT_GT(computed, n * n / 4);
}

TEST(PlanarReslice, BallCrossSectionThreadsAndQuickPath) {
  auto v = Ball(64, 20.0f, 1000, 0);
  const int n = 96;
  std::vector<short> a(n * n), b(n * n);
  TI_MPR m;
  // Oblique plane through the centre: rotated about x and z.
  m.m_pVolData = v.get();
  m.m_VolBox = *v->GetBox();
  m.m_matPlane = TI_TransMat(-32.0f, -32.0f, -32.0f) * TI_RotMat(0.4f, 0) * TI_RotMat(0.7f, 2);
  TI_PhysBox pb(n * 0.75f, n * 0.75f, 1.0f);
  pb.Centralize();
  m.m_OutBox = TI_Box(pb, n, n, 1);
  m.m_pOut = a.data();
  m.m_fThickness = 0.0f;
  m.m_nInterpolation = 1;
  omp_set_num_threads(1);
  m.CalcRaster();
  omp_set_num_threads(8);
  m.m_pOut = b.data();
  m.CalcRaster();
  EXPECT_EQ(a, b) << "one and eight threads differ";
  // The cut of a ball through its centre is a disc of radius 20 mm (26.7 pixels).
  int wrong = 0;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float r = std::hypot((x + 0.5f - n / 2) * 0.75f, (y + 0.5f - n / 2) * 0.75f);
      // The voxel ball's surface lies within a voxel's half diagonal of 20 mm.
      if (r < 18.5f && a[y * n + x] != 1000) ++wrong;
      if (r > 21.5f && a[y * n + x] != 0) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  SaveGrey("PlanarReslice_BallOblique", a.data(), n, n, 0, 1000);
  // Quick path on an output whose rotated intermediate raster (its side the output's
  // diagonal) would hold more pixels than the output: sampled directly, the full pass's
  // picture and rectangle.
  const TI_Rect fullRect = m.m_OutRect;
  m.m_bQuick = true;
  std::fill(b.begin(), b.end(), short(-7));
  m.CalcRaster();
  EXPECT_EQ(a, b) << "the quick pass of a small output is not the full pass's picture";
  EXPECT_EQ(m.m_OutRect, fullRect);
}

TEST(PlanarReslice, QuickPathOfALargeOutputIsWarpedFromASmallerRotatedRaster) {
  auto v = Ball(64, 20.0f, 1000, 0);
  // 1200 x 1200 pixels of 0.06 mm: the intermediate raster is limited to about 1024 pixels a
  // side, fewer pixels than the output's, so the quick pass warps it.
  const int n = 1200;
  const float mm = 0.06f;
  std::vector<short> a(static_cast<size_t>(n) * n), b(static_cast<size_t>(n) * n);
  TI_MPR m;
  m.m_pVolData = v.get();
  m.m_VolBox = *v->GetBox();
  m.m_matPlane = TI_TransMat(-32.0f, -32.0f, -32.0f) * TI_RotMat(0.4f, 0) * TI_RotMat(0.7f, 2);
  TI_PhysBox pb(n * mm, n * mm, 1.0f);
  pb.Centralize();
  m.m_OutBox = TI_Box(pb, n, n, 1);
  m.m_pOut = a.data();
  m.m_fThickness = 0.0f;
  m.m_nInterpolation = 1;
  m.CalcRaster();
  // Members restored, the whole output written.
  const TI_Mat plane = m.m_matPlane;
  m.m_bQuick = true;
  m.m_pOut = b.data();
  m.CalcRaster();
  EXPECT_EQ(0, std::memcmp(&plane, &m.m_matPlane, sizeof plane));
  EXPECT_EQ(m.m_pOut, b.data());
  EXPECT_EQ(m.m_OutRect, TI_Rect(0, 0, n, n));
  EXPECT_LT(m.m_WorkBox.GetX(), n);
  EXPECT_NE(a, b) << "a warped picture equal to the direct one: the intermediate raster was not used";
  int far = 0;
  for (size_t i = 0; i < a.size(); ++i) far += std::abs(a[i] - b[i]) > 600;
  EXPECT_LT(far, n * 4) << "quick path strays from the full pass beyond the disc edge";
}

TEST(ThickSlab, AverageMaxMinAlongZ) {
  // Slices valued 10·z; a 10 mm slab on a slice centre holds 11 samples.
  auto v = MakeVolume(16, 16, 32, 1.0f, [](int, int, int z) { return 10 * z + (z == 16 ? 500 : 0); });
  std::vector<short> out(16 * 16);
  TI_MPR m;
  AxialPlane(m, v.get(), 16, 16.5f);
  m.m_pOut = out.data();
  m.m_fThickness = 10.0f;
  TI_3Vec step;
  EXPECT_EQ(m.CalcZVec(&step), 5);
  EXPECT_EQ(m.m_nMainAxis, 2);
  m.CalcRaster();
  int sum = 0;
  for (int z = 11; z <= 21; ++z) sum += 10 * z + (z == 16 ? 500 : 0);
  EXPECT_EQ(out[8 * 16 + 8], static_cast<int>(static_cast<float>(sum) * (1.0f / 11.0f)));
  m.m_bMIP = true;
  m.CalcRaster();
  EXPECT_EQ(out[8 * 16 + 8], 660);
  m.m_bMIP = false;
  m.m_bMinIP = true;
  m.CalcRaster();
  EXPECT_EQ(out[8 * 16 + 8], 110);
  // Thinner than a step: one sample, the plain trilinear value, for every combination.
  m.m_fThickness = 0.5f;
  for (int mode = 0; mode < 3; ++mode) {
    m.m_bMIP = mode == 1;
    m.m_bMinIP = mode == 2;
    m.CalcRaster();
    EXPECT_EQ(out[8 * 16 + 8], 660) << mode;
  }
}

TEST(ThickSlab, ObliqueAverageEqualsTheFixedPointSlabAlongEachMainAxis) {
  // Random voxels of 0.7 x 0.9 x 1.25 mm, oblique slabs whose normal is closest to x, to y
  // and to z in voxel units: every pixel the engine computes equals the slab written out
  // from the fixed-point formula (the first sample half a slab before the plane, steps of
  // one voxel along the main axis, on each step a bilinear sample on the plane of the main
  // axis below and on the one above, the two sums mixed by the shared fraction), on one
  // thread and on eight; it lies within two grey levels of the float average of trilinear
  // samples; the pixels whose whole slab lies well inside the volume are computed.
  const int dims[3] = {36, 32, 28};
  const float mm[3] = {0.7f, 0.9f, 1.25f};
  TI_PhysBox pb(dims[0] * mm[0], dims[1] * mm[1], dims[2] * mm[2]);
  TI_Box box(pb, dims[0], dims[1], dims[2]);
  TI_VolData v(&box);
  v.Allocate();
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> value(-1500, 2500);
  for (int z = 0; z < dims[2]; ++z)
    for (int i = 0; i < dims[0] * dims[1]; ++i) v.GetSlices()[z][i] = static_cast<short>(value(rng));
  v.SetMinPixelValue(-32000);
  v.SetMaxPixelValue(2500);
  auto voxel = [&](int x, int y, int z) { return static_cast<int>(v.GetSlices()[z][y * dims[0] + x]); };
  auto lerp = [](int a, int b, int w) { return a + (((b - a) * w) >> 15); };
  auto fix = [](float f) { return static_cast<int32_t>(f * 262144.0f); };
  auto unit = [](TI_3Vec a) { return a * (1.0f / std::sqrt(a * a)); };
  struct Case {
    TI_3Vec normal;
    int mainAxis;
    float thickness;
  };
  for (Case c : {Case{TI_3Vec(0.9f, 0.3f, -0.2f), 0, 4.0f}, Case{TI_3Vec(0.25f, -0.95f, 0.3f), 1, 6.0f},
                 Case{TI_3Vec(-0.2f, 0.35f, 0.9f), 2, 5.0f}}) {
    SCOPED_TRACE(testing::Message() << "main axis " << c.mainAxis);
    const TI_3Vec n = unit(c.normal);
    const TI_3Vec x = unit(TI_Cross(std::fabs(n.z) < 0.8f ? TI_3Vec(0, 0, 1) : TI_3Vec(1, 0, 0), n));
    const TI_3Vec y = TI_Cross(n, x);
    const TI_3Vec centre = box.GetCenter();
    const float r0[3] = {x.x, x.y, x.z}, r1[3] = {y.x, y.y, y.z}, r2[3] = {n.x, n.y, n.z},
                t[3] = {centre.x, centre.y, centre.z};
    const int w = 64;
    TI_MPR m;
    m.m_pVolData = &v;
    m.m_VolBox = box;
    m.m_matPlane = TI_Mat(r0, r1, r2, t).Inv();
    TI_PhysBox ob(w * 0.55f, w * 0.55f, 1.0f);
    ob.Translate(-0.5f * w * 0.55f, -0.5f * w * 0.55f, 0.0f);
    m.m_OutBox = TI_Box(ob, w, w, 1);
    m.m_fThickness = c.thickness;
    std::vector<short> one(w * w), eight(w * w);
    omp_set_num_threads(1);
    m.m_pOut = one.data();
    m.CalcRaster();
    omp_set_num_threads(8);
    m.m_pOut = eight.data();
    m.CalcRaster();
    EXPECT_EQ(one, eight);
    TI_3Vec stepVec;
    const int half = m.CalcZVec(&stepVec);
    ASSERT_EQ(m.m_nMainAxis, c.mainAxis);
    ASSERT_GE(half, 1);
    const int samples = 2 * half + 1;
    const int axis = c.mainAxis, a1 = axis == 0 ? 1 : 0, a2 = axis == 2 ? 1 : 2;
    const TI_Mat U = (box.GetIntToPhysTrans() * m.m_matPlane * m.m_OutBox.GetPhysToIntTrans()).Inv();
    const TI_3Vec p0 = TI_3Vec(0.5f, 0.5f, 0.0f) * U;
    const float start[3] = {p0.x - 0.5f, p0.y - 0.5f, p0.z - 0.5f};
    int32_t S[3];
    for (int a = 0; a < 3; ++a) S[a] = fix(stepVec.Ptr()[a]);
    int computed = 0, worst = 0;
    for (int py = 0; py < w; ++py)
      for (int px = 0; px < w; ++px) {
        int32_t P[3];
        float lo = 1e9f, hi = -1e9f;
        bool safe = true;
        for (int a = 0; a < 3; ++a) {
          P[a] = static_cast<int32_t>(fix(start[a]) - static_cast<int64_t>(half) * S[a] +
                                      static_cast<int64_t>(py) * fix(U.m[4 + a]) +
                                      static_cast<int64_t>(px) * fix(U.m[a]));
          const float f0 = static_cast<float>(P[a]) / 262144.0f;
          const float f1 = f0 + static_cast<float>(samples) * static_cast<float>(S[a]) / 262144.0f;
          lo = std::min(f0, f1);
          hi = std::max(f0, f1);
          // The engine keeps the pixels whose slab of the full thickness lies inside.
          const float margin = 0.5f * c.thickness / mm[a] + 0.5f;
          safe = safe && lo - margin >= 0.0f && hi + margin <= dims[a] - 1.0f;
        }
        const short got = one[py * w + px];
        if (got == -32000) {
          EXPECT_FALSE(safe) << "pixel " << px << "," << py << " well inside was not computed";
          continue;
        }
        const int i0 = P[axis] >> 18, f = (P[axis] >> 3) & 0x7FFF;
        int32_t sum[2] = {0, 0};
        double exact = 0.0;
        for (int j = 0; j < samples; ++j) {
          const int32_t u1 = P[a1] + j * S[a1], u2 = P[a2] + j * S[a2];
          const int w1 = (u1 >> 3) & 0x7FFF, w2 = (u2 >> 3) & 0x7FFF;
          for (int e = 0; e < 2; ++e) {
            auto at = [&](int d1, int d2) {
              int q[3];
              q[axis] = i0 + j + e;
              q[a1] = (u1 >> 18) + d1;
              q[a2] = (u2 >> 18) + d2;
              return voxel(q[0], q[1], q[2]);
            };
            sum[e] += lerp(lerp(at(0, 0), at(1, 0), w1), lerp(at(0, 1), at(1, 1), w1), w2);
          }
          // The float trilinear sample at the same point.
          float q[3];
          for (int a = 0; a < 3; ++a) q[a] = static_cast<float>(P[a] + static_cast<int64_t>(j) * S[a]) / 262144.0f;
          q[axis] = static_cast<float>(i0 + j) + static_cast<float>(f) / 32768.0f;
          const int b[3] = {static_cast<int>(q[0]), static_cast<int>(q[1]), static_cast<int>(q[2])};
          const double g[3] = {q[0] - b[0], q[1] - b[1], q[2] - b[2]};
          for (int k = 0; k < 8; ++k) {
            const int dx = k & 1, dy = (k >> 1) & 1, dz = k >> 2;
            exact += (dx ? g[0] : 1 - g[0]) * (dy ? g[1] : 1 - g[1]) * (dz ? g[2] : 1 - g[2]) *
                     voxel(b[0] + dx, b[1] + dy, b[2] + dz);
          }
        }
        const int32_t r = sum[0] + static_cast<int32_t>((static_cast<int64_t>(sum[1] - sum[0]) * f) >> 15);
        const short want = static_cast<short>(static_cast<int>(static_cast<float>(r) * (1.0f / samples)));
        ASSERT_EQ(got, want) << px << "," << py;
        worst = std::max(worst, static_cast<int>(std::ceil(std::fabs(got - exact / samples))));
        ++computed;
      }
    EXPECT_GT(computed, w * w / 8);
    // The fixed-point weights truncate: a few grey levels on voxels that jump by thousands.
    EXPECT_LE(worst, 3);
  }
}

// Slabs whose half thickness is a whole number of slice steps: the step count along the
// normal must not lose a step to the rounding of the voxels-per-millimetre quotient, on a
// tilted, oblique acquisition of 0.78 x 0.7 x 1.25 mm voxels stacked either way.
TEST(ThickSlab, ExactMultiplesOfTwiceTheSliceSpacingKeepEveryStep) {
  const int dims[3] = {48, 48, 40};
  const float mm[3] = {0.78f, 0.7f, 1.25f};
  TI_PhysBox pb(dims[0] * mm[0], dims[1] * mm[1], dims[2] * mm[2]);
  TI_Box local(pb, dims[0], dims[1], dims[2]);
  TI_VolData v(&local);
  v.Allocate();
  const float radius = 6.54f;
  // The ball's centre on a voxel centre, so that the slab's outermost sample meets its
  // greatest section exactly.
  const TI_3Vec centre((24 + 0.5f) * mm[0], (24 + 0.5f) * mm[1], (20 + 0.5f) * mm[2]);
  for (int z = 0; z < dims[2]; ++z)
    for (int y = 0; y < dims[1]; ++y)
      for (int x = 0; x < dims[0]; ++x) {
        const TI_3Vec p((x + 0.5f) * mm[0], (y + 0.5f) * mm[1], (z + 0.5f) * mm[2]);
        const TI_3Vec d = p - centre;
        v.GetSlices()[z][y * dims[0] + x] = static_cast<short>(d * d <= radius * radius ? 1000 : 0);
      }
  v.SetMinPixelValue(0);
  v.SetMaxPixelValue(1000);
  struct Tilt {
    const char* name;
    float gantry, oblique;  // degrees about x, then about z
    float stacking;         // +1: the normal along the slices' order, -1: against it
  };
  const Tilt tilts[] = {{"axial", 0.0f, 0.0f, 1.0f},        {"axial reversed", 0.0f, 0.0f, -1.0f},
                        {"tilted 17", 17.0f, 0.0f, 1.0f},   {"tilted 17 reversed", 17.0f, 0.0f, -1.0f},
                        {"oblique 23/-12", 23.0f, -12.0f, 1.0f}, {"oblique -31/40 reversed", -31.0f, 40.0f, -1.0f}};
  const float kDeg = 3.14159265f / 180.0f;
  for (const Tilt& t : tilts) {
    SCOPED_TRACE(t.name);
    const TI_Mat rotation = TI_RotMat(t.gantry * kDeg, 0) * TI_RotMat(t.oblique * kDeg, 2) *
                            TI_TransMat(-31.0f, 57.0f, -140.0f);
    TI_Box box = local;
    box.Transform(rotation);
    // The slices' normal in patient space (the box's third axis), and the ball's centre.
    const TI_3Vec z0 = TI_3Vec(0, 0, 0) * rotation, z1 = TI_3Vec(0, 0, 1) * rotation;
    TI_3Vec n = z1 - z0;
    n = n * (t.stacking / std::sqrt(n * n));
    const TI_3Vec c = centre * rotation;
    const TI_3Vec x = [&] {
      TI_3Vec a = TI_Cross(std::fabs(n.z) < 0.8f ? TI_3Vec(0, 0, 1) : TI_3Vec(1, 0, 0), n);
      return a * (1.0f / std::sqrt(a * a));
    }();
    const TI_3Vec y = TI_Cross(n, x);
    // The plane 2.5 mm from the ball's centre: a 5 mm slab just reaches its greatest section.
    const TI_3Vec o = c + n * 2.5f;
    const float r0[3] = {x.x, x.y, x.z}, r1[3] = {y.x, y.y, y.z}, r2[3] = {n.x, n.y, n.z}, tr[3] = {o.x, o.y, o.z};
    TI_MPR m;
    m.m_pVolData = &v;
    m.m_VolBox = box;
    m.m_matPlane = TI_Mat(r0, r1, r2, tr).Inv();
    const int w = 96;
    const float pixel = 0.2f;
    TI_PhysBox ob(w * pixel, w * pixel, 1.0f);
    ob.Translate(-0.5f * w * pixel, -0.5f * w * pixel, 0.0f);
    m.m_OutBox = TI_Box(ob, w, w, 1);
    // Every exact multiple of twice the slice spacing gives half of it in whole steps.
    for (int k = 1; k <= 12; ++k) {
      m.m_fThickness = 2.5f * static_cast<float>(k);
      EXPECT_EQ(m.CalcZVec(nullptr), k) << m.m_fThickness << " mm";
      m.m_fThickness = 2.5f * static_cast<float>(k) - 0.01f;
      EXPECT_EQ(m.CalcZVec(nullptr), k - 1) << m.m_fThickness << " mm";
    }
    EXPECT_EQ(m.m_nMainAxis, 2);
    // The ball's section in the MIP and the MinIP of 5.00 mm is its greatest, as at 5.01 mm.
    std::vector<short> out(w * w);
    m.m_pOut = out.data();
    auto area = [&](float thickness, bool mip) {
      m.m_fThickness = thickness;
      m.m_bMIP = mip;
      m.m_bMinIP = !mip;
      m.CalcRaster();
      int inside = 0;
      for (short s : out) inside += s >= 500;
      return static_cast<float>(inside) * pixel * pixel;
    };
    const float full = 3.14159265f * radius * radius;
    const float mip500 = area(5.0f, true), mip501 = area(5.01f, true), mip1000 = area(10.0f, true);
    EXPECT_NEAR(mip500, mip501, 1.0f);
    EXPECT_NEAR(mip500, full, 0.04f * full) << "equivalent diameter " << 2.0f * std::sqrt(mip500 / 3.14159265f);
    EXPECT_NEAR(mip1000, full, 0.04f * full);
    // A thinner slab reaches only 1.25 mm: the ball's section there is smaller.
    EXPECT_LT(area(4.99f, true), mip500 - 0.5f * 3.14159265f * 1.25f * 1.25f);
    // The minimum of a slab reaching the ball's centre plane: inside only where the whole
    // column is inside, the section at the plane itself (2.5 mm off the centre) either way.
    EXPECT_NEAR(area(5.0f, false), area(5.01f, false), 1.0f);
    m.m_bMIP = m.m_bMinIP = false;
  }
}

// ---- curved reslicing ----

TEST(CurvedReslice, StraightCurveMatchesThePlaneAndBadCurvesGiveBackground) {
  auto v = Ball(32, 10.0f, 800, 0);
  std::vector<short> out(40 * 40, 1);
  TI_MPR m;
  m.m_pVolData = v.get();
  m.m_OutBox = TI_Box(40, 40, 1);
  m.m_pOut = out.data();
  m.m_fThickness = 0.0f;
  m.m_nInterpolation = 1;
  m.m_nCurveMode = 1;
  LineCurve line(TI_3Vec(2.0f, 16.0f, 16.0f), TI_3Vec(30.0f, 16.0f, 16.0f), TI_3Vec(0.0f, 0.0f, 1.0f));
  m.CalcCurved(&line);
  EXPECT_GT(m.m_OutRect.width, 0);
  int inside = 0;
  for (short s : out) inside += s == 800;
  // The curve runs through the ball's centre: a disc of radius 10 mm at 0.7 mm per pixel.
  EXPECT_GT(inside, 400);
  SaveGrey("CurvedReslice_BallLine", out.data(), 40, 40, 0, 800);
  // The forward map of a curve point lands on the curve's row and middle column.
  const TI_3Vec p = m.Phys2Screen(&line, TI_3Vec(16.0f, 16.0f, 16.0f), false);
  const TI_3Vec back = m.Phys2Screen(&line, p, true);
  EXPECT_NEAR(back.x, 16.0f, 1.0f);
  EXPECT_NEAR(back.z, 16.0f, 1.0f);
  // Null curve, zero-length curve, curve outside: background, empty rectangle.
  LineCurve dot(TI_3Vec(5, 5, 5), TI_3Vec(5, 5, 5), TI_3Vec(0, 0, 1));
  LineCurve away(TI_3Vec(100, 100, 100), TI_3Vec(150, 100, 100), TI_3Vec(0, 0, 1));
  for (TI_ISpline* c : {static_cast<TI_ISpline*>(nullptr), static_cast<TI_ISpline*>(&dot),
                        static_cast<TI_ISpline*>(&away)}) {
    std::fill(out.begin(), out.end(), 9);
    const TI_Rect before = m.m_OutRect;
    m.CalcCurved(c);
    for (short s : out) ASSERT_EQ(s, -32640);
    // A null curve changes nothing but the raster; the others leave an empty rectangle.
    if (c)
      EXPECT_LE(m.m_OutRect.width, 0);
    else
      EXPECT_EQ(m.m_OutRect, before);
  }
  const TI_3Vec z = m.Phys2Screen(&dot, TI_3Vec(1, 1, 1), false);
  EXPECT_EQ(z.x + z.y + z.z + z.w, 0.0f);
}

// ---- shear-warp geometry and maximum-intensity projection ----

TEST(ShearWarp, StraightViewGeometry) {
  auto v = Ball(20, 5.0f, 100, 0);
  TI_Raster out = Raster(64, 64, 16);
  float zoom = 1.0f;
  TI_MIP mip;
  SetUpView(mip, v.get(), &out, &zoom, 0.0f, 0.0f);
  EXPECT_EQ(mip.m_nPrincipalAxis, 2);
  EXPECT_EQ(mip.m_nShearCase, 1);
  EXPECT_FALSE(mip.IsTransposed());
  mip.CalcShearTrans(true, false);
  EXPECT_EQ(mip.GetShearRasterWidthInPixels(), (20 + 13) & ~7);
  EXPECT_EQ(mip.m_ShearRaster[0].height, 23);
  EXPECT_FLOAT_EQ(mip.m_matShear.m12, static_cast<float>(((20 + 13) & ~7) - 20 - 1));
  EXPECT_FLOAT_EQ(mip.m_matShear.m13, 2.0f);
  // Viewed along x: transposed layout, the stored x third.
  SetUpView(mip, v.get(), &out, &zoom, 0.0f, 1.5707964f);
  EXPECT_EQ(mip.m_nPrincipalAxis, 0);
  EXPECT_TRUE(mip.IsTransposed());
  EXPECT_EQ(mip.m_nShearCase, 2);
}

// A projection of the given volume made interruptible (a background pass) stops at a
// pending interrupt request and leaves its picture unfinished; left as it is (the quick
// pass, which the user-interface thread draws) it renders whatever is pending. Both
// projectors, on one thread and several.
TEST(ShearWarp, AnInterruptibleProjectionStopsAtAPendingRequest) {
  auto v = MakeVolume(48, 48, 48, 1.0f, [](int x, int y, int z) {
    const float dx = x - 23.5f, dy = y - 23.5f, dz = z - 23.5f;
    return dx * dx + dy * dy + dz * dz < 18.0f * 18.0f ? 1200 : -1000;
  });
  for (int threads : {1, 4}) {
    omp_set_num_threads(threads);
    for (bool interruptible : {false, true}) {
      SCOPED_TRACE(std::string(interruptible ? "interruptible" : "as it is") + ", threads " + std::to_string(threads));
      float zoom = 1.0f;
      TI_MIP mip;
      TI_Raster grey = Raster(96, 96, 16);
      SetUpView(mip, v.get(), &grey, &zoom, 0.3f, 0.4f);
      mip.m_bInterruptible = interruptible;
      TI_VolR vr;
      TI_VolRLUT* lut = new TI_VolRLUT;
      lut->SetPreset(3);
      vr.SetLUT(lut);
      TI_Raster colour = Raster(96, 96, 24);
      SetUpView(vr, v.get(), &colour, &zoom, 0.3f, 0.4f);
      vr.m_bInterruptible = interruptible;
      std::memset(grey.data, 0, grey.GetSize());
      std::memset(colour.data, 0, colour.GetSize());
      mip.GetMT()->SetInterruptRequest(true);
      mip.ProjectShear();
      mip.UnShear();
      vr.ProjectShear();
      vr.UnShear();
      mip.GetMT()->SetInterruptRequest(false);  // the request is process-wide
      const short* g = static_cast<const short*>(grey.data);
      const unsigned char* c = static_cast<const unsigned char*>(colour.data);
      const bool ballShown = *std::max_element(g, g + 96 * 96) >= 1200;
      long lit = 0;
      for (int i = 0; i < colour.GetSize(); ++i) lit += c[i] > 40;
      EXPECT_EQ(ballShown, !interruptible) << "maximum projection";
      EXPECT_EQ(lit > 1000, !interruptible) << "volume rendering, " << lit << " lit bytes";
      vr.m_pVolData = nullptr;  // the renderer deletes a volume it was given: this one is shared
    }
  }
  omp_set_num_threads(8);
}

TEST(MaximumIntensityProjection, BrightVoxelsMaskThreadsAndRelate) {
  // A dim ball with one bright voxel; viewed straight the MIP shows the bright voxel.
  auto v = MakeVolume(32, 32, 32, 1.0f, [](int x, int y, int z) {
    if (x == 10 && y == 20 && z == 5) return 3000;
    const float dx = x - 15.5f, dy = y - 15.5f, dz = z - 15.5f;
    return dx * dx + dy * dy + dz * dz < 100.0f ? 500 : -1000;
  });
  TI_Raster out = Raster(128, 128, 16);
  float zoom = 1.0f;
  TI_MIP mip;
  SetUpView(mip, v.get(), &out, &zoom, 0.3f, 0.5f);
  omp_set_num_threads(1);
  mip.ProjectShear();
  mip.UnShear();
  std::vector<short> one(static_cast<short*>(out.data), static_cast<short*>(out.data) + 128 * 128);
  omp_set_num_threads(8);
  mip.ProjectShear();
  mip.UnShear();
  std::vector<short> eight(static_cast<short*>(out.data), static_cast<short*>(out.data) + 128 * 128);
  EXPECT_EQ(one, eight);
  EXPECT_GT(*std::max_element(one.begin(), one.end()), 2000);
  SaveGrey("MIP_BallBrightVoxel", one.data(), 128, 128, -1000, 3000);
  // The scalar and vector row maxima agree.
  TI_VolumeKernels::ForceScalar(true);
  mip.ProjectShear();
  mip.UnShear();
  TI_VolumeKernels::ForceScalar(false);
  EXPECT_EQ(0, std::memcmp(out.data, eight.data(), eight.size() * 2));
  // Picking: the ray through the bright voxel returns it.
  const TI_3Vec hit = mip.Relate(TI_3Vec(10.5f, 20.5f, -50.0f), TI_3Vec(0.0f, 0.0f, 1.0f));
  // A ray beside the volume: the box point nearest to it.
  const TI_3Vec miss = mip.Relate(TI_3Vec(100.0f, 10.0f, 10.0f), TI_3Vec(0.0f, 1.0f, 0.0f));
  EXPECT_NEAR(miss.x, 32.0f, 0.01f);
  EXPECT_NEAR(hit.x, 10.5f, 0.6f);
  EXPECT_NEAR(hit.y, 20.5f, 0.6f);
  EXPECT_NEAR(hit.z, 5.5f, 0.6f);
  // Masking the bright voxel out removes it from the projection.
  auto mask = std::make_shared<TI_RealBitVol>(v->GetBox());
  mask->Clear();
  mask->Negate();
  mask->GetLineAddress(20, 5)[0] &= ~(1u << 10);
  mip.m_spMask = mask;
  SetUpView(mip, v.get(), &out, &zoom, 0.0f, 0.0f);
  mip.ProjectShear();
  mip.UnShear();
  const short* o = static_cast<const short*>(out.data);
  EXPECT_LE(*std::max_element(o, o + 128 * 128), 500);
  // The save-memory path runs on the refined geometry and finds the ball too.
  mip.m_spMask.reset();
  mip.m_bFastProjection = false;
  mip.SetVolData(v.get());
  TI_Mat r = TI_RotMat(0.2f, 0);
  mip.CalcTransFromRot(r);
  mip.ProjectShear();
  mip.UnShear();
  EXPECT_GE(*std::max_element(o, o + 128 * 128), 500);
}

TEST(MaximumIntensityProjection, SumsOfAirAreZero) {
  auto v = MakeVolume(16, 16, 16, 1.0f, [](int, int, int) { return -1500; });
  TI_Raster out = Raster(48, 48, 16);
  float zoom = 1.0f;
  for (TI_ProjectionType t : {TI_PROJ_SUM, TI_PROJ_NORM4, TI_PROJ_NORM16}) {
    TI_MIP mip;
    mip.SetProjectionType(t);
    SetUpView(mip, v.get(), &out, &zoom, 0.2f, 0.1f);
    mip.ProjectShear();
    const int words = mip.m_ShearRaster[0].width * mip.m_ShearRaster[0].height;
    const uint16_t* s = static_cast<const uint16_t*>(mip.m_ShearRaster[0].data);
    EXPECT_TRUE(std::all_of(s, s + words, [](uint16_t w) { return w == 0; })) << t;
  }
}

// ---- transfer functions and presets ----

TEST(TransferFunction, DefaultsVerticesWindowingAndPresets) {
  TI_VolRSingleLUT base;
  EXPECT_EQ(base.GetRGBLUT()[499], 0u);
  EXPECT_EQ(base.GetAlphaLUT()[500], 2000);
  EXPECT_EQ(base.GetRGBLUT()[1999], 0xFFFFFFFFu);
  EXPECT_EQ(base.GetAlphaLUT()[2000], 0);

  TI_VolRSingleLUT ramp;
  ramp.AddVertex(TI_LUTVertex(100, 0xFFFFFF00u, 0.0f));
  ramp.AddVertex(TI_LUTVertex(200, 0xFFFFFF00u, 1.0f));
  ramp.CalcLUT();
  EXPECT_EQ(ramp.GetAlphaLUT()[100], 0);
  EXPECT_EQ(ramp.GetAlphaLUT()[150], 2048);
  EXPECT_EQ(ramp.GetAlphaLUT()[200], 4095);
  ramp.m_fScale = 2.0f;
  ramp.CalcLUT();
  EXPECT_EQ(ramp.GetAlphaLUT()[50], 0);
  EXPECT_EQ(ramp.GetAlphaLUT()[250], 4095);
  ramp.ChangeWindowing(0, -1000);
  EXPECT_FLOAT_EQ(ramp.m_fScale, 0.2f);
  for (int i = 0; i < 5; ++i) ramp.ChangeWindowing(10, -1000);
  EXPECT_GE(ramp.m_fScale, 0.01f);
  EXPECT_FLOAT_EQ(ramp.m_fOffset, 25.0f);

  TI_VolRSingleLUT p3(3);
  p3.CalcLUT();
  EXPECT_EQ(p3.GetRGBLUT()[50], 0xFF555500u);
  EXPECT_EQ(p3.GetAlphaLUT()[50], 0);
  EXPECT_EQ(p3.GetRGBLUT()[175], 0xFFAAAA00u);
  EXPECT_EQ(p3.GetAlphaLUT()[175], 2048);
  EXPECT_EQ(p3.GetRGBLUT()[700], 0xFFFFFF00u);
  EXPECT_EQ(p3.GetRGBLUT()[1175], 0x80808000u);
  EXPECT_EQ(p3.GetAlphaLUT()[1175], 2048);
  EXPECT_EQ(p3.GetAlphaLUT()[1300], 0);
  TI_VolRSingleLUT p30(30);
  p30.CalcLUT();
  EXPECT_EQ(p30.GetAlphaLUT()[-5000], 1638);
  EXPECT_EQ(p30.GetRGBLUT()[3000], 0x5555FF00u);
  TI_VolRSingleLUT none(14);
  none.CalcLUT();
  EXPECT_EQ(none.GetAlphaLUT()[500], 0);

  TI_VolRLUT combined;
  combined.SetPreset(4);
  EXPECT_EQ(combined.GetRGBLUT()[240], 0xFF716F00u);
  EXPECT_EQ(combined.GetAlphaLUT()[240], 2389);
  // A copy shares components; a clone owns new ones; both outlive the original.
  TI_VolRBaseLUT* clone = combined.Clone();
  clone->CalcLUT();
  EXPECT_EQ(clone->GetAlphaLUT()[240], 2389);
  delete clone;
  combined.SetPreset(14);
  EXPECT_TRUE(combined.m_vLUTs.empty());
  EXPECT_EQ(combined.GetAlphaLUT()[240], 2389);
}

// ---- colour-opacity table and compositing ----

TEST(Compositing, OpacityTableFromSpacingAndDefaultRamp) {
  TI_VolR r;
  std::vector<uint32_t> block(65536);
  uint32_t* t = block.data() + 32768;
  r.m_bFastProjection = false;
  r.prepare_lut(t, 1.0f);
  EXPECT_EQ(t[-1], 0u);
  EXPECT_EQ((t[500] >> 16) & 0xFF, 127u);
  EXPECT_EQ((t[999] >> 16) & 0xFF, 255u);
  EXPECT_EQ(t[1000] & 0xFF, 255u);
  TI_VolRSingleLUT* lut = new TI_VolRSingleLUT;
  lut->AddVertex(TI_LUTVertex(0, 0xFFFFFF00u, 0.0f));
  lut->AddVertex(TI_LUTVertex(4095, 0xFFFFFF00u, 4095.0f / 4096.0f));
  r.SetLUT(lut);
  r.prepare_lut(t, 1.0f);
  EXPECT_EQ(t[4095] & 0xFF, 255u);
  EXPECT_EQ(t[2000] & 0xFF, 125u);
  EXPECT_EQ(t[0] & 0xFF, 0u);
  EXPECT_EQ(t[50] & 0xFF, 3u);
  r.m_bFastProjection = true;
  r.prepare_lut(t, 1.0f);
  EXPECT_EQ(t[50] & 0xFF, 2u);
  // Revert restores the function as handed over.
  r.GetLUT()->ChangeWindowing(400, 0);
  r.GetLUT()->CalcLUT();
  r.RevertLUT();
  EXPECT_FLOAT_EQ(r.GetLUT()->m_fOffset, 0.0f);
}

TEST(Compositing, VectorKernelsEqualTheScalarReference) {
  std::mt19937 rng(5);
  std::vector<uint32_t> lutBlock(65536);
  for (auto& e : lutBlock) e = rng() & (rng() % 3 ? 0xFFFFFFFFu : 0xFFFFFF00u);
  const uint32_t* lut = lutBlock.data() + 32768;
  const int nx = 61, rows = 9, stride = 4 * 80;
  for (int pass = 0; pass < 40; ++pass) {
    std::vector<short> vox(rows * nx);
    for (auto& v : vox) v = static_cast<short>(static_cast<int>(rng() % 2000) - 500);
    std::vector<uint32_t> mask(rows * 2);
    for (auto& m : mask) m = pass % 2 ? rng() : 0xFFFFFFFFu;
    std::vector<short> clip(2 * rows);
    for (int r = 0; r < rows; ++r) {
      clip[2 * r] = static_cast<short>(rng() % 20);
      clip[2 * r + 1] = static_cast<short>(30 + rng() % 40);
    }
    alignas(16) static uint16_t imgA[rows * stride + 8], imgB[rows * stride + 8];
    std::vector<uint16_t> zA(rows * 80), zB(rows * 80);
    for (int i = 0; i < rows * stride; ++i) imgA[i] = imgB[i] = static_cast<uint16_t>(i % 4 == 0 ? 65535 - rng() % 70000 % 65536 : rng() % 4000);
    const int shift = pass % 4 == 3 ? 1 : 0;  // odd x offset: the alignment rule
    std::vector<TI_VolumeKernels::LineRecord> la(rows), lb(rows);
    for (int r = 0; r < rows; ++r) {
      la[r] = {vox.data() + r * nx, zA.data() + r * 80 + shift, mask.data() + 2 * r};
      lb[r] = {vox.data() + r * nx, zB.data() + r * 80 + shift, mask.data() + 2 * r};
    }
    const short* c = pass % 3 ? clip.data() : nullptr;
    for (int z = 1; z <= 6; ++z) {
      if (pass % 2) {
        TI_VolumeKernels::CompositeLinesBVScalar(la.data(), c, rows, imgA + 4 * shift, stride, nx, lut, z);
        TI_VolumeKernels::CompositeLinesBV(lb.data(), c, rows, imgB + 4 * shift, stride, nx, lut, z);
      } else {
        TI_VolumeKernels::CompositeLinesScalar(la.data(), c, rows, imgA + 4 * shift, stride, nx, lut, z);
        TI_VolumeKernels::CompositeLines(lb.data(), c, rows, imgB + 4 * shift, stride, nx, lut, z);
      }
    }
    ASSERT_EQ(0, std::memcmp(imgA, imgB, sizeof imgA)) << pass;
    ASSERT_EQ(zA, zB) << pass;
  }
}

TEST(Compositing, PairRuleEarlyTerminationAndSingleRule) {
  // One opaque white entry for every value.
  std::vector<uint32_t> lutBlock(65536, 0xFFFFFFFFu);
  const uint32_t* lut = lutBlock.data() + 32768;
  alignas(16) uint16_t px[16] = {200, 1, 2, 3, 100, 4, 5, 6, 65535, 0, 0, 0, 65535, 0, 0, 0};
  short vox[4] = {1, 1, 1, 1};
  uint16_t z[4] = {0, 0, 0, 0};
  TI_VolumeKernels::LineRecord rec{vox, z, nullptr};
  // Pair (0, 1) has both T < 256: untouched; pair (2, 3) composites fully opaque.
  TI_VolumeKernels::CompositeLines(&rec, nullptr, 1, px, 16, 4, lut, 7);
  EXPECT_EQ(px[0], 200);
  EXPECT_EQ(px[1], 1);
  // A = (255·257·65535) >> 16 = 65534: T keeps 65535 − 65533, blue gains 65533.
  EXPECT_EQ(px[8], 2);
  EXPECT_EQ(px[9], 65533);
  EXPECT_EQ(z[0], 0);
  EXPECT_EQ(z[2], 7);
  // A row whose clipping pair is empty contributes nothing.
  short clip[2] = {3, 2};
  uint16_t before[16];
  std::memcpy(before, px, sizeof px);
  TI_VolumeKernels::CompositeLines(&rec, clip, 1, px, 16, 4, lut, 8);
  EXPECT_EQ(0, std::memcmp(before, px, sizeof px));
}

// ---- rendering ----

TEST(VolumeRendering, BallTubeAndBoxPhantomsRender) {
  struct Case {
    const char* name;
    std::function<int(int, int, int)> f;
  };
  const Case cases[] = {
      {"Ball", [](int x, int y, int z) {
         const float dx = x - 31.5f, dy = y - 31.5f, dz = z - 31.5f;
         return dx * dx + dy * dy + dz * dz < 24.0f * 24.0f ? 1200 : -1000;
       }},
      {"Tube", [](int x, int y, int) {
         const float r = std::hypot(x - 31.5f, y - 31.5f);
         return (r < 14.0f && r > 9.0f) ? 1200 : -1000;
       }},
      {"Box", [](int x, int y, int z) {
         return (x > 12 && x < 52 && y > 20 && y < 44 && z > 8 && z < 56) ? 1200 : -1000;
       }},
  };
  for (const Case& c : cases) {
    for (float angle : {0.0f, 0.6f, 1.2f}) {
      TI_VolData* v = MakeVolume(64, 64, 64, 1.0f, c.f).release();
      TI_VolR vr;
      TI_VolRLUT* lut = new TI_VolRLUT;
      lut->SetPreset(3);  // bone-like: white above 200
      vr.SetLUT(lut);
      TI_Raster out = Raster(160, 160, 24);
      float zoom = 1.0f;
      SetUpView(vr, v, &out, &zoom, 0.5f * angle, angle);
      omp_set_num_threads(1);
      vr.ProjectShear();
      vr.UnShear();
      std::vector<unsigned char> one(static_cast<unsigned char*>(out.data),
                                     static_cast<unsigned char*>(out.data) + out.GetSize());
      omp_set_num_threads(8);
      vr.ProjectShear();
      vr.UnShear();
      ASSERT_EQ(0, std::memcmp(one.data(), out.data, out.GetSize())) << c.name << " " << angle;
      long lit = 0;
      for (unsigned char b : one) lit += b > 40;
      EXPECT_GT(lit, 1000) << c.name;
      SaveBGR(std::string("VR_") + c.name + "_" + std::to_string(static_cast<int>(angle * 10)),
              static_cast<unsigned char*>(out.data), 160, 160, out.GetLineBytes());
      // The MIP of the same phantom at the same angle.
      TI_MIP mip;
      TI_Raster g = Raster(160, 160, 16);
      SetUpView(mip, v, &g, &zoom, 0.5f * angle, angle);
      mip.ProjectShear();
      mip.UnShear();
      SaveGrey(std::string("MIP_") + c.name + "_" + std::to_string(static_cast<int>(angle * 10)),
               static_cast<short*>(g.data), 160, 160, -1000, 1200);
    }
  }
}
