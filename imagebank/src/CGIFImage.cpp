// GIF files: the first image of a GIF87a/GIF89a file decoded into a DIB, and GIF87a output
// of DIBs up to 8 bits per pixel with the variable-length LZW code.
#include <imagebank/CGIFImage.h>

#include "RasterFileSupport.h"

#include <win32/resources.h>

#include <algorithm>
#include <memory>
#include <new>

using namespace ibraster;

// Reads the first image of a GIF into a bottom-up DIB with a palette and writes such a DIB back as
// a GIF. Loading works on the bytes in m_pLoadBuffer, which must be filled first: the blocks are
// walked up to the image, SubBlockReader feeds DecodeLzw, and each pixel index goes through a
// callback into its row. The object takes the new DIB only after decoding has ended. Saving runs
// the other way, with LzwEncoder taking pixels one by one and a ByteWriter gathering the whole
// file in memory. Images loaded from a resource also get the palette entry of their top-left pixel
// changed to the button face colour.
COLORREF ImageBankButtonFaceColor() { return RGB(240, 240, 240); }

namespace {

// The bytes of the data sub-blocks that follow a position, read one at a time; the end of
// the sub-blocks or of the buffer ends the stream.
class SubBlockReader {
 public:
  SubBlockReader(const unsigned char* data, size_t size, size_t pos) : m_data(data), m_size(size), m_pos(pos) {}
  // m_left counts the bytes still due in the current sub-block. A zero length sets m_ended, so
  // later calls keep returning false and don't read on into the next block.
  bool Next(unsigned& byte) {
    if (m_left == 0) {
      if (m_ended || m_pos >= m_size) return false;
      m_left = m_data[m_pos++];
      if (m_left == 0) {
        m_ended = true;
        return false;
      }
    }
    // A length byte may promise more data than the buffer holds.
    if (m_pos >= m_size) return false;
    byte = m_data[m_pos++];
    --m_left;
    return true;
  }

 private:
  const unsigned char* m_data;
  size_t m_size;
  size_t m_pos;
  unsigned m_left = 0;
  bool m_ended = false;
};

// Skips a chain of sub-blocks starting at pos (each a length byte and its data, ended by a
// zero length); false when a length runs past the buffer.
bool SkipSubBlocks(const unsigned char* data, size_t size, size_t& pos) {
  while (pos < size) {
    const unsigned n = data[pos++];
    if (n == 0) return true;
    // Compared this way round because pos + n isn't needed and size - pos can't wrap while pos is
    // at most size. On success pos stands just after the closing zero.
    if (n > size - pos) return false;
    pos += n;
  }
  return false;
}

// Variable-length LZW decoding of the image data into `count` indices, handed out in order.
template <typename Sink>
void DecodeLzw(SubBlockReader& in, int codeSize, int64_t count, Sink&& sink) {
  // With a code size of 8, codes 0 to 255 are pixels, 256 clears the table, 257 ends the data, and
  // new strings start at 258 with 9-bit codes.
  const int clear = 1 << codeSize, end = clear + 1;
  // Codes have at most 12 bits, so 4096 slots cover them all. Each string is stored as the code of
  // its beginning plus its last pixel. The stack has one more place, for the first pixel pushed
  // after the bounded walk.
  std::unique_ptr<uint16_t[]> prefix(new uint16_t[4096]);
  std::unique_ptr<unsigned char[]> suffix(new unsigned char[4096]);
  std::unique_ptr<unsigned char[]> stack(new unsigned char[4097]);
  for (int i = 0; i < clear; ++i) {
    prefix[i] = 0;
    suffix[i] = static_cast<unsigned char>(i);
  }
  int width = codeSize + 1, next = clear + 2, old = -1;
  unsigned char first = 0;
  uint32_t acc = 0;
  int bits = 0;
  int64_t done = 0;
  while (done < count) {
    // Codes are packed from the least significant bit. At most 11 bits are left over before a byte
    // is added, so the 32-bit accumulator can't overflow.
    while (bits < width) {
      unsigned b = 0;
      // When the data runs out early, the pixels not yet delivered are left as they were.
      if (!in.Next(b)) return;
      acc |= b << bits;
      bits += 8;
    }
    const int code = static_cast<int>(acc & ((1u << width) - 1));
    acc >>= width;
    bits -= width;
    if (code == clear) {
      width = codeSize + 1;
      next = clear + 2;
      old = -1;
      continue;
    }
    // A code above next can't have been defined yet. A code equal to next is legal and handled
    // below.
    if (code == end || code > next) return;
    if (old < 0) {
      if (code >= clear) return;  // the first code after a clear must be a pixel
      first = static_cast<unsigned char>(code);
      sink(first);
      ++done;
      old = code;
      continue;
    }
    int sp = 0, c = code;
    // Three pixels of value 7 can arrive as codes 7 and 258: 258 isn't in the table yet, so it is
    // read as 7 followed by 7.
    if (code == next) {  // the string of the previous code plus its own first pixel
      stack[sp++] = first;
      c = old;
    }
    // The chain runs from the last pixel of the string to the first, so the stack is needed to
    // deliver them in order.
    while (c >= clear && sp < 4096) {
      stack[sp++] = suffix[c];
      c = prefix[c];
    }
    first = static_cast<unsigned char>(c);
    stack[sp++] = first;
    while (sp > 0 && done < count) {
      sink(stack[--sp]);
      ++done;
    }
    // A full table is kept as it is, and decoding goes on with 12-bit codes until a clear code
    // comes.
    if (next < 4096) {
      prefix[next] = static_cast<uint16_t>(old);
      suffix[next] = first;
      ++next;
      // When next reaches 512, the following code has 10 bits. LzwEncoder widens after the same
      // code, and the two rules must stay in step.
      if (next == (1 << width) && width < 12) ++width;
    }
    old = code;
  }
}

}  // namespace

// Decodes m_pLoadBuffer and returns 1 or 0. It doesn't release the buffer itself. Every offset is
// checked against the size before it is read.
int CGIFImage::o_bLoadGIF() {
  if (!m_pLoadBuffer) return 0;
  const unsigned char* buf = m_pLoadBuffer;
  const size_t size = m_ulLoadBufferSize;
  if (size <= 12 || std::memcmp(buf, "GIF", 3) != 0 ||
      (std::memcmp(buf + 3, "87a", 3) != 0 && std::memcmp(buf + 3, "89a", 3) != 0))
    return 0;
  // The packed byte holds the table flag in bit 7, the colour resolution in bits 4 to 6 and the
  // table size in bits 0 to 2. 0xF7 means a table of 256 colours and a resolution of 8.
  const unsigned screenPacked = buf[10];
  const int resolution = static_cast<int>((screenPacked >> 4) & 7) + 1;
  const int candidate = resolution == 1 ? 1 : resolution == 4 ? 4 : 8;
  int tableEntries = (screenPacked & 0x80) ? (2 << (screenPacked & 7)) : 0;
  size_t table = 13;
  size_t pos = 13 + static_cast<size_t>(tableEntries) * 3;
  if (pos > size) return 0;
  // Walks the blocks up to the first image descriptor.
  for (;;) {
    if (pos >= size) return 0;
    // 0x2C starts an image and 0x21 an extension. Anything else before the first image, such as
    // the end mark, makes the load fail.
    if (buf[pos] == 0x2C) break;
    if (buf[pos] != 0x21 || pos + 2 > size) return 0;
    const unsigned label = buf[pos + 1];
    // In a graphic control extension bit 0 of the flags says that a transparent index is present;
    // the index stands four bytes after the size byte.
    if (label == 0xF9 && pos + 7 <= size && buf[pos + 2] >= 4 && (buf[pos + 3] & 1))
      o_vSetTransparentColor(buf[pos + 6], 1);
    pos += 2;
    if (!SkipSubBlocks(buf, size, pos)) return 0;
  }
  if (pos + 10 > size) return 0;
  const int width = Get16(buf + pos + 5), height = Get16(buf + pos + 7);
  const unsigned packed = buf[pos + 9];
  pos += 10;
  if (width == 0 || height == 0) return 0;
  // A colour table of the image's own replaces the global one.
  if (packed & 0x80) {
    tableEntries = 2 << (packed & 7);
    table = pos;
    pos += static_cast<size_t>(tableEntries) * 3;
    if (pos > size) return 0;
  }
  // The DIB has 1, 4 or 8 bits per pixel, so 4 or 8 colours go into 4 bits and more than 16 into
  // 8. Other table sizes take the depth derived from the screen's resolution.
  const int depth = tableEntries > 16 ? 8 : (tableEntries == 4 || tableEntries == 8) ? 4 : candidate;
  const bool interlaced = (packed & 0x40) != 0;
  if (pos >= size) return 0;
  const int codeSize = buf[pos++];
  // Codes start one bit wider than this value, so 11 is the most that fits the 12-bit limit.
  if (codeSize < 1 || codeSize > 11) return 0;
  // Kept aside and written back after InitKeepingLoadBuffer, so the index found in the extension
  // holds whatever that step does to the member.
  const uint32_t transparent = m_ulTransparentColor;
  HGLOBAL dib = nullptr;
  try {
    dib = NewDib(width, height, depth, 1 << depth, kDefaultPelsPerMeter, kDefaultPelsPerMeter);
    if (!dib) return 0;
    DibLock l(dib);
    RGBQUAD* pal = l.Palette();
    const int entries = std::min(tableEntries, 1 << depth);
    for (int k = 0; k < entries; ++k) {
      pal[k].rgbRed = buf[table + k * 3];
      pal[k].rgbGreen = buf[table + k * 3 + 1];
      pal[k].rgbBlue = buf[table + k * 3 + 2];
      pal[k].rgbReserved = 0;
    }
    if (tableEntries == 0) pal[1] = RGBQUAD{255, 255, 255, 0};
    unsigned char* bits = l.Bits();
    const int64_t rowBytes = l.RowBytes();
    // Image rows in file order: top down, or the four interlace passes.
    int64_t x = 0, y = 0;
    int pass = 0;
    // The passes take every 8th row from 0, every 8th from 4, every 4th from 2 and every 2nd from
    // 1. With 10 rows the order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    SubBlockReader reader(buf, size, pos);
    DecodeLzw(reader, codeSize, int64_t{width} * height, [&](unsigned char index) {
      // DIB rows run from the bottom up, so file row 0 goes to the last row in memory.
      if (y < height) PutIndex(bits + (height - 1 - y) * rowBytes, x, depth, index);
      if (++x < width) return;
      x = 0;
      if (!interlaced) {
        ++y;
        return;
      }
      y += kStep[pass];
      // A loop, since a low image can skip whole passes: with 2 rows, row 0 is followed by row 1
      // of the last pass.
      while (y >= height && pass < 3) {
        ++pass;
        y = kStart[pass];
      }
    });
  } catch (...) {
    // The lock has been released by unwinding at this point, so the handle can be freed.
    if (dib) GlobalFree(dib);
    return 0;
  }
  if (!InitKeepingLoadBuffer(m_pLoadBuffer, [&] { return o_bInit(dib, o_nGetDefaultType(depth)); })) {
    GlobalFree(dib);
    return 0;
  }
  m_ulTransparentColor = transparent;
  m_eFormat = E_FORMAT_GIF;
  return 1;
}

int CGIFImage::o_bLoadGIF(const char* path) {
  if (!path || !*path || !CImage::o_bLoadFile(path)) return 0;
  if (!o_bLoadGIF()) return 0;
  o_vDeleteLoadBuffer();
  return 1;
}

// Changes the palette entry and not the pixel, so every pixel with the same index takes the button
// face colour. Images above 8 bits per pixel are left alone, as are indices outside the palette.
void CGIFImage::SetTopLeftToButtonFace() {
  DibLock l(m_hDIB);
  if (!l.Usable() || l.Header()->biBitCount > 8) return;
  const BITMAPINFOHEADER* h = l.Header();
  const unsigned index = GetIndex(l.Bits() + (h->biHeight - 1) * l.RowBytes(), 0, h->biBitCount);
  if (static_cast<int>(index) >= l.PaletteEntries()) return;
  const COLORREF face = ImageBankButtonFaceColor();
  l.Palette()[index] = RGBQUAD{GetBValue(face), GetGValue(face), GetRValue(face), 0};
}

int CGIFImage::o_bLoadFromRessource(HINSTANCE module, const char* name, E_FORMAT_IMAGES format, const char* type) {
  if (!LoadResourceThrough(module, name, format, type, [this] { return o_bLoadGIF(); })) return 0;
  SetTopLeftToButtonFace();
  return 1;
}

namespace {

// GIF's LZW compressor: codes packed least significant bit first into sub-blocks of at most
// 254 bytes; the string table is an open-addressing hash of 5003 slots.
class LzwEncoder {
 public:
  // A slot value of -1 marks an empty place; keys are never negative.
  LzwEncoder(int codeSize, ByteWriter& out) : m_init(codeSize + 1), m_clear(1 << codeSize), m_out(out) {
    m_hash.assign(kSlots, -1);
    m_codes.assign(kSlots, 0);
    m_width = m_init;
    m_maxCode = (1 << m_width) - 1;
    m_free = m_clear + 2;
  }

  // m_prefix is the code of the longest known string matching the latest pixels. While string plus
  // pixel is in the table nothing is written; otherwise the prefix goes out, the longer string
  // gets a code, and matching restarts from this pixel.
  void Add(unsigned pixel) {
    if (m_prefix < 0) {
      m_prefix = static_cast<int>(pixel);
      return;
    }
    // The prefix is below 4096, so the key is unique for each pair. Pixel 5 after code 258 gives
    // key 20738 and slot 338.
    const int32_t key = (static_cast<int32_t>(pixel) << 12) + m_prefix;
    int i = static_cast<int>(pixel) * 16 + m_prefix;
    if (i >= kSlots) i -= kSlots;
    // 5003 is prime, so any such step visits all slots, and since there are fewer than 4096
    // strings an empty one is always found.
    const int disp = i == 0 ? 1 : kSlots - i;
    while (m_hash[i] >= 0) {
      if (m_hash[i] == key) {
        m_prefix = m_codes[i];
        return;
      }
      i -= disp;
      if (i < 0) i += kSlots;
    }
    // Must come before the new code is counted, because Output decides the width from m_free as
    // the decoder will see it.
    Output(m_prefix);
    m_prefix = static_cast<int>(pixel);
    if (m_free < 4096) {
      m_codes[i] = m_free++;
      m_hash[i] = key;
    } else {
      // m_codes needs no reset, since it is read only where the hash matches. The clear code
      // itself still goes out at the old width, as m_clearing resets the width after the code is
      // written.
      m_hash.assign(kSlots, -1);
      m_free = m_clear + 2;
      m_clearing = true;
      Output(m_clear);
    }
  }

  // Must be called once after the last pixel: it writes the pending string, the end code, the
  // leftover bits padded with zeros and the last sub-block. The closing zero length is left to the
  // caller.
  void Finish() {
    if (m_prefix >= 0) Output(m_prefix);
    Output(m_clear + 1);
    if (m_bits > 0) Byte(m_acc & 0xFF);
    Flush();
  }

 private:
  static constexpr int kSlots = 5003;

  void Output(int code) {
    m_acc |= static_cast<uint32_t>(code) << m_bits;
    m_bits += m_width;
    while (m_bits >= 8) {
      Byte(m_acc & 0xFF);
      m_acc >>= 8;
      m_bits -= 8;
    }
    if (m_clearing) {
      m_width = m_init;
      m_maxCode = (1 << m_width) - 1;
      m_clearing = false;
    } else if (m_free > m_maxCode) {
      ++m_width;
      // At 12 bits the limit becomes 4096, which m_free never passes, so codes can't grow to 13
      // bits.
      m_maxCode = m_width == 12 ? 4096 : (1 << m_width) - 1;
    }
  }
  void Byte(unsigned b) {
    m_block[m_blockLen++] = static_cast<unsigned char>(b);
    if (m_blockLen == 254) Flush();
  }
  void Flush() {
    if (m_blockLen == 0) return;
    m_out.U8(static_cast<unsigned>(m_blockLen));
    m_out.Bytes(m_block, static_cast<size_t>(m_blockLen));
    m_blockLen = 0;
  }

  const int m_init;
  const int m_clear;
  ByteWriter& m_out;
  std::vector<int32_t> m_hash;
  std::vector<int> m_codes;
  int m_width;
  int m_maxCode;
  int m_free;
  bool m_clearing = false;
  int m_prefix = -1;
  uint32_t m_acc = 0;
  int m_bits = 0;
  unsigned char m_block[256];
  int m_blockLen = 0;
};

}  // namespace

int CGIFImage::o_bSaveGIF(const char* path) {
  // The file is created first: a refused image leaves it empty.
  FILE* file = CreateOutput(path);
  if (!file) return 0;
  ByteWriter w;
  DibLock l(m_hDIB);
  // GIF stores width and height in 16 bits each.
  if (!m_hDIB || !l.Usable() || l.Header()->biBitCount > 8 || l.Header()->biWidth > 0xFFFF ||
      l.Header()->biHeight > 0xFFFF) {
    FinishOutput(file, w.Data());
    return 0;
  }
  const BITMAPINFOHEADER* h = l.Header();
  const int bits = h->biBitCount;
  w.Bytes("GIF87a", 6);
  w.U16(static_cast<unsigned>(h->biWidth));
  w.U16(static_cast<unsigned>(h->biHeight));
  // An 8-bit image gives 0xF7 and a 4-bit one 0xB3: global table present, resolution, and table
  // size.
  w.U8(0x80 | ((bits - 1) << 4) | (bits - 1));
  w.U8(0);
  w.U8(0);
  const int palette = l.PaletteEntries();
  const RGBQUAD* pal = l.Palette();
  // The header promises exactly 1 << bits colours, so a shorter palette is filled up with black.
  for (int k = 0; k < (1 << bits); ++k) {
    if (k < palette) {
      w.U8(pal[k].rgbRed);
      w.U8(pal[k].rgbGreen);
      w.U8(pal[k].rgbBlue);
    } else {
      w.Zeros(3);
    }
  }
  // The top bit of m_ulTransparentColor says that a transparent index is set; the index is in the
  // low byte.
  if (m_ulTransparentColor & 0x80000000u) {
    const unsigned char gce[8] = {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00,
                                  static_cast<unsigned char>(m_ulTransparentColor & 0xFF), 0x00};
    w.Bytes(gce, sizeof gce);
  }
  w.U8(0x2C);
  w.U16(0);
  w.U16(0);
  w.U16(static_cast<unsigned>(h->biWidth));
  w.U16(static_cast<unsigned>(h->biHeight));
  w.U8(0);
  // GIF's smallest code size is 2, even for 1-bit images.
  const int codeSize = std::max(bits, 2);
  w.U8(static_cast<unsigned>(codeSize));
  LzwEncoder lzw(codeSize, w);
  const int64_t rowBytes = l.RowBytes();
  // Starts at the last DIB row, which is the top of the picture, as the file runs from the top
  // down.
  for (LONG y = h->biHeight - 1; y >= 0; --y) {
    const unsigned char* row = l.Bits() + y * rowBytes;
    for (LONG x = 0; x < h->biWidth; ++x) lzw.Add(GetIndex(row, x, bits));
  }
  lzw.Finish();
  // The zero length closes the image's sub-blocks, and the semicolon is the file's end mark.
  w.U8(0);
  w.U8(';');
  return FinishOutput(file, w.Data()) ? 1 : 0;
}
