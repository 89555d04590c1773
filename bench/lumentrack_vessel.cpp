// The vessel analysis of one vessel 150 mm long, a contrast-filled tube of 3.5 mm radius
// bending through a 512 x 512 x 400 CT volume of 0.7 mm voxels with noise: the path search
// between its two end points, then the lumen measurement of the vessel model (the mask at
// the default threshold and the short-axis, maximum-diameter and area curves, one sample
// per 0.7 mm). The argument is the thread count; the goal is under 2 s for both together
// on 2 threads. The search's own diagnostics go to a temporary file.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include <lumentrack/VA_Vessel.h>
#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_Box.h>
#include <rastercore/TI_ShortestPath.h>
#include <rastercore/TI_VolData.h>

namespace {

constexpr int kXY = 512, kZ = 400;
constexpr float kMM = 0.7f, kRadius = 3.5f;
constexpr float kZ0 = 60.0f, kZ1 = 187.0f;  // millimetres: the bend makes the path 150 mm

// The tube's axis at height z (millimetres).
TI_3Vec Axis(float z) {
  const float u = (z - kZ0) / (kZ1 - kZ0);
  return TI_3Vec(180.0f + 40.0f * std::sin(3.14159265f * u), 170.0f + 15.0f * u, z);
}

struct Volume {
  TI_Box box;
  std::unique_ptr<TI_VolData> vol;
  Volume() {
    TI_PhysBox pb(kXY * kMM, kXY * kMM, kZ * kMM);
    box = TI_Box(pb, kXY, kXY, kZ);
    vol.reset(new TI_VolData(&box));
    vol->Allocate();
    vol->SetRescaleSlope(1.0f);
    vol->SetRescaleIntercept(-1024.0f);
#pragma omp parallel for schedule(static)
    for (int z = 0; z < kZ; ++z) {
      std::mt19937 rng(static_cast<unsigned>(z) * 104729u + 5u);
      std::normal_distribution<float> noise(0.0f, 10.0f);
      const float zmm = (static_cast<float>(z) + 0.5f) * kMM;
      const TI_3Vec a = Axis(std::fmin(std::fmax(zmm, kZ0 - 10.0f), kZ1 + 10.0f));
      int16_t* s = vol->GetSlices()[z];
      for (int y = 0; y < kXY; ++y)
        for (int x = 0; x < kXY; ++x) {
          // Distance in the slice: the tube leans little, so this is near the true one.
          const float d = std::hypot((static_cast<float>(x) + 0.5f) * kMM - a.x, (static_cast<float>(y) + 0.5f) * kMM - a.y) - kRadius;
          const float f = std::fmin(std::fmax(0.5f - d / kMM, 0.0f), 1.0f);
          s[y * kXY + x] = static_cast<int16_t>(std::lround(1024.0f + 40.0f + f * 310.0f + noise(rng)));
        }
    }
  }
};

Volume& TheVolume() {
  static Volume v;
  return v;
}

void BM_VesselAnalysis(benchmark::State& state) {
  Volume& v = TheVolume();
  const int saved = omp_get_max_threads();
  omp_set_num_threads(static_cast<int>(state.range(0)));
  TI_3Vec points[2] = {Axis(kZ0), Axis(kZ1)};
  double searchMs = 0.0, measureMs = 0.0, length = 0.0, shortAxis = 0.0;
  FILE* saved_stdout = stdout;
  FILE* sink = std::tmpfile();
  for (auto _ : state) {
    if (sink) stdout = sink;
    TI_ShortestPath().SetInterruptRequest(false);
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<TI_Vessel> records(1, TI_Vessel(v.vol->GetBox()));
    bool ok;
    {
      TI_ShortestPath search(v.vol.get());
      ok = search.Compute(points, records);
    }
    const auto t1 = std::chrono::steady_clock::now();
    if (!ok) {
      stdout = saved_stdout;
      delete records[0].GetCenterLine();
      delete records[0].GetSPData();
      state.SkipWithError("the path search failed");
      break;
    }
    VA_Vessel vessel(&records[0]);
    vessel.KeepGreyValues(v.vol.get());
    const std::vector<float>& curve = *vessel.GetMinDiameters();
    const auto t2 = std::chrono::steady_clock::now();
    stdout = saved_stdout;
    searchMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    measureMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    length += vessel.GetCenterLine()->GetLength();
    shortAxis += curve.empty() ? 0.0 : vessel.GetValue(0.5f, VA_SHORT_AXIS);
  }
  if (sink) std::fclose(sink);
  const double runs = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["threads"] = static_cast<double>(state.range(0));
  state.counters["search ms"] = searchMs / runs;
  state.counters["measure ms"] = measureMs / runs;
  state.counters["vessel mm"] = length / runs;
  state.counters["short axis mm"] = shortAxis / runs;
  omp_set_num_threads(saved);
}

BENCHMARK(BM_VesselAnalysis)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
