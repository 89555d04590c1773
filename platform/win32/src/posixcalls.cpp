/*
 * Wraps POSIX calls on paths, private files, logs and child programs in functions that answer with
 * a bool, a result enum or a descriptor. Where a function takes err, it may be null, and it
 * receives an errno value for failures that have one to report. The functions keep no state
 * between calls. Descriptors are closed before returning, except the one from KxOpenAppendLog,
 * which the caller passes to KxWriteLogLine and finally to KxCloseLog.
 */
#include <win32/posixcalls.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

void SetErr(int* err, int value) {
  if (err) *err = value;
}

// Starts a program from an argument vector, never through a shell: looked up on PATH when
// no working folder is given, else taken as given and started in that folder. A thread
// collects its end so that it leaves no zombie.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string* folder,
                  int* err) {
  // argv[0] is the program as given. The pointers borrow from the caller's strings, which outlive
  // the spawn call.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (folder) posix_spawn_file_actions_addchdir_np(&actions, folder->c_str());
  pid_t pid = 0;
  const int e = folder ? ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                       : ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The spawn functions return the error number itself; errno is not consulted.
  if (e != 0) {
    SetErr(err, e);
    return false;
  }
  // Detached, so the caller does not wait for the program; its exit status is dropped.
  std::thread([pid] {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

// The process's file-creation mask, read without changing it (umask() would).
mode_t ProcessUmask() {
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
      if (std::strncmp(line, "Umask:", 6) == 0) {
        mode_t mask = 0;
        // Reads the octal digits and skips the tab and newline: "0022" gives 022.
        for (const char* p = line + 6; *p; ++p)
          if (*p >= '0' && *p <= '7') mask = static_cast<mode_t>(mask * 8 + static_cast<mode_t>(*p - '0'));
        std::fclose(status);
        return mask & 0777;
      }
    }
    std::fclose(status);
  }
  // The usual mask stands in when /proc cannot be read or has no such line.
  return 022;
}

}  // namespace

// Follows symbolic links, so a dangling link counts as absent.
bool KxPosixPathExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// resolved is left untouched on failure, as when a component of the path does not exist.
bool KxRealPath(const std::string& path, std::string& resolved) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return false;
  resolved = real;
  std::free(real);
  return true;
}

bool KxCurrentFolder(std::string& folder) {
  char* dir = ::getcwd(nullptr, 0);
  if (!dir) return false;
  folder = dir;
  std::free(dir);
  return true;
}

// Creates each level in turn: "/a/b" makes "/a", then "/a/b". Starting at 1 skips the empty name
// before a leading slash. Levels that already exist keep their mode.
bool KxMakePrivateFolders(const std::string& path, int* err) {
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    const std::string part = path.substr(0, pos);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      SetErr(err, errno);
      return false;
    }
  }
  return true;
}

bool KxMakeFolderPrivate(const std::string& path, int* err) {
  if (::chmod(path.c_str(), 0700) == 0) return true;
  SetErr(err, errno);
  return false;
}

// O_EXCL makes creation and the existence check one step, so an existing file is never
// overwritten. Exists leaves err alone.
KxNewFile KxCreatePrivateFile(const std::string& path, const void* data, size_t size, int* err) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return KxNewFile::Exists;
    SetErr(err, errno);
    return KxNewFile::Failed;
  }
  // A short write counts as failure, and fsync must succeed before Created is reported.
  const bool ok = ::write(fd, data, size) == static_cast<ssize_t>(size) && ::fsync(fd) == 0;
  ::close(fd);
  if (ok) return KxNewFile::Created;
  ::unlink(path.c_str());
  // Zero tells a failure after opening from one of open itself.
  SetErr(err, 0);
  return KxNewFile::Failed;
}

// O_NOFOLLOW makes a symbolic link as the last component fail to open.
KxPrivateRead KxReadPrivateFile(const std::string& path, void* data, size_t size, int* err) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    SetErr(err, errno);
    return KxPrivateRead::CannotOpen;
  }
  struct stat st {};
  // Checked on the open descriptor, so the file examined is the one read. Any group or other
  // permission bit refuses it: 0640 & 077 is 040. A file shorter than size also ends as
  // NotPrivate.
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                  (st.st_mode & 077) == 0 && ::read(fd, data, size) == static_cast<ssize_t>(size);
  ::close(fd);
  return ok ? KxPrivateRead::Read : KxPrivateRead::NotPrivate;
}

int64_t KxTellFile(FILE* file) { return static_cast<int64_t>(::ftello(file)); }

bool KxSeekFile(FILE* file, int64_t offset) { return ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0; }

// Leaves an empty, closed file beside the target for the caller to fill or remove: "/d/a.txt"
// gives "/d/.a.txt." plus six characters. mkstemp creates it as 0600, so the mode is then widened
// to what an ordinary new file gets, 0644 under mask 022.
bool KxCreateSiblingTempFile(const std::string& target, std::string& created, int* err) {
  const std::filesystem::path path(target);
  // The hidden name is built by appending: GCC 12's optimiser reports a false overlap
  // (-Wrestrict) in the inlined `const char* + std::string` of Release builds.
  std::string hidden(1, '.');
  hidden += path.filename().string();
  hidden += ".XXXXXX";
  const std::string temp = path.has_parent_path() ? (path.parent_path() / hidden).string() : hidden;
  // mkstemp writes the chosen name back into this buffer, so it must be writable and
  // null-terminated.
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    SetErr(err, errno);
    return false;
  }
  ::fchmod(fd, 0666 & ~ProcessUmask());
  ::close(fd);
  created.assign(name.data());
  return true;
}

bool KxRemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool KxStartProgram(const std::string& program, const std::vector<std::string>& arguments, int* err) {
  return StartProgram(program, arguments, nullptr, err);
}

bool KxStartProgramIn(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder, int* err) {
  return StartProgram(program, arguments, &folder, err);
}

KxFileKind KxProbeFile(const std::string& path, int64_t* size, int* err) {
  if (size) *size = 0;
  // Non-blocking: opening a named pipe with no writer would wait for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    SetErr(err, errno);
    return KxFileKind::CannotOpen;
  }
  struct stat st {};
  const bool known = ::fstat(fd, &st) == 0;
  // Saved because close may change errno.
  const int statErr = errno;
  ::close(fd);
  if (!known) {
    SetErr(err, statErr);
    return KxFileKind::CannotRead;
  }
  if (S_ISREG(st.st_mode)) {
    if (size) *size = static_cast<int64_t>(st.st_size);
    return KxFileKind::Regular;
  }
  if (S_ISDIR(st.st_mode)) return KxFileKind::Folder;
  if (S_ISFIFO(st.st_mode)) return KxFileKind::NamedPipe;
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return KxFileKind::Device;
  if (S_ISSOCK(st.st_mode)) return KxFileKind::Socket;
  return KxFileKind::Other;
}

// O_APPEND puts each write at the current end of the file, even with several writers. Returns -1
// on failure, which KxCloseLog accepts.
int KxOpenAppendLog(const std::string& path, int* err) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) SetErr(err, errno);
  return fd;
}

// Issues a single write and adds no newline; a partial write returns false and is not continued.
bool KxWriteLogLine(int descriptor, const std::string& text) {
  const ssize_t written = ::write(descriptor, text.data(), text.size());
  return written == static_cast<ssize_t>(text.size());
}

void KxCloseLog(int descriptor) {
  if (descriptor >= 0) ::close(descriptor);
}

