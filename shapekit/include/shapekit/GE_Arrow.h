// Arrows over the image: a plain arrow between two points, an arrow with a caption at
// its tail, and a text box with an arrow pointing from the box to an anchor point.
#pragma once

#include <shapekit/GE_Interactive.h>
#include <shapekit/GE_TextBox.h>

#include <string>

class GE_SimpleArrow : public GE_Interactive {
 public:
  // Vertices: 0 the tip, 1 the midpoint (moves the whole arrow), 2 the tail.
  GE_SimpleArrow(GE_Container* container, GE_Mode type = GE_MODE_SIMPLEARROW);
  GE_SimpleArrow(const GE_SimpleArrow& other);
  GE_SimpleArrow& operator=(const GE_SimpleArrow& other);
  ~GE_SimpleArrow() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  void Modify(const GE_Vertex& mouse) override;
  bool TestVertexVisibility(GE_Vertex& mouse) override;
  GE_InteractiveProperties GetProperties() override;
  void SetProperties(GE_InteractiveProperties& properties) override;

  void SetArrowType(FWK::E_ARROW_TYPE type) { m_arrowType = type; }
  FWK::E_ARROW_TYPE GetArrowType() const { return m_arrowType; }
  void SetSize(int size) { m_size = size; }
  int GetSize() const { return m_size; }
  // Image coordinates of the tail and the tip; the midpoint stays until the next drag.
  void SetCoordinates(const TI_3Vec& tail, const TI_3Vec& tip);

 protected:
  FWK::E_ARROW_TYPE m_arrowType;
  int32_t m_size;
};

class GE_Arrow : public GE_Interactive {
 public:
  // Vertices: 0 the tip, 1 the midpoint, 2 the tail, 3 the caption anchor.
  explicit GE_Arrow(GE_Container* container);
  GE_Arrow(const GE_Arrow& other);
  GE_Arrow& operator=(const GE_Arrow& other);
  ~GE_Arrow() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  void Modify(const GE_Vertex& mouse) override;
  bool TestVertexVisibility(GE_Vertex& mouse) override;
  GE_InteractiveProperties GetProperties() override;
  void SetProperties(GE_InteractiveProperties& properties) override;

  void SetArrowType(FWK::E_ARROW_TYPE type) { m_arrowType = type; }
  FWK::E_ARROW_TYPE GetArrowType() const { return m_arrowType; }
  void SetSize(int size) { m_size = size; }
  int GetSize() const { return m_size; }
  // Null does nothing; an empty text also hides the caption.
  void SetText(const char* text);
  const std::string& GetText() const { return m_text; }
  int GetTextWidth() const { return m_textWidth; }
  int GetTextHeight() const { return m_textHeight; }

 protected:
  std::string m_text;
  FWK::E_ARROW_TYPE m_arrowType;
  int32_t m_size;
  int32_t m_textWidth;   // negative when drawn right-aligned
  int32_t m_textHeight;  // negative when drawn bottom-aligned
};

class GE_ArrowText : public GE_Interactive {
 public:
  // The arrow exists only once the element has a container.
  GE_ArrowText(GE_Container* container, GE_Mode type = GE_MODE_ARROWTEXT);
  GE_ArrowText(const GE_ArrowText& other);
  GE_ArrowText& operator=(const GE_ArrowText& other);
  ~GE_ArrowText() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // The arrow's tail goes to the box corner facing the tip; then the arrow and the box.
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  void SetContainer(GE_Container* container) override;
  void SetColor(GE_Color color) override;
  void SetCoordsMode(GE_CoordsMode mode) override;
  void SetCurPenProperties(GE_Color color, int width) override;
  virtual void SetBoundingBoxTextCoordsMode(GE_CoordsMode mode);
  virtual void SetSimpleArrowCoordsMode(GE_CoordsMode mode);
  virtual void SetTextFont(const FWK::GFont& font, int mask);

  void SetCoordinates(const TI_3Vec& corner0, const TI_3Vec& corner1, const TI_3Vec& anchor);
  void SetText(const char* text);
  void SetBoundingBoxVisible(bool visible);
  void SetJustification(int justification);
  GE_SimpleArrow* GetArrow() const { return m_arrow; }
  GE_BoundingBoxText* GetTextBox() const { return m_textBox; }

 protected:
  void UpdateArrowBase();

  GE_SimpleArrow* m_arrow;
  GE_BoundingBoxText* m_textBox;
};
