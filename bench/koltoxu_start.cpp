// The program KOLTOXU from its start to the first paint of its main window, and its
// resident memory once it rests. Cold: every start in fresh folders (the settings database
// is created and brought to the current version, the configuration files are written);
// warm: later starts on the same folders. The first paint is seen on the screen of a
// private Xvfb (the toolbar's background in the bottom band of the viewer monitor); each
// start is then closed as the desktop closes a window, and waited for.
//
// Start to first image: the program started on a 512 x 512 CT file (the test support's phantom
// slice) until the slice is on the screen, beside Aeskulap started on the same file in the same
// iteration; warm (a start before made the folders) and with a fresh home for every start. The
// image is seen on the screen of the private Xvfb: the phantom's soft tissue at mid-grey with its
// noise over several grey levels (`CtShown`), the screen taken every 10 ms or so (a screen
// taken costs about 5 ms of the benchmark's own time, which a loaded machine takes from the programs). Also the peak resident
// memory of each a second after the image showed.
//
// A series from a CD: a 300-slice 512 x 512 CT under a DICOMDIR made by dcmmkdir. Ours is started
// (warm) with the DICOMDIR on its command line ("/dicomdir:"), which its tree bar shows; the
// series row is double-clicked by the X server's input as soon as it shows, and the time runs
// from the start until the first slice is on the screen (the part from the double click is a
// counter of its own). Aeskulap is started on the 300 files in the same iteration, from its
// start until its first slice shows. Also the peak resident memory (VmHWM) of each once the
// whole series is loaded (its resident memory has stopped growing), and its ratio.
//
// The fixed dependencies' floor: koltoxu_floor does with the settings server, the widget toolkit,
// the XML parser and DCMTK the least the program does to show the CT and hold the series; its
// peaks beside Aeskulap's on the series.
#include <testsupport/XScreen.h>

#include <testsupport/ChildProcess.h>
#include <testsupport/CtSeries.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <testsupport/XvfbMonitors.h>
#include <win32/cnumbers.h>
#include <win32/registry.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1280, kHeight = 1024;

struct Folders {
  std::unique_ptr<kxtest::TempDir> dir = std::make_unique<kxtest::TempDir>("kx-bench-koltoxu");
  std::vector<std::string> env;
  Folders() {
    const std::string program = dir->File("program"), data = dir->File("data"), registry = dir->File("registry"),
                      runtime = dir->File("runtime"), xdg = dir->File("xdg");
    for (const std::string& f : {program, data, registry, runtime, xdg}) fs::create_directories(f);
    ::chmod(runtime.c_str(), 0700);
    ::setenv("KX_REGISTRY_DIR", registry.c_str(), 1);
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnworks\\VARNViewer", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &key, nullptr);
    const auto text = [&](const char* name, const std::string& value) {
      RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>(value.size() + 1));
    };
    text("Exe Path", program);
    text("ProgramData", data);
    text("DictionariesPath", KX_LANGUAGES_DIR);
    text("Embedded DB datadir", data + "/db");
    RegCloseKey(key);
    env = {"KX_REGISTRY_DIR=" + registry, "XDG_RUNTIME_DIR=" + runtime, "XDG_DATA_HOME=" + xdg,
           "XDG_CONFIG_HOME=" + xdg, "QT_QPA_PLATFORM=xcb"};
  }
};

bool ToolbarPainted(const QImage& screen) {
  int hits = 0, total = 0;
  for (int y = kHeight - 100; y < kHeight; y += 7)
    for (int x = kWidth; x < 2 * kWidth; x += 13, ++total)
      if (screen.pixel(x, y) == qRgb(92, 103, 104)) ++hits;
  return hits * 4 > total;
}

// A field of /proc/PID/status ("VmRSS:", "VmHWM:") in KiB; 0 when it cannot be read.
long StatusKiB(pid_t pid, const char* field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const size_t n = std::strlen(field);
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n);
  return 0;
}

// One start: the seconds to the first paint, and the resident memory a second later.
bool StartOnce(kxtest::XScreen& x, const Folders& folders, double& seconds, long& residentKiB) {
  const auto start = std::chrono::steady_clock::now();
  kxtest::ChildProcess program(KX_KOLTOXU, {}, folders.env);
  if (!program.Started()) return false;
  const auto deadline = start + std::chrono::seconds(120);
  unsigned long frame = 0;
  while (!(frame = x.FrameOf(program.Pid())) || !ToolbarPainted(x.Screen())) {
    if (std::chrono::steady_clock::now() > deadline) {
      program.Kill();
      program.Wait();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::this_thread::sleep_for(std::chrono::seconds(1));  // at rest
  residentKiB = StatusKiB(program.Pid(), "VmRSS:");
  x.AskToClose(frame);
  program.Wait();
  return true;
}

// The private display every row starts the programs on: the control monitor, then the
// viewer monitor to its right. Null, the benchmark skipped with the reason, when it cannot start.
std::unique_ptr<kxtest::XvfbMonitors> TwoMonitors(benchmark::State& state) {
  auto xvfb = std::make_unique<kxtest::XvfbMonitors>(std::vector<kxtest::TestMonitor>{
      {"CONTROL", 0, 0, kWidth, kHeight, 340, 270, true}, {"VIEWER", kWidth, 0, kWidth, kHeight, 340, 270, false}});
  if (xvfb->Ready()) return xvfb;
  state.SkipWithError(xvfb->Why().c_str());
  return nullptr;
}

// The peer of the rows beside Aeskulap; the benchmark skipped when it is missing.
bool AeskulapInstalled(benchmark::State& state) {
  if (::access(KX_AESKULAP, X_OK) == 0) return true;
  state.SkipWithError("Aeskulap is not installed (scripts/packages-bench.txt)");
  return false;
}

void Run(benchmark::State& state, bool cold) {
  const auto xvfb = TwoMonitors(state);
  if (!xvfb) return;
  kxtest::XScreen x;
  auto folders = std::make_unique<Folders>();
  double seconds = 0;
  long resident = 0;
  if (!cold && !StartOnce(x, *folders, seconds, resident)) {  // the first start makes the folders
    state.SkipWithError("the program did not paint its window");
    return;
  }
  long residentSum = 0;
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      folders = std::make_unique<Folders>();
      state.ResumeTiming();
    }
    if (!StartOnce(x, *folders, seconds, resident)) {
      state.SkipWithError("the program did not paint its window");
      return;
    }
    state.SetIterationTime(seconds);
    residentSum += resident;
  }
  state.counters["resident_MiB"] =
      benchmark::Counter(static_cast<double>(residentSum) / 1024.0, benchmark::Counter::kAvgIterations);
}

void BM_StartToFirstPaint_Cold(benchmark::State& state) { Run(state, true); }
void BM_StartToFirstPaint_Warm(benchmark::State& state) { Run(state, false); }

BENCHMARK(BM_StartToFirstPaint_Cold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartToFirstPaint_Warm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- start to the first image of a 512 x 512 CT, beside Aeskulap on the same file ----------

// Whether the screen shows the CT phantom's body: its soft tissue (40 HU, the file's window
// 40 / 400 puts it at mid-grey) is a grey area whose noise of a few HU spreads it over several
// neighbouring grey levels, which no part of either program's frame has. Every second pixel of
// every second row is looked at.
bool CtShown(const QImage& screen) {
  int levels[256] = {0};
  for (int y = 0; y < screen.height(); y += 2) {
    const auto* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
    for (int x = 0; x < screen.width(); x += 2) {
      const QRgb p = row[x];
      const int r = qRed(p);
      if (r == qGreen(p) && r == qBlue(p)) ++levels[r];
    }
  }
  int total = 0, filled = 0;
  for (int v = 108; v <= 148; ++v) {
    total += levels[v];
    filled += levels[v] >= 40 ? 1 : 0;
  }
  return total >= 1500 && filled >= 4;
}

// Whether the child has ended (it is left to be waited for).
bool Ended(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

struct Shown {
  double seconds = 0;
  long peakKiB = 0;
  long ownCodeKiB = 0;  // resident pages of the program's own executable and libraries (ours only)
};

// The resident pages of the files of a process mapped from below `folder` (the build's
// executable and libraries), from its memory map.
long ResidentOfFilesBelowKiB(pid_t pid, const std::string& folder) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  long total = 0;
  bool below = false;
  for (std::string line; std::getline(smaps, line);) {
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
      const size_t slash = line.find('/');
      below = slash != std::string::npos && line.compare(slash, folder.size(), folder) == 0;
    } else if (below && line.rfind("Rss:", 0) == 0) {
      total += std::atol(line.c_str() + 4);
    }
  }
  return total;
}

// The peak resident memory (VmHWM) of a program loading a series once it has loaded it: the
// program's resident memory has stopped growing (its peak the same for two seconds of samples
// taken every 100 ms, at most two minutes).
long SettledPeakKiB(pid_t pid) {
  long peak = StatusKiB(pid, "VmHWM:");
  auto still = std::chrono::steady_clock::now();
  const auto giveUp = still + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() - still < std::chrono::seconds(2) && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const long now = StatusKiB(pid, "VmHWM:");
    if (now != peak) still = std::chrono::steady_clock::now();
    peak = now;
  }
  return peak;
}

// Asks the started program to close (a wrapper's process by SIGINT: it ends the program
// with itself), ends it when it has not ended within a while, then waits for the screen
// to be clear again before the next start (no window manager keeps a picture).
void CloseAndWaitForAClearScreen(kxtest::XScreen& x, kxtest::ChildProcess& child) {
  if (const unsigned long frame = x.FrameOf(child.Pid()))
    x.AskToClose(frame);
  else
    child.Kill(SIGINT);
  const auto closeBy = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!Ended(child.Pid())) {
    if (std::chrono::steady_clock::now() > closeBy) {
      child.Kill();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  child.Wait();
  const auto clearBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (CtShown(x.Screen()) && std::chrono::steady_clock::now() < clearBy)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// One start of a program on the CT: the seconds until the image is on the screen, the peak
// resident memory a second later; then the window is closed as the desktop closes it.
// With `settled` the peak is the one once the program's memory has stopped growing (a series
// it loads whole after its first image).
bool ShowOnce(kxtest::XScreen& x, const std::string& program, const std::vector<std::string>& args,
              const std::vector<std::string>& env, Shown& shown, bool settled = false) {
  const auto start = std::chrono::steady_clock::now();
  // KX_BENCH_START_WRAPPER names a program started in the program's place with the program and
  // its arguments (a profiler, `perf record -g --`, through a script).
  std::string run = program;
  std::vector<std::string> words = args;
  if (const char* wrapper = std::getenv("KX_BENCH_START_WRAPPER"); wrapper && *wrapper && program == KX_KOLTOXU) {
    words.insert(words.begin(), program);
    run = wrapper;
  }
  kxtest::ChildProcess child(run, words, env);
  if (!child.Started()) return false;
  // Generous: a loaded machine starts slowly; the benchmark waits rather than gives up.
  const auto deadline = start + std::chrono::seconds(300);
  while (!CtShown(x.Screen())) {
    if (std::chrono::steady_clock::now() > deadline || Ended(child.Pid())) {
      child.Kill();
      child.Wait();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  shown.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (settled) {
    shown.peakKiB = SettledPeakKiB(child.Pid());
  } else {
    std::this_thread::sleep_for(std::chrono::seconds(1));  // at rest
    shown.peakKiB = StatusKiB(child.Pid(), "VmHWM:");
  }
  if (program == KX_KOLTOXU)
    shown.ownCodeKiB = ResidentOfFilesBelowKiB(child.Pid(), fs::path(KX_KOLTOXU).parent_path().parent_path().string() + "/");
  // KX_BENCH_START_SMAPS=FILE keeps the program's memory map at rest (the last start's),
  // the source of the table of where a start's memory goes (docs/benchmarks.md).
  if (const char* keep = std::getenv("KX_BENCH_START_SMAPS"); keep && *keep && program == KX_KOLTOXU)
    std::ofstream(keep, std::ios::binary) << std::ifstream("/proc/" + std::to_string(child.Pid()) + "/smaps").rdbuf();
  CloseAndWaitForAClearScreen(x, child);
  return true;
}

// A home of its own for Aeskulap (its settings live in dconf under the configuration folder).
struct AeskulapHome {
  std::unique_ptr<kxtest::TempDir> dir = std::make_unique<kxtest::TempDir>("kx-bench-aeskulap");
  std::vector<std::string> env;
  AeskulapHome() {
    const std::string home = dir->File("home"), runtime = dir->File("runtime");
    for (const std::string& f : {home, runtime}) fs::create_directories(f);
    ::chmod(runtime.c_str(), 0700);
    env = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "XDG_CACHE_HOME=" + home + "/.cache",
           "XDG_DATA_HOME=" + home + "/.local/share", "XDG_RUNTIME_DIR=" + runtime};
  }
};

// Each iteration starts ours, then Aeskulap, on the same 512 x 512 CT file: warm (the same
// folders as a start before) or fresh (new folders and home for every start).
void FirstImage(benchmark::State& state, bool fresh) {
  if (!AeskulapInstalled(state)) return;
  const auto xvfb = TwoMonitors(state);
  if (!xvfb) return;
  kxtest::XScreen x;
  kxtest::TempDir files("kx-bench-first-image");
  const auto written = kxtest::WriteCtSeries(files.File("ct"), 1, 512);
  if (written.size() != 1) {
    state.SkipWithError("dump2dcm failed");
    return;
  }
  const std::string ct = written.front();
  auto ours = std::make_unique<Folders>();
  auto theirs = std::make_unique<AeskulapHome>();
  Shown o, t;
  if (!fresh && (!ShowOnce(x, KX_KOLTOXU, {ct}, ours->env, o) || !ShowOnce(x, KX_AESKULAP, {ct}, theirs->env, t))) {
    state.SkipWithError("a program did not show the image");
    return;
  }
  std::vector<double> oursS, theirsS;
  long oursPeak = 0, theirsPeak = 0, oursCode = 0;
  for (auto _ : state) {
    if (fresh) {
      ours = std::make_unique<Folders>();
      theirs = std::make_unique<AeskulapHome>();
    }
    if (!ShowOnce(x, KX_KOLTOXU, {ct}, ours->env, o) || !ShowOnce(x, KX_AESKULAP, {ct}, theirs->env, t)) {
      state.SkipWithError("a program did not show the image");
      return;
    }
    state.SetIterationTime(o.seconds);
    oursS.push_back(o.seconds);
    theirsS.push_back(t.seconds);
    oursPeak = std::max(oursPeak, o.peakKiB);
    theirsPeak = std::max(theirsPeak, t.peakKiB);
    oursCode = std::max(oursCode, o.ownCodeKiB);
  }
  std::sort(oursS.begin(), oursS.end());
  std::sort(theirsS.begin(), theirsS.end());
  const double om = oursS[oursS.size() / 2] * 1000, tm = theirsS[theirsS.size() / 2] * 1000;
  state.counters["ours_ms"] = om;
  state.counters["aeskulap_ms"] = tm;
  state.counters["ratio"] = tm > 0 ? om / tm : 0;
  state.counters["ours_peak_MiB"] = oursPeak / 1024.0;
  state.counters["ours_own_code_MiB"] = oursCode / 1024.0;
  state.counters["aeskulap_peak_MiB"] = theirsPeak / 1024.0;
  // The memory row beside its peer as the time row is: ours over Aeskulap's peak.
  state.counters["peak_ratio"] = theirsPeak > 0 ? static_cast<double>(oursPeak) / static_cast<double>(theirsPeak) : 0;
  const char* which = fresh ? "a fresh-home start" : "a warm start";
  KxPrintfC("%s to the first image %.0f ms, Aeskulap's %.0f ms: %.2f x (%s Aeskulap's)\n", which, om, tm,
              tm > 0 ? om / tm : 0, om <= tm ? "at or below" : "above");
  KxPrintfC("%s's memory with one CT %.1f MiB, Aeskulap's %.1f MiB: %.2f x (%s 100 MiB)\n", which, oursPeak / 1024.0,
              theirsPeak / 1024.0, theirsPeak > 0 ? static_cast<double>(oursPeak) / static_cast<double>(theirsPeak) : 0,
              oursPeak < 100 * 1024 ? "under" : "not under");
  KxPrintfC("%s's own executable and libraries resident %.1f MiB\n", which, oursCode / 1024.0);
}

// ---- a 300-slice series from a DICOMDIR, beside Aeskulap on the same files ----------------

// The tree bar at the left of the viewer monitor (the second: the control screen is the
// first) shows its fourth row, the series: ink in the row against the bar's background.
constexpr int kTreeLeft = kWidth, kSeriesRowY = 73;
bool SeriesRowShown(const QImage& screen) {
  const int back = qGray(screen.pixel(kTreeLeft + 4, 300));
  int n = 0;
  for (int y = 62; y < 84; ++y)
    for (int x = kTreeLeft + 4; x < kTreeLeft + 270; ++x) n += std::abs(qGray(screen.pixel(x, y)) - back) > 60 ? 1 : 0;
  return n > 20;
}

struct Opened {
  double seconds = 0;       // from the start to the first image
  double fromClick = 0;     // from the double click to the first image (ours)
  long peakKiB = 0;         // peak resident memory once every slice is loaded
};

// Ours on the DICOMDIR: started, the series double-clicked once its row shows, until the
// first image; then closed as the desktop closes it.
bool OpenFromTree(kxtest::XScreen& x, const std::string& dicomdir, const std::vector<std::string>& env, Opened& opened) {
  // The pointer rests on the series row before the start, as a user's hand on the mouse: the
  // double click is then two presses at once (the test driver's Click pauses 30 ms between
  // clicks and 100 ms after them, its MoveTo 50 ms, which would count in the program's time).
  x.MoveTo(kTreeLeft + 110, kSeriesRowY);
  const auto start = std::chrono::steady_clock::now();
  // KX_BENCH_START_WRAPPER as for the start rows (a profiler started in the program's place).
  std::string run = KX_KOLTOXU;
  std::vector<std::string> words{"/dicomdir:" + dicomdir};
  if (const char* wrapper = std::getenv("KX_BENCH_START_WRAPPER"); wrapper && *wrapper) {
    words.insert(words.begin(), run);
    run = wrapper;
  }
  kxtest::ChildProcess child(run, words, env);
  if (!child.Started()) return false;
  const auto deadline = start + std::chrono::seconds(300);
  const auto failed = [&] {
    child.Kill();
    child.Wait();
    return false;
  };
  while (!SeriesRowShown(x.Screen())) {
    if (std::chrono::steady_clock::now() > deadline || Ended(child.Pid())) return failed();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const auto clicked = std::chrono::steady_clock::now();
  for (int i = 0; i < 2; ++i) {
    x.Button(1, true);
    x.Button(1, false);
  }
  while (!CtShown(x.Screen())) {
    if (std::chrono::steady_clock::now() > deadline || Ended(child.Pid())) return failed();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const auto shown = std::chrono::steady_clock::now();
  opened.seconds = std::chrono::duration<double>(shown - start).count();
  opened.fromClick = std::chrono::duration<double>(shown - clicked).count();
  if (const char* keep = std::getenv("KX_BENCH_DICOMDIR_SCREEN"); keep && *keep) x.Screen().save(keep);
  // The series loads whole after its first slice (its strip and progress bar fill): the peak
  // is taken once the resident memory has stopped growing, as Aeskulap's is.
  opened.peakKiB = SettledPeakKiB(child.Pid());
  if (const char* keep = std::getenv("KX_BENCH_DICOMDIR_LOADED_SCREEN"); keep && *keep) x.Screen().save(keep);
  CloseAndWaitForAClearScreen(x, child);
  return true;
}

void BM_FirstImageOfACdSeries(benchmark::State& state) {
  if (!AeskulapInstalled(state)) return;
  const auto xvfb = TwoMonitors(state);
  if (!xvfb) return;
  kxtest::XScreen x;
  // The CD: the slices under IMAGES with names a DICOMDIR can hold (eight capitals or digits);
  // dcmmkdir invents the identifiers the phantom files leave out (patient ID, study date).
  kxtest::TempDir files("kx-bench-cd-series");
  const std::string cd = files.File("cd");
  const auto written = kxtest::WriteCtSeries(files.File("slices"), 300, 512);
  if (written.size() != 300) {
    state.SkipWithError("dump2dcm failed");
    return;
  }
  fs::create_directories(cd + "/IMAGES");
  std::vector<std::string> slices, mkdir{"dcmmkdir", "--input-directory", cd, "+D", cd + "/DICOMDIR", "-Pgp", "+I"};
  for (size_t i = 0; i < written.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "IMAGES/I%04u", static_cast<unsigned>(i % 10000));
    fs::rename(written[i], cd + "/" + name);
    slices.push_back(cd + "/" + name);
    mkdir.push_back(name);
  }
  if (kxtest::RunProgram(mkdir) != 0) {
    state.SkipWithError("dcmmkdir failed");
    return;
  }
  auto ours = std::make_unique<Folders>();
  auto theirs = std::make_unique<AeskulapHome>();
  Opened o;
  Shown t;
  // A start before makes our folders (the row is of a warm start).
  if (!OpenFromTree(x, cd + "/DICOMDIR", ours->env, o) || !ShowOnce(x, KX_AESKULAP, slices, theirs->env, t, true)) {
    state.SkipWithError("a program did not show the series");
    return;
  }
  std::vector<double> oursS, clickS, theirsS;
  long oursPeak = 0, theirsPeak = 0;
  for (auto _ : state) {
    if (!OpenFromTree(x, cd + "/DICOMDIR", ours->env, o) || !ShowOnce(x, KX_AESKULAP, slices, theirs->env, t, true)) {
      state.SkipWithError("a program did not show the series");
      return;
    }
    state.SetIterationTime(o.seconds);
    oursS.push_back(o.seconds);
    clickS.push_back(o.fromClick);
    theirsS.push_back(t.seconds);
    oursPeak = std::max(oursPeak, o.peakKiB);
    theirsPeak = std::max(theirsPeak, t.peakKiB);
  }
  for (auto* v : {&oursS, &clickS, &theirsS}) std::sort(v->begin(), v->end());
  const double om = oursS[oursS.size() / 2] * 1000, tm = theirsS[theirsS.size() / 2] * 1000;
  state.counters["ours_ms"] = om;
  state.counters["ours_from_click_ms"] = clickS[clickS.size() / 2] * 1000;
  state.counters["aeskulap_ms"] = tm;
  state.counters["ratio"] = tm > 0 ? om / tm : 0;
  // The memory of the whole series loaded, beside Aeskulap's in the same run.
  state.counters["ours_loaded_peak_MiB"] = oursPeak / 1024.0;
  state.counters["aeskulap_loaded_peak_MiB"] = theirsPeak / 1024.0;
  const double peakRatio = theirsPeak > 0 ? static_cast<double>(oursPeak) / static_cast<double>(theirsPeak) : 0;
  state.counters["loaded_peak_ratio"] = peakRatio;
  KxPrintfC("300-slice series memory %.0f MiB, Aeskulap's %.0f MiB: %.2f x (%s 1.2 x Aeskulap's)\n",
              oursPeak / 1024.0, theirsPeak / 1024.0, peakRatio, peakRatio <= 1.2 ? "at most" : "more than");
  KxPrintfC("first image from a CD series %.0f ms, Aeskulap's %.0f ms: %.2f x (%s Aeskulap's)\n", om, tm,
              tm > 0 ? om / tm : 0, om <= tm ? "at or below" : "above");
}

// ---- the fixed dependencies' floor, beside Aeskulap --------------------------------------

// koltoxu_floor (koltoxu_floor.cpp) does with the program's fixed dependencies the least the
// program does to show the CT and to hold the series, and nothing of its own: its peak is what
// no change of the program's own code can go below. Started on the one CT and on the 300
// slices (warm: its settings folder made by a start before), Aeskulap on the same slices.
void BM_FixedDependenciesFloor(benchmark::State& state) {
  if (!AeskulapInstalled(state)) return;
  const auto xvfb = TwoMonitors(state);
  if (!xvfb) return;
  kxtest::XScreen x;
  kxtest::TempDir files("kx-bench-floor");
  const auto one = kxtest::WriteCtSeries(files.File("ct"), 1, 512);
  const auto slices = kxtest::WriteCtSeries(files.File("slices"), 300, 512);
  if (one.size() != 1 || slices.size() != 300) {
    state.SkipWithError("dump2dcm failed");
    return;
  }
  const std::string settings = files.File("settings");
  std::vector<std::string> floorOne{settings}, floorSeries{settings};
  floorOne.push_back(one.front());
  floorSeries.insert(floorSeries.end(), slices.begin(), slices.end());
  const std::vector<std::string> env{"QT_QPA_PLATFORM=xcb"};
  auto theirs = std::make_unique<AeskulapHome>();
  Shown f;
  if (!ShowOnce(x, KX_FLOOR, floorOne, env, f)) {
    state.SkipWithError("the floor program did not show the image");
    return;
  }
  long floorOnePeak = 0, floorSeriesPeak = 0, theirsSeriesPeak = 0;
  for (auto _ : state) {
    Shown a, b, t;
    if (!ShowOnce(x, KX_FLOOR, floorOne, env, a) || !ShowOnce(x, KX_FLOOR, floorSeries, env, b, true) ||
        !ShowOnce(x, KX_AESKULAP, slices, theirs->env, t, true)) {
      state.SkipWithError("a program did not show the image");
      return;
    }
    state.SetIterationTime(a.seconds);
    floorOnePeak = std::max(floorOnePeak, a.peakKiB);
    floorSeriesPeak = std::max(floorSeriesPeak, b.peakKiB);
    theirsSeriesPeak = std::max(theirsSeriesPeak, t.peakKiB);
  }
  const double oneMiB = floorOnePeak / 1024.0, seriesMiB = floorSeriesPeak / 1024.0,
               theirsMiB = theirsSeriesPeak / 1024.0, bound = 1.2 * theirsMiB;
  state.counters["floor_one_ct_peak_MiB"] = oneMiB;
  state.counters["floor_series_peak_MiB"] = seriesMiB;
  state.counters["aeskulap_series_peak_MiB"] = theirsMiB;
  state.counters["floor_series_ratio"] = theirsMiB > 0 ? seriesMiB / theirsMiB : 0;
  KxPrintfC("the fixed dependencies alone with one CT %.1f MiB: %.1f MiB of the 100 MiB goal left for the "
            "program's own code and data\n", oneMiB, 100.0 - oneMiB);
  KxPrintfC("the fixed dependencies alone with the 300-slice series %.0f MiB, Aeskulap's %.0f MiB: %.2f x (1.2 x "
            "Aeskulap's is %.0f MiB: %.0f MiB left for the program's own code and data)\n", seriesMiB, theirsMiB,
            theirsMiB > 0 ? seriesMiB / theirsMiB : 0, bound, bound - seriesMiB);
}

void BM_StartToFirstImage_Warm(benchmark::State& state) { FirstImage(state, false); }
void BM_StartToFirstImage_FreshHome(benchmark::State& state) { FirstImage(state, true); }

BENCHMARK(BM_StartToFirstImage_Warm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartToFirstImage_FreshHome)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstImageOfACdSeries)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FixedDependenciesFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
