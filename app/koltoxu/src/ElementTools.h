// The main view's graphic-element tools under the mouse: the measurement and annotation
// tools drawn on the active image (with its calibration elements), the shutter tools on its
// annotations, the drag of a shared 3D reference point, the elements following the mouse
// and selected or finished by the release (a new text asks for its properties). Each event
// hands the image's current frame to the managers for its time. User-interface thread only.
#pragma once

#include <win32/types.h>

class CGWnd;
class CViewerImage;
class CVARNViewerView;
class GE_Manager;
class MeasureWizards;

class ElementTools {
 public:
  ElementTools(CVARNViewerView& view, MeasureWizards& wizards) : m_view(view), m_wizards(wizards) {}
  ElementTools(const ElementTools&) = delete;
  ElementTools& operator=(const ElementTools&) = delete;

  // The image's measurement manager (null without one).
  static GE_Manager* MeasureManagerOf(CViewerImage* image);

  // Points in image rectangle coordinates of the active cell's window.
  void StartElementTool(POINT cellPoint, int interaction);
  bool MoveOverGraphicElements(POINT cellPoint, bool ctrl);
  // screenPoint: the release on the screen, where a requested property dialog opens.
  void ButtonUpOnElements(POINT cellPoint, int kind, POINT screenPoint);
  // The shutter tools (40 to 43) on the image's annotation manager.
  void StartShutterTool(POINT cellPoint, int interaction);
  bool MoveShutter(POINT cellPoint, bool ctrl);
  // 3D reference points (mode 29): whether the image shows one under the point, the
  // drag's press and moves.
  bool Is3DPointUnder(CViewerImage* image, CGWnd* wnd, POINT cellPoint) const;
  void Start3DPointDrag(POINT cellPoint);
  bool Move3DPoint(POINT cellPoint);

 private:
  CVARNViewerView& m_view;
  MeasureWizards& m_wizards;
};
