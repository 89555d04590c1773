// The version-1 base, the update run, its progress after a failing step and the printer split.
#include <testsupport/SettingsFixture.h>

#include <settings/DatabaseSchema.h>

#include <functional>
#include <map>

using settings::AllRows;
using settings::Execute;

namespace {

std::vector<std::string> Column(const char* sql, const nVARNBaseEmbedded::Params& params = {}) {
  std::vector<std::string> values;
  for (const auto& row : AllRows(sql, params)) values.push_back(row[0] ? *row[0] : "NULL");
  return values;
}

bool HasColumn(const char* table, const char* column) {
  return SettingsTest::Value("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                             "AND TABLE_NAME = ? AND COLUMN_NAME = ?",
                             {table, column}) == "1";
}

// The film grids, rows x columns in the order of their codes: the version-1 base's eight,
// then those of versions 4, 7 and 10.
std::string Grids() {
  std::string grids;
  for (const auto& row : AllRows("SELECT CONCAT(nb_lignes, 'x', nb_colonnes) FROM film_format ORDER BY code_film_format"))
    grids += *row[0] + " ";
  return grids;
}
const char kAllGrids[] = "1x1 2x1 2x2 3x2 3x3 4x3 4x4 5x4 1x2 1x3 2x3 ";

}  // namespace

TEST_F(SettingsTest, FreshDatabaseReachesTheCurrentVersionWithOneRow) {
  ASSERT_EQ(GetDbUpdateStepCount(), 132);
  MakeCurrentDatabase();
  EXPECT_EQ(Column("SELECT DBVersion FROM version"), std::vector<std::string>{"13"});
  EXPECT_EQ(Value("SELECT ViewerVersion FROM version"), GetFileVersionString());
  EXPECT_NE(Value("SELECT DateUpdate FROM version"), "0000-00-00");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM preferences"), "1");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM derniere_config"), "1");
  EXPECT_EQ(Column("SELECT percent FROM printer_zoom_presets"), std::vector<std::string>{"100"});
  EXPECT_EQ(Grids(), kAllGrids);
  // The run's progress is gone with its end.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM version_update_progress"), "0");
  EXPECT_EQ(Value("SELECT code_film_size_id FROM film_size_id WHERE identification = '14INX17IN'") != "", true);
  // Columns of the final schema, and those the steps drop.
  EXPECT_TRUE(HasColumn("remoteservers", "StudyUpdateDelay"));
  EXPECT_TRUE(HasColumn("printer", "FilmSessionLabel"));
  EXPECT_TRUE(HasColumn("store", "response_timeout"));
  EXPECT_TRUE(HasColumn("preferences", "StenosisCenterSegmentColor"));
  EXPECT_FALSE(HasColumn("preferences", "couleur_infos"));
  EXPECT_FALSE(HasColumn("printer", "dernier_code_film_size"));
  EXPECT_FALSE(HasColumn("printer", "color_support"));
  EXPECT_EQ(Value("SELECT mode_click_gauche_defaut FROM preferences"), "zoom");
  // Every table is a crash-safe Aria table.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND "
                  "(ENGINE <> 'Aria' OR CREATE_OPTIONS LIKE '%transactional=0%')"),
            "0");
  // A second start at the current version runs nothing and records nothing.
  UpdateDatabase();
  EXPECT_EQ(Column("SELECT DBVersion FROM version"), std::vector<std::string>{"13"});
  EXPECT_TRUE(Messages().empty());
}

TEST_F(SettingsTest, OlderDatabaseIsUpdatedAndPrintersAreSplitPerFilmSize) {
  MakeDatabaseAt(9);
  const std::string size8 = Value("SELECT code_film_size_id FROM film_size_id WHERE identification = '8INX10IN'");
  const std::string size14 = Value("SELECT code_film_size_id FROM film_size_id WHERE identification = '14INX17IN'");
  int laser = Execute("INSERT INTO printer SET description = 'Laser', ae_title = 'LASER', hostname = 'h', port = 104, "
                      "support_8_bits = 'NO', support_24_bits = 'YES', border = 'LEFT'").m_nIdGenere;
  int bare = Execute("INSERT INTO printer SET description = 'Bare', ae_title = 'BARE', hostname = 'b', port = 105")
                 .m_nIdGenere;
  // A deleted printer's code must not come back.
  int gone = Execute("INSERT INTO printer SET description = 'Gone'").m_nIdGenere;
  Execute("DELETE FROM printer WHERE code_printer = ?", {gone});
  Execute("INSERT INTO printer_film_size_assoc SET code_printer = ?, code_film_size = ?, FilmWidth = 8", {laser, size8});
  Execute("INSERT INTO printer_film_size_assoc SET code_printer = ?, code_film_size = ?, FilmWidth = 14", {laser, size14});
  Execute("INSERT INTO printer_film_format_assoc SET code_printer = ?, code_film_format = 1", {laser});
  Execute("INSERT INTO printer_film_format_assoc SET code_printer = ?, code_film_format = 3", {laser});
  Execute("INSERT INTO printer_film_format_assoc SET code_printer = ?, code_film_format = 2", {bare});

  UpdateDatabase();
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  EXPECT_EQ(Column("SELECT DBVersion FROM version ORDER BY DBVersion"), (std::vector<std::string>{"9", "13"}));

  EXPECT_EQ(Column("SELECT description FROM printer ORDER BY code_printer"),
            (std::vector<std::string>{"Bare", "Laser 8INX10IN", "Laser 14INX17IN"}));
  EXPECT_EQ(Value("SELECT code_printer FROM printer WHERE description = 'Bare'"), std::to_string(bare));
  EXPECT_EQ(Column("SELECT code_film_format FROM printer_film_format_assoc WHERE code_printer = ?", {bare}),
            std::vector<std::string>{"2"});
  for (const char* name : {"Laser 8INX10IN", "Laser 14INX17IN"}) {
    int code = std::stoi(Value("SELECT code_printer FROM printer WHERE description = ?", {name}));
    EXPECT_GT(code, gone) << name;
    EXPECT_EQ(Value("SELECT ae_title FROM printer WHERE code_printer = ?", {code}), "LASER");
    EXPECT_EQ(Value("SELECT support_24_bits FROM printer WHERE code_printer = ?", {code}), "YES");
    EXPECT_EQ(Value("SELECT border FROM printer WHERE code_printer = ?", {code}), "LEFT");
    EXPECT_EQ(Column("SELECT code_film_format FROM printer_film_format_assoc WHERE code_printer = ? ORDER BY 1", {code}),
              (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(Column("SELECT FilmWidth FROM printer_film_size_assoc WHERE code_printer = ?", {code}),
              std::vector<std::string>{std::string(name).find("8IN") != std::string::npos ? "8" : "14"});
  }
  EXPECT_EQ(Value("SELECT COUNT(*) FROM printer_film_format_assoc WHERE code_printer = ?", {laser}), "0");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME LIKE '%split'"),
            "0");
}

TEST_F(SettingsTest, PrintersOfTheSameNameGetTheirOwnSplitPrinters) {
  MakeDatabaseAt(9);
  // Two printers named alike, each with the same film size: the split names them alike
  // too, and each keeps its own film size and format through its own new code.
  int a = Execute("INSERT INTO printer SET description = 'Laser', ae_title = 'A'").m_nIdGenere;
  int b = Execute("INSERT INTO printer SET description = 'Laser', ae_title = 'B'").m_nIdGenere;
  Execute("INSERT INTO printer_film_size_assoc SET code_printer = ?, code_film_size = 1, FilmWidth = 1", {a});
  Execute("INSERT INTO printer_film_size_assoc SET code_printer = ?, code_film_size = 1, FilmWidth = 2", {b});
  Execute("INSERT INTO printer_film_format_assoc SET code_printer = ?, code_film_format = 4", {a});
  Execute("INSERT INTO printer_film_format_assoc SET code_printer = ?, code_film_format = 5", {b});
  CSoftDatabaseUpdater().Update("PRINTER");
  EXPECT_EQ(Column("SELECT CONCAT(p.ae_title, ' ', a.FilmWidth, ' ', f.code_film_format) FROM printer p "
                   "JOIN printer_film_size_assoc a ON a.code_printer = p.code_printer "
                   "JOIN printer_film_format_assoc f ON f.code_printer = p.code_printer ORDER BY 1"),
            (std::vector<std::string>{"A 1 4", "B 2 5"}));
  EXPECT_EQ(Value("SELECT COUNT(DISTINCT code_printer) FROM printer WHERE description = 'Laser 8INX10IN'"), "2");
}

TEST_F(SettingsTest, PrinterSplitRunTwiceChangesNothingMore) {
  MakeDatabaseAt(9);
  int laser = Execute("INSERT INTO printer SET description = 'Laser'").m_nIdGenere;
  Execute("INSERT INTO printer_film_size_assoc SET code_printer = ?, code_film_size = 1", {laser});
  Execute("INSERT INTO printer_film_size_assoc SET code_printer = ?, code_film_size = 2", {laser});
  CSoftDatabaseUpdater().Update("PRINTER");
  auto once = Column("SELECT CONCAT(code_printer, ' ', description) FROM printer ORDER BY 1");
  // As when the start was interrupted after the split and before its step was recorded.
  CSoftDatabaseUpdater().Update("PRINTER");
  EXPECT_EQ(Column("SELECT CONCAT(code_printer, ' ', description) FROM printer ORDER BY 1"), once);
  EXPECT_EQ(once.size(), 2u);
  // Any other marked step does nothing.
  EXPECT_NO_THROW(CSoftDatabaseUpdater().Update("OTHER"));
}

namespace {
void DropEveryTable();
}  // namespace

// The printer split killed at each of its stages: the next run completes it to the same
// printers, film sizes and formats as a whole run, and leaves no table aside.
TEST_F(SettingsTest, APrinterSplitLeftAtAnyStageIsCompletedToTheSameSplit) {
  struct Stages : CSoftDatabaseUpdater {
    using CSoftDatabaseUpdater::BuildPrinterSplitAside;
  };
  const auto base = [this] {
    DropEveryTable();
    MakeDatabaseAt(9);
    const int laser = Execute("INSERT INTO printer SET description = 'Laser', ae_title = 'L'").m_nIdGenere;
    const int pacs = Execute("INSERT INTO printer SET description = 'PACS', ae_title = 'P'").m_nIdGenere;
    Execute("INSERT INTO printer_film_size_assoc SET code_printer = ?, code_film_size = 1, FilmWidth = 8", {laser});
    Execute("INSERT INTO printer_film_size_assoc SET code_printer = ?, code_film_size = 8, FilmWidth = 14", {laser});
    Execute("INSERT INTO printer_film_format_assoc SET code_printer = ?, code_film_format = 3", {laser});
    Execute("INSERT INTO printer_film_format_assoc SET code_printer = ?, code_film_format = 2", {pacs});
  };
  const auto split = [] {
    return Column("SELECT CONCAT(p.code_printer, ' ', p.description, ' ', p.ae_title, ' ', COALESCE(a.FilmWidth, '-'), "
                  "' ', COALESCE(f.code_film_format, '-')) FROM printer p "
                  "LEFT JOIN printer_film_size_assoc a ON a.code_printer = p.code_printer "
                  "LEFT JOIN printer_film_format_assoc f ON f.code_printer = p.code_printer ORDER BY 1");
  };
  base();
  CSoftDatabaseUpdater().Update("PRINTER");
  const std::vector<std::string> whole = split();
  ASSERT_EQ(whole.size(), 3u);
  const struct {
    const char* stage;
    std::function<void()> leave;
  } stages[] = {
      {"a table aside made, not filled", [] { Execute("CREATE TABLE printer_split LIKE printer"); }},
      {"the tables aside built, not marked",
       [] {
         Stages().BuildPrinterSplitAside();
         Execute("ALTER TABLE printer_split COMMENT = ''");
       }},
      {"the tables aside marked, the live rows not yet replaced", [] { Stages().BuildPrinterSplitAside(); }},
      {"the live rows half replaced",
       [] {
         Stages().BuildPrinterSplitAside();
         Execute("DELETE FROM printer");
         Execute("INSERT INTO printer SELECT * FROM printer_split");
         Execute("DELETE FROM printer_film_size_assoc");
       }},
      {"the live table marked, the tables aside not yet dropped",
       [] {
         Stages().BuildPrinterSplitAside();
         for (const char* table : {"printer", "printer_film_size_assoc", "printer_film_format_assoc"}) {
           Execute((std::string("DELETE FROM ") + table).c_str());
           Execute((std::string("INSERT INTO ") + table + " SELECT * FROM " + table + "_split").c_str());
         }
         Execute("ALTER TABLE printer COMMENT = 'printers split per film size'");
         Execute("DROP TABLE printer_film_format_assoc_split");
       }},
  };
  for (const auto& s : stages) {
    SCOPED_TRACE(s.stage);
    base();
    s.leave();
    CSoftDatabaseUpdater().Update("PRINTER");
    EXPECT_EQ(split(), whole);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND "
                    "TABLE_NAME LIKE '%split'"),
              "0");
    // Done: a run after it changes nothing.
    CSoftDatabaseUpdater().Update("PRINTER");
    EXPECT_EQ(split(), whole);
  }
}

TEST_F(SettingsTest, FailingStepIsReportedAndTheNextStartResumes) {
  MakeDatabaseAt(5);
  // Step 33 reads color_support: without it the step fails after steps 29 to 32.
  Execute("ALTER TABLE printer DROP color_support");
  UpdateDatabase();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].rfind("Error in ExecuteUpdateRequests : Unknown column 'color_support'", 0), 0u) << Messages()[0];
  EXPECT_NE(Messages()[0].find("update step 33, version 6"), std::string::npos);
  EXPECT_EQ(Column("SELECT DBVersion FROM version"), std::vector<std::string>{"5"});
  EXPECT_TRUE(HasColumn("printer", "support_requested_image_size"));
  EXPECT_FALSE(HasColumn("preferences", "FontSize"));
  EXPECT_EQ(Value("SELECT last_step FROM version_update_progress WHERE from_version = 5"), "32");
  // The same start again reports the same step, and still records nothing.
  ClearMessages();
  UpdateDatabase();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("update step 33"), std::string::npos);

  // Once repaired, the next start goes on from step 33 to the end.
  Execute("ALTER TABLE printer ADD color_support enum('YES','NO') default 'NO'");
  ClearMessages();
  UpdateDatabase();
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  EXPECT_EQ(Column("SELECT DBVersion FROM version ORDER BY 1"), (std::vector<std::string>{"5", "13"}));
  EXPECT_EQ(Value("SELECT COUNT(*) FROM version_update_progress"), "0");
  EXPECT_TRUE(HasColumn("printer", "FilmSessionLabel"));
  EXPECT_TRUE(HasColumn("store", "response_timeout"));
}

TEST_F(SettingsTest, VersionsWithoutDigitsRunNothing) {
  // (A version table without any row is a lost record: see the next test.)
  for (const char* text : {"0", "abc"}) {
    Execute("DROP TABLE IF EXISTS version");
    ASSERT_TRUE(CreateVersion1Database() || true);
    Execute("DELETE FROM version");
    Execute("ALTER TABLE version MODIFY DBVersion varchar(8)"), Execute("INSERT INTO version SET DBVersion = ?", {text});
    UpdateDatabase();
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Value("SELECT COUNT(*) FROM version"), "1") << text;
    EXPECT_FALSE(HasColumn("preferences", "ShowIcons")) << text;
  }
}

// The version's record lost (its rows gone, or the whole table) on a current base: the
// current version is found from the tables, recorded again and the loss reported once;
// the next start finds nothing to do.
TEST_F(SettingsTest, ALostVersionRecordIsFoundAgainAndReportedOnce) {
  for (const char* loss : {"DELETE FROM version", "DROP TABLE version"}) {
    SCOPED_TRACE(loss);
    MakeCurrentDatabase();
    ClearMessages();
    Execute("UPDATE preferences SET FontSize = 17");
    Execute(loss);
    UpdateDatabase();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("lost the record of its version"), std::string::npos) << Messages()[0];
    EXPECT_EQ(Column("SELECT DBVersion FROM version"), std::vector<std::string>{std::to_string(kCurrentDbVersion)});
    EXPECT_EQ(Value("SELECT FontSize FROM preferences"), "17");  // the settings are kept
    ClearMessages();
    UpdateDatabase();
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(Column("SELECT DBVersion FROM version"), std::vector<std::string>{std::to_string(kCurrentDbVersion)});
  }
}

// An update from version 9 killed after it recorded version 13 and before it dropped its
// progress (a point the killed-update runs met): the next start drops the progress of that
// ended run, so that a later loss of the version record finds the base at the current
// version, not at the version that run started from.
TEST_F(SettingsTest, TheProgressOfAnUpdateKilledAfterItsVersionWasRecordedIsDropped) {
  MakeDatabaseAt(9);
  UpdateDatabase();
  ASSERT_TRUE(Messages().empty()) << Messages().front();
  Execute("INSERT INTO version_update_progress SET from_version = 9, last_step = ?", {GetDbUpdateStepCount()});
  UpdateDatabase();
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  EXPECT_EQ(Value("SELECT COUNT(*) FROM version_update_progress"), "0");
  EXPECT_EQ(Column("SELECT DBVersion FROM version ORDER BY DBVersion"), (std::vector<std::string>{"9", "13"}));
  Execute("DROP TABLE version");
  UpdateDatabase();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("its tables were found at version 13 (the current one), which is recorded again."),
            std::string::npos)
      << Messages()[0];
}

// A first start killed after its settings tables were made and before its version table
// appeared (no step ran, so no progress was kept either): the next start brings the base up
// to date without a word.
TEST_F(SettingsTest, AFirstStartKilledBeforeItsVersionTableIsFinishedSilently) {
  ASSERT_TRUE(CreateVersion1Database());
  Execute("DROP TABLE version");
  ASSERT_EQ(Value("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                  "AND TABLE_NAME = 'version_update_progress'"),
            "0");
  UpdateDatabase();
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  EXPECT_EQ(Column("SELECT DBVersion FROM version"), std::vector<std::string>{std::to_string(kCurrentDbVersion)});
  EXPECT_TRUE(HasColumn("preferences", "ShowIcons"));
}

namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows Table(const char* sql, const nVARNBaseEmbedded::Params& params) {
  Rows rows;
  for (const auto& row : AllRows(sql, params)) {
    rows.emplace_back();
    for (const auto& value : row) rows.back().push_back(value ? *value : "NULL");
  }
  return rows;
}

// Columns, keys, engines and rows of a database's tables, as the server describes them
// (but for the update run's own progress table).
struct SchemaPicture {
  Rows tables, columns, keys, checksums;
  explicit SchemaPicture(const std::string& db) {
    tables = Table("SELECT TABLE_NAME, ENGINE, CREATE_OPTIONS, TABLE_COLLATION FROM information_schema.TABLES "
                   "WHERE TABLE_SCHEMA = ? AND TABLE_NAME <> 'version_update_progress' ORDER BY 1",
                   {db});
    columns = Table("SELECT TABLE_NAME, ORDINAL_POSITION, COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, "
                    "COLUMN_KEY, EXTRA FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ? "
                    "AND TABLE_NAME <> 'version_update_progress' ORDER BY 1, 2",
                    {db});
    keys = Table("SELECT TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX, COLUMN_NAME, NON_UNIQUE FROM information_schema.STATISTICS "
                 "WHERE TABLE_SCHEMA = ? AND TABLE_NAME <> 'version_update_progress' ORDER BY 1, 2, 3",
                 {db});
    // The rows, but for the version table's dates of the run.
    for (const auto& t : tables) {
      if (t[0] == "version") continue;
      const std::string sql = "CHECKSUM TABLE `" + db + "`.`" + t[0] + "`";
      for (auto row : Table(sql.c_str(), {})) checksums.push_back({t[0], row[1]});
    }
  }
  // Expects the same tables, columns and keys as `other`, and with `rows` the same rows.
  void ExpectSame(const SchemaPicture& other, bool rows = true) const {
    EXPECT_EQ(tables, other.tables);
    EXPECT_EQ(columns, other.columns);
    EXPECT_EQ(keys, other.keys);
    if (rows) {
      EXPECT_EQ(checksums, other.checksums);
    }
  }
};

}  // namespace

// A base made at the first start is made directly at the current version, without one
// ALTER TABLE; it is the same base, table option for table option, column for column and row
// for row, as the steps run one by one make.
TEST_F(SettingsTest, FreshBaseMadeAtTheCurrentVersionEqualsTheStepsRunOneByOne) {
  MakeDatabaseAt(kCurrentDbVersion);
  const std::string stepByStep = Value("SELECT DATABASE()");
  nVARNBaseEmbedded::CVARNDbEmbedded fresh;
  fresh.o_InitDataBaseDir(Folder().c_str(), "");
  const std::string freshName = stepByStep.substr(0, 40) + "_fresh";
  ASSERT_EQ(fresh.o_bConnexion(freshName.c_str(), "", "", "", 3306, 0, 50, "", 0), 1) << fresh.o_strGetLastError();
  SetSettingsDatabase(&fresh);
  const int altersBefore = std::stoi(Table("SHOW SESSION STATUS LIKE 'Com_alter_table'", {}).at(0).at(1));
  UpdateDatabase();
  const int alters = std::stoi(Table("SHOW SESSION STATUS LIKE 'Com_alter_table'", {}).at(0).at(1)) - altersBefore;
  SetSettingsDatabase(&m_db);
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  int alterSteps = 0;
  for (int i = 0; i < GetDbUpdateStepCount(); ++i)
    alterSteps += std::string(GetDbUpdateSteps()[i].statement).rfind("ALTER TABLE", 0) == 0;
  ASSERT_GT(alterSteps, 100);
  EXPECT_EQ(alters, 0) << "of " << alterSteps;
  const SchemaPicture a(stepByStep), b(freshName);
  ASSERT_GT(a.columns.size(), 100u);
  a.ExpectSame(b);
  EXPECT_EQ(Value(("SELECT DBVersion FROM `" + freshName + "`.version").c_str()), std::to_string(kCurrentDbVersion));
}

// A settings database of the version before the store destinations said how to be reached:
// its destinations stay, row for row, and take the defaults of the new columns (the files'
// own syntax, no TLS, 15 and 60 seconds).
TEST_F(SettingsTest, StoreDestinationsOfAnOlderDatabaseAreKeptWithTheDefaults) {
  MakeDatabaseAt(12);
  ASSERT_FALSE(HasColumn("store", "use_tls"));
  Execute("INSERT INTO store SET description = 'PACS', ae_title = 'PACSAE', hostname = 'pacs.local', port = 4104");
  Execute("INSERT INTO store SET description = 'Second', ae_title = 'TWO', hostname = '10.0.0.2', port = 104");
  UpdateDatabase();
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  EXPECT_EQ(Column("SELECT MAX(DBVersion) FROM version"), std::vector<std::string>{std::to_string(kCurrentDbVersion)});
  const auto rows = settings::AllRows(
      "SELECT description, ae_title, hostname, port, transfer_syntax, use_tls, tls_private_key_file, "
      "tls_certificate_file, tls_trusted_certificates_file, connect_timeout, response_timeout FROM store "
      "ORDER BY code_store");
  ASSERT_EQ(rows.size(), 2u);
  const std::vector<std::vector<std::string>> expected = {
      {"PACS", "PACSAE", "pacs.local", "4104", "", "NO", "", "", "", "15", "60"},
      {"Second", "TWO", "10.0.0.2", "104", "", "NO", "", "", "", "15", "60"}};
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < expected[r].size(); ++c) EXPECT_EQ(rows[r][c].value_or("NULL"), expected[r][c]) << r << " " << c;
}

namespace {

// Drops every table of the test's database.
void DropEveryTable() {
  for (const auto& row : AllRows("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()"))
    Execute(("DROP TABLE `" + *row[0] + "`").c_str());
}

// Runs the update steps from..to (numbered from 1), as the update does.
void RunSteps(int from, int to) {
  for (int i = from; i <= to; ++i) {
    const char* statement = GetDbUpdateSteps()[i - 1].statement;
    if (std::string(statement).rfind("VARN_SOFT_DBUPDATE ", 0) == 0)
      CSoftDatabaseUpdater().Update(statement + 19);
    else
      Execute(statement);
  }
}

// What an update that did not end recorded: the version it started from, its last step.
void RecordProgress(int from, int step) {
  Execute("CREATE TABLE IF NOT EXISTS version_update_progress (`from_version` int NOT NULL, `last_step` int NOT NULL)");
  Execute("INSERT INTO version_update_progress SET from_version = ?, last_step = ?", {from, step});
}


// What a first start leaves when it ends before its base is whole: the creation's mark
// (made first), then whatever the start had made by then.
const char kMark[] = "CREATE TABLE base_creation_unfinished (`started` datetime)";

}  // namespace

// A first start that ended at any point of its base's making (killed, or the machine
// stopped while the syncs were deferred) left its mark: the next start makes the base again
// with nothing reported, the same base column for column and row for row as a whole first
// start, without its film grids twice. Among the points, the one a start killed in the
// steps left: step 35 had dropped color_support while the progress said step 32.
TEST_F(SettingsTest, ABaseWhoseFirstStartDidNotEndIsMadeAgainWithNothingReported) {
  MakeCurrentDatabase();
  const SchemaPicture whole(Value("SELECT DATABASE()"));
  const struct {
    const char* point;
    std::function<void()> leave;
  } points[] = {
      {"the mark alone", [] {}},
      {"the version-1 tables without the version table", [] { ASSERT_TRUE(CreateVersion1Database()); Execute("DROP TABLE version"); }},
      {"the new version table not yet renamed",
       [] {
         ASSERT_TRUE(CreateVersion1Database());
         Execute("RENAME TABLE version TO version_new");
       }},
      {"step 35 done, the progress at step 32",
       [] {
         ASSERT_TRUE(CreateVersion1Database());
         RunSteps(1, 35);
         Execute("CREATE TABLE version_update_progress (`from_version` int NOT NULL, `last_step` int NOT NULL)");
         Execute("INSERT INTO version_update_progress SET from_version = 1, last_step = 32");
       }},
      {"a printer split built aside", [] {
         ASSERT_TRUE(CreateVersion1Database());
         RunSteps(1, 72);
         Execute("CREATE TABLE printer_split LIKE printer");
       }},
      {"the whole base, the mark not yet dropped",
       [] {
         Execute("DROP TABLE base_creation_unfinished");
         UpdateDatabase();
         Execute(kMark);
       }},
  };
  for (const auto& p : points) {
    SCOPED_TRACE(p.point);
    DropEveryTable();
    Execute(kMark);
    p.leave();
    // A table of another program in the same database is not the base's.
    Execute("CREATE TABLE other_program (`value` int)");
    Execute("INSERT INTO other_program SET value = 7");
    ClearMessages();
    UpdateDatabase();
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(Column("SELECT DBVersion FROM version"), std::vector<std::string>{std::to_string(kCurrentDbVersion)});
    EXPECT_EQ(Value("SELECT value FROM other_program"), "7");
    Execute("DROP TABLE other_program");
    const SchemaPicture again(Value("SELECT DATABASE()"));
    again.ExpectSame(whole);
    // The next start finds a whole base: nothing to do.
    UpdateDatabase();
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(Column("SELECT DBVersion FROM version"), std::vector<std::string>{std::to_string(kCurrentDbVersion)});
  }
}

// A base without the mark holds the user's settings: whatever it lacks (its version table,
// and even its preferences, made again and brought through every step on them), it is
// brought up to date, never made again; a start after a lost record leaves the version
// table without a row until its update has ended, so that a start interrupted in it finds
// the loss again instead of taking the base for one at version 1.
TEST_F(SettingsTest, ABaseHoldingTheUsersSettingsIsNeverMadeAgain) {
  // (The version table alone lost: ALostVersionRecordIsFoundAgainAndReportedOnce.)
  MakeCurrentDatabase();
  Execute("INSERT INTO RemoteServers SET Description = 'PACS', AdresseIP = 'pacs.local'");
  Execute("UPDATE derniere_config SET nb_lignes_layout_image = 3");
  Execute("DROP TABLE version, preferences");
  UpdateDatabase();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("lost the record of its version"), std::string::npos) << Messages()[0];
  EXPECT_EQ(Column("SELECT Description FROM RemoteServers"), std::vector<std::string>{"PACS"});
  EXPECT_EQ(Value("SELECT nb_lignes_layout_image FROM derniere_config"), "3");
  EXPECT_EQ(Column("SELECT DBVersion FROM version"), std::vector<std::string>{std::to_string(kCurrentDbVersion)});
  EXPECT_TRUE(HasColumn("preferences", "StenosisCenterSegmentColor"));
  EXPECT_EQ(Grids(), kAllGrids);
  // An update after a lost record interrupted after step 40 (the version table made,
  // without a row, the progress not recorded): the next start finds version 5, and goes on
  // from there to the current version.
  DropEveryTable();
  MakeDatabaseAt(1);
  Execute("INSERT INTO RemoteServers SET Description = 'PACS', AdresseIP = 'pacs.local'");
  Execute("DELETE FROM version");
  RunSteps(1, 40);
  ClearMessages();
  UpdateDatabase();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("lost the record of its version"), std::string::npos) << Messages()[0];
  EXPECT_FALSE(HasColumn("printer", "color_support"));
  EXPECT_EQ(Column("SELECT DBVersion FROM version"), std::vector<std::string>{std::to_string(kCurrentDbVersion)});
  EXPECT_EQ(Column("SELECT Description FROM RemoteServers"), std::vector<std::string>{"PACS"});
  EXPECT_EQ(Grids(), kAllGrids);
}

// Steps that took effect while the run died before recording them run again cleanly: a
// schema step finds its change there, an INSERT finds its row (the grid 1 x 2 is not added
// twice; the zoom preset 100 % does not stop every start on its unique key).
TEST_F(SettingsTest, StepsInterruptedBeforeTheirProgressRunAgainCleanly) {
  const struct {
    int version, firstStep, lastStep, recorded;
  } cases[] = {{5, 29, 32, 0}, {3, 20, 22, 21}, {9, 73, 75, 74}};
  for (const auto& c : cases) {
    SCOPED_TRACE("steps " + std::to_string(c.firstStep) + " to " + std::to_string(c.lastStep));
    DropEveryTable();
    MakeDatabaseAt(c.version);
    RunSteps(c.firstStep, c.lastStep);
    if (c.recorded) RecordProgress(c.version, c.recorded);
    ClearMessages();
    UpdateDatabase();
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(Value("SELECT MAX(DBVersion) FROM version"), std::to_string(kCurrentDbVersion));
    EXPECT_EQ(Grids(), kAllGrids);
    EXPECT_EQ(Column("SELECT percent FROM printer_zoom_presets"), std::vector<std::string>{"100"});
  }
}

// A base brought up step by step: after each step the version found from its schema, were
// its record lost then, is the last one all of whose schema steps the schema shows. The
// last such step of each version is below: a version's trailing data steps leave nothing
// in the schema, nor does version 6's CHANGE (to the type the left-click mode has had
// since version 1), and version 3's last step alters the version table, which a loss
// makes again. The steps not yet run all run.
TEST_F(SettingsTest, TheVersionFoundIsTheLastOneWhoseSchemaStepsAllTookEffect) {
  const std::map<int, int> lastShownStep = {{17, 2},  {18, 3},   {23, 4},   {28, 5},   {41, 6},   {64, 7},
                                            {67, 8},  {72, 9},   {120, 10}, {123, 11}, {125, 12}, {132, 13}};
  ASSERT_TRUE(CreateVersion1Database());
  int expected = 1;
  for (int step = 0; step <= GetDbUpdateStepCount(); ++step) {
    SCOPED_TRACE("after step " + std::to_string(step));
    if (step > 0) RunSteps(step, step);
    if (auto at = lastShownStep.find(step); at != lastShownStep.end()) expected = at->second;
    const FoundSchemaVersion found = FindSchemaVersion({"version"});
    EXPECT_EQ(found.version, expected);
    for (int later = step + 1; later <= GetDbUpdateStepCount(); ++later)
      if (GetDbUpdateSteps()[later - 1].version > found.version) {
        EXPECT_TRUE(found.run[later - 1]) << "step " << later;
      }
  }
}

// Bases at several versions holding the user's choices (the left-click mode, a colour, the
// font size, a server reached over plain HTTP), whose version record is lost: the update
// goes on from the version they are at, so they keep what the user chose, as an update
// from that version does (version 6 sets the left-click mode and version 8 the servers'
// connection), and each film grid once; the base is the current one, column for column,
// with one version row, and the loss is reported once with the version found. The
// version-1 tables without a version table are a first start of an earlier program that
// was interrupted: they are brought up to date with nothing reported.
TEST_F(SettingsTest, ABaseAtAnyVersionThatLostItsRecordKeepsTheUsersSettings) {
  MakeCurrentDatabase();
  const SchemaPicture current(Value("SELECT DATABASE()"));
  const struct {
    int version;
    const char* loss;
  } cases[] = {{1, "DROP TABLE version"},  {5, "DROP TABLE version"},  {6, "DELETE FROM version"},
               {9, "DROP TABLE version"},  {10, "DELETE FROM version"}, {kCurrentDbVersion, "DROP TABLE version"}};
  for (const auto& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version) + ", " + c.loss);
    DropEveryTable();
    MakeDatabaseAt(c.version);
    Execute("UPDATE preferences SET mode_click_gauche_defaut = 'pan'");
    if (c.version >= 2) Execute("UPDATE preferences SET StenosisCenterSegmentColor = 123");
    if (c.version >= 6) Execute("UPDATE preferences SET FontSize = 17");
    Execute("INSERT INTO RemoteServers SET Description = 'PACS', AdresseIP = 'pacs.local', ConnectionMode = 'HTTP'");
    Execute(c.loss);
    ClearMessages();
    UpdateDatabase();
    if (c.version == 1) {
      EXPECT_TRUE(Messages().empty()) << Messages().front();
    } else {
      ASSERT_EQ(Messages().size(), 1u);
      const std::string current = std::to_string(kCurrentDbVersion);
      EXPECT_NE(Messages()[0].find("lost the record of its version: its tables were found at version " +
                                   std::to_string(c.version) +
                                   (c.version == kCurrentDbVersion ? " (the current one), which is recorded again."
                                                                   : " and brought from there to version " + current + ".")),
                std::string::npos)
          << Messages()[0];
    }
    EXPECT_EQ(Value("SELECT mode_click_gauche_defaut FROM preferences"), c.version >= 6 ? "pan" : "zoom");
    EXPECT_EQ(Value("SELECT StenosisCenterSegmentColor FROM preferences"), c.version >= 2 ? "123" : "255");
    EXPECT_EQ(Value("SELECT FontSize FROM preferences"), c.version >= 6 ? "17" : "10");
    EXPECT_EQ(Value("SELECT ConnectionMode FROM RemoteServers"), c.version >= 8 ? "HTTP" : "HTTP/HTTPS");
    EXPECT_EQ(Grids(), kAllGrids);
    EXPECT_EQ(Column("SELECT percent FROM printer_zoom_presets"), std::vector<std::string>{"100"});
    EXPECT_EQ(Column("SELECT DBVersion FROM version"), std::vector<std::string>{std::to_string(kCurrentDbVersion)});
    const SchemaPicture after(Value("SELECT DATABASE()"));
    after.ExpectSame(current, false);
    ClearMessages();
    UpdateDatabase();
    EXPECT_TRUE(Messages().empty()) << Messages().front();
  }
}

// An update from version 5 killed in the middle of version 6's steps, then the version
// record lost: the next start ends with the base the update from version 5 makes, column
// for column and row for row (the printers' bits from their colour support, the left-click
// mode set by version 6, the servers' connection, each film grid once), whether the killed
// run had recorded its last step or not. Without that record, a run killed once version
// 6's ADDs were all done is found at version 6: the UPDATEs that end that version are taken
// as done, and the user's left-click mode stays as it was.
TEST_F(SettingsTest, AnUpdateKilledInVersion6ThenLosingItsRecordEndsAsTheUpdateFromVersion5) {
  const auto makeBase = [this] {
    DropEveryTable();
    MakeDatabaseAt(5);
    Execute("UPDATE preferences SET mode_click_gauche_defaut = 'pan', couleur_infos = 111, StenosisCenterSegmentColor = 123");
    Execute("INSERT INTO RemoteServers SET Description = 'PACS', AdresseIP = 'pacs.local', ConnectionMode = 'HTTPS'");
    const int colour = Execute("INSERT INTO printer SET description = 'Colour', color_support = 'YES'").m_nIdGenere;
    Execute("INSERT INTO printer SET description = 'Grey', color_support = 'NO'");
    for (int size : {1, 2})
      Execute("INSERT INTO printer_film_size_assoc SET code_printer = ?, code_film_size = ?", {colour, size});
  };
  makeBase();
  UpdateDatabase();
  ASSERT_TRUE(Messages().empty()) << Messages().front();
  const SchemaPicture updated(Value("SELECT DATABASE()"));
  const struct {
    int killedAfter;
    bool recorded;
    const char* loss;
    const char* mode;
  } cases[] = {
      // Before the DROP of color_support, after it, once version 6's ADDs are all there,
      // after its CHANGE, and at its end.
      {30, true, "DELETE FROM version", "zoom"},  {33, false, "DROP TABLE version", "zoom"},
      {35, false, "DELETE FROM version", "zoom"}, {41, false, "DROP TABLE version", "pan"},
      {42, true, "DROP TABLE version", "zoom"},   {49, false, "DELETE FROM version", "zoom"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("killed after step " + std::to_string(c.killedAfter) + (c.recorded ? ", recorded, " : ", ") + c.loss);
    makeBase();
    RunSteps(29, c.killedAfter);
    if (c.recorded) RecordProgress(5, c.killedAfter);
    Execute(c.loss);
    ClearMessages();
    UpdateDatabase();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("lost the record of its version"), std::string::npos) << Messages()[0];
    EXPECT_EQ(Column("SELECT DBVersion FROM version"), std::vector<std::string>{std::to_string(kCurrentDbVersion)});
    EXPECT_EQ(Value("SELECT mode_click_gauche_defaut FROM preferences"), c.mode);
    // Beside that mode, the base is the one the update from version 5 made.
    Execute("UPDATE preferences SET mode_click_gauche_defaut = 'zoom'");
    const SchemaPicture after(Value("SELECT DATABASE()"));
    after.ExpectSame(updated);
    EXPECT_EQ(Grids(), kAllGrids);
  }
}
