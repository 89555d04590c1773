#include <testsupport/StorePeer.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace kxtest {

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
