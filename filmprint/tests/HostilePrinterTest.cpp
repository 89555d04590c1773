// The print job against printers that misbehave: one that accepts the connection and
// never answers, one that accepts the association (relayed to DCMTK's print server) and
// then aborts, or then stays silent, and one that answers garbage or announces a huge PDU.
// Each ends the job within its time-out with the real failure named, and a cancel from
// another thread ends a job waiting on a silent printer within a second or two.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <filmprint/CDicomPrintManagement.h>

#include "PrintFixture.h"

using filmtest::PrintJob;

namespace {

// A printer peer on a free loopback port, in a thread of the test, that behaves in one way.
class HostilePrinter {
 public:
  enum class Mode {
    NeverAnswers,         // accepts the connection, reads, answers nothing
    AbortsAfterAccepting,  // relays the association to the real printer, then aborts
    SilentAfterAccepting,  // relays the association to the real printer, then answers nothing
    Garbage,              // answers the association request with bytes that are no PDU
    HugePdu,              // announces an association answer of 4 GB
  };
  HostilePrinter(Mode mode, int realPrinterPort) : m_mode(mode), m_realPort(realPrinterPort) {
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listen, 4) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
  }
  ~HostilePrinter() {
    m_stop = true;
    ::shutdown(m_listen, SHUT_RDWR);
    if (m_thread.joinable()) m_thread.join();
    ::close(m_listen);
  }
  int Port() const { return m_port; }
  int Connections() const { return m_connections; }
  // Whether the client closed the connection (its end of the job reached the socket).
  bool ClientClosed() const { return m_clientClosed; }

 private:
  // Reads one PDU (6-byte header with its big-endian length, then the body); false at the end.
  static bool ReadPdu(int fd, std::vector<unsigned char>& pdu) {
    pdu.assign(6, 0);
    if (!ReadAll(fd, pdu.data(), 6)) return false;
    const uint32_t length = (uint32_t{pdu[2]} << 24) | (uint32_t{pdu[3]} << 16) | (uint32_t{pdu[4]} << 8) | pdu[5];
    if (length > (1u << 24)) return false;
    pdu.resize(6 + length);
    return ReadAll(fd, pdu.data() + 6, length);
  }
  static bool ReadAll(int fd, unsigned char* data, size_t bytes) {
    while (bytes > 0) {
      const ssize_t n = ::recv(fd, data, bytes, 0);
      if (n <= 0) return false;
      data += n;
      bytes -= static_cast<size_t>(n);
    }
    return true;
  }
  static void Send(int fd, const std::vector<unsigned char>& bytes) {
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }
  // Waits until the client closes or the test ends, reading whatever it sends.
  void Drain(int fd) {
    unsigned char buffer[4096];
    while (!m_stop) {
      timeval wait{0, 100000};
      fd_set set;
      FD_ZERO(&set);
      FD_SET(fd, &set);
      if (::select(fd + 1, &set, nullptr, nullptr, &wait) <= 0) continue;
      if (::recv(fd, buffer, sizeof buffer, 0) <= 0) {
        m_clientClosed = true;
        return;
      }
    }
  }
  int ConnectToRealPrinter() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(m_realPort));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }
  void Serve() {
    while (!m_stop) {
      const int client = ::accept(m_listen, nullptr, nullptr);
      if (client < 0) return;
      ++m_connections;
      Handle(client);
      ::close(client);
    }
  }
  void Handle(int client) {
    std::vector<unsigned char> pdu;
    switch (m_mode) {
      case Mode::NeverAnswers:
        Drain(client);
        return;
      case Mode::Garbage:
        if (!ReadPdu(client, pdu)) return;
        Send(client, std::vector<unsigned char>(64, 0xA5));
        Drain(client);
        return;
      case Mode::HugePdu:
        if (!ReadPdu(client, pdu)) return;
        Send(client, {0x02, 0x00, 0xFF, 0xFF, 0xFF, 0xF0, 0x00, 0x01});
        Drain(client);
        return;
      case Mode::AbortsAfterAccepting:
      case Mode::SilentAfterAccepting: {
        // The association request and its answer pass between the client and the printer.
        const int printer = ConnectToRealPrinter();
        if (printer < 0) return;
        std::vector<unsigned char> answer;
        if (ReadPdu(client, pdu)) {
          Send(printer, pdu);
          if (ReadPdu(printer, answer)) Send(client, answer);
        }
        ::close(printer);
        if (m_mode == Mode::AbortsAfterAccepting) {
          // The first request gets an A-ABORT from the service provider.
          if (ReadPdu(client, pdu)) Send(client, {0x07, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x02, 0x00});
        }
        Drain(client);
        return;
      }
    }
  }

  Mode m_mode;
  int m_realPort;
  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_connections{0};
  std::atomic<bool> m_clientClosed{false};
  std::thread m_thread;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST_F(PrintJob, MisbehavingPrintersEndTheJobWithinTheTimeOutNamingTheRealFailure) {
  ASSERT_TRUE(server_->Start()) << server_->Error();
  const std::string ct = Cell("CT_small.dcm", "ct.dcm");
  struct Case {
    HostilePrinter::Mode mode;
    const char* name;
    const char* failedStep;  // where the job says it failed
    const char* reason;      // and why
  };
  const Case cases[] = {
      {HostilePrinter::Mode::NeverAnswers, "never answers", "unable to negociate association",
       "did not answer within 2 s"},
      {HostilePrinter::Mode::AbortsAfterAccepting, "aborts after accepting", "unable to request printer settings",
       "the printer aborted the association"},
      {HostilePrinter::Mode::SilentAfterAccepting, "silent after accepting", "unable to request printer settings",
       "did not answer within 2 s"},
      {HostilePrinter::Mode::Garbage, "answers garbage", "unable to negociate association", "PDU"},
      {HostilePrinter::Mode::HugePdu, "announces a huge PDU", "unable to negociate association", "PDU too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostilePrinter peer(c.mode, server_->Port());
    ASSERT_GT(peer.Port(), 0);
    DPt::CDicomPrintManagement job(1, 1, 1);
    job.SelectPrinter(Printer(peer.Port()));
    job.SelectFilm(Film());
    job.SetTimeouts(5, 2);
    ASSERT_TRUE(job.SetFilmBox(0, 0, 0, Box(ct)));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(job.Print());
    EXPECT_LT(SecondsSince(start), 10.0) << "the job waited past its time-out";
    const std::string error = job.GetLastError();
    EXPECT_NE(error.find(c.failedStep), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(error.find("film session"), std::string::npos) << "not the later step on a dead association: " << error;
    EXPECT_GE(peer.Connections(), 1);
    EXPECT_FALSE(job.WasCancelled());
  }
}

TEST_F(PrintJob, CancelFromAnotherThreadEndsAJobWaitingOnASilentPrinterAndClosesTheConnection) {
  ASSERT_TRUE(server_->Start()) << server_->Error();
  const std::string ct = Cell("CT_small.dcm", "ct.dcm");
  for (const auto mode : {HostilePrinter::Mode::NeverAnswers, HostilePrinter::Mode::SilentAfterAccepting}) {
    SCOPED_TRACE(mode == HostilePrinter::Mode::NeverAnswers ? "never answers" : "silent after accepting");
    HostilePrinter peer(mode, server_->Port());
    ASSERT_GT(peer.Port(), 0);
    DPt::CDicomPrintManagement job(1, 1, 1);
    job.SelectPrinter(Printer(peer.Port()));
    job.SelectFilm(Film());
    job.SetTimeouts(15, 60);
    ASSERT_TRUE(job.SetFilmBox(0, 0, 0, Box(ct)));
    std::atomic<bool> ended{false};
    bool printed = true;
    std::thread worker([&] {
      printed = job.Print();
      ended = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(ended) << "the job ended before the cancel";
    const auto cancelled = std::chrono::steady_clock::now();
    job.Cancel();
    worker.join();
    EXPECT_LT(SecondsSince(cancelled), 3.0) << "the cancel took too long";
    EXPECT_FALSE(printed);
    EXPECT_NE(std::string(job.GetLastError()).find("cancelled"), std::string::npos) << job.GetLastError();
    EXPECT_FALSE(job.WasCancelled()) << "the next print starts afresh";
    const auto start = std::chrono::steady_clock::now();
    while (!peer.ClientClosed() && SecondsSince(start) < 3.0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(peer.ClientClosed()) << "the association was left open";
  }
}

TEST_F(PrintJob, APrinterThatAnswersWithinTheTimeOutStillPrints) {
  ASSERT_TRUE(server_->Start()) << server_->Error();
  const std::string ct = Cell("CT_small.dcm", "ct.dcm");
  DPt::CDicomPrintManagement job(1, 1, 1);
  job.SelectPrinter(Printer(server_->Port()));
  job.SelectFilm(Film());
  job.SetTimeouts(5, 5);
  ASSERT_TRUE(job.SetFilmBox(0, 0, 0, Box(ct)));
  EXPECT_TRUE(job.Print()) << job.GetLastError();
  EXPECT_EQ(server_->StoredFiles("HG_").size(), 1u);
}
