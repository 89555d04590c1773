// New UIDs under a prefix for the documents and images the library writes: the prefix, then
// one component of random digits filling the room left within 64 characters (at most 19
// digits, from the system's random source), so that UIDs made one after the other differ
// whatever the length of the site root.
#pragma once

#include <string>

namespace ibdcm {
// Empty when the prefix leaves room for fewer than 6 digits.
std::string NewUniqueUID(const std::string& prefix);
}  // namespace ibdcm
