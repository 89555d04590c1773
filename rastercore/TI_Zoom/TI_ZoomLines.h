// Line routines of the zoom kernels' hot loops in three forms: plain scalar code (the
// reference), SSE2 and AVX2 (compiled for AVX2 in their own functions and chosen at run
// time). Every form computes the same integers; the kernels pick one through Options.
#pragma once

#include <cstdint>
#include <vector>

#include "TI_ZoomImpl.h"

namespace TI_ZoomImpl {

// Which instructions a kernel's line routines use.
enum class Isa { Scalar, SSE2, AVX2 };
Isa LineIsa(const Options& opt);

// Weight pair (256 - w) | w << 16 of an 8-bit interpolation weight, as the vector forms
// multiply it.
inline int32_t WeightPair(int w) { return (256 - w) | (w << 16); }

// Nearest neighbour in scalar code: out[i] = s[idx[i]] for n samples of 1, 2 or 4 bytes.
void Gather8(const uint8_t* s, const int* idx, int n, uint8_t* out);
void Gather16(const uint16_t* s, const int* idx, int n, uint16_t* out);
void Gather32(const uint32_t* s, const int* idx, int n, uint32_t* out);

// 8-bit horizontal interpolation: out[i] = a + (((b - a) * w) >> 8) with a = s[left[i]],
// b = s[left[i] + 1], w the high half of wp[i] (WeightPair). Without a plan (below) these
// run in scalar code.
void Lerp8(const uint8_t* s, const int* left, const int32_t* wp, int n, uint8_t* out);

// 8-bit eighth-step blend of the first n pixels (n a multiple of 8) with the byte-average
// chains of weight k (0..8).
void EighthBlend8(const uint8_t* up, const uint8_t* lo, uint8_t* out, int n, int k, Isa isa);

// 8-bit exact blend: out[i] = u + (((l - u) * V) >> 8).
void Blend8(const uint8_t* up, const uint8_t* lo, uint8_t* out, int n, int V, Isa isa);

// Unsigned 16-bit blend of two lines: out[i] = (u[i] * a + l[i] * b + bias) >> shift with
// a + b at most 32768. Returns the number of samples done (whole vectors); the caller
// finishes the rest with its own rule.
int Blend16(const uint16_t* u, const uint16_t* l, uint16_t* out, int n, int a, int b, int bias, int shift, Isa isa);

// Unsigned 16-bit horizontal interpolation with 8-bit weights:
// out[i] = (t[k] * 256 + (t[k + 1] - t[k]) * w) >> 8, k = left[i].
void LerpU16(const uint16_t* t, const int* left, const int32_t* wp, int n, uint16_t* out);

// Unsigned 16-bit horizontal interpolation with Q15 weights:
// out[i] = (s[k] * (32768 - w) + s[k + 1] * w + 0x4000) >> 15, k = left[i], w = wq[i].
void LerpQ15(const uint16_t* s, const int* left, const int* wq, int n, uint16_t* out);

// Signed 16-bit bilinear sample from two source lines: X and Y the interpolations of the
// upper and lower line at weight w, out = ((Y - X) * V + X * 256) >> 16.
void LerpS16(const int16_t* U, const int16_t* L, const int* left, const int32_t* wp, int n, int V, int16_t* out);

// Mean of 2 x 2 blocks as the supersampled reduction takes it: m0 = (u0 + l0) >> 1,
// m1 = (u1 + l1) >> 1, out = (m0 + m1) >> 1, for the first `groups` outputs (a multiple of 8).
void Average2x2(const uint16_t* up, const uint16_t* lo, uint16_t* out, int groups, Isa isa);

// Bicubic vertical pass over n columns: sat16((w0 h0 + w1 h1 + w2 h2 + w3 h3) >> 15), with
// 0x8000 added (bit flipped) when flip is set.
void CubicVertical(const int16_t* const* h, const int16_t* wt, int16_t* out, int n, bool flip, Isa isa);

// 8-bit output of the bicubic zoom: clamp(v >> 6, 0, 255).
void Narrow6(const int16_t* in, uint8_t* out, size_t n, Isa isa);

// CubicVertical without the flip, each result narrowed to 8 bits as Narrow6 does.
void CubicVertical8(const int16_t* const* h, const int16_t* wt, uint8_t* out, int n, Isa isa);

// Four-channel horizontal interpolation: pixel i is left[i] and left[i] + 1 blended channel
// by channel with the 8-bit weight of wp[i].
void Lerp8x4(const uint8_t* s, const int* left, const int32_t* wp, int n, uint8_t* out, Isa isa);

// acc[i] += wv * s[i] for n bytes; wv * 255 fits in 16 bits.
void Accumulate8(const uint8_t* s, int n, int wv, uint32_t* acc, Isa isa);

// Byte-shuffle plan of a tap array for the AVX2 forms: for every group of eight outputs,
// the byte offsets of the 16 source bytes each half of the group reads and the shuffle
// that picks each output's pair (k, k + 1) from them. A group whose pairs do not fit, or
// whose bytes would reach past `limitBytes`, is done in scalar code.
struct PairPlan {
  int groups = 0;
  std::vector<int> base;      // two per group
  std::vector<uint8_t> mask;  // 32 per group
  std::vector<char> fits;     // one per group
  bool anyFits = false;
};
// sampleBytes 2: pairs of 16-bit samples into 32-bit lanes; 1: pairs of bytes into the two
// 16-bit halves of 32-bit lanes. `taps` samples from each left[i] on must lie in the 16
// bytes (4 for the bicubic rows, whose second pair is the mask plus 4).
void BuildPairPlan(const int* left, int n, int sampleBytes, int limitBytes, PairPlan* plan, int taps = 2);

// Byte-shuffle plan of a nearest-neighbour index array: for every 32 output bytes, the
// offsets of the 16 source bytes each half reads and the shuffle that picks the samples;
// groups whose samples spread wider (reductions) are picked one by one. With `following`
// set, the `following` samples after each picked one must lie in the same 16 bytes.
void BuildPickPlan(const int* idx, int n, int sampleBytes, int limitBytes, PairPlan* plan, int following = 0);
// out[i] = s[idx[i]] for samples of sampleBytes bytes, through the plan in AVX2.
void Pick(const void* s, const int* idx, int n, int sampleBytes, void* out, Isa isa, const PairPlan& plan);

// The same interpolations as above, their AVX2 forms taking the plan instead of gathers.
void Lerp8(const uint8_t* s, const int* left, const int32_t* wp, int n, uint8_t* out, Isa isa, const PairPlan& plan);
// scratch holds as many samples as t (the AVX2 form keeps t less 32768 there).
void LerpU16(const uint16_t* t, const int* left, const int32_t* wp, int n, uint16_t* out, Isa isa,
             const PairPlan& plan, uint16_t* scratch, int tSamples);

// LerpU16 for a line whose neighbouring samples differ by at most 32767 (true when its
// samples span at most 32767): the difference of each pair fits 16 bits, so
// the AVX2 form takes sixteen outputs per vector, t[k] + floor((t[k + 1] - t[k]) * w / 256)
// as a high multiply by w * 256 (w16[i]) corrected where that is negative as a signed
// number (m16[i] = 0xFFFF when w >= 128). `pick` is BuildPickPlan of left with one
// following sample.
// A blend of two lines lies within their joint span: SampleRange tells which lines are close.
struct CloseWeights {
  std::vector<uint16_t> w16, m16;
  void Set(const int32_t* wp, int n);
};
void LerpU16Close(const uint16_t* t, const int* left, const int32_t* wp, int n, uint16_t* out, Isa isa,
                  const PairPlan& pick, const CloseWeights& cw);
// Smallest and largest of n samples (n at least 1).
void SampleRange(const uint16_t* s, int n, uint16_t* lo, uint16_t* hi, Isa isa);
void SampleRange(const int16_t* s, int n, int16_t* lo, int16_t* hi, Isa isa);
void LerpQ15(const uint16_t* s, const int* left, const int* wq, int n, uint16_t* out, Isa isa, const PairPlan& plan);
void LerpS16(const int16_t* U, const int16_t* L, const int* left, const int32_t* wp, int n, int V, int16_t* out,
             Isa isa, const PairPlan& plan);
// LerpS16 of nc source columns from U and L (left relative to them) that first blends the two
// lines once per source column, T = (256 - V) * U + V * L, kept as T >> 8 in hi and T & 255
// in lo (nc + 8 samples each), then takes each output as (A + (B >> 8)) >> 8, A and B the
// blends of hi and lo along x: exactly the result of LerpS16 for any samples. `plan` is
// BuildPairPlan of left over hi; the AVX2 form takes sixteen source columns and eight
// outputs per vector.
// `pick` (BuildPickPlan of left with one following sample) and `cw` are given only when
// U and L together span at most 32767: the high parts lie within that span, so their
// neighbouring differences fit 16 bits and the AVX2 form takes sixteen outputs per vector.
void LerpSplitS16(const int16_t* U, const int16_t* L, int nc, const int* left, const int32_t* wp, int n, int V,
                  int16_t* out, Isa isa, const PairPlan& plan, int16_t* hi, int16_t* lo,
                  const PairPlan* pick = nullptr, const CloseWeights* cw = nullptr);

namespace avx2 {
bool Supported();
void PickP(const uint8_t* s, const PairPlan& plan, uint8_t* out);
void Lerp8P(const uint8_t* s, const int* left, const int32_t* wp, const PairPlan& plan, uint8_t* out);
void FlipSign16(const uint16_t* in, uint16_t* out, int n);
void LerpU16P(const uint16_t* t, const uint16_t* tf, const int* left, const int32_t* wp, const PairPlan& plan,
              uint16_t* out);
void LerpQ15P(const uint16_t* s, const int* left, const int* wq, const PairPlan& plan, uint16_t* out);
void LerpS16P(const int16_t* U, const int16_t* L, const int* left, const int32_t* wp, int V, const PairPlan& plan,
              int16_t* out);
int EighthBlend8(const uint8_t* up, const uint8_t* lo, uint8_t* out, int n, int k);
int Blend8(const uint8_t* up, const uint8_t* lo, uint8_t* out, int n, int V);
int Blend16(const uint16_t* u, const uint16_t* l, uint16_t* out, int n, int a, int b, int bias, int shift);
int Average2x2(const uint16_t* up, const uint16_t* lo, uint16_t* out, int groups);
int CubicVertical(const int16_t* const* h, const int16_t* wt, int16_t* out, int n, bool flip);
int CubicVertical8(const int16_t* const* h, const int16_t* wt, uint8_t* out, int n);
size_t Narrow6(const int16_t* in, uint8_t* out, size_t n);
int Lerp8x4(const uint8_t* s, const int* left, const int32_t* wp, int n, uint8_t* out);
int Accumulate8(const uint8_t* s, int n, int wv, uint32_t* acc);
void LerpU16CloseP(const uint16_t* t, const PairPlan& pick, const uint16_t* w16, const uint16_t* m16, uint16_t* out);
int SplitBlendS16(const int16_t* U, const int16_t* L, int n, int V, int16_t* hi, int16_t* lo);
void LerpSplitS16CloseP(const int16_t* hi, const int16_t* lo, const PairPlan& pick, const uint16_t* w16,
                        const uint16_t* m16, int16_t* out);
void RangeS16(const int16_t* s, int n, int16_t* lo, int16_t* hi);
void LerpSplitS16P(const int16_t* hi, const int16_t* lo, const int* left, const int32_t* wp, const PairPlan& plan,
                   int16_t* out);
// Bicubic horizontal pass over the groups of eight outputs that fit the plan (taps 4):
// sat16((w0 s0 + w1 s1 + w2 s2 + w3 s3) >> 15), w01 and w23 the weight pairs of each output.
void CubicHorizontalP(const int16_t* s, const PairPlan& plan, const int32_t* w01, const int32_t* w23, int16_t* out);
// Smallest and largest of n samples (n at least 1).
void RangeU16(const uint16_t* s, int n, uint16_t* lo, uint16_t* hi);
}  // namespace avx2

}  // namespace TI_ZoomImpl
