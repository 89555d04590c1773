// A child program of a test, started from an argument vector (never through a shell),
// its standard input and output on pipes: the test reads its lines, closes its input,
// kills it or waits for it. Its standard error goes to the test's own, or to a file the
// test names (read back whole with ErrorOutput). The destructor closes the input and waits.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace kxtest {

class ChildProcess {
 public:
  // program: a path; extraEnv: "NAME=value" entries replacing or adding to this
  // process's environment; errorFile: when not empty, the file its standard error is
  // written to (made or emptied, mode 0600); folder: when not empty, its current folder
  // (else this process's).
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& extraEnv = {}, const std::string& errorFile = "",
               const std::string& folder = "");
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return m_pid > 0; }
  pid_t Pid() const { return m_pid; }
  // The next line of its output without the line end; empty at the end of the output.
  std::string Line();
  // All of its output not read yet, up to its end (blocks until it closes its output).
  std::string RestOfOutput();
  // What it wrote on its standard error so far, when started with an error file.
  std::string ErrorOutput() const;
  void CloseInput();
  // Sends a signal (SIGKILL by default).
  void Kill(int signal = 9);
  // Waits for the end; the wait status.
  int Wait();
  // While it runs: the environment it was started with ("NAME=value" entries), and whether
  // a mapped file of its memory has that text in its path (a library it loaded).
  std::vector<std::string> Environment() const;
  bool Maps(const std::string& text) const;

 private:
  pid_t m_pid = -1;
  int m_in = -1;
  void* m_out = nullptr;  // FILE*
  std::string m_errorFile;
};

}  // namespace kxtest
