// Conventions of the settings operations: the one database client of the program, the
// report of a failed statement, and the generic column access.
#pragma once

#include <localdb/CVARNDbEmbedded.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The client every settings operation uses: the application registers its own at
// start-up (null unregisters). Without one, operations fail as after a database error.
// Answers the client registered before, so that a caller that lends its own for a while
// can put it back.
nVARNBaseEmbedded::CVARNDbEmbedded* SetSettingsDatabase(nVARNBaseEmbedded::CVARNDbEmbedded* db);

namespace settings {

using Row = std::vector<std::optional<std::string>>;

// The client, or a CQueryException when none is registered.
nVARNBaseEmbedded::CVARNDbEmbedded& Db();
// Shows the statement's error text in a message box with an OK button.
void ReportDbError(const nVARNBaseEmbedded::CQueryException& e);
// Runs a query and answers its first row (none when it has no row); throws CQueryException.
std::optional<Row> FirstRow(const char* sql, const nVARNBaseEmbedded::Params& params = {});
// Runs a query and answers all its rows; throws CQueryException.
std::vector<Row> AllRows(const char* sql, const nVARNBaseEmbedded::Params& params = {});
// Runs a statement without rows; throws CQueryException.
// An UPDATE of a single-row table (preferences, derniere_config) that finds the row gone
// makes it again with its defaults, reports it and runs once more; it throws when no row
// can be made.
nVARNBaseEmbedded::ResultatRequete Execute(const char* sql, const nVARNBaseEmbedded::Params& params = {});
// Makes a single-row table's lost row again with its defaults and reports the loss (a
// message box and the diagnostics); false when the row is there.
bool RestoreSingleRowTable(const char* table);
// At the database's opening: each single-row table is checked by the engine (a damaged
// one is reported) and its row made again when it was lost.
void CheckSingleRowTables();

// While a base made at this start is brought to the disk (the mark of its creation still in
// place, see UpdateDatabase), the thread that finishes it holds back the statements of
// other threads that write (Execute): a setting written then would be made again with the
// base by the next start if this one were interrupted. Reads go on. False releases them.
void HoldWritesOfOtherThreads(bool hold);
// Before a base made at this start can be read (a fresh home: the program goes on without
// waiting for it), the statements of the threads other than `holder` wait, but for the reads
// that `answer` answers without the base (the defaults of a new base's single rows).
// ReleaseStatementsOfOtherThreads lets them go on (writes then stay held as
// HoldWritesOfOtherThreads says); after a start that failed (`failure`: its reason) the
// single rows are still answered and the other statements find no client and throw that
// reason, until a client is registered again.
using Answer = std::function<std::optional<std::vector<Row>>(const char* sql)>;
void HoldStatementsOfOtherThreads(std::thread::id holder, Answer answer);
void ReleaseStatementsOfOtherThreads(const std::string& failure = "");

// Stored flags: true only for the exact text "YES".
bool IsYes(const std::optional<std::string>& value);
inline const char* YesNo(bool flag) { return flag ? "YES" : "NO"; }
// An integer from its leading digits (optional sign first; no digits gives 0).
int LeadingInt(const std::optional<std::string>& value);
// A real from its leading decimal number (0 when none); the "C" locale's point.
double LeadingReal(const std::optional<std::string>& value);
// A table or column name that programs pass: letters, digits and '_' only, quoted.
std::string Identifier(const char* name);

}  // namespace settings

// Generic column access (single-row tables for the yes/no pair).
bool DbReadYesNo(const char* table, const char* column);
bool DbWriteYesNo(const char* table, const char* column, bool flag);
// A condition of DbReadInt: the column equals the bound value.
struct DbCondition {
  const char* column;
  nVARNBaseEmbedded::Param value;
};
bool DbReadInt(int& out, const char* table, const char* column, const std::optional<DbCondition>& condition = {});
