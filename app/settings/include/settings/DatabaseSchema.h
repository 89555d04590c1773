// The settings database's schema: the version-1 base made when the database is missing,
// and the versioned update steps that bring it to the current version at every start.
#pragma once

#include <string>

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

// Brings the schema up to date: creates the base when the database has none of its tables
// (or makes again a base whose first start did not end), reads the newest version, runs
// the steps above it and records the version reached; a lost version record repeats the
// steps. A start interrupted at any point leaves a base the next start finishes or makes
// again; a base that may hold the user's settings is never made again. Errors are shown.
void UpdateDatabase();
// Runs the steps above the current version (resuming after the last step a failed run
// completed); reached is the version of the last step that ran. False after a failing
// step, which is shown and recorded so that the next start resumes there. On a base made
// at this start (`fresh`), consecutive steps that add columns to one table are written as
// one ALTER TABLE: the table is rebuilt once for them, not once per column.
bool ExecuteUpdateRequests(int current, int& reached, bool fresh = false);
// The same when the schema's version was lost (the version table gone or empty while the
// settings tables exist): every step above current runs again, one that fails is taken as
// already done and counted in skipped.
void RepeatUpdateRequests(int current, int& reached, int& skipped);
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
  // without sizes stay as they are. The new tables are built aside and swapped in with one
  // rename, so the step is whole or not done, and a repeated run finds it done.
  void UpdatePrinter();
};
