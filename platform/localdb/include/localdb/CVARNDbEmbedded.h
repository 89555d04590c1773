// The settings database client: an embedded MySQL-dialect server started once per
// process on a private data folder, reached through one connection per client object.
// Every operation is safe against concurrent calls from other threads: one lock per
// connection, and every call into the server carried out by the server's own thread;
// result sets are read completely before the lock is released and belong to the
// calling thread.
// Values that come from outside travel as bound parameters (the overloads with a
// parameter list run prepared statements); the texts are ISO-8859-15 bytes, stored and
// returned unchanged.
#pragma once

#include <localdb/DbTypes.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

// The result-set handle of the client: opaque to callers.
using st_mysql_res = nVARNBaseEmbedded::CResultSet;

namespace nVARNBaseEmbedded {

class CVARNDbEmbedded {
 public:
  CVARNDbEmbedded();
  virtual ~CVARNDbEmbedded();
  CVARNDbEmbedded(const CVARNDbEmbedded&) = delete;
  CVARNDbEmbedded& operator=(const CVARNDbEmbedded&) = delete;

  // The data folder (empty: $XDG_DATA_HOME/koltoxu/db) and the server's message language
  // (empty: English); only the first client of the process that connects starts the server.
  void o_InitDataBaseDir(const char* dataFolder, const char* language);
  // How long a start waits for another process that holds the data folder (default 10 s).
  void SetLockTimeoutMs(int milliseconds);

  // Starts the server when this process has not yet, then opens a connection to the
  // database (made when missing). Answers 1 on success, 0 on failure: the reason is kept
  // (o_strGetLastError) and every later statement throws it.
  int o_bConnexion(const char* database, const char* user, const char* password, const char* host,
                   unsigned int port, char options, unsigned int timeout, const char* socket, unsigned int flags);
  std::string o_strGetLastError() const;
  bool IsConnected() const;

  // A statement without rows.
  ResultatRequete o_ExecuteRequete(const char* statement);
  ResultatRequete o_ExecuteRequete(const char* statement, const Params& params);
  // A statement and its rows; null when it yields no result set.
  st_mysql_res* o_pExecuteRequeteSELECT(const char* statement);
  st_mysql_res* o_pExecuteRequeteSELECT(const char* statement, const Params& params);
  uint64_t o_uiGetNbEnregistrementsTrouve(st_mysql_res* result);
  char** o_rGetEnregistrementSuivant(st_mysql_res* result);
  void o_vLibereRessource(st_mysql_res*& result);

  // The data folder the server of this process runs on (empty before it started).
  static std::string RunningDataFolder();
  // Whether the data folder that `dataFolder` names (as o_InitDataBaseDir takes it; empty: the
  // user's) holds the database's folder; true when no folder can be named (the start then
  // says why). A database without its folder is made by the first connection: a new one.
  static bool HoldsDatabase(const char* dataFolder, const char* database);
  // While a base is first made (its whole schema at once, nothing of the user's in it yet):
  // true lets the server write without waiting for each file to reach the disk; false waits
  // no longer per file again and brings every file of the data folder to the disk once.
  // Answers false when the server does not run or a file could not be synced. The files are
  // synced on the calling thread: the server meanwhile runs the statements of other threads.
  static bool DeferSyncs(bool defer);
  // Called by DeferSyncs(false) on its thread once the server syncs its writes again, before
  // the data folder's files are brought to the disk: whatever was written while the syncs
  // were held back is readable from then on. Answers the hook set before (empty: none).
  static std::function<void()> SetSyncsRestoredHook(std::function<void()> hook);

 private:
  struct Connection;
  struct Outcome;
  Outcome Run(const char* statement, const Params* params, bool wantRows);

  std::string m_dataFolder;
  std::string m_language;
  int m_lockTimeoutMs = 10000;
  std::string m_lastError;
  mutable std::mutex m_mutex;
  std::unique_ptr<Connection> m_connection;
};

}  // namespace nVARNBaseEmbedded
