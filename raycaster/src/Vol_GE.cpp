/*
 * Draws and edits the graphic elements laid over a volume view: a cross at the reference point,
 * the value of a voxel, and the orientation letters at the left and top edges. The elements reach
 * their volume, matrix or raster through the container and its manager, and do without when a link
 * of that chain is null. The manager hands a finished VOI outline to a callback and then removes
 * it. Clones detach themselves from the live view by keeping their own point, value or matrix.
 */
#include <raycaster/Vol_GE.h>

#include <raycaster/Vol_WndManager.h>

#include <foundation/IGraphics.h>
#include <rastercore/TI_Annotations.h>
#include <rastercore/TI_VolData.h>
#include <shapekit/GE_Container.h>

#include <cmath>

namespace {

TI_VolData* VolumeOf(GE_Container* container) {
  GE_Manager* manager = container ? container->GetManager() : nullptr;
  return manager ? manager->GetVolData() : nullptr;
}

int Round(float v) { return static_cast<int>(v + 0.5f); }

}  // namespace

// ---- manager --------------------------------------------------------------------------

Vol_GE_Manager::~Vol_GE_Manager() = default;

// The base class handles the release first, and m_active is read after it. With a VOI callback the
// outline is deleted once the callback returns, so the callback must not keep the pointer, and the
// reset callback then receives null. Without a VOI callback the reset callback receives the living
// element.
bool Vol_GE_Manager::LButtonUp(POINT point) {
  const bool result = GE_Manager::LButtonUp(point);
  GE_Interactive* active = m_active;
  if (!active || (active->GetType() != Vol_WndManager::kVOIRectangle && active->GetType() != Vol_WndManager::kVOIFreehand))
    return result;
  if (m_voiCallback) {
    m_voiCallback(m_voiUser, active);
    if (m_container) m_container->DeleteElement(active);
    m_active = nullptr;
    active = nullptr;
  }
  if (m_resetCallback) m_resetCallback(m_resetUser, active);
  return result;
}

GE_Interactive* Vol_GE_Manager::CreateNewElement() {
  GE_Interactive* element = GE_Manager::CreateNewElement();
  if (element && element->GetType() == Vol_WndManager::kVOIRectangle) element->SetDisplayText(false);
  return element;
}

// ---- reference point ------------------------------------------------------------------

Vol_GE_RefPoint::Vol_GE_RefPoint(GE_Container* container)
    : GE_Interactive(container, 1, static_cast<GE_Mode>(Vol_GE_ModeRefPoint)) {}

Vol_GE_RefPoint::Vol_GE_RefPoint(const Vol_GE_RefPoint& other)
    : GE_Interactive(other), m_linked(other.m_linked), m_own(other.m_own) {
  // A source linked to its own vector would leave this copy pointing into the source, so the link
  // moves to the copy's own vector. A link to an outside vector stays shared.
  if (other.m_linked == &other.m_own) m_linked = &m_own;
}

Vol_GE_RefPoint::~Vol_GE_RefPoint() = default;

bool Vol_GE_RefPoint::Draw(FWK::IGraphics* graphics) {
  if (!m_linked || !VolumeOf(m_container) || !graphics) return true;
  // The image coordinate is taken from the linked vector again at each draw, so a move made by
  // another holder of that vector shows here.
  SetImageCoords(0, m_linked->Vec());
  const TI_3Vec p = m_linked->Vec() * GetI2SMat();
  const bool active = IsActive();
  const float L = active ? 12.0f : 10.0f;
  const float W = active ? 3.0f : 2.0f;
  FWK::PointList segments;
  auto add = [&](float x, float y) { segments.push_back(FWK::Point{Round(p.x + x), Round(p.y + y)}); };
  // One arm is turned into four: odd k mirrors it, k of 2 or more swaps the axes. With L = 10 and
  // W = 2, k = 0 gives a bar from (10, 2) to (10, -3) and a stub from (10, 0) to (14, 0); k = 1
  // puts the bar at x = -10. Points are added in pairs, two per segment.
  for (int k = 0; k < 4; ++k) {
    float pts[4][2] = {{L, W}, {L, -W - 1.0f}, {L, 0.0f}, {L + 4.0f, 0.0f}};
    for (auto& q : pts) {
      if (k & 1) {
        q[0] = -q[0];
        q[1] = -q[1];
      }
      if (k >= 2) std::swap(q[0], q[1]);
    }
    add(pts[0][0], pts[0][1]);
    add(pts[1][0], pts[1][1]);
    if (!active) {
      add(pts[2][0], pts[2][1]);
      add(pts[3][0], pts[3][1]);
    }
  }
  FWK::GPen pen = GetPen(false);
  graphics->DrawSegments(segments, &pen);
  return true;
}

// The linked vector's ID is added so that a change made through that vector also changes the ID of
// this element.
unsigned int Vol_GE_RefPoint::GetID() { return GE_Interactive::GetID() + (m_linked ? m_linked->GetID() : 0u); }

void Vol_GE_RefPoint::Modify(const GE_Vertex& mouse) {
  if (!m_linked) return;
  SetImageCoords(0, mouse);
  *m_linked = static_cast<const TI_3Vec&>(mouse);
  GE_Interactive::Modify(mouse);
}

GE_Base* Vol_GE_RefPoint::Clone() const {
  auto* clone = new Vol_GE_RefPoint(*this);
  // The copy constructor keeps an outside link shared; here the clone gets the present position in
  // its own vector and no longer follows the original.
  if (m_linked) {
    clone->m_own = m_linked->Vec();
    clone->m_linked = &clone->m_own;
  }
  clone->m_bDisplayed = false;
  return clone;
}

// ---- voxel value ----------------------------------------------------------------------

Vol_GE_VoxelValue::Vol_GE_VoxelValue(GE_Container* container, GE_Mode mode) : GE_PixelValue(container, mode) {}

Vol_GE_VoxelValue::~Vol_GE_VoxelValue() = default;

// A live reading comes first and is remembered in m_value. The remembered value serves as a
// fallback when no volume or voxel answers, and then just for a frozen element.
bool Vol_GE_VoxelValue::RetrieveValue(int& value) {
  if (TI_VolData* volume = VolumeOf(m_container)) {
    int raw = 0;
    if (GetNImageCoords() > 0 && volume->GetValueAtPhysCoords(&raw, GetImageCoords(0))) {
      m_value = volume->RawToHU(raw);
      value = m_value;
      return true;
    }
  }
  if (m_bValueFrozen) {
    value = m_value;
    return true;
  }
  return false;
}

GE_Base* Vol_GE_VoxelValue::Clone() const {
  auto* clone = new Vol_GE_VoxelValue(*this);
  clone->m_type = static_cast<GE_Mode>(Vol_GE_ModeVoxelValue);
  clone->m_bValueFrozen = true;
  return clone;
}

// ---- orientation letters --------------------------------------------------------------

Vol_GE_Directions::Vol_GE_Directions(GE_Container* container)
    : GE_Base(container, static_cast<GE_Mode>(Vol_GE_ModeDirections)) {
  m_ownColor = GE_Color(255, 255, 255);
  m_bOwnColor = true;
  m_layers = 8;
}

Vol_GE_Directions::~Vol_GE_Directions() = default;

void Vol_GE_Directions::Refresh() {
  if (m_container) m_view = m_container->GetS2IMat();
}

bool Vol_GE_Directions::Draw(FWK::IGraphics* graphics) {
  // A clone has m_frozenView set and so keeps the matrix it was copied with.
  if (!m_frozenView) Refresh();
  TI_3Vec x(m_view.m0, m_view.m1, m_view.m2, 0.0f);
  TI_3Vec y(m_view.m4, m_view.m5, m_view.m6, 0.0f);
  x.Normalize();
  y.Normalize();
  // The first two matrix rows are the image directions of screen x and y. The left edge lies
  // towards -x and the top towards -y, hence the signs. Both letters are set before the test for
  // graphics, so a call with null still updates them.
  m_left = TI_CalcAnnotations(-x);
  m_top = TI_CalcAnnotations(-y);
  GE_Manager* manager = m_container ? m_container->GetManager() : nullptr;
  if (!graphics || !manager) return true;
  FWK::GFont font = GetTextFont(false);
  const int s = static_cast<int>(font.GetSize());
  const int b = static_cast<int>(s * 0.5);
  const int w = manager->GetOutRaster()->width;
  const int h = manager->GetOutRaster()->height;
  // With a font size of 20, b is 10: in a raster of 512 by 400 the left letter goes to (10, 190)
  // and the top one to (256, 12).
  graphics->DrawTextShadow(m_left.c_str(), b, (h - 2 * b) / 2, 0, &font);
  graphics->DrawTextShadow(m_top.c_str(), w / 2, static_cast<int>(1.1 * s) - b, FWK::TEXT_HCENTER, &font);
  return true;
}

GE_Base* Vol_GE_Directions::Clone() const {
  auto* clone = new Vol_GE_Directions(*this);
  clone->m_frozenView = true;
  return clone;
}
