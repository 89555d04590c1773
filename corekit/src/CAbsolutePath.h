// An absolute path split at its separators, for recursive creation and folder copies.
// Accepted: a POSIX absolute path ("/data/x") or a drive path ("C:\data"); a network
// path ("\\server\share") or a relative path is refused with a CFExeption.
#pragma once

#include <string>
#include <vector>

namespace VARN_Utils {

class CAbsolutePath {
 public:
  // Throws a new CFExeption (code 0) when the path is not accepted.
  explicit CAbsolutePath(const char* path);

  // Number of separators, the final one included ('\' is appended when missing).
  size_t Count() const { return m_separators.size(); }
  // The path up to, not including, separator i.
  std::string SubPath(size_t i) const;
  // The text between separator i-1 (or the start) and separator i.
  std::string SubFolder(size_t i) const;
  // The text after separator i-1 (or the start) up to the end, less the final separator.
  std::string RelativeSubPath(size_t i) const;
  const std::string& Path() const { return m_path; }

 private:
  std::vector<int> m_separators;
  std::string m_path;
};

}  // namespace VARN_Utils
