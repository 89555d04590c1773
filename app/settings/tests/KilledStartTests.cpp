// Programs killed while bringing the settings database up to date or while writing
// settings: the next start opens the database, finishes the update and has lost nothing
// it had committed.
#include <gtest/gtest.h>
#include <testsupport/ChildProcess.h>
#include <testsupport/TempDir.h>

#include <settings/DatabaseSchema.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <csignal>
#include <set>
#include <thread>

namespace {
struct Child : kxtest::ChildProcess {
  Child(const std::string& mode, const std::string& folder, const std::string& config)
      : kxtest::ChildProcess(KX_SETTINGS_CHILD, {mode, folder}, {"XDG_CONFIG_HOME=" + config}) {}
};
}  // namespace

TEST(KilledStart, UpdateKilledMidwayIsFinishedByTheNextStart) {
  kxtest::TempDir dir("kx-settings-kill");
  std::string folder = dir.Path() + "/db";
  // Kill first starts at different moments of the base creation and update run. The
  // delays only spread the kills: any moment must be survivable.
  for (int delayMs : {150, 400, 700, 1000, 1300}) {
    Child child("update", folder, dir.Path());
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    child.Kill(SIGKILL);
    child.Wait();
  }
  Child last("update", folder, dir.Path());
  std::string line, messages;
  while (!(line = last.Line()).empty() && line != "done") messages += line + "\n";
  EXPECT_EQ(line, "done") << messages << kxtest::TempDir::Read(folder + "/server.log");
  EXPECT_EQ(messages, "");
  std::string versions = last.Line();
  // The newest version is the current one; an interrupted run may have recorded version 1.
  ASSERT_GE(versions.size(), 11u) << versions;
  EXPECT_EQ(versions.substr(versions.size() - 2), std::to_string(kCurrentDbVersion)) << versions;
  EXPECT_EQ(versions.rfind("versions ", 0), 0u);
}

TEST(KilledStart, ServersWrittenBeforeAKillAreKept) {
  kxtest::TempDir dir("kx-settings-kill");
  std::string folder = dir.Path() + "/db";
  std::set<std::string> committed;
  for (int round = 0; round < 3; ++round) {
    Child writer("servers", folder, dir.Path());
    for (int i = 0; i < 15 + 11 * round; ++i) {
      std::string line = writer.Line();
      ASSERT_EQ(line.rfind("server ", 0), 0u) << "round " << round << ": " << line;
      committed.insert(line);
    }
    writer.Kill(SIGKILL);
    writer.Wait();
  }
  Child check("check", folder, dir.Path());
  EXPECT_EQ(check.Line().rfind("versions ", 0), 0u);
  std::set<std::string> found;
  for (std::string line = check.Line(); !line.empty(); line = check.Line()) {
    auto bar = line.find('|');
    ASSERT_NE(bar, std::string::npos) << line;
    std::string description = line.substr(0, bar);
    found.insert(description);
    // "server N 'x' \" keeps its password "pw N".
    EXPECT_EQ(line.substr(bar + 1), "pw " + description.substr(7, description.find(' ', 7) - 7)) << line;
  }
  for (const auto& d : committed) EXPECT_EQ(found.count(d), 1u) << "lost: " << d;
}

// A first start killed while the storage engine wrote its control file leaves a short file;
// the next start makes it again instead of refusing to start for ever.
TEST(KilledStart, AShortEngineControlFileOfAKilledFirstStartIsMadeAgain) {
  kxtest::TempDir dir("kx-settings-kill");
  const std::string folder = dir.Path() + "/db";
  std::filesystem::create_directories(folder);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  std::ofstream(folder + "/aria_log_control", std::ios::binary) << std::string(10, '\xfe');
  Child last("update", folder, dir.Path());
  std::string line, messages;
  while (!(line = last.Line()).empty() && line != "done") messages += line + "\n";
  EXPECT_EQ(line, "done") << messages << kxtest::TempDir::Read(folder + "/server.log");
  EXPECT_EQ(messages, "");
  EXPECT_EQ(std::filesystem::file_size(folder + "/aria_log_control"), 52u);
}
