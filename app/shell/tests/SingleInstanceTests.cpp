#include "shell/SingleInstance.h"

#include <testsupport/ChildProcess.h>
#include <testsupport/TempDir.h>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The environment of one stand-in instance: its runtime folder and its data folders.
std::vector<std::string> InstanceEnv(const kxtest::TempDir& dir, const std::string& runtime) {
  return {"XDG_RUNTIME_DIR=" + runtime, "KX_REGISTRY_DIR=" + dir.File("registry"),
          "XDG_DATA_HOME=" + dir.File("data"), "QT_QPA_PLATFORM=offscreen"};
}

// Starts a stand-in instance on a data folder and reads its lines up to "LISTENING".
std::unique_ptr<kxtest::ChildProcess> Start(const kxtest::TempDir& dir, const std::string& runtime,
                                            const std::string& dataFolder, std::string* closedLine) {
  auto child = std::make_unique<kxtest::ChildProcess>(KX_SHELL_INSTANCE, std::vector<std::string>{"start", dataFolder},
                                                      InstanceEnv(dir, runtime));
  EXPECT_TRUE(child->Started());
  *closedLine = child->Line();
  EXPECT_EQ(child->Line(), "DB OK");
  EXPECT_EQ(child->Line().rfind("LISTENING ", 0), 0u);
  return child;
}

bool ExitedCleanly(kxtest::ChildProcess& child) {
  const int status = child.Wait();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Sets XDG_RUNTIME_DIR for this process while it lives.
struct RuntimeDirScope {
  explicit RuntimeDirScope(const std::string& folder) {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) m_old = old, m_had = true;
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  }
  ~RuntimeDirScope() {
    if (m_had) ::setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
  }
  std::string m_old;
  bool m_had = false;
};

TEST(SingleInstance, SecondStartClosesTheFirstAndTakesOverTheDatabase) {
  kxtest::TempDir dir("shell-instance");
  const std::string runtime = dir.File("run");
  ::mkdir(runtime.c_str(), 0700);
  std::string closed;
  auto first = Start(dir, runtime, dir.File("db"), &closed);
  EXPECT_EQ(closed, "CLOSED 0 ");
  // The second one opens the same database with a 500 ms lock wait: it gets it only
  // because the first has ended by the time its close request is answered.
  auto second = Start(dir, runtime, dir.File("db"), &closed);
  EXPECT_EQ(closed, "CLOSED 1 ");
  EXPECT_EQ(first->Line(), "CLOSING");  // its frame window received WM_CLOSE
  EXPECT_TRUE(ExitedCleanly(*first));
  // The second one is now the instance: a third start closes it in turn.
  auto third = Start(dir, runtime, dir.File("db"), &closed);
  EXPECT_EQ(closed, "CLOSED 1 ");
  EXPECT_TRUE(ExitedCleanly(*second));
  third->Kill();
}

// A start that is still on its way (listening, its database open, its window not yet made)
// is found by a later start all the same: it ends as soon as it has a window, and the
// later one takes over its database.
TEST(SingleInstance, AStartThatHasNoWindowYetIsClosedByALaterOne) {
  kxtest::TempDir dir("shell-instance");
  const std::string runtime = dir.File("run");
  ::mkdir(runtime.c_str(), 0700);
  kxtest::ChildProcess first(KX_SHELL_INSTANCE, {"start", dir.File("db"), "10000", "-", "1500"},
                             InstanceEnv(dir, runtime));
  ASSERT_TRUE(first.Started());
  EXPECT_EQ(first.Line(), "CLOSED 0 ");
  EXPECT_EQ(first.Line(), "DB OK");
  // The first now waits 1.5 s before it makes its window.
  std::string closed;
  auto second = Start(dir, runtime, dir.File("db"), &closed);
  EXPECT_EQ(closed, "CLOSED 1 ");
  EXPECT_EQ(first.Line().rfind("LISTENING ", 0), 0u);
  EXPECT_EQ(first.Line(), "CLOSING");
  EXPECT_TRUE(ExitedCleanly(first));
  second->Kill();
}

// Of two starts the process made later stays, also when it reaches the start lock first
// (its loading was quicker): the earlier one, asking it to close, learns that it is the
// newer and gives way without touching the database.
TEST(SingleInstance, OfTwoStartsTheOneMadeLaterStaysWhicheverReachesTheLockFirst) {
  kxtest::TempDir dir("shell-instance");
  const std::string runtime = dir.File("run");
  ::mkdir(runtime.c_str(), 0700);
  // Made first, but it loads for 1.5 s before it takes over.
  kxtest::ChildProcess first(KX_SHELL_INSTANCE, {"start", dir.File("db"), "10000", "-", "0", "1500"},
                             InstanceEnv(dir, runtime));
  ASSERT_TRUE(first.Started());
  ::usleep(100000);
  std::string closed;
  auto second = Start(dir, runtime, dir.File("db"), &closed);
  EXPECT_EQ(closed, "CLOSED 0 ");  // nobody listened yet
  EXPECT_EQ(first.Line(), "CLOSED 0 ");
  EXPECT_EQ(first.Line(), "GIVES WAY");
  EXPECT_TRUE(ExitedCleanly(first));
  // The later start runs on, and its database stayed its own.
  int status = 0;
  EXPECT_EQ(::waitpid(second->Pid(), &status, WNOHANG), 0);
  auto third = Start(dir, runtime, dir.File("db"), &closed);
  EXPECT_EQ(closed, "CLOSED 1 ");
  EXPECT_TRUE(ExitedCleanly(*second));
  third->Kill();
}

// Starts at once are ordered by the start lock: of many, exactly one is left, and each
// database holder ended before the next opened it.
TEST(SingleInstance, ManyStartsAtOnceLeaveOneInstance) {
  kxtest::TempDir dir("shell-instance");
  const std::string runtime = dir.File("run");
  ::mkdir(runtime.c_str(), 0700);
  std::vector<std::unique_ptr<kxtest::ChildProcess>> starts;
  for (int i = 0; i < 4; ++i)
    starts.push_back(std::make_unique<kxtest::ChildProcess>(
        KX_SHELL_INSTANCE, std::vector<std::string>{"start", dir.File("db"), "10000"}, InstanceEnv(dir, runtime)));
  for (auto& start : starts) {
    ASSERT_TRUE(start->Started());
    start->Line();  // CLOSED ...
    // A start that found one made after it already running gives way at once; every
    // other one gets the database (never refused it: the older had ended).
    const std::string next = start->Line();
    if (next == "GIVES WAY") continue;
    EXPECT_EQ(next, "DB OK");
    const std::string listening = start->Line();
    EXPECT_EQ(listening.rfind("LISTENING ", 0), 0u) << listening;
  }
  // All but one end, each cleanly; the one left runs on.
  std::vector<bool> ended(starts.size(), false);
  const auto endedCount = [&] {
    for (size_t i = 0; i < starts.size(); ++i) {
      int status = 0;
      if (!ended[i] && ::waitpid(starts[i]->Pid(), &status, WNOHANG) == starts[i]->Pid()) {
        ended[i] = true;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      }
    }
    return std::count(ended.begin(), ended.end(), true);
  };
  for (int i = 0; i < 200 && endedCount() < 3; ++i) ::usleep(50000);
  ::usleep(300000);  // and no more after a while
  const long running = static_cast<long>(starts.size()) - endedCount();
  for (size_t i = 0; i < starts.size(); ++i) {
    if (!ended[i]) starts[i]->Kill();
    starts[i]->Wait();
  }
  EXPECT_EQ(running, 1);
}

TEST(SingleInstance, EveryOlderInstanceIsClosed) {
  kxtest::TempDir dir("shell-instance");
  const std::string a = dir.File("run-a"), b = dir.File("run-b"), c = dir.File("run-c");
  for (const std::string& f : {a, b, c}) ::mkdir(f.c_str(), 0700);
  std::string closed;
  // Two instances that do not see each other, then both sockets in the third's folder.
  auto first = Start(dir, a, dir.File("db-a"), &closed);
  auto second = Start(dir, b, dir.File("db-b"), &closed);
  ASSERT_EQ(::mkdir((c + "/koltoxu").c_str(), 0700), 0);
  ASSERT_EQ(::link((a + "/koltoxu/instance-" + std::to_string(first->Pid()) + ".sock").c_str(),
                   (c + "/koltoxu/instance-1.sock").c_str()),
            0);
  ASSERT_EQ(::link((b + "/koltoxu/instance-" + std::to_string(second->Pid()) + ".sock").c_str(),
                   (c + "/koltoxu/instance-2.sock").c_str()),
            0);
  auto third = Start(dir, c, dir.File("db-c"), &closed);
  EXPECT_EQ(closed, "CLOSED 2 ");
  EXPECT_TRUE(ExitedCleanly(*first));
  EXPECT_TRUE(ExitedCleanly(*second));
  third->Kill();
}

TEST(SingleInstance, AnInstanceThatDoesNotEndLeavesTheNewStartWithAClearError) {
  kxtest::TempDir dir("shell-instance");
  const std::string runtime = dir.File("run");
  ::mkdir(runtime.c_str(), 0700);
  auto stubborn = std::make_unique<kxtest::ChildProcess>(
      KX_SHELL_INSTANCE, std::vector<std::string>{"start", dir.File("db"), "1000", "stubborn"}, InstanceEnv(dir, runtime));
  ASSERT_EQ(stubborn->Line(), "CLOSED 0 ");
  ASSERT_EQ(stubborn->Line(), "DB OK");
  ASSERT_EQ(stubborn->Line().rfind("LISTENING ", 0), 0u);
  kxtest::ChildProcess next(KX_SHELL_INSTANCE, {"start", dir.File("db"), "300"}, InstanceEnv(dir, runtime));
  EXPECT_EQ(next.Line(), "CLOSED 0 an older instance did not end in time");
  // The database is still held: the new start stops with the database's message.
  EXPECT_EQ(next.Line().rfind("DB FAILED The settings database in ", 0), 0u);
  const int status = next.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
  stubborn->Kill();
}

TEST(SingleInstance, RequestFromAnotherProgramIsRefused) {
  kxtest::TempDir dir("shell-instance");
  const std::string runtime = dir.File("run");
  ::mkdir(runtime.c_str(), 0700);
  std::string closed;
  auto instance = Start(dir, runtime, dir.File("db"), &closed);
  RuntimeDirScope scope(runtime);
  CSingleInstance outsider;  // this test program is not the program the instance runs
  std::string error;
  EXPECT_EQ(outsider.CloseOlderInstances(2000, &error), 0);
  EXPECT_NE(error.find("refused"), std::string::npos) << error;
  // Still running: a request of the same program closes it.
  auto next = Start(dir, runtime, dir.File("db"), &closed);
  EXPECT_EQ(closed, "CLOSED 1 ");
  EXPECT_TRUE(ExitedCleanly(*instance));
  next->Kill();
}

TEST(SingleInstance, RequestFromAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  kxtest::TempDir dir("shell-instance");
  const std::string runtime = dir.File("run");
  ::mkdir(runtime.c_str(), 0700);
  std::string closed;
  auto instance = Start(dir, runtime, dir.File("db"), &closed);
  const std::string socketPath = runtime + "/koltoxu/instance-" + std::to_string(instance->Pid()) + ".sock";
  // Open the way to the socket for the other user, to reach the peer check itself.
  for (std::string p = socketPath; p.size() > 1; p = p.substr(0, p.rfind('/'))) ::chmod(p.c_str(), 0777);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(11);
    const char request[] = "KOLTOXU 2 CLOSE 1\n";
    // The instance may answer and close before the request is written: no SIGPIPE for that.
    (void)!::send(fd, request, sizeof request - 1, MSG_NOSIGNAL);
    char reply[32] = {0};
    const ssize_t n = ::read(fd, reply, sizeof reply - 1);
    ::_exit(n > 0 && std::strcmp(reply, "REFUSED\n") == 0 ? 0 : 12);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  ::chmod((runtime + "/koltoxu").c_str(), 0700);
  auto next = Start(dir, runtime, dir.File("db"), &closed);
  EXPECT_EQ(closed, "CLOSED 1 ");  // the refused request closed nothing
  EXPECT_TRUE(ExitedCleanly(*instance));
  next->Kill();
}

TEST(SingleInstance, StaleSocketsAreRemovedAndTheFolderIsPrivate) {
  kxtest::TempDir dir("shell-instance");
  const std::string runtime = dir.File("run");
  ::mkdir(runtime.c_str(), 0700);
  ::mkdir((runtime + "/koltoxu").c_str(), 0755);
  RuntimeDirScope scope(runtime);
  EXPECT_EQ(CSingleInstance::RuntimeFolder(), runtime + "/koltoxu");
  struct stat st;
  ASSERT_EQ(::stat((runtime + "/koltoxu").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A socket whose process has gone: bound, never listened on.
  const std::string stale = runtime + "/koltoxu/instance-99999.sock";
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, stale.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  CSingleInstance instance;
  std::string error;
  EXPECT_EQ(instance.CloseOlderInstances(1000, &error), 0);
  EXPECT_EQ(error, "");
  EXPECT_NE(::access(stale.c_str(), F_OK), 0);
  // Listening makes this instance's socket; stopping removes it.
  ASSERT_TRUE(instance.Listen(&error)) << error;
  const std::string own = instance.SocketPath();
  EXPECT_EQ(::access(own.c_str(), F_OK), 0);
  EXPECT_EQ(instance.CloseOlderInstances(1000, &error), 0);  // never itself
  instance.Stop();
  EXPECT_NE(::access(own.c_str(), F_OK), 0);
}

TEST(SingleInstance, WithoutARuntimeFolderThePrivateTemporaryFolderServes) {
  kxtest::TempDir dir("shell-instance");
  RuntimeDirScope scope("relative/not-a-runtime-folder");
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string savedTmp = oldTmp ? oldTmp : "";
  ::setenv("TMPDIR", dir.Path().c_str(), 1);
  const std::string folder = CSingleInstance::RuntimeFolder();
  if (oldTmp) ::setenv("TMPDIR", savedTmp.c_str(), 1);
  else ::unsetenv("TMPDIR");
  EXPECT_EQ(folder, dir.Path() + "/kx-" + std::to_string(::geteuid()) + "/koltoxu-run");
  struct stat st;
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(SingleInstance, FolderThatIsALinkOrAnotherUsersIsRefused) {
  kxtest::TempDir dir("shell-instance");
  const std::string runtime = dir.File("run");
  ::mkdir(runtime.c_str(), 0700);
  ::mkdir(dir.File("elsewhere").c_str(), 0700);
  ASSERT_EQ(::symlink(dir.File("elsewhere").c_str(), (runtime + "/koltoxu").c_str()), 0);
  RuntimeDirScope scope(runtime);
  std::string error;
  EXPECT_EQ(CSingleInstance::RuntimeFolder(&error), "");
  EXPECT_NE(error.find("not a private folder"), std::string::npos) << error;
  CSingleInstance instance;
  EXPECT_FALSE(instance.Listen(&error));
}

}  // namespace
