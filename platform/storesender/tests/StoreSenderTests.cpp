// The store sender against real peers: DCMTK's storescp (files read back from its output
// folder) and a private Orthanc (read back through its REST API).
#include <storesender/CDicomStoreSCU.h>
#include <storesender/StoreAnonymiser.h>

#include "../src/NoDelayTransport.h"

#include <testsupport/ChildProcess.h>
#include <testsupport/CtSeries.h>
#include <testsupport/Process.h>
#include <testsupport/StorePeer.h>
#include <testsupport/TempDir.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmtls/tlslayer.h>

#include <gtest/gtest.h>


#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Outcome = CDicomStoreSCU::FileOutcome;

namespace {

// Used where no peer may answer: the tests connect to this port and expect the connection to fail,
// or expect that no connection is tried.
int FreePort() { return kxtest::FreeLoopbackPort(); }

// DCMTK keeps its codecs in a process-wide registry, so one registration serves all tests. Without
// it chooseRepresentation in Load could not decode the JPEG, JPEG-LS and RLE samples, and their
// pixels would stay empty.
void RegisterDecoders() {
  static bool done = false;
  if (done) return;
  DJDecoderRegistration::registerCodecs();
  DJLSDecoderRegistration::registerCodecs();
  DcmRLEDecoderRegistration::registerCodecs();
  done = true;
}

std::string Sample(const char* name) { return kxtest::PydicomTestFiles() + "/" + name; }

// One DICOM file reduced to what the tests compare. A file that could not be read leaves every
// field empty, and Received uses the empty sopInstance to tell it apart.
struct Loaded {
  std::string sopInstance, ts;
  std::vector<uint8_t> pixels;  // decoded (native) pixel bytes
  std::vector<uint8_t> raw;     // the pixel data as stored (native only)
};

// The pixel data is read twice: first as the file holds it, then after conversion to explicit
// little endian. The order matters because the conversion works on the dataset itself.
Loaded Load(const std::string& path) {
  RegisterDecoders();
  Loaded out;
  DcmFileFormat file;
  if (file.loadFile(path.c_str()).bad()) return out;
  DcmDataset* ds = file.getDataset();
  OFString uid;
  ds->findAndGetOFString(DCM_SOPInstanceUID, uid);
  out.sopInstance = uid.c_str();
  // The original transfer syntax is the one the file was read in. This is what shows how a peer
  // received an image, whatever conversion follows below.
  out.ts = DcmXfer(ds->getOriginalXfer()).getXferID();
  const Uint8* bytes = nullptr;
  unsigned long n = 0;
  // Encapsulated pixel data is a sequence of fragments, not one byte array, so raw stays empty for
  // compressed files. The array belongs to the dataset and is copied before the conversion can
  // replace it.
  if (DcmXfer(ds->getOriginalXfer()).isEncapsulated() == OFFalse &&
      ds->findAndGetUint8Array(DCM_PixelData, bytes, &n).good())
    out.raw.assign(bytes, bytes + n);
  // Decodes compressed files, so that copies in different transfer syntaxes can be compared by
  // their pixels. If no decoder fits, pixels stays empty, which callers must check before they
  // compare.
  if (ds->chooseRepresentation(EXS_LittleEndianExplicit, nullptr).good() &&
      ds->findAndGetUint8Array(DCM_PixelData, bytes, &n).good())
    out.pixels.assign(bytes, bytes + n);
  return out;
}

// The received files of a folder by SOP instance UID.
std::map<std::string, Loaded> Received(const std::string& folder) {
  // Files sharing a SOP instance UID fall into one entry, the last one read winning, so the size
  // of the map counts distinct instances, not files.
  std::map<std::string, Loaded> out;
  // A folder that does not exist counts as nothing received, so a test sees an empty map, not an
  // exception from the directory iterator.
  if (!fs::is_directory(folder)) return out;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    Loaded l = Load(e.path().string());
    // Files that are not readable DICOM have no UID and are left out, so they show up as a count
    // that is too small.
    if (!l.sopInstance.empty()) out[l.sopInstance] = l;
  }
  return out;
}

// storescp with the names these tests use.
struct StoreScp {
  explicit StoreScp(const std::vector<std::string>& options) : peer(options), port(peer.Port()), ready(peer.Ready()) {}
  std::string folder() const { return peer.Folder(); }
  std::string Log() const { return peer.Log(); }
  // Must stay declared before port and ready: members are initialised in the order of declaration,
  // and both are read from the running peer.
  kxtest::StoreScp peer;
  int port;
  bool ready;
};

std::vector<std::string> CtFiles(const kxtest::TempDir& dir, int n, int size = 64) {
  return kxtest::WriteCtSeries(dir.File("ct"), n, size);
}

// Anything else the test needs on the sender (the option to go on after a failure, anonymisation,
// an early cancel) is set before this call. The settings are replaced as a whole, so tests with
// other settings do not use it. The outcome of each file stays in scu for the caller.
int Send(CDicomStoreSCU& scu, const std::vector<std::string>& files, int port, const std::string& aet = "KXSCP") {
  for (const auto& f : files) scu.o_bAddFileToList(f, "");
  StoreSenderSettings settings;
  // Short limits, so that a peer that stops answering fails the test within seconds.
  settings.connectTimeoutSeconds = 5;
  settings.dimseTimeoutSeconds = 10;
  settings.acseTimeoutSeconds = 10;
  scu.o_vSetSettings(settings);
  return scu.o_nSendFiles("127.0.0.1", static_cast<uint32_t>(port), aet);
}

}  // namespace

TEST(StoreSender, SeriesReachesStorescpWholeByteForByte) {
  kxtest::TempDir dir("storesender");
  std::vector<std::string> files = CtFiles(dir, 12);
  ASSERT_EQ(files.size(), 12u);
  // Other kinds and transfer syntaxes in the same send: each goes in its own syntax.
  for (const char* s : {"MR_small.dcm", "MR_small_RLE.dcm", "MR_small_jpeg_ls_lossless.dcm", "MR_small_bigendian.dcm",
                        "MR_small_implicit.dcm"})
    if (fs::exists(Sample(s))) files.push_back(Sample(s));
  // +xa makes storescp accept every transfer syntax it supports, so there is no need to convert a
  // file on the way.
  StoreScp scp({"+xa"});
  ASSERT_TRUE(scp.ready);
  CDicomStoreSCU scu;
  EXPECT_EQ(Send(scu, files, scp.port), kStoreDone) << scu.o_sLastError();
  const auto outcomes = scu.o_vOutcomes();
  // There is one outcome per listed file, stored or not. Without this check, the loop below would
  // pass on an empty list.
  ASSERT_EQ(outcomes.size(), files.size());
  for (const auto& o : outcomes) EXPECT_EQ(o.status, Outcome::Stored) << o.path << ": " << o.text;
  const auto got = Received(scp.folder());
  // With all five samples present 17 files are sent, but the five MR ones fall into one map entry:
  // 12 + 1 = 13. At least one sample must exist for the count to hold.
  EXPECT_EQ(got.size(), 12u + 1u) << "the MR samples share one SOP instance UID";
  // Compares just the CT files, which come first in the list. The MR samples replace one another
  // under their common UID, so it is not known which of them the map holds.
  for (size_t i = 0; i < 12; ++i) {
    const Loaded sent = Load(files[i]);
    ASSERT_TRUE(got.count(sent.sopInstance)) << files[i];
    // Comparing the undecoded bytes is stricter than comparing pixels: a copy of an uncompressed
    // file that arrived compressed would have an empty raw and fail here.
    EXPECT_EQ(got.at(sent.sopInstance).raw, sent.raw) << files[i];  // byte for byte
    EXPECT_EQ(got.at(sent.sopInstance).ts, sent.ts);
  }
}

// A peer that takes only the uncompressed default: compressed files are decompressed;
// compression asked by the destination: files go compressed and decode to the same pixels.
TEST(StoreSender, FallbackAndCompressionKeepThePixels) {
  kxtest::TempDir dir("storesender");
  std::vector<std::string> files = CtFiles(dir, 3);
  const std::string jpegLs = Sample("MR_small_jpeg_ls_lossless.dcm");
  const std::string rle = Sample("MR_small_RLE.dcm");
  // Here the samples are required, not skipped when absent, because the first two cases consist of
  // nothing else.
  ASSERT_TRUE(fs::exists(jpegLs) && fs::exists(rle));
  // One negotiation to try: what the peer accepts, what compression the sender is asked for (empty
  // for none), and the transfer syntax the files must have on arrival.
  struct Case {
    const char* name;
    std::vector<std::string> scpOptions;
    std::string compression;
    std::vector<std::string> files;
    std::string expectedTs;
  };
  // +xi limits storescp to implicit little endian. The first two cases force a decompression, the
  // next two a compression. In the last one the peer cannot take the compression asked for, so the
  // three CT files must still arrive, uncompressed.
  const Case cases[] = {
      {"implicit only", {"+xi"}, "", {jpegLs}, UID_LittleEndianImplicitTransferSyntax},
      {"implicit only, RLE", {"+xi"}, "", {rle}, UID_LittleEndianImplicitTransferSyntax},
      {"JPEG-LS asked", {"+xa"}, UID_JPEGLSLosslessTransferSyntax, files, UID_JPEGLSLosslessTransferSyntax},
      {"JPEG lossless asked", {"+xa"}, UID_JPEGProcess14SV1TransferSyntax, files, UID_JPEGProcess14SV1TransferSyntax},
      {"compression asked, peer refuses it", {"+xi"}, UID_JPEGLSLosslessTransferSyntax, files,
       UID_LittleEndianImplicitTransferSyntax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new peer for each case gives an empty folder, so the exact count below covers the files of
    // this case alone.
    StoreScp scp(c.scpOptions);
    ASSERT_TRUE(scp.ready);
    CDicomStoreSCU scu;
    for (const auto& f : c.files) scu.o_bAddFileToList(f, "");
    // Set here and not through Send, which would overwrite the compression with its own settings.
    StoreSenderSettings settings;
    settings.compressionTransferSyntax = c.compression;
    scu.o_vSetSettings(settings);
    EXPECT_EQ(scu.o_nSendFiles("127.0.0.1", static_cast<uint32_t>(scp.port), "KXSCP"), kStoreDone)
        << scu.o_sLastError();
    const auto got = Received(scp.folder());
    ASSERT_EQ(got.size(), c.files.size());
    for (const auto& f : c.files) {
      const Loaded sent = Load(f);
      ASSERT_TRUE(got.count(sent.sopInstance));
      EXPECT_EQ(got.at(sent.sopInstance).ts, c.expectedTs);
      // If decoding failed on both sides, two empty vectors would compare equal and hide it.
      ASSERT_FALSE(sent.pixels.empty());
      // The decoded pixels are compared because the stored bytes differ by design once the
      // transfer syntax changes. Equality also shows that the compression lost nothing.
      EXPECT_EQ(got.at(sent.sopInstance).pixels, sent.pixels) << f;
    }
  }
}

TEST(StoreSender, FailuresGiveAClearOutcomePerFile) {
  kxtest::TempDir dir("storesender");
  const std::vector<std::string> files = CtFiles(dir, 4);
  {
    SCOPED_TRACE("refused association");
    // With --refuse storescp answers every association request with a rejection. The result
    // differs from that of a port where nobody listens, so a user can tell the two apart.
    StoreScp scp({"--refuse"});
    ASSERT_TRUE(scp.ready);
    CDicomStoreSCU scu;
    EXPECT_EQ(Send(scu, files, scp.port), kStoreRejected);
    for (const auto& o : scu.o_vOutcomes()) EXPECT_EQ(o.status, Outcome::NotSent) << o.text;
  }
  {
    SCOPED_TRACE("nobody listening");
    CDicomStoreSCU scu;
    EXPECT_EQ(Send(scu, files, FreePort()), kStoreRequestFailed);
    for (const auto& o : scu.o_vOutcomes()) EXPECT_EQ(o.status, Outcome::NotSent);
  }
  {
    SCOPED_TRACE("peer stops mid-series");
    // storescp aborts once it has received a store request and before it answers, so the sender
    // has sent an image without learning its fate. Such an image must not be reported as stored.
    StoreScp scp({"--abort-after"});
    ASSERT_TRUE(scp.ready);
    CDicomStoreSCU scu;
    EXPECT_EQ(Send(scu, files, scp.port), kStoreNetworkDrop);
    const auto outcomes = scu.o_vOutcomes();
    ASSERT_EQ(outcomes.size(), 4u);
    // The exact state is left open, since the image under way and those not yet begun may differ.
    // What counts is that none is claimed as stored.
    for (const auto& o : outcomes) EXPECT_NE(o.status, Outcome::Stored) << o.text;
    EXPECT_NE(outcomes[0].text.find("not stored"), std::string::npos) << outcomes[0].text;
  }
  {
    SCOPED_TRACE("a damaged file among good ones, the others still go");
    // At 200 bytes the file is long enough for the 128-byte preamble and the DICM prefix, but it
    // holds x where the prefix belongs.
    const std::string damaged = dir.Write("damaged.dcm", std::string(200, 'x'));
    StoreScp scp({"+xa"});
    ASSERT_TRUE(scp.ready);
    CDicomStoreSCU scu;
    // Makes the sender go on after a file that fails. The next block runs the same mix without it,
    // and there the third file stays unsent.
    scu.m_bOption = 1;
    std::vector<std::string> mixed = {files[0], damaged, files[1]};
    // The result code is the same with and without the option. Just the outcome of the third file
    // shows the difference.
    EXPECT_EQ(Send(scu, mixed, scp.port), kStoreSomeFilesFailed);
    const auto outcomes = scu.o_vOutcomes();
    EXPECT_EQ(outcomes[0].status, Outcome::Stored);
    EXPECT_EQ(outcomes[1].status, Outcome::Unreadable);
    EXPECT_EQ(outcomes[2].status, Outcome::Stored);
    // The peer's folder confirms the outcomes independently of the sender: two good files and no
    // trace of the damaged one.
    EXPECT_EQ(Received(scp.folder()).size(), 2u);
  }
  {
    SCOPED_TRACE("stop at the first failure without the option");
    const std::string damaged = dir.Write("damaged2.dcm", std::string(200, 'y'));
    StoreScp scp({"+xa"});
    ASSERT_TRUE(scp.ready);
    CDicomStoreSCU scu;
    std::vector<std::string> mixed = {files[0], damaged, files[1]};
    EXPECT_EQ(Send(scu, mixed, scp.port), kStoreSomeFilesFailed);
    const auto outcomes = scu.o_vOutcomes();
    EXPECT_EQ(outcomes[0].status, Outcome::Stored);
    EXPECT_EQ(outcomes[1].status, Outcome::Unreadable);
    // This file is good but comes after the damaged one, so it is reported as not sent, neither as
    // failed nor left without an outcome.
    EXPECT_EQ(outcomes[2].status, Outcome::NotSent);
  }
  {
    SCOPED_TRACE("nothing to send");
    CDicomStoreSCU scu;
    // An empty list is an error of the caller. It is reported neither as a successful send nor as
    // the failed connection that an unused port would give.
    EXPECT_EQ(scu.o_nSendFiles("127.0.0.1", 1, "X"), kStoreParametersError);
  }
}

// Many images over one association, sent with Nagle's algorithm off and quick
// acknowledgements: every image is answered and arrives, and a second send to the same peer
// does too (the peer's answers are not lost or held back by the sender's acknowledgements).
TEST(StoreSender, LongSeriesWithoutNagleIsAcknowledgedImageByImage) {
  kxtest::TempDir dir("storesender");
  const std::vector<std::string> files = CtFiles(dir, 240, 128);
  ASSERT_EQ(files.size(), 240u);
  StoreScp scp({"+xa"});
  ASSERT_TRUE(scp.ready);
  // The 240 files are split into 200 and 40. Each part goes through its own sender, and so over
  // its own association, to the same running peer.
  const std::vector<std::vector<std::string>> sends = {{files.begin(), files.begin() + 200},
                                                       {files.begin() + 200, files.end()}};
  for (const auto& part : sends) {
    // A new sender for each part keeps the outcomes of the two sends apart, which the size check
    // below relies on.
    CDicomStoreSCU scu;
    EXPECT_EQ(Send(scu, part, scp.port), kStoreDone) << scu.o_sLastError();
    const auto outcomes = scu.o_vOutcomes();
    ASSERT_EQ(outcomes.size(), part.size());
    for (const auto& o : outcomes) EXPECT_EQ(o.status, Outcome::Stored) << o.path << ": " << o.text;
  }
  const auto got = Received(scp.folder());
  EXPECT_EQ(got.size(), files.size());
  for (const auto& f : files) EXPECT_TRUE(got.count(Load(f).sopInstance)) << f;
  const std::string log = scp.Log();
  // Counts the store requests in the peer's log. The map of received files would hide an image
  // sent twice, since both copies share a UID, but this count would then exceed 240.
  size_t requests = 0;
  // Searching on from at + 1 steps past the match just counted, or the loop would find it for
  // ever.
  for (size_t at = log.find("Received Store Request"); at != std::string::npos;
       at = log.find("Received Store Request", at + 1))
    ++requests;
  EXPECT_EQ(requests, files.size());
}

namespace {

// A connected loopback TCP pair: client and the server's accepted end.
struct LoopbackPair {
  // -1 marks an end that is not open. A constructor that fails part way leaves it so, and Ready
  // reports it.
  int client = -1, server = -1;
  LoopbackPair() {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in address is zero, so bind lets the system choose a free one. getsockname then
    // writes the chosen port back into address, where connect below needs it.
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      if (listener >= 0) close(listener);
      return;
    }
    client = socket(AF_INET, SOCK_STREAM, 0);
    // One thread can do both steps in turn: the kernel completes the connection into the listen
    // queue, so connect returns before accept is called.
    if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
      server = accept(listener, nullptr, nullptr);
    // The listener has done its work once the pair is connected. Closing it does not touch the
    // accepted connection.
    close(listener);
  }
  // Closes the server end alone. The client end passes to the transport connection made on it, and
  // closing it here too could hit a descriptor number already reused for something else.
  ~LoopbackPair() {
    if (server >= 0) close(server);
  }
  bool Ready() const { return client >= 0 && server >= 0; }
};

// Gives -1 when the option cannot be read, so a failed query is mistaken neither for off (0) nor
// for on (1).
int Option(int fd, int level, int name) {
  int value = -1;
  socklen_t length = sizeof value;
  return getsockopt(fd, level, name, &value, &length) == 0 ? value : -1;
}

}  // namespace

// The association's transport turns Nagle's algorithm off on the socket it is given, plain
// or secure (the toolkit's SCU marks its association secure whenever a layer is given, so
// the plain case must not refuse that flag), and the plain connection reads what the peer
// wrote.
TEST(StoreSenderTransport, ConnectionsGoWithoutNagle) {
  {
    SCOPED_TRACE("plain");
    LoopbackPair pair;
    ASSERT_TRUE(pair.Ready());
    // Checks the starting state, so that the 1 found after createConnection is known to come from
    // the layer.
    ASSERT_EQ(Option(pair.client, IPPROTO_TCP, TCP_NODELAY), 0) << "a new socket keeps Nagle's algorithm";
    // A null pointer means no secure layer, so the layer has to build the plain connection itself.
    storesender::NoDelayLayer layer(nullptr);
    std::unique_ptr<DcmTransportConnection> connection(layer.createConnection(pair.client, OFTrue));
    ASSERT_TRUE(connection);  // it owns and closes the client socket from here on
    // DCMTK calls a connection transparent when it passes the bytes through unencrypted. That
    // tells the plain case from the TLS case below.
    EXPECT_TRUE(connection->isTransparentConnection());
    EXPECT_EQ(Option(pair.client, IPPROTO_TCP, TCP_NODELAY), 1);
    // sizeof counts the closing zero, so 7 bytes travel and got ends up as a terminated string for
    // the comparison.
    const char hello[] = "P-DATA";
    ASSERT_EQ(write(pair.server, hello, sizeof hello), static_cast<ssize_t>(sizeof hello));
    char got[sizeof hello] = {};
    size_t have = 0;
    // TCP may deliver the 7 bytes in pieces, say 3 and then 4, so the loop reads until it has them
    // all. The assertion inside ends it on a closed connection or an error.
    while (have < sizeof got) {
      const ssize_t n = connection->read(got + have, sizeof got - have);
      ASSERT_GT(n, 0);
      have += static_cast<size_t>(n);
    }
    EXPECT_STREQ(got, hello);
  }
  {
    SCOPED_TRACE("TLS");
    LoopbackPair pair;
    ASSERT_TRUE(pair.Ready());
    // Declared before the layer, which is given its address, and before the connection. Locals are
    // destroyed in reverse order, so the TLS layer outlives both.
    DcmTLSTransportLayer tls(NET_REQUESTOR, nullptr, OFTrue);
    storesender::NoDelayLayer layer(&tls);
    std::unique_ptr<DcmTransportConnection> connection(layer.createConnection(pair.client, OFTrue));
    ASSERT_TRUE(connection);
    EXPECT_FALSE(connection->isTransparentConnection()) << "the secure layer makes the connection";
    // Nobody answers at the server end, so no handshake can complete here. The test covers the
    // making of the connection and the socket option, and needs no certificates.
    EXPECT_EQ(Option(pair.client, IPPROTO_TCP, TCP_NODELAY), 1);
  }
}

TEST(StoreSender, CancelAbortsTheAssociation) {
  kxtest::TempDir dir("storesender");
  const std::vector<std::string> files = CtFiles(dir, 20);
  {
    SCOPED_TRACE("cancelled before sending");
    CDicomStoreSCU scu;
    // The cancel must survive the start of the send. Nobody listens on the port, so a connection
    // attempt would give kStoreRequestFailed instead of the expected kStoreDone.
    scu.o_vCancelStore();
    EXPECT_EQ(Send(scu, files, FreePort()), kStoreDone);
    for (const auto& o : scu.o_vOutcomes()) EXPECT_EQ(o.status, Outcome::Cancelled);
  }
  // A slow peer (it sleeps a second during each receipt): Cancel during the send.
  StoreScp scp({"+xa", "--sleep-during", "1"});
  ASSERT_TRUE(scp.ready);
  CDicomStoreSCU scu;
  int result = -1;
  // Send blocks until the series ends, so it runs on its own thread while this one cancels. result
  // is read after the join, when the worker has finished writing it.
  std::thread worker([&] { result = Send(scu, files, scp.port); });
  // Twenty images at a second or more each take at least twenty seconds, so after 1.5 seconds the
  // send is well under way and far from its end.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  scu.o_vCancelStore();
  worker.join();
  // A cancelled send gives the same code as a complete one. o_bCancelled and the outcomes of the
  // files are what tell them apart.
  EXPECT_EQ(result, kStoreDone);
  EXPECT_TRUE(scu.o_bCancelled());
  int stored = 0, cancelled = 0;
  for (const auto& o : scu.o_vOutcomes()) {
    stored += o.status == Outcome::Stored;
    cancelled += o.status == Outcome::Cancelled;
  }
  // How many images get through depends on timing, so the bounds are loose. The sum is exact:
  // every file ends as stored or cancelled, and none as failed or unsent.
  EXPECT_GE(stored, 1);
  EXPECT_GE(cancelled, 10);
  EXPECT_EQ(stored + cancelled, 20);
  // The peer saw the association aborted, not left open nor released.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // Read after the pause above, since the peer may be asleep when the abort arrives and needs time
  // to notice and log it.
  const std::string log = scp.Log();
  EXPECT_NE(log.find("Association Aborted"), std::string::npos) << log;
  EXPECT_EQ(log.find("Association Release"), std::string::npos) << log;
}

namespace {

// Copies of a real CT file made into one series of n instances, with identifying attributes
// of every kind added: names and identifiers, addresses, an overlay description and
// comments, private attributes, nested references.
std::vector<std::string> IdentifyingSeries(const kxtest::TempDir& dir, int n) {
  // A failed load or save returns an empty list instead of a shorter one, and the callers check
  // the size before using it.
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    DcmFileFormat file;
    if (file.loadFile(Sample("CT_small.dcm").c_str()).bad()) return {};
    DcmDataset* ds = file.getDataset();
    // The last part of the UID and the instance number are both i + 1: the third file (i = 2) ends
    // in 77.3 and has number 3. The study and series UIDs stay those of the sample, which makes
    // the copies one series.
    const std::string sop = "1.2.826.0.1.3680043.9.7433.77." + std::to_string(i + 1);
    ds->putAndInsertString(DCM_SOPInstanceUID, sop.c_str());
    ds->putAndInsertString(DCM_InstanceNumber, std::to_string(i + 1).c_str());
    ds->putAndInsertString(DCM_RETIRED_OtherPatientIDs, "OTHER-ID-9");
    ds->putAndInsertString(DCM_InstitutionAddress, "1 Hospital Road");
    ds->putAndInsertString(DCM_ReferringPhysicianName, "Doctor^Who");
    ds->putAndInsertString(DCM_OperatorsName, "Operator^One");
    ds->putAndInsertString(DCM_AccessionNumber, "ACC123");
    ds->putAndInsertString(DCM_StudyID, "STUDY7");
    ds->putAndInsertString(DCM_PatientBirthDate, "19500101");
    ds->putAndInsertString(DCM_DeviceSerialNumber, "SN-42");
    ds->putAndInsertString(DCM_StationName, "CT-ROOM-3");
    ds->putAndInsertString(DCM_StudyDescription, "Head of patient Smith");
    ds->putAndInsertString(DCM_SeriesDescription, "Original series");
    ds->putAndInsertString(DCM_ImageComments, "Smith, follow-up");
    ds->putAndInsertString(DcmTagKey(0x6000, 0x0022), "Mr Smith's marks");
    ds->putAndInsertString(DcmTagKey(0x6000, 0x4000), "overlay comment");
    // In DICOM this element reserves a block of the odd group 0029 for its owner, and (0029,1001)
    // lies in that block. Both are private attributes.
    ds->putAndInsertString(DcmTagKey(0x0029, 0x0010), "KXPRIV");
    ds->putAndInsertString(DcmTagKey(0x0029, 0x1001), "Smith private");
    DcmItem* ref = nullptr;
    ds->findOrCreateSequenceItem(DCM_ReferencedImageSequence, ref, 0);
    if (ref) {
      ref->putAndInsertString(DCM_ReferencedSOPClassUID, UID_CTImageStorage);
      // Each copy refers to the first one, so the first refers to itself. The profile test uses
      // this to compare a reference with the instance's own new UID inside a single file.
      ref->putAndInsertString(DCM_ReferencedSOPInstanceUID, "1.2.826.0.1.3680043.9.7433.77.1");
    }
    // The sender's title stands in the meta information, outside the dataset, so an anonymiser
    // that cleaned the dataset alone would leave it.
    file.getMetaInfo()->putAndInsertString(DCM_SourceApplicationEntityTitle, "SMITHS-CT");
    const std::string path = dir.File("id" + std::to_string(i) + ".dcm");
    if (file.saveFile(path.c_str(), EXS_LittleEndianExplicit).bad()) return {};
    out.push_back(path);
  }
  return out;
}

// Returns all values of a multi-valued attribute in one string. A missing attribute gives the same
// empty string as an empty one, so tests that must tell them apart use tagExists.
std::string Value(DcmItem& item, const DcmTagKey& key) {
  OFString v;
  item.findAndGetOFStringArray(key, v);
  return v.c_str();
}

// Every attribute of the profile's table that the original holds no longer holds its
// original value, no private attribute is left, and no overlay text.
void ExpectProfileApplied(DcmDataset& original, DcmDataset& sent, const std::string& what) {
  // Walks the anonymiser's own table, so a row added there is checked here without a change,
  // provided the original carries the attribute.
  for (const auto& rule : StoreAnonymiser::Rules()) {
    const DcmTagKey key(rule.group, rule.element);
    DcmElement* before = nullptr;
    // An attribute that is absent or empty in the original had nothing to hide, and comparing it
    // would report a false failure.
    if (original.findAndGetElement(key, before).bad() || before->getLength() == 0) continue;
    DcmElement* after = nullptr;
    if (sent.findAndGetElement(key, after).bad() || after->getLength() == 0) continue;  // removed or emptied
    if (after->ident() == EVR_SQ) {
      // Only a sequence whose items the profile cleans (dummy, references) stays.
      const auto applied = StoreAnonymiser::Applied(rule.action, true);
      if (applied != StoreAnonymiser::Dummy && applied != StoreAnonymiser::NewUid)
        ADD_FAILURE() << what << ": sequence " << key.toString() << " kept";
      continue;
    }
    EXPECT_NE(Value(original, key), Value(sent, key)) << what << ": " << key.toString() << " kept its value";
  }
  // Goes through the top level of the dataset; items inside sequences are not visited.
  for (unsigned long i = 0; i < sent.card(); ++i) {
    const DcmTag& tag = sent.getElement(i)->getTag();
    EXPECT_FALSE(tag.isPrivate()) << what << ": private " << tag.toString();
    // Overlays take up the repeating groups from 6000 upwards, and the mask catches them all:
    // 0x6002 & 0xFF00 is 0x6000. Overlay data is refused here as well as overlay text.
    EXPECT_NE(tag.getGTag() & 0xFF00, 0x6000) << what << ": overlay " << tag.toString();
  }
}

}  // namespace

TEST(StoreSenderAnonymisation, ProfileOnADatasetAndItsMetaInformation) {
  kxtest::TempDir dir("storesender");
  const auto files = IdentifyingSeries(dir, 2);
  ASSERT_EQ(files.size(), 2u);
  // One anonymiser serves both files, because the new study, series and frame UIDs must come out
  // the same for each.
  StoreAnonymiser anonymiser("ANON^ONE", "NEWID", "Site X", "New description");
  std::string study, series, frame;
  std::set<std::string> instances;
  for (const auto& f : files) {
    // The file is loaded twice because Apply changes the dataset in place, and the checks need the
    // untouched original beside it.
    DcmFileFormat original, file;
    ASSERT_TRUE(original.loadFile(f.c_str()).good());
    ASSERT_TRUE(file.loadFile(f.c_str()).good());
    std::string error;
    ASSERT_TRUE(anonymiser.Apply(*file.getDataset(), file.getMetaInfo(), error)) << error;
    DcmDataset& ds = *file.getDataset();
    ExpectProfileApplied(*original.getDataset(), ds, f);
    EXPECT_EQ(Value(ds, DCM_PatientName), "ANON^ONE");
    EXPECT_EQ(Value(ds, DCM_PatientID), "NEWID");
    EXPECT_EQ(Value(ds, DCM_InstitutionName), "Site X");
    EXPECT_EQ(Value(ds, DCM_SeriesDescription), "New description");
    EXPECT_EQ(Value(ds, DCM_PatientIdentityRemoved), "YES");
    EXPECT_EQ(Value(ds, DCM_SOPClassUID), UID_CTImageStorage);  // kept
    // New UIDs, the same for the whole series.
    if (study.empty()) {
      study = Value(ds, DCM_StudyInstanceUID);
      series = Value(ds, DCM_SeriesInstanceUID);
      frame = Value(ds, DCM_FrameOfReferenceUID);
    }
    EXPECT_EQ(Value(ds, DCM_StudyInstanceUID), study);
    EXPECT_EQ(Value(ds, DCM_SeriesInstanceUID), series);
    EXPECT_EQ(Value(ds, DCM_FrameOfReferenceUID), frame);
    EXPECT_NE(study, Value(*original.getDataset(), DCM_StudyInstanceUID));
    instances.insert(Value(ds, DCM_SOPInstanceUID));
    // The meta information names the new instance and no sender.
    EXPECT_EQ(Value(*file.getMetaInfo(), DCM_MediaStorageSOPInstanceUID), Value(ds, DCM_SOPInstanceUID));
    EXPECT_FALSE(file.getMetaInfo()->tagExists(DCM_SourceApplicationEntityTitle));
  }
  // The counterpart of the shared series UID: two different instances must not be given one new
  // UID.
  EXPECT_EQ(instances.size(), 2u);
  // A reference to the first instance, inside a sequence, got the first instance's new UID.
  DcmFileFormat first;
  ASSERT_TRUE(first.loadFile(files[0].c_str()).good());
  std::string error;
  // Names and identifiers play no part in this check. Apply is called without meta information,
  // which it has to accept.
  StoreAnonymiser again("A", "B", "", "");
  again.Apply(*first.getDataset(), nullptr, error);
  DcmItem* ref = nullptr;
  ASSERT_TRUE(first.getDataset()->findAndGetSequenceItem(DCM_ReferencedImageSequence, ref, 0).good());
  // Both held the UID ending in 77.1 before. They can agree now only if the same replacement was
  // used inside the sequence and at the top level.
  EXPECT_EQ(Value(*ref, DCM_ReferencedSOPInstanceUID), Value(*first.getDataset(), DCM_SOPInstanceUID));
}

// Rows that the first table lacked: the dates and times of a secondary capture, of the
// last calibrations, of frame and acquisition, of the end of a performed procedure step,
// the study's comments (removed; the acquisition's start and end a dummy, as the table's
// X/D), and the acquisition, observation, tracking and specimen UIDs (replaced, the same
// original giving the same UID).
TEST(StoreSenderAnonymisation, LaterRowsOfTheProfileAreAppliedToo) {
  struct Case {
    Uint16 group, element;
    DcmEVR vr;
    const char* value;
    char kind;  // 'X' removed, 'D' a dummy, 'U' a new UID
  };
  const Case cases[] = {
      {0x0018, 0x1012, EVR_DA, "20040119", 'X'}, {0x0018, 0x1014, EVR_TM, "072730", 'X'},
      {0x0018, 0x1200, EVR_DA, "20031231", 'X'}, {0x0018, 0x1201, EVR_TM, "235959", 'X'},
      {0x0018, 0x700C, EVR_DA, "20031230", 'X'}, {0x0018, 0x9074, EVR_DT, "20040119072730", 'X'},
      {0x0018, 0x9151, EVR_DT, "20040119072731", 'X'}, {0x0018, 0x9516, EVR_DT, "20040119072732", 'D'},
      {0x0018, 0x9517, EVR_DT, "20040119072733", 'D'}, {0x0032, 0x4000, EVR_LT, "Mr Smith, second visit", 'X'},
      {0x0040, 0x0250, EVR_DA, "20040118", 'X'}, {0x0040, 0x0251, EVR_TM, "101010", 'X'},
      {0x0008, 0x0017, EVR_UI, "1.2.826.0.1.3680043.9.7433.78.1", 'U'},
      {0x0040, 0x0554, EVR_UI, "1.2.826.0.1.3680043.9.7433.78.2", 'U'},
      {0x0040, 0xA171, EVR_UI, "1.2.826.0.1.3680043.9.7433.78.3", 'U'},
      {0x0062, 0x0021, EVR_UI, "1.2.826.0.1.3680043.9.7433.78.4", 'U'},
  };
  // The last argument is the root under which the new UIDs must lie, which the U rows check below.
  StoreAnonymiser anonymiser("ANON", "ID", "", "", "1.2.826.0.1.3680043.9.7433.1.5");
  std::string first;
  // Two identical datasets built from nothing go through the same anonymiser, so the second pass
  // can show that a UID met before gets the same replacement.
  for (int copy = 0; copy < 2; ++copy) {
    DcmDataset ds;
    // The value representation is given with each tag, so the rows do not depend on what the data
    // dictionary says of them.
    for (const Case& c : cases) ASSERT_TRUE(ds.putAndInsertString(DcmTag(c.group, c.element, DcmVR(c.vr)), c.value).good());
    std::string error;
    ASSERT_TRUE(anonymiser.Apply(ds, nullptr, error)) << error;
    for (const Case& c : cases) {
      const DcmTagKey key(c.group, c.element);
      SCOPED_TRACE(key.toString());
      if (c.kind == 'X') {
        // Removed means that the attribute is gone; one that was merely emptied would still fail
        // here.
        EXPECT_FALSE(ds.tagExists(key)) << "kept";
        continue;
      }
      const std::string now = Value(ds, key);
      EXPECT_FALSE(now.empty());
      EXPECT_NE(now, c.value);
      if (c.kind == 'D') {
        // Both D rows are date-times, so a single dummy in that format fits them.
        EXPECT_EQ(now, "19000101000000");
        continue;
      }
      // rfind from position 0 tests whether the string starts with the root. The closing dot keeps
      // a root such as 1.50 from passing for 1.5.
      EXPECT_EQ(now.rfind("1.2.826.0.1.3680043.9.7433.1.5.", 0), 0u) << now << " not under the given root";
      // The comparison between the passes follows one attribute, (0008,0017), the single row of
      // group 0008. The other U rows are checked just for a new value under the root.
      if (c.group != 0x0008) continue;
      if (copy == 0) {
        first = now;
      } else {
        EXPECT_EQ(now, first) << "one new UID per original UID";
      }
    }
  }
}

TEST(StoreSenderOrthanc, SeriesArrivesWholeAndAnonymisedAndUnknownCalledAETitleIsRejected) {
  if (!kxtest::OrthancPeer::Installed()) GTEST_SKIP() << "Orthanc is not installed (scripts/packages.txt)";
  kxtest::TempDir dir("storesender");
  const auto plain = CtFiles(dir, 5);
  const auto identifying = IdentifyingSeries(dir, 4);
  ASSERT_EQ(identifying.size(), 4u);
  // One server takes all three sends, so the count at the end also shows that the rejected send
  // left nothing behind.
  kxtest::OrthancPeer orthanc;
  ASSERT_TRUE(orthanc.Ready()) << orthanc.Log();
  {
    SCOPED_TRACE("unknown called AE title");
    CDicomStoreSCU scu;
    // Orthanc must turn away a title that is not its own. This goes first, and the same files are
    // then accepted under the right title, so the title alone made the difference.
    EXPECT_EQ(Send(scu, plain, orthanc.DicomPort(), "NOSUCHAE"), kStoreRejected) << scu.o_sLastError();
    for (const auto& o : scu.o_vOutcomes()) EXPECT_EQ(o.status, Outcome::NotSent);
  }
  {
    SCOPED_TRACE("plain series");
    CDicomStoreSCU scu;
    EXPECT_EQ(Send(scu, plain, orthanc.DicomPort(), "KXORTHANC"), kStoreDone) << scu.o_sLastError();
  }
  {
    SCOPED_TRACE("anonymised series");
    CDicomStoreSCU scu;
    StoreAnonymisation anonymisation;
    anonymisation.enabled = true;
    anonymisation.patientName = "ANON^PATIENT";
    anonymisation.patientId = "ANON-0001";
    anonymisation.site = "Teaching site";
    anonymisation.seriesDescription = "Teaching series";
    // Must come before Send, which starts the transfer at once.
    scu.o_vSetAnonymisation(anonymisation);
    EXPECT_EQ(Send(scu, identifying, orthanc.DicomPort(), "KXORTHANC"), kStoreDone) << scu.o_sLastError();
  }
  std::string why;
  // Reads the stored images back into a folder. An empty name means failure, and why then holds
  // the reason.
  const std::string folder = orthanc.Fetch(&why);
  ASSERT_FALSE(folder.empty()) << why;
  const auto got = Received(folder);
  // 5 plain and 4 anonymised files make 9. Anonymised instances that shared a new UID would make
  // the count smaller.
  ASSERT_EQ(got.size(), plain.size() + identifying.size());
  for (const auto& f : plain) {
    const Loaded sent = Load(f);
    ASSERT_TRUE(got.count(sent.sopInstance));
    EXPECT_EQ(got.at(sent.sopInstance).pixels, sent.pixels);
  }
  // The anonymised ones: found by their instance number, attribute by attribute.
  std::set<std::string> studies, series;
  int anonymised = 0;
  for (const auto& e : fs::directory_iterator(folder)) {
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(e.path().c_str()).good());
    DcmDataset& ds = *file.getDataset();
    // Picks out the anonymised files by their new name. One that kept its old name would be passed
    // over here, which the count of 4 after the loop catches.
    if (Value(ds, DCM_PatientName) != "ANON^PATIENT") continue;
    ++anonymised;
    // The UIDs have been replaced, so the instance number is what links a received file to its
    // original: number 1 belongs to identifying[0].
    const int number = std::stoi(Value(ds, DCM_InstanceNumber));
    // Checked before the number is used as an index into the originals.
    ASSERT_TRUE(number >= 1 && number <= 4);
    DcmFileFormat original;
    ASSERT_TRUE(original.loadFile(identifying[static_cast<size_t>(number - 1)].c_str()).good());
    ExpectProfileApplied(*original.getDataset(), ds, e.path().string());
    EXPECT_EQ(Value(ds, DCM_PatientID), "ANON-0001");
    EXPECT_EQ(Value(ds, DCM_InstitutionName), "Teaching site");
    EXPECT_EQ(Value(ds, DCM_SeriesDescription), "Teaching series");
    studies.insert(Value(ds, DCM_StudyInstanceUID));
    series.insert(Value(ds, DCM_SeriesInstanceUID));
    // Anonymisation and transfer may change attributes but must leave the image itself as it was.
    EXPECT_EQ(Load(e.path().string()).pixels, Load(identifying[static_cast<size_t>(number - 1)]).pixels);
  }
  EXPECT_EQ(anonymised, 4);
  EXPECT_EQ(studies.size(), 1u);
  EXPECT_EQ(series.size(), 1u);
}

// TLS when the destination asks for it: both sides authenticated by certificates; a peer
// whose certificate is not trusted, and a peer without TLS, give no association.
TEST(StoreSenderTls, SendsOverAuthenticatedTlsAndRefusesAnUntrustedPeer) {
  if (!kxtest::OnPath("openssl")) GTEST_SKIP() << "openssl missing";
  kxtest::TempDir dir("storesender-tls");
  // Each certificate is self-signed and so is its own authority: to trust a party is to name its
  // .pem file. -nodes leaves the keys unencrypted, so no password is asked for.
  for (const char* who : {"server", "client", "stranger"}) {
    const std::string w = who;
    ASSERT_EQ(kxtest::RunProgram({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                  dir.File(w + ".key"), "-out", dir.File(w + ".pem"), "-days", "2", "-subj",
                                  "/CN=" + w}),
              0);
  }
  const auto files = CtFiles(dir, 3);
  // After +tls come the server's own key and certificate, -pw gives an empty key password, and +cf
  // adds the client's certificate to those the server trusts.
  kxtest::StoreScp tls({"+xa", "+tls", dir.File("server.key"), dir.File("server.pem"), "-pw", "+cf",
                        dir.File("client.pem")},
                       "KXSCP");
  ASSERT_TRUE(tls.Ready());
  std::string lastError;
  // Each call uses a new sender, which is gone when the call returns, so its error text is copied
  // to lastError for the failure messages. The client's own key and certificate stay the same;
  // port, trusted certificate and use of TLS vary.
  auto send = [&](int port, const std::string& trusted, bool useTls) {
    CDicomStoreSCU scu;
    for (const auto& f : files) scu.o_bAddFileToList(f, "");
    StoreSenderSettings settings;
    settings.connectTimeoutSeconds = 5;
    settings.acseTimeoutSeconds = 5;
    settings.tls = useTls;
    settings.tlsPrivateKeyFile = dir.File("client.key");
    settings.tlsCertificateFile = dir.File("client.pem");
    settings.tlsTrustedCertificateFile = trusted;
    scu.o_vSetSettings(settings);
    const int result = scu.o_nSendFiles("127.0.0.1", static_cast<uint32_t>(port), "KXSCP");
    lastError = scu.o_sLastError();
    return result;
  };
  EXPECT_EQ(send(tls.Port(), dir.File("server.pem"), true), kStoreDone) << lastError;
  EXPECT_EQ(Received(tls.Folder()).size(), 3u);
  // Same server, but the sender now trusts the stranger's certificate alone, so the server's
  // cannot be verified and no association comes about.
  EXPECT_EQ(send(tls.Port(), dir.File("stranger.pem"), true), kStoreRequestFailed);
  kxtest::StoreScp plain({"+xa"});
  ASSERT_TRUE(plain.Ready());
  // The peer speaks DICOM without TLS and cannot answer the handshake. The sender must fail and
  // not fall back to a plain connection, which the empty folder confirms.
  EXPECT_EQ(send(plain.Port(), dir.File("server.pem"), true), kStoreRequestFailed);
  EXPECT_TRUE(Received(plain.Folder()).empty());
  // A key that does not belong to the certificate: refused before any connection.
  CDicomStoreSCU wrong;
  wrong.o_bAddFileToList(files[0], "");
  StoreSenderSettings settings;
  settings.tls = true;
  settings.tlsPrivateKeyFile = dir.File("stranger.key");
  settings.tlsCertificateFile = dir.File("client.pem");
  wrong.o_vSetSettings(settings);
  // The port is that of a working TLS peer, so the failure comes from the mismatched key. Its code
  // differs from the kStoreRequestFailed of the failed connections above.
  EXPECT_EQ(wrong.o_nSendFiles("127.0.0.1", static_cast<uint32_t>(tls.Port()), "KXSCP"), kStoreTransportError);
  // The file says it was not sent, and why.
  ASSERT_EQ(wrong.o_vOutcomes().size(), 1u);
  EXPECT_EQ(wrong.o_vOutcomes()[0].status, CDicomStoreSCU::FileOutcome::NotSent);
  EXPECT_NE(wrong.o_vOutcomes()[0].text.find("key and certificate"), std::string::npos) << wrong.o_vOutcomes()[0].text;
}
