// A private CUPS scheduler for the printing tests: cupsd in a folder of the test's own,
// listening on a local socket only, with a PDF queue (cups-pdf) whose pages land in the
// folder's "out" sub-folder (cups-pdf takes its settings from /etc/cups only: the queue's
// own settings file lies there while the scheduler runs). The process's CUPS_SERVER points at it for the test's life, so
// Qt Print Support sees its queues and no other.
#pragma once

#include <memory>
#include <string>

namespace kxtest {

class ChildProcess;

class PrivateCups {
 public:
  // Starts the scheduler in root (made when missing) with the PDF queue pdfQueue; Ready()
  // tells whether it runs and has the queue, Error() why not.
  PrivateCups(const std::string& root, const std::string& pdfQueue);
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  bool Ready() const { return m_error.empty(); }
  const std::string& Error() const { return m_error; }
  // A queue whose device does not answer (an unreachable socket printer), or removed.
  bool AddDeadQueue(const std::string& name);
  bool RemoveQueue(const std::string& name);
  // The PDF of the next finished job of the PDF queue (its path, "" when none came within
  // the seconds given); each PDF is answered once.
  std::string WaitForPdf(int seconds);
  // Every job of the scheduler done (none pending) within the seconds given.
  bool WaitIdle(int seconds);
  std::string OutFolder() const { return m_root + "/out"; }

 private:
  std::string m_root;
  std::string m_socket;
  std::string m_error;
  std::string m_pdfConf;  // the PDF queue's settings (cups-pdf reads them from /etc/cups)
  std::string m_oldServer;
  bool m_hadServer = false;
  int m_pdfsSeen = 0;
  std::unique_ptr<ChildProcess> m_cupsd;
};

}  // namespace kxtest
