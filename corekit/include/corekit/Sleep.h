// A blocking wait in whole seconds.
#pragma once

namespace VARN_Utils {

// Blocks the calling thread until now plus that many seconds.
void sleep(unsigned int seconds);

}  // namespace VARN_Utils
