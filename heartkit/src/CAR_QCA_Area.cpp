/*
 * Shades the region enclosed by four contour lists as a translucent overlay: lists 0 and 2 are the
 * edges, 1 and 3 the lines closing them. SetLists copies image coordinates in; Draw converts them
 * to screen coordinates, draws them into a bit mask and blends the enclosed pixel runs onto the
 * manager's device context, not through the IGraphics argument. The list objects live as long as
 * the area and only their contents change, so they are used without null checks.
 */
#include <heartkit/CAR_QCA_Area.h>

#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>

#include <imagebank/CGBitmap.h>
#include <rastercore/TI_BitVol.h>
#include <rastercore/TI_List.h>

#include "CAR_Internal.h"

#include <algorithm>
#include <climits>

CAR_QCA_Area::CAR_QCA_Area(GE_Container* container) : GE_Composite(container, GE_MODE_COMPOSITE) {
  for (TI_List*& list : m_lists) list = new TI_List();
}

CAR_QCA_Area::CAR_QCA_Area(const CAR_QCA_Area& other) : GE_Composite(other.m_container, GE_MODE_COMPOSITE) {
  GE_Interactive::Copy(static_cast<const GE_Interactive*>(&other));
  for (int i = 0; i < 4; ++i) m_lists[i] = other.m_lists[i]->Clone();
}

CAR_QCA_Area::~CAR_QCA_Area() {
  for (TI_List*& list : m_lists) {
    delete list;
    list = nullptr;
  }
}

bool CAR_QCA_Area::IsKindOf(const char* name) const {
  return car::SameName(name, "CAR_QCA_Area") || GE_Composite::IsKindOf(name);
}

const char* CAR_QCA_Area::GClassName() const { return "CAR_QCA_Area"; }

GE_Base* CAR_QCA_Area::Clone() const { return new CAR_QCA_Area(*this); }

void CAR_QCA_Area::SetLists(TI_List* first, TI_List* second, TI_List* third, TI_List* fourth) {
  TI_List* given[4] = {first, second, third, fourth};
  // A missing list would leave the area half-defined: keep the current lists.
  for (TI_List* list : given)
    if (list == nullptr) return;
  for (int i = 0; i < 4; ++i) *m_lists[i] = *given[i];
  Invalidate();
}

const TI_List* CAR_QCA_Area::GetList(int index) const {
  return index >= 0 && index < 4 ? m_lists[index] : nullptr;
}

// Smooths the input list itself and leaves it with float points, so a caller that must keep its
// list unchanged passes a copy. Without float points the output stays empty.
void CAR_QCA_Area::TransformList(TI_List* out, TI_List* in, TI_Mat matrix) {
  if (out == nullptr || in == nullptr) return;
  in->Smoothen(2);
  out->Reset();
  const float* f = in->GetFVec();
  if (f == nullptr) return;
  for (int i = 0; i + 1 < in->GetFLen(); i += 2) {
    const TI_3Vec p = TI_3Vec(f[i], f[i + 1], 0.0f, 0.0f) * matrix;
    out->EndAdd(car::TruncShort(p.x));
    out->EndAdd(car::TruncShort(p.y));
  }
}

bool CAR_QCA_Area::Draw([[maybe_unused]] FWK::IGraphics* graphics) {
  // GetLen counts coordinates, not points: a closing line of two points has 4 and is refused, one
  // of three has 6.
  if (m_lists[0]->GetLen() == 0 || m_lists[2]->GetLen() == 0 || m_lists[1]->GetLen() < 5 ||
      m_lists[3]->GetLen() < 5)
    return false;
  GE_Manager* manager = m_container ? m_container->GetManager() : nullptr;
  CDC* dc = manager ? manager->GetDC() : nullptr;
  if (dc == nullptr) return false;

  const TI_Mat i2s = GetI2SMat();
  TI_List screen[4];
  for (int i = 0; i < 4; ++i) TransformList(&screen[i], m_lists[i], i2s);
  // This runs before the bounds are measured, so that the box fits the adjusted closing lines.
  screen[1].FixContour(&screen[0]);
  screen[3].FixContour(&screen[2]);

  int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
  for (const TI_List& list : screen) {
    if (list.GetLen() < 2) continue;
    int lo = 0, hi = 0;
    list.GetBounds(0, 2, &lo, &hi);
    minX = std::min(minX, lo);
    maxX = std::max(maxX, hi);
    list.GetBounds(1, 2, &lo, &hi);
    minY = std::min(minY, lo);
    maxY = std::max(maxY, hi);
  }
  if (minX > maxX || minY > maxY) return false;

  // One free pixel on each side lets the fill run round the outline: x from 10 to 19 gives width
  // 12 and origin 9, with columns 0 and 11 empty.
  const int width = maxX - minX + 3;
  const int height = maxY - minY + 3;
  TI_BitVol mask(width, height, 1);
  mask.Clear();
  for (const TI_List& list : screen) list.DrawOnBV(&mask, minX - 1, minY - 1, 0);
  // The fill from the free corner marks everything outside the closed area.
  mask.Fill2D(0, 0, 0);
  if (10.0 * mask.CountBits() < static_cast<double>(width) * height) return false;
  // After the negation the set bits are the inside. GetSegments gives them as triples of x, y and
  // length, hence the division by 3.
  mask.Negate();
  std::vector<short> runs = mask.GetSegments();
  CGBitmap::DrawTransparentArea(dc, 24, width, height, minX - 1, minY - 1, runs.data(), static_cast<int>(runs.size() / 3),
                           GetColor(), kOpacity);
  return true;
}
