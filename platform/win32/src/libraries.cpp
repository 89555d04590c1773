/*
 * Serves library loading and symbol lookup from two sources: a built-in table of functions, and
 * shared objects opened with dlopen from this library's own folder. LoadLibraryA tries the
 * built-in table first, then keeps a use count per opened module in a locked map. GetProcAddress
 * and FreeLibrary turn the module handle back into its name and use that as the key to the same
 * two sources.
 */
#include <win32/errors.h>
#include <win32/icmp.h>
#include <win32/libraries.h>
#include <win32/resources.h>

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <strings.h>

#include <cstring>
#include <map>
#include <mutex>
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

// An entry here takes precedence over a library file of the same name and is not use-counted.
const Library kLibraries[] = {{"icmp", kIcmpExports, std::size(kIcmpExports)}};

const Library* Find(const std::string& moduleName) {
  for (const Library& l : kLibraries)
    if (strcasecmp(l.name, moduleName.c_str()) == 0) return &l;
  return nullptr;
}

// The system's own shared libraries loaded by name, by module name, with their use count.
struct Loaded {
  void* handle;
  int count;
};
// The mutex covers the counts as well as dlopen and dlclose, so a module cannot be closed while
// another thread is adding a use.
struct LoadedTable {
  std::mutex mutex;
  std::map<std::string, Loaded> byModule;
};
LoadedTable& loaded() {
  static LoadedTable* t = new LoadedTable;  // lives to the end of the process
  return *t;
}

// The folder of the program's own libraries: the folder this library was loaded from.
std::string LibraryFolder() {
  Dl_info info{};
  // dladdr names the file that contains the given address. Every failure here gives an empty
  // string, which LoadLibraryA reports as module not found.
  if (dladdr(reinterpret_cast<void*>(&LoadLibraryA), &info) == 0 || !info.dli_fname) return std::string();
  char resolved[PATH_MAX];
  // realpath follows symbolic links, so the folder is that of the real file, and its absolute
  // result always has a '/' to cut at.
  if (!realpath(info.dli_fname, resolved)) return std::string();
  std::string path(resolved);
  return path.substr(0, path.rfind('/'));
}

// A module name as a library file may carry it: letters, digits, '_', '-', '+'.
bool PlainName(const std::string& name) {
  // Dots and slashes are refused, so a name cannot lead out of the library folder.
  if (name.empty()) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
          c == '+'))
      return false;
  return true;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string base(name);
  // Without a separator find_last_of returns npos, and adding 1 wraps to 0, which keeps the whole
  // name. "C:\lib\Foo.DLL" becomes "Foo.DLL" and then "Foo".
  base = base.substr(base.find_last_of("\\/") + 1);
  if (base.size() > 4 && strcasecmp(base.c_str() + base.size() - 4, ".dll") == 0) base.resize(base.size() - 4);
  if (const Library* library = Find(base)) return GetModuleHandleA(library->name);
  // One of the program's own libraries, from the program's library folder only (never the
  // current folder or the loader's search path): lib<name>.so, as named or in lower case.
  const std::string folder = LibraryFolder();
  if (!PlainName(base) || folder.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  LoadedTable& t = loaded();
  std::lock_guard<std::mutex> lock(t.mutex);
  // "Foo" tries libFoo.so and then libfoo.so. The spelling that opened becomes the key, so a later
  // load in either spelling can find it and add to its count.
  for (const std::string& module : {base, Lower(base)}) {
    if (auto it = t.byModule.find(module); it != t.byModule.end()) {
      ++it->second.count;
      return GetModuleHandleA(module.c_str());
    }
    const std::string path = folder + "/lib" + module + ".so";
    if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      t.byModule.emplace(module, Loaded{handle, 1});
      return GetModuleHandleA(module.c_str());
    }
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  const std::string moduleName = module ? GetModuleNameOf(module) : std::string();
  const Library* library = module ? Find(moduleName) : nullptr;
  // name may be a small number in place of a pointer, so this test must come before anything reads
  // it as a string.
  if (library && name && !IS_INTRESOURCE(name))
    for (size_t i = 0; i < library->count; ++i)
      if (std::strcmp(library->exports[i].name, name) == 0) return library->exports[i].entry;
  if (!library && module && name && !IS_INTRESOURCE(name)) {
    LoadedTable& t = loaded();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (auto it = t.byModule.find(moduleName); it != t.byModule.end())
      if (void* entry = dlsym(it->second.handle, name)) return reinterpret_cast<FARPROC>(entry);
  }
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  const std::string moduleName = module ? GetModuleNameOf(module) : std::string();
  // Built-in modules have nothing to unload, so this succeeds without any change.
  if (module && Find(moduleName)) return TRUE;
  LoadedTable& t = loaded();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = module ? t.byModule.find(moduleName) : t.byModule.end();
  if (it == t.byModule.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // After the last use the entry goes too, so a later load opens the file afresh. Function
  // pointers taken from the module must not be called any more.
  if (--it->second.count == 0) {
    dlclose(it->second.handle);
    t.byModule.erase(it);
  }
  return TRUE;
}
