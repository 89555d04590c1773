// Word-level helpers shared by the bit-volume sources.
#pragma once

#include <cstdint>

namespace TI_BitVolBits {

// Slice loops fan out into threads only from this many words on: below it the threads'
// start-up costs more than the work.
constexpr long long kParallelWords = 1 << 14;

inline bool WorthThreads(int sliceWords, int slices) {
  return slices > 1 && static_cast<long long>(sliceWords) * slices >= kParallelWords;
}

inline unsigned Popcount(unsigned int v) {
  v = v - ((v >> 1) & 0x55555555u);
  v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
  v = (v + (v >> 4)) & 0x0F0F0F0Fu;
  return (v * 0x01010101u) >> 24;
}

inline unsigned Popcount64(uint64_t v) {
  v = v - ((v >> 1) & 0x5555555555555555ull);
  v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
  v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<unsigned>((v * 0x0101010101010101ull) >> 56);
}

inline unsigned PopcountWords(const unsigned int* w, int n) {
  unsigned total = 0;
  int i = 0;
  for (; i + 2 <= n; i += 2) total += Popcount64(static_cast<uint64_t>(w[i]) | (static_cast<uint64_t>(w[i + 1]) << 32));
  if (i < n) total += Popcount(w[i]);
  return total;
}

// Index of the lowest and highest set bit of a non-zero word.
inline int LowBit(unsigned int v) { return __builtin_ctz(v); }
inline int HighBit(unsigned int v) { return 31 - __builtin_clz(v); }

// Bits lo..hi (inclusive, 0 <= lo <= hi <= 31) of a word.
inline unsigned int RangeMask(int lo, int hi) { return (~0u << lo) & (~0u >> (31 - hi)); }

// Sets (on) or clears bits x0..x1 of a line, touching only the words of the range.
inline void WriteRange(unsigned int* line, int x0, int x1, bool on) {
  if (x1 < x0) return;
  const int w0 = x0 >> 5, w1 = x1 >> 5;
  if (w0 == w1) {
    const unsigned int m = RangeMask(x0 & 31, x1 & 31);
    line[w0] = on ? (line[w0] | m) : (line[w0] & ~m);
    return;
  }
  const unsigned int m0 = ~0u << (x0 & 31);
  const unsigned int m1 = ~0u >> (31 - (x1 & 31));
  line[w0] = on ? (line[w0] | m0) : (line[w0] & ~m0);
  for (int w = w0 + 1; w < w1; ++w) line[w] = on ? ~0u : 0u;
  line[w1] = on ? (line[w1] | m1) : (line[w1] & ~m1);
}

// 32 bits of a line starting at bit position pos (pos >= 0); bits at or past the end of
// the line's `words` words read as 0.
inline unsigned int Extract32(const unsigned int* line, int words, int pos) {
  const int w = pos >> 5, s = pos & 31;
  const unsigned int lo = w < words ? line[w] : 0u;
  if (s == 0) return lo;
  const unsigned int hi = w + 1 < words ? line[w + 1] : 0u;
  return (lo >> s) | (hi << (32 - s));
}

}  // namespace TI_BitVolBits
