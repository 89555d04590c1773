// Rotating the 3D view by dragging, on the 300-slice 512 x 512 CT phantom of the test
// support (0.977 mm pixels, 1 mm slices): every iteration is one drag step (4 pixels to
// the right and 1 down, 2 and 0.5 degrees) followed by the picture of that step on a
// 512 x 512 output, at quick quality (what the view shows while the mouse moves) and at
// full quality (what the background pass finishes after it), for the maximum projection,
// the average projection and the volume rendering with the bone preset, on one thread and
// on two. Beside them, the volume core's own shear-warp maximum projection and volume
// rendering of the same volume at the same output size (the rows of the existing
// volume-core benchmark), without the view's drag and windowing around them. And the
// whole of it in the workspace's 3D window itself (BM_WindowDrag): the 3D layout built by
// the 3D factory in a window of the screen, its 512 x 512 view dragged by the left button
// through the real input path, each step timed until the window has painted its quick
// picture (the full pass starting behind it as the mouse stops, as in the workspace).
// "fps" is frames per second; "cpu" the process CPU time over wall time.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include <mfcui/CWnd.h>
#include <testsupport/Layout3D.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>
#include <tissue3d/DDD_Applier.h>
#include <tissue3d/DDD_GrpManager.h>
#include <tissue3d/DDD_Window.h>
#include <tissue3d/DDD_WndManager.h>
#include <viewgrid/Dsp_LayoutParser.h>
#include <viewgrid/Dsp_RootManager.h>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_MIP.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_VolData.h>
#include <rastercore/TI_VolR.h>
#include <testsupport/CtSeries.h>
#include <tissue3d/DDD_Renderer.h>
#include <tissue3d/DDD_ViewRotation.h>

namespace {

constexpr int kSize = 512, kSlices = 300, kOut = 512;

TI_VolData* Volume() {
  static TI_VolData* v = [] {
    const float pixel = 500.0f / kSize;
    TI_PhysBox pb(kSize * pixel, kSize * pixel, static_cast<float>(kSlices));
    pb.Translate(-250.0f, -250.0f, 0.0f);
    TI_Box box(pb, kSize, kSize, kSlices);
    auto* vol = new TI_VolData(&box);
    vol->Allocate();
#pragma omp parallel for schedule(static)
    for (int k = 0; k < kSlices; ++k) {
      const std::vector<uint16_t> px = kxtest::CtPhantomSlice(k, kSize);
      std::copy(px.begin(), px.end(), vol->GetSlices()[k]);
    }
    vol->SetMinPixelValue(0);
    vol->SetMaxPixelValue(4095);
    vol->SetRescaleSlope(1.0f);
    vol->SetRescaleIntercept(-1024.0f);
    return vol;
  }();
  return v;
}

// The projectors' clipping-bounds managers trace their construction on the standard
// output; the report keeps the stream it started with.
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

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

TI_Raster Output(int bits) {
  TI_Raster r;
  r.bitsPerPixel = bits;
  r.interleaved = bits == 24;
  r.isSigned = bits == 16;
  r.width = kOut;
  r.height = kOut;
  r.RoundWidth();
  r.Allocate();
  return r;
}

void Finish(benchmark::State& state, double cpu0, double wall0) {
  const double wall = Now() - wall0;
  if (wall > 0.0) state.counters["cpu"] = (CpuSeconds() - cpu0) / wall;
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["threads"] = static_cast<double>(state.range(0));
}

// range(0): threads; range(1): the projection; range(2): 1 quick, 0 full.
void BM_DragRotate(benchmark::State& state) {
  omp_set_num_threads(static_cast<int>(state.range(0)));
  const auto projection = static_cast<DDD_Projection>(state.range(1));
  const bool quick = state.range(2) != 0;
  QuietStdout quiet;
  DDD_Renderer renderer;
  renderer.SetVolume(Volume());
  renderer.SetProjection(projection);
  renderer.SetPreset(DDD_PRESET_BONE);
  DDD_View view;
  if (projection == DDD_PROJ_VOLR) DDD_Renderer::GetPresetWindow(DDD_PRESET_BONE, view.centre, view.width);
  TI_Raster out = Output(24);
  renderer.Render(view, quick, &out);  // the reduced volume is made once per volume
  const double cpu0 = CpuSeconds(), wall0 = Now();
  for (auto _ : state) {
    view.axes = DDD_RotateView(view.axes, 4 * DDD_kDegreesPerPixel, 1 * DDD_kDegreesPerPixel);
    renderer.Render(view, quick, &out);
    benchmark::DoNotOptimize(static_cast<unsigned char*>(out.data)[kOut * 3 * 256 + 700]);
  }
  Finish(state, cpu0, wall0);
}

// The volume core's rows on the same volume: a fixed oblique view, nothing around it.
TI_Mat CoreRotation() { return TI_RotMat(0.35f, 0) * TI_RotMat(0.5f, 1) * TI_RotMat(0.2f, 2); }

void BM_Core_MIP(benchmark::State& state) {
  omp_set_num_threads(static_cast<int>(state.range(0)));
  TI_VolData* v = Volume();
  TI_Raster out = Output(16);
  float zoom = 1.7f;
  QuietStdout quiet;
  TI_MIP mip;
  mip.SetVolData(v);
  const TI_3Vec c = v->GetBox()->GetCenter();
  mip.m_vShift[0] = -c.x;
  mip.m_vShift[1] = -c.y;
  mip.m_vShift[2] = -c.z;
  mip.m_pOutRaster = &out;
  mip.m_pZoom = &zoom;
  TI_Mat r = CoreRotation();
  mip.CalcTransFromRot(r);
  const double cpu0 = CpuSeconds(), wall0 = Now();
  for (auto _ : state) {
    mip.ProjectShear();
    mip.UnShear();
    benchmark::DoNotOptimize(static_cast<short*>(out.data)[kOut * 256 + 256]);
  }
  Finish(state, cpu0, wall0);
}

void BM_Core_VR(benchmark::State& state) {
  omp_set_num_threads(static_cast<int>(state.range(0)));
  TI_VolData* v = Volume();
  TI_Raster out = Output(24);
  float zoom = 1.7f;
  QuietStdout quiet;
  auto* vr = new TI_VolR;
  vr->SetVolData(v);
  const TI_3Vec c = v->GetBox()->GetCenter();
  vr->m_vShift[0] = -c.x;
  vr->m_vShift[1] = -c.y;
  vr->m_vShift[2] = -c.z;
  vr->m_pOutRaster = &out;
  vr->m_pZoom = &zoom;
  vr->m_iDefaultCenter = 1424;  // the built-in ramp: bone opaque, soft tissue clear
  vr->m_iDefaultWidth = 400;
  TI_Mat r = CoreRotation();
  vr->CalcTransFromRot(r);
  const double cpu0 = CpuSeconds(), wall0 = Now();
  for (auto _ : state) {
    vr->ProjectShear();
    vr->UnShear();
    benchmark::DoNotOptimize(static_cast<unsigned char*>(out.data)[kOut * 3 * 256 + 700]);
  }
  Finish(state, cpu0, wall0);
  vr->m_pVolData = nullptr;  // the phantom is shared
  delete vr;
}

// ---- the 3D window of the workspace, dragged by the mouse ------------------------------

// range(0): threads; range(1): 0 the maximum projection, 1 the volume rendering (bone).
void BM_WindowDrag(benchmark::State& state) {
  omp_set_num_threads(static_cast<int>(state.range(0)));
  const bool volr = state.range(1) != 0;
  QuietStdout quiet;
  kxtest::TempDir dir("bench-tissue3d-window");
  Dsp_LayoutParser parser;
  kxtest::TreeFactory factory;
  factory.SetFile(dir.Write("layout.txt", kxtest::kLayout3D));
  factory.SetParser(&parser);
  // The view 512 x 512: the whole host for the projection, four fifths of it for the
  // rendering beside its panel.
  const int width = volr ? kOut * 360 / 288 : kOut, height = kOut;
  CWnd host;
  if (!host.CreateEx(0, nullptr, "3D", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr)) {
    state.SkipWithError("no host window");
    return;
  }
  {
    std::shared_ptr<Dsp_Manager> tree = factory.CreateManagerStructure("Root");
    auto* root = dynamic_cast<Dsp_RootManager*>(tree.get());
    auto* group = root ? dynamic_cast<DDD_GrpManager*>(root->GetSubManager(0).get()) : nullptr;
    if (!group) {
      state.SkipWithError(factory.GetError().c_str());
      host.DestroyWindow();
      return;
    }
    root->SetCWnd(&host);
    group->SetVolData(Volume());
    root->CalculateRect(TI_Rect(0, 0, width, height));
    root->Initialize();
    DDD_WndManager* manager = group->GetWndManager(DDD_RENDERING_MIP);
    if (volr && manager->GetApplier()->ApplyFunctionality("ACTION_3D_VOLR")) manager = group->GetWndManager(DDD_RENDERING_VOLR);
    auto* window = dynamic_cast<DDD_Window*>(manager->GetWindow());
    const HWND hwnd = window->GetSafeHwnd();
    RECT client{};
    ::GetClientRect(hwnd, &client);
    // The first picture, full quality, before the drag starts.
    host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    kxtest::PumpUntil([&] { return window->IsFullPictureShown(); }, 30000);
    POINT at{client.right / 4, client.bottom / 2};
    kxtest::MouseMove(hwnd, at);
    kxtest::MousePress(hwnd, at);
    int step = 4, late = 0;
    const double cpu0 = CpuSeconds(), wall0 = Now();
    for (auto _ : state) {
      if (at.x + step > client.right * 3 / 4 || at.x + step < client.right / 4) step = -step;
      at.x += step;
      const int before = window->GetRenderCount(0);
      kxtest::MouseMove(hwnd, at, {});
      // Painted: the move handled and the window's quick picture drawn on it.
      if (!kxtest::PumpUntil([&] {
            ::UpdateWindow(hwnd);
            return window->GetRenderCount(0) > before;
          }, 5000))
        ++late;
    }
    Finish(state, cpu0, wall0);
    state.counters["client_w"] = client.right;
    state.counters["client_h"] = client.bottom;
    if (late) state.counters["late"] = late;
    kxtest::MouseRelease(hwnd, at);
    kxtest::PumpMessages();
    tree.reset();
  }
  host.DestroyWindow();
}

}  // namespace

BENCHMARK(BM_DragRotate)
    ->ArgNames({"threads", "proj", "quick"})
    ->ArgsProduct({{1, 2}, {DDD_PROJ_MIP, DDD_PROJ_SUM, DDD_PROJ_VOLR}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_WindowDrag)
    ->ArgNames({"threads", "volr"})
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Core_MIP)->ArgName("threads")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Core_VR)->ArgName("threads")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
