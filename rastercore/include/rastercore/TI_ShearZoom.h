// Affine 2D warps of the shear-warp projections and of the quick planar reslice: the
// intermediate image resampled into the output raster. The matrix maps an output pixel
// position to a source position (pixel (i, j) covers [i, i+1) × [j, j+1)); only its 2D
// part is used. Every destination pixel is written.
#pragma once

#include <rastercore/TI_Mat.h>

class TI_Raster;

// 16-bit grey, bilinear (16-bit fractions, Q15 weights), top row first; pixels whose
// source lies closer than 0.51 pixel to the source edge get the background.
void TI_LinShearZoom(short* src, short* dst, int* srcSize, int* dstSize, TI_Mat map, int background);
// Four 16-bit channels per source pixel (the raster's width counts 16-bit words) into
// 32-bit colour, bilinear, bottom row of the destination first.
void TI_LinRGBAShearZoom(TI_Raster* src, TI_Raster* dst, TI_Mat map);
// The same into 24-bit colour from channels 1, 2 and 3.
void TI_LinRGBA2RGBShearZoom(TI_Raster* src, TI_Raster* dst, TI_Mat map);
// Direct bilinear when magnifying, 2×2 supersampling when minifying; 24-bit.
void TI_SlowLinRGBAShearZoom(TI_Raster* src, TI_Raster* dst, TI_Mat map);
// Nearest neighbour into 24-bit colour from channels 0, 1 and 2, top row first.
void TI_NNRGBAShearZoom(TI_Raster* src, TI_Raster* dst, TI_Mat map);
