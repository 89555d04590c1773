// Files and folders by name: deleting, copying and moving files, making and removing
// folders, attributes, finding files by pattern, the look-up on a read-only medium, the
// current and temporary folders, temporary names, the module's file name and the path
// helpers. Handles of open files and what is done with them are in files.cpp.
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

#include "files_internal.h"

using namespace kxfiles;

namespace {

struct FindObject : KxKernelObject {
  std::vector<WIN32_FIND_DATAA> entries;
  size_t next = 0;
};

bool IsSep(char c) { return c == '/' || c == '\\'; }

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
