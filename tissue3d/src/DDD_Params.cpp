/*
 * Holds what a 3D view shows and tells when its picture is out of date. The orientation lives in a
 * DDD_SharedView that copies of the parameters have in common, while projection, clipping,
 * lighting and the rest belong to each object. Changes invalidate either the shared stamp or the
 * object's own one; GetRenderKey gathers both with the windowing and the protocol, and GetView
 * assembles the values for drawing.
 */
#include <tissue3d/DDD_Params.h>

#include <tissue3d/DDD_Tissue.h>
#include <tissue3d/DDD_ViewRotation.h>

#include <algorithm>

DDD_Params::DDD_Params()
    : m_view(std::make_shared<DDD_SharedView>()),
      m_projection(DDD_PROJ_MIP),
      m_fitOnInitialize(true),
      m_quickReduction(2),
      m_yawOffset(0.0f),
      m_clippingSphere(false),
      m_lighting(true),
      m_clippingRadius(60.0f),
      m_clippingPlane(false),
      m_planePoint(0.0f, 0.0f, 0.0f, 0.0f),
      m_planeNormal(0.0f, 1.0f, 0.0f, 0.0f),
      m_ownStamp(1u) {}

// Copying shares m_view, so turning one copy turns the other; Clone and LocalizePointers are the
// ways to separate them.
DDD_Params::DDD_Params(const DDD_Params& other) = default;
DDD_Params& DDD_Params::operator=(const DDD_Params& other) = default;
DDD_Params::~DDD_Params() = default;

void DDD_Params::Reset() {
  Vol_Params::Reset();
  SetViewAxes(DDD_View::AnteriorAxes());
}

void DDD_Params::LocalizePointers() {
  Vol_Params::LocalizePointers();
  m_view = std::make_shared<DDD_SharedView>(*m_view);
}

Dsp_Params* DDD_Params::Clone(int) {
  auto* c = new DDD_Params(*this);
  // The orientation becomes independent here, but the protocol pointer stays shared with the
  // source.
  c->m_view = std::make_shared<DDD_SharedView>(*m_view);
  return c;
}

void DDD_Params::SetViewAxes(const TI_Mat& axes) {
  // Written into the shared object, so all parameters holding this view turn together and see the
  // new stamp.
  m_view->axes = axes;
  m_view->stamp.Invalidate();
}

void DDD_Params::Rotate(float dxPixels, float dyPixels) {
  SetViewAxes(DDD_RotateView(m_view->axes, dxPixels * DDD_kDegreesPerPixel, dyPixels * DDD_kDegreesPerPixel));
}

void DDD_Params::SetProjection(DDD_Projection projection) {
  if (projection == m_projection) return;
  m_projection = projection;
  m_ownStamp.Invalidate();
}

void DDD_Params::SetProtocol(std::shared_ptr<DDD_Protocol> protocol) {
  m_protocol = std::move(protocol);
  m_ownStamp.Invalidate();
}

void DDD_Params::SetQuickReduction(int factor) {
  m_quickReduction = std::clamp(factor, 2, 4);
  m_ownStamp.Invalidate();
}

void DDD_Params::SetClippingSphere(bool on) {
  if (on == m_clippingSphere) return;
  m_clippingSphere = on;
  m_ownStamp.Invalidate();
}

void DDD_Params::SetClippingPlane(bool on, const TI_3Vec& point, const TI_3Vec& normal) {
  TI_3Vec n = normal;
  // A zero or NaN normal leaves the old plane and its switch untouched, even when the call is
  // meant to turn the plane off.
  if (!(n * n > 0.0f)) return;  // a plane needs a direction
  n.Normalize();
  m_clippingPlane = on;
  m_planePoint = point;
  m_planeNormal = n;
  m_ownStamp.Invalidate();
}

void DDD_Params::SetLighting(bool on) {
  if (on == m_lighting) return;
  m_lighting = on;
  m_ownStamp.Invalidate();
}

void DDD_Params::SetYawOffset(float degrees) {
  m_yawOffset = degrees;
  m_ownStamp.Invalidate();
}

DDD_View DDD_Params::GetView() const {
  DDD_View v;
  // The offset is applied to a copy and never stored in the shared axes. Two views on the same
  // axes with offsets of -90 and 90 thus stay 180 degrees apart however the axes are turned.
  v.axes = m_yawOffset != 0.0f ? DDD_RotateView(m_view->axes, m_yawOffset, 0.0f) : m_view->axes;
  v.zoom = GetZoom();
  v.panX = GetPanX();
  v.panY = GetPanY();
  GetWindowing(v.centre, v.width, v.inverted);
  return v;
}

// A setter whose value is not listed here must invalidate m_ownStamp, or its change leaves the key
// as it was.
std::array<unsigned int, 8> DDD_Params::GetRenderKey() {
  return {GetID(),
          m_view->stamp.GetID(),
          m_ownStamp.GetID(),
          static_cast<unsigned>(GetWindowCentre()),
          static_cast<unsigned>(GetWindowWidth()),
          IsInverted() ? 1u : 0u,
          m_protocol ? m_protocol->GetID() : 0u,
          static_cast<unsigned>(m_projection)};
}
