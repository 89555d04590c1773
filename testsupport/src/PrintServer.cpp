/*
 * Runs a DCMTK server as a child process: dcmprscp as a film printer, or storescp told to refuse.
 * Both starters pick a free port into m_port and hand their command line to Spawn, which returns
 * true once that port accepts a connection and otherwise leaves the reason in m_error. m_pid holds
 * the running child and goes back to -1 when it has been reaped, by Stop, by Kill or by a failed
 * start.
 */
#include <testsupport/PrintServer.h>

#include <testsupport/LoopbackPorts.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace kxtest {

int PrintServer::FreePort() { return FreeLoopbackPort(); }

bool PrintServer::Start() {
  fs::create_directories(m_dir / "db");
  fs::create_directories(m_dir / "spool");
  m_port = FreePort();
  const fs::path config = m_dir / "printer.cfg";
  {
    // The block closes the file before the server is started and reads it. Each doubled backslash
    // is written as one, the separator between values.
    std::ofstream cfg(config);
    cfg << "[[GENERAL]]\n[DATABASE]\nDirectory = " << (m_dir / "db").string() << "\n"
        << "[PRINT]\nDirectory = " << (m_dir / "spool").string() << "\nDetailedLog = false\nBinaryLog = false\n"
        << "[[COMMUNICATION]]\n[TESTPRINTER]\n"
        << "Aetitle = TESTPRINTER\nDescription = Test film printer\nHostname = localhost\n"
        << "Port = " << m_port << "\nType = LOCALPRINTER\n"
        << "DisableNewVRs = false\nDisplayFormat = 1,1\\1,2\\2,2\\3,3\n"
        << "BorderDensity = 150\\20\\BLACK\\WHITE\nEmptyImageDensity = 20\\BLACK\\WHITE\n"
        << "FilmSizeID = 8INX10IN\\14INX17IN\nMagnificationType = REPLICATE\\BILINEAR\\CUBIC\\NONE\n"
        << "MaxDensity = 320\nMinDensity = 20\nMediumType = PAPER\\CLEAR FILM\\BLUE FILM\n"
        << "MaxPDU = 32768\nImplicitOnly = false\nPresentationLUTMatchRequired = false\n"
        << "PresentationLUTinFilmSession = false\nSupportsPresentationLUT = true\nSupports12Bit = true\n"
        << "SupportsImageSize = true\nSupportsDecimateCrop = true\nSupportsTrim = true\nSmoothingType = NONE\n";
  }
  return Spawn({"dcmprscp", "-c", config.string(), "-p", "TESTPRINTER", "+d"});
}

bool PrintServer::StartRefusing() {
  fs::create_directories(m_dir / "db");
  m_port = FreePort();
  return Spawn({"storescp", "--refuse", "-od", (m_dir / "db").string(), std::to_string(m_port)});
}

// Takes the arguments by value because argv points into these strings; they must stay unchanged
// until the spawn call.
bool PrintServer::Spawn(std::vector<std::string> args) {
  const std::string log = (m_dir / "server.log").string();
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the open above: it sends the error stream to the same log.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const int rc = posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    m_pid = -1;
    m_error = "cannot start " + args[0];
    return false;
  }
  // Up to 30 s: a loaded machine can be slow to start the server.
  for (int i = 0; i < 600; ++i) {
    if (AcceptsOnLoopback(m_port)) return true;
    int status = 0;
    // WNOHANG returns the pid only when the child has already ended. That call also reaps it, so
    // m_pid is cleared at once and no later signal can hit a reused pid.
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      m_error = args[0] + " ended at start; see " + log;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  m_error = args[0] + " does not accept connections on port " + std::to_string(m_port);
  Stop();
  return false;
}

// Asks with SIGTERM, polls for about 2.5 s (50 times 50 ms), then forces the end. Without a child
// it does nothing, so a second call is harmless.
void PrintServer::Stop() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  for (int i = 0; i < 50; ++i) {
    if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
      m_pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(m_pid, SIGKILL);
  waitpid(m_pid, nullptr, 0);
  m_pid = -1;
}

// Ends the server at once, without giving it a chance to clean up as Stop does.
void PrintServer::Kill() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGKILL);
  waitpid(m_pid, nullptr, 0);
  m_pid = -1;
}

// Matches the start of the file name; an empty prefix takes every entry. A folder that cannot be
// opened gives an empty list, and sorting makes the order independent of the file system.
std::vector<fs::path> PrintServer::StoredFiles(const std::string& prefix) const {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(m_dir / "db", ec))
    if (e.path().filename().string().rfind(prefix, 0) == 0) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace kxtest
