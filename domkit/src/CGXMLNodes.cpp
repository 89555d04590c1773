// Static node functions of the XML document: finding nodes, reading texts and attributes
// as typed values, walking elements at a path. They record nothing.
#include <domkit/CGXML.h>

#include <xercesc/util/XMLString.hpp>

#include <win32/cnumbers.h>

#include <cstdlib>
#include <cstring>
#include <memory>

// Looks up nodes and converts their texts without a document object at hand. Two kinds of search
// exist: GetFirstSubNode looks at direct children, while GetFirstNode goes through an element's
// descendants at any depth, and the GetChildValue functions build on the latter. The typed readers
// get a narrow text from TextOf or AttributeText and then convert it; their result says whether
// the node or attribute was found, not whether its text was a proper number. LoopElements uses the
// same helpers to call a functor on matching children.
XERCES_CPP_NAMESPACE_USE

namespace XML {

namespace {

// Exact comparison, case and prefix included: "a:item" does not match "item".
bool NameIs(const DOMNode* node, const std::u16string& name) {
  return XMLString::equals(node->getNodeName(), name.c_str());
}

// A document node is not an element, so the functions that start here refuse it; they need the
// root element or one below it.
const DOMElement* AsElement(const DOMNode* node) {
  return node && node->getNodeType() == DOMNode::ELEMENT_NODE ? static_cast<const DOMElement*>(node) : nullptr;
}

// The content joins the texts of the descendants: an element holding "x" and a child element
// holding "y" gives "xy".
std::string TextOf(const DOMNode* node) { return ToLocal(node->getTextContent()); }

// The attribute's value in the local code page; false when the node has no such attribute.
bool AttributeText(const DOMNode* node, const char* name, std::string& value) {
  if (!node || !name) return false;
  const DOMNamedNodeMap* attributes = node->getAttributes();
  // Nodes other than elements have no attribute map. On each failure value is left as it was,
  // which some callers rely on.
  if (!attributes) return false;
  const DOMNode* attribute = attributes->getNamedItem(ToUnicode(name).c_str());
  if (!attribute) return false;
  value = ToLocal(attribute->getNodeValue());
  return true;
}

// "true" and "false" are the only words; anything else counts as a number.
bool WordOrNumber(const std::string& text, bool numberAboveZero) {
  if (text == "true") return true;
  if (text == "false") return false;
  // Text without a leading number counts as 0, so "TRUE" is false. The two tests differ below
  // zero: "-1" is false for a child value and true for an attribute.
  int n = std::atoi(text.c_str());
  return numberAboveZero ? n > 0 : n != 0;
}

}  // namespace

// ---- Finding nodes --------------------------------------------------------------------

DOMNode* CGXML::GetNode(DOMNode* node, const char* name) { return GetFirstSubNode(node, name); }

DOMNode* CGXML::GetFirstSubNode(const DOMNode* node, const char* name) {
  if (!node || !name) return nullptr;
  const std::u16string wanted = ToUnicode(name);
  // Not limited to elements: the name "#text" finds the first text child.
  for (DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling())
    if (NameIs(child, wanted)) return child;
  return nullptr;
}

DOMNode* CGXML::GetFirstNode(const DOMNode* element, const char* name) {
  const DOMElement* e = AsElement(element);
  if (!e || !name) return nullptr;
  // Searches all levels below the element in document order; the element itself is not a
  // candidate.
  DOMNodeList* list = e->getElementsByTagName(ToUnicode(name).c_str());
  return list && list->getLength() > 0 ? list->item(0) : nullptr;
}

// Counts at all depths, not just direct children. If an element has a child "b" and another "b"
// inside a child "c", the count is 2, where the non-recursive function below gives 1. A refused
// call leaves count at 0.
bool CGXML::GetNbChildInNode(const DOMNode* element, const char* name, unsigned int& count) {
  count = 0;
  const DOMElement* e = AsElement(element);
  if (!e || !name) return false;
  DOMNodeList* list = e->getElementsByTagName(ToUnicode(name).c_str());
  count = list ? static_cast<unsigned int>(list->getLength()) : 0;
  return true;
}

bool CGXML::GetNbChildInNodeWithoutRecursive(const DOMNode* element, const char* name, unsigned int& count) {
  count = 0;
  const DOMElement* e = AsElement(element);
  if (!e || !name) return false;
  const std::u16string wanted = ToUnicode(name);
  for (DOMNode* child = e->getFirstChild(); child; child = child->getNextSibling())
    if (child->getNodeType() == DOMNode::ELEMENT_NODE && NameIs(child, wanted)) ++count;
  return true;
}

// ---- Text content ---------------------------------------------------------------------

bool CGXML::GetValue(const DOMNode* node, std::string& out) {
  if (!node) return false;
  out = TextOf(node);
  return true;
}

bool CGXML::GetValue(const DOMNode* node, std::u16string& out) {
  if (!node) return false;
  // Through the local code page, so the text holds what the system's narrow texts can.
  out = ToUnicode(TextOf(node));
  return true;
}

bool CGXML::GetValue(const DOMNode* node, std::wstring& out) {
  std::u16string wide;
  if (!GetValue(node, wide)) return false;
  // One 16-bit unit becomes one wide character. No surrogate pairs can occur, because the text has
  // been through ISO-8859-15.
  out.assign(wide.begin(), wide.end());
  return true;
}

bool CGXML::GetValue(const DOMNode* node, const std::string& name, std::string* out) {
  if (!out) return false;
  // A missing child leaves *out alone, so a caller can put a default there first, and a non-empty
  // default makes the result true. A child with empty text clears *out and gives false.
  if (const DOMNode* child = GetFirstSubNode(node, name.c_str())) *out = TextOf(child);
  return !out->empty();
}

bool CGXML::GetChildValue(const DOMNode* node, const char* name, std::string& out) {
  // Found at any depth, unlike the GetValue overload with a name, which stays with direct
  // children.
  const DOMNode* child = GetFirstNode(node, name);
  if (!child) return false;
  out = TextOf(child);
  return true;
}

bool CGXML::GetChildValue(const DOMNode* node, const char* name, int& out) {
  std::string text;
  if (!GetChildValue(node, name, text)) return false;
  // "12abc" gives 12, and text with no leading number gives 0; both return true.
  out = std::atoi(text.c_str());
  return true;
}

bool CGXML::GetChildValue(const DOMNode* node, const char* name, float& out) {
  std::string text;
  if (!GetChildValue(node, name, text)) return false;
  out = static_cast<float>(KxAtofC(text.c_str()));
  return true;
}

bool CGXML::GetChildValue(const DOMNode* node, const char* name, bool& out) {
  std::string text;
  if (!GetChildValue(node, name, text)) return false;
  out = WordOrNumber(text, true);
  return true;
}

// Adds to the end of values without clearing it. Empty texts are skipped, so an index in values
// need not match the element's rank in the document. False means that nothing was added.
bool CGXML::GetArrayOfTagValues(const DOMNode* element, const char* tag, std::vector<std::string>& values) {
  const DOMElement* e = AsElement(element);
  if (!e || !tag) return false;
  bool appended = false;
  DOMNodeList* list = e->getElementsByTagName(ToUnicode(tag).c_str());
  for (XMLSize_t i = 0; list && i < list->getLength(); ++i) {
    std::string text = TextOf(list->item(i));
    if (text.empty()) continue;
    values.push_back(std::move(text));
    appended = true;
  }
  return appended;
}

// ---- Attributes -----------------------------------------------------------------------

bool CGXML::GetAttributeValue(const DOMNode* node, const char* name, bool& out) {
  std::string text;
  if (!AttributeText(node, name, text)) return false;
  out = WordOrNumber(text, false);
  return true;
}

bool CGXML::GetAttributeValue(const DOMNode* node, const char* name, int& out) {
  std::string text;
  if (!AttributeText(node, name, text)) return false;
  out = std::atoi(text.c_str());
  return true;
}

bool CGXML::GetAttributeValue(const DOMNode* node, const char* name, long& out) {
  std::string text;
  if (!AttributeText(node, name, text)) return false;
  out = std::atol(text.c_str());
  return true;
}

bool CGXML::GetAttributeValue(const DOMNode* node, const char* name, unsigned short& out) {
  std::string text;
  if (!AttributeText(node, name, text)) return false;
  // Keeps the low 16 bits: "65537" gives 1 and "-1" gives 65535.
  out = static_cast<unsigned short>(std::atol(text.c_str()) & 0xFFFF);
  return true;
}

bool CGXML::GetAttributeValue(const DOMNode* node, const char* name, unsigned long& out) {
  std::string text;
  if (!AttributeText(node, name, text)) return false;
  // Base 0 reads the prefix: "0x1F" gives 31 and "010" gives 8. The int and long readers are
  // decimal, so "010" is 10 there.
  out = std::strtoul(text.c_str(), nullptr, 0);
  return true;
}

bool CGXML::GetAttributeValue(const DOMNode* node, const char* name, unsigned int& out) {
  unsigned long value = 0;
  if (!GetAttributeValue(node, name, value)) return false;
  // Where unsigned long has 64 bits the upper half is dropped: "4294967297" gives 1.
  out = static_cast<unsigned int>(value);
  return true;
}

bool CGXML::GetAttributeValue(const DOMNode* node, const char* name, float& out) {
  std::string text;
  if (!AttributeText(node, name, text)) return false;
  out = static_cast<float>(KxAtofC(text.c_str()));
  return true;
}

bool CGXML::GetAttributeValue(const DOMNode* node, const char* name, std::string& out) {
  // AttributeText writes nothing on failure, so without this a missing attribute would leave the
  // old text in out.
  out.clear();
  return AttributeText(node, name, out);
}

bool CGXML::GetAttributeValue(const DOMNode* node, const char* name, std::string* out) {
  if (!out) return false;
  // Unlike the reference overload, this one keeps the caller's text when the attribute is missing
  // and returns true if that text is not empty. A present but empty attribute also gives true.
  if (AttributeText(node, name, *out)) return true;
  return !out->empty();
}

bool CGXML::GetAttributeValue(const DOMNode* node, const char* name, char* buffer, int size) {
  // Zeroing the whole buffer and copying at most size - 1 bytes keeps the text terminated:
  // "abcdef" in 4 bytes gives "abc". A shortened text still returns true, and with a null buffer
  // the call just tests for the attribute.
  if (buffer && size > 0) std::memset(buffer, 0, static_cast<size_t>(size));
  std::string text;
  if (!AttributeText(node, name, text)) return false;
  if (buffer && size > 0) std::memcpy(buffer, text.data(), std::min(text.size(), static_cast<size_t>(size - 1)));
  return true;
}

// names and values are paired by index and need count elements each. A missing attribute leaves
// its value unchanged; with stopAtMissing it ends the call with false, and the values already read
// stay filled in.
bool CGXML::GetAttributeValues(const DOMNode* node, const std::string* names, std::string* values,
                               const int& count, bool stopAtMissing) {
  for (int i = 0; i < count; ++i) {
    std::string text;
    if (AttributeText(node, names[i].c_str(), text))
      values[i] = text;
    else if (stopAtMissing)
      return false;
  }
  return true;
}

bool CGXML::HasAttributeSpecificValue(const DOMNode* node, const char* name, const char* value) {
  std::string text;
  return AttributeText(node, name, text) && value && text == value;
}

// Changes an existing attribute and does not create one. The node is const, yet the tree is
// modified through its attribute map. A null value becomes empty text.
bool CGXML::SetAttributeValue(const DOMNode* node, const char* name, const char* value) {
  try {
    if (!node || !name) return false;
    DOMNamedNodeMap* attributes = node->getAttributes();
    DOMNode* attribute = attributes ? attributes->getNamedItem(ToUnicode(name).c_str()) : nullptr;
    if (!attribute) return false;
    attribute->setNodeValue(ToUnicode(value).c_str());
    return true;
  } catch (...) {
    return false;
  }
}

bool CGXML::o_GetDictionaryFromNode(const DOMNode* node, std::map<std::string, std::string>& dictionary) {
  if (!node) return false;
  // Takes children of all types, so line breaks between elements appear under "#text". Children of
  // the same name share a key and the last one wins; entries already in dictionary stay.
  for (DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling())
    dictionary[ToLocal(child->getNodeName())] = TextOf(child);
  return true;
}

bool CGXML::LoopElements(TFunctor* functor, DOMNode* node, std::string path, std::string* attributeNames,
                         int attributeCount, void* data, bool stopOnTrue, bool stopOnFalse, bool requireAll) {
  if (!node) return false;
  // Each part before a backslash moves node to its first child of that name. For a\b\c the loop
  // below visits the children "c" of the first "b" in the first "a"; a second "a" is not tried.
  // path shrinks to the last part, which the functor receives.
  for (size_t cut = path.find('\\'); cut != std::string::npos; cut = path.find('\\')) {
    node = GetFirstSubNode(node, path.substr(0, cut).c_str());
    if (!node) return false;
    path.erase(0, cut + 1);
  }
  const std::u16string wanted = ToUnicode(path);
  bool result = false;
  const int count = attributeCount > 0 ? attributeCount : 0;
  for (DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling()) {
    if (!NameIs(child, wanted)) continue;
    // Indexed like attributeNames, with an empty text for an attribute not found. It is freed at
    // the end of the pass, so the functor must copy what it wants to keep.
    auto attributes = std::make_unique<std::string[]>(static_cast<size_t>(count));
    // With requireAll a missing attribute ends the whole walk with false instead of skipping this
    // child; earlier matches have already had their call.
    for (int i = 0; i < count; ++i) {
      std::string value;
      if (AttributeText(child, attributeNames[i].c_str(), value))
        attributes[static_cast<size_t>(i)] = std::move(value);
      else if (requireAll)
        return false;
    }
    // A null functor counts as answering false. The next sibling is read from child after this
    // call, so the functor must leave child in its place.
    const bool called = functor && (*functor)(child, path, TextOf(child), attributes.get(), data);
    if (called && stopOnTrue) return true;
    if (!called && stopOnFalse) return false;
    // With no early stop, the last matching child decides the result; without a match it stays
    // false.
    result = called;
  }
  return result;
}

}  // namespace XML
