#include "shell/SingleInstance.h"

#include <user/window.h>
#include <win32/diagnostics.h>
#include <win32/files.h>
#include <win32/messages.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char kCloseRequest[] = "KOLTOXU 1 CLOSE\n";
constexpr const char kClosing[] = "CLOSING\n";
constexpr const char kRefused[] = "REFUSED\n";
constexpr int kRequestTimeoutMs = 2000;

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

std::string Errno(int e) { return std::strerror(e); }

// Makes the folder with mode 0700, or checks the one there: a real folder of this user,
// made private again when its mode is looser.
bool PrivateFolder(const std::string& folder, std::string* error) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    SetError(error, "Cannot make the folder " + folder + ": " + Errno(errno));
    return false;
  }
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    SetError(error, "The folder " + folder + " is not a private folder of this user");
    return false;
  }
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    SetError(error, "Cannot make the folder " + folder + " private: " + Errno(errno));
    return false;
  }
  return true;
}

bool Address(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size());
  return true;
}

std::string ExecutableOf(pid_t pid) {
  const std::string link = pid == 0 ? "/proc/self/exe" : "/proc/" + std::to_string(pid) + "/exe";
  char buffer[4096];
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// A peer is trusted when it runs as this user and runs this very program.
bool PeerIsThisProgram(int connection, bool checkProgram) {
  ucred cred{};
  socklen_t size = sizeof cred;
  if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred) return false;
  if (cred.uid != ::geteuid()) return false;
  if (!checkProgram) return true;
  const std::string own = ExecutableOf(0);
  return !own.empty() && ExecutableOf(cred.pid) == own;
}

// Reads one line (at most 255 bytes) within timeoutMs; empty on time-out, end or error.
std::string ReadLine(int fd, int timeoutMs) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (line.size() < 256) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return {};
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return {};
    char c;
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};
    line.push_back(c);
    if (c == '\n') return line;
  }
  return {};
}

bool WriteAll(int fd, const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = ::send(fd, text, left, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

BOOL CloseIfViewer(HWND hwnd, LPARAM) {
  char name[1024] = {0};
  if (GetClassNameA(hwnd, name, sizeof name) > 0 && std::strcmp(name, kViewerWindowClass) == 0) {
    KxDiagnostic("Kill one instance of KOLTOXU hWnd = 0x%08X\n",
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(hwnd)));
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
  }
  return TRUE;
}

}  // namespace

CSingleInstance::CSingleInstance() : m_onClose(&CSingleInstance::PostCloseToViewerWindows) {}

CSingleInstance::~CSingleInstance() { Stop(); }

std::string CSingleInstance::RuntimeFolder(std::string* error) {
  std::string base;
  const char* env = std::getenv("XDG_RUNTIME_DIR");
  const bool runtime = env && env[0] == '/';
  if (runtime) {
    base = env;
  } else {
    // Without a runtime folder, the user's private temporary folder serves.
    char temp[4096];
    if (GetTempPathA(sizeof temp, temp) == 0 || !KxToPosixPath(temp, base)) {
      SetError(error, "No private folder for the instance socket");
      return {};
    }
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string folder = base + (runtime ? "/koltoxu" : "/koltoxu-run");
  if (!PrivateFolder(folder, error)) return {};
  return folder;
}

void CSingleInstance::PostCloseToViewerWindows() { EnumWindows(&CloseIfViewer, 0); }

void CSingleInstance::SetCloseHandler(std::function<void()> handler) {
  std::lock_guard<std::mutex> g(m_lock);
  m_onClose = std::move(handler);
}

int CSingleInstance::CloseOlderInstances(int timeoutMs, std::string* error) {
  SetError(error, {});
  const std::string folder = RuntimeFolder(error);
  if (folder.empty()) return 0;
  std::vector<std::string> sockets;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.rfind("instance-", 0) == 0 && name.size() > 5 && name.compare(name.size() - 5, 5, ".sock") == 0)
        sockets.push_back(folder + "/" + name);
    }
    ::closedir(dir);
  }
  std::string problems;
  std::vector<int> closing;
  for (const std::string& path : sockets) {
    if (path == m_socketPath) continue;
    sockaddr_un address;
    if (!Address(path, address)) continue;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      // Nobody listens: the socket of an instance that ended without removing it.
      struct stat st;
      if ((errno == ECONNREFUSED || errno == ENOENT) && ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) &&
          st.st_uid == ::geteuid())
        ::unlink(path.c_str());
      ::close(fd);
      continue;
    }
    // The listener must be this user's (the folder is private, but say so for certain).
    if (!PeerIsThisProgram(fd, false) || !WriteAll(fd, kCloseRequest) ||
        ReadLine(fd, kRequestTimeoutMs) != kClosing) {
      problems += (problems.empty() ? "" : "; ") + std::string("the instance at ") + path + " refused to close";
      ::close(fd);
      continue;
    }
    closing.push_back(fd);
  }
  // Each closing instance keeps its connection open until its process has ended.
  int closed = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (int fd : closing) {
    bool ended = false;
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      pollfd p{fd, POLLIN, 0};
      const int r = ::poll(&p, 1, static_cast<int>(left > 0 ? left : 0));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      char buffer[64];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ended = true;
        break;
      }
    }
    ::close(fd);
    if (ended) ++closed;
    else problems += (problems.empty() ? "" : "; ") + std::string("an older instance did not end in time");
  }
  if (!problems.empty()) SetError(error, problems);
  return closed;
}

bool CSingleInstance::Listen(std::string* error) {
  if (m_listener >= 0) return true;
  const std::string folder = RuntimeFolder(error);
  if (folder.empty()) return false;
  const std::string path = folder + "/instance-" + std::to_string(::getpid()) + ".sock";
  sockaddr_un address;
  if (!Address(path, address)) {
    SetError(error, "The socket path " + path + " is too long");
    return false;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    SetError(error, "Cannot make the instance socket: " + Errno(errno));
    return false;
  }
  ::unlink(path.c_str());  // a socket left by an ended process of the same id
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
    SetError(error, "Cannot listen on " + path + ": " + Errno(errno));
    ::close(fd);
    return false;
  }
  ::chmod(path.c_str(), 0600);
  if (::pipe2(m_wake, O_CLOEXEC) != 0) {
    SetError(error, "Cannot make the instance socket's wake pipe: " + Errno(errno));
    ::close(fd);
    ::unlink(path.c_str());
    return false;
  }
  m_listener = fd;
  m_socketPath = path;
  m_thread = std::thread([this] { Serve(); });
  return true;
}

void CSingleInstance::Stop() {
  if (m_listener < 0) return;
  const char c = 0;
  (void)!::write(m_wake[1], &c, 1);
  if (m_thread.joinable()) m_thread.join();
  ::close(m_listener);
  ::close(m_wake[0]);
  ::close(m_wake[1]);
  m_listener = -1;
  m_wake[0] = m_wake[1] = -1;
  ::unlink(m_socketPath.c_str());
  m_socketPath.clear();
}

void CSingleInstance::Serve() {
  for (;;) {
    pollfd p[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    const int r = ::poll(p, 2, -1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || (p[1].revents & POLLIN)) return;
    if (!(p[0].revents & POLLIN)) continue;
    const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection >= 0) Answer(connection);
  }
}

void CSingleInstance::Answer(int connection) {
  // Another user's or another program's request is refused before it is even read.
  if (!PeerIsThisProgram(connection, true)) {
    KxDiagnostic("Instance socket: a request from outside the program was refused\n");
    WriteAll(connection, kRefused);
    ::close(connection);
    return;
  }
  if (ReadLine(connection, kRequestTimeoutMs) != kCloseRequest) {
    WriteAll(connection, kRefused);
    ::close(connection);
    return;
  }
  WriteAll(connection, kClosing);
  std::function<void()> onClose;
  {
    std::lock_guard<std::mutex> g(m_lock);
    onClose = m_onClose;
    // Left open on purpose: the requester learns of this process's end when it closes.
    m_waiting.push_back(connection);
  }
  if (onClose) onClose();
}
