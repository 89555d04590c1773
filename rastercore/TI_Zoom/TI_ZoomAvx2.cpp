// AVX2 forms of the zoom line routines. Each function is compiled for AVX2 on its own
// (nothing else in this file is), runs only where the processor reports AVX2, handles
// whole vectors and returns how many samples it did; the caller finishes the rest.
#include "TI_ZoomLines.h"

#include <cstring>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KX_AVX2 __attribute__((target("avx2")))
// Selects between the vector bodies below and the stubs in the #else part, so the namespace offers
// the same functions on every platform.
#define KX_HAVE_AVX2 1
#endif

namespace TI_ZoomImpl::avx2 {

#if defined(KX_HAVE_AVX2)

bool Supported() {
  // Fills the compiler runtime's CPU data that the next call reads; repeated calls do no harm, so
  // Supported() can run at any time, even before static constructors.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

namespace {

// The unaligned load lets source, weight and mask pointers start at any address.
KX_AVX2 inline __m256i Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
// The 16 source bytes of each half of output group g, from the plan's two start offsets.
KX_AVX2 inline __m256i LoadGroupSources(const uint8_t* b, const int* base, int g) {
  // The offsets count bytes, not samples. The two 16-byte windows are independent and may overlap,
  // so each half of a group can follow its own part of the line.
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + base[2 * g]))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + base[2 * g + 1])), 1);
}
KX_AVX2 inline void Store(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
KX_AVX2 inline __m256i LoadIdx(const int* p) { return Load(p); }

// Sixteen 32-bit lanes (two vectors) to sixteen 16-bit samples in order.
KX_AVX2 inline __m256i Pack32To16x2(__m256i a, __m256i b) {
  // The pack works within each 128-bit lane and leaves the quadwords as a-low, b-low, a-high,
  // b-high; 0xD8 swaps the middle two. Lanes are read as signed, so values below 0 become 0 and
  // values above 65535 become 65535.
  return _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
}

}  // namespace

namespace {
// Rounds halves up: (a + b + 1) >> 1, so 10 and 13 give 12.
KX_AVX2 inline __m256i Avg(__m256i a, __m256i b) { return _mm256_avg_epu8(a, b); }
}  // namespace

// Blends k eighths of lo with 8 - k eighths of up by nested byte averages. Each average rounds up,
// so the nesting order is part of the result and a scalar tail must repeat it to match. With up =
// 10, lo = 20 and k = 1 the steps are 15, 13, 12, while the exact value is 11.25.
KX_AVX2 int EighthBlend8(const uint8_t* up, const uint8_t* lo, uint8_t* out, int n, int k) {
  int p = 0;
  for (; p + 32 <= n; p += 32) {
    const __m256i u = Load(up + p), l = Load(lo + p);
    __m256i r;
    switch (k) {
      case 0: r = u; break;
      case 1: r = Avg(Avg(Avg(l, u), u), u); break;
      case 2: r = Avg(Avg(l, u), u); break;
      // With f = (l + u) / 2 this is f / 2 + (u + f) / 4, which is 3/8 l + 5/8 u. Case 5 is its
      // mirror image with l and u exchanged.
      case 3: { const __m256i f = Avg(l, u); r = Avg(f, Avg(u, f)); break; }
      case 4: r = Avg(l, u); break;
      case 5: { const __m256i f = Avg(u, l); r = Avg(Avg(l, f), f); break; }
      case 6: r = Avg(l, Avg(u, l)); break;
      case 7: r = Avg(l, Avg(Avg(u, l), l)); break;
      // Any k outside 0 to 7, 8 included, copies the lower row.
      default: r = l; break;
    }
    Store(out + p, r);
  }
  return p;
}

// V is the weight of the lower row in 256ths, from 0 to 256, and the result is truncated. Samples
// 100 and 200 with V = 64 give (100 * 192 + 200 * 64) >> 8 = 125.
KX_AVX2 int Blend8(const uint8_t* up, const uint8_t* lo, uint8_t* out, int n, int V) {
  int p = 0;
  const __m256i a = _mm256_set1_epi16(static_cast<short>(256 - V)), b = _mm256_set1_epi16(static_cast<short>(V));
  for (; p + 16 <= n; p += 16) {
    const __m256i u = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(up + p)));
    const __m256i l = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lo + p)));
    // u (256 - V) + l V is at most 255 * 256: exact in unsigned 16-bit lanes.
    const __m256i v = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(u, a), _mm256_mullo_epi16(l, b)), 8);
    // The lanes are already at most 255, so the pack only narrows. Passing the low and high halves
    // separately keeps the samples in order without a permute.
    const __m128i r = _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + p), r);
  }
  return p;
}

// Computes (u * a + l * b + bias) >> shift with unsigned 16-bit weights. The sum including bias
// must stay below 2^32, which holds for a + b = 65536 with a bias of 32768. For example 1000 and
// 2000 with a = 192, b = 64, bias = 128 and shift = 8 give 320128 >> 8 = 1250.
KX_AVX2 int Blend16(const uint16_t* u, const uint16_t* l, uint16_t* out, int n, int a, int b, int bias, int shift) {
  int p = 0;
  const __m256i va = _mm256_set1_epi16(static_cast<short>(a)), vb = _mm256_set1_epi16(static_cast<short>(b));
  const __m256i vbias = _mm256_set1_epi32(bias);
  const __m128i sh = _mm_cvtsi32_si128(shift);
  for (; p + 16 <= n; p += 16) {
    const __m256i c = Load(u + p), d = Load(l + p);
    // AVX2 multiplies 16-bit lanes into separate low and high halves; interleaving the two halves
    // below rebuilds the full 32-bit unsigned products.
    const __m256i cl = _mm256_mullo_epi16(c, va), ch = _mm256_mulhi_epu16(c, va);
    const __m256i dl = _mm256_mullo_epi16(d, vb), dh = _mm256_mulhi_epu16(d, vb);
    __m256i lo = _mm256_add_epi32(_mm256_unpacklo_epi16(cl, ch), _mm256_unpacklo_epi16(dl, dh));
    __m256i hi = _mm256_add_epi32(_mm256_unpackhi_epi16(cl, ch), _mm256_unpackhi_epi16(dl, dh));
    lo = _mm256_srl_epi32(_mm256_add_epi32(lo, vbias), sh);
    hi = _mm256_srl_epi32(_mm256_add_epi32(hi, vbias), sh);
    Store(out + p, _mm256_packus_epi32(lo, hi));  // in-lane unpack and pack keep the order
  }
  return p;
}

// groups counts output samples, so 2 * groups samples are read from each row. Both steps round
// down, first vertically and then horizontally: columns (1, 2) and (2, 3) become 1 and 2, then 3
// >> 1 = 1, although the exact mean is 2. A scalar tail has to keep this order.
KX_AVX2 int Average2x2(const uint16_t* up, const uint16_t* lo, uint16_t* out, int groups) {
  int p = 0;
  const __m256i low16 = _mm256_set1_epi32(0xFFFF);
  for (; p + 16 <= groups; p += 16) {
    __m256i m[2];
    for (int h = 0; h < 2; ++h) {
      const __m256i u = Load(up + 2 * p + 16 * h), l = Load(lo + 2 * p + 16 * h);
      // floor((u + l) / 2) without overflow, then the mean of each horizontal pair.
      const __m256i v = _mm256_add_epi16(_mm256_and_si256(u, l), _mm256_srli_epi16(_mm256_xor_si256(u, l), 1));
      // Each 32-bit lane holds two neighbours, one in the low and one in the high half. Their sum
      // reaches 131070, so it needs the wide lane before it is halved.
      const __m256i s = _mm256_add_epi32(_mm256_and_si256(v, low16), _mm256_srli_epi32(v, 16));
      m[h] = _mm256_srli_epi32(s, 1);
    }
    Store(out + p, Pack32To16x2(m[0], m[1]));
  }
  return p;
}

// Weighs four rows with signed weights in 32768ths, rounds down and saturates to 16 bits. Samples
// 100 and 201 with weights 16384 each, the other two being 0, give 150. The absolute weights must
// add up to less than 65536 or the 32-bit sum can wrap. With flip the top bit is inverted, which
// turns signed results into unsigned ones offset by 32768.
KX_AVX2 int CubicVertical(const int16_t* const* h, const int16_t* wt, int16_t* out, int n, bool flip) {
  int c = 0;
  // Two weights share one 32-bit lane, so that madd on interleaved rows a and b yields a * wt[0] +
  // b * wt[1]. The cast to uint16_t stops a negative wt[0] from sign-extending over wt[1].
  const __m256i w01 = _mm256_set1_epi32((static_cast<uint16_t>(wt[1]) << 16) | static_cast<uint16_t>(wt[0]));
  const __m256i w23 = _mm256_set1_epi32((static_cast<uint16_t>(wt[3]) << 16) | static_cast<uint16_t>(wt[2]));
  const __m256i vflip = _mm256_set1_epi16(flip ? static_cast<short>(0x8000) : 0);
  for (; c + 16 <= n; c += 16) {
    const __m256i a = Load(h[0] + c), b = Load(h[1] + c), d = Load(h[2] + c), e = Load(h[3] + c);
    const __m256i lo = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), w01),
                                        _mm256_madd_epi16(_mm256_unpacklo_epi16(d, e), w23));
    const __m256i hi = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), w01),
                                        _mm256_madd_epi16(_mm256_unpackhi_epi16(d, e), w23));
    // Low and high unpacks followed by a pack of the same lanes cancel out, so no permute is
    // needed here.
    const __m256i o = _mm256_packs_epi32(_mm256_srai_epi32(lo, 15), _mm256_srai_epi32(hi, 15));
    Store(out + c, _mm256_xor_si256(o, vflip));
  }
  return c;
}

// Forms the same sums as CubicVertical, then drops six fraction bits and clamps to a byte. An
// intermediate value of 16320 gives 255 and one of -10 gives 0.
KX_AVX2 int CubicVertical8(const int16_t* const* h, const int16_t* wt, uint8_t* out, int n) {
  int c = 0;
  const __m256i w01 = _mm256_set1_epi32((static_cast<uint16_t>(wt[1]) << 16) | static_cast<uint16_t>(wt[0]));
  const __m256i w23 = _mm256_set1_epi32((static_cast<uint16_t>(wt[3]) << 16) | static_cast<uint16_t>(wt[2]));
  for (; c + 16 <= n; c += 16) {
    const __m256i a = Load(h[0] + c), b = Load(h[1] + c), d = Load(h[2] + c), e = Load(h[3] + c);
    const __m256i lo = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), w01),
                                        _mm256_madd_epi16(_mm256_unpacklo_epi16(d, e), w23));
    const __m256i hi = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), w01),
                                        _mm256_madd_epi16(_mm256_unpackhi_epi16(d, e), w23));
    // The saturation to 16 bits comes before the shift by 6; the unsigned pack that follows then
    // clamps what lies outside 0 to 255.
    const __m256i o = _mm256_srai_epi16(_mm256_packs_epi32(_mm256_srai_epi32(lo, 15), _mm256_srai_epi32(hi, 15)), 6);
    // Each lane holds its eight bytes twice after the pack; the first copies in order.
    const __m256i p = _mm256_permute4x64_epi64(_mm256_packus_epi16(o, o), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), _mm256_castsi256_si128(p));
  }
  return c;
}

// Divides by 64 rounding down and clamps to 0 to 255: 6463 gives 100, 16384 gives 255 and negative
// values give 0. Inputs are handled 32 at a time, so a shorter line returns 0.
KX_AVX2 size_t Narrow6(const int16_t* in, uint8_t* out, size_t n) {
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    // The shift must be arithmetic so that negative inputs stay negative and the unsigned pack
    // turns them into 0.
    const __m256i a = _mm256_srai_epi16(Load(in + i), 6), b = _mm256_srai_epi16(Load(in + i + 16), 6);
    Store(out + i, _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8));
  }
  return i;
}

// Interpolates along x for four-channel pixels. left holds pixel columns, and eight bytes are read
// at each, the pixel and its right neighbour, so left[c] + 1 must still be a readable pixel. Each
// wp entry packs 256 - w in its low half and w in its high half.
KX_AVX2 int Lerp8x4(const uint8_t* s, const int* left, const int32_t* wp, int n, uint8_t* out) {
  int i = 0;
  // Pixel pair (a0 a1 a2 a3 b0 b1 b2 b3) to channel pairs (a0 b0 a1 b1 ...), 16-bit.
  const __m256i pairs = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15,  //
                                         0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
  for (; i + 8 <= n; i += 8) {
    __m256i v[4];
    for (int k = 0; k < 4; ++k) {
      const int c0 = i + 2 * k, c1 = c0 + 1;
      const __m128i px = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + 4 * left[c0])),
                                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + 4 * left[c1])));
      // Column c0 in the low lane, c1 in the high lane.
      const __m256i wide = _mm256_cvtepu8_epi16(px);
      const __m256i w = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_set1_epi32(wp[c0])), _mm_set1_epi32(wp[c1]), 1);
      // After the shuffle each 32-bit lane holds one channel of both pixels, so a single madd does
      // the interpolation. The sum is between 0 and 255 * 256, which makes the logical shift
      // correct.
      v[k] = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(wide, pairs), w), 8);
    }
    // Each v holds the four channels of two pixels, low lane first.
    const __m256i w01 = _mm256_packus_epi32(v[0], v[1]);  // p0 p2 | p1 p3
    const __m256i w23 = _mm256_packus_epi32(v[2], v[3]);  // p4 p6 | p5 p7
    const __m256i b = _mm256_packus_epi16(w01, w23);       // p0 p2 p4 p6 | p1 p3 p5 p7
    // Each 32-bit unit is now one whole pixel, and the permutation alternates between the two
    // lanes to restore the order p0 to p7.
    Store(out + 4 * i, _mm256_permutevar8x32_epi32(b, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
  }
  return i;
}

namespace {

// The pairs of group g: two 16-byte loads, one per half, shuffled by the group's mask.
KX_AVX2 inline __m256i Pairs(const void* src, const PairPlan& p, int g) {
  const uint8_t* b = static_cast<const uint8_t*>(src);
  const __m256i v = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + p.base[2 * g]))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + p.base[2 * g + 1])), 1);
  // The shuffle cannot cross the middle of the vector, so mask indices are relative to the 16-byte
  // load of their own half. Each group owns 32 mask bytes.
  return _mm256_shuffle_epi8(v, Load(&p.mask[32 * static_cast<size_t>(g)]));
}

// The 16 bytes at b + o0 and at b + o1 as the two halves of one vector: broadcast loads
// joined by a blend, which leaves the shuffle unit to the shuffles that follow.
KX_AVX2 inline __m256i Halves(const uint8_t* b, int o0, int o1) {
  return _mm256_blend_epi32(_mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + o0))),
                            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + o1))), 0xF0);
}

}  // namespace

// Writes 32 bytes for each group that fits; the output of a group whose fits flag is 0 is left as
// it was.
KX_AVX2 void PickP(const uint8_t* s, const PairPlan& plan, uint8_t* out) {
  for (int g = 0; g < plan.groups; ++g)
    if (plan.fits[g]) Store(out + 32 * static_cast<size_t>(g), Pairs(s, plan, g));
}

// Writes eight bytes per group. Vector and scalar paths agree because a * 256 has no low bits, so
// rounding down is the same in both forms: a = 200, b = 100, w = 64 gives 200 + (-6400 >> 8) = 175
// and also 44800 >> 8 = 175.
KX_AVX2 void Lerp8P(const uint8_t* s, const int* left, const int32_t* wp, const PairPlan& plan, uint8_t* out) {
  for (int g = 0; g < plan.groups; ++g) {
    const int i = 8 * g;
    // Sources that one pair of loads cannot cover are fetched sample by sample; the weight w sits
    // in the upper half of wp[q].
    if (!plan.fits[g]) {
      for (int q = i; q < i + 8; ++q) {
        const int a = s[left[q]], b = s[left[q] + 1], w = wp[q] >> 16;
        out[q] = static_cast<uint8_t>(a + (((b - a) * w) >> 8));
      }
      continue;
    }
    const __m256i v = _mm256_srli_epi32(_mm256_madd_epi16(Pairs(s, plan, g), Load(wp + i)), 8);
    const __m256i w16 = _mm256_packus_epi32(v, v);  // lanes: v0..3 x2 | v4..7 x2
    const __m256i b = _mm256_packus_epi16(w16, w16);
    const uint32_t lo = static_cast<uint32_t>(_mm256_cvtsi256_si32(b));
    const uint32_t hi = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm256_extracti128_si256(b, 1)));
    // After the packs, the first four bytes of each 128-bit half are the results. Joining them and
    // copying exactly 8 bytes keeps the last group from writing past the line.
    const uint64_t both = lo | (static_cast<uint64_t>(hi) << 32);
    std::memcpy(out + i, &both, 8);
  }
}

// Maps 0..65535 onto -32768..32767 and back, since applying it twice restores the input. It
// finishes the tail itself, so any n is covered in full.
KX_AVX2 void FlipSign16(const uint16_t* in, uint16_t* out, int n) {
  int i = 0;
  const __m256i flip = _mm256_set1_epi16(static_cast<short>(0x8000));
  for (; i + 16 <= n; i += 16) Store(out + i, _mm256_xor_si256(Load(in + i), flip));
  for (; i < n; ++i) out[i] = static_cast<uint16_t>(in[i] ^ 0x8000u);
}

// tf serves the vector path and t the scalar one, and both must describe the same line. The offset
// is needed because madd reads samples as signed. For a = 40000, b = 50000, w = 128 the lanes hold
// 7232 and 17232, the blend is 12232, and the flip gives 45000.
KX_AVX2 void LerpU16P(const uint16_t* t, const uint16_t* tf, const int* left, const int32_t* wp,
                      const PairPlan& plan, uint16_t* out) {
  // With tf = t less 32768 as signed samples, madd((a', b'), (256 - w, w)) >> 8 is the
  // result less 32768, exactly; the signed pack and a flip of the top bit give it back.
  const __m256i flip = _mm256_set1_epi16(static_cast<short>(0x8000));
  // A target attribute covers only the function it is written on, and a lambda body is a function
  // of its own, so it carries KX_AVX2 itself.
  auto lerp = [&](int g) KX_AVX2 { return _mm256_srai_epi32(_mm256_madd_epi16(Pairs(tf, plan, g), Load(wp + 8 * g)), 8); };
  for (int g = 0; g < plan.groups; ++g) {
    const int i = 8 * g;
    if (!plan.fits[g]) {
      for (int q = i; q < i + 8; ++q) {
        const int a = t[left[q]], b = t[left[q] + 1], w = wp[q] >> 16;
        out[q] = static_cast<uint16_t>((a * 256 + (b - a) * w) >> 8);
      }
      continue;
    }
    // Two groups at a time share one pack and one store.
    if (g + 1 < plan.groups && plan.fits[g + 1]) {
      Store(out + i, _mm256_xor_si256(_mm256_permute4x64_epi64(_mm256_packs_epi32(lerp(g), lerp(g + 1)), 0xD8), flip));
      // Group g + 1 has just been written as the upper half of that store, so the loop steps over
      // it.
      ++g;
      continue;
    }
    const __m256i v = lerp(g);
    // v is packed with itself, so each lane holds its four results twice; 0x08 brings the first
    // copy of both lanes into the low 16 bytes.
    const __m256i p = _mm256_xor_si256(_mm256_permute4x64_epi64(_mm256_packs_epi32(v, v), 0x08), flip);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(p));
  }
}

// Interpolates with weights in 32768ths and rounds to nearest. For the vector path w must lie in 0
// to 32767 so that both halves of a weight pair fit signed 16 bits. Samples 1000 and 2000 with w =
// 8192 give 1250.
KX_AVX2 void LerpQ15P(const uint16_t* s, const int* left, const int* wq, const PairPlan& plan, uint16_t* out) {
  const __m256i flip = _mm256_set1_epi32(static_cast<int>(0x80008000u));
  const __m256i low = _mm256_set1_epi32(0xFFFF);
  const __m256i offset = _mm256_set1_epi32(32768 * 32767 + 0x4000);
  const __m256i k32767 = _mm256_set1_epi32(32767);
  for (int g = 0; g < plan.groups; ++g) {
    const int i = 8 * g;
    if (!plan.fits[g]) {
      for (int q = i; q < i + 8; ++q) {
        const uint32_t a = s[left[q]], b = s[left[q] + 1], w = static_cast<uint32_t>(wq[q]);
        out[q] = static_cast<uint16_t>((a * (32768 - w) + b * w + 0x4000) >> 15);
      }
      continue;
    }
    const __m256i pr = Pairs(s, plan, g);
    const __m256i w = LoadIdx(wq + i);
    // A left weight of 32768 - w would not fit a signed lane at w = 0, so 32767 - w is used and
    // the missing one times a is added after the multiplication.
    const __m256i pair = _mm256_or_si256(_mm256_sub_epi32(k32767, w), _mm256_slli_epi32(w, 16));
    const __m256i m = _mm256_madd_epi16(_mm256_xor_si256(pr, flip), pair);
    // The flipped samples make m smaller by 32768 * 32767, because the two weights add up to
    // 32767. offset puts that back along with the rounding half, and pr & low supplies the extra
    // unflipped a.
    const __m256i v = _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(m, _mm256_and_si256(pr, low)), offset), 15);
    const __m256i p = _mm256_permute4x64_epi64(_mm256_packus_epi32(v, v), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(p));
  }
}

// Blends rows U and L in both directions with one final shift, so there is a single rounding down.
// Pairs (0, 100) and (200, 300) with w = 128 and V = 64 give X = 12800, Y = 64000 and 6553600 >>
// 16 = 100. With weights adding up to 256 on each axis, even -32768 throughout gives exactly
// -2^31, which still fits.
KX_AVX2 void LerpS16P(const int16_t* U, const int16_t* L, const int* left, const int32_t* wp, int V,
                      const PairPlan& plan, int16_t* out) {
  const __m256i vV = _mm256_set1_epi32(V), vR = _mm256_set1_epi32(256 - V);
  for (int g = 0; g < plan.groups; ++g) {
    const int i = 8 * g;
    const __m256i w = Load(wp + i);
    __m256i X, Y;
    if (plan.fits[g]) {
      X = _mm256_madd_epi16(Pairs(U, plan, g), w);
      Y = _mm256_madd_epi16(Pairs(L, plan, g), w);
    } else {
      // Pairs spread wider than one load (reductions) are gathered.
      const __m256i idx = LoadIdx(left + i);
      // left counts samples, hence the scale of 2. Each 4-byte gather brings in samples left and
      // left + 1 with the left one in the low half, the layout that madd expects.
      X = _mm256_madd_epi16(_mm256_i32gather_epi32(reinterpret_cast<const int*>(U), idx, 2), w);
      Y = _mm256_madd_epi16(_mm256_i32gather_epi32(reinterpret_cast<const int*>(L), idx, 2), w);
    }
    const __m256i v = _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(Y, vV), _mm256_mullo_epi32(X, vR)), 16);
    const __m256i p = _mm256_permute4x64_epi64(_mm256_packs_epi32(v, v), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(p));
  }
}

// Adds wv times each byte to the running sums in acc, which the caller must have initialised. The
// product is kept in an unsigned 16-bit lane, so wv may be at most 257 (255 * 257 = 65535).
KX_AVX2 int Accumulate8(const uint8_t* s, int n, int wv, uint32_t* acc) {
  int i = 0;
  const __m256i w = _mm256_set1_epi16(static_cast<short>(wv));
  for (; i + 16 <= n; i += 16) {
    const __m256i p = _mm256_mullo_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i))), w);
    const __m256i lo = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(p));
    const __m256i hi = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(p, 1));
    Store(acc + i, _mm256_add_epi32(Load(acc + i), lo));
    Store(acc + i + 8, _mm256_add_epi32(Load(acc + i + 8), hi));
  }
  return i;
}

// Splits the vertical blend so that T = 256 * hi + lo, with lo from 0 to 255 even when T is
// negative: T = -100 gives hi = -1 and lo = 156. V must lie in 0 to 256. LerpSplitS16P takes the
// two parts as its input.
KX_AVX2 int SplitBlendS16(const int16_t* U, const int16_t* L, int n, int V, int16_t* hi, int16_t* lo) {
  // T = (256 - V) * U + V * L in 32 bits, from interleaved pairs; packing keeps the order.
  const __m256i w = _mm256_set1_epi32((256 - V) | (V << 16));
  const __m256i low8 = _mm256_set1_epi32(255);
  int c = 0;
  for (; c + 16 <= n; c += 16) {
    const __m256i u = Load(U + c), l = Load(L + c);
    const __m256i a = _mm256_madd_epi16(_mm256_unpacklo_epi16(u, l), w);
    const __m256i b = _mm256_madd_epi16(_mm256_unpackhi_epi16(u, l), w);
    Store(hi + c, _mm256_packs_epi32(_mm256_srai_epi32(a, 8), _mm256_srai_epi32(b, 8)));
    Store(lo + c, _mm256_packs_epi32(_mm256_and_si256(a, low8), _mm256_and_si256(b, low8)));
  }
  return c;
}

// Completes the blend along x from the parts made by SplitBlendS16, and the result equals that of
// LerpS16P for the same rows and weights. In the example there, T is 12800 and 38400, hi is 50 and
// 150, lo is 0, and (200 * 128) >> 8 = 100.
KX_AVX2 void LerpSplitS16P(const int16_t* hi, const int16_t* lo, const int* left, const int32_t* wp,
                           const PairPlan& plan, int16_t* out) {
  // (A + (B >> 8)) >> 8 with A, B the blends of the high and low parts along x.
  const uint8_t* bh = reinterpret_cast<const uint8_t*>(hi);
  const uint8_t* bl = reinterpret_cast<const uint8_t*>(lo);
  const int groups = plan.groups;
  const int* base = plan.base.data();
  const uint8_t* masks = plan.mask.data();
  const char* fits = plan.fits.data();
  auto lerp = [&](int g) KX_AVX2 {
    const int o0 = base[2 * g], o1 = base[2 * g + 1];
    const __m256i m = Load(masks + 32 * static_cast<size_t>(g));
    const __m256i w = Load(wp + 8 * g);
    const __m256i a = _mm256_madd_epi16(_mm256_shuffle_epi8(Halves(bh, o0, o1), m), w);
    const __m256i b = _mm256_madd_epi16(_mm256_shuffle_epi8(Halves(bl, o0, o1), m), w);
    // b is a blend of values from 0 to 255 and so never negative, which allows the logical shift;
    // a can be negative and the outer shift has to be arithmetic.
    return _mm256_srai_epi32(_mm256_add_epi32(a, _mm256_srli_epi32(b, 8)), 8);
  };
  for (int g = 0; g < groups; ++g) {
    const int i = 8 * g;
    if (!fits[g]) {
      for (int q = i; q < i + 8; ++q) {
        const int k = left[q], w = wp[q] >> 16;
        const int a = (256 - w) * hi[k] + w * hi[k + 1], b = (256 - w) * lo[k] + w * lo[k + 1];
        out[q] = static_cast<int16_t>((a + (b >> 8)) >> 8);
      }
      continue;
    }
    if (g + 1 < groups && fits[g + 1]) {
      Store(out + i, _mm256_permute4x64_epi64(_mm256_packs_epi32(lerp(g), lerp(g + 1)), 0xD8));
      ++g;
      continue;
    }
    const __m256i v = lerp(g);
    const __m256i p = _mm256_permute4x64_epi64(_mm256_packs_epi32(v, v), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(p));
  }
}

// Produces 16 outputs per group, twice as many as LerpSplitS16P. This relies on d fitting signed
// 16 bits, and on samples k and k + 1 of each output lying within the same 16-byte load.
KX_AVX2 void LerpSplitS16CloseP(const int16_t* hi, const int16_t* lo, const PairPlan& pick, const uint16_t* w16,
                                const uint16_t* m16, int16_t* out) {
  // With d = hi[k + 1] - hi[k] in 16 bits: d * w = 256 * p + r (p by the high product as in
  // LerpU16CloseP, r its low byte), and 256 * lo[k] + w * (lo[k + 1] - lo[k]) = B lies in
  // [0, 65280], so the output hi[k] + p + ((r + (B >> 8)) >> 8) needs no wider lanes.
  const __m256i two = _mm256_set1_epi8(2);
  const __m256i low8 = _mm256_set1_epi16(255);
  const uint8_t* bh = reinterpret_cast<const uint8_t*>(hi);
  const uint8_t* bl = reinterpret_cast<const uint8_t*>(lo);
  const int groups = pick.groups;
  const int* base = pick.base.data();
  const uint8_t* masks = pick.mask.data();
  const char* fits = pick.fits.data();
  for (int g = 0; g < groups; ++g) {
    // There is no scalar path here, so the 16 outputs of such a group stay unwritten.
    if (!fits[g]) continue;
    const int o0 = base[2 * g], o1 = base[2 * g + 1];
    const __m256i vh = Halves(bh, o0, o1);
    const __m256i vl = Halves(bl, o0, o1);
    const __m256i mask = Load(masks + 32 * static_cast<size_t>(g));
    // Adding 2 to each byte index selects the next sample, k + 1. Mask indices must therefore be
    // at most 13, as the shuffle uses only the low four bits and would wrap round.
    const __m256i mask2 = _mm256_add_epi8(mask, two);
    const __m256i wh = Load(w16 + 16 * g);
    const __m256i w = _mm256_srli_epi16(wh, 8);
    const __m256i a = _mm256_shuffle_epi8(vh, mask);
    const __m256i d = _mm256_sub_epi16(_mm256_shuffle_epi8(vh, mask2), a);
    // For d = 100 and w = 192, w * 256 = 49152 reads as -16384 and the high product is -25; m16 is
    // all ones there, so adding d gives 75, which is 100 * 192 / 256.
    const __m256i p = _mm256_add_epi16(_mm256_mulhi_epi16(d, wh), _mm256_and_si256(d, Load(m16 + 16 * g)));
    const __m256i r = _mm256_and_si256(_mm256_mullo_epi16(d, w), low8);
    const __m256i al = _mm256_shuffle_epi8(vl, mask);
    // The intermediate terms may wrap, but the final B is below 65536, so arithmetic modulo 65536
    // still yields it exactly.
    const __m256i bsum = _mm256_add_epi16(_mm256_slli_epi16(al, 8),
                                          _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_shuffle_epi8(vl, mask2), al), w));
    // Both terms are at most 255, so carry is 0 or 1. With hi 10 and 11, lo 200 twice and w = 128:
    // p = 0, r = 128, B >> 8 = 200, and 328 >> 8 = 1 raises the output to 11.
    const __m256i carry = _mm256_srli_epi16(_mm256_add_epi16(r, _mm256_srli_epi16(bsum, 8)), 8);
    Store(out + 16 * g, _mm256_add_epi16(_mm256_add_epi16(a, p), carry));
  }
}

// Smallest and largest sample of a line, signed or unsigned by T.
template <typename T>
KX_AVX2 void Range16(const T* s, int n, T* lo, T* hi) {
  // Seeding from s[0] requires n to be at least 1. It also lets a line shorter than 16 skip the
  // vector loop and still give the right answer in the tail.
  __m256i mn = _mm256_set1_epi16(static_cast<short>(s[0])), mx = mn;
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i v = Load(s + i);
    if constexpr (std::is_signed_v<T>) {
      mn = _mm256_min_epi16(mn, v);
      mx = _mm256_max_epi16(mx, v);
    } else {
      mn = _mm256_min_epu16(mn, v);
      mx = _mm256_max_epu16(mx, v);
    }
  }
  // The aligned stores below fault on an address that is not a multiple of 32, so the alignas is
  // required.
  alignas(32) T a[16], b[16];
  _mm256_store_si256(reinterpret_cast<__m256i*>(a), mn);
  _mm256_store_si256(reinterpret_cast<__m256i*>(b), mx);
  T l = a[0], h = b[0];
  for (int k = 1; k < 16; ++k) {
    l = a[k] < l ? a[k] : l;
    h = b[k] > h ? b[k] : h;
  }
  for (; i < n; ++i) {
    l = s[i] < l ? s[i] : l;
    h = s[i] > h ? s[i] : h;
  }
  *lo = l;
  *hi = h;
}

KX_AVX2 void RangeS16(const int16_t* s, int n, int16_t* lo, int16_t* hi) { Range16(s, n, lo, hi); }

// Gives the same floor as LerpU16P with 16 results per group, provided neighbouring samples differ
// by an amount that fits signed 16 bits. Groups that do not fit are left unwritten.
KX_AVX2 void LerpU16CloseP(const uint16_t* t, const PairPlan& pick, const uint16_t* w16, const uint16_t* m16,
                           uint16_t* out) {
  const __m256i two = _mm256_set1_epi8(2);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(t);
  const int groups = pick.groups;
  const int* base = pick.base.data();
  const uint8_t* masks = pick.mask.data();
  const char* fits = pick.fits.data();
  for (int g = 0; g < groups; ++g) {
    if (!fits[g]) continue;
    const __m256i v = LoadGroupSources(b, base, g);
    const __m256i mask = Load(masks + 32 * static_cast<size_t>(g));
    const __m256i a = _mm256_shuffle_epi8(v, mask);
    // The subtraction wraps, and reading it as signed recovers the true difference even for
    // samples above 32767: 60000 and 60100 give d = 100, and w = 64 then gives 60025.
    const __m256i d = _mm256_sub_epi16(_mm256_shuffle_epi8(v, _mm256_add_epi8(mask, two)), a);
    // floor(d * w / 256): the signed high product by w * 256, plus d where w * 256 reads negative.
    const __m256i h = _mm256_add_epi16(_mm256_mulhi_epi16(d, Load(w16 + 16 * g)), _mm256_and_si256(d, Load(m16 + 16 * g)));
    Store(out + 16 * g, _mm256_add_epi16(a, h));
  }
}

// Computes eight four-tap sums per group with signed weights in 32768ths, rounded down and
// saturated to 16 bits. The four samples of an output must lie within one 16-byte load, since the
// second shuffle reaches 4 bytes beyond the first. Groups that do not fit are skipped.
KX_AVX2 void CubicHorizontalP(const int16_t* s, const PairPlan& plan, const int32_t* w01, const int32_t* w23,
                              int16_t* out) {
  const __m256i four = _mm256_set1_epi8(4);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(s);
  const int groups = plan.groups;
  const int* base = plan.base.data();
  const uint8_t* masks = plan.mask.data();
  const char* fits = plan.fits.data();
  for (int g = 0; g < groups; ++g) {
    if (!fits[g]) continue;
    const __m256i v = LoadGroupSources(b, base, g);
    const __m256i mask = Load(masks + 32 * static_cast<size_t>(g));
    // Taps (0, 1) and (2, 3) of each output against their weight pairs.
    const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(v, mask), Load(w01 + 8 * g)),
                                         _mm256_madd_epi16(_mm256_shuffle_epi8(v, _mm256_add_epi8(mask, four)),
                                                           Load(w23 + 8 * g)));
    const __m256i r = _mm256_srai_epi32(sum, 15);
    const __m256i p = _mm256_permute4x64_epi64(_mm256_packs_epi32(r, r), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * g), _mm256_castsi256_si128(p));
  }
}

KX_AVX2 void RangeU16(const uint16_t* s, int n, uint16_t* lo, uint16_t* hi) { Range16(s, n, lo, hi); }

#else

bool Supported() { return false; }
// The void stubs that have empty bodies write no output, so a call to them gives a result only
// where Supported() returned true.
void LerpU16CloseP(const uint16_t*, const PairPlan&, const uint16_t*, const uint16_t*, uint16_t*) {}
void LerpSplitS16CloseP(const int16_t*, const int16_t*, const PairPlan&, const uint16_t*, const uint16_t*, int16_t*) {}
void RangeS16(const int16_t*, int, int16_t*, int16_t*) {}
int SplitBlendS16(const int16_t*, const int16_t*, int, int, int16_t*, int16_t*) { return 0; }
void LerpSplitS16P(const int16_t*, const int16_t*, const int*, const int32_t*, const PairPlan&, int16_t*) {}
void CubicHorizontalP(const int16_t*, const PairPlan&, const int32_t*, const int32_t*, int16_t*) {}
// Does the full scan in plain code, unlike the empty stubs around it. It reads s[0] first, so n
// must be at least 1.
void RangeU16(const uint16_t* s, int n, uint16_t* lo, uint16_t* hi) {
  uint16_t l = s[0], h = s[0];
  for (int i = 1; i < n; ++i) {
    l = s[i] < l ? s[i] : l;
    h = s[i] > h ? s[i] : h;
  }
  *lo = l;
  *hi = h;
}
// Returning 0 reports that no samples were done, which leaves the whole line to the caller's own
// loop.
int EighthBlend8(const uint8_t*, const uint8_t*, uint8_t*, int, int) { return 0; }
int Blend8(const uint8_t*, const uint8_t*, uint8_t*, int, int) { return 0; }
int Blend16(const uint16_t*, const uint16_t*, uint16_t*, int, int, int, int, int) { return 0; }
int Average2x2(const uint16_t*, const uint16_t*, uint16_t*, int) { return 0; }
int CubicVertical(const int16_t* const*, const int16_t*, int16_t*, int, bool) { return 0; }
size_t Narrow6(const int16_t*, uint8_t*, size_t) { return 0; }
int CubicVertical8(const int16_t* const*, const int16_t*, uint8_t*, int) { return 0; }
int Lerp8x4(const uint8_t*, const int*, const int32_t*, int, uint8_t*) { return 0; }
int Accumulate8(const uint8_t*, int, int, uint32_t*) { return 0; }
void PickP(const uint8_t*, const PairPlan&, uint8_t*) {}
void Lerp8P(const uint8_t*, const int*, const int32_t*, const PairPlan&, uint8_t*) {}
void FlipSign16(const uint16_t*, uint16_t*, int) {}
void LerpU16P(const uint16_t*, const uint16_t*, const int*, const int32_t*, const PairPlan&, uint16_t*) {}
void LerpQ15P(const uint16_t*, const int*, const int*, const PairPlan&, uint16_t*) {}
void LerpS16P(const int16_t*, const int16_t*, const int*, const int32_t*, int, const PairPlan&, int16_t*) {}

#endif

}  // namespace TI_ZoomImpl::avx2
