// A colour as the graphic elements use it: the packed value 0x00BBGGRR with alpha in
// the top byte, and the grey level that grey-scale output draws with instead.
#pragma once

#include <cstdint>
#include <string>

class GE_Color {
 public:
  GE_Color() : m_value(0), m_grey(0) {}
  GE_Color(unsigned int packed);  // NOLINT: packed colours convert, as colour references do
  GE_Color(unsigned int r, unsigned int g, unsigned int b);
  // The first value is not stored: alpha is 0.
  GE_Color(unsigned int first, unsigned int r, unsigned int g, unsigned int b);
  // Eight hexadecimal digits: alpha, red, green, blue. Fields missing from a shorter
  // text read 0; a null text is black.
  explicit GE_Color(const char* text);
  GE_Color(const GE_Color&) = default;
  GE_Color& operator=(const GE_Color&) = default;
  ~GE_Color() = default;

  operator unsigned int() const { return m_value; }  // NOLINT

  // "AARRGGBB" in upper-case hexadecimal; GE_Color(text) gives this colour back.
  std::string ToString() const;

  int GetR() const { return static_cast<int>(m_value & 0xFF); }
  int GetG() const { return static_cast<int>((m_value >> 8) & 0xFF); }
  int GetB() const { return static_cast<int>((m_value >> 16) & 0xFF); }
  int GetA() const { return static_cast<int>((m_value >> 24) & 0xFF); }

  int GetGrayscale() const { return m_grey; }
  void SetGrayscale(int grey) { m_grey = grey; }
  // Grey := trunc(0.59 G + 0.30 R + 0.11 B).
  void CalcGrayscale();
  // Mixes in the other colour with weight t (0 keeps this colour, 1 gives the other);
  // alpha becomes 0. t outside 0..1 is taken as its nearest bound.
  void Blend(GE_Color other, float t);

  // The grey rule on separate channels.
  static int GreyOf(unsigned int r, unsigned int g, unsigned int b);

 private:
  uint32_t m_value;
  int32_t m_grey;
};
