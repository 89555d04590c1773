// The raster file formats of the image library: BMP (plain, OS/2, RLE8 and RLE4), GIF, PCX,
// TGA and JPEG readers and writers, and the all-format image. Files written by independent
// tools (ImageMagick, libjpeg, Qt) are read back against the pixels they were made from.
#include <imagebank/CVARNImage.h>
#include <imagebank/DIBFunctions.h>

#include <testsupport/Process.h>
#include <testsupport/TempDir.h>

#include <gtest/gtest.h>
#include <win32/resources.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

using Bytes = std::vector<unsigned char>;

// Builds small pictures in memory, passes them through files or load buffers and compares the
// decoded pixels with the ones they were made from. One source is the Colour and Expected picture,
// which ImageMagick converts; the other is MakeDib, whose DIBs go through the library's own
// writers. Dib then locks the result and gives its pixels by top-down coordinates, so most
// comparisons ignore depth, row order and padding. Tests of single header fields patch bytes with
// Put16 and Put32, hand them over with SetBuffer and call the loader without a path. A Dib reads
// the image's own memory, so its image must outlive it and keep the same DIB.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// GoogleTest prints a failing operand through this operator and finds it by argument-dependent
// lookup, so it has to stay in the namespace of Rgb. Without it a mismatch would be reported as
// raw bytes.
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << '(' << c.r << ',' << c.g << ',' << c.b << ')'; }

// The test picture: 20 colours in diagonal bands (more than 16, so that palette files take
// 8 bits; few enough for palettes to stay exact). Colour 2 is pure red.
Rgb Colour(int i) {
  // The formula would give (123,199,79) here. The fixed red is the colour the GIF test names to
  // ImageMagick as rgb(255,0,0), so the two must change together.
  if (i == 2) return {255, 0, 0};
  // 53 is odd, so i * 53 modulo 256 does not repeat for the 20 indices, and none of the other red
  // values is 255. No two indices share a colour, so a wrong palette index shows up as a wrong
  // colour.
  return {(i * 53 + 17) % 256, (i * 97 + 5) % 256, (i * 151 + 33) % 256};
}
// Integer division gives steps 3 pixels wide and 2 rows high: x = 4, y = 3 gives 1 + 1 = 2, the
// red one. Over 37 by 23 pixels the sum runs from 0 to 23, so all 20 colours occur, and the
// horizontal repeats give run-length coders something to code.
Rgb Expected(int x, int y) { return Colour((x / 3 + y / 2) % 20); }
// The odd width makes row padding matter: 37 bytes pad to 40 at 8 bits and 111 pad to 112 at 24
// bits. A reader that ignored the padding would shear the picture.
constexpr int kW = 37, kH = 23;

std::string MakePpm(const kxtest::TempDir& dir) {
  // The single newline after 255 ends the header, and the samples follow with no row padding.
  // Appending them as single chars keeps zero bytes, which a C string would cut off.
  std::string ppm = "P6\n" + std::to_string(kW) + " " + std::to_string(kH) + "\n255\n";
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const Rgb c = Expected(x, y);
      ppm += static_cast<char>(c.r);
      ppm += static_cast<char>(c.g);
      ppm += static_cast<char>(c.b);
    }
  return dir.Write("source.ppm", ppm);
}

// Holds the lock on an image's DIB for its own lifetime and releases only the lock, not the
// handle. p is null when the image has no DIB, and the accessors don't check that, so a caller
// that expects a failed load has to test p first, as Mismatches does.
struct Dib {
  explicit Dib(const CImage& image) : h(image.o_HGetHDIB()), p(h ? static_cast<unsigned char*>(GlobalLock(h)) : nullptr) {}
  ~Dib() {
    if (p) GlobalUnlock(h);
  }
  const BITMAPINFOHEADER* header() const { return reinterpret_cast<const BITMAPINFOHEADER*>(p); }
  // The palette is taken to start right after a 40-byte BITMAPINFOHEADER; row() makes the same
  // assumption.
  const RGBQUAD* palette() const { return reinterpret_cast<const RGBQUAD*>(p + 40); }
  // A biClrUsed of 0 stands for the full table of the depth, so 8 bits gives 256 entries and 4
  // bits gives 16. At 24 bits it means no table, and row() then finds the pixels directly behind
  // the header.
  int colours() const {
    return header()->biClrUsed ? static_cast<int>(header()->biClrUsed)
                               : (header()->biBitCount <= 8 ? 1 << header()->biBitCount : 0);
  }
  // DIB rows are stored bottom-up, so with a height of 23 the top row is stored row 22. This holds
  // for a positive biHeight only.
  const unsigned char* row(int yFromTop) const {
    const int64_t rb = DIBRowBytes(header()->biWidth, header()->biBitCount);
    return p + 40 + colours() * 4 + (header()->biHeight - 1 - yFromTop) * rb;
  }
  // The leftmost pixel sits in the highest bits. At 1 bit, x = 10 is byte 1 shifted right by 5; at
  // 4 bits an even x takes the high half of the byte. The default branch fits 8 bits only, which
  // is why rgb() deals with 24 bits before calling this.
  unsigned index(int x, int yFromTop) const {
    const unsigned char* r = row(yFromTop);
    switch (header()->biBitCount) {
      case 1: return (r[x / 8] >> (7 - x % 8)) & 1;
      case 4: return (x & 1) ? (r[x / 2] & 15) : (r[x / 2] >> 4);
      default: return r[x];
    }
  }
  Rgb rgb(int x, int yFromTop) const {
    if (header()->biBitCount == 24) {
      // True-colour samples lie in the order blue, green, red, so the indices run backwards.
      const unsigned char* r = row(yFromTop) + x * 3;
      return {r[2], r[1], r[0]};
    }
    const RGBQUAD q = palette()[index(x, yFromTop)];
    return {q.rgbRed, q.rgbGreen, q.rgbBlue};
  }
  // Must stay declared before p: members are initialised in declaration order, and the initialiser
  // of p locks h.
  HGLOBAL h;
  unsigned char* p;
};

// Number of pixels that differ from the test picture.
int Mismatches(const CImage& image) {
  Dib d(image);
  // A missing DIB or a wrong size gives -1 rather than 0, so a caller expecting 0 mismatches fails
  // instead of passing on a picture that was not compared.
  if (!d.p || d.header()->biWidth != kW || d.header()->biHeight != kH) return -1;
  int bad = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (!(d.rgb(x, y) == Expected(x, y))) ++bad;
  return bad;
}

Bytes ReadBytes(const std::string& path) {
  const std::string s = kxtest::TempDir::Read(path);
  return Bytes(s.begin(), s.end());
}

// Stores the low byte first, the order of the BMP fields patched here, and drops bits above 16.
// There is no bounds check: at + 1 must lie inside b.
void Put16(Bytes& b, size_t at, unsigned v) {
  b[at] = static_cast<unsigned char>(v);
  b[at + 1] = static_cast<unsigned char>(v >> 8);
}
// Two little-endian halves, low half first: 1078, which is 0x436, becomes the bytes 36 04 00 00.
void Put32(Bytes& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// The buffer is allocated at its exact size before it is filled. A failed ASSERT returns from this
// helper only, so the calling test is marked as failed but still runs on.
void SetBuffer(CImage& image, const Bytes& bytes) {
  ASSERT_TRUE(image.o_bAllocateMemoryForLoadBuffer(static_cast<uint32_t>(bytes.size())));
  ASSERT_TRUE(image.o_bSetLoadBuffer(bytes.data(), static_cast<uint32_t>(bytes.size())));
}

// A DIB of the given depth: 8 bits with a 256-entry ramp palette, values from `value`.
template <typename F>
HGLOBAL MakeDib(int width, int height, int bitCount, F value) {
  // Returns an unlocked handle that the tests pass straight to o_bInit and don't free themselves.
  // The 1-bit and 4-bit cases below OR their bits in, so they count on CreateDIB delivering
  // cleared pixel memory.
  HGLOBAL h = CreateDIB(width, height, bitCount);
  auto* p = static_cast<unsigned char*>(GlobalLock(h));
  auto* bh = reinterpret_cast<BITMAPINFOHEADER*>(p);
  const int colours = bitCount <= 8 ? (bh->biClrUsed ? static_cast<int>(bh->biClrUsed) : 1 << bitCount) : 0;
  auto* pal = reinterpret_cast<RGBQUAD*>(p + 40);
  // RGBQUAD lists blue, green, red, and the casts wrap at 256: entry 40 is blue 24, green 120, red
  // 215. Since red is 255 - k, no two entries are alike, so equal colours in a comparison mean
  // equal indices.
  for (int k = 0; k < colours; ++k)
    pal[k] = RGBQUAD{static_cast<BYTE>(k * 7), static_cast<BYTE>(k * 3), static_cast<BYTE>(255 - k), 0};
  const int64_t rb = DIBRowBytes(width, bitCount);
  unsigned char* bits = p + 40 + colours * 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // y counts from the top while rows are stored from the bottom, the same flip as in Dib::row.
      unsigned char* r = bits + (height - 1 - y) * rb;
      // Each depth uses just the low bits of v, so one generator can serve several depths.
      // 0x405060 is index 0x60 at 8 bits; at 24 bits its low byte is blue, giving red 0x40, green
      // 0x50, blue 0x60.
      const unsigned v = value(x, y);
      switch (bitCount) {
        case 1: r[x / 8] |= static_cast<unsigned char>((v & 1) << (7 - x % 8)); break;
        case 4: r[x / 2] |= static_cast<unsigned char>((x & 1) ? (v & 15) : (v & 15) << 4); break;
        case 8: r[x] = static_cast<unsigned char>(v); break;
        case 24:
          r[x * 3] = static_cast<unsigned char>(v);
          r[x * 3 + 1] = static_cast<unsigned char>(v >> 8);
          r[x * 3 + 2] = static_cast<unsigned char>(v >> 16);
          break;
      }
    }
  GlobalUnlock(h);
  return h;
}

const char* const kConvert = "convert-im6.q16";

class RasterFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so no test sees an empty m_source.
    if (!kxtest::OnPath(kConvert)) GTEST_SKIP() << "ImageMagick's convert is not installed";
    m_source = MakePpm(m_dir);
  }
  // Converts the test picture with ImageMagick; the path of the file written.
  std::string Convert(const std::vector<std::string>& options, const std::string& output) {
    std::vector<std::string> args{kConvert, m_source};
    // The options go after the input name because convert applies operators such as -flip to
    // images it has already read.
    args.insert(args.end(), options.begin(), options.end());
    // Splits "BMP3:true.bmp" at the colon: the name is placed in the temporary directory, and the
    // prefix is put back in front of the full path to force the file type. Without a colon, find
    // gives npos and npos + 1 wraps to 0, so the whole string is the name and the prefix is empty.
    const std::string out = m_dir.File(output.substr(output.find(':') + 1));
    args.push_back(output.substr(0, output.find(':') + 1) + out);
    std::string log;
    // EXPECT rather than ASSERT, because the ASSERT macros need a function returning void. After a
    // failed conversion the path is still returned, and the load that follows fails as well.
    EXPECT_EQ(kxtest::RunProgram(args, &log, true), 0) << log;
    return out;
  }
  kxtest::TempDir m_dir{"ib-raster"};
  std::string m_source;
};

TEST_F(RasterFiles, ImageMagickFilesOpenWithTheirPixels) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string output;
    E_FORMAT_IMAGES format;
    int bitCount;
  };
  const Case cases[] = {
      {"BMP 24 bits", {"-type", "TrueColor"}, "BMP3:true.bmp", E_FORMAT_BMP, 24},
      {"BMP 8 bits", {"-type", "Palette", "-compress", "None"}, "BMP3:palette.bmp", E_FORMAT_BMP, 8},
      {"BMP RLE8", {"-type", "Palette", "-compress", "RLE"}, "BMP3:rle8.bmp", E_FORMAT_RLE_BMP, 8},
      {"GIF interlaced", {"-interlace", "GIF"}, "GIF:interlaced.gif", E_FORMAT_GIF, 8},
      {"PCX 8 bits", {"-type", "Palette"}, "PCX:palette.pcx", E_FORMAT_PCX, 8},
      {"PCX 24 bits", {"-type", "TrueColor"}, "PCX:true.pcx", E_FORMAT_PCX, 24},
      // ImageMagick stores rows in the order its orientation names: top-left origin here,
      // bottom-left (rows flipped first) for the colour-mapped files.
      {"TGA 24 bits", {"-type", "TrueColor", "-compress", "None", "-orient", "TopLeft"}, "TGA:true.tga", E_FORMAT_TGA, 24},
      {"TGA 24 bits RLE", {"-type", "TrueColor", "-compress", "RLE", "-orient", "TopLeft"}, "TGA:truerle.tga",
       E_FORMAT_TGA, 24},
      {"TGA colour-mapped", {"-flip", "-orient", "BottomLeft", "-type", "Palette", "-compress", "None"}, "TGA:mapped.tga",
       E_FORMAT_TGA, 8},
      {"TGA colour-mapped RLE", {"-flip", "-orient", "BottomLeft", "-type", "Palette", "-compress", "RLE"},
       "TGA:mappedrle.tga", E_FORMAT_TGA, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Convert(c.options, c.output);
    CVARNImage image;
    ASSERT_TRUE(image.o_bLoadFile(path.c_str()));
    // o_bLoadFile only brings in the bytes; this call decodes them. With E_FORMAT_UNKNOWN the
    // library has to recognise the format from the content, which the format check below then
    // confirms.
    ASSERT_EQ(image.o_bDecompressImage(E_FORMAT_UNKNOWN, 1), 1);
    EXPECT_EQ(image.o_eGetFormatImage(), c.format);
    EXPECT_EQ(image.o_usGetDIBBPP(), c.bitCount);
    EXPECT_EQ(Mismatches(image), 0);
  }
}

TEST_F(RasterFiles, ImageMagickRle8FileIsRunLengthCoded) {
  const Bytes b = ReadBytes(Convert({"-type", "Palette", "-compress", "RLE"}, "BMP3:rle.bmp"));
  // Byte 30 is the low byte of the BMP's compression field, 14 bytes of file header plus 16 into
  // the info header. More than 34 bytes means the whole field is present.
  ASSERT_GT(b.size(), 34u);
  EXPECT_EQ(b[30], 1);  // compression RLE8: the reader really walked run-length packets
}

TEST_F(RasterFiles, GifWithExtensionsOfManySubBlocks) {
  // A comment of 600 characters takes three sub-blocks; the transparent colour adds a
  // graphic control extension.
  const std::string comment(600, 'c');
  const std::string path =
      Convert({"-comment", comment, "-transparent", "rgb(255,0,0)", "-interlace", "GIF"}, "GIF:ext.gif");
  CGIFImage gif;
  ASSERT_EQ(gif.o_bLoadGIF(path.c_str()), 1);
  EXPECT_EQ(gif.o_eGetFormatImage(), E_FORMAT_GIF);
  EXPECT_EQ(gif.o_pGetLoadBuffer(), nullptr);  // released after a load from a path
  // The top bit says that a transparent colour is set and the low byte is its palette index. The
  // flag is needed because index 0 is a valid choice too.
  ASSERT_TRUE(gif.o_ulGetTransparentColor() & 0x80000000u);
  Dib d(gif);
  const unsigned transparent = gif.o_ulGetTransparentColor() & 0xFF;
  // Every red pixel of the picture carries the transparent index; the others their colour.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // Red pixels are compared by index, since the index is what marks them transparent; the
      // colour stored in that palette entry is left open.
      if (Expected(x, y) == Rgb{255, 0, 0}) EXPECT_EQ(d.index(x, y), transparent);
      else EXPECT_EQ(d.rgb(x, y), Expected(x, y)) << x << "," << y;
    }
}

TEST(RasterRle, Rle8PacketsOfTheWriter) {
  struct Case {
    Bytes row;
    Bytes packets;
  };
  // A packet is a count and a value, or 0, a count and that many literal bytes. In the first case
  // the 1 and 2 go out as runs of one, because 0 followed by 1 or 2 means end of bitmap or delta,
  // so a literal packet needs at least three bytes. The encoder adds no end-of-line mark of its
  // own.
  const Case cases[] = {
      {{1, 2, 3, 3, 3, 3}, {1, 1, 1, 2, 4, 3}},
      {{1, 2, 3, 4, 5, 5}, {0, 4, 1, 2, 3, 4, 2, 5}},
      {{1, 2, 3, 4, 5}, {0, 5, 1, 2, 3, 4, 5, 0}},  // odd absolute packet padded
      {{9}, {1, 9}},
  };
  for (const Case& c : cases) {
    Bytes out;
    CRLEImage::EncodeRowRLE8(c.row.data(), static_cast<int>(c.row.size()), out);
    EXPECT_EQ(out, c.packets);
  }
  Bytes longRun(300, 7), out;
  CRLEImage::EncodeRowRLE8(longRun.data(), 300, out);
  // The run is split at 254 although a count byte could hold 255: 254 + 46 = 300.
  EXPECT_EQ(out, (Bytes{254, 7, 46, 7}));
}

TEST(RasterRle, Rle8StreamDrawsRunsDeltaAndEnds) {
  // A 10 × 3 RLE8 bitmap of the packets 04 05, delta (3, 1), 02 07, end of line, end.
  Bytes f(54 + 1024, 0);
  f[0] = 'B';
  f[1] = 'M';
  // Pixel data starts behind 14 bytes of file header, 40 of info header and 256 palette entries of
  // 4 bytes.
  Put32(f, 10, 54 + 1024);
  // The info header starts at 14: its size, width at 18, height at 22, planes at 26, bit count at
  // 28 and compression at 30. The colour count at 46 stays 0.
  Put32(f, 14, 40);
  Put32(f, 18, 10);
  Put32(f, 22, 3);
  Put16(f, 26, 1);
  Put16(f, 28, 8);
  Put32(f, 30, 1);
  // Traced from the bottom-left: 04 05 fills x = 0 to 3 with 5 and leaves x at 4. The delta moves
  // 3 right and 1 up, to x = 7 in the middle row, where 02 07 fills x = 7 and 8. Pixels the stream
  // passes over must come out as 0.
  const Bytes stream{0x04, 0x05, 0x00, 0x02, 0x03, 0x01, 0x02, 0x07, 0x00, 0x00, 0x00, 0x01};
  f.insert(f.end(), stream.begin(), stream.end());
  CBMPImage bmp;
  SetBuffer(bmp, f);
  ASSERT_EQ(bmp.o_bLoadBMP(), 1);
  EXPECT_EQ(bmp.o_eGetFormatImage(), E_FORMAT_RLE_BMP);
  Dib d(bmp);
  // The decoded DIB has to describe itself as plain, because the pixels in memory are no longer
  // run-length coded. The colour count of 0 in the file turns into an explicit 256.
  EXPECT_EQ(d.header()->biCompression, 0u);
  EXPECT_EQ(d.header()->biClrUsed, 256u);
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(d.index(x, 2), x < 4 ? 5u : 0u) << x;                 // bottom row
    EXPECT_EQ(d.index(x, 1), (x == 7 || x == 8) ? 7u : 0u) << x;  // row 1
    EXPECT_EQ(d.index(x, 0), 0u) << x;
  }
  EXPECT_NE(bmp.o_pGetLoadBuffer(), nullptr);  // decoding the load buffer keeps it
}

TEST(RasterRle, WriterOutputOpensInQtAndInTheReader) {
  kxtest::TempDir dir("ib-rle");
  struct Case {
    int bitCount;
    int width;
  };
  // Odd widths leave half a byte at the end of a 4-bit row and need padding at both depths; the
  // width of 1 is a row that is a single run of one pixel.
  for (const Case c : {Case{8, 61}, Case{4, 61}, Case{4, 6}, Case{8, 1}}) {
    SCOPED_TRACE(c.bitCount);
    // Runs, alternating pairs and noise, so that every packet kind appears.
    auto value = [](int x, int y) -> unsigned {
      // A run of 20, then values that step by 7 modulo 11, so neighbours differ and literal
      // packets are needed. The next row kind alternates 9 and 2, which one RLE4 run can carry,
      // and the last mixes short repeats with single values. All results are below 13 and so fit 4
      // bits.
      if (y % 3 == 0) return x < 20 ? 3u : static_cast<unsigned>((x * 7 + y) % 11);
      if (y % 3 == 1) return (x & 1) ? 2u : 9u;
      return static_cast<unsigned>((x * x + y) % 13);
    };
    const int height = 9;
    CRLEImage rle;
    ASSERT_TRUE(rle.o_bInit(MakeDib(c.width, height, c.bitCount, value), E_TYPE_PALETTE_8));
    const std::string path = dir.File("rle" + std::to_string(c.bitCount) + "-" + std::to_string(c.width) + ".bmp");
    ASSERT_EQ(rle.o_bSaveRLE(path.c_str()), 1);
    Dib original(rle);
    EXPECT_EQ(original.header()->biCompression, 0u);  // the DIB in memory stays plain
    const Bytes f = ReadBytes(path);
    EXPECT_EQ(f[30], c.bitCount == 8 ? 1 : 2);
    // Qt decodes the file independently, so a mistake shared by the library's writer and reader
    // would still be noticed.
    QImage qt(QString::fromStdString(path));
    ASSERT_FALSE(qt.isNull());
    CBMPImage back;
    ASSERT_EQ(back.o_bLoadBMP(path.c_str()), 1);
    EXPECT_EQ(back.o_eGetFormatImage(), E_FORMAT_RLE_BMP);
    Dib read(back);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const unsigned v = value(x, y) & (c.bitCount == 4 ? 15u : 255u);
        ASSERT_EQ(read.index(x, y), v) << x << "," << y;
        const Rgb want = original.rgb(x, y);
        const QColor got = qt.pixelColor(x, y);
        ASSERT_EQ((Rgb{got.red(), got.green(), got.blue()}), want) << x << "," << y;
      }
  }
}

TEST(RasterRle, WriterRefusesOtherDepths) {
  kxtest::TempDir dir("ib-rle");
  // BMP run-length coding exists for 8 and 4 bits only, so the save has to return 0 for these
  // depths, and likewise for an image without a DIB.
  for (int bits : {1, 24}) {
    CRLEImage rle;
    ASSERT_TRUE(rle.o_bInit(MakeDib(4, 4, bits, [](int, int) { return 1u; }), E_TYPE_COLOR_24));
    EXPECT_EQ(rle.o_bSaveRLE(dir.File("x.bmp").c_str()), 0) << bits;
  }
  CRLEImage empty;
  EXPECT_EQ(empty.o_bSaveRLE(dir.File("y.bmp").c_str()), 0);
}

TEST(RasterBmp, HeadersPalettesAndRefusals) {
  kxtest::TempDir dir("ib-bmp");
  CBMPImage src;
  ASSERT_TRUE(src.o_bInit(MakeDib(5, 3, 8, [](int x, int y) { return static_cast<unsigned>(x + 10 * y); }),
                          E_TYPE_PALETTE_8));
  ASSERT_EQ(src.o_bSaveBMPWIN(dir.File("w.bmp").c_str()), 1);
  Bytes win = ReadBytes(dir.File("w.bmp"));
  // Five pixels pad to 8 bytes per row. The values x + 10 * y differ for each pixel, so a swapped
  // row or column would show.
  ASSERT_EQ(win.size(), 54u + 1024u + 3u * 8u);
  // biClrUsed 0: the DIB read gets the default 256-entry palette.
  Put32(win, 46, 0);
  CBMPImage a;
  SetBuffer(a, win);
  ASSERT_EQ(a.o_bLoadBMP(), 1);
  EXPECT_EQ(a.o_eGetFormatImage(), E_FORMAT_BMP);
  {
    Dib d(a), s(src);
    EXPECT_EQ(d.colours(), 256);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(d.rgb(x, y), s.rgb(x, y));
  }
  struct Refused {
    const char* why;
    size_t at;
    uint32_t value;
    int width;  // 2 or 4 bytes
  };
  // Offsets count from the start of the file, and each entry spoils one field of a BMP that loads.
  // 0xFFFFFFFD is a height of -3, the mark of top-down rows; 5000 lies beyond the 1102 bytes of
  // the file.
  const Refused refusals[] = {
      {"bit fields", 30, 3, 4},           {"unknown compression", 30, 7, 4}, {"top-down rows", 22, 0xFFFFFFFDu, 4},
      {"header size 64", 14, 64, 4},      {"palette above 256", 46, 300, 4}, {"RLE8 on 24 bits", 28, 24, 2},
      {"pixel offset past the end", 10, 5000, 4}, {"not BM", 0, 'X', 2},
  };
  for (const Refused& r : refusals) {
    Bytes bad = win;
    if (r.width == 4) Put32(bad, r.at, r.value);
    else Put16(bad, r.at, r.value);
    // This case needs two patches: the table sets the bit count to 24, and the compression field
    // has to say RLE8 as well.
    if (std::string(r.why) == "RLE8 on 24 bits") Put32(bad, 30, 1);
    CBMPImage b;
    SetBuffer(b, bad);
    EXPECT_EQ(b.o_bLoadBMP(), 0) << r.why;
    EXPECT_EQ(b.o_HGetHDIB(), nullptr) << r.why;
  }
  // The cuts fall in the file header, the info header, the palette and the last row. The final
  // byte is only row padding, yet a file without it is refused too.
  for (size_t cut : {size_t{10}, size_t{40}, size_t{600}, win.size() - 1}) {
    CBMPImage b;
    SetBuffer(b, Bytes(win.begin(), win.begin() + static_cast<std::ptrdiff_t>(cut)));
    EXPECT_EQ(b.o_bLoadBMP(), 0) << cut;
  }
}

TEST(RasterBmp, Os2BitmapsWrittenAndRead) {
  kxtest::TempDir dir("ib-os2");
  struct Case {
    int bits;
  };
  for (const int bits : {24, 8, 4, 1}) {
    SCOPED_TRACE(bits);
    CBMPImage src;
    ASSERT_TRUE(src.o_bInit(
        MakeDib(7, 4, bits, [](int x, int y) { return static_cast<unsigned>((x * 41 + y * 97) * 0x010203); }),
        E_TYPE_COLOR_24));
    const std::string path = dir.File("os2.bmp");
    ASSERT_EQ(src.o_bSaveBMPOS2(path.c_str()), 1);
    const Bytes f = ReadBytes(path);
    // A header size of 12 is the OS/2 core header, which tells the two BMP kinds apart.
    EXPECT_EQ(f[14], 12);
    CBMPImage back;
    ASSERT_EQ(back.o_bLoadBMP(path.c_str()), 1);
    EXPECT_EQ(back.o_eGetFormatImage(), E_FORMAT_BMP_OS2);
    // The core header has no resolution fields, so the reader supplies this fixed value for both
    // axes.
    EXPECT_EQ(back.o_nGetDIBResX(), 2954);
    EXPECT_EQ(back.o_nGetDIBResY(), 2954);
    Dib d(back), s(src);
    EXPECT_EQ(d.colours(), bits == 24 ? 0 : 1 << bits);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 7; ++x) EXPECT_EQ(d.rgb(x, y), s.rgb(x, y));
  }
}

// A GIF written by the library with its descriptor's interlace bit set afterwards.
Bytes InterlacedColumn(kxtest::TempDir& dir) {
  CGIFImage src;
  EXPECT_TRUE(src.o_bInit(MakeDib(1, 10, 8, [](int, int y) { return static_cast<unsigned>(y + 1); }), E_TYPE_PALETTE_8));
  EXPECT_EQ(src.o_bSaveGIF(dir.File("col.gif").c_str()), 1);
  Bytes f = ReadBytes(dir.File("col.gif"));
  // Six bytes of signature and seven of screen descriptor come before the 256 three-byte colours.
  // The 0x2C check below confirms that no extension block sits in between.
  const size_t descriptor = 13 + 256 * 3;
  EXPECT_EQ(f[descriptor], 0x2C);
  // Only the flag is changed, not the compressed data, so the reader must spread the same index
  // sequence over the rows in interlaced order.
  f[descriptor + 9] |= 0x40;
  return f;
}

TEST(RasterGif, InterlacedRowsAndTransparency) {
  kxtest::TempDir dir("ib-gif");
  CGIFImage gif;
  SetBuffer(gif, InterlacedColumn(dir));
  ASSERT_EQ(gif.o_bLoadGIF(), 1);
  Dib d(gif);
  // The stream's indices 1, 2, 3, ... land in rows 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
  const int rows[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
  // The passes start at rows 0, 4, 2 and 1 with steps of 8, 8, 4 and 2. In ten rows the first pass
  // covers 0 and 8, so the second value of the stream belongs in row 8.
  for (int k = 0; k < 10; ++k) EXPECT_EQ(d.index(0, rows[k]), static_cast<unsigned>(k + 1)) << k;

  // Written with transparent colour 7, read back with it.
  CGIFImage t;
  // x + y reaches at most 6, so no pixel uses index 7, and the setting must survive without help
  // from the pixels.
  ASSERT_TRUE(t.o_bInit(MakeDib(4, 4, 8, [](int x, int y) { return static_cast<unsigned>(x + y); }), E_TYPE_PALETTE_8));
  t.o_vSetTransparentColor(7, 1);
  ASSERT_EQ(t.o_bSaveGIF(dir.File("t.gif").c_str()), 1);
  CGIFImage back;
  ASSERT_EQ(back.o_bLoadGIF(dir.File("t.gif").c_str()), 1);
  EXPECT_EQ(back.o_ulGetTransparentColor(), 0x80000007u);
}

TEST(RasterGif, DepthFromTablesAndColourResolution) {
  kxtest::TempDir dir("ib-gif");
  CGIFImage src;
  ASSERT_TRUE(src.o_bInit(MakeDib(5, 5, 4, [](int x, int y) { return static_cast<unsigned>((x + y) % 16); }),
                          E_TYPE_PALETTE_4));
  ASSERT_EQ(src.o_bSaveGIF(dir.File("16.gif").c_str()), 1);
  const Bytes f = ReadBytes(dir.File("16.gif"));
  // 0x80 announces a global table, the middle 3 holds a colour resolution of 4 bits less one, and
  // the low 3 gives a table of 2 to the power 3 + 1, that is 16 entries.
  ASSERT_EQ(f[10], 0x80 | (3 << 4) | 3);
  // The global table becomes a local one of 16 colours; the screen's colour resolution
  // then decides between 8 and 4 bits.
  const size_t descriptor = 13 + 16 * 3;
  Bytes local;
  local.reserve(f.size() + 1);  // room for all of it at once (GCC 12 misjudged a growing copy at -O3)
  local.insert(local.end(), f.begin(), f.begin() + 13);
  local[10] = 0x70;  // no global table, resolution 8
  local.insert(local.end(), f.begin() + static_cast<std::ptrdiff_t>(descriptor),
               f.begin() + static_cast<std::ptrdiff_t>(descriptor + 9));
  local.push_back(0x83);  // local table of 16
  local.insert(local.end(), f.begin() + 13, f.begin() + static_cast<std::ptrdiff_t>(descriptor));
  // Continues at descriptor + 10, because the descriptor's old flag byte at + 9 has been replaced
  // by 0x83 above.
  local.insert(local.end(), f.begin() + static_cast<std::ptrdiff_t>(descriptor + 10), f.end());
  // Resolution bits of 7 mean 8 bits and bits of 3 mean 4 bits. Both depths have to show the same
  // colours.
  for (const auto& [resolution, depth] : {std::pair{0x70, 8}, std::pair{0x30, 4}}) {
    local[10] = static_cast<unsigned char>(resolution);
    CGIFImage g;
    SetBuffer(g, local);
    ASSERT_EQ(g.o_bLoadGIF(), 1);
    EXPECT_EQ(g.o_usGetDIBBPP(), depth);
    Dib d(g), s(src);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(d.rgb(x, y), s.rgb(x, y));
  }
}

TEST(RasterGif, ExtensionsAreWalkedSubBlockBySubBlock) {
  kxtest::TempDir dir("ib-gif");
  CGIFImage src;
  ASSERT_TRUE(src.o_bInit(MakeDib(3, 2, 1, [](int x, int y) { return static_cast<unsigned>((x + y) & 1); }),
                          E_TYPE_MONO_1));
  ASSERT_EQ(src.o_bSaveGIF(dir.File("1.gif").c_str()), 1);
  const Bytes f = ReadBytes(dir.File("1.gif"));
  // GIF's smallest LZW code size is 2, even for two-colour images. The index adds up the 13
  // leading bytes, the 6-byte table and the 10-byte image descriptor.
  EXPECT_EQ(f[13 + 6 + 10], 2);  // 1 bit: LZW code size 2 after a 2-entry table
  const size_t descriptor = 13 + 2 * 3;
  ASSERT_EQ(f[descriptor], 0x2C);
  auto withBlocks = [&](const Bytes& extension) {
    // Laid out in one buffer of the final size (growing a copy of the head made GCC 12
    // report a bound it could not see at -O3).
    const auto at = static_cast<std::ptrdiff_t>(descriptor);
    // Puts the extension right before the image descriptor, which is where the reader next expects
    // a block.
    Bytes g(f.size() + extension.size());
    std::copy(f.begin(), f.begin() + at, g.begin());
    std::copy(extension.begin(), extension.end(), g.begin() + at);
    std::copy(f.begin() + at, f.end(), g.begin() + at + static_cast<std::ptrdiff_t>(extension.size()));
    return g;
  };
  // A comment of two sub-blocks, a 0x2C byte inside its data, and an application block
  // with two data sub-blocks.
  const Bytes good = withBlocks({0x21, 0xFE, 3, 'a', 0x2C, 'c', 2, 'd', 'e', 0, 0x21, 0xFF, 11, 'N', 'E', 'T', 'S',
                                 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 2, 9, 9, 0});
  CGIFImage g;
  SetBuffer(g, good);
  ASSERT_EQ(g.o_bLoadGIF(), 1);
  {
    Dib d(g), s(src);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(d.rgb(x, y), s.rgb(x, y));
  }
  // A sub-block longer than the file, or an unknown block, fails.
  for (const Bytes& bad : {Bytes{0x21, 0xFE, 200, 'a'}, Bytes{0x33}}) {
    Bytes g2 = withBlocks(bad);
    // Ends the file directly after the bad bytes, so the announced length of 200 runs past the end
    // and no valid image follows the unknown block.
    g2.resize(descriptor + bad.size());
    CGIFImage b;
    SetBuffer(b, g2);
    EXPECT_EQ(b.o_bLoadGIF(), 0);
    EXPECT_EQ(b.o_HGetHDIB(), nullptr);
  }
}

TEST(RasterGif, WriterRefusesDeepImagesLeavingAnEmptyFile) {
  kxtest::TempDir dir("ib-gif");
  CGIFImage g;
  ASSERT_TRUE(g.o_bInit(MakeDib(2, 2, 24, [](int, int) { return 0x123456u; }), E_TYPE_COLOR_24));
  const std::string path = dir.File("deep.gif");
  // A refused save still leaves a file of zero bytes behind, so the file's existence does not mean
  // success; only the return value does.
  EXPECT_EQ(g.o_bSaveGIF(path.c_str()), 0);
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST(RasterGif, LargeImagesRoundTripThroughQtAndTheReader) {
  // Enough pixels to fill the code table several times (clear codes) at 8 and 4 bits.
  kxtest::TempDir dir("ib-gif");
  for (const int bits : {8, 4, 1}) {
    SCOPED_TRACE(bits);
    auto value = [bits](int x, int y) {
      // The unsigned constants turn the products into unsigned arithmetic, where wrapping is well
      // defined. About a fifth of the pixels are this noise and the rest are bands; with 61103
      // pixels against GIF's limit of 4096 codes, the table has to be restarted.
      const unsigned noise = static_cast<unsigned>((x * 2654435761u) ^ (y * 40503u)) >> 7;
      return (x / 9 + y) % 5 == 0 ? noise % (1u << bits) : static_cast<unsigned>((x / 4 + y / 3) % (1 << bits));
    };
    CGIFImage src;
    ASSERT_TRUE(src.o_bInit(MakeDib(301, 203, bits, value), E_TYPE_PALETTE_8));
    const std::string path = dir.File("big.gif");
    ASSERT_EQ(src.o_bSaveGIF(path.c_str()), 1);
    QImage qt(QString::fromStdString(path));
    ASSERT_FALSE(qt.isNull());
    CGIFImage back;
    ASSERT_EQ(back.o_bLoadGIF(path.c_str()), 1);
    Dib d(back), s(src);
    for (int y = 0; y < 203; ++y)
      for (int x = 0; x < 301; ++x) {
        ASSERT_EQ(d.rgb(x, y), s.rgb(x, y)) << x << "," << y;
        const QColor c = qt.pixelColor(x, y);
        ASSERT_EQ((Rgb{c.red(), c.green(), c.blue()}), s.rgb(x, y)) << x << "," << y;
      }
  }
}

TEST(RasterGif, ButtonFaceOnlyForResources) {
  kxtest::TempDir dir("ib-gif");
  CGIFImage src;
  ASSERT_TRUE(src.o_bInit(MakeDib(4, 4, 8, [](int x, int y) { return static_cast<unsigned>(x + y + 3); }),
                          E_TYPE_PALETTE_8));
  src.o_vSetTransparentColor(5, 1);
  ASSERT_EQ(src.o_bSaveGIF(dir.File("r.gif").c_str()), 1);
  // Static, because Register is given just a pointer and a size: the bytes stay at a valid address
  // after this test returns.
  static Bytes resource;
  resource = ReadBytes(dir.File("r.gif"));
  win32res::Register("imagebank_tests", "GIF", "PICTURE", resource.data(), resource.size());
  const COLORREF face = ImageBankButtonFaceColor();
  const Rgb faceRgb{GetRValue(face), GetGValue(face), GetBValue(face)};

  CGIFImage file;
  ASSERT_EQ(file.o_bLoadGIF(dir.File("r.gif").c_str()), 1);
  Rgb fromFile;
  {
    Dib d(file), s(src);
    fromFile = d.rgb(0, 0);
    EXPECT_EQ(fromFile, s.rgb(0, 0));  // a file keeps its own colours
  }
  // Guards the checks below: if the button face colour happened to equal the file's colour
  // (252,9,21), a load that replaced nothing would pass them.
  EXPECT_NE(fromFile, faceRgb);
  for (int which = 0; which < 2; ++which) {
    CVARNImage varn;
    CGIFImage gif;
    CImage& image = which ? static_cast<CImage&>(varn) : static_cast<CImage&>(gif);
    const int ok = which ? varn.o_bLoadFromRessource(GetModuleHandleA("imagebank_tests"), "PICTURE", E_FORMAT_GIF, "GIF")
                         : gif.o_bLoadFromRessource(GetModuleHandleA("imagebank_tests"), "PICTURE", E_FORMAT_GIF, "GIF");
    ASSERT_EQ(ok, 1);
    Dib d(image), s(src);
    // Pixel (0, 0) holds index 3 and (1, 1) holds 5, the transparent index. After a resource load
    // the first is expected in the button face colour and the second unchanged, so the recoloured
    // palette entry is the one of the top-left pixel, not the transparent one.
    EXPECT_EQ(d.rgb(0, 0), faceRgb);
    EXPECT_EQ(d.rgb(1, 1), s.rgb(1, 1));
    EXPECT_EQ(image.o_ulGetTransparentColor(), 0x80000005u);
    EXPECT_EQ(image.o_eGetFormatImage(), E_FORMAT_GIF);
  }
  // A failed resource load keeps the previous format and transparent colour.
  CVARNImage varn;
  varn.o_vSetTransparentColor(3, 1);
  // The resource exists but holds a GIF, so asking for PCX fails in decoding; the next call fails
  // earlier, because the name is unknown.
  EXPECT_EQ(varn.o_bLoadFromRessource(GetModuleHandleA("imagebank_tests"), "PICTURE", E_FORMAT_PCX, "GIF"), 0);
  EXPECT_EQ(varn.o_bLoadFromRessource(GetModuleHandleA("imagebank_tests"), "MISSING", E_FORMAT_GIF, "GIF"), 0);
  EXPECT_EQ(varn.o_ulGetTransparentColor(), 0x80000003u);
  EXPECT_EQ(varn.o_eGetFormatImage(), E_FORMAT_UNKNOWN);
}

TEST(RasterPcx, PlanesPalettesAndTypes) {
  kxtest::TempDir dir("ib-pcx");
  struct Case {
    int bits;
    int width;
    int bytesPerLine;
    int planes;
  };
  // Bytes per line count one plane and are rounded up to an even number. Ten 4-bit pixels take 2
  // bytes in each of 4 one-bit planes, 7 pixels at 8 bits take 8, and 5 pixels at 24 bits take 6
  // in each of 3 planes.
  for (const Case c : {Case{4, 10, 2, 4}, Case{1, 13, 2, 1}, Case{8, 7, 8, 1}, Case{24, 5, 6, 3}}) {
    SCOPED_TRACE(c.bits);
    CPCXImage src;
    ASSERT_TRUE(src.o_bInit(MakeDib(c.width, 6, c.bits,
                                    [](int x, int y) { return static_cast<unsigned>((x * 3 + y * 5) * 0x0B0703 + x); }),
                            E_TYPE_PALETTE_8));
    src.o_vSetRes(3937, 3937);  // 100 dots per inch
    const std::string path = dir.File("p.pcx");
    ASSERT_EQ(src.o_bSavePCX(path.c_str()), 1);
    const Bytes f = ReadBytes(path);
    EXPECT_EQ(f[65], c.planes);
    EXPECT_EQ(f[66], c.bytesPerLine);
    // 3937 * 0.0254 is 99.9998, which truncates to 99. Read back, 99 / 0.0254 gives 3898, so a
    // save and load does not return the resolution that was set.
    EXPECT_EQ(f[12], 99);  // 3937 pixels per metre, truncated to dots per inch
    CPCXImage back;
    ASSERT_EQ(back.o_bLoadPCX(path.c_str()), 1);
    EXPECT_EQ(back.o_eGetFormatImage(), E_FORMAT_PCX);
    EXPECT_EQ(back.o_nGetDIBResX(), 3898);  // 99 dots per inch
    Dib d(back), s(src);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < c.width; ++x) {
        // The source's two ramp colours are both reddish and don't come back from the file, so the
        // indices are compared and the colours are checked against black and white.
        if (c.bits == 1) {  // two-colour files are black and white
          ASSERT_EQ(d.index(x, y), s.index(x, y)) << x << "," << y;
          ASSERT_EQ(d.rgb(x, y), (d.index(x, y) ? Rgb{255, 255, 255} : Rgb{0, 0, 0}));
        } else {
          ASSERT_EQ(d.rgb(x, y), s.rgb(x, y)) << x << "," << y;
        }
      }
  }
  // 24 bits: plane 0 holds red.
  CPCXImage rgb;
  ASSERT_TRUE(rgb.o_bInit(MakeDib(2, 1, 24, [](int, int) { return 0x112233u; }), E_TYPE_COLOR_24));
  ASSERT_EQ(rgb.o_bSavePCX(dir.File("rgb.pcx").c_str()), 1);
  Bytes f = ReadBytes(dir.File("rgb.pcx"));
  // After the 128-byte header each plane of the two-pixel row is one packet: 0xC2 is a run of 2,
  // followed by its value, in the order red, green, blue.
  EXPECT_EQ((Bytes(f.begin() + 128, f.end())), (Bytes{0xC2, 0x11, 0xC2, 0x22, 0xC2, 0x33}));
  // Palette information 2 makes an 8-bit image grey.
  CPCXImage grey;
  ASSERT_TRUE(grey.o_bInit(MakeDib(3, 3, 8, [](int x, int) { return static_cast<unsigned>(x); }), E_TYPE_GREY_8));
  ASSERT_EQ(grey.o_bSavePCX(dir.File("g.pcx").c_str()), 1);
  EXPECT_EQ(ReadBytes(dir.File("g.pcx"))[68], 2);
  CPCXImage g;
  ASSERT_EQ(g.o_bLoadPCX(dir.File("g.pcx").c_str()), 1);
  EXPECT_EQ(g.o_eGetTypeImage(), E_TYPE_GREY_8);
  // Found by fuzzing: a header of zero bytes per scan line is refused.
  Bytes noLine = ReadBytes(dir.File("g.pcx"));
  noLine[66] = noLine[67] = 0;
  CPCXImage z;
  SetBuffer(z, noLine);
  EXPECT_EQ(z.o_bLoadPCX(), 0);
  EXPECT_EQ(z.o_HGetHDIB(), nullptr);
  // Cut anywhere, the file still reads (missing rows and colours black) or fails cleanly.
  const Bytes full = ReadBytes(dir.File("g.pcx"));
  for (size_t cut : {size_t{0}, size_t{127}, size_t{128}, size_t{131}, full.size() - 100}) {
    CPCXImage c;
    // An empty buffer can't even be allocated, so SetBuffer would fail its ASSERT; this case is
    // checked by hand.
    if (cut == 0) {
      EXPECT_FALSE(c.o_bAllocateMemoryForLoadBuffer(0));
      EXPECT_EQ(c.o_bLoadPCX(), 0);
      continue;
    }
    SetBuffer(c, Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
    // The 128-byte header is the limit: with it complete the load succeeds however little follows,
    // and with 127 bytes it fails.
    EXPECT_EQ(c.o_bLoadPCX(), cut >= 128 ? 1 : 0) << cut;
  }
}

TEST(RasterTga, OrientationTypesAndRefusals) {
  kxtest::TempDir dir("ib-tga");
  // A 2 × 2 true-colour file with its first pixel top-left (descriptor bit 5), plain and RLE.
  const Bytes header{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0x20};
  const Bytes pixels{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  Bytes plain = header;
  plain.insert(plain.end(), pixels.begin(), pixels.end());
  Bytes rle = header;
  rle[2] = 10;
  // 0x01 is a literal packet of 2 pixels and 0x81 repeats one pixel twice; the count is the low
  // seven bits plus one. Samples are stored blue first, so the bytes 1, 2, 3 read as (3,2,1).
  const Bytes packets{0x01, 1, 2, 3, 4, 5, 6, 0x81, 7, 8, 9};
  rle.insert(rle.end(), packets.begin(), packets.end());
  for (const Bytes& f : {plain, rle}) {
    CTGAImage t;
    SetBuffer(t, f);
    ASSERT_EQ(t.o_bLoadTGA(), 1);
    EXPECT_EQ(t.o_eGetFormatImage(), E_FORMAT_TGA);
    Dib d(t);
    EXPECT_EQ(d.rgb(0, 0), (Rgb{3, 2, 1}));
    EXPECT_EQ(d.rgb(1, 0), (Rgb{6, 5, 4}));
    // The fourth pixel is left out because the two files differ there: 10, 11, 12 in the plain one
    // and a repeat of 7, 8, 9 in the other.
    EXPECT_EQ(d.rgb(0, 1), (Rgb{9, 8, 7}));
  }
  // The writer: 1 bit refused; 8 bits with a palette writes type 9 with run-length, and
  // both forms read back.
  CTGAImage mono;
  ASSERT_TRUE(mono.o_bInit(MakeDib(3, 3, 1, [](int, int) { return 1u; }), E_TYPE_MONO_1));
  EXPECT_EQ(mono.o_bSaveTGA(dir.File("m.tga").c_str(), E_COMPRESSION_NONE), 0);
  for (const int bits : {8, 24}) {
    for (const E_TYPE_COMPRESSION mode : {E_COMPRESSION_NONE, E_COMPRESSION_RLE}) {
      CTGAImage src;
      ASSERT_TRUE(src.o_bInit(MakeDib(300, 3, bits,
                                      [](int x, int y) { return x < 150 ? 0x405060u : static_cast<unsigned>(x * y * 977); }),
                              E_TYPE_PALETTE_8));
      ASSERT_EQ(src.o_bSaveTGA(dir.File("s.tga").c_str(), mode), 1);
      const Bytes f = ReadBytes(dir.File("s.tga"));
      EXPECT_EQ(f[2], (bits == 8 ? 1 : 2) + (mode == E_COMPRESSION_RLE ? 8 : 0));
      CTGAImage back;
      ASSERT_EQ(back.o_bLoadTGA(dir.File("s.tga").c_str()), 1);
      Dib d(back), s(src);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 300; ++x) ASSERT_EQ(d.rgb(x, y), s.rgb(x, y)) << x << "," << y;
    }
  }
  struct Refused {
    const char* why;
    size_t at;
    unsigned char value;
  };
  // Each entry changes one byte of the plain file: the type at 2, the colour map type at 1, the
  // low byte of the width at 12 or the depth at 16.
  for (const Refused r : {Refused{"image type 11", 2, 11}, Refused{"colour map type 2", 1, 2}, Refused{"depth 16", 16, 16},
                          Refused{"8 bits for true colour", 16, 8}, Refused{"zero width", 12, 0}}) {
    Bytes bad = plain;
    bad[r.at] = r.value;
    CTGAImage t;
    SetBuffer(t, bad);
    EXPECT_EQ(t.o_bLoadTGA(), 0) << r.why;
  }
  Bytes shortFile(plain.begin(), plain.end() - 1);
  CTGAImage t;
  SetBuffer(t, shortFile);
  EXPECT_EQ(t.o_bLoadTGA(), 0);  // uncompressed data running out fails
  // Grey (type 3) files read with a grey palette.
  Bytes grey{0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 8, 0, 10, 200};
  CTGAImage g;
  SetBuffer(g, grey);
  ASSERT_EQ(g.o_bLoadTGA(), 1);
  EXPECT_EQ(g.o_eGetTypeImage(), E_TYPE_GREY_8);
  Dib d(g);
  EXPECT_EQ(d.rgb(1, 0), (Rgb{200, 200, 200}));
}

// A JPEG written by libjpeg itself from top-down interleaved samples.
Bytes LibjpegFile(int width, int height, int components, const std::vector<unsigned char>& samples) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // The standard error manager ends the process on a fatal libjpeg error, so there is no failure
  // return to handle. err has to live as long as c, which keeps a pointer to it.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    // libjpeg only reads the row, but its row type is not const. jpeg_write_scanlines advances
    // next_scanline, which both ends the loop and selects the next row.
    JSAMPROW row = const_cast<unsigned char*>(samples.data()) + c.next_scanline * width * components;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // out and size are final only after jpeg_finish_compress, because libjpeg may move to a larger
  // buffer on the way. That buffer comes from malloc and belongs to the caller, hence the free
  // after copying.
  Bytes b(out, out + size);
  std::free(out);
  return b;
}

TEST(RasterJpeg, LibjpegFilesReadWithTheirPixels) {
  for (const int components : {1, 3}) {
    SCOPED_TRACE(components);
    const int w = 48, h = 32;
    std::vector<unsigned char> samples(static_cast<size_t>(w * h * components));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int k = 0; k < components; ++k)
          samples[static_cast<size_t>((y * w + x) * components + k)] = static_cast<unsigned char>(40 + 60 * k + x + y);
    CVARNImage jpeg;
    SetBuffer(jpeg, LibjpegFile(w, h, components, samples));
    ASSERT_EQ(jpeg.o_bDecompressImage(E_FORMAT_UNKNOWN, 1), 1);
    EXPECT_EQ(jpeg.o_eGetFormatImage(), E_FORMAT_JPEG);
    EXPECT_EQ(jpeg.o_usGetDIBBPP(), 8 * components);
    Dib d(jpeg);
    int worst = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Rgb got = d.rgb(x, y);
        const unsigned char* s = samples.data() + (y * w + x) * components;
        // A grey file has one sample per pixel, which all three channels of the palette colour
        // must match.
        const int want[3] = {s[0], s[components == 3 ? 1 : 0], s[components == 3 ? 2 : 0]};
        worst = std::max({worst, std::abs(got.r - want[0]), std::abs(got.g - want[1]), std::abs(got.b - want[2])});
      }
    EXPECT_LE(worst, 6);
  }
  // A damaged stream fails and leaves the previous picture.
  CJPEGImage j;
  ASSERT_TRUE(j.o_bInit(MakeDib(2, 2, 8, [](int, int) { return 1u; }), E_TYPE_GREY_8));
  SetBuffer(j, Bytes{0xFF, 0xD8, 0xFF, 0xC0, 0, 2, 1});
  // Comparing the handle shows that the old DIB was not replaced. CVARNImage::o_bDecompressImage
  // behaves differently: after a failed decode there the handle is null.
  const void* before = j.o_HGetHDIB();
  EXPECT_EQ(j.o_bLoadJPEG(), 0);
  EXPECT_EQ(j.o_HGetHDIB(), before);
}

TEST(RasterJpeg, WriterInvertsEightBitDibsInPlace) {
  kxtest::TempDir dir("ib-jpeg");
  CJPEGImage j;
  ASSERT_TRUE(j.o_bInit(MakeDib(16, 8, 8, [](int x, int) { return static_cast<unsigned>(x * 16); }), E_TYPE_GREY_8));
  ASSERT_EQ(j.o_bSaveJPEG(dir.File("a.jpg").c_str(), 95, nullptr, 1), 1);
  {
    Dib d(j);
    // Column 2 was made as 32 and reads 223 after the save. Code that goes on using an 8-bit image
    // after saving it as JPEG works on the inverted samples.
    EXPECT_EQ(d.index(2, 0), 255u - 32u);  // the DIB stays inverted
  }
  CJPEGImage back;
  ASSERT_EQ(back.o_bLoadJPEG(dir.File("a.jpg").c_str()), 1);
  Dib d(back);
  // The file holds the inverted values too, so loading it gives the negative of the picture that
  // was passed in, within the loss of the coding.
  EXPECT_NEAR(static_cast<int>(d.index(2, 3)), 255 - 32, 6);
  CJPEGImage none;
  EXPECT_EQ(none.o_bSaveJPEG(dir.File("b.jpg").c_str(), 90, nullptr, 0), 0);
}

TEST(AllFormatImage, DecodingSavingAndUnknownBytes) {
  kxtest::TempDir dir("ib-varn");
  CVARNImage src;
  ASSERT_TRUE(src.o_bInit(MakeDib(9, 5, 8, [](int x, int y) { return static_cast<unsigned>(x * y); }), E_TYPE_PALETTE_8));
  // Every raster writer's output decodes with an unknown format to the same pixels.
  struct Case {
    E_FORMAT_IMAGES format;
    const char* name;
  };
  for (const Case c : {Case{E_FORMAT_BMP, "a.bmp"}, Case{E_FORMAT_BMP_OS2, "b.bmp"}, Case{E_FORMAT_RLE_BMP, "c.bmp"},
                       Case{E_FORMAT_PCX, "d.pcx"}, Case{E_FORMAT_GIF, "e.gif"}, Case{E_FORMAT_TGA, "f.tga"}}) {
    SCOPED_TRACE(c.name);
    // The same image is saved in each format in turn, so the pixel comparison below also shows
    // that no earlier save altered it. Saving does change its recorded format.
    ASSERT_EQ(src.o_bSaveFile(dir.File(c.name).c_str(), c.format, 90), 1);
    EXPECT_EQ(src.o_eGetFormatImage(), c.format);
    CVARNImage back;
    ASSERT_TRUE(back.o_bLoadFile(dir.File(c.name).c_str()));
    ASSERT_EQ(back.o_bDecompressImage(E_FORMAT_UNKNOWN, 1), 1);
    EXPECT_EQ(back.o_eGetFormatImage(), c.format);
    EXPECT_EQ(back.IsImageInitialised(), 1);
    Dib d(back), s(src);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x) ASSERT_EQ(d.rgb(x, y), s.rgb(x, y));
  }
  EXPECT_EQ(src.o_bSaveFile(dir.File("x.dcm").c_str(), E_FORMAT_DICOM_5, 90), 0);
  EXPECT_EQ(src.o_bSaveFile(dir.File("x.jpg").c_str(), E_FORMAT_JPEG, 90), 1);

  // A BMP asked as OS/2 goes through the BMP reader, which records what the file is.
  CVARNImage bmp;
  ASSERT_TRUE(bmp.o_bLoadFile(dir.File("a.bmp").c_str()));
  ASSERT_EQ(bmp.o_bDecompressImage(E_FORMAT_BMP_OS2, 1), 1);
  EXPECT_EQ(bmp.o_eGetFormatImage(), E_FORMAT_BMP);
  // The same bytes decode again.
  ASSERT_EQ(bmp.o_bDecompressImage(E_FORMAT_BMP, 1), 1);
  EXPECT_NE(bmp.o_HGetHDIB(), nullptr);
  // A named format that does not match fails without a DIB.
  EXPECT_EQ(bmp.o_bDecompressImage(E_FORMAT_GIF, 1), 0);
  // A failed decode drops the DIB that the two decodes above had produced, so a caller can't fall
  // back on the previous picture.
  EXPECT_EQ(bmp.o_HGetHDIB(), nullptr);

  // A PNG (written by Qt) is no format of the library.
  QImage png(4, 4, QImage::Format_RGB32);
  png.fill(Qt::red);
  ASSERT_TRUE(png.save(QString::fromStdString(dir.File("p.png")), "PNG"));
  CVARNImage unknown;
  ASSERT_TRUE(unknown.o_bLoadFile(dir.File("p.png").c_str()));
  unknown.o_vSetTransparentColor(4, 1);
  EXPECT_EQ(unknown.o_bDecompressImage(E_FORMAT_UNKNOWN, 1), 0);
  EXPECT_EQ(unknown.o_HGetHDIB(), nullptr);
  EXPECT_EQ(unknown.o_eGetFormatImage(), E_FORMAT_UNKNOWN);
  // Failing on unknown bytes clears the transparent colour that was set just before, whereas a
  // failed resource load keeps it.
  EXPECT_EQ(unknown.o_ulGetTransparentColor(), 0u);
  CVARNImage empty;
  EXPECT_EQ(empty.o_bDecompressImage(E_FORMAT_UNKNOWN, 1), 0);
}

TEST(AllFormatImage, DicomFilesGoThroughTheDicomLoader) {
  const std::string samples = kxtest::PydicomTestFiles();
  const std::string ct = samples + "/CT_small.dcm";
  if (!std::filesystem::exists(ct)) GTEST_SKIP() << "pydicom's samples are not installed";
  for (const E_FORMAT_IMAGES format : {E_FORMAT_UNKNOWN, E_FORMAT_DICOM_5}) {
    CVARNImage image;
    ASSERT_TRUE(image.o_bLoadFile(ct.c_str()));
    ASSERT_EQ(image.o_bDecompressImage(format, 1), 1);
    // Asking for E_FORMAT_DICOM_5 keeps that value, while recognition from the content records the
    // general E_FORMAT_DICOM. This differs from BMP, where the reader overrides the format asked
    // for.
    EXPECT_EQ(image.o_eGetFormatImage(), format == E_FORMAT_DICOM_5 ? E_FORMAT_DICOM_5 : E_FORMAT_DICOM);
    EXPECT_EQ(image.IsImageInitialised(), 1);
  }
}

}  // namespace
