/*
 * Building blocks for processes of one user to meet over Unix domain sockets: a private folder,
 * listening and connecting, a check of the peer, line transfer, file locks and a wake pipe.
 * Descriptors handed out belong to the caller and are close-on-exec, so programs started later do
 * not inherit them. Failures come back as return values, in places with a message or errno through
 * an optional pointer. Waits with a time limit measure it on the steady clock, so setting the
 * system time does not affect them.
 */
#include <win32/localsocket.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

std::string Errno(int e) { return std::strerror(e); }

bool Address(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // A path that exactly fills the field is refused too, which keeps a zero from the memset as
  // terminator: with the 108 bytes Linux has, 107 characters is the longest path.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size());
  return true;
}

// Process 0 stands for the caller itself. The result is empty when the link cannot be read.
std::string ExecutableOf(pid_t pid) {
  const std::string link = pid == 0 ? "/proc/self/exe" : "/proc/" + std::to_string(pid) + "/exe";
  char buffer[4096];
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

long long MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
}

}  // namespace

int KxProcessId() { return static_cast<int>(::getpid()); }

unsigned long long KxProcessStartTicks() {
  std::ifstream in("/proc/self/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  // The name in parentheses may hold spaces: the fields are counted after its end. The
  // start time is the 22nd field, the 20th after the name.
  const size_t end = line.rfind(')');
  // The search for ')' runs from the back because the name can itself contain one.
  if (end == std::string::npos) return 0;
  std::istringstream fields(line.substr(end + 1));
  std::string field;
  // The first field read is the 3rd of the line, so after 20 reads field holds the 22nd.
  for (int i = 0; i < 20; ++i)
    if (!(fields >> field)) return 0;
  return std::strtoull(field.c_str(), nullptr, 10);
}

bool KxPrivateFolder(const std::string& folder, std::string* error) {
  // An existing folder is accepted at this point; the checks below decide whether it will do.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    SetError(error, "Cannot make the folder " + folder + ": " + Errno(errno));
    return false;
  }
  struct stat st;
  // lstat does not follow a symbolic link, so a link to a folder fails the directory test.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    SetError(error, "The folder " + folder + " is not a private folder of this user");
    return false;
  }
  // Tests the rights of group and others: 0755 leaves 055 and is tightened, 0700 leaves 0 and
  // needs no change.
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    SetError(error, "Cannot make the folder " + folder + " private: " + Errno(errno));
    return false;
  }
  return true;
}

std::vector<std::string> KxFolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  // A folder that cannot be opened gives the same empty list as an empty one. Names come in
  // directory order, unsorted.
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  return names;
}

KxConnect KxLocalConnect(const std::string& path, int& socket) {
  socket = -1;
  sockaddr_un address;
  if (!Address(path, address)) return KxConnect::Failed;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return KxConnect::Failed;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // Saved first, because close may change errno.
    const int e = errno;
    ::close(fd);
    if (e != ECONNREFUSED && e != ENOENT) return KxConnect::Failed;
    // Nobody listens: the socket of a process that ended without removing it.
    struct stat st;
    // Only a socket of this user is removed; an ordinary file at that path stays.
    if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid()) ::unlink(path.c_str());
    return KxConnect::NobodyListens;
  }
  socket = fd;
  return KxConnect::Connected;
}

KxListen KxLocalListen(const std::string& path, int& socket, int* err) {
  socket = -1;
  sockaddr_un address;
  if (!Address(path, address)) return KxListen::TooLong;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    if (err) *err = errno;
    return KxListen::NoSocket;
  }
  ::unlink(path.c_str());  // a socket left by an ended process of the same id
  // bind fails if the path exists, which is why the unlink comes before it.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
    if (err) *err = errno;
    ::close(fd);
    return KxListen::Refused;
  }
  ::chmod(path.c_str(), 0600);
  socket = fd;
  return KxListen::Listening;
}

int KxAcceptUnlessWoken(int listener, int wake) {
  for (;;) {
    pollfd p[2] = {{listener, POLLIN, 0}, {wake, POLLIN, 0}};
    const int r = ::poll(p, 2, -1);
    if (r < 0 && errno == EINTR) continue;
    // The wake descriptor is looked at first, so a wake wins over a waiting connection. Its byte
    // is not read here, so later calls return -1 as well.
    if (r < 0 || (p[1].revents & POLLIN)) return -1;
    if (!(p[0].revents & POLLIN)) continue;
    const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    // A failed accept, such as for a client that has already gone, leads back to waiting.
    if (connection >= 0) return connection;
  }
}

bool KxPeerIsThisProgram(int connection, bool sameProgram) {
  ucred cred{};
  socklen_t size = sizeof cred;
  // The kernel supplies these credentials, so they do not rest on anything the peer writes.
  if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred) return false;
  if (cred.uid != ::geteuid()) return false;
  if (!sameProgram) return true;
  // Two unreadable links would both be empty and compare equal, so an empty own path counts as no
  // match.
  const std::string own = ExecutableOf(0);
  return !own.empty() && ExecutableOf(cred.pid) == own;
}

std::string KxReadLine(int connection, int timeoutMs) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Reading one byte at a time leaves whatever follows the newline in the socket. The newline is
  // kept, so a blank line differs from the empty string that means failure; a line may have 256
  // bytes including it.
  while (line.size() < 256) {
    const long long left = MillisecondsLeft(deadline);
    if (left <= 0) return {};
    pollfd p{connection, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return {};
    char c;
    const ssize_t n = ::read(connection, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};
    line.push_back(c);
    if (c == '\n') return line;
  }
  return {};
}

bool KxWriteAll(int connection, const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    // MSG_NOSIGNAL turns a closed connection into an error instead of a SIGPIPE, which would end
    // the process by default. send may take part of the text, so the loop goes on with the rest.
    const ssize_t n = ::send(connection, text, left, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

bool KxWaitForClose(int connection, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const long long left = MillisecondsLeft(deadline);
    pollfd p{connection, POLLIN, 0};
    // Once the time is up, poll still looks once without waiting.
    const int r = ::poll(&p, 1, static_cast<int>(left > 0 ? left : 0));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    char buffer[64];
    const ssize_t n = ::read(connection, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // End of stream and read errors both count as closed; data that arrives before that is
    // dropped.
    if (n <= 0) return true;
  }
}

int KxLockFileExclusive(const std::string& path, int timeoutMs, int* err) {
  // The lock lasts as long as this open file does, so the caller keeps the descriptor and closes
  // it to unlock. The file itself remains.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (err) *err = errno;
    return -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // flock has no time limit of its own, so it is tried without blocking about every 10 ms. On a
    // timeout err receives EWOULDBLOCK.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    const int e = errno;
    if (e == EINTR) continue;
    if (e != EWOULDBLOCK || MillisecondsLeft(deadline) <= 0) {
      if (err) *err = e;
      ::close(fd);
      return -1;
    }
    ::poll(nullptr, 0, 10);
  }
}

bool KxMakePipe(int fds[2], int* err) {
  if (::pipe2(fds, O_CLOEXEC) == 0) return true;
  if (err) *err = errno;
  return false;
}

void KxWakePipe(int fd) {
  // The value of the byte does not matter; it just makes the other end readable.
  const char c = 0;
  (void)!::write(fd, &c, 1);
}

void KxCloseDescriptor(int fd) {
  // A negative value is ignored, so a descriptor that was not opened can be passed.
  if (fd >= 0) ::close(fd);
}
