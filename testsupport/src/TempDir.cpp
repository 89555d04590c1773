#include <testsupport/TempDir.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <sys/stat.h>

namespace kxtest {

std::string TempRoot() {
  const char* dir = std::getenv("TMPDIR");
  std::string root = dir && *dir ? dir : "/tmp";
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

TempDir::TempDir(const std::string& prefix) {
  std::string pattern = TempRoot() + "/" + prefix + "-XXXXXX";
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder from " + pattern);
  m_path = pattern;
}

TempDir::~TempDir() {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Read-only folders left by a test must not stop the cleanup.
  ::chmod(m_path.c_str(), 0700);
  for (auto it = fs::recursive_directory_iterator(m_path, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
  fs::remove_all(m_path, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  const std::filesystem::path path = File(name);
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

std::string TempDir::Read(const std::string& path) {
  // The stream's buffer copied whole (a character-by-character copy takes minutes over the
  // large files of some tests in the unoptimised sanitizer builds); empty when unreadable.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  return text.str();
}

OwnTempRoot::OwnTempRoot() {
  if (const char* previous = std::getenv("TMPDIR")) {
    m_had = true;
    m_previous = previous;
  }
  ::setenv("TMPDIR", m_dir.Path().c_str(), 1);
}

OwnTempRoot::~OwnTempRoot() {
  if (m_had)
    ::setenv("TMPDIR", m_previous.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

}  // namespace kxtest
