// Conversions between the system's narrow texts (ISO-8859-15, the local code page) and
// the XML library's 16-bit strings (XMLCh, UTF-16). They use one ISO-8859-15 transcoder
// of the XML library, whatever the process locale, and are valid while the XML layer is
// initialised (XML::CGXML::initXmlAPI).
#pragma once

#include <xercesc/util/XercesDefs.hpp>

#include <string>

namespace XML {

// Holds one text converted either way; the converted text lives as long as the holder.
//   DOM call by name:   elem->getAttribute(XML::XStr("name").unicodeForm())
//   DOM text to caller: std::string s = XML::XStr(node->getNodeName()).localForm();
class XStr {
 public:
  explicit XStr(const XMLCh* text);  // local form set, unicode form null
  explicit XStr(const char* text);   // unicode form set, local form null
  ~XStr();
  XStr(const XStr&) = delete;
  XStr& operator=(const XStr&) = delete;

  const char* localForm() const { return m_pLocalForm; }
  const XMLCh* unicodeForm() const { return m_pUnicodeForm; }

 private:
  XStr() = default;
  char* m_pLocalForm = nullptr;
  XMLCh* m_pUnicodeForm = nullptr;
};

// The same conversions as values. A null text gives an empty result; a character that
// ISO-8859-15 cannot hold becomes '?'.
std::string ToLocal(const XMLCh* text);
std::u16string ToUnicode(const char* text);
std::u16string ToUnicode(const std::string& text);

}  // namespace XML
