// A font handed to the drawing interface: face, character height in pixels, colour,
// grey level, style bits and the angle of the text line.
#pragma once

#include <foundation/GObject.h>

#include <cstdint>
#include <string>

namespace FWK {

class GFont : public GGraphicsObject, public ISerializable {
 public:
  enum E_FONT_STYLE : uint32_t {
    UNDERLINE = 1,
    BOLD = 2,
    ITALIC = 4,
    STRIKEOUT = 8,
  };

  GFont();  // "Tahoma", 12 pixels, white, no style, angle 0
  // Stores the four values unchanged (an empty face stays empty); angle 0.
  GFont(const char* faceName, unsigned int size, unsigned int color, unsigned int style);
  GFont(const GFont& other) = default;
  const GFont& operator=(const GFont& other);
  ~GFont() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;

  const char* GetFaceName() const { return m_faceName.c_str(); }
  void SetFaceName(const char* faceName);  // an empty or null face stores "Arial"
  unsigned int GetSize() const { return m_size; }
  void SetSize(unsigned int size);  // values below 1 store 1
  unsigned int GetColor() const { return m_color; }
  void SetColor(unsigned int color) { m_color = color; }
  int GetGrayscale() const { return m_grayscale; }
  void SetGrayscale(int grayscale) { m_grayscale = grayscale; }
  unsigned int GetStyle() const { return m_style; }
  void SetStyle(unsigned int style) { m_style = style; }
  int GetAngle() const { return m_angle; }
  void SetAngle(int angle) { m_angle = angle; }  // tenths of a degree, counter-clockwise

  // Replaces text with "GFont\n\tfaceName = <face>\n\tSize     = <size>\n\tColor    = <hex>."
  void ToString(std::string& text) const;

  // Hands this font to the reader's font operation, which fills it.
  void Deserialize(const GDeserializerBase& reader) override;
  // There is no writer of this form: does nothing.
  void Serialize(const GDeserializerBase& reader) override;

 private:
  std::string m_faceName;
  uint32_t m_size;
  uint32_t m_color;     // COLORREF 0x00BBGGRR
  int32_t m_grayscale;  // 0 until a caller sets it
  uint32_t m_style;     // E_FONT_STYLE bits
  int32_t m_angle;
};

}  // namespace FWK
