/*
 * Draws chart elements laid out on the view rather than on the image: a vertical bar, a bar chart,
 * a polyline and blocks of text lines. The shared base combines a normalizing matrix, an x/y range
 * and the view size into the matrix that leads to screen pixels. Pointer input takes another path:
 * ContainerToScreen applies the container's own matrix, so hit tests compare in pixels. In the bar
 * chart, Distance2 picks the active vertex and Draw highlights it, so both take their bar edges
 * from BarEdges.
 */
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Zone.h>

#include <imagebank/CGInfoText.h>

#include "GE_Internal.h"

#include <algorithm>

// ---- GE_Zone ----------------------------------------------------------------------

GE_Zone::GE_Zone(GE_Container* container, int vertexCount, GE_Mode type)
    : GE_Interactive(container, vertexCount, type), m_normalizing(), m_xMin(0.0f), m_xMax(1.0f), m_yMin(0.0f), m_yMax(1.0f) {}

GE_Zone::GE_Zone(const GE_Zone& other)
    : GE_Interactive(other),
      m_normalizing(other.m_normalizing),
      m_xMin(other.m_xMin),
      m_xMax(other.m_xMax),
      m_yMin(other.m_yMin),
      m_yMax(other.m_yMax) {}

GE_Zone& GE_Zone::operator=(const GE_Zone& other) {
  if (this == &other) return *this;
  GE_Interactive::operator=(other);
  m_normalizing = other.m_normalizing;
  m_xMin = other.m_xMin;
  m_xMax = other.m_xMax;
  m_yMin = other.m_yMin;
  m_yMax = other.m_yMax;
  return *this;
}

GE_Zone::~GE_Zone() = default;

void GE_Zone::Copy(const GE_Zone* other) {
  if (other == nullptr || other == this) return;
  GE_Interactive::Copy(static_cast<const GE_Interactive*>(other));
  m_normalizing = other->m_normalizing;
  m_xMin = other->m_xMin;
  m_xMax = other->m_xMax;
  m_yMin = other->m_yMin;
  m_yMax = other->m_yMax;
}

TI_Mat GE_Zone::GetI2SMat() const {
  float W = 0.0f, H = 0.0f;
  ge::ViewSize(m_container, W, H);
  TI_Mat rect(m_xMax - m_xMin, m_yMax - m_yMin, 1.0f);
  rect.SetTranslation(m_xMin, m_yMin, 0.0f);
  return m_normalizing * rect * TI_Mat(W, H, 1.0f);
}

TI_Mat GE_Zone::GetS2IMat() const { return GetI2SMat().Inv(); }

void GE_Zone::ApplyTransformation(TI_Mat& /*m*/) {}
bool GE_Zone::IsResettable() const { return false; }
void GE_Zone::ProjectOnPlane(TI_3Vec* /*plane*/) {}

// Uses the container's matrix, not the zone's GetI2SMat, because pointer positions arrive in the
// container's image coordinates. Without a container the point passes through unchanged.
TI_3Vec GE_Zone::ContainerToScreen(const TI_3Vec& imagePoint) const {
  return m_container ? imagePoint * m_container->GetI2SMat() : imagePoint;
}

// ---- GE_Bar -----------------------------------------------------------------------

GE_Bar::GE_Bar(GE_Container* container) : GE_Zone(container, 1, GE_MODE_BAR), m_bHorizontal(false) {
  m_vertices[0] = GE_Vertex(TI_3Vec(0.5f, 0.5f, 0.0f), GE_COORDS_VIEW_FRACTION);
}

GE_Bar::GE_Bar(const GE_Bar& other) : GE_Zone(other), m_bHorizontal(other.m_bHorizontal) {}

GE_Bar& GE_Bar::operator=(const GE_Bar& other) {
  if (this == &other) return *this;
  GE_Zone::operator=(other);
  m_bHorizontal = other.m_bHorizontal;
  return *this;
}

GE_Bar::~GE_Bar() = default;

GE_Base* GE_Bar::Clone() const {
  auto* clone = new GE_Bar(m_container);
  clone->GE_Zone::Copy(this);
  return clone;
}

bool GE_Bar::Draw(FWK::IGraphics* graphics) {
  if (graphics == nullptr) return true;
  const GE_Vertex v = TransformCoord(GetVertex(0), GE_COORDS_VIEW_FRACTION);
  const GE_Vertex top = TransformCoord(GE_Vertex(TI_3Vec(v.x, m_yMin, 0.0f), GE_COORDS_VIEW_FRACTION), GE_COORDS_SCREEN);
  const GE_Vertex bottom = TransformCoord(GE_Vertex(TI_3Vec(v.x, m_yMax, 0.0f), GE_COORDS_VIEW_FRACTION), GE_COORDS_SCREEN);
  FWK::GPen pen = GetPen(true);
  graphics->DrawLineShadow(ge::Round(top.x), ge::Round(top.y), ge::Round(bottom.x), ge::Round(bottom.y), &pen);
  if (m_bActive) {
    // Two 20-pixel arrows pointing outward, their tips 30 pixels from the bar.
    const GE_Vertex m = TransformCoord(GE_Vertex(TI_3Vec(v.x, 0.5f, 0.0f), GE_COORDS_VIEW_FRACTION), GE_COORDS_SCREEN);
    const TI_3Vec R = m + TI_3Vec(30.0f, 0.0f, 0.0f);
    const TI_3Vec L = m - TI_3Vec(30.0f, 0.0f, 0.0f);
    // Every segment starts at a tip: first the shaft, then two barbs. With m.x = 400 the right
    // arrow has its tip at 430, its shaft runs back to 410 and its barbs end at 420, 10 pixels
    // above and below.
    const TI_3Vec ends[6][2] = {{R, R + TI_3Vec(-20, 0, 0)}, {R, R + TI_3Vec(-10, -10, 0)}, {R, R + TI_3Vec(-10, 10, 0)},
                                {L, L + TI_3Vec(20, 0, 0)},  {L, L + TI_3Vec(10, 10, 0)},   {L, L + TI_3Vec(10, -10, 0)}};
    FWK::PointList points;
    for (const auto& segment : ends) {
      for (const TI_3Vec& p : segment) points.push_back(FWK::Point{ge::Round(p.x), ge::Round(p.y)});
    }
    graphics->DrawSegmentsShadow(points, &pen);
  }
  return true;
}

// Converts twice, from container coordinates to screen pixels and then to the mode the vertex is
// already stored in, so a drag does not change that mode.
void GE_Bar::Modify(const GE_Vertex& mouse) {
  const GE_Vertex screen(ContainerToScreen(mouse), GE_COORDS_SCREEN);
  GE_Vertex v = TransformCoord(screen, GetVertex(0).GetCoordsMode());
  // A transform without an inverse can give infinite or NaN coordinates; the bar then keeps its
  // last position.
  if (!ge::IsFinite(v)) return;
  m_vertices[0] = v;
}

// Measures squared pixels across the bar and ignores the offset along it. For a vertical bar at x
// = 400, a pointer at (403, 50) leaves d = (3, 0), so d2 is 9. A miss, or a bar that is not
// interactive, returns the threshold plus one.
float GE_Bar::Distance2(const TI_3Vec& imagePoint, bool* changed) {
  TI_3Vec d = ContainerToScreen(imagePoint) - GetScreenCoords(0);
  if (m_bHorizontal) {
    d.x = 0.0f;
  } else {
    d.y = 0.0f;
  }
  d.z = 0.0f;
  float result = GetHitThreshold() + 1.0f;
  if (m_bInteractive) {
    const int before = m_activeVertex;
    const float d2 = d.Abs2();
    m_activeVertex = d2 < result ? 0 : -1;
    if (m_activeVertex == 0) result = d2;
    if (m_activeVertex != before) {
      if (changed) *changed = true;
      Invalidate();
    }
  }
  return result;
}

// ---- GE_BarChart ------------------------------------------------------------------

GE_BarChart::GE_BarChart(GE_Container* container) : GE_Zone(container, 0, GE_MODE_BARCHART) {}
GE_BarChart::~GE_BarChart() = default;

GE_Base* GE_BarChart::Clone() const {
  auto* clone = new GE_BarChart(m_container);
  clone->GE_Zone::Copy(this);
  return clone;
}

// Each bar fills 88% of its slot, centred. With 10 bars across 1000 pixels, slot 2 runs from 200
// to 300 and its bar from 206 to 294. The vertex count is a divisor, so it must not be zero.
void GE_BarChart::BarEdges(int i, float w, float* x0, float* x1) const {
  const float s = w / static_cast<float>(GetNImageCoords());
  *x0 = (static_cast<float>(i) + 0.5f - 0.44f) * s;
  *x1 = (static_cast<float>(i) + 0.5f + 0.44f) * s;
}

bool GE_BarChart::Draw(FWK::IGraphics* graphics) {
  const int n = GetNImageCoords();
  // Charts with fewer than three values are left to the base class. This comes before the null
  // test, so the base can receive a null graphics.
  if (n < 3) return GE_Interactive::Draw(graphics);
  if (graphics == nullptr) return true;
  FWK::GPen pen = GetPen(true);
  GE_Color color;
  int width = 0;
  GetCurPenProperties(color, width);
  FWK::GBrush normal = GetBrush();
  normal.SetColor(color);
  GE_Color light = color;
  light.Blend(GE_Color(0xFFFFFFFFu), 0.5f);
  FWK::GBrush highlight = GetBrush();
  highlight.SetColor(light);
  float W = 0.0f, H = 0.0f;
  ge::ViewSize(m_container, W, H);
  for (int i = 0; i < n; ++i) {
    float x0 = 0.0f, x1 = 0.0f;
    BarEdges(i, W, &x0, &x1);
    const float y = GetScreenCoords(i).y;
    graphics->DrawRectangleShadow(ge::Round(x0), ge::Round(H), ge::Round(x1), ge::Round(y), &pen,
                                  i == m_activeVertex ? &highlight : &normal);
  }
  return true;
}

float GE_BarChart::Distance2(const TI_3Vec& imagePoint, bool* changed) {
  const TI_3Vec q = ContainerToScreen(imagePoint);
  float result = GetHitThreshold() + 1.0f;
  if (!m_bInteractive) return result;
  const int before = m_activeVertex;
  // Cleared before the scan so that a pointer far from the bars ends with no active bar; before
  // keeps the old index to detect a change.
  m_activeVertex = -1;
  float W = 0.0f, H = 0.0f;
  ge::ViewSize(m_container, W, H);
  for (int i = 0; i < GetNImageCoords(); ++i) {
    float x0 = 0.0f, x1 = 0.0f;
    BarEdges(i, W, &x0, &x1);
    const float y = GetScreenCoords(i).y;
    const float d = TI_3Vec(q.x, q.y, 0.0f).DistanceFromRectangle(TI_3Vec(x0, y, 0.0f), TI_3Vec(x1, H, 0.0f));
    // The limit shrinks with each hit, so the nearest bar wins and a tie goes to the lower index.
    if (d * d < result) {
      m_activeVertex = i;
      result = d * d;
    }
  }
  if (m_activeVertex != before) {
    if (changed) *changed = true;
    Invalidate();
  }
  return result;
}

// ---- GE_Graph ---------------------------------------------------------------------

GE_Graph::GE_Graph(GE_Container* container) : GE_Zone(container, 0, GE_MODE_GRAPH) { m_bInteractive = false; }
GE_Graph::~GE_Graph() = default;

GE_Base* GE_Graph::Clone() const {
  auto* clone = new GE_Graph(m_container);
  clone->GE_Zone::Copy(this);
  return clone;
}

bool GE_Graph::Draw(FWK::IGraphics* graphics) {
  if (GetNImageCoords() <= 2) return GE_Interactive::Draw(graphics);
  if (graphics == nullptr) return true;
  FWK::PointList points;
  for (int i = 0; i < GetNImageCoords(); ++i) {
    const GE_Vertex s = GetScreenCoords(i);
    points.push_back(FWK::Point{ge::Round(s.x), ge::Round(s.y)});
  }
  FWK::GPen pen = GetPen(true);
  graphics->DrawPolylineShadow(points, &pen);
  return true;
}

// ---- GE_TextResult ----------------------------------------------------------------

GE_TextResult::GE_TextResult(GE_Container* container)
    : GE_Zone(container, 0, GE_MODE_TEXTRESULT), m_results(new CGInfoTextArray) {
  m_bInteractive = false;
}

// The destructor deletes m_results, so a copy needs an array of its own; a shared pointer would be
// deleted twice.
GE_TextResult::GE_TextResult(const GE_TextResult& other) : GE_Zone(other), m_results(new CGInfoTextArray) {
  m_results->Copy(*other.m_results);
}

GE_TextResult& GE_TextResult::operator=(const GE_TextResult& other) {
  // Needed for more than speed: SetResults frees m_results before it copies, so assigning an
  // object to itself would lose its lines.
  if (this == &other) return *this;
  GE_Zone::operator=(other);
  SetResults(other.m_results);
  return *this;
}

GE_TextResult::~GE_TextResult() { delete m_results; }

GE_Base* GE_TextResult::Clone() const {
  auto* clone = new GE_TextResult(m_container);
  clone->Copy(static_cast<const GE_Base*>(this));
  return clone;
}

void GE_TextResult::Copy(const GE_Base* other) {
  const auto* source = dynamic_cast<const GE_TextResult*>(other);
  if (source == nullptr || source == this) return;
  SetResults(source->m_results);
}

bool GE_TextResult::IsResettable() const { return true; }

void GE_TextResult::SetResults(const CGInfoTextArray* results) {
  m_results->Free();
  if (results) m_results->Copy(*results);
  Invalidate();
}

namespace {

// w and h are the extent of the letter I, used as spacing unit and row height; c0, c1 and c2 are
// the greatest widths of the label, value and unit columns.
struct Metrics {
  int w = 0, h = 0, c0 = 0, c1 = 0, c2 = 0;
};

Metrics Measure(FWK::IGraphics* graphics, const CGInfoTextArray& lines, FWK::GFont& font) {
  Metrics m;
  graphics->GetTextExtent(&m.w, &m.h, "I", &font);
  m.c0 = lines.GetMaxTextLength(graphics, &font, 0);
  m.c1 = lines.GetMaxTextLength(graphics, &font, 1);
  m.c2 = lines.GetMaxTextLength(graphics, &font, 2);
  return m;
}

}  // namespace

bool GE_TextResult::Draw(FWK::IGraphics* graphics) {
  if (m_results == nullptr || m_container == nullptr || graphics == nullptr) return false;
  const int n = static_cast<int>(m_results->GetSize());
  FWK::GFont font = GetTextFont(true);
  float fw = 0.0f, fh = 0.0f;
  ge::ViewSize(m_container, fw, fh);
  const int W = ge::Trunc(fw), H = ge::Trunc(fh);

  // Grow the font while the column blocks that fit across the view still hold every line.
  for (int guard = 0; guard < 1000; ++guard) {
    FWK::GFont bigger = font;
    bigger.SetSize(font.GetSize() + 1);
    const Metrics m = Measure(graphics, *m_results, bigger);
    // Both tests protect the divisions below, which need a positive row height and room for at
    // least one row.
    if (m.h <= 0 || H / m.h == 0) break;
    const int blockWidth = m.c0 + m.c1 + m.c2 + 4 * m.w + m.w / 2;
    // The blocks that fit across must cover the blocks needed. With H = 600, rows of 20 and 45
    // lines, 45 / 30 + 1 = 2 blocks are needed: in a view 800 wide a block of 300 passes and one
    // of 410 fails. An exact fill of 30 lines also asks for 2.
    if (blockWidth <= 0 || W / blockWidth < n / (H / m.h) + 1) break;
    font = bigger;
  }
  // The metrics inside the loop belong to the size being tried, so the accepted font is measured
  // again.
  const Metrics m = Measure(graphics, *m_results, font);
  // With w = 4 and columns of 60, 40 and 20, the label starts at 2, the value ends at 110, the
  // unit starts at 114 and the block ends at e = 134. The extra gap of 2 * w is added only if two
  // blocks take less than the view's width.
  const int labelLeft = m.w / 2;
  const int valueRight = m.w / 2 + m.c0 + 2 * m.w + m.c1;
  const int unitLeft = m.w / 2 + m.c0 + 3 * m.w + m.c1;
  const int e = m.w / 2 + m.c0 + m.c1 + m.c2 + 3 * m.w;
  const int step = 2 * e < W ? e + 2 * m.w : e;

  int x = 0, y = 0;
  for (int i = 0; i < n; ++i) {
    const CGInfoText* line = m_results->GetAt(i);
    if (line == nullptr) continue;
    // A row is placed only where it fits whole: with H = 600 and rows of 20 the last one starts at
    // 580, and the next line opens a new column. Null entries use no row.
    if (y > H - m.h) {
      x += step;
      y = 0;
    }
    const CGDrawText* t = line->m_aText;
    const std::string label = t[0].m_strText + ":";
    font.SetColor(static_cast<unsigned int>(t[0].m_rgbColor));
    graphics->DrawTextShadow(label.c_str(), x + labelLeft, y, 0, &font);
    if (!t[1].m_strText.empty() || !t[2].m_strText.empty()) {
      font.SetColor(static_cast<unsigned int>(t[1].m_rgbColor));
      graphics->DrawTextShadow(t[1].m_strText.c_str(), x + valueRight, y, FWK::TEXT_RIGHT, &font);
      font.SetColor(static_cast<unsigned int>(t[2].m_rgbColor));
      graphics->DrawTextShadow(t[2].m_strText.c_str(), x + unitLeft, y, 0, &font);
    }
    y += m.h;
  }
  return true;
}
