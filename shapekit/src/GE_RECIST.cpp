/*
 * Measures a long and a short axis, either placed by hand or derived from a drawn contour. The
 * manual tool keeps seven vertices: 0 and 1 end the long axis, 2 is the foot where the short axis
 * meets it, 3 and 4 end the short axis, and 5 and 6 place the texts. The contour tool collects
 * strokes in Modify; SetDefMode then merges, densifies and measures them, in that order. Its axes
 * are index pairs into the contour, so they must be recomputed whenever the vertices change.
 */
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_RECIST.h>

#include <rastercore/TI_BitVol.h>
#include <rastercore/TI_Diameters.h>
#include <rastercore/TI_List.h>
#include <rastercore/TI_Raster.h>

#include "GE_Internal.h"

#include <algorithm>
#include <cmath>

namespace {

using ge::ToPoint;
using ge::LengthText;
using ge::Unit;

// Anchor of an axis text: the end lower on screen (the second when level); flags 2, or
// 0 when the other end lies to the anchor's left.
void AxisAnchor(const TI_3Vec& first, const TI_3Vec& second, int& anchor, int& flags) {
  // Screen y grows downwards, so the larger y is the lower end. For (10, 50) and (80, 20) the
  // anchor is 0 and the flags are TEXT_RIGHT. The index is relative to the pair passed in.
  anchor = first.y > second.y ? 0 : 1;
  const TI_3Vec& a = anchor == 0 ? first : second;
  const TI_3Vec& o = anchor == 0 ? second : first;
  flags = o.x < a.x ? 0 : static_cast<int>(FWK::TEXT_RIGHT);
}

}  // namespace

// ---- GE_RECIST_Manual -------------------------------------------------------------

GE_RECIST_Manual::GE_RECIST_Manual() : GE_RECIST_Manual(nullptr, 7, GE_MODE_RECIST_MANUAL) {}

// m_foot is the position of vertex 2 as a fraction of the long axis. m_offset3 and m_offset4 are
// signed screen distances of vertices 3 and 4 from that foot along Normal().
GE_RECIST_Manual::GE_RECIST_Manual(GE_Container* container, int vertexCount, GE_Mode mode)
    : StepwiseMeasure(container, vertexCount, mode, 3),
      m_foot(0.0f),
      m_offset3(0.0f),
      m_offset4(0.0f),
      m_longFlags(2),
      m_shortFlags(2) {}

GE_RECIST_Manual::~GE_RECIST_Manual() = default;

// Copy is given only the GE_Interactive part, so each field of this class follows by hand; a new
// one needs its own line here.
GE_Base* GE_RECIST_Manual::Clone() const {
  auto* clone = new GE_RECIST_Manual(nullptr, 7, GE_MODE_RECIST_MANUAL);
  clone->Copy(static_cast<const GE_Interactive*>(this));
  clone->m_stepsLeft = m_stepsLeft;
  clone->m_foot = m_foot;
  clone->m_offset3 = m_offset3;
  clone->m_offset4 = m_offset4;
  clone->m_longText = m_longText;
  clone->m_shortText = m_shortText;
  clone->m_longFlags = m_longFlags;
  clone->m_shortFlags = m_shortFlags;
  return clone;
}

// Each call finishes one placement step. The first hands the drag to vertex 3, the second to
// vertex 4, and both return false because more is to come. The third releases the tool and returns
// true, as does any later call.
bool GE_RECIST_Manual::SetDefMode() {
  if (m_stepsLeft == 0) return true;
  const int old = m_stepsLeft--;
  if (old == 3) {
    m_activeVertex = 3;
    PrepareAnnotations();
    return false;
  }
  if (old == 2) {
    m_activeVertex = 4;
    PrepareAnnotations();
    return false;
  }
  ge::ReleaseSpecialElement(m_container);
  PrepareAnnotations();
  return true;
}

// Turns the long axis by a quarter in screen space: a direction of (3, 4) gives (-0.8, 0.6). The
// sign of the offsets depends on this orientation.
TI_3Vec GE_RECIST_Manual::Normal() const {
  const TI_3Vec l = GetScreenCoords(1) - GetScreenCoords(0);
  return Unit(TI_3Vec(-l.y, l.x, 0.0f, 0.0f));
}

void GE_RECIST_Manual::Modify(const GE_Vertex& mouse) {
  if (GetNImageCoords() < 7) return;
  const int k = m_activeVertex;
  if (k < 0 || k >= GetNImageCoords()) return;
  GE_Vertex v = mouse;
  v.SetCoordsMode(GE_COORDS_IMAGE);
  // Must be taken before SetVertex: when vertex 2 itself is dragged, its old position would be
  // gone and the shift would come out as zero.
  const TI_3Vec delta = v.Position() - GetImageCoords(2);
  SetVertex(k, v);
  if (k == 0 || k == 1) {
    if (ge::CtrlHeld(m_container)) {
      TI_3Vec p = GetImageCoords(k);
      // The exclusive or picks the opposite end, 1 for 0 and 0 for 1.
      const TI_3Vec o = GetImageCoords(k ^ 1);
      const float dx = o.x - p.x, dy = o.y - p.y;
      // With the control key the axis snaps to its dominant direction. For dx 30 and dy 5, 25 is
      // less than 900, so it becomes level; equal extents make it upright.
      if (dy * dy < dx * dx) {
        p.y = o.y;
      } else {
        p.x = o.x;
      }
      SetImageCoords(k, p);
    }
    const TI_3Vec s0 = GetScreenCoords(0), s1 = GetScreenCoords(1);
    // The foot keeps its fraction along the axis while either end moves.
    SetScreenCoords(2, s0 + (s1 - s0) * m_foot);
    // Until all steps are done the short axis is not rebuilt. Afterwards both its ends are derived
    // from the stored offsets, which keeps it perpendicular and of constant screen length.
    if (m_stepsLeft != 0) return;
    const TI_3Vec s2 = GetScreenCoords(2);
    const TI_3Vec n = Normal();
    SetScreenCoords(3, s2 + n * m_offset3);
    SetScreenCoords(4, s2 + n * m_offset4);
  } else if (k == 2) {
    for (int i = 0; i < 7; ++i) SetImageCoords(i, GetImageCoords(i) + delta);
    // SetVertex had already moved vertex 2, so the loop shifts it a second time; this puts it back
    // under the pointer.
    SetVertex(2, v);
  } else if (k == 3 || k == 4) {
    const TI_3Vec s0 = GetScreenCoords(0), s1 = GetScreenCoords(1), sk = GetScreenCoords(k);
    const TI_3Vec l = s1 - s0;
    const float ll = l * l;
    // Projects the dragged end onto the long axis. With the axis from (0, 0) to (100, 0) and the
    // end at (30, 20), the foot is 3000 / 10000 = 0.3, or (30, 0), and the offset is 20. The
    // fraction is not clamped, so the foot may lie beyond either end. An axis of zero length gives
    // 0.
    m_foot = ll > 0.0f ? ((sk - s0) * l) / ll : 0.0f;
    SetScreenCoords(2, s0 + l * m_foot);
    const TI_3Vec s2 = GetScreenCoords(2);
    const TI_3Vec n = Normal();
    float offset = (s2 - sk).Abs();
    // The sign records on which side of the long axis the end lies.
    if ((sk - s2) * n < 0.0f) offset = -offset;
    (k == 3 ? m_offset3 : m_offset4) = offset;
    const int other = k == 3 ? 4 : 3;
    if (m_stepsLeft >= 2) {
      // While the first short end is being placed, the other one coincides with it. Later the
      // other end slides along with the foot and keeps its own offset.
      SetScreenCoords(other, sk);
    } else {
      SetScreenCoords(other, s2 + n * (other == 3 ? m_offset3 : m_offset4));
    }
  }
  if (m_stepsLeft < 3 && k < 5) PrepareAnnotations();
}

// Does nothing until the last step is done. Lengths come from image coordinates, while the text
// anchors are chosen on screen, where "lower" has its meaning.
void GE_RECIST_Manual::PrepareAnnotations() {
  if (m_stepsLeft != 0) return;
  m_longText = LengthText(m_container, GetImageCoords(1) - GetImageCoords(0));
  m_shortText = LengthText(m_container, GetImageCoords(4) - GetImageCoords(3));
  int anchor;
  AxisAnchor(GetScreenCoords(0), GetScreenCoords(1), anchor, m_longFlags);
  SetScreenCoords(5, GetScreenCoords(anchor) + GetOffsetText());
  AxisAnchor(GetScreenCoords(3), GetScreenCoords(4), anchor, m_shortFlags);
  // The anchor is 0 or 1 within the pair, and the short axis starts at vertex 3.
  SetScreenCoords(6, GetScreenCoords(3 + anchor) + GetOffsetText());
  Invalidate();
}

bool GE_RECIST_Manual::TestVertexVisibility(GE_Vertex& mouse) {
  const bool before = m_bVerticesVisible;
  const TI_3Vec p = TransformCoord(mouse, GE_COORDS_IMAGE);
  const float r = m_container ? m_container->GetImageVertexAppearanceDist() : 50.0f;
  // Tests the pointer against both axes as segments and against the two text positions as points.
  const float best = ge::NearestDistance(p, *this, {{0, 1}, {3, 4}}, {5, 6});
  m_bVerticesVisible = r > best;
  return m_bVerticesVisible != before;
}

bool GE_RECIST_Manual::Draw(FWK::IGraphics* graphics) {
  if (graphics && GetNImageCoords() >= 7) {
    FWK::GPen pen = GetPen(true);
    const TI_3Vec s0 = GetScreenCoords(0), s1 = GetScreenCoords(1), s2 = GetScreenCoords(2), s3 = GetScreenCoords(3),
                  s4 = GetScreenCoords(4);
    FWK::PointList points = {ToPoint(s0), ToPoint(s1)};
    if (m_stepsLeft == 2) {
      points.push_back(ToPoint(s2));
      points.push_back(ToPoint(s3));
    } else if (m_stepsLeft == 1) {
      for (const TI_3Vec& p : {s2, s3, s2, s4}) points.push_back(ToPoint(p));
    } else {
      points.push_back(ToPoint(s3));
      points.push_back(ToPoint(s4));
      FWK::GFont font = GetTextFont(true);
      const FWK::Point t5 = ToPoint(GetScreenCoords(5)), t6 = ToPoint(GetScreenCoords(6));
      graphics->DrawTextShadow(m_longText.c_str(), t5.x, t5.y, static_cast<unsigned>(m_longFlags), &font);
      graphics->DrawTextShadow(m_shortText.c_str(), t6.x, t6.y, static_cast<unsigned>(m_shortFlags), &font);
    }
    graphics->DrawSegmentsShadow(points, &pen);
  }
  return GE_Interactive::Draw(graphics);
}

// ---- GE_RECIST_Contour ------------------------------------------------------------

GE_RECIST_Contour::GE_RECIST_Contour() : GE_RECIST_Contour(nullptr, GE_MODE_RECIST_CONTOUR) {}

// m_long and m_short hold vertex indices, not positions. They stay at 0, 0 until ComputeDiameters
// fills them.
GE_RECIST_Contour::GE_RECIST_Contour(GE_Container* container, GE_Mode mode)
    : GE_Shape(container, 0, mode),
      m_firstStroke(1),
      m_long{0, 0},
      m_short{0, 0},
      m_longFlags(2),
      m_shortFlags(2),
      m_area(0.0f) {
  SetVerticesVisibility(false);
  m_shutterMode = GE_SHUTTER_NONE;
  SetWysiwygSupported(true);
}

GE_RECIST_Contour::~GE_RECIST_Contour() = default;

void GE_RECIST_Contour::Copy(const GE_RECIST_Contour* other) {
  if (other == nullptr || other == this) return;
  GE_Shape::Copy(static_cast<const GE_Shape*>(other));
  m_firstStroke = other->m_firstStroke;
  m_edit = other->m_edit;
  std::copy(other->m_long, other->m_long + 2, m_long);
  std::copy(other->m_short, other->m_short + 2, m_short);
  m_longTextPos = other->m_longTextPos;
  m_shortTextPos = other->m_shortTextPos;
  m_longText = other->m_longText;
  m_shortText = other->m_shortText;
  m_longFlags = other->m_longFlags;
  m_shortFlags = other->m_shortFlags;
  m_area = other->m_area;
}

GE_Base* GE_RECIST_Contour::Clone() const {
  auto* clone = new GE_RECIST_Contour(m_container, GE_MODE_RECIST_CONTOUR);
  clone->Copy(this);
  return clone;
}

void GE_RECIST_Contour::DrawVertices(FWK::IGraphics* /*graphics*/) {}

// The first stroke becomes the contour itself. Later strokes wait in m_edit until SetDefMode
// merges them.
void GE_RECIST_Contour::Modify(const GE_Vertex& mouse) {
  if (m_firstStroke) {
    AddVertex(mouse);
  } else {
    m_edit.push_back(mouse);
  }
}

bool GE_RECIST_Contour::TestViability() { return GetNImageCoords() > 3; }

float GE_RECIST_Contour::GetArea() const { return m_area; }

bool GE_RECIST_Contour::SetDefMode() {
  if (m_firstStroke) {
    m_firstStroke = 0;
    ge::ReleaseSpecialElement(m_container);
  } else if (!m_edit.empty()) {
    MergeEditStroke();
    m_edit.clear();
  }
  // A contour of three vertices or fewer is left as it is, and its axes, texts and area are not
  // updated.
  if (!TestViability()) return true;
  // Has to come before ComputeDiameters, which stores indices into the dense vertex list.
  DensifyImageContour();
  ComputeDiameters();
  if (m_bDisplayText) CalcStatistics();
  return true;
}

// Replaces the part of the contour between the vertices nearest to the two stroke ends. Of the two
// possible parts, the one with fewer vertices goes.
void GE_RECIST_Contour::MergeEditStroke() {
  const int n = GetNImageCoords();
  if (m_edit.size() < 2) return;
  if (n == 0) {
    for (const GE_Vertex& v : m_edit) AddVertex(v);
    return;
  }
  auto nearest = [this, n](const GE_Vertex& p) {
    const TI_3Vec q = TransformCoord(p, GE_COORDS_IMAGE);
    float best = 100000.0f;
    int index = 0;
    for (int i = 0; i < n; ++i) {
      const TI_3Vec d = GetImageCoords(i) - q;
      const float e = d.x * d.x + d.y * d.y + d.z * d.z;
      if (e < best) {
        best = e;
        index = i;
      }
    }
    return index;
  };
  const int e = nearest(m_edit.front());
  const int d = nearest(m_edit.back());
  const int f = d - e;
  const int half = n / 2;
  const int lo = std::min(e, d), hi = std::max(e, d);
  std::vector<GE_Vertex> stroke = m_edit;
  // Turns the stroke so that it continues in the contour's index order: from lo to hi when it
  // replaces the span between them, from hi round to lo when it replaces the rest.
  if (f > half || (f < 0 && -f <= half)) std::reverse(stroke.begin(), stroke.end());
  // With 100 vertices, a stroke from 10 to 30 replaces vertices 10 to 29. A stroke from 90 to 5
  // differs by 85, more than half, so 5 to 89 are kept and the stroke is appended to close the
  // loop.
  if (std::abs(f) <= half) {
    m_vertices.erase(m_vertices.begin() + lo, m_vertices.begin() + hi);
    m_vertices.insert(m_vertices.begin() + lo, stroke.begin(), stroke.end());
  } else {
    std::vector<GE_Vertex> kept(m_vertices.begin() + lo, m_vertices.begin() + hi);
    kept.insert(kept.end(), stroke.begin(), stroke.end());
    m_vertices.swap(kept);
  }
  Invalidate();
}

void GE_RECIST_Contour::DensifyImageContour() {
  if (m_vertices.empty()) return;
  std::vector<GE_Vertex> dense;
  // Starting from the last vertex lets the loop subdivide the closing edge too. That vertex
  // therefore stands at both ends of the result.
  dense.push_back(GE_Vertex(GetImageCoords(GetNImageCoords() - 1).Position(), GE_COORDS_IMAGE));
  for (int i = 0; i < GetNImageCoords(); ++i) {
    const TI_3Vec v = GetImageCoords(i);
    // Must be a copy, since the pushes below change the back element and may reallocate the
    // vector.
    const TI_3Vec q = dense.back();
    const float e = (v - q).Abs();
    // An infinite length is excluded because it cannot be converted to a count. An edge of length
    // 2.5 gives k = 3, so two points are inserted and the spacing drops to about 0.83.
    if (e > 1.0f && std::isfinite(e)) {
      const int k = static_cast<int>(std::ceil(e));
      for (int j = 1; j < k; ++j)
        dense.push_back(GE_Vertex(q + (v - q) * (static_cast<float>(j) / static_cast<float>(k)), GE_COORDS_IMAGE));
    }
    dense.push_back(GE_Vertex(v, GE_COORDS_IMAGE));
  }
  m_vertices.swap(dense);
}

void GE_RECIST_Contour::ComputeDiameters() {
  if (GetNImageCoords() < 3) return;
  std::vector<TI_3Vec> screen;
  // One screen point per vertex in the same order, so the returned indices also apply to the image
  // vertices.
  for (int i = 0; i < GetNImageCoords(); ++i) screen.push_back(GetScreenCoords(i));
  TI_GetMaxAndMinDiameters(&screen, m_long, m_short);
  Invalidate();
}

void GE_RECIST_Contour::PrepareAnnotations() {
  const int n = GetNImageCoords();
  auto valid = [n](const int* pair) { return pair[0] >= 0 && pair[0] < n && pair[1] >= 0 && pair[1] < n; };
  // The indices are checked against the current count, since the contour may have changed after
  // they were found.
  if (!valid(m_long) || !valid(m_short)) return;
  m_longText = LengthText(m_container, GetImageCoords(m_long[1]) - GetImageCoords(m_long[0]));
  m_shortText = LengthText(m_container, GetImageCoords(m_short[1]) - GetImageCoords(m_short[0]));
  // The text offset is defined on screen but the positions are stored in image coordinates, so it
  // is converted first.
  TI_3Vec offset = GetOffsetText();
  offset.LinearTransform(GetS2IMat());
  int anchor;
  AxisAnchor(GetScreenCoords(m_long[0]), GetScreenCoords(m_long[1]), anchor, m_longFlags);
  m_longTextPos = GE_Vertex(GetImageCoords(m_long[anchor]).Position() + offset, GE_COORDS_IMAGE);
  AxisAnchor(GetScreenCoords(m_short[0]), GetScreenCoords(m_short[1]), anchor, m_shortFlags);
  m_shortTextPos = GE_Vertex(GetImageCoords(m_short[anchor]).Position() + offset, GE_COORDS_IMAGE);
}

void GE_RECIST_Contour::CalcStatistics() {
  const TI_Raster* raster = GetRaster();
  const int n = GetNImageCoords();
  if (raster == nullptr || n == 0) return;
  // Starts beyond the raster on both sides so that the first vertex narrows the bounds.
  TI_3Vec lo(static_cast<float>(raster->width + 1), static_cast<float>(raster->height + 1), 0.0f, 0.0f);
  TI_3Vec hi(-1.0f, -1.0f, 0.0f, 0.0f);
  for (int i = 0; i < n; ++i) {
    const TI_3Vec v = GetImageCoords(i);
    lo.x = std::min(lo.x, v.x);
    lo.y = std::min(lo.y, v.y);
    hi.x = std::max(hi.x, v.x);
    hi.y = std::max(hi.y, v.y);
  }
  // Leaves room for a margin around the outline. Bounds of 10.3 and 20.7 give width 15; the origin
  // lies at 8.3, so the outline spans 2.0 to 12.4 and the flood fill can pass on every side.
  const int width = ge::Trunc(hi.x) - ge::Trunc(lo.x) + 5;
  const int height = ge::Trunc(hi.y) - ge::Trunc(lo.y) + 5;
  if (width <= 0 || height <= 0 || width > 10000 || height > 10000) return;
  TI_BitVol mask(width, height, 1);
  mask.Clear();
  const TI_3Vec origin(lo.x - 2.0f, lo.y - 2.0f, 0.0f, 0.0f);
  for (int i = 0; i < n; ++i) {
    TI_3Vec a = GetImageCoords(i) - origin, b = GetImageCoords((i + 1) % n) - origin;
    a.z = b.z = 0.0f;
    mask.DrawLine(a, b, nullptr);
  }
  // The inside and the outline: the flood fill marks the outside, its complement is the
  // inside, and the outline drawn above is added back.
  const TI_BitVol outline(mask);
  mask.Fill2D(0, 0, 0);
  mask.Negate();
  mask |= outline;
  mask.ClearBoundary(1);
  long long count = 0, pixels = 0;
  double sum = 0.0, squares = 0.0;
  // Maps mask cells back to raster pixels: for a left bound of 10.3, x0 is 8 and mask column 2 is
  // raster column 10.
  const int x0 = ge::Trunc(lo.x) - 2, y0 = ge::Trunc(lo.y) - 2;
  // Runs of set bits along the rows.
  TI_List runs;
  runs.GetBVSegments(&mask);
  const short* v = runs.GetFirst();
  for (int i = 0; i + 2 < runs.GetLen(); i += 3) {
    // Counted apart from pixels, because the area is needed even when there is no raster for
    // statistics.
    count += v[i + 2];
    if (StatisticsRaster()) pixels += CalcLineStatistics(v[i + 1] + y0, v[i] + x0, v[i + 2], &sum, &squares);
  }
  if (StatisticsRaster()) SetStatistics(pixels, sum, squares);
  m_area = static_cast<float>(count);
  if (m_container && m_container->HasPixelSize()) {
    float px, py;
    m_container->GetPixelSize(px, py);
    // 200 pixels of 0.5 by 0.5 make an area of 50. Without a pixel size the area stays a pixel
    // count.
    m_area *= px * py;
  }
}

bool GE_RECIST_Contour::Draw(FWK::IGraphics* graphics) {
  const int n = GetNImageCoords();
  if (graphics && n >= 3) {
    FWK::GPen pen = GetPen(true);
    FWK::PointList outline;
    for (int i = 0; i < n; ++i) outline.push_back(ToPoint(GetScreenCoords(i)));
    outline.push_back(outline.front());
    // The axes appear only once the first stroke is finished, since before that no diameters have
    // been computed.
    if (!m_firstStroke) {
      const int nn = n;
      auto ok = [nn](const int* pair) { return pair[0] >= 0 && pair[0] < nn && pair[1] >= 0 && pair[1] < nn; };
      if (ok(m_long) && ok(m_short)) {
        graphics->DrawSegmentsShadow(FWK::PointList{ToPoint(GetScreenCoords(m_long[0])), ToPoint(GetScreenCoords(m_long[1])),
                                                    ToPoint(GetScreenCoords(m_short[0])), ToPoint(GetScreenCoords(m_short[1]))},
                                     &pen);
        // Refreshes the texts, positions and flags used just below. Running it on each draw keeps
        // the labels at the same screen distance when the zoom changes.
        PrepareAnnotations();
        FWK::GFont font = GetTextFont(true);
        const GE_Vertex lt = TransformCoord(m_longTextPos, GE_COORDS_SCREEN);
        const GE_Vertex st = TransformCoord(m_shortTextPos, GE_COORDS_SCREEN);
        graphics->DrawTextShadow(m_longText.c_str(), ge::Round(lt.x), ge::Round(lt.y), static_cast<unsigned>(m_longFlags), &font);
        graphics->DrawTextShadow(m_shortText.c_str(), ge::Round(st.x), ge::Round(st.y), static_cast<unsigned>(m_shortFlags), &font);
        // Places the shape text midway between the two labels and below the lower one.
        DrawShapeText(graphics, TI_3Vec((lt.x + st.x) / 2.0f, std::max(lt.y, st.y), 0.0f, 0.0f) + GetOffsetText());
      }
    }
    // Set after the axes are drawn, so they keep the original pen style while the contour and a
    // pending edit stroke are dashed.
    pen.SetStyle(FWK::GPen::LONGDASH);
    if (!m_edit.empty()) {
      FWK::PointList stroke;
      for (const GE_Vertex& v : m_edit) stroke.push_back(ToPoint(TransformCoord(v, GE_COORDS_SCREEN)));
      graphics->DrawPolylineShadow(stroke, &pen);
    }
    graphics->DrawPolylineShadow(outline, &pen);
  }
  return GE_Interactive::Draw(graphics);
}
