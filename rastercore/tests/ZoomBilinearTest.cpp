// Bilinear kernels: snapping, edge rules, eighth-step 8-bit blends, the 16-bit generic,
// Q15 and supersampled paths on small images worked out by hand, and every vector form on
// 1 to 8 threads against the same arithmetic in scalar code.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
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
constexpr Options kVectorInScalarCode = zoomtest::kScalarCode;
constexpr Options kNoSSE2{false, false};
using zoomtest::ThreadCounts;
using zoomtest::VectorForms;

struct Window {
  int sw, sh, wd, hd;
  float ox, oy, ex, ey;
};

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
  // A 4 x 2 image enlarged to 8 x 4. Column weights 0, 63, 191, 63, 191, 63, 191 and the
  // last column at full weight: the first line interpolates to 0 24 74 124 174 160 80 40,
  // the second is 64 throughout. Line weights 0, 63, 191, 255 quantise to eighths 0, 2, 6
  // and 8: byte averages with SSE2, (U (16 - 2k) + L 2k) >> 4 without.
  const std::vector<uint8_t> s = {0, 100, 200, 40, 64, 64, 64, 64};
  const Window w{4, 2, 8, 4, 0.0f, 0.0f, 4.0f, 2.0f};
  const std::vector<uint8_t> first = {0, 24, 74, 124, 174, 160, 80, 40}, last(8, 64);
  struct Case {
    Options opt;
    std::vector<uint8_t> line1, line2;
  } cases[] = {
      {kVector, {16, 34, 72, 109, 147, 136, 76, 46}, {48, 54, 67, 79, 92, 88, 68, 58}},
      {kVectorInScalarCode, {16, 34, 72, 109, 147, 136, 76, 46}, {48, 54, 67, 79, 92, 88, 68, 58}},
      {kNoSSE2, {16, 34, 71, 109, 146, 136, 76, 46}, {48, 54, 66, 79, 91, 88, 68, 58}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> d(8 * 4, 0);
    EXPECT_EQ(RunCharLin(s, d, w, c.opt), TI_Rect(0, 0, 8, 4));
    EXPECT_EQ(std::vector<uint8_t>(d.begin(), d.begin() + 8), first) << c.opt.sse2;
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + 8, d.begin() + 16), c.line1) << c.opt.sse2;
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + 16, d.begin() + 24), c.line2) << c.opt.sse2;
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + 24, d.end()), last) << c.opt.sse2;
  }
}

TEST(ZoomBilinear, EightBitLinesShorterThanEightUseTheExactWeight) {
  // A 2 x 2 image enlarged to 3 x 3: weights 0, 127 and full in both directions; no whole
  // group of eight, so every pixel takes U - ((V (U - L) + 255) >> 8).
  const std::vector<uint8_t> s = {0, 200, 100, 100};
  const std::vector<uint8_t> expect = {0, 99, 199, 49, 99, 149, 99, 99, 100};
  for (const Options& opt : {kVector, kNoSSE2}) {
    std::vector<uint8_t> d(9, 0);
    RunCharLin(s, d, Window{2, 2, 3, 3, 0.0f, 0.0f, 2.0f, 2.0f}, opt);
    EXPECT_EQ(d, expect);
  }
}

TEST(ZoomBilinear, EightBitVectorFormsMatchScalarCodeOnRandomWindows) {
  ThreadCounts restore;
  std::mt19937 rng(12);
  std::uniform_real_distribution<float> pos(-20.0f, 20.0f), zoom(1.05f, 6.0f);
  for (int iter = 0; iter < 60; ++iter) {
    const int sw = 17 + iter % 23, sh = 9 + iter % 17;
    auto s = RandomSamples<uint8_t>(sw * sh, 0, 255, 100 + iter);
    // Every fifth window is large enough for the lines to be shared among threads.
    const int big = iter % 5 == 0 ? 8 : 1;
    const int wd = (40 + iter % 37) * big, hd = (30 + iter % 29) * big;
    const float zx = zoom(rng) * big, zy = zoom(rng) * big;
    const Window w{sw, sh, wd, hd, pos(rng), pos(rng), wd / zx, hd / zy};
    std::vector<uint8_t> ref(wd * hd, 3);
    RunCharLin(s, ref, w, kVectorInScalarCode);
    for (const Options& opt : VectorForms())
      for (int threads : ThreadCounts::All()) {
        omp_set_num_threads(threads);
        std::vector<uint8_t> d(wd * hd, 3);
        RunCharLin(s, d, w, opt);
        ASSERT_EQ(d, ref) << iter << " avx2 " << opt.avx2 << " threads " << threads;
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

TEST(ZoomBilinear, SixteenBitGenericPathOnAHandWorkedImage) {
  // A 2 x 2 image enlarged 2.5 times (beyond the Q15 path): weights 0, 25, 127, 230 and
  // full along both axes. Unsigned data blends the two lines first,
  // t = (U 256 + (L - U) V) >> 8 (no aligned group of eight here), then interpolates t.
  const std::vector<uint16_t> u = {1000, 3000, 5000, 5000};
  const Window w{2, 2, 5, 5, 0.0f, 0.0f, 2.0f, 2.0f};
  const std::vector<uint16_t> expect = {1000, 1195, 1992, 2796, 2992,  //
                                        1390, 1566, 2285, 3011, 3187,  //
                                        2984, 3082, 3484, 3889, 3988,  //
                                        4593, 4612, 4693, 4775, 4795,  //
                                        4984, 4984, 4987, 4991, 4991};
  for (const Options& opt : {kVector, kVectorInScalarCode, kNoSSE2}) {
    std::vector<uint16_t> d(25, 0);
    EXPECT_EQ(RunShortLin(u.data(), d, false, w, opt), TI_Rect(0, 0, 5, 5));
    EXPECT_EQ(d, expect) << opt.simd;
  }
  // Signed data interpolates both lines at full precision: ((Y - X) V + X 256) >> 16.
  const std::vector<int16_t> sv = {-1000, 3000, 5000, 5000};
  std::vector<uint16_t> d(25, 0);
  RunShortLin(reinterpret_cast<const uint16_t*>(sv.data()), d, true, w, kVector);
  EXPECT_EQ(static_cast<int16_t>(d[0]), -1000);
  EXPECT_EQ(static_cast<int16_t>(d[1 * 5 + 1]), -62);   // (1436000 * 25 - 156000 * 256) >> 16
  EXPECT_EQ(static_cast<int16_t>(d[2 * 5 + 2]), 2976);  // (1028000 * 127 + 252000 * 256) >> 16
  EXPECT_EQ(static_cast<int16_t>(d[4 * 5 + 0]), 4976);  // (6000 * 256 * 255 - 256000 * 256) >> 16
}

TEST(ZoomBilinear, SixteenBitGenericPathVectorFormsMatchScalarCode) {
  // Signed data always, unsigned data beyond two times enlargement or in mixed directions.
  ThreadCounts restore;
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
      auto s = RandomSamples<uint16_t>(sw * sh + 8, 0, 65535, 200 + iter);
      const uint16_t* src = s.data() + rep % 4;
      const int big = rep == 5 ? 6 : 1;  // large enough to share the lines among threads
      const int wd = (45 + rep * 7) * big, hd = (33 + rep * 5) * big;
      const Window w{sw, sh, wd, hd, pos(rng), pos(rng), wd / (c.zx * big), hd / (c.zy * big)};
      std::vector<uint16_t> ref(wd * hd, 5);
      const TI_Rect r = RunShortLin(src, ref, c.isSigned, w, kVectorInScalarCode);
      if (r.width <= 0) {
        EXPECT_EQ(r, TI_Rect(0, 0, 0, 0));
      }
      for (const Options& opt : VectorForms())
        for (int threads : ThreadCounts::All()) {
          omp_set_num_threads(threads);
          std::vector<uint16_t> d(wd * hd, 5);
          EXPECT_EQ(RunShortLin(src, d, c.isSigned, w, opt), r);
          ASSERT_EQ(d, ref) << iter << " avx2 " << opt.avx2 << " threads " << threads;
        }
    }
  }
}

TEST(ZoomBilinear, SixteenBitEnlargementOfLinesWithinHalfTheRangeMatchesScalarCode) {
  // Unsigned enlargements beyond two times: lines whose samples span at most 32767 take the
  // form that keeps each difference in 16 bits, the others the full form; neighbours at the
  // two ends of the span give the largest differences either way. Source lines come in equal
  // pairs, so that the destination lines between the two of a pair interpolate that line as
  // it is; every third pair also reaches `wide`, so that both forms meet in one image.
  ThreadCounts restore;
  struct Case {
    int lo, hi, wide;  // narrow lines lie in [lo, hi]; wide lines (every third) reach `wide`
    bool stripes;      // columns alternate lo and hi instead of random samples
    float zx, zy;
  } cases[] = {{0, 32767, 32767, true, 4.0f, 4.0f},      {32768, 65535, 65535, true, 3.3f, 2.6f},
               {0, 32767, 32768, true, 4.0f, 4.0f},      {1, 32768, 65535, false, 5.5f, 2.2f},
               {12000, 16095, 65535, false, 4.0f, 4.0f}, {0, 65535, 65535, true, 2.7f, 7.0f}};
  int iter = 0;
  for (const Case& c : cases) {
    for (int rep = 0; rep < 3; ++rep, ++iter) {
      // The third image is large enough for its lines to be shared among threads.
      const int sw = rep == 2 ? 260 : 37 + 11 * rep, sh = rep == 2 ? 90 : 23 + 5 * rep;
      auto s = RandomSamples<uint16_t>(sw * sh, c.lo, c.hi, 700 + iter);
      for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
          uint16_t& v = s[y * sw + x];
          if (y % 2) v = s[(y - 1) * sw + x];
          else if (c.stripes) v = static_cast<uint16_t>(x % 2 ? c.hi : c.lo);
          if (y / 2 % 3 == 2 && x % 5 == 1) v = static_cast<uint16_t>(c.wide);
        }
      const int wd = static_cast<int>(sw * c.zx), hd = static_cast<int>(sh * c.zy);
      const Window w{sw, sh, wd, hd, 0.3f * rep - 1.0f, 0.7f - 0.4f * rep, wd / c.zx, hd / c.zy};
      omp_set_num_threads(1);
      std::vector<uint16_t> ref(wd * hd, 5);
      const TI_Rect r = RunShortLin(s.data(), ref, false, w, kVectorInScalarCode);
      ASSERT_GT(r.width, 0);
      for (const Options& opt : VectorForms())
        for (int threads : ThreadCounts::All()) {
          omp_set_num_threads(threads);
          std::vector<uint16_t> d(wd * hd, 5);
          EXPECT_EQ(RunShortLin(s.data(), d, false, w, opt), r);
          ASSERT_EQ(d, ref) << iter << " avx2 " << opt.avx2 << " threads " << threads;
        }
    }
  }
}

TEST(ZoomBilinear, SignedSixteenBitEnlargementMatchesScalarCodeAtTheEndsOfTheRange) {
  // Signed enlargements along x blend the two source lines once per source column, split
  // into high and low parts, before interpolating along x. Samples at the two ends of each
  // range, in columns and lines that alternate (stripes) or at random, give the largest
  // blends and differences of both parts; spans of 32767 and 32768 meet in one image where
  // every third pair of lines reaches `wide`.
  ThreadCounts restore;
  struct Case {
    int lo, hi, wide;
    bool stripes;
    float zx, zy;
  } cases[] = {{-32768, -1, -1, true, 4.0f, 4.0f},         {-16384, 16383, 16383, true, 4.0f, 4.0f},
               {-32768, -1, 0, true, 3.3f, 2.6f},          {-16384, 16383, 16384, false, 5.5f, 2.2f},
               {-32768, 32767, 32767, true, 4.0f, 4.0f},   {-32768, 32767, -32768, false, 2.7f, 7.0f},
               {0, 32767, -1, true, 4.0f, 1.5f},           {-32767, 0, 32767, true, 1.2f, 4.0f},
               {-32768, -32768, 32767, false, 4.0f, 4.0f}, {-300, 200, -32768, false, 1.0f / 0.9f, 0.8f}};
  int iter = 0;
  for (const Case& c : cases) {
    for (int rep = 0; rep < 3; ++rep, ++iter) {
      // The third image is large enough for its lines to be shared among threads.
      const int sw = rep == 2 ? 260 : 37 + 11 * rep, sh = rep == 2 ? 90 : 23 + 5 * rep;
      auto r16 = RandomSamples<uint16_t>(sw * sh, 0, 65535, 900 + iter);
      std::vector<uint16_t> s(sw * sh);
      for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
          int v = c.lo + static_cast<int>(r16[y * sw + x] % (c.hi - c.lo + 1));
          if (c.stripes) v = (x + y / 2) % 2 ? c.hi : c.lo;
          if (y % 2 && y / 2 % 2) v = static_cast<int16_t>(s[(y - 1) * sw + x]);
          if (y / 2 % 3 == 2 && x % 5 == 1) v = c.wide;
          s[y * sw + x] = static_cast<uint16_t>(static_cast<int16_t>(v));
        }
      const int wd = static_cast<int>(sw * c.zx), hd = static_cast<int>(sh * c.zy);
      const Window w{sw, sh, wd, hd, 0.3f * rep - 1.0f, 0.7f - 0.4f * rep, wd / c.zx, hd / c.zy};
      omp_set_num_threads(1);
      std::vector<uint16_t> ref(wd * hd, 5);
      const TI_Rect r = RunShortLin(s.data(), ref, true, w, kVectorInScalarCode);
      ASSERT_GT(r.width, 0);
      // Every written sample lies within the range of the source.
      int16_t lo = 32767, hi = -32768;
      for (uint16_t v : s) {
        lo = std::min(lo, static_cast<int16_t>(v));
        hi = std::max(hi, static_cast<int16_t>(v));
      }
      for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
          const int16_t v = static_cast<int16_t>(ref[y * wd + x]);
          ASSERT_TRUE(v >= lo && v <= hi) << iter << " at " << x << "," << y;
        }
      for (const Options& opt : VectorForms())
        for (int threads : ThreadCounts::All()) {
          omp_set_num_threads(threads);
          std::vector<uint16_t> d(wd * hd, 5);
          EXPECT_EQ(RunShortLin(s.data(), d, true, w, opt), r);
          ASSERT_EQ(d, ref) << iter << " avx2 " << opt.avx2 << " threads " << threads;
        }
    }
  }
}

TEST(ZoomBilinear, SixteenBitQ15PathOnAHandWorkedImage) {
  // A 2 x 2 image enlarged 1.5 times: Q15 weights 0, 16383 and, for the last line, full
  // (0x7FFF); the last column lies in the outer half of the last pixel and takes it as it is.
  const std::vector<uint16_t> s = {1000, 3000, 5000, 5000};
  const std::vector<uint16_t> expect = {1000, 2000, 3000, 2999, 3499, 3999, 4999, 4999, 4999};
  for (const Options& opt : {kVector, kVectorInScalarCode}) {
    std::vector<uint16_t> d(9, 0);
    EXPECT_EQ(RunShortLin(s.data(), d, false, Window{2, 2, 3, 3, 0.0f, 0.0f, 2.0f, 2.0f}, opt), TI_Rect(0, 0, 3, 3));
    EXPECT_EQ(d, expect) << opt.simd;
  }
}

TEST(ZoomBilinear, SixteenBitQ15PathVectorFormsMatchScalarCodeOnEveryThreadCount) {
  ThreadCounts restore;
  std::mt19937 rng(15);
  std::uniform_real_distribution<float> pos(-10.0f, 10.0f), zoom(1.0f, 2.0f);
  for (int iter = 0; iter < 30; ++iter) {
    const int sw = 30 + iter, sh = 25 + iter % 9;
    auto s = RandomSamples<uint16_t>(sw * sh, 0, 65535, 300 + iter);
    const int wd = 50 + 3 * iter, hd = 40 + iter;
    const Window w{sw, sh, wd, hd, pos(rng), pos(rng), wd / zoom(rng), hd / zoom(rng)};
    std::vector<uint16_t> ref(wd * hd, 9);
    RunShortLin(s.data(), ref, false, w, kVectorInScalarCode);
    for (const Options& opt : VectorForms())
      for (int threads : {1, 4}) {
        omp_set_num_threads(threads);
        std::vector<uint16_t> d(wd * hd, 9);
        RunShortLin(s.data(), d, false, w, opt);
        ASSERT_EQ(d, ref) << iter << " avx2 " << opt.avx2 << " threads " << threads;
      }
  }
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
    const Options opt = VectorForms()[iter % VectorForms().size()];
    const TI_Rect r = RunShortLin(s.data(), d, false, w, opt);
    const TI_Rect rs = RunShortLin(s.data(), dScalar, false, w, kVectorInScalarCode);
    ASSERT_EQ(d, dScalar) << iter << " avx2 " << opt.avx2;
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

TEST(ZoomBilinear, SupersampledReductionIsTheMeanOfTheBlocksOfItsTwiceSizeRendering) {
  // Reductions below two times render at twice the destination size (width rounded up to
  // eight) on the Q15 path and average its 2 x 2 blocks, the rendering's first column repeated
  // to the left and its first line upwards. The reduction takes that rendering line by line;
  // here it is made whole through the kernel itself and averaged by hand.
  ThreadCounts restore;
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> pos(-15.0f, 15.0f), zoom(0.51f, 0.98f);
  for (int iter = 0; iter < 12; ++iter) {
    const int sw = 90 + 23 * iter, sh = 70 + 17 * iter;
    auto s = RandomSamples<uint16_t>(sw * sh, 0, 65535, 600 + iter);
    const float zx = zoom(rng), zy = iter % 3 ? zoom(rng) : zx;
    const int wd = static_cast<int>(sw * zx) - iter, hd = static_cast<int>(sh * zy) + iter;
    const Window w{sw, sh, wd, hd, pos(rng), pos(rng), wd / zx, hd / zy};
    const int tw = (2 * wd + 7) & ~7, th = 2 * hd;
    const float sx2 = w.ex / static_cast<float>(wd) * 0.5f, sy2 = w.ey / static_cast<float>(hd) * 0.5f;
    omp_set_num_threads(1);
    std::vector<uint16_t> t(tw * th, 9);
    const TI_Rect tr = RunShortLin(s.data(), t, false,
                                   Window{sw, sh, tw, th, w.ox, w.oy, static_cast<float>(tw) * sx2, static_cast<float>(th) * sy2},
                                   kVector);
    ASSERT_GT(tr.width, 0);
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tr.x; ++x) t[y * tw + x] = t[std::max(y, tr.y) * tw + tr.x];
    for (int y = 0; y < tr.y; ++y)
      for (int x = tr.x; x < tw; ++x) t[y * tw + x] = t[tr.y * tw + x];
    const int x0 = tr.x >> 1, x1 = std::min(wd, (tr.x + tr.width) >> 1);
    const int y0 = tr.y >> 1, y1 = std::min(hd, (tr.y + tr.height) >> 1);
    std::vector<uint16_t> expect(wd * hd, 5);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        // Whole groups of eight take the mean of the two vertical means, the rest of a line
        // the sum of the four over four.
        const uint16_t* u = &t[2 * y * tw + 2 * x];
        const uint32_t m0 = (uint32_t(u[0]) + u[tw]) >> 1, m1 = (uint32_t(u[1]) + u[tw + 1]) >> 1;
        const bool grouped = x - x0 < 8 * ((x1 - x0) / 8);
        expect[y * wd + x] = static_cast<uint16_t>(grouped ? (m0 + m1) >> 1 : (uint32_t(u[0]) + u[1] + u[tw] + u[tw + 1]) >> 2);
      }
    for (const Options& opt : {kVector, kVectorInScalarCode})
      for (int threads : ThreadCounts::All()) {
        omp_set_num_threads(threads);
        std::vector<uint16_t> d(wd * hd, 5);
        EXPECT_EQ(RunShortLin(s.data(), d, false, w, opt), TI_Rect(x0, y0, x1 - x0, y1 - y0)) << iter;
        ASSERT_EQ(d, expect) << iter << " simd " << opt.simd << " threads " << threads;
      }
  }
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
  // Big enough for every 16-bit path to share its lines among the worker threads.
  ThreadCounts restore;
  const int sw = 700, sh = 500;
  auto s = RandomSamples<uint16_t>(sw * sh, 0, 65535, 600);
  const Window windows[] = {{sw, sh, 600, 400, 10.3f, -7.1f, 400.0f, 266.0f},   // Q15, 1.5 times
                            {sw, sh, 900, 700, 3.3f, 9.1f, 200.0f, 160.0f},     // generic, 4.5 times
                            {sw, sh, 300, 256, -20.0f, 5.5f, 690.0f, 530.0f}};  // supersampled
  for (const Window& w : windows) {
    std::vector<uint16_t> ref(w.wd * w.hd, 4);
    omp_set_num_threads(1);
    RunShortLin(s.data(), ref, false, w, kVectorInScalarCode);
    for (const Options& opt : VectorForms())
      for (int threads : ThreadCounts::All()) {
        omp_set_num_threads(threads);
        std::vector<uint16_t> d(w.wd * w.hd, 4);
        RunShortLin(s.data(), d, false, w, opt);
        EXPECT_EQ(d, ref) << w.wd << " avx2 " << opt.avx2 << " threads " << threads;
      }
  }
}
