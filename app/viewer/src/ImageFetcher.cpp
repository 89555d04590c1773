// Downloads from the image server over libcurl.
#include <viewer/ImageFetcher.h>

#include <viewer/ViewerContext.h>

#include <settings/ServerLogin.h>
#include <settings/ServerSettings.h>
#include <win32/files.h>

#include <intake/HttpGet.h>

#include <libintl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <algorithm>

#define _(text) gettext(text)

namespace viewer {

namespace {

// Searching backwards from position 0 compares at the start only, so a long text is not scanned.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

// Callers test result.complete, not the body: complete is set on the last path alone, and an
// answer turned down by CheckHttpAuthentication can still leave its bytes in body.
FetchResult FetchUrl(const std::string& url, const std::string& serverAddress, std::vector<unsigned char>& body,
                     IProgressReporter* reporter, long long expectedSize, long long maxBytes) {
  FetchResult result;
  body.clear();
  bool https = StartsWith(url, "https://");
  if (!https && !StartsWith(url, "http://")) {
    result.error = _("Only http and https addresses can be downloaded");
    return result;
  }
  intake::HttpRequest request;
  request.url = url;
  // The server's stored login goes with every request when it uses HTTP authentication;
  // over plain HTTP only when its row allows it.
  std::string login, password;
  // An empty serverAddress skips the lookup, so the request goes out without a login.
  bool authenticate = !serverAddress.empty() && DbGetServerCredentials(serverAddress, login, password);
  if (authenticate && !https && !DbServerAllowsPlainHttpCredentials(serverAddress)) authenticate = false;
  if (authenticate) {
    request.login = login;
    request.password = password;
  }
  request.userAgent = BuildUserAgent();
  request.connectTimeoutMs = CViewerContext::Get().connectTimeoutMs.load();
  request.maxBodyBytes = maxBytes;
  // Both callbacks capture these locals by reference, so they may run only until HttpGet returns.
  int lastPercent = -1;
  bool stopped = false;
  if (reporter) {
    request.progress = [&](long long now, long long total) {
      // The caller's size wins over the one the transfer reports; with neither known, no progress
      // is given. For 512 of 2048 bytes the percent is 25, and the cap at 100 covers an expected
      // size that was too small.
      long long whole = expectedSize > 0 ? expectedSize : total;
      if (whole <= 0) return;
      int percent = static_cast<int>(std::min<long long>(100, now * 100 / whole));
      // The reporter hears only of changed percentages, not of every received block.
      if (percent == lastPercent) return;
      lastPercent = percent;
      // A refusal is only remembered here; the cancelled callback below passes it on to the
      // transfer.
      if (!reporter->ReportProgress(percent)) stopped = true;
    };
    request.cancelled = [&] { return stopped || reporter->ShouldCancel(); };
  }
  const intake::HttpResult got = intake::HttpGet(request, body);
  result.status = got.status;
  result.declaredSize = got.declaredSize;
  result.answered = got.status != 0;
  result.cancelled = got.cancelled;
  // A partial body is dropped before the causes are sorted out, so none of the error returns below
  // can hand out half a file.
  if (!got.Complete()) body.clear();
  // Cancellation is tested first, so a stop asked for by the user is reported as such even if the
  // transfer also set an error code.
  if (got.cancelled) {
    result.error = _("The download was cancelled");
    return result;
  }
  if (got.tooLarge) {
    result.error = _("The server's answer is larger than allowed: it was refused");
    return result;
  }
  if (got.cut) {
    result.error = _("The server's answer ended before the whole file arrived");
    return result;
  }
  if (got.tooSlow) {
    result.error = _("The image server sent too slowly: the download was given up");
    return result;
  }
  if (got.code != 0) {
    result.error = GetWinINetErrorText(got.code);
    return result;
  }
  if (!CheckHttpAuthentication(result.status, result.error)) return result;
  result.complete = true;
  return result;
}

FetchResult FetchUrlToTempFile(const std::string& url, const std::string& serverAddress, std::string& path,
                               IProgressReporter* reporter, long long maxBytes) {
  std::vector<unsigned char> body;
  // The size is not known here, so -1 makes the progress rely on the total the transfer reports.
  FetchResult result = FetchUrl(url, serverAddress, body, reporter, -1, maxBytes);
  // Cleared before the first return, so the path is non-empty only on success.
  path.clear();
  if (!result.complete) return result;
  std::string name = MakeTempFileName();
  if (name.empty()) {
    result.complete = false;
    result.error = _("No temporary file could be made for the download");
    return result;
  }
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
  // Closing flushes the buffer, so a full disk may show only now; the stream is therefore tested
  // after the close, and a partly written file is deleted.
  out.close();
  if (!out) {
    DeleteFileA(name.c_str());
    result.complete = false;
    result.error = _("The downloaded file could not be written");
    return result;
  }
  // From here the file belongs to the caller, as nothing in this function deletes it after a
  // success.
  path = name;
  return result;
}

std::string BuildSeriesLinkUrl(const std::string& address, int userId, const std::string& key, int seriesNumber,
                               int linkType, bool https) {
  std::string url = https ? "https://" : "http://";
  url += PercentEncode(address, ":[]");
  // The key is percent encoded because a character such as & in it would begin another query
  // parameter.
  url += "/kolt4/link_image_php.php?user_ID=" + std::to_string(userId) + "&key=" + PercentEncode(key) +
         "&action=serie&type=" + std::to_string(linkType) + "&serie_code=" + std::to_string(seriesNumber);
  return url;
}

bool DownloadSeriesLinkFile(const std::string& address, int userId, const std::string& key, int seriesNumber,
                            int linkType, std::string& path, bool https, std::string* error) {
  // The address serves twice: as the host in the URL and as the key to the server's stored login.
  FetchResult result =
      FetchUrlToTempFile(BuildSeriesLinkUrl(address, userId, key, seriesNumber, linkType, https), address, path);
  if (error) *error = result.error;
  return result.complete;
}

}  // namespace viewer
