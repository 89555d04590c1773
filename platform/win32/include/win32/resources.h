// Module resources: files embedded at build time (cmake kx_resources) and found by
// module, type and name or number, as FindResource/LoadResource/LockResource do.
#pragma once

#include <win32/types.h>

#include <string>

// A number stands in a resource name or type as a pointer value below 0x10000.
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE(i) MAKEINTRESOURCEA(i)
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_VERSION MAKEINTRESOURCE(16)

namespace win32res {
// Called by the generated registration code of each module before main().
void Register(const char* module, const char* type, const char* name, const unsigned char* data,
              unsigned long size);
}  // namespace win32res

// The handle of a module by its library name ("domkit", "artpack", ...); the main program
// is the module named by a null or empty name. Every name answers a handle, so resources
// of a module are found whether it registered them before or after the call.
HMODULE GetModuleHandleA(LPCSTR moduleName);
// The module's own name, or "" for the main program.
std::string GetModuleNameOf(HMODULE module);

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL loaded);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL loaded);

#define FindResource FindResourceA
#define GetModuleHandle GetModuleHandleA

// The calling library's own handle (each library is compiled with its KX_MODULE_NAME).
#ifdef KX_MODULE_NAME
#define KX_THIS_MODULE() GetModuleHandleA(KX_MODULE_NAME)
#endif
