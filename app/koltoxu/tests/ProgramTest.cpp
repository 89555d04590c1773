// The real program under a private Xvfb (one monitor or two), started with fresh settings,
// registry and configuration folders: it brings the settings database to the current
// version, writes the configuration files once, covers the viewer monitor with its frame
// (toolbar at the bottom, the view pane above), closes cleanly when the desktop asks its
// window to close, and a second start closes the first and takes over. Without a display
// it says so in one line. Opened by its command line, its menus or its tree bar with a
// DICOM file, a folder study, a DICOMDIR or a study on the image server, it shows the
// images on its grid; the tests drive it through the X server's input as a user would.
#include <settings/DatabaseSchema.h>
#include <settings/DbAccess.h>
#include <settings/LayoutPresets.h>
#include <settings/PrinterSettings.h>
#include <settings/ServerSettings.h>

#include <localdb/CVARNDbEmbedded.h>
#include <testsupport/ChildProcess.h>
#include <testsupport/CtSeries.h>
#include <testsupport/FakeOpener.h>
#include <testsupport/HttpServer.h>
#include <testsupport/OwnProcess.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <testsupport/XvfbMonitors.h>
#include <win32/files.h>
#include <win32/handles.h>
#include <win32/registry.h>

#include <testsupport/XScreen.h>

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <map>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include "ProgramFixture.h"
#include "ProgramScreens.h"

namespace fs = std::filesystem;

namespace {

using namespace programtest;

// The number of pixels of the colour in the rectangle.
int CountColour(const QImage& screen, QRgb colour, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = std::max(top, 0); y < std::min(bottom, screen.height()); ++y)
    for (int x = std::max(left, 0); x < std::min(right, screen.width()); ++x)
      if (screen.pixel(x, y) == colour) ++n;
  return n;
}


// The pixels that are not black in a band of 60 rows across the middle of a cell of the
// 2 x 2 grid, its frame left out: where a cell writes why its series shows nothing.
int MiddleBandInk(const QImage& screen, int cell) {
  const int left = kTreeBarWidth + (cell % 2) * kViewWidth / 2, middle = kViewHeight / 4 + (cell / 2) * kViewHeight / 2;
  int n = 0;
  for (int y = middle - 30; y < middle + 30; ++y)
    for (int x = left + 3; x < left + kViewWidth / 2 - 3; ++x) n += (screen.pixel(x, y) & 0xFFFFFF) != 0 ? 1 : 0;
  return n;
}
// A right-button drag of eight steps down and to the right from (cx, cy): windowing.
void WindowByARightButtonDrag(kxtest::XScreen& x, int cx, int cy) {
  x.Button(3, true);
  for (int step = 1; step <= 8; ++step) {
    x.MoveTo(cx + 10 * step, cy + 6 * step);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  x.Button(3, false);
}
class ProgramMenus : public OnXvfb {};
class ProgramTreeBar : public OnXvfb {};

// ---- the program started by its command line

TEST_F(Program, WithoutADisplayItSaysSoInOneLineAndEnds) {
  kxtest::ChildProcess child(KX_KOLTOXU, {}, {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="});
  ASSERT_TRUE(child.Started());
  const std::string line = child.Line();
  EXPECT_NE(line.find("no display"), std::string::npos) << line;
  EXPECT_EQ(child.Line(), "");  // nothing more on its output
  const int status = child.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
}

TEST_F(Program, StartsFullScreenOnTheFirstMonitorWritesItsFilesOnceAndASecondStartTakesOver) {
  // The end reads the program's settings database in this process, whose database server
  // can start only once: among other tests (which start their own) the test runs alone.
  if (!kxtest::InAProcessOfItsOwn()) return;
  // First start: fresh folders.
  if (!Run({}, {}, 2)) return;
  // With two monitors the first is the control screen (the preference's default) and the
  // viewer area is the second: the frame's client area covers it exactly, the caption and
  // borders lie outside it.
  const std::vector<int> g = x->Geometry(frame);
  const int border = kMonitorWidth - g[0];
  EXPECT_GE(border, 0);
  EXPECT_LT(g[1], 0) << "the caption lies above the monitor";
  EXPECT_EQ(g[0] + g[2], 2 * kMonitorWidth + border);
  EXPECT_EQ(g[1] + g[3], kMonitorHeight + border);

  // The toolbar paints its background at the bottom; the empty view pane above is black.
  const bool painted = ShowsToolbar();
  Save(screen, "koltoxu_program_two_monitors.png");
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
  const std::unique_ptr<Started> first = std::move(program);
  if (!Run({}, {}, 2)) return;
  const int firstEnd = first->Wait();
  EXPECT_TRUE(ExitedCleanly(firstEnd)) << "wait status " << firstEnd << "; standard error: " << first->process->ErrorOutput();
  // The frame shows before it writes the files; its toolbar is built after them.
  ASSERT_TRUE(ShowsToolbar());
  EXPECT_TRUE(fs::is_regular_file(setUp.program + "/Config/LangFR.xml"));
  EXPECT_EQ(kxtest::TempDir::Read(edited), editedText);

  // Closing the window as the desktop does ends the program cleanly.
  Close();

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

// Two starts 100 ms apart, the first long before it has made its window: the later start
// finds the earlier one all the same, has it end, and shows the file of its own command
// line. One program is left, the later one.
TEST_F(Program, TwoStartsAHundredMillisecondsApartLeaveOneProgramShowingTheSecondFile) {
  const std::vector<std::string> slice = kxtest::WriteCtSeries(setUp.data + "/one", 1, 512);
  ASSERT_EQ(slice.size(), 1u);
  if (!StartX()) return;
  // The first has nothing to show: had it stayed, its view would be black.
  Started first(setUp.Env());
  ASSERT_TRUE(first.process->Started());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  program = std::make_unique<Started>(setUp.Env(), std::vector<std::string>{slice[0]});
  ASSERT_TRUE(program->process->Started());

  // The first ends (on its own, before or after it made its window).
  int status = -1;
  ASSERT_TRUE(WaitFor([&] { return ::waitpid(first.Pid(), &status, WNOHANG) == first.Pid(); }, 60))
      << "the first start did not end";
  first.ended = true;
  first.process->Wait();  // reaped above: forgets the process
  EXPECT_TRUE(WIFEXITED(status)) << status;

  // The second shows its file in its view, alone on the screen.
  ASSERT_TRUE(WaitFor([&] { return (frame = x->FrameOf(program->Pid())) != 0; })) << "no window of the second start";
  EXPECT_TRUE(Shows([](const QImage& s) { return GridShowing(s, 1, 1) == 1; }, 60,
                    "koltoxu_program_two_starts_at_once.png"))
      << "the second start's file is not in the view";
  EXPECT_TRUE(x->WindowsOf(first.Pid()).empty());
  EXPECT_EQ(::waitpid(program->Pid(), &status, WNOHANG), 0) << "the second start ended";
  Close();
}

// A message box of the program lies above the program's own full-screen frame: here the
// warning about a file it cannot open (an empty one), shown once the frame is up.
TEST_F(Program, AMessageBoxShownWhileTheFrameIsUpLiesAboveIt) {
  const std::string empty = setUp.data + "/empty.dcm";
  { std::ofstream touch(empty); }
  if (!Run({empty})) return;
  ASSERT_TRUE(ShowsToolbar());
  // The box is the program's second window; the stacking order runs from the bottom up.
  std::vector<unsigned long> windows;
  ASSERT_TRUE(WaitFor([&] { return (windows = x->WindowsOf(program->Pid())).size() >= 2; }, 30))
      << "no message box";
  Save(x->Screen(), "koltoxu_program_message_box_above_frame.png");
  const auto framePlace = std::find(windows.begin(), windows.end(), frame);
  ASSERT_NE(framePlace, windows.end());
  EXPECT_NE(framePlace + 1, windows.end()) << "the frame is the top window: the box lies under it";
  const std::vector<int> box = x->Geometry(windows.back());
  EXPECT_LT(box[2], kMonitorWidth / 2) << "the top window is a box, not the frame";
  // The user closes the box, then the program.
  x->AskToClose(windows.back());
  ASSERT_TRUE(WaitFor([&] { return x->WindowsOf(program->Pid()).size() == 1; }, 30));
  Close();
}

// The toolbar's report button ("Compte Rendu" on the Export tab), clicked with the mouse in
// the program run from the program folder of a CD: without a report the program says so in
// a box; with study 1's report held open by another process (this test) it says that
// instead; once the holder lets go, the report's absolute path reaches the desktop's opener
// (a recording stand-in first on the program's PATH) and no box shows.
TEST_F(Program, TheReportButtonOpensTheCdsReportOrSaysWhyNot) {
  kxtest::TempDir cd("kx-cd");
  fs::create_directories(cd.File("PROGRAM"));
  currentFolder = cd.File("PROGRAM");
  kxtest::FakeOpener opener;
  if (!Run({}, {opener.PathEntry()})) return;
  if (!x->HasInput()) GTEST_SKIP() << "the X server takes no input from clients (XTEST)";
  ASSERT_TRUE(ShowsToolbar());
  x->Click(350, kMonitorHeight - 52);  // the Export tab: second row, fourth column
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  Save(x->Screen(), "koltoxu_program_cd_report_export_tab.png");
  // A click on the report button (first row, sixth column); the box it opens, if any (the
  // top window of the program beside its frame, larger than a tooltip).
  const auto clickReport = [&] {
    x->Click(568, kMonitorHeight - 78);
    unsigned long box = 0;
    WaitFor(
        [&] {
          const std::vector<unsigned long> windows = x->WindowsOf(program->Pid());
          if (windows.empty() || windows.back() == frame) return false;
          const std::vector<int> g = x->Geometry(windows.back());
          if (g[2] < 150 || g[3] < 60) return false;
          box = windows.back();
          return true;
        },
        10);
    return box;
  };
  const auto closeBox = [&](unsigned long box, const std::string& png) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Save(x->Screen(), png);
    const std::vector<int> g = x->Geometry(box);
    EXPECT_LT(g[2], kMonitorWidth / 2) << "the top window is a box, not a dialog";
    x->AskToClose(box);
    EXPECT_TRUE(WaitFor(
        [&] {
          const std::vector<unsigned long> windows = x->WindowsOf(program->Pid());
          return std::find(windows.begin(), windows.end(), box) == windows.end();
        },
        30))
        << "the box did not close";
  };

  const unsigned long none = clickReport();
  ASSERT_NE(none, 0u) << "no box without a report";
  closeBox(none, "koltoxu_program_cd_report_none.png");

  const std::string report = cd.Write("IHE_PDI/PA1/ST1/CR.PDF", "%PDF-1.4\n");
  cd.Write("IHE_PDI/PA1/ST2/CR.PDF", "%PDF-1.4\n");
  HANDLE holder = CreateFileA(report.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const unsigned long held = clickReport();
  CloseHandle(holder);
  ASSERT_NE(held, 0u) << "no box while the report is held";
  closeBox(held, "koltoxu_program_cd_report_already_open.png");
  EXPECT_TRUE(opener.Calls().empty()) << opener.Calls().front();

  EXPECT_EQ(clickReport(), 0u) << "a box came up when the report could open";
  const std::vector<std::string> calls = opener.WaitForCalls(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "<" + fs::canonical(report).string() + ">");
  Close();
}

TEST_F(Program, WithEnableSplashTheSplashShowsCentredOnTheViewerMonitor) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnworks\\VARNViewer", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            0);
  const DWORD one = 1;
  RegSetValueExA(key, "Enable Splash", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
  RegCloseKey(key);
  if (!Run()) return;
  // The splash (640 by 320, the shipped description) is framed in blue and lies over the
  // middle of the monitor: its frame shows there and nowhere near the monitor's edges.
  const QRgb frameBlue = qRgb(5, 101, 182);
  const int left = (kMonitorWidth - 640) / 2, top = (kMonitorHeight - 320) / 2;
  ASSERT_TRUE(Shows(
      [&](const QImage& s) {
        return CountColour(s, frameBlue, left - 4, top - 4, left + 640 + 4, top + 320 + 4) > 2 * (640 + 320);
      },
      60, "koltoxu_program_splash.png"))
      << "no splash over the middle of the monitor";
  EXPECT_EQ(CountColour(screen, frameBlue, left + 8, top + 8, left + 632, top + 312), 0) << "the frame is the splash's edge";
  EXPECT_EQ(screen.pixel(left + 320, top + 300), qRgb(200, 200, 200)) << "the splash's background";
  Close();
}

// Opened with a DICOM file, the program has download workers when it is closed: their stop
// must leave the quit request to the program's own loop, or the program never ends.
TEST_F(Program, OpenedWithADicomFileItEndsWhenItsWindowIsClosed) {
  const std::string file = setUp.data + "/CT_small.dcm";
  fs::copy_file(kxtest::PydicomTestFiles() + "/CT_small.dcm", file);
  const std::string state = setUp.data + "/state";
  if (!Run({file}, {"XDG_STATE_HOME=" + state}, 2)) return;
  ASSERT_TRUE(ShowsToolbar());
  Close();
  // A normal start prints nothing on the terminal: the diagnostics went to the log.
  EXPECT_EQ(program->process->Line(), "");
  EXPECT_TRUE(fs::exists(state + "/koltoxu/koltoxu.log"));
}

// "/dicomdir:" names a DICOMDIR: the program loads it into the tree bar, whose tree then
// shows the folder and its patient at the left of the viewer area. Opened with a file
// only, the bar (shown by the default preference) has an empty tree.
TEST_F(Program, ADicomDirOnTheCommandLineIsShownInTheTreeBar) {
  const std::string cd = setUp.data + "/cd";
  fs::create_directories(cd);
  fs::copy_file(kxtest::PydicomTestFiles() + "/CT_small.dcm", cd + "/CT1");
  ASSERT_EQ(kxtest::RunProgram({"dcmmkdir", "--input-directory", cd, "+D", cd + "/DICOMDIR", "-Pgp", "CT1"}), 0);
  // The tree's top band, inside the bar (280 wide at the left of the viewer monitor).
  const int left = kMonitorWidth + 4, right = kMonitorWidth + 270, top = 2, bottom = 120;
  for (const bool withDicomDir : {true, false}) {
    SCOPED_TRACE(withDicomDir ? "dicomdir" : "file");
    if (!Run({withDicomDir ? "/dicomdir:" + cd + "/DICOMDIR" : cd + "/CT1"}, {}, 2)) return;
    ASSERT_TRUE(ShowsToolbar());
    const bool filled = Shows(
        [&](const QImage& s) {
          // The tree's empty lower part gives its background (the menu colour).
          const QRgb background = s.pixel(left, 300);
          return NonBlackShare(s, left, top, right, bottom) > 0.8 && InkPixels(s, left, top, right, bottom, background) > 40;
        },
        withDicomDir ? 30 : 3);
    EXPECT_GT(NonBlackShare(screen, left, top, right, bottom), 0.8) << "the tree bar is shown";
    if (withDicomDir) {
      Save(screen, "koltoxu_program_dicomdir_tree_bar.png");
      EXPECT_TRUE(filled) << "the tree shows no DICOMDIR";
    } else {
      EXPECT_FALSE(filled) << "the tree is empty";
    }
    Close();
  }
}

TEST_F(Program, ASettingsDatabaseThatCannotStartIsReportedAndTheStartEnds) {
  // The database folder is a file: the embedded server cannot start on it.
  { std::ofstream(setUp.data + "/db") << "not a folder\n"; }
  // The message box is the program's only window; the user closes it.
  if (!Run()) return;
  Save(x->Screen(), "koltoxu_program_database_refused.png");
  x->AskToClose(frame);
  const int status = program->Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  // Nothing of the frame was made.
  EXPECT_FALSE(fs::exists(setUp.program + "/Config"));
}

// A fresh home (no settings database yet) whose base cannot be made (here its lock file is a
// folder, refused at once): the start that has failed by the preferences says why in a box,
// the program's only window, before any other, and ends once the user closes it.
TEST_F(Program, AFreshHomesBaseThatCannotBeMadeIsReportedOnceAndTheStartEnds) {
  fs::create_directories(setUp.data + "/db/koltoxu-db.lock");
  if (!Run()) return;
  Save(x->Screen(), "koltoxu_program_fresh_home_database_refused.png");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(x->WindowsOf(program->Pid()).size(), 1u) << "a box for each setting read";
  x->AskToClose(frame);
  const int status = program->Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_FALSE(fs::exists(setUp.data + "/db/varnviewer"));
  EXPECT_FALSE(fs::exists(setUp.program + "/Config"));
}

// A program folder it cannot write in (here its Config is a file; for an ordinary user,
// a program installed read-only): the program keeps its configuration in the user's data
// folder instead, and starts.
TEST_F(Program, AProgramFolderItCannotWriteSendsItsConfigurationToTheUsersDataFolder) {
  { std::ofstream(setUp.program + "/Config") << "not a folder\n"; }
  if (!Run()) return;
  ASSERT_TRUE(ShowsToolbar());
  Close();
  const std::string config = setUp.xdg + "/koltoxu/Program/Config";
  for (const char* name : {"ToolbarDiffusion.xml", "LangFR.xml", "LangEN.xml", "ImageInfos.xml"})
    EXPECT_TRUE(fs::is_regular_file(config + "/" + name)) << name;
  EXPECT_TRUE(fs::is_regular_file(setUp.program + "/Config")) << "the program folder is left as it was";
}

// Neither the program folder nor the user's data folder takes the configuration: the
// start ends with the reason, in a message box and on the terminal.
TEST_F(Program, AConfigurationFolderThatCannotBeMadeIsReportedOnTheScreenAndTheTerminal) {
  { std::ofstream(setUp.program + "/Config") << "not a folder\n"; }
  fs::create_directories(setUp.xdg + "/koltoxu");
  { std::ofstream(setUp.xdg + "/koltoxu/Program") << "not a folder either\n"; }
  // A window shows (the message box), and the terminal has the reason in one line.
  if (!Run()) return;
  const std::string line = program->process->Line();
  EXPECT_EQ(line.rfind("KOLTOXU: The configuration folder cannot be created: " + setUp.xdg + "/koltoxu/Program/Config", 0),
            0u)
      << line;
  // The message box comes up on the screen (the only thing drawn there).
  EXPECT_TRUE(Shows(
      [](const QImage& shown) {
        int drawn = 0;
        for (int y = 0; y < shown.height(); y += 4)
          for (int x = 0; x < shown.width(); x += 4) drawn += (shown.pixel(x, y) & 0xFFFFFF) != 0;
        return drawn > 500;
      },
      10, "koltoxu_program_configuration_refused.png"))
      << "no message box on the screen";
  program->process->Kill();
  program->Wait();
  EXPECT_FALSE(fs::exists(setUp.xdg + "/koltoxu/Program/Config"));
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
  // "description host port AE [name=value ...]": a DICOM store destination, and how it is
  // reached: syntax=UID, tls=YES, key=, certificate=, trusted= (paths), connect=, response=
  // (seconds).
  if (const char* store = std::getenv("KX_PROGRAM_DB_STORE")) {
    std::istringstream in(store);
    StoreSettings row;
    in >> row.description >> row.hostName >> row.port >> row.aeTitle;
    for (std::string option; in >> option;) {
      const size_t at = option.find('=');
      const std::string name = option.substr(0, at), value = at == std::string::npos ? "" : option.substr(at + 1);
      if (name == "syntax") row.transferSyntax = value;
      else if (name == "tls") row.tls = value == "YES";
      else if (name == "key") row.tlsPrivateKeyFile = value;
      else if (name == "certificate") row.tlsCertificateFile = value;
      else if (name == "trusted") row.tlsTrustedCertificatesFile = value;
      else if (name == "connect") row.connectTimeout = std::atoi(value.c_str());
      else if (name == "response") row.responseTimeout = std::atoi(value.c_str());
      else ADD_FAILURE() << "unknown store option " << option;
    }
    EXPECT_TRUE(DbInsertStore(row));
  }
  // "description host": a gateway of the image server (plain HTTP).
  if (const char* gateway = std::getenv("KX_PROGRAM_DB_GATEWAY")) {
    std::istringstream in(gateway);
    std::string description, host;
    in >> description >> host;
    DbInsertGateway(description, host, 0);
  }
  // "port": a DICOM film printer on this host (DCMTK's print server, called TESTPRINTER)
  // offering 1 x 1 and 2 x 2 on a small film of 400 x 500 pixels (8 x 10 inches at 50 dpi).
  if (const char* printer = std::getenv("KX_PROGRAM_DB_PRINTER")) {
    DPt::PrinterParams row;
    row.description = "Film room";
    row.myAETitle = "KOLTOXU";
    row.aeTitle = "TESTPRINTER";
    row.hostName = "127.0.0.1";
    row.port = std::atoi(printer);
    row.bitDepth = 8;
    EXPECT_TRUE(DbInsertPrinter(row));
    EXPECT_TRUE(DbAddPrinterFilmFormat(row, 1, 1));
    EXPECT_TRUE(DbAddPrinterFilmFormat(row, 2, 2));
    DPt::FilmDesc film;
    film.filmSizeId = "8INX10IN";
    film.width = 400;
    film.length = 500;
    film.resolution = 50;
    film.filmType = DPt::CLEAR_FILM;
    EXPECT_TRUE(DbAddPrinterFilmSize(row.printerCode, film));
  }
  if (const char* layout = std::getenv("KX_PROGRAM_DB_IMAGE_LAYOUT")) {
    EXPECT_TRUE(DbSetLastImageLayout(layout[0] - '0', layout[2] - '0'));
  }
  SetSettingsDatabase(nullptr);
}

// Writes the rows through a child run of this program: env holds the KX_PROGRAM_DB_* values.

// A study on the image server (HTTPS with its own certificate) and its link file: two
// series of four CT images, the first with two good images, a 404 and a cut download, the
// second behind the server's login "reader" / "s3cret". The program's database holds the
// login with the given password and a 2 x 2 grid.
struct ServedStudy {
  std::string cert, key, study;
  std::unique_ptr<kxtest::HttpServer> server;

  explicit ServedStudy(const ProgramSetUp& setUp, const std::string& storedPassword = "s3cret")
      : cert(setUp.data + "/cert.pem"), key(setUp.data + "/key.pem") {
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
    WriteProgramDatabase(setUp, {{"KX_PROGRAM_DB_LOGIN_SERVER", address + " reader " + storedPassword},
                                 {"KX_PROGRAM_DB_IMAGE_LAYOUT", "2x2"}});
    if (::testing::Test::HasFatalFailure()) return;
    study = setUp.data + "/served.lnk";
    std::ofstream(study) << "[GENERAL]\nCU=7\nClef=K3y\nPN=DOE^JANE\nSN=" << address
                         << "\nSSL=1\n[SERIE]\nCTI=1\n[ERREUR]\nStatus=Valide\n[STUDY]\nCOUNT=1\n[STUDY0]\n"
                            "StudyInstanceUID=1.2.3.9\nSTUDY=55\nDE=03/04/2009 10:11:12\nDesc=Head\nNbSe=2\n"
                            "Mod0=CT\nN0=1\nNbIm0=4\nDICOM0=1\nDesc0=Open\nMod1=CT\nN1=2\nNbIm1=4\nDICOM1=1\nDesc1=Login\n";
  }
  bool Ready() const { return !study.empty(); }
  // The program's environment trusts the server's certificate.
  std::vector<std::string> Env() const { return {"SSL_CERT_FILE=" + cert}; }
};

// The served study's first series on the 2 x 2 grid: the phantom in cells 0 and 3, the
// error image (dark) or the progress of its retried download in cells 1 and 2.
constexpr const char* kFirstSeriesCells = "1001";

// Opened by its command line with one DICOM file, the program shows it in its view.
TEST_F(Program, OpenedWithADicomFileItShowsTheImageInItsView) {
  const std::vector<std::string> slice = kxtest::WriteCtSeries(setUp.data + "/one", 1, 512);
  ASSERT_EQ(slice.size(), 1u);
  if (!Run({slice[0]})) return;
  EXPECT_TRUE(Shows([](const QImage& s) { return GridShowing(s, 1, 1) == 1; }, 60,
                    "koltoxu_program_one_dicom_file.png"))
      << "the image is not in the view";
  Close();
}

// The real program under the mouse of the X server: a right-button drag over the image
// windows it (the picture and the window text in the corner change), a right click opens
// the image menu at the cursor and a click beside the menu closes it.
TEST_F(Program, TheMouseWindowsTheImageAndOpensTheImageMenu) {
  const std::vector<std::string> slice = kxtest::WriteCtSeries(setUp.data + "/one", 1, 512);
  ASSERT_EQ(slice.size(), 1u);
  if (!Run({slice[0]})) return;
  if (!x->HasInput()) GTEST_SKIP() << "the X server takes no input from clients (XTEST)";
  const int left = kTreeBarWidth, width = kViewWidth, height = kViewHeight;
  ASSERT_TRUE(Shows([](const QImage& s) { return GridShowing(s, 1, 1) == 1; }, 60)) << "the image is not in the view";
  // Let the first paints settle: the picture compared below must be the final one (the
  // full-quality pass included, late on a loaded machine).
  const QRect cell(left, 0, width, height);
  ShowsSettled([](const QImage&) { return true; }, cell, 60);
  const QImage before = screen;
  const int cx = left + width / 2, cy = height / 2;

  // A right-button drag: windowing.
  x->MoveTo(cx, cy);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  WindowByARightButtonDrag(*x, cx, cy);
  EXPECT_TRUE(Shows([&](const QImage& s) { return Changed(before, s, cx - 100, cy - 100, cx + 100, cy + 100) > 1000; },
                    20, "koltoxu_program_mouse_windowing.png"))
      << "the drag windowed the image";
  // The window text sits in the lower right corner of the cell.
  EXPECT_GT(Changed(before, screen, left + width - 260, height - 90, left + width, height), 20)
      << "the corner text shows the new window";

  // A right click without moving: the image menu at the cursor.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));  // not a double click
  const int mx = cx - 200, my = cy - 150;
  x->MoveTo(mx, my);
  // The windowed picture's full-quality pass drawn: the menu is then the only change.
  ShowsSettled([](const QImage&) { return true; }, cell, 60);
  const QImage beforeMenu = screen;
  x->Click(mx, my, 1, 3);
  EXPECT_TRUE(Shows([&](const QImage& s) { return Changed(beforeMenu, s, mx, my, mx + 150, my + 40) > 500; }, 20,
                    "koltoxu_program_mouse_image_menu.png"))
      << "the image menu opened at the cursor";
  EXPECT_EQ(Changed(beforeMenu, screen, mx - 60, my - 60, mx - 2, my - 2), 0) << "nothing opened above and left of it";
  // A left click beside the menu closes it.
  x->Click(left + 20, height - 20);
  EXPECT_TRUE(Shows([&](const QImage& s) { return Changed(beforeMenu, s, mx, my, mx + 150, my + 40) < 50; }, 20))
      << "the menu closed";
  Close();
}

// The real program under the mouse of the X server, on a 12-slice series in the 2 x 2 grid:
// a middle-button drag pans the image, both buttons held zoom it, a wheel turn pages the
// series (the cells and the toolbar's image slider follow), and a middle click without
// moving opens the tools menu at the cursor, which Escape closes.
TEST_F(Program, TheMousePansZoomsAndPagesTheSeriesAndOpensTheToolsMenu) {
  const FolderStudy folder(setUp, 12, "2x2");
  ASSERT_TRUE(folder.Ready());
  if (!Run({folder.study})) return;
  if (!x->HasInput()) GTEST_SKIP() << "the X server takes no input from clients (XTEST)";
  ASSERT_TRUE(ShowsCells("1111", *folder.server, 90));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the first paints settle
  // The first cell's picture (its frame left out) and the toolbar's band.
  const int x0 = kTreeBarWidth + 3, y0 = 3, x1 = kTreeBarWidth + kViewWidth / 2 - 3, y1 = kViewHeight / 2 - 3;
  const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const auto drag = [&](std::initializer_list<unsigned> buttons, int dx, int dy) {
    x->MoveTo(cx, cy);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (unsigned b : buttons) x->Button(b, true);
    for (int step = 1; step <= 8; ++step) {
      x->MoveTo(cx + dx * step / 8, cy + dy * step / 8);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    for (unsigned b : buttons) x->Button(b, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // no double click next
  };

  // The middle button dragged: the picture moves with the mouse.
  QImage before = x->Screen();
  drag({2}, 80, 50);
  EXPECT_TRUE(Shows([&](const QImage& s) { return Changed(before, s, x0, y0, x1, y1) > 2000; }, 20,
                    "koltoxu_program_mouse_pan.png"))
      << "the middle-button drag panned the image";
  // Both buttons held and dragged up: the zoom changes.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  before = x->Screen();
  drag({1, 3}, 0, -90);
  EXPECT_TRUE(Shows([&](const QImage& s) { return Changed(before, s, x0, y0, x1, y1) > 2000; }, 20,
                    "koltoxu_program_mouse_zoom.png"))
      << "the drag with both buttons zoomed the image";

  // A wheel turn down: the next image, in the cells and on the toolbar's image slider.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  before = x->Screen();
  x->MoveTo(cx, cy);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  x->Button(5, true);
  x->Button(5, false);
  EXPECT_TRUE(Shows(
      [&](const QImage& s) {
        return Changed(before, s, kTreeBarWidth, 0, kMonitorWidth, kViewHeight) > 200 &&
               Changed(before, s, 0, kMonitorHeight - 100, kMonitorWidth, kMonitorHeight) > 20;
      },
      20, "koltoxu_program_mouse_wheel_paging.png"))
      << "the wheel paged the series and the slider followed";

  // A middle click without moving, well after the wheel: the tools menu at the cursor.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  const int mx = cx - 100, my = cy - 60;
  x->MoveTo(mx, my);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const QImage beforeMenu = x->Screen();
  x->Click(mx, my, 1, 2);
  EXPECT_TRUE(Shows([&](const QImage& s) { return Changed(beforeMenu, s, mx, my, mx + 150, my + 40) > 500; }, 20,
                    "koltoxu_program_mouse_tools_menu.png"))
      << "the tools menu opened at the cursor";
  EXPECT_EQ(Changed(beforeMenu, screen, mx - 60, my - 60, mx - 2, my - 2), 0) << "nothing opened above and left of it";
  x->Key("Escape");
  EXPECT_TRUE(Shows([&](const QImage& s) { return Changed(beforeMenu, s, mx, my, mx + 150, my + 40) < 50; }, 20))
      << "Escape closed the menu";
  Close();
}

// A normal start and ordinary use leave the terminal alone: the program opens a folder
// study, pages it with the wheel and the keys, windows it with the right button, opens and
// closes the Preferences dialog, closes, and has written nothing on its standard output or
// error (its diagnostics go to its log).
TEST_F(Program, ANormalStartAndOrdinaryUsePrintNothingOnTheTerminal) {
  const FolderStudy folder(setUp, 12, "2x2");
  ASSERT_TRUE(folder.Ready());
  if (!Run({folder.study})) return;
  if (!x->HasInput()) GTEST_SKIP() << "the X server takes no input from clients (XTEST)";
  ASSERT_TRUE(ShowsCells("1111", *folder.server, 90));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const int cx = kTreeBarWidth + kViewWidth / 4, cy = kViewHeight / 4;
  QImage before = x->Screen();
  x->MoveTo(cx, cy);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  x->Button(5, true);
  x->Button(5, false);
  EXPECT_TRUE(Shows([&](const QImage& s) { return Changed(before, s, kTreeBarWidth, 0, kMonitorWidth, kViewHeight) > 200; },
                    20))
      << "the wheel paged the series";
  for (const char* key : {"Next", "Prior", "Down", "Up"}) {
    x->Key(key);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  before = x->Screen();
  WindowByARightButtonDrag(*x, cx, cy);
  EXPECT_TRUE(Shows([&](const QImage& s) { return Changed(before, s, cx - 100, cy - 100, cx + 100, cy + 100) > 1000; },
                    20, "koltoxu_program_quiet_use.png"))
      << "the drag windowed the image";
  // The Preferences dialog (its every control once printed a line): the toolbar's "Config."
  // tab, then its first button; Escape closes it.
  x->Click(190, kMonitorHeight - 20);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  x->Click(397, kMonitorHeight - 78);
  std::vector<unsigned long> windows;
  // (The dialog is the top window, wider than half the screen: not a tooltip.)
  EXPECT_TRUE(WaitFor(
      [&] {
        return (windows = x->WindowsOf(program->Pid())).size() >= 2 &&
               x->Geometry(windows.back())[2] > kMonitorWidth / 2;
      },
      30))
      << "the Preferences dialog did not open";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Save(x->Screen(), "koltoxu_program_quiet_preferences.png");
  x->Key("Escape");
  EXPECT_TRUE(WaitFor([&] { return x->WindowsOf(program->Pid()).size() == 1; }, 30))
      << "the Preferences dialog did not close";
  Close();
  EXPECT_EQ(RestOfOutput(), "") << "the program wrote on its standard output";
  EXPECT_EQ(ErrorOutput(), "") << "the program wrote on its standard error";
}

// Started under a strict umask in a fresh home, the program opens a folder study and
// closes: every file and folder made under its folders (settings database, configuration
// files, the instance socket's folder, its temporary folder) has no mode bit the umask
// takes away, so nothing is readable by others under 027 or by the group under 077.
class ProgramUmask : public OnXvfb, public ::testing::WithParamInterface<mode_t> {};

TEST_P(ProgramUmask, FilesTheProgramMakesKeepTheUmasksModes) {
  std::vector<std::string> before;
  for (const auto& entry : fs::recursive_directory_iterator(setUp.dir.Path())) before.push_back(entry.path().string());
  const mode_t mask = GetParam();
  const mode_t old = ::umask(mask);
  struct Restore {
    mode_t mode;
    ~Restore() { ::umask(mode); }
  } restore{old};
  const std::string tmp = setUp.dir.File("tmp");
  fs::create_directories(tmp);
  const FolderStudy folder(setUp, 4, "2x2");
  ASSERT_TRUE(folder.Ready());
  if (!Run({folder.study}, {"TMPDIR=" + tmp})) return;
  ASSERT_TRUE(ShowsCells("1111", *folder.server, 90));
  Close();
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(setUp.dir.Path())) {
    if (std::find(before.begin(), before.end(), entry.path().string()) != before.end()) continue;
    struct stat st {};
    if (::lstat(entry.path().c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
    ++checked;
    EXPECT_EQ(st.st_mode & mask, 0u) << entry.path() << " has mode 0" << std::oct << (st.st_mode & 07777)
                                     << " under umask 0" << mask;
  }
  EXPECT_GT(checked, 20) << "the program made its database and configuration files";
}

INSTANTIATE_TEST_SUITE_P(Masks, ProgramUmask, ::testing::Values(mode_t{027}, mode_t{077}));

// Opened by its command line with the study link file of a folder holding a 300-slice
// 512 x 512 CT series (written with dump2dcm), the program lays the series out on the
// stored 3 x 3 grid, which fills as the workers load the images.
TEST_F(Program, OpenedWithAFolderStudyItFillsItsGridAsTheImagesArrive) {
  const FolderStudy folder(setUp, 300, "3x3");
  ASSERT_TRUE(folder.Ready());
  if (!Run({folder.study})) return;
  EXPECT_TRUE(Shows([](const QImage& s) { return GridShowing(s, 3, 3) == 9; }, 90, "koltoxu_program_ct_folder_300.png"))
      << "the 3 x 3 grid did not fill";
  Close();
}

// Opened with the link file of the served study, the program shows the first series of
// two on the stored 2 x 2 grid with the error image beside the others. The second series,
// behind the server's login, is the next series: the numeric pad's plus key brings it,
// and its four images fill the grid.
TEST_F(Program, OpenedWithAServedStudyItShowsItsImagesAndTheErrorImage) {
  const ServedStudy served(setUp);
  ASSERT_TRUE(served.Ready());
  if (!Run({served.study}, served.Env())) return;
  ASSERT_TRUE(ShowsCells(kFirstSeriesCells, *served.server, 90, "koltoxu_program_served_study.png"));
  x->Click(kTreeBarWidth + kViewWidth / 4, kViewHeight / 4);  // the frame gets the keyboard
  x->Key("KP_Add");
  EXPECT_TRUE(ShowsCells("1111", *served.server, 90, "koltoxu_program_served_login_series.png"));
  Close();
}

// With a wrong password stored for the server, the series behind its login is refused: the
// grid's first cell says why and no cell shows an image; going back with the numeric
// pad's minus key, the first series still shows its images.
TEST_F(Program, ARefusedLoginIsShownInTheGridAndTheOtherSeriesStillShows) {
  const ServedStudy served(setUp, "wrong");
  ASSERT_TRUE(served.Ready());
  if (!Run({served.study}, served.Env())) return;
  ASSERT_TRUE(ShowsCells(kFirstSeriesCells, *served.server, 90));
  x->Click(kTreeBarWidth + kViewWidth / 4, kViewHeight / 4);  // the frame gets the keyboard
  x->Key("KP_Add");
  EXPECT_TRUE(Shows([](const QImage& s) { return PhantomCells(s) == "0000" && MiddleBandInk(s, 0) > 200; }, 60,
                    "koltoxu_program_served_login_refused.png"))
      << PhantomCells(screen) << " " << MiddleBandInk(screen, 0) << "\n"
      << served.server->Requests();
  for (int cell = 1; cell < 4; ++cell) EXPECT_EQ(MiddleBandInk(screen, cell), 0) << cell;
  // Shown, the refusal asks the server no more: its link file is not fetched in a loop. A
  // request already under way when the refusal showed (the prefetch's, on a loaded machine)
  // may still arrive: the count is taken once it has held for two seconds, then holds.
  const auto linkRequests = [&] {
    const std::string all = served.server->Requests();
    int n = 0;
    for (size_t at = all.find("serie_code=2"); at != std::string::npos; at = all.find("serie_code=2", at + 1)) ++n;
    return n;
  };
  int asked = linkRequests();
  EXPECT_TRUE(WaitFor(
      [&] {
        const int before = asked;
        std::this_thread::sleep_for(std::chrono::seconds(2));
        asked = linkRequests();
        return asked == before;
      },
      30))
      << "the link file is fetched again and again\n" << served.server->Requests();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_EQ(linkRequests(), asked) << served.server->Requests();
  x->Key("KP_Subtract");
  EXPECT_TRUE(ShowsCells(kFirstSeriesCells, *served.server, 60, "koltoxu_program_served_login_refused_back.png"));
  Close();
}

// ---- the program driven through its menus and its tree bar with real X input

TEST_F(ProgramMenus, OpensADicomFileByTheFileMenuAndItsFileDialog) {
  const std::vector<std::string> slice = kxtest::WriteCtSeries(setUp.data + "/one", 1, 512);
  ASSERT_EQ(slice.size(), 1u);
  if (!Run()) return;
  ASSERT_TRUE(ShowsToolbar());
  ASSERT_TRUE(OpenByTheFileMenu(*x, slice[0], "koltoxu_program_menu_open_file"));
  EXPECT_TRUE(Shows([](const QImage& s) { return GridShowing(s, 1, 1) == 1; }, 60,
                    "koltoxu_program_menu_open_file.png"))
      << "the image is not in the view";
  Close();
}

// Opened by the File menu with the link file of the folder study of 300 slices of 512 x 512
// (read from the folder the series link file names), the program fills its stored 2 x 2
// grid; the End key shows the last page, whose images fill the grid too (the image
// counters in the cells' corners change).
TEST_F(ProgramMenus, OpensAFolderStudyByTheFileMenu) {
  const FolderStudy folder(setUp, 300, "2x2");
  ASSERT_TRUE(folder.Ready());
  if (!Run()) return;
  ASSERT_TRUE(ShowsToolbar());
  ASSERT_TRUE(OpenByTheFileMenu(*x, folder.study, "koltoxu_program_menu_open_folder_study"));
  EXPECT_TRUE(Shows([](const QImage& s) { return GridShowing(s, 2, 2) == 4; }, 90,
                    "koltoxu_program_menu_open_folder_study.png"))
      << "the 2 x 2 grid did not fill";
  const QImage firstPage = screen;
  // The lower right corner of the first cell: its image counter.
  const int cornerLeft = kTreeBarWidth + kViewWidth / 2 - 130, cornerTop = kViewHeight / 2 - 45;
  const int cornerRight = kTreeBarWidth + kViewWidth / 2 - 2, cornerBottom = kViewHeight / 2 - 2;
  x->Key("End");
  EXPECT_TRUE(Shows(
      [&](const QImage& s) {
        return GridShowing(s, 2, 2) == 4 && Changed(firstPage, s, cornerLeft, cornerTop, cornerRight, cornerBottom) > 20;
      },
      90, "koltoxu_program_menu_open_folder_study_last_page.png"))
      << "the last page did not show";
  Close();
}

// Opened by the File menu with the link file of the served study (the file dialog lists
// all files), the program shows the first series with its error images as from the
// command line; the Navigation section's next-series button brings the series behind the
// login, whose four images fill the grid.
TEST_F(ProgramMenus, OpensAServedStudyByTheFileMenu) {
  const ServedStudy served(setUp);
  ASSERT_TRUE(served.Ready());
  if (!Run({}, served.Env())) return;
  ASSERT_TRUE(ShowsToolbar());
  ASSERT_TRUE(OpenByTheFileMenu(*x, served.study, "koltoxu_program_menu_open_served_study"));
  ASSERT_TRUE(ShowsCells(kFirstSeriesCells, *served.server, 90, "koltoxu_program_menu_open_served_study.png"));
  // "next series": second row, second column of the Navigation section. The button is
  // enabled (drawn in colour, no longer grey) once the frame has taken in the second series;
  // a click before that is ignored, as on a disabled button.
  const auto nextSeriesEnabled = [](const QImage& s) {
    int coloured = 0;
    for (int yy = 742 - 12; yy < 742 + 12; ++yy)
      for (int xx = 86 - 12; xx < 86 + 12; ++xx) {
        const QRgb p = s.pixel(xx, yy);
        coloured += std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) >= 60;
      }
    return coloured >= 15;
  };
  ASSERT_TRUE(Shows(nextSeriesEnabled, 90, "koltoxu_program_menu_next_series_enabled.png"))
      << "the next-series button stayed disabled";
  x->Click(86, 742);
  EXPECT_TRUE(ShowsCells("1111", *served.server, 90, "koltoxu_program_menu_served_login_series.png"));
  Close();
}

// Through the menus to a DICOMDIR: F6 hides the tree bar, File > "Explore a DicomDir"
// brings it back, its "Load DICOMDIR" button asks for the folder (typed into the folder
// browser), and a double click on the series shows it on the grid.
TEST_F(ProgramMenus, OpensADicomDirByTheFileMenuAndTheTreeBarsLoadButton) {
  const std::string cd = setUp.data + "/cd";
  fs::create_directories(cd);
  fs::copy_file(kxtest::PydicomTestFiles() + "/CT_small.dcm", cd + "/CT1");
  ASSERT_EQ(kxtest::RunProgram({"dcmmkdir", "--input-directory", cd, "+D", cd + "/DICOMDIR", "-Pgp", "CT1"}), 0);
  if (!Run()) return;
  ASSERT_TRUE(ShowsToolbar());
  const auto barShown = [&] { return NonBlackShare(x->Screen(), 4, 100, 270, 500) > 0.8; };
  ASSERT_TRUE(WaitFor(barShown, 30));
  x->Click(kMonitorWidth * 2 / 3, kMonitorHeight / 3);
  x->Key("F6");
  ASSERT_TRUE(WaitFor([&] { return !barShown(); }, 10)) << "F6 hides the tree bar";
  x->Key("Alt_L");
  x->Key("f");
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  x->Key("e");  // "&Explore a DicomDir"
  ASSERT_TRUE(WaitFor(barShown, 10)) << "the menu brings the tree bar";
  x->Click(30, 633);  // "Load DICOMDIR", the first button under the tree
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  Save(x->Screen(), "koltoxu_program_menu_dicomdir_folder_dialog.png");
  x->Type(cd);
  x->Key("Return");
  ASSERT_TRUE(WaitFor([&] { return SeriesRowShown(x->Screen()); }, 30)) << "no series row";
  x->Click(110, 73, 2);
  EXPECT_TRUE(Shows([](const QImage& s) { return GridShowing(s, 1, 1) == 1; }, 60, "koltoxu_program_menu_dicomdir.png"))
      << "the DICOMDIR's series is not on the grid";
  Close();
}

// A DICOMDIR made by dcmmkdir over four CR images (pydicom's CT_small turned into CR by
// dcmodify), given on the command line: a double click on its series in the tree bar shows
// the series on the grid with its thumbnail strip.
TEST_F(ProgramTreeBar, ASeriesOfADicomDirOpensFromTheTreeBarIntoTheGridWithItsThumbnails) {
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
  if (!Run({"/dicomdir:" + cd + "/DICOMDIR"})) return;
  // The tree shows the folder, the patient, the study and the series, one row of 20
  // pixels each from the top of the bar; the series is the fourth row.
  ASSERT_TRUE(WaitFor([&] { return SeriesRowShown(x->Screen()); }, 60)) << "no series row";
  Save(x->Screen(), "koltoxu_program_tree_bar_before.png");
  x->Click(110, 73, 2);
  // The grid right of the tree bar above the thumbnail strip, which lies along the bottom
  // (the preference's default) and fills as the thumbnails arrive: grey pictures in it.
  Shows([&](const QImage& s) { return GridShowing(s, 1, 1, 565) == 1 && StripThumbnailPixels(s) > 100; }, 60,
        "koltoxu_program_tree_bar_series.png");
  EXPECT_EQ(GridShowing(screen, 1, 1, 565), 1) << "not on the grid";
  EXPECT_GT(StripThumbnailPixels(screen), 100) << "no thumbnails";
  Close();
}

}  // namespace
