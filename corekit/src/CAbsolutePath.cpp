/*
 * Validates a path once, in the constructor, and records where its separators lie; the accessors
 * then cut substrings between those positions. A final separator is ensured first, so the last
 * folder ends at a recorded position too. A refused path throws a pointer, an index out of range a
 * std::range_error by value.
 */
#include "CAbsolutePath.h"

#include <corekit/CFExeption.h>

#include <stdexcept>

namespace VARN_Utils {

namespace {
bool IsSep(char c) { return c == '\\' || c == '/'; }
[[noreturn]] void OutOfRange(const char* what, size_t i) {
  throw std::range_error(std::string("range_error in CAbsolutePath::") + what + "(" + std::to_string(i) + ")");
}
}  // namespace

CAbsolutePath::CAbsolutePath(const char* path) : m_path(path ? path : "") {
  const bool drive = m_path.size() > 2 && m_path[1] == ':';
  const bool posix = m_path.size() > 1 && IsSep(m_path[0]) && !IsSep(m_path[1]);
  if (!drive && !posix) throw new CFExeption(std::string("CAbsolutePath : chemin sp\xE9" "cifi\xE9 invalide : ") + m_path);
  if (!IsSep(m_path.back())) m_path += '\\';
  for (size_t i = 0; i < m_path.size(); ++i)
    if (IsSep(m_path[i])) m_separators.push_back(static_cast<int>(i));
}

// "/data/x" is stored as "/data/x\" with separators at 0, 5 and 7, so index 0 gives an empty text
// and 1 gives "/data".
std::string CAbsolutePath::SubPath(size_t i) const {
  if (i >= m_separators.size()) OutOfRange("SubPath", i);
  return m_path.substr(0, static_cast<size_t>(m_separators[i]));
}

std::string CAbsolutePath::SubFolder(size_t i) const {
  if (i >= m_separators.size()) OutOfRange("SubFolder", i);
  const size_t start = i == 0 ? 0 : static_cast<size_t>(m_separators[i - 1]) + 1;
  return m_path.substr(start, static_cast<size_t>(m_separators[i]) - start);
}

std::string CAbsolutePath::RelativeSubPath(size_t i) const {
  if (i >= m_separators.size()) OutOfRange("RelativeSubPath", i);
  const size_t start = i == 0 ? 0 : static_cast<size_t>(m_separators[i - 1]) + 1;
  // For "C:\data\x", index 1 gives "data\x".
  return m_path.substr(start, m_path.size() - 1 - start);
}

}  // namespace VARN_Utils
