// Elements laid out in a rectangle of the view rather than on the image: their vertices
// go through an owner-set matrix into normalised coordinates and from there into the
// zone rectangle (fractions of the view). On this base: a draggable cursor bar, a bar
// chart with the bar under the mouse highlighted, a curve and a list of result lines.
#pragma once

#include <shapekit/GE_Interactive.h>

#include <rastercore/TI_Mat.h>

class CGInfoTextArray;

class GE_Zone : public GE_Interactive {
 public:
  GE_Zone(GE_Container* container, int vertexCount, GE_Mode type);
  GE_Zone(const GE_Zone& other);
  GE_Zone& operator=(const GE_Zone& other);
  ~GE_Zone() override;

  // Normalising matrix, then the zone rectangle, then the view size.
  TI_Mat GetI2SMat() const override;
  TI_Mat GetS2IMat() const override;
  void ApplyTransformation(TI_Mat& m) override;
  bool IsResettable() const override;
  void ProjectOnPlane(TI_3Vec* plane) override;

  using GE_Interactive::Copy;
  void SetImageToNormalizedScreenTrans(TI_Mat m) { m_normalizing = m; }
  void SetImageXLimits(float min, float max) {
    m_xMin = min;
    m_xMax = max;
  }
  void SetImageYLimits(float min, float max) {
    m_yMin = min;
    m_yMax = max;
  }

 protected:
  // The interactive part, the matrix and the limits of another zone.
  void Copy(const GE_Zone* other);
  // The container's image point in screen pixels (the mouse, not the zone's space).
  TI_3Vec ContainerToScreen(const TI_3Vec& imagePoint) const;

  TI_Mat m_normalizing;
  float m_xMin, m_xMax;
  float m_yMin, m_yMax;
};

// A vertical cursor line across the zone, dragged with the mouse.
class GE_Bar : public GE_Zone {
 public:
  explicit GE_Bar(GE_Container* container);
  GE_Bar(const GE_Bar& other);
  GE_Bar& operator=(const GE_Bar& other);
  ~GE_Bar() override;

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  void Modify(const GE_Vertex& mouse) override;
  // Only the distance across the bar counts (along x, or along y when horizontal).
  float Distance2(const TI_3Vec& imagePoint, bool* changed) override;

  void SetHorizontal(bool horizontal) { m_bHorizontal = horizontal; }
  bool IsHorizontal() const { return m_bHorizontal; }

 protected:
  bool m_bHorizontal;
};

// One bar per vertex from the bottom of the view to the vertex's height.
class GE_BarChart : public GE_Zone {
 public:
  explicit GE_BarChart(GE_Container* container);
  GE_BarChart(const GE_BarChart& other) = default;
  GE_BarChart& operator=(const GE_BarChart& other) = default;
  ~GE_BarChart() override;

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  // The nearest bar becomes the active vertex (the highlighted bar).
  float Distance2(const TI_3Vec& imagePoint, bool* changed) override;

 protected:
  // Left and right edge of bar i in a view w pixels wide.
  void BarEdges(int i, float w, float* x0, float* x1) const;
};

// A curve through the vertices; not picked by the mouse.
class GE_Graph : public GE_Zone {
 public:
  explicit GE_Graph(GE_Container* container);
  GE_Graph(const GE_Graph& other) = default;
  GE_Graph& operator=(const GE_Graph& other) = default;
  ~GE_Graph() override;

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
};

// Labelled result values in columns fitted to the view; removed by the container's reset.
class GE_TextResult : public GE_Zone {
 public:
  explicit GE_TextResult(GE_Container* container);
  GE_TextResult(const GE_TextResult& other);
  GE_TextResult& operator=(const GE_TextResult& other);
  ~GE_TextResult() override;

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  using GE_Zone::Copy;
  // The result lines of another text result, nothing else.
  void Copy(const GE_Base* other) override;
  bool IsResettable() const override;

  // Replaces the lines with copies of the given ones (null: no lines).
  void SetResults(const CGInfoTextArray* results);
  const CGInfoTextArray* GetResults() const { return m_results; }

 protected:
  CGInfoTextArray* m_results;
};
