// Packed DIBs in global memory and the image base's operations on them.
#include <imagebank/CGBitmap.h>
#include <imagebank/CImage.h>
#include <imagebank/DIBFunctions.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

namespace {

// Builds packed DIBs, where header, colour table and pixel rows share one global memory block, and
// checks the free functions and CImage on them. Lock keeps a handle locked for a scope and exposes
// its bytes. Many expected values follow from the DIB layout: rows are stored bottom-up and padded
// to 4 bytes, while the raw source arrays here are top-down and unpadded. Handles returned by the
// free functions are released by the tests, whereas those given to o_bInit are left to the image.
struct Lock {
  explicit Lock(HGLOBAL h) : h(h), p(static_cast<unsigned char*>(GlobalLock(h))) {}
  ~Lock() { GlobalUnlock(h); }
  BITMAPINFOHEADER* header() const { return reinterpret_cast<BITMAPINFOHEADER*>(p); }
  HGLOBAL h;
  unsigned char* p;
};

TEST(DibFunctions, CreateSizesAndBitCounts) {
  HGLOBAL d = CreateDIB(3, 2, 8);
  ASSERT_NE(d, nullptr);
  // 40 bytes of header, 256 colours of 4 bytes, and two rows of 3 pixels padded to 4 bytes each.
  EXPECT_EQ(GlobalSize(d), 40u + 1024u + 8u);
  GlobalFree(d);
  struct Case { WORD asked, got; };
  // The depth asked for is not always the one obtained: 2 is raised to 4 and 16 to 24, but 32
  // falls to 4. Callers have to read biBitCount back before writing pixels.
  for (const Case c : {Case{2, 4}, Case{16, 24}, Case{32, 4}, Case{1, 1}}) {
    HGLOBAL h = CreateDIB(4, 4, c.asked);
    Lock l(h);
    EXPECT_EQ(l.header()->biBitCount, c.got) << c.asked;
    GlobalFree(h);
  }
}

TEST(DibFunctions, RawToDibRowsAndColours) {
  const unsigned char grey[4] = {1, 2, 3, 4};  // two rows of two
  HGLOBAL top = o_HRawToHDIB(2, 2, grey, 8, nullptr, 0);
  ASSERT_NE(top, nullptr);
  {
    Lock l(top);
    const RGBQUAD* pal = reinterpret_cast<const RGBQUAD*>(l.p + 40);
    // With no palette passed, an 8-bit DIB gets a grey ramp in which entry i has the value i.
    EXPECT_EQ(pal[200].rgbRed, 200);
    const unsigned char* bits = LocateDIBBits(l.p);
    EXPECT_EQ(bits[4], 1);  // first source row in the top (last) DIB row
    EXPECT_EQ(bits[0], 3);
  }
  GlobalFree(top);
  const unsigned char rgb[3] = {10, 20, 30};
  HGLOBAL c = o_HRawToHDIB(1, 1, rgb, 24, nullptr, 0);
  {
    Lock l(c);
    const unsigned char* bits = LocateDIBBits(l.p);
    // DIB pixels are stored blue first, so the source 10, 20, 30 becomes 30, 20, 10.
    EXPECT_EQ(bits[0], 30);
    EXPECT_EQ(bits[2], 10);
    EXPECT_EQ(CountDIBColors(l.p), 0);
  }
  GlobalFree(c);
  EXPECT_EQ(o_HRawToHDIB(2, 2, nullptr, 8, nullptr, 0), nullptr);
  // Blank rows above and below with n = 1 on a 4-row DIB: rows 0, 1 and 3 blank.
  const unsigned char one[2] = {7, 8};
  HGLOBAL framed = o_HRawToHDIB(1, 0, 2, 0, 2, 4, one, 8, nullptr, 1);
  {
    Lock l(framed);
    const unsigned char* bits = LocateDIBBits(l.p);
    EXPECT_EQ(bits[0 * 4], 0);
    EXPECT_EQ(bits[1 * 4], 0);
    // A 2-byte row is padded to 4, so row r starts at byte r * 4 and the single source row lands
    // in row 2.
    EXPECT_EQ(bits[2 * 4], 7);
    EXPECT_EQ(bits[3 * 4], 0);
  }
  GlobalFree(framed);
}

TEST(DibFunctions, ColourCountsAndPalettes) {
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biBitCount = 8;
  // A non-zero biClrUsed overrides the depth: 17 entries of 4 bytes are 68. Zero means the full
  // 2^8 = 256.
  h.biClrUsed = 17;
  EXPECT_EQ(CountDIBColors(&h), 17);
  EXPECT_EQ(DIBColorTableBytes(&h), 68u);
  h.biClrUsed = 0;
  EXPECT_EQ(CountDIBColors(&h), 256);
  // The old core header is recognised by its size of 12. Its table has 3-byte entries, so 16
  // colours take 48 bytes rather than 64.
  BITMAPCOREHEADER core{12, 5, 6, 1, 4};
  EXPECT_EQ(CountDIBColors(&core), 16);
  EXPECT_EQ(DIBColorTableBytes(&core), 48u);
  EXPECT_EQ(ReadDIBWidth(&core), 5u);
  EXPECT_EQ(ReadDIBHeight(nullptr), 0u);
  HGLOBAL dib24 = CreateDIB(2, 2, 24);
  EXPECT_EQ(ChangeDIBFormat(dib24, 8, BI_RGB), nullptr);  // no colour table, no palette
  HGLOBAL dib8 = CreateDIB(2, 2, 8);
  HPALETTE pal = MakePaletteFromDIB(dib8);
  EXPECT_NE(pal, nullptr);
  DeleteObject(pal);
  GlobalFree(dib24);
  GlobalFree(dib8);
}

TEST(DibFunctions, BitmapRoundTrip) {
  const unsigned char rgb[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
  HGLOBAL dib = o_HRawToHDIB(2, 2, rgb, 24, nullptr, 0);
  HBITMAP bm = DIBToBitmap(dib, nullptr);
  ASSERT_NE(bm, nullptr);
  HGLOBAL back = BitmapToDIB(bm, nullptr);
  ASSERT_NE(back, nullptr);
  {
    Lock a(dib), b(back);
    EXPECT_EQ(b.header()->biWidth, 2);
    // Two rows of 6 colour bytes padded to 8 make 16, so the padding bytes have to match too.
    EXPECT_EQ(std::memcmp(LocateDIBBits(a.p), LocateDIBBits(b.p), 16), 0);
  }
  GlobalFree(back);
  DeleteObject(bm);
  GlobalFree(dib);
}

class TestImage : public CImage {
 public:
  using CImage::o_nGetPixel;
};

TEST(ImageBase, DibInformationAndRects) {
  CImage img;
  EXPECT_EQ(img.o_eGetFormatImage(), E_FORMAT_UNKNOWN);
  // With nothing loaded the size is the largest unsigned value, not 0, so it can't be used as a
  // length unchecked.
  EXPECT_EQ(img.o_ulGetSizeOfLoadBuffer(), 0xFFFFFFFFu);
  HGLOBAL one = CreateDIB(10, 3, 1);
  ASSERT_EQ(img.o_bInit(one, E_TYPE_MONO_1), 1);
  EXPECT_EQ(img.GetBytesPerLine(), 12);
  EXPECT_EQ(img.o_usGetDIBWidth(), 10);
  img.o_vSetRes(2954, 0);
  EXPECT_EQ(img.o_nGetDIBResX(), 2954);
  EXPECT_EQ(img.o_nGetDIBResY(), 0);
  HGLOBAL tall = CreateDIB(4, 100, 8);
  img.o_bInit(tall, E_TYPE_PALETTE_8);
  // The rectangle is turned from top-down to bottom-up within the 100 rows: top = 100 - 40 = 60
  // and bottom = 100 - 20 = 80. The two edges swap roles, so top stays below bottom in value.
  const CRect r = img.o_vCalculeRectForDIB(CRect(10, 20, 30, 40));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 60);
  EXPECT_EQ(r.right, 30);
  EXPECT_EQ(r.bottom, 80);
  img.o_vSetTransparentColor(5, 1);
  // The high bit marks transparency as switched on, which keeps colour 0 distinct from no
  // transparent colour at all.
  EXPECT_EQ(img.o_ulGetTransparentColor(), 0x80000005u);
  img.o_vSetTransparentColor(5, 0);
  EXPECT_EQ(img.o_ulGetTransparentColor(), 0u);
  // Copies own their DIB.
  CImage copy(img);
  EXPECT_NE(copy.o_HGetHDIB(), img.o_HGetHDIB());
  EXPECT_EQ(copy.o_usGetDIBHeight(), 100);
}

TEST(ImageBase, RotationsAndFlips) {
  // 3 × 2, top row 1 2 3, bottom row 4 5 6.
  const unsigned char px[6] = {1, 2, 3, 4, 5, 6};
  CImage img;
  img.o_bInit(o_HRawToHDIB(3, 2, px, 8, nullptr, 0), E_TYPE_GREY_8);
  ASSERT_EQ(img.o_bRotateDIB(1), 1);  // counter-clockwise: top-right goes top-left
  EXPECT_EQ(img.o_usGetDIBWidth(), 2);
  std::vector<unsigned char> out(6);
  // The turned image has 2-pixel rows padded to 4 in the DIB; the output is top-down without the
  // padding, so 6 bytes are enough.
  ASSERT_EQ(img.o_bGetPixelDataFromDIB(out.data()), 1);
  EXPECT_EQ(out, (std::vector<unsigned char>{3, 6, 2, 5, 1, 4}));
  // Turns add up on the stored DIB: this one undoes the first, and the next gives the clockwise
  // result.
  ASSERT_EQ(img.o_bRotateDIB(3), 1);
  ASSERT_EQ(img.o_bRotateDIB(3), 1);  // clockwise from the start: top-left goes top-right
  img.o_bGetPixelDataFromDIB(out.data());
  EXPECT_EQ(out, (std::vector<unsigned char>{4, 1, 5, 2, 6, 3}));
  CImage flip;
  flip.o_bInit(o_HRawToHDIB(3, 2, px, 8, nullptr, 0), E_TYPE_GREY_8);
  // The vertical flip mirrors left and right within each row. The horizontal flip further on swaps
  // the rows of this already mirrored image, so together they amount to a half turn.
  flip.o_bFlipVertDIB();
  flip.o_bGetPixelDataFromDIB(out.data());
  EXPECT_EQ(out, (std::vector<unsigned char>{3, 2, 1, 6, 5, 4}));
  flip.o_bFlipHorDIB();
  flip.o_bGetPixelDataFromDIB(out.data());
  EXPECT_EQ(out, (std::vector<unsigned char>{6, 5, 4, 3, 2, 1}));
  CImage grey;
  EXPECT_EQ(grey.o_bInverse24BitsDIB(), 0);
}

TEST(ImageBase, ReduceAndContrast) {
  std::vector<unsigned char> big(256 * 128, 100);
  CImage a;
  a.o_bInit(o_HRawToHDIB(256, 128, big.data(), 8, nullptr, 0), E_TYPE_GREY_8);
  // The longer side is brought to 64 and the other follows: 128 * 64 / 256 = 32. The result is a
  // new DIB that the caller frees.
  HGLOBAL r = a.o_bReduceDIB(64);
  ASSERT_NE(r, nullptr);
  {
    Lock l(r);
    EXPECT_EQ(l.header()->biWidth, 64);
    EXPECT_EQ(l.header()->biHeight, 32);
    EXPECT_EQ(LocateDIBBits(l.p)[5], 100);  // a flat image stays flat
  }
  GlobalFree(r);
  std::vector<unsigned char> tall(100 * 300 * 3, 50);
  CImage b;
  b.o_bInit(o_HRawToHDIB(100, 300, tall.data(), 24, nullptr, 0), E_TYPE_COLOR_24);
  HGLOBAL r2 = b.o_bReduceDIB(64);
  {
    Lock l(r2);
    // 100 * 64 / 300 = 21.33, cut down to 21.
    EXPECT_EQ(l.header()->biWidth, 21);
    EXPECT_EQ(l.header()->biHeight, 64);
  }
  GlobalFree(r2);
  CImage pal;
  pal.o_bInit(CreateDIB(4, 4, 8), E_TYPE_PALETTE_8);
  ASSERT_EQ(pal.o_bUpdateLuminositeContraste(0, 0), 1);
  Lock l(pal.o_HGetHDIB());
  const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(l.p + 40);
  EXPECT_EQ(table[0].rgbRed, 0);
  // Zero settings are not an identity: entries up to 128 keep their value and those above drop by
  // one, e.g. 255 gives 65408 / 257 = 254.
  for (int i = 1; i < 256; ++i) ASSERT_EQ(table[i].rgbRed, (i * 256 + 128) / 257) << i;
  EXPECT_EQ(pal.o_bAdjustContrast(0, 1, 0), 0);
}

TEST(ImageBase, RegionsAndLoadBuffer) {
  std::vector<unsigned char> px(8 * 8, 0);
  CImage img;
  img.o_bInit(o_HRawToHDIB(8, 8, px.data(), 8, nullptr, 0), E_TYPE_GREY_8);
  const unsigned char patchPx[4] = {9, 9, 9, 9};
  HGLOBAL patch = o_HRawToHDIB(2, 2, patchPx, 8, nullptr, 1);
  // Right and bottom are exclusive, so 1 to 3 covers the patch's 2 x 2 pixels. They are copied in,
  // as the patch is freed before the image is read.
  ASSERT_EQ(img.o_bModifyRegionDansDIB(patch, CRect(1, 1, 3, 3)), 1);
  GlobalFree(patch);
  CRect roi(0, 0, 100, 100);
  // The rectangle is clipped in place to the image, so the caller must take the size from roi
  // afterwards. The returned array is in DIB row order, bottom row first, and belongs to the
  // caller.
  unsigned char* got = img.o_pGetROIFromDIB(roi);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(roi.right, 8);
  EXPECT_EQ(got[6 * 8 + 1], 9);  // top-down row 1 is DIB row 6
  delete[] got;
  std::vector<unsigned char> src(8 * 8, 200);
  ASSERT_EQ(img.o_bSetROIDansDIB(CRect(0, 0, 8, 8), kShapeEllipse, src.data(), 0), 1);
  CRect all(0, 0, 8, 8);
  got = img.o_pGetROIFromDIB(all);
  EXPECT_EQ(got[0], 0);        // corner outside the ellipse
  EXPECT_EQ(got[4 * 8 + 4], 200);
  delete[] got;
  const auto dir = std::filesystem::temp_directory_path() / ("imagebank_lb_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // loaded.
  std::ofstream(dir / "small") << "abc";
  std::ofstream(dir / "large") << "abcdefgh";
  CImage lb;
  ASSERT_EQ(lb.o_bLoadFile((dir / "small").c_str()), 1);
  // Loading again on the same image has to replace the 3-byte buffer with one of 8 bytes; keeping
  // the old block would overrun it.
  ASSERT_EQ(lb.o_bLoadFile((dir / "large").c_str()), 1);
  EXPECT_EQ(lb.o_ulGetSizeOfLoadBuffer(), 8u);
  EXPECT_EQ(std::memcmp(lb.o_pGetLoadBuffer(), "abcdefgh", 8), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
