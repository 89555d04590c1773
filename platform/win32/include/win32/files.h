// Files and folders of the Windows API over POSIX. Paths are ISO-8859-15 texts in which
// '\' and '/' both separate; at the edge they become UTF-8 POSIX paths, and a name that
// ISO-8859-15 cannot hold is refused (ERROR_INVALID_NAME on the way in, left out of
// folder listings on the way back). Sharing modes are accepted and not enforced.
#pragma once

#include <win32/types.h>

#include <string>

#ifndef ERROR_NO_MORE_FILES
#define ERROR_NO_MORE_FILES 18L
#endif
#ifndef ERROR_HANDLE_EOF
#define ERROR_HANDLE_EOF 38L
#endif
#ifndef ERROR_DIRECTORY
#define ERROR_DIRECTORY 267L
#endif
#ifndef ERROR_NEGATIVE_SEEK
#define ERROR_NEGATIVE_SEEK 131L
#endif
#ifndef ERROR_MOD_NOT_FOUND
#define ERROR_MOD_NOT_FOUND 126L
#endif
#ifndef ERROR_NOT_SAME_DEVICE
#define ERROR_NOT_SAME_DEVICE 17L
#endif

#define GENERIC_READ 0x80000000UL
#define GENERIC_WRITE 0x40000000UL
#define GENERIC_ALL 0x10000000UL
#define FILE_READ_DATA 0x0001
#define FILE_WRITE_DATA 0x0002
#define FILE_APPEND_DATA 0x0004

#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFUL

#define FILE_FLAG_WRITE_THROUGH 0x80000000UL
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000UL
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000UL
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000UL
#define FILE_FLAG_RANDOM_ACCESS 0x10000000UL

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFUL
#define INVALID_FILE_SIZE 0xFFFFFFFFUL

#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_WRITE_THROUGH 0x00000008

union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  };
  LONGLONG QuadPart;
};
using PLARGE_INTEGER = LARGE_INTEGER*;

// 100-nanosecond intervals since 1 January 1601 (UTC).
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
using LPFILETIME = FILETIME*;

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Positional reads and writes: Offset/OffsetHigh give the position; the call completes
// before it returns.
struct OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};
using WIN32_FIND_DATA = WIN32_FIND_DATAA;
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;

// The POSIX (UTF-8) path of a system path; false with ERROR_INVALID_NAME when the text
// is not representable or is empty.
bool KxToPosixPath(LPCSTR path, std::string& posix);
// The system path (ISO-8859-15) of a POSIX path; false when ISO-8859-15 cannot hold it.
bool KxFromPosixPath(const std::string& posix, std::string& path);

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, LPLONG distanceHigh, DWORD method);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite);

#define LOCKFILE_FAIL_IMMEDIATELY 0x00000001
#define LOCKFILE_EXCLUSIVE_LOCK 0x00000002
#ifndef ERROR_LOCK_VIOLATION
#define ERROR_LOCK_VIOLATION 33L
#endif
// Byte-range locks shared by every process (the range starts at the OVERLAPPED's offset).
// They belong to the handle: closing it, or the end of its process however it ends,
// releases them. Advisory: reads and writes of other handles are not stopped. An
// exclusive lock needs a handle open for writing, a shared one a handle open for reading.
// Without LOCKFILE_FAIL_IMMEDIATELY the call waits for the range; with it a held range
// fails with ERROR_LOCK_VIOLATION.
BOOL LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD bytesLow, DWORD bytesHigh, LPOVERLAPPED overlapped);
BOOL UnlockFileEx(HANDLE file, DWORD reserved, DWORD bytesLow, DWORD bytesHigh, LPOVERLAPPED overlapped);

BOOL DeleteFileA(LPCSTR name);
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists);
BOOL MoveFileA(LPCSTR from, LPCSTR to);
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);
BOOL CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES security);
BOOL RemoveDirectoryA(LPCSTR name);
// Attributes of the entry itself (a symbolic link is REPARSE_POINT, with DIRECTORY when
// it leads to a folder); READONLY when the owner may not write.
DWORD GetFileAttributesA(LPCSTR name);
// READONLY clears the write permissions, any other set restores the owner's; a symbolic
// link is left alone (its target is never changed through it).
BOOL SetFileAttributesA(LPCSTR name, DWORD attributes);

// Searches a folder for names matching the last part of the pattern ('*' and '?',
// without regard to letter case; "*.*" matches every name).
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
BOOL FindClose(HANDLE find);
// Whether a name matches a search pattern as FindFirstFile matches it.
bool KxMatchesFilePattern(const std::string& name, const std::string& pattern);

// The path of an existing entry as a medium names it. Linux shows the ISO 9660 names of a
// CD in lower case ("cr.pdf"), or as recorded with their version ("CR.PDF;1", a name
// without extension with a final dot: "DICOMDIR.;1"), depending on how the disc is
// mounted; Windows shows them as written. Each part of the path is taken as it stands when
// that entry exists, else the entry of its folder whose name, less a ";<digits>" version
// and the final dot before it, equals the part without regard to letter case (the highest
// version when several do); "." and ".." stand as they are. `found`: that path (the same
// separators, ISO-8859-15). False, with ERROR_FILE_NOT_FOUND for a last part or
// ERROR_PATH_NOT_FOUND for a folder, when some part has no entry.
bool KxFindOnMedium(LPCSTR path, std::string& found);

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
BOOL SetCurrentDirectoryA(LPCSTR path);
// The calling user's private temporary folder, with a final separator: a folder of the
// user's own (mode 0700, owner checked) below $TMPDIR or /tmp, created when missing.
DWORD GetTempPathA(DWORD size, LPSTR buffer);
// Creates a new empty file prefix + hexadecimal number + ".tmp" in the folder, exclusively;
// with unique non-zero the name is formed from it and the file is not created.
UINT GetTempFileNameA(LPCSTR folder, LPCSTR prefix, UINT unique, LPSTR tempFileName);
// Creates a new folder named prefix + six unique characters, readable and writable by the
// calling user only; `created` receives its path. False (with the error) when none can be made.
bool KxCreateUniqueFolder(LPCSTR prefix, std::string& created);
// The long form of an existing path (the path itself here).
DWORD GetLongPathNameA(LPCSTR shortPath, LPSTR longPath, DWORD size);

// The file of a module: the program for a null module, or the shared library of a
// module named as GetModuleHandleA names it.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
// Removes the last part of a path and its separator; FALSE when nothing was removed.
BOOL PathRemoveFileSpecA(LPSTR path);
BOOL PathFileExistsA(LPCSTR path);

#define CreateFile CreateFileA
#define DeleteFile DeleteFileA
#define CopyFile CopyFileA
#define MoveFile MoveFileA
#define MoveFileEx MoveFileExA
#define CreateDirectory CreateDirectoryA
#define RemoveDirectory RemoveDirectoryA
#define GetFileAttributes GetFileAttributesA
#define SetFileAttributes SetFileAttributesA
#define FindFirstFile FindFirstFileA
#define FindNextFile FindNextFileA
#define GetCurrentDirectory GetCurrentDirectoryA
#define SetCurrentDirectory SetCurrentDirectoryA
#define GetTempPath GetTempPathA
#define GetTempFileName GetTempFileNameA
#define GetLongPathName GetLongPathNameA
#define GetModuleFileName GetModuleFileNameA
#define PathRemoveFileSpec PathRemoveFileSpecA
#define PathFileExists PathFileExistsA
