// CT-angiography volumes with known truth, contrast-filled tubes over soft tissue with
// the partial volume of one voxel at the wall and a little noise (1 mm voxels, raw =
// HU + 1024): CtAngioPhantom, a tube of known radius along a known curved centre line
// (an S-bend in x along z), optionally with a stenosis of known place, length and
// percentage of diameter; CtAngioBifurcation, a trunk dividing into two branches.
// Header only: used by the tests of the libraries above the raster core.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_Vec.h>
#include <rastercore/TI_VolData.h>

#include <testsupport/CtSeries.h>

namespace kxtest {

// A phantom volume (raw = HU + 1024, 1 mm voxels) as the slices of a CT series, each voxel's
// centre where the phantom has it (half a millimetre into the voxel).
inline std::vector<CtSliceGeometry> CtAngioSlices(TI_VolData& volume, int nx, int ny, int nz) {
  std::vector<CtSliceGeometry> slices(static_cast<size_t>(nz));
  for (int z = 0; z < nz; ++z) {
    CtSliceGeometry& g = slices[static_cast<size_t>(z)];
    g.position[0] = g.position[1] = 0.5;
    g.position[2] = z + 0.5;
    g.size = nx;
    g.rows = ny;
    g.spacing = 1.0;
    g.thickness = 1.0;
    const int16_t* raw = volume.GetSlices()[z];
    for (int i = 0; i < nx * ny; ++i) g.pixels.push_back(static_cast<uint16_t>(std::clamp<int>(raw[i], 0, 4095)));
  }
  return slices;
}

struct CtAngioPhantom {
  static constexpr int kLumenHU = 350;
  static constexpr int kTissueHU = 40;
  static constexpr int kNx = 48, kNy = 40, kNz = 72;
  static constexpr float kRadius = 4.0f;       // millimetres
  static constexpr float kBend = 6.0f;         // amplitude of the S-bend in x, millimetres
  static constexpr float kZ0 = 8.0f, kZ1 = 64.0f;  // the landmarks' planes
  // The stenosis: the radius falls linearly to kStenosisRadius over 2 mm on each side of
  // the plateau between kStenosisZ0 and kStenosisZ1 (a 50 % stenosis of diameter).
  static constexpr float kStenosisRadius = 2.0f, kStenosisZ0 = 34.0f, kStenosisZ1 = 40.0f, kRamp = 2.0f;

  bool stenosis = false;

  TI_Box box{kNx, kNy, kNz};
  std::unique_ptr<TI_VolData> vol;

  // The centre line's point at height z (millimetres).
  static TI_3Vec Axis(float z) {
    return TI_3Vec(24.0f + kBend * std::sin(2.0f * 3.14159265f * (z - kZ0) / (kZ1 - kZ0)), 20.0f, z);
  }
  // Length of the centre line between heights a and b.
  static float PathLength(float a, float b) {
    double len = 0.0;
    const int n = 2000;
    for (int i = 0; i < n; ++i) {
      const float z0 = a + (b - a) * static_cast<float>(i) / n, z1 = a + (b - a) * static_cast<float>(i + 1) / n;
      len += (Axis(z1) - Axis(z0)).Abs();
    }
    return static_cast<float>(len);
  }
  // The lumen's radius at height z.
  float Radius(float z) const {
    if (!stenosis) return kRadius;
    const float below = std::clamp((kStenosisZ0 - z) / kRamp, 0.0f, 1.0f);
    const float above = std::clamp((z - kStenosisZ1) / kRamp, 0.0f, 1.0f);
    return kStenosisRadius + (kRadius - kStenosisRadius) * std::max(below, above);
  }
  // Signed distance of a physical point to the wall (negative inside), measured across
  // the axis: the tube's cross-section perpendicular to the axis is a disc of Radius.
  float Inside(float x, float y, float z) const {
    float best = 1e30f;
    for (float t = z - 10.0f; t <= z + 10.0f; t += 0.05f)
      best = std::min(best, (TI_3Vec(x, y, z) - Axis(t)).Abs() - Radius(t));
    return best;
  }

  explicit CtAngioPhantom(float noise = 5.0f, unsigned seed = 11, bool withStenosis = false)
      : stenosis(withStenosis) {
    vol.reset(new TI_VolData(&box));
    vol->Allocate();
    vol->SetRescaleSlope(1.0f);
    vol->SetRescaleIntercept(-1024.0f);
    std::mt19937 rng(seed);
    std::normal_distribution<double> g(0.0, static_cast<double>(noise));
    for (int z = 0; z < kNz; ++z)
      for (int y = 0; y < kNy; ++y)
        for (int x = 0; x < kNx; ++x) {
          const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f, fz = static_cast<float>(z) + 0.5f;
          // Far voxels skip the distance search.
          const float rough = (TI_3Vec(fx, fy, fz) - Axis(fz)).Abs();
          const float d = rough > kRadius + kBend + 3.0f ? rough : Inside(fx, fy, fz);
          const double f = std::clamp(0.5 - static_cast<double>(d), 0.0, 1.0);
          const double hu = kTissueHU + f * (kLumenHU - kTissueHU) + g(rng);
          vol->GetSlices()[z][y * kNx + x] = static_cast<int16_t>(std::lround(hu + 1024.0));
        }
  }
};

// A trunk along z dividing at kJunction into two straight branches in the xz plane,
// the first towards smaller x, the second towards larger x.
struct CtAngioBifurcation {
  static constexpr int kLumenHU = 350;
  static constexpr int kTissueHU = 40;
  static constexpr int kNx = 64, kNy = 32, kNz = 72;
  static constexpr float kTrunkRadius = 4.0f, kBranchRadius = 3.0f;

  TI_Box box{kNx, kNy, kNz};
  std::unique_ptr<TI_VolData> vol;

  static TI_3Vec Start() { return TI_3Vec(32.0f, 16.0f, 6.0f); }
  static TI_3Vec Junction() { return TI_3Vec(32.0f, 16.0f, 34.0f); }
  static TI_3Vec End(int branch) { return TI_3Vec(branch == 0 ? 16.0f : 48.0f, 16.0f, 66.0f); }

  static float SegmentDistance(const TI_3Vec& p, const TI_3Vec& a, const TI_3Vec& b) {
    const TI_3Vec d = b - a;
    const float t = std::clamp(((p - a) * d) / (d * d), 0.0f, 1.0f);
    return (p - (a + d * t)).Abs();
  }
  // Signed distance to the wall of the trunk (branch < 0) or of trunk or branch.
  static float Inside(const TI_3Vec& p, int branch = -1) {
    float d = SegmentDistance(p, Start(), Junction()) - kTrunkRadius;
    for (int b = 0; b < 2; ++b)
      if (branch < 0 || branch == b) d = std::min(d, SegmentDistance(p, Junction(), End(b)) - kBranchRadius);
    return d;
  }

  explicit CtAngioBifurcation(float noise = 5.0f, unsigned seed = 13) {
    vol.reset(new TI_VolData(&box));
    vol->Allocate();
    vol->SetRescaleSlope(1.0f);
    vol->SetRescaleIntercept(-1024.0f);
    std::mt19937 rng(seed);
    std::normal_distribution<double> g(0.0, static_cast<double>(noise));
    for (int z = 0; z < kNz; ++z)
      for (int y = 0; y < kNy; ++y)
        for (int x = 0; x < kNx; ++x) {
          const TI_3Vec p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, static_cast<float>(z) + 0.5f);
          const double f = std::clamp(0.5 - static_cast<double>(Inside(p)), 0.0, 1.0);
          const double hu = kTissueHU + f * (kLumenHU - kTissueHU) + g(rng);
          vol->GetSlices()[z][y * kNx + x] = static_cast<int16_t>(std::lround(hu + 1024.0));
        }
  }
};

// A straight contrast-filled tube of a chosen radius (millimetres) along a chosen
// direction through the middle of a cube of 1 mm voxels, with the same grey values,
// partial volume and noise as above: the truth for lumen measurements of several sizes
// and of a vessel crossing the voxel grid obliquely.
struct CtAngioTube {
  static constexpr int kLumenHU = 350;
  static constexpr int kTissueHU = 40;

  float radius;
  TI_3Vec direction;  // unit vector
  TI_3Vec centre;
  int n;
  std::unique_ptr<TI_Box> box;
  std::unique_ptr<TI_VolData> vol;

  // A point on the axis, t millimetres from the centre.
  TI_3Vec Axis(float t) const { return centre + direction * t; }
  // Signed distance of a physical point to the wall (negative inside).
  float Inside(const TI_3Vec& p) const {
    const TI_3Vec d = p - centre;
    return (d - direction * (d * direction)).Abs() - radius;
  }

  CtAngioTube(float r, TI_3Vec dir, int size = 64, float noise = 5.0f, unsigned seed = 19)
      : radius(r), direction(dir), n(size) {
    direction.w = 0.0f;
    direction = direction * (1.0f / direction.Abs());
    const float h = 0.5f * static_cast<float>(n);
    centre = TI_3Vec(h, h, h);
    box.reset(new TI_Box(n, n, n));
    vol.reset(new TI_VolData(box.get()));
    vol->Allocate();
    vol->SetRescaleSlope(1.0f);
    vol->SetRescaleIntercept(-1024.0f);
    std::mt19937 rng(seed);
    std::normal_distribution<double> g(0.0, static_cast<double>(noise));
    for (int z = 0; z < n; ++z)
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
          const TI_3Vec p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, static_cast<float>(z) + 0.5f);
          const double f = std::clamp(0.5 - static_cast<double>(Inside(p)), 0.0, 1.0);
          const double hu = kTissueHU + f * (kLumenHU - kTissueHU) + g(rng);
          vol->GetSlices()[z][y * n + x] = static_cast<int16_t>(std::lround(hu + 1024.0));
        }
  }
};

}  // namespace kxtest
