// Erosion and dilation of a 512 x 512 x 512 bit volume by the 3D cross (two-volume and
// in-place forms), with the thread count given as the argument.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <memory>
#include <random>

#include <rastercore/TI_BitVol.h>

namespace {

constexpr int kSize = 512;

// A ball with a noisy rim: set runs, clear runs and isolated voxels in every line.
const TI_BitVol& Mask() {
  static const std::unique_ptr<TI_BitVol> mask = [] {
    auto v = std::make_unique<TI_BitVol>(kSize, kSize, kSize);
    v->Clear();
    float centre[3] = {kSize / 2.0f, kSize / 2.0f, kSize / 2.0f};
    v->Sphere(centre, kSize * 0.4f, -1.0f, -1.0f);
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> coord(0, kSize - 1);
    for (int i = 0; i < kSize * kSize * 8; ++i) v->SetBitOn(coord(rng), coord(rng), coord(rng));
    return v;
  }();
  return *mask;
}

void SetThreads(benchmark::State& state) {
  omp_set_num_threads(static_cast<int>(state.range(0)));
  state.counters["threads"] = static_cast<double>(state.range(0));
}

void Rate(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kSize) * kSize * kSize / 8);
}

// One two-volume operation of the mask into a volume of its own.
template <void (TI_BitVol::*Op)(TI_BitVol*)>
void TwoVolume(benchmark::State& state) {
  SetThreads(state);
  TI_BitVol out(kSize, kSize, kSize);
  TI_BitVol* src = const_cast<TI_BitVol*>(&Mask());
  for (auto _ : state) {
    (out.*Op)(src);
    benchmark::DoNotOptimize(out.GetSliceP(0));
  }
  Rate(state);
}

void BM_Erode6(benchmark::State& state) { TwoVolume<&TI_BitVol::Erode6>(state); }
void BM_Dilate6(benchmark::State& state) { TwoVolume<&TI_BitVol::Dilate6>(state); }
void BM_ErodeXY(benchmark::State& state) { TwoVolume<&TI_BitVol::ErodeXY>(state); }

void BM_DilateErode6InPlace(benchmark::State& state) {
  SetThreads(state);
  TI_BitVol v(Mask());
  for (auto _ : state) {
    v.Dilate6();
    v.Erode6();
    benchmark::DoNotOptimize(v.GetSliceP(0));
  }
  state.SetBytesProcessed(state.iterations() * 2 * static_cast<int64_t>(kSize) * kSize * kSize / 8);
}

void Threads(benchmark::internal::Benchmark* b) {
  b->Arg(1);
  if (omp_get_num_procs() > 1) b->Arg(omp_get_num_procs());
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

BENCHMARK(BM_Erode6)->Apply(Threads);
BENCHMARK(BM_Dilate6)->Apply(Threads);
BENCHMARK(BM_DilateErode6InPlace)->Apply(Threads);
BENCHMARK(BM_ErodeXY)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
