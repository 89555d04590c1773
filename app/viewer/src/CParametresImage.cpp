// The display state of an image.
#include <viewer/CParametresImage.h>

#include <viewer/CZoomState.h>
#include <viewer/ViewerContext.h>

#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Vec.h>

#include <cmath>
#include <cstring>

namespace {

struct Point {
  float x, y;
};

// A point through an output-to-image matrix (row vectors, translation in m12, m13).
Point Through(const TI_Mat& m, float x, float y) { return {x * m.m0 + y * m.m4 + m.m12, x * m.m1 + y * m.m5 + m.m13}; }

float Scale(const TI_Mat& m) { return std::sqrt(std::fabs(m.m0 * m.m5 - m.m1 * m.m4)); }

TI_Raster SizedRaster(int width, int height) {
  TI_Raster raster;
  raster.width = width;
  raster.height = height;
  return raster;
}

}  // namespace

CParametresImage::CParametresImage() {
  Init();
  ResetAll();
}

CParametresImage::CParametresImage(const CParametresImage& other) : TI_GeometricTransformations(other) {
  Init();
  Copy(other);
}

CParametresImage& CParametresImage::operator=(const CParametresImage& other) {
  if (this != &other) Copy(other);
  return *this;
}

CParametresImage::~CParametresImage() { FreeOwned(); }

void CParametresImage::FreeOwned() {
  if (m_ownsLuts) {
    delete m_windows;
    delete m_luts;
    delete m_modalityLut;
  }
  m_windows = nullptr;
  m_luts = nullptr;
  m_modalityLut = nullptr;
  m_ownsLuts = false;
}

void CParametresImage::Init() {
  FreeOwned();
  zoomFactor = -1.0f;
  for (int32_t& flag : m_reservedFlags) flag = 1;
  m_referenceRect = TI_Rect();
  m_panRelativeToReference = false;
  m_syncMode = 0;
  m_panConstraint = TI_PAN_NO_CONSTRAINT;
  m_windowingStamp = m_geometryStamp = 0;
  m_reservedInts[0] = m_reservedInts[1] = 0;
  m_center = m_width = m_defaultCenter = m_defaultWidth = -1;
  m_levels[0] = m_levels[1] = m_levels[2] = 100;
  m_bitsAllocated = -1;
  m_reservedText.clear();
  m_zoomState = std::make_shared<CZoomStateFitToOutput>(this);
  m_imageWidth = m_imageHeight = -1;
  m_stretch[0] = m_stretch[1] = 1.0f;
  m_outputWidth = m_outputHeight = 0;
  m_inversion = 0;
  m_defaultInversion = false;
  m_presentationMagnification = -1;
  m_defaultFlips[0] = m_defaultFlips[1] = 0;
  m_magnification = 1.0f;
  m_pixelSpacing = m_screenPixelSize = -1.0f;
  m_reservedInt = 0;
  m_displayedAreaSet = false;
  std::memset(m_displayedArea, 0, sizeof m_displayedArea);
  m_rescale[0] = 1.0;
  m_rescale[1] = 0.0;
  m_currentWindow = m_defaultWindow = m_currentLut = m_defaultLut = -1;
  m_filterType = static_cast<E_TYPE_FILTER>(0);
  m_filter[0] = 0.95f;
  m_filter[1] = 25.0f;
  m_filter[2] = 0.3f;
  m_unsharp = 0.0f;
  m_imageFrameDelay = 0;
  m_cineDelay = kDefaultCineDelayMs;
  m_parameters.reset();
}

void CParametresImage::Copy(const CParametresImage& source) {
  if (this == &source) return;
  Init();
  TI_GeometricTransformations::operator=(source);
  std::memcpy(m_reservedFlags, source.m_reservedFlags, sizeof m_reservedFlags);
  m_referenceRect = source.m_referenceRect;
  m_panRelativeToReference = source.m_panRelativeToReference;
  m_syncMode = source.m_syncMode;
  m_panConstraint = source.m_panConstraint;
  m_windowingStamp = source.m_windowingStamp;
  m_geometryStamp = source.m_geometryStamp;
  m_reservedInts[0] = source.m_reservedInts[0];
  m_reservedInts[1] = source.m_reservedInts[1];
  m_center = source.m_center;
  m_width = source.m_width;
  m_defaultCenter = source.m_defaultCenter;
  m_defaultWidth = source.m_defaultWidth;
  std::memcpy(m_levels, source.m_levels, sizeof m_levels);
  m_bitsAllocated = source.m_bitsAllocated;
  m_reservedText = source.m_reservedText;
  m_zoomState = source.m_zoomState ? source.m_zoomState->Clone(this) : std::make_shared<CZoomStateFitToOutput>(this);
  m_imageWidth = source.m_imageWidth;
  m_imageHeight = source.m_imageHeight;
  m_stretch[0] = source.m_stretch[0];
  m_stretch[1] = source.m_stretch[1];
  m_outputWidth = source.m_outputWidth;
  m_outputHeight = source.m_outputHeight;
  m_inversion = source.m_inversion;
  m_defaultInversion = source.m_defaultInversion;
  m_presentationMagnification = source.m_presentationMagnification;
  m_defaultFlips[0] = source.m_defaultFlips[0];
  m_defaultFlips[1] = source.m_defaultFlips[1];
  m_magnification = source.m_magnification;
  m_pixelSpacing = source.m_pixelSpacing;
  m_screenPixelSize = source.m_screenPixelSize;
  m_reservedInt = source.m_reservedInt;
  m_displayedAreaSet = source.m_displayedAreaSet;
  std::memcpy(m_displayedArea, source.m_displayedArea, sizeof m_displayedArea);
  m_rescale[0] = source.m_rescale[0];
  m_rescale[1] = source.m_rescale[1];
  m_currentWindow = source.m_currentWindow;
  m_defaultWindow = source.m_defaultWindow;
  m_currentLut = source.m_currentLut;
  m_defaultLut = source.m_defaultLut;
  // The copy owns its own LUTs and windows: freeing the source leaves it intact.
  m_ownsLuts = true;
  if (source.m_modalityLut) m_modalityLut = source.m_modalityLut->Clone();
  if (source.m_luts) {
    m_luts = new CGArray<CGDicomLut>();
    for (INT_PTR i = 0; i < source.m_luts->GetSize(); ++i) {
      const CGDicomLut* lut = source.m_luts->GetAt(i);
      if (!lut) break;
      m_luts->Add(lut->Clone());
    }
  }
  if (source.m_windows) {
    m_windows = new CGArray<VOIWindow>();
    for (INT_PTR i = 0; i < source.m_windows->GetSize(); ++i) {
      const VOIWindow* window = source.m_windows->GetAt(i);
      if (!window) break;
      m_windows->Add(new VOIWindow(*window));
    }
  }
  m_filterType = source.m_filterType;
  std::memcpy(m_filter, source.m_filter, sizeof m_filter);
  m_unsharp = source.m_unsharp;
  m_imageFrameDelay = source.m_imageFrameDelay;
  m_cineDelay = source.m_cineDelay;
  if (source.m_parameters) m_parameters = source.m_parameters->Clone();
}

void CParametresImage::ResetAll() {
  Reset(0);
  m_imageWidth = m_imageHeight = -1;
  verticalFlip = horizontalFlip = false;
  m_defaultFlips[0] = m_defaultFlips[1] = 0;
  m_outputWidth = m_outputHeight = 0;
  m_defaultInversion = false;
  SetModified();
  SetGeometryModified();
}

void CParametresImage::Reset(int) {
  ResetWindowingAndColors();
  m_inversion = 0;
  m_reservedInt = 0;
  for (int32_t& flag : m_reservedFlags) flag = 1;
  panX = panY = 0.0f;
  verticalFlip = m_defaultFlips[0] != 0;
  horizontalFlip = m_defaultFlips[1] != 0;
  rotated = false;
  zoomFactor = -1.0f;
  m_presentationMagnification = -1;
  SetZoomState(0, nullptr);
  m_reservedText.clear();
  m_rescale[0] = 1.0;
  m_rescale[1] = 0.0;
  m_displayedAreaSet = false;
  std::memset(m_displayedArea, 0, sizeof m_displayedArea);
  m_reservedInts[0] = m_reservedInts[1] = 0;
  SelectVOIWindow(m_defaultWindow);
  SelectDicomLut(m_defaultLut);
  m_unsharp = 0.0f;
  m_filterType = static_cast<E_TYPE_FILTER>(0);
  // Readers divide by the delay: a reset returns to the image's own frame time, else the
  // viewer's default, never to 0.
  m_cineDelay = m_imageFrameDelay > 0 ? m_imageFrameDelay : kDefaultCineDelayMs;
  SetGeometryModified();
  SetModified();
}

void CParametresImage::ResetWindowingAndColors() {
  m_center = m_defaultCenter;
  UpdateCurrentVOIWindowIndex();
  SetModified();
  m_width = m_defaultWidth;
  UpdateCurrentVOIWindowIndex();
  SetModified();
  m_levels[0] = m_levels[1] = m_levels[2] = 100;
  m_inversion = 0;
  m_windowingStamp = 0;
}

void CParametresImage::SetImageFrameDelay(int ms) {
  m_imageFrameDelay = ms > 0 ? ms : 0;
  SetCineFrameDelay(ms);
}

void CParametresImage::SetCineFrameDelay(int ms) {
  m_cineDelay = ms > 0 ? ms : (m_imageFrameDelay > 0 ? m_imageFrameDelay : kDefaultCineDelayMs);
}

// ---- windowing ----------------------------------------------------------------------

void CParametresImage::SelectVOIWindow(int index) {
  if (index == -1) {
    m_currentWindow = -1;
    return;
  }
  if (!m_windows || index < 0 || index >= m_windows->GetSize() || !m_windows->GetAt(index)) return;
  const VOIWindow* window = m_windows->GetAt(index);
  m_center = window->m_dCenter;
  m_width = window->m_dWidth;
  m_currentWindow = index;
  SelectDicomLut(-1);
}

void CParametresImage::SelectDicomLut(int index) {
  if (index == -1) {
    m_currentLut = -1;
    return;
  }
  CGDicomLut* lut = GetDicomLut(index);
  if (!lut || !lut->HasLut()) return;
  m_currentLut = index;
  m_center = lut->GetCenter();
  UpdateCurrentVOIWindowIndex();
  SetModified();
  m_width = lut->GetWitdh();
  UpdateCurrentVOIWindowIndex();
  SetModified();
  SelectVOIWindow(-1);
}

void CParametresImage::UpdateCurrentVOIWindowIndex() {
  if (!m_windows) return;
  for (INT_PTR i = 0; i < m_windows->GetSize(); ++i) {
    const VOIWindow* window = m_windows->GetAt(i);
    if (window && static_cast<long long>(window->m_dCenter) == static_cast<long long>(m_center) &&
        static_cast<long long>(window->m_dWidth) == static_cast<long long>(m_width)) {
      m_currentWindow = static_cast<int>(i);
      return;
    }
  }
}

int CParametresImage::GetDicomLutCount() const { return m_luts ? static_cast<int>(m_luts->GetSize()) : 0; }
int CParametresImage::GetVOIWindowCount() const { return m_windows ? static_cast<int>(m_windows->GetSize()) : 0; }

CGDicomLut* CParametresImage::GetDicomLut(int index) const {
  if (!m_luts || index < 0 || index >= m_luts->GetSize()) return nullptr;
  return m_luts->GetAt(index);
}

void CParametresImage::SetVOIWindows(CGArray<VOIWindow>* windows, int defaultIndex) {
  if (m_ownsLuts) {
    delete m_windows;
  }
  m_windows = windows;
  m_defaultWindow = defaultIndex;
}

void CParametresImage::SetDicomLuts(CGArray<CGDicomLut>* luts, int defaultIndex) {
  if (m_ownsLuts) {
    delete m_luts;
  }
  m_luts = luts;
  m_defaultLut = defaultIndex;
}

void CParametresImage::SetWindowCenter(double center) {
  m_center = center;
  UpdateCurrentVOIWindowIndex();
  SetModified();
}

void CParametresImage::SetWindowWidth(double width) {
  m_width = width;
  UpdateCurrentVOIWindowIndex();
  SetModified();
}

void CParametresImage::CopyWindowing(const CParametresImage& source) {
  if (m_bitsAllocated != -1 && source.m_bitsAllocated != -1 && m_bitsAllocated != source.m_bitsAllocated) return;
  if (source.m_windowingStamp == 0) {
    ResetWindowingAndColors();
    return;
  }
  m_inversion = source.m_inversion;
  SetWindowCenter(source.m_center);
  SetWindowWidth(source.m_width);
  std::memcpy(m_levels, source.m_levels, sizeof m_levels);
  if (source.m_currentWindow == -1 && source.m_currentLut != -1) SelectDicomLut(source.m_currentLut);
  else SelectVOIWindow(source.m_currentWindow);
  SetModified();
}

void CParametresImage::CopyInversionAndVOI(const CParametresImage& source) {
  if (m_bitsAllocated != -1 && source.m_bitsAllocated != -1 && m_bitsAllocated != source.m_bitsAllocated) return;
  m_inversion = source.m_inversion;
  if (source.m_currentWindow == -1 && source.m_currentLut != -1) SelectDicomLut(source.m_currentLut);
  else SelectVOIWindow(source.m_currentWindow);
  SetModified();
}

// ---- geometry -----------------------------------------------------------------------

TI_Raster CParametresImage::ImageRaster() const { return SizedRaster(m_imageWidth, m_imageHeight); }
TI_Raster CParametresImage::OutputRaster() const { return SizedRaster(m_outputWidth, m_outputHeight); }

TI_Mat CParametresImage::ScreenToImage(const TI_Raster& image, const TI_Raster& output) const {
  TI_ZoomParams params(*this);
  return TI_Screen2ImageTrans(&image, &output, &params);
}

void CParametresImage::SwitchVerticalFlip() {
  TI_GeometricTransformations::SwitchVerticalFlip();
  SetGeometryModified();
}

void CParametresImage::SwitchHorizontalFlip() {
  TI_GeometricTransformations::SwitchHorizontalFlip();
  SetGeometryModified();
}

void CParametresImage::RotateClockwize() {
  SetGeometryModified();
  TI_GeometricTransformations::RotateClockwize();
}

void CParametresImage::RotateCounterClockwize() {
  SetGeometryModified();
  TI_GeometricTransformations::RotateCounterClockwize();
}

void CParametresImage::SetImageSize(int width, int height) {
  bool unset = (m_imageWidth <= 0 && m_imageHeight <= 0);
  if (!unset && !(m_imageWidth == width && m_imageHeight == height)) Reset(0);
  m_imageWidth = width;
  m_imageHeight = height;
}

void CParametresImage::SetZoomFactor(float zoom) {
  if (zoom <= 0) zoom = 0.1f;
  if (std::fabs(zoomFactor - zoom) > 0.001f) SetGeometryModified();
  if (m_panConstraint == TI_PAN_NO_CONSTRAINT || m_outputWidth == 0 || m_imageWidth <= 0 || m_imageHeight <= 0) {
    zoomFactor = zoom;
    return;
  }
  // The constrained edge stays where it is on the output.
  TI_Raster image = ImageRaster(), output = OutputRaster();
  float ax = m_panConstraint == TI_PAN_KEEP_RIGHT ? static_cast<float>(m_outputWidth) : 0.0f;
  float ay = static_cast<float>(m_outputHeight) * 0.5f;
  Point before = Through(ScreenToImage(image, output), ax, ay);
  TI_ZoomParams params(*this);
  params.zoomFactor = zoom;
  TI_Mat after = TI_Screen2ImageTrans(&image, &output, &params);
  Point moved = Through(after, ax, ay);
  after.AddTranslation(before.x - moved.x, before.y - moved.y, 0.0f);
  TI_CalcPanFromTrans(&image, &output, &params, after);
  panX = params.panX;
  panY = params.panY;
  zoomFactor = zoom;
}

void CParametresImage::SetPanAxis(int axis, float value, float limit) {
  float x0 = panX, y0 = panY;
  (axis == 0 ? panX : panY) = value;
  ApplyPanLimits(axis != 0, axis > 0, limit);
  if (std::fabs(panX - x0) + std::fabs(panY - y0) > 0.00001f) SetGeometryModified();
}

void CParametresImage::MovePan(int axis, float delta, float limit) {
  float x0 = panX, y0 = panY;
  // A negative axis moves pan y but is tested as the horizontal axis (the pipeline's
  // re-application of the limits).
  if (axis >= 0) SetGeometryModified();
  (axis == 0 ? panX : panY) += delta;
  ApplyPanLimits(axis != 0, axis > 0, limit);
  if (std::fabs(panX - x0) + std::fabs(panY - y0) > 0.00001f) SetGeometryModified();
}

void CParametresImage::ApplyPanLimits(bool changedY, bool vertical, float limit) {
  float& changed = changedY ? panY : panX;
  if (m_panConstraint == TI_PAN_NO_CONSTRAINT || vertical) {
    if (changed > limit) changed = limit;
    if (changed < -limit) changed = -limit;
  }
  if (m_panConstraint == TI_PAN_NO_CONSTRAINT || m_imageWidth <= 0 || m_outputWidth <= 0) return;
  if (m_zoomState && !m_zoomState->AllowsPanConstraint()) return;
  TI_Raster image = ImageRaster(), output = OutputRaster();
  TI_Mat m = ScreenToImage(image, output);
  float left = Through(m, 0.0f, 0.0f).x, right = Through(m, static_cast<float>(m_outputWidth), 0.0f).x;
  float width = static_cast<float>(m_imageWidth);
  float xmin = 0.0f, xmax = width;
  if (m_referenceRect.width > 0) {
    xmin = static_cast<float>(m_referenceRect.x);
    xmax = static_cast<float>(m_referenceRect.x + m_referenceRect.width);
  }
  if (m_panConstraint == TI_PAN_KEEP_RIGHT) {
    if (right > width) panX += (width - right) / width;
    else if (right < width && left < xmin) panX += std::min(xmin - left, width - right) / width;
  } else {
    if (left < 0) panX -= left / width;
    else if (left > 0 && right > xmax) panX -= std::min(left, right - xmax) / width;
  }
}

void CParametresImage::SetPixelAspect(float ratio) {
  if (ratio > 1) m_stretch[0] = ratio;
  else if (ratio > 0) m_stretch[1] = 1.0f / ratio;
}

float CParametresImage::GetEffectivePanY() const {
  if (!m_panRelativeToReference || m_referenceRect.height == 0 || m_imageHeight <= 0) return panY;
  return panY + static_cast<float>(m_referenceRect.y + m_referenceRect.height / 2) / m_imageHeight - 0.5f;
}

float CParametresImage::GetFitFactor() const {
  if (m_imageWidth <= 0 || m_imageHeight <= 0) return 0.0f;
  return std::min(static_cast<float>(m_outputWidth) / m_imageWidth, static_cast<float>(m_outputHeight) / m_imageHeight);
}

float CParametresImage::GetFitScale() {
  TI_Raster image = ImageRaster(), output = OutputRaster();
  TI_GeometricTransformations unit;
  unit.zoomFactor = 1.0f;
  unit.panX = unit.panY = 0.0f;
  return Scale(TI_Screen2ImageSimpleZoomTrans(&image, &output, &unit));
}

void CParametresImage::SetDisplayedArea(bool set, int left, int top, int right, int bottom) {
  m_displayedAreaSet = set;
  m_displayedArea[0] = left;
  m_displayedArea[1] = top;
  m_displayedArea[2] = right;
  m_displayedArea[3] = bottom;
}

void CParametresImage::FitToOutput(const TI_Raster& output) {
  m_outputWidth = output.width;
  m_outputHeight = output.height;
  if (m_imageWidth <= 0 || m_imageHeight <= 0 || output.width <= 0 || output.height <= 0) return;
  int rw = m_imageWidth, rh = m_imageHeight;
  if (m_displayedAreaSet) {
    rw = m_displayedArea[2] - m_displayedArea[0];
    rh = m_displayedArea[3] - m_displayedArea[1];
  }
  if (rotated) std::swap(rw, rh);
  if (rw <= 0 || rh <= 0) return;
  TI_ZoomParams unit;
  TI_Raster region = SizedRaster(rw, rh), image = ImageRaster();
  float sRegion = Scale(TI_Screen2ImageTrans(&region, &output, &unit));
  float sImage = Scale(TI_Screen2ImageTrans(&image, &output, &unit));
  if (sRegion > 0) SetZoomFactor(sImage / sRegion);
  ApplyAlignment();
}

void CParametresImage::ApplyAlignment() {
  float x = 0.0f, y = 0.0f;
  if (m_displayedAreaSet && m_imageWidth > 0 && m_imageHeight > 0) {
    x = ((m_displayedArea[2] - m_displayedArea[0]) * 0.5f + m_displayedArea[0]) / m_imageWidth - 0.5f;
    y = ((m_displayedArea[3] - m_displayedArea[1]) * 0.5f + m_displayedArea[1]) / m_imageHeight - 0.5f;
  } else if (m_panConstraint == TI_PAN_KEEP_RIGHT) {
    x = 1.0f;
  } else if (m_panConstraint == TI_PAN_KEEP_LEFT) {
    x = -1.0f;
  }
  SetPanAxis(0, x, 0.5f);
  SetPanAxis(1, y, 0.5f);
}

bool CParametresImage::IsSameView(const CParametresImage& a, const CParametresImage& b) {
  if (!a.m_parameters || !b.m_parameters) return false;
  const char* va = a.m_parameters->GetStringValue("View");
  const char* vb = b.m_parameters->GetStringValue("View");
  return va && vb && std::strcmp(va, vb) == 0;
}

void CParametresImage::SyncGeometry(const CParametresImage& source) {
  if (this == &source) return;
  if (m_syncMode == 1) {
    if (viewer::CViewerContext::Get().mammoSyncMode.load() == 2 && !IsSameView(*this, source)) return;
    float mine = m_pixelSpacing * const_cast<CParametresImage*>(this)->GetFitScale();
    float theirs = source.m_pixelSpacing * const_cast<CParametresImage&>(source).GetFitScale();
    float ratio = (mine > 0 && theirs > 0) ? mine / theirs : 1.0f;
    SetGeometryModified();
    m_zoomState = source.m_zoomState ? source.m_zoomState->Clone(this) : std::make_shared<CZoomStateFitToOutput>(this);
    m_reservedInt = source.m_reservedInt;
    m_presentationMagnification = source.m_presentationMagnification;
    zoomFactor = source.zoomFactor * ratio;
    m_panRelativeToReference = source.m_panRelativeToReference;
    panX = source.panX;
    panY = source.panY;
    if (m_panConstraint != source.m_panConstraint) panX = -panX;
    if (horizontalFlip != source.horizontalFlip) panY = -panY;
    rotated = source.rotated;
    return;
  }
  if (m_imageWidth != source.m_imageWidth || m_imageHeight != source.m_imageHeight) return;
  SetGeometryModified();
  m_zoomState = source.m_zoomState ? source.m_zoomState->Clone(this) : std::make_shared<CZoomStateFitToOutput>(this);
  m_reservedInt = source.m_reservedInt;
  m_presentationMagnification = source.m_presentationMagnification;
  TI_GeometricTransformations::operator=(source);
}

void CParametresImage::ComputeCellZoomParams(const RECT& cellRect, const TI_Raster& image, const TI_Raster& output,
                                             TI_ZoomParams& params) const {
  int w = cellRect.right - cellRect.left, h = cellRect.bottom - cellRect.top;
  if (w == 0 || h == 0) {
    w = image.width;
    h = image.height;
  }
  TI_Raster shown = SizedRaster(w, h);
  TI_Mat m = TI_Screen2ImageTrans(&image, &shown, &params);
  Point a = Through(m, 0.0f, 0.0f), b = Through(m, static_cast<float>(w), static_cast<float>(h));
  TI_3Vec corners[2] = {TI_3Vec(a.x, a.y, 0.0f, 1.0f), TI_3Vec(b.x, b.y, 0.0f, 1.0f)};
  TI_FitCornersToScreen(&params, &image, &output, corners, m_panConstraint);
}

// ---- zoom policy --------------------------------------------------------------------

void CParametresImage::SetZoomState(int type, const TI_Rect* rect) {
  switch (type) {
    case 1: m_zoomState = std::make_shared<CZoomState100Percent>(this); break;
    case 2: m_zoomState = std::make_shared<CZoomStateTrueSize>(this); break;
    case 4: m_zoomState = std::make_shared<CZoomStateUser>(this); break;
    case 6:
      if (rect) {
        m_zoomState = std::make_shared<CZoomStatePartialViewForROI>(this, *rect);
        break;
      }
      [[fallthrough]];
    default: m_zoomState = std::make_shared<CZoomStateFitToOutput>(this); break;
  }
  m_panRelativeToReference = type == 1 || type == 2 || type == 4 || type == 5;
}

void CParametresImage::ApplyZoomPolicy(CViewerImage* image, const TI_Raster& imageRaster, const TI_Raster& output) {
  if (m_zoomState) m_zoomState->Apply(image, imageRaster, output);
}

void CParametresImage::ApplyZoomPolicyFactor() {
  if (m_zoomState) m_zoomState->ApplyZoomFactor();
}

int CParametresImage::GetZoomType() const { return m_zoomState ? m_zoomState->GetType() : 0; }
std::string CParametresImage::GetZoomText() const { return m_zoomState ? m_zoomState->GetZoomText() : ""; }
std::string CParametresImage::GetZoomLabel() const { return m_zoomState ? m_zoomState->GetLabel() : ""; }

void CParametresImage::OnZoomCommand(const char* name) {
  if (m_zoomState) m_zoomState->OnCommand(name);
}
