// Global memory blocks in one process-wide table keyed by handle. Movable blocks get
// handles that are not addresses (so a handle is never mistaken for the memory); fixed
// blocks are keyed by their address, which is their handle.
#include <gdi/globalmem.h>
#include <win32/errors.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace {

constexpr DWORD kErrorNotLocked = 158;

struct Block {
  unsigned char* data = nullptr;
  SIZE_T size = 0;
  UINT flags = 0;
  unsigned lockCount = 0;
};

struct Table {
  std::mutex mutex;
  std::map<uintptr_t, Block> blocks;
  uintptr_t nextMovable = 0x4;  // movable handles: small multiples of 4, never addresses
};

// The table is never destroyed: blocks are freed by objects of static storage (the
// application object frees its printer's blocks in its destructor) whose destruction may
// come after that of any function-local static, so the table outlives them all.
Table& TheTable() {
  static Table* const table = new Table;
  return *table;
}

unsigned char* Allocate(SIZE_T bytes, bool zero) {
  // At least one byte, so every block has a distinct address.
  void* p = zero ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
  return static_cast<unsigned char*>(p);
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  unsigned char* data = Allocate(bytes, (flags & GMEM_ZEROINIT) != 0);
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  uintptr_t key;
  if (flags & GMEM_MOVEABLE) {
    key = t.nextMovable;
    t.nextMovable += 4;
  } else {
    key = reinterpret_cast<uintptr_t>(data);
  }
  t.blocks[key] = Block{data, bytes, flags, 0};
  return reinterpret_cast<HGLOBAL>(key);
}

HGLOBAL GlobalReAlloc(HGLOBAL handle, SIZE_T bytes, UINT flags) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.blocks.find(reinterpret_cast<uintptr_t>(handle));
  if (it == t.blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  Block& b = it->second;
  const bool movable = (b.flags & GMEM_MOVEABLE) != 0;
  // A fixed block moves only when allowed; a locked movable block likewise.
  if ((!movable || b.lockCount > 0) && !(flags & GMEM_MOVEABLE) && bytes > b.size) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  unsigned char* data = Allocate(bytes, false);
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::memcpy(data, b.data, b.size < bytes ? b.size : bytes);
  if (bytes > b.size && (flags & GMEM_ZEROINIT)) std::memset(data + b.size, 0, bytes - b.size);
  std::free(b.data);
  Block moved{data, bytes, b.flags, b.lockCount};
  if (movable) {
    b = moved;
    return handle;
  }
  t.blocks.erase(it);
  t.blocks[reinterpret_cast<uintptr_t>(data)] = moved;
  return reinterpret_cast<HGLOBAL>(data);
}

LPVOID GlobalLock(HGLOBAL handle) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.blocks.find(reinterpret_cast<uintptr_t>(handle));
  if (it == t.blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (it->second.flags & GMEM_MOVEABLE) ++it->second.lockCount;
  return it->second.data;
}

BOOL GlobalUnlock(HGLOBAL handle) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.blocks.find(reinterpret_cast<uintptr_t>(handle));
  if (it == t.blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Block& b = it->second;
  if (!(b.flags & GMEM_MOVEABLE)) return TRUE;  // fixed blocks are always locked
  if (b.lockCount == 0) {
    SetLastError(kErrorNotLocked);
    return FALSE;
  }
  if (--b.lockCount == 0) {
    SetLastError(ERROR_SUCCESS);
    return FALSE;
  }
  return TRUE;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
  if (!handle) return nullptr;
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.blocks.find(reinterpret_cast<uintptr_t>(handle));
  if (it == t.blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return handle;
  }
  std::free(it->second.data);
  t.blocks.erase(it);
  return nullptr;
}

SIZE_T GlobalSize(HGLOBAL handle) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.blocks.find(reinterpret_cast<uintptr_t>(handle));
  if (it == t.blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return it->second.size;
}

UINT GlobalFlags(HGLOBAL handle) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.blocks.find(reinterpret_cast<uintptr_t>(handle));
  if (it == t.blocks.end()) return GMEM_INVALID_HANDLE;
  return it->second.lockCount & GMEM_LOCKCOUNT;
}

HGLOBAL GlobalHandle(LPCVOID address) {
  const auto* p = static_cast<const unsigned char*>(address);
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  for (const auto& [key, b] : t.blocks) {
    if (p >= b.data && p < b.data + (b.size ? b.size : 1)) return reinterpret_cast<HGLOBAL>(key);
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}
