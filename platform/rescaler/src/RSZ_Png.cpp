#include <rescaler/RSZ_Factory.h>

#include <rastercore/TI_Raster.h>

#include <QImage>

#include <cstring>

namespace {

// Makes out an owned 32-bit interleaved raster of that size.
void Make32(TI_Raster* out, int width, int height) {
  out->Free();
  out->width = width;
  out->height = height;
  out->bitsPerPixel = 32;
  out->isSigned = false;
  out->interleaved = true;
  out->lineBytes = 0;
  out->Allocate();
}

// QImage's ARGB32 holds each pixel as one 32-bit word 0xAARRGGBB: on this little-endian
// machine its bytes are blue, green, red, alpha, the raster's order.
bool CopyFromImage(const QImage& image, TI_Raster* out) {
  Make32(out, image.width(), image.height());
  if (!out->data) return false;
  const int lineBytes = out->GetLineBytes();
  auto* d = static_cast<unsigned char*>(out->data);
  for (int y = 0; y < image.height(); ++y)
    std::memcpy(d + static_cast<size_t>(y) * lineBytes, image.constScanLine(y), static_cast<size_t>(image.width()) * 4);
  return true;
}

class PngRaster : public RSZ_Raster {
 public:
  bool Decode(const void* bytes, size_t size, TI_Raster* out, int mode) override {
    if (!out) return false;
    out->Free();
    out->width = out->height = 0;
    if (!bytes || size == 0 || size > 0x7FFFFFFF || mode != RSZ_DECODE_BGRA32) return false;
    QImage image;
    if (!image.loadFromData(static_cast<const uchar*>(bytes), static_cast<int>(size), "PNG")) return false;
    return CopyFromImage(image.convertToFormat(QImage::Format_ARGB32), out);
  }

  bool Scale(const TI_Raster& source, TI_Raster* out, int width, int height) override {
    if (!out || width <= 0 || height <= 0 || source.bitsPerPixel != 32 || !source.data || source.width <= 0 ||
        source.height <= 0)
      return false;
    // Premultiplied while scaling, so transparent pixels lend no colour to their edges.
    QImage image(static_cast<const uchar*>(source.data), source.width, source.height, source.GetLineBytes(),
                 QImage::Format_ARGB32);
    QImage scaled = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                        .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32);
    return CopyFromImage(scaled, out);
  }
};

}  // namespace

RSZ_Raster* RSZ_Factory::CreateRaster(int imageType) {
  if (imageType == RSZ_IMAGE_PNG) return new PngRaster;
  return nullptr;
}
