// Loading libraries by name. The system libraries that the platform provides itself
// (the ICMP library "ICMP.DLL") are found by their Windows name, with or without ".dll"
// and in any letter case. Any other name is one of the program's own libraries,
// lib<name>.so (as named, else in lower case), loaded from the program's library folder
// (where platform_win32 itself lies) and never from the current folder or a folder the
// name gives; a missing one fails with ERROR_MOD_NOT_FOUND (optional libraries are
// probed so). Handles are module handles, as GetModuleHandleA gives them; entry points
// of loaded libraries are their exported C names.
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
