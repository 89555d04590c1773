/*
 * Runs a small Python web server as a child process that answers exact request targets from a
 * prepared table. The constructor writes the bodies and the table into folder, starts the
 * interpreter and waits for the port it prints. The server then logs targets and stores POST
 * bodies in the same folder, where Requests and PostedBodies read them, so the folder has to last
 * as long as the server is used. Two helpers pick a field out of a multipart body and create a
 * certificate for TLS.
 */
#include <testsupport/HttpServer.h>
#include <testsupport/Process.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace kxtest {
namespace {

// Serves the routes file (status, body file, optional Location header and Basic
// credentials required) for each exact request target and logs it.
const char* kServerScript = R"PY(
import base64, http.server, json, ssl, sys, time
routes_file, log_file, cert, key = sys.argv[1:5]
routes = json.load(open(routes_file))
posts = [0]
class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        # The body is kept, one file per request, for the test to read.
        body = self.rfile.read(int(self.headers.get('Content-Length', '0')))
        with open(log_file + '.post' + str(posts[0]), 'wb') as kept:
            kept.write(body)
        posts[0] += 1
        self.do_GET()
    def do_GET(self):
        with open(log_file, 'a') as log:
            log.write(self.path + '\n')
        answer = routes.get(self.path)
        if answer is None:
            self.send_response(404); self.end_headers(); return
        if answer.get('auth'):
            expected = 'Basic ' + base64.b64encode(answer['auth'].encode('latin-1')).decode()
            if self.headers.get('Authorization') != expected:
                self.send_response(401)
                self.send_header('WWW-Authenticate', 'Basic realm="test"')
                self.send_header('Content-Length', '0')
                self.end_headers()
                return
        if answer.get('delay', 0) > 0:
            time.sleep(answer['delay'] / 1000.0)
        body = open(answer['file'], 'rb').read()
        self.send_response(answer['status'])
        if answer.get('location'):
            self.send_header('Location', answer['location'])
        length = answer.get('length', -1)
        self.send_header('Content-Length', str(length if length >= 0 else len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
if cert:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

// Quotes text for the routes file. Bytes from 0x80 upwards pass unchanged, so UTF-8 stays UTF-8.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  // unsigned char matters: as negative values, bytes above 0x7F would fall into the control
  // character branch.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

// With an empty certFile the script skips TLS and serves plain HTTP. Check the port afterwards: 0
// means that the server did not report one.
HttpServer::HttpServer(const std::map<std::string, Answer>& routes, const std::string& folder,
                       const std::string& certFile, const std::string& keyFile) {
  m_log = folder + "/requests.log";
  // Creates the log empty, so Requests works before the first request and shows nothing from an
  // earlier run.
  std::ofstream(m_log, std::ios::trunc).close();
  std::string routesFile = folder + "/routes.json";
  {
    std::ofstream out(routesFile, std::ios::trunc);
    out << "{";
    int i = 0;
    for (const auto& [target, answer] : routes) {
      std::string bodyFile = folder + "/body" + std::to_string(i) + ".bin";
      // Bodies go into numbered files of their own, so they may hold bytes that JSON could not
      // carry.
      std::ofstream(bodyFile, std::ios::binary | std::ios::trunc) << answer.body;
      // A negative contentLength makes the server announce the real body size; 0 or more is
      // announced as given, even where it differs from the body.
      out << (i ? "," : "") << JsonString(target) << ":{\"status\":" << answer.status
          << ",\"file\":" << JsonString(bodyFile) << ",\"location\":" << JsonString(answer.location)
          << ",\"auth\":" << JsonString(answer.basicAuth) << ",\"length\":" << answer.contentLength
          << ",\"delay\":" << answer.delayMs << "}";
      ++i;
    }
    out << "}";
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  // Debian's interpreter when present: a version-manager shim in front of it can take
  // seconds to start on a loaded machine.
  std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  std::vector<std::string> args = {python, "-c", kServerScript, routesFile, m_log, certFile, keyFile};
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return;
  }
  if (pid == 0) {
    // The copy at descriptor 1 stays open across exec, while the close-on-exec originals vanish.
    dup2(fds[1], 1);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached when exec failed. _exit skips the exit handlers and stdio flushing that belong to
    // the parent.
    _exit(127);
  }
  // With this end open in the parent, the read below would not see end of file if the child died
  // early.
  close(fds[1]);
  m_pid = pid;
  // The server prints its port once it listens; wait for it at most 60 seconds.
  std::string line;
  pollfd p{fds[0], POLLIN, 0};
  // The digits may arrive in pieces, so reading goes on until the line break.
  while (line.find('\n') == std::string::npos && poll(&p, 1, 60000) > 0) {
    char buf[64];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  // stoi stops at the line break and throws on an empty line, which is how a failed start becomes
  // port 0.
  try {
    m_port = std::stoi(line);
  } catch (...) {
    m_port = 0;
  }
}

HttpServer::~HttpServer() {
  if (m_pid > 0) {
    kill(m_pid, SIGTERM);
    int status = 0;
    // Waiting after the signal reaps the child, which would otherwise stay behind as a zombie.
    waitpid(m_pid, &status, 0);
  }
}

// One target per line in order of arrival. Requests answered with 401 or 404 are included, as the
// script logs before it looks up the route.
std::string HttpServer::Requests() const {
  std::ifstream in(m_log);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Files are numbered from 0 without gaps, so the first missing one ends the list. The script
// stores a body before it logs the target, so a POST seen in Requests already has its body here.
std::vector<std::string> HttpServer::PostedBodies() const {
  std::vector<std::string> bodies;
  for (int i = 0;; ++i) {
    std::ifstream in(m_log + ".post" + std::to_string(i), std::ios::binary);
    if (!in) break;
    std::stringstream body;
    body << in.rdbuf();
    bodies.push_back(body.str());
  }
  return bodies;
}

// Returns the raw value of a form field, or an empty string when the field is missing or
// incomplete.
std::string MultipartField(const std::string& body, const std::string& name) {
  // The first line is the boundary with its leading dashes, just as it recurs before the following
  // part.
  const std::string boundary = body.substr(0, body.find("\r\n"));
  const size_t field = body.find("name=\"" + name + "\"");
  if (field == std::string::npos) return "";
  const size_t start = body.find("\r\n\r\n", field);
  // The value runs from the blank line after the part's headers to the line break before the next
  // boundary. The 4 below skips that blank line: a part with \r\n\r\n42\r\n--b gives 42.
  const size_t end = start == std::string::npos ? start : body.find("\r\n" + boundary, start);
  if (start == std::string::npos || end == std::string::npos) return "";
  return body.substr(start + 4, end - start - 4);
}

bool MakeSelfSignedCertificate(const std::string& certFile, const std::string& keyFile) {
  if (!OnPath("openssl")) return false;
  return RunProgram({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", keyFile,
                     "-out", certFile, "-days", "2", "-subj", "/CN=localhost", "-addext",
                     "subjectAltName=DNS:localhost,IP:127.0.0.1"}) == 0;
}

}  // namespace kxtest
