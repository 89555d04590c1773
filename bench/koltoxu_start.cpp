// The program KOLTOXU from its start to the first paint of its main window, and its
// resident memory once it rests. Cold: every start in fresh folders (the settings database
// is created and brought to the current version, the configuration files are written);
// warm: later starts on the same folders. The first paint is seen on the screen of a
// private Xvfb (the toolbar's background in the bottom band of the viewer monitor); each
// start is then closed as the desktop closes a window, and waited for.
#include "XScreen.h"

#include <testsupport/ChildProcess.h>
#include <testsupport/TempDir.h>
#include <testsupport/XvfbMonitors.h>
#include <win32/registry.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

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

long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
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
  residentKiB = ResidentKiB(program.Pid());
  x.AskToClose(frame);
  program.Wait();
  return true;
}

void Run(benchmark::State& state, bool cold) {
  kxtest::XvfbMonitors xvfb({{"CONTROL", 0, 0, kWidth, kHeight, 340, 270, true},
                             {"VIEWER", kWidth, 0, kWidth, kHeight, 340, 270, false}});
  if (!xvfb.Ready()) {
    state.SkipWithError(xvfb.Why().c_str());
    return;
  }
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

}  // namespace

BENCHMARK_MAIN();
