// CFileFind: walks the entries of a folder that match a pattern ('*' and '?'). After
// FindFile, each FindNextFile moves to the next entry and answers FALSE when the entry
// it moved to is the last one (its data can still be read).
#pragma once

#include <mfc/CString.h>
#include <win32/files.h>

class CFileFind {
 public:
  CFileFind() = default;
  CFileFind(const CFileFind&) = delete;
  CFileFind& operator=(const CFileFind&) = delete;
  virtual ~CFileFind() { Close(); }

  // A null name searches "*.*" in the current folder.
  virtual BOOL FindFile(LPCSTR name = nullptr, DWORD unused = 0);
  virtual BOOL FindNextFile();
  void Close();

  ULONGLONG GetLength() const;
  virtual CString GetFileName() const;
  virtual CString GetFilePath() const;  // folder of the pattern, separator, name
  virtual CString GetFileTitle() const;
  virtual CString GetRoot() const;  // folder of the pattern
  BOOL GetLastWriteTime(FILETIME* time) const;

  BOOL MatchesMask(DWORD mask) const;
  BOOL IsDots() const;
  BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
  BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
  BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
  BOOL IsSystem() const { return MatchesMask(FILE_ATTRIBUTE_SYSTEM); }
  BOOL IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }
  BOOL IsNormal() const { return MatchesMask(FILE_ATTRIBUTE_NORMAL); }
  BOOL IsTemporary() const { return MatchesMask(FILE_ATTRIBUTE_TEMPORARY); }

 private:
  HANDLE m_hFind = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAA m_found{};  // the entry the caller reads
  WIN32_FIND_DATAA m_next{};   // the entry after it, read ahead
  bool m_hasFound = false;
  bool m_hasNext = false;
  CString m_root;
  char m_separator = '\\';
};
