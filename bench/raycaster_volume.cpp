// Building the volume of a 300-slice 512 x 512 CT series (the test support's phantom) from
// the images the viewer already holds, as the volume workspaces do when they open: the
// slice geometry, the choice of the stack, the placement check and the slice table over
// the images' own buffers. The argument says which images: 1 the viewer's own (each file
// loaded frame-wise as the viewer loads a series, handed over through the bridge's image
// data, as the program opens the workspace), 0 data-tree images loaded whole by the test
// support. Beside it, a plain copy of the same voxels into buffers of a volume of its own
// (the least any builder that copies must pay). Each row reports the median milliseconds,
// the heap the build takes above what the images hold at its peak ("extra_MB"), and the
// memory of the volume against its voxel bytes at that peak ("x_voxels": the images'
// heap plus the build's peak, over the voxel bytes; goal under 1.2).
#include <raycaster/Vol_Dat_GrpData.h>

#include <catalog/Dat_Data.h>
#include <imagebank/CDICOMImage.h>
#include <wsbridge/Ext_ImageData.h>
#include <rastercore/TI_Box.h>
#include <rastercore/TI_VolData.h>
#include <testsupport/CtSeries.h>
#include <testsupport/SeriesImages.h>
#include <testsupport/TempDir.h>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

// ---- the heap the C++ allocations take (operator new and delete of the whole program) --

namespace {
std::atomic<long long> g_inUse{0};
std::atomic<long long> g_highest{0};

void* Take(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  const long long now = g_inUse.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                        static_cast<long long>(malloc_usable_size(p));
  long long high = g_highest.load(std::memory_order_relaxed);
  while (now > high && !g_highest.compare_exchange_weak(high, now, std::memory_order_relaxed)) {
  }
  return p;
}
void Give(void* p) noexcept {
  if (!p) return;
  g_inUse.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
  std::free(p);
}
}  // namespace

void* operator new(std::size_t n) { return Take(n); }
void* operator new[](std::size_t n) { return Take(n); }
void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, std::size_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t) noexcept { Give(p); }

namespace {

constexpr int kSlices = 300;
constexpr int kSize = 512;
constexpr double kVoxelBytes = static_cast<double>(kSlices) * kSize * kSize * 2;

// The series written once and loaded as the viewer holds it: through the bridge over the
// viewer's own images (frame-wise), or as data-tree images of the test support.
struct Series {
  explicit Series(bool viewers) {
    const auto files = kxtest::WriteCtSeries(dir.File("ct"), kSlices, kSize, "1.2.826.0.1.3680043.9.7433.571", "ct");
    if (files.size() != static_cast<size_t>(kSlices)) {
      std::fprintf(stderr, "raycaster_volume: the CT series could not be written\n");
      std::exit(1);
    }
    const long long before = g_inUse.load();
    if (viewers) {
      CDICOMImage::SetNewMultiFrame(true);
      series = new Dat_SeriesData(nullptr);
      for (const std::string& file : files) {
        auto image = std::make_unique<CDICOMImage>();
        if (!image->o_bLoadDICOM(file.c_str(), true)) break;
        series->AddData(new Ext_ImageData(image.get(), series));
        images.push_back(std::move(image));
      }
      CDICOMImage::SetNewMultiFrame(false);  // the image library's own default
      if (images.size() != files.size()) {
        series->Release();
        series = nullptr;
      }
    } else {
      series = kxtest::LoadSeriesImages(files);
    }
    if (!series) {
      std::fprintf(stderr, "raycaster_volume: the CT series could not be loaded\n");
      std::exit(1);
    }
    imagesHeap = g_inUse.load() - before;
  }
  kxtest::TempDir dir{"bench-raycaster"};
  std::vector<std::unique_ptr<CDICOMImage>> images;  // the viewer's, when it holds them
  Dat_SeriesData* series = nullptr;
  long long imagesHeap = 0;  // what the viewer's images take, voxels included
};

Series& TheSeries(bool viewers) {
  static Series* made[2] = {nullptr, nullptr};
  Series*& s = made[viewers ? 1 : 0];
  if (!s) s = new Series(viewers);  // kept to the end, as the viewer keeps its images
  return *s;
}

// The workspace's group data with its builder reachable.
struct Builder : Vol_Dat_GrpData {
  Builder() : Vol_Dat_GrpData(nullptr) {}
  using Vol_Dat_GrpData::CreateVolume;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// Reads every 97th voxel of the volume, so that its building cannot be left out.
long long Touch(TI_VolData* volume) {
  long long sum = 0;
  const int* d = volume->GetBox()->GetDims();
  for (int k = 0; k < d[2]; k += 7) sum += volume->GetSlices()[k][(k * 97) % (d[0] * d[1])];
  return sum;
}

void BM_BuildFromViewerImages(benchmark::State& state) {
  Series& s = TheSeries(state.range(0) != 0);
  std::vector<double> ms;
  long long extraPeak = 0, extraHeld = 0, sum = 0;
  for (auto _ : state) {
    const long long base = g_inUse.load();
    g_highest.store(base);
    const auto t0 = std::chrono::steady_clock::now();
    auto* group = new Builder();
    if (!group->CreateVolume(s.series)) {
      state.SkipWithError("the volume was refused");
      group->Release();
      return;
    }
    const auto t1 = std::chrono::steady_clock::now();
    extraPeak = std::max(extraPeak, g_highest.load() - base);
    extraHeld = g_inUse.load() - base;
    sum += Touch(group->GetVolData());
    benchmark::DoNotOptimize(sum);
    group->Release();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  state.counters["ms"] = Median(ms);
  state.counters["voxels_MB"] = kVoxelBytes / 1048576.0;
  state.counters["extra_MB"] = static_cast<double>(extraPeak) / 1048576.0;
  state.counters["held_MB"] = static_cast<double>(extraHeld) / 1048576.0;
  state.counters["x_voxels"] = (static_cast<double>(s.imagesHeap) + static_cast<double>(extraPeak)) / kVoxelBytes;
  state.counters["sum"] = static_cast<double>(sum);
}

// The same voxels copied slice by slice into buffers of the copy's own.
void BM_PlainCopyOfTheVoxels(benchmark::State& state) {
  Series& s = TheSeries(state.range(0) != 0);
  Builder source;
  if (!source.CreateVolume(s.series)) {
    state.SkipWithError("the volume was refused");
    return;
  }
  TI_VolData* from = source.GetVolData();
  const size_t sliceBytes = static_cast<size_t>(kSize) * kSize * 2;
  std::vector<double> ms;
  long long extraPeak = 0, sum = 0;
  for (auto _ : state) {
    const long long base = g_inUse.load();
    g_highest.store(base);
    const auto t0 = std::chrono::steady_clock::now();
    auto* copy = new TI_VolData(from->GetBox());
    std::vector<int16_t*> buffers(kSlices);
    for (int k = 0; k < kSlices; ++k) {
      buffers[static_cast<size_t>(k)] = new int16_t[sliceBytes / 2];
      std::memcpy(buffers[static_cast<size_t>(k)], from->GetSlices()[k], sliceBytes);
      copy->SetSlice(k, buffers[static_cast<size_t>(k)]);
    }
    const auto t1 = std::chrono::steady_clock::now();
    extraPeak = std::max(extraPeak, g_highest.load() - base);
    sum += Touch(copy);
    benchmark::DoNotOptimize(sum);
    delete copy;
    for (int16_t* b : buffers) delete[] b;
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  state.counters["ms"] = Median(ms);
  state.counters["voxels_MB"] = kVoxelBytes / 1048576.0;
  state.counters["extra_MB"] = static_cast<double>(extraPeak) / 1048576.0;
  // The images stay with the viewer: the copy comes on top of them.
  state.counters["x_voxels"] = (static_cast<double>(s.imagesHeap) + static_cast<double>(extraPeak)) / kVoxelBytes;
  state.counters["sum"] = static_cast<double>(sum);
}

}  // namespace

BENCHMARK(BM_BuildFromViewerImages)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PlainCopyOfTheVoxels)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_MAIN();
