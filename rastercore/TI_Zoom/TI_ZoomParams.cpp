/*
 * Holds the view state of a zoom: factor, pan, two mirrors, a quarter-turn flag and a stretch
 * flag, with a derived type that adds visible-area settings and an image rectangle. Orientation is
 * kept as one rotation flag plus two mirrors, so a half turn is both mirrors set and the turn
 * methods rewrite all three together. Setters store what they get without range checks.
 */
#include <rastercore/TI_ZoomParams.h>

TI_GeometricTransformations::TI_GeometricTransformations()
    : zoomFactor(1.0f), panX(0.0f), panY(0.0f), verticalFlip(false), horizontalFlip(false), rotated(false),
      stretchToOutput(false) {}

TI_GeometricTransformations::TI_GeometricTransformations(const TI_GeometricTransformations& o)
    : zoomFactor(o.zoomFactor), panX(o.panX), panY(o.panY), verticalFlip(o.verticalFlip),
      horizontalFlip(o.horizontalFlip), rotated(o.rotated), stretchToOutput(o.stretchToOutput) {}

// Copies member by member, as the copy constructor does; a new field has to be added to both or
// copies lose it.
TI_GeometricTransformations& TI_GeometricTransformations::operator=(const TI_GeometricTransformations& o) {
  zoomFactor = o.zoomFactor;
  panX = o.panX;
  panY = o.panY;
  verticalFlip = o.verticalFlip;
  horizontalFlip = o.horizontalFlip;
  rotated = o.rotated;
  stretchToOutput = o.stretchToOutput;
  return *this;
}

TI_GeometricTransformations::~TI_GeometricTransformations() = default;
float TI_GeometricTransformations::GetZoomFactor() const { return zoomFactor; }
void TI_GeometricTransformations::SetZoomFactor(float zoom) { zoomFactor = zoom; }
float TI_GeometricTransformations::GetPanX() const { return panX; }
float TI_GeometricTransformations::GetPanY() const { return panY; }
void TI_GeometricTransformations::SetPanY(float y) { panY = y; }
void TI_GeometricTransformations::SetPan(float x, float y) {
  panX = x;
  panY = y;
}
bool TI_GeometricTransformations::GetVerticalFlip() const { return verticalFlip; }
bool TI_GeometricTransformations::GetHorizontalFlip() const { return horizontalFlip; }
// Vertical comes first; swapped arguments would compile unnoticed, since both are bool.
void TI_GeometricTransformations::SetFlip(bool vertical, bool horizontal) {
  verticalFlip = vertical;
  horizontalFlip = horizontal;
}
void TI_GeometricTransformations::SetRotation(bool r) { rotated = r; }
void TI_GeometricTransformations::SwitchVerticalFlip() { verticalFlip = !verticalFlip; }
void TI_GeometricTransformations::SwitchHorizontalFlip() { horizontalFlip = !horizontalFlip; }
bool TI_GeometricTransformations::IsRotated() const { return rotated; }

// A quarter turn toggles the rotation and exchanges the mirrors, inverting them when the
// turn goes against the one already applied.
void TI_GeometricTransformations::RotateClockwize() {
  // Both old values are saved first because each mirror is computed from the other. From no turn
  // and no mirrors, four calls give rotated, both mirrors, rotated with both mirrors, then the
  // start again.
  const bool v = verticalFlip, h = horizontalFlip;
  if (!rotated) {
    verticalFlip = h;
    horizontalFlip = v;
  } else {
    verticalFlip = !h;
    horizontalFlip = !v;
  }
  rotated = !rotated;
}

// Exact inverse of RotateClockwize: the inversion sits in the other branch, so a turn each way
// restores all three flags.
void TI_GeometricTransformations::RotateCounterClockwize() {
  const bool v = verticalFlip, h = horizontalFlip;
  if (!rotated) {
    verticalFlip = !h;
    horizontalFlip = !v;
  } else {
    verticalFlip = h;
    horizontalFlip = v;
  }
  rotated = !rotated;
}

bool TI_GeometricTransformations::GetStretchToOutput() const { return stretchToOutput; }
void TI_GeometricTransformations::SetStretchToOutput(bool s) { stretchToOutput = s; }

// Zoom, pan and stretch keep their values.
void TI_GeometricTransformations::CopyOrientation(const TI_GeometricTransformations& o) {
  rotated = o.rotated;
  verticalFlip = o.verticalFlip;
  horizontalFlip = o.horizontalFlip;
}

void TI_GeometricTransformations::ResetOrientation() {
  rotated = false;
  verticalFlip = false;
  horizontalFlip = false;
}

void TI_GeometricTransformations::Rotate(int direction) {
  // Only the sign counts; zero turns counter-clockwise.
  if (direction < 0)
    RotateClockwize();
  else
    RotateCounterClockwize();
}

TI_ZoomParams::TI_ZoomParams()
    : keepVisibleArea(false), visibleWidthFraction(-1.0f), visibleHeightFraction(-1.0f), imageRect(0, 0, 0, 0) {}

TI_ZoomParams::TI_ZoomParams(const TI_GeometricTransformations& g)
    : TI_GeometricTransformations(g), keepVisibleArea(false), visibleWidthFraction(-1.0f),
      visibleHeightFraction(-1.0f), imageRect(0, 0, 0, 0) {}

TI_ZoomParams::TI_ZoomParams(const TI_ZoomParams& o)
    : TI_GeometricTransformations(o), keepVisibleArea(o.keepVisibleArea), visibleWidthFraction(o.visibleWidthFraction),
      visibleHeightFraction(o.visibleHeightFraction), imageRect(o.imageRect) {}

TI_ZoomParams& TI_ZoomParams::operator=(const TI_ZoomParams& o) {
  // A hand-written assignment does not copy the base part by itself, so it is called explicitly.
  TI_GeometricTransformations::operator=(o);
  keepVisibleArea = o.keepVisibleArea;
  visibleWidthFraction = o.visibleWidthFraction;
  visibleHeightFraction = o.visibleHeightFraction;
  imageRect = o.imageRect;
  return *this;
}

// Replaces only the geometric part; visible area settings and imageRect stay, whereas constructing
// from the same argument sets them to their defaults.
TI_ZoomParams& TI_ZoomParams::operator=(const TI_GeometricTransformations& g) {
  TI_GeometricTransformations::operator=(g);
  return *this;
}

TI_ZoomParams::~TI_ZoomParams() = default;
