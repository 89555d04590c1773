#include <corekit/CDirectory.h>

#include <win32/errors.h>
#include <win32/files.h>

#include <vector>

namespace VARN_Utils {

namespace {
CString ProcessFolder() {
  std::vector<char> buf(1024);
  DWORD n = GetCurrentDirectoryA(static_cast<DWORD>(buf.size()), buf.data());
  if (n >= buf.size()) {  // longer than the first buffer: ask again with its size
    buf.resize(n);
    n = GetCurrentDirectoryA(static_cast<DWORD>(buf.size()), buf.data());
  }
  return n > 0 && n < buf.size() ? CString(buf.data(), static_cast<int>(n)) : CString();
}
}  // namespace

CDirectory::CDirectory() : m_csCurrentFolder(ProcessFolder()), m_csBackupFolder(m_csCurrentFolder) {}

CDirectory::~CDirectory() {
  if (!m_csBackupFolder.IsEmpty() && !SetCurrentDirectoryA(m_csBackupFolder))
    *static_cast<CFExeption*>(this) = CFExeption(GetLastError());
}

bool CDirectory::SetCurentFolder(const CString& path) {
  if (path.IsEmpty()) {
    m_csCurrentFolder = ProcessFolder();
    return true;
  }
  CString folder = path;
  folder.Replace('/', '\\');
  m_csCurrentFolder = folder;
  if (!SetCurrentDirectoryA(folder)) {
    *static_cast<CFExeption*>(this) = CFExeption(GetLastError());
    return false;
  }
  return true;
}

}  // namespace VARN_Utils
