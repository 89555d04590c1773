// Bicubic magnification: the weight table, the hand-over to the bilinear kernels, the edges
// of the written area, ramps worked out by hand, and every vector form on 1 to 8 threads
// against the same arithmetic in scalar code.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Rect.h>
#include "TI_ZoomImpl.h"
#include "TI_ZoomKernels.h"
#include "ZoomTestSupport.h"

using TI_ZoomImpl::Options;
using zoomtest::NewRaster;
using zoomtest::RandomSamples;

namespace {

using RasterPtr = std::unique_ptr<TI_Raster>;

TI_Rect Cub(TI_Raster* s, TI_Raster* d, float ox, float oy, float ex, float ey, const Options& opt) {
  float o[2] = {ox, oy}, e[2] = {ex, ey};
  TI_Rect r;
  TI_ZoomImpl::CubZoom(s, d, o, e, &r, opt);
  return r;
}

RasterPtr RandomRaster(int w, int h, int bpp, bool isSigned, unsigned seed, int lo = -1, int hi = -1) {
  RasterPtr r(NewRaster(w, h, bpp, isSigned));
  if (bpp == 8) {
    auto v = RandomSamples<uint8_t>(w * h, lo < 0 ? 0 : lo, hi < 0 ? 255 : hi, seed);
    std::copy(v.begin(), v.end(), static_cast<uint8_t*>(r->data));
  } else {
    auto v = RandomSamples<int>(w * h, lo < 0 ? (isSigned ? -32768 : 0) : lo, hi < 0 ? (isSigned ? 32767 : 65535) : hi, seed);
    for (int i = 0; i < w * h; ++i) static_cast<uint16_t*>(r->data)[i] = static_cast<uint16_t>(v[i]);
  }
  return r;
}

int Stored(const TI_Raster& d, int i) {
  if (d.bitsPerPixel == 8) return static_cast<const uint8_t*>(d.data)[i];
  return static_cast<const uint16_t*>(d.data)[i];
}

}  // namespace

TEST(ZoomCubic, WeightTable) {
  const int16_t* w = TI_ZoomImpl::CubicWeights();
  auto entry = [w](int i) { return std::vector<int>{w[4 * i], w[4 * i + 1], w[4 * i + 2], w[4 * i + 3]}; };
  EXPECT_EQ(entry(0), (std::vector<int>{-21, 32736, 64, -11}));
  EXPECT_EQ(entry(64), (std::vector<int>{-1799, 26822, 9034, -1289}));
  EXPECT_EQ(entry(127), (std::vector<int>{-2051, 18504, 18360, -2045}));
  EXPECT_EQ(entry(255), (std::vector<int>{-11, 64, 32736, -21}));
  EXPECT_EQ(TI_ZoomImpl::CubicWeightCorrections(), 88);
  // Every entry sums to 32768; entry 255 - i is entry i reversed, up to the one unit by
  // which the correction of the third weight may break the symmetry.
  for (int i = 0; i < 256; ++i) {
    const auto a = entry(i), b = entry(255 - i);
    EXPECT_EQ(a[0] + a[1] + a[2] + a[3], 32768) << i;
    EXPECT_EQ(a[0], b[3]) << i;
    EXPECT_EQ(a[3], b[0]) << i;
    EXPECT_NEAR(a[1], b[2], 1) << i;
  }
}

TEST(ZoomCubic, NearUnitScaleOrShrinkingGoesToTheBilinearKernels) {
  struct Case {
    int wd, hd;
    float ex, ey;
  } cases[] = {{40, 30, 40.0f, 30.0f}, {40, 30, 40.02f, 29.99f}, {40, 30, 50.0f, 10.0f}, {40, 30, 20.0f, 31.0f}};
  for (int bpp : {8, 16}) {
    RasterPtr s = RandomRaster(35, 27, bpp, bpp == 16, 21);
    for (const Case& c : cases) {
      RasterPtr a(NewRaster(c.wd, c.hd, bpp, bpp == 16)), b(NewRaster(c.wd, c.hd, bpp, bpp == 16));
      float o[2] = {1.3f, -0.7f}, e[2] = {c.ex, c.ey};
      TI_Rect ra, rb;
      TI_CubZoom(s.get(), a.get(), o, e, &ra);
      TI_LinZoom(s.get(), b.get(), o, e, &rb);
      EXPECT_EQ(ra, rb);
      EXPECT_EQ(0, std::memcmp(a->data, b->data, static_cast<size_t>(a->GetSize()))) << bpp << " " << c.ex;
    }
  }
}

TEST(ZoomCubic, UniformImageStaysUniformUpToTheBorders) {
  RasterPtr s(NewRaster(20, 15, 8)), d(NewRaster(60, 45, 8));
  std::memset(s->data, 100, 300);
  const TI_Rect r = Cub(s.get(), d.get(), 0, 0, 20, 15, TI_ZoomImpl::DefaultOptions());
  EXPECT_EQ(r, TI_Rect(0, 0, 60, 45));
  for (int i = 0; i < 60 * 45; ++i) ASSERT_EQ(Stored(*d, i), 100) << i;
  // Unsigned 16-bit samples at the top of the range come out there.
  RasterPtr s16 = RandomRaster(20, 15, 16, false, 22, 65000, 65535), d16(NewRaster(50, 40, 16));
  Cub(s16.get(), d16.get(), 0, 0, 20, 15, TI_ZoomImpl::DefaultOptions());
  for (int i = 0; i < 50 * 40; ++i) ASSERT_GE(Stored(*d16, i), 64500) << i;
  std::fill_n(static_cast<uint16_t*>(s16->data), 300, 65535);
  Cub(s16.get(), d16.get(), 0, 0, 20, 15, TI_ZoomImpl::DefaultOptions());
  for (int i = 0; i < 50 * 40; ++i) ASSERT_EQ(Stored(*d16, i), 65535) << i;
}

TEST(ZoomCubic, ImageEndingInsideTheDestinationIsClosedByZeros) {
  // Step 0.25 from 2.875: column 20 and (bottom half) row 20 sit exactly on the source's
  // right and bottom edges. The column is still computed, the row is zeroed. A 16-bit
  // destination keeps what lies beyond; an 8-bit one is written whole, 0 beyond.
  for (int bpp : {8, 16}) {
    RasterPtr s = RandomRaster(8, 8, bpp, false, 23, bpp == 8 ? 30 : 2000, bpp == 8 ? 220 : 60000);
    RasterPtr d(NewRaster(24, 24, bpp));
    for (int i = 0; i < 24 * 24; ++i) {
      if (bpp == 16) static_cast<uint16_t*>(d->data)[i] = 77;
      else static_cast<uint8_t*>(d->data)[i] = 77;
    }
    const int beyond = bpp == 16 ? 77 : 0;
    const TI_Rect r = Cub(s.get(), d.get(), 2.875f, 2.875f, 6.0f, 6.0f, TI_ZoomImpl::DefaultOptions());
    EXPECT_EQ(r, TI_Rect(0, 0, 21, 20)) << bpp;
    for (int y = 0; y < 20; ++y) {
      EXPECT_EQ(Stored(*d, y * 24 + 21), 0) << bpp << " row " << y;
      EXPECT_EQ(Stored(*d, y * 24 + 22), beyond) << bpp << " row " << y;
      EXPECT_EQ(Stored(*d, y * 24 + 23), beyond) << bpp << " row " << y;
    }
    for (int x = 0; x < 24; ++x) EXPECT_EQ(Stored(*d, 20 * 24 + x), 0) << bpp << " col " << x;
    for (int y = 21; y < 24; ++y)
      for (int x = 0; x < 24; ++x) EXPECT_EQ(Stored(*d, y * 24 + x), beyond) << bpp << " at " << x << ", " << y;
  }
}

TEST(ZoomCubic, DegenerateHalvesAndSources) {
  // Only five destination columns fall on the image: each half is rendered bilinearly, also
  // into an 8-bit destination.
  for (int bpp : {8, 16}) {
    RasterPtr s = RandomRaster(16, 16, bpp, false, 24);
    RasterPtr a(NewRaster(40, 40, bpp)), b(NewRaster(40, 40, bpp));
    const float ox = 16.0f - 5 * 0.4f, ex = 16.0f, ey = 16.0f;
    const TI_Rect r = Cub(s.get(), a.get(), ox, 0.0f, ex, ey, TI_ZoomImpl::DefaultOptions());
    TI_Rect rt, rb;
    float o1[2] = {ox, 0.0f}, e1[2] = {ex, ey * 0.5f}, o2[2] = {ox, ey * 0.5f}, e2[2] = {ex, ey * 0.5f};
    int ss[2] = {16, 16}, ds[2] = {40, 20};
    const size_t half = static_cast<size_t>(40) * 20 * (bpp / 8);
    if (bpp == 8) {
      TI_CharLinZoom(static_cast<uint8_t*>(s->data), static_cast<uint8_t*>(b->data), ss, ds, 0, o1, e1, &rt);
      TI_CharLinZoom(static_cast<uint8_t*>(s->data), static_cast<uint8_t*>(b->data) + half, ss, ds, 0, o2, e2, &rb);
    } else {
      TI_ShortLinZoom(static_cast<short*>(s->data), static_cast<short*>(b->data), false, ss, ds, 0, o1, e1, &rt);
      TI_ShortLinZoom(static_cast<short*>(s->data), reinterpret_cast<short*>(static_cast<uint8_t*>(b->data) + half),
                      false, ss, ds, 0, o2, e2, &rb);
    }
    EXPECT_EQ(0, std::memcmp(a->data, b->data, 2 * half)) << bpp;
    rb.Offset(0, 20);
    rt |= rb;
    EXPECT_EQ(r, rt);
    EXPECT_EQ(r.width, 5);
  }
  // The top half lies above the image: the result is the bottom half's rectangle.
  {
    RasterPtr s = RandomRaster(16, 16, 16, true, 25), d(NewRaster(32, 32, 16, true));
    const TI_Rect r = Cub(s.get(), d.get(), 0.0f, -8.0f, 16.0f, 16.0f, TI_ZoomImpl::DefaultOptions());
    EXPECT_EQ(r.y, 16);
    EXPECT_EQ(r.height, 16);
    EXPECT_EQ(r.width, 32);
  }
  // Three source columns have no interior column: nothing is written.
  {
    RasterPtr s = RandomRaster(3, 10, 16, false, 26), d(NewRaster(30, 40, 16));
    std::fill_n(static_cast<uint16_t*>(d->data), 30 * 40, 5);
    const TI_Rect r = Cub(s.get(), d.get(), 0.0f, 0.0f, 3.0f, 10.0f, TI_ZoomImpl::DefaultOptions());
    EXPECT_EQ(r, TI_Rect(0, 0, 0, 0));
    for (int i = 0; i < 30 * 40; ++i) ASSERT_EQ(Stored(*d, i), 5);
  }
}

TEST(ZoomCubic, RampsAreReproducedAtTheirInterpolatedPositions) {
  // The cubic through four samples is exact on a ramp: destination column 6 of a 2 times
  // enlargement sits at 3.25, phase entry 191 (entry 64 reversed) between source columns
  // 2 and 3, and a vertically constant image keeps that value in every interior line.
  // 8-bit: samples x 64 = 640 .. 2560 at columns 1 .. 4, (-1289 640 + 9034 1280 +
  // 26822 1920 - 1799 2560) >> 15 = 1758, stored as 1758 >> 6 = 27.
  // Unsigned 16-bit: 1000 x, (-1289 1000 + 9034 2000 + 26822 3000 - 1799 4000) >> 15 = 2748.
  struct Case {
    int bpp;
    int step;
    int expect;
  } cases[] = {{8, 10, 27}, {16, 1000, 2748}};
  for (const Case& c : cases) {
    RasterPtr s(NewRaster(8, 8, c.bpp)), d(NewRaster(16, 16, c.bpp));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        if (c.bpp == 8)
          static_cast<uint8_t*>(s->data)[y * 8 + x] = static_cast<uint8_t>(c.step * x);
        else
          static_cast<uint16_t*>(s->data)[y * 8 + x] = static_cast<uint16_t>(c.step * x);
      }
    for (const Options& opt : {TI_ZoomImpl::DefaultOptions(), zoomtest::kScalarCode}) {
      Cub(s.get(), d.get(), 0.0f, 0.0f, 8.0f, 8.0f, opt);
      for (int y = 2; y < 14; ++y) ASSERT_EQ(Stored(*d, y * 16 + 6), c.expect) << c.bpp << " line " << y;
    }
  }
}

TEST(ZoomCubic, VectorFormsMatchScalarCodeInEveryFormatAndOnEveryThreadCount) {
  zoomtest::ThreadCounts restore;
  std::mt19937 rng(27);
  std::uniform_real_distribution<float> pos(-12.0f, 12.0f), zoom(1.01f, 5.0f);
  for (int iter = 0; iter < 45; ++iter) {
    const int bpp = iter % 3 == 0 ? 8 : 16;
    const bool isSigned = iter % 3 == 1;
    const int sw = 12 + iter % 19, sh = 10 + iter % 13;
    RasterPtr s = RandomRaster(sw, sh, bpp, isSigned, 500 + iter);
    // Every fifth rendering is large enough for its lines to be shared among threads.
    const int big = iter % 5 == 0 ? 6 : 1;
    const int wd = (40 + iter) * big, hd = (31 + 2 * iter) * big;
    const float ex = wd / (zoom(rng) * big), ey = hd / (zoom(rng) * big);
    const float ox = sw * 0.5f - ex * 0.5f + pos(rng) * 0.5f, oy = sh * 0.5f - ey * 0.5f + pos(rng) * 0.5f;
    auto render = [&](const Options& opt, TI_Rect* r) {
      RasterPtr d(NewRaster(wd, hd, bpp, isSigned));
      if (bpp == 16) std::fill_n(static_cast<uint16_t*>(d->data), wd * hd, 0x1234);
      *r = Cub(s.get(), d.get(), ox, oy, ex, ey, opt);
      return std::vector<uint8_t>(static_cast<uint8_t*>(d->data), static_cast<uint8_t*>(d->data) + d->GetSize());
    };
    omp_set_num_threads(1);
    TI_Rect refRect;
    const auto ref = render(zoomtest::kScalarCode, &refRect);
    for (const Options& opt : zoomtest::VectorForms())
      for (int threads : zoomtest::ThreadCounts::All()) {
        omp_set_num_threads(threads);
        TI_Rect r;
        EXPECT_EQ(render(opt, &r), ref) << iter << " avx2 " << opt.avx2 << " threads " << threads;
        EXPECT_EQ(r, refRect) << iter;
      }
  }
}
