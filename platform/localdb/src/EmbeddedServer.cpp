// The embedded server: started once per process with its private data folder, grant
// checks and networking off, table names case-insensitive, the crash-safe Aria engine
// only, and texts stored as single bytes (latin1 keeps every ISO-8859-15 byte as it is).
#define EMBEDDED_LIBRARY 1
#include "EmbeddedServer.h"
#include <win32/diagnostics.h>
#include <win32/shellfolders.h>

#include <mysql.h>
#include <openssl/crypto.h>
#include <win32/codepage.h>

#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace nVARNBaseEmbedded::detail {

namespace {

// Client-side error numbers of our own (the server's own numbers are below 2000).
constexpr int kErrServer = 2000;
constexpr int kErrLocked = 2001;
constexpr int kErrParams = 2002;

// Every call into the server runs on one thread of its own: the server is used by one
// thread only, and that thread is not the process's main thread, whose stack bounds the
// server would look up again at every statement (a read of the whole memory map).
class ServerThread {
 public:
  // Runs f on the server thread and answers its result (or rethrows its exception).
  template <class F>
  auto Run(F f) -> decltype(f()) {
    using R = decltype(f());
    std::packaged_task<R()> task(std::move(f));
    auto result = task.get_future();
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (!m_thread.joinable()) m_thread = std::thread([this] { Loop(); });
      m_tasks.emplace_back([&task] { task(); });
    }
    m_wake.notify_one();
    return result.get();
  }
  // Ends the thread once its queue is empty.
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) m_thread.join();
  }

 private:
  void Loop() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
        if (m_tasks.empty()) return;
        task = std::move(m_tasks.front());
        m_tasks.pop_front();
      }
      task();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_tasks;
  std::thread m_thread;
  bool m_stop = false;
};

ServerThread& Server() {
  static ServerThread* server = new ServerThread;  // lives until the process ends
  return *server;
}

std::mutex g_serverMutex;
bool g_started = false;
bool g_ended = false;
std::string g_folder;
int g_lockFd = -1;
std::set<RawConnection*> g_open;

[[noreturn]] void Fail(int code, const std::string& text) { throw CQueryException(code, text); }

std::string ErrnoText() { return std::strerror(errno); }

// Makes every missing folder of the path; the last one private to the user.
void MakePrivateFolder(const std::string& path) {
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    std::string part = path.substr(0, pos);
    if (::mkdir(part.c_str(), pos == path.size() ? 0700 : 0755) != 0 && errno != EEXIST)
      Fail(kErrServer, "Cannot create the settings database folder " + part + ": " + ErrnoText());
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    Fail(kErrServer, "The settings database folder " + path + " is not a folder");
  if (st.st_uid != ::geteuid())
    Fail(kErrServer, "The settings database folder " + path + " belongs to another user");
  if ((st.st_mode & 0777) != 0700 && ::chmod(path.c_str(), 0700) != 0)
    Fail(kErrServer, "Cannot make the settings database folder " + path + " private: " + ErrnoText());
}

// Takes the lock file of the folder, waiting for another process that holds it.
int TakeLock(const std::string& folder, int timeoutMs) {
  std::string path = folder + "/koltoxu-db.lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) Fail(kErrLocked, "Cannot open the lock file " + path + ": " + ErrnoText());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      std::string text = ErrnoText();
      ::close(fd);
      Fail(kErrLocked, "Cannot lock " + path + ": " + text);
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      char owner[32] = {0};
      ssize_t n = ::pread(fd, owner, sizeof owner - 1, 0);
      ::close(fd);
      std::string who = n > 0 ? std::string(owner, static_cast<size_t>(n)) : std::string("unknown");
      while (!who.empty() && (who.back() == '\n' || who.back() == ' ')) who.pop_back();
      Fail(kErrLocked, "The settings database in " + folder + " is in use by another program (process " + who +
                           "); gave up after " + std::to_string(timeoutMs / 1000.0).substr(0, 4) + " s");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) {
    ssize_t ignored = ::pwrite(fd, pid.data(), pid.size(), 0);
    (void)ignored;
  }
  return fd;
}

// The storage engine writes its control file (52 bytes) whole at its first start and only
// rewrites it in place afterwards. A first start killed while writing it leaves a short file,
// with which the engine refuses to start ever again; no table was written by then, so the
// short file and the engine's log of that start are removed and the engine makes them anew.
void RemoveInterruptedEngineStart(const std::string& folder) {
  constexpr off_t kControlFileSize = 52;
  const std::string control = folder + "/aria_log_control";
  struct stat st {};
  if (::stat(control.c_str(), &st) != 0 || st.st_size >= kControlFileSize) return;
  KxDiagnosticAt(KxLevel::Warning, "localdb: the storage engine's control file of an interrupted first start is remade\n");
  ::unlink(control.c_str());
  for (int n = 1; n < 100; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/aria_log.%08d", n);
    if (::unlink((folder + name).c_str()) != 0) break;
  }
}

void EndServer() {
  {
    std::lock_guard<std::mutex> lock(g_serverMutex);
    if (!g_started || g_ended) return;
    g_ended = true;
  }
  Server().Run([] {
    std::lock_guard<std::mutex> lock(g_serverMutex);
    for (RawConnection* c : g_open) mysql_close(reinterpret_cast<MYSQL*>(c));
    g_open.clear();
    mysql_library_end();
    return 0;
  });
  Server().Stop();
}

[[noreturn]] void FailFrom(MYSQL* m) { Fail(static_cast<int>(mysql_errno(m)), mysql_error(m)); }
[[noreturn]] void FailFrom(MYSQL_STMT* s) { Fail(static_cast<int>(mysql_stmt_errno(s)), mysql_stmt_error(s)); }

}  // namespace

std::string DefaultDataFolder() {
  // "" without a home: the caller refuses to start rather than use a shared folder.
  const std::string base = KxXdgBaseFolder("XDG_DATA_HOME", ".local/share");
  return base.empty() ? base : base + "/koltoxu/db";
}

namespace {

// Takes the umask's bits away from every file and folder below the folder (links left alone).
void ApplyUmask(const std::string& folder, mode_t mask) {
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
    if ((st.st_mode & mask) != 0) ::chmod(it->path().c_str(), st.st_mode & 07777 & ~mask);
  }
}

}  // namespace

std::string ResolveDataFolder(const std::string& dataFolder) {
  std::string folder;
  if (dataFolder.empty()) {
    folder = DefaultDataFolder();
    if (folder.empty()) return folder;
  } else {
    folder = KxLatin9ToUtf8(dataFolder);
    if (folder[0] != '/') {
      char cwd[4096];
      if (::getcwd(cwd, sizeof cwd)) folder = std::string(cwd) + "/" + folder;
    }
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

namespace {

// The folder the server keeps a database in (its names in lower case, as the server is
// started to keep them).
std::string DatabaseFolder(const std::string& dataFolder, const std::string& database) {
  std::string path = dataFolder + "/";
  for (char c : database) path += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return path;
}

}  // namespace

bool HoldsDatabase(const std::string& dataFolder, const std::string& database) {
  const std::string folder = ResolveDataFolder(dataFolder);
  if (folder.empty() || database.empty()) return true;
  const std::string path = DatabaseFolder(folder, database);
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 || errno != ENOENT;
}

void EnsureServer(const std::string& dataFolder, const std::string& language, int lockTimeoutMs) {
  const std::string folder = ResolveDataFolder(dataFolder);
  if (folder.empty())
    Fail(kErrServer, "The settings database has no folder: neither HOME nor XDG_DATA_HOME names one, and the "
                     "user's account has no home folder");

  std::lock_guard<std::mutex> lock(g_serverMutex);
  if (g_ended) Fail(kErrServer, "The settings database server has been stopped and cannot start again");
  if (g_started) {
    if (folder != g_folder)
      Fail(kErrServer, "The settings database server already runs on " + g_folder + " and cannot move to " + folder);
    return;
  }
  MakePrivateFolder(folder);
  int fd = TakeLock(folder, lockTimeoutMs);
  RemoveInterruptedEngineStart(folder);

  std::string dataArg = "--datadir=" + folder;
  std::string tmpArg = "--tmpdir=" + folder;
  std::string logArg = "--log-error=" + folder + "/server.log";
  std::string fileArg = "--secure-file-priv=" + folder;
  // No configuration file of the machine or the user (a MariaDB server's my.cnf, ~/.my.cnf,
  // MYSQL_HOME) is read: every option the server needs is given here; "--no-defaults" must
  // come first.
  std::vector<std::string> args = {"koltoxu", "--no-defaults", dataArg, tmpArg, logArg, fileArg, "--skip-grant-tables",
                                   "--skip-networking", "--lower-case-table-names=1", "--innodb=OFF",
                                   "--default-storage-engine=Aria", "--default-tmp-storage-engine=Aria",
                                   "--character-set-server=latin1", "--collation-server=latin1_swedish_ci",
                                   "--skip-log-bin",
                                   // No statistics tables exist here: not looking for them at every query.
                                   "--use-stat-tables=NEVER", "--histogram-size=0",
                                   // The server thread has the default thread stack (8 MB): let
                                   // the server use half of it, also in instrumented builds.
                                   "--thread-stack=4194304",
                                   // Caches sized to a settings base of a few hundred KB: the
                                   // server's defaults (128 MB each) were allocated and the
                                   // unused MyISAM key cache cleared at every start, most of the
                                   // program's resident memory and a tenth of its start.
                                   "--key-buffer-size=65536", "--aria-pagecache-buffer-size=4194304"};
  // Only the built-in English messages are installed with the embedded library; another
  // message language would stop the server from starting, so it is noted and left aside.
  if (!language.empty() && language != "english" && language != "en_US")
    KxDiagnosticAt(KxLevel::Warning, "localdb: message language \"%s\" is not installed; English messages are used\n",
                 language.c_str());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The server reopens the standard error on its log file: its start messages stay there,
  // and the process gets its own standard error back (its diagnostics, sanitizer reports).
  // The server sets the process's umask for its own files (group-writable): the process
  // gets its own back, so the files the program makes afterwards keep their modes.
  const mode_t processUmask = ::umask(077);
  ::umask(processUmask);
  // The server's start checks the crypto library by putting an allocator of its own in
  // place and counting what two calls allocate; another thread's allocations through the
  // library meanwhile fail that check, and the server then ends the whole process. One
  // allocation first closes the library's allocator to changes: the server sees it fixed
  // and skips the check, as it does when anything else of the process used the library.
  OPENSSL_free(OPENSSL_malloc(1));
  const int started = KxKeepingStandardError(
      [&] { return Server().Run([&] { return mysql_library_init(static_cast<int>(args.size()), argv.data(), nullptr); }); });
  ::umask(processUmask);
  // What the server made while its own umask stood (its log, the engine's control and log
  // files: 0660) takes the process's: nothing of the settings database is left readable or
  // writable beyond what the user's umask allows. Later files keep it by themselves.
  ApplyUmask(folder, processUmask);
  if (started != 0) {
    ::close(fd);
    Fail(kErrServer, "The settings database server did not start on " + folder + " (see " + folder + "/server.log)");
  }
  g_started = true;
  g_folder = folder;
  g_lockFd = fd;
  std::atexit(EndServer);
}

}  // namespace nVARNBaseEmbedded::detail

// The server library's switch that turns its file syncs into no-ops (my_bool).
extern "C" char my_disable_sync;

namespace nVARNBaseEmbedded::detail {

namespace {

// Every file and folder below the folder, then the folder, to the disk.
bool SyncTree(const std::string& folder) {
  bool ok = true;
  std::error_code ec;
  std::vector<std::string> folders{folder};
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const bool isFolder = it->is_directory(ec);
    if (!isFolder && !it->is_regular_file(ec)) continue;
    if (isFolder) {
      folders.push_back(it->path().string());
      continue;
    }
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fdatasync(fd) != 0) ok = false;
    if (fd >= 0) ::close(fd);
  }
  if (ec) ok = false;
  for (auto f = folders.rbegin(); f != folders.rend(); ++f) {
    const int fd = ::open(f->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) ok = false;
    if (fd >= 0) ::close(fd);
  }
  return ok;
}

}  // namespace

namespace {
std::mutex g_hookMutex;
std::function<void()> g_syncsRestoredHook;
}  // namespace

std::function<void()> SetSyncsRestoredHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  std::swap(g_syncsRestoredHook, hook);
  return hook;
}

bool DeferSyncs(bool defer) {
  std::string folder = RunningFolder();
  if (folder.empty()) return false;
  // On the server thread, between statements: a statement runs wholly with or without syncs.
  Server().Run([&] {
    my_disable_sync = defer ? 1 : 0;
    return 0;
  });
  if (defer) return true;
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    hook = g_syncsRestoredHook;
  }
  if (hook) hook();
  // On the calling thread: the server thread meanwhile serves the statements of others.
  return SyncTree(folder);
}

std::string RunningFolder() {
  std::lock_guard<std::mutex> lock(g_serverMutex);
  return g_started && !g_ended ? g_folder : std::string();
}

RawConnection* OpenOnServer(const std::string& database);

RawConnection* Open(const std::string& database) {
  for (char c : database)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
      Fail(kErrParams, "Invalid database name: " + database);
  if (database.empty()) Fail(kErrParams, "No database name");
  return Server().Run([&] { return OpenOnServer(database); });
}

RawConnection* OpenOnServer(const std::string& database) {
  MYSQL* m = mysql_init(nullptr);
  if (!m) Fail(kErrServer, "Out of memory");
  mysql_options(m, MYSQL_OPT_USE_EMBEDDED_CONNECTION, nullptr);
  mysql_options(m, MYSQL_SET_CHARSET_NAME, "latin1");
  if (!mysql_real_connect(m, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0)) {
    CQueryException e(static_cast<int>(mysql_errno(m)), mysql_error(m));
    mysql_close(m);
    throw e;
  }
  std::string create = "CREATE DATABASE IF NOT EXISTS `" + database + "` CHARACTER SET latin1";
  // A database's folder without its options file (db.opt: its character set) was left by a
  // process killed between the two while it made the database; the server takes such a
  // folder for the database and never writes the file: it is written again here.
  std::string options;
  {
    std::lock_guard<std::mutex> lock(g_serverMutex);
    options = DatabaseFolder(g_folder, database) + "/db.opt";
  }
  std::string alter = "ALTER DATABASE `";
  alter.append(database).append("` CHARACTER SET latin1");
  if (mysql_real_query(m, create.c_str(), create.size()) != 0 ||
      (::access(options.c_str(), F_OK) != 0 && mysql_real_query(m, alter.c_str(), alter.size()) != 0) ||
      mysql_select_db(m, database.c_str()) != 0) {
    CQueryException e(static_cast<int>(mysql_errno(m)), mysql_error(m));
    mysql_close(m);
    throw e;
  }
  auto* c = reinterpret_cast<RawConnection*>(m);
  std::lock_guard<std::mutex> lock(g_serverMutex);
  g_open.insert(c);
  return c;
}

void Close(RawConnection* connection) {
  if (!connection) return;
  {
    std::lock_guard<std::mutex> lock(g_serverMutex);
    if (g_ended || !g_open.erase(connection)) return;
  }
  Server().Run([connection] {
    mysql_close(reinterpret_cast<MYSQL*>(connection));
    return 0;
  });
}

namespace {

RawOutcome ExecuteText(MYSQL* m, const char* statement) {
  RawOutcome out;
  if (mysql_real_query(m, statement, std::strlen(statement)) != 0) FailFrom(m);
  MYSQL_RES* res = mysql_store_result(m);
  if (res) {
    unsigned columns = mysql_num_fields(res);
    out.rows = std::make_unique<CResultSet>(columns);
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
      unsigned long* lengths = mysql_fetch_lengths(res);
      std::vector<std::optional<std::string>> values(columns);
      for (unsigned i = 0; i < columns; ++i)
        if (row[i]) values[i] = std::string(row[i], lengths[i]);
      out.rows->AddRow(std::move(values));
    }
    mysql_free_result(res);
  } else if (mysql_field_count(m) != 0) {
    FailFrom(m);
  }
  out.affected = static_cast<long long>(mysql_affected_rows(m));
  out.insertId = static_cast<long long>(mysql_insert_id(m));
  if (out.rows) out.affected = 0;
  return out;
}

struct StatementGuard {
  MYSQL_STMT* s;
  ~StatementGuard() { if (s) mysql_stmt_close(s); }
};

RawOutcome ExecutePrepared(MYSQL* m, const char* statement, const Params& params) {
  RawOutcome out;
  StatementGuard guard{mysql_stmt_init(m)};
  MYSQL_STMT* s = guard.s;
  if (!s) FailFrom(m);
  if (mysql_stmt_prepare(s, statement, std::strlen(statement)) != 0) FailFrom(s);
  unsigned long expected = mysql_stmt_param_count(s);
  if (expected != params.size())
    Fail(kErrParams, "The statement takes " + std::to_string(expected) + " values, " + std::to_string(params.size()) +
                         " were given: " + statement);
  std::vector<MYSQL_BIND> binds(params.size());
  std::vector<long long> ints(params.size());
  std::vector<double> reals(params.size());
  std::vector<unsigned long> lengths(params.size());
  for (size_t i = 0; i < params.size(); ++i) {
    MYSQL_BIND& b = binds[i];
    std::memset(&b, 0, sizeof b);
    const Param::Value& v = params[i].Get();
    if (std::holds_alternative<long long>(v)) {
      ints[i] = std::get<long long>(v);
      b.buffer_type = MYSQL_TYPE_LONGLONG;
      b.buffer = &ints[i];
    } else if (std::holds_alternative<double>(v)) {
      reals[i] = std::get<double>(v);
      b.buffer_type = MYSQL_TYPE_DOUBLE;
      b.buffer = &reals[i];
    } else if (std::holds_alternative<std::string>(v)) {
      const std::string& text = std::get<std::string>(v);
      lengths[i] = text.size();
      b.buffer_type = MYSQL_TYPE_STRING;
      b.buffer = const_cast<char*>(text.data());
      b.buffer_length = text.size();
      b.length = &lengths[i];
    } else {
      b.buffer_type = MYSQL_TYPE_NULL;
    }
  }
  if (!binds.empty() && mysql_stmt_bind_param(s, binds.data()) != 0) FailFrom(s);
  if (mysql_stmt_execute(s) != 0) FailFrom(s);

  MYSQL_RES* meta = mysql_stmt_result_metadata(s);
  if (meta) {
    unsigned columns = mysql_num_fields(meta);
    mysql_free_result(meta);
    if (mysql_stmt_store_result(s) != 0) FailFrom(s);
    out.rows = std::make_unique<CResultSet>(columns);
    constexpr unsigned long kBuffer = 256;
    std::vector<MYSQL_BIND> results(columns);
    std::vector<std::vector<char>> buffers(columns, std::vector<char>(kBuffer));
    std::vector<unsigned long> sizes(columns);
    std::vector<my_bool> nulls(columns), errors(columns);
    for (unsigned i = 0; i < columns; ++i) {
      MYSQL_BIND& b = results[i];
      std::memset(&b, 0, sizeof b);
      b.buffer_type = MYSQL_TYPE_STRING;
      b.buffer = buffers[i].data();
      b.buffer_length = kBuffer;
      b.length = &sizes[i];
      b.is_null = &nulls[i];
      b.error = &errors[i];
    }
    if (columns && mysql_stmt_bind_result(s, results.data()) != 0) FailFrom(s);
    for (;;) {
      int rc = mysql_stmt_fetch(s);
      if (rc == MYSQL_NO_DATA) break;
      if (rc == 1) FailFrom(s);
      std::vector<std::optional<std::string>> values(columns);
      for (unsigned i = 0; i < columns; ++i) {
        if (nulls[i]) continue;
        if (sizes[i] <= kBuffer) {
          values[i] = std::string(buffers[i].data(), sizes[i]);
          continue;
        }
        // A longer value than the buffer: read it whole into a buffer of its size.
        std::string whole(sizes[i], '\0');
        MYSQL_BIND b;
        std::memset(&b, 0, sizeof b);
        unsigned long got = 0;
        b.buffer_type = MYSQL_TYPE_STRING;
        b.buffer = whole.data();
        b.buffer_length = whole.size();
        b.length = &got;
        if (mysql_stmt_fetch_column(s, &b, i, 0) != 0) FailFrom(s);
        values[i] = std::move(whole);
      }
      out.rows->AddRow(std::move(values));
    }
  } else if (mysql_stmt_field_count(s) != 0) {
    FailFrom(s);
  } else {
    out.affected = static_cast<long long>(mysql_stmt_affected_rows(s));
    out.insertId = static_cast<long long>(mysql_stmt_insert_id(s));
  }
  return out;
}

}  // namespace

RawOutcome Execute(RawConnection* connection, const char* statement, const Params* params) {
  if (!statement) Fail(kErrParams, "No statement");
  auto* m = reinterpret_cast<MYSQL*>(connection);
  {
    std::lock_guard<std::mutex> lock(g_serverMutex);
    if (g_ended || !g_open.count(connection)) Fail(kErrServer, "The settings database server has stopped");
  }
  return Server().Run([&] { return params ? ExecutePrepared(m, statement, *params) : ExecuteText(m, statement); });
}

}  // namespace nVARNBaseEmbedded::detail
