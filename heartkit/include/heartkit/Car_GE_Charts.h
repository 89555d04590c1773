// The elements of the cardiac result graphs: a cursor bar and a bar chart bound to an
// integer of their owner (the segment position of a vessel analysis, the selected wall
// segment of a ventricle), and the curve and ruler of those graphs. All four are
// removed by the manager's reset, like the user's own elements.
#pragma once

#include <shapekit/GE_Ruler.h>
#include <shapekit/GE_Zone.h>

class Car_GE_Bar : public GE_Bar {
 public:
  explicit Car_GE_Bar(GE_Container* container);
  Car_GE_Bar(const Car_GE_Bar& other);
  Car_GE_Bar& operator=(const Car_GE_Bar& other);
  ~Car_GE_Bar() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  bool IsResettable() const override;
  // A bar with this bar's geometry and no position pointer.
  GE_Base* Clone() const override;
  // Moves the bar to the mouse and writes its x, truncated toward zero, into the
  // owner's position.
  void Modify(const GE_Vertex& mouse) override;

  // Keeps the pointer (not owned) and places the bar at image point (position, 0, 0).
  void SetQCASegmentPos(int* position);
  int* GetQCASegmentPos() const { return m_position; }

 private:
  int* m_position;
};

class Car_GE_BarChart : public GE_BarChart {
 public:
  explicit Car_GE_BarChart(GE_Container* container);
  Car_GE_BarChart(const Car_GE_BarChart& other);
  Car_GE_BarChart& operator=(const Car_GE_BarChart& other);
  ~Car_GE_BarChart() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  bool IsResettable() const override;
  // The chart's own test, which also finds the bar under the point (-1 for none); that
  // bar is written into the owner's selected segment when one is bound.
  float Distance2(const TI_3Vec& imagePoint, bool* changed) override;

  // Keeps the pointer (not owned).
  void SetSelectedSegment(int* segment) { m_segment = segment; }
  int* GetSelectedSegment() const { return m_segment; }

 private:
  int* m_segment;
};

class Car_GE_Graph : public GE_Graph {
 public:
  explicit Car_GE_Graph(GE_Container* container);
  Car_GE_Graph(const Car_GE_Graph& other);
  Car_GE_Graph& operator=(const Car_GE_Graph& other);
  ~Car_GE_Graph() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  bool IsResettable() const override;
};

class Car_GE_Ruler : public GE_Ruler {
 public:
  explicit Car_GE_Ruler(GE_Container* container);
  Car_GE_Ruler(const Car_GE_Ruler& other);
  Car_GE_Ruler& operator=(const Car_GE_Ruler& other);
  ~Car_GE_Ruler() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  bool IsResettable() const override;
};
