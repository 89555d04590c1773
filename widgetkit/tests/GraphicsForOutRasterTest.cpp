// Graphic elements written into 8-, 16- and 24-bit output rasters.
#include <widgetkit/CGraphicsForOutRaster.h>

#include <testsupport/SurfaceFixture.h>

#include <cstring>
#include <vector>

namespace {

// An owned raster of the given depth, zero-filled, rows of `width` pixels.
struct Raster {
  // A lineBytes of 0 stands for packed rows of width * bpp / 8 bytes. The vector owns the memory
  // and r.data merely points into it, so whoever reallocates pixels must set r.data again.
  Raster(int width, int height, int bpp) {
    r.width = width;
    r.height = height;
    r.bitsPerPixel = bpp;
    r.lineBytes = 0;
    r.interleaved = true;
    pixels.assign(static_cast<size_t>(width) * height * (bpp / 8), 0);
    r.data = pixels.data();
    r.ownsData = false;
  }
  // Members are destroyed in reverse order, pixels before r, so the pointer is cleared first and r
  // never holds freed memory during its own destruction.
  ~Raster() { r.data = nullptr; }
  // The pixel's value: grey for 8 and 16 bits, 0xRRGGBB from the R, G, B bytes else.
  uint32_t At(int x, int y) const {
    // The index assumes packed rows and ignores lineBytes; a raster with padded rows has to be
    // read through pixels directly.
    const size_t i = static_cast<size_t>(y) * r.width + x;
    switch (r.bitsPerPixel) {
      case 8: return pixels[i];
      case 16: return reinterpret_cast<const uint16_t*>(pixels.data())[i];
      default: return (uint32_t(pixels[3 * i]) << 16) | (uint32_t(pixels[3 * i + 1]) << 8) | pixels[3 * i + 2];
    }
  }
  // Zero counts as untouched, so drawing with grey 0 or black is invisible to this and to Ink.
  int Count() const {
    int n = 0;
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x) n += At(x, y) != 0;
    return n;
  }
  // Bounding box of the non-zero pixels with right and bottom exclusive: a single pixel at (3, 2)
  // gives {3, 2, 4, 3}. An empty raster returns the start values, with right and bottom at -1.
  RECT Ink() const {
    RECT b{r.width, r.height, -1, -1};
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x)
        if (At(x, y)) {
          b.left = std::min<LONG>(b.left, x);
          b.top = std::min<LONG>(b.top, y);
          b.right = std::max<LONG>(b.right, x + 1);
          b.bottom = std::max<LONG>(b.bottom, y + 1);
        }
    return b;
  }
  void Save(const std::string& name) const {
    QImage img(r.width, r.height, QImage::Format_RGB32);
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x) {
        uint32_t v = At(x, y);
        // The PNG has 8 bits per channel, so 16-bit values keep their high byte: 900 becomes 3,
        // almost black.
        if (r.bitsPerPixel == 16) v = v >> 8;
        if (r.bitsPerPixel <= 16) v = (v << 16) | (v << 8) | v;
        img.setPixel(x, y, 0xFF000000u | v);
      }
    kxtest::Canvas::SavePng(img, name);
  }
  TI_Raster r;
  std::vector<unsigned char> pixels;
};

FWK::GPen Pen(unsigned size, COLORREF colour, int grey) {
  FWK::GPen p(FWK::GPen::SOLID, size, colour);
  p.SetGrayscale(grey);
  return p;
}

// Records the polylines an arc is made of.
class Recording : public ZRMFC_GraphicsForOutRaster {
 public:
  using ZRMFC_GraphicsForOutRaster::ZRMFC_GraphicsForOutRaster;
  // Counts the points and then forwards, so the arc is still drawn. It holds the latest call's
  // count alone, and a test expecting no call must reset it first.
  void DrawPolyline(const FWK::PointList& points, FWK::GPen* pen) override {
    lastPoints = points.size();
    ZRMFC_GraphicsForOutRaster::DrawPolyline(points, pen);
  }
  size_t lastPoints = 0;
};

}  // namespace

TEST(OutRaster, PixelsOutsideTheRasterAreDroppedAndDepthsTakeGreyOrColour) {
  for (int bpp : {8, 16, 24}) {
    Raster r(4, 3, bpp);
    ZRMFC_GraphicsForOutRaster g(&r.r, false);
    // Column 4 is one past the last column of a 4-pixel row; unchecked, it would land in the first
    // pixel of the next row.
    g.WritePixel(4, 0, 0xFFFFFF, 77);
    g.WritePixel(0, -1, 0xFFFFFF, 77);
    EXPECT_EQ(r.Count(), 0) << bpp;
    g.WritePixel(3, 2, RGB(1, 2, 3), 1000);
    // The 8-bit raster keeps the low byte, 1000 & 0xFF = 232. In 24 bits the grey is ignored and
    // the colour's bytes lie in R, G, B order.
    const uint32_t expected = bpp == 8 ? (1000 & 0xFF) : bpp == 16 ? 1000 : 0x010203;
    EXPECT_EQ(r.At(3, 2), expected) << bpp;
  }
  // A line size given in bytes is honoured.
  Raster padded(3, 2, 8);
  padded.pixels.assign(8, 0);
  padded.r.data = padded.pixels.data();
  // Rows of 3 pixels take 4 bytes, so row 1 starts at byte 4, not 3.
  padded.r.lineBytes = 4;
  ZRMFC_GraphicsForOutRaster g(&padded.r, false);
  g.WritePixel(0, 1, 0, 9);
  EXPECT_EQ(padded.pixels[4], 9);
}

TEST(OutRaster, ThickLinesAreParallelHalfPixelStrokes) {
  Raster one(20, 9, 8), two(20, 9, 8);
  FWK::GPen p1 = Pen(1, 0, 200), p2 = Pen(2, 0, 200);
  ZRMFC_GraphicsForOutRaster(&one.r, false).DrawLine(2, 4, 17, 4, &p1);
  ZRMFC_GraphicsForOutRaster(&two.r, false).DrawLine(2, 4, 17, 4, &p2);
  // Columns 2 to 17 inclusive make 16 pixels; the thicker line below covers the same columns in
  // two rows, hence 32.
  EXPECT_EQ(one.Count(), 16) << "both end points included";
  EXPECT_EQ(one.At(2, 4), 200u);
  EXPECT_EQ(one.At(17, 4), 200u);
  // Size 2: three strokes half a pixel apart cover two rows.
  const RECT ink = two.Ink();
  EXPECT_EQ(ink.bottom - ink.top, 2);
  EXPECT_EQ(two.Count(), 32);
  // A zero-length line draws nothing; no pen draws grey 0x7FFF (low byte in 8 bits).
  Raster z(5, 5, 16);
  ZRMFC_GraphicsForOutRaster gz(&z.r, false);
  gz.DrawLine(2, 2, 2, 2, &p1);
  EXPECT_EQ(z.Count(), 0);
  gz.DrawLine(0, 0, 4, 0, nullptr);
  EXPECT_EQ(z.At(1, 0), 0x7FFFu);
}

TEST(OutRaster, YInversionKeepsRowZero) {
  Raster r(10, 100, 8);
  // With inversion, picture row y goes to raster row height - 1 - y. Using height - y would send
  // row 0 to raster row 100, where it would be dropped.
  ZRMFC_GraphicsForOutRaster g(&r.r, true);
  FWK::GPen pen = Pen(1, 0, 255);
  g.DrawLine(0, 0, 9, 0, &pen);
  g.DrawLine(0, 99, 9, 99, &pen);
  // Picture row 0 is raster row 99 and picture row 99 is raster row 0: none lost.
  EXPECT_EQ(r.At(5, 99), 255u);
  EXPECT_EQ(r.At(5, 0), 255u);
  EXPECT_EQ(r.Count(), 20);
}

TEST(OutRaster, ArrowHeadsAreFilledFansAndCapped) {
  Raster r(100, 60, 8);
  ZRMFC_GraphicsForOutRaster g(&r.r, false);
  FWK::GPen pen = Pen(1, 0, 255);
  // The cap of 1000 is far above 0.3 x 50 = 15, so the proportional size applies.
  g.DrawArrow(10, 30, 60, 30, FWK::SIMPLE_FILLED, 1000.0f, &pen);
  // Head size 15 (0.3 x 50): the base 30 before the tip, 15 to each side.
  const RECT ink = r.Ink();
  EXPECT_EQ(ink.left, 10);
  EXPECT_EQ(ink.right, 61);
  EXPECT_GE(ink.top, 14);
  EXPECT_LE(ink.bottom, 47);
  // The shaft runs along this row as well, so the check at (40, 25) is what proves the filling: a
  // third of the way from base to tip the head still reaches 10 pixels to each side.
  for (int x = 31; x < 59; ++x) EXPECT_EQ(r.At(x, 30), 255u) << "filled at " << x;
  EXPECT_EQ(r.At(40, 25), 255u) << "inside the head";
  EXPECT_EQ(r.At(29, 25), 0u) << "before the base";
  r.Save("OutRaster_Arrow");

  Raster open(100, 60, 8);
  ZRMFC_GraphicsForOutRaster go(&open.r, false);
  go.DrawArrow(10, 30, 60, 30, FWK::REGULAR, 10.0f, &pen);
  // The count includes the shaft: with an open head the whole call leaves the raster untouched.
  EXPECT_EQ(open.Count(), 0) << "open heads are not drawn into rasters";
  go.DrawArrow(30, 30, 30, 30, FWK::SIMPLE, 10.0f, &pen);
  EXPECT_EQ(open.Count(), 0) << "a zero-length arrow has no head";
}

TEST(OutRaster, QuarterArcOfRadius100Has157Segments) {
  Raster r(240, 240, 8);
  Recording g(&r.r, false);
  FWK::GPen pen = Pen(1, 0, 255);
  // Arguments are start, centre, end and radius. The quarter's length is 100 * pi / 2 = 157.08,
  // giving 157 segments of about one pixel and 158 points.
  g.DrawArc(220, 120, 120, 120, 120, 20, 100, &pen);
  EXPECT_EQ(g.lastPoints, 158u);
  EXPECT_EQ(r.At(220, 120), 255u);
  EXPECT_EQ(r.At(120, 20), 255u);
  // The shorter way round: from the right to the top passes the upper right quarter.
  EXPECT_GT(r.At(191, 49) + r.At(190, 49) + r.At(191, 50) + r.At(190, 50), 0u);
  EXPECT_EQ(r.At(49, 190), 0u);
  g.lastPoints = 0;
  // Start and end coincide, which is taken as no sweep and not as a full circle.
  g.DrawArc(220, 120, 120, 120, 220, 120, 100, &pen);
  EXPECT_EQ(g.lastPoints, 0u) << "no sweep: nothing";
}

TEST(OutRaster, RectanglesMarkersAndWhatRastersLeaveOut) {
  Raster r(30, 30, 8);
  ZRMFC_GraphicsForOutRaster g(&r.r, false);
  FWK::GPen pen = Pen(1, 0, 255);
  FWK::GBrush brush(RGB(0, 0, 0), FWK::GBrush::NORMAL);
  g.DrawCircle(15, 15, 5, &pen, &brush);
  FWK::PointList poly = {{1, 1}, {20, 1}, {10, 20}};
  g.DrawPolygon(poly, &pen, &brush);
  g.BeginAlphaBlend(100);
  g.EndAlphaBlend();
  EXPECT_EQ(r.Count(), 0) << "circles and polygons are not drawn into rasters";
  g.DrawRectangle(10, 10, 20, 20, &pen, nullptr);
  // Both corners are included, so the outline is 11 x 11 pixels: four sides of 11 less the four
  // shared corners, 40.
  EXPECT_EQ(r.Count(), 40);
  EXPECT_EQ(r.At(20, 20), 255u);
  Raster m(11, 11, 8);
  ZRMFC_GraphicsForOutRaster gm(&m.r, false);
  gm.DrawCross(5, 5, 3, true, &pen);
  // Arms of 3 give two strokes of 7 pixels sharing the centre: 7 + 7 - 1 = 13.
  EXPECT_EQ(m.Count(), 13);
  EXPECT_EQ(m.At(5, 2), 255u);
  EXPECT_EQ(m.At(8, 5), 255u);
}

TEST(OutRaster, ShadowsAreWiderAndDrawnFirst) {
  Raster r(40, 20, 8);
  ZRMFC_GraphicsForOutRaster g(&r.r, false);
  g.SetShadowGrayscale(60);
  FWK::GPen pen = Pen(1, 0, 250);
  // The shadow covers the line's own row too, so it has to be drawn first or row 10 would read 60.
  g.DrawLineShadow(5, 10, 35, 10, &pen);
  EXPECT_EQ(r.At(20, 10), 250u) << "the line over its shadow";
  EXPECT_EQ(r.At(20, 11), 60u);
  EXPECT_EQ(r.At(20, 9), 60u);
  Raster none(10, 10, 8);
  ZRMFC_GraphicsForOutRaster gn(&none.r, false);
  gn.DrawCrossShadow(5, 5, 2, true, nullptr);
  // Without a pen the line grey is 0x7FFF, whose low byte 0xFF is what an 8-bit raster stores.
  EXPECT_EQ(none.At(5, 5), 0xFFu) << "no pen: no shadow, white/0x7FFF lines";
}

// The same text in glyph pixels into each depth, at the same places.
TEST(OutRaster, GlyphTextIntoEightSixteenAndTwentyFourBitRasters) {
  FWK::GFont font("Tahoma", 18, RGB(255, 200, 0), 0);
  font.SetGrayscale(900);
  std::vector<RECT> boxes;
  std::vector<int> counts;
  for (int bpp : {8, 16, 24}) {
    Raster r(160, 40, bpp);
    ZRMFC_GraphicsForOutRaster g(&r.r, false);
    int w = 0, h = 0;
    g.GetTextExtent(&w, &h, "Distance 12", &font);
    EXPECT_GT(w, 60);
    EXPECT_GE(h, 14);
    EXPECT_LE(h, 18) << "the font size is the cell height";
    g.DrawText("Distance 12", 5, 5, 0, &font);
    // The font's grey serves 8 and 16 bits and its colour 24 bits. 900 & 0xFF is 132, which is not
    // zero, so the 8-bit glyph pixels stay countable.
    const uint32_t value = bpp == 8 ? (900 & 0xFF) : bpp == 16 ? 900 : 0xFFC800;
    int n = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 160; ++x) {
        const uint32_t v = r.At(x, y);
        if (v) {
          EXPECT_EQ(v, value) << bpp;
          ++n;
        }
      }
    counts.push_back(n);
    boxes.push_back(r.Ink());
    EXPECT_GE(r.Ink().left, 5);
    EXPECT_GE(r.Ink().top, 5);
    EXPECT_LE(r.Ink().right, 5 + w + 1);
    EXPECT_LE(r.Ink().bottom, 5 + h);
    r.Save("OutRaster_Text" + std::to_string(bpp));
  }
  EXPECT_GT(counts[0], 50);
  // The depth changes the value written, not which glyph pixels are set, so counts and boxes must
  // agree.
  EXPECT_EQ(counts[0], counts[1]);
  EXPECT_EQ(counts[1], counts[2]);
  EXPECT_EQ(boxes[0].left, boxes[2].left);
  EXPECT_EQ(boxes[0].bottom, boxes[2].bottom);
}

TEST(OutRaster, RotatedAndInvertedText) {
  FWK::GFont font("Tahoma", 18, RGB(255, 255, 255), 0);
  font.SetGrayscale(255);
  Raster flat(120, 120, 8), up(120, 120, 8), inv(120, 100, 8);
  ZRMFC_GraphicsForOutRaster(&flat.r, false).DrawText("HHHH", 20, 50, 0, &font);
  // The angle is set on a copy, because the upright font is used again further down.
  FWK::GFont rotated = font;
  rotated.SetAngle(900);
  ZRMFC_GraphicsForOutRaster(&up.r, false).DrawText("HHHH", 50, 100, 0, &rotated);
  const RECT f = flat.Ink(), u = up.Ink();
  EXPECT_GT(f.right - f.left, f.bottom - f.top);
  EXPECT_GT(u.bottom - u.top, u.right - u.left) << "angle 900 runs upwards";
  // A quarter turn swaps width and height exactly, so the glyph pixels are turned without
  // resampling.
  EXPECT_EQ(u.bottom - u.top, f.right - f.left);
  EXPECT_EQ(u.right - u.left, f.bottom - f.top);
  // The text starts at row 100 and runs towards smaller rows; the exclusive bottom is therefore at
  // most 101.
  EXPECT_LE(u.bottom, 101);
  EXPECT_EQ(flat.Count(), up.Count()) << "the same glyph pixels, turned";
  up.Save("OutRaster_RotatedText");

  // Text drawn at row 10 of a Y-inverted 100-row raster lands near row 89 and is upright
  // once the rows are read bottom first.
  ZRMFC_GraphicsForOutRaster(&inv.r, true).DrawText("HHHH", 20, 10, 0, &font);
  const RECT i = inv.Ink();
  EXPECT_LE(i.bottom, 90);
  // The cell of 18 rows below picture row 10 maps to raster rows 89 down to 72.
  EXPECT_GT(i.top, 70);

  // The halo of the shadowed text surrounds the glyphs.
  Raster halo(120, 60, 8);
  ZRMFC_GraphicsForOutRaster gh(&halo.r, false);
  gh.SetShadowGrayscale(40);
  gh.DrawTextShadow("HHHH", 20, 20, 0, &font);
  int shadow = 0, text = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 120; ++x) {
      shadow += halo.At(x, y) == 40;
      text += halo.At(x, y) == 255;
    }
  // The glyphs are painted over their halo, so none of their pixels is lost and the count equals
  // that of the plain text.
  EXPECT_EQ(text, flat.Count());
  EXPECT_GT(shadow, text / 2);
  halo.Save("OutRaster_HaloText");
}
