// PCX files: run-length coded scan lines of 1, 4 (four 1-bit planes), 8 and 24 (three 8-bit
// planes) bits per pixel, read into and written from the DIB.
#include <imagebank/CPCXImage.h>

#include "RasterFileSupport.h"

#include <algorithm>
#include <new>

using namespace ibraster;

// Converts between PCX files and the DIB. Loading checks the 128-byte header, unpacks each scan
// line into a buffer that holds its planes one after another, and merges these into a DIB row;
// colours come from the header or from the end of the file. Saving goes the other way, splitting
// rows into planes that EncodeLine packs. The loader without a path works on m_pLoadBuffer, which
// the loader with a path has filled first.
int CPCXImage::o_bLoadPCX() {
  if (!m_pLoadBuffer) return 0;
  const unsigned char* buf = m_pLoadBuffer;
  const size_t size = m_ulLoadBufferSize;
  if (size < 128 || (buf[0] != 10 && buf[0] != 12) || buf[2] != 1) return 0;
  // The header holds the first and last column and row, both inclusive: 0 to 639 is a width of
  // 640.
  const int width = Get16(buf + 8) - Get16(buf + 4) + 1;
  const int height = Get16(buf + 10) - Get16(buf + 6) + 1;
  if (width < 1 || height < 1) return 0;
  const int bitsPerPlane = buf[3], planes = buf[65];
  const int depth = bitsPerPlane * planes;
  if (depth < 1 || depth > 32) return 0;
  const int bytesPerLine = Get16(buf + 66);
  if (bytesPerLine == 0) return 0;  // scan lines without bytes: no picture to read
  const int paletteInfo = Get16(buf + 68);
  // An inch is 0.0254 m, so the factor is 10000 / 254, and adding 127 rounds to the nearest: 72
  // dots per inch give 720127 / 254 = 2835.
  const auto toPelsPerMeter = [](unsigned dpi) { return static_cast<LONG>((dpi * 10000u + 127u) / 254u); };
  const int palette = depth <= 8 ? (1 << depth) : 0;
  HGLOBAL dib = nullptr;
  try {
    dib = NewDib(width, height, depth, palette, toPelsPerMeter(Get16(buf + 12)), toPelsPerMeter(Get16(buf + 14)));
    if (!dib) return 0;
    // The lock is scoped to the try block, so it is gone before the handler frees the DIB.
    DibLock l(dib);
    unsigned char* bits = l.Bits();
    const int64_t rowBytes = l.RowBytes();
    // The planes of a line are unpacked in one go, so a run may pass from one plane into the next.
    const size_t lineBytes = static_cast<size_t>(planes) * static_cast<size_t>(bytesPerLine);
    std::vector<unsigned char> line(lineBytes);
    size_t pos = 128;
    for (int y = 0; y < height; ++y) {
      // One scan line of run-length data; runs are clipped to the line.
      std::fill(line.begin(), line.end(), 0);
      size_t filled = 0;
      while (filled < lineBytes && pos < size) {
        unsigned char b = buf[pos++];
        size_t count = 1;
        // A byte from 192 up is a count of 0 to 63 for the value that follows: 197, 7 stands for
        // five bytes of 7. A count of 0 uses up both bytes and adds nothing.
        if (b >= 192) {
          count = b - 192u;
          if (pos >= size) break;
          b = buf[pos++];
        }
        count = std::min(count, lineBytes - filled);
        std::fill_n(line.begin() + static_cast<std::ptrdiff_t>(filled), count, b);
        filled += count;
      }
      // The file starts with the top line, the DIB with the bottom one.
      unsigned char* row = bits + (height - 1 - y) * rowBytes;
      if ((depth == 1 || depth == 8) && planes == 1) {
        // The file's line and the DIB row may be padded to different lengths, so the shorter one
        // limits the copy.
        std::memcpy(row, line.data(), std::min<size_t>(static_cast<size_t>(bytesPerLine), static_cast<size_t>(rowBytes)));
      } else if (depth == 4 && planes == 4) {
        for (int x = 0; x < width && x / 8 < bytesPerLine; ++x) {
          // Plane j supplies bit j of the index, leftmost pixel in the highest bit. Pixel 10 is
          // bit 5 of byte 1 in each plane; if it is set in planes 0 and 2, the index is 5.
          unsigned v = 0;
          for (int j = 0; j < 4; ++j)
            v |= ((line[static_cast<size_t>(j * bytesPerLine + x / 8)] >> (7 - (x & 7))) & 1u) << j;
          PutIndex(row, x, 4, v);
        }
      } else if (depth == 24 && planes == 3) {
        for (int x = 0; x < width && x < bytesPerLine; ++x) {
          // The planes come as red, green, blue, while the DIB keeps blue first in each pixel.
          row[x * 3 + 2] = line[static_cast<size_t>(x)];
          row[x * 3 + 1] = line[static_cast<size_t>(bytesPerLine + x)];
          row[x * 3] = line[static_cast<size_t>(2 * bytesPerLine + x)];
        }
      }
    }
    RGBQUAD* pal = l.Palette();
    if (palette == 2) {
      pal[1] = RGBQUAD{255, 255, 255, 0};
    } else if (palette == 16) {
      // Sixteen colours fit into the header from byte 16 on, stored red first; RGBQUAD begins with
      // blue.
      for (int k = 0; k < 16; ++k) pal[k] = RGBQUAD{buf[16 + k * 3 + 2], buf[16 + k * 3 + 1], buf[16 + k * 3], 0};
    } else if (palette == 256) {
      // The 768 colour bytes follow the marker byte after the last scan line; entries past
      // the end of the file stay black.
      const size_t start = pos + 1;
      // A colour is taken only if its three bytes all lie within the file.
      for (int k = 0; k < 256 && start + k * 3 + 2 < size; ++k)
        pal[k] = RGBQUAD{buf[start + k * 3 + 2], buf[start + k * 3 + 1], buf[start + k * 3], 0};
    }
  } catch (...) {
    if (dib) GlobalFree(dib);
    return 0;
  }
  E_TYPE_IMAGES type = o_nGetDefaultType(depth);
  // A grey mark in the header changes only the image type; the pixels and the palette stay as
  // read.
  if (paletteInfo == 2 && type == E_TYPE_PALETTE_8) type = E_TYPE_GREY_8;
  if (paletteInfo == 2 && type == E_TYPE_PALETTE_4) type = E_TYPE_GREY_4;
  // Until o_bInit accepts the DIB it belongs to this method, which therefore frees it on failure.
  if (!InitKeepingLoadBuffer(m_pLoadBuffer, [&] { return o_bInit(dib, type); })) {
    GlobalFree(dib);
    return 0;
  }
  m_eFormat = E_FORMAT_PCX;
  return 1;
}

int CPCXImage::o_bLoadPCX(const char* path) {
  if (!path || !*path || !CImage::o_bLoadFile(path)) return 0;
  // A failed decode returns before the load buffer is deleted.
  if (!o_bLoadPCX()) return 0;
  o_vDeleteLoadBuffer();
  return 1;
}

namespace {

// Run-length coding of one plane line.
void EncodeLine(const unsigned char* p, size_t n, ByteWriter& w) {
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 63 && p[i + run] == p[i]) ++run;
    // Values from 192 up would read as counts, so even a single one needs a count byte: a lone 200
    // becomes 193, 200. Three bytes of 9 become 195, 9. The limit of 63 keeps the count byte
    // within 255.
    if (run >= 2 || p[i] >= 192) {
      w.U8(static_cast<unsigned>(192 + run));
      w.U8(p[i]);
    } else {
      w.U8(p[i]);
    }
    i += run;
  }
}

}  // namespace

int CPCXImage::o_bSavePCX(const char* path) {
  if (!m_hDIB) return 0;
  DibLock l(m_hDIB);
  if (!l.Usable()) return 0;
  const BITMAPINFOHEADER* h = l.Header();
  const int width = h->biWidth, height = h->biHeight, depth = h->biBitCount;
  if (width > 0xFFFF || height > 0xFFFF) return 0;
  int bitsPerPlane = 0, planes = 0, bytesPerLine = 0;
  switch (depth) {
    // Line lengths are rounded up to an even number of bytes: 17 pixels of 1 bit take 4 bytes, 5
    // pixels of 8 bits take 6.
    case 1: bitsPerPlane = 1, planes = 1, bytesPerLine = ((width + 15) / 8) & ~1; break;
    case 4: bitsPerPlane = 1, planes = 4, bytesPerLine = ((width + 15) / 8) & ~1; break;
    case 8: bitsPerPlane = 8, planes = 1, bytesPerLine = ((8 * width + 15) / 8) & ~1; break;
    case 24: bitsPerPlane = 8, planes = 3, bytesPerLine = (width + 1) & ~1; break;
    default: return 0;
  }
  // The rounding can pass the 16-bit field even when the width fits: 65535 pixels of 8 bits need
  // 65536 bytes.
  if (bytesPerLine > 0xFFFF) return 0;
  const int palette = l.PaletteEntries();
  const RGBQUAD* pal = l.Palette();
  ByteWriter w;
  w.U8(10);
  w.U8(5);
  w.U8(1);
  w.U8(static_cast<unsigned>(bitsPerPlane));
  w.U16(0);
  w.U16(0);
  w.U16(static_cast<unsigned>(width - 1));
  w.U16(static_cast<unsigned>(height - 1));
  // Back to dots per inch: 2835 * 254 / 10000 gives 72. The product is formed in 64 bits because a
  // large resolution would overflow 32.
  w.U16(static_cast<unsigned>(static_cast<int64_t>(h->biXPelsPerMeter) * 254 / 10000));
  w.U16(static_cast<unsigned>(static_cast<int64_t>(h->biYPelsPerMeter) * 254 / 10000));
  for (int k = 0; k < 16; ++k) {
    if (palette >= 1 && palette <= 16 && k < palette) {
      w.U8(pal[k].rgbRed);
      w.U8(pal[k].rgbGreen);
      w.U8(pal[k].rgbBlue);
    } else {
      w.Zeros(3);
    }
  }
  w.U8(0);
  w.U8(static_cast<unsigned>(planes));
  w.U16(static_cast<unsigned>(bytesPerLine));
  w.U16(m_eType == E_TYPE_GREY_8 || m_eType == E_TYPE_GREY_4 ? 2 : 1);
  w.U16(640);
  w.U16(480);
  // The fields so far take 74 bytes; zeros fill the header up to the 128 at which the loader
  // starts reading pixels.
  w.Zeros(128 - 74);
  const int64_t rowBytes = l.RowBytes();
  std::vector<unsigned char> plane(static_cast<size_t>(bytesPerLine));
  for (int y = height - 1; y >= 0; --y) {
    const unsigned char* row = l.Bits() + y * rowBytes;
    for (int j = 0; j < planes; ++j) {
      // Cleared for each plane, since the 4-bit case only sets bits and the padding at the end is
      // written too.
      std::fill(plane.begin(), plane.end(), 0);
      if (depth == 1 || depth == 8) {
        std::memcpy(plane.data(), row, std::min<size_t>(plane.size(), static_cast<size_t>(rowBytes)));
      } else if (depth == 4) {
        for (int x = 0; x < width; ++x)
          if ((GetIndex(row, x, 4) >> j) & 1) plane[static_cast<size_t>(x / 8)] |= static_cast<unsigned char>(0x80 >> (x & 7));
      } else {
        // Planes 0, 1 and 2 take bytes 2, 1 and 0 of each pixel, which are red, green and blue.
        for (int x = 0; x < width; ++x) plane[static_cast<size_t>(x)] = row[x * 3 + (2 - j)];
      }
      EncodeLine(plane.data(), plane.size(), w);
    }
  }
  if (depth == 8) {
    // The 256-colour palette; a DIB with fewer colours gets black entries after its own.
    w.U8(12);
    for (int k = 0; k < 256; ++k) {
      if (k < palette) {
        w.U8(pal[k].rgbRed);
        w.U8(pal[k].rgbGreen);
        w.U8(pal[k].rgbBlue);
      } else {
        w.Zeros(3);
      }
    }
  }
  return WriteFile(path, w.Data()) ? 1 : 0;
}
