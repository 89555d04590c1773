// Truevision TGA files: colour-mapped (8 bits), true-colour (24 bits) and grey (8 bits)
// images, plain or run-length, read into the DIB; 8-bit and deeper DIBs written.
#include <imagebank/CTGAImage.h>

#include "RasterFileSupport.h"

#include <algorithm>
#include <new>

using namespace ibraster;

// Converts between TGA files and the DIB. Loading checks the 18-byte header, the colour map and,
// for plain data, the full pixel size before it creates the DIB, then sends each pixel through one
// lambda that tracks the position and applies the file's direction flags. Saving writes rows in
// DIB order, plain or as packets of repeated and raw pixels. The loader without a path reads
// m_pLoadBuffer, which the loader with a path fills and, after success, deletes.
int CTGAImage::o_bLoadTGA() {
  if (!m_pLoadBuffer) return 0;
  const unsigned char* buf = m_pLoadBuffer;
  const size_t size = m_ulLoadBufferSize;
  if (size < 18) return 0;
  const unsigned idLength = buf[0], mapType = buf[1], imageType = buf[2];
  const unsigned mapLength = Get16(buf + 5), mapEntryBits = buf[7];
  const int width = Get16(buf + 12), height = Get16(buf + 14);
  const int depth = buf[16];
  const unsigned descriptor = buf[17];
  if (mapType > 1 || width == 0 || height == 0) return 0;
  if (imageType != 1 && imageType != 2 && imageType != 3 && imageType != 9 && imageType != 10) return 0;
  if (depth != 8 && depth != 24) return 0;
  if (mapEntryBits != 0 && mapEntryBits != 24) return 0;
  // The pixel depth must be the one of the image type: one index or grey byte, or B, G, R.
  const bool trueColour = imageType == 2 || imageType == 10;
  if ((depth == 24) != trueColour) return 0;
  const bool grey = imageType == 3;
  // The identification text sits between the header and the colour map and is skipped.
  size_t pos = 18 + idLength;
  if (pos > size) return 0;
  const size_t mapBytes = mapType == 1 ? static_cast<size_t>(mapLength) * 3 : 0;
  // Written as a subtraction, which cannot wrap because pos is known to be within size.
  if (mapBytes > size - pos) return 0;
  // The DIB palette made below has 256 entries, and the copy loop runs to mapLength.
  if (depth == 8 && !grey && mapType == 1 && mapLength > 256) return 0;
  const size_t pixelBytes = static_cast<size_t>(depth / 8);
  const int64_t pixels = int64_t{width} * height;
  const bool rle = imageType >= 9;
  // With the full size checked here, the plain loop below needs no bounds test. Run-length data
  // has no size known in advance and is tested packet by packet.
  if (!rle && static_cast<uint64_t>(pixels) * pixelBytes > size - pos - mapBytes) return 0;  // rows past the data
  HGLOBAL dib = nullptr;
  try {
    dib = NewDib(width, height, depth, depth == 8 ? 256 : 0, kDefaultPelsPerMeter, kDefaultPelsPerMeter);
    if (!dib) return 0;
    DibLock l(dib);
    RGBQUAD* pal = l.Palette();
    if (grey) {
      for (int k = 0; k < 256; ++k) pal[k] = RGBQUAD{static_cast<BYTE>(k), static_cast<BYTE>(k), static_cast<BYTE>(k), 0};
    } else if (depth == 8 && mapType == 1) {
      // Map entries are stored blue first, in the order of RGBQUAD.
      for (unsigned k = 0; k < mapLength; ++k)
        pal[k] = RGBQUAD{buf[pos + k * 3], buf[pos + k * 3 + 1], buf[pos + k * 3 + 2], 0};
    }
    // Done for each image type, as a map may be present even where its colours are not used.
    pos += mapBytes;
    unsigned char* bits = l.Bits();
    const int64_t rowBytes = l.RowBytes();
    const bool rightToLeft = (descriptor & 0x10) != 0, topDown = (descriptor & 0x20) != 0;
    int64_t column = 0, line = 0;
    auto put = [&](const unsigned char* px) {
      const int64_t x = rightToLeft ? width - 1 - column : column;
      const int64_t row = topDown ? height - 1 - line : line;
      std::memcpy(bits + row * rowBytes + x * static_cast<int64_t>(pixelBytes), px, pixelBytes);
      // The position wraps here and not in the packet loop, so a packet may run on into the next
      // line.
      if (++column == width) {
        column = 0;
        ++line;
      }
    };
    int64_t done = 0;
    if (!rle) {
      for (; done < pixels; ++done, pos += pixelBytes) put(buf + pos);
    } else {
      while (done < pixels && pos < size) {
        const unsigned header = buf[pos++];
        // The low seven bits hold the count less one, so 0x83 repeats one pixel four times and
        // 0x02 is followed by three raw pixels. Clipping to the pixels left keeps the lambda
        // inside the DIB.
        const int64_t count = std::min<int64_t>((header & 127) + 1, pixels - done);
        if (header & 0x80) {
          if (pixelBytes > size - pos) break;
          for (int64_t k = 0; k < count; ++k) put(buf + pos);
          pos += pixelBytes;
        } else {
          for (int64_t k = 0; k < count && pixelBytes <= size - pos; ++k, pos += pixelBytes) put(buf + pos);
        }
        done += count;
      }
    }
  } catch (...) {
    if (dib) GlobalFree(dib);
    return 0;
  }
  // o_bInit takes over the DIB when it succeeds; otherwise it is freed here.
  if (!InitKeepingLoadBuffer(m_pLoadBuffer, [&] { return o_bInit(dib, grey ? E_TYPE_GREY_8 : o_nGetDefaultType(depth)); })) {
    GlobalFree(dib);
    return 0;
  }
  m_eFormat = E_FORMAT_TGA;
  return 1;
}

int CTGAImage::o_bLoadTGA(const char* path) {
  if (!path || !*path || !CImage::o_bLoadFile(path)) return 0;
  if (!o_bLoadTGA()) return 0;
  o_vDeleteLoadBuffer();
  return 1;
}

int CTGAImage::o_bSaveTGA(const char* path, E_TYPE_COMPRESSION compression) {
  if (!m_hDIB || (compression != E_COMPRESSION_NONE && compression != E_COMPRESSION_RLE)) return 0;
  DibLock l(m_hDIB);
  if (!l.Usable()) return 0;
  const BITMAPINFOHEADER* h = l.Header();
  const int bitCount = h->biBitCount;
  if (bitCount < 8 || (bitCount % 8) != 0 || h->biWidth > 0xFFFF || h->biHeight > 0xFFFF) return 0;
  const bool mapped = bitCount == 8;
  const int palette = mapped ? l.PaletteEntries() : 0;
  const bool rle = compression == E_COMPRESSION_RLE;
  ByteWriter w;
  w.U8(0);
  w.U8(mapped ? 1 : 0);
  // Types 1 and 2 are mapped and true colour; adding 8 gives their run-length forms 9 and 10.
  w.U8((mapped ? 1 : 2) + (rle ? 8 : 0));
  w.U16(0);
  w.U16(static_cast<unsigned>(palette));
  w.U8(mapped ? 24 : 0);
  w.U16(0);
  w.U16(0);
  w.U16(static_cast<unsigned>(h->biWidth));
  w.U16(static_cast<unsigned>(h->biHeight));
  w.U8(static_cast<unsigned>(bitCount));
  // Direction flags of 0 mean bottom line first and left to right, which is the DIB's own order,
  // so rows need no flipping.
  w.U8(0);
  const RGBQUAD* pal = l.Palette();
  for (int k = 0; k < palette; ++k) {
    w.U8(pal[k].rgbBlue);
    w.U8(pal[k].rgbGreen);
    w.U8(pal[k].rgbRed);
  }
  const size_t px = static_cast<size_t>(bitCount / 8);
  // Pixel bytes only: the padding at the end of a DIB row is not written.
  const size_t lineBytes = static_cast<size_t>(h->biWidth) * px;
  const int64_t rowBytes = l.RowBytes();
  for (LONG y = 0; y < h->biHeight; ++y) {
    const unsigned char* row = l.Bits() + y * rowBytes;
    if (!rle) {
      w.Bytes(row, lineBytes);
      continue;
    }
    const int n = h->biWidth;
    auto same = [&](int a, int b) { return std::memcmp(row + a * px, row + b * px, px) == 0; };
    // Starts anew in each row, so no packet crosses a line end.
    int x = 0;
    while (x < n) {
      if (x + 1 < n && same(x, x + 1)) {
        int run = 1;
        while (x + run < n && run < 128 && same(x, x + run)) ++run;
        // The high bit marks a repeat and the rest is the count less one: five equal pixels give
        // 132. The limit of 128 fills the seven bits.
        w.U8(static_cast<unsigned>(128 + run - 1));
        w.Bytes(row + x * px, px);
        x += run;
      } else {
        // A raw packet stops before a pixel that equals its successor, which then opens a repeat
        // packet. Three raw pixels get the header 2.
        int raw = 1;
        while (x + raw < n && raw < 128 && !(x + raw + 1 < n && same(x + raw, x + raw + 1))) ++raw;
        w.U8(static_cast<unsigned>(raw - 1));
        w.Bytes(row + x * px, raw * px);
        x += raw;
      }
    }
  }
  return WriteFile(path, w.Data()) ? 1 : 0;
}
