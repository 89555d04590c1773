// Windows and OS/2 bitmap files: the decoder of the load buffer (plain, RLE8 and RLE4)
// and the two plain writers.
#include <imagebank/CBMPImage.h>

#include "RasterFileSupport.h"

#include <algorithm>
#include <new>

using namespace ibraster;

namespace {

// Turns the bytes of a bitmap file held in the load buffer into a device-independent bitmap in
// global memory, and writes such a bitmap back as a Windows or OS/2 file. Loading branches on the
// size field of the info header, 40 or 12 bytes, checks sizes against the buffer before copying,
// and expands run-length data into plain rows. The finished handle then goes to o_bInit, and until
// that succeeds the loader must free it itself. The path overload fills the buffer first and then
// uses the same decoder.
int DefaultPaletteCount(int bitCount) { return bitCount <= 8 ? (1 << bitCount) : 0; }

// Draws run-length pixels into the rows of a zero-filled DIB, from the bottom row, as the
// bitmap's RLE8 (four = false) or RLE4 (four = true) stream says. Pixels of a row's padding
// (writers may encode whole padded rows) and pixels outside the image are dropped; a run
// past the padded row goes on at the start of the next row.
void DecodeRle(const unsigned char* data, size_t size, bool four, unsigned char* bits, int64_t width, int64_t height,
               int64_t rowBytes) {
  const int bitCount = four ? 4 : 8;
  // Pixels a stored row can hold with its padding: a 10-pixel row at 8 bits takes 12 bytes, so
  // paddedWidth is 12 and pixels 10 and 11 are consumed but not drawn.
  const int64_t paddedWidth = rowBytes * 8 / bitCount;
  int64_t x = 0, row = 0;
  // The wrap is tested before drawing, so a run that exactly fills a row does not open the next
  // one until another pixel comes. Since row stops at height, surplus data is dropped instead of
  // being written past the bitmap.
  auto put = [&](unsigned value) {
    if (x >= paddedWidth) {
      x = 0;
      if (row < height) ++row;
    }
    if (x < width && row < height) PutIndex(bits + row * rowBytes, x, bitCount, value);
    ++x;
  };
  size_t i = 0;
  while (i + 1 < size) {
    const unsigned count = data[i], value = data[i + 1];
    i += 2;
    if (count > 0) {
      // In RLE4 the two nibbles alternate, high one first: count 5 with value 0x3A gives 3, A, 3,
      // A, 3.
      for (unsigned k = 0; k < count; ++k) put(four ? ((k & 1) ? (value & 0x0F) : (value >> 4)) : value);
      continue;
    }
    if (value == 0) {  // end of line
      if (row < height) ++row;
      x = 0;
    } else if (value == 1) {  // end of bitmap
      return;
    } else if (value == 2) {  // delta
      // A delta moves the position without drawing, so the skipped pixels keep the zero fill. The
      // row is clamped to height, and x may pass the padded width, in which case the next pixel
      // wraps.
      if (i + 1 >= size) return;
      x += data[i];
      row = std::min(row + data[i + 1], height);
      i += 2;
    } else {  // absolute mode, padded to a 16-bit boundary
      // Five RLE4 pixels take (5 + 1) / 2 = 3 bytes, and the odd count adds one pad byte, so i
      // advances by 4.
      const size_t bytes = four ? (value + 1) / 2 : value;
      if (i + bytes > size) return;
      for (unsigned k = 0; k < value; ++k) {
        const unsigned char b = data[i + (four ? k / 2 : k)];
        put(four ? ((k & 1) ? (b & 0x0F) : (b >> 4)) : b);
      }
      i += bytes + (bytes & 1);
    }
  }
}

}  // namespace

// Decodes the load buffer and returns 1 on success, 0 on any refusal. The buffer is left in place,
// so releasing it is up to the caller.
int CBMPImage::o_bLoadBMP() {
  if (!m_pLoadBuffer) return 0;
  const unsigned char* buf = m_pLoadBuffer;
  const size_t size = m_ulLoadBufferSize;
  if (size < 14 || buf[0] != 'B' || buf[1] != 'M') return 0;
  if (size < 18) return 0;
  const uint32_t pixelOffset = Get32(buf + 10);
  const uint32_t headerSize = Get32(buf + 14);
  // Declared outside the try block so that the catch handler can free a bitmap that was already
  // allocated.
  HGLOBAL dib = nullptr;
  E_FORMAT_IMAGES format = E_FORMAT_BMP;
  try {
    if (headerSize == 40) {
      if (size < 54) return 0;
      const int32_t width = static_cast<int32_t>(Get32(buf + 18));
      const int32_t height = static_cast<int32_t>(Get32(buf + 22));
      const int bitCount = Get16(buf + 28);
      const uint32_t compression = Get32(buf + 30);
      const uint32_t colorsUsed = Get32(buf + 46);
      // A top-down bitmap (negative height) is not read.
      if (width <= 0 || height <= 0 || compression > 2) return 0;
      if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return 0;
      // RLE8 is accepted with 8 bits per pixel alone and RLE4 with 4, because DecodeRle derives
      // its pixel size from the compression value.
      if ((compression == 1 && bitCount != 8) || (compression == 2 && bitCount != 4)) return 0;
      if (colorsUsed > 256) return 0;
      // A zero colour count means the full palette: at 8 bits that is 256 entries, so paletteEnd
      // is 54 + 1024 = 1078.
      const int palette = colorsUsed ? static_cast<int>(colorsUsed) : DefaultPaletteCount(bitCount);
      const size_t paletteEnd = 54 + static_cast<size_t>(palette) * 4;
      if (paletteEnd > size) return 0;
      const int64_t rowBytes = DIBRowBytes(width, bitCount);
      // The offset is tested first because size - pixelOffset is unsigned and would wrap for an
      // offset beyond the end.
      if (compression == 0 &&
          (pixelOffset > size || static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(height) > size - pixelOffset))
        return 0;  // the rows do not fit the file
      dib = NewDib(width, height, bitCount, palette, 0, 0);
      if (!dib) return 0;
      DibLock l(dib);
      // Header and palette are contiguous in the file as in memory, so one copy brings both and
      // replaces the header fields NewDib set.
      std::memcpy(l.Get(), buf + 14, paletteEnd - 14);
      BITMAPINFOHEADER* h = l.Header();
      unsigned char* bits = l.Get() + 40 + palette * 4;
      if (compression == 0) {
        std::memcpy(bits, buf + pixelOffset, static_cast<size_t>(rowBytes * height));
      } else {
        // The copied header still describes the compressed stream, while the memory now holds
        // plain rows, so these fields are rewritten to match.
        h->biCompression = 0;
        h->biClrUsed = static_cast<DWORD>(palette);
        h->biSizeImage = static_cast<DWORD>(rowBytes * height);
        DecodeRle(buf + paletteEnd, size - paletteEnd, compression == 2, bits, width, height, rowBytes);
        format = E_FORMAT_RLE_BMP;
      }
    } else if (headerSize == 12) {
      if (size < 26) return 0;
      const int width = Get16(buf + 18), height = Get16(buf + 20);
      const int planes = Get16(buf + 22), bitCount = Get16(buf + 24);
      if (width == 0 || height == 0) return 0;
      if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) return 0;
      const int palette = DefaultPaletteCount(bitCount);
      const size_t paletteEnd = 26 + static_cast<size_t>(palette) * 3;
      if (paletteEnd > size) return 0;
      dib = NewDib(width, height, bitCount, palette, kDefaultPelsPerMeter, kDefaultPelsPerMeter);
      if (!dib) return 0;
      DibLock l(dib);
      l.Header()->biPlanes = static_cast<WORD>(planes);
      RGBQUAD* pal = l.Palette();
      // OS/2 palette entries have three bytes, blue first, and are widened to the four-byte form
      // used in memory.
      for (int k = 0; k < palette; ++k) {
        pal[k].rgbBlue = buf[26 + k * 3];
        pal[k].rgbGreen = buf[26 + k * 3 + 1];
        pal[k].rgbRed = buf[26 + k * 3 + 2];
        pal[k].rgbReserved = 0;
      }
      const size_t rows = static_cast<size_t>(DIBRowBytes(width, bitCount) * height);
      // A file with too few pixel bytes is accepted here: the copy ends with the file and the
      // remaining rows stay as NewDib left them.
      std::memcpy(l.Bits(), buf + paletteEnd, std::min(rows, size - paletteEnd));
      format = E_FORMAT_BMP_OS2;
    } else {
      return 0;
    }
  } catch (...) {
    if (dib) GlobalFree(dib);
    return 0;
  }
  int bitCount = 0;
  {
    // The inner block ends the lock before the handle is passed to o_bInit.
    DibLock l(dib);
    bitCount = l.Header()->biBitCount;
  }
  // On failure the handle still belongs to this method and is freed here; on success the object
  // keeps it.
  if (!InitKeepingLoadBuffer(m_pLoadBuffer, [&] { return o_bInit(dib, o_nGetDefaultType(bitCount)); })) {
    GlobalFree(dib);
    return 0;
  }
  m_eFormat = format;
  return 1;
}

int CBMPImage::o_bLoadBMP(const char* path) {
  if (!path || !*path || !CImage::o_bLoadFile(path)) return 0;
  if (!o_bLoadBMP()) return 0;
  o_vDeleteLoadBuffer();
  return 1;
}

// Writes the 14-byte file header, then the memory block as it stands, since info header, palette
// and rows already lie in file order. A 100 x 50 image at 24 bits has 300-byte rows, so the file
// size is 15000 + 54 = 15054.
int CBMPImage::o_bSaveBMPWIN(const char* path) {
  if (!m_hDIB) return 0;
  DibLock l(m_hDIB);
  if (!l.Usable()) return 0;
  const BITMAPINFOHEADER* h = l.Header();
  const int palette = l.PaletteEntries();
  const uint32_t fileSize = static_cast<uint32_t>(l.RowBytes() * h->biHeight + palette * 4 + 54);
  ByteWriter w;
  w.U8('B');
  w.U8('M');
  w.U32(fileSize);
  w.U32(0);
  w.U32(static_cast<uint32_t>(palette * 4 + 54));
  // Capped by the size of the memory block, so the write cannot read beyond it.
  const size_t block = std::min<size_t>(fileSize - 14, GlobalSize(m_hDIB));
  w.Bytes(l.Get(), block);
  return WriteFile(path, w.Data()) ? 1 : 0;
}

int CBMPImage::o_bSaveBMPOS2(const char* path) {
  if (!m_hDIB) return 0;
  DibLock l(m_hDIB);
  if (!l.Usable()) return 0;
  const BITMAPINFOHEADER* h = l.Header();
  if (h->biWidth > 0xFFFF || h->biHeight > 0xFFFF) return 0;  // the header holds 16-bit sizes
  const int palette = l.PaletteEntries();
  const uint64_t rows = static_cast<uint64_t>(l.RowBytes() * h->biHeight);
  ByteWriter w;
  w.U8('B');
  w.U8('M');
  w.U32(static_cast<uint32_t>(rows + palette * 3 + 26));
  w.U32(0);
  // The pixel offset counts three bytes per palette entry: 256 * 3 + 26 = 794 for an 8-bit image.
  w.U32(static_cast<uint32_t>(palette * 3 + 26));
  w.U32(12);
  w.U16(static_cast<unsigned>(h->biWidth));
  w.U16(static_cast<unsigned>(h->biHeight));
  w.U16(h->biPlanes);
  w.U16(h->biBitCount);
  const RGBQUAD* pal = l.Palette();
  for (int k = 0; k < palette; ++k) {
    w.U8(pal[k].rgbBlue);
    w.U8(pal[k].rgbGreen);
    w.U8(pal[k].rgbRed);
  }
  w.Bytes(l.Bits(), rows);
  return WriteFile(path, w.Data()) ? 1 : 0;
}
