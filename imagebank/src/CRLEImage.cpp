// Run-length encoded Windows bitmap writer (RLE8 and RLE4).
#include <imagebank/CRLEImage.h>

#include "RasterFileSupport.h"

#include <algorithm>

using namespace ibraster;

// Writes 4-bit and 8-bit DIBs as run-length coded bitmaps. o_bSaveRLE puts the headers and the
// palette into a ByteWriter, then lets a row encoder append straight to that writer's data, one
// row at a time. Both encoders choose between a counted run and a literal stretch, which starts
// with a 0 byte and is padded to an even length. Rows of 8 bits are coded from the DIB itself,
// rows of 4 bits after unpacking to one pixel per byte.
void CRLEImage::EncodeRowRLE8(const unsigned char* row, int width, std::vector<unsigned char>& out) {
  int pos = 0;
  while (pos < width) {
    if (pos + 1 < width && row[pos + 1] == row[pos]) {
      int run = 1;
      while (pos + run < width && run < 254 && row[pos + run] == row[pos]) ++run;
      out.push_back(static_cast<unsigned char>(run));
      out.push_back(row[pos]);
      pos += run;
      continue;
    }
    // The literal stretch: bytes that differ from the byte after them.
    int n = 0;
    while (pos + n < width && n < 254 && !(pos + n + 1 < width && row[pos + n + 1] == row[pos + n])) ++n;
    if (n > 2) {
      out.push_back(0);
      out.push_back(static_cast<unsigned char>(n));
      out.insert(out.end(), row + pos, row + pos + n);
      if (n & 1) out.push_back(0);
    } else {
      for (int k = 0; k < n; ++k) {
        out.push_back(1);
        out.push_back(row[pos + k]);
      }
    }
    pos += n;
  }
}

namespace {

// Length of the stretch from pos whose pixels alternate between its first two values.
int AlternatingLength(const unsigned char* p, int pos, int width, int limit) {
  const unsigned char a = p[pos];
  const unsigned char b = pos + 1 < width ? p[pos + 1] : a;
  // Equal pixels count as alternating too, with both values the same: 3 7 3 7 3 gives 5, and so
  // does 4 4 4 4 4.
  int n = 1;
  while (pos + n < width && n < limit && p[pos + n] == ((n & 1) ? b : a)) ++n;
  return n;
}

}  // namespace

void CRLEImage::EncodeRowRLE4(const unsigned char* p, int width, std::vector<unsigned char>& out) {
  int pos = 0;
  while (pos < width) {
    const int alt = AlternatingLength(p, pos, width, 252);
    // One count and one byte cover the whole stretch, the first value in the high half: 1 2 1 2 1
    // becomes 05 12.
    if (alt > 3) {
      const unsigned b = alt > 1 ? p[pos + 1] : 0;
      out.push_back(static_cast<unsigned char>(alt));
      out.push_back(static_cast<unsigned char>(((p[pos] & 0x0F) << 4) | (b & 0x0F)));
      pos += alt;
      continue;
    }
    // Literal pixels up to the next place where an alternating stretch would pay.
    int n = 1;
    while (pos + n < width && n < 252 && AlternatingLength(p, pos + n, width, 4) <= 3) ++n;
    // After a 0 byte, the counts 1 and 2 would mean end of bitmap and a position change, so one or
    // two pixels are written as a run instead: 1 2 becomes 02 12.
    if (n <= 2) {
      const unsigned b = n == 2 ? p[pos + 1] : 0;
      out.push_back(static_cast<unsigned char>(n));
      out.push_back(static_cast<unsigned char>(((p[pos] & 0x0F) << 4) | (b & 0x0F)));
    } else {
      out.push_back(0);
      out.push_back(static_cast<unsigned char>(n));
      // Two pixels share a byte: 1 2 3 4 5 becomes 00 05 12 34 50 and one 00 that makes the three
      // data bytes even.
      const int bytes = (n + 1) / 2;
      for (int k = 0; k < bytes; ++k) {
        const unsigned hi = p[pos + 2 * k] & 0x0F;
        const unsigned lo = 2 * k + 1 < n ? (p[pos + 2 * k + 1] & 0x0F) : 0;
        out.push_back(static_cast<unsigned char>((hi << 4) | lo));
      }
      if (bytes & 1) out.push_back(0);
    }
    pos += n;
  }
}

int CRLEImage::o_bSaveRLE(const char* path) {
  if (!m_hDIB) return 0;
  DibLock l(m_hDIB);
  if (!l.Usable()) return 0;
  const BITMAPINFOHEADER* h = l.Header();
  const int bitCount = h->biBitCount;
  if (bitCount != 8 && bitCount != 4) return 0;
  const int palette = l.PaletteEntries();
  const int64_t rowBytes = l.RowBytes();
  ByteWriter w;
  w.U8('B');
  w.U8('M');
  w.U32(static_cast<uint32_t>(rowBytes * h->biHeight + palette * 4 + 54));  // the uncompressed size
  w.U32(0);
  // Offset of the pixel data behind both headers (14 + 40 bytes) and the palette: 118 for 16
  // colours.
  w.U32(static_cast<uint32_t>(palette * 4 + 54));
  // A copy, so that the compression code goes into the file and not into the DIB in memory.
  BITMAPINFOHEADER written = *h;
  written.biCompression = bitCount == 8 ? 1 : 2;
  w.Bytes(&written, 40);
  w.Bytes(l.Palette(), static_cast<size_t>(palette) * 4);
  std::vector<unsigned char>& out = w.Data();
  std::vector<unsigned char> pixels(static_cast<size_t>(h->biWidth));
  const unsigned char* bits = l.Bits();
  for (LONG y = 0; y < h->biHeight; ++y) {
    const unsigned char* row = bits + y * rowBytes;
    if (bitCount == 8) {
      EncodeRowRLE8(row, h->biWidth, out);
    } else {
      for (LONG x = 0; x < h->biWidth; ++x) pixels[static_cast<size_t>(x)] = static_cast<unsigned char>(GetIndex(row, x, 4));
      EncodeRowRLE4(pixels.data(), h->biWidth, out);
    }
    // 0, 0 ends each row, the last one included; 0, 1 after the loop ends the bitmap.
    out.push_back(0);
    out.push_back(0);
  }
  out.push_back(0);
  out.push_back(1);
  return WriteFile(path, out) ? 1 : 0;
}
