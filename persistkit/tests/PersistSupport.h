// Helpers of persistkit's tests: the XML layer, temporary folders, the embedded default
// colour files and a validator run as a separate process.
#pragma once

#include "../../domkit/tests/TestSupport.h"

#include <persistkit/AppColorResources.h>
#include <win32/resources.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace kxtest {

// The bytes of one of persistkit's embedded XML resources.
inline std::string Resource(unsigned short id) {
  HMODULE module = GetModuleHandleA(FWKS::kAppColorResourceModule);
  HRSRC found = FindResourceA(module, MAKEINTRESOURCE(id), FWKS::kAppColorResourceType);
  if (!found) return {};
  const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
  return std::string(data, SizeofResource(module, found));
}

// Runs a program from an argument vector (no shell) with its output in outputPath;
// answers its exit status, or -1 when it could not run.
inline int Run(const std::vector<std::string>& args, const std::string& outputPath) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace kxtest
