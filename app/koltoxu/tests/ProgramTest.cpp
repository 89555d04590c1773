// The real program under a private Xvfb with two monitors, started with fresh settings,
// registry and configuration folders: it brings the settings database to the current
// version, writes the configuration files once, covers the first monitor with its frame
// (toolbar at the bottom, the view pane above), closes cleanly when the desktop asks its
// window to close, and a second start closes the first and takes over. Without a display
// it says so in one line.
#include <settings/DatabaseSchema.h>
#include <settings/DbAccess.h>
#include <settings/LayoutPresets.h>
#include <settings/ServerSettings.h>

#include <localdb/CVARNDbEmbedded.h>
#include <testsupport/ChildProcess.h>
#include <testsupport/CtSeries.h>
#include <testsupport/HttpServer.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <testsupport/XvfbMonitors.h>
#include <win32/registry.h>

#include "XScreen.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <map>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

// The test program's leak-checker suppressions (outside libraries only), handed to the
// program it starts in sanitizer builds.
extern "C" const char* __lsan_default_suppressions() __attribute__((weak));

namespace {

constexpr int kMonitorWidth = 1024, kMonitorHeight = 768;

// Polls a condition until it holds or the time is up (a program start on a loaded machine
// takes seconds); answers the condition.
bool WaitFor(const std::function<bool()>& done, int seconds = 90) {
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
    if (__lsan_default_suppressions) {
      const std::string file = dir.Write("lsan.supp", __lsan_default_suppressions());
      const char* options = std::getenv("LSAN_OPTIONS");
      env.push_back("LSAN_OPTIONS=" + std::string(options ? options : "") + (options ? ":" : "") +
                    "suppressions=" + file);
    }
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
struct Started {
  std::unique_ptr<kxtest::ChildProcess> process;
  bool ended = false;
  Started(const std::vector<std::string>& env, const std::vector<std::string>& args = {})
      : process(std::make_unique<kxtest::ChildProcess>(KX_KOLTOXU, args, env)) {}
  ~Started() {
    if (!ended && process->Started()) process->Kill();
  }
  int Wait() {
    ended = true;
    return process->Wait();
  }
  pid_t Pid() const { return process->Pid(); }
};

// Whether most of the bottom band of the viewer monitor (where the toolbar docks) is
// painted in the toolbar's background colour.
bool ToolbarPainted(const QImage& screen, QRgb background) {
  int hits = 0, total = 0;
  for (int y = kMonitorHeight - 100; y < kMonitorHeight; y += 7)
    for (int x = kMonitorWidth; x < 2 * kMonitorWidth; x += 13, ++total)
      if (screen.pixel(x, y) == background) ++hits;
  return hits * 4 > total;
}

bool ExitedCleanly(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

std::string OutputDir() {
  const std::string dir = std::string(KX_BINARY_DIR) + "/test-output";
  fs::create_directories(dir);
  return dir;
}

TEST(Program, WithoutADisplayItSaysSoInOneLineAndEnds) {
  ProgramSetUp setUp;
  kxtest::ChildProcess program(KX_KOLTOXU, {}, {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="});
  ASSERT_TRUE(program.Started());
  const std::string line = program.Line();
  EXPECT_NE(line.find("no display"), std::string::npos) << line;
  EXPECT_EQ(program.Line(), "");  // nothing more on its output
  const int status = program.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
}

TEST(Program, StartsFullScreenOnTheFirstMonitorWritesItsFilesOnceAndASecondStartTakesOver) {
  ProgramSetUp setUp;
  kxtest::XvfbMonitors xvfb({{"LEFT", 0, 0, kMonitorWidth, kMonitorHeight, 340, 270, true},
                             {"RIGHT", kMonitorWidth, 0, kMonitorWidth, kMonitorHeight, 340, 270, false}});
  if (!xvfb.Ready()) GTEST_SKIP() << xvfb.Why();
  kxtest::XScreen x;
  ASSERT_TRUE(x.Open());

  // First start: fresh folders.
  Started first(setUp.Env());
  ASSERT_TRUE(first.process->Started());
  unsigned long frame = 0;
  ASSERT_TRUE(WaitFor([&] { return (frame = x.FrameOf(first.Pid())) != 0; })) << "no window of the program";
  // With two monitors the first is the control screen (the preference's default) and the
  // viewer area is the second: the frame's client area covers it exactly, the caption and
  // borders lie outside it.
  const std::vector<int> g = x.Geometry(frame);
  const int border = kMonitorWidth - g[0];
  EXPECT_GE(border, 0);
  EXPECT_LT(g[1], 0) << "the caption lies above the monitor";
  EXPECT_EQ(g[0] + g[2], 2 * kMonitorWidth + border);
  EXPECT_EQ(g[1] + g[3], kMonitorHeight + border);

  // The toolbar paints its background at the bottom; the empty view pane above is black.
  const QRgb toolbarBackground = qRgb(92, 103, 104);
  QImage screen;
  const bool painted = WaitFor(
      [&] {
        screen = x.Screen();
        return ToolbarPainted(screen, toolbarBackground);
      },
      60);
  screen.save(QString::fromStdString(OutputDir() + "/koltoxu_program_two_monitors.png"));
  ASSERT_TRUE(painted) << "the toolbar was not painted";
  EXPECT_EQ(screen.pixel(kMonitorWidth + kMonitorWidth / 2, 100), qRgb(0, 0, 0));

  // The configuration files are written at the first start.
  for (const std::string& file : setUp.ConfigFiles()) EXPECT_TRUE(fs::is_regular_file(file)) << file;
  // A file the user edited is kept, a deleted one comes back at the next start.
  const std::string edited = setUp.program + "/Config/ImageInfos.xml";
  { std::ofstream(edited, std::ios::app) << "<!-- edited -->\n"; }
  const std::string editedText = kxtest::TempDir::Read(edited);
  fs::remove(setUp.program + "/Config/LangFR.xml");

  // A second start closes the first (which ends cleanly) and takes over.
  Started second(setUp.Env());
  ASSERT_TRUE(second.process->Started());
  EXPECT_TRUE(ExitedCleanly(first.Wait()));
  unsigned long secondFrame = 0;
  ASSERT_TRUE(WaitFor([&] { return (secondFrame = x.FrameOf(second.Pid())) != 0; }));
  // The frame shows before it writes the files; its toolbar is built after them.
  ASSERT_TRUE(WaitFor([&] { return ToolbarPainted(x.Screen(), toolbarBackground); }));
  EXPECT_TRUE(fs::is_regular_file(setUp.program + "/Config/LangFR.xml"));
  EXPECT_EQ(kxtest::TempDir::Read(edited), editedText);

  // Closing the window as the desktop does ends the program cleanly.
  x.AskToClose(secondFrame);
  EXPECT_TRUE(ExitedCleanly(second.Wait()));

  // The settings database reached the current version.
  nVARNBaseEmbedded::CVARNDbEmbedded db;
  db.o_InitDataBaseDir((setUp.data + "/db").c_str(), "");
  ASSERT_EQ(db.o_bConnexion("VARNViewer", "", "", "", 3306, 0, 50, "", 0), 1) << db.o_strGetLastError();
  SetSettingsDatabase(&db);
  auto row = settings::FirstRow("SELECT MAX(DBVersion) FROM version");
  ASSERT_TRUE(row && (*row)[0]);
  EXPECT_EQ(std::atoi((*row)[0]->c_str()), kCurrentDbVersion);
  SetSettingsDatabase(nullptr);
}

// The number of pixels of the colour in the rectangle.
int CountColour(const QImage& screen, QRgb colour, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = std::max(top, 0); y < std::min(bottom, screen.height()); ++y)
    for (int x = std::max(left, 0); x < std::min(right, screen.width()); ++x)
      if (screen.pixel(x, y) == colour) ++n;
  return n;
}

TEST(Program, WithEnableSplashTheSplashShowsCentredOnTheViewerMonitor) {
  ProgramSetUp setUp;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnworks\\VARNViewer", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            0);
  const DWORD one = 1;
  RegSetValueExA(key, "Enable Splash", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
  RegCloseKey(key);
  kxtest::XvfbMonitors xvfb({{"ONLY", 0, 0, kMonitorWidth, kMonitorHeight, 340, 270, true}});
  if (!xvfb.Ready()) GTEST_SKIP() << xvfb.Why();
  kxtest::XScreen x;
  ASSERT_TRUE(x.Open());
  Started program(setUp.Env());
  ASSERT_TRUE(program.process->Started());
  unsigned long frame = 0;
  ASSERT_TRUE(WaitFor([&] { return (frame = x.FrameOf(program.Pid())) != 0; })) << "no window of the program";
  // The splash (640 by 320, the shipped description) is framed in blue and lies over the
  // middle of the monitor: its frame shows there and nowhere near the monitor's edges.
  const QRgb frameBlue = qRgb(5, 101, 182);
  const int left = (kMonitorWidth - 640) / 2, top = (kMonitorHeight - 320) / 2;
  QImage screen;
  const bool shown = WaitFor(
      [&] {
        screen = x.Screen();
        return CountColour(screen, frameBlue, left - 4, top - 4, left + 640 + 4, top + 320 + 4) > 2 * (640 + 320);
      },
      60);
  screen.save(QString::fromStdString(OutputDir() + "/koltoxu_program_splash.png"));
  ASSERT_TRUE(shown) << "no splash over the middle of the monitor";
  EXPECT_EQ(CountColour(screen, frameBlue, left + 8, top + 8, left + 632, top + 312), 0) << "the frame is the splash's edge";
  EXPECT_EQ(screen.pixel(left + 320, top + 300), qRgb(200, 200, 200)) << "the splash's background";
  x.AskToClose(frame);
  EXPECT_TRUE(ExitedCleanly(program.Wait()));
}

// Opened with a DICOM file, the program has download workers when it is closed: their stop
// must leave the quit request to the program's own loop, or the program never ends.
TEST(Program, OpenedWithADicomFileItEndsWhenItsWindowIsClosed) {
  ProgramSetUp setUp;
  kxtest::XvfbMonitors xvfb({{"LEFT", 0, 0, kMonitorWidth, kMonitorHeight, 340, 270, true},
                             {"RIGHT", kMonitorWidth, 0, kMonitorWidth, kMonitorHeight, 340, 270, false}});
  if (!xvfb.Ready()) GTEST_SKIP() << xvfb.Why();
  kxtest::XScreen x;
  ASSERT_TRUE(x.Open());
  const std::string file = setUp.data + "/CT_small.dcm";
  fs::copy_file(kxtest::PydicomTestFiles() + "/CT_small.dcm", file);
  kxtest::ChildProcess program(KX_KOLTOXU, {file}, setUp.Env());
  ASSERT_TRUE(program.Started());
  unsigned long frame = 0;
  ASSERT_TRUE(WaitFor([&] { return (frame = x.FrameOf(program.Pid())) != 0; })) << "no window of the program";
  ASSERT_TRUE(WaitFor([&] { return ToolbarPainted(x.Screen(), qRgb(92, 103, 104)); }, 60));
  x.AskToClose(frame);
  EXPECT_TRUE(ExitedCleanly(program.Wait()));
}

// The share of the rectangle's sampled pixels that are not black, and the number of its
// pixels that stand out from the given background (the tree's texts and icons).
double NonBlackShare(const QImage& screen, int left, int top, int right, int bottom) {
  int n = 0, total = 0;
  for (int y = top; y < bottom; y += 5)
    for (int x = left; x < right; x += 5, ++total)
      if (screen.pixel(x, y) != qRgb(0, 0, 0)) ++n;
  return total ? static_cast<double>(n) / total : 0.0;
}
int InkPixels(const QImage& screen, int left, int top, int right, int bottom, QRgb background) {
  const int back = qGray(background);
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (std::abs(qGray(screen.pixel(x, y)) - back) > 60) ++n;
  return n;
}
// The tree bar at the left of a one-monitor screen shows its fourth row (the series):
// texts and icons against the background of the tree's empty lower part.
bool SeriesRowShown(const QImage& screen) { return InkPixels(screen, 4, 62, 270, 84, screen.pixel(4, 300)) > 20; }

// "/dicomdir:" names a DICOMDIR: the program loads it into the tree bar, whose tree then
// shows the folder and its patient at the left of the viewer area. Opened with a file
// only, the bar (shown by the default preference) has an empty tree.
TEST(Program, ADicomDirOnTheCommandLineIsShownInTheTreeBar) {
  ProgramSetUp setUp;
  const std::string cd = setUp.data + "/cd";
  fs::create_directories(cd);
  fs::copy_file(kxtest::PydicomTestFiles() + "/CT_small.dcm", cd + "/CT1");
  ASSERT_EQ(kxtest::RunProgram({"dcmmkdir", "--input-directory", cd, "+D", cd + "/DICOMDIR", "-Pgp", "CT1"}), 0);
  kxtest::XvfbMonitors xvfb({{"LEFT", 0, 0, kMonitorWidth, kMonitorHeight, 340, 270, true},
                             {"RIGHT", kMonitorWidth, 0, kMonitorWidth, kMonitorHeight, 340, 270, false}});
  if (!xvfb.Ready()) GTEST_SKIP() << xvfb.Why();
  kxtest::XScreen x;
  ASSERT_TRUE(x.Open());
  // The tree's top band, inside the bar (280 wide at the left of the viewer monitor).
  const int left = kMonitorWidth + 4, right = kMonitorWidth + 270, top = 2, bottom = 120;
  for (const bool withDicomDir : {true, false}) {
    SCOPED_TRACE(withDicomDir ? "dicomdir" : "file");
    const std::vector<std::string> args{withDicomDir ? "/dicomdir:" + cd + "/DICOMDIR" : cd + "/CT1"};
    kxtest::ChildProcess program(KX_KOLTOXU, args, setUp.Env());
    ASSERT_TRUE(program.Started());
    bool ended = false;
    struct KillUnlessEnded {
      kxtest::ChildProcess& p;
      bool& ended;
      ~KillUnlessEnded() {
        if (!ended) p.Kill();
      }
    } guard{program, ended};
    unsigned long frame = 0;
    ASSERT_TRUE(WaitFor([&] { return (frame = x.FrameOf(program.Pid())) != 0; })) << "no window of the program";
    ASSERT_TRUE(WaitFor([&] { return ToolbarPainted(x.Screen(), qRgb(92, 103, 104)); }, 60));
    QImage screen;
    const bool filled = WaitFor(
        [&] {
          screen = x.Screen();
          // The tree's empty lower part gives its background (the menu colour).
          const QRgb background = screen.pixel(left, 300);
          return NonBlackShare(screen, left, top, right, bottom) > 0.8 &&
                 InkPixels(screen, left, top, right, bottom, background) > 40;
        },
        withDicomDir ? 30 : 3);
    EXPECT_GT(NonBlackShare(screen, left, top, right, bottom), 0.8) << "the tree bar is shown";
    if (withDicomDir) {
      screen.save(QString::fromStdString(OutputDir() + "/koltoxu_program_dicomdir_tree_bar.png"));
      EXPECT_TRUE(filled) << "the tree shows no DICOMDIR";
    } else {
      EXPECT_FALSE(filled) << "the tree is empty";
    }
    x.AskToClose(frame);
    ended = true;
    EXPECT_TRUE(ExitedCleanly(program.Wait()));
  }
}

TEST(Program, ASettingsDatabaseThatCannotStartIsReportedAndTheStartEnds) {
  ProgramSetUp setUp;
  // The database folder is a file: the embedded server cannot start on it.
  { std::ofstream(setUp.data + "/db") << "not a folder\n"; }
  kxtest::XvfbMonitors xvfb({{"ONLY", 0, 0, kMonitorWidth, kMonitorHeight, 340, 270, true}});
  if (!xvfb.Ready()) GTEST_SKIP() << xvfb.Why();
  kxtest::XScreen x;
  ASSERT_TRUE(x.Open());
  Started program(setUp.Env());
  ASSERT_TRUE(program.process->Started());
  // The message box is the program's only window; the user closes it.
  unsigned long box = 0;
  ASSERT_TRUE(WaitFor([&] { return (box = x.FrameOf(program.Pid())) != 0; })) << "no message";
  x.Screen().save(QString::fromStdString(OutputDir() + "/koltoxu_program_database_refused.png"));
  x.AskToClose(box);
  const int status = program.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  // Nothing of the frame was made.
  EXPECT_FALSE(fs::exists(setUp.program + "/Config"));
}


// ---- the program showing studies in its view

// The embedded settings database stays locked by a process that opened it once: the rows a
// program test needs are written by a child run of this test program (the test below,
// which does its work only when asked through the environment).
TEST(ProgramDatabase, WritesTheRowsAProgramTestAsksFor) {
  const char* folder = std::getenv("KX_PROGRAM_DB");
  if (!folder) GTEST_SKIP() << "only run by a program test";
  nVARNBaseEmbedded::CVARNDbEmbedded db;
  db.o_InitDataBaseDir(folder, "");
  ASSERT_EQ(db.o_bConnexion("VARNViewer", "", "", "", 3306, 0, 50, "", 0), 1) << db.o_strGetLastError();
  SetSettingsDatabase(&db);
  UpdateDatabase();
  if (const char* server = std::getenv("KX_PROGRAM_DB_LOCAL_SERVER")) {
    RemoteServerSettings row;
    row.description = row.address = server;
    row.connectionMode = "Local";
    row.maxDownloadThreads = 2;
    EXPECT_TRUE(DbInsertRemoteServer(row));
  }
  // "address login password": an image server whose pages ask for that login.
  if (const char* server = std::getenv("KX_PROGRAM_DB_LOGIN_SERVER")) {
    std::istringstream in(server);
    RemoteServerSettings row;
    in >> row.address >> row.login >> row.password;
    row.description = row.address;
    row.useApacheAuth = true;
    row.maxDownloadThreads = 2;
    EXPECT_TRUE(DbInsertRemoteServer(row));
  }
  if (const char* layout = std::getenv("KX_PROGRAM_DB_IMAGE_LAYOUT"))
    EXPECT_TRUE(DbSetLastImageLayout(layout[0] - '0', layout[2] - '0'));
  SetSettingsDatabase(nullptr);
}

// Writes the rows through a child run of this program: env holds the KX_PROGRAM_DB_* values.
void WriteProgramDatabase(const ProgramSetUp& setUp, const std::vector<std::pair<std::string, std::string>>& env) {
  ::setenv("KX_PROGRAM_DB", (setUp.data + "/db").c_str(), 1);
  for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
  std::string output;
  const int status = kxtest::RunProgram(
      {fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=ProgramDatabase.WritesTheRowsAProgramTestAsksFor"},
      &output, true);
  ::unsetenv("KX_PROGRAM_DB");
  for (const auto& entry : env) ::unsetenv(entry.first.c_str());
  ASSERT_EQ(status, 0) << output;
}

// How many of the cells of a columns x rows grid over the viewer area show something at
// their centre (the phantom's body is grey there, an empty cell black).
// The tree bar docked at the left when the program starts (the ShowTreebar preference is on
// by default): the view's cells take the rest of the monitor's width.
constexpr int kTreeBarWidth = 280;

int CellsShowing(const QImage& screen, int left, int top, int width, int height, int columns, int rows) {
  int n = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const QRgb p = screen.pixel(left + width * (2 * c + 1) / (2 * columns), top + height * (2 * r + 1) / (2 * rows));
      if (qRed(p) > 40 && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) ++n;
    }
  return n;
}

// Opened by its command line with one DICOM file, the program shows it in its view.
TEST(Program, OpenedWithADicomFileItShowsTheImageInItsView) {
  ProgramSetUp setUp;
  kxtest::XvfbMonitors xvfb({{"ONLY", 0, 0, kMonitorWidth, kMonitorHeight, 340, 270, true}});
  if (!xvfb.Ready()) GTEST_SKIP() << xvfb.Why();
  kxtest::XScreen x;
  ASSERT_TRUE(x.Open());
  const std::vector<std::string> slice = kxtest::WriteCtSeries(setUp.data + "/one", 1, 512);
  ASSERT_EQ(slice.size(), 1u);
  Started program(setUp.Env(), {slice[0]});
  ASSERT_TRUE(program.process->Started());
  unsigned long frame = 0;
  ASSERT_TRUE(WaitFor([&] { return (frame = x.FrameOf(program.Pid())) != 0; })) << "no window of the program";
  QImage screen;
  const bool shown = WaitFor(
      [&] {
        screen = x.Screen();
        return CellsShowing(screen, kTreeBarWidth, 0, kMonitorWidth - kTreeBarWidth, kMonitorHeight - 120, 1, 1) == 1;
      },
      60);
  screen.save(QString::fromStdString(OutputDir() + "/koltoxu_program_one_dicom_file.png"));
  EXPECT_TRUE(shown) << "the image is not in the view";
  x.AskToClose(frame);
  EXPECT_TRUE(ExitedCleanly(program.Wait()));
}

// The real program under the mouse of the X server: a right-button drag over the image
// windows it (the picture and the window text in the corner change), a right click opens
// the image menu at the cursor and a click beside the menu closes it.
TEST(Program, TheMouseWindowsTheImageAndOpensTheImageMenu) {
  ProgramSetUp setUp;
  kxtest::XvfbMonitors xvfb({{"ONLY", 0, 0, kMonitorWidth, kMonitorHeight, 340, 270, true}});
  if (!xvfb.Ready()) GTEST_SKIP() << xvfb.Why();
  kxtest::XScreen x;
  ASSERT_TRUE(x.Open());
  if (!x.HasInput()) GTEST_SKIP() << "the X server takes no input from clients (XTEST)";
  const std::vector<std::string> slice = kxtest::WriteCtSeries(setUp.data + "/one", 1, 512);
  ASSERT_EQ(slice.size(), 1u);
  Started program(setUp.Env(), {slice[0]});
  ASSERT_TRUE(program.process->Started());
  unsigned long frame = 0;
  ASSERT_TRUE(WaitFor([&] { return (frame = x.FrameOf(program.Pid())) != 0; })) << "no window of the program";
  const int left = kTreeBarWidth, width = kMonitorWidth - kTreeBarWidth, height = kMonitorHeight - 120;
  QImage before;
  ASSERT_TRUE(WaitFor(
      [&] {
        before = x.Screen();
        return CellsShowing(before, left, 0, width, height, 1, 1) == 1;
      },
      60))
      << "the image is not in the view";
  // Let the first paints settle: the picture compared below must be the final one.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  before = x.Screen();
  const int cx = left + width / 2, cy = height / 2;
  // The pixels of a region that differ between two pictures.
  const auto changed = [](const QImage& a, const QImage& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int xx = x0; xx < x1; ++xx) n += a.pixel(xx, y) != b.pixel(xx, y) ? 1 : 0;
    return n;
  };

  // A right-button drag: windowing.
  x.MovePointer(cx, cy);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  x.Button(3, true);
  for (int step = 1; step <= 8; ++step) {
    x.MovePointer(cx + 10 * step, cy + 6 * step);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  x.Button(3, false);
  QImage windowed;
  const bool imageChanged = WaitFor(
      [&] {
        windowed = x.Screen();
        return changed(before, windowed, cx - 100, cy - 100, cx + 100, cy + 100) > 1000;
      },
      20);
  windowed.save(QString::fromStdString(OutputDir() + "/koltoxu_program_mouse_windowing.png"));
  EXPECT_TRUE(imageChanged) << "the drag windowed the image";
  // The window text sits in the lower right corner of the cell.
  EXPECT_GT(changed(before, windowed, left + width - 260, height - 90, left + width, height), 20)
      << "the corner text shows the new window";

  // A right click without moving: the image menu at the cursor.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));  // not a double click
  const int mx = cx - 200, my = cy - 150;
  x.MovePointer(mx, my);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const QImage beforeMenu = x.Screen();
  x.Button(3, true);
  x.Button(3, false);
  QImage menu;
  const bool opened = WaitFor(
      [&] {
        menu = x.Screen();
        return changed(beforeMenu, menu, mx, my, mx + 150, my + 40) > 500;
      },
      20);
  menu.save(QString::fromStdString(OutputDir() + "/koltoxu_program_mouse_image_menu.png"));
  EXPECT_TRUE(opened) << "the image menu opened at the cursor";
  EXPECT_EQ(changed(beforeMenu, menu, mx - 60, my - 60, mx - 2, my - 2), 0) << "nothing opened above and left of it";
  // A left click beside the menu closes it.
  x.MovePointer(left + 20, height - 20);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  x.Button(1, true);
  x.Button(1, false);
  EXPECT_TRUE(WaitFor([&] { return changed(beforeMenu, x.Screen(), mx, my, mx + 150, my + 40) < 50; }, 20))
      << "the menu closed";

  x.AskToClose(frame);
  EXPECT_TRUE(ExitedCleanly(program.Wait()));
}

// Opened by its command line with the study link file of a folder holding a 300-slice
// 512 x 512 CT series (written with dump2dcm), the program lays the series out on the
// stored 3 x 3 grid, which fills as the workers load the images.
TEST(Program, OpenedWithAFolderStudyItFillsItsGridAsTheImagesArrive) {
  ProgramSetUp setUp;
  kxtest::XvfbMonitors xvfb({{"ONLY", 0, 0, kMonitorWidth, kMonitorHeight, 340, 270, true}});
  if (!xvfb.Ready()) GTEST_SKIP() << xvfb.Why();
  kxtest::XScreen x;
  ASSERT_TRUE(x.Open());
  const int count = 300;
  const std::vector<std::string> files = kxtest::WriteCtSeries(setUp.data + "/patients/sub", count, 512);
  ASSERT_EQ(static_cast<int>(files.size()), count);
  // The image server only hands out the series link file; the images are read from the folder.
  std::string link = "[GENERAL]\nSeriesInstanceUID=1.2.826.0.1.3680043.9.7433.5.1001\nLocalPatientsFolder=" +
                     setUp.data + "/patients\nSP=/sub\n[SERIE]\nType=DICOM_NATIF\n";
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "ct%03d", i);
    link += "[" + std::to_string(i) + "]\nUID=" + name + "\nSDN=" + std::to_string(fs::file_size(files[i])) + "\n";
  }
  // The folder's files are named by their UID.
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "ct%03d", i);
    fs::rename(files[i], setUp.data + "/patients/sub/" + name + ".dicom");
  }
  kxtest::HttpServer::Answer answer;
  answer.body = link;
  kxtest::HttpServer server({{"/kolt4/link_image_php.php?user_ID=7&key=K3y&action=serie&type=1&serie_code=21", answer}},
                            setUp.data);
  ASSERT_TRUE(server.Started());
  const std::string address = "127.0.0.1:" + std::to_string(server.Port());
  WriteProgramDatabase(setUp, {{"KX_PROGRAM_DB_LOCAL_SERVER", address}, {"KX_PROGRAM_DB_IMAGE_LAYOUT", "3x3"}});
  const std::string study = setUp.data + "/study.lnk";
  std::ofstream(study) << "[GENERAL]\nCU=7\nClef=K3y\nPN=TEST^SERIES\nSN=" << address
                       << "\nSSL=0\n[SERIE]\nCTI=1\n[ERREUR]\nStatus=Valide\n[STUDY]\nCOUNT=1\n[STUDY0]\n"
                          "StudyInstanceUID=1.2.826.0.1.3680043.9.7433.5.1000\nSTUDY=55\nDE=03/04/2009 10:11:12\n"
                          "Desc=Chest\nNbSe=1\nMod0=CT\nN0=21\nNbIm0="
                       << count << "\nDICOM0=1\nDesc0=Folder\n";
  Started program(setUp.Env(), {study});
  ASSERT_TRUE(program.process->Started());
  unsigned long frame = 0;
  ASSERT_TRUE(WaitFor([&] { return (frame = x.FrameOf(program.Pid())) != 0; })) << "no window of the program";
  QImage screen;
  const bool filled = WaitFor(
      [&] {
        screen = x.Screen();
        return CellsShowing(screen, kTreeBarWidth, 0, kMonitorWidth - kTreeBarWidth, kMonitorHeight - 120, 3, 3) == 9;
      },
      90);
  screen.save(QString::fromStdString(OutputDir() + "/koltoxu_program_ct_folder_300.png"));
  EXPECT_TRUE(filled) << "the 3 x 3 grid did not fill";
  x.AskToClose(frame);
  EXPECT_TRUE(ExitedCleanly(program.Wait()));
}


// A study on the image server (HTTPS with its own certificate) and its link file: two
// series of four CT images, the first with two good images, a 404 and a cut download, the
// second behind the server's login (which the settings database holds). The program's
// database gets a 2 x 2 grid.
struct ServedStudy {
  std::string cert, key, study;
  std::unique_ptr<kxtest::HttpServer> server;

  explicit ServedStudy(ProgramSetUp& setUp) : cert(setUp.data + "/cert.pem"), key(setUp.data + "/key.pem") {
    if (!kxtest::MakeSelfSignedCertificate(cert, key)) return;
    std::map<std::string, kxtest::HttpServer::Answer> routes;
    for (int series : {1, 2}) {
      const std::vector<std::string> files =
          kxtest::WriteCtSeries(setUp.data + "/served" + std::to_string(series), 4, 256,
                                "1.2.826.0.1.3680043.9.7433.6." + std::to_string(series));
      if (files.size() != 4u) return;
      const std::string n = std::to_string(series);
      std::string link = "[GENERAL]\nSeriesInstanceUID=1.2.3." + n + "\nRS=img/" + n + "\n[SERIE]\nType=DICOM\n";
      for (int i = 0; i < 4; ++i) {
        const std::string bytes = kxtest::TempDir::Read(files[i]);
        const std::string uid = "1.2.826.0.1.3680043.9.7433.6." + n + "." + std::to_string(i);
        link += "[" + std::to_string(i) + "]\nUID=" + uid + "\nSWL=" + std::to_string(bytes.size()) + "\n";
        kxtest::HttpServer::Answer image;
        image.body = bytes;
        if (series == 2) image.basicAuth = "reader:s3cret";
        if (series == 1 && i == 1) image = kxtest::HttpServer::Answer{404, "", "", "", -1, 0};
        if (series == 1 && i == 2) {
          image.body = bytes.substr(0, 1000);
          image.contentLength = static_cast<long long>(bytes.size());
        }
        routes["/img/" + n + "/" + uid + "_IMAGE.dic"] = image;
      }
      kxtest::HttpServer::Answer file;
      file.body = link;
      if (series == 2) file.basicAuth = "reader:s3cret";
      routes["/kolt4/link_image_php.php?user_ID=7&key=K3y&action=serie&type=1&serie_code=" + n] = file;
    }
    server = std::make_unique<kxtest::HttpServer>(routes, setUp.data, cert, key);
    if (!server->Started()) return;
    const std::string address = "localhost:" + std::to_string(server->Port());
    WriteProgramDatabase(setUp, {{"KX_PROGRAM_DB_LOGIN_SERVER", address + " reader s3cret"},
                                 {"KX_PROGRAM_DB_IMAGE_LAYOUT", "2x2"}});
    study = setUp.data + "/served.lnk";
    std::ofstream(study) << "[GENERAL]\nCU=7\nClef=K3y\nPN=DOE^JANE\nSN=" << address
                         << "\nSSL=1\n[SERIE]\nCTI=1\n[ERREUR]\nStatus=Valide\n[STUDY]\nCOUNT=1\n[STUDY0]\n"
                            "StudyInstanceUID=1.2.3.9\nSTUDY=55\nDE=03/04/2009 10:11:12\nDesc=Head\nNbSe=2\n"
                            "Mod0=CT\nN0=1\nNbIm0=4\nDICOM0=1\nDesc0=Open\nMod1=CT\nN1=2\nNbIm1=4\nDICOM1=1\nDesc1=Login\n";
  }
  bool Ready() const { return !study.empty(); }
  // The program's environment trusts the server's certificate.
  std::vector<std::string> Env(const ProgramSetUp& setUp) const {
    std::vector<std::string> env = setUp.Env();
    env.push_back("SSL_CERT_FILE=" + cert);
    return env;
  }
  // Waits for the first series on the 2 x 2 grid right of the tree bar: the phantom's grey
  // at the centre of cells 0 and 3, the error image (dark) in cells 1 and 2. The last
  // screen is saved as the PNG.
  void ExpectShown(kxtest::XScreen& x, const std::string& png) const {
    QImage screen;
    const int h = kMonitorHeight - 120;
    const auto phantom = [&](int cell) {
      const int w = kMonitorWidth - kTreeBarWidth;
      const QRgb p = screen.pixel(kTreeBarWidth + w / 4 + (cell % 2) * w / 2, h / 4 + (cell / 2) * h / 2);
      return qRed(p) > 90 && qRed(p) < 170 && qRed(p) == qGreen(p);
    };
    const bool shown = WaitFor(
        [&] {
          screen = x.Screen();
          return phantom(0) && phantom(3);
        },
        90);
    screen.save(QString::fromStdString(OutputDir() + "/" + png));
    EXPECT_TRUE(shown) << server->Requests();
    EXPECT_FALSE(phantom(1));
    EXPECT_FALSE(phantom(2));
  }
};

// Opened with the link file of the served study, the program shows the first series of
// two on the stored 2 x 2 grid with the error image beside the others. The second series,
// behind the server's login, is the next series of the Navigation commands.
TEST(Program, OpenedWithAServedStudyItShowsItsImagesAndTheErrorImage) {
  ProgramSetUp setUp;
  kxtest::XvfbMonitors xvfb({{"ONLY", 0, 0, kMonitorWidth, kMonitorHeight, 340, 270, true}});
  if (!xvfb.Ready()) GTEST_SKIP() << xvfb.Why();
  kxtest::XScreen x;
  ASSERT_TRUE(x.Open());
  const ServedStudy served(setUp);
  ASSERT_TRUE(served.Ready());
  Started program(served.Env(setUp), {served.study});
  ASSERT_TRUE(program.process->Started());
  unsigned long frame = 0;
  ASSERT_TRUE(WaitFor([&] { return (frame = x.FrameOf(program.Pid())) != 0; })) << "no window of the program";
  served.ExpectShown(x, "koltoxu_program_served_study.png");
  x.AskToClose(frame);
  EXPECT_TRUE(ExitedCleanly(program.Wait()));
}

}  // namespace

namespace {

// ---- the program driven through its menus and its tree bar with real X input

// Whether the toolbar's background fills most of the bottom band of a single monitor.
bool ToolbarPaintedOnOneMonitor(const QImage& screen) {
  int hits = 0, total = 0;
  for (int y = kMonitorHeight - 100; y < kMonitorHeight; y += 7)
    for (int x = 0; x < kMonitorWidth; x += 13, ++total)
      if (screen.pixel(x, y) == qRgb(92, 103, 104)) ++hits;
  return hits * 4 > total;
}

// Opens the File menu with Alt then F (the menu bar lies above the monitor with the
// caption) and takes its "Open..." entry by its mnemonic; in the file dialog that comes,
// the path is typed and Return pressed. The dialog is left as a picture.
void OpenByTheFileMenu(kxtest::XScreen& x, const std::string& path, const std::string& shot) {
  // A click in the empty view gives the frame the keyboard.
  x.Click(kMonitorWidth * 2 / 3, kMonitorHeight / 3);
  x.Key("Alt_L");
  x.Key("f");
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  x.Key("o");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  x.Screen().save(QString::fromStdString(OutputDir() + "/" + shot + "_dialog.png"));
  x.Type(path);
  x.Key("Return");
}

TEST(ProgramMenus, OpensADicomFileByTheFileMenuAndItsFileDialog) {
  ProgramSetUp setUp;
  kxtest::XvfbMonitors xvfb({{"ONLY", 0, 0, kMonitorWidth, kMonitorHeight, 340, 270, true}});
  if (!xvfb.Ready()) GTEST_SKIP() << xvfb.Why();
  kxtest::XScreen x;
  ASSERT_TRUE(x.Open());
  const std::vector<std::string> slice = kxtest::WriteCtSeries(setUp.data + "/one", 1, 512);
  ASSERT_EQ(slice.size(), 1u);
  Started program(setUp.Env());
  ASSERT_TRUE(program.process->Started());
  unsigned long frame = 0;
  ASSERT_TRUE(WaitFor([&] { return (frame = x.FrameOf(program.Pid())) != 0; })) << "no window of the program";
  ASSERT_TRUE(WaitFor([&] { return ToolbarPaintedOnOneMonitor(x.Screen()); }, 60));
  OpenByTheFileMenu(x, slice[0], "koltoxu_program_menu_open_file");
  QImage screen;
  const bool shown = WaitFor(
      [&] {
        screen = x.Screen();
        return CellsShowing(screen, kTreeBarWidth, 0, kMonitorWidth - kTreeBarWidth, kMonitorHeight - 120, 1, 1) == 1;
      },
      60);
  screen.save(QString::fromStdString(OutputDir() + "/koltoxu_program_menu_open_file.png"));
  EXPECT_TRUE(shown) << "the image is not in the view";
  x.AskToClose(frame);
  EXPECT_TRUE(ExitedCleanly(program.Wait()));
}

}  // namespace

namespace {

// Opened by the File menu with the link file of a folder study (a 12-slice CT series
// written with dump2dcm, read from the folder the series link file names), the program
// fills its stored 2 x 2 grid.
TEST(ProgramMenus, OpensAFolderStudyByTheFileMenu) {
  ProgramSetUp setUp;
  kxtest::XvfbMonitors xvfb({{"ONLY", 0, 0, kMonitorWidth, kMonitorHeight, 340, 270, true}});
  if (!xvfb.Ready()) GTEST_SKIP() << xvfb.Why();
  kxtest::XScreen x;
  ASSERT_TRUE(x.Open());
  const int count = 12;
  const std::vector<std::string> files = kxtest::WriteCtSeries(setUp.data + "/patients/sub", count, 256);
  ASSERT_EQ(static_cast<int>(files.size()), count);
  std::string link = "[GENERAL]\nSeriesInstanceUID=1.2.826.0.1.3680043.9.7433.5.1001\nLocalPatientsFolder=" +
                     setUp.data + "/patients\nSP=/sub\n[SERIE]\nType=DICOM_NATIF\n";
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "ct%03d", i);
    link += "[" + std::to_string(i) + "]\nUID=" + name + "\nSDN=" + std::to_string(fs::file_size(files[i])) + "\n";
    fs::rename(files[i], setUp.data + "/patients/sub/" + name + ".dicom");
  }
  kxtest::HttpServer::Answer answer;
  answer.body = link;
  kxtest::HttpServer server({{"/kolt4/link_image_php.php?user_ID=7&key=K3y&action=serie&type=1&serie_code=21", answer}},
                            setUp.data);
  ASSERT_TRUE(server.Started());
  const std::string address = "127.0.0.1:" + std::to_string(server.Port());
  WriteProgramDatabase(setUp, {{"KX_PROGRAM_DB_LOCAL_SERVER", address}, {"KX_PROGRAM_DB_IMAGE_LAYOUT", "2x2"}});
  const std::string study = setUp.data + "/study.lnk";
  std::ofstream(study) << "[GENERAL]\nCU=7\nClef=K3y\nPN=TEST^SERIES\nSN=" << address
                       << "\nSSL=0\n[SERIE]\nCTI=1\n[ERREUR]\nStatus=Valide\n[STUDY]\nCOUNT=1\n[STUDY0]\n"
                          "StudyInstanceUID=1.2.826.0.1.3680043.9.7433.5.1000\nSTUDY=55\nDE=03/04/2009 10:11:12\n"
                          "Desc=Chest\nNbSe=1\nMod0=CT\nN0=21\nNbIm0="
                       << count << "\nDICOM0=1\nDesc0=Folder\n";
  Started program(setUp.Env());
  ASSERT_TRUE(program.process->Started());
  unsigned long frame = 0;
  ASSERT_TRUE(WaitFor([&] { return (frame = x.FrameOf(program.Pid())) != 0; })) << "no window of the program";
  ASSERT_TRUE(WaitFor([&] { return ToolbarPaintedOnOneMonitor(x.Screen()); }, 60));
  OpenByTheFileMenu(x, study, "koltoxu_program_menu_open_folder_study");
  QImage screen;
  const bool filled = WaitFor(
      [&] {
        screen = x.Screen();
        return CellsShowing(screen, kTreeBarWidth, 0, kMonitorWidth - kTreeBarWidth, kMonitorHeight - 120, 2, 2) == 4;
      },
      90);
  screen.save(QString::fromStdString(OutputDir() + "/koltoxu_program_menu_open_folder_study.png"));
  EXPECT_TRUE(filled) << "the 2 x 2 grid did not fill";
  x.AskToClose(frame);
  EXPECT_TRUE(ExitedCleanly(program.Wait()));
}

// Opened by the File menu with the link file of the served study (the file dialog lists
// all files), the program shows the first series with its error images as from the
// command line.
TEST(ProgramMenus, OpensAServedStudyByTheFileMenu) {
  ProgramSetUp setUp;
  kxtest::XvfbMonitors xvfb({{"ONLY", 0, 0, kMonitorWidth, kMonitorHeight, 340, 270, true}});
  if (!xvfb.Ready()) GTEST_SKIP() << xvfb.Why();
  kxtest::XScreen x;
  ASSERT_TRUE(x.Open());
  const ServedStudy served(setUp);
  ASSERT_TRUE(served.Ready());
  Started program(served.Env(setUp));
  ASSERT_TRUE(program.process->Started());
  unsigned long frame = 0;
  ASSERT_TRUE(WaitFor([&] { return (frame = x.FrameOf(program.Pid())) != 0; })) << "no window of the program";
  ASSERT_TRUE(WaitFor([&] { return ToolbarPaintedOnOneMonitor(x.Screen()); }, 60));
  OpenByTheFileMenu(x, served.study, "koltoxu_program_menu_open_served_study");
  served.ExpectShown(x, "koltoxu_program_menu_open_served_study.png");
  x.AskToClose(frame);
  EXPECT_TRUE(ExitedCleanly(program.Wait()));
}

// Through the menus to a DICOMDIR: F6 hides the tree bar, File > "Explore a DicomDir"
// brings it back, its "Load DICOMDIR" button asks for the folder (typed into the folder
// browser), and a double click on the series shows it on the grid.
TEST(ProgramMenus, OpensADicomDirByTheFileMenuAndTheTreeBarsLoadButton) {
  ProgramSetUp setUp;
  const std::string cd = setUp.data + "/cd";
  fs::create_directories(cd);
  fs::copy_file(kxtest::PydicomTestFiles() + "/CT_small.dcm", cd + "/CT1");
  ASSERT_EQ(kxtest::RunProgram({"dcmmkdir", "--input-directory", cd, "+D", cd + "/DICOMDIR", "-Pgp", "CT1"}), 0);
  kxtest::XvfbMonitors xvfb({{"ONLY", 0, 0, kMonitorWidth, kMonitorHeight, 340, 270, true}});
  if (!xvfb.Ready()) GTEST_SKIP() << xvfb.Why();
  kxtest::XScreen x;
  ASSERT_TRUE(x.Open());
  Started program(setUp.Env());
  ASSERT_TRUE(program.process->Started());
  unsigned long frame = 0;
  ASSERT_TRUE(WaitFor([&] { return (frame = x.FrameOf(program.Pid())) != 0; })) << "no window of the program";
  ASSERT_TRUE(WaitFor([&] { return ToolbarPaintedOnOneMonitor(x.Screen()); }, 60));
  const auto barShown = [&] { return NonBlackShare(x.Screen(), 4, 100, 270, 500) > 0.8; };
  ASSERT_TRUE(WaitFor(barShown, 30));
  x.Click(kMonitorWidth * 2 / 3, kMonitorHeight / 3);
  x.Key("F6");
  ASSERT_TRUE(WaitFor([&] { return !barShown(); }, 10)) << "F6 hides the tree bar";
  x.Key("Alt_L");
  x.Key("f");
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  x.Key("e");  // "&Explore a DicomDir"
  ASSERT_TRUE(WaitFor(barShown, 10)) << "the menu brings the tree bar";
  x.Click(30, 633);  // "Load DICOMDIR", the first button under the tree
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  x.Screen().save(QString::fromStdString(OutputDir() + "/koltoxu_program_menu_dicomdir_folder_dialog.png"));
  x.Type(cd);
  x.Key("Return");
  ASSERT_TRUE(WaitFor([&] { return SeriesRowShown(x.Screen()); }, 30)) << "no series row";
  x.Click(110, 73, 2);
  QImage screen;
  const bool shown = WaitFor(
      [&] {
        screen = x.Screen();
        return CellsShowing(screen, kTreeBarWidth, 0, kMonitorWidth - kTreeBarWidth, kMonitorHeight - 120, 1, 1) == 1;
      },
      60);
  screen.save(QString::fromStdString(OutputDir() + "/koltoxu_program_menu_dicomdir.png"));
  EXPECT_TRUE(shown) << "the DICOMDIR's series is not on the grid";
  x.AskToClose(frame);
  EXPECT_TRUE(ExitedCleanly(program.Wait()));
}

// A DICOMDIR made by dcmmkdir over four CR images (pydicom's CT_small turned into CR by
// dcmodify), given on the command line: a double click on its series in the tree bar shows
// the series on the grid with its thumbnail strip.
TEST(ProgramTreeBar, ASeriesOfADicomDirOpensFromTheTreeBarIntoTheGridWithItsThumbnails) {
  ProgramSetUp setUp;
  const std::string cd = setUp.data + "/cd";
  fs::create_directories(cd);
  std::vector<std::string> args{"dcmmkdir", "--input-directory", cd, "+D", cd + "/DICOMDIR", "-Pgp"};
  for (int i = 0; i < 4; ++i) {
    const std::string name = "CR" + std::to_string(i + 1);
    fs::copy_file(kxtest::PydicomTestFiles() + "/CT_small.dcm", cd + "/" + name);
    ASSERT_EQ(kxtest::RunProgram({"dcmodify", "-nb", "-m", "(0008,0060)=CR", "-m",
                                  "(0008,0018)=1.2.826.0.1.3680043.9.7433.9." + std::to_string(i), "-m",
                                  "(0020,0013)=" + std::to_string(i + 1), cd + "/" + name}),
              0);
    args.push_back(name);
  }
  ASSERT_EQ(kxtest::RunProgram(args), 0);
  kxtest::XvfbMonitors xvfb({{"ONLY", 0, 0, kMonitorWidth, kMonitorHeight, 340, 270, true}});
  if (!xvfb.Ready()) GTEST_SKIP() << xvfb.Why();
  kxtest::XScreen x;
  ASSERT_TRUE(x.Open());
  Started program(setUp.Env(), {"/dicomdir:" + cd + "/DICOMDIR"});
  ASSERT_TRUE(program.process->Started());
  unsigned long frame = 0;
  ASSERT_TRUE(WaitFor([&] { return (frame = x.FrameOf(program.Pid())) != 0; })) << "no window of the program";
  // The tree shows the folder, the patient, the study and the series, one row of 20
  // pixels each from the top of the bar; the series is the fourth row.
  ASSERT_TRUE(WaitFor([&] { return SeriesRowShown(x.Screen()); }, 60)) << "no series row";
  x.Screen().save(QString::fromStdString(OutputDir() + "/koltoxu_program_tree_bar_before.png"));
  x.Click(110, 73, 2);
  QImage screen;
  // The grid right of the tree bar above the thumbnail strip, which lies along the bottom
  // (the preference's default) and fills as the thumbnails arrive: grey pictures in it.
  const auto thumbnails = [&] {
    int n = 0;
    for (int y = 575; y < 660; y += 4)
      for (int x = kTreeBarWidth + 4; x < kMonitorWidth; x += 6) {
        const QRgb p = screen.pixel(x, y);
        n += (qRed(p) > 60 && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) ? 1 : 0;
      }
    return n;
  };
  const bool shown = WaitFor(
      [&] {
        screen = x.Screen();
        return CellsShowing(screen, kTreeBarWidth, 0, kMonitorWidth - kTreeBarWidth, 565, 1, 1) == 1 && thumbnails() > 100;
      },
      60);
  screen.save(QString::fromStdString(OutputDir() + "/koltoxu_program_tree_bar_series.png"));
  EXPECT_EQ(CellsShowing(screen, kTreeBarWidth, 0, kMonitorWidth - kTreeBarWidth, 565, 1, 1), 1) << "not on the grid";
  EXPECT_GT(thumbnails(), 100) << "no thumbnails";
  x.AskToClose(frame);
  EXPECT_TRUE(ExitedCleanly(program.Wait()));
}

}  // namespace
