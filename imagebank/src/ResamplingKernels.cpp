// Resampling kernels. Magnitude-based kernels compare |x| with strict "less than";
// piecewise kernels test x from the most negative bound upwards.
#include <imagebank/ResamplingKernels.h>

#include <cmath>

namespace {
constexpr long double kPi = 3.141592653589793L;
// Differs from kPi from about the twelfth decimal, so swapping the two would change the low digits
// of SincKernel and Lanczos3Kernel.
constexpr long double kSincPi = 3.14159265359L;
}

double HermiteKernel(double x) {
  const long double a = std::fabs(static_cast<long double>(x));
  // This is 2a³ - 3a² + 1: 1 at the centre, 0.5 at a = 0.5, and 0 at a = 1, where it meets the
  // zero branch.
  if (a < 1) return static_cast<double>((2 * a - 3) * a * a + 1);
  return 0;
}

double HermiteKernelPiecewise(double xd) {
  const long double x = xd;
  if (x < -1) return 0;
  // Same curve as HermiteKernel, with the sign of the cubic term mirrored for negative x: x = -0.5
  // gives (1 - 3) * 0.25 + 1 = 0.5.
  if (x < 0) return static_cast<double>((-2 * x - 3) * x * x + 1);
  if (x < 1) return static_cast<double>((2 * x - 3) * x * x + 1);
  return 0;
}

// No range test here: the cosine repeats, so x = 2 gives 1 again, and the caller has to limit the
// support. The same holds for HammingKernel, which falls to 0.08 at x = 1, not to 0.
double HanningKernel(double x) { return static_cast<double>(0.5L + 0.5L * std::cos(kPi * x)); }
double HammingKernel(double x) { return static_cast<double>(0.54L + 0.46L * std::cos(kPi * x)); }
double GaussianKernel(double x) {
  return static_cast<double>(std::exp(-2.0L * x * x) * std::sqrt(0.6366197723675814L));
}

// Three parabolas that join without a step: at x = -0.5 both the outer and the middle formula give
// 0.5.
double QuadraticKernel(double xd) {
  const long double x = xd;
  if (x < -1.5L) return 0;
  if (x < -0.5L) return static_cast<double>(0.5L * (x + 1.5L) * (x + 1.5L));
  if (x < 0.5L) return static_cast<double>(0.75L - x * x);
  if (x < 1.5L) return static_cast<double>(0.5L * (x - 1.5L) * (x - 1.5L));
  return 0;
}

// The weight is 4/6 at 0 and 1/6 at -1 and 1, so even a sample exactly on a source pixel mixes in
// its neighbours.
double CubicBSplineKernel(double xd) {
  const long double x = xd;
  if (x < -2) return 0;
  if (x < -1) return static_cast<double>((x + 2) * (x + 2) * (x + 2) / 6);
  if (x < 0) return static_cast<double>((x * x * (-6 - 3 * x) + 4) / 6);
  if (x < 1) return static_cast<double>((x * x * (3 * x - 6) + 4) / 6);
  if (x < 2) return static_cast<double>((2 - x) * (2 - x) * (2 - x) / 6);
  return 0;
}

// The weight is 1 at 0 and 0 at the other whole numbers, so source pixels are reproduced. The
// outer pieces are negative (x = 1.5 gives -0.0625), so a weighted sum can leave the range of its
// inputs.
double CatmullRomKernel(double xd) {
  const long double x = xd;
  if (x < -2) return 0;
  if (x < -1) return static_cast<double>(0.5L * (x * (x * (x + 5) + 8) + 4));
  if (x < 0) return static_cast<double>(0.5L * (x * x * (-5 - 3 * x) + 2));
  if (x < 1) return static_cast<double>(0.5L * (x * x * (3 * x - 5) + 2));
  if (x < 2) return static_cast<double>(0.5L * (x * (x * (5 - x) - 8) + 4));
  return 0;
}

// Only one end is included, so a point midway between two samples, at distances -0.5 and 0.5,
// takes just one of them.
double BoxKernel(double x) { return (x > -0.5 && x <= 0.5) ? 1.0 : 0.0; }

double TriangleKernel(double x) {
  const long double a = std::fabs(static_cast<long double>(x));
  return a < 1 ? static_cast<double>(1 - a) : 0.0;
}

double BellKernel(double x) {
  const long double a = std::fabs(static_cast<long double>(x));
  if (a < 0.5L) return static_cast<double>(0.75L - a * a);
  if (a < 1.5L) return static_cast<double>(0.5L * (a - 1.5L) * (a - 1.5L));
  return 0;
}

// The same curve as CubicBSplineKernel written on |x|; both pieces give 1/6 at a = 1.
double BSplineKernel(double x) {
  const long double a = std::fabs(static_cast<long double>(x));
  if (a < 1) return static_cast<double>(0.5L * a * a * a - a * a + 2.0L / 3.0L);
  if (a < 2) return static_cast<double>((2 - a) * (2 - a) * (2 - a) / 6);
  return 0;
}

double SincKernel(double x) {
  const long double p = x * kSincPi;
  // Avoids 0/0 at the centre, where the limit is 1. The kernel itself has no cutoff.
  if (p == 0) return 1.0;
  return static_cast<double>(std::sin(p) / p);
}

double Lanczos3Kernel(double x) {
  const double a = std::fabs(x);
  // The wider sinc of a / 3 fades the inner one to about zero at a = 3. For a = 1.5 the product is
  // about -0.212 * 0.637 = -0.135.
  if (a < 3) return static_cast<double>(static_cast<long double>(SincKernel(a)) * SincKernel(a / 3));
  return 0;
}

// The centre weight is 16/18, about 0.89, and both pieces give 1/18 at a = 1. The outer piece
// turns negative further out.
double MitchellKernel(double x) {
  const long double a = std::fabs(static_cast<long double>(x));
  if (a < 1) return static_cast<double>((7 * a * a * a - 12 * a * a + 16.0L / 3) / 6);
  if (a < 2) return static_cast<double>((-(7.0L / 3) * a * a * a + 12 * a * a - 20 * a + 32.0L / 3) / 6);
  return 0;
}
