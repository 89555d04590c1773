// Programs killed while bringing the settings database up to date or while writing
// settings: the next start opens the database, finishes the update and has lost nothing
// it had committed.
#include <gtest/gtest.h>
#include <testsupport/ChildProcess.h>
#include <testsupport/TempDir.h>

#include <settings/DatabaseSchema.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <csignal>
#include <set>
#include <vector>

namespace {
struct Child : kxtest::ChildProcess {
  Child(const std::string& mode, const std::string& folder, const std::string& config)
      : kxtest::ChildProcess(KX_SETTINGS_CHILD, {mode, folder}, {"XDG_CONFIG_HOME=" + config}) {}
};

// What a start of the update said: its messages, whether it reached its end, then its
// version rows and the number of changes it made to the server's files.
struct Start {
  std::string messages;
  bool done = false;
  std::string versions;
  long changes = 0;
};

// A start of the update on the folder; with killAt, killed at its killAt-th change of the
// server's files (when it makes that many).
Start Update(const std::string& folder, const std::string& config, long killAt = 0) {
  std::vector<std::string> args{"update", folder};
  if (killAt > 0) args.push_back(std::to_string(killAt));
  kxtest::ChildProcess child(KX_SETTINGS_CHILD, args, {"XDG_CONFIG_HOME=" + config});
  Start start;
  for (std::string line = child.Line(); !line.empty(); line = child.Line()) {
    if (line == "done")
      start.done = true;
    else if (line.rfind("versions ", 0) == 0)
      start.versions = line.substr(9);
    else if (line.rfind("changes ", 0) == 0)
      start.changes = std::stol(line.substr(8));
    else
      start.messages += line + "\n";
  }
  child.Wait();
  return start;
}

}  // namespace

// First starts killed at points spread over the whole making of the base and its update:
// each base gets a first start killed at one point and a second start killed at another
// (the first one's work made again or finished in part), then a start that runs to its
// end. Whatever points the kills met, that start ends with the one version row of a whole
// first start, and no start reports anything. The points are counted in changes to the
// server's files, not in time, so that a loaded machine meets the same ones.
TEST(KilledStart, UpdateKilledMidwayIsFinishedByTheNextStart) {
  kxtest::TempDir dir("kx-settings-kill");
  const Start whole = Update(dir.Path() + "/whole", dir.Path());
  ASSERT_TRUE(whole.done) << whole.messages;
  ASSERT_EQ(whole.messages, "");
  ASSERT_GT(whole.changes, 100) << "too few changes to spread the kills over";
  constexpr int kPoints = 16;
  for (int i = 0; i < kPoints; ++i) {
    const std::string folder = dir.Path() + "/db" + std::to_string(i);
    // The first kill moves through the whole start, the second one jumps about in the next.
    const long first = 1 + whole.changes * i / kPoints, second = 1 + whole.changes * (i * 5 % kPoints) / kPoints;
    SCOPED_TRACE("killed at change " + std::to_string(first) + ", then at change " + std::to_string(second));
    std::string messages;
    for (long at : {first, second}) messages += Update(folder, dir.Path(), at).messages;
    const Start last = Update(folder, dir.Path());
    EXPECT_TRUE(last.done) << last.messages << kxtest::TempDir::Read(folder + "/server.log");
    EXPECT_EQ(messages + last.messages, "");
    EXPECT_EQ(last.versions, std::to_string(kCurrentDbVersion));
  }
}

// An older base holding the user's settings (a server, a colour printer of two film sizes)
// brought up to date by starts killed at points spread over the update: the start that runs
// to its end reaches the current version with nothing reported, and the settings are there,
// the printer split in one per film size and taken as a colour printer.
TEST(KilledStart, AnUpdateOfAnOlderBaseKilledMidwayIsFinishedByTheNextStart) {
  kxtest::TempDir dir("kx-settings-kill");
  const auto older = [&](const std::string& folder) {
    Child make("older", folder, dir.Path());
    ASSERT_EQ(make.Line(), "done");
  };
  // The changes a whole update makes, on a base of its own.
  older(dir.Path() + "/whole");
  const Start whole = Update(dir.Path() + "/whole", dir.Path());
  ASSERT_TRUE(whole.done);
  ASSERT_EQ(whole.messages, "");
  ASSERT_GT(whole.changes, 100);
  constexpr int kPoints = 4;
  for (int i = 0; i < kPoints; ++i) {
    const std::string folder = dir.Path() + "/db" + std::to_string(i);
    older(folder);
    const long first = 1 + whole.changes * (2 * i + 1) / (2 * kPoints), second = 1 + whole.changes * (3 - i) / kPoints;
    SCOPED_TRACE("killed at change " + std::to_string(first) + ", then at change " + std::to_string(second));
    std::string messages;
    for (long at : {first, second}) messages += Update(folder, dir.Path(), at).messages;
    const Start last = Update(folder, dir.Path());
    EXPECT_TRUE(last.done) << last.messages;
    EXPECT_EQ(messages + last.messages, "");
    EXPECT_EQ(last.versions.substr(last.versions.rfind(' ') + 1), std::to_string(kCurrentDbVersion)) << last.versions;
    Child check("printers", folder, dir.Path());
    EXPECT_EQ(check.RestOfOutput(), "PACS\nLaser 14INX17IN|NO|NO|YES\nLaser 8INX10IN|NO|NO|YES\n");
  }
}

// Bases that hold the user's settings and lost the record of their version: one at the
// current version with the user's servers, one at version 5 with a server and a colour
// printer of two film sizes, one at version 9 with the same and the user's left-click mode,
// font size and a server over plain HTTP (which versions 6 and 8 would set again). The
// update goes on from the version the tables are found at, and starts killed at points
// spread over it never make the base again, set again what a version below it set, nor add
// anything twice: the start that runs to its end keeps every setting, reaches the current
// version with its one row and each film grid once, and the loss is reported once over all
// the starts.
TEST(KilledStart, AnUpdateAfterALostVersionRecordKilledMidwayKeepsTheSettings) {
  kxtest::TempDir dir("kx-settings-kill");
  const auto child = [&](const char* mode, const std::string& folder) {
    Child run(mode, folder, dir.Path());
    return run.RestOfOutput();
  };
  // Each base: how it is made (answering what a check must find of it), and that check.
  const struct {
    const char* name;
    std::function<std::string(const std::string&)> make;
    const char* check;
    // A second check and what it prints, when there is one.
    const char* choices = nullptr;
    const char* expectedChoices = nullptr;
  } bases[] = {
      {"the current version with the user's servers",
       [&](const std::string& folder) {
         Child writer("servers", folder, dir.Path());
         std::string committed;
         for (int i = 0; i < 12; ++i) committed += writer.Line() + "\n";
         writer.Kill(SIGKILL);
         writer.Wait();
         return committed;
       },
       "servers"},
      {"version 5 with a colour printer",
       [&](const std::string& folder) {
         EXPECT_EQ(child("older", folder), "done\n");
         return std::string("PACS\nLaser 14INX17IN|NO|NO|YES\nLaser 8INX10IN|NO|NO|YES\n");
       },
       "printers"},
      {"version 9 with a colour printer and the user's choices",
       [&](const std::string& folder) {
         EXPECT_EQ(child("older9", folder), "done\n");
         return std::string("PACS\nLaser 14INX17IN|NO|NO|YES\nLaser 8INX10IN|NO|NO|YES\n");
       },
       "printers", "choices", "pan|17\nPACS|HTTP\n"},
  };
  for (const auto& base : bases) {
    SCOPED_TRACE(base.name);
    // The changes a whole update after the loss makes, on a base of its own.
    const std::string name = std::string(base.check) + (base.choices ? "-choices" : "");
    const std::string scratch = dir.Path() + "/scratch-" + name;
    base.make(scratch);
    EXPECT_EQ(child("forget", scratch), "done\n");
    const Start whole = Update(scratch, dir.Path());
    ASSERT_TRUE(whole.done) << whole.messages;
    ASSERT_GT(whole.changes, 12);

    const std::string folder = dir.Path() + "/db-" + name;
    const std::string expected = base.make(folder);
    EXPECT_EQ(child("forget", folder), "done\n");
    std::string messages;
    for (int i = 0; i < 6; ++i) messages += Update(folder, dir.Path(), 1 + whole.changes * (2 * i + 1) / 12).messages;
    const Start last = Update(folder, dir.Path());
    messages += last.messages;
    EXPECT_TRUE(last.done) << messages;
    EXPECT_EQ(last.versions, std::to_string(kCurrentDbVersion));
    size_t reports = 0;
    for (size_t at = messages.find("lost the record of its version"); at != std::string::npos;
         at = messages.find("lost the record of its version", at + 1))
      ++reports;
    EXPECT_EQ(reports, 1u) << messages;
    EXPECT_EQ(messages.find("Error"), std::string::npos) << messages;
    EXPECT_EQ(child("grids", folder), "1x1\n2x1\n2x2\n3x2\n3x3\n4x3\n4x4\n5x4\n1x2\n1x3\n2x3\n");
    if (std::string(base.check) == "servers") {
      // Every server committed before the kill is there, once.
      std::multiset<std::string> found;
      Child check("check", folder, dir.Path());
      EXPECT_EQ(check.Line(), "versions " + std::to_string(kCurrentDbVersion));
      for (std::string line = check.Line(); !line.empty(); line = check.Line()) found.insert(line.substr(0, line.find('|')));
      for (size_t from = 0, end; (end = expected.find('\n', from)) != std::string::npos; from = end + 1)
        EXPECT_EQ(found.count(expected.substr(from, end - from)), 1u) << "lost: " << expected.substr(from, end - from);
    } else {
      EXPECT_EQ(child(base.check, folder), expected);
    }
    if (base.choices) {
      EXPECT_EQ(child(base.choices, folder), base.expectedChoices);
    }
  }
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
