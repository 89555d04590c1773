/*
 * Draws the trace of a cross-section over an oblique view: a line centred on a point of the curve,
 * square to the tangent there and as long as the sectional width. Curve, position and width live
 * in the MPR_Params of the manager, and the element keeps only coordinates derived from them. Draw
 * recomputes these before stroking, and Distance2 tests the mouse against the last ones. A drag
 * through Modify writes just the shared position, which the next Draw picks up, while a clone
 * keeps fixed coordinates.
 */
#include <reslicer/MPR_GE_SectionalOnOblique.h>

#include <reslicer/MPR_GE.h>
#include <reslicer/MPR_Params.h>

#include "MPR_GE_Internal.h"

#include <rastercore/TI_Spline.h>
#include <shapekit/GE_Container.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kStopMarkerDrag = 14;  // call-site tag of the background stop of the drag

}  // namespace

MPR_GE_SectionalOnOblique::MPR_GE_SectionalOnOblique(GE_Container* container)
    : GE_Line(container, static_cast<GE_Mode>(MPR_GE_ModeSectionalOnOblique)) {
  SetWysiwygSupported(false);
  SetDisplayText(false);
  SetLayers(64);
}

MPR_GE_SectionalOnOblique::~MPR_GE_SectionalOnOblique() = default;

MPR_Params* MPR_GE_SectionalOnOblique::Params() const {
  MPR_GE_Manager* manager = mprge::ManagerOf(m_container);
  return manager ? manager->GetParams().get() : nullptr;
}

TI_IDFloat* MPR_GE_SectionalOnOblique::GetFracPos() {
  MPR_Params* params = Params();
  return params ? &params->SectionalPos() : nullptr;
}

void MPR_GE_SectionalOnOblique::SetFracPos(float position) {
  if (TI_IDFloat* f = GetFracPos()) {
    *f = position;
    f->Invalidate();
  }
}

// Adds the IDs of position and width to the line's own, so an edit of either made elsewhere alters
// the sum as well.
unsigned int MPR_GE_SectionalOnOblique::GetID() {
  unsigned int id = GE_Line::GetID();
  if (TI_IDFloat* f = GetFracPos()) id += f->GetID();
  if (MPR_Params* params = Params()) id += params->SectionalWidth().GetID();
  return id;
}

bool MPR_GE_SectionalOnOblique::CalcImageCoords() {
  MPR_Params* params = Params();
  TI_IDFloat* position = GetFracPos();
  if (!params || !position || !m_container) return false;
  const std::shared_ptr<TI_ISpline>& curve = params->GetCurve();
  const float width = params->SectionalWidth();
  // Written as a negated >= so that a NaN width is refused too; width < 0 would let it through.
  if (!curve || curve->IsEmpty() || !(width >= 0.0f)) return false;
  const float f = *position;
  // Evaluating a curve moves its cursor (the segment of the last look-up), and the views'
  // background passes evaluate the group's curve while this overlay is drawn on the
  // user-interface thread: the overlay evaluates its own copy.
  const std::unique_ptr<TI_ISpline> own(curve->Clone());
  if (!own) return false;
  TI_3Vec centre = own->GetValue(f);
  TI_3Vec tangent = own->GetTangent(f);
  centre.w = tangent.w = 0.0f;
  // The viewing direction in image space: the screen axes taken back, crossed.
  TI_3Vec ex(1.0f, 0.0f, 0.0f, 0.0f), ey(0.0f, 1.0f, 0.0f, 0.0f);
  ex.LinearTransform(m_container->GetS2IMat());
  ey.LinearTransform(m_container->GetS2IMat());
  // Square to both the line of sight and the tangent, so it lies in the view plane. It vanishes
  // where the curve runs straight along the line of sight, which the length test below turns into
  // a failure.
  TI_3Vec across = TI_Cross(TI_Cross(ex, ey), tangent);
  across.w = 0.0f;
  const float length = across.Abs();
  if (!(length > 0.0f) || !std::isfinite(length)) return false;
  // Stretches the vector to half the width: width 40 and length 5 give a factor of 4, so each end
  // lies 20 from the centre.
  across = across * (width / 2.0f / length);
  SetImageCoords(1, centre);
  SetImageCoords(0, centre + across);
  SetImageCoords(2, centre - across);
  return true;
}

bool MPR_GE_SectionalOnOblique::Draw(FWK::IGraphics* graphics) {
  if (!m_frozen && !CalcImageCoords()) return false;
  if (graphics) {
    FWK::GPen pen = GetPen(true);
    const FWK::Point a = mprge::ToPoint(GetScreenCoords(0)), b = mprge::ToPoint(GetScreenCoords(2));
    graphics->DrawLineShadow(a.x, a.y, b.x, b.y, &pen);
  }
  return true;
}

// Without computable coordinates the element is hidden, so a clone is not drawn at a meaningless
// place.
void MPR_GE_SectionalOnOblique::FreezeCoords() {
  if (CalcImageCoords())
    m_frozen = true;
  else
    SetDisplayedFlag(false);
}

GE_Base* MPR_GE_SectionalOnOblique::Clone() const {
  auto* clone = new MPR_GE_SectionalOnOblique(m_container);
  clone->GE_Interactive::Copy(this);
  clone->FreezeCoords();
  return clone;
}

// Compares a squared screen distance with the threshold, which is therefore a squared value too.
// An unplaceable line answers twice the threshold, a sure miss. The flag is raised but not cleared
// here, so the caller must initialise it.
float MPR_GE_SectionalOnOblique::Distance2(const TI_3Vec& imagePoint, bool* changed) {
  const float threshold = GetHitThreshold();
  if (!IsActivable()) return threshold;
  MPR_Params* params = Params();
  const bool placed = params && params->GetCurve() && !params->GetCurve()->IsEmpty() && params->SectionalWidth() >= 0.0f;
  if (!placed || !m_container) return 2.0f * threshold;
  const TI_Mat& i2s = m_container->GetI2SMat();
  TI_3Vec p = imagePoint;
  p.w = 0.0f;
  p *= i2s;
  const float d = mprge::XY(p).DistanceFromFiniteLine(mprge::XY(GetScreenCoords(0)), mprge::XY(GetScreenCoords(2)));
  const float value = d * d;
  const int before = m_activeVertex;
  m_activeVertex = value < threshold ? 1 : -1;
  if (changed && before != m_activeVertex) *changed = true;
  return value;
}

void MPR_GE_SectionalOnOblique::Modify(const GE_Vertex& mouse) {
  MPR_GE_Manager* manager = mprge::ManagerOf(m_container);
  // Comes first because the search below runs on the shared curve itself, not on a copy as in
  // CalcImageCoords.
  if (manager) manager->GetMT()->StopBackgroundWait(kStopMarkerDrag);
  MPR_Params* params = Params();
  if (!params || !params->GetCurve() || params->GetCurve()->IsEmpty()) return;
  TI_3Vec point = mouse;
  point.w = 0.0f;
  TI_3Vec normal = params->GetNormal()->Vec();
  normal.w = 0.0f;
  float u = 0.0f;
  params->GetCurve()->GetNearestPoint(&point, &normal, &u);
  SetFracPos(u);
}
