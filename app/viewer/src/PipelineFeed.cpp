/*
 * Prepares an image's frame for a display pipeline and works out where it lands on the screen.
 * PrepareSource settles the pixel format, the default window and the filter; FeedSource needs that
 * format to describe the pixels to the source stage; ImageToScreen then takes the source raster
 * and the output raster. The display state is written on the way: its window in the first step,
 * its magnification in the last.
 */
#include "PipelineFeed.h"

#include <viewer/CParametresImage.h>

#include <imagebank/CDICOMImage.h>
#include <imagebank/CVARNImage.h>
#include <rastercore/TI_ScreenTransforms.h>
#include <rastercore/TI_ZoomParams.h>
#include <stagechain/RPL_Source.h>
#include <stagechain/RPL_Windowing.h>

#include <cmath>

namespace viewer {

namespace {

// Sets an image's filter from a display state (filter type, three factors and the
// unsharp amount): 1 convolution, 2 mammography filter, 4 new unsharp mask.
template <class DisplayState>
void ApplyImageFilter(CDICOMImage* image, const DisplayState& state) {
  if (!image) return;
  int type = static_cast<int>(state.GetFilterType());
  image->o_vSetFilterType(static_cast<E_TYPE_FILTER>(type));
  // Type 0 has already been set on the image at this point, so a filter chosen earlier is
  // replaced; it has no factors to read.
  if (type == 0) return;
  float f1 = 0, f2 = 0, f3 = 0;
  state.GetDisplayFactors(f1, f2, f3);
  // The second factor is a float used as a whole number, cut toward zero: 2.7 gives 2. Type 1
  // reads it as the convolution kind.
  int n = static_cast<int>(f2);
  if (type == 1) image->o_vSetConvolutionProperties(static_cast<E_TYPE_FILTER_CONV>(n), f1, f3);
  else if (type == 2) image->o_vSetMammoFilterProperties(f1, n, f3);
  else if (type == 4) image->o_vSetUnsharpenPropertiesNew(state.GetUnsharpAmount());
}

// The filter settings of a display state as the image's filter setter reads them.
struct FilterSettings {
  const CParametresImage& state;
  int GetFilterType() const { return state.GetFilterType(); }
  void GetDisplayFactors(float& a, float& b, float& c) const { state.GetFilterParameters(a, b, c); }
  float GetUnsharpAmount() const { return state.GetUnsharpStrength(); }
};

}  // namespace

SourceFormat PrepareSource(CVARNImage& object, CParametresImage& state) {
  SourceFormat format;
  format.depth = object.GetInternalBufferDepth();
  // An odd depth goes up by one, 15 to 16. A photometric interpretation other than the two
  // monochrome ones then overrides the result with 24.
  if (format.depth % 2) ++format.depth;
  const E_VarnInterpretation kind = object.o_eGetInterpretationPhotometrique();
  if (kind != VPI_Monochrome1 && kind != VPI_Monochrome2) format.depth = 24;
  format.isSigned = object.IsSigned();
  // A window never set takes the image's default.
  if (state.GetWindowWidth() == -1) {
    state.SetWindowWidth(object.o_dGetOriginalWindowWidth());
    state.UpdateCurrentVOIWindowIndex();
    state.SetModified();
    state.SetWindowCenter(object.o_dGetOriginalWindowLevel());
    state.UpdateCurrentVOIWindowIndex();
    state.SetModified();
  }
  ApplyImageFilter(&object, FilterSettings{state});
  return format;
}

TI_Raster FeedSource(RPL_2DSource& source, RPL_Windowing& windowing, const CVARNImage& object,
                     const SourceFormat& format, unsigned char* pixels, bool refill, const CParametresImage& state) {
  TI_Raster src;
  src.width = object.GetUnstrechedImageWidth();
  src.height = object.GetUnstrechedImageHeight();
  src.bitsPerPixel = format.depth;
  src.isSigned = format.isSigned;
  // A colour frame comes as three planes (the image object's plane pointers).
  src.interleaved = format.depth != 24;
  // A 512 pixel line at 12 bits takes (12 + 7) / 8 = 2 bytes per pixel, 1024 in all; at 24 bits
  // the line is that of one plane, 512 bytes.
  src.lineBytes = format.depth == 24 ? src.width : src.width * ((format.depth + 7) / 8);
  src.data = pixels;
  // The raster borrows the caller's buffer, which must outlive every use of the returned raster.
  src.ownsData = false;
  if (refill && state.GetFilterType() != 0) source.Invalidate();
  if (source.SetOutRaster(0, &src)) windowing.RecalcLUT();
  return src;
}

TI_Mat ImageToScreen(CParametresImage& state, const CVARNImage& object, const TI_Raster& src, const TI_Raster& out) {
  TI_ZoomParams params(state);
  params.panY = state.GetEffectivePanY();
  params.zoomFactor = state.GetZoomFactor();
  TI_Raster full = src;
  full.width = static_cast<int>(object.GetWidth());
  full.height = static_cast<int>(object.GetHeight());
  TI_Raster shown = out;
  const TI_Mat imageToScreen = TI_Image2ScreenTrans(&full, &shown, &params);
  // The determinant is the area scale, so its root is the length scale: doubling both axes gives
  // 4, hence 2. A mirrored image has a negative determinant, which fabs keeps out of the square
  // root.
  state.SetMagnification(std::sqrt(std::fabs(TI_Det2(imageToScreen))));
  return imageToScreen;
}

}  // namespace viewer
