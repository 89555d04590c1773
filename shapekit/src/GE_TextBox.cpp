#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_TextBox.h>

#include "GE_Internal.h"

#include <libintl.h>

#include <algorithm>

// ---- GE_BoundingBoxText -----------------------------------------------------------

GE_BoundingBoxText::GE_BoundingBoxText(GE_Container* container, GE_Mode type)
    : GE_Interactive(container, 2, type), m_bHasText(false), m_justification(0), m_bFrameVisible(false) {}

GE_BoundingBoxText::GE_BoundingBoxText(const GE_BoundingBoxText& other)
    : GE_Interactive(other),
      m_text(other.m_text),
      m_bHasText(other.m_bHasText),
      m_justification(other.m_justification),
      m_bFrameVisible(other.m_bFrameVisible) {}

GE_BoundingBoxText& GE_BoundingBoxText::operator=(const GE_BoundingBoxText& other) {
  if (this == &other) return *this;
  GE_Interactive::operator=(other);
  m_text = other.m_text;
  m_bHasText = other.m_bHasText;
  m_justification = other.m_justification;
  m_bFrameVisible = other.m_bFrameVisible;
  return *this;
}

GE_BoundingBoxText::~GE_BoundingBoxText() = default;

void GE_BoundingBoxText::SetText(const char* text) {
  m_bHasText = text != nullptr;
  m_text = text ? text : "";
}

void GE_BoundingBoxText::SetCoordinates(const TI_3Vec& corner0, const TI_3Vec& corner1) {
  SetImageCoords(0, corner0);
  SetImageCoords(1, corner1);
}

void GE_BoundingBoxText::Modify(const GE_Vertex& /*mouse*/) {}

GE_Base* GE_BoundingBoxText::Clone() const {
  auto* clone = new GE_BoundingBoxText(m_container, GE_MODE_BOUNDINGBOXTEXT);
  clone->GE_Interactive::Copy(static_cast<const GE_Interactive*>(this));
  clone->m_text = m_text;
  clone->m_bHasText = m_bHasText;
  clone->m_justification = m_justification;
  clone->m_bFrameVisible = m_bFrameVisible;
  return clone;
}

unsigned int GE_BoundingBoxText::DrawingFlags(int justification) {
  unsigned int flags = 0;
  switch (justification & 6) {
    case 2: flags |= FWK::TEXT_RIGHT; break;
    case 6: flags |= FWK::TEXT_HCENTER; break;
    default: break;
  }
  switch (justification & 24) {
    case 8: flags |= FWK::TEXT_BOTTOM; break;
    case 24: flags |= FWK::TEXT_VCENTER; break;
    default: break;
  }
  return flags;
}

unsigned int GE_BoundingBoxText::GetAngle() const {
  const GE_Vertex c0 = GetScreenCoords(0);
  const GE_Vertex c1 = GetScreenCoords(1);
  if (c1.x > c0.x && c1.y > c0.y) return 0;
  if (c1.x > c0.x && c1.y < c0.y) return 90;
  if (c1.x < c0.x && c1.y < c0.y) return 180;
  if (c1.x < c0.x && c1.y > c0.y) return 270;
  return 0;
}

TI_3Vec GE_BoundingBoxText::GetAnchorText() const {
  const GE_Vertex c0 = GetScreenCoords(0);
  const GE_Vertex c1 = GetScreenCoords(1);
  TI_3Vec mn = c0, mx = c0;
  mn.Min(c1);
  mx.Max(c1);
  const TI_3Vec md = (c0 + c1) * 0.5f;
  const TI_3Vec points[9] = {TI_3Vec(mn.x, mn.y, 0), TI_3Vec(md.x, mn.y, 0), TI_3Vec(mx.x, mn.y, 0),
                             TI_3Vec(mn.x, md.y, 0), TI_3Vec(md.x, md.y, 0), TI_3Vec(mx.x, md.y, 0),
                             TI_3Vec(mn.x, mx.y, 0), TI_3Vec(md.x, mx.y, 0), TI_3Vec(mx.x, mx.y, 0)};
  // Rows: the angles 0, 90, 180, 270; columns: the drawing flags 0, 1, 2, 4, 5, 6, 8, 9, 10.
  static const int kTable[4][9] = {
      {0, 1, 2, 3, 4, 5, 6, 7, 8}, {6, 3, 0, 7, 4, 1, 8, 5, 2}, {8, 7, 6, 5, 4, 3, 2, 1, 0}, {2, 5, 8, 1, 4, 7, 0, 3, 6}};
  static const unsigned int kFlags[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
  const unsigned int f = DrawingFlags(m_justification);
  int column = 0;
  for (int i = 0; i < 9; ++i) {
    if (kFlags[i] == f) column = i;
  }
  return points[kTable[GetAngle() / 90][column]];
}

bool GE_BoundingBoxText::Draw(FWK::IGraphics* graphics) {
  if (!m_bHasText) return false;
  if (graphics) {
    const GE_Vertex c0 = GetScreenCoords(0);
    const GE_Vertex c1 = GetScreenCoords(1);
    if (!ge::IsFinite(c0) || !ge::IsFinite(c1)) return false;
    if (m_bFrameVisible) {
      TI_3Vec mn = c0, mx = c0;
      mn.Min(c1);
      mx.Max(c1);
      FWK::GPen pen = GetPen(true);
      graphics->DrawRectangle(ge::Round(mx.x), ge::Round(mx.y), ge::Round(mn.x), ge::Round(mn.y), &pen, nullptr);
    }
    FWK::GFont font = GetTextFont(true);
    font.SetAngle(static_cast<int>(10 * GetAngle()));
    const TI_3Vec a = GetAnchorText();
    graphics->DrawTextShadow(m_text.c_str(), ge::Round(a.x), ge::Round(a.y), DrawingFlags(m_justification), &font);
  }
  return GE_Interactive::Draw(graphics);
}

// ---- GE_StaticText ----------------------------------------------------------------

GE_StaticText::GE_StaticText(GE_Container* container, GE_Dir anchor, bool turnsWithImage)
    : GE_Static(container, GE_MODE_STATICTEXT, anchor, turnsWithImage),
      m_horizontalMargin(5),
      m_verticalMargin(9),
      m_textExtent(1.0f),
      m_textOffset(1.0f),
      m_bBlackShade(true) {}

GE_StaticText::GE_StaticText(const GE_StaticText& other)
    : GE_Static(other),
      m_text(other.m_text),
      m_horizontalMargin(other.m_horizontalMargin),
      m_verticalMargin(other.m_verticalMargin),
      m_textExtent(other.m_textExtent),
      m_textOffset(other.m_textOffset),
      m_bBlackShade(other.m_bBlackShade) {}

GE_StaticText& GE_StaticText::operator=(const GE_StaticText& other) {
  if (this == &other) return *this;
  GE_Static::operator=(other);
  m_text = other.m_text;
  m_horizontalMargin = other.m_horizontalMargin;
  m_verticalMargin = other.m_verticalMargin;
  m_textExtent = other.m_textExtent;
  m_textOffset = other.m_textOffset;
  m_bBlackShade = other.m_bBlackShade;
  return *this;
}

GE_StaticText::~GE_StaticText() = default;

bool GE_StaticText::IsResettable() const { return false; }

GE_Base* GE_StaticText::Clone() const {
  auto* clone = new GE_StaticText(m_container, m_originalDir, m_bRotatable);
  clone->GE_Static::Copy(this);
  clone->m_text = m_text;
  clone->m_textExtent = m_textExtent;
  clone->m_textOffset = m_textOffset;
  clone->SetTextFont(m_font, static_cast<int>(m_fontMask));
  return clone;
}

void GE_StaticText::computeCoordinates(int* top, int* bottom, int* left, int* right) const {
  const int s = static_cast<int>(const_cast<GE_StaticText*>(this)->GetTextFont(true).GetSize());
  float W = 0.0f, H = 0.0f;
  ge::ViewSize(m_container, W, H);
  const int m = ge::Trunc(0.2 * s);
  int taken = 0;
  if (m_container) taken = const_cast<GE_Container*>(m_container)->GetCounters()[29 + m_currentDir];
  *top = m + taken;
  *bottom = ge::Trunc(H) - *top - s;
  *left = m;
  *right = ge::Trunc(W) - m;
}

std::string GE_StaticText::GetTruncatedString(FWK::IGraphics* graphics) {
  if (graphics == nullptr) return std::string();
  FWK::GFont font = GetTextFont(true);
  int w = 0, h = 0;
  graphics->GetTextExtent(&w, &h, m_text.c_str(), &font);
  float W = 0.0f, H = 0.0f;
  ge::ViewSize(m_container, W, H);
  const float avail = m_textExtent * (W - 1.0f);
  if (static_cast<float>(w) <= avail || w <= 0) return std::string();
  const long long n = static_cast<long long>(m_text.size());
  long long keep = n * ge::Trunc(std::floor(static_cast<double>(avail))) / w - 3;
  if (keep < 0) keep = n;
  return m_text.substr(0, static_cast<size_t>(keep)) + "...";
}

bool GE_StaticText::Draw(FWK::IGraphics* graphics) {
  const bool result = GE_Static::Draw(graphics);
  if (m_text.empty() || graphics == nullptr || m_container == nullptr) return result;
  int top = 0, bottom = 0, left = 0, right = 0;
  computeCoordinates(&top, &bottom, &left, &right);
  FWK::GFont font = GetTextFont(true);
  const int s = static_cast<int>(font.GetSize());
  float W = 0.0f, H = 0.0f;
  ge::ViewSize(m_container, W, H);
  if (H * m_textOffset - static_cast<float>(s) < static_cast<float>(top)) return result;
  const std::string shortened = GetTruncatedString(graphics);
  const std::string& text = shortened.empty() ? m_text : shortened;
  const int a = m_currentDir;
  int x = (left + right) / 2;
  unsigned int flags = FWK::TEXT_HCENTER;
  if (a == 3 || a == 4 || a == 5) {
    x = left;
    flags = 0;
  } else if (a == 7 || a == 0 || a == 1) {
    x = right;
    flags = FWK::TEXT_RIGHT;
  }
  int y = (top + bottom) / 2;
  if (a == 1 || a == 2 || a == 3) y = top;
  if (a == 5 || a == 6 || a == 7) y = bottom;
  if (m_bBlackShade) {
    graphics->DrawTextShadow(text.c_str(), x, y, flags, &font);
  } else {
    graphics->DrawText(text.c_str(), x, y, flags, &font);
  }
  m_container->GetCounters()[29 + a] =
      static_cast<int16_t>(m_container->GetCounters()[29 + a] + ge::Trunc(1.1 * s + 0.5));
  return result;
}

// ---- GE_Tooltip -------------------------------------------------------------------

GE_Tooltip::GE_Tooltip(GE_Container* container) : GE_Base(container, GE_MODE_TOOLTIP) { m_priority = 4000; }

GE_Tooltip::GE_Tooltip(const GE_Tooltip& other) : GE_Base(other), m_tooltipFont(other.m_tooltipFont) {}

GE_Tooltip& GE_Tooltip::operator=(const GE_Tooltip& other) {
  if (this == &other) return *this;
  GE_Base::operator=(other);
  m_tooltipFont = other.m_tooltipFont;
  return *this;
}

GE_Tooltip::~GE_Tooltip() = default;

GE_Base* GE_Tooltip::Clone() const {
  auto* clone = new GE_Tooltip(m_container);
  clone->GE_Base::Copy(this);
  clone->m_tooltipFont = m_tooltipFont;
  return clone;
}

const GE_Interactive* GE_Tooltip::GetActiveElement() const {
  return m_container ? m_container->GetActiveElement() : nullptr;
}

std::string GE_Tooltip::GetTooltipText() const {
  const GE_Interactive* element = GetActiveElement();
  return element ? element->GetInformation() : std::string();
}

bool GE_Tooltip::Draw(FWK::IGraphics* graphics) {
  const std::string t = GetTooltipText();
  if (graphics == nullptr || t.empty()) return false;
  const GE_Interactive* element = GetActiveElement();
  if (element == nullptr || element->GetNImageCoords() < 1) return false;
  TI_3Vec p = element->GetScreenCoords(0);
  if (!ge::IsFinite(p)) return false;
  if (m_container && m_container->GetManager()) {
    float W = 0.0f, H = 0.0f;
    ge::ViewSize(m_container, W, H);
    int w = 0, h = 0;
    graphics->GetTextExtent(&w, &h, t.c_str(), &m_tooltipFont);
    if (p.x + static_cast<float>(w) > W) p.x = W - static_cast<float>(w);
    if (p.y + static_cast<float>(h) > H) p.y = H - static_cast<float>(h);
    p.x = std::max(p.x, 0.0f);
    p.y = std::max(p.y, 0.0f);
  }
  graphics->DrawTextShadow(t.c_str(), ge::Round(p.x), ge::Round(p.y), 0, &m_tooltipFont);
  return true;
}

// ---- GE_NoDataMessage -------------------------------------------------------------

GE_NoDataMessage::GE_NoDataMessage(GE_Container* container) : GE_Text(container, GE_MODE_NODATAMESSAGE) {
  SetText(dgettext("KoltOXU", "No Data"));
  m_vertices[0] = GE_Vertex(TI_3Vec(0.5f, 0.46f, 0.0f), GE_COORDS_VIEW_FRACTION);
  m_bInteractive = false;
  m_bVerticesVisible = false;
  FWK::GFont font;
  font.SetColor(0x555555);
  GE_Base::SetTextFont(font, OVERRIDE_COLOR);
  SetTextScaling(2.0f);
}

GE_NoDataMessage::GE_NoDataMessage(const GE_NoDataMessage& other) : GE_Text(other) {}

GE_NoDataMessage& GE_NoDataMessage::operator=(const GE_NoDataMessage& other) {
  if (this == &other) return *this;
  GE_Interactive::operator=(other);
  m_text = other.m_text;
  m_lineCount = other.m_lineCount;
  m_longestLine = other.m_longestLine;
  return *this;
}

GE_NoDataMessage::~GE_NoDataMessage() = default;

bool GE_NoDataMessage::IsResettable() const { return false; }

GE_Base* GE_NoDataMessage::Clone() const {
  auto* clone = new GE_NoDataMessage(m_container);
  clone->GE_Text::Copy(this);
  clone->SetDisplayedFlag(false);
  return clone;
}

bool GE_NoDataMessage::Draw(FWK::IGraphics* graphics) {
  if (m_container && m_container->GetManager() && m_container->GetManager()->GetVolData()) return false;
  return GE_Text::Draw(graphics);
}
