// DCMTK's print server (dcmprscp) as a test peer: a configuration written by the test,
// a free loopback port, started and stopped by the test with bounded waits.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace kxtest {

class PrintServer {
 public:
  explicit PrintServer(std::filesystem::path dir) : m_dir(std::move(dir)) {}
  ~PrintServer() { Stop(); }

  // Writes the configuration and starts the server; false (with Error()) when it does
  // not accept connections within 30 seconds.
  bool Start();
  // A peer that refuses every association (DCMTK's storescp --refuse).
  bool StartRefusing();
  // SIGTERM, then SIGKILL after a bounded wait.
  void Stop();
  // SIGKILL at once: the printer stops answering.
  void Kill();

  int Port() const { return m_port; }
  const std::string& Error() const { return m_error; }
  // The objects the server stored, sorted by name.
  std::vector<std::filesystem::path> StoredFiles(const std::string& prefix) const;
  std::filesystem::path Database() const { return m_dir / "db"; }

  // A TCP port on 127.0.0.1 that nothing listens on at the moment of the call.
  static int FreePort();

 private:
  bool Spawn(std::vector<std::string> args);

  std::filesystem::path m_dir;
  int m_port = 0;
  pid_t m_pid = -1;
  std::string m_error;
};

}  // namespace kxtest
