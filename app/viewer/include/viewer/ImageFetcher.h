// Downloads from the image server over libcurl: HTTP or HTTPS only, certificates checked
// (SSL_CERT_FILE names other trusted certificates), the server's stored login sent with
// every request when its settings ask for HTTP authentication, progress reported with a
// chance to cancel.
#pragma once

#include <intake/HttpGet.h>

#include <string>
#include <vector>

namespace viewer {

// Told the progress of a download; answering false cancels it.
class IProgressReporter {
 public:
  virtual ~IProgressReporter() = default;
  virtual bool ReportProgress(int percent) = 0;
  // Asked while the transfer waits (no new bytes): true cancels it.
  virtual bool ShouldCancel() { return false; }
};

struct FetchResult {
  bool answered = false;   // an HTTP answer arrived (any status)
  long status = 0;         // its status
  bool complete = false;   // a 2xx answer whose body arrived whole
  bool cancelled = false;  // the reporter stopped it
  long long declaredSize = -1;  // Content-Length, -1 when not given
  std::string error;       // why it failed, for the user ("" on success)
};

// GET of url into body. serverAddress names the RemoteServers row whose credentials
// apply (none when it has no row or does not use HTTP authentication). Only http:// and
// https:// addresses are fetched. expectedSize (> 0) sizes the progress. A body larger
// than maxBytes (announced or sent) is refused and dropped. The transfer goes through
// platform/intake's one client: cancelled at once by the reporter, the calling thread's
// cancel scope or the program's close, and given up below the low-speed limit.
FetchResult FetchUrl(const std::string& url, const std::string& serverAddress, std::vector<unsigned char>& body,
                     IProgressReporter* reporter = nullptr, long long expectedSize = -1,
                     long long maxBytes = intake::kLinkFileMaxBytes);

// The same into a new file of the private temporary folder; on success path names it,
// on failure no file is left.
FetchResult FetchUrlToTempFile(const std::string& url, const std::string& serverAddress, std::string& path,
                               IProgressReporter* reporter = nullptr,
                               long long maxBytes = intake::kLinkFileMaxBytes);

// The address of a series link file on the image server.
std::string BuildSeriesLinkUrl(const std::string& address, int userId, const std::string& key, int seriesNumber,
                               int linkType, bool https);

// Downloads a series link file into a new temporary file (path set); false with the
// reason in error when no whole 2xx answer was written.
bool DownloadSeriesLinkFile(const std::string& address, int userId, const std::string& key, int seriesNumber,
                            int linkType, std::string& path, bool https, std::string* error = nullptr);

}  // namespace viewer
