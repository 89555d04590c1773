// A free drawing in view pixels: coloured segments (also drawn pen-style with MoveTo and
// LineTo), coloured circles, and one translucent area of horizontal runs blended over
// the view through the manager's device context.
#pragma once

#include <shapekit/GE_Base.h>

#include <foundation/GPoint.h>
#include <mfc/CPoint.h>
#include <mfc/CRect.h>

#include <cstdint>
#include <memory>
#include <vector>

class CGBitmap;

struct GE_ML_Segment {
  FWK::GPoint m_first;
  FWK::GPoint m_second;
  unsigned long m_color = 0;
};

// Drawn as a circle from the rectangle's centre and width.
struct GE_ML_Ellipse {
  CRect m_rect;
  bool m_bFilled = false;
  unsigned long m_color = 0;
};

class GE_MultiLine : public GE_Base {
 public:
  GE_MultiLine(GE_Container* container, GE_Mode type = GE_MODE_NONE);
  // Copies get their own area bitmap of the same size.
  GE_MultiLine(const GE_MultiLine& other);
  GE_MultiLine& operator=(const GE_MultiLine& other);
  ~GE_MultiLine() override;

  // Segments, then circles, then the translucent area; false.
  bool Draw(FWK::IGraphics* graphics) override;
  // The base attributes and no drawing.
  GE_Base* Clone() const override;

  void AddSegment(CPoint a, CPoint b, unsigned long color);
  void AddShadowLine(CPoint a, CPoint b, unsigned long color) { AddSegment(a, b, color); }
  void MoveTo(CPoint p) { m_current = p; }
  void LineTo(CPoint p, unsigned long color);
  void AddCircle(CRect rect, bool filled, unsigned long color);
  // Sizes the area bitmap and appends runCount (x, y, length) runs relative to (x, y);
  // the position, size, colour and opacity apply to every run held. Nothing changes
  // when the bitmap cannot be sized.
  void SetTransparentArea(int bitsPerPixel, int width, int height, int x, int y, const short* runs, int runCount,
                          unsigned long color, unsigned char alpha);

  const std::vector<GE_ML_Segment>& GetSegments() const { return m_segments; }
  const std::vector<int16_t>& GetRuns() const { return m_runs; }

 protected:
  void DrawTransparentArea();

  std::vector<GE_ML_Segment> m_segments;
  std::vector<GE_ML_Ellipse> m_circles;
  CPoint m_current;
  std::unique_ptr<CGBitmap> m_area;
  std::vector<int16_t> m_runs;
  uint8_t m_alpha;
  int32_t m_areaX, m_areaY, m_areaWidth, m_areaHeight;
  unsigned long m_areaColor;
};
