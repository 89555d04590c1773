// Graphic elements drawn on a device context.
#include <widgetkit/ZRMFC_Graphics.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Selects an object for the rest of the scope, then selects the previous one back.
class Selection {
 public:
  // With a null object nothing is selected and nothing restored, so the context's current object
  // does the drawing. Declare a Selection after the pen, brush or font it selects: it is then
  // destroyed first, and the object is out of the context before it is deleted.
  Selection(CDC* dc, HGDIOBJ object) : dc_(dc), old_(object ? ::SelectObject(dc->m_hDC, object) : nullptr) {}
  ~Selection() {
    if (old_) ::SelectObject(dc_->m_hDC, old_);
  }
  // A copy would restore the old object twice.
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  CDC* dc_;
  HGDIOBJ old_;
};

// Text with every line break as "\r\n".
std::string NormaliseBreaks(const char* text) {
  std::string s;
  for (const char* p = text; *p; ++p) {
    if (p[0] == '\r' && p[1] == '\n') continue;  // the "\n" that follows is written below
    if (*p == '\n') s += "\r\n";
    else s += *p;
  }
  return s;
}

// Splits at "\r\n" alone; a lone "\n" stays inside its line unless NormaliseBreaks has run. An
// empty text gives one empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
}

}  // namespace

// A context without a handle counts as none, so one null test covers both cases.
ZRMFC_Graphics::ZRMFC_Graphics(CDC* dc) : m_dc(dc && dc->m_hDC ? dc : nullptr) {}

ZRMFC_Graphics::~ZRMFC_Graphics() {
  // A layer left open is freed with the surface, without blending.
  if (m_layerDC) {
    // The bitmap is taken out of the layer's context first, as the bitmap member is destroyed
    // after this body.
    if (m_layerOldBitmap) m_layerDC->SelectObject(m_layerOldBitmap);
    delete m_layerDC;
  }
}

bool ZRMFC_Graphics::MakePen(const FWK::GPen& pen, CPen& out) {
  const int size = static_cast<int>(pen.GetSize());
  int width = size;
  // The shadow pen is wider on both sides: size 1 becomes 3, 4 becomes 6, 5 becomes 7 and 10
  // becomes 15.
  if (pen.GetShadowMode()) width = size < 5 ? size + 2 : size + size / 2;
  const int style = static_cast<int>(pen.GetStyle());
  // The high byte of a COLORREF selects palette modes, so it is cleared.
  const COLORREF colour = pen.GetColor() & 0xFFFFFF;
  if (style == 1 || style == 2 || style == 3) {
    // Dashes as user patterns of a geometric pen with square ends, so that they keep
    // their proportions at any width.
    const DWORD unit = static_cast<DWORD>(std::max(size, 1));
    // Dash and gap follow the size and not the widened width, so the dashes of a shadow lie under
    // those of its line. Size 3 gives 6 and 15.
    DWORD dashes[2] = {2 * unit, 5 * unit};
    // This style has fixed lengths that do not grow with the pen.
    if (style == 2) {
      dashes[0] = 12;
      dashes[1] = 15;
    }
    LOGBRUSH lb{BS_SOLID, colour, 0};
    return out.CreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_SQUARE, std::max(width, 1), &lb, 2, dashes);
  }
  if (out.CreatePen(style, width, colour)) return true;
  return out.CreatePen(PS_SOLID, width, colour);  // a style the layer does not know draws solid
}

// Returns false for an unknown style; the shapes then keep the brush already in the context.
bool ZRMFC_Graphics::MakeBrush(const FWK::GBrush& brush, CBrush& out) {
  const COLORREF colour = brush.GetColor() & 0xFFFFFF;
  switch (brush.GetStyle()) {
    case FWK::GBrush::NORMAL: return out.CreateSolidBrush(colour);
    case FWK::GBrush::HATCHHORIZONTAL: return out.CreateHatchBrush(HS_HORIZONTAL, colour);
    case FWK::GBrush::HATCHVERTICAL: return out.CreateHatchBrush(HS_VERTICAL, colour);
    case FWK::GBrush::HATCHFDIAGONAL: return out.CreateHatchBrush(HS_FDIAGONAL, colour);
    case FWK::GBrush::HATCHBDIAGONAL: return out.CreateHatchBrush(HS_BDIAGONAL, colour);
    case FWK::GBrush::HATCHCROSS: return out.CreateHatchBrush(HS_CROSS, colour);
    case FWK::GBrush::HATCHDIAGCROSS: return out.CreateHatchBrush(HS_DIAGCROSS, colour);
  }
  return false;
}

// The negative height asks for the character height without internal leading, while the raster
// version uses the cell height. Escapement and orientation get the same angle, as GDI expects in
// its default graphics mode.
bool ZRMFC_Graphics::MakeFont(const FWK::GFont& font, CFont& out) {
  const unsigned style = font.GetStyle();
  return out.CreateFont(-static_cast<int>(font.GetSize()), 0, font.GetAngle(), font.GetAngle(),
                        (style & FWK::GFont::BOLD) ? FW_BOLD : FW_NORMAL, (style & FWK::GFont::ITALIC) ? 1 : 0,
                        (style & FWK::GFont::UNDERLINE) ? 1 : 0, (style & FWK::GFont::STRIKEOUT) ? 1 : 0,
                        ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS,
                        font.GetFaceName());
}

// Softly limits the head to 30 percent of the arrow: the result is g * tanh(size / g). For size
// 20, a length of 1000 gives about 19.97, 100 gives 17.5 and 20 gives 5.98. Closed heads with a
// shaft are twice this long, so they take at most 60 percent of the arrow. The raster version
// shares this function to get equal heads.
float ZRMFC_Graphics::ArrowHeadSize(float length, float size) {
  const float g = 0.3f * length;
  if (g <= 0.0f) return 0.0f;
  const float x = size / g;
  const float t = 2.0f / (std::exp(-2.0f * x) + 1.0f) - 1.0f;
  return g * t;
}

// Works on a copy, so the caller's pen is unchanged. The shadow mode makes MakePen widen the line;
// a null pen starts from the default pen.
FWK::GPen ZRMFC_Graphics::ShadowPen(const FWK::GPen* pen) const {
  FWK::GPen shadow = pen ? *pen : m_defaultPen;
  shadow.SetShadowMode(true);
  shadow.SetColor(m_shadowColor);
  return shadow;
}

// ---- lines ------------------------------------------------------------------------------

void ZRMFC_Graphics::DrawLine(int x1, int y1, int x2, int y2, FWK::GPen* pen) {
  CDC* dc = Current();
  if (!dc) return;
  CPen gdiPen;
  // Without a pen, or when it cannot be made, the line is drawn with the pen already in the
  // context.
  const bool made = pen && MakePen(*pen, gdiPen);
  Selection sel(dc, made ? gdiPen.m_hObject : nullptr);
  // Keeps gaps in dashed lines from being filled with the background colour.
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
  dc->SetBkMode(oldMode);
}

void ZRMFC_Graphics::DrawLineShadow(int x1, int y1, int x2, int y2, FWK::GPen* pen) {
  FWK::GPen shadow = ShadowPen(pen);
  shadow.SetGrayscale(m_shadowGrayscale);
  DrawLine(x1, y1, x2, y2, &shadow);
  DrawLine(x1, y1, x2, y2, pen);
}

void ZRMFC_Graphics::DrawPolyline(const FWK::PointList& points, FWK::GPen* pen) {
  CDC* dc = Current();
  if (!dc || points.empty()) return;
  CPen gdiPen;
  const bool made = pen && MakePen(*pen, gdiPen);
  Selection sel(dc, made ? gdiPen.m_hObject : nullptr);
  if (pen && pen->GetStyle() != FWK::GPen::SOLID) {
    // One polyline, so that the dashes run on across the vertices.
    const uint32_t n = static_cast<uint32_t>(points.size());
    // The buffer is kept for later calls and grows when a longer list arrives.
    if (m_pointCapacity < n) {
      m_points.reset(new POINT[n]);
      m_pointCapacity = n;
    }
    uint32_t i = 0;
    for (const FWK::Point& p : points) m_points[i++] = POINT{p.x, p.y};
    dc->Polyline(m_points.get(), static_cast<int>(n));
    return;
  }
  // Solid lines need no running dash pattern, so they are drawn piece by piece. A single point
  // draws nothing.
  auto it = points.begin();
  dc->MoveTo(it->x, it->y);
  for (++it; it != points.end(); ++it) dc->LineTo(it->x, it->y);
}

void ZRMFC_Graphics::DrawPolylineShadow(const FWK::PointList& points, FWK::GPen* pen) {
  FWK::GPen shadow = ShadowPen(pen);
  DrawPolyline(points, &shadow);
  DrawPolyline(points, pen);
}

void ZRMFC_Graphics::DrawSegments(const FWK::PointList& points, FWK::GPen* pen) {
  // An odd number of points rejects the whole list and keeps the step of two inside it.
  if (!Current() || points.size() % 2) return;
  for (auto it = points.begin(); it != points.end(); std::advance(it, 2)) {
    auto next = std::next(it);
    DrawLine(it->x, it->y, next->x, next->y, pen);
  }
}

void ZRMFC_Graphics::DrawSegmentsShadow(const FWK::PointList& points, FWK::GPen* pen) {
  FWK::GPen shadow = ShadowPen(pen);
  DrawSegments(points, &shadow);
  DrawSegments(points, pen);
}

void ZRMFC_Graphics::DrawCross(int x, int y, int d, bool upright, FWK::GPen* pen) {
  if (upright) {
    // LineTo leaves out its end pixel, hence the extra 1: with x = 10 and d = 3 the line runs from
    // 7 to 14 and paints 7 to 13. The other arms go one further in their own direction.
    DrawLine(x - d, y, x + d + 1, y, pen);
    DrawLine(x, y + d, x, y - d - 1, pen);
  } else {
    DrawLine(x - d, y - d, x + d + 1, y + d + 1, pen);
    DrawLine(x - d, y + d, x + d + 1, y - d - 1, pen);
  }
}

void ZRMFC_Graphics::DrawCrossShadow(int x, int y, int d, bool upright, FWK::GPen* pen) {
  FWK::GPen shadow = ShadowPen(pen);
  DrawCross(x, y, d, upright, &shadow);
  DrawCross(x, y, d, upright, pen);
}

void ZRMFC_Graphics::DrawArrow(int x1, int y1, int x2, int y2, FWK::E_ARROW_TYPE type, float headSize,
                               FWK::GPen* pen) {
  CDC* dc = Current();
  if (!dc) return;
  const float dx = static_cast<float>(x2 - x1), dy = static_cast<float>(y2 - y1);
  const float length = std::sqrt(dx * dx + dy * dy);
  // A zero-length arrow has no direction: there is no head to draw.
  if (length <= 0.0f) return;
  const float h = ArrowHeadSize(length, headSize);
  // (t, u) runs along the shaft and (u, o) across it, both about h long; (v, w) is the middle of
  // the head's back. From (0,0) to (100,0) with h = 17.5, t is 17, u is 0, o is -17 and (v, w) is
  // (66,0).
  const int t = static_cast<int>(std::lround(dx * h / length));
  const int u = static_cast<int>(std::lround(dy * h / length));
  const int o = static_cast<int>(std::lround(-dx * h / length));
  const int v = x2 - 2 * t, w = y2 - 2 * u;
  CPen gdiPen;
  CBrush gdiBrush;
  // Pen and brush are used together or not at all, so head and outline have one colour.
  const bool made = pen && MakePen(*pen, gdiPen) && gdiBrush.CreateSolidBrush(pen->GetColor() & 0xFFFFFF);
  Selection selPen(dc, made ? gdiPen.m_hObject : nullptr);
  Selection selBrush(dc, made ? gdiBrush.m_hObject : nullptr);
  switch (type) {
    case FWK::SIMPLE: {
      // The notch lies a quarter of the head's length behind the tip, at x = 92 in the example.
      // The shaft ends there and the four-point head is swept back around it.
      const POINT notch{x2 - t / 2, y2 - u / 2};
      dc->MoveTo(x1, y1);
      dc->LineTo(notch);
      const POINT head[4] = {{v + u, w + o}, notch, {v - u, w - o}, {x2, y2}};
      dc->Polygon(head, 4);
      break;
    }
    case FWK::SIMPLE_FILLED: {
      dc->MoveTo(x1, y1);
      dc->LineTo(v, w);
      const POINT head[3] = {{v + u, w + o}, {v - u, w - o}, {x2, y2}};
      dc->Polygon(head, 3);
      break;
    }
    case FWK::FULL: {
      // The whole arrow is one wedge from its broad start to the tip, without a shaft.
      const POINT wedge[3] = {{x1 + u, y1 + o}, {x1 - u, y1 - o}, {x2, y2}};
      dc->Polygon(wedge, 3);
      break;
    }
    case FWK::REGULAR: {
      // An open head, outlined but not filled, and half as long as the others: in the example the
      // shaft ends at (83,0), and the outline goes through (83,-17), the tip and (83,17) back to
      // there.
      const POINT base{x2 - t, y2 - u};
      dc->MoveTo(x1, y1);
      dc->LineTo(base);
      dc->LineTo(x2 - t + u, y2 - u + o);
      dc->LineTo(x2, y2);
      dc->LineTo(x2 - t - u, y2 - u - o);
      dc->LineTo(base);
      break;
    }
  }
}

void ZRMFC_Graphics::DrawArrowShadow(int x1, int y1, int x2, int y2, FWK::E_ARROW_TYPE type, float headSize,
                                     FWK::GPen* pen) {
  CDC* dc = Current();
  if (!dc) return;
  // Between BeginPath and EndPath the arrow is recorded and not painted. Stroking the path with a
  // wide pen gives the border, and the real arrow is then painted over it.
  dc->BeginPath();
  DrawArrow(x1, y1, x2, y2, type, headSize, pen);
  dc->EndPath();
  // A pen of size 2 gives a border pen 5 wide; without a pen it is 2.
  const int width = pen ? 2 + static_cast<int>(1.5 * pen->GetSize()) : 2;
  CPen outline(PS_SOLID, width, m_shadowColor & 0xFFFFFF);
  {
    Selection sel(dc, outline.m_hObject);
    // Uses the pen selected at this moment and discards the path.
    dc->StrokePath();
  }
  DrawArrow(x1, y1, x2, y2, type, headSize, pen);
}

// ---- text -------------------------------------------------------------------------------

void ZRMFC_Graphics::GetTextExtent(int* width, int* height, const char* text, FWK::GFont* font) {
  CDC* dc = Current();
  if (!dc || !text) return;
  CFont gdiFont;
  // Without a font the text is measured in the font already selected.
  const bool made = font && MakeFont(*font, gdiFont);
  Selection sel(dc, made ? gdiFont.m_hObject : nullptr);
  int w = 0, h = 0;
  for (const std::string& line : SplitLines(text)) {
    // An empty line is measured as the line break, so that it has a height.
    const CSize s = line.empty() ? dc->GetTextExtent("\r\n", 2) : dc->GetTextExtent(line.c_str(), static_cast<int>(line.size()));
    w = std::max<int>(w, s.cx);
    h += s.cy + 1;
  }
  if (width) *width = w + 1;
  if (height) *height = h;
}

void ZRMFC_Graphics::DrawText(const char* text, int x, int y, unsigned int flags, FWK::GFont* font) {
  DrawTextLayers(text, x, y, flags, font, false);
}

// The text, and with shadow its four copies one pixel left, right, above and below in the
// shadow colour first: the font made, the text measured and placed once for all five (each
// copy made and measured its font again, ten shapings of the text where six do).
void ZRMFC_Graphics::DrawTextLayers(const char* text, int x, int y, unsigned int flags, FWK::GFont* font,
                                    bool shadow) {
  CDC* dc = Current();
  if (!dc || !text) return;
  CFont gdiFont;
  const bool made = font && MakeFont(*font, gdiFont);
  Selection sel(dc, made ? gdiFont.m_hObject : nullptr);
  // The colour is saved, set and restored just when the font was made; otherwise the text uses the
  // context's own colour.
  const COLORREF oldColour = made ? dc->GetTextColor() : 0;
  std::string s = NormaliseBreaks(text);
  if (font && (font->GetStyle() & FWK::GFont::ITALIC)) {
    // A blank ends every line, so the slanted last letter is not cut.
    std::string padded;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') padded += ' ';
      padded += s[i];
    }
    // The last line has no break after it, so its blank is added here. The padding comes before
    // measuring, so the block has room for it.
    s = padded + ' ';
  }
  // The block's size in the selected font, as GetTextExtent measures it.
  int w = 0, h = 0;
  for (const std::string& line : SplitLines(s.c_str())) {
    // An empty line is measured as the line break, so that it has a height.
    const CSize e = line.empty() ? dc->GetTextExtent("\r\n", 2) : dc->GetTextExtent(line.c_str(), static_cast<int>(line.size()));
    w = std::max<int>(w, e.cx);
    h += e.cy + 1;
  }
  w += 1;
  // Moves the anchor to the block's top left corner: with h = 35 and y = 100, TEXT_VCENTER gives
  // 83, since 35 / 2 is 17.
  if (flags & FWK::TEXT_BOTTOM) y -= h;
  if (flags & FWK::TEXT_VCENTER) y -= h / 2;
  if (flags & FWK::TEXT_RIGHT) x -= w;
  if (flags & FWK::TEXT_HCENTER) x -= w / 2;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  // The lines align in the block as the block on its anchor. The texts are drawn as they
  // stand (DICOM texts, measurements, labels): '&' is no mnemonic prefix here.
  UINT format = DT_NOPREFIX;
  if (flags & FWK::TEXT_HCENTER) format |= DT_CENTER;
  else if (flags & FWK::TEXT_RIGHT) format |= DT_RIGHT;
  if (flags & FWK::TEXT_VCENTER) format |= DT_VCENTER;
  else if (flags & FWK::TEXT_BOTTOM) format |= DT_BOTTOM;
  auto draw = [&](int px, int py) {
    // Turned text is written from its corner, as the rectangle of DrawText is upright.
    if (font && font->GetAngle() != 0) {
      dc->TextOut(px, py, s.c_str(), static_cast<int>(s.size()));
    } else {
      // DrawText clips to this rectangle, so w and h must come from the same font and the same
      // padded text.
      RECT r{px, py, px + w, py + h};
      dc->DrawText(s.c_str(), static_cast<int>(s.size()), &r, format);
    }
  };
  // The copies come first, so that the text itself lies on top.
  if (shadow && made) {
    dc->SetTextColor(m_shadowColor & 0xFFFFFF);
    draw(x + 1, y);
    draw(x - 1, y);
    draw(x, y + 1);
    draw(x, y - 1);
  }
  if (made) dc->SetTextColor(font->GetColor() & 0xFFFFFF);
  draw(x, y);
  dc->SetBkMode(oldMode);
  if (made) dc->SetTextColor(oldColour);
}

void ZRMFC_Graphics::DrawTextShadow(const char* text, int x, int y, unsigned int flags, FWK::GFont* font) {
  CDC* dc = Current();
  if (!dc || !text) return;
  // One pixel around would be thin for large letters, so sizes from 30 up take the path below.
  if (font && font->GetSize() > 29) {
    // Large text: its outline stroked 6 pixels wide.
    FWK::GFont shadow = *font;
    shadow.SetColor(m_shadowColor);
    // The letters are recorded as outlines. DrawText sets the transparent background mode, without
    // which the path would also hold the text's background box.
    dc->BeginPath();
    DrawText(text, x, y, flags, &shadow);
    dc->EndPath();
    // A 6 pixel stroke lies half outside and half inside the outline; the text drawn afterwards
    // covers the inner half.
    CPen outline(PS_SOLID, 6, m_shadowColor & 0xFFFFFF);
    Selection sel(dc, outline.m_hObject);
    dc->StrokePath();
    DrawText(text, x, y, flags, font);
    return;
  }
  DrawTextLayers(text, x, y, flags, font, font != nullptr);
}

// ---- shapes -----------------------------------------------------------------------------

void ZRMFC_Graphics::DrawCircle(int cx, int cy, int r, FWK::GPen* pen, FWK::GBrush* brush) {
  CDC* dc = Current();
  if (!dc) return;
  CPen gdiPen;
  CBrush gdiBrush;
  const bool penMade = pen && MakePen(*pen, gdiPen);
  const bool brushMade = brush && MakeBrush(*brush, gdiBrush);
  Selection selPen(dc, penMade ? gdiPen.m_hObject : nullptr);
  // No brush leaves the circle hollow. A brush that could not be made leaves the context's current
  // brush in use.
  Selection selBrush(dc, brushMade ? gdiBrush.m_hObject : (brush ? nullptr : ::GetStockObject(NULL_BRUSH)));
  dc->Ellipse(cx - r, cy - r, cx + r, cy + r);
}

void ZRMFC_Graphics::DrawCircleShadow(int cx, int cy, int r, FWK::GPen* pen, FWK::GBrush* brush) {
  FWK::GPen shadow = ShadowPen(pen);
  // The shadow gets no brush, so just the outline is widened and the inside is left to the second
  // call.
  DrawCircle(cx, cy, r, &shadow, nullptr);
  DrawCircle(cx, cy, r, pen, brush);
}

void ZRMFC_Graphics::DrawArc(int x1, int y1, int cx, int cy, int x2, int y2, int r, FWK::GPen* pen) {
  CDC* dc = Current();
  // For equal end points GDI would draw the full circle, so they are refused. A pen is required
  // here, unlike for lines.
  if (!dc || !pen || (x1 == x2 && y1 == y2)) return;
  CPen gdiPen;
  if (!MakePen(*pen, gdiPen)) return;
  Selection sel(dc, gdiPen.m_hObject);
  // The end points give just directions from the centre. GDI draws from the first to the second in
  // the context's arc direction, counterclockwise by default, so swapping them draws the other
  // part of the circle.
  dc->Arc(cx - r, cy - r, cx + r, cy + r, x1, y1, x2, y2);
}

void ZRMFC_Graphics::DrawArcShadow(int x1, int y1, int cx, int cy, int x2, int y2, int r, FWK::GPen* pen) {
  if (pen) {
    FWK::GPen shadow = ShadowPen(pen);
    DrawArc(x1, y1, cx, cy, x2, y2, r, &shadow);
  }
  DrawArc(x1, y1, cx, cy, x2, y2, r, pen);
}

void ZRMFC_Graphics::DrawRectangle(int left, int top, int right, int bottom, FWK::GPen* pen, FWK::GBrush* brush) {
  CDC* dc = Current();
  if (!dc) return;
  CPen gdiPen;
  CBrush gdiBrush;
  const bool penMade = pen && MakePen(*pen, gdiPen);
  const bool brushMade = brush && MakeBrush(*brush, gdiBrush);
  // Without a pen the rectangle has no outline, where circles and polygons keep the context's
  // current pen.
  Selection selPen(dc, penMade ? gdiPen.m_hObject : ::GetStockObject(NULL_PEN));
  Selection selBrush(dc, brushMade ? gdiBrush.m_hObject : (brush ? nullptr : ::GetStockObject(NULL_BRUSH)));
  // Both given corners inside.
  dc->Rectangle(left, top, right + 1, bottom + 1);
}

void ZRMFC_Graphics::DrawRectangleShadow(int left, int top, int right, int bottom, FWK::GPen* pen,
                                         FWK::GBrush* brush) {
  FWK::GPen shadow = ShadowPen(pen);
  DrawRectangle(left, top, right, bottom, &shadow, nullptr);
  DrawRectangle(left, top, right, bottom, pen, brush);
}

void ZRMFC_Graphics::DrawPolygon(const FWK::PointList& points, FWK::GPen* pen, FWK::GBrush* brush) {
  CDC* dc = Current();
  if (!dc || points.empty()) return;
  std::vector<POINT> pts;
  pts.reserve(points.size());
  for (const FWK::Point& p : points) pts.push_back(POINT{p.x, p.y});
  CPen gdiPen;
  CBrush gdiBrush;
  const bool penMade = pen && MakePen(*pen, gdiPen);
  const bool brushMade = brush && MakeBrush(*brush, gdiBrush);
  Selection selPen(dc, penMade ? gdiPen.m_hObject : nullptr);
  Selection selBrush(dc, brushMade ? gdiBrush.m_hObject : (brush ? nullptr : ::GetStockObject(NULL_BRUSH)));
  dc->Polygon(pts.data(), static_cast<int>(pts.size()));
}

void ZRMFC_Graphics::DrawPolygonShadow(const FWK::PointList& points, FWK::GPen* pen, FWK::GBrush* brush) {
  FWK::GPen shadow = ShadowPen(pen);
  DrawPolygon(points, &shadow, nullptr);
  DrawPolygon(points, pen, brush);
}

void ZRMFC_Graphics::DrawIcon(int x, int y, FWK::GIcon* icon) {
  CDC* dc = Current();
  if (!dc || !icon || !icon->GetBuffer() || icon->GetWidth() == 0 || icon->GetHeight() == 0) return;
  const int w = static_cast<int>(icon->GetWidth()), h = static_cast<int>(icon->GetHeight());
  // The planes are folded into the pixel depth, as the bitmap is created with a single plane.
  const int bpp = icon->GetBitsPerPixel() * std::max<int>(icon->GetPlanes(), 1);
  // The icon's rows are packed; bitmap rows are padded to 2 bytes.
  const size_t packed = (static_cast<size_t>(w) * bpp + 7) / 8;
  // For 5 pixels of 24 bits a packed row has 15 bytes and a padded one 16. The icon's buffer must
  // hold h packed rows.
  const size_t padded = ((static_cast<size_t>(w) * bpp + 15) / 16) * 2;
  std::vector<unsigned char> rows(padded * static_cast<size_t>(h));
  for (int r = 0; r < h; ++r) std::copy_n(icon->GetBuffer() + r * packed, packed, rows.data() + r * padded);
  CBitmap image, mask;
  if (!image.CreateBitmap(w, h, 1, static_cast<UINT>(bpp), rows.data()) || !mask.CreateBitmap(w, h, 1, 1, nullptr))
    return;
  CDC imageDC, maskDC;
  if (!imageDC.CreateCompatibleDC(dc) || !maskDC.CreateCompatibleDC(dc)) return;
  CBitmap* oldImage = imageDC.SelectObject(&image);
  CBitmap* oldMask = maskDC.SelectObject(&mask);
  // Copying a monochrome bitmap to a colour context turns 1 bits into the background colour and 0
  // bits into the text colour, so the mask needs white and black here.
  const COLORREF oldBk = dc->SetBkColor(RGB(255, 255, 255));
  const COLORREF oldText = dc->SetTextColor(RGB(0, 0, 0));
  // The mask is white where the image has the transparent colour.
  imageDC.SetBkColor(icon->GetTransparentColor() & 0xFFFFFF);
  // Copying colour to monochrome sets a bit to 1 where the pixel equals the source's background
  // colour and to 0 elsewhere, so the background colour must be set before this copy.
  maskDC.BitBlt(0, 0, w, h, &imageDC, 0, 0, SRCCOPY);
  // XOR, AND with the mask, XOR again. With target F0 and image 3C the first step gives CC. Under
  // a white mask CC stays and the last step restores F0; under a black one it becomes 0 and the
  // last step gives 3C. The order of the three steps must stay.
  dc->BitBlt(x, y, w, h, &imageDC, 0, 0, SRCINVERT);
  dc->BitBlt(x, y, w, h, &maskDC, 0, 0, SRCAND);
  dc->BitBlt(x, y, w, h, &imageDC, 0, 0, SRCINVERT);
  dc->SetBkColor(oldBk);
  dc->SetTextColor(oldText);
  imageDC.SelectObject(oldImage);
  maskDC.SelectObject(oldMask);
}

// ---- translucent layer ------------------------------------------------------------------

void ZRMFC_Graphics::BeginAlphaBlend(int opacity) {
  if (!m_dc) return;
  // Layers do not nest: an open one is blended before the new one starts.
  if (m_layerDC) EndAlphaBlend();
  CRect box;
  m_dc->GetClipBox(&box);
  auto layer = std::make_unique<CDC>();
  if (!layer->CreateCompatibleDC(m_dc) || !m_layerBitmap.CreateCompatibleBitmap(m_dc, box.Width(), box.Height())) {
    // Without a layer EndAlphaBlend does nothing. Deleting the bitmap leaves the member empty for
    // the next attempt.
    m_layerBitmap.DeleteObject();
    return;
  }
  m_layerOldBitmap = layer->SelectObject(&m_layerBitmap);
  // Same coordinates as the target; the layer starts as a copy of the picture.
  layer->SetWindowOrg(box.left, box.top);
  // The copy is needed because EndAlphaBlend blends the whole box: untouched pixels then mix with
  // themselves and do not change. At opacity 128 a target of 100 under a drawn 200 becomes about
  // 150, and an untouched 100 stays 100.
  layer->BitBlt(box.left, box.top, box.Width(), box.Height(), m_dc, box.left, box.top, SRCCOPY);
  m_layerOpacity = std::clamp(opacity, 0, 255);
  // From here the raw pointer owns the context, until EndAlphaBlend or the destructor deletes it.
  m_layerDC = layer.release();
}

void ZRMFC_Graphics::EndAlphaBlend() {
  if (!m_layerDC) return;
  CRect box;
  // The box is read again, so the target's clip region must be the same as in BeginAlphaBlend; the
  // layer covers just that area.
  m_dc->GetClipBox(&box);
  // The one opacity applies to the whole layer; no alpha is read from its pixels.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(m_layerOpacity), 0};
  m_dc->AlphaBlend(box.left, box.top, box.Width(), box.Height(), m_layerDC, box.left, box.top, box.Width(),
                   box.Height(), blend);
  // The order matters: the bitmap leaves the context, the context is deleted, then the bitmap, as
  // GDI does not delete a bitmap that is still selected. The emptied member can then be created
  // anew.
  m_layerDC->SelectObject(m_layerOldBitmap);
  m_layerOldBitmap = nullptr;
  delete m_layerDC;
  m_layerDC = nullptr;
  m_layerBitmap.DeleteObject();
}
