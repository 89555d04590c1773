// Non-finite geometry: the zoom kernels, the high-level zoom, the screen rectangle and the
// spline parameters refuse NaN and infinities with their failure result instead of
// converting them to indices or sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_HighLevelZoom.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Rect.h>
#include <rastercore/TI_ScreenTransforms.h>
#include <rastercore/TI_Spline.h>
#include <rastercore/TI_ZoomParams.h>
#include "TI_ZoomKernels.h"
#include "ZoomTestSupport.h"

using zoomtest::NewRaster;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using RasterPtr = std::unique_ptr<TI_Raster>;

// A kernel run on a 32 x 32 source into a 16 x 16 destination filled with 0x5A bytes.
struct KernelCase {
  const char* name;
  int bpp;
  bool isSigned;
  TI_Rect failure;  // what the kernel reports when it writes nothing
  bool clears;      // the kernel clears what the image does not cover
  // All kernels run through this one signature: source, destination, origin, extent and the
  // rectangle to report.
  std::function<void(TI_Raster*, TI_Raster*, float*, float*, TI_Rect*)> run;
};

std::vector<KernelCase> Kernels() {
  // The kernels do not agree on how they report that nothing was drawn: some give a unit rectangle
  // at (-1, -1), others an empty one. A caller has to know which one it uses.
  const TI_Rect none(-1, -1, 1, 1), empty(0, 0, 0, 0);
  // Adapts a kernel that takes raw pixels and size arrays to the raster signature. The kernel is
  // captured by value because the returned function outlives this call.
  auto raw8 = [](auto kernel) {
    return [kernel](TI_Raster* s, TI_Raster* d, float* o, float* e, TI_Rect* r) {
      int ss[2] = {s->width, s->height}, ds[2] = {d->width, d->height};
      kernel(static_cast<unsigned char*>(s->data), static_cast<unsigned char*>(d->data), ss, ds, 0, o, e, r);
    };
  };
  return {
      {"CharLinZoom", 8, false, none, false, raw8(TI_CharLinZoom)},
      {"CharNNZoom", 8, false, none, false, raw8(TI_CharNNZoom)},
      {"NNZoom 16", 16, false, none, false, TI_NNZoom},
      {"ShortLinZoom", 16, false, empty, false, TI_LinZoom},
      {"ShortLinZoom signed", 16, true, empty, false, TI_LinZoom},
      {"CubZoom 8", 8, false, empty, false, TI_CubZoom},
      {"CubZoom 16", 16, false, empty, false, TI_CubZoom},
      {"4CharNNZoom", 32, false, none, false,
       [](TI_Raster* s, TI_Raster* d, float* o, float* e, TI_Rect* r) {
         int ss[2] = {s->width, s->height}, ds[2] = {d->width, d->height};
         TI_4CharNNZoom(static_cast<int*>(s->data), static_cast<int*>(d->data), ss, ds, 0, o, e, r);
       }},
      {"RGBAZoom", 32, false, none, true, TI_RGBAZoom},
  };
}

}  // namespace

TEST(NonFiniteGeometry, ZoomKernelsRefuseNonFiniteWindows) {
  // Origins and extents at scale 1 (where the 8-bit kernel copies with an integer offset),
  // enlarging and reducing, each with one non-finite number.
  struct Window {
    float o[2], e[2];
  } windows[] = {
      {{kNaN, 0}, {16, 16}},   {{0, kNaN}, {16, 16}},  {{kInf, 0}, {16, 16}},   {{0, -kInf}, {16, 16}},
      {{0, 0}, {kInf, 16}},    {{0, 0}, {16, kInf}},   {{0, 0}, {kInf, kInf}},  {{0, 0}, {kNaN, 8}},
      {{0, 0}, {8, -kInf}},    {{-kInf, 2}, {8, 8}},   {{kNaN, kNaN}, {kNaN, kNaN}},
  };
  for (const KernelCase& k : Kernels()) {
    RasterPtr s(NewRaster(32, 32, k.bpp, k.isSigned));
    // The source byte differs from both the destination's fill and zero, so any copied pixel
    // shows.
    std::memset(s->data, 0x33, static_cast<size_t>(s->GetSize()));
    for (const Window& w : windows) {
      // Each window gets a fresh destination, so a stray write cannot be hidden by, or blamed on,
      // another case.
      RasterPtr d(NewRaster(16, 16, k.bpp, k.isSigned));
      const size_t bytes = static_cast<size_t>(d->GetSize());
      std::memset(d->data, 0x5A, bytes);
      float o[2] = {w.o[0], w.o[1]}, e[2] = {w.e[0], w.e[1]};
      // The starting value matches neither failure rectangle, so a kernel that returns without
      // setting its result fails.
      TI_Rect r(7, 7, 7, 7);
      k.run(s.get(), d.get(), o, e, &r);
      const std::string what = std::string(k.name) + " at " + std::to_string(w.o[0]) + "," +
                               std::to_string(w.o[1]) + " " + std::to_string(w.e[0]) + "x" + std::to_string(w.e[1]);
      EXPECT_EQ(r, k.failure) << what;
      const uint8_t* p = static_cast<const uint8_t*>(d->data);
      // The whole buffer is compared, not just the reported rectangle. The one kernel that clears
      // must leave zeros everywhere; the others must leave every byte alone.
      for (size_t i = 0; i < bytes; ++i) ASSERT_EQ(p[i], k.clears ? 0 : 0x5A) << what << " byte " << i;
    }
  }
}

TEST(NonFiniteGeometry, SixteenBitReductionOfAnInfiniteOrHugeWindowAllocatesNothingLarge) {
  // An infinite extent once recursed into ever larger temporary rasters; a huge finite one
  // reduces to margins cut away and reports an empty or small result.
  std::vector<uint16_t> src(64 * 64, 1000), dst(20 * 20, 7);
  int ss[2] = {64, 64}, ds[2] = {20, 20};
  // The value 3e38 is just below the largest float, so doubling it already overflows to infinity.
  for (float ex : {kInf, 1e30f, 3e38f}) {
    float o[2] = {0, 0}, e[2] = {ex, ex};
    TI_Rect r(1, 1, 1, 1);
    TI_ShortLinZoom(reinterpret_cast<short*>(src.data()), reinterpret_cast<short*>(dst.data()), false, ss, ds, 0, o,
                    e, &r);
    if (ex == kInf) {
      EXPECT_EQ(r, TI_Rect(0, 0, 0, 0));
    }
    // With an extent of 1e30 over 20 pixels, one output pixel spans 5e28 source pixels. The whole
    // image fits into a single output column at most.
    EXPECT_LE(r.width, 1) << ex;
    // Pixels outside the reported rectangle must keep their fill, so the rectangle cannot
    // understate what was written.
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x)
        if (!r.PointInRect(x, y)) {
          ASSERT_EQ(dst[y * 20 + x], 7) << ex;
        }
  }
}

TEST(NonFiniteGeometry, BicubicWindowFarAboveTheImageSkipsEveryRow) {
  RasterPtr s(NewRaster(16, 16, 16)), d(NewRaster(40, 40, 16));
  std::fill_n(static_cast<uint16_t*>(d->data), 40 * 40, 9);
  // A row advances by 16 / 40 = 0.4, which vanishes next to -1e30 in float, so every row stays far
  // above the image. Such a value is also out of range for a conversion to int.
  float o[2] = {0.0f, -1e30f}, e[2] = {16.0f, 16.0f};
  TI_Rect r;
  TI_CubZoom(s.get(), d.get(), o, e, &r);
  EXPECT_EQ(r, TI_Rect(0, 0, 0, 0));
  for (int i = 0; i < 40 * 40; ++i) ASSERT_EQ(static_cast<uint16_t*>(d->data)[i], 9);
}

TEST(NonFiniteGeometry, HighLevelZoomWithNonFiniteZoomOrPanShowsNothing) {
  for (int bpp : {8, 16, 24, 32}) {
    RasterPtr I(NewRaster(20, 20, bpp, false, false)), O(NewRaster(30, 30, bpp, false, false));
    struct View {
      // A zoom of 0 is finite, but it has no usable inverse and is expected to give the same empty
      // result.
      float zoom, panX, panY;
    } views[] = {{kNaN, 0, 0}, {kInf, 0, 0}, {0.0f, 0, 0}, {1, kNaN, 0}, {1, 0, -kInf}};
    for (const View& v : views) {
      TI_ZoomParams p;
      p.SetZoomFactor(v.zoom);
      p.SetPan(v.panX, v.panY);
      // A leftover rectangle from an earlier draw must be replaced, or the caller would believe an
      // image is on screen.
      p.imageRect = TI_Rect(1, 2, 3, 4);
      for (int interpolation : {0, 1, 3}) {
        TI_HighLevelZoom(I.get(), O.get(), &p, interpolation);
        EXPECT_EQ(p.imageRect, TI_Rect(0, 0, 0, 0)) << bpp << " zoom " << v.zoom << " pan " << v.panX << "," << v.panY;
      }
    }
  }
  // A 1-bit image under a non-finite view leaves the output mask clear.
  RasterPtr I1(NewRaster(64, 64, 1)), O1(NewRaster(64, 64, 1));
  // Both masks start with all bits set, so zeros at the end prove that the output was cleared,
  // neither skipped nor filled from the input.
  std::memset(I1->data, 0xFF, static_cast<size_t>(I1->GetSize()));
  std::memset(O1->data, 0xFF, static_cast<size_t>(O1->GetSize()));
  TI_ZoomParams p;
  p.SetZoomFactor(kNaN);
  TI_HighLevelZoom(I1.get(), O1.get(), &p, 0);
  const uint8_t* bits = static_cast<const uint8_t*>(O1->data);
  for (int i = 0; i < O1->GetSize(); ++i) ASSERT_EQ(bits[i], 0) << i;
}

TEST(NonFiniteGeometry, ScreenImageRectangleOfNonFiniteOrHugeMatrices) {
  RasterPtr I(NewRaster(100, 50, 8)), O(NewRaster(40, 30, 8));
  TI_Rect r(1, 1, 1, 1);
  TI_Mat nan;
  // A single bad element is enough to make the result empty.
  nan.m0 = kNaN;
  TI_CalcScreenImageRect(I.get(), O.get(), nan, &r);
  EXPECT_EQ(r, TI_Rect(0, 0, 0, 0));
  // A scale of 1e20 maps the image far beyond the output: the whole output is covered.
  TI_Mat huge(1e20f, 1e20f, 1.0f);
  // Column 10 lands on 0 and column 100 on 9e21, so the image reaches past the output on both
  // sides. These values have to be limited to the output before they become integers.
  huge.m12 = -1e21f;
  huge.m13 = -1e21f;
  TI_CalcScreenImageRect(I.get(), O.get(), huge, &r);
  EXPECT_EQ(r, TI_Rect(0, 0, 40, 30));
}

TEST(NonFiniteGeometry, SplineParametersThatAreNotNumbersCountAsTheStart) {
  std::vector<float> pts;
  // The points lie on the line (i, 2i, 0), from x = 0 to x = 6, so both ends are easy to
  // recognise.
  for (int i = 0; i < 7; ++i) pts.insert(pts.end(), {static_cast<float>(i), 2.0f * i, 0.0f});
  TI_BSpline b(pts.data(), 7);
  const TI_3Vec start = b.GetValue(0.0f);
  for (float t : {kNaN, -kInf}) {
    const TI_3Vec v = b.GetValue(t);
    EXPECT_EQ(v.x, start.x);
    EXPECT_EQ(v.y, start.y);
    const TI_3Vec d = b.GetTangent(t), d0 = b.GetTangent(0.0f);
    EXPECT_EQ(d.x, d0.x);
    EXPECT_EQ(d.y, d0.y);
  }
  // Positive infinity is the exception: it counts as the end, where x is 6, while NaN and negative
  // infinity count as the start.
  EXPECT_NEAR(b.GetValue(kInf).x, 6.0f, 1e-4);
  b.SetAngle(1.0f);
  // An angle that is not finite is ignored and the last good one stays. Adding infinity below must
  // not spoil it either, since no later change could bring it back.
  b.SetAngle(kNaN);
  EXPECT_EQ(b.GetAngle(), 1.0f);
  b.ChangeAngle(kInf);
  EXPECT_EQ(b.GetAngle(), 1.0f);

  // The other spline class has to treat NaN in the same way, for the value as well as the tangent.
  TI_Spline s;
  for (int i = 0; i < 4; ++i) s.AddVertex(10.0f * i, 5.0f * i, 0.0f);
  const TI_3Vec first = s.GetValue(0.0f);
  const TI_3Vec v = s.GetValue(kNaN);
  EXPECT_EQ(v.x, first.x);
  EXPECT_EQ(v.y, first.y);
  EXPECT_EQ(s.GetTangent(kNaN).x, s.GetTangent(0.0f).x);
}
