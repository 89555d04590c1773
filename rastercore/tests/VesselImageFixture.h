// A synthetic angiogram: a dark vessel of constant width winding across a grey image.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

struct SyntheticVessel {
  static constexpr int kWidth = 240;
  static constexpr int kHeight = 140;
  static constexpr double kHalfWidth = 6.0;
  static constexpr int kBackground = 170;
  static constexpr int kVessel = 50;

  std::vector<unsigned char> pixels;

  // Centre row of the vessel at column x.
  static double Centre(double x) { return 70.0 + 20.0 * std::sin(2.0 * M_PI * x / 240.0); }
  // Distance from (x, y) to the centre curve, measured across it.
  static double Across(double x, double y) {
    const double slope = 20.0 * 2.0 * M_PI / 240.0 * std::cos(2.0 * M_PI * x / 240.0);
    return (y - Centre(x)) / std::sqrt(1.0 + slope * slope);
  }

  SyntheticVessel() : pixels(static_cast<size_t>(kWidth) * kHeight) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // One-pixel linear ramp at the walls, sampled at the pixel centre.
        const double d = std::fabs(Across(x + 0.5, y + 0.5));
        const double inside = std::clamp(kHalfWidth + 0.5 - d, 0.0, 1.0);
        pixels[static_cast<size_t>(y) * kWidth + x] =
            static_cast<unsigned char>(std::lround(kBackground + inside * (kVessel - kBackground)));
      }
    }
  }

  std::vector<short> Pixels16() const { return std::vector<short>(pixels.begin(), pixels.end()); }
};
