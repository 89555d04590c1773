// Raster operations, stretching, colour keying, alpha blending and gradients, checked
// byte for byte on small DIB sections.
#include "GdiFixture.h"

#include <win32/errors.h>

using kxtest::DibCanvas;

namespace {

// Writes through the context with y counted from the top, whatever order the rows have in memory,
// so a test can set pixels through GDI and then check the raw bytes. A list shorter than the row
// leaves the remaining pixels as they were.
void SetRow24(DibCanvas& c, int y, std::initializer_list<COLORREF> pixels) {
  int x = 0;
  for (COLORREF p : pixels) SetPixel(c.dc(), x++, y, p);
}

}  // namespace

TEST(DibSection, TwentyFourBitRowsAreBottomUpBgrPaddedToFourBytes) {
  // Three pixels of 3 bytes make 9 bytes, rounded up to a stride of 12, so two rows take 24 bytes.
  DibCanvas c(3, 2, 24);
  ASSERT_NE(c.bits(), nullptr);
  EXPECT_EQ(c.stride(), 12);
  // The sentinel has to go in before the pixels. Bytes 9 to 11 of each row belong to no pixel, so
  // they must still read 0xEE afterwards.
  std::memset(c.bits(), 0xEE, static_cast<size_t>(c.size()));  // padding sentinel
  SetRow24(c, 0, {RGB(10, 20, 30), RGB(40, 50, 60), RGB(70, 80, 90)});
  SetRow24(c, 1, {RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)});
  const std::vector<unsigned char> expected = {
      3, 2, 1, 6, 5, 4, 9, 8, 7, 0xEE, 0xEE, 0xEE,             // memory row 0: the bottom row
      30, 20, 10, 60, 50, 40, 90, 80, 70, 0xEE, 0xEE, 0xEE};  // memory row 1: the top row
  EXPECT_EQ(c.bytes(), expected);
  EXPECT_EQ(GetPixel(c.dc(), 1, 0), RGB(40, 50, 60));

  DIBSECTION ds{};
  // For a bitmap backed by a section GetObject fills the whole DIBSECTION and returns its size; a
  // plain bitmap would yield just the smaller BITMAP part.
  ASSERT_EQ(GetObject(c.bitmap(), sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmBits, c.bits());
  EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);
  EXPECT_EQ(ds.dsBmih.biHeight, 2);
  EXPECT_EQ(ds.dsBmih.biSizeImage, 24u);
}

TEST(DibSection, TopDownSectionKeepsTheFirstRowFirst) {
  DibCanvas c(2, 2, 32, /*topDown=*/true);
  SetPixel(c.dc(), 1, 0, RGB(1, 2, 3));
  // Pixel 1 of the top row starts at byte 1 * 4 when that row comes first, and its bytes run blue,
  // green, red. In a bottom-up section the same pixel would start at byte 8 + 4 = 12.
  EXPECT_EQ(c.bits()[4], 3);
  EXPECT_EQ(c.bits()[5], 2);
  EXPECT_EQ(c.bits()[6], 1);
}

// Each operation on 8-bit grey sections (identity palette), with source 0xCA,
// destination 0x5C and a solid brush of grey 0xF0.
TEST(BitBlt, TernaryRasterOperationsComputeTheirTruthTable) {
  // The eight bit positions of these values hold the eight different combinations of pattern,
  // source and destination bits: bit 7 has P=1, S=1, D=0, bit 6 has 1, 1, 1, and bit 0 has 0, 0,
  // 0. One byte therefore checks a whole truth table. Changing a constant can lose a combination.
  const uint8_t S = 0xCA, D = 0x5C, P = 0xF0;
  // The casts are needed because ~ works on int: ~0xCA is 0xFFFFFF35, and the cast keeps 0x35. In
  // the last case S & D is 0x48 and ~S & P is 0x30, so 0x78 is expected.
  const struct {
    DWORD rop;
    uint8_t expected;
  } cases[] = {
      {SRCCOPY, S},
      {SRCPAINT, uint8_t(S | D)},
      {SRCAND, uint8_t(S & D)},
      {SRCINVERT, uint8_t(S ^ D)},
      {SRCERASE, uint8_t(S & ~D)},
      {NOTSRCCOPY, uint8_t(~S)},
      {NOTSRCERASE, uint8_t(~(S | D))},
      {MERGECOPY, uint8_t(P & S)},
      {MERGEPAINT, uint8_t(~S | D)},
      {PATCOPY, P},
      {PATPAINT, uint8_t(P | ~S | D)},
      {PATINVERT, uint8_t(P ^ D)},
      {DSTINVERT, uint8_t(~D)},
      {BLACKNESS, 0x00},
      {WHITENESS, 0xFF},
      {0x00B8074Au, uint8_t((S & D) | (~S & P))},  // PSDPxax: destination where the source is set, else pattern
  };
  DibCanvas src(3, 1, 8), dst(3, 1, 8);
  std::memset(src.bits(), S, 3);
  HBRUSH brush = CreateSolidBrush(RGB(P, P, P));
  // The pattern operand comes from the brush selected in the destination context, so the brush has
  // to be selected there before the loop.
  HGDIOBJ oldBrush = SelectObject(dst.dc(), brush);
  for (const auto& c : cases) {
    // Every case starts from D again, since the previous operation has overwritten the pixels.
    std::memset(dst.bits(), D, 3);
    dst.bits()[3] = 0x77;  // padding stays untouched
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 3, 1, src.dc(), 0, 0, c.rop)) << std::hex << c.rop;
    for (int x = 0; x < 3; ++x) EXPECT_EQ(dst.bits()[x], c.expected) << std::hex << "rop " << c.rop << " x " << x;
    EXPECT_EQ(dst.bits()[3], 0x77);
  }
  // The brush is taken out of the context before it is deleted, so the context never holds a
  // deleted object.
  SelectObject(dst.dc(), oldBrush);
  DeleteObject(brush);
}

TEST(BitBlt, TwentyFourBitInvertLeavesThePaddingAlone) {
  DibCanvas src(3, 1, 24), dst(3, 1, 24);
  for (int i = 0; i < 9; ++i) src.bits()[i] = static_cast<unsigned char>(0x10 * i);
  for (int i = 0; i < 9; ++i) dst.bits()[i] = 0xFF;
  // The two paddings differ on purpose: if the inversion ran over the full 12-byte stride, these
  // bytes would become 0xAB ^ 0xCD = 0x66 instead of staying 0xCD.
  src.bits()[9] = src.bits()[10] = src.bits()[11] = 0xAB;
  dst.bits()[9] = dst.bits()[10] = dst.bits()[11] = 0xCD;
  ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 3, 1, src.dc(), 0, 0, SRCINVERT));
  // Inverting against 0xFF complements the source byte; for i = 3 that is 0xFF ^ 0x30 = 0xCF.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(dst.bits()[i], static_cast<unsigned char>(0xFF ^ (0x10 * i))) << i;
  for (int i = 9; i < 12; ++i) EXPECT_EQ(dst.bits()[i], 0xCD);
  // A plain copy moves the 9 pixel bytes only, too.
  ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 3, 1, src.dc(), 0, 0, SRCCOPY));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(dst.bits()[i], src.bits()[i]);
  EXPECT_EQ(dst.bits()[9], 0xCD);
}

TEST(BitBlt, ClipsToTheDestinationAndSkipsPixelsOutsideTheSource) {
  DibCanvas src(2, 2, 8), dst(4, 4, 8);
  std::memset(src.bits(), 9, static_cast<size_t>(src.size()));
  // Of the 4x4 rectangle placed at (3, 3) just its first pixel lies on the 4x4 canvas, and it
  // takes source pixel (0, 0). The call still succeeds, and the neighbour in row 2 keeps the zero
  // of a new section.
  ASSERT_TRUE(BitBlt(dst.dc(), 3, 3, 4, 4, src.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(dst.row(3)[3], 9);
  EXPECT_EQ(dst.row(2)[3], 0);
  // Destination columns -1, 0 and 1 pair with source columns 0, 1 and 2. Column -1 is clipped,
  // column 0 receives source column 1, and column 1 stays zero.
  ASSERT_TRUE(BitBlt(dst.dc(), -1, 0, 3, 1, src.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(dst.row(0)[0], 9);
  EXPECT_EQ(dst.row(0)[1], 0) << "source column 2 does not exist";
}

// Copies between 24-bit and 32-bit sections (a pipeline bitmap into a window surface)
// give the same bytes as the per-pixel colour conversion: the ternary code 0x00CC0000 has
// the source copy's truth table but is not SRCCOPY, so it takes the per-pixel loop.
TEST(BitBlt, CopiesBetweenTwentyFourAndThirtyTwoBitsMatchThePerPixelConversion) {
  const struct {
    int srcBpp, dstBpp;
    bool srcTopDown, dstTopDown;
    int x, y, w, h, xs, ys;  // destination rectangle and source origin
  } cases[] = {
      {24, 32, false, false, 0, 0, 7, 5, 0, 0},   // whole picture
      {24, 32, false, true, 2, 1, 7, 5, 1, 2},    // offsets, clipped at the right and bottom
      {24, 32, true, false, -2, -1, 9, 9, 0, 0},  // starts outside the destination, overruns the source
      {32, 24, false, false, 1, 1, 4, 3, 3, 2},
      {32, 24, true, true, 0, 0, 9, 6, 0, 0},
  };
  for (const auto& c : cases) {
    DibCanvas src(7, 5, c.srcBpp, c.srcTopDown);
    // The multiplier is odd, so the byte values do not repeat within these small buffers. A
    // swapped channel or a row taken from the wrong place therefore changes the result. Padding
    // and fourth bytes are filled as well.
    for (int i = 0; i < src.size(); ++i) src.bits()[i] = static_cast<unsigned char>(37 * i + 11);
    DibCanvas fast(8, 6, c.dstBpp, c.dstTopDown), slow(8, 6, c.dstBpp, c.dstTopDown);
    // Both targets start with the same non-zero pattern, so the later comparison of whole buffers
    // also covers bytes that neither copy should touch.
    for (int i = 0; i < fast.size(); ++i) fast.bits()[i] = slow.bits()[i] = static_cast<unsigned char>(0xA5 ^ i);
    ASSERT_TRUE(BitBlt(fast.dc(), c.x, c.y, c.w, c.h, src.dc(), c.xs, c.ys, SRCCOPY));
    ASSERT_TRUE(BitBlt(slow.dc(), c.x, c.y, c.w, c.h, src.dc(), c.xs, c.ys, 0x00CC0000u));
    EXPECT_EQ(fast.bytes(), slow.bytes()) << c.srcBpp << " to " << c.dstBpp << " at " << c.x << "," << c.y;
    // Finds the first destination pixel on the canvas and its source pixel, so that the result is
    // also checked against the source and not just against the other path. For the rectangle at
    // (-2, -1), destination (0, 0) pairs with source (2, 1).
    const int dx = std::max(c.x, 0), dy = std::max(c.y, 0);
    EXPECT_EQ(GetPixel(fast.dc(), dx, dy), GetPixel(src.dc(), c.xs + dx - c.x, c.ys + dy - c.y));
  }
  // Rows long enough for the four-pixels-at-a-time loop, with every remainder after it.
  for (const int srcBpp : {24, 32})
    for (int width = 12; width <= 19; ++width) {
      // Widths 12 to 19 leave remainders 0 to 3 after groups of four, twice over, and each width
      // runs in both directions of conversion.
      const int dstBpp = srcBpp == 24 ? 32 : 24;
      DibCanvas src(19, 3, srcBpp, true);
      for (int i = 0; i < src.size(); ++i) src.bits()[i] = static_cast<unsigned char>(53 * i + 7);
      DibCanvas fast(21, 3, dstBpp, true), slow(21, 3, dstBpp, true);
      for (int i = 0; i < fast.size(); ++i) fast.bits()[i] = slow.bits()[i] = static_cast<unsigned char>(0x5A ^ i);
      // The source origin 19 - width makes the copy end exactly at the last source column; width
      // 12 starts at column 7. Destination column 0 and at least column 20 stay outside the copy,
      // so a write past either end shows.
      ASSERT_TRUE(BitBlt(fast.dc(), 1, 0, width, 3, src.dc(), 19 - width, 0, SRCCOPY));
      ASSERT_TRUE(BitBlt(slow.dc(), 1, 0, width, 3, src.dc(), 19 - width, 0, 0x00CC0000u));
      EXPECT_EQ(fast.bytes(), slow.bytes()) << srcBpp << " to " << dstBpp << ", " << width << " pixels a row";
    }
  // A clip rectangle on the destination bounds the copy in both paths.
  DibCanvas src(7, 5, 24), fast(8, 6, 32), slow(8, 6, 32);
  for (int i = 0; i < src.size(); ++i) src.bits()[i] = static_cast<unsigned char>(i);
  // The clip must be the same on both contexts. It leaves columns 1 to 3 and rows 1 and 2 open.
  for (HDC dc : {fast.dc(), slow.dc()}) IntersectClipRect(dc, 1, 1, 4, 3);
  ASSERT_TRUE(BitBlt(fast.dc(), 0, 0, 7, 5, src.dc(), 0, 0, SRCCOPY));
  ASSERT_TRUE(BitBlt(slow.dc(), 0, 0, 7, 5, src.dc(), 0, 0, 0x00CC0000u));
  EXPECT_EQ(fast.bytes(), slow.bytes());
  EXPECT_EQ(std::vector<unsigned char>(fast.row(0), fast.row(0) + 4), std::vector<unsigned char>(4, 0))
      << "outside the clip stays";
  EXPECT_EQ(GetPixel(fast.dc(), 1, 1), GetPixel(src.dc(), 1, 1));
}

// The two-step mask drawing of colour-keyed icons: colour to monochrome makes the
// source's background colour white, monochrome to colour maps 0 to the text colour and
// 1 to the background colour.
TEST(BitBlt, MonochromeConversionsFollowTheContextColours) {
  // The key is black because the final OR then adds nothing at key pixels; another key colour
  // would need the image's background blackened first.
  const COLORREF key = RGB(0, 0, 0), red = RGB(255, 0, 0);
  DibCanvas image(3, 1, 24), target(3, 1, 24);
  SetRow24(image, 0, {key, red, key});
  target.Fill(RGB(255, 255, 255));

  HDC maskDc = CreateCompatibleDC(nullptr);
  HBITMAP mask = CreateBitmap(3, 1, 1, 1, nullptr);
  HGDIOBJ oldMask = SelectObject(maskDc, mask);
  // For colour to monochrome the background colour is read from the source context, so it is set
  // on the image and not on the mask. The mask becomes 1, 0, 1.
  SetBkColor(image.dc(), key);
  ASSERT_TRUE(BitBlt(maskDc, 0, 0, 3, 1, image.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(maskDc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(maskDc, 1, 0), RGB(0, 0, 0));

  // AND the mask (1 keeps the target, 0 blackens), then OR the image.
  SetBkColor(target.dc(), RGB(255, 255, 255));
  // In the other direction the colours come from the destination context. White for 1 and black
  // for 0 turn the mask into a true AND mask; other colours would tint the target.
  SetTextColor(target.dc(), RGB(0, 0, 0));
  ASSERT_TRUE(BitBlt(target.dc(), 0, 0, 3, 1, maskDc, 0, 0, SRCAND));
  EXPECT_EQ(GetPixel(target.dc(), 1, 0), RGB(0, 0, 0));
  // The AND has to come first: it blackened pixel 1, so ORing red gives pure red. ORed onto the
  // white target directly, red would leave white.
  ASSERT_TRUE(BitBlt(target.dc(), 0, 0, 3, 1, image.dc(), 0, 0, SRCPAINT));
  EXPECT_EQ(GetPixel(target.dc(), 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(target.dc(), 1, 0), red);
  EXPECT_EQ(GetPixel(target.dc(), 2, 0), RGB(255, 255, 255));

  // Monochrome to colour with other context colours.
  SetTextColor(target.dc(), RGB(1, 2, 3));
  SetBkColor(target.dc(), RGB(4, 5, 6));
  ASSERT_TRUE(BitBlt(target.dc(), 0, 0, 3, 1, maskDc, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(target.dc(), 0, 0), RGB(4, 5, 6));
  EXPECT_EQ(GetPixel(target.dc(), 1, 0), RGB(1, 2, 3));

  SelectObject(maskDc, oldMask);
  DeleteObject(mask);
  DeleteDC(maskDc);
}

TEST(StretchBlt, NearestPixelScansAndMirrors) {
  DibCanvas src(4, 1, 8), dst(8, 1, 8);
  // Neighbours in each pair share no bits and together fill the byte, so AND gives 0x00 and OR
  // gives 0xFF, neither of which equals a source value.
  const unsigned char values[4] = {0x0F, 0xF0, 0x3C, 0xC3};
  std::memcpy(src.bits(), values, 4);
  // The stretch mode belongs to the destination context and stays set until changed.
  SetStretchBltMode(dst.dc(), COLORONCOLOR);
  ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 8, 1, src.dc(), 0, 0, 4, 1, SRCCOPY));
  const unsigned char doubled[8] = {0x0F, 0x0F, 0xF0, 0xF0, 0x3C, 0x3C, 0xC3, 0xC3};
  EXPECT_EQ(std::memcmp(dst.bits(), doubled, 8), 0);

  // Shrinking 4 to 2: the centre pixel, or the AND / OR of each pair.
  const struct {
    int mode;
    unsigned char a, b;
  } shrink[] = {{COLORONCOLOR, 0xF0, 0xC3}, {BLACKONWHITE, 0x0F & 0xF0, 0x3C & 0xC3}, {WHITEONBLACK, 0xFF, 0xFF}};
  for (const auto& s : shrink) {
    std::memset(dst.bits(), 0, 8);
    SetStretchBltMode(dst.dc(), s.mode);
    ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 2, 1, src.dc(), 0, 0, 4, 1, SRCCOPY));
    // With COLORONCOLOR the centre of destination pixel 0 falls at 0.5 * 4 / 2 = 1, which picks
    // source column 1 (0xF0); pixel 1 falls at column 3 (0xC3).
    EXPECT_EQ(dst.bits()[0], s.a) << "mode " << s.mode;
    EXPECT_EQ(dst.bits()[1], s.b) << "mode " << s.mode;
  }

  // A negative destination width mirrors.
  std::memset(dst.bits(), 0, 8);
  SetStretchBltMode(dst.dc(), COLORONCOLOR);
  // Starting at x = 3 with width -4, source column 0 lands on destination column 3 and source
  // column 3 on column 0.
  ASSERT_TRUE(StretchBlt(dst.dc(), 3, 0, -4, 1, src.dc(), 0, 0, 4, 1, SRCCOPY));
  const unsigned char mirrored[4] = {0xC3, 0x3C, 0xF0, 0x0F};
  EXPECT_EQ(std::memcmp(dst.bits(), mirrored, 4), 0);
}

TEST(StretchBlt, HalftoneAveragesTheCoveredArea) {
  DibCanvas src(4, 2, 24), dst(2, 1, 24);
  SetRow24(src, 0, {RGB(0, 0, 0), RGB(200, 100, 40), RGB(10, 10, 10), RGB(10, 10, 10)});
  SetRow24(src, 1, {RGB(0, 0, 0), RGB(200, 100, 40), RGB(30, 30, 30), RGB(30, 30, 30)});
  SetStretchBltMode(dst.dc(), HALFTONE);
  ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 2, 1, src.dc(), 0, 0, 4, 2, SRCCOPY));
  // Each destination pixel covers a 2x2 block. Red on the left is (0 + 200 + 0 + 200) / 4 = 100,
  // and on the right (10 + 10 + 30 + 30) / 4 = 20, which needs both source rows.
  EXPECT_EQ(GetPixel(dst.dc(), 0, 0), RGB(100, 50, 20));
  EXPECT_EQ(GetPixel(dst.dc(), 1, 0), RGB(20, 20, 20));
  // Enlarging 1 to 3 keeps a flat colour flat.
  DibCanvas big(3, 3, 24);
  ASSERT_TRUE(StretchBlt(big.dc(), 0, 0, 3, 3, dst.dc(), 1, 0, 1, 1, SRCCOPY));
  EXPECT_EQ(big.Count(RGB(20, 20, 20)), 9);
}

TEST(TransparentBlt, LeavesOutTheKeyColourWhileStretching) {
  const COLORREF key = RGB(255, 0, 255);
  DibCanvas src(2, 1, 24), dst(4, 1, 24);
  SetRow24(src, 0, {key, RGB(1, 2, 3)});
  dst.Fill(RGB(9, 9, 9));
  // Each source column widens to two destination columns. The first holds the key, so columns 0
  // and 1 keep the old colour, while columns 2 and 3 receive the second pixel.
  ASSERT_TRUE(TransparentBlt(dst.dc(), 0, 0, 4, 1, src.dc(), 0, 0, 2, 1, key));
  EXPECT_EQ(GetPixel(dst.dc(), 0, 0), RGB(9, 9, 9));
  EXPECT_EQ(GetPixel(dst.dc(), 1, 0), RGB(9, 9, 9));
  EXPECT_EQ(GetPixel(dst.dc(), 2, 0), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(dst.dc(), 3, 0), RGB(1, 2, 3));
  // Source columns 1 and 2 are asked for and column 2 does not exist. Unlike BitBlt above, the
  // call fails instead of skipping the pixel.
  EXPECT_FALSE(TransparentBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 1, 0, 2, 1, key)) << "source out of bounds";
}

TEST(AlphaBlend, ConstantAndPerPixelAlphaFollowTheFormula) {
  DibCanvas src(2, 1, 32), dst(2, 1, 24);
  // Source pixel 0: (200, 100, 0), pixel 1: premultiplied (64, 32, 0) with alpha 128.
  const unsigned char s[8] = {0, 100, 200, 255, 0, 32, 64, 128};
  std::memcpy(src.bits(), s, 8);
  const unsigned char d[6] = {50, 100, 150, 50, 100, 150};  // B, G, R = (150, 100, 50)

  std::memcpy(dst.bits(), d, 6);
  // With a format of 0 the constant 128 is the whole weight. Blue gives (0 + 6350 + 127) / 255 =
  // 25 and red (25600 + 19050 + 127) / 255 = 175, with integer division.
  ASSERT_TRUE(AlphaBlend(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 128, 0}));
  // d = (s*128 + d*127 + 127) / 255 per channel.
  EXPECT_EQ(dst.bits()[0], (0 * 128 + 50 * 127 + 127) / 255);
  EXPECT_EQ(dst.bits()[1], (100 * 128 + 100 * 127 + 127) / 255);
  EXPECT_EQ(dst.bits()[2], (200 * 128 + 150 * 127 + 127) / 255);

  std::memcpy(dst.bits(), d, 6);
  // A constant of 255 adds no scaling, and the source is already multiplied by its alpha, so it is
  // added as it stands. Red becomes 64 + 19177 / 255 = 64 + 75 = 139.
  ASSERT_TRUE(AlphaBlend(dst.dc(), 1, 0, 1, 1, src.dc(), 1, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
  // d = s + (d*(255 - 128) + 127) / 255.
  EXPECT_EQ(dst.bits()[3], 0 + (50 * 127 + 127) / 255);
  EXPECT_EQ(dst.bits()[4], 32 + (100 * 127 + 127) / 255);
  EXPECT_EQ(dst.bits()[5], 64 + (150 * 127 + 127) / 255);

  EXPECT_FALSE(AlphaBlend(dst.dc(), 0, 0, 1, 1, dst.dc(), 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}))
      << "per-pixel alpha needs a 32-bit source";
}

TEST(GradientFill, RectanglesAndTrianglesInterpolateTheVertexColours) {
  DibCanvas c(4, 2, 24);
  // Vertex colours are 16 bits a channel, of which the high byte reaches the pixel. The second
  // vertex lies on the exclusive right and bottom edge, so its full colour is not reached inside
  // the canvas.
  TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {4, 2, 0xFF00, 0x8000, 0, 0}};
  GRADIENT_RECT r{0, 1};
  ASSERT_TRUE(GradientFill(c.dc(), v, 2, &r, 1, GRADIENT_FILL_RECT_H));
  for (int x = 0; x < 4; ++x) {
    // Interpolates at 16 bits and shifts last, as shifting first would lose the fraction. At x = 2
    // red is 0x7F80, shown as 0x7F, and green 0x4000, shown as 0x40.
    const BYTE red = static_cast<BYTE>((0xFF00 * x / 4) >> 8), green = static_cast<BYTE>((0x8000 * x / 4) >> 8);
    EXPECT_EQ(GetPixel(c.dc(), x, 0), RGB(red, green, 0)) << x;
    EXPECT_EQ(GetPixel(c.dc(), x, 1), RGB(red, green, 0)) << x;
  }
  ASSERT_TRUE(GradientFill(c.dc(), v, 2, &r, 1, GRADIENT_FILL_RECT_V));
  EXPECT_EQ(GetPixel(c.dc(), 3, 0), RGB(0, 0, 0));
  // Row 1 of 2 is halfway down, so it has the values the horizontal fill had at x = 2.
  EXPECT_EQ(GetPixel(c.dc(), 0, 1), RGB(0x7F, 0x40, 0));

  DibCanvas t(8, 8, 24);
  TRIVERTEX tv[3] = {{0, 0, 0xFF00, 0, 0, 0}, {8, 0, 0xFF00, 0, 0, 0}, {0, 8, 0xFF00, 0, 0, 0}};
  GRADIENT_TRIANGLE tri{0, 1, 2};
  ASSERT_TRUE(GradientFill(t.dc(), tv, 3, &tri, 1, GRADIENT_FILL_TRIANGLE));
  EXPECT_EQ(GetPixel(t.dc(), 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(t.dc(), 7, 7), RGB(0, 0, 0)) << "outside the triangle";
  // The pixels with x + y below 7 number 28 and eight more lie on the slanted edge, so the count
  // demands some of that edge without fixing how many.
  EXPECT_GT(t.Count(RGB(255, 0, 0)), 28);
}
