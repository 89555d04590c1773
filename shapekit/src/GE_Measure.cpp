#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_Measure.h>

#include <rastercore/TI_Geometry.h>

#include "GE_Internal.h"

#include <algorithm>
#include <cmath>

namespace {

using ge::CtrlHeld;
using ge::ToPoint;
using ge::Unit;

// Squared distance from p to the segment a-b; a degenerate segment counts as its middle.
float SegmentDistance2(const TI_3Vec& p, const TI_3Vec& a, const TI_3Vec& b) {
  const TI_3Vec m = (a + b) * 0.5f;
  const TI_3Vec h = m - a;
  const TI_3Vec d = p - m;
  const float lh = h.Abs();
  if (lh < 0.01f) return d * d;
  const TI_3Vec e = Unit(h);
  const float along = std::fabs(d * e);
  const float across = std::fabs(TI_Cross(d, e).z);
  if (along < lh) return across * across;
  return across * across + (along - lh) * (along - lh);
}

// Flags of a segment's text: right-aligned unless exactly one component is negative.
unsigned int SegmentFlags(const TI_3Vec& d) {
  return ((d.x < 0.0f) != (d.y < 0.0f)) ? 0u : static_cast<unsigned int>(FWK::TEXT_RIGHT);
}

// The text offset (screen pixels) in image units.
TI_3Vec OffsetInImage(const GE_Base& element) {
  TI_3Vec t = element.GetOffsetText();
  t.LinearTransform(element.GetI2SMat().Inv());
  return t;
}

// Image vector v in millimetres when the container has a pixel size.
TI_3Vec Scaled(const GE_Container* container, TI_3Vec v, bool& millimetres) {
  millimetres = container && container->HasPixelSize();
  if (millimetres) {
    float px, py;
    container->GetPixelSize(px, py);
    v.x *= px;
    v.y *= py;
  }
  return v;
}

}  // namespace

// Snaps the moved end k of the segment (k, partner) to horizontal or vertical on screen.
static void SnapEnd(GE_Interactive& element, int k, int partner) {
  GE_Vertex m = element.GetScreenCoords(k);
  const GE_Vertex o = element.GetScreenCoords(partner);
  const float dx = o.x - m.x, dy = o.y - m.y;
  if (dy * dy < dx * dx) {
    m.y = o.y;
  } else {
    m.x = o.x;
  }
  element.SetScreenCoords(k, m);
}

// ---- GE_Caliper -------------------------------------------------------------------

GE_Caliper::GE_Caliper(GE_Container* container) : GE_Interactive(container, 6, GE_MODE_CALIPER), m_stepsLeft(2) {
  SetWysiwygSupported(true);
}

GE_Caliper::~GE_Caliper() = default;

GE_Base* GE_Caliper::Clone() const {
  auto* clone = new GE_Caliper(m_container);
  clone->Copy(static_cast<const GE_Interactive*>(this));
  clone->m_stepsLeft = m_stepsLeft;
  return clone;
}

bool GE_Caliper::SetDefMode() {
  if (m_stepsLeft == 0) return true;
  m_activeVertex = m_stepsLeft == 2 ? 4 : 3;
  --m_stepsLeft;
  return false;
}

void GE_Caliper::Feet(const TI_3Vec& p0, const TI_3Vec& p2, const TI_3Vec& p3, const TI_3Vec& p4, TI_3Vec& f3, TI_3Vec& f4) {
  const TI_3Vec u = Unit(p2 - p0);
  const TI_3Vec n(u.y, -u.x, 0.0f, 0.0f);
  f3 = p3 + n * ((p0 - p3) * n);
  f4 = p4 + n * ((p0 - p4) * n);
}

void GE_Caliper::Modify(const GE_Vertex& mouse) {
  const GE_Vertex p = TransformCoord(mouse, GE_COORDS_IMAGE);
  const int k = m_activeVertex;
  if (k == 1) {
    const TI_3Vec d = p - GetImageCoords(1);
    for (int i = 0; i < 6; ++i) SetImageCoords(i, GetImageCoords(i) + d);
    return;
  }
  if (k == 5) {
    SetImageCoords(5, p);
    return;
  }
  if (k < 0 || k >= GetNImageCoords()) return;
  SetImageCoords(k, p);
  if (k == 0 || k == 2) {
    if (CtrlHeld(m_container)) SnapEnd(*this, k, k == 0 ? 2 : 0);
    SetImageCoords(1, (GetImageCoords(0) + GetImageCoords(2)) * 0.5f);
  }
  if (m_stepsLeft == 0) {
    const TI_3Vec s3 = GetScreenCoords(3), s4 = GetScreenCoords(4);
    TI_3Vec f3, f4;
    Feet(GetScreenCoords(0), GetScreenCoords(2), s3, s4, f3, f4);
    SetScreenCoords(5, (s3 + s4 + f3 + f4) * 0.25f);
  }
}

bool GE_Caliper::TestVertexVisibility(GE_Vertex& mouse) {
  const bool before = m_bVerticesVisible;
  const TI_3Vec p = TransformCoord(mouse, GE_COORDS_IMAGE);
  const float r = m_container ? m_container->GetImageVertexAppearanceDist() : 50.0f;
  const TI_3Vec v0 = GetImageCoords(0), v2 = GetImageCoords(2), v3 = GetImageCoords(3), v4 = GetImageCoords(4);
  TI_3Vec f3, f4;
  Feet(v0, v2, v3, v4, f3, f4);
  const TI_3Vec d5 = p - GetImageCoords(5);
  const float best = std::min({SegmentDistance2(p, v0, v2), SegmentDistance2(p, v3, f3), SegmentDistance2(p, v4, f4), d5 * d5});
  m_bVerticesVisible = r * r > best;
  return m_bVerticesVisible != before;
}

std::string GE_Caliper::GetLengthText() const {
  const TI_3Vec s3 = GetScreenCoords(3), s4 = GetScreenCoords(4);
  TI_3Vec f3, f4;
  Feet(GetScreenCoords(0), GetScreenCoords(2), s3, s4, f3, f4);
  TI_3Vec i = f3 - f4;
  i.LinearTransform(GetS2IMat());
  bool mm = false;
  const TI_3Vec v = Scaled(m_container, i, mm);
  if (mm) return ge::FormatFixed(TI_3Vec(v.x, v.y, 0.0f, 0.0f).Abs(), 1, 2) + " mm";
  return ge::FormatFixed(i.Abs(), 0, 1) + " px";
}

bool GE_Caliper::Draw(FWK::IGraphics* graphics) {
  if (graphics) {
    FWK::GPen pen = GetPen(true);
    const TI_3Vec s0 = GetScreenCoords(0), s2 = GetScreenCoords(2), s3 = GetScreenCoords(3), s4 = GetScreenCoords(4);
    FWK::PointList points;
    const TI_3Vec base = s2 - s0;
    if (base * base >= 0.1f) {
      TI_3Vec f3, f4;
      Feet(s0, s2, s3, s4, f3, f4);
      points = {ToPoint(s3), ToPoint(f3), ToPoint(s4), ToPoint(f4)};
      if (m_stepsLeft == 0) {
        FWK::GFont font = GetTextFont(true);
        const std::string text = GetLengthText();
        const FWK::Point t = ToPoint(GetScreenCoords(5) + GetOffsetText());
        graphics->DrawTextShadow(text.c_str(), t.x, t.y, FWK::TEXT_HCENTER | FWK::TEXT_VCENTER, &font);
      }
    }
    points.push_back(ToPoint(s0));
    points.push_back(ToPoint(s2));
    graphics->DrawSegmentsShadow(points, &pen);
  }
  return GE_Interactive::Draw(graphics);
}

// ---- GE_DistanceRatio -------------------------------------------------------------

GE_DistanceRatio::GE_DistanceRatio(GE_Container* container, GE_Mode mode) : StepwiseMeasure(container, 9, mode, 3) {}

GE_DistanceRatio::~GE_DistanceRatio() = default;

GE_Base* GE_DistanceRatio::Clone() const {
  auto* clone = new GE_DistanceRatio(nullptr, GE_MODE_DISTANCERATIO);
  clone->Copy(static_cast<const GE_Interactive*>(this));
  clone->m_stepsLeft = m_stepsLeft;
  clone->m_textA = m_textA;
  clone->m_textB = m_textB;
  clone->m_ratioText = m_ratioText;
  return clone;
}

bool GE_DistanceRatio::LButtonDown(const GE_Vertex& mouse) {
  if (m_stepsLeft == 2) {
    m_stepsLeft = 1;
    const GE_Vertex p = TransformCoord(mouse, GE_COORDS_IMAGE);
    SetImageCoords(2, p);
    SetImageCoords(3, p);
  }
  return true;
}

bool GE_DistanceRatio::SetDefMode() {
  if (m_stepsLeft == 0) return true;
  const int old = m_stepsLeft--;
  if (old == 3) {
    m_activeVertex = 2;
    return false;
  }
  UpdateAnnotations();
  ge::ReleaseSpecialElement(m_container);
  return true;
}

bool GE_DistanceRatio::TestViability() { return m_stepsLeft != 0 ? true : GE_Interactive::TestViability(); }

void GE_DistanceRatio::Modify(const GE_Vertex& mouse) {
  const GE_Vertex p = TransformCoord(mouse, GE_COORDS_IMAGE);
  const int k = m_activeVertex;
  if (k < 0 || k >= GetNImageCoords()) return;
  const TI_3Vec delta = p - GetImageCoords(k);
  SetImageCoords(k, p);
  if (k <= 3 && m_stepsLeft != 2 && CtrlHeld(m_container)) SnapEnd(*this, k, k ^ 1);
  if (m_stepsLeft != 0) return;
  auto move = [this](int i, const TI_3Vec& d) { SetImageCoords(i, GetImageCoords(i) + d); };
  if (k == 4) {
    move(0, delta);
    move(1, delta);
    move(6, delta);
    move(8, delta * 0.5f);
  } else if (k == 5) {
    move(2, delta);
    move(3, delta);
    move(7, delta);
    move(8, delta * 0.5f);
  } else if (k <= 3) {
    UpdateAnnotations();
  }
}

void GE_DistanceRatio::UpdateAnnotations() {
  SetImageCoords(4, (GetImageCoords(0) + GetImageCoords(1)) * 0.5f);
  SetImageCoords(5, (GetImageCoords(2) + GetImageCoords(3)) * 0.5f);
  const TI_3Vec t = OffsetInImage(*this);
  SetImageCoords(6, GetImageCoords(4) + t);
  SetImageCoords(7, GetImageCoords(5) + t);
  SetImageCoords(8, (GetImageCoords(4) + GetImageCoords(5)) * 0.5f);
  bool mm = false;
  const TI_3Vec a = Scaled(m_container, GetImageCoords(1) - GetImageCoords(0), mm);
  const TI_3Vec b = Scaled(m_container, GetImageCoords(3) - GetImageCoords(2), mm);
  const float A = a.Abs();
  const float B = b.Abs();
  // Without a pixel size the lengths are image pixels and say so.
  const char* unit = mm ? " mm" : " px";
  m_textA = "a = " + ge::FormatFixed(A, 1, 2) + unit;
  m_textB = "b = " + ge::FormatFixed(B, 1, 2) + unit;
  m_ratioText = "b/a = " + ge::FormatFixed(static_cast<double>(B) / static_cast<double>(A), 2, 2);
}

bool GE_DistanceRatio::TestVertexVisibility(GE_Vertex& mouse) {
  const bool before = m_bVerticesVisible;
  const TI_3Vec p = TransformCoord(mouse, GE_COORDS_IMAGE);
  const float r = m_container ? m_container->GetImageVertexAppearanceDist() : 50.0f;
  const float best = ge::NearestDistance(p, *this, {{0, 1}, {2, 3}}, {6, 7, 8});
  m_bVerticesVisible = r > best;
  return m_bVerticesVisible != before;
}

bool GE_DistanceRatio::Draw(FWK::IGraphics* graphics) {
  if (graphics) {
    FWK::GPen pen = GetPen(true);
    const TI_3Vec s0 = GetScreenCoords(0), s1 = GetScreenCoords(1), s2 = GetScreenCoords(2), s3 = GetScreenCoords(3);
    FWK::PointList points = {ToPoint(s0), ToPoint(s1)};
    if (m_stepsLeft < 2) {
      points.push_back(ToPoint(s2));
      points.push_back(ToPoint(s3));
    }
    graphics->DrawSegmentsShadow(points, &pen);
    if (m_stepsLeft == 0) {
      FWK::GFont font = GetTextFont(true);
      const FWK::Point t6 = ToPoint(GetScreenCoords(6)), t7 = ToPoint(GetScreenCoords(7)), t8 = ToPoint(GetScreenCoords(8));
      graphics->DrawTextShadow(m_textA.c_str(), t6.x, t6.y, SegmentFlags(s1 - s0), &font);
      graphics->DrawTextShadow(m_textB.c_str(), t7.x, t7.y, SegmentFlags(s3 - s2), &font);
      graphics->DrawTextShadow(m_ratioText.c_str(), t8.x, t8.y, FWK::TEXT_RIGHT, &font);
    }
  }
  return GE_Interactive::Draw(graphics);
}

// ---- GE_OrthogonalDistance --------------------------------------------------------

GE_OrthogonalDistance::GE_OrthogonalDistance(GE_Container* container, int vertexCount, GE_Mode mode)
    : StepwiseMeasure(container, vertexCount, mode, 2) {}

GE_OrthogonalDistance::~GE_OrthogonalDistance() = default;

GE_Base* GE_OrthogonalDistance::Clone() const {
  auto* clone = new GE_OrthogonalDistance(nullptr, 5, GE_MODE_ORTHOGONALDISTANCE);
  clone->Copy(static_cast<const GE_Interactive*>(this));
  clone->m_stepsLeft = m_stepsLeft;
  clone->m_text = m_text;
  return clone;
}

bool GE_OrthogonalDistance::SetDefMode() {
  if (m_stepsLeft == 0) return true;
  const int old = m_stepsLeft--;
  if (old == 2) {
    m_activeVertex = 2;
    UpdateAnnotations();
    return false;
  }
  ge::ReleaseSpecialElement(m_container);
  UpdateAnnotations();
  return true;
}

void GE_OrthogonalDistance::Modify(const GE_Vertex& mouse) {
  if (GetNImageCoords() < 5) return;
  const GE_Vertex p = TransformCoord(mouse, GE_COORDS_IMAGE);
  const int k = m_activeVertex;
  if (k == 3) {
    const TI_3Vec d = p - GetImageCoords(3);
    for (int i = 0; i < GetNImageCoords(); ++i) SetImageCoords(i, GetImageCoords(i) + d);
    return;
  }
  if (k < 0 || k >= GetNImageCoords()) return;
  SetImageCoords(k, p);
  if ((k == 0 || k == 1) && CtrlHeld(m_container)) SnapEnd(*this, k, k ^ 1);
  if (m_stepsLeft < 2 && k != 4) UpdateAnnotations();
}

void GE_OrthogonalDistance::UpdateAnnotations() {
  if (GetNImageCoords() < 5) return;
  const TI_3Vec s0 = GetScreenCoords(0), s1 = GetScreenCoords(1), s2 = GetScreenCoords(2);
  const TI_3Vec direction = s1 - s0;
  const TI_3Vec points[2] = {s0, s2};
  const TI_3Vec directions[2] = {direction, direction.XYNormal()};
  TI_3Vec out[2];
  // A reference line of no length has no foot: the measured point stays its own foot.
  if (direction * direction > 0.0f) {
    TI_DistanceBetween2Lines(points, directions, out);
  } else {
    out[0] = s0;
  }
  SetScreenCoords(3, out[0]);
  TI_3Vec v = GetScreenCoords(3) - s2;
  v.LinearTransform(GetS2IMat());
  bool mm = false;
  const TI_3Vec scaled = Scaled(m_container, v, mm);
  m_text = ge::FormatFixed(scaled.Abs(), 1, 2) + (mm ? " mm" : " px");
  if (m_stepsLeft == 0)
    SetImageCoords(4, (GetImageCoords(2) + GetImageCoords(3)) * 0.5f + OffsetInImage(*this));
}

bool GE_OrthogonalDistance::TestVertexVisibility(GE_Vertex& mouse) {
  const bool before = m_bVerticesVisible;
  const TI_3Vec p = TransformCoord(mouse, GE_COORDS_IMAGE);
  const float r = m_container ? m_container->GetImageVertexAppearanceDist() : 50.0f;
  const float best = ge::NearestDistance(p, *this, {{0, 1}, {2, 3}}, {4});
  m_bVerticesVisible = r > best;
  return m_bVerticesVisible != before;
}

bool GE_OrthogonalDistance::Draw(FWK::IGraphics* graphics) {
  if (graphics && GetNImageCoords() >= 5) {
    FWK::GPen pen = GetPen(true);
    const TI_3Vec s0 = GetScreenCoords(0), s1 = GetScreenCoords(1), s2 = GetScreenCoords(2), s3 = GetScreenCoords(3);
    if (m_stepsLeft == 2) {
      graphics->DrawSegmentsShadow(FWK::PointList{ToPoint(s0), ToPoint(s1)}, &pen);
    } else {
      const TI_3Vec a = s1 - s0;
      const TI_3Vec b = s3 - s0;
      const float aa = a * a;
      const float t = aa > 0.0f ? (b * a) / aa : 0.0f;
      TI_3Vec from = s0, to = s1;
      // The line is extended to reach the foot.
      if (t < 0.0f) from = s3;
      if (t > 1.0f) to = s3;
      graphics->DrawSegmentsShadow(FWK::PointList{ToPoint(from), ToPoint(to), ToPoint(s2), ToPoint(s3)}, &pen);
      if (m_stepsLeft == 0) {
        FWK::GFont font = GetTextFont(true);
        const FWK::Point t4 = GetScreenCoords(4);
        graphics->DrawTextShadow(m_text.c_str(), t4.x, t4.y, SegmentFlags(s2 - s3), &font);
      }
    }
  }
  return GE_Interactive::Draw(graphics);
}
