// A data-tree image over a DICOM image the viewer already holds in memory, so that the
// viewer hands its series to the workspace without reading the files again. It is always
// loaded; its slice geometry is that of the image.
#pragma once

#include <catalog/Dat_ImageData.h>

class CDICOMImage;

class Ext_ImageData : public Dat_ImageData {
 public:
  // Copies an initialised image (pixels and attributes, never shared with the viewer's);
  // an image that is not initialised leaves the object empty, with no slice geometry. A
  // parent series without a modality takes the image's.
  Ext_ImageData(CDICOMImage* image, Dat_Data* parent);
  // Reads the image itself instead of a copy: its slice geometry and the form of its samples
  // for the volume check, which changes nothing on it (the viewer's image is never written
  // through this object, nor deleted with it). Such a node must not outlive the image nor be
  // handed to a workspace.
  struct Borrowed {};
  Ext_ImageData(CDICOMImage* image, Dat_Data* parent, Borrowed);
  ~Ext_ImageData() override;

  std::string GetFileName() override { return {}; }
  std::string GetFilePath() override { return {}; }
  bool IsLoaded() override { return true; }

 protected:
  // Nothing to load: the image came loaded.
  bool Load() override { return false; }
  void InitSlice();

 private:
  // The geometry and attributes read from m_image once it holds the image.
  void InitFromImage(Dat_Data* parent);
};
