// The 2D warps of the shear-warp factorisation. Positions step in 14.18 fixed point;
// a row-bounds table built from the valid source area replaces per-pixel range tests.
#include <rastercore/TI_PlaneRoutines.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_ShearZoom.h>
#include <rastercore/TI_Vec.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// One pixel is 2^18, so a signed 32-bit position covers -8192 up to just below 8192. For 2.5 the
// value is 655360: shifting by 18 gives pixel 2, and the next 15 bits give 16384, half of 32768.
constexpr float kFix = 262144.0f;

int32_t ToFix(float v) { return static_cast<int32_t>(v * kFix); }

// Output-pixel row bounds of the source area lo ≤ x ≤ w − hiX, lo ≤ y ≤ h − hiY carried
// into output coordinates by F (source to output).
std::vector<short> WarpBounds(const TI_Mat& F, float w, float h, float lo, float hiX, float hiY, int dw,
                              int dh) {
  std::vector<short> b(2 * static_cast<size_t>(std::max(dh, 1)));
  // Each plane is zero or negative on the valid side; the first, for example, reads -x + lo <= 0.
  const TI_3Vec planes[4] = {TI_3Vec(-1.0f, 0.0f, 0.0f, lo), TI_3Vec(1.0f, 0.0f, 0.0f, -(w - hiX)),
                             TI_3Vec(0.0f, -1.0f, 0.0f, lo), TI_3Vec(0.0f, 1.0f, 0.0f, -(h - hiY))};
  for (int i = 0; i < 4; ++i) {
    TI_3Vec p = planes[i].PlaneTransform(F);
    TI_ClipBounds(b.data(), dw, dh, p.Ptr(), i == 0);
  }
  return b;
}

// Fixed-point origin and steps of an output-to-source map; half subtracts the half
// pixel so that source pixel centres fall on whole numbers.
struct Stepper {
  // Unsigned values make wrap-around well defined, so a negative step can simply be added as its
  // two's complement.
  uint32_t ox, oy, cx, cy, rx, ry;
  Stepper(const TI_Mat& map, bool half) {
    // Starts from the centre of output pixel (0, 0).
    TI_3Vec o = TI_3Vec(0.5f, 0.5f, 0.0f) * map;
    if (half) {
      o.x -= 0.5f;
      o.y -= 0.5f;
    }
    ox = static_cast<uint32_t>(ToFix(o.x));
    oy = static_cast<uint32_t>(ToFix(o.y));
    cx = static_cast<uint32_t>(ToFix(map.m0));
    cy = static_cast<uint32_t>(ToFix(map.m1));
    rx = static_cast<uint32_t>(ToFix(map.m4));
    ry = static_cast<uint32_t>(ToFix(map.m5));
  }
  void At(int x, int y, uint32_t* u, uint32_t* v) const {
    *u = ox + static_cast<uint32_t>(y) * rx + static_cast<uint32_t>(x) * cx;
    *v = oy + static_cast<uint32_t>(y) * ry + static_cast<uint32_t>(x) * cy;
  }
  // Narrows [first, last] so that both ends (and so every pixel between, the position
  // being linear) read source pixels ix ≤ maxX, iy ≤ maxY: guards the float bounds
  // against rounding at the very edge.
  void Tighten(int y, int* first, int* last, uint32_t maxX, uint32_t maxY) const {
    // A position from At equals the one reached by repeated adding of cx and cy, since both are
    // exact modulo 2^32. The ends tested here are therefore precisely the positions the pixel
    // loops read.
    auto ok = [&](int x) {
      uint32_t u, v;
      At(x, y, &u, &v);
      return (u >> 18) <= maxX && (v >> 18) <= maxY && static_cast<int32_t>(u) >= 0 &&
             static_cast<int32_t>(v) >= 0;
    };
    while (*first <= *last && !ok(*first)) ++*first;
    while (*last >= *first && !ok(*last)) --*last;
  }
};

// Bilinear with 15-bit fractions, in x then in y: equal neighbours give their value
// exactly (the background stays the background up to the volume's edge).
inline short Bilinear16(const short* s, int stride, uint32_t u, uint32_t v) {
  // Also reads the pixel to the right and the row below, so ix and iy must stop one short of the
  // last column and row. The largest product, 65535 * 32767, still fits a signed 32-bit value.
  const int ix = static_cast<int>(u >> 18), iy = static_cast<int>(v >> 18);
  const int fx = static_cast<int>((u >> 3) & 0x7FFF), fy = static_cast<int>((v >> 3) & 0x7FFF);
  const short* p = s + static_cast<ptrdiff_t>(iy) * stride + ix;
  const int top = p[0] + (((p[1] - p[0]) * fx) >> 15);
  const int bottom = p[stride] + (((p[stride + 1] - p[stride]) * fx) >> 15);
  return static_cast<short>(top + (((bottom - top) * fy) >> 15));
}

// One colour channel, bilinear with 15-bit fractions; c00..c11 unsigned 16-bit.
inline int Bilinear15(int c00, int c10, int c01, int c11, int fx, int fy) {
  const int top = c00 + (((c10 - c00) * fx) >> 15);
  const int bottom = c01 + (((c11 - c01) * fx) >> 15);
  return top + (((bottom - top) * fy) >> 15);
}

// Shared body of the two bilinear colour warps: dst 32-bit (all four channels) or
// 24-bit (channels 1..3), rows bottom first, bands of 32 rows.
void LinRGBAWarp(TI_Raster* src, TI_Raster* dst, const TI_Mat& map, bool to32, float margin, bool scatter) {
  // The source width counts 16-bit channels, four to a pixel.
  const int sw = src->width / 4, sh = src->height;
  const int dw = dst->width, dh = dst->height;
  if (dw <= 0 || dh <= 0) return;
  const int dLine = dst->GetLineBytes();
  unsigned char* dBase = static_cast<unsigned char*>(dst->data);
  // Interpolation needs two pixels each way; a smaller source gives an all-zero image.
  if (sw < 2 || sh < 2) {
    for (int y = 0; y < dh; ++y) std::memset(dBase + static_cast<size_t>(y) * dLine, 0, dLine);
    return;
  }
  const uint16_t* s = static_cast<const uint16_t*>(src->data);
  const int sStride = src->GetLineBytes() / 2;
  const std::vector<short> bounds =
      WarpBounds(map.Inv(), static_cast<float>(sw), static_cast<float>(sh), margin, margin, margin, dw, dh);
  const Stepper st(map, true);
  const int bands = (dh + 31) / 32;
  const int B = to32 ? 4 : 3;
#pragma omp parallel for schedule(static)
  for (int i = 0; i < bands; ++i) {
    // Scattering spreads neighbouring bands over the threads: 10 bands are visited as 0, 3, 6, 9,
    // 2 and so on. 9973 is prime, so with fewer bands than that each is taken exactly once and no
    // two threads write the same rows.
    const int band = scatter ? static_cast<int>((static_cast<long long>(i) * 9973) % bands) : i;
    const int y0 = band * 32, y1 = std::min(dh, y0 + 32);
    for (int y = y0; y < y1; ++y) {
      unsigned char* d = dBase + static_cast<size_t>(dh - 1 - y) * dLine;
      int first = bounds[2 * y], last = bounds[2 * y + 1];
      if (first < 0) first = 0;
      if (last > dw - 1) last = dw - 1;
      st.Tighten(y, &first, &last, static_cast<uint32_t>(sw - 2), static_cast<uint32_t>(sh - 2));
      if (last < first) {
        std::memset(d, 0, dLine);
        continue;
      }
      std::memset(d, 0, static_cast<size_t>(first) * B);
      // Clears up to the end of the line, padding bytes included.
      std::memset(d + static_cast<size_t>(last + 1) * B, 0, dLine - static_cast<size_t>(last + 1) * B);
      uint32_t u, v;
      st.At(first, y, &u, &v);
      for (int x = first; x <= last; ++x, u += st.cx, v += st.cy) {
        const int ix = static_cast<int>(u >> 18), iy = static_cast<int>(v >> 18);
        const int fx = static_cast<int>((u >> 3) & 0x7FFF), fy = static_cast<int>((v >> 3) & 0x7FFF);
        const uint16_t* p0 = s + static_cast<ptrdiff_t>(iy) * sStride + 4 * ix;
        const uint16_t* p1 = p0 + sStride;
        unsigned char* o = d + static_cast<size_t>(x) * B;
        // The 24-bit form leaves out channel 0. The shift by 8 keeps the high byte of each 16-bit
        // channel.
        for (int c = to32 ? 0 : 1, k = 0; c < 4; ++c, ++k)
          o[k] = static_cast<unsigned char>(Bilinear15(p0[c], p0[4 + c], p1[c], p1[4 + c], fx, fy) >> 8);
      }
    }
  }
}

}  // namespace

// Warps a 16-bit image whose rows are packed without padding. The map leads from output to source
// pixels, and each output pixel is written, with the background where the source does not reach.
void TI_LinShearZoom(short* src, short* dst, int* srcSize, int* dstSize, TI_Mat map, int background) {
  const int sw = srcSize[0], sh = srcSize[1], dw = dstSize[0], dh = dstSize[1];
  if (dw <= 0 || dh <= 0) return;
  const short bg = static_cast<short>(background);
  if (sw < 2 || sh < 2) {
    std::fill(dst, dst + static_cast<size_t>(dw) * dh, bg);
    return;
  }
  // The margin of 0.51 leaves room for the half-pixel shift and the second neighbour: a position
  // of 0.51 becomes 0.01, and sw - 0.51 becomes sw - 1.01, which reads columns sw - 2 and sw - 1.
  const std::vector<short> bounds =
      WarpBounds(map.Inv(), static_cast<float>(sw), static_cast<float>(sh), 0.51f, 0.51f, 0.51f, dw, dh);
  const Stepper st(map, true);
  for (int y = 0; y < dh; ++y) {
    short* d = dst + static_cast<size_t>(y) * dw;
    int first = bounds[2 * y], last = bounds[2 * y + 1];
    if (first < 0) first = 0;
    if (last > dw - 1) last = dw - 1;
    st.Tighten(y, &first, &last, static_cast<uint32_t>(sw - 2), static_cast<uint32_t>(sh - 2));
    if (last < first) {
      std::fill(d, d + dw, bg);
      continue;
    }
    std::fill(d, d + first, bg);
    std::fill(d + last + 1, d + dw, bg);
    uint32_t u, v;
    st.At(first, y, &u, &v);
    for (int x = first; x <= last; ++x, u += st.cx, v += st.cy) d[x] = Bilinear16(src, sw, u, v);
  }
}

void TI_LinRGBAShearZoom(TI_Raster* src, TI_Raster* dst, TI_Mat map) {
  LinRGBAWarp(src, dst, map, true, 0.55f, true);
}

void TI_LinRGBA2RGBShearZoom(TI_Raster* src, TI_Raster* dst, TI_Mat map) {
  LinRGBAWarp(src, dst, map, false, 0.51f, false);
}

void TI_NNRGBAShearZoom(TI_Raster* src, TI_Raster* dst, TI_Mat map) {
  const int sw = src->width / 4, sh = src->height;
  const int dw = dst->width, dh = dst->height;
  if (dw <= 0 || dh <= 0) return;
  const int dLine = dst->GetLineBytes();
  unsigned char* dBase = static_cast<unsigned char*>(dst->data);
  std::vector<short> bounds =
      WarpBounds(map.Inv(), static_cast<float>(sw), static_cast<float>(sh), 0.5f, 1.0f, 1.0f, dw, dh);
  const uint16_t* s = static_cast<const uint16_t*>(src->data);
  const int sStride = src->GetLineBytes() / 2;
  // Without the half-pixel shift, dropping the fraction picks the pixel that contains the
  // position: 3.7 reads pixel 3.
  const Stepper st(map, false);
  for (int y = 0; y < dh; ++y) {
    unsigned char* d = dBase + static_cast<size_t>(y) * dLine;
    std::memset(d, 0, dLine);
    if (sw < 1 || sh < 1) continue;
    int first = std::max<int>(bounds[2 * y], 0), last = std::min<int>(bounds[2 * y + 1], dw - 1);
    // Only one pixel is read, so the last column and row are allowed here, unlike in the bilinear
    // warps.
    st.Tighten(y, &first, &last, static_cast<uint32_t>(sw - 1), static_cast<uint32_t>(sh - 1));
    uint32_t u, v;
    st.At(first, y, &u, &v);
    for (int x = first; x <= last; ++x, u += st.cx, v += st.cy) {
      const uint16_t* p = s + static_cast<ptrdiff_t>(v >> 18) * sStride + 4 * (u >> 18);
      for (int c = 0; c < 3; ++c) d[3 * x + c] = static_cast<unsigned char>(p[c] >> 8);
    }
  }
}

void TI_SlowLinRGBAShearZoom(TI_Raster* src, TI_Raster* dst, TI_Mat map) {
  TI_3Vec ex(1.0f, 0.0f, 0.0f), ey(0.0f, 1.0f, 0.0f);
  ex.LinearTransform(map);
  ey.LinearTransform(map);
  // When one output pixel covers less than one source pixel in both directions, plain
  // interpolation skips nothing and the costly path is avoided. Otherwise the image is drawn at
  // twice the size and averaged down.
  if (std::max(ex.Abs(), ey.Abs()) < 1.0f) {
    TI_LinRGBA2RGBShearZoom(src, dst, map);
    return;
  }
  const int dw = dst->width, dh = dst->height;
  if (dw <= 0 || dh <= 0) return;
  TI_Raster half, twice;
  half.bitsPerPixel = twice.bitsPerPixel = 32;
  half.interleaved = twice.interleaved = true;
  half.width = dw;
  half.height = dh;
  half.RoundWidth();
  half.Allocate();
  twice.width = 2 * dw;
  twice.height = 2 * dh;
  twice.RoundWidth();
  twice.Allocate();
  half.ownsData = twice.ownsData = true;
  // The scale acts first, taking pixels of the doubled image back to output pixels before the map
  // is applied.
  TI_LinRGBAShearZoom(src, &twice, TI_Mat(0.5f) * map);
  const int tLine = twice.GetLineBytes(), hLine = half.GetLineBytes();
  // The two ways of averaging round differently: the values 1, 0, 0, 0 give 1 pairwise but 0 by
  // the plain sum.
  const bool pairwise = tLine % 16 == 0;
  const unsigned char* t = static_cast<const unsigned char*>(twice.data);
  unsigned char* h = static_cast<unsigned char*>(half.data);
#pragma omp parallel for schedule(static)
  for (int y = 0; y < dh; ++y) {
    const unsigned char* up = t + static_cast<size_t>(2 * y) * tLine;
    const unsigned char* lo = up + tLine;
    unsigned char* o = h + static_cast<size_t>(y) * hLine;
    for (int x = 0; x < 4 * dw; ++x) {
      // Finds the same channel in the doubled row: x = 5 is channel 1 of pixel 1, so q = 9 and its
      // right neighbour is at 13.
      const int q = (x / 4) * 8 + x % 4;
      const int a = up[q], b = up[q + 4], c = lo[q], d = lo[q + 4];
      o[x] = static_cast<unsigned char>(pairwise ? (((a + c + 1) >> 1) + ((b + d + 1) >> 1) + 1) >> 1
                                                 : (a + b + c + d) >> 2);
    }
  }
  // The averaged image has four channels; the conversion into the caller's raster comes last.
  dst->ConvertFrom(half);
}
