// Zoom buffer: bilinear zoom, 1:1 copies, turns and mirrors.
#include <imagebank/CGDicomLut.h>
#include <imagebank/CGZoomBuffer.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks CGZoomBuffer through the pixels it holds, using sources whose expected results can be
// worked out by hand. Most tests size a buffer with Set, whose third argument is the bit depth,
// hand a source to Fill, Zoom, ZoomNearest or LoadBuffer, and compare the output. Bytes copies a
// whole buffer for comparison at once; elsewhere GetData or the colour planes are indexed
// directly. Each test builds its own buffers, so the tests do not depend on their order.
RECT Rect(int l, int t, int r, int b) { return RECT{l, t, r, b}; }

// The result includes any padding at the line ends. It is a snapshot, so it has to be taken again
// after each turn or mirror.
std::vector<unsigned char> Bytes(const CGZoomBuffer& z) {
  return std::vector<unsigned char>(z.GetData(), z.GetData() + z.GetBytesPerLine() * z.GetHeight());
}

TEST(ZoomBuffer, TooSmallSourceIsNotZoomed) {
  std::vector<unsigned char> src(7 * 512, 9);
  CGZoomBuffer z;
  // Comes before Set: the 3 read back below shows that Set had filled the buffer with this colour
  // and that Zoom left the first pixel alone.
  z.SetBackgroundColor(3);
  ASSERT_TRUE(z.Set(16, 16, 8, false, false, false, nullptr, false));
  // The width of 7 is one short of the minimum, although the height is ample. The factor also
  // stays at 1.0 instead of taking the 2.0 passed here.
  z.Zoom(src.data(), 7, 512, Rect(0, 0, 7, 512), 2.0, 2.0);
  EXPECT_EQ(z.GetData()[0], 3);
  EXPECT_EQ(z.m_dZoomX, 1.0);
}

// Sources under 8 pixels, which Zoom leaves alone: the 1:1 fill copies them and clears the
// rest, the nearest-sample zoom enlarges them by whole blocks, at every depth.
TEST(ZoomBuffer, SmallSourcesAreFilledAndZoomedByNearestSample) {
  const unsigned char grey[6] = {10, 20, 30, 40, 50, 60};  // 3 x 2
  CGZoomBuffer fill;
  ASSERT_TRUE(fill.Set(4, 4, 8, false, false, false, nullptr, false));
  ASSERT_TRUE(fill.Fill(3, 2, const_cast<unsigned char*>(grey), Rect(0, 0, 3, 2)));
  const std::vector<unsigned char> filled = Bytes(fill);
  // Source and buffer have different strides: (1, 1) comes from grey[1 * 3 + 1] = 50, while (3, 0)
  // lies right of the source and must be 0.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(filled[y * fill.GetBytesPerLine() + x], (x < 3 && y < 2) ? grey[y * 3 + x] : 0) << x << "," << y;
  EXPECT_FALSE(fill.Fill(3, 2, nullptr, Rect(0, 0, 3, 2)));

  const uint16_t wide[4] = {1000, 2000, 3000, 4000};  // 2 x 2
  CGZoomBuffer up;
  ASSERT_TRUE(up.Set(6, 6, 16, false, false, false, nullptr, false));
  ASSERT_TRUE(up.ZoomNearest(reinterpret_cast<unsigned char*>(const_cast<uint16_t*>(wide)), 2, 2, Rect(0, 0, 2, 2), 3.0,
                             3.0));
  // Integer division by the factor picks the source sample: output (4, 1) takes wide[0 * 2 + 1] =
  // 2000.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(reinterpret_cast<const uint16_t*>(up.GetData())[y * 6 + x], wide[(y / 3) * 2 + x / 3]) << x << "," << y;

  unsigned char red[1] = {200}, green[1] = {100}, blue[1] = {50};
  unsigned char* planes[3] = {red, green, blue};
  CGZoomBuffer colour;
  ASSERT_TRUE(colour.Set(5, 5, 24, false, false, false, nullptr, false));
  // For planar colour the source argument is the array of three plane pointers cast to a byte
  // pointer, not pixel data.
  ASSERT_TRUE(colour.ZoomNearest(reinterpret_cast<unsigned char*>(planes), 1, 1, Rect(0, 0, 1, 1), 5.0, 5.0));
  // Indices 24, 0 and 12 are the last, first and centre pixels of a 5 x 5 plane.
  EXPECT_EQ(colour.GetRedData()[24], 200);
  EXPECT_EQ(colour.GetGreenData()[0], 100);
  EXPECT_EQ(colour.GetBlueData()[12], 50);
  // Left equals right, so the source rectangle is empty and the call must fail.
  EXPECT_FALSE(colour.ZoomNearest(reinterpret_cast<unsigned char*>(planes), 1, 1, Rect(0, 0, 0, 1), 5.0, 5.0));
}

TEST(ZoomBuffer, OneToOneCopiesTopLeft) {
  std::vector<unsigned char> src(100 * 100);
  // The pattern's period of 251 does not match the row length, so rows 1, 2 and 3 start at 100,
  // 200 and 49 and a wrong source stride would show.
  for (int i = 0; i < 100 * 100; ++i) src[i] = static_cast<unsigned char>(i % 251);
  CGZoomBuffer z;
  ASSERT_TRUE(z.Set(64, 64, 8, false, false, false, nullptr, false));
  ASSERT_TRUE(z.Fill(100, 100, src.data(), Rect(0, 0, 100, 100)));
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(z.GetData()[y * 64 + x], src[y * 100 + x]);
  EXPECT_FALSE(z.Fill(100, 100, nullptr, Rect(0, 0, 100, 100)));
}

TEST(ZoomBuffer, BilinearEnlargesAndSamplesWhenReducing) {
  std::vector<unsigned char> src(64, 0);
  src[1] = 100;
  src[2] = 100;
  src[3] = 100;
  CGZoomBuffer up;
  ASSERT_TRUE(up.Set(16, 16, 8, false, false, false, nullptr, false));
  up.Zoom(src.data(), 8, 8, Rect(0, 0, 8, 8), 2.0, 2.0);
  // Output x reads source x / 2: positions 0, 0.5, 1 and 1.5 give 0, the mean 50, 100 and 100.
  EXPECT_EQ((std::vector<unsigned char>(up.GetData(), up.GetData() + 4)), (std::vector<unsigned char>{0, 50, 100, 100}));
  std::vector<unsigned char> ramp(64, 0);
  for (int x = 0; x < 8; ++x) ramp[x] = static_cast<unsigned char>(10 * (x + 1));
  CGZoomBuffer down;
  ASSERT_TRUE(down.Set(4, 4, 8, false, false, false, nullptr, false));
  down.Zoom(ramp.data(), 8, 8, Rect(0, 0, 8, 8), 0.5, 0);  // vertical 0 takes the horizontal factor
  EXPECT_EQ(down.m_dZoomY, 0.5);
  EXPECT_EQ(down.GetData()[0], 10);
  // Output 1 reads source 2, which holds 30; averaging pairs would give 15 and 35 instead of 10
  // and 30.
  EXPECT_EQ(down.GetData()[1], 30);
}

TEST(ZoomBuffer, SixteenBitSignedKeepsSamples) {
  std::vector<int16_t> src(8 * 8, -1000);
  src[1] = 1000;
  CGZoomBuffer z;
  ASSERT_TRUE(z.Set(16, 16, 16, true, false, false, nullptr, false));
  z.Zoom(reinterpret_cast<unsigned char*>(src.data()), 8, 8, Rect(0, 0, 8, 8), 2.0, 2.0);
  const int16_t* o = reinterpret_cast<const int16_t*>(z.GetData());
  EXPECT_EQ(o[0], -1000);
  EXPECT_EQ(o[1], 0);  // halfway, truncated toward zero
  EXPECT_EQ(o[2], 1000);
  // Rows past the last source row read the last row: no read outside the source.
  CGZoomBuffer big;
  ASSERT_TRUE(big.Set(40, 40, 16, true, false, false, nullptr, false));
  big.Zoom(reinterpret_cast<unsigned char*>(src.data()), 8, 8, Rect(0, 0, 8, 8), 2.0, 2.0);
  EXPECT_EQ(reinterpret_cast<const int16_t*>(big.GetData())[39 * 40 + 39], -1000);
}

TEST(ZoomBuffer, LutMapsInterpolatedValues) {
  CGDicomLut lut;
  ASSERT_TRUE(lut.CreateModalityLut(16, false, 0, 4095, 1.0, -1024.0));
  std::vector<uint16_t> src(64, 1024);
  CGZoomBuffer z;
  // The output is signed although the source is unsigned, because the table's offset takes samples
  // below 1024 under zero.
  ASSERT_TRUE(z.Set(8, 8, 16, true, false, false, nullptr, false));
  z.Zoom(reinterpret_cast<unsigned char*>(src.data()), 8, 8, Rect(0, 0, 8, 8), 1.0, 1.0, &lut);
  EXPECT_EQ(reinterpret_cast<const int16_t*>(z.GetData())[5], 0);
}

TEST(ZoomBuffer, PlanarColourZoomsEachPlane) {
  std::vector<unsigned char> r(64, 10), g(64, 20), b(64, 30);
  unsigned char* planes[3] = {r.data(), g.data(), b.data()};
  CGZoomBuffer z;
  ASSERT_TRUE(z.Set(12, 12, 24, false, false, false, nullptr, false));
  z.Zoom(reinterpret_cast<unsigned char*>(planes), 8, 8, Rect(0, 0, 8, 8), 1.5, 1.5);
  // Constant planes must survive interpolation unchanged, and their different values would reveal
  // swapped planes.
  EXPECT_EQ(z.GetRedData()[50], 10);
  EXPECT_EQ(z.GetGreenData()[50], 20);
  EXPECT_EQ(z.GetBlueData()[143], 30);
}

TEST(ZoomBuffer, TurnsAndMirrors) {
  unsigned char px[6] = {1, 2, 3, 4, 5, 6};
  CGZoomBuffer z;
  ASSERT_TRUE(z.Set(3, 2, 8, false, false, false, nullptr, false));
  ASSERT_TRUE(z.LoadBuffer(px, 3, 2, false, false, 0));
  z.RotateRight();
  EXPECT_EQ(z.GetWidth(), 2);
  EXPECT_EQ(z.GetHeight(), 3);
  // The left column, read upwards, becomes the top row. Each step below starts from the previous
  // result, so their order matters.
  EXPECT_EQ(Bytes(z), (std::vector<unsigned char>{4, 1, 5, 2, 6, 3}));
  z.RotateLeft();
  EXPECT_EQ(Bytes(z), (std::vector<unsigned char>{1, 2, 3, 4, 5, 6}));
  z.FlipVertical();
  EXPECT_EQ(Bytes(z), (std::vector<unsigned char>{3, 2, 1, 6, 5, 4}));
  z.FlipHorizontal();
  EXPECT_EQ(Bytes(z), (std::vector<unsigned char>{6, 5, 4, 3, 2, 1}));
  for (int i = 0; i < 4; ++i) z.RotateRight();
  EXPECT_EQ(Bytes(z), (std::vector<unsigned char>{6, 5, 4, 3, 2, 1}));
  // Interlaced colour moves whole 3-byte pixels.
  CGZoomBuffer c;
  ASSERT_TRUE(c.Set(2, 1, 24, false, true, false, nullptr, false));
  unsigned char rgb[6] = {1, 2, 3, 4, 5, 6};
  std::copy(rgb, rgb + 6, c.GetData());
  // Reversing single bytes would give 6 5 4 3 2 1 instead.
  c.FlipVertical();
  EXPECT_EQ((std::vector<unsigned char>(c.GetData(), c.GetData() + 6)), (std::vector<unsigned char>{4, 5, 6, 1, 2, 3}));
}

TEST(ZoomBuffer, CopiesAreDeep) {
  CGZoomBuffer a;
  ASSERT_TRUE(a.Set(8, 8, 8, false, false, false, nullptr, false));
  a.m_dZoomX = 3.0;
  CGZoomBuffer b(a);
  EXPECT_NE(a.GetData(), b.GetData());
  EXPECT_EQ(b.m_dZoomX, 3.0);
}

}  // namespace
