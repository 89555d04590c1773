// A small HTTP or HTTPS server on a free loopback port for the tests, answering fixed
// routes (GET and POST): python3's http.server run as a child process, stopped by the destructor.
#pragma once

#include <map>
#include <string>
#include <vector>
#include <sys/types.h>

namespace kxtest {

class HttpServer {
 public:
  struct Answer {
    int status = 200;
    std::string body;
    // When set, sent as the Location header (a redirect with a 3xx status).
    std::string location{};
    // When set ("login:password"), a request without these HTTP Basic credentials gets
    // 401 with a Basic challenge instead of the answer.
    std::string basicAuth{};
    // When not -1, the Content-Length announced: a value above the body's size makes a
    // cut answer (the connection closes after the body).
    long long contentLength = -1;
    // When above 0, the server waits that long before it answers (and answers nothing
    // else meanwhile: it serves one request at a time).
    int delayMs = 0;
  };
  // routes: request target (path and query, exactly as sent) -> answer; any other
  // target gets 404. With certFile and keyFile (PEM) the server speaks HTTPS.
  HttpServer(const std::map<std::string, Answer>& routes, const std::string& folder,
             const std::string& certFile = "", const std::string& keyFile = "");
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  bool Started() const { return m_port > 0; }
  int Port() const { return m_port; }
  // The request targets received so far, one a line.
  std::string Requests() const;
  // The bodies of the POST requests received so far, in their order (a POST gets the
  // answer of its target, as a GET does).
  std::vector<std::string> PostedBodies() const;

 private:
  pid_t m_pid = -1;
  int m_port = 0;
  std::string m_log;
};

// The content of a form field of a multipart POST body ("" when the body has no such field).
std::string MultipartField(const std::string& body, const std::string& name);

// Makes a self-signed certificate for "localhost" and 127.0.0.1 with openssl; false when
// openssl is missing or fails.
bool MakeSelfSignedCertificate(const std::string& certFile, const std::string& keyFile);

}  // namespace kxtest
