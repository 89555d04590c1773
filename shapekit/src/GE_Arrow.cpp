/*
 * Provides a plain arrow, an arrow with a caption, and a composite that joins an arrow to a text
 * box. The first two share one drag routine and one shaft routine, and take their initial look
 * from the properties library. Dragging keeps the midpoint vertex between tip and tail, while
 * drawing works from screen coordinates. The composite owns its two parts, forwards settings to
 * them and recomputes the arrow's tail from the box before each drawing of the arrow.
 */
#include <shapekit/GE_Arrow.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>

#include "GE_Internal.h"

namespace {

using ge::CtrlHeld;

// When a constructor passes its own object, virtual calls on it resolve to the class under
// construction, not to a class derived from it.
GE_InteractiveProperties LibraryDefaults(const FWK::GObject& element) {
  return FWK::Singleton<GE_InteractivePropertiesLibrary>::instance().GetDefaultProperties(element);
}

// The drag shared by both arrows: vertex 0 the tip, 1 the midpoint, 2 the tail.
void DragArrow(GE_Interactive& arrow, const GE_Vertex& mouse, bool ctrl) {
  // The active index selects the action: an end moves alone and the midpoint follows, or the
  // midpoint carries both ends along. An index outside the vertex list leaves the arrow unchanged.
  const int i = arrow.GetActiveVertexIndex();
  if (i < 0 || i >= arrow.GetNImageCoords()) return;
  const GE_Vertex image = arrow.TransformCoord(mouse, GE_COORDS_IMAGE);
  // A NaN or infinite position would spread from the dragged vertex to the others through the
  // midpoint arithmetic below.
  if (!ge::IsFinite(image)) return;
  const TI_3Vec oldTip = arrow.GetImageCoords(0);
  const TI_3Vec oldTail = arrow.GetImageCoords(2);
  arrow.SetImageCoords(i, image);
  if (i == 0 || i == 2) {
    // Straightening is done in screen space, so the arrow runs level or upright in the view
    // however the image is oriented. With the tail at (0, 0) and the tip dragged to (30, 10), 100
    // < 900 holds and the tip lands on (30, 0). The mouse position must already be stored, since
    // both ends are read back here.
    if (ctrl) {
      const GE_Vertex tip = arrow.GetScreenCoords(0);
      const GE_Vertex tail = arrow.GetScreenCoords(2);
      const TI_3Vec d = tip - tail;
      GE_Vertex moved = i == 0 ? tip : tail;
      const GE_Vertex& other = i == 0 ? tail : tip;
      if (d.y * d.y < d.x * d.x) {
        moved.y = other.y;  // horizontal
      } else {
        moved.x = other.x;  // vertical, also on a tie
      }
      arrow.SetScreenCoords(i, moved);
    }
    // Comes last so that it uses the straightened end, not the raw mouse position.
    arrow.SetImageCoords(1, (arrow.GetImageCoords(0) + arrow.GetImageCoords(2)) * 0.5f);
  } else if (i == 1) {
    // Half the tail-to-tip vector keeps length and direction. With the tip at (10, 0), the tail at
    // (0, 0) and the midpoint dragged to (20, 5), h is (5, 0), so the tip becomes (25, 5) and the
    // tail (15, 5).
    const TI_3Vec h = (oldTip - oldTail) * 0.5f;
    const TI_3Vec c = arrow.GetImageCoords(1);
    arrow.SetImageCoords(0, c + h);
    arrow.SetImageCoords(2, c - h);
  }
}

// Draws the shaft and head from tail to tip; an arrow shorter than a pixel on screen
// has no direction, so nothing is drawn for it.
void DrawShaft(FWK::IGraphics* graphics, const GE_Vertex& tail, const GE_Vertex& tip, FWK::E_ARROW_TYPE type,
               float headSize, FWK::GPen* pen) {
  // Checked before rounding, because a non-finite float has no integer pixel.
  if (!ge::IsFinite(tail) || !ge::IsFinite(tip)) return;
  const int x1 = ge::Round(tail.x), y1 = ge::Round(tail.y), x2 = ge::Round(tip.x), y2 = ge::Round(tip.y);
  if (x1 == x2 && y1 == y2) return;
  graphics->DrawArrowShadow(x1, y1, x2, y2, type, headSize, pen);
}

}  // namespace

// ---- GE_SimpleArrow ---------------------------------------------------------------

GE_SimpleArrow::GE_SimpleArrow(GE_Container* container, GE_Mode type)
    : GE_Interactive(container, 3, type), m_arrowType(FWK::SIMPLE), m_size(1) {
  SetWysiwygSupported(true);
  const GE_InteractiveProperties defaults = LibraryDefaults(*this);
  // An entry that was never given a pen carries no colour worth taking.
  if (defaults.m_validity & GE_InteractiveProperties::VALID_PEN) {
    // A fresh pen carries just colour and grayscale, and the mask limits the override to the
    // colour, so width and style of the library pen are not taken over.
    FWK::GPen pen;
    pen.SetColor(defaults.m_pen.GetColor());
    pen.SetGrayscale(defaults.m_pen.GetGrayscale());
    SetPen(pen, OVERRIDE_COLOR);
  }
  m_arrowType = defaults.m_arrowType;
  m_size = defaults.m_size;
}

GE_SimpleArrow::GE_SimpleArrow(const GE_SimpleArrow& other)
    : GE_Interactive(other), m_arrowType(other.m_arrowType), m_size(other.m_size) {}

GE_SimpleArrow& GE_SimpleArrow::operator=(const GE_SimpleArrow& other) {
  if (this == &other) return *this;
  GE_Interactive::operator=(other);
  m_arrowType = other.m_arrowType;
  m_size = other.m_size;
  return *this;
}

GE_SimpleArrow::~GE_SimpleArrow() = default;

// Tests its own name and then asks the base, so an element answers to its ancestors' names too.
bool GE_SimpleArrow::IsKindOf(const char* name) const {
  return SameClassName(name, "GE_SimpleArrow") || GE_Interactive::IsKindOf(name);
}
const char* GE_SimpleArrow::GClassName() const { return "GE_SimpleArrow"; }

void GE_SimpleArrow::SetCoordinates(const TI_3Vec& tail, const TI_3Vec& tip) {
  SetImageCoords(2, tail);
  SetImageCoords(0, tip);
}

bool GE_SimpleArrow::Draw(FWK::IGraphics* graphics) {
  if (graphics) {
    FWK::GPen pen = GetPen(true);
    // A negative size counts as zero here; cast to unsigned directly it would become a huge width.
    // A pen of width 2 with size 3 draws 6 wide.
    pen.SetSize(pen.GetSize() * static_cast<unsigned int>(m_size > 0 ? m_size : 0));
    // The head scales with the text zoom as well as the size: a zoom factor of 1.5 and size 2 give
    // 30.
    const float head = static_cast<float>(CalcTextZoomFactor() * 10.0f) * static_cast<float>(m_size);
    DrawShaft(graphics, GetScreenCoords(2), GetScreenCoords(0), m_arrowType, head, &pen);
  }
  return GE_Interactive::Draw(graphics);
}

// The caller owns the new arrow; GE_ArrowText, for one, deletes its clone. The qualified
// assignment covers just the GE_Interactive part, so the arrow's own two fields are copied by
// hand.
GE_Base* GE_SimpleArrow::Clone() const {
  auto* clone = new GE_SimpleArrow(m_container, GE_MODE_SIMPLEARROW);
  clone->GE_Interactive::operator=(*this);
  clone->m_arrowType = m_arrowType;
  clone->m_size = m_size;
  clone->GE_Interactive::Copy(static_cast<const GE_Interactive*>(this));
  return clone;
}

void GE_SimpleArrow::Modify(const GE_Vertex& mouse) { DragArrow(*this, mouse, CtrlHeld(m_container)); }

// The base test runs first, and a mouse near the shaft then counts as well. The result tells
// whether visibility changed, not whether the handles are visible now.
bool GE_SimpleArrow::TestVertexVisibility(GE_Vertex& mouse) {
  const bool before = m_bVerticesVisible;
  GE_Interactive::TestVertexVisibility(mouse);
  if (!m_bVerticesVisible) {
    const GE_Vertex m = TransformCoord(mouse, GE_COORDS_IMAGE);
    if (IsVecNearLine(GetImageCoords(2), GetImageCoords(0), m)) m_bVerticesVisible = true;
  }
  return m_bVerticesVisible != before;
}

// Starts from the library entry for this element, then overwrites the arrow type and size with the
// current ones.
GE_InteractiveProperties GE_SimpleArrow::GetProperties() {
  GE_InteractiveProperties properties = LibraryDefaults(*this);
  properties.m_arrowType = m_arrowType;
  properties.m_size = m_size;
  properties.m_validity = GE_InteractiveProperties::VALID_PEN | GE_InteractiveProperties::VALID_ARROW;
  return properties;
}

// Each group is applied when its validity bit is set; the others keep their present values.
void GE_SimpleArrow::SetProperties(GE_InteractiveProperties& properties) {
  if (properties.m_validity & GE_InteractiveProperties::VALID_ARROW) {
    m_arrowType = properties.m_arrowType;
    m_size = properties.m_size;
  }
  if (properties.m_validity & GE_InteractiveProperties::VALID_PEN) SetPen(properties.m_pen, 0xFFFF);
}

// ---- GE_Arrow ---------------------------------------------------------------------

GE_Arrow::GE_Arrow(GE_Container* container)
    : GE_Interactive(container, 4, GE_MODE_ARROW), m_arrowType(FWK::SIMPLE), m_size(1), m_textWidth(0), m_textHeight(0) {
  // Vertex 3 is the caption's anchor, in addition to the tip, midpoint and tail. The text extents
  // stay zero until Draw has measured the caption.
  m_bDisplayText = true;
  SetWysiwygSupported(true);
  const GE_InteractiveProperties defaults = LibraryDefaults(*this);
  m_arrowType = defaults.m_arrowType;
  m_size = defaults.m_size;
}

GE_Arrow::GE_Arrow(const GE_Arrow& other)
    : GE_Interactive(other),
      m_text(other.m_text),
      m_arrowType(other.m_arrowType),
      m_size(other.m_size),
      m_textWidth(other.m_textWidth),
      m_textHeight(other.m_textHeight) {}

GE_Arrow& GE_Arrow::operator=(const GE_Arrow& other) {
  if (this == &other) return *this;
  GE_Interactive::operator=(other);
  m_text = other.m_text;
  m_arrowType = other.m_arrowType;
  m_size = other.m_size;
  m_textWidth = other.m_textWidth;
  m_textHeight = other.m_textHeight;
  return *this;
}

GE_Arrow::~GE_Arrow() = default;

bool GE_Arrow::IsKindOf(const char* name) const { return SameClassName(name, "GE_Arrow") || GE_Interactive::IsKindOf(name); }
const char* GE_Arrow::GClassName() const { return "GE_Arrow"; }

// Null keeps the current text. An empty text also switches the caption off, so Draw neither paints
// nor measures it.
void GE_Arrow::SetText(const char* text) {
  if (text == nullptr) return;
  m_text = text;
  if (m_text.empty()) m_bDisplayText = false;
}

bool GE_Arrow::Draw(FWK::IGraphics* graphics) {
  if (graphics) {
    FWK::GPen pen = GetPen(true);
    pen.SetSize(pen.GetSize() * static_cast<unsigned int>(m_size > 0 ? m_size : 0));
    const float head = static_cast<float>(CalcTextZoomFactor() * 10.0f) * static_cast<float>(m_size);
    const GE_Vertex tail = GetScreenCoords(2);
    const GE_Vertex tip = GetScreenCoords(0);
    DrawShaft(graphics, tail, tip, m_arrowType, head, &pen);
    const GE_Vertex anchor = GetScreenCoords(3);
    if (m_bDisplayText && ge::IsFinite(anchor)) {
      FWK::GFont font = GetTextFont(true);
      // The caption takes the pen's colour, so it matches the shaft whatever colour the font
      // carries.
      font.SetColor(pen.GetColor());
      const TI_3Vec d = tip - tail;
      // The caption grows away from the tip: with the tip to the right of the tail, the text is
      // right-aligned and extends left from its anchor.
      const unsigned int flags = (d.x >= 0.0f ? FWK::TEXT_RIGHT : 0u) | (d.y >= 0.0f ? FWK::TEXT_BOTTOM : 0u);
      graphics->DrawTextShadow(m_text.c_str(), ge::Round(anchor.x), ge::Round(anchor.y), flags, &font);
      int w = 0, h = 0;
      graphics->GetTextExtent(&w, &h, m_text.c_str(), &font);
      // The sign records the direction of growth, so anchor plus extents is the opposite corner. A
      // 40 by 12 text anchored at (100, 50) with both flags set stores -40 and -12, which puts
      // that corner at (60, 38). TestVertexVisibility relies on this.
      m_textWidth = (flags & FWK::TEXT_RIGHT) ? -w : w;
      m_textHeight = (flags & FWK::TEXT_BOTTOM) ? -h : h;
    }
  }
  return GE_Interactive::Draw(graphics);
}

GE_Base* GE_Arrow::Clone() const {
  auto* clone = new GE_Arrow(m_container);
  *clone = *this;
  clone->GE_Interactive::Copy(static_cast<const GE_Interactive*>(this));
  clone->SetText(m_text.c_str());
  return clone;
}

void GE_Arrow::Modify(const GE_Vertex& mouse) {
  const int i = m_activeVertex;
  // The caption can be dragged freely, but any later drag of the arrow itself places it beside the
  // tail again.
  if (i == 3) {
    const GE_Vertex image = TransformCoord(mouse, GE_COORDS_IMAGE);
    if (ge::IsFinite(image)) SetImageCoords(3, image);
    return;
  }
  DragArrow(*this, mouse, CtrlHeld(m_container));
  // The caption goes back beside the tail, away from the tip.
  const GE_Vertex tail = GetScreenCoords(2);
  const GE_Vertex tip = GetScreenCoords(0);
  // Screen y grows downwards, so the first case is a tip above the tail. A level arrow takes the
  // second.
  const TI_3Vec anchor = tip.y - tail.y < 0.0f ? tail + GetOffsetText() : tail - GetOffsetText();
  SetScreenCoords(3, anchor);
}

bool GE_Arrow::TestVertexVisibility(GE_Vertex& mouse) {
  const bool before = m_bVerticesVisible;
  GE_Interactive::TestVertexVisibility(mouse);
  if (!m_bVerticesVisible) {
    const GE_Vertex m = TransformCoord(mouse, GE_COORDS_IMAGE);
    if (IsVecNearLine(GetImageCoords(2), GetImageCoords(0), m)) m_bVerticesVisible = true;
  }
  if (!m_bVerticesVisible && GetNImageCoords() == 4) {
    // The caption's size is known in pixels, so the mouse is brought to screen space for the box
    // test instead of the box to image space.
    const TI_3Vec ms = TransformCoord(mouse, GE_COORDS_IMAGE) * GetI2SMat();
    const GE_Vertex a = GetScreenCoords(3);
    const TI_3Vec corner = a + TI_3Vec(static_cast<float>(m_textWidth), static_cast<float>(m_textHeight), 0.0f);
    if (IsVecInBox(a, corner, ms)) m_bVerticesVisible = true;
  }
  return m_bVerticesVisible != before;
}

GE_InteractiveProperties GE_Arrow::GetProperties() {
  GE_InteractiveProperties properties = LibraryDefaults(*this);
  properties.m_arrowType = m_arrowType;
  properties.m_size = m_size;
  properties.m_text = m_text;
  properties.m_validity = GE_InteractiveProperties::VALID_FONT | GE_InteractiveProperties::VALID_PEN |
                          GE_InteractiveProperties::VALID_ARROW | GE_InteractiveProperties::VALID_TEXT;
  return properties;
}

void GE_Arrow::SetProperties(GE_InteractiveProperties& properties) {
  if (properties.m_validity & GE_InteractiveProperties::VALID_ARROW) {
    m_arrowType = properties.m_arrowType;
    m_size = properties.m_size;
  }
  if (properties.m_validity & GE_InteractiveProperties::VALID_TEXT) SetText(properties.m_text.c_str());
  // Font and colour are applied together here, and as Draw paints the caption in the pen's colour,
  // shaft and caption change alike.
  if (properties.m_validity & GE_InteractiveProperties::VALID_FONT) {
    GE_Base::SetTextFont(properties.m_font, 0xFFFF);
    FWK::GPen pen;
    pen.SetColor(properties.m_pen.GetColor());
    pen.SetGrayscale(properties.m_pen.GetGrayscale());
    SetPen(pen, OVERRIDE_COLOR);
  }
}

// ---- GE_ArrowText -----------------------------------------------------------------

GE_ArrowText::GE_ArrowText(GE_Container* container, GE_Mode type)
    : GE_Interactive(container, 0, type),
      m_arrow(container ? new GE_SimpleArrow(container, GE_MODE_SIMPLEARROW) : nullptr),
      m_textBox(new GE_BoundingBoxText(container, GE_MODE_BOUNDINGBOXTEXT)) {}

// Copies deeply, since each composite deletes its own parts. The arrow may be null, as it is
// created only with a container; the text box exists from construction on.
GE_ArrowText::GE_ArrowText(const GE_ArrowText& other)
    : GE_Interactive(other),
      m_arrow(other.m_arrow ? static_cast<GE_SimpleArrow*>(other.m_arrow->Clone()) : nullptr),
      m_textBox(static_cast<GE_BoundingBoxText*>(other.m_textBox->Clone())) {}

GE_ArrowText& GE_ArrowText::operator=(const GE_ArrowText& other) {
  if (this == &other) return *this;
  GE_Interactive::operator=(other);
  // Both clones are made before the old parts are deleted, so an exception while cloning leaves
  // the present arrow and box in place.
  GE_SimpleArrow* arrow = other.m_arrow ? static_cast<GE_SimpleArrow*>(other.m_arrow->Clone()) : nullptr;
  auto* box = static_cast<GE_BoundingBoxText*>(other.m_textBox->Clone());
  delete m_arrow;
  delete m_textBox;
  m_arrow = arrow;
  m_textBox = box;
  return *this;
}

GE_ArrowText::~GE_ArrowText() {
  delete m_arrow;
  delete m_textBox;
}

bool GE_ArrowText::IsKindOf(const char* name) const {
  return SameClassName(name, "GE_ArrowText") || GE_Interactive::IsKindOf(name);
}
const char* GE_ArrowText::GClassName() const { return "GE_ArrowText"; }

GE_Base* GE_ArrowText::Clone() const { return new GE_ArrowText(*this); }

// A composite built without a container gets its arrow here, with library defaults. Coordinates,
// colour and pen set earlier did not reach that arrow and have to be given again.
void GE_ArrowText::SetContainer(GE_Container* container) {
  GE_Base::SetContainer(container);
  m_textBox->SetContainer(container);
  if (m_arrow) {
    m_arrow->SetContainer(container);
  } else if (container) {
    m_arrow = new GE_SimpleArrow(container, GE_MODE_SIMPLEARROW);
  }
}

void GE_ArrowText::SetCoordinates(const TI_3Vec& corner0, const TI_3Vec& corner1, const TI_3Vec& anchor) {
  m_textBox->SetCoordinates(corner0, corner1);
  // The anchor becomes the tip. The zero tail is a placeholder that UpdateArrowBase replaces
  // before drawing.
  if (m_arrow) m_arrow->SetCoordinates(TI_3Vec(0.0f, 0.0f, 0.0f), anchor);
}

void GE_ArrowText::SetText(const char* text) { m_textBox->SetText(text); }
void GE_ArrowText::SetBoundingBoxVisible(bool visible) { m_textBox->SetBoundingBoxVisible(visible); }
void GE_ArrowText::SetJustification(int justification) { m_textBox->SetJustification(justification); }
void GE_ArrowText::SetTextFont(const FWK::GFont& font, int mask) { m_textBox->GE_Base::SetTextFont(font, mask); }
void GE_ArrowText::SetBoundingBoxTextCoordsMode(GE_CoordsMode mode) { m_textBox->SetCoordsMode(mode); }
void GE_ArrowText::SetSimpleArrowCoordsMode(GE_CoordsMode mode) {
  if (m_arrow) m_arrow->SetCoordsMode(mode);
}
// Deliberately empty: box and arrow may live in different spaces, each set through its own method
// above.
void GE_ArrowText::SetCoordsMode(GE_CoordsMode /*mode*/) {}

void GE_ArrowText::SetColor(GE_Color color) {
  m_textBox->SetColor(color);
  if (m_arrow) m_arrow->SetColor(color);
  GE_Base::SetColor(color);
}

void GE_ArrowText::SetCurPenProperties(GE_Color color, int width) {
  GE_Base::SetCurPenProperties(color, width);
  if (m_arrow) m_arrow->SetCurPenProperties(color, width);
  m_textBox->SetCurPenProperties(color, width);
}

// Chooses each tail coordinate separately, giving the box corner that faces the tip when corner 0
// is the upper left. For a box from (100, 100) to (160, 130) and a tip at (50, 200), x is 100
// because 100 > 50, and y is 130 because 100 is not above 200.
void GE_ArrowText::UpdateArrowBase() {
  if (m_arrow == nullptr) return;
  const GE_Vertex b0 = m_textBox->GetScreenCoords(0);
  const GE_Vertex b1 = m_textBox->GetScreenCoords(1);
  const GE_Vertex t = m_arrow->GetScreenCoords(0);
  const TI_3Vec tail(b0.x > t.x ? b0.x : b1.x, b0.y > t.y ? b0.y : b1.y, 0.0f);
  m_arrow->SetVertex(2, GE_Vertex(tail, GE_COORDS_SCREEN));
}

bool GE_ArrowText::Draw(FWK::IGraphics* graphics) {
  if (m_arrow == nullptr) {
    m_textBox->Draw(graphics);
    return false;
  }
  UpdateArrowBase();
  const bool arrowDrawn = m_arrow->Draw(graphics);
  // Both results are stored before being combined, so an arrow that returns false does not keep
  // the box from being drawn.
  const bool boxDrawn = m_textBox->Draw(graphics);
  return arrowDrawn && boxDrawn;
}
