// The cycle of graphic layers shown on the images behind the overlay command: every
// layer but the DICOM-information layer (value 32), then layer 0 only, then layers 0, 2
// and 3, and back.
#pragma once

#include <cstdint>

class CDisplayedLayersManager {
 public:
  void Advance() { m_state = (m_state + 1) % 3; }
  int GetState() const { return m_state; }
  uint32_t GetMask() const {
    static constexpr uint32_t kMasks[3] = {1073741791u, 1u, 13u};
    return kMasks[m_state];
  }

 private:
  int32_t m_state = 0;
};
