// The knee-centre construction and the two-angle gonometry element.
#include <presentation/GonometryElements.h>

#include <shapekit/GE_Angle.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>

#include <foundation/IGraphics.h>
#include <rastercore/TI_Geometry.h>

#include <cmath>
#include <cstring>

namespace {

// Rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int Round(float v) { return static_cast<int>(std::lround(v)); }

}  // namespace

// ---- Vwr_GE_KneeCenter_DM -----------------------------------------------------------

Vwr_GE_KneeCenter_DM::Vwr_GE_KneeCenter_DM(GE_Container* container, int vertexCount, GE_Mode mode)
    : GE_Interactive(container, vertexCount, mode) {
  SetDeletable(true);
}

Vwr_GE_KneeCenter_DM::~Vwr_GE_KneeCenter_DM() = default;

bool Vwr_GE_KneeCenter_DM::IsKindOf(const char* name) const {
  // The null check protects strcmp; other names are passed on to the base, so the element also
  // answers to its base kinds.
  return (name && std::strcmp(name, "Vwr_GE_KneeCenter_DM") == 0) || GE_Interactive::IsKindOf(name);
}

const char* Vwr_GE_KneeCenter_DM::GClassName() const { return "Vwr_GE_KneeCenter_DM"; }

// Copies the base part by assignment, then the step counter, which belongs to this class. The
// container is cleared after the assignment, so the clone belongs to none whatever the assignment
// brought along.
GE_Base* Vwr_GE_KneeCenter_DM::Clone() const {
  auto* clone = new Vwr_GE_KneeCenter_DM(nullptr, 5, kMode);
  static_cast<GE_Interactive&>(*clone) = static_cast<const GE_Interactive&>(*this);
  clone->SetContainer(nullptr);
  clone->m_stepsLeft = m_stepsLeft;
  return clone;
}

// Puts all vertices on the clicked point first, so none of them has an undefined place before its
// own step comes.
void Vwr_GE_KneeCenter_DM::Init(GE_Vertex& v) {
  const GE_Vertex image = TransformCoord(v, GE_COORDS_IMAGE);
  for (int i = 0; i < GetNImageCoords(); ++i) SetImageCoords(i, image);
  Start(v);
}

// Both ends of the condyle line begin at the same point, and vertex 1 becomes active so that the
// mouse pulls out the second end.
void Vwr_GE_KneeCenter_DM::Start(const GE_Vertex& point) {
  m_activeVertex = 1;
  const GE_Vertex image = TransformCoord(point, GE_COORDS_IMAGE);
  SetImageCoords(0, image);
  SetImageCoords(1, image);
}

// Drops a perpendicular from the middle of s2 and s3 onto the line through c0 and c1 and returns
// its foot. With c0 (0,0), c1 (10,0), s2 (4,6) and s3 (6,6) the middle is (5,6) and the centre
// (5,0). The line is not bounded by its two points, so the foot can lie beyond them.
TI_3Vec Vwr_GE_KneeCenter_DM::KneeCenter(const TI_3Vec& c0, const TI_3Vec& c1, const TI_3Vec& s2, const TI_3Vec& s3) {
  const TI_3Vec m = (s2 + s3) * 0.5f;
  const TI_3Vec u = c0 - c1;
  if (u.x == 0.0f && u.y == 0.0f) return c0;  // no condyle line: its one point
  const TI_3Vec points[2] = {c0, m};
  const TI_3Vec directions[2] = {u, u.XYNormal()};
  TI_3Vec out[2];
  TI_DistanceBetween2Lines(points, directions, out);
  return out[0];
}

// Vertex 4 is derived from vertices 0 to 3 and has to be recomputed whenever one of those moves.
void Vwr_GE_KneeCenter_DM::ComputeCenter() {
  if (GetNImageCoords() < 5) return;
  SetImageCoords(4, KneeCenter(GetImageCoords(0), GetImageCoords(1), GetImageCoords(2), GetImageCoords(3)));
}

void Vwr_GE_KneeCenter_DM::Modify(const GE_Vertex& mouse) {
  const int a = m_activeVertex;
  if (a < 0 || a >= GetNImageCoords()) return;
  // The centre does not follow the mouse, as its place comes from the other four vertices.
  if (a != 4) SetImageCoords(a, TransformCoord(mouse, GE_COORDS_IMAGE));
  const GE_Manager* manager = m_container ? m_container->GetManager() : nullptr;
  // With Ctrl held, the condyle line snaps to the horizontal or vertical on the screen. If vertex
  // 1 is dragged to (10,3) while vertex 0 is at (0,0), 9 is less than 100 and vertex 1 goes to
  // (10,0). An exact diagonal becomes vertical.
  if ((a == 0 || a == 1) && manager && manager->GetCtrlState()) {
    const GE_Vertex s0 = GetScreenCoords(0), s1 = GetScreenCoords(1);
    const float dx = s1.x - s0.x, dy = s1.y - s0.y;
    GE_Vertex moved = a == 0 ? s0 : s1;
    const GE_Vertex& other = a == 0 ? s1 : s0;
    if (dy * dy < dx * dx)
      moved.y = other.y;  // nearer horizontal
    else
      moved.x = other.x;
    // The mode has to say that these numbers are screen coordinates before they are converted back
    // to image coordinates.
    moved.SetCoordsMode(GE_COORDS_SCREEN);
    SetImageCoords(a, TransformCoord(moved, GE_COORDS_IMAGE));
  }
  // During placement the spine points are not set yet, so a centre would mean nothing; it is
  // computed here once no steps are left.
  if (m_stepsLeft == 0) ComputeCenter();
  Invalidate();
  GE_Interactive::Modify(mouse);
}

// Advances the placement by one step. Counting down from 3, the first call activates vertex 2, the
// second activates vertex 3, and the third computes the centre, takes the element off the manager
// as its special element and returns true. Further calls return true and change nothing.
bool Vwr_GE_KneeCenter_DM::SetDefMode() {
  if (m_stepsLeft == 0) return true;
  const int from = m_stepsLeft--;
  if (from == 3) {
    m_activeVertex = 2;
    return false;
  }
  if (from == 2) {
    m_activeVertex = 3;
    return false;
  }
  ComputeCenter();
  if (m_container && m_container->GetManager()) m_container->GetManager()->SetSpecialElement(nullptr);
  return true;
}

bool Vwr_GE_KneeCenter_DM::TestViability() {
  if (m_stepsLeft != 0) {
    const GE_Vertex s0 = GetScreenCoords(0), s1 = GetScreenCoords(1);
    const float dx = s1.x - s0.x, dy = s1.y - s0.y;
    // During placement the condyle line must be longer than the square root of 5, about 2.2 screen
    // pixels. An offset of (2,1) gives exactly 5 and fails, (2,2) gives 8 and passes.
    return dx * dx + dy * dy > 5.0f;
  }
  return GE_Interactive::TestViability();
}

bool Vwr_GE_KneeCenter_DM::Draw(FWK::IGraphics* graphics) {
  if (!IsDisplayed()) return false;
  if (graphics && GetNImageCoords() >= 5) {
    FWK::GPen pen = GetPen(true);
    const GE_Vertex c0 = GetScreenCoords(0), c1 = GetScreenCoords(1);
    // Until placement is finished just the condyle line is drawn, because the spines and the
    // centre do not have their places yet.
    if (m_stepsLeft != 0) {
      graphics->DrawLineShadow(Round(c0.x), Round(c0.y), Round(c1.x), Round(c1.y), &pen);
    } else {
      const GE_Vertex s2 = GetScreenCoords(2), s3 = GetScreenCoords(3), k = GetScreenCoords(4);
      FWK::GBrush brush = GetBrush();
      brush.SetColor(GetColor());
      graphics->DrawCircleShadow(Round(k.x), Round(k.y), 5, &pen, &brush);
      // The condyle line lengthened by a fifth at each end, the spines, the centre to their middle.
      const float ux = c0.x - c1.x, uy = c0.y - c1.y;
      // With c0.x at 100 and c1.x at 50, ux is 50 and the drawn line runs from 110 to 40.
      graphics->DrawLineShadow(Round(c0.x + 0.2f * ux), Round(c0.y + 0.2f * uy), Round(c1.x - 0.2f * ux),
                               Round(c1.y - 0.2f * uy), &pen);
      graphics->DrawLineShadow(Round(s2.x), Round(s2.y), Round(s3.x), Round(s3.y), &pen);
      graphics->DrawLineShadow(Round(k.x), Round(k.y), Round((s2.x + s3.x) / 2.0f), Round((s2.y + s3.y) / 2.0f), &pen);
    }
  }
  return GE_Interactive::Draw(graphics);
}

// ---- Vwr_GE_Gonometry ---------------------------------------------------------------

Vwr_GE_Gonometry::Vwr_GE_Gonometry(GE_Container* container, const std::vector<TI_3Vec>& points, GE_Mode mode)
    : GE_Composite(container, mode) {
  // The points come in pairs, one for each leg: leg 0 takes points 0, 2 and 4, leg 1 takes 1, 3
  // and 5. With fewer than six points no angle is made.
  for (int leg = 0; leg < 2 && points.size() >= 6; ++leg) {
    auto* angle = new GE_AngleSupplementary(container);
    for (int k = 0; k < 3; ++k) angle->SetImageCoords(k, points[static_cast<size_t>(2 * k + leg)]);
    // Comes after the three coordinates are set, so that the text is placed for the final angle.
    angle->ResetTextPos();
    angle->SetTextDecimalPrecision(1);
    angle->GetVertex(3).SetVisible(false);  // the middle handle is not offered
    AddElement(angle);
  }
  SetDeletable(true);
}

Vwr_GE_Gonometry::~Vwr_GE_Gonometry() = default;

bool Vwr_GE_Gonometry::IsKindOf(const char* name) const {
  return (name && std::strcmp(name, "Vwr_GE_Gonometry") == 0) || GE_Composite::IsKindOf(name);
}

const char* Vwr_GE_Gonometry::GClassName() const { return "Vwr_GE_Gonometry"; }

// Moves the active vertex in each angle that has one, and skips an angle whose active index is
// outside its vertices.
void Vwr_GE_Gonometry::Modify(const GE_Vertex& mouse) {
  for (GE_Interactive* angle : m_elements) {
    const int a = angle->GetActiveVertexIndex();
    if (a < 0 || a >= angle->GetNImageCoords()) continue;
    angle->SetImageCoords(a, angle->TransformCoord(mouse, GE_COORDS_IMAGE));
    angle->Invalidate();
  }
  Invalidate();
}

// Relies on the order in the constructor: element 0 holds the even points and element 1 the odd
// ones.
GE_AngleSupplementary* Vwr_GE_Gonometry::GetRightAngle() const {
  return m_elements.empty() ? nullptr : dynamic_cast<GE_AngleSupplementary*>(m_elements[0]);
}

GE_AngleSupplementary* Vwr_GE_Gonometry::GetLeftAngle() const {
  return m_elements.size() < 2 ? nullptr : dynamic_cast<GE_AngleSupplementary*>(m_elements[1]);
}

// ---- CGonometryElementMaker ---------------------------------------------------------

GE_Interactive* CGonometryElementMaker::CreateKneeCenter(GE_Container* container) {
  return new Vwr_GE_KneeCenter_DM(container, 5, Vwr_GE_KneeCenter_DM::kMode);
}

GE_Interactive* CGonometryElementMaker::CreateGonometry(GE_Container* container, const std::vector<TI_3Vec>& points) {
  // Refused here because the constructor would otherwise give a composite without angles.
  if (points.size() < 6) return nullptr;
  return new Vwr_GE_Gonometry(container, points, Vwr_GE_Gonometry::kMode);
}
