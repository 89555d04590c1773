/*
 * Turns a click into one measurable shape and reports its size in image pixels. A click near an
 * existing element only activates it; otherwise a new line or circle replaces everything in the
 * container. Contours and the cross go through the same emptying step, so showing them discards
 * the measured shape, and its size must be read first.
 */
#include <heartkit/CAR_CalibManager.h>

#include <shapekit/GE_Container.h>
#include <shapekit/GE_Cross.h>
#include <shapekit/GE_Ellipse.h>
#include <shapekit/GE_Line.h>

#include <rastercore/TI_CircleFinding.h>

#include "CAR_Internal.h"

CAR_CalibManager::CAR_CalibManager() : m_contours{nullptr, nullptr} {}

CAR_CalibManager::~CAR_CalibManager() = default;

// Drops every pointer to an element before or along with the container's contents, so none is left
// dangling. The container must already exist.
void CAR_CalibManager::Empty() {
  m_active = nullptr;
  m_special = nullptr;
  m_container->SetActiveElement(nullptr);
  m_container->Reset();
  m_contours[0] = m_contours[1] = nullptr;
}

bool CAR_CalibManager::LButtonDown(POINT point) {
  m_bLButton = true;
  m_bTextNeeded = false;
  const TI_3Vec image = ScreenToImage(point);
  if (GE_Interactive* nearby = m_container->GetNearbyElement(image, nullptr)) {
    m_active = nearby;
    m_container->SetActiveElement(nearby);
    return true;
  }
  GE_Interactive* created = nullptr;
  if (m_mode == GE_MODE_LINE) {
    created = CreateCalibrationLine(image);
  } else if (m_mode == GE_MODE_CIRCLE) {
    created = CreateCalibrationSphere(image);
  } else {
    return false;
  }
  // Emptying waits until the mode has proved valid, so a click in another mode leaves the
  // container's elements in place.
  Empty();
  m_container->AddElement(created, true);
  // Only a line becomes active, for its end to be dragged; a circle is already complete.
  if (m_mode == GE_MODE_LINE) {
    m_active = created;
    m_container->SetActiveElement(created);
  }
  return true;
}

GE_Line* CAR_CalibManager::CreateCalibrationLine(TI_3Vec point) {
  auto* line = new GE_Line(nullptr, GE_MODE_LINE);
  GE_Vertex start(point, GE_COORDS_IMAGE);
  line->Init(start);
  line->SetDisplayText(false);
  // The mouse moves that follow drag the line's end.
  line->SetActiveVertexIndex(2);
  return line;
}

GE_Circle* CAR_CalibManager::CreateCalibrationSphere(TI_3Vec point) {
  auto* circle = new GE_Circle(nullptr, 2, GE_MODE_CIRCLE);
  TI_3Vec centre = point;
  float radius = 0.0f;
  TI_Raster* raster = GetRaster();
  // Without pixel data the circle stays at the click with radius 0, which measures as 0.
  if (raster != nullptr && raster->data != nullptr) TI_FindCircle(raster, point, &centre, &radius);
  GE_Vertex v(centre, GE_COORDS_IMAGE);
  circle->Init(v, radius);
  return circle;
}

float CAR_CalibManager::GetCalibrationResult() const {
  if (m_container == nullptr || m_container->GetElementsNumber() == 0) return 0.0f;
  GE_Base* element = m_container->GetElement(0);
  if (element->GetType() == GE_MODE_LINE) {
    // Vertex 2 must exist before it is read. Ends at (10, 20) and (40, 60) give 50.
    if (auto* line = dynamic_cast<GE_Line*>(element); line && line->GetNImageCoords() >= 3)
      return (line->GetImageCoords(2) - line->GetImageCoords(0)).Abs();
  } else if (element->GetType() == GE_MODE_CIRCLE) {
    if (auto* circle = dynamic_cast<GE_Circle*>(element)) return 2.0f * circle->GetRadius();
  }
  return 0.0f;
}

void CAR_CalibManager::SetContour(float* points, int count, int index) {
  if (index != 0 && index != 1) return;
  // Contour 0 must come before contour 1, since setting it removes both.
  if (index == 0) Empty();
  auto* list = new GE_List(m_container);
  m_contours[index] = list;
  list->SetColor(car::NamedColor("cCalibrationEditionContour"));
  list->SetList(points, count, 2);
  m_container->AddElement(list, true);
}

void CAR_CalibManager::AddCross(float x, float y) {
  Empty();
  auto* cross = new GE_Cross(m_container);
  cross->SetImageCoords(0, TI_3Vec(x, y, 0.0f, 0.0f));
  cross->SetColor(car::NamedColor("cCardioCross"));
  m_container->AddElement(cross, true);
}
