// Bilinear kernels: snapping, edge rules, eighth-step 8-bit blends, the 16-bit generic,
// Q15 and supersampled paths, each against a direct evaluation of its arithmetic and its
// vector code against the same arithmetic in scalar code.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Rect.h>
#include "TI_ZoomImpl.h"
#include "TI_ZoomKernels.h"
#include "ZoomTestSupport.h"

using TI_ZoomImpl::Options;
using zoomtest::RandomSamples;

namespace {

constexpr Options kVector{true, true};
constexpr Options kVectorInScalarCode{true, false};
constexpr Options kNoSSE2{false, false};

struct Window {
  int sw, sh, wd, hd;
  float ox, oy, ex, ey;
};

// One position of the bilinear rule, evaluated directly.
struct Tap {
  bool valid = false;
  int left = 0, right = 0, w = 0;
  bool lastEdge = false;
};

std::vector<Tap> Taps(int n, float o, float s, int count, float scale, int full) {
  std::vector<Tap> t(count);
  float d = o + 0.5f * s + 0.5f;
  for (int i = 0; i < count; ++i, d += s) {
    if (!(d >= 0.5f && d < n + 0.5f)) continue;
    const int e = static_cast<int>(d);
    t[i].valid = true;
    if (e == 0) {
      t[i].left = 0;
    } else if (e == n) {
      t[i].left = n - 2;
      t[i].w = full;
      t[i].lastEdge = true;
    } else {
      t[i].left = e - 1;
      t[i].w = static_cast<int>((d - e) * scale);
    }
    t[i].right = t[i].left + 1;
  }
  return t;
}

int First(const std::vector<Tap>& t) {
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i].valid) return static_cast<int>(i);
  return -1;
}
int Last(const std::vector<Tap>& t) {
  for (size_t i = t.size(); i-- > 0;)
    if (t[i].valid) return static_cast<int>(i);
  return -1;
}

int Avg(int a, int b) { return (a + b + 1) >> 1; }

// The 8-bit enlargement, pixel by pixel from its formulas.
std::vector<uint8_t> RefCharLin(const std::vector<uint8_t>& s, const Window& w, bool sse2, uint8_t fill) {
  const float sx = w.ex / w.wd, sy = w.ey / w.hd;
  auto cols = Taps(w.sw, w.ox, sx, w.wd, 255.99f, 255), rows = Taps(w.sh, w.oy, sy, w.hd, 255.99f, 255);
  const int xa = First(cols), xb = Last(cols);
  const int n = 8 * ((xb - xa + 1) / 8);
  std::vector<uint8_t> d(static_cast<size_t>(w.wd) * w.hd, fill);
  if (xa < 0) return d;
  for (int j = 0; j < w.hd; ++j) {
    if (!rows[j].valid) continue;
    for (int i = xa; i <= xb; ++i) {
      const Tap& c = cols[i];
      auto h = [&](int row) {
        const int a = s[row * w.sw + c.left], b = s[row * w.sw + c.right];
        return a + (((b - a) * c.w) >> 8);
      };
      const int U = h(rows[j].left), L = h(rows[j].right), V = rows[j].w;
      int v;
      if (i - xa < n) {
        const int k = (V + 16) >> 5;
        if (!sse2) {
          v = (U * (16 - 2 * k) + L * 2 * k) >> 4;
        } else {
          const int f = Avg(L, U);
          const int table[9] = {U, Avg(Avg(f, U), U), Avg(f, U), Avg(f, Avg(U, f)), f, Avg(Avg(L, f), f),
                                Avg(L, f), Avg(L, Avg(f, L)), L};
          v = table[k];
        }
      } else {
        v = U - ((V * (U - L) + 255) >> 8);
      }
      d[j * w.wd + i] = static_cast<uint8_t>(v);
    }
  }
  return d;
}

TI_Rect RunCharLin(const std::vector<uint8_t>& s, std::vector<uint8_t>& d, const Window& w, const Options& opt) {
  int ss[2] = {w.sw, w.sh}, ds[2] = {w.wd, w.hd};
  float o[2] = {w.ox, w.oy}, e[2] = {w.ex, w.ey};
  TI_Rect r;
  TI_ZoomImpl::CharLinZoom(s.data(), d.data(), ss, ds, 0, o, e, &r, opt);
  return r;
}

TI_Rect RunShortLin(const uint16_t* s, std::vector<uint16_t>& d, bool isSigned, const Window& w, const Options& opt) {
  int ss[2] = {w.sw, w.sh}, ds[2] = {w.wd, w.hd};
  float o[2] = {w.ox, w.oy}, e[2] = {w.ex, w.ey};
  TI_Rect r;
  TI_ZoomImpl::ShortLinZoom(reinterpret_cast<const short*>(s), reinterpret_cast<short*>(d.data()), isSigned, ss, ds, 0,
                            o, e, &r, opt);
  return r;
}

// The 16-bit generic path from its formulas; the unsigned blend rounds (vector form) from the
// first 16-byte aligned sample of the upper line in whole groups of eight.
std::vector<uint16_t> RefShortGeneric(const uint16_t* s, const Window& w, bool isSigned, uint16_t fill) {
  const float sx = w.ex / w.wd, sy = w.ey / w.hd;
  auto cols = Taps(w.sw, w.ox, sx, w.wd, 255.99f, 255), rows = Taps(w.sh, w.oy, sy, w.hd, 255.99f, 255);
  const int xa = First(cols), xb = Last(cols);
  std::vector<uint16_t> d(static_cast<size_t>(w.wd) * w.hd, fill);
  if (xa < 0) return d;
  for (int j = 0; j < w.hd; ++j) {
    if (!rows[j].valid) continue;
    const int64_t V = rows[j].w;
    const uint16_t* U = s + rows[j].left * w.sw;
    const uint16_t* L = s + rows[j].right * w.sw;
    if (isSigned) {
      auto sv = [](const uint16_t* p, int k) { return static_cast<int64_t>(static_cast<int16_t>(p[k])); };
      for (int i = xa; i <= xb; ++i) {
        const Tap& c = cols[i];
        const int64_t X = sv(U, c.left) * 256 + (sv(U, c.right) - sv(U, c.left)) * c.w;
        const int64_t Y = sv(L, c.left) * 256 + (sv(L, c.right) - sv(L, c.left)) * c.w;
        d[j * w.wd + i] = static_cast<uint16_t>(static_cast<int16_t>(((Y - X) * V + X * 256) >> 16));
      }
    } else {
      const int c0 = cols[xa].left, c1 = cols[xb].right;
      std::vector<int64_t> t(c1 - c0 + 1);
      int head = 0;
      while (c0 + head <= c1 && (reinterpret_cast<uintptr_t>(U + c0 + head) & 15) != 0) ++head;
      const int groups = 8 * ((c1 - c0 + 1 - head) / 8);
      for (int c = c0; c <= c1; ++c) {
        const int64_t u = U[c], l = L[c];
        const int k = c - c0;
        if (k >= head && k < head + groups)
          t[k] = u - (((u - l) * V + 128) >> 8);
        else
          t[k] = (u * 256 + (l - u) * V) >> 8;
      }
      for (int i = xa; i <= xb; ++i) {
        const Tap& c = cols[i];
        const int64_t a = t[c.left - c0], b = t[c.right - c0];
        d[j * w.wd + i] = static_cast<uint16_t>((a * 256 + (b - a) * c.w) >> 8);
      }
    }
  }
  return d;
}

// The Q15 path (unsigned enlargement up to two times) from its formulas.
std::vector<uint16_t> RefShortQ15(const uint16_t* s, const Window& w, uint16_t fill) {
  const float sx = w.ex / w.wd, sy = w.ey / w.hd;
  auto cols = Taps(w.sw, w.ox, sx, w.wd, 32767.9f, 0x7FFF), rows = Taps(w.sh, w.oy, sy, w.hd, 32767.9f, 0x7FFF);
  const int xa = First(cols), xb = Last(cols);
  const int n = xb - xa + 1, groups = 8 * (n / 8);
  std::vector<uint16_t> d(static_cast<size_t>(w.wd) * w.hd, fill);
  if (xa < 0) return d;
  for (int j = 0; j < w.hd; ++j) {
    if (!rows[j].valid) continue;
    auto h = [&](int row, const Tap& c) -> int64_t {
      const uint16_t* p = s + row * w.sw;
      if (c.lastEdge) return p[w.sw - 1];
      const int64_t a = p[c.left], b = p[c.right];
      return a + (((b - a) * c.w + 0x4000) >> 15);
    };
    const int64_t K = rows[j].w;
    for (int i = xa; i <= xb; ++i) {
      const int64_t c = h(rows[j].left, cols[i]), dd = h(rows[j].right, cols[i]);
      const int64_t v = (i - xa < groups) ? c - (((c - dd) * K + 0x4000) >> 15) : (c * 0x8000 - K * (c - dd)) >> 15;
      d[j * w.wd + i] = static_cast<uint16_t>(v);
    }
  }
  return d;
}

}  // namespace

TEST(ZoomBilinear, ScaleOneCopiesWithAWholePixelOffset) {
  // Origin (2.4, 0.6) rounds to (2, 1); 1.0005 counts as exactly 1.
  for (float scale : {1.0f, 1.0005f}) {
    const int sw = 30, sh = 20, wd = 24, hd = 16;
    auto s8 = RandomSamples<uint8_t>(sw * sh, 0, 255, 3);
    auto s16 = RandomSamples<uint16_t>(sw * sh, 0, 65535, 4);
    const Window w{sw, sh, wd, hd, 2.4f, 0.6f, wd * scale, hd * scale};
    std::vector<uint8_t> d8(wd * hd, 0);
    std::vector<uint16_t> d16(wd * hd, 0);
    const TI_Rect r8 = RunCharLin(s8, d8, w, TI_ZoomImpl::DefaultOptions());
    const TI_Rect r16 = RunShortLin(s16.data(), d16, false, w, TI_ZoomImpl::DefaultOptions());
    for (int y = 0; y < hd; ++y)
      for (int x = 0; x < wd; ++x) {
        ASSERT_EQ(d8[y * wd + x], s8[(y + 1) * sw + x + 2]) << scale;
        ASSERT_EQ(d16[y * wd + x], s16[(y + 1) * sw + x + 2]) << scale;
      }
    EXPECT_EQ(r8, TI_Rect(0, 0, wd, hd));
    EXPECT_EQ(r16, TI_Rect(0, 0, wd, hd));
  }
}

TEST(ZoomBilinear, ScaleOneReachingTheImageEdgeStaysExact) {
  // The window runs past the right and bottom edges: the last source column and line are
  // copied unchanged and the destination beyond them is not written. (The 16-bit kernel
  // blends its last line with the Q15 full weight 0x7FFF, which may land one below.)
  const int sw = 10, sh = 6;
  auto s8 = RandomSamples<uint8_t>(sw * sh, 0, 255, 8);
  auto s16 = RandomSamples<uint16_t>(sw * sh, 0, 65535, 9);
  const Window w{sw, sh, 12, 8, 3.0f, 2.0f, 12.0f, 8.0f};
  std::vector<uint8_t> d8(12 * 8, 77);
  std::vector<uint16_t> d16(12 * 8, 77);
  EXPECT_EQ(RunCharLin(s8, d8, w, TI_ZoomImpl::DefaultOptions()), TI_Rect(0, 0, 7, 4));
  EXPECT_EQ(RunShortLin(s16.data(), d16, false, w, kVector), TI_Rect(0, 0, 7, 4));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool in = x < 7 && y < 4;
      ASSERT_EQ(d8[y * 12 + x], in ? s8[(y + 2) * sw + x + 3] : 77);
      if (in && y == 3)
        ASSERT_NEAR(d16[y * 12 + x], s16[(y + 2) * sw + x + 3], 1);
      else
        ASSERT_EQ(d16[y * 12 + x], in ? s16[(y + 2) * sw + x + 3] : 77);
    }
}

TEST(ZoomBilinear, EdgeColumnsRepeatTheFirstAndNearlyReachTheLast) {
  // Four columns enlarged by 2: column 0 of the destination lies left of the first centre,
  // column 7 right of the last.
  const std::vector<uint8_t> s = {10, 50, 90, 250, 10, 50, 90, 250};
  const Window w{4, 2, 8, 4, 0, 0, 4, 2};
  for (const Options& opt : {kVector, kNoSSE2}) {
    std::vector<uint8_t> d(32, 0);
    RunCharLin(s, d, w, opt);
    for (int y = 0; y < 4; ++y) {
      EXPECT_EQ(d[y * 8 + 0], 10);
      EXPECT_EQ(d[y * 8 + 7], 90 + (((250 - 90) * 255) >> 8));
    }
  }
  // Signed 16-bit through the generic path follows the same rule.
  const std::vector<int16_t> s16 = {-1000, 0, 2000, 30000, -1000, 0, 2000, 30000};
  std::vector<uint16_t> d16(32, 0);
  RunShortLin(reinterpret_cast<const uint16_t*>(s16.data()), d16, true, w, kVector);
  EXPECT_EQ(static_cast<int16_t>(d16[0]), -1000);
  EXPECT_EQ(static_cast<int16_t>(d16[7]), 2000 + (((30000 - 2000) * 255) >> 8));
}

TEST(ZoomBilinear, EightBitBlendsWholeGroupsOfEightInEighthSteps) {
  // 20 valid destination columns: the first 16 use eighth steps, the last 4 the exact weight.
  auto s = RandomSamples<uint8_t>(10 * 12, 0, 255, 11);
  const Window w{10, 12, 20, 23, 0.0f, 0.3f, 10.0f, 11.3f};
  for (bool sse2 : {true, false}) {
    std::vector<uint8_t> d(20 * 23, 0);
    const TI_Rect r = RunCharLin(s, d, w, Options{sse2, true});
    EXPECT_EQ(d, RefCharLin(s, w, sse2, 0)) << sse2;
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.width, 20);
  }
}

TEST(ZoomBilinear, EightBitKernelFollowsItsArithmeticOnRandomWindows) {
  std::mt19937 rng(12);
  std::uniform_real_distribution<float> pos(-20.0f, 20.0f), zoom(1.05f, 6.0f);
  for (int iter = 0; iter < 60; ++iter) {
    const int sw = 17 + iter % 23, sh = 9 + iter % 17;
    auto s = RandomSamples<uint8_t>(sw * sh, 0, 255, 100 + iter);
    const int wd = 40 + iter % 37, hd = 30 + iter % 29;
    const float zx = zoom(rng), zy = zoom(rng);
    const Window w{sw, sh, wd, hd, pos(rng), pos(rng), wd / zx, hd / zy};
    for (bool sse2 : {true, false}) {
      std::vector<uint8_t> d(wd * hd, 3), dScalar(wd * hd, 3);
      RunCharLin(s, d, w, Options{sse2, true});
      RunCharLin(s, dScalar, w, Options{sse2, false});
      ASSERT_EQ(d, RefCharLin(s, w, sse2, 3)) << iter << " sse2 " << sse2;
      ASSERT_EQ(d, dScalar) << iter;
    }
  }
}

TEST(ZoomBilinear, EightBitReductionInOneDirectionIsNearestNeighbour) {
  auto s = RandomSamples<uint8_t>(50 * 50, 0, 255, 13);
  int ss[2] = {50, 50}, ds[2] = {30, 80};
  float o[2] = {0, 0}, e[2] = {50, 50};
  std::vector<uint8_t> a(30 * 80, 0), b(30 * 80, 0);
  TI_Rect ra, rb;
  TI_CharLinZoom(s.data(), a.data(), ss, ds, 0, o, e, &ra);
  TI_CharNNZoom(s.data(), b.data(), ss, ds, 0, o, e, &rb);
  EXPECT_EQ(a, b);
  EXPECT_EQ(ra, rb);
}

TEST(ZoomBilinear, SixteenBitGenericPathFollowsItsArithmetic) {
  // Signed data always, unsigned data beyond two times enlargement or in mixed directions.
  std::mt19937 rng(14);
  std::uniform_real_distribution<float> pos(-15.0f, 15.0f);
  struct Case {
    bool isSigned;
    float zx, zy;
  } cases[] = {{true, 3.0f, 2.5f}, {true, 0.25f, 0.5f}, {true, 1.5f, 0.4f}, {false, 4.0f, 4.0f},
               {false, 2.5f, 0.7f}, {false, 0.6f, 3.0f}, {false, 1.0f / 1.3f, 5.0f}};
  int iter = 0;
  for (const Case& c : cases) {
    for (int rep = 0; rep < 6; ++rep, ++iter) {
      const int sw = 21 + 3 * rep, sh = 17 + rep;
      // Rows of an odd length put the source lines on every alignment.
      auto s = RandomSamples<uint16_t>(sw * sh + 8, c.isSigned ? 0 : 0, 65535, 200 + iter);
      const uint16_t* src = s.data() + rep % 4;
      const int wd = 45 + rep * 7, hd = 33 + rep * 5;
      const Window w{sw, sh, wd, hd, pos(rng), pos(rng), wd / c.zx, hd / c.zy};
      std::vector<uint16_t> d(wd * hd, 5), dScalar(wd * hd, 5);
      const TI_Rect r = RunShortLin(src, d, c.isSigned, w, kVector);
      RunShortLin(src, dScalar, c.isSigned, w, kVectorInScalarCode);
      ASSERT_EQ(d, RefShortGeneric(src, w, c.isSigned, 5)) << iter;
      ASSERT_EQ(d, dScalar) << iter;
      if (r.width <= 0) {
        EXPECT_EQ(r, TI_Rect(0, 0, 0, 0));
      }
    }
  }
}

TEST(ZoomBilinear, SixteenBitQ15PathFollowsItsArithmeticOnEveryThreadCount) {
  std::mt19937 rng(15);
  std::uniform_real_distribution<float> pos(-10.0f, 10.0f), zoom(1.0f, 2.0f);
  const int saved = omp_get_max_threads();
  for (int iter = 0; iter < 30; ++iter) {
    const int sw = 30 + iter, sh = 25 + iter % 9;
    auto s = RandomSamples<uint16_t>(sw * sh, 0, 65535, 300 + iter);
    const int wd = 50 + 3 * iter, hd = 40 + iter;
    const Window w{sw, sh, wd, hd, pos(rng), pos(rng), wd / zoom(rng), hd / zoom(rng)};
    const auto ref = RefShortQ15(s.data(), w, 9);
    for (int threads : {1, 4}) {
      omp_set_num_threads(threads);
      std::vector<uint16_t> d(wd * hd, 9), dScalar(wd * hd, 9);
      RunShortLin(s.data(), d, false, w, kVector);
      RunShortLin(s.data(), dScalar, false, w, kVectorInScalarCode);
      ASSERT_EQ(d, ref) << iter << " threads " << threads;
      ASSERT_EQ(dScalar, ref) << iter;
    }
  }
  omp_set_num_threads(saved);
}

TEST(ZoomBilinear, SupersampledReductionAveragesWithoutWrapping) {
  // Lines alternating 0 and 60000 reduced by 2 (exactly in y): every destination sample is
  // the mean 30000, which a 16-bit signed difference would get wrong.
  const int sw = 64, sh = 64;
  std::vector<uint16_t> s(sw * sh);
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x) s[y * sw + x] = (y & 1) ? 60000 : 0;
  const Window w{sw, sh, 32, 32, 0, 0, 64, 64};
  std::vector<uint16_t> d(32 * 32, 1);
  const TI_Rect r = RunShortLin(s.data(), d, false, w, kVector);
  EXPECT_EQ(r, TI_Rect(0, 0, 32, 32));
  for (uint16_t v : d) ASSERT_NEAR(v, 30000, 1);
}

TEST(ZoomBilinear, SupersampledReductionVectorAndScalarCodeAgree) {
  std::mt19937 rng(16);
  std::uniform_real_distribution<float> pos(-200.0f, 200.0f), zoom(0.05f, 0.95f);
  const int saved = omp_get_max_threads();
  for (int iter = 0; iter < 24; ++iter) {
    const int sw = 150 + 11 * iter, sh = 120 + 7 * iter;
    auto s = RandomSamples<uint16_t>(sw * sh, 0, 65535, 400 + iter);
    const int wd = 37 + iter, hd = 29 + 2 * iter;
    const Window w{sw, sh, wd, hd, pos(rng), pos(rng), wd / zoom(rng), hd / zoom(rng)};
    omp_set_num_threads(1 + iter % 4);
    std::vector<uint16_t> d(wd * hd, 2), dScalar(wd * hd, 2);
    const TI_Rect r = RunShortLin(s.data(), d, false, w, kVector);
    const TI_Rect rs = RunShortLin(s.data(), dScalar, false, w, kVectorInScalarCode);
    ASSERT_EQ(d, dScalar) << iter;
    ASSERT_EQ(r, rs);
    // Nothing is written outside the reported rectangle.
    for (int y = 0; y < hd; ++y)
      for (int x = 0; x < wd; ++x)
        if (!r.PointInRect(x, y)) {
          ASSERT_EQ(d[y * wd + x], 2) << iter << " " << x << "," << y;
        }
  }
  omp_set_num_threads(saved);
}

TEST(ZoomBilinear, UniformImagesStayUniformOnEveryPath) {
  struct Case {
    float zoom;
    bool isSigned;
    bool sse2;
  } cases[] = {{4.0f, false, true},  {1.5f, false, true}, {0.3f, false, true}, {0.11f, false, true},
               {4.0f, true, true},   {0.3f, true, true},  {4.0f, false, false}, {0.3f, false, false}};
  for (const Case& c : cases) {
    const int sw = 90, sh = 70;
    const uint16_t value = c.isSigned ? static_cast<uint16_t>(-1234) : 54321;
    std::vector<uint16_t> s(sw * sh, value);
    const int wd = 60, hd = 50;
    const float ex = wd / c.zoom, ey = hd / c.zoom;
    const Window w{sw, sh, wd, hd, (sw - ex) / 2, (sh - ey) / 2, ex, ey};
    std::vector<uint16_t> d(wd * hd, 0);
    const TI_Rect r = RunShortLin(s.data(), d, c.isSigned, w, Options{c.sse2, true});
    ASSERT_GT(r.width, 0);
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) ASSERT_EQ(d[y * wd + x], value) << c.zoom << " " << x << "," << y;
  }
  std::vector<uint8_t> s8(40 * 40, 201), d8(100 * 100, 0);
  const TI_Rect r8 = RunCharLin(s8, d8, Window{40, 40, 100, 100, -3, 5, 37, 37}, kVector);
  for (int y = r8.y; y < r8.y + r8.height; ++y)
    for (int x = r8.x; x < r8.x + r8.width; ++x) ASSERT_EQ(d8[y * 100 + x], 201);
}

TEST(ZoomBilinear, RasterDispatchAndEmptyResults) {
  std::unique_ptr<TI_Raster> s8(zoomtest::NewRaster(8, 8, 8)), d8(zoomtest::NewRaster(16, 16, 8));
  std::unique_ptr<TI_Raster> s16(zoomtest::NewRaster(8, 8, 16, true)), d16(zoomtest::NewRaster(16, 16, 16, true));
  std::memset(s8->data, 40, 64);
  for (int i = 0; i < 64; ++i) zoomtest::Samples<int16_t>(s16.get())[i] = -300;
  float o[2] = {0, 0}, e[2] = {8, 8};
  TI_Rect r;
  TI_LinZoom(s8.get(), d8.get(), o, e, &r);
  EXPECT_EQ(r, TI_Rect(0, 0, 16, 16));
  EXPECT_EQ(zoomtest::Samples<uint8_t>(d8.get())[100], 40);
  TI_LinZoom(s16.get(), d16.get(), o, e, &r);
  EXPECT_EQ(r, TI_Rect(0, 0, 16, 16));
  EXPECT_EQ(zoomtest::Samples<int16_t>(d16.get())[100], -300);
  // A window off the image: the 16-bit kernel reports an empty rectangle.
  float far[2] = {100, 100};
  TI_LinZoom(s16.get(), d16.get(), far, e, &r);
  EXPECT_EQ(r, TI_Rect(0, 0, 0, 0));
}

TEST(ZoomBilinear, LargeRendersSplitOverThreadsGiveTheSameResult) {
  // Big enough for the Q15 and supersampled paths to use the worker threads.
  const int saved = omp_get_max_threads();
  const int sw = 700, sh = 500;
  auto s = RandomSamples<uint16_t>(sw * sh, 0, 65535, 600);
  const Window windows[] = {{sw, sh, 600, 400, 10.3f, -7.1f, 400.0f, 266.0f},   // Q15, 1.5 times
                            {sw, sh, 300, 256, -20.0f, 5.5f, 690.0f, 530.0f}};  // supersampled
  for (const Window& w : windows) {
    std::vector<std::vector<uint16_t>> out;
    for (int threads : {1, 3, 8}) {
      omp_set_num_threads(threads);
      std::vector<uint16_t> d(w.wd * w.hd, 4);
      RunShortLin(s.data(), d, false, w, kVector);
      out.push_back(std::move(d));
    }
    EXPECT_EQ(out[0], out[1]);
    EXPECT_EQ(out[0], out[2]);
    if (w.ex < w.wd) {
      EXPECT_EQ(out[0], RefShortQ15(s.data(), w, 4));
    }
  }
  omp_set_num_threads(saved);
}
