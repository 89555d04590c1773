// The free text annotation: one anchor vertex and a text of one or more lines drawn
// centred just below it.
#pragma once

#include <shapekit/GE_Interactive.h>

#include <string>

class GE_Text : public GE_Interactive {
 public:
  GE_Text(GE_Container* container, GE_Mode type);
  GE_Text(const GE_Text& other);
  GE_Text& operator=(const GE_Text& other);
  ~GE_Text() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // An empty text draws nothing, not even the handles, and answers false.
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  // Keeps the pen colour and width only; the own font, pen and brush keep their colours.
  void SetCurPenProperties(GE_Color color, int width) override;
  void Modify(const GE_Vertex& mouse) override;
  bool TestVertexVisibility(GE_Vertex& mouse) override;
  GE_InteractiveProperties GetProperties() override;
  void SetProperties(GE_InteractiveProperties& properties) override;

  using GE_Interactive::Copy;
  void Copy(const GE_Text* other);
  // Lines are separated by line feeds; a null text clears everything.
  void SetText(const char* text);
  const std::string& GetText() const { return m_text; }
  int GetLineCount() const { return m_lineCount; }
  int GetLongestLine() const { return m_longestLine; }

 protected:
  std::string m_text;
  int32_t m_lineCount;
  int32_t m_longestLine;
};
