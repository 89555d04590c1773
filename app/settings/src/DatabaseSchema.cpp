// The version-1 base, the update steps and the update run with its per-step progress.
#include <settings/DatabaseSchema.h>

#include <settings/DbAccess.h>

#include <win32/diagnostics.h>
#include <win32/files.h>
#include <win32/messagebox.h>
#include <win32/version.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

using nVARNBaseEmbedded::CQueryException;
using nVARNBaseEmbedded::Params;
using settings::AllRows;
using settings::Execute;
using settings::FirstRow;

namespace {

const DbUpdateStep kSteps[] = {
#include "DbUpdateSteps.inc"
};

constexpr const char kMark[] = "VARN_SOFT_DBUPDATE ";

// The version-1 tables, created in this order; `version` comes last so that a base made
// only in part is made again at the next start.
const char* const kVersion1Tables[] = {
    "CREATE TABLE IF NOT EXISTS `preferences` ("
    "`mode_click_gauche_defaut` enum('zoom','pan','stack','distances','fenetrage') NOT NULL default 'zoom', "
    "`Language` varchar(32) default 'English', "
    "`UseBrightnessForSelection` enum('YES','NO') default 'YES', `ShowTreebar` enum('YES','NO') default 'YES', "
    "`LaunchCineAtStart` enum('YES','NO') default 'YES', "
    "`couleur_infos` int(11) default '13158600', `couleur_overlays` int(11) default '33023', "
    "`couleur_annotations` int(11) default '65280', `SelectedImageFrameColor` int(11) default '16744448', "
    "`SlicesColor` int(11) default '65280', `SelectedSliceColor` int(11) default '255')",
    "CREATE TABLE IF NOT EXISTS `derniere_config` ("
    "`nb_lignes_layout_image` int(10) default '1', `nb_colonnes_layout_image` int(10) default '1', "
    "`nb_lignes_layout_serie` int(10) default '1', `nb_colonnes_layout_serie` int(10) default '1', "
    "`PositionXFilmComposeur` int(10) default '0', `PositionYFilmComposeur` int(10) default '0', "
    "`resolution_jpg` int(10) default '100', `keep_film` enum('YES','NO') default 'NO', "
    "`draw_infos` int(10) default '1', `dernier_code_printer` int(10) default '0', "
    "`dernier_type_imprimante` enum('DICOM','Windows') default 'DICOM')",
    "CREATE TABLE IF NOT EXISTS `RemoteServers` ("
    "`CodeRemoteServer` int(10) unsigned NOT NULL auto_increment, `Description` varchar(128) NOT NULL default '', "
    "`AdresseIP` varchar(255) NOT NULL default '', `Login` varchar(128) default '', `Password` varchar(512) default '', "
    "`ConnectionMode` enum('HTTP','HTTPS','UNC','FTP','Local') default 'HTTP', "
    "`UseApacheAuth` enum('YES','NO') default 'NO', `NeedToLoadAllSeries` enum('YES','NO') default 'NO', "
    "`UNCDownloadType` varchar(32) default 'ImagesNatives', `SeuilImagesNatives` int(10) default '1000', "
    "`MaxDownloadThreads` int(10) default '2', PRIMARY KEY (`CodeRemoteServer`))",
    "CREATE TABLE IF NOT EXISTS `gateway` (`code_gateway` int(10) unsigned NOT NULL auto_increment, "
    "`description` varchar(128) default '', `hostname` varchar(255) default '', PRIMARY KEY (`code_gateway`))",
    "CREATE TABLE IF NOT EXISTS `store` (`code_store` int(10) unsigned NOT NULL auto_increment, "
    "`description` varchar(128) default '', `ae_title` varchar(16) default '', `hostname` varchar(255) default '', "
    "`port` int(10) default '104', PRIMARY KEY (`code_store`))",
    "CREATE TABLE IF NOT EXISTS `printer` (`code_printer` int(10) unsigned NOT NULL auto_increment, "
    "`description` varchar(128) default '', `ae_title` varchar(16) default '', `hostname` varchar(255) default '', "
    "`port` int(10) default '104', `dpi` int(10) default '300', `color_support` enum('YES','NO') default 'NO', "
    "`dernier_code_film_size` int(10) default '0', PRIMARY KEY (`code_printer`))",
    "CREATE TABLE IF NOT EXISTS `printer_film_size_assoc` (`code_assoc` int(10) unsigned NOT NULL auto_increment, "
    "`code_printer` int(10) unsigned NOT NULL, `code_film_size` int(10) unsigned NOT NULL, PRIMARY KEY (`code_assoc`))",
    "CREATE TABLE IF NOT EXISTS `printer_film_format_assoc` (`code_printer` int(10) unsigned NOT NULL, "
    "`code_film_format` int(10) unsigned NOT NULL)",
    "CREATE TABLE IF NOT EXISTS `film_format` (`code_film_format` int(10) unsigned NOT NULL auto_increment, "
    "`nb_lignes` int(10) unsigned NOT NULL, `nb_colonnes` int(10) unsigned NOT NULL, PRIMARY KEY (`code_film_format`))",
    "CREATE TABLE IF NOT EXISTS `film_size_id` (`code_film_size_id` int(10) unsigned NOT NULL auto_increment, "
    "`identification` varchar(32) NOT NULL, `largeur` int(10) default NULL, `hauteur` int(10) default NULL, "
    "PRIMARY KEY (`code_film_size_id`))",
};

// The DICOM film sizes (width and height in millimetres) and the film grids (rows,
// columns) of the delivered base.
struct FilmSize {
  const char* id;
  int width, height;
};
const FilmSize kFilmSizes[] = {{"8INX10IN", 203, 254},   {"8_5INX11IN", 216, 279}, {"10INX12IN", 254, 305},
                               {"10INX14IN", 254, 356},  {"11INX14IN", 279, 356},  {"11INX17IN", 279, 432},
                               {"14INX14IN", 356, 356},  {"14INX17IN", 356, 432},  {"24CMX24CM", 240, 240},
                               {"24CMX30CM", 240, 300},  {"A4", 210, 297},         {"A3", 297, 420}};
const int kFilmFormats[][2] = {{1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 3}, {4, 3}, {4, 4}, {5, 4}};

// The tables a printer split builds aside, or keeps aside after its swap (see UpdatePrinter).
const char* const kPrinterSplitAside[] = {"printer_split", "printer_film_size_assoc_split",
                                          "printer_film_format_assoc_split", "printer_unsplit",
                                          "printer_film_size_assoc_unsplit", "printer_film_format_assoc_unsplit"};

// Present from the first statement of a first start on an empty database to the end of
// that start's update, once its base is on the disk whole: a base that has it was left by
// a first start that ended (killed, or the machine stopped) before its base was whole, and
// holds nothing of the user's.
constexpr const char kCreationMark[] = "base_creation_unfinished";
bool TableExists(const char* name) {
  return FirstRow("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?",
                  {name})
             .value_or(settings::Row{std::string("0")})[0] != "0";
}

// Progress of an update run that has not finished: the number of the last step that
// completed, kept in a table of its own until the run records its version.
const char kProgressTable[] = "CREATE TABLE IF NOT EXISTS `version_update_progress` "
                              "(`from_version` int NOT NULL, `last_step` int NOT NULL)";

int CompletedStep(int current) {
  if (!TableExists("version_update_progress")) return 0;
  auto row = FirstRow("SELECT last_step FROM version_update_progress WHERE from_version = ?", {current});
  return row ? settings::LeadingInt((*row)[0]) : 0;
}

void RecordStep(int current, int step) {
  Execute(kProgressTable);
  if (Execute("UPDATE version_update_progress SET last_step = ? WHERE from_version = ?", {step, current})
          .m_nNbLignesAffectees == 0 &&
      !FirstRow("SELECT 1 FROM version_update_progress WHERE from_version = ?", {current}))
    Execute("INSERT INTO version_update_progress SET from_version = ?, last_step = ?", {current, step});
}

// Server errors that mean a schema step already took effect (a column or table that
// exists already, or is gone already): a step interrupted after its change but before
// its progress was recorded counts as done when run again.
bool AlreadyApplied(const CQueryException& e, const char* statement) {
  if (e.m_nCode == 1060 /* duplicate column */ || e.m_nCode == 1050 /* table exists */) return true;
  // A column to drop that is gone already.
  return e.m_nCode == 1091 && std::strstr(statement, " DROP ") != nullptr;
}

// A step "ALTER TABLE <table> ADD <column> <definition>": its table and its clause from ADD
// on. Keys, indexes and constraints are not columns and are left out.
bool AddColumnStep(const char* statement, std::string& table, std::string& clause) {
  static const char kAlter[] = "ALTER TABLE ";
  if (std::strncmp(statement, kAlter, sizeof kAlter - 1) != 0) return false;
  const char* name = statement + sizeof kAlter - 1;
  const char* end = std::strchr(name, ' ');
  if (!end || end == name || std::strncmp(end, " ADD ", 5) != 0) return false;
  const char* column = end + 5;
  for (const char* word : {"INDEX", "KEY", "PRIMARY", "UNIQUE", "CONSTRAINT", "FOREIGN", "FULLTEXT", "SPATIAL", "COLUMN"}) {
    const size_t n = std::strlen(word);
    bool same = true;
    for (size_t i = 0; i < n && same; ++i)
      same = std::toupper(static_cast<unsigned char>(column[i])) == static_cast<unsigned char>(word[i]);
    if (same && (column[n] == ' ' || column[n] == '(' || column[n] == '`')) return false;
  }
  table.assign(name, end);
  clause.assign(end + 1);
  return true;
}

// The name a "CREATE TABLE [IF NOT EXISTS] `name` ..." statement makes, in lower case (the
// server keeps table names so); empty for any other statement.
std::string CreatedTable(const char* statement) {
  static const char kCreate[] = "CREATE TABLE ", kIfNotExists[] = "IF NOT EXISTS ";
  if (std::strncmp(statement, kCreate, sizeof kCreate - 1) != 0) return "";
  const char* name = statement + sizeof kCreate - 1;
  if (std::strncmp(name, kIfNotExists, sizeof kIfNotExists - 1) == 0) name += sizeof kIfNotExists - 1;
  if (*name == '`') ++name;
  std::string table;
  for (; *name && *name != '`' && *name != ' ' && *name != '('; ++name)
    table += static_cast<char>(std::tolower(static_cast<unsigned char>(*name)));
  return table;
}

// Every table the base's creation and its update steps make: the version-1 tables, those
// the steps create, the version table and its fresh copy, the update's progress, the
// printer split's tables aside and the creation mark.
const std::set<std::string>& OwnTables() {
  static const std::set<std::string> tables = [] {
    std::set<std::string> names{"version", "version_new", "version_update_progress", kCreationMark};
    for (const char* sql : kVersion1Tables) names.insert(CreatedTable(sql));
    for (const DbUpdateStep& step : kSteps)
      if (std::string name = CreatedTable(step.statement); !name.empty()) names.insert(name);
    names.insert(std::begin(kPrinterSplitAside), std::end(kPrinterSplitAside));
    return names;
  }();
  return tables;
}

// The database's tables that are among OwnTables, as the server names them.
std::vector<std::string> OwnTablesPresent() {
  std::vector<std::string> present;
  for (const auto& row : AllRows("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()")) {
    std::string lower = row[0].value_or("");
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (OwnTables().count(lower)) present.push_back(*row[0]);
  }
  return present;
}

// A first start makes its base with the mark in place and the server's syncs deferred (an
// update step that alters a table waited for several files and folders); at its end,
// whatever its outcome, the whole data folder is brought to the disk and the mark dropped:
// from then on the base may hold the user's settings and is never made again.
class FirstCreation {
 public:
  // Makes the mark first, the disk waited for, then defers the syncs.
  void Begin() {
    Execute((std::string("CREATE TABLE IF NOT EXISTS `") + kCreationMark + "` (`started` datetime)").c_str());
    m_active = true;
    m_deferred = nVARNBaseEmbedded::CVARNDbEmbedded::DeferSyncs(true);
  }
  // A base left by a first start that did not end: every table of it but the mark is
  // dropped (the mark stays, so that a start interrupted here does the same again), and
  // the base is made again as at a first start.
  void Again() {
    std::string drop;
    for (const std::string& table : OwnTablesPresent())
      if (table != kCreationMark) drop += (drop.empty() ? "DROP TABLE IF EXISTS `" : ", `") + table + "`";
    if (!drop.empty()) Execute(drop.c_str());
    Begin();
  }
  bool Active() const { return m_active; }
  ~FirstCreation() {
    if (!m_active) return;
    if (m_deferred) {
      try {
        Execute("FLUSH TABLES");
      } catch (const CQueryException&) {
        // The sync below still writes what the server has written.
      }
      if (!nVARNBaseEmbedded::CVARNDbEmbedded::DeferSyncs(false))
        KxDiagnosticAt(KxLevel::Error, "settings: the new settings database could not be brought to the disk whole\n");
    }
    // Dropped even then: the user's settings that follow must never be dropped with the base.
    try {
      Execute((std::string("DROP TABLE IF EXISTS `") + kCreationMark + "`").c_str());
    } catch (const CQueryException& e) {
      KxDiagnosticAt(KxLevel::Error, "settings: the mark of the settings database's creation stays: %s\n",
                     e.m_strMessage.c_str());
    }
  }

 private:
  bool m_active = false;
  bool m_deferred = false;
};

// The version-1 tables with their single rows, film sizes and film grids; each one made
// only when missing, filled only when empty.
void CreateVersion1Tables() {
  for (const char* sql : kVersion1Tables) Execute(sql);
  if (!FirstRow("SELECT 1 FROM preferences LIMIT 1")) Execute("INSERT INTO preferences () VALUES ()");
  if (!FirstRow("SELECT 1 FROM derniere_config LIMIT 1")) Execute("INSERT INTO derniere_config () VALUES ()");
  if (!FirstRow("SELECT 1 FROM film_size_id LIMIT 1"))
    for (const auto& size : kFilmSizes)
      Execute("INSERT INTO film_size_id SET identification = ?, largeur = ?, hauteur = ?",
              {size.id, size.width, size.height});
  if (!FirstRow("SELECT 1 FROM film_format LIMIT 1"))
    for (const auto& grid : kFilmFormats)
      Execute("INSERT INTO film_format SET nb_lignes = ?, nb_colonnes = ?", {grid[0], grid[1]});
}

const char kVersionTable[] = "(`DBVersion` int(10) NOT NULL, `ViewerVersion` varchar(32) default '')";

void ShowError(const char* where, const CQueryException& e) {
  char message[4200];
  std::snprintf(message, sizeof message, "Error in %s : %s", where, e.m_strMessage.c_str());
  MessageBoxA(nullptr, message, "", MB_OK);
}

}  // namespace

const DbUpdateStep* GetDbUpdateSteps() { return kSteps; }
int GetDbUpdateStepCount() { return static_cast<int>(sizeof kSteps / sizeof kSteps[0]); }

bool CreateVersion1Database() {
  if (TableExists("version")) return false;
  CreateVersion1Tables();
  // The version table appears with its first row in one rename: a start interrupted
  // before it never leaves a version table without a row.
  Execute("DROP TABLE IF EXISTS `version_new`");
  Execute((std::string("CREATE TABLE `version_new` ") + kVersionTable).c_str());
  Execute("INSERT INTO version_new SET DBVersion = 1, ViewerVersion = ?", {GetFileVersionString()});
  Execute("RENAME TABLE version_new TO version");
  return true;
}

void UpdateDatabase() {
  // Destroyed last: the base is on the disk and its mark gone once everything below ended.
  FirstCreation creation;
  std::string text;
  bool fresh = false;
  // The schema's version is lost: the version table is gone, or has no row, while the
  // settings tables exist. The version table then stays without a row until the repeated
  // steps are all done, so that a start interrupted in between repeats them again.
  bool lost = false, rowsLost = false;
  try {
    if (TableExists(kCreationMark))
      creation.Again();
    else if (OwnTablesPresent().empty())
      creation.Begin();
    if (creation.Active()) {
      fresh = CreateVersion1Database();
    } else if (!TableExists("version")) {
      CreateVersion1Tables();
      Execute((std::string("CREATE TABLE IF NOT EXISTS `version` ") + kVersionTable).c_str());
      lost = true;
    }
    // A damaged single-row table is reported at the opening and its lost row made again.
    settings::CheckSingleRowTables();
    auto row = FirstRow("SELECT DBVersion FROM version ORDER BY DBVersion DESC LIMIT 1");
    if (!row) {
      rowsLost = !lost;
      lost = true;
    } else if (!(*row)[0]) {
      return;
    } else {
      text = *(*row)[0];
    }
  } catch (const CQueryException& e) {
    ShowError("UpdateDatabase", e);
    return;
  }
  if (lost) {
    // The steps run again over a schema that already has some of them: each one that
    // fails is taken as done; the version reached is then recorded in one row and the loss
    // reported once. Settings tables without a version table whose steps all ran are a
    // first start of an earlier program that was interrupted, not a loss: nothing to
    // report then.
    int reached = 1, skipped = 0;
    RepeatUpdateRequests(1, reached, skipped);
    try {
      Execute("INSERT INTO version SET DBVersion = ?, ViewerVersion = ?, DateUpdate = CURDATE()",
              {reached, GetFileVersionString()});
      // The progress of an earlier run that did not end is of no use any more.
      if (TableExists("version_update_progress")) Execute("DELETE FROM version_update_progress");
    } catch (const CQueryException& e) {
      ShowError("UpdateDatabase", e);
      return;
    }
    if (rowsLost || skipped > 0) {
      char message[600];
      std::snprintf(message, sizeof message,
                    "The settings database had lost the record of its version: its update steps were run again "
                    "from version %d to version %d (%d of them had already taken effect).",
                    1, reached, skipped);
      KxDiagnosticAt(KxLevel::Error, "settings: %s\n", message);
      MessageBoxA(nullptr, message, "KOLTOXU", MB_OK | MB_ICONWARNING);
    }
    return;
  }
  int current = settings::LeadingInt(text);
  if (current <= 0) return;
  int reached = current;
  if (!ExecuteUpdateRequests(current, reached, fresh)) return;
  if (reached <= current) return;
  try {
    // A base made at this start is brought to the current version in the same run: its
    // version row becomes the one row of that run.
    if (fresh)
      Execute("UPDATE version SET DBVersion = ?, ViewerVersion = ?, DateUpdate = CURDATE() WHERE DBVersion = 1",
              {reached, GetFileVersionString()});
    else
      Execute("INSERT INTO version SET DBVersion = ?, ViewerVersion = ?, DateUpdate = CURDATE()",
              {reached, GetFileVersionString()});
    // The run is recorded: its progress is no longer needed (a run over a lost version
    // record keeps none: its table may not exist).
    if (TableExists("version_update_progress"))
      Execute("DELETE FROM version_update_progress WHERE from_version = ?", {current});
  } catch (const CQueryException& e) {
    ShowError("UpdateDatabase", e);
  }
}

void RepeatUpdateRequests(int current, int& reached, int& skipped) {
  reached = current;
  skipped = 0;
  for (int step = 1; step <= GetDbUpdateStepCount(); ++step) {
    const DbUpdateStep& s = kSteps[step - 1];
    if (s.version <= current) continue;
    try {
      if (std::strstr(s.statement, kMark))
        CSoftDatabaseUpdater().Update(std::strstr(s.statement, kMark) + sizeof kMark - 1);
      else
        Execute(s.statement);
    } catch (const CQueryException& e) {
      ++skipped;
      KxDiagnosticAt(KxLevel::Warning, "settings: update step %d (version %d) taken as done: %s\n", step, s.version, e.m_strMessage.c_str());
    }
    reached = s.version;
  }
}

bool ExecuteUpdateRequests(int current, int& reached, bool fresh) {
  reached = current;
  int step = 0;
  try {
    int done = CompletedStep(current);
    for (step = 1; step <= GetDbUpdateStepCount(); ++step) {
      const DbUpdateStep& s = kSteps[step - 1];
      if (s.version <= current) continue;
      if (step <= done) {
        reached = s.version;
        continue;
      }
      std::string table, clause;
      if (fresh && AddColumnStep(s.statement, table, clause)) {
        // The steps up to `last` (numbered from 1) add columns to the same table.
        std::string merged = "ALTER TABLE " + table + " " + clause, next, nextClause;
        int last = step;
        while (last < GetDbUpdateStepCount() && AddColumnStep(kSteps[last].statement, next, nextClause) &&
               next == table) {
          merged += ", " + nextClause;
          ++last;
        }
        bool written = last == step;  // a single step runs as itself below
        if (!written) {
          try {
            Execute(merged.c_str());
            written = true;
          } catch (const CQueryException&) {
            // One of them failed: each runs alone below, reported with its own number.
          }
        }
        if (written && last > step) {
          RecordStep(current, last);
          step = last;
          reached = kSteps[last - 1].version;
          continue;
        }
      }
      if (std::strstr(s.statement, kMark)) {
        CSoftDatabaseUpdater updater;
        updater.Update(std::strstr(s.statement, kMark) + sizeof kMark - 1);
      } else {
        try {
          Execute(s.statement);
        } catch (const CQueryException& e) {
          if (!AlreadyApplied(e, s.statement)) throw;
        }
      }
      RecordStep(current, step);
      reached = s.version;
    }
  } catch (const CQueryException& e) {
    char message[4400];
    std::snprintf(message, sizeof message, "Error in ExecuteUpdateRequests : %s (update step %d, version %d)",
                  e.m_strMessage.c_str(), step, step >= 1 && step <= GetDbUpdateStepCount() ? kSteps[step - 1].version : 0);
    MessageBoxA(nullptr, message, "", MB_OK);
    return false;
  }
  return true;
}

std::string GetFileVersionString() {
  char path[4096] = {0};
  if (GetModuleFileNameA(nullptr, path, sizeof path) == 0) return "";
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(path, &handle);
  if (size == 0) return "";
  std::vector<char> block(size);
  if (!GetFileVersionInfoA(path, handle, size, block.data())) return "";
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&info), &length) || !info) return "";
  char text[64];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", static_cast<unsigned>(info->dwFileVersionMS >> 16),
                static_cast<unsigned>(info->dwFileVersionMS & 0xFFFF), static_cast<unsigned>(info->dwFileVersionLS >> 16),
                static_cast<unsigned>(info->dwFileVersionLS & 0xFFFF));
  return text;
}

CSoftDatabaseUpdater::CSoftDatabaseUpdater() = default;
CSoftDatabaseUpdater::~CSoftDatabaseUpdater() = default;

void CSoftDatabaseUpdater::Update(const char* name) {
  if (name && std::strcmp(name, "PRINTER") == 0) UpdatePrinter();
}

namespace {

// One printer and one of its film sizes, as the split reads them (13 texts).
struct tempPrinter {
  std::string oldCode, codeAssoc, newName, aeTitle, hostname, port, lastFilmSize, support8, support12, support24,
      supportRequestedSize, border, needLandscapeDim;
};

const char kSplitMark[] = "printers split per film size";

std::string TableComment(const char* table) {
  auto row = FirstRow("SELECT TABLE_COMMENT FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?",
                      {table});
  return row && (*row)[0] ? *(*row)[0] : std::string();
}

}  // namespace

void CSoftDatabaseUpdater::UpdatePrinter() {
  // Leftovers of an interrupted run: the tables built aside, or the old ones after the swap.
  for (const char* table : kPrinterSplitAside) Execute((std::string("DROP TABLE IF EXISTS `") + table + "`").c_str());
  if (TableComment("printer") == kSplitMark) return;  // swapped in by an earlier run

  std::vector<tempPrinter> records;
  for (const auto& r : AllRows(
           "SELECT p.code_printer, a.code_assoc, CONCAT(p.description, ' ', f.identification), p.ae_title, p.hostname, "
           "p.port, p.dernier_code_film_size, p.support_8_bits, p.support_12_bits, p.support_24_bits, "
           "p.support_requested_image_size, p.border, p.need_landscape_dim FROM printer p "
           "JOIN printer_film_size_assoc a ON a.code_printer = p.code_printer "
           "JOIN film_size_id f ON a.code_film_size = f.code_film_size_id ORDER BY p.code_printer, a.code_assoc")) {
    auto t = [&](size_t i) { return r[i].value_or(""); };
    records.push_back({t(0), t(1), t(2), t(3), t(4), t(5), t(6), t(7), t(8), t(9), t(10), t(11), t(12)});
  }

  Execute("CREATE TABLE printer_split LIKE printer");
  Execute("CREATE TABLE printer_film_size_assoc_split LIKE printer_film_size_assoc");
  Execute("CREATE TABLE printer_film_format_assoc_split LIKE printer_film_format_assoc");
  // New printer codes follow every code the printer table ever gave.
  auto next = FirstRow("SELECT AUTO_INCREMENT FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'printer'");
  auto highest = FirstRow("SELECT COALESCE(MAX(code_printer), 0) + 1 FROM printer");
  long long start = std::max<long long>(next && (*next)[0] ? settings::LeadingInt((*next)[0]) : 1,
                                        highest ? settings::LeadingInt((*highest)[0]) : 1);
  Execute(("ALTER TABLE printer_split AUTO_INCREMENT = " + std::to_string(start)).c_str());

  // Printers without a film size stay as they are, with their film formats.
  Execute("INSERT INTO printer_split SELECT * FROM printer WHERE code_printer NOT IN "
          "(SELECT a.code_printer FROM printer_film_size_assoc a JOIN film_size_id f ON a.code_film_size = f.code_film_size_id)");
  Execute("INSERT INTO printer_film_format_assoc_split SELECT * FROM printer_film_format_assoc WHERE code_printer IN "
          "(SELECT code_printer FROM printer_split)");
  Execute("INSERT INTO printer_film_size_assoc_split SELECT * FROM printer_film_size_assoc");

  for (const tempPrinter& t : records) {
    nVARNBaseEmbedded::ResultatRequete inserted = Execute(
        "INSERT INTO printer_split SET description = ?, ae_title = ?, hostname = ?, port = ?, dernier_code_film_size = ?, "
        "support_8_bits = ?, support_12_bits = ?, support_24_bits = ?, support_requested_image_size = ?, border = ?, "
        "need_landscape_dim = ?",
        {t.newName, t.aeTitle, t.hostname, t.port.empty() ? nVARNBaseEmbedded::Param() : nVARNBaseEmbedded::Param(t.port),
         t.lastFilmSize.empty() ? nVARNBaseEmbedded::Param() : nVARNBaseEmbedded::Param(t.lastFilmSize), t.support8,
         t.support12, t.support24, t.supportRequestedSize, t.border, t.needLandscapeDim});
    int code = inserted.m_nIdGenere;
    Execute("UPDATE printer_film_size_assoc_split SET code_printer = ? WHERE code_assoc = ?", {code, t.codeAssoc});
    Execute("INSERT INTO printer_film_format_assoc_split (code_printer, code_film_format) "
            "SELECT ?, code_film_format FROM printer_film_format_assoc WHERE code_printer = ?",
            {code, t.oldCode});
  }
  Execute((std::string("ALTER TABLE printer_split COMMENT = '") + kSplitMark + "'").c_str());
  // One rename swaps the three tables in: the split is whole or not done.
  Execute("RENAME TABLE printer TO printer_unsplit, printer_split TO printer, "
          "printer_film_size_assoc TO printer_film_size_assoc_unsplit, printer_film_size_assoc_split TO printer_film_size_assoc, "
          "printer_film_format_assoc TO printer_film_format_assoc_unsplit, "
          "printer_film_format_assoc_split TO printer_film_format_assoc");
  for (const char* table : {"printer_unsplit", "printer_film_size_assoc_unsplit", "printer_film_format_assoc_unsplit"})
    Execute((std::string("DROP TABLE `") + table + "`").c_str());
}
