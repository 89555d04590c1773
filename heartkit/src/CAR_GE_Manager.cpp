/*
 * Fills a manager's container with a fixed set of cardiac overlay elements and routes new
 * contours, points and markers to them. InitContainer sets the layout: indices 0 to kListCount - 1
 * are contour lists, followed by the area, the spline points, two crosses and the wall motion
 * element. The lists are reached by index, the others through member pointers into the container.
 * Copy therefore has to look those pointers up again in the new contents, and a setter whose
 * element is missing does nothing.
 */
#include <heartkit/CAR_GE_Manager.h>
#include <heartkit/CAR_QCA_Area.h>
#include <heartkit/Car_GE_Points.h>
#include <heartkit/Car_GE_WallMotion.h>

#include <shapekit/GE_Container.h>
#include <shapekit/GE_Cross.h>
#include <shapekit/GE_Line.h>

#include <rastercore/TI_List.h>

#include "CAR_Internal.h"

CAR_GE_Manager::CAR_GE_Manager()
    : m_cardiacMode(CAR_MODE_NONE), m_area(nullptr), m_cross1(nullptr), m_cross2(nullptr), m_points(nullptr), m_wallMotion(nullptr) {
  InitContainer();
}

CAR_GE_Manager::~CAR_GE_Manager() = default;

void CAR_GE_Manager::InitContainer() {
  const GE_Color analyze = car::NamedColor("cQCAVGAnalyzeContour");
  const GE_Color cross = car::NamedColor("cCardioCross");

  // List 0 receives the container when it is added.
  m_container->AddElement(new GE_List(nullptr), true);
  for (int i = 1; i < kListCount; ++i) {
    // The lists go in before the other elements, because SetList uses its index directly as the
    // container index.
    auto* list = new GE_List(m_container);
    if (i == 1 || i == 2) list->SetColor(analyze);
    m_container->AddElement(list, true);
  }
  m_area = new CAR_QCA_Area(m_container);
  m_container->AddElement(m_area, true);
  m_points = new Car_GE_Points(m_container);
  m_container->AddElement(m_points, true);
  GE_Cross** crosses[2] = {&m_cross1, &m_cross2};
  for (GE_Cross** slot : crosses) {
    auto* marker = new GE_Cross(m_container);
    marker->SetDisplayedFlag(false);
    marker->SetColor(cross);
    m_container->AddElement(marker, true);
    *slot = marker;
  }
  m_wallMotion = new Car_GE_WallMotion(m_container);
  m_container->AddElement(m_wallMotion, true);
}

// A null element gives -1, which GetGEObj turns back into null, so BindElements needs no null
// checks of its own.
int CAR_GE_Manager::IndexOf(const GE_Base* element) const {
  for (int i = 0; element != nullptr && i < m_container->GetElementsNumber(); ++i)
    if (m_container->GetElement(i) == element) return i;
  return -1;
}

// Position is the only link between the two containers, so the copy must hold its elements in the
// source's order. An area at index 7 of the source is taken from index 7 here, and the cast gives
// null if another type sits there.
void CAR_GE_Manager::BindElements(const CAR_GE_Manager& source) {
  m_area = dynamic_cast<CAR_QCA_Area*>(GetGEObj(source.IndexOf(source.GetStenosisArea())));
  m_points = dynamic_cast<Car_GE_Points*>(GetGEObj(source.IndexOf(source.GetSplinePoints())));
  m_cross1 = dynamic_cast<GE_Cross*>(GetGEObj(source.IndexOf(source.GetCross(0))));
  m_cross2 = dynamic_cast<GE_Cross*>(GetGEObj(source.IndexOf(source.GetCross(1))));
  m_wallMotion = dynamic_cast<Car_GE_WallMotion*>(GetGEObj(source.IndexOf(source.GetWallMotion())));
}

GE_Manager* CAR_GE_Manager::Clone() const {
  auto* clone = new CAR_GE_Manager();
  clone->Copy(this);
  clone->m_bWindowActive = true;
  return clone;
}

void CAR_GE_Manager::Copy(const GE_Manager* other) {
  if (other == nullptr || other == this) return;
  // The base copy comes first, since BindElements searches the container it leaves behind.
  GE_Manager::Copy(other);
  if (const auto* source = dynamic_cast<const CAR_GE_Manager*>(other)) {
    m_cardiacMode = source->m_cardiacMode;
    m_activeContour = source->m_activeContour;
    BindElements(*source);
  } else {
    // A source of another type has no positions to look up, so the pointers are dropped rather
    // than left on former elements.
    m_area = nullptr;
    m_points = nullptr;
    m_cross1 = m_cross2 = nullptr;
    m_wallMotion = nullptr;
  }
}

GE_Base* CAR_GE_Manager::GetGEObj(int index) const {
  if (m_container == nullptr || index < 0 || index >= m_container->GetElementsNumber()) return nullptr;
  return m_container->GetElement(index);
}

void CAR_GE_Manager::SetList(int index, TI_List* list, bool dashed) {
  if (index < 0 || index >= kListCount || list == nullptr) return;
  auto* element = dynamic_cast<GE_List*>(GetGEObj(index));
  if (element == nullptr) return;
  // Float coordinates are preferred when the list has them. GetFLen counts single values, so 10
  // floats are 5 points of 2.
  if (list->GetFLen() != 0 && list->GetFVec() != nullptr) {
    element->SetList(list->GetFVec(), list->GetFLen() / 2, 2);
  } else {
    element->SetList(list);
  }
  element->SetDashed(dashed);
  element->Invalidate();
  Car_GE_WallMotion* wallMotion = GetWallMotion();
  if (wallMotion && index == kSystoleList) wallMotion->SetSystoleList(list);
  if (wallMotion && index == kDiastoleList) wallMotion->SetDiastoleList(list);
}

void CAR_GE_Manager::SetStenosisArea(TI_List* first, TI_List* second, TI_List* third, TI_List* fourth) {
  if (CAR_QCA_Area* area = GetStenosisArea()) area->SetLists(first, second, third, fourth);
}

void CAR_GE_Manager::SetCrosses(TI_3Vec* first, TI_3Vec* second) {
  GE_Cross* crosses[2] = {GetCross(0), GetCross(1)};
  // The second cross depends on the first: with first null, both are hidden even if second is
  // given.
  const TI_3Vec* points[2] = {first, first ? second : nullptr};
  for (int i = 0; i < 2; ++i) {
    if (crosses[i] == nullptr) continue;
    crosses[i]->SetDisplayedFlag(points[i] != nullptr);
    if (points[i] == nullptr) continue;
    crosses[i]->Modify(GE_Vertex(*points[i], GE_COORDS_IMAGE));
    crosses[i]->Invalidate();
  }
}

void CAR_GE_Manager::SetWallMotionLists(TI_List* first, TI_List* second) {
  if (Car_GE_WallMotion* wallMotion = GetWallMotion()) wallMotion->SetWMLists(first, second);
}

void CAR_GE_Manager::SetWallMotionHighlight(int segment) {
  if (Car_GE_WallMotion* wallMotion = GetWallMotion()) wallMotion->SetHighlight(segment);
}
