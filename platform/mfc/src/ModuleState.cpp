/*
 * Holds the process-wide module state: instance handle, resource handle and program name. The
 * first access builds it, with the program's own module for both handles and a name taken from the
 * path of the executable. The accessors for the resource handle and the name share one lock.
 */
#include <mfc/ModuleState.h>

#include <win32/resources.h>

#include <unistd.h>

#include <deque>
#include <mutex>
#include <string>

namespace {

struct State {
  std::mutex lock;
  std::deque<std::string> names;  // every name set stays valid for callers that hold it
  AFX_MODULE_STATE state{};
};

std::string ProgramName() {
  char buffer[4096];
  // readlink does not terminate the buffer, so the string below is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "program";
  std::string path(buffer, static_cast<size_t>(n));
  std::string name = path.substr(path.find_last_of('/') + 1);
  const size_t dot = name.find_last_of('.');
  // A dot in first place is part of the name and is not treated as the start of an extension.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

State& state() {
  static State* s = [] {
    auto* st = new State;  // lives until exit
    st->names.push_back(ProgramName());
    st->state.m_hCurrentInstanceHandle = GetModuleHandleA(nullptr);
    st->state.m_hCurrentResourceHandle = st->state.m_hCurrentInstanceHandle;
    st->state.m_lpszCurrentAppName = st->names.back().c_str();
    return st;
  }();
  return *s;
}

}  // namespace

AFX_MODULE_STATE* AfxGetModuleState() { return &state().state; }

HINSTANCE AfxGetInstanceHandle() { return state().state.m_hCurrentInstanceHandle; }

HINSTANCE AfxGetResourceHandle() {
  State& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.state.m_hCurrentResourceHandle;
}

void AfxSetResourceHandle(HINSTANCE resources) {
  State& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.state.m_hCurrentResourceHandle = resources;
}

LPCSTR AfxGetAppName() {
  State& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.state.m_lpszCurrentAppName;
}

void AfxSetAppName(LPCSTR name) {
  State& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  // Appending to a deque does not move its elements, so pointers returned earlier by AfxGetAppName
  // still hold.
  s.names.emplace_back(name ? name : "");
  s.state.m_lpszCurrentAppName = s.names.back().c_str();
}

int AfxMessageBox(LPCSTR text, UINT type, UINT) { return MessageBoxA(nullptr, text, AfxGetAppName(), type); }
