// Rows of the refined-by-two working volume of the save-memory projections, made on the
// fly from the given volume's stored rows, and mask access in the stored layout.
#pragma once

#include <rastercore/TI_ShearWarp.h>

#include <algorithm>

namespace TI_VolumeRefine {

// The stored layout seen from the sheared axes: sheared slice k and sheared row j name a
// stored slice and row (principal axis z) or a stored row and slice (otherwise).
struct Layout {
  short** slices = nullptr;
  int nxs = 0;          // stored row length
  bool principalZ = true;
  int nK = 0, nJ = 0;   // stored counts along the sheared slice and row axes
  const short* Stored(int ks, int js) const {
    return principalZ ? slices[ks] + static_cast<ptrdiff_t>(js) * nxs : slices[js] + static_cast<ptrdiff_t>(ks) * nxs;
  }
  // Refined row with an even j: x-refined stored rows, averaged across refined slice k.
  void EvenRow(int k, int j, short* out, short* tmp) const {
    const int js = std::min(j / 2, nJ - 1);
    TI_RefineRow(Stored(k / 2, js), nxs, out);
    if (k & 1) {
      TI_RefineRow(Stored(std::min(k / 2 + 1, nK - 1), js), nxs, tmp);
      for (int i = 0; i < 2 * nxs; ++i) out[i] = static_cast<short>((out[i] + tmp[i]) >> 1);
    }
  }
  // Refined row j of refined sheared slice k (2·nxs values); t1, t2 scratch rows.
  void Row(int k, int j, short* out, short* t1, short* t2) const {
    EvenRow(k, j & ~1, out, t1);
    if (!(j & 1) || (j + 1) / 2 > nJ - 1) return;
    EvenRow(k, j + 1, t1, t2);
    for (int i = 0; i < 2 * nxs; ++i) out[i] = static_cast<short>((out[i] + t1[i]) >> 1);
  }
};

}  // namespace TI_VolumeRefine
