// ICMP echo (ping) of the Windows ICMP library over Linux ICMP sockets: an ICMP datagram
// socket where the system allows it to the user, else a raw socket. IPv4 only.
#pragma once

#include <win32/types.h>

#include <cstddef>
#include <cstdint>
#include <vector>

using IPAddr = ULONG;  // an IPv4 address in network byte order

struct IP_OPTION_INFORMATION {
  UCHAR Ttl;
  UCHAR Tos;
  UCHAR Flags;
  UCHAR OptionsSize;
  UCHAR* OptionsData;
};
using PIP_OPTION_INFORMATION = IP_OPTION_INFORMATION*;

struct ICMP_ECHO_REPLY {
  IPAddr Address;          // who answered
  ULONG Status;            // IP_SUCCESS or an IP_ error
  ULONG RoundTripTime;     // milliseconds
  USHORT DataSize;
  USHORT Reserved;
  PVOID Data;              // the echoed data, inside the reply buffer
  IP_OPTION_INFORMATION Options;
};
using PICMP_ECHO_REPLY = ICMP_ECHO_REPLY*;

#define IP_STATUS_BASE 11000
#define IP_SUCCESS 0
#define IP_BUF_TOO_SMALL (IP_STATUS_BASE + 1)
#define IP_DEST_NET_UNREACHABLE (IP_STATUS_BASE + 2)
#define IP_DEST_HOST_UNREACHABLE (IP_STATUS_BASE + 3)
#define IP_REQ_TIMED_OUT (IP_STATUS_BASE + 10)
#define IP_GENERAL_FAILURE (IP_STATUS_BASE + 50)

// A handle for echo requests; INVALID_HANDLE_VALUE with the last error set when the
// system allows this user no ICMP socket.
HANDLE IcmpCreateFile();
BOOL IcmpCloseHandle(HANDLE icmp);
// Sends one echo request with the data and waits up to timeout milliseconds for the
// reply. Answers the number of replies (1) written to the reply buffer, which must hold
// an ICMP_ECHO_REPLY, the data and 8 bytes more; 0 with the last error set (an IP_ code
// such as IP_REQ_TIMED_OUT) when none came.
DWORD IcmpSendEcho(HANDLE icmp, IPAddr destination, LPVOID requestData, WORD requestSize,
                   PIP_OPTION_INFORMATION options, LPVOID replyBuffer, DWORD replySize, DWORD timeout);

// Echo packets, built and read apart from any socket (tested on byte fixtures).
namespace kxicmp {

// An echo request: type 8, code 0, checksum, identifier and sequence in network order,
// then the data.
std::vector<unsigned char> BuildEchoRequest(uint16_t id, uint16_t sequence, const void* data, size_t size);

struct EchoReply {
  const unsigned char* data = nullptr;  // the echoed data, inside the packet
  size_t size = 0;
  UCHAR ttl = 0;  // from the IP header (0 without one)
};

// Reads a received packet as the reply to our request: the IPv4 header first when
// withIpHeader (raw sockets; its length and protocol checked before anything is read
// behind it), then an echo reply with a good checksum, our sequence, our identifier when
// checkId (datagram sockets carry the kernel's own), from the address asked. False for
// anything else: short or truncated packets, other messages, identifiers or addresses.
bool ParseEchoReply(const unsigned char* packet, size_t size, bool withIpHeader, uint16_t id, bool checkId,
                    uint16_t sequence, IPAddr expected, IPAddr from, EchoReply& out);

}  // namespace kxicmp
