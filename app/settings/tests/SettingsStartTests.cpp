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
