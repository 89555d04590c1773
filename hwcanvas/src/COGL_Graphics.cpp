/*
 * Turns the framework's drawing calls into points, colours and begin/end pairs on a COGL_Device.
 * Lines, arrows, arcs and outlines all end in Lines, while filled shapes send their points between
 * the matching begin and end calls. Coordinates are pixels with y growing downwards. The shadow
 * variants draw the shape in the shadow colour first, moved by a pixel or with a wider pen, and
 * then the shape itself on top, so their order of calls must stay. m_shadowColor is the state they
 * share.
 */
#include <hwcanvas/COGL_Graphics.h>

#include <hwcanvas/COGL_Device.h>

#include <gdi/gdi.h>
#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using FWK::Point;

Point P(int x, int y) { return Point{x, y}; }

}  // namespace

int COGL_Graphics::ShadowOffset([[maybe_unused]] const FWK::GPen* pen) const {
  // The output context of an OpenGL window is a screen, never a printer: one pixel.
  return 1;
}

// Works on a copy, so the caller's pen keeps its colour; style and size carry over.
FWK::GPen COGL_Graphics::ShadowPen(const FWK::GPen& pen) const {
  FWK::GPen shadow(pen);
  shadow.SetColor(m_shadowColor);
  return shadow;
}

// The shadow lies under the outline and shows as a rim, so it must be wider: a pen of size 3 gets
// 2 + 4 = 6. Without a pen a solid line of width 2 is used, which gives shapes that are only
// filled an edge too.
FWK::GPen COGL_Graphics::OutlineShadowPen(const FWK::GPen* pen) const {
  if (!pen) return FWK::GPen(FWK::GPen::SOLID, 2, m_shadowColor);
  FWK::GPen shadow(pen->GetStyle(), 2 + static_cast<unsigned>(1.5 * pen->GetSize()), m_shadowColor);
  return shadow;
}

// The same grey goes into all three colour bytes, so their order does not matter: 128 gives
// 0x808080. Values outside 0 to 255 are clamped, since they would spill into the neighbouring
// byte.
void COGL_Graphics::SetShadowGrayscale(int grayscale) {
  const unsigned g = static_cast<unsigned>(std::clamp(grayscale, 0, 255));
  m_shadowColor = g | (g << 8) | (g << 16);
}

// With strip set, each point is joined to the one before it; without it, the points are taken two
// by two as separate lines.
void COGL_Graphics::Lines(const std::vector<Point>& points, const FWK::GPen& pen, bool strip) {
  m_device->SetColor(pen);
  m_device->BeginLine(pen, strip, 1.0f);
  for (const Point& p : points) m_device->AddPoint(p);
  m_device->EndLine();
}

void COGL_Graphics::Outline(const FWK::PointList& points, const FWK::GPen& pen) {
  if (points.empty()) return;
  std::vector<Point> closed(points.begin(), points.end());
  // A strip does not close by itself, so the first point is repeated at the end.
  closed.push_back(points.front());
  Lines(closed, pen, true);
}

// ---- lines ------------------------------------------------------------------------------

void COGL_Graphics::DrawLine(int x1, int y1, int x2, int y2, FWK::GPen* pen) {
  if (!pen) return;
  Lines({P(x1, y1), P(x2, y2)}, *pen, false);
}

// Draws four copies, each moved one pixel to a side, in a single batch. They are separate pairs,
// not a strip, which would join one copy to the next.
void COGL_Graphics::DrawLineShadow(int x1, int y1, int x2, int y2, FWK::GPen* pen) {
  if (!pen) return;
  const int d = ShadowOffset(pen);
  const int moves[4][2] = {{-d, 0}, {d, 0}, {0, -d}, {0, d}};
  std::vector<Point> shadow;
  for (const auto& m : moves) {
    shadow.push_back(P(x1 + m[0], y1 + m[1]));
    shadow.push_back(P(x2 + m[0], y2 + m[1]));
  }
  Lines(shadow, ShadowPen(*pen), false);
  DrawLine(x1, y1, x2, y2, pen);
}

void COGL_Graphics::DrawPolyline(const FWK::PointList& points, FWK::GPen* pen) {
  if (!pen || points.empty()) return;
  Lines(std::vector<Point>(points.begin(), points.end()), *pen, true);
}

void COGL_Graphics::DrawPolylineShadow(const FWK::PointList& points, FWK::GPen* pen) {
  if (!pen || points.empty()) return;
  const int d = ShadowOffset(pen);
  const int moves[4][2] = {{-d, 0}, {d, 0}, {0, -d}, {0, d}};
  const FWK::GPen shadow = ShadowPen(*pen);
  // Each moved copy needs its own strip; in one strip the end of a copy would be connected to the
  // start of the next.
  for (const auto& m : moves) {
    std::vector<Point> moved;
    for (const Point& p : points) moved.push_back(P(p.x + m[0], p.y + m[1]));
    Lines(moved, shadow, true);
  }
  DrawPolyline(points, pen);
}

void COGL_Graphics::DrawSegments(const FWK::PointList& points, FWK::GPen* pen) {
  if (!pen) return;
  std::vector<Point> pairs(points.begin(), points.end());
  if (pairs.size() % 2) pairs.pop_back();  // an unpaired last point draws nothing
  if (!pairs.empty()) Lines(pairs, *pen, false);
}

void COGL_Graphics::DrawSegmentsShadow(const FWK::PointList& points, FWK::GPen* pen) {
  if (!pen) return;
  const int d = ShadowOffset(pen);
  const int moves[4][2] = {{-d, 0}, {d, 0}, {0, -d}, {0, d}};
  FWK::GPen shadow = ShadowPen(*pen);
  for (const auto& m : moves) {
    FWK::PointList moved;
    for (const Point& p : points) moved.push_back(P(p.x + m[0], p.y + m[1]));
    // The moved lists keep an odd last point, and DrawSegments drops it from each copy as it does
    // from the original.
    DrawSegments(moved, &shadow);
  }
  DrawSegments(points, pen);
}

void COGL_Graphics::DrawCross(int x, int y, int s, bool upright, FWK::GPen* pen) {
  if (!pen) return;
  // The far end lies one pixel beyond the arm. For a line that leaves out its last pixel, x = 10
  // and s = 2 then cover 8 to 12, equal on both sides of the centre.
  if (upright)
    Lines({P(x - s, y), P(x + s + 1, y), P(x, y + s), P(x, y - s - 1)}, *pen, false);
  else
    Lines({P(x - s, y - s), P(x + s + 1, y + s + 1), P(x - s, y + s), P(x + s + 1, y - s - 1)}, *pen, false);
}

void COGL_Graphics::DrawCrossShadow(int x, int y, int s, bool upright, FWK::GPen* pen) {
  if (!pen) return;
  const int d = ShadowOffset(pen);
  const int moves[4][2] = {{-d, 0}, {d, 0}, {0, -d}, {0, d}};
  FWK::GPen shadow = ShadowPen(*pen);
  for (const auto& m : moves) DrawCross(x + m[0], y + m[1], s, upright, &shadow);
  DrawCross(x, y, s, upright, pen);
}

// ---- arrows -----------------------------------------------------------------------------

std::vector<Point> COGL_Graphics::ArrowSegments(int x1, int y1, int x2, int y2, int type, float size) {
  const int dx = x2 - x1, dy = y2 - y1;
  const float length = std::sqrt(static_cast<float>(dx * dx + dy * dy));
  if (!(length > 0.0f)) return {};  // tail on the tip: no direction, nothing drawn
  // (a, b) points along the arrow with the length of the head size, truncated to whole pixels.
  // From (0,0) to (100,0) with size 8 it is (8, 0).
  const int a = static_cast<int>(static_cast<float>(dx) * size / length);
  const int b = static_cast<int>(static_cast<float>(dy) * size / length);
  // (p, q) is an eighth of the head across the arrow, half the width of a double shaft. A size
  // below 8 gives zero, and both shaft lines fall on one another.
  const int p = b / 8, q = -a / 8;
  // Across the arrow and as long as the head size: the half width of the head.
  const Point n{b, -a};
  // Points on the axis, measured back from the tip T: half a head, one head and two heads. In the
  // example above M is (96,0), C (92,0) and B (84,0).
  const Point T{x2, y2}, M{x2 - a / 2, y2 - b / 2}, C{x2 - a, y2 - b}, B{x2 - 2 * a, y2 - 2 * b}, Pt{x1, y1};
  auto add = [](Point u, Point v) { return Point{u.x + v.x, u.y + v.y}; };
  auto sub = [](Point u, Point v) { return Point{u.x - v.x, u.y - v.y}; };
  const Point pq{p, q};
  switch (type) {
    // A double shaft up to M and a head whose back edge is notched: it runs from both corners at B
    // forward to M.
    case 0:
      return {add(Pt, pq), add(M, pq), add(M, pq), sub(M, pq), sub(M, pq), sub(Pt, pq),
              add(B, n),   M,          M,          sub(B, n),  sub(B, n),  T,
              T,           add(B, n)};
    // A double shaft up to B, where a plain triangle with a straight back edge begins.
    case 1:
      return {add(Pt, pq), add(B, pq), add(B, pq), sub(B, pq), sub(B, pq), sub(Pt, pq),
              add(B, n),   sub(B, n),  sub(B, n),  T,          T,          add(B, n)};
    // No shaft: one triangle with its base at the tail and its point at the tip, over the full
    // length.
    case 2:
      return {add(Pt, n), sub(Pt, n), sub(Pt, n), T, T, add(Pt, n)};
    // A single line up to C and a triangle of one head length.
    case 3:
      return {Pt, C, C, add(C, n), add(C, n), T, T, sub(C, n), sub(C, n), C};
    default:
      return {};
  }
}

void COGL_Graphics::DrawArrow(int x1, int y1, int x2, int y2, FWK::E_ARROW_TYPE type, float headSize, FWK::GPen* pen) {
  if (!pen) return;
  const std::vector<Point> lines = ArrowSegments(x1, y1, x2, y2, static_cast<int>(type), headSize);
  if (!lines.empty()) Lines(lines, *pen, false);
}

void COGL_Graphics::DrawArrowShadow(int x1, int y1, int x2, int y2, FWK::E_ARROW_TYPE type, float headSize,
                                    FWK::GPen* pen) {
  if (!pen) return;
  FWK::GPen shadow = ShadowPen(*pen);
  // One wider line replaces the four moved copies used for plain lines; the width is 3 whatever
  // the size of the caller's pen.
  shadow.SetSize(3);
  DrawArrow(x1, y1, x2, y2, type, headSize, &shadow);
  DrawArrow(x1, y1, x2, y2, type, headSize, pen);
}

// ---- text -------------------------------------------------------------------------------

namespace {

// The lines of a text: "\r\n", "\r" and "\n" each end one.
std::vector<std::string> SplitLines(const std::string& text) {
  // Starting with one line keeps back() valid and makes an empty text one empty line. A closing
  // break adds an empty last line: "a\n" gives two.
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back().push_back(c);
    }
  }
  return lines;
}

}  // namespace

// Measures with GDI on the output context. Returns false without a context and then leaves width
// and height untouched. The width is that of the longest line plus 1, and each line adds 1 to the
// height: two lines of 16 pixels give 34.
bool COGL_Graphics::MeasureText(const std::string& text, const FWK::GFont& font, int* width, int* height) {
  CDC* dc = m_device->GetOutputDC();
  if (!dc || !dc->GetSafeHdc()) return false;
  CFont system;
  m_device->CreateSystemFont(system, font);
  CFont* previous = dc->SelectObject(&system);
  int w = 0, h = 0;
  for (const std::string& line : SplitLines(text)) {
    // An empty line is measured as the two characters of its break.
    const CSize size = line.empty() ? dc->GetTextExtent("\r\n", 2) : dc->GetTextExtent(line.c_str(), static_cast<int>(line.size()));
    w = std::max(w, static_cast<int>(size.cx));
    h += static_cast<int>(size.cy) + 1;
  }
  // The previous font must be selected again before the new one is deleted, because GDI does not
  // delete a font that is still selected.
  dc->SelectObject(previous);
  system.DeleteObject();
  *width = w + 1;
  *height = h;
  return true;
}

void COGL_Graphics::GetTextExtent(int* width, int* height, const char* text, FWK::GFont* font) {
  if (!text || !font || !width || !height) return;
  int w = 0, h = 0;
  if (MeasureText(text, *font, &w, &h)) {
    *width = w;
    *height = h;
  }
}

// Finds the top left corner of a text block from its anchor point; without flags the anchor is
// that corner. With y = 100 and h = 34, TEXT_BOTTOM gives 66 and TEXT_VCENTER gives 83.
void COGL_Graphics::AnchorText(int x, int y, int w, int h, unsigned int flags, int* outX, int* outY) {
  int ty = y, tx = x;
  if (flags & FWK::TEXT_BOTTOM) ty -= h;
  if (flags & FWK::TEXT_VCENTER) ty += -h / 2;
  if (flags & FWK::TEXT_RIGHT) tx -= w;
  if (flags & FWK::TEXT_HCENTER) tx += -w / 2;
  *outX = tx;
  *outY = ty;
}

void COGL_Graphics::DrawText(const char* text, int x, int y, unsigned int flags, FWK::GFont* font) {
  if (!text || !font) return;
  std::string shown = text;
  if (font->GetStyle() & FWK::GFont::ITALIC) {
    // Slanted glyphs lean past their advance: a space before each break and at the end.
    std::string padded;
    for (char c : shown) {
      if (c == '\r' || c == '\n') {
        // Only the first character of a run of breaks gets the space, so "\r\n" is not split into
        // two breaks: "a\r\nb" becomes "a \r\nb ".
        if (padded.empty() || (padded.back() != '\r' && padded.back() != '\n')) padded.push_back(' ');
      }
      padded.push_back(c);
    }
    padded.push_back(' ');
    shown = padded;
  }
  int w = 0, h = 0;
  // If measuring fails, w and h stay 0 and the text starts at the given point whatever the flags.
  // The padded text is measured, as that is what gets printed.
  MeasureText(shown, *font, &w, &h);
  int tx, ty;
  AnchorText(x, y, w, h, flags, &tx, &ty);
  m_device->SetColorBGRA(font->GetColor());
  m_device->PrintText(shown, Point{tx, ty}, *font);
}

void COGL_Graphics::DrawTextShadow(const char* text, int x, int y, unsigned int flags, FWK::GFont* font) {
  if (!text || !font) return;
  FWK::GFont shadow(*font);
  shadow.SetColor(m_shadowColor);
  if (font->GetSize() < 30) {
    const int moves[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& m : moves) DrawText(text, x + m[0], y + m[1], flags, &shadow);
  } else {
    DrawText(text, x, y, flags, &shadow);
  }
  DrawText(text, x, y, flags, font);
}

// ---- circles and arcs -------------------------------------------------------------------

FWK::PointList COGL_Graphics::ArcPoints(int cx, int cy, int rx, int ry, float angle1, float angle2) {
  const float start = std::min(angle1, angle2), end = std::max(angle1, angle2);
  const float step = (end - start) / 72.0f;
  FWK::PointList points;
  for (float angle = start; angle <= end; angle += step) {
    const float radians = angle * 0.01745328f;
    // The sine is subtracted because y grows downwards on the screen.
    points.push_back(P(cx + static_cast<int>(std::cos(radians) * static_cast<float>(rx)),
                       cy - static_cast<int>(std::sin(radians) * static_cast<float>(ry))));
    if (step <= 0.0f) break;  // equal angles: one point
  }
  return points;
}

// Gives the angle in the form ArcPoints expects. With the centre at (0,0), the point (0,-10) above
// it gives 90 and (0,10) below it gives 270. A point on the centre has no direction and gives 0.
float COGL_Graphics::ScreenAngle(int cx, int cy, int x, int y) {
  const float vx = static_cast<float>(x - cx), vy = static_cast<float>(y - cy);
  const float length = std::sqrt(vx * vx + vy * vy);
  if (!(length > 0.0f)) return 0.0f;
  const float nx = vx / length, ny = vy / length;
  // The absolute value limits the result to 0 to 180; the next line mirrors it for points below
  // the centre.
  float angle = std::atan2(std::fabs(ny), nx) * 57.295826f;  // |(1,0) x v|, (1,0) . v
  if (y > cy) angle = 360.0f - angle;
  return angle;
}

void COGL_Graphics::DrawCircle(int cx, int cy, int radius, FWK::GPen* pen, FWK::GBrush* brush) {
  const FWK::PointList points = ArcPoints(cx, cy, radius, radius, 0.0f, 360.0f);
  if (brush) {
    m_device->SetPolygonFill(true);
    m_device->SetColor(*brush);
    m_device->BeginTriangleFan();
    // The fan starts at the centre, and the rim's repeated first point closes the last triangle.
    m_device->AddPoint(P(cx, cy));
    for (const Point& p : points) m_device->AddPoint(p);
    m_device->EndTriangleFan();
  }
  // A null pen is allowed here: DrawPolyline returns at once and only the filling remains.
  DrawPolyline(points, pen);
}

void COGL_Graphics::DrawCircleShadow(int cx, int cy, int radius, FWK::GPen* pen, FWK::GBrush* brush) {
  if (pen) {
    FWK::GPen shadow = ShadowPen(*pen);
    shadow.SetSize(3);
    DrawCircle(cx, cy, radius, &shadow, brush);
  }
  DrawCircle(cx, cy, radius, pen, brush);
}

void COGL_Graphics::DrawArc(int x1, int y1, int cx, int cy, int x2, int y2, int radius, FWK::GPen* pen) {
  const float a1 = ScreenAngle(cx, cy, x1, y1);
  float a2 = ScreenAngle(cx, cy, x2, y2);
  // An arc that starts below the centre line and ends above it passes through 0 on the right. From
  // 300 to 40 it becomes 300 to 400, an arc of 100 degrees; without the added turn ArcPoints would
  // draw the other 260.
  if (a1 > 180.0f && a2 < 180.0f) a2 += 360.0f;
  DrawPolyline(ArcPoints(cx, cy, radius, radius, a1, a2), pen);
}

void COGL_Graphics::DrawArcShadow(int x1, int y1, int cx, int cy, int x2, int y2, int radius, FWK::GPen* pen) {
  if (!pen) return;
  FWK::GPen shadow = ShadowPen(*pen);
  shadow.SetSize(3);
  DrawArc(x1, y1, cx, cy, x2, y2, radius, &shadow);
  DrawArc(x1, y1, cx, cy, x2, y2, radius, pen);
}

// ---- rectangles and polygons ----------------------------------------------------------

void COGL_Graphics::DrawRectangle(int l, int t, int r, int b, FWK::GPen* pen, FWK::GBrush* brush) {
  // The corners run round the edge, which both the quad and the closed outline need; another order
  // would cross the sides.
  const FWK::PointList corners{P(l, t), P(r, t), P(r, b), P(l, b)};
  if (brush) {
    m_device->SetPolygonFill(true);
    m_device->SetColor(*brush);
    m_device->BeginQuad();
    for (const Point& p : corners) m_device->AddPoint(p);
    m_device->EndQuad();
  }
  if (pen) Outline(corners, *pen);
}

void COGL_Graphics::DrawRectangleShadow(int l, int t, int r, int b, FWK::GPen* pen, FWK::GBrush* brush) {
  FWK::GPen shadow = OutlineShadowPen(pen);
  // No brush here: the shadow is an outline only, and the filling is drawn once, by the second
  // call.
  DrawRectangle(l, t, r, b, &shadow, nullptr);
  DrawRectangle(l, t, r, b, pen, brush);
}

void COGL_Graphics::DrawPolygon(const FWK::PointList& points, FWK::GPen* pen, FWK::GBrush* brush) {
  if (points.empty()) return;
  if (brush) {
    m_device->SetPolygonFill(true);
    m_device->SetColor(*brush);
    m_device->BeginPolygon();
    for (const Point& p : points) m_device->AddPoint(p);
    m_device->EndPolygon();
  }
  if (pen) Outline(points, *pen);
  // Leaves fill mode on for whatever is drawn next, with or without a brush.
  m_device->SetPolygonFill(true);
}

void COGL_Graphics::DrawPolygonShadow(const FWK::PointList& points, FWK::GPen* pen, FWK::GBrush* brush) {
  FWK::GPen shadow = OutlineShadowPen(pen);
  DrawPolygon(points, &shadow, nullptr);
  DrawPolygon(points, pen, brush);
}

// ---- icons and blending ---------------------------------------------------------------

void COGL_Graphics::DrawIcon(int x, int y, FWK::GIcon* icon) {
  if (icon && icon->GetBuffer()) m_device->DrawIcon(P(x, y), *icon);
}

void COGL_Graphics::BeginAlphaBlend(int opacity) {
  // Clamped before the cast, because a byte wraps: 300 would turn into 44 and look nearly
  // transparent.
  m_device->BeginAlphaMode(static_cast<unsigned char>(std::clamp(opacity, 0, 255)));
}

// Must follow each BeginAlphaBlend, or later drawing would stay in alpha mode.
void COGL_Graphics::EndAlphaBlend() { m_device->EndAlphaMode(); }
