#include <testsupport/HostileHttpServer.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace kxtest {

HostileHttpServer::HostileHttpServer(Mode mode, long long announced, long long body)
    : m_mode(mode), m_announced(announced), m_body(body) {
  m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listen < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listen, 16) != 0 ||
      ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return;
  m_port = ntohs(address.sin_port);
  m_acceptor = std::thread([this] {
    while (!m_stop.load()) {
      pollfd p{m_listen, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      ++m_connections;
      m_clients.emplace_back([this, fd] { Serve(fd); });
    }
  });
}

HostileHttpServer::~HostileHttpServer() {
  m_stop.store(true);
  if (m_acceptor.joinable()) m_acceptor.join();
  for (auto& client : m_clients) client.join();
  if (m_listen >= 0) ::close(m_listen);
}

std::string HostileHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void HostileHttpServer::Serve(int fd) {
  // The request is read up to its blank line (or until the client gives up).
  std::string request;
  char buffer[4096];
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
      ssize_t n = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
      if (body) m_sent += n;
    }
    return done == size;
  };
  auto header = [&](const std::string& fields) {
    std::string text = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n" + fields + "\r\n";
    return send(text.data(), text.size(), false);
  };
  std::vector<char> block(65536, 'x');
  switch (m_mode) {
    case Mode::Drip:
      if (!header("Content-Length: 1000\r\n")) break;
      for (int i = 0; i < 1000 && !m_stop.load(); ++i) {
        if (!send("x", 1, true)) break;
        for (int k = 0; k < 20 && !m_stop.load(); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      break;
    case Mode::Silent:
      while (!m_stop.load()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0 && ::recv(fd, buffer, sizeof buffer, 0) <= 0) break;
      }
      break;
    case Mode::EndlessChunked: {
      if (!header("Transfer-Encoding: chunked\r\n")) break;
      char size[32];
      int n = std::snprintf(size, sizeof size, "%zx\r\n", block.size());
      while (!m_stop.load()) {
        if (!send(size, static_cast<size_t>(n), false) || !send(block.data(), block.size(), true) ||
            !send("\r\n", 2, false))
          break;
      }
      break;
    }
    case Mode::HugeAnnounced:
    case Mode::MoreThanAnnounced: {
      if (!header("Content-Length: " + std::to_string(m_announced) + "\r\nConnection: close\r\n")) break;
      long long left = m_mode == Mode::HugeAnnounced ? m_announced : m_body;
      while (left > 0 && !m_stop.load()) {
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
