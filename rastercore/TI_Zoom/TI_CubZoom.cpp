// Bicubic magnification: separable four-point Lagrange cubic (positions -1, 0, 1, 2) with
// Q15 weights from a 256-phase table, the destination's top and bottom halves computed in
// parallel.
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Rect.h>
#include "TI_ZoomImpl.h"
#include "TI_ZoomKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <omp.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using TI_ZoomImpl::AlignedBuffer;
using TI_ZoomImpl::Options;

namespace {

struct WeightTable {
  alignas(16) int16_t w[256][4];
  int corrections = 0;
  WeightTable() {
    // Each weight rounded from the single-precision product; the third one then takes
    // what is missing for the four to sum to exactly 32768.
    auto R = [](float v) { return static_cast<int>(std::trunc(static_cast<double>(v) + 0.5)); };
    for (int i = 0; i < 256; ++i) {
      const float t = (static_cast<float>(i) + 0.5f) * 0.00390625f;
      const int w0 = -R((t - 1.0f) * t * (t - 2.0f) / 6.0f * 32768.0f);
      const int w1 = R((1.0f + t) * 0.5f * (t - 1.0f) * (t - 2.0f) * 32768.0f);
      int w2 = R(0.5f * (-1.0f - t) * t * (t - 2.0f) * 32768.0f);
      const int w3 = -R((-1.0f - t) * t * (t - 1.0f) / 6.0f * 32768.0f);
      const int corr = 32768 - (w0 + w1 + w2 + w3);
      if (corr != 0) ++corrections;
      w2 += corr;
      w[i][0] = static_cast<int16_t>(w0);
      w[i][1] = static_cast<int16_t>(w1);
      w[i][2] = static_cast<int16_t>(w2);
      w[i][3] = static_cast<int16_t>(w3);
    }
  }
};

// Built on first use, complete before any caller sees it.
const WeightTable& Weights() {
  static const WeightTable table;
  return table;
}

inline int16_t Sat16(int32_t v) {
  return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

// Horizontal pass of one source row over the valid columns of a half.
struct ColumnTable {
  std::vector<int> tap;    // first tap index (D - 2)
  std::vector<int> phase;  // weight table entry
  std::vector<char> interior;
};

class HalfRenderer {
public:
  HalfRenderer(const TI_Raster* src, const Options& opt) : src_(src), opt_(opt), w_(Weights()) {}

  // Renders rows [0, H) of a half of width W into work (16-bit, W samples per row), from
  // the source window (ox, oy, ex, ey). Returns false when the half must be resampled by the
  // linear zoom instead.
  bool Render(int16_t* work, int W, int H, float ox, float oy, float ex, float ey, TI_Rect* rect) {
    const float stepX = ex / static_cast<float>(W);
    const float stepY = ey / static_cast<float>(H);
    if (stepX >= 1.0f || stepY >= 1.0f) return false;
    const int sw = src_->width, sh = src_->height;

    // Columns.
    first_ = -1;
    int last = -1;
    bool anyInterior = false;
    cols_.tap.assign(W, 0);
    cols_.phase.assign(W, 0);
    cols_.interior.assign(W, 0);
    float u = ox + 0.5f * stepX;
    for (int c = 0; c < W; ++c, u += stepX) {
      if (!(u >= 0.0f && u <= static_cast<float>(sw))) continue;
      const float uu = u + 0.5f;
      const int D = static_cast<int>(uu);
      cols_.tap[c] = D - 2;
      cols_.phase[c] = std::min(255, static_cast<int>((uu - static_cast<float>(D)) * 255.99f));
      cols_.interior[c] = (1.5f < u && static_cast<double>(u) < static_cast<double>(sw) - 1.5) ? 1 : 0;
      anyInterior = anyInterior || cols_.interior[c];
      if (first_ < 0) first_ = c;
      last = c;
    }
    if (first_ < 0 || last - first_ < 5) return false;
    count_ = last - first_ + 1;

    // Rows above the source are skipped.
    float yStart = oy + 0.5f * stepY;
    int k = 0;
    if (yStart < 0.0f) {
      k = static_cast<int>(-yStart / stepY);
      yStart = yStart + static_cast<float>(k) * stepY;
    }
    const int B = static_cast<int>(yStart + 0.5f);
    *rect = TI_Rect(0, 0, 0, 0);
    if (B >= sh || !anyInterior || k >= H) return true;

    for (int s = 0; s < 8; ++s) {
      ring_[s].assign(static_cast<size_t>(count_) + 16, 0);
      tag_[s] = -1;
    }
    row_.assign(static_cast<size_t>(sw) + 8, 0);

    const float limit = static_cast<float>(sh) + 1.5f;
    int firstRow = -1, lastRow = -1;
    float v = yStart;
    for (int r = k; r < H; ++r, v += stepY) {
      const float vp = v + 1.5f;
      int16_t* out = work + static_cast<size_t>(r) * W;
      if (vp < 1.5f) continue;
      if (vp >= limit) {
        std::memset(out, 0, sizeof(int16_t) * W);
        break;
      }
      const int n = static_cast<int>(vp);
      const int q = std::min(255, static_cast<int>((vp - static_cast<float>(n)) * 255.99f));
      const int16_t* h[4];
      for (int t = 0; t < 4; ++t) h[t] = Interpolated(std::clamp(n - 3 + t, 0, sh - 1));
      Vertical(h, w_.w[q], out + first_);
      if (first_ + count_ < W) out[first_ + count_] = 0;
      if (firstRow < 0) firstRow = r;
      lastRow = r;
    }
    if (firstRow >= 0) *rect = TI_Rect(first_, firstRow, count_, lastRow - firstRow + 1);
    return true;
  }

private:
  // The horizontally interpolated source row, from the ring of eight rows.
  const int16_t* Interpolated(int row) {
    const int s = row & 7;
    if (tag_[s] != row) {
      Horizontal(row, ring_[s].data());
      tag_[s] = row;
    }
    return ring_[s].data();
  }

  void Horizontal(int row, int16_t* out) {
    const int sw = src_->width;
    // Samples as signed 16-bit intermediates: 8-bit x 64, signed as they are, unsigned
    // shifted by -32768.
    int16_t* s = row_.data();
    if (src_->bitsPerPixel <= 8) {
      const uint8_t* in = static_cast<const uint8_t*>(src_->data) + static_cast<size_t>(row) * sw;
      for (int i = 0; i < sw; ++i) s[i] = static_cast<int16_t>(in[i] * 64);
    } else if (src_->isSigned) {
      std::memcpy(s, static_cast<const int16_t*>(src_->data) + static_cast<size_t>(row) * sw, sizeof(int16_t) * sw);
    } else {
      const uint16_t* in = static_cast<const uint16_t*>(src_->data) + static_cast<size_t>(row) * sw;
      for (int i = 0; i < sw; ++i) s[i] = static_cast<int16_t>(static_cast<int>(in[i]) - 32768);
    }
    int c = first_;
    const int end = first_ + count_;
    while (c < end) {
#if defined(__SSE2__)
      // Four interior columns at a time: one multiply-add per pair of taps.
      if (opt_.simd && c + 4 <= end && cols_.interior[c] && cols_.interior[c + 3]) {
        __m128i sums[2];
        for (int h = 0; h < 2; ++h) {
          const int c0 = c + 2 * h, c1 = c0 + 1;
          const __m128i sv = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + cols_.tap[c0])),
                                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + cols_.tap[c1])));
          const __m128i wv = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w_.w[cols_.phase[c0]])),
                                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(w_.w[cols_.phase[c1]])));
          const __m128i m = _mm_madd_epi16(sv, wv);
          const __m128i t = _mm_add_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
          sums[h] = _mm_shuffle_epi32(t, _MM_SHUFFLE(3, 1, 2, 0));
        }
        const __m128i all = _mm_srai_epi32(_mm_unpacklo_epi64(sums[0], sums[1]), 15);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (c - first_)), _mm_packs_epi32(all, all));
        c += 4;
        continue;
      }
#endif
      const int16_t* wt = w_.w[cols_.phase[c]];
      const int a = cols_.tap[c];
      int32_t sum = 0;
      for (int t = 0; t < 4; ++t) sum += wt[t] * s[std::clamp(a + t, 0, sw - 1)];
      out[c - first_] = Sat16(sum >> 15);
      ++c;
    }
  }

  // Vertical pass over the count valid columns; unsigned 16-bit results are stored with
  // 32768 added back.
  void Vertical(const int16_t* const* h, const int16_t* wt, int16_t* out) {
    const bool unsignedOut = src_->bitsPerPixel > 8 && !src_->isSigned;
    int c = 0;
#if defined(__SSE2__)
    if (opt_.simd) {
      const __m128i w01 = _mm_set1_epi32((static_cast<uint16_t>(wt[1]) << 16) | static_cast<uint16_t>(wt[0]));
      const __m128i w23 = _mm_set1_epi32((static_cast<uint16_t>(wt[3]) << 16) | static_cast<uint16_t>(wt[2]));
      const __m128i flip = _mm_set1_epi16(unsignedOut ? static_cast<short>(0x8000) : 0);
      for (; c + 8 <= count_; c += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h[0] + c));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h[1] + c));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h[2] + c));
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h[3] + c));
        const __m128i lo = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), w01),
                                         _mm_madd_epi16(_mm_unpacklo_epi16(d, e), w23));
        const __m128i hi = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), w01),
                                         _mm_madd_epi16(_mm_unpackhi_epi16(d, e), w23));
        const __m128i o = _mm_packs_epi32(_mm_srai_epi32(lo, 15), _mm_srai_epi32(hi, 15));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), _mm_xor_si128(o, flip));
      }
    }
#endif
    for (; c < count_; ++c) {
      const int32_t sum = wt[0] * h[0][c] + wt[1] * h[1][c] + wt[2] * h[2][c] + wt[3] * h[3][c];
      const int16_t o = Sat16(sum >> 15);
      out[c] = unsignedOut ? static_cast<int16_t>(static_cast<uint16_t>(o) ^ 0x8000u) : o;
    }
  }

  const TI_Raster* src_;
  Options opt_;
  const WeightTable& w_;
  ColumnTable cols_;
  int first_ = -1, count_ = 0;
  std::vector<int16_t> ring_[8];
  int tag_[8] = {};
  std::vector<int16_t> row_;
};

// The linear zoom into one half of the destination, in the destination's own format.
void LinearHalf(TI_Raster* src, TI_Raster* dst, int row0, int H, const float* o, const float* e, TI_Rect* rect,
                const Options& opt) {
  const int ss[2] = {src->width, src->height};
  const int ds[2] = {dst->width, H};
  if (src->bitsPerPixel > 8)
    TI_ZoomImpl::ShortLinZoom(static_cast<const short*>(src->data),
                              static_cast<short*>(dst->data) + static_cast<size_t>(row0) * dst->width, src->isSigned,
                              ss, ds, src->lineBytes / 2, o, e, rect, opt);
  else
    TI_ZoomImpl::CharLinZoom(static_cast<const unsigned char*>(src->data),
                             static_cast<unsigned char*>(dst->data) + static_cast<size_t>(row0) * dst->width, ss, ds,
                             src->lineBytes, o, e, rect, opt);
}

}  // namespace

namespace TI_ZoomImpl {

const int16_t* CubicWeights() { return &Weights().w[0][0]; }
int CubicWeightCorrections() { return Weights().corrections; }

void CubZoom(TI_Raster* src, TI_Raster* dst, const float* origin, const float* extent, TI_Rect* written,
             const Options& opt) {
  const int W = dst->width, Ht = dst->height;
  const float stepX = extent[0] / static_cast<float>(W);
  const float stepY = extent[1] / static_cast<float>(Ht);
  if (std::fabs(static_cast<double>(stepX) - 1.0) + std::fabs(static_cast<double>(stepY) - 1.0) < 0.001 ||
      stepX >= 1.0f || stepY >= 1.0f) {
    LinearHalf(src, dst, 0, Ht, origin, extent, written, opt);
    return;
  }
  const bool eightBit = dst->bitsPerPixel <= 8;
  // An 8-bit destination is computed in a 16-bit buffer (x 64) and converted at the end.
  std::vector<int16_t> temp;
  if (eightBit) temp.assign(static_cast<size_t>(W) * Ht, 0);
  int16_t* work = eightBit ? temp.data() : static_cast<int16_t*>(dst->data);

  const int m = static_cast<int>(static_cast<float>(Ht) * 0.5f);
  const float A = static_cast<float>(m) / static_cast<float>(Ht);
  struct Half {
    int row0, H;
    float o[2], e[2];
    TI_Rect rect;
    bool cubic;
  } halves[2] = {
      {0, m, {origin[0], origin[1]}, {extent[0], extent[1] * A}, TI_Rect(), false},
      {m, Ht - m, {origin[0], origin[1] + extent[1] * A}, {extent[0], extent[1] * (1.0f - A)}, TI_Rect(), false},
  };
  (void)Weights();  // the table is complete before the threads start
  // Two threads at most, one per half; small renders stay on the calling thread.
  const int threads = std::min(2, omp_get_max_threads());
  const bool parallel = static_cast<long long>(W) * Ht >= 64 * 1024;
#pragma omp parallel for schedule(static) num_threads(threads) if (parallel)
  for (int h = 0; h < 2; ++h) {
    Half& half = halves[h];
    if (half.H <= 0) continue;
    HalfRenderer renderer(src, opt);
    half.cubic = renderer.Render(work + static_cast<size_t>(half.row0) * W, W, half.H, half.o[0], half.o[1],
                                 half.e[0], half.e[1], &half.rect);
    if (!half.cubic) LinearHalf(src, dst, half.row0, half.H, half.o, half.e, &half.rect, opt);
  }

  TI_Rect top = halves[0].rect, bottom = halves[1].rect;
  if (bottom.width > 0 && bottom.height > 0) bottom.Offset(0, m);
  TI_Rect result;
  if (top.Distance(bottom) <= 0) {
    result = top;
    result |= bottom;
  } else {
    result = top.height > bottom.height ? top : bottom;
  }
  if (result.width <= 0 || result.height <= 0) result = TI_Rect(0, 0, 0, 0);
  if (written) *written = result;

  // 8-bit output: floor(v / 64) clamped, over the rows of the halves computed here (a half
  // that went to the linear zoom already holds its 8-bit result).
  if (eightBit) {
    for (const Half& half : halves) {
      if (!half.cubic) continue;
      const size_t begin = static_cast<size_t>(half.row0) * W, end = begin + static_cast<size_t>(half.H) * W;
      uint8_t* out = static_cast<uint8_t*>(dst->data);
      for (size_t i = begin; i < end; ++i) {
        const int v = temp[i] >> 6;
        out[i] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
      }
    }
  }
}

}  // namespace TI_ZoomImpl

void TI_CubZoom(TI_Raster* src, TI_Raster* dst, float* origin, float* extent, TI_Rect* written) {
  TI_ZoomImpl::CubZoom(src, dst, origin, extent, written, TI_ZoomImpl::DefaultOptions());
}
