/*
 * Sends IPv4 ICMP echo requests through a Linux socket and waits for the matching reply.
 * IcmpCreateFile puts the socket behind a registered handle; IcmpSendEcho looks it up, sends a
 * packet from BuildEchoRequest and reads until ParseEchoReply accepts a message or the time runs
 * out. The kind of socket obtained at creation decides whether received data starts with an IP
 * header and whether the identifier is compared.
 */
#include <win32/errors.h>
#include <win32/handles.h>
#include <win32/icmp.h>

#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

// Owns the descriptor and closes it with the last shared owner, so closing the handle during an
// echo leaves the socket open until that call returns.
class IcmpObject : public KxKernelObject {
 public:
  IcmpObject(int fd, bool raw) : fd(fd), raw(raw) {}
  ~IcmpObject() override { ::close(fd); }
  const int fd;
  const bool raw;  // raw sockets see the IP header and every ICMP message
};

// Ones' complement sum of big-endian 16-bit words, with an odd last byte taken as a high byte. The
// bytes 08 00 00 00 00 01 00 02 add up to 0x0803, which inverts to 0xF7FC. The result is in
// network byte order.
uint16_t Checksum(const unsigned char* data, size_t size) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < size; i += 2) sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
  if (size & 1) sum += static_cast<uint32_t>(data[size - 1] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return htons(static_cast<uint16_t>(~sum));
}

DWORD Fail(DWORD code) {
  SetLastError(code);
  return 0;
}

}  // namespace

HANDLE IcmpCreateFile() {
  bool raw = false;
  // Linux can allow ICMP datagram sockets to ordinary users, while a raw socket needs a privilege,
  // so raw is the fallback.
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd < 0) {
    fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    raw = true;
  }
  if (fd < 0) {
    SetLastError(Win32ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  return KxRegisterHandle(std::make_shared<IcmpObject>(fd, raw));
}

BOOL IcmpCloseHandle(HANDLE icmp) {
  // CloseHandle accepts a handle of any kind, so this lookup has to come first to keep other
  // objects from being closed here.
  if (!KxLookupHandleAs<IcmpObject>(icmp)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(icmp);
}

DWORD IcmpSendEcho(HANDLE icmp, IPAddr destination, LPVOID requestData, WORD requestSize,
                   PIP_OPTION_INFORMATION options, LPVOID replyBuffer, DWORD replySize, DWORD timeout) {
  auto object = KxLookupHandleAs<IcmpObject>(icmp);
  if (!object) return Fail(ERROR_INVALID_HANDLE);
  if (!replyBuffer || (requestSize && !requestData)) return Fail(ERROR_INVALID_PARAMETER);
  // Room for the reply structure, the echoed data and 8 more bytes: a 32-byte request needs the
  // structure size plus 40.
  if (replySize < sizeof(ICMP_ECHO_REPLY) + requestSize + 8) return Fail(IP_BUF_TOO_SMALL);

  static std::atomic<uint16_t> sequence{0};
  // The counter is shared by all handles in the process, so calls running at the same time wait
  // for different numbers, until it wraps after 65536.
  const uint16_t seq = ++sequence;
  const uint16_t id = static_cast<uint16_t>(::getpid());
  const std::vector<unsigned char> packet = kxicmp::BuildEchoRequest(id, seq, requestData, requestSize);

  if (options && options->Ttl) {
    const int ttl = options->Ttl;
    ::setsockopt(object->fd, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = destination;
  const auto start = std::chrono::steady_clock::now();
  if (::sendto(object->fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0)
    return Fail(errno == ENETUNREACH ? IP_DEST_NET_UNREACHABLE
                : errno == EHOSTUNREACH ? IP_DEST_HOST_UNREACHABLE
                                        : IP_GENERAL_FAILURE);

  const auto deadline = start + std::chrono::milliseconds(timeout);
  unsigned char in[65536];
  for (;;) {
    // The time left is worked out again each round, so unrelated packets do not prolong the wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() < 0) return Fail(IP_REQ_TIMED_OUT);
    pollfd p{object->fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return Fail(IP_REQ_TIMED_OUT);
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    const ssize_t n = ::recvfrom(object->fd, in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (n <= 0) continue;
    kxicmp::EchoReply reply;
    // On a datagram socket the kernel puts in its own identifier and delivers just the replies
    // that belong to it, so the identifier is compared for raw sockets alone.
    if (!kxicmp::ParseEchoReply(in, static_cast<size_t>(n), object->raw, id, object->raw, seq, destination,
                                from.sin_addr.s_addr, reply))
      continue;
    auto* out = static_cast<ICMP_ECHO_REPLY*>(replyBuffer);
    std::memset(out, 0, sizeof *out);
    out->Address = from.sin_addr.s_addr;
    out->Status = IP_SUCCESS;
    out->RoundTripTime = static_cast<ULONG>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    // The data goes right behind the structure in the caller's buffer and is cut to what fits. The
    // size check at the start leaves room for at least requestSize + 8 bytes.
    const size_t room = replySize - sizeof(ICMP_ECHO_REPLY);
    out->DataSize = static_cast<USHORT>(reply.size < room ? reply.size : room);
    out->Data = static_cast<unsigned char*>(replyBuffer) + sizeof(ICMP_ECHO_REPLY);
    // reply.data points into the local receive buffer, so the bytes must be copied before
    // returning.
    std::memcpy(out->Data, reply.data, out->DataSize);
    out->Options.Ttl = reply.ttl;
    return 1;
  }
}

namespace kxicmp {

namespace {
constexpr size_t kIcmpHeader = 8;
constexpr size_t kMinIpHeader = 20;

uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
}  // namespace

std::vector<unsigned char> BuildEchoRequest(uint16_t id, uint16_t sequence, const void* data, size_t size) {
  std::vector<unsigned char> packet(kIcmpHeader + size, 0);
  packet[0] = 8;  // echo request
  packet[1] = 0;
  packet[4] = static_cast<unsigned char>(id >> 8);
  packet[5] = static_cast<unsigned char>(id);
  packet[6] = static_cast<unsigned char>(sequence >> 8);
  packet[7] = static_cast<unsigned char>(sequence);
  if (size) std::memcpy(packet.data() + kIcmpHeader, data, size);
  // The sum is taken while bytes 2 and 3 are still zero. ntohs undoes the network order of the
  // result so that the high byte can be stored first.
  const uint16_t sum = ntohs(Checksum(packet.data(), packet.size()));
  packet[2] = static_cast<unsigned char>(sum >> 8);
  packet[3] = static_cast<unsigned char>(sum);
  return packet;
}

bool ParseEchoReply(const unsigned char* packet, size_t size, bool withIpHeader, uint16_t id, bool checkId,
                    uint16_t sequence, IPAddr expected, IPAddr from, EchoReply& out) {
  // A later check can still fail after ttl is filled in, so out has meaning only when the result
  // is true.
  out = EchoReply();
  if (packet == nullptr || from != expected) return false;
  size_t offset = 0;
  if (withIpHeader) {
    if (size < kMinIpHeader || (packet[0] >> 4) != 4) return false;
    // The low four bits count 32-bit words: 0x45 gives 5 * 4 = 20 bytes, a header without options.
    const size_t headerLength = static_cast<size_t>(packet[0] & 0x0F) * 4;
    if (headerLength < kMinIpHeader || headerLength > size || packet[9] != IPPROTO_ICMP) return false;
    // The IP datagram's own length bounds the message (a frame may be padded).
    const size_t total = Get16(packet + 2);
    if (total < headerLength || total > size) return false;
    size = total;
    offset = headerLength;
    out.ttl = packet[8];
  }
  // offset is at most size here, so the subtraction cannot wrap.
  if (size - offset < kIcmpHeader) return false;
  const unsigned char* icmp = packet + offset;
  const size_t icmpSize = size - offset;
  if (icmp[0] != 0 || icmp[1] != 0) return false;  // echo reply, code 0
  if (Checksum(icmp, icmpSize) != 0) return false;  // a good checksum sums to zero
  if (Get16(icmp + 6) != sequence || (checkId && Get16(icmp + 4) != id)) return false;
  // The data is not copied; it stays valid as long as the caller's packet does.
  out.data = icmp + kIcmpHeader;
  out.size = icmpSize - kIcmpHeader;
  return true;
}

}  // namespace kxicmp
