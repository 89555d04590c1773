/*
 * Gives a drawable element its common state and works out the pen, font, brush and colour it draws
 * with. Defaults come from the container's properties; the element's own pen and font replace
 * single aspects as their mask bits say, and zoom scaling and darkening for an inactive window
 * come on top. The element points to its container without owning it; with none, it falls back to
 * default styles and counts as not displayed. It does own its brush through a raw pointer, so
 * assigning, replacing and destroying go through one delete-and-reset helper.
 */
#include <shapekit/GE_Base.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>

#include "GE_Internal.h"

// Both switches are shared by every element. Size following takes effect only while the wysiwyg
// switch is on and the element itself supports it.
bool GE_Base::m_bOptionWysiwyg = false;
bool GE_Base::m_bOptionSizeFollowZoom = false;

// The serial number is one more than the count of elements of this type already in the container,
// and construction does not add the element to that list. Two elements built before either is
// added get the same number unless AddElement is asked for a new one.
GE_Base::GE_Base(GE_Container* container, GE_Mode type)
    : m_container(container),
      m_type(type),
      m_bDisplayed(true),
      m_layers(0x3FFFFFDF),
      m_bDashed(false),
      m_bInteractive(false),
      m_priority(0),
      m_curPenColor(),
      m_curPenWidth(1),
      m_bDisplayText(true),
      m_fontMask(0),
      m_penMask(0),
      m_brush(nullptr),
      m_serialNumber(container ? container->CreateNewSerialNumber(type) : 0),
      m_ownColor(),
      m_bOwnColor(false),
      m_textScaling(1.0f),
      m_bFrozen(false),
      m_cbParam(-1),
      m_cbUser(nullptr),
      m_callback(nullptr),
      m_bFireCallbackWhenDrawn(true),
      m_bDeletable(false),
      m_bWysiwygSupported(false) {}

// Duplicates the brush, because each element deletes its own. Unlike Copy, this also takes over
// the container pointer, serial number and callback, yet it does not enter the new element in the
// container's list.
GE_Base::GE_Base(const GE_Base& other)
    : FWK::GObject(other),
      TI_ID(other),
      m_container(other.m_container),
      m_type(other.m_type),
      m_bDisplayed(other.m_bDisplayed),
      m_layers(other.m_layers),
      m_bDashed(other.m_bDashed),
      m_bInteractive(other.m_bInteractive),
      m_priority(other.m_priority),
      m_curPenColor(other.m_curPenColor),
      m_curPenWidth(other.m_curPenWidth),
      m_bDisplayText(other.m_bDisplayText),
      m_font(other.m_font),
      m_fontMask(other.m_fontMask),
      m_pen(other.m_pen),
      m_penMask(other.m_penMask),
      m_brush(other.m_brush ? new FWK::GBrush(*other.m_brush) : nullptr),
      m_serialNumber(other.m_serialNumber),
      m_ownColor(other.m_ownColor),
      m_bOwnColor(other.m_bOwnColor),
      m_textScaling(other.m_textScaling),
      m_bFrozen(other.m_bFrozen),
      m_cbParam(other.m_cbParam),
      m_cbUser(other.m_cbUser),
      m_callback(other.m_callback),
      m_bFireCallbackWhenDrawn(other.m_bFireCallbackWhenDrawn),
      m_bDeletable(other.m_bDeletable),
      m_bWysiwygSupported(other.m_bWysiwygSupported) {}

GE_Base& GE_Base::operator=(const GE_Base& other) {
  if (this != &other) Copy(&other);
  return *this;
}

GE_Base::~GE_Base() { DeleteGraphicObject(); }

bool GE_Base::IsKindOf(const char* name) const { return SameClassName(name, "GE_Base") || FWK::GObject::IsKindOf(name); }
const char* GE_Base::GClassName() const { return "GE_Base"; }

TI_Mat GE_Base::GetI2SMat() const { return m_container ? m_container->GetI2SMat() : TI_Mat(); }
TI_Mat GE_Base::GetS2IMat() const { return m_container ? m_container->GetS2IMat() : TI_Mat(); }

// Derived classes that override this without calling it do not fire the callback.
bool GE_Base::Draw(FWK::IGraphics* /*graphics*/) {
  if (m_bFireCallbackWhenDrawn) FireCallback();
  return true;
}

void GE_Base::ApplyTransformation(TI_Mat& /*m*/) {}

// Takes over the look of another element while this one keeps its container, serial number and
// frozen state. The callback is cleared, so the copy stays silent until SetCallback is used on it.
void GE_Base::Copy(const GE_Base* other) {
  if (other == nullptr || other == this) return;
  m_type = other->m_type;
  m_ownColor = other->m_ownColor;
  m_bOwnColor = other->m_bOwnColor;
  m_curPenColor = other->m_curPenColor;
  m_curPenWidth = other->m_curPenWidth;
  m_bDisplayText = other->m_bDisplayText;
  m_bDisplayed = other->m_bDisplayed;
  m_cbParam = other->m_cbParam;
  m_callback = nullptr;
  m_priority = other->m_priority;
  // Has to come before the brush is duplicated: it frees the old brush, and it leaves the pointer
  // null when the source has none.
  DeleteGraphicObject();
  m_font = other->m_font;
  m_fontMask = other->m_fontMask;
  m_pen = other->m_pen;
  m_penMask = other->m_penMask;
  if (other->m_brush) m_brush = new FWK::GBrush(*other->m_brush);
  m_textScaling = other->m_textScaling;
  m_layers = other->m_layers;
  m_bWysiwygSupported = other->m_bWysiwygSupported;
}

void GE_Base::SetContainer(GE_Container* container) { m_container = container; }
GE_Container* GE_Base::GetContainer() const { return m_container; }

// False without a container or manager, so a detached element keeps its full colours.
bool GE_Base::IsWindowInactive() const {
  return m_container && m_container->GetManager() && !m_container->GetManager()->IsWindowActive();
}

// Takes two thirds of each of the four bytes in integer arithmetic, the top byte included. For
// example, 0x00FF8040 becomes 0x00AA552A: 255 gives 170, 128 gives 85 and 64 gives 42.
unsigned int GE_Base::Darken(unsigned int color) {
  unsigned int out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const unsigned int c = (color >> shift) & 0xFF;
    out |= ((2 * c) / 3) << shift;
  }
  return out;
}

unsigned int GE_Base::DarkenColorIfNecessary(unsigned int color) const { return IsWindowInactive() ? Darken(color) : color; }

void GE_Base::DarkenFontIfNecessary(FWK::GFont* font) const {
  if (font && IsWindowInactive()) font->SetColor(Darken(font->GetColor()));
}

// The factor is 1 unless wysiwyg is on, the element supports it and a container exists. Otherwise
// it is the container's coefficient, divided by the view zoom when sizes follow it: coefficient 2
// at zoom 0.5 gives 4.
float GE_Base::CalcTextZoomFactor() const {
  if (!m_bOptionWysiwyg || !m_bWysiwygSupported || m_container == nullptr) return 1.0f;
  float f = m_container->GetProperties()->GetFollowingZoomExtraCoeff();
  if (DoesSizeFollowZoom()) {
    const float zoom = m_container->GetI2SZoom();
    // A singular view matrix gives no usable zoom: keep the coefficient alone.
    if (zoom > 0.0f && std::isfinite(zoom)) f /= zoom;
  }
  return f;
}

// Starts from the container's pen and replaces width, colour and style separately, so an element
// can override one and inherit the rest. The width is settled before zoom scaling; the colour is
// darkened on either path.
FWK::GPen GE_Base::GetPen(bool zoom) {
  FWK::GPen pen = m_container ? m_container->GetProperties()->GetPen() : FWK::GPen();
  unsigned int w = pen.GetSize();
  // When sizes follow the zoom, the element's own width is used even if its mask does not override
  // the size.
  if ((m_penMask & OVERRIDE_SIZE) || DoesSizeFollowZoom()) w = m_pen.GetSize();
  if (zoom) {
    const int scaled = ge::Trunc(static_cast<double>(CalcTextZoomFactor() * static_cast<float>(w)));
    w = scaled > 0 ? static_cast<unsigned int>(scaled) : 0u;
  }
  pen.SetSize(w);
  if (m_penMask & OVERRIDE_COLOR) {
    pen.SetColor(DarkenColorIfNecessary(m_pen.GetColor()));
    pen.SetGrayscale(m_pen.GetGrayscale());
  } else {
    pen.SetColor(DarkenColorIfNecessary(pen.GetColor()));
  }
  if (m_penMask & OVERRIDE_STYLE) pen.SetStyle(m_pen.GetStyle());
  return pen;
}

// Resolves the font as GetPen does the pen, with one side effect: when the size is inherited, the
// scaled size before zoom is stored in m_font. If size following is switched on later, the first
// branch then starts from that stored size.
FWK::GFont GE_Base::GetTextFont(bool zoom) {
  FWK::GFont font = m_container ? m_container->GetProperties()->GetTextFont() : FWK::GFont();
  float s = static_cast<float>(font.GetSize());
  if ((m_fontMask & OVERRIDE_SIZE) || DoesSizeFollowZoom()) {
    // Text scaling applies to inherited sizes only; an own size is taken as it is.
    s = static_cast<float>(m_font.GetSize());
  } else {
    s = m_textScaling * s;
    // The own font remembers the size last in use.
    const int remembered = ge::Trunc(static_cast<double>(s + 0.1f));
    m_font.SetSize(remembered > 0 ? static_cast<unsigned int>(remembered) : 0u);
  }
  if (zoom) s = CalcTextZoomFactor() * s;
  const int size = ge::Trunc(static_cast<double>(s));
  font.SetSize(size > 0 ? static_cast<unsigned int>(size) : 0u);
  if (m_fontMask & OVERRIDE_COLOR) {
    font.SetColor(m_font.GetColor());
    font.SetGrayscale(m_font.GetGrayscale());
  }
  if (m_fontMask & OVERRIDE_STYLE) {
    font.SetFaceName(m_font.GetFaceName());
    font.SetStyle(m_font.GetStyle());
  }
  // Runs last so that inherited and overridden colours are both darkened.
  DarkenFontIfNecessary(&font);
  return font;
}

bool GE_Base::IsWysiwygSupported() const { return m_bWysiwygSupported && m_bOptionWysiwyg; }
bool GE_Base::DoesSizeFollowZoom() const { return m_bOptionSizeFollowZoom && IsWysiwygSupported(); }
void GE_Base::SetTextScaling(float scaling) { m_textScaling = scaling; }
void GE_Base::SetDisplayText(bool on) { m_bDisplayText = on; }
void GE_Base::Refresh() {}

// An own colour wins over the container's. Otherwise bit 0 of the layer mask selects the
// interactive colour, so changing layers can change the colour too.
GE_Color GE_Base::GetColor() const {
  if (m_bOwnColor) return m_ownColor;
  if (m_container == nullptr) return GE_Color();
  return m_container->GetProperties()->GetColor((m_layers & 1) ? GE_COLOR_INTERACTIVE : GE_COLOR_STATIC);
}

// Sets the override bits as well as the values, so that GetPen and GetTextFont pick up the colour.
// Size and style bits are left as they were.
void GE_Base::SetColor(GE_Color color) {
  m_penMask |= OVERRIDE_COLOR;
  m_pen.SetColor(color);
  m_pen.SetGrayscale(color.GetGrayscale());
  m_fontMask |= OVERRIDE_COLOR;
  m_font.SetColor(color);
  m_font.SetGrayscale(color.GetGrayscale());
  m_ownColor = color;
  m_bOwnColor = true;
}

// Needs the element's flag, a container and at least one common layer bit. Layers 6 against a
// displayed mask of 4 share bit 2 and pass; 6 against 1 do not.
bool GE_Base::IsDisplayed() const {
  if (!m_bDisplayed || m_container == nullptr) return false;
  return (GetLayers() & m_container->GetDisplayedLayers()) != 0;
}

void GE_Base::SetSerialNumber(int serial) { m_serialNumber = serial; }
void GE_Base::Freeze(bool frozen) { m_bFrozen = frozen; }
bool GE_Base::IsResettable() const { return true; }
void GE_Base::SetLayers(int layers) { m_layers = layers; }
int GE_Base::GetLayers() const { return m_layers; }
bool GE_Base::LButtonDown(TI_3Vec& /*imagePoint*/) { return false; }
bool GE_Base::LButtonUp(TI_3Vec& /*imagePoint*/) { return false; }
bool GE_Base::RButtonDown(const TI_3Vec& /*imagePoint*/) { return false; }
void GE_Base::ProjectOnPlane(TI_3Vec* /*plane*/) {}
void GE_Base::SetCoordsMode(GE_CoordsMode /*mode*/) {}

// The mask bits stay untouched here, so GetPen and GetTextFont use the new colour only if the
// colour override is already set.
void GE_Base::SetCurPenProperties(GE_Color color, int width) {
  m_curPenColor = color;
  m_curPenWidth = width;
  m_font.SetColor(color);
  m_pen.SetColor(color);
  if (m_brush) m_brush->SetColor(color);
}

GE_Base* GE_Base::GetElementOfType(int serial) const { return GetElementOfType(m_type, serial); }

GE_Base* GE_Base::GetElementOfType(GE_Mode type, int serial) const {
  return m_container ? m_container->GetElementOfType(type, serial) : nullptr;
}

void GE_Base::SetDisplayedFlag(bool shown) {
  // Leaving early avoids an Invalidate when nothing has changed.
  if (shown == m_bDisplayed) return;
  m_bDisplayed = shown;
  Invalidate();
}

void GE_Base::SetCallback(Callback callback, void* user, int parameter) {
  m_callback = callback;
  m_cbUser = user;
  m_cbParam = parameter;
}

void GE_Base::FireCallback() {
  if (m_callback) m_callback(m_cbUser, this);
}

void GE_Base::GetCurPenProperties(GE_Color& color, int& width) const {
  color = m_curPenColor;
  width = m_curPenWidth;
}

// Replaces the whole mask rather than adding to it, so a colour override from an earlier SetColor
// lasts only if the new mask contains it. SetPen follows the same rule.
void GE_Base::SetTextFont(const FWK::GFont& font, int mask) {
  m_font = font;
  m_fontMask = static_cast<uint32_t>(mask);
}

void GE_Base::SetPen(FWK::GPen& pen, int mask) {
  m_pen = pen;
  m_penMask = static_cast<uint32_t>(mask);
}

void GE_Base::SetBrush(FWK::GBrush* brush) {
  DeleteGraphicObject();
  if (brush) m_brush = new FWK::GBrush(*brush);
}

// Without an own brush the container's is used, so passing null to SetBrush returns the element to
// the inherited one.
FWK::GBrush GE_Base::GetBrush() const {
  if (m_brush) return *m_brush;
  return m_container ? m_container->GetProperties()->GetBrush() : FWK::GBrush();
}

TI_Raster* GE_Base::GetRaster() {
  return (m_container && m_container->GetManager()) ? m_container->GetManager()->GetRaster() : nullptr;
}

const TI_Raster* GE_Base::GetRaster() const {
  return (m_container && m_container->GetManager()) ? m_container->GetManager()->GetRaster() : nullptr;
}

// Resetting the pointer matters because the element lives on after Copy and SetBrush; a second
// call then deletes null, which does nothing.
void GE_Base::DeleteGraphicObject() {
  delete m_brush;
  m_brush = nullptr;
}
