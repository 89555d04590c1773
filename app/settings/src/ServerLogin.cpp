// Login check over libcurl and the link addresses of the image server.
#include <settings/ServerLogin.h>

#include "Gettext.h"
#include <settings/ViewerUtils.h>

#include <boost/format.hpp>
#include <curl/curl.h>
#include <win32/systime.h>

#include <cctype>
#include <cstring>
#include <mutex>

namespace {

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Easy {
  CURL* handle = curl_easy_init();
  ~Easy() {
    if (handle) curl_easy_cleanup(handle);
  }
};

}  // namespace

std::string GetWinINetErrorText(int code) {
  if (code <= 0 || code >= CURL_LAST) return "Unknown error";
  std::string text = curl_easy_strerror(static_cast<CURLcode>(code));
  size_t cr = text.find('\r');
  if (cr != std::string::npos) text.resize(cr);
  return text.empty() ? "Unknown error" : text;
}

bool CheckHttpAuthentication(long status, std::string& message) {
  message.clear();
  if (status == 401) {
    message = _("Authentification with the HTTP server error. Please configure login and password in the server configuration");
    return false;
  }
  if (status == 407) {
    message = _("Authentification with the proxy error. Please configure login and password in the server configuration");
    return false;
  }
  if (status < 200 || status > 299) {
    message = (boost::format(_("The server answered with the HTTP status %1%")) % status).str();
    return false;
  }
  return true;
}

std::string BuildUserAgent() {
  ProgramVersionInfo info;
  ReadProgramVersionInfo(info);
  std::string sysname, release;
  if (!KxOperatingSystem(sysname, release)) return "";
  std::string product = (boost::format("%s/%ld.%ld") % info.productName % info.version[0] % info.version[1]).str();
  std::string system = sysname + " " + release;
  return product + " (" + system + ")";
}

bool CheckServerLogin(const std::string& address, bool useHttps, bool authenticate, const std::string& login,
                      const std::string& password, int& errorCode, std::string& errorText, bool plainHttpAllowed) {
  errorText.clear();
  errorCode = 0;
  if (authenticate && !useHttps && !plainHttpAllowed) {
    errorText = _("The login and password of this server are sent over HTTPS only");
    return false;
  }
  std::string agent = BuildUserAgent();
  if (agent.empty()) return false;
  GlobalInit();
  Easy easy;
  if (!easy.handle) {
    errorCode = CURLE_FAILED_INIT;
    errorText = GetWinINetErrorText(errorCode);
    return false;
  }
  std::string url = std::string(useHttps ? "https" : "http") + "://" + address + "/kolt4/login.php";
  CURL* h = easy.handle;
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  // A redirect keeps the scheme's protection: from HTTPS only to HTTPS.
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, useHttps ? "https" : "http,https");
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, useHttps ? "https" : "http");
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 15L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, 60L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Discard);
  if (authenticate) {
    curl_easy_setopt(h, CURLOPT_USERNAME, login.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
  }
  CURLcode rc = curl_easy_perform(h);
  if (rc != CURLE_OK) {
    errorCode = static_cast<int>(rc);
    errorText = GetWinINetErrorText(errorCode);
    return false;
  }
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  return CheckHttpAuthentication(status, errorText);
}

std::string PercentEncode(const std::string& text, const char* keep) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || (c && std::strchr(keep, c))) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

namespace {
// A host name, address or [IPv6] address with an optional port keeps its ':' and brackets.
std::string EncodedAddress(const std::string& address) { return PercentEncode(address, ":[]"); }
}  // namespace

std::string BuildStudyLinkPhpUrl(const std::string& address, int userId, const std::string& key, int studyCode, int type,
                                 bool useHttps) {
  return (boost::format("%1%://%2%/kolt4/link_image_php.php?user_ID=%3%&key=%4%&action=examen&type=%5%&study_code=%6%") %
          (useHttps ? "https" : "http") % EncodedAddress(address) % userId % PercentEncode(key) % type % studyCode)
      .str();
}

std::string BuildLinkImageUrl(const std::string& address, int userId, const std::string& key, int studyCode, int type,
                              bool useHttps) {
  return (boost::format("%1%://%2%/kolt4/link_image.php?%3%-%4%-serie-%5%-%6%-") % (useHttps ? "https" : "http") %
          EncodedAddress(address) % userId % PercentEncode(key) % studyCode % type)
      .str();
}
