// The client object: one connection, one lock around each call, stored result sets.
#include <localdb/CVARNDbEmbedded.h>

#include "EmbeddedServer.h"

namespace nVARNBaseEmbedded {

void CResultSet::AddRow(std::vector<std::optional<std::string>> row) { m_rows.push_back(std::move(row)); }

// Rows are handed out once, front to back. The array has one extra null entry, so a row of "7" and
// NULL gives "7", null, null; Columns() tells a NULL from the end. The array is overwritten by the
// next call, while the texts it points to live in m_rows until the set is deleted.
char** CResultSet::Next() {
  if (m_next >= m_rows.size()) return nullptr;
  auto& row = m_rows[m_next++];
  m_current.assign(row.size() + 1, nullptr);
  for (size_t i = 0; i < row.size(); ++i)
    if (row[i]) m_current[i] = row[i]->data();
  return m_current.data();
}

// Ties the raw connection to its owner's lifetime. If opening throws, raw is still null and Close
// ignores it.
struct CVARNDbEmbedded::Connection {
  detail::RawConnection* raw = nullptr;
  ~Connection() { detail::Close(raw); }
};

struct CVARNDbEmbedded::Outcome {
  detail::RawOutcome raw;
};

CVARNDbEmbedded::CVARNDbEmbedded() = default;
CVARNDbEmbedded::~CVARNDbEmbedded() = default;

// Only stores the values; they are used at the next o_bConnexion.
void CVARNDbEmbedded::o_InitDataBaseDir(const char* dataFolder, const char* language) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_dataFolder = dataFolder ? dataFolder : "";
  m_language = language ? language : "";
}

void CVARNDbEmbedded::SetLockTimeoutMs(int milliseconds) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Zero means one attempt at the folder's lock, then failure without waiting.
  m_lockTimeoutMs = milliseconds < 0 ? 0 : milliseconds;
}

int CVARNDbEmbedded::o_bConnexion(const char* database, const char*, const char*, const char*, unsigned int, char,
                                  unsigned int, const char*, unsigned int) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // The old connection is closed first, so a failed reconnect leaves the client unconnected.
  m_connection.reset();
  try {
    detail::EnsureServer(m_dataFolder, m_language, m_lockTimeoutMs);
    auto connection = std::make_unique<Connection>();
    connection->raw = detail::Open(database ? database : "");
    // Reached only once opening has succeeded, so a non-null m_connection always holds an opened
    // connection.
    m_connection = std::move(connection);
    m_lastError.clear();
    return 1;
  } catch (const CQueryException& e) {
    m_lastError = e.m_strMessage;
    return 0;
  }
}

std::string CVARNDbEmbedded::o_strGetLastError() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_lastError;
}

bool CVARNDbEmbedded::IsConnected() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_connection != nullptr;
}

CVARNDbEmbedded::Outcome CVARNDbEmbedded::Run(const char* statement, const Params* params, bool) {
  // Held until the statement has finished and its rows are stored. m_lastError is read directly
  // below because o_strGetLastError would lock this same non-recursive mutex again.
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_connection)
    throw CQueryException(2006, m_lastError.empty() ? std::string("Not connected to the settings database")
                                                    : "Not connected to the settings database: " + m_lastError);
  return Outcome{detail::Execute(m_connection->raw, statement, params)};
}

ResultatRequete CVARNDbEmbedded::o_ExecuteRequete(const char* statement) {
  // Rows the statement may produce are dropped with the outcome.
  Outcome o = Run(statement, nullptr, false);
  return ResultatRequete{static_cast<int32_t>(o.raw.affected), static_cast<int32_t>(o.raw.insertId)};
}

ResultatRequete CVARNDbEmbedded::o_ExecuteRequete(const char* statement, const Params& params) {
  // Even an empty list is passed as a non-null pointer, so this overload always takes the prepared
  // path.
  Outcome o = Run(statement, &params, false);
  return ResultatRequete{static_cast<int32_t>(o.raw.affected), static_cast<int32_t>(o.raw.insertId)};
}

st_mysql_res* CVARNDbEmbedded::o_pExecuteRequeteSELECT(const char* statement) {
  // Ownership passes to the caller, who gives the set back through o_vLibereRessource. A SELECT
  // that matches nothing yields an empty set, not null.
  return Run(statement, nullptr, true).raw.rows.release();
}

st_mysql_res* CVARNDbEmbedded::o_pExecuteRequeteSELECT(const char* statement, const Params& params) {
  return Run(statement, &params, true).raw.rows.release();
}

// Counts all stored rows, however many have been fetched already.
uint64_t CVARNDbEmbedded::o_uiGetNbEnregistrementsTrouve(st_mysql_res* result) {
  return result ? result->RowCount() : 0;
}

char** CVARNDbEmbedded::o_rGetEnregistrementSuivant(st_mysql_res* result) { return result ? result->Next() : nullptr; }

// Clearing the caller's pointer makes a second release harmless.
void CVARNDbEmbedded::o_vLibereRessource(st_mysql_res*& result) {
  delete result;
  result = nullptr;
}

std::string CVARNDbEmbedded::RunningDataFolder() { return detail::RunningFolder(); }

// A null database name becomes empty, for which the answer is true.
bool CVARNDbEmbedded::HoldsDatabase(const char* dataFolder, const char* database) {
  return detail::HoldsDatabase(dataFolder ? dataFolder : "", database ? database : "");
}

bool CVARNDbEmbedded::DeferSyncs(bool defer) { return detail::DeferSyncs(defer); }

// Returning the previous hook lets a caller put it back later.
std::function<void()> CVARNDbEmbedded::SetSyncsRestoredHook(std::function<void()> hook) {
  return detail::SetSyncsRestoredHook(std::move(hook));
}

}  // namespace nVARNBaseEmbedded
