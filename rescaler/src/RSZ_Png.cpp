/*
 * Turns PNG bytes, or an existing 32-bit raster, into a newly allocated raster in the caller's
 * object. Decoding and scaling both run in platform calls that fill a temporary pixel buffer, and
 * one shared copy step then moves it into the output. The reader keeps no state between calls.
 */
#include <rescaler/RSZ_Factory.h>

#include <gdi/pictures.h>
#include <rastercore/TI_Raster.h>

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
  // Zero drops the stride of an earlier picture before the new allocation.
  out->lineBytes = 0;
  out->Allocate();
}

// The platform's pixels (0xAARRGGBB words: bytes blue, green, red, alpha on this
// little-endian machine) are the raster's order.
bool CopyFromPixels(const KxPixels32& pixels, TI_Raster* out) {
  Make32(out, pixels.width, pixels.height);
  if (!out->data) return false;
  // The stride is read back from the raster, so rows are copied one by one and may be longer than
  // width * 4 bytes.
  const int lineBytes = out->GetLineBytes();
  const size_t rowBytes = static_cast<size_t>(pixels.width) * 4;
  auto* d = static_cast<unsigned char*>(out->data);
  for (int y = 0; y < pixels.height; ++y)
    std::memcpy(d + static_cast<size_t>(y) * lineBytes, pixels.bytes.data() + static_cast<size_t>(y) * rowBytes,
                rowBytes);
  return true;
}

class PngRaster : public RSZ_Raster {
 public:
  bool Decode(const void* bytes, size_t size, TI_Raster* out, int mode) override {
    if (!out) return false;
    // Emptied before the checks, so a refused decode leaves no old pixels or sizes behind.
    out->Free();
    out->width = out->height = 0;
    if (!bytes || size == 0 || size > 0x7FFFFFFF || mode != RSZ_DECODE_BGRA32) return false;
    KxPixels32 pixels;
    if (!KxDecodePng(bytes, size, pixels)) return false;
    return CopyFromPixels(pixels, out);
  }

  bool Scale(const TI_Raster& source, TI_Raster* out, int width, int height) override {
    // A refusal here leaves out as it was, unlike in Decode.
    if (!out || width <= 0 || height <= 0 || source.bitsPerPixel != 32 || !source.data || source.width <= 0 ||
        source.height <= 0)
      return false;
    KxPixels32 scaled;
    if (!KxScalePixels32(source.data, source.width, source.height, source.GetLineBytes(), width, height, scaled))
      return false;
    return CopyFromPixels(scaled, out);
  }
};

}  // namespace

RSZ_Raster* RSZ_Factory::CreateRaster(int imageType) {
  if (imageType == RSZ_IMAGE_PNG) return new PngRaster;
  return nullptr;
}
