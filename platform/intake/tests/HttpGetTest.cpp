// The one HTTP client against servers that drip, never end, or announce and send more
// than any image, over HTTP and HTTPS alike: every transfer ends at once when cancelled,
// bodies stay capped, and no file is left behind.
#include <intake/HttpGet.h>
#include <intake/LO_Loader.h>
#include <testsupport/HostileHttpServer.h>
#include <testsupport/HttpServer.h>
#include <testsupport/TempDir.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using kxtest::HostileHttpServer;
using Clock = std::chrono::steady_clock;

namespace {

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The hostile server over each transport; over HTTPS the client trusts the server's private
// certificate for as long as the server lives.
class Hostile : public HostileHttpServer {
 public:
  // The base class comes first because the certificate file's name is asked of it. Run reads
  // SSL_CERT_FILE anew for each transfer, so setting it here reaches the next request.
  Hostile(Mode mode, bool tls, long long announced = 0, long long body = 0)
      : HostileHttpServer(mode, announced, body, tls) {
    if (tls) setenv("SSL_CERT_FILE", CertificateFile().c_str(), 1);
  }
  // The variable belongs to the whole process: a second Hostile alive at the same time would lose
  // its certificate here.
  ~Hostile() { unsetenv("SSL_CERT_FILE"); }
};
const bool kTransports[] = {false, true};
const char* TransportName(bool tls) { return tls ? "https" : "http"; }

// Cancels after the delay, from another thread.
struct LateCancel {
  // Declared before the thread, so it is initialised before the thread can touch it.
  std::atomic<bool> flag{false};
  std::thread thread;
  explicit LateCancel(int ms, std::function<void()> also = nullptr) {
    thread = std::thread([this, ms, also] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      // The flag is set before the extra action runs, so it is already true when that action stops
      // a transfer.
      flag.store(true);
      if (also) also();
    });
  }
  // Waits out the whole delay even when the transfer ended sooner; the thread uses this object's
  // flag and must not outlive it.
  ~LateCancel() { thread.join(); }
};

// Runs the three ways to cancel one after the other: the request's own test, a scope of the
// calling thread, and the process-wide stop.
TEST(HttpGet, ADrippingServerIsCancelledAtOnceByEachKindOfStop) {
  for (bool tls : kTransports) {
  Hostile server(HostileHttpServer::Mode::Drip, tls);
  ASSERT_TRUE(server.Started());
  enum Kind { Request, Scope, Everything };
  for (Kind kind : {Request, Scope, Everything}) {
    SCOPED_TRACE(std::string(TransportName(tls)) + " " + std::to_string(kind));
    // Only the last kind gets the extra action; for the other two the flag alone has to end the
    // transfer.
    LateCancel late(300, kind == Everything ? std::function<void()>(intake::CancelAllTransfers) : nullptr);
    intake::HttpRequest request;
    request.url = server.Url();
    if (kind == Request) request.cancelled = [&] { return late.flag.load(); };
    // The scope is installed for each kind but answers true only for its own, so the other two
    // kinds are not helped by it.
    intake::ScopedCancel scope([&] { return kind == Scope && late.flag.load(); });
    std::vector<unsigned char> body;
    const auto start = Clock::now();
    intake::HttpResult result = intake::HttpGet(request, body);
    // The cancel comes after 0.3 s and is noticed within about 0.1 s more; the rest is slack for a
    // busy machine.
    EXPECT_LT(SecondsSince(start), 1.5);
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.Complete());
    EXPECT_TRUE(body.empty());
    // The process-wide stop stays set until lifted, and would refuse the next round's transfer
    // before it began.
    intake::AllowTransfers();
  }
  }
}

// The stop is set before the request is made, so Run returns at its first cancel test.
TEST(HttpGet, TransfersStartedAfterTheCloseAreRefused) {
  HostileHttpServer server(HostileHttpServer::Mode::Drip);
  intake::CancelAllTransfers();
  intake::HttpRequest request;
  request.url = server.Url();
  std::vector<unsigned char> body;
  intake::HttpResult result = intake::HttpGet(request, body);
  // Lifted before the expectations, so that later tests can transfer whatever these find.
  intake::AllowTransfers();
  EXPECT_TRUE(result.cancelled);
  // No connection shows that the request was refused beforehand, not opened and then broken off.
  EXPECT_EQ(server.Connections(), 0);
}

TEST(HttpGet, ServersBelowTheLowSpeedLimitAreGivenUp) {
  long bytes = 0, seconds = 0;
  // The limit is shared by the process; the values found here are put back at the end.
  intake::GetLowSpeedLimit(bytes, seconds);
  // With 100 bytes per second for 2 s a slow transfer is given up soon enough for the 5 s allowed
  // below; the default would need 30 s.
  intake::SetLowSpeedLimit(100, 2);
  for (bool tls : kTransports)
  for (auto mode : {HostileHttpServer::Mode::Drip, HostileHttpServer::Mode::Silent}) {
    SCOPED_TRACE(TransportName(tls));
    Hostile server(mode, tls);
    ASSERT_TRUE(server.Started());
    intake::HttpRequest request;
    request.url = server.Url();
    std::vector<unsigned char> body;
    const auto start = Clock::now();
    intake::HttpResult result = intake::HttpGet(request, body);
    EXPECT_LT(SecondsSince(start), 5.0);
    EXPECT_FALSE(result.Complete());
    EXPECT_FALSE(result.error.empty());
    // A dripping server has sent a status, which Run needs to call it too slow. A silent one
    // leaves the status at 0 and, with no total limit set, ends in the general failure text, so
    // tooSlow is not expected of it.
    if (mode == HostileHttpServer::Mode::Drip) {
      EXPECT_TRUE(result.tooSlow) << result.error;
    }
  }
  intake::SetLowSpeedLimit(bytes, seconds);
}

// Covers both guards of the cap: the announced length, and the count kept while the body arrives.
TEST(HttpGet, BodiesBeyondTheCapAreRefusedWhetherAnnouncedOrSent) {
  struct Case {
    const char* name;
    HostileHttpServer::Mode mode;
    long long announced;
    long long body;
    long long cap;
  } cases[] = {
      {"endless chunked", HostileHttpServer::Mode::EndlessChunked, 0, 0, 1 << 20},
      {"2 GB announced and sent", HostileHttpServer::Mode::HugeAnnounced, 2LL << 30, 0, 1 << 20},
      {"sent without the length it announces", HostileHttpServer::Mode::MoreThanAnnounced, 3LL << 30, 8LL << 20,
       1 << 20},
  };
  for (bool tls : kTransports)
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(TransportName(tls)) + " " + c.name);
    Hostile server(c.mode, tls, c.announced, c.body);
    ASSERT_TRUE(server.Started());
    intake::HttpRequest request;
    request.url = server.Url();
    request.maxBodyBytes = c.cap;
    std::vector<unsigned char> body;
    const auto start = Clock::now();
    intake::HttpResult result = intake::HttpGet(request, body);
    EXPECT_LT(SecondsSince(start), 5.0);
    EXPECT_TRUE(result.tooLarge) << result.error;
    EXPECT_NE(result.error.find("larger than"), std::string::npos) << result.error;
    // The piece that would pass the cap is refused before it is stored or counted, so neither
    // number may exceed the cap.
    EXPECT_LE(result.received, c.cap);
    EXPECT_LE(body.size(), static_cast<size_t>(c.cap));
  }
}

// The server announces 1000 bytes and has 1048576 to send. libcurl stops reading at the announced
// length, so received equals declaredSize and the answer counts as whole.
TEST(HttpGet, MoreThanAnnouncedStopsAtTheAnnouncedLength) {
  for (bool tls : kTransports) {
    SCOPED_TRACE(TransportName(tls));
    Hostile server(HostileHttpServer::Mode::MoreThanAnnounced, tls, 1000, 1 << 20);
    ASSERT_TRUE(server.Started());
    intake::HttpRequest request;
    request.url = server.Url();
    std::vector<unsigned char> body;
    intake::HttpResult result = intake::HttpGet(request, body);
    EXPECT_TRUE(result.Complete()) << result.error;
    EXPECT_EQ(body.size(), 1000u);
  }
}

// Uses the form without maxBytes, so the default cap of 16 MiB is what ends the download.
TEST(DownloadLinkFile, AnEndlessLinkFileIsRefusedAndLeavesNoFile) {
  for (bool tls : kTransports) {
    SCOPED_TRACE(TransportName(tls));
    kxtest::TempDir dir;
    Hostile server(HostileHttpServer::Mode::EndlessChunked, tls);
    ASSERT_TRUE(server.Started());
    const std::string file = (fs::path(dir.Path()) / "link.txt").string();
    EXPECT_FALSE(LO_NS_FileLoader::DownloadLinkFile(tls, server.Url(), file));
    EXPECT_NE(LO_NS_FileLoader::GetLastDownloadError().find("larger than"), std::string::npos)
        << LO_NS_FileLoader::GetLastDownloadError();
    // The file existed while the body was being written; Fail has to remove it.
    EXPECT_FALSE(fs::exists(file));
    // The cap plus what sockets (and the TLS front) buffer.
    EXPECT_LE(server.BytesSent(), intake::kLinkFileMaxBytes + (16LL << 20));
  }
}

// Shared by the test and the loader's worker. ok begins as true, so finding it false proves that
// the download ran and failed.
struct DripJob {
  bool https = false;
  std::string url, file;
  std::atomic<bool> finished{false};
  bool ok = true;
};

// Has the shape of LO_JobFunction, which passes the object as void*; the test must hand over a
// DripJob and keep it alive until the worker has stopped.
bool RunDripJob(void* object) {
  auto* job = static_cast<DripJob*>(object);
  job->ok = LO_NS_FileLoader::DownloadLinkFile(job->https, job->url, job->file);
  // Set last, so a true value means that ok already holds the download's result.
  job->finished.store(true);
  return job->ok;
}

// Follows a stop through all layers: StopLoading sets the loader's flag, the scope in
// LO_Loader::Run reports it to the transfer, and DownloadLinkFile removes the file.
TEST(Loader, StoppingEndsADownloadThatDripsAtOnceAndLeavesNoFile) {
  for (bool tls : kTransports) {
    SCOPED_TRACE(TransportName(tls));
    kxtest::TempDir dir;
    Hostile server(HostileHttpServer::Mode::Drip, tls);
    ASSERT_TRUE(server.Started());
    DripJob job;
    job.https = tls;
    job.url = server.Url();
    job.file = (fs::path(dir.Path()) / "drip.txt").string();
    LO_Loader loader;
    // The list is allocated with new because the loader takes ownership of it. Null windows mean
    // that no message is posted.
    ASSERT_TRUE(loader.StartLoading(new std::vector<LO_LoadObject>{LO_LoadObject(RunDripJob, &job, nullptr, 0, 0, 0)},
                                    nullptr, nullptr, nullptr, 0));
    while (server.BytesSent() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The wait above makes sure that the server is already sending, so the stop meets a running
    // download and not a job that has yet to start.
    const auto start = Clock::now();
    loader.StopLoading();
    EXPECT_LT(SecondsSince(start), 1.0);
    // StopLoading joins the worker, so the job's fields can be read here without further locking.
    EXPECT_TRUE(job.finished.load());
    EXPECT_FALSE(job.ok);
    EXPECT_FALSE(fs::exists(job.file));
  }
}

}  // namespace

namespace {

// The upload and the login check go through the same client: a POST to a server that
// never answers ends at once on every kind of stop and at the request's whole-exchange
// limit, and the parts of a form reach a real server as sent.
TEST(HttpSend, APostToASilentServerEndsAtEachStopAndAtItsTimeLimit) {
  for (bool tls : kTransports) {
  Hostile server(HostileHttpServer::Mode::Silent, tls);
  ASSERT_TRUE(server.Started());
  kxtest::TempDir dir;
  const fs::path file = fs::path(dir.Path()) / "page.jpg";
  { std::ofstream(file) << "JFIF picture"; }
  // Kind 0 is the request's own cancel test, 1 the process-wide stop, 2 the limit on the whole
  // exchange.
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(std::string(TransportName(tls)) + " " + std::to_string(kind));
    LateCancel late(300, kind == 1 ? std::function<void()>(intake::CancelAllTransfers) : nullptr);
    intake::HttpRequest request;
    request.url = server.Url("/upload");
    // A negative value switches the cap off, both in libcurl and in WriteBody.
    request.maxBodyBytes = -1;
    // The fields are name, data, filePath, fileName and contentType: the first part is read from
    // disk, the second is plain text.
    request.form = {{"file", "", file.string(), "page.jpg", "image/jpeg"}, {"destination", "2", "", "", ""}};
    if (kind == 0) request.cancelled = [&] { return late.flag.load(); };
    if (kind == 2) request.totalTimeoutMs = 400;
    const auto start = Clock::now();
    const intake::HttpResult result = intake::HttpSend(request);
    EXPECT_LT(SecondsSince(start), 1.5);
    EXPECT_FALSE(result.Complete());
    if (kind == 2) {
      // Running into the time limit is a failure of its own and must not be reported as a cancel.
      EXPECT_FALSE(result.cancelled);
      EXPECT_NE(result.code, 0);
      EXPECT_NE(result.error.find("did not answer within"), std::string::npos) << result.error;
    } else {
      EXPECT_TRUE(result.cancelled);
    }
    // Needed after kind 1, or the transfer of kind 2 would be refused as cancelled before its time
    // limit could count.
    intake::AllowTransfers();
  }
  }
}

// Sends a file part and a text part to a server that records what was posted, then looks for both
// in the recorded body.
TEST(HttpSend, TheFormsPartsReachTheServerAndTheAnswerIsDropped) {
  kxtest::TempDir dir;
  const fs::path file = fs::path(dir.Path()) / "cell.dcm";
  { std::ofstream(file) << "DICM cell bytes"; }
  kxtest::HttpServer::Answer taken;
  taken.body = std::string(100000, 'x');  // an answer larger than nobody keeps
  kxtest::HttpServer server({{"/up", taken}}, dir.Path());
  ASSERT_TRUE(server.Started());
  intake::HttpRequest request;
  request.url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/up";
  request.maxBodyBytes = -1;
  request.followRedirects = false;
  request.form = {{"file", "", file.string(), "cell.dcm", "application/octet-stream"},
                  {"extra", "report 12", "", "", ""}};
  const intake::HttpResult result = intake::HttpSend(request);
  EXPECT_TRUE(result.Complete()) << result.error;
  EXPECT_EQ(result.status, 200);
  // Dropped bytes are counted like stored ones, so the whole answer shows up here although no
  // buffer was given.
  EXPECT_EQ(result.received, 100000);
  const std::vector<std::string> bodies = server.PostedBodies();
  ASSERT_EQ(bodies.size(), 1u);
  // Looks for the pieces one by one, since the boundary between the parts is chosen by libcurl and
  // differs from run to run.
  for (const char* piece : {"name=\"file\"", "filename=\"cell.dcm\"", "DICM cell bytes", "name=\"extra\"", "report 12"})
    EXPECT_NE(bodies[0].find(piece), std::string::npos) << piece;
}

// 0 and 100000 lie on either side of the accepted range, above 0 and below CURL_LAST; 7 lies
// inside it and has to get a text of its own.
TEST(HttpSend, ErrorTextsOfTheLibrary) {
  EXPECT_EQ(intake::TransferErrorText(0), "Unknown error");
  EXPECT_EQ(intake::TransferErrorText(100000), "Unknown error");
  EXPECT_FALSE(intake::TransferErrorText(7).empty());  // could not connect
  EXPECT_NE(intake::TransferErrorText(7), "Unknown error");
}

}  // namespace
