// Test programs keep what the code under test writes to the user's configuration folder
// (the station key of stored passwords, registry values without a folder of their own)
// in a folder of their own, removed when the program ends, never in the real home. A
// child started by a test inherits the parent's folder (or the one the test gives it).
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace kxtest {
namespace {

constexpr const char* kMarker = "KX_TEST_CONFIG_HOME";

struct PrivateConfigHome {
  std::string made;
  pid_t owner = 0;  // forked children leave the folder to the process that made it
  PrivateConfigHome() {
    if (std::getenv(kMarker)) return;  // a child of a test: its parent chose the folder
    std::string pattern = (std::filesystem::temp_directory_path() / "kx-test-config-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return;
    made = pattern;
    owner = ::getpid();
    ::setenv("XDG_CONFIG_HOME", made.c_str(), 1);
    ::setenv(kMarker, made.c_str(), 1);
  }
  ~PrivateConfigHome() {
    if (made.empty() || ::getpid() != owner) return;
    std::error_code ec;
    std::filesystem::remove_all(made, ec);
  }
} g_privateConfigHome;

}  // namespace
}  // namespace kxtest
