// Sampled Gaussian kernels and their derivatives in one, two and three dimensions, for
// estimating the Hessian of a volume at a chosen scale. Large scales sample every
// step-th voxel so that no kernel grows much beyond its maximum number of taps.
#pragma once

// Smoothing kernel and its first and second derivatives over an odd number of taps,
// each normalised by a discrete moment.
class TI_GaussianFilter_1D {
public:
  // sigma in taps; the derivatives are divided by scale and scale².
  TI_GaussianFilter_1D(int length, float sigma, float scale);
  TI_GaussianFilter_1D(const TI_GaussianFilter_1D& o);
  TI_GaussianFilter_1D& operator=(const TI_GaussianFilter_1D& o);
  ~TI_GaussianFilter_1D();

  float* G() { return g; }
  float* G_t() { return gT; }
  float* G_tt() { return gTT; }
  int GetLength() const { return length; }

private:
  int length;
  float* g;
  float* gT;
  float* gTT;
};

// The three second-derivative kernels of a plane; tap (i, j) at i + j·Lx.
class TI_GaussianFilter_2D {
public:
  TI_GaussianFilter_2D(float sigmaX, float sigmaY, float spacingX, float spacingY, float extent, int maxLength);
  TI_GaussianFilter_2D(const TI_GaussianFilter_2D& o);
  TI_GaussianFilter_2D& operator=(const TI_GaussianFilter_2D& o);
  ~TI_GaussianFilter_2D();

  float* K_xx() { return kxx; }
  float* K_xy() { return kxy; }
  float* K_yy() { return kyy; }
  int getFilterLengthX() const { return filterLengthX; }
  int getFilterLengthY() const { return filterLengthY; }
  int getStepSizeX() const { return stepSizeX; }
  int getStepSizeY() const { return stepSizeY; }
  float getSigmaX() const { return sigmaX; }
  float getSigmaY() const { return sigmaY; }

private:
  void CopyFrom(const TI_GaussianFilter_2D& o);
  void Free();

  int filterLengthX, filterLengthY;
  int stepSizeX, stepSizeY;
  float sigmaX, sigmaY;
  float* kxx;
  float* kxy;
  float* kyy;
};

// The six second-derivative kernels of a volume, full 3D arrays; tap (i, j, k) at
// i + j·Lx + k·Lx·Ly.
class TI_GaussianFilter_3D {
public:
  TI_GaussianFilter_3D(float sigmaX, float sigmaY, float sigmaZ, float spacingX, float spacingY, float spacingZ,
                       float extent, int maxLength);
  TI_GaussianFilter_3D(const TI_GaussianFilter_3D& o);
  TI_GaussianFilter_3D& operator=(const TI_GaussianFilter_3D& o);
  ~TI_GaussianFilter_3D();

  float* K_xx() { return kxx; }
  float* K_yy() { return kyy; }
  float* K_zz() { return kzz; }
  float* K_xy() { return kxy; }
  float* K_yz() { return kyz; }
  float* K_xz() { return kxz; }
  int getFilterLengthX() const { return filterLengthX; }
  int getFilterLengthY() const { return filterLengthY; }
  int getFilterLengthZ() const { return filterLengthZ; }
  int getStepSizeX() const { return stepSizeX; }
  int getStepSizeY() const { return stepSizeY; }
  int getStepSizeZ() const { return stepSizeZ; }
  float getSigmaX() const { return sigmaX; }
  float getSigmaY() const { return sigmaY; }
  float getSigmaZ() const { return sigmaZ; }

private:
  void CopyFrom(const TI_GaussianFilter_3D& o);
  void Free();

  int filterLengthX, filterLengthY, filterLengthZ;
  int stepSizeX, stepSizeY, stepSizeZ;
  float sigmaX, sigmaY, sigmaZ;
  float* kxx;
  float* kyy;
  float* kzz;
  float* kxy;
  float* kyz;
  float* kxz;
};

// The same six derivatives in the cheap form: pure derivatives as lines along their
// own axis (kxx: Lx taps, kyy: Ly, kzz: Lz), mixed ones as planes (kxy: i + j·Lx,
// kyz: j + k·Ly, kxz: i + k·Lx), without smoothing across the other axes.
class TI_GaussianFilter {
public:
  TI_GaussianFilter(float sigmaX, float sigmaY, float sigmaZ, float spacingX, float spacingY, float spacingZ,
                    float extent, int maxLength);
  TI_GaussianFilter(const TI_GaussianFilter& o);
  TI_GaussianFilter& operator=(const TI_GaussianFilter& o);
  ~TI_GaussianFilter();

  float* K_xx() { return kxx; }
  float* K_yy() { return kyy; }
  float* K_zz() { return kzz; }
  float* K_xy() { return kxy; }
  float* K_yz() { return kyz; }
  float* K_xz() { return kxz; }
  int getFilterLengthX() const { return filterLengthX; }
  int getFilterLengthY() const { return filterLengthY; }
  int getFilterLengthZ() const { return filterLengthZ; }
  int getStepSizeX() const { return stepSizeX; }
  int getStepSizeY() const { return stepSizeY; }
  int getStepSizeZ() const { return stepSizeZ; }
  float getSigmaX() const { return sigmaX; }
  float getSigmaY() const { return sigmaY; }
  float getSigmaZ() const { return sigmaZ; }
  // A reference magnitude of the kernels' response.
  float computeMaxResponse();

private:
  void CopyFrom(const TI_GaussianFilter& o);
  void Free();

  int filterLengthX, filterLengthY, filterLengthZ;
  int stepSizeX, stepSizeY, stepSizeZ;
  float sigmaX, sigmaY, sigmaZ;
  float* kxx;
  float* kyy;
  float* kzz;
  float* kxy;
  float* kyz;
  float* kxz;
};
