// Opening the post-processing workspace on the 300-slice 512 x 512 CT phantom of the test
// support, as the viewer does it: the viewer's loaded images handed over through the
// bridge, the frame created, the default layout (the three reformats and the main plane)
// built over the volume of those images, and every window of the layout painted, the
// toolbar with its button pictures as the program shows them. One
// iteration runs from the frame's creation to the moment the main plane's window shows
// the phantom (its pixels read from the window's surface); the frame is closed again
// outside the timing. Goal: under 1 s.
// Argument: how the viewer's images were loaded: 1 frame-wise through the frame cache, as the
// viewer loads a series (the program's setting), 0 as whole images. Run one argument per
// process (--benchmark_filter=.../1 or .../0): "first_ms" is the process's first opening.
// Counters: "ms" the median time to the first painted view, "first_ms" that of the first
// opening (the libraries' first use in the process); of them "frame_ms" the frame's
// creation (toolbar and menus) and "layout_ms" the layout built over the volume and shown
// with its windows painted (their quick passes; the frame's bars are painted after),
// the rest the other painting; "look_ms" the time the benchmark spent reading the main plane's
// pixels to see whether it shows the phantom, left out of "ms", and "rounds" how many
// times it read them (once a drained queue); "painted" the share of the main plane's pixels that are not
// black at that moment. Memory: "rss_before_MiB" resident before the first opening (the
// viewer's images loaded), "rss_first_close_MiB" and "rss_last_close_MiB" after the first
// and the last closing (what the openings keep), "peak_MiB" the process's peak.
// BM_DragMainPlaneLine: in the opened default layout, the main plane's line in the coronal
// window dragged by the mouse (real input: press on the line, then motion events into that
// window, as a hand gives them, each two pixels further round the reference point), each
// motion timed until its messages are handled and every window painted, when the main
// window shows its new picture (its pixels read from the window's surface, outside the
// timing). The benchmark's own time per iteration is mostly that reading. Counters: "ms" the median time from a motion to the new picture,
// "pictures_s" 1000 / ms, "p90_ms" the 90th percentile, "motions" the motions timed,
// "cpu_ms" the median processor time of the process (every thread) over the same spans.
// Beside it, where VTK 9 is available, the yardstick (BM_Yardstick_VtkFirstViews): the same
// viewer images copied into a vtkImageData and the default layout's three reformats through
// the volume's centre (512 x 512 each) resliced by vtkImageReslice on 2 threads, with no
// window, toolbar or painting: the least a program built on VTK pays for the same first
// pictures. Its argument is the viewer's loading as above.
#include <wsbridge/Ext_Configuration.h>
#include <wsbridge/Ext_ImageData.h>
#include <wsbridge/Ext_Interface.h>
#include <wsbridge/Ext_OXU_View.h>
#include <win32/cnumbers.h>

#include <advworkspace/OXU_ManagerTreeFactory.h>
#include <rastercore/TI_Multithread.h>
#include <reslicer/MPR_Export.h>
#include <reslicer/MPR_ExportDlgGeneration.h>
#include <reslicer/MPR_ExportDlgManager.h>
#include <reslicer/MPR_ExportProtocol.h>
#include <reslicer/MPR_Params.h>
#include <viewgrid/Dsp_RootManager.h>
#include <reslicer/MPR_GE.h>
#include <reslicer/MPR_Params.h>
#include <reslicer/MPR_Window.h>
#include <reslicer/MPR_WndManager.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <catalog/Dat_Data.h>
#include <domkit/CGXML.h>
#include <imagebank/CDICOMImage.h>
#include <rastercore/TI_Raster.h>
#include <mfcui/CWnd.h>
#include <testsupport/CtSeries.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>
#include <widgetkit/ZRMFC_ToolbarTypes.h>
#include <win32/diagnostics.h>
#include <win32/libraries.h>
#include <win32/messagebox.h>

#include <benchmark/benchmark.h>

#if defined(KX_BENCH_VTK)
#include "wsbridge_open_vtk.h"
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSlices = 300, kSize = 512;

// The registry values, the program's folders and the viewer's images, made once.
struct Site {
  explicit Site(bool frameWise) {
    ::setenv("KX_REGISTRY_DIR", registry.Path().c_str(), 1);
    KxSetDiagnosticHook([](const KxDiagnosticMessage&, void*) {}, nullptr);
    KxSetMessageBoxHandler([this](HWND, LPCSTR text, LPCSTR, UINT) {
      messages.push_back(text);
      return IDOK;
    });
    XML::CGXML::initXmlAPI();
    // As the program starts: picture buttons on, the button images' library loaded.
    ZRMFC_ImageButtonSwitch::NEWBUTTON = true;
    if (!::LoadLibraryA("artpack.dll")) {
      std::fprintf(stderr, "wsbridge_open: the button images' library did not load\n");
      std::exit(1);
    }
    Ext_Configuration::WriteRegistryString(Ext_Configuration::kProgramKey, "Exe Path", site.Path());
    Ext_Configuration::WriteRegistryString(Ext_Configuration::kProgramKey, "ProgramData", site.Path());
    Ext_Configuration::WriteSetting("ExtDisplayLayoutFor1Study", "");
    const OXU_BuiltInLayouts layouts;
    site.Write("config/OxuLayouts.xml", kxtest::TempDir::Read(layouts.File()));
    site.Write("config/OxuLayouts.xsd", kxtest::TempDir::Read(layouts.SchemaFile()));
    site.Write("Languages/LangEN.xml", kxtest::TempDir::Read(std::string(KX_SOURCE_DIR) + "/widgetkit/toolbars/LangEN.xml"));
    const std::vector<std::string> files = kxtest::WriteCtSeries(series.Path(), kSlices, kSize);
    CDICOMImage::SetNewMultiFrame(frameWise);
    for (const std::string& file : files) {
      auto image = std::make_unique<CDICOMImage>();
      if (!image->o_bLoadDICOM(file.c_str(), frameWise)) break;
      images.push_back(std::move(image));
    }
    if (images.size() != static_cast<size_t>(kSlices)) {
      std::fprintf(stderr, "wsbridge_open: the CT series could not be written or loaded\n");
      std::exit(1);
    }
  }
  // The patient / study / series tree the viewer hands over (the workspace takes it).
  Dat_PatientData* Patient() {
    auto* patient = new Dat_PatientData(nullptr);
    auto* study = new Dat_StudyData(patient);
    patient->AddData(study);
    auto* s = new Dat_SeriesData(study);
    study->AddData(s);
    for (auto& image : images) s->AddData(new Ext_ImageData(image.get(), s));
    return patient;
  }
  kxtest::TempDir registry{"bench-wsbridge-registry"};
  kxtest::TempDir site{"bench-wsbridge-site"};
  kxtest::TempDir series{"bench-wsbridge-series"};
  std::vector<std::unique_ptr<CDICOMImage>> images;
  std::vector<std::string> messages;
};

// The folders of the sites, removed when the process ends (the sites themselves are never
// destroyed): each run left its 150 MB series behind.
std::vector<std::string>& SiteFolders() {
  static auto* folders = new std::vector<std::string>;
  return *folders;
}
void RemoveSiteFolders() {
  for (const std::string& folder : SiteFolders()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
}

Site& TheSite(bool frameWise) {
  // Made on first use and kept to the end: the images outlive every frame.
  static Site* sites[2] = {nullptr, nullptr};
  Site*& s = sites[frameWise ? 1 : 0];
  if (!s) {
    s = new Site(frameWise);
    if (SiteFolders().empty()) std::atexit(RemoveSiteFolders);
    for (const kxtest::TempDir* dir : {&s->registry, &s->site, &s->series}) SiteFolders().push_back(dir->Path());
  }
  return *s;
}

// The window of the caller, which the frame tells that it closes; it takes the files an
// export hands to the film composer (their paths, removed at the session's end).
class Caller : public CWnd {
 public:
  std::vector<std::string> filmed;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == MPR_kAddFileToFilmComposer) {
      filmed.push_back(*reinterpret_cast<const std::string*>(wParam));
      return 0;
    }
    if (message >= 1324 && message <= 1387) return 0;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

Ext_OXU_View* ViewOf(Ext_Interface& entry) {
  CWnd* frame = entry.getWnd();
  return frame ? dynamic_cast<Ext_OXU_View*>(static_cast<CFrameWnd*>(frame)->GetActiveView()) : nullptr;
}

// The largest child window of the view: the layout's main plane.
HWND MainWindow(HWND view) {
  HWND best = nullptr;
  long bestArea = 0;
  for (HWND child = ::GetWindow(view, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT r{};
    ::GetClientRect(child, &r);
    const long area = static_cast<long>(r.right) * r.bottom;
    if (area > bestArea) {
      bestArea = area;
      best = child;
    }
  }
  return best;
}

double NonBlackShare(HWND hwnd) {
  const std::vector<uint32_t> px = kxtest::ClientPixels(hwnd);
  if (px.empty()) return 0.0;
  const auto lit = std::count_if(px.begin(), px.end(), [](uint32_t p) {
    return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) > 60;
  });
  return static_cast<double>(lit) / static_cast<double>(px.size());
}

// A line of /proc/self/status ("VmRSS:", "VmHWM:") in MiB.
double StatusMiB(const char* key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return KxAtofC(line.c_str() + std::strlen(key)) / 1024.0;
  return 0.0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// The opening's median per argument, for the yardstick's row of the same run to be printed
// beside it with the ratio.
std::map<int64_t, double>& OpeningMedians() {
  static std::map<int64_t, double> medians;
  return medians;
}

void BM_OpenToFirstPaintedView(benchmark::State& state) {
  Site& site = TheSite(state.range(0) != 0);
  Caller caller;
  if (!caller.CreateEx(0, nullptr, "caller", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr)) {
    state.SkipWithError("no caller window");
    return;
  }
  std::vector<double> ms, frameMs, layoutMs, closedMiB, lookMs, roundCount;
  double painted = 0.0;
  bool saved = false;
  const double beforeMiB = StatusMiB("VmRSS:");
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    Ext_Interface entry;
    const bool created = entry.CreateFrame(DM_MAIN_MONITOR, site.site.File("Languages/LangEN.xml"), false);
    const auto tCreated = std::chrono::steady_clock::now();
    if (!created || !entry.Show(site.Patient())) {
      state.SkipWithError(site.messages.empty() ? "the workspace did not open" : site.messages.back().c_str());
      break;
    }
    entry.SetCallerWindow(caller.GetSafeHwnd());
    const auto tShown = std::chrono::steady_clock::now();
    Ext_OXU_View* view = ViewOf(entry);
    HWND main = view ? MainWindow(view->GetSafeHwnd()) : nullptr;
    if (!main) {
      state.SkipWithError("the layout has no window");
      entry.Close();
      break;
    }
    // The first painted view: every pending message handled and every window painted,
    // until the main plane shows the phantom.
    // The look at the main plane's pixels (a copy of its whole surface) is the benchmark's
    // own work, not the opening's: its time is left out.
    const auto limit = t0 + std::chrono::seconds(20);
    double share = 0.0, looking = 0.0;
    int rounds = 0;
    while (std::chrono::steady_clock::now() < limit) {
      kxtest::PumpMessages();
      ::UpdateWindow(entry.getWnd()->GetSafeHwnd());
      const auto look = std::chrono::steady_clock::now();
      share = NonBlackShare(main);
      looking += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - look).count();
      ++rounds;
      if (share > 0.05) break;
    }
    const auto t1 = std::chrono::steady_clock::now() - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                           std::chrono::duration<double, std::milli>(looking));
    lookMs.push_back(looking);
    roundCount.push_back(rounds);
    if (share <= 0.05) {
      state.SkipWithError("the main plane never showed the phantom");
      entry.Close();
      break;
    }
    painted = share;
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    frameMs.push_back(std::chrono::duration<double, std::milli>(tCreated - t0).count());
    layoutMs.push_back(std::chrono::duration<double, std::milli>(tShown - tCreated).count());
    state.PauseTiming();
    if (!saved) {
      kxtest::SaveWindowPng(entry.getWnd()->GetSafeHwnd(), KX_BINARY_DIR "/test-output", "bench_wsbridge_open_first_view");
      saved = true;
    }
    entry.Close();
    kxtest::PumpMessages();
    closedMiB.push_back(StatusMiB("VmRSS:"));
    state.ResumeTiming();
  }
  caller.DestroyWindow();
  // What an opening keeps once its workspace is closed: resident memory before the first
  // opening, after the first close and after the last, and the process's peak.
  state.counters["rss_before_MiB"] = beforeMiB;
  if (!closedMiB.empty()) {
    state.counters["rss_first_close_MiB"] = closedMiB.front();
    state.counters["rss_last_close_MiB"] = closedMiB.back();
  }
  state.counters["peak_MiB"] = StatusMiB("VmHWM:");
  state.counters["ms"] = Median(ms);
  if (!ms.empty()) state.counters["first_ms"] = ms.front();
  OpeningMedians()[state.range(0)] = Median(ms);
  if (!frameMs.empty()) state.counters["first_frame_ms"] = frameMs.front();
  if (!layoutMs.empty()) state.counters["first_layout_ms"] = layoutMs.front();
  state.counters["frame_ms"] = Median(frameMs);
  state.counters["layout_ms"] = Median(layoutMs);
  state.counters["painted"] = painted;
  state.counters["look_ms"] = Median(lookMs);
  state.counters["rounds"] = Median(roundCount);
  state.counters["slices"] = kSlices;
}


// The MPR window manager of a view's child window of that orientation (reference windows)
// or role (the main plane).
MPR_WndManager* ManagerOf(HWND view, int orientation, int role) {
  for (HWND child = ::GetWindow(view, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    auto* window = dynamic_cast<MPR_Window*>(CWnd::FromHandlePermanent(child));
    auto* manager = window ? dynamic_cast<MPR_WndManager*>(window->GetWndManager()) : nullptr;
    if (!manager) continue;
    if (role >= 0 ? manager->GetRole() == role : manager->GetOrientation() == orientation) return manager;
  }
  return nullptr;
}

// The client point of an image point of a window (the elements' raster sits inside a
// two-pixel border).
POINT ClientOf(MPR_WndManager& w, TI_3Vec image) {
  image *= w.GetMPRWindow()->GetGEM()->GetContainer()->GetI2SMat();
  return POINT{static_cast<LONG>(std::lround(image.x)) + 2, static_cast<LONG>(std::lround(image.y)) + 2};
}

// Every message handled and every window painted.
void Settle(Ext_Interface& entry, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    kxtest::PumpMessages();
    ::UpdateWindow(entry.getWnd()->GetSafeHwnd());
  }
}

void BM_DragMainPlaneLine(benchmark::State& state) {
  Site& site = TheSite(true);
  Caller caller;
  if (!caller.CreateEx(0, nullptr, "caller", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr)) {
    state.SkipWithError("no caller window");
    return;
  }
  Ext_Interface entry;
  if (!entry.CreateFrame(DM_MAIN_MONITOR, site.site.File("Languages/LangEN.xml"), false) || !entry.Show(site.Patient())) {
    state.SkipWithError("the workspace did not open");
    caller.DestroyWindow();
    return;
  }
  entry.SetCallerWindow(caller.GetSafeHwnd());
  Ext_OXU_View* view = ViewOf(entry);
  HWND viewHwnd = view ? view->GetSafeHwnd() : nullptr;
  MPR_WndManager* coronal = viewHwnd ? ManagerOf(viewHwnd, MPR_OrientationCoronal, -1) : nullptr;
  MPR_WndManager* main = viewHwnd ? ManagerOf(viewHwnd, 0, MPR_Role_Main) : nullptr;
  if (!coronal || !main) {
    state.SkipWithError("the layout has no coronal or main window");
    entry.Close();
    caller.DestroyWindow();
    return;
  }
  Settle(entry, 1500);
  HWND hwnd = coronal->GetMPRWindow()->GetSafeHwnd();
  HWND mainHwnd = main->GetMPRWindow()->GetSafeHwnd();
  // The main plane's line crosses the coronal window through the reference point: pressed
  // 60 pixels right of it, then turned round it two pixels a motion, up and down again.
  const POINT c = ClientOf(*coronal, coronal->GetMPRParams()->GetRefPoint()->Vec());
  const int radius = 60;
  POINT at{c.x + radius, c.y};
  kxtest::MouseMove(hwnd, at);
  kxtest::MousePress(hwnd, at);
  Settle(entry, 200);
  std::vector<double> ms, cpuMs;
  int step = 0, missed = 0;
  std::vector<uint32_t> before = kxtest::ClientPixels(mainHwnd);
  for (auto _ : state) {
    // 40 motions up, 40 down: within plus or minus about 35 degrees.
    const int k = step % 80 < 40 ? step % 80 : 80 - step % 80;
    ++step;
    at = POINT{c.x + radius, c.y - 2 * k};
    // The motion's time runs until the queue is drained and every window painted; the
    // look at the main window's pixels that tells whether its picture is new is not counted
    // (a copy of the whole window surface, about as dear as a picture).
    double spent = 0.0, processor = 0.0;
    auto t0 = std::chrono::steady_clock::now();
    std::clock_t c0 = std::clock();
    kxtest::MouseMove(hwnd, at, {});
    bool shown = false;
    for (int round = 0; !shown && round < 200; ++round) {
      kxtest::PumpMessages();
      ::UpdateWindow(entry.getWnd()->GetSafeHwnd());
      spent += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      processor += 1000.0 * static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
      std::vector<uint32_t> now = kxtest::ClientPixels(mainHwnd);
      shown = now != before;
      if (shown) before = std::move(now);
      t0 = std::chrono::steady_clock::now();
      c0 = std::clock();
    }
    if (!shown) {
      ++missed;
      continue;
    }
    ms.push_back(spent);
    cpuMs.push_back(processor);
  }
  kxtest::MouseRelease(hwnd, at);
  Settle(entry, 200);
  kxtest::SaveWindowPng(entry.getWnd()->GetSafeHwnd(), KX_BINARY_DIR "/test-output", "bench_wsbridge_drag_main_line");
  entry.Close();
  kxtest::PumpMessages();
  caller.DestroyWindow();
  if (ms.empty()) {
    state.SkipWithError("no motion showed a new picture");
    return;
  }
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  state.counters["ms"] = median;
  state.counters["pictures_s"] = median > 0 ? 1000.0 / median : 0.0;
  state.counters["p90_ms"] = sorted[std::min(sorted.size() - 1, sorted.size() * 9 / 10)];
  state.counters["motions"] = static_cast<double>(ms.size());
  state.counters["cpu_ms"] = Median(cpuMs);
  state.counters["missed"] = missed;
  KxPrintfC("dragging the main plane's line: %.1f ms a motion, %.0f pictures a second (%s 60)\n", median,
              median > 0 ? 1000.0 / median : 0.0, median > 0 && 1000.0 / median >= 60 ? "at or above" : "below");
}

// A whole workspace session on the 300-slice series, one step after the other in one
// process, as a user goes through it: the workspace opened on its default layout, the 2 x 2
// MPR layout, the MPR + 3D MIP layout, the 3D volume rendering layout, the export layout with three exports to the film
// composer (a parallel stack of 100 thin planes, a radial fan of 90 planes, a parallel stack
// of 60 slabs 5 mm thick, MIP), the vessel analysis layout, and the close. A row per step:
// the resident memory once the step has ended and the peak during the step (the
// process's peak reset before each step through /proc/self/clear_refs), the resident memory
// split into anonymous pages (the heap, stacks), mapped files (libraries, fonts) and shared
// memory (the X shared surfaces). Counters: the
// viewer's resident memory before the session, the session's peak, the resident memory
// after the close, and the goal (the viewer's memory plus twice the volume's voxels).
// Not timed: the rows are memory. Run in a process of its own (--benchmark_filter=
// WorkspaceSession/1 or /0): after other benchmarks its viewer row holds what they kept.
void WriteClearRefs() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
}

struct StepRow {
  std::string step;
  double rss, peak, anon, file, shmem;
};

// Handles messages and paints until the views have drawn (no background pass left).
void SettleFor(Ext_Interface& entry, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    kxtest::PumpMessages();
    if (entry.getWnd()) ::UpdateWindow(entry.getWnd()->GetSafeHwnd());
  }
}

void BM_WorkspaceSession(benchmark::State& state) {
  Site& site = TheSite(state.range(0) != 0);
  Caller caller;
  if (!caller.CreateEx(0, nullptr, "caller", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr)) {
    state.SkipWithError("no caller window");
    return;
  }
  std::vector<StepRow> rows;
  double sessionPeak = 0.0;
  int session = 0;
  auto row = [&](const char* step) {
    const double peak = StatusMiB("VmHWM:");
    sessionPeak = std::max(sessionPeak, peak);
    rows.push_back({std::to_string(session) + ". " + step, StatusMiB("VmRSS:"), peak, StatusMiB("RssAnon:"),
                    StatusMiB("RssFile:"), StatusMiB("RssShmem:")});
    WriteClearRefs();
  };
  const double viewerMiB = StatusMiB("VmRSS:");
  double volumeMiB = 0.0;
  for (auto& image : site.images) volumeMiB += image->GetWidth() * static_cast<double>(image->GetHeight()) * 2.0;
  volumeMiB /= 1024.0 * 1024.0;
  std::vector<std::unique_ptr<MPR_ExportProtocol>> protocols;
  std::vector<std::filesystem::path> folders;
  std::string failure;
  for (auto _ : state) {
    ++session;
    WriteClearRefs();
    row("viewer (images loaded)");
    {
      Ext_Interface entry;
      if (!entry.CreateFrame(DM_MAIN_MONITOR, site.site.File("Languages/LangEN.xml"), false) ||
          !entry.Show(site.Patient())) {
        failure = site.messages.empty() ? "the workspace did not open" : site.messages.back();
        break;
      }
      entry.SetCallerWindow(caller.GetSafeHwnd());
      Ext_OXU_View* view = ViewOf(entry);
      SettleFor(entry, 3000);
      row("open, default layout painted");
      view->SendMessage(WM_COMMAND, 32773, 0);
      SettleFor(entry, 3000);
      row("MPR 2 x 2");
      view->SendMessage(WM_COMMAND, 32801, 0);
      SettleFor(entry, 4000);
      row("MPR + 3D MIP");
      view->SendMessage(WM_COMMAND, 32803, 0);
      SettleFor(entry, 4000);
      row("3D volume rendering");
      if (!view->SelectLayout("MPR_Export_Root")) {
        failure = "the export layout did not build: ";
        failure += view->GetLayoutError();
        entry.Close();
        break;
      }
      SettleFor(entry, 3000);
      row("export layout");
      std::string type = "Stack_Dialog";
      auto* dialog = view->GetRootManager()
                         ? dynamic_cast<MPR_ExportDlgManager*>(view->GetRootManager()->SeekSubManagerByType(&type))
                         : nullptr;
      if (!dialog) {
        failure = "the export layout has no export dialog";
        entry.Close();
        break;
      }
      dialog->SetMainWindow(&caller);
      struct Export {
        const char* step;
        bool radial;
        unsigned int count;
        float thickness;
      };
      const Export exports[] = {{"export 1: parallel, 100 thin planes", false, 100, 0.0f},
                                {"export 2: radial, 90 planes", true, 90, 0.0f},
                                {"export 3: parallel, 60 slabs of 5 mm MIP", false, 60, 5.0f}};
      for (const Export& e : exports) {
        std::unique_ptr<MPR_ExportProtocol> p;
        if (e.radial)
          p = std::make_unique<MPR_ExportRadialProtocol>();
        else
          p = std::make_unique<MPR_ExportParallelProtocol>();
        p->SetAddRefImage(false);
        p->SetMesureExtremValue(e.radial ? -89.0f : -60.0f, 0);
        p->SetMesureExtremValue(e.radial ? 89.0f : 60.0f, 1);
        p->SetNbSlices(e.count);
        p->SetSliceThickness(e.thickness);
        p->SetProjectionMode(1);
        TI_Multithread().StopBackgroundWait(0);
        dialog->GetMPRParams()->SetExportProtocol(p.get());
        protocols.push_back(std::move(p));
        std::string error;
        if (!dialog->Export("bench", false, true, &error)) {
          failure = std::string(e.step) + ": " + error;
          break;
        }
        folders.push_back(dialog->GetJob()->Generation().Folder());
        while (dialog->GetJob()->IsRunning()) kxtest::PumpMessages();
        dialog->GetJob()->Wait();
        SettleFor(entry, 1000);
        row(e.step);
      }
      if (!failure.empty()) {
        entry.Close();
        break;
      }
      view->SendMessage(WM_COMMAND, 32796, 0);
      SettleFor(entry, 3000);
      row("vessel analysis layout");
      entry.Close();
      kxtest::PumpMessages();
    }
    row("closed");
  }
  caller.DestroyWindow();
  for (const std::string& f : caller.filmed) std::filesystem::remove(f);
  for (const auto& f : folders) {
    std::error_code ec;
    std::filesystem::remove_all(f, ec);
  }
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return;
  }
  KxPrintfC("\nWorkspace session, 300 x 512 x 512 (%.1f MiB of voxels), viewer %.1f MiB, goal peak %.1f MiB\n",
            volumeMiB, viewerMiB, viewerMiB + 2.0 * volumeMiB);
  KxPrintfC("%-44s %10s %10s %10s %10s %10s\n", "step", "VmRSS MiB", "step peak", "anonymous", "files", "shared");
  for (const StepRow& r : rows)
    KxPrintfC("%-44s %10.1f %10.1f %10.1f %10.1f %10.1f\n", r.step.c_str(), r.rss, r.peak, r.anon, r.file, r.shmem);
  KxPrintfC("films handed over: %zu\n\n", caller.filmed.size());
  state.counters["viewer_MiB"] = viewerMiB;
  state.counters["volume_MiB"] = volumeMiB;
  state.counters["session_peak_MiB"] = sessionPeak;
  state.counters["goal_peak_MiB"] = viewerMiB + 2.0 * volumeMiB;
  state.counters["closed_MiB"] = rows.empty() ? 0.0 : rows.back().rss;
}

#if defined(KX_BENCH_VTK)

void BM_Yardstick_VtkFirstViews(benchmark::State& state) {
  Site& site = TheSite(state.range(0) != 0);
  std::vector<const short*> slices;
  int width = 0, height = 0;
  for (auto& image : site.images) {
    TI_Raster raster;
    if (!image->GetRaster(&raster, 0) || raster.bitsPerPixel != 16) {
      state.SkipWithError("a viewer image has no 16-bit pixels");
      return;
    }
    width = raster.width;
    height = raster.height;
    slices.push_back(static_cast<const short*>(raster.data));
  }
  const CDICOMImage& first = *site.images.front();
  const double step = first.GetXPixelSize() > 0 ? first.GetXPixelSize() : 1.0;
  const double thickness = first.GetSliceThickness() > 0 ? first.GetSliceThickness() : 1.0;
  const double spacing[3] = {step, step, thickness};
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    long long sum = 0;
    if (!wsbench::VtkFirstViews(slices, width, height, spacing, 2, &sum)) {
      state.SkipWithError("the yardstick could not take the images");
      break;
    }
    benchmark::DoNotOptimize(sum);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["ms"] = Median(ms);
  if (!ms.empty()) state.counters["first_ms"] = ms.front();
  state.counters["slices"] = kSlices;
  // Beside the opening of the same images in this run (the opening rows run first).
  if (const auto opening = OpeningMedians().find(state.range(0)); opening != OpeningMedians().end() && Median(ms) > 0) {
    const double ratio = opening->second / Median(ms);
    state.counters["opening_ratio"] = ratio;
    KxPrintfC("workspace opening (images loaded %s) %.0f ms, its VTK yardstick %.0f ms: %.2f x (%s its yardstick)\n",
                state.range(0) != 0 ? "frame-wise" : "whole", opening->second, Median(ms), ratio,
                ratio <= 1.0 ? "at or below" : "above");
  }
}

#endif

}  // namespace

BENCHMARK(BM_OpenToFirstPaintedView)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_DragMainPlaneLine)->Unit(benchmark::kMillisecond)->Iterations(80)->UseRealTime();
#if defined(KX_BENCH_VTK)
BENCHMARK(BM_Yardstick_VtkFirstViews)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
#endif
// Last, so that the rows above are measured as before; its own rows are a process's of their
// own (--benchmark_filter=WorkspaceSession/1), as in docs/benchmarks.md.
BENCHMARK(BM_WorkspaceSession)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

BENCHMARK_MAIN();
