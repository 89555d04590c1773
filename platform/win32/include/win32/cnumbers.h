// Numbers as text whatever the process locale: formatting and parsing follow the "C"
// rules ('.' as the decimal point), even after the user interface has set a locale with
// a decimal comma. Every number the system writes to or reads from text goes through
// these (or std::to_chars/std::from_chars).
#pragma once

#include <cstdarg>
#include <string>

// printf-style formatting under the "C" locale.
std::string KxFormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string KxVFormatC(const char* format, va_list args);
// snprintf under the "C" locale (same answer as snprintf).
int KxSnprintfC(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// printf to standard output under the "C" locale (debug dumps).
int KxPrintfC(const char* format, ...) __attribute__((format(printf, 1, 2)));
// sscanf under the "C" locale (same answer as sscanf).
int KxScanC(const char* text, const char* format, ...) __attribute__((format(scanf, 2, 3)));
// strtod and atof under the "C" locale.
double KxStrtodC(const char* text, char** end);
double KxAtofC(const char* text);

// Runs the calling thread under the "C" locale for the scope's lifetime, for code that
// prints numbers through the C library directly.
class KxCLocaleScope {
 public:
  KxCLocaleScope();
  ~KxCLocaleScope();
  KxCLocaleScope(const KxCLocaleScope&) = delete;
  KxCLocaleScope& operator=(const KxCLocaleScope&) = delete;

 private:
  void* m_previous;
};
