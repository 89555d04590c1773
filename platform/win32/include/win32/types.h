// Integer types, handles and small structures of the Windows API with their Windows
// sizes on LP64: LONG, DWORD, UINT and BOOL stay 32 bits, WORD 16; WPARAM, LPARAM,
// LRESULT and handles are pointer-sized.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = uint8_t;
using UCHAR = uint8_t;
using CHAR = char;
using TCHAR = char;
using WORD = uint16_t;
using USHORT = uint16_t;
using SHORT = int16_t;
using DWORD = uint32_t;
using ULONG = uint32_t;
using LONG = int32_t;
using INT = int32_t;
using UINT = uint32_t;
using BOOL = int32_t;
using BOOLEAN = uint8_t;
using FLOAT = float;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using DWORD64 = uint64_t;
using INT_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using SIZE_T = size_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using HRESULT = int32_t;
using COLORREF = uint32_t;

using LPSTR = char*;
using LPCSTR = const char*;
using LPTSTR = char*;
using LPCTSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using PVOID = void*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPLONG = LONG*;

#ifndef TRUE
// BOOL is a 32-bit integer here, so a result counts as true when it is nonzero; comparing it with
// TRUE would reject a value such as 2.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef MAX_PATH
// A Linux path can be longer than 260 bytes, so copying one into a buffer of this size needs a
// length check.
#define MAX_PATH 260
#endif
#ifndef _T
#define _T(x) x
#endif
#ifndef _TEXT
#define _TEXT(x) x
#endif

// Opaque handles: distinct pointer types, as with STRICT handles.
#define KX_DECLARE_HANDLE(name) struct name##__ { int unused; }; using name = name##__*
// Each handle has its own struct, so passing an HDC where an HWND is wanted does not compile. They
// all convert implicitly to the void* types HANDLE and HGDIOBJ, but the way back needs a cast.
KX_DECLARE_HANDLE(HWND);
KX_DECLARE_HANDLE(HINSTANCE);
KX_DECLARE_HANDLE(HRSRC);
KX_DECLARE_HANDLE(HKEY);
KX_DECLARE_HANDLE(HDC);
KX_DECLARE_HANDLE(HMONITOR);
KX_DECLARE_HANDLE(HICON);
KX_DECLARE_HANDLE(HBITMAP);
KX_DECLARE_HANDLE(HMENU);
KX_DECLARE_HANDLE(HCURSOR);
KX_DECLARE_HANDLE(HFONT);
KX_DECLARE_HANDLE(HPEN);
KX_DECLARE_HANDLE(HBRUSH);
KX_DECLARE_HANDLE(HGDIOBJ_);
using HMODULE = HINSTANCE;
using HANDLE = void*;
using HGLOBAL = void*;
using HGDIOBJ = void*;
// The pointer with all bits set, not null, so a plain null test does not catch it.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

// Colours: COLORREF is 0x00BBGGRR.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  // Each byte is widened before its shift: RGB(0x12, 0x34, 0x56) is 0x12 | 0x3400 | 0x560000 =
  // 0x563412, from which GetRValue reads 0x12 again.
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// Bits above the low 32 are ignored by both halves. The result is unsigned: a packed -5 comes back
// as 0xFFFB (65531) and must be cast to SHORT to be -5 again.
constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(uintptr_t v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(uintptr_t v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
constexpr LONG MAKELONG(WORD lo, WORD hi) {
  // hi becomes a DWORD before the shift, since as a promoted int 0x8000 << 16 would overflow.
  // MAKELONG(2, 0x8000) is 0x80000002, a negative LONG.
  return static_cast<LONG>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}

struct POINT { LONG x; LONG y; };
struct SIZE { LONG cx; LONG cy; };
struct RECT { LONG left; LONG top; LONG right; LONG bottom; };
using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(BOOL) == 4 && sizeof(WORD) == 2);
// Pointers travel through message parameters, so a narrower WPARAM or LPARAM would cut them.
static_assert(sizeof(WPARAM) == sizeof(void*) && sizeof(LPARAM) == sizeof(void*));
