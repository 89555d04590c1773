// Unsharp-mask sharpening with a 5-tap blur (14, 62, 103, 62, 14 in 255ths) on both axes;
// each source row is blurred horizontally once into a ring of five rows.
#include <rastercore/TI_Filters.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

// Gain exponent s in 0..4 (gain 2^(s - 1)): boundaries at strengths 2^-0.5, 2^0.5, 2^1.5
// and 2^2.5; a strength of 0 or below gives 0.
int GainExponent(float strength) {
  const double g = static_cast<double>(std::log(strength)) / std::log(2.0) + 1.5;
  if (!(g >= 0.0)) return 0;  // also a logarithm that is minus infinity or not a number
  if (g >= 4.0) return 4;
  return static_cast<int>(g);
}

inline int Sat16(int v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); }

// Arithmetic floor division by 256.
inline int Floor256(int v) { return v >> 8; }

// The order of work of every variant: row i is blurred horizontally (columns 2 .. w - 3)
// into ring slot i mod 5 by blur(i, slot); from i = 4 on, row c = i - 2 is sharpened by
// sharpen(c, rows) from the blurred rows c - 2 .. c + 2. Rows up to c + 2 are blurred
// before row c is written, so an in-place variant only ever blurs unsharpened samples.
template <class H, class Blur, class Sharpen>
void RingPass(int w, int h, Blur&& blur, Sharpen&& sharpen) {
  std::vector<H> ring[5];
  for (auto& r : ring) r.assign(w, 0);
  for (int i = 0; i < h; ++i) {
    blur(i, ring[i % 5].data());
    if (i < 4) continue;
    const int c = i - 2;
    const H* rows[5];
    for (int k = 0; k < 5; ++k) rows[k] = ring[(c - 2 + k) % 5].data();
    sharpen(c, rows);
  }
}

// 16-bit sharpening in place (signed or unsigned samples), rows and columns 2 .. n - 3.
template <class T>
void Sharpen16(T* data, int w, int h, int s) {
  if (w < 5 || h < 5) return;
  auto blur = [&](int i, int16_t* H) {
    const T* x = data + static_cast<size_t>(i) * w;
    for (int j = 2; j < w - 2; ++j)
      H[j] = static_cast<int16_t>(Floor256(104 * x[j] + 62 * (x[j - 1] + x[j + 1]) + 14 * (x[j - 2] + x[j + 2])));
  };
  auto sharpen = [&](int c, const int16_t* const* r) {
    T* row = data + static_cast<size_t>(c) * w;
    for (int j = 2; j < w - 2; ++j) {
      const int x0 = row[j];
      const int b = Sat16(Sat16(Floor256(103 * r[2][j]) + Floor256(62 * Sat16(r[1][j] + r[3][j]))) +
                          Floor256(14 * Sat16(r[0][j] + r[4][j])));
      const int e = Sat16(b - x0);
      int e2;
      if (s == 0)
        e2 = e >> 1;
      else if (s == 1)
        e2 = e;
      else
        e2 = Sat16(e * (1 << (s - 1)));
      int out = Sat16(x0 - e2);
      if (!std::is_signed_v<T> && out < 0) out = 0;
      row[j] = static_cast<T>(out);
    }
  };
  RingPass<int16_t>(w, h, blur, sharpen);
}

}  // namespace

void TI_Unsharp3Filter(unsigned char* src, unsigned char* dst, int w, int h, float strength) {
  const int s = GainExponent(strength);
  if (w < 5 || h < 5) {
    // No interior: the whole destination is frame.
    if (w > 0 && h > 0) std::memset(dst, 0, static_cast<size_t>(w) * h);
    return;
  }
  // The two-pixel frame is 0.
  std::memset(dst, 0, static_cast<size_t>(w) * 2);
  std::memset(dst + static_cast<size_t>(h - 2) * w, 0, static_cast<size_t>(w) * 2);
  for (int r = 2; r < h - 2; ++r) {
    unsigned char* d = dst + static_cast<size_t>(r) * w;
    d[0] = d[1] = d[w - 2] = d[w - 1] = 0;
  }
  auto blur = [&](int i, int32_t* H) {
    const unsigned char* x = src + static_cast<size_t>(i) * w;
    for (int j = 2; j < w - 2; ++j) H[j] = 103 * x[j] + 62 * (x[j - 1] + x[j + 1]) + 14 * (x[j - 2] + x[j + 2]);
  };
  auto sharpen = [&](int c, const int32_t* const* r) {
    const unsigned char* xr = src + static_cast<size_t>(c) * w;
    unsigned char* out = dst + static_cast<size_t>(c) * w;
    for (int j = 2; j < w - 2; ++j) {
      const int32_t B = 103 * r[2][j] + 62 * (r[1][j] + r[3][j]) + 14 * (r[0][j] + r[4][j]);
      const int32_t d = (static_cast<int32_t>(xr[j] * 65536 - B) * (1 << s)) >> 17;
      const int32_t v = xr[j] + d;
      out[j] = static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
  };
  RingPass<int32_t>(w, h, blur, sharpen);
}

void TI_Unsharp3Filter(unsigned char* data, int w, int h, float strength) {
  const int s = GainExponent(strength);
  if (w < 5 || h < 5) return;
  auto blur = [&](int i, uint16_t* H) {
    const unsigned char* x = data + static_cast<size_t>(i) * w;
    for (int j = 2; j < w - 2; ++j)
      H[j] = static_cast<uint16_t>(104 * x[j] + 62 * (x[j - 1] + x[j + 1]) + 14 * (x[j - 2] + x[j + 2]));
  };
  // Results in sixteenths of a grey level; averages of the symmetric taps round halves up.
  auto sharpen = [&](int c, const uint16_t* const* r) {
    unsigned char* row = data + static_cast<size_t>(c) * w;
    for (int j = 2; j < w - 2; ++j) {
      const int a1 = (r[1][j] + r[3][j] + 1) >> 1;
      const int a2 = (r[0][j] + r[4][j] + 1) >> 1;
      const int b16 = ((r[2][j] * 1648) >> 16) + ((a1 * 2000) >> 16) + ((a2 * 448) >> 16);
      const int x16 = 16 * row[j];
      const int e = b16 - x16;
      const int e2 = s == 0 ? (e >> 1) : e * (1 << (s - 1));
      const int v = (x16 - e2) >> 4;
      row[j] = static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
  };
  RingPass<uint16_t>(w, h, blur, sharpen);
}

void TI_Unsharp3Filter(short* src, short* dst, int w, int h, float strength, bool isSigned) {
  if (w > 0 && h > 0) std::memmove(dst, src, sizeof(short) * static_cast<size_t>(w) * h);
  TI_Unsharp3Filter(dst, w, h, strength, isSigned);
}

void TI_Unsharp3Filter(short* data, int w, int h, float strength, bool isSigned) {
  const int s = GainExponent(strength);
  if (isSigned)
    Sharpen16(reinterpret_cast<int16_t*>(data), w, h, s);
  else
    Sharpen16(reinterpret_cast<uint16_t*>(data), w, h, s);
}
