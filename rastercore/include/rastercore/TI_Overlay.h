// One DICOM overlay plane: a one-slice bit mask of the image's size that remembers the
// 60xx group it came from.
#pragma once

#include <cstdint>

#include <rastercore/TI_BitVol.h>

class TI_Overlay : public TI_BitVol {
public:
  TI_Overlay(int width, int height, uint16_t group);
  TI_Overlay(const TI_Overlay& o);
  TI_Overlay& operator=(const TI_Overlay& o);
  ~TI_Overlay() override;

  void SetGroup(uint16_t g) { group = g; }
  uint16_t GetGroup() const { return group; }
  // Word-wise union with a plane of the same dimensions.
  TI_Overlay& operator+=(TI_Overlay& o);

protected:
  uint16_t group;
};
