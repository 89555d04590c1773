// The control points of a ventricle contour being edited: one circle marker per spline
// vertex, the point being dragged drawn larger than the others.
#pragma once

#include <shapekit/GE_Composite.h>

class GE_Point;
class TI_Spline;

class Car_GE_Points : public GE_Composite {
 public:
  // Marker sizes once an active point has been chosen.
  static constexpr int kSmallSize = 7;
  static constexpr int kActiveSize = 11;

  explicit Car_GE_Points(GE_Container* container);
  Car_GE_Points(const Car_GE_Points&) = delete;
  Car_GE_Points& operator=(const Car_GE_Points&) = delete;
  ~Car_GE_Points() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // A new, empty points element in the same container: markers are not copied.
  GE_Base* Clone() const override;

  // One marker per vertex of the spline (none for a null spline), marker i at vertex i.
  void SetPoints(TI_Spline* spline);
  // Every marker small; the marker at index (when not negative and present) large.
  void SetActivePoint(int index);

  GE_Point* GetMarker(int index) const;
};
