// New UIDs under a prefix for the documents and images the library writes, from the
// system's UID generator (<win32/uids.h>), which looks up no host name.
#pragma once

#include <string>

namespace ibdcm {
// Empty when the prefix is no UID or leaves room for fewer than 6 digits.
std::string NewUniqueUID(const std::string& prefix);
}  // namespace ibdcm
