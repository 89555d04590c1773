// Gaussian derivative kernels: one-dimensional sets normalised by discrete moments, and
// their products over two and three axes.
#include <rastercore/TI_GaussianFilter.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Taps, step and scale (in steps) of one axis.
struct AxisSetup {
  int length;
  int step;
  float sigma;
};

// The step is (N - 1) / (m - 1) rounded up, so that m taps can span what N samples would. With
// sigma 2, spacing 0.5, extent 3 and at most 11 taps, N is 25, the step (25 + 11 - 3) / 10 = 3,
// sigma 1.33 steps and the length 2 * 4 + 1 = 9. When N fits the limit the step comes out as 1.
AxisSetup SetUpAxis(float sigmaMM, float spacing, float extent, int maxLength) {
  const int N = 2 * static_cast<int>(extent * sigmaMM / spacing) + 1;
  const int m = std::min(N, maxLength);
  // A single tap has no derivative and no step: refuse instead of dividing by zero.
  if (m < 3 || !(spacing > 0.0f))
    throw std::invalid_argument("Gaussian kernel needs extent x sigma of at least one spacing and at least 3 taps");
  AxisSetup a;
  a.step = (N + m - 3) / (m - 1);
  // From here on sigma counts taps, not samples: the one-dimensional sets are built on a grid of
  // spacing 1 and know nothing of the step.
  a.sigma = (sigmaMM / spacing) / static_cast<float>(a.step);
  a.length = 2 * static_cast<int>(extent * a.sigma + 0.5f) + 1;
  if (a.length < 3) throw std::invalid_argument("Gaussian kernel of a single tap");
  return a;
}

}  // namespace

// ---------------------------------------------------------------------------------
// One-dimensional set

TI_GaussianFilter_1D::TI_GaussianFilter_1D(int len, float sigma, float scale) : length(len) {
  // An odd length gives a centre tap c with equal arms, which the mirroring at the end of this
  // constructor relies on.
  if (len < 3 || (len & 1) == 0) throw std::invalid_argument("Gaussian kernel length must be odd and at least 3");
  const size_t n = static_cast<size_t>(len);
  g.resize(n);
  gT.resize(n);
  gTT.resize(n);
  const int c = len / 2;
  const float k = 1.0f / std::sqrt(2.0f * 3.14159265358979f);
  const float s2 = sigma * sigma;
  double SG = 0.0, M1 = 0.0, S2 = 0.0, A2 = 0.0;
  for (int i = 0; i < len; ++i) {
    const float x = static_cast<float>(i - c);
    const float G = k / sigma * std::exp(-x * x / (2.0f * s2));
    g[i] = G;
    gT[i] = -x / s2 * G;
    gTT[i] = (x * x - s2) / (s2 * s2) * G;
    SG += g[i];
    M1 -= static_cast<double>(x) * gT[i];
    S2 += gTT[i];
    A2 += std::fabs(gTT[i]);
  }
  double M2 = 0.0;
  for (int i = 0; i < len; ++i) {
    // Takes the surplus S2 out of the second derivative in proportion to each tap's size, so that
    // the taps total zero and a constant signal gives no response. For 5 taps and sigma 1, S2 is
    // -0.075 and A2 0.723: the centre goes from -0.399 to -0.358 and the outer taps from 0.162 to
    // 0.179.
    gTT[i] = static_cast<float>(gTT[i] - std::fabs(gTT[i]) * S2 / A2);
    const double x = i - c;
    M2 += x * x * gTT[i];
  }
  for (int i = 0; i <= c; ++i) {
    g[i] = static_cast<float>(g[i] / SG);
    // Before the scale comes in, the sum of x times gT is -1 and that of x * x times gTT is 1. The
    // constructors below pass 1 / sigma as scale, which multiplies the first derivative by sigma
    // and the second by its square, so responses at different sigmas can be compared.
    gT[i] = static_cast<float>(gT[i] / M1 / scale);
    gTT[i] = static_cast<float>(gTT[i] / M2 / (static_cast<double>(scale) * scale));
  }
  // Copies the finished left half, so symmetry is exact to the last bit and not left to rounding.
  for (int i = c + 1; i < len; ++i) {
    g[i] = g[2 * c - i];
    gT[i] = -gT[2 * c - i];
    gTT[i] = gTT[2 * c - i];
  }
}

// ---------------------------------------------------------------------------------
// Two-dimensional kernels

TI_GaussianFilter_2D::TI_GaussianFilter_2D(float sx, float sy, float dx, float dy, float extent, int maxLength) {
  const AxisSetup ax = SetUpAxis(sx, dx, extent, maxLength), ay = SetUpAxis(sy, dy, extent, maxLength);
  filterLengthX = ax.length;
  filterLengthY = ay.length;
  stepSizeX = ax.step;
  stepSizeY = ay.step;
  sigmaX = ax.sigma;
  sigmaY = ay.sigma;
  TI_GaussianFilter_1D X(ax.length, ax.sigma, 1.0f / ax.sigma), Y(ay.length, ay.sigma, 1.0f / ay.sigma);
  const size_t n = static_cast<size_t>(ax.length) * ay.length;
  kxx.resize(n);
  kxy.resize(n);
  kyy.resize(n);
  for (int j = 0; j < ay.length; ++j)
    for (int i = 0; i < ax.length; ++i) {
      const int t = i + j * ax.length;
      kxx[t] = X.G_tt()[i] * Y.G()[j];
      // The minus sign that each first-derivative set carries cancels in the product.
      kxy[t] = X.G_t()[i] * Y.G_t()[j];
      kyy[t] = X.G()[i] * Y.G_tt()[j];
    }
}

// ---------------------------------------------------------------------------------
// Full three-dimensional kernels

TI_GaussianKernels3::TI_GaussianKernels3(float sx, float sy, float sz, float dx, float dy, float dz, float extent,
                                         int maxLength) {
  const AxisSetup ax = SetUpAxis(sx, dx, extent, maxLength), ay = SetUpAxis(sy, dy, extent, maxLength),
                  az = SetUpAxis(sz, dz, extent, maxLength);
  filterLengthX = ax.length;
  filterLengthY = ay.length;
  filterLengthZ = az.length;
  stepSizeX = ax.step;
  stepSizeY = ay.step;
  stepSizeZ = az.step;
  sigmaX = ax.sigma;
  sigmaY = ay.sigma;
  sigmaZ = az.sigma;
}

TI_GaussianFilter_3D::TI_GaussianFilter_3D(float sx, float sy, float sz, float dx, float dy, float dz, float extent,
                                           int maxLength)
    : TI_GaussianKernels3(sx, sy, sz, dx, dy, dz, extent, maxLength) {
  const int Lx = filterLengthX, Ly = filterLengthY, Lz = filterLengthZ;
  TI_GaussianFilter_1D X(Lx, sigmaX, 1.0f / sigmaX), Y(Ly, sigmaY, 1.0f / sigmaY), Z(Lz, sigmaZ, 1.0f / sigmaZ);
  const size_t n = static_cast<size_t>(Lx) * Ly * Lz;
  for (std::vector<float>* k : {&kxx, &kyy, &kzz, &kxy, &kyz, &kxz}) k->resize(n);
  for (int k = 0; k < Lz; ++k)
    for (int j = 0; j < Ly; ++j)
      for (int i = 0; i < Lx; ++i) {
        const size_t t = static_cast<size_t>(i) + static_cast<size_t>(j) * Lx + static_cast<size_t>(k) * Lx * Ly;
        kxx[t] = X.G_tt()[i] * Y.G()[j] * Z.G()[k];
        kyy[t] = X.G()[i] * Y.G_tt()[j] * Z.G()[k];
        kzz[t] = X.G()[i] * Y.G()[j] * Z.G_tt()[k];
        kxy[t] = X.G_t()[i] * Y.G_t()[j] * Z.G()[k];
        kyz[t] = X.G()[i] * Y.G_t()[j] * Z.G_t()[k];
        kxz[t] = X.G_t()[i] * Y.G()[j] * Z.G_t()[k];
      }
}

// ---------------------------------------------------------------------------------
// Line and plane kernels

TI_GaussianFilter::TI_GaussianFilter(float sx, float sy, float sz, float dx, float dy, float dz, float extent,
                                     int maxLength)
    : TI_GaussianKernels3(sx, sy, sz, dx, dy, dz, extent, maxLength) {
  const int Lx = filterLengthX, Ly = filterLengthY, Lz = filterLengthZ;
  TI_GaussianFilter_1D X(Lx, sigmaX, 1.0f / sigmaX), Y(Ly, sigmaY, 1.0f / sigmaY), Z(Lz, sigmaZ, 1.0f / sigmaZ);
  // The second-derivative kernels hold their own axis only and the mixed ones their two axes: no
  // smoothing along the remaining axes is folded in, unlike in TI_GaussianFilter_3D. With 11 taps
  // an axis that is 11 and 121 values in place of 1331.
  kxx.assign(X.G_tt(), X.G_tt() + Lx);
  kyy.assign(Y.G_tt(), Y.G_tt() + Ly);
  kzz.assign(Z.G_tt(), Z.G_tt() + Lz);
  kxy.resize(static_cast<size_t>(Lx) * Ly);
  kyz.resize(static_cast<size_t>(Ly) * Lz);
  kxz.resize(static_cast<size_t>(Lx) * Lz);
  for (int j = 0; j < Ly; ++j)
    for (int i = 0; i < Lx; ++i) kxy[i + j * Lx] = X.G_t()[i] * Y.G_t()[j];
  for (int k = 0; k < Lz; ++k) {
    for (int j = 0; j < Ly; ++j) kyz[j + k * Ly] = Y.G_t()[j] * Z.G_t()[k];
    for (int i = 0; i < Lx; ++i) kxz[i + k * Lx] = X.G_t()[i] * Z.G_t()[k];
  }
}

float TI_GaussianFilter::computeMaxResponse() {
  const int Lx = filterLengthX, Ly = filterLengthY, Lz = filterLengthZ;
  const int cx = Lx / 2, cy = Ly / 2;
  float sxx = 0.0f, syy = 0.0f, szz = 0.0f, sxy = 0.0f, syz = 0.0f, sxz = 0.0f;
  // Starts at the centre and stops one sigma out, where the second derivative changes sign, so
  // half of the negative lobe is summed.
  for (int i = cx; i < Lx && static_cast<float>(i) <= static_cast<float>(cx) + sigmaX; ++i) sxx += kxx[i];
  for (int j = 0; cy + j < Ly && static_cast<float>(j) <= sigmaY; ++j) {
    syy += kyy[cy + j];
    for (int i = 0; cx + i < Lx && static_cast<float>(i) < sigmaX; ++i) {
      const float fi = static_cast<float>(i), fj = static_cast<float>(j);
      if (fi * fi / (sigmaX * sigmaX) + fj * fj / (sigmaY * sigmaY) <= 1.0f) sxy += kxy[(cx + i) + (cy + j) * Lx];
    }
  }
  // These sums run over the whole z axis, where the second-derivative taps total zero and the
  // first-derivative taps cancel in pairs, so the in-plane terms decide the result, as for a
  // pattern that does not change along z.
  for (int k = 0; k < Lz; ++k) {
    szz += kzz[k];
    for (int y = cy; y < Ly && static_cast<float>(y) <= static_cast<float>(cy) + sigmaY; ++y) syz += kyz[y + k * Ly];
    for (int x = cx; x < Lx && static_cast<float>(x) <= static_cast<float>(cx) + sigmaX; ++x) sxz += kxz[x + k * Lx];
  }
  return 2.0f * std::sqrt(8.0f * (sxy * sxy + syz * syz + sxz * sxz) + sxx * sxx + syy * syy + szz * szz);
}
