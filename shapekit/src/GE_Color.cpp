/*
 * Keeps a packed colour, with red in the lowest byte and alpha in the highest, together with its
 * grey value. The grey is cached, so code that changes m_value has to recompute it.
 */
#include <shapekit/GE_Color.h>

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The weights add up to 1 and the sum is cut to an integer: pure red 255 gives 76.5, stored as 76.
int GE_Color::GreyOf(unsigned int r, unsigned int g, unsigned int b) {
  return static_cast<int>(0.59 * static_cast<double>(g) + 0.30 * static_cast<double>(r) +
                          0.11 * static_cast<double>(b));
}

GE_Color::GE_Color(unsigned int packed) : m_value(packed), m_grey(0) { CalcGrayscale(); }

// Expects components from 0 to 255; a larger one would carry into the next byte.
GE_Color::GE_Color(unsigned int r, unsigned int g, unsigned int b)
    : m_value(r + g * 256u + b * 65536u), m_grey(GreyOf(r, g, b)) {}

GE_Color::GE_Color(unsigned int /*first*/, unsigned int r, unsigned int g, unsigned int b) : GE_Color(r, g, b) {}

GE_Color::GE_Color(const char* text) : m_value(0), m_grey(0) {
  // Four fields of up to two hexadecimal digits each: alpha, red, green, blue.
  unsigned int fields[4] = {0, 0, 0, 0};
  if (text != nullptr) {
    const char* p = text;
    // Parsing stops at the first field without a digit, and later fields stay 0. "80FF" gives
    // alpha 128 and red 255; the terminating null is no digit, so reading ends there.
    for (unsigned int& field : fields) {
      int digits = 0;
      while (digits < 2 && HexDigit(*p) >= 0) {
        field = field * 16 + static_cast<unsigned int>(HexDigit(*p));
        ++p;
        ++digits;
      }
      if (digits == 0) break;
    }
  }
  m_value = (fields[0] << 24) | fields[1] | (fields[2] << 8) | (fields[3] << 16);
  CalcGrayscale();
}

// Writes the field order the text constructor reads, so eight digits restore the same value.
std::string GE_Color::ToString() const {
  static const char kHex[] = "0123456789ABCDEF";
  const int bytes[4] = {GetA(), GetR(), GetG(), GetB()};
  std::string text;
  for (int b : bytes) {
    text += kHex[(b >> 4) & 0xF];
    text += kHex[b & 0xF];
  }
  return text;
}

void GE_Color::CalcGrayscale() { m_grey = GreyOf(m_value & 0xFF, (m_value >> 8) & 0xFF, (m_value >> 16) & 0xFF); }

void GE_Color::Blend(GE_Color other, float t) {
  // The factor 256.5 lets t = 1 reach the full weight of 256, which yields the other colour
  // exactly. At t = 0.5 the weight is 128, and blending 0 with 255 gives 127.
  int w = static_cast<int>(static_cast<double>(t) * 256.5);
  if (!(t >= 0.0f)) w = 0;  // also NaN
  if (w > 256) w = 256;
  const unsigned int a[3] = {static_cast<unsigned>(other.GetR()), static_cast<unsigned>(other.GetG()),
                             static_cast<unsigned>(other.GetB())};
  const unsigned int b[3] = {static_cast<unsigned>(GetR()), static_cast<unsigned>(GetG()),
                             static_cast<unsigned>(GetB())};
  unsigned int c[3];
  for (int i = 0; i < 3; ++i) c[i] = (a[i] * static_cast<unsigned>(w) + b[i] * static_cast<unsigned>(256 - w)) >> 8;
  // The alpha byte is not carried over and becomes 0.
  m_value = c[0] | (c[1] << 8) | (c[2] << 16);
  CalcGrayscale();
}
