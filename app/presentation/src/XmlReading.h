// Small helpers of the configuration readers: descendant elements by tag name, attribute
// texts and hexadecimal numbers read the way C's "%x" reads them.
#pragma once

#include <domkit/CGXML.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kxpres {

// Every descendant element of node named name, in document order.
std::vector<const xercesc::DOMElement*> Descendants(const xercesc::DOMNode* node, const char* name);
// The first descendant element of that name, or null.
const xercesc::DOMElement* FirstDescendant(const xercesc::DOMNode* node, const char* name);
// The attribute's text; false (and an empty text) when it is absent.
bool Attribute(const xercesc::DOMNode* node, const char* name, std::string& value);
bool HasAttribute(const xercesc::DOMNode* node, const char* name);
// The element's whole text content, exactly as it stands.
std::string Text(const xercesc::DOMNode* node);
// Leading blanks, an optional sign and "0x", then hexadecimal digits up to the first
// other character; 0 when no digit is read.
uint32_t ParseHex(const std::string& text);

}  // namespace kxpres
