// Progress and diagnostic messages of library code. They go through one hook that the
// program redirects (to its journal); without a hook they go to standard error. Tests
// install a hook to capture them. Numbers are formatted in the "C" form. This is the one
// place of the libraries that writes to the process's console (standard output and
// error): dumps a caller asks for and the journal's echo go through KxConsoleWrite.
#pragma once

#include <functional>

// Receives one message as the library wrote it (it may hold '\r' or '\n').
using KxDiagnosticHook = void (*)(const char* text, void* context);

// Installs a hook (null: back to standard error); answers the one it replaces, and its
// context in *previousContext when asked.
KxDiagnosticHook KxSetDiagnosticHook(KxDiagnosticHook hook, void* context, void** previousContext = nullptr);
// Sends a printf-style message to the hook.
void KxDiagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes text as it stands to the process's console (standard output) and flushes it:
// the dumps of Print and Debug members and the journal's echo of its entries.
void KxConsoleWrite(const char* text);

// Runs a call that reopens the process's standard error on a file of its own (an embedded
// server's log) and gives the process its standard error back afterwards, so that its
// diagnostics and sanitizer reports still reach it; answers the call's result.
int KxKeepingStandardError(const std::function<int()>& run);
