// Image base: load buffer and the packed DIB with its whole-image and region operations.
#include <imagebank/CImage.h>

#include "DicomToolkit.h"

#include <imagebank/CGBitmap.h>
#include <imagebank/DIBFunctions.h>

#include "RasterFileSupport.h"

#include <gdi/globalmem.h>
#include <win32/codepage.h>
#include <win32/resources.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Holds a global block locked for as long as the object lives. A null handle or a failed lock
// gives a null pointer, which users test through get(). Copying is forbidden because a copy would
// unlock the block twice.
class Locked {
 public:
  explicit Locked(HGLOBAL h) : h_(h), p_(h ? static_cast<unsigned char*>(GlobalLock(h)) : nullptr) {}
  ~Locked() {
    if (p_) GlobalUnlock(h_);
  }
  unsigned char* get() const { return p_; }
  BITMAPINFOHEADER* header() const { return reinterpret_cast<BITMAPINFOHEADER*>(p_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  HGLOBAL h_;
  unsigned char* p_;
};

// An explicit count in the header wins; otherwise 4 bits give 16 entries, 8 bits give 256 and 24
// bits none.
int PaletteEntries(const BITMAPINFOHEADER* h) {
  if (h->biClrUsed) return static_cast<int>(h->biClrUsed);
  return h->biBitCount <= 8 ? (1 << h->biBitCount) : 0;
}

int64_t RowBytes(const BITMAPINFOHEADER* h) { return DIBRowBytes(h->biWidth, h->biBitCount); }

unsigned char* Bits(BITMAPINFOHEADER* h) {
  // Palette entries take 4 bytes, so the pixels of an 8-bit image with a full palette start at 40
  // + 1024 = 1064.
  return reinterpret_cast<unsigned char*>(h) + h->biSize + PaletteEntries(h) * 4;
}

// A header that describes a bitmap whose rows lie inside a block of `size` bytes.
bool SaneHeader(const BITMAPINFOHEADER* h, SIZE_T size) {
  // The methods below rely on a 40-byte header and on rows stored from the bottom up, so a
  // negative height, which marks a top-down DIB, is refused.
  if (size < 40 || h->biSize != 40 || h->biWidth <= 0 || h->biHeight <= 0) return false;
  // Summed in 64 bits so that large dimensions can't wrap. An 8-bit image of 100 × 50 with 256
  // colours needs 40 + 1024 + 5000 = 6064 bytes.
  const int64_t need = 40 + static_cast<int64_t>(PaletteEntries(h)) * 4 + RowBytes(h) * h->biHeight;
  return need <= static_cast<int64_t>(size);
}

// New DIB block: the header of `like` with another width and height, the same palette.
HGLOBAL NewLike(const BITMAPINFOHEADER* like, LONG width, LONG height) {
  const int pal = PaletteEntries(like);
  const int64_t size = 40 + static_cast<int64_t>(pal) * 4 + DIBRowBytes(width, like->biBitCount) * height;
  // GHND zeroes the block, so row padding starts as zero. The caller owns the returned handle.
  HGLOBAL h = GlobalAlloc(GHND, static_cast<SIZE_T>(size));
  if (!h) return nullptr;
  Locked l(h);
  if (!l.get()) {
    GlobalFree(h);
    return nullptr;
  }
  // Header and palette are copied in one piece; then the fields that depend on the size are
  // replaced.
  std::memcpy(l.get(), like, 40 + static_cast<size_t>(pal) * 4);
  BITMAPINFOHEADER* nh = l.header();
  nh->biWidth = width;
  nh->biHeight = height;
  nh->biSizeImage = static_cast<DWORD>(DIBRowBytes(width, like->biBitCount) * height);
  return h;
}

// One line of values resampled by area averaging in fixed point (4096 units a sample).
void ReduceLine(const int32_t* in, int nIn, int32_t* out, int nOut, int inStep, int outStep) {
  if (nIn == nOut) {
    for (int i = 0; i < nIn; ++i) out[i * outStep] = in[i * inStep];
    return;
  }
  // An input sample's share of an output sample, in 1/4096 units: reducing 4 samples to 2 gives
  // 2048, so two inputs fill one output.
  const int64_t w = static_cast<int64_t>(static_cast<double>(nOut) / nIn * 4096.0);
  int o = 0;
  // Starting the sum at 2048, half a unit, rounds the result: inputs 10 and 13 at weight 2048 give
  // 49152 / 4096 = 12 for a mean of 11.5.
  int64_t remaining = 4096, acc = 2048;
  for (int i = 0; i < nIn && o < nOut; ++i) {
    int64_t left = w;
    const int64_t v = in[i * inStep];
    while (left > 0 && o < nOut) {
      // An input that straddles two outputs is split, the rest going to the next output.
      const int64_t take = std::min(left, remaining);
      acc += v * take;
      left -= take;
      remaining -= take;
      if (remaining == 0) {
        out[o++ * outStep] = static_cast<int32_t>(acc / 4096);
        acc = 2048;
        remaining = 4096;
      }
    }
  }
  // Weights are truncated: the last output may lack a few units; the last sample fills them.
  while (o < nOut) {
    // Reducing 3 samples to 1 gives a weight of 1365 and a sum of 4095, so one unit is missing and
    // this loop finishes the output.
    acc += static_cast<int64_t>(in[(nIn - 1) * inStep]) * remaining;
    out[o++ * outStep] = static_cast<int32_t>(acc / 4096);
    acc = 2048;
    remaining = 4096;
  }
}

}  // namespace

CImage::CImage()
    : m_eFormat(E_FORMAT_UNKNOWN), m_bDecoded(0), m_ulTransparentColor(0), m_eType(E_TYPE_UNKNOWN),
      m_pLoadBuffer(nullptr), m_hDIB(nullptr), m_usWidth(0), m_usHeight(0), m_ulLoadBufferSize(0xFFFFFFFFu) {}

// The default constructor runs first because the assignment erases, and so frees, whatever the
// members point to.
CImage::CImage(const CImage& other) : CImage() { *this = other; }

CImage& CImage::operator=(const CImage& other) {
  // Without this test the erase below would destroy the very image to be copied.
  if (this == &other) return *this;
  o_vErase();
  // The pixels are duplicated, so the two images own separate blocks. The load buffer isn't
  // carried over.
  if (other.m_hDIB && GlobalSize(other.m_hDIB) > 0) CopyBlockFrom(other.m_hDIB);
  m_eFormat = other.m_eFormat;
  m_eType = other.m_eType;
  m_ulTransparentColor = other.m_ulTransparentColor;
  return *this;
}

// Takes a copy of the block, and the caller keeps the handle; o_bInit is the call that takes
// ownership. The type is derived from the copied header's bit depth.
CImage& CImage::operator=(void* hDIB) {
  o_vErase();
  if (hDIB && CopyBlockFrom(hDIB)) {
    Locked l(m_hDIB);
    m_eType = l.get() ? o_nGetDefaultType(l.header()->biBitCount) : E_TYPE_UNKNOWN;
  }
  m_eFormat = E_FORMAT_UNKNOWN;
  return *this;
}

CImage::~CImage() {
  if (m_hDIB) GlobalFree(m_hDIB);
  delete[] m_pLoadBuffer;
}

// Replaces the DIB with a copy of the source block. A failure at any step leaves the current DIB
// in place.
bool CImage::CopyBlockFrom(HGLOBAL source) {
  const SIZE_T size = GlobalSize(source);
  if (size == 0) return false;
  HGLOBAL copy = GlobalAlloc(GHND, size);
  if (!copy) return false;
  {
    Locked s(source), d(copy);
    if (!s.get() || !d.get()) {
      GlobalFree(copy);
      return false;
    }
    std::memcpy(d.get(), s.get(), size);
  }
  // The old block is freed after the copy is complete, so passing the object's own handle also
  // works.
  if (m_hDIB) GlobalFree(m_hDIB);
  m_hDIB = copy;
  return true;
}

void CImage::o_vErase() {
  if (m_hDIB) GlobalFree(m_hDIB);
  m_hDIB = nullptr;
  m_eType = E_TYPE_UNKNOWN;
  m_eFormat = E_FORMAT_UNKNOWN;
  m_ulTransparentColor = 0;
  o_vDeleteLoadBuffer();
}

// Takes ownership: the handle is freed by a later erase or by the destructor, so the caller must
// not free it. A null handle leaves the current image untouched.
int CImage::o_bInit(void* hDIB, E_TYPE_IMAGES type) {
  if (!hDIB) return 0;
  o_vErase();
  m_hDIB = hDIB;
  m_eType = type;
  return 1;
}

int CImage::o_bInit(HINSTANCE module, const char* name, E_TYPE_IMAGES type) {
  // Type 2 is RT_BITMAP. Such a resource holds a DIB without the file header, so its bytes can be
  // used as a block unchanged.
  HRSRC res = FindResourceA(module, name, MAKEINTRESOURCEA(2));
  if (!res) return 0;
  HGLOBAL loaded = LoadResource(module, res);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  const DWORD size = SizeofResource(module, res);
  if (!bytes || size < 40) return 0;
  // Resource memory belongs to the module, while o_bInit needs a block it may free.
  HGLOBAL block = GlobalAlloc(GHND, size);
  if (!block) return 0;
  {
    Locked l(block);
    if (!l.get()) {
      GlobalFree(block);
      return 0;
    }
    std::memcpy(l.get(), bytes, size);
  }
  return o_bInit(block, type);
}

int CImage::o_bSetHDIB(void* hDIB) {
  if (!hDIB) {
    m_hDIB = nullptr;  // forgotten, not freed: the caller keeps it
    return 1;
  }
  // A handle other than null is duplicated, so here too the caller keeps its own. Type and format
  // are not updated.
  return CopyBlockFrom(hDIB) ? 1 : 0;
}

int CImage::o_bAllocateMemoryForLoadBuffer(uint32_t size) {
  if (size == 0) return 0;
  // A buffer of the same size is reused with its old contents, so callers have to overwrite it
  // completely.
  if (m_pLoadBuffer && m_ulLoadBufferSize == size) return 1;
  delete[] m_pLoadBuffer;
  m_ulLoadBufferSize = size;
  // Without memory the pointer becomes null and 0 is returned, rather than an exception thrown.
  m_pLoadBuffer = new (std::nothrow) unsigned char[size];
  return m_pLoadBuffer ? 1 : 0;
}

int CImage::o_vDeleteLoadBuffer() {
  delete[] m_pLoadBuffer;
  m_pLoadBuffer = nullptr;
  return 1;
}

int CImage::o_bSetLoadBuffer(const unsigned char* data, uint32_t size) {
  if (!m_pLoadBuffer || !data) return 0;
  // The buffer's recorded size bounds the copy.
  if (size > m_ulLoadBufferSize) return 0;
  std::memcpy(m_pLoadBuffer, data, size);
  return 1;
}

int CImage::o_bLoadFile(const char* path) {
  if (!path || !ibdcm::IsRegularFileToRead(KxLatin9ToUtf8(path))) return 0;
  FILE* f = std::fopen(KxLatin9ToUtf8(path).c_str(), "rb");
  if (!f) return 0;
  int ok = 0;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long length = std::ftell(f);
    // The length must fit the buffer's 32-bit size, and an empty file counts as a failure.
    if (length > 0 && static_cast<uint64_t>(length) < 0xFFFFFFFFull && std::fseek(f, 0, SEEK_SET) == 0 &&
        o_bAllocateMemoryForLoadBuffer(static_cast<uint32_t>(length)))
      ok = std::fread(m_pLoadBuffer, 1, static_cast<size_t>(length), f) == static_cast<size_t>(length) ? 1 : 0;
  }
  std::fclose(f);
  return ok;
}

int CImage::o_bWriteSaveBuffer(FILE* file, const void* data, uint32_t size) {
  // Null data is accepted for a size of zero, which writes nothing and succeeds.
  if (!file || (!data && size)) return 0;
  return std::fwrite(data, 1, size, file) == size ? 1 : 0;
}

uint16_t CImage::o_usGetDIBWidth() const {
  Locked l(m_hDIB);
  // Just the low 16 bits are returned: a width of 70000 reads as 4464.
  return l.get() ? static_cast<uint16_t>(ReadDIBWidth(l.get()) & 0xFFFF) : 0;
}
uint16_t CImage::o_usGetDIBHeight() const {
  Locked l(m_hDIB);
  return l.get() ? static_cast<uint16_t>(ReadDIBHeight(l.get()) & 0xFFFF) : 0;
}
uint16_t CImage::o_usGetDIBBPP() const {
  Locked l(m_hDIB);
  return l.get() ? l.header()->biBitCount : 0;
}
int CImage::o_nGetDIBResX() const {
  Locked l(m_hDIB);
  return l.get() ? l.header()->biXPelsPerMeter : 0;
}
int CImage::o_nGetDIBResY() const {
  Locked l(m_hDIB);
  return l.get() ? l.header()->biYPelsPerMeter : 0;
}
void CImage::o_vSetRes(int x, int y) {
  Locked l(m_hDIB);
  if (!l.get()) return;
  // Zero leaves that axis as it is, so one resolution can be set alone.
  if (x) l.header()->biXPelsPerMeter = x;
  if (y) l.header()->biYPelsPerMeter = y;
}

unsigned char* CImage::o_pGetDIBBits() const {
  Locked l(m_hDIB);
  return l.get() ? Bits(l.header()) : nullptr;
}

int CImage::GetBytesPerLine() const {
  Locked l(m_hDIB);
  if (!l.get()) return 0;
  const int w = l.header()->biWidth * ((l.header()->biBitCount + 7) / 8);
  // Rounds up to a multiple of four: a 24-bit row of 5 pixels has 15 bytes of data and takes 16,
  // so GetPadding returns 1.
  return (w + 3) / 4 * 4;
}

int CImage::GetPadding() const {
  Locked l(m_hDIB);
  if (!l.get()) return 0;
  return GetBytesPerLine() - ((l.header()->biBitCount + 7) / 8) * l.header()->biWidth;
}

// Converts between top-down image coordinates and bottom-up DIB rows. At height 100, top 10 and
// bottom 30 become 70 and 90. The result is ordered even if the given edges were swapped.
CRect CImage::o_vCalculeRectForDIB(CRect rect) const {
  const int h = o_usGetDIBHeight();
  const LONG t = h - rect.top, b = h - rect.bottom;
  return CRect(std::min(rect.left, rect.right), std::min(t, b), std::max(rect.left, rect.right), std::max(t, b));
}

// Reads one pixel as a palette index or a packed colour. Row 0 is the first stored row, the bottom
// one of the picture, and coordinates are not checked. Colour count, row length and bits may be
// left at -1, 0 and null to be derived from the header; loops pass them to avoid repeating that
// work.
uint32_t CImage::o_nGetPixel(int x, int row, BITMAPINFOHEADER* header, int colours, int rowLength, unsigned char* bits) {
  if (!header) return 0;
  if (colours < 0) colours = PaletteEntries(header);
  if (rowLength == 0) rowLength = static_cast<int>(RowBytes(header));
  if (!bits) bits = reinterpret_cast<unsigned char*>(header) + header->biSize + colours * 4;
  const unsigned char* r = bits + static_cast<int64_t>(row) * rowLength;
  switch (header->biBitCount) {
    // The leftmost pixel sits in the highest bit: x = 10 is bit 5 of byte 1.
    case 1: return (r[x / 8] >> (7 - x % 8)) & 1;
    case 4: return (x % 2 == 0) ? (r[x / 2] >> 4) : (r[x / 2] & 0x0F);
    case 8: return r[x];
    // The first stored byte goes to the top of the value. o_vSetPixel unpacks in the same order,
    // so moving a pixel from one to the other keeps its colour whatever the byte order.
    case 24: return (static_cast<uint32_t>(r[3 * x]) << 16) | (static_cast<uint32_t>(r[3 * x + 1]) << 8) | r[3 * x + 2];
    default: return 0;
  }
}

// Counterpart of o_nGetPixel, with the same row order and defaults. Depths other than 1, 4, 8 and
// 24 are left unwritten.
void CImage::o_vSetPixel(int x, int row, uint32_t value, BITMAPINFOHEADER* header, int colours, int rowLength,
                         unsigned char* bits) {
  if (!header) return;
  if (colours < 0) colours = PaletteEntries(header);
  if (rowLength == 0) rowLength = static_cast<int>(RowBytes(header));
  if (!bits) bits = reinterpret_cast<unsigned char*>(header) + header->biSize + colours * 4;
  unsigned char* r = bits + static_cast<int64_t>(row) * rowLength;
  switch (header->biBitCount) {
    // Eight pixels share the byte, so one bit is set or cleared by mask: x = 10 uses 0x80 >> 2 =
    // 0x20.
    case 1:
      if (value & 1)
        r[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
      else
        r[x / 8] &= static_cast<unsigned char>(~(0x80 >> (x % 8)));
      break;
    // Two pixels share the byte; the other one's half is kept.
    case 4:
      if (x % 2 == 0)
        r[x / 2] = static_cast<unsigned char>((r[x / 2] & 0x0F) | ((value & 0x0F) << 4));
      else
        r[x / 2] = static_cast<unsigned char>((r[x / 2] & 0xF0) | (value & 0x0F));
      break;
    case 8: r[x] = static_cast<unsigned char>(value); break;
    case 24:
      r[3 * x] = static_cast<unsigned char>(value >> 16);
      r[3 * x + 1] = static_cast<unsigned char>(value >> 8);
      r[3 * x + 2] = static_cast<unsigned char>(value);
      break;
    default: break;
  }
}

// Expects one byte a pixel in rows without padding. Coordinates outside give 0, which can't be
// told from a stored 0.
unsigned char CImage::o_pGetPixelFromBuffer(const unsigned char* buffer, int width, int height, int x, int y) const {
  if (!buffer || x < 0 || y < 0 || y >= height || x >= width) return 0;
  return buffer[static_cast<int64_t>(y) * width + x];
}

E_TYPE_IMAGES CImage::o_nGetDefaultType(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1: return E_TYPE_MONO_1;
    case 4: return E_TYPE_PALETTE_4;
    case 8: return E_TYPE_PALETTE_8;
    case 24: return E_TYPE_COLOR_24;
    default: return E_TYPE_UNKNOWN;
  }
}

// Turns the picture upside down by reversing the row order. Rows are copied whole, padding
// included, so this works at any bit depth.
int CImage::o_bFlipHorDIB() {
  HGLOBAL out = nullptr;
  {
    Locked l(m_hDIB);
    if (!l.get() || !SaneHeader(l.header(), GlobalSize(m_hDIB))) return 0;
    BITMAPINFOHEADER* h = l.header();
    out = NewLike(h, h->biWidth, h->biHeight);
    if (!out) return 0;
    Locked o(out);
    const int64_t rb = RowBytes(h);
    for (LONG i = 0; i < h->biHeight; ++i)
      std::memcpy(Bits(o.header()) + i * rb, Bits(h) + (h->biHeight - 1 - i) * rb, static_cast<size_t>(rb));
  }
  // The locks ended with the block above, so the old memory can be freed now.
  GlobalFree(m_hDIB);
  m_hDIB = out;
  return 1;
}

// Mirrors left and right in place by exchanging pixels from both ends of the row.
int CImage::o_bFlipVertDIB() {
  Locked l(m_hDIB);
  if (!l.get() || !SaneHeader(l.header(), GlobalSize(m_hDIB))) return 0;
  BITMAPINFOHEADER* h = l.header();
  const int bits = h->biBitCount;
  // These are the depths the pixel accessors handle; with others the exchange would write nothing.
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return 0;
  const int pal = PaletteEntries(h);
  const int rb = static_cast<int>(RowBytes(h));
  unsigned char* px = Bits(h);
  for (LONG row = 0; row < h->biHeight; ++row)
    for (LONG x = 0; x < h->biWidth / 2; ++x) {
      // Both pixels are read before either is written. At width 5, columns 0 and 1 change places
      // with 4 and 3, and the middle one stays.
      const uint32_t a = o_nGetPixel(x, row, h, pal, rb, px), b = o_nGetPixel(h->biWidth - 1 - x, row, h, pal, rb, px);
      o_vSetPixel(x, row, b, h, pal, rb, px);
      o_vSetPixel(h->biWidth - 1 - x, row, a, h, pal, rb, px);
    }
  return 1;
}

// Kind 1 is a quarter turn counter-clockwise, 3 clockwise and 2 a half turn. Other kinds change
// nothing and count as success.
int CImage::o_bRotateDIB(int kind) {
  // Reversing the rows and then the pixels within them amounts to a half turn.
  if (kind == 2) return (o_bFlipHorDIB() && o_bFlipVertDIB()) ? 1 : 0;
  if (kind != 1 && kind != 3) return 1;
  HGLOBAL out = nullptr;
  {
    Locked l(m_hDIB);
    if (!l.get() || !SaneHeader(l.header(), GlobalSize(m_hDIB))) return 0;
    BITMAPINFOHEADER* h = l.header();
    const int bits = h->biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return 0;
    const LONG W = h->biWidth, H = h->biHeight;
    // Width and height change places, and the row length with them, hence the separate nrb.
    out = NewLike(h, H, W);
    if (!out) return 0;
    Locked o(out);
    BITMAPINFOHEADER* nh = o.header();
    const int pal = PaletteEntries(h), rb = static_cast<int>(RowBytes(h)), nrb = static_cast<int>(RowBytes(nh));
    unsigned char* src = Bits(h);
    unsigned char* dst = Bits(nh);
    // Top-down coordinates: new (x', t') takes old (W-1-t', x') for a counter-clockwise
    // turn and old (t', H-1-x') for a clockwise one; DIB rows count from the bottom.
    for (LONG t = 0; t < W; ++t)
      for (LONG x = 0; x < H; ++x) {
        LONG ox, ot;
        // For a picture 3 wide and 2 high, kind 1 fills the new top left from old (2, 0), the top
        // right; kind 3 fills it from old (0, 1), the bottom left.
        if (kind == 1) {
          ox = W - 1 - t;
          ot = x;
        } else {
          ox = t;
          ot = H - 1 - x;
        }
        // H - 1 - ot and W - 1 - t turn top-down rows into stored rows; the new image is W rows
        // high.
        const uint32_t v = o_nGetPixel(ox, H - 1 - ot, h, pal, rb, src);
        o_vSetPixel(x, W - 1 - t, v, nh, pal, nrb, dst);
      }
  }
  GlobalFree(m_hDIB);
  m_hDIB = out;
  return 1;
}

int CImage::o_bInverse24BitsDIB() {
  Locked l(m_hDIB);
  if (!l.get() || !SaneHeader(l.header(), GlobalSize(m_hDIB)) || l.header()->biBitCount != 24) return 0;
  BITMAPINFOHEADER* h = l.header();
  const int64_t rb = RowBytes(h);
  for (LONG r = 0; r < h->biHeight; ++r) {
    unsigned char* p = Bits(h) + r * rb;
    // Exchanges the first and third byte of the pixel, red and blue; a second call restores the
    // image.
    for (LONG x = 0; x < h->biWidth; ++x) std::swap(p[3 * x], p[3 * x + 2]);
  }
  return 1;
}

// Writes the picture from the top row down without row padding, so out must hold width × height ×
// bytes a pixel. 24-bit pixels come out as R, G, B. The DIB itself isn't changed.
int CImage::o_bGetPixelDataFromDIB(unsigned char* out) {
  Locked l(m_hDIB);
  if (!out || !l.get() || !SaneHeader(l.header(), GlobalSize(m_hDIB))) return 0;
  BITMAPINFOHEADER* h = l.header();
  const int bpp = h->biBitCount / 8;
  // Depths below 8 bits have no whole byte per pixel and are refused.
  if (bpp < 1) return 0;
  const int64_t rb = RowBytes(h), row = static_cast<int64_t>(h->biWidth) * bpp;
  for (LONG t = 0; t < h->biHeight; ++t) {
    const unsigned char* s = Bits(h) + (h->biHeight - 1 - t) * rb;
    unsigned char* d = out + t * row;
    std::memcpy(d, s, static_cast<size_t>(row));
    if (bpp == 3)
      for (LONG x = 0; x < h->biWidth; ++x) std::swap(d[3 * x], d[3 * x + 2]);
  }
  return 1;
}

// Makes a smaller or larger copy whose longer side is `size` and returns it as a new DIB; this
// image stays as it is. Each colour plane is resampled on its own, first down the columns, then
// along the rows.
void* CImage::o_bReduceDIB(int size) {
  Locked l(m_hDIB);
  if (size <= 0 || !l.get() || !SaneHeader(l.header(), GlobalSize(m_hDIB))) return nullptr;
  BITMAPINFOHEADER* h = l.header();
  const int bits = h->biBitCount;
  if (bits != 8 && bits != 24) return nullptr;
  const int W = h->biWidth, H = h->biHeight;
  int nw, nh;
  // The shorter side follows in proportion, rounded down: 1000 × 500 at size 100 becomes 100 × 50.
  if (H < W) {
    nw = size;
    nh = static_cast<int>(static_cast<int64_t>(size) * H / W);
  } else {
    nh = size;
    nw = static_cast<int>(static_cast<int64_t>(size) * W / H);
  }
  // A very narrow image could round to nothing: 1000 × 3 at size 100 gives a height of 0, raised
  // to 1.
  nw = std::max(nw, 1);
  nh = std::max(nh, 1);
  const int planes = bits == 8 ? 1 : 3;
  const int64_t rb = RowBytes(h);
  std::vector<unsigned char> result(static_cast<size_t>(nw) * nh * planes);
  std::vector<int32_t> plane(static_cast<size_t>(W) * H), mid(static_cast<size_t>(W) * nh), fin(static_cast<size_t>(nw) * nh);
  for (int p = 0; p < planes; ++p) {
    // Top row first; 24-bit planes R, G, B from bytes B, G, R.
    for (int t = 0; t < H; ++t) {
      const unsigned char* s = Bits(h) + static_cast<int64_t>(H - 1 - t) * rb;
      for (int x = 0; x < W; ++x) plane[static_cast<size_t>(t) * W + x] = planes == 1 ? s[x] : s[3 * x + (2 - p)];
    }
    // A step of W walks down one column, so the same routine serves both directions. `mid` has the
    // new height but still the old width.
    for (int x = 0; x < W; ++x) ReduceLine(plane.data() + x, H, mid.data() + x, nh, W, W);
    for (int t = 0; t < nh; ++t)
      ReduceLine(mid.data() + static_cast<size_t>(t) * W, W, fin.data() + static_cast<size_t>(t) * nw, nw, 1, 1);
    for (size_t i = 0; i < fin.size(); ++i)
      result[i * planes + p] = static_cast<unsigned char>(std::clamp(fin[i], 0, 255));
  }
  return o_HRawToHDIB(nw, nh, result.data(), bits, nullptr, 0);
}

// Changes how the image looks by rewriting its palette as greys; pixels keep their indices.
// Entries are computed from their index, not from their former colour, so repeated calls don't add
// up, and a colour palette is lost.
int CImage::o_bAdjustContrast(int32_t brightness, uint32_t numerator, uint32_t denominator) {
  if (denominator == 0) return 0;
  Locked l(m_hDIB);
  if (!l.get()) return 0;
  BITMAPINFOHEADER* h = l.header();
  const int n = PaletteEntries(h);
  // Without a palette there is nothing to adjust, which counts as success.
  if (n == 0 || n > 256 || h->biBitCount == 24) return 1;
  const uint32_t e = static_cast<uint32_t>(static_cast<uint64_t>(n) * numerator / denominator);
  // Centres the scaled range. With 256 entries and a ratio of 1/2, e is 128 and half is 64, so
  // indices 0 to 255 map to levels 64 to 192.
  const int32_t half = (static_cast<int32_t>(n) - static_cast<int32_t>(e)) / 2;
  // Brightness is scaled by the same ratio and rounded alike in both directions: at 128/256, 51
  // becomes 26 and -51 becomes -26.
  int64_t b = 0;
  if (brightness > 0)
    b = (static_cast<int64_t>(brightness) * numerator + denominator / 2) / denominator;
  else if (brightness < 0)
    b = -((denominator / 2 + static_cast<int64_t>(-static_cast<int64_t>(brightness)) * numerator) / denominator);
  RGBQUAD* pal = reinterpret_cast<RGBQUAD*>(l.get() + 40);
  for (int i = 0; i < n; ++i) {
    const uint64_t s = denominator / 2 + static_cast<uint64_t>(i) * numerator;
    const int64_t v = static_cast<int64_t>(s / denominator) + half + b;
    BYTE grey;
    // Levels outside the palette turn black or white; those between are spread over 0 to 255, so
    // with 16 entries level 8 becomes (2048 + 128) / 17 = 128.
    if (v <= 0)
      grey = 0;
    else if (v >= n)
      grey = 255;
    else
      grey = static_cast<BYTE>((v * 256 + 128) / (n + 1));
    pal[i].rgbRed = pal[i].rgbGreen = pal[i].rgbBlue = grey;
  }
  return 1;
}

int CImage::o_bUpdateLuminositeContraste(int brightness, int contrast) {
  // Maps a setting of ±50 to ±255.
  auto scale = [](int v) { return static_cast<int>(std::lround(v * 255.0 / 50.0)); };
  // Contrast has to stay within -50 to 50, which keeps d + 256 and 256 - d at 1 or more. A
  // contrast of 25 scales to 128 and gives a ratio of 256/128, doubling it; -25 gives 128/256,
  // halving it.
  const int c = scale(brightness), d = scale(contrast);
  if (d == 0)
    o_bAdjustContrast(c, 1, 1);
  else if (d < 0)
    o_bAdjustContrast(c, static_cast<uint32_t>(d + 256), 256);
  else
    o_bAdjustContrast(c, 256, static_cast<uint32_t>(256 - d));
  return 1;
}

int CImage::o_bPaintDIB(HDC dc, RECT* destination, RECT* source) {
  Locked l(m_hDIB);
  if (!dc || !destination || !l.get() || !SaneHeader(l.header(), GlobalSize(m_hDIB))) return 0;
  BITMAPINFOHEADER* h = l.header();
  // A null source rectangle means the whole image.
  RECT src = source ? *source : RECT{0, 0, h->biWidth, h->biHeight};
  // When shrinking, surplus lines are dropped rather than combined with their neighbours, which
  // would spoil colours.
  SetStretchBltMode(dc, COLORONCOLOR);
  const LONG dw = destination->right - destination->left, dh = destination->bottom - destination->top;
  const LONG sw = src.right - src.left, sh = src.bottom - src.top;
  const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(h);
  // Equal sizes need no stretching. In both calls the source's y counts from the bottom of the
  // DIB: at height 100 a source from 10 to 30 starts at 70.
  if (dw == sw && dh == sh)
    return SetDIBitsToDevice(dc, destination->left, destination->top, static_cast<DWORD>(sw), static_cast<DWORD>(sh),
                             src.left, h->biHeight - src.bottom, 0, static_cast<UINT>(h->biHeight), Bits(h), info,
                             DIB_RGB_COLORS);
  return StretchDIBits(dc, destination->left, destination->top, dw, dh, src.left, h->biHeight - src.bottom, sw, sh,
                       Bits(h), info, DIB_RGB_COLORS, SRCCOPY);
}

// Shared by both o_bModifyRegionDansDIB overloads. The rectangle is in top-down image coordinates
// and is cut to the image; false means nothing was written.
bool CImage::PasteRegion(const BITMAPINFOHEADER& ph, const unsigned char* patchBits, CRect rect) {
  Locked l(m_hDIB);
  if (!l.get() || !patchBits || !SaneHeader(l.header(), GlobalSize(m_hDIB))) return false;
  BITMAPINFOHEADER* h = l.header();
  CRect r(std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0), std::min<LONG>(rect.right, h->biWidth),
          std::min<LONG>(rect.bottom, h->biHeight));
  if (r.left >= r.right || r.top >= r.bottom) return false;
  const CRect d = o_vCalculeRectForDIB(r);
  const int w = r.right - r.left, rows = r.bottom - r.top;
  const int pb = ph.biBitCount / 8, ib = h->biBitCount / 8;
  // The patch must hold the rectangle and have the image's pixel size (or be grey into colour).
  if (pb < 1 || ph.biWidth < w || std::abs(ph.biHeight) < rows) return false;
  // An 8-bit patch on a 24-bit image is taken as grey: its value goes into the three colour bytes,
  // and its palette isn't consulted.
  const bool greyIntoColour = ib == 3 && pb == 1;
  if (!greyIntoColour && pb != ib) return false;
  const int64_t prb = DIBRowBytes(w, ph.biBitCount), rb = RowBytes(h);
  for (int i = 0; i < rows; ++i) {
    const unsigned char* s = patchBits + i * prb;
    // Patch row 0 lands on the lowest row of the rectangle, as both are stored from the bottom up.
    unsigned char* t = Bits(h) + (d.top + i) * rb + static_cast<int64_t>(d.left) * ib;
    if (greyIntoColour)
      for (int x = 0; x < w; ++x) t[3 * x] = t[3 * x + 1] = t[3 * x + 2] = s[x];
    else
      std::memcpy(t, s, static_cast<size_t>(w) * pb);
  }
  return true;
}

int CImage::o_bModifyRegionDansDIB(void* hPatch, CRect rect) {
  Locked p(hPatch);
  // Bits() finds the pixels from the header's size and colour count, so a header of another kind
  // is refused before it is used.
  if (!p.get() || p.header()->biSize != 40) return 0;
  return PasteRegion(*p.header(), Bits(p.header()), rect) ? 1 : 0;
}

int CImage::o_bModifyRegionDansDIB(CGBitmap* bitmap, CRect rect) {
  if (!bitmap || !bitmap->GetData() || !bitmap->GetBitmapInfoHeader()) return 0;
  return PasteRegion(*bitmap->GetBitmapInfoHeader(), bitmap->GetData(), rect) ? 1 : 0;
}

// Returns the rectangle's pixels as rows without padding, in stored order and in the DIB's own
// byte order. The caller releases the array with delete[].
unsigned char* CImage::o_pGetROIFromDIB(CRect& rect) {
  Locked l(m_hDIB);
  if (!l.get() || !SaneHeader(l.header(), GlobalSize(m_hDIB))) return nullptr;
  BITMAPINFOHEADER* h = l.header();
  const int bpp = h->biBitCount / 8;
  if (bpp < 1) return nullptr;
  // The caller's rectangle is replaced by the part inside the image, from which the size of the
  // returned array follows. Its top counts from the first stored row, without the flip PasteRegion
  // makes.
  rect = CRect(std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0), std::min<LONG>(rect.right, h->biWidth),
               std::min<LONG>(rect.bottom, h->biHeight));
  if (rect.left >= rect.right || rect.top >= rect.bottom) return nullptr;
  const int64_t row = static_cast<int64_t>(rect.right - rect.left) * bpp, rb = RowBytes(h);
  unsigned char* out = new (std::nothrow) unsigned char[static_cast<size_t>(row * (rect.bottom - rect.top))];
  if (!out) return nullptr;
  for (LONG r = rect.top; r < rect.bottom; ++r)
    std::memcpy(out + (r - rect.top) * row, Bits(h) + r * rb + static_cast<int64_t>(rect.left) * bpp, static_cast<size_t>(row));
  return out;
}

// Writes pixels back into the rectangle where they fall inside the shape; others keep their value.
// Rows count in stored order, as in o_pGetROIFromDIB, whose result fits with padded = 0.
int CImage::o_bSetROIDansDIB(CRect rect, int shape, const unsigned char* source, int padded) {
  Locked l(m_hDIB);
  if (!source || !l.get() || !SaneHeader(l.header(), GlobalSize(m_hDIB))) return 0;
  BITMAPINFOHEADER* h = l.header();
  const int bpp = h->biBitCount / 8;
  if (bpp < 1) return 0;
  // The uncut rectangle is kept, so a shape reaching over the image's edge is cut off there and
  // not squeezed into what remains.
  const CRect full = rect;
  CRect r(std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0), std::min<LONG>(rect.right, h->biWidth),
          std::min<LONG>(rect.bottom, h->biHeight));
  if (r.left >= r.right || r.top >= r.bottom) return 0;
  const int w = r.right - r.left, rows = r.bottom - r.top;
  const int64_t srcRow = padded ? DIBRowBytes(w, h->biBitCount) : static_cast<int64_t>(w) * bpp, rb = RowBytes(h);
  // The region is built on the given rectangle; pixel centres are tested against it.
  const double cx = (full.left + full.right) / 2.0, cy = (full.top + full.bottom) / 2.0;
  const double rx = (full.right - full.left) / 2.0, ry = (full.bottom - full.top) / 2.0;
  auto inside = [&](int px, int py) {
    const double x = px + 0.5, y = py + 0.5;
    if (shape == kShapeEllipse) {
      // A rectangle without area would divide by zero.
      if (rx <= 0 || ry <= 0) return false;
      const double u = (x - cx) / rx, v = (y - cy) / ry;
      // In a 10 × 10 rectangle pixel (0, 0) gives 0.81 + 0.81 = 1.62 and is outside; pixel (5, 0)
      // gives 0.01 + 0.81 = 0.82 and is inside.
      return u * u + v * v <= 1.0;
    }
    if (shape == kShapeRoundRectangle) {
      const double rad = 15.0;
      // Takes the nearest point of the rectangle shrunk by the radius, so just the corners are
      // rounded. In a 100 × 100 rectangle pixel (0, 0) gives about 1.87 and is outside, while (0,
      // 50) gives about 0.93 and is inside.
      const double ex = x < full.left + rad ? full.left + rad : (x > full.right - rad ? full.right - rad : x);
      const double ey = y < full.top + rad ? full.top + rad : (y > full.bottom - rad ? full.bottom - rad : y);
      const double u = (x - ex) / rad, v = (y - ey) / rad;
      return u * u + v * v <= 1.0;
    }
    return true;
  };
  for (int row = 0; row < rows; ++row) {
    const unsigned char* s = source + row * srcRow;
    unsigned char* t = Bits(h) + (r.top + row) * rb + static_cast<int64_t>(r.left) * bpp;
    // Goes byte by byte; j / bpp is the pixel, so the bytes of one pixel share the same answer.
    for (int j = 0; j < w * bpp; ++j)
      if (inside(r.left + j / bpp, r.top + row)) t[j] = s[j];
  }
  return 1;
}

// Copies a resource into the load buffer, the place o_bLoadFile fills too, and lets `decode` make
// the image from it.
int CImage::LoadResourceThrough(HINSTANCE module, const char* name, E_FORMAT_IMAGES format, const char* type,
                                const std::function<int()>& decode) {
  HRSRC res = FindResourceA(module, name, type);
  if (!res) return 0;
  HGLOBAL loaded = LoadResource(module, res);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  const DWORD size = SizeofResource(module, res);
  if (!bytes || size == 0) return 0;
  if (!o_bAllocateMemoryForLoadBuffer(size)) return 0;
  std::memcpy(m_pLoadBuffer, bytes, size);
  const E_FORMAT_IMAGES savedFormat = m_eFormat;
  const uint32_t savedTransparent = m_ulTransparentColor;
  // Reset so that a format set by the decoder can be told from the previous one.
  m_eFormat = E_FORMAT_UNKNOWN;
  m_ulTransparentColor = 0;
  const int ok = decode();
  // The raw bytes are dropped whether decoding worked or not.
  o_vDeleteLoadBuffer();
  if (!ok) {
    // After a failure format and transparent colour return to what they were before the call.
    m_eFormat = savedFormat;
    m_ulTransparentColor = savedTransparent;
    return 0;
  }
  // The caller's format applies when the decoder set none.
  if (m_eFormat == E_FORMAT_UNKNOWN) m_eFormat = format;
  // If either axis lacks a resolution both are replaced, so the two stay equal.
  if (o_nGetDIBResX() == 0 || o_nGetDIBResY() == 0) o_vSetRes(ibraster::kDefaultPelsPerMeter, ibraster::kDefaultPelsPerMeter);
  return 1;
}
