// The image-information factory of the workspace image windows: a position name of the
// overlay configuration becomes a static text element at that corner or edge. The
// workspaces derive their own to answer values that are not DICOM attributes.
#pragma once

#include <viewgrid/IIB_ImageInfoFactory.h>

class Dsp_ImageInfoFactory : public IIB::CDefaultImageInfoFactory {
 public:
  Dsp_ImageInfoFactory();
  ~Dsp_ImageInfoFactory() override;

  // Null: this factory makes no other objects.
  GE_Static* CreateObject(const char* kind, const char* position, int layers) const override;
  // A new text element without container, at the position's direction.
  GE_StaticText* CreateStaticText(const char* position) const override;
  // False: no value beyond the DICOM attributes is known here.
  bool BuildNonDicomString(std::string name, GE_StaticText& element) const override;

 private:
  // The direction of a position name (compared exactly, case included; 8 for any other
  // text). The flag, whether the text turns with the image, is left unchanged here.
  GE_Dir GetPosition(std::string position, bool& turnsWithImage) const override;
};
