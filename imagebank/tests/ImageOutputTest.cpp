// Frames of the image object as output bitmaps, JPEG files (read back by Qt's decoder) and
// DIBs (written as BMP files and opened by Qt).
#include "SyntheticDicom.h"

#include <imagebank/CDICOMImage.h>
#include <imagebank/CGBitmap.h>
#include <imagebank/CGLUT.h>
#include <imagebank/DIBFunctions.h>

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Top-down pixel (x, t) of a bitmap: its first byte.
int Grey(const CGBitmap& b, int x, int t) {
  // Rows are stored bottom-up: in a bitmap 60 high, t = 0 reads row 59. The product is formed in
  // 64 bits. x and t are not checked and must lie inside the bitmap.
  return b.GetData()[static_cast<int64_t>(b.GetHeight() - 1 - t) * b.GetNBytesPerLine() +
                     static_cast<int64_t>(x) * (b.GetDstDepth() / 8)];
}

// Bounding box of the bright pixels of a bitmap.
RECT Bright(const CGBitmap& b) {
  // Starts inside out, so the first bright pixel sets all four sides. Right and bottom are
  // exclusive, which makes right - left the width. Without a bright pixel the box stays inverted,
  // with right and bottom at -1.
  RECT r{b.GetWidth(), b.GetHeight(), -1, -1};
  for (int t = 0; t < b.GetHeight(); ++t)
    for (int x = 0; x < b.GetWidth(); ++x)
      if (Grey(b, x, t) > 128) {
        r.left = std::min<LONG>(r.left, x);
        r.top = std::min<LONG>(r.top, t);
        r.right = std::max<LONG>(r.right, x + 1);
        r.bottom = std::max<LONG>(r.bottom, t + 1);
      }
  return r;
}

class ImageOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    // The drawing mode is a static setting of CGLUT shared by the whole process, so TearDown
    // switches it off again for the tests that follow.
    CGLUT::InitNewDrawing(true);
    // The process id keeps test programs that run at the same time out of each other's directory,
    // which TearDown deletes.
    dir_ = fs::temp_directory_path() / ("imagebank_output_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    CGLUT::InitNewDrawing(false);
    fs::remove_all(dir_);
  }
  bool Load(CDICOMImage& img, const kxtest::GreyImage& g) {
    // The counter gives each image its own file, so a test can load several without overwriting
    // one. Loading is not tried if writing failed.
    const std::string path = (dir_ / ("img" + std::to_string(n_++) + ".dcm")).string();
    return kxtest::WriteGreyImage(g, path) && img.o_bLoadDICOM(path.c_str(), true) == 1;
  }
  // 8-bit quadrants: top-left 0, top-right 255, bottom half 128; window 128 / 256.
  static kxtest::GreyImage Quadrants(int columns, int rows, int frames = 1, const char* laterality = nullptr) {
    kxtest::GreyImage g;
    g.columns = columns;
    g.rows = rows;
    g.bits = 8;
    g.frames = frames;
    for (int f = 0; f < frames; ++f)
      for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) g.values.push_back(y < rows / 2 ? (x < columns / 2 ? 0 : 255) : 128);
    // The lambda keeps the pointer, not the text, so laterality must outlive the image
    // description. The callers pass literals.
    g.edit = [laterality](DcmDataset& d) {
      d.putAndInsertString(DCM_WindowCenter, "128");
      d.putAndInsertString(DCM_WindowWidth, "256");
      if (laterality) d.putAndInsertString(DCM_ImageLaterality, laterality);
    };
    return g;
  }
  static kxtest::GreyImage Uniform(int columns, int rows, int value, const char* laterality = nullptr) {
    // Takes size, window and laterality from Quadrants and then overwrites the pixels. Window 128
    // / 256 shows an 8-bit value as itself.
    kxtest::GreyImage g = Quadrants(columns, rows, 1, laterality);
    g.values.assign(g.values.size(), value);
    return g;
  }
  fs::path dir_;
  int n_ = 0;
};

TEST_F(ImageOutput, BitmapOfAFrame) {
  CDICOMImage img;
  ASSERT_TRUE(Load(img, Quadrants(40, 30)));
  CGBitmap b;
  ASSERT_TRUE(img.CreateBitmap(b, 80, 60, 0, false, nullptr)) << static_cast<const char*>(img.o_strGetLastError());
  ASSERT_EQ(b.GetWidth(), 80);
  ASSERT_EQ(b.GetHeight(), 60);
  EXPECT_EQ(b.GetDstDepth(), 8);
  // The probes lie well inside their quadrants and the limits are wide, because zooming by 2
  // blends pixels along the borders.
  EXPECT_LT(Grey(b, 5, 5), 40);
  EXPECT_GT(Grey(b, 75, 5), 215);
  EXPECT_NEAR(Grey(b, 40, 55), 128, 16);

  // A source rectangle reaching past the frame is drawn as the whole frame.
  CGBitmap whole;
  RECT beyond{-10, -10, 50, 40};
  ASSERT_TRUE(img.CreateBitmap(whole, 80, 60, 0, false, &beyond));
  ASSERT_EQ(whole.GetNBytesPerLine(), b.GetNBytesPerLine());
  EXPECT_EQ(std::memcmp(whole.GetData(), b.GetData(), static_cast<size_t>(b.GetNBytesPerLine()) * 60), 0);
  // Only the top-right quadrant: all bright.
  CGBitmap part;
  // Right and bottom are exclusive: columns 20 to 39 and rows 0 to 14, drawn 1:1 into 20 by 15.
  // Bright from column 0 on means that nothing of the dark quadrant leaks in.
  RECT quadrant{20, 0, 40, 15};
  ASSERT_TRUE(img.CreateBitmap(part, 20, 15, 0, false, &quadrant));
  EXPECT_EQ(Bright(part).left, 0);
  EXPECT_EQ(Bright(part).bottom, 15);
}

// Images under 8 pixels either way, which the bilinear zoom leaves alone, are drawn by
// nearest sample: every pixel at 1:1, whole blocks when enlarged, in 8 and 16 bits.
TEST_F(ImageOutput, TinyImagesAreDrawnWithTheirPixels) {
  struct Case {
    int columns, rows, bits;
  };
  for (const Case& c : {Case{3, 3, 8}, Case{3, 3, 16}, Case{1, 1, 8}, Case{7, 2, 16}, Case{2, 40, 8}}) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows) + " " + std::to_string(c.bits) + " bits");
    // The values set below run from 20 to 240 and so fit in 8 bits. They repeat after 23 pixels,
    // which concerns just the 2 by 40 case.
    kxtest::GreyImage g;
    g.columns = c.columns;
    g.rows = c.rows;
    g.bits = c.bits;
    // Distinct stored values 20, 30, ...; window 128 / 256 shows each as itself.
    for (int i = 0; i < c.columns * c.rows; ++i) g.values.push_back(20 + 10 * (i % 23));
    g.edit = [](DcmDataset& d) {
      d.putAndInsertString(DCM_WindowCenter, "128");
      d.putAndInsertString(DCM_WindowWidth, "256");
    };
    CDICOMImage img;
    ASSERT_TRUE(Load(img, g)) << img.GetLoadError();
    CGBitmap same;
    ASSERT_TRUE(img.CreateBitmap(same, c.columns, c.rows, 0, false, nullptr))
        << static_cast<const char*>(img.o_strGetLastError());
    for (int y = 0; y < c.rows; ++y)
      for (int x = 0; x < c.columns; ++x) EXPECT_NEAR(Grey(same, x, y), g.values[y * c.columns + x], 1) << x << "," << y;
    CGBitmap big;
    const int k = 3;
    ASSERT_TRUE(img.CreateBitmap(big, c.columns * k, c.rows * k, 0, false, nullptr));
    // Each source pixel must fill a 3 by 3 block: output (4, 7) shows source pixel (1, 2).
    for (int y = 0; y < c.rows * k; ++y)
      for (int x = 0; x < c.columns * k; ++x)
        ASSERT_NEAR(Grey(big, x, y), g.values[(y / k) * c.columns + x / k], 1) << x << "," << y;
  }
}

TEST_F(ImageOutput, SquareOutputPlacement) {
  struct Case {
    unsigned width, height;
    const char* laterality;
    LONG x, y;
  };
  // The square's side is the longer edge. 30 x 20 is centred vertically, (30 - 20) / 2 = 5. 20 x
  // 30 leaves 10 columns free: R moves the picture right by 10, L keeps it at 0, and without
  // laterality it is centred at 5.
  const Case cases[] = {
      {30, 20, nullptr, 0, 5}, {20, 30, "R", 10, 0}, {20, 30, "L", 0, 0}, {20, 30, nullptr, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << (c.laterality ? c.laterality : "-"));
    CDICOMImage img;
    ASSERT_TRUE(Load(img, Uniform(10, 10, 255, c.laterality)));
    CGBitmap b;
    ASSERT_TRUE(img.CreateBitmap(b, c.width, c.height, 0, true, nullptr));
    const int side = static_cast<int>(std::max(c.width, c.height));
    ASSERT_EQ(b.GetWidth(), side);
    ASSERT_EQ(b.GetHeight(), side);
    // The image is white throughout, so the bright box is exactly where the picture was placed, as
    // long as the background is not bright.
    const RECT r = Bright(b);
    EXPECT_EQ(r.left, c.x);
    EXPECT_EQ(r.top, c.y);
    EXPECT_EQ(r.right - r.left, static_cast<LONG>(c.width));
    EXPECT_EQ(r.bottom - r.top, static_cast<LONG>(c.height));
  }
}

TEST_F(ImageOutput, FailuresLeaveAnEmptyBitmapAndAText) {
  CDICOMImage img;
  ASSERT_TRUE(Load(img, Quadrants(8, 8, 3)));
  CGBitmap b;
  // A good frame is drawn first, so that the check below can tell a cleared bitmap from one that
  // was never filled. Frames count from 0, so 2 is the last of 3.
  ASSERT_TRUE(img.CreateBitmap(b, 8, 8, 2, false, nullptr));
  EXPECT_FALSE(img.CreateBitmap(b, 8, 8, 3, false, nullptr));
  EXPECT_STREQ(img.o_strGetLastError(),
               "ERREUR IMAGEBANK : Le numero de la frame (3) est superieur ou egal au nombre de frames (3)"
               "(fction CDICOMImage::o_bSaveJPEG)");
  // The bitmap is cleared: the frame drawn before is gone.
  bool cleared = true;
  for (int t = 0; t < b.GetHeight(); ++t)
    for (int x = 0; x < b.GetWidth(); ++x) cleared &= Grey(b, x, t) == b.GetGrayscaleBackground();
  EXPECT_TRUE(cleared);
  EXPECT_EQ(img.o_bSaveJPEG2(8, 8, 3, (dir_ / "x.jpg").c_str(), 90, false, nullptr), 0);
  // The JPEG path adds its own suffix to the text from the bitmap step, so the suffix appears
  // twice. The text starts afresh instead of growing from the earlier failure.
  EXPECT_STREQ(img.o_strGetLastError(),
               "ERREUR IMAGEBANK : Le numero de la frame (3) est superieur ou egal au nombre de frames (3)"
               "(fction CDICOMImage::o_bSaveJPEG)(fction CDICOMImage::o_bSaveJPEG)");
  EXPECT_FALSE(fs::exists(dir_ / "x.jpg"));
  // A source rectangle outside the frame is refused instead of zooming by infinity.
  RECT outside{100, 100, 120, 120};
  EXPECT_FALSE(img.CreateBitmap(b, 8, 8, 0, false, &outside));
  // An unwritable path reports the bitmap's own error.
  EXPECT_EQ(img.o_bSaveJPEG2(8, 8, 0, (dir_ / "none" / "x.jpg").c_str(), 90, false, nullptr), 0);
  // Only the suffix is looked for, as the text in front of it comes from the bitmap.
  EXPECT_NE(std::string(img.o_strGetLastError()).find("(fction CDICOMImage::o_bSaveJPEG)"), std::string::npos);
}

TEST_F(ImageOutput, JpegReadBackByARealDecoder) {
  CDICOMImage img;
  ASSERT_TRUE(Load(img, Quadrants(64, 48)));
  const fs::path path = dir_ / "frame.jpg";
  ASSERT_EQ(img.o_bSaveJPEG2(128, 96, 0, path.c_str(), 95, false, nullptr), 1)
      << static_cast<const char*>(img.o_strGetLastError());
  QImage jpeg;
  ASSERT_TRUE(jpeg.load(QString::fromStdString(path.string()), "JPEG"));
  EXPECT_EQ(jpeg.width(), 128);
  EXPECT_EQ(jpeg.height(), 96);
  // Upright and unmirrored: dark top-left, bright top-right, mid-grey bottom.
  EXPECT_LT(qGray(jpeg.pixel(10, 10)), 40);
  EXPECT_GT(qGray(jpeg.pixel(118, 10)), 215);
  EXPECT_NEAR(qGray(jpeg.pixel(64, 85)), 128, 16);
  const QRgb c = jpeg.pixel(118, 10);
  EXPECT_NEAR(qRed(c), qBlue(c), 4) << "grey stays grey";
  // A copy goes to the build tree for viewing, since TearDown removes dir_. Whether that save
  // works does not affect the test.
  const fs::path out = fs::path(KX_BINARY_DIR) / "test-output";
  fs::create_directories(out);
  jpeg.save(QString::fromStdString((out / "imagebank_frame_jpeg.png").string()), "PNG");
}

// Writes a DIB as a BMP file.
bool SaveDib(HGLOBAL dib, const fs::path& path) {
  // The block holds the header, then the palette, then the pixels, which is the layout of a BMP
  // file after its file header. The handle remains the caller's to free.
  const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
  if (!header) return false;
  const SIZE_T size = GlobalSize(dib);
  // Up to 8 bits a palette of 4-byte entries follows the header, and a count of 0 means 256
  // entries, or 1024 bytes. Deeper images get none. A wrong size here would make the reader start
  // at the wrong pixel byte.
  const uint32_t palette = (header->biBitCount <= 8 ? (header->biClrUsed ? header->biClrUsed : 256u) : 0) * 4;
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfSize = static_cast<DWORD>(sizeof(file) + size);
  file.bfOffBits = static_cast<DWORD>(sizeof(file) + header->biSize + palette);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof(file));
  out.write(reinterpret_cast<const char*>(header), static_cast<std::streamsize>(size));
  GlobalUnlock(dib);
  return out.good();
}

TEST_F(ImageOutput, DibsOpenInQt) {
  CDICOMImage img;
  ASSERT_TRUE(Load(img, Quadrants(41, 30)));  // odd width: padded DIB rows
  // A negative centre and width ask for the image's own window, here 128 / 256. An external DIB
  // belongs to the caller, hence the GlobalFree after saving.
  HGLOBAL external = img.o_HGetExternalDIB(-1.0, -1.0, 0);
  ASSERT_NE(external, nullptr);
  EXPECT_EQ(img.o_HGetHDIB(), nullptr) << "the image base's DIB is untouched";
  ASSERT_TRUE(SaveDib(external, dir_ / "ext.bmp"));
  GlobalFree(external);
  QImage bmp;
  ASSERT_TRUE(bmp.load(QString::fromStdString((dir_ / "ext.bmp").string()), "BMP"));
  EXPECT_EQ(bmp.width(), 41);
  EXPECT_EQ(bmp.height(), 30);
  EXPECT_LT(qGray(bmp.pixel(2, 2)), 10);
  EXPECT_GT(qGray(bmp.pixel(38, 2)), 245);
  EXPECT_NEAR(qGray(bmp.pixel(20, 28)), 128, 2);

  ASSERT_EQ(img.o_bSetInternalDIB(-1.0, -1.0, 0), 1);
  // This handle stays with the image, which frees it when the next call replaces it, so the test
  // must not free it.
  HGLOBAL internal = static_cast<HGLOBAL>(img.o_HGetHDIB());
  ASSERT_NE(internal, nullptr);
  ASSERT_EQ(img.o_bSetInternalDIB(-1.0, -1.0, 0), 1) << "replaces (and frees) the previous one";

  // An 8-bit MONOCHROME1 image gives an inverted DIB.
  kxtest::GreyImage inverse = Quadrants(41, 30);
  // The stored values are the same as before, but in MONOCHROME1 low values are bright, so the two
  // top quadrants change places in the checks.
  inverse.photometric = "MONOCHROME1";
  CDICOMImage mono1;
  ASSERT_TRUE(Load(mono1, inverse));
  ASSERT_EQ(mono1.o_usGetBitsAllocated(), 8);
  HGLOBAL dib = mono1.o_HGetExternalDIB(-1.0, -1.0, 0);
  ASSERT_NE(dib, nullptr);
  ASSERT_TRUE(SaveDib(dib, dir_ / "mono1.bmp"));
  GlobalFree(dib);
  ASSERT_TRUE(bmp.load(QString::fromStdString((dir_ / "mono1.bmp").string()), "BMP"));
  EXPECT_LT(qGray(bmp.pixel(38, 2)), 10);
  EXPECT_GT(qGray(bmp.pixel(2, 2)), 245);

  // Without a loaded image both calls report failure, by 0 and by null.
  CDICOMImage empty;
  EXPECT_EQ(empty.o_bSetInternalDIB(-1.0, -1.0, 0), 0);
  EXPECT_EQ(empty.o_HGetExternalDIB(-1.0, -1.0, 0), nullptr);
}

TEST_F(ImageOutput, SixteenBitDibTakesTheOriginalWindow) {
  kxtest::GreyImage g;
  g.columns = 8;
  g.rows = 2;
  // Row 0 is 1000 and row 1 is 3000. The window 2000 / 1000 reaches from about 1500 to 2500, so
  // one row falls below it and the other above.
  for (int i = 0; i < 16; ++i) g.values.push_back(i < 8 ? 1000 : 3000);
  g.edit = [](DcmDataset& d) {
    d.putAndInsertString(DCM_WindowCenter, "2000");
    d.putAndInsertString(DCM_WindowWidth, "1000");
  };
  CDICOMImage img;
  ASSERT_TRUE(Load(img, g));
  ASSERT_DOUBLE_EQ(img.o_dGetOriginalWindowLevel(), 2000);
  HGLOBAL dib = img.o_HGetExternalDIB(-1.0, -1.0, 0);
  ASSERT_NE(dib, nullptr);
  ASSERT_TRUE(SaveDib(dib, dir_ / "w.bmp"));
  GlobalFree(dib);
  QImage bmp;
  ASSERT_TRUE(bmp.load(QString::fromStdString((dir_ / "w.bmp").string()), "BMP"));
  EXPECT_EQ(qGray(bmp.pixel(3, 0)), 0) << "1000 lies below the window";
  EXPECT_EQ(qGray(bmp.pixel(3, 1)), 255) << "3000 lies above it";
  // An explicit window wide enough to hold both values.
  dib = img.o_HGetExternalDIB(2000, 4000, 0);
  ASSERT_TRUE(SaveDib(dib, dir_ / "w2.bmp"));
  GlobalFree(dib);
  ASSERT_TRUE(bmp.load(QString::fromStdString((dir_ / "w2.bmp").string()), "BMP"));
  // A window from about 0 to 4000 puts 1000 at a quarter, 0.25 * 255 = 64, and 3000 at three
  // quarters, 191. So the arguments must override the window stored in the file.
  EXPECT_NEAR(qGray(bmp.pixel(3, 0)), 64, 3);
  EXPECT_NEAR(qGray(bmp.pixel(3, 1)), 191, 3);
}

}  // namespace
