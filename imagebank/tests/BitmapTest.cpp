// Output bitmap: sizes, background, fills through display LUTs, overlays, flips, JPEG, and
// the road of a 16-bit frame through zoom buffer, display LUT and output bitmap.
#include <imagebank/CGBitmap.h>
#include <imagebank/CGLUT.h>
#include <imagebank/CGZoomBuffer.h>

#include <testsupport/Process.h>

#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::path OutputDir() {
  fs::path p = fs::path(KX_BINARY_DIR) / "test-output";
  fs::create_directories(p);
  return p;
}

// Top-down pixel (x, t) of the visible picture: its first byte.
const unsigned char* Pixel(const CGBitmap& b, int x, int t) {
  return b.GetData() + static_cast<int64_t>(b.GetHeight() - 1 - t) * b.GetNBytesPerLine() +
         static_cast<int64_t>(x) * (b.GetDstDepth() / 8);
}

TEST(OutputBitmap, SizesAndMemory) {
  CGBitmap b;
  ASSERT_TRUE(b.SetSize(101, 50, 24, false, 0, 0));
  EXPECT_EQ(b.GetNBytesPerLine(), 304);
  EXPECT_EQ(b.GetPadding(), 1);
  EXPECT_EQ(b.GetMemorySize(), 15504);
  ASSERT_NE(b.GetDC(), nullptr);
  EXPECT_EQ(b.GetBitmapInfoHeader()->biHeight, 50);
  // Same size again keeps the picture and the old grey flag.
  b.GetData()[0] = 77;
  ASSERT_TRUE(b.SetSize(101, 50, 24, true, 5, 6));
  EXPECT_EQ(b.GetData()[0], 77);
  EXPECT_FALSE(b.IsGrayOutput());
  EXPECT_EQ(b.GetOffset().cx, 5);
  CGBitmap none;
  EXPECT_FALSE(none.SetSize(0, 10, 8, false, 0, 0));
  EXPECT_EQ(none.GetData(), nullptr);
}

// An 8-bit bitmap has the grey colour table, a 24-bit one none; a bitmap whose depth changes
// either way (and a copy of it) gets the table of its new depth.
TEST(OutputBitmap, ColourTableFollowsTheDepth) {
  auto tableOf = [](const CGBitmap& b) {
    std::vector<RGBQUAD> t(256);
    t.resize(GetDIBColorTable(b.GetDC(), 0, 256, t.data()));
    return t;
  };
  auto isGrey = [](const std::vector<RGBQUAD>& t) {
    if (t.size() != 256) return false;
    for (int i = 0; i < 256; ++i)
      if (t[i].rgbRed != i || t[i].rgbGreen != i || t[i].rgbBlue != i) return false;
    return true;
  };
  CGBitmap b;
  ASSERT_TRUE(b.SetSize(7, 3, 24, false, 0, 0));
  EXPECT_TRUE(tableOf(b).empty());
  ASSERT_TRUE(b.SetDstDepth(8));
  EXPECT_TRUE(isGrey(tableOf(b)));
  EXPECT_EQ(b.GetBitmapInfoHeader()->biBitCount, 8);
  CGBitmap copy(b);
  EXPECT_TRUE(isGrey(tableOf(copy)));
  ASSERT_TRUE(b.SetDstDepth(24));
  EXPECT_TRUE(tableOf(b).empty());
  EXPECT_EQ(b.GetBitmapInfoHeader()->biBitCount, 24);
  ASSERT_TRUE(b.SetDstDepth(8));
  EXPECT_TRUE(isGrey(tableOf(b)));
}

TEST(OutputBitmap, GreyBackground) {
  CGBitmap b;
  b.SetBackgroundColor(255, 255, 255);
  EXPECT_EQ(b.GetGrayscaleBackground(), 255);
  b.SetBackgroundColor(255, 0, 0);
  ASSERT_TRUE(b.SetSize(5, 3, 24, false, 0, 0));
  for (int i = 0; i < 3 * b.GetNBytesPerLine(); ++i) ASSERT_EQ(b.GetData()[i], 76) << i;
}

TEST(OutputBitmap, SixteenBitFillUsesTheWholeTable) {
  CGLUT lut;
  lut.Set(2, 65535, 16, false, false, 1.0, 0.0);  // only 0xFFFF above the window's middle
  CGZoomBuffer z;
  ASSERT_TRUE(z.Set(2, 1, 16, false, false, false, nullptr, false));
  reinterpret_cast<uint16_t*>(z.GetData())[0] = 0xFFFF;
  reinterpret_cast<uint16_t*>(z.GetData())[1] = 0;
  CGBitmap b;
  ASSERT_TRUE(b.SetSize(2, 1, 8, false, 0, 0));
  b.FillBitmap(&z, POINT{0, 0}, &lut, nullptr, true);
  EXPECT_EQ(*Pixel(b, 0, 0), lut.GetLutBuffer()[65535]);
  EXPECT_EQ(*Pixel(b, 1, 0), lut.GetLutBuffer()[0]);
  EXPECT_NE(*Pixel(b, 0, 0), *Pixel(b, 1, 0));
}

// Windows drawn through the table's arithmetic form give the table's own bytes, for every
// 16-bit pattern (rows of 65536 samples plus a ragged tail), in both drawing modes.
TEST(OutputBitmap, SixteenBitWindowsMatchTheTableForEverySample) {
  struct Case {
    int width, center;
    bool inverted, isSigned;
    double slope, intercept;
    bool arithmetic;  // the table has the arithmetic form in both modes (others may fall back)
  };
  const Case cases[] = {{400, 40, false, false, 1.0, -1024.0, true},  {400, 40, true, false, 1.0, -1024.0, true},
                        {1, 100, false, false, 1.0, 0.0, true},       {2, 65535, false, false, 1.0, 0.0, true},
                        {7, -3, false, true, 1.0, 0.0, false},        {4000, 1000, false, true, 1.0, 0.0, true},
                        {65536, 0, true, true, 1.0, 0.0, false},      {255, 300, false, false, 2.5, -7.0, false},
                        {1000, -200, false, true, 0.5, 10.0, true},   {300, 40, true, true, -1.0, 0.0, true}};
  // Every 16-bit pattern once, then a short row that leaves a tail for the scalar loop.
  constexpr int kWidth = 4099, kHeight = 17;
  CGZoomBuffer z;
  ASSERT_TRUE(z.Set(kWidth, kHeight, 16, false, false, false, nullptr, false));
  auto* samples = reinterpret_cast<uint16_t*>(z.GetData());
  for (int i = 0; i < kWidth * kHeight; ++i) samples[i] = static_cast<uint16_t>(i * 40503u);
  CGBitmap b;
  ASSERT_TRUE(b.SetSize(kWidth, kHeight, 8, false, 0, 0));
  for (const bool newDrawing : {false, true}) {
    CGLUT::InitNewDrawing(newDrawing);
    for (const Case& c : cases) {
      CGLUT lut;
      lut.Set(c.width, c.center, 16, c.inverted, c.isSigned, c.slope, c.intercept);
      b.FillBitmap(&z, POINT{0, 0}, &lut, nullptr, true);
      int wrong = 0;
      for (int t = 0; t < kHeight; ++t)
        for (int x = 0; x < kWidth; ++x)
          wrong += *Pixel(b, x, t) != lut.GetLutBuffer()[samples[t * kWidth + x]];
      EXPECT_EQ(wrong, 0) << "window " << c.center << "/" << c.width << " new drawing " << newDrawing;
      // Where the arithmetic form exists, the comparison above tested it.
      if (c.arithmetic) {
        EXPECT_NE(lut.GetRamp(), nullptr) << "window " << c.center << "/" << c.width << " new drawing " << newDrawing;
      }
    }
  }
  CGLUT::InitNewDrawing(false);
}

TEST(OutputBitmap, BlockThatDoesNotFitDrawsNothing) {
  CGLUT lut;
  lut.Set(256, 128, 8, false, false, 1.0, 0.0);
  CGZoomBuffer z;
  z.SetBackgroundColor(200);
  ASSERT_TRUE(z.Set(512, 512, 8, false, false, false, nullptr, false));
  CGBitmap b;
  b.SetBackgroundColor(3);
  ASSERT_TRUE(b.SetSize(511, 512, 8, false, 0, 0));
  b.FillBitmap(&z, POINT{0, 0}, &lut, nullptr, true);
  EXPECT_EQ(*Pixel(b, 10, 10), 3);
  ASSERT_TRUE(b.SetSize(512, 512, 8, false, 0, 0));
  b.FillBitmap(&z, POINT{0, 0}, &lut, nullptr, true);
  EXPECT_EQ(*Pixel(b, 10, 10), lut.GetLutBuffer()[200]);
}

TEST(OutputBitmap, OverlayThresholdFollowsTheOverlayZoom) {
  CGLUT lut;
  lut.Set(256, 128, 8, false, false, 1.0, 0.0);
  CGZoomBuffer z, ov;
  ASSERT_TRUE(z.Set(3, 1, 8, false, false, false, nullptr, false));
  ASSERT_TRUE(ov.Set(3, 1, 8, false, false, false, nullptr, false));
  ov.GetData()[0] = 10;
  ov.GetData()[1] = 64;
  CGBitmap::SetDicomOverlayColor(0x00332211);  // 0x00BBGGRR
  CGBitmap b;
  ASSERT_TRUE(b.SetSize(3, 1, 24, false, 0, 0));
  ov.m_dZoomX = 0.5;
  b.FillBitmap(&z, POINT{0, 0}, &lut, &ov, true);
  EXPECT_EQ(Pixel(b, 0, 0)[0], 0x33);
  EXPECT_EQ(Pixel(b, 0, 0)[2], 0x11);
  ov.m_dZoomX = 2.0;
  b.FillBitmap(&z, POINT{0, 0}, &lut, &ov, true);
  EXPECT_NE(Pixel(b, 0, 0)[0], 0x33);  // 10 is below 64 when enlarged
  EXPECT_EQ(Pixel(b, 1, 0)[0], 0x33);
  CGBitmap::SetDicomOverlayColor(0xFFFFFF);
}

TEST(OutputBitmap, ColourIntoGreyAndColour) {
  CGLUT::InitRGB2GrayScaleBuffers();
  CGLUT lut;
  lut.Set(0, 0, 24, false, false, 1.0, 0.0);
  CGZoomBuffer z;
  ASSERT_TRUE(z.Set(2, 1, 24, false, false, false, nullptr, false));
  z.GetRedData()[0] = z.GetGreenData()[0] = z.GetBlueData()[0] = 255;
  z.GetRedData()[1] = 10;
  z.GetGreenData()[1] = 20;
  z.GetBlueData()[1] = 30;
  CGBitmap grey;
  ASSERT_TRUE(grey.SetSize(2, 1, 8, true, 0, 0));
  grey.FillBitmap(&z, POINT{0, 0}, &lut, nullptr, true);
  EXPECT_EQ(*Pixel(grey, 0, 0), 255);
  EXPECT_EQ(*Pixel(grey, 1, 0), static_cast<int>(10 * 0.299 + 0.5 + (20 * 0.587 + 0.5 + (30 * 0.114 + 0.5))));
  CGBitmap colour;
  ASSERT_TRUE(colour.SetSize(2, 1, 24, false, 0, 0));
  colour.FillBitmap(&z, POINT{0, 0}, &lut, nullptr, true);
  EXPECT_EQ(Pixel(colour, 1, 0)[0], 30);  // B, G, R
  EXPECT_EQ(Pixel(colour, 1, 0)[2], 10);
  colour.SetRGBFormat();
  colour.FillBitmap(&z, POINT{0, 0}, &lut, nullptr, true);
  EXPECT_EQ(Pixel(colour, 1, 0)[0], 10);
}

// Planar colour interleaved into B, G, R (or R, G, B) pixels: every pixel of rows whose width
// ends inside and on a block of 16, at an offset in the picture, in both byte orders.
TEST(OutputBitmap, ColourRowsInterleaveEveryPixel) {
  CGLUT lut;
  lut.Set(0, 0, 24, false, false, 1.0, 0.0);
  for (const int width : {16, 37, 50}) {
    const int height = 5;
    CGZoomBuffer z;
    ASSERT_TRUE(z.Set(width, height, 24, false, false, false, nullptr, false));
    for (int i = 0; i < width * height; ++i) {
      z.GetRedData()[i] = static_cast<unsigned char>(i * 7);
      z.GetGreenData()[i] = static_cast<unsigned char>(i * 11 + 1);
      z.GetBlueData()[i] = static_cast<unsigned char>(i * 13 + 2);
    }
    for (const bool bgr : {true, false}) {
      CGBitmap colour;
      ASSERT_TRUE(colour.SetSize(width + 3, height + 1, 24, false, 0, 0));
      if (!bgr) colour.SetRGBFormat();
      colour.FillBitmap(&z, POINT{2, 1}, &lut, nullptr, true);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const int i = y * width + x;
          const unsigned char* p = Pixel(colour, x + 2, y + 1);
          const unsigned char r = z.GetRedData()[i], g = z.GetGreenData()[i], b = z.GetBlueData()[i];
          ASSERT_EQ(p[0], bgr ? b : r) << width << " " << x << "," << y;
          ASSERT_EQ(p[1], g) << width << " " << x << "," << y;
          ASSERT_EQ(p[2], bgr ? r : b) << width << " " << x << "," << y;
        }
      EXPECT_EQ(Pixel(colour, width + 2, 1)[0], 0);  // beyond the block: background
      EXPECT_EQ(Pixel(colour, 1, 1)[2], 0);
    }
  }
}

TEST(OutputBitmap, ClipFillAndBorder) {
  CGLUT lut;
  lut.Set(256, 128, 8, false, false, 1.0, 0.0);
  CGZoomBuffer z;
  ASSERT_TRUE(z.Set(4, 4, 8, false, false, false, nullptr, false));
  for (int i = 0; i < 16; ++i) z.GetData()[i] = static_cast<unsigned char>(100 + i);
  CGBitmap b;
  b.SetBackgroundColor(9);
  ASSERT_TRUE(b.SetSize(6, 6, 8, false, 0, 0));
  CRect clip(1, 1, 3, 3);
  b.FillBitmapEx(&z, POINT{1, 1}, &lut, &clip, nullptr, nullptr, false);
  EXPECT_EQ(*Pixel(b, 1, 1), lut.GetLutBuffer()[105]);
  EXPECT_EQ(*Pixel(b, 2, 2), lut.GetLutBuffer()[110]);
  EXPECT_EQ(*Pixel(b, 3, 3), 9);
  b.ClearBorder(CRect(1, 1, 3, 3));
  EXPECT_EQ(*Pixel(b, 0, 0), 9);
  EXPECT_EQ(*Pixel(b, 1, 1), lut.GetLutBuffer()[105]);
}

TEST(OutputBitmap, FlipsCopiesAndRgb) {
  CGBitmap b;
  ASSERT_TRUE(b.SetSize(2, 2, 24, false, 0, 0));
  unsigned char* bottom = b.GetData();
  bottom[0] = 1;
  bottom[2] = 3;
  CGBitmap copy(b);
  EXPECT_NE(copy.GetData(), b.GetData());
  EXPECT_EQ(copy.GetData()[2], 3);
  b.DIB2RGB();  // top row first, R, G, B
  EXPECT_EQ(b.GetData()[b.GetNBytesPerLine() + 0], 3);
  EXPECT_EQ(b.GetData()[b.GetNBytesPerLine() + 2], 1);
  unsigned char* flat = copy.GetCopyOfDataWithoutPadding();
  EXPECT_EQ(flat[0], 1);
  EXPECT_EQ(flat[6], 0);  // second row starts right after 6 bytes
  delete[] flat;
}

TEST(OutputBitmap, JpegFilesAndErrors) {
  CGBitmap b;
  ASSERT_TRUE(b.SetSize(3, 2, 24, false, 0, 0));
  const fs::path dir = fs::temp_directory_path() / ("imagebank_jpeg_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  EXPECT_TRUE(b.SaveJpeg((dir / "b.jpg").c_str(), 90));
  EXPECT_GT(fs::file_size(dir / "b.jpg"), 100u);
  EXPECT_FALSE(b.SaveJpeg((dir / "missing" / "b.jpg").c_str(), 90));
  EXPECT_NE(b.o_strGetLastError().find("Could not Create file"), std::string::npos);
  EXPECT_NE(b.o_strGetLastError().find("(fction CGBitmap::SaveJpeg)"), std::string::npos);
  char* data = nullptr;
  int length = 0;
  ASSERT_TRUE(b.CreateJpeg(data, length, 80));
  EXPECT_GT(length, 100);
  delete[] data;
  fs::remove_all(dir);
}

// Writes an 8-bit grey bitmap as a PNG for a person to look at.
void SaveGreyPicture(const CGBitmap& b, const fs::path& path) {
  QImage img(b.GetWidth(), b.GetHeight(), QImage::Format_Grayscale8);
  for (int t = 0; t < b.GetHeight(); ++t) std::memcpy(img.scanLine(t), Pixel(b, 0, t), static_cast<size_t>(b.GetWidth()));
  img.save(QString::fromStdString(path.string()), "PNG");
}

// A 16-bit CT-like frame goes through the zoom buffer (enlarged 1.5 times), the display LUT
// (window 40 / 400 after rescale -1024) and the output bitmap; every byte is compared with a
// reference computed here from the formulas.
TEST(DisplayRoad, SixteenBitFrameMatchesReference) {
  const int W = 64, H = 48;
  std::vector<uint16_t> frame(W * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) frame[y * W + x] = static_cast<uint16_t>(600 + 17 * x + 11 * y + (x * y) % 37);
  CGZoomBuffer zoom;
  const int ZW = 96, ZH = 72;
  ASSERT_TRUE(zoom.Set(ZW, ZH, 12, false, false, false, nullptr, false));
  zoom.Zoom(reinterpret_cast<unsigned char*>(frame.data()), W, H, RECT{0, 0, W, H}, 1.5, 1.5);
  CGLUT lut;
  lut.Set(400, 40, 12, false, false, 1.0, -1024.0);
  CGBitmap bitmap;
  ASSERT_TRUE(bitmap.SetSize(ZW + 4, ZH + 2, 8, false, 0, 0));
  bitmap.FillBitmap(&zoom, POINT{2, 1}, &lut, nullptr, true);
  for (int y = 0; y < ZH; ++y)
    for (int x = 0; x < ZW; ++x) {
      const double sx = x / 1.5, sy = y / 1.5;
      const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
      const int x1 = std::min(x0 + 1, W - 1), y1 = std::min(y0 + 1, H - 1);
      const double fx = sx - x0, fy = sy - y0;
      const double v = (1 - fy) * ((1 - fx) * frame[y0 * W + x0] + fx * frame[y0 * W + x1]) +
                       fy * ((1 - fx) * frame[y1 * W + x0] + fx * frame[y1 * W + x1]);
      const int s = static_cast<int>(v);
      const double hu = s - 1024.0;
      int expected;
      if (hu <= 40 - 0.5 - 399 / 2.0)
        expected = 0;
      else if (hu > 40 - 0.5 + 399 / 2.0)
        expected = 255;
      else
        expected = static_cast<int>(((hu - 39.5) / 399 + 0.5) * 255);
      ASSERT_EQ(*Pixel(bitmap, x + 2, y + 1), expected) << x << "," << y;
    }
  SaveGreyPicture(bitmap, OutputDir() / "DisplayRoad_SixteenBitFrame.png");
}

}  // namespace
