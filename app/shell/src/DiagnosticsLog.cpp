/*
 * Routes the libraries' diagnostic messages into an append-only file through one process-wide
 * hook. InstallDiagnosticsLog opens the file and registers WriteToLog, handing it the descriptor
 * as the hook's context, so the hook itself does not read g_fd. g_fd only remembers which
 * descriptor to close when the log is replaced or removed. The warning about a malformed
 * KOLTOXU_LOG goes wherever the diagnostics point at that moment, so it reaches the file only if
 * the log was installed before.
 */
#include "shell/DiagnosticsLog.h"

#include <win32/codepage.h>
#include <win32/diagnostics.h>
#include <win32/localsocket.h>
#include <win32/posixcalls.h>
#include <win32/shellfolders.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

int g_fd = -1;

// Tells UTF-8 from ISO-8859-15 by the shape of the bytes. A message ending in a lone 0xE9 (é in
// ISO-8859-15) announces two more bytes that are not there, so it fails and gets converted; 0xC3
// 0xA9 passes as it is.
bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    // n counts the continuation bytes that must follow; 0 marks a byte that cannot start a
    // sequence.
    const size_t n = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
    if (n == 0 || (n == 1 && c < 0xC2) || i + n >= text.size()) return false;
    for (size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += n + 1;
  }
  return true;
}

void WriteToLog(const KxDiagnosticMessage& diagnostic, void* context) {
  const int fd = static_cast<int>(reinterpret_cast<intptr_t>(context));
  std::string message = diagnostic.text ? diagnostic.text : "";
  if (!IsUtf8(message)) message = KxLatin9ToUtf8(message);
  // One line each: line ends around the message go, those inside become blanks.
  const auto lineEnd = [](char c) { return c == '\n' || c == '\r'; };
  while (!message.empty() && lineEnd(message.back())) message.pop_back();
  size_t first = 0;
  while (first < message.size() && lineEnd(message[first])) ++first;
  // With both ends trimmed, "\nA\nB\n" ends up as "A B".
  message.erase(0, first);
  for (char& c : message)
    if (lineEnd(c)) c = ' ';
  char stamp[64];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  // One line, written in one call on the append-only descriptor.
  // "time [process] module level: text": where the message comes from, and how grave.
  const std::string line = std::string(stamp, length) + " [" + std::to_string(KxProcessId()) + "] " +
                           (diagnostic.module ? diagnostic.module : "program") + " " + KxLevelName(diagnostic.level) +
                           ": " + message + "\n";
  // A full disk loses the message: there is nowhere else to say it.
  (void)KxWriteLogLine(fd, line);
}

// The log's folders, owner-only where they are made.
bool MakeFolders(const std::string& folder) {
  int err = 0;
  if (KxMakePrivateFolders(folder, &err)) return true;
  errno = err;
  return false;
}

}  // namespace

std::string DefaultDiagnosticsLogPath() {
  const std::string base = KxXdgBaseFolder("XDG_STATE_HOME", ".local/state");
  return base.empty() ? base : base + "/koltoxu/koltoxu.log";
}

bool InstallDiagnosticsLog(const std::string& path, std::string* error) {
  // The reason comes from errno, so a path that leads here has to set errno first.
  const auto fail = [&](const std::string& why) {
    if (error) *error = why + ": " + std::strerror(errno);
    return false;
  };
  if (path.empty() || path[0] != '/') {
    errno = EINVAL;
    return fail("no folder for the diagnostics log");
  }
  if (!MakeFolders(path.substr(0, path.rfind('/')))) return fail("cannot make the folder of " + path);
  int err = 0;
  const int fd = KxOpenAppendLog(path, &err);
  if (fd < 0) {
    errno = err;
    return fail("cannot open " + path);
  }
  void* previous = nullptr;
  // The hook moves to the new descriptor before the old one is closed; the other order would leave
  // it pointing at a closed descriptor in between.
  KxSetDiagnosticHook(WriteToLog, reinterpret_cast<void*>(static_cast<intptr_t>(fd)), &previous);
  KxCloseLog(g_fd);
  g_fd = fd;
  return true;
}

void RemoveDiagnosticsLog() {
  KxSetDiagnosticHook(nullptr, nullptr);
  KxCloseLog(g_fd);
  // Forgetting the number keeps a second call from closing a descriptor the system has since given
  // to something else.
  g_fd = -1;
}

bool ConfigureDiagnosticsFromEnvironment() {
  const char* spec = std::getenv("KOLTOXU_LOG");
  if (spec == nullptr || *spec == '\0') return true;
  std::string error;
  if (KxConfigureDiagnostics(spec, &error)) return true;
  KxDiagnosticAt(KxLevel::Warning, "KOLTOXU_LOG ignored: %s\n", error.c_str());
  return false;
}
