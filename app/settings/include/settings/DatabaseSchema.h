// The settings database's schema: the version-1 base made when the database is missing,
// and the versioned update steps that bring it to the current version at every start.
#pragma once

#include <settings/DbAccess.h>

#include <optional>
#include <string>
#include <vector>

// One update step: the schema version it belongs to and its statement (or a marked step
// "VARN_SOFT_DBUPDATE <name>" carried out in code).
struct DbUpdateStep {
  int version;
  char statement[4096];
};

// The steps in their fixed order, and their number.
const DbUpdateStep* GetDbUpdateSteps();
int GetDbUpdateStepCount();
// The schema version the steps reach.
constexpr int kCurrentDbVersion = 13;

// Creates the version-1 tables, their single rows, the film rows and the first version
// row when the database has no version table; true when it made them. Throws
// nVARNBaseEmbedded::CQueryException.
bool CreateVersion1Database();

// Brings the schema up to date: creates the base directly at the current version when the
// database has none of its tables (or makes again a base whose first start did not end),
// reads the newest version, runs the steps above it and records the version reached; a lost version record is found
// again from the schema (FindSchemaVersion) and the update goes on from there. A start
// interrupted at any point leaves a base the next start finishes or makes again; a base
// that may hold the user's settings is never made again. Errors are shown.
void UpdateDatabase();
// What a new base answers to a read of its single-row tables' columns, known without the
// base: "SELECT <columns> FROM preferences|derniere_config" (names optionally quoted, an
// optional LIMIT 1) gives their defaults in one row; any other statement, nothing. For the
// reads of a fresh home's start (settings::HoldStatementsOfOtherThreads).
std::optional<std::vector<settings::Row>> AnswerOfANewBase(const char* sql);
// Runs the steps above the current version (resuming after the last step a failed run
// completed); reached is the version of the last step that ran. False after a failing
// step, which is shown and recorded so that the next start resumes there.
bool ExecuteUpdateRequests(int current, int& reached);

// What the schema tells of its version when the record of it is lost (the version table
// gone or empty while the settings tables exist), read from information_schema.
struct FoundSchemaVersion {
  // The highest version all of whose schema steps (and those of the versions below it)
  // have taken effect.
  int version = 1;
  // For each step (numbered from 0 here), whether the update still runs it.
  std::vector<bool> run;
  // Schema steps above `version` found in effect (a run killed in the middle of a version).
  int inEffect = 0;
};
// Reads the schema's tables and columns and finds its version and the steps still to run.
// The tables named in `remade` were made again at this start (the version table, a
// version-1 table that was gone): they tell nothing of the version, and every step on
// them runs. Throws nVARNBaseEmbedded::CQueryException.
FoundSchemaVersion FindSchemaVersion(const std::vector<std::string>& remade);
// The update after a lost record: the steps `found` selects, in order, each recorded in
// the update's progress (under the version found) once done, so that a start killed in
// between goes on at the next one; reached is the version of the last step. False after a
// failing step, which is shown.
bool RepeatUpdateRequests(const FoundSchemaVersion& found, int& reached);
// The program file's version "%u.%u.%u.%u"; empty without a version block.
std::string GetFileVersionString();

// The steps carried out in code.
class CSoftDatabaseUpdater {
 public:
  CSoftDatabaseUpdater();
  virtual ~CSoftDatabaseUpdater();
  // "PRINTER" runs the printer split; any other name does nothing. Throws CQueryException.
  void Update(const char* name);

 protected:
  // Splits every printer with n film sizes into n printers with one size each; printers
  // without sizes stay as they are. The new tables are built aside and marked whole, their
  // rows then replace the live tables' rows and the live printer table is marked split:
  // a run killed at any moment is completed by the next one, and a repeated run finds the
  // split done (no table is renamed: a killed rename of a table's files can lose it).
  void UpdatePrinter();
  // Builds the three tables aside from the live ones and marks them whole, last (the first
  // stage of UpdatePrinter).
  void BuildPrinterSplitAside();
};
