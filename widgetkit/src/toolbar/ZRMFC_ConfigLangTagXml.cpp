/*
 * Indexes the language elements of an XML tree by group, entry and name, and supplies the text
 * conversions and DOM queries that toolbar code uses on such elements. The index keeps pointers
 * into the DOM document, which must live as long as lookups are made. The queries are independent
 * of the index and keep no state: they take an element and fill the caller's variables, several of
 * them leaving a variable as it was when the XML has no value for it.
 */
#include <widgetkit/ZRMFC_ConfigLangTagXml.h>
#include <widgetkit/ZRMFC_CXmlCommonQuery.h>

#include "XmlLookup.h"

#include <win32/codepage.h>

using namespace zrmfc_xml;

ZRMFC_ConfigLangTagXml::ZRMFC_ConfigLangTagXml() = default;
// The member-wise copy shares the DOM nodes with the source.
ZRMFC_ConfigLangTagXml::ZRMFC_ConfigLangTagXml(const ZRMFC_ConfigLangTagXml& other) = default;
ZRMFC_ConfigLangTagXml& ZRMFC_ConfigLangTagXml::operator=(const ZRMFC_ConfigLangTagXml& other) = default;
ZRMFC_ConfigLangTagXml::~ZRMFC_ConfigLangTagXml() = default;

void ZRMFC_ConfigLangTagXml::o_Clean() { m_nodes.clear(); }

bool ZRMFC_ConfigLangTagXml::o_bSerializeFromXml(XML::DOMNode* root) {
  o_Clean();
  static const char* const kGroups[][2] = {{"ContainerLang", "Container"},   {"ButtonLang", "Button"},
                                           {"ButtonTextLang", "ButtonText"}, {"StaticTextLang", "StaticText"},
                                           {"ComboBoxLang", "ComboBox"},     {"SliderLang", "Slider"}};
  bool result = true;
  // IndexGroup runs first in the expression, so the remaining groups are indexed even after one
  // has failed.
  for (const auto& g : kGroups) result = IndexGroup(root, g[0], g[1]) && result;
  return result;
}

// A missing group is a failure, an existing group without entries is not.
bool ZRMFC_ConfigLangTagXml::IndexGroup(XML::DOMNode* root, const char* group, const char* entry) {
  XML::DOMElement* g = FirstInSubtree(root, group);
  if (!g) return false;
  bool result = true;
  for (XML::DOMElement* e : AllInSubtree(g, entry)) {
    std::string name;
    if (!ReadName(e, "name", name)) {
      // The entry is still indexed, under group and entry with an empty name.
      name.clear();
      result = false;
    }
    m_nodes[std::string(group) + entry + name] = e;  // a later entry of a name wins
  }
  return result;
}

// The parts are joined without a separator, so group and entry must be spelled as in the table
// used for loading.
XML::DOMNode* ZRMFC_ConfigLangTagXml::o_GetNode(const std::string& group, const std::string& entry,
                                               const std::string& name) const {
  auto it = m_nodes.find(group + entry + name);
  return it == m_nodes.end() ? nullptr : it->second;
}

// ---- ZRMFC_CXmlCommonQuery -------------------------------------------------------------

std::string ZRMFC_ToNarrow(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    // One byte comes out for each wchar_t, with '?' for a character that has no Latin-9 code, so
    // the length is kept but the text may not convert back.
    const int b = KxUnicodeToLatin9(static_cast<char32_t>(c));
    out.push_back(b < 0 ? '?' : static_cast<char>(b));
  }
  return out;
}

std::wstring ZRMFC_ToWide(const std::string& text) {
  std::wstring out;
  out.reserve(text.size());
  // The cast to unsigned char matters where char is signed: the euro sign, byte 0xA4, would
  // otherwise arrive as -92.
  for (char c : text) out.push_back(static_cast<wchar_t>(KxLatin9ToUnicode(static_cast<unsigned char>(c))));
  return out;
}

// The caller passes its current font in face and size, and a missing attribute leaves that default
// in place. An empty FontName counts as present but does not replace face.
bool ZRMFC_CXmlCommonQuery::o_GetLangAttributes(XML::DOMNode* element, std::string& face, int& size) {
  std::string name;
  const bool hasFace = ReadText(element, "FontName", name);
  if (hasFace && !name.empty()) face = name;
  int value = 0;
  const bool hasSize = ReadInt(element, "FontSize", value);
  if (hasSize) size = value;
  return hasFace && hasSize;
}

bool ZRMFC_CXmlCommonQuery::o_GetSubNodeValue(XML::DOMNode* element, const char* child, std::wstring& out) {
  XML::DOMElement* e = FirstInSubtree(element, child);
  return e && ReadWide(e, out);
}

// Appends to out without clearing it, one string per element found, and finding none still answers
// true.
bool ZRMFC_CXmlCommonQuery::o_GetMultiSubNodeValue(XML::DOMNode* element, const char* child,
                                                   std::list<std::wstring>& out) {
  for (XML::DOMElement* e : AllInSubtree(element, child)) {
    std::wstring text;
    ReadWide(e, text);
    out.push_back(text);
  }
  return true;
}

bool ZRMFC_CXmlCommonQuery::o_getColorFromNode(XML::DOMNode* element, COLORREF& colour) {
  if (!element) return false;
  static const char* const kParts[3] = {"colorR", "colorG", "colorB"};
  for (int i = 0; i < 3; ++i) {
    int value = 0;
    // COLORREF holds red in the lowest byte, so part i sits at bit 8 * i. A colorG of 255 clears
    // and sets 0x0000FF00; 300 would keep its low byte, 44. A missing part leaves the caller's
    // byte.
    if (ReadInt(element, kParts[i], value))
      colour = (colour & ~(0xFFu << (8 * i))) | ((static_cast<COLORREF>(value) & 0xFFu) << (8 * i));
  }
  return true;
}

bool ZRMFC_CXmlCommonQuery::o_setColorToNode(XML::DOMNode* element, COLORREF colour) {
  // This check must come before the static_cast below.
  if (!IsElement(element)) return false;
  auto* e = static_cast<XML::DOMElement*>(element);
  static const char* const kParts[3] = {"colorR", "colorG", "colorB"};
  int written = 0;
  for (int i = 0; i < 3; ++i) {
    // For 0x00C08040 the three passes write 64, 128 and 192.
    const std::string value = std::to_string((colour >> (8 * i)) & 0xFFu);
    try {
      e->setAttribute(XML::ToUnicode(kParts[i]).c_str(), XML::ToUnicode(value).c_str());
      ++written;
    } catch (...) {
      // A read-only node: that component stays as it was.
    }
  }
  return written == 3;
}

bool ZRMFC_CXmlCommonQuery::GetIDImagesFromIDButton(XML::DOMNode* element, int id, int& smallId, int& bigId,
                                                    std::string& name) {
  for (XML::DOMElement* b : AllInSubtree(element, "Button")) {
    int value = 0;
    // The first button with this id settles the answer; later ones are not looked at.
    if (!ReadInt(b, "ID", value) || value != id) continue;
    bool ok = ReadName(b, "name", name);
    XML::DOMElement* s = FirstInSubtree(b, "ImageSmall");
    XML::DOMElement* g = FirstInSubtree(b, "ImageBig");
    // Both image ids are tried even when the name is missing, so outputs may be partly filled when
    // false comes back.
    ok = (s && ReadInt(s, "ID", smallId)) && ok;
    ok = (g && ReadInt(g, "ID", bigId)) && ok;
    return ok;
  }
  return false;
}

bool ZRMFC_CXmlCommonQuery::GetTooltipTextFromButtonName(XML::DOMNode* element, const std::string& name,
                                                         std::string& text) {
  for (XML::DOMElement* b : AllInSubtree(element, "Button")) {
    std::string n;
    if (!ReadName(b, "name", n) || n != name) continue;
    std::wstring tip;
    // The first button of that name decides: without a tooltip the search ends here.
    if (!o_GetSubNodeValue(b, "ToolTip", tip)) return false;
    text = ZRMFC_ToNarrow(tip);
    return true;
  }
  return false;
}
