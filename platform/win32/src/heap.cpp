// The process heap over glibc's allocator.
#include <win32/heap.h>

#include <malloc.h>

namespace {
int g_processHeap;  // its address is the process heap's handle
}  // namespace

HANDLE GetProcessHeap() { return &g_processHeap; }

SIZE_T HeapCompact(HANDLE heap, DWORD /*flags*/) {
  if (heap != GetProcessHeap()) return 0;
  malloc_trim(0);
  return mallinfo2().fordblks;
}
