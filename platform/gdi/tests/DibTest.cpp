// Packed DIBs against bitmaps: GetDIBits, SetDIBits, CreateDIBitmap, StretchDIBits,
// SetDIBitsToDevice, run-length coding and bitmap resources.
#include "GdiFixture.h"

#include <win32/resources.h>

using kxtest::DibCanvas;

namespace {

// A packed DIB in memory: 40-byte header, colour table, rows.
struct PackedDib {
  PackedDib(int width, int height, int bpp, int colors = 0) {
    const size_t table = static_cast<size_t>(colors) * 4;
    data.resize(40 + table + KxDibRowBytes(width, static_cast<WORD>(bpp)) * static_cast<size_t>(std::abs(height)));
    auto* h = header();
    h->biSize = 40;
    h->biWidth = width;
    h->biHeight = height;
    h->biPlanes = 1;
    h->biBitCount = static_cast<WORD>(bpp);
    h->biClrUsed = static_cast<DWORD>(colors);
    rowsOffset = 40 + table;
  }
  BITMAPINFOHEADER* header() { return reinterpret_cast<BITMAPINFOHEADER*>(data.data()); }
  BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(data.data()); }
  RGBQUAD* table() { return reinterpret_cast<RGBQUAD*>(data.data() + 40); }
  unsigned char* rows() { return data.data() + rowsOffset; }
  std::vector<unsigned char> data;
  size_t rowsOffset;
};

}  // namespace

TEST(DibBits, GetDIBitsReadsRowsBottomFirstInTheAskedFormat) {
  DibCanvas c(3, 2, 24);
  SetPixel(c.dc(), 0, 0, RGB(10, 20, 30));   // top row
  SetPixel(c.dc(), 2, 1, RGB(200, 100, 50)); // bottom row
  std::vector<unsigned char> info(40 + 256 * 4);
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  h->biSize = 40;
  // Bit count 0: the bitmap's own description only.
  ASSERT_NE(GetDIBits(c.dc(), c.bitmap(), 0, 2, nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS), 0);
  EXPECT_EQ(h->biWidth, 3);
  EXPECT_EQ(h->biHeight, 2);
  EXPECT_EQ(h->biBitCount, 24);
  EXPECT_EQ(h->biSizeImage, 24u);

  // 32 bits, bottom-up: row 0 is the bottom row.
  h->biBitCount = 32;
  h->biCompression = BI_RGB;
  std::vector<unsigned char> rows(2 * 12);
  ASSERT_EQ(GetDIBits(c.dc(), c.bitmap(), 0, 2, rows.data(), reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS), 2);
  EXPECT_EQ(rows[8], 50);
  EXPECT_EQ(rows[9], 100);
  EXPECT_EQ(rows[10], 200);
  EXPECT_EQ(rows[12], 30);
  EXPECT_EQ(rows[14], 10);
  // One scan line from line 1 (the top row of a bottom-up DIB).
  std::vector<unsigned char> one(12);
  ASSERT_EQ(GetDIBits(c.dc(), c.bitmap(), 1, 1, one.data(), reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS), 1);
  EXPECT_EQ(one[0], 30);

  // 8 bits from a colour bitmap: the nearest entries of a colour table filled in.
  h->biBitCount = 8;
  std::vector<unsigned char> idx(2 * 4);
  ASSERT_EQ(GetDIBits(c.dc(), c.bitmap(), 0, 2, idx.data(), reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS), 2);
  const auto* table = reinterpret_cast<RGBQUAD*>(info.data() + 40);
  EXPECT_EQ(table[idx[0]].rgbRed, 0);  // black stays black
  EXPECT_EQ(table[idx[2]].rgbRed, 204);
  EXPECT_EQ(table[idx[2]].rgbGreen, 102);
  EXPECT_EQ(table[idx[2]].rgbBlue, 51);
}

TEST(DibBits, SetDIBitsAndCreateDIBitmapConvertIntoTheBitmap) {
  PackedDib dib(2, 2, 8, 256);
  for (int i = 0; i < 256; ++i) dib.table()[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  dib.rows()[0] = 10;  // bottom-left
  dib.rows()[5] = 250; // top-right
  HDC screen = GetDC(nullptr);
  HBITMAP bm = CreateDIBitmap(screen, dib.header(), CBM_INIT, dib.rows(), dib.info(), DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  ASSERT_NE(bm, nullptr);
  BITMAP b{};
  GetObject(bm, sizeof b, &b);
  EXPECT_EQ(b.bmBitsPixel, 32);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(10, 10, 10));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(250, 250, 250));
  SelectObject(dc, old);

  // A top-down 24-bit DIB into the same bitmap.
  PackedDib top(2, -2, 24);
  top.rows()[0] = 1;  // top-left blue byte
  top.rows()[2] = 3;  // top-left red byte
  EXPECT_EQ(SetDIBits(nullptr, bm, 0, 2, top.rows(), top.info(), DIB_RGB_COLORS), 2);
  SelectObject(dc, bm);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(3, 0, 1));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bm);
}

TEST(DibBits, RunLengthEncodingRoundTrips) {
  const unsigned char rows[3][21] = {
      {5, 5, 5, 5, 1, 2, 3, 4, 9, 9, 7, 8, 6, 6, 6, 6, 6, 6, 0, 1, 0},
      {0},
      {255, 254, 253, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 1, 2, 9, 8, 7, 6, 5}};
  for (bool rle4 : {false, true}) {
    const int bpp = rle4 ? 4 : 8;
    DibCanvas c(21, 3, bpp);
    // Grey levels that are exact entries of the canvas's table.
    auto grey = [&](int v) { return rle4 ? RGB(17 * (v & 15), 17 * (v & 15), 17 * (v & 15)) : RGB(v, v, v); };
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 21; ++x) SetPixel(c.dc(), x, y, grey(rows[y][x]));
    std::vector<unsigned char> info(40 + 256 * 4);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    h->biSize = 40;
    h->biWidth = 21;
    h->biHeight = 3;
    h->biPlanes = 1;
    h->biBitCount = static_cast<WORD>(bpp);
    h->biCompression = rle4 ? BI_RLE4 : BI_RLE8;
    ASSERT_NE(GetDIBits(c.dc(), c.bitmap(), 0, 3, nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS), 0);
    const DWORD coded = h->biSizeImage;
    ASSERT_GT(coded, 0u);
    std::vector<unsigned char> data(coded);
    ASSERT_EQ(GetDIBits(c.dc(), c.bitmap(), 0, 3, data.data(), reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS), 3);
    EXPECT_EQ(data[data.size() - 2], 0);
    EXPECT_EQ(data.back(), 1) << "end of bitmap";
    EXPECT_LT(coded, 3u * KxDibRowBytes(21, static_cast<WORD>(bpp)) + 16);
    DibCanvas back(21, 3, bpp);
    ASSERT_EQ(SetDIBits(back.dc(), back.bitmap(), 0, 3, data.data(), reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS), 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 21; ++x)
        EXPECT_EQ(GetPixel(back.dc(), x, y), grey(rows[y][x])) << (rle4 ? "RLE4 " : "RLE8 ") << x << "," << y;
  }
}

TEST(DibBits, StretchDIBitsAndSetDIBitsToDeviceCountRowsFromTheBottom) {
  PackedDib dib(2, 4, 24);
  // Bottom-up rows 0..3 (row 0 is the bottom): red levels 10, 20, 30, 40.
  for (int r = 0; r < 4; ++r)
    for (int x = 0; x < 2; ++x) dib.rows()[r * 8 + 3 * x + 2] = static_cast<unsigned char>(10 * (r + 1));
  DibCanvas c(2, 4, 24);
  ASSERT_EQ(StretchDIBits(c.dc(), 0, 0, 2, 4, 0, 0, 2, 4, dib.rows(), dib.info(), DIB_RGB_COLORS, SRCCOPY), 4);
  EXPECT_EQ(GetPixel(c.dc(), 0, 0), RGB(40, 0, 0));
  EXPECT_EQ(GetPixel(c.dc(), 0, 3), RGB(10, 0, 0));
  // Source rows 1..2 from the bottom (levels 20, 30) onto the top two rows.
  c.Fill(RGB(0, 0, 0));
  StretchDIBits(c.dc(), 0, 0, 2, 2, 0, 1, 2, 2, dib.rows(), dib.info(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(GetPixel(c.dc(), 0, 0), RGB(30, 0, 0));
  EXPECT_EQ(GetPixel(c.dc(), 0, 1), RGB(20, 0, 0));
  // Only scan lines 2..3 are given: the top half of the picture.
  c.Fill(RGB(0, 0, 0));
  EXPECT_EQ(SetDIBitsToDevice(c.dc(), 0, 0, 2, 4, 0, 0, 2, 2, dib.rows() + 2 * 8, dib.info(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(GetPixel(c.dc(), 0, 0), RGB(40, 0, 0));
  EXPECT_EQ(GetPixel(c.dc(), 0, 1), RGB(30, 0, 0));
  EXPECT_EQ(GetPixel(c.dc(), 0, 2), RGB(0, 0, 0));
  // A broken header is refused.
  dib.header()->biBitCount = 7;
  EXPECT_EQ(StretchDIBits(c.dc(), 0, 0, 2, 4, 0, 0, 2, 4, dib.rows(), dib.info(), DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST(DibBits, DeviceDependentBitsAreWordAligned) {
  const unsigned char bits[4] = {0xA0, 0x00, 0x50, 0x00};  // 3x2, 1 bit: rows of 2 bytes
  HBITMAP bm = CreateBitmap(3, 2, 1, 1, bits);
  BITMAP b{};
  GetObject(bm, sizeof b, &b);
  EXPECT_EQ(b.bmWidthBytes, 2);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255));
  SelectObject(dc, old);
  unsigned char back[4] = {};
  EXPECT_EQ(GetBitmapBits(bm, 4, back), 4);
  EXPECT_EQ(back[0], 0xA0);
  EXPECT_EQ(back[2], 0x50);
  DeleteDC(dc);
  DeleteObject(bm);
}

TEST(Palettes, LogicalPalettesAndPaletteColours) {
  std::vector<unsigned char> buf(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 3;
  lp->palPalEntry[0] = {0, 0, 0, 0};
  lp->palPalEntry[1] = {10, 20, 30, 0};
  lp->palPalEntry[2] = {250, 250, 250, 0};
  HPALETTE pal = CreatePalette(lp);
  ASSERT_NE(pal, nullptr);
  WORD n = 0;
  GetObject(pal, sizeof n, &n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(12, 18, 33)), 1u);
  DibCanvas c(1, 1, 24);
  HPALETTE old = SelectPalette(c.dc(), pal, FALSE);
  EXPECT_EQ(RealizePalette(c.dc()), 0u) << "no device palette";
  SetPixel(c.dc(), 0, 0, PALETTEINDEX(1));
  EXPECT_EQ(GetPixel(c.dc(), 0, 0), RGB(10, 20, 30));
  SelectPalette(c.dc(), old, FALSE);
  EXPECT_TRUE(DeleteObject(pal));
}

// The colour table a new bitmap starts with: the one given to CreateDIBSection (a short one
// padded with black, none for 24 bits), the selected DIB's for a compatible bitmap, and the
// grey levels of an 8-bit DIB given no table of its own through CreateCompatibleBitmap's copy.
TEST(DibBits, NewBitmapsStartWithTheirOwnColourTable) {
  struct Case {
    int bpp;
    int given;  // entries in the header's table (0: all of them for indexed formats)
    UINT expected;
  };
  const Case cases[] = {{8, 0, 256}, {8, 16, 256}, {4, 0, 16}, {1, 0, 2}, {24, 0, 0}, {32, 0, 0}};
  for (const Case& c : cases) {
    const int entries = c.bpp <= 8 ? (c.given ? c.given : 1 << c.bpp) : 0;
    PackedDib dib(5, 3, c.bpp, c.given);
    if (c.bpp <= 8 && !c.given) dib.data.insert(dib.data.begin() + 40, static_cast<size_t>(entries) * 4, 0);
    for (int i = 0; i < entries; ++i)
      dib.table()[i] = RGBQUAD{static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), static_cast<BYTE>(7), 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, dib.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr) << c.bpp;
    ASSERT_NE(bits, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, section);
    std::vector<RGBQUAD> table(256, RGBQUAD{1, 1, 1, 1});
    EXPECT_EQ(GetDIBColorTable(dc, 0, 256, table.data()), c.expected) << c.bpp;
    for (UINT i = 0; i < c.expected; ++i) {
      const RGBQUAD want = static_cast<int>(i) < entries
                               ? RGBQUAD{static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), 7, 0}
                               : RGBQUAD{0, 0, 0, 0};
      EXPECT_EQ(std::memcmp(&table[i], &want, sizeof want), 0) << c.bpp << " entry " << i;
    }
    // A compatible bitmap of the context takes the selected DIB's table.
    HBITMAP compatible = CreateCompatibleBitmap(dc, 2, 2);
    ASSERT_NE(compatible, nullptr);
    HDC other = CreateCompatibleDC(nullptr);
    HGDIOBJ otherOld = SelectObject(other, compatible);
    std::vector<RGBQUAD> copied(256);
    EXPECT_EQ(GetDIBColorTable(other, 0, 256, copied.data()), c.expected) << c.bpp;
    EXPECT_EQ(std::memcmp(copied.data(), table.data(), c.expected * sizeof(RGBQUAD)), 0) << c.bpp;
    SelectObject(other, otherOld);
    DeleteDC(other);
    DeleteObject(compatible);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(section);
  }
}
