// The nearest-neighbour, area-averaging and colour kernels: every vector form on 1 to 8
// threads gives byte for byte what the scalar code gives, on random windows that enlarge,
// reduce, pan off the image and run past its edges.
#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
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

// The source is sw by sh pixels and the destination wd by hd. Origin ox, oy and extent ex, ey
// pick, in source pixels, the region mapped onto the destination.
struct Window {
  int sw, sh, wd, hd;
  float ox, oy, ex, ey;
};

// Random windows: small ones, and large ones whose lines are shared among threads.
std::vector<Window> Windows(float minZoom, float maxZoom, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> zoom(minZoom, maxZoom), pan(-0.3f, 0.3f);
  std::vector<Window> out;
  for (int i = 0; i < 16; ++i) {
    // Every fourth window is large, from 300 x 260 at i = 0 to 384 x 296 at i = 12; the small ones
    // run from 18 x 12 to 88 x 54.
    const bool big = i % 4 == 0;
    const int sw = big ? 300 + 7 * i : 13 + 5 * i, sh = big ? 260 + 3 * i : 9 + 3 * i;
    const float zx = zoom(rng), zy = zoom(rng);
    // Truncation could leave a single line: height 12 at zoom 0.15 gives 1.8, hence 1, which is
    // raised to 2.
    const int wd = std::max(2, static_cast<int>(sw * zx)), hd = std::max(2, static_cast<int>(sh * zy));
    // Taken from the truncated size, so the ratio of destination to extent stays the zoom drawn:
    // width 18 at 1.3 gives 23 pixels and an extent of about 17.7, not 18.
    const float ex = wd / zx, ey = hd / zy;
    // The origin lies up to 0.3 of the image size to either side of its corner, so a window may
    // start before the first pixel or end after the last. Braces evaluate left to right, which
    // fixes the order of the two draws.
    out.push_back({sw, sh, wd, hd, pan(rng) * sw, pan(rng) * sh, ex, ey});
  }
  return out;
}

using Kernel = std::function<TI_Rect(const TI_Raster& src, TI_Raster& dst, const Window& w, const Options& opt)>;

// Renders every window with the scalar code on one thread, then with each vector form on
// each thread count, and compares the destinations and rectangles.
void CompareForms(int bpp, bool interleaved, const std::vector<Window>& windows, const Kernel& kernel) {
  zoomtest::ThreadCounts restore;
  int index = 0;
  for (const Window& w : windows) {
    RasterPtr s(NewRaster(w.sw, w.sh, bpp, false, interleaved));
    auto fill = [&](uint8_t* p, size_t n) {
      auto v = RandomSamples<uint8_t>(n, 0, 255, 900 + index);
      std::copy(v.begin(), v.end(), p);
    };
    // Planar 24-bit data is an array of three plane pointers, each plane sw * sh bytes; every
    // other layout is one block of GetSize() bytes.
    if (bpp == 24 && !interleaved)
      for (int k = 0; k < 3; ++k) fill(static_cast<uint8_t**>(s->data)[k], static_cast<size_t>(w.sw) * w.sh);
    else
      fill(static_cast<uint8_t*>(s->data), static_cast<size_t>(s->GetSize()));
    auto render = [&](const Options& opt, TI_Rect* r) {
      RasterPtr d(NewRaster(w.wd, w.hd, bpp, false, interleaved));
      std::vector<uint8_t> bytes;
      if (bpp == 24 && !interleaved) {
        // A known background makes pixels the kernel leaves alone comparable too: a form that
        // skips or overwrites a pixel differently from the reference shows up as a byte
        // difference.
        for (int k = 0; k < 3; ++k) std::memset(static_cast<uint8_t**>(d->data)[k], 0x5A, static_cast<size_t>(w.wd) * w.hd);
        *r = kernel(*s, *d, w, opt);
        for (int k = 0; k < 3; ++k) {
          const uint8_t* p = static_cast<uint8_t**>(d->data)[k];
          bytes.insert(bytes.end(), p, p + static_cast<size_t>(w.wd) * w.hd);
        }
      } else {
        std::memset(d->data, 0x5A, static_cast<size_t>(d->GetSize()));
        *r = kernel(*s, *d, w, opt);
        bytes.assign(static_cast<uint8_t*>(d->data), static_cast<uint8_t*>(d->data) + d->GetSize());
      }
      return bytes;
    };
    // Set again for each window, because the loop below leaves its last thread count in force.
    omp_set_num_threads(1);
    TI_Rect refRect;
    const auto ref = render(zoomtest::kScalarCode, &refRect);
    for (const Options& opt : zoomtest::VectorForms())
      for (int threads : zoomtest::ThreadCounts::All()) {
        omp_set_num_threads(threads);
        TI_Rect r;
        // A failed ASSERT leaves only CompareForms, so the calling test still goes on to its next
        // depth or zoom range.
        ASSERT_EQ(render(opt, &r), ref) << "window " << index << " avx2 " << opt.avx2 << " threads " << threads;
        ASSERT_EQ(r, refRect) << index;
      }
    ++index;
  }
}

TI_Rect RasterKernel(void (*k)(TI_Raster*, TI_Raster*, const float*, const float*, TI_Rect*, const Options&),
                     const TI_Raster& s, TI_Raster& d, const Window& w, const Options& opt) {
  const float o[2] = {w.ox, w.oy}, e[2] = {w.ex, w.ey};
  TI_Rect r;
  // The kernels take a non-const source pointer, hence the cast.
  k(const_cast<TI_Raster*>(&s), &d, o, e, &r, opt);
  return r;
}

}  // namespace

TEST(ZoomVectorForms, NearestNeighbourOnEveryDepth) {
  // 8-bit reductions beyond 1 % average; 16-bit, planar 24-bit and 4-byte pixels pick.
  for (auto [lo, hi] : {std::pair{1.2f, 5.0f}, std::pair{0.992f, 1.0f}, std::pair{0.2f, 0.9f}}) {
    // One set of windows serves all four depths.
    const auto windows = Windows(lo, hi, 31);
    CompareForms(8, false, windows, [](const TI_Raster& s, TI_Raster& d, const Window& w, const Options& opt) {
      return RasterKernel(TI_ZoomImpl::NNZoom, s, d, w, opt);
    });
    CompareForms(16, false, windows, [](const TI_Raster& s, TI_Raster& d, const Window& w, const Options& opt) {
      return RasterKernel(TI_ZoomImpl::NNZoom, s, d, w, opt);
    });
    CompareForms(24, false, windows, [](const TI_Raster& s, TI_Raster& d, const Window& w, const Options& opt) {
      return RasterKernel(TI_ZoomImpl::NNZoom, s, d, w, opt);
    });
    CompareForms(32, true, windows, [](const TI_Raster& s, TI_Raster& d, const Window& w, const Options& opt) {
      // This kernel takes bare pixel pointers, one int per pixel, so the sizes are passed
      // separately.
      const int ss[2] = {w.sw, w.sh}, ds[2] = {w.wd, w.hd};
      const float o[2] = {w.ox, w.oy}, e[2] = {w.ex, w.ey};
      TI_Rect r;
      TI_ZoomImpl::FourCharNNZoom(static_cast<const int*>(s.data), static_cast<int*>(d.data), ss, ds, o, e, &r, opt);
      return r;
    });
  }
}

// The axes draw their zooms separately, so the range 0.6 to 1.6 can enlarge one axis while
// reducing the other.
TEST(ZoomVectorForms, FourChannelBilinearAndAreaAverage) {
  for (auto [lo, hi] : {std::pair{1.1f, 4.5f}, std::pair{0.15f, 0.9f}, std::pair{0.6f, 1.6f}})
    CompareForms(32, true, Windows(lo, hi, 32), [](const TI_Raster& s, TI_Raster& d, const Window& w, const Options& opt) {
      return RasterKernel(TI_ZoomImpl::RGBAZoom, s, d, w, opt);
    });
}

TEST(ZoomVectorForms, AreaAverageOfAKnownBlockOnEveryForm) {
  // A 6 x 3 reduction of a 12 x 6 image: each destination pixel is the mean of its 2 x 2
  // block, truncated, whatever form computes it.
  std::vector<uint8_t> s(12 * 6);
  // As 37 is odd, all 72 samples differ, and reading a wrong pixel changes the sum.
  for (int i = 0; i < 72; ++i) s[i] = static_cast<uint8_t>((i * 37) % 256);
  int ss[2] = {12, 6}, ds[2] = {6, 3};
  const float o[2] = {0, 0}, e[2] = {12, 6};
  for (const Options& opt : zoomtest::VectorForms()) {
    std::vector<uint8_t> d(18, 0);
    TI_Rect r;
    TI_ZoomImpl::CharNNZoom(s.data(), d.data(), ss, ds, 0, o, e, &r, opt);
    EXPECT_EQ(r, TI_Rect(0, 0, 6, 3));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 6; ++x) {
        // For x = 1, y = 0 the samples 74, 111, 6 and 43 add up to 234, and 234 / 4 gives 58,
        // where rounding would give 59.
        const int sum = s[2 * y * 12 + 2 * x] + s[2 * y * 12 + 2 * x + 1] + s[(2 * y + 1) * 12 + 2 * x] +
                        s[(2 * y + 1) * 12 + 2 * x + 1];
        EXPECT_EQ(d[y * 6 + x], sum / 4) << x << "," << y;
      }
  }
}
