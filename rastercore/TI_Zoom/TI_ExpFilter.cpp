// Separable exponential smoothing by first-order recursions forward and backward along
// each axis, so the cost does not depend on the distance.
#include <rastercore/TI_Filters.h>

#include <cmath>
#include <cstddef>
#include <vector>

void TI_ExpFilter(unsigned char* data, int w, int h, float halfDistance) {
  if (w <= 0 || h <= 0) return;
  const float f = std::pow(0.5f, 1.0f / halfDistance);
  const float q = (1.0f - f) / (1.0f + f);
  const float N = q * q;
  const size_t W = static_cast<size_t>(w);
  std::vector<float> A(W * h);
  std::vector<float> R(W);

  // Vertical, downward.
  for (size_t c = 0; c < W; ++c) A[c] = static_cast<float>(data[c]);
  for (int r = 1; r < h; ++r) {
    const unsigned char* d = data + r * W;
    const float* prev = &A[(r - 1) * W];
    float* cur = &A[r * W];
    for (size_t c = 0; c < W; ++c) cur[c] = static_cast<float>(d[c]) + f * prev[c];
  }
  // Vertical, upward: R carries the sum of the samples below.
  for (size_t c = 0; c < W; ++c) R[c] = static_cast<float>(data[(h - 1) * W + c]);
  for (int r = h - 2; r >= 1; --r) {
    const unsigned char* d = data + r * W;
    float* cur = &A[r * W];
    for (size_t c = 0; c < W; ++c) {
      cur[c] = cur[c] + f * R[c];
      R[c] = static_cast<float>(d[c]) + f * R[c];
    }
  }
  if (h >= 2)
    for (size_t c = 0; c < W; ++c) A[c] = A[c] + f * R[c];

  // Horizontal, per row: forward sums into R, the backward part in one running sum.
  for (int r = 0; r < h; ++r) {
    float* a = &A[r * W];
    R[0] = a[0];
    for (size_t j = 1; j < W; ++j) R[j] = f * R[j - 1] + a[j];
    float back = a[W - 1];
    a[W - 1] = R[W - 1];
    for (size_t j = W - 1; j-- > 0;) {
      back = back * f;
      const float aj = a[j];
      a[j] = R[j] + back;
      back = back + aj;
    }
  }

  // The normalised weights sum to at most 1, so results stay within a byte; the bounds only
  // keep a meaningless (negative) distance from overflowing the conversion.
  for (size_t i = 0; i < W * h; ++i) {
    const double v = static_cast<double>(A[i] * N) + 0.5;
    data[i] = static_cast<unsigned char>(v >= 0.0 && v < 256.0 ? static_cast<int>(v) : (v >= 256.0 ? 255 : 0));
  }
}
