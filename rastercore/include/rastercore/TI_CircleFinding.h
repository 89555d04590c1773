// Two small detectors: a dark disc around a clicked point of an 8-bit image, and the
// rectangle that holds the breast in a mammogram given its non-background mask.
#pragma once

#include <rastercore/TI_Rect.h>
#include <rastercore/TI_Vec.h>

class TI_Raster;
class TI_BitVol;

// Centre (z = w = 0) and radius of the dark disc around the seed.
void TI_FindCircle(TI_Raster* raster, TI_3Vec seed, TI_3Vec* centre, float* radius);
// Rectangle of the breast; on return the mask holds the holes of the breast region.
TI_Rect TI_BoundingRectMammo(TI_BitVol* mask);
