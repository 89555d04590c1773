// Fills the toolbar resource model from an XML element: each Deserialize overload reads
// the current element into the fields its class adds, creating the child objects that
// child elements describe and reading each with a reader of its own. An element it does
// not know makes it throw a pointer to a new FWKS::GException ("Not implemented"); a
// boolean or float text of the wrong form throws boost::bad_lexical_cast.
#pragma once

#include <foundation/GBrush.h>
#include <foundation/GDeserializerBase.h>

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

namespace FWKS {

class GDeserializerXML : public FWK::GDeserializerBase {
 public:
  // The element is not owned: its document must outlive the reader.
  explicit GDeserializerXML(const xercesc::DOMNode* element);
  GDeserializerXML(const GDeserializerXML& other) = default;
  GDeserializerXML& operator=(const GDeserializerXML& other) = default;

  void Deserialize(FWK::GTagDicom* object) const override;
  void Deserialize(FWK::GCriterion* object) const override;
  void Deserialize(FWK::GContainerSection* object) const override;
  void Deserialize(FWK::GToolbar* object) const override;
  void Deserialize(FWK::GContainerWidget* object) const override;
  void Deserialize(FWK::GContainerData* object) const override;
  void Deserialize(FWK::GContainerPos* object) const override;
  void Deserialize(FWK::GContainer* object) const override;
  void Deserialize(FWK::GPen* object) const override;
  void Deserialize(FWK::GFont* object) const override;
  void Deserialize(FWK::GToolbarConfigRc* object) const override;
  void Deserialize(FWK::GButton* object) const override;
  void Deserialize(FWK::GBitmapButtonRc* object) const override;
  void Deserialize(FWK::GToolbarRc* object) const override;
  void Deserialize(FWK::GComboBoxRc* object) const override;
  void Deserialize(FWK::GSlider* object) const override;
  void Deserialize(FWK::GTooltip* object) const override;
  void Deserialize(FWK::GWidgetBase* object) const override;
  void Deserialize(FWK::GWidgetBaseRc* object) const override;
  void Deserialize(FWK::GControl* object) const override;
  void Deserialize(FWK::GControlRc* object) const override;
  ~GDeserializerXML() override;
  virtual void Deserialize(FWK::GBrush* object) const;

 protected:
  void SetNodeSrc(const xercesc::DOMNode* element) { m_pNode = element; }
  // The "ID" of the first "ImageSmall" and of the first "ImageBig" below the element;
  // an absent element or attribute leaves the integer unchanged.
  static void DeserializeImageRc(const xercesc::DOMElement* element, int& small, int& big);

 private:
  const xercesc::DOMNode* m_pNode;
};

}  // namespace FWKS
