// Scalar and SSE2 forms of the zoom line routines, and the choice among them and the
// AVX2 forms. The scalar loops state each rule plainly; the vector forms must match them
// sample for sample.
#include "TI_ZoomLines.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace TI_ZoomImpl {

// Picks an instruction set and runs the per-line work of the zooms: copying indexed samples,
// blending neighbours or whole lines, averaging, accumulating and cubic filtering. Many routines
// give the line to an AVX2 form first, go on with SSE2 and finish in scalar code, a running index
// carrying the progress from stage to stage. Others take a plan built beforehand from the same
// indices and count; it holds load offsets and shuffle masks for whole groups, and scalar code
// does the remainder. No state is kept here: buffers and plans belong to the caller.
Isa LineIsa(const Options& opt) {
  if (!opt.simd) return Isa::Scalar;
  if (opt.avx2) return Isa::AVX2;
#if defined(__SSE2__)
  // In a build without SSE2 intrinsics this choice does not exist, and a set sse2 switch ends in
  // the scalar form.
  if (opt.sse2) return Isa::SSE2;
#endif
  return Isa::Scalar;
}

void Gather8(const uint8_t* s, const int* idx, int n, uint8_t* out) {
  for (int i = 0; i < n; ++i) out[i] = s[idx[i]];
}

// Packs four samples into one 64-bit word so that four loads share a single store. The first
// sample sits in the low bits, which is the order a little-endian processor writes to memory.
void Gather16(const uint16_t* s, const int* idx, int n, uint16_t* out) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const uint16_t a = s[idx[i]], b = s[idx[i + 1]], c = s[idx[i + 2]], d = s[idx[i + 3]];
    const uint64_t four = a | (uint64_t(b) << 16) | (uint64_t(c) << 32) | (uint64_t(d) << 48);
    std::memcpy(out + i, &four, 8);
  }
  for (; i < n; ++i) out[i] = s[idx[i]];
}

void Gather32(const uint32_t* s, const int* idx, int n, uint32_t* out) {
  for (int i = 0; i < n; ++i) out[i] = s[idx[i]];
}

// The weight w (out of 256) is the upper half of wp. The shift rounds down for negative
// differences too, so the result equals (a * (256 - w) + b * w) >> 8: a = 10, b = 9, w = 1 gives
// 10 + (-1 >> 8) = 9. The sample after left is read even when w is 0.
void Lerp8(const uint8_t* s, const int* left, const int32_t* wp, int n, uint8_t* out) {
  for (int i = 0; i < n; ++i) {
    const int a = s[left[i]], b = s[left[i] + 1], w = wp[i] >> 16;
    out[i] = static_cast<uint8_t>(a + (((b - a) * w) >> 8));
  }
}

namespace {

// Rounded byte average, as the processor's packed average computes it.
inline int Avg(int a, int b) { return (a + b + 1) >> 1; }

// Approximates u + (l - u) * k / 8 by nested rounded averages alone, so that scalar code can
// reproduce the packed instruction. Each average rounds up, and the nesting order decides the
// result: u = 0, l = 255, k = 1 runs 128, 64, 32, and k = 3 gives Avg(128, 64) = 96. Any k outside
// 0 to 7 returns l.
inline int EighthBlend(int u, int l, int k) {
  switch (k) {
    case 0: return u;
    case 1: return Avg(Avg(Avg(l, u), u), u);
    case 2: return Avg(Avg(l, u), u);
    case 3: { const int f = Avg(l, u); return Avg(f, Avg(u, f)); }
    case 4: return Avg(l, u);
    case 5: { const int f = Avg(u, l); return Avg(Avg(l, f), f); }
    case 6: return Avg(l, Avg(u, l));
    case 7: return Avg(l, Avg(Avg(u, l), l));
    default: return l;
  }
}

#if defined(__SSE2__)
// Uses the same nesting as the scalar form, case by case; regrouping the averages in one of them
// would make the line's tail differ from its vector part.
inline __m128i EighthBlend(__m128i u, __m128i l, int k) {
  switch (k) {
    case 0: return u;
    case 1: return _mm_avg_epu8(_mm_avg_epu8(_mm_avg_epu8(l, u), u), u);
    case 2: return _mm_avg_epu8(_mm_avg_epu8(l, u), u);
    case 3: { const __m128i f = _mm_avg_epu8(l, u); return _mm_avg_epu8(f, _mm_avg_epu8(u, f)); }
    case 4: return _mm_avg_epu8(l, u);
    case 5: { const __m128i f = _mm_avg_epu8(u, l); return _mm_avg_epu8(_mm_avg_epu8(l, f), f); }
    case 6: return _mm_avg_epu8(l, _mm_avg_epu8(u, l));
    case 7: return _mm_avg_epu8(l, _mm_avg_epu8(_mm_avg_epu8(u, l), l));
    default: return l;
  }
}
#endif

}  // namespace

void EighthBlend8(const uint8_t* up, const uint8_t* lo, uint8_t* out, int n, int k, Isa isa) {
  int p = isa == Isa::AVX2 ? avx2::EighthBlend8(up, lo, out, n, k) : 0;
#if defined(__SSE2__)
  // AVX2 enters here as well, to take up what its own form left over.
  if (isa != Isa::Scalar) {
    for (; p + 16 <= n; p += 16) {
      const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + p));
      const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lo + p));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + p), EighthBlend(u, l, k));
    }
    // Half-width step: only the low eight bytes are loaded and stored, so nothing past n is
    // touched.
    for (; p + 8 <= n; p += 8) {
      const __m128i u = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(up + p));
      const __m128i l = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(lo + p));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + p), EighthBlend(u, l, k));
    }
  }
#endif
  for (; p < n; ++p) out[p] = static_cast<uint8_t>(EighthBlend(up[p], lo[p], k));
}

// V is the weight of the lower line out of 256, both ends included: 0 returns up, 256 returns lo.
// The scalar difference form and the vector sum of products floor the same value: u = 200, l =
// 100, V = 64 gives 200 - 25 = 175 and 44800 >> 8 = 175.
void Blend8(const uint8_t* up, const uint8_t* lo, uint8_t* out, int n, int V, Isa isa) {
  int p = isa == Isa::AVX2 ? avx2::Blend8(up, lo, out, n, V) : 0;
#if defined(__SSE2__)
  if (isa != Isa::Scalar) {
    const __m128i a = _mm_set1_epi16(static_cast<short>(256 - V)), b = _mm_set1_epi16(static_cast<short>(V));
    const __m128i zero = _mm_setzero_si128();
    for (; p + 16 <= n; p += 16) {
      const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + p));
      const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lo + p));
      // u (256 - V) + l V is at most 255 * 256: exact in unsigned 16-bit lanes.
      auto half = [&](__m128i x, __m128i y) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(x, a), _mm_mullo_epi16(y, b)), 8);
      };
      const __m128i lo16 = half(_mm_unpacklo_epi8(u, zero), _mm_unpacklo_epi8(l, zero));
      const __m128i hi16 = half(_mm_unpackhi_epi8(u, zero), _mm_unpackhi_epi8(l, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + p), _mm_packus_epi16(lo16, hi16));
    }
  }
#endif
  for (; p < n; ++p) {
    const int u = up[p], l = lo[p];
    out[p] = static_cast<uint8_t>(u + (((l - u) * V) >> 8));
  }
}

// Computes (u * a + l * b + bias) >> shift for whole groups of eight and returns how many samples
// were written; the caller must finish the last n % 8. The sum has to fit 32 unsigned bits and the
// shifted result 16, since beyond that the vector form saturates while the scalar one wraps. With
// a = 192, b = 64, bias = 128, shift = 8, the samples 1000 and 2000 give 320128 >> 8 = 1250.
int Blend16(const uint16_t* u, const uint16_t* l, uint16_t* out, int n, int a, int b, int bias, int shift, Isa isa) {
  int p = isa == Isa::AVX2 ? avx2::Blend16(u, l, out, n, a, b, bias, shift) : 0;
#if defined(__SSE2__)
  if (isa != Isa::Scalar) {
    const __m128i va = _mm_set1_epi16(static_cast<short>(a)), vb = _mm_set1_epi16(static_cast<short>(b));
    const __m128i vbias = _mm_set1_epi32(bias);
    const __m128i sh = _mm_cvtsi32_si128(shift);
    // SSE2 packs 32-bit lanes only with signed saturation, so results are moved down by 32768
    // first and the top bit is flipped afterwards: 40000 becomes 7232, packs unchanged, and flips
    // back to 40000.
    const __m128i k32 = _mm_set1_epi32(32768);
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    for (; p + 8 <= n; p += 8) {
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + p));
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l + p));
      // The low and high halves of each unsigned product are computed separately and interleaved
      // below into full 32-bit products.
      const __m128i cl = _mm_mullo_epi16(c, va), ch = _mm_mulhi_epu16(c, va);
      const __m128i dl = _mm_mullo_epi16(d, vb), dh = _mm_mulhi_epu16(d, vb);
      __m128i lo = _mm_add_epi32(_mm_unpacklo_epi16(cl, ch), _mm_unpacklo_epi16(dl, dh));
      __m128i hi = _mm_add_epi32(_mm_unpackhi_epi16(cl, ch), _mm_unpackhi_epi16(dl, dh));
      lo = _mm_srl_epi32(_mm_add_epi32(lo, vbias), sh);
      hi = _mm_srl_epi32(_mm_add_epi32(hi, vbias), sh);
      // Unsigned 32 -> 16 pack through a biased signed pack.
      const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(lo, k32), _mm_sub_epi32(hi, k32));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + p), _mm_xor_si128(packed, flip));
    }
    // Returns before the scalar loop, leaving the same tail as the scalar path does, so callers
    // see one contract for every instruction set.
    return p;
  }
#endif
  // Whole groups of eight, as the vector forms take them.
  const int groups = n & ~7;
  for (; p < groups; ++p)
    out[p] = static_cast<uint16_t>((uint32_t(u[p]) * uint32_t(a) + uint32_t(l[p]) * uint32_t(b) + uint32_t(bias)) >> shift);
  return p;
}

// Same rule as Lerp8 on 16-bit samples. The largest intermediate is 65535 * 256, which fits an
// int.
void LerpU16(const uint16_t* t, const int* left, const int32_t* wp, int n, uint16_t* out) {
  for (int i = 0; i < n; ++i) {
    const int a = t[left[i]], b = t[left[i] + 1], w = wp[i] >> 16;
    out[i] = static_cast<uint16_t>((a * 256 + (b - a) * w) >> 8);
  }
}

// Weights here are plain Q15 integers from 0 to 32768, not the paired form of wp. Adding 0x4000
// rounds halves up: a = 0, b = 1, w = 16384 gives 32768 >> 15 = 1. The largest sum, 65535 * 32768
// + 16384, still fits 32 bits.
void LerpQ15(const uint16_t* s, const int* left, const int* wq, int n, uint16_t* out) {
  for (int i = 0; i < n; ++i) {
    const uint32_t a = s[left[i]], b = s[left[i] + 1], w = static_cast<uint32_t>(wq[i]);
    out[i] = static_cast<uint16_t>((a * (32768 - w) + b * w + 0x4000) >> 15);
  }
}

// Interpolates both lines horizontally at 8 extra bits, blends them by V out of 256, and shifts
// once at the end, so only one rounding down occurs. With U = 0, 100, L = 200, 300, w = 128 and V
// = 64, X is 12800, Y is 64000 and the result 6553600 >> 16 = 100. The 64-bit type is needed
// because (Y - X) * V can reach about 2^32.
void LerpS16(const int16_t* U, const int16_t* L, const int* left, const int32_t* wp, int n, int V, int16_t* out) {
  for (int i = 0; i < n; ++i) {
    const int k = left[i];
    const int64_t w = wp[i] >> 16;
    const int64_t X = int64_t(U[k]) * 256 + int64_t(U[k + 1] - U[k]) * w;
    const int64_t Y = int64_t(L[k]) * 256 + int64_t(L[k + 1] - L[k]) * w;
    out[i] = static_cast<int16_t>(((Y - X) * V + X * 256) >> 16);
  }
}

// Makes one output from each 2 x 2 block, so both lines must hold 2 * groups samples. It rounds
// down twice, first vertically and then horizontally: columns (1, 2) and (2, 2) give 1 and 2, then
// 3 >> 1 = 1, where the exact mean is 1.75. Averaging all four at once would change results.
void Average2x2(const uint16_t* up, const uint16_t* lo, uint16_t* out, int groups, Isa isa) {
  int p = isa == Isa::AVX2 ? avx2::Average2x2(up, lo, out, groups) : 0;
#if defined(__SSE2__)
  if (isa != Isa::Scalar) {
    const __m128i low16 = _mm_set1_epi32(0xFFFF);
    const __m128i k32 = _mm_set1_epi32(32768);
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    for (; p + 8 <= groups; p += 8) {
      __m128i m[2];
      // Eight outputs need sixteen input columns, hence two loads per line.
      for (int h = 0; h < 2; ++h) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + 2 * p + 8 * h));
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lo + 2 * p + 8 * h));
        // floor((u + l) / 2) without overflow, then the mean of each horizontal pair.
        const __m128i v = _mm_add_epi16(_mm_and_si128(u, l), _mm_srli_epi16(_mm_xor_si128(u, l), 1));
        // Each 32-bit lane holds two neighbouring column means; adding its lower and upper half
        // forms the horizontal sum without overflow.
        const __m128i s = _mm_add_epi32(_mm_and_si128(v, low16), _mm_srli_epi32(v, 16));
        m[h] = _mm_sub_epi32(_mm_srli_epi32(s, 1), k32);
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + p), _mm_xor_si128(_mm_packs_epi32(m[0], m[1]), flip));
    }
  }
#endif
  for (; p < groups; ++p) {
    const uint32_t m0 = (uint32_t(up[2 * p]) + lo[2 * p]) >> 1;
    const uint32_t m1 = (uint32_t(up[2 * p + 1]) + lo[2 * p + 1]) >> 1;
    out[p] = static_cast<uint16_t>((m0 + m1) >> 1);
  }
}

namespace {
// Clamps exactly as the signed 32 to 16 bit pack does, which keeps scalar tails equal to the
// vector part.
inline int16_t Sat16(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }
}  // namespace

// Weights four signed lines with four Q15 weights, column by column. The sum is shifted down, then
// saturated, and only then is the top bit flipped for unsigned output, so that -32768 becomes 0
// and 32767 becomes 65535. Flipping before saturating would clamp at the wrong ends.
void CubicVertical(const int16_t* const* h, const int16_t* wt, int16_t* out, int n, bool flip, Isa isa) {
  int c = isa == Isa::AVX2 ? avx2::CubicVertical(h, wt, out, n, flip) : 0;
#if defined(__SSE2__)
  if (isa != Isa::Scalar) {
    // Pairs two weights per 32-bit lane so that one multiply-add over interleaved lines yields a *
    // wt[0] + b * wt[1]. The casts to unsigned keep a negative lower weight from spreading its
    // sign bits over the upper one.
    const __m128i w01 = _mm_set1_epi32((static_cast<uint16_t>(wt[1]) << 16) | static_cast<uint16_t>(wt[0]));
    const __m128i w23 = _mm_set1_epi32((static_cast<uint16_t>(wt[3]) << 16) | static_cast<uint16_t>(wt[2]));
    const __m128i vflip = _mm_set1_epi16(flip ? static_cast<short>(0x8000) : 0);
    for (; c + 8 <= n; c += 8) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h[0] + c));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h[1] + c));
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h[2] + c));
      const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h[3] + c));
      const __m128i lo = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), w01),
                                       _mm_madd_epi16(_mm_unpacklo_epi16(d, e), w23));
      const __m128i hi = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), w01),
                                       _mm_madd_epi16(_mm_unpackhi_epi16(d, e), w23));
      const __m128i o = _mm_packs_epi32(_mm_srai_epi32(lo, 15), _mm_srai_epi32(hi, 15));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), _mm_xor_si128(o, vflip));
    }
  }
#endif
  for (; c < n; ++c) {
    const int32_t sum = wt[0] * h[0][c] + wt[1] * h[1][c] + wt[2] * h[2][c] + wt[3] * h[3][c];
    const int16_t o = Sat16(sum >> 15);
    out[c] = flip ? static_cast<int16_t>(static_cast<uint16_t>(o) ^ 0x8000u) : o;
  }
}

// Same sum as CubicVertical, but the lines carry 6 fractional bits, so 255 is held as 16320. After
// the Q15 shift and saturation, 6 more bits are dropped and the value is clamped to a byte: 16400
// gives 256 and then 255, -10 gives -1 and then 0.
void CubicVertical8(const int16_t* const* h, const int16_t* wt, uint8_t* out, int n, Isa isa) {
  int c = isa == Isa::AVX2 ? avx2::CubicVertical8(h, wt, out, n) : 0;
#if defined(__SSE2__)
  if (isa != Isa::Scalar) {
    const __m128i w01 = _mm_set1_epi32((static_cast<uint16_t>(wt[1]) << 16) | static_cast<uint16_t>(wt[0]));
    const __m128i w23 = _mm_set1_epi32((static_cast<uint16_t>(wt[3]) << 16) | static_cast<uint16_t>(wt[2]));
    for (; c + 8 <= n; c += 8) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h[0] + c));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h[1] + c));
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h[2] + c));
      const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h[3] + c));
      const __m128i lo = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), w01),
                                       _mm_madd_epi16(_mm_unpacklo_epi16(d, e), w23));
      const __m128i hi = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), w01),
                                       _mm_madd_epi16(_mm_unpackhi_epi16(d, e), w23));
      // Follows the scalar order of shift, saturate, shift; the final unsigned pack does the byte
      // clamp.
      const __m128i o = _mm_srai_epi16(_mm_packs_epi32(_mm_srai_epi32(lo, 15), _mm_srai_epi32(hi, 15)), 6);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + c), _mm_packus_epi16(o, o));
    }
  }
#endif
  for (; c < n; ++c) {
    const int v = Sat16((wt[0] * h[0][c] + wt[1] * h[1][c] + wt[2] * h[2][c] + wt[3] * h[3][c]) >> 15) >> 6;
    out[c] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
  }
}

// Drops the 6 fractional bits of one line without rounding, so 127 gives 1, and clamps to a byte.
// This is the closing step of CubicVertical8 applied on its own.
void Narrow6(const int16_t* in, uint8_t* out, size_t n, Isa isa) {
  size_t i = isa == Isa::AVX2 ? avx2::Narrow6(in, out, n) : 0;
#if defined(__SSE2__)
  if (isa != Isa::Scalar) {
    for (; i + 16 <= n; i += 16) {
      const __m128i a = _mm_srai_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), 6);
      const __m128i b = _mm_srai_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8)), 6);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
    }
  }
#endif
  for (; i < n; ++i) {
    const int v = in[i] >> 6;
    out[i] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
  }
}

// Lerp8 for four-channel pixels: left counts pixels, and one weight serves all four channels.
// Pixel left + 1 must be readable, as each step loads 8 bytes.
void Lerp8x4(const uint8_t* s, const int* left, const int32_t* wp, int n, uint8_t* out, Isa isa) {
  int i = isa == Isa::AVX2 ? avx2::Lerp8x4(s, left, wp, n, out) : 0;
#if defined(__SSE2__)
  if (isa != Isa::Scalar) {
    const __m128i zero = _mm_setzero_si128();
    // One pixel per step, so this loop has no tail and the scalar loop below is left with work
    // only for the scalar choice.
    for (; i < n; ++i) {
      // Pixels k and k + 1 as 16-bit channels, then (a0 b0 a1 b1 ...) against (256 - w, w).
      const __m128i px = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + 4 * left[i])), zero);
      const __m128i pairs = _mm_unpacklo_epi16(px, _mm_unpackhi_epi64(px, px));
      // wp is used whole here: its low half must be 256 - w and its high half w. For w = 64 that
      // is 192 and 64, and channels 100 and 200 give (19200 + 12800) >> 8 = 125.
      const __m128i v = _mm_srli_epi32(_mm_madd_epi16(pairs, _mm_set1_epi32(wp[i])), 8);
      const __m128i b = _mm_packus_epi16(_mm_packs_epi32(v, v), zero);
      const int32_t word = _mm_cvtsi128_si32(b);
      std::copy_n(reinterpret_cast<const uint8_t*>(&word), 4, out + 4 * i);
    }
  }
#endif
  for (; i < n; ++i) {
    const uint8_t* a = s + 4 * left[i];
    const int w = wp[i] >> 16;
    for (int c = 0; c < 4; ++c) out[4 * i + c] = static_cast<uint8_t>(a[c] + (((a[4 + c] - a[c]) * w) >> 8));
  }
}

// Adds one weighted line to running 32-bit sums. The sums are not cleared here, so the caller must
// start them before the first line.
void Accumulate8(const uint8_t* s, int n, int wv, uint32_t* acc, Isa isa) {
  int i = isa == Isa::AVX2 ? avx2::Accumulate8(s, n, wv, acc) : 0;
#if defined(__SSE2__)
  if (isa != Isa::Scalar) {
    const __m128i w = _mm_set1_epi16(static_cast<short>(wv));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      // Only the low 16 bits of the product are kept, which is exact for weights up to 257, since
      // 255 * 257 = 65535.
      const __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), w);
      const __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), w);
      __m128i* a = reinterpret_cast<__m128i*>(acc + i);
      _mm_storeu_si128(a, _mm_add_epi32(_mm_loadu_si128(a), _mm_unpacklo_epi16(lo, zero)));
      _mm_storeu_si128(a + 1, _mm_add_epi32(_mm_loadu_si128(a + 1), _mm_unpackhi_epi16(lo, zero)));
      _mm_storeu_si128(a + 2, _mm_add_epi32(_mm_loadu_si128(a + 2), _mm_unpacklo_epi16(hi, zero)));
      _mm_storeu_si128(a + 3, _mm_add_epi32(_mm_loadu_si128(a + 3), _mm_unpackhi_epi16(hi, zero)));
    }
  }
#endif
  for (; i < n; ++i) acc[i] += static_cast<uint32_t>(wv) * s[i];
}

// Prepares groups of eight positions, each split into two halves of four that one 16-byte load
// must serve. For each position the mask moves the left and right sample into one 32-bit lane,
// ready for a multiply-add. With 2-byte samples and lefts 3, 3, 4, 5, the base is byte 6 and the
// offsets are 0, 0, 2, 4.
void BuildPairPlan(const int* left, int n, int sampleBytes, int limitBytes, PairPlan* plan, int taps) {
  plan->groups = n / 8;
  plan->base.assign(2 * static_cast<size_t>(plan->groups), 0);
  // A shuffle index with its top bit set produces a zero byte, so bytes not filled in below read
  // as zero.
  plan->mask.assign(32 * static_cast<size_t>(plan->groups), 0x80);
  plan->fits.assign(plan->groups, 0);
  for (int g = 0; g < plan->groups; ++g) {
    bool fits = true;
    for (int h = 0; h < 2 && fits; ++h) {
      const int* k = left + 8 * g + 4 * h;
      int lo = k[0], hi = k[0];
      for (int q = 1; q < 4; ++q) {
        lo = std::min(lo, k[q]);
        hi = std::max(hi, k[q]);
      }
      const int base = lo * sampleBytes;
      // A half fits when its indices are valid, all samples from the lowest left to the last tap
      // of the highest lie within 16 bytes, and the load ends inside the source. The last
      // condition rejects positions near the end of a line even if their own samples exist.
      fits = lo >= 0 && (hi + taps - lo) * sampleBytes <= 16 && base + 16 <= limitBytes;
      if (!fits) break;
      plan->base[2 * g + h] = base;
      uint8_t* m = &plan->mask[32 * static_cast<size_t>(g) + 16 * h];
      for (int q = 0; q < 4; ++q) {
        const int d = (k[q] - lo) * sampleBytes;
        if (sampleBytes == 2) {
          for (int b = 0; b < 4; ++b) m[4 * q + b] = static_cast<uint8_t>(d + b);
        } else {
          // Single bytes are placed two apart; the zero bytes between them widen both samples to
          // 16 bits.
          m[4 * q] = static_cast<uint8_t>(d);
          m[4 * q + 2] = static_cast<uint8_t>(d + 1);
        }
      }
    }
    // One failing half rejects the whole group, although its first half may already have a base
    // and mask, so fits decides and not the mask.
    plan->fits[g] = fits ? 1 : 0;
    plan->anyFits = plan->anyFits || fits;
  }
}

// Like BuildPairPlan, but the mask packs one sample per index tightly, giving 32 output bytes per
// group: 32, 16 or 8 samples for sizes 1, 2 and 4. The parameter following reserves room in the
// load for that many samples after each index.
void BuildPickPlan(const int* idx, int n, int sampleBytes, int limitBytes, PairPlan* plan, int following) {
  const int perLane = 16 / sampleBytes;
  plan->groups = n / (2 * perLane);
  plan->base.assign(2 * static_cast<size_t>(plan->groups), 0);
  plan->mask.assign(32 * static_cast<size_t>(plan->groups), 0x80);
  plan->fits.assign(plan->groups, 0);
  for (int g = 0; g < plan->groups; ++g) {
    bool fits = true;
    for (int h = 0; h < 2 && fits; ++h) {
      const int* k = idx + (2 * g + h) * perLane;
      const auto [lo, hi] = std::minmax_element(k, k + perLane);
      const int base = *lo * sampleBytes;
      // Eight 2-byte indices from 10 to 14 span 5 samples, or 10 bytes; with following = 1 they
      // need 12 and still fit.
      fits = *lo >= 0 && (*hi - *lo + 1 + following) * sampleBytes <= 16 && base + 16 <= limitBytes;
      if (!fits) break;
      plan->base[2 * g + h] = base;
      uint8_t* m = &plan->mask[32 * static_cast<size_t>(g) + 16 * h];
      for (int q = 0; q < perLane; ++q)
        for (int b = 0; b < sampleBytes; ++b) m[q * sampleBytes + b] = static_cast<uint8_t>((k[q] - *lo) * sampleBytes + b);
    }
    plan->fits[g] = fits ? 1 : 0;
    plan->anyFits = plan->anyFits || fits;
  }
}

// The plan must come from BuildPickPlan with the same idx, n and sampleBytes, because the group
// size is derived again here and has to agree.
void Pick(const void* s, const int* idx, int n, int sampleBytes, void* out, Isa isa, const PairPlan& plan) {
  auto scalar = [&](int from, int to) {
    switch (sampleBytes) {
      case 1: Gather8(static_cast<const uint8_t*>(s), idx + from, to - from, static_cast<uint8_t*>(out) + from); break;
      case 2: Gather16(static_cast<const uint16_t*>(s), idx + from, to - from, static_cast<uint16_t*>(out) + from); break;
      default: Gather32(static_cast<const uint32_t*>(s), idx + from, to - from, static_cast<uint32_t*>(out) + from); break;
    }
  };
  int i = 0;
  if (isa == Isa::AVX2 && plan.anyFits) {
    // Groups whose samples spread wider than one load (reductions) are picked one by one.
    const int perGroup = 32 / sampleBytes;
    avx2::PickP(static_cast<const uint8_t*>(s), plan, static_cast<uint8_t*>(out));
    // Runs after PickP so that groups that do not fit end with the scalar result, whatever was
    // left in their output.
    for (int g = 0; g < plan.groups; ++g)
      if (!plan.fits[g]) scalar(g * perGroup, (g + 1) * perGroup);
    i = plan.groups * perGroup;
  }
  // Takes the tail after the whole groups, or the entire line when the vector path was not taken.
  scalar(i, n);
}

// The plan covers whole groups of eight. For the tail, left, wp and out advance while s stays,
// because the indices count from the start of the line.
void Lerp8(const uint8_t* s, const int* left, const int32_t* wp, int n, uint8_t* out, Isa isa, const PairPlan& plan) {
  if (isa != Isa::AVX2) return Lerp8(s, left, wp, n, out);
  avx2::Lerp8P(s, left, wp, plan, out);
  const int done = 8 * plan.groups;
  Lerp8(s, left + done, wp + done, n - done, out + done);
}

void LerpU16(const uint16_t* t, const int* left, const int32_t* wp, int n, uint16_t* out, Isa isa,
             const PairPlan& plan, uint16_t* scratch, int tSamples) {
  if (isa != Isa::AVX2) return LerpU16(t, left, wp, n, out);
  // Must come before LerpU16P, which reads scratch together with t. Other instruction sets leave
  // scratch alone.
  avx2::FlipSign16(t, scratch, tSamples);
  avx2::LerpU16P(t, scratch, left, wp, plan, out);
  const int done = 8 * plan.groups;
  LerpU16(t, left + done, wp + done, n - done, out + done);
}

// Stores each weight scaled to 65536 with a mask for the upper half of the range. Reading w16 as
// signed and adding 65536 where the mask is set gives w * 256 back: w = 200 is stored as 51200,
// read as -14336, and restored. This holds even for w = 256, whose stored value wraps to 0.
void CloseWeights::Set(const int32_t* wp, int n) {
  w16.resize(n);
  m16.resize(n);
  for (int i = 0; i < n; ++i) {
    const int w = wp[i] >> 16;
    w16[i] = static_cast<uint16_t>(w << 8);
    m16[i] = w >= 128 ? 0xFFFF : 0;
  }
}

// Works in groups of sixteen, so pick must be a BuildPickPlan result for 2-byte samples, and cw
// must have been set from the same wp. If no group fits, the plain scalar form does the whole
// line.
void LerpU16Close(const uint16_t* t, const int* left, const int32_t* wp, int n, uint16_t* out, Isa isa,
                  const PairPlan& pick, const CloseWeights& cw) {
  if (isa != Isa::AVX2 || !pick.anyFits) return LerpU16(t, left, wp, n, out);
  avx2::LerpU16CloseP(t, pick, cw.w16.data(), cw.m16.data(), out);
  for (int g = 0; g < pick.groups; ++g)
    if (!pick.fits[g]) LerpU16(t, left + 16 * g, wp + 16 * g, 16, out + 16 * g);
  const int done = 16 * pick.groups;
  LerpU16(t, left + done, wp + done, n - done, out + done);
}

// Needs n of at least 1: on an empty range minmax_element returns the end, which must not be read.
void SampleRange(const int16_t* s, int n, int16_t* lo, int16_t* hi, Isa isa) {
  if (isa == Isa::AVX2) return avx2::RangeS16(s, n, lo, hi);
  const auto [x, y] = std::minmax_element(s, s + n);
  *lo = *x;
  *hi = *y;
}

// A separate overload because order depends on sign: the bits 0x8000 are the lowest signed value
// but lie mid-range here. n must again be at least 1.
void SampleRange(const uint16_t* s, int n, uint16_t* lo, uint16_t* hi, Isa isa) {
  if (isa == Isa::AVX2) return avx2::RangeU16(s, n, lo, hi);
  const auto [x, y] = std::minmax_element(s, s + n);
  *lo = *x;
  *hi = *y;
}

void LerpQ15(const uint16_t* s, const int* left, const int* wq, int n, uint16_t* out, Isa isa, const PairPlan& plan) {
  if (isa != Isa::AVX2) return LerpQ15(s, left, wq, n, out);
  avx2::LerpQ15P(s, left, wq, plan, out);
  // The plan's groups hold eight positions, so the scalar form resumes at the first index after
  // them.
  const int done = 8 * plan.groups;
  LerpQ15(s, left + done, wq + done, n - done, out + done);
}

// Both lines share left, wp and the plan, so U and L must have the same sample layout.
void LerpS16(const int16_t* U, const int16_t* L, const int* left, const int32_t* wp, int n, int V, int16_t* out,
             Isa isa, const PairPlan& plan) {
  if (isa != Isa::AVX2) return LerpS16(U, L, left, wp, n, V, out);
  avx2::LerpS16P(U, L, left, wp, V, plan, out);
  const int done = 8 * plan.groups;
  LerpS16(U, L, left + done, wp + done, n - done, V, out + done);
}

namespace {
// One output of LerpSplitS16 in scalar code.
inline int16_t SplitLerp(const int16_t* hi, const int16_t* lo, int k, int w) {
  // Interpolates the two parts of the split values separately. Carrying b >> 8 into a before the
  // last shift floors the same total as LerpS16 does, so blending vertically first changes no
  // result.
  const int a = (256 - w) * hi[k] + w * hi[k + 1], b = (256 - w) * lo[k] + w * lo[k + 1];
  return static_cast<int16_t>((a + (b >> 8)) >> 8);
}
}  // namespace

// Blends the two lines vertically over all nc source samples first, then interpolates that line
// horizontally. nc must reach left + 1 for every position, and hi and lo each need nc entries.
void LerpSplitS16(const int16_t* U, const int16_t* L, int nc, const int* left, const int32_t* wp, int n, int V,
                  int16_t* out, Isa isa, const PairPlan& plan, int16_t* hi, int16_t* lo, const PairPlan* pick,
                  const CloseWeights* cw) {
  int c = isa == Isa::AVX2 ? avx2::SplitBlendS16(U, L, nc, V, hi, lo) : 0;
  for (; c < nc; ++c) {
    // Splits the exact blend into t = hi * 256 + lo with lo from 0 to 255, so no fraction is lost
    // in 16-bit storage. U = 100, L = 101, V = 128 gives 25728, stored as 100 and 128; t = -1 is
    // stored as -1 and 255.
    const int t = (256 - V) * U[c] + V * L[c];
    hi[c] = static_cast<int16_t>(t >> 8);
    lo[c] = static_cast<int16_t>(t & 255);
  }
  int i = 0;
  // The sixteen-wide route needs both optional arguments and at least one fitting group; groups
  // that do not fit are then computed singly.
  if (isa == Isa::AVX2 && pick && cw && pick->anyFits) {
    avx2::LerpSplitS16CloseP(hi, lo, *pick, cw->w16.data(), cw->m16.data(), out);
    for (int g = 0; g < pick->groups; ++g)
      if (!pick->fits[g])
        for (int q = 16 * g; q < 16 * g + 16; ++q) out[q] = SplitLerp(hi, lo, left[q], wp[q] >> 16);
    i = 16 * pick->groups;
  }
  // i is still 0 only if the route above was not taken, since a fitting group implies at least
  // sixteen finished outputs. The eight-wide plan then serves instead.
  if (isa == Isa::AVX2 && i == 0) {
    avx2::LerpSplitS16P(hi, lo, left, wp, plan, out);
    i = 8 * plan.groups;
  }
  // Finishes the tail of either route, or the whole line for the other instruction sets.
  for (; i < n; ++i) out[i] = SplitLerp(hi, lo, left[i], wp[i] >> 16);
}

}  // namespace TI_ZoomImpl
