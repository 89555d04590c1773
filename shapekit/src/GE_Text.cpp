#include <shapekit/GE_Container.h>
#include <shapekit/GE_Text.h>

#include "GE_Internal.h"

#include <cmath>

GE_Text::GE_Text(GE_Container* container, GE_Mode type)
    : GE_Interactive(container, 1, type), m_lineCount(0), m_longestLine(0) {
  SetWysiwygSupported(true);
}

GE_Text::GE_Text(const GE_Text& other)
    : GE_Interactive(other), m_text(other.m_text), m_lineCount(other.m_lineCount), m_longestLine(other.m_longestLine) {}

GE_Text& GE_Text::operator=(const GE_Text& other) {
  if (this == &other) return *this;
  GE_Interactive::operator=(other);
  m_text = other.m_text;
  m_lineCount = other.m_lineCount;
  m_longestLine = other.m_longestLine;
  return *this;
}

GE_Text::~GE_Text() = default;

bool GE_Text::IsKindOf(const char* name) const { return SameClassName(name, "GE_Text") || GE_Interactive::IsKindOf(name); }
const char* GE_Text::GClassName() const { return "GE_Text"; }

void GE_Text::SetText(const char* text) {
  m_lineCount = 0;
  m_longestLine = 0;
  if (text == nullptr) {
    m_text.clear();
    return;
  }
  m_text = text;
  m_lineCount = 1;
  int current = 0;
  for (char c : m_text) {
    if (c == '\n') {
      ++m_lineCount;
      current = 0;
    } else {
      ++current;
      if (current > m_longestLine) m_longestLine = current;
    }
  }
}

void GE_Text::Copy(const GE_Text* other) {
  if (other == nullptr || other == this) return;
  GE_Interactive::Copy(static_cast<const GE_Interactive*>(other));
  SetText(other->m_text.c_str());
}

GE_Base* GE_Text::Clone() const {
  auto* clone = new GE_Text(m_container, GE_MODE_TEXT);
  clone->Copy(this);
  return clone;
}

void GE_Text::Modify(const GE_Vertex& mouse) { SetImageCoords(0, TransformCoord(mouse, GE_COORDS_IMAGE)); }

void GE_Text::SetCurPenProperties(GE_Color color, int width) {
  m_curPenColor = color;
  m_curPenWidth = width;
}

bool GE_Text::Draw(FWK::IGraphics* graphics) {
  if (m_text.empty()) return false;
  if (graphics) {
    FWK::GFont font = GetTextFont(true);
    const GE_Vertex s = GetScreenCoords(0);
    if (ge::IsFinite(s) && s.GetCoordsMode() == GE_COORDS_SCREEN)
      graphics->DrawTextShadow(m_text.c_str(), ge::Round(s.x), ge::Round(s.y + 5.0f), FWK::TEXT_HCENTER, &font);
  }
  GE_Interactive::Draw(graphics);
  return true;
}

bool GE_Text::TestVertexVisibility(GE_Vertex& mouse) {
  const GE_Vertex m = TransformCoord(mouse, GE_COORDS_IMAGE);
  const bool before = m_bVerticesVisible;
  m_bVerticesVisible = false;
  const float r = GetAppearanceDistance() * GetZoom();
  const TI_3Vec d = GetVertex(0).Position() - m.Position();
  float D = d * d;
  const float s = static_cast<float>(GetTextFont(true).GetSize());
  TI_3Vec ds = d;
  ds.LinearTransform(GetI2SMat());
  // Over the text block: below the anchor, as tall as the lines and 0.4 of the font
  // size per character of the longest line on each side.
  if (ds.y < 0.0f && -ds.y < s * static_cast<float>(m_lineCount) &&
      std::fabs(ds.x) < 0.4f * s * static_cast<float>(m_longestLine))
    D = 0.0f;
  m_bVerticesVisible = r * r > D;
  return m_bVerticesVisible != before;
}

GE_InteractiveProperties GE_Text::GetProperties() {
  GE_InteractiveProperties properties = FWK::Singleton<GE_InteractivePropertiesLibrary>::instance().GetDefaultProperties(*this);
  properties.m_validity |= GE_InteractiveProperties::VALID_FONT | GE_InteractiveProperties::VALID_TEXT;
  properties.m_text = m_text;
  return properties;
}

void GE_Text::SetProperties(GE_InteractiveProperties& properties) {
  if (properties.m_validity & GE_InteractiveProperties::VALID_TEXT) SetText(properties.m_text.c_str());
  if (properties.m_validity & GE_InteractiveProperties::VALID_FONT) SetTextFont(properties.m_font, 0xFFFF);
}
