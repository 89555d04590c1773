/*
 * Runs two DICOM servers as child processes that tests can send images to: DCMTK's storescp and
 * Orthanc. Each constructor picks loopback ports, writes a configuration into the peer's temporary
 * folder, starts the program and sets m_ready from whether the ports came up. The destructors end
 * the child and wait for it. Received images are found in the output folder of storescp, while
 * those of Orthanc are downloaded over its HTTP port by a small Python script.
 */
#include <testsupport/StorePeer.h>

#include <testsupport/Process.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace kxtest {

// The output folder has to exist before storescp starts, since it is handed over with -od. The
// extra options go in after the defaults and before the port, which storescp takes as its
// positional argument.
StoreScp::StoreScp(const std::vector<std::string>& options, const std::string& aeTitle) {
  std::filesystem::create_directories(Folder());
  m_port = FreeLoopbackPort();
  // The stream is a temporary, closed at the end of the statement, so the file is complete on disk
  // before the child reads it. ImmediateFlush lets Log() see lines while the server still runs.
  std::ofstream(m_dir.File("log.cfg")) << "log4cplus.rootLogger = INFO, file\n"
                                       << "log4cplus.appender.file = log4cplus::FileAppender\n"
                                       << "log4cplus.appender.file.File = " << m_dir.File("scp.log") << "\n"
                                       << "log4cplus.appender.file.ImmediateFlush = true\n"
                                       << "log4cplus.appender.file.layout = log4cplus::PatternLayout\n"
                                       << "log4cplus.appender.file.layout.ConversionPattern = %m%n\n"
                                       // At INFO its progress logger prints a dot per PDU on
                                       // the standard output, a pipe nobody reads: after about
                                       // 64 KB (some 1,600 images) storescp blocked on it and
                                       // every send to it hung.
                                       << "log4cplus.logger.dcmtk.apps.storescp.progress = WARN\n";
  std::vector<std::string> args = {"-lc", m_dir.File("log.cfg"), "-aet", aeTitle, "-od", Folder(), "-fe", ".dcm"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(std::to_string(m_port));
  m_child = std::make_unique<ChildProcess>("/usr/bin/storescp", args);
  m_ready = m_child->Started() && WaitForLoopbackPort(m_port);
}

// The body runs before the members are destroyed, so the server has ended before its temporary
// folder is removed under it.
StoreScp::~StoreScp() {
  if (m_child && m_child->Started()) {
    m_child->Kill();
    m_child->Wait();
  }
}

std::string StoreScp::Log() const { return TempDir::Read(m_dir.File("scp.log")); }

namespace {

const char* kOrthancBinary = "/usr/sbin/Orthanc";

// Downloads every instance through the REST API: fetch.py HTTP_PORT OUT_DIR.
const char* kFetchScript = R"PY(
import json, os, sys, urllib.request
port, out = sys.argv[1], sys.argv[2]
base = f"http://127.0.0.1:{port}"
ids = json.load(urllib.request.urlopen(f"{base}/instances", timeout=30))
os.makedirs(out, exist_ok=True)
for i in ids:
    data = urllib.request.urlopen(f"{base}/instances/{i}/file", timeout=30).read()
    with open(os.path.join(out, i + ".dcm"), "wb") as f:
        f.write(data)
print(len(ids))
)PY";

}  // namespace

bool OrthancPeer::Installed() { return std::filesystem::exists(kOrthancBinary); }

OrthancPeer::OrthancPeer() {
  m_dicomPort = FreeLoopbackPort();
  m_httpPort = FreeLoopbackPort();
  std::filesystem::create_directories(m_dir.File("db"));
  // DicomCheckCalledAet makes a sender address the server as kAeTitle; DicomAlwaysAllowStore lets
  // it store without being listed as a known modality.
  std::ofstream(m_dir.File("orthanc.json"))
      << "{\"Name\": \"kxtest\", \"StorageDirectory\": \"" << m_dir.File("db") << "\", \"IndexDirectory\": \""
      << m_dir.File("db") << "\", \"DicomAet\": \"" << kAeTitle << "\", \"DicomPort\": " << m_dicomPort
      << ", \"HttpPort\": " << m_httpPort
      << ", \"RemoteAccessAllowed\": false, \"AuthenticationEnabled\": false, \"DicomCheckCalledAet\": true,"
         " \"DicomServerEnabled\": true, \"HttpServerEnabled\": true, \"Plugins\": [], \"StorageCompression\": false,"
         " \"DicomAlwaysAllowStore\": true, \"DicomCheckModalityHost\": false, \"ConcurrentJobs\": 1}\n";
  // Without the program there is no child: m_child stays null, which the destructor checks for.
  if (!Installed()) return;
  m_child = std::make_unique<ChildProcess>(kOrthancBinary,
                                           std::vector<std::string>{"--logdir=" + m_dir.Path(), m_dir.File("orthanc.json")});
  m_ready = m_child->Started() && WaitForLoopbackPort(m_dicomPort, 60) && WaitForLoopbackPort(m_httpPort, 60);
}

OrthancPeer::~OrthancPeer() {
  if (m_child && m_child->Started()) {
    // Signal 15 is SIGTERM, which Orthanc answers with an orderly shutdown.
    m_child->Kill(15);
    m_child->Wait();
  }
}

// Each call gets a folder of its own (fetched1, fetched2 and so on), so files of an earlier
// download never mix with the new ones. On failure the result is empty and error, if given,
// receives what the script printed.
std::string OrthancPeer::Fetch(std::string* error) {
  const std::string out = m_dir.File("fetched" + std::to_string(++m_fetches));
  std::string printed;
  const int status = RunProgram({"python3", "-c", kFetchScript, std::to_string(m_httpPort), out}, &printed, true);
  if (status != 0) {
    if (error) *error = printed;
    return std::string();
  }
  return out;
}

// Joins the log files in the order the directory lists them, which is unspecified. Names ending in
// .log and names with .log. inside, such as x.log.1, both count. A folder that cannot be listed
// gives an empty text.
std::string OrthancPeer::Log() const {
  std::string text;
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path(), failed))
    if (entry.path().extension() == ".log" || entry.path().filename().string().find(".log.") != std::string::npos)
      text += TempDir::Read(entry.path().string());
  return text;
}

}  // namespace kxtest
