// A drawing surface for tests that records every call of FWK::IGraphics with its
// integer arguments, points, texts, pens, brushes and fonts, so that a test can assert
// what was drawn, where, in which order and style. Text extents are measured with the
// real fonts through the platform's GDI layer, so layout rules see real sizes.
#pragma once

#include <foundation/IGraphics.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kxtest {

struct GraphicsCall {
  std::string op;                   // the operation's name, such as "DrawLineShadow"
  std::vector<int> args;            // integer arguments in order (coordinates, sizes, flags)
  std::vector<FWK::Point> points;   // the point list of polylines, segments and polygons
  std::string text;                 // texts of DrawText and GetTextExtent
  float headSize = 0.0f;            // DrawArrow
  int arrowType = -1;               // DrawArrow
  bool upright = false;             // DrawCross
  std::optional<FWK::GPen> pen;     // copies of the attributes given (absent for null)
  std::optional<FWK::GBrush> brush;
  std::optional<FWK::GFont> font;

  // "DrawLine(1,2,3,4)": the name with the integer arguments, handy in failure output.
  std::string Describe() const;
};

class RecordingGraphics : public FWK::IGraphics {
 public:
  RecordingGraphics();
  ~RecordingGraphics() override;
  RecordingGraphics(const RecordingGraphics&) = delete;
  RecordingGraphics& operator=(const RecordingGraphics&) = delete;

  const std::vector<GraphicsCall>& Calls() const { return m_calls; }
  // The calls of one operation, in order.
  std::vector<GraphicsCall> Find(const std::string& op) const;
  size_t Count(const std::string& op) const;
  // Every drawing call (text measurement left out), one Describe() a line.
  std::string Dump() const;
  void Clear() { m_calls.clear(); }
  // While off, GetTextExtent is answered but not recorded (on by default).
  void RecordTextExtents(bool on) { m_recordExtents = on; }

  // The size of the text block in the font through the platform's fonts: the widest
  // line and the sum of the line heights; lines end at "\n" (a "\r" before it is dropped).
  static void MeasureText(int* width, int* height, const char* text, const FWK::GFont& font);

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
  void SetShadowColor(unsigned int color) override;
  void SetShadowGrayscale(int grayscale) override;

 private:
  GraphicsCall& Record(const char* op, std::initializer_list<int> args, const FWK::GPen* pen = nullptr,
                       const FWK::GBrush* brush = nullptr, const FWK::GFont* font = nullptr);

  std::vector<GraphicsCall> m_calls;
  bool m_recordExtents = true;
};

}  // namespace kxtest
