// The graphic-element manager of an image during calibration: the first click creates
// the calibration line (drawn along an object of known length) or circle (found around
// a sphere of known size), whose size in image pixels it answers; it also shows the
// contours and the cross that the calibration tool computes.
#pragma once

#include <shapekit/GE_Manager.h>

#include <rastercore/TI_Vec.h>

class GE_Circle;
class GE_Line;
class GE_List;

class CAR_CalibManager : public GE_Manager {
 public:
  CAR_CalibManager();
  CAR_CalibManager(const CAR_CalibManager&) = delete;
  CAR_CalibManager& operator=(const CAR_CalibManager&) = delete;
  ~CAR_CalibManager() override;

  // Selects the element under the click, or creates the calibration element of the
  // current mode (1 line, 9 circle) in an emptied container; false in other modes.
  bool LButtonDown(POINT point) override;

  // Size in image pixels of the first element: a line's length between vertices 0 and
  // 2, a circle's diameter; 0 without an element or for another kind.
  float GetCalibrationResult() const;
  // Shows contour index (0 or 1) from count (x, y) float pairs; index 0 first empties
  // the container.
  void SetContour(float* points, int count, int index);
  // Empties the container and shows a cross at image point (x, y).
  void AddCross(float x, float y);

 protected:
  GE_Line* CreateCalibrationLine(TI_3Vec point);
  GE_Circle* CreateCalibrationSphere(TI_3Vec point);

 private:
  // Empties the container and forgets what pointed into it.
  void Empty();

  // The contours shown, owned by the container (kept for the owner; never read here).
  GE_List* m_contours[2];
};
