/*
 * Wraps the C library's local time conversion, locale-independent time formatting and system
 * identification.
 */
#include <win32/systime.h>

#include <locale.h>
#include <sys/utsname.h>

bool KxLocalTime(std::time_t t, std::tm& out) { return localtime_r(&t, &out) != nullptr; }

std::string KxFormatTimeC(const char* format, const std::tm& when) {
  if (format == nullptr) return std::string();
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  char buf[256];
  // strftime_l answers 0 when the text does not fit the buffer, so too long a result comes back
  // empty.
  const size_t n = strftime_l(buf, sizeof buf, format, &when, c);
  return std::string(buf, n);
}

bool KxOperatingSystem(std::string& name, std::string& release) {
  struct utsname u {};
  if (uname(&u) != 0) return false;
  name = u.sysname;
  release = u.release;
  return true;
}
