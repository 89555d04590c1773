// Renders one image raster into one output raster under a view transform: the window the
// output shows is resampled upright by one of the zoom kernels, then turned and mirrored
// by moving pixels; the output rectangle that received image pixels is reported in the
// parameters' imageRect.
#pragma once

class TI_Raster;
class TI_ZoomParams;

// Interpolation codes of TI_HighLevelZoom (24- and 32-bit images always use their colour
// kernels).
enum {
  TI_ZOOM_NEAREST = 0,
  TI_ZOOM_BILINEAR = 1,
  TI_ZOOM_BICUBIC = 3,
};

void TI_HighLevelZoom(TI_Raster* I, TI_Raster* O, TI_ZoomParams* p, int interpolation);
// dst(x, y) = src(y, x) for 1- and 2-byte pixels; dst lines are src.height pixels long.
void TransposeImage(TI_Raster* src, TI_Raster* dst);
// Exchanges line y with line height - 1 - y.
void VFlipImage(TI_Raster* r);
// Reverses every line in place (1, 2 and 4 bytes per pixel).
void HFlipImage(TI_Raster* r);
