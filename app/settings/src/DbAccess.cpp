// The settings operations' shared pattern: statements through the registered client,
// values bound as parameters, errors shown as the database gives them.
#include <settings/DbAccess.h>
#include <win32/diagnostics.h>

#include <win32/messagebox.h>

#include "SettingsGuard.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

using nVARNBaseEmbedded::CQueryException;
using nVARNBaseEmbedded::CVARNDbEmbedded;
using nVARNBaseEmbedded::Params;

namespace {
std::atomic<CVARNDbEmbedded*> g_db{nullptr};

// The threads' statements held back while a base is made (HoldWritesOfOtherThreads,
// HoldStatementsOfOtherThreads).
std::mutex g_holdMutex;
std::condition_variable g_released;
bool g_held = false;  // writes of other threads
std::thread::id g_holder;
bool g_statementsHeld = false;  // reads and writes of other threads
std::thread::id g_statementsHolder;
settings::Answer g_answer;
std::string g_failure;  // of a start that failed, while no client is registered
}  // namespace

CVARNDbEmbedded* SetSettingsDatabase(CVARNDbEmbedded* db) {
  {
    std::lock_guard<std::mutex> lock(g_holdMutex);
    if (!g_failure.empty()) g_answer = nullptr;
    g_failure.clear();
  }
  return g_db.exchange(db);
}

namespace settings {

CVARNDbEmbedded& Db() {
  CVARNDbEmbedded* db = g_db.load();
  if (!db) {
    std::lock_guard<std::mutex> lock(g_holdMutex);
    throw CQueryException(2006, g_failure.empty() ? std::string("No settings database") : g_failure);
  }
  return *db;
}

namespace {

// A read of another thread while the statements are held: answered without the base, or
// after the hold.
std::optional<std::vector<Row>> AnswerOrWaitWhileStatementsHeld(const char* sql, const Params& params) {
  std::unique_lock<std::mutex> lock(g_holdMutex);
  if (g_statementsHolder == std::this_thread::get_id()) return std::nullopt;
  // After a failed start the single rows are still answered: the program ends once it can
  // say why, and needs no box for each of them first.
  if ((g_statementsHeld || !g_failure.empty()) && params.empty() && g_answer)
    if (auto rows = g_answer(sql)) return rows;
  if (!g_statementsHeld) return std::nullopt;
  g_released.wait(lock, [] { return !g_statementsHeld; });
  return std::nullopt;
}

}  // namespace

void ReportDbError(const CQueryException& e) { MessageBoxA(nullptr, e.m_strMessage.c_str(), "", MB_OK); }

std::vector<Row> AllRows(const char* sql, const Params& params) {
  if (auto answered = AnswerOrWaitWhileStatementsHeld(sql, params)) return std::move(*answered);
  CVARNDbEmbedded& db = Db();
  st_mysql_res* r = params.empty() ? db.o_pExecuteRequeteSELECT(sql) : db.o_pExecuteRequeteSELECT(sql, params);
  std::vector<Row> rows;
  if (!r) return rows;
  size_t columns = r->Columns();
  while (char** values = db.o_rGetEnregistrementSuivant(r)) {
    Row row(columns);
    for (size_t i = 0; i < columns; ++i)
      if (values[i]) row[i] = std::string(values[i]);
    rows.push_back(std::move(row));
  }
  db.o_vLibereRessource(r);
  return rows;
}

std::optional<Row> FirstRow(const char* sql, const Params& params) {
  std::vector<Row> rows = AllRows(sql, params);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

namespace {

// The tables that hold exactly one row of settings.
const char* const kSingleRowTables[] = {"preferences", "derniere_config"};

// The single-row table an UPDATE statement changes, or null.
const char* SingleRowTableOf(const char* sql) {
  const char* p = sql;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
  if (::strncasecmp(p, "UPDATE", 6) != 0 || !std::isspace(static_cast<unsigned char>(p[6]))) return nullptr;
  p += 6;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (*p == '`') ++p;
  for (const char* table : kSingleRowTables) {
    const size_t n = std::strlen(table);
    if (::strncasecmp(p, table, n) == 0 && (p[n] == '`' || std::isspace(static_cast<unsigned char>(p[n]))))
      return table;
  }
  return nullptr;
}

void WaitWhileWritesHeld() {
  std::unique_lock<std::mutex> lock(g_holdMutex);
  const std::thread::id self = std::this_thread::get_id();
  g_released.wait(lock, [self] {
    return (!g_held || g_holder == self) && (!g_statementsHeld || g_statementsHolder == self);
  });
}

nVARNBaseEmbedded::ResultatRequete Run(const char* sql, const Params& params) {
  WaitWhileWritesHeld();
  CVARNDbEmbedded& db = Db();
  return params.empty() ? db.o_ExecuteRequete(sql) : db.o_ExecuteRequete(sql, params);
}

bool HasRow(const char* table) {
  return FirstRow(("SELECT 1 FROM " + Identifier(table) + " LIMIT 1").c_str()).has_value();
}

}  // namespace

void HoldWritesOfOtherThreads(bool hold) {
  {
    std::lock_guard<std::mutex> lock(g_holdMutex);
    g_held = hold;
    g_holder = std::this_thread::get_id();
  }
  g_released.notify_all();
}

void HoldStatementsOfOtherThreads(std::thread::id holder, Answer answer) {
  std::lock_guard<std::mutex> lock(g_holdMutex);
  g_statementsHeld = true;
  g_statementsHolder = holder;
  g_answer = std::move(answer);
  g_failure.clear();
}

void ReleaseStatementsOfOtherThreads(const std::string& failure) {
  {
    std::lock_guard<std::mutex> lock(g_holdMutex);
    if (!g_statementsHeld) return;
    g_statementsHeld = false;
    if (!failure.empty() && !g_db.load())
      g_failure = failure;
    else
      g_answer = nullptr;
  }
  g_released.notify_all();
}

bool RestoreSingleRowTable(const char* table) {
  if (HasRow(table)) return false;
  Run(("INSERT INTO " + Identifier(table) + " () VALUES ()").c_str(), {});
  const std::string text = std::string("The settings table \"") + table +
                           "\" had lost its row (a damaged disk or file): it was made again with the default values, "
                           "and the settings it held are lost.";
  KxDiagnosticAt(KxLevel::Error, "settings: %s\n", text.c_str());
  MessageBoxA(nullptr, text.c_str(), "KOLTOXU", MB_OK | MB_ICONWARNING);
  return true;
}

void CheckSingleRowTables() {
  for (const char* table : kSingleRowTables) {
    // The engine's own check first: a damaged table is reported with its words. Only a
    // table changed since its last check, or not closed properly, or marked crashed is
    // checked again: a check records its time in the table's header, and that write made
    // every start flush and sync both tables and the engine's log at the end.
    std::string damage;
    for (const Row& row : AllRows(("CHECK TABLE " + Identifier(table) + " CHANGED").c_str())) {
      if (row.size() < 4 || !row[2] || !row[3] || *row[2] != "error") continue;
      damage = *row[3];
      break;
    }
    // A table damaged while no program had it open (a page of its file zeroed on the disk)
    // passes that check unread: its row is read, and a read the engine refuses is damage too.
    if (damage.empty()) {
      try {
        HasRow(table);
      } catch (const CQueryException& e) {
        damage = e.m_strMessage;
      }
    }
    if (!damage.empty()) {
      // The engine rebuilds the table from what it can still read; a row it cannot read is
      // made again below with its defaults (and reported there).
      std::string repair;
      for (const Row& row : AllRows(("REPAIR TABLE " + Identifier(table)).c_str()))
        if (row.size() >= 4 && row[2] && row[3] && *row[2] == "error") repair = *row[3];
      const std::string text = std::string("The settings table \"") + table + "\" is damaged: " + damage +
                               (repair.empty() ? std::string(". It was repaired.")
                                               : ". It could not be repaired: " + repair);
      KxDiagnosticAt(KxLevel::Error, "settings: %s\n", text.c_str());
      MessageBoxA(nullptr, text.c_str(), "KOLTOXU", MB_OK | MB_ICONWARNING);
    }
    RestoreSingleRowTable(table);
  }
}

nVARNBaseEmbedded::ResultatRequete Execute(const char* sql, const Params& params) {
  nVARNBaseEmbedded::ResultatRequete result = Run(sql, params);
  // An update of a single-row table that changed nothing either met the same values or
  // found no row: a lost row is made again (and reported) and the update runs once more;
  // a row that cannot be made is a failure, never a silent success.
  if (result.m_nNbLignesAffectees == 0) {
    if (const char* table = SingleRowTableOf(sql); table && !HasRow(table)) {
      RestoreSingleRowTable(table);
      result = Run(sql, params);
      if (!HasRow(table))
        throw CQueryException(2003, std::string("The settings table ") + table + " holds no row: nothing was stored");
    }
  }
  return result;
}

bool IsYes(const std::optional<std::string>& value) { return value && *value == "YES"; }

int LeadingInt(const std::optional<std::string>& value) {
  if (!value) return 0;
  const char* p = value->c_str();
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long n = 0;
  while (std::isdigit(static_cast<unsigned char>(*p)) && n < 10000000000LL) n = n * 10 + (*p++ - '0');
  if (negative) n = -n;
  if (n > 2147483647LL) return 2147483647;
  if (n < -2147483648LL) return -2147483647 - 1;
  return static_cast<int>(n);
}

double LeadingReal(const std::optional<std::string>& value) {
  if (!value) return 0.0;
  // Parsed by hand so that the locale's decimal separator never matters.
  const char* p = value->c_str();
  while (*p == ' ' || *p == '\t') ++p;
  double sign = 1.0;
  if (*p == '+' || *p == '-') sign = *p++ == '-' ? -1.0 : 1.0;
  double result = 0.0;
  while (std::isdigit(static_cast<unsigned char>(*p))) result = result * 10.0 + (*p++ - '0');
  if (*p == '.') {
    double scale = 0.1;
    for (++p; std::isdigit(static_cast<unsigned char>(*p)); ++p, scale /= 10.0) result += (*p - '0') * scale;
  }
  if (*p == 'e' || *p == 'E') {
    int exponent = LeadingInt(std::string(p + 1));
    for (; exponent > 0; --exponent) result *= 10.0;
    for (; exponent < 0; ++exponent) result /= 10.0;
  }
  return sign * result;
}

std::string Identifier(const char* name) {
  std::string text = name ? name : "";
  if (text.empty()) throw CQueryException(2003, "Empty table or column name");
  for (char c : text)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
      throw CQueryException(2003, "Invalid table or column name: " + text);
  return "`" + text + "`";
}

}  // namespace settings

bool DbReadYesNo(const char* table, const char* column) {
  return settings::Guarded([&] {
    std::string sql = "SELECT " + settings::Identifier(column) + " FROM " + settings::Identifier(table);
    auto row = settings::FirstRow(sql.c_str());
    return row && settings::IsYes((*row)[0]);
  });
}

bool DbWriteYesNo(const char* table, const char* column, bool flag) {
  return settings::Guarded([&] {
    std::string sql = "UPDATE " + settings::Identifier(table) + " SET " + settings::Identifier(column) + " = ?";
    settings::Execute(sql.c_str(), {settings::YesNo(flag)});
    return true;
  });
}

bool DbReadInt(int& out, const char* table, const char* column, const std::optional<DbCondition>& condition) {
  return settings::Guarded([&] {
    std::string sql = "SELECT " + settings::Identifier(column) + " FROM " + settings::Identifier(table);
    Params params;
    if (condition) {
      sql += " WHERE " + settings::Identifier(condition->column) + " = ?";
      params.push_back(condition->value);
    }
    KxDiagnosticAt(KxLevel::Trace, "%s\n", sql.c_str());
    auto row = settings::FirstRow(sql.c_str(), params);
    if (!row || !(*row)[0]) return false;
    out = settings::LeadingInt((*row)[0]);
    return true;
  });
}
