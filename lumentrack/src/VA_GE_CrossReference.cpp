// The cross-reference markers of the vessel analysis's views.
#include <lumentrack/VA_GE_CrossReference.h>

#include <foundation/GBrush.h>
#include <foundation/GPen.h>
#include <foundation/IGraphics.h>
#include <raycaster/Vol_Params.h>
#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_Geometry.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Spline.h>
#include <reslicer/MPR_GE.h>
#include <reslicer/MPR_Params.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>

#include <algorithm>
#include <cmath>

namespace {

// Screen pixels: rounded by adding 0.5 and truncating.
int Px(float v) { return static_cast<int>(v + 0.5f); }

// A direction mapped by a matrix (its translation left out).
TI_3Vec MapDir(const TI_3Vec& d, const TI_Mat& m) {
  // Mapping the origin as well and subtracting it removes the shift. With a pure shift by (10, 0,
  // 0), the direction (1, 0, 0) maps to (11, 0, 0) less (10, 0, 0) and stays as it was.
  return TI_3Vec(d.x, d.y, d.z) * m - TI_3Vec(0.0f, 0.0f, 0.0f) * m;
}

// The current vessel's centre line, null when there is none or it is empty.
TI_BSpline* CenterLine(const std::shared_ptr<VA_BaseParams>& params) {
  if (!params) return nullptr;
  std::shared_ptr<VA_Vessel> v = params->GetCurrentVessel();
  TI_BSpline* line = v ? v->GetCenterLine() : nullptr;
  // The local shared pointer ends here, so the plain pointer is good only while the vessel is held
  // elsewhere. Callers use it at once and do not store it.
  return line && !line->IsEmpty() ? line : nullptr;
}

// The stamp of the current vessel's centre line (0 without one).
unsigned CenterLineID(const std::shared_ptr<VA_BaseParams>& params) {
  if (!params) return 0;
  std::shared_ptr<VA_Vessel> v = params->GetCurrentVessel();
  TI_BSpline* line = v ? v->GetCenterLine() : nullptr;
  // Unlike CenterLine, an empty line counts here too, so its stamp is part of the sum.
  return line ? line->GetID() : 0;
}

// Adds up the stamps of all four sections, so that a change to one of them gives the markers a new
// identity.
unsigned SectionsID(VA_BaseParams& params) {
  unsigned sum = 0;
  for (int i = 0; i < 4; ++i) sum += params.GetSection(static_cast<VA_Point_Type>(i))->GetID();
  return sum;
}

// An element without a container or manager, such as a copy, has no background work to stop.
void StopBackground(GE_Container* container) {
  if (container && container->GetManager()) container->GetManager()->GetMT()->StopBackgroundWait(kVA_StopSectionDrag);
}

void Colour(FWK::GPen& pen, const GE_Color& c, unsigned darkened) {
  pen.SetColor(darkened);
  // The grey value comes from the colour before darkening, while the pen's colour is the darkened
  // one.
  pen.SetGrayscale(c.GetGrayscale());
}

}  // namespace

// The colour for each kind of point; both ends of a stenosis share theirs, and an unknown type
// gives black. The grey value is computed after the choice, since it depends on the colour chosen.
GE_Color VA_GetPointColor(int pointType) {
  GE_Color c;
  switch (pointType) {
    case VA_KEY_POINT:
      c = GE_Color(255u, 10u, 50u);
      break;
    case VA_SPARE_POINT:
      c = GE_Color(255u, 255u, 255u);
      break;
    case VA_STENOSIS_BEGIN:
    case VA_STENOSIS_END:
      c = GE_Color(255u, 222u, 0u);
      break;
    default:
      c = GE_Color(0u, 0u, 0u);
  }
  c.CalcGrayscale();
  return c;
}

namespace va_marker {

// Makes a section the active one and tells whether that changed anything. Callers redraw on true,
// so a click on the section already active costs nothing.
bool Select(VA_BaseParams& params, VA_Point_Type type) {
  if (params.m_activeSection == type) return false;
  params.GetSection(type)->SetActive();
  params.m_activeSection = type;
  return true;
}

bool TakeDrag(VA_BaseParams& params, VA_Point_Type type) {
  // A manually corrected section is not moved by a drag that merely starts on it. Once it is
  // active, after a click for instance, it can be dragged.
  if (params.m_activeSection != type && params.GetSection(type)->HasManualCorrection()) return false;
  Select(params, type);
  return true;
}

GE_Color MarkerColor(int pointType, bool active) {
  GE_Color c = VA_GetPointColor(pointType);
  if (active) {
    // Halfway to white, so the key point's (255, 10, 50) becomes about (255, 132, 152). The grey
    // value has to be computed again for the lighter colour.
    c.Blend(GE_Color(255u, 255u, 255u), 0.5f);
    c.CalcGrayscale();
  }
  return c;
}

}  // namespace va_marker

// ---- the section's line on the curved and graph views ----

VA_GE_SectionalOnCurve::VA_GE_SectionalOnCurve(GE_Container* container)
    : GE_Interactive(container, 0, static_cast<GE_Mode>(VA_GE_ModeSectionalOnCurve)) {
  SetLayers(kVA_GE_Layers);
}

// Copies share the analysis parameters with the original, whereas Clone gives the copy parameters
// of its own.
VA_GE_SectionalOnCurve::VA_GE_SectionalOnCurve(const VA_GE_SectionalOnCurve& other)
    : GE_Interactive(other), m_params(other.m_params), m_semiDashed(other.m_semiDashed), m_pointType(other.m_pointType) {}

VA_GE_SectionalOnCurve& VA_GE_SectionalOnCurve::operator=(const VA_GE_SectionalOnCurve& other) {
  if (this == &other) return *this;
  GE_Interactive::operator=(other);
  m_params = other.m_params;
  m_semiDashed = other.m_semiDashed;
  m_pointType = other.m_pointType;
  return *this;
}

VA_GE_SectionalOnCurve::~VA_GE_SectionalOnCurve() = default;

bool VA_GE_SectionalOnCurve::Draw(FWK::IGraphics* graphics) {
  if (!graphics || !CenterLine(m_params)) return true;
  float w = 0.0f, h = 0.0f;
  GetViewSize(w, h);
  // The position along the vessel is a fraction of the view's height: 0.25 on 400 pixels lies at
  // 100. Modify and Distance2 rely on the same mapping.
  const float y = h * static_cast<float>(*m_params->GetSection(m_pointType)->GetFracPos());
  const GE_Color c = va_marker::MarkerColor(m_pointType, m_bActive);
  const unsigned darkened = DarkenColorIfNecessary(c);
  const bool current = m_params->m_activeSection == m_pointType;
  FWK::GPen pen = GetPen(true);
  Colour(pen, c, darkened);
  if (current) pen.SetSize(pen.GetSize() * 2);
  graphics->DrawLineShadow(0, Px(y), Px(w / 2.0f), Px(y), &pen);
  // The right half has its own pen, as it alone may be dashed; the section now active is drawn
  // twice as thick in both halves.
  FWK::GPen right = GetPen(true);
  Colour(right, c, darkened);
  if (m_semiDashed) right.SetStyle(FWK::GPen::LONGDASH);
  if (current) right.SetSize(right.GetSize() * 2);
  graphics->DrawLineShadow(Px(w / 2.0f), Px(y), Px(w), Px(y), &right);
  return true;
}

GE_Base* VA_GE_SectionalOnCurve::Clone() const {
  auto* c = new VA_GE_SectionalOnCurve(m_container);
  c->GE_Interactive::Copy(static_cast<const GE_Interactive*>(this));
  // With cloned parameters the copy keeps its place when the analysis is changed later.
  if (m_params) c->m_params.reset(m_params->Clone());
  c->m_semiDashed = m_semiDashed;
  c->m_pointType = m_pointType;
  return c;
}

bool VA_GE_SectionalOnCurve::LButtonUp(TI_3Vec&) {
  if (m_params && va_marker::Select(*m_params, m_pointType)) Invalidate();
  return true;
}

void VA_GE_SectionalOnCurve::Modify(const GE_Vertex& mouse) {
  // Asked before the background work is stopped, so a refused drag disturbs nothing.
  if (!m_params || !va_marker::TakeDrag(*m_params, m_pointType)) return;
  StopBackground(m_container);
  float w = 0.0f, h = 0.0f;
  GetViewSize(w, h);
  const int height = static_cast<int>(h);
  // A view without height would make the division below fail.
  if (height <= 0) return;
  // A drag past the top or bottom of the view stops at the vessel's ends.
  const float pos = std::clamp(mouse.y / static_cast<float>(height), 0.0f, 1.0f);
  // TakeDrag has made this marker's section the active one, so the active section is the one that
  // moves.
  m_params->GetActiveSection()->SetFracPos(pos);
}

// Gives the squared distance to the line, or a value above the hit threshold when the line is not
// near. The x position does not count, as the line crosses the whole view.
float VA_GE_SectionalOnCurve::Distance2(const TI_3Vec& imagePoint, bool* changed) {
  const float far = GetHitThreshold() + 1.0f;
  if (!m_bInteractive || !m_params) return far;
  float w = 0.0f, h = 0.0f;
  GetViewSize(w, h);
  const float d = h * static_cast<float>(*m_params->GetSection(m_pointType)->GetFracPos()) - imagePoint.y;
  const int previous = m_activeVertex;
  m_activeVertex = -1;
  float result = far;
  // Either side of the line: the distance, not its sign, decides.
  if (std::fabs(d) < GetAppearanceDistance()) {
    // The vertex number is used as a flag here, 1 when the mouse is near and -1 when not, and
    // changed reports the passage between the two. At y 103 with the line at 100, the result is 9
    // if 3 is within the appearance distance.
    m_activeVertex = 1;
    result = d * d;
  }
  if (changed) *changed = m_activeVertex != previous;
  return result;
}

// The sum changes when a section, this line's position or the centre line gets a new stamp.
unsigned int VA_GE_SectionalOnCurve::GetID() {
  unsigned id = GE_Interactive::GetID();
  if (m_params) id += SectionsID(*m_params) + m_params->GetSection(m_pointType)->GetFracPos()->GetID() + CenterLineID(m_params);
  return id;
}

// ---- the curved plane's trace on the sectional view ----

VA_GE_PanoramicOnSectional::VA_GE_PanoramicOnSectional()
    : GE_Interactive(nullptr, 2, static_cast<GE_Mode>(VA_GE_ModePanoramicOnSectional)) {
  GE_Base::SetDisplayText(false);
  SetLayers(kVA_GE_Layers);
}

VA_GE_PanoramicOnSectional::~VA_GE_PanoramicOnSectional() = default;

// Works out the two ends where the line through the view's centre, along the curve's normal, meets
// the view's border. Draw calls it each time; Distance2 uses the ends as the last call left them.
void VA_GE_PanoramicOnSectional::Place() {
  if (!m_params) return;
  TI_BSpline* line = CenterLine(m_params);
  if (!line) {
    SetImageCoords(0, TI_3Vec(0.0f, 0.0f, 0.0f));
    SetImageCoords(1, TI_3Vec(0.0f, 0.0f, 0.0f));
    return;
  }
  const float t = m_params->m_sharedPos;
  float w = 0.0f, h = 0.0f;
  GetViewSize(w, h);
  const TI_Mat m = GetI2SMat();
  // The middle of the centre pixel: widths of 400 and 401 both give 200.5.
  const TI_3Vec c(static_cast<float>(static_cast<int>(w / 2.0f)) + 0.5f, static_cast<float>(static_cast<int>(h / 2.0f)) + 0.5f, 0.0f);
  TI_3Vec n = MapDir(line->GetNormal(t), m);
  // The part of the normal that points into the screen is dropped, as the trace lies in the
  // picture.
  n.z = 0.0f;
  if (n.Abs2() <= 0.0f) return;  // the normal looks along the view: no trace to show
  // The line L through the centre along n, against the top edge, then the left edge.
  const TI_3Vec a[2] = {c, TI_3Vec(0.0f, 0.0f, 0.0f)};
  TI_3Vec b[2] = {c + n, TI_3Vec(w, 0.0f, 0.0f)};
  TI_3Vec out[2];
  const float d = TI_DistanceBetweenLineAndFiniteLine(a, b, out);
  TI_3Vec v0 = out[0], v1;
  if (d < 0.01f) {
    // The line runs through the centre, so the far end mirrors the near one. On 400 by 300, a
    // crossing at (100, 0) leads to (300, 300).
    v1 = TI_3Vec(w - v0.x, h, 0.0f);
  } else {
    // The top edge was missed, as by a horizontal trace, so the left edge is tried. On the same
    // view, a crossing at (0, 50) leads to (400, 250).
    b[1] = TI_3Vec(0.0f, h, 0.0f);
    TI_DistanceBetweenLineAndFiniteLine(a, b, out);
    v0 = out[0];
    v1 = TI_3Vec(w, h - v0.y, 0.0f);
  }
  v0.z = v1.z = 0.0f;
  // The ends are ordered along the normal. Draw dashes the second half, so without this the dashed
  // side could change over as the curve turns.
  if ((v1 - v0) * n < 0.0f) std::swap(v0, v1);
  SetScreenCoords(0, v0);
  SetScreenCoords(1, v1);
}

bool VA_GE_PanoramicOnSectional::Draw(FWK::IGraphics* graphics) {
  // Placed before the test for graphics, so that the ends are up to date even when nothing is
  // drawn.
  Place();
  if (!graphics) return true;
  const GE_Vertex s0 = GetScreenCoords(0), s1 = GetScreenCoords(1);
  const TI_3Vec mid = (s0.Position() + s1.Position()) * 0.5f;
  // The trace takes the colour of the active section, unless it is a copy with its colour fixed.
  GE_Color c = m_fixedColor ? m_color : va_marker::MarkerColor(m_params ? m_params->m_activeSection : VA_KEY_POINT, false);
  if (m_bActive) {
    c.Blend(GE_Color(255u, 255u, 255u), 0.5f);
    c.CalcGrayscale();
  }
  const unsigned darkened = DarkenColorIfNecessary(c);
  FWK::GPen solid = GetPen(true);
  Colour(solid, c, darkened);
  graphics->DrawLineShadow(Px(s0.x), Px(s0.y), Px(mid.x), Px(mid.y), &solid);
  FWK::GPen dashed = solid;
  dashed.SetStyle(FWK::GPen::LONGDASH);
  graphics->DrawLineShadow(Px(mid.x), Px(mid.y), Px(s1.x), Px(s1.y), &dashed);
  return true;
}

// The copy gets no analysis parameters. Place then returns at once and leaves the copied ends
// alone, and since the section's colour could not be looked up any more, it is stored now.
GE_Base* VA_GE_PanoramicOnSectional::Clone() const {
  auto* c = new VA_GE_PanoramicOnSectional();
  c->GE_Interactive::Copy(static_cast<const GE_Interactive*>(this));
  c->m_color = m_fixedColor ? m_color : VA_GetPointColor(m_params ? m_params->m_activeSection : VA_KEY_POINT);
  c->m_fixedColor = true;
  return c;
}

float VA_GE_PanoramicOnSectional::Distance2(const TI_3Vec& imagePoint, bool* changed) {
  const float far = GetHitThreshold() + 1.0f;
  if (!m_bInteractive) return far;
  const TI_3Vec q = imagePoint * GetI2SMat();
  const TI_3Vec s0 = GetScreenCoords(0).Position(), s1 = GetScreenCoords(1).Position();
  TI_3Vec flat(q.x, q.y, 0.0f);
  // Measured in screen coordinates and to the endless line through both ends, so the caller's
  // threshold alone decides on a hit.
  const float dist = flat.DistanceFromLine(TI_3Vec(s0.x, s0.y, 0.0f), TI_3Vec(s0.x - s1.x, s0.y - s1.y, 0.0f));
  // The end nearer the mouse is the one dragged.
  const int previous = m_activeVertex;
  m_activeVertex = (flat - TI_3Vec(s0.x, s0.y, 0.0f)).Abs2() <= (flat - TI_3Vec(s1.x, s1.y, 0.0f)).Abs2() ? 0 : 1;
  if (changed) *changed = m_activeVertex != previous;
  return dist * dist;
}

// Turns the curve so that its trace points to the mouse. The angle is measured on the screen
// between the present normal and the direction from the centre to the mouse.
void VA_GE_PanoramicOnSectional::Modify(const GE_Vertex& mouse) {
  TI_BSpline* line = CenterLine(m_params);
  if (!line) return;
  const float t = m_params->m_sharedPos;
  float w = 0.0f, h = 0.0f;
  GetViewSize(w, h);
  const TI_Mat m = GetI2SMat();
  const TI_Mat mInv = m.Inv();
  const TI_3Vec c(static_cast<float>(static_cast<int>(w / 2.0f)) + 0.5f, static_cast<float>(static_cast<int>(h / 2.0f)) + 0.5f, 0.0f);
  const TI_3Vec z = MapDir(TI_3Vec(0.0f, 0.0f, 1.0f), mInv);
  // Seen from the other side, a turn about the vessel runs the opposite way on the screen. The
  // sign of the tangent along the view's depth corrects for that.
  const float s = line->GetTangent(t) * z > 0.0f ? 1.0f : -1.0f;
  TI_3Vec v = TransformCoord(mouse, GE_COORDS_SCREEN).Position();
  v.z = 0.0f;
  TI_3Vec g = v - c;
  g.z = g.w = 0.0f;
  // Close to the centre a tiny movement swings the direction widely, so within ten pixels nothing
  // turns.
  if (g.Abs() < 10.0f) return;
  g = g * (1.0f / g.Abs());
  TI_3Vec n = MapDir(line->GetNormal(t), m);
  n.z = n.w = 0.0f;
  if (n.Abs() <= 0.0f) return;
  n = n * (1.0f / n.Abs());
  // Either half can be dragged. With the mouse at 100 degrees and the normal at -90, the normal is
  // reversed to 90 and the curve turns by 10 degrees instead of 190.
  if (g * n < 0.0f) n = n * -1.0f;
  const float delta = (std::atan2(g.y, g.x) - std::atan2(n.y, n.x)) * s;
  // Looked up at the first drag that finds the manager and kept from then on. If the manager is of
  // another kind, the centre line alone is turned.
  if (!m_mprParams && m_container) {
    if (auto* manager = dynamic_cast<MPR_GE_Manager*>(m_container->GetManager())) m_mprParams = manager->GetParams();
  }
  // The curved views' curve is a copy of the centre line: both turn together.
  if (m_mprParams) {
    if (auto* curve = dynamic_cast<TI_BSpline*>(m_mprParams->GetCurve().get())) curve->ChangeAngle(delta);
  }
  line->ChangeAngle(delta);
}

unsigned int VA_GE_PanoramicOnSectional::GetID() {
  unsigned id = GE_Interactive::GetID();
  if (m_params) id += m_params->m_sharedPos.GetID() + CenterLineID(m_params);
  return id;
}

// ---- the centre line on the MPR and 3D views ----

VA_GE_DisplayedSpline::VA_GE_DisplayedSpline() : GE_DisplayedSpline() { m_layers = kVA_GE_Layers; }

VA_GE_DisplayedSpline::VA_GE_DisplayedSpline(GE_Container* container, TI_ISpline* spline)
    : GE_DisplayedSpline(container, spline) {}

VA_GE_DisplayedSpline::~VA_GE_DisplayedSpline() = default;

// Exchanges the drawn curve when the analysis has moved on. Without parameters, or in a frozen
// copy, the curve stays as it is.
void VA_GE_DisplayedSpline::FollowCurrentVessel() {
  if (!m_params || m_frozen) return;
  std::shared_ptr<VA_Vessel> v = m_params->GetCurrentVessel();
  TI_ISpline* line = v ? v->GetCenterLine() : nullptr;
  // Also when the vessels were replaced without a new stamp: never draw a centre line
  // the analysis no longer holds.
  if (m_params->m_changeID.GetID() != m_cachedID || line != m_spline) {
    // The line may be null when there is no current vessel; the old curve is then dropped too.
    SetISpline(line);
    m_cachedID = m_params->m_changeID.GetID();
  }
}

bool VA_GE_DisplayedSpline::Draw(FWK::IGraphics* graphics) {
  FollowCurrentVessel();
  GE_DisplayedSpline::Draw(graphics);
  return true;
}

void VA_GE_DisplayedSpline::ApplyTransformation(TI_Mat& m) {
  if (m_params) {
    std::shared_ptr<VA_Vessel> v = m_params->GetCurrentVessel();
    // This moves the vessel's own centre line and not a copy for display, so other users of that
    // line see the change.
    if (v && v->GetCenterLine()) v->GetCenterLine()->Transform(m);
  }
  if (m_plane) *m_plane = m_plane->Vec().PlaneTransform(m);
}

void VA_GE_DisplayedSpline::PrepareClone(GE_DisplayedSpline* clone) const {
  GE_DisplayedSpline::PrepareClone(clone);
  auto* target = dynamic_cast<VA_GE_DisplayedSpline*>(clone);
  if (!target) return;
  // The copy's parameters are its own, so later changes to the analysis do not reach it.
  target->m_params.reset(m_params ? m_params->Clone() : nullptr);
  // The frozen copy draws the copied curve it was given, not its parameters' one.
  target->m_frozen = true;
}

GE_Base* VA_GE_DisplayedSpline::Clone() const {
  // Done first because the spline may be out of date if nothing was drawn since the last change.
  const_cast<VA_GE_DisplayedSpline*>(this)->FollowCurrentVessel();
  auto* c = new VA_GE_DisplayedSpline(m_container, m_spline);
  c->Copy(static_cast<const GE_DisplayedSpline*>(this));
  PrepareClone(c);
  return c;
}

unsigned int VA_GE_DisplayedSpline::GetID() { return m_id + (m_params ? m_params->m_changeID.GetID() : 0u); }

// ---- the section's dot on the 3D views ----

VA_GE_SplineRefPoint::VA_GE_SplineRefPoint() : GE_Interactive(nullptr, 1, static_cast<GE_Mode>(VA_GE_ModeSplineRefPoint)) {
  SetLayers(kVA_GE_Layers);
}

VA_GE_SplineRefPoint::~VA_GE_SplineRefPoint() = default;

// Puts the dot on the centre line at its section's position. Without a line the dot stays where it
// was, which is what keeps a copy without parameters in place.
void VA_GE_SplineRefPoint::UpdatePosition() {
  TI_BSpline* line = CenterLine(m_params);
  if (!line) return;
  SetImageCoords(0, line->GetValue(*m_params->GetSection(m_pointType)->GetFracPos()));
}

bool VA_GE_SplineRefPoint::Draw(FWK::IGraphics* graphics) {
  UpdatePosition();
  if (!graphics) return true;
  const GE_Vertex s = GetScreenCoords(0);
  const GE_Color c = va_marker::MarkerColor(m_pointType, m_bActive);
  const unsigned darkened = DarkenColorIfNecessary(c);
  FWK::GPen pen = GetPen(true);
  Colour(pen, c, darkened);
  FWK::GBrush brush = GetBrush();
  brush.SetColor(darkened);
  // The cast cuts the radius to whole pixels, so the active section's dot has 4 and the others 3.
  const float radius = m_params && m_params->m_activeSection == m_pointType ? 4.5f : 3.0f;
  graphics->DrawCircleShadow(Px(s.x), Px(s.y), static_cast<int>(radius), &pen, &brush);
  return true;
}

GE_Base* VA_GE_SplineRefPoint::Clone() const {
  // The copy cannot look up its place later, as it gets no parameters, so the position is brought
  // up to date before copying.
  const_cast<VA_GE_SplineRefPoint*>(this)->UpdatePosition();
  auto* c = new VA_GE_SplineRefPoint();
  c->GE_Interactive::Copy(static_cast<const GE_Interactive*>(this));
  c->m_pointType = m_pointType;
  return c;
}

bool VA_GE_SplineRefPoint::LButtonUp(TI_3Vec&) {
  if (m_params && va_marker::Select(*m_params, m_pointType)) Invalidate();
  return true;
}

void VA_GE_SplineRefPoint::Modify(const GE_Vertex& mouse) {
  TI_BSpline* line = CenterLine(m_params);
  // The line is tested first: a non-null line also means that m_params is set, which TakeDrag
  // needs.
  if (!line || !va_marker::TakeDrag(*m_params, m_pointType)) return;
  StopBackground(m_container);
  TI_3Vec dir(0.0f, 0.0f, 1.0f);
  // The mouse gives no depth, so the search goes along the viewing direction; without a volume
  // normal the z axis is used.
  if (m_volParams && m_volParams->GetNormal()) dir = m_volParams->GetNormal()->Vec();
  const TI_3Vec p = TransformCoord(mouse, GE_COORDS_IMAGE).Position();
  float t = 0.0f;
  // The point of the curve nearest to the line of sight. The dot therefore stays on the vessel
  // however far the mouse strays, and t is that point's position along it.
  const TI_3Vec q = line->GetNearestPoint(&p, &dir, &t);
  SetImageCoords(0, q);
  m_params->GetSection(m_pointType)->SetFracPos(t);
}

unsigned int VA_GE_SplineRefPoint::GetID() {
  unsigned id = GE_Interactive::GetID();
  // Both stamps are needed: the first changes with the vessel or its line, the second when the
  // section is moved along it.
  if (m_params) id += m_params->m_changeID.GetID() + m_params->GetSection(m_pointType)->GetFracPos()->GetID();
  return id;
}
