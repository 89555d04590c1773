// The main view on a 300-slice 512 x 512 CT series (dump2dcm, 16-bit slices) in a folder that
// a served series link file names: the application runs in this process (offscreen, fresh
// settings), the study link file is opened as the document, and the benchmark reports
//   - open_to_first_paint_ms: from the open command to the first cell showing its image,
//     seen on the cells' pixels,
//   - all_loaded_ms: from the open command until every image is loaded,
//   - peak_vs_pixels: growth of the peak resident memory over the open, against the pixel data,
//   - paging_images_per_s: images painted per second while the 2 x 2 grid scrolls one image at
//     a time through the series (each step ends when the four cells show their new images).
#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/VARNViewerView.h>

#include <viewer/CGWnd.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>

#include <settings/LayoutPresets.h>
#include <settings/ServerSettings.h>

#include <testsupport/CtSeries.h>
#include <testsupport/HttpServer.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>
#include <win32/messagebox.h>
#include <win32/registry.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

CVARNViewerApp g_app;
constexpr int kSlices = 300;

long PeakKiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// Handles one queued message; false when the queue is empty.
bool PumpOne() {
  MSG m{};
  if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) return false;
  TranslateMessage(&m);
  DispatchMessageA(&m);
  return true;
}

// Looks at `done` after every message: while the workers post a message per image the
// queue is never empty, and a pump that drains it first would see the first painted image
// only once the whole series is loaded.
bool PumpUntil(const std::function<bool()>& done, int seconds = 300) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    if (!PumpOne()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// Whether a window's client area shows anything but black and its frame.
bool Painted(HWND hwnd) {
  int lit = 0;
  for (uint32_t p : kxtest::ClientPixels(hwnd)) lit += ((p >> 16) & 255) > 60 ? 1 : 0;
  return lit > 1000;
}

void BM_MainViewOn300SliceSeries(benchmark::State& state) {
  static kxtest::TempDir dir("kx-bench-main-view");
  for (const char* f : {"program", "data", "registry", "runtime", "xdg"}) fs::create_directories(dir.File(f));
  ::chmod(dir.File("runtime").c_str(), 0700);
  ::setenv("KX_REGISTRY_DIR", dir.File("registry").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", dir.File("runtime").c_str(), 1);
  ::setenv("XDG_DATA_HOME", dir.File("xdg").c_str(), 1);
  HKEY key = nullptr;
  RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnworks\\VARNViewer", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                  nullptr);
  const auto text = [&](const char* name, const std::string& value) {
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
  };
  text("Exe Path", dir.File("program"));
  text("ProgramData", dir.File("data"));
  text("DictionariesPath", KX_LANGUAGES_DIR);
  text("Embedded DB datadir", dir.File("data/db"));
  RegCloseKey(key);
  // A start that fails says why in a message box: its text names the failure. The start
  // itself waits for what it needs (the settings server, its folders) however slow the
  // machine; it gives up only when another process holds them.
  std::string said;
  const auto previous = KxSetMessageBoxHandler([&said](HWND, LPCSTR body, LPCSTR, UINT) {
    said += std::string(said.empty() ? "" : "; ") + (body ? body : "");
    return IDOK;
  });
  const bool started = g_app.InitInstance() != FALSE;
  KxSetMessageBoxHandler(previous);
  if (!started) {
    state.SkipWithError(("the application did not start" + (said.empty() ? std::string() : ": " + said)).c_str());
    return;
  }
  kxtest::PumpMessages();
  CMainFrame* frame = g_app.GetMainFrame();
  CVARNViewerDoc* doc = frame ? frame->GetViewerDocument() : nullptr;
  if (!doc) {
    state.SkipWithError("no document");
    return;
  }

  // The series, its folder and the served link file.
  const std::string folder = dir.File("patients/sub");
  const auto files = kxtest::WriteCtSeries(folder, kSlices, 512);
  if (static_cast<int>(files.size()) != kSlices) {
    state.SkipWithError("dump2dcm failed");
    return;
  }
  std::string link = "[GENERAL]\nSeriesInstanceUID=1.2.826.0.1.3680043.9.7433.5.1001\nLocalPatientsFolder=" +
                     dir.File("patients") + "\nSP=/sub\n[SERIE]\nType=DICOM_NATIF\n";
  for (int i = 0; i < kSlices; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "ct%03d", i);
    link += "[" + std::to_string(i) + "]\nUID=" + name + "\nSDN=" + std::to_string(fs::file_size(files[i])) + "\n";
    fs::rename(files[i], folder + "/" + name + ".dicom");
  }
  kxtest::HttpServer::Answer answer;
  answer.body = link;
  kxtest::HttpServer server({{"/kolt4/link_image_php.php?user_ID=7&key=K3y&action=serie&type=1&serie_code=21", answer}},
                            dir.Path());
  const std::string address = "127.0.0.1:" + std::to_string(server.Port());
  RemoteServerSettings row;
  row.description = row.address = address;
  row.connectionMode = "Local";
  row.maxDownloadThreads = 2;
  DbInsertRemoteServer(row);
  DbSetLastImageLayout(2, 2);
  const std::string study = dir.File("study.lnk");
  std::ofstream(study) << "[GENERAL]\nCU=7\nClef=K3y\nPN=BENCH\nSN=" << address
                       << "\nSSL=0\n[SERIE]\nCTI=1\n[ERREUR]\nStatus=Valide\n[STUDY]\nCOUNT=1\n[STUDY0]\n"
                          "StudyInstanceUID=1.2.826.0.1.3680043.9.7433.5.1000\nSTUDY=55\nNbSe=1\nMod0=CT\nN0=21\nNbIm0="
                       << kSlices << "\nDICOM0=1\n";

  for (auto _ : state) {
    const long peakBefore = PeakKiB();
    const auto start = std::chrono::steady_clock::now();
    doc->OpenFile(study);
    CVARNViewerView* view = nullptr;
    const bool painted = PumpUntil([&] {
      view = dynamic_cast<CVARNViewerView*>(frame->GetSplitter().GetPane(0, 0));
      if (!view || !view->GetCurrentSerie()) return false;
      for (int i = 0; i < view->GetCaseCount(); ++i)
        if (CViewerImage* image = view->GetCaseImage(i); image && image->IsAvailable() && Painted(view->GetCase(i)->GetWnd()->m_hWnd))
          return true;
      return false;
    });
    const auto firstPaint = std::chrono::steady_clock::now();
    CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr;
    if (!painted || !serie) {
      state.SkipWithError("the first image was not painted");
      return;
    }
    PumpUntil([&] {
      if (serie->GetLoadedCount() < kSlices && serie->GetWorkerCount() > 0 &&
          serie->GetExitedWorkers() == serie->GetWorkerCount())
        serie->StartDownload(0, true, viewer::FORMAT_OWN);
      return serie->GetLoadedCount() == kSlices;
    });
    const auto loaded = std::chrono::steady_clock::now();
    const long peakAfter = PeakKiB();

    // Paging: one image at a time as the arrow key moves the page; the view refreshes its
    // cells itself, and each step ends when every cell has drawn its new image.
    view->SetLayout(2, 2);
    view->OnFirstPage();
    kxtest::PumpMessages();
    int steps = 0, stale = 0;
    const auto pageStart = std::chrono::steady_clock::now();
    while (steps < kSlices - 4) {
      view->ScrollForwardOneImage();
      kxtest::PumpMessages();
      for (int i = 0; i < view->GetCaseCount(); ++i)
        stale += view->GetCase(i)->GetLastImage() != view->GetCaseImage(i) ? 1 : 0;
      ++steps;
    }
    const auto pageEnd = std::chrono::steady_clock::now();
    if (stale > 0) {
      state.SkipWithError("a cell did not show its image after a paging step");
      return;
    }

    const auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    state.counters["open_to_first_paint_ms"] = ms(start, firstPaint);
    state.counters["all_loaded_ms"] = ms(start, loaded);
    state.counters["peak_vs_pixels"] =
        static_cast<double>(peakAfter - peakBefore) * 1024.0 / (static_cast<double>(kSlices) * 512 * 512 * 2);
    state.counters["paging_images_per_s"] = 4.0 * steps / (ms(pageStart, pageEnd) / 1000.0);
    state.SetIterationTime(ms(start, loaded) / 1000.0);
    doc->StopAllDownloads();
    doc->RemoveAllExamens();
    kxtest::PumpMessages();
  }
  if (CMainFrame* f = g_app.GetMainFrame(); f && f->m_hWnd) f->SendMessage(WM_CLOSE, 0, 0);
  kxtest::PumpMessages();
  g_app.ExitInstance();
}
BENCHMARK(BM_MainViewOn300SliceSeries)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
