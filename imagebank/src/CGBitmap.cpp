// Output bitmap: DIB section and memory device context, LUT fills, overlays, blits, JPEG.
#include <imagebank/CGBitmap.h>

#include <imagebank/CGDicomLut.h>
#include <imagebank/CGLUT.h>
#include <imagebank/CGZoomBuffer.h>
#include "DicomToolkit.h"

#include <rastercore/TI_Raster.h>

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {
// One overlay colour for all bitmaps, white at the start. It is atomic because it is shared, and a
// fill reads it once so that a single overlay has one colour throughout.
std::atomic<unsigned long> g_rgbDicomOverlayColor{0xFFFFFF};
constexpr uint32_t kBitmapHeaderSize = 40;
// A 40-byte header plus 256 palette entries of 4 bytes, 1064 bytes in total.
constexpr uint32_t kBitmapInfoSize = kBitmapHeaderSize + 256 * 4;
}  // namespace

// A size of -1 means that no size was set yet; Allocate refuses it, so SetDstDepth on a new object
// returns false.
CGBitmap::CGBitmap()
    : m_pBits(nullptr), m_nWidth(-1), m_nHeight(-1), m_nOffsetX(0), m_nOffsetY(0), m_nBytesPerLine(0), m_nPadding(0),
      m_nBytesPerPixel(3), m_nDepth(24), m_bGrayOutput(false), m_nSavedDC(0), m_pBitmapInfo(nullptr),
      m_nBitmapInfoSize(0), m_hBitmap(nullptr), m_hDC(nullptr), m_nInternalBorder(0), m_nBackRed(0),
      m_nBackGreen(0), m_nBackBlue(0), m_nExtraLine(0), m_bBGR(true) {}

// The default constructor runs first because the assignment begins with Free, which must find null
// handles rather than random ones.
CGBitmap::CGBitmap(const CGBitmap& other) : CGBitmap() { *this = other; }

CGBitmap& CGBitmap::operator=(const CGBitmap& o) {
  // Without this test Free would destroy the very pixels that are to be copied.
  if (this == &o) return *this;
  Free();
  m_nOffsetX = o.m_nOffsetX;
  m_nOffsetY = o.m_nOffsetY;
  m_nInternalBorder = o.m_nInternalBorder;
  m_nBackRed = o.m_nBackRed;
  m_nBackGreen = o.m_nBackGreen;
  m_nBackBlue = o.m_nBackBlue;
  m_nExtraLine = o.m_nExtraLine;
  m_bBGR = o.m_bBGR;
  m_strLastError = o.m_strLastError;
  m_bGrayOutput = o.m_bGrayOutput;
  m_nDepth = o.m_nDepth;
  m_nBytesPerPixel = o.m_nBytesPerPixel;
  m_nWidth = o.m_nWidth;
  m_nHeight = o.m_nHeight;
  m_nBytesPerLine = o.m_nBytesPerLine;
  m_nPadding = o.m_nPadding;
  // The copy gets its own DIB section and device context. Size, depth and line length have to be
  // taken over before this point, since Allocate works from them and the copied byte count relies
  // on equal layouts. A source without pixels passes on only its settings.
  if (o.m_pBits && Allocate())
    std::memcpy(m_pBits, o.m_pBits, static_cast<size_t>(m_nHeight + m_nExtraLine) * m_nBytesPerLine);
  return *this;
}

CGBitmap::~CGBitmap() {
  delete[] m_pBitmapInfo;
  m_pBitmapInfo = nullptr;
  Free();
  // Free does not touch the mask, so it is deleted here.
  if (m_hMask) DeleteObject(m_hMask);
}

// Takes effect with the next overlay fill of any bitmap; pixels already drawn keep their colour.
void CGBitmap::SetDicomOverlayColor(unsigned long colour) { g_rgbDicomOverlayColor = colour; }

// The offsets are stored before any test, so they change even when the size stays the same or the
// depth is refused.
bool CGBitmap::SetSize(int width, int height, int depth, bool grayOutput, int offsetX, int offsetY) {
  m_nOffsetX = offsetX;
  m_nOffsetY = offsetY;
  // Same size and depth with pixels present: the bitmap and its content are kept, and nothing is
  // cleared.
  if (width == m_nWidth && height == m_nHeight && depth == m_nDepth && m_pBits) return true;
  if (depth != 8 && depth != 24) return false;
  m_nDepth = depth;
  m_nBytesPerPixel = depth / 8;
  // Line sizes in 64 bits first: a size that does not fit a 32-bit line is refused.
  const int64_t line = (static_cast<int64_t>(std::max(width, 0)) * m_nBytesPerPixel + 3) / 4 * 4;
  // The second limit holds the pixel data below 1 GiB. On refusal the old pixels are released,
  // while the old width and height stay recorded.
  if (line > INT32_MAX / 4 || static_cast<int64_t>(std::max(height, 0)) * line > INT32_MAX / 2) {
    Free();
    return false;
  }
  // DIB lines are multiples of four bytes. A width of 101 at 24 bits needs 303 bytes, which gives
  // a line of 304 and a padding of 1.
  m_nBytesPerLine = static_cast<int32_t>(line);
  m_nPadding = m_nBytesPerLine - std::max(width, 0) * m_nBytesPerPixel;
  // Zero or negative sizes are stored as well; Allocate then releases the bitmap and returns
  // false.
  m_nWidth = width;
  m_nHeight = height;
  m_bGrayOutput = grayOutput;
  return Allocate();
}

// For callers that write every pixel afterwards: a new allocation skips the full clear and sets
// just the padding. The flag goes back to true, so a later SetSize clears again.
bool CGBitmap::SetSizeForFill(int width, int height, int depth, bool grayOutput, int offsetX, int offsetY) {
  m_bClearOnAllocate = false;
  const bool ok = SetSize(width, height, depth, grayOutput, offsetX, offsetY);
  m_bClearOnAllocate = true;
  return ok;
}

// The border is added on both sides: 5 around 100 x 50 allocates 110 x 60. Draw subtracts it
// again, so the inner picture lands at the requested point.
bool CGBitmap::SetSizeWithInternalBorder(int border, int width, int height, int depth, bool grayOutput, int offsetX,
                                         int offsetY) {
  m_nInternalBorder = border;
  return SetSize(width + 2 * border, height + 2 * border, depth, grayOutput, offsetX, offsetY);
}

// A real change of depth allocates a new, cleared bitmap; the picture is not converted and has to
// be filled again.
bool CGBitmap::SetDstDepth(int depth) {
  return SetSize(m_nWidth, m_nHeight, depth, m_bGrayOutput, m_nOffsetX, m_nOffsetY);
}

void CGBitmap::SetBackgroundColor(int r, int g, int b) {
  m_nBackRed = r;
  m_nBackGreen = g;
  m_nBackBlue = b;
}

int CGBitmap::GetGrayscaleBackground() const {
  // The weights add up to 1 and 0.5 rounds to nearest. Pure red 255 gives 76.2 + 0.5, so 76; white
  // gives 255.
  return static_cast<int>(0.2989 * m_nBackRed + 0.5871 * m_nBackGreen + 0.114 * m_nBackBlue + 0.5);
}

void CGBitmap::AllocBitmapInfo() {
  // The header, and the grey colour table of an 8-bit bitmap (a 24-bit one has none).
  const uint32_t size = m_nDepth == 8 ? kBitmapInfoSize : kBitmapHeaderSize;
  // A block of the right size is reused; Allocate zeroes it, so stale content does not matter.
  if (m_pBitmapInfo && m_nBitmapInfoSize == size) return;
  delete[] m_pBitmapInfo;
  m_pBitmapInfo = new unsigned char[size];
  m_nBitmapInfoSize = size;
}

// Builds header, DIB section and device context in that order and undoes everything through Free
// when one step fails, so afterwards either all of them exist or none does.
bool CGBitmap::Allocate() {
  Free();
  if (m_nWidth <= 0 || m_nHeight <= 0) {
    Free();
    return false;
  }
  AllocBitmapInfo();
  std::memset(m_pBitmapInfo, 0, m_nBitmapInfoSize);
  BITMAPINFOHEADER* h = GetBitmapInfoHeader();
  h->biSize = 40;
  h->biWidth = m_nWidth;
  // A positive height makes the DIB bottom-up: the first line in memory is the lowest on screen.
  // PictureRow depends on this.
  h->biHeight = m_nHeight + m_nExtraLine;
  h->biPlanes = 1;
  h->biBitCount = static_cast<WORD>(m_nDepth);
  h->biCompression = BI_RGB;
  if (m_nDepth == 8) {
    // Entry i is grey level i, so an 8-bit pixel value is shown as that brightness.
    RGBQUAD* pal = reinterpret_cast<RGBQUAD*>(m_pBitmapInfo + 40);
    for (int i = 0; i < 256; ++i) pal[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
  }
  void* bits = nullptr;
  // The pixel memory belongs to the section and goes away with DeleteObject, which is why m_pBits
  // is never passed to delete.
  m_hBitmap = CreateDIBSection(nullptr, GetBitmapInfo(), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!m_hBitmap || !bits) {
    Free();
    return false;
  }
  m_pBits = static_cast<unsigned char*>(bits);
  m_hDC = CreateCompatibleDC(nullptr);
  if (!m_hDC) {
    Free();
    return false;
  }
  SetTextColor(m_hDC, 0xFFFFFF);
  SetBkMode(m_hDC, TRANSPARENT);
  // The state is saved before the bitmap is selected, so that RestoreDC in Free puts the context's
  // original bitmap back.
  m_nSavedDC = SaveDC(m_hDC);
  if (!SelectObject(m_hDC, m_hBitmap)) {
    Free();
    return false;
  }
  if (m_bClearOnAllocate)
    Clear();
  else
    ClearPadding();
  return true;
}

void CGBitmap::Free() {
  if (m_hDC) {
    // GDI does not delete a bitmap that is still selected into a context, so the context is
    // restored and deleted before the bitmap.
    if (m_nSavedDC) RestoreDC(m_hDC, m_nSavedDC);
    DeleteDC(m_hDC);
  }
  m_hDC = nullptr;
  m_nSavedDC = 0;
  if (m_hBitmap) DeleteObject(m_hBitmap);
  m_hBitmap = nullptr;
  // Size, depth and header block survive, so Allocate can run again from them. With all handles
  // null, a second call does nothing.
  m_pBits = nullptr;
}

void CGBitmap::Clear() {
  if (!m_pBits || m_nHeight <= 0) return;
  // One grey byte fills all channels, so even a 24-bit bitmap gets a grey background. The
  // m_nHeight lines at the start of memory are the picture; extra lines lie behind them and are
  // not touched.
  std::memset(m_pBits, GetGrayscaleBackground() & 0xFF, static_cast<size_t>(m_nHeight) * m_nBytesPerLine);
}

void CGBitmap::ClearPadding() {
  if (!m_pBits || m_nHeight <= 0 || m_nPadding <= 0) return;
  const unsigned char grey = static_cast<unsigned char>(GetGrayscaleBackground() & 0xFF);
  // Writes just the unused bytes at the end of each line. At width 101 and 24 bits that is byte
  // 303 of each 304-byte line.
  for (int r = 0; r < m_nHeight; ++r)
    std::memset(m_pBits + static_cast<int64_t>(r) * m_nBytesPerLine + (m_nBytesPerLine - m_nPadding), grey,
                static_cast<size_t>(m_nPadding));
}

unsigned char* CGBitmap::PictureRow(int t) const {
  return m_pBits + static_cast<int64_t>(m_nHeight + m_nExtraLine - 1 - t) * m_nBytesPerLine;
}

// Paints everything outside r in the background grey. r is in picture coordinates, which start
// below the extra lines, hence the shift by m_nExtraLine in the row lookup.
void CGBitmap::ClearBorder(const CRect& r) {
  if (!m_pBits) return;
  const unsigned char grey = static_cast<unsigned char>(GetGrayscaleBackground() & 0xFF);
  const int W = m_nWidth, H = m_nHeight;
  auto fill = [&](int left, int top, int right, int bottom) {
    // Clamping lets r reach beyond the bitmap; a band that lies outside shrinks to nothing.
    left = std::clamp(left, 0, W);
    right = std::clamp(right, 0, W);
    top = std::clamp(top, 0, H);
    bottom = std::clamp(bottom, 0, H);
    for (int y = top; y < bottom; ++y)
      if (right > left)
        std::memset(PictureRow(y + m_nExtraLine) + static_cast<int64_t>(left) * m_nBytesPerPixel, grey,
                    static_cast<size_t>(right - left) * m_nBytesPerPixel);
  };
  // Full-width bands above and below, then the sides between them. For a 100 x 80 bitmap and r =
  // (10, 20, 90, 60) these are rows 0-19, rows 60-79, and columns 0-9 and 90-99 of rows 20-59.
  fill(0, 0, W, r.top);
  fill(0, r.bottom, W, H);
  fill(0, r.top, r.left, r.bottom);
  fill(r.right, r.top, W, r.bottom);
}

bool CGBitmap::BlockFits(const Block& b, POINT at) const {
  // Sums are formed in 64 bits so that a large position cannot wrap. Blocks are not trimmed: one
  // that sticks out by a single pixel fails, and the fills then draw nothing.
  return at.x >= 0 && at.y >= 0 && static_cast<int64_t>(at.x) + b.w <= m_nWidth &&
         static_cast<int64_t>(at.y) + b.h <= m_nHeight + m_nExtraLine && b.w >= 0 && b.h >= 0;
}

void CGBitmap::Fill8bits(CGZoomBuffer* zoom, POINT at, const unsigned char* lut, const Block& b) {
  const unsigned char* src = zoom->GetData();
  if (!src || !lut) return;
  const int zw = zoom->GetWidth();
  for (int i = 0; i < b.h; ++i) {
    // Rows of the zoom buffer follow each other without padding, so its width in samples is the
    // stride here, unlike the bitmap's m_nBytesPerLine.
    const unsigned char* s = src + static_cast<int64_t>(b.sy + i) * zw + b.sx;
    unsigned char* d = PictureRow(at.y + i) + static_cast<int64_t>(at.x) * m_nBytesPerPixel;
    if (m_nBytesPerPixel == 1) {
      for (int x = 0; x < b.w; ++x) d[x] = lut[s[x]];
    } else {
      // The same grey in all three bytes makes the channel order irrelevant.
      for (int x = 0; x < b.w; ++x) d[3 * x] = d[3 * x + 1] = d[3 * x + 2] = lut[s[x]];
    }
  }
}

namespace {

// Sixteen samples at a time through the table's arithmetic form: clamp, subtract, multiply,
// shift, add or subtract from the base, narrow to bytes. Returns how many were done.
__attribute__((target("avx2"))) int RampRowAvx2(const uint16_t* s, unsigned char* d, int w, const CGLutRamp& r) {
  // The limits are kept as plain 16-bit patterns; whether they are signed is decided by the choice
  // of min and max in the loop.
  const __m256i lo = _mm256_set1_epi16(static_cast<int16_t>(r.lo)), hi = _mm256_set1_epi16(static_cast<int16_t>(r.hi));
  const __m256i mult = _mm256_set1_epi32(r.mult), add = _mm256_set1_epi32(r.add);
  const __m256i sign = _mm256_set1_epi32(r.decreasing ? -1 : 0), base = _mm256_set1_epi32(r.base);
  const __m128i shift = _mm_cvtsi32_si128(r.shift);
  int x = 0;
  // Handles whole groups of sixteen and leaves the rest to the caller: a width of 103 is done up
  // to 96, and 96 is returned.
  for (; x + 16 <= w; x += 16) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
    v = r.isSigned ? _mm256_min_epi16(_mm256_max_epi16(v, lo), hi) : _mm256_min_epu16(_mm256_max_epu16(v, lo), hi);
    const __m256i u = _mm256_sub_epi16(v, lo);  // 0 .. hi - lo, as unsigned 16 bits
    __m256i y[2];
    for (int k = 0; k < 2; ++k) {
      const __m256i u32 = _mm256_cvtepu16_epi32(k == 0 ? _mm256_castsi256_si128(u) : _mm256_extracti128_si256(u, 1));
      const __m256i steps = _mm256_srl_epi32(_mm256_add_epi32(_mm256_mullo_epi32(u32, mult), add), shift);
      // Negation without a branch: with sign = -1, the xor and subtraction turn 7 into -8 and then
      // -7; with sign = 0 the value passes unchanged.
      y[k] = _mm256_add_epi32(_mm256_sub_epi32(_mm256_xor_si256(steps, sign), sign), base);
    }
    // The pack works within each 128-bit half and leaves the quarters in the order 0, 2, 1, 3;
    // 0xD8 swaps the middle two back so that samples stay in sequence.
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(y[0], y[1]), 0xD8);
    const __m256i bytes = _mm256_packus_epi16(words, words);
    // After the byte pack each half holds its eight results in its low quarter; 0x08 brings
    // quarters 0 and 2 together as the sixteen output bytes.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08)));
  }
  return x;
}

bool HasAvx2() {
  // The AVX2 routine is compiled for that instruction set regardless of the build target, so it
  // must not run before this check. The answer is determined once and kept.
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

}  // namespace

void CGBitmap::Fill16bits(CGZoomBuffer* zoom, POINT at, const unsigned char* lut, const CGLutRamp* ramp, const Block& b) {
  // Samples are read as unsigned so they can index the table directly; a signed -1 looks up entry
  // 65535, so the table has to be laid out by bit pattern.
  const uint16_t* src = reinterpret_cast<const uint16_t*>(zoom->GetData());
  if (!src || !lut) return;
  const int zw = zoom->GetWidth();
  // The arithmetic path writes single bytes, so it serves 8-bit bitmaps only.
  const bool arithmetic = ramp && ramp->valid && m_nBytesPerPixel == 1 && HasAvx2();
  for (int i = 0; i < b.h; ++i) {
    const uint16_t* s = src + static_cast<int64_t>(b.sy + i) * zw + b.sx;
    unsigned char* d = PictureRow(at.y + i) + static_cast<int64_t>(at.x) * m_nBytesPerPixel;
    if (m_nBytesPerPixel == 1) {
      // Both paths meet inside one row, so the ramp must give the same grey as the table or a seam
      // would show. At width 103 the ramp does 96 pixels, the loop of four does 4 and the last
      // loop 3.
      int x = arithmetic ? RampRowAvx2(s, d, b.w, *ramp) : 0;
      for (; x + 4 <= b.w; x += 4) {
        d[x] = lut[s[x]];
        d[x + 1] = lut[s[x + 1]];
        d[x + 2] = lut[s[x + 2]];
        d[x + 3] = lut[s[x + 3]];
      }
      for (; x < b.w; ++x) d[x] = lut[s[x]];
    } else {
      for (int x = 0; x < b.w; ++x) d[3 * x] = d[3 * x + 1] = d[3 * x + 2] = lut[s[x]];
    }
  }
}

namespace {

// Sixteen pixels of three planes interleaved into 48 bytes (first, second, third plane per
// pixel) by byte shuffles. Returns how many pixels were done.
__attribute__((target("ssse3"))) int InterleaveRowSsse3(const unsigned char* first, const unsigned char* second,
                                                         const unsigned char* third, unsigned char* d, int w) {
  alignas(16) static const struct Masks {
    unsigned char m[3][3][16];  // [output block][plane][byte]
    Masks() : m{} {
      // Output byte j comes from plane j % 3, pixel j / 3. Byte 17 is byte 1 of block 1 and takes
      // pixel 5 of the third plane. An index of 0x80 makes the shuffle write zero, so the three
      // partial results can be joined with OR.
      for (int j = 0; j < 48; ++j)
        for (int plane = 0; plane < 3; ++plane)
          m[j / 16][plane][j % 16] = (j % 3 == plane) ? static_cast<unsigned char>(j / 3) : 0x80;
    }
  } masks;
  int x = 0;
  for (; x + 16 <= w; x += 16) {
    const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + x));
    const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + x));
    const __m128i p2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(third + x));
    for (int k = 0; k < 3; ++k) {
      const __m128i v = _mm_or_si128(
          _mm_or_si128(_mm_shuffle_epi8(p0, _mm_load_si128(reinterpret_cast<const __m128i*>(masks.m[k][0]))),
                       _mm_shuffle_epi8(p1, _mm_load_si128(reinterpret_cast<const __m128i*>(masks.m[k][1])))),
          _mm_shuffle_epi8(p2, _mm_load_si128(reinterpret_cast<const __m128i*>(masks.m[k][2]))));
      // Three stores of 16 bytes cover exactly the 48 bytes of these sixteen pixels, so nothing is
      // written past the row.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 3 * x + 16 * k), v);
    }
  }
  return x;
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

}  // namespace

void CGBitmap::Fill24bits(CGZoomBuffer* zoom, POINT at, const Block& b) {
  const unsigned char* r = zoom->GetRedData();
  const unsigned char* g = zoom->GetGreenData();
  const unsigned char* bl = zoom->GetBlueData();
  // Needs all three planes; a buffer lacking one of them leaves the bitmap as it is.
  if (!r || !g || !bl) return;
  const int zw = zoom->GetWidth();
  if (m_nDepth == 24) {
    // Block rows interlaced bottom-up into the picture (first and third bytes swapped for B, G, R).
    const int64_t off = static_cast<int64_t>(b.sy) * zw + b.sx;
    const bool shuffles = HasSsse3();
    for (int i = 0; i < b.h; ++i) {
      unsigned char* d = PictureRow(at.y + i) + static_cast<int64_t>(at.x) * 3;
      const int64_t o = off + static_cast<int64_t>(i) * zw;
      // The byte order is set by the order in which the planes are passed: blue first for BGR, red
      // first otherwise. The scalar loop finishes the row in the same order.
      int x = shuffles ? (m_bBGR ? InterleaveRowSsse3(bl + o, g + o, r + o, d, b.w)
                                 : InterleaveRowSsse3(r + o, g + o, bl + o, d, b.w))
                       : 0;
      for (; x < b.w; ++x) {
        const unsigned char R = r[o + x], G = g[o + x], B = bl[o + x];
        d[3 * x] = m_bBGR ? B : R;
        d[3 * x + 1] = G;
        d[3 * x + 2] = m_bBGR ? R : B;
      }
    }
    return;
  }
  // An 8-bit target gets the grey as the sum of three table values, one per channel.
  const double* tr = CGLUT::GetRed2GSBuffer();
  const double* tg = CGLUT::GetGreen2GSBuffer();
  const double* tb = CGLUT::GetBlue2GSBuffer();
  for (int i = 0; i < b.h; ++i) {
    unsigned char* d = PictureRow(at.y + i) + at.x;
    const int64_t o = static_cast<int64_t>(b.sy + i) * zw + b.sx;
    for (int x = 0; x < b.w; ++x) {
      const int grey = static_cast<int>(tr[r[o + x]] + (tg[g[o + x]] + tb[bl[o + x]]));
      // The sum is truncated, not rounded, and limited to 255 so that an excess cannot wrap round
      // to a dark value.
      d[x] = static_cast<unsigned char>(std::min(grey, 255));
    }
  }
}

// Copies rows byte for byte without looking at m_bBGR, so the source must already have the channel
// order wanted in the bitmap.
void CGBitmap::FillPacked24bits(CGZoomBuffer* zoom, POINT at, const Block& b) {
  const unsigned char* src = zoom->GetData();
  if (!src || m_nDepth != 24) return;
  const int zw = zoom->GetWidth();
  for (int i = 0; i < b.h; ++i)
    std::memcpy(PictureRow(at.y + i) + static_cast<int64_t>(at.x) * 3,
                src + (static_cast<int64_t>(b.sy + i) * zw + b.sx) * 3, static_cast<size_t>(b.w) * 3);
}

void CGBitmap::FillOverlays(CGZoomBuffer* overlay, POINT at, const Block& b) {
  const unsigned char* m = overlay->GetData();
  if (!m || overlay->GetDepth() != 8) return;
  // From a zoom of 1.0 upwards a mask sample must be at least 64 to be drawn; below that, any
  // non-zero sample counts.
  const int threshold = overlay->m_dZoomX >= 1.0 ? 63 : 0;
  const unsigned long c = g_rgbDicomOverlayColor.load();
  // The highest of the three colour bytes is stored first in memory: 0xFF8000 writes 255, 128, 0.
  const unsigned char c0 = (c >> 16) & 0xFF, c1 = (c >> 8) & 0xFF, c2 = c & 0xFF;
  const int ow = overlay->GetWidth();
  for (int i = 0; i < b.h; ++i) {
    const unsigned char* s = m + static_cast<int64_t>(b.sy + i) * ow + b.sx;
    unsigned char* d = PictureRow(at.y + i) + static_cast<int64_t>(at.x) * m_nBytesPerPixel;
    for (int x = 0; x < b.w; ++x) {
      if (s[x] <= threshold) continue;
      if (m_nBytesPerPixel == 1) {
        // A grey bitmap cannot show the overlay colour, so the marks are white.
        d[x] = 255;
      } else {
        d[3 * x] = c0;
        d[3 * x + 1] = c1;
        d[3 * x + 2] = c2;
      }
    }
  }
}

// Dispatches on the source depth of the table and checks that the zoom buffer matches it. A
// mismatch draws nothing and is not reported.
void CGBitmap::FillAny(CGZoomBuffer* zoom, POINT at, CGLUT* lut, const Block& b) {
  switch (lut->GetSrcDepth()) {
    case 8:
      if (zoom->GetDepth() == 8) Fill8bits(zoom, at, lut->GetLutBuffer(), b);
      break;
    case 10:
    case 12:
    case 14:
    case 16:
      // A 16-bit sample can take any of 65536 values, so a shorter table would be read past its
      // end.
      if (zoom->GetBytesPerPixel() == 2 && lut->GetLutSize() == 65536) Fill16bits(zoom, at, lut->GetLutBuffer(), lut->GetRamp(), b);
      break;
    case 24:
      // Interleaved colour is copied directly; planar colour, and all colour for grey output, goes
      // through the plane version, which needs the three planes.
      if (zoom->IsColor() && !zoom->IsPlanar() && !m_bGrayOutput)
        FillPacked24bits(zoom, at, b);
      else if (zoom->IsColor())
        Fill24bits(zoom, at, b);
      break;
    default:
      break;
  }
}

void CGBitmap::FillBitmap(CGZoomBuffer* zoom, POINT at, CGLUT* lut, CGZoomBuffer* overlay, bool clear) {
  if (!zoom || !lut || !m_pBits) return;
  // Colour sources force the depth to 8 or 24 before drawing. A change reallocates and can fail,
  // hence the second test of m_pBits below.
  if (lut->GetSrcDepth() == 24) SetSize(m_nWidth, m_nHeight, m_bGrayOutput ? 8 : 24, m_bGrayOutput, m_nOffsetX, m_nOffsetY);
  if (!m_pBits) return;
  if (clear) Clear();
  const Block b{0, 0, zoom->GetWidth(), zoom->GetHeight()};
  // This test follows the clear, so a block that does not fit leaves an empty background.
  if (!BlockFits(b, at)) return;
  FillAny(zoom, at, lut, b);
  // The same block coordinates index both buffers, so an overlay of another size is skipped.
  if (overlay && overlay->GetWidth() == zoom->GetWidth() && overlay->GetHeight() == zoom->GetHeight())
    FillOverlays(overlay, at, b);
}

void CGBitmap::FillBitmapEx(CGZoomBuffer* zoom, POINT at, CGLUT* lut, CRect* clip, CGZoomBuffer* overlay1,
                            CGZoomBuffer* overlay2, bool clear) {
  if (!zoom || !lut || !m_pBits) return;
  if (lut->GetSrcDepth() == 24) SetSize(m_nWidth, m_nHeight, m_bGrayOutput ? 8 : 24, m_bGrayOutput, m_nOffsetX, m_nOffsetY);
  if (!m_pBits) return;
  if (clear) {
    // With a clip rectangle the area inside it is not cleared; it keeps its old content until the
    // fill writes over it.
    if (clip)
      ClearBorder(*clip);
    else
      Clear();
  }
  Block b{0, 0, zoom->GetWidth(), zoom->GetHeight()};
  if (clip) {
    // The clip rectangle, in zoom-buffer pixels, limited to the zoom buffer.
    const int l = std::clamp<int>(clip->left, 0, zoom->GetWidth()), t = std::clamp<int>(clip->top, 0, zoom->GetHeight());
    // Using l and t as lower limits keeps width and height from going negative; a reversed
    // rectangle becomes an empty block. In a 512-wide buffer a clip from 500 to 600 gives l = 500,
    // r = 512 and 12 columns.
    const int r = std::clamp<int>(clip->right, l, zoom->GetWidth()), btm = std::clamp<int>(clip->bottom, t, zoom->GetHeight());
    b = Block{l, t, r - l, btm - t};
  }
  if (!BlockFits(b, at)) return;
  // The corner of the clipped block lands at the given point, so the point refers to the clip's
  // corner and not to that of the zoom buffer.
  FillAny(zoom, at, lut, b);
  for (CGZoomBuffer* ov : {overlay1, overlay2})
    if (ov && ov->IsAllocate() && ov->GetWidth() == zoom->GetWidth() && ov->GetHeight() == zoom->GetHeight())
      FillOverlays(ov, at, b);
}

bool CGBitmap::Draw(HDC dc, int x, int y) {
  if (!dc || !m_hDC) return false;
  // With a border of 5 and no offset, drawing at x = 100 puts the bitmap's edge at 95 and the
  // inner picture at 100. Starting the source at m_nExtraLine keeps the extra lines off the
  // screen.
  return BitBlt(dc, x + m_nOffsetX - m_nInternalBorder, y + m_nOffsetY - m_nInternalBorder, m_nWidth, m_nHeight, m_hDC,
                0, m_nExtraLine, SRCCOPY) != 0;
}

void CGBitmap::DrawStretch(HDC dc, int x, int y, int width, int height) {
  if (!dc || !m_hDC) return;
  // The stretch mode belongs to the caller's context, so the former one is put back after the
  // blit.
  const int old = SetStretchBltMode(dc, HALFTONE);
  StretchBlt(dc, x + m_nOffsetX - m_nInternalBorder, y + m_nOffsetY - m_nInternalBorder, width, height, m_hDC, 0,
             m_nExtraLine, m_nWidth, m_nHeight, SRCCOPY);
  if (old) SetStretchBltMode(dc, old);
}

// Reverses the order of the lines, turning the picture upside down; the columns stay where they
// are. The copy is needed because lines would otherwise be overwritten before they are read.
void CGBitmap::FlipHorizontal() {
  if (!m_pBits || m_nHeight <= 0) return;
  std::vector<unsigned char> copy(m_pBits, m_pBits + static_cast<size_t>(m_nHeight) * m_nBytesPerLine);
  for (int r = 0; r < m_nHeight; ++r)
    std::memcpy(m_pBits + static_cast<int64_t>(r) * m_nBytesPerLine,
                copy.data() + static_cast<int64_t>(m_nHeight - 1 - r) * m_nBytesPerLine, static_cast<size_t>(m_nBytesPerLine));
}

// Turns bottom-up B, G, R lines into top-down R, G, B in place. The header is not changed, so Draw
// would then show the picture inverted; a second call restores the former state.
void CGBitmap::DIB2RGB() {
  if (!m_pBits) return;
  FlipHorizontal();
  if (m_nBytesPerPixel != 3) return;
  for (int r = 0; r < m_nHeight; ++r) {
    unsigned char* p = m_pBits + static_cast<int64_t>(r) * m_nBytesPerLine;
    for (int x = 0; x < m_nWidth; ++x) std::swap(p[3 * x], p[3 * x + 2]);
  }
}

// Lines come out in memory order, so the lowest picture line is first unless DIB2RGB ran before.
// The caller owns the array and releases it with delete[]. At 101 x 50 and 24 bits it has 15150
// bytes instead of 15200.
unsigned char* CGBitmap::GetCopyOfDataWithoutPadding() const {
  if (!m_pBits || m_nWidth <= 0 || m_nHeight <= 0) return nullptr;
  const size_t row = static_cast<size_t>(m_nWidth) * m_nBytesPerPixel;
  unsigned char* out = new (std::nothrow) unsigned char[row * m_nHeight];
  if (!out) return nullptr;
  for (int r = 0; r < m_nHeight; ++r)
    std::memcpy(out + r * row, m_pBits + static_cast<int64_t>(r) * m_nBytesPerLine, row);
  return out;
}

// Failures are thrown inside the try block and end up as text in m_strLastError with a result of
// false, so callers need no handler of their own. A null path takes the same route as a file that
// cannot be opened.
bool CGBitmap::SaveJpeg(const char* path, int quality) {
  FILE* file = path ? std::fopen(path, "wb") : nullptr;
  try {
    if (!file) {
      const std::string dashes(91, '-');
      char middle[160];
      std::snprintf(middle, sizeof middle,
                    "\r\n**************** ERROR - Could not Create file. GetLastError returned: %d **************** \r\n",
                    errno);
      throw CImageBankException("\r\n" + dashes + middle + dashes + "\r\n");
    }
    if (!m_pBits) throw CImageBankException("erreur dans la fonction GetData()");
    const BITMAPINFOHEADER* h = GetBitmapInfoHeader();
    // Size and depth come from the DIB header, so the height includes any extra lines.
    const OFCondition st =
        ibdcm::encodeBitmapToFile(file, static_cast<uint16_t>(h->biWidth), static_cast<uint16_t>(h->biHeight),
                                  static_cast<uint8_t>(h->biBitCount), m_pBits, quality);
    if (st.bad()) {
      char text[512];
      std::snprintf(text, sizeof text, "l_DJCompressIJG8Bit.encode(%s,%u,%u,%u,%p,%d)", path,
                    static_cast<unsigned>(h->biWidth), static_cast<unsigned>(h->biHeight),
                    static_cast<unsigned>(h->biBitCount), static_cast<void*>(m_pBits), quality);
      throw CImageBankException(text);
    }
    std::fclose(file);
    return true;
  } catch (const CImageBankException& e) {
    m_strLastError = std::string(e.what()) + "(fction CGBitmap::SaveJpeg)";
  } catch (...) {
    m_strLastError = "Erreur ImageBank::CGBitmap::SaveJpeg : Erreur Inconnue";
  }
  // Reached only after a failure; the success path has already closed the file and returned.
  if (file) std::fclose(file);
  return false;
}

// On success the caller receives the encoded bytes and must release them with delete[]. On failure
// data and length keep their previous values.
bool CGBitmap::CreateJpeg(char*& data, int& length, int quality) {
  try {
    if (!m_pBits) return false;
    const BITMAPINFOHEADER* h = GetBitmapInfoHeader();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // The length is handed out as an int, so a result above INT32_MAX is freed and refused.
    if (!ibdcm::encodeBitmapToMemory(static_cast<uint16_t>(h->biWidth), static_cast<uint16_t>(h->biHeight),
                                     static_cast<uint8_t>(h->biBitCount), m_pBits, quality, out, size) ||
        size > INT32_MAX) {
      delete[] out;
      return false;
    }
    data = reinterpret_cast<char*>(out);
    length = static_cast<int>(size);
    return true;
  } catch (...) {
    return false;
  }
}
