// Writes pens, brushes and fonts as child elements of a current element ("GPen",
// "GBrush", "GFont", each value the text of a child element) and reads them back.
#pragma once

#include <foundation/GBrush.h>
#include <foundation/GFont.h>
#include <foundation/GPen.h>

#include <xercesc/dom/DOMNode.hpp>

namespace XML {
class CGXML;
}

namespace FWKS {

class GSerializerXML {
 public:
  // Neither the element nor the document is owned.
  GSerializerXML(xercesc::DOMNode* element, XML::CGXML* document);
  GSerializerXML(const GSerializerXML& other) = default;
  GSerializerXML& operator=(const GSerializerXML& other) = default;
  virtual ~GSerializerXML();

  // Adds the object as a new last child named after its class; only fonts, pens and
  // brushes get content.
  GSerializerXML& operator<<(FWK::GObject& object);
  // Reads the object from the first direct child named after its class; nothing changes
  // when there is none.
  GSerializerXML& operator>>(FWK::GObject& object);

 protected:
  virtual void Serialize(FWK::GBrush* brush);
  virtual void Serialize(FWK::GPen* pen);
  virtual void Serialize(FWK::GFont* font);
  virtual void Deserialize(FWK::GBrush* brush) const;
  virtual void Deserialize(FWK::GPen* pen) const;
  virtual void Deserialize(FWK::GFont* font) const;

  // Adds a "Color" child with the colour's 8-digit text under the current element.
  void InsertColor(unsigned int color);

 private:
  void AddValue(const char* name, const char* text);
  // Writes or reads a font, pen or brush with element as the current element.
  void Visit(FWK::GObject& object, xercesc::DOMNode* element, bool write);

  xercesc::DOMNode* m_pCurrent;
  XML::CGXML* m_pDocument;
};

}  // namespace FWKS
