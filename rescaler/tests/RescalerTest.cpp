// PNG decoding into 32-bit rasters (byte order, straight alpha, rows top-down), refusal
// of other bytes, and smooth scaling.
#include <rescaler/RSZ_Factory.h>

#include <rastercore/TI_Raster.h>

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Encodes the image in memory, so the tests need no picture files; a failed save is reported but
// does not stop the test.
QByteArray Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, "PNG"));
  return bytes;
}

// Steps by the raster's own stride, then 4 bytes per pixel: with 12-byte rows, pixel (2, 1) starts
// at byte 12 + 8 = 20.
const unsigned char* Pixel(const TI_Raster& r, int x, int y) {
  return static_cast<const unsigned char*>(r.data) + static_cast<size_t>(y) * r.GetLineBytes() + 4 * x;
}

TEST(Rescaler, DecodesPngIntoBlueGreenRedAlphaRowsFromTheTop) {
  QImage image(3, 2, QImage::Format_ARGB32);
  // A new QImage has undefined pixels, so the fill is what makes the alpha 0 expected at (1, 0)
  // certain.
  image.fill(Qt::transparent);
  // qRgba takes red, green, blue, alpha, so this pixel must come back as bytes 50, 100, 200, 255.
  image.setPixel(0, 0, qRgba(200, 100, 50, 255));
  // Half-transparent on purpose: premultiplied storage would turn blue 30 into about 15 (30 * 128
  // / 255), so the exact values below tell the two forms apart.
  image.setPixel(2, 1, qRgba(10, 20, 30, 128));
  const QByteArray bytes = Png(image);
  std::unique_ptr<RSZ_Raster> reader(RSZ_Factory::CreateRaster(RSZ_IMAGE_PNG));
  ASSERT_TRUE(reader);
  TI_Raster raster;
  ASSERT_TRUE(reader->Decode(bytes.constData(), static_cast<size_t>(bytes.size()), &raster, RSZ_DECODE_BGRA32));
  EXPECT_EQ(3, raster.width);
  EXPECT_EQ(2, raster.height);
  EXPECT_EQ(32, raster.bitsPerPixel);
  EXPECT_TRUE(raster.interleaved);
  EXPECT_TRUE(raster.ownsData);
  const unsigned char* p = Pixel(raster, 0, 0);
  EXPECT_EQ(50, p[0]);
  EXPECT_EQ(100, p[1]);
  EXPECT_EQ(200, p[2]);
  EXPECT_EQ(255, p[3]);
  p = Pixel(raster, 2, 1);  // straight (not premultiplied) alpha
  EXPECT_EQ(30, p[0]);
  EXPECT_EQ(20, p[1]);
  EXPECT_EQ(10, p[2]);
  EXPECT_EQ(128, p[3]);
  EXPECT_EQ(0, Pixel(raster, 1, 0)[3]);
}

TEST(Rescaler, RefusesWhatIsNoPngAndUnknownKinds) {
  EXPECT_EQ(nullptr, RSZ_Factory::CreateRaster(0));
  EXPECT_EQ(nullptr, RSZ_Factory::CreateRaster(7));
  std::unique_ptr<RSZ_Raster> reader(RSZ_Factory::CreateRaster(RSZ_IMAGE_PNG));
  TI_Raster raster;
  // The array's size includes the closing zero byte, so the reader gets a non-empty buffer and
  // must refuse it for its content.
  const char garbage[] = "GIF89a not a png at all";
  EXPECT_FALSE(reader->Decode(garbage, sizeof garbage, &raster, RSZ_DECODE_BGRA32));
  EXPECT_EQ(nullptr, raster.data);
  EXPECT_FALSE(reader->Decode(nullptr, 10, &raster, RSZ_DECODE_BGRA32));
  EXPECT_FALSE(reader->Decode(garbage, sizeof garbage, nullptr, RSZ_DECODE_BGRA32));
  QImage image(2, 2, QImage::Format_ARGB32);
  image.fill(Qt::red);
  const QByteArray bytes = Png(image);
  // The bytes are a valid PNG here, so only the unknown mode 2 can cause the refusal.
  EXPECT_FALSE(reader->Decode(bytes.constData(), static_cast<size_t>(bytes.size()), &raster, 2));
  // A truncated file is refused.
  EXPECT_FALSE(reader->Decode(bytes.constData(), static_cast<size_t>(bytes.size()) / 2, &raster, RSZ_DECODE_BGRA32));
}

TEST(Rescaler, ScalesSmoothlyWithoutColourBleedingFromTransparentPixels) {
  QImage image(4, 4, QImage::Format_ARGB32);
  image.fill(qRgba(255, 0, 0, 0));  // transparent red must not tint the result
  // Columns 0 and 1 become opaque blue, while 2 and 3 stay transparent red. Halving the size maps
  // each 2 x 2 block to one pixel, so output column 0 covers only blue and column 1 only
  // transparent pixels.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 2; ++x) image.setPixel(x, y, qRgba(0, 0, 255, 255));
  const QByteArray bytes = Png(image);
  std::unique_ptr<RSZ_Raster> reader(RSZ_Factory::CreateRaster(RSZ_IMAGE_PNG));
  TI_Raster source, scaled;
  ASSERT_TRUE(reader->Decode(bytes.constData(), static_cast<size_t>(bytes.size()), &source, RSZ_DECODE_BGRA32));
  ASSERT_TRUE(reader->Scale(source, &scaled, 2, 2));
  EXPECT_EQ(2, scaled.width);
  EXPECT_EQ(2, scaled.height);
  EXPECT_EQ(255, Pixel(scaled, 0, 0)[0]);  // blue, opaque
  EXPECT_EQ(255, Pixel(scaled, 0, 0)[3]);
  EXPECT_EQ(0, Pixel(scaled, 1, 1)[3]);
  EXPECT_EQ(0, Pixel(scaled, 0, 1)[2]);  // no red anywhere
  TI_Raster eight;
  // This raster has positive sizes and allocated pixels, so its depth of 8 bits is what gets it
  // refused.
  eight.width = eight.height = 2;
  eight.bitsPerPixel = 8;
  eight.Allocate();
  EXPECT_FALSE(reader->Scale(eight, &scaled, 2, 2));
  // The source is valid here; the zero width alone fails the check, before any scaling starts.
  EXPECT_FALSE(reader->Scale(source, &scaled, 0, 2));
}

}  // namespace
