/*
 * Holds how one image is displayed: window and LUT choice, colours, orientation, zoom, pan and
 * cine delay. Centre and width are tied to the lists of VOI windows and LUTs, where picking an
 * entry of one list drops the choice in the other. Zooming is delegated to a replaceable policy
 * object that is bound to this state, so copies clone it. Pan is a fraction of the image size, and
 * an optional constraint keeps one side of the image at the output's edge. The image and output
 * sizes must be set before the geometry means anything; until then the calculations fall back to
 * neutral values.
 */
#include <viewer/CParametresImage.h>

#include <viewer/ViewerDisplayContext.h>

#include <foundation/GParameterSet.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Vec.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A raster that carries a size for the geometry functions and no pixels.
TI_Raster SizedRaster(int width, int height) {
  TI_Raster r;
  r.width = width;
  r.height = height;
  r.bitsPerPixel = 8;
  return r;
}

float Scale(const TI_Raster& image, const TI_Raster& output, const TI_ZoomParams& params) {
  // Image pixels per screen pixel. The determinant is an area factor, so its root is the length
  // factor: 4 gives 2. The absolute value is needed because a mirror makes the determinant
  // negative.
  return std::sqrt(std::fabs(TI_Det(TI_Screen2ImageTrans(&image, &output, &params))));
}

}  // namespace

CParametresImage::CParametresImage() {
  Init();
  ResetAll();
}

// A memberwise copy would share the policy, which is bound to the source, and point into lists the
// source may own. Init gives the members defined values, then Copy makes clones.
CParametresImage::CParametresImage(const CParametresImage& other) : TI_GeometricTransformations() {
  Init();
  Copy(other);
}

CParametresImage& CParametresImage::operator=(const CParametresImage& other) {
  if (this != &other) Copy(other);
  return *this;
}

CParametresImage::~CParametresImage() = default;

// The plain list pointers may still refer to these copies, so a caller has to clear or replace
// them too. Init nulls them before it calls this.
void CParametresImage::FreeOwnedCopies() {
  m_ownedVoiWindows.reset();
  m_ownedVoiLuts.reset();
  m_ownedModalityLut.reset();
}

// Gives the members their unset values: -1 mostly means not known yet, as for the image size, the
// pixel spacing and the window. The flips, the rotation and the pan of the base class are left to
// Reset.
void CParametresImage::Init() {
  zoomFactor = -1.0f;
  for (int32_t& f : m_reservedFlags) f = 1;
  std::fill(std::begin(m_referenceRect), std::end(m_referenceRect), 0);
  m_panRelativeToReference = false;
  m_syncMode = 0;
  m_panConstraint = TI_PAN_NO_CONSTRAINT;
  m_windowingStamp = 0;
  m_geometryStamp = 0;
  m_reservedInts[0] = m_reservedInts[1] = 0;
  m_windowCenter = m_windowWidth = -1.0;
  m_defaultWindowCenter = m_defaultWindowWidth = -1.0;
  m_redLevel = m_greenLevel = m_blueLevel = 100;
  m_bitsAllocated = -1;
  m_reservedText.clear();
  m_zoomState = std::make_shared<CZoomStateFitToOutput>(this);
  m_imageWidth = m_imageHeight = -1;
  m_horizontalStretch = m_verticalStretch = 1.0f;
  m_outputWidth = m_outputHeight = 0;
  m_inversion = 0;
  m_defaultInversion = false;
  m_presentationMagnification = -1.0;
  m_defaultVerticalFlip = m_defaultHorizontalFlip = 0;
  m_magnification = 1.0f;
  m_pixelSpacing = -1.0f;
  m_screenPixelSize = -1.0f;
  m_reservedInt = 0;
  m_displayedAreaSet = false;
  std::fill(std::begin(m_displayedArea), std::end(m_displayedArea), 0);
  m_rescaleSlope = 1.0;
  m_rescaleIntercept = 0.0;
  m_currentVOIWindowIndex = m_defaultVOIWindowIndex = -1;
  m_voiWindows = nullptr;
  m_currentVOILutIndex = m_defaultVOILutIndex = -1;
  m_voiLuts = nullptr;
  m_modalityLut = nullptr;
  m_filterType = 0;
  m_filterParameters[0] = 0.95f;
  m_filterParameters[1] = 25.0f;
  m_filterParameters[2] = 0.3f;
  m_unsharpStrength = 0.0f;
  m_cineFrameDelay = 0;
  m_defaultCineFrameDelay = 0;
  m_parameters.reset();
  FreeOwnedCopies();
}

void CParametresImage::Copy(const CParametresImage& s) {
  if (this == &s) return;
  // Starting from Init frees the old clones and nulls the list pointers, so a list the source
  // lacks ends up null here too.
  Init();
  TI_GeometricTransformations::operator=(s);
  std::copy(std::begin(s.m_reservedFlags), std::end(s.m_reservedFlags), m_reservedFlags);
  std::copy(std::begin(s.m_referenceRect), std::end(s.m_referenceRect), m_referenceRect);
  m_panRelativeToReference = s.m_panRelativeToReference;
  m_syncMode = s.m_syncMode;
  m_panConstraint = s.m_panConstraint;
  m_windowingStamp = s.m_windowingStamp;
  m_geometryStamp = s.m_geometryStamp;
  m_reservedInts[0] = s.m_reservedInts[0];
  m_reservedInts[1] = s.m_reservedInts[1];
  m_windowCenter = s.m_windowCenter;
  m_windowWidth = s.m_windowWidth;
  m_defaultWindowCenter = s.m_defaultWindowCenter;
  m_defaultWindowWidth = s.m_defaultWindowWidth;
  m_redLevel = s.m_redLevel;
  m_greenLevel = s.m_greenLevel;
  m_blueLevel = s.m_blueLevel;
  m_bitsAllocated = s.m_bitsAllocated;
  m_reservedText = s.m_reservedText;
  // The clone is bound to this state. Sharing the pointer would let the policy zoom the source
  // instead.
  m_zoomState = s.m_zoomState ? s.m_zoomState->Clone(this) : std::make_shared<CZoomStateFitToOutput>(this);
  m_imageWidth = s.m_imageWidth;
  m_imageHeight = s.m_imageHeight;
  m_horizontalStretch = s.m_horizontalStretch;
  m_verticalStretch = s.m_verticalStretch;
  m_outputWidth = s.m_outputWidth;
  m_outputHeight = s.m_outputHeight;
  m_inversion = s.m_inversion;
  m_defaultInversion = s.m_defaultInversion;
  m_presentationMagnification = s.m_presentationMagnification;
  m_defaultVerticalFlip = s.m_defaultVerticalFlip;
  m_defaultHorizontalFlip = s.m_defaultHorizontalFlip;
  m_magnification = s.m_magnification;
  m_pixelSpacing = s.m_pixelSpacing;
  m_screenPixelSize = s.m_screenPixelSize;
  m_reservedInt = s.m_reservedInt;
  m_displayedAreaSet = s.m_displayedAreaSet;
  std::copy(std::begin(s.m_displayedArea), std::end(s.m_displayedArea), m_displayedArea);
  m_rescaleSlope = s.m_rescaleSlope;
  m_rescaleIntercept = s.m_rescaleIntercept;
  m_currentVOIWindowIndex = s.m_currentVOIWindowIndex;
  m_defaultVOIWindowIndex = s.m_defaultVOIWindowIndex;
  m_currentVOILutIndex = s.m_currentVOILutIndex;
  m_defaultVOILutIndex = s.m_defaultVOILutIndex;
  // Lists are cloned even if the source merely refers to them, so the copy stays valid when the
  // source or the owner of its lists goes away.
  if (s.m_modalityLut != nullptr) {
    m_ownedModalityLut.reset(s.m_modalityLut->Clone());
    m_modalityLut = m_ownedModalityLut.get();
  }
  if (s.m_voiLuts != nullptr) {
    m_ownedVoiLuts = std::make_unique<CGArray<CGDicomLut>>();
    for (INT_PTR i = 0; i < s.m_voiLuts->GetSize(); ++i) {
      const CGDicomLut* lut = s.m_voiLuts->GetAt(i);
      // Copying ends at the first null entry. The entries before it keep their indices, which the
      // selected and default LUT index rely on.
      if (lut == nullptr) break;
      m_ownedVoiLuts->Add(lut->Clone());
    }
    m_voiLuts = m_ownedVoiLuts.get();
  }
  if (s.m_voiWindows != nullptr) {
    m_ownedVoiWindows.reset(s.m_voiWindows->Clone());
    m_voiWindows = m_ownedVoiWindows.get();
  }
  m_filterType = s.m_filterType;
  std::copy(std::begin(s.m_filterParameters), std::end(s.m_filterParameters), m_filterParameters);
  m_unsharpStrength = s.m_unsharpStrength;
  m_cineFrameDelay = s.m_cineFrameDelay;
  m_defaultCineFrameDelay = s.m_defaultCineFrameDelay;
  m_parameters = s.m_parameters ? s.m_parameters->Clone() : nullptr;
}

// A full reset also forgets the image size, the output size and the default orientation. Reset
// comes first because it sets the flips from those defaults, which are cleared afterwards.
void CParametresImage::ResetAll() {
  Reset(0);
  m_imageWidth = m_imageHeight = -1;
  verticalFlip = horizontalFlip = false;
  m_defaultVerticalFlip = m_defaultHorizontalFlip = 0;
  m_outputWidth = m_outputHeight = 0;
  m_defaultInversion = false;
  SetModified();
  SetGeometryModified();
}

// Returns to the defaults of the current image. The image and output sizes, the lists and the
// default values themselves are kept, which lets SetImageSize call this when the size changes.
void CParametresImage::Reset(int /*unused*/) {
  ResetWindowingAndColors();
  m_inversion = 0;
  m_reservedInt = 0;
  for (int32_t& f : m_reservedFlags) f = 1;
  panX = panY = 0.0f;
  verticalFlip = m_defaultVerticalFlip != 0;
  horizontalFlip = m_defaultHorizontalFlip != 0;
  rotated = false;
  zoomFactor = -1.0f;  // the next policy application computes it
  m_presentationMagnification = -1.0;
  SetZoomState(0, nullptr);
  m_reservedText.clear();
  m_rescaleSlope = 1.0;
  m_rescaleIntercept = 0.0;
  m_displayedAreaSet = false;
  std::fill(std::begin(m_displayedArea), std::end(m_displayedArea), 0);
  m_reservedInts[0] = m_reservedInts[1] = 0;
  // The window is selected before the LUT, so a valid default LUT wins: selecting it clears the
  // window index. A default LUT of -1 just clears the LUT index and leaves the window selected.
  SelectVOIWindow(m_defaultVOIWindowIndex);
  SelectDicomLut(m_defaultVOILutIndex);
  m_unsharpStrength = 0.0f;
  m_filterType = 0;
  // The cine readers divide by the delay: never leave 0 behind.
  m_cineFrameDelay = m_defaultCineFrameDelay > 0 ? m_defaultCineFrameDelay : kDefaultCineFrameDelay;
  SetGeometryModified();
  SetModified();
}

void CParametresImage::ResetWindowingAndColors() {
  m_windowCenter = m_defaultWindowCenter;
  UpdateCurrentVOIWindowIndex();
  SetModified();
  m_windowWidth = m_defaultWindowWidth;
  UpdateCurrentVOIWindowIndex();
  SetModified();
  m_redLevel = m_greenLevel = m_blueLevel = 100;
  m_inversion = 0;
  // The stamp is zeroed after the calls to SetModified. CopyWindowing takes a stamp of 0 in its
  // source as windowing nobody has changed.
  m_windowingStamp = 0;
}

// ---- orientation --------------------------------------------------------------------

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

// ---- windowing ------------------------------------------------------------------------

void CParametresImage::SelectVOIWindow(int index) {
  if (index == -1) {
    m_currentVOIWindowIndex = -1;
    return;
  }
  if (m_voiWindows == nullptr || index < 0 || index >= m_voiWindows->GetSize()) return;
  const VOIWindow* window = m_voiWindows->GetAt(index);
  if (window == nullptr) return;
  m_windowCenter = window->m_dCenter;
  m_windowWidth = window->m_dWidth;
  m_currentVOIWindowIndex = index;
  // A window and a LUT are not selected together. The two selectors call each other with -1, which
  // returns at once, so the calls do not go round in circles.
  SelectDicomLut(-1);
}

void CParametresImage::SelectDicomLut(int index) {
  if (index == -1) {
    m_currentVOILutIndex = -1;
    return;
  }
  CGDicomLut* lut = GetDicomLut(index);
  // An entry without table data is refused before anything changes, so the earlier selection
  // stays.
  if (lut == nullptr || !lut->HasLut()) return;
  m_currentVOILutIndex = index;
  m_windowCenter = lut->GetCenter();
  UpdateCurrentVOIWindowIndex();
  SetModified();
  m_windowWidth = lut->GetWitdh();
  UpdateCurrentVOIWindowIndex();
  SetModified();
  // The updates above may have found a listed window with the same values as the LUT. Clearing the
  // index last leaves the LUT as the one selection.
  SelectVOIWindow(-1);
}

// Finds the listed window that matches the current centre and width and makes it the selected one.
// If nothing matches, the index stays as it is.
void CParametresImage::UpdateCurrentVOIWindowIndex() {
  if (m_voiWindows == nullptr) return;
  const long long c = static_cast<long long>(m_windowCenter), w = static_cast<long long>(m_windowWidth);
  for (INT_PTR i = 0; i < m_voiWindows->GetSize(); ++i) {
    const VOIWindow* window = m_voiWindows->GetAt(i);
    if (window == nullptr) continue;
    // Only whole parts are compared, so 40.7 / 400.2 matches a listed 40 / 400. Among duplicates
    // the first one wins.
    if (static_cast<long long>(window->m_dCenter) == c && static_cast<long long>(window->m_dWidth) == w) {
      m_currentVOIWindowIndex = static_cast<int32_t>(i);
      return;
    }
  }
}

int CParametresImage::GetDicomLutCount() const { return m_voiLuts ? static_cast<int>(m_voiLuts->GetSize()) : 0; }
int CParametresImage::GetVOIWindowCount() const {
  return m_voiWindows ? static_cast<int>(m_voiWindows->GetSize()) : 0;
}

CGDicomLut* CParametresImage::GetDicomLut(int index) const {
  if (m_voiLuts == nullptr || index < 0 || index >= m_voiLuts->GetSize()) return nullptr;
  return m_voiLuts->GetAt(index);
}

void CParametresImage::SetWindowCenter(double center) {
  m_windowCenter = center;
  UpdateCurrentVOIWindowIndex();
  SetModified();
}

void CParametresImage::SetWindowWidth(double width) {
  m_windowWidth = width;
  UpdateCurrentVOIWindowIndex();
  SetModified();
}

void CParametresImage::SetRedLevel(int level) {
  m_redLevel = level;
  SetModified();
}
void CParametresImage::SetGreenLevel(int level) {
  m_greenLevel = level;
  SetModified();
}
void CParametresImage::SetBlueLevel(int level) {
  m_blueLevel = level;
  SetModified();
}

// The list is referred to, not copied, so it must outlive its use here. A clone left from an
// earlier Copy is freed. The default takes effect at the next Reset, and the current selection is
// not touched.
void CParametresImage::SetVOIWindows(CGArray<VOIWindow>* windows, int defaultIndex) {
  m_ownedVoiWindows.reset();
  m_voiWindows = windows;
  m_defaultVOIWindowIndex = defaultIndex;
}

void CParametresImage::SetDicomLuts(CGArray<CGDicomLut>* luts, int defaultIndex) {
  m_ownedVoiLuts.reset();
  m_voiLuts = luts;
  m_defaultVOILutIndex = defaultIndex;
}

void CParametresImage::CopyWindowing(const CParametresImage& s) {
  // Window values do not carry over between pixel depths, so differing depths copy nothing. A
  // depth of -1 is unknown and does not block the copy.
  if (m_bitsAllocated != -1 && s.m_bitsAllocated != -1 && m_bitsAllocated != s.m_bitsAllocated) return;
  // The source still has its default windowing, so this state goes back to its own defaults rather
  // than taking those of another image.
  if (s.m_windowingStamp == 0) {
    ResetWindowingAndColors();
    return;
  }
  m_inversion = s.m_inversion;
  m_windowCenter = s.m_windowCenter;
  UpdateCurrentVOIWindowIndex();
  SetModified();
  m_windowWidth = s.m_windowWidth;
  UpdateCurrentVOIWindowIndex();
  SetModified();
  m_redLevel = s.m_redLevel;
  m_greenLevel = s.m_greenLevel;
  m_blueLevel = s.m_blueLevel;
  // The index is looked up in this state's own lists, so a valid one replaces the centre and width
  // just copied with the local entry's values. An index this state does not have leaves the copied
  // values standing.
  if (s.m_currentVOIWindowIndex == -1 && s.m_currentVOILutIndex != -1) {
    SelectDicomLut(s.m_currentVOILutIndex);
  } else {
    SelectVOIWindow(s.m_currentVOIWindowIndex);
  }
  SetModified();
}

// Unlike CopyWindowing, this does not copy centre, width or colours. They change at most through
// the entry selected by the same index in this state's lists.
void CParametresImage::CopyInversionAndVOI(const CParametresImage& s) {
  if (m_bitsAllocated != -1 && s.m_bitsAllocated != -1 && m_bitsAllocated != s.m_bitsAllocated) return;
  m_inversion = s.m_inversion;
  if (s.m_currentVOIWindowIndex == -1 && s.m_currentVOILutIndex != -1) {
    SelectDicomLut(s.m_currentVOILutIndex);
  } else {
    SelectVOIWindow(s.m_currentVOIWindowIndex);
  }
  SetModified();
}

// ---- geometry -------------------------------------------------------------------------

TI_Raster CParametresImage::ImageRaster() const { return SizedRaster(m_imageWidth, m_imageHeight); }
TI_Raster CParametresImage::OutputRaster() const { return SizedRaster(m_outputWidth, m_outputHeight); }

void CParametresImage::SetImageSize(int width, int height) {
  // A state that has no size yet (-1 after a full reset, or 0) takes the first one as is.
  const bool unset = m_imageWidth <= 0 || m_imageHeight <= 0;
  // Zoom, pan and windowing were chosen for the old size, so a real change of size drops them.
  // Setting the same size again keeps them.
  if (!unset && (m_imageWidth != width || m_imageHeight != height)) Reset(0);
  m_imageWidth = width;
  m_imageHeight = height;
}

void CParametresImage::SetZoomFactor(float z) {
  // Zero and negative factors would break the divisions and matrices built on the zoom, so they
  // become 0.1.
  if (z <= 0.0f) z = 0.1f;
  if (std::fabs(zoomFactor - z) > 0.001f) SetGeometryModified();
  // Without a constraint the pan stays as it is. The same goes for missing sizes and for the -1
  // that Reset leaves, as there is then no earlier view to hold on to.
  if (m_panConstraint == TI_PAN_NO_CONSTRAINT || m_outputWidth == 0 || zoomFactor <= 0.0f || m_imageWidth <= 0 ||
      m_imageHeight <= 0) {
    zoomFactor = z;
    return;
  }
  // The constrained edge stays put: the anchor keeps the image point it showed.
  const TI_Raster image = ImageRaster(), output = OutputRaster();
  // The anchor is the middle of the output's right edge under TI_PAN_KEEP_RIGHT and of the left
  // edge otherwise.
  const TI_3Vec anchor(m_panConstraint == TI_PAN_KEEP_RIGHT ? static_cast<float>(m_outputWidth) : 0.0f,
                       static_cast<float>(m_outputHeight) * 0.5f, 0.0f, 0.0f);
  TI_ZoomParams before(*this);
  TI_ZoomParams after(*this);
  after.zoomFactor = z;
  const TI_Mat mBefore = TI_Screen2ImageTrans(&image, &output, &before);
  TI_Mat mAfter = TI_Screen2ImageTrans(&image, &output, &after);
  const TI_3Vec pBefore = anchor * mBefore;
  const TI_3Vec pAfter = anchor * mAfter;
  // Both matrices map screen to image. Shifting the new one by the difference puts the old image
  // point under the anchor again, and the pan is then read back from the shifted matrix.
  mAfter.AddTranslation(pBefore.x - pAfter.x, pBefore.y - pAfter.y, 0.0f);
  TI_CalcPanFromTrans(&image, &output, &after, mAfter);
  panX = after.panX;
  panY = after.panY;
  zoomFactor = z;
}

// Pan x under a constraint: the kept edge of the image goes back to the output's edge.
void CParametresImage::ApplyPanConstraint() {
  if (m_panConstraint == TI_PAN_NO_CONSTRAINT || m_imageWidth <= 0 || m_outputWidth <= 0) return;
  // A policy can refuse the constraint, and the pan then stays as it was set.
  if (m_zoomState && !m_zoomState->AllowsPanConstraint()) return;
  const TI_Raster image = ImageRaster(), output = OutputRaster();
  TI_ZoomParams params(*this);
  const TI_Mat m = TI_Screen2ImageTrans(&image, &output, &params);
  // The image columns the output spans, whichever way a left-right mirror turns them: a
  // mirrored mammogram keeps its chest wall against the edge it is shown at.
  const float a = (TI_3Vec(0.0f, 0.0f, 0.0f, 0.0f) * m).x;
  const float b = (TI_3Vec(static_cast<float>(m_outputWidth), 0.0f, 0.0f, 0.0f) * m).x;
  const float L = std::min(a, b), R = std::max(a, b);
  const float W = static_cast<float>(m_imageWidth);
  float xmin = 0.0f, xmax = W;
  // A reference rectangle with a width narrows the columns that have to stay in view to its own.
  // Without one the whole image width counts.
  if (m_referenceRect[2] > 0) {
    xmin = static_cast<float>(m_referenceRect[0]);
    xmax = static_cast<float>(m_referenceRect[0] + m_referenceRect[2]);
  }
  if (m_panConstraint == TI_PAN_KEEP_RIGHT) {
    // The output reaches past the right edge of the image. With W 1000 and R 1100, pan x drops by
    // 0.1, which brings R back to 1000.
    if (R > W) {
      panX += (W - R) / W;
    } else if (R < W && L < xmin) {
      panX += std::min(xmin - L, W - R) / W;
    }
  } else if (m_panConstraint == TI_PAN_KEEP_LEFT) {
    // The mirror case for the left side: L -50 raises pan x by 0.05 for a width of 1000, which
    // puts column 0 at the edge.
    if (L < 0.0f) {
      panX -= L / W;
    } else if (L > 0.0f && R > xmax) {
      panX -= std::min(L, R - xmax) / W;
    }
  }
}

// Sets one axis to an absolute value; 0 is x and any other number is y.
void CParametresImage::SetPanAxis(int axis, float value, float limit) {
  const float x0 = panX, y0 = panY;
  float& changed = axis == 0 ? panX : panY;
  changed = value;
  // Under a constraint pan x is not clamped here. ApplyPanConstraint limits it instead, so callers
  // may pass a value beyond the limit to push the image against its edge.
  if (m_panConstraint == TI_PAN_NO_CONSTRAINT || axis != 0) changed = std::clamp(changed, -limit, limit);
  ApplyPanConstraint();
  if (std::fabs(panX - x0) + std::fabs(panY - y0) > 0.00001f) SetGeometryModified();
}

// The relative form of SetPanAxis. A negative axis works on pan y but skips the unconditional
// modified mark, and under a constraint it skips the clamp as well. With a delta of 0 it thus
// checks the limits without reporting a change unless the pan moved.
void CParametresImage::MovePan(int axis, float delta, float limit) {
  const float x0 = panX, y0 = panY;
  if (axis >= 0) SetGeometryModified();
  float& changed = axis == 0 ? panX : panY;
  changed += delta;
  const int testAxis = axis < 0 ? 0 : axis;
  if (m_panConstraint == TI_PAN_NO_CONSTRAINT || testAxis != 0) changed = std::clamp(changed, -limit, limit);
  ApplyPanConstraint();
  if (std::fabs(panX - x0) + std::fabs(panY - y0) > 0.00001f) SetGeometryModified();
}

// The stretch goes to the axis that has to grow, so no factor set here is below 1: a ratio of 2
// stretches horizontally by 2, and 0.5 stretches vertically by 2. Zero and negative ratios are
// ignored.
void CParametresImage::SetPixelAspect(float ratio) {
  if (ratio > 1.0f) {
    m_horizontalStretch = ratio;
  } else if (ratio > 0.0f) {
    m_verticalStretch = 1.0f / ratio;
  }
}

// A width of 0 switches the rectangle off for the pan constraint, and a height of 0 switches it
// off for GetEffectivePanY.
void CParametresImage::SetReferenceRect(int x, int y, int width, int height) {
  m_referenceRect[0] = x;
  m_referenceRect[1] = y;
  m_referenceRect[2] = width;
  m_referenceRect[3] = height;
}

float CParametresImage::GetEffectivePanY() const {
  if (!m_panRelativeToReference || m_referenceRect[3] == 0 || m_imageHeight <= 0) return panY;
  // Moves the origin of pan y from the middle of the image to the middle of the reference
  // rectangle. For a height of 1000 and a rectangle from row 200 with height 400, the middle is
  // row 400, so 0.4 - 0.5 adds -0.1.
  return panY + static_cast<float>(m_referenceRect[1] + m_referenceRect[3] / 2) / static_cast<float>(m_imageHeight) -
         0.5f;
}

// Screen pixels per image pixel at which the whole image fits: 1000 by 2000 in an output of 500 by
// 500 gives 0.25, the smaller of 0.5 and 0.25. Unknown sizes give 1.
float CParametresImage::GetFitFactor() const {
  if (m_imageWidth <= 0 || m_imageHeight <= 0 || m_outputWidth <= 0 || m_outputHeight <= 0) return 1.0f;
  return std::min(static_cast<float>(m_outputWidth) / static_cast<float>(m_imageWidth),
                  static_cast<float>(m_outputHeight) / static_cast<float>(m_imageHeight));
}

// Image pixels per screen pixel, so the opposite sense of GetFitFactor. It uses a fresh
// transformation, which leaves this state's own zoom and pan out of the result.
float CParametresImage::GetFitScale() const {
  TI_Raster image = ImageRaster(), output = OutputRaster();
  if (image.width <= 0 || image.height <= 0 || output.width <= 0 || output.height <= 0) return 1.0f;
  TI_GeometricTransformations unit;
  return std::sqrt(std::fabs(TI_Det(TI_Screen2ImageSimpleZoomTrans(&image, &output, &unit))));
}

void CParametresImage::SetDisplayedArea(int left, int top, int right, int bottom) {
  m_displayedAreaSet = true;
  m_displayedArea[0] = left;
  m_displayedArea[1] = top;
  m_displayedArea[2] = right;
  m_displayedArea[3] = bottom;
}

void CParametresImage::FitToOutput(const TI_Raster& output) {
  // The output size is stored first, because SetZoomFactor and the pan constraint read it from the
  // state.
  m_outputWidth = output.width;
  m_outputHeight = output.height;
  if (m_imageWidth <= 0 || m_imageHeight <= 0 || output.width <= 0 || output.height <= 0) {
    SetZoomFactor(1.0f);
    ApplyAlignment();
    return;
  }
  int w = m_imageWidth, h = m_imageHeight;
  if (m_displayedAreaSet) {
    // Right and bottom count as edges, so 200 to 600 is 400 columns wide. An area with no width or
    // height ends in a zoom of 1.
    w = m_displayedArea[2] - m_displayedArea[0];
    h = m_displayedArea[3] - m_displayedArea[1];
  }
  // A quarter turn swaps the sides that have to fit into the output.
  if (rotated) std::swap(w, h);
  const TI_ZoomParams unit;
  const TI_Raster image = ImageRaster(), region = SizedRaster(w, h);
  const float sRegion = w > 0 && h > 0 ? Scale(region, output, unit) : 0.0f;
  const float sImage = Scale(image, output, unit);
  // The zoom is relative to the scale of the whole image. If the image needs 2 image pixels per
  // screen pixel and the area needs 1, the zoom is 2.
  SetZoomFactor(sRegion > 0.0f ? sImage / sRegion : 1.0f);
  ApplyAlignment();
}

void CParametresImage::ApplyAlignment() {
  float x = 0.0f, y = 0.0f;
  if (m_displayedAreaSet && m_imageWidth > 0 && m_imageHeight > 0) {
    const float l = static_cast<float>(m_displayedArea[0]), t = static_cast<float>(m_displayedArea[1]);
    const float r = static_cast<float>(m_displayedArea[2]), b = static_cast<float>(m_displayedArea[3]);
    // Pan from the image's middle to the area's middle: columns 200 to 600 of 1000 have their
    // middle at 400, so 0.4 - 0.5 gives -0.1.
    x = ((r - l) * 0.5f + l) / static_cast<float>(m_imageWidth) - 0.5f;
    y = ((b - t) * 0.5f + t) / static_cast<float>(m_imageHeight) - 0.5f;
  } else {
    // A full image width to one side is deliberately too far. SetPanAxis does not clamp x under a
    // constraint, and ApplyPanConstraint then pulls the image back until its kept edge meets the
    // output's edge.
    x = m_panConstraint == TI_PAN_KEEP_RIGHT ? 1.0f : m_panConstraint == TI_PAN_KEEP_LEFT ? -1.0f : 0.0f;
  }
  SetPanAxis(0, x, 0.5f);
  SetPanAxis(1, y, 0.5f);
}

void CParametresImage::SyncGeometry(const CParametresImage& s) {
  if (this == &s) return;
  if (m_syncMode == 1) {
    // In application mode 2 the geometry is passed on between images with the same "View" value
    // and no others.
    if (IViewerApplication::CurrentMammoSyncMode() == 2 && !IsSameView(*this, s)) return;
    const float mine = m_pixelSpacing * GetFitScale();
    const float theirs = s.m_pixelSpacing * s.GetFitScale();
    // Spacing times fit scale is the real length one screen pixel covers at zoom 1. With 0.2 here
    // and 0.1 there the ratio is 2, so a source zoom of 1.5 becomes 3 and both show the same size.
    // Without a known spacing on both sides the zoom is copied as it is.
    const float ratio = mine > 0.0f && theirs > 0.0f ? mine / theirs : 1.0f;
    SetGeometryModified();
    if (s.m_zoomState) m_zoomState = s.m_zoomState->Clone(this);
    m_reservedInt = s.m_reservedInt;
    m_presentationMagnification = s.m_presentationMagnification;
    zoomFactor = s.zoomFactor * ratio;
    m_panRelativeToReference = s.m_panRelativeToReference;
    panX = s.panX;
    panY = s.panY;
    // Images held at opposite edges mirror each other, so moving one away from its edge has to
    // move the other in the opposite direction.
    if (m_panConstraint != s.m_panConstraint && m_panConstraint != TI_PAN_NO_CONSTRAINT) panX = -panX;
    if (horizontalFlip != s.horizontalFlip) panY = -panY;
    rotated = s.rotated;
    return;
  }
  // Outside mode 1 pan and zoom are taken over unscaled, which fits images of equal size alone.
  // The base assignment further down copies the orientation along with them.
  if (m_imageWidth != s.m_imageWidth || m_imageHeight != s.m_imageHeight) return;
  SetGeometryModified();
  if (s.m_zoomState) m_zoomState = s.m_zoomState->Clone(this);
  m_reservedInt = s.m_reservedInt;
  m_presentationMagnification = s.m_presentationMagnification;
  TI_GeometricTransformations::operator=(s);
}

// Changes params so that what a cell of this size shows with them fills the output raster instead.
// The params are both input and result.
void CParametresImage::ComputeCellZoomParams(const RECT& cell, const TI_Raster& imageRaster,
                                             const TI_Raster& outputRaster, TI_ZoomParams& params) const {
  int w = cell.right - cell.left, h = cell.bottom - cell.top;
  // An empty cell stands for one of the image's own size, which avoids a raster without area.
  if (w == 0 || h == 0) {
    w = imageRaster.width;
    h = imageRaster.height;
  }
  const TI_Raster shown = SizedRaster(w, h);
  const TI_Mat m = TI_Screen2ImageTrans(&imageRaster, &shown, &params);
  // The image points at the cell's top left and bottom right corners. Fitting them to the output
  // keeps the same part of the image in view at another size.
  const TI_3Vec corners[2] = {TI_3Vec(0.0f, 0.0f, 0.0f, 0.0f) * m,
                              TI_3Vec(static_cast<float>(w), static_cast<float>(h), 0.0f, 0.0f) * m};
  TI_FitCornersToScreen(&params, &imageRaster, &outputRaster, corners, m_panConstraint);
}

// ---- zoom policy ----------------------------------------------------------------------

void CParametresImage::SetZoomState(int type, const TI_Rect* rect) {
  switch (type) {
    case 1: m_zoomState = std::make_shared<CZoomState100Percent>(this); break;
    case 2: m_zoomState = std::make_shared<CZoomStateTrueSize>(this); break;
    case 3: m_zoomState = std::make_shared<CZoomStateFitToROI>(this); break;
    case 4: m_zoomState = std::make_shared<CZoomStateUser>(this); break;
    case 5: m_zoomState = std::make_shared<CZoomStateFitBreastToWindow>(this); break;
    case 6:
      if (rect != nullptr) {
        m_zoomState = std::make_shared<CZoomStatePartialViewForROI>(this, *rect);
      } else {
        m_zoomState = std::make_shared<CZoomStatePartialViewForMammo>(this);
      }
      break;
    default: m_zoomState = std::make_shared<CZoomStateFitToOutput>(this); break;
  }
  // For these types pan y counts from the reference rectangle's middle, which GetEffectivePanY
  // turns into an image pan.
  m_panRelativeToReference = type == 1 || type == 2 || type == 4 || type == 5;
}

// The forwarders hold the policy while it runs: a policy may replace itself.
void CParametresImage::ApplyZoomPolicy(IZoomPolicyImage* image, const TI_Raster& imageRaster,
                                       const TI_Raster& outputRaster) {
  // The local pointer keeps the policy alive if its own call ends up in SetZoomState, which would
  // otherwise destroy the object while it is still running.
  if (std::shared_ptr<CZoomState> policy = m_zoomState) policy->Apply(image, imageRaster, outputRaster);
}

void CParametresImage::ApplyZoomPolicyFactor() {
  if (std::shared_ptr<CZoomState> policy = m_zoomState) policy->ApplyZoomFactor();
}

// A state without a policy reports 0, the same as fit to output.
int CParametresImage::GetZoomType() const { return m_zoomState ? m_zoomState->GetType() : 0; }

std::string CParametresImage::GetZoomText() const { return m_zoomState ? m_zoomState->GetZoomText() : std::string(); }

std::string CParametresImage::GetZoomLabel() const { return m_zoomState ? m_zoomState->GetLabel() : std::string(); }

void CParametresImage::OnZoomCommand(const char* name) {
  if (std::shared_ptr<CZoomState> policy = m_zoomState) policy->OnCommand(name);
}

void CParametresImage::ZoomToROI(IZoomPolicyImage* image) {
  if (std::shared_ptr<CZoomState> policy = m_zoomState) policy->ZoomToROI(image);
}

void CParametresImage::RefitInView(IZoomPolicyView* view) {
  if (std::shared_ptr<CZoomState> policy = m_zoomState) policy->RefitInView(view);
}

// ---- filter, cine, parameters -----------------------------------------------------------

void CParametresImage::SetFilterParameters(float a, float b, float c) {
  m_filterParameters[0] = a;
  m_filterParameters[1] = b;
  m_filterParameters[2] = c;
}

void CParametresImage::GetFilterParameters(float& a, float& b, float& c) const {
  a = m_filterParameters[0];
  b = m_filterParameters[1];
  c = m_filterParameters[2];
}

void CParametresImage::SetCineFrameDelay(int milliseconds) {
  m_cineFrameDelay = milliseconds;
  // A positive delay also becomes the default that Reset restores. Zero or less changes the
  // current delay only, so a later Reset brings back the last positive one.
  if (milliseconds > 0) m_defaultCineFrameDelay = milliseconds;
}

// Missing parameters or a missing "View" value on either side count as different, so two images
// without the value do not match. The comparison is case-sensitive.
bool CParametresImage::IsSameView(const CParametresImage& a, const CParametresImage& b) {
  if (!a.m_parameters || !b.m_parameters) return false;
  const char* va = a.m_parameters->GetStringValue("View");
  const char* vb = b.m_parameters->GetStringValue("View");
  return va != nullptr && vb != nullptr && std::strcmp(va, vb) == 0;
}
