// How one image is placed in one output: zoom relative to the fit-to-output scale, pan,
// mirrors, quarter turn and stretch (TI_GeometricTransformations), plus what the zoom
// functions need and report (TI_ZoomParams).
#pragma once

#include <rastercore/TI_Rect.h>

class TI_GeometricTransformations {
public:
  TI_GeometricTransformations();
  TI_GeometricTransformations(const TI_GeometricTransformations& o);
  TI_GeometricTransformations& operator=(const TI_GeometricTransformations& o);

  virtual ~TI_GeometricTransformations();
  virtual float GetZoomFactor() const;
  virtual void SetZoomFactor(float zoom);
  virtual float GetPanX() const;
  virtual float GetPanY() const;
  virtual void SetPanY(float y);
  virtual void SetPan(float x, float y);
  virtual bool GetVerticalFlip() const;
  virtual bool GetHorizontalFlip() const;
  virtual void SetFlip(bool vertical, bool horizontal);
  virtual void SetRotation(bool rotated);
  virtual void SwitchVerticalFlip();
  virtual void SwitchHorizontalFlip();
  virtual bool IsRotated() const;
  virtual void RotateClockwize();
  virtual void RotateCounterClockwize();
  virtual bool GetStretchToOutput() const;
  virtual void SetStretchToOutput(bool stretch);
  // Copies the quarter turn and both mirrors only.
  virtual void CopyOrientation(const TI_GeometricTransformations& o);
  virtual void ResetOrientation();

  // Magnification relative to the scale that fits the whole image into the output.
  float zoomFactor;
  // Pan in image widths and heights: the output centre shows image point
  // (width * (0.5 + panX), height * (0.5 + panY)).
  float panX;
  float panY;
  // Mirror about the vertical axis (left and right exchanged).
  bool verticalFlip;
  // Mirror about the horizontal axis (top and bottom exchanged).
  bool horizontalFlip;
  // Turned 90 degrees clockwise before the mirrors.
  bool rotated;
  // The whole image stretched onto the whole output.
  bool stretchToOutput;

private:
  // Negative: clockwise, otherwise counter-clockwise.
  void Rotate(int direction);
};

class TI_ZoomParams : public TI_GeometricTransformations {
public:
  TI_ZoomParams();
  explicit TI_ZoomParams(const TI_GeometricTransformations& g);
  TI_ZoomParams(const TI_ZoomParams& o);
  TI_ZoomParams& operator=(const TI_ZoomParams& o);
  // Copies the view transform only; the zoom's own fields keep their values.
  TI_ZoomParams& operator=(const TI_GeometricTransformations& g);
  ~TI_ZoomParams() override;

  // The output scale comes from the visible fractions instead of the zoom factor.
  bool keepVisibleArea;
  // Size of the image window the last zoom mapped onto the output, in image widths and
  // heights (-1 until a zoom measured it).
  float visibleWidthFraction;
  float visibleHeightFraction;
  // Output rectangle the last zoom covered with image pixels.
  TI_Rect imageRect;
};
