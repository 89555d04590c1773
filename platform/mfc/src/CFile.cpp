/*
 * Wraps a Win32 file handle and turns system errors into CFileException. Open reports failure by
 * its return value and an optional error object, while the constructor and the reading, writing,
 * positioning and closing methods throw through ThrowOsError. The handle and the file name are set
 * together on a successful open; hFileNull marks an object without a file. Close reports a
 * failure, and Abort releases the handle silently, which the destructor and a repeated Open rely
 * on.
 */
#include <mfc/CFile.h>
#include <win32/errors.h>
#include <win32/formatmessage.h>
#include <win32/handles.h>

#include <algorithm>
#include <cstring>

// The base has no text to offer: it leaves an empty string and returns FALSE.
BOOL CException::GetErrorMessage(LPSTR buffer, UINT size, UINT* helpContext) const {
  if (helpContext) *helpContext = 0;
  if (buffer && size) buffer[0] = '\0';
  return FALSE;
}

// Folds many system codes into few causes, so the original code is kept beside the cause in the
// exception. A file that already exists, for instance, counts as accessDenied.
int CFileException::OsErrorToException(LONG osError) {
  switch (osError) {
    case 0: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH: return badPath;
    case 4: return tooManyOpenFiles;  // ERROR_TOO_MANY_OPEN_FILES
    case ERROR_ACCESS_DENIED:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case 16: return removeCurrentDir;  // ERROR_CURRENT_DIRECTORY
    case ERROR_NEGATIVE_SEEK: return badSeek;
    case 32: return sharingViolation;  // ERROR_SHARING_VIOLATION
    case 33: return lockViolation;     // ERROR_LOCK_VIOLATION
    case 112: return diskFull;         // ERROR_DISK_FULL
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return genericException;
  }
}

void CFileException::ThrowOsError(LONG osError, LPCSTR fileName) {
  // Thrown as a pointer to a heap object, so a handler must catch CFileException* and is
  // responsible for releasing it.
  throw new CFileException(OsErrorToException(osError), osError, fileName);
}

BOOL CFileException::GetErrorMessage(LPSTR buffer, UINT size, UINT* helpContext) const {
  if (helpContext) *helpContext = 0;
  // The zero-size check also protects the size - 1 further down, which would otherwise wrap to a
  // huge number.
  if (buffer == nullptr || size == 0) return FALSE;
  char text[256] = {};
  // A negative code is not looked up and gets the fallback text. Inserts are ignored because no
  // arguments are supplied for placeholders in the system message.
  DWORD n = m_lOsError >= 0 ? FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                              static_cast<DWORD>(m_lOsError), 0, text, sizeof text, nullptr)
                            : 0;
  std::string message = n ? std::string(text, n) : std::string("The file operation failed.");
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  if (!m_strFileName.IsEmpty()) message += std::string(" (") + m_strFileName.GetString() + ")";
  // Cuts the message to leave room for the terminator: a buffer of 10 takes at most 9 characters.
  size_t len = std::min<size_t>(message.size(), size - 1);
  std::memcpy(buffer, message.data(), len);
  buffer[len] = '\0';
  return TRUE;
}

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

CFile::CFile(LPCSTR fileName, UINT openFlags) {
  CFileException error;
  // Open fills the local error, and a heap copy with the same cause and code is thrown, matching
  // the pointer form of ThrowOsError.
  if (!Open(fileName, openFlags, &error)) throw new CFileException(error.m_cause, error.m_lOsError, fileName);
}

CFile::~CFile() {
  // Abort is used because Close can throw, which a destructor must not do. With m_bCloseOnDelete
  // false the handle is left open for its other owner.
  if (m_hFile != hFileNull && m_bCloseOnDelete) Abort();
}

BOOL CFile::Open(LPCSTR fileName, UINT openFlags, CFileException* error) {
  // The earlier file is released before the flags are even checked, so after a failed Open the
  // object holds no file at all.
  if (m_hFile != hFileNull) Abort();
  DWORD access = 0;
  switch (openFlags & 3) {
    case modeRead: access = GENERIC_READ; break;
    case modeWrite: access = GENERIC_WRITE; break;
    case modeReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    default:
      if (error) *error = CFileException(CFileException::genericException, ERROR_INVALID_PARAMETER, fileName);
      return FALSE;
  }
  // Sharing is open to readers and writers unless one of the flags below narrows it.
  DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  switch (openFlags & 0x70) {
    case shareExclusive: share = 0; break;
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    default: break;
  }
  DWORD disposition = OPEN_EXISTING;
  // modeNoTruncate matters only together with modeCreate: the pair opens an existing file with its
  // contents, modeCreate alone empties it. Without modeCreate the file must exist.
  if (openFlags & modeCreate) disposition = (openFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
  DWORD flags = (openFlags & osWriteThrough) ? FILE_FLAG_WRITE_THROUGH : 0;
  HANDLE h = CreateFileA(fileName, access, share, nullptr, disposition, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    LONG err = static_cast<LONG>(GetLastError());
    if (error) *error = CFileException(CFileException::OsErrorToException(err), err, fileName);
    return FALSE;
  }
  m_hFile = h;
  m_strFileName = fileName;
  m_bCloseOnDelete = true;
  return TRUE;
}

void CFile::Close() {
  if (m_hFile == hFileNull) return;
  BOOL ok = CloseHandle(m_hFile);
  // Read straight after CloseHandle, before another call can replace it. The members are then
  // reset before the throw, so the object counts as closed even on failure.
  DWORD err = GetLastError();
  m_hFile = hFileNull;
  m_bCloseOnDelete = false;
  if (!ok) CFileException::ThrowOsError(static_cast<LONG>(err), m_strFileName);
}

void CFile::Abort() {
  if (m_hFile != hFileNull) CloseHandle(m_hFile);
  m_hFile = hFileNull;
  m_bCloseOnDelete = false;
}

// May return fewer bytes than asked; 0 for a nonzero count means the end of the file.
UINT CFile::Read(void* buffer, UINT count) {
  DWORD n = 0;
  if (count == 0) return 0;
  if (!ReadFile(m_hFile, buffer, count, &n, nullptr))
    CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
  return n;
}

void CFile::Write(const void* buffer, UINT count) {
  DWORD n = 0;
  if (count == 0) return;
  if (!WriteFile(m_hFile, buffer, count, &n, nullptr))
    CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
  // A write that succeeds but comes up short is reported as code 112, which maps to diskFull.
  if (n < count) CFileException::ThrowOsError(112, m_strFileName);  // the disk is full
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
  LARGE_INTEGER d, pos;
  d.QuadPart = offset;
  if (!SetFilePointerEx(m_hFile, d, &pos, from))
    CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
  return static_cast<ULONGLONG>(pos.QuadPart);
}

ULONGLONG CFile::GetPosition() const {
  LARGE_INTEGER d, pos;
  d.QuadPart = 0;
  // Moving by zero from the current position changes nothing and returns where the pointer is.
  if (!SetFilePointerEx(m_hFile, d, &pos, FILE_CURRENT))
    CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
  return static_cast<ULONGLONG>(pos.QuadPart);
}

ULONGLONG CFile::GetLength() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(m_hFile, &size)) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
  return static_cast<ULONGLONG>(size.QuadPart);
}

void CFile::SetLength(ULONGLONG newLength) {
  ULONGLONG pos = GetPosition();
  // SetEndOfFile cuts or extends at the file pointer, so the pointer has to go there first.
  Seek(static_cast<LONGLONG>(newLength), begin);
  if (!SetEndOfFile(m_hFile)) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
  // Puts the pointer back, but not past the new end: from position 100, a new length of 40 leaves
  // it at 40 and one of 200 at 100.
  Seek(static_cast<LONGLONG>(std::min(pos, newLength)), begin);
}

void CFile::Flush() {
  if (m_hFile == hFileNull) return;
  if (!FlushFileBuffers(m_hFile)) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
}

CString CFile::GetFilePath() const { return m_strFileName; }

CString CFile::GetFileName() const {
  // ReverseFind gives -1 when nothing is found, so a name without separators yields Mid(0), the
  // whole name.
  int sep = std::max(m_strFileName.ReverseFind('\\'), m_strFileName.ReverseFind('/'));
  return m_strFileName.Mid(sep + 1);
}

CString CFile::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  // A dot in first place does not start an extension: ".profile" stays whole, while "a.tar.gz"
  // becomes "a.tar".
  return dot > 0 ? name.Left(dot) : name;
}

void CFile::Remove(LPCSTR fileName) {
  if (!DeleteFileA(fileName)) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), fileName);
}

void CFile::Rename(LPCSTR oldName, LPCSTR newName) {
  if (!MoveFileA(oldName, newName)) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), oldName);
}

