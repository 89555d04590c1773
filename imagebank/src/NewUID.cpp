// New UIDs under a prefix.
#include <imagebank/NewUID.h>

#include <mutex>
#include <random>

namespace ibdcm {

std::string NewUniqueUID(const std::string& prefix) {
  const size_t room = prefix.size() + 1 < 64 ? 64 - prefix.size() - 1 : 0;
  const size_t digits = room < 19 ? room : 19;
  if (digits < 6) return std::string();
  static std::mutex mutex;
  static std::mt19937_64 engine{std::random_device{}()};
  std::string part;
  {
    std::lock_guard<std::mutex> lock(mutex);
    // The first digit is never 0: components carry no leading zero.
    part += static_cast<char>('1' + engine() % 9);
    while (part.size() < digits) part += static_cast<char>('0' + engine() % 10);
  }
  return prefix + "." + part;
}

}  // namespace ibdcm
