#include <testsupport/ChildProcess.h>
#include <testsupport/PrivateCups.h>
#include <testsupport/Process.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace kxtest {

namespace {

int s_instances = 0;

void Write(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

// The first folder on the way to the scheduler's spool and PDF folders that the user "lp"
// (as whom the scheduler runs its filters and backends) cannot enter, or cannot write
// for the PDF folders; "" when it reaches them all, or when there is no such user. The
// check runs as lp in a child process when this process may become it, else from the
// folders' modes.
std::string FolderLpCannotReach(const fs::path& root) {
  const passwd* lp = ::getpwnam("lp");
  if (!lp) return {};
  const uid_t uid = lp->pw_uid;
  const gid_t gid = lp->pw_gid;
  std::vector<std::pair<std::string, int>> steps;  // folder, access wanted
  fs::path along;
  for (const fs::path& part : fs::absolute(root).lexically_normal()) {
    along /= part;
    if (!along.empty()) steps.emplace_back(along.string(), X_OK);
  }
  steps.emplace_back((root / "spool").string(), X_OK);
  steps.emplace_back((root / "out").string(), X_OK | W_OK);
  steps.emplace_back((root / "anon").string(), X_OK | W_OK);
  if (::geteuid() == 0) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(255);
      for (size_t i = 0; i < steps.size() && i < 250; ++i)
        if (::access(steps[i].first.c_str(), steps[i].second) != 0) ::_exit(static_cast<int>(i + 1));
      ::_exit(0);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return {};
    const int failed = WEXITSTATUS(status);
    return failed > 0 && failed <= static_cast<int>(steps.size()) ? steps[static_cast<size_t>(failed - 1)].first
                                                                   : std::string();
  }
  for (const auto& [folder, wanted] : steps) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return folder;
    const mode_t x = st.st_uid == uid ? S_IXUSR : st.st_gid == gid ? S_IXGRP : S_IXOTH;
    const mode_t w = st.st_uid == uid ? S_IWUSR : st.st_gid == gid ? S_IWGRP : S_IWOTH;
    if (!(st.st_mode & x) || ((wanted & W_OK) && !(st.st_mode & w))) return folder;
  }
  return {};
}

}  // namespace

PrivateCups::PrivateCups(const std::string& root, const std::string& pdfQueue) : m_root(root) {
  const fs::path dir(root);
  std::error_code ec;
  for (const char* sub : {"conf", "spool", "spool/tmp", "cache", "state", "log", "out", "anon"})
    fs::create_directories(dir / sub, ec);
  // The filters run as the unprivileged "lp" user: they must reach the spool.
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec, ec);
  fs::permissions(dir / "spool", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec, ec);
  fs::permissions(dir / "spool/tmp", fs::perms::all | fs::perms::sticky_bit, ec);
  fs::permissions(dir / "out", fs::perms::all, ec);
  fs::permissions(dir / "anon", fs::perms::all, ec);
  m_socket = (dir / "cups.sock").string();
  // Said at once rather than after the wait for a PDF that cannot come.
  if (const std::string blocked = FolderLpCannotReach(dir); !blocked.empty()) {
    m_error = "the scheduler's filters run as the user lp, who cannot reach " + blocked +
              " on the way to the test's spool and PDF folders under " + root +
              ": let other users enter the folders above it, or set TMPDIR to a folder they may enter";
    return;
  }
  if (!fs::exists("/usr/sbin/cupsd") || !fs::exists("/usr/lib/cups/backend/cups-pdf")) {
    m_error = "cupsd or the cups-pdf backend is not installed";
    return;
  }
  Write(dir / "conf/cupsd.conf",
        "Listen " + m_socket +
            "\n"
            "LogLevel warn\nBrowsing No\nDefaultAuthType None\nWebInterface No\n"
            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
  Write(dir / "conf/cups-files.conf", "ServerRoot " + (dir / "conf").string() + "\nRequestRoot " +
                                          (dir / "spool").string() + "\nTempDir " + (dir / "spool/tmp").string() +
                                          "\nCacheDir " + (dir / "cache").string() + "\nStateDir " +
                                          (dir / "state").string() + "\nErrorLog " + (dir / "log/error_log").string() +
                                          "\nAccessLog " + (dir / "log/access_log").string() + "\nPageLog " +
                                          (dir / "log/page_log").string() + "\nSystemGroup root\nFileDevice No\n");
  // cups-pdf reads its settings from /etc/cups whatever the scheduler: the queue is an
  // instance of its own (device cups-pdf:/INSTANCE) with the instance's settings file
  // there, sending its PDFs to the test's folder; the file goes with the scheduler.
  const std::string instance = "kxtest" + std::to_string(getpid()) + "x" + std::to_string(++s_instances);
  m_pdfConf = "/etc/cups/cups-pdf-" + instance + ".conf";
  Write(m_pdfConf, "Out " + (dir / "out").string() + "\nAnonDirName " + (dir / "anon").string() +
                       "\nLabel 1\nGrp root\n");
  if (!fs::exists(m_pdfConf)) {
    m_error = "the PDF queue's settings cannot be written to " + m_pdfConf;
    return;
  }
  m_hadServer = std::getenv("CUPS_SERVER") != nullptr;
  if (m_hadServer) m_oldServer = std::getenv("CUPS_SERVER");
  setenv("CUPS_SERVER", m_socket.c_str(), 1);
  m_cupsd = std::make_unique<ChildProcess>(
      "/usr/sbin/cupsd",
      std::vector<std::string>{"-f", "-c", (dir / "conf/cupsd.conf").string(), "-s", (dir / "conf/cups-files.conf").string()});
  if (!m_cupsd->Started()) {
    m_error = "cupsd did not start";
    return;
  }
  // The scheduler answers once its socket takes requests.
  bool up = false;
  for (int i = 0; i < 100 && !up; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    up = fs::exists(m_socket) && RunProgram({"lpstat", "-h", m_socket, "-r"}) == 0;
  }
  if (!up) {
    m_error = "cupsd did not answer on " + m_socket;
    return;
  }
  std::string out;
  if (RunProgram({"lpadmin", "-h", m_socket, "-p", pdfQueue, "-E", "-v", "cups-pdf:/" + instance, "-P",
                  "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"},
                 &out, true) != 0) {
    m_error = "the PDF queue could not be made: " + out;
    return;
  }
  RunProgram({"lpadmin", "-h", m_socket, "-d", pdfQueue});
}

PrivateCups::~PrivateCups() {
  if (!m_pdfConf.empty()) {
    std::error_code ec;
    fs::remove(m_pdfConf, ec);
  }
  if (m_cupsd && m_cupsd->Started()) {
    m_cupsd->Kill(15);
    m_cupsd->Wait();
  }
  if (m_hadServer)
    setenv("CUPS_SERVER", m_oldServer.c_str(), 1);
  else
    unsetenv("CUPS_SERVER");
}

bool PrivateCups::AddDeadQueue(const std::string& name) {
  // Port 9 of the loopback (discard) has no listener: the device never answers.
  return RunProgram({"lpadmin", "-h", m_socket, "-p", name, "-E", "-v", "socket://127.0.0.1:9", "-m", "raw"}) == 0 ||
         RunProgram({"lpadmin", "-h", m_socket, "-p", name, "-E", "-v", "socket://127.0.0.1:9"}) == 0;
}

bool PrivateCups::RemoveQueue(const std::string& name) {
  return RunProgram({"lpadmin", "-h", m_socket, "-x", name}) == 0;
}

bool PrivateCups::WaitIdle(int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    std::string out;
    if (RunProgram({"lpstat", "-h", m_socket, "-o"}, &out) == 0 && out.find_first_not_of(" \n") == std::string::npos)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

std::string PrivateCups::WaitForPdf(int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    // cups-pdf writes into a per-user sub-folder of "out" (or the anonymous folder).
    std::vector<fs::path> pdfs;
    std::error_code ec;
    for (const char* sub : {"out", "anon"})
      for (fs::recursive_directory_iterator it(fs::path(m_root) / sub, ec), last; !ec && it != last; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".pdf") pdfs.push_back(it->path());
    std::sort(pdfs.begin(), pdfs.end(), [](const fs::path& a, const fs::path& b) {
      return fs::last_write_time(a) < fs::last_write_time(b);
    });
    if (static_cast<int>(pdfs.size()) > m_pdfsSeen && WaitIdle(1)) return pdfs[static_cast<size_t>(m_pdfsSeen++)].string();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return {};
}

}  // namespace kxtest
