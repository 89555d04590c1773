// Area measurements with their statistics and shutters: the ellipse, the circle, the
// circle through three clicked points, and the rectangle whose sides stay parallel to
// the screen.
#pragma once

#include <shapekit/GE_Shape.h>

// Vertices: 0 centre, 1 corner of the bounding parallelogram, 2 end of the second
// semi-axis, 3 end of the first semi-axis.
class GE_Ellipse : public GE_Shape {
 public:
  GE_Ellipse();
  GE_Ellipse(GE_Container* container, int vertexCount, GE_Mode type);
  GE_Ellipse(const GE_Ellipse&) = default;
  GE_Ellipse& operator=(const GE_Ellipse& other);
  ~GE_Ellipse() override;

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  void Modify(const GE_Vertex& mouse) override;
  bool TestVertexVisibility(GE_Vertex& mouse) override;
  void DrawShutter(FWK::IGraphics* graphics) override;
  float GetArea() const override;

  using GE_Shape::Copy;
  using GE_Shape::Init;
  virtual void Copy(const GE_Ellipse* other);
  virtual void SetRadius(float radius);
  virtual void ComputeScreenAxes(TI_3Vec& axis1, TI_3Vec& axis2) const;
  // Places the vertices from the corners p2 and p4 of the box and its centre.
  virtual void SetParams(TI_3Vec p1, TI_3Vec p2, TI_3Vec p3, TI_3Vec p4);
  virtual void Init(GE_Vertex& v, float radius);

  float GetRadius() const { return m_radius; }
  float GetRatio() const { return m_ratio; }
  float GetAngle() const { return m_angle; }
  // Statistics of the filled ellipse, row by row (when statistics are switched on).
  void CalcStatistics();

 protected:
  // Vertices 3, 2 and 1 from the centre, the radius, the ratio and the angle.
  void PlaceAxisVertices();
  void CopyEllipseFields(const GE_Ellipse& other);

  float m_radius;
  float m_ratio;
  float m_angle;
};

// Vertices: 0 centre, 1 a point on the circle.
class GE_Circle : public GE_Ellipse {
 public:
  GE_Circle();
  GE_Circle(GE_Container* container, int vertexCount, GE_Mode type);
  GE_Circle(const GE_Circle&) = default;
  GE_Circle& operator=(const GE_Circle&) = default;
  ~GE_Circle() override;

  GE_Base* Clone() const override;
  void Modify(const GE_Vertex& mouse) override;
  // Moves vertex 1 to that distance from the centre, to the right on the screen.
  void SetRadius(float radius) override;
  void ComputeScreenAxes(TI_3Vec& axis1, TI_3Vec& axis2) const override;
  using GE_Ellipse::SetParams;
  virtual void SetParams(GE_Vertex centre, float radius);
  TI_3Vec GetCenter() const { return GetImageCoords(0); }
};

// Built by three clicks on its rim; then a plain circle.
class GE_3PointCircle : public GE_Circle {
 public:
  static constexpr float kMaxRadius = 512.0f;

  GE_3PointCircle();
  GE_3PointCircle(GE_Container* container, int vertexCount, GE_Mode type);
  GE_3PointCircle(const GE_3PointCircle&) = default;
  GE_3PointCircle& operator=(const GE_3PointCircle&) = default;
  ~GE_3PointCircle() override;

  bool Draw(FWK::IGraphics* graphics) override;
  void Modify(const GE_Vertex& mouse) override;
  bool SetDefMode() override;
  void Init(GE_Vertex& v) override;
  using GE_Ellipse::Init;
  // Not viable when the radius exceeds 512 image pixels or is not finite.
  bool TestViability() override;
  int GetPointsToPlace() const { return m_pointsLeft; }

 protected:
  void ComputeCircle();

  int32_t m_pointsLeft;
};

// Vertices: 0 and 2 opposite corners, 1 on the row of 0 and the column of 2, 3 on the
// column of 0 and the row of 2, 4 the centre.
class GE_Rectangle : public GE_Shape {
 public:
  GE_Rectangle();
  explicit GE_Rectangle(GE_Container* container);
  GE_Rectangle(const GE_Rectangle&) = default;
  GE_Rectangle& operator=(const GE_Rectangle&) = default;
  ~GE_Rectangle() override;

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  void Modify(const GE_Vertex& mouse) override;
  bool TestVertexVisibility(GE_Vertex& mouse) override;
  void DrawShutter(FWK::IGraphics* graphics) override;
  float GetArea() const override;

  void SetRectangleParams(const TI_3Vec& a, const TI_3Vec& b);
  void CalcStatistics();
  using GE_Shape::GetScreenCoords;

 protected:
  virtual void GetScreenCoords(TI_3Vec* points, int n) const;
  void DrawShutter(FWK::IGraphics* graphics, int x0, int y0, int x1, int y1);
};
