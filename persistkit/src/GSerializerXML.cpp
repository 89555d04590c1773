// Pens, brushes and fonts as child elements of a current element, and back.
#include <persistkit/GSerializerXML.h>

#include "AttributeForms.h"

#include <domkit/CGXML.h>

#include <string>

namespace FWKS {

GSerializerXML::GSerializerXML(xercesc::DOMNode* element, XML::CGXML* document)
    : m_pCurrent(element), m_pDocument(document) {}

GSerializerXML::~GSerializerXML() = default;

GSerializerXML& GSerializerXML::operator<<(FWK::GObject& object) {
  // Writing needs both the element and the document, which creates the nodes; reading below needs
  // only the element. Without them the call does nothing and reports nothing.
  if (!m_pCurrent || !m_pDocument) return *this;
  // The class name becomes the element name, and operator>> searches for that same name.
  if (xercesc::DOMNode* element = m_pDocument->AddNewElementNode(object.GClassName(), m_pCurrent))
    Visit(object, element, true);
  return *this;
}

GSerializerXML& GSerializerXML::operator>>(FWK::GObject& object) {
  if (!m_pCurrent) return *this;
  // Only direct children are looked at, and the first of the name is read. Nothing is consumed, so
  // a second read of the same class gets the same element; with no match the object is unchanged.
  for (xercesc::DOMNode* child = m_pCurrent->getFirstChild(); child; child = child->getNextSibling())
    if (child->getNodeType() == xercesc::DOMNode::ELEMENT_NODE &&
        XML::ToLocal(child->getNodeName()) == object.GClassName()) {
      Visit(object, child, false);
      break;
    }
  return *this;
}

void GSerializerXML::Visit(FWK::GObject& object, xercesc::DOMNode* element, bool write) {
  // Serialize and Deserialize work on m_pCurrent, so it is moved to the object's element for the
  // call. Putting it back makes the next object a sibling and not a child of this one.
  xercesc::DOMNode* previous = m_pCurrent;
  m_pCurrent = element;
  // The dynamic type decides. An object that is none of the three leaves an empty element when
  // written and is not changed when read.
  if (auto* font = dynamic_cast<FWK::GFont*>(&object))
    write ? Serialize(font) : Deserialize(font);
  else if (auto* pen = dynamic_cast<FWK::GPen*>(&object))
    write ? Serialize(pen) : Deserialize(pen);
  else if (auto* brush = dynamic_cast<FWK::GBrush*>(&object))
    write ? Serialize(brush) : Deserialize(brush);
  m_pCurrent = previous;
}

void GSerializerXML::AddValue(const char* name, const char* text) {
  m_pDocument->AddChildNodeValue(m_pCurrent, name, text);
}

void GSerializerXML::InsertColor(unsigned int color) {
  if (m_pCurrent && m_pDocument) AddValue("Color", forms::ColorText(color).c_str());
}

void GSerializerXML::Serialize(FWK::GBrush* brush) {
  if (!brush || !m_pCurrent || !m_pDocument) return;
  InsertColor(brush->GetColor());
  AddValue("Style", forms::BrushStyleWord(brush->GetStyle()));
}

void GSerializerXML::Serialize(FWK::GPen* pen) {
  if (!pen || !m_pCurrent || !m_pDocument) return;
  InsertColor(pen->GetColor());
  AddValue("Size", std::to_string(pen->GetSize()).c_str());
  AddValue("Style", forms::PenStyleWord(pen->GetStyle()));
}

void GSerializerXML::Serialize(FWK::GFont* font) {
  if (!font || !m_pCurrent || !m_pDocument) return;
  AddValue("FaceName", font->GetFaceName());
  AddValue("Size", std::to_string(font->GetSize()).c_str());
  InsertColor(font->GetColor());
  AddValue("Angle", std::to_string(font->GetAngle()).c_str());
  // One Style element per set bit: style 6 writes BOLD, then ITALIC. Style 0 writes none, which
  // ReadFont turns back into 0.
  for (const forms::StyleBit& s : forms::kFontStyles)
    if (font->GetStyle() & s.bit) AddValue("Style", s.word);
}

void GSerializerXML::Deserialize(FWK::GBrush* brush) const {
  // m_pCurrent may be null here, since ReadBrush tests it.
  if (brush) forms::ReadBrush(m_pCurrent, *brush);
}

void GSerializerXML::Deserialize(FWK::GPen* pen) const {
  if (pen) forms::ReadPen(m_pCurrent, *pen);
}

void GSerializerXML::Deserialize(FWK::GFont* font) const {
  if (font) forms::ReadFont(m_pCurrent, *font);
}

}  // namespace FWKS
