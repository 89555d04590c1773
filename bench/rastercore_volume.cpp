// The volume core on a 512³ 16-bit CT-like phantom (a body cylinder with bone-like balls
// and noise): an oblique 512² plane with trilinear interpolation, a 512² maximum-
// intensity projection along an oblique direction, and shear-warp volume rendering at
// 512², with the thread count as the argument. Where VTK is available, vtkImageReslice
// does the same plane (linear interpolation, same output size) and the slab maximum over
// the same depth with the same number of samples, on the same thread counts, plus a slab
// maximum over the shear-warp maximum's depth.
// Every row reports "cpu": process CPU time over wall time while it ran, so a row
// labelled with a thread count shows how many threads really worked (about 1 on one
// thread; idle OpenMP workers spinning briefly count as busy).
#include <benchmark/benchmark.h>
#include <omp.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <rastercore/TI_MIP.h>
#include <rastercore/TI_MPR.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_VolData.h>
#include <rastercore/TI_VolR.h>
#include <rastercore/TI_VolRLUT.h>

#if defined(KX_BENCH_VTK)
#include <vtkImageData.h>
#include <vtkImageReslice.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkSMPTools.h>
#include <vtkSmartPointer.h>
#endif

namespace {

constexpr int kN = 512;
constexpr int kOut = 512;

// The phantom, built once: 1 mm voxels, values as stored CT numbers + 1024.
TI_VolData* Volume() {
  static TI_VolData* v = [] {
    TI_PhysBox pb(kN, kN, kN);
    TI_Box box(pb, kN, kN, kN);
    TI_VolData* vol = new TI_VolData(&box);
    vol->Allocate();
#pragma omp parallel for schedule(static)
    for (int z = 0; z < kN; ++z) {
      std::mt19937 rng(static_cast<unsigned>(z));
      short* s = vol->GetSlices()[z];
      for (int y = 0; y < kN; ++y)
        for (int x = 0; x < kN; ++x) {
          const float dx = x - 255.5f, dy = y - 255.5f;
          int v = 24;  // air
          if (dx * dx + dy * dy < 220.0f * 220.0f) v = 1064;  // soft tissue
          for (int b = 0; b < 5; ++b) {
            const float cx = 120.0f + 60.0f * b, cy = 200.0f + 25.0f * b, cz = 100.0f + 70.0f * b;
            const float ex = x - cx, ey = y - cy, ez = z - cz;
            if (ex * ex + ey * ey + ez * ez < 40.0f * 40.0f) v = 2200 + 100 * b;  // bone
          }
          s[static_cast<size_t>(y) * kN + x] = static_cast<short>(v + static_cast<int>(rng() % 40) - 20);
        }
    }
    vol->SetMinPixelValue(0);
    vol->SetMaxPixelValue(2700);
    vol->SetRescaleIntercept(-1024.0f);
    return vol;
  }();
  return v;
}

// The clipping-bounds manager inside every projector traces its construction on the
// standard output; the benchmark's own report goes through std::cout, which keeps the
// stream it started with.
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

void SetThreads(benchmark::State& state) {
  omp_set_num_threads(static_cast<int>(state.range(0)));
  state.counters["threads"] = static_cast<double>(state.range(0));
}

double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// Process CPU time over wall time across the timed loop of a row.
class CpuMeter {
public:
  CpuMeter() : cpu0_(ProcessCpuSeconds()), wall0_(Now()) {}
  void Report(benchmark::State& state) const {
    const double wall = Now() - wall0_;
    if (wall > 0.0) state.counters["cpu"] = (ProcessCpuSeconds() - cpu0_) / wall;
  }

private:
  static double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
  }
  double cpu0_, wall0_;
};

// The oblique viewing rotation of every case: about x, then y, then z.
TI_Mat Rotation() { return TI_RotMat(0.35f, 0) * TI_RotMat(0.5f, 1) * TI_RotMat(0.2f, 2); }

long Checksum(const short* p, size_t n) {
  long s = 0;
  for (size_t i = 0; i < n; i += 97) s += p[i];
  return s;
}

// The oblique plane through the volume's centre, a single trilinear slice or the slab
// maximum over the volume's depth.
void SetUpSlice(TI_MPR& m, short* out, bool slab) {
  TI_VolData* v = Volume();
  m.m_pVolData = v;
  m.m_VolBox = *v->GetBox();
  m.m_matPlane = TI_TransMat(-256.0f, -256.0f, -256.0f) * Rotation();
  TI_PhysBox pb(kOut, kOut, 1.0f);
  pb.Translate(-kOut / 2.0f, -kOut / 2.0f, 0.0f);
  m.m_OutBox = TI_Box(pb, kOut, kOut, 1);
  m.m_pOut = out;
  m.m_nInterpolation = 1;
  m.m_fThickness = slab ? static_cast<float>(kN) : 0.0f;
  m.m_bMIP = slab;
  m.m_bNoInterrupt = true;
}

void BM_Plane_Ours(benchmark::State& state) {
  SetThreads(state);
  std::vector<short> out(kOut * kOut);
  TI_MPR m;
  SetUpSlice(m, out.data(), false);
  CpuMeter meter;
  for (auto _ : state) {
    m.CalcRaster();
    benchmark::DoNotOptimize(Checksum(out.data(), out.size()));
  }
  meter.Report(state);
}

void BM_MIP_ShearWarp_Ours(benchmark::State& state) {
  SetThreads(state);
  TI_VolData* v = Volume();
  TI_Raster out;
  out.bitsPerPixel = 16;
  out.width = kOut;
  out.height = kOut;
  out.RoundWidth();
  out.Allocate();
  float zoom = 1.7f;  // the volume's projection fills the 512² frame
  QuietStdout quiet;
  TI_MIP mip;
  mip.SetVolData(v);
  mip.m_vShift[0] = mip.m_vShift[1] = mip.m_vShift[2] = -256.0f;
  mip.m_pOutRaster = &out;
  mip.m_pZoom = &zoom;
  TI_Mat r = Rotation();
  mip.CalcTransFromRot(r);
  state.counters["samples"] = mip.m_ShearBox.GetZ();  // one per slice along the principal axis
  CpuMeter meter;
  for (auto _ : state) {
    mip.ProjectShear();
    mip.UnShear();
    benchmark::DoNotOptimize(Checksum(static_cast<short*>(out.data), kOut * kOut));
  }
  meter.Report(state);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MIP_Slab_Ours(benchmark::State& state) {
  SetThreads(state);
  std::vector<short> out(kOut * kOut);
  TI_MPR m;
  SetUpSlice(m, out.data(), true);
  TI_3Vec step;
  state.counters["samples"] = 2 * m.CalcZVec(&step) + 1;
  CpuMeter meter;
  for (auto _ : state) {
    m.CalcRaster();
    benchmark::DoNotOptimize(Checksum(out.data(), out.size()));
  }
  meter.Report(state);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_VR_ShearWarp_Ours(benchmark::State& state) {
  SetThreads(state);
  TI_VolData* v = Volume();
  TI_Raster out;
  out.bitsPerPixel = 24;
  out.interleaved = true;
  out.width = kOut;
  out.height = kOut;
  out.RoundWidth();
  out.Allocate();
  float zoom = 1.7f;
  QuietStdout quiet;
  TI_VolR* vr = new TI_VolR;
  vr->SetVolData(v);
  vr->m_vShift[0] = vr->m_vShift[1] = vr->m_vShift[2] = -256.0f;
  vr->m_pOutRaster = &out;
  vr->m_pZoom = &zoom;
  vr->m_iDefaultCenter = 2100;  // the built-in ramp: bone opaque, soft tissue clear
  vr->m_iDefaultWidth = 400;
  TI_Mat r = Rotation();
  vr->CalcTransFromRot(r);
  CpuMeter meter;
  for (auto _ : state) {
    vr->ProjectShear();
    vr->UnShear();
    benchmark::DoNotOptimize(static_cast<unsigned char*>(out.data)[kOut * 3 * 200 + 600]);
  }
  meter.Report(state);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // The renderer owns the volume it is given; the shared phantom stays.
  vr->m_pVolData = nullptr;
  vr->SetVolData(nullptr);
  delete vr;
}

#if defined(KX_BENCH_VTK)

vtkSmartPointer<vtkImageData> VtkVolume() {
  static vtkSmartPointer<vtkImageData> img = [] {
    auto im = vtkSmartPointer<vtkImageData>::New();
    im->SetDimensions(kN, kN, kN);
    im->SetSpacing(1.0, 1.0, 1.0);
    im->SetOrigin(0.5, 0.5, 0.5);  // voxel centres, as our boxes place them
    im->AllocateScalars(VTK_SHORT, 1);
    short* dst = static_cast<short*>(im->GetScalarPointer());
    TI_VolData* v = Volume();
    for (int z = 0; z < kN; ++z)
      std::memcpy(dst + static_cast<size_t>(z) * kN * kN, v->GetSlices()[z], sizeof(short) * kN * kN);
    return im;
  }();
  return img;
}

// The slab of our maximum row: its sample count and the spacing of its samples along
// the plane normal (one voxel along the volume axis closest to the normal).
struct SlabSampling {
  int samples;
  double spacing;
};

SlabSampling OurSlab() {
  TI_MPR m;
  SetUpSlice(m, nullptr, true);
  TI_3Vec step;
  const int half = m.CalcZVec(&step);
  return {2 * half + 1, static_cast<double>(step.Abs())};
}

// The reslice axes of the same oblique plane through the volume's centre. VTK's rows run
// on the row's thread count both ways VTK can thread (its SMP tools and its own threader).
// slabSamples 0: a single slice; otherwise the slab maximum of that many samples at our
// slab's spacing.
vtkNew<vtkImageReslice>* MakeReslice(vtkNew<vtkImageReslice>& r, int slabSamples, int threads) {
  const TI_Mat R = Rotation().Inv();  // plane to physical directions
  vtkNew<vtkMatrix4x4> axes;
  for (int i = 0; i < 3; ++i) {
    axes->SetElement(i, 0, R.m[0 + i]);
    axes->SetElement(i, 1, R.m[4 + i]);
    axes->SetElement(i, 2, R.m[8 + i]);
    axes->SetElement(i, 3, 256.0);
  }
  r->SetInputData(VtkVolume());
  r->SetResliceAxes(axes);
  r->SetInterpolationModeToLinear();
  r->SetOutputDimensionality(2);
  r->SetOutputSpacing(1.0, 1.0, 1.0);
  r->SetOutputOrigin(-kOut / 2.0 + 0.5, -kOut / 2.0 + 0.5, 0.0);
  r->SetOutputExtent(0, kOut - 1, 0, kOut - 1, 0, 0);
  if (slabSamples > 0) {
    r->SetSlabModeToMax();
    r->SetSlabNumberOfSlices(slabSamples);
    r->SetSlabSliceSpacingFraction(OurSlab().spacing);
  }
  vtkSMPTools::Initialize(threads);
  r->SetNumberOfThreads(threads);
  return &r;
}

void VtkCounters(benchmark::State& state, vtkNew<vtkImageReslice>& r) {
  state.counters["vtk_smp"] = r->GetEnableSMP() ? 1.0 : 0.0;
  state.counters["vtk_smp_threads"] = vtkSMPTools::GetEstimatedNumberOfThreads();
}

// VTK's image against ours over the pixels ours computed (the phantom is never 0 inside,
// our background is 0): the largest and the mean absolute difference, in stored units.
void CompareWithOurs(benchmark::State& state, vtkImageReslice* r, bool slab) {
  std::vector<short> ours(kOut * kOut);
  TI_MPR m;
  SetUpSlice(m, ours.data(), slab);
  m.CalcRaster();
  const short* theirs = static_cast<const short*>(r->GetOutput()->GetScalarPointer());
  int worst = 0;
  double sum = 0.0;
  long n = 0;
  for (size_t i = 0; i < ours.size(); ++i) {
    if (ours[i] == 0) continue;
    const int d = std::abs(ours[i] - theirs[i]);
    worst = std::max(worst, d);
    sum += d;
    ++n;
  }
  state.counters["max_diff"] = worst;
  state.counters["mean_diff"] = n ? sum / static_cast<double>(n) : 0.0;
}

void BM_Plane_VTK(benchmark::State& state) {
  SetThreads(state);
  vtkNew<vtkImageReslice> r;
  MakeReslice(r, 0, static_cast<int>(state.range(0)));
  VtkCounters(state, r);
  CpuMeter meter;
  for (auto _ : state) {
    r->Modified();
    r->Update();
    benchmark::DoNotOptimize(Checksum(static_cast<short*>(r->GetOutput()->GetScalarPointer()), kOut * kOut));
  }
  meter.Report(state);
  CompareWithOurs(state, r, false);
}

void BM_MIP_Slab_VTK(benchmark::State& state) {
  SetThreads(state);
  vtkNew<vtkImageReslice> r;
  // The same depth and the same samples along the normal as our slab maximum.
  MakeReslice(r, OurSlab().samples, static_cast<int>(state.range(0)));
  VtkCounters(state, r);
  state.counters["samples"] = r->GetSlabNumberOfSlices();
  CpuMeter meter;
  for (auto _ : state) {
    r->Modified();
    r->Update();
    benchmark::DoNotOptimize(Checksum(static_cast<short*>(r->GetOutput()->GetScalarPointer()), kOut * kOut));
  }
  meter.Report(state);
  CompareWithOurs(state, r, true);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The depth of the shear-warp maximum: one sample per volume slice along the axis
// closest to the view (512 samples at our slab's spacing, the view of every row), the
// whole volume along the central ray.
void BM_MIP_FullDepth_VTK(benchmark::State& state) {
  SetThreads(state);
  vtkNew<vtkImageReslice> r;
  MakeReslice(r, kN, static_cast<int>(state.range(0)));
  VtkCounters(state, r);
  state.counters["samples"] = r->GetSlabNumberOfSlices();
  CpuMeter meter;
  for (auto _ : state) {
    r->Modified();
    r->Update();
    benchmark::DoNotOptimize(Checksum(static_cast<short*>(r->GetOutput()->GetScalarPointer()), kOut * kOut));
  }
  meter.Report(state);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

#endif

int AllThreads() { return omp_get_num_procs(); }

}  // namespace

BENCHMARK(BM_Plane_Ours)->Arg(1)->Arg(AllThreads())->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MIP_ShearWarp_Ours)->Arg(1)->Arg(AllThreads())->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MIP_Slab_Ours)->Arg(1)->Arg(AllThreads())->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VR_ShearWarp_Ours)->Arg(1)->Arg(AllThreads())->Unit(benchmark::kMillisecond)->UseRealTime();
#if defined(KX_BENCH_VTK)
BENCHMARK(BM_Plane_VTK)->Arg(1)->Arg(AllThreads())->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MIP_Slab_VTK)->Arg(1)->Arg(AllThreads())->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MIP_FullDepth_VTK)->Arg(1)->Arg(AllThreads())->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

BENCHMARK_MAIN();
