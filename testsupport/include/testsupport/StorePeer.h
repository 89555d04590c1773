// DICOM store peers for the tests: DCMTK's storescp on a free loopback port, writing what
// it receives into a private folder and its log into a file of its own; a private Orthanc
// (its own configuration, storage folder and loopback ports), read back through its REST
// API.
#pragma once

#include <testsupport/ChildProcess.h>
#include <testsupport/LoopbackPorts.h>
#include <testsupport/TempDir.h>

#include <memory>
#include <string>
#include <vector>

namespace kxtest {

class StoreScp {
 public:
  // options: storescp's options before the port (e.g. "+xa", "--refuse", "--abort-after").
  explicit StoreScp(const std::vector<std::string>& options, const std::string& aeTitle = "KXSCP");
  ~StoreScp();
  StoreScp(const StoreScp&) = delete;
  StoreScp& operator=(const StoreScp&) = delete;

  bool Ready() const { return m_ready; }
  int Port() const { return m_port; }
  // The folder of the received files.
  std::string Folder() const { return m_dir.File("in"); }
  // What it logged so far ("Association Aborted", "Association Release", ...).
  std::string Log() const;

 private:
  TempDir m_dir{"storescp"};
  int m_port = 0;
  bool m_ready = false;
  std::unique_ptr<ChildProcess> m_child;
};

// Orthanc (Debian's orthanc package) with the called AE title "KXORTHANC", which it checks:
// an association for another title is refused. Stopped by the destructor.
class OrthancPeer {
 public:
  OrthancPeer();
  ~OrthancPeer();
  OrthancPeer(const OrthancPeer&) = delete;
  OrthancPeer& operator=(const OrthancPeer&) = delete;

  static bool Installed();
  static constexpr const char* kAeTitle = "KXORTHANC";
  bool Ready() const { return m_ready; }
  int DicomPort() const { return m_dicomPort; }
  int HttpPort() const { return m_httpPort; }
  // Every instance it holds, fetched through its REST API into a new folder (one file per
  // instance, named by Orthanc's id); answers the folder, empty when the fetch failed
  // (*error then says why).
  std::string Fetch(std::string* error = nullptr);
  // What it logged so far.
  std::string Log() const;

 private:
  TempDir m_dir{"orthanc"};
  int m_dicomPort = 0, m_httpPort = 0, m_fetches = 0;
  bool m_ready = false;
  std::unique_ptr<ChildProcess> m_child;
};

}  // namespace kxtest
