// Child process of the client's tests. Modes:
//   write FOLDER   adds numbered rows to table kv, printing each number once committed,
//                  until it is killed;
//   dump FOLDER    prints the row count and the highest number, then the rows not
//                  updated, one a line; or "error: <text>";
//   hold FOLDER    opens the database, prints "ready" and keeps it until stdin closes;
//   open FOLDER MS opens the database waiting at most MS for the lock; prints "ok" or
//                  "error: <text>";
//   stderr FOLDER  opens the database; prints "kept" when the standard error is still the
//                  file it was before, else "moved";
//   umask FOLDER   sets the umask 022, opens the database, then prints the process's umask
//                  and the modes of a new file and folder, in octal;
//   setting FOLDER opens the database and prints @@max_connections and @@sql_mode;
//   crypto FOLDER  opens the database while another thread makes its first allocations
//                  through the crypto library the moment the server hooks that library's
//                  allocator; prints "ok" or "error: <text>".
#include <localdb/CVARNDbEmbedded.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <atomic>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

using namespace nVARNBaseEmbedded;

static int Connect(CVARNDbEmbedded& db, const char* folder, int timeoutMs) {
  db.o_InitDataBaseDir(folder, "");
  db.SetLockTimeoutMs(timeoutMs);
  if (!db.o_bConnexion("VARNViewer", "", "", "", 3306, 0, 50, "", 0)) {
    std::printf("error: %s\n", db.o_strGetLastError().c_str());
    std::fflush(stdout);
    return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string mode = argv[1];
  CVARNDbEmbedded db;
  int timeout = argc > 3 ? std::atoi(argv[3]) : 10000;
  struct stat before {};
  ::fstat(2, &before);
  if (mode == "umask") ::umask(022);
  // Another thread of the program (a secure connection, a digest) using the crypto library
  // for the first time while the server starts: it waits, without allocating, until the
  // crypto library's allocator is no longer its own, then allocates through it.
  std::atomic<bool> connected{false};
  std::thread other;
  if (mode == "crypto")
    other = std::thread([&] {
      while (!connected) {
        CRYPTO_malloc_fn current = nullptr;
        CRYPTO_get_mem_functions(&current, nullptr, nullptr);
        if (current != CRYPTO_malloc)
          for (int i = 0; i < 2000 && !connected; ++i) EVP_MD_CTX_free(EVP_MD_CTX_new());
      }
    });
  const int failed = Connect(db, argv[2], timeout);
  connected = true;
  if (other.joinable()) other.join();
  if (failed) return 1;
  if (mode == "umask") {
    const mode_t now = ::umask(0);
    ::umask(now);
    const std::string file = std::string(argv[2]) + "/../umask-file", folder = std::string(argv[2]) + "/../umask-dir";
    if (FILE* f = std::fopen(file.c_str(), "w")) std::fclose(f);
    ::mkdir(folder.c_str(), 0777);
    struct stat f {}, d {};
    ::stat(file.c_str(), &f);
    ::stat(folder.c_str(), &d);
    std::printf("%03o %03o %03o\n", static_cast<unsigned>(now), static_cast<unsigned>(f.st_mode & 07777),
                static_cast<unsigned>(d.st_mode & 07777));
    return 0;
  }
  if (mode == "stderr") {
    struct stat after {};
    ::fstat(2, &after);
    std::printf("%s\n", before.st_dev == after.st_dev && before.st_ino == after.st_ino ? "kept" : "moved");
    return 0;
  }
  try {
    db.o_ExecuteRequete("CREATE TABLE IF NOT EXISTS kv (k int NOT NULL PRIMARY KEY, v varchar(200))");
    if (mode == "write") {
      st_mysql_res* r = db.o_pExecuteRequeteSELECT("SELECT COALESCE(MAX(k), 0) FROM kv");
      long next = std::atol(db.o_rGetEnregistrementSuivant(r)[0]) + 1;
      db.o_vLibereRessource(r);
      for (;; ++next) {
        std::string value = "value " + std::to_string(next) + " 'quoted' \\ end";
        db.o_ExecuteRequete("INSERT INTO kv SET k = ?, v = ?", {next, value});
        db.o_ExecuteRequete("UPDATE kv SET v = ? WHERE k = ?", {value + " updated", next});
        std::printf("%ld\n", next);
        std::fflush(stdout);
      }
    } else if (mode == "dump") {
      st_mysql_res* r = db.o_pExecuteRequeteSELECT("SELECT COUNT(*), COALESCE(MAX(k), 0) FROM kv");
      char** row = db.o_rGetEnregistrementSuivant(r);
      std::printf("%s %s\n", row[0], row[1]);
      db.o_vLibereRessource(r);
      // Then the rows whose update is missing, one a line.
      r = db.o_pExecuteRequeteSELECT("SELECT k FROM kv WHERE v NOT LIKE ? ORDER BY k", {"% updated"});
      while (char** missing = db.o_rGetEnregistrementSuivant(r)) std::printf("%s\n", missing[0]);
      db.o_vLibereRessource(r);
    } else if (mode == "hold") {
      std::printf("ready\n");
      std::fflush(stdout);
      char buffer[16];
      while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
      }
    } else if (mode == "open" || mode == "crypto") {
      std::printf("ok\n");
    } else if (mode == "setting") {
      st_mysql_res* r = db.o_pExecuteRequeteSELECT("SELECT CONCAT(@@max_connections, ' ', @@sql_mode)");
      std::printf("%s\n", db.o_rGetEnregistrementSuivant(r)[0]);
      db.o_vLibereRessource(r);
    }
  } catch (const CQueryException& e) {
    std::printf("error: %s\n", e.what());
    return 1;
  }
  std::fflush(stdout);
  return 0;
}
