// The embedded server of the process and its raw connections, behind the client class;
// the only place that sees the database toolkit's headers.
#pragma once

#include <localdb/DbTypes.h>

#include <functional>
#include <memory>
#include <string>

namespace nVARNBaseEmbedded::detail {

// Starts the server of the process on the folder (empty: the user's data folder), once:
// takes the folder's lock file, waiting up to lockTimeoutMs for another process that
// holds it. A later call with another folder fails: the server cannot be restarted.
// Throws CQueryException.
void EnsureServer(const std::string& dataFolder, const std::string& language, int lockTimeoutMs);
std::string RunningFolder();
// See CVARNDbEmbedded::DeferSyncs and SetSyncsRestoredHook.
bool DeferSyncs(bool defer);
std::function<void()> SetSyncsRestoredHook(std::function<void()> hook);
// The folder an empty setting means: $XDG_DATA_HOME/koltoxu/db, else ~/.local/share/koltoxu/db.
std::string DefaultDataFolder();
// The data folder a setting names, as the server takes it (empty when none can be named).
std::string ResolveDataFolder(const std::string& dataFolder);
// See CVARNDbEmbedded::HoldsDatabase.
bool HoldsDatabase(const std::string& dataFolder, const std::string& database);

struct RawConnection;
// Opens a connection to the database, made when missing. Throws CQueryException.
RawConnection* Open(const std::string& database);
void Close(RawConnection* connection);

struct RawOutcome {
  std::unique_ptr<CResultSet> rows;  // null when the statement yields no result set
  long long affected = 0;
  long long insertId = 0;
};
// Runs one statement (prepared when params is given) and reads its rows. Throws
// CQueryException with the server's error.
RawOutcome Execute(RawConnection* connection, const char* statement, const Params* params);

}  // namespace nVARNBaseEmbedded::detail
