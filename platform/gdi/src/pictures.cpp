/*
 * Decodes PNG data and rescales 32-bit pixels through QImage, handing both results back as ARGB32
 * rows. The two entry points reset the output before checking arguments, so a rejected call leaves
 * a default-built KxPixels32. Both end in one copy step that packs the rows without padding, first
 * scan line first.
 */
#include <gdi/pictures.h>

#include <QImage>

#include <cstring>

namespace {

// QImage's ARGB32 holds each pixel as one 32-bit word 0xAARRGGBB.
bool CopyFromImage(const QImage& image, KxPixels32& out) {
  out.width = image.width();
  out.height = image.height();
  const size_t lineBytes = static_cast<size_t>(out.width) * 4;
  out.bytes.assign(lineBytes * static_cast<size_t>(out.height), 0);
  for (int y = 0; y < out.height; ++y)
    std::memcpy(out.bytes.data() + static_cast<size_t>(y) * lineBytes, image.constScanLine(y), lineBytes);
  return true;
}

}  // namespace

bool KxDecodePng(const void* bytes, size_t size, KxPixels32& out) {
  out = KxPixels32();
  if (!bytes || size == 0 || size > 0x7FFFFFFF) return false;
  QImage image;
  if (!image.loadFromData(static_cast<const uchar*>(bytes), static_cast<int>(size), "PNG")) return false;
  return CopyFromImage(image.convertToFormat(QImage::Format_ARGB32), out);
}

bool KxScalePixels32(const void* pixels, int width, int height, int lineBytes, int toWidth, int toHeight,
                     KxPixels32& out) {
  out = KxPixels32();
  if (!pixels || width <= 0 || height <= 0 || toWidth <= 0 || toHeight <= 0) return false;
  const QImage image(static_cast<const uchar*>(pixels), width, height, lineBytes, QImage::Format_ARGB32);
  // Smoothing works on premultiplied colour so that fully transparent pixels do not tint their
  // neighbours; the last conversion restores plain ARGB32.
  const QImage scaled = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                            .scaled(toWidth, toHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32);
  return CopyFromImage(scaled, out);
}
