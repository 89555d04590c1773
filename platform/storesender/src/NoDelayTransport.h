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

// A connection (plain or TLS, made by the toolkit) that acknowledges what it receives at
// once. Peers that keep Nagle's algorithm on (storescp as Debian builds it, for one) write
// each answer in more than one piece and hold the later piece back until the first is
// acknowledged, while our end delays its acknowledgement (about 40 ms on Linux): every
// image waited that long for its answer. Linux leaves the quick-acknowledgement mode again
// by itself; set after a read it also sends at once the acknowledgement that read left
// pending, so it is set before and after each read. Everything else is the inner
// connection's.
class QuickAckConnection : public DcmTransportConnection {
 public:
  QuickAckConnection(DcmNativeSocketType socket, DcmTransportConnection* inner)
      : DcmTransportConnection(socket), m_socket(socket), m_inner(inner) {}
  ~QuickAckConnection() override { delete m_inner; }

  ssize_t read(void* buf, size_t nbyte) override {
    QuickAck();
    const ssize_t n = m_inner->read(buf, nbyte);
    QuickAck();
    return n;
  }
  OFCondition serverSideHandshake() override { return m_inner->serverSideHandshake(); }
  OFCondition clientSideHandshake() override { return m_inner->clientSideHandshake(); }
  OFCondition renegotiate(const char* newSuite) override { return m_inner->renegotiate(newSuite); }
  ssize_t write(void* buf, size_t nbyte) override { return m_inner->write(buf, nbyte); }
  void close() override { m_inner->close(); }
  void closeTransportConnection() override { m_inner->closeTransportConnection(); }
  unsigned long getPeerCertificateLength() override { return m_inner->getPeerCertificateLength(); }
  unsigned long getPeerCertificate(void* buf, unsigned long bufLen) override {
    return m_inner->getPeerCertificate(buf, bufLen);
  }
  OFBool networkDataAvailable(int timeout) override { return m_inner->networkDataAvailable(timeout); }
  OFBool isTransparentConnection() override { return m_inner->isTransparentConnection(); }
  OFString& dumpConnectionParameters(OFString& str) override { return m_inner->dumpConnectionParameters(str); }

 private:
  void QuickAck() const {
    const int on = 1;
    setsockopt(m_socket, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
  }

  DcmNativeSocketType m_socket;
  DcmTransportConnection* m_inner;
};

// Makes the association's connection with Nagle's algorithm off, so that the short last
// segment of each image's PDUs does not wait for the peer's acknowledgement, and wraps it
// in a connection that acknowledges at once. The toolkit turns the algorithm off only when
// the process's environment asks for it; this layer does it on our own connections alone.
// The socket goes on to the TLS layer when the destination asks for TLS, else to a plain
// connection. The toolkit's only way to give its SCU a layer marks the association secure,
// so the plain case ignores that flag.
class NoDelayLayer : public DcmTransportLayer {
 public:
  explicit NoDelayLayer(DcmTransportLayer* secure) : m_secure(secure) {}

  DcmTransportConnection* createConnection(DcmNativeSocketType socket, OFBool useSecureLayer) override {
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    DcmTransportConnection* inner =
        m_secure ? m_secure->createConnection(socket, useSecureLayer) : new DcmTCPConnection(socket);
    return inner ? new QuickAckConnection(socket, inner) : nullptr;
  }

 private:
  DcmTransportLayer* m_secure;
};

}  // namespace storesender
