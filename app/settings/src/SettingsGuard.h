// Shared by the settings operations: statements run with their failure shown, and integer
// columns read with a fallback.
#pragma once

#include <settings/DbAccess.h>

#include <optional>
#include <string>

namespace settings {

// Runs an operation of statements and answers its result; a failed statement is shown
// (ReportDbError) and the operation answers false.
template <class F>
bool Guarded(F f) {
  try {
    return f();
  } catch (const nVARNBaseEmbedded::CQueryException& e) {
    ReportDbError(e);
    return false;
  }
}

// An integer column from its leading digits, or the fallback when the column is null.
inline int IntOr(const std::optional<std::string>& value, int fallback) {
  return value ? LeadingInt(value) : fallback;
}

}  // namespace settings
