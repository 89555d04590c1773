// The high-level zoom: every depth in every orientation against the screen transform, the
// window choices (zoom, stretch, kept visible area), the reported image rectangle and the
// pixel moves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <rastercore/TI_HighLevelZoom.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Rect.h>
#include <rastercore/TI_ScreenTransforms.h>
#include <rastercore/TI_ZoomParams.h>
#include "ZoomTestSupport.h"

using zoomtest::NewRaster;

namespace {

using RasterPtr = std::unique_ptr<TI_Raster>;

// A distinct value per pixel; the last column repeats the one before it and the last line
// the one before it, so that every kernel reproduces pixels exactly at scale 1.
uint32_t Value(int x, int y, int w, int h) {
  if (x == w - 1) x = w - 2;
  if (y == h - 1) y = h - 2;
  return static_cast<uint32_t>(x + 1 + 37 * y);
}

RasterPtr Image(int w, int h, int bpp) {
  RasterPtr r(NewRaster(w, h, bpp, false, false));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t v = Value(x, y, w, h);
      const size_t i = static_cast<size_t>(y) * w + x;
      switch (bpp) {
        case 8: static_cast<uint8_t*>(r->data)[i] = static_cast<uint8_t>(v); break;
        case 16: static_cast<uint16_t*>(r->data)[i] = static_cast<uint16_t>(v * 97); break;
        case 24:
          for (int k = 0; k < 3; ++k) static_cast<uint8_t**>(r->data)[k][i] = static_cast<uint8_t>(v + 50 * k);
          break;
        case 32: static_cast<uint32_t*>(r->data)[i] = (v & 0xFF) * 0x01010101u ^ 0x00FF0000u; break;
      }
    }
  return r;
}

uint32_t Pixel(const TI_Raster& r, int x, int y) {
  const size_t i = static_cast<size_t>(y) * r.width + x;
  switch (r.bitsPerPixel) {
    case 8: return static_cast<const uint8_t*>(r.data)[i];
    case 16: return static_cast<const uint16_t*>(r.data)[i];
    case 24: {
      uint32_t v = 0;
      for (int k = 0; k < 3; ++k) v |= uint32_t(static_cast<uint8_t* const*>(r.data)[k][i]) << (8 * k);
      return v;
    }
    default: return static_cast<const uint32_t*>(r.data)[i];
  }
}

void Map(const TI_Mat& m, float x, float y, float* ox, float* oy) {
  *ox = x * m.m0 + y * m.m4 + m.m12;
  *oy = x * m.m1 + y * m.m5 + m.m13;
}

}  // namespace

TEST(ZoomHighLevel, EveryDepthInEveryOrientationFollowsTheScreenTransform) {
  for (int bpp : {8, 16, 24, 32}) {
    for (int code : {TI_ZOOM_NEAREST, TI_ZOOM_BILINEAR, TI_ZOOM_BICUBIC}) {
      if (bpp >= 24 && code != TI_ZOOM_BILINEAR) continue;  // colour kernels ignore the code
      for (int orient = 0; orient < 8; ++orient) {
        // A 24 x 12 image at scale 1 in a 20 x 16 output, panned by whole pixels.
        RasterPtr I = Image(24, 12, bpp), O(NewRaster(20, 16, bpp, false, false));
        TI_ZoomParams p;
        p.SetRotation(orient & 4);
        p.SetFlip(orient & 2, orient & 1);
        p.SetPan(3.0f / 24.0f, -2.0f / 12.0f);
        // Zoom 1 shows the image at its fit scale; ask for scale 1 instead.
        const float fit = std::min(20.0f / 24.0f, 16.0f / 12.0f);
        p.SetZoomFactor(1.0f / fit);
        TI_HighLevelZoom(I.get(), O.get(), &p, code);

        const TI_Mat s2i = TI_Screen2ImageTrans(I.get(), O.get(), &p);
        TI_Rect expectRect;
        TI_CalcScreenImageRect(I.get(), O.get(), TI_Image2ScreenTrans(I.get(), O.get(), &p), &expectRect);
        const TI_Rect& r = p.imageRect;
        if (code == TI_ZOOM_NEAREST) {
          // Nearest neighbour truncates toward zero: centres in (-1, 0) still pick pixel 0, so
          // one more line or column may be reported on the side of the image's top or left
          // edge, wherever the orientation puts it.
          const int dl = expectRect.x - r.x, dt = expectRect.y - r.y;
          const int dr = r.x + r.width - expectRect.x - expectRect.width;
          const int db = r.y + r.height - expectRect.y - expectRect.height;
          for (int d : {dl, dt, dr, db}) EXPECT_TRUE(d == 0 || d == 1) << bpp << " orientation " << orient;
        } else {
          EXPECT_EQ(r, expectRect) << bpp << " code " << code << " orientation " << orient;
        }
        ASSERT_GT(r.width, 0);
        for (int y = r.y; y < r.y + r.height; ++y)
          for (int x = r.x; x < r.x + r.width; ++x) {
            float ix, iy;
            Map(s2i, x + 0.5f, y + 0.5f, &ix, &iy);
            const int px = std::max(0, static_cast<int>(std::floor(ix))), py = std::max(0, static_cast<int>(std::floor(iy)));
            ASSERT_EQ(Pixel(*O, x, y), Pixel(*I, px, py))
                << bpp << " code " << code << " orientation " << orient << " at " << x << "," << y;
          }
      }
    }
  }
}

TEST(ZoomHighLevel, RotatedImageTopLineBecomesTheRightmostColumn) {
  RasterPtr I = Image(6, 6, 8), O(NewRaster(6, 6, 8));
  TI_ZoomParams p;
  p.RotateClockwize();
  TI_HighLevelZoom(I.get(), O.get(), &p, TI_ZOOM_NEAREST);
  for (int y = 0; y < 6; ++y) EXPECT_EQ(Pixel(*O, 5, y), Pixel(*I, y, 0));
  EXPECT_EQ(p.imageRect, TI_Rect(0, 0, 6, 6));
}

TEST(ZoomHighLevel, WindowChoicesAndReportedFractions) {
  RasterPtr I = Image(40, 20, 8);
  // Zoom 2 in a 40 x 40 output: fit 1, the window is half the image in each direction.
  {
    RasterPtr O(NewRaster(40, 40, 8));
    TI_ZoomParams p;
    p.SetZoomFactor(2.0f);
    TI_HighLevelZoom(I.get(), O.get(), &p, TI_ZOOM_BILINEAR);
    EXPECT_FLOAT_EQ(p.visibleWidthFraction, 0.5f);
    EXPECT_FLOAT_EQ(p.visibleHeightFraction, 1.0f);
    EXPECT_EQ(p.imageRect, TI_Rect(0, 0, 40, 40));
  }
  // Stretched: the whole image fills the whole output; the fractions stay as they were.
  {
    RasterPtr O(NewRaster(20, 40, 8));
    TI_ZoomParams p;
    p.SetStretchToOutput(true);
    p.SetZoomFactor(7.0f);
    p.SetPan(0.3f, 0.3f);
    TI_HighLevelZoom(I.get(), O.get(), &p, TI_ZOOM_NEAREST);
    EXPECT_EQ(p.imageRect, TI_Rect(0, 0, 20, 40));
    EXPECT_EQ(p.visibleWidthFraction, -1.0f);
    EXPECT_EQ(Pixel(*O, 19, 39), Pixel(*I, 39, 19));
    EXPECT_EQ(Pixel(*O, 0, 0), Pixel(*I, 1, 0));  // centre (1.0, 0.25)
  }
  // Kept visible area: a larger output shows the same window, widened to its aspect ratio,
  // whatever the zoom factor.
  {
    TI_ZoomParams p;
    p.keepVisibleArea = true;
    p.visibleWidthFraction = 0.5f;
    p.visibleHeightFraction = 0.5f;
    p.SetZoomFactor(123.0f);
    RasterPtr O1(NewRaster(20, 10, 8)), O2(NewRaster(40, 20, 8));
    TI_HighLevelZoom(I.get(), O1.get(), &p, TI_ZOOM_NEAREST);
    EXPECT_EQ(p.visibleWidthFraction, 0.5f);
    TI_HighLevelZoom(I.get(), O2.get(), &p, TI_ZOOM_NEAREST);
    // Window 20 x 10 around the image centre: O2 shows it at scale 2.
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) ASSERT_EQ(Pixel(*O2, x, y), Pixel(*I, 10 + x / 2, 5 + y / 2));
  }
  // A pan that moves the window off the image: nothing rendered, an empty rectangle.
  {
    RasterPtr O(NewRaster(40, 20, 8));
    TI_ZoomParams p;
    p.SetPan(1.5f, 0.0f);
    p.imageRect = TI_Rect(1, 1, 1, 1);
    TI_HighLevelZoom(I.get(), O.get(), &p, TI_ZOOM_BILINEAR);
    EXPECT_EQ(p.imageRect, TI_Rect(0, 0, 0, 0));
  }
}

TEST(ZoomHighLevel, UnknownInterpolationStillMovesThePixels) {
  RasterPtr I = Image(4, 4, 8), O(NewRaster(4, 4, 8));
  for (int i = 0; i < 16; ++i) static_cast<uint8_t*>(O->data)[i] = static_cast<uint8_t>(i);
  TI_ZoomParams p;
  p.SetFlip(false, true);
  TI_HighLevelZoom(I.get(), O.get(), &p, 2);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(*O, x, y), static_cast<uint32_t>((3 - y) * 4 + x));
  EXPECT_EQ(p.imageRect, TI_Rect(0, 0, 0, 0));
}

TEST(ZoomHighLevel, ColourImagesIgnoreTheInterpolationCode) {
  RasterPtr I = Image(10, 10, 24), a(NewRaster(35, 35, 24, false, false)), b(NewRaster(35, 35, 24, false, false));
  TI_ZoomParams p;
  TI_HighLevelZoom(I.get(), a.get(), &p, TI_ZOOM_NEAREST);
  TI_HighLevelZoom(I.get(), b.get(), &p, TI_ZOOM_BILINEAR);
  bool interpolated = false;
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(0, std::memcmp(static_cast<uint8_t**>(a->data)[k], static_cast<uint8_t**>(b->data)[k], 35 * 35));
  }
  // Values between two neighbours appear: the enlargement is interpolated.
  for (int x = 0; x < 35 && !interpolated; ++x) {
    const uint32_t v = Pixel(*a, x, 10) & 0xFF;
    bool isSource = false;
    for (int sx = 0; sx < 10; ++sx)
      for (int sy = 0; sy < 10; ++sy) isSource = isSource || (Pixel(*I, sx, sy) & 0xFF) == v;
    interpolated = !isSource;
  }
  EXPECT_TRUE(interpolated);
}

TEST(ZoomHighLevel, TransposeAndFlips) {
  RasterPtr s = Image(5, 3, 16), t(NewRaster(3, 5, 16));
  TransposeImage(s.get(), t.get());
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(Pixel(*t, x, y), Pixel(*s, y, x));
  RasterPtr c = Image(5, 3, 16);
  HFlipImage(c.get());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(Pixel(*c, x, y), Pixel(*s, 4 - x, y));
  VFlipImage(c.get());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(Pixel(*c, x, y), Pixel(*s, 4 - x, 2 - y));
  RasterPtr p = Image(5, 3, 24);
  VFlipImage(p.get());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(Pixel(*p, x, y), Pixel(*Image(5, 3, 24), x, 2 - y));
  // A 4-byte transpose is not offered on its own.
  RasterPtr s32 = Image(3, 3, 32), t32(NewRaster(3, 3, 32));
  TransposeImage(s32.get(), t32.get());
  for (int i = 0; i < 9; ++i) EXPECT_EQ(static_cast<uint32_t*>(t32->data)[i], 0u);
}

TEST(ZoomHighLevel, OneBitImagesAreResampledAsMasks) {
  // The output's lines are taken bottom-up: at scale 1 the output is the image upside down.
  RasterPtr I(NewRaster(40, 20, 1)), O(NewRaster(40, 20, 1));
  auto bit = [](const TI_Raster& r, int x, int y) {
    const uint32_t* words = static_cast<const uint32_t*>(r.data) + y * ((r.width + 31) / 32);
    return (words[x / 32] >> (x % 32)) & 1u;
  };
  uint32_t* w = static_cast<uint32_t*>(I->data);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x)
      if ((x * 7 + y * 3) % 5 == 0 || (x > 30 && y < 4)) w[y * 2 + x / 32] |= 1u << (x % 32);
  std::memset(O->data, 0xFF, 2 * 4 * 20);
  TI_ZoomParams p;
  p.imageRect = TI_Rect(1, 2, 3, 4);
  TI_HighLevelZoom(I.get(), O.get(), &p, TI_ZOOM_BILINEAR);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(bit(*O, x, y), bit(*I, x, 19 - y)) << x << "," << y;
  EXPECT_EQ(p.imageRect, TI_Rect(1, 2, 3, 4));
  // Zoom 2 about the centre: each image pixel covers 2 x 2 output pixels.
  RasterPtr Z(NewRaster(40, 20, 1));
  p.SetZoomFactor(2.0f);
  TI_HighLevelZoom(I.get(), Z.get(), &p, TI_ZOOM_NEAREST);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(bit(*Z, x, y), bit(*I, 10 + x / 2, 5 + (19 - y) / 2)) << x << "," << y;
}
