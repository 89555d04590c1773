// Reading values out of the toolbar documents: child texts, font attributes, colours,
// and the images and tooltips of buttons by identifier or name.
#pragma once

#include <domkit/CGXML.h>
#include <win32/types.h>

#include <list>
#include <string>

class ZRMFC_CXmlCommonQuery {
 public:
  ZRMFC_CXmlCommonQuery() = default;
  ZRMFC_CXmlCommonQuery(const ZRMFC_CXmlCommonQuery&) = default;
  ZRMFC_CXmlCommonQuery& operator=(const ZRMFC_CXmlCommonQuery&) = default;
  virtual ~ZRMFC_CXmlCommonQuery() = default;

  // A present, non-empty "FontName" replaces face, a present "FontSize" replaces size;
  // true only when both attributes are present.
  static bool o_GetLangAttributes(XML::DOMNode* element, std::string& face, int& size);
  // The text content of the first element of that name inside element (code points).
  static bool o_GetSubNodeValue(XML::DOMNode* element, const char* child, std::wstring& out);
  // Appends the text content of every element of that name inside element; always true.
  static bool o_GetMultiSubNodeValue(XML::DOMNode* element, const char* child, std::list<std::wstring>& out);
  // "colorR", "colorG", "colorB" replace bytes 0, 1, 2 of colour; a missing one leaves
  // its byte. True when the element is not null.
  static bool o_getColorFromNode(XML::DOMNode* element, COLORREF& colour);
  // Writes the three components as decimal texts; true when all three were written.
  static bool o_setColorToNode(XML::DOMNode* element, COLORREF colour);
  // The first "Button" inside element (a ConfigID group) whose "ID" is id: its name and
  // the identifiers of its small and big images; true when all were found.
  static bool GetIDImagesFromIDButton(XML::DOMNode* element, int id, int& smallId, int& bigId, std::string& name);
  // The "ToolTip" text of the first "Button" named name inside element (a ConfigLanguage
  // group), in the local code page.
  static bool GetTooltipTextFromButtonName(XML::DOMNode* element, const std::string& name, std::string& text);
};

// Narrow text (ISO-8859-15, the system's code page) from code points and back; a code
// point the code page cannot hold becomes '?'.
std::string ZRMFC_ToNarrow(const std::wstring& text);
std::wstring ZRMFC_ToWide(const std::string& text);
