#include <win32/uids.h>

#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

using u128 = unsigned __int128;

constexpr int kCounterBits = 32;
constexpr int kPidBits = 22;      // Linux process ids stay below 2^22
constexpr int kSecondBits = 30;   // seconds since 2024-01-01: 34 years
constexpr int kFixedBits = kCounterBits + kPidBits + kSecondBits;  // 84
constexpr int kNodeBits = 32;
constexpr std::int64_t kEpoch = 1704067200;  // 2024-01-01 00:00:00 UTC

// FNV-1a over the machine id's text.
uint32_t HashNode(const std::string& text) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return static_cast<uint32_t>(h ^ (h >> 32));
}

uint32_t MachineNode() {
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream in(path);
    std::string id;
    if (in >> id && !id.empty()) return HashNode(id);
  }
  uint32_t random = 0;
  if (getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
    random = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return random;
}

uint64_t SecondNow() {
  const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count() -
                            kEpoch;
  if (now < 0) return 0;
  return static_cast<uint64_t>(now) & ((uint64_t{1} << kSecondBits) - 1);
}

struct State {
  std::mutex lock;
  pid_t pid = -1;      // the process the second and counter belong to (a fork starts anew)
  uint64_t second = 0;
  uint64_t counter = 0;
};

State& TheState() {
  static State* state = new State;  // lives as long as the process
  return *state;
}

// The largest number of bits b with 2^b <= 10^digits.
int BitsIn(size_t digits) {
  u128 limit = 1;
  for (size_t i = 0; i < digits; ++i) limit *= 10;
  int bits = 0;
  while (bits < 127 && (u128{1} << (bits + 1)) <= limit) ++bits;
  return bits;
}

std::string Decimal(u128 v) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  } while (v != 0);
  return digits;
}

}  // namespace

unsigned long KxUidNode() {
  static const uint32_t node = MachineNode();
  return node;
}

bool KxIsValidUid(const std::string& text) {
  if (text.empty() || text.size() > 64) return false;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('.', start);
    if (end == std::string::npos) end = text.size();
    if (end == start) return false;
    for (size_t i = start; i < end; ++i)
      if (text[i] < '0' || text[i] > '9') return false;
    if (text[start] == '0' && end - start > 1) return false;
    if (end == text.size()) return true;
    start = end + 1;
  }
}

bool KxNewRandomDicomUid(const std::string& prefix, std::string& uid) {
  if (!KxIsValidUid(prefix) || prefix.size() + KX_UID_MIN_ROOM > 64) return false;
  const size_t digits = std::min<size_t>(64 - prefix.size() - 1, 38);
  std::string number;
  for (size_t i = 0; i < digits; ++i) {
    // Bytes below a multiple of the digits' count, so that every digit is as likely;
    // the first digit is no zero.
    const unsigned values = i == 0 ? 9 : 10, limit = 256 - 256 % values;
    uint8_t b = 0;
    ssize_t n;
    do {
      n = getrandom(&b, 1, 0);
      if (n < 0 && errno != EINTR) return false;
    } while (n != 1 || b >= limit);
    number += static_cast<char>('0' + (i == 0 ? 1 : 0) + b % values);
  }
  uid = prefix + "." + number;
  return true;
}

bool KxNewDicomUid(const std::string& prefix, std::string& uid) {
  if (!KxIsValidUid(prefix) || prefix.size() + KX_UID_MIN_UNIQUE_ROOM > 64) return false;
  const size_t digits = std::min<size_t>(64 - prefix.size() - 1, 38);
  const int nodeBits = std::min(kNodeBits, BitsIn(digits) - kFixedBits);
  const pid_t pid = getpid();
  uint64_t second = 0, counter = 0;
  {
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.pid != pid) {  // first use, or a forked child: a new process begins
      s.pid = pid;
      s.second = SecondNow();
      s.counter = 0;
    }
    if (++s.counter >= (uint64_t{1} << kCounterBits)) {
      // The counter is spent: go on under a later second (no earlier holder of this
      // process id can have used it).
      uint64_t now;
      while ((now = SecondNow()) <= s.second) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      s.second = now;
      s.counter = 1;
    }
    second = s.second;
    counter = s.counter;
  }
  const u128 node = static_cast<u128>(KxUidNode() & ((uint64_t{1} << nodeBits) - 1));
  const u128 value = (node << kFixedBits) | (static_cast<u128>(second) << (kCounterBits + kPidBits)) |
                     (static_cast<u128>(static_cast<uint32_t>(pid) & ((1u << kPidBits) - 1)) << kCounterBits) |
                     static_cast<u128>(counter);
  uid = prefix + "." + Decimal(value);
  return true;
}
