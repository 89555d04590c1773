// A pen handed to the drawing interface: line style, width, colour, grey level and
// the shadow mode that marks a pen drawing a shadow copy.
#pragma once

#include <foundation/GObject.h>

#include <cstdint>

namespace FWK {

class GPen : public GGraphicsObject {
 public:
  // Numbered as the Windows pen styles; the words are those of the XML form.
  enum E_PEN_STYLE : int32_t {
    SOLID = 0,
    DASH = 1,
    LONGDASH = 2,
    DOT = 3,
    DASHDOT = 4,
    DASHDOTDOT = 5,
    NULL_PEN = 6,  // "NULL" in the XML form
    INSIDEFRAME = 7,
    USERSTYLE = 8,
    ALTERNATE = 9,
  };

  GPen();  // SOLID, 1 pixel, green, shadow off
  GPen(E_PEN_STYLE style, unsigned int size, unsigned int color);
  GPen(const GPen& other) = default;
  GPen& operator=(const GPen& other) = default;
  ~GPen() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;

  E_PEN_STYLE GetStyle() const { return m_style; }
  void SetStyle(E_PEN_STYLE style) { m_style = style; }
  unsigned int GetSize() const { return m_size; }
  void SetSize(unsigned int size) { m_size = size; }
  unsigned int GetColor() const { return m_color; }
  void SetColor(unsigned int color) { m_color = color; }
  int GetGrayscale() const { return m_grayscale; }
  void SetGrayscale(int grayscale) { m_grayscale = grayscale; }
  bool GetShadowMode() const { return m_shadowMode; }
  void SetShadowMode(bool shadow) { m_shadowMode = shadow; }

 private:
  E_PEN_STYLE m_style;
  uint32_t m_size;
  uint32_t m_color;       // COLORREF 0x00BBGGRR
  int32_t m_grayscale;    // set by callers that draw on grey-level output; 0 until then
  bool m_shadowMode;
};

}  // namespace FWK
