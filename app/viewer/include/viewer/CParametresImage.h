// The display state of one image: geometry (zoom, pan, flips, quarter turn, stretch, pan
// constraint, reference rectangle, displayed area), windowing (current and default window,
// DICOM VOI windows and VOI LUTs, modality LUT, inversion, colour levels), the filter, the
// cine frame delay, physical sizes for true-size display, the two change stamps the
// rendering pipeline reads, the zoom policy and an attached parameter set. Belongs to the
// user-interface thread.
#pragma once

#include <foundation/GParameterSet.h>
#include <imagebank/CGArray.h>
#include <imagebank/CGDicomLut.h>
#include <imagebank/CDICOMImage.h>
#include <rastercore/TI_Rect.h>
#include <rastercore/TI_ScreenTransforms.h>
#include <rastercore/TI_ZoomParams.h>

#include <memory>
#include <string>

class CZoomState;
class CViewerImage;
class TI_Raster;

class CParametresImage : public TI_GeometricTransformations {
 public:
  // The delay between frames when neither the image nor the user gave one (12 images/s).
  static constexpr int kDefaultCineDelayMs = 83;

  CParametresImage();
  CParametresImage(const CParametresImage& other);
  CParametresImage& operator=(const CParametresImage& other);
  ~CParametresImage() override;

  // Base slots.
  void SetZoomFactor(float zoom) override;
  void SwitchVerticalFlip() override;
  void SwitchHorizontalFlip() override;
  void RotateClockwize() override;
  void RotateCounterClockwize() override;
  virtual bool AllowsWorkingMode(int mode) const { (void)mode; return true; }

  void Copy(const CParametresImage& source);
  void ResetAll();
  void Reset(int unused = 0);
  void ResetWindowingAndColors();

  // Stamps.
  void SetGeometryModified() { ++m_geometryStamp; }
  void SetModified() { ++m_windowingStamp; }
  int GetGeometryStamp() const { return m_geometryStamp; }
  int GetWindowingStamp() const { return m_windowingStamp; }

  // Windowing and LUTs.
  void SelectVOIWindow(int index);
  void SelectDicomLut(int index);
  void UpdateCurrentVOIWindowIndex();
  int GetDicomLutCount() const;
  int GetVOIWindowCount() const;
  CGDicomLut* GetDicomLut(int index) const;
  CGDicomLut* GetCurrentDicomLut() const { return GetDicomLut(m_currentLut); }
  // The image's (or presentation state's) windows and LUTs; not owned unless copied.
  void SetVOIWindows(CGArray<VOIWindow>* windows, int defaultIndex);
  void SetDicomLuts(CGArray<CGDicomLut>* luts, int defaultIndex);
  void SetModalityLut(CGDicomLut* lut) { m_modalityLut = lut; }
  CGDicomLut* GetModalityLut() const { return m_modalityLut; }
  int GetCurrentVOIWindowIndex() const { return m_currentWindow; }
  int GetCurrentDicomLutIndex() const { return m_currentLut; }
  void SetWindowCenter(double center);
  void SetWindowWidth(double width);
  double GetWindowCenter() const { return m_center; }
  double GetWindowWidth() const { return m_width; }
  void SetDefaultWindow(double center, double width) { m_defaultCenter = center; m_defaultWidth = width; }
  double GetDefaultWindowCenter() const { return m_defaultCenter; }
  double GetDefaultWindowWidth() const { return m_defaultWidth; }
  void SetRedLevel(int level) { m_levels[0] = level; SetModified(); }
  void SetGreenLevel(int level) { m_levels[1] = level; SetModified(); }
  void SetBlueLevel(int level) { m_levels[2] = level; SetModified(); }
  int GetRedLevel() const { return m_levels[0]; }
  int GetGreenLevel() const { return m_levels[1]; }
  int GetBlueLevel() const { return m_levels[2]; }
  void SetInversion(int inversion) { m_inversion = inversion; }
  int GetInversion() const { return m_inversion; }
  void SetDefaultInversion(bool inverted) { m_defaultInversion = inverted; }
  // Shown inverted when the default inversion differs from the user's.
  bool IsShownInverted() const { return m_defaultInversion != (m_inversion == 1); }
  void SetBitsAllocated(int bits) { m_bitsAllocated = static_cast<int16_t>(bits); }
  int GetBitsAllocated() const { return m_bitsAllocated; }
  void CopyWindowing(const CParametresImage& source);
  void CopyInversionAndVOI(const CParametresImage& source);

  // Geometry.
  void SetImageSize(int width, int height);
  int GetImageWidth() const { return m_imageWidth; }
  int GetImageHeight() const { return m_imageHeight; }
  void SetOutputSize(int width, int height) { m_outputWidth = width; m_outputHeight = height; }
  int GetOutputWidth() const { return m_outputWidth; }
  int GetOutputHeight() const { return m_outputHeight; }
  void SetPanAxis(int axis, float value, float limit);
  void MovePan(int axis, float delta, float limit);
  void SetPixelAspect(float ratio);
  float GetHorizontalStretch() const { return m_stretch[0]; }
  float GetVerticalStretch() const { return m_stretch[1]; }
  void SetUseReferenceRect(bool use) { m_panRelativeToReference = use; }
  bool GetUseReferenceRect() const { return m_panRelativeToReference; }
  void SetReferenceRect(const TI_Rect& rect) { m_referenceRect = rect; }
  void SetPanConstraint(TI_PanContraint constraint) { m_panConstraint = constraint; }
  TI_PanContraint GetPanConstraint() const { return m_panConstraint; }
  float GetEffectivePanY() const;
  float GetFitFactor() const;
  float GetFitScale();
  void SetMagnification(float magnification) { m_magnification = magnification; }
  float GetMagnification() const { return m_magnification; }
  void SetPixelSpacing(float mm) { m_pixelSpacing = mm; }
  float GetPixelSpacing() const { return m_pixelSpacing; }
  bool HasPixelSpacing() const { return m_pixelSpacing > 1e-9f; }
  void SetScreenPixelSize(float mm) { m_screenPixelSize = mm; }
  float GetScreenPixelSize() const { return m_screenPixelSize; }
  void SetSynchronisationMode(int mode) { m_syncMode = mode; }
  void SetDisplayedArea(bool set, int left, int top, int right, int bottom);
  void SetDefaultFlips(bool vertical, bool horizontal) { m_defaultFlips[0] = vertical; m_defaultFlips[1] = horizontal; }
  void FitToOutput(const TI_Raster& output);
  void ApplyAlignment();
  void SyncGeometry(const CParametresImage& source);
  // Sets params so that the output shows the image region the screen rectangle (left,
  // top, right, bottom) of a film cell showed.
  void ComputeCellZoomParams(const RECT& cellRect, const TI_Raster& image, const TI_Raster& output,
                             TI_ZoomParams& params) const;
  void SetRescale(double slope, double intercept) { m_rescale[0] = slope; m_rescale[1] = intercept; }
  double GetRescaleSlope() const { return m_rescale[0]; }
  double GetRescaleIntercept() const { return m_rescale[1]; }
  void SetPresentationMagnification(double ratio) { m_presentationMagnification = ratio; }
  double GetPresentationMagnification() const { return m_presentationMagnification; }

  // Zoom policy.
  void SetZoomState(int type, const TI_Rect* rect = nullptr);
  std::shared_ptr<CZoomState> GetZoomState() const { return m_zoomState; }
  void ApplyZoomPolicy(CViewerImage* image, const TI_Raster& imageRaster, const TI_Raster& output);
  void ApplyZoomPolicyFactor();
  int GetZoomType() const;
  std::string GetZoomText() const;
  std::string GetZoomLabel() const;
  void OnZoomCommand(const char* name);

  // Filter and cine.
  void SetFilterParameters(float a, float b, float c) { m_filter[0] = a; m_filter[1] = b; m_filter[2] = c; }
  void GetFilterParameters(float& a, float& b, float& c) const { a = m_filter[0]; b = m_filter[1]; c = m_filter[2]; }
  void GetDisplayFactors(float& a, float& b, float& c) const { GetFilterParameters(a, b, c); }
  void SetFilterType(E_TYPE_FILTER type) { m_filterType = type; }
  E_TYPE_FILTER GetFilterType() const { return m_filterType; }
  void SetUnsharpAmount(float amount) { m_unsharp = amount; }
  float GetUnsharpAmount() const { return m_unsharp; }
  // The delay the image's frame time gives (kept as the delay a reset returns to); a
  // delay of 0 or less means none, and the viewer's default then applies.
  void SetImageFrameDelay(int ms);
  void SetCineFrameDelay(int ms);
  // Never 0: readers divide by it.
  int GetCineFrameDelay() const { return m_cineDelay; }

  // Attached parameters.
  void SetParameterSet(std::shared_ptr<FWK::GParameterSet> set) { m_parameters = std::move(set); }
  std::shared_ptr<FWK::GParameterSet> GetParameterSet() const { return m_parameters; }
  static bool IsSameView(const CParametresImage& a, const CParametresImage& b);

 private:
  void Init();
  void FreeOwned();
  // Clamps the changed pan and keeps a constrained image against its edge.
  void ApplyPanLimits(bool changedY, bool vertical, float limit);
  // Output-to-image matrix of the current view transform.
  TI_Mat ScreenToImage(const TI_Raster& image, const TI_Raster& output) const;
  TI_Raster ImageRaster() const;
  TI_Raster OutputRaster() const;

  int32_t m_reservedFlags[12];
  TI_Rect m_referenceRect;
  bool m_panRelativeToReference = false;
  int32_t m_syncMode = 0;
  TI_PanContraint m_panConstraint = TI_PAN_NO_CONSTRAINT;
  int32_t m_windowingStamp = 0;
  int32_t m_geometryStamp = 0;
  int32_t m_reservedInts[2] = {0, 0};
  double m_center = -1, m_width = -1, m_defaultCenter = -1, m_defaultWidth = -1;
  int32_t m_levels[3] = {100, 100, 100};
  int16_t m_bitsAllocated = -1;
  std::string m_reservedText;
  std::shared_ptr<CZoomState> m_zoomState;
  int32_t m_imageWidth = -1, m_imageHeight = -1;
  float m_stretch[2] = {1.0f, 1.0f};
  int32_t m_outputWidth = 0, m_outputHeight = 0;
  int32_t m_inversion = 0;
  bool m_defaultInversion = false;
  double m_presentationMagnification = -1;
  int32_t m_defaultFlips[2] = {0, 0};
  float m_magnification = 1.0f;
  float m_pixelSpacing = -1.0f;
  float m_screenPixelSize = -1.0f;
  int32_t m_reservedInt = 0;
  bool m_displayedAreaSet = false;
  int32_t m_displayedArea[4] = {0, 0, 0, 0};
  double m_rescale[2] = {1.0, 0.0};
  int32_t m_currentWindow = -1, m_defaultWindow = -1;
  CGArray<VOIWindow>* m_windows = nullptr;
  int32_t m_currentLut = -1, m_defaultLut = -1;
  CGArray<CGDicomLut>* m_luts = nullptr;
  CGDicomLut* m_modalityLut = nullptr;
  // Set by Copy: the arrays and LUT above are this state's own.
  bool m_ownsLuts = false;
  E_TYPE_FILTER m_filterType = static_cast<E_TYPE_FILTER>(0);
  float m_filter[3] = {0.95f, 25.0f, 0.3f};
  float m_unsharp = 0.0f;
  int32_t m_imageFrameDelay = 0;
  int32_t m_cineDelay = kDefaultCineDelayMs;
  std::shared_ptr<FWK::GParameterSet> m_parameters;
};
