// The framework's drawing surface over the OpenGL device, so that element managers draw
// over the OpenGL image as they do over a GDI context. Made for one manager draw while
// the device's context is current; coordinates are window pixels, colours 0x00BBGGRR.
#pragma once

#include <foundation/IGraphics.h>

#include <string>
#include <vector>

class COGL_Device;

class COGL_Graphics : public FWK::IGraphics {
 public:
  explicit COGL_Graphics(COGL_Device* device) : m_device(device) {}
  COGL_Graphics(const COGL_Graphics&) = default;
  COGL_Graphics& operator=(const COGL_Graphics&) = default;
  ~COGL_Graphics() override = default;

  void DrawLine(int x1, int y1, int x2, int y2, FWK::GPen* pen) override;
  void DrawLineShadow(int x1, int y1, int x2, int y2, FWK::GPen* pen) override;
  void DrawPolyline(const FWK::PointList& points, FWK::GPen* pen) override;
  void DrawPolylineShadow(const FWK::PointList& points, FWK::GPen* pen) override;
  void DrawSegments(const FWK::PointList& points, FWK::GPen* pen) override;
  void DrawSegmentsShadow(const FWK::PointList& points, FWK::GPen* pen) override;
  void DrawCross(int x, int y, int halfSize, bool upright, FWK::GPen* pen) override;
  void DrawCrossShadow(int x, int y, int halfSize, bool upright, FWK::GPen* pen) override;
  void DrawArrow(int x1, int y1, int x2, int y2, FWK::E_ARROW_TYPE type, float headSize, FWK::GPen* pen) override;
  void DrawArrowShadow(int x1, int y1, int x2, int y2, FWK::E_ARROW_TYPE type, float headSize, FWK::GPen* pen) override;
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
  // A grey shadow: the same level in red, green and blue.
  void SetShadowGrayscale(int grayscale) override;
  unsigned int GetShadowColor() const { return m_shadowColor; }

  // The points of an arc of radii rx, ry between two angles in degrees (smaller to
  // larger, in 72 steps) about (cx, cy), y downwards.
  static FWK::PointList ArcPoints(int cx, int cy, int rx, int ry, float angle1, float angle2);
  // The separate line segments of an arrow (pairs of points), as DrawArrow draws them.
  static std::vector<FWK::Point> ArrowSegments(int x1, int y1, int x2, int y2, int type, float headSize);
  // The angle in degrees (0 to 360, counter-clockwise on the screen) of a point seen
  // from a centre.
  static float ScreenAngle(int cx, int cy, int x, int y);
  // Where DrawText puts the top-left corner of a w x h text anchored at (x, y).
  static void AnchorText(int x, int y, int w, int h, unsigned int flags, int* outX, int* outY);

 private:
  // The shadow offset: one pixel, the pen's width when printing.
  int ShadowOffset(const FWK::GPen* pen) const;
  FWK::GPen ShadowPen(const FWK::GPen& pen) const;
  FWK::GPen OutlineShadowPen(const FWK::GPen* pen) const;
  // One line primitive with the pen: separate lines, or a strip through the points.
  void Lines(const std::vector<FWK::Point>& points, const FWK::GPen& pen, bool strip);
  void Outline(const FWK::PointList& points, const FWK::GPen& pen);
  bool MeasureText(const std::string& text, const FWK::GFont& font, int* width, int* height);

  COGL_Device* m_device;
  unsigned int m_shadowColor = 0;
};
