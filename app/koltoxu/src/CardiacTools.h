// The main view's cardiac tools: the cardiac working modes' mouse, handed to the active cell's
// image window (30 to 32 the stenosis contour, 35 and 36 the ventricle contours, 37 the
// catheter calibration), the analysis switches of the active image, their reset, the zoom on
// the stenosis, the patient's height and weight, and the enabled and checked state of those
// commands. The view keeps the cells; this object asks it. User-interface thread only.
#pragma once

#include <win32/types.h>

class CCmdUI;
class CVARNSerie;
class CVARNViewerView;
class CViewerImage;

class CardiacTools {
 public:
  explicit CardiacTools(CVARNViewerView& view) : m_view(view) {}

  // The cardiac working modes handed to the active cell's image window.
  static bool IsToolMode(int code);
  // The press, the move and the release of the mouse in those modes (point relative to the
  // active cell's image rectangle); the move answers whether it was the tools'.
  void ToolDown(POINT cellPoint);
  bool MouseMove(POINT cellPoint, int kind);
  void ToolUp(POINT cellPoint, int kind);

  // The analysis switches of the active image (each redraws every cell and updates the
  // image's cell): stenosis analysis, ventriculography, stenosis area, wall motion.
  void ToggleStenosisAnalysis();
  void ToggleVGAnalysis();
  void ToggleStenosisArea();
  void ToggleWallMotion();
  // Ends both analyses of the active image and fits it again.
  void Reset();
  void ToggleStenosisZoom();
  // The patient's height and weight for the analyses of the current study.
  void EditHeightAndWeight();

  // The commands' enabled and checked state.
  void UpdateStenosisAnalysis(CCmdUI* pCmdUI);
  void UpdateVGAnalysis(CCmdUI* pCmdUI);
  void UpdateStenosisArea(CCmdUI* pCmdUI);
  void UpdateWallMotion(CCmdUI* pCmdUI);
  void UpdateStenosisZoom(CCmdUI* pCmdUI);
  void UpdateDefineStenosisContour(CCmdUI* pCmdUI);
  void UpdateEditStenosisContour(CCmdUI* pCmdUI);
  void UpdateVGContourEdition(CCmdUI* pCmdUI);
  void UpdateActiveImageCommand(CCmdUI* pCmdUI);

 private:
  // The active image for a cardiac command (loaded, not being reloaded) and its series.
  CViewerImage* ActiveImage(CVARNSerie** serie) const;
  // Every cell's window redrawn, then the image's cell updated (forced with `force`).
  void RedrawAfterCommand(CViewerImage* image, bool force);

  CVARNViewerView& m_view;
};
