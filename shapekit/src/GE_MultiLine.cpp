#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_MultiLine.h>

#include <gdi/gdi.h>
#include <imagebank/CGBitmap.h>
#include <mfc/CDC.h>

GE_MultiLine::GE_MultiLine(GE_Container* container, GE_Mode type)
    : GE_Base(container, type), m_alpha(0), m_areaX(0), m_areaY(0), m_areaWidth(0), m_areaHeight(0), m_areaColor(0) {}

GE_MultiLine::GE_MultiLine(const GE_MultiLine& other)
    : GE_Base(other),
      m_segments(other.m_segments),
      m_circles(other.m_circles),
      m_current(other.m_current),
      m_area(other.m_area ? std::make_unique<CGBitmap>(*other.m_area) : nullptr),
      m_runs(other.m_runs),
      m_alpha(other.m_alpha),
      m_areaX(other.m_areaX),
      m_areaY(other.m_areaY),
      m_areaWidth(other.m_areaWidth),
      m_areaHeight(other.m_areaHeight),
      m_areaColor(other.m_areaColor) {}

GE_MultiLine& GE_MultiLine::operator=(const GE_MultiLine& other) {
  if (this == &other) return *this;
  GE_Base::operator=(other);
  m_segments = other.m_segments;
  m_circles = other.m_circles;
  m_current = other.m_current;
  m_area = other.m_area ? std::make_unique<CGBitmap>(*other.m_area) : nullptr;
  m_runs = other.m_runs;
  m_alpha = other.m_alpha;
  m_areaX = other.m_areaX;
  m_areaY = other.m_areaY;
  m_areaWidth = other.m_areaWidth;
  m_areaHeight = other.m_areaHeight;
  m_areaColor = other.m_areaColor;
  return *this;
}

GE_MultiLine::~GE_MultiLine() = default;

GE_Base* GE_MultiLine::Clone() const {
  auto* clone = new GE_MultiLine(m_container, GE_MODE_NONE);
  clone->GE_Base::Copy(this);
  return clone;
}

void GE_MultiLine::AddSegment(CPoint a, CPoint b, unsigned long color) {
  GE_ML_Segment segment;
  segment.m_first = FWK::GPoint(a.x, a.y);
  segment.m_second = FWK::GPoint(b.x, b.y);
  segment.m_color = color;
  m_segments.push_back(segment);
}

void GE_MultiLine::LineTo(CPoint p, unsigned long color) {
  AddSegment(m_current, p, color);
  m_current = p;
}

void GE_MultiLine::AddCircle(CRect rect, bool filled, unsigned long color) {
  GE_ML_Ellipse circle;
  circle.m_rect = rect;
  circle.m_bFilled = filled;
  circle.m_color = color;
  m_circles.push_back(circle);
}

void GE_MultiLine::SetTransparentArea(int bitsPerPixel, int width, int height, int x, int y, const short* runs,
                                      int runCount, unsigned long color, unsigned char alpha) {
  if (!m_area) m_area = std::make_unique<CGBitmap>();
  if (!m_area->SetSize(width, height, bitsPerPixel, false, 0, 0)) return;
  m_areaY = y;
  m_alpha = alpha;
  m_areaWidth = width;
  m_areaHeight = height;
  m_areaX = x;
  m_areaColor = color;
  if (runs != nullptr && runCount > 0) m_runs.insert(m_runs.end(), runs, runs + 3 * static_cast<size_t>(runCount));
}

bool GE_MultiLine::Draw(FWK::IGraphics* graphics) {
  if (graphics) {
    FWK::GPen pen(FWK::GPen::SOLID, 1, 0);
    for (const GE_ML_Segment& s : m_segments) {
      pen.SetColor(static_cast<unsigned int>(s.m_color));
      graphics->DrawLine(s.m_first.x, s.m_first.y, s.m_second.x, s.m_second.y, &pen);
    }
    FWK::GBrush brush(0, FWK::GBrush::NORMAL);
    for (const GE_ML_Ellipse& c : m_circles) {
      pen.SetColor(static_cast<unsigned int>(c.m_color));
      brush.SetColor(static_cast<unsigned int>(c.m_color));
      const CRect& r = c.m_rect;
      graphics->DrawCircle((r.left + r.right) / 2, (r.top + r.bottom) / 2, (r.right - r.left) / 2, &pen,
                           c.m_bFilled ? &brush : nullptr);
    }
  }
  DrawTransparentArea();
  return false;
}

void GE_MultiLine::DrawTransparentArea() {
  if (m_alpha == 0 || !m_area || m_area->GetDC() == nullptr) return;
  GE_Manager* manager = m_container ? m_container->GetManager() : nullptr;
  CDC* view = manager ? manager->GetDC() : nullptr;
  if (view == nullptr || view->GetSafeHdc() == nullptr) return;
  // The output bitmap's translucent span drawing, at the area's depth.
  CGBitmap::DrawTransparentArea(view, m_area->GetDstDepth(), m_areaWidth, m_areaHeight, m_areaX, m_areaY,
                                m_runs.data(), static_cast<int>(m_runs.size() / 3), m_areaColor, m_alpha);
}
