/*
 * A single-slice bit volume with a group number, which copies carry along and merging leaves
 * alone.
 */
#include <rastercore/TI_Overlay.h>

TI_Overlay::TI_Overlay(int width, int height, uint16_t g) : TI_BitVol(width, height, 1), group(g) {}

TI_Overlay::TI_Overlay(const TI_Overlay& o) : TI_BitVol(o), group(o.group) {}

TI_Overlay& TI_Overlay::operator=(const TI_Overlay& o) {
  TI_BitVol::operator=(o);
  group = o.group;
  return *this;
}

TI_Overlay::~TI_Overlay() {}

// Sets every bit that is set in o, which needs at least as many slices and words.
TI_Overlay& TI_Overlay::operator+=(TI_Overlay& o) {
  for (int z = 0; z < GetZ(); ++z) {
    unsigned int* a = GetSliceP(z);
    const unsigned int* b = o.GetSliceP(z);
    for (int i = 0; i < GetSliceWords(); ++i) a[i] |= b[i];
  }
  return *this;
}
