/*
 * Runs a directory search that reads one entry ahead. FindFile puts the first match in m_next;
 * each successful step of FindNextFile moves it to m_found, which the getters read, and fetches
 * the following one. The getters therefore give empty results until FindNextFile has been called
 * once.
 */
#include <mfc/CFileFind.h>
#include <win32/errors.h>

#include <algorithm>
#include <cstring>

BOOL CFileFind::FindFile(LPCSTR name, DWORD) {
  Close();
  CString pattern = (name && *name) ? CString(name) : CString("*.*");
  int sep = std::max(pattern.ReverseFind('\\'), pattern.ReverseFind('/'));
  m_separator = sep >= 0 ? pattern[sep] : '\\';
  m_root = sep >= 0 ? pattern.Left(sep) : CString();
  // For a pattern such as "\*.txt" the part before the separator is empty, so the separator itself
  // is kept as the root.
  if (sep == 0) m_root = pattern.Left(1);
  m_hFind = FindFirstFileA(pattern, &m_next);
  if (m_hFind == INVALID_HANDLE_VALUE) return FALSE;
  m_hasNext = true;
  return TRUE;
}

BOOL CFileFind::FindNextFile() {
  if (m_hFind == INVALID_HANDLE_VALUE || !m_hasNext) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  m_found = m_next;
  m_hasFound = true;
  m_hasNext = ::FindNextFileA(m_hFind, &m_next) != FALSE;
  // FALSE means no entry follows, yet m_found has just received the last one and still needs
  // handling. Two matches give TRUE, then FALSE.
  return m_hasNext ? TRUE : FALSE;
}

void CFileFind::Close() {
  if (m_hFind != INVALID_HANDLE_VALUE) FindClose(m_hFind);
  m_hFind = INVALID_HANDLE_VALUE;
  m_hasFound = m_hasNext = false;
}

ULONGLONG CFileFind::GetLength() const {
  return m_hasFound ? (static_cast<ULONGLONG>(m_found.nFileSizeHigh) << 32) | m_found.nFileSizeLow : 0;
}

CString CFileFind::GetFileName() const { return m_hasFound ? CString(m_found.cFileName) : CString(); }

CString CFileFind::GetRoot() const { return m_hasFound ? m_root : CString(); }

CString CFileFind::GetFilePath() const {
  if (!m_hasFound) return CString();
  if (m_root.IsEmpty()) return GetFileName();
  CString path = m_root;
  // Avoids a doubled separator when the root already ends in one.
  if (path[path.GetLength() - 1] != '\\' && path[path.GetLength() - 1] != '/') path += m_separator;
  return path + m_found.cFileName;
}

CString CFileFind::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  return dot > 0 ? name.Left(dot) : name;
}

BOOL CFileFind::GetLastWriteTime(FILETIME* time) const {
  if (!m_hasFound || time == nullptr) return FALSE;
  *time = m_found.ftLastWriteTime;
  return TRUE;
}

BOOL CFileFind::MatchesMask(DWORD mask) const {
  return m_hasFound && (m_found.dwFileAttributes & mask) != 0 ? TRUE : FALSE;
}

BOOL CFileFind::IsDots() const {
  if (!m_hasFound || !IsDirectory()) return FALSE;
  return std::strcmp(m_found.cFileName, ".") == 0 || std::strcmp(m_found.cFileName, "..") == 0;
}
