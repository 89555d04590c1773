// The window layer's frame rate and message latency. A top-level frame holds four
// 512 × 512 child views in a 2 × 2 grid; every frame each view is invalidated, paints a
// 512 × 512 picture (a blit from a memory bitmap, plus a moving bar so that every frame
// differs) in WM_PAINT through BeginPaint/EndPaint, and the frame's Qt widget composes and
// shows the result (a synchronous repaint). Runs on the Qt platform of the environment
// (xcb under Xvfb: `xvfb-run -s "-screen 0 1280x1100x24" bench/bench_platform_user_frame`).
// The second benchmark measures the time from a worker thread's PostMessage to the
// handler on the GUI thread that waits for it in GetMessage (inside Qt's event processing).
#include "UserInternal.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr int kView = 512;
HDC g_picture = nullptr;
int g_frame = 0;
uint64_t g_checksum = 0;

LRESULT ViewProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    BitBlt(dc, 0, 0, kView, kView, g_picture, 0, 0, SRCCOPY);
    RECT bar{(g_frame * 7) % kView, 0, (g_frame * 7) % kView + 16, kView};
    FillRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(h, &ps);
    return 0;
  }
  if (m == WM_ERASEBKGND) return 1;
  return DefWindowProcA(h, m, w, l);
}

struct Frame {
  HWND frame = nullptr;
  HWND views[4] = {};
  HBITMAP pictureBmp = nullptr;
  Frame() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ViewProc;
    wc.lpszClassName = "BenchView";
    RegisterClassA(&wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "BenchFrame";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
    RegisterClassA(&wc);
    RECT r{0, 0, 2 * kView + 4, 2 * kView + 4};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    frame = CreateWindowA("BenchFrame", "Four views", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, r.right - r.left,
                          r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < 4; ++i)
      views[i] = CreateWindowA("BenchView", "", WS_CHILD | WS_VISIBLE, (i % 2) * (kView + 4), (i / 2) * (kView + 4), kView,
                               kView, frame, nullptr, nullptr, nullptr);
    // The picture: a grey ramp with a grid, as a CT image shown in a view.
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kView, -kView, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    pictureBmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* px = static_cast<uint32_t*>(bits);
    for (int y = 0; y < kView; ++y)
      for (int x = 0; x < kView; ++x) {
        const uint32_t g = ((x + y) / 4) & 0xFF;
        px[y * kView + x] = (x % 64 == 0 || y % 64 == 0) ? 0x00FF00u : (g << 16 | g << 8 | g);
      }
    g_picture = CreateCompatibleDC(nullptr);
    SelectObject(g_picture, pictureBmp);
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    Pump();
  }
  ~Frame() {
    DestroyWindow(frame);
    Pump();
    DeleteDC(g_picture);
    DeleteObject(pictureBmp);
  }
  static void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  }
};

void BM_FourViewsRepaintedPerFrame(benchmark::State& state) {
  Frame f;
  QWidget* view = kxuser::ViewOf(f.frame);
  for (auto _ : state) {
    ++g_frame;
    for (HWND v : f.views) InvalidateRect(v, nullptr, FALSE);
    Frame::Pump();           // four WM_PAINT through our queue and handlers
    if (view) view->repaint();  // composed and shown by the frame's widget
    g_checksum += kxuser::SurfaceImage(f.views[g_frame % 4]).pixel(256, 256);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["checksum"] = static_cast<double>(g_checksum % 1000);
  state.SetLabel(QGuiApplication::platformName().toStdString());
}
BENCHMARK(BM_FourViewsRepaintedPerFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WorkerPostToHandler(benchmark::State& state) {
  static std::atomic<int64_t> latencyNs{0};
  static std::atomic<bool> handled{false};
  WNDCLASSA wc{};
  wc.lpszClassName = "BenchPost";
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER + 1) {
      const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
      latencyNs = now - static_cast<int64_t>(w);
      handled = true;
      return 0;
    }
    return DefWindowProcA(h, m, w, l);
  };
  RegisterClassA(&wc);
  HWND target = CreateWindowA("BenchPost", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  std::atomic<int> go{0};
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    int seen = 0;
    while (!stop) {
      if (go.load() == seen) {
        std::this_thread::yield();
        continue;
      }
      seen = go.load();
      // Give the GUI thread time to fall asleep in GetMessage.
      const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
      while (std::chrono::steady_clock::now() < until) std::this_thread::yield();
      PostMessageA(target, WM_USER + 1, static_cast<WPARAM>(std::chrono::steady_clock::now().time_since_epoch().count()), 0);
    }
  });
  for (auto _ : state) {
    handled = false;
    ++go;
    MSG m;
    while (!handled && GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
    state.SetIterationTime(static_cast<double>(latencyNs.load()) * 1e-9);
  }
  stop = true;
  worker.join();
  DestroyWindow(target);
}
BENCHMARK(BM_WorkerPostToHandler)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  kxuser::EnsureApplication();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
