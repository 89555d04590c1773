// Resampling kernels: bounds, known values, symmetric pairs.
#include <imagebank/ResamplingKernels.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the resampling kernels at their edges and centres, then compares pairs that compute the
// same curve by different functions, and finally sums shifted copies. Exact comparison is used
// where the value must come out as precisely 0 or 1, and a small tolerance where rounding may
// enter.
TEST(Kernels, ValuesAtBoundsAndCentre) {
  EXPECT_EQ(BoxKernel(0.5), 1.0);
  // The box is half-open: 0.5 is inside and -0.5 outside, so boxes set one apart never both count
  // an edge.
  EXPECT_EQ(BoxKernel(-0.5), 0.0);
  EXPECT_EQ(SincKernel(0), 1.0);
  EXPECT_EQ(Lanczos3Kernel(3), 0.0);
  EXPECT_EQ(Lanczos3Kernel(-3), 0.0);
  EXPECT_EQ(HermiteKernel(1), 0.0);
  EXPECT_EQ(TriangleKernel(1), 0.0);
  EXPECT_EQ(CatmullRomKernel(1), 0.0);
  EXPECT_EQ(BellKernel(1.5), 0.0);
  EXPECT_EQ(MitchellKernel(2), 0.0);
  EXPECT_NEAR(MitchellKernel(0), 16.0 / 18.0, 1e-15);
  EXPECT_NEAR(BSplineKernel(0), 2.0 / 3.0, 1e-15);
  EXPECT_NEAR(CubicBSplineKernel(0), 2.0 / 3.0, 1e-15);
  EXPECT_EQ(CatmullRomKernel(0), 1.0);
  EXPECT_EQ(HermiteKernel(0), 1.0);
  EXPECT_NEAR(HanningKernel(1), 0.0, 1e-15);
  EXPECT_NEAR(HammingKernel(1), 0.08, 1e-15);
  EXPECT_NEAR(HanningKernel(3), HanningKernel(1), 1e-15);  // periodic, no cut-off
  EXPECT_NEAR(GaussianKernel(0), std::sqrt(2.0 / M_PI), 1e-15);
}

TEST(Kernels, PairsAgreeAndSymmetry) {
  // The step is 1/16, exact in binary, so x lands precisely on joints such as -1.5 and 1.
  for (double x = -3.0; x <= 3.0; x += 0.0625) {
    EXPECT_NEAR(HermiteKernel(x), HermiteKernelPiecewise(x), 1e-14) << x;
    EXPECT_NEAR(BellKernel(x), QuadraticKernel(x), 1e-14) << x;
    EXPECT_NEAR(BSplineKernel(x), CubicBSplineKernel(x), 1e-14) << x;
    EXPECT_NEAR(Lanczos3Kernel(x), Lanczos3Kernel(-x), 1e-15) << x;
    EXPECT_NEAR(CatmullRomKernel(x), CatmullRomKernel(-x), 1e-14) << x;
  }
  // Partitions of unity of the interpolating and smoothing kernels.
  for (double f = 0; f < 1; f += 0.125) {
    double cr = 0, bs = 0, tri = 0;
    // At f = 0.5 the triangle gets 0.5 from k = 0 and 0.5 from k = 1.
    for (int k = -3; k <= 3; ++k) {
      cr += CatmullRomKernel(f - k);
      bs += BSplineKernel(f - k);
      tri += TriangleKernel(f - k);
    }
    EXPECT_NEAR(cr, 1.0, 1e-12) << f;
    EXPECT_NEAR(bs, 1.0, 1e-12) << f;
    EXPECT_NEAR(tri, 1.0, 1e-12) << f;
  }
}

}  // namespace
