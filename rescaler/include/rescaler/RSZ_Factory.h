// Decoding of compressed pictures into rasters, and their smooth scaling. A reader comes
// from the factory by image type and is deleted by its caller.
#pragma once

#include <cstddef>

class TI_Raster;

// Image types the factory knows.
enum RSZ_eImageType : int {
  RSZ_IMAGE_PNG = 1,
};

// Decode modes.
enum RSZ_eDecodeMode : int {
  // 32-bit interleaved pixels, bytes blue, green, red, alpha (straight alpha), first row
  // at the top.
  RSZ_DECODE_BGRA32 = 1,
};

class RSZ_Raster {
 public:
  virtual ~RSZ_Raster() = default;
  // Decodes size bytes into out (its previous pixels are released); false, with out left
  // empty, when the bytes are not a picture of the reader's type or the mode is unknown.
  virtual bool Decode(const void* bytes, size_t size, TI_Raster* out, int mode) = 0;
  // A smooth (area-averaging) scaling of a 32-bit raster to width x height into out;
  // false when the source is not a 32-bit interleaved raster or a size is not positive.
  virtual bool Scale(const TI_Raster& source, TI_Raster* out, int width, int height) = 0;
};

class RSZ_Factory {
 public:
  // A new reader of that type (owned by the caller), or null for an unknown type.
  static RSZ_Raster* CreateRaster(int imageType);
};
