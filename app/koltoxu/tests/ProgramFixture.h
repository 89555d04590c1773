// The real program under a private Xvfb, for the program's tests: its folders and registry
// values below one temporary folder, the started process, the X server with its monitors,
// the screen's pictures and the settings database rows a test asks for (written by a child
// run of the test program, ProgramDatabase.WritesTheRowsAProgramTestAsksFor).
#pragma once

#include <testsupport/ChildProcess.h>
#include <testsupport/HttpServer.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <testsupport/XScreen.h>
#include <testsupport/XvfbMonitors.h>
#include <win32/registry.h>

#include <QImage>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

// The test program's leak-checker and thread-checker suppressions (outside libraries only),
// handed to the program it starts in sanitizer builds.
extern "C" const char* __lsan_default_suppressions() __attribute__((weak));
extern "C" const char* __tsan_default_suppressions() __attribute__((weak));

namespace programtest {

namespace fs = std::filesystem;

constexpr int kMonitorWidth = 1024, kMonitorHeight = 768;

// Polls a condition until it holds or the time is up (a program start on a loaded machine
// takes seconds); answers the condition.
inline bool WaitFor(const std::function<bool()>& done, int seconds = 90) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The program's folders and registry values: everything below one temporary folder.
struct ProgramSetUp {
  kxtest::TempDir dir{"kx-koltoxu"};
  std::string program = dir.File("program"), data = dir.File("data"), registry = dir.File("registry"),
              runtime = dir.File("runtime"), xdg = dir.File("xdg");

  ProgramSetUp() {
    for (const std::string& f : {program, data, registry, runtime, xdg}) fs::create_directories(f);
    ::chmod(runtime.c_str(), 0700);
    ::setenv("KX_REGISTRY_DIR", registry.c_str(), 1);
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnworks\\VARNViewer", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              0);
    const auto text = [&](const char* name, const std::string& value) {
      RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>(value.size() + 1));
    };
    text("Exe Path", program);
    text("ProgramData", data);
    text("DictionariesPath", KX_LANGUAGES_DIR);
    text("Embedded DB datadir", data + "/db");
    RegCloseKey(key);
  }
  std::vector<std::string> Env(const std::string& platform = "xcb") const {
    std::vector<std::string> env = {"KX_REGISTRY_DIR=" + registry, "XDG_RUNTIME_DIR=" + runtime,
                                    "XDG_DATA_HOME=" + xdg, "XDG_CONFIG_HOME=" + xdg, "QT_QPA_PLATFORM=" + platform};
    // The sanitizer's options of this run, with the suppressions file added; the list of
    // the suppressions used is not printed at the end (the program's standard error stays
    // empty unless there is a finding).
    const auto suppressions = [&](const char* variable, const char* file, const char* (*list)()) {
      if (!list) return;
      const std::string path = dir.Write(file, list());
      const char* options = std::getenv(variable);
      env.push_back(std::string(variable) + "=" + (options ? options : "") + (options ? ":" : "") +
                    "suppressions=" + path + ":print_suppressions=0");
    };
    suppressions("LSAN_OPTIONS", "lsan.supp", __lsan_default_suppressions);
    suppressions("TSAN_OPTIONS", "tsan.supp", __tsan_default_suppressions);
    return env;
  }
  std::vector<std::string> ConfigFiles() const {
    return {program + "/Config/ToolbarDiffusion.xml", program + "/Config/LangFR.xml",
            program + "/Config/LangEN.xml",           program + "/Config/ImageInfos.xml",
            data + "/Config/appcolors.xsd",           data + "/Config/AppColors.xml",
            data + "/Config/AppColorsMammo.xml",      data + "/Config/windowing presets.xml",
            data + "/Config/windowing presets.xsd",  program + "/Config/HP.xml",
            program + "/Config/DicomProperties.xml"};
  }
};

// A started program that the test did not see end is killed when the test leaves early.
// Its standard error goes to the given file when one is named; it runs in the given current
// folder, else in the test's.
struct Started {
  std::unique_ptr<kxtest::ChildProcess> process;
  bool ended = false;
  Started(const std::vector<std::string>& env, const std::vector<std::string>& args = {},
          const std::string& errorFile = "", const std::string& folder = "")
      : process(std::make_unique<kxtest::ChildProcess>(KX_KOLTOXU, args, env, errorFile, folder)) {}
  ~Started() {
    if (!ended && process->Started()) process->Kill();
  }
  int Wait() {
    ended = true;
    return process->Wait();
  }
  pid_t Pid() const { return process->Pid(); }
};

inline bool ExitedCleanly(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// In a build under AddressSanitizer: the started program runs under it too (its runtime is
// loaded) with this test's sanitizer options, the leak checker's suppressions added, so that
// what the test provokes in the program is checked by the sanitizers as the test's own code
// is. Nothing is checked in other builds.
inline void ExpectSanitizedAsThisTest(const kxtest::ChildProcess& child) {
#ifdef __SANITIZE_ADDRESS__
  EXPECT_TRUE(child.Maps("libasan")) << "the program runs without AddressSanitizer";
  const std::vector<std::string> entries = child.Environment();
  ASSERT_FALSE(entries.empty()) << "the program's environment could not be read";
  const auto value = [&](const std::string& name) {
    for (const std::string& entry : entries)
      if (entry.compare(0, name.size() + 1, name + "=") == 0) return entry.substr(name.size() + 1);
    return std::string("(unset)");
  };
  for (const char* variable : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* mine = std::getenv(variable)) {
      EXPECT_EQ(value(variable), mine) << variable;
    }
  }
  EXPECT_NE(value("LSAN_OPTIONS").find("suppressions="), std::string::npos) << value("LSAN_OPTIONS");
#else
  (void)child;
#endif
}

inline std::string OutputDir() {
  const std::string dir = std::string(KX_BINARY_DIR) + "/test-output";
  fs::create_directories(dir);
  return dir;
}

inline void Save(const QImage& screen, const std::string& png) {
  screen.save(QString::fromStdString(OutputDir() + "/" + png));
}

// Whether most of the bottom band of the viewer monitor (its left edge given), where the
// toolbar docks, is painted in the toolbar's background colour.
inline bool ToolbarPainted(const QImage& screen, int monitorLeft) {
  int hits = 0, total = 0;
  for (int y = kMonitorHeight - 100; y < kMonitorHeight; y += 7)
    for (int x = monitorLeft; x < monitorLeft + kMonitorWidth; x += 13, ++total)
      if (screen.pixel(x, y) == qRgb(92, 103, 104)) ++hits;
  return hits * 4 > total;
}

// The tree bar docked at the left when the program starts (the ShowTreebar preference is on
// by default): the view's cells take the rest of the monitor's width, above the toolbar.
constexpr int kTreeBarWidth = 280;
constexpr int kViewWidth = kMonitorWidth - kTreeBarWidth, kViewHeight = kMonitorHeight - 120;

// How many of the cells of a columns x rows grid over the viewer area show something at
// their centre (the phantom's body is grey there, an empty cell black).
inline int CellsShowing(const QImage& screen, int left, int top, int width, int height, int columns, int rows) {
  int n = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const QRgb p = screen.pixel(left + width * (2 * c + 1) / (2 * columns), top + height * (2 * r + 1) / (2 * rows));
      if (qRed(p) > 40 && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) ++n;
    }
  return n;
}
// The same over the view right of the tree bar (down to the given bottom).
inline int GridShowing(const QImage& screen, int columns, int rows, int bottom = kViewHeight) {
  return CellsShowing(screen, kTreeBarWidth, 0, kViewWidth, bottom, columns, rows);
}

// The number of the rectangle's pixels that stand out from the given background (the
// tree's texts and icons).
inline int InkPixels(const QImage& screen, int left, int top, int right, int bottom, QRgb background) {
  const int back = qGray(background);
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (std::abs(qGray(screen.pixel(x, y)) - back) > 60) ++n;
  return n;
}
// The tree bar at the left of a one-monitor screen shows its fourth row (the series):
// texts and icons against the background of the tree's empty lower part.
inline bool SeriesRowShown(const QImage& screen) { return InkPixels(screen, 4, 62, 270, 84, screen.pixel(4, 300)) > 20; }
// The grey pixels of the thumbnail strip along the bottom, right of the tree bar (the
// preference's default place), sampled on a grid: the thumbnails that have arrived.
inline int StripThumbnailPixels(const QImage& s) {
  int n = 0;
  for (int y = 575; y < 660; y += 4)
    for (int px = kTreeBarWidth + 4; px < kMonitorWidth; px += 6) {
      const QRgb p = s.pixel(px, y);
      n += (qRed(p) > 60 && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) ? 1 : 0;
    }
  return n;
}

// The cells of the 2 x 2 grid whose centre shows the phantom's grey body, one character a
// cell ("1" shows it): "1001" for the first and the last cell. An error image is dark
// there, an empty cell black.
inline std::string PhantomCells(const QImage& screen) {
  std::string cells;
  for (int cell = 0; cell < 4; ++cell) {
    const QRgb p = screen.pixel(kTreeBarWidth + kViewWidth / 4 + (cell % 2) * kViewWidth / 2,
                                kViewHeight / 4 + (cell / 2) * kViewHeight / 2);
    cells += qRed(p) > 90 && qRed(p) < 170 && qRed(p) == qGreen(p) ? '1' : '0';
  }
  return cells;
}

// A program test on its own X server: the program's folders, a private Xvfb with one
// monitor (or two side by side, the second the viewer's), the connection to it, and the
// program started on it with its window.
class OnXvfb : public ::testing::Test {
 protected:
  // Starts the X server at the first call, then the program with the arguments (its
  // environment: the folders' and the given entries; its current folder: currentFolder when
  // set) and waits for its window: the frame, or the message it starts with. False when the
  // test cannot go on: without an X server the test is skipped, without a window it fails.
  bool Run(const std::vector<std::string>& args = {}, const std::vector<std::string>& env = {}, int monitors = 1) {
    if (!StartX(monitors)) return false;
    std::vector<std::string> all = setUp.Env();
    all.insert(all.end(), env.begin(), env.end());
    program = std::make_unique<Started>(all, args, setUp.dir.File("stderr.txt"), currentFolder);
    if (!program->process->Started()) {
      ADD_FAILURE() << "the program did not start";
      return false;
    }
    frame = 0;
    if (!WaitFor([&] { return (frame = x->FrameOf(program->Pid())) != 0; })) {
      ADD_FAILURE() << "no window of the program";
      return false;
    }
    return true;
  }
  // What the last started program wrote on its standard error (kept in a file of the
  // program's folders), and on its standard output once it has ended.
  std::string ErrorOutput() const { return program ? program->process->ErrorOutput() : ""; }
  std::string RestOfOutput() { return program ? program->process->RestOfOutput() : ""; }
  // Starts the X server with its monitors at the first call. False when the test cannot
  // go on: skipped without an X server, failed without a connection to it.
  bool StartX(int monitors = 1) {
    if (xvfb) return true;
    viewerLeft = monitors == 2 ? kMonitorWidth : 0;
    std::vector<kxtest::TestMonitor> screens{{"LEFT", 0, 0, kMonitorWidth, kMonitorHeight, 340, 270, true}};
    if (monitors == 2) screens.push_back({"RIGHT", kMonitorWidth, 0, kMonitorWidth, kMonitorHeight, 340, 270, false});
    xvfb = std::make_unique<kxtest::XvfbMonitors>(screens);
    if (!xvfb->Ready()) {
      [&] { GTEST_SKIP() << xvfb->Why(); }();
      return false;
    }
    x = std::make_unique<kxtest::XScreen>();
    if (!x->Open()) {
      ADD_FAILURE() << "no connection to the X server";
      return false;
    }
    return true;
  }
  // Takes pictures of the screen until one shows what is asked or the time is up; the last
  // picture stays in `screen` and, given a name, is left as that PNG.
  bool Shows(const std::function<bool(const QImage&)>& done, int seconds, const std::string& png = "") {
    const bool shown = WaitFor(
        [&] {
          screen = x->Screen();
          return done(screen);
        },
        seconds);
    if (!png.empty()) Save(screen, png);
    return shown;
  }
  // Takes pictures until the region holds still (the same pixels in three pictures half a
  // second apart: the program has drawn all it was asked, its full-quality pass included,
  // however loaded the machine) and the picture shows what is asked; as Shows otherwise.
  bool ShowsSettled(const std::function<bool(const QImage&)>& done, const QRect& region, int seconds,
                    const std::string& png = "") {
    QImage previous;
    int same = 0;
    const bool shown = WaitFor(
        [&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(500));
          screen = x->Screen();
          const QImage part = screen.copy(region);
          same = !previous.isNull() && part == previous ? same + 1 : 0;
          previous = part;
          return same >= 2 && done(screen);
        },
        seconds);
    if (!png.empty()) Save(screen, png);
    return shown;
  }
  // Waits for the 2 x 2 grid to show the phantom in the given cells (as PhantomCells
  // writes them); says which cells showed it and what the server was asked when it did not.
  ::testing::AssertionResult ShowsCells(const std::string& cells, const kxtest::HttpServer& server, int seconds,
                                        const std::string& png = "") {
    if (Shows([&](const QImage& s) { return PhantomCells(s) == cells; }, seconds, png))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cells " << PhantomCells(screen) << " instead of " << cells << "\n"
                                         << server.Requests();
  }
  // The frame has built its toolbar (after it wrote its files) and painted it.
  bool ShowsToolbar(int seconds = 60) {
    return Shows([&](const QImage& s) { return ToolbarPainted(s, viewerLeft); }, seconds);
  }
  // Closes the window as the desktop does: the program ends cleanly. A program still
  // running two minutes later (a failed step left a modal dialog open) is a failure and is
  // killed, so that a run of many tests goes on.
  void Close() {
    x->AskToClose(frame);
    if (!EndsWithin(program->Pid(), 120)) {
      ADD_FAILURE() << "the program did not end when its window was closed";
      program->process->Kill();
    }
    // A program stopped by a sanitizer's finding tells why on its standard error.
    const int status = program->Wait();
    EXPECT_TRUE(ExitedCleanly(status)) << "wait status " << status << "; standard error: " << program->process->ErrorOutput();
  }
  // Whether the child has ended (it is left to Wait to collect) within the time.
  static bool EndsWithin(pid_t pid, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
      const size_t paren = text.rfind(')');
      if (text.empty() || (paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'Z')) return true;
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  ProgramSetUp setUp;
  std::unique_ptr<kxtest::XvfbMonitors> xvfb;
  std::unique_ptr<kxtest::XScreen> x;
  std::unique_ptr<Started> program;
  unsigned long frame = 0;
  int viewerLeft = 0;         // the viewer monitor's left edge on the screen
  std::string currentFolder;  // the program's current folder when not empty
  QImage screen;
};

// Opens the File menu with Alt then F (the menu bar lies above the monitor with the
// caption) and takes its "Open..." entry by its mnemonic; in the file dialog that comes,
// the path is typed and Return pressed. The dialog is left as a picture. Fails when no
// dialog took the keyboard or when it did not take the path.
inline ::testing::AssertionResult OpenByTheFileMenu(kxtest::XScreen& x, const std::string& path, const std::string& shot) {
  // A click in the empty view gives the frame the keyboard.
  x.Click(kMonitorWidth * 2 / 3, kMonitorHeight / 3);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const unsigned long frame = x.FocusWindow();
  x.Key("Alt_L");
  x.Key("f");
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  x.Key("o");
  // The path is typed once the dialog holds the keyboard: typed before, the keys went
  // elsewhere on a loaded machine. (Waiting for the screen to hold still never ended while
  // the file name's caret blinked.) A menu's popup is no dialog: the dialog is wide.
  unsigned long dialog = 0;
  const bool shown = WaitFor(
      [&] {
        dialog = x.FocusWindow();
        if (dialog == 0 || dialog == frame) return false;
        const std::vector<int> g = x.Geometry(dialog);
        return g.size() == 4 && g[2] >= 300;
      },
      60);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Save(x.Screen(), shot + "_dialog.png");
  if (!shown) return ::testing::AssertionFailure() << "no file dialog took the keyboard";
  x.Type(path);
  // Return opens the path and the dialog goes. On a loaded machine the name's completion
  // list can show while the path is typed and take the first Return for itself: Return
  // again while the dialog keeps the keyboard 5 s later.
  bool gone = false;
  for (int tries = 0; tries < 6 && !gone; ++tries) {
    x.Key("Return");
    gone = WaitFor([&] { return x.FocusWindow() != dialog; }, 5);
  }
  if (!gone) {
    Save(x.Screen(), shot + "_dialog_stays.png");
    return ::testing::AssertionFailure() << "the file dialog kept the keyboard after Return";
  }
  return ::testing::AssertionSuccess();
}

// The child has the program's configuration folder, whose station key protects the stored
// passwords: the program can read them, and the user's own folder is left alone.
inline void WriteProgramDatabase(const ProgramSetUp& setUp, const std::vector<std::pair<std::string, std::string>>& given) {
  std::vector<std::pair<std::string, std::string>> env = given;
  env.emplace_back("KX_PROGRAM_DB", setUp.data + "/db");
  env.emplace_back("XDG_CONFIG_HOME", setUp.xdg);
  env.emplace_back("XDG_DATA_HOME", setUp.xdg);
  std::map<std::string, std::string> before;
  for (const auto& [name, value] : env) {
    if (const char* old = std::getenv(name.c_str())) before[name] = old;
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  std::string output;
  const int status = kxtest::RunProgram(
      {fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=ProgramDatabase.WritesTheRowsAProgramTestAsksFor"},
      &output, true);
  for (const auto& entry : env) {
    const auto old = before.find(entry.first);
    if (old != before.end())
      ::setenv(entry.first.c_str(), old->second.c_str(), 1);
    else
      ::unsetenv(entry.first.c_str());
  }
  ASSERT_EQ(status, 0) << output;
}

}  // namespace programtest
