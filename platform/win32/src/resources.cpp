/*
 * Keeps an in-process table of named modules, each mapping a (type, name) pair to a block of
 * bytes, and answers the Win32 resource calls from it. Register fills the table, and FindResourceA
 * returns the address of the matching entry as an HRSRC. LoadResource passes that same pointer on
 * as an HGLOBAL, from which LockResource reads the data pointer, while SizeofResource reads the
 * size from the HRSRC. One mutex covers registration and lookup; the calls after the lookup read
 * the entry without it.
 */
#include <win32/errors.h>
#include <win32/resources.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A resource key part: a number, or an upper-cased text (names and types are matched
// without regard to letter case, and "#123" means the number 123).
struct Key {
  bool numeric = false;
  unsigned number = 0;
  std::string text;
  bool operator<(const Key& o) const {
    if (numeric != o.numeric) return numeric < o.numeric;
    return numeric ? number < o.number : text < o.text;
  }
};

Key KeyFromText(const std::string& s) {
  Key k;
  std::string digits = (!s.empty() && s[0] == '#') ? s.substr(1) : s;
  bool allDigits = !digits.empty();
  for (char c : digits) allDigits = allDigits && std::isdigit(static_cast<unsigned char>(c));
  // One to five digits make a number with or without the '#', so "#123" and "123" give equal keys.
  // "123456" is too long and stays text.
  if (allDigits && digits.size() <= 5) {
    k.numeric = true;
    k.number = static_cast<unsigned>(std::strtoul(digits.c_str(), nullptr, 10));
    return k;
  }
  for (char c : s) k.text.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return k;
}

Key KeyFromArg(LPCSTR p) {
  // A small integer passed as a pointer has to be caught here, since KeyFromText would read it as
  // a string address.
  if (IS_INTRESOURCE(p)) {
    Key k;
    k.numeric = true;
    k.number = static_cast<unsigned>(reinterpret_cast<uintptr_t>(p));
    return k;
  }
  return KeyFromText(p);
}

struct Resource {
  const unsigned char* data;
  unsigned long size;
};

struct Module {
  std::string name;
  std::map<std::pair<Key, Key>, std::unique_ptr<Resource>> resources;  // (type, name)
};

struct Table {
  std::mutex lock;
  std::map<std::string, std::unique_ptr<Module>> modules;
  // The caller holds the lock. A missing module is created on the spot, so the result is never
  // null.
  Module* Get(const std::string& name) {
    auto& m = modules[name];
    if (!m) {
      m = std::make_unique<Module>();
      m->name = name;
    }
    return m.get();
  }
};

Table& table() {
  static Table* t = new Table;  // lives until exit: modules register from static constructors
  return *t;
}

}  // namespace

void win32res::Register(const char* module, const char* type, const char* name, const unsigned char* data,
                        unsigned long size) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  Module* m = t.Get(module ? module : "");
  // The bytes are not copied, so they must outlive the entry. Registering the same pair again
  // destroys the old Resource, and an HRSRC found earlier for it is no longer valid.
  m->resources[{KeyFromText(type), KeyFromText(name)}] = std::make_unique<Resource>(Resource{data, size});
}

HMODULE GetModuleHandleA(LPCSTR moduleName) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  // An unknown name yields a handle to a new, empty module instead of null.
  return reinterpret_cast<HMODULE>(t.Get(moduleName ? moduleName : ""));
}

std::string GetModuleNameOf(HMODULE module) {
  return module ? reinterpret_cast<Module*>(module)->name : std::string();
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  if (!name || !type) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  Module* m = module ? reinterpret_cast<Module*>(module) : t.Get("");
  auto it = m->resources.find({KeyFromArg(type), KeyFromArg(name)});
  if (it == m->resources.end()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HRSRC>(it->second.get());
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  if (!resource) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return reinterpret_cast<HGLOBAL>(resource);
}

LPVOID LockResource(HGLOBAL loaded) {
  if (!loaded) return nullptr;
  return const_cast<unsigned char*>(reinterpret_cast<Resource*>(loaded)->data);
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
  if (!resource) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return static_cast<DWORD>(reinterpret_cast<Resource*>(resource)->size);
}

// FALSE is the Win32 success value here; the table keeps owning the entry.
BOOL FreeResource(HGLOBAL) { return FALSE; }
