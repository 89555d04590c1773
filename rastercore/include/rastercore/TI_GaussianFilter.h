// Sampled Gaussian kernels and their derivatives in one, two and three dimensions, for
// estimating the Hessian of a volume at a chosen scale. Large scales sample every
// step-th voxel so that no kernel grows much beyond its maximum number of taps.
#pragma once

#include <vector>

// Smoothing kernel and its first and second derivatives over an odd number of taps,
// each normalised by a discrete moment.
class TI_GaussianFilter_1D {
public:
  // sigma in taps; the derivatives are divided by scale and scale².
  TI_GaussianFilter_1D(int length, float sigma, float scale);

  float* G() { return g.data(); }
  float* G_t() { return gT.data(); }
  float* G_tt() { return gTT.data(); }
  int GetLength() const { return length; }

private:
  int length;
  std::vector<float> g, gT, gTT;
};

// The three second-derivative kernels of a plane; tap (i, j) at i + j·Lx.
class TI_GaussianFilter_2D {
public:
  TI_GaussianFilter_2D(float sigmaX, float sigmaY, float spacingX, float spacingY, float extent, int maxLength);

  float* K_xx() { return kxx.data(); }
  float* K_xy() { return kxy.data(); }
  float* K_yy() { return kyy.data(); }
  int getFilterLengthX() const { return filterLengthX; }
  int getFilterLengthY() const { return filterLengthY; }
  int getStepSizeX() const { return stepSizeX; }
  int getStepSizeY() const { return stepSizeY; }
  float getSigmaX() const { return sigmaX; }
  float getSigmaY() const { return sigmaY; }

private:
  int filterLengthX, filterLengthY;
  int stepSizeX, stepSizeY;
  float sigmaX, sigmaY;
  std::vector<float> kxx, kxy, kyy;
};

// What the two sets of volume kernels share: the taps, step and scale of each axis and
// the six second derivatives.
class TI_GaussianKernels3 {
public:
  float* K_xx() { return kxx.data(); }
  float* K_yy() { return kyy.data(); }
  float* K_zz() { return kzz.data(); }
  float* K_xy() { return kxy.data(); }
  float* K_yz() { return kyz.data(); }
  float* K_xz() { return kxz.data(); }
  int getFilterLengthX() const { return filterLengthX; }
  int getFilterLengthY() const { return filterLengthY; }
  int getFilterLengthZ() const { return filterLengthZ; }
  int getStepSizeX() const { return stepSizeX; }
  int getStepSizeY() const { return stepSizeY; }
  int getStepSizeZ() const { return stepSizeZ; }
  float getSigmaX() const { return sigmaX; }
  float getSigmaY() const { return sigmaY; }
  float getSigmaZ() const { return sigmaZ; }

protected:
  // Sets up the three axes from scales and spacings in millimetres.
  TI_GaussianKernels3(float sigmaX, float sigmaY, float sigmaZ, float spacingX, float spacingY, float spacingZ,
                      float extent, int maxLength);

  int filterLengthX, filterLengthY, filterLengthZ;
  int stepSizeX, stepSizeY, stepSizeZ;
  float sigmaX, sigmaY, sigmaZ;
  std::vector<float> kxx, kyy, kzz, kxy, kyz, kxz;
};

// The six second-derivative kernels of a volume, full 3D arrays; tap (i, j, k) at
// i + j·Lx + k·Lx·Ly.
class TI_GaussianFilter_3D : public TI_GaussianKernels3 {
public:
  TI_GaussianFilter_3D(float sigmaX, float sigmaY, float sigmaZ, float spacingX, float spacingY, float spacingZ,
                       float extent, int maxLength);
};

// The same six derivatives in the cheap form: pure derivatives as lines along their
// own axis (kxx: Lx taps, kyy: Ly, kzz: Lz), mixed ones as planes (kxy: i + j·Lx,
// kyz: j + k·Ly, kxz: i + k·Lx), without smoothing across the other axes.
class TI_GaussianFilter : public TI_GaussianKernels3 {
public:
  TI_GaussianFilter(float sigmaX, float sigmaY, float sigmaZ, float spacingX, float spacingY, float spacingZ,
                    float extent, int maxLength);
  // A reference magnitude of the kernels' response.
  float computeMaxResponse();
};
