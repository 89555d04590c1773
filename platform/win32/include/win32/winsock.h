// The WinSock start and end calls. Name and address look-ups (inet_addr, gethostbyname,
// getaddrinfo, ...) are the system's own, declared by the headers included here.
#pragma once

#include <win32/types.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128
#define WSAVERNOTSUPPORTED 10092L
#define WSANOTINITIALISED 10093L
#ifndef SOCKET_ERROR
#define SOCKET_ERROR (-1)
#endif
#ifndef MAKEWORD
#define MAKEWORD(low, high) (static_cast<WORD>((static_cast<BYTE>(low)) | (static_cast<WORD>(static_cast<BYTE>(high)) << 8)))
#endif

struct WSADATA {
  WORD wVersion;      // the version the caller will use: the one asked for, at most 2.2
  WORD wHighVersion;  // 2.2
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
};
using LPWSADATA = WSADATA*;

// 0 when started (each start is ended by one WSACleanup); WSAVERNOTSUPPORTED for a
// version below 1.0.
int WSAStartup(WORD versionRequested, LPWSADATA data);
// 0, or SOCKET_ERROR (last error WSANOTINITIALISED) without a start to end.
int WSACleanup();
