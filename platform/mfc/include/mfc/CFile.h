// CFile and CFileException: an MFC file over the platform's file handles. Failures of
// the throwing operations raise a new CFileException (catch it by pointer and Delete it).
#pragma once

#include <mfc/CException.h>
#include <mfc/CString.h>
#include <win32/files.h>

class CFileException : public CException {
 public:
  enum {
    none,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile,
  };
  explicit CFileException(int cause = none, LONG osError = -1, LPCSTR fileName = nullptr)
      : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}
  BOOL GetErrorMessage(LPSTR buffer, UINT size, UINT* helpContext = nullptr) const override;
  // The cause that matches a Windows error code.
  static int OsErrorToException(LONG osError);
  static void ThrowOsError(LONG osError, LPCSTR fileName = nullptr);

  int m_cause;
  LONG m_lOsError;
  CString m_strFileName;
};

class CFile {
 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
    osWriteThrough = 0x80000,
  };
  enum SeekPosition { begin = 0, current = 1, end = 2 };

  CFile() = default;
  explicit CFile(HANDLE file) : m_hFile(file) {}
  // Opens the file; throws a CFileException when it cannot.
  CFile(LPCSTR fileName, UINT openFlags);
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  // Closes the file when this object opened it; errors are ignored here.
  virtual ~CFile();

  // FALSE on failure, with the reason in *error when given (nothing thrown).
  virtual BOOL Open(LPCSTR fileName, UINT openFlags, CFileException* error = nullptr);
  virtual void Close();
  // Closes without reporting errors.
  virtual void Abort();

  // Reads up to count bytes; answers the bytes read (0 at the end of the file).
  virtual UINT Read(void* buffer, UINT count);
  virtual void Write(const void* buffer, UINT count);
  virtual ULONGLONG Seek(LONGLONG offset, UINT from);
  void SeekToBegin() { Seek(0, begin); }
  ULONGLONG SeekToEnd() { return Seek(0, end); }
  virtual ULONGLONG GetPosition() const;
  virtual ULONGLONG GetLength() const;
  virtual void SetLength(ULONGLONG newLength);
  virtual void Flush();

  virtual CString GetFileName() const;   // the name without its folder
  virtual CString GetFilePath() const;   // the path as opened
  virtual CString GetFileTitle() const;  // the name without its extension
  HANDLE GetHandle() const { return m_hFile; }
  operator HANDLE() const { return m_hFile; }  // NOLINT: as in MFC

  static void Remove(LPCSTR fileName);
  static void Rename(LPCSTR oldName, LPCSTR newName);

  static const HANDLE hFileNull;
  HANDLE m_hFile = hFileNull;

 protected:
  CString m_strFileName;
  bool m_bCloseOnDelete = false;
};
