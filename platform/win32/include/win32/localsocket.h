// Local stream sockets between processes of one user (the program's single-instance
// channel): a socket file in a private folder, peers checked by their credentials, line
// requests with time-outs, and a wake pipe that ends a serving thread's wait. Sockets and
// pipes are plain descriptors (-1 for none); errors come back as errno values.
#pragma once

#include <string>
#include <vector>

// The process's id.
int KxProcessId();
// When the process was made, in the system's clock ticks since boot (0 when unknown): of
// two processes the one made later has the larger value (or an equal one, within a tick).
unsigned long long KxProcessStartTicks();

// Makes the folder with mode 0700, or checks the one there: a real folder (not a link) of
// this user, made private again when its mode is looser. False with *error when refused.
bool KxPrivateFolder(const std::string& folder, std::string* error);

// The names of the entries of a folder ("." and ".." left out); empty when unreadable.
std::vector<std::string> KxFolderEntries(const std::string& folder);

enum class KxConnect { Connected, NobodyListens, Failed };
// Connects to the socket at `path`. NobodyListens when the socket file is missing or no
// process listens on it: a socket file of this user left by an ended process is removed.
KxConnect KxLocalConnect(const std::string& path, int& socket);

enum class KxListen { Listening, TooLong, NoSocket, Refused };
// Listens on a socket at `path` (a socket file there before is replaced) reachable by this
// user only (mode 0600). *err tells why it failed.
KxListen KxLocalListen(const std::string& path, int& socket, int* err);
// Waits for a connection on `listener` or for a byte on `wake`: the connection, or -1
// when `wake` was written to or waiting failed.
int KxAcceptUnlessWoken(int listener, int wake);

// True when the peer of a connection runs as this user and, with sameProgram, runs this
// very program.
bool KxPeerIsThisProgram(int connection, bool sameProgram);
// Reads one line (at most 255 bytes, with its '\n') within timeoutMs; empty on time-out,
// end or error.
std::string KxReadLine(int connection, int timeoutMs);
// Writes the whole text (no signal when the peer has gone); false when it could not.
bool KxWriteAll(int connection, const char* text);
// Waits until the peer closes the connection: true when it did within timeoutMs.
bool KxWaitForClose(int connection, int timeoutMs);

// Takes an exclusive lock on the file at `path` (made with mode 0600 when missing; a link is
// refused), waiting at most timeoutMs for another process to release it: the descriptor
// that holds the lock (closing it releases the lock, as does the process's end), or -1
// with *err (EWOULDBLOCK when the time ran out).
int KxLockFileExclusive(const std::string& path, int timeoutMs, int* err);

// A pipe of two descriptors closed on exec; false with *err.
bool KxMakePipe(int fds[2], int* err);
// Writes one byte to a pipe (to wake its reader).
void KxWakePipe(int fd);
void KxCloseDescriptor(int fd);
