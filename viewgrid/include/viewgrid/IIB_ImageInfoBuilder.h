// Builds the overlay texts of an image from the image-information configuration: the
// first configuration whose matching tags fit the image (or one chosen by name), one text
// element per configured line, made by a factory, on the given layers of a graphic-element
// manager.
#pragma once

#include <viewgrid/IIB_ImageInfoFactory.h>
#include <viewgrid/IIB_ImageInfos.h>

#include <memory>
#include <string>

class CDICOMImage;
class GE_Manager;

namespace IIB {

class CImageInfoBuilder {
 public:
  CImageInfoBuilder();
  CImageInfoBuilder(const CImageInfoBuilder&) = delete;
  CImageInfoBuilder& operator=(const CImageInfoBuilder&) = delete;
  virtual ~CImageInfoBuilder();

  // The section's configurations of a file or of an XML text in memory (see CImageInfos).
  bool Load(const char* path, const char* section);
  bool Load(const void* xml, unsigned length, const char* section);
  // The first configuration with matching tags that all fit the image; -1 when none.
  int FindConfigForImage(const CDICOMImage& image) const;
  // The first configuration of exactly that name; -1 when none.
  int FindConfigByName(const std::string& name) const;
  // One element per line of the configuration, and its objects, added to the manager; a
  // negative index builds nothing (false).
  bool BuildInfos(const CDICOMImage& image, int index, int layers, IImageInfoFactory& factory,
                  GE_Manager& manager) const;
  // The text of a line of DICOM values and literals (empty when every value is missing).
  static std::string BuildLine(const CDICOMImage& image, const CImageInfosItem& item);

  const CImageInfos& GetInfos() const { return *m_infos; }

 private:
  std::unique_ptr<CImageInfos> m_infos;
};

}  // namespace IIB
