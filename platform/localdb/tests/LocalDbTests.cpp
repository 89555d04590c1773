// The settings database client against the real embedded server: values bound as
// parameters, errors with the server's text, threads, the data folder and its lock,
// and a writer killed mid-work.
#include <localdb/CVARNDbEmbedded.h>

#include <gtest/gtest.h>
#include <testsupport/ChildProcess.h>
#include <testsupport/TempDir.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace nVARNBaseEmbedded;

namespace {

// The server of this test process runs on one private folder; each test uses a
// database of its own in it.
const std::string& ProcessFolder() {
  static kxtest::TempDir dir("kx-localdb");
  static std::string folder = dir.Path() + "/db";
  return folder;
}

std::string DatabaseOfTest() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

void Open(CVARNDbEmbedded& db) {
  db.o_InitDataBaseDir(ProcessFolder().c_str(), "");
  ASSERT_EQ(db.o_bConnexion(DatabaseOfTest().c_str(), "", "", "", 3306, 0, 50, "", 0), 1) << db.o_strGetLastError();
}

// The first row's values of a query, "NULL" for SQL NULL.
std::vector<std::string> FirstRow(CVARNDbEmbedded& db, const char* sql, const Params& params = {}) {
  st_mysql_res* r = params.empty() ? db.o_pExecuteRequeteSELECT(sql) : db.o_pExecuteRequeteSELECT(sql, params);
  std::vector<std::string> values;
  if (char** row = db.o_rGetEnregistrementSuivant(r)) {
    for (size_t i = 0; i < r->Columns(); ++i) values.push_back(row[i] ? row[i] : "NULL");
  }
  db.o_vLibereRessource(r);
  return values;
}

// A child program of these tests.
struct Child : kxtest::ChildProcess {
  explicit Child(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {})
      : kxtest::ChildProcess(KX_LOCALDB_CHILD, args, extraEnv) {}
};

}  // namespace

TEST(LocalDb, ValuesRoundTripUnchangedThroughBoundParameters) {
  CVARNDbEmbedded db;
  Open(db);
  db.o_ExecuteRequete("CREATE TABLE notes (id int unsigned NOT NULL auto_increment PRIMARY KEY, txt text, n int, r double)");
  const std::vector<std::string> texts = {
      "plain", "it's \"quoted\"", "back\\slash \\' \\\\", "x'; DROP TABLE notes; --", "caf\xE9 \xA4 \xBD \xFF",
      std::string(700, 'a') + "\x01\x7F end", ""};
  for (const auto& text : texts) {
    ResultatRequete r = db.o_ExecuteRequete("INSERT INTO notes SET txt = ?, n = ?, r = ?", {text, -42, 0.8});
    EXPECT_EQ(r.m_nNbLignesAffectees, 1);
    EXPECT_GT(r.m_nIdGenere, 0);
    auto row = FirstRow(db, "SELECT txt, n, r FROM notes WHERE id = ?", {r.m_nIdGenere});
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0], text);
    EXPECT_EQ(row[1], "-42");
    EXPECT_EQ(row[2], "0.8");
    // The text query path returns the same bytes.
    auto viaText = FirstRow(db, ("SELECT txt FROM notes WHERE id = " + std::to_string(r.m_nIdGenere)).c_str());
    EXPECT_EQ(viaText[0], text);
    // Found by the value itself, compared as a bound parameter.
    EXPECT_EQ(FirstRow(db, "SELECT COUNT(*) FROM notes WHERE txt = ?", {text})[0], "1");
  }
  EXPECT_EQ(FirstRow(db, "SELECT COUNT(*) FROM notes")[0], std::to_string(texts.size()));
  // NULL goes in and comes back as a null entry.
  ResultatRequete r = db.o_ExecuteRequete("INSERT INTO notes SET txt = ?, n = ?", {nullptr, Param()});
  EXPECT_EQ(FirstRow(db, "SELECT txt, n FROM notes WHERE id = ?", {r.m_nIdGenere}),
            (std::vector<std::string>{"NULL", "NULL"}));
}

TEST(LocalDb, FailedStatementsThrowTheServerText) {
  CVARNDbEmbedded db;
  Open(db);
  db.o_ExecuteRequete("CREATE TABLE t (a int)");
  struct Case {
    const char* sql;
    Params params;
    int code;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"SELECT nosuch FROM t", {}, 1054, "Unknown column 'nosuch'"},
      {"SELECT a FROM t WHERE nosuch = ?", {1}, 1054, "Unknown column 'nosuch'"},
      {"INSERT INTO missing SET a = 1", {}, 1146, "missing' doesn't exist"},
      {"SELECT 1; DROP TABLE t", {}, 1064, "syntax"},
      {"UPDATE t SET a = ? WHERE a = ?", {1}, 2002, "takes 2 values, 1 were given"},
  };
  for (const auto& c : cases) {
    try {
      if (c.params.empty())
        db.o_ExecuteRequete(c.sql);
      else
        db.o_ExecuteRequete(c.sql, c.params);
      ADD_FAILURE() << "no exception for " << c.sql;
    } catch (const CQueryException& e) {
      EXPECT_EQ(e.m_nCode, c.code) << c.sql;
      EXPECT_NE(e.m_strMessage.find(c.text), std::string::npos) << e.m_strMessage;
      EXPECT_STREQ(e.what(), e.m_strMessage.c_str());
    }
  }
  // The table survived the attempt to chain a second statement.
  EXPECT_EQ(FirstRow(db, "SELECT COUNT(*) FROM t")[0], "0");
}

TEST(LocalDb, RowsAffectedInsertIdsCaseFreeNamesAndEmptyResults) {
  CVARNDbEmbedded db;
  Open(db);
  db.o_ExecuteRequete("CREATE TABLE `RemoteServers` (code int NOT NULL auto_increment PRIMARY KEY, AdresseIP varchar(64))");
  ResultatRequete a = db.o_ExecuteRequete("INSERT INTO remoteservers SET AdresseIP = ?", {"10.0.0.5"});
  ResultatRequete b = db.o_ExecuteRequete("INSERT INTO REMOTESERVERS (AdresseIP) VALUES (?)", {"10.0.0.6"});
  EXPECT_EQ(a.m_nIdGenere + 1, b.m_nIdGenere);
  // An update that changes nothing affects no row.
  EXPECT_EQ(db.o_ExecuteRequete("UPDATE RemoteServers SET AdresseIP = ? WHERE code = ?", {"10.0.0.5", a.m_nIdGenere})
                .m_nNbLignesAffectees, 0);
  EXPECT_EQ(db.o_ExecuteRequete("UPDATE RemoteServers SET AdresseIP = ?", {"x"}).m_nNbLignesAffectees, 2);
  // Statements without rows through the query entry give no result set.
  st_mysql_res* none = db.o_pExecuteRequeteSELECT("DELETE FROM remoteservers WHERE code = ?", {b.m_nIdGenere});
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(db.o_rGetEnregistrementSuivant(none), nullptr);
  EXPECT_EQ(db.o_uiGetNbEnregistrementsTrouve(none), 0u);
  db.o_vLibereRessource(none);
  st_mysql_res* r = db.o_pExecuteRequeteSELECT("SELECT AdresseIP FROM RemoteServers WHERE code > ?", {0});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(db.o_uiGetNbEnregistrementsTrouve(r), 1u);
  EXPECT_NE(db.o_rGetEnregistrementSuivant(r), nullptr);
  EXPECT_EQ(db.o_rGetEnregistrementSuivant(r), nullptr);
  db.o_vLibereRessource(r);
  EXPECT_EQ(r, nullptr);
  // SHOW TABLES answers rows like a query.
  EXPECT_EQ(FirstRow(db, "SHOW TABLES")[0], "remoteservers");
}

// A process killed while the server made a database leaves its folder without the options
// file (its character set), which the server then never writes: the next connection does.
TEST(LocalDb, ADatabaseFolderWithoutItsOptionsGetsThemAgain) {
  std::string name = DatabaseOfTest();  // its folder's name is in lower case
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string options = ProcessFolder() + "/" + name + "/db.opt";
  {
    CVARNDbEmbedded db;
    Open(db);
    db.o_ExecuteRequete("CREATE TABLE kept (v varchar(8))");
    db.o_ExecuteRequete("INSERT INTO kept SET v = ?", {"\xe9t\xe9"});
  }
  ASSERT_EQ(::unlink(options.c_str()), 0) << options;
  CVARNDbEmbedded db;
  Open(db);
  EXPECT_NE(kxtest::TempDir::Read(options).find("default-character-set=latin1"), std::string::npos) << options;
  EXPECT_EQ(FirstRow(db, "SELECT v FROM kept")[0], "\xe9t\xe9");
}

TEST(LocalDb, NotConnectedStatementsThrowTheReason) {
  CVARNDbEmbedded db;
  EXPECT_THROW(db.o_ExecuteRequete("SELECT 1"), CQueryException);
  db.o_InitDataBaseDir(ProcessFolder().c_str(), "");
  EXPECT_EQ(db.o_bConnexion("bad name;", "", "", "", 3306, 0, 50, "", 0), 0);
  EXPECT_NE(db.o_strGetLastError().find("Invalid database name"), std::string::npos);
  try {
    db.o_pExecuteRequeteSELECT("SELECT 1");
    ADD_FAILURE();
  } catch (const CQueryException& e) {
    EXPECT_NE(e.m_strMessage.find("Invalid database name"), std::string::npos);
  }
  // The server of the process cannot move to another folder.
  kxtest::TempDir other("kx-localdb-other");
  CVARNDbEmbedded elsewhere;
  elsewhere.o_InitDataBaseDir(other.Path().c_str(), "");
  CVARNDbEmbedded first;
  Open(first);
  EXPECT_EQ(elsewhere.o_bConnexion("VARNViewer", "", "", "", 3306, 0, 50, "", 0), 0);
  EXPECT_NE(elsewhere.o_strGetLastError().find("cannot move"), std::string::npos);
}

TEST(LocalDb, DataFolderIsPrivateAndLocked) {
  CVARNDbEmbedded db;
  Open(db);
  EXPECT_EQ(CVARNDbEmbedded::RunningDataFolder(), ProcessFolder());
  struct stat st {};
  ASSERT_EQ(stat(ProcessFolder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((ProcessFolder() + "/koltoxu-db.lock").c_str(), &st), 0);
  EXPECT_EQ(kxtest::TempDir::Read(ProcessFolder() + "/koltoxu-db.lock"), std::to_string(getpid()) + "\n");
}

TEST(LocalDb, TwoThreadsShareOneClient) {
  CVARNDbEmbedded db;
  Open(db);
  db.o_ExecuteRequete("CREATE TABLE counters (thread int NOT NULL, n int NOT NULL, txt varchar(64))");
  std::atomic<int> failures{0};
  auto work = [&](int id) {
    for (int i = 0; i < 150; ++i) {
      try {
        db.o_ExecuteRequete("INSERT INTO counters SET thread = ?, n = ?, txt = ?", {id, i, "t'" + std::to_string(i)});
        st_mysql_res* r = db.o_pExecuteRequeteSELECT("SELECT COUNT(*), MAX(n) FROM counters WHERE thread = ?", {id});
        char** row = db.o_rGetEnregistrementSuivant(r);
        if (!row || std::stoi(row[0]) != i + 1 || std::stoi(row[1]) != i) ++failures;
        db.o_vLibereRessource(r);
      } catch (const CQueryException&) {
        ++failures;
      }
    }
  };
  std::thread t1(work, 1), t2(work, 2);
  t1.join();
  t2.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(FirstRow(db, "SELECT COUNT(*) FROM counters")[0], "300");
}

TEST(LocalDbProcesses, SecondProcessWaitsThenFailsClearly) {
  kxtest::TempDir dir("kx-localdb-lock");
  std::string folder = dir.Path() + "/db";
  Child holder({"hold", folder});
  ASSERT_EQ(holder.Line(), "ready");
  Child second({"open", folder, "600"});
  std::string answer = second.Line();
  EXPECT_NE(answer.find("error: The settings database in " + folder + " is in use by another program (process "),
            std::string::npos)
      << answer;
  EXPECT_NE(WEXITSTATUS(second.Wait()), 0);
  // Once the first one has gone, the folder opens and still holds its table.
  holder.CloseInput();
  EXPECT_EQ(WEXITSTATUS(holder.Wait()), 0);
  Child third({"dump", folder});
  EXPECT_EQ(third.Line(), "0 0");
  // A waiting process gets the folder as soon as the holder lets it go.
  Child holder2({"hold", folder});
  ASSERT_EQ(holder2.Line(), "ready");
  Child waiter({"open", folder, "20000"});
  holder2.CloseInput();
  EXPECT_EQ(waiter.Line(), "ok");
}

TEST(LocalDbProcesses, KilledWriterLosesNothingCommitted) {
  kxtest::TempDir dir("kx-localdb-kill");
  std::string folder = dir.Path() + "/db";
  long committed = 0;
  std::set<long> reported;
  for (int round = 0; round < 4; ++round) {
    Child writer({"write", folder});
    long last = 0;
    // Let it commit a number of rows that differs per round, then kill it mid-work.
    for (int i = 0; i < 40 + 37 * round; ++i) {
      std::string line = writer.Line();
      ASSERT_TRUE(!line.empty() && isdigit(static_cast<unsigned char>(line[0])))
          << "writer stopped in round " << round << ": " << line;
      last = std::stol(line);
      reported.insert(last);
    }
    writer.Kill(SIGKILL);
    writer.Wait();
    EXPECT_GT(last, committed);
    committed = last;
  }
  Child dump({"dump", folder});
  std::string line = dump.Line();
  long count = 0, highest = 0;
  ASSERT_EQ(sscanf(line.c_str(), "%ld %ld", &count, &highest), 2) << line;
  // Every reported row is there (a row inserted after the last report may be too).
  EXPECT_GE(highest, committed);
  EXPECT_EQ(count, highest);
  // A row may lack its update only when the writer was killed between the two
  // statements, that is when its number was never reported.
  for (std::string missing = dump.Line(); !missing.empty(); missing = dump.Line())
    EXPECT_EQ(reported.count(std::stol(missing)), 0u) << "committed update of row " << missing << " lost";
}

TEST(LocalDbProcesses, EmptySettingUsesTheUserDataFolder) {
  kxtest::TempDir dir("kx-localdb-xdg");
  Child child({"open", ""}, {"XDG_DATA_HOME=" + dir.Path()});
  EXPECT_EQ(child.Line(), "ok");
  struct stat st {};
  ASSERT_EQ(stat((dir.Path() + "/koltoxu/db").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The server writes its start messages to its log, and the program keeps its own standard
// error (its diagnostics and sanitizer reports went into the server's log before).
TEST(LocalDbProcesses, TheProgramKeepsItsStandardErrorAndTheServerItsLog) {
  kxtest::TempDir dir("kx-localdb-stderr");
  Child child({"stderr", dir.Path() + "/db"});
  EXPECT_EQ(child.Line(), "kept");
  struct stat st {};
  EXPECT_EQ(stat((dir.Path() + "/db/server.log").c_str(), &st), 0);
}

// Syncs held back while a base is first made: statements work as before, the end of the
// deferral syncs the folder's files (answering true) and the table written meanwhile is there.
TEST(LocalDb, DeferredSyncsWriteTheSameAndEndWithTheFolderSynced) {
  const std::thread::id caller = std::this_thread::get_id();
  CVARNDbEmbedded db;
  Open(db);
  ASSERT_TRUE(CVARNDbEmbedded::DeferSyncs(true));
  db.o_ExecuteRequete("CREATE TABLE made (id int NOT NULL, txt varchar(16))");
  db.o_ExecuteRequete("ALTER TABLE made ADD COLUMN n int default '3'");
  db.o_ExecuteRequete("INSERT INTO made SET id = ?, txt = ?", {7, "seven"});
  db.o_ExecuteRequete("FLUSH TABLES");
  // The hook runs once, on the thread that ends the deferral, with the server free for another
  // thread's read of what was written.
  int calls = 0;
  bool onThisThread = false;
  std::vector<std::string> readMeanwhile;
  const auto before = CVARNDbEmbedded::SetSyncsRestoredHook([&] {
    ++calls;
    onThisThread = std::this_thread::get_id() == caller;
    std::thread other([&] { readMeanwhile = FirstRow(db, "SELECT id, txt FROM made"); });
    other.join();
  });
  EXPECT_TRUE(CVARNDbEmbedded::DeferSyncs(false));
  CVARNDbEmbedded::SetSyncsRestoredHook(before);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(onThisThread);
  EXPECT_EQ(readMeanwhile, (std::vector<std::string>{"7", "seven"}));
  EXPECT_EQ(FirstRow(db, "SELECT id, txt, n FROM made"), (std::vector<std::string>{"7", "seven", "3"}));
}

// The server checks at its start that the crypto library's allocations can be counted,
// counting them through an allocator of its own for a moment: another thread's first
// allocations through that library at that moment made the check fail and the server
// refuse to start ("Incompatible OpenSSL version"). The start now succeeds every time.
TEST(LocalDbProcesses, TheServerStartsWhileAnotherThreadUsesTheCryptoLibrary) {
  for (int run = 0; run < 5; ++run) {
    SCOPED_TRACE(run);
    kxtest::TempDir dir("kx-localdb-crypto");
    Child child({"crypto", dir.Path() + "/db"});
    EXPECT_EQ(child.Line(), "ok") << kxtest::TempDir::Read(dir.Path() + "/db/server.log");
  }
}

// Starting the server leaves the process's umask as it was: the files the program makes
// afterwards are not group-writable.
TEST(LocalDbProcesses, TheServerKeepsTheProcessUmask) {
  kxtest::TempDir dir("kx-localdb-umask");
  Child child({"umask", dir.Path() + "/db"});
  EXPECT_EQ(child.Line(), "022 644 755");
}

// A configuration file of a MariaDB server on the machine, found through MYSQL_HOME or the
// user's ~/.my.cnf, changes nothing: the embedded server reads no configuration file.
TEST(LocalDbProcesses, TheServerReadsNoConfigurationFileOfTheMachine) {
  kxtest::TempDir dir("kx-localdb-mycnf");
  const std::string hostile =
      "[server]\nsql_mode=ANSI_QUOTES\n[embedded]\nsql_mode=ANSI_QUOTES\n[mysqld]\nsql_mode=ANSI_QUOTES\n";
  dir.Write("home/.my.cnf", hostile);
  dir.Write("mysqlhome/my.cnf", hostile);
  Child child({"setting", dir.Path() + "/db"},
              {"HOME=" + dir.Path() + "/home", "MYSQL_HOME=" + dir.Path() + "/mysqlhome"});
  const std::string line = child.Line();
  EXPECT_EQ(line.find("ANSI_QUOTES"), std::string::npos) << line;
  EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
}
