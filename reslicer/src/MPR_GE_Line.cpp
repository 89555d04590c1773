// The MPR elements that draw and move the planes of the other windows: the plane line
// (its rake, slab, arrows and the drag that turns or shifts the plane) and the line's
// bullets that move it along its normal. The element manager and the other MPR elements
// are in MPR_GE.cpp.
#include <reslicer/MPR_GE.h>

#include "MPR_GE_Internal.h"

#include <foundation/AppColorsElements.h>
#include <foundation/AppColorsSystem.h>
#include <foundation/GBrush.h>
#include <foundation/GPen.h>
#include <foundation/IGraphics.h>
#include <raycaster/Vol_ExportProtocol.h>
#include <raycaster/Vol_Params.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Properties.h>
#include <win32/cnumbers.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Call-site tags of the background stops of the drags.
constexpr int kStopLineTurn = 95352;
constexpr int kStopBulletMove = 9135;
constexpr float kGap = 15.0f;  // pixels left free on each side of the reference point

using mprge::ManagerOf;
using mprge::ToPoint;
using mprge::XY;

// Distances from p along d and -d to the border of the view (0..w, 0..h). With strict
// set, a point not strictly inside the view gives 0 both ways.
void BorderDistances(const TI_3Vec& p, const TI_3Vec& d, float w, float h, bool strict, float* plus, float* minus) {
  const float size[2] = {w, h};
  const float pos[2] = {p.x, p.y};
  const float dir[2] = {d.x, d.y};
  // On each axis t is the distance at which the ray reaches the edge it heads for, and the nearer
  // edge wins. An axis the ray hardly moves on keeps 1e9. From (100, 50) along (1, 0) in a 400 by
  // 300 view this gives 300 forwards and 100 backwards.
  auto along = [&](float sign) {
    float best = 1e9f;
    for (int a = 0; a < 2; ++a) {
      const float c = sign * dir[a];
      float t = 1e9f;
      if (c > 1e-6f)
        t = (size[a] - pos[a]) / c;
      else if (c < -1e-6f)
        t = -pos[a] / c;
      if (t < best) best = t;
    }
    // A point already past the edge ahead gives a negative distance, which becomes 0.
    return best < 0.0f ? 0.0f : best;
  };
  // The bullets ask for strict: with the reference point out of view both of them fall back on
  // that point.
  const bool inside = p.x > 0.0f && p.y > 0.0f && p.x < w && p.y < h;
  if (strict && !inside) {
    *plus = *minus = 0.0f;
    return;
  }
  *plus = along(1.0f);
  *minus = along(-1.0f);
}

// The screen direction of the line where a plane (image space) cuts the view; false when
// the plane is parallel to the view.
bool ScreenDirection(const TI_3Vec& plane, const TI_Mat& i2s, TI_3Vec* d) {
  const TI_3Vec n = plane.PlaneTransform(i2s);
  // The line runs at right angles to the in-screen part of the plane's normal, and (y, -x) is that
  // part turned a quarter. A length near zero means the normal points straight out of the view, so
  // there is no line to give.
  TI_3Vec dir(n.y, -n.x, 0.0f, 0.0f);
  if (dir.Abs2() < 1e-8f) return false;
  *d = dir / dir.Abs();
  return true;
}
}  // namespace

// ---- plane line -----------------------------------------------------------------------------

MPR_GE_Line::MPR_GE_Line(GE_Container* container, MPR_GE_Line_Type type, std::shared_ptr<Vol_Params> params)
    : GE_Interactive(container, type == MPR_GE_Line_Oblique ? 5 : 1, static_cast<GE_Mode>(MPR_GE_ModeLine)),
      m_type(type),
      m_params(std::move(params)) {
  // An oblique line leaves m_ownPlane alone because GetPlaneEq takes its plane from m_params.
  switch (type) {
    case MPR_GE_Line_Axial: m_ownPlane = TI_IDVec(0.0f, 0.0f, 1.0f, 0.0f); break;
    case MPR_GE_Line_Sagittal: m_ownPlane = TI_IDVec(-1.0f, 0.0f, 0.0f, 0.0f); break;
    case MPR_GE_Line_Coronal: m_ownPlane = TI_IDVec(0.0f, 1.0f, 0.0f, 0.0f); break;
    default: break;
  }
  SetLayers(64);
  // Without a container no bullets are made, which is how Clone gets a line without them.
  if (type != MPR_GE_Line_Oblique && container) {
    m_bullets = new MPR_GE_LineBullets(container, type);
    m_bullets->SetPriority(200);
    m_bullets->SetLine(this);
  }
}

// m_bullets is not taken over: the destructor of a copy that shared them would cut them off from
// their real line. m_params is shared here, whereas Clone makes its own.
MPR_GE_Line::MPR_GE_Line(const MPR_GE_Line& other)
    : GE_Interactive(other),
      m_type(other.m_type),
      m_params(other.m_params),
      m_ownPlane(other.m_ownPlane),
      m_thickness(other.m_thickness),
      m_displayMainLine(other.m_displayMainLine) {}

MPR_GE_Line& MPR_GE_Line::operator=(const MPR_GE_Line& other) {
  if (this == &other) return *this;
  GE_Interactive::operator=(other);
  m_type = other.m_type;
  m_params = other.m_params;
  m_ownPlane = other.m_ownPlane;
  m_thickness = other.m_thickness;
  m_displayMainLine = other.m_displayMainLine;
  return *this;
}

MPR_GE_Line::~MPR_GE_Line() {
  // The bullets are not deleted here. They lose their pointer to this line, so they cannot reach
  // for it once it is gone.
  if (m_bullets) m_bullets->SetLine(nullptr);
}

TI_IDVec* MPR_GE_Line::GetRefPoint() const { return m_params ? m_params->GetRefPoint() : nullptr; }

// The pointer is writable because Modify stores the turned plane through it, hence the const_cast
// for a plane held in this object. An oblique line without m_params gets null.
TI_IDVec* MPR_GE_Line::GetPlaneEq() const {
  if (m_type != MPR_GE_Line_Oblique) return const_cast<TI_IDVec*>(&m_ownPlane);
  return m_params ? m_params->GetNormal() : nullptr;
}

MPR_Params* MPR_GE_Line::ManagerParams() const {
  MPR_GE_Manager* manager = ManagerOf(m_container);
  return manager ? manager->GetParams().get() : nullptr;
}

// Adds the IDs of what the drawing depends on to the element's own, so a new ID of the plane, the
// reference point, the main image or the export protocol shows in the result.
unsigned int MPR_GE_Line::GetID() {
  unsigned int id = GE_Interactive::GetID();
  if (TI_IDVec* plane = GetPlaneEq()) id += plane->GetID();
  if (TI_IDVec* ref = GetRefPoint()) id += ref->GetID();
  if (auto* mpr = dynamic_cast<MPR_Params*>(m_params.get())) id += mpr->GetIDMainImage();
  if (MPR_Params* manager = ManagerParams())
    if (Vol_ExportProtocol* protocol = manager->GetExportProtocol()) id += protocol->GetID(7);
  return id;
}

// Decides whether the line has a rake. A null result also switches off the handles 3 and 4 in
// Distance2 and Modify.
Vol_ExportProtocol* MPR_GE_Line::ParallelProtocol() const {
  if (m_type != MPR_GE_Line_Oblique) return nullptr;
  MPR_Params* params = ManagerParams();
  Vol_ExportProtocol* p = params ? params->GetExportProtocol() : nullptr;
  return p && p->IsKindOf("MPR_ExportParallelProtocol") ? p : nullptr;
}

void MPR_GE_Line::DrawRake(FWK::IGraphics* graphics) {
  Vol_ExportProtocol* protocol = ParallelProtocol();
  MPR_Params* params = ManagerParams();
  if (!protocol || !params || !m_container) return;
  float first = 0.0f, last = 0.0f;
  protocol->GetExtremRelativePosition(first, last);
  const int N = static_cast<int>(protocol->GetNbSlices());
  const int n = N - 1;
  // N slices have N - 1 gaps. A single slice has none, and the division for step would be by zero.
  if (n < 1) return;
  const bool reference = params->ContainsFlag(MPR_Flag_ExportReference);
  // Maps the fraction to a slice index. The 0.001 keeps a fraction of 1 on the last slice: with N
  // = 10 it gives 9.999, so 9, and 0.5 gives 4. The -1 of a reference image matches no slice.
  const int current = reference ? -1 : static_cast<int>(static_cast<float>(params->MainImageFrac()) * (static_cast<float>(N) - 0.001f));
  // Negative when last is below first. Shifts from -20 to 20 over 5 slices give a step of 10.
  const float step = (last - first) / static_cast<float>(n);
  // A plane parallel to the view shows its slab instead.
  TI_3Vec g = GetPlaneEq()->Vec();
  g.w = 0.0f;
  g = g.PlaneTransform(m_container->GetI2SMat());
  if (g.x * g.x + g.y * g.y < 1e-10f) {
    if (!reference) DrawSlab(graphics, first, last);
    return;
  }
  // The screen distance between neighbouring slices.
  TI_3Vec a[2], b[2];
  // Clipping is off because the spacing is needed even when these two lines lie outside the view.
  if (CalcShiftedPlaneIntersection(0.0f, a, false) != 2 || CalcShiftedPlaneIntersection(step, b, false) != 2) return;
  TI_3Vec u = XY(a[1] - a[0]);
  if (u.Abs2() < 1e-12f) return;
  u = u / u.Abs();
  const TI_3Vec perp(-u.y, u.x, 0.0f, 0.0f);
  // a[0] and b[0] lie on the same edge line of the view, so on slanted slices they are farther
  // apart than the lines themselves. At 45 degrees, 10 pixels along the edge are a spacing of
  // about 7.
  const float s = std::fabs(XY(b[0] - a[0]) * perp.Ptr());
  // The negated comparison makes a NaN spacing count as dense too.
  const bool dense = !(s > 6.1f);
  FWK::GFont font = GetTextFont(true);
  const int t = static_cast<int>(1.5f * static_cast<float>(font.GetSize()));
  font.SetSize(static_cast<unsigned int>(std::max(1, t)));
  font.SetColor(RGB(255, 85, 85));
  // Labels stand k slices apart, which leaves at least one and a half text heights between them.
  // With t = 18 and s = 5, k is 1 + floor(5.4) = 6, or 30 pixels. The lower limit on s avoids a
  // division by zero.
  const int k = 1 + static_cast<int>(std::floor(1.5f * static_cast<float>(t) / std::max(s, 1e-3f)));
  const COLORREF light = FWK::GAppColor::Get(FWK::AppColors::c3DLight);
  // On grey-level output (an export's reference image) the lines take the container's grey.
  const GE_Properties* gp = m_container->GetProperties();
  const int grey = gp ? gp->GetGrayScale(GE_COLOR_INTERACTIVE) : 0;
  const COLORREF highlight = FWK::GAppColor::Get(FWK::AppColors::cInteractiveElementHighlight);
  [[maybe_unused]] float viewW = 0.0f;
  float viewH = 0.0f;
  GetViewSize(viewW, viewH);
  // Far enough back that the first slice in view gets a number even when slice 0 is out of view
  // and skipped.
  int labelled = -1000000;
  for (int i = 0; i <= n; ++i) {
    TI_3Vec seg[2];
    if (CalcShiftedPlaneIntersection(first + static_cast<float>(i) * step, seg, true) != 2) continue;
    const bool end = i == 0 || i == n;
    // The second condition on i keeps room for the last slice's number, which is set whenever that
    // slice is in view.
    const bool label = end || (i - labelled >= k && n - i >= k);
    const bool strong = end || i == current;
    // In a dense rake the ends and the current slice remain, and the numbered slices too unless
    // this is a reference image.
    if (dense && !strong && !(label && !reference)) continue;
    FWK::GPen pen(FWK::GPen::SOLID, strong ? 2u : 1u, strong ? light : FWK::GAppColor::GetAttenuateColor(light, 0.5f));
    pen.SetGrayscale(grey);
    if ((i == 0 && m_activeVertex == 3) || (i == n && m_activeVertex == 4)) pen.SetColor(highlight);
    const FWK::Point p0 = ToPoint(seg[0]), p1 = ToPoint(seg[1]);
    if (strong) {
      pen.SetShadowMode(true);
      graphics->DrawLineShadow(p0.x, p0.y, p1.x, p1.y, &pen);
    } else {
      graphics->DrawLine(p0.x, p0.y, p1.x, p1.y, &pen);
    }
    if (i == 0) DrawArrows(graphics, seg[0], seg[1], last < first);
    if (i == 0 || i == n) {
      // The handles of the first and last slices: their lines' first ends.
      TI_3Vec handle = seg[0];
      // Kept in image space for Distance2, which takes the handle back to the screen with the
      // matrix of that moment.
      handle *= m_container->GetS2IMat();
      SetImageCoords(i == 0 ? 3 : 4, handle);
    }
    if (label) {
      labelled = i;
      TI_3Vec along = XY(seg[1] - seg[0]);
      if (along.Abs2() > 1e-12f) along = along / along.Abs();
      char text[16];
      KxSnprintfC(text, sizeof text, "%d", i + 1);
      // The number stands a little along the slice from the window's edge, past the
      // column of controls when its row crosses them.
      float distance = 2.0f * static_cast<float>(t);
      TI_3Vec centre = seg[0] + along * distance;
      const float halfWidth = 0.35f * static_cast<float>(t) * static_cast<float>(std::strlen(text)) + 2.0f;
      const float halfHeight = 0.5f * static_cast<float>(t) + 1.0f;
      const float clearRight = static_cast<float>(mprge::kControlsX + mprge::kControlsWidth);
      const bool inControlRows = centre.y + halfHeight > viewH * mprge::kControlsTop - mprge::kControlsRowHalf &&
                                 centre.y - halfHeight < viewH * mprge::kControlsBottom + mprge::kControlsRowHalf;
      // Moves the number along the slice until its left side meets the column's right side at 102.
      // With t = 18, the text "12" is 14.6 wide to each side; centred at x = 36 on a level slice
      // it moves on by 80.6 to 116.6. Steep slices are left alone, as dividing by a small along.x
      // would throw the number far away.
      if (inControlRows && centre.x - halfWidth < clearRight && along.x > 0.2f) {
        distance += (clearRight - (centre.x - halfWidth)) / along.x;
        centre = seg[0] + along * distance;
      }
      const FWK::Point at = ToPoint(centre);
      graphics->DrawText(text, at.x, at.y, FWK::TEXT_HCENTER | FWK::TEXT_VCENTER, &font);
    }
  }
}

// Gives the main line in image space: 0 and 1 are its ends at the view's border, 2 and 3 the
// points beside the reference point where the gap begins. Returns false when the plane is parallel
// to the view. It also stores the reference point as image point 0.
bool MPR_GE_Line::CalcVertices(TI_3Vec out[4]) {
  TI_IDVec* ref = GetRefPoint();
  TI_IDVec* plane = GetPlaneEq();
  if (!ref || !plane || !m_container) return false;
  SetImageCoords(0, ref->Vec());
  const TI_Mat i2s = m_container->GetI2SMat();
  const TI_Mat s2i = m_container->GetS2IMat();
  TI_3Vec p = ref->Vec();
  p.w = 0.0f;
  p *= i2s;
  TI_3Vec d;
  if (!ScreenDirection(plane->Vec(), i2s, &d)) return false;
  float w = 0.0f, h = 0.0f;
  GetViewSize(w, h);
  float plus = 0.0f, minus = 0.0f;
  BorderDistances(p, d, w, h, false, &plus, &minus);
  TI_3Vec screen[4] = {p + d * plus, p - d * minus, p + d * kGap, p - d * kGap};
  for (int i = 0; i < 4; ++i) {
    out[i] = screen[i];
    out[i] *= s2i;
  }
  return true;
}

// Cuts the view with the plane moved by shift. Returns 2 with two screen points in out. Any other
// result leaves out untouched: 0 or 1 tells the side of a plane parallel to the view, and 0 also
// stands for missing input or a line clipped away. Callers must therefore test for 2 before they
// read the points.
int MPR_GE_Line::CalcShiftedPlaneIntersection(float shift, TI_3Vec out[2], bool clip) {
  TI_IDVec* ref = GetRefPoint();
  TI_IDVec* planeEq = GetPlaneEq();
  if (!ref || !planeEq || !m_container) return 0;
  TI_3Vec plane = planeEq->Vec();
  plane.w = 0.0f;
  // A positive shift moves the plane against its normal, by a true distance only if the normal has
  // unit length. With normal (0, 0, 1), the reference point at z = 50 and shift 10, w becomes -40
  // and the plane lies at z = 40. Modify measures its drag with the same sign.
  plane.w = shift - plane * ref->Ptr();
  TI_3Vec s = plane.PlaneTransform(m_container->GetI2SMat());
  const float len = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
  if (len <= 0.0f) return 0;
  s = s * (1.0f / len);
  // There is no line to return here. The plane meets the screen's z axis at -w / z, so 1 means it
  // lies on the positive side of the view; DrawSlab compares the sides of two planes.
  if (std::fabs(s.x) < 1e-5f && std::fabs(s.y) < 1e-5f) return s.z * s.w < 0.0f ? 1 : 0;
  float W = 0.0f, H = 0.0f;
  GetViewSize(W, H);
  TI_3Vec a, b;
  // Takes the points at the top and bottom of the view, or at its left and right when the line is
  // level, so the divisor is not close to zero.
  if (std::fabs(s.x) > 1e-5f) {
    a = TI_3Vec(-s.w / s.x, 0.0f, 0.0f);
    b = TI_3Vec((-s.w - s.y * H) / s.x, H, 0.0f);
  } else {
    a = TI_3Vec(0.0f, -s.w / s.y, 0.0f);
    b = TI_3Vec(W, -s.w / s.y, 0.0f);
  }
  if (clip) {
    // The segment of the line inside the view rectangle.
    const TI_3Vec d = b - a;
    // The line is a + d * t, and each axis narrows the range of t that lies inside. From (100, 0)
    // to (500, 300) in a 400 by 300 view, x allows -0.25 to 0.75 and y allows 0 to 1, so the line
    // ends at (400, 225).
    float t0 = -1e30f, t1 = 1e30f;
    const float lo[2] = {0.0f, 0.0f}, hi[2] = {W, H};
    const float pa[2] = {a.x, a.y}, pd[2] = {d.x, d.y};
    for (int k = 0; k < 2; ++k) {
      if (std::fabs(pd[k]) < 1e-12f) {
        if (pa[k] < lo[k] || pa[k] > hi[k]) return 0;
        continue;
      }
      float u0 = (lo[k] - pa[k]) / pd[k], u1 = (hi[k] - pa[k]) / pd[k];
      if (u0 > u1) std::swap(u0, u1);
      t0 = std::max(t0, u0);
      t1 = std::min(t1, u1);
    }
    if (t0 > t1) return 0;
    // The new a waits in a2 because b is still computed from the old one.
    const TI_3Vec a2 = a + d * t0;
    b = a + d * t1;
    a = a2;
    // An export's reference image: only within the exported area (its four edge planes,
    // positive outside, in image space).
    MPR_Params* params = ManagerParams();
    if (params && params->ContainsFlag(MPR_Flag_ExportReference)) {
      TI_3Vec ia = a, ib = b;
      ia *= m_container->GetS2IMat();
      ib *= m_container->GetS2IMat();
      float u0 = 0.0f, u1 = 1.0f;
      for (int k = 0; k < 4; ++k) {
        const TI_3Vec& q = params->GetClipPlanes()[k];
        if (q.x == 0.0f && q.y == 0.0f && q.z == 0.0f) continue;  // not set
        const float fa = q.x * ia.x + q.y * ia.y + q.z * ia.z + q.w, fb = q.x * ib.x + q.y * ib.y + q.z * ib.z + q.w;
        if (fa > 0.0f && fb > 0.0f) return 0;
        // fa / (fa - fb) is the fraction of the segment at which the edge plane is crossed. With
        // fa = 3 and fb = -1 the first 0.75 is outside and is cut off. The fractions are found in
        // image space and applied to the screen segment below.
        if (fa > 0.0f) u0 = std::max(u0, fa / (fa - fb));
        if (fb > 0.0f) u1 = std::min(u1, fa / (fa - fb));
      }
      if (u0 > u1) return 0;
      const TI_3Vec d2 = b - a;
      b = a + d2 * u1;
      a = a + d2 * u0;
    }
  }
  out[0] = a;
  out[1] = b;
  return 2;
}

bool MPR_GE_Line::Draw(FWK::IGraphics* graphics) {
  MPR_GE_Manager* manager = ManagerOf(m_container);
  if (!manager || !manager->GetVolData()) return true;
  // While an export renders, nothing is drawn and the result is false; the other early exits
  // return true.
  if (MPR_Params* params = manager->GetParams().get())
    if (params->ContainsFlag(MPR_Flag_ExportRendering)) return false;
  if (!IsDisplayed() || !graphics) return true;
  MyDraw(graphics);
  return true;
}

void MPR_GE_Line::MyDraw(FWK::IGraphics* graphics) {
  // The rake (or the slab of a plane parallel to the view, which has no line).
  if (m_type == MPR_GE_Line_Oblique) DrawRake(graphics);
  TI_3Vec v[4];
  if (!CalcVertices(v)) return;
  if (m_type == MPR_GE_Line_Oblique) {
    // Distance2 tests the mouse against these stored ends, so they follow the last drawing. They
    // are set before the m_displayMainLine test, which leaves a hidden main line still within
    // reach of the mouse.
    SetImageCoords(1, v[0]);
    SetImageCoords(2, v[1]);
  }
  FWK::GPen pen = GetPen(false);
  if (m_activeVertex == 2 && m_bVerticesVisible)
    pen.SetColor(FWK::GAppColor::Get(FWK::AppColors::cInteractiveElementHighlight));
  if (!m_displayMainLine) return;
  const TI_Mat& i2s = m_container->GetI2SMat();
  TI_3Vec p = GetRefPoint()->Vec();
  p.w = 0.0f;
  p *= i2s;
  // A null or negative thickness draws no borders. A thickness of 10 puts them at shifts of -5 and
  // 5.
  if (m_thickness && *m_thickness >= 0.0f) {
    // The slab borders, dotted, leaving the gap around the reference point.
    FWK::PointList borders;
    for (float sign : {-1.0f, 1.0f}) {
      TI_3Vec seg[2];
      if (CalcShiftedPlaneIntersection(sign * *m_thickness / 2.0f, seg, true) != 2) continue;
      TI_3Vec u = XY(seg[1] - seg[0]);
      if (u.Abs2() < 1e-12f) continue;
      u = u / u.Abs();
      // The foot of the perpendicular from the reference point, so the gap in each border lies
      // level with the gap in the main line.
      const TI_3Vec foot = seg[0] + u * ((XY(p) - XY(seg[0])) * u.Ptr());
      borders.push_back(ToPoint(foot - u * kGap));
      borders.push_back(ToPoint(seg[0]));
      borders.push_back(ToPoint(foot + u * kGap));
      borders.push_back(ToPoint(seg[1]));
    }
    if (!borders.empty()) {
      FWK::GPen dotted = pen;
      dotted.SetStyle(FWK::GPen::DOT);
      graphics->DrawSegmentsShadow(borders, &dotted);
    }
  }
  TI_3Vec s[4];
  for (int i = 0; i < 4; ++i) {
    s[i] = v[i];
    s[i] *= i2s;
  }
  // Each half runs from the view's border to its side of the gap.
  graphics->DrawLineShadow(ToPoint(s[0]).x, ToPoint(s[0]).y, ToPoint(s[2]).x, ToPoint(s[2]).y, &pen);
  graphics->DrawLineShadow(ToPoint(s[1]).x, ToPoint(s[1]).y, ToPoint(s[3]).x, ToPoint(s[3]).y, &pen);
}

void MPR_GE_Line::DrawArrows(FWK::IGraphics* graphics, const TI_3Vec& A, const TI_3Vec& B, bool reversed) {
  // Arrows along the plane's normal show which way the slices are numbered.
  TI_3Vec a = GetPlaneEq()->Vec();
  a.w = 0.0f;
  a = XY(a.PlaneTransform(m_container->GetI2SMat()));
  if (a.Abs2() < 1e-12f) return;
  // The arrow runs from p + a to p, against the normal, which is the way a growing shift moves the
  // slices. When the last shift is below the first, the sign turns it round.
  a = a * ((reversed ? -25.0f : 25.0f) / a.Abs());
  FWK::GPen pen = GetPen(false);
  pen.SetColor(DarkenColorIfNecessary(RGB(255, 255, 255)));
  for (float f : {0.8f, 0.2f}) {
    const TI_3Vec p = A * f + B * (1.0f - f);
    const FWK::Point from = ToPoint(p + a), to = ToPoint(p);
    graphics->DrawArrow(from.x, from.y, to.x, to.y, FWK::REGULAR, 10.0f, &pen);
  }
}

void MPR_GE_Line::DrawSlab(FWK::IGraphics* graphics, float first, float last) {
  TI_3Vec r1[2], r2[2];
  const int k1 = CalcShiftedPlaneIntersection(first, r1, false), k2 = CalcShiftedPlaneIntersection(last, r2, false);
  FWK::PointList area;
  if (k1 == 2 && k2 == 2) {
    // The second line is taken backwards so that the outline does not cross itself.
    area = {ToPoint(r1[0]), ToPoint(r1[1]), ToPoint(r2[1]), ToPoint(r2[0])};
  } else if ((k1 == 1) != (k2 == 1) && k1 != 2 && k2 != 2) {
    // The slab holds the view's plane: the whole view.
    float w = 0.0f, h = 0.0f;
    GetViewSize(w, h);
    area = {ToPoint(TI_3Vec(0, 0, 0)), ToPoint(TI_3Vec(w, 0, 0)), ToPoint(TI_3Vec(w, h, 0)), ToPoint(TI_3Vec(0, h, 0))};
  } else {
    return;
  }
  FWK::GBrush brush(RGB(53, 64, 90), FWK::GBrush::HATCHBDIAGONAL);
  FWK::GPen none(FWK::GPen::NULL_PEN, 0, 0);
  graphics->DrawPolygonShadow(area, &none, &brush);
}

float MPR_GE_Line::Distance2(const TI_3Vec& imagePoint, bool* changed) {
  const float threshold = GetHitThreshold();
  // The fixed types cannot be grabbed by their line; their bullets move them.
  if (m_type != MPR_GE_Line_Oblique || GetNImageCoords() < 3 || !m_container) return 1e22f;
  const TI_Mat& i2s = m_container->GetI2SMat();
  TI_3Vec a = GetImageCoords(1), b = GetImageCoords(2), q = imagePoint;
  a *= i2s;
  b *= i2s;
  q *= i2s;
  TI_3Vec u = XY(a - b);
  const int before = m_activeVertex;
  float best = threshold;
  int vertex = -1;
  if (u.Abs2() > 1e-12f) {
    u = u / u.Abs();
    const TI_3Vec r = XY(q - b);
    const float along = r * u.Ptr();
    const float perp2 = r.Abs2() - along * along;
    // The distance is to the endless line, not just the drawn part. The score beats the threshold
    // when perp2 is below half of it: with a threshold of 100 that is about 7 pixels.
    const float score = 0.2f * (2.0f * perp2) + 0.8f * threshold;
    if (score < best) {
      best = score;
      vertex = 2;
    }
  }
  // The first and last slices of a parallel export's rake.
  if (ParallelProtocol() && u.Abs2() > 1e-12f && GetNImageCoords() >= 5) {
    // The slices are parallel to the main line, so u serves them as well. Their squared distance
    // counts half as much, so at a threshold of 100 they are caught from 10 pixels away.
    for (int v = 3; v <= 4; ++v) {
      TI_3Vec c = GetImageCoords(v);
      c *= i2s;
      const TI_3Vec r = XY(q - c);
      const float along = r * u.Ptr();
      const float score = 0.2f * (r.Abs2() - along * along) + 0.8f * threshold;
      if (score < best) {
        best = score;
        vertex = v;
      }
    }
  }
  // -1 when nothing is near enough, and Modify then changes nothing.
  m_activeVertex = vertex;
  if (changed && before != vertex) *changed = true;
  m_bVerticesVisible = true;
  return best;
}

void MPR_GE_Line::Modify(const GE_Vertex& mouse) {
  MPR_GE_Manager* manager = ManagerOf(m_container);
  // The background stop comes before the plane or the protocol is written.
  if (manager) manager->GetMT()->StopBackgroundWait(kStopLineTurn);
  if ((m_activeVertex == 3 || m_activeVertex == 4) && m_container) {
    // The first or last slice of the rake follows the mouse along the plane's normal.
    Vol_ExportProtocol* protocol = ParallelProtocol();
    TI_IDVec* planeEq = GetPlaneEq();
    TI_IDVec* ref = GetRefPoint();
    if (!protocol || !planeEq || !ref) return;
    TI_3Vec nrm = planeEq->Vec();
    nrm.w = 0.0f;
    if (nrm.Abs2() <= 0.0f) return;
    nrm = nrm / nrm.Abs();
    TI_3Vec m = mouse;
    m.w = 0.0f;
    // The mouse's distance from the reference point, signed like the shift of
    // CalcShiftedPlaneIntersection, so the slice lands under the mouse.
    const float D = nrm * (ref->Vec() - m).Ptr();
    // With Ctrl the rake stays centred on the reference point and both ends move: a mouse 15 away
    // gives a range of 30. Otherwise just the dragged end moves.
    if (manager && manager->GetCtrlState()) {
      protocol->SetBalance(0.0f);
      protocol->SetMesureBetweenExtremValue(std::fabs(2.0f * D));
    } else {
      protocol->SetMesureExtremValue(D, m_activeVertex == 3 ? 0 : 1);
    }
    return;
  }
  if (m_activeVertex != 2 || !m_container) return;
  TI_IDVec* planeEq = GetPlaneEq();
  TI_IDVec* ref = GetRefPoint();
  if (!planeEq || !ref) return;
  const TI_Mat& i2s = m_container->GetI2SMat();
  TI_3Vec c = ref->Vec(), m = mouse;
  c.w = m.w = 0.0f;
  c *= i2s;
  m *= i2s;
  TI_3Vec d = XY(m - c);
  // On the reference point itself the mouse gives no direction to turn to.
  if (d.Abs2() < 1e-6f) return;
  d = d / d.Abs();
  TI_3Vec g = planeEq->Vec().PlaneTransform(i2s);
  g.w = 0.0f;
  if (g.Abs2() <= 0.0f) return;
  g = g / g.Abs();
  const float h = std::sqrt(g.x * g.x + g.y * g.y);
  // Turns the plane within the screen and keeps its tilt to the view: the in-screen part of the
  // normal stays h long and z is unchanged. With g = (0.6, 0, 0.8) and the mouse level with the
  // reference point to its right, n becomes (0, 0.6, 0.8).
  TI_3Vec n(-d.y * h, d.x * h, g.z, 0.0f);
  // Of the two opposite directions the one nearer the old normal is taken, so the plane does not
  // flip over during a drag.
  if (n.x * g.x + n.y * g.y < 0.0f) {
    n.x = -n.x;
    n.y = -n.y;
  }
  // Back to image space: the screen plane through the screen reference point.
  n.w = -(n.x * c.x + n.y * c.y + n.z * c.z);
  TI_3Vec image = n.PlaneTransform(m_container->GetS2IMat());
  const float len = std::sqrt(image.x * image.x + image.y * image.y + image.z * image.z);
  if (len <= 0.0f) return;
  image = image * (1.0f / len);
  // Rebuilt from the reference point in image space, so the turned plane still passes through it.
  image.w = -(image * ref->Ptr());
  *planeEq = image;
  planeEq->Invalidate();
  // Follows the new normal, and is done before the manager hears of the change.
  if (m_params) m_params->CalculateXVecFromZVec();
  if (manager) manager->LineModification();
}

GE_Base* MPR_GE_Line::Clone() const {
  std::shared_ptr<Vol_Params> params;
  if (m_params) params.reset(static_cast<Vol_Params*>(m_params->Clone(0)));
  // With no container the clone has no bullets. Its params are a clone too, so turning it leaves
  // this line's plane alone, and it starts hidden.
  auto* clone = new MPR_GE_Line(nullptr, m_type, params);
  clone->GE_Interactive::Copy(this);
  clone->m_ownPlane = m_ownPlane;
  clone->m_thickness = m_thickness;
  clone->m_displayMainLine = m_displayMainLine;
  clone->SetDisplayedFlag(false);
  return clone;
}

// ---- bullets --------------------------------------------------------------------------------

MPR_GE_LineBullets::MPR_GE_LineBullets(GE_Container* container, MPR_GE_Line_Type)
    : GE_Interactive(container, 2, static_cast<GE_Mode>(MPR_GE_ModeLineBullets)) {}

MPR_GE_LineBullets::~MPR_GE_LineBullets() = default;

unsigned int MPR_GE_LineBullets::GetID() {
  unsigned int id = GE_Interactive::GetID();
  if (TI_IDVec* plane = GetPlaneEq()) id += plane->GetID();
  if (TI_IDVec* ref = GetRefPoint()) id += ref->GetID();
  return id;
}

bool MPR_GE_LineBullets::CalcVertices() {
  TI_IDVec* ref = GetRefPoint();
  TI_IDVec* plane = GetPlaneEq();
  if (!ref || !plane || !m_container) return false;
  const TI_Mat& i2s = m_container->GetI2SMat();
  TI_3Vec c = ref->Vec();
  c.w = 0.0f;
  c *= i2s;
  TI_3Vec d;
  if (!ScreenDirection(plane->Vec(), i2s, &d)) return false;
  float w = 0.0f, h = 0.0f;
  GetViewSize(w, h);
  float plus = 0.0f, minus = 0.0f;
  BorderDistances(c, d, w, h, true, &plus, &minus);
  // Fixed lines carry their bullets near the border, oblique ones nearer the reference point: with
  // 300 pixels to the border they sit at 240 and 75.
  const float f = m_line->GetLineType() == MPR_GE_Line_Oblique ? 0.25f : 0.8f;
  SetScreenCoords(0, c + d * (f * plus));
  SetScreenCoords(1, c - d * (f * minus));
  return true;
}

bool MPR_GE_LineBullets::Draw(FWK::IGraphics* graphics) {
  MPR_GE_Manager* manager = ManagerOf(m_container);
  // CalcVertices runs before the display test, so the screen points are renewed for hidden bullets
  // too.
  if (!manager || !manager->GetVolData() || !CalcVertices()) return false;
  if (!IsDisplayed()) return false;
  DrawVertices(graphics);
  return true;
}

void MPR_GE_LineBullets::DrawVertices(FWK::IGraphics* graphics) {
  if (!graphics || !IsActivable() || !m_bVerticesVisible || !m_line || !m_container) return;
  TI_3Vec n = GetPlaneEq()->Vec().PlaneTransform(m_container->GetI2SMat());
  n = XY(n);
  if (n.Abs2() < 1e-12f) return;
  n = n / n.Abs();
  for (int i = 0; i < 2; ++i) {
    const bool active = i == m_activeVertex;
    const TI_3Vec v = GetScreenCoords(i);
    // Each bullet is a pair of arrows pointing both ways along the normal, longer and thicker
    // under the mouse.
    const TI_3Vec a = n * (active ? 12.0f : 8.0f);
    FWK::GPen pen = GetPen(false);
    if (active) pen.SetColor(FWK::GAppColor::Get(FWK::AppColors::cInteractiveElementHighlight));
    const float size = active ? 3.0f : 2.0f;
    const FWK::Point p = ToPoint(v), p1 = ToPoint(v + a), p2 = ToPoint(v - a);
    graphics->DrawArrow(p.x, p.y, p1.x, p1.y, FWK::SIMPLE_FILLED, size, &pen);
    graphics->DrawArrow(p.x, p.y, p2.x, p2.y, FWK::SIMPLE_FILLED, size, &pen);
  }
}

bool MPR_GE_LineBullets::TestVertexVisibility(GE_Vertex& mouse) {
  const bool before = m_bVerticesVisible;
  GE_Interactive::TestVertexVisibility(mouse);
  if (!m_bVerticesVisible && m_line && m_container) {
    TI_IDVec* ref = GetRefPoint();
    if (ref) {
      const TI_Mat& i2s = m_container->GetI2SMat();
      TI_3Vec c = ref->Vec();
      c.w = 0.0f;
      c *= i2s;
      TI_3Vec q = mouse;
      q *= i2s;
      const float limit = 0.8f * GetAppearanceDistance();
      for (int i = 0; i < 2; ++i) {
        const TI_3Vec b = XY(GetScreenCoords(i));
        // The bullets also appear when the mouse nears the outer 30 percent of the line between a
        // bullet and the reference point: for a bullet 240 pixels out, the stretch from 240 to
        // 168.
        const TI_3Vec e = b * 0.7f + XY(c) * 0.3f;
        if (XY(q).DistanceFromFiniteLine(b, e) < limit) m_bVerticesVisible = true;
      }
    }
  }
  return before != m_bVerticesVisible;
}

void MPR_GE_LineBullets::Modify(const GE_Vertex& mouse) {
  MPR_GE_Manager* manager = ManagerOf(m_container);
  if (manager) manager->GetMT()->StopBackgroundWait(kStopBulletMove);
  TI_IDVec* ref = GetRefPoint();
  TI_IDVec* planeEq = GetPlaneEq();
  if (!ref || !planeEq || !m_container || m_activeVertex < 0 || m_activeVertex > 1) return;
  const TI_Mat& i2s = m_container->GetI2SMat();
  TI_3Vec from = GetScreenCoords(m_activeVertex), to = mouse;
  to *= i2s;
  TI_3Vec n = planeEq->Vec().PlaneTransform(i2s);
  n = XY(n);
  // A plane nearly parallel to the view has no usable direction on the screen to move in.
  if (n.Abs2() < 0.0001f) return;
  n = n / n.Abs();
  // Movement along the line itself is ignored: a drag of (30, 40) with the normal at (0, 1) counts
  // as 40.
  const float along = XY(to - from) * n.Ptr();
  // The screen displacement along the normal, taken back to image space.
  TI_3Vec s0(0.0f, 0.0f, 0.0f), s1 = n * along;
  const TI_Mat& s2i = m_container->GetS2IMat();
  // Both ends of the displacement are transformed and subtracted, which cancels any offset in the
  // matrix.
  s0 *= s2i;
  s1 *= s2i;
  TI_3Vec o = ref->Vec() + (s1 - s0);
  o.w = 0.0f;
  TI_3Vec normal = planeEq->Vec();
  normal.w = 0.0f;
  if (manager) {
    const MPR_Params* params = manager->GetParams().get();
    const TI_Mat* r = params ? params->GetMatrixPointer() : nullptr;
    if (r) o *= r->Inv();
    // The plane stops at the border of the central part of the volume.
    const TI_PhysBox central = manager->GetBox()->GetPartialPhysBox(0.6f, 0.6f, 0.6f);
    central.ReturnToBoxOnLine(&o, &normal);
    if (r) o *= *r;
  }
  *ref = o;
  // The normal is kept; w makes the plane pass through the new point. With normal (0, 0, 1) and z
  // = 55 it is -55.
  planeEq->w = -(normal * o.Ptr());
  planeEq->Invalidate();
  ref->Invalidate();
  if (manager)
    if (MPR_Params* params = manager->GetParams().get())
      params->SetRecenter(params->GetRole() == MPR_Role_Reference ? 0 : 2);
  GE_Interactive::Modify(mouse);
}

GE_Base* MPR_GE_LineBullets::Clone() const {
  auto* clone = new MPR_GE_LineBullets(m_container, MPR_GE_Line_Axial);
  clone->GE_Interactive::Copy(this);
  // The clone belongs to no line, and DrawVertices draws nothing until one is set.
  clone->m_line = nullptr;
  return clone;
}
