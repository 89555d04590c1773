// The one HTTP GET of the image server's clients, over libcurl's multi interface: the
// transfer is driven in slices of at most 100 ms so that a cancel is seen at once, also
// while the server sends nothing.
#include <intake/HttpGet.h>

#include <curl/curl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace intake {
namespace {

// Run copies both limits when it starts, so a change reaches only transfers started later.
std::atomic<long> g_lowSpeedBytes{256};
std::atomic<long> g_lowSpeedSeconds{30};
std::atomic<bool> g_cancelAll{false};
// The tests of the calling thread's cancel scopes, innermost last.
thread_local std::vector<const std::function<bool()>*> t_tests;

// curl_global_init must have finished before any handle is made; call_once makes a second thread
// wait until the first one's call is over.
void EnsureCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What WriteBody needs to know of one Run. All pointers are borrowed and the object lives on Run's
// stack, which is enough because the handle is gone before Run returns. The body goes to memory
// when that is set, else to fd when it is not negative, else nowhere.
struct Transfer {
  const HttpRequest* request = nullptr;
  std::vector<unsigned char>* memory = nullptr;
  int fd = -1;
  CURL* handle = nullptr;
  HttpResult* result = nullptr;
};

// libcurl gives -1 when the server announced no length; a failed query is mapped to the same
// value.
long long Announced(CURL* handle) {
  curl_off_t length = -1;
  if (curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) return -1;
  return static_cast<long long>(length);
}

// Called by libcurl for each piece of body. Returning anything but the piece's size makes libcurl
// abort the transfer with a write error, so the flag set beforehand is what tells Run the real
// reason.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t total = size * count;
  HttpResult& r = *t->result;
  // A negative cap means no cap. With a cap of 1000 and 900 bytes received, a piece of 200 would
  // make 1100: it is refused whole and received stays at 900.
  const long long cap = t->request->maxBodyBytes;
  const long long announced = Announced(t->handle);
  // A body announced or grown beyond the cap is refused before it is kept.
  if (cap >= 0 && (announced > cap || r.received + static_cast<long long>(total) > cap)) {
    r.tooLarge = true;
    return 0;
  }
  if (!t->memory && t->fd < 0) {
    // dropped
  } else if (t->memory) {
    try {
      t->memory->insert(t->memory->end(), reinterpret_cast<unsigned char*>(data),
                        reinterpret_cast<unsigned char*>(data) + total);
    } catch (const std::bad_alloc&) {
      r.writeFailed = true;
      return 0;
    }
  } else {
    size_t done = 0;
    // write may take fewer bytes than asked, so the rest is offered again from where it stopped.
    while (done < total) {
      ssize_t n = ::write(t->fd, data + done, total - done);
      if (n <= 0) {
        r.writeFailed = true;
        return 0;
      }
      done += static_cast<size_t>(n);
    }
  }
  // Counted only once the piece is stored or dropped, so received never passes the cap.
  r.received += static_cast<long long>(total);
  if (t->request->progress) t->request->progress(r.received, announced);
  return total;
}

// Must run on the thread that started the transfer, because the cancel scopes are thread-local;
// Run calls it directly and meets this.
bool Cancelled(const HttpRequest& request) {
  return TransferCancelled() || (request.cancelled && request.cancelled());
}

// Performs one exchange for HttpGet, HttpGetToFile and HttpSend. The descriptor stays the
// caller's: it is neither closed nor rewound here.
HttpResult Run(const HttpRequest& request, std::vector<unsigned char>* memory, int fd) {
  HttpResult result;
  const bool https = request.url.rfind("https://", 0) == 0;
  if (!https && request.url.rfind("http://", 0) != 0) {
    result.error = "only http and https addresses are fetched: " + request.url;
    return result;
  }
  // Tested before any handle exists, so a transfer begun after CancelAllTransfers opens no
  // connection.
  if (Cancelled(request)) {
    result.cancelled = true;
    result.error = "the download of " + request.url + " was cancelled";
    return result;
  }
  EnsureCurl();
  CURL* h = curl_easy_init();
  CURLM* multi = curl_multi_init();
  if (!h || !multi) {
    if (h) curl_easy_cleanup(h);
    if (multi) curl_multi_cleanup(multi);
    result.code = CURLE_FAILED_INIT;
    result.error = "the HTTP library could not start";
    return result;
  }
  Transfer transfer{&request, memory, fd, h, &result};
  // libcurl writes into this buffer while the handle lives, so it has to outlast the handle.
  char errorText[CURL_ERROR_SIZE] = {0};
  long lowBytes = 0, lowSeconds = 0;
  GetLowSpeedLimit(lowBytes, lowSeconds);
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  if (!request.userAgent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, request.userAgent.c_str());
  // Keeps libcurl from using signals for its timeouts, which would not suit transfers running on
  // several threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, https ? "https" : "http");
  // A plain address may redirect to a secure one, never the other way.
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  if (request.totalTimeoutMs > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
  // libcurl does not copy the form or the header list; both have to stay until the handle is
  // cleaned up.
  curl_mime* form = nullptr;
  curl_slist* headers = nullptr;
  if (!request.form.empty()) {
    form = curl_mime_init(h);
    for (const HttpFormPart& p : request.form) {
      curl_mimepart* part = curl_mime_addpart(form);
      curl_mime_name(part, p.name.c_str());
      if (!p.filePath.empty()) {
        // curl_mime_filedata also sets the file name told to the server, from the path;
        // curl_mime_filename must therefore come after it to replace that name.
        curl_mime_filedata(part, p.filePath.c_str());
        curl_mime_filename(part, p.fileName.c_str());
      } else {
        // The size is passed so that data holding zero bytes is sent whole.
        curl_mime_data(part, p.data.data(), p.data.size());
      }
      if (!p.contentType.empty()) curl_mime_type(part, p.contentType.c_str());
    }
    curl_easy_setopt(h, CURLOPT_MIMEPOST, form);
    // A header name with nothing after the colon removes the header libcurl would add itself.
    headers = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  }
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 demands that the certificate names the host; VERIFYPEER alone checks only who signed it.
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (const char* ca = std::getenv("SSL_CERT_FILE"); ca && *ca) curl_easy_setopt(h, CURLOPT_CAINFO, ca);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs > 0 ? request.connectTimeoutMs : 10000L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, lowBytes);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, lowSeconds);
  // Lets libcurl refuse a too large announced length before any body arrives; WriteBody covers
  // bodies without an announced length.
  if (request.maxBodyBytes >= 0)
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
  if (!request.login.empty()) {
    curl_easy_setopt(h, CURLOPT_USERNAME, request.login.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, request.password.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
  }
  curl_multi_add_handle(multi, h);

  CURLcode code = CURLE_OK;
  bool done = false;
  // Each round moves what data is ready, looks for the end, then for a cancel, then waits.
  while (!done) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) {
        code = msg->data.result;
        done = true;
      }
    }
    // Looked at before the cancel, so a transfer that has just finished keeps its outcome.
    if (done) break;
    if (Cancelled(request)) {
      result.cancelled = true;
      break;
    }
    // Returns early when a socket is ready; the 100 ms bound how long a cancel can go unnoticed on
    // a silent server.
    curl_multi_poll(multi, nullptr, 0, 100, nullptr);
  }
  // The status and the length can only be read while the handle exists, so this comes before the
  // cleanup.
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
  result.declaredSize = Announced(h);
  // The easy handle has to leave the multi handle before either is cleaned up.
  curl_multi_remove_handle(multi, h);
  curl_easy_cleanup(h);
  curl_multi_cleanup(multi);
  if (form) curl_mime_free(form);
  if (headers) curl_slist_free_all(headers);
  result.code = static_cast<int>(code);

  // The order of these tests matters. A cancel leaves code at CURLE_OK, and a refusal by WriteBody
  // shows up as a plain write error, so the flags are asked before the general test of code.
  if (result.cancelled) {
    result.error = "the download of " + request.url + " was cancelled";
  } else if (code == CURLE_OPERATION_TIMEDOUT && request.totalTimeoutMs > 0 && result.status == 0) {
    result.error = "the server of " + request.url + " did not answer within " +
                   std::to_string(request.totalTimeoutMs / 1000) + " s";
  } else if (result.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    // When libcurl itself refused the announced length, WriteBody never ran and the flag is still
    // unset.
    result.tooLarge = true;
    result.error = "the answer to " + request.url + " is larger than the " +
                   std::to_string(request.maxBodyBytes) + " bytes allowed";
  } else if (result.writeFailed) {
    result.error = "the answer to " + request.url + " could not be stored";
  } else if (code == CURLE_OPERATION_TIMEDOUT && result.status != 0) {
    result.tooSlow = true;
    result.error = "the server sent " + request.url + " slower than " + std::to_string(lowBytes) +
                   " bytes per second for " + std::to_string(lowSeconds) + " s";
  } else if (code == CURLE_PARTIAL_FILE ||
             (code == CURLE_OK && result.declaredSize >= 0 && result.received != result.declaredSize)) {
    // For example 1000 bytes announced and 600 received.
    result.cut = true;
    result.error = "the answer to " + request.url + " ended before its announced length";
  } else if (code != CURLE_OK) {
    result.error = "download of " + request.url + " failed: " +
                   (errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(code)));
  } else if (result.status >= 400) {
    // The error page's body has already been stored by now; the error text makes Complete() false,
    // on which HttpGet empties its buffer and DownloadLinkFile removes its file.
    result.error = "download of " + request.url + " failed: HTTP status " + std::to_string(result.status);
  }
  return result;
}

}  // namespace

void SetLowSpeedLimit(long bytesPerSecond, long seconds) {
  // Each value is judged alone: (0, 60) keeps the byte limit and changes only the seconds.
  if (bytesPerSecond > 0) g_lowSpeedBytes.store(bytesPerSecond);
  if (seconds > 0) g_lowSpeedSeconds.store(seconds);
}

void GetLowSpeedLimit(long& bytesPerSecond, long& seconds) {
  bytesPerSecond = g_lowSpeedBytes.load();
  seconds = g_lowSpeedSeconds.load();
}

void CancelAllTransfers() { g_cancelAll.store(true); }
void AllowTransfers() { g_cancelAll.store(false); }

ScopedCancel::ScopedCancel(std::function<bool()> cancelled) : m_cancelled(std::move(cancelled)) {
  // The list holds the address of the member, which stays valid because the object cannot be
  // copied or moved.
  t_tests.push_back(&m_cancelled);
}

ScopedCancel::~ScopedCancel() {
  // Removes the last entry, whichever it is, so scopes must end on the thread that opened them and
  // in reverse order, as local objects do.
  t_tests.pop_back();
}

bool TransferCancelled() {
  if (g_cancelAll.load()) return true;
  for (const auto* test : t_tests)
    if (*test && (*test)()) return true;
  return false;
}

HttpResult HttpGet(const HttpRequest& request, std::vector<unsigned char>& body) {
  body.clear();
  HttpResult result = Run(request, &body, -1);
  // A body that did not arrive whole is not handed out.
  if (!result.Complete()) std::vector<unsigned char>().swap(body);
  return result;
}

HttpResult HttpGetToFile(const HttpRequest& request, int fd) {
  // Run takes a negative descriptor to mean that the body is dropped, so without this test the
  // call could report success with nothing written.
  if (fd < 0) {
    HttpResult result;
    result.writeFailed = true;
    result.error = "the answer to " + request.url + " has no file to go to";
    return result;
  }
  return Run(request, nullptr, fd);
}

HttpResult HttpSend(const HttpRequest& request) { return Run(request, nullptr, -1); }

std::string TransferErrorText(int code) {
  // The range is checked before the cast to CURLcode; 0 is success and has no error text here.
  if (code <= 0 || code >= CURL_LAST) return "Unknown error";
  std::string text = curl_easy_strerror(static_cast<CURLcode>(code));
  const size_t cr = text.find('\r');
  if (cr != std::string::npos) text.resize(cr);
  return text.empty() ? "Unknown error" : text;
}

}  // namespace intake
