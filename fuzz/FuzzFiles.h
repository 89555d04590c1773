// A private folder of a fuzz target for the inputs it must hand over as files (one file
// name per target); removed with its file at exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace kxfuzz {

inline std::string& Folder() {
  static std::string folder;
  return folder;
}

inline std::string& FileName() {
  static std::string name = "input.dcm";
  return name;
}

// Makes the folder (once); `name` tells the targets' folders apart, `fileName` is the
// name the input is written under.
inline void MakeFolder(const char* name, const char* fileName = "input.dcm") {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kx-fuzz-" + name + "-XXXXXX";
  if (!::mkdtemp(pattern.data())) std::abort();
  Folder() = pattern;
  FileName() = fileName;
  std::atexit([] {
    std::remove((Folder() + "/" + FileName()).c_str());
    ::rmdir(Folder().c_str());
  });
}

// The input as the folder's one file; empty when it cannot be written.
inline std::string WriteInput(const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/" + FileName();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return std::string();
  const bool written = std::fwrite(data, 1, size, f) == size;
  if (std::fclose(f) != 0 || !written) return std::string();
  return path;
}

}  // namespace kxfuzz
