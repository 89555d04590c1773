/*
 * Names the drag mode for three middle-button combinations and leaves the rest to the base class.
 */
#include <reslicer/MPR_MouseMode.h>

MPR_MouseMode::~MPR_MouseMode() = default;

std::string MPR_MouseMode::CalcMode() const {
  const int buttons = GetButtons();
  if (buttons == kMiddle) return "thickness";
  if (buttons == (kLeft | kMiddle) || buttons == (kMiddle | kRight)) return "pan";
  return Vol_MouseMode::CalcMode();
}
