/*
 * Implements the ellipse, circle, three-point circle and rectangle: dragging, drawing, shutters,
 * area and pixel statistics. An ellipse is held twice, as radius, ratio and angle and as vertices,
 * with the centre in vertex 0, the axis ends in 3 and 2 and the corner between them in 1; Modify
 * updates both forms together. A circle reuses the ellipse code with a centre and a rim vertex,
 * and a three-point circle turns into that form once its third point is set. A rectangle keeps its
 * corners in order in vertices 0 to 3 and its centre in 4. Modify works in image space and ends by
 * refreshing the statistics.
 */
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Ellipse.h>
#include <shapekit/GE_Manager.h>

#include <rastercore/TI_Geometry.h>
#include <rastercore/TI_Raster.h>

#include "GE_Internal.h"

#include <algorithm>
#include <cmath>

namespace {

FWK::Point ToPoint(float x, float y) { return FWK::Point{ge::Round(x), ge::Round(y)}; }

}  // namespace

// ---- GE_Ellipse -------------------------------------------------------------------

GE_Ellipse::GE_Ellipse() : GE_Ellipse(nullptr, 4, GE_MODE_ELLIPSE) {}

GE_Ellipse::GE_Ellipse(GE_Container* container, int vertexCount, GE_Mode type)
    : GE_Shape(container, vertexCount, type), m_radius(0.0f), m_ratio(1.0f), m_angle(0.0f) {
  // Vertex 1 is active from the start, so a first drag sizes the shape instead of moving its
  // centre.
  m_activeVertex = 1;
  SetWysiwygSupported(true);
}

GE_Ellipse& GE_Ellipse::operator=(const GE_Ellipse& other) {
  if (this == &other) return *this;
  GE_Shape::operator=(other);
  CopyEllipseFields(other);
  return *this;
}

GE_Ellipse::~GE_Ellipse() = default;

void GE_Ellipse::CopyEllipseFields(const GE_Ellipse& other) {
  m_radius = other.m_radius;
  m_ratio = other.m_ratio;
  m_angle = other.m_angle;
}

void GE_Ellipse::Copy(const GE_Ellipse* other) {
  if (other == nullptr || other == this) return;
  GE_Interactive::Copy(static_cast<const GE_Interactive*>(other));
  CopyEllipseFields(*other);
}

// The GE_Shape assignment carries over the shape part, which Copy does not handle, as that one
// covers the GE_Interactive part and the three ellipse fields.
GE_Base* GE_Ellipse::Clone() const {
  auto* clone = new GE_Ellipse(m_container, 4, GE_MODE_ELLIPSE);
  static_cast<GE_Shape&>(*clone) = *this;
  clone->CopyEllipseFields(*this);
  clone->Copy(this);
  return clone;
}

void GE_Ellipse::SetRadius(float radius) { m_radius = radius; }

// Gives the two half axes as screen vectors from the centre, so rotation and zoom of the view are
// already included.
void GE_Ellipse::ComputeScreenAxes(TI_3Vec& axis1, TI_3Vec& axis2) const {
  const GE_Vertex c = GetScreenCoords(0);
  axis1 = GetScreenCoords(3) - c;
  axis2 = GetScreenCoords(2) - c;
}

// p1 and p2 are opposite ends of one axis, so their midpoint is the centre. Vertex 1 completes the
// parallelogram of centre, p2 and p4: with centre (0, 0), p2 (0, -3) and p4 (4, 0) it lies at (4,
// -3).
void GE_Ellipse::SetParams(TI_3Vec p1, TI_3Vec p2, TI_3Vec /*p3*/, TI_3Vec p4) {
  const TI_3Vec c = (p1 + p2) * 0.5f;
  SetImageCoords(0, c);
  SetImageCoords(1, p2 + (p4 - c));
  SetImageCoords(2, p2);
  SetImageCoords(3, p4);
}

// All outer vertices start at the same point, right of the centre by the radius. The loop limit
// also lets shapes with fewer than four vertices, such as a circle, use this.
void GE_Ellipse::Init(GE_Vertex& v, float radius) {
  m_radius = radius;
  SetVertex(0, v);
  for (int i = 1; i < std::min(GetNImageCoords(), 4); ++i) {
    GE_Vertex moved = v;
    moved.Position() = v.Position() + TI_3Vec(radius, 0.0f, 0.0f, 0.0f);
    SetVertex(i, moved);
  }
}

// Rebuilds the vertices from centre, radius, ratio and angle. The second axis points along (sin,
// -cos), at right angles to the first; Modify and TestVertexVisibility use the same direction and
// must agree with it.
void GE_Ellipse::PlaceAxisVertices() {
  if (GetNImageCoords() < 4) return;
  const TI_3Vec c = GetImageCoords(0);
  const float cs = std::cos(m_angle);
  const float sn = std::sin(m_angle);
  const TI_3Vec v3 = c + TI_3Vec(m_radius * cs, m_radius * sn, 0.0f, 0.0f);
  const float b = m_radius * m_ratio;
  const TI_3Vec v2 = c + TI_3Vec(b * sn, -b * cs, 0.0f, 0.0f);
  SetImageCoords(3, v3);
  SetImageCoords(2, v2);
  SetImageCoords(1, v2 + v3 - c);
}

void GE_Ellipse::Modify(const GE_Vertex& mouse) {
  const int k = m_activeVertex;
  if (k < 0 || k > 3 || k >= GetNImageCoords()) return;
  const GE_Vertex m = TransformCoord(mouse, GE_COORDS_IMAGE);
  // The dragged vertex is first put under the mouse; the cases below then read it back and, for
  // the axis ends, pull it onto its axis.
  SetImageCoords(k, m);
  const TI_3Vec c = GetImageCoords(0);
  const float cs = std::cos(m_angle);
  const float sn = std::sin(m_angle);
  switch (k) {
    case 0:
      PlaceAxisVertices();
      break;
    // Dragging the corner turns and scales the ellipse at a fixed ratio. The corner lies
    // atan(ratio) away from the first axis, and its distance is radius / cos(tilt). With ratio
    // 0.75 and the corner at (4, -3) from the centre, the angle comes out as 0 and the radius as 5
    // * 0.8 = 4.
    case 1: {
      const TI_3Vec d = GetImageCoords(1) - c;
      const float tilt = std::atan2(m_ratio, 1.0f);
      m_angle = std::atan2(d.y, d.x) + tilt;
      SetRadius(TI_3Vec(d.x, d.y, 0.0f, 0.0f).Abs() * std::cos(tilt));
      const float ca = std::cos(m_angle);
      const float sa = std::sin(m_angle);
      const float b = m_radius * m_ratio;
      SetImageCoords(3, c + TI_3Vec(m_radius * ca, m_radius * sa, 0.0f, 0.0f));
      SetImageCoords(2, c + TI_3Vec(b * sa, -b * ca, 0.0f, 0.0f));
      break;
    }
    // Dragging the end of the second axis changes the ratio alone. With angle 0, radius 10 and the
    // mouse at (3, -5) from the centre, b is 5, the ratio 0.5, and the vertex is set to (0, -5). A
    // zero radius keeps the old ratio, avoiding a division by zero.
    case 2: {
      const TI_3Vec d = GetImageCoords(2) - c;
      const float b = sn * d.x - cs * d.y;
      if (m_radius != 0.0f) m_ratio = b / m_radius;
      SetImageCoords(2, c + TI_3Vec(b * sn, -b * cs, 0.0f, 0.0f));
      SetImageCoords(1, GetImageCoords(2) + GetImageCoords(3) - c);
      break;
    }
    case 3: {
      const TI_3Vec d = GetImageCoords(3) - c;
      // The second half axis must be read before SetRadius changes m_radius. It stays the same
      // length, so the ratio is recomputed: radius 10 with ratio 0.5 dragged to 20 gives 5 / 20 =
      // 0.25.
      const float b = m_radius * m_ratio;
      const float a = cs * d.x + sn * d.y;
      SetRadius(a);
      if (a != 0.0f) m_ratio = b / a;
      SetImageCoords(3, c + TI_3Vec(a * cs, a * sn, 0.0f, 0.0f));
      SetImageCoords(1, GetImageCoords(2) + GetImageCoords(3) - c);
      break;
    }
  }
  CalcStatistics();
}

// Finds for each raster row the two crossings with the ellipse and sums the pixels between them.
// An ellipse with a zero axis reports zero pixels.
void GE_Ellipse::CalcStatistics() {
  if (!m_bCalcImageStatistics) return;
  const TI_Raster* raster = StatisticsRaster();
  if (raster == nullptr) return;
  const TI_3Vec c = GetImageCoords(0);
  const double A = m_radius;
  const double B = static_cast<double>(m_radius) * m_ratio;
  long long n = 0;
  double sum = 0.0, squares = 0.0;
  if (A != 0.0 && B != 0.0 && ge::IsFinite(c)) {
    const double cs = std::cos(m_angle), sn = std::sin(m_angle);
    // (X cs + dy sn)^2 / A^2 + (-X sn + dy cs)^2 / B^2 = 1, solved for X = x - C.x.
    const double qa = cs * cs / (A * A) + sn * sn / (B * B);
    // The parts of the quadratic that do not depend on the row are computed once; each row
    // multiplies them by dy or dy squared.
    const double qb1 = 2.0 * cs * sn * (1.0 / (A * A) - 1.0 / (B * B));
    const double qc1 = sn * sn / (A * A) + cs * cs / (B * B);
    for (int i = 0; i < raster->height; ++i) {
      const double dy = i - static_cast<double>(c.y);
      const double qb = qb1 * dy;
      const double qc = qc1 * dy * dy - 1.0;
      const double disc = qb * qb - 4.0 * qa * qc;
      // Written as a negation so that a NaN is skipped along with rows that miss or just touch the
      // ellipse.
      if (!(disc > 0.0)) continue;
      const double root = std::sqrt(disc);
      const double x1 = c.x + (-qb - root) / (2.0 * qa);
      const double x2 = c.x + (-qb + root) / (2.0 * qa);
      // The start is included and the end is not, both rounded to the nearest pixel edge and cut
      // to the raster: crossings at 2.3 and 6.8 give pixels 2 to 6.
      const int s = std::max(ge::Trunc(x1 + 0.5), 0);
      const int e = std::min(ge::Trunc(x2 + 0.5), raster->width);
      if (e > s) n += CalcLineStatistics(i, s, e - s, &sum, &squares);
    }
  }
  SetStatistics(n, sum, squares);
}

// Measures the mouse offset along both axes of the ellipse and shows the handles inside the turned
// bounding box plus a margin of 20 image units. The absolute values are needed because a drag
// across the centre can make the radius or ratio negative.
bool GE_Ellipse::TestVertexVisibility(GE_Vertex& mouse) {
  const bool before = m_bVerticesVisible;
  const GE_Vertex m = TransformCoord(mouse, GE_COORDS_IMAGE);
  const TI_3Vec d = m - GetImageCoords(0);
  const float cs = std::cos(m_angle), sn = std::sin(m_angle);
  const float p = d.y * sn + d.x * cs;
  const float q = sn * d.x - cs * d.y;
  m_bVerticesVisible = std::fabs(p) < std::fabs(m_radius) + 20.0f && std::fabs(q) < std::fabs(m_radius * m_ratio) + 20.0f;
  return m_bVerticesVisible != before;
}

// Uses pi times both half axes. Radius 10 and ratio 0.5 give about 157.08 pixels, or 39.27 with a
// pixel size of 0.5 by 0.5.
float GE_Ellipse::GetArea() const {
  float area = std::fabs(m_radius * m_radius * m_ratio * 3.14159f);
  if (m_container && m_container->HasPixelSize()) {
    float px, py;
    m_container->GetPixelSize(px, py);
    area *= px * py;
  }
  return area;
}

bool GE_Ellipse::Draw(FWK::IGraphics* graphics) {
  if (graphics) {
    if (m_shutterMode != GE_SHUTTER_NONE) {
      DrawShapeShutter(graphics);
    } else {
      const GE_Vertex c = GetScreenCoords(0);
      TI_3Vec u, w;
      ComputeScreenAxes(u, w);
      FWK::GPen pen = GetPen(true);
      FWK::PointList outline;
      // Sample 100 falls back on sample 0, which closes the outline.
      for (int k = 0; k <= 100; ++k) {
        const float t = static_cast<float>(k) * 0.01f * 2.0f * 3.14159f;
        const float ct = std::cos(t), st = std::sin(t);
        outline.push_back(ToPoint(c.x + ct * u.x + st * w.x, c.y + ct * u.y + st * w.y));
      }
      graphics->DrawPolylineShadow(outline, &pen);
      if (m_bDisplayText) {
        // This parameter gives the outline point with the largest screen y, so the text sits 5
        // pixels beyond it at any rotation.
        const float t = std::atan2(w.y, u.y);
        const TI_3Vec p = c + u * std::cos(t) + w * std::sin(t);
        DrawShapeText(graphics, p + TI_3Vec(0.0f, 5.0f, 0.0f, 0.0f));
      }
    }
  }
  return GE_Interactive::Draw(graphics);
}

void GE_Ellipse::DrawShutter(FWK::IGraphics* graphics) {
  if (graphics == nullptr) return;
  TI_3Vec lo, hi;
  ImageScreenBounds(lo, hi);
  const GE_Vertex c = GetScreenCoords(0);
  TI_3Vec u, w;
  ComputeScreenAxes(u, w);
  // The same parameter as for the text in Draw gives the extreme row, and h is then half the
  // height of the turned ellipse on screen.
  const float t = std::atan2(w.y, u.y);
  const float h = std::fabs((u * std::cos(t) + w * std::sin(t)).y);
  const float top = c.y - h;
  const float bottom = c.y + h;
  // The rows below are solved with a division by A.y, so A has to be the axis with the larger
  // vertical part. It is 0 only if both axes are horizontal.
  const bool uFirst = std::fabs(u.y) >= std::fabs(w.y);
  const TI_3Vec A = uFirst ? u : w;
  const TI_3Vec B = uFirst ? w : u;
  unsigned int brushColour = 0, penColour = 0;
  if (!m_bShutterBlack) {
    brushColour = GetColor();
    penColour = GetPen(true).GetColor();
  }
  FWK::GBrush brush(brushColour, FWK::GBrush::NORMAL);
  FWK::GPen pen(FWK::GPen::SOLID, 1, penColour);
  if (m_shutterMode == GE_SHUTTER_OUTSIDE) {
    // Pixel by pixel: a screen pixel is covered when its centre lies outside the ellipse
    // (a pixel whose centre lies on it stays open), each covered run of a row as a
    // rectangle one pixel high.
    const int X0 = static_cast<int>(std::floor(lo.x)), X1 = static_cast<int>(std::ceil(hi.x)) - 1;
    // The upper bounds are turned into the last pixel that is covered: a high edge of 480 gives
    // row 479.
    const int Y0 = static_cast<int>(std::floor(lo.y)), Y1 = static_cast<int>(std::ceil(hi.y)) - 1;
    // Cuts a run to the image area and drops empty ones, so callers may pass runs that end before
    // they begin.
    auto cover = [&](int a, int b, int Y) {
      a = std::max(a, X0);
      b = std::min(b, X1);
      if (a <= b) graphics->DrawRectangle(a, Y, b, Y, &pen, &brush);
    };
    const double ay = A.y, ax = A.x, by = B.y, bx = B.x;
    const double qa = ay * ay + by * by;
    for (int Y = Y0; Y <= Y1; ++Y) {
      const double dy = Y + 0.5 - c.y;
      // Each row solves dy = ct * A.y + sv * B.y together with ct * ct + sv * sv = 1, which is a
      // quadratic in sv. A negative value means the row misses the ellipse and is covered in full.
      const double disc = 4.0 * dy * dy * by * by - 4.0 * qa * (dy * dy - ay * ay);
      if (ay == 0.0 || !(disc >= 0.0)) {
        cover(X0, X1, Y);
        continue;
      }
      const double root = std::sqrt(disc);
      double xs[2];
      for (int r = 0; r < 2; ++r) {
        const double sv = (2.0 * dy * by + (r == 0 ? -root : root)) / (2.0 * qa);
        const double ct = (dy - sv * by) / ay;
        xs[r] = c.x + ct * ax + sv * bx;
      }
      // Tests pixel centres, which lie at X + 0.5. Crossings at 2.5 and 6.2 give 2 and 5 as the
      // first and last open pixel. The 1e-9 keeps a centre exactly on the outline open in spite of
      // rounding.
      const int first = static_cast<int>(std::ceil(std::min(xs[0], xs[1]) - 0.5 - 1e-9));
      const int last = static_cast<int>(std::floor(std::max(xs[0], xs[1]) - 0.5 + 1e-9));
      // The outline passes between two neighbouring centres: crossings at 3.6 and 4.4 give first 4
      // and last 3, so no pixel of the row is open.
      if (first > last) {
        cover(X0, X1, Y);
        continue;
      }
      cover(X0, first - 1, Y);
      cover(last + 1, X1, Y);
    }
    return;
  }
  FWK::PointList segments;
  // A flat ellipse (no vertical extent of its longer axis) has no rows to paint.
  if (A.y != 0.0f && std::isfinite(top) && std::isfinite(bottom)) {
    const float qa = A.y * A.y + B.y * B.y;
    for (float y = top; y <= bottom; y += 1.0f) {
      const float dy = y - c.y;
      // Rounding can make this slightly negative at the top and bottom rows, and the square root
      // would then be NaN; the absolute value prevents that.
      const float disc = std::fabs(4.0f * dy * dy * B.y * B.y - 4.0f * qa * (dy * dy - A.y * A.y));
      const float root = std::sqrt(disc);
      float xs[2];
      for (int r = 0; r < 2; ++r) {
        const float s = (2.0f * dy * B.y + (r == 0 ? -root : root)) / (2.0f * qa);
        const float ct = (dy - s * B.y) / A.y;
        xs[r] = c.x + ct * A.x + s * B.x;
      }
      const float x1 = std::min(xs[0], xs[1]);
      const float x2 = std::max(xs[0], xs[1]);
      const int Y = ge::Round(y);
      if (m_shutterMode == GE_SHUTTER_OUTSIDE) {
        segments.push_back(FWK::Point{ge::Round(lo.x), Y});
        segments.push_back(FWK::Point{ge::Round(x1), Y});
        segments.push_back(FWK::Point{ge::Round(x2), Y});
        segments.push_back(FWK::Point{ge::Round(hi.x), Y});
      } else if (m_shutterMode == GE_SHUTTER_INSIDE) {
        // Points go in as pairs, each pair being the two ends of one horizontal line.
        segments.push_back(FWK::Point{ge::Round(x1), Y});
        segments.push_back(FWK::Point{ge::Round(x2), Y});
      }
    }
  }
  graphics->DrawSegments(segments, &pen);
}

// ---- GE_Circle --------------------------------------------------------------------

GE_Circle::GE_Circle() : GE_Circle(nullptr, 2, GE_MODE_CIRCLE) {}

GE_Circle::GE_Circle(GE_Container* container, int vertexCount, GE_Mode type) : GE_Ellipse(container, vertexCount, type) {}

GE_Circle::~GE_Circle() = default;

GE_Base* GE_Circle::Clone() const {
  auto* clone = new GE_Circle(m_container, 2, GE_MODE_CIRCLE);
  static_cast<GE_Shape&>(*clone) = *this;
  clone->CopyEllipseFields(*this);
  clone->Copy(static_cast<const GE_Ellipse*>(this));
  return clone;
}

// The radius is the screen distance from centre to rim, and the axes follow the screen, so the two
// vertices of a circle are enough and it stays round in a rotated view.
void GE_Circle::ComputeScreenAxes(TI_3Vec& axis1, TI_3Vec& axis2) const {
  const float r = (GetScreenCoords(0) - GetScreenCoords(1)).Abs();
  axis1 = TI_3Vec(r, 0.0f, 0.0f, 0.0f);
  axis2 = TI_3Vec(0.0f, r, 0.0f, 0.0f);
}

// Also moves the rim vertex so that it lies to the right of the centre as seen on screen, even in
// a rotated or mirrored view.
void GE_Circle::SetRadius(float radius) {
  m_radius = radius;
  if (GetNImageCoords() < 2) return;
  const GE_Vertex centre = GetVertex(0);
  GE_Vertex rim = centre;
  const GE_Vertex screen = TransformCoord(centre, GE_COORDS_SCREEN);
  TI_3Vec direction(1.0f, 0.0f, 0.0f, 0.0f);
  if (screen.GetCoordsMode() != GE_COORDS_UNDEFINED) {
    GE_Vertex right = screen;
    right.x += 1.0f;
    // Maps a step of one screen pixel to the right back into the centre's own coordinates.
    // Normalising removes the zoom: a step of (0, 0.5, 0) becomes (0, 1, 0), and the rim ends up
    // exactly one radius away. If that fails, the +x direction stays in use.
    const TI_3Vec d = TransformCoord(right, centre.GetCoordsMode()) - centre.Position();
    const float length = TI_3Vec(d.x, d.y, d.z, 0.0f).Abs();
    if (length > 0.0f && std::isfinite(length)) direction = TI_3Vec(d.x / length, d.y / length, d.z / length, 0.0f);
  }
  rim.Position() = centre.Position() + direction * radius;
  SetVertex(1, rim);
}

// Unlike SetRadius, this places the rim along +x of the centre's own coordinates without regard to
// the view.
void GE_Circle::SetParams(GE_Vertex centre, float radius) {
  SetVertex(0, centre);
  m_radius = radius;
  if (GetNImageCoords() >= 2) {
    GE_Vertex rim = centre;
    rim.Position() = centre.Position() + TI_3Vec(radius, 0.0f, 0.0f, 0.0f);
    SetVertex(1, rim);
  }
}

void GE_Circle::Modify(const GE_Vertex& mouse) {
  const GE_Vertex m = TransformCoord(mouse, GE_COORDS_IMAGE);
  if (m_activeVertex == 0) {
    // The shift is taken before vertex 0 is overwritten; moving the rim by the same amount keeps
    // the radius.
    const TI_3Vec shift = m - GetImageCoords(0);
    const TI_3Vec rim = GetImageCoords(1);
    SetImageCoords(0, m);
    SetImageCoords(1, rim + shift);
  } else if (m_activeVertex == 1) {
    m_radius = (m - GetImageCoords(0)).Abs();
    SetImageCoords(1, m);
  } else {
    return;
  }
  CalcStatistics();
}

// ---- GE_3PointCircle --------------------------------------------------------------

GE_3PointCircle::GE_3PointCircle() : GE_3PointCircle(nullptr, 3, GE_MODE_3POINTCIRCLE) {}

GE_3PointCircle::GE_3PointCircle(GE_Container* container, int vertexCount, GE_Mode type)
    : GE_Circle(container, vertexCount, type), m_pointsLeft(3) {
  m_bVerticesVisible = true;
}

GE_3PointCircle::~GE_3PointCircle() = default;

void GE_3PointCircle::Init(GE_Vertex& v) {
  m_activeVertex = 0;
  // Every point starts at the press, so that no handle shows at the image origin.
  const GE_Vertex image = TransformCoord(v, GE_COORDS_IMAGE);
  for (int i = 0; i < GetNImageCoords(); ++i) SetImageCoords(i, image);
}

// While points are still being set, a drag just moves the current one; afterwards the shape
// behaves as a plain circle.
void GE_3PointCircle::Modify(const GE_Vertex& mouse) {
  if (m_pointsLeft == 0) {
    GE_Circle::Modify(mouse);
    return;
  }
  if (m_activeVertex >= 0 && m_activeVertex < GetNImageCoords())
    SetImageCoords(m_activeVertex, TransformCoord(mouse, GE_COORDS_IMAGE));
}

// Each call finishes one point. The calls with 3 and 2 points left activate vertices 1 and 2 and
// return false; the call with 1 left computes the circle, hides the handles, releases the special
// element and returns true. Later calls return true at once.
bool GE_3PointCircle::SetDefMode() {
  if (m_pointsLeft == 0) return true;
  const int old = m_pointsLeft;
  --m_pointsLeft;
  m_activeVertex = 4 - old;
  if (old > 1) return false;
  ComputeCircle();
  SetVerticesVisibility(false);
  ge::ReleaseSpecialElement(m_container);
  return true;
}

// The centre is where the perpendicular bisectors of two chords from p0 meet. For (0, 0), (4, 0)
// and (0, 2) these are x = 2 and y = 1, so the centre is (2, 1) and the radius about 2.24.
void GE_3PointCircle::ComputeCircle() {
  if (GetNImageCoords() < 3) return;
  const TI_3Vec p0 = GetImageCoords(0);
  const TI_3Vec p1 = GetImageCoords(1);
  const TI_3Vec p2 = GetImageCoords(2);
  const TI_3Vec points[2] = {(p1 + p0) * 0.5f, (p2 + p0) * 0.5f};
  const TI_3Vec directions[2] = {(p1 - p0).XYNormal(), (p2 - p0).XYNormal()};
  TI_3Vec out[2];
  TI_DistanceBetween2Lines(points, directions, out);
  const TI_3Vec m = out[0];
  m_radius = (p0 - m).Abs();
  // From here on the shape has the centre and rim layout that GE_Circle expects, so the three
  // points must have been read before.
  m_vertices.resize(2);
  SetImageCoords(0, m);
  SetImageCoords(1, m + TI_3Vec(m_radius, 0.0f, 0.0f, 0.0f));
  // SetDefMode left the active vertex at 3, which no longer exists after the resize.
  m_activeVertex = 1;
  CalcStatistics();
}

// Points on or near one line give a huge or undefined radius, which is refused here. While points
// are missing there is no circle to judge yet.
bool GE_3PointCircle::TestViability() {
  if (m_pointsLeft > 0) return true;
  return std::isfinite(m_radius) && m_radius <= kMaxRadius && ge::IsFinite(GetImageCoords(0));
}

// Until the circle is computed the vertices are loose points, so the ellipse outline is left out.
// Afterwards a filled dot marks the centre.
bool GE_3PointCircle::Draw(FWK::IGraphics* graphics) {
  if (m_pointsLeft > 0) return GE_Interactive::Draw(graphics);
  if (graphics) {
    const GE_Vertex c = GetScreenCoords(0);
    FWK::GPen pen = GetPen(true);
    pen.SetColor(0);
    FWK::GBrush brush = GetBrush();
    brush.SetColor(GetColor());
    if (ge::IsFinite(c)) graphics->DrawCircle(ge::Round(c.x), ge::Round(c.y), 5, &pen, &brush);
  }
  return GE_Ellipse::Draw(graphics);
}

// ---- GE_Rectangle -----------------------------------------------------------------

GE_Rectangle::GE_Rectangle() : GE_Rectangle(nullptr) {}

GE_Rectangle::GE_Rectangle(GE_Container* container) : GE_Shape(container, 5, GE_MODE_RECTANGLE) { SetWysiwygSupported(true); }

GE_Rectangle::~GE_Rectangle() = default;

GE_Base* GE_Rectangle::Clone() const {
  auto* clone = new GE_Rectangle(m_container);
  static_cast<GE_Shape&>(*clone) = *this;
  clone->GE_Shape::Copy(this);
  return clone;
}

// Vertices 1 and 3 mix the coordinates of the two given corners: a = (10, 20) and b = (30, 50) put
// them at (30, 20) and (10, 50), with the centre at (20, 35). The corners may come in any order.
void GE_Rectangle::SetRectangleParams(const TI_3Vec& a, const TI_3Vec& b) {
  SetImageCoords(0, a);
  SetImageCoords(2, b);
  SetImageCoords(1, TI_3Vec(b.x, a.y, a.z, a.w));
  SetImageCoords(3, TI_3Vec(a.x, b.y, b.z, b.w));
  SetImageCoords(4, (a + b) * 0.5f);
}

// This overload hides the inherited one of the same name, hence the qualified call. Entries of the
// array beyond the vertex count are left untouched.
void GE_Rectangle::GetScreenCoords(TI_3Vec* points, int n) const {
  for (int i = 0; i < n && i < GetNImageCoords(); ++i) points[i] = GE_Interactive::GetScreenCoords(i);
}

float GE_Rectangle::GetArea() const {
  const TI_3Vec a = GetImageCoords(0);
  const TI_3Vec b = GetImageCoords(2);
  float area = std::fabs((a.y - b.y) * (a.x - b.x));
  if (m_container && m_container->HasPixelSize()) {
    float px, py;
    m_container->GetPixelSize(px, py);
    area *= px * py;
  }
  return area;
}

void GE_Rectangle::CalcStatistics() {
  const TI_Raster* raster = StatisticsRaster();
  if (raster == nullptr) return;
  TI_3Vec lo = GetImageCoords(0);
  TI_3Vec hi = lo;
  lo.Min(GetImageCoords(2));
  hi.Max(GetImageCoords(2));
  // Cuts the box to the raster before truncating, so the row sums do not read outside it. A box
  // with no width or height left marks the statistics as invalid.
  lo.Max(TI_3Vec(0.0f, 0.0f, lo.z, lo.w));
  hi.Min(TI_3Vec(raster->width + 0.5f, raster->height + 0.5f, hi.z, hi.w));
  const int x0 = ge::Trunc(lo.x);
  const int y0 = ge::Trunc(lo.y);
  const int w = ge::Trunc(hi.x - static_cast<float>(x0));
  const int h = ge::Trunc(hi.y - static_cast<float>(y0));
  if (w <= 0 || h <= 0) {
    m_bStatsValid = false;
    return;
  }
  double sum = 0.0, squares = 0.0;
  long long n = 0;
  for (int i = 0; i < h; ++i) n += CalcLineStatistics(y0 + i, x0, w, &sum, &squares);
  // Every pixel of the box lies inside the raster after the clamping above.
  SetStatistics(n, sum, squares);
}

void GE_Rectangle::Modify(const GE_Vertex& mouse) {
  const GE_Vertex m = TransformCoord(mouse, GE_COORDS_IMAGE);
  const int k = m_activeVertex;
  if (k == 4) {
    // The shift must be computed before the loop, which moves vertex 4 itself.
    const TI_3Vec shift = m - GetImageCoords(4);
    for (int i = 0; i < 5; ++i) SetImageCoords(i, GetImageCoords(i) + shift);
  } else if (k >= 0 && k <= 3) {
    SetImageCoords(k, m);
    // Flipping bits of the index finds the other corners: k ^ 2 is the opposite one, which stays
    // fixed, k ^ 1 shares the horizontal side and k ^ 3 the vertical side.
    const TI_3Vec d = m - GetImageCoords(k ^ 2);
    TI_3Vec u(1.0f, 0.0f, 0.0f, 0.0f);
    // Brings the screen's horizontal direction into image space, so the sides stay parallel to the
    // screen edges in a rotated view.
    u.LinearTransform(GetS2IMat());
    const float length = u.Abs();
    if (length > 0.0f && std::isfinite(length)) u = u / length;
    // Splits the diagonal into its parts along and across that direction. With the fixed corner at
    // (10, 10), the mouse at (30, 20) and no rotation, dx is (20, 0) and dy (0, 10), so the
    // neighbours become (10, 20) and (30, 10).
    const TI_3Vec dx = u * (d * u);
    const TI_3Vec dy = d - dx;
    SetImageCoords(k ^ 1, m - dx);
    SetImageCoords(k ^ 3, m - dy);
    SetImageCoords(4, (GetImageCoords(0) + GetImageCoords(2)) * 0.5f);
  } else {
    return;
  }
  CalcStatistics();
}

bool GE_Rectangle::TestVertexVisibility(GE_Vertex& mouse) {
  const bool before = m_bVerticesVisible;
  const GE_Vertex m = TransformCoord(mouse, GE_COORDS_IMAGE);
  const TI_3Vec h1 = TI_VecAbs(GetImageCoords(4) - GetImageCoords(0));
  const TI_3Vec h2 = TI_VecAbs(GetImageCoords(4) - m);
  const TI_3Vec d = h2 - h1;
  // This is how far the mouse lies beyond the nearest sides, negative inside. For half sizes 20
  // and 10 and a mouse offset of (25, 5) it is max(5, -5) = 5.
  const float e = std::max(d.x, d.y);
  m_bVerticesVisible = GetAppearanceDistance() * GetZoom() > e;
  return m_bVerticesVisible != before;
}

bool GE_Rectangle::Draw(FWK::IGraphics* graphics) {
  if (graphics) {
    if (m_shutterMode != GE_SHUTTER_NONE) {
      DrawShapeShutter(graphics);
    } else {
      TI_3Vec s[5];
      GetScreenCoords(s, 5);
      FWK::GPen pen = GetPen(true);
      graphics->DrawRectangleShadow(ge::Round(s[0].x), ge::Round(s[0].y), ge::Round(s[2].x), ge::Round(s[2].y), &pen,
                                    nullptr);
      if (m_bDisplayText)
        DrawShapeText(graphics, TI_3Vec((s[0].x + s[2].x) / 2.0f, std::max(s[0].y, s[2].y) + 5.0f, 0.0f, 0.0f));
    }
  }
  return GE_Interactive::Draw(graphics);
}

// Corners 0 and 2 may be in any order after a drag, so they are sorted before the edges are passed
// on.
void GE_Rectangle::DrawShutter(FWK::IGraphics* graphics) {
  TI_3Vec s[5];
  GetScreenCoords(s, 5);
  DrawShutter(graphics, ge::Trunc(std::min(s[0].x, s[2].x)), ge::Trunc(std::min(s[0].y, s[2].y)),
              ge::Trunc(std::max(s[0].x, s[2].x)), ge::Trunc(std::max(s[0].y, s[2].y)));
}

void GE_Rectangle::DrawShutter(FWK::IGraphics* graphics, int x0, int y0, int x1, int y1) {
  if (graphics == nullptr) return;
  FWK::GBrush brush(m_bShutterBlack ? 0u : GetPen(true).GetColor(), FWK::GBrush::NORMAL);
  if (m_shutterMode == GE_SHUTTER_INSIDE) {
    graphics->DrawRectangle(x0, y0, x1, y1, nullptr, &brush);
  } else if (m_shutterMode == GE_SHUTTER_OUTSIDE) {
    TI_3Vec lof, hif;
    ImageScreenBounds(lof, hif);
    const int lx = ge::Trunc(lof.x), ly = ge::Trunc(lof.y), hx = ge::Trunc(hif.x), hy = ge::Trunc(hif.y);
    // The surroundings are painted as four bands: above and below across the full image width,
    // left and right between y0 and y1. A side band is skipped when the rectangle reaches that
    // image edge.
    graphics->DrawRectangle(lx, ly, hx, y0, nullptr, &brush);
    if (lx < x0) graphics->DrawRectangle(lx, y0, x0, y1, nullptr, &brush);
    if (hx - 1 > x1) graphics->DrawRectangle(x1 + 1, y0, hx, y1, nullptr, &brush);
    graphics->DrawRectangle(lx, y1, hx, hy, nullptr, &brush);
  }
}
