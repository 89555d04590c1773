// Fuzz target of the spooler's configuration file: the input is written as spooler.conf
// and read by the spooler configuration, which fills in the defaults and rewrites the
// file; the file it leaves reads again to the same values. A file it refuses (one that
// does not parse) is left byte for byte.
#include <spoolkit/Config.h>

#include "FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kxfuzz::MakeFolder("spooler-conf", "spooler.conf");
  config::setConfigurationFilePath(kxfuzz::Folder() + "/spooler.conf");
  // The default exchange folder is made below the common application-data folder: here,
  // inside the target's own folder, removed at exit.
  static const std::string common = kxfuzz::Folder() + "/common";
  std::filesystem::create_directories(common);
  setenv("XDG_DATA_DIRS", common.c_str(), 1);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(common, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (kxfuzz::WriteInput(data, size).empty()) return 0;
  std::string root, exported;
  try {
    SpoolerConfig first;
    root = first.exchangeRootPath();
    exported = first.exportPath();
  } catch (const std::exception&) {
    // Refused with the parser's message: the site's file is not written over.
    std::ifstream in(kxfuzz::Folder() + "/spooler.conf", std::ios::binary);
    const std::string left((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (left != std::string(reinterpret_cast<const char*>(data), size)) __builtin_trap();
    return 0;
  }
  try {
    SpoolerConfig second;
    if (second.exchangeRootPath() != root || second.exportPath() != exported) __builtin_trap();
  } catch (const std::exception&) {
    __builtin_trap();  // a file the configuration read and wrote must read again
  }
  return 0;
}
