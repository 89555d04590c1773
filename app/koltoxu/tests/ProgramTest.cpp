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
#include <testsupport/HttpServer.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <testsupport/XvfbMonitors.h>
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

// The pixels that are not black in a band of 60 rows across the middle of a cell of the
// 2 x 2 grid, its frame left out: where a cell writes why its series shows nothing.
int MiddleBandInk(const QImage& screen, int cell) {
  const int left = kTreeBarWidth + (cell % 2) * kViewWidth / 2, middle = kViewHeight / 4 + (cell / 2) * kViewHeight / 2;
  int n = 0;
  for (int y = middle - 30; y < middle + 30; ++y)
    for (int x = left + 3; x < left + kViewWidth / 2 - 3; ++x) n += (screen.pixel(x, y) & 0xFFFFFF) != 0 ? 1 : 0;
  return n;
}
// The pixels of a region that differ between two pictures.
int Changed(const QImage& a, const QImage& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  return n;
}

// The test suites of the program under X: started by its command line, driven through
// its menus, and through its tree bar.
class Program : public OnXvfb {
 protected:
  // Once the series shows in the viewer, F7 (given again until the series is loaded whole)
  // opens the workspace: its rectangle on the screen, empty when none opened.
  std::vector<int> OpenWorkspace() {
    if (!Shows([](const QImage& s) { return GridShowing(s, 1, 1) == 1; }, 90)) return {};
    unsigned long workspace = 0;
    for (int attempt = 0; attempt < 12 && !workspace; ++attempt) {
      x->Click(kTreeBarWidth + kViewWidth / 4, kViewHeight / 4);  // the frame gets the keyboard
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      x->Key("F7");
      WaitFor(
          [&] {
            for (unsigned long w : x->WindowsOf(program->Pid()))
              if (w != frame) workspace = w;
            return workspace != 0;
          },
          10);
    }
    return workspace ? x->Geometry(workspace) : std::vector<int>{};
  }
};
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
  EXPECT_TRUE(ExitedCleanly(first->Wait()));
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
  // "description host port AE": a DICOM store destination.
  if (const char* store = std::getenv("KX_PROGRAM_DB_STORE")) {
    std::istringstream in(store);
    StoreSettings row;
    in >> row.description >> row.hostName >> row.port >> row.aeTitle;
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

// A folder study: a series of 512 x 512 CT slices written with dump2dcm into a patients'
// folder, the files named by their UIDs. The image server hands out only the series link
// file; the images are read from the folder. The program's database gets the server and
// the grid ("3x3"), and `study` is the study's link file.
struct FolderStudy {
  std::string study;
  std::unique_ptr<kxtest::HttpServer> server;

  FolderStudy(const ProgramSetUp& setUp, int count, const char* layout) : FolderStudy(setUp, Phantom(count), layout) {}
  // The slices as given (position, size, pixels).
  FolderStudy(const ProgramSetUp& setUp, const std::vector<kxtest::CtSliceGeometry>& slices, const char* layout) {
    const int count = static_cast<int>(slices.size());
    const std::vector<std::string> files =
        kxtest::WriteCtSeries(setUp.data + "/patients/sub", slices, "1.2.826.0.1.3680043.9.7433.5");
    if (static_cast<int>(files.size()) != count) return;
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
    server = std::make_unique<kxtest::HttpServer>(
        std::map<std::string, kxtest::HttpServer::Answer>{
            {"/kolt4/link_image_php.php?user_ID=7&key=K3y&action=serie&type=1&serie_code=21", answer}},
        setUp.data);
    if (!server->Started()) return;
    const std::string address = "127.0.0.1:" + std::to_string(server->Port());
    WriteProgramDatabase(setUp, {{"KX_PROGRAM_DB_LOCAL_SERVER", address}, {"KX_PROGRAM_DB_IMAGE_LAYOUT", layout}});
    if (::testing::Test::HasFatalFailure()) return;
    study = setUp.data + "/study.lnk";
    std::ofstream(study) << "[GENERAL]\nCU=7\nClef=K3y\nPN=TEST^SERIES\nSN=" << address
                         << "\nSSL=0\n[SERIE]\nCTI=1\n[ERREUR]\nStatus=Valide\n[STUDY]\nCOUNT=1\n[STUDY0]\n"
                            "StudyInstanceUID=1.2.826.0.1.3680043.9.7433.5.1000\nSTUDY=55\nDE=03/04/2009 10:11:12\n"
                            "Desc=Chest\nNbSe=1\nMod0=CT\nN0=21\nNbIm0="
                         << count << "\nDICOM0=1\nDesc0=Folder\n";
  }
  bool Ready() const { return !study.empty(); }
  // The test support's phantom: 512 x 512 slices 1 mm apart.
  static std::vector<kxtest::CtSliceGeometry> Phantom(int count) {
    std::vector<kxtest::CtSliceGeometry> slices(static_cast<size_t>(std::max(count, 0)));
    for (int s = 0; s < count; ++s) {
      slices[static_cast<size_t>(s)].position[2] = s;
      slices[static_cast<size_t>(s)].phantom = s;
    }
    return slices;
  }
};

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
  // Let the first paints settle: the picture compared below must be the final one.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const QImage before = x->Screen();
  const int cx = left + width / 2, cy = height / 2;

  // A right-button drag: windowing.
  x->MoveTo(cx, cy);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  x->Button(3, true);
  for (int step = 1; step <= 8; ++step) {
    x->MoveTo(cx + 10 * step, cy + 6 * step);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  x->Button(3, false);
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
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const QImage beforeMenu = x->Screen();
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
  // Shown, the refusal asks the server no more: its link file is not fetched in a loop.
  const auto linkRequests = [&] {
    const std::string all = served.server->Requests();
    int n = 0;
    for (size_t at = all.find("serie_code=2"); at != std::string::npos; at = all.find("serie_code=2", at + 1)) ++n;
    return n;
  };
  const int asked = linkRequests();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_EQ(linkRequests(), asked) << served.server->Requests();
  x->Key("KP_Subtract");
  EXPECT_TRUE(ShowsCells(kFirstSeriesCells, *served.server, 60, "koltoxu_program_served_login_refused_back.png"));
  Close();
}

// The MPR workspace of the real program under the mouse of the X server, on a 16-slice CT
// series: F7 opens it in the 3 + 1 layout (the axial, coronal and sagittal windows at the
// left, the main plane at the right); the wheel over the main window moves the plane, so
// the axial window shows another slice; the middle-button drag thickens the slab (the
// main window's thickness text changes); the left-button drag scrolls the plane. Each step
// leaves a PNG of the screen.
TEST_F(Program, TheMPRWorkspaceMovesAndThickensThePlanesUnderTheMouse) {
  const FolderStudy folder(setUp, 16, "1x1");
  ASSERT_TRUE(folder.Ready());
  if (!Run({folder.study})) return;
  if (!x->HasInput()) GTEST_SKIP() << "the X server takes no input from clients (XTEST)";
  const std::vector<int> g = OpenWorkspace();
  ASSERT_EQ(g.size(), 4u) << "F7 opened no workspace";
  // The layout lies between the menu bar and the toolbar: the reference windows in the
  // left third, the main window in the rest.
  const int top = g[1] + 24, bottom = g[1] + g[3] - 110, third = g[0] + g[2] / 3;
  const int refBottom = top + (bottom - top) / 3;
  const int mainX0 = third + 6, mainX1 = g[0] + g[2] - 6;
  const int cx = (mainX0 + mainX1) / 2, cy = (top + bottom) / 2;
  ASSERT_TRUE(Shows([&](const QImage& s) { return NonBlackShare(s, mainX0, top, mainX1, bottom) > 0.2 &&
                                                  NonBlackShare(s, g[0] + 6, top, third - 6, refBottom) > 0.1; },
                    60, "koltoxu_program_mpr_workspace.png"))
      << "the workspace shows no MPR layout";
  std::this_thread::sleep_for(std::chrono::milliseconds(800));  // the full-quality pictures
  // Drags start away from the reference point's mark in the middle (a drag on it moves it).
  const int sx = cx + 120, sy = cy - 120;
  const auto drag = [&](std::initializer_list<unsigned> buttons, int dx, int dy) {
    x->MoveTo(sx, sy);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (unsigned b : buttons) x->Button(b, true);
    for (int step = 1; step <= 8; ++step) {
      x->MoveTo(sx + dx * step / 8, sy + dy * step / 8);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    for (unsigned b : buttons) x->Button(b, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
  };

  // Three wheel notches over the main window: the plane moves, the axial window follows.
  QImage before = x->Screen();
  x->MoveTo(cx, cy);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (int i = 0; i < 3; ++i) {
    x->Button(5, true);
    x->Button(5, false);
  }
  EXPECT_TRUE(Shows([&](const QImage& s) { return Changed(before, s, g[0] + 6, top + 4, third - 6, refBottom - 4) > 300; },
                    20, "koltoxu_program_mpr_wheel.png"))
      << "the wheel moved no plane";

  // The middle button dragged up and right: a thicker slab, its text in the main window's
  // lower left corner.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  before = x->Screen();
  drag({2}, 60, -60);
  EXPECT_TRUE(Shows([&](const QImage& s) { return Changed(before, s, mainX0, bottom - 40, mainX0 + 200, bottom + 10) > 20; },
                    20, "koltoxu_program_mpr_thicker_slab.png"))
      << "the thickness text did not change";

  // The left button dragged up in the default mode (scrolling): the plane moves back, the
  // axial window follows.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  before = x->Screen();
  drag({1}, 0, -40);
  EXPECT_TRUE(Shows([&](const QImage& s) { return Changed(before, s, g[0] + 6, top + 4, third - 6, refBottom - 4) > 300; },
                    20, "koltoxu_program_mpr_scrolled.png"))
      << "the left drag moved no plane";
  Close();
}

// ---- the MPR workspace's planes under the X mouse, measured on a phantom of known geometry

// A phantom whose reformats can be computed: 128 axial slices of 256 x 256 pixels of 1 mm,
// 1 mm apart; a body cylinder of 100 mm radius (40 HU) along z around the volume's axis
// and a ball of 12 mm radius (1000 HU) 60 mm right of the axis and 34.64 mm above the
// middle slice, where a plane through the volume's centre turned by 30 degrees about the
// y axis passes through it (60 x tan 30 degrees).
constexpr int kBallSlices = 128, kBallSize = 256;
constexpr double kBodyRadius = 100.0, kBallRadius = 12.0, kBallX = 60.0, kBallZ = 34.64;

std::vector<kxtest::CtSliceGeometry> BallPhantom() {
  std::vector<kxtest::CtSliceGeometry> slices(kBallSlices);
  const double middle = (kBallSlices - 1) / 2.0;
  for (int s = 0; s < kBallSlices; ++s) {
    kxtest::CtSliceGeometry& g = slices[static_cast<size_t>(s)];
    g.size = kBallSize;
    g.spacing = 1.0;
    g.position[0] = g.position[1] = -(kBallSize - 1) / 2.0;  // pixel centres symmetric about 0
    g.position[2] = s - middle;
    g.pixels.resize(static_cast<size_t>(kBallSize) * kBallSize);
    for (int j = 0; j < kBallSize; ++j)
      for (int i = 0; i < kBallSize; ++i) {
        const double x = g.position[0] + i, y = g.position[1] + j, z = g.position[2];
        int hu = std::hypot(x, y) < kBodyRadius ? 40 : -1000;
        if (std::hypot(x - kBallX, y, z - kBallZ) < kBallRadius) hu = 1000;
        g.pixels[static_cast<size_t>(j) * kBallSize + i] = static_cast<uint16_t>(hu + 1024);
      }
  }
  return slices;
}

// What a reformat of the phantom shows in a rectangle of the screen (window 40 / 400: the
// body mid-grey, the ball white): the body's ellipse (its centre, where the cylinder's axis
// pierces the plane; its half-axes across and along the screen) and the white disc of
// the ball inside it.
struct Reformat {
  double cx = 0, cy = 0, halfWidth = 0, halfHeight = 0;  // the body, pixels
  int ball = 0;                                           // white pixels inside the body
  double bx = 0, by = 0;                                  // their centroid
  double pxPerMm() const { return halfHeight / kBodyRadius; }
  double ballRadiusMm() const { return std::sqrt(ball / 3.14159265358979) / pxPerMm(); }
};

bool Grey(QRgb p, int low) {
  const int r = qRed(p), g = qGreen(p), b = qBlue(p);
  return std::abs(r - g) < 12 && std::abs(g - b) < 12 && r > low;
}

Reformat Measure(const QImage& s, int left, int top, int right, int bottom) {
  Reformat m;
  long n = 0;
  double sx = 0, sy = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (Grey(s.pixel(x, y), 60)) {
        ++n;
        sx += x;
        sy += y;
      }
  if (n < 100) return m;
  m.cx = sx / n;
  m.cy = sy / n;
  // The body's height along a column beside the centre (the reference lines cross there):
  // from the centre outwards until 8 pixels in a row are not the body's.
  const auto reach = [&](int x, int step) {
    int y = static_cast<int>(m.cy), last = y, gap = 0;
    for (; y > top && y < bottom - 1 && gap < 8; y += step) {
      if (Grey(s.pixel(x, y), 60)) {
        last = y;
        gap = 0;
      } else {
        ++gap;
      }
    }
    return last;
  };
  const int column = static_cast<int>(m.cx) + 12;
  m.halfHeight = (reach(column, 1) - reach(column, -1) + 1) / 2.0;
  // The width from the area of the ellipse: pi a b.
  m.halfWidth = m.halfHeight > 0 ? n / (3.14159265358979 * m.halfHeight) : 0;
  // The ball: white inside the ellipse (the corner texts lie outside it).
  double bx = 0, by = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const double u = (x - m.cx) / m.halfWidth, v = (y - m.cy) / m.halfHeight;
      if (u * u + v * v < 0.85 && Grey(s.pixel(x, y), 230)) {
        ++m.ball;
        bx += x;
        by += y;
      }
    }
  if (m.ball) {
    m.bx = bx / m.ball;
    m.by = by / m.ball;
  }
  return m;
}

// The radius (mm) of the ball's white disc on a plane `depth` mm from the ball's centre
// through a slab of `thickness` mm: a maximum slab (the workspace's first algorithm) shows
// the largest section the slab holds; white from -160 + 400 x 230 / 255 HU on.
double WhiteDiscRadius(double depth, double thickness) {
  const double nearest = std::max(0.0, std::fabs(depth) - thickness / 2.0);
  if (nearest >= kBallRadius) return 0.0;
  return std::sqrt(kBallRadius * kBallRadius - nearest * nearest);
}

// A picture of grey (the body) with white (the ball) in a rectangle: the columns where the
// body lies (more than a fifth of the rows grey), the middle of the grey rows in the column
// a tenth in from the left, and the white pixels with their centroid.
struct Band {
  int left = 0, right = -1;
  double middle = 0;
  long grey = 0;
  int ball = 0;
  double bx = 0, by = 0;
};

Band GreyBand(const QImage& s, int left, int top, int right, int bottom) {
  Band b;
  b.left = right;
  for (int x = left; x < right; ++x) {
    int n = 0;
    for (int y = top; y < bottom; ++y) {
      const QRgb p = s.pixel(x, y);
      if (Grey(p, 60)) ++n;
      if (Grey(p, 230)) {
        ++b.ball;
        b.bx += x;
        b.by += y;
      }
    }
    b.grey += n;
    if (n > (bottom - top) / 5) {
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
    }
  }
  if (b.ball) {
    b.bx /= b.ball;
    b.by /= b.ball;
  }
  const int column = b.left + (b.right - b.left) / 10;
  int first = bottom, last = top;
  for (int y = top; y < bottom; ++y)
    if (Grey(s.pixel(column, y), 60)) {
      first = std::min(first, y);
      last = std::max(last, y);
    }
  b.middle = (first + last) / 2.0;
  return b;
}

// The MPR workspace of the real program on the ball phantom, driven by the X server's mouse
// in the 3 + 1 layout. The main plane starts axial through the volume's centre: the body a
// circle, no ball. The main plane's line in the coronal window, dragged up at its right,
// turns the plane about the y axis: the body becomes an ellipse whose half-axes give the
// angle, the ball appears where the turned plane cuts it (its distance from the axis, its
// radius from the plane's distance to its centre) and the axial window shows the turned
// plane's line. Eight wheel notches move the plane 8 mm along its normal: the ball's disc
// shrinks as the sphere's section does; six more and the plane misses the ball. The
// middle-button drag thickens the maximum slab until it reaches into the ball again: the
// disc is the section the slab's thickness says. Each step leaves a PNG.
TEST_F(Program, TheMPRPlanesTurnMoveAndThickenUnderTheMouseWhereTheGeometrySays) {
  const FolderStudy folder(setUp, BallPhantom(), "1x1");
  ASSERT_TRUE(folder.Ready());
  if (!Run({folder.study})) return;
  if (!x->HasInput()) GTEST_SKIP() << "the X server takes no input from clients (XTEST)";
  const std::vector<int> g = OpenWorkspace();
  ASSERT_EQ(g.size(), 4u) << "F7 opened no workspace";
  // The 3 + 1 layout between the menu bar and the toolbar: axial, coronal and sagittal
  // windows in the left third, the main window in the rest (a margin kept off the borders).
  const int top = g[1] + 24, bottom = g[1] + g[3] - 110, third = g[0] + g[2] / 3;
  const int refHeight = (bottom - top) / 3;
  const int mainL = third + 8, mainR = g[0] + g[2] - 8, mainT = top + 8, mainB = bottom - 8;
  const int corT = top + refHeight + 6, corB = top + 2 * refHeight - 6;
  // The reference and main windows: the pictures measured once they hold still.
  const QRect views(g[0], top, g[2], bottom - top);
  Reformat main;
  ASSERT_TRUE(ShowsSettled([&](const QImage& s) { return (main = Measure(s, mainL, mainT, mainR, mainB)).halfHeight > 50; },
                           views, 60, "koltoxu_program_mpr_ball_axial.png"))
      << "the main window shows no body";
  // Axial through the centre: a circle, the ball 34.64 mm above the plane is not cut.
  EXPECT_NEAR(main.halfWidth / main.halfHeight, 1.0, 0.03);
  EXPECT_LT(main.ball, 20);

  // The coronal window: the body a rectangle (x across, z up) centred on the reference
  // point, where the lines cross.
  const Reformat coronal = Measure(screen, g[0] + 6, corT, third - 6, corB);
  ASSERT_GT(coronal.halfHeight, 20) << "the coronal window shows no body";
  const int rx = static_cast<int>(std::lround(coronal.cx));
  // The main plane's line grabbed 60 pixels right of the reference point (on the row of
  // the coloured line nearest the body's centre) and dragged 35 pixels up: about 30 degrees.
  const int grabX = rx + 60;
  int ry = static_cast<int>(std::lround(coronal.cy));
  for (int d = 0; d <= 8; ++d) {
    const auto coloured = [&](int y) {
      const QRgb p = screen.pixel(grabX, y);
      return std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 60;
    };
    if (coloured(ry + d)) { ry += d; break; }
    if (coloured(ry - d)) { ry -= d; break; }
  }
  const QImage beforeTurn = screen;
  x->MoveTo(grabX, ry);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  x->Button(1, true);
  for (int step = 1; step <= 10; ++step) {
    x->MoveTo(grabX, ry - 35 * step / 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  x->Button(1, false);
  ASSERT_TRUE(ShowsSettled(
      [&](const QImage& s) {
        main = Measure(s, mainL, mainT, mainR, mainB);
        return main.halfWidth > 1.05 * main.halfHeight;
      },
      views, 60, "koltoxu_program_mpr_ball_turned.png"))
      << "the drag of the plane's line turned no plane: " << main.halfWidth << " x " << main.halfHeight;
  const double angle = std::acos(std::min(1.0, main.halfHeight / main.halfWidth));
  EXPECT_NEAR(angle * 180.0 / 3.14159265358979, std::atan(35.0 / 60.0) * 180.0 / 3.14159265358979, 5.0);
  // The ball's centre seen from the turned plane: along the plane's x axis and its depth.
  const double along = kBallX * std::cos(angle) + kBallZ * std::sin(angle);
  const double depth = std::fabs(kBallZ * std::cos(angle) - kBallX * std::sin(angle));
  ASSERT_LT(depth, kBallRadius - 3.0) << "the plane turned too little to cut the ball";
  ASSERT_GT(main.ball, 50) << "the turned plane shows no ball";
  const double s = main.pxPerMm();
  EXPECT_NEAR(std::fabs(main.bx - main.cx) / s, along, 3.0) << "the ball is not where the plane cuts it";
  EXPECT_NEAR((main.by - main.cy) / s, 0.0, 2.0);
  EXPECT_NEAR(main.ballRadiusMm(), WhiteDiscRadius(depth, 1.0), 1.5);
  // Every window follows: the axial window now shows the turned plane's line.
  EXPECT_GT(Changed(beforeTurn, screen, g[0] + 6, top + 6, third - 6, top + refHeight - 6), 100)
      << "the axial window did not follow the turned plane";

  // Wheel notches over the main window: each moves the plane 1 mm (the largest voxel
  // size) along its normal.
  // The picture is measured once it holds still and shows what the notches must give (a wait
  // that ends at the limit when they do not, the checks below then saying what is wrong).
  const auto wheel = [&](int notches, const std::function<bool(const Reformat&)>& expected, const std::string& png) {
    x->MoveTo((mainL + mainR) / 2, mainT + 40);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int i = 0; i < notches; ++i) {
      x->Button(5, true);
      x->Button(5, false);
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    Reformat m;
    ShowsSettled([&](const QImage& s) { return expected(m = Measure(s, mainL, mainT, mainR, mainB)); }, views, 60, png);
    return m;
  };
  // Eight notches: the disc is the section 8 mm from the first plane, one way or the other.
  const double towards = std::fabs(depth - 8.0), away = depth + 8.0;
  const double radius = wheel(8,
                              [&](const Reformat& m) {
                                return std::fabs(m.ballRadiusMm() - WhiteDiscRadius(towards, 1.0)) < 1.0 ||
                                       std::fabs(m.ballRadiusMm() - WhiteDiscRadius(away, 1.0)) < 1.0;
                              },
                              "koltoxu_program_mpr_ball_wheel.png")
                            .ballRadiusMm();
  const bool closer = std::fabs(radius - WhiteDiscRadius(towards, 1.0)) < std::fabs(radius - WhiteDiscRadius(away, 1.0));
  EXPECT_NEAR(radius, WhiteDiscRadius(closer ? towards : away, 1.0), 1.0)
      << "the disc is not the section 8 mm away (" << WhiteDiscRadius(towards, 1.0) << " or "
      << WhiteDiscRadius(away, 1.0) << " mm)";
  EXPECT_LT(radius, main.ballRadiusMm() - 1.0) << "the wheel did not move the plane";
  // Six more: 14 mm from the first plane, the thin slice misses the ball.
  const double far = closer ? std::fabs(depth - 14.0) : depth + 14.0;
  ASSERT_GT(far, kBallRadius + 1.0);
  EXPECT_LT(wheel(6, [](const Reformat& m) { return m.ball < 20; }, "koltoxu_program_mpr_ball_wheel_past.png").ball, 20)
      << "the plane 14 mm away still cuts the ball";

  // The middle button dragged 180 pixels right and 180 up thickens the maximum slab: the
  // drag multiplies the thickness by 1 + d / 1000 and adds d / 30 at each move the program
  // sees (d = dx - dy), from 1 mm to between 13.4 mm (one move) and 15.9 mm (the continuous
  // limit). The slab reaches into the ball again: its disc is the largest section within
  // half the slab of the plane.
  const int tx = (mainL + mainR) / 2 - 150, ty = mainB - 60;
  x->MoveTo(tx, ty);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  x->Button(2, true);
  for (int step = 1; step <= 12; ++step) {
    x->MoveTo(tx + 180 * step / 12, ty - 180 * step / 12);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  x->Button(2, false);
  Reformat thick;
  ShowsSettled(
      [&](const QImage& s) {
        return (thick = Measure(s, mainL, mainT, mainR, mainB)).ballRadiusMm() > WhiteDiscRadius(far, 13.4) - 1.0;
      },
      views, 60, "koltoxu_program_mpr_ball_slab.png");
  const double thickRadius = thick.ballRadiusMm();
  EXPECT_GT(thickRadius, WhiteDiscRadius(far, 13.4) - 1.0) << "the slab did not thicken";
  EXPECT_LT(thickRadius, WhiteDiscRadius(far, 15.9) + 1.0) << "the slab is thicker than the drag makes it";
  std::printf("MPR under the mouse: turned %.1f degrees, ball %.1f mm along the plane (expected %.1f), disc %.1f mm "
              "(expected %.1f); after 8 notches %.1f mm; slab disc %.1f mm (expected %.1f to %.1f)\n",
              angle * 180.0 / 3.14159265358979, std::fabs(main.bx - main.cx) / s, along, main.ballRadiusMm(),
              WhiteDiscRadius(depth, 1.0), radius, thickRadius, WhiteDiscRadius(far, 13.4), WhiteDiscRadius(far, 15.9));
  Close();
}

// The curved views of the real program on the ball phantom, driven by the X server's mouse:
// the workspace's Curvilinear menu gives the layout of the curve (the three reference
// windows above the main window, the sectional view and the panorama at the right); the
// curve tool of the toolbar's curvilinear section, then clicks in the main (axial) window
// through the body along y = 0, from x = -80 mm to x = +80 mm, ended by a double click. The
// panorama shows the body's curtain along the curve with the ball where the curve passes
// under it (x = 60 mm, 34.64 mm above the middle slice); the sectional view across the
// curve at its middle shows the body's section (a band as wide as the body, without the
// ball). Each step leaves a PNG.
TEST_F(Program, TheCurveDrawnInTheMainViewShowsItsPanoramicAndSectionalViews) {
  const FolderStudy folder(setUp, BallPhantom(), "1x1");
  ASSERT_TRUE(folder.Ready());
  if (!Run({folder.study})) return;
  if (!x->HasInput()) GTEST_SKIP() << "the X server takes no input from clients (XTEST)";
  const std::vector<int> g = OpenWorkspace();
  ASSERT_EQ(g.size(), 4u) << "F7 opened no workspace";
  const int top = g[1] + 24, bottom = g[1] + g[3] - 110;
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // The Curvilinear menu's first entry.
  x->Click(g[0] + 78, g[1] + 9);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  x->Key("Down");
  x->Key("Return");
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  // The main window below the reference windows at the left half, the sectional view at
  // the top right, the panorama below it.
  const int half = g[0] + g[2] / 2, row = top + (bottom - top) / 3, middle = (top + bottom) / 2;
  const int mainL = g[0] + 14, mainR = half - 10, mainT = row + 20, mainB = bottom - 14;
  Reformat main;
  ASSERT_TRUE(Shows([&](const QImage& s) { return (main = Measure(s, mainL, mainT, mainR, mainB)).halfHeight > 50; }, 30,
                    "koltoxu_program_mpr_curve_layout.png"))
      << "the curve layout shows no main window";
  EXPECT_NEAR(main.halfWidth / main.halfHeight, 1.0, 0.03) << "the main plane is not axial";
  // The curve tool: first button of the toolbar's curvilinear section (from 66 % of the
  // toolbar's width, its lower half).
  x->Click(g[0] + g[2] * 66 / 100 + 10, g[1] + g[3] - 27);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  const double s = main.pxPerMm();
  const auto at = [&](double mmX, double mmY) {
    return std::pair<int, int>(static_cast<int>(std::lround(main.cx + mmX * s)), static_cast<int>(std::lround(main.cy + mmY * s)));
  };
  const std::pair<int, int> points[] = {at(-80, 0), at(-30, 0), at(30, 0), at(80, 0)};
  for (const auto& p : points) {
    x->MoveTo(p.first, p.second);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    x->Click(p.first, p.second);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  x->Click(points[3].first, points[3].second, 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  // The panorama: the curtain of the body along the curve's 160 mm, the volume's middle
  // slice across the window's middle, the ball 140 mm along the curve (20 mm from its end)
  // and 34.64 mm off the middle, a disc of its radius (the curve passes through its centre).
  // (The scale bar at the window's right edge left out.)
  const int panL = half + 6, panR = g[0] + g[2] - 50, panT = middle + 10, panB = bottom - 4;
  Band curtain;
  ASSERT_TRUE(Shows([&](const QImage& s) { return (curtain = GreyBand(s, panL, panT, panR, panB)).ball > 100; }, 30,
                    "koltoxu_program_mpr_curve_drawn.png"))
      << "the panorama shows no ball";
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // the full-quality pictures
  curtain = GreyBand(screen = x->Screen(), panL, panT, panR, panB);
  Save(screen, "koltoxu_program_mpr_curve_drawn.png");
  const double ps = (curtain.right - curtain.left + 1) / 160.0;
  const double along = (curtain.bx - curtain.left) / ps;
  EXPECT_NEAR(std::min(along, 160.0 - along), 20.0, 3.0) << "the ball is not under the curve where it passes";
  EXPECT_NEAR(std::fabs(curtain.by - curtain.middle) / ps, kBallZ, 3.0) << "the ball is not at its height";
  EXPECT_NEAR(std::sqrt(curtain.ball / 3.14159265358979) / ps, kBallRadius, 1.5);
  // The sectional view across the curve at its middle (x = 0): the body, no ball. The
  // view (above the window's middle, the scale bar at its right left out) is centred on
  // the curve's point, the volume's middle slice across its middle.
  const int secL = half + 6, secR = g[0] + g[2] - 50, secT = top + 3, secB = middle - 3;
  const double secX = (half + g[0] + g[2]) / 2.0, secY = (top + middle) / 2.0;
  const int quarter = (secR - secL) / 4;
  Band section = GreyBand(screen, secL, secT, secR, secB);
  EXPECT_GT(section.grey, static_cast<long>(secR - secL) * (secB - secT) / 2) << "the sectional view shows no body";
  EXPECT_LT(GreyBand(screen, static_cast<int>(secX) - quarter, secT, static_cast<int>(secX) + quarter, secB).ball, 20)
      << "the section at the curve's middle cuts the ball";
  // The sectional marker (the segment across the curve in the main window) dragged to the
  // curve's point at x = 60 mm: the section crosses the ball's centre. Its disc of 12 mm
  // lies 34.64 mm above the curve, centred across: its lowest row gives the view's scale
  // (22.64 mm above the middle), with which the widest chord the view shows is that of
  // the sphere.
  const auto from = at(0, -25), to = at(60, -25);
  x->MoveTo(from.first, from.second);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  x->Button(1, true);
  for (int step = 1; step <= 10; ++step) {
    x->MoveTo(from.first + (to.first - from.first) * step / 10, from.second);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  x->Button(1, false);
  const int discL = static_cast<int>(secX) - quarter, discR = static_cast<int>(secX) + quarter;
  ASSERT_TRUE(Shows([&](const QImage& s) { return (section = GreyBand(s, discL, secT, discR, secB)).ball > 100; }, 30,
                    "koltoxu_program_mpr_curve_sectional.png"))
      << "the section moved along the curve shows no ball";
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  section = GreyBand(screen = x->Screen(), discL, secT, discR, secB);
  Save(screen, "koltoxu_program_mpr_curve_sectional.png");
  int lowest = secT, widest = 0;
  for (int y = secT; y < secB; ++y) {
    int first = discR, last = discL - 1;
    for (int xx = discL; xx < discR; ++xx)
      if (Grey(screen.pixel(xx, y), 230)) {
        first = std::min(first, xx);
        last = std::max(last, xx);
      }
    if (last >= first && last - first > 10) {
      lowest = y;
      widest = std::max(widest, last - first + 1);
    }
  }
  const double k = (secY - lowest) / (kBallZ - kBallRadius);  // pixels per mm
  ASSERT_GT(k, 0.5);
  const double centreY = secY - kBallZ * k;  // the ball's centre, maybe above the view
  const double nearestRow = std::clamp(centreY, static_cast<double>(secT), static_cast<double>(secB));
  const double chord = 2.0 * std::sqrt(std::max(0.0, kBallRadius * kBallRadius - std::pow((nearestRow - centreY) / k, 2)));
  EXPECT_NEAR(widest / k, chord, 2.0) << "the section's disc is not the sphere's";
  EXPECT_NEAR((section.bx - secX) / k, 0.0, 1.5) << "the disc is not centred on the curve";
  std::printf("curved views: panorama %.1f px/mm, ball %.1f mm along, %.1f mm off the middle, radius %.1f mm; "
              "section %.1f px/mm, widest chord %.1f mm (expected %.1f), disc %.1f mm across from the curve\n",
              ps, along, std::fabs(curtain.by - curtain.middle) / ps, std::sqrt(curtain.ball / 3.14159265358979) / ps,
              k, widest / k, chord, (section.bx - secX) / k);
  Close();
}

// The bright pixels (the phantom's bone, grey above 200) in a rectangle: their number and
// the mean of their columns.
std::pair<int, double> BrightColumns(const QImage& screen, int left, int top, int right, int bottom) {
  int n = 0;
  double sum = 0.0;
  for (int y = top; y < bottom; y += 2)
    for (int x = left; x < right; x += 2) {
      const QRgb p = screen.pixel(x, y);
      if (qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200) {
        ++n;
        sum += x;
      }
    }
  return {n, n ? sum / n : 0.0};
}

// The post-processing workspace of the real program on a 300-slice 512 x 512 CT series,
// opened from the viewer by its key (F7), the Display menu's "Advanced workspace" and the
// toolbar button (in the toolbar's section for CT images, shown once the series is). Each time the default layout shows the reformats; the workspace's 3D
// menu then shows the maximum projection and the volume rendering, the phantom's bone
// column right of the picture's middle (the patient's left, seen from the front, as in the
// axial view); F7 closes the workspace and the viewer shows the series again.
TEST_F(Program, TheWorkspaceOpensOnA300SliceSeriesByKeyMenuAndButton) {
  const FolderStudy folder(setUp, 300, "1x1");
  ASSERT_TRUE(folder.Ready());
  if (!Run({folder.study})) return;
  if (!x->HasInput()) GTEST_SKIP() << "the X server takes no input from clients (XTEST)";
  ASSERT_TRUE(Shows([](const QImage& s) { return GridShowing(s, 1, 1) == 1; }, 120, "koltoxu_program_300_viewer.png"))
      << "the series is not in the view";
  const auto workspaceWindow = [&] {
    for (unsigned long w : x->WindowsOf(program->Pid()))
      if (w != frame) return w;
    return 0ul;
  };
  // The command acts once the series is loaded whole: the input is given again until the
  // workspace comes (it never comes for a series still loading).
  const auto open = [&](const std::function<void()>& input) {
    unsigned long workspace = 0;
    for (int attempt = 0; attempt < 12 && !workspace; ++attempt) {
      x->Click(kTreeBarWidth + kViewWidth / 4, kViewHeight / 4);  // the frame gets the keyboard
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      input();
      WaitFor([&] { return (workspace = workspaceWindow()) != 0; }, 10);
    }
    return workspace;
  };
  const struct {
    const char* how;
    std::function<void()> input;
  } ways[] = {
      {"key", [&] { x->Key("F7"); }},
      {"menu",
       [&] {
         x->Key("Alt_L");
         x->Key("d");
         std::this_thread::sleep_for(std::chrono::milliseconds(400));
         x->Key("w");
       }},
      // The toolbar's CT section (from 58 % of the toolbar's width, 25-pixel buttons), the
      // workspace button third in its first row.
      {"button", [&] { x->Click(kMonitorWidth * 58 / 100 + 12 + 2 * 25, kMonitorHeight - 78); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    const unsigned long workspace = open(way.input);
    ASSERT_NE(workspace, 0ul) << "no workspace opened";
    const std::vector<int> g = x->Geometry(workspace);
    ASSERT_EQ(g.size(), 4u);
    const std::string name = std::string("koltoxu_program_300_") + way.how;
    // The default layout: the reference windows in the left third, the main plane right.
    const int top = g[1] + 24, bottom = g[1] + g[3] - 110, third = g[0] + g[2] / 3;
    // The default layout: its menu bar over the layout; the reference windows in the left
    // third (axial, coronal, sagittal), the main plane in the rest. The bone lies right of
    // the middle of the axial and the coronal window.
    const int refHeight = (bottom - top) / 3;
    const auto boneRight = [&](const QImage& s, int row) {
      const auto bone = BrightColumns(s, g[0] + 10, top + row * refHeight + 10, third - 10, top + (row + 1) * refHeight - 10);
      return bone.first > 20 && bone.second > (g[0] + third) / 2.0 + 10;
    };
    ASSERT_TRUE(Shows([&](const QImage& s) { return qGray(s.pixel(g[0] + g[2] - 40, g[1] + 9)) > 200 &&
                                                    NonBlackShare(s, third + 6, top, g[0] + g[2] - 6, bottom) > 0.2 &&
                                                    boneRight(s, 0) && boneRight(s, 1); },
                      60, name + "_reformats.png"))
        << "the workspace shows no reformats with the bone at the patient's left";
    // The workspace's 3D menu: its first entry the volume rendering, its second the MIP.
    for (int entry : {2, 1}) {
      x->Click(g[0] + 130, g[1] + 9);
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      for (int i = 0; i < entry; ++i) x->Key("Down");
      x->Key("Return");
      std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // the full-quality picture
      const char* kind = entry == 1 ? "_volume_rendering.png" : "_mip.png";
      // The 3D window fills the layout (the volume rendering's keeps a panel at its right).
      const int left = g[0] + 10, right = entry == 1 ? g[0] + g[2] * 3 / 4 : g[0] + g[2] - 10;
      std::pair<int, double> bone;
      EXPECT_TRUE(Shows([&](const QImage& s) { return (bone = BrightColumns(s, left, top + 10, right, bottom - 10)).first > 200; },
                        30, name + kind))
          << kind << ": no bone shown";
      EXPECT_GT(bone.second, (left + right) / 2.0 + 20) << kind << ": the bone is not at the patient's left";
    }
    x->Key("F7");
    EXPECT_TRUE(WaitFor([&] { return workspaceWindow() == 0; }, 30)) << "F7 did not close the workspace";
    EXPECT_TRUE(Shows([](const QImage& s) { return GridShowing(s, 1, 1) == 1; }, 30, name + "_back.png"))
        << "the viewer does not show the series again";
  }
  Close();
}

// ---- the program driven through its menus and its tree bar with real X input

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
  Save(x.Screen(), shot + "_dialog.png");
  x.Type(path);
  x.Key("Return");
}

TEST_F(ProgramMenus, OpensADicomFileByTheFileMenuAndItsFileDialog) {
  const std::vector<std::string> slice = kxtest::WriteCtSeries(setUp.data + "/one", 1, 512);
  ASSERT_EQ(slice.size(), 1u);
  if (!Run()) return;
  ASSERT_TRUE(ShowsToolbar());
  OpenByTheFileMenu(*x, slice[0], "koltoxu_program_menu_open_file");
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
  OpenByTheFileMenu(*x, folder.study, "koltoxu_program_menu_open_folder_study");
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
  OpenByTheFileMenu(*x, served.study, "koltoxu_program_menu_open_served_study");
  ASSERT_TRUE(ShowsCells(kFirstSeriesCells, *served.server, 90, "koltoxu_program_menu_open_served_study.png"));
  x->Click(86, 742);  // "next series": second row, second column of the Navigation section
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
  const auto thumbnails = [](const QImage& s) {
    int n = 0;
    for (int y = 575; y < 660; y += 4)
      for (int px = kTreeBarWidth + 4; px < kMonitorWidth; px += 6) {
        const QRgb p = s.pixel(px, y);
        n += (qRed(p) > 60 && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) ? 1 : 0;
      }
    return n;
  };
  Shows([&](const QImage& s) { return GridShowing(s, 1, 1, 565) == 1 && thumbnails(s) > 100; }, 60,
        "koltoxu_program_tree_bar_series.png");
  EXPECT_EQ(GridShowing(screen, 1, 1, 565), 1) << "not on the grid";
  EXPECT_GT(thumbnails(screen), 100) << "no thumbnails";
  Close();
}

}  // namespace
