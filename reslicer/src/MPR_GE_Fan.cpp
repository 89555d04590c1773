/*
 * Draws the fan of slices of a radial export over the image and lets the user turn its first and
 * last slice with the mouse. It works only while the parameters hold a radial protocol. Draw
 * stores the centre and the ends of the two outer arms as screen coordinates 0, 1 and 2. Distance2
 * uses these to pick an arm and to note which half was hit, and Modify turns the mouse position
 * into an angle for the protocol. Hit testing and dragging therefore depend on an earlier Draw.
 */
#include <reslicer/MPR_GE_Fan.h>

#include <reslicer/MPR_GE.h>
#include <reslicer/MPR_Params.h>

#include "MPR_GE_Internal.h"

#include <foundation/AppColorsElements.h>
#include <foundation/AppColorsVolume.h>
#include <foundation/GPen.h>
#include <foundation/IGraphics.h>
#include <raycaster/Vol_ExportProtocol.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Properties.h>
#include <win32/cnumbers.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kStopFanDrag = 9334;    // call-site tag of the background stop of the drag
constexpr float kPi = 3.14159f;       // the angles' own conversion
constexpr float kArmLength = 1000.0f;  // pixels: beyond any view

using mprge::ToPoint;
using mprge::XY;

unsigned int InteractiveColour() { return static_cast<unsigned int>(FWK::GAppColor::Get(FWK::AppColors::cInteractiveElement)); }

}  // namespace

// The three vertices are the centre and one end for each outer arm.
MPR_GE_Fan::MPR_GE_Fan(GE_Container* container) : GE_Interactive(container, 3, static_cast<GE_Mode>(MPR_GE_ModeFan)) {
  SetLayers(64);
}

MPR_GE_Fan::~MPR_GE_Fan() = default;

MPR_Params* MPR_GE_Fan::Params() const {
  MPR_GE_Manager* manager = mprge::ManagerOf(m_container);
  return manager ? manager->GetParams().get() : nullptr;
}

// Null covers a lack of manager, parameters or protocol as well as a protocol of another kind, so
// callers need one test.
Vol_ExportProtocol* MPR_GE_Fan::RadialProtocol() const {
  MPR_Params* params = Params();
  Vol_ExportProtocol* protocol = params ? params->GetExportProtocol() : nullptr;
  return protocol && protocol->IsKindOf("MPR_ExportRadialProtocol") ? protocol : nullptr;
}

GE_Base* MPR_GE_Fan::Clone() const {
  auto* clone = new MPR_GE_Fan(m_container);
  clone->GE_Interactive::Copy(this);
  // The hit halves and the matrix are members of this class, so the base copy does not bring them
  // along.
  clone->m_behind[0] = m_behind[0];
  clone->m_behind[1] = m_behind[1];
  clone->m_matrix = m_matrix;
  return clone;
}

void MPR_GE_Fan::ApplyTransformation(TI_Mat& m) {
  // Stored before the base class gets the non-const reference. A new matrix replaces the old one;
  // they are not multiplied together.
  m_matrix = m;
  GE_Interactive::ApplyTransformation(m);
}

// The stamps of the plane, the reference point and the protocol's count, start and end are added,
// so a change in what the fan shows is reflected in the identifier.
unsigned int MPR_GE_Fan::GetID() {
  unsigned int id = GE_Interactive::GetID();
  MPR_Params* params = Params();
  if (!params) return id;
  id += params->GetNormal()->GetID() + params->GetRefPoint()->GetID();
  if (Vol_ExportProtocol* protocol = params->GetExportProtocol())
    id += protocol->GetID(Vol_ExportProtocol::kCountStamp | Vol_ExportProtocol::kStartStamp | Vol_ExportProtocol::kEndStamp) +
          params->GetExportProtocolID();
  return id;
}

bool MPR_GE_Fan::Draw(FWK::IGraphics* graphics) {
  MPR_Params* params = Params();
  Vol_ExportProtocol* protocol = RadialProtocol();
  // A protocol implies parameters, so params can be used once protocol has been tested. The flag
  // keeps the fan out of images rendered for export.
  if (!IsDisplayed() || !protocol || !m_container || params->ContainsFlag(MPR_Flag_ExportRendering)) return false;
  TI_3Vec c = params->GetRefPoint()->Vec();
  c.w = 0.0f;
  c *= m_matrix;
  c *= m_container->GetI2SMat();
  SetScreenCoords(0, c);
  float first = 0.0f, last = 0.0f;
  protocol->GetExtremRelativePosition(first, last);
  // The protocol works in degrees, the trigonometry here in radians; Modify converts back.
  first *= kPi / 180.0f;
  last *= kPi / 180.0f;
  const int n = static_cast<int>(protocol->GetNbSlices());
  auto direction = [](float angle) { return TI_3Vec(std::cos(angle), std::sin(angle), 0.0f, 0.0f); };

  if (graphics) {
    FWK::PointList spokes;
    // Inner slices only, as the outer two are drawn below as arms. For 5 slices from 0 to 90
    // degrees the spokes lie at 22.5, 45 and 67.5. With one or two slices the loop does not run,
    // so n - 1 is never a zero divisor.
    for (int i = 1; i <= n - 2; ++i) {
      const float x = static_cast<float>(i) / static_cast<float>(n - 1);
      const TI_3Vec d = direction((1.0f - x) * first + x * last);
      // Points are read in pairs, so these four give two segments, one on either side of the
      // centre.
      spokes.push_back(ToPoint(c + d * kArmLength));
      spokes.push_back(ToPoint(c));
      spokes.push_back(ToPoint(c - d * kArmLength));
      spokes.push_back(ToPoint(c));
    }
    FWK::GPen pen = GetPen(false);
    pen.SetColor(InteractiveColour());
    if (!spokes.empty()) graphics->DrawSegments(spokes, &pen);
  }
  const float arms[2] = {first, last};
  for (int arm = 0; arm < 2; ++arm) {
    const TI_3Vec d = direction(arms[arm]);
    const int vertex = arm + 1;
    if (graphics) {
      FWK::GPen pen = GetPen(false);
      const GE_Properties* properties = m_container->GetProperties();
      if (m_activeVertex == vertex && properties)
        pen.SetColor(static_cast<unsigned int>(properties->GetColor(GE_COLOR_HIGHLIGHT)));
      else
        pen.SetColor(InteractiveColour());
      const FWK::Point a = ToPoint(c + d * kArmLength), b = ToPoint(c - d * kArmLength);
      graphics->DrawLineShadow(a.x, a.y, b.x, b.y, &pen);
      const int label = arm == 0 ? 1 : n;
      DrawArrowsAndLabels(graphics, &pen, c, c + d * kArmLength, label);
      DrawArrowsAndLabels(graphics, &pen, c, c - d * kArmLength, label);
    }
    // Outside the graphics test on purpose: a Draw without graphics still refreshes the
    // coordinates that hit testing needs.
    SetScreenCoords(vertex, c + d * kArmLength);
  }
  return true;
}

void MPR_GE_Fan::DrawArrowsAndLabels(FWK::IGraphics* graphics, FWK::GPen* pen, TI_3Vec a, TI_3Vec b, int label) {
  float W = 0.0f, H = 0.0f;
  GetViewSize(W, H);
  // The half-line a + t (b - a), t >= 0, inside the view box.
  const TI_3Vec d = b - a;
  // Each axis narrows the range of t. With a view 400 wide, a.x = 100 and d.x = 1000, x allows t
  // from -0.1 to 0.3; the start at 0 leaves 0 to 0.3, that is x from 100 to 400.
  float t0 = 0.0f, t1 = 1e30f;
  const float lo[3] = {0.0f, 0.0f, -0.5f}, hi[3] = {W, H, 0.5f};
  const float p[3] = {a.x, a.y, a.z}, v[3] = {d.x, d.y, d.z};
  for (int k = 0; k < 3; ++k) {
    // Parallel to this pair of sides: division is impossible, and the line is either wholly
    // between them or wholly outside. Depth takes this path for the fan's flat arms.
    if (std::fabs(v[k]) < 1e-9f) {
      if (p[k] < lo[k] || p[k] > hi[k]) return;
      continue;
    }
    float u0 = (lo[k] - p[k]) / v[k], u1 = (hi[k] - p[k]) / v[k];
    if (u0 > u1) std::swap(u0, u1);
    t0 = std::max(t0, u0);
    t1 = std::min(t1, u1);
  }
  if (!(t0 <= t1)) return;
  const TI_3Vec P = a + d * t0, Q = a + d * t1;
  TI_3Vec pq = XY(Q - P);
  if (pq.Abs() > 80.0f) {
    // f is the weight of the near end P. Number 1 sits halfway, the last number 66 percent of the
    // way out, so the two do not collide when the arms are close together.
    const float f = label == 1 ? 0.5f : 0.34f;
    FWK::GFont font = GetTextFont(false);
    const float size = static_cast<float>(font.GetSize());
    font.SetSize(font.GetSize() * 3 / 2);
    font.SetColor(static_cast<unsigned int>(FWK::GAppColor::Get(FWK::AppColors::cExportStackInfo)));
    const TI_3Vec at = P * f + Q * (1.0f - f) - TI_3Vec(0.0f, 0.75f * size, 0.0f, 0.0f);
    char text[16];
    KxSnprintfC(text, sizeof text, "%d", label);
    graphics->DrawTextShadow(text, ToPoint(at).x, ToPoint(at).y, FWK::TEXT_RIGHT | FWK::TEXT_VCENTER, &font);
  }
  // Arrows go on the first arm only. The length test also guards the division that follows.
  if (label != 1 || pq.Abs2() <= 0.0f) return;
  pq = pq * (1.0f / pq.Abs());
  // Perpendicular to the arm. For an arm to the right this is (0, -1), up on the screen, so the
  // arrow runs down to the arm, towards growing angles. A negative progression flips it.
  TI_3Vec across(pq.y, -pq.x, 0.0f, 0.0f);
  Vol_ExportProtocol* protocol = RadialProtocol();
  if (protocol && !protocol->IsPositiveProgression()) across = across * -1.0f;
  across = across * 20.0f;
  for (const TI_3Vec& point : {P * 0.8f + Q * 0.2f, P * 0.2f + Q * 0.8f}) {
    const FWK::Point from = ToPoint(point + across), to = ToPoint(point);
    graphics->DrawArrow(from.x, from.y, to.x, to.y, FWK::FULL, 10.0f, pen);
  }
}

float MPR_GE_Fan::Distance2(const TI_3Vec& imagePoint, bool* changed) {
  if (!RadialProtocol() || !m_container) return 9e9f;
  const float threshold = GetHitThreshold();
  TI_3Vec q = imagePoint;
  q.w = 0.0f;
  q *= m_container->GetI2SMat();
  const TI_3Vec c = XY(GetScreenCoords(0));
  const TI_3Vec r = XY(q) - c;
  const int before = m_activeVertex;
  float best = threshold;
  int vertex = -1;
  for (int arm = 0; arm < 2; ++arm) {
    TI_3Vec u = XY(GetScreenCoords(arm + 1)) - c;
    if (u.Abs2() <= 0.0f) continue;
    u = u * (1.0f / u.Abs());
    const float along = r * u.Ptr();
    // Arms reach through the centre to both sides; the sign records which half the mouse is on.
    m_behind[arm] = along < 0.0f;
    const float across2 = std::max(r.Abs2() - along * along, 0.0f);
    // Squeezes hits into the top tenth of the range, so a nearer element of another kind can win.
    // With threshold 100 and 5 pixels off the arm the score is 2.5 + 90 = 92.5. It stays below the
    // threshold exactly when the squared distance does.
    const float score = 0.1f * across2 + 0.9f * threshold;
    if (score < best) {
      best = score;
      vertex = arm + 1;
    }
  }
  m_activeVertex = vertex;
  if (changed && before != vertex) *changed = true;
  return best;
}

void MPR_GE_Fan::Modify(const GE_Vertex& mouse) {
  MPR_GE_Manager* manager = mprge::ManagerOf(m_container);
  if (manager) manager->GetMT()->StopBackgroundWait(kStopFanDrag);
  Vol_ExportProtocol* protocol = RadialProtocol();
  if (!protocol || !m_container || (m_activeVertex != 1 && m_activeVertex != 2)) return;
  TI_3Vec m = mouse;
  m.w = 0.0f;
  m *= m_container->GetI2SMat();
  const TI_3Vec v = XY(m) - XY(GetScreenCoords(0));
  // At the centre itself there is no direction, so the angle is left as it was.
  if (v.Abs2() <= 0.0f) return;
  const int arm = m_activeVertex - 1;
  // On the far half the vector is reversed, so the arm does not jump by 180 degrees when it is
  // grabbed there. With the mouse at (-10, 0) from the centre the angle is 0.
  const float angle = m_behind[arm] ? std::atan2(-v.y, -v.x) : std::atan2(v.y, v.x);
  protocol->SetMesureExtremValue(angle * 180.0f / kPi, arm);
}
