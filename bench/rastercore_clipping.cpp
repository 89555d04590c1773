// Building the clipping bounds of a 512 x 512 x 512 voxel box (a ball, which runs in
// parallel, and a plane with a slab, which run on the calling thread), deriving the
// transposed bounds, and rasterising the kept region into a mask, with the thread count
// given as the argument.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstdio>
#include <memory>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_ClippingBoundsManager.h>
#include <rastercore/TI_ClippingObject.h>
#include <rastercore/TI_RealBitVol.h>

namespace {

constexpr int kSize = 512;

// A CT-like box: 0.7 mm voxels in plane, 0.8 mm slices, slightly tilted.
TI_Box Box() {
  const float pts[4][3] = {{-180, -170, -200}, {178, -165, -200}, {-185, 188, -198}, {-180, -170, 209.6f}};
  TI_PhysBox pb(pts);
  return TI_Box(pb, kSize, kSize, kSize);
}

void SetThreads(benchmark::State& state) {
  omp_set_num_threads(static_cast<int>(state.range(0)));
  state.counters["threads"] = static_cast<double>(state.range(0));
}

// The bounds manager traces every rebuild on the standard output; the benchmark's own
// report goes through std::cout, which keeps the stream it started with.
class QuietStdout {
public:
  QuietStdout() : saved_(stdout), null_(std::fopen("/dev/null", "w")) {
    if (null_) stdout = null_;
  }
  ~QuietStdout() {
    stdout = saved_;
    if (null_) std::fclose(null_);
  }

private:
  FILE* saved_;
  FILE* null_;
};

struct Scene {
  TI_ClippingObjectManager objects{true};
  std::shared_ptr<TI_ClippingSlab> slab = std::make_shared<TI_ClippingSlab>();
  TI_ClippingBoundsManager bounds;

  Scene(bool ball, bool planes) {
    auto sphere = objects.GetClippingSphere();
    sphere->SetCenter(TI_3Vec(10, -5, 0, 0));
    sphere->SetRadius(150.0f);
    sphere->SetActive(ball);
    auto plane = objects.GetClippingPlane();
    plane->SetPlane(TI_3Vec(0.2f, 0.1f, 1.0f, -40.0f));
    plane->SetActive(planes);
    slab->SetPlane(TI_3Vec(1.0f, 0.3f, 0.0f, 0.0f));
    slab->SetThickness(120.0f);
    objects.AddClippingObject(slab);
    slab->SetActive(planes);
    bounds.SetBox(Box());
    bounds.SetClippingObjectManager(&objects);
  }
};

void Rate(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSize) * kSize); }

// A full rebuild of the bounds every iteration (the ball's stamp moves each time).
void BM_SphereBounds(benchmark::State& state) {
  QuietStdout quiet;
  Scene scene(true, false);
  SetThreads(state);
  auto sphere = scene.objects.GetClippingSphere();
  for (auto _ : state) {
    sphere->Invalidate();
    benchmark::DoNotOptimize(scene.bounds.GetCBounds(true));
  }
  Rate(state);
}

void BM_PlaneAndSlabBounds(benchmark::State& state) {
  QuietStdout quiet;
  Scene scene(false, true);
  SetThreads(state);
  for (auto _ : state) {
    scene.slab->Invalidate();
    benchmark::DoNotOptimize(scene.bounds.GetCBounds(true));
  }
  Rate(state);
}

void BM_AllObjectsBounds(benchmark::State& state) {
  QuietStdout quiet;
  Scene scene(true, true);
  SetThreads(state);
  for (auto _ : state) {
    scene.slab->Invalidate();
    benchmark::DoNotOptimize(scene.bounds.GetCBounds(true));
  }
  Rate(state);
}

// Only the orientation changes: the table is derived from the other one.
void BM_TransposedBounds(benchmark::State& state) {
  QuietStdout quiet;
  Scene scene(true, true);
  SetThreads(state);
  scene.bounds.GetCBounds(true);
  scene.bounds.SetSaveMemoryMode(true);
  bool transposed = false;
  for (auto _ : state) {
    transposed = !transposed;
    scene.bounds.SetTransposed(transposed);
    benchmark::DoNotOptimize(scene.bounds.GetCBounds(true));
  }
  Rate(state);
}

// The kept region as a mask: one line query per line of the box.
void BM_ClippingMask(benchmark::State& state) {
  Scene scene(true, false);
  scene.objects.GetClippingPlane()->SetActive(true);
  SetThreads(state);
  TI_Box box = Box();
  for (auto _ : state) {
    std::unique_ptr<TI_RealBitVol> mask(scene.objects.CreateRealBitVol(&box));
    benchmark::DoNotOptimize(mask->GetSliceP(0));
  }
  Rate(state);
}

void Threads(benchmark::internal::Benchmark* b) {
  b->Arg(1);
  if (omp_get_num_procs() > 1) b->Arg(omp_get_num_procs());
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_SphereBounds)->Apply(Threads);
BENCHMARK(BM_PlaneAndSlabBounds)->Apply(Threads);
BENCHMARK(BM_AllObjectsBounds)->Apply(Threads);
BENCHMARK(BM_TransposedBounds)->Apply(Threads);
BENCHMARK(BM_ClippingMask)->Apply(Threads);

}  // namespace

BENCHMARK_MAIN();
