// Colour zooms: planar 24-bit plane by plane, interleaved 32-bit bilinear and centred area
// average.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Rect.h>
#include "TI_ZoomKernels.h"
#include "ZoomTestSupport.h"

using zoomtest::NewRaster;
using zoomtest::RandomSamples;

namespace {

using RasterPtr = std::unique_ptr<TI_Raster>;

RasterPtr RandomRGBA(int w, int h, unsigned seed) {
  RasterPtr r(NewRaster(w, h, 32));
  auto v = RandomSamples<uint8_t>(static_cast<size_t>(w) * h * 4, 0, 255, seed);
  std::copy(v.begin(), v.end(), static_cast<uint8_t*>(r->data));
  return r;
}

const uint8_t* Px(const TI_Raster& r, int x, int y) {
  return static_cast<const uint8_t*>(r.data) + (static_cast<size_t>(y) * r.width + x) * 4;
}

}  // namespace

TEST(ZoomColour, FourChannelBilinearInterpolatesEachChannelAndClearsTheRest) {
  // Two pixels interpolated channel by channel, alpha included.
  std::vector<uint8_t> src = {0, 100, 200, 255, 200, 100, 0, 0,  //
                              0, 100, 200, 255, 200, 100, 0, 0};
  int ss[2] = {2, 2}, ds[2] = {8, 4};
  // The window is twice as wide as the image: zero left and right of it.
  float o[2] = {-1.0f, 0.0f}, e[2] = {4.0f, 2.0f};
  std::vector<uint8_t> dst(8 * 4 * 4, 0xCC);
  TI_Rect r;
  TI_4CharLinZoom(src.data(), dst.data(), ss, ds, 0, o, e, &r);
  EXPECT_EQ(r, TI_Rect(2, 0, 4, 4));
  for (int y = 0; y < 4; ++y) {
    for (int x : {0, 1, 6, 7})
      for (int c = 0; c < 4; ++c) ASSERT_EQ(dst[(y * 8 + x) * 4 + c], 0) << x;
    // Column 2 lies left of the first centre, column 5 right of the last (full weight).
    EXPECT_EQ(dst[(y * 8 + 2) * 4 + 0], 0);
    EXPECT_EQ(dst[(y * 8 + 2) * 4 + 3], 255);
    EXPECT_EQ(dst[(y * 8 + 5) * 4 + 0], (200 * 255) >> 8);
    EXPECT_EQ(dst[(y * 8 + 5) * 4 + 3], 255 + ((-255 * 255) >> 8));
    // Column 3 sits a quarter of the way: weight trunc(0.25 * 255.99) = 63.
    EXPECT_EQ(dst[(y * 8 + 3) * 4 + 0], (200 * 63) >> 8);
    EXPECT_EQ(dst[(y * 8 + 3) * 4 + 2], 200 + ((-200 * 63) >> 8));
  }
  // Lines the image does not cover are cleared whole.
  float o2[2] = {0.0f, -1.0f}, e2[2] = {2.0f, 4.0f};
  std::fill(dst.begin(), dst.end(), 0xCC);
  TI_4CharLinZoom(src.data(), dst.data(), ss, ds, 0, o2, e2, &r);
  EXPECT_EQ(r, TI_Rect(0, 1, 8, 2));
  for (int y : {0, 3})
    for (int i = 0; i < 32; ++i) ASSERT_EQ(dst[y * 32 + i], 0);
}

TEST(ZoomColour, ReducedInOneDirectionOnlyIsBilinear) {
  RasterPtr s = RandomRGBA(40, 10, 31), a(NewRaster(20, 30, 32));
  std::vector<uint8_t> b(20 * 30 * 4, 0);
  float o[2] = {0, 0}, e[2] = {40, 10};
  TI_Rect ra, rb;
  TI_RGBAZoom(s.get(), a.get(), o, e, &ra);
  int ss[2] = {40, 10}, ds[2] = {20, 30};
  TI_4CharLinZoom(static_cast<uint8_t*>(s->data), b.data(), ss, ds, 160, o, e, &rb);
  EXPECT_EQ(ra, rb);
  EXPECT_EQ(0, std::memcmp(a->data, b.data(), b.size()));
}

TEST(ZoomColour, AreaAverageCentresTheWholeImageWhateverThePan) {
  // 40 x 20 reduced by 2 (the window's scale) into 30 x 16: a 20 x 10 result centred at
  // (5, 3); the pan of the window plays no part.
  RasterPtr s(NewRaster(40, 20, 32));
  for (int i = 0; i < 40 * 20; ++i) static_cast<uint32_t*>(s->data)[i] = 0x80402010u;
  for (float ox : {0.0f, 7.5f}) {
    RasterPtr d(NewRaster(30, 16, 32));
    std::memset(d->data, 0xEE, 30 * 16 * 4);
    float o[2] = {ox, -3.0f}, e[2] = {60.0f, 32.0f};
    TI_Rect r;
    TI_RGBAZoom(s.get(), d.get(), o, e, &r);
    EXPECT_EQ(r, TI_Rect(5, 3, 20, 10));
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 30; ++x) {
        const uint32_t v = *reinterpret_cast<const uint32_t*>(Px(*d, x, y));
        ASSERT_EQ(v, r.PointInRect(x, y) ? 0x80402010u : 0u) << x << "," << y;
      }
  }
}

TEST(ZoomColour, AreaAverageIsTheMeanOfEachBlockPerChannel) {
  RasterPtr s = RandomRGBA(32, 32, 32), d(NewRaster(16, 16, 32));
  float o[2] = {0, 0}, e[2] = {32, 32};
  TI_Rect r;
  TI_RGBAZoom(s.get(), d.get(), o, e, &r);
  EXPECT_EQ(r, TI_Rect(0, 0, 16, 16));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      for (int c = 0; c < 4; ++c) {
        const int sum = Px(*s, 2 * x, 2 * y)[c] + Px(*s, 2 * x + 1, 2 * y)[c] + Px(*s, 2 * x, 2 * y + 1)[c] +
                        Px(*s, 2 * x + 1, 2 * y + 1)[c];
        ASSERT_EQ(Px(*d, x, y)[c], sum / 4);
      }
  // A strong reduction keeps a uniform colour (the sums do not overflow).
  RasterPtr big(NewRaster(1200, 1000, 32)), small(NewRaster(20, 20, 32));
  for (int i = 0; i < 1200 * 1000; ++i) static_cast<uint32_t*>(big->data)[i] = 0xFFFEFDFCu;
  float e2[2] = {1200, 1200};
  TI_RGBAZoom(big.get(), small.get(), o, e2, &r);
  EXPECT_EQ(r.width, 20);
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(*reinterpret_cast<const uint32_t*>(Px(*small, x, y)), 0xFFFEFDFCu);
}

TEST(ZoomColour, PlanarImageAtScaleOneIsCopiedPlaneByPlane) {
  RasterPtr s(NewRaster(9, 7, 24, false, false)), d(NewRaster(9, 7, 24, false, false));
  for (int k = 0; k < 3; ++k) {
    auto v = RandomSamples<uint8_t>(63, 0, 255, 40 + k);
    std::copy(v.begin(), v.end(), static_cast<uint8_t**>(s->data)[k]);
  }
  int ss[2] = {9, 7};
  float o[2] = {0, 0}, e[2] = {9, 7};
  TI_Rect r;
  TI_RGBZoom(static_cast<uint8_t**>(s->data), static_cast<uint8_t**>(d->data), ss, ss, 0, o, e, &r);
  EXPECT_EQ(r, TI_Rect(0, 0, 9, 7));
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(0, std::memcmp(static_cast<uint8_t**>(s->data)[k], static_cast<uint8_t**>(d->data)[k], 63));
}
