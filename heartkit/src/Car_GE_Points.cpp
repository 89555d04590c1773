/*
 * Shows the vertices of a spline as circle markers, one GE_Point per vertex. SetPoints matches the
 * number of markers to the spline and moves them, while SetActivePoint gives one of them the
 * active size.
 */
#include <heartkit/Car_GE_Points.h>

#include <shapekit/GE_Point.h>

#include <rastercore/TI_Spline.h>

#include "CAR_Internal.h"

Car_GE_Points::Car_GE_Points(GE_Container* container) : GE_Composite(container, GE_MODE_COMPOSITE) {}

Car_GE_Points::~Car_GE_Points() = default;

bool Car_GE_Points::IsKindOf(const char* name) const {
  return car::SameName(name, "Car_GE_Points") || GE_Composite::IsKindOf(name);
}

const char* Car_GE_Points::GClassName() const { return "Car_GE_Points"; }

GE_Base* Car_GE_Points::Clone() const { return new Car_GE_Points(m_container); }

void Car_GE_Points::SetPoints(TI_Spline* spline) {
  const int wanted = spline ? spline->GetNVertices() : 0;
  // Existing markers are reused: going from 5 to 3 vertices deletes the last two and moves the
  // rest. A null spline wants 0 and removes them all.
  while (static_cast<int>(m_elements.size()) > wanted) {
    delete m_elements.back();
    m_elements.pop_back();
  }
  while (static_cast<int>(m_elements.size()) < wanted) {
    auto* marker = new GE_Point(m_container, GE_MODE_PIXELVALUE);
    marker->SetLook(GE_Point::LOOK_CIRCLE);
    AddElement(marker);
  }
  for (int i = 0; i < wanted; ++i) {
    const float* v = spline->GetVertex(i);
    m_elements[static_cast<size_t>(i)]->SetImageCoords(0, TI_3Vec(v[0], v[1], v[2], 0.0f));
  }
  Invalidate();
}

void Car_GE_Points::SetActivePoint(int index) {
  // All markers go back to the small size first, so at most one stands out. The cast relies on the
  // elements being the GE_Point objects that SetPoints adds.
  for (GE_Interactive* element : m_elements) static_cast<GE_Point*>(element)->SetCrossSize(kSmallSize);
  if (GE_Point* active = GetMarker(index)) active->SetCrossSize(kActiveSize);
  Invalidate();
}

GE_Point* Car_GE_Points::GetMarker(int index) const { return static_cast<GE_Point*>(GetElement(index)); }
