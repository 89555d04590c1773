// The running program under a private Xvfb against what an impatient user, a broken disk or
// a hostile image server gives it: files on the command line that are no documents (a
// named pipe, a folder, a device) are refused with a message over the frame and the program
// goes on; a study whose image server (over HTTP or HTTPS) drips its link files (one byte a
// second), never ends them or sends far more than it announces leaves the program responsive
// and its memory bounded, closing it ends within its wait and no temporary file stays
// behind (in a build under AddressSanitizer, the program runs under it with the test's
// options).
#include "ProgramFixture.h"

#include <intake/HttpGet.h>
#include <testsupport/HostileHttpServer.h>

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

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

}  // namespace
