// A stand-in for the desktop's opener (xdg-open) for the tests of what the program hands to
// the shell: a folder holding an executable "xdg-open" that records its arguments, one
// call a line, each argument between '<' and '>', in a file of the folder. Put Folder()
// first on PATH (for this process with PathGuard, or in a child's environment).
#pragma once

#include <testsupport/TempDir.h>

#include <string>
#include <vector>

namespace kxtest {

class FakeOpener {
 public:
  FakeOpener();
  FakeOpener(const FakeOpener&) = delete;
  FakeOpener& operator=(const FakeOpener&) = delete;

  const std::string& Folder() const { return m_dir.Path(); }
  // "PATH=<folder>:<this process's PATH>", for a child's environment.
  std::string PathEntry() const;
  // The calls recorded so far, each "<arg1><arg2>...".
  std::vector<std::string> Calls() const;
  // Waits until at least `count` calls are recorded (the opener runs on its own) or the
  // time is up; answers the calls recorded.
  std::vector<std::string> WaitForCalls(size_t count, int seconds = 30) const;

  // The folder first on this process's PATH while it lives.
  class PathGuard {
   public:
    explicit PathGuard(const FakeOpener& opener);
    ~PathGuard();
    PathGuard(const PathGuard&) = delete;
    PathGuard& operator=(const PathGuard&) = delete;

   private:
    std::string m_previous;
    bool m_had = false;
  };

 private:
  TempDir m_dir{"kx-opener"};
};

}  // namespace kxtest
