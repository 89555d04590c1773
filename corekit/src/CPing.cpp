#include <corekit/CPing.h>

#include <win32/libraries.h>
#include <win32/messagebox.h>
#include <win32/winsock.h>

#include <cstring>

namespace VARN_Utils {

CPing::CPing() {
  m_hIcmp = LoadLibraryA("ICMP.DLL");
  if (!m_hIcmp) {
    MessageBoxA(nullptr, "Could not load ICMP.DLL", "Error:", MB_OK);
    return;
  }
  m_pIcmpCreateFile = reinterpret_cast<CreateFileFn>(GetProcAddress(m_hIcmp, "IcmpCreateFile"));
  m_pIcmpCloseHandle = reinterpret_cast<CloseHandleFn>(GetProcAddress(m_hIcmp, "IcmpCloseHandle"));
  m_pIcmpSendEcho = reinterpret_cast<SendEchoFn>(GetProcAddress(m_hIcmp, "IcmpSendEcho"));
  if (!m_pIcmpCreateFile || !m_pIcmpCloseHandle || !m_pIcmpSendEcho) {
    MessageBoxA(nullptr, "Error loading ICMP.DLL", "Error:", MB_OK);
    FreeLibrary(m_hIcmp);
    m_hIcmp = nullptr;
    return;
  }
  WSADATA data{};
  if (WSAStartup(MAKEWORD(1, 1), &data) != 0) {
    MessageBoxA(nullptr, "WSAStartup() error:", "Error:", MB_OK);
    FreeLibrary(m_hIcmp);
    m_hIcmp = nullptr;
    return;
  }
  if (data.wVersion != MAKEWORD(1, 1)) {
    MessageBoxA(nullptr, "No WinSock version 1.1 support found", "Error:", MB_OK);
    WSACleanup();
    FreeLibrary(m_hIcmp);
    m_hIcmp = nullptr;
    return;
  }
  m_bOwnsWinSock = true;
  m_bReady = true;
}

CPing& CPing::operator=(const CPing& other) {
  if (this == &other) return *this;
  // What this object acquired is released before it takes the other's entry points; it
  // then holds no WinSock start of its own.
  if (m_bOwnsWinSock) WSACleanup();
  if (m_hIcmp) FreeLibrary(m_hIcmp);
  m_pIcmpCreateFile = other.m_pIcmpCreateFile;
  m_pIcmpCloseHandle = other.m_pIcmpCloseHandle;
  m_pIcmpSendEcho = other.m_pIcmpSendEcho;
  m_hIcmp = other.m_hIcmp;
  m_bReady = other.m_bReady;
  m_bOwnsWinSock = false;
  if (m_hIcmp) m_hIcmp = LoadLibraryA("ICMP.DLL");  // a reference of its own
  return *this;
}

CPing::~CPing() {
  if (m_bOwnsWinSock) WSACleanup();
  if (m_hIcmp) FreeLibrary(m_hIcmp);
}

int CPing::Ping(char* host) {
  if (!m_bReady || !host || !*host) return 0;
  // A dotted address is the target itself; a name goes through the resolver.
  IPAddr address = inet_addr(host);
  if (address == INADDR_NONE) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return 0;
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
  }
  HANDLE icmp = m_pIcmpCreateFile();
  if (icmp == INVALID_HANDLE_VALUE) return 0;
  IP_OPTION_INFORMATION options{};
  options.Ttl = 255;
  unsigned char reply[sizeof(ICMP_ECHO_REPLY) + 8];
  std::memset(reply, 0, sizeof reply);
  const DWORD replies = m_pIcmpSendEcho(icmp, address, nullptr, 0, &options, reply, sizeof reply, 1000);
  m_pIcmpCloseHandle(icmp);
  // Only a reply that came counts: a request that timed out leaves no reply to read.
  return replies >= 1 && reinterpret_cast<const ICMP_ECHO_REPLY*>(reply)->Status == IP_SUCCESS ? 1 : 0;
}

}  // namespace VARN_Utils
