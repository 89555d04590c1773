// DICOM modules: attribute sets that know which module they are and declare their
// attributes, in a fixed order and not filled, when built. Setters return nothing; a
// value that an attribute refuses is dropped.
#pragma once

#include <tagmodel/DE_AttributeSet.h>

enum E_DE_MODULE_NAME {
  DE_MODULE_PATIENT = 0,
  DE_MODULE_GENERAL_STUDY = 1,
  DE_MODULE_GENERAL_SERIES = 2,
  DE_MODULE_SR_DOCUMENT_SERIES = 3,
  DE_MODULE_GENERAL_EQUIPMENT = 4,
  DE_MODULE_SR_DOCUMENT_GENERAL = 5,
  DE_MODULE_SR_DOCUMENT_CONTENT = 6,
  DE_MODULE_SOP_COMMON = 7,
  DE_MODULE_FRAME_OF_REFERENCE = 8,
  DE_MODULE_IMAGE = 9,
  DE_MODULE_IMAGE_PIXEL = 10,
  DE_MODULE_IMAGE_BOX_PRESENTATION = 11,
  DE_MODULE_VIEW_CODE_SEQUENCE = 12,
};

enum E_DE_PATIENT_SEX { DE_SEX_OTHER = 0, DE_SEX_MALE = 1, DE_SEX_FEMALE = 2 };

enum E_DE_PHOTOMETRIC_INTERPRETATION {
  DE_MONOCHROME1 = 0,
  DE_MONOCHROME2 = 1,
  DE_PALETTE_COLOR = 2,
  DE_RGB = 3,
  DE_YBR_FULL_422 = 4,
};

enum E_DE_POLARITY { DE_POLARITY_NORMAL = 0, DE_POLARITY_REVERSE = 1 };

enum E_DE_MAGNIFICATION_TYPE {
  DE_MAGNIFICATION_REPLICATE = 0,
  DE_MAGNIFICATION_BILINEAR = 1,
  DE_MAGNIFICATION_CUBIC = 2,
  DE_MAGNIFICATION_NONE = 3,
};

enum E_DE_COMPLETION_FLAG { DE_COMPLETION_PARTIAL = 0, DE_COMPLETION_COMPLETE = 1 };
enum E_DE_VERIFICATION_FLAG { DE_UNVERIFIED = 0, DE_VERIFIED = 1 };

// Bits of the flag form of DE_ModuleImage::SetImageType.
enum E_DE_IMAGE_TYPE_FLAG : unsigned int {
  DE_IMAGE_TYPE_ORIGINAL = 0x001,
  DE_IMAGE_TYPE_DERIVED = 0x002,
  DE_IMAGE_TYPE_PRIMARY = 0x004,
  DE_IMAGE_TYPE_SECONDARY = 0x008,
  DE_IMAGE_TYPE_AXIAL = 0x010,
  DE_IMAGE_TYPE_LOCALIZER = 0x020,
  DE_IMAGE_TYPE_MPR = 0x080,
  DE_IMAGE_TYPE_PROJECTION_IMAGE = 0x100,
  DE_IMAGE_TYPE_OTHER = 0x200,
};

class DE_Module : public DE_AttributeSet {
 public:
  ~DE_Module() override;
  DE_Module& operator=(const DE_Module& other) {
    DE_AttributeSet::operator=(other);
    return *this;
  }
  virtual E_DE_MODULE_NAME getName() const = 0;

 protected:
  DE_Module() = default;
  DE_Module(const DE_Module& other) : DE_AttributeSet(other) {}

  // Text of an attribute, null when absent or not filled.
  const char* textOf(DE_Tag tag) const;
  // Adds a text attribute at the end when missing, then sets it.
  void setAdded(DE_Tag tag, const std::string& text);
};

#define DE_MODULE_CLASS_COMMON(Class)                 \
 public:                                              \
  Class();                                            \
  Class(const Class& other) = default;                \
  Class& operator=(const Class& other) = default;     \
  ~Class() override;                                  \
  E_DE_MODULE_NAME getName() const override;

class DE_Patient : public DE_Module {
  DE_MODULE_CLASS_COMMON(DE_Patient)
  void setPatientName(const char* text);
  void setPatientId(const char* text);
  void setPatientBirthDate(const char* text);
  void setPatientBirthDate(unsigned int year, unsigned int month, unsigned int day);
  void setPatientSex(E_DE_PATIENT_SEX sex);
  // Only a non-empty text changes the value.
  void setPatientSex(const char* text);
};

class DE_GeneralStudy : public DE_Module {
  DE_MODULE_CLASS_COMMON(DE_GeneralStudy)
  // A text longer than 65 characters is ignored.
  void setStudyInstanceUID(const char* text);
  void setStudyDate(const char* text);
  void setStudyDate(unsigned int year, unsigned int month, unsigned int day);
  void setStudyTime(const char* text);
  void setReferringPhysicianName(const char* text);
  void setStudyId(const char* text);
  void setStudyDescription(const char* text);
  void setAccessionNumber(const char* text);
  void setPerformingPhysiciansName(const char* text);
  void setNameOfPhysiciansReadingStudy(const char* text);
  void setInstitutionName(const char* text);
  void setProcedureStepStartDate(const char* text);
  void setProcedureStepStartTime(const char* text);
  void setProcedureStepEndDate(const char* text);
  void setProcedureStepEndTime(const char* text);
  void setBodyPartExamined(const char* text);
  void setPatientSize(const char* text);
  void setPatientWeight(const char* text);
  void setAdmissionID(const char* text);
};

class DE_GeneralSeries : public DE_Module {
  DE_MODULE_CLASS_COMMON(DE_GeneralSeries)
  void setModality(const char* text);
  const char* getModality() const;
  void setSeriesInstanceUID(const char uid[65]);
  void setSeriesInstanceUIDStr(const char* text);
  void setSeriesNumber(unsigned long number);
  void setSeriesNumber(const char* text);
  void setFrameOfReference(const char* text);
  void setDescriptor(const char* text);
  const char* getDescriptor() const;
  void setSerieDate(const char* text);
  void setSerieTime(const char* text);
  void setPatientPosition(const char* text);
};

class DE_GeneralEquipment : public DE_Module {
  DE_MODULE_CLASS_COMMON(DE_GeneralEquipment)
  void setManufacturer(const char* text);
  const char* getManufacturer() const;
  void setInstitutionName(const char* text);
  void setInstitutionAddress(const char* text);
};

class DE_SopCommon : public DE_Module {
  DE_MODULE_CLASS_COMMON(DE_SopCommon)
  void setSopClassUid(const char uid[65]);
  void setSopClassUidStr(const char* text);
  void setSopInstanceUid(const char uid[65]);
};

class DE_FrameOfReference : public DE_Module {
  DE_MODULE_CLASS_COMMON(DE_FrameOfReference)
  void setPositionReferenceIndicator(const char* text);
  // The module declares no Frame of Reference UID (General Series carries it): nothing
  // is stored.
  void setFrameOfReferenceUID(const char uid[65]);
};

class DE_ImagePixel : public DE_Module {
  DE_MODULE_CLASS_COMMON(DE_ImagePixel)
  void SetSamplePerPixel(unsigned short value);
  void SetPhotometricInterpretation(E_DE_PHOTOMETRIC_INTERPRETATION value);
  void SetRows(unsigned short value);
  void SetColumns(unsigned short value);
  void SetBitsAllocated(unsigned short value);
  void SetBitsStored(unsigned short value);
  void SetHighBit(unsigned short value);
  void SetPixelRepresentation(unsigned short value);
  void SetPlanarConfiguration(unsigned short value);
  void SetPixelAspectRatio(float first, float second);
  // Pixel Data is removed and added again at the end, of kind 4 or 5.
  void SetPixelData(const void* data, int size);
  void SetPixelDataEncapsulated(const void* data, int size);

 private:
  void setPixels(const void* data, int size, E_DE_ATTRIBUTE_TYPE kind);
};

class DE_ModuleImage : public DE_ImagePixel {
  DE_MODULE_CLASS_COMMON(DE_ModuleImage)
  void SetInstanceNumber(int number);
  void SetInstanceNumber(const char* text);
  void SetContentDate(unsigned int year, unsigned int month, unsigned int day);
  void SetContentDate(const char* text);
  void SetContentTime(const char* text);
  // Flags of E_DE_IMAGE_TYPE_FLAG, then the extra text, joined by backslashes.
  void SetImageType(unsigned int flags, const char* extra);
  void SetImageType(const char* text);
  void SetAcquisitionNumber(int number);
  void SetAcquisitionNumber(const char* text);
  void SetLossyImageCompression(bool lossy);
  // Appends one item referencing the module's SOP class and instance.
  void AddRefImage(const DE_SopCommon& sop);
  void SetPatientOrientation(const char* text);
  void SetWindowWidth(const char* text);
  void SetWindowCenter(const char* text);
  void SetImageLaterality(const char* text);
  void SetPixelSpacing(float row, float column);
  void SetPixelSpacing(const char* text);
  void SetImageOrientation(float rx, float ry, float rz, float cx, float cy, float cz);
  void SetImageOrientation(const char* text);
  void SetImagePosition(float x, float y, float z);
  void SetImagePosition(const char* text);
  void SetSliceThickness(float value);
  void SetSliceThickness(const char* text);
  void SetRescaleIntercept(float value);
  void SetRescaleSlope(float value);
  void SetKVP(int value);
  void SetExposure(int value);
  void SetRepetitionTime(double value);
  void SetEchoTime(double value);
  // Any attribute, added with the kind when missing; kind 0 gets the text, kind 1 the
  // number read from it, other kinds no value.
  void SetAttribute(DE_Tag tag, E_DE_ATTRIBUTE_TYPE type, std::string text);
};

class DE_ImageBoxPresentation : public DE_Module {
  DE_MODULE_CLASS_COMMON(DE_ImageBoxPresentation)
  void SetImageBoxPosition(unsigned short position);
  void SetPolarity(E_DE_POLARITY polarity);
  void SetMagnificationType(E_DE_MAGNIFICATION_TYPE type);
  void SetSmoothingType(const char* text);
  void SetRequestedImageSize(float size);
};

class DE_ViewCodeSequence : public DE_Module {
  DE_MODULE_CLASS_COMMON(DE_ViewCodeSequence)
  // One item with the code value and, for a non-empty modifier, a View Modifier Code
  // Sequence of one item; an earlier value is replaced.
  void setViewCodeSequence(const char* codeValue, const char* modifierCodeValue);
};

// Structured-report document modules -------------------------------------------------------

class DE_SrDocumentSeries : public DE_Module {
  DE_MODULE_CLASS_COMMON(DE_SrDocumentSeries)
  void setSeriesInstanceUID(const char uid[65]);
  void setSeriesNumber(unsigned long number);
  // Copies at most 64 characters and pads with zero bytes to the 65th; a UID that is not
  // filled leaves the buffer untouched.
  void getSeriesInstanceUID(char* uid) const;
};

class DE_SrDocumentGeneral : public DE_Module {
  DE_MODULE_CLASS_COMMON(DE_SrDocumentGeneral)
  void setInstanceNumber(unsigned long number);
  void setCompletionFlag(E_DE_COMPLETION_FLAG flag);
  void setCompletionFlagDescription(const char* text);
  void setVerificationFlag(E_DE_VERIFICATION_FLAG flag);
  void setContentDate(unsigned int year, unsigned int month, unsigned int day);
  void setContentTime(unsigned int hour, unsigned int minute);
  const char* getContentDate() const;
  const char* getContentTime() const;
  void setVerifyingObserverSequence(const DE_Sequence& sequence);
  void setCurrentRequestedProcedureEvidenceSequence(const DE_Sequence& sequence);
  void getCurrentRequestedProcedureEvidenceSequence(const DE_Sequence*& sequence) const;
};

class DE_SrDocumentContent : public DE_Module {
  DE_MODULE_CLASS_COMMON(DE_SrDocumentContent)
  void setConceptNameCodeSequence(const DE_ContainerContentItem& root);
  void getConceptNameCodeSequence(const DE_ContainerContentItem*& root) const;
};

#undef DE_MODULE_CLASS_COMMON
