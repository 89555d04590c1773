// Gaussian derivative kernels and the vesselness measures built on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_DijkstraUtils.h>
#include <rastercore/TI_GaussianFilter.h>
#include <rastercore/TI_VolData.h>
#include <rastercore/TI_Vesselness.h>
#include "TI_VesselnessImpl.h"

namespace {

// A volume of 1 mm voxels holding f(x, y, z) at the voxel indices, rounded.
std::unique_ptr<TI_VolData> Volume(TI_Box* box, const std::function<double(int, int, int)>& f) {
  // The voxels are written directly into the slices, so the memory is allocated first. Results of
  // f must fit int16_t after rounding.
  auto vol = std::make_unique<TI_VolData>(box);
  vol->Allocate();
  const int* n = box->GetDims();
  for (int z = 0; z < n[2]; ++z)
    for (int y = 0; y < n[1]; ++y)
      for (int x = 0; x < n[0]; ++x) vol->GetSlices()[z][y * n[0] + x] = static_cast<int16_t>(std::lround(f(x, y, z)));
  return vol;
}

// Narrows ints to the short coordinates of TI_TripleCoords, so the tests can compute positions
// such as 20 + off without casts.
TI_TripleCoords V(int x, int y, int z) {
  return TI_TripleCoords(static_cast<short>(x), static_cast<short>(y), static_cast<short>(z));
}

}  // namespace

// Fixes the moments that the later tests build on: G sums to 1, x · G_t to -σ, G_tt to 0 and x² ·
// G_tt to σ². The kernels end at about 1.5σ, where plain samples of a Gaussian would miss these
// sums, so the checks cover the correction for the cut as well.
TEST(GaussianKernels, OneDimensionalMoments) {
  for (float sigma : {1.0f, 2.5f, 4.0f, 6.667f}) {
    // Half the length is 1.5σ rounded, plus a centre tap: σ = 1 gives 5 taps, σ = 2.5 gives 9 and
    // σ = 6.667 gives 21.
    const int length = 2 * static_cast<int>(1.5f * sigma + 0.5f) + 1;
    TI_GaussianFilter_1D k(length, sigma, 1.0f / sigma);
    const int c = length / 2;
    double sg = 0, sx = 0, stt = 0, sxx = 0;
    for (int i = 0; i < length; ++i) {
      const double x = i - c;
      sg += k.G()[i];
      sx += x * k.G_t()[i];
      stt += k.G_tt()[i];
      sxx += x * x * k.G_tt()[i];
      // Even symmetry of G and G_tt and odd symmetry of G_t make the remaining low-order terms
      // cancel, such as the response of G_tt to a linear ramp.
      EXPECT_FLOAT_EQ(k.G()[i], k.G()[length - 1 - i]);
      EXPECT_FLOAT_EQ(k.G_t()[i], -k.G_t()[length - 1 - i]);
      EXPECT_FLOAT_EQ(k.G_tt()[i], k.G_tt()[length - 1 - i]);
    }
    EXPECT_NEAR(sg, 1.0, 1e-5) << sigma;
    EXPECT_NEAR(sx, -sigma, 1e-4 * sigma) << sigma;
    EXPECT_NEAR(stt, 0.0, 1e-5) << sigma;
    EXPECT_NEAR(sxx, sigma * sigma, 1e-4 * sigma * sigma) << sigma;
    EXPECT_EQ(k.G_t()[c], 0.0f);
  }
}

TEST(GaussianKernels, AxisSetUp) {
  struct Case {
    float sigma;
    int length, step;
    float scaled;
  } cases[] = {{2.0f, 13, 1, 4.0f}, {20.0f, 21, 6, 20.0f / 0.5f / 6.0f}, {1.0f, 7, 1, 2.0f}};
  for (const Case& c : cases) {
    TI_GaussianFilter_3D f(c.sigma, c.sigma, c.sigma, 0.5f, 0.5f, 0.5f, 1.5f, 21);
    EXPECT_EQ(f.getFilterLengthX(), c.length) << c.sigma;
    EXPECT_EQ(f.getStepSizeZ(), c.step) << c.sigma;
    EXPECT_NEAR(f.getSigmaY(), c.scaled, 1e-4) << c.sigma;
    TI_GaussianFilter g(c.sigma, c.sigma, c.sigma, 0.5f, 0.5f, 0.5f, 1.5f, 21);
    EXPECT_EQ(g.getFilterLengthY(), c.length);
    TI_GaussianFilter_2D p(c.sigma, c.sigma, 0.5f, 0.5f, 1.5f, 21);
    EXPECT_EQ(p.getStepSizeX(), c.step);
  }
  // Kernels that would have one tap are refused instead of dividing by zero.
  EXPECT_THROW(TI_GaussianFilter_3D(0.2f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.5f, 21), std::invalid_argument);
  // Here the limit of 1 forces the single tap; above it came from σ = 0.2, where 1.5 · 0.2 + 0.5
  // truncates to 0 taps on each side.
  EXPECT_THROW(TI_GaussianFilter(2.0f, 2.0f, 2.0f, 1.0f, 1.0f, 1.0f, 1.5f, 1), std::invalid_argument);
}

// On a quadratic volume every kernel returns its derivative exactly: the pure second
// derivatives at σ²/2 · f'', the mixed ones at σa·σb · f_ab (the moments above).
TEST(GaussianKernels, MatchAnalyticDerivativesOfAQuadratic) {
  TI_Box box(25, 25, 25);
  const double a = 0.5, b = -0.25, c = 0.75, d = 0.2, e = -0.3, g = 0.1;
  auto f = [&](int x, int y, int z) {
    const double X = x - 12, Y = y - 12, Z = z - 12;
    return 1000.0 + a * X * X + b * Y * Y + c * Z * Z + d * X * Y + e * Y * Z + g * X * Z;
  };
  // Rounding the samples would blur the check: sample the function itself.
  TI_GaussianFilter_3D k(2.0f, 3.0f, 2.5f, 1.0f, 1.0f, 1.0f, 1.5f, 21);
  const int Lx = k.getFilterLengthX(), Ly = k.getFilterLengthY(), Lz = k.getFilterLengthZ();
  const double sx = k.getSigmaX(), sy = k.getSigmaY(), sz = k.getSigmaZ();
  double h[6] = {0, 0, 0, 0, 0, 0};
  for (int kk = 0; kk < Lz; ++kk)
    for (int j = 0; j < Ly; ++j)
      for (int i = 0; i < Lx; ++i) {
        // Tap Lx / 2 falls on voxel 12, the centre of the quadratic, and likewise on the other
        // axes.
        const double v = f(12 - Lx / 2 + i, 12 - Ly / 2 + j, 12 - Lz / 2 + kk);
        const int t = (kk * Ly + j) * Lx + i;
        h[0] += k.K_xx()[t] * v;
        h[1] += k.K_yy()[t] * v;
        h[2] += k.K_zz()[t] * v;
        h[3] += k.K_xy()[t] * v;
        h[4] += k.K_yz()[t] * v;
        h[5] += k.K_xz()[t] * v;
      }
  // The second derivative of a · X² is 2a, so σ²/2 · f'' becomes σ² · a = 4 · 0.5 = 2. The
  // constant 1000 has to cancel completely, which is why the tolerance is no tighter with float
  // kernels.
  EXPECT_NEAR(h[0], sx * sx * a, 2e-3);
  EXPECT_NEAR(h[1], sy * sy * b, 2e-3);
  EXPECT_NEAR(h[2], sz * sz * c, 2e-3);
  // The two factors -σ multiply to a positive product: 2 · 3 · 0.2 = 1.2.
  EXPECT_NEAR(h[3], sx * sy * d, 2e-3);
  EXPECT_NEAR(h[4], sy * sz * e, 2e-3);
  EXPECT_NEAR(h[5], sx * sz * g, 2e-3);

  // The line and plane kernels give the same derivatives through the measures' sampler.
  TI_GaussianFilter lp(2.0f, 2.0f, 2.0f, 1.0f, 1.0f, 1.0f, 1.5f, 21);
  const double s = lp.getSigmaX();
  const int L = lp.getFilterLengthX();
  double hxx = 0, hxy = 0;
  // A pure second derivative needs one line of L samples here and a mixed one an L by L plane,
  // instead of the full block of the 3D kernels.
  for (int i = 0; i < L; ++i) hxx += lp.K_xx()[i] * f(12 - L / 2 + i, 12, 12);
  for (int j = 0; j < L; ++j)
    for (int i = 0; i < L; ++i) hxy += lp.K_xy()[j * L + i] * f(12 - L / 2 + i, 12 - L / 2 + j, 12);
  EXPECT_NEAR(hxx, s * s * a, 2e-3);
  EXPECT_NEAR(hxy, s * s * d, 2e-3);
  EXPECT_GT(lp.computeMaxResponse(), 0.0f);

  // Copies own equal arrays.
  TI_GaussianFilter_3D copy(1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.5f, 21);
  copy = k;
  EXPECT_NE(copy.K_xx(), k.K_xx());
  EXPECT_EQ(std::vector<float>(copy.K_xz(), copy.K_xz() + Lx * Ly * Lz), std::vector<float>(k.K_xz(), k.K_xz() + Lx * Ly * Lz));
}

TEST(Vesselness, EigenvaluesOfKnownHessians) {
  auto diag = [](float a, float b, float c) {
    TI_Hessian h;
    h.xx = a;
    h.yy = b;
    h.zz = c;
    return h;
  };
  EXPECT_EQ(TI_VesselnessOfHessian(TI_Hessian()), 0.0f);
  // For eigenvalues -10, -10 and 0 the ratio of the two large ones is 1, giving 1 - exp(-2). The
  // blob factor is exp(0) = 1, and the squared sum 200 enters the strength factor over 12000.
  const float line = (1.0f - std::exp(-2.0f)) * (1.0f - std::exp(-200.0f / 12000.0f));
  EXPECT_NEAR(TI_VesselnessOfHessian(diag(-10, -10, 0)), line, 1e-6);
  // With three equal eigenvalues the blob factor drops to exp(-2) and the squared sum grows to
  // 300.
  const float blob = (1.0f - std::exp(-2.0f)) * std::exp(-2.0f) * (1.0f - std::exp(-300.0f / 12000.0f));
  EXPECT_NEAR(TI_VesselnessOfHessian(diag(-10, -10, -10)), blob, 1e-4);
  // Positive curvature across the line means dark on bright, which scores exactly 0.
  EXPECT_EQ(TI_VesselnessOfHessian(diag(10, 10, 0)), 0.0f);
  float roots[3];
  // The polynomial is x³ + 20x² + 100x = x(x + 10)², so -10 is a double root. The roots come back
  // unsorted, and a caller that needs an order has to sort them.
  ASSERT_TRUE(TI_SolveCubic(20.0f, 100.0f, 0.0f, roots));
  EXPECT_FLOAT_EQ(roots[0], -10.0f);
  EXPECT_FLOAT_EQ(roots[1], 0.0f);
  EXPECT_FLOAT_EQ(roots[2], -10.0f);
  // A rotated line keeps its vesselness.
  const float c = std::cos(0.5f), s = std::sin(0.5f);
  // The line's direction is turned within the xz plane: -10 lies along (c, 0, s) and along y, and
  // 0 along (-s, 0, c).
  TI_Hessian r;
  r.xx = -10.0f * c * c;
  r.zz = -10.0f * s * s;
  r.xz = -10.0f * c * s;
  r.yy = -10.0f;
  EXPECT_NEAR(TI_VesselnessOfHessian(r), line, 1e-4);
}

TEST(Vesselness, PeaksOnTheTubeCentreAtTheMatchingScale) {
  // Bright tubes along z with Gaussian profiles: the response at the axis peaks at a
  // scale between the profile's width and √2 times it, and falls off the axis.
  TI_Box box(41, 41, 41);
  const std::vector<float> sigmas = {1.0f, 1.5f, 2.0f, 3.0f, 4.5f, 6.0f};
  TI_TripleCoords centre = V(20, 20, 20);
  // Declared outside the loop because the face checks at the end still read the last volume, the
  // tube of width 3.
  std::unique_ptr<TI_VolData> vol;
  for (double width : {1.5, 3.0}) {
    vol = Volume(&box, [width](int x, int y, int) {
      const double r2 = (x - 20) * (x - 20) + (y - 20) * (y - 20);
      return 100.0 + 200.0 * std::exp(-r2 / (2.0 * width * width));
    });
    std::vector<float> bySigma;
    for (float sigma : sigmas) {
      TI_GaussianFilter_3D f(sigma, sigma, sigma, 1.0f, 1.0f, 1.0f, 1.5f, 21);
      const float atCentre = ComputeVesselness_3D(vol.get(), &f, centre);
      bySigma.push_back(atCentre);
      for (int off : {2, 3}) {
        TI_TripleCoords side = V(20 + off, 20, 20), diag = V(20 + off, 20 + off, 20);
        EXPECT_LT(ComputeVesselness_3D(vol.get(), &f, side), atCentre) << sigma << " " << off;
        EXPECT_LT(ComputeVesselness_3D(vol.get(), &f, diag), atCentre) << sigma << " " << off;
      }
      TI_GaussianFilter lp(sigma, sigma, sigma, 1.0f, 1.0f, 1.0f, 1.5f, 21);
      const float planar = ComputeVesselness(vol.get(), &lp, centre);
      EXPECT_GT(planar, 0.0f) << sigma;
      // The tube's values lie between 100 and 300, so the bounds 0 and 32000 clip nothing and both
      // functions must agree.
      EXPECT_FLOAT_EQ(ComputeBoundedVesselness(vol.get(), &lp, centre, 0, 32000), planar);
      // Capping the tube at the background level leaves nothing tubular.
      EXPECT_EQ(ComputeBoundedVesselness(vol.get(), &lp, centre, 100, 100), 0.0f);
    }
    const size_t best = static_cast<size_t>(std::max_element(bySigma.begin(), bySigma.end()) - bySigma.begin());
    // For width 1.5 this admits the scales 1.5 and 2, for width 3 the scales 3 and 4.5.
    EXPECT_GE(sigmas[best], width * 0.99) << width;
    EXPECT_LE(sigmas[best], width * 1.5) << width;
    // Beating both ends of the list shows a real maximum and not a response that just keeps
    // growing or falling with scale.
    EXPECT_GT(bySigma[best], bySigma.front());
    EXPECT_GT(bySigma[best], bySigma.back());
  }
  // A dark tube is no vessel; a voxel too near a face gives 0.
  auto dark = Volume(&box, [](int x, int y, int) {
    return 300.0 - 200.0 * std::exp(-((x - 20) * (x - 20) + (y - 20) * (y - 20)) / 8.0);
  });
  TI_GaussianFilter_3D f(3.0f, 3.0f, 3.0f, 1.0f, 1.0f, 1.0f, 1.5f, 21);
  EXPECT_EQ(ComputeVesselness_3D(dark.get(), &f, centre), 0.0f);
  // σ = 3 gives 11 taps, so five voxels are needed on each side. At x = 4 the kernel would start
  // at -1, and at x = 36 it would end at 41, one past the last voxel 40.
  const int hx = f.getFilterLengthX() / 2;
  TI_TripleCoords nearFace = V(hx - 1, 20, 20), inside = V(hx, 20, 20);
  EXPECT_EQ(ComputeVesselness_3D(vol.get(), &f, nearFace), 0.0f);
  TI_TripleCoords farFace = V(41 - hx, 20, 20);
  EXPECT_EQ(ComputeVesselness_3D(vol.get(), &f, farFace), 0.0f);
  (void)inside;
}
