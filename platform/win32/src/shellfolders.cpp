/*
 * Maps CSIDL folder numbers to the user's XDG folders and hands the paths out in ISO-8859-15,
 * either into a caller's buffer or inside an ITEMIDLIST. The SHGet calls that take a CSIDL go
 * through Resolve, which finds the POSIX folder, creates it on request, converts it and checks its
 * length. Environment variables and user-dirs.dirs are read afresh on each lookup, so a change
 * takes effect at the next call.
 */
#include <win32/codepage.h>
#include <win32/errors.h>
#include <win32/files.h>
#include <win32/shellfolders.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

struct ITEMIDLIST {
  std::string path;  // ISO-8859-15
};

// Returns an empty string when no home is known, which lets callers tell that case apart; Home
// below substitutes "/" instead.
std::string KxUserHome() {
  if (const char* h = std::getenv("HOME"); h && h[0] == '/') return h;
  // The passwd entry of the effective user is the second source. A home of "/" is refused here,
  // though HOME itself may be "/".
  if (passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/' && std::strcmp(pw->pw_dir, "/") != 0)
    return pw->pw_dir;
  return "";
}

std::string KxXdgBaseFolder(const char* variable, const char* belowHome) {
  if (const char* v = std::getenv(variable); v && v[0] == '/') return v;
  const std::string home = KxUserHome();
  return home.empty() ? std::string() : home + "/" + belowHome;
}

// Answers whether the folder could be written or created without creating anything. Write and
// search permission are both needed to add an entry to a directory.
bool KxMayWriteFolder(const std::string& folder) {
  std::string posix;
  if (folder.empty() || !KxToPosixPath(folder.c_str(), posix) || posix.empty()) return false;
  // The folder, else its nearest existing ancestor (a relative path ends at the current
  // folder).
  std::filesystem::path path = std::filesystem::path(posix).lexically_normal();
  // With only "/home/u" existing, "/home/u/a/b" fails twice with ENOENT and "/home/u" is then
  // tested. A relative "a/b" goes through "a" to the empty path, which is tested as ".".
  for (;;) {
    const std::string name = path.empty() ? std::string(1, '.') : path.string();
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) return S_ISDIR(st.st_mode) && ::access(name.c_str(), W_OK | X_OK) == 0;
    // Only a missing entry lets the walk go up. Another error, such as a file in the middle of the
    // path, ends it, as does reaching the root, which is its own parent.
    if (errno != ENOENT || path.empty() || path == path.parent_path()) return false;
    path = path.parent_path();
  }
}

namespace {

std::string Home() {
  const std::string home = KxUserHome();
  return home.empty() ? "/" : home;
}

// An XDG base directory: the variable when it holds an absolute path, else the default.
std::string BaseDir(const char* variable, const char* fallbackBelowHome) {
  if (const char* v = std::getenv(variable); v && v[0] == '/') return v;
  return Home() + "/" + fallbackBelowHome;
}

// A folder of user-dirs.dirs ("XDG_DOCUMENTS_DIR="$HOME/Documents""); the variable of
// the same name wins, and a missing entry falls back to $HOME/<fallback>.
std::string UserDir(const char* key, const char* fallback) {
  if (const char* v = std::getenv(key); v && v[0] == '/') return v;
  std::ifstream in(BaseDir("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
  std::string line;
  const std::string prefix = std::string(key) + "=";
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) != 0) continue;
    std::string value = line.substr(prefix.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // The 5 is the length of "$HOME": with the home "/home/u", "$HOME/Music" becomes
    // "/home/u/Music". A value that is still not absolute is skipped and the search goes on.
    if (value.rfind("$HOME", 0) == 0) value = Home() + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
  }
  return Home() + "/" + fallback;
}

// Takes the first entry of a colon-separated list: "/opt/share:/usr/share" gives "/opt/share". If
// that entry is empty or relative the fallback is used, even when later entries are absolute.
std::string FirstOf(const char* variable, const char* fallback) {
  std::string list = std::getenv(variable) ? std::getenv(variable) : "";
  std::string first = list.substr(0, list.find(':'));
  return (!first.empty() && first[0] == '/') ? first : fallback;
}

// The POSIX folder of a CSIDL value, or empty when there is no such folder here.
std::string FolderOf(int csidl) {
  // The mask drops flag bits such as CSIDL_FLAG_CREATE, so callers may pass the value with its
  // flags; Resolve tests the flag on the unmasked value.
  switch (csidl & 0xFF) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: return UserDir("XDG_DESKTOP_DIR", "Desktop");
    case CSIDL_PERSONAL: return UserDir("XDG_DOCUMENTS_DIR", "Documents");
    case CSIDL_MYMUSIC: return UserDir("XDG_MUSIC_DIR", "Music");
    case CSIDL_MYVIDEO: return UserDir("XDG_VIDEOS_DIR", "Videos");
    case CSIDL_MYPICTURES: return UserDir("XDG_PICTURES_DIR", "Pictures");
    case CSIDL_TEMPLATES: return UserDir("XDG_TEMPLATES_DIR", "Templates");
    case CSIDL_COMMON_DOCUMENTS: return UserDir("XDG_PUBLICSHARE_DIR", "Public");
    case CSIDL_APPDATA: return BaseDir("XDG_CONFIG_HOME", ".config");
    case CSIDL_LOCAL_APPDATA: return BaseDir("XDG_DATA_HOME", ".local/share");
    case CSIDL_INTERNET_CACHE: return BaseDir("XDG_CACHE_HOME", ".cache");
    case CSIDL_FONTS: return BaseDir("XDG_DATA_HOME", ".local/share") + "/fonts";
    case CSIDL_COMMON_APPDATA: return FirstOf("XDG_DATA_DIRS", "/usr/local/share");
    case CSIDL_PROFILE: return Home();
    default: return std::string();
  }
}

// Creates each missing level from the top down, since mkdir makes one level at a time: "/a/b"
// tries "/a", then "/a/b". New folders are open to their owner only.
bool CreateAlong(const std::string& posix) {
  for (size_t p = 1; p <= posix.size(); ++p) {
    if (p < posix.size() && posix[p] != '/') continue;
    std::string part = posix.substr(0, p);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // EEXIST is also reported for a plain file, so the final path is checked to be a directory.
  struct stat st;
  return ::stat(posix.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// On failure the last error is set and path is left untouched.
bool Resolve(int csidl, bool create, std::string& path) {
  std::string posix = FolderOf(csidl);
  if (posix.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  while (posix.size() > 1 && posix.back() == '/') posix.pop_back();
  if ((create || (csidl & CSIDL_FLAG_CREATE)) && !CreateAlong(posix)) {
    SetLastError(Win32ErrorFromErrno(errno));
    return false;
  }
  std::string latin9;
  // At most MAX_PATH - 1 bytes pass, so the copy with its terminating zero fits the MAX_PATH
  // buffer that the SHGet callers must supply.
  if (!KxUtf8ToLatin9(posix, latin9) || latin9.size() >= MAX_PATH) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  path = latin9;
  return true;
}

}  // namespace

BOOL SHGetSpecialFolderPathA(HWND, LPSTR path, int csidl, BOOL create) {
  std::string p;
  if (path == nullptr || !Resolve(csidl, create != FALSE, p)) return FALSE;
  std::memcpy(path, p.c_str(), p.size() + 1);
  return TRUE;
}

HRESULT SHGetFolderPathA([[maybe_unused]] HWND owner, int csidl, HANDLE, DWORD, LPSTR path) {
  if (path == nullptr) return E_INVALIDARG;
  std::string p;
  // Asking FolderOf again separates the two failures: an unknown CSIDL gives E_INVALIDARG, a
  // folder that could not be created or converted gives E_FAIL.
  if (!Resolve(csidl, false, p)) return FolderOf(csidl).empty() ? E_INVALIDARG : E_FAIL;
  std::memcpy(path, p.c_str(), p.size() + 1);
  return S_OK;
}

// The list pointer is null after a failed lookup. On success the caller owns the new list and
// releases it with ILFree.
HRESULT SHGetSpecialFolderLocation(HWND, int csidl, LPITEMIDLIST* list) {
  if (list == nullptr) return E_INVALIDARG;
  *list = nullptr;
  std::string p;
  if (!Resolve(csidl, false, p)) return FolderOf(csidl).empty() ? E_INVALIDARG : E_FAIL;
  *list = new ITEMIDLIST{p};
  return S_OK;
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, LPSTR path) {
  if (list == nullptr || path == nullptr) return FALSE;
  std::memcpy(path, list->path.c_str(), list->path.size() + 1);
  return TRUE;
}

void ILFree(LPITEMIDLIST list) { delete list; }

// The path is copied into the list as given, with no conversion or check that it exists. A null or
// empty path gives null; otherwise the caller frees the result with ILFree.
LPITEMIDLIST ILCreateFromPathA(LPCSTR path) {
  if (path == nullptr || *path == '\0') return nullptr;
  return new ITEMIDLIST{path};
}
