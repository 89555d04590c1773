// A CT-angiography volume with known truth: a contrast-filled tube of known radius along
// a known curved centre line (an S-bend in x along z) over soft tissue, with the partial
// volume of one voxel at the wall and a little noise. 1 mm voxels, raw = HU + 1024.
// Header only: used by the tests of the libraries above the raster core.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_Vec.h>
#include <rastercore/TI_VolData.h>

namespace kxtest {

struct CtAngioPhantom {
  static constexpr int kLumenHU = 350;
  static constexpr int kTissueHU = 40;
  static constexpr int kNx = 48, kNy = 40, kNz = 72;
  static constexpr float kRadius = 4.0f;       // millimetres
  static constexpr float kBend = 6.0f;         // amplitude of the S-bend in x, millimetres
  static constexpr float kZ0 = 8.0f, kZ1 = 64.0f;  // the landmarks' planes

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
  // Signed distance of a physical point to the wall (negative inside), measured across
  // the axis: the tube's cross-section perpendicular to the axis is a disc of kRadius.
  static float Inside(float x, float y, float z) {
    float best = 1e30f;
    for (float t = z - 10.0f; t <= z + 10.0f; t += 0.05f) best = std::min(best, (TI_3Vec(x, y, z) - Axis(t)).Abs());
    return best - kRadius;
  }

  explicit CtAngioPhantom(float noise = 5.0f, unsigned seed = 11) {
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

}  // namespace kxtest
