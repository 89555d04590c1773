// The vessel centre-line search (one vessel: first path, segmentation, border distance,
// centred path, final segmentation) through a curved contrast-filled tube, 400 slices
// long, in a 512 x 512 x 512 CT volume of 0.7 mm voxels with noise, with the thread count
// given as the argument.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_Box.h>
#include <rastercore/TI_ShortestPath.h>
#include <rastercore/TI_VolData.h>

namespace {

constexpr int kSize = 512;
constexpr float kVoxel = 0.7f;

// Axis of the tube at slice z, in voxels.
void Axis(float z, float* x, float* y) {
  *x = 256.0f + 60.0f * std::sin(z / 512.0f * 3.14159f * 1.5f);
  *y = 240.0f + 40.0f * std::cos(z / 512.0f * 3.14159f);
}

struct Volume {
  TI_Box box;
  std::unique_ptr<TI_VolData> vol;
  Volume() {
    TI_PhysBox pb(kSize * kVoxel, kSize * kVoxel, kSize * kVoxel);
    box = TI_Box(pb, kSize, kSize, kSize);
    vol.reset(new TI_VolData(&box));
    vol->Allocate();
    vol->SetRescaleIntercept(-1024.0f);
    std::mt19937 rng(11);
    std::normal_distribution<float> noise(0.0f, 12.0f);
    // Soft tissue around a 4.2 mm-radius lumen at 350 HU.
    const float r = 6.0f;
#pragma omp parallel for schedule(static)
    for (int z = 0; z < kSize; ++z) {
      std::mt19937 local(static_cast<unsigned>(z) * 7919u + 11u);
      std::normal_distribution<float> n(0.0f, 12.0f);
      float ax, ay;
      Axis(static_cast<float>(z) + 0.5f, &ax, &ay);
      int16_t* s = vol->GetSlices()[z];
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
          const float d = std::hypot(x + 0.5f - ax, y + 0.5f - ay) - r;
          const float f = std::fmin(std::fmax(0.5f - d, 0.0f), 1.0f);
          s[y * kSize + x] = static_cast<int16_t>(std::lround(1024.0f + 40.0f + f * 310.0f + n(local)));
        }
    }
    (void)noise;
    (void)rng;
  }
};

Volume& TheVolume() {
  static Volume v;
  return v;
}

// The search prints its diagnostics on the standard output; the benchmark's report goes
// through std::cout, which keeps the stream it started with.
class QuietStdout {
public:
  QuietStdout() : saved_(stdout), null_(std::fopen("/dev/null", "w")) {
    if (null_) stdout = null_;
  }
  ~QuietStdout() {
    stdout = saved_;
    if (null_) std::fclose(null_);
  }
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

private:
  FILE* saved_;
  FILE* null_;
};

void BM_CentreLineSearch(benchmark::State& state) {
  Volume& v = TheVolume();
  const int saved = omp_get_max_threads();
  omp_set_num_threads(static_cast<int>(state.range(0)));
  state.counters["threads"] = static_cast<double>(state.range(0));
  float ax, ay, bx, by;
  Axis(56.5f, &ax, &ay);
  Axis(456.5f, &bx, &by);
  TI_3Vec points[2] = {TI_3Vec(ax * kVoxel, ay * kVoxel, 56.5f * kVoxel), TI_3Vec(bx * kVoxel, by * kVoxel, 456.5f * kVoxel)};
  double checksum = 0.0;
  for (auto _ : state) {
    std::vector<TI_Vessel> vessels(1, TI_Vessel(v.vol->GetBox()));
    bool ok;
    {
      QuietStdout quiet;
      TI_ShortestPath search(v.vol.get());
      ok = search.Compute(points, vessels);
    }
    if (!ok) {
      state.SkipWithError("the centre-line search failed");
      break;
    }
    checksum += vessels[0].GetCenterLine()->GetLength();
    delete vessels[0].GetCenterLine();
    delete vessels[0].GetSPData();
  }
  benchmark::DoNotOptimize(checksum);
  state.counters["centre line mm"] = checksum / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  omp_set_num_threads(saved);
}

BENCHMARK(BM_CentreLineSearch)
    ->Arg(1)
    ->Arg(omp_get_num_procs())
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
