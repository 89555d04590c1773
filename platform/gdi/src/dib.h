// Reading and writing packed device-independent bitmaps: header forms, colour tables,
// bit fields and run-length compressed rows. Seen only by the layer's sources and tests.
#pragma once

#include "internal.h"

#include <vector>

namespace kxgdi {

// The format of a packed DIB described by a 40-byte (or larger) information header or
// a 12-byte core header.
struct DibFormat {
  int width = 0;
  int height = 0;  // always positive
  bool topDown = false;
  int bpp = 0;
  DWORD compression = BI_RGB;
  DWORD masks[3] = {0, 0, 0};
  std::vector<RGBQUAD> colors;
  size_t tableOffset = 0;  // header bytes before the colour table (or bit-field masks)
  size_t tableBytes = 0;   // bytes of the colour table (and masks)
  DWORD imageBytes = 0;    // biSizeImage (compressed formats)
  int stride = 0;          // uncompressed row bytes
};

// Reads the header and colour table. DIB_PAL_COLORS tables are resolved through the
// palette of `dc` (its default palette when null). False for a malformed header.
bool ParseDibHeader(const void* info, UINT usage, const Dc* dc, DibFormat& out);

// A bitmap over the rows of a DIB: uncompressed rows are referenced where they lie,
// compressed rows are decoded into memory the bitmap owns. False on malformed data.
bool DibAsBitmap(const DibFormat& f, const void* bits, Bitmap& out);

// Run-length coding of 8- or 4-bit rows (top row last, as the DIB stores them).
std::vector<unsigned char> EncodeRle(const Bitmap& indexed, bool rle4);
bool DecodeRle(const unsigned char* data, size_t size, bool rle4, Bitmap& out);

// Copies pixels from one bitmap into another of the same size, converting formats
// through colours (raw values kept when the formats are equal).
void ConvertPixels(const Bitmap& src, Bitmap& dst);

}  // namespace kxgdi
