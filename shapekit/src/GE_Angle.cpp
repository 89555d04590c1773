/*
 * Measures the angle between two arms that meet at an apex and draws it with an arc and a text,
 * either as it is or as its supplement to 180 degrees. Drawing starts with one arm; SetDefMode
 * then turns the dragged end into the apex and hands the mouse to the second arm. Modify keeps the
 * derived vertices (turning handle and text) in step with the arms. Angles are taken from screen
 * coordinates, so the value matches what the viewer sees.
 */
#include <shapekit/GE_Angle.h>
#include <shapekit/GE_Container.h>

#include "GE_Internal.h"

#include <cmath>

namespace {

using ge::ToPoint;
using ge::Unit;

constexpr float kDegreesPerRadian = 57.295827908797776f;

}  // namespace

// Vertices 0 and 2 end the arms, 1 is the apex, 3 is the turning handle midway between the arm
// ends and 4 anchors the text. An m_textAlign of -1 means that the alignment follows the arms.
GE_Angle::GE_Angle(GE_Container* container)
    : GE_Interactive(container, 5, GE_MODE_ANGLE), m_bCreating(true), m_decimals(1), m_textAlign(-1) {
  SetWysiwygSupported(true);
  SetDisplayText(false);
}

GE_Angle::~GE_Angle() = default;

void GE_Angle::Copy(const GE_Angle* other) {
  if (other == nullptr || other == this) return;
  GE_Interactive::Copy(static_cast<const GE_Interactive*>(other));
  m_bCreating = other->m_bCreating;
  m_decimals = other->m_decimals;
  m_textAlign = other->m_textAlign;
}

GE_Base* GE_Angle::Clone() const {
  auto* clone = new GE_Angle(m_container);
  clone->Copy(this);
  clone->m_bCreating = m_bCreating;
  return clone;
}

// The sum of the two unit arms points into the angle, and the text goes 16 units the other way.
// Arms to (10, 0) and (0, 10) from an apex at the origin put it near (-11.3, -11.3). Opposite arms
// cancel to zero, so a perpendicular to the line serves instead.
TI_3Vec GE_Angle::ComputeTextPosition(const TI_3Vec& a, const TI_3Vec& apex, const TI_3Vec& b) {
  const TI_3Vec u = Unit(a - apex) + Unit(b - apex);
  if (u * u != 0.0f) return apex - Unit(u) * 16.0f;
  const TI_3Vec d = Unit(b - a);
  TI_3Vec g(-d.y, d.x, 0.0f, 0.0f);
  if (g.x < 0.0f) g = -g;
  return apex - g * 16.0f;
}

// Judges by the default text position, not by vertex 4: a text left of the apex is right-aligned
// and one above it bottom-aligned, so it grows away from the arms.
int GE_Angle::GetAlign() const {
  const TI_3Vec s1 = GetScreenCoords(1);
  const TI_3Vec t = ComputeTextPosition(GetScreenCoords(0), s1, GetScreenCoords(2));
  int flags = 0;
  if (t.x - s1.x < 0.0f) flags |= FWK::TEXT_RIGHT;
  if (t.y - s1.y < 0.0f) flags |= FWK::TEXT_BOTTOM;
  return flags;
}

unsigned int GE_Angle::TextFlags() const {
  return static_cast<unsigned int>(m_textAlign != -1 ? m_textAlign : GetAlign());
}

void GE_Angle::ResetTextPos() {
  SetDisplayText(true);
  m_textAlign = -1;
  SetImageCoords(3, (GetImageCoords(0) + GetImageCoords(2)) * 0.5f);
  SetImageCoords(4, ComputeTextPosition(GetImageCoords(0), GetImageCoords(1), GetImageCoords(2)));
  m_bCreating = false;
}

// The first call swaps vertices 0 and 1, because the end dragged so far becomes the apex, and
// returns false as the second arm is still to be placed. Later calls change nothing and return
// true.
bool GE_Angle::SetDefMode() {
  if (!m_bCreating) return true;
  const GE_Vertex first = GetImageCoords(0);
  const GE_Vertex apex = GetImageCoords(1);
  SetImageCoords(0, apex);
  SetImageCoords(1, first);
  SetActiveVertexIndex(2);
  m_bCreating = false;
  return false;
}

void GE_Angle::Modify(const GE_Vertex& mouse) {
  const GE_Vertex p = TransformCoord(mouse, GE_COORDS_IMAGE);
  const TI_3Vec d = p - GetImageCoords(1);
  // An arm of no length would have no direction to measure.
  if (d * d < 0.001f) return;  // never onto the apex
  if (m_bCreating) m_activeVertex = 0;
  const int k = m_activeVertex;
  switch (k) {
    case 0:
    case 2:
      SetImageCoords(k, p);
      // Vertices 2 to 4 have no meaning before the second arm exists, so the handle and text
      // updates are skipped.
      if (m_bCreating) return;
      SetImageCoords(3, (GetImageCoords(0) + GetImageCoords(2)) * 0.5f);
      if (k == 2) SetDisplayText(true);
      break;
    case 1:
      for (int i = 0; i < 4; ++i) SetImageCoords(i, GetImageCoords(i) + d);
      break;
    case 3: {
      const TI_Mat i2s = GetI2SMat();
      TI_3Vec v = d;
      v.LinearTransform(i2s);
      TI_3Vec w = GetImageCoords(3) - GetImageCoords(1);
      w.LinearTransform(i2s);
      const float angle = std::atan2(w.y, w.x) - std::atan2(v.y, v.x);
      const GE_Vertex apex = GetScreenCoords(1);
      // Positions are multiplied from the left, so the factors apply in reading order: apex to the
      // origin, turn about z, then back. Turning in screen space keeps the displayed shape rigid
      // even if the image is scaled differently along x and y.
      const TI_Mat m = TI_TransMat(-apex.x, -apex.y, -apex.z) * TI_RotMat(-angle, 2) * TI_TransMat(apex.x, apex.y, apex.z);
      for (int i = 0; i < 4; ++i) {
        GE_Vertex s = GetScreenCoords(i);
        s.Position() = s.Position() * m;
        SetImageCoords(i, TransformCoord(s, GE_COORDS_IMAGE));
      }
      break;
    }
    case 4:
      SetImageCoords(4, p);
      m_textAlign = GetAlign();
      break;
    default:
      break;
  }
  // Moving anything but the text puts the text back at its default place and drops the alignment
  // frozen by case 4.
  if (k != 4) {
    SetScreenCoords(4, ComputeTextPosition(GetScreenCoords(0), GetScreenCoords(1), GetScreenCoords(2)));
    m_textAlign = -1;
  }
}

bool GE_Angle::TestVertexVisibility(GE_Vertex& mouse) {
  const bool before = m_bVerticesVisible;
  GE_Interactive::TestVertexVisibility(mouse);
  if (m_bVerticesVisible) return m_bVerticesVisible != before;
  const float r = m_container ? m_container->GetImageVertexAppearanceDist() : 50.0f;
  const TI_3Vec mouseImage = TransformCoord(mouse, GE_COORDS_IMAGE);
  const int segments[3][2] = {{0, 1}, {1, 2}, {2, 0}};
  for (int i = 0; i < (m_bCreating ? 1 : 3); ++i) {
    const TI_3Vec a = GetImageCoords(segments[i][0]);
    const TI_3Vec b = GetImageCoords(segments[i][1]);
    const TI_3Vec m = (a + b) * 0.5f;
    const TI_3Vec h = m - a;
    const TI_3Vec e = Unit(h);
    const TI_3Vec s = mouseImage - m;
    // The cross product is the distance across the segment, the dot product the distance along it
    // from its middle. With ends (0, 0) and (100, 0) and r = 10, a mouse at (105, 8) gives 8 < 10
    // and 55 < 60, so the handles show.
    if (std::fabs(TI_Cross(s, e).z) < r && std::fabs(s * e) < r + h.Abs()) m_bVerticesVisible = true;
  }
  return m_bVerticesVisible != before;
}

float GE_Angle::ArmAngle() const {
  const TI_3Vec s1 = GetScreenCoords(1);
  const TI_3Vec b = GetScreenCoords(0) - s1;
  const TI_3Vec c = GetScreenCoords(2) - s1;
  return std::atan2(b.y, b.x) - std::atan2(c.y, c.x);
}

// The difference of two directions can reach a full turn, so values above 180 are folded back:
// arms at 170 and -170 degrees differ by 340 and yield 20.
float GE_Angle::GetDegrees() const {
  float deg = std::fabs(ArmAngle()) * kDegreesPerRadian;
  if (deg > 180.0f) deg = 360.0f - deg;
  return deg;
}

float GE_Angle::ShownDegrees() const { return GetDegrees(); }

std::string GE_Angle::GetAngleText() const {
  return ge::FormatFixed(ShownDegrees(), m_decimals > 0 ? m_decimals : 0) + "\xB0";
}

bool GE_Angle::Draw(FWK::IGraphics* graphics) {
  if (graphics == nullptr) return GE_Interactive::Draw(nullptr);
  FWK::GPen pen = GetPen(true);
  FWK::GFont font = GetTextFont(true);
  const GE_Vertex s0 = GetScreenCoords(0), s1 = GetScreenCoords(1), s2 = GetScreenCoords(2);
  if (m_bDisplayText) {
    float a = ArmAngle();
    if (a < 0.0f) a += 6.28318f;
    const float lb = (s0 - s1).Abs();
    const float lc = (s2 - s1).Abs();
    const int radius = ge::Round((lb < lc ? lb : lc) * 0.25f);
    const FWK::Point p0 = ToPoint(s0), p1 = ToPoint(s1), p2 = ToPoint(s2);
    // Swapping the arm ends keeps the turn passed to the arc at half a circle or less.
    if (a > 3.14159f) {
      graphics->DrawArcShadow(p2.x, p2.y, p1.x, p1.y, p0.x, p0.y, radius, &pen);
    } else {
      graphics->DrawArcShadow(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, radius, &pen);
    }
    const std::string text = GetAngleText();
    const FWK::Point t = ToPoint(GetScreenCoords(4));
    graphics->DrawTextShadow(text.c_str(), t.x, t.y, TextFlags(), &font);
  }
  graphics->DrawPolylineShadow(FWK::PointList{ToPoint(s0), ToPoint(s1), ToPoint(s2)}, &pen);
  return GE_Interactive::Draw(graphics);
}

// ---- GE_AngleSupplementary --------------------------------------------------------

GE_AngleSupplementary::GE_AngleSupplementary(GE_Container* container) : GE_Angle(container) { m_decimals = 1; }

GE_AngleSupplementary::~GE_AngleSupplementary() = default;

GE_Base* GE_AngleSupplementary::Clone() const {
  auto* clone = new GE_AngleSupplementary(m_container);
  clone->Copy(this);
  clone->m_bCreating = m_bCreating;
  return clone;
}

float GE_AngleSupplementary::ShownDegrees() const { return 180.0f - GetDegrees(); }

bool GE_AngleSupplementary::Draw(FWK::IGraphics* graphics) {
  if (graphics == nullptr) return GE_Interactive::Draw(nullptr);
  FWK::GPen pen = GetPen(true);
  FWK::GFont font = GetTextFont(true);
  const GE_Vertex s0 = GetScreenCoords(0), s1 = GetScreenCoords(1), s2 = GetScreenCoords(2);
  const TI_3Vec b = s0 - s1;
  const TI_3Vec c = s2 - s1;
  const TI_3Vec ub = Unit(b);
  // Foot of the perpendicular from arm end 2 onto the line of the first arm. With an obtuse angle
  // it falls beyond the apex: ends (10, 0) and (-5, 8) around the origin give (-5, 0), and the arc
  // spans the supplement.
  const TI_3Vec f = s1 + ub * (c * ub);
  const FWK::Point p1 = ToPoint(s1), p2 = ToPoint(s2), pf = ToPoint(f);
  if (m_bDisplayText) {
    float a = ArmAngle();
    if (a < 0.0f) a += 6.28318f;
    if (a > 3.14159f) {
      graphics->DrawArcShadow(pf.x, pf.y, p1.x, p1.y, p2.x, p2.y, 20, &pen);
    } else {
      graphics->DrawArcShadow(p2.x, p2.y, p1.x, p1.y, pf.x, pf.y, 20, &pen);
    }
    const std::string text = GetAngleText();
    const FWK::Point t = ToPoint(GetScreenCoords(4));
    graphics->DrawTextShadow(text.c_str(), t.x, t.y, TextFlags(), &font);
  }
  graphics->DrawPolylineShadow(FWK::PointList{ToPoint(s0), p1, p2}, &pen);
  pen.SetStyle(FWK::GPen::LONGDASH);
  graphics->DrawLineShadow(p1.x, p1.y, pf.x, pf.y, &pen);
  return GE_Interactive::Draw(graphics);
}
