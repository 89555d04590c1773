// Vesselness: the Hessian sampled with Gaussian derivative kernels, its eigenvalues from
// the characteristic cubic, combined in the Frangi form (alpha = beta = 0.5, 2c² = 12000).
#include <rastercore/TI_Vesselness.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <rastercore/TI_DijkstraUtils.h>
#include <rastercore/TI_GaussianFilter.h>
#include <rastercore/TI_VolData.h>
#include "TI_VesselnessImpl.h"
#include <win32/diagnostics.h>

namespace {

// Sample source; with bounded set, values above the bound read as the replacement.
struct Sampler {
  int16_t** slices;
  int nx;
  bool bounded;
  int16_t value;
  int16_t bound;
  // Does no range check; InSupport has to pass first. A value equal to the bound is kept: with
  // bound 300 and value 50, 300 reads as 300 and 301 as 50.
  float operator()(int x, int y, int z) const {
    int16_t v = slices[z][y * nx + x];
    if (bounded && v > bound) v = value;
    return static_cast<float>(v);
  }
};

// Tells whether the kernel fits around p in all three axes. With a half width of 2 and a dimension
// of 10, positions 2 to 7 pass.
bool InSupport(TI_VolData* vol, const TI_TripleCoords& p, int hx, int hy, int hz) {
  const int* n = vol->GetBox()->GetDims();
  return hx <= p.x && p.x + hx < n[0] && hy <= p.y && p.y + hy < n[1] && hz <= p.z && p.z + hz < n[2];
}

// Samples only the three axis planes through p, not the full block, which is much cheaper for long
// kernels. It adds into H, so H must come in as zero. On false H is unchanged.
bool ComputePlanarHessian(TI_VolData* vol, TI_GaussianFilter* f, const TI_TripleCoords& p, const Sampler& V,
                          TI_Hessian* H) {
  const int Lx = f->getFilterLengthX(), Ly = f->getFilterLengthY(), Lz = f->getFilterLengthZ();
  const int sx = f->getStepSizeX(), sy = f->getStepSizeY(), sz = f->getStepSizeZ();
  const int hx = Lx * sx / 2, hy = Ly * sy / 2, hz = Lz * sz / 2;
  if (!InSupport(vol, p, hx, hy, hz)) return false;
  const int x = p.x, y = p.y, z = p.z;
  const int x0 = x - hx, y0 = y - hy, z0 = z - hz;
  const int xs = x0 + (Lx - 1) * sx - hx;
  const float *kxx = f->K_xx(), *kyy = f->K_yy(), *kzz = f->K_zz(), *kxy = f->K_xy(), *kyz = f->K_yz(),
              *kxz = f->K_xz();
  // The pure second derivatives use kernels along one line, with one weight per sample.
  for (int i = 0; i < Lx; ++i) H->xx += kxx[i] * V(x0 + i * sx, y, z);
  for (int j = 0; j < Ly; ++j) {
    const int yj = y0 + j * sy;
    // The mixed kernels are stored by rows with the earlier axis running fastest: x within y here,
    // x within z and y within z below.
    for (int i = 0; i < Lx; ++i) H->xy += kxy[j * Lx + i] * V(x0 + i * sx, yj, z);
    H->yy += kyy[j] * V(xs, yj, z);
  }
  for (int k = 0; k < Lz; ++k) {
    const int zk = z0 + k * sz;
    for (int i = 0; i < Lx; ++i) H->xz += kxz[k * Lx + i] * V(x0 + i * sx, y, zk);
    H->zz += kzz[k] * V(xs, y, zk);
    for (int j = 0; j < Ly; ++j) H->yz += kyz[k * Ly + j] * V(x, y0 + j * sy, zk);
  }
  return true;
}

// Same contract as the planar form, but all six kernels cover the whole Lx * Ly * Lz block and
// share one index, with x running fastest and z slowest.
bool ComputeHessian_3D(TI_VolData* vol, TI_GaussianFilter_3D* f, const TI_TripleCoords& p, const Sampler& V,
                       TI_Hessian* H) {
  const int Lx = f->getFilterLengthX(), Ly = f->getFilterLengthY(), Lz = f->getFilterLengthZ();
  const int sx = f->getStepSizeX(), sy = f->getStepSizeY(), sz = f->getStepSizeZ();
  const int hx = Lx * sx / 2, hy = Ly * sy / 2, hz = Lz * sz / 2;
  if (!InSupport(vol, p, hx, hy, hz)) return false;
  const int x0 = p.x - hx, y0 = p.y - hy, z0 = p.z - hz;
  for (int k = 0; k < Lz; ++k)
    for (int j = 0; j < Ly; ++j)
      for (int i = 0; i < Lx; ++i) {
        const float v = V(x0 + i * sx, y0 + j * sy, z0 + k * sz);
        const int t = (k * Ly + j) * Lx + i;
        H->xx += f->K_xx()[t] * v;
        H->yy += f->K_yy()[t] * v;
        H->zz += f->K_zz()[t] * v;
        H->xy += f->K_xy()[t] * v;
        H->yz += f->K_yz()[t] * v;
        H->xz += f->K_xz()[t] * v;
      }
  return true;
}

// Value of r³ + a·r² + b·r + c, the cubic that TI_SolveCubic works on.
float Poly(float a, float b, float c, float r) { return ((r + a) * r + b) * r + c; }

}  // namespace

// Finds one real root by iteration, divides it out and solves the remaining quadratic. For a = 6,
// b = 11, c = 6 the iteration reaches -1, leaving r² + 5r + 6, so the roots come out as -3, -1,
// -2: they are not sorted. On false the roots are not set.
bool TI_SolveCubic(float a, float b, float c, float* roots) {
  if (b < 1e-4f && c < 1e-4f) {
    roots[0] = a >= 1e-4f ? -a : 0.0f;
    roots[1] = 0.0f;
    roots[2] = 0.0f;
    return true;
  }
  // This is the first Newton step from r = 0, where the cubic is c and its slope b.
  float w = c / b;
  float r = 0.0f;
  if (std::fabs(static_cast<double>(w)) <= 1e-6) {
    r = -w;
  } else {
    int iterations = 0;
    bool converged = false;
    while (iterations < 30) {
      ++iterations;
      // The step is applied before the next is computed, so on convergence one last small step is
      // still pending; it is taken after the loop.
      r = r - w;
      w = Poly(a, b, c, r) / ((3.0f * r + 2.0f * a) * r + b);
      if (std::fabs(static_cast<double>(w)) <= 1e-6) {
        converged = true;
        break;
      }
    }
    if (converged) r = r - w;
    // Slow or failed convergence falls back to bisection, which discards the Newton result. The
    // interval encloses all real roots, with the cubic negative at its lower end and positive at
    // its upper end, and is halved 30 times.
    if (!converged || iterations > 10) {
      float hi = std::fabs(a) + 1.0f + std::fabs(b) + std::fabs(c), lo = -hi;
      for (int i = 0; i < 30; ++i) {
        r = 0.5f * (lo + hi);
        if (Poly(a, b, c, r) > 0.0f)
          hi = r;
        else
          lo = r;
      }
    }
  }
  // Coefficients of the quadratic left after dividing by the root r: x² + u·x + t.
  const float u = a + r, t = u * r + b;
  const float D = u * u - 4.0f * t;
  if (D > 0.0f) {
    roots[0] = (-u - std::sqrt(D)) / 2.0f;
    roots[2] = (std::sqrt(D) - u) / 2.0f;
  } else if (static_cast<double>(std::sqrt(std::fabs(D)) / u) < 0.02) {
    // When two roots coincide, rounding can leave the discriminant at or just below zero; the pair
    // is then taken as the double root.
    roots[0] = roots[2] = -u / 2.0f;
  } else {
    KxDiagnosticAt(KxLevel::Trace, "\nPb : coeffs %f %f %f\n\n", static_cast<double>(a), static_cast<double>(b), static_cast<double>(c));
    return false;
  }
  roots[1] = r;
  return true;
}

float TI_VesselnessOfHessian(const TI_Hessian& H) {
  // Coefficients of the characteristic cubic: minus the trace, the sum of the principal 2x2
  // minors, and minus the determinant. Its roots are the eigenvalues.
  const float a = -(H.xx + H.yy + H.zz);
  const float b = H.xx * H.yy + H.xx * H.zz + H.yy * H.zz - H.xy * H.xy - H.yz * H.yz - H.xz * H.xz;
  const float c = -(H.xx * (H.yy * H.zz - H.yz * H.yz) + (2.0f * H.xy * H.yz - H.yy * H.xz) * H.xz -
                    H.zz * H.xy * H.xy);
  float roots[3];
  if (!TI_SolveCubic(a, b, c, roots)) return 0.0f;
  // The formula below needs the eigenvalues by magnitude, smallest first, with their signs kept.
  std::stable_sort(roots, roots + 3, [](float p, float q) { return std::fabs(p) < std::fabs(q); });
  const float l1 = roots[0], l2 = roots[1], l3 = roots[2];
  // Only a bright tube on a darker ground passes, as it has two negative eigenvalues of large
  // magnitude. Ruling out a zero l2 also keeps l3 from being zero, so the divisions below are
  // defined.
  if (l3 > 0.0f || l2 > 0.0f || l2 == 0.0f) return 0.0f;
  // The factors favour tubes over plates, tubes over blobs, and strong structure over noise.
  // Eigenvalues 0, -100, -100 give 0.865 * 1 * 0.811, about 0.70.
  return (1.0f - std::exp(-2.0f * l2 * l2 / (l3 * l3))) * std::exp(-2.0f * std::fabs(l1 * l1 / (l2 * l3))) *
         (1.0f - std::exp(-(l1 * l1 + l2 * l2 + l3 * l3) / 12000.0f));
}

// Returns 0 for a voxel too close to the edge of the volume, which a caller cannot tell from a
// voxel without vessel structure.
float ComputeVesselness(TI_VolData* vol, TI_GaussianFilter* filter, TI_TripleCoords& voxel) {
  TI_Hessian H;
  const Sampler V{vol->GetSlices(), vol->GetBox()->GetX(), false, 0, 0};
  if (!ComputePlanarHessian(vol, filter, voxel, V, &H)) return 0.0f;
  return TI_VesselnessOfHessian(H);
}

float ComputeVesselness_3D(TI_VolData* vol, TI_GaussianFilter_3D* filter, TI_TripleCoords& voxel) {
  TI_Hessian H;
  const Sampler V{vol->GetSlices(), vol->GetBox()->GetX(), false, 0, 0};
  if (!ComputeHessian_3D(vol, filter, voxel, V, &H)) return 0.0f;
  return TI_VesselnessOfHessian(H);
}

// Replaces values above the bound before they are weighted, so that very bright neighbours do not
// dominate the derivatives.
float ComputeBoundedVesselness(TI_VolData* vol, TI_GaussianFilter* filter, TI_TripleCoords& voxel, int16_t value,
                               int16_t bound) {
  TI_Hessian H;
  const Sampler V{vol->GetSlices(), vol->GetBox()->GetX(), true, value, bound};
  if (!ComputePlanarHessian(vol, filter, voxel, V, &H)) return 0.0f;
  return TI_VesselnessOfHessian(H);
}
