/*
 * Maps handle values to shared kernel objects in one table guarded by a mutex. A handle is a key
 * and not an address, and a lookup returns a shared owner, so an object released on one thread
 * lives on while another still uses it.
 */
#include <win32/errors.h>
#include <win32/handles.h>

#include <mutex>
#include <unordered_map>

namespace {
struct Table {
  std::mutex mutex;
  std::unordered_map<uintptr_t, std::shared_ptr<KxKernelObject>> objects;
  uintptr_t next = 0x1000;
};
Table& table() {
  static Table* t = new Table;  // lives to the end of the process, past static destructors
  return *t;
}
}  // namespace

HANDLE KxRegisterHandle(std::shared_ptr<KxKernelObject> object) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  // Values run 0x1000, 0x1004, 0x1008 and are not handed out again after a release, so an old
  // handle does not reach a newer object.
  uintptr_t value = t.next;
  t.next += 4;
  t.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KxKernelObject> KxLookupHandle(HANDLE handle) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
  if (it == t.objects.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second;
}

bool KxReleaseHandleIf(HANDLE handle, bool (*accept)(KxKernelObject&)) {
  std::shared_ptr<KxKernelObject> victim;  // destroyed outside the lock
  Table& t = table();
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    // accept runs with the table locked and must not call back into these functions, since the
    // mutex is not recursive.
    if (it == t.objects.end() || !accept(*it->second)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    victim = std::move(it->second);
    t.objects.erase(it);
  }
  return true;
}

BOOL CloseHandle(HANDLE handle) {
  return KxReleaseHandleIf(handle, [](KxKernelObject&) { return true; }) ? TRUE : FALSE;
}
