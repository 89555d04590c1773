// Process environment in the system's code page (ISO-8859-15 inside, UTF-8 outside).
#pragma once

#include <win32/types.h>

#ifndef ERROR_ENVVAR_NOT_FOUND
#define ERROR_ENVVAR_NOT_FOUND 203L
#endif

// The value's length, or the size needed (terminator included) when the buffer is too
// small; 0 with ERROR_ENVVAR_NOT_FOUND when the variable is not set.
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
// A null value removes the variable.
BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value);
// Replaces every %NAME% of a set variable by its value; unknown references stay as
// written. Answers the size of the result with its terminator (the size needed when the
// buffer is too small, nothing then written).
DWORD ExpandEnvironmentStringsA(LPCSTR source, LPSTR destination, DWORD size);

#define GetEnvironmentVariable GetEnvironmentVariableA
#define SetEnvironmentVariable SetEnvironmentVariableA
#define ExpandEnvironmentStrings ExpandEnvironmentStringsA
