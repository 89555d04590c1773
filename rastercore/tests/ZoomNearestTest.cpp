// Nearest-neighbour kernels and the 8-bit area average.
#include <gtest/gtest.h>

#include <memory>

#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Rect.h>
#include "TI_ZoomKernels.h"
#include "ZoomTestSupport.h"

using zoomtest::NewRaster;
using zoomtest::RandomSamples;

namespace {

// Runs TI_CharNNZoom on plain vectors and hands back the rectangle it reports. The window starts
// at (ox, oy) in source pixels and spans (ex, ey), so column x of the output has its centre at ox
// + (x + 0.5) * ex / wd. The line argument is the source's bytes per line; with the default 0 the
// callers pass lines packed at sw bytes.
TI_Rect CharNN(std::vector<uint8_t>& src, int sw, int sh, std::vector<uint8_t>& dst, int wd, int hd, float ox,
               float oy, float ex, float ey, int line = 0) {
  int ss[2] = {sw, sh}, ds[2] = {wd, hd};
  float o[2] = {ox, oy}, e[2] = {ex, ey};
  TI_Rect r;
  TI_CharNNZoom(src.data(), dst.data(), ss, ds, line, o, e, &r);
  return r;
}

}  // namespace

TEST(ZoomNearest, WholeWindowAtSameSizeCopies) {
  auto src = RandomSamples<uint8_t>(13 * 7, 0, 255, 1);
  std::vector<uint8_t> dst(13 * 7, 0);
  // The step is 1 and the centres lie at 0.5, 1.5, ..., which truncate to 0, 1, ...; with random
  // samples a shift by one pixel would show.
  const TI_Rect r = CharNN(src, 13, 7, dst, 13, 7, 0, 0, 13, 7);
  EXPECT_EQ(dst, src);
  EXPECT_EQ(r, TI_Rect(0, 0, 13, 7));
}

TEST(ZoomNearest, PicksThePixelUnderEachCentreAndTruncatesTowardZero) {
  // 4 x 1 source shown in 8 columns from x = -1: centres at -0.75, -0.25, 0.25, ... 2.75.
  std::vector<uint8_t> src = {10, 20, 30, 40, 11, 21, 31, 41};
  std::vector<uint8_t> dst(8 * 2, 99);
  const TI_Rect r = CharNN(src, 4, 2, dst, 8, 2, -1.0f, 0.0f, 4.0f, 2.0f);
  // Centres in (-1, 0) still take column 0.
  EXPECT_EQ(std::vector<uint8_t>(dst.begin(), dst.begin() + 8), (std::vector<uint8_t>{10, 10, 10, 10, 20, 20, 30, 30}));
  EXPECT_EQ(r, TI_Rect(0, 0, 8, 2));
  // A window whose centres start below -1 leaves those columns alone.
  std::fill(dst.begin(), dst.end(), 99);
  // The step is 8 / 8 = 1, so the centres run -2.5, -1.5, -0.5, 0.5, ... 4.5. The first two and
  // the last fall outside the four columns and keep 99, and the reported rectangle starts at
  // column 2 with width 5.
  const TI_Rect r2 = CharNN(src, 4, 2, dst, 8, 2, -3.0f, 0.0f, 8.0f, 2.0f);
  EXPECT_EQ(std::vector<uint8_t>(dst.begin(), dst.begin() + 8), (std::vector<uint8_t>{99, 99, 10, 10, 20, 30, 40, 99}));
  EXPECT_EQ(r2, TI_Rect(2, 0, 5, 2));
}

TEST(ZoomNearest, ReductionsJustAboveOnePercentAverage) {
  // Alternating columns 0 / 200: nearest neighbour keeps pure values, averaging mixes them.
  const int sw = 200, sh = 200;
  std::vector<uint8_t> src(sw * sh);
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x) src[y * sw + x] = (x & 1) ? 200 : 0;
  for (float scale : {1.005f, 1.02f}) {
    // The window is built from the truncated size times the scale, so the step stays exactly at
    // the scale: 200 / 1.005 gives 199 columns and a window of 199.995. Passing 200 instead would
    // make the step 200 / 199, not the ratio under test.
    const int wd = static_cast<int>(sw / scale), hd = static_cast<int>(sh / scale);
    std::vector<uint8_t> dst(wd * hd, 0);
    CharNN(src, sw, sh, dst, wd, hd, 0, 0, wd * scale, hd * scale);
    int mixed = 0;
    for (uint8_t v : dst) mixed += (v != 0 && v != 200);
    // The two scales sit on either side of the switch from sampling to averaging: at 1.005 the
    // pixels remain 0 or 200, at 1.02 more than half of them are blends.
    if (scale < 1.01f)
      EXPECT_EQ(mixed, 0) << scale;
    else
      EXPECT_GT(mixed, wd * hd / 2) << scale;
  }
}

TEST(ZoomNearest, SixteenBitReductionSamplesAndNeverAverages) {
  std::unique_ptr<TI_Raster> src(NewRaster(64, 64, 16)), dst(NewRaster(16, 16, 16));
  auto* s = zoomtest::Samples<uint16_t>(src.get());
  for (int i = 0; i < 64 * 64; ++i) s[i] = static_cast<uint16_t>(i * 7);
  float o[2] = {0, 0}, e[2] = {64, 64};
  TI_Rect r;
  TI_NNZoom(src.get(), dst.get(), o, e, &r);
  const auto* d = zoomtest::Samples<uint16_t>(dst.get());
  // The step is 64 / 16 = 4, so the centre of column x is 4 * (x + 0.5) = 4x + 2, and likewise for
  // lines. The source values are all different (the largest is 4095 * 7 = 28665), so a neighbour
  // or a block mean would not match.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(d[y * 16 + x], s[(4 * y + 2) * 64 + 4 * x + 2]);
  EXPECT_EQ(r, TI_Rect(0, 0, 16, 16));
}

TEST(ZoomNearest, AveragingAConstantKeepsItEvenForStrongReductions) {
  struct Case {
    int sw, wd;
    int value;
  } cases[] = {{64, 32, 255}, {90, 30, 200}, {300, 37, 123}, {2000, 40, 255}, {4000, 20, 77}};
  for (const Case& c : cases) {
    std::vector<uint8_t> src(static_cast<size_t>(c.sw) * c.sw, static_cast<uint8_t>(c.value));
    std::vector<uint8_t> dst(static_cast<size_t>(c.wd) * c.wd, 0);
    const TI_Rect r = CharNN(src, c.sw, c.sw, dst, c.wd, c.wd, 0, 0, static_cast<float>(c.sw), static_cast<float>(c.sw));
    EXPECT_EQ(r, TI_Rect(0, 0, c.wd, c.wd)) << c.sw;
    for (uint8_t v : dst) {
      ASSERT_LE(v, c.value) << c.sw << " -> " << c.wd;
      // Rounding may lose one grey level but must not gain one. For the value 255 the upper check
      // cannot fail in a byte; a sum that ran over would wrap to a small number and be caught
      // here.
      ASSERT_GE(v, c.value - 1) << c.sw << " -> " << c.wd;
    }
  }
}

TEST(ZoomNearest, AveragingMatchesTheMeanOfAnAlignedBlock) {
  // Reduction by exactly 2: every destination pixel is the mean of its 2 x 2 block.
  auto src = RandomSamples<uint8_t>(40 * 40, 0, 255, 5);
  std::vector<uint8_t> dst(20 * 20, 0);
  CharNN(src, 40, 40, dst, 20, 20, 0, 0, 40, 40);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const int sum = src[2 * y * 40 + 2 * x] + src[2 * y * 40 + 2 * x + 1] + src[(2 * y + 1) * 40 + 2 * x] +
                      src[(2 * y + 1) * 40 + 2 * x + 1];
      // The mean is rounded down: a block summing to 1023 - 4 = 1019 must give 254, not 255.
      ASSERT_EQ(dst[y * 20 + x], sum / 4) << x << "," << y;
    }
}

TEST(ZoomNearest, AveragingReportsTheCoveredRectangleAndWritesWholeLines) {
  // The 40 x 40 image reduced by 2 covers 20 x 20 pixels in the middle of a 40 x 30 output.
  std::vector<uint8_t> src(40 * 40, 90);
  std::vector<uint8_t> dst(40 * 30, 7);
  // The window of 80 x 60 over 40 x 30 pixels is a step of 2 both ways. Image column 0 lands at 20
  // / 2 = 10 and the right edge at 60 / 2 = 30; the lines run from 10 / 2 = 5 to 50 / 2 = 25.
  const TI_Rect r = CharNN(src, 40, 40, dst, 40, 30, -20.0f, -10.0f, 80.0f, 60.0f);
  EXPECT_EQ(r, TI_Rect(10, 5, 20, 20));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool inside = y >= 5 && y < 25 && x >= 10 && x < 30;
      // Lines that meet the image are written over their full width, with 0 beside it, while lines
      // above and below keep the earlier 7. A caller that wants another border colour has to fill
      // it after the zoom.
      const bool lineWritten = y >= 5 && y < 25;
      const int expect = inside ? 90 : (lineWritten ? 0 : 7);
      ASSERT_EQ(dst[y * 40 + x], expect) << x << "," << y;
    }
}

TEST(ZoomNearest, LineBytesOfTheSourceAreHonoured) {
  // A 5 x 3 image in lines of 8 bytes.
  std::vector<uint8_t> src(8 * 3, 0xEE);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) src[y * 8 + x] = static_cast<uint8_t>(10 * y + x);
  std::vector<uint8_t> dst(5 * 3, 0);
  CharNN(src, 5, 3, dst, 5, 3, 0, 0, 5, 3, 8);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(dst[y * 5 + x], 10 * y + x);
}

TEST(ZoomNearest, FourBytePixelsAndRasterDispatch) {
  std::vector<int> src = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::vector<int> dst(6 * 6, 0);
  int ss[2] = {3, 3}, ds[2] = {6, 6};
  float o[2] = {0, 0}, e[2] = {3, 3};
  TI_Rect r;
  // With a step of 0.5 the last column's centre is 2.75, which picks column 2: hence 3 at the end
  // of the first line and 9 in the last corner.
  TI_4CharNNZoom(src.data(), dst.data(), ss, ds, 0, o, e, &r);
  EXPECT_EQ(dst[0], 1);
  EXPECT_EQ(dst[5], 3);
  EXPECT_EQ(dst[35], 9);
  EXPECT_EQ(r, TI_Rect(0, 0, 6, 6));

  // An interleaved 32-bit destination is not touched by TI_NNZoom, nor its rectangle.
  std::unique_ptr<TI_Raster> s32(NewRaster(4, 4, 32)), d32(NewRaster(8, 8, 32));
  std::memset(s32->data, 0x11, 64);
  std::memset(d32->data, 0x5A, 256);
  TI_Rect untouched(1, 2, 3, 4);
  float e4[2] = {4, 4};
  TI_NNZoom(s32.get(), d32.get(), o, e4, &untouched);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(static_cast<uint8_t*>(d32->data)[i], 0x5A);
  EXPECT_EQ(untouched, TI_Rect(1, 2, 3, 4));

  // A planar 24-bit destination is zoomed plane by plane.
  std::unique_ptr<TI_Raster> s24(NewRaster(2, 2, 24, false, false)), d24(NewRaster(4, 4, 24, false, false));
  // The planes hold 10, 11 and 12, so a plane zoomed into the wrong place would be noticed.
  for (int k = 0; k < 3; ++k) std::memset(static_cast<uint8_t**>(s24->data)[k], 10 + k, 4);
  float e2[2] = {2, 2};
  TI_NNZoom(s24.get(), d24.get(), o, e2, &r);
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 16; ++i) ASSERT_EQ(static_cast<uint8_t**>(d24->data)[k][i], 10 + k);
  EXPECT_EQ(r, TI_Rect(0, 0, 4, 4));
}
