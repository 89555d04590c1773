/*
 * Reads element lists, attribute texts and hexadecimal numbers out of a Xerces DOM tree. A null
 * node gives an empty result instead of an error. FirstDescendant and HasAttribute are thin forms
 * of Descendants and Attribute, so each pair follows the same rules. No state is kept between
 * calls, and the element pointers handed out belong to the DOM document and must not outlive it.
 */
#include "XmlReading.h"

#include <domkit/XStr.h>

namespace kxpres {

std::vector<const xercesc::DOMElement*> Descendants(const xercesc::DOMNode* node, const char* name) {
  std::vector<const xercesc::DOMElement*> found;
  if (node == nullptr) return found;
  const xercesc::DOMElement* element = nullptr;
  // A document node is searched from its root element, and the root itself is not among the
  // results.
  if (node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE)
    element = static_cast<const xercesc::DOMElement*>(node);
  else if (node->getNodeType() == xercesc::DOMNode::DOCUMENT_NODE)
    element = static_cast<const xercesc::DOMDocument*>(node)->getDocumentElement();
  if (element == nullptr) return found;
  XML::XStr tag(name);
  // The list is owned by the document, so it is not released here.
  xercesc::DOMNodeList* list = element->getElementsByTagName(tag.unicodeForm());
  if (list == nullptr) return found;
  for (XMLSize_t i = 0; i < list->getLength(); ++i) {
    const xercesc::DOMNode* item = list->item(i);
    if (item != nullptr && item->getNodeType() == xercesc::DOMNode::ELEMENT_NODE)
      found.push_back(static_cast<const xercesc::DOMElement*>(item));
  }
  return found;
}

const xercesc::DOMElement* FirstDescendant(const xercesc::DOMNode* node, const char* name) {
  std::vector<const xercesc::DOMElement*> found = Descendants(node, name);
  return found.empty() ? nullptr : found.front();
}

bool Attribute(const xercesc::DOMNode* node, const char* name, std::string& value) {
  value.clear();
  if (node == nullptr || node->getNodeType() != xercesc::DOMNode::ELEMENT_NODE) return false;
  const auto* element = static_cast<const xercesc::DOMElement*>(node);
  XML::XStr attributeName(name);
  const xercesc::DOMAttr* attribute = element->getAttributeNode(attributeName.unicodeForm());
  if (attribute == nullptr) return false;
  value = XML::ToLocal(attribute->getValue());
  return true;
}

bool HasAttribute(const xercesc::DOMNode* node, const char* name) {
  std::string ignored;
  return Attribute(node, name, ignored);
}

std::string Text(const xercesc::DOMNode* node) {
  std::string text;
  if (node != nullptr) XML::CGXML::GetValue(node, text);
  return text;
}

uint32_t ParseHex(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                             text[i] == '\v' || text[i] == '\f'))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // The prefix is skipped only when a hexadecimal digit follows it: "0x1F" gives 31, while "0xg"
  // is read as the single digit 0.
  if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      digit(text[i + 2]) >= 0)
    i += 2;
  uint32_t value = 0;
  // Longer input wraps modulo 2^32, so "123456789" keeps 0x23456789.
  for (; i < text.size() && digit(text[i]) >= 0; ++i) value = value * 16u + static_cast<uint32_t>(digit(text[i]));
  // Unsigned subtraction turns "-1" into 0xFFFFFFFF.
  return negative ? 0u - value : value;
}

}  // namespace kxpres
