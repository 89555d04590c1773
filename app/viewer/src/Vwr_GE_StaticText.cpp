/*
 * Adapts the static text to a viewer image: it can be highlighted and changed back, keeps clear of
 * the side controls and draws a shortened form where the base class supplies one. Layout and
 * drawing themselves stay with the base class.
 */
#include <viewer/Vwr_GE_StaticText.h>

#include <viewer/ViewerDisplayContext.h>

#include <shapekit/GE_Container.h>

#include <cstring>
#include <utility>

Vwr_GE_StaticText::Vwr_GE_StaticText(GE_Container* container, GE_Dir anchor, bool turnsWithImage,
                                     IViewerImageCell* image)
    : GE_StaticText(container, anchor, turnsWithImage), m_viewerImage(image) {
  SetTextExtent(0.5f);
}

Vwr_GE_StaticText::Vwr_GE_StaticText(const Vwr_GE_StaticText& other) = default;
Vwr_GE_StaticText& Vwr_GE_StaticText::operator=(const Vwr_GE_StaticText& other) = default;
Vwr_GE_StaticText::~Vwr_GE_StaticText() = default;

bool Vwr_GE_StaticText::IsKindOf(const char* name) const {
  return (name != nullptr && std::strcmp(name, "Vwr_GE_StaticText") == 0) || GE_StaticText::IsKindOf(name);
}

const char* Vwr_GE_StaticText::GClassName() const { return "Vwr_GE_StaticText"; }

void Vwr_GE_StaticText::SetHighlighted(bool on, const GE_Color& highlight) {
  if (on) {
    // Saved only on the first call, so highlighting twice does not take the highlight for the
    // normal colour: white, then yellow, then red still goes back to white.
    if (!m_highlighted) m_normalColor = GetColor();
    m_highlighted = true;
    SetColor(highlight);
  } else if (m_highlighted) {
    m_highlighted = false;
    SetColor(m_normalColor);
  }
}

GE_Base* Vwr_GE_StaticText::Clone() const { return new Vwr_GE_StaticText(*this); }

void Vwr_GE_StaticText::computeCoordinates(int* top, int* bottom, int* left, int* right) const {
  GE_StaticText::computeCoordinates(top, bottom, left, right);
  // Both sides move inward: left 10 and right 200 with an inset of 30 become 40 and 170.
  if (m_viewerImage != nullptr && m_container != nullptr && m_viewerImage->ShowsSideControls()) {
    const int inset = m_container->GetSideInset();
    *left += inset;
    *right -= inset;
  }
}

bool Vwr_GE_StaticText::Draw(FWK::IGraphics* graphics) {
  std::string shortened = GetTruncatedString(graphics);
  if (shortened.empty()) return GE_StaticText::Draw(graphics);
  // The base class draws m_text, so the short form takes its place for one call. The second swap
  // must come before the return, or the full text would be lost.
  std::swap(m_text, shortened);
  const bool result = GE_StaticText::Draw(graphics);
  std::swap(m_text, shortened);
  return result;
}
