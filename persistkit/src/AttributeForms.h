// The XML forms of colours, pens, brushes and fonts shared by the attribute serialiser
// and the toolbar model reader.
#pragma once

#include <foundation/GBrush.h>
#include <foundation/GFont.h>
#include <foundation/GPen.h>

#include <xercesc/dom/DOMNode.hpp>

#include <cstdint>
#include <string>

namespace FWKS::forms {

// Exactly 8 lower-case hexadecimal digits, zero-padded.
std::string ColorText(uint32_t color);
// Read as scanf's "%x" reads: blanks, an optional 0x, digits in either case; 0 when the
// text does not start with a hexadecimal number.
uint32_t ReadColorText(const std::string& text);

// The words of the pen and brush styles; unknown values write the first word.
const char* PenStyleWord(int style);
const char* BrushStyleWord(int style);
// The style bits and their words, in the order they are written.
struct StyleBit {
  unsigned int bit;
  const char* word;
};
extern const StyleBit kFontStyles[4];

// Fill an object from its element: each value is the text of the first element of that
// name at any depth below it.
void ReadPen(const xercesc::DOMNode* element, FWK::GPen& pen);
void ReadBrush(const xercesc::DOMNode* element, FWK::GBrush& brush);
void ReadFont(const xercesc::DOMNode* element, FWK::GFont& font);

}  // namespace FWKS::forms
