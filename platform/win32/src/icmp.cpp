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

class IcmpObject : public KxKernelObject {
 public:
  IcmpObject(int fd, bool raw) : fd(fd), raw(raw) {}
  ~IcmpObject() override { ::close(fd); }
  const int fd;
  const bool raw;  // raw sockets see the IP header and every ICMP message
};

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
  if (replySize < sizeof(ICMP_ECHO_REPLY) + requestSize + 8) return Fail(IP_BUF_TOO_SMALL);

  static std::atomic<uint16_t> sequence{0};
  const uint16_t seq = ++sequence;
  const uint16_t id = static_cast<uint16_t>(::getpid());
  std::vector<unsigned char> packet(sizeof(icmphdr) + requestSize);
  auto* header = reinterpret_cast<icmphdr*>(packet.data());
  header->type = ICMP_ECHO;
  header->code = 0;
  header->un.echo.id = htons(id);
  header->un.echo.sequence = htons(seq);
  if (requestSize) std::memcpy(packet.data() + sizeof(icmphdr), requestData, requestSize);
  header->checksum = 0;
  header->checksum = Checksum(packet.data(), packet.size());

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
    size_t offset = 0;
    UCHAR ttl = 0;
    if (object->raw) {  // skip the IP header
      const auto* ip = reinterpret_cast<const iphdr*>(in);
      offset = static_cast<size_t>(ip->ihl) * 4;
      ttl = ip->ttl;
    }
    if (static_cast<size_t>(n) < offset + sizeof(icmphdr)) continue;
    const auto* reply = reinterpret_cast<const icmphdr*>(in + offset);
    // Datagram sockets carry the kernel's own identifier; raw sockets see every echo.
    if (reply->type != ICMP_ECHOREPLY || ntohs(reply->un.echo.sequence) != seq ||
        (object->raw && ntohs(reply->un.echo.id) != id) || from.sin_addr.s_addr != destination)
      continue;
    const size_t dataSize = static_cast<size_t>(n) - offset - sizeof(icmphdr);
    auto* out = static_cast<ICMP_ECHO_REPLY*>(replyBuffer);
    std::memset(out, 0, sizeof *out);
    out->Address = from.sin_addr.s_addr;
    out->Status = IP_SUCCESS;
    out->RoundTripTime = static_cast<ULONG>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    const size_t room = replySize - sizeof(ICMP_ECHO_REPLY);
    out->DataSize = static_cast<USHORT>(dataSize < room ? dataSize : room);
    out->Data = static_cast<unsigned char*>(replyBuffer) + sizeof(ICMP_ECHO_REPLY);
    std::memcpy(out->Data, in + offset + sizeof(icmphdr), out->DataSize);
    out->Options.Ttl = ttl;
    return 1;
  }
}
