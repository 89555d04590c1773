// A private temporary folder per test: made under $TMPDIR (else /tmp) with a unique name,
// removed with everything in it when the object goes, read-only entries included.
#pragma once

#include <string>

namespace kxtest {

// The folder temporary test data goes under: $TMPDIR when set, else /tmp.
std::string TempRoot();

class TempDir {
 public:
  // prefix names the folder ("<prefix>-XXXXXX") so that a leftover shows whose it is.
  explicit TempDir(const std::string& prefix = "kx-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return m_path; }
  // The path of an entry of the folder (name may hold '/').
  std::string File(const std::string& name) const { return m_path + "/" + name; }
  // Writes bytes to an entry, making its folders; answers its path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  // The bytes of a file; empty when it cannot be read.
  static std::string Read(const std::string& path);

 private:
  std::string m_path;
};

// $TMPDIR pointed at a new folder of the test's own while the object lives, so that what
// the code under test puts into the temporary folders (the user's private one included)
// can be seen apart from other programs' files; the previous value is put back after.
class OwnTempRoot {
 public:
  OwnTempRoot();
  ~OwnTempRoot();
  OwnTempRoot(const OwnTempRoot&) = delete;
  OwnTempRoot& operator=(const OwnTempRoot&) = delete;

  const std::string& Path() const { return m_dir.Path(); }

 private:
  TempDir m_dir{"kx-own-tmp"};
  bool m_had = false;
  std::string m_previous;
};

}  // namespace kxtest
