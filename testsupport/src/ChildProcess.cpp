// Child programs of the tests on pipes.
#include <testsupport/ChildProcess.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kxtest {

// Starts the program with its input and output on pipes held by this object. The program is taken
// as a path and not looked up in PATH. Entries of extraEnv have the form NAME=value.
ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& extraEnv, const std::string& errorFile,
                           const std::string& folder)
    : m_errorFile(errorFile) {
  int outPipe[2], inPipe[2];
  // Close-on-exec keeps the parent's pipe ends out of the child. The dup2 copies at 0 and 1 lose
  // the flag and survive. If the child inherited the write end of its own input, it would never
  // see end of file there.
  if (pipe2(outPipe, O_CLOEXEC) != 0) return;
  if (pipe2(inPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
  if (!errorFile.empty())
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Actions run in the order they were added: a relative errorFile is opened before the folder
  // changes, while a relative program path is resolved after it.
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<std::string> words = args;
  // argv needs writable strings, so program and args are copied into locals that outlive the spawn
  // call.
  std::string path = program;
  std::vector<char*> argv{path.data()};
  for (auto& a : words) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    // The comparison includes the equals sign: PATH=/x displaces the inherited PATH entry but
    // leaves PATHEXT alone.
    for (const auto& x : extraEnv)
      if (entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  for (const auto& x : extraEnv) env.push_back(x);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  if (posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops its copies of the child's ends; with outPipe[1] still open, reading would
  // never reach end of file.
  close(outPipe[1]);
  close(inPipe[0]);
  m_out = fdopen(outPipe[0], "r");
  m_in = inPipe[1];
}

// Input is closed first, so a child that reads to end of file can finish before Wait blocks on it.
// One that runs on regardless needs Kill beforehand.
ChildProcess::~ChildProcess() {
  CloseInput();
  if (m_pid > 0) Wait();
  if (m_out) fclose(static_cast<FILE*>(m_out));
}

// An empty string means a blank line as well as end of output. A line of more than 4095 characters
// comes back in pieces over several calls.
std::string ChildProcess::Line() {
  char buffer[4096];
  if (!m_out || !fgets(buffer, sizeof buffer, static_cast<FILE*>(m_out))) return "";
  std::string line = buffer;
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

// Blocks until the write end is closed, normally when the child exits. It shares the buffered
// stream with Line, so the two can be mixed.
std::string ChildProcess::RestOfOutput() {
  std::string text;
  if (!m_out) return text;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, static_cast<FILE*>(m_out))) > 0) text.append(buffer, n);
  return text;
}

std::string ChildProcess::ErrorOutput() const {
  if (m_errorFile.empty()) return "";
  std::ifstream in(m_errorFile, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void ChildProcess::CloseInput() {
  if (m_in >= 0) close(m_in);
  m_in = -1;
}

void ChildProcess::Kill(int signal) {
  if (m_pid > 0) kill(m_pid, signal);
}

// Returns the raw waitpid status, to be taken apart with WIFEXITED and its relatives. Resetting
// m_pid makes a second call return 0 and keeps Kill from signalling a process that has since
// received the same number.
int ChildProcess::Wait() {
  int status = 0;
  if (m_pid > 0) waitpid(m_pid, &status, 0);
  m_pid = -1;
  return status;
}

// The kernel separates the entries with NUL bytes. After Wait the list is empty, since the process
// is gone.
std::vector<std::string> ChildProcess::Environment() const {
  std::vector<std::string> entries;
  if (m_pid <= 0) return entries;
  std::ifstream in("/proc/" + std::to_string(m_pid) + "/environ", std::ios::binary);
  std::string entry;
  while (std::getline(in, entry, '\0'))
    if (!entry.empty()) entries.push_back(entry);
  return entries;
}

// Looks for text in the child's memory map, which names the files mapped into it, such as shared
// libraries.
bool ChildProcess::Maps(const std::string& text) const {
  if (m_pid <= 0) return false;
  std::ifstream in("/proc/" + std::to_string(m_pid) + "/maps");
  const std::string maps((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return maps.find(text) != std::string::npos;
}

}  // namespace kxtest
