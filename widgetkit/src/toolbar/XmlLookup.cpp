#include "XmlLookup.h"

#include <domkit/XStr.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace zrmfc_xml {

using xercesc::DOMElement;
using xercesc::DOMNode;
using xercesc::DOMNodeList;

bool IsElement(const DOMNode* node) { return node && node->getNodeType() == DOMNode::ELEMENT_NODE; }

std::string NameOf(const DOMNode* node) { return node ? XML::ToLocal(node->getNodeName()) : std::string(); }

DOMElement* FirstInSubtree(const DOMNode* node, const char* name) {
  return static_cast<DOMElement*>(XML::CGXML::GetFirstNode(node, name));
}

// The descendant elements of that name in document order, as getElementsByTagName gives
// them ("*" for every element). Walked once: the parser's live list counts its length by a
// walk of the whole subtree, which a loop asking the length at every item made quadratic
// (a fifth of the workspace toolbar's making went into the language file's lists).
std::vector<DOMElement*> AllInSubtree(const DOMNode* node, const char* name) {
  std::vector<DOMElement*> out;
  if (!IsElement(node) || !name) return out;
  const std::u16string wanted = XML::ToUnicode(name);
  const bool any = wanted == u"*";
  const DOMNode* n = node->getFirstChild();
  while (n) {
    if (n->getNodeType() == DOMNode::ELEMENT_NODE &&
        (any || std::u16string_view(reinterpret_cast<const char16_t*>(n->getNodeName())) == wanted))
      out.push_back(const_cast<DOMElement*>(static_cast<const DOMElement*>(n)));
    // Next in document order within the subtree: down, else along, else up and along.
    if (const DOMNode* child = n->getFirstChild()) {
      n = child;
      continue;
    }
    while (n && n != node && !n->getNextSibling()) n = n->getParentNode();
    n = n && n != node ? n->getNextSibling() : nullptr;
  }
  return out;
}

std::vector<DOMElement*> DirectChildren(const DOMNode* node, const char* name) {
  std::vector<DOMElement*> out;
  if (!node || !name) return out;
  const std::u16string wanted = XML::ToUnicode(name);
  for (DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling())
    if (child->getNodeType() == DOMNode::ELEMENT_NODE &&
        std::u16string(reinterpret_cast<const char16_t*>(child->getNodeName())) == wanted)
      out.push_back(static_cast<DOMElement*>(child));
  return out;
}

bool ReadText(const DOMNode* node, const char* attribute, std::string& out) {
  if (!IsElement(node)) return false;
  const DOMElement* e = static_cast<const DOMElement*>(node);
  const std::u16string a = XML::ToUnicode(attribute);
  if (!e->getAttributeNode(a.c_str())) return false;
  out = XML::ToLocal(e->getAttribute(a.c_str()));
  return true;
}

bool ReadName(const DOMNode* node, const char* attribute, std::string& out) {
  if (!ReadText(node, attribute, out)) return false;
  if (out.size() > 1023) out.resize(1023);
  return true;
}

bool ReadInt(const DOMNode* node, const char* attribute, int& out) {
  std::string text;
  if (!ReadText(node, attribute, text)) return false;
  out = std::atoi(text.c_str());
  return true;
}

bool ReadBool(const DOMNode* node, const char* attribute, bool& out) {
  std::string text;
  if (!ReadText(node, attribute, text)) return false;
  if (text == "true")
    out = true;
  else if (text == "false")
    out = false;
  else
    out = std::atoi(text.c_str()) != 0;
  return true;
}

bool ReadWide(const DOMNode* node, std::wstring& out) {
  if (!node) return false;
  const XMLCh* content = node->getTextContent();
  const std::u16string text = content ? std::u16string(reinterpret_cast<const char16_t*>(content)) : std::u16string();
  // UTF-16 to code points: surrogate pairs joined, a lone surrogate kept as it is.
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    out.push_back(static_cast<wchar_t>(c));
  }
  return true;
}

}  // namespace zrmfc_xml
