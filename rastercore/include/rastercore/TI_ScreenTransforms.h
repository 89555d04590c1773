// Matrices between output ("screen") and image coordinates for a view transform, and the
// way back from a wanted placement to zoom and pan. Coordinates are continuous: pixel
// (i, j) covers [i, i + 1) x [j, j + 1). Matrices apply to row vectors.
#pragma once

#include <rastercore/TI_Mat.h>

class TI_Raster;
class TI_Rect;
class TI_3Vec;
class TI_GeometricTransformations;
class TI_ZoomParams;

// Which image edge TI_FitCornersToScreen keeps at the output's edge.
enum TI_PanContraint {
  TI_PAN_NO_CONSTRAINT = 0,
  TI_PAN_KEEP_LEFT = 1,   // the image's left edge stays at the output's left edge
  TI_PAN_KEEP_RIGHT = 2,  // the image's right edge stays at the output's right edge
};

// Output-to-image matrix of the view transform p (zoom, pan, mirrors, quarter turn).
TI_Mat TI_Screen2ImageTrans(const TI_Raster* I, const TI_Raster* O, const TI_ZoomParams* p);
// Image-to-output matrix: the inverse of TI_Screen2ImageTrans.
TI_Mat TI_Image2ScreenTrans(TI_Raster* I, TI_Raster* O, TI_ZoomParams* p);
// Output-to-image matrix of zoom and pan only (no mirrors, no turn).
TI_Mat TI_Screen2ImageSimpleZoomTrans(TI_Raster* I, TI_Raster* O, TI_GeometricTransformations* g);
// Factor that turns the fit of the upright image into the fit of the turned image.
float TI_RotatedImageZoomCorrection(const TI_Raster* I, const TI_Raster* O);
// Sets p's pan so that its output-to-image matrix has m's translation.
void TI_CalcPanFromTrans(const TI_Raster* I, const TI_Raster* O, TI_ZoomParams* p, TI_Mat m);
// Pans g so that the image point lies at the output centre; false when the pan leaves
// (-1, 1) (the pan is set in both cases).
bool TI_CalcPanFromImageCoord(TI_GeometricTransformations* g, const TI_Raster* I, const TI_3Vec* point);
// Sets zoom and pan so that the image rectangle whose corners are the image points under
// the output's top-left and bottom-right corners (corners[0], corners[1]) fills the output.
void TI_FitCornersToScreen(TI_ZoomParams* p, const TI_Raster* I, const TI_Raster* O, const TI_3Vec* corners,
                           TI_PanContraint c);
// Orientation flags of an image-to-output matrix.
void TI_GetFlipsAndRot(TI_Mat m, bool* vertical, bool* horizontal, bool* rotated);
// Output rectangle covered by the image under the image-to-output matrix m.
void TI_CalcScreenImageRect(TI_Raster* I, TI_Raster* O, TI_Mat m, TI_Rect* r);
// Fills the output outside the image with the low byte of its background value, the output
// being a bottom-up bitmap with lines rounded up to 4 bytes (only for a background of 0 or
// one byte per pixel).
void TI_ZoomClearBorder(TI_Raster* I, TI_Raster* O, TI_ZoomParams* p);
