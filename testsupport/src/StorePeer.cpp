#include <testsupport/StorePeer.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace kxtest {

int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  close(fd);
  return port;
}

namespace {
bool Accepts(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}
}  // namespace

bool WaitForLoopbackPort(int port, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (Accepts(port)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

StoreScp::StoreScp(const std::vector<std::string>& options, const std::string& aeTitle) {
  std::filesystem::create_directories(Folder());
  m_port = FreeLoopbackPort();
  std::ofstream(m_dir.File("log.cfg")) << "log4cplus.rootLogger = INFO, file\n"
                                       << "log4cplus.appender.file = log4cplus::FileAppender\n"
                                       << "log4cplus.appender.file.File = " << m_dir.File("scp.log") << "\n"
                                       << "log4cplus.appender.file.ImmediateFlush = true\n"
                                       << "log4cplus.appender.file.layout = log4cplus::PatternLayout\n"
                                       << "log4cplus.appender.file.layout.ConversionPattern = %m%n\n";
  std::vector<std::string> args = {"-lc", m_dir.File("log.cfg"), "-aet", aeTitle, "-od", Folder(), "-fe", ".dcm"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(std::to_string(m_port));
  m_child = std::make_unique<ChildProcess>("/usr/bin/storescp", args);
  m_ready = m_child->Started() && WaitForLoopbackPort(m_port);
}

StoreScp::~StoreScp() {
  if (m_child && m_child->Started()) {
    m_child->Kill();
    m_child->Wait();
  }
}

std::string StoreScp::Log() const { return TempDir::Read(m_dir.File("scp.log")); }

}  // namespace kxtest
