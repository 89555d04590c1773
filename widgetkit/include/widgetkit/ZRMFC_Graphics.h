// The drawing surface of graphic elements over a device context: pens, brushes and
// fonts are made from the framework attributes for one call each; a translucent layer
// (BeginAlphaBlend / EndAlphaBlend) redirects drawing into a copy of the clip box that is
// blended back with constant opacity.
#pragma once

#include <foundation/IGraphics.h>
#include <mfc/CDC.h>

#include <cstdint>
#include <memory>

class ZRMFC_Graphics : public FWK::IGraphics {
 public:
  // The target context is not owned; a null context makes every operation a no-op.
  explicit ZRMFC_Graphics(CDC* dc);
  ~ZRMFC_Graphics() override;
  ZRMFC_Graphics(const ZRMFC_Graphics&) = delete;
  ZRMFC_Graphics& operator=(const ZRMFC_Graphics&) = delete;

  void DrawLine(int x1, int y1, int x2, int y2, FWK::GPen* pen) override;
  void DrawLineShadow(int x1, int y1, int x2, int y2, FWK::GPen* pen) override;
  void DrawPolyline(const FWK::PointList& points, FWK::GPen* pen) override;
  void DrawPolylineShadow(const FWK::PointList& points, FWK::GPen* pen) override;
  void DrawSegments(const FWK::PointList& points, FWK::GPen* pen) override;
  void DrawSegmentsShadow(const FWK::PointList& points, FWK::GPen* pen) override;
  void DrawCross(int x, int y, int halfSize, bool upright, FWK::GPen* pen) override;
  void DrawCrossShadow(int x, int y, int halfSize, bool upright, FWK::GPen* pen) override;
  void DrawArrow(int x1, int y1, int x2, int y2, FWK::E_ARROW_TYPE type, float headSize, FWK::GPen* pen) override;
  void DrawArrowShadow(int x1, int y1, int x2, int y2, FWK::E_ARROW_TYPE type, float headSize,
                       FWK::GPen* pen) override;
  // Width: the widest line + 1; height: the sum of (line height + 1).
  void GetTextExtent(int* width, int* height, const char* text, FWK::GFont* font) override;
  void DrawText(const char* text, int x, int y, unsigned int flags, FWK::GFont* font) override;
  void DrawTextShadow(const char* text, int x, int y, unsigned int flags, FWK::GFont* font) override;
  void DrawCircle(int cx, int cy, int radius, FWK::GPen* pen, FWK::GBrush* brush) override;
  void DrawCircleShadow(int cx, int cy, int radius, FWK::GPen* pen, FWK::GBrush* brush) override;
  void DrawArc(int x1, int y1, int cx, int cy, int x2, int y2, int radius, FWK::GPen* pen) override;
  void DrawArcShadow(int x1, int y1, int cx, int cy, int x2, int y2, int radius, FWK::GPen* pen) override;
  void DrawRectangle(int left, int top, int right, int bottom, FWK::GPen* pen, FWK::GBrush* brush) override;
  void DrawRectangleShadow(int left, int top, int right, int bottom, FWK::GPen* pen, FWK::GBrush* brush) override;
  void DrawPolygon(const FWK::PointList& points, FWK::GPen* pen, FWK::GBrush* brush) override;
  void DrawPolygonShadow(const FWK::PointList& points, FWK::GPen* pen, FWK::GBrush* brush) override;
  void DrawIcon(int x, int y, FWK::GIcon* icon) override;
  void BeginAlphaBlend(int opacity) override;
  void EndAlphaBlend() override;
  void SetShadowColor(unsigned int color) override { m_shadowColor = color; }
  void SetShadowGrayscale(int grayscale) override { m_shadowGrayscale = grayscale; }

  // The GDI objects made from framework attributes (exposed for their tests).
  static bool MakePen(const FWK::GPen& pen, CPen& out);
  static bool MakeBrush(const FWK::GBrush& brush, CBrush& out);
  static bool MakeFont(const FWK::GFont& font, CFont& out);
  // Head size of an arrow of that length: 0.3 x length x tanh(size / (0.3 x length)).
  static float ArrowHeadSize(float length, float size);

  bool IsLayerOpen() const { return m_layerDC != nullptr; }
  uint32_t GetPointBufferCapacity() const { return m_pointCapacity; }

 private:
  CDC* Current() const { return m_layerDC ? m_layerDC : m_dc; }
  void DrawTextLayers(const char* text, int x, int y, unsigned int flags, FWK::GFont* font, bool shadow);
  FWK::GPen ShadowPen(const FWK::GPen* pen) const;

  CDC* m_dc;
  CDC* m_layerDC = nullptr;
  FWK::GPen m_defaultPen;
  FWK::GFont m_defaultFont;
  CBitmap m_layerBitmap;
  CBitmap* m_layerOldBitmap = nullptr;
  int32_t m_layerOpacity = 255;
  std::unique_ptr<POINT[]> m_points;
  uint32_t m_pointCapacity = 0;
  uint32_t m_shadowColor = 0;
  int32_t m_shadowGrayscale = 0;
};
