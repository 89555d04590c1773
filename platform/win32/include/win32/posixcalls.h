// The few direct system calls of the program's own parts, on POSIX paths (UTF-8, '/'
// separators, no path rule applied): existence and real paths, owner-only folders and
// secret files, file modes, 64-bit positions in a stdio stream, the atomic replacement of
// a file by a sibling, and starting a helper program. Errors come back as errno values,
// so that callers word them as before.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// True when something exists at `path` (links followed), as stat() sees it.
bool KxPosixPathExists(const std::string& path);

// The absolute path of an existing entry with every link and "."/".." resolved
// (realpath); false when it does not exist or cannot be resolved.
bool KxRealPath(const std::string& path, std::string& resolved);
// The process's current folder; false when it cannot be read.
bool KxCurrentFolder(std::string& folder);

// Creates every missing folder of `path` with owner-only access (0700); folders that
// exist are kept as they are. False with *err (errno) when one cannot be made.
bool KxMakePrivateFolders(const std::string& path, int* err);

// Gives `path` owner-only access (0700 for a folder); false with *err when refused.
bool KxMakeFolderPrivate(const std::string& path, int* err);

enum class KxNewFile { Created, Exists, Failed };
// Creates `path` exclusively with owner-only access (0600) and writes `data` whole,
// flushed to disk before anyone may read it. Exists (nothing written) when the path is
// taken; Failed with *err when creating fails, or with *err = 0 when writing fails (the
// part-written file is removed).
KxNewFile KxCreatePrivateFile(const std::string& path, const void* data, size_t size, int* err);

enum class KxPrivateRead { Read, CannotOpen, NotPrivate };
// Reads exactly `size` bytes of `path` when it is a regular file (a link is not followed)
// owned by this user and neither readable nor writable by others: CannotOpen with *err
// when it cannot be opened, NotPrivate when it is no such file or is shorter.
KxPrivateRead KxReadPrivateFile(const std::string& path, void* data, size_t size, int* err);

// 64-bit positions of a stdio stream (ftello/fseeko): -1 / false on error.
int64_t KxTellFile(FILE* file);
bool KxSeekFile(FILE* file, int64_t offset);

// Creates a new empty file beside `target` named "." + its name + a unique suffix, with
// the mode a plain create would give (0666 less the process's file-creation mask, read
// without changing it). False with *err when it cannot be made.
bool KxCreateSiblingTempFile(const std::string& target, std::string& created, int* err);
// Removes a file; false when it could not be removed.
bool KxRemoveFile(const std::string& path);

// Starts `program` (looked up on PATH when it holds no '/') with `arguments` and this
// process's environment, never through a shell; it runs on its own and its end is
// collected so that it leaves no zombie. False with *err (errno) when it cannot start.
bool KxStartProgram(const std::string& program, const std::vector<std::string>& arguments, int* err);

// Starts `program` as KxStartProgram does, in the working folder `folder` (the program's
// path is taken as given, not looked up on PATH).
bool KxStartProgramIn(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder, int* err);

// What stands at a path that is to be opened as a file. The path is opened without
// blocking (a named pipe with no writer, a terminal) and examined on that descriptor.
enum class KxFileKind { Regular, Folder, NamedPipe, Device, Socket, Other, CannotOpen, CannotRead };
// The kind, the size of a regular file in *size, and errno in *err for CannotOpen and
// CannotRead.
KxFileKind KxProbeFile(const std::string& path, int64_t* size, int* err);

// An append-only log file: created with owner-only access (0600) when missing, never
// through a symbolic link. -1 with *err (errno) when it cannot be opened.
int KxOpenAppendLog(const std::string& path, int* err);
// Writes `text` whole in one call, so that a killed writer leaves the line whole or none;
// false when it could not be written whole.
bool KxWriteLogLine(int descriptor, const std::string& text);
void KxCloseLog(int descriptor);
