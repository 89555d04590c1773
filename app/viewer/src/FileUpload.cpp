// Upload of a file to the image server over libcurl.
#include <viewer/FileUpload.h>

#include <viewer/ViewerContext.h>

#include <settings/ServerLogin.h>
#include <settings/ServerSettings.h>
#include <win32/files.h>

#include <curl/curl.h>
#include <libintl.h>

#include <cstdlib>
#include <mutex>
#include <string>

#define _(text) gettext(text)

namespace viewer {

namespace {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The answer's body is not kept.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

UploadResult PostFileToServer(const std::string& identity, const std::string& folder, const std::string& fileName,
                              const std::string& server, bool https, int destination, const std::string& extra) {
  UploadResult result;
  if (server.empty()) {
    result.error = _("No image server is known to send the file to");
    return result;
  }
  std::string path = folder;
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += fileName;
  std::string posix;
  if (!KxToPosixPath(path.c_str(), posix) || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    result.error = _("The file to send does not exist");
    return result;
  }
  // The server's stored login goes with the request when it uses HTTP authentication;
  // over plain HTTP only when its row allows it.
  std::string login, password;
  bool authenticate = DbGetServerCredentials(server, login, password);
  if (authenticate && !https && !DbServerAllowsPlainHttpCredentials(server)) authenticate = false;

  GlobalInit();
  CURL* h = curl_easy_init();
  if (!h) {
    result.error = GetWinINetErrorText(CURLE_FAILED_INIT);
    return result;
  }
  const std::string url = std::string(https ? "https://" : "http://") + PercentEncode(server, ":[]") + kUploadPage;
  curl_mime* form = curl_mime_init(h);
  curl_mimepart* part = curl_mime_addpart(form);
  curl_mime_name(part, "file");
  curl_mime_filedata(part, posix.c_str());
  curl_mime_filename(part, fileName.c_str());
  curl_mime_type(part, "application/octet-stream");
  part = curl_mime_addpart(form);
  curl_mime_name(part, "destination");
  const std::string destinationText = std::to_string(destination);
  curl_mime_data(part, destinationText.c_str(), CURL_ZERO_TERMINATED);
  part = curl_mime_addpart(form);
  curl_mime_name(part, "extra");
  curl_mime_data(part, extra.c_str(), CURL_ZERO_TERMINATED);

  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  if (!identity.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, identity.c_str());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, https ? "https" : "http");
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (const char* ca = std::getenv("SSL_CERT_FILE"); ca && *ca) curl_easy_setopt(h, CURLOPT_CAINFO, ca);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, CViewerContext::Get().connectTimeoutMs.load());
  curl_easy_setopt(h, CURLOPT_MIMEPOST, form);
  // The file goes at once: no wait for a "100 Continue" that some servers never send.
  curl_slist* headers = curl_slist_append(nullptr, "Expect:");
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Discard);
  if (authenticate) {
    curl_easy_setopt(h, CURLOPT_USERNAME, login.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
  }
  const CURLcode rc = curl_easy_perform(h);
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
  curl_easy_cleanup(h);
  curl_mime_free(form);
  curl_slist_free_all(headers);
  if (rc != CURLE_OK) {
    result.error = GetWinINetErrorText(static_cast<int>(rc));
    return result;
  }
  if (!CheckHttpAuthentication(result.status, result.error)) return result;
  result.posted = true;
  return result;
}

}  // namespace viewer
