/*
 * Sends diagnostic messages to an installed hook, or to standard error when there is none. The
 * KxDiagnostic entry points pass through Deliver, which names the module, compares the level with
 * the thresholds, and only then formats and hands over the text. Hook, thresholds and the cache of
 * module names share one Sink, and its mutex is held for the whole delivery. The console and
 * standard error helpers at the end do not use the Sink.
 */
#include <win32/cnumbers.h>
#include <win32/diagnostics.h>

#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

// The mutex guards all the other members; take it before reading or changing any of them.
struct Sink {
  std::mutex mutex;
  KxDiagnosticHook hook = nullptr;
  void* context = nullptr;
  // Module names by the load address of the object that holds the calling code.
  std::map<const void*, std::string> modules;
  // Thresholds by module; "*" for the others; `any` once some threshold exists.
  std::map<std::string, KxLevel> thresholds;
  bool any = false;
};
Sink& sink() {
  static Sink* s = new Sink;  // lives to the end of the process, for messages sent late
  return *s;
}

// "libimagebank.so.1" -> "imagebank"; "/x/bin/KOLTOXU" -> "KOLTOXU".
std::string ModuleOfFile(const char* path) {
  std::string name = path ? path : "";
  // The directory goes first, so a ".so" in a directory name cannot cut the file name short.
  const size_t slash = name.rfind('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t so = name.find(".so");
  if (so != std::string::npos) name.erase(so);
  // A file named just "lib" keeps its name instead of becoming empty.
  if (name.compare(0, 3, "lib") == 0 && name.size() > 3) name.erase(0, 3);
  return name.empty() ? std::string("program") : name;
}

// Under the sink's lock.
const std::string& ModuleOfAddress(Sink& s, const void* address) {
  // A null address or a failed look-up leaves base null; these cases share one cache entry, named
  // "program".
  Dl_info info{};
  const void* base = nullptr;
  const char* file = nullptr;
  if (address && ::dladdr(address, &info) != 0) {
    base = info.dli_fbase;
    file = info.dli_fname;
  }
  auto found = s.modules.find(base);
  if (found != s.modules.end()) return found->second;
  return s.modules.emplace(base, ModuleOfFile(file)).first->second;
}

// A module's own threshold wins over "*"; with neither, the message passes. With "*" at warning
// and "imagebank" at trace, a trace message from imagebank passes while an info message from
// another module is dropped. The comparison relies on the values of KxLevel rising with severity.
bool Passes(Sink& s, KxLevel level, const std::string& module) {
  if (!s.any) return true;
  auto own = s.thresholds.find(module);
  if (own == s.thresholds.end()) own = s.thresholds.find("*");
  return own == s.thresholds.end() || static_cast<int>(level) >= static_cast<int>(own->second);
}

void Deliver(KxLevel level, const char* module, const void* caller, const char* format, va_list args) {
  Sink& s = sink();
  std::unique_lock<std::mutex> lock(s.mutex);
  const std::string name = module ? std::string(module) : ModuleOfAddress(s, caller);
  // Checked before formatting, so a dropped message costs no formatting.
  if (!Passes(s, level, name)) return;
  const std::string text = KxVFormatC(format, args);
  // Messages are delivered one at a time, in the order they were sent.
  if (s.hook) {
    const KxDiagnosticMessage message{level, name.c_str(), text.c_str()};
    // The hook runs with the mutex held, so it must not send diagnostics or change the hook or
    // thresholds itself: the mutex is not recursive. The message points into local strings, so a
    // hook that keeps the texts must copy them.
    s.hook(message, s.context);
  } else {
    // The text goes out as it is, without level, module name or added line end.
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
  }
}

// Words must match exactly, in lower case; *level is untouched when none does.
bool ParseLevel(const std::string& word, KxLevel* level) {
  static const struct { const char* name; KxLevel level; } kLevels[] = {
      {"trace", KxLevel::Trace}, {"info", KxLevel::Info}, {"warning", KxLevel::Warning}, {"error", KxLevel::Error}};
  for (const auto& l : kLevels)
    if (word == l.name) {
      *level = l.level;
      return true;
    }
  return false;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

// These words are the ones ParseLevel reads, so the two lists must change together.
const char* KxLevelName(KxLevel level) {
  switch (level) {
    case KxLevel::Trace: return "trace";
    case KxLevel::Info: return "info";
    case KxLevel::Warning: return "warning";
    case KxLevel::Error: return "error";
  }
  return "info";
}

// Returns the old hook and its context so that the caller can put them back. Because Deliver holds
// the same mutex while a hook runs, the old hook is no longer running once this returns. A null
// hook brings back standard error.
KxDiagnosticHook KxSetDiagnosticHook(KxDiagnosticHook hook, void* context, void** previousContext) {
  Sink& s = sink();
  std::lock_guard<std::mutex> lock(s.mutex);
  KxDiagnosticHook previous = s.hook;
  if (previousContext) *previousContext = s.context;
  s.hook = hook;
  s.context = context;
  return previous;
}

// The calling address names the module: these entry points must stay real calls.
__attribute__((noinline)) void KxDiagnostic(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The return address is taken here, not in Deliver, where it would point into this library's own
  // code instead of the sender's.
  Deliver(KxLevel::Info, nullptr, __builtin_extract_return_addr(__builtin_return_address(0)), format, args);
  va_end(args);
}

__attribute__((noinline)) void KxDiagnosticAt(KxLevel level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Deliver(level, nullptr, __builtin_extract_return_addr(__builtin_return_address(0)), format, args);
  va_end(args);
}

void KxDiagnosticFrom(KxLevel level, const char* module, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // A null or empty name becomes "program", so the address look-up is never reached and a null
  // caller will do.
  Deliver(level, module && *module ? module : "program", nullptr, format, args);
  va_end(args);
}

void KxSetDiagnosticThreshold(const std::string& module, KxLevel least) {
  Sink& s = sink();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.thresholds[module.empty() ? std::string("*") : module] = least;
  s.any = true;
}

// Reads settings such as "warning, imagebank=trace": an item without "=" sets the threshold for
// "*". The whole text is parsed before anything is applied, so a bad item changes nothing. When a
// module is repeated the last level wins, and thresholds of modules not named stay.
bool KxConfigureDiagnostics(const std::string& spec, std::string* error) {
  std::map<std::string, KxLevel> parsed;
  size_t start = 0;
  while (start <= spec.size()) {
    const size_t comma = spec.find(',', start);
    const std::string item = Trimmed(spec.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    // Going past size() after the last item ends the loop; an empty spec yields one empty item,
    // which is skipped, and succeeds.
    start = comma == std::string::npos ? spec.size() + 1 : comma + 1;
    if (item.empty()) continue;
    const size_t equal = item.find('=');
    const std::string module = equal == std::string::npos ? std::string("*") : Trimmed(item.substr(0, equal));
    const std::string word = Trimmed(equal == std::string::npos ? item : item.substr(equal + 1));
    KxLevel level = KxLevel::Info;
    if (module.empty() || !ParseLevel(word, &level)) {
      if (error)
        *error = "diagnostics setting \"" + item + "\" is not module=level with a level of trace, info, warning or error";
      return false;
    }
    parsed[module] = level;
  }
  for (const auto& [module, level] : parsed) KxSetDiagnosticThreshold(module, level);
  return true;
}

// Without thresholds every message passes again; hook and cached module names stay.
void KxResetDiagnosticThresholds() {
  Sink& s = sink();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.thresholds.clear();
  s.any = false;
}

void KxConsoleWrite(const char* text) {
  if (text == nullptr) return;
  std::fputs(text, stdout);
  std::fflush(stdout);
}

int KxKeepingStandardError(const std::function<int()>& run) {
  // Keeps a second descriptor for the current standard error, so that run may redirect descriptor
  // 2. If dup fails, run is still called but nothing is put back.
  const int own = ::dup(STDERR_FILENO);
  const int result = run();
  if (own >= 0) {
    // Flushed before descriptor 2 is put back, so text still buffered from run goes where run had
    // pointed it.
    std::fflush(stderr);
    ::dup2(own, STDERR_FILENO);
    ::close(own);
  }
  return result;
}
