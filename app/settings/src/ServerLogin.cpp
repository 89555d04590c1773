// Login check through the one HTTP client and the link addresses of the image server.
#include <settings/ServerLogin.h>

#include "Gettext.h"
#include <settings/ViewerUtils.h>

#include <boost/format.hpp>
#include <intake/HttpGet.h>
#include <win32/systime.h>

#include <cctype>
#include <cstring>


std::string GetWinINetErrorText(int code) { return intake::TransferErrorText(code); }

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
  intake::HttpRequest request;
  request.url = std::string(useHttps ? "https" : "http") + "://" + address + "/kolt4/login.php";
  request.userAgent = agent;
  request.connectTimeoutMs = 15000;
  request.totalTimeoutMs = 60000;
  request.maxBodyBytes = -1;  // the page is dropped as it comes
  if (authenticate) {
    request.login = login;
    request.password = password;
  }
  const intake::HttpResult result = intake::HttpSend(request);
  if (result.code != 0) {
    errorCode = result.code;
    errorText = GetWinINetErrorText(errorCode);
    return false;
  }
  if (result.cancelled) {
    errorText = result.error;
    return false;
  }
  return CheckHttpAuthentication(result.status, errorText);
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
