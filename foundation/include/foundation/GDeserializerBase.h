// The reader interface of the serialisable framework objects: one Deserialize operation
// per class, each filling only the fields that its class adds. An object's own
// Deserialize calls the operations of its bases first, then its own.
#pragma once

namespace FWK {

class GTagDicom;
class GCriterion;
class GContainerSection;
class GToolbar;
class GContainerWidget;
class GContainerData;
class GContainerPos;
class GContainer;
class GPen;
class GFont;
class GToolbarConfigRc;
class GButton;
class GBitmapButtonRc;
class GToolbarRc;
class GComboBoxRc;
class GSlider;
class GTooltip;
class GWidgetBase;
class GWidgetBaseRc;
class GControl;
class GControlRc;

class GDeserializerBase {
 public:
  virtual void Deserialize(GTagDicom* object) const = 0;
  virtual void Deserialize(GCriterion* object) const = 0;
  virtual void Deserialize(GContainerSection* object) const = 0;
  virtual void Deserialize(GToolbar* object) const = 0;
  virtual void Deserialize(GContainerWidget* object) const = 0;
  virtual void Deserialize(GContainerData* object) const = 0;
  virtual void Deserialize(GContainerPos* object) const = 0;
  virtual void Deserialize(GContainer* object) const = 0;
  virtual void Deserialize(GPen* object) const = 0;
  virtual void Deserialize(GFont* object) const = 0;
  virtual void Deserialize(GToolbarConfigRc* object) const = 0;
  virtual void Deserialize(GButton* object) const = 0;
  virtual void Deserialize(GBitmapButtonRc* object) const = 0;
  virtual void Deserialize(GToolbarRc* object) const = 0;
  virtual void Deserialize(GComboBoxRc* object) const = 0;
  virtual void Deserialize(GSlider* object) const = 0;
  virtual void Deserialize(GTooltip* object) const = 0;
  virtual void Deserialize(GWidgetBase* object) const = 0;
  virtual void Deserialize(GWidgetBaseRc* object) const = 0;
  virtual void Deserialize(GControl* object) const = 0;
  virtual void Deserialize(GControlRc* object) const = 0;
  virtual ~GDeserializerBase();

 protected:
  GDeserializerBase() = default;
  GDeserializerBase(const GDeserializerBase&) = default;
  GDeserializerBase& operator=(const GDeserializerBase&) = default;
};

}  // namespace FWK
