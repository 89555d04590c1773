#include <win32/cnumbers.h>
#include <win32/diagnostics.h>

#include <cstdio>
#include <unistd.h>
#include <mutex>
#include <string>

namespace {

struct Sink {
  std::mutex mutex;
  KxDiagnosticHook hook = nullptr;
  void* context = nullptr;
};
Sink& sink() {
  static Sink* s = new Sink;  // lives to the end of the process, for messages sent late
  return *s;
}

}  // namespace

KxDiagnosticHook KxSetDiagnosticHook(KxDiagnosticHook hook, void* context, void** previousContext) {
  Sink& s = sink();
  std::lock_guard<std::mutex> lock(s.mutex);
  KxDiagnosticHook previous = s.hook;
  if (previousContext) *previousContext = s.context;
  s.hook = hook;
  s.context = context;
  return previous;
}

void KxDiagnostic(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = KxVFormatC(format, args);
  va_end(args);
  Sink& s = sink();
  // Messages are delivered one at a time, in the order they were sent.
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.hook) {
    s.hook(text.c_str(), s.context);
  } else {
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
  }
}

void KxConsoleWrite(const char* text) {
  if (text == nullptr) return;
  std::fputs(text, stdout);
  std::fflush(stdout);
}

int KxKeepingStandardError(const std::function<int()>& run) {
  const int own = ::dup(STDERR_FILENO);
  const int result = run();
  if (own >= 0) {
    std::fflush(stderr);
    ::dup2(own, STDERR_FILENO);
    ::close(own);
  }
  return result;
}
