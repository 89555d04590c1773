#include <corekit/CFileOperation.h>

#include "CAbsolutePath.h"

#include <mfc/ModuleState.h>
#include <win32/errors.h>
#include <win32/files.h>
#include <win32/handles.h>
#include <win32/shellfolders.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace VARN_Utils {

namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

constexpr const char* kTempFolderError = "erreur pour recuperer le repertoire temporaire de windows";
constexpr const char* kUnknownError = "erreur inconnue pendant le parcours du repertoire";

std::string MissingFolderText(const char* folder) {
  return std::string("le repertoire d'entree(") + (folder ? folder : "") + ") n'existe pas";
}

bool IsMissing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

// Walks the entries of folder matching pattern, "." and ".." left out; visit answers
// false to stop. False with the system code when the search fails for another reason
// than finding nothing.
template <class Visit>
bool Enumerate(const std::string& folder, const char* pattern, DWORD& error, Visit visit) {
  error = ERROR_SUCCESS;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((folder + "\\" + pattern).c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    if (IsMissing(code)) return true;
    error = code;
    return false;
  }
  do {
    if (std::strcmp(fd.cFileName, ".") == 0 || std::strcmp(fd.cFileName, "..") == 0) continue;
    if (!visit(fd)) break;
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return true;
}

bool IsFolderEntry(const WIN32_FIND_DATAA& fd) {
  return (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

int64_t FolderSize(const std::string& folder, DWORD& error) {
  int64_t total = 0;
  bool failed = false;
  bool ok = Enumerate(folder, "*.*", error, [&](const WIN32_FIND_DATAA& fd) {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;  // a link: not followed
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      int64_t sub = FolderSize(folder + "\\" + fd.cFileName, error);
      if (sub < 0) {
        failed = true;
        return false;
      }
      total += sub;
    } else {
      total += static_cast<int64_t>((static_cast<uint64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow);
    }
    return true;
  });
  return ok && !failed ? total : -1;
}

}  // namespace

bool CFileOperation::KeepSystemError(unsigned long code) {
  *static_cast<CFExeption*>(this) = CFExeption(code);
  return false;
}

bool CFileOperation::KeepText(const std::string& text) {
  *static_cast<CFExeption*>(this) = CFExeption(text);
  return false;
}

// --- static operations -----------------------------------------------------------------

bool CFileOperation::IsFileExistEx(const char* path) {
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

bool CFileOperation::IsFileExist(CString path) { return IsFileExistEx(path); }

bool CFileOperation::CreateNewFile(const char* path) {
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

bool CFileOperation::IsDirectoryExist(CString path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

void CFileOperation::EnsureEndBackSlashDirectoryPath(CString& path) {
  if (path.GetLength() >= 2 && path[path.GetLength() - 1] != '\\') path += '\\';
}

void CFileOperation::RemoveEndBackSlashDirectoryPath(CString& path) {
  if (!path.IsEmpty() && path[path.GetLength() - 1] == '\\') path.Truncate(path.GetLength() - 1);
}

CString CFileOperation::GetFileName(const CString& path) {
  const int sep = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
  return sep < 0 ? path : path.Mid(sep + 1);
}

CString CFileOperation::GetFolderName(const char* path) {
  const CString p(path);
  const int sep = std::max(p.ReverseFind('\\'), p.ReverseFind('/'));
  return sep < 0 ? p : p.Left(sep);
}

CString CFileOperation::ConcatPaths(CString first, const CString& second, bool) {
  if (first.IsEmpty()) return second;
  if (second.IsEmpty()) return first;
  const bool firstEnds = IsSep(first[first.GetLength() - 1]);
  const bool secondStarts = IsSep(second[0]);
  if (firstEnds && secondStarts) first.Truncate(first.GetLength() - 1);
  else if (!firstEnds && !secondStarts) first += '\\';
  return first + second;
}

bool CFileOperation::GetFileSize(CString path, int64_t& size) {
  if (!IsFileExist(path)) return false;
  HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER s;
  const bool ok = GetFileSizeEx(h, &s) != FALSE;
  CloseHandle(h);
  if (ok) size = s.QuadPart;
  return ok;
}

bool CFileOperation::GetFileSize(CString path, int& size) {
  int64_t s = 0;
  if (!GetFileSize(path, s) || s > INT_MAX) return false;
  size = static_cast<int>(s);
  return true;
}

bool CFileOperation::DeleteRecursiveFolder(const char* folder, bool keepFolder) {
  if (folder == nullptr) return false;
  const std::string top(folder);
  const DWORD attributes = GetFileAttributesA(folder);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    // The folder named is a link: only the link goes; what it leads to is not emptied.
    return !keepFolder && RemoveDirectoryA(folder);
  }
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((top + "\\*.*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  for (;;) {
    if (std::strcmp(fd.cFileName, ".") != 0 && std::strcmp(fd.cFileName, "..") != 0) {
      const std::string path = top + "\\" + fd.cFileName;
      if (fd.dwFileAttributes == FILE_ATTRIBUTE_DIRECTORY) {
        ok = DeleteRecursiveFolder(path.c_str(), false) && ok;
      } else if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        ok = ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryA(path.c_str())
                                                                : DeleteFileA(path.c_str())) &&
             ok;
      } else {
        const bool reset = SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL) != FALSE;
        ok = reset && DeleteFileA(path.c_str()) && ok;
      }
    }
    if (!FindNextFileA(h, &fd)) {
      if (GetLastError() != ERROR_NO_MORE_FILES) ok = false;
      break;
    }
  }
  ok = FindClose(h) && ok;
  if (!keepFolder) ok = RemoveDirectoryA(folder) && ok;
  return ok;
}

CString CFileOperation::GetSpecialFolderLocation(int csidl) {
  LPITEMIDLIST list = nullptr;
  CString result;
  if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, csidl, &list)) && list != nullptr) {
    char path[MAX_PATH] = {};
    if (SHGetPathFromIDListA(list, path)) result = path;
    ILFree(list);
  }
  return result;
}

bool CFileOperation::GetAppPath(std::string* path) {
  if (path == nullptr) return false;
  char buf[4096] = {};
  char message[128];
  DWORD n = GetModuleFileNameA(AfxGetModuleState()->m_hCurrentInstanceHandle, buf, sizeof buf);
  if (n == 0 || n >= sizeof buf) {
    std::snprintf(message, sizeof message, "GetXmlPath::GetModuleFileName failed (%d)\n", static_cast<int>(GetLastError()));
    AfxMessageBox(message, MB_OK);
    return false;
  }
  if (!PathRemoveFileSpecA(buf)) {
    std::snprintf(message, sizeof message, "GetXmlPath::PathRemoveFileSpec failed (%d)\n", static_cast<int>(GetLastError()));
    AfxMessageBox(message, MB_OK);
    return false;
  }
  *path = buf;
  return !path->empty();
}

bool CFileOperation::LoadFileInMemory(const char* path, char*& buffer, int& size) {
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER length;
  bool ok = GetFileSizeEx(h, &length) && length.QuadPart <= INT_MAX;
  char* data = nullptr;
  if (ok) {
    data = static_cast<char*>(std::malloc(static_cast<size_t>(length.QuadPart) + 1));  // never malloc(0)
    ok = data != nullptr;
  }
  DWORD read = 0;
  if (ok) ok = ReadFile(h, data, static_cast<DWORD>(length.QuadPart), &read, nullptr) && read == length.QuadPart;
  CloseHandle(h);
  if (!ok) {
    std::free(data);
    buffer = nullptr;
    return false;
  }
  buffer = data;
  size = static_cast<int>(length.QuadPart);
  return true;
}

// --- member operations -----------------------------------------------------------------

bool CFileOperation::o_bCreateFolder(const CString& folder) {
  CString f = folder;
  RemoveEndBackSlashDirectoryPath(f);
  if (!CreateDirectoryA(f, nullptr)) return KeepSystemError(GetLastError());
  return true;
}

bool CFileOperation::createRecursiveFolder(const CString& folder) {
  CString f = folder;
  RemoveEndBackSlashDirectoryPath(f);
  const std::string path = f.str();
  std::string lastPrefix = path;
  for (size_t i = 1; i < path.size(); ++i) {
    if (!IsSep(path[i])) continue;
    lastPrefix = path.substr(0, i);
    CreateDirectoryA(lastPrefix.c_str(), nullptr);  // existing ones fail, as expected
  }
  if (!CreateDirectoryA(path.c_str(), nullptr)) return KeepSystemError(GetLastError());
  const DWORD attributes = GetFileAttributesA(lastPrefix.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return KeepSystemError(GetLastError());
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CFileOperation::CreateRecursiveFolder(const char* folder) {
  if (folder != nullptr && IsDirectoryExist(folder)) return true;
  try {
    CAbsolutePath path(folder);
    for (size_t i = 1; i < path.Count(); ++i) {
      const std::string sub = path.SubPath(i);
      if (!IsDirectoryExist(sub.c_str()) && !CreateDirectoryA(sub.c_str(), nullptr))
        return KeepSystemError(GetLastError());
    }
  } catch (CFExeption* e) {
    *static_cast<CFExeption*>(this) = *e;
    delete e;
    return false;
  }
  return true;
}

int64_t CFileOperation::o_bGetFolderSize(CString folder) {
  DWORD error = ERROR_SUCCESS;
  CString f = folder;
  RemoveEndBackSlashDirectoryPath(f);
  const int64_t size = FolderSize(f.str(), error);
  if (size < 0) KeepSystemError(error);
  return size;
}

bool CFileOperation::IsFolderEmpty(const CString& folder, bool* empty) {
  bool found = false;
  DWORD error = ERROR_SUCCESS;
  CString f = folder;
  RemoveEndBackSlashDirectoryPath(f);
  if (!Enumerate(f.str(), "*.*", error, [&](const WIN32_FIND_DATAA&) {
        found = true;
        return false;
      }))
    return KeepSystemError(error);
  if (empty) *empty = !found;
  return true;
}

bool CFileOperation::GetWindowDirectoryTemp(CString& folder) {
  char buf[MAX_PATH + 1] = {};
  return TempFolderAnswer(GetTempPathA(sizeof buf, buf), buf, folder);
}

bool CFileOperation::GetFullWindowDirectoryTemp(CString& folder) {
  if (!GetWindowDirectoryTemp(folder)) return false;
  char buf[MAX_PATH + 1] = {};
  return TempFolderAnswer(GetLongPathNameA(folder, buf, sizeof buf), buf, folder);
}

bool CFileOperation::TempFolderAnswer(unsigned long length, const char* buffer, CString& folder) {
  if (length == 0 || length > MAX_PATH) {
    m_sErrorString = kTempFolderError;  // the code is left as it was
    folder.Empty();
    return false;
  }
  folder = CString(buffer, static_cast<int>(length));
  return true;
}

bool CFileOperation::o_bMoveFileWithOverride(const char* from, const char* to) {
  if (!MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) return KeepSystemError(GetLastError());
  return true;
}

bool CFileOperation::o_bDeleteFile(const char* path) {
  if (!DeleteFileA(path)) return KeepSystemError(GetLastError());
  return true;
}

bool CFileOperation::o_CopyFileWithOverride(const char* from, const char* to, bool createFolder) {
  if (createFolder) CreateRecursiveFolder(GetFolderName(to));  // the copy below tells if it failed
  if (!CopyFileA(from, to, FALSE)) return KeepSystemError(GetLastError());
  return true;
}

bool CFileOperation::ListFolders(const std::string& folder, std::vector<std::string>& list, bool recursive) {
  bool result = true;
  DWORD error = ERROR_SUCCESS;
  std::vector<std::string> found;
  if (!Enumerate(folder, "*", error, [&](const WIN32_FIND_DATAA& fd) {
        if (IsFolderEntry(fd)) found.push_back(folder + "\\" + fd.cFileName);  // links are not followed
        return true;
      }))
    return KeepSystemError(error);
  for (const std::string& sub : found) {
    list.push_back(sub);
    if (recursive) result = ListFolders(sub, list, true);
  }
  return result;
}

bool CFileOperation::ListFiles(const std::string& folder, const char* pattern, std::vector<std::string>& list) {
  DWORD error = ERROR_SUCCESS;
  if (!Enumerate(folder, pattern, error, [&](const WIN32_FIND_DATAA& fd) {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) list.push_back(folder + "\\" + fd.cFileName);
        return true;
      }))
    return KeepSystemError(error);
  return true;
}

bool CFileOperation::o_GetFoldersInFolder(const char* folder, std::vector<std::string>& list, bool recursive) {
  try {
    if (folder == nullptr || !IsDirectoryExist(folder)) return KeepText(MissingFolderText(folder));
    return ListFolders(folder, list, recursive);
  } catch (...) {
    return KeepText(kUnknownError);
  }
}

bool CFileOperation::o_GetFilesWithExtInFolder(const char* folder, const char* pattern, std::vector<std::string>& list,
                                               bool recursive) {
  try {
    if (folder == nullptr || !IsDirectoryExist(folder)) return KeepText(MissingFolderText(folder));
    const char* mask = (pattern && *pattern) ? pattern : "*";
    bool result = ListFiles(folder, mask, list);
    if (!result || !recursive) return result;
    std::vector<std::string> subs;
    if (!o_GetFoldersInFolder(folder, subs, true)) return KeepText(GetErrorString());
    for (const std::string& sub : subs) result = ListFiles(sub, mask, list);
    return result;
  } catch (...) {
    return KeepText(kUnknownError);
  }
}

bool CFileOperation::CopyFolderWithOverride(const char* from, const char* to, bool createTarget) {
  try {
    if (from == nullptr || to == nullptr) return KeepSystemError(ERROR_INVALID_PARAMETER);
    std::string source(from);
    while (source.size() > 1 && IsSep(source.back())) source.pop_back();
    if (createTarget && !CreateRecursiveFolder(to)) return false;
    const size_t n = CAbsolutePath(source.c_str()).Count();

    std::vector<std::string> files;
    if (!o_GetFilesWithExtInFolder(source.c_str(), "*", files, true)) return false;
    for (const std::string& file : files) {
      const CString target = ConcatPaths(to, CAbsolutePath(file.c_str()).RelativeSubPath(n).c_str());
      if (!o_CopyFileWithOverride(file.c_str(), target, true)) return false;
    }

    std::vector<std::string> folders;
    if (!o_GetFoldersInFolder(source.c_str(), folders, true)) return false;
    for (const std::string& folder : folders) {
      bool empty = false;
      if (!IsFolderEmpty(folder.c_str(), &empty)) return false;
      if (!empty) continue;  // made by the file copies
      const CString target = ConcatPaths(to, CAbsolutePath(folder.c_str()).RelativeSubPath(n).c_str());
      if (!CreateRecursiveFolder(target)) return false;
    }
    return true;
  } catch (CFExeption* e) {
    *static_cast<CFExeption*>(this) = *e;
    delete e;
    return false;
  } catch (const std::exception& e) {
    return KeepText(e.what());
  }
}

}  // namespace VARN_Utils
