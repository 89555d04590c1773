#include <win32/codepage.h>
#include <win32/environment.h>
#include <win32/errors.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {
std::mutex g_envMutex;  // getenv/setenv/unsetenv of this layer, one at a time

bool Lookup(const std::string& name, std::string& value) {
  std::lock_guard<std::mutex> lock(g_envMutex);
  const char* v = std::getenv(KxLatin9ToUtf8(name).c_str());
  if (v == nullptr) return false;
  std::string latin9;
  // A value the code page cannot hold is passed on byte for byte.
  value = KxUtf8ToLatin9(v, latin9) ? latin9 : std::string(v);
  return true;
}
}  // namespace

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
  std::string value;
  if (name == nullptr || !Lookup(name, value)) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  if (buffer == nullptr || size <= value.size()) return static_cast<DWORD>(value.size() + 1);
  std::memcpy(buffer, value.c_str(), value.size() + 1);
  return static_cast<DWORD>(value.size());
}

BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value) {
  if (name == nullptr || *name == '\0' || std::strchr(name, '=') != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(g_envMutex);
  const std::string n = KxLatin9ToUtf8(name);
  int rc = value ? ::setenv(n.c_str(), KxLatin9ToUtf8(value).c_str(), 1) : ::unsetenv(n.c_str());
  if (rc != 0) {
    SetLastError(Win32ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

DWORD ExpandEnvironmentStringsA(LPCSTR source, LPSTR destination, DWORD size) {
  if (source == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::string in(source);
  std::string out;
  size_t i = 0;
  while (i < in.size()) {
    size_t open = in.find('%', i);
    if (open == std::string::npos) {
      out.append(in, i, std::string::npos);
      break;
    }
    out.append(in, i, open - i);
    size_t close = in.find('%', open + 1);
    if (close == std::string::npos) {
      out.append(in, open, std::string::npos);
      break;
    }
    std::string value;
    if (close > open + 1 && Lookup(in.substr(open + 1, close - open - 1), value)) {
      out += value;
      i = close + 1;
    } else {
      // Not a known variable: the text stays and the search goes on from the second '%'.
      out.append(in, open, close - open);
      i = close;
    }
  }
  const DWORD needed = static_cast<DWORD>(out.size() + 1);
  if (destination == nullptr || size < needed) return needed;
  std::memcpy(destination, out.c_str(), out.size() + 1);
  return needed;
}
