/*
 * Reads the containers of a toolbar document into a tree, places them and paints them. A
 * ZRMFC_ContainerList owns the top containers, and a container owns its controls, sorted by kind,
 * and its nested containers. Reading, layout, creation and drawing go down the tree, while colours
 * and the toolbar host are looked up through plain parent pointers to the owning toolbar or
 * section. The parent is set before an element is read. o_UpdateDisplayRect must run before
 * o_Draw, which uses the rectangles and title heights it stored.
 */
#include <widgetkit/ZRMFC_CContainer.h>
#include <widgetkit/ZRMFC_CXmlCommonQuery.h>
#include <widgetkit/ZRMFC_ConfigIDTagXML.h>
#include <widgetkit/ZRMFC_ConfigLangTagXml.h>
#include <widgetkit/ZRMFC_Section.h>

#include "XmlLookup.h"

#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>

#include <algorithm>
#include <cstdint>

using namespace zrmfc_xml;

// ---- Free functions ----------------------------------------------------------------

SIZE ZRMFC_GetTextExtent(const std::wstring& text, int size, const std::wstring& face) {
  // Stays zero for an empty text and when the device context or the font cannot be made.
  SIZE extent{0, 0};
  if (text.empty()) return extent;
  CDC dc;
  if (!dc.CreateDC("DISPLAY", nullptr, nullptr, nullptr)) return extent;
  CFont font;
  const std::string faceName = ZRMFC_ToNarrow(face);
  // The negative height asks for the character height, without the internal leading that a
  // positive one would include.
  if (!font.CreateFont(-size, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, faceName.c_str()))
    return extent;
  CFont* old = dc.SelectObject(&font);
  const std::string narrow = ZRMFC_ToNarrow(text);
  const CSize s = dc.GetTextExtent(narrow.c_str(), static_cast<int>(narrow.size()));
  // The font is destroyed before dc at the end of the function, and a font must not be deleted
  // while selected, so the old one goes back first.
  dc.SelectObject(old);
  extent.cx = s.cx;
  extent.cy = s.cy;
  return extent;
}

// Gives the largest centred rectangle with the picture's proportions, right and bottom exclusive.
// A 200x100 picture in a 100x80 area: 100*100 <= 80*200, so the width decides, giving 100x50
// placed 15 below the top. A square picture or one of unknown size gets the largest centred
// square.
RECT ZRMFC_FitPicture(int pictureWidth, int pictureHeight, const RECT& rect) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  int w = std::min(width, height), h = w;
  if (pictureWidth > 0 && pictureHeight > 0 && pictureWidth != pictureHeight) {
    // Keep the picture's proportions inside the rectangle.
    if (static_cast<long long>(width) * pictureHeight <= static_cast<long long>(height) * pictureWidth) {
      w = width;
      h = static_cast<int>(static_cast<long long>(width) * pictureHeight / pictureWidth);
    } else {
      h = height;
      w = static_cast<int>(static_cast<long long>(height) * pictureWidth / pictureHeight);
    }
  }
  RECT r;
  r.left = rect.left + (width - w) / 2;
  r.top = rect.top + (height - h) / 2;
  r.right = r.left + w;
  r.bottom = r.top + h;
  return r;
}

// ---- ZRMFC_CContainer --------------------------------------------------------------

ZRMFC_CContainer::ZRMFC_CContainer() : ZRMFC_CContainer(ZRMFC_FontDesc{}) {}

ZRMFC_CContainer::ZRMFC_CContainer(const ZRMFC_FontDesc& font)
    : m_font(font), m_parentContainer(nullptr), m_parentList(nullptr) {
  Reset();
  m_font = font;
}

ZRMFC_CContainer::~ZRMFC_CContainer() = default;

// Font and parents are left alone on purpose: o_bSerializeFromXml calls this after the parent has
// been set and the font handed down.
void ZRMFC_CContainer::Reset() {
  m_widthPercent = m_heightPercent = 0;
  m_borderSize = 0;
  m_name = "NameDefault";
  m_title.clear();
  // With -1 rows and columns there is no grid, and o_GetCellRect answers with an empty cell.
  m_rows = m_columns = m_gap = -1;
  m_xPercent = m_yPercent = 0;
  m_ownBackground = ZRMFC_BUTTONFACE_COLOR;
  m_placedByPercent = true;
  m_column = m_row = -1;
  m_colSpan = m_rowSpan = 1;
  m_mode = ZRMFC_FIT2CONTAINER;
  for (auto& kind : m_controls) kind.clear();
  m_containers.clear();
  m_rect = RECT{0, 0, 0, 0};
  m_titleHeight = 0;
  m_visible = true;
  m_hasOwnBackground = false;
}

// Setting one kind of parent clears the other, so the walks upwards have one way to go. The parent
// is not owned and must outlive this container.
void ZRMFC_CContainer::o_SetParent(ZRMFC_CContainer* parent) {
  m_parentContainer = parent;
  m_parentList = nullptr;
}

void ZRMFC_CContainer::o_SetParent(ZRMFC_ContainerList* list) {
  m_parentList = list;
  m_parentContainer = nullptr;
}

// Climbs through the containers to the list, which asks its owner. Null while the tree is not
// attached.
ZRMFC_IToolbarHost* ZRMFC_CContainer::o_GetToolbarHost() const {
  if (m_parentContainer) return m_parentContainer->o_GetToolbarHost();
  if (m_parentList) return m_parentList->o_GetToolbarHost();
  return nullptr;
}

// Reads a grid cell or a percentage rectangle, as m_placedByPercent says. Row and Column are
// required, while missing spans keep the 1 set by Reset.
bool ZRMFC_CContainer::ReadPlacement(XML::DOMNode* element, int xOffset) {
  if (!m_placedByPercent) {
    // The lookup takes the first match anywhere below, so the container's own Pos must stand
    // before those of its children; the same goes for Rect.
    XML::DOMElement* pos = FirstInSubtree(element, "Pos");
    if (!pos || !ReadInt(pos, "Row", m_row) || !ReadInt(pos, "Column", m_column)) return false;
    ReadInt(pos, "RowSpan", m_rowSpan);
    ReadInt(pos, "ColSpan", m_colSpan);
    return true;
  }
  XML::DOMElement* rect = FirstInSubtree(element, "Rect");
  if (!rect) return false;
  int w = 0, h = 0, x = 0, y = 0;
  if (!ReadInt(rect, "widthPercent", w) || !ReadInt(rect, "heightPercent", h) ||
      !ReadInt(rect, "posXRelativPercent", x) || !ReadInt(rect, "posYRelativPercent", y))
    return false;
  // Stored once all four values have been read, so an incomplete Rect leaves the zeros of Reset.
  m_widthPercent = w;
  m_heightPercent = h;
  // The replica offset is added without overflowing whatever the document says.
  const long long shifted = static_cast<long long>(x) + xOffset;
  // With x = 30 and an offset of 50 the container starts at 80 percent.
  m_xPercent = static_cast<int32_t>(std::clamp<long long>(shifted, INT32_MIN, INT32_MAX));
  m_yPercent = y;
  return true;
}

// Returns false at the first missing required attribute, leaving the later fields at their
// defaults and the container without children. Faulty children are kept, but make the result
// false.
bool ZRMFC_CContainer::o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids,
                                           const ZRMFC_ConfigLangTagXml& lang, int xOffset) {
  const ZRMFC_FontDesc inherited = m_font;
  Reset();
  m_font = inherited;
  if (IsElement(element)) {
    // Must come before ReadPlacement, which depends on it. When the attribute is absent the
    // placement stays by percent.
    ReadBool(element, "TypeParent", m_placedByPercent);
    // Read before the children are made, because they receive m_font.
    ZRMFC_CXmlCommonQuery::o_GetLangAttributes(element, m_font.faceName, m_font.size);
  }
  if (!ReadPlacement(element, xOffset)) return false;

  if (!ReadInt(element, "borderSize", m_borderSize)) return false;
  std::string mode;
  if (ReadText(element, "ModePosControls", mode)) {
    if (mode == "LeftAligned")
      m_mode = ZRMFC_LEFTALIGNED;
    else if (mode == "RightAligned")
      m_mode = ZRMFC_RIGHTALIGNED;
    else if (mode == "Center")
      m_mode = ZRMFC_CENTER;
    else
      m_mode = ZRMFC_FIT2CONTAINER;  // "Fit2Container" and any unknown value
  }
  if (!ReadName(element, "name", m_name)) return false;
  if (!ReadInt(element, "NbRows", m_rows) || !ReadInt(element, "NbColumns", m_columns) ||
      !ReadInt(element, "marge", m_gap))
    return false;
  if (XML::DOMElement* bg = FirstInSubtree(element, "BackGroundColor")) {
    ZRMFC_CXmlCommonQuery::o_getColorFromNode(bg, m_ownBackground);
    // From here on o_GetBgColor stops at this container instead of asking the parent.
    m_hasOwnBackground = true;
  }
  // Needs m_name, the key of the language entry, and so follows the reading of the name.
  ApplyTitle(lang);

  // The children, kind after kind; a failing kind stops the reading of the later kinds.
  for (int k = 0; k < ZRMFC_KIND_COUNT; ++k) {
    const auto kind = static_cast<ZRMFC_eControlKind>(k);
    bool ok = true;
    for (XML::DOMElement* child : DirectChildren(element, ZRMFC_ControlElementName(kind))) {
      std::unique_ptr<ZRMFC_ToolbarControl> control(ZRMFC_ControlFactory::Create(kind, m_font));
      if (!control) {
        // An element whose control cannot be made fails the kind, but its siblings are still read.
        ok = false;
        continue;
      }
      control->o_SetFont(m_font);
      control->o_SetParent(this);
      // The call stands left of && so that it runs even after an earlier failure; the order is the
      // same in the other loops of this kind.
      ok = control->o_bSerializeFromXml(child, ids, lang) && ok;
      m_controls[k].push_back(std::move(control));
    }
    // This skips the nested containers as well as the later kinds.
    if (!ok) return false;
  }
  bool ok = true;
  for (XML::DOMElement* child : DirectChildren(element, "Container")) {
    auto nested = std::make_unique<ZRMFC_CContainer>(m_font);
    nested->o_SetParent(this);
    // The offset is for the top level alone. Nested containers placed in cells follow their
    // parent's rectangle anyway.
    ok = nested->o_bSerializeFromXml(child, ids, lang, 0) && ok;
    m_containers.push_back(std::move(nested));
  }
  return ok;
}

// Without an entry or a title for this name the present title is kept.
void ZRMFC_CContainer::ApplyTitle(const ZRMFC_ConfigLangTagXml& lang) {
  if (XML::DOMNode* entry = lang.o_GetNode("ContainerLang", "Container", m_name)) {
    std::wstring title;
    if (ZRMFC_CXmlCommonQuery::o_GetSubNodeValue(entry, "title", title)) m_title = title;
  }
}

// A new title may have another height, which is not measured here; o_UpdateDisplayRect has to
// follow before the next drawing.
bool ZRMFC_CContainer::o_UpdateLanguageXml(const ZRMFC_ConfigLangTagXml& lang) {
  ApplyTitle(lang);
  bool ok = true;
  for (auto& kind : m_controls)
    for (auto& control : kind) ok = control->o_UpdateLanguageXml(lang) && ok;
  for (auto& nested : m_containers) ok = nested->o_UpdateLanguageXml(lang) && ok;
  return ok;
}

// Note the order of the arguments, height before width. Stored rectangles include their right and
// bottom pixels. For width 1000, x 20, 30 percent wide and margin 2, left is 202 and right is 497;
// a neighbour at 50 percent starts at 502, which leaves twice the margin free.
void ZRMFC_CContainer::o_UpdateDisplayRect(int height, int width, int margin) {
  if (m_placedByPercent) {
    const long long H = height, W = width;
    const long long x = m_xPercent, y = m_yPercent, M = margin;
    m_rect.left = static_cast<LONG>(M + W * x / 100);
    m_rect.top = static_cast<LONG>(M + H * y / 100);
    m_rect.right = static_cast<LONG>(W * (x + m_widthPercent) / 100 - M - 1);
    m_rect.bottom = static_cast<LONG>(H * (y + m_heightPercent) / 100 - M - 1);
  } else if (m_parentContainer) {
    // Relies on the parent's rectangle and title height being up to date, so a parent is always
    // laid out before its nested containers.
    m_rect = m_parentContainer->o_GetCellRect(m_row, m_column, m_colSpan, m_rowSpan);
  }
  // Must be set before the controls are placed, since o_GetCellRect keeps the cells below the
  // title.
  m_titleHeight = m_title.empty() ? 0
                                  : static_cast<int32_t>(ZRMFC_GetTextExtent(m_title, m_font.size,
                                                                             ZRMFC_ToWide(m_font.faceName))
                                                             .cy);
  for (auto& kind : m_controls)
    for (auto& control : kind) control->o_UpdateDisplayRect();
  // Height and width are passed on unchanged: percentages of nested containers refer to the whole
  // area, not to this container.
  for (auto& nested : m_containers) nested->o_UpdateDisplayRect(height, width, margin);
}

// Turns a zero-based grid cell into pixels. The examples below take m_rect {0, 0, 101, 41}, no
// border or title, a gap of 2, 2 rows and 4 columns, so W = 102 and H = 42.
RECT ZRMFC_CContainer::o_GetCellRect(int row, int column, int colSpan, int rowSpan) const {
  RECT cell{0, 0, 0, 0};
  // Wide arithmetic: cells and spans come from documents and may be anything.
  const long long r = row, c = column, cs = colSpan, rs = rowSpan;
  if (m_rows <= 0 || m_columns <= 0) return cell;  // no grid: an empty cell, never a division by 0
  const long long L = m_rect.left + m_borderSize, T = m_rect.top + m_borderSize + m_titleHeight;
  const long long R = m_rect.right - m_borderSize, B = m_rect.bottom - m_borderSize;
  const long long W = R - L + 1, H = B - T + 1, g = m_gap, nr = m_rows, nc = m_columns;
  // Rows fill the height in every mode. One gap is set aside first, which leaves 40: row 1 runs
  // from 2 + 20 = 22 to 40. Multiplying before dividing keeps rounding errors from adding up over
  // the rows.
  cell.top = static_cast<LONG>(T + g + r * (H - g) / nr);
  cell.bottom = static_cast<LONG>(T + (r + rs) * (H - g) / nr);
  // The step of the square cells, gap included: min(100 / 4, 40 / 2) = 20.
  const long long s = std::min((W - g) / nc, (H - g) / nr);
  switch (m_mode) {
    case ZRMFC_LEFTALIGNED:
      // Column 1 runs from 22 to 40; spare width stays at the right.
      cell.left = static_cast<LONG>(L + g + c * s);
      cell.right = static_cast<LONG>(L + (c + cs) * s);
      break;
    case ZRMFC_RIGHTALIGNED:
      // Columns are counted from the right edge: column 0 runs from 81 to 99 and column 1 from 61
      // to 79.
      cell.left = static_cast<LONG>(R - (c + cs) * s);
      cell.right = static_cast<LONG>(R - c * s - g);
      break;
    case ZRMFC_CENTER: {
      // The spare width is halved: d = (102 - 80 - 2) / 2 = 10, so column 0 runs from 12 to 30.
      const long long d = (W - nc * s - g) / 2;
      cell.left = static_cast<LONG>(L + g + d + c * s);
      cell.right = static_cast<LONG>(L + d + (c + cs) * s);
      break;
    }
    default:
      // Columns share the whole width and need not be square: column 1 runs from 27 to 50, column
      // 2 starts at 52.
      cell.left = static_cast<LONG>(L + g + c * (W - g) / nc);
      cell.right = static_cast<LONG>(L + (c + cs) * (W - g) / nc);
      break;
  }
  return cell;
}

// The nearest container with a colour of its own decides, then the list's owner. Unlike the
// background, the text and separator colours below cannot be set per container.
COLORREF ZRMFC_CContainer::o_GetBgColor() const {
  if (m_hasOwnBackground) return m_ownBackground;
  if (m_parentContainer) return m_parentContainer->o_GetBgColor();
  if (m_parentList) return m_parentList->o_GetBgColor();
  return ZRMFC_BUTTONFACE_COLOR;
}

COLORREF ZRMFC_CContainer::o_GetColorText() const {
  if (m_parentContainer) return m_parentContainer->o_GetColorText();
  if (m_parentList) return m_parentList->o_GetColorText();
  return 0;
}

COLORREF ZRMFC_CContainer::o_GetColorHorizontalSeparator() const {
  if (m_parentContainer) return m_parentContainer->o_GetColorHorizontalSeparator();
  if (m_parentList) return m_parentList->o_GetColorHorizontalSeparator();
  return 0;
}

COLORREF ZRMFC_CContainer::o_GetColorVerticalSeparator() const {
  if (m_parentContainer) return m_parentContainer->o_GetColorVerticalSeparator();
  if (m_parentList) return m_parentList->o_GetColorVerticalSeparator();
  return 0;
}

// Controls of nested containers get the same parent window, so the container tree does not show in
// the window tree.
bool ZRMFC_CContainer::o_Create(HWND parent) {
  bool ok = true;
  for (auto& kind : m_controls)
    for (auto& control : kind) ok = control->o_Create(parent) && ok;
  for (auto& nested : m_containers) ok = nested->o_Create(parent) && ok;
  return ok;
}

void ZRMFC_CContainer::o_Show() {
  m_visible = true;
  for (auto& kind : m_controls)
    for (auto& control : kind) control->o_Show();
  for (auto& nested : m_containers) nested->o_Show();
}

void ZRMFC_CContainer::o_Hide() {
  m_visible = false;
  for (auto& kind : m_controls)
    for (auto& control : kind) control->o_Hide();
  for (auto& nested : m_containers) nested->o_Hide();
}

// Paints background, title and border, then the nested containers; the controls are not drawn from
// here.
void ZRMFC_CContainer::o_Draw(CDC* dc) {
  if (!dc) return;
  const int b = m_borderSize;
  // The area inside the border, right and bottom exclusive.
  RECT inner{m_rect.left + b, m_rect.top + b, m_rect.right - b + 1, m_rect.bottom - b + 1};
  // The + 1 turns the inclusive edges into exclusive ones: m_rect {0, 0, 9, 9} with border 1 gives
  // {1, 1, 9, 9}, the pixels 1 to 8.
  if (inner.right > inner.left && inner.bottom > inner.top) dc->FillSolidRect(&inner, o_GetBgColor());
  if (!m_title.empty()) {
    CFont font;
    const std::string face = m_font.faceName;
    if (font.CreateFont(-m_font.size, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face.c_str())) {
      CFont* old = dc->SelectObject(&font);
      // Transparent mode keeps the text from painting a box of its own behind the letters.
      const int oldMode = dc->SetBkMode(TRANSPARENT);
      const COLORREF oldColour = dc->SetTextColor(o_GetColorText());
      RECT band{m_rect.left + b, m_rect.top + b, m_rect.right - b, m_rect.top + b + m_titleHeight};
      const std::string title = ZRMFC_ToNarrow(m_title);
      dc->DrawText(title.c_str(), static_cast<int>(title.size()), &band, DT_CENTER | DT_TOP | DT_SINGLELINE);
      dc->SetTextColor(oldColour);
      dc->SetBkMode(oldMode);
      // The local font is destroyed at the end of this block and must be out of the device context
      // by then.
      dc->SelectObject(old);
    }
  }
  // Border: horizontal lines first, then the vertical ones, which take the corners.
  if (b > 0) {
    CPen horizontal(PS_SOLID, 1, o_GetColorHorizontalSeparator());
    CPen vertical(PS_SOLID, 1, o_GetColorVerticalSeparator());
    // The object selected before is remembered here once; it goes back at the end, before both
    // pens are destroyed.
    CPen* old = dc->SelectObject(&horizontal);
    // Lines beyond the rectangle's own size would repeat pixels already drawn.
    const long long extent = std::max<long long>(static_cast<long long>(m_rect.right) - m_rect.left,
                                                 static_cast<long long>(m_rect.bottom) - m_rect.top) + 1;
    const int lines = static_cast<int>(std::clamp<long long>(b, 0, extent));
    for (int i = 0; i < lines; ++i) {
      // LineTo leaves out its end point, so this covers left + 1 to right - 1. The vertical lines
      // go to bottom + 1 to include the bottom pixel.
      dc->MoveTo(m_rect.left + 1, m_rect.top + i);
      dc->LineTo(m_rect.right, m_rect.top + i);
      dc->MoveTo(m_rect.left + 1, m_rect.bottom - i);
      dc->LineTo(m_rect.right, m_rect.bottom - i);
    }
    dc->SelectObject(&vertical);
    for (int i = 0; i < lines; ++i) {
      dc->MoveTo(m_rect.left + i, m_rect.top);
      dc->LineTo(m_rect.left + i, m_rect.bottom + 1);
      dc->MoveTo(m_rect.right - i, m_rect.top);
      dc->LineTo(m_rect.right - i, m_rect.bottom + 1);
    }
    dc->SelectObject(old);
  }
  // Nested containers paint over their own cells.
  for (auto& nested : m_containers) nested->o_Draw(dc);
}

// ---- ZRMFC_ContainerList -------------------------------------------------------------

ZRMFC_ContainerList::ZRMFC_ContainerList() : m_toolbar(nullptr), m_section(nullptr), m_ownerKind(ZRMFC_OWNER_NONE) {}
ZRMFC_ContainerList::~ZRMFC_ContainerList() = default;

// A list has one owner at a time, toolbar or section. Passing null detaches it, and the lookups
// then give null or 0.
void ZRMFC_ContainerList::o_SetOwner(ZRMFC_IToolbarHost* toolbar) {
  m_toolbar = toolbar;
  m_section = nullptr;
  m_ownerKind = toolbar ? ZRMFC_OWNER_TOOLBAR : ZRMFC_OWNER_NONE;
}

void ZRMFC_ContainerList::o_SetOwner(ZRMFC_Section* section) {
  m_section = section;
  m_toolbar = nullptr;
  m_ownerKind = section ? ZRMFC_OWNER_SECTION : ZRMFC_OWNER_NONE;
}

// A section is asked for its own host, so the search may go on further up.
ZRMFC_IToolbarHost* ZRMFC_ContainerList::o_GetToolbarHost() const {
  if (m_ownerKind == ZRMFC_OWNER_TOOLBAR) return m_toolbar;
  if (m_ownerKind == ZRMFC_OWNER_SECTION && m_section) return m_section->o_GetToolbarHost();
  return nullptr;
}

// The result tells only whether the name was present; failures inside the containers are not
// reported. The containers are read even without a name.
bool ZRMFC_ContainerList::o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids,
                                              const ZRMFC_ConfigLangTagXml& lang, int xOffset) {
  m_containers.clear();
  if (!IsElement(element)) return false;
  const bool hasName = ReadName(element, "name", m_name);
  // Comes before the loop because the containers start from this font.
  ZRMFC_CXmlCommonQuery::o_GetLangAttributes(element, m_font.faceName, m_font.size);
  for (XML::DOMElement* child : DirectChildren(element, "Container")) {
    auto container = std::make_unique<ZRMFC_CContainer>(m_font);
    container->o_SetParent(this);
    container->o_bSerializeFromXml(child, ids, lang, xOffset);  // a faulty container is still shown
    m_containers.push_back(std::move(container));
  }
  return hasName;
}

void ZRMFC_ContainerList::o_UpdateDisplayRect(int height, int width, int margin) {
  for (auto& c : m_containers) c->o_UpdateDisplayRect(height, width, margin);
}

bool ZRMFC_ContainerList::o_UpdateLanguageXml(const ZRMFC_ConfigLangTagXml& lang) {
  bool ok = true;
  for (auto& c : m_containers) ok = c->o_UpdateLanguageXml(lang) && ok;
  return ok;
}

bool ZRMFC_ContainerList::o_Create(HWND parent) {
  bool ok = true;
  for (auto& c : m_containers) ok = c->o_Create(parent) && ok;
  return ok;
}

void ZRMFC_ContainerList::o_Draw(CDC* dc) {
  for (auto& c : m_containers) c->o_Draw(dc);
}

void ZRMFC_ContainerList::o_Show() {
  for (auto& c : m_containers) c->o_Show();
}

void ZRMFC_ContainerList::o_Hide() {
  for (auto& c : m_containers) c->o_Hide();
}

// This and the next three lookups ask the owner and give 0, black, without one. A container
// attached to such a list therefore gets black as its inherited background, not
// ZRMFC_BUTTONFACE_COLOR.
COLORREF ZRMFC_ContainerList::o_GetColorText() const {
  if (m_ownerKind == ZRMFC_OWNER_TOOLBAR && m_toolbar) return m_toolbar->o_GetColorText();
  if (m_ownerKind == ZRMFC_OWNER_SECTION && m_section) return m_section->o_GetColorText();
  return 0;
}
COLORREF ZRMFC_ContainerList::o_GetBgColor() const {
  if (m_ownerKind == ZRMFC_OWNER_TOOLBAR && m_toolbar) return m_toolbar->o_GetBgColor();
  if (m_ownerKind == ZRMFC_OWNER_SECTION && m_section) return m_section->o_GetBgColor();
  return 0;
}
COLORREF ZRMFC_ContainerList::o_GetColorHorizontalSeparator() const {
  if (m_ownerKind == ZRMFC_OWNER_TOOLBAR && m_toolbar) return m_toolbar->o_GetColorHorizontalSeparator();
  if (m_ownerKind == ZRMFC_OWNER_SECTION && m_section) return m_section->o_GetColorHorizontalSeparator();
  return 0;
}
COLORREF ZRMFC_ContainerList::o_GetColorVerticalSeparator() const {
  if (m_ownerKind == ZRMFC_OWNER_TOOLBAR && m_toolbar) return m_toolbar->o_GetColorVerticalSeparator();
  if (m_ownerKind == ZRMFC_OWNER_SECTION && m_section) return m_section->o_GetColorVerticalSeparator();
  return 0;
}
