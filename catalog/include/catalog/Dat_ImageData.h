// The DICOM image leaf of the data tree: owns an image of the image library, answers its
// values to the workspaces and fills the DICOM modules of images derived from it.
#pragma once
#include <catalog/Dat_ObjectData.h>
#include <rastercore/TI_SlicePhysicalData.h>
#include <tagmodel/DE_Attribute.h>
#include <tagmodel/DE_Module.h>

#include <cstdint>
#include <atomic>
#include <string>

class CDICOMImage;

class Dat_ImageData : public Dat_ObjectData {
 public:
  explicit Dat_ImageData(Dat_Data* parent);
  ~Dat_ImageData() override;

  std::string GetMenuTitle() override { return {}; }
  bool IsLoaded() override;
  void LoadQueued() override;
  CDICOMImage* GetDicomImage();
  unsigned char* GetPixelData(int frame);
  void ReleasePixelData(int frame);
  float GetWindowCenter();
  float GetWindowWidth();
  float GetRescaleSlope();
  float GetRescaleIntercept();
  int GetMinPixelValue() const;
  int GetMaxPixelValue() const;
  std::string GetDicomImageValue(E_DE_ATTRIBUTE_NAME tag, unsigned long position) const;

  float GetWidth() const { return m_width; }
  float GetHeight() const { return m_height; }
  unsigned int GetuNumberOfFrames() const { return m_numberOfFrames; }
  std::string GetFrameOfRefUID() const { return m_frameOfReferenceUID; }
  std::string GetImagePosition() const { return m_imagePosition; }
  std::string GetImageOrientation() const { return m_imageOrientation; }
  TI_SlicePhysicalData* GetSlice() { return &m_slice; }

  virtual void InitializeDEModule(DE_GeneralSeries& module, bool derived);
  virtual void InitializeDEModule(DE_GeneralStudy& module);
  virtual void InitializeDEModule(DE_Patient& module);
  virtual void InitializeDEModule(DE_ModuleImage& module);
  virtual void InitializeSOPCommonModule(DE_SopCommon& module, const char sopClassUid[65]);

 protected:
  // Reads the file at GetFilePath; an http or https address of the image server is
  // fetched first through the loader component.
  bool Load() override;
  void AddOptionalValue(E_DE_ATTRIBUTE_NAME tag, DE_ModuleImage& module);

  CDICOMImage* m_image;
  bool m_ownsImage = true;
  std::atomic<bool> m_loaded{false};       // set by Load once the image is complete
  std::atomic<bool> m_loadStarted{false};  // set when a load is queued: from then on m_loaded alone answers IsLoaded
  float m_width = 0;
  float m_height = 0;
  uint32_t m_numberOfFrames = 0;
  std::string m_frameOfReferenceUID;
  std::string m_imagePosition;
  std::string m_imageOrientation;
  TI_SlicePhysicalData m_slice;

 private:
  static bool IsServerAddress(const std::string& path);
  bool FetchServerCopy(const std::string& address, std::string& copy);

  std::string m_localCopy;  // the fetched copy of a server image, removed with the object
};
