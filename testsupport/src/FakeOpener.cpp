/*
 * Puts a shell script named xdg-open in a temporary folder, where it appends its arguments to
 * calls.txt instead of opening anything. It takes effect once that folder leads PATH: PathEntry
 * gives the entry for a child's environment, PathGuard changes this process. Calls and
 * WaitForCalls read the log back.
 */
#include <testsupport/FakeOpener.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace kxtest {

namespace fs = std::filesystem;

FakeOpener::FakeOpener() {
  // One line per call, written whole by one printf once every argument is in it.
  const std::string script = m_dir.File("xdg-open");
  // Arguments are bracketed to keep their limits visible: a call with a and "b c" is logged as
  // <a><b c>.
  std::ofstream(script) << "#!/bin/sh\n"
                           "line=''\n"
                           "for a in \"$@\"; do line=\"$line<$a>\"; done\n"
                           "printf '%s\\n' \"$line\" >> '" + m_dir.File("calls.txt") + "'\n";
  fs::permissions(script, fs::perms::owner_all);
}

std::string FakeOpener::PathEntry() const {
  const char* path = std::getenv("PATH");
  return "PATH=" + Folder() + ":" + (path ? path : "/usr/bin:/bin");
}

// Before the first call there is no log file, and the list is empty.
std::vector<std::string> FakeOpener::Calls() const {
  std::vector<std::string> calls;
  std::ifstream in(m_dir.File("calls.txt"));
  for (std::string line; std::getline(in, line);) calls.push_back(line);
  return calls;
}

// After the deadline it returns what is there, so callers still have to check the size.
std::vector<std::string> FakeOpener::WaitForCalls(size_t count, int seconds) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::vector<std::string> calls;
  while ((calls = Calls()).size() < count && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return calls;
}

FakeOpener::PathGuard::PathGuard(const FakeOpener& opener) {
  if (const char* path = std::getenv("PATH")) {
    m_previous = path;
    m_had = true;
  }
  // The 5 skips "PATH=", because setenv takes the bare value.
  const std::string entry = opener.PathEntry();
  ::setenv("PATH", entry.c_str() + 5, 1);
}

// A PATH that was not set before is removed again rather than left empty.
FakeOpener::PathGuard::~PathGuard() {
  if (m_had)
    ::setenv("PATH", m_previous.c_str(), 1);
  else
    ::unsetenv("PATH");
}

}  // namespace kxtest
