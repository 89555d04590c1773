// Synthetic CT volumes of contrast-filled tubes with known axes and radii, in noise, for
// the vessel centre-line search; and test access to the search's internal steps.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_ShortestPath.h>
#include <rastercore/TI_VolData.h>

// The interrupt request is process-wide and other tests may leave it raised: a search
// clears it before it starts, as its callers do.
inline void ClearInterrupt() { TI_ShortestPath().SetInterruptRequest(false); }

// Reaches the steps of the search that the driver chains.
struct TI_ShortestPathProbe {
  static bool InitPoints(TI_ShortestPath& s, TI_3Vec* p, unsigned* out, int n) {
    return s.InitializeSortedPoints(p, out, n);
  }
  static bool CloseToBorder(TI_ShortestPath& s, TI_TripleCoords v) { return s.isCloseToBorder(v); }
  static float Score(TI_ShortestPath& s, TI_TripleCoords v) { return s.computeLocalScore(v); }
  static float Weight(TI_ShortestPath& s, TI_TripleCoords f, TI_TripleCoords t, float l) {
    return s.computeWeight(f, t, l);
  }
  static float Distance(TI_ShortestPath& s, TI_TripleCoords f, unsigned t, int c, float l, TI_SPData* m) {
    return s.computeDistance(f, t, c, l, m);
  }
  static float Exp(TI_ShortestPath& s, float x) { return s.EvaluateExp(x); }
  static void RefillExp(TI_ShortestPath& s) { s.InitializeExp(); }
  static const float* StepLength(TI_ShortestPath& s) { return s.stepLength; }
  static const int8_t* CubeOffset(TI_ShortestPath& s) { return s.cubeOffset; }
  static const int32_t* PackedOffset(TI_ShortestPath& s) { return s.packedOffset; }
  static float GradientFactor(TI_ShortestPath& s) { return s.gradientFactor; }
  static void SetBand(TI_ShortestPath& s, int start, int end) {
    s.sliceStart = static_cast<int16_t>(start);
    s.sliceEnd = static_cast<int16_t>(end);
  }
  static void SetCorners(TI_ShortestPath& s, float a, float b, float c, float d) {
    s.rampLow = a, s.plateauLow = b, s.plateauHigh = c, s.rampHigh = d;
    s.riseFactor = 1.0f / (b - a);
    s.fallFactor = 1.0f / (d - c);
  }
  static void PathFinder(TI_ShortestPath& s, unsigned* ends, TI_DijkstraBinaryMinHeap* heaps,
                         std::deque<TI_3Vec>& path, TI_SPData* map) {
    s.dijkstraParallelPathFinder(ends, heaps, path, map);
  }
  static TI_SPData* Segmentation(TI_ShortestPath& s, std::deque<TI_3Vec>& path, float limit, int threads) {
    return s.dijkstraComputeSegmentation(path, limit, threads);
  }
  static TI_SPData* BorderDistance(TI_ShortestPath& s, TI_BitVol* mask, int P) {
    return s.dijkstraParallelBorderDistance(mask, P);
  }
  static void BorderDistanceSingle(TI_ShortestPath& s, TI_BitVol* mask, TI_DijkstraBinaryMinHeap* h) {
    s.dijkstraBorderDistance(mask, h);
  }
};

// A CT volume of 1 mm voxels (raw = HU + 1024): background 0 HU, lumen 300 HU, with
// Gaussian noise of the given spread, the lumen given by a radius function of the
// physical point (the distance from the axis minus the radius there; negative inside).
struct Phantom {
  static constexpr int kLumenHU = 300;
  static constexpr int kBackgroundHU = 0;

  TI_Box box;
  std::unique_ptr<TI_VolData> vol;
  std::function<float(float, float, float)> inside;  // signed distance to the wall

  Phantom(int nx, int ny, int nz, std::function<float(float, float, float)> signedDistance, float noise,
          unsigned seed = 7)
      : box(nx, ny, nz), inside(std::move(signedDistance)) {
    vol.reset(new TI_VolData(&box));
    vol->Allocate();
    vol->SetRescaleSlope(1.0f);
    vol->SetRescaleIntercept(-1024.0f);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(1e-12, 1.0);
    for (int z = 0; z < nz; ++z)
      for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) {
          const float d = inside(x + 0.5f, y + 0.5f, z + 0.5f);
          // Partial volume over one voxel at the wall.
          const double f = std::clamp(0.5 - static_cast<double>(d), 0.0, 1.0);
          const double hu = kBackgroundHU + f * (kLumenHU - kBackgroundHU);
          const double g = std::sqrt(-2.0 * std::log(u(rng))) * std::cos(2.0 * M_PI * u(rng));
          vol->GetSlices()[z][y * nx + x] = static_cast<int16_t>(std::lround(hu + 1024.0 + noise * g));
        }
  }
};

// Distance from p to a polyline.
inline float DistanceToPolyline(const TI_3Vec& p, const std::vector<TI_3Vec>& line) {
  float best = 1e30f;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const TI_3Vec a = line[i], d = line[i + 1] - line[i];
    const float l2 = d * d;
    float t = l2 > 0.0f ? ((p - a) * d) / l2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const TI_3Vec q = a + d * t;
    best = std::min(best, (p - q).Abs());
  }
  return best;
}
