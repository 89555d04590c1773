// Loading libraries by name. The system libraries that the platform provides itself
// (the ICMP library "ICMP.DLL") are found by their Windows name, with or without ".dll"
// and in any letter case; every other name is not found (ERROR_MOD_NOT_FOUND). Their
// handles are module handles, as GetModuleHandleA gives them.
#pragma once

#include <win32/types.h>

using FARPROC = void (*)();

HMODULE LoadLibraryA(LPCSTR name);
// The entry point of that name; null (ERROR_PROC_NOT_FOUND) when the library has none.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
#define LoadLibrary LoadLibraryA

#ifndef ERROR_PROC_NOT_FOUND
#define ERROR_PROC_NOT_FOUND 127L
#endif
