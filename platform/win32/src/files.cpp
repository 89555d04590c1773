// Files by handle: the Windows and POSIX forms of paths, opening files with share modes
// (CreateFile), reading, writing, the file pointer and size, range locks and file times.
// Operations on files and folders by name are in filesystem.cpp.
#include <win32/codepage.h>
#include <win32/errors.h>
#include <win32/files.h>
#include <win32/handles.h>
#include <win32/resources.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "files_internal.h"

using namespace kxfiles;

namespace {

struct FileObject : KxKernelObject {
  int fd = -1;
  int shareFd = -1;  // holds the share-mode locks when fd cannot (a write-only open)
  std::string posix;
  bool deleteOnClose = false;
  ~FileObject() override {
    if (shareFd >= 0) ::close(shareFd);
    if (fd >= 0) ::close(fd);
    if (deleteOnClose) ::unlink(posix.c_str());
  }
};

std::shared_ptr<FileObject> FileOf(HANDLE h) {
  auto f = KxLookupHandleAs<FileObject>(h);
  if (!f) SetLastError(ERROR_INVALID_HANDLE);
  return f;
}

std::string ParentOf(const std::string& posix) {
  size_t p = posix.find_last_of('/');
  if (p == std::string::npos) return ".";
  if (p == 0) return "/";
  return posix.substr(0, p);
}

}  // namespace

namespace kxfiles {

bool IsDir(const std::string& posix) {
  struct stat st;
  return ::stat(posix.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Sets the last error from errno; a missing entry whose folder is missing too is a
// missing path, as Windows tells the two apart.
void FailErrno(int err, const std::string& posix) {
  DWORD code = Win32ErrorFromErrno(err);
  if (err == ENOENT && !posix.empty() && !IsDir(ParentOf(posix))) code = ERROR_PATH_NOT_FOUND;
  if (err == EISDIR) code = ERROR_ACCESS_DENIED;
  if (err == EXDEV) code = ERROR_NOT_SAME_DEVICE;
  SetLastError(code);
}

FILETIME ToFileTime(const struct timespec& ts) {
  // Seconds from 1601-01-01 to 1970-01-01.
  const uint64_t ticks = (static_cast<uint64_t>(ts.tv_sec) + 11644473600ULL) * 10000000ULL +
                         static_cast<uint64_t>(ts.tv_nsec) / 100;
  return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace kxfiles

bool KxToPosixPath(LPCSTR path, std::string& posix) {
  if (path == nullptr || *path == '\0') {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  std::string p(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  posix = KxLatin9ToUtf8(p);
  return true;
}

bool KxFromPosixPath(const std::string& posix, std::string& path) {
  if (!KxUtf8ToLatin9(posix, path)) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  return true;
}

namespace {

// Share modes across processes: open-file-description locks on bytes far past any data.
// Each open holds a shared lock on the bytes that say what it does (reads, writes) and
// what it refuses to others (deny read, deny write), then looks for a conflicting lock of
// another open, in this process or another. The locks belong to the open file
// description, so they go when the handle is closed or its process ends, however it ends.
constexpr off_t kShareBase = std::numeric_limits<off_t>::max() - 8;
enum ShareByte { kReads = 0, kWrites = 1, kDeniesRead = 2, kDeniesWrite = 3 };

bool HoldShareByte(int fd, int byte) {
  struct flock l {};
  l.l_type = F_RDLCK;
  l.l_whence = SEEK_SET;
  l.l_start = kShareBase + byte;
  l.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &l) == 0;
}

bool OtherHoldsShareByte(int fd, int byte) {
  struct flock l {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  l.l_start = kShareBase + byte;
  l.l_len = 1;
  return ::fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
}

// Takes the share locks of an open of a regular file; false on a conflict with another
// open. lockFd is an open of the same file that can hold read locks.
bool TakeShareLocks(int lockFd, bool reads, bool writes, DWORD shareMode) {
  const bool deniesRead = (shareMode & FILE_SHARE_READ) == 0;
  const bool deniesWrite = (shareMode & FILE_SHARE_WRITE) == 0;
  if ((reads && !HoldShareByte(lockFd, kReads)) || (writes && !HoldShareByte(lockFd, kWrites)) ||
      (deniesRead && !HoldShareByte(lockFd, kDeniesRead)) || (deniesWrite && !HoldShareByte(lockFd, kDeniesWrite)))
    return false;
  return !((reads && OtherHoldsShareByte(lockFd, kDeniesRead)) ||
           (writes && OtherHoldsShareByte(lockFd, kDeniesWrite)) ||
           (deniesRead && OtherHoldsShareByte(lockFd, kReads)) ||
           (deniesWrite && OtherHoldsShareByte(lockFd, kWrites)));
}

}  // namespace

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, [[maybe_unused]] LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flagsAndAttributes, [[maybe_unused]] HANDLE templateFile) {
  std::string posix;
  if (!KxToPosixPath(name, posix)) return INVALID_HANDLE_VALUE;
  const bool wantRead = (access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)) != 0;
  const bool wantWrite = (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA)) != 0;
  const bool wantAppend = !wantWrite && (access & FILE_APPEND_DATA) != 0;
  const bool writes = wantWrite || wantAppend;

  struct stat st;
  const bool exists = ::stat(posix.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    if ((flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) == 0 || disposition == CREATE_NEW ||
        disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
  }
  // A read-only file refuses writers, whoever the user is.
  if (exists && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0 &&
      (writes || disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING) && disposition != CREATE_NEW) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }

  int flags = O_CLOEXEC;
  switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
      if (!wantWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      flags |= O_TRUNC;
      break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  if (wantRead && writes) flags |= O_RDWR;
  else if (writes) flags |= O_WRONLY;
  else if (!wantRead && !(flags & (O_CREAT | O_TRUNC))) flags |= O_PATH;  // no access: queries only
  else flags |= O_RDONLY;
  if (wantAppend) flags |= O_APPEND;
  if (flagsAndAttributes & FILE_FLAG_WRITE_THROUGH) flags |= O_DSYNC;
  if (exists && S_ISDIR(st.st_mode)) flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

  // Truncation waits for the share check, so that a refused open destroys nothing.
  const bool checksShare = (wantRead || writes) && !(exists && S_ISDIR(st.st_mode));
  const bool deferTruncate = checksShare && writes && (flags & O_TRUNC) != 0;
  if (deferTruncate) flags &= ~O_TRUNC;

  const mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  int fd = ::open(posix.c_str(), flags, mode);
  if (fd < 0) {
    if (errno == EEXIST) SetLastError(ERROR_FILE_EXISTS);
    else FailErrno(errno, posix);
    return INVALID_HANDLE_VALUE;
  }
  auto file = std::make_shared<FileObject>();
  file->fd = fd;
  if (checksShare) {
    struct stat opened;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) {
      int lockFd = fd;
      if (!wantRead) {  // read locks need a readable description of the same file
        file->shareFd = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
        lockFd = file->shareFd;
      }
      if (lockFd >= 0 && !TakeShareLocks(lockFd, wantRead, writes, shareMode)) {
        file.reset();  // closes: the locks taken go with it
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
      }
    }
    if (deferTruncate && ::ftruncate(fd, 0) != 0) {
      FailErrno(errno, posix);
      return INVALID_HANDLE_VALUE;
    }
  }
  file->posix = posix;
  file->deleteOnClose = (flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0;
  HANDLE h = KxRegisterHandle(file);
  // Opening over an existing file with CREATE_ALWAYS/OPEN_ALWAYS succeeds and says so.
  SetLastError((exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS)) ? ERROR_ALREADY_EXISTS
                                                                                      : ERROR_SUCCESS);
  return h;
}

namespace {
// Reads or writes until count bytes are moved, at the file position or, with an
// OVERLAPPED, at its offset; a read also stops at the end of the file.
template <class Move>
BOOL Transfer(HANDLE file, DWORD count, LPDWORD moved, LPOVERLAPPED overlapped, bool stopAtEnd, Move move) {
  if (moved) *moved = 0;
  auto f = FileOf(file);
  if (!f) return FALSE;
  const bool positioned = overlapped != nullptr;
  const off_t offset =
      positioned ? static_cast<off_t>((static_cast<uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset) : 0;
  DWORD done = 0;
  while (done < count) {
    ssize_t n = move(f->fd, done, count - done, positioned, offset + done);
    if (n < 0) {
      if (errno == EINTR) continue;
      FailErrno(errno == EBADF ? EACCES : errno);
      if (moved) *moved = done;
      return FALSE;
    }
    if (n == 0 && stopAtEnd) break;
    done += static_cast<DWORD>(n);
  }
  if (moved) *moved = done;
  if (overlapped) overlapped->InternalHigh = done;
  return TRUE;
}
}  // namespace

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped) {
  char* out = static_cast<char*>(buffer);
  return Transfer(file, toRead, read, overlapped, true, [out](int fd, DWORD at, DWORD n, bool positioned, off_t pos) {
    return positioned ? ::pread(fd, out + at, n, pos) : ::read(fd, out + at, n);
  });
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped) {
  const char* in = static_cast<const char*>(buffer);
  return Transfer(file, toWrite, written, overlapped, false, [in](int fd, DWORD at, DWORD n, bool positioned, off_t pos) {
    return positioned ? ::pwrite(fd, in + at, n, pos) : ::write(fd, in + at, n);
  });
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method) {
  auto f = FileOf(file);
  if (!f) return FALSE;
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  off_t pos = ::lseek(f->fd, static_cast<off_t>(distance.QuadPart), whence);
  if (pos < 0) {
    SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : Win32ErrorFromErrno(errno));
    return FALSE;
  }
  if (newPosition) newPosition->QuadPart = pos;
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LPLONG distanceHigh, DWORD method) {
  LARGE_INTEGER d;
  if (distanceHigh) {
    d.LowPart = static_cast<DWORD>(distance);
    d.HighPart = *distanceHigh;
  } else {
    d.QuadPart = distance;
  }
  LARGE_INTEGER pos;
  if (!SetFilePointerEx(file, d, &pos, method)) return INVALID_SET_FILE_POINTER;
  if (distanceHigh) *distanceHigh = pos.HighPart;
  else if (pos.HighPart != 0) {  // the position does not fit the 32-bit answer
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  SetLastError(ERROR_SUCCESS);
  return pos.LowPart;
}

BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size) {
  auto f = FileOf(file);
  if (!f) return FALSE;
  struct stat st;
  if (::fstat(f->fd, &st) != 0) {
    FailErrno(errno);
    return FALSE;
  }
  size->QuadPart = st.st_size;
  return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) return INVALID_FILE_SIZE;
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size.HighPart);
  SetLastError(ERROR_SUCCESS);
  return size.LowPart;
}

BOOL SetEndOfFile(HANDLE file) {
  auto f = FileOf(file);
  if (!f) return FALSE;
  off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
  if (pos < 0 || ::ftruncate(f->fd, pos) != 0) {
    FailErrno(errno == EBADF || errno == EINVAL ? EACCES : errno);
    return FALSE;
  }
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  auto f = FileOf(file);
  if (!f) return FALSE;
  if (::fsync(f->fd) != 0 && errno != EINVAL && errno != EBADF) {
    FailErrno(errno);
    return FALSE;
  }
  return TRUE;
}

namespace {
// One open-file-description lock call over the range an OVERLAPPED starts; the range
// stays below the share-mode bytes.
BOOL RangeLock(HANDLE file, short type, int command, DWORD bytesLow, DWORD bytesHigh, LPOVERLAPPED overlapped) {
  auto f = FileOf(file);
  if (!f) return FALSE;
  const uint64_t start = overlapped ? (static_cast<uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset : 0;
  const uint64_t length = (static_cast<uint64_t>(bytesHigh) << 32) | bytesLow;
  if (overlapped == nullptr || length == 0 || start >= static_cast<uint64_t>(kShareBase) ||
      length > static_cast<uint64_t>(kShareBase) - start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct flock l {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  l.l_start = static_cast<off_t>(start);
  l.l_len = static_cast<off_t>(length);
  int rc;
  while ((rc = ::fcntl(f->fd, command, &l)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    if (errno == EAGAIN || errno == EACCES) SetLastError(ERROR_LOCK_VIOLATION);
    else FailErrno(errno == EBADF ? EACCES : errno);
    return FALSE;
  }
  return TRUE;
}
}  // namespace

BOOL LockFileEx(HANDLE file, DWORD flags, [[maybe_unused]] DWORD reserved, DWORD bytesLow, DWORD bytesHigh,
                LPOVERLAPPED overlapped) {
  return RangeLock(file, (flags & LOCKFILE_EXCLUSIVE_LOCK) ? F_WRLCK : F_RDLCK,
                   (flags & LOCKFILE_FAIL_IMMEDIATELY) ? F_OFD_SETLK : F_OFD_SETLKW, bytesLow, bytesHigh, overlapped);
}

BOOL UnlockFileEx(HANDLE file, [[maybe_unused]] DWORD reserved, DWORD bytesLow, DWORD bytesHigh,
                  LPOVERLAPPED overlapped) {
  return RangeLock(file, F_UNLCK, F_OFD_SETLK, bytesLow, bytesHigh, overlapped);
}

BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite) {
  auto f = FileOf(file);
  if (!f) return FALSE;
  struct stat st;
  if (::fstat(f->fd, &st) != 0) {
    FailErrno(errno);
    return FALSE;
  }
  if (creation) *creation = ToFileTime(st.st_ctim);
  if (lastAccess) *lastAccess = ToFileTime(st.st_atim);
  if (lastWrite) *lastWrite = ToFileTime(st.st_mtim);
  return TRUE;
}
