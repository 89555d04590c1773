// Frames per second of the two screen devices on the same machine: a 1024 x 1024 16-bit
// image, windowed anew every frame (the window alternates between two settings), with a
// measuring line, drawn on a 1024 x 1024 window. The OpenGL device uploads the 10-bit
// window output as an integer texture, shows it through the pseudo-grey table and swaps;
// the GDI device copies the 8-bit output into its bitmap, draws the line and blits it on
// the window's context. The OpenGL device is taken as on a 10-bit NVIDIA workstation
// (Mesa stands in for the board). Needs an X server with GLX:
//   QT_QPA_PLATFORM=xcb xvfb-run -s "-screen 0 1280x1100x24" build/bench/bench_hwcanvas_device
#include <hwcanvas/COGL_Device.h>
#include <hwcanvas/COGL_ViewAdapters.h>

#include <widgetkit/ZRMFC_GAFactory.h>
#include <widgetkit/ZRMFC_ScreenDevice.h>

#include <foundation/InstanceSelector.h>
#include <mfc/CDC.h>
#include <shapekit/GE_Line.h>
#include <shapekit/GE_Manager.h>
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>
#include <stagechain/RPL_Windowing.h>
#include <testsupport/WindowDriver.h>
#include <user/window.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace {

constexpr int kSize = 1024;

class NVidiaDevice : public COGL_Device {
 public:
  static FWK::GDevice* create() { return new NVidiaDevice(); }
  void InitializeAdapter() override {
    delete m_adapter;
    m_adapter = new COGL_NVidiaViewAdapter();
  }
};

class NamedSelector : public FWK::InstanceSelector<std::string> {
 public:
  explicit NamedSelector(std::string name) : m_name(std::move(name)) {}
  void Init([[maybe_unused]] int count, ...) override {}
  std::string Select() override { return m_name; }

 private:
  std::string m_name;
};

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ERASEBKGND) return 1;
  return DefWindowProcA(h, m, w, l);
}

// A shown top-level window with a child of its own native window, and its context.
struct Window {
  HWND top = nullptr, child = nullptr;
  HDC dc = nullptr;
  CDC cdc;
  Window() {
    static bool registered = false;
    if (!registered) {
      WNDCLASSA wc{};
      wc.lpfnWndProc = Proc;
      wc.lpszClassName = "BenchGLTop";
      RegisterClassA(&wc);
      wc.style = CS_OWNDC;
      wc.lpszClassName = "BenchGLChild";
      RegisterClassA(&wc);
      registered = true;
    }
    top = CreateWindowExA(0, "BenchGLTop", "devices", WS_POPUP, 0, 0, kSize, kSize, nullptr, nullptr, nullptr, nullptr);
    child = CreateWindowExA(0, "BenchGLChild", "", WS_CHILD | WS_VISIBLE, 0, 0, kSize, kSize, top, nullptr, nullptr,
                            nullptr);
    ShowWindow(top, SW_SHOWNORMAL);
    UpdateWindow(top);
    kxtest::PumpMessages();
    dc = GetDC(child);
    cdc.Attach(dc);
  }
  ~Window() {
    cdc.Detach();
    ReleaseDC(child, dc);
    DestroyWindow(top);
    kxtest::PumpMessages();
  }
};

// A smooth 12-bit picture with fine detail, so that every window setting changes it all.
const TI_Raster& Image() {
  static TI_Raster image = [] {
    TI_Raster r;
    r.width = kSize;
    r.height = kSize;
    r.bitsPerPixel = 16;
    r.Allocate();
    for (int y = 0; y < kSize; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(r.data) + static_cast<size_t>(y) * r.GetLineBytes());
      for (int x = 0; x < kSize; ++x)
        row[x] = static_cast<uint16_t>(2048 + 1500 * std::sin(x * 0.013) * std::cos(y * 0.017) + ((x * 7 + y * 13) % 97));
    }
    return r;
  }();
  return image;
}

void Frames(benchmark::State& state, const char* deviceName, int bits) {
  FWK::GDeviceFactory& devices = FWK::GDeviceFactoryFacade::GetDeviceFactory();
  if (!devices.IsRegistered("MFC_SCREENDEVICE")) devices.Register("MFC_SCREENDEVICE", &ZRMFC_ScreenDevice::create);
  if (!devices.IsRegistered("BENCH_NVIDIA")) devices.Register("BENCH_NVIDIA", &NVidiaDevice::create);
  Window window;
  if (!window.dc) {
    state.SkipWithError("no window");
    return;
  }
  TI_Raster image = Image();
  image.ownsData = false;
  RPL_Pipeline pipeline;
  auto* src = new RPL_2DSource(nullptr);
  auto* windowing = new RPL_Windowing(src);
  auto* ge = new RPL_GE(windowing);
  auto* blt = new RPL_Blt(ge);
  pipeline.AddAllPreviousStages(blt, nullptr);
  src->SetOutRaster(0, &image);
  windowing->SetYInversion(true);
  TI_Raster out;
  out.width = kSize;
  out.height = kSize;
  out.bitsPerPixel = bits;
  out.RoundWidth();
  pipeline.SetOutputRaster(&out);
  pipeline.SetOutputDC(&window.cdc);
  ZRMFC_GAFactory factory;
  ge->SetGraphics(&factory);
  auto manager = std::make_shared<GE_Manager>();
  auto* line = new GE_Line(manager->GetContainer(), GE_MODE_LINE);
  line->InitStatic(TI_3Vec(100.0f, 100.0f, 0.0f, 0.0f), TI_3Vec(900.0f, 700.0f, 0.0f, 0.0f));
  manager->AddElement(line);
  ge->SetGEMs(manager, nullptr, nullptr, nullptr);
  NamedSelector selector(deviceName);
  pipeline.SetDeviceSelector(&selector);
  FWK::GDevice* device = pipeline.GetOutputDevice();
  auto* ogl = dynamic_cast<COGL_Device*>(device);

  int frame = 0;
  for (auto _ : state) {
    const bool even = (frame++ % 2) == 0;
    windowing->SetFrom(even ? 500 : 800);
    windowing->SetTo(even ? 3500 : 3000);
    if (ogl) ogl->InvalidateBackImage();  // the displayed image changed, as the viewer says
    pipeline.Render(false);
  }
  if (ogl && ogl->GetGDIFallbackCount() > 0) {
    state.SkipWithError("the OpenGL device fell back to GDI (no GLX here?)");
    return;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel(device ? device->GClassName() : "no device");
}

void BM_OpenGLDevice(benchmark::State& state) { Frames(state, "BENCH_NVIDIA", 10); }
void BM_GDIDevice(benchmark::State& state) { Frames(state, "MFC_SCREENDEVICE", 8); }

BENCHMARK(BM_OpenGLDevice)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GDIDevice)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
