// New UIDs under a prefix for the documents and images the library writes, from the
// system's UID generator (<win32/uids.h>), which looks up no host name; under a prefix too
// long for its number (the default site root has 44 characters), one component of random
// digits filling the room left within 64 characters.
#pragma once

#include <string>

namespace ibdcm {
// Empty when the prefix is no UID or leaves room for fewer than 6 digits.
std::string NewUniqueUID(const std::string& prefix);
}  // namespace ibdcm
