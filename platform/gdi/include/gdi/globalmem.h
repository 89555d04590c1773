// Global memory blocks: movable blocks are reached through a handle and locked to get
// their address (a lock count per block); fixed blocks answer their address as the
// handle. Packed device-independent bitmaps travel in movable blocks.
#pragma once

#include <win32/types.h>

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
inline constexpr UINT GMEM_LOCKCOUNT = 0x00FF;
inline constexpr UINT GMEM_INVALID_HANDLE = 0x8000;

// A new block of `bytes` (zero-filled with GMEM_ZEROINIT); null (last error
// ERROR_NOT_ENOUGH_MEMORY) when it cannot be had.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// Resizes a block, keeping its content (new bytes zeroed with GMEM_ZEROINIT). A locked
// block may move only when GMEM_MOVEABLE is given. Answers the handle, or null.
HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags);
// The block's address, counting one more lock; null for an unknown handle.
LPVOID GlobalLock(HGLOBAL block);
// Counts one lock less; TRUE while the block stays locked (last error NO_ERROR when it
// becomes unlocked, ERROR_NOT_LOCKED when it was not locked).
BOOL GlobalUnlock(HGLOBAL block);
// Releases the block: null on success, the handle itself on failure.
HGLOBAL GlobalFree(HGLOBAL block);
// Size in bytes; 0 for an unknown handle.
SIZE_T GlobalSize(HGLOBAL block);
// Lock count in the low byte; GMEM_INVALID_HANDLE for an unknown handle.
UINT GlobalFlags(HGLOBAL block);
// The handle of a block from its address (any address inside a locked block).
HGLOBAL GlobalHandle(LPCVOID address);
