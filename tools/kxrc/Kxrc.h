// kxrc: the resource script compiler of the build (a host tool).
#pragma once

#include <cstdint>
#include <vector>

namespace kxrc {

// A symbol every script knows: a number, or a text when text is not null.
struct Builtin {
  const char* name;
  int64_t value;
  const char* text;
};
const std::vector<Builtin>& Builtins();

}  // namespace kxrc
