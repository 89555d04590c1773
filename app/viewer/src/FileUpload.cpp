// Upload of a file to the image server through the one HTTP client.
#include <viewer/FileUpload.h>

#include <viewer/ViewerContext.h>

#include <settings/ServerLogin.h>
#include <settings/ServerSettings.h>
#include <win32/files.h>

#include <intake/HttpGet.h>
#include <libintl.h>

#include <cstdlib>
#include <string>

#define _(text) gettext(text)

namespace viewer {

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

  intake::HttpRequest request;
  request.url = std::string(https ? "https://" : "http://") + PercentEncode(server, ":[]") + kUploadPage;
  request.userAgent = identity;
  request.connectTimeoutMs = CViewerContext::Get().connectTimeoutMs.load();
  request.followRedirects = false;
  request.maxBodyBytes = -1;  // the answer's body is dropped as it comes
  request.form = {{"file", "", posix, fileName, "application/octet-stream"},
                  {"destination", std::to_string(destination), "", "", ""},
                  {"extra", extra, "", "", ""}};
  if (authenticate) {
    request.login = login;
    request.password = password;
  }
  const intake::HttpResult sent = intake::HttpSend(request);
  result.status = sent.status;
  if (sent.code != 0) {
    result.error = GetWinINetErrorText(sent.code);
    return result;
  }
  if (sent.cancelled) {
    result.error = sent.error;
    return result;
  }
  if (!CheckHttpAuthentication(result.status, result.error)) return result;
  result.posted = true;
  return result;
}

}  // namespace viewer
