/*
 * Keeps the default look and hit distances of shapes, and a library of interactive properties
 * looked up by class name. Init resets one property set, and colours are then read and written per
 * colour mode, with the static mode also feeding the pen and font. The default arrow type and the
 * static configuration are shared by the whole process. The library has one built-in cursor, so a
 * walk starts with Begin, continues with Next, and cannot be nested.
 */
#include <shapekit/GE_Properties.h>

#include <foundation/AppColorsElements.h>
#include <foundation/GColor.h>

namespace {

GE_Color AppColor(int index) { return GE_Color(static_cast<unsigned int>(FWK::GAppColor::Get(index))); }

}  // namespace

FWK::E_ARROW_TYPE GE_Properties::s_defaultArrowType = FWK::SIMPLE;

GE_Properties::GE_Properties() { Init(); }

GE_Properties::~GE_Properties() = default;

void GE_Properties::Init() {
  m_fHitThreshold = 225.0f;
  m_fVertexAppearanceDist = 50.0f;
  m_iVertexSize = 3;
  m_iCrossSizeFactor = 5;
  m_iIconSize = 32;
  m_bStaticWhite = false;
  // Palette colours are copied here, so a later palette change does not show until Init runs
  // again.
  m_staticColor = AppColor(FWK::AppColors::cStaticElement);
  m_interactiveColor = AppColor(FWK::AppColors::cInteractiveElement);
  m_highlightColor = AppColor(FWK::AppColors::cInteractiveElementHighlight);
  m_contrastColor = GE_Color();
  m_fFollowZoomCoeff = 1.0f;
  m_font = FWK::GFont();
  m_font.SetFaceName("Arial");
  m_font.SetSize(20);
  m_pen = FWK::GPen();
  m_brush = FWK::GBrush();
}

GE_Color GE_Properties::GetColor(GE_ColorMode mode) const {
  switch (mode) {
    case GE_COLOR_INTERACTIVE: return m_interactiveColor;
    case GE_COLOR_HIGHLIGHT: return m_highlightColor;
    case GE_COLOR_CONTRAST: return m_contrastColor;
    // The white switch hides the stored static colour without overwriting it, so clearing the
    // switch brings it back.
    case GE_COLOR_STATIC: return m_bStaticWhite ? GE_Color(255u, 255u, 255u) : m_staticColor;
  }
  return GE_Color();
}

void GE_Properties::SetColor(int r, int g, int b, GE_ColorMode mode) {
  const GE_Color c(static_cast<unsigned>(r), static_cast<unsigned>(g), static_cast<unsigned>(b));
  switch (mode) {
    case GE_COLOR_INTERACTIVE: m_interactiveColor = c; break;
    case GE_COLOR_HIGHLIGHT: m_highlightColor = c; break;
    case GE_COLOR_CONTRAST: m_contrastColor = c; break;
    case GE_COLOR_STATIC:
      // Static elements are drawn with the pen, brush and font, so the new colour has to reach
      // each of them too.
      m_staticColor = c;
      m_pen.SetColor(c);
      m_brush.SetColor(c);
      m_font.SetColor(c);
      break;
  }
}

// Red sits in the lowest byte: 0xFF8040 gives red 64, green 128 and blue 255. Bits above the low
// 24 are ignored.
void GE_Properties::SetColor(unsigned long packed, GE_ColorMode mode) {
  SetColor(static_cast<int>(packed & 0xFF), static_cast<int>((packed >> 8) & 0xFF),
           static_cast<int>((packed >> 16) & 0xFF), mode);
}

void GE_Properties::SetGrayScale(int grey, GE_ColorMode mode) {
  switch (mode) {
    case GE_COLOR_INTERACTIVE: m_interactiveColor.SetGrayscale(grey); break;
    case GE_COLOR_HIGHLIGHT: m_highlightColor.SetGrayscale(grey); break;
    case GE_COLOR_CONTRAST: m_contrastColor.SetGrayscale(grey); break;
    case GE_COLOR_STATIC:
      m_staticColor.SetGrayscale(grey);
      m_pen.SetGrayscale(grey);
      m_font.SetGrayscale(grey);
      break;
  }
}

int GE_Properties::GetGrayScale(GE_ColorMode mode) const {
  switch (mode) {
    case GE_COLOR_INTERACTIVE: return m_interactiveColor.GetGrayscale();
    case GE_COLOR_HIGHLIGHT: return m_highlightColor.GetGrayscale();
    case GE_COLOR_CONTRAST: return m_contrastColor.GetGrayscale();
    case GE_COLOR_STATIC: return m_staticColor.GetGrayscale();
  }
  return 0;
}

FWK::E_ARROW_TYPE GE_Properties::GetDefaultArrowType() { return s_defaultArrowType; }
void GE_Properties::SetDefaultArrowType(FWK::E_ARROW_TYPE type) { s_defaultArrowType = type; }

// Built on the first call and returned by reference, so all callers change the same set.
FWK::GParameterSet& GE_Properties::GetStaticConfiguration() {
  static FWK::GParameterSet configuration;
  return configuration;
}

GE_InteractiveProperties::GE_InteractiveProperties() : m_validity(0), m_arrowType(FWK::SIMPLE), m_size(1) {}

// The cursor starts at the end, which makes Next return false until Begin is called. It is
// initialised from m_entries, so that member must be declared before it.
GE_InteractivePropertiesLibrary::GE_InteractivePropertiesLibrary() : m_cursor(m_entries.end()) {}
GE_InteractivePropertiesLibrary::~GE_InteractivePropertiesLibrary() = default;

// Looking up an unknown class adds a default entry, with validity 0 and size 1, which later walks
// will also visit. The caller gets a copy, so changes must go back through SetDefaultProperties.
GE_InteractiveProperties GE_InteractivePropertiesLibrary::GetDefaultProperties(const FWK::GObject& object) {
  return m_entries[object.GClassName()];
}

void GE_InteractivePropertiesLibrary::SetDefaultProperties(const char* className,
                                                           const GE_InteractiveProperties& properties) {
  // A null name is replaced first, because a std::string key cannot be built from a null pointer.
  m_entries[className ? className : ""] = properties;
}

void GE_InteractivePropertiesLibrary::SetDefaultProperties(const FWK::GObject& object,
                                                           const GE_InteractiveProperties& properties) {
  SetDefaultProperties(object.GClassName(), properties);
}

void GE_InteractivePropertiesLibrary::Clear() {
  m_entries.clear();
  // Clearing destroys the entry the cursor may point to, so it must be reset.
  m_cursor = m_entries.end();
}

bool GE_InteractivePropertiesLibrary::Begin(std::string& className, GE_InteractiveProperties& properties) {
  m_cursor = m_entries.begin();
  // On false, here and in Next, the output arguments keep their old contents.
  if (m_cursor == m_entries.end()) return false;
  className = m_cursor->first;
  properties = m_cursor->second;
  return true;
}

bool GE_InteractivePropertiesLibrary::Next(std::string& className, GE_InteractiveProperties& properties) {
  // Tested before the increment, since stepping past the end is undefined; further calls after the
  // end keep returning false.
  if (m_cursor == m_entries.end()) return false;
  ++m_cursor;
  if (m_cursor == m_entries.end()) return false;
  className = m_cursor->first;
  properties = m_cursor->second;
  return true;
}
