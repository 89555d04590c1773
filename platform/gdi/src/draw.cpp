// Lines, shapes, arcs and paths: QPainter rasterises each figure without antialiasing
// into a mask of marks, which then sets the surface's pixels through the pen, brush and
// mix mode of the context.
#include "internal.h"

#include <win32/errors.h>

#include <gdi/surface.h>

#include <QGuiApplication>

#include <atomic>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kxgdi {

namespace {
// Draws lines, shapes, arcs and recorded paths on the surface of a device context, and sets up the
// Qt application that QPainter work may need. Most figure functions build a QPainterPath in
// logical coordinates and pass it to DrawPath. That adds it to an open path, draws thin lines
// pixel by pixel, or has RenderMarks rasterise it and turn marks into surface pixels. Recorded
// paths are kept in device coordinates and go BeginPath, drawing calls, EndPath, then one stroke
// or fill that uses them up. FillRect and FrameRect bypass all this and write brush pixels
// directly.
std::atomic<void (*)()> g_appMaker{nullptr};
}

// Runs its body once per process and prefers an application that already exists, then one from the
// registered maker, and last a plain QGuiApplication. Qt allows one application object at a time,
// hence the second check after the maker has run.
void EnsureGui() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (QCoreApplication::instance()) return;
    if (void (*make)() = g_appMaker.load()) {
      make();  // the window layer's widget application
      if (QCoreApplication::instance()) return;
    }
    // Without a display the fonts are still needed: the offscreen platform serves them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps referring to argc and argv for its whole life, so they are static
    // rather than locals of the lambda.
    static int argc = 1;
    static char name[] = "koltoxu";
    static char* argv[] = {name, nullptr};
    // Lives as long as the process; kept reachable so that leak checks do not count it.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
  });
}

}  // namespace kxgdi

// The maker is read only during the first EnsureGui call, so it has to be registered before that;
// a later store has no effect on the application.
void KxSetGuiApplicationMaker(void (*make)()) { kxgdi::g_appMaker.store(make); }

namespace kxgdi {

namespace {
// The most a figure's mask of marks holds at once (one band of rows).
constexpr int kMarkBandBytes = 1 << 20;
}  // namespace

// Calls paint once for each band, so the callback must draw the same figure every time and change
// no state that a later band depends on. It paints in device coordinates and may use only the
// three mark colours; other pixels are ignored. With mix false the context's mix mode is left out.
void RenderMarks(Dc& dc, const QRect& deviceBounds, COLORREF fore, bool mix,
                 const std::function<void(QPainter&)>& paint) {
  Bitmap* s = dc.Surface();
  if (!s) return;
  const RECT c = dc.DeviceClip();
  const QRect clip(c.left, c.top, c.right - c.left, c.bottom - c.top);
  const QRect r = deviceBounds.intersected(clip);
  if (r.isEmpty()) return;
  const uint32_t foreRaw = s->FromColor(dc.Resolve(fore));
  const uint32_t backRaw = s->FromColor(dc.Resolve(dc.st.bk));
  const Brush* brush = dc.st.brushObj.get();
  const uint32_t rawMask = s->RawMask();
  // The figure is rasterised band by band, each band clipping the same figure at whole-pixel
  // offsets, so a figure over the whole screen needs a mask of one band, not of the screen.
  const int bandRows = std::clamp(kMarkBandBytes / (r.width() * 4), 1, r.height());
  QImage mask(r.width(), bandRows, QImage::Format_ARGB32_Premultiplied);
  for (int top = r.y(); top <= r.bottom(); top += bandRows) {
    const int rows = std::min(bandRows, r.bottom() + 1 - top);
    mask.fill(0);
    {
      QPainter p(&mask);
      p.setRenderHint(QPainter::Antialiasing, false);
      p.setRenderHint(QPainter::TextAntialiasing, false);
      // Source mode replaces what lies beneath instead of blending, so a later mark overwrites an
      // earlier one exactly and the comparisons below still match.
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.translate(-r.x(), -top);
      paint(p);
    }
    for (int y = 0; y < rows; ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
      const int dy = top + y;
      for (int x = 0; x < r.width(); ++x) {
        const QRgb m = line[x];
        if (qAlpha(m) == 0) continue;
        const int dx = r.x() + x;
        uint32_t v;
        if (m == kPenMark) v = foreRaw;
        else if (m == kBackMark) v = backRaw;
        else if (m == kFillMark) {
          // A false answer from BrushPixel means there is no value to write, so the surface pixel
          // stays as it was.
          if (!brush || !BrushPixel(dc, *brush, *s, dx, dy, v)) continue;
        } else {
          continue;
        }
        // The result is cut to the bits of a pixel because a mix that inverts also sets bits above
        // the surface's depth.
        if (mix && dc.st.rop2 != R2_COPYPEN) v = Rop2(dc.st.rop2, v, s->Get(dx, dy)) & rawMask;
        s->Set(dx, dy, v);
      }
    }
  }
}

}  // namespace kxgdi

using namespace kxgdi;

namespace {

// Dash lengths in pixels of the styles of width-1 pens.
std::vector<qreal> DashPattern(const Pen& pen) {
  switch (pen.Dash()) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    case PS_ALTERNATE: return {1, 1};
    case PS_USERSTYLE: {
      std::vector<qreal> v(pen.dashes.begin(), pen.dashes.end());
      if (v.size() % 2) v.insert(v.end(), v.begin(), v.end());  // an odd pattern repeats swapped
      return v;
    }
    default: return {};
  }
}

bool NullPen(const Pen* pen) { return !pen || pen->Dash() == PS_NULL; }

// The QPen of a context pen in a mark colour; `solid` drops the dashes (the background
// pass of styled lines in opaque mode).
QPen MakeQPen(const Pen& pen, QRgb mark, bool solid) {
  if (pen.Dash() == PS_NULL) return QPen(Qt::NoPen);
  QPen q{QColor::fromRgba(mark)};
  if (pen.Geometric() && pen.width > 1) {
    q.setWidth(pen.width);
    switch (pen.style & PS_ENDCAP_MASK) {
      case PS_ENDCAP_SQUARE: q.setCapStyle(Qt::SquareCap); break;
      case PS_ENDCAP_FLAT: q.setCapStyle(Qt::FlatCap); break;
      default: q.setCapStyle(Qt::RoundCap); break;
    }
    switch (pen.style & PS_JOIN_MASK) {
      case PS_JOIN_BEVEL: q.setJoinStyle(Qt::BevelJoin); break;
      case PS_JOIN_MITER: q.setJoinStyle(Qt::MiterJoin); break;
      default: q.setJoinStyle(Qt::RoundJoin); break;
    }
  } else {
    // One-pixel lines leave out their last pixel.
    q.setWidth(1);
    q.setCapStyle(pen.Geometric() && (pen.style & PS_ENDCAP_MASK) == static_cast<UINT>(PS_ENDCAP_SQUARE)
                      ? Qt::SquareCap
                      : Qt::FlatCap);
    q.setJoinStyle(Qt::MiterJoin);
  }
  if (!solid) {
    std::vector<qreal> dashes = DashPattern(pen);
    if (!dashes.empty()) {
      // Qt measures dashes in pen widths.
      const qreal unit = q.widthF() > 1 ? q.widthF() : 1.0;
      QList<qreal> pattern;
      // Lengths are divided by the pen width, so a pattern of 18 and 6 with a width of 3 becomes 6
      // and 2 and still covers 18 and 6 pixels. The minimum keeps a zero length from a user style
      // positive.
      for (qreal d : dashes) pattern.append(std::max<qreal>(d, 0.001) / unit);
      q.setDashPattern(pattern);
    }
  }
  return q;
}

bool Styled(const Pen& pen) {
  const int d = pen.Dash();
  return d == PS_DASH || d == PS_DOT || d == PS_DASHDOT || d == PS_DASHDOTDOT || d == PS_ALTERNATE ||
         d == PS_USERSTYLE;
}

// Closing a subpath adds a plain line element, so closed polygons pass as well; ellipses, arcs and
// rounded corners hold curve elements and do not.
bool OnlyLines(const QPainterPath& path) {
  for (int i = 0; i < path.elementCount(); ++i)
    if (!path.elementAt(i).isMoveTo() && !path.elementAt(i).isLineTo()) return false;
  return true;
}

// One-pixel lines drawn pixel by pixel: each segment from its first point up to, not
// including, its last; the dash pattern runs on from segment to segment.
void StrokeThinLines(Dc& dc, const QPainterPath& path, const Pen& pen) {
  Bitmap* s = dc.Surface();
  const RECT clip = dc.DeviceClip();
  const int ox = dc.OffsetX(), oy = dc.OffsetY();
  const uint32_t fore = s->FromColor(dc.Resolve(pen.color)), back = s->FromColor(dc.Resolve(dc.st.bk));
  const bool opaque = dc.st.bkMode == OPAQUE;
  std::vector<int> pattern;
  for (qreal d : DashPattern(pen)) pattern.push_back(std::max(0, static_cast<int>(d)));
  // A period of 0, from a solid pen or a pattern of zeros, means that every pixel is on; it also
  // keeps the modulo below from dividing by zero.
  int period = 0;
  for (int d : pattern) period += d;
  long pos = 0;
  auto plot = [&](int x, int y) {
    bool on = true;
    if (period > 0) {
      // Walks the pattern to the entry that holds this position; even entries are dashes and odd
      // ones gaps. For 9 6 3 6 the period is 24, and position 16 leaves 7 after the 9 and 1 after
      // the 6, so it falls in entry 2, a dash.
      int k = static_cast<int>(pos % period), i = 0;
      while (k >= pattern[static_cast<size_t>(i)]) k -= pattern[static_cast<size_t>(i++)];
      on = (i % 2) == 0;
    }
    // The position advances before the clip test, so clipping hides pixels without shifting the
    // dashes that follow.
    ++pos;
    x += ox;
    y += oy;
    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return;
    if (!on && !opaque) return;
    uint32_t v = on ? fore : back;
    if (dc.st.rop2 != R2_COPYPEN) v = Rop2(dc.st.rop2, v, s->Get(x, y)) & s->RawMask();
    s->Set(x, y, v);
  };
  QPointF cur;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.isMoveTo()) {
      cur = QPointF(e.x, e.y);
      continue;
    }
    int x = static_cast<int>(std::lround(cur.x())), y = static_cast<int>(std::lround(cur.y()));
    const int x1 = static_cast<int>(std::lround(e.x)), y1 = static_cast<int>(std::lround(e.y));
    const int dx = std::abs(x1 - x), dy = std::abs(y1 - y), sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
    // Bresenham stepping with one error term for both axes. From (0,0) to (4,2) it starts at 4 - 2
    // = 2 and plots (0,0), (1,0), (2,1) and (3,1), leaving out (4,2). A segment whose ends round
    // to the same pixel plots nothing.
    int err = dx - dy;
    while (x != x1 || y != y1) {
      plot(x, y);
      const int e2 = 2 * err;
      if (e2 > -dy) {
        err -= dy;
        x += sx;
      }
      if (e2 < dx) {
        err += dx;
        y += sy;
      }
    }
    cur = QPointF(e.x, e.y);
  }
}

// Strokes and fills a path given in logical coordinates (or adds it to the open path).
BOOL DrawPath(Dc& dc, const QPainterPath& path, bool fill, bool stroke) {
  const int ox = dc.OffsetX(), oy = dc.OffsetY();
  // While a path is open nothing is drawn, and neither a surface nor a pen is needed. The offset
  // is applied now, so a later change of origin does not move what was recorded.
  if (dc.pathOpen) {
    dc.path.addPath(path.translated(ox, oy));
    return TRUE;
  }
  if (!dc.Surface()) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  const Pen* pen = dc.st.penObj.get();
  const bool drawPen = stroke && !NullPen(pen);
  const Brush* brush = dc.st.brushObj.get();
  const bool drawFill = fill && brush && brush->style != BS_NULL;
  if (!drawPen && !drawFill) return TRUE;
  // Thin lines without a fill skip QPainter, which fixes exactly which pixels are set and leaves
  // out each segment's end. When there is also a fill, the outline goes through the mask together
  // with it.
  if (drawPen && !drawFill && OnlyLines(path) &&
      (!pen->Geometric() || (pen->width <= 1 && (pen->style & PS_ENDCAP_MASK) == static_cast<UINT>(PS_ENDCAP_FLAT)))) {
    StrokeThinLines(dc, path, *pen);
    return TRUE;
  }
  // The control points enclose any curve but not the pen, so the box grows on each side by the pen
  // width plus 2, which is 7 for a width of 5.
  const int margin = (pen ? pen->width : 1) + 2;
  const QRect bounds = path.controlPointRect().translated(ox, oy).toAlignedRect().adjusted(-margin, -margin, margin, margin);
  RenderMarks(dc, bounds, pen ? pen->color : 0, true, [&](QPainter& p) {
    p.translate(ox, oy);
    if (drawFill) {
      QPainterPath filled = path;
      filled.setFillRule(dc.st.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor::fromRgba(kFillMark));
      p.drawPath(filled);
    }
    if (drawPen) {
      p.setBrush(Qt::NoBrush);
      // Styled lines in opaque mode are stroked twice: a solid pass in the background mark, then
      // the dashes over it, so the gaps keep the background colour. The reverse order would cover
      // the dashes.
      if (dc.st.bkMode == OPAQUE && Styled(*pen)) {
        p.setPen(MakeQPen(*pen, kBackMark, true));
        p.drawPath(path);
      }
      p.setPen(MakeQPen(*pen, kPenMark, false));
      p.drawPath(path);
    }
  });
  return TRUE;
}

// The box of a shape: right and bottom exclusive, an inside-frame pen kept inside.
QRectF ShapeBox(const Dc& dc, int l, int t, int r, int b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  QRectF box(l, t, r - l - 1, b - t - 1);
  const Pen* pen = dc.st.penObj.get();
  if (pen && pen->Dash() == PS_INSIDEFRAME && pen->width > 1) {
    const qreal h = pen->width / 2.0;
    box.adjust(h, h, -h, -h);
  }
  return box;
}

}  // namespace

BOOL MoveToEx(HDC handle, int x, int y, LPPOINT previous) {
  auto dc = LookupDc(handle);
  if (!dc) return FALSE;
  if (previous) *previous = dc->st.current;
  dc->st.current = POINT{x, y};
  // The current position stays in logical units while the path takes device units, so the offset
  // is added for the path only.
  if (dc->pathOpen) dc->path.moveTo(x + dc->OffsetX(), y + dc->OffsetY());
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC handle, LPPOINT position) {
  auto dc = LookupDc(handle);
  if (!dc || !position) return FALSE;
  *position = dc->st.current;
  return TRUE;
}

BOOL LineTo(HDC handle, int x, int y) {
  auto dc = LookupDc(handle);
  if (!dc) return FALSE;
  BOOL ok;
  if (dc->pathOpen) {
    // BeginPath empties the path but keeps the current position, so a first line without a
    // MoveToEx starts from there. Appending straight to the path continues the same figure, which
    // CloseFigure can then close.
    if (dc->path.elementCount() == 0) dc->path.moveTo(dc->st.current.x + dc->OffsetX(), dc->st.current.y + dc->OffsetY());
    dc->path.lineTo(x + dc->OffsetX(), y + dc->OffsetY());
    ok = TRUE;
  } else {
    QPainterPath p;
    p.moveTo(dc->st.current.x, dc->st.current.y);
    p.lineTo(x, y);
    ok = DrawPath(*dc, p, false, true);
  }
  dc->st.current = POINT{x, y};
  return ok;
}

BOOL Polyline(HDC handle, const POINT* points, int count) {
  auto dc = LookupDc(handle);
  if (!dc || !points || count < 2) return FALSE;
  QPainterPath p;
  p.moveTo(points[0].x, points[0].y);
  for (int i = 1; i < count; ++i) p.lineTo(points[i].x, points[i].y);
  return DrawPath(*dc, p, false, true);
}

BOOL PolylineTo(HDC handle, const POINT* points, DWORD count) {
  auto dc = LookupDc(handle);
  if (!dc || !points || count == 0) return FALSE;
  QPainterPath p;
  p.moveTo(dc->st.current.x, dc->st.current.y);
  for (DWORD i = 0; i < count; ++i) p.lineTo(points[i].x, points[i].y);
  const BOOL ok = DrawPath(*dc, p, false, true);
  // The position moves to the last point whether or not drawing succeeded, as in LineTo; Polyline
  // leaves it alone.
  dc->st.current = points[count - 1];
  return ok;
}

BOOL Polygon(HDC handle, const POINT* points, int count) {
  auto dc = LookupDc(handle);
  if (!dc || !points || count < 2) return FALSE;
  QPolygonF poly;
  for (int i = 0; i < count; ++i) poly << QPointF(points[i].x, points[i].y);
  QPainterPath p;
  p.addPolygon(poly);
  p.closeSubpath();
  return DrawPath(*dc, p, true, true);
}

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom) {
  auto dc = LookupDc(handle);
  if (!dc) return FALSE;
  QPainterPath p;
  p.addRect(ShapeBox(*dc, left, top, right, bottom));
  return DrawPath(*dc, p, true, true);
}

BOOL Ellipse(HDC handle, int left, int top, int right, int bottom) {
  auto dc = LookupDc(handle);
  if (!dc) return FALSE;
  QPainterPath p;
  p.addEllipse(ShapeBox(*dc, left, top, right, bottom));
  return DrawPath(*dc, p, true, true);
}

BOOL RoundRect(HDC handle, int left, int top, int right, int bottom, int width, int height) {
  auto dc = LookupDc(handle);
  if (!dc) return FALSE;
  QPainterPath p;
  p.addRoundedRect(ShapeBox(*dc, left, top, right, bottom), width / 2.0, height / 2.0);
  return DrawPath(*dc, p, true, true);
}

BOOL Arc(HDC handle, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
  auto dc = LookupDc(handle);
  if (!dc) return FALSE;
  const QRectF box = ShapeBox(*dc, left, top, right, bottom);
  const QPointF c = box.center();
  // Angles of the radials, counter-clockwise as seen on the screen (y grows down).
  constexpr double kDeg = 180.0 / 3.14159265358979323846;
  // The y difference is negated because screen y grows downwards while Qt's arc angles grow
  // counter-clockwise. A point straight above the centre thus gives 90 degrees.
  const double a0 = std::atan2(-(ys - c.y()), xs - c.x()) * kDeg;
  const double a1 = std::atan2(-(ye - c.y()), xe - c.x()) * kDeg;
  double sweep;
  if (dc->st.arcDirection == AD_COUNTERCLOCKWISE) {
    // Both angles lie within 180 degrees of zero, so adding 720 keeps the fmod argument positive.
    // From 0 to 90 the sweep is 90 counter-clockwise, and clockwise it is -(630 mod 360) = -270.
    sweep = std::fmod(a1 - a0 + 720.0, 360.0);
    if (sweep <= 0) sweep = 360.0;  // equal radials: the whole ellipse
  } else {
    sweep = -std::fmod(a0 - a1 + 720.0, 360.0);
    // Equal radials give a negated zero, which still passes this test and becomes a full clockwise
    // turn.
    if (sweep >= 0) sweep = -360.0;
  }
  QPainterPath p;
  p.arcMoveTo(box, a0);
  p.arcTo(box, a0, sweep);
  return DrawPath(*dc, p, false, true);
}

// Uses the brush it is given, not the context's, and ignores both the mix mode and an open path.
// Right and bottom are exclusive, and a rectangle wholly outside the clip paints nothing but still
// returns 1.
int FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle) {
  auto dc = LookupDc(handle);
  auto brush = LookupAs<Brush>(brushHandle, Kind::Brush);
  Bitmap* s = dc ? dc->Surface() : nullptr;
  if (!s || !rect || !brush) return 0;
  const RECT c = dc->DeviceClip();
  const int l = std::max<int>(rect->left + dc->OffsetX(), c.left), r = std::min<int>(rect->right + dc->OffsetX(), c.right);
  const int t = std::max<int>(rect->top + dc->OffsetY(), c.top), b = std::min<int>(rect->bottom + dc->OffsetY(), c.bottom);
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) {
      uint32_t v;
      if (BrushPixel(*dc, *brush, *s, x, y, v)) s->Set(x, y, v);
    }
  return 1;
}

int FrameRect(HDC handle, const RECT* rect, HBRUSH brush) {
  if (!rect) return 0;
  if (rect->right <= rect->left || rect->bottom <= rect->top) return 1;
  // Four strips one pixel thick: for 0,0 to 10,5 they are row 0, row 4, column 0 and column 9. The
  // corners are painted twice, which does no harm because FillRect replaces pixels rather than
  // mixing them.
  const RECT edges[4] = {{rect->left, rect->top, rect->right, rect->top + 1},
                         {rect->left, rect->bottom - 1, rect->right, rect->bottom},
                         {rect->left, rect->top, rect->left + 1, rect->bottom},
                         {rect->right - 1, rect->top, rect->right, rect->bottom}};
  for (const RECT& e : edges)
    if (!FillRect(handle, &e, brush)) return 0;
  return 1;
}

// ---- paths ----------------------------------------------------------------------------

BOOL BeginPath(HDC handle) {
  auto dc = LookupDc(handle);
  if (!dc) return FALSE;
  dc->path = QPainterPath();
  dc->pathOpen = true;
  dc->pathReady = false;
  return TRUE;
}

BOOL EndPath(HDC handle) {
  auto dc = LookupDc(handle);
  if (!dc || !dc->pathOpen) return FALSE;
  dc->pathOpen = false;
  dc->pathReady = true;
  return TRUE;
}

BOOL AbortPath(HDC handle) {
  auto dc = LookupDc(handle);
  if (!dc) return FALSE;
  dc->path = QPainterPath();
  dc->pathOpen = dc->pathReady = false;
  return TRUE;
}

BOOL CloseFigure(HDC handle) {
  auto dc = LookupDc(handle);
  if (!dc || !dc->pathOpen) return FALSE;
  dc->path.closeSubpath();
  return TRUE;
}

namespace {

BOOL UsePath(HDC handle, bool fill, bool stroke) {
  auto dc = LookupDc(handle);
  if (!dc || !dc->pathReady) return FALSE;
  // The path is in device coordinates: draw it without the origin shift.
  QPainterPath p = dc->path.translated(-dc->OffsetX(), -dc->OffsetY());
  // The path is used up before drawing, so it is gone even if DrawPath fails, and a second stroke
  // or fill returns FALSE until a new path is recorded.
  dc->path = QPainterPath();
  dc->pathReady = false;
  return DrawPath(*dc, p, fill, stroke);
}

}  // namespace

BOOL StrokePath(HDC handle) { return UsePath(handle, false, true); }
// Leaves the pen out altogether; subpaths left open are filled as if a line joined their ends.
BOOL FillPath(HDC handle) { return UsePath(handle, true, false); }
BOOL StrokeAndFillPath(HDC handle) { return UsePath(handle, true, true); }
