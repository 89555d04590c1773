/*
 * Fetches one HTTP or HTTPS address into a file through intake::HttpGetToFile and reduces the
 * outcome to true or false, with the failure's text kept per thread for GetLastDownloadError. The
 * address is checked before the file is opened, so a refused address leaves an existing file
 * untouched. From the open on the old content is gone, and a failed transfer or close removes the
 * file.
 */
#include <intake/HttpGet.h>
#include <intake/LO_Loader.h>

#include <fcntl.h>
#include <unistd.h>

namespace LO_NS_FileLoader {
namespace {

thread_local std::string t_lastError;

bool Fail(const std::string& text, const std::string& file, int fd) {
  t_lastError = text;
  if (fd >= 0) ::close(fd);
  ::unlink(file.c_str());
  return false;
}

}  // namespace

bool DownloadLinkFile(bool https, const std::string& address, const std::string& file) {
  return DownloadLinkFile(https, address, file, intake::kLinkFileMaxBytes);
}

bool DownloadLinkFile(bool https, const std::string& address, const std::string& file, long long maxBytes) {
  t_lastError.clear();
  if (address.empty() || file.empty()) {
    t_lastError = "no address or no file name";
    return false;
  }
  std::string url = address;
  if (url.find("://") == std::string::npos) url = (https ? "https://" : "http://") + url;
  // The scheme is the one the flag asks for, never another protocol of the library.
  const std::string scheme = https ? "https://" : "http://";
  if (url.compare(0, scheme.size(), scheme) != 0) {
    t_lastError = "the address " + url + " does not use " + scheme;
    return false;
  }

  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    t_lastError = "cannot write " + file;
    return false;
  }
  intake::HttpRequest request;
  request.url = url;
  request.maxBodyBytes = maxBytes;
  const intake::HttpResult result = intake::HttpGetToFile(request, fd);
  if (!result.Complete()) return Fail(result.writeFailed ? "cannot write " + file : result.error, file, fd);
  // close can report a write error that no write call returned, so its result counts too; -1 keeps
  // Fail from closing the descriptor twice.
  if (::close(fd) != 0) return Fail("cannot write " + file, file, -1);
  return true;
}

std::string GetLastDownloadError() { return t_lastError; }

}  // namespace LO_NS_FileLoader
