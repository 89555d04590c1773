// The display state of one image: geometry (zoom, pan, flips, quarter turn, pixel-aspect
// stretch, pan constraint, reference rectangle, displayed area), windowing (current and
// default centre and width, the image's VOI windows and VOI LUTs, the modality LUT,
// inversion, colour levels), filter, cine frame delay, physical sizes for true-size
// display, the two change stamps the pipeline reads, the zoom policy and the attached
// parameters. Zoom 1 fits the whole image to the output; pan is in image widths and
// heights from the image centre.
#pragma once

#include <viewer/CZoomState.h>

#include <imagebank/CGArray.h>
#include <imagebank/CGDicomLut.h>
#include <rastercore/TI_Rect.h>
#include <rastercore/TI_ScreenTransforms.h>
#include <rastercore/TI_ZoomParams.h>
#include <win32/types.h>

#include <cstdint>
#include <memory>
#include <string>

namespace FWK {
class GParameterSet;
}
class TI_Raster;

class CParametresImage : public TI_GeometricTransformations {
 public:
  static constexpr int kReservedFlagCount = 12;
  // The cine delay a reset leaves when the image gave no frame time (about 12 frames/s).
  static constexpr int kDefaultCineFrameDelay = 83;

  CParametresImage();
  CParametresImage(const CParametresImage& other);
  CParametresImage& operator=(const CParametresImage& other);
  ~CParametresImage() override;

  // --- orientation (the base's, with the geometry stamp) ---
  void SetZoomFactor(float zoom) override;
  void SwitchVerticalFlip() override;
  void SwitchHorizontalFlip() override;
  void RotateClockwize() override;
  void RotateCounterClockwize() override;
  // Whether the current working mode may act on this image.
  virtual bool AllowsWorkingMode() const { return true; }

  // --- copy and reset ---
  void Copy(const CParametresImage& source);
  void ResetAll();
  void Reset(int unused = 0);
  void ResetWindowingAndColors();

  // --- stamps ---
  void SetGeometryModified() { ++m_geometryStamp; }
  void SetModified() { ++m_windowingStamp; }
  int GetGeometryStamp() const { return m_geometryStamp; }
  int GetWindowingStamp() const { return m_windowingStamp; }

  // --- windowing and LUTs ---
  void SelectVOIWindow(int index);
  void SelectDicomLut(int index);
  void UpdateCurrentVOIWindowIndex();
  int GetDicomLutCount() const;
  int GetVOIWindowCount() const;
  CGDicomLut* GetDicomLut(int index) const;
  CGDicomLut* GetCurrentDicomLut() const { return GetDicomLut(m_currentVOILutIndex); }
  void SetWindowCenter(double center);
  void SetWindowWidth(double width);
  double GetWindowCenter() const { return m_windowCenter; }
  double GetWindowWidth() const { return m_windowWidth; }
  void SetDefaultWindow(double center, double width) {
    m_defaultWindowCenter = center;
    m_defaultWindowWidth = width;
  }
  double GetDefaultWindowCenter() const { return m_defaultWindowCenter; }
  double GetDefaultWindowWidth() const { return m_defaultWindowWidth; }
  void SetRedLevel(int level);
  void SetGreenLevel(int level);
  void SetBlueLevel(int level);
  int GetRedLevel() const { return m_redLevel; }
  int GetGreenLevel() const { return m_greenLevel; }
  int GetBlueLevel() const { return m_blueLevel; }
  void CopyWindowing(const CParametresImage& source);
  void CopyInversionAndVOI(const CParametresImage& source);
  // The image's (or presentation state's) VOI windows, VOI LUTs and modality LUT; not
  // owned (the arrays a Copy clones are owned by the copy).
  void SetVOIWindows(CGArray<VOIWindow>* windows, int defaultIndex);
  void SetDicomLuts(CGArray<CGDicomLut>* luts, int defaultIndex);
  void SetModalityLut(CGDicomLut* lut) { m_modalityLut = lut; }
  CGArray<VOIWindow>* GetVOIWindows() const { return m_voiWindows; }
  CGDicomLut* GetModalityLut() const { return m_modalityLut; }
  int GetCurrentVOIWindowIndex() const { return m_currentVOIWindowIndex; }
  int GetCurrentVOILutIndex() const { return m_currentVOILutIndex; }
  void SetInversion(int inversion) { m_inversion = inversion; }
  int GetInversion() const { return m_inversion; }
  void SetDefaultInversion(bool inverted) { m_defaultInversion = inverted; }
  bool GetDefaultInversion() const { return m_defaultInversion; }
  // Shown inverted when the default inversion differs from the user's.
  bool IsShownInverted() const { return m_defaultInversion != (m_inversion == 1); }
  void SetBitsAllocated(int bits) { m_bitsAllocated = static_cast<int16_t>(bits); }
  int GetBitsAllocated() const { return m_bitsAllocated; }
  void SetRescale(double slope, double intercept) {
    m_rescaleSlope = slope;
    m_rescaleIntercept = intercept;
  }
  double GetRescaleSlope() const { return m_rescaleSlope; }
  double GetRescaleIntercept() const { return m_rescaleIntercept; }

  // --- geometry ---
  void SetImageSize(int width, int height);
  int GetImageWidth() const { return m_imageWidth; }
  int GetImageHeight() const { return m_imageHeight; }
  void SetOutputSize(int width, int height) {
    m_outputWidth = width;
    m_outputHeight = height;
  }
  int GetOutputWidth() const { return m_outputWidth; }
  int GetOutputHeight() const { return m_outputHeight; }
  void SetPanAxis(int axis, float value, float limit);
  void MovePan(int axis, float delta, float limit);
  void SetPixelAspect(float ratio);
  float GetHorizontalStretch() const { return m_horizontalStretch; }
  float GetVerticalStretch() const { return m_verticalStretch; }
  void SetUseReferenceRect(bool on) { m_panRelativeToReference = on; }
  bool GetUseReferenceRect() const { return m_panRelativeToReference; }
  void SetReferenceRect(int x, int y, int width, int height);
  float GetEffectivePanY() const;
  float GetFitFactor() const;
  float GetFitScale() const;
  void SetMagnification(float magnification) { m_magnification = magnification; }
  float GetMagnification() const { return m_magnification; }
  void SetPixelSpacing(float millimetres) { m_pixelSpacing = millimetres; }
  float GetPixelSpacing() const { return m_pixelSpacing; }
  bool HasPixelSpacing() const { return m_pixelSpacing > 1e-9f; }
  void SetScreenPixelSize(float millimetres) { m_screenPixelSize = millimetres; }
  float GetScreenPixelSize() const { return m_screenPixelSize; }
  void SetPanConstraint(TI_PanContraint constraint) { m_panConstraint = constraint; }
  TI_PanContraint GetPanConstraint() const { return m_panConstraint; }
  void SetSynchronisationMode(int mode) { m_syncMode = mode; }
  void SetDefaultFlips(int vertical, int horizontal) {
    m_defaultVerticalFlip = vertical;
    m_defaultHorizontalFlip = horizontal;
  }
  void SetDisplayedArea(int left, int top, int right, int bottom);
  bool HasDisplayedArea() const { return m_displayedAreaSet; }
  const int* GetDisplayedArea() const { return m_displayedArea; }
  void FitToOutput(const TI_Raster& output);
  void ApplyAlignment();
  void SyncGeometry(const CParametresImage& source);
  // The zoom parameters that show, in the output raster, the image region a film cell
  // showed in its screen rectangle.
  void ComputeCellZoomParams(const RECT& cellRect, const TI_Raster& imageRaster, const TI_Raster& outputRaster,
                             TI_ZoomParams& params) const;

  // --- zoom policy ---
  // Installs the policy of the type (0 fit, 1 100 %, 2 true size, 3 fit to ROI, 4 user,
  // 5 fit breast, 6 partial view: of the rectangle when given, else of the breast); any
  // other type fits to the output.
  void SetZoomState(int type, const TI_Rect* rect = nullptr);
  const std::shared_ptr<CZoomState>& GetZoomState() const { return m_zoomState; }
  void ApplyZoomPolicy(IZoomPolicyImage* image, const TI_Raster& imageRaster, const TI_Raster& outputRaster);
  void ApplyZoomPolicyFactor();
  int GetZoomType() const;
  std::string GetZoomText() const;
  std::string GetZoomLabel() const;
  void OnZoomCommand(const char* name);
  void ZoomToROI(IZoomPolicyImage* image);
  void RefitInView(IZoomPolicyView* view);

  // --- filter and cine ---
  void SetFilterType(int type) { m_filterType = type; }
  int GetFilterType() const { return m_filterType; }
  void SetUnsharpStrength(float strength) { m_unsharpStrength = strength; }
  float GetUnsharpStrength() const { return m_unsharpStrength; }
  void SetFilterParameters(float a, float b, float c);
  void GetFilterParameters(float& a, float& b, float& c) const;
  // The delay the loader takes from the image's frame time; also what a reset restores.
  void SetCineFrameDelay(int milliseconds);
  int GetCineFrameDelay() const { return m_cineFrameDelay; }

  // The study date (DICOM DA text) the loader stores from the image; kept in the reserved
  // text, so a display Reset empties it.
  void SetDateText(const std::string& date) { m_reservedText = date; }
  const std::string& GetDateText() const { return m_reservedText; }

  // --- attached parameters ---
  void SetParameterSet(std::shared_ptr<FWK::GParameterSet> parameters) { m_parameters = std::move(parameters); }
  std::shared_ptr<FWK::GParameterSet> GetParameterSet() const { return m_parameters; }
  // Both states carry attached parameters whose "View" texts are equal.
  static bool IsSameView(const CParametresImage& a, const CParametresImage& b);

 private:
  void Init();
  void FreeOwnedCopies();
  // The stored image and output sizes as rasters (no pixels).
  TI_Raster ImageRaster() const;
  TI_Raster OutputRaster() const;
  void ApplyPanConstraint();

  int32_t m_reservedFlags[kReservedFlagCount];
  int32_t m_referenceRect[4];
  bool m_panRelativeToReference;
  int32_t m_syncMode;
  TI_PanContraint m_panConstraint;
  int32_t m_windowingStamp;
  int32_t m_geometryStamp;
  int32_t m_reservedInts[2];
  double m_windowCenter;
  double m_windowWidth;
  double m_defaultWindowCenter;
  double m_defaultWindowWidth;
  int32_t m_redLevel;
  int32_t m_greenLevel;
  int32_t m_blueLevel;
  int16_t m_bitsAllocated;
  std::string m_reservedText;
  std::shared_ptr<CZoomState> m_zoomState;
  int32_t m_imageWidth;
  int32_t m_imageHeight;
  float m_horizontalStretch;
  float m_verticalStretch;
  int32_t m_outputWidth;
  int32_t m_outputHeight;
  int32_t m_inversion;
  bool m_defaultInversion;
  double m_presentationMagnification;
  int32_t m_defaultVerticalFlip;
  int32_t m_defaultHorizontalFlip;
  float m_magnification;
  float m_pixelSpacing;
  float m_screenPixelSize;
  int32_t m_reservedInt;
  bool m_displayedAreaSet;
  int32_t m_displayedArea[4];
  double m_rescaleSlope;
  double m_rescaleIntercept;
  int32_t m_currentVOIWindowIndex;
  int32_t m_defaultVOIWindowIndex;
  CGArray<VOIWindow>* m_voiWindows;
  int32_t m_currentVOILutIndex;
  int32_t m_defaultVOILutIndex;
  CGArray<CGDicomLut>* m_voiLuts;
  CGDicomLut* m_modalityLut;
  int32_t m_filterType;
  float m_filterParameters[3];
  float m_unsharpStrength;
  int32_t m_cineFrameDelay;
  int32_t m_defaultCineFrameDelay;
  std::shared_ptr<FWK::GParameterSet> m_parameters;
  // The arrays and LUT a Copy cloned, freed with this state.
  std::unique_ptr<CGArray<VOIWindow>> m_ownedVoiWindows;
  std::unique_ptr<CGArray<CGDicomLut>> m_ownedVoiLuts;
  std::unique_ptr<CGDicomLut> m_ownedModalityLut;
};
