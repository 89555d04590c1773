// The main view under the mouse: how long a windowing mouse move takes until the image
// window shows the new window (pydicom's uncompressed CT, four cells), and how many cine
// images a second the view shows when asked for 25. The application starts once, in
// folders of its own, on the offscreen platform; input goes through the real input path.
#include <koltoxu/CinePlayer.h>
#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/VARNViewerView.h>
#include <koltoxu/ViewerMessages.h>

#include <viewer/CParametresImage.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <viewer/ViewerContext.h>

#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>
#include <win32/messagebox.h>
#include <win32/registry.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

CVARNViewerApp g_app;

struct Started {
  kxtest::TempDir dir{"kx-bench-view-input"};
  CMainFrame* frame = nullptr;
  CVARNViewerView* view = nullptr;
  bool ok = false;
  std::string said, why;  // the start's message boxes; why it did not start

  Started() {
    for (const char* f : {"program", "data", "registry", "runtime", "xdg"}) fs::create_directories(dir.File(f));
    ::chmod(dir.File("runtime").c_str(), 0700);
    ::setenv("KX_REGISTRY_DIR", dir.File("registry").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", dir.File("runtime").c_str(), 1);
    ::setenv("XDG_DATA_HOME", dir.File("xdg").c_str(), 1);
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnworks\\VARNViewer", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &key, nullptr);
    const auto text = [&](const char* name, const std::string& value) {
      RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>(value.size() + 1));
    };
    text("Exe Path", dir.File("program"));
    text("ProgramData", dir.File("data"));
    text("DictionariesPath", KX_LANGUAGES_DIR);
    text("Embedded DB datadir", dir.File("data/db"));
    RegCloseKey(key);
    // A start that fails says why in a message box: its text names the failure.
    KxSetMessageBoxHandler([this](HWND, LPCSTR body, LPCSTR, UINT) {
      said += std::string(said.empty() ? "" : "; ") + (body ? body : "");
      return IDOK;
    });
    if (!g_app.InitInstance()) {
      why = "the application did not start" + (said.empty() ? std::string() : ": " + said);
      return;
    }
    kxtest::PumpMessages();
    frame = g_app.GetMainFrame();
    kxtest::SetPumpFilter([](MSG& m) { return g_app.PreTranslateMessage(&m) != FALSE; });
    ok = frame != nullptr;
    if (!ok) why = "the application started without its main window";
  }

  // The CT four times in one series, all loaded, on a 2 x 2 grid. The CT is one the
  // program decodes (uncompressed): a file it refuses would be shown as the error image
  // and the figures would measure that picture instead of the CT.
  bool OpenSeries() {
    const std::string file = kxtest::PydicomTestFiles() + "/CT_small.dcm";
    CVARNViewerDoc* doc = frame->GetViewerDocument();
    if (!doc || !doc->OpenFile(file)) return false;
    kxtest::PumpMessages();
    view = dynamic_cast<CVARNViewerView*>(frame->GetSplitter().GetPane(0, 0));
    if (!view) return false;
    frame->SetActiveView(view);
    CVARNSerie* serie = view->GetCurrentSerie();
    if (!serie) return false;
    for (int i = 1; i < 4; ++i) serie->AddImagesFromFile(file);
    serie->SetImageCount(4);
    const bool loaded = kxtest::PumpUntil(
        [&] {
          if (serie->GetLoadedCount() < 4) serie->StartDownload(0, true, viewer::FORMAT_OWN);
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
          return serie->GetLoadedCount() == 4;
        },
        300000);  // a loaded machine loads slowly: wait rather than give up
    if (!loaded || !view->SetLayout(2, 2)) return false;
    view->OnFirstPage();
    view->UpdateAllCases();
    kxtest::PumpMessages();
    for (int i = 0; i < 4; ++i) {
      CViewerImage* image = serie->GetImage(i);
      if (!image || image->IsErrorImage()) {
        why = "the CT was shown as the error image: the program did not decode it";
        return false;
      }
    }
    return view->GetActiveImage(true) != nullptr;
  }
};

Started& App() {
  static Started* started = [] {
    auto* s = new Started;
    if (s->ok && !s->OpenSeries()) {
      s->ok = false;
      if (s->why.empty()) s->why = "the CT series did not open and load (four images within five minutes)";
    }
    return s;
  }();
  return *started;
}

POINT CellCentre(CVARNViewerView* view) {
  RECT r;
  view->GetActiveCase()->GetWindowRect(&r);
  ::ScreenToClient(view->m_hWnd, reinterpret_cast<POINT*>(&r.left));
  ::ScreenToClient(view->m_hWnd, reinterpret_cast<POINT*>(&r.right));
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// One iteration: one mouse move of a windowing drag (back and forth by 6 and 4 pixels), up to the image window repainted
// with the new window (the view repaints the active cell before the move returns).
void BM_WindowingMoveToRepaint(benchmark::State& state) {
  Started& app = App();
  if (!app.ok) {
    state.SkipWithError(app.why.c_str());
    return;
  }
  CVARNViewerView* view = app.view;
  g_app.SetInteractionMode(2);
  const POINT a = CellCentre(view);
  kxtest::MouseMove(view->m_hWnd, a);
  kxtest::MousePress(view->m_hWnd, a);
  CParametresImage* display = view->GetActiveParametresImage();
  int step = 0;
  long applied = 0;
  for (auto _ : state) {
    const POINT p{a.x + (step % 2 == 0 ? 6 : 0), a.y + (step % 2 == 0 ? 4 : 0)};
    const int before = display ? display->GetWindowingStamp() : 0;
    kxtest::MouseMove(view->m_hWnd, p);
    if (display && display->GetWindowingStamp() != before) ++applied;
    ++step;
  }
  kxtest::MouseRelease(view->m_hWnd, a);
  g_app.SetInteractionMode(0);
  state.counters["windowings_applied"] = static_cast<double>(applied);
  state.counters["goal_ms"] = 16;
}
BENCHMARK(BM_WindowingMoveToRepaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

// The cine at 25 images a second for two seconds: images shown per second, against 25.
void BM_CineRateSustained(benchmark::State& state) {
  Started& app = App();
  if (!app.ok) {
    state.SkipWithError(app.why.c_str());
    return;
  }
  CVARNViewerView* view = app.view;
  const int asked = static_cast<int>(state.range(0));
  for (auto _ : state) {
    view->Cine().SetLoop(true);
    view->SetCineFrameRate(asked);
    const int shown = view->Cine().GetTicksHandled(), dropped = view->Cine().GetTicksDropped();
    view->SetCine(1);
    const auto start = std::chrono::steady_clock::now();
    kxtest::PumpUntil([] { return false; }, 2000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    view->SetCine(0);
    state.counters["images_per_s"] = (view->Cine().GetTicksHandled() - shown) / seconds;
    state.counters["dropped_per_s"] = (view->Cine().GetTicksDropped() - dropped) / seconds;
    state.counters["asked_per_s"] = asked;
  }
}
BENCHMARK(BM_CineRateSustained)->Arg(12)->Arg(25)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (CMainFrame* frame = g_app.GetMainFrame(); frame && frame->m_hWnd) frame->SendMessage(WM_CLOSE, 0, 0);
  g_app.ExitInstance();
  return 0;
}
