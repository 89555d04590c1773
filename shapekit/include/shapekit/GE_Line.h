// The line family: the measuring line with its length text, the numbered lines that
// show their angle to line 1 or to the previous line, the line with a centre dot, the
// staircase step and the polyline an owner fills from a point list.
#pragma once

#include <shapekit/GE_Interactive.h>

#include <string>

class TI_List;

// Vertices: 0 start, 1 centre handle (moves the whole line), 2 end, 3 text anchor
// (present only while the line shows its text).
class GE_Line : public GE_Interactive {
 public:
  GE_Line();
  GE_Line(GE_Container* container, GE_Mode type);
  GE_Line(const GE_Line& other);
  GE_Line& operator=(const GE_Line& other);
  ~GE_Line() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  void SetDisplayText(bool on) override;
  void Modify(const GE_Vertex& mouse) override;
  bool TestVertexVisibility(GE_Vertex& mouse) override;
  bool TestViability() override;
  virtual void SetCoordinates(GE_Vertex& end, GE_Vertex& start);

  // Places the line between two image points without the mouse.
  void InitStatic(const TI_3Vec& end, const TI_3Vec& start);
  TI_3Vec GetCenter() const;
  // Angle of the line on screen (y downward), radians.
  float GetAngle() const;
  const std::string& GetLengthText() const { return m_lengthText; }
  int GetTextWidth() const { return m_textWidth; }
  int GetTextHeight() const { return m_textHeight; }

 protected:
  // "%2.1f mm" with the container's pixel size, "%2.1f px" without.
  void UpdateLengthText();
  // Alignment flags 0 when exactly one of a and b is greater than 0 (or, with
  // negative, less than 0), else 2.
  static unsigned int AlignFlags(float a, float b, bool negative);
  void CopyLineFields(const GE_Line& other);

  TI_3Vec m_halfVector;
  int32_t m_textWidth;
  int32_t m_textHeight;
  std::string m_lengthText;
};

// Numbered lines "a1", "a2", ...: every line after the first shows its angle to a1.
class GE_LineFirst : public GE_Line {
 public:
  explicit GE_LineFirst(GE_Container* container);
  GE_LineFirst(const GE_LineFirst&) = default;
  GE_LineFirst& operator=(const GE_LineFirst&) = default;
  ~GE_LineFirst() override;
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  void SetSerialNumber(int serial) override;
};

// Numbered lines "b1", "b2", ...: every line shows its angle to the line numbered one less.
class GE_LinePrevious : public GE_Line {
 public:
  explicit GE_LinePrevious(GE_Container* container);
  GE_LinePrevious(const GE_LinePrevious&) = default;
  GE_LinePrevious& operator=(const GE_LinePrevious&) = default;
  ~GE_LinePrevious() override;
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  void SetSerialNumber(int serial) override;
};

// A line without text whose centre is marked by a filled dot.
class GE_LineCenter : public GE_Line {
 public:
  GE_LineCenter();
  GE_LineCenter(GE_Container* container, GE_Mode type);
  GE_LineCenter(const GE_LineCenter&) = default;
  GE_LineCenter& operator=(const GE_LineCenter&) = default;
  ~GE_LineCenter() override;
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
};

// A staircase between two points; its text gives the step, the smaller of the
// horizontal and vertical offsets. The two corners are not handles.
class GE_Step : public GE_Line {
 public:
  explicit GE_Step(GE_Container* container);
  GE_Step(const GE_Step&) = default;
  GE_Step& operator=(const GE_Step&) = default;
  ~GE_Step() override;
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  void Modify(const GE_Vertex& mouse) override;
  bool TestVertexVisibility(GE_Vertex& mouse) override;
  void Init(GE_Vertex& v) override;

  const GE_Vertex& GetCornerA() const { return m_cornerA; }
  const GE_Vertex& GetCornerB() const { return m_cornerB; }

 private:
  GE_Vertex m_cornerA;
  GE_Vertex m_cornerB;
};

// A non-interactive polyline filled by its owner from a point list.
class GE_List : public GE_Interactive {
 public:
  explicit GE_List(GE_Container* container);
  GE_List(const GE_List&) = default;
  GE_List& operator=(const GE_List&) = default;
  ~GE_List() override;
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;

  // Points of dimension 2 or 3 in image coordinates; any other dimension changes nothing.
  void SetList(const float* values, int count, int dimension);
  // The (x, y) pairs of the list's 16-bit values.
  void SetList(TI_List* list);
  std::vector<GE_Vertex>& GetList() { return m_vertices; }
  // A new list of the vertices' integer x and y; the caller owns it.
  TI_List* GetTIList() const;
};
