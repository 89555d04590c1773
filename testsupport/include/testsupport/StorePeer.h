// DICOM store peers for the tests: DCMTK's storescp on a free loopback port, writing what
// it receives into a private folder and its log into a file of its own.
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

}  // namespace kxtest
