// The shell's "open" verb: a document handed to the desktop's program for its type
// (xdg-open, looked up on PATH, started from an argument vector, never through a
// shell).
#pragma once

#include <win32/types.h>

// Results of ShellExecuteA at or below 32 are errors.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

// Opens `file` (a system path, relative to `directory` when given, else to the current
// folder) with the verb "open" (or no verb): the desktop's opener receives the file's
// absolute path as its one argument, so that no name, however it begins, reads as an
// option or an address. Returns a value above 32 once the opener has started; else
// SE_ERR_FNF (no such file), SE_ERR_PNF (no such folder), SE_ERR_ACCESSDENIED,
// SE_ERR_NOASSOC (another verb, or no opener on this system) or SE_ERR_OOM, with the last
// error set. The opener runs on its own; `parameters` (for programs, not documents) are not
// passed, and `show` is left to the opener, which places its own window.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show);

#define ShellExecute ShellExecuteA
