// Zoom buffer: bilinear resampling at the buffer's depth, quarter turns and mirrors.
#include <imagebank/CGZoomBuffer.h>

#include <imagebank/CGDicomLut.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Maps an interpolated value through a LUT whose first mapped value is `first`; values
// outside the table take its first or last entry, as DICOM LUTs do.
template <typename T>
T MapThrough(const CGDicomLut* lut, int value) {
  // The index is relative to the table's first mapped value: with a first entry of 100 and 256
  // entries, value 90 lands on index 0, value 150 on index 50 and value 400 on index 255. The
  // clamp needs at least one entry, since its upper bound may not fall below zero.
  const int i = std::clamp(value - lut->GetFirstEntry(), 0, lut->GetNumberOfEntry() - 1);
  return static_cast<T>(lut->GetEntry(i));
}

// Bilinear zoom of one plane of samples T into dst (dw × dh), per the buffer's rules.
template <typename T>
void ZoomPlane(const T* src, int rowLength, int availW, int availH, T* dst, int dw, int dh, double zx, double zy,
               const CGDicomLut* lut) {
  // Source columns and weights are the same for each output row, so they are worked out once. At
  // zx = 2, x = 3 gives sx = 1.5, so columns 1 and 2 are mixed half and half.
  std::vector<int> x0s(dw), x1s(dw);
  std::vector<double> fxs(dw);
  for (int x = 0; x < dw; ++x) {
    const double sx = x / zx;
    int x0 = static_cast<int>(sx);
    const double fx = sx - x0;
    // The fraction is taken before this clamp. Past the last source column x0 and x1 become equal,
    // so the weight no longer matters and the edge sample is repeated.
    x0 = std::min(x0, availW - 1);
    x0s[x] = x0;
    x1s[x] = std::min(x0 + 1, availW - 1);
    fxs[x] = fx;
  }
  // Two interpolated source rows kept from one output row to the next.
  std::vector<double> row0(dw), row1(dw);
  // -1 cannot equal a source row, so the first output row loads both caches.
  int cached0 = -1, cached1 = -1;
  auto interpolateRow = [&](int sy, std::vector<double>& out) {
    const T* r = src + static_cast<int64_t>(sy) * rowLength;
    for (int x = 0; x < dw; ++x) out[x] = (1 - fxs[x]) * r[x0s[x]] + fxs[x] * r[x1s[x]];
  };
  for (int y = 0; y < dh; ++y) {
    const double sy = y / zy;
    int y0 = static_cast<int>(sy);
    const double fy = sy - y0;
    y0 = std::min(y0, availH - 1);
    const int y1 = std::min(y0 + 1, availH - 1);
    // Enlarging reuses rows. At zy = 2, output rows 0 and 1 both mix source rows 0 and 1; at
    // output row 2, y0 = 1 is already held as the lower row, so the buffers are swapped and just
    // row 2 has to be interpolated.
    if (y0 != cached0) {
      if (y0 == cached1) {
        std::swap(row0, row1);
        cached0 = cached1;
        // After the swap row1 holds the old upper row, so its index is voided to force the reload
        // below.
        cached1 = -1;
      } else {
        interpolateRow(y0, row0);
        cached0 = y0;
      }
    }
    if (y1 != cached1) {
      interpolateRow(y1, row1);
      cached1 = y1;
    }
    T* out = dst + static_cast<int64_t>(y) * dw;
    for (int x = 0; x < dw; ++x) {
      // The cast truncates toward zero, so 99.9 becomes 99 and -1.5 becomes -1. The LUT is applied
      // after interpolation, not to the source samples.
      const int v = static_cast<int>((1 - fy) * row0[x] + fy * row1[x]);
      out[x] = lut ? MapThrough<T>(lut, v) : static_cast<T>(v);
    }
  }
}

// Copies samples 1:1 from src, which already points at the rectangle's first sample, and zeroes
// the part of dst the copy doesn't reach.
template <typename T>
void CopyPlane(const T* src, int rowLength, int availW, int availH, T* dst, int dw, int dh, RECT from) {
  // The smallest of the three widths wins: a 512-wide buffer with a 300-wide rectangle on a large
  // source copies 300 samples a row and clears 212.
  const int cols = std::min({dw, static_cast<int>(std::abs(from.right - from.left)), availW});
  const int rows = std::min({dh, static_cast<int>(std::abs(from.bottom - from.top)), availH});
  // Only what the copy leaves is cleared: the rest of each row and the rows below.
  for (int y = 0; y < rows; ++y) {
    T* row = dst + static_cast<int64_t>(y) * dw;
    std::memcpy(row, src + static_cast<int64_t>(y) * rowLength, sizeof(T) * cols);
    if (cols < dw) std::memset(row + cols, 0, sizeof(T) * static_cast<size_t>(dw - cols));
  }
  if (rows < dh) std::memset(dst + static_cast<int64_t>(rows) * dw, 0, sizeof(T) * static_cast<size_t>(dw) * (dh - rows));
}

// Picks the plain copy at factor 1 without a LUT, otherwise interpolation. The rectangle's right
// and bottom edges limit just the copy; ZoomPlane samples on up to the source's edge.
template <typename T>
void ZoomOrCopy(const T* src, int rowLength, int availW, int availH, T* dst, int dw, int dh, RECT from, double zx,
                double zy, const CGDicomLut* lut) {
  // A LUT forces the interpolating path even at factor 1, because CopyPlane does no mapping.
  if (zx == 1.0 && zy == 1.0 && !lut) {
    CopyPlane(src, rowLength, availW, availH, dst, dw, dh, from);
  } else {
    std::memset(dst, 0, sizeof(T) * static_cast<size_t>(dw) * dh);
    ZoomPlane(src, rowLength, availW, availH, dst, dw, dh, zx, zy, lut);
  }
}

}  // namespace

// Redraws the whole buffer from the source, starting at the rectangle's top left corner. Sample
// type and plane layout follow the buffer's depth, so the source must be stored the same way.
void CGZoomBuffer::Zoom(unsigned char* source, int sourceWidth, int sourceHeight, RECT from, double zoomX, double zoomY,
                        CGDicomLut* lut) {
  // Sources under 8 samples in either direction are ignored; buffer and stored factors stay as
  // they were.
  if (!source || sourceWidth < 8 || sourceHeight < 8 || zoomX < 0 || zoomY < 0) return;
  // A vertical factor of zero means the same factor as horizontally.
  if (zoomY == 0) zoomY = zoomX;
  if (zoomX == 0) return;  // no finite sampling step
  // The factors are kept because ZoomUC later draws with them. They are stored before the
  // rectangle is checked, so a rejected rectangle still changes them.
  m_dZoomX = zoomX;
  m_dZoomY = zoomY;
  const int availW = sourceWidth - from.left, availH = sourceHeight - from.top;
  if (from.left < 0 || from.top < 0 || availW <= 0 || availH <= 0 || !IsAllocate()) return;
  // A LUT is used only when it holds a table of the buffer's size class.
  const CGDicomLut* useLut = nullptr;
  if (lut && lut->HasLut()) {
    // A table of the other size class is ignored, and the samples are then written unmapped.
    const bool small = lut->GetNumberOfEntry() <= 256 && lut->GetNumberOfBits() <= 8;
    if ((m_nDepth == 8 && small) || (m_nDepth > 8 && m_nDepth <= 16 && lut->GetNumberOfBits() > 8)) useLut = lut;
  }
  // Counted in samples, not bytes: the 16-bit cases cast the pointer before adding it, so it
  // advances two bytes a sample.
  const int64_t origin = static_cast<int64_t>(from.top) * sourceWidth + from.left;
  switch (m_nDepth) {
    case 8:
      ZoomOrCopy(source + origin, sourceWidth, availW, availH, m_pData, m_nWidth, m_nHeight, from, zoomX, zoomY,
                 useLut);
      break;
    case 10:
    case 12:
    case 14:
    case 16:
      // Signedness matters because values are mixed: the signed samples -1 and 1 average to 0,
      // while the same bits read as 65535 and 1 would average to 32768.
      if (m_bSigned)
        ZoomOrCopy(reinterpret_cast<const int16_t*>(source) + origin, sourceWidth, availW, availH,
                   reinterpret_cast<int16_t*>(m_pData), m_nWidth, m_nHeight, from, zoomX, zoomY, useLut);
      else
        ZoomOrCopy(reinterpret_cast<const uint16_t*>(source) + origin, sourceWidth, availW, availH,
                   reinterpret_cast<uint16_t*>(m_pData), m_nWidth, m_nHeight, from, zoomX, zoomY, useLut);
      break;
    case 24: {
      if (m_bInterlaced) return;
      // For colour, source is an array of three plane pointers in the order red, green, blue, not
      // pixel data. Planes are drawn without a LUT.
      unsigned char** planes = reinterpret_cast<unsigned char**>(source);
      unsigned char* dst[3] = {m_pRed, m_pGreen, m_pBlue};
      for (int i = 0; i < 3; ++i)
        ZoomOrCopy(planes[i] + origin, sourceWidth, availW, availH, dst[i], m_nWidth, m_nHeight, from, zoomX, zoomY,
                   nullptr);
      break;
    }
    default:
      break;
  }
}

namespace {
// Nearest sample of one plane: output (x, y) takes S[floor(y / zy)][floor(x / zx)]; what
// falls beyond the rectangle or the source is cleared, as the 1:1 copy leaves it.
template <typename T>
void NearestPlane(const T* src, int rowLength, int maxX, int maxY, T* dst, int dw, int dh, double zx, double zy) {
  for (int y = 0; y < dh; ++y) {
    // At zy = 2, output row 5 takes source row 2; at zy = 0.5, output row 3 takes source row 6.
    const int sy = static_cast<int>(std::floor(y / zy));
    T* out = dst + static_cast<int64_t>(y) * dw;
    if (sy > maxY) {
      std::memset(out, 0, sizeof(T) * static_cast<size_t>(dw));
      continue;
    }
    const T* in = src + static_cast<int64_t>(sy) * rowLength;
    for (int x = 0; x < dw; ++x) {
      const int sx = static_cast<int>(std::floor(x / zx));
      out[x] = sx > maxX ? T(0) : in[sx];
    }
  }
}
}  // namespace

// Redraws the buffer by picking single samples, so no new values arise. Unlike Zoom it reports
// whether it drew, takes no LUT, accepts sources under 8 samples and honours the rectangle's right
// and bottom edges.
bool CGZoomBuffer::ZoomNearest(unsigned char* source, int sourceWidth, int sourceHeight, RECT from, double zoomX,
                               double zoomY) {
  // Written as a negated test so that a NaN factor is rejected too.
  if (!source || sourceWidth <= 0 || sourceHeight <= 0 || !(zoomX > 0) || zoomY < 0 || !IsAllocate()) return false;
  if (zoomY == 0) zoomY = zoomX;
  const int availW = sourceWidth - from.left, availH = sourceHeight - from.top;
  if (from.left < 0 || from.top < 0 || availW <= 0 || availH <= 0 || from.right <= from.left || from.bottom <= from.top)
    return false;
  m_dZoomX = zoomX;
  m_dZoomY = zoomY;
  // Last usable column counted from the rectangle's left edge. With left 10, right 50 and a
  // 40-wide source, 30 columns remain and maxX is 29.
  const int maxX = std::min<int>(from.right - from.left, availW) - 1;
  const int maxY = std::min<int>(from.bottom - from.top, availH) - 1;
  const int64_t origin = static_cast<int64_t>(from.top) * sourceWidth + from.left;
  switch (m_nDepth) {
    case 8:
      NearestPlane(source + origin, sourceWidth, maxX, maxY, m_pData, m_nWidth, m_nHeight, zoomX, zoomY);
      return true;
    case 10:
    case 12:
    case 14:
    case 16:
      // Unsigned samples serve signed buffers too, since bit patterns are copied unchanged and
      // zero is the same in both.
      NearestPlane(reinterpret_cast<const uint16_t*>(source) + origin, sourceWidth, maxX, maxY,
                   reinterpret_cast<uint16_t*>(m_pData), m_nWidth, m_nHeight, zoomX, zoomY);
      return true;
    case 24: {
      if (m_bInterlaced) return false;
      unsigned char** planes = reinterpret_cast<unsigned char**>(source);
      unsigned char* dst[3] = {m_pRed, m_pGreen, m_pBlue};
      for (int i = 0; i < 3; ++i) {
        if (!planes[i] || !dst[i]) return false;
        NearestPlane(planes[i] + origin, sourceWidth, maxX, maxY, dst[i], m_nWidth, m_nHeight, zoomX, zoomY);
      }
      return true;
    }
    default:
      return false;
  }
}

// Draws at factor 1, which also resets the stored factors once the drawing method accepts its
// input. After Zoom, true means no more than that a source was given, because Zoom returns
// nothing.
bool CGZoomBuffer::Fill(int sourceWidth, int sourceHeight, unsigned char* source, RECT from) {
  if (!source) return false;
  if (!ZoomsSource(sourceWidth, sourceHeight)) return ZoomNearest(source, sourceWidth, sourceHeight, from, 1.0, 1.0);
  Zoom(source, sourceWidth, sourceHeight, from, 1.0, 1.0);
  return true;
}

// 8-bit zoom with the stored factors: nearest sample when not enlarging vertically.
void CGZoomBuffer::ZoomUC(unsigned char* source, int sourceWidth, int sourceHeight, RECT from) {
  if (!source || !m_pData || m_nDepth != 8 || m_dZoomX <= 0 || m_dZoomY <= 0) return;
  const int availW = sourceWidth - from.left, availH = sourceHeight - from.top;
  if (availW <= 0 || availH <= 0) return;
  const unsigned char* s = source + static_cast<int64_t>(from.top) * sourceWidth + from.left;
  // The vertical factor alone chooses the method; above 1 both directions are interpolated.
  if (m_dZoomY > 1.0) {
    ZoomPlane(s, sourceWidth, availW, availH, m_pData, m_nWidth, m_nHeight, m_dZoomX, m_dZoomY, nullptr);
    return;
  }
  const int maxX = std::min<int>(from.right - from.left, availW - 1), maxY = std::min<int>(from.bottom - from.top, availH - 1);
  for (int y = 0; y < m_nHeight; ++y) {
    // Rows past the limit repeat the last one here, where NearestPlane would clear them.
    const int sy = std::min(static_cast<int>(std::floor(y / m_dZoomY)), maxY);
    for (int x = 0; x < m_nWidth; ++x) {
      const int sx = std::min(static_cast<int>(std::floor(x / m_dZoomX)), maxX);
      m_pData[static_cast<int64_t>(y) * m_nWidth + x] = s[static_cast<int64_t>(sy) * sourceWidth + sx];
    }
  }
}

namespace {
// One plane of w × h pixels of `size` bytes, turned or mirrored through a copy.
bool TransformPlane(unsigned char* pixels, int w, int h, int size, int turn) {
  const size_t bytes = static_cast<size_t>(w) * h * size;
  // Targets overlap pixels not yet moved, so reading goes through the copy.
  std::vector<unsigned char> copy(pixels, pixels + bytes);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int64_t to;
      // Turning a 3 × 2 plane right sends pixel (0, 0) to index 1, the top right corner of the
      // result, which is 2 wide.
      switch (turn) {
        case 0: to = static_cast<int64_t>(x) * h + (h - 1 - y); break;         // right: (h-1-y, x), width h
        case 1: to = static_cast<int64_t>(w - 1 - x) * h + y; break;           // left: (y, w-1-x), width h
        case 2: to = static_cast<int64_t>(h - 1 - y) * w + x; break;           // rows reversed
        default: to = static_cast<int64_t>(y) * w + (w - 1 - x); break;        // columns reversed
      }
      std::memcpy(pixels + to * size, copy.data() + (static_cast<int64_t>(y) * w + x) * size, size);
    }
  return true;
}
}  // namespace

void CGZoomBuffer::Transform(Turn turn) {
  if (!IsAllocate() || m_nWidth <= 0 || m_nHeight <= 0) return;
  // The enumerator's number is used directly as TransformPlane's case, so renumbering Turn would
  // change which turn is done.
  const int t = static_cast<int>(turn);
  if (m_bColor && !m_bInterlaced) {
    for (unsigned char* p : {m_pRed, m_pGreen, m_pBlue}) TransformPlane(p, m_nWidth, m_nHeight, 1, t);
  } else {
    TransformPlane(m_pData, m_nWidth, m_nHeight, m_nBytesPerPixel, t);
  }
  // The size changes after the pixels have moved, because TransformPlane needs the width and
  // height from before the turn.
  if (turn == Turn::Right || turn == Turn::Left) RotateSize();
}

void CGZoomBuffer::RotateRight() { Transform(Turn::Right); }
void CGZoomBuffer::RotateLeft() { Transform(Turn::Left); }
// "Horizontal" means about the horizontal axis: the row order is reversed, so top and bottom
// change places.
void CGZoomBuffer::FlipHorizontal() { Transform(Turn::FlipRows); }
void CGZoomBuffer::FlipVertical() { Transform(Turn::FlipColumns); }
// The packed variants work on a caller's block of width × height × 3 bytes without row padding.
// They use the buffer's current size and leave it unchanged, so a quarter turn here must come
// before the buffer's own.
void CGZoomBuffer::RotateRightPacked(unsigned char* p) { if (p) TransformPlane(p, m_nWidth, m_nHeight, 3, 0); }
void CGZoomBuffer::RotateLeftPacked(unsigned char* p) { if (p) TransformPlane(p, m_nWidth, m_nHeight, 3, 1); }
void CGZoomBuffer::FlipHorizontalPacked(unsigned char* p) { if (p) TransformPlane(p, m_nWidth, m_nHeight, 3, 2); }
void CGZoomBuffer::FlipVerticalPacked(unsigned char* p) { if (p) TransformPlane(p, m_nWidth, m_nHeight, 3, 3); }
