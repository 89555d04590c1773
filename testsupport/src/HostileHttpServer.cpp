/*
 * Answers HTTP requests with awkward responses chosen by Mode: a trickle, silence, a body without
 * end, or one that is huge or longer than announced. An acceptor thread gives each connection a
 * thread running Serve. The loops poll in 50 ms slices and recheck m_stop, which the destructor
 * sets before joining. With tls, a Python child takes the encrypted connections and relays them to
 * the plain port, so Serve is the same in both cases.
 */
#include <testsupport/HostileHttpServer.h>

#include <testsupport/ChildProcess.h>
#include <testsupport/HttpServer.h>
#include <testsupport/TempDir.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace kxtest {
namespace {

// Relays each TLS connection to the plain server on one thread of its own: what the client
// sends goes up, what the server sends goes down, and either side closing closes both (a
// client that gives up closes the plain server's connection, as over plain HTTP).
const char* kTlsFrontScript = R"PY(
import select, socket, ssl, sys, threading
cert, key, target = sys.argv[1], sys.argv[2], int(sys.argv[3])
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
listener = socket.socket()
listener.bind(('127.0.0.1', 0))
listener.listen(16)
print(listener.getsockname()[1], flush=True)
def relay(raw):
    try:
        raw.settimeout(30)
        tls = context.wrap_socket(raw, server_side=True)
        tls.settimeout(None)
        up = socket.create_connection(('127.0.0.1', target))
    except Exception:
        raw.close()
        return
    try:
        while True:
            ready = [tls] if tls.pending() else select.select([tls, up], [], [], 1.0)[0]
            for side in ready:
                data = side.recv(65536)
                if not data:
                    raise EOFError()
                (up if side is tls else tls).sendall(data)
    except Exception:
        pass
    for side in (tls, up):
        try:
            side.close()
        except Exception:
            pass
while True:
    raw, _ = listener.accept()
    threading.Thread(target=relay, args=(raw,), daemon=True).start()
)PY";

}  // namespace

HostileHttpServer::HostileHttpServer(Mode mode, long long announced, long long body, bool tls)
    : m_mode(mode), m_announced(announced), m_body(body), m_tls(tls) {
  m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // On a failed setup the constructor returns without an acceptor thread, which the destructor
  // allows for.
  if (m_listen < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port stays 0 in the zeroed address, so the system picks a free one and getsockname tells
  // which.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listen, 16) != 0 ||
      ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return;
  m_port = ntohs(address.sin_port);
  m_acceptor = std::thread([this] {
    while (!m_stop.load()) {
      pollfd p{m_listen, POLLIN, 0};
      // A plain blocking accept would not notice m_stop; the timeout brings the loop back to check
      // it.
      if (::poll(&p, 1, 50) <= 0) continue;
      int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      // Behind the TLS front this counts connections whose handshake succeeded, as the relay
      // connects here after it.
      ++m_connections;
      // While the acceptor runs, it alone touches m_clients, so the vector needs no lock.
      m_clients.emplace_back([this, fd] { Serve(fd); });
    }
  });
  // Comes last because the front is given m_port and connects to the listener.
  if (m_tls) StartTlsFront();
}

void HostileHttpServer::StartTlsFront() {
  // The folder is a member because CertificateFile hands out a path inside it after this call
  // returns.
  m_certificates = std::make_unique<TempDir>("hostile-tls");
  const std::string cert = m_certificates->File("cert.pem"), key = m_certificates->File("key.pem");
  if (!MakeSelfSignedCertificate(cert, key)) return;
  m_front = std::make_unique<ChildProcess>("/usr/bin/python3",
                                           std::vector<std::string>{"-c", kTlsFrontScript, cert, key, std::to_string(m_port)});
  if (!m_front->Started()) return;
  // Line blocks until the script prints its port, which it does after listen, so clients can
  // connect from then on. If the script ends without printing, atoi turns the empty string into 0.
  m_frontPort = std::atoi(m_front->Line().c_str());
}

std::string HostileHttpServer::CertificateFile() const {
  return m_certificates ? m_certificates->File("cert.pem") : std::string();
}

HostileHttpServer::~HostileHttpServer() {
  // The order matters. Ending the front closes the relayed connections, the flag then stops the
  // loops, and the acceptor is joined before m_clients is walked because it may still be adding to
  // it. The listening socket is closed last, when nothing polls it any more.
  if (m_front) {
    m_front->Kill();
    m_front->Wait();
  }
  m_stop.store(true);
  if (m_acceptor.joinable()) m_acceptor.join();
  for (auto& client : m_clients) client.join();
  if (m_listen >= 0) ::close(m_listen);
}

std::string HostileHttpServer::Url(const std::string& path) const {
  // The certificate is made out to localhost, so the URL uses that name. path has to begin with a
  // slash.
  if (m_tls) return "https://localhost:" + std::to_string(m_frontPort) + path;
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

// Owns fd and closes it on each way out.
void HostileHttpServer::Serve(int fd) {
  // The request is read up to its blank line (or until the client gives up).
  std::string request;
  char buffer[4096];
  // The whole text is searched after each read, as the blank line may arrive split over two of
  // them.
  while (!m_stop.load() && request.find("\r\n\r\n") == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      ::close(fd);
      return;
    }
    request.append(buffer, static_cast<size_t>(n));
  }
  // Sends all of it, false when the client went away or the server stops.
  auto send = [&](const char* data, size_t size, bool body) {
    size_t done = 0;
    while (done < size && !m_stop.load()) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
      // would end the test process.
      ssize_t n = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
      // Counts body bytes alone, without headers or chunk framing, and adds up over all
      // connections.
      if (body) m_sent += n;
    }
    return done == size;
  };
  auto header = [&](const std::string& fields) {
    // fields must end with its own line break; the one added here then forms the blank line that
    // ends the header.
    std::string text = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n" + fields + "\r\n";
    return send(text.data(), text.size(), false);
  };
  std::vector<char> block(65536, 'x');
  switch (m_mode) {
    case Mode::Drip:
      // One byte about every second, so the announced 1000 bytes take over a quarter of an hour.
      // The pause is cut into 20 sleeps of 50 ms to notice m_stop.
      if (!header("Content-Length: 1000\r\n")) break;
      for (int i = 0; i < 1000 && !m_stop.load(); ++i) {
        if (!send("x", 1, true)) break;
        for (int k = 0; k < 20 && !m_stop.load(); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      break;
    case Mode::Silent:
      // Nothing is sent. Further input is read and dropped, since a recv of 0 or less is how the
      // client's departure shows.
      while (!m_stop.load()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0 && ::recv(fd, buffer, sizeof buffer, 0) <= 0) break;
      }
      break;
    case Mode::EndlessChunked: {
      if (!header("Transfer-Encoding: chunked\r\n")) break;
      char size[32];
      // Chunk sizes are hexadecimal: 65536 is sent as 10000.
      int n = std::snprintf(size, sizeof size, "%zx\r\n", block.size());
      while (!m_stop.load()) {
        // A chunk is its size line, the data and a line break. The zero-sized chunk that would end
        // the body is never sent.
        if (!send(size, static_cast<size_t>(n), false) || !send(block.data(), block.size(), true) ||
            !send("\r\n", 2, false))
          break;
      }
      break;
    }
    case Mode::HugeAnnounced:
    case Mode::MoreThanAnnounced: {
      if (!header("Content-Length: " + std::to_string(m_announced) + "\r\nConnection: close\r\n")) break;
      // HugeAnnounced keeps to its announced length. MoreThanAnnounced does not: with 10 announced
      // and a body of 100, 90 bytes follow the promised end.
      long long left = m_mode == Mode::HugeAnnounced ? m_announced : m_body;
      while (left > 0 && !m_stop.load()) {
        // The last part may be short: 70000 bytes go out as 65536 and 4464.
        size_t part = static_cast<size_t>(std::min<long long>(left, static_cast<long long>(block.size())));
        if (!send(block.data(), part, true)) break;
        left -= static_cast<long long>(part);
      }
      break;
    }
  }
  ::close(fd);
}

}  // namespace kxtest
