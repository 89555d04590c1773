// Bicubic magnification: the weight table, the hand-over to the bilinear kernels, the edges
// of the written area, and whole renderings against a direct evaluation of the arithmetic.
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

int Sat16(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -32768, 32767)); }

// Direct evaluation of one half: stored 16-bit values (-1 = not written), its rectangle, or
// `linear` when the half is handed to the bilinear kernels.
struct RefHalf {
  std::vector<int> v;
  TI_Rect rect;
  bool linear = false;
};

RefHalf EvalHalf(const TI_Raster& src, int W, int H, float ox, float oy, float ex, float ey) {
  RefHalf out;
  out.v.assign(static_cast<size_t>(W) * H, -1);
  const int sw = src.width, sh = src.height;
  const float stepX = ex / W, stepY = ey / H;
  if (stepX >= 1.0f || stepY >= 1.0f) {
    out.linear = true;
    return out;
  }
  auto sample = [&](int x, int y) -> int {
    x = std::clamp(x, 0, sw - 1);
    y = std::clamp(y, 0, sh - 1);
    if (src.bitsPerPixel == 8) return static_cast<const uint8_t*>(src.data)[y * sw + x] * 64;
    if (src.isSigned) return static_cast<const int16_t*>(src.data)[y * sw + x];
    return static_cast<const uint16_t*>(src.data)[y * sw + x] - 32768;
  };
  const int16_t* w = TI_ZoomImpl::CubicWeights();
  std::vector<int> tap(W), phase(W);
  std::vector<bool> valid(W, false);
  int first = -1, last = -1;
  bool interior = false;
  float u = ox + 0.5f * stepX;
  for (int c = 0; c < W; ++c, u += stepX) {
    if (!(u >= 0.0f && u <= static_cast<float>(sw))) continue;
    const int D = static_cast<int>(u + 0.5f);
    tap[c] = D - 2;
    phase[c] = static_cast<int>((u + 0.5f - D) * 255.99f);
    valid[c] = true;
    interior = interior || (1.5f < u && static_cast<double>(u) < sw - 1.5);
    if (first < 0) first = c;
    last = c;
  }
  if (first < 0 || last - first < 5) {
    out.linear = true;
    return out;
  }
  float y0 = oy + 0.5f * stepY;
  int k = 0;
  if (y0 < 0.0f) {
    k = static_cast<int>(-y0 / stepY);
    y0 = y0 + k * stepY;
  }
  if (static_cast<int>(y0 + 0.5f) >= sh || !interior || k >= H) return out;
  const bool unsignedOut = src.bitsPerPixel == 16 && !src.isSigned;
  int fr = -1, lr = -1;
  float v = y0;
  for (int r = k; r < H; ++r, v += stepY) {
    const float vp = v + 1.5f;
    if (vp < 1.5f) continue;
    if (vp >= static_cast<float>(sh) + 1.5f) {
      for (int c = 0; c < W; ++c) out.v[r * W + c] = 0;
      break;
    }
    const int n = static_cast<int>(vp);
    const int q = static_cast<int>((vp - n) * 255.99f);
    for (int c = first; c <= last; ++c) {
      int64_t sum = 0;
      for (int t = 0; t < 4; ++t) {
        const int row = n - 3 + t;
        int64_t hs = 0;
        for (int i = 0; i < 4; ++i) hs += int64_t(w[phase[c] * 4 + i]) * sample(tap[c] + i, row);
        sum += int64_t(w[q * 4 + t]) * Sat16(hs >> 15);
      }
      const int o = Sat16(sum >> 15);
      out.v[r * W + c] = unsignedOut ? o + 32768 : (o & 0xFFFF);
    }
    if (last + 1 < W) out.v[r * W + last + 1] = 0;
    if (fr < 0) fr = r;
    lr = r;
  }
  if (fr >= 0) out.rect = TI_Rect(first, fr, last - first + 1, lr - fr + 1);
  return out;
}

// Both halves evaluated directly (only for windows where both halves stay cubic); returns
// false when a half would go to the bilinear kernels.
bool EvalCub(const TI_Raster& src, int W, int Ht, const float* o, const float* e, std::vector<int>& v, TI_Rect& written) {
  const int m = static_cast<int>(Ht * 0.5f);
  const float A = static_cast<float>(m) / Ht;
  RefHalf top = EvalHalf(src, W, m, o[0], o[1], e[0], e[1] * A);
  RefHalf bottom = EvalHalf(src, W, Ht - m, o[0], o[1] + e[1] * A, e[0], e[1] * (1.0f - A));
  if (top.linear || bottom.linear) return false;
  v = top.v;
  v.insert(v.end(), bottom.v.begin(), bottom.v.end());
  TI_Rect b = bottom.rect;
  if (b.width > 0 && b.height > 0) b.Offset(0, m);
  if (top.rect.Distance(b) <= 0) {
    written = top.rect;
    written |= b;
  } else {
    written = top.rect.height > b.height ? top.rect : b;
  }
  if (written.width <= 0 || written.height <= 0) written = TI_Rect(0, 0, 0, 0);
  return true;
}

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
  // right and bottom edges. The column is still computed, the row is zeroed.
  for (int bpp : {8, 16}) {
    RasterPtr s = RandomRaster(8, 8, bpp, false, 23, bpp == 8 ? 30 : 2000, bpp == 8 ? 220 : 60000);
    RasterPtr d(NewRaster(24, 24, bpp));
    if (bpp == 16) std::fill_n(static_cast<uint16_t*>(d->data), 24 * 24, 77);
    const TI_Rect r = Cub(s.get(), d.get(), 2.875f, 2.875f, 6.0f, 6.0f, TI_ZoomImpl::DefaultOptions());
    EXPECT_EQ(r, TI_Rect(0, 0, 21, 20)) << bpp;
    for (int y = 0; y < 20; ++y) {
      EXPECT_EQ(Stored(*d, y * 24 + 21), 0) << bpp << " row " << y;
      if (bpp == 16) {
        EXPECT_EQ(Stored(*d, y * 24 + 22), 77);
      }
    }
    for (int x = 0; x < 24; ++x) EXPECT_EQ(Stored(*d, 20 * 24 + x), 0) << bpp << " col " << x;
    if (bpp == 16) {
      for (int x = 0; x < 24; ++x) EXPECT_EQ(Stored(*d, 21 * 24 + x), 77);
    }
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

TEST(ZoomCubic, RenderingsFollowTheArithmeticInEveryFormatAndOnEveryPath) {
  std::mt19937 rng(27);
  std::uniform_real_distribution<float> pos(-12.0f, 12.0f), zoom(1.01f, 5.0f);
  const int saved = omp_get_max_threads();
  int compared = 0;
  for (int iter = 0; iter < 45; ++iter) {
    const int bpp = iter % 3 == 0 ? 8 : 16;
    const bool isSigned = iter % 3 == 1;
    const int sw = 12 + iter % 19, sh = 10 + iter % 13;
    RasterPtr s = RandomRaster(sw, sh, bpp, isSigned, 500 + iter);
    const int wd = 40 + iter, hd = 31 + 2 * iter;
    const float ex = wd / zoom(rng), ey = hd / zoom(rng);
    const float ox = sw * 0.5f - ex * 0.5f + pos(rng) * 0.5f, oy = sh * 0.5f - ey * 0.5f + pos(rng) * 0.5f;
    float o[2] = {ox, oy}, e[2] = {ex, ey};
    std::vector<int> ref;
    TI_Rect refRect;
    const bool cubic = EvalCub(*s, wd, hd, o, e, ref, refRect);
    std::vector<std::vector<uint8_t>> outputs;
    for (int variant = 0; variant < 3; ++variant) {
      omp_set_num_threads(variant == 2 ? 1 : 2);
      RasterPtr d(NewRaster(wd, hd, bpp, isSigned));
      if (bpp == 16) std::fill_n(static_cast<uint16_t*>(d->data), wd * hd, 0x1234);
      const TI_Rect r = Cub(s.get(), d.get(), ox, oy, ex, ey, Options{true, variant != 1});
      outputs.emplace_back(static_cast<uint8_t*>(d->data), static_cast<uint8_t*>(d->data) + d->GetSize());
      if (!cubic || variant != 0) continue;
      ++compared;
      EXPECT_EQ(r, refRect) << iter;
      for (int i = 0; i < wd * hd; ++i) {
        int expect;
        if (bpp == 8)
          expect = ref[i] < 0 ? 0 : std::clamp(static_cast<int16_t>(ref[i]) >> 6, 0, 255);
        else
          expect = ref[i] < 0 ? 0x1234 : ref[i];
        ASSERT_EQ(Stored(*d, i), expect) << iter << " at " << i % wd << "," << i / wd;
      }
    }
    EXPECT_EQ(outputs[0], outputs[1]) << "vector and scalar code, " << iter;
    EXPECT_EQ(outputs[0], outputs[2]) << "one and two threads, " << iter;
  }
  omp_set_num_threads(saved);
  EXPECT_GT(compared, 35);
}

TEST(ZoomCubic, LargeRenderOnTwoThreadsFollowsTheArithmetic) {
  const int saved = omp_get_max_threads();
  RasterPtr s = RandomRaster(120, 100, 16, false, 700);
  float o[2] = {-3.3f, 2.2f}, e[2] = {110.0f, 84.0f};
  std::vector<int> ref;
  TI_Rect refRect;
  ASSERT_TRUE(EvalCub(*s, 320, 300, o, e, ref, refRect));
  for (int threads : {1, 2}) {
    omp_set_num_threads(threads);
    RasterPtr d(NewRaster(320, 300, 16));
    std::fill_n(static_cast<uint16_t*>(d->data), 320 * 300, 0x1234);
    EXPECT_EQ(Cub(s.get(), d.get(), o[0], o[1], e[0], e[1], TI_ZoomImpl::DefaultOptions()), refRect);
    for (int i = 0; i < 320 * 300; ++i) ASSERT_EQ(Stored(*d, i), ref[i] < 0 ? 0x1234 : ref[i]) << threads << " " << i;
  }
  omp_set_num_threads(saved);
}
