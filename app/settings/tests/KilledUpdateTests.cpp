// Updates of a site's base from each older version, killed just before one change of the
// server's files after another: the next start completes each to the very base the whole
// update makes (its version rows, every table's definition and rows, every file of its
// tables), with nothing reported. The kills are counted in changes (change_points.c), so a
// point is the same one in every run whatever the machine's load.
//
// CTest runs a spread of points of each version's update; every point is run by hand with
//   KX_KILL_EVERY_POINT=1 [KX_KILL_SHARD=k/n] koltoxu_settings_tests --gtest_filter='KilledUpdate*'
// (shard k of n takes the points p with p % n == k, so that n programs share them).
#include <gtest/gtest.h>
#include <testsupport/ChildProcess.h>
#include <testsupport/TempDir.h>

#include <settings/DatabaseSchema.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What a start said before "done" (its messages), whether it got there, and its dump.
struct UpdateRun {
  std::string messages, dump;
  bool done = false;
  long changes = 0;
};

UpdateRun UpdateAndDump(const std::string& folder, const std::string& config, long killAt = 0) {
  std::vector<std::string> env{"XDG_CONFIG_HOME=" + config};
  if (killAt > 0) env.push_back("KX_KILL_AT_CHANGE=" + std::to_string(killAt));
  env.push_back("KX_KILL_WITHOUT_SYNCS=1");
  kxtest::ChildProcess child(KX_SETTINGS_CHILD, {"updatedump", folder}, env);
  UpdateRun run;
  for (std::string line = child.Line(); !line.empty(); line = child.Line()) {
    if (!run.done && line == "done")
      run.done = true;
    else if (line.rfind("changes ", 0) == 0)
      run.changes = std::stol(line.substr(8));
    else
      (run.done ? run.dump : run.messages) += line + "\n";
  }
  child.Wait();
  return run;
}

void Copy(const std::string& from, const std::string& to) {
  std::filesystem::remove_all(to);
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
  std::filesystem::permissions(to, std::filesystem::perms::owner_all);
}

// The first line of `text` that `other` does not have.
std::string FirstLineNotIn(const std::string& text, const std::string& other) {
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    if (other.find(text.substr(at, end + 1 - at)) == std::string::npos) return text.substr(at, end - at);
  return "";
}

// A dump without the server's temporary files of an ALTER TABLE ("#sql-alter-...frm"): a
// kill in the middle of one leaves the file of the new definition behind (the server's
// recovery does not remove it). It holds nothing and no table, and no later statement
// meets it (its name has the killed process's number).
std::string WithoutTemporaryFiles(const std::string& dump) {
  std::string kept;
  for (size_t at = 0, end; (end = dump.find('\n', at)) != std::string::npos; at = end + 1)
    if (dump.compare(at, 10, "file #sql-") != 0) kept.append(dump, at, end + 1 - at);
  return kept;
}

// The points of a whole update of `changes` changes that a run kills at: by hand, every one
// (or every stride-th one, KX_KILL_STRIDE), else a spread of them with the first and the last.
std::vector<long> KillPoints(long changes) {
  std::vector<long> points;
  if (std::getenv("KX_KILL_EVERY_POINT")) {
    long shard = 0, shards = 1, stride = 1;
    if (const char* text = std::getenv("KX_KILL_SHARD")) std::sscanf(text, "%ld/%ld", &shard, &shards);
    if (const char* text = std::getenv("KX_KILL_STRIDE")) stride = std::max(1L, std::atol(text));
    for (long p = 1, index = 0; p <= changes; p += stride, ++index)
      if (index % shards == shard) points.push_back(p);
    return points;
  }
  constexpr long kSpread = 7;
  for (long i = 0; i < kSpread; ++i) points.push_back(1 + (changes - 1) * i / (kSpread - 1));
  return points;
}

// The messages of the starts of one update: none, or after a lost version record its one
// report (none from version 1: an earlier program's interrupted first start).
bool AsReported(const std::string& messages, bool lost) {
  static const std::string kReport = "lost the record of its version";
  if (!lost || messages.empty()) return messages.empty();
  const size_t at = messages.find(kReport);
  return at != std::string::npos && messages.find(kReport, at + 1) == std::string::npos &&
         messages.find('\n') == messages.size() - 1;
}

// An older version, and whether its base lost the record of its version before the update.
struct Older {
  int version;
  bool lost;
};

void PrintTo(const Older& older, std::ostream* out) {
  *out << "version " << older.version << (older.lost ? ", its record lost" : "");
}

class KilledUpdate : public ::testing::TestWithParam<Older> {};

}  // namespace

TEST_P(KilledUpdate, EveryPointOfTheUpdateIsCompletedWithEverySettingKept) {
  const int version = GetParam().version;
  const bool lost = GetParam().lost;
  kxtest::TempDir dir("kx-settings-killed-update");
  const std::string base = dir.Path() + "/base", folder = dir.Path() + "/db";
  {
    kxtest::ChildProcess make(KX_SETTINGS_CHILD, {"site", base, std::to_string(version)},
                              {"XDG_CONFIG_HOME=" + dir.Path()});
    ASSERT_EQ(make.RestOfOutput(), "done\n");
  }
  if (lost) {
    kxtest::ChildProcess forget(KX_SETTINGS_CHILD, {"forget", base}, {"XDG_CONFIG_HOME=" + dir.Path()});
    ASSERT_EQ(forget.RestOfOutput(), "done\n");
  }
  Copy(base, folder);
  const UpdateRun whole = UpdateAndDump(folder, dir.Path());
  ASSERT_TRUE(whole.done) << whole.messages;
  if (lost && version > 1)
    ASSERT_TRUE(AsReported(whole.messages, lost)) << whole.messages;
  else
    ASSERT_EQ(whole.messages, "");
  // The whole update's base holds the site's settings, at the current version.
  ASSERT_NE(whole.dump.find("version " + std::to_string(kCurrentDbVersion) + "\n"), std::string::npos) << whole.dump;
  for (const char* kept : {"remoteservers: 1 PACS pacs.local doc", "store: 1 Store STORESCP store.local 11112",
                           "film_format: 11 2 3", "Laser 8INX10IN LASER h 104", "Laser 14INX17IN LASER h 104",
                           "printer: 2 Paper PAPER p 105", "file printer.MAI", "file printer_film_size_assoc.MAI"})
    EXPECT_NE(whole.dump.find(kept), std::string::npos) << kept << "\n" << whole.dump;
  EXPECT_EQ(whole.dump.find("_split"), std::string::npos) << whole.dump;
  ASSERT_GT(whole.changes, 10);

  // By hand every point runs and each one that lost something is named; in CTest the first
  // one shows the difference whole.
  const bool everyPoint = std::getenv("KX_KILL_EVERY_POINT") != nullptr;
  long completed = 0, leftovers = 0;
  std::string losses;
  for (long point : KillPoints(whole.changes)) {
    SCOPED_TRACE("update from version " + std::to_string(version) + " killed before change " + std::to_string(point) +
                 " of " + std::to_string(whole.changes));
    Copy(base, folder);
    const UpdateRun killed = UpdateAndDump(folder, dir.Path(), point);
    const UpdateRun next = UpdateAndDump(folder, dir.Path());
    const std::string messages = killed.messages + next.messages;
    if (AsReported(messages, lost) && next.done && WithoutTemporaryFiles(next.dump) == whole.dump) {
      ++completed;
      if (next.dump != whole.dump) ++leftovers;
      continue;
    }
    if (everyPoint) {
      const std::string missing = FirstLineNotIn(whole.dump, next.dump), extra = FirstLineNotIn(next.dump, whole.dump);
      losses += "killed before change " + std::to_string(point) + ": " + messages +
              (next.done ? "" : "no end ") + "missing [" + missing.substr(0, 300) + "] extra [" + extra.substr(0, 300) + "]\n";
      continue;
    }
    EXPECT_TRUE(AsReported(messages, lost)) << messages;
    EXPECT_TRUE(next.done) << next.messages;
    EXPECT_EQ(WithoutTemporaryFiles(next.dump), whole.dump);
    break;
  }
  EXPECT_EQ(losses, "");
  std::printf("update from version %d%s: %ld changes, %ld kill points completed (%ld left a temporary file)\n",
              version, lost ? " after its version record was lost" : "", whole.changes, completed, leftovers);
}

INSTANTIATE_TEST_SUITE_P(FromEachOlderVersion, KilledUpdate,
                         ::testing::Values(Older{1, false}, Older{2, false}, Older{3, false}, Older{4, false},
                                           Older{5, false}, Older{6, false}, Older{7, false}, Older{8, false},
                                           Older{9, false}, Older{10, false}, Older{11, false}, Older{12, false}),
                         [](const ::testing::TestParamInfo<Older>& info) { return "Version" + std::to_string(info.param.version); });
// The version found again from the schema, at versions whose updates differ: the version-1
// base, the one before the printers' bits (5), before and after the printer split (9, 10), the
// current one (13).
INSTANTIATE_TEST_SUITE_P(AfterALostVersionRecord, KilledUpdate,
                         ::testing::Values(Older{1, true}, Older{5, true}, Older{9, true}, Older{10, true},
                                           Older{kCurrentDbVersion, true}),
                         [](const ::testing::TestParamInfo<Older>& info) { return "Version" + std::to_string(info.param.version); });

// A first start makes its base directly at the current version: the very base that the
// version-1 base brought up by every step is (each table's definition, counters and rows,
// the files of its tables), but for the version row of version 1 that an update keeps.
TEST(NewBase, IsTheBaseTheUpdateFromVersion1Makes) {
  kxtest::TempDir dir("kx-settings-new-base");
  const std::string updated = dir.Path() + "/updated", made = dir.Path() + "/new";
  {
    kxtest::ChildProcess version1(KX_SETTINGS_CHILD, {"version1", updated}, {"XDG_CONFIG_HOME=" + dir.Path()});
    ASSERT_EQ(version1.RestOfOutput(), "done\n");
  }
  const UpdateRun fromVersion1 = UpdateAndDump(updated, dir.Path());
  const UpdateRun fresh = UpdateAndDump(made, dir.Path());
  ASSERT_TRUE(fromVersion1.done && fresh.done);
  EXPECT_EQ(fromVersion1.messages + fresh.messages, "");
  std::string withoutVersion1;
  for (size_t at = 0, end; (end = fromVersion1.dump.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = fromVersion1.dump.substr(at, end - at);
    if (line != "version 1" && line.rfind("version: 1 ", 0) != 0) withoutVersion1 += line + "\n";
  }
  ASSERT_NE(fromVersion1.dump, withoutVersion1) << "no version row of version 1 in\n" << fromVersion1.dump;
  EXPECT_EQ(fresh.dump, withoutVersion1);
  for (const char* part : {"version 13\n", "film_format: 11 2 3\n", "printer_zoom_presets: 1 100\n",
                           "COMMENT='printers split per film size'", "AUTO_INCREMENT=12", "file version_update_progress.MAI\n"})
    EXPECT_NE(fresh.dump.find(part), std::string::npos) << part << "\n" << fresh.dump;
  // The new base is made in a few statements, without the steps' table rebuilds.
  EXPECT_LT(fresh.changes * 3, fromVersion1.changes) << fresh.changes << " against " << fromVersion1.changes;
}

// A first start killed just before any change of the server's files: the next start ends
// with the very base of a first start that was not killed, with nothing reported (the base
// under its creation mark is made again; the server's own files of a killed start are taken
// up).
TEST(NewBase, AFirstStartKilledAtAnyPointEndsAsTheWholeFirstStart) {
  kxtest::TempDir dir("kx-settings-new-base-killed");
  const UpdateRun whole = UpdateAndDump(dir.Path() + "/whole", dir.Path());
  ASSERT_TRUE(whole.done) << whole.messages;
  ASSERT_EQ(whole.messages, "");
  ASSERT_GT(whole.changes, 10);
  const std::string folder = dir.Path() + "/db";
  long completed = 0;
  for (long point : KillPoints(whole.changes)) {
    SCOPED_TRACE("first start killed before change " + std::to_string(point) + " of " + std::to_string(whole.changes));
    std::filesystem::remove_all(folder);
    const UpdateRun killed = UpdateAndDump(folder, dir.Path(), point);
    const UpdateRun next = UpdateAndDump(folder, dir.Path());
    EXPECT_EQ(killed.messages + next.messages, "");
    ASSERT_TRUE(next.done) << next.messages;
    ASSERT_EQ(WithoutTemporaryFiles(next.dump), whole.dump);
    ++completed;
  }
  std::printf("first start: %ld changes, %ld kill points completed\n", whole.changes, completed);
}
