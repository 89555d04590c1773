// The MPR stages on a 512³ 16-bit volume of 1 mm voxels (a body cylinder with bone-like
// balls), 512² views, the thread count as the argument:
// - Quick: the quick pass of the oblique view while the plane turns (a new normal every
//   frame, as a mouse drag gives); the goal is 30 frames a second or more on 2 cores;
// - Full: the full-quality pass of the same view (goal under 150 ms);
// - Slab20: a 20 mm maximum slab on the oblique plane;
// - Curve300: the curved view along a 300-point curve through the volume.
// With VTK, vtkImageReslice computes the same plane and the same slab (linear
// interpolation, same size and spacing) beside them; VTK has no curved reformat.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <reslicer/MPR_RPL_CurveStage.h>
#include <reslicer/MPR_RPL_Stage.h>

#include <rastercore/TI_Spline.h>
#include <rastercore/TI_VolData.h>
#include <win32/diagnostics.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#if defined(KX_BENCH_VTK)
#include <vtkImageData.h>
#include <vtkImageReslice.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkSMPTools.h>
#include <vtkSmartPointer.h>
#endif

namespace {

constexpr int kN = 512, kOut = 512;

TI_VolData* Volume() {
  static TI_VolData* v = [] {
    TI_PhysBox pb(kN, kN, kN);
    TI_Box box(pb, kN, kN, kN);
    auto* vol = new TI_VolData(&box);
    vol->Allocate();
#pragma omp parallel for schedule(static)
    for (int z = 0; z < kN; ++z) {
      short* s = vol->GetSlices()[z];
      for (int y = 0; y < kN; ++y)
        for (int x = 0; x < kN; ++x) {
          const float dx = x - 255.5f, dy = y - 255.5f;
          int val = dx * dx + dy * dy < 220.0f * 220.0f ? 1064 : 24;
          for (int b = 0; b < 5; ++b) {
            const float ex = x - (120.0f + 60.0f * b), ey = y - (200.0f + 25.0f * b), ez = z - (100.0f + 70.0f * b);
            if (ex * ex + ey * ey + ez * ez < 1600.0f) val = 2200 + 100 * b;
          }
          s[static_cast<size_t>(y) * kN + x] = static_cast<short>(val + ((x * 7 + y * 13 + z * 3) % 40) - 20);
        }
    }
    vol->SetMinPixelValue(0);
    vol->SetMaxPixelValue(2700);
    return vol;
  }();
  return v;
}

// The MPR parameters trace their resets; the benchmark's report stays clean of them.
std::shared_ptr<MPR_Params> Params(float thickness, int algorithm) {
  KxSetDiagnosticHook([](const KxDiagnosticMessage&, void*) {}, nullptr);
  auto p = std::make_shared<MPR_Params>();
  p->SetRole(MPR_Role_Main);
  p->SetZoom1MMPP(1.0f);
  p->SetThickness(thickness);
  p->SetAlgorithm(algorithm);
  *p->GetRefPoint() = TI_3Vec(256.0f, 256.0f, 256.0f);
  return p;
}

TI_3Vec Normal(float turn) {
  TI_3Vec n(std::sin(0.5f + turn) * std::cos(0.35f), std::sin(0.35f), std::cos(0.5f + turn) * std::cos(0.35f));
  return n / n.Abs();
}

void Planar(benchmark::State& state, int quality, float thickness, int algorithm, bool turning) {
  omp_set_num_threads(static_cast<int>(state.range(0)));
  MPR_RPL_Stage stage;
  stage.SetVolData(Volume());
  auto p = Params(thickness, algorithm);
  stage.SetParams(p);
  std::vector<short> out(kOut * kOut);
  int frame = 0;
  for (auto _ : state) {
    *p->GetNormal() = Normal(turning ? 0.01f * static_cast<float>(frame++ % 100) : 0.0f);
    stage.Reslice(0, out.data(), kOut, kOut, quality);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["threads"] = static_cast<double>(state.range(0));
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Quick_Turning(benchmark::State& s) { Planar(s, 0, -0.001f, MPR_Algorithm_Average, true); }
void BM_Full(benchmark::State& s) { Planar(s, 1, -0.001f, MPR_Algorithm_Average, false); }
void BM_Slab20_MIP(benchmark::State& s) { Planar(s, 1, 20.0f, MPR_Algorithm_MIP, false); }

void BM_Curve300(benchmark::State& state) {
  omp_set_num_threads(static_cast<int>(state.range(0)));
  MPR_RPL_CurveStage stage;
  stage.SetVolData(Volume());
  auto p = Params(0.0f, MPR_Algorithm_Average);
  auto curve = std::make_shared<TI_Spline>();
  for (int k = 0; k < 300; ++k) {
    const float a = 3.0f * static_cast<float>(k) / 299.0f;
    curve->AddVertex(256.0f + 150.0f * std::cos(a), 256.0f + 150.0f * std::sin(a), 150.0f + 0.7f * static_cast<float>(k));
  }
  curve->SetNormal(TI_3Vec(0, 0, 1));
  curve->Update();
  p->SetCurve(curve);
  stage.SetParams(p);
  std::vector<short> out(kOut * kOut);
  for (auto _ : state) {
    stage.ResliceCurve(0, out.data(), kOut, kOut, 1);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["threads"] = static_cast<double>(state.range(0));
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
    for (int z = 0; z < kN; ++z)
      std::memcpy(dst + static_cast<size_t>(z) * kN * kN, Volume()->GetSlices()[z], sizeof(short) * kN * kN);
    return im;
  }();
  return img;
}

// The same plane as the stage's: its axes, the reference point on the centre pixel.
void VtkPlane(benchmark::State& state, int slabSamples, bool turning) {
  const int threads = static_cast<int>(state.range(0));
  auto p = Params(-0.001f, MPR_Algorithm_Average);
  vtkNew<vtkImageReslice> r;
  r->SetInputData(VtkVolume());
  r->SetInterpolationModeToLinear();
  r->SetOutputDimensionality(2);
  r->SetOutputSpacing(1.0, 1.0, 1.0);
  r->SetOutputOrigin(-kOut / 2.0, -kOut / 2.0, 0.0);
  r->SetOutputExtent(0, kOut - 1, 0, kOut - 1, 0, 0);
  if (slabSamples > 0) {
    r->SetSlabModeToMax();
    r->SetSlabNumberOfSlices(slabSamples);
  }
  vtkSMPTools::Initialize(threads);
  r->SetNumberOfThreads(threads);
  int frame = 0;
  for (auto _ : state) {
    *p->GetNormal() = Normal(turning ? 0.01f * static_cast<float>(frame++ % 100) : 0.0f);
    TI_3Vec x, y, n;
    MPR_RPL_Stage::PlaneAxes(*p, &x, &y, &n);
    vtkNew<vtkMatrix4x4> axes;
    const TI_3Vec* cols[3] = {&x, &y, &n};
    for (int c = 0; c < 3; ++c) {
      axes->SetElement(0, c, cols[c]->x);
      axes->SetElement(1, c, cols[c]->y);
      axes->SetElement(2, c, cols[c]->z);
    }
    for (int i = 0; i < 3; ++i) axes->SetElement(i, 3, 256.0);
    r->SetResliceAxes(axes);
    r->Update();
    benchmark::DoNotOptimize(r->GetOutput()->GetScalarPointer());
  }
  state.counters["threads"] = threads;
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Plane_Turning_VTK(benchmark::State& s) { VtkPlane(s, 0, true); }
// 21 samples 1 mm apart: the 20 mm slab.
void BM_Slab20_MIP_VTK(benchmark::State& s) { VtkPlane(s, 21, false); }

#endif

}  // namespace

BENCHMARK(BM_Quick_Turning)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Full)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Slab20_MIP)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Curve300)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
#if defined(KX_BENCH_VTK)
BENCHMARK(BM_Plane_Turning_VTK)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Slab20_MIP_VTK)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

BENCHMARK_MAIN();
