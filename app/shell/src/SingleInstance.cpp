#include "shell/SingleInstance.h"

#include <user/window.h>
#include <win32/diagnostics.h>
#include <win32/files.h>
#include <win32/localsocket.h>
#include <win32/messages.h>
#include <win32/posixcalls.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

// The close request carries the requester's process start time: an instance that was
// started after the requester (it reached the start lock first, its start being quicker)
// answers that it is the newer one, and the older requester ends instead.
constexpr const char kCloseRequest[] = "KOLTOXU 2 CLOSE ";
constexpr const char kClosing[] = "CLOSING\n";
constexpr const char kNewer[] = "NEWER\n";
constexpr const char kRefused[] = "REFUSED\n";
constexpr int kRequestTimeoutMs = 2000;

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

std::string Errno(int e) { return std::strerror(e); }

BOOL CloseIfViewer(HWND hwnd, LPARAM) {
  char name[1024] = {0};
  if (GetClassNameA(hwnd, name, sizeof name) > 0 && std::strcmp(name, kViewerWindowClass) == 0) {
    KxDiagnostic("Kill one instance of KOLTOXU hWnd = 0x%08X\n",
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(hwnd)));
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
  }
  return TRUE;
}

void AddProblem(std::string& problems, const std::string& text) {
  problems += (problems.empty() ? "" : "; ") + text;
}

}  // namespace

CSingleInstance::CSingleInstance()
    : m_onClose(&CSingleInstance::PostCloseToViewerWindows), m_startTicks(KxProcessStartTicks()) {}

CSingleInstance::~CSingleInstance() { Stop(); }

std::string CSingleInstance::RuntimeFolder(std::string* error) {
  std::string base;
  const char* env = std::getenv("XDG_RUNTIME_DIR");
  const bool runtime = env && env[0] == '/';
  if (runtime) {
    base = env;
  } else {
    // Without a runtime folder, the user's private temporary folder serves.
    char temp[4096];
    if (GetTempPathA(sizeof temp, temp) == 0 || !KxToPosixPath(temp, base)) {
      SetError(error, "No private folder for the instance socket");
      return {};
    }
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string folder = base + (runtime ? "/koltoxu" : "/koltoxu-run");
  if (!KxPrivateFolder(folder, error)) return {};
  return folder;
}

void CSingleInstance::PostCloseToViewerWindows() { EnumWindows(&CloseIfViewer, 0); }

std::vector<int> CSingleInstance::AskOthersToClose(const std::string& folder, std::string& problems) {
  std::vector<int> closing;
  for (const std::string& name : KxFolderEntries(folder)) {
    if (name.rfind("instance-", 0) != 0 || name.size() <= 5 || name.compare(name.size() - 5, 5, ".sock") != 0)
      continue;
    const std::string path = folder + "/" + name;
    if (path == m_socketPath) continue;
    // Nobody listening: the socket of an instance that ended without removing it (removed).
    int fd = -1;
    if (KxLocalConnect(path, fd) != KxConnect::Connected) continue;
    // The listener must be this user's (the folder is private, but say so for certain).
    const std::string request = kCloseRequest + std::to_string(m_startTicks) + "\n";
    const std::string answer =
        KxPeerIsThisProgram(fd, false) && KxWriteAll(fd, request.c_str()) ? KxReadLine(fd, kRequestTimeoutMs) : "";
    if (answer == kNewer) {
      // That instance was started after this one: it stays, this start gives way.
      m_closeRequested = true;
      KxCloseDescriptor(fd);
      continue;
    }
    if (answer != kClosing) {
      AddProblem(problems, "the instance at " + path + " refused to close");
      KxCloseDescriptor(fd);
      continue;
    }
    closing.push_back(fd);
  }
  return closing;
}

int CSingleInstance::WaitForEnd(const std::vector<int>& closing, std::chrono::steady_clock::time_point deadline,
                                std::string& problems) {
  // Each closing instance keeps its connection open until its process has ended.
  int closed = 0;
  for (int fd : closing) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    const bool ended = KxWaitForClose(fd, static_cast<int>(left > 0 ? left : 0));
    KxCloseDescriptor(fd);
    if (ended) ++closed;
    else AddProblem(problems, "an older instance did not end in time");
  }
  return closed;
}

int CSingleInstance::CloseOlderInstances(int timeoutMs, std::string* error) {
  SetError(error, {});
  const std::string folder = RuntimeFolder(error);
  if (folder.empty()) return 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string problems;
  const int closed = WaitForEnd(AskOthersToClose(folder, problems), deadline, problems);
  if (!problems.empty()) SetError(error, problems);
  return closed;
}

int CSingleInstance::TakeOver(int timeoutMs, std::string* error) {
  SetError(error, {});
  const std::string folder = RuntimeFolder(error);
  if (folder.empty()) return 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string problems;
  // Another start holds the lock only while it listens and sends its requests: a lock not
  // had in time (a start stopped in a debugger) leaves this one to go on without it.
  int err = 0;
  const int lock = KxLockFileExclusive(folder + "/start.lock", timeoutMs, &err);
  if (lock < 0) AddProblem(problems, "the start lock " + folder + "/start.lock could not be taken: " + Errno(err));
  std::string listenError;
  if (!Listen(&listenError)) AddProblem(problems, listenError);
  const std::vector<int> closing = AskOthersToClose(folder, problems);
  KxCloseDescriptor(lock);
  const int closed = WaitForEnd(closing, deadline, problems);
  if (!problems.empty()) SetError(error, problems);
  return closed;
}

bool CSingleInstance::Listen(std::string* error) {
  if (m_listener >= 0) return true;
  const std::string folder = RuntimeFolder(error);
  if (folder.empty()) return false;
  const std::string path = folder + "/instance-" + std::to_string(KxProcessId()) + ".sock";
  int fd = -1, err = 0;
  switch (KxLocalListen(path, fd, &err)) {
    case KxListen::Listening:
      break;
    case KxListen::TooLong:
      SetError(error, "The socket path " + path + " is too long");
      return false;
    case KxListen::NoSocket:
      SetError(error, "Cannot make the instance socket: " + Errno(err));
      return false;
    case KxListen::Refused:
      SetError(error, "Cannot listen on " + path + ": " + Errno(err));
      return false;
  }
  if (!KxMakePipe(m_wake, &err)) {
    SetError(error, "Cannot make the instance socket's wake pipe: " + Errno(err));
    KxCloseDescriptor(fd);
    KxRemoveFile(path);
    return false;
  }
  m_listener = fd;
  m_socketPath = path;
  m_thread = std::thread([this] { Serve(); });
  return true;
}

void CSingleInstance::Stop() {
  if (m_listener < 0) return;
  KxWakePipe(m_wake[1]);
  if (m_thread.joinable()) m_thread.join();
  KxCloseDescriptor(m_listener);
  KxCloseDescriptor(m_wake[0]);
  KxCloseDescriptor(m_wake[1]);
  m_listener = -1;
  m_wake[0] = m_wake[1] = -1;
  KxRemoveFile(m_socketPath);
  m_socketPath.clear();
}

void CSingleInstance::Serve() {
  for (;;) {
    const int connection = KxAcceptUnlessWoken(m_listener, m_wake[0]);
    if (connection < 0) return;
    Answer(connection);
  }
}

void CSingleInstance::Answer(int connection) {
  // Another user's or another program's request is refused before it is even read.
  if (!KxPeerIsThisProgram(connection, true)) {
    KxDiagnosticAt(KxLevel::Warning, "Instance socket: a request from outside the program was refused\n");
    KxWriteAll(connection, kRefused);
    KxCloseDescriptor(connection);
    return;
  }
  const std::string request = KxReadLine(connection, kRequestTimeoutMs);
  const size_t prefix = sizeof kCloseRequest - 1;
  if (request.compare(0, prefix, kCloseRequest) != 0 || request.size() < prefix + 2 || request.back() != '\n' ||
      request.find_first_not_of("0123456789", prefix) != request.size() - 1) {
    KxWriteAll(connection, kRefused);
    KxCloseDescriptor(connection);
    return;
  }
  // Of two starts the one made later stays, whichever reached the start lock first.
  const unsigned long long requester = std::strtoull(request.c_str() + prefix, nullptr, 10);
  if (requester != 0 && m_startTicks != 0 && requester < m_startTicks) {
    KxWriteAll(connection, kNewer);
    KxCloseDescriptor(connection);
    return;
  }
  KxWriteAll(connection, kClosing);
  // Set before the handler looks for windows: a start that has none yet sees it instead.
  m_closeRequested = true;
  std::function<void()> onClose;
  {
    std::lock_guard<std::mutex> g(m_lock);
    onClose = m_onClose;
    // Left open on purpose: the requester learns of this process's end when it closes.
    m_waiting.push_back(connection);
  }
  if (onClose) onClose();
}
