/*
 * Draws a cross marker at one image point and a spline curve laid over the image. The cross keeps
 * its position in vertex 0 and converts it to screen space for each Draw. The displayed spline
 * works through plain pointers to a spline and an optional plane, which may belong to someone
 * else; Clone replaces them with copies that the new object holds itself. With a plane set, the
 * curve is split into solid pieces near the plane and dashed pieces away from it.
 */
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Cross.h>

#include <rastercore/TI_ISpline.h>

#include "GE_Internal.h"

#include <cmath>

GE_Cross::GE_Cross(GE_Container* container) : GE_Interactive(container, 1, GE_MODE_CROSS) {}

GE_Cross::~GE_Cross() = default;

bool GE_Cross::Draw(FWK::IGraphics* graphics) {
  if (graphics && m_container) {
    FWK::GPen pen = GetPen(true);
    const GE_Vertex s = GetScreenCoords(0);
    // The arm size grows with the pen size. With a factor of 5, a pen of 2 and a zoom of 2, the
    // size is 10, or 5 once divided by the zoom. A zoom of 0 or less skips the division.
    float size = static_cast<float>(m_container->GetProperties()->m_iCrossSizeFactor) * static_cast<float>(pen.GetSize());
    if (DoesSizeFollowZoom()) {
      const float zoom = m_container->GetI2SZoom();
      if (zoom > 0.0f) size /= zoom;
    }
    // Rounding a NaN or infinite coordinate to int has no defined result, so such a cross is not
    // drawn.
    if (ge::IsFinite(s))
      graphics->DrawCrossShadow(ge::Round(s.x), ge::Round(s.y), ge::Round(size), false, &pen);
  }
  return GE_Interactive::Draw(graphics);
}

GE_Base* GE_Cross::Clone() const {
  auto* clone = new GE_Cross(m_container);
  clone->Copy(static_cast<const GE_Interactive*>(this));
  return clone;
}

void GE_Cross::Modify(const GE_Vertex& mouse) { SetImageCoords(0, TransformCoord(mouse, GE_COORDS_IMAGE)); }

// ---- GE_DisplayedSpline -----------------------------------------------------------

GE_DisplayedSpline::GE_DisplayedSpline() : GE_DisplayedSpline(nullptr, nullptr) {}

GE_DisplayedSpline::GE_DisplayedSpline(GE_Container* container, TI_ISpline* spline)
    : GE_Base(container, GE_MODE_DISPLAYEDSPLINE), m_spline(spline), m_plane(nullptr) {
  m_layers = 1;
}

// Shares rather than duplicates: both objects then point at the same spline and plane, and copying
// the held pointers keeps held ones alive for both.
GE_DisplayedSpline& GE_DisplayedSpline::operator=(const GE_DisplayedSpline& other) {
  if (this == &other) return *this;
  GE_Base::operator=(other);
  m_spline = other.m_spline;
  m_plane = other.m_plane;
  m_heldSpline = other.m_heldSpline;
  m_heldPlane = other.m_heldPlane;
  return *this;
}

GE_DisplayedSpline::~GE_DisplayedSpline() = default;

void GE_DisplayedSpline::Copy(const GE_DisplayedSpline* other) {
  if (other == nullptr || other == this) return;
  GE_Base::Copy(other);
  m_spline = other->m_spline;
}

// Copy brings over the borrowed spline pointer, so PrepareClone must run after it to swap in the
// clone's own spline and plane.
GE_Base* GE_DisplayedSpline::Clone() const {
  auto* clone = new GE_DisplayedSpline(m_container, m_spline);
  clone->Copy(this);
  PrepareClone(clone);
  return clone;
}

// The held pointers own the duplicates, and m_spline and m_plane are pointed at them, so the clone
// does not depend on the lifetime of the source's objects.
void GE_DisplayedSpline::PrepareClone(GE_DisplayedSpline* clone) const {
  if (clone == nullptr) return;
  clone->m_heldSpline.reset(m_spline ? m_spline->Clone() : nullptr);
  clone->m_spline = clone->m_heldSpline.get();
  if (m_plane) {
    clone->m_heldPlane = std::make_shared<TI_IDVec>(*m_plane);
  } else {
    clone->m_heldPlane.reset();
  }
  clone->m_plane = clone->m_heldPlane.get();
}

void GE_DisplayedSpline::SetPlaneEq(TI_IDVec* plane) { m_plane = plane; }

// Changes the spline and plane in place, so whoever else uses the same objects sees the
// transformation too.
void GE_DisplayedSpline::ApplyTransformation(TI_Mat& m) {
  if (m_spline) m_spline->Transform(m);
  if (m_plane) *m_plane = m_plane->Vec().PlaneTransform(m);
}

bool GE_DisplayedSpline::IsResettable() const { return false; }

// Adds the spline's ID so that a change of it shows in the result as well.
unsigned int GE_DisplayedSpline::GetID() { return m_id + (m_spline ? m_spline->GetID() : 0u); }

bool GE_DisplayedSpline::Draw(FWK::IGraphics* graphics) {
  if (graphics == nullptr || m_spline == nullptr) return true;
  const TI_Mat i2s = GetI2SMat();
  FWK::GPen solid = GetPen(true);
  FWK::GPen dashed = solid;
  dashed.SetStyle(FWK::GPen::LONGDASH);
  auto toScreen = [&i2s](const TI_3Vec& p) {
    const TI_3Vec s = p * i2s;
    return FWK::Point{ge::Round(s.x), ge::Round(s.y)};
  };
  FWK::PointList line;
  // A piece of one point draws nothing visible; it is left out.
  auto flush = [graphics, &line](FWK::GPen* pen) {
    if (line.size() >= 2) graphics->DrawPolylineShadow(line, pen);
  };
  FWK::Point previous = toScreen(m_spline->GetValue(0.0f));
  line.push_back(previous);
  if (m_plane == nullptr) {
    for (float t = 0.0f; t <= 1.0f; t += 0.001f) line.push_back(toScreen(m_spline->GetValue(t)));
    flush(&solid);
    return true;
  }
  // The plane is scaled to a unit normal, which makes the sum below a true distance. For (0, 0, 2,
  // -10) it becomes (0, 0, 1, -5), and a point at z = 5 has distance 0. A zero normal is left as
  // it is.
  TI_3Vec plane = m_plane->Vec();
  const float length = TI_3Vec(plane.x, plane.y, plane.z, 0.0f).Abs();
  if (length > 0.0f) plane *= 1.0f / length;
  // If the first sample is already far from the plane, the piece closed there has one point and
  // flush drops it, so this starting value draws nothing wrong.
  bool previousNear = true;
  for (float t = 0.0f; t <= 1.0f; t += 0.001f) {
    const TI_3Vec p = m_spline->GetValue(t);
    const bool isNear = std::fabs(plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w) < kNearDistance;
    if (isNear != previousNear && !line.empty()) {
      // The piece so far ends here; the next one starts at the previous sample.
      flush(previousNear ? &solid : &dashed);
      line.clear();
      // Starting from the previous sample joins the solid and dashed pieces without a gap.
      line.push_back(previous);
    }
    const FWK::Point s = toScreen(p);
    line.push_back(s);
    previous = s;
    previousNear = isNear;
  }
  flush(previousNear ? &solid : &dashed);
  return true;
}
