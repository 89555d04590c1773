// The factory interface of the image-information builder: the builder walks an overlay
// configuration and asks the factory for the graphic elements that carry each text.
// The default implementation creates the element, fills it and sets its layers and a
// priority; where and how the element is made is left to its subclasses.
#pragma once

#include <shapekit/GE_Types.h>

#include <string>

class GE_Static;
class GE_StaticText;

namespace IIB {

class IImageInfoFactory {
 public:
  virtual ~IImageInfoFactory();
  // The element of a DICOM value's text at a position name, on the given layers.
  virtual GE_StaticText* CreateText(const char* text, const char* position, int layers) = 0;
  // The element of a value that is no DICOM attribute (such as "Thickness").
  virtual GE_StaticText* CreateNonDicomText(const char* name, const char* position, int layers) = 0;
  // Any other kind of object the configuration names (such as "scale").
  virtual GE_Static* CreateObject(const char* kind, const char* position, int layers) const = 0;
};

class CDefaultImageInfoFactory : public IImageInfoFactory {
 public:
  // Priority of every overlay text element.
  static constexpr int kTextPriority = 10000;

  // Null when CreateStaticText made no element.
  GE_StaticText* CreateText(const char* text, const char* position, int layers) override;
  // The element is filled by BuildNonDicomString (left empty when it answers false).
  GE_StaticText* CreateNonDicomText(const char* name, const char* position, int layers) override;
  virtual GE_StaticText* CreateStaticText(const char* position) const = 0;
  virtual bool BuildNonDicomString(std::string name, GE_StaticText& element) const = 0;

 private:
  // The anchor of a position name; turnsWithImage tells whether the text follows the
  // image side.
  virtual GE_Dir GetPosition(std::string position, bool& turnsWithImage) const = 0;
};

}  // namespace IIB
