#include <win32/errors.h>
#include <win32/icmp.h>
#include <win32/libraries.h>
#include <win32/resources.h>

#include <strings.h>

#include <cstring>
#include <string>

#ifndef ERROR_MOD_NOT_FOUND
#define ERROR_MOD_NOT_FOUND 126L
#endif

namespace {

struct Export {
  const char* name;
  FARPROC entry;
};

struct Library {
  const char* name;  // module name, lower case, without ".dll"
  const Export* exports;
  size_t count;
};

const Export kIcmpExports[] = {
    {"IcmpCreateFile", reinterpret_cast<FARPROC>(&IcmpCreateFile)},
    {"IcmpCloseHandle", reinterpret_cast<FARPROC>(&IcmpCloseHandle)},
    {"IcmpSendEcho", reinterpret_cast<FARPROC>(&IcmpSendEcho)},
};

const Library kLibraries[] = {{"icmp", kIcmpExports, std::size(kIcmpExports)}};

const Library* Find(const std::string& moduleName) {
  for (const Library& l : kLibraries)
    if (strcasecmp(l.name, moduleName.c_str()) == 0) return &l;
  return nullptr;
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string base(name);
  base = base.substr(base.find_last_of("\\/") + 1);
  if (base.size() > 4 && strcasecmp(base.c_str() + base.size() - 4, ".dll") == 0) base.resize(base.size() - 4);
  const Library* library = Find(base);
  if (!library) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return GetModuleHandleA(library->name);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  const Library* library = module ? Find(GetModuleNameOf(module)) : nullptr;
  if (library && name && !IS_INTRESOURCE(name))
    for (size_t i = 0; i < library->count; ++i)
      if (std::strcmp(library->exports[i].name, name) == 0) return library->exports[i].entry;
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  if (!module || !Find(GetModuleNameOf(module))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
