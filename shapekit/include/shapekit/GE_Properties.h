// The drawing defaults of one element container (pen, font, brush, the four colour
// roles, handle and hit-test sizes), the style record of an element class and the
// process-wide library of default styles by class name.
#pragma once

#include <shapekit/GE_Color.h>
#include <shapekit/GE_Types.h>

#include <foundation/GBrush.h>
#include <foundation/GFont.h>
#include <foundation/GParameterSet.h>
#include <foundation/GPen.h>
#include <foundation/IGraphics.h>
#include <foundation/Singleton.h>

#include <map>
#include <string>

class GE_Properties {
 public:
  GE_Properties();
  GE_Properties(const GE_Properties& other) = default;
  GE_Properties& operator=(const GE_Properties& other) = default;
  virtual ~GE_Properties();

  // Every field back to its default; the application colours are read again.
  void Init();

  // Roles 0-2: the stored colour; role 3: white while the static-white switch is on,
  // else the static colour. Other values: black with grey 0.
  GE_Color GetColor(GE_ColorMode mode) const;
  // Role 3 also recolours the default pen, brush and font.
  void SetColor(int r, int g, int b, GE_ColorMode mode);
  // The top byte of the packed value is ignored.
  void SetColor(unsigned long packed, GE_ColorMode mode);
  void SetGrayScale(int grey, GE_ColorMode mode);
  int GetGrayScale(GE_ColorMode mode) const;

  void SetFollowingZoomExtraCoeff(float coeff) { m_fFollowZoomCoeff = coeff; }
  float GetFollowingZoomExtraCoeff() const { return m_fFollowZoomCoeff; }

  FWK::GFont& GetTextFont() { return m_font; }
  const FWK::GFont& GetTextFont() const { return m_font; }
  void SetTextFont(FWK::GFont font) { m_font = font; }
  FWK::GPen& GetPen() { return m_pen; }
  const FWK::GPen& GetPen() const { return m_pen; }
  FWK::GBrush& GetBrush() { return m_brush; }
  const FWK::GBrush& GetBrush() const { return m_brush; }

  void EnableStaticColorWhite(bool on) { m_bStaticWhite = on; }

  static FWK::E_ARROW_TYPE GetDefaultArrowType();
  static void SetDefaultArrowType(FWK::E_ARROW_TYPE type);
  static FWK::GParameterSet& GetStaticConfiguration();

  // Read directly by the container, the manager and the elements.
  float m_fHitThreshold;          // squared screen distance below which an element is hit
  float m_fVertexAppearanceDist;  // screen pixels within which vertex handles appear
  int m_iVertexSize;              // half side of a vertex handle, pixels
  int m_iCrossSizeFactor;         // cross-marker size per unit of pen width
  int m_iIconSize;                // pixels of icon elements

 private:
  bool m_bStaticWhite;
  GE_Color m_staticColor;
  GE_Color m_interactiveColor;
  GE_Color m_highlightColor;
  GE_Color m_contrastColor;
  float m_fFollowZoomCoeff;
  FWK::GFont m_font;
  FWK::GPen m_pen;
  FWK::GBrush m_brush;

  static FWK::E_ARROW_TYPE s_defaultArrowType;
};

// A style record: which parts are meant (validity flags), and those parts.
struct GE_InteractiveProperties {
  enum : int32_t { VALID_FONT = 1, VALID_PEN = 2, VALID_ARROW = 8, VALID_TEXT = 16 };

  GE_InteractiveProperties();
  GE_InteractiveProperties(const GE_InteractiveProperties&) = default;
  GE_InteractiveProperties& operator=(const GE_InteractiveProperties&) = default;
  ~GE_InteractiveProperties() = default;

  int32_t m_validity;  // 0: the element has no editable style
  FWK::GFont m_font;
  FWK::GPen m_pen;
  FWK::GBrush m_brush;
  FWK::E_ARROW_TYPE m_arrowType;
  std::string m_text;
  int32_t m_size;  // arrow size
};

// The process-wide default styles by element class name, ordered byte-wise by name.
// Reached through FWK::Singleton<GE_InteractivePropertiesLibrary>::instance().
class GE_InteractivePropertiesLibrary {
 public:
  // The entry of the object's class; a class without one gets a default entry.
  GE_InteractiveProperties GetDefaultProperties(const FWK::GObject& object);
  void SetDefaultProperties(const char* className, const GE_InteractiveProperties& properties);
  void SetDefaultProperties(const FWK::GObject& object, const GE_InteractiveProperties& properties);
  void Clear();
  // A walk over the entries in name order; Next without Begin answers false.
  bool Begin(std::string& className, GE_InteractiveProperties& properties);
  bool Next(std::string& className, GE_InteractiveProperties& properties);

 private:
  friend class FWK::Singleton<GE_InteractivePropertiesLibrary>;
  GE_InteractivePropertiesLibrary();
  ~GE_InteractivePropertiesLibrary();
  GE_InteractivePropertiesLibrary(const GE_InteractivePropertiesLibrary&) = delete;
  GE_InteractivePropertiesLibrary& operator=(const GE_InteractivePropertiesLibrary&) = delete;

  std::map<std::string, GE_InteractiveProperties> m_entries;
  std::map<std::string, GE_InteractiveProperties>::iterator m_cursor;
};
