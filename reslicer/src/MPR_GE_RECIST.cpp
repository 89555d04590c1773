/*
 * Adapts the RECIST contour to the MPR elements: it clones as its own type and works out just an
 * area, leaving the statistics marked as not valid.
 */
#include <reslicer/MPR_GE_RECIST.h>

#include <shapekit/GE_Container.h>

#include <cmath>

MPR_GE_RECIST_Contour::MPR_GE_RECIST_Contour(GE_Container* container, GE_Mode mode)
    : GE_RECIST_Contour(container, mode) {}

MPR_GE_RECIST_Contour::~MPR_GE_RECIST_Contour() = default;

GE_Base* MPR_GE_RECIST_Contour::Clone() const {
  auto* clone = new MPR_GE_RECIST_Contour(m_container, GE_MODE_RECIST_CONTOUR);
  clone->Copy(this);
  return clone;
}

void MPR_GE_RECIST_Contour::CalcStatistics() {
  m_area = 0.0f;
  m_bStatsValid = false;
  const int n = GetNImageCoords();
  if (n <= 2) return;
  // The closed polygon's area on the screen, taken back to image units.
  double sum = 0.0;
  // Starting from the last point closes the polygon. The sum is twice the signed area, so a 10 by
  // 10 square gives 200, and the absolute value makes the drawing direction irrelevant.
  TI_3Vec previous = GetScreenCoords(n - 1);
  for (int i = 0; i < n; ++i) {
    const TI_3Vec current = GetScreenCoords(i);
    sum += (static_cast<double>(previous.x) + current.x) * (static_cast<double>(current.y) - previous.y);
    previous = current;
  }
  const double k = m_container ? m_container->GetI2SZoom() : 1.0;
  const double area = std::fabs(sum) / 2.0 * k * k;
  m_area = std::isfinite(area) ? static_cast<float>(area) : 0.0f;
}
