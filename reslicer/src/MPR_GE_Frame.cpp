/*
 * Draws four small overlays: a corner model of the volume cut by the current plane, the outline of
 * the clipping sphere, the number of the exported stack image, and a voxel probe. They fetch their
 * data when needed, the sphere from its own source and the others through the manager of their
 * container, instead of being notified of changes. The sphere and the stack number also mix the
 * stamps of that data into their identifiers. Clones are built from the container, with selected
 * state copied by hand.
 */
#include <reslicer/MPR_GE_Frame.h>

#include <reslicer/MPR_GE.h>
#include <reslicer/MPR_Params.h>

#include "MPR_GE_Internal.h"

#include <foundation/AppColorsVolume.h>
#include <foundation/GBrush.h>
#include <foundation/GPen.h>
#include <foundation/IGraphics.h>
#include <raycaster/Vol_ExportProtocol.h>
#include <rastercore/TI_ClippingObject.h>
#include <rastercore/TI_Mat.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <win32/cnumbers.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using mprge::ManagerOf;
using mprge::ToPoint;

// ---- orientation frame ----------------------------------------------------------------------

MPR_GE_3DFrame::MPR_GE_3DFrame(GE_Container* container) : GE_Base(container, static_cast<GE_Mode>(MPR_GE_Mode3DFrame)) {
  m_layers = 8;
}

MPR_GE_3DFrame::~MPR_GE_3DFrame() = default;

GE_Base* MPR_GE_3DFrame::Clone() const {
  auto* clone = new MPR_GE_3DFrame(m_container);
  clone->Copy(this);
  return clone;
}

// Rebuilds the model box from the volume box, so nothing accumulates from one drawing to the next.
// Without an output raster the sizes are 0 and the box shrinks to a point.
void MPR_GE_3DFrame::CalcBox() {
  MPR_GE_Manager* manager = ManagerOf(m_container);
  if (!manager) return;
  float W = 0.0f, H = 0.0f;
  const TI_Raster* out = manager->GetOutRaster();
  if (out) {
    W = static_cast<float>(out->width);
    H = static_cast<float>(out->height);
  }
  const float m = std::min(W, H);
  m_box = *manager->GetBox();
  // Centred first, so that turning and scaling happen about the middle and the final translation
  // alone decides the place.
  m_box.Centralize();
  m_box.Rotate(-1.8f, 0);
  m_box.Rotate(0.3f, 1);
  m_box.Rotate(0.07f, 2);
  const float radius = m_box.GetBoundingSphereRadius();
  // Sized by the bounding sphere, so the model is equally large for volumes of different extent.
  // For a view of 800 by 600 the radius becomes 0.13 * 600 = 78 and the centre lands at (760.4,
  // 512).
  if (radius > 0.0f) m_box.Scale(0.13f * m / radius);
  const float c = 0.11f * m;
  m_box.Translate(W - 0.6f * c, H - c - 22.0f, 0.0f);
}

namespace {

// The points of one face ordered around their centroid (decreasing angle in the face plane).
FWK::PointList AroundCentroid(std::vector<TI_3Vec> points, TI_3Vec normal) {
  FWK::PointList polygon;
  // An empty result tells the caller that there is no face to fill.
  if (points.size() < 3) return polygon;
  TI_3Vec centre(0.0f, 0.0f, 0.0f, 0.0f);
  for (const TI_3Vec& p : points) centre = centre + p;
  centre = centre * (1.0f / static_cast<float>(points.size()));
  normal.w = 0.0f;
  // Any axis not parallel to the normal serves to span the face. X is used unless the normal leans
  // strongly towards it, where the cross product would come close to zero.
  TI_3Vec u = TI_Cross(normal, std::fabs(normal.x) < 0.9f ? TI_3Vec(1, 0, 0, 0) : TI_3Vec(0, 1, 0, 0));
  if (u.Abs2() <= 0.0f) return polygon;
  u.Normalize();
  const TI_3Vec v = TI_Cross(normal, u);
  auto angle = [&](const TI_3Vec& p) {
    const TI_3Vec d = p - centre;
    return std::atan2(d * v.Ptr(), d * u.Ptr());
  };
  // Neighbouring edges contribute their common corner twice. Such points have the same angle, so
  // they end up side by side and do not disturb the outline.
  std::sort(points.begin(), points.end(), [&](const TI_3Vec& a, const TI_3Vec& b) { return angle(a) > angle(b); });
  for (const TI_3Vec& p : points) polygon.push_back(ToPoint(p));
  return polygon;
}

}  // namespace

// Paints from back to front: the section and the back faces, then the letters and the cross, and
// the edges last so that the fills do not cover them. The result is true even when nothing is
// drawn.
bool MPR_GE_3DFrame::Draw(FWK::IGraphics* graphics) {
  MPR_GE_Manager* manager = ManagerOf(m_container);
  MPR_Params* params = manager ? manager->GetParams().get() : nullptr;
  if (!manager || !params || manager->GetDrawToOutRaster() || manager->GetBox()->GetNVoxels() <= 1) return true;
  if (!graphics || !IsDisplayed()) return true;
  CalcBox();
  const TI_Box& volumeBox = *manager->GetBox();
  // Goes from the volume to the unit space of its box and from there into the model, so a volume
  // corner lands on the matching model corner.
  const TI_Mat M = volumeBox.GetToNormTrans() * m_box.GetFromNormTrans();

  // The plane of the parameters, in the volume's own space, then in the frame.
  TI_3Vec normal = params->GetNormal()->Vec();
  TI_3Vec ref = params->GetRefPoint()->Vec();
  normal.w = ref.w = 0.0f;
  if (const TI_Mat* r = params->GetMatrixPointer()) {
    const TI_Mat inverse = r->Inv();
    ref *= inverse;
    // The normal is a direction and takes only the linear part; the reference point takes the
    // whole transformation.
    normal.LinearTransform(inverse);
  }
  TI_3Vec plane = normal;
  // The plane is stored as normal and offset, with normal * x + w = 0 on it. A normal (0, 0, 1)
  // through a point at z = 40 gives w = -40.
  plane.w = -(normal * ref.Ptr());
  plane = plane.PlaneTransform(M);
  // A plane and its negative are the same surface, but the sign selects the side that is kept
  // below. Fixing it makes the filled part independent of which way the normal points.
  if (plane.z > 0.0f) plane = plane * -1.0f;

  FWK::GPen pen = GetPen(false);
  pen.SetColor(0x00AAAAAAu);
  // The section of the box by the plane.
  TI_3Vec section[17];
  float coefficients[4] = {plane.x, plane.y, plane.z, plane.w};
  const int n = m_box.PlaneIntersect(coefficients, section);
  // Fewer than three points means the plane misses the box or merely touches it, so there is no
  // area to fill.
  if (n >= 3) {
    FWK::PointList polygon;
    for (int i = 0; i < n; ++i) polygon.push_back(ToPoint(section[i]));
    FWK::GBrush brush(params->GetColOblique(), FWK::GBrush::NORMAL);
    graphics->DrawPolygon(polygon, &pen, &brush);
  }

  // Behind the plane, the three back faces in the plane colours.
  const unsigned int colours[3] = {params->GetColSagittal(), params->GetColCoronal(), params->GetColAxial()};
  for (int a = 0; a < 3; ++a) {
    const TI_3Vec axis = m_box.GetSideVec(a);
    // Faces are numbered in pairs, 2a and 2a + 1 for the two ends of axis a. The depth sign of the
    // axis tells which of the two is at the back.
    const int face = axis.z > 0.0f ? 2 * a + 1 : 2 * a;
    std::vector<TI_3Vec> points;
    // Indices 0 to 5 stand for the box faces and 6 for the extra plane, so the cut itself also
    // supplies a border of the clipped face.
    for (int edge = 0; edge <= 6; ++edge) {
      // A fresh copy for each call, as it is passed by non-const pointer and plane must stay
      // intact.
      TI_3Vec extra = plane;
      TI_3Vec ends[2];
      if (m_box.CalcBoundedEdge(1, &extra, face, edge, true, ends)) {
        points.push_back(ends[0]);
        points.push_back(ends[1]);
      }
    }
    TI_3Vec facePoints[5];
    m_box.GetFace(face, facePoints);
    // The fifth entry of the face serves as its normal; the four before it are the corners.
    const FWK::PointList polygon = AroundCentroid(points, facePoints[4]);
    if (polygon.size() >= 3) {
      FWK::GBrush brush(colours[a], FWK::GBrush::NORMAL);
      graphics->DrawPolygon(polygon, &pen, &brush);
    }
  }

  // The letters: "H" above the frame, "R" to its left.
  float top = 1e30f, left = 1e30f;
  for (int v = 0; v < 8; ++v) {
    const TI_3Vec corner = m_box.GetVertex(v);
    // Screen y grows downwards, so the smallest y is the top of the model.
    top = std::min(top, corner.y);
    left = std::min(left, corner.x);
  }
  const TI_3Vec centre = m_box.GetCenter();
  FWK::GFont font = GetTextFont(false);
  const int fontHeight = static_cast<int>(font.GetSize());
  FWK::GFont axialFont = font, sagittalFont = font;
  axialFont.SetColor(params->GetColAxial());
  sagittalFont.SetColor(params->GetColSagittal());
  graphics->DrawTextShadow("H", static_cast<int>(std::lround(centre.x)), static_cast<int>(std::lround(top)) - fontHeight,
                           FWK::TEXT_HCENTER, &axialFont);
  graphics->DrawTextShadow("R", static_cast<int>(std::lround(left)) - 2, static_cast<int>(std::lround(centre.y)),
                           FWK::TEXT_RIGHT | FWK::TEXT_VCENTER, &sagittalFont);

  // The reference point: a small black cross.
  TI_3Vec point = ref;
  // The point was already brought into the volume's own space above, so M alone is enough.
  point *= M;
  const FWK::Point p = ToPoint(point);
  FWK::GPen black = pen;
  black.SetColor(0u);
  graphics->DrawLine(p.x - 2, p.y - 2, p.x + 3, p.y + 3, &black);
  graphics->DrawLine(p.x - 2, p.y + 2, p.x + 3, p.y - 3, &black);

  // The visible edges.
  FWK::PointList edges;
  for (int a = 0; a < 6; ++a)
    for (int b = a + 1; b < 6; ++b) {
      // Opposite faces, such as 2 and 3, share no edge. Of the 15 pairs this leaves the 12 edges
      // of the box.
      if (a / 2 == b / 2) continue;
      TI_3Vec ends[2];
      if (m_box.CalcBoundedEdge(0, nullptr, a, b, false, ends)) {
        edges.push_back(ToPoint(ends[0]));
        edges.push_back(ToPoint(ends[1]));
      }
    }
  if (!edges.empty()) graphics->DrawSegments(edges, &pen);
  return true;
}

// ---- clipping sphere ------------------------------------------------------------------------

MPR_GE_ClippingSphere::MPR_GE_ClippingSphere(GE_Container* container) : GE_Circle(container, 2, GE_MODE_CIRCLE) {
  SetWysiwygSupported(false);
  SetDisplayText(false);
}

MPR_GE_ClippingSphere::~MPR_GE_ClippingSphere() = default;

// The test is repeated by the callers at each use, since the sphere can be switched off at any
// time.
bool MPR_GE_ClippingSphere::SphereShown() const {
  return m_com && m_com->GetClippingSphere() && m_com->GetClippingSphere()->IsActive();
}

bool MPR_GE_ClippingSphere::IsDisplayed() const { return SphereShown() && GE_Circle::IsDisplayed(); }

bool MPR_GE_ClippingSphere::Draw(FWK::IGraphics* graphics) {
  if (!SphereShown()) return false;
  // The local shared pointer keeps the sphere alive for the whole drawing. Centre and radius are
  // taken from it each time, so the outline follows changes made elsewhere.
  const std::shared_ptr<TI_ClippingSphere> sphere = m_com->GetClippingSphere();
  SetImageCoords(0, sphere->GetCenter());
  SetRadius(static_cast<float>(*sphere->GetRadius()));
  return GE_Ellipse::Draw(graphics);
}

GE_Base* MPR_GE_ClippingSphere::Clone() const {
  auto* clone = new MPR_GE_ClippingSphere(m_container);
  clone->m_ownPoint = m_ownPoint;
  return clone;
}

// Measures to the outline, not to the centre, so points inside and outside count alike. At 52 from
// the centre of a sphere of radius 50 with a zoom of 0.5 the gap is 4 pixels and the result 16.
// The value is not capped; an inactive sphere answers just above the threshold.
float MPR_GE_ClippingSphere::Distance2(const TI_3Vec& imagePoint, bool* changed) {
  const float threshold = GetHitThreshold();
  if (!IsActivable() || !m_container) return threshold + 1.0f;
  TI_3Vec d = imagePoint - TI_3Vec(GetImageCoords(0));
  d.w = 0.0f;
  const float k = m_container->GetI2SZoom();
  const float pixels = (d.Abs() - m_radius) / (k > 0.0f ? k : 1.0f);
  const float value = pixels * pixels;
  const int before = m_activeVertex;
  if (value < threshold) m_activeVertex = 1;
  if (changed && before != m_activeVertex) *changed = true;
  return value;
}

void MPR_GE_ClippingSphere::Modify(const GE_Vertex& mouse) {
  GE_Circle::Modify(mouse);
  // The new radius must reach the sphere itself, because the next Draw reads it back from there
  // and would undo the drag. The callback comes after, when both agree.
  if (SphereShown()) m_com->GetClippingSphere()->SetRadius(m_radius);
  FireModifyCallback();
}

unsigned int MPR_GE_ClippingSphere::GetID() {
  unsigned int id = GE_Circle::GetID();
  if (m_refPoint) id += m_refPoint->GetID();
  if (m_com) id += m_com->GetID();
  return id;
}

// ---- stack number ---------------------------------------------------------------------------

MPR_GE_StackInfo::MPR_GE_StackInfo(GE_Container* container) : GE_StaticText(container, GE_DIR_BOTTOM, false) {
  SetColor(GE_Color(static_cast<unsigned int>(FWK::GAppColor::Get(FWK::AppColors::cExportStackInfo))));
  SetTextScaling(1.5f);
}

MPR_GE_StackInfo::~MPR_GE_StackInfo() = default;

GE_Base* MPR_GE_StackInfo::Clone() const {
  auto* clone = new MPR_GE_StackInfo(m_container);
  clone->Copy(this);
  clone->SetText(GetText());
  clone->m_first = m_first;
  clone->m_last = m_last;
  return clone;
}

namespace {

MPR_Params* ParamsOf(GE_Container* container) {
  MPR_GE_Manager* manager = ManagerOf(container);
  return manager ? manager->GetParams().get() : nullptr;
}

}  // namespace

// The slice count is added only for the last image, the one whose number depends on it.
unsigned int MPR_GE_StackInfo::GetID() {
  unsigned int id = GE_StaticText::GetID();
  if (m_last)
    if (MPR_Params* params = ParamsOf(m_container))
      if (Vol_ExportProtocol* protocol = params->GetExportProtocol())
        id += protocol->GetID(Vol_ExportProtocol::kCountStamp);
  return id;
}

bool MPR_GE_StackInfo::Draw(FWK::IGraphics* graphics) {
  MPR_Params* params = ParamsOf(m_container);
  Vol_ExportProtocol* protocol = params ? params->GetExportProtocol() : nullptr;
  if (!protocol) return false;
  int number = 0;
  // The first flag has precedence over the last one. Without either, a parallel export shows the
  // current image counted from 1, so index 4 gives 5; other protocols show nothing.
  if (m_first)
    number = 1;
  else if (m_last)
    number = static_cast<int>(protocol->GetNbSlices());
  else if (protocol->IsKindOf("MPR_ExportParallelProtocol"))
    number = params->GetMainImageNum() + 1;
  else
    return false;
  char text[32];
  KxSnprintfC(text, sizeof text, "%d", number);
  SetText(text);
  return GE_StaticText::Draw(graphics);
}

// ---- voxel probe ----------------------------------------------------------------------------

MPR_GE_VoxelValue::MPR_GE_VoxelValue(GE_Container* container, GE_Mode mode) : Vol_GE_VoxelValue(container, mode) {}

MPR_GE_VoxelValue::~MPR_GE_VoxelValue() = default;

GE_Base* MPR_GE_VoxelValue::Clone() const {
  auto* clone = new MPR_GE_VoxelValue(m_container, GE_MODE_PIXELVALUE);
  clone->Copy(this);
  clone->m_format = m_format;
  clone->SetCrossSize(GetCrossSize());
  // The clone takes the value already read and marks it valid and frozen, so it keeps showing this
  // number.
  clone->m_value = m_value;
  clone->m_bValueValid = true;
  clone->m_bValueFrozen = true;
  return clone;
}

bool MPR_GE_VoxelValue::RetrieveValue(int& value) {
  MPR_GE_Manager* manager = ManagerOf(m_container);
  MPR_Params* params = manager ? manager->GetParams().get() : nullptr;
  // A thick slab shows no single voxel: no value.
  if (params && params->GetThickness() > 3.0f * manager->GetBox()->GetMMPP(2)) return false;
  return Vol_GE_VoxelValue::RetrieveValue(value);
}
