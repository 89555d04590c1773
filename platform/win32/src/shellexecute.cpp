/*
 * Opens a file or folder through xdg-open and reports the outcome in the ShellExecute style, as a
 * small code cast to HINSTANCE plus a last-error value. The path is converted to POSIX form, made
 * absolute against the given or current folder, and resolved before the program is started.
 */
#include <win32/shellexecute.h>

#include <win32/errors.h>
#include <win32/files.h>
#include <win32/posixcalls.h>

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#ifndef ERROR_NO_ASSOCIATION
#define ERROR_NO_ASSOCIATION 1155L
#endif

namespace {

HINSTANCE Result(intptr_t code, DWORD error) {
  SetLastError(error);
  return reinterpret_cast<HINSTANCE>(code);
}

// The shell's answer to a path that cannot be resolved (errno of realpath).
HINSTANCE PathFailure(int error, const std::filesystem::path& path) {
  if (error == EACCES) return Result(SE_ERR_ACCESSDENIED, ERROR_ACCESS_DENIED);
  if (error == ENOMEM) return Result(SE_ERR_OOM, ERROR_NOT_ENOUGH_MEMORY);
  std::error_code ec;
  // For "/a/b.txt", a missing "/a" gives SE_ERR_PNF, while an existing "/a" gives SE_ERR_FNF.
  if (path.has_parent_path() && !std::filesystem::is_directory(path.parent_path(), ec))
    return Result(SE_ERR_PNF, ERROR_PATH_NOT_FOUND);
  return Result(SE_ERR_FNF, ERROR_FILE_NOT_FOUND);
}

}  // namespace

HINSTANCE ShellExecuteA([[maybe_unused]] HWND owner, LPCSTR verb, LPCSTR file, [[maybe_unused]] LPCSTR parameters,
                        LPCSTR directory, [[maybe_unused]] INT show) {
  // A null or empty verb counts as "open", in any letter case; other verbs have no association.
  if (verb != nullptr && *verb != '\0' && ::strcasecmp(verb, "open") != 0)
    return Result(SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION);
  std::string posix;
  if (!KxToPosixPath(file, posix)) return Result(SE_ERR_FNF, ERROR_FILE_NOT_FOUND);
  std::filesystem::path path(posix);
  if (path.is_relative()) {
    std::string base;
    if (directory != nullptr && *directory != '\0') {
      if (!KxToPosixPath(directory, base)) return Result(SE_ERR_PNF, ERROR_PATH_NOT_FOUND);
    } else if (!KxCurrentFolder(base)) {
      return Result(SE_ERR_PNF, ERROR_PATH_NOT_FOUND);
    }
    path = std::filesystem::path(base) / path;
  }
  // The absolute path with its links and "."/".." resolved: what the opener gets begins
  // with '/', never with '-' and never with a scheme.
  std::string absolute;
  // Cleared so that a failure that sets no errno is not judged by a stale value; zero falls
  // through to the folder check in PathFailure.
  errno = 0;
  if (!KxRealPath(path.string(), absolute)) return PathFailure(errno, path);
  int error = 0;
  if (!KxStartProgram("xdg-open", {absolute}, &error)) {
    if (error == ENOMEM) return Result(SE_ERR_OOM, ERROR_NOT_ENOUGH_MEMORY);
    if (error == EACCES) return Result(SE_ERR_ACCESSDENIED, ERROR_ACCESS_DENIED);
    return Result(SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION);
  }
  // Callers of ShellExecute test for a value above 32 to detect success.
  return Result(42, ERROR_SUCCESS);
}
