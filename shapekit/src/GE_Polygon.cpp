/*
 * Edits and draws three vertex-based shapes: a polygon, a freehand stroke and a spline. Mouse
 * handlers convert the pointer to image coordinates and then add, insert or move a vertex, with
 * m_activeVertex naming the one being dragged. Drawing reads the same vertices back as screen
 * coordinates, so nothing on screen is cached between passes. Shutters rasterise the outline into
 * a one-slice bit plane, flood it from the corner and draw the marked runs as lines; the polygon's
 * outside mode scans pixel rows instead.
 */
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_Polygon.h>

#include <rastercore/TI_BitVol.h>
#include <rastercore/TI_List.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Spline.h>

#include "GE_Internal.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using ge::ToPoint;
using ge::Unit;

// Draws the marked runs of a one-slice bit plane, moved by (dx, dy).
void DrawRuns(FWK::IGraphics* graphics, TI_BitVol& plane, float dx, float dy, FWK::GPen* pen) {
  // The list holds triples of x, y and length. A run at x 4, y 7 of length 3, moved by (10, 20),
  // is drawn from (14, 27) to (17, 27).
  TI_List runs;
  runs.GetBVSegments(&plane);
  const short* v = runs.GetFirst();
  for (int i = 0; i + 2 < runs.GetLen(); i += 3) {
    const float x = v[i], y = v[i + 1], length = v[i + 2];
    graphics->DrawLine(ge::Trunc(x + dx), ge::Trunc(y + dy), ge::Trunc(dx + x + length), ge::Trunc(y + dy), pen);
  }
}

// Bit planes larger than this are not filled (the flood fill refuses them too).
constexpr float kMaxPlane = 10000.0f;

}  // namespace

// ---- GE_Polygon -------------------------------------------------------------------

GE_Polygon::GE_Polygon(GE_Container* container) : GE_Shape(container, 0, GE_MODE_POLYGON), m_bOpen(true) {}

GE_Polygon::~GE_Polygon() = default;

// The assignment and Copy handle only the GE_Shape part, so a field added to GE_Polygon has to be
// carried over here by hand, as m_bOpen is. The caller receives a new heap object.
GE_Base* GE_Polygon::Clone() const {
  auto* clone = new GE_Polygon(m_container);
  static_cast<GE_Shape&>(*clone) = *this;
  clone->GE_Shape::Copy(this);
  clone->m_bOpen = m_bOpen;
  return clone;
}

// Moves the active vertex only. An index outside the vertex list is ignored, so the call does
// nothing until a vertex has been chosen.
void GE_Polygon::Modify(const GE_Vertex& mouse) {
  if (m_activeVertex < 0 || m_activeVertex >= GetNImageCoords()) return;
  SetImageCoords(m_activeVertex, TransformCoord(mouse, GE_COORDS_IMAGE));
}

// A valid active vertex is moved to the click. Otherwise a new vertex is created there and made
// active, so that following Modify calls drag it.
bool GE_Polygon::LButtonDown(const GE_Vertex& mouse) {
  SetVerticesVisibility(true);
  const GE_Vertex v = TransformCoord(mouse, GE_COORDS_IMAGE);
  if (m_activeVertex < 0 || m_activeVertex >= GetNImageCoords()) {
    const int n = GetNImageCoords();
    // With no or one vertex there is no segment to measure against, so the point is appended and
    // its index is the old count.
    if (n < 2) {
      AddVertex(v);
      m_activeVertex = n;
    } else {
      int best = 0;
      float bestDistance = 3.4e38f;
      // Measures the n - 1 drawn segments but not the closing edge from last to first. The strict
      // comparison keeps the earlier segment on a tie. If segment 1 to 2 of four vertices is
      // nearest, the new vertex takes index 2 and the old 2 and 3 become 3 and 4.
      for (int i = 0; i + 1 < n; ++i) {
        const float d = v.DistanceFromFiniteLine(GetImageCoords(i), GetImageCoords(i + 1));
        if (d < bestDistance) {
          bestDistance = d;
          best = i;
        }
      }
      InsertVertex(best + 1, v);
      m_activeVertex = best + 1;
    }
  }
  SetImageCoords(m_activeVertex, v);
  return true;
}

void GE_Polygon::BuildPointList(FWK::PointList& points) const {
  points.clear();
  for (int i = 0; i < GetNImageCoords(); ++i) {
    const GE_Vertex s = GetScreenCoords(i);
    const FWK::Point p{ge::Round(s.x), ge::Round(s.y)};
    // Neighbours that round to the same pixel collapse into one point: (10.2, 5.1) and (10.4, 4.9)
    // both give (10, 5).
    if (points.empty() || points.back().x != p.x || points.back().y != p.y) points.push_back(p);
  }
  // A closed polygon repeats its first point at the end, because the polyline call joins only
  // consecutive points.
  if (!m_bOpen && GetNImageCoords() > 0) {
    const GE_Vertex s = GetScreenCoords(0);
    points.push_back(FWK::Point{ge::Round(s.x), ge::Round(s.y)});
  }
}

// A shutter replaces the outline rather than adding to it. The base Draw runs in either case, even
// with too few vertices or null graphics.
bool GE_Polygon::Draw(FWK::IGraphics* graphics) {
  if (graphics && GetNImageCoords() >= 2) {
    if (m_shutterMode != GE_SHUTTER_NONE) {
      DrawShapeShutter(graphics);
    } else {
      FWK::PointList points;
      BuildPointList(points);
      FWK::GPen pen = GetPen(true);
      graphics->DrawPolylineShadow(points, &pen);
    }
  }
  return GE_Interactive::Draw(graphics);
}

void GE_Polygon::DrawShutter(FWK::IGraphics* graphics) {
  const int n = GetNImageCoords();
  if (graphics == nullptr || n < 3) return;
  FWK::GPen pen = GetPen(true);
  std::vector<TI_3Vec> p;
  // The bounds start inverted, so the first vertex sets both of them.
  TI_3Vec lo(3.4e38f, 3.4e38f, 0.0f, 0.0f), hi(-3.4e38f, -3.4e38f, 0.0f, 0.0f);
  for (int i = 0; i < n; ++i) {
    p.push_back(GetScreenCoords(i));
    // One non-finite vertex gives up the whole shutter, since such values cannot be converted to
    // pixel indices below.
    if (!ge::IsFinite(p.back())) return;
    lo.Min(p.back());
    hi.Max(p.back());
  }
  if (m_shutterMode == GE_SHUTTER_OUTSIDE) {
    // Pixel by pixel over the image: a screen pixel is covered when its centre lies outside
    // the polygon (even-odd rule; a centre on a left edge is inside, on a right edge
    // outside), each covered run of a row as a rectangle one pixel high.
    TI_3Vec ilo, ihi;
    ImageScreenBounds(ilo, ihi);
    // Both ends are inclusive. Bounds of 10.2 and 50.0 give columns 10 to 49.
    const int X0 = static_cast<int>(std::floor(ilo.x)), X1 = static_cast<int>(std::ceil(ihi.x)) - 1;
    const int Y0 = static_cast<int>(std::floor(ilo.y)), Y1 = static_cast<int>(std::ceil(ihi.y)) - 1;
    FWK::GBrush brush(pen.GetColor(), FWK::GBrush::NORMAL);
    // Clips a span to the image columns; a span that ends before it starts draws nothing.
    auto cover = [&](int a, int b, int Y) {
      a = std::max(a, X0);
      b = std::min(b, X1);
      if (a <= b) graphics->DrawRectangle(a, Y, b, Y, &pen, &brush);
    };
    std::vector<double> xs;
    for (int Y = Y0; Y <= Y1; ++Y) {
      const double yc = Y + 0.5;
      xs.clear();
      for (int i = 0; i < n; ++i) {
        const TI_3Vec& a = p[static_cast<size_t>(i)];
        const TI_3Vec& b = p[static_cast<size_t>((i + 1) % n)];
        // The one-sided comparison counts a vertex lying exactly on the row centre for just one of
        // its sides. Crossings therefore come in pairs, level edges are skipped, and the division
        // below never meets a zero height.
        if ((a.y > yc) != (b.y > yc))
          xs.push_back(a.x + (yc - a.y) * (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y));
      }
      std::sort(xs.begin(), xs.end());
      int next = X0;  // the first pixel not yet decided
      for (size_t k = 0; k + 1 < xs.size(); k += 2) {
        // Rounds to pixels whose centre lies between the crossings. Crossings at 3.2 and 7.5 give
        // first 3 and last 6, because the centre of pixel 7 falls on the right edge and counts as
        // outside.
        const int first = static_cast<int>(std::ceil(xs[k] - 0.5));
        const int last = static_cast<int>(std::ceil(xs[k + 1] - 0.5)) - 1;
        // A sliver between two centres holds no pixel, so next stays put and the cover runs across
        // it.
        if (first > last) continue;
        cover(next, first - 1, Y);
        next = std::max(next, last + 1);
      }
      // Covers what remains to the right of the last inside span, or the full row when nothing
      // crossed it.
      cover(next, X1, Y);
    }
    return;
  }
  // The margin of two pixels keeps plane corner (0, 0) off the polygon, which the flood fill below
  // relies on as its start.
  lo -= TI_3Vec(2.0f, 2.0f, 0.0f, 0.0f);
  hi += TI_3Vec(2.0f, 2.0f, 0.0f, 0.0f);
  const float w = hi.x - lo.x, h = hi.y - lo.y;
  // Written as a negated conjunction so that NaN sizes are refused along with empty and oversized
  // ones.
  if (!(w > 0.0f && h > 0.0f && w < kMaxPlane && h < kMaxPlane)) return;
  TI_BitVol plane(ge::Trunc(w), ge::Trunc(h), 1);
  plane.Clear();
  const TI_3Vec shift(lo.x, lo.y, 0.0f, 0.0f);
  for (int i = 0; i < n; ++i) {
    TI_3Vec a = p[static_cast<size_t>(i)] - shift, b = p[static_cast<size_t>((i + 1) % n)] - shift;
    // The plane has a single slice, so both ends must lie at depth zero.
    a.z = b.z = 0.0f;
    plane.DrawLine(a, b, nullptr);
  }
  // After the fill the plane marks the outside plus the outline; negating it leaves the interior
  // without the outline. DrawRuns then adds lo back to return to screen positions.
  plane.Fill2D(0, 0, 0);
  if (m_shutterMode == GE_SHUTTER_INSIDE) plane.Negate();
  DrawRuns(graphics, plane, lo.x, lo.y, &pen);
}

// ---- GE_Freehand ------------------------------------------------------------------

GE_Freehand::GE_Freehand() : GE_Freehand(nullptr, GE_MODE_FREEHAND) {}

GE_Freehand::GE_Freehand(GE_Container* container, GE_Mode mode) : GE_Interactive(container, 0, mode), m_bClosed(true) {}

GE_Freehand::~GE_Freehand() = default;

GE_Base* GE_Freehand::Clone() const {
  auto* clone = new GE_Freehand(m_container, GE_MODE_FREEHAND);
  clone->Copy(static_cast<const GE_Interactive*>(this));
  return clone;
}

void GE_Freehand::DrawVertices(FWK::IGraphics* /*graphics*/) {}

// Each pointer position appends a vertex, so dragging grows the stroke; existing vertices are not
// moved.
void GE_Freehand::Modify(const GE_Vertex& mouse) { AddVertex(TransformCoord(mouse, GE_COORDS_IMAGE)); }

bool GE_Freehand::SetDefMode() { return true; }

bool GE_Freehand::Draw(FWK::IGraphics* graphics) {
  if (graphics && GetNImageCoords() > 2) {
    FWK::PointList points;
    for (int i = 0; i < GetNImageCoords(); ++i) {
      const GE_Vertex s = GetScreenCoords(i);
      points.push_back(FWK::Point{ge::Round(s.x), ge::Round(s.y)});
    }
    FWK::GPen pen = GetPen(true);
    graphics->DrawPolylineShadow(points, &pen);
    if (m_bClosed) {
      // The style changes only after the stroke is drawn, so just the line joining the two ends is
      // dotted.
      pen.SetStyle(FWK::GPen::DOT);
      graphics->DrawLineShadow(points.front().x, points.front().y, points.back().x, points.back().y, &pen);
    }
  }
  return GE_Interactive::Draw(graphics);
}

// ---- GE_Spline --------------------------------------------------------------------

GE_Spline::GE_Spline(GE_Container* container) : GE_Shape(container, 0, GE_MODE_SPLINE), m_parallel(nullptr), m_bClosed(false) {
  // On an empty spline index 0 is still out of range, so a first LButtonDown falls through to the
  // branch that adds a vertex. Once Init has added one, the index is valid and a click moves that
  // vertex.
  m_activeVertex = 0;
}

GE_Spline::~GE_Spline() = default;

GE_Base* GE_Spline::Clone() const {
  auto* clone = new GE_Spline(m_container);
  static_cast<GE_Shape&>(*clone) = *this;
  clone->GE_Shape::Copy(this);
  // The pointer is copied, not the width behind it, so both splines follow the same value.
  clone->m_parallel = m_parallel;
  clone->m_bClosed = m_bClosed;
  return clone;
}

bool GE_Spline::IsResettable() const { return false; }
bool GE_Spline::TestViability() { return true; }
void GE_Spline::Init(GE_Vertex& v) { AddVertex(TransformCoord(v, GE_COORDS_IMAGE)); }

// Rebuilds the curve from the image vertices; Update has to follow the last AddVertex.
void GE_Spline::GetSpline(TI_Spline& spline) const {
  spline.Reset();
  for (int i = 0; i < GetNImageCoords(); ++i) {
    const GE_Vertex p = GetImageCoords(i);
    spline.AddVertex(p.x, p.y, p.z);
  }
  spline.Update();
  spline.Invalidate();
}

// Replaces every vertex with those of the given curve. m_activeVertex keeps its value, and the
// range check in Modify covers the case where it no longer fits.
void GE_Spline::SetSpline(TI_Spline& spline) {
  m_vertices.clear();
  for (int i = 0; i < spline.GetNVertices(); ++i) {
    const float* v = spline.GetVertex(i);
    AddVertex(GE_Vertex(TI_3Vec(v[0], v[1], v[2], 0.0f), GE_COORDS_IMAGE));
  }
  Invalidate();
}

void GE_Spline::Modify(const GE_Vertex& mouse) {
  const int k = m_activeVertex;
  if (k < 0 || k >= GetNImageCoords()) return;
  const GE_Vertex m = TransformCoord(mouse, GE_COORDS_IMAGE);
  const bool ctrl = ge::CtrlHeld(m_container);
  if (ctrl) {
    // The shift is taken once, before the loop moves vertex k itself. Dragging a vertex from (10,
    // 10) to (13, 9) shifts the whole spline by (3, -1).
    const TI_3Vec d = m - GetImageCoords(k);
    for (int i = 0; i < GetNImageCoords(); ++i) SetImageCoords(i, GetImageCoords(i) + d);
  } else {
    SetImageCoords(k, m);
  }
}

bool GE_Spline::LButtonDown(const GE_Vertex& mouse) {
  const GE_Vertex m = TransformCoord(mouse, GE_COORDS_IMAGE);
  const int n = GetNImageCoords();
  if (m_activeVertex >= 0 && m_activeVertex < n) {
    Modify(m);
    return true;
  }
  if (n == 1) {
    AddVertex(m);
    m_activeVertex = 1;
    return true;
  }
  if (n == 0) {
    AddVertex(m);
    m_activeVertex = 0;
    return true;
  }
  TI_Spline spline;
  GetSpline(spline);
  const TI_3Vec p = spline.GetNearestPoint(&m, nullptr);
  const int segment = spline.GetCurVertex();
  const TI_3Vec dp = p - m, d0 = GetImageCoords(0) - m, dl = GetImageCoords(n - 1) - m;
  // These are squared distances from the click to the curve, the first vertex and the last vertex.
  // A click 10 from the curve and 11 from the last vertex gives 100 against 0.8 * 121 = 96.8 and
  // extends the end; at 12 the limit is 115.2 and it does not. The last vertex is tested first and
  // wins if both ends qualify.
  const float D = dp * dp, D0 = d0 * d0, DL = dl * dl;
  const bool ctrl = ge::CtrlHeld(m_container);
  if (ctrl) {
    // Modify checks the control key again, so the whole spline moves until its nearest vertex
    // meets the click.
    m_activeVertex = spline.GetNearestVertex(&m);
    Modify(m);
  } else if (D > 0.8f * DL) {
    AddVertex(m);
    m_activeVertex = n;
  } else if (D > 0.8f * D0) {
    InsertVertex(0, m);
    m_activeVertex = 0;
  } else {
    // The clamp keeps the insert position within 1 to n: for four vertices, segment -1 gives 1 and
    // segment 7 gives 4.
    const int at = std::min(std::max(segment, 0), n - 1) + 1;
    InsertVertex(at, m);
    m_activeVertex = at;
  }
  return true;
}

// When the base test leaves the vertices hidden, the straight lines between them are tried as
// well, not the curve itself. The result says whether visibility changed, not what it now is.
bool GE_Spline::TestVertexVisibility(GE_Vertex& mouse) {
  const bool before = m_bVerticesVisible;
  GE_Interactive::TestVertexVisibility(mouse);
  if (!m_bVerticesVisible) {
    const GE_Vertex m = TransformCoord(mouse, GE_COORDS_IMAGE);
    const float r = GetAppearanceDistance() * GetZoom();
    for (int i = 0; i + 1 < GetNImageCoords(); ++i)
      if (m.DistanceFromFiniteLine(GetImageCoords(i), GetImageCoords(i + 1)) < r) m_bVerticesVisible = true;
  }
  return m_bVerticesVisible != before;
}

bool GE_Spline::Draw(FWK::IGraphics* graphics) {
  if (GetNImageCoords() < 2) return true;
  if (graphics) {
    // The curve is built from screen positions, so its length and the sampling in DrawSpline are
    // in screen pixels.
    TI_Spline screen;
    for (int i = 0; i < GetNImageCoords(); ++i) {
      const GE_Vertex s = GetScreenCoords(i);
      screen.AddVertex(s.x, s.y, 0.0f);
    }
    screen.SetClosed(m_bClosed);
    screen.Update();
    DrawSpline(graphics, screen, nullptr);
    if (m_parallel && *m_parallel > 0.001f) {
      // DrawSpline reads m_bDashed, so the flag is switched on for the two side lines and then
      // restored. A width of 10 puts them at +5 and -5.
      const bool dashed = m_bDashed;
      m_bDashed = true;
      const float plus = *m_parallel / 2.0f, minus = -*m_parallel / 2.0f;
      DrawSpline(graphics, screen, &plus);
      DrawSpline(graphics, screen, &minus);
      m_bDashed = dashed;
    }
  }
  return GE_Interactive::Draw(graphics);
}

void GE_Spline::DrawSpline(FWK::IGraphics* graphics, TI_Spline& screen, const float* offset) {
  const int n = GetNImageCoords();
  FWK::GPen pen = GetPen(true);
  if (m_bDashed) pen.SetStyle(FWK::GPen::LONGDASH);
  const float zoom = m_container ? m_container->GetI2SZoom() : 1.0f;
  // Converts the offset to screen units by dividing by the zoom: 5 at zoom 0.5 becomes 10. A zoom
  // of zero or less disables the shift.
  const float d = offset && zoom > 0.0f ? *offset / zoom : 0.0f;
  TI_3Vec start = GetScreenCoords(0);
  if (offset) start += Unit(screen.GetTangent(0.0f).XYNormal()) * d;
  float c = static_cast<float>(n) * 50.0f;
  const float length = screen.GetLength();
  // Takes 50 steps per vertex, but no more than one per three pixels. Four vertices on a curve 300
  // long ask for 200 steps and get 100; a curve shorter than 3 gets none, leaving only the start
  // point.
  if (c > length / 3.0f) c = length / 3.0f;
  const int k = ge::Trunc(c);
  const float step = k > 0 ? 1.0f / static_cast<float>(k) : 0.0f;
  // The shutter plane covers the view, one slice.
  std::unique_ptr<TI_BitVol> plane;
  const TI_Raster* out = m_container && m_container->GetManager() ? m_container->GetManager()->GetOutRaster() : nullptr;
  if (m_shutterMode != GE_SHUTTER_NONE && out && out->width > 0 && out->height > 0 && out->width < kMaxPlane &&
      out->height < kMaxPlane) {
    plane = std::make_unique<TI_BitVol>(out->width, out->height, 1);
    plane->Clear();
  }
  FWK::PointList points;
  points.push_back(FWK::Point{ge::Round(start.x), ge::Round(start.y)});
  TI_3Vec previous = start;
  float u = 0.0f;
  for (int i = 0; i < k; ++i) {
    u += step;
    const bool last = i == k - 1;
    // The last sample uses the end vertex itself, since adding step repeatedly gathers rounding
    // error and could miss it.
    TI_3Vec p = last ? static_cast<TI_3Vec>(GetScreenCoords(n - 1)) : screen.GetValue(u);
    if (offset) p += Unit(screen.GetTangent(last ? 1.0f : u).XYNormal()) * d;
    points.push_back(FWK::Point{ge::Round(p.x), ge::Round(p.y)});
    if (plane && ge::IsFinite(previous) && ge::IsFinite(p))
      plane->DrawLine(TI_3Vec(previous.x, previous.y, 0.0f, 0.0f), TI_3Vec(p.x, p.y, 0.0f, 0.0f), nullptr);
    previous = p;
  }
  graphics->DrawPolylineShadow(points, &pen);
  if (plane) {
    const TI_3Vec a = GetScreenCoords(0), b = GetScreenCoords(n - 1);
    // Joins the two ends with a straight line so the flood fill cannot leak through the opening.
    if (ge::IsFinite(a) && ge::IsFinite(b)) plane->DrawLine(TI_3Vec(a.x, a.y, 0, 0), TI_3Vec(b.x, b.y, 0, 0), nullptr);
    plane->Fill2D(0, 0, 0);
    if (m_shutterMode == GE_SHUTTER_INSIDE) plane->Negate();
    DrawRuns(graphics, *plane, 0.0f, 0.0f, &pen);
  }
}
