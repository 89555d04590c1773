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
    : m_cardiacMode(CAR_MODE_NONE), m_cross1(nullptr), m_cross2(nullptr), m_points(nullptr), m_wallMotion(nullptr) {
  InitContainer();
}

CAR_GE_Manager::~CAR_GE_Manager() = default;

void CAR_GE_Manager::InitContainer() {
  const GE_Color analyze = car::NamedColor("cQCAVGAnalyzeContour");
  const GE_Color cross = car::NamedColor("cCardioCross");

  // List 0 receives the container when it is added.
  m_container->AddElement(new GE_List(nullptr), true);
  for (int i = 1; i < kListCount; ++i) {
    auto* list = new GE_List(m_container);
    if (i == 1 || i == 2) list->SetColor(analyze);
    m_container->AddElement(list, true);
  }
  m_container->AddElement(new CAR_QCA_Area(m_container), true);
  m_container->AddElement(new Car_GE_Points(m_container), true);
  for (int i = 0; i < 2; ++i) {
    auto* marker = new GE_Cross(m_container);
    marker->SetDisplayedFlag(false);
    marker->SetColor(cross);
    m_container->AddElement(marker, true);
  }
  m_container->AddElement(new Car_GE_WallMotion(m_container), true);
  BindElements();
}

void CAR_GE_Manager::BindElements() {
  const int base = m_container->GetElementsNumber() - kElementCount;
  auto at = [this, base](int index) { return base >= 0 ? m_container->GetElement(base + index) : nullptr; };
  m_points = dynamic_cast<Car_GE_Points*>(at(kSplinePoints));
  m_cross1 = dynamic_cast<GE_Cross*>(at(kCross1));
  m_cross2 = dynamic_cast<GE_Cross*>(at(kCross2));
  m_wallMotion = dynamic_cast<Car_GE_WallMotion*>(at(kWallMotion));
}

GE_Manager* CAR_GE_Manager::Clone() const {
  auto* clone = new CAR_GE_Manager();
  clone->Copy(this);
  clone->m_cardiacMode = m_cardiacMode;
  clone->BindElements();
  return clone;
}

GE_Base* CAR_GE_Manager::GetGEObj(int index) const {
  if (m_container == nullptr || index < 0 || index >= m_container->GetElementsNumber()) return nullptr;
  return m_container->GetElement(index);
}

CAR_QCA_Area* CAR_GE_Manager::GetStenosisArea() const { return dynamic_cast<CAR_QCA_Area*>(GetGEObj(kStenosisArea)); }

void CAR_GE_Manager::SetList(int index, TI_List* list, bool dashed) {
  if (index < 0 || index >= kListCount || list == nullptr) return;
  auto* element = dynamic_cast<GE_List*>(GetGEObj(index));
  if (element == nullptr) return;
  if (list->GetFLen() != 0 && list->GetFVec() != nullptr) {
    element->SetList(list->GetFVec(), list->GetFLen() / 2, 2);
  } else {
    element->SetList(list);
  }
  element->SetDashed(dashed);
  element->Invalidate();
  if (m_wallMotion && index == kSystoleList) m_wallMotion->SetSystoleList(list);
  if (m_wallMotion && index == kDiastoleList) m_wallMotion->SetDiastoleList(list);
}

void CAR_GE_Manager::SetStenosisArea(TI_List* first, TI_List* second, TI_List* third, TI_List* fourth) {
  if (CAR_QCA_Area* area = GetStenosisArea()) area->SetLists(first, second, third, fourth);
}

void CAR_GE_Manager::SetCrosses(TI_3Vec* first, TI_3Vec* second) {
  if (m_cross1 == nullptr || m_cross2 == nullptr) return;
  if (first == nullptr) {
    m_cross1->SetDisplayedFlag(false);
    m_cross2->SetDisplayedFlag(false);
    return;
  }
  m_cross1->SetDisplayedFlag(true);
  m_cross1->Modify(GE_Vertex(*first, GE_COORDS_IMAGE));
  m_cross1->Invalidate();
  if (second) {
    m_cross2->SetDisplayedFlag(true);
    m_cross2->Modify(GE_Vertex(*second, GE_COORDS_IMAGE));
    m_cross2->Invalidate();
  } else {
    m_cross2->SetDisplayedFlag(false);
  }
}

void CAR_GE_Manager::SetWallMotionLists(TI_List* first, TI_List* second) {
  if (m_wallMotion) m_wallMotion->SetWMLists(first, second);
}

void CAR_GE_Manager::SetWallMotionHighlight(int segment) {
  if (m_wallMotion) m_wallMotion->SetHighlight(segment);
}
