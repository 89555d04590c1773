// The image-information texts of a viewer image: the factory that makes its text elements
// (each non-DICOM item filled by the image's text callback when drawn) and the facade
// through which its presentations build them with the screen and print builders. The
// builders are loaded once by the main frame and only read afterwards.
#pragma once

#include <viewer/CImagePresentation.h>

#include <viewgrid/IIB_ImageInfoFactory.h>

#include <memory>
#include <string>

class CViewerImage;
namespace IIB {
class CImageInfoBuilder;
}

class CViewerImageInfoFactory : public IIB::CDefaultImageInfoFactory {
 public:
  explicit CViewerImageInfoFactory(CViewerImage& image) : m_image(image) {}

  // The item kind of a non-DICOM item name (-1 for a name the viewer does not know).
  static int GetItemKind(const std::string& name);

  // No other objects are made for viewer images.
  GE_Static* CreateObject(const char* kind, const char* position, int layers) const override;
  // A viewer corner text at the image's position code of the name.
  GE_StaticText* CreateStaticText(const char* position) const override;
  // Registers the image's text callback with the item's kind; false for an unknown name
  // (the element then stays empty).
  bool BuildNonDicomString(std::string name, GE_StaticText& element) const override;

 private:
  GE_Dir GetPosition(std::string position, bool& turnsWithImage) const override;

  CViewerImage& m_image;
};

class CViewerImageInfoFacade : public IIBFacade {
 public:
  explicit CViewerImageInfoFacade(CViewerImage& image) : m_image(image) {}

  // Deletes the layer's elements from the manager, then builds the texts of the builder of
  // that layer (4 screen, 32 print) with the configuration matching the image, else the one
  // named "default". False without builder, image object or configuration.
  bool BuildInfos(int layer, GE_Manager& manager) override;

  // The process-wide builders (set by the main frame at start; null removes them).
  static void SetBuilders(std::shared_ptr<const IIB::CImageInfoBuilder> screen,
                          std::shared_ptr<const IIB::CImageInfoBuilder> print);

 private:
  CViewerImage& m_image;
};
