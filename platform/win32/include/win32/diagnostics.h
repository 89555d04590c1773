// Progress and diagnostic messages of library code. They go through one hook that the
// program redirects (to its log); without a hook they go to standard error. Tests
// install a hook to capture them. Numbers are formatted in the "C" form. This is the one
// place of the libraries that writes to the process's console (standard output and
// error): dumps a caller asks for and the journal's echo go through KxConsoleWrite.
//
// Every message carries its module and a level, so that a reader of the log can tell
// where it comes from and a user can quiet what is not wanted. The module of a plain
// KxDiagnostic or KxDiagnosticAt is the library (or program) whose code called it, found
// from the calling address: "imagebank" for libimagebank.so. Messages that relay another
// library's own log (the DICOM toolkit's, the user-interface toolkit's) name that module
// with KxDiagnosticFrom.
#pragma once

#include <functional>
#include <string>

enum class KxLevel : int { Trace = 0, Info = 1, Warning = 2, Error = 3 };

// "trace", "info", "warning", "error".
const char* KxLevelName(KxLevel level);

// One message as the library wrote it (the text may hold '\r' or '\n').
struct KxDiagnosticMessage {
  KxLevel level;
  const char* module;
  const char* text;
};

// Receives the messages that pass the thresholds, one at a time.
using KxDiagnosticHook = void (*)(const KxDiagnosticMessage& message, void* context);

// Installs a hook (null: back to standard error); answers the one it replaces, and its
// context in *previousContext when asked.
KxDiagnosticHook KxSetDiagnosticHook(KxDiagnosticHook hook, void* context, void** previousContext = nullptr);

// Sends a printf-style message of level Info, of the calling library's module.
void KxDiagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same at a level of the caller's choice.
void KxDiagnosticAt(KxLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same for a named module (a relayed log).
void KxDiagnosticFrom(KxLevel level, const char* module, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The least level a module's messages need to be delivered ("" or "*": every module
// without a threshold of its own). At first every message of every module passes.
void KxSetDiagnosticThreshold(const std::string& module, KxLevel least);
// Sets thresholds from a list such as "imagebank=warning,dcmtk=error,*=info" (the
// program reads it from the KOLTOXU_LOG environment variable). Answers false, with the
// reason in *error and no threshold changed, for an unknown level or a malformed item.
bool KxConfigureDiagnostics(const std::string& spec, std::string* error);
// Forgets every threshold (tests).
void KxResetDiagnosticThresholds();

// Writes text as it stands to the process's console (standard output) and flushes it:
// the dumps of Print and Debug members and the journal's echo of its entries.
void KxConsoleWrite(const char* text);

// Runs a call that reopens the process's standard error on a file of its own (an embedded
// server's log) and gives the process its standard error back afterwards, so that its
// diagnostics and sanitizer reports still reach it; answers the call's result.
int KxKeepingStandardError(const std::function<int()>& run);
