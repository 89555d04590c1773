/*
 * Draws the chords between two wall motion lists and marks one highlighted segment between the
 * systole and diastole contours. The element owns clones of all four lists, so callers keep
 * theirs, and a null pointer means that the list is not set. The setters replace a list and
 * invalidate the element; Draw then takes the points to the screen through the image-to-screen
 * matrix. Chord i joins point i of both lists, and highlight h is the segment between chords h and
 * h + 1.
 */
#include <heartkit/CAR_QCA_Area.h>
#include <heartkit/Car_GE_WallMotion.h>

#include <rastercore/TI_LeftVentricle.h>
#include <rastercore/TI_List.h>

#include "CAR_Internal.h"

#include <cmath>

Car_GE_WallMotion::Car_GE_WallMotion(GE_Container* container)
    : GE_Base(container, GE_MODE_COMPOSITE),
      m_systole(nullptr),
      m_diastole(nullptr),
      m_wm1(nullptr),
      m_wm2(nullptr),
      m_highlight(-1) {}

// The pointers must be null before CopyLists runs, because it starts by deleting what they hold.
Car_GE_WallMotion::Car_GE_WallMotion(const Car_GE_WallMotion& other)
    : GE_Base(other), m_systole(nullptr), m_diastole(nullptr), m_wm1(nullptr), m_wm2(nullptr), m_highlight(-1) {
  CopyLists(other);
}

Car_GE_WallMotion& Car_GE_WallMotion::operator=(const Car_GE_WallMotion& other) {
  // Without this test CopyLists would free the very lists it is about to clone.
  if (this == &other) return *this;
  GE_Base::operator=(other);
  CopyLists(other);
  return *this;
}

Car_GE_WallMotion::~Car_GE_WallMotion() { FreeLists(); }

void Car_GE_WallMotion::FreeLists() {
  for (TI_List** list : {&m_systole, &m_diastole, &m_wm1, &m_wm2}) {
    delete *list;
    *list = nullptr;
  }
}

void Car_GE_WallMotion::CopyLists(const Car_GE_WallMotion& other) {
  FreeLists();
  m_systole = other.m_systole ? other.m_systole->Clone() : nullptr;
  m_diastole = other.m_diastole ? other.m_diastole->Clone() : nullptr;
  m_wm1 = other.m_wm1 ? other.m_wm1->Clone() : nullptr;
  m_wm2 = other.m_wm2 ? other.m_wm2->Clone() : nullptr;
  m_highlight = other.m_highlight;
}

bool Car_GE_WallMotion::IsKindOf(const char* name) const {
  return car::SameName(name, "Car_GE_WallMotion") || GE_Base::IsKindOf(name);
}

const char* Car_GE_WallMotion::GClassName() const { return "Car_GE_WallMotion"; }

GE_Base* Car_GE_WallMotion::Clone() const {
  auto* clone = new Car_GE_WallMotion(m_container);
  clone->GE_Base::operator=(*this);
  clone->SetWMLists(m_wm1, m_wm2);
  return clone;
}

void Car_GE_WallMotion::SetWMLists(TI_List* first, TI_List* second) {
  // Copies first, so that the element's own lists may be passed back in.
  TI_List* a = first ? first->Clone() : nullptr;
  TI_List* b = second ? second->Clone() : nullptr;
  delete m_wm1;
  delete m_wm2;
  m_wm1 = a;
  m_wm2 = b;
  Invalidate();
}

// Null clears the contour, which turns the highlight off but leaves the chords.
void Car_GE_WallMotion::SetSystoleList(TI_List* list) {
  TI_List* copy = list ? list->Clone() : nullptr;
  delete m_systole;
  m_systole = copy;
  Invalidate();
}

void Car_GE_WallMotion::SetDiastoleList(TI_List* list) {
  TI_List* copy = list ? list->Clone() : nullptr;
  delete m_diastole;
  m_diastole = copy;
  Invalidate();
}

void Car_GE_WallMotion::SetHighlight(int segment) {
  if (segment == m_highlight) return;
  m_highlight = segment;
  Invalidate();
}

namespace {

// The pixel centre of point i of the list through the matrix.
TI_3Vec ScreenPoint(const TI_List* list, int i, const TI_Mat& m) {
  // At zoom 2 without a shift, point (10, 20) lands on (21, 41).
  return TI_3Vec(list->X(i) + 0.5f, list->Y(i) + 0.5f, 0.0f, 0.0f) * m;
}

}  // namespace

bool Car_GE_WallMotion::Draw(FWK::IGraphics* graphics) {
  if (m_wm1 == nullptr || m_wm2 == nullptr || graphics == nullptr) return true;
  FWK::GPen pen = GetPen(true);
  const TI_Mat i2s = GetI2SMat();

  // Lists of unequal length are cut to the shorter one, so that each chord has both ends.
  const int chords = std::min(m_wm1->VertexCount(), m_wm2->VertexCount());
  for (int i = 0; i < chords; ++i) {
    const TI_3Vec a = ScreenPoint(m_wm1, i, i2s);
    const TI_3Vec b = ScreenPoint(m_wm2, i, i2s);
    graphics->DrawLine(car::RoundInt(a.x), car::RoundInt(a.y), car::RoundInt(b.x), car::RoundInt(b.y), &pen);
  }

  const int h = m_highlight;
  // The segment needs chord h + 1 as well: with 100 chords the last highlight that is drawn is 98.
  if (m_systole == nullptr || m_diastole == nullptr || h < 0 || h + 1 >= chords) return true;
  // Smoothing works on copies: the element's contours stay as they were given.
  TI_List systole(*m_systole), diastole(*m_diastole);
  TI_List screenSystole, screenDiastole;
  CAR_QCA_Area::TransformList(&screenSystole, &systole, i2s);
  CAR_QCA_Area::TransformList(&screenDiastole, &diastole, i2s);
  const TI_3Vec a0 = ScreenPoint(m_wm1, h, i2s);
  const TI_3Vec a1 = ScreenPoint(m_wm1, h + 1, i2s);
  const TI_3Vec b0 = ScreenPoint(m_wm2, h, i2s);
  const TI_3Vec b1 = ScreenPoint(m_wm2, h + 1, i2s);
  int x0 = 0, y0 = 0, width = 0, height = 0;
  TI_List runs;
  if (!TI_LVRadialSection(&screenSystole, &screenDiastole, a0, a1, b0, b1, &x0, &y0, &width, &height, &runs))
    return true;
  const int count = static_cast<int>(std::lround(runs.GetLen() / 3.0));
  const short* r = runs.GetFirst();
  FWK::PointList points;
  // The second test stops at an incomplete last triple: 8 values round to 3 runs, but the third
  // would need index 8, so 2 are drawn.
  for (int i = 0; i < count && 3 * i + 2 < runs.GetLen(); ++i) {
    // With x0 = 100 and y0 = 50, the run {4, 2, 5} becomes the segment from (105, 53) to (110,
    // 53).
    const int x = x0 + 1 + r[3 * i];
    const int y = y0 + 1 + r[3 * i + 1];
    points.push_back(FWK::Point{x, y});
    points.push_back(FWK::Point{x + r[3 * i + 2], y});
  }
  if (!points.empty()) graphics->DrawSegments(points, &pen);
  return true;
}
