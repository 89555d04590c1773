#include <corekit/Sleep.h>

#include <chrono>
#include <thread>

namespace VARN_Utils {

void sleep(unsigned int seconds) {
  std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::seconds(seconds));
}

}  // namespace VARN_Utils
