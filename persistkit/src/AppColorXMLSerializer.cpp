// The application-colours file: reading and writing one group, applying the colours.
#include <persistkit/AppColorXMLSerializer.h>

#include "AttributeForms.h"

#include <domkit/CGXML.h>
#include <foundation/GColor.h>

namespace FWKS {

namespace {

// Every element of that tag name below node (an element or a document), in document
// order; null for any other node.
xercesc::DOMNodeList* ElementsBelow(xercesc::DOMNode* node, const char* tag) {
  // The search covers descendants at any depth but not node itself, so a group element passed as
  // node does not find itself. The returned list belongs to the DOM document and must not be
  // deleted by the caller.
  if (!node) return nullptr;
  const XML::XStr name(tag);
  // DOMElement and DOMDocument each declare their own getElementsByTagName, with none on DOMNode,
  // so the node type must be checked before either cast.
  if (node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE)
    return static_cast<xercesc::DOMElement*>(node)->getElementsByTagName(name.unicodeForm());
  if (node->getNodeType() == xercesc::DOMNode::DOCUMENT_NODE)
    return static_cast<xercesc::DOMDocument*>(node)->getElementsByTagName(name.unicodeForm());
  return nullptr;
}

}  // namespace

// Only a reference is kept, so the vector must outlive this object, and copies of the serializer
// work on the same list.
AppColorXMLSerializer::AppColorXMLSerializer(std::vector<FWK::GColor>& colors) : m_colors(colors) {}

AppColorXMLSerializer::~AppColorXMLSerializer() = default;

xercesc::DOMNode* AppColorXMLSerializer::GetGroupChildNode(xercesc::DOMNode* node, const std::string& group) {
  xercesc::DOMNode* found = nullptr;
  xercesc::DOMNodeList* groups = ElementsBelow(node, "ColorsGroup");
  // The loop does not stop at a match: with matches at indexes 0 and 2, item 2 is returned.
  for (XMLSize_t i = 0; groups && i < groups->getLength(); ++i)
    if (XML::CGXML::HasAttributeSpecificValue(groups->item(i), "name", group.c_str())) found = groups->item(i);
  return found;
}

void AppColorXMLSerializer::GetColorFromNode(xercesc::DOMNode* node, COLORREF& color) {
  std::string text;
  XML::CGXML::GetAttributeValue(node, "Color", text);
  // The output is assigned in every case, so a value the caller held before does not survive.
  color = forms::ReadColorText(text);
}

void AppColorXMLSerializer::DeSerializeGroupe(xercesc::DOMNode* node, const std::string& group) {
  xercesc::DOMNode* groupNode = GetGroupChildNode(node, group);
  if (!groupNode) return;
  xercesc::DOMNodeList* colors = ElementsBelow(groupNode, "AppColor");
  // Colours are added behind what the list already holds: 3 entries and a group of 2 give 5, and
  // reading the group again gives 7.
  for (XMLSize_t i = 0; colors && i < colors->getLength(); ++i) {
    xercesc::DOMNode* appColor = colors->item(i);
    FWK::GColor color;
    // The name is read whole, whatever its length; a missing one gives an empty name.
    XML::CGXML::GetAttributeValue(appColor, "name", color.m_name);
    // Set before the read because the writer leaves "Config" out for configurable colours.
    color.m_configurable = true;
    XML::CGXML::GetAttributeValue(appColor, "Config", color.m_configurable);
    COLORREF value = 0;
    GetColorFromNode(appColor, value);
    color.m_value = value;
    XML::CGXML::GetChildValue(appColor, "i18n", color.m_label);
    m_colors.push_back(color);
  }
}

void AppColorXMLSerializer::SerializeGroupe(XML::CGXML* document, xercesc::DOMNode* node, const std::string& group) {
  if (!document || !node) return;
  // The lookup must come before the new group is added, which as the last match would be found
  // instead. The old group may sit deeper than node's children, hence removal through its own
  // parent.
  if (xercesc::DOMNode* old = GetGroupChildNode(node, group)) document->RemoveChildNode(old->getParentNode(), old);
  xercesc::DOMElement* groupNode = document->AddNewElementNode("ColorsGroup", node);
  if (!groupNode) return;
  document->AddNewAttribute("name", group, groupNode);
  xercesc::DOMDocument* dom = document->GetDocument();
  for (const FWK::GColor& color : m_colors) {
    xercesc::DOMElement* appColor = document->AddNewElementNode("AppColor", groupNode);
    if (!appColor) continue;
    document->AddNewAttribute("name", color.m_name, appColor);
    if (!color.m_configurable) document->AddNewAttribute("Config", "0", appColor);
    document->AddNewAttribute("Color", forms::ColorText(color.m_value), appColor);
    xercesc::DOMElement* label = document->AddNewElementNode("i18n", appColor);
    // CDATA keeps characters such as & and < in a label literal; an empty label leaves "i18n"
    // without content.
    if (label && !color.m_label.empty())
      label->appendChild(dom->createCDATASection(XML::XStr(color.m_label.c_str()).unicodeForm()));
  }
}

// Groups play no part here: colours are applied in document order, so a name used twice is set
// twice, the later value last.
void AppColorXMLSerializer::InitColorsFromXML(xercesc::DOMNode* node) {
  xercesc::DOMNodeList* colors = ElementsBelow(node, "AppColor");
  for (XMLSize_t i = 0; colors && i < colors->getLength(); ++i) {
    std::string name;
    if (!XML::CGXML::GetAttributeValue(colors->item(i), "name", name)) continue;
    COLORREF value = 0;
    GetColorFromNode(colors->item(i), value);
    FWK::GAppColor::Set(name.c_str(), value);
  }
}

}  // namespace FWKS
