// The background passes' interrupt request is one for the whole process: a window or
// manager that stops its pass when it changes or goes leaves the request standing until
// the next pass starts (by design: the next pass clears it). A test that destroys such
// windows holds this guard, declared before them, so that none is left to the cases that
// follow it in the same program (a renderer driven directly would refuse its full pass).
// Header only: for the test programs that link the raster core.
#pragma once

#include <rastercore/TI_Multithread.h>

namespace kxtest {

struct NoInterruptLeft {
  NoInterruptLeft() = default;
  ~NoInterruptLeft() { TI_Multithread().SetInterruptRequest(false); }
  NoInterruptLeft(const NoInterruptLeft&) = delete;
  NoInterruptLeft& operator=(const NoInterruptLeft&) = delete;
};

}  // namespace kxtest
