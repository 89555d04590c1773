// A plain HTTP server on a free loopback port, in a thread of the test, that answers the
// way a broken or hostile image server does: it drips, never ends, sends more than it
// announces. Each connection gets the one behaviour the server was made with.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace kxtest {

class HostileHttpServer {
 public:
  enum class Mode {
    Drip,          // announces 1000 bytes, then sends one byte a second
    Silent,        // accepts, reads the request and answers nothing
    EndlessChunked,  // a chunked body that never ends, sent as fast as it is read
    HugeAnnounced,  // announces `announced` bytes and really sends them
    MoreThanAnnounced,  // announces `announced` bytes, sends `body` bytes with no end marker
  };
  explicit HostileHttpServer(Mode mode, long long announced = 0, long long body = 0);
  ~HostileHttpServer();
  HostileHttpServer(const HostileHttpServer&) = delete;
  HostileHttpServer& operator=(const HostileHttpServer&) = delete;

  bool Started() const { return m_port > 0; }
  int Port() const { return m_port; }
  std::string Url(const std::string& path = "/x") const;
  // Bytes of body written to all connections so far.
  long long BytesSent() const { return m_sent.load(); }
  int Connections() const { return m_connections.load(); }

 private:
  void Serve(int fd);
  Mode m_mode;
  long long m_announced;
  long long m_body;
  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<long long> m_sent{0};
  std::atomic<int> m_connections{0};
  std::thread m_acceptor;
  std::vector<std::thread> m_clients;
};

}  // namespace kxtest
