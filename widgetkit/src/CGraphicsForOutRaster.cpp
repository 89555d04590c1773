// Graphic elements written into an output raster.
#include <widgetkit/CGraphicsForOutRaster.h>
#include <widgetkit/ZRMFC_Graphics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// Draws lines, arrows, arcs, rectangles and text straight into the memory of a raster, without a
// device context as target. Shapes are broken down into straight lines, StrokeLine turns these
// into pixels, and WritePixel alone touches the raster memory, where it clips and picks the pixel
// format. Callers give picture coordinates; the row is flipped for an inverted raster on the way
// to StrokeLine or WritePixel, and must be flipped just once. The shadow variants draw a wider or
// thicker copy first and the element over it. Text takes its glyph bitmaps from a memory device
// context and copies their set bits, turned by the font's angle.
CGraphicsForOutRaster::CGraphicsForOutRaster(TI_Raster* raster, bool yInverted)
    : m_raster(raster), m_yInverted(yInverted) {}

CGraphicsForOutRaster::~CGraphicsForOutRaster() = default;

// Without a pen a line is one pixel wide and white. The grey 0x7FFF is cut to its low byte in an 8
// bit raster, which gives 255.
CGraphicsForOutRaster::PenValues CGraphicsForOutRaster::ValuesOf(const FWK::GPen* pen) {
  if (!pen) return PenValues{1, 0xFFFFFF, 0x7FFF};
  return PenValues{static_cast<int>(pen->GetSize()), pen->GetColor(), pen->GetGrayscale()};
}

// Pixels outside the raster are dropped here, so the drawing code above can run over the edges
// without clipping.
void CGraphicsForOutRaster::WritePixel(int x, int y, uint32_t color, int grey) {
  if (!m_raster || !m_raster->data) return;
  if (x < 0 || y < 0 || x >= m_raster->width || y >= m_raster->height) return;
  // A lineBytes of 0 means that rows follow each other without padding. The 64 bit type keeps the
  // row offset from overflowing in large rasters.
  const int64_t w = m_raster->width, L = m_raster->lineBytes;
  auto* bytes = static_cast<unsigned char*>(m_raster->data);
  switch (m_raster->bitsPerPixel) {
    case 8: bytes[L ? y * L + x : y * w + x] = static_cast<unsigned char>(grey); break;
    // The pointer counts 16 bit units, so the bytes of a line are halved.
    case 16: static_cast<uint16_t*>(m_raster->data)[L ? y * (L / 2) + x : y * w + x] = static_cast<uint16_t>(grey); break;
    default: {
      // Other depths up to 16 bits, such as 1 or 12, have no layout here and are left untouched.
      if (m_raster->bitsPerPixel <= 16) return;
      // With 4 bytes per pixel the fourth byte keeps its value.
      const int bytesPerPixel = m_raster->bitsPerPixel > 24 ? 4 : 3;
      unsigned char* p = bytes + (L ? y * L : y * w * bytesPerPixel) + static_cast<int64_t>(x) * bytesPerPixel;
      p[0] = static_cast<unsigned char>(color);        // red
      p[1] = static_cast<unsigned char>(color >> 8);   // green
      p[2] = static_cast<unsigned char>(color >> 16);  // blue
      break;
    }
  }
}

// Paints a line as parallel strokes half a pixel apart, each sampled every half pixel, so that
// slanted and thick lines have no holes. Both end points are painted. A line shorter than about
// 0.7 pixel, and so a single point, paints nothing.
void CGraphicsForOutRaster::StrokeLine(double x1, double y1, double x2, double y2, const PenValues& pen) {
  const double dx = x2 - x1, dy = y2 - y1;
  const double len2 = dx * dx + dy * dy;
  if (len2 < 0.5) return;
  const double len = std::sqrt(len2);
  const double nx = dx / len, ny = dy / len;
  const double mx = ny / 2, my = -nx / 2;  // half a pixel across the line
  const int L = static_cast<int>(std::lround(std::max(std::fabs(dx), std::fabs(dy))));
  if (L <= 0) return;
  const double sx = dx / L / 2, sy = dy / L / 2;  // half a pixel along the line
  // A pen of size 3 gives 5 strokes at 1, 0.5, 0, -0.5 and -1 pixel from the centre line, which
  // covers 3 pixels; size 1 gives the centre line alone. Sizes below 1 count as 1.
  const int k = 2 * std::max(pen.size, 1) - 1;
  // The added 0.5 starts at the centre of the pixel, so that floor finds the given pixel and the
  // strokes spread evenly to both sides.
  double px = x1 + 0.5 + mx * (k - 1) / 2.0, py = y1 + 0.5 + my * (k - 1) / 2.0;
  for (int stroke = 0; stroke < k; ++stroke) {
    // From (0,0) to (10,0) L is 10 and 21 samples reach pixels 0 to 10. floor matters left of the
    // raster: -0.5 becomes -1 and is clipped, where a plain cast would give 0 and paint the edge.
    for (int i = 0; i <= 2 * L; ++i)
      WritePixel(static_cast<int>(std::floor(px + i * sx)), static_cast<int>(std::floor(py + i * sy)), pen.color, pen.grey);
    px -= mx;
    py -= my;
  }
}

// Flips the rows itself, so methods that draw through it must pass unflipped rows.
void CGraphicsForOutRaster::DrawLine(int x1, int y1, int x2, int y2, FWK::GPen* pen) {
  StrokeLine(x1, RasterRow(y1), x2, RasterRow(y2), ValuesOf(pen));
}

// The last point is not joined to the first; a closed outline has to repeat its first point. A
// single point draws nothing.
void CGraphicsForOutRaster::DrawPolyline(const FWK::PointList& points, FWK::GPen* pen) {
  if (points.empty()) return;
  auto prev = points.begin();
  for (auto it = std::next(prev); it != points.end(); prev = it++) DrawLine(prev->x, prev->y, it->x, it->y, pen);
}

void CGraphicsForOutRaster::DrawSegments(const FWK::PointList& points, FWK::GPen* pen) {
  // Each pair of points is one line. An odd count rejects the whole list, which also keeps the
  // step of two from running past the end.
  if (points.size() % 2) return;
  for (auto it = points.begin(); it != points.end(); std::advance(it, 2)) {
    auto next = std::next(it);
    DrawLine(next->x, next->y, it->x, it->y, pen);
  }
}

// Both ends of an arm are painted, so d = 3 gives arms of 7 pixels. With d = 0 the arms have no
// length and nothing appears.
void CGraphicsForOutRaster::DrawCross(int x, int y, int d, bool upright, FWK::GPen* pen) {
  if (upright) {
    DrawLine(x, y - d, x, y + d, pen);
    DrawLine(x - d, y, x + d, y, pen);
  } else {
    DrawLine(x - d, y - d, x + d, y + d, pen);
    DrawLine(x - d, y + d, x + d, y - d, pen);
  }
}

void CGraphicsForOutRaster::FillTriangle(const FWK::Point& a, const FWK::Point& b, const FWK::Point& c,
                                         const PenValues& pen) {
  // The outline is stroked first with the pen's full width, so a thicker pen also makes the
  // triangle larger. That is what gives an arrow head its border in DrawArrowShadow.
  const FWK::Point p[3] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    const FWK::Point& s = p[i];
    const FWK::Point& e = p[(i + 1) % 3];
    StrokeLine(s.x, RasterRow(s.y), e.x, RasterRow(e.y), pen);
  }
  // A fan of lines from each edge to the centre fills the inside.
  const double gx = (a.x + b.x + c.x + 1.5) / 3.0, gy = (a.y + b.y + c.y + 1.5) / 3.0;
  for (int i = 0; i < 3; ++i) {
    const FWK::Point& pi = p[i];
    const FWK::Point& pj = p[(i + 1) % 3];
    // One fan line for each pixel step along the longer axis of the edge, so neighbouring lines
    // start at most about a pixel apart.
    const int n = static_cast<int>(std::lround(std::max(std::abs(pi.x - pj.x), std::abs(pi.y - pj.y))));
    // Two corners in the same place leave no edge to walk, and n is the divisor below.
    if (n == 0) continue;
    for (int k = 0; k <= n; ++k) {
      const double x = (pi.x * static_cast<double>(k) + pj.x * static_cast<double>(n - k)) / n;
      const double y = (pi.y * static_cast<double>(k) + pj.y * static_cast<double>(n - k)) / n;
      // The flip is written out because these rows are fractional: in an inverted raster of height
      // 100, row 10.5 becomes 88.5.
      const double ry = m_yInverted ? m_raster->height - 1 - y : y;
      const double rgy = m_yInverted ? m_raster->height - 1 - gy : gy;
      StrokeLine(x, ry, gx, rgy, pen);
    }
  }
}

void CGraphicsForOutRaster::DrawArrow(int x1, int y1, int x2, int y2, FWK::E_ARROW_TYPE type, float headSize,
                                      FWK::GPen* pen) {
  const float dx = static_cast<float>(x2 - x1), dy = static_cast<float>(y2 - y1);
  const float length = std::sqrt(dx * dx + dy * dy);
  // A zero-length arrow has no direction: there is no head to draw.
  if (length <= 0.0f) return;
  const float h = ZRMFC_Graphics::ArrowHeadSize(length, headSize);
  // A runs along the shaft and N across it, both about h long. From (0,0) to (100,0) with h =
  // 17.5, A is (17,0) and N is (0,-17).
  const FWK::Point A{static_cast<int32_t>(std::lround(dx * h / length)), static_cast<int32_t>(std::lround(dy * h / length))};
  const FWK::Point N{static_cast<int32_t>(std::lround(dy * h / length)), static_cast<int32_t>(std::lround(-dx * h / length))};
  const FWK::Point tip{x2, y2};
  const PenValues values = ValuesOf(pen);
  switch (type) {
    case FWK::SIMPLE: {
      // B is the middle of the head's back and C the notch. In the same example B.x is 66 and C.x
      // is 92, since 17 / 2 is 8.
      const FWK::Point B{x2 - 2 * A.x, y2 - 2 * A.y}, C{x2 - A.x / 2, y2 - A.y / 2};
      DrawLine(x1, y1, C.x, C.y, pen);
      // Two triangles share the edge from tip to notch and together form the swept-back head; the
      // shaft stops at the notch.
      FillTriangle(tip, FWK::Point{B.x - N.x, B.y - N.y}, C, values);
      FillTriangle(tip, FWK::Point{B.x + N.x, B.y + N.y}, C, values);
      break;
    }
    case FWK::SIMPLE_FILLED: {
      const FWK::Point B{x2 - 2 * A.x, y2 - 2 * A.y};
      DrawLine(x1, y1, x2, y2, pen);
      FillTriangle(FWK::Point{B.x + N.x, B.y + N.y}, FWK::Point{B.x - N.x, B.y - N.y}, tip, values);
      break;
    }
    // The whole arrow is one wedge, 2h wide at the start and pointed at the end, without a shaft.
    case FWK::FULL:
      FillTriangle(FWK::Point{x1 + N.x, y1 + N.y}, FWK::Point{x1 - N.x, y1 - N.y}, tip, values);
      break;
    default: break;  // open heads are not drawn into rasters
  }
}

// The two outer points give just the directions from the centre; the arc itself lies at distance
// r.
void CGraphicsForOutRaster::DrawArc(int x1, int y1, int cx, int cy, int x2, int y2, int r, FWK::GPen* pen) {
  const double a0 = std::atan2(static_cast<double>(y1 - cy), static_cast<double>(x1 - cx));
  const double a1 = std::atan2(static_cast<double>(y2 - cy), static_cast<double>(x2 - cx));
  double sweep = a1 - a0;
  // Brings the sweep into half a turn either way, so the shorter arc is drawn whatever the order
  // of the ends. Angles 3.0 and -3.0 give -6.0, which becomes 0.28318.
  if (sweep > 3.14159) sweep -= 6.28318;
  if (sweep < -3.14159) sweep += 6.28318;
  // The arc length in pixels, so each chord is about one pixel long. A quarter turn with r = 10
  // gives 15 chords. Equal directions or a zero radius give 0, and the return protects the
  // division by n.
  const int n = static_cast<int>(std::fabs(sweep) * r);
  if (n <= 0) return;
  FWK::PointList points;
  for (int k = 0; k <= n; ++k) {
    const double a = a0 + k * sweep / n;
    points.push_back(FWK::Point{static_cast<int32_t>(std::lround(cx + r * std::cos(a))),
                                static_cast<int32_t>(std::lround(cy + r * std::sin(a)))});
  }
  DrawPolyline(points, pen);
}

void CGraphicsForOutRaster::DrawRectangle(int left, int top, int right, int bottom, FWK::GPen* pen,
                                          FWK::GBrush* brush) {
  // The fill goes first, so the outline stays visible on top. One line is drawn per row, and min
  // and max accept a top below the bottom.
  if (brush) {
    FWK::GPen fill(FWK::GPen::SOLID, 1, brush->GetColor());
    for (int row = std::min(top, bottom); row <= std::max(top, bottom); ++row) DrawLine(left, row, right, row, &fill);
  }
  if (pen) {
    const FWK::PointList outline = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    DrawPolyline(outline, pen);
  }
}

void CGraphicsForOutRaster::DrawCircle(int, int, int, FWK::GPen*, FWK::GBrush*) {}
void CGraphicsForOutRaster::DrawPolygon(const FWK::PointList&, FWK::GPen*, FWK::GBrush*) {}
// Pixels are overwritten at full strength, so elements drawn between these two calls come out
// opaque.
void CGraphicsForOutRaster::BeginAlphaBlend(int) {}
void CGraphicsForOutRaster::EndAlphaBlend() {}

// ---- shadows ----------------------------------------------------------------------------

namespace {

// Builds the pen for the darker or lighter border. Its size is 2 + 1.5 times the original, cut to
// an integer: 1 gives 3, 2 gives 5 and 3 gives 6. StrokeLine uses just size, colour and grey, so
// it makes no visible difference whether a base pen is passed.
FWK::GPen ShadowOf(const FWK::GPen* base, unsigned colour, int grey, const FWK::GPen* sizeFrom) {
  FWK::GPen shadow = base ? *base : FWK::GPen();
  shadow.SetColor(colour);
  shadow.SetGrayscale(grey);
  shadow.SetSize(sizeFrom ? 2 + static_cast<unsigned>(1.5 * sizeFrom->GetSize()) : 2);
  return shadow;
}

}  // namespace

// The shadow has to come first, because later pixels replace earlier ones. Without a pen there is
// no shadow, just the default white line.
void CGraphicsForOutRaster::DrawLineShadow(int x1, int y1, int x2, int y2, FWK::GPen* pen) {
  if (pen) {
    FWK::GPen shadow = ShadowOf(pen, m_shadowColor, m_shadowGrayscale, pen);
    DrawLine(x1, y1, x2, y2, &shadow);
  }
  DrawLine(x1, y1, x2, y2, pen);
}

void CGraphicsForOutRaster::DrawPolylineShadow(const FWK::PointList& points, FWK::GPen* pen) {
  if (pen) {
    FWK::GPen shadow = ShadowOf(pen, m_shadowColor, m_shadowGrayscale, pen);
    DrawPolyline(points, &shadow);
  }
  DrawPolyline(points, pen);
}

void CGraphicsForOutRaster::DrawSegmentsShadow(const FWK::PointList& points, FWK::GPen* pen) {
  if (pen) {
    FWK::GPen shadow = ShadowOf(nullptr, m_shadowColor, m_shadowGrayscale, pen);
    DrawSegments(points, &shadow);
  }
  DrawSegments(points, pen);
}

void CGraphicsForOutRaster::DrawCrossShadow(int x, int y, int d, bool upright, FWK::GPen* pen) {
  if (pen) {
    FWK::GPen shadow = ShadowOf(nullptr, m_shadowColor, m_shadowGrayscale, pen);
    DrawCross(x, y, d, upright, &shadow);
  }
  DrawCross(x, y, d, upright, pen);
}

// Both arrows have the same geometry, so the border comes from the thicker strokes alone: a pen of
// size 1 gets a shadow of size 3, one pixel more on each side.
void CGraphicsForOutRaster::DrawArrowShadow(int x1, int y1, int x2, int y2, FWK::E_ARROW_TYPE type, float headSize,
                                            FWK::GPen* pen) {
  if (pen) {
    FWK::GPen shadow = ShadowOf(nullptr, m_shadowColor, m_shadowGrayscale, pen);
    DrawArrow(x1, y1, x2, y2, type, headSize, &shadow);
  }
  DrawArrow(x1, y1, x2, y2, type, headSize, pen);
}

void CGraphicsForOutRaster::DrawArcShadow(int x1, int y1, int cx, int cy, int x2, int y2, int r, FWK::GPen* pen) {
  if (pen) {
    FWK::GPen shadow = ShadowOf(nullptr, m_shadowColor, m_shadowGrayscale, pen);
    DrawArc(x1, y1, cx, cy, x2, y2, r, &shadow);
  }
  DrawArc(x1, y1, cx, cy, x2, y2, r, pen);
}

void CGraphicsForOutRaster::DrawCircleShadow(int cx, int cy, int r, FWK::GPen* pen, FWK::GBrush* brush) {
  FWK::GPen shadow = ShadowOf(nullptr, m_shadowColor, m_shadowGrayscale, pen);
  DrawCircle(cx, cy, r, &shadow, nullptr);
  DrawCircle(cx, cy, r, pen, brush);
}

// Unlike the line shadows, this one also appears without a pen, 2 pixels wide. The brush goes to
// the second call alone, so the fill covers the inner part of the shadow and leaves the outer
// part.
void CGraphicsForOutRaster::DrawRectangleShadow(int left, int top, int right, int bottom, FWK::GPen* pen,
                                                FWK::GBrush* brush) {
  FWK::GPen shadow = ShadowOf(nullptr, m_shadowColor, m_shadowGrayscale, pen);
  DrawRectangle(left, top, right, bottom, &shadow, nullptr);
  DrawRectangle(left, top, right, bottom, pen, brush);
}

void CGraphicsForOutRaster::DrawPolygonShadow(const FWK::PointList& points, FWK::GPen* pen, FWK::GBrush* brush) {
  FWK::GPen shadow = ShadowOf(nullptr, m_shadowColor, m_shadowGrayscale, pen);
  DrawPolygon(points, &shadow, nullptr);
  DrawPolygon(points, pen, brush);
}

// ---- text -------------------------------------------------------------------------------

namespace {

std::vector<std::string> Lines(const char* text) {
  // Line breaks normalised to "\r\n", then split there.
  std::string s;
  for (const char* p = text; *p; ++p) {
    // The "\r" is dropped because the "\n" after it writes both characters. A "\r" on its own
    // stays in the text.
    if (p[0] == '\r' && p[1] == '\n') continue;
    if (*p == '\n') s += "\r\n";
    else s += *p;
  }
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = s.find("\r\n", start);
    // There is at least one line: an empty text gives one empty line, and a break at the end gives
    // an empty last line.
    if (end == std::string::npos) {
      lines.push_back(s.substr(start));
      return lines;
    }
    lines.push_back(s.substr(start, end - start));
    start = end + 2;
  }
}

// Glyphs are fetched unscaled and unturned; DrawTextMode does the turning itself.
const MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

}  // namespace

ZRMFC_GraphicsForOutRaster::ZRMFC_GraphicsForOutRaster(TI_Raster* raster, bool yInverted)
    : CGraphicsForOutRaster(raster, yInverted) {
  // Used for fonts, metrics and glyph bitmaps, never as a drawing target.
  m_memDC.CreateCompatibleDC(nullptr);
}

ZRMFC_GraphicsForOutRaster::~ZRMFC_GraphicsForOutRaster() = default;

// The caller owns gdiFont and must select another font into m_memDC before it goes out of scope,
// as a font still selected cannot be deleted properly. On failure nothing is selected.
bool ZRMFC_GraphicsForOutRaster::SelectFont(const FWK::GFont& font, CFont& gdiFont) {
  const unsigned style = font.GetStyle();
  // The cell height is the font size; glyphs are read upright and turned here.
  if (!gdiFont.CreateFont(static_cast<int>(font.GetSize()), 0, 0, font.GetAngle(),
                          (style & FWK::GFont::BOLD) ? FW_BOLD : FW_NORMAL, (style & FWK::GFont::ITALIC) ? 1 : 0,
                          (style & FWK::GFont::UNDERLINE) ? 1 : 0, (style & FWK::GFont::STRIKEOUT) ? 1 : 0,
                          ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS,
                          font.GetFaceName()))
    return false;
  m_memDC.SelectObject(&gdiFont);
  return true;
}

// On a null text or font, or when the font cannot be made, the outputs are not written, so callers
// set them beforehand.
void ZRMFC_GraphicsForOutRaster::GetTextExtent(int* width, int* height, const char* text, FWK::GFont* font) {
  if (!text || !font) return;
  CFont gdiFont;
  if (!SelectFont(*font, gdiFont)) return;
  int w = 0, h = 0;
  for (const std::string& line : Lines(text)) {
    h += m_memDC.GetTextExtent(line.c_str(), static_cast<int>(line.size())).cy;
    int lw = 0;
    // The unsigned type keeps character codes above 127 from turning negative.
    for (unsigned char ch : line) {
      GLYPHMETRICS gm{};
      // The same sum moves the pen in DrawTextMode; the two must stay equal, or centred and
      // right-aligned text shifts. A glyph that cannot be read counts as zero width there too.
      if (GetGlyphOutline(m_memDC.m_hDC, ch, GGO_METRICS, &gm, 0, nullptr, &kIdentity) != GDI_ERROR)
        lw += gm.gmCellIncX + gm.gmptGlyphOrigin.x;
    }
    w = std::max(w, lw);
  }
  m_memDC.SelectStockObject(SYSTEM_FONT);
  if (width) *width = w;
  if (height) *height = h;
}

void ZRMFC_GraphicsForOutRaster::DrawText(const char* text, int x, int y, unsigned int flags, FWK::GFont* font) {
  if (!text || !font) return;
  DrawTextMode(text, x, y, flags, *font, false);
}

void ZRMFC_GraphicsForOutRaster::DrawTextShadow(const char* text, int x, int y, unsigned int flags, FWK::GFont* font) {
  if (!text || !font) return;
  FWK::GFont shadow = *font;
  shadow.SetColor(m_shadowColor);
  shadow.SetGrayscale(m_shadowGrayscale);
  // The halo of the whole text is finished before the first letter is drawn, so no halo covers a
  // neighbouring letter.
  DrawTextMode(text, x, y, flags, shadow, true);
  DrawTextMode(text, x, y, flags, *font, false);
}

void ZRMFC_GraphicsForOutRaster::DrawIcon(int, int, FWK::GIcon*) {}

void ZRMFC_GraphicsForOutRaster::DrawTextMode(const char* text, int x, int y, unsigned int flags,
                                              const FWK::GFont& font, bool halo) {
  int W = 0, H = 0;
  FWK::GFont measured = font;
  // Measured before SelectFont, because GetTextExtent leaves the system font selected.
  GetTextExtent(&W, &H, text, &measured);
  CFont gdiFont;
  if (!SelectFont(font, gdiFont)) return;
  TEXTMETRICA tm{};
  m_memDC.GetTextMetrics(&tm);
  // Directions of the text line (u) and of the following lines (v) on the picture.
  const double angle = font.GetAngle() / 10.0 * 3.14159265358979323846 / 180.0;
  const double ca = std::cos(angle), sa = std::sin(angle);
  // Angles are tenths of a degree counterclockwise while rows grow downwards, hence the minus. At
  // 900, u is (0,-1) and v is (1,0): the text runs upwards and further lines follow to the right.
  const double ux = ca, uy = -sa, vx = sa, vy = ca;
  auto round = [](double v) { return static_cast<int>(std::lround(v)); };
  // Block placement by the flags along the text's own axes.
  double bx = x, by = y;
  if (flags & FWK::TEXT_HCENTER) bx -= ux * (W / 2), by -= uy * (W / 2);
  else if (flags & FWK::TEXT_RIGHT) bx -= ux * W, by -= uy * W;
  if (flags & FWK::TEXT_VCENTER) bx -= vx * (H / 2), by -= vy * (H / 2);
  else if (flags & FWK::TEXT_BOTTOM) bx -= vx * H, by -= vy * H;
  // Above size 20 the halo is a 5 by 5 square around each set pixel, otherwise 3 by 3.
  const bool ring = font.GetSize() > 20;
  const uint32_t colour = font.GetColor();
  const int grey = font.GetGrayscale();
  std::vector<unsigned char> bits;
  int lineTop = 0;
  for (const std::string& line : Lines(text)) {
    const int lineHeight = m_memDC.GetTextExtent(line.c_str(), static_cast<int>(line.size())).cy;
    int lw = 0;
    for (unsigned char ch : line) {
      GLYPHMETRICS gm{};
      if (GetGlyphOutline(m_memDC.m_hDC, ch, GGO_METRICS, &gm, 0, nullptr, &kIdentity) != GDI_ERROR)
        lw += gm.gmCellIncX + gm.gmptGlyphOrigin.x;
    }
    // Lines align inside the block: in a block 100 wide, a line of 60 starts at 20 when centred
    // and at 40 when right-aligned.
    double shift = 0;
    if (flags & FWK::TEXT_HCENTER) shift = (W - lw) / 2;
    else if (flags & FWK::TEXT_RIGHT) shift = W - lw;
    // Pen position on the baseline of this line.
    double px = bx + ux * shift + vx * (lineTop + tm.tmAscent);
    double py = by + uy * shift + vy * (lineTop + tm.tmAscent);
    for (unsigned char ch : line) {
      GLYPHMETRICS gm{};
      // Without a buffer the call returns the size needed. A size of 0 means nothing to paint, but
      // the pen still advances below.
      const DWORD size = GetGlyphOutline(m_memDC.m_hDC, ch, GGO_BITMAP, &gm, 0, nullptr, &kIdentity);
      if (size == GDI_ERROR) continue;
      if (ch != ' ' && size > 0) {
        bits.assign(size, 0);
        GetGlyphOutline(m_memDC.m_hDC, ch, GGO_BITMAP, &gm, size, bits.data(), &kIdentity);
        // Glyph rows are padded to 4 bytes: 10 pixels take 4 bytes, 33 take 8.
        const DWORD rowBytes = ((gm.gmBlackBoxX + 31) / 32) * 4;
        for (UINT gy = 0; gy < gm.gmBlackBoxY; ++gy) {
          for (UINT gx = 0; gx < gm.gmBlackBoxX; ++gx) {
            // The leftmost pixel is the highest bit, so gx = 10 is bit 5 of byte 1.
            if (!((bits[gy * rowBytes + gx / 8] >> (7 - gx % 8)) & 1)) continue;
            // The bit's place upright from the pen position, turned by the angle.
            const double tx = gm.gmptGlyphOrigin.x + static_cast<double>(gx);
            // The glyph origin is measured upwards from the baseline: with 12, the first row lies
            // 12 pixels above it.
            const double ty = -gm.gmptGlyphOrigin.y + static_cast<double>(gy);
            const int X = round(px + tx * ux + ty * vx);
            const int Y = round(py + tx * uy + ty * vy);
            if (!halo) {
              // The row is flipped last, after turning and rounding, so the angle means the same
              // in both raster orientations.
              WritePixel(X, RasterRow(Y), colour, grey);
              continue;
            }
            for (int dy = -2; dy <= 2; ++dy)
              for (int dx = -2; dx <= 2; ++dx) {
                const bool inner = std::abs(dx) <= 1 && std::abs(dy) <= 1;
                if (inner || ring) WritePixel(X + dx, RasterRow(Y + dy), colour, grey);
              }
          }
        }
      }
      const double advance = gm.gmCellIncX + gm.gmptGlyphOrigin.x;
      px += ux * advance;
      py += uy * advance;
    }
    lineTop += lineHeight;
  }
  // gdiFont is destroyed on return, so it must leave the device context first.
  m_memDC.SelectStockObject(SYSTEM_FONT);
}
