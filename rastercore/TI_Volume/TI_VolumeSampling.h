// Fixed-point volume sampling shared by the reslicing kernels: positions in 32-bit
// signed fixed point with 18 fractional bits, 15-bit weights, interpolation in x, then
// y, then z.
#pragma once

#include <cstddef>
#include <cstdint>

namespace TI_VolumeSampling {

constexpr float kFix = 262144.0f;

inline int32_t ToFix(float v) { return static_cast<int32_t>(v * kFix); }
inline int Weight(int32_t p) { return (p >> 3) & 0x7FFF; }
inline int Lerp(int a, int b, int w) { return a + (((b - a) * w) >> 15); }

inline int NearestSample(short* const* slices, int nx, int32_t X, int32_t Y, int32_t Z) {
  return slices[Z >> 18][static_cast<ptrdiff_t>(Y >> 18) * nx + (X >> 18)];
}

inline int TrilinearSample(short* const* slices, int nx, int32_t X, int32_t Y, int32_t Z) {
  const int i = X >> 18, j = Y >> 18, k = Z >> 18;
  const int fx = Weight(X), fy = Weight(Y), fz = Weight(Z);
  const ptrdiff_t o = static_cast<ptrdiff_t>(j) * nx + i;
  const short* a = slices[k] + o;
  const short* b = slices[k + 1] + o;
  const int c0 = Lerp(Lerp(a[0], a[1], fx), Lerp(a[nx], a[nx + 1], fx), fy);
  const int c1 = Lerp(Lerp(b[0], b[1], fx), Lerp(b[nx], b[nx + 1], fx), fy);
  return Lerp(c0, c1, fz);
}

// True when the voxel indices of a fixed-point position lie in [0, n − 1 − reach] on
// every axis (reach 1 for trilinear, 0 for nearest).
inline bool Inside(int32_t X, int32_t Y, int32_t Z, const int* n, int reach) {
  const int32_t p[3] = {X, Y, Z};
  for (int a = 0; a < 3; ++a) {
    const int i = p[a] >> 18;
    if (i < 0 || i > n[a] - 1 - reach) return false;
  }
  return true;
}

}  // namespace TI_VolumeSampling
