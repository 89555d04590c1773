#include <stagechain/RPL_LUT.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_ZoomPan.h>

#include <rastercore/TI_HighLevelZoom.h>
#include <rastercore/TI_Rect.h>
#include <rastercore/TI_ScreenTransforms.h>

#include <cmath>

// rastercore's nearest-neighbour kernel (declared beside its sources): the region origin
// .. origin + extent of src resampled onto the whole of dst.
void TI_NNZoom(TI_Raster* src, TI_Raster* dst, float* origin, float* extent, TI_Rect* rect);

// ---- RPL_ZoomPan ------------------------------------------------------------------------

RPL_ZoomPan::RPL_ZoomPan(RPL_Stage* input)
    : RPL_Stage(input), m_displayRect{0, 0, 0, 0}, m_order(0), m_clearBoundary(false) {
  m_type = RPL_TYPE_ZOOM;
}

RPL_ZoomPan::RPL_ZoomPan(const RPL_ZoomPan& other)
    : RPL_Stage(other),
      m_displayRect{0, 0, 0, 0},
      m_zoom(other.m_zoom),
      m_order(other.m_order),
      m_clearBoundary(false),
      m_i2s(other.m_i2s) {
  m_zoom.keepVisibleArea = true;
}

bool RPL_ZoomPan::IsKindOf(const char* name) const {
  return SameClassName(name, "RPL_ZoomPan") || RPL_Stage::IsKindOf(name);
}
const char* RPL_ZoomPan::GClassName() const { return "RPL_ZoomPan"; }

void RPL_ZoomPan::SetZoomParams(TI_ZoomParams* p) {
  if (!p) return;
  const float sx = m_zoom.visibleWidthFraction, sy = m_zoom.visibleHeightFraction;
  m_zoom = *p;
  m_zoom.visibleWidthFraction = sx;
  m_zoom.visibleHeightFraction = sy;
}

void RPL_ZoomPan::SetSharedOutput(bool on) {
  if (on == m_sharedOutput) return;
  m_sharedOutput = on;
  Invalidate();
}

bool RPL_ZoomPan::SharesOutput(int i) {
  // Overlay planes (rasters 1 and up) keep rasters of their own; a cleared boundary would
  // be written over the reader's pixels outside the image.
  if (i != 0 || !m_sharedOutput || m_clearBoundary) return false;
  auto* reader = dynamic_cast<RPL_LUT*>(GetOutStage());
  if (!reader || reader->IsPlaceHolder()) return false;
  // The reader's raster as it will be for this stage's new one (a look-up keeps the size).
  TI_Raster mine;
  CalcOutRasterProps(0, &mine);
  TI_Raster theirs;
  TakeDescription(theirs, mine);
  theirs.bitsPerPixel = reader->OutputDepth(mine.bitsPerPixel);
  if (const TI_Raster* pipe = GetPipelineOutRaster()) theirs.interleaved = pipe->interleaved;
  theirs.lineBytes = 0;
  if (theirs.bitsPerPixel != 24 || theirs.interleaved) theirs.RoundWidth();
  return RPL_LUT::WritesInPlace(mine, theirs);
}

void RPL_ZoomPan::SetOrder(int order) {
  if (order == m_order) return;
  m_order = order;
  Invalidate();
}

void RPL_ZoomPan::CalcOutRasterProps(int i, TI_Raster* r) {
  if (const TI_Raster* pipe = GetPipelineOutRaster()) TakeDescription(*r, *pipe);
  if (const TI_Raster* in = InputRaster(i)) {
    r->bitsPerPixel = in->bitsPerPixel;
    r->isSigned = in->isSigned;
    r->interleaved = in->interleaved;
  }
  // The zoom kernels write lines without padding: the line length follows the width.
  r->lineBytes = r->bitsPerPixel == 1 ? ((r->width + 31) / 32) * 4 : 0;
}

bool RPL_ZoomPan::GetParam(RPL_ParamType kind, void* p) {
  switch (kind) {
    case RPL_PARAM_I2S_MATRIX: {
      TI_Mat m;
      RPL_Stage::GetParam(kind, &m);
      *static_cast<TI_Mat*>(p) = m * m_i2s;
      return true;
    }
    case RPL_PARAM_DISPLAY_RECT:
      for (int k = 0; k < 4; ++k) static_cast<int*>(p)[k] = m_displayRect[k];
      return true;
    case RPL_PARAM_ZOOM_PARAMS:
      *static_cast<TI_ZoomParams*>(p) = m_zoom;
      return true;
    default:
      return RPL_Stage::GetParam(kind, p);
  }
}

RPL_Stage* RPL_ZoomPan::Clone() { return new RPL_ZoomPan(*this); }

void RPL_ZoomPan::Work(int i) {
  TI_Raster* in = InputRaster(i);
  TI_Raster* out = GetOutRaster(i);
  if (!in || !out || !in->data || !out->data || in->width <= 0 || in->height <= 0) return;
  m_i2s = TI_Image2ScreenTrans(in, out, &m_zoom);
  TI_HighLevelZoom(in, out, &m_zoom, m_order);
  // The overlay rasters follow the image: the display rectangle is the image's.
  if (i == 0) {
    m_displayRect[0] = m_zoom.imageRect.x;
    m_displayRect[1] = m_zoom.imageRect.y;
    m_displayRect[2] = m_zoom.imageRect.width;
    m_displayRect[3] = m_zoom.imageRect.height;
  }
  if (m_clearBoundary && out->bitsPerPixel != 1) {
    TI_Rect r(m_zoom.imageRect);
    out->FillOutsideOfRectangle(&r, out->bgValue);
  }
}

// ---- RPL_Stretch ------------------------------------------------------------------------

RPL_Stretch::RPL_Stretch(RPL_Stage* input) : RPL_Stage(input), m_width(0), m_height(0), m_xScale(1), m_yScale(1) {
  m_type = RPL_TYPE_STRETCH;
}

RPL_Stretch::RPL_Stretch(const RPL_Stretch& other)
    : RPL_Stage(other), m_width(other.m_width), m_height(other.m_height), m_xScale(other.m_xScale),
      m_yScale(other.m_yScale) {}

bool RPL_Stretch::IsKindOf(const char* name) const {
  return SameClassName(name, "RPL_Stretch") || RPL_Stage::IsKindOf(name);
}
const char* RPL_Stretch::GClassName() const { return "RPL_Stretch"; }

void RPL_Stretch::SetWidthToHeightRatio(float r) {
  const float ox = m_xScale, oy = m_yScale;
  m_xScale = 1.0f;
  m_yScale = 1.0f;
  if (r > 1.0f)
    m_xScale = r;
  else
    m_yScale = 1.0f / r;
  if (std::fabs(m_xScale - ox) + std::fabs(m_yScale - oy) > 0.00001f) Invalidate();
}

void RPL_Stretch::SetRasterSize(int srcWidth, int srcHeight, int dstWidth, int dstHeight) {
  m_width = dstWidth;
  m_height = dstHeight;
  // A degenerate size carries no ratio: the scales stay as they are.
  if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return;
  const float r = (static_cast<float>(dstWidth) / static_cast<float>(srcWidth)) /
                  (static_cast<float>(dstHeight) / static_cast<float>(srcHeight));
  SetWidthToHeightRatio(r);
}

void RPL_Stretch::CalcOutRasterProps(int i, TI_Raster* r) {
  if (const TI_Raster* in = InputRaster(i)) TakeDescription(*r, *in);
  if (m_placeHolder) return;
  if (r->width != m_width || r->height != m_height) {
    r->width = m_width;
    r->height = m_height;
    // Resampled lines have no padding.
    r->lineBytes = r->bitsPerPixel == 1 ? ((r->width + 31) / 32) * 4 : 0;
  }
}

bool RPL_Stretch::GetParam(RPL_ParamType kind, void* p) {
  if (kind == RPL_PARAM_I2S_MATRIX && !IsInvisible()) {
    *static_cast<TI_Mat*>(p) = TI_Mat(m_xScale, m_yScale, 1.0f);
    return true;
  }
  return RPL_Stage::GetParam(kind, p);
}

RPL_Stage* RPL_Stretch::Clone() { return new RPL_Stretch(*this); }

void RPL_Stretch::Work(int i) {
  if (m_width == 0 || m_height == 0) return;
  TI_Raster* in = InputRaster(i);
  TI_Raster* out = GetOutRaster(i);
  if (!in || !out || !in->data || !out->data) return;
  if (out->width == in->width && out->height == in->height) {
    out->CopyData(*in, false);
    return;
  }
  float origin[2] = {0.0f, 0.0f};
  float extent[2] = {static_cast<float>(in->width), static_cast<float>(in->height)};
  TI_Rect none(0, 0, 0, 0);
  TI_NNZoom(in, out, origin, extent, &none);
}
