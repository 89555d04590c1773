// The one HTTP client of the image server's clients: the GET of link files, images, study
// updates and the data model's remote loader, the login check and the multipart POST of
// uploads. HTTP or HTTPS only, certificates checked, every body capped, every transfer
// cancellable at once and stopped when the server goes slower than the low-speed limit.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace intake {

// Caps of the bodies: a link file (a list of images, a study's series) and the margin
// an image may exceed the size its link file announces by (headers of a re-encoding).
constexpr long long kLinkFileMaxBytes = 16LL * 1024 * 1024;
constexpr long long kImageSizeMarginBytes = 64LL * 1024;
// An image whose size nobody announced (the data model's remote loader).
constexpr long long kUnannouncedImageMaxBytes = 1024LL * 1024 * 1024;

// The low-speed limit of every transfer: one slower than bytesPerSecond for seconds in a
// row is given up. Process-wide, set from the settings at start-up (defaults 256 B/s for
// 30 s); values below 1 keep the current ones.
void SetLowSpeedLimit(long bytesPerSecond, long seconds);
void GetLowSpeedLimit(long& bytesPerSecond, long& seconds);

// Cancels every transfer running in the process and every one started later: the
// program calls it when it closes, so that no worker waits on a server.
void CancelAllTransfers();
// Lets transfers run again (tests; a program that closes never calls it).
void AllowTransfers();

// A cancel test for every transfer the calling thread runs while the object lives (a
// worker of a series installs its series' stop here, the loader its own stop). Nested
// scopes each count: any one answering true cancels.
class ScopedCancel {
 public:
  explicit ScopedCancel(std::function<bool()> cancelled);
  ~ScopedCancel();
  ScopedCancel(const ScopedCancel&) = delete;
  ScopedCancel& operator=(const ScopedCancel&) = delete;

 private:
  std::function<bool()> m_cancelled;
};
// True when a cancel scope of the calling thread or CancelAllTransfers asks to stop.
bool TransferCancelled();

// One part of a multipart form: text data, or a file sent from disk under a file name.
struct HttpFormPart {
  std::string name;
  std::string data;          // the value of a text part
  std::string filePath;      // a file's part: the file on disk (a POSIX path)...
  std::string fileName;      // ...and the name the server is told
  std::string contentType;   // none when empty
};

struct HttpRequest {
  std::string url;                     // http:// or https:// (no other scheme is fetched)
  std::string userAgent;               // none when empty
  std::string login, password;         // HTTP authentication when login is not empty
  long connectTimeoutMs = 10000;
  long totalTimeoutMs = 0;             // the whole exchange's limit, none when 0
  bool followRedirects = true;         // up to 5; from https only to https
  // Not empty: the request is a multipart POST of these parts (sent at once, with no
  // wait for a "100 Continue" that some servers never send).
  std::vector<HttpFormPart> form;
  long long maxBodyBytes = kLinkFileMaxBytes;  // a larger body (announced or sent) is refused
  // Asked while the transfer runs (also while no byte comes): true cancels it.
  std::function<bool()> cancelled;
  // Told the bytes received and the whole (-1 when unknown) as they arrive.
  std::function<void(long long received, long long whole)> progress;
};

struct HttpResult {
  int code = 0;                // libcurl's result code
  long status = 0;             // the HTTP status (0: no answer)
  long long declaredSize = -1;  // Content-Length, -1 when not given
  long long received = 0;      // bytes of body received
  bool cancelled = false;      // stopped by a cancel
  bool tooLarge = false;       // the body passed maxBodyBytes (announced or sent)
  bool tooSlow = false;        // the server stayed below the low-speed limit
  bool writeFailed = false;    // the body could not be written
  bool cut = false;            // the answer ended before its announced length
  std::string error;           // why it failed, in English ("" on success)
  // A 2xx (or 3xx at the end of redirects) answer whose whole body arrived.
  bool Complete() const { return error.empty() && status >= 200 && status < 400; }
};

// GET into memory; body is empty unless the answer is complete.
HttpResult HttpGet(const HttpRequest& request, std::vector<unsigned char>& body);
// The request with its answer's body dropped (a login check, an upload): only the status
// and the outcome count.
HttpResult HttpSend(const HttpRequest& request);
// libcurl's text for one of its result codes ("Unknown error" for none).
std::string TransferErrorText(int code);
// GET into an open file descriptor (written from its current position); the caller
// removes the file on failure.
HttpResult HttpGetToFile(const HttpRequest& request, int fd);

}  // namespace intake
