// The main view's drags in the working modes: what a button press starts (windowing, pan,
// zoom, the rubber-band zoom, the scroll through the series, the magnifier, the graphic-
// element, shutter, 3D-point and cardiac tools), what each mouse move with the button held
// does, and the release. It keeps the drag's start and last points and the window, zoom and
// pan at the press; the view keeps the cells and hit-tests the press. User-interface thread
// only.
#pragma once

#include <win32/types.h>

class CardiacTools;
class CViewerImage;
class CVARNViewerView;
class ElementTools;

class MouseDrags {
 public:
  MouseDrags(CVARNViewerView& view, ElementTools& tools, CardiacTools& cardiac)
      : m_view(view), m_tools(tools), m_cardiac(cardiac) {}
  MouseDrags(const MouseDrags&) = delete;
  MouseDrags& operator=(const MouseDrags&) = delete;

  // A press on the active image (view point): the drag of the mode in force starts.
  void Begin(POINT point);
  // A move with the working mode under way.
  void Move(UINT flags, POINT point);
  // A release (or Escape) that ends the mode `kind` the press had started.
  void ButtonUp(POINT point, int kind);
  // The capture goes back and the mode cursor returns.
  void Finish();
  // A press that may start a pan: the pan has not moved yet.
  void ClearPanMoved() { m_bPanMoved = 0; }
  bool IsPanMoved() const { return m_bPanMoved != 0; }
  void ForgetStart() { m_nDragStartX = -1; }
  // Ctrl + wheel: the element texts scaled on the active image, or the whole series.
  void ScaleElementTexts(int notches, bool wholeSeries);

  // The point in the active cell's window and in its output (image rectangle).
  POINT ViewToCell(POINT point) const;
  // The point in the active cell's window client coordinates.
  POINT ViewToCellClient(POINT point) const;
  // An element manager of the image holds a pressed button.
  static bool IsAnyElementBusy(CViewerImage* image);

 private:
  void StartWindowing(POINT cellPoint);
  bool WindowingStep(POINT cellPoint, UINT flags);
  void StartPanOrZoom();
  void ZoomOnRectangle(POINT cellPoint);
  bool PanStep(POINT cellPoint);
  bool ZoomStep(POINT cellPoint);
  bool ScrollDragStep(POINT cellPoint);
  void ScrollActiveCase(int steps);

  CVARNViewerView& m_view;
  ElementTools& m_tools;
  CardiacTools& m_cardiac;
  int m_nWindowingLastX = 0, m_nWindowingLastY = 0;
  int m_nDragWindowWidth = 0, m_nDragWindowCenter = 0;
  int m_nLastWindowCenter = -1, m_nLastWindowWidth = -1;
  int m_nDragStartX = -1, m_nDragStartY = -1;
  unsigned char m_bPanMoved = 0;
  int m_nZoomLastX = 0, m_nZoomLastY = 0;
  double m_dZoomAtDragStart = 1.0;
  float m_fPanXAtDragStart = 0.0f, m_fPanYAtDragStart = 0.0f;
  // The screen point of the last button down (the zoom drag puts the cursor back there).
  POINT m_ptDragStartScreen{0, 0};
};
