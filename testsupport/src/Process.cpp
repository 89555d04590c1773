/*
 * Runs other programs, or a function in a forked child, and reports how they ended. RunProgram
 * searches PATH, waits for the end and can capture the output; DciodvfyErrors filters what it
 * captured. Exit codes come back as 0 to 255, and negative results mean that there is no exit code
 * to report.
 */
#include <testsupport/Process.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kxtest {

// Reads both output streams and keeps lines beginning with "Error"; the set drops repeats. The
// exit code is not used.
std::set<std::string> DciodvfyErrors(const std::string& path) {
  std::string out;
  RunProgram({"dciodvfy", path}, &out, true);
  std::set<std::string> errors;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Error", 0) == 0) errors.insert(line);
  return errors;
}

// Returns -1 for an empty list, a program that cannot be started or one ended by a signal.
// Captured text is appended to what output already holds.
int RunProgram(const std::vector<std::string>& args, std::string* output, bool withStderr) {
  if (args.empty()) return -1;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int fds[2] = {-1, -1};
  if (output && pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output) {
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (withStderr) posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    else posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Closed only after both streams have been duplicated from it.
    posix_spawn_file_actions_addclose(&actions, fds[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (output) {
    // The parent's copy of the write end must go first, or the read below would never see the end
    // of the output.
    close(fds[1]);
    char buf[4096];
    // Reads to the end before waiting: a child that fills the pipe would block, and a wait for it
    // would never return.
    for (;;) {
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n > 0) output->append(buf, static_cast<size_t>(n));
      else if (n == 0 || errno != EINTR) break;
    }
    close(fds[0]);
  }
  if (rc != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0) return true;
  return false;
}

std::string PydicomTestFiles() {
  // Debian's package first; otherwise asked once per program of the interpreter, whose
  // start can take seconds on a loaded machine.
  static const std::string files = [] {
    std::string dir = "/usr/lib/python3/dist-packages/pydicom";
    if (!std::filesystem::is_directory(dir)) {
      const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
      if (RunProgram({python, "-c", "import pydicom,os;print(os.path.dirname(pydicom.__file__))"}, &dir) != 0)
        dir.clear();
      while (!dir.empty() && (dir.back() == '\n' || dir.back() == '\r')) dir.pop_back();
    }
    return (std::filesystem::path(dir) / "data" / "test_files").string();
  }();
  return files;
}

// The body runs in a forked child, so its changes to memory are lost and only the low eight bits
// of its result come back: 256 arrives as 0. Returns -2 when the host name could not be set, and
// -1 for a failed pipe or fork, a signal or the time limit.
int RunUnderHostName(const std::string& hostName, const std::function<int()>& body, int limitSeconds) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    close(ready[0]);
    // As root a namespace of its own; otherwise inside a user namespace of its own.
    const bool made = unshare(CLONE_NEWUTS) == 0 || unshare(CLONE_NEWUSER | CLONE_NEWUTS) == 0;
    const char status = made && sethostname(hostName.c_str(), hostName.size()) == 0 ? 'y' : 'n';
    // Reported before the body runs, so the parent can tell a failed setup from a body that
    // returns 0. _exit skips the exit handlers and stream buffers inherited from the parent.
    if (write(ready[1], &status, 1) != 1 || status != 'y') _exit(0);
    close(ready[1]);
    _exit(body() & 0xFF);
  }
  // With this end closed, the read fails rather than hangs if the child dies before reporting.
  close(ready[1]);
  char status = 'n';
  const bool told = read(ready[0], &status, 1) == 1;
  close(ready[0]);
  // Waits for the end of the child, or for the limit.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  bool ended = true;
  if (pidfd >= 0) {
    pollfd p{pidfd, POLLIN, 0};
    int rc;
    while ((rc = poll(&p, 1, limitSeconds * 1000)) < 0 && errno == EINTR) {
    }
    // The descriptor becomes readable when the child ends; a poll result of 0 means the limit
    // passed.
    ended = rc > 0;
    close(pidfd);
  }
  // A killed child is still reaped below.
  if (!ended) kill(pid, SIGKILL);
  int wait = 0;
  while (waitpid(pid, &wait, 0) < 0)
    if (errno != EINTR) return -1;
  if (!told || status != 'y') return -2;
  if (!ended || !WIFEXITED(wait)) return -1;
  return WEXITSTATUS(wait);
}

}  // namespace kxtest
