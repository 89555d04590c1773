// The two element lookups of the toolbar documents (first in subtree, direct children),
// all elements of a name in a subtree, and attribute reads in the documents' forms.
#pragma once

#include <domkit/CGXML.h>

#include <string>
#include <vector>

namespace zrmfc_xml {

// The first element of that name anywhere below node (document order), or null.
XML::DOMElement* FirstInSubtree(const XML::DOMNode* node, const char* name);
// Every element of that name anywhere below node, in document order.
std::vector<XML::DOMElement*> AllInSubtree(const XML::DOMNode* node, const char* name);
// The element children of that name, in document order.
std::vector<XML::DOMElement*> DirectChildren(const XML::DOMNode* node, const char* name);
// True when node is an element.
bool IsElement(const XML::DOMNode* node);
// The element's name in the local code page ("" for a null node).
std::string NameOf(const XML::DOMNode* node);

// A "name" attribute: at most 1023 characters are kept. False when absent.
bool ReadName(const XML::DOMNode* node, const char* attribute, std::string& out);
// An integer attribute read as C's atoi does (text that is no number reads 0).
bool ReadInt(const XML::DOMNode* node, const char* attribute, int& out);
// A text attribute; false (out untouched) when absent.
bool ReadText(const XML::DOMNode* node, const char* attribute, std::string& out);
// A boolean attribute: "true", "false", else an integer (non-zero is true).
bool ReadBool(const XML::DOMNode* node, const char* attribute, bool& out);
// The whole text content of node as Unicode code points (null node: false).
bool ReadWide(const XML::DOMNode* node, std::wstring& out);

}  // namespace zrmfc_xml
