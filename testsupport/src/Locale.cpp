#include <testsupport/Locale.h>

#include <clocale>
#include <string>

namespace kxtest {
namespace {

// Test programs take their locale from the environment, as the program does when its
// user interface starts: LC_ALL=fr_FR.UTF-8 runs the whole program under French rules.
struct LocaleFromEnvironment {
  LocaleFromEnvironment() { std::setlocale(LC_ALL, ""); }
} const g_localeFromEnvironment;

}  // namespace

FrenchLocale::FrenchLocale() {
  const char* old = std::setlocale(LC_ALL, nullptr);
  m_previous = old ? old : "C";
  for (const char* name : {"fr_FR.UTF-8", "fr_FR.utf8"})
    if (std::setlocale(LC_ALL, name)) {
      m_active = true;
      return;
    }
}

FrenchLocale::~FrenchLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }

}  // namespace kxtest
