// The image library's own files (swap copies of frames, temporary copies of load buffers,
// their private folder) through the platform's file API. Paths here are native (UTF-8)
// paths, as the frame cache keeps them; they are handed to the platform in its own form.
#pragma once

#include <win32/files.h>
#include <win32/handles.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace ibfiles {

// The platform's form of a native path; empty when it cannot hold it.
inline std::string SystemPath(const std::string& native) {
  std::string path;
  if (native.empty() || !KxFromPosixPath(native, path)) return std::string();
  return path;
}

// The native form of a platform path; empty when it cannot be converted.
inline std::string NativePath(const std::string& path) {
  std::string native;
  if (path.empty() || !KxToPosixPath(path.c_str(), native)) return std::string();
  return native;
}

// A new empty file of the folder, created exclusively (readable by the user only).
inline bool NewTempFile(const std::string& folder, const char* prefix, std::string& created) {
  const std::string sys = SystemPath(folder);
  char name[MAX_PATH];
  if (sys.empty() || GetTempFileNameA(sys.c_str(), prefix, 0, name) == 0) return false;
  created = NativePath(name);
  return !created.empty();
}

inline HANDLE OpenForWriting(const std::string& native) {
  const std::string sys = SystemPath(native);
  if (sys.empty()) return INVALID_HANDLE_VALUE;
  return CreateFileA(sys.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

inline HANDLE OpenForReading(const std::string& native) {
  const std::string sys = SystemPath(native);
  if (sys.empty()) return INVALID_HANDLE_VALUE;
  return CreateFileA(sys.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

inline bool WriteAll(HANDLE file, const unsigned char* p, uint64_t n) {
  while (n > 0) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<uint64_t>(n, 1u << 30));
    if (!WriteFile(file, p, chunk, &written, nullptr) || written == 0) return false;
    p += written;
    n -= written;
  }
  return true;
}

inline bool ReadAll(HANDLE file, unsigned char* p, uint64_t n) {
  while (n > 0) {
    DWORD read = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<uint64_t>(n, 1u << 30));
    if (!ReadFile(file, p, chunk, &read, nullptr) || read == 0) return false;
    p += read;
    n -= read;
  }
  return true;
}

inline void RemoveFile(const std::string& native) {
  const std::string sys = SystemPath(native);
  if (!sys.empty()) DeleteFileA(sys.c_str());
}

// Removes the folder with the files in it (it holds no folders).
inline void RemoveFolder(const std::string& native) {
  const std::string sys = SystemPath(native);
  if (sys.empty()) return;
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((sys + "/*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = entry.cFileName;
      if (name != "." && name != ".." && !(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        DeleteFileA((sys + "/" + name).c_str());
    } while (FindNextFileA(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryA(sys.c_str());
}

}  // namespace ibfiles
