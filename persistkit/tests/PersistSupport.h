// Helpers of persistkit's tests: the XML layer, temporary folders, the embedded default
// colour files and a validator run as a separate process.
#pragma once

#include <testsupport/TempDir.h>
#include <testsupport/XmlDocs.h>

#include <persistkit/AppColorResources.h>
#include <testsupport/Process.h>
#include <win32/resources.h>

#include <fstream>
#include <string>
#include <vector>

namespace kxtest {

// The bytes of one of persistkit's embedded XML resources.
inline std::string Resource(unsigned short id) {
  HMODULE module = GetModuleHandleA(FWKS::kAppColorResourceModule);
  HRSRC found = FindResourceA(module, MAKEINTRESOURCE(id), FWKS::kAppColorResourceType);
  if (!found) return {};
  const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
  return std::string(data, SizeofResource(module, found));
}

// Runs a program from an argument vector (no shell) with its output (standard output
// and error) in outputPath; answers its exit status, or -1 when it could not run.
inline int Run(const std::vector<std::string>& args, const std::string& outputPath) {
  std::string output;
  const int status = RunProgram(args, &output, true);
  std::ofstream(outputPath, std::ios::binary) << output;
  return status;
}

}  // namespace kxtest
