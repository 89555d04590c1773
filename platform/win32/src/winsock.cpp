/*
 * Keeps a process-wide count of successful WSAStartup calls, which WSACleanup takes down by one
 * and refuses to take below zero.
 */
#include <win32/errors.h>
#include <win32/winsock.h>

#include <atomic>
#include <cstring>

namespace {
std::atomic<int> g_starts{0};
}

int WSAStartup(WORD versionRequested, LPWSADATA data) {
  const BYTE major = LOBYTE(versionRequested), minor = HIBYTE(versionRequested);
  if (!data) return static_cast<int>(ERROR_INVALID_PARAMETER);
  std::memset(data, 0, sizeof *data);
  data->wHighVersion = MAKEWORD(2, 2);
  if (major < 1) {
    data->wVersion = MAKEWORD(2, 2);
    return static_cast<int>(WSAVERNOTSUPPORTED);
  }
  // A request for 1.1 is answered with 1.1, while 2.3 or 3.0 comes down to 2.2.
  data->wVersion = (major > 2 || (major == 2 && minor > 2)) ? MAKEWORD(2, 2) : versionRequested;
  std::strcpy(data->szDescription, "Sockets of the system");
  std::strcpy(data->szSystemStatus, "Running");
  data->iMaxSockets = 0;
  data->iMaxUdpDg = 0;
  ++g_starts;
  return 0;
}

int WSACleanup() {
  int current = g_starts.load();
  // A failed exchange reloads current, so the test for a positive count is repeated on the fresh
  // value.
  while (current > 0 && !g_starts.compare_exchange_weak(current, current - 1)) {
  }
  if (current <= 0) {
    SetLastError(WSANOTINITIALISED);
    return SOCKET_ERROR;
  }
  return 0;
}
