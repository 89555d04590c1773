// Inner kernels of the volume projections: row maximum and front-to-back compositing
// in unsigned 16-bit fixed point, scalar reference and SSE2 forms.
#include "TI_VolumeKernels.h"

#include <rastercore/TI_Align.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace TI_VolumeKernels {

namespace {

std::atomic<bool> g_forceScalar{false};

// The processor is probed once, on the first call, while the switch is read afresh, so ForceScalar
// takes effect from the next kernel call and a call already running keeps its form.
bool UseSSE2() {
#if defined(__SSE2__)
  static const bool has = (TI_CPU_ID() & 4) != 0;
  return has && !g_forceScalar.load(std::memory_order_relaxed);
#else
  return false;
#endif
}

// The pair rule on one pixel, scalar: returns the new T.
inline void PairVoxel(uint16_t* p, uint32_t e) {
  const uint32_t a = e & 0xFF;
  const uint32_t T = p[0];
  // Times 257 spreads 0..255 over 0..65535, so A stays below any nonzero T and the subtraction
  // cannot wrap. With a = 255 and T = 65535, A is 65534 and T drops to 2.
  const uint32_t A = (a * 257u * T) >> 16;
  // For a nonzero A the product shifts down to A - 1. A colour channel gains at most the same
  // amount, so T plus a channel never grows.
  p[0] = static_cast<uint16_t>(T - ((65535u * A) >> 16));
  p[1] = static_cast<uint16_t>(p[1] + (((((e >> 8) & 0xFF) * 257u) | 1u) * A >> 16));
  p[2] = static_cast<uint16_t>(p[2] + (((((e >> 16) & 0xFF) * 257u) | 1u) * A >> 16));
  p[3] = static_cast<uint16_t>(p[3] + ((((e >> 24) * 257u) | 1u) * A >> 16));
}

// Rule for a voxel without a partner: a counts in 256ths here, and the depth is taken once T falls
// below half. From T = 65535, a = 129 leaves 32512 and records z, while a = 128 leaves 32768 and
// does not.
inline void SingleVoxel(uint16_t* p, uint16_t* zb, uint32_t e, uint16_t z) {
  const uint32_t a = e & 0xFF;
  if (a == 0) return;
  // Taken before p[0] changes, because the colours are weighted by the T that reaches this voxel.
  // P times a colour byte is at most 4261413375, which still fits 32 bits.
  const uint32_t P = a * p[0];
  p[1] = static_cast<uint16_t>(p[1] + ((P * ((e >> 8) & 0xFF)) >> 16));
  p[2] = static_cast<uint16_t>(p[2] + ((P * ((e >> 16) & 0xFF)) >> 16));
  p[3] = static_cast<uint16_t>(p[3] + ((P * (e >> 24)) >> 16));
  p[0] = static_cast<uint16_t>(p[0] - (P >> 8));
  if (p[0] < 0x8000 && *zb == 0) *zb = z;
}

// Both voxels of a pair into both pixels; the skips of the pair rule are the caller's.
inline void PairScalar(uint16_t* p, uint16_t* zb, uint32_t e0, uint32_t e1, uint16_t z) {
  PairVoxel(p, e0);
  PairVoxel(p + 4, e1);
  // A zb of 0 means no depth yet, so the first z found with T under 64512 is kept. The test
  // follows the update and also runs for a pixel whose own entry was 0.
  if (p[0] < 64512 && zb[0] == 0) zb[0] = z;
  if (p[4] < 64512 && zb[1] == 0) zb[1] = z;
}

#if defined(__SSE2__)
inline void PairSSE2(uint16_t* p, uint16_t* zb, uint32_t e0, uint32_t e1, uint16_t z) {
  const __m128i zero = _mm_setzero_si128();
  __m128i px = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
  // Bytes widen to 16-bit lanes, e0 in 0..3 and e1 in 4..7, which puts each low byte opposite the
  // T of its pixel.
  const __m128i c = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(e1), static_cast<int>(e0)), zero);
  const __m128i c257 = _mm_mullo_epi16(c, _mm_set1_epi16(257));
  __m128i A = _mm_mulhi_epu16(c257, px);  // lanes 0 and 4: the shares of the two pixels
  // The other lanes of A hold products of no use; each is replaced by its own pixel's share.
  A = _mm_shufflelo_epi16(A, 0);
  A = _mm_shufflehi_epi16(A, 0);
  // All ones in lanes 0 and 4 force the factor 65535 of the scalar T update; the 1 elsewhere is
  // its | 1.
  const __m128i ones = _mm_set_epi16(1, 1, 1, -1, 1, 1, 1, -1);
  const __m128i mul = _mm_or_si128(c257, ones);
  const __m128i d = _mm_mulhi_epu16(mul, A);
  const __m128i tmask = _mm_set_epi16(0, 0, 0, -1, 0, 0, 0, -1);
  // T falls while the colours rise, so only lanes 0 and 4 are negated and one add serves all.
  const __m128i neg = _mm_sub_epi16(zero, d);
  const __m128i delta = _mm_or_si128(_mm_and_si128(tmask, neg), _mm_andnot_si128(tmask, d));
  px = _mm_add_epi16(px, delta);
  _mm_store_si128(reinterpret_cast<__m128i*>(p), px);
  if (static_cast<uint16_t>(_mm_extract_epi16(px, 0)) < 64512 && zb[0] == 0) zb[0] = z;
  if (static_cast<uint16_t>(_mm_extract_epi16(px, 4)) < 64512 && zb[1] == 0) zb[1] = z;
}
#endif

template <bool Vector>
inline void Pair(uint16_t* p, uint16_t* zb, uint32_t e0, uint32_t e1, uint16_t z) {
  if (((e0 | e1) & 0xFF) == 0) return;
  // Both pixels must be nearly used up; while one still has T of 256 or more, both are processed.
  if (p[0] < 256 && p[4] < 256) return;
#if defined(__SSE2__)
  if constexpr (Vector) {
    // The vector form needs the pair on a 16-byte boundary, which the callers ensure.
    if ((reinterpret_cast<uintptr_t>(p) & 15) == 0) {
      PairSSE2(p, zb, e0, e1, z);
      return;
    }
  }
#endif
  PairScalar(p, zb, e0, e1, z);
}

// Row geometry after the alignment rule: pointers moved by one column when the pixel of
// column 0 is not on a 16-byte boundary.
struct Row {
  const short* v;
  uint16_t* px;
  uint16_t* zb;
  int len, first, last;
  bool shifted;
};

// A shifted row loses its first and last columns: with nx = 8 it covers source columns 1 to 6,
// renumbered 0 to 5, which are three whole pairs.
Row Align(const LineRecord& L, const short* clip, int r, uint16_t* image, int stride, int nx) {
  Row row{L.voxels, image + static_cast<ptrdiff_t>(r) * stride, L.zbuffer, nx, 0, nx - 1, false};
  if (clip) {
    row.first = clip[2 * r];
    row.last = clip[2 * r + 1];
  }
  if (reinterpret_cast<uintptr_t>(row.px) & 15) {
    row.shifted = true;
    row.v += 1;
    row.px += 4;
    row.zb += 1;
    row.len = nx - 2;
    // A range that began at the dropped column 0 begins at the new column 0 instead of -1.
    if (row.first != 0) row.first -= 1;
    row.last -= 1;
  }
  row.last = std::min(row.last, row.len - 1);
  return row;
}

template <bool Vector>
void Composite(const LineRecord* lines, const short* clip, int rows, uint16_t* image, int stride, int nx,
               const uint32_t* lut, uint16_t z) {
  for (int r = 0; r < rows; ++r) {
    Row w = Align(lines[r], clip, r, image, stride, nx);
    if (w.last < w.first || w.first < 0) {
      if (w.last < w.first) continue;
      w.first = 0;
    }
    // Pairs must start on even columns to stay aligned, so an odd first and an even last column go
    // alone. For 3..8 these are 3 and 8, leaving pairs 4-5 and 6-7.
    if (w.first & 1) SingleVoxel(w.px + 4 * w.first, w.zb + w.first, lut[w.v[w.first]], z);
    if (!(w.last & 1)) SingleVoxel(w.px + 4 * w.last, w.zb + w.last, lut[w.v[w.last]], z);
    const int c0 = (w.first + 1) & ~1;
    for (int c = c0; c + 1 <= w.last; c += 2)
      Pair<Vector>(w.px + 4 * c, w.zb + c, lut[w.v[c]], lut[w.v[c + 1]], z);
  }
}

// Unlike Composite, edge columns also follow the pair rule, with entry 0 standing in for a partner
// that is masked out or outside the range.
template <bool Vector>
void CompositeBV(const LineRecord* lines, const short* clip, int rows, uint16_t* image, int stride, int nx,
                 const uint32_t* lut, uint16_t z) {
  // Declared outside the loop so that rows reuse its storage.
  std::vector<uint32_t> shiftedMask;
  for (int r = 0; r < rows; ++r) {
    Row w = Align(lines[r], clip, r, image, stride, nx);
    if (w.first < 0) w.first = 0;
    if (w.last < w.first) continue;
    const uint32_t* m = lines[r].mask;
    const int words = (w.len + 1 + 31) / 32 + 1;
    if (w.shifted) {
      // Mask bits moved by one column along with the voxels.
      shiftedMask.assign(words, 0u);
      const int srcWords = (nx + 31) / 32;
      // Source bit 32 becomes bit 31 of word 0. Words past the end of the source row read as 0.
      for (int i = 0; i < words; ++i) {
        const uint32_t lo = i < srcWords ? m[i] : 0u;
        const uint32_t hi = i + 1 < srcWords ? m[i + 1] : 0u;
        shiftedMask[i] = (lo >> 1) | (hi << 31);
      }
      m = shiftedMask.data();
    }
    // The range test comes first, so the mask is not read outside the row.
    auto takes = [&](int c) { return c >= w.first && c <= w.last && ((m[c >> 5] >> (c & 31)) & 1u); };
    for (int c = w.first & ~1; c <= w.last; c += 2) {
      const bool t0 = takes(c), t1 = takes(c + 1);
      if (!t0 && !t1) continue;
      const uint32_t e0 = t0 ? lut[w.v[c]] & (0xFFFFFF00u | 0xFFu) : 0u;
      const uint32_t e1 = t1 ? lut[w.v[c + 1]] : 0u;
      Pair<Vector>(w.px + 4 * c, w.zb + c, t0 ? e0 : 0u, e1, z);
    }
  }
}

}  // namespace

void ForceScalar(bool on) { g_forceScalar.store(on); }

void MaxRowScalar(short* d, const short* v, int n) {
  for (int i = 0; i < n; ++i) d[i] = std::max(d[i], v[i]);
}

void MaxRow(short* d, const short* v, int n) {
#if defined(__SSE2__)
  if (UseSSE2()) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
      __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
      __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_max_epi16(a, b));
    }
    // The remainder goes scalar: for n = 20, two vector steps cover 16 values and this call does
    // 4.
    MaxRowScalar(d + i, v + i, n - i);
    return;
  }
#endif
  MaxRowScalar(d, v, n);
}

// The alignment rule applies here too, so the same columns are drawn as in the vector form.
void CompositeLinesScalar(const LineRecord* lines, const short* clip, int rows, uint16_t* image, int stride,
                          int nx, const uint32_t* lut, uint16_t z) {
  Composite<false>(lines, clip, rows, image, stride, nx, lut, z);
}

void CompositeLines(const LineRecord* lines, const short* clip, int rows, uint16_t* image, int stride, int nx,
                    const uint32_t* lut, uint16_t z) {
  if (UseSSE2())
    Composite<true>(lines, clip, rows, image, stride, nx, lut, z);
  else
    Composite<false>(lines, clip, rows, image, stride, nx, lut, z);
}

void CompositeLinesBVScalar(const LineRecord* lines, const short* clip, int rows, uint16_t* image, int stride,
                            int nx, const uint32_t* lut, uint16_t z) {
  CompositeBV<false>(lines, clip, rows, image, stride, nx, lut, z);
}

void CompositeLinesBV(const LineRecord* lines, const short* clip, int rows, uint16_t* image, int stride, int nx,
                      const uint32_t* lut, uint16_t z) {
  if (UseSSE2())
    CompositeBV<true>(lines, clip, rows, image, stride, nx, lut, z);
  else
    CompositeBV<false>(lines, clip, rows, image, stride, nx, lut, z);
}

}  // namespace TI_VolumeKernels
