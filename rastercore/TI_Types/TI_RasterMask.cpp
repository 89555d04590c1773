// The raster operations that read a bit-volume mask.
#include <algorithm>
#include <cstring>

#include <rastercore/TI_BitVol.h>
#include <rastercore/TI_Raster.h>

// Views a bit volume's first slice as a 1-bit raster, paints a colour through a mask, and finds
// the range of 16-bit samples under one. Both loops follow TI_BVSeqIterator until its x turns
// negative.
TI_Raster::TI_Raster(TI_BitVol* vol) : TI_Raster() {
  width = vol->GetX();
  height = vol->GetY();
  bitsPerPixel = 1;
  data = vol->GetSliceP(0);
}

void TI_Raster::BinaryWriteOver(TI_Raster* mask, int colour) {
  TI_BitVol vol(mask, 0, 0, 0);
  const int R = (colour >> 16) & 255, G = (colour >> 8) & 255, Bl = colour & 255;
  const int L = GetLineBytes();
  unsigned char* d = static_cast<unsigned char*>(data);
  // The weights sum to 1024, so white stays 255; the 0.7 * R floor lifts pure red from 54 to 178.
  const int grey = std::max((218 * R + 732 * G + 74 * Bl) >> 10, static_cast<int>(0.7 * R));
  const uint16_t top = isSigned ? 32767 : 65534;
  for (TI_BVSeqIterator it(&vol); it.x >= 0; it++) {
    const int x = it.x, y = it.y;
    if (bitsPerPixel == 8) {
      d[static_cast<size_t>(y) * L + x] = static_cast<unsigned char>(grey);
    } else if (bitsPerPixel > 8 && bitsPerPixel <= 16) {
      reinterpret_cast<uint16_t*>(d)[static_cast<size_t>(y) * width + x] = top;
    } else if (bitsPerPixel == 24 && interleaved) {
      unsigned char* p = d + static_cast<size_t>(y) * L + 3 * static_cast<size_t>(x);
      p[0] = static_cast<unsigned char>(R);
      p[1] = static_cast<unsigned char>(G);
      p[2] = static_cast<unsigned char>(Bl);
    } else {
      // The format is the same for every voxel, so an unsupported one ends the loop with nothing
      // written.
      break;
    }
  }
}

bool TI_Raster::GetBVValues(TI_BitVol* mask, int dx, int dy, int* min, int* max) {
  int lo = 65536, hi = -65536;
  bool any = false;
  const int L = GetLineBytes();
  const unsigned char* d = static_cast<const unsigned char*>(data);
  for (TI_BVSeqIterator it(mask); it.x >= 0; it++) {
    int16_t v;
    // Mask voxel (10, 5) with dx = 8, dy = 5 reads column 2 of row 0.
    std::memcpy(&v, d + static_cast<size_t>(it.y - dy) * L + 2 * static_cast<size_t>(it.x - dx), 2);
    lo = std::min(lo, static_cast<int>(v));
    hi = std::max(hi, static_cast<int>(v));
    any = true;
  }
  // With no voxel visited, *min and *max keep the caller's values.
  if (!any) return false;
  *min = lo;
  *max = hi;
  return true;
}
