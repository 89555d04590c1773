// A fill brush handed to the drawing interface: style and colour.
#pragma once

#include <foundation/GObject.h>

#include <cstdint>

namespace FWK {

class GBrush : public GGraphicsObject {
 public:
  enum E_BRUSH_STYLE : int32_t {
    NORMAL = 0,  // solid fill
    HATCHHORIZONTAL = 1,
    HATCHVERTICAL = 2,
    HATCHFDIAGONAL = 3,
    HATCHBDIAGONAL = 4,
    HATCHCROSS = 5,
    HATCHDIAGCROSS = 6,
  };

  GBrush();  // NORMAL, white
  GBrush(unsigned int color, E_BRUSH_STYLE style);
  GBrush(const GBrush& other) = default;
  GBrush& operator=(const GBrush& other) = default;
  ~GBrush() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;

  unsigned int GetColor() const { return m_color; }
  void SetColor(unsigned int color) { m_color = color; }
  E_BRUSH_STYLE GetStyle() const { return m_style; }
  void SetStyle(E_BRUSH_STYLE style) { m_style = style; }

 private:
  E_BRUSH_STYLE m_style;
  uint32_t m_color;  // COLORREF 0x00BBGGRR
};

}  // namespace FWK
