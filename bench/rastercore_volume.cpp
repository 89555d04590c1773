// The volume core on a 512³ 16-bit CT-like phantom (a body cylinder with bone-like balls
// and noise): an oblique 512² plane with trilinear interpolation, a 512² maximum-
// intensity projection along an oblique direction, and shear-warp volume rendering at
// 512², with the thread count as the argument. Where VTK is available, vtkImageReslice
// does the same plane (linear interpolation, same output size) and the slab maximum over
// the same depth, on the same thread counts.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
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

// The oblique viewing rotation of every case: about x, then y, then z.
TI_Mat Rotation() { return TI_RotMat(0.35f, 0) * TI_RotMat(0.5f, 1) * TI_RotMat(0.2f, 2); }

long Checksum(const short* p, size_t n) {
  long s = 0;
  for (size_t i = 0; i < n; i += 97) s += p[i];
  return s;
}

void BM_Plane_Ours(benchmark::State& state) {
  SetThreads(state);
  TI_VolData* v = Volume();
  std::vector<short> out(kOut * kOut);
  TI_MPR m;
  m.m_pVolData = v;
  m.m_VolBox = *v->GetBox();
  m.m_matPlane = TI_TransMat(-256.0f, -256.0f, -256.0f) * Rotation();
  TI_PhysBox pb(kOut, kOut, 1.0f);
  pb.Translate(-kOut / 2.0f, -kOut / 2.0f, 0.0f);
  m.m_OutBox = TI_Box(pb, kOut, kOut, 1);
  m.m_pOut = out.data();
  m.m_fThickness = 0.0f;
  m.m_nInterpolation = 1;
  for (auto _ : state) {
    m.CalcRaster();
    benchmark::DoNotOptimize(Checksum(out.data(), out.size()));
  }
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
  for (auto _ : state) {
    mip.ProjectShear();
    mip.UnShear();
    benchmark::DoNotOptimize(Checksum(static_cast<short*>(out.data), kOut * kOut));
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MIP_Slab_Ours(benchmark::State& state) {
  SetThreads(state);
  TI_VolData* v = Volume();
  std::vector<short> out(kOut * kOut);
  TI_MPR m;
  m.m_pVolData = v;
  m.m_VolBox = *v->GetBox();
  m.m_matPlane = TI_TransMat(-256.0f, -256.0f, -256.0f) * Rotation();
  TI_PhysBox pb(kOut, kOut, 1.0f);
  pb.Translate(-kOut / 2.0f, -kOut / 2.0f, 0.0f);
  m.m_OutBox = TI_Box(pb, kOut, kOut, 1);
  m.m_pOut = out.data();
  m.m_fThickness = static_cast<float>(kN);
  m.m_bMIP = true;
  m.m_bNoInterrupt = true;
  for (auto _ : state) {
    m.CalcRaster();
    benchmark::DoNotOptimize(Checksum(out.data(), out.size()));
  }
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
  for (auto _ : state) {
    vr->ProjectShear();
    vr->UnShear();
    benchmark::DoNotOptimize(static_cast<unsigned char*>(out.data)[kOut * 3 * 200 + 600]);
  }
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

// The reslice axes of the same oblique plane through the volume's centre.
vtkNew<vtkImageReslice>* MakeReslice(vtkNew<vtkImageReslice>& r, int slabSlices, int threads) {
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
  if (slabSlices > 1) {
    r->SetSlabModeToMax();
    r->SetSlabNumberOfSlices(slabSlices);
  }
  r->SetNumberOfThreads(threads);
  return &r;
}

void BM_Plane_VTK(benchmark::State& state) {
  SetThreads(state);
  vtkNew<vtkImageReslice> r;
  MakeReslice(r, 1, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    r->Modified();
    r->Update();
    benchmark::DoNotOptimize(Checksum(static_cast<short*>(r->GetOutput()->GetScalarPointer()), kOut * kOut));
  }
}

void BM_MIP_Slab_VTK(benchmark::State& state) {
  SetThreads(state);
  vtkNew<vtkImageReslice> r;
  MakeReslice(r, kN, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    r->Modified();
    r->Update();
    benchmark::DoNotOptimize(Checksum(static_cast<short*>(r->GetOutput()->GetScalarPointer()), kOut * kOut));
  }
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
#endif

BENCHMARK_MAIN();
