// Bit volume made from a 2D raster: a view on a 1-bit raster's words, or the mask of the
// pixels of an 8- or 16-bit raster that pass the threshold.
#include <cstddef>
#include <cstdint>

#include <rastercore/TI_BitVol.h>
#include <rastercore/TI_Raster.h>

TI_BitVol::TI_BitVol(TI_Raster* raster, int threshold, int marginX, int marginY) : TI_BitVol() {
  const int width = raster->width, height = raster->height, bpp = raster->bitsPerPixel;
  if (bpp == 1) {
    m_dims[0] = width;
    m_dims[1] = height;
    m_dims[2] = 1;
    Allocate(false);
    m_slices[0] = static_cast<unsigned int*>(raster->data);
    return;
  }
  m_dims[0] = width + 2 * marginX;
  m_dims[1] = height + 2 * marginY;
  m_dims[2] = 1;
  Allocate(true);
  m_clean = true;
  if (bpp == 8) {
    const unsigned char* p = static_cast<const unsigned char*>(raster->data);
    for (int j = 0; j < height; ++j)
      for (int i = 0; i < width; ++i)
        if (p[static_cast<size_t>(j) * width + i] != 0) SetBitOn(marginX + i, marginY + j, 0);
  } else if (bpp >= 9 && bpp <= 16) {
    const int16_t* p = static_cast<const int16_t*>(raster->data);
    for (int j = 0; j < height; ++j)
      for (int i = 0; i < width; ++i)
        if (p[static_cast<size_t>(j) * width + i] > threshold) SetBitOn(marginX + i, marginY + j, 0);
  }
}
