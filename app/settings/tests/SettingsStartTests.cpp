// The settings database started on a thread of its own: the base made or updated there, read
// by the waiting thread, its boxes held until they can be shown, a failed start's reason, and
// the writes of other threads held while a new base goes to the disk.
#include <testsupport/SettingsFixture.h>

#include <settings/SettingsStart.h>

#include <atomic>
#include <chrono>
#include <thread>

using settings::Execute;

namespace {

bool TableExists(const char* name) {
  return SettingsTest::Value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND "
                             "TABLE_NAME = ?",
                             {name}) == "1";
}

}  // namespace

// A new base is made by the start's thread; the waiting thread reads it through the client the
// start registered, writes to it, and after the end the base is whole at the current version,
// its creation mark gone, the write kept, and the boxes back with the handler before.
TEST_F(SettingsTest, AStartOnItsOwnThreadMakesTheBaseTheProgramThenReads) {
  nVARNBaseEmbedded::CVARNDbEmbedded db;
  {
    CSettingsStart start;
    start.Begin(db, Folder(), "", kxtest::DatabaseNameOfTest("start_"));
    start.ShowBoxes();
    std::string error;
    ASSERT_TRUE(start.Wait(&error)) << error;
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(&settings::Db(), &db);
    EXPECT_EQ(Value("SELECT mode_click_gauche_defaut FROM preferences"), "zoom");
    // Held, if the base is still going to the disk, until its mark is gone.
    Execute("UPDATE preferences SET FontSize = 13");
    start.Finish();
    EXPECT_EQ(Value("SELECT DBVersion FROM version"), std::to_string(kCurrentDbVersion));
    EXPECT_FALSE(TableExists("base_creation_unfinished"));
    EXPECT_EQ(Value("SELECT FontSize FROM preferences"), "13");
  }
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  MessageBoxA(nullptr, "after the start", "", MB_OK);
  EXPECT_EQ(Messages(), std::vector<std::string>{"after the start"});
}

// The start's boxes (here a preferences row lost and made again) reach the handler once the
// waiting thread can show them; a start that ends without showing boxes writes them to the
// diagnostics and goes on with their default answer. The row is made again either way.
TEST_F(SettingsTest, TheStartsBoxesWaitUntilTheyCanBeShown) {
  for (const bool show : {true, false}) {
    SCOPED_TRACE(show ? "boxes shown" : "boxes not shown");
    ClearMessages();
    MakeCurrentDatabase();
    Execute("DELETE FROM preferences");
    nVARNBaseEmbedded::CVARNDbEmbedded db;
    CSettingsStart start;
    start.Begin(db, Folder(), "", kxtest::DatabaseNameOfTest(""));
    if (show) start.ShowBoxes();
    ASSERT_TRUE(start.Wait());
    start.Finish();
    const std::vector<std::string> boxes = Messages();
    if (show) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].find("\"preferences\" had lost its row"), std::string::npos) << boxes[0];
    } else {
      EXPECT_TRUE(boxes.empty()) << boxes.front();
    }
    EXPECT_EQ(Value("SELECT COUNT(*) FROM preferences"), "1");
    SetSettingsDatabase(&m_db);
  }
}

// A start that cannot open its data folder (the process's server already runs on another)
// answers false with the reason, registers nothing and shows no box.
TEST_F(SettingsTest, AStartThatCannotOpenItsFolderSaysWhy) {
  nVARNBaseEmbedded::CVARNDbEmbedded db;
  CSettingsStart start;
  EXPECT_FALSE(start.Wait());  // not begun
  start.Begin(db, Folder() + "-elsewhere", "", kxtest::DatabaseNameOfTest(""));
  start.ShowBoxes();
  std::string error;
  EXPECT_FALSE(start.Wait(&error));
  EXPECT_NE(error.find("cannot move"), std::string::npos) << error;
  start.Finish();
  EXPECT_FALSE(db.IsConnected());
  EXPECT_EQ(&settings::Db(), &m_db);
  EXPECT_TRUE(Messages().empty()) << Messages().front();
}

// While a thread holds the writes back, another thread's reads go on and its write waits until
// they are released; the holding thread's own writes go through.
TEST_F(SettingsTest, HeldWritesOfOtherThreadsWaitWhileTheirReadsGoOn) {
  MakeCurrentDatabase();
  settings::HoldWritesOfOtherThreads(true);
  std::atomic<bool> read{false}, wrote{false};
  std::thread other([&] {
    EXPECT_EQ(Value("SELECT mode_click_gauche_defaut FROM preferences"), "zoom");
    read = true;
    Execute("UPDATE preferences SET FontSize = 14");
    wrote = true;
  });
  for (int i = 0; i < 1000 && !read; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(read);
  Execute("UPDATE preferences SET FontSize = 11");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(wrote);
  EXPECT_EQ(Value("SELECT FontSize FROM preferences"), "11");
  settings::HoldWritesOfOtherThreads(false);
  other.join();
  EXPECT_TRUE(wrote);
  EXPECT_EQ(Value("SELECT FontSize FROM preferences"), "14");
}

// A new base's single rows are known without it: every column of `preferences` and
// `derniere_config` alone, all of them at once and with LIMIT 1, answered as the new base
// answers them; any other read is not answered.
TEST_F(SettingsTest, ANewBaseAnswersItsSingleRowsWithoutTheBase) {
  MakeCurrentDatabase();
  for (const char* table : {"preferences", "derniere_config"}) {
    SCOPED_TRACE(table);
    std::string all;
    for (const auto& column : settings::AllRows("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                                "DATABASE() AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION",
                                                {table})) {
      const std::string sql = std::string("SELECT `").append(*column[0]).append("` FROM `").append(table).append("`");
      const auto answered = AnswerOfANewBase(sql.c_str());
      ASSERT_TRUE(answered.has_value()) << sql;
      EXPECT_EQ(*answered, settings::AllRows(sql.c_str())) << sql;
      all.append(all.empty() ? "" : ", ").append(*column[0]);
    }
    for (const std::string& sql : {std::string("SELECT ").append(all).append(" FROM ").append(table),
                                   std::string("select ").append(all).append(" from ").append(table).append(" LIMIT 1")}) {
      const auto answered = AnswerOfANewBase(sql.c_str());
      ASSERT_TRUE(answered.has_value()) << sql;
      ASSERT_EQ(answered->size(), 1u);
      EXPECT_GT(answered->front().size(), 15u);
      EXPECT_EQ(*answered, settings::AllRows(sql.c_str())) << sql;
    }
  }
  for (const char* other : {"SELECT * FROM preferences", "SELECT COUNT(*) FROM preferences",
                            "SELECT FontSize FROM preferences WHERE FontSize = 10", "SELECT FontSize, FROM preferences",
                            "SELECT NoSuchColumn FROM preferences", "SELECT nb_lignes FROM film_format",
                            "SELECT FontSize FROM preferences LIMIT 2", "UPDATE preferences SET FontSize = 12", ""})
    EXPECT_FALSE(AnswerOfANewBase(other).has_value()) << other;
}

// While the statements are held for a new base, another thread's reads of the single rows are
// answered at once; its other reads and its writes wait until the hold ends, then reach the
// base; the holding thread's own statements go through.
TEST_F(SettingsTest, HeldStatementsOfOtherThreadsAnswerTheSingleRowsAndWaitForTheRest) {
  MakeCurrentDatabase();
  Execute("UPDATE preferences SET FontSize = 17");  // the base now differs from a new one
  std::atomic<bool> answered{false}, read{false}, wrote{false};
  settings::HoldStatementsOfOtherThreads(std::this_thread::get_id(), &AnswerOfANewBase);
  std::thread other([&] {
    EXPECT_EQ(Value("SELECT FontSize FROM preferences"), "10");
    answered = true;
    EXPECT_EQ(Value("SELECT COUNT(*) FROM film_format"), "11");
    read = true;
    Execute("UPDATE preferences SET Language = 'Francais'");
    wrote = true;
  });
  for (int i = 0; i < 1000 && !answered; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(answered);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(read);
  EXPECT_EQ(Value("SELECT FontSize FROM preferences"), "17");
  settings::ReleaseStatementsOfOtherThreads();
  other.join();
  EXPECT_TRUE(read && wrote);
  EXPECT_EQ(Value("SELECT Language FROM preferences"), "Francais");
  EXPECT_EQ(Value("SELECT FontSize FROM preferences"), "17");
}

// A start on a database that does not exist yet is a fresh home: its preferences are read at
// once, a write waits for the base, and the base ends whole with the write; a start on an
// existing base is not one.
TEST_F(SettingsTest, AFreshHomesStartReadsItsPreferencesWithoutWaitingForTheBase) {
  const std::string name = kxtest::DatabaseNameOfTest("fresh_");
  nVARNBaseEmbedded::CVARNDbEmbedded db;
  {
    CSettingsStart start;
    start.Begin(db, Folder(), "", name);
    ASSERT_TRUE(start.FreshHome());
    start.ShowBoxes();
    EXPECT_EQ(Value("SELECT mode_click_gauche_defaut FROM preferences"), "zoom");
    EXPECT_EQ(Value("SELECT `DrawBoundingBox` FROM `derniere_config`"), "NO");
    Execute("UPDATE preferences SET FontSize = 13");
    std::string error;
    ASSERT_TRUE(start.Wait(&error)) << error;
    start.Finish();
    EXPECT_EQ(&settings::Db(), &db);
    EXPECT_EQ(Value("SELECT DBVersion FROM version"), std::to_string(kCurrentDbVersion));
    EXPECT_FALSE(TableExists("base_creation_unfinished"));
    EXPECT_EQ(Value("SELECT FontSize FROM preferences"), "13");
  }
  SetSettingsDatabase(&m_db);
  nVARNBaseEmbedded::CVARNDbEmbedded again;
  CSettingsStart start;
  start.Begin(again, Folder(), "", name);
  EXPECT_FALSE(start.FreshHome());
  ASSERT_TRUE(start.Wait());
  start.Finish();
  EXPECT_EQ(Value("SELECT FontSize FROM preferences"), "13");
  EXPECT_TRUE(Messages().empty()) << Messages().front();
}

// A fresh home whose base cannot be made (the process's server runs on another folder): its
// preferences are still answered, also after the start failed (HasFailed), every other
// statement gives the reason, and Wait answers it; a client registered again ends that.
TEST_F(SettingsTest, AFreshHomeWhoseBaseCannotBeMadeSaysWhy) {
  SetSettingsDatabase(nullptr);
  nVARNBaseEmbedded::CVARNDbEmbedded db;
  {
    CSettingsStart start;
    start.Begin(db, Folder() + "-elsewhere", "", kxtest::DatabaseNameOfTest(""));
    ASSERT_TRUE(start.FreshHome());
    start.ShowBoxes();
    EXPECT_EQ(Value("SELECT ShowTreebar FROM preferences"), "YES");
    try {
      Value("SELECT COUNT(*) FROM film_format");
      ADD_FAILURE() << "read without a base";
    } catch (const nVARNBaseEmbedded::CQueryException& e) {
      EXPECT_NE(e.m_strMessage.find("cannot move"), std::string::npos) << e.m_strMessage;
    }
    std::string error;
    EXPECT_FALSE(start.Wait(&error));
    EXPECT_TRUE(start.HasFailed());
    EXPECT_NE(error.find("cannot move"), std::string::npos) << error;
    EXPECT_EQ(Value("SELECT Language FROM preferences"), "English");
    start.Finish();
  }
  EXPECT_FALSE(db.IsConnected());
  SetSettingsDatabase(&m_db);
  EXPECT_EQ(Value("SELECT 1"), "1");
  // The answers went with the failure: the test's own database has no such table.
  EXPECT_THROW(Value("SELECT Language FROM preferences"), nVARNBaseEmbedded::CQueryException);
  EXPECT_TRUE(Messages().empty()) << Messages().front();
}
