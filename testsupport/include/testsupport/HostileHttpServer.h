// An HTTP server on a free loopback port, in a thread of the test, that answers the way a
// broken or hostile image server does: it drips, never ends, sends more than it announces.
// Each connection gets the one behaviour the server was made with. Made with `tls`, it is
// reached over HTTPS: a TLS front (python3's ssl, a child process with a private
// self-signed certificate for "localhost") relays each connection to the plain server, so
// both transports behave alike byte for byte.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kxtest {

class ChildProcess;
class TempDir;

class HostileHttpServer {
 public:
  enum class Mode {
    Drip,          // announces 1000 bytes, then sends one byte a second
    Silent,        // accepts, reads the request and answers nothing
    EndlessChunked,  // a chunked body that never ends, sent as fast as it is read
    HugeAnnounced,  // announces `announced` bytes and really sends them
    MoreThanAnnounced,  // announces `announced` bytes, sends `body` bytes with no end marker
  };
  explicit HostileHttpServer(Mode mode, long long announced = 0, long long body = 0, bool tls = false);
  ~HostileHttpServer();
  HostileHttpServer(const HostileHttpServer&) = delete;
  HostileHttpServer& operator=(const HostileHttpServer&) = delete;

  bool Started() const { return m_port > 0 && (!m_tls || m_frontPort > 0); }
  // The port the clients connect to (the TLS front's with `tls`).
  int Port() const { return m_tls ? m_frontPort : m_port; }
  // "http://127.0.0.1:port/path", or "https://localhost:port/path" with `tls`.
  std::string Url(const std::string& path = "/x") const;
  // With `tls`: the PEM certificate the clients must trust (SSL_CERT_FILE); else "".
  std::string CertificateFile() const;
  // Bytes of body written to all connections so far.
  long long BytesSent() const { return m_sent.load(); }
  int Connections() const { return m_connections.load(); }

 private:
  void Serve(int fd);
  void StartTlsFront();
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
  bool m_tls = false;
  int m_frontPort = 0;
  std::unique_ptr<TempDir> m_certificates;
  std::unique_ptr<ChildProcess> m_front;
};

}  // namespace kxtest
