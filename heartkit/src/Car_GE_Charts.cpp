/*
 * Chart elements that report user interaction through integers held elsewhere. A bar writes its
 * position to the bound int while it is moved, and a bar chart writes the index of its active
 * vertex on each distance query. Both hold plain pointers that they do not delete, so the int must
 * outlive the binding. The graph and the ruler add their class name and the resettable answer to
 * what their bases do.
 */
#include <heartkit/Car_GE_Charts.h>

#include <shapekit/GE_Container.h>

#include "CAR_Internal.h"

#include <cmath>

// ---- Car_GE_Bar ---------------------------------------------------------------------

Car_GE_Bar::Car_GE_Bar(GE_Container* container) : GE_Bar(container), m_position(nullptr) {}

// The copy shares the pointer, so both bars write to the same int.
Car_GE_Bar::Car_GE_Bar(const Car_GE_Bar& other) : GE_Bar(other), m_position(other.m_position) {}

Car_GE_Bar& Car_GE_Bar::operator=(const Car_GE_Bar& other) {
  if (this == &other) return *this;
  GE_Bar::operator=(other);
  m_position = other.m_position;
  return *this;
}

Car_GE_Bar::~Car_GE_Bar() = default;

bool Car_GE_Bar::IsKindOf(const char* name) const { return car::SameName(name, "Car_GE_Bar") || GE_Bar::IsKindOf(name); }
const char* Car_GE_Bar::GClassName() const { return "Car_GE_Bar"; }
bool Car_GE_Bar::IsResettable() const { return true; }

// Only the zone part is copied, so the clone starts unbound and moving it leaves the original's
// int alone.
GE_Base* Car_GE_Bar::Clone() const {
  auto* clone = new Car_GE_Bar(m_container);
  clone->GE_Zone::Copy(this);
  return clone;
}

void Car_GE_Bar::SetQCASegmentPos(int* position) {
  m_position = position;
  // The bar takes the current value, so the int must be set beforehand: 120 places it at image x
  // 120. Null unbinds and leaves the bar where it is.
  if (position) SetVertex(0, GE_Vertex(TI_3Vec(static_cast<float>(*position), 0.0f, 0.0f), GE_COORDS_IMAGE));
  Invalidate();
}

void Car_GE_Bar::Modify(const GE_Vertex& mouse) {
  // With a container, the mouse position is taken as image coordinates and goes through screen
  // space to the mode that vertex 0 uses.
  const TI_3Vec screen = m_container ? mouse.Position() * m_container->GetI2SMat() : mouse.Position();
  const GE_Vertex moved = TransformCoord(GE_Vertex(screen, GE_COORDS_SCREEN), GetVertex(0).GetCoordsMode());
  // A position the view cannot express (a singular matrix) leaves the bar and its owner alone.
  if (!std::isfinite(moved.x) || !std::isfinite(moved.y)) return;
  SetVertex(0, moved);
  GE_Interactive::Modify(mouse);
  // The value is read back from the vertex after the base call and cut toward zero, so 57.9 stores
  // 57.
  if (m_position) *m_position = car::TruncInt(GetVertex(0).x);
  GE_Bar::Modify(mouse);
}

// ---- Car_GE_BarChart ----------------------------------------------------------------

Car_GE_BarChart::Car_GE_BarChart(GE_Container* container) : GE_BarChart(container), m_segment(nullptr) {}

Car_GE_BarChart::Car_GE_BarChart(const Car_GE_BarChart& other) : GE_BarChart(other), m_segment(other.m_segment) {}

Car_GE_BarChart& Car_GE_BarChart::operator=(const Car_GE_BarChart& other) {
  if (this == &other) return *this;
  GE_BarChart::operator=(other);
  m_segment = other.m_segment;
  return *this;
}

Car_GE_BarChart::~Car_GE_BarChart() = default;

bool Car_GE_BarChart::IsKindOf(const char* name) const {
  return car::SameName(name, "Car_GE_BarChart") || GE_BarChart::IsKindOf(name);
}
const char* Car_GE_BarChart::GClassName() const { return "Car_GE_BarChart"; }
bool Car_GE_BarChart::IsResettable() const { return true; }

float Car_GE_BarChart::Distance2(const TI_3Vec& imagePoint, bool* changed) {
  const float d = GE_BarChart::Distance2(imagePoint, changed);
  // The index is read after the base call, so the bound int gets the vertex this query left
  // active.
  if (m_segment) *m_segment = GetActiveVertexIndex();
  return d;
}

// ---- Car_GE_Graph, Car_GE_Ruler -------------------------------------------------------

Car_GE_Graph::Car_GE_Graph(GE_Container* container) : GE_Graph(container) {}
Car_GE_Graph::Car_GE_Graph(const Car_GE_Graph& other) = default;
Car_GE_Graph& Car_GE_Graph::operator=(const Car_GE_Graph& other) = default;
Car_GE_Graph::~Car_GE_Graph() = default;
bool Car_GE_Graph::IsKindOf(const char* name) const {
  return car::SameName(name, "Car_GE_Graph") || GE_Graph::IsKindOf(name);
}
const char* Car_GE_Graph::GClassName() const { return "Car_GE_Graph"; }
bool Car_GE_Graph::IsResettable() const { return true; }

Car_GE_Ruler::Car_GE_Ruler(GE_Container* container) : GE_Ruler(container) {}
Car_GE_Ruler::Car_GE_Ruler(const Car_GE_Ruler& other) = default;
Car_GE_Ruler& Car_GE_Ruler::operator=(const Car_GE_Ruler& other) = default;
Car_GE_Ruler::~Car_GE_Ruler() = default;
bool Car_GE_Ruler::IsKindOf(const char* name) const {
  return car::SameName(name, "Car_GE_Ruler") || GE_Ruler::IsKindOf(name);
}
const char* Car_GE_Ruler::GClassName() const { return "Car_GE_Ruler"; }
bool Car_GE_Ruler::IsResettable() const { return true; }
