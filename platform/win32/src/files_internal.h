// Helpers shared by the file handles (files.cpp) and the operations on files and folders
// by name (filesystem.cpp); private to those two files.
#pragma once

#include <win32/errors.h>
#include <win32/files.h>

#include <sys/stat.h>

#include <string>

#ifndef ERROR_SHARING_VIOLATION
#define ERROR_SHARING_VIOLATION 32L
#endif

namespace kxfiles {

bool IsDir(const std::string& posix);

// Sets the last error from errno; a missing entry whose folder is missing too is a
// missing path, as Windows tells the two apart.
void FailErrno(int err, const std::string& posix = std::string());

FILETIME ToFileTime(const struct timespec& ts);

}  // namespace kxfiles
