// What the cell window and the magnifier do alike to feed an image's frame into a display
// pipeline: the source format of the image object, the display state's default window,
// the image filter, the source raster on the pipeline's source stage, and the image to
// screen transform of the shown frame.
#pragma once

#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Raster.h>

class CParametresImage;
class CVARNImage;
class RPL_2DSource;
class RPL_Windowing;

namespace viewer {

struct SourceFormat {
  int depth = 0;  // bits per pixel of the source raster: the even buffer depth, 24 for colour
  bool isSigned = false;
};

// The object's source format; a display state whose window was never set takes the
// image's own window; the state's image filter is applied to the object.
SourceFormat PrepareSource(CVARNImage& object, CParametresImage& state);

// The frame's pixels as the source raster (colour frames as three planes), set on the
// source stage; the windowing's table follows a changed source. A refill with a filter
// recomputes the source. Answers the raster set.
TI_Raster FeedSource(RPL_2DSource& source, RPL_Windowing& windowing, const CVARNImage& object,
                     const SourceFormat& format, unsigned char* pixels, bool refill, const CParametresImage& state);

// The image to screen transform of the frame shown in `out` with the state's zoom and
// pan, measured on the object's whole size; the state learns its magnification.
TI_Mat ImageToScreen(CParametresImage& state, const CVARNImage& object, const TI_Raster& src, const TI_Raster& out);

}  // namespace viewer
