// Compressed pictures decoded into plain 32-bit pixels and their smooth scaling, for the
// layers above that keep pixels in rasters of their own (the rescaler). Pixels are 32-bit
// words 0xAARRGGBB (straight alpha): bytes blue, green, red, alpha on this machine; rows
// from the top, `width * 4` bytes each.
#pragma once

#include <cstddef>
#include <vector>

struct KxPixels32 {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> bytes;
};

// Decodes PNG bytes; false, with `out` left empty, when they are no PNG picture.
bool KxDecodePng(const void* bytes, size_t size, KxPixels32& out);
// A smooth (area-averaging) scaling of 32-bit pixels (rows of `lineBytes` bytes) to
// width x height, premultiplied while scaling so that transparent pixels lend no colour
// to their edges; false when a size is not positive.
bool KxScalePixels32(const void* pixels, int width, int height, int lineBytes, int toWidth, int toHeight,
                     KxPixels32& out);
