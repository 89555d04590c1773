// Zooming a 512 x 512 image into 2048 x 2048 (and 1024 x 1024, the two-times enlargement
// that has its own 16-bit path): rastercore's kernels with one thread and with all threads,
// beside Qt's QImage::scaled doing the same resampling in the same run (smooth
// transformation for the interpolating zooms, fast transformation for nearest neighbour).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <QImage>
#include <QThreadPool>

#include <cstdint>
#include <cstring>
#include <random>

#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Rect.h>
#include "TI_ZoomKernels.h"

namespace {

constexpr int kSrc = 512;

// A smooth 12-bit image with some noise, as a CT or MR slice looks to the kernels.
TI_Raster* Source(int bpp) {
  static TI_Raster* rasters[2] = {nullptr, nullptr};
  TI_Raster*& r = rasters[bpp == 16];
  if (r) return r;
  r = new TI_Raster();
  r->width = r->height = kSrc;
  r->bitsPerPixel = bpp;
  r->Allocate();
  std::mt19937 rng(1);
  for (int y = 0; y < kSrc; ++y)
    for (int x = 0; x < kSrc; ++x) {
      const int v = ((x * 7 + y * 5) % 4096 + static_cast<int>(rng() % 64)) & 4095;
      if (bpp == 16)
        static_cast<uint16_t*>(r->data)[y * kSrc + x] = static_cast<uint16_t>(v);
      else
        static_cast<uint8_t*>(r->data)[y * kSrc + x] = static_cast<uint8_t>(v >> 4);
    }
  return r;
}

TI_Raster Destination(int size, int bpp) {
  TI_Raster d;
  d.width = d.height = size;
  d.bitsPerPixel = bpp;
  d.Allocate();
  std::memset(d.data, 0, static_cast<size_t>(d.GetSize()));
  return d;
}

using Kernel = void (*)(TI_Raster*, TI_Raster*, float*, float*, TI_Rect*);

void RunKernel(benchmark::State& state, Kernel kernel, int bpp, int size) {
  omp_set_num_threads(static_cast<int>(state.range(0)));
  TI_Raster* src = Source(bpp);
  TI_Raster dst = Destination(size, bpp);
  float origin[2] = {0.0f, 0.0f}, extent[2] = {static_cast<float>(kSrc), static_cast<float>(kSrc)};
  TI_Rect rect;
  for (auto _ : state) {
    kernel(src, &dst, origin, extent, &rect);
    benchmark::DoNotOptimize(dst.data);
  }
  state.counters["Mpixel/s"] =
      benchmark::Counter(static_cast<double>(size) * size * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void RunQt(benchmark::State& state, int bpp, int size, Qt::TransformationMode mode) {
  QThreadPool::globalInstance()->setMaxThreadCount(static_cast<int>(state.range(0)));
  const TI_Raster* src = Source(bpp);
  const QImage image(static_cast<const uchar*>(src->data), kSrc, kSrc, kSrc * (bpp / 8),
                     bpp == 16 ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8);
  for (auto _ : state) {
    QImage out = image.scaled(size, size, Qt::IgnoreAspectRatio, mode);
    benchmark::DoNotOptimize(out.constBits());
  }
  state.counters["Mpixel/s"] =
      benchmark::Counter(static_cast<double>(size) * size * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void Threads(benchmark::internal::Benchmark* b) {
  b->Arg(1)->Arg(omp_get_num_procs())->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);
}

void BM_Bilinear16_2048(benchmark::State& s) { RunKernel(s, TI_LinZoom, 16, 2048); }
void BM_Bicubic16_2048(benchmark::State& s) { RunKernel(s, TI_CubZoom, 16, 2048); }
void BM_Nearest8_2048(benchmark::State& s) { RunKernel(s, TI_NNZoom, 8, 2048); }
void BM_Bilinear16_1024(benchmark::State& s) { RunKernel(s, TI_LinZoom, 16, 1024); }
void BM_Bicubic16_1024(benchmark::State& s) { RunKernel(s, TI_CubZoom, 16, 1024); }
void BM_QtSmooth16_2048(benchmark::State& s) { RunQt(s, 16, 2048, Qt::SmoothTransformation); }
void BM_QtFast8_2048(benchmark::State& s) { RunQt(s, 8, 2048, Qt::FastTransformation); }
void BM_QtSmooth16_1024(benchmark::State& s) { RunQt(s, 16, 1024, Qt::SmoothTransformation); }

}  // namespace

BENCHMARK(BM_Bilinear16_2048)->Apply(Threads);
BENCHMARK(BM_Bicubic16_2048)->Apply(Threads);
BENCHMARK(BM_QtSmooth16_2048)->Apply(Threads);
BENCHMARK(BM_Nearest8_2048)->Apply(Threads);
BENCHMARK(BM_QtFast8_2048)->Apply(Threads);
BENCHMARK(BM_Bilinear16_1024)->Apply(Threads);
BENCHMARK(BM_Bicubic16_1024)->Apply(Threads);
BENCHMARK(BM_QtSmooth16_1024)->Apply(Threads);

BENCHMARK_MAIN();
