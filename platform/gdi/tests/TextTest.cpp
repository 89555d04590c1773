// Fonts on the installed faces: the face table, metrics, extents, text output with
// escapement, text in rectangles and 1-bit glyphs.
#include "GdiFixture.h"

#include <algorithm>

using kxtest::DibCanvas;

namespace {

// Checks text drawing by measuring and by reading pixels back. The tests select a font into a
// canvas context, take its metrics and extents as the yardstick, draw, and compare the box of
// coloured pixels with them. Exact positions depend on the installed faces, so many checks are
// bounds or relations between measurements. Fonts belong to the test that makes them and are
// deleted once no context has them selected.
const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

// A negative height asks for the character height, a positive one for the cell height. The angle
// is in tenths of a degree and goes in twice, as escapement and orientation, so 900 turns the line
// and its letters together by 90 degrees. The caller deletes the font.
HFONT MakeFont(const char* face, int height, int escapement = 0, int weight = FW_NORMAL, bool italic = false) {
  return CreateFont(height, 0, escapement, escapement, weight, italic, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, face);
}

SIZE Extent(HDC dc, const char* text) {
  SIZE s{};
  EXPECT_TRUE(GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &s));
  return s;
}

// Bounding box of the pixels of a colour.
RECT Ink(const DibCanvas& c, COLORREF colour) {
  // Starts inverted so that the first match sets all four sides. Without a match it stays so: on a
  // 120 x 120 canvas both differences are -1 - 120 = -121, and a strict comparison of width with
  // height fails.
  RECT r{c.width(), c.height(), -1, -1};
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if (GetPixel(c.dc(), x, y) == colour) {
        r.left = std::min<LONG>(r.left, x);
        r.top = std::min<LONG>(r.top, y);
        // Right and bottom are exclusive: pixels in columns 3 to 7 give left 3, right 8 and a
        // width of 5.
        r.right = std::max<LONG>(r.right, x + 1);
        r.bottom = std::max<LONG>(r.bottom, y + 1);
      }
  return r;
}

}  // namespace

// An unknown or empty name yields the default face instead of a failure.
TEST(Fonts, LogicalFacesMapThroughOneTable) {
  EXPECT_EQ(KxInstalledFaceName("Tahoma"), "DejaVu Sans");
  EXPECT_EQ(KxInstalledFaceName("MS Sans Serif"), "DejaVu Sans");
  EXPECT_EQ(KxInstalledFaceName("verdana"), "DejaVu Sans");
  EXPECT_EQ(KxInstalledFaceName("Arial"), "Liberation Sans");
  EXPECT_EQ(KxInstalledFaceName("DejaVu Sans Mono"), "DejaVu Sans Mono") << "installed faces stand for themselves";
  EXPECT_EQ(KxInstalledFaceName("No Such Face 123"), "DejaVu Sans");
  EXPECT_EQ(KxInstalledFaceName(""), "DejaVu Sans");
}

TEST(Fonts, MetricsAndExtentsOfTheRealFaces) {
  DibCanvas c(8, 8, 24);
  HFONT tahoma = MakeFont("Tahoma", -12), arial = MakeFont("Arial", -12);
  HGDIOBJ old = SelectObject(c.dc(), tahoma);
  char face[LF_FACESIZE];
  // Reports the name the font was requested with, not the installed face that stands for it.
  GetTextFace(c.dc(), sizeof face, face);
  EXPECT_STREQ(face, "Tahoma");
  TEXTMETRICA tm{};
  ASSERT_TRUE(GetTextMetrics(c.dc(), &tm));
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_GE(tm.tmHeight, 12);
  EXPECT_LE(tm.tmHeight, 16);
  // At height -12 the characters take 12 pixels and the rest of the cell is internal leading: a
  // cell of 14 leaves 2.
  EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 12);

  const SIZE w = Extent(c.dc(), "W"), i = Extent(c.dc(), "i"), ww = Extent(c.dc(), "WW");
  EXPECT_EQ(w.cy, tm.tmHeight);
  EXPECT_EQ(ww.cx, 2 * w.cx) << "advances add up, no kerning";
  EXPECT_LT(i.cx, w.cx);
  EXPECT_EQ(Extent(c.dc(), "").cx, 0);
  const SIZE word = Extent(c.dc(), "Distance: 12.5 mm");
  EXPECT_GT(word.cx, 60);
  EXPECT_LT(word.cx, 130);

  SelectObject(c.dc(), arial);
  const SIZE wordArial = Extent(c.dc(), "Distance: 12.5 mm");
  EXPECT_NE(wordArial.cx, word.cx) << "another installed face";

  // A positive height is the cell height.
  HFONT cell = MakeFont("Tahoma", 20);
  SelectObject(c.dc(), cell);
  GetTextMetrics(c.dc(), &tm);
  EXPECT_LE(tm.tmHeight, 20);
  EXPECT_GE(tm.tmHeight, 18);

  // Bold text is wider.
  HFONT bold = MakeFont("Tahoma", -12, 0, FW_BOLD);
  // The cell-height font is still selected here; going back to the -12 font makes weight the only
  // difference between the two widths.
  SelectObject(c.dc(), tahoma);
  const SIZE normalWord = Extent(c.dc(), "Measure");
  SelectObject(c.dc(), bold);
  EXPECT_GT(Extent(c.dc(), "Measure").cx, normalWord.cx);

  // A font must not be deleted while a context has it selected, so the original goes back first.
  SelectObject(c.dc(), old);
  for (HFONT f : {tahoma, arial, cell, bold}) DeleteObject(f);
}

TEST(Text, OutputSitsBelowTheReferencePointAndEscapementRotatesIt) {
  DibCanvas c(120, 120, 24);
  SetTextColor(c.dc(), kBlack);
  SetBkMode(c.dc(), TRANSPARENT);
  HFONT flat = MakeFont("Tahoma", -16), up = MakeFont("Tahoma", -16, 900);
  HGDIOBJ old = SelectObject(c.dc(), flat);
  const SIZE ext = Extent(c.dc(), "HHHH");

  c.Fill(kWhite);
  ASSERT_TRUE(TextOut(c.dc(), 10, 20, "HHHH", 4));
  RECT ink = Ink(c, kBlack);
  EXPECT_GE(ink.left, 10);
  EXPECT_GE(ink.top, 20);
  EXPECT_LE(ink.right, 10 + ext.cx);
  EXPECT_LE(ink.bottom, 20 + ext.cy);
  EXPECT_GT(ink.right - ink.left, ink.bottom - ink.top) << "a horizontal line of text";

  // Escapement 900: the line runs upwards from the reference point, letters lying on
  // their left side.
  c.Fill(kWhite);
  SelectObject(c.dc(), up);
  ASSERT_TRUE(TextOut(c.dc(), 20, 100, "HHHH", 4));
  ink = Ink(c, kBlack);
  EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left) << "a vertical line of text";
  EXPECT_LE(ink.bottom, 101);
  // Rotation swaps the extents: the line's length ext.cx now runs upwards from y = 100 and its
  // height ext.cy runs right from x = 20, with one pixel of slack.
  EXPECT_GE(ink.top, 100 - ext.cx - 1);
  EXPECT_GE(ink.left, 20);
  EXPECT_LE(ink.right, 20 + ext.cy + 1);

  // Opaque mode fills the cell with the background colour.
  c.Fill(kWhite);
  SelectObject(c.dc(), flat);
  SetBkMode(c.dc(), OPAQUE);
  SetBkColor(c.dc(), RGB(0, 0, 255));
  TextOut(c.dc(), 0, 0, "HHHH", 4);
  // Looks for the background colour this time, so the box is the filled cell and must match the
  // extent exactly, not just lie within it.
  ink = Ink(c, RGB(0, 0, 255));
  EXPECT_EQ(ink.left, 0);
  EXPECT_EQ(ink.top, 0);
  EXPECT_EQ(ink.right, ext.cx);
  EXPECT_EQ(ink.bottom, ext.cy);

  // Right alignment ends the text at x.
  c.Fill(kWhite);
  SetBkMode(c.dc(), TRANSPARENT);
  SetTextAlign(c.dc(), TA_RIGHT | TA_TOP);
  TextOut(c.dc(), 110, 0, "HHHH", 4);
  ink = Ink(c, kBlack);
  EXPECT_LE(ink.right, 110);
  EXPECT_GE(ink.left, 110 - ext.cx);

  SelectObject(c.dc(), old);
  DeleteObject(flat);
  DeleteObject(up);
}

TEST(Text, DrawTextPlacesLinesInTheRectangle) {
  DibCanvas c(100, 60, 24);
  c.Fill(kWhite);
  SetTextColor(c.dc(), kBlack);
  SetBkMode(c.dc(), TRANSPARENT);
  HFONT f = MakeFont("Tahoma", -12);
  HGDIOBJ old = SelectObject(c.dc(), f);
  TEXTMETRICA tm{};
  GetTextMetrics(c.dc(), &tm);
  RECT calc{0, 0, 0, 0};
  // DT_CALCRECT only measures, so the canvas stays white for the drawing below. The CR LF pair
  // counts as one line break, and the rectangle takes the width of the longest line.
  EXPECT_EQ(DrawText(c.dc(), "ab\r\nlonger line", -1, &calc, DT_CALCRECT), 2 * tm.tmHeight);
  EXPECT_EQ(calc.right, Extent(c.dc(), "longer line").cx);
  RECT r{0, 0, 100, 60};
  EXPECT_EQ(DrawText(c.dc(), "II", -1, &r, DT_RIGHT), tm.tmHeight);
  RECT ink = Ink(c, kBlack);
  EXPECT_LE(ink.right, 100);
  EXPECT_GE(ink.left, 100 - Extent(c.dc(), "II").cx);
  EXPECT_LT(ink.bottom, tm.tmHeight + 1);
  c.Fill(kWhite);
  // DT_BOTTOM works only together with DT_SINGLELINE.
  DrawText(c.dc(), "II", -1, &r, DT_SINGLELINE | DT_BOTTOM);
  ink = Ink(c, kBlack);
  EXPECT_GT(ink.top, 60 - tm.tmHeight - 1);
  SelectObject(c.dc(), old);
  DeleteObject(f);
}

// '&' underlines the next character and is not drawn; "&&" draws one '&'; DT_NOPREFIX
// draws the text as it is; DT_HIDEPREFIX leaves the underline out.
TEST(Text, DrawTextPrefixUnderlinesTheMnemonic) {
  struct Case {
    const char* text;
    UINT format;
    // Null means there is no twin to compare with, and only the measured width is checked.
    const char* same;  // the plain text that must give the same pixels, underline aside
    bool underline;
  };
  const Case cases[] = {
      {"&File", 0, "File", true},
      {"Save &As", 0, "Save As", true},
      {"A&&B", 0, "A&B", false},
      {"&File", DT_NOPREFIX, nullptr, false},
      {"&File", DT_HIDEPREFIX, "File", false},
  };
  HFONT f = MakeFont("Tahoma", -12);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    DibCanvas a(80, 20, 24), b(80, 20, 24);
    // Both canvases get the same setup, so a differing pixel can only come from the text or its
    // format.
    for (DibCanvas* c : {&a, &b}) {
      c->Fill(kWhite);
      SetTextColor(c->dc(), kBlack);
      SetBkMode(c->dc(), TRANSPARENT);
      SelectObject(c->dc(), f);
    }
    RECT r{0, 0, 80, 20};
    DrawText(a.dc(), k.text, -1, &r, DT_SINGLELINE | k.format);
    TEXTMETRICA tm{};
    GetTextMetrics(a.dc(), &tm);
    if (!k.same) {
      // Drawn as it stands: wider than the text without its '&'.
      RECT calc{0, 0, 0, 0};
      DrawText(a.dc(), k.text, -1, &calc, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
      EXPECT_EQ(calc.right, Extent(a.dc(), k.text).cx);
      continue;
    }
    RECT calc{0, 0, 0, 0};
    // The marker takes no width: "&File" must measure like "File", and "A&&B" like "A&B".
    DrawText(a.dc(), k.text, -1, &calc, DT_SINGLELINE | DT_CALCRECT | k.format);
    EXPECT_EQ(calc.right, Extent(a.dc(), k.same).cx);
    // DT_NOPREFIX keeps the '&' of "A&B" a plain character; otherwise the reference would
    // underline its B.
    DrawText(b.dc(), k.same, -1, &r, DT_SINGLELINE | DT_NOPREFIX);
    int differing = 0, underlineRow = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 80; ++x)
        if (GetPixel(a.dc(), x, y) != GetPixel(b.dc(), x, y)) {
          ++differing;
          // The text starts at row 0, so the baseline lies at tmAscent; with an ascent of 12 the
          // underline is expected in row 13.
          underlineRow += y == tm.tmAscent + 1;
        }
    if (k.underline) {
      EXPECT_GT(differing, 2);
      EXPECT_EQ(underlineRow, differing) << "only the underline row differs";
    } else {
      EXPECT_EQ(differing, 0);
    }
  }
  // Each case's canvases, and the contexts holding this font, were destroyed at the end of their
  // loop pass.
  DeleteObject(f);
}

TEST(Glyphs, OneBitGlyphsWithTheirOriginAndAdvance) {
  DibCanvas c(8, 8, 24);
  HFONT f = MakeFont("Tahoma", -20);
  HGDIOBJ old = SelectObject(c.dc(), f);
  TEXTMETRICA tm{};
  GetTextMetrics(c.dc(), &tm);
  // Each entry is a fraction followed by a whole part, so {0, 1} is 1.0.
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  GLYPHMETRICS gm{};
  // 'L': a vertical bar and a foot; its black box stands on the baseline.
  const DWORD size = GetGlyphOutline(c.dc(), 'L', GGO_BITMAP, &gm, 0, nullptr, &identity);
  ASSERT_NE(size, GDI_ERROR);
  // Glyph rows are padded to 4 bytes: a box 9 pixels wide takes (40 / 32) * 4 = 4 bytes, one of 33
  // takes 8.
  const DWORD rowBytes = ((gm.gmBlackBoxX + 31) / 32) * 4;
  EXPECT_EQ(size, rowBytes * gm.gmBlackBoxY);
  std::vector<unsigned char> bits(size);
  // The first call, without a buffer, gave the size; this one fills the bits.
  ASSERT_EQ(GetGlyphOutline(c.dc(), 'L', GGO_BITMAP, &gm, size, bits.data(), &identity), size);
  EXPECT_GT(gm.gmBlackBoxY, 10u);
  EXPECT_LT(gm.gmBlackBoxY, static_cast<UINT>(tm.tmAscent + 1));
  EXPECT_EQ(gm.gmptGlyphOrigin.y, static_cast<LONG>(gm.gmBlackBoxY)) << "the foot sits on the baseline";
  EXPECT_GT(gm.gmptGlyphOrigin.x, 0);
  SIZE ext = Extent(c.dc(), "L");
  EXPECT_EQ(gm.gmCellIncX, ext.cx);
  // The leftmost pixel is the highest bit: x = 10 reads byte 1 of the row, shifted right by 7 - 2
  // = 5.
  auto bit = [&](UINT x, UINT y) { return (bits[y * rowBytes + x / 8] >> (7 - x % 8)) & 1; };
  for (UINT y = 0; y < gm.gmBlackBoxY; ++y) EXPECT_EQ(bit(0, y), 1) << "the bar, row " << y;
  for (UINT x = 0; x < gm.gmBlackBoxX; ++x) EXPECT_EQ(bit(x, gm.gmBlackBoxY - 1), 1) << "the foot, column " << x;
  // The top right corner is empty, which tells an 'L' from a solid block.
  EXPECT_EQ(bit(gm.gmBlackBoxX - 1, 0), 0);

  // 'g' reaches below the baseline; a blank has no bitmap.
  ASSERT_NE(GetGlyphOutline(c.dc(), 'g', GGO_METRICS, &gm, 0, nullptr, &identity), GDI_ERROR);
  // The origin is the box's top above the baseline; an origin of 11 with a height of 15 leaves 4
  // rows below it.
  EXPECT_LT(gm.gmptGlyphOrigin.y, static_cast<LONG>(gm.gmBlackBoxY));
  // Zero is a valid answer here, distinct from GDI_ERROR, and the advance is still filled in.
  EXPECT_EQ(GetGlyphOutline(c.dc(), ' ', GGO_BITMAP, &gm, 0, nullptr, &identity), 0u);
  EXPECT_GT(gm.gmCellIncX, 0);
  std::vector<unsigned char> small(2);
  EXPECT_EQ(GetGlyphOutline(c.dc(), 'L', GGO_BITMAP, &gm, 2, small.data(), &identity), GDI_ERROR) << "buffer too small";
  SelectObject(c.dc(), old);
  DeleteObject(f);
}
