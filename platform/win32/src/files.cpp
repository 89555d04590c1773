#include <win32/codepage.h>
#include <win32/errors.h>
#include <win32/files.h>
#include <win32/handles.h>
#include <win32/resources.h>

#include <dirent.h>
#include <fcntl.h>
#include <link.h>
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

#ifndef ERROR_SHARING_VIOLATION
#define ERROR_SHARING_VIOLATION 32L
#endif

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

struct FindObject : KxKernelObject {
  std::vector<WIN32_FIND_DATAA> entries;
  size_t next = 0;
};

std::shared_ptr<FileObject> FileOf(HANDLE h) {
  auto f = KxLookupHandleAs<FileObject>(h);
  if (!f) SetLastError(ERROR_INVALID_HANDLE);
  return f;
}

bool IsSep(char c) { return c == '/' || c == '\\'; }

std::string ParentOf(const std::string& posix) {
  size_t p = posix.find_last_of('/');
  if (p == std::string::npos) return ".";
  if (p == 0) return "/";
  return posix.substr(0, p);
}

bool IsDir(const std::string& posix) {
  struct stat st;
  return ::stat(posix.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Sets the last error from errno; a missing entry whose folder is missing too is a
// missing path, as Windows tells the two apart.
void FailErrno(int err, const std::string& posix = std::string()) {
  DWORD code = Win32ErrorFromErrno(err);
  if (err == ENOENT && !posix.empty() && !IsDir(ParentOf(posix))) code = ERROR_PATH_NOT_FOUND;
  if (err == EISDIR) code = ERROR_ACCESS_DENIED;
  if (err == EXDEV) code = ERROR_NOT_SAME_DEVICE;
  SetLastError(code);
}

// The POSIX path of a name and its status (of a link itself unless followLinks); on a
// failure the last error is set and false returned.
bool StatName(LPCSTR name, std::string& posix, struct stat& st, bool followLinks) {
  if (!KxToPosixPath(name, posix)) return false;
  if ((followLinks ? ::stat(posix.c_str(), &st) : ::lstat(posix.c_str(), &st)) != 0) {
    FailErrno(errno, posix);
    return false;
  }
  return true;
}

FILETIME ToFileTime(const struct timespec& ts) {
  // Seconds from 1601-01-01 to 1970-01-01.
  const uint64_t ticks = (static_cast<uint64_t>(ts.tv_sec) + 11644473600ULL) * 10000000ULL +
                         static_cast<uint64_t>(ts.tv_nsec) / 100;
  return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
}

DWORD AttributesOf(const std::string& posix, const struct stat& lst) {
  if (S_ISLNK(lst.st_mode)) {
    DWORD a = FILE_ATTRIBUTE_REPARSE_POINT;
    if (IsDir(posix)) a |= FILE_ATTRIBUTE_DIRECTORY;
    return a;
  }
  DWORD a = 0;
  if (S_ISDIR(lst.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  else if (!S_ISREG(lst.st_mode)) a |= FILE_ATTRIBUTE_SYSTEM;
  if ((lst.st_mode & S_IWUSR) == 0) a |= FILE_ATTRIBUTE_READONLY;
  return a == 0 ? FILE_ATTRIBUTE_NORMAL : a;
}

// Copies text into a caller's buffer the Windows way: the length on success, the size
// needed (terminator included) when the buffer is too small.
DWORD CopyOut(const std::string& text, LPSTR buffer, DWORD size) {
  if (buffer == nullptr || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

bool CopyData(int in, int out) {
  std::vector<char> buf(1 << 16);
  for (;;) {
    ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buf.data() + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += w;
    }
  }
}

bool CopyRegularFile(const std::string& from, const std::string& to, bool failIfExists) {
  struct stat src;
  if (::stat(from.c_str(), &src) != 0) {
    FailErrno(errno, from);
    return false;
  }
  if (S_ISDIR(src.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  struct stat dst;
  if (::stat(to.c_str(), &dst) == 0) {
    if (failIfExists) {
      SetLastError(ERROR_FILE_EXISTS);
      return false;
    }
    if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) {  // truncating would lose it
      SetLastError(ERROR_SHARING_VIOLATION);
      return false;
    }
    if (S_ISDIR(dst.st_mode) || (dst.st_mode & S_IWUSR) == 0) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
  }
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    FailErrno(errno, from);
    return false;
  }
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
  int out = ::open(to.c_str(), flags, src.st_mode & 07777);
  if (out < 0) {
    int err = errno;
    ::close(in);
    FailErrno(err, to);
    return false;
  }
  bool ok = CopyData(in, out);
  int err = errno;
  ::close(in);
  if (ok) {
    ::fchmod(out, src.st_mode & 07777);
    struct timespec times[2] = {src.st_atim, src.st_mtim};
    ::futimens(out, times);
  }
  if (::close(out) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) FailErrno(err, to);
  return ok;
}

}  // namespace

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

BOOL DeleteFileA(LPCSTR name) {
  std::string posix;
  struct stat st;
  if (!StatName(name, posix, st, false)) return FALSE;
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (::unlink(posix.c_str()) != 0) {
    FailErrno(errno, posix);
    return FALSE;
  }
  return TRUE;
}

BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists) {
  std::string src, dst;
  if (!KxToPosixPath(from, src) || !KxToPosixPath(to, dst)) return FALSE;
  return CopyRegularFile(src, dst, failIfExists != FALSE) ? TRUE : FALSE;
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
  std::string src, dst;
  if (!KxToPosixPath(from, src) || !KxToPosixPath(to, dst)) return FALSE;
  struct stat st;
  if (::lstat(src.c_str(), &st) != 0) {
    FailErrno(errno, src);
    return FALSE;
  }
  const bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
  int rc = replace ? ::rename(src.c_str(), dst.c_str())
                   : ::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE);
  if (rc == 0) return TRUE;
  int err = errno;
  if (err == EEXIST || (err == ENOTEMPTY && !replace)) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (err == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && S_ISREG(st.st_mode)) {
    if (!CopyRegularFile(src, dst, !replace)) return FALSE;
    if (::unlink(src.c_str()) != 0) {
      FailErrno(errno, src);
      return FALSE;
    }
    return TRUE;
  }
  FailErrno(err, dst);
  return FALSE;
}

BOOL MoveFileA(LPCSTR from, LPCSTR to) { return MoveFileExA(from, to, MOVEFILE_COPY_ALLOWED); }

BOOL CreateDirectoryA(LPCSTR name, [[maybe_unused]] LPSECURITY_ATTRIBUTES security) {
  std::string posix;
  if (!KxToPosixPath(name, posix)) return FALSE;
  if (::mkdir(posix.c_str(), 0777) != 0) {
    if (errno == ENOENT) SetLastError(ERROR_PATH_NOT_FOUND);
    else FailErrno(errno, posix);
    return FALSE;
  }
  return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR name) {
  std::string posix;
  if (!KxToPosixPath(name, posix)) return FALSE;
  while (posix.size() > 1 && posix.back() == '/') posix.pop_back();
  struct stat st;
  if (::lstat(posix.c_str(), &st) != 0) {
    FailErrno(errno, posix);
    return FALSE;
  }
  if (S_ISLNK(st.st_mode)) {  // a link to a folder goes, never what it leads to
    if (!IsDir(posix)) {
      SetLastError(ERROR_DIRECTORY);
      return FALSE;
    }
    if (::unlink(posix.c_str()) != 0) {
      FailErrno(errno, posix);
      return FALSE;
    }
    return TRUE;
  }
  if (!S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  if (::rmdir(posix.c_str()) != 0) {
    FailErrno(errno == EEXIST ? ENOTEMPTY : errno, posix);
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileAttributesA(LPCSTR name) {
  std::string posix;
  if (!KxToPosixPath(name, posix)) return INVALID_FILE_ATTRIBUTES;
  std::string entry = posix;
  while (entry.size() > 1 && entry.back() == '/') entry.pop_back();
  struct stat st;
  if (::lstat(entry.c_str(), &st) != 0) {
    FailErrno(errno, entry);
    return INVALID_FILE_ATTRIBUTES;
  }
  // "folder/" names the folder itself, also through a link.
  if (entry.size() != posix.size() && S_ISLNK(st.st_mode)) {
    if (::stat(posix.c_str(), &st) != 0) {
      FailErrno(errno, posix);
      return INVALID_FILE_ATTRIBUTES;
    }
  }
  if (entry.size() != posix.size() && !S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(entry, st);
}

BOOL SetFileAttributesA(LPCSTR name, DWORD attributes) {
  std::string posix;
  struct stat st;
  if (!StatName(name, posix, st, false)) return FALSE;
  if (S_ISLNK(st.st_mode)) return TRUE;
  mode_t mode = st.st_mode & 07777;
  if (attributes & FILE_ATTRIBUTE_READONLY) mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  else mode |= S_IWUSR;
  if (mode != (st.st_mode & 07777) && ::chmod(posix.c_str(), mode) != 0) {
    FailErrno(errno, posix);
    return FALSE;
  }
  return TRUE;
}

bool KxMatchesFilePattern(const std::string& name, const std::string& pattern) {
  if (pattern == "*" || pattern == "*.*") return true;
  const std::string n = KxFoldLatin9(name), p = KxFoldLatin9(pattern);
  // Iterative wildcard match with back-tracking to the last '*'.
  size_t i = 0, j = 0, star = std::string::npos, mark = 0;
  while (i < n.size()) {
    if (j < p.size() && (p[j] == '?' || p[j] == n[i])) {
      ++i;
      ++j;
    } else if (j < p.size() && p[j] == '*') {
      star = j++;
      mark = i;
    } else if (star != std::string::npos) {
      j = star + 1;
      i = ++mark;
    } else {
      return false;
    }
  }
  while (j < p.size() && p[j] == '*') ++j;
  return j == p.size();
}

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  std::string posix;
  if (!KxToPosixPath(pattern, posix)) return INVALID_HANDLE_VALUE;
  size_t sep = posix.find_last_of('/');
  std::string folder = sep == std::string::npos ? "." : (sep == 0 ? "/" : posix.substr(0, sep));
  std::string mask = sep == std::string::npos ? posix : posix.substr(sep + 1);
  std::string maskLatin9;
  if (mask.empty() || !KxFromPosixPath(mask, maskLatin9)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  auto find = std::make_shared<FindObject>();
  std::vector<std::pair<std::string, WIN32_FIND_DATAA>> found;
  while (dirent* e = ::readdir(dir)) {
    std::string name;
    if (!KxUtf8ToLatin9(e->d_name, name) || name.size() >= MAX_PATH) continue;  // not addressable here
    if (!KxMatchesFilePattern(name, maskLatin9)) continue;
    std::string full = (folder == "/" ? "" : folder) + "/" + e->d_name;
    struct stat lst;
    if (::lstat(full.c_str(), &lst) != 0) continue;  // gone meanwhile
    WIN32_FIND_DATAA fd{};
    fd.dwFileAttributes = AttributesOf(full, lst);
    struct stat st = lst;
    if (S_ISLNK(lst.st_mode)) ::stat(full.c_str(), &st);
    fd.ftCreationTime = ToFileTime(st.st_ctim);
    fd.ftLastAccessTime = ToFileTime(st.st_atim);
    fd.ftLastWriteTime = ToFileTime(st.st_mtim);
    if (S_ISREG(st.st_mode)) {
      fd.nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
      fd.nFileSizeLow = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) & 0xFFFFFFFF);
    }
    std::memcpy(fd.cFileName, name.c_str(), name.size() + 1);
    found.emplace_back(name, fd);
  }
  ::closedir(dir);
  // Names in a stable order: "." and ".." first, then without regard to case.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    auto rank = [](const std::string& s) { return s == "." ? 0 : s == ".." ? 1 : 2; };
    if (rank(a.first) != rank(b.first)) return rank(a.first) < rank(b.first);
    std::string fa = KxFoldLatin9(a.first), fb = KxFoldLatin9(b.first);
    return fa != fb ? fa < fb : a.first < b.first;
  });
  if (found.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  for (auto& f : found) find->entries.push_back(f.second);
  *data = find->entries[0];
  find->next = 1;
  return KxRegisterHandle(find);
}

BOOL FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA data) {
  auto find = KxLookupHandleAs<FindObject>(handle);
  if (!find) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (find->next >= find->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = find->entries[find->next++];
  return TRUE;
}

BOOL FindClose(HANDLE handle) { return KxReleaseHandleAs<FindObject>(handle) ? TRUE : FALSE; }

namespace {

// A medium's name less its ISO 9660 version (";" and digits) and the final dot before it;
// `version` gets the number (0 without one).
std::string WithoutIsoVersion(const std::string& name, unsigned long& version) {
  version = 0;
  const size_t semi = name.find_last_of(';');
  if (semi == std::string::npos || semi + 1 == name.size() ||
      name.find_first_not_of("0123456789", semi + 1) != std::string::npos)
    return name;
  version = std::strtoul(name.c_str() + semi + 1, nullptr, 10);
  std::string base = name.substr(0, semi);
  if (!base.empty() && base.back() == '.') base.pop_back();
  return base;
}

// The entry of the folder (a POSIX path, "" for the current folder) that stands for the
// part (ISO-8859-15) on a medium; its name in UTF-8, or "" when none does.
std::string MediumEntry(const std::string& folder, const std::string& part, bool mustBeFolder) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return {};
  const std::string wanted = KxFoldLatin9(part);
  std::string best;
  unsigned long bestVersion = 0;
  while (dirent* e = ::readdir(dir)) {
    std::string name;
    if (!KxUtf8ToLatin9(e->d_name, name)) continue;  // not addressable here
    unsigned long version = 0;
    if (KxFoldLatin9(WithoutIsoVersion(name, version)) != wanted) continue;
    struct stat st;
    if (::stat((folder + e->d_name).c_str(), &st) != 0 || (mustBeFolder && !S_ISDIR(st.st_mode))) continue;
    // The highest version, then the first name in byte order: the same choice every time.
    if (best.empty() || version > bestVersion || (version == bestVersion && std::string(e->d_name) < best)) {
      best = e->d_name;
      bestVersion = version;
    }
  }
  ::closedir(dir);
  return best;
}

}  // namespace

bool KxFindOnMedium(LPCSTR path, std::string& found) {
  if (path == nullptr || *path == '\0') {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  std::vector<std::string> parts;  // ISO-8859-15, as the caller wrote them
  const std::string text(path);
  for (size_t start = 0; start <= text.size();) {
    const size_t end = text.find_first_of("/\\", start);
    const std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!part.empty()) parts.push_back(part);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (parts.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  const bool absolute = IsSep(text[0]);
  std::string folder = absolute ? "/" : "";  // POSIX, with a final separator once not empty
  std::string result = folder;               // ISO-8859-15
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const std::string& part = parts[i];
    std::string name;  // UTF-8
    struct stat st;
    const std::string asWritten = KxLatin9ToUtf8(part);
    if (part == "." || part == ".." ||
        (::stat((folder + asWritten).c_str(), &st) == 0 && (last || S_ISDIR(st.st_mode))))
      name = asWritten;
    else
      name = MediumEntry(folder, part, !last);
    std::string nameLatin9;
    if (name.empty() || !KxFromPosixPath(name, nameLatin9)) {
      SetLastError(last ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
      return false;
    }
    folder += name + (last ? "" : "/");
    result += nameLatin9 + (last ? "" : "/");
  }
  found = result;
  return true;
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  std::vector<char> buf(4096);
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) {
      FailErrno(errno);
      return 0;
    }
    buf.resize(buf.size() * 2);
  }
  std::string path;
  if (!KxFromPosixPath(buf.data(), path)) return 0;
  return CopyOut(path, buffer, size);
}

BOOL SetCurrentDirectoryA(LPCSTR path) {
  std::string posix;
  if (!KxToPosixPath(path, posix)) return FALSE;
  if (::chdir(posix.c_str()) != 0) {
    FailErrno(errno, posix);
    return FALSE;
  }
  return TRUE;
}

DWORD GetTempPathA(DWORD size, LPSTR buffer) {
  std::string base = "/tmp";
  if (const char* env = std::getenv("TMPDIR"); env && env[0] == '/' && IsDir(env)) base = env;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const uid_t uid = ::geteuid();
  const std::string folder = (base == "/" ? "" : base) + "/kx-" + std::to_string(uid);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    FailErrno(errno, folder);
    return 0;
  }
  // The folder must be ours and private: a folder (not a link) owned by this user.
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  std::string path;
  if (!KxFromPosixPath(folder + "/", path)) return 0;
  return CopyOut(path, buffer, size);
}

bool KxCreateUniqueFolder(LPCSTR prefix, std::string& created) {
  std::string posix;
  if (prefix == nullptr || !KxToPosixPath(prefix, posix)) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  posix += "XXXXXX";
  if (!::mkdtemp(posix.data())) {  // mode 0700
    FailErrno(errno, posix);
    return false;
  }
  if (!KxFromPosixPath(posix, created)) {
    ::rmdir(posix.c_str());
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  return true;
}

UINT GetTempFileNameA(LPCSTR folder, LPCSTR prefix, UINT unique, LPSTR tempFileName) {
  if (folder == nullptr || tempFileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string base(folder);
  if (!base.empty() && !IsSep(base.back())) base += '/';
  std::string pre = prefix ? std::string(prefix).substr(0, 3) : std::string();
  auto nameFor = [&](UINT n) {
    char num[16];
    std::snprintf(num, sizeof num, "%X", n & 0xFFFF);
    return base + pre + num + ".tmp";
  };
  if (unique != 0) {
    std::string name = nameFor(unique);
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_INVALID_NAME);
      return 0;
    }
    std::memcpy(tempFileName, name.c_str(), name.size() + 1);
    return unique & 0xFFFF;
  }
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  UINT start = static_cast<UINT>((now.tv_nsec ^ ::getpid()) & 0xFFFF);
  for (UINT k = 0; k < 0xFFFF; ++k) {
    UINT n = ((start + k) % 0xFFFF) + 1;
    std::string name = nameFor(n);
    std::string posix;
    if (name.size() >= MAX_PATH || !KxToPosixPath(name.c_str(), posix)) {
      SetLastError(ERROR_INVALID_NAME);
      return 0;
    }
    int fd = ::open(posix.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      std::memcpy(tempFileName, name.c_str(), name.size() + 1);
      return n;
    }
    if (errno != EEXIST) {
      FailErrno(errno, posix);
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

DWORD GetLongPathNameA(LPCSTR shortPath, LPSTR longPath, DWORD size) {
  std::string posix;
  struct stat st;
  if (!StatName(shortPath, posix, st, false)) return 0;
  return CopyOut(shortPath, longPath, size);
}

namespace {
struct LibrarySearch {
  std::string wanted;
  std::string found;
};
int FindLibrary(dl_phdr_info* info, size_t, void* data) {
  auto* s = static_cast<LibrarySearch*>(data);
  if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') return 0;
  std::string path = info->dlpi_name;
  std::string file = path.substr(path.find_last_of('/') + 1);
  if (file == s->wanted || file.rfind(s->wanted + ".", 0) == 0) {
    s->found = path;
    return 1;
  }
  return 0;
}
}  // namespace

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  std::string posix;
  const std::string name = module ? GetModuleNameOf(module) : std::string();
  if (name.empty()) {
    std::vector<char> buf(4096);
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n < 0) {
      FailErrno(errno);
      return 0;
    }
    posix.assign(buf.data(), static_cast<size_t>(n));
  } else {
    LibrarySearch search{"lib" + name + ".so", {}};
    dl_iterate_phdr(FindLibrary, &search);
    if (search.found.empty()) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    char* real = ::realpath(search.found.c_str(), nullptr);
    posix = real ? real : search.found;
    std::free(real);
  }
  std::string path;
  if (!KxFromPosixPath(posix, path)) return 0;
  if (buffer == nullptr || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Cut to the buffer, as Windows does, and say so.
  if (path.size() >= size) {
    std::memcpy(buffer, path.data(), size - 1);
    buffer[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}

BOOL PathRemoveFileSpecA(LPSTR path) {
  if (path == nullptr || *path == '\0') return FALSE;
  char* last = nullptr;
  for (char* p = path; *p; ++p)
    if (IsSep(*p)) last = p;
  if (last == nullptr) {
    *path = '\0';
    return TRUE;
  }
  if (last == path) {  // the root stays
    if (last[1] == '\0') return FALSE;
    last[1] = '\0';
    return TRUE;
  }
  *last = '\0';
  return TRUE;
}

BOOL PathFileExistsA(LPCSTR path) {
  std::string posix;
  struct stat st;
  return StatName(path, posix, st, true) ? TRUE : FALSE;
}
