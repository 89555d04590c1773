// The version-1 base, the update steps and the update run with its per-step progress.
#include <settings/DatabaseSchema.h>

#include <settings/DbAccess.h>

#include <win32/diagnostics.h>
#include <win32/files.h>
#include <win32/messagebox.h>
#include <win32/version.h>

#include <algorithm>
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

// Names and keywords in lower case: the server keeps table names so, and column names and
// keywords compare without case.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Server errors that mean a schema step already took effect (a column or table that
// exists already, or is gone already): a step interrupted after its change but before
// its progress was recorded counts as done when run again.
bool AlreadyApplied(const CQueryException& e, const char* statement) {
  if (e.m_nCode == 1060 /* duplicate column */ || e.m_nCode == 1050 /* table exists */) return true;
  // A column to drop that is gone already.
  return e.m_nCode == 1091 && std::strstr(statement, " DROP ") != nullptr;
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
    if (OwnTables().count(Lower(row[0].value_or("")))) present.push_back(*row[0]);
  }
  return present;
}

// The name at p in a statement, backquoted or bare, in lower case (the server keeps table
// names so, and column names compare without case); p is moved past it.
std::string NextName(const char*& p) {
  while (*p == ' ') ++p;
  std::string name;
  if (*p == '`') {
    for (++p; *p && *p != '`'; ++p) name += *p;
    if (*p) ++p;
  } else {
    for (; *p && *p != ' ' && *p != '(' && *p != ','; ++p) name += *p;
  }
  return Lower(name);
}

// For a step "INSERT INTO <table> (<columns>) VALUES (<values>)" or "INSERT INTO <table>
// SET <column> = <value>", the query that finds the row it inserts; empty for any other
// step. The rows the steps insert (film grids, a zoom preset) are the base's own, never
// the user's: one that is there already was inserted by its step, whose run was killed
// before its progress was recorded, or that a lost record makes run again.
std::string InsertedRowQuery(const char* statement) {
  static const char kInsert[] = "INSERT INTO ";
  if (std::strncmp(statement, kInsert, sizeof kInsert - 1) != 0) return "";
  const char* table = statement + sizeof kInsert - 1;
  const char* rest = table;
  NextName(rest);
  const std::string from = "SELECT 1 FROM " + std::string(table, rest) + " WHERE ";
  if (const char* values = std::strstr(rest, " VALUES ")) return from + std::string(rest, values) + " = " + (values + 8);
  static const char kSet[] = " SET ";
  if (std::strncmp(rest, kSet, sizeof kSet - 1) == 0 && !std::strchr(rest, ','))
    return from + (rest + sizeof kSet - 1);
  return "";
}

// The type of a column definition as information_schema.COLUMNS writes it in COLUMN_TYPE:
// lower case but for quoted values, no blank inside its parentheses.
std::string ColumnType(const char* definition) {
  const char* p = definition;
  while (*p == ' ') ++p;
  std::string type;
  int depth = 0;
  bool quoted = false;
  for (; *p; ++p) {
    const char c = *p;
    if (quoted || c == '\'') {
      type += c;
      quoted = quoted ? c != '\'' : true;
    } else if (c == ' ') {
      if (depth == 0) break;
    } else {
      depth += c == '(' ? 1 : c == ')' ? -1 : 0;
      type += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  while (*p == ' ') ++p;
  if (Lower(std::string(p).substr(0, 8)) == "unsigned") type += " unsigned";
  return type;
}

// What a step leaves in the schema that information_schema shows afterwards: a table made,
// a column added or dropped, a column given a type. Data steps (UPDATE, INSERT, the steps
// carried out in code) leave nothing there; a schema step of another form is untold.
struct StepEffect {
  enum Kind { kData, kTable, kColumn, kUntold } kind = kData;
  std::string table, column;  // lower case
  bool present = true;        // the table or column exists after the step
  std::string type;           // after a CHANGE: the column's type
};

StepEffect EffectOf(const char* statement) {
  StepEffect e;
  if (std::strstr(statement, kMark)) return e;
  const char* p = statement;
  const std::string verb = NextName(p);
  if (verb == "update" || verb == "insert") {
    if (verb == "insert") NextName(p);  // INTO
    e.table = NextName(p);
    return e;
  }
  e.kind = StepEffect::kUntold;
  if (std::string created = CreatedTable(statement); !created.empty()) {
    e.kind = StepEffect::kTable;
    e.table = created;
    return e;
  }
  if (verb != "alter" || NextName(p) != "table") return e;
  e.table = NextName(p);
  const std::string action = NextName(p);
  e.column = NextName(p);
  if (e.column == "column") e.column = NextName(p);
  static const std::set<std::string> kNotColumns{"index",   "key",      "primary", "unique",
                                                 "foreign", "fulltext", "spatial", "constraint"};
  if (kNotColumns.count(e.column)) return e;
  if (action == "drop") {
    e.present = false;
  } else if (action == "change") {
    if (NextName(p) != e.column) return e;  // a rename: untold
    e.type = ColumnType(p);
  } else if (action != "add") {
    return e;
  }
  e.kind = StepEffect::kColumn;
  return e;
}

const std::vector<StepEffect>& StepEffects() {
  static const std::vector<StepEffect> effects = [] {
    std::vector<StepEffect> all;
    for (const DbUpdateStep& step : kSteps) all.push_back(EffectOf(step.statement));
    return all;
  }();
  return effects;
}

// A table or column as the schema has it, or as a point of the update leaves it; an empty
// type matches any.
struct ObjectState {
  bool present = false;
  std::string type;
  bool Matches(const ObjectState& actual) const {
    return actual.present == present && (!present || type.empty() || type == actual.type);
  }
};

// A table or column before any step: as the version-1 base makes it (with its type when
// typed, for the steps that change it).
ObjectState InitialState(const StepEffect& e, bool typed) {
  ObjectState state;
  for (const char* sql : kVersion1Tables) {
    if (CreatedTable(sql) != e.table) continue;
    if (e.kind == StepEffect::kTable) {
      state.present = true;
    } else {
      const std::string lower = Lower(sql);
      const size_t at = lower.find("`" + e.column + "` ", lower.find('('));
      state.present = at != std::string::npos;
      if (state.present && typed) state.type = ColumnType(sql + at + e.column.size() + 2);
    }
  }
  return state;
}

// Whether a step has taken effect, as the schema tells it.
enum class Told { kNo, kYes, kUnknown };

// Each schema step's table or column goes through the states its steps give it, from
// the version-1 base's on. A step has taken effect when the schema's state is one of those
// at or after it and none before it, and not when it is only one before it. A state both
// before and after (a column that a step adds and a later one drops is absent before the
// one and after the other), or none of them, tells nothing; so do the steps on a table made
// again at this start. Only the states left by the steps before `limit` count (see
// FindSchemaVersion).
std::vector<Told> TellSteps(const std::set<std::string>& tables, const std::map<std::string, std::string>& columns,
                            const std::set<std::string>& remade, size_t limit) {
  const std::vector<StepEffect>& effects = StepEffects();
  std::vector<Told> told(effects.size(), Told::kUnknown);
  std::map<std::string, std::vector<size_t>> objects;  // "table" or "table.column": its steps
  for (size_t i = 0; i < effects.size(); ++i) {
    const StepEffect& e = effects[i];
    if ((e.kind == StepEffect::kTable || e.kind == StepEffect::kColumn) && !remade.count(e.table))
      objects[e.kind == StepEffect::kTable ? e.table : e.table + "." + e.column].push_back(i);
  }
  for (const auto& [key, steps] : objects) {
    const StepEffect& first = effects[steps[0]];
    bool typed = false;
    for (size_t i : steps) typed = typed || !effects[i].type.empty();
    std::vector<ObjectState> states{InitialState(first, typed)};
    for (size_t i : steps) states.push_back({effects[i].present, effects[i].type});
    ObjectState actual;
    if (first.kind == StepEffect::kTable) {
      actual.present = tables.count(key) > 0;
    } else if (auto column = columns.find(key); column != columns.end()) {
      actual = {true, column->second};
    }
    for (size_t at = 1; at < states.size(); ++at) {
      bool before = false, after = false;
      for (size_t q = 0; q < states.size(); ++q)
        if (q == 0 || steps[q - 1] < limit) (q < at ? before : after) |= states[q].Matches(actual);
      told[steps[at - 1]] = after && !before ? Told::kYes : before && !after ? Told::kNo : Told::kUnknown;
    }
  }
  return told;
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

// The base's tables at the current version (but for `version`), as the steps leave them.
const char* const kCurrentTables[] = {
#include "DbCurrentTables.inc"
};

// A new base made directly at the current version: each table created once in the form the
// version-1 base and the steps give it, the rows of the version-1 base and those the steps
// insert (film grids, the zoom preset) in the same order, the update's progress table as a
// run leaves it (empty), then the version table with the one row of the current version.
// The same base, definition for definition, row for row and file for file, as the version-1
// base brought up by the steps, in a few statements instead of the steps' table rebuilds.
// Only made under the creation mark (FirstCreation): a start killed in between makes it again.
void CreateCurrentDatabase() {
  for (const char* sql : kCurrentTables) Execute(sql);
  Execute("INSERT INTO preferences () VALUES ()");
  Execute("INSERT INTO derniere_config () VALUES ()");
  std::string sizes = "INSERT INTO film_size_id (identification, largeur, hauteur) VALUES ";
  nVARNBaseEmbedded::Params sizeValues;
  for (const auto& size : kFilmSizes) {
    sizes.append(sizeValues.empty() ? "(?, ?, ?)" : ", (?, ?, ?)");
    sizeValues.insert(sizeValues.end(), {size.id, size.width, size.height});
  }
  Execute(sizes.c_str(), sizeValues);
  std::string grids = "INSERT INTO film_format (nb_lignes, nb_colonnes) VALUES ";
  nVARNBaseEmbedded::Params gridValues;
  for (const auto& grid : kFilmFormats) {
    grids.append(gridValues.empty() ? "(?, ?)" : ", (?, ?)");
    gridValues.insert(gridValues.end(), {grid[0], grid[1]});
  }
  Execute(grids.c_str(), gridValues);
  // The steps' own rows, in their order (their other data steps change nothing on a new
  // base: tables without rows, columns dropped later, values that are the defaults).
  for (const DbUpdateStep& step : kSteps)
    if (!InsertedRowQuery(step.statement).empty()) Execute(step.statement);
  Execute("CREATE TABLE `version` (`DBVersion` int(10) NOT NULL, `ViewerVersion` varchar(32) DEFAULT '', "
          "`DateUpdate` date NOT NULL DEFAULT '0000-00-00') "
          "ENGINE=Aria DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci PAGE_CHECKSUM=1");
  Execute("INSERT INTO version SET DBVersion = ?, ViewerVersion = ?, DateUpdate = CURDATE()",
          {kCurrentDbVersion, GetFileVersionString()});
}

void ShowError(const char* where, const CQueryException& e) {
  char message[4200];
  std::snprintf(message, sizeof message, "Error in %s : %s", where, e.m_strMessage.c_str());
  MessageBoxA(nullptr, message, "", MB_OK);
}

}  // namespace

namespace {

// The columns of a table of kCurrentTables with their defaults as the server gives them
// back (NULL: none); a column without a default that may not be NULL is left out.
std::map<std::string, std::optional<std::string>> ColumnDefaults(const std::string& table) {
  std::map<std::string, std::optional<std::string>> defaults;
  for (const char* sql : kCurrentTables) {
    if (CreatedTable(sql) != table) continue;
    const char* p = std::strchr(sql, '(');
    while (p && (p = std::strchr(p, '`')) != nullptr) {
      const char* nameEnd = std::strchr(p + 1, '`');
      if (!nameEnd) break;
      const std::string column = Lower(std::string(p + 1, nameEnd));
      // The definition runs to the next column's quote after ", " (no default here holds one).
      const char* end = std::strstr(nameEnd, ", `");
      const char* keys = std::strstr(nameEnd, ", PRIMARY KEY");
      if (keys && (!end || keys < end)) end = keys;
      const char* close = std::strstr(nameEnd, " ) ENGINE");
      if (!end || (close && close < end)) end = close;
      const std::string definition(nameEnd + 1, end ? end : nameEnd + std::strlen(nameEnd));
      const size_t at = definition.find(" DEFAULT ");
      if (at != std::string::npos) {
        std::string value = definition.substr(at + 9);
        if (value == "NULL")
          defaults[column] = std::nullopt;
        else if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
          defaults[column] = value.substr(1, value.size() - 2);
        else
          defaults[column] = value;
      } else if (definition.find(" NOT NULL") == std::string::npos) {
        defaults[column] = std::nullopt;
      }
      if (!end || end == close || end == keys) break;
      p = end + 2;
    }
  }
  return defaults;
}

}  // namespace

std::optional<std::vector<settings::Row>> AnswerOfANewBase(const char* sql) {
  static const std::map<std::string, std::map<std::string, std::optional<std::string>>> kTables = {
      {"preferences", ColumnDefaults("preferences")}, {"derniere_config", ColumnDefaults("derniere_config")}};
  const char* p = sql;
  if (NextName(p) != "select") return std::nullopt;
  std::vector<std::string> columns;
  for (;;) {
    columns.push_back(NextName(p));
    while (*p == ' ') ++p;
    if (*p != ',') break;
    ++p;
  }
  if (NextName(p) != "from") return std::nullopt;
  const auto table = kTables.find(NextName(p));
  if (table == kTables.end()) return std::nullopt;
  const std::string rest = Lower(p);
  if (!rest.empty() && rest != " limit 1") return std::nullopt;
  settings::Row row;
  for (const std::string& column : columns) {
    const auto value = table->second.find(column);
    if (value == table->second.end()) return std::nullopt;
    row.push_back(value->second);
  }
  return std::vector<settings::Row>{row};
}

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
  // The schema's version is lost: the version table is gone, or has no row, while the
  // settings tables exist. The version table then stays without a row until the update
  // from the version found has ended, so that a start interrupted in between finds the
  // loss again and goes on.
  bool lost = false, rowsLost = false;
  // The tables made again at this start after the loss.
  std::vector<std::string> remade;
  try {
    if (TableExists(kCreationMark))
      creation.Again();
    else if (OwnTablesPresent().empty())
      creation.Begin();
    if (creation.Active()) {
      CreateCurrentDatabase();
      return;
    } else if (const bool gone = !TableExists("version"); gone || !FirstRow("SELECT 1 FROM version LIMIT 1")) {
      lost = true;
      rowsLost = !gone;
      remade.push_back("version");
      for (const char* sql : kVersion1Tables)
        if (std::string table = CreatedTable(sql); !TableExists(table.c_str())) remade.push_back(table);
      CreateVersion1Tables();
      Execute((std::string("CREATE TABLE IF NOT EXISTS `version` ") + kVersionTable).c_str());
    }
    // A damaged single-row table is reported at the opening and its lost row made again.
    settings::CheckSingleRowTables();
    if (!lost) {
      auto row = FirstRow("SELECT DBVersion FROM version ORDER BY DBVersion DESC LIMIT 1");
      if (!row || !(*row)[0]) return;
      text = *(*row)[0];
    }
  } catch (const CQueryException& e) {
    ShowError("UpdateDatabase", e);
    return;
  }
  if (lost) {
    // The version is found again from the schema and the update goes on from there; the
    // version reached is then recorded in one row and the loss reported once. Settings
    // tables without a version table, at version 1 and with nothing of a later version, are
    // a first start of an earlier program that was interrupted, not a loss: nothing to
    // report then.
    FoundSchemaVersion found;
    int reached = 1;
    try {
      found = FindSchemaVersion(remade);
    } catch (const CQueryException& e) {
      ShowError("UpdateDatabase", e);
      return;
    }
    if (!RepeatUpdateRequests(found, reached)) return;
    try {
      Execute("INSERT INTO version SET DBVersion = ?, ViewerVersion = ?, DateUpdate = CURDATE()",
              {reached, GetFileVersionString()});
      // The progress of the runs that did not end is of no use any more.
      if (TableExists("version_update_progress")) Execute("DELETE FROM version_update_progress");
    } catch (const CQueryException& e) {
      ShowError("UpdateDatabase", e);
      return;
    }
    if (rowsLost || found.version > 1 || found.inEffect > 0) {
      char message[600];
      char inEffect[80] = "", end[80];
      if (found.inEffect > 0)
        std::snprintf(inEffect, sizeof inEffect, ", with %d steps of a later version in effect,", found.inEffect);
      if (reached > found.version || found.inEffect > 0)
        std::snprintf(end, sizeof end, "and brought from there to version %d", reached);
      else
        std::snprintf(end, sizeof end, "(the current one), which is recorded again");
      std::snprintf(message, sizeof message,
                    "The settings database had lost the record of its version: its tables were found at version %d%s %s.",
                    found.version, inEffect, end);
      KxDiagnosticAt(KxLevel::Error, "settings: %s\n", message);
      MessageBoxA(nullptr, message, "KOLTOXU", MB_OK | MB_ICONWARNING);
    }
    return;
  }
  int current = settings::LeadingInt(text);
  if (current <= 0) return;
  try {
    // A run from an older version records its version before it drops its progress: a
    // start killed in between leaves the progress of a run that ended, which a later loss
    // of the version record would take for a run that did not (and find the version at the
    // one that run started from).
    if (TableExists("version_update_progress"))
      Execute("DELETE FROM version_update_progress WHERE from_version < ?", {current});
  } catch (const CQueryException& e) {
    ShowError("UpdateDatabase", e);
    return;
  }
  int reached = current;
  if (!ExecuteUpdateRequests(current, reached)) return;
  if (reached <= current) return;
  try {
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

namespace {

// The update's run over the steps, in order: those above `current` after the last one a
// failed run completed, or those `plan` selects (after a lost record). Each step that ran
// is recorded as completed under `current`; a schema step whose change already took effect
// counts as done. False after a failing step, which is shown.
bool RunUpdateSteps(int current, const std::vector<bool>* plan, int& reached) {
  reached = current;
  int step = 0;
  try {
    const int done = plan ? 0 : CompletedStep(current);
    for (step = 1; step <= GetDbUpdateStepCount(); ++step) {
      const DbUpdateStep& s = kSteps[step - 1];
      const bool run = plan ? (*plan)[step - 1] : s.version > current && step > done;
      if (s.version <= current && !run) continue;
      reached = std::max(reached, s.version);
      if (!run) continue;
      if (std::strstr(s.statement, kMark)) {
        CSoftDatabaseUpdater updater;
        updater.Update(std::strstr(s.statement, kMark) + sizeof kMark - 1);
      } else if (const std::string row = InsertedRowQuery(s.statement); !row.empty() && FirstRow(row.c_str())) {
        // Inserted already.
      } else {
        try {
          Execute(s.statement);
        } catch (const CQueryException& e) {
          if (!AlreadyApplied(e, s.statement)) throw;
        }
      }
      RecordStep(current, step);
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

}  // namespace

bool ExecuteUpdateRequests(int current, int& reached) {
  return RunUpdateSteps(current, nullptr, reached);
}

// The version found is the highest one whose schema steps, and those of every version
// below it, have all taken effect (a step whose effect the schema cannot show does not
// hold it back); an update that did not end recorded the version it started from and its
// last completed step, and the version found is no higher than that start. The data steps
// of the version found and below are done, and so are the steps up to that last completed
// one. Above it, the steps run as an update from it does, but:
//  - a schema step found in effect is done; one found not in effect, or whose effect the
//    schema cannot show, runs (taken as done when it fails because its change is there);
//  - a data step is done when a schema step after it has taken effect: the run that made
//    that change had run the data step before it.
// With version 6's steps (the printers' four ADDs, their two UPDATEs from color_support,
// the DROP of color_support, six ADDs of preferences, the CHANGE of the left-click mode to
// the type it has had since version 1, which the schema cannot show, then the UPDATEs of
// that mode and of the colours): a run killed before the DROP runs the printers' UPDATEs
// again (they write the same values), one killed after it does not (the column they read
// is gone). Once the six ADDs are there the schema is at version 6, and the UPDATEs after
// them run only when the recorded progress says that the update from version 5 stopped
// before them. The INSERTs of film grids (versions 4, 7, 10) each come before a schema
// step of their version, so a run killed after that step never runs them again; and an
// INSERT whose row is there is done in any case (InsertedRowQuery).
// Every step on a table made again at this start runs, its data steps too: the table is
// at version 1 whatever version the others are at.
FoundSchemaVersion FindSchemaVersion(const std::vector<std::string>& remadeTables) {
  const std::set<std::string> remade(remadeTables.begin(), remadeTables.end());
  std::set<std::string> tables;
  for (const auto& row : AllRows("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()"))
    tables.insert(Lower(row[0].value_or("")));
  std::map<std::string, std::string> columns;
  for (const auto& row : AllRows("SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE FROM information_schema.COLUMNS "
                                 "WHERE TABLE_SCHEMA = DATABASE()"))
    columns[Lower(row[0].value_or("")) + "." + Lower(row[1].value_or(""))] = row[2].value_or("");
  const std::vector<StepEffect>& effects = StepEffects();
  std::vector<Told> told = TellSteps(tables, columns, remade, effects.size());
  // The steps ran in order: none after the first one not in effect ran, so a state that only
  // such a step leaves is not one of the schema's. A step that told nothing because of one
  // (a column of version 6 absent, as before its ADD or after version 10's DROP, while a
  // table of version 7 is not there) is then not in effect; the steps that told already
  // keep what they told.
  for (bool changed = true; changed;) {
    changed = false;
    const size_t firstNotInEffect = std::find(told.begin(), told.end(), Told::kNo) - told.begin();
    const std::vector<Told> within = TellSteps(tables, columns, remade, firstNotInEffect);
    for (size_t i = 0; i < told.size(); ++i)
      if (told[i] == Told::kUnknown && within[i] == Told::kNo) told[i] = Told::kNo, changed = true;
  }

  FoundSchemaVersion found;
  for (int version = 2; version <= kCurrentDbVersion; ++version) {
    bool whole = true;
    for (size_t i = 0; i < effects.size(); ++i) whole = whole && (kSteps[i].version != version || told[i] != Told::kNo);
    if (!whole) break;
    found.version = version;
  }
  int recorded = 0;
  if (TableExists("version_update_progress")) {
    if (auto row = FirstRow("SELECT from_version, last_step FROM version_update_progress ORDER BY last_step DESC LIMIT 1")) {
      found.version = std::clamp(settings::LeadingInt((*row)[0]), 1, found.version);
      recorded = settings::LeadingInt((*row)[1]);
    }
  }
  found.run.assign(effects.size(), false);
  bool changedAfter = false;  // a schema step after this one has taken effect
  for (size_t i = effects.size(); i-- > 0;) {
    const StepEffect& e = effects[i];
    const bool schema = e.kind != StepEffect::kData;
    if (remade.count(e.table))
      found.run[i] = true;
    else if (kSteps[i].version > found.version && static_cast<int>(i) >= recorded)
      found.run[i] = schema ? told[i] != Told::kYes : !changedAfter;
    if (schema && told[i] == Told::kYes) {
      changedAfter = true;
      found.inEffect += kSteps[i].version > found.version;
    }
  }
  return found;
}

bool RepeatUpdateRequests(const FoundSchemaVersion& found, int& reached) {
  return RunUpdateSteps(found.version, &found.run, reached);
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
  // The split may be killed at any moment and is taken up again by the next start: the
  // tables are built aside and marked whole, then their rows replace those of the live
  // tables, then the live printer table is marked split, then the tables aside go. Every
  // stage is told by what it left: the mark of the live printer table (split), the mark of
  // the table aside (built whole: the rows are copied again, which gives the same rows),
  // neither (built again from the live tables, untouched so far). No table is renamed: a
  // rename of a table's files killed half-way loses the table, while a killed copy of rows
  // is done again whole. The marks change the tables' descriptions only, in place.
  const auto dropAside = [] {
    for (const char* table : kPrinterSplitAside) Execute((std::string("DROP TABLE IF EXISTS `") + table + "`").c_str());
  };
  if (TableComment("printer") == kSplitMark) {  // split by an earlier run
    dropAside();
    return;
  }
  const bool builtAside = TableComment("printer_split") == kSplitMark && TableExists("printer_film_size_assoc_split") &&
                          TableExists("printer_film_format_assoc_split");
  if (!builtAside) {
    dropAside();
    BuildPrinterSplitAside();
  }
  for (const char* table : {"printer", "printer_film_size_assoc", "printer_film_format_assoc"}) {
    Execute((std::string("DELETE FROM `") + table + "`").c_str());
    Execute((std::string("INSERT INTO `") + table + "` SELECT * FROM `" + table + "_split`").c_str());
  }
  Execute((std::string("ALTER TABLE printer COMMENT = '") + kSplitMark + "', ALGORITHM = INPLACE").c_str());
  dropAside();
}

void CSoftDatabaseUpdater::BuildPrinterSplitAside() {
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
  // The last change of the building: the tables aside are whole.
  Execute((std::string("ALTER TABLE printer_split COMMENT = '") + kSplitMark + "', ALGORITHM = INPLACE").c_str());
}
