// Zoom kernels: resample a window of a source image onto a whole destination image.
//
// The window is an origin and an extent in continuous source coordinates (source pixel
// (i, j) covers [i, i + 1) x [j, j + 1)); destination pixel (i, j) has its centre at
// origin + ((i + 0.5) * extent.x / wd, (j + 0.5) * extent.y / hd). Destinations have no
// line padding. Each kernel reports in rect the destination rectangle it wrote.
#pragma once

class TI_Raster;
class TI_Rect;

// Nearest neighbour, by the destination's depth (8-bit data reduced by more than 1 % in
// both directions is area-averaged instead).
void TI_NNZoom(TI_Raster* src, TI_Raster* dst, float* origin, float* extent, TI_Rect* rect);
// 8-bit nearest neighbour, or area averaging when both scales are at least 1.01.
// A line length below 1 means the source width.
void TI_CharNNZoom(unsigned char* src, unsigned char* dst, int* srcSize, int* dstSize,
                   int srcLineBytes, float* origin, float* extent, TI_Rect* rect);
// Nearest neighbour on 4-byte pixels; source lines are source-width pixels long.
void TI_4CharNNZoom(int* src, int* dst, int* srcSize, int* dstSize, int lineLength,
                    float* origin, float* extent, TI_Rect* rect);

// Bilinear: 16-bit destinations through TI_ShortLinZoom, others through TI_CharLinZoom.
void TI_LinZoom(TI_Raster* src, TI_Raster* dst, float* origin, float* extent, TI_Rect* rect);
// 8-bit bilinear enlargement; anything that does not enlarge in both directions is handed
// to TI_CharNNZoom, a scale within 0.001 of 1 copies with an integer offset.
void TI_CharLinZoom(unsigned char* src, unsigned char* dst, int* srcSize, int* dstSize,
                    int srcLineBytes, float* origin, float* extent, TI_Rect* rect);
// 16-bit bilinear zoom of signed or unsigned samples; srcLineLength counts samples.
void TI_ShortLinZoom(short* src, short* dst, bool isSigned, int* srcSize, int* dstSize,
                     int srcLineLength, float* origin, float* extent, TI_Rect* rect);

// Planar 24-bit: TI_CharLinZoom on each of the three planes.
void TI_RGBZoom(unsigned char** srcPlanes, unsigned char** dstPlanes, int* srcSize,
                int* dstSize, int srcLineBytes, float* origin, float* extent, TI_Rect* rect);
// Interleaved 32-bit: bilinear, or a centred four-channel area average when the image is
// reduced in both directions.
void TI_RGBAZoom(TI_Raster* src, TI_Raster* dst, float* origin, float* extent, TI_Rect* rect);
// Four-channel bilinear kernel; clears what the image does not cover.
void TI_4CharLinZoom(unsigned char* src, unsigned char* dst, int* srcSize, int* dstSize,
                     int srcLineBytes, float* origin, float* extent, TI_Rect* rect);

// Bicubic magnification of 8-bit or 16-bit rasters of equal depth; anything that does
// not magnify in both directions goes to the bilinear kernels. The two halves of the
// destination are computed in parallel.
void TI_CubZoom(TI_Raster* src, TI_Raster* dst, float* origin, float* extent, TI_Rect* written);
