// Downloads from the image server over libcurl.
#include <viewer/ImageFetcher.h>

#include <viewer/ViewerContext.h>

#include <settings/ServerLogin.h>
#include <settings/ServerSettings.h>
#include <win32/files.h>

#include <curl/curl.h>
#include <libintl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>

#define _(text) gettext(text)

namespace viewer {

namespace {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  std::vector<unsigned char>* body = nullptr;
  IProgressReporter* reporter = nullptr;
  long long expected = -1;
  int lastPercent = -1;
  bool cancelled = false;
};

size_t Write(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->body->insert(t->body->end(), reinterpret_cast<unsigned char*>(data),
                  reinterpret_cast<unsigned char*>(data) + size * count);
  return size * count;
}

int Progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (!t->reporter) return 0;
  long long whole = t->expected > 0 ? t->expected : static_cast<long long>(total);
  if (whole > 0) {
    int percent = static_cast<int>(std::min<long long>(100, now * 100 / whole));
    if (percent != t->lastPercent) {
      t->lastPercent = percent;
      if (!t->reporter->ReportProgress(percent)) t->cancelled = true;
    }
  }
  if (!t->cancelled && t->reporter->ShouldCancel()) t->cancelled = true;
  return t->cancelled ? 1 : 0;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

FetchResult FetchUrl(const std::string& url, const std::string& serverAddress, std::vector<unsigned char>& body,
                     IProgressReporter* reporter, long long expectedSize) {
  FetchResult result;
  body.clear();
  bool https = StartsWith(url, "https://");
  if (!https && !StartsWith(url, "http://")) {
    result.error = _("Only http and https addresses can be downloaded");
    return result;
  }
  // The server's stored login goes with every request when it uses HTTP authentication;
  // over plain HTTP only when its row allows it.
  std::string login, password;
  bool authenticate = !serverAddress.empty() && DbGetServerCredentials(serverAddress, login, password);
  if (authenticate && !https && !DbServerAllowsPlainHttpCredentials(serverAddress)) authenticate = false;

  GlobalInit();
  CURL* h = curl_easy_init();
  if (!h) {
    result.error = GetWinINetErrorText(CURLE_FAILED_INIT);
    return result;
  }
  Transfer transfer;
  transfer.body = &body;
  transfer.reporter = reporter;
  transfer.expected = expectedSize;
  std::string agent = BuildUserAgent();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  if (!agent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, https ? "https" : "http");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (const char* ca = std::getenv("SSL_CERT_FILE"); ca && *ca) curl_easy_setopt(h, CURLOPT_CAINFO, ca);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, CViewerContext::Get().connectTimeoutMs.load());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Write);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
  if (authenticate) {
    curl_easy_setopt(h, CURLOPT_USERNAME, login.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
  }
  CURLcode rc = curl_easy_perform(h);
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
  curl_off_t length = -1;
  if (curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) result.declaredSize = length;
  curl_easy_cleanup(h);
  result.answered = result.status != 0;
  result.cancelled = transfer.cancelled;
  if (transfer.cancelled) {
    result.error = _("The download was cancelled");
    return result;
  }
  if (rc == CURLE_PARTIAL_FILE || (rc == CURLE_OK && result.declaredSize >= 0 &&
                                   static_cast<long long>(body.size()) != result.declaredSize)) {
    result.error = _("The server's answer ended before the whole file arrived");
    return result;
  }
  if (rc != CURLE_OK) {
    result.error = GetWinINetErrorText(static_cast<int>(rc));
    return result;
  }
  if (!CheckHttpAuthentication(result.status, result.error)) return result;
  result.complete = true;
  return result;
}

FetchResult FetchUrlToTempFile(const std::string& url, const std::string& serverAddress, std::string& path,
                               IProgressReporter* reporter) {
  std::vector<unsigned char> body;
  FetchResult result = FetchUrl(url, serverAddress, body, reporter);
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
  out.close();
  if (!out) {
    DeleteFileA(name.c_str());
    result.complete = false;
    result.error = _("The downloaded file could not be written");
    return result;
  }
  path = name;
  return result;
}

std::string BuildSeriesLinkUrl(const std::string& address, int userId, const std::string& key, int seriesNumber,
                               int linkType, bool https) {
  std::string url = https ? "https://" : "http://";
  url += PercentEncode(address, ":[]");
  url += "/kolt4/link_image_php.php?user_ID=" + std::to_string(userId) + "&key=" + PercentEncode(key) +
         "&action=serie&type=" + std::to_string(linkType) + "&serie_code=" + std::to_string(seriesNumber);
  return url;
}

bool DownloadSeriesLinkFile(const std::string& address, int userId, const std::string& key, int seriesNumber,
                            int linkType, std::string& path, bool https, std::string* error) {
  FetchResult result =
      FetchUrlToTempFile(BuildSeriesLinkUrl(address, userId, key, seriesNumber, linkType, https), address, path);
  if (error) *error = result.error;
  return result.complete;
}

}  // namespace viewer
