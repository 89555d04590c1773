// The running program under a private Xvfb against what an impatient user, a broken disk or
// a hostile image server gives it: files on the command line that are no documents (a
// named pipe, a folder, a device) are refused with a message over the frame and the program
// goes on; a study whose image server (over HTTP or HTTPS) drips its link files (one byte a
// second), never ends them or sends far more than it announces leaves the program responsive
// and its memory bounded, closing it ends within its wait and no temporary file stays
// behind (in a build under AddressSanitizer, the program runs under it with the test's
// options).
#include "ProgramFixture.h"
#include "ProgramScreens.h"

#include <intake/HttpGet.h>
#include <testsupport/HostileHttpServer.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <testsupport/XmlDocs.h>

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

namespace {

using namespace programtest;

class ProgramRobustness : public OnXvfb {};

// The most memory a process has held resident so far (VmHWM), in bytes; -1 when unknown.
long long PeakResidentBytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
  return -1;
}

// Each kind of file that is no document: the program starts, shows the frame and a message
// box above it, and goes on once the user closes the box.
TEST_F(ProgramRobustness, ANamedPipeAFolderOrADeviceOnTheCommandLineIsRefusedAndTheProgramGoesOn) {
  const std::string fifo = setUp.data + "/pipe.dcm";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = setUp.data + "/folder.dcm";
  fs::create_directories(folder);
  for (const std::string& path : {fifo, folder, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    if (!Run({path})) return;
    ASSERT_TRUE(ShowsToolbar()) << "the frame did not come up";
    std::vector<unsigned long> windows;
    ASSERT_TRUE(WaitFor([&] { return (windows = x->WindowsOf(program->Pid())).size() >= 2; }, 30))
        << "no message box";
    const std::vector<int> box = x->Geometry(windows.back());
    EXPECT_LT(box[2], kMonitorWidth / 2) << "the top window is a box";
    Save(x->Screen(), "koltoxu_program_refused_" + fs::path(path).filename().string() + ".png");
    x->AskToClose(windows.back());
    ASSERT_TRUE(WaitFor([&] { return x->WindowsOf(program->Pid()).size() == 1; }, 30));
    Close();
  }
}

// A study on an image server that drips its series link file, never ends it, or sends
// 2 GB behind a Content-Length of 1000: the program draws its frame and answers the
// desktop while the download waits, reads no more than its caps allow and holds little
// memory, the close ends the program within its wait, and its temporary folder holds no
// file afterwards.
TEST_F(ProgramRobustness, AServerThatDripsOrNeverEndsNeitherFreezesNorHoldsTheClose) {
  using Mode = kxtest::HostileHttpServer::Mode;
  for (bool tls : {false, true})
  for (Mode mode : {Mode::Drip, Mode::EndlessChunked, Mode::MoreThanAnnounced}) {
    const std::string name = std::string(tls ? "https_" : "") +
                             (mode == Mode::Drip ? "drip" : mode == Mode::EndlessChunked ? "endless" : "more");
    SCOPED_TRACE(name);
    kxtest::HostileHttpServer server(mode, 1000, 2LL << 30, tls);
    ASSERT_TRUE(server.Started());
    // The program's temporary folder, private to this case.
    const std::string tmp = setUp.dir.File("tmp-" + name);
    fs::create_directories(tmp);
    std::vector<std::string> env{"TMPDIR=" + tmp};
    // Over HTTPS the program trusts the server's private certificate.
    if (tls) env.push_back("SSL_CERT_FILE=" + server.CertificateFile());
    const std::string study = setUp.data + "/hostile.lnk";
    std::ofstream(study) << "[GENERAL]\nCU=7\nClef=K3y\nPN=DOE^JANE\nSN=" << (tls ? "localhost:" : "127.0.0.1:")
                         << server.Port() << "\nSSL=" << (tls ? 1 : 0)
                         << "\n[SERIE]\nCTI=1\n[ERREUR]\nStatus=Valide\n[STUDY]\nCOUNT=1\n[STUDY0]\n"
                            "StudyInstanceUID=1.2.3.52\nSTUDY=55\nDE=03/04/2009 10:11:12\nDesc=Head\nNbSe=1\n"
                            "Mod0=CT\nN0=1\nNbIm0=4\nDICOM0=1\nDesc0=Slow\n";
    if (!Run({study}, env)) return;
    ASSERT_TRUE(ShowsToolbar()) << "the frame did not come up";
    ASSERT_TRUE(WaitFor([&] { return server.Connections() > 0 && server.BytesSent() > 0; }, 60))
        << "the program never asked the server";
    ExpectSanitizedAsThisTest(*program->process);
    if (mode != Mode::Drip) {
      // Once the server sends no more (the program stopped reading at its cap or at the
      // announced length; a program that took the whole body would have it send 2 GB), the
      // program never held more than a fraction of it.
      long long sent = -1;
      EXPECT_TRUE(WaitFor(
          [&] {
            const long long before = server.BytesSent();
            std::this_thread::sleep_for(std::chrono::seconds(1));
            return (sent = server.BytesSent()) == before;
          },
          120))
          << "the server still sends: " << server.BytesSent() << " bytes";
      const long long peak = PeakResidentBytes(program->Pid());
      ASSERT_GT(peak, 0);
      RecordProperty("peak_resident_MiB_" + name, std::to_string(peak >> 20));
      // (AddressSanitizer's shadow and its quarantine of freed blocks: 550 to 800 MB there.)
#ifdef __SANITIZE_ADDRESS__
      constexpr long long kPeakBound = 3LL << 29;
#else
      constexpr long long kPeakBound = 1LL << 30;
#endif
      EXPECT_LT(peak, kPeakBound) << "peak resident " << (peak >> 20) << " MiB, " << sent << " bytes sent";
      // Each request the program made read at most the link file's cap; beyond it, the
      // server counts what the sockets' buffers and the TLS front took (up to some 30 MB a
      // request seen over HTTPS), where a program without the cap had it send 1 GB.
      EXPECT_LE(sent, server.Connections() * (intake::kLinkFileMaxBytes + (64LL << 20)))
          << server.Connections() << " requests: the program read beyond its cap";
    }
    Save(x->Screen(), "koltoxu_program_hostile_" + name + ".png");
    // The download may still run: the close must not wait for it.
    const auto start = std::chrono::steady_clock::now();
    x->AskToClose(frame);
    int status = -1;
    const bool ended = WaitFor([&] { return ::waitpid(program->Pid(), &status, WNOHANG) == program->Pid(); }, 30);
    ASSERT_TRUE(ended) << "the program did not end while the server " << (mode == Mode::Drip ? "drips" : "sends");
    program->ended = true;
    program->process->Wait();  // reaped above
    EXPECT_TRUE(ExitedCleanly(status)) << status;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(tmp))
      if (!entry.is_directory()) left.push_back(entry.path().string());
    EXPECT_TRUE(left.empty()) << "temporary files left: " << ::testing::PrintToString(left);
  }
}

// A DICOMDIR made by dcmmkdir over five real images, three of which are then replaced on
// the medium by a named pipe, a folder and a character device (/dev/zero, through a link
// when the test may not make device nodes): a double click on the series in the tree bar
// opens it, its readable images on the grid and in the thumbnail strip, the three others
// refused without blocking anything, and the program closes when asked within its wait.
TEST_F(ProgramRobustness, ADicomDirSeriesWithAPipeAFolderAndADeviceInPlaceOfImagesOpensAndTheProgramCloses) {
  const std::string cd = setUp.data + "/cd";
  fs::create_directories(cd);
  std::vector<std::string> args{"dcmmkdir", "--input-directory", cd, "+D", cd + "/DICOMDIR", "-Pgp"};
  for (int i = 0; i < 5; ++i) {
    const std::string name = "CR" + std::to_string(i + 1);
    fs::copy_file(kxtest::PydicomTestFiles() + "/CT_small.dcm", cd + "/" + name);
    ASSERT_EQ(kxtest::RunProgram({"dcmodify", "-nb", "-m", "(0008,0060)=CR", "-m",
                                  "(0008,0018)=1.2.826.0.1.3680043.9.7433.74." + std::to_string(i), "-m",
                                  "(0020,0013)=" + std::to_string(i + 1), cd + "/" + name}),
              0);
    args.push_back(name);
  }
  ASSERT_EQ(kxtest::RunProgram(args), 0);
  fs::remove(cd + "/CR2");
  ASSERT_EQ(::mkfifo((cd + "/CR2").c_str(), 0600), 0);
  fs::remove(cd + "/CR3");
  fs::create_directories(cd + "/CR3");
  fs::remove(cd + "/CR4");
  if (::mknod((cd + "/CR4").c_str(), S_IFCHR | 0600, ::makedev(1, 5)) != 0) fs::create_symlink("/dev/zero", cd + "/CR4");
  ASSERT_EQ(fs::status(cd + "/CR4").type(), fs::file_type::character);

  if (!Run({"/dicomdir:" + cd + "/DICOMDIR"})) return;
  if (!x->HasInput()) GTEST_SKIP() << "the X server takes no input from clients (XTEST)";
  // The series is the fourth row of the tree (texts against the background of its empty
  // lower part), 20 pixels a row from the top of the bar.
  ASSERT_TRUE(WaitFor([&] { return SeriesRowShown(x->Screen()); }, 60)) << "no series row";
  x->Click(110, 73, 2);
  // The first image on the grid, right of the tree bar above the thumbnail strip, and grey
  // thumbnails of the readable images in the strip along the bottom.
  Shows([&](const QImage& s) { return GridShowing(s, 1, 1, 565) == 1 && StripThumbnailPixels(s) > 100; }, 60,
        "koltoxu_program_dicomdir_pipe_folder_device.png");
  EXPECT_EQ(GridShowing(screen, 1, 1, 565), 1) << "the series' first image is not on the grid";
  EXPECT_GT(StripThumbnailPixels(screen), 100) << "no thumbnails of the readable images";
  // Each place of the strip (98 pixels apart): a picture of many grey levels (an image,
  // some 220) or of a few (the error picture of a refused image, some 50).
  std::string levelCounts;
  const auto kinds = [&](const QImage& s) {
    std::string out;
    for (int k = 0; k < 5; ++k) {
      std::set<int> levels;
      for (int y = 572; y < 660; ++y)
        for (int px = kTreeBarWidth + 98 * k + 4; px < kTreeBarWidth + 98 * (k + 1) - 4; ++px) levels.insert(qGray(s.pixel(px, y)));
      out += levels.size() > 120 ? 'I' : 'E';
      levelCounts += std::to_string(levels.size()) + " ";
    }
    return out;
  };
  EXPECT_EQ(kinds(screen), "IEEEI") << "the readable images' thumbnails and the refused images' error pictures; "
                                     << "grey levels: " << levelCounts;
  // The program still answers: End pages to the series' last image (the fifth, readable),
  // whose counter ("Im: 5/5") replaces the first's in the cell's lower right corner.
  const QImage first = screen;
  x->Click(kTreeBarWidth + kViewWidth / 2, kViewHeight / 3);
  x->Key("End");
  EXPECT_TRUE(Shows(
      [&](const QImage& s) {
        return GridShowing(s, 1, 1, 565) == 1 && Changed(first, s, kMonitorWidth - 150, 520, kMonitorWidth, 545) > 10;
      },
      30, "koltoxu_program_dicomdir_pipe_folder_device_end.png"))
      << "the last image did not show";
  // Nothing holds the close: no worker waits on the pipe or reads the device.
  const auto start = std::chrono::steady_clock::now();
  x->AskToClose(frame);
  int status = -1;
  const bool ended = WaitFor([&] { return ::waitpid(program->Pid(), &status, WNOHANG) == program->Pid(); }, 30);
  if (!ended) program->process->Kill();
  ASSERT_TRUE(ended) << "the program did not end when its window was closed";
  program->ended = true;
  program->process->Wait();  // reaped above
  EXPECT_TRUE(ExitedCleanly(status)) << status;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

// Every XML file the program reads at start (its toolbar, the toolbar texts, the image
// information, hanging protocols and property rules, the colours and windowing presets
// with their schemas) holding entities that would expand to gigabytes: the program comes
// up with its message boxes (the colours file named with its reason first), holds no more
// than 300 MB above a start with the shipped files (about 110 MB either way), closes when
// asked, and leaves every file as it was.
TEST_F(ProgramRobustness, EntityBombsInEveryConfigurationFileGiveAMessageAndTheProgramCloses) {
  // The peak of a start with the shipped files, once its toolbar shows.
  if (!Run()) return;
  ASSERT_TRUE(ShowsToolbar()) << "the frame did not come up";
  const long long shipped = PeakResidentBytes(program->Pid());
  Close();
  ASSERT_GT(shipped, 0);
  const std::string bomb = kxtest::EntityBombs("root")[0].second;
  std::vector<std::string> written;
  for (const std::string& file : setUp.ConfigFiles()) {
    ASSERT_TRUE(fs::is_regular_file(file)) << file << " was not written by the first start";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bomb;
    written.push_back(file);
  }
  if (!Run()) return;
  std::vector<unsigned long> windows;
  ASSERT_TRUE(WaitFor([&] { return (windows = x->WindowsOf(program->Pid())).size() >= 2; }, 60))
      << "no message box";
  Save(x->Screen(), "koltoxu_program_entity_bombs.png");
  // The boxes, one after the other, closed as the user would. The next box can take a while
  // to come on a loaded machine: the boxes are over once none has come for five seconds.
  int boxes = 0;
  while (boxes < 12 && WaitFor([&] { return (windows = x->WindowsOf(program->Pid())).size() >= 2; }, 5)) {
    const std::vector<int> box = x->Geometry(windows.back());
    ASSERT_EQ(box.size(), 4u);
    EXPECT_LT(box[2], kMonitorWidth / 2) << "the top window is a box";
    x->AskToClose(windows.back());
    ++boxes;
    const size_t before = windows.size();
    WaitFor([&] { return x->WindowsOf(program->Pid()).size() < before; }, 30);
  }
  EXPECT_GE(boxes, 1);
  RecordProperty("message_boxes", std::to_string(boxes));
  const long long peak = PeakResidentBytes(program->Pid());
  RecordProperty("peak_resident_MiB_shipped", std::to_string(shipped >> 20));
  RecordProperty("peak_resident_MiB_bombs", std::to_string(peak >> 20));
  EXPECT_LT(peak, shipped + (300LL << 20)) << (peak >> 20) << " MiB against " << (shipped >> 20) << " MiB";
  Close();
  // Nothing was written over the files.
  for (const std::string& file : written) EXPECT_EQ(kxtest::TempDir::Read(file), bomb) << file;
}

}  // namespace
