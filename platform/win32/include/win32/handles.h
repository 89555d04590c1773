// Kernel-object handles: every HANDLE the platform hands out (files, searches, and the
// other kernel objects) is an entry of one process-wide table, so a stale or foreign
// value is refused with ERROR_INVALID_HANDLE instead of being dereferenced. Values are
// never reused within a process.
#pragma once

#include <win32/types.h>

#include <memory>

// Base of the objects behind handles; the destructor releases what the object holds.
class KxKernelObject {
 public:
  virtual ~KxKernelObject() = default;
};

// Enters an object in the table and answers its new handle.
HANDLE KxRegisterHandle(std::shared_ptr<KxKernelObject> object);
// The object of a handle, or null (last error ERROR_INVALID_HANDLE) when the handle is
// not in the table.
std::shared_ptr<KxKernelObject> KxLookupHandle(HANDLE handle);
template <class T>
std::shared_ptr<T> KxLookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(KxLookupHandle(handle));
}
// Removes a handle from the table without going through CloseHandle (FindClose and the
// like); false when the handle is not in the table or not of type T.
template <class T>
bool KxReleaseHandleAs(HANDLE handle);
bool KxReleaseHandleIf(HANDLE handle, bool (*accept)(KxKernelObject&));

// Removes the handle; the object is destroyed when no operation still uses it.
BOOL CloseHandle(HANDLE handle);

template <class T>
bool KxReleaseHandleAs(HANDLE handle) {
  return KxReleaseHandleIf(handle, [](KxKernelObject& o) { return dynamic_cast<T*>(&o) != nullptr; });
}
