// A network reachability test: one ICMP echo request to a host.
#pragma once

#include <win32/icmp.h>
#include <win32/types.h>

namespace VARN_Utils {

class CPing {
 public:
  // Loads the system's ICMP library and starts WinSock 1.1; a failure is shown in a
  // message box captioned "Error:" and leaves the object not ready.
  CPing();
  CPing(const CPing&) = delete;
  // Copies the entry points, the library and the ready flag.
  CPing& operator=(const CPing& other);
  ~CPing();

  // 1 when the host (a dotted IPv4 address or a name) answered one echo request within
  // a second, else 0.
  int Ping(char* host);

 private:
  using CreateFileFn = HANDLE (*)();
  using CloseHandleFn = BOOL (*)(HANDLE);
  using SendEchoFn = DWORD (*)(HANDLE, IPAddr, LPVOID, WORD, PIP_OPTION_INFORMATION, LPVOID, DWORD, DWORD);

  CreateFileFn m_pIcmpCreateFile = nullptr;
  CloseHandleFn m_pIcmpCloseHandle = nullptr;
  SendEchoFn m_pIcmpSendEcho = nullptr;
  HMODULE m_hIcmp = nullptr;
  bool m_bReady = false;
  bool m_bOwnsWinSock = false;  // this object started WinSock and ends it
};

}  // namespace VARN_Utils
