// The RECIST contour of the MPR windows: a reformatted image has no stored pixel raster to
// measure, so the contour keeps the drawing, the longest axis with its perpendicular and
// their texts, and computes only the enclosed area from its own outline.
#pragma once

#include <shapekit/GE_RECIST.h>

class MPR_GE_RECIST_Contour : public GE_RECIST_Contour {
 public:
  MPR_GE_RECIST_Contour(GE_Container* container, GE_Mode mode);
  MPR_GE_RECIST_Contour(const MPR_GE_RECIST_Contour&) = default;
  ~MPR_GE_RECIST_Contour() override;

  GE_Base* Clone() const override;
  // The outline's area (shoelace formula on the screen polygon, in image units squared);
  // no intensity statistics.
  void CalcStatistics() override;
};
