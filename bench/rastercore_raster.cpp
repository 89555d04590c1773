// Raster conversions on a 2048 × 2048 raster: 32-bit to 24-bit, the bottom-up BGR copy
// and planar to interleaved colour, each with one OpenMP thread and with all of them.
// A plain byte loop of the 32-to-24-bit conversion is measured beside them.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstring>
#include <random>

#include <rastercore/TI_Raster.h>

namespace {

// Each benchmark builds its rasters with Make and randomises the source with Fill before the timed
// loop, so allocation and random generation stay out of the measurement. The loop then repeats one
// conversion into the same destination, whose data pointer goes to DoNotOptimize. Throughput
// counts source bytes, not bytes written.
constexpr int kSize = 2048;

TI_Raster Make(int bpp, bool interleaved) {
  TI_Raster r;
  r.width = kSize;
  r.height = kSize;
  r.bitsPerPixel = bpp;
  r.interleaved = interleaved;
  r.Allocate();
  return r;
}

// The fixed seed gives the same bytes on every run, so rows are timed on identical input. Planar
// colour is filled plane by plane through GetPlane rather than as one byte block.
void Fill(TI_Raster& r) {
  std::mt19937 rng(1);
  if (r.bitsPerPixel == 24 && !r.interleaved) {
    for (int k = 0; k < 3; ++k) {
      TI_Raster p = r.GetPlane(k);
      unsigned char* d = static_cast<unsigned char*>(p.data);
      for (int i = 0; i < p.GetSize(); ++i) d[i] = static_cast<unsigned char>(rng());
    }
    return;
  }
  unsigned char* d = static_cast<unsigned char*>(r.data);
  for (int i = 0; i < r.GetSize(); ++i) d[i] = static_cast<unsigned char>(rng());
}

// Needs a benchmark registered with an Arg, because it reads range(0).
int Threads(const benchmark::State& state) {
  return state.range(0) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(0));
}

void BM_ConvertRGBAtoRGB(benchmark::State& state) {
  TI_Raster src = Make(32, true);
  Fill(src);
  TI_Raster dst = Make(24, true);
  omp_set_num_threads(Threads(state));
  for (auto _ : state) {
    dst.ConvertFrom(src);
    benchmark::DoNotOptimize(dst.data);
  }
  state.counters["threads"] = Threads(state);
  // int64_t{kSize} keeps the product in 64 bits; one pass counts 2048 * 2048 * 4 = 16777216 bytes.
  state.SetBytesProcessed(state.iterations() * int64_t{kSize} * kSize * 4);
}

void BM_PlainLoopRGBAtoRGB(benchmark::State& state) {
  TI_Raster src = Make(32, true);
  Fill(src);
  TI_Raster dst = Make(24, true);
  for (auto _ : state) {
    const unsigned char* s = static_cast<const unsigned char*>(src.data);
    unsigned char* d = static_cast<unsigned char*>(dst.data);
    for (int i = 0; i < kSize * kSize; ++i) {
      // Byte 0 of each source pixel is dropped: for i = 1, source bytes 5, 6 and 7 go to
      // destination bytes 3, 4 and 5.
      d[3 * i] = s[4 * i + 1];
      d[3 * i + 1] = s[4 * i + 2];
      d[3 * i + 2] = s[4 * i + 3];
    }
    benchmark::DoNotOptimize(dst.data);
    // Makes the compiler treat the stores as observed, so it cannot discard the inlined loop's
    // work.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kSize} * kSize * 4);
}

void BM_BottomUpBGR(benchmark::State& state) {
  TI_Raster src = Make(24, true);
  Fill(src);
  TI_Raster dst = Make(24, true);
  omp_set_num_threads(Threads(state));
  for (auto _ : state) {
    dst.ConvertRGBDirectY2BGRInvertedY(src);
    benchmark::DoNotOptimize(dst.data);
  }
  state.counters["threads"] = Threads(state);
  // Three bytes per pixel here, as the source is already 24-bit.
  state.SetBytesProcessed(state.iterations() * int64_t{kSize} * kSize * 3);
}

void BM_PlanarToInterleaved(benchmark::State& state) {
  TI_Raster src = Make(24, false);
  Fill(src);
  TI_Raster dst = Make(24, true);
  omp_set_num_threads(Threads(state));
  for (auto _ : state) {
    dst.CopyData(src, true);
    benchmark::DoNotOptimize(dst.data);
  }
  state.counters["threads"] = Threads(state);
  state.SetBytesProcessed(state.iterations() * int64_t{kSize} * kSize * 3);
}

// Argument: the OpenMP thread count, 0 for all processors.
BENCHMARK(BM_ConvertRGBAtoRGB)->Arg(1)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
// No Arg, since the loop runs on the calling thread alone and never calls Threads.
BENCHMARK(BM_PlainLoopRGBAtoRGB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BottomUpBGR)->Arg(1)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall time is what shows the gain from more threads; the main thread's CPU time would leave out
// the workers.
BENCHMARK(BM_PlanarToInterleaved)->Arg(1)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
