// Elements of a variable number of points: the polygon built click by click (with its
// shutter), the freehand line recorded from the mouse, and the spline through clicked
// control points (with optional parallel curves and a shutter).
#pragma once

#include <shapekit/GE_Shape.h>

class TI_BitVol;
class TI_Spline;

class GE_Polygon : public GE_Shape {
 public:
  explicit GE_Polygon(GE_Container* container);
  GE_Polygon(const GE_Polygon&) = default;
  GE_Polygon& operator=(const GE_Polygon&) = default;
  ~GE_Polygon() override;

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  void Modify(const GE_Vertex& mouse) override;
  using GE_Interactive::LButtonDown;
  // Appends, inserts on the nearest edge or moves the grabbed vertex.
  bool LButtonDown(const GE_Vertex& mouse) override;
  void DrawShutter(FWK::IGraphics* graphics) override;

  void Close() { m_bOpen = false; }
  bool IsOpen() const { return m_bOpen; }

 protected:
  // Rounded screen points, each pixel position once; closed polygons end on the first.
  void BuildPointList(FWK::PointList& points) const;

  bool m_bOpen;
};

class GE_Freehand : public GE_Interactive {
 public:
  GE_Freehand();
  GE_Freehand(GE_Container* container, GE_Mode mode);
  GE_Freehand(const GE_Freehand&) = default;
  GE_Freehand& operator=(const GE_Freehand&) = default;
  ~GE_Freehand() override;

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  void DrawVertices(FWK::IGraphics* graphics) override;
  // Appends the mouse position.
  void Modify(const GE_Vertex& mouse) override;
  bool SetDefMode() override;
  virtual void SetClosed(bool closed) { m_bClosed = closed; }

 private:
  bool m_bClosed;
};

class GE_Spline : public GE_Shape {
 public:
  explicit GE_Spline(GE_Container* container);
  GE_Spline(const GE_Spline&) = default;
  GE_Spline& operator=(const GE_Spline&) = default;
  ~GE_Spline() override;

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  bool IsResettable() const override;
  void Modify(const GE_Vertex& mouse) override;
  bool TestVertexVisibility(GE_Vertex& mouse) override;
  void Init(GE_Vertex& v) override;
  bool TestViability() override;
  using GE_Interactive::LButtonDown;
  bool LButtonDown(const GE_Vertex& mouse) override;

  void SetClosed(bool closed) { m_bClosed = closed; }
  // The caller keeps the distance alive.
  void SetParallelDistance(float* distance) { m_parallel = distance; }
  void GetSpline(TI_Spline& spline) const;
  void SetSpline(TI_Spline& spline);

 protected:
  void DrawSpline(FWK::IGraphics* graphics, TI_Spline& screen, const float* offset);

  float* m_parallel;
  bool m_bClosed;
};
