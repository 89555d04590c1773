// The vessel centre-line search (one vessel: first path, segmentation, border distance,
// centred path, final segmentation) through a curved contrast-filled tube, 400 slices
// long, in a 512 x 512 x 512 CT volume of 0.7 mm voxels with noise, with the thread count
// given as the argument.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <system_error>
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

// The search prints its diagnostics, stage timings included, on the standard output;
// they are caught in a temporary file (the benchmark's report goes through std::cout,
// which keeps the stream it started with) and the timings summed per stage.
class StageLog {
public:
  StageLog() : saved_(stdout), file_(std::tmpfile()) {
    if (file_) stdout = file_;
  }
  ~StageLog() {
    stdout = saved_;
    if (file_) std::fclose(file_);
  }
  StageLog(const StageLog&) = delete;
  StageLog& operator=(const StageLog&) = delete;

  // Adds the seconds of every ">>> Duration <stage>: <seconds> seconds" line to totals.
  void Collect(std::map<std::string, double>& totals) {
    if (!file_) return;
    std::fflush(file_);
    std::rewind(file_);
    char line[512];
    const std::string tag = ">>> Duration ";
    while (std::fgets(line, sizeof line, file_)) {
      std::string l(line);
      if (l.compare(0, tag.size(), tag) != 0) continue;
      const size_t end = l.rfind(" seconds");
      const size_t start = end == std::string::npos ? end : l.rfind(' ', end - 1);
      if (start == std::string::npos) continue;
      double seconds = 0.0;
      if (std::from_chars(l.data() + start + 1, l.data() + end, seconds).ec != std::errc()) continue;
      std::string stage = l.substr(tag.size(), start - tag.size());
      while (!stage.empty() && (stage.back() == ':' || stage.back() == ' ')) stage.pop_back();
      totals[stage.empty() ? "total" : stage] += seconds;
    }
  }

private:
  FILE* saved_;
  FILE* file_;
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
  std::map<std::string, double> stages;
  for (auto _ : state) {
    std::vector<TI_Vessel> vessels(1, TI_Vessel(v.vol->GetBox()));
    bool ok;
    {
      StageLog log;
      TI_ShortestPath search(v.vol.get());
      ok = search.Compute(points, vessels);
      log.Collect(stages);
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
  const double runs = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["centre line mm"] = checksum / runs;
  // Milliseconds per stage of one search, as the search itself times them.
  for (const auto& [stage, seconds] : stages) state.counters[stage + " ms"] = seconds * 1000.0 / runs;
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
