// A type held through FWK::Singleton by several test libraries; it counts how many times
// it was constructed in the process.
#pragma once

#include <foundation/Singleton.h>

#include <atomic>

struct SingletonProbe {
  SingletonProbe() { constructions.fetch_add(1); }
  int value = 0;
  static inline std::atomic<int> constructions{0};
};
