// The settings database's start-up and reads. The embedded server starts once per
// process, so each start is timed as a child process (this program run with "--start
// FOLDER"): a first start on an empty folder (the base made and updated to the current
// version) and a later start on a folder already up to date, beside a child that starts
// no server (the process cost alone). In this process: the start-up read of the
// preferences row against reading the same 21 values from a plain key=value file.
#include <settings/DatabaseSchema.h>
#include <settings/DbAccess.h>
#include <settings/Preferences.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Times start-ups by running this same program again as a child, and preference reads inside the
// parent. main first looks for the child flags, so a child does its one task and exits before any
// benchmark set-up. The parent then records its own path and a temporary root folder, connects its
// own database and runs the registered benchmarks. The start-up benchmarks go through RunChild,
// which turns a child's exit code into seconds or -1, while the two read benchmarks use the
// parent's open connection.
extern char** environ;

namespace {

// main fills both before the benchmarks run; g_self is also handed to the child as its argv[0].
std::string g_self;
std::string g_root;

// Runs this program with the arguments and waits; the elapsed seconds.
double RunChild(const std::vector<std::string>& args) {
  // posix_spawn wants writable char pointers and a closing null. The strings in copy own that
  // memory, so copy must not change size or go away before the spawn.
  std::vector<char*> argv{g_self.data()};
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, g_self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The time runs from before the spawn until the child has been reaped, so process creation and
  // exit count too. A child killed by a signal or ending with a non-zero code gives -1, not a
  // time.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

void BM_ProcessOnly(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(RunChild({"--nothing"}));
}

void BM_FirstStart(benchmark::State& state) {
  int n = 0;
  for (auto _ : state) {
    // Each iteration needs a folder no server has used; the three registered iterations take
    // first-0, first-1 and first-2.
    std::string folder = g_root + "/first-" + std::to_string(n++);
    double t = RunChild({"--start", folder});
    if (t < 0) state.SkipWithError("child failed");
    state.SetIterationTime(t);
  }
}

void BM_LaterStart(benchmark::State& state) {
  std::string folder = g_root + "/later";
  // This untimed run creates and updates the folder, so the loop meets only a base that already
  // exists.
  RunChild({"--start", folder});
  for (auto _ : state) {
    double t = RunChild({"--start", folder});
    if (t < 0) state.SkipWithError("child failed");
    state.SetIterationTime(t);
  }
}

nVARNBaseEmbedded::CVARNDbEmbedded* g_db = nullptr;

// The order must match the SELECT in BM_PreferencesFromPlainFile, which pairs names and values by
// index.
const char* const kColumns[] = {"UseBrightnessForSelection", "ShowTreebar", "LaunchCineAtStart", "ShowIcons",
                                "StudyMode", "LoopSequences", "DisplayIconsVertically", "OpenNextStudy",
                                "PeriodToConsiderStudyAsOld", "DisplayOldStudy", "AvertiseOldStudy",
                                "Display3dOnControlScreen", "DisplayComparative3dOnControlScreen", "OpenMGWithHP",
                                "InvertMenu", "show_real_image_number", "show_real_serie_number", "synchro_zoom_mammo",
                                "synchro_ge_zoom", "control_screen", "synchro_zoom_pan_when_register_in_2D"};

void BM_PreferencesRowFromDatabase(benchmark::State& state) {
  FWK::GParameterSet global;
  long checksum = 0;
  for (auto _ : state) {
    CViewerPreferences p;
    ReadPreferencesRow(p, global, 2);
    checksum += p.showTreebar + p.periodToConsiderStudyAsOld + p.openMGWithHP;
  }
  benchmark::DoNotOptimize(checksum);
}

void BM_PreferencesFromPlainFile(benchmark::State& state) {
  std::string path = g_root + "/preferences.txt";
  {
    // The file is written once from the live row, outside the timed loop; a NULL column becomes an
    // empty value.
    auto row = settings::FirstRow(
        "SELECT UseBrightnessForSelection, ShowTreebar, LaunchCineAtStart, ShowIcons, StudyMode, LoopSequences, "
        "DisplayIconsVertically, OpenNextStudy, PeriodToConsiderStudyAsOld, DisplayOldStudy, AvertiseOldStudy, "
        "Display3dOnControlScreen, DisplayComparative3dOnControlScreen, OpenMGWithHP, InvertMenu, "
        "show_real_image_number, show_real_serie_number, synchro_zoom_mammo, synchro_ge_zoom, control_screen, "
        "synchro_zoom_pan_when_register_in_2D FROM preferences");
    std::ofstream out(path);
    for (size_t i = 0; i < 21; ++i) out << kColumns[i] << "=" << (*row)[i].value_or("") << "\n";
  }
  long checksum = 0;
  for (auto _ : state) {
    std::ifstream in(path);
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line)) {
      // Splits at the first equals sign: "ShowTreebar=YES" gives eq = 11, the key from the first
      // 11 characters and the value from position 12.
      size_t eq = line.find('=');
      if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    checksum += (values["ShowTreebar"] == "YES") + std::atoi(values["PeriodToConsiderStudyAsOld"].c_str()) +
                (values["OpenMGWithHP"] == "YES");
  }
  benchmark::DoNotOptimize(checksum);
}

// Exit codes: 0 when the base ends at the current version, 1 when the connection fails, 2 when the
// version differs.
int StartChild(const std::string& folder) {
  nVARNBaseEmbedded::CVARNDbEmbedded db;
  db.o_InitDataBaseDir(folder.c_str(), "");
  if (!db.o_bConnexion("VARNViewer", "", "", "", 3306, 0, 50, "", 0)) return 1;
  SetSettingsDatabase(&db);
  UpdateDatabase();
  CViewerPreferences p;
  FWK::GParameterSet global;
  LoadPreferences(p, global, 1);
  // The versions are compared as text. No row counts as "0", and a NULL maximum equals no string,
  // so both lead to 2.
  bool current = settings::FirstRow("SELECT MAX(DBVersion) FROM version").value_or(settings::Row{std::string("0")})[0] ==
                 std::to_string(kCurrentDbVersion);
  // db is local, so the shared pointer to it is cleared before it is destroyed.
  SetSettingsDatabase(nullptr);
  return current ? 0 : 2;
}

}  // namespace

// Manual time makes the library report the seconds given to SetIterationTime.
BENCHMARK(BM_ProcessOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LaterStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PreferencesRowFromDatabase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreferencesFromPlainFile)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--nothing") return 0;
  if (argc >= 3 && std::string(argv[1]) == "--start") return StartChild(argv[2]);
  g_self = std::filesystem::canonical("/proc/self/exe").string();
  char pattern[] = "/tmp/kx-bench-settings-XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern must be a writable array and is copied
  // to g_root only afterwards.
  if (!mkdtemp(pattern)) return 1;
  g_root = pattern;
  nVARNBaseEmbedded::CVARNDbEmbedded db;
  db.o_InitDataBaseDir((g_root + "/main").c_str(), "");
  if (!db.o_bConnexion("VARNViewer", "", "", "", 3306, 0, 50, "", 0)) return 1;
  SetSettingsDatabase(&db);
  g_db = &db;
  UpdateDatabase();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SetSettingsDatabase(nullptr);
  std::filesystem::remove_all(g_root);
  return 0;
}
