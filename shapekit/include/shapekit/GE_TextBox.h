// Texts over the image that measure nothing: a text placed in a box by a justification,
// corner texts of the view that stack per anchor and shorten with "...", the tooltip of
// the element under the mouse, and the "No Data" message of an empty view.
#pragma once

#include <shapekit/GE_Interactive.h>
#include <shapekit/GE_Text.h>

#include <string>

class GE_BoundingBoxText : public GE_Interactive {
 public:
  // Justification bits: horizontal 2 right, 6 centre (else left); vertical 8 bottom,
  // 24 centre (else top).
  GE_BoundingBoxText(GE_Container* container, GE_Mode type = GE_MODE_BOUNDINGBOXTEXT);
  GE_BoundingBoxText(const GE_BoundingBoxText& other);
  GE_BoundingBoxText& operator=(const GE_BoundingBoxText& other);
  ~GE_BoundingBoxText() override;

  // Without a text nothing is drawn (false).
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  // The corners are set only by the owner.
  void Modify(const GE_Vertex& mouse) override;
  virtual void SetJustification(int justification) { m_justification = justification; }
  int GetJustification() const { return m_justification; }

  // Null leaves no text.
  void SetText(const char* text);
  const char* GetText() const { return m_text.empty() && !m_bHasText ? nullptr : m_text.c_str(); }
  void SetCoordinates(const TI_3Vec& corner0, const TI_3Vec& corner1);
  void SetBoundingBoxVisible(bool visible) { m_bFrameVisible = visible; }
  bool IsBoundingBoxVisible() const { return m_bFrameVisible; }
  // The drawing flags of a justification (1 centre-x, 2 right, 4 centre-y, 8 bottom).
  static unsigned int DrawingFlags(int justification);

 protected:
  // 0, 90, 180 or 270 from the corners' screen positions.
  unsigned int GetAngle() const;
  // The screen point of the box the text is anchored at.
  TI_3Vec GetAnchorText() const;

  std::string m_text;
  bool m_bHasText;
  int32_t m_justification;
  bool m_bFrameVisible;
};

class GE_StaticText : public GE_Static {
 public:
  GE_StaticText(GE_Container* container, GE_Dir anchor, bool turnsWithImage);
  GE_StaticText(const GE_StaticText& other);
  GE_StaticText& operator=(const GE_StaticText& other);
  ~GE_StaticText() override;

  // Stacks below (or above) the texts already drawn at the same anchor.
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  bool IsResettable() const override;

  // Null empties the text.
  void SetText(const char* text) { m_text = text ? text : ""; }
  void SetText(std::string text) { m_text = std::move(text); }
  const std::string& GetText() const { return m_text; }
  void SetHorizontalMargin(int margin) { m_horizontalMargin = margin; }
  void SetVerticalMargin(int margin) { m_verticalMargin = margin; }
  void SetTextOffset(float offset) { m_textOffset = offset; }
  float GetTextOffset() const { return m_textOffset; }
  void SetTextExtent(float extent) { m_textExtent = extent; }
  float GetTextExtent() const { return m_textExtent; }
  void EnableTextBlackShade(bool on) { m_bBlackShade = on; }

 protected:
  virtual void computeCoordinates(int* top, int* bottom, int* left, int* right) const;
  // The shortened text ending in "...", or empty when the text fits.
  std::string GetTruncatedString(FWK::IGraphics* graphics);

  std::string m_text;
  int32_t m_horizontalMargin;
  int32_t m_verticalMargin;
  float m_textExtent;
  float m_textOffset;
  bool m_bBlackShade;
};

class GE_Tooltip : public GE_Base {
 public:
  explicit GE_Tooltip(GE_Container* container);
  GE_Tooltip(const GE_Tooltip& other);
  GE_Tooltip& operator=(const GE_Tooltip& other);
  ~GE_Tooltip() override;

  // The active element's information next to its first vertex, kept inside the view.
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;

  void SetFont(const FWK::GFont& font) { m_tooltipFont = font; }
  const FWK::GFont& GetFont() const { return m_tooltipFont; }
  const GE_Interactive* GetActiveElement() const;
  std::string GetTooltipText() const;

 protected:
  FWK::GFont m_tooltipFont;
};

class GE_NoDataMessage : public GE_Text {
 public:
  explicit GE_NoDataMessage(GE_Container* container);
  GE_NoDataMessage(const GE_NoDataMessage& other);
  GE_NoDataMessage& operator=(const GE_NoDataMessage& other);
  ~GE_NoDataMessage() override;

  // Nothing (false) while the manager holds a volume.
  bool Draw(FWK::IGraphics* graphics) override;
  // The clone stays hidden until its owner shows it.
  GE_Base* Clone() const override;
  bool IsResettable() const override;
};
