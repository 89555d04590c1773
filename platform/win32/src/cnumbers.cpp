/*
 * Formats and parses text under the "C" locale, whatever locale the thread or process has set, so
 * that a decimal point stays a point. The printf and scanf style calls switch the calling thread's
 * locale through a KxCLocaleScope for their duration, while the strtod pair passes the locale
 * object directly. Both ways share the one object of CLocale().
 */
#include <win32/cnumbers.h>
#include <win32/diagnostics.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace {

// The "C" locale object, made once and kept for the whole process.
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

}  // namespace

// uselocale affects the calling thread only, so a scope must end on the thread that began it. Each
// scope keeps the locale it replaced, which lets scopes nest.
KxCLocaleScope::KxCLocaleScope() : m_previous(uselocale(CLocale())) {}
KxCLocaleScope::~KxCLocaleScope() { uselocale(static_cast<locale_t>(m_previous)); }

std::string KxVFormatC(const char* format, va_list args) {
  if (format == nullptr) return std::string();
  KxCLocaleScope c;
  va_list copy;
  // The first pass uses up the list it is given, so it works on a copy and leaves args for a
  // second pass.
  va_copy(copy, args);
  char small[256];
  const int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return std::string();
  // 255 bytes still fit beside the terminator; a text of 256 takes the second pass with a buffer
  // of 257.
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::vsnprintf(buf.data(), buf.size(), format, args);
  return std::string(buf.data(), static_cast<size_t>(n));
}

std::string KxFormatC(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = KxVFormatC(format, args);
  va_end(args);
  return s;
}

int KxSnprintfC(char* buffer, size_t size, const char* format, ...) {
  KxCLocaleScope c;
  va_list args;
  va_start(args, format);
  // The result is the length of the full text, so a value of size or more means the buffer holds a
  // shortened one.
  const int n = std::vsnprintf(buffer, size, format, args);
  va_end(args);
  return n;
}

int KxPrintfC(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = KxVFormatC(format, args);
  va_end(args);
  KxConsoleWrite(text.c_str());
  return static_cast<int>(text.size());
}

int KxScanC(const char* text, const char* format, ...) {
  if (text == nullptr || format == nullptr) return EOF;
  KxCLocaleScope c;
  va_list args;
  va_start(args, format);
  const int n = std::vsscanf(text, format, args);
  va_end(args);
  return n;
}

// text must not be null here, unlike in KxAtofC.
double KxStrtodC(const char* text, char** end) { return strtod_l(text, end, CLocale()); }

double KxAtofC(const char* text) { return text ? strtod_l(text, nullptr, CLocale()) : 0.0; }
