#include <intake/LO_Loader.h>

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace LO_NS_FileLoader {
namespace {

thread_local std::string t_lastError;

void EnsureCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
  int fd;
  bool failed = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  size_t total = size * count;
  size_t done = 0;
  while (done < total) {
    ssize_t n = ::write(sink->fd, data + done, total - done);
    if (n <= 0) {
      sink->failed = true;
      return 0;  // makes the transfer fail
    }
    done += static_cast<size_t>(n);
  }
  return total;
}

bool Fail(const std::string& text, const std::string& file, int fd) {
  t_lastError = text;
  if (fd >= 0) ::close(fd);
  ::unlink(file.c_str());
  return false;
}

}  // namespace

bool DownloadLinkFile(bool https, const std::string& address, const std::string& file) {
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

  EnsureCurl();
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    t_lastError = "cannot write " + file;
    return false;
  }
  CURL* curl = curl_easy_init();
  if (!curl) return Fail("the HTTP library could not start", file, fd);

  Sink sink{fd};
  char errorText[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, https ? "https" : "http");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (const char* ca = std::getenv("SSL_CERT_FILE"); ca && *ca) curl_easy_setopt(curl, CURLOPT_CAINFO, ca);

  CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);

  if (code != CURLE_OK) {
    std::string why = errorText[0] ? errorText : curl_easy_strerror(code);
    if (sink.failed) why = "cannot write " + file;
    return Fail("download of " + url + " failed: " + why, file, fd);
  }
  if (status >= 400) return Fail("download of " + url + " failed: HTTP status " + std::to_string(status), file, fd);
  if (::close(fd) != 0) return Fail("cannot write " + file, file, -1);
  return true;
}

std::string GetLastDownloadError() { return t_lastError; }

}  // namespace LO_NS_FileLoader
