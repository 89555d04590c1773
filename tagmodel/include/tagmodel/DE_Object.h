// DICOM objects of the entity model: an ordered set of modules, at most one of each
// name, plus private attributes. Callers fill stand-alone modules and copy them in.
#pragma once

#include <vector>

#include <tagmodel/DE_ContentItem.h>
#include <tagmodel/DE_Module.h>

enum E_DE_OBJECT_TYPE {
  DE_OBJECT_BASIC_TEXT_SR = 1,
  DE_OBJECT_IMAGE = 2,
  DE_OBJECT_IMAGE_BOX_PIXEL_PRESENTATION = 3,
  DE_OBJECT_MAMMOGRAPHY_CAD_SR = 4,
};

class DE_Object {
 public:
  virtual ~DE_Object();
  virtual E_DE_OBJECT_TYPE getType() const = 0;

  unsigned int getNumberOfModules() const { return static_cast<unsigned int>(m_modules.size()); }
  const DE_Module* getModuleByIndex(unsigned int index) const;
  // Replaces the attributes of the module of the same name; 5 when there is none.
  E_DE_ERROR_CODE setModule(const DE_Module& module);
  // Clears every attribute value; modules and attributes stay.
  void clear();

  const DE_AttributeList& getPrivateKeys() const { return m_privateKeys; }
  void setPrivateKeys(const DE_AttributeList& keys) { m_privateKeys = keys; }
  E_DE_ERROR_CODE addPrivateKey(const DE_Attribute& attribute) { return m_privateKeys.addAttribute(attribute); }

 protected:
  DE_Object() = default;
  // Copies own their modules.
  DE_Object(const DE_Object& other);
  DE_Object& operator=(const DE_Object& other);

  void addModule(E_DE_MODULE_NAME name);
  DE_Module* findModule(E_DE_MODULE_NAME name) const;

 private:
  std::vector<DE_Module*> m_modules;
  DE_AttributeList m_privateKeys;
};

class DE_ClassicObject : public DE_Object {
 public:
  ~DE_ClassicObject() override;
  void setPatientModule(const DE_Patient& module) { setModule(module); }
  void setGeneralStudyModule(const DE_GeneralStudy& module) { setModule(module); }

 protected:
  DE_ClassicObject();
  DE_ClassicObject(const DE_ClassicObject&) = default;
  DE_ClassicObject& operator=(const DE_ClassicObject&) = default;
};

class DE_Image : public DE_ClassicObject {
 public:
  DE_Image();
  DE_Image(const DE_Image&) = default;
  DE_Image& operator=(const DE_Image&) = default;
  ~DE_Image() override;
  E_DE_OBJECT_TYPE getType() const override { return DE_OBJECT_IMAGE; }

  void setGeneralSeriesModule(const DE_GeneralSeries& module) { setModule(module); }
  void setImageModule(const DE_ModuleImage& module) { setModule(module); }
  void setSopCommonModule(const DE_SopCommon& module) { setModule(module); }
  // Only takes effect on an object that has a View Code Sequence module.
  void setViewCodeSequenceModule(const DE_ViewCodeSequence& module) { setModule(module); }
};

class DE_ImageBoxPixelPresentation : public DE_Object {
 public:
  DE_ImageBoxPixelPresentation();
  DE_ImageBoxPixelPresentation(const DE_ImageBoxPixelPresentation&) = default;
  DE_ImageBoxPixelPresentation& operator=(const DE_ImageBoxPixelPresentation&) = default;
  ~DE_ImageBoxPixelPresentation() override;
  E_DE_OBJECT_TYPE getType() const override { return DE_OBJECT_IMAGE_BOX_PIXEL_PRESENTATION; }

  void setImageBoxPresentationModule(const DE_ImageBoxPresentation& module) { setModule(module); }
  void setPixelModule(const DE_ImagePixel& module) { setModule(module); }
};

class DE_BasicTextSr : public DE_ClassicObject {
 public:
  DE_BasicTextSr();
  DE_BasicTextSr(const DE_BasicTextSr&) = default;
  DE_BasicTextSr& operator=(const DE_BasicTextSr&) = default;
  ~DE_BasicTextSr() override;
  E_DE_OBJECT_TYPE getType() const override { return DE_OBJECT_BASIC_TEXT_SR; }

  void setGeneralEquipementModule(const DE_GeneralEquipment& module) { setModule(module); }
  void setGeneralSeriesModule(const DE_GeneralSeries& module) { setModule(module); }
  void setSopCommonModule(const DE_SopCommon& module) { setModule(module); }
  void setSrDocumentContentModule(const DE_SrDocumentContent& module) { setModule(module); }
  void setSrDocumentGeneralModule(const DE_SrDocumentGeneral& module) { setModule(module); }
  void setSrDocumentSeriesModule(const DE_SrDocumentSeries& module) { setModule(module); }

  // Copy the object's module of that kind into the caller's; a null pointer does nothing.
  void getSrDocumentSeriesModule(DE_SrDocumentSeries* module) const;
  void getSrDocumentGeneralModule(DE_SrDocumentGeneral* module) const;
  void getSrDocumentContentModule(DE_SrDocumentContent* module) const;
  void getGeneralEquipement(DE_GeneralEquipment* module) const;
  void getGeneralSeries(DE_GeneralSeries* module) const;

 private:
  void copyOut(E_DE_MODULE_NAME name, DE_Module* module) const;
};

class DE_MammographyCadSr : public DE_BasicTextSr {
 public:
  DE_MammographyCadSr() = default;
  DE_MammographyCadSr(const DE_MammographyCadSr&) = default;
  DE_MammographyCadSr& operator=(const DE_MammographyCadSr&) = default;
  ~DE_MammographyCadSr() override;
  E_DE_OBJECT_TYPE getType() const override { return DE_OBJECT_MAMMOGRAPHY_CAD_SR; }

  // Children of the root's "111028" (Image Library) child.
  unsigned int getNumberOfImageInLibrary() const;
  const DE_ContentItem* getImageInLibraryByIndex(unsigned int index) const;
  // Children of the root's "111017" (CAD Processing and Findings Summary) child.
  unsigned int getNumberOfCad() const;
  const DE_ContentItem* getCadByIndex(unsigned int index) const;

 protected:
  const DE_ContentItem* getContentItemByCodeValue(const char* code) const;
};
