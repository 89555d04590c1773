// The XML forms of colours, pens, brushes and fonts.
#include "AttributeForms.h"

#include <domkit/CGXML.h>

#include <cstdio>
#include <cstdlib>

namespace FWKS::forms {

namespace {

// A word's position is the numeric style, for writing and for reading: style 3 writes "DOT" and
// "DOT" reads back as 3. Reordering the words changes the meaning of saved files, and the bound 9
// in PenStyleWord has to follow the length.
constexpr const char* kPenStyles[] = {"SOLID",     "DASH",       "LONGDASH",    "DOT",       "DASHDOT",
                                      "DASHDOTDOT", "NULL",      "INSIDEFRAME", "USERSTYLE", "ALTERNATE"};
// Indexed by the numeric brush style in the same way, from 0 to the 6 tested in BrushStyleWord.
constexpr const char* kBrushStyles[] = {"NORMAL",         "HATCHHORIZONTAL", "HATCHVERTICAL", "HATCHFDIAGONAL",
                                        "HATCHBDIAGONAL", "HATCHCROSS",      "HATCHDIAGCROSS"};

// Index of word in the table; 0 (the first word) for any other text.
template <size_t N>
int StyleOf(const std::string& word, const char* const (&words)[N]) {
  // The comparison is exact, so "dash" is not "DASH" and falls through to 0.
  for (size_t i = 0; i < N; ++i)
    if (word == words[i]) return static_cast<int>(i);
  return 0;
}

std::string Value(const xercesc::DOMNode* element, const char* name) {
  std::string text;
  // The result is dropped, so callers cannot tell an absent element from an empty one.
  XML::CGXML::GetChildValue(element, name, text);
  return text;
}

// Follows atoi: empty text gives 0 and "12px" gives 12.
int Decimal(const xercesc::DOMNode* element, const char* name) { return std::atoi(Value(element, name).c_str()); }

}  // namespace

const StyleBit kFontStyles[4] = {{1, "UNDERLINE"}, {2, "BOLD"}, {4, "ITALIC"}, {8, "STRIKEOUT"}};

std::string ColorText(uint32_t color) {
  char text[16];
  // Eight digits and the terminator fit the buffer; 0xff8000 becomes "00ff8000".
  std::snprintf(text, sizeof text, "%08x", color);
  return text;
}

uint32_t ReadColorText(const std::string& text) {
  unsigned int value = 0;
  return std::sscanf(text.c_str(), "%x", &value) == 1 ? value : 0;
}

const char* PenStyleWord(int style) { return style >= 0 && style <= 9 ? kPenStyles[style] : kPenStyles[0]; }

const char* BrushStyleWord(int style) { return style >= 0 && style <= 6 ? kBrushStyles[style] : kBrushStyles[0]; }

void ReadPen(const xercesc::DOMNode* element, FWK::GPen& pen) {
  if (!element) return;
  pen.SetSize(static_cast<unsigned int>(Decimal(element, "Size")));
  pen.SetColor(ReadColorText(Value(element, "Color")));
  std::string word;
  // Style is set only when a value is found, whereas Size and Color are overwritten with 0 when
  // theirs are absent.
  if (XML::CGXML::GetChildValue(element, "Style", word))
    pen.SetStyle(static_cast<FWK::GPen::E_PEN_STYLE>(StyleOf(word, kPenStyles)));
}

void ReadBrush(const xercesc::DOMNode* element, FWK::GBrush& brush) {
  if (!element) return;
  brush.SetColor(ReadColorText(Value(element, "Color")));
  std::string word;
  if (XML::CGXML::GetChildValue(element, "Style", word))
    brush.SetStyle(static_cast<FWK::GBrush::E_BRUSH_STYLE>(StyleOf(word, kBrushStyles)));
}

void ReadFont(const xercesc::DOMNode* element, FWK::GFont& font) {
  if (!element) return;
  font.SetFaceName(Value(element, "FaceName").c_str());
  font.SetSize(static_cast<unsigned int>(Decimal(element, "Size")));
  font.SetColor(ReadColorText(Value(element, "Color")));
  font.SetAngle(Decimal(element, "Angle"));
  // Every Style element below the font adds its bit.
  std::vector<std::string> words;
  // Bits are combined with OR, so order and repeats do not matter and unknown words add nothing:
  // BOLD and ITALIC give 2 | 4 = 6.
  XML::CGXML::GetArrayOfTagValues(element, "Style", words);
  unsigned int style = 0;
  for (const std::string& word : words)
    for (const StyleBit& s : kFontStyles)
      if (word == s.word) style |= s.bit;
  // Set even when no word matched, which clears the styles the font had before.
  font.SetStyle(style);
}

}  // namespace FWKS::forms
