// The French locale for the tests of text and numbers: a decimal comma, as Qt sets it
// from the environment at start-up. scripts/install-deps.sh generates fr_FR.UTF-8.
#pragma once

#include <string>

namespace kxtest {

// Switches the whole process to fr_FR.UTF-8 for its lifetime; Active() is false when the
// system lacks the locale (the test then fails: the set-up script provides it).
class FrenchLocale {
 public:
  FrenchLocale();
  ~FrenchLocale();
  FrenchLocale(const FrenchLocale&) = delete;
  FrenchLocale& operator=(const FrenchLocale&) = delete;
  bool Active() const { return m_active; }

 private:
  std::string m_previous;
  bool m_active = false;
};

}  // namespace kxtest

// Fails the current test when the French locale cannot be set.
#define KX_FRENCH_LOCALE(var)                                                                     \
  ::kxtest::FrenchLocale var;                                                                     \
  ASSERT_TRUE(var.Active()) << "fr_FR.UTF-8 is missing: run scripts/install-deps.sh to generate it"
