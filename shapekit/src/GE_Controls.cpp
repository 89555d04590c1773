/*
 * Draws and operates the on-screen controls: click-through buttons, check boxes, menu-backed
 * choices and sliders. A multiple-choice control owns a list of entries plus a map from label to
 * list index, and m_state holds the label of the chosen entry. Draw looks that label up and paints
 * the entry's strokes and text. Distance2 does the hit test and records the result in
 * m_activeVertex, while the click, menu and drag handlers change the state or value and fire the
 * callback. Controls are placed relative to the view or raster, so pointer positions are converted
 * to screen space before they are compared.
 */
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Controls.h>
#include <shapekit/GE_Manager.h>

#include "GE_Internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// ---- GE_UserInterface -------------------------------------------------------------

GE_UserInterface::GE_UserInterface(GE_Container* container, GE_Mode type) : GE_Interactive(container, 1, type) {}
GE_UserInterface::~GE_UserInterface() = default;

// An active control takes the highlight colour even when OVERRIDE_COLOR is set. The override
// matters while the control is inactive, where it keeps the colour that GE_Base::GetPen chose.
FWK::GPen GE_UserInterface::GetPen(bool zoom) {
  FWK::GPen pen = GE_Base::GetPen(zoom);
  if (m_bActive) {
    pen.SetColor(DarkenColorIfNecessary(ge::UserInterfaceHighlightColor()));
  } else if (!(m_penMask & OVERRIDE_COLOR)) {
    pen.SetColor(DarkenColorIfNecessary(ge::UserInterfaceNormalColor()));
  }
  return pen;
}

// Unlike GetPen, this does not look at OVERRIDE_COLOR, so a colour override changes the strokes
// but not the text.
FWK::GFont GE_UserInterface::GetTextFont(bool zoom) {
  FWK::GFont font = GE_Base::GetTextFont(zoom);
  font.SetColor(DarkenColorIfNecessary(m_bActive ? ge::UserInterfaceHighlightColor() : ge::UserInterfaceNormalColor()));
  return font;
}

// ---- GE_MultiChoice ---------------------------------------------------------------

GE_MultiChoice::GE_MultiChoice(GE_Container* container, GE_Mode type) : GE_UserInterface(container, type) {
  Init();
  m_bFireCallbackWhenDrawn = false;
}

// Runs from the constructor and again from Copy. The entry list and the label map have to be
// emptied together, because the map stores positions in that list.
void GE_MultiChoice::Init() {
  m_entries.clear();
  m_labelIndex.clear();
  m_displayedText = nullptr;
  m_state = 0;
  m_longestText = 1;
  m_position = TI_3Vec(50.0f, 20.0f, 0.0f);
  m_textOffset = TI_3Vec(3.0f, -5.0f, 0.0f);
  m_bRelativeX = false;
  m_bRelativeY = false;
}

// Each entry is duplicated, since the list owns its entries through unique_ptr. The order is kept,
// so the copied indexes in m_labelIndex still fit. m_displayedText starts as null rather than
// pointing at text of the other object; the next Draw sets it.
GE_MultiChoice::GE_MultiChoice(const GE_MultiChoice& other)
    : GE_UserInterface(other),
      m_labelIndex(other.m_labelIndex),
      m_displayedText(nullptr),
      m_state(other.m_state),
      m_longestText(other.m_longestText),
      m_position(other.m_position),
      m_textOffset(other.m_textOffset),
      m_bRelativeX(other.m_bRelativeX),
      m_bRelativeY(other.m_bRelativeY) {
  for (const auto& entry : other.m_entries) m_entries.push_back(std::make_unique<GE_MultiChoiceEntry>(*entry));
}

GE_MultiChoice& GE_MultiChoice::operator=(const GE_MultiChoice& other) {
  // Without this test a self-assignment would clear m_entries and then copy from the emptied list.
  if (this == &other) return *this;
  GE_UserInterface::operator=(other);
  m_entries.clear();
  for (const auto& entry : other.m_entries) m_entries.push_back(std::make_unique<GE_MultiChoiceEntry>(*entry));
  m_labelIndex = other.m_labelIndex;
  m_displayedText = nullptr;
  m_state = other.m_state;
  m_longestText = other.m_longestText;
  m_position = other.m_position;
  m_textOffset = other.m_textOffset;
  m_bRelativeX = other.m_bRelativeX;
  m_bRelativeY = other.m_bRelativeY;
  return *this;
}

GE_MultiChoice::~GE_MultiChoice() = default;

// The control has no editable vertices, so the vertex hooks do nothing and a drag leaves it where
// it is.
bool GE_MultiChoice::IsResettable() const { return false; }
void GE_MultiChoice::DrawVertices(FWK::IGraphics* /*graphics*/) {}
void GE_MultiChoice::Modify(const GE_Vertex& /*mouse*/) {}
bool GE_MultiChoice::TestVertexVisibility(GE_Vertex& /*mouse*/) { return false; }
void GE_MultiChoice::DrawActiveVertex() {}

// Init comes first so that entries already present, such as the two that the GE_CheckBox
// constructor makes, are dropped instead of doubled. A null or identical source leaves the object
// unchanged.
void GE_MultiChoice::Copy(const GE_MultiChoice* other) {
  if (other == nullptr || other == this) return;
  Init();
  GE_Interactive::Copy(static_cast<const GE_Interactive*>(other));
  m_state = other->m_state;
  m_position = other->m_position;
  m_bRelativeX = other->m_bRelativeX;
  m_bRelativeY = other->m_bRelativeY;
  m_textOffset = other->m_textOffset;
  for (const auto& entry : other->m_entries) {
    auto copy = std::make_unique<GE_MultiChoiceEntry>();
    copy->Copy(entry.get());
    m_entries.push_back(std::move(copy));
  }
  m_labelIndex = other->m_labelIndex;
  UpdateLongestText();
  SetDisplayedFlag(false);
}

// Returns null for an unknown label, and also for a map index that does not fit the current list,
// so callers need one null test for both cases.
GE_MultiChoiceEntry* GE_MultiChoice::FindEntryByLabel(int label) const {
  const auto it = m_labelIndex.find(label);
  if (it == m_labelIndex.end() || it->second < 0 || it->second >= GetNStates()) return nullptr;
  return m_entries[static_cast<size_t>(it->second)].get();
}

GE_MultiChoiceEntry* GE_MultiChoice::FindOrCreateEntry(int label) {
  if (GE_MultiChoiceEntry* entry = FindEntryByLabel(label)) return entry;
  auto entry = std::make_unique<GE_MultiChoiceEntry>();
  entry->m_label = label;
  // The count before push_back is the index the new entry will get, so the map must be filled
  // before the list grows.
  m_labelIndex[label] = GetNStates();
  m_entries.push_back(std::move(entry));
  return m_entries.back().get();
}

// Never trusts m_state to name an existing entry: if the label is unknown, the first entry is
// chosen and m_state is rewritten to its label. As Draw calls this, drawing can change the state.
GE_MultiChoiceEntry* GE_MultiChoice::GetCurrentEntry() {
  if (GE_MultiChoiceEntry* entry = FindEntryByLabel(m_state)) return entry;
  if (m_entries.empty()) return nullptr;
  m_state = m_entries.front()->m_label;
  return m_entries.front().get();
}

// Measures the normal texts in characters; entries without text count as 0. Distance2 derives the
// clickable width from the result.
void GE_MultiChoice::UpdateLongestText() {
  int longest = 0;
  for (const auto& entry : m_entries) {
    if (entry->m_bHasText) longest = std::max(longest, static_cast<int>(std::strlen(entry->m_text.c_str())));
  }
  m_longestText = longest;
}

// A negative length means the whole string. A null text with a length of 0 or more takes that many
// leading characters of the active text: with active text "Contrast" and length 4 the entry shows
// "Cont". A null text with a negative length removes the text.
void GE_MultiChoice::SetText(int label, const char* text, int length) {
  GE_MultiChoiceEntry* entry = FindOrCreateEntry(label);
  entry->m_bHasText = false;
  entry->m_text.clear();
  if (text == nullptr) {
    if (length < 0) return;
    // No active text to take the characters from: the entry stays without text.
    if (!entry->m_bHasActiveText) {
      UpdateLongestText();
      return;
    }
    text = entry->m_activeText.c_str();
  } else if (length < 0) {
    length = static_cast<int>(std::strlen(text));
  }
  const size_t available = std::strlen(text);
  // The length is capped at what the string holds, so a too large value copies the whole text and
  // does not read past its end. It cannot be negative here, which the cast to size_t relies on.
  entry->m_text.assign(text, std::min(available, static_cast<size_t>(length)));
  entry->m_bHasText = true;
  UpdateLongestText();
}

// The flag is kept apart from the string because an empty active text still counts as set, while
// null means there is none.
void GE_MultiChoice::SetActiveText(int label, const char* text) {
  GE_MultiChoiceEntry* entry = FindOrCreateEntry(label);
  entry->m_bHasActiveText = text != nullptr;
  entry->m_activeText = text ? text : "";
}

// The count is in points, not integers: 5 points read 10 integers as x, y pairs. Null or a count
// of 0 or less leaves the entry without strokes, but the entry is still created.
void GE_MultiChoice::SetSegments(int label, const int* points, int count) {
  GE_MultiChoiceEntry* entry = FindOrCreateEntry(label);
  entry->m_points.clear();
  if (points == nullptr || count <= 0) return;
  entry->m_points.assign(points, points + 2 * static_cast<size_t>(count));
}

// Does not create entries: an unknown label is ignored here, and GetEnabled reports it as
// disabled.
void GE_MultiChoice::SetEnabled(int label, bool enabled) {
  if (GE_MultiChoiceEntry* entry = FindEntryByLabel(label)) entry->m_bEnabled = enabled;
}

bool GE_MultiChoice::GetEnabled(int label) const {
  const GE_MultiChoiceEntry* entry = FindEntryByLabel(label);
  return entry ? entry->m_bEnabled : false;
}

const char* GE_MultiChoice::GetText(int label) const {
  const GE_MultiChoiceEntry* entry = FindEntryByLabel(label);
  return entry ? entry->GetText() : nullptr;
}

// Prefers the active text whether or not the control is active, and falls back to the normal text.
const char* GE_MultiChoice::GetFullText(int label) const {
  const GE_MultiChoiceEntry* entry = FindEntryByLabel(label);
  if (entry == nullptr) return nullptr;
  return entry->m_bHasActiveText ? entry->GetActiveText() : entry->GetText();
}

// Turns a list position into a label; the two differ when labels were not added as 0, 1, 2 and so
// on. Out of range gives -1.
int GE_MultiChoice::GetLabel(int index) const {
  if (index < 0 || index >= GetNStates()) return -1;
  return m_entries[static_cast<size_t>(index)]->m_label;
}

// Stores the label unchecked and fires no callback; GetCurrentEntry sorts out an unknown label
// later.
void GE_MultiChoice::SetState(int label) {
  if (label == m_state) return;
  m_state = label;
  Invalidate();
}

// Each axis has its own relative flag, so a pixel x can be combined with a fractional y. A setter
// has to write the flag with the value, or the number would be read in the wrong unit.
void GE_MultiChoice::SetXPos(int x) {
  m_position.x = static_cast<float>(x);
  m_bRelativeX = false;
}
void GE_MultiChoice::SetYPos(int y) {
  m_position.y = static_cast<float>(y);
  m_bRelativeY = false;
}
void GE_MultiChoice::SetRelativeXPos(float fx) {
  m_position.x = fx;
  m_bRelativeX = true;
}
void GE_MultiChoice::SetRelativeYPos(float fy) {
  m_position.y = fy;
  m_bRelativeY = true;
}

// Relative values are scaled by the view size before negative ones are counted from the far edge,
// so both units support that form. In a view 800 wide, a relative x of -0.25 becomes -200 and then
// 600, and a pixel x of -50 becomes 750.
TI_3Vec GE_MultiChoice::CalcScreenCoord() const {
  float W = 0.0f, H = 0.0f;
  ge::ViewSize(m_container, W, H);
  TI_3Vec a(m_position.x, m_position.y, 0.0f);
  if (m_bRelativeX) a.x *= W;
  if (m_bRelativeY) a.y *= H;
  if (a.x < 0.0f) a.x += W;
  if (a.y < 0.0f) a.y += H;
  return a;
}

// The hit area is a band less than 10 pixels above or below the anchor, starting just right of it.
// Outside it the distance is a fixed large value.
float GE_MultiChoice::Distance2(const TI_3Vec& imagePoint, bool* changed) {
  const TI_3Vec q = m_container ? imagePoint * m_container->GetI2SMat() : imagePoint;
  const TI_3Vec d = q - CalcScreenCoord();
  const int before = m_activeVertex;
  float result = 9999.0f;
  // The width is estimated from the character count, not measured with the font: 4 characters give
  // 30 + 10 = 40 pixels.
  const float width = static_cast<float>(ge::Trunc(m_longestText * 7.5) + 10);
  if (std::fabs(d.y) < 10.0f && d.x > 0.0f && d.x < width) {
    // Within the band the result stays below half the hit threshold, since the vertical offset is
    // under 10 and is divided by 20.
    result = std::fabs(d.y) * GetHitThreshold() / 20.0f;
    m_activeVertex = 0;
  } else {
    m_activeVertex = -1;
  }
  if (m_activeVertex != before && changed) *changed = true;
  return result;
}

bool GE_MultiChoice::Draw(FWK::IGraphics* graphics) {
  TI_3Vec a = CalcScreenCoord();
  GE_MultiChoiceEntry* e = GetCurrentEntry();
  if (e == nullptr) return true;  // nothing to show without entries
  FWK::GPen pen = GetPen(true);
  if (!e->m_points.empty() && graphics) {
    FWK::PointList stroke;
    for (size_t i = 0; i + 1 < e->m_points.size(); i += 2) {
      const int x = e->m_points[i], y = e->m_points[i + 1];
      // A negative x marks the last point of a stroke, so the magnitude is the coordinate and the
      // sign a pen-up flag. A stroke therefore cannot be ended at x = 0.
      stroke.push_back(FWK::Point{ge::Trunc(std::fabs(static_cast<double>(x)) + a.x), ge::Trunc(static_cast<double>(y) + a.y)});
      if (x < 0) {
        graphics->DrawPolyline(stroke, &pen);
        stroke.clear();
      }
    }
    // Draws a last stroke that no negative x has closed.
    graphics->DrawPolyline(stroke, &pen);
    // The text moves aside only when strokes were drawn; a control with text alone starts at the
    // anchor itself.
    a += m_textOffset;
  }
  FWK::GFont font = GetTextFont(true);
  // Moves up by half the font size to centre the text on the anchor row, which is the row
  // Distance2 tests around.
  a.y -= static_cast<float>(font.GetSize()) * 0.5f;
  m_displayedText = e->GetText();
  if (m_bActive && e->m_bHasActiveText) m_displayedText = e->GetActiveText();
  if (m_displayedText && graphics) graphics->DrawTextShadow(m_displayedText, ge::Round(a.x), ge::Round(a.y), 0, &font);
  return true;
}

// ---- GE_TextButton ----------------------------------------------------------------

GE_TextButton::GE_TextButton(GE_Container* container, GE_Mode type) : GE_MultiChoice(container, type) {}
GE_TextButton::~GE_TextButton() = default;

GE_Base* GE_TextButton::Clone() const {
  auto* clone = new GE_TextButton(m_container);
  clone->Copy(static_cast<const GE_MultiChoice*>(this));
  return clone;
}

// Steps m_state as a number from 0 to n - 1, so the labels should be exactly those numbers for
// each click to reach the next entry.
bool GE_TextButton::LButtonDown(const GE_Vertex& /*mouse*/) {
  const int n = GetNStates();
  if (n == 0) return false;  // nothing to step through
  // The second modulo folds negative states into range: with n = 3, state 2 goes to 0, and state
  // -5 gives -4 % 3 = -1, then 2.
  m_state = ((m_state + 1) % n + n) % n;
  if (n > 1) m_cbParam = m_state;
  FireCallback();
  return true;
}

// ---- GE_CheckBox ------------------------------------------------------------------

GE_CheckBox::GE_CheckBox(GE_Container* container, GE_Mode type) : GE_TextButton(container, type) {
  static const int kEmpty[] = {10, 10, 0, 10, 0, 0, 10, 0, -10, 10};
  // Three strokes in 11 points: the box, then each diagonal drawn to its far corner and back. The
  // negative x values -10, -2 and -2 end them.
  static const int kCrossed[] = {10, 10, 0, 10, 0, 0, 10, 0, -10, 10, 2, 2, 8, 8, -2, 2, 2, 8, 8, 2, -2, 8};
  m_textOffset = TI_3Vec(14.0f, 4.0f, 0.0f);
  SetSegments(0, kEmpty, 5);
  SetSegments(1, kCrossed, 11);
  m_state = 1;
}

GE_CheckBox::~GE_CheckBox() = default;

GE_Base* GE_CheckBox::Clone() const {
  auto* clone = new GE_CheckBox(m_container);
  clone->Copy(static_cast<const GE_MultiChoice*>(this));
  return clone;
}

// ---- GE_MultiChoiceMenu -----------------------------------------------------------

GE_MultiChoiceMenu::GE_MultiChoiceMenu(GE_Container* container, GE_Mode type)
    : GE_MultiChoice(container, type), m_menuCallback(nullptr), m_menuUser(nullptr) {}

GE_MultiChoiceMenu::~GE_MultiChoiceMenu() = default;

GE_Base* GE_MultiChoiceMenu::Clone() const {
  auto* clone = new GE_MultiChoiceMenu(m_container);
  clone->Copy(static_cast<const GE_MultiChoice*>(this));
  return clone;
}

// The menu itself is left to the callback, which gets this control and can report the choice
// through SelectChoice.
bool GE_MultiChoiceMenu::LButtonUp(TI_3Vec& /*imagePoint*/) {
  if (m_menuCallback) {
    m_menuCallback(m_menuUser, this);
    Invalidate();
  }
  return true;
}

// Takes a list position, as a menu supplies it, and stores the label found there. State and
// callback parameter are set before FireCallback so that the receiver sees the new choice.
void GE_MultiChoiceMenu::SelectChoice(int index) {
  if (index < 0 || index >= GetNStates()) return;
  const int label = GetLabel(index);
  m_state = label;
  m_cbParam = label;
  Invalidate();
  FireCallback();
}

// ---- GE_Slider --------------------------------------------------------------------

GE_Slider::GE_Slider(GE_Container* container, GE_Mode type)
    : GE_UserInterface(container, type), m_bFilled(true), m_value(0.5f), m_width(0.6f), m_centerX(0.4f), m_y(0.8f), m_height(15) {}

GE_Slider::~GE_Slider() = default;

GE_Base* GE_Slider::Clone() const {
  auto* clone = new GE_Slider(m_container);
  clone->GE_Interactive::Copy(static_cast<const GE_Interactive*>(this));
  return clone;
}

void GE_Slider::SetVal(float value) {
  m_value = value;
  Invalidate();
}

// Centre and width are fractions of the raster, but the height is in pixels. For a 1000 x 500
// raster the constructor's values give x from 100 to 700 and y from 392.5 to 407.5. Without a
// raster the box has no width.
void GE_Slider::GetBox(float* x0, float* x1, float* y0, float* y1) const {
  const TI_Raster* raster = GetRaster();
  const float W = raster ? static_cast<float>(raster->width) : 0.0f;
  const float H = raster ? static_cast<float>(raster->height) : 0.0f;
  *x0 = W * (m_centerX - m_width * 0.5f);
  *x1 = W * (m_centerX + m_width * 0.5f);
  *y0 = H * m_y - static_cast<float>(m_height) * 0.5f;
  *y1 = H * m_y + static_cast<float>(m_height) * 0.5f;
}

bool GE_Slider::InBox(const TI_3Vec& s) const {
  float x0, x1, y0, y1;
  GetBox(&x0, &x1, &y0, &y1);
  return x0 <= s.x && s.x <= x1 && y0 <= s.y && s.y <= y1;
}

// Inside the box the distance is 0; outside it is twice the hit threshold, whatever the real
// distance.
float GE_Slider::Distance2(const TI_3Vec& imagePoint, bool* changed) {
  const int before = m_activeVertex;
  float result = 0.0f;
  if (InBox(imagePoint * GetI2SMat())) {
    m_activeVertex = 0;
  } else {
    m_activeVertex = -1;
    result = 2.0f * GetHitThreshold();
  }
  if (m_activeVertex != before && changed) *changed = true;
  return result;
}

// Returns whether the visibility changed, not whether the handles are visible.
bool GE_Slider::TestVertexVisibility(GE_Vertex& mouse) {
  const bool before = m_bVerticesVisible;
  m_bVerticesVisible = InBox(TransformCoord(mouse, GE_COORDS_SCREEN));
  return m_bVerticesVisible != before;
}

void GE_Slider::Modify(const GE_Vertex& mouse) {
  const GE_Vertex s = TransformCoord(mouse, GE_COORDS_SCREEN);
  const TI_Raster* raster = GetRaster();
  const float W = raster ? static_cast<float>(raster->width) : 0.0f;
  // Maps the pointer to its fraction of the track: with a track from 100 to 700, x = 250 gives 150
  // / 600 = 0.25. Positions beyond the ends are clamped to 0 or 1 below.
  const float value = (s.x - W * (m_centerX - m_width * 0.5f)) / (m_width * W);
  // A track of no width (no raster yet) has no position to follow.
  if (std::isfinite(value)) m_value = std::min(std::max(value, 0.0f), 1.0f);
  FireCallback();
}

bool GE_Slider::Draw(FWK::IGraphics* graphics) {
  if (graphics == nullptr) return true;
  GE_Color color(GetPen(true).GetColor());
  color.CalcGrayscale();
  if (m_bActive) {
    color.Blend(GE_Color(0xFFFFFFu), 0.5f);
    color.CalcGrayscale();
  }
  FWK::GPen pen(FWK::GPen::SOLID, 1, color);
  pen.SetGrayscale(color.GetGrayscale());
  float x0, x1, y0, y1;
  GetBox(&x0, &x1, &y0, &y1);
  x0 += 0.123f;
  x1 += 0.123f;
  auto line = [&](float ax, float ay, float bx, float by) {
    graphics->DrawLine(ge::Round(ax), ge::Round(ay), ge::Round(bx), ge::Round(by), &pen);
  };
  line(x0, y0, x0, y1);
  line(x0, y0, x1, y0);
  line(x1, y1, x1, y0);
  line(x1, y1, x0, y1);
  // The knob is seven adjacent vertical lines, so starting 3 pixels to the left centres it on the
  // value.
  const float xt = x0 + m_value * (x1 - x0) - 3.0f;
  for (int i = 0; i <= 6; ++i) line(xt + static_cast<float>(i), y0, xt + static_cast<float>(i), y1);
  if (m_bFilled) {
    // The filled part is hatched with a line at every third pixel and stops before the knob.
    const int limit = ge::Trunc(xt);
    for (float x = x0; x < static_cast<float>(limit); x += 3.0f) line(x, y0, x, y1);
  }
  return true;
}
