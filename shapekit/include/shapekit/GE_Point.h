// One-vertex markers: the point marker (upright cross, triangle or circle), the pixel
// value read-out that prints the stored value of the image pixel under it, and the
// circular target mark the zoom tool shows.
#pragma once

#include <shapekit/GE_Interactive.h>

#include <mfc/CString.h>

class GE_Point : public GE_Interactive {
 public:
  enum E_GE_POINT_LOOK : int32_t { LOOK_CROSS = 0, LOOK_TRIANGLE = 1, LOOK_CIRCLE = 2 };

  GE_Point(GE_Container* container, GE_Mode mode);
  GE_Point(const GE_Point&) = default;
  GE_Point& operator=(const GE_Point&) = default;
  ~GE_Point() override;

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  // A point has no handles.
  void DrawVertices(FWK::IGraphics* graphics) override;
  void Modify(const GE_Vertex& mouse) override;
  // Shows the handles near the vertex; never hides them.
  bool TestVertexVisibility(GE_Vertex& mouse) override;
  virtual void DrawCross(FWK::IGraphics* graphics, float size, FWK::GPen& pen);
  virtual void DrawCircle(FWK::IGraphics* graphics, float size, FWK::GPen& pen);
  virtual void DrawTriangle(FWK::IGraphics* graphics, TI_3Vec lower, TI_3Vec upper, float size, FWK::GPen& pen);
  // A triangle of height size pointing up whose centroid is the marker.
  void DrawTriangle(FWK::IGraphics* graphics, float size, FWK::GPen& pen);

  void SetPoint(const TI_3Vec& p) { SetImageCoords(0, p); }
  void SetLook(E_GE_POINT_LOOK look) { m_look = look; }
  E_GE_POINT_LOOK GetLook() const { return m_look; }
  void SetCrossSize(int size) { m_size = size; }
  int GetCrossSize() const { return m_size; }

 protected:
  int32_t m_size;
  E_GE_POINT_LOOK m_look;
};

class GE_PixelValue : public GE_Point {
 public:
  GE_PixelValue(GE_Container* container, GE_Mode mode);
  GE_PixelValue(const GE_PixelValue&) = default;
  GE_PixelValue& operator=(const GE_PixelValue&) = default;
  ~GE_PixelValue() override;

  bool Draw(FWK::IGraphics* graphics) override;
  // The clone keeps showing this element's last value (it is frozen).
  GE_Base* Clone() const override;

  // printf-style format of the value; empty: the manager's point format.
  void SetStringFormat(const CString& format) { m_format = format; }
  bool IsValueValid() const { return m_bValueValid; }
  int GetValue() const { return m_value; }

 protected:
  // Reads the stored value under vertex 0 from the manager's raster; true when read.
  virtual bool RetrieveValue(int& value);

  CString m_format;
  int32_t m_value;
  bool m_bValueValid;
  bool m_bValueFrozen;
};

// The trace of a 3D point shared between views: a crosshair with an open centre, dashed
// when the point lies farther from the view's plane than 0.6 times the slab thickness.
class GE_3DRefPoint : public GE_Interactive {
 public:
  explicit GE_3DRefPoint(GE_Container* container);
  GE_3DRefPoint(const GE_3DRefPoint&) = default;
  GE_3DRefPoint& operator=(const GE_3DRefPoint&) = default;
  ~GE_3DRefPoint() override;

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  // The shared point only; matrix, thickness and vertices are not copied.
  void Copy(const GE_Base* other) override;
  using GE_Interactive::Copy;
  void DrawVertices(FWK::IGraphics* graphics) override;
  // Moves the shared point to the mouse, through the inverse of the matrix.
  void Modify(const GE_Vertex& mouse) override;
  // Caught up to twice the usual distance (the screen distance is halved).
  float Distance2(const TI_3Vec& imagePoint, bool* changed) override;
  unsigned int GetID() override;

  void Set3DRefPoint(TI_IDVec* point) { m_point = point; }
  TI_IDVec* Get3DRefPoint() const { return m_point; }
  void SetTransformationMatrix(const TI_Mat& m) { m_matrix = m; }
  void SetThickness(float thickness) { m_thickness = thickness; }

 private:
  TI_IDVec* m_point;
  TI_Mat m_matrix;
  float m_thickness;
};

class GE_Target : public GE_Interactive {
 public:
  explicit GE_Target(GE_Container* container);
  GE_Target(const GE_Target&) = default;
  GE_Target& operator=(const GE_Target&) = default;
  ~GE_Target() override;

  // Circle and four ticks around the centre; no handles.
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;

  void SetRadius(float radius) { m_radius = radius; }
  float GetRadius() const { return m_radius; }

 private:
  float m_radius;  // screen pixels
};
