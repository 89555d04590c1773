// The process heap: giving back to the system what the heap holds free.
#pragma once

#include <win32/types.h>

// The process's heap (the C library's allocator; there is only one).
HANDLE GetProcessHeap();

// Returns to the system the free memory the heap holds (the allocator's free pages at the
// top of its arenas and inside them), as a large subsystem's end leaves much of it: a closed
// workspace's volume views, rasters and tables were freed but stayed resident. `flags` is
// not used. Returns the bytes of the heap's free blocks afterwards (their pages given back
// to the system, the blocks still the heap's to reuse); 0 for any handle but
// GetProcessHeap().
SIZE_T HeapCompact(HANDLE heap, DWORD flags);
