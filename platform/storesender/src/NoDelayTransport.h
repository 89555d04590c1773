// The association's transport: Nagle's algorithm off and quick acknowledgements on our own
// connections (private to the store sender; its tests use it directly).
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/dcmlayer.h>
#include <dcmtk/dcmnet/dcmtrans.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace storesender {

// A plain connection that acknowledges what it receives at once. Peers that keep Nagle's
// algorithm on (storescp as Debian builds it, for one) write each answer in more than one
// piece and hold the later piece back until the first is acknowledged, while our end
// delays its acknowledgement (about 40 ms on Linux): every image waited that long for its
// answer. Linux leaves the quick-acknowledgement mode again by itself; set after a read it
// also sends at once the acknowledgement that read left pending, so it is set before and
// after each read.
class QuickAckConnection : public DcmTCPConnection {
 public:
  explicit QuickAckConnection(DcmNativeSocketType socket) : DcmTCPConnection(socket), m_socket(socket) {}

  ssize_t read(void* buf, size_t nbyte) override {
    QuickAck();
    const ssize_t n = DcmTCPConnection::read(buf, nbyte);
    QuickAck();
    return n;
  }

 private:
  void QuickAck() const {
    const int on = 1;
    setsockopt(m_socket, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
  }

  DcmNativeSocketType m_socket;
};

// Makes the association's connection with Nagle's algorithm off, so that the short last
// segment of each image's PDUs does not wait for the peer's acknowledgement. The toolkit
// turns the algorithm off only when the process's environment asks for it; this layer does
// it on our own connections alone. The socket goes on to the TLS layer when the
// destination asks for TLS, else to a plain connection that acknowledges at once. The
// toolkit's only way to give its SCU a layer marks the association secure, so the plain
// case ignores that flag.
class NoDelayLayer : public DcmTransportLayer {
 public:
  explicit NoDelayLayer(DcmTransportLayer* secure) : m_secure(secure) {}

  DcmTransportConnection* createConnection(DcmNativeSocketType socket, OFBool useSecureLayer) override {
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (m_secure) return m_secure->createConnection(socket, useSecureLayer);
    return new QuickAckConnection(socket);
  }

 private:
  DcmTransportLayer* m_secure;
};

}  // namespace storesender
