// Shared pieces of the raster file readers and writers: bounded little-endian access to
// the bytes of a file, new zero-filled DIB blocks, and whole-file output.
#pragma once

#include <gdi/globalmem.h>
#include <gdi/types.h>
#include <imagebank/DIBFunctions.h>
#include <win32/codepage.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ibraster {

// Resolution given to DIBs of formats that carry none (about 75 dots per inch).
constexpr LONG kDefaultPelsPerMeter = 2954;
// Largest DIB a reader makes. The image objects were made for a 32-bit process, where a
// bigger movable block could not be allocated; a file asking for more fails as an
// allocation failure would.
constexpr int64_t kMaxDibBytes = int64_t{1} << 30;

inline uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Get32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Output assembled in memory and written whole.
class ByteWriter {
 public:
  void U8(unsigned v) { m_bytes.push_back(static_cast<unsigned char>(v)); }
  void U16(unsigned v) {
    U8(v & 0xFF);
    U8((v >> 8) & 0xFF);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    m_bytes.insert(m_bytes.end(), b, b + n);
  }
  void Zeros(size_t n) { m_bytes.insert(m_bytes.end(), n, 0); }
  std::vector<unsigned char>& Data() { return m_bytes; }

 private:
  std::vector<unsigned char> m_bytes;
};

// Creates or truncates the file at a system (ISO-8859-15) path; null when it cannot.
inline FILE* CreateOutput(const char* path) {
  if (!path || !*path) return nullptr;
  return std::fopen(KxLatin9ToUtf8(path).c_str(), "wb");
}

// Writes the bytes and closes the file; true only when every write succeeded.
inline bool FinishOutput(FILE* file, const std::vector<unsigned char>& bytes) {
  if (!file) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ok = (std::fclose(file) == 0) && ok;
  return ok;
}

inline bool WriteFile(const char* path, const std::vector<unsigned char>& bytes) {
  return FinishOutput(CreateOutput(path), bytes);
}

// A locked view of a DIB block, unlocked when it goes.
class DibLock {
 public:
  explicit DibLock(HGLOBAL h) : m_h(h), m_p(h ? static_cast<unsigned char*>(GlobalLock(h)) : nullptr) {}
  ~DibLock() {
    if (m_p) GlobalUnlock(m_h);
  }
  DibLock(const DibLock&) = delete;
  DibLock& operator=(const DibLock&) = delete;
  unsigned char* Get() const { return m_p; }
  BITMAPINFOHEADER* Header() const { return reinterpret_cast<BITMAPINFOHEADER*>(m_p); }
  RGBQUAD* Palette() const { return reinterpret_cast<RGBQUAD*>(m_p + Header()->biSize); }
  // Colour table entries: biClrUsed, or the default count of the bit depth.
  int PaletteEntries() const {
    const BITMAPINFOHEADER* h = Header();
    if (h->biClrUsed) return static_cast<int>(h->biClrUsed);
    return h->biBitCount <= 8 ? (1 << h->biBitCount) : 0;
  }
  int64_t RowBytes() const { return DIBRowBytes(Header()->biWidth, Header()->biBitCount); }
  unsigned char* Bits() const { return m_p + Header()->biSize + PaletteEntries() * 4; }
  // A DIB this code can walk: 40-byte header, positive size, rows inside the block.
  bool Usable() const {
    if (!m_p || GlobalSize(m_h) < 40) return false;
    const BITMAPINFOHEADER* h = Header();
    if (h->biSize != 40 || h->biWidth <= 0 || h->biHeight <= 0 || h->biBitCount == 0 || h->biBitCount > 32 ||
        h->biClrUsed > 256)
      return false;
    const int64_t need = 40 + int64_t{PaletteEntries()} * 4 + RowBytes() * h->biHeight;
    return need <= static_cast<int64_t>(GlobalSize(m_h));
  }

 private:
  HGLOBAL m_h;
  unsigned char* m_p;
};

// A new zero-filled DIB with a 40-byte header and room for `paletteEntries` colours;
// null when the size is not positive or the block would exceed kMaxDibBytes.
inline HGLOBAL NewDib(int64_t width, int64_t height, int bitCount, int paletteEntries, LONG resX, LONG resY) {
  if (width <= 0 || height <= 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF || bitCount <= 0 || bitCount > 32 ||
      paletteEntries < 0 || paletteEntries > 256)
    return nullptr;
  const int64_t rowBytes = DIBRowBytes(width, bitCount);
  if (rowBytes > kMaxDibBytes / height) return nullptr;
  const int64_t total = 40 + int64_t{paletteEntries} * 4 + rowBytes * height;
  if (total > kMaxDibBytes) return nullptr;
  HGLOBAL h = GlobalAlloc(GHND, static_cast<SIZE_T>(total));
  if (!h) return nullptr;
  DibLock l(h);
  if (!l.Get()) {
    GlobalFree(h);
    return nullptr;
  }
  BITMAPINFOHEADER* bh = l.Header();
  bh->biSize = 40;
  bh->biWidth = static_cast<LONG>(width);
  bh->biHeight = static_cast<LONG>(height);
  bh->biPlanes = 1;
  bh->biBitCount = static_cast<WORD>(bitCount);
  bh->biCompression = 0;
  bh->biSizeImage = static_cast<DWORD>(rowBytes * height);
  bh->biXPelsPerMeter = resX;
  bh->biYPelsPerMeter = resY;
  bh->biClrUsed = static_cast<DWORD>(paletteEntries);
  bh->biClrImportant = 0;
  return h;
}

// Stores a pixel value of 1, 4, 8 bits into a DIB row (higher bits dropped).
inline void PutIndex(unsigned char* row, int64_t x, int bitCount, unsigned value) {
  switch (bitCount) {
    case 1: {
      const unsigned char mask = static_cast<unsigned char>(0x80 >> (x & 7));
      if (value & 1) row[x >> 3] |= mask;
      else row[x >> 3] &= static_cast<unsigned char>(~mask);
      break;
    }
    case 4:
      if (x & 1) row[x >> 1] = static_cast<unsigned char>((row[x >> 1] & 0xF0) | (value & 0x0F));
      else row[x >> 1] = static_cast<unsigned char>((row[x >> 1] & 0x0F) | ((value & 0x0F) << 4));
      break;
    case 8: row[x] = static_cast<unsigned char>(value); break;
    default: break;
  }
}

inline unsigned GetIndex(const unsigned char* row, int64_t x, int bitCount) {
  switch (bitCount) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 2: return (row[x >> 2] >> (6 - 2 * (x & 3))) & 3;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case 8: return row[x];
    default: return 0;
  }
}

// o_bInit erases the whole image, load buffer included; the decoders keep the load buffer
// (a caller may decode the same bytes again) and hand the new DIB over with this.
template <typename Init>
int InitKeepingLoadBuffer(unsigned char*& loadBuffer, Init&& init) {
  unsigned char* keep = loadBuffer;
  loadBuffer = nullptr;
  const int ok = init();
  loadBuffer = keep;
  return ok;
}

}  // namespace ibraster
