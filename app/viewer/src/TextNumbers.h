// Whole numbers read from texts (the link files' values, the images' real numbers).
#pragma once

#include <cerrno>
#include <cstdlib>
#include <string>

namespace viewer {

// The decimal number at the start of the text; 0 when there is none or it is out of range.
inline long long ToNumber(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str() || errno == ERANGE) return 0;
  return value;
}

}  // namespace viewer
