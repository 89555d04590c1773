/*
 * Implements the DICOM modules, each a set of related attributes such as patient, study, series,
 * pixel data or structured report content. A constructor registers the attributes its module
 * starts with, giving each a type, and the setters later turn dates, numbers, enums and flags into
 * the stored form and pass it to setAttributeValue. Some optional attributes are left out of the
 * constructors and appear only when their setter is called, mostly through setAdded. The setters
 * return nothing, so callers get no error code from them. Text getters go through textOf, which
 * gives null when the read fails.
 */
#include <tagmodel/DE_Module.h>

#include <cstring>

#include <tagmodel/DE_ContentItem.h>

DE_Module::~DE_Module() = default;

// Folds every read error into null, so a getter built on this does not show whether the attribute
// is absent or merely has no value yet.
const char* DE_Module::textOf(DE_Tag tag) const {
  const char* text = nullptr;
  return getAttributeValue(tag, text) == DE_OK ? text : nullptr;
}

// Registers the attribute on first use and then writes the value. On later calls the add has no
// effect and only the value changes, so the setters built on this can be called repeatedly.
void DE_Module::setAdded(DE_Tag tag, const std::string& text) {
  DE_AttributeSet::addAttribute(tag, DE_TYPE_STRING);  // refused when present
  setAttributeValue(tag, text.c_str());
}

#define DE_MODULE_BASICS(Class, Name) \
  Class::~Class() = default;          \
  E_DE_MODULE_NAME Class::getName() const { return Name; }

// Each line supplies the destructor and the getName() of one module class, pairing the class with
// its E_DE_MODULE_NAME value. A new module class that declares these two members needs its own
// line here.
DE_MODULE_BASICS(DE_Patient, DE_MODULE_PATIENT)
DE_MODULE_BASICS(DE_GeneralStudy, DE_MODULE_GENERAL_STUDY)
DE_MODULE_BASICS(DE_GeneralSeries, DE_MODULE_GENERAL_SERIES)
DE_MODULE_BASICS(DE_GeneralEquipment, DE_MODULE_GENERAL_EQUIPMENT)
DE_MODULE_BASICS(DE_SopCommon, DE_MODULE_SOP_COMMON)
DE_MODULE_BASICS(DE_FrameOfReference, DE_MODULE_FRAME_OF_REFERENCE)
DE_MODULE_BASICS(DE_ImagePixel, DE_MODULE_IMAGE_PIXEL)
DE_MODULE_BASICS(DE_ModuleImage, DE_MODULE_IMAGE)
DE_MODULE_BASICS(DE_ImageBoxPresentation, DE_MODULE_IMAGE_BOX_PRESENTATION)
DE_MODULE_BASICS(DE_ViewCodeSequence, DE_MODULE_VIEW_CODE_SEQUENCE)
DE_MODULE_BASICS(DE_SrDocumentSeries, DE_MODULE_SR_DOCUMENT_SERIES)
DE_MODULE_BASICS(DE_SrDocumentGeneral, DE_MODULE_SR_DOCUMENT_GENERAL)
DE_MODULE_BASICS(DE_SrDocumentContent, DE_MODULE_SR_DOCUMENT_CONTENT)

// Patient ---------------------------------------------------------------------------------

DE_Patient::DE_Patient() {
  // Registers the tags without values; the type given here has to suit the setAttributeValue
  // overload used by the matching setter.
  for (E_DE_ATTRIBUTE_NAME t : {DE_PatientName, DE_PatientId, DE_PatientBirthDate, DE_PatientSex})
    addAttribute(t, DE_TYPE_STRING);
}

void DE_Patient::setPatientName(const char* text) { setAttributeValue(DE_PatientName, text); }
void DE_Patient::setPatientId(const char* text) { setAttributeValue(DE_PatientId, text); }
void DE_Patient::setPatientBirthDate(const char* text) { setAttributeValue(DE_PatientBirthDate, text); }
void DE_Patient::setPatientBirthDate(unsigned int year, unsigned int month, unsigned int day) {
  setAttributeValue(DE_PatientBirthDate, dateToString(year, month, day).c_str());
}
// Stores the one-letter DICOM codes. A value other than male or female becomes "O".
void DE_Patient::setPatientSex(E_DE_PATIENT_SEX sex) {
  setAttributeValue(DE_PatientSex, sex == DE_SEX_MALE ? "M" : sex == DE_SEX_FEMALE ? "F" : "O");
}
// Null or empty text leaves the sex set earlier in place, unlike the other text setters of this
// class, which pass their argument straight on. The text is not checked against the codes used by
// the enum overload.
void DE_Patient::setPatientSex(const char* text) {
  if (text && *text) setAttributeValue(DE_PatientSex, text);
}

// General Study -------------------------------------------------------------------------------

DE_GeneralStudy::DE_GeneralStudy() {
  for (E_DE_ATTRIBUTE_NAME t :
       {DE_StudyInstanceUid, DE_StudyDate, DE_StudyTime, DE_ReferringPhysicianName, DE_StudyId,
        DE_AccessionNumber, DE_StudyDescription, DE_PerformingPhysicianName, DE_NameOfPhysiciansReadingStudy,
        DE_InstitutionName, DE_ProcedureStepStartDate, DE_ProcedureStepStartTime, DE_ProcedureStepEndDate,
        DE_ProcedureStepEndTime, DE_BodyPartExamined, DE_PatientSize, DE_PatientWeight, DE_AdmissionId})
    addAttribute(t, DE_TYPE_STRING);
}

void DE_GeneralStudy::setStudyInstanceUID(const char* text) {
  // The null test has to come first because strlen needs a real string; null skips the length
  // check and goes on to setAttributeValue.
  if (text && std::strlen(text) > 65) return;
  setAttributeValue(DE_StudyInstanceUid, text);
}
void DE_GeneralStudy::setStudyDate(const char* text) { setAttributeValue(DE_StudyDate, text); }
void DE_GeneralStudy::setStudyDate(unsigned int year, unsigned int month, unsigned int day) {
  setAttributeValue(DE_StudyDate, dateToString(year, month, day).c_str());
}
void DE_GeneralStudy::setStudyTime(const char* text) { setAttributeValue(DE_StudyTime, text); }
void DE_GeneralStudy::setReferringPhysicianName(const char* text) { setAttributeValue(DE_ReferringPhysicianName, text); }
void DE_GeneralStudy::setStudyId(const char* text) { setAttributeValue(DE_StudyId, text); }
void DE_GeneralStudy::setStudyDescription(const char* text) { setAttributeValue(DE_StudyDescription, text); }
void DE_GeneralStudy::setAccessionNumber(const char* text) { setAttributeValue(DE_AccessionNumber, text); }
void DE_GeneralStudy::setPerformingPhysiciansName(const char* text) { setAttributeValue(DE_PerformingPhysicianName, text); }
void DE_GeneralStudy::setNameOfPhysiciansReadingStudy(const char* text) {
  setAttributeValue(DE_NameOfPhysiciansReadingStudy, text);
}
// DE_GeneralEquipment registers this same tag as well. The two modules hold separate values, so
// setting the name here does not change it there.
void DE_GeneralStudy::setInstitutionName(const char* text) { setAttributeValue(DE_InstitutionName, text); }
void DE_GeneralStudy::setProcedureStepStartDate(const char* text) { setAttributeValue(DE_ProcedureStepStartDate, text); }
void DE_GeneralStudy::setProcedureStepStartTime(const char* text) { setAttributeValue(DE_ProcedureStepStartTime, text); }
void DE_GeneralStudy::setProcedureStepEndDate(const char* text) { setAttributeValue(DE_ProcedureStepEndDate, text); }
void DE_GeneralStudy::setProcedureStepEndTime(const char* text) { setAttributeValue(DE_ProcedureStepEndTime, text); }
void DE_GeneralStudy::setBodyPartExamined(const char* text) { setAttributeValue(DE_BodyPartExamined, text); }
void DE_GeneralStudy::setPatientSize(const char* text) { setAttributeValue(DE_PatientSize, text); }
void DE_GeneralStudy::setPatientWeight(const char* text) { setAttributeValue(DE_PatientWeight, text); }
void DE_GeneralStudy::setAdmissionID(const char* text) { setAttributeValue(DE_AdmissionId, text); }

// General Series ---------------------------------------------------------------------------------

DE_GeneralSeries::DE_GeneralSeries() {
  // The frame of reference UID is registered in this module, and setFrameOfReference writes it
  // here.
  for (E_DE_ATTRIBUTE_NAME t : {DE_Modality, DE_SeriesInstanceUid, DE_SeriesNumber, DE_FrameOfReferenceUid,
                                DE_SeriesDescription, DE_SeriesDate, DE_SeriesTime, DE_PatientPosition})
    addAttribute(t, DE_TYPE_STRING);
}

void DE_GeneralSeries::setModality(const char* text) { setAttributeValue(DE_Modality, text); }
const char* DE_GeneralSeries::getModality() const { return textOf(DE_Modality); }
// An array parameter is really a plain pointer, so the 65 is not enforced by the language. The
// argument is handled just like the one of setSeriesInstanceUIDStr and has to be a null-terminated
// string.
void DE_GeneralSeries::setSeriesInstanceUID(const char uid[65]) { setAttributeValue(DE_SeriesInstanceUid, uid); }
void DE_GeneralSeries::setSeriesInstanceUIDStr(const char* text) { setAttributeValue(DE_SeriesInstanceUid, text); }
void DE_GeneralSeries::setSeriesNumber(unsigned long number) {
  setAttributeValue(DE_SeriesNumber, intToString(static_cast<long>(number)).c_str());
}
void DE_GeneralSeries::setSeriesNumber(const char* text) { setAttributeValue(DE_SeriesNumber, text); }
void DE_GeneralSeries::setFrameOfReference(const char* text) { setAttributeValue(DE_FrameOfReferenceUid, text); }
void DE_GeneralSeries::setDescriptor(const char* text) { setAttributeValue(DE_SeriesDescription, text); }
const char* DE_GeneralSeries::getDescriptor() const { return textOf(DE_SeriesDescription); }
void DE_GeneralSeries::setSerieDate(const char* text) { setAttributeValue(DE_SeriesDate, text); }
void DE_GeneralSeries::setSerieTime(const char* text) { setAttributeValue(DE_SeriesTime, text); }
void DE_GeneralSeries::setPatientPosition(const char* text) { setAttributeValue(DE_PatientPosition, text); }

// General Equipment, SOP Common, Frame of Reference ----------------------------------------------

DE_GeneralEquipment::DE_GeneralEquipment() {
  for (E_DE_ATTRIBUTE_NAME t : {DE_Manufacturer, DE_InstitutionName, DE_InstitutionAddress})
    addAttribute(t, DE_TYPE_STRING);
}
void DE_GeneralEquipment::setManufacturer(const char* text) { setAttributeValue(DE_Manufacturer, text); }
const char* DE_GeneralEquipment::getManufacturer() const { return textOf(DE_Manufacturer); }
void DE_GeneralEquipment::setInstitutionName(const char* text) { setAttributeValue(DE_InstitutionName, text); }
void DE_GeneralEquipment::setInstitutionAddress(const char* text) { setAttributeValue(DE_InstitutionAddress, text); }

DE_SopCommon::DE_SopCommon() {
  addAttribute(DE_SopClassUid, DE_TYPE_STRING);
  addAttribute(DE_SopInstanceUid, DE_TYPE_STRING);
}
// Does the same as setSopClassUidStr; the bound in the parameter documents a UID buffer of 64
// characters plus terminator and is not checked.
void DE_SopCommon::setSopClassUid(const char uid[65]) { setAttributeValue(DE_SopClassUid, uid); }
void DE_SopCommon::setSopClassUidStr(const char* text) { setAttributeValue(DE_SopClassUid, text); }
void DE_SopCommon::setSopInstanceUid(const char uid[65]) { setAttributeValue(DE_SopInstanceUid, uid); }

DE_FrameOfReference::DE_FrameOfReference() { addAttribute(DE_PositionReferenceIndicator, DE_TYPE_STRING); }
void DE_FrameOfReference::setPositionReferenceIndicator(const char* text) {
  setAttributeValue(DE_PositionReferenceIndicator, text);
}
void DE_FrameOfReference::setFrameOfReferenceUID([[maybe_unused]] const char uid[65]) {}

// Image Pixel ------------------------------------------------------------------------------------

DE_ImagePixel::DE_ImagePixel() {
  // The image description is registered up front, with the numeric fields as unsigned shorts.
  // Planar configuration, pixel aspect ratio and the pixel data itself are absent until their
  // setters run.
  addAttribute(DE_SamplesPerPixel, DE_TYPE_USHORT);
  addAttribute(DE_PhotometricInterpretation, DE_TYPE_STRING);
  for (E_DE_ATTRIBUTE_NAME t :
       {DE_Rows, DE_Columns, DE_BitsAllocated, DE_BitsStored, DE_HighBit, DE_PixelRepresentation})
    addAttribute(t, DE_TYPE_USHORT);
}

void DE_ImagePixel::SetSamplePerPixel(unsigned short value) { setAttributeValue(DE_SamplesPerPixel, value); }
void DE_ImagePixel::SetPhotometricInterpretation(E_DE_PHOTOMETRIC_INTERPRETATION value) {
  // Indexed by the enum's numeric value, so the order must follow the enum. A value outside 0 to 4
  // stores an empty string and does not read past the table.
  static const char* const texts[] = {"MONOCHROME1", "MONOCHROME2", "PALETTE COLOR", "RGB", "YBR_FULL_422"};
  const int i = static_cast<int>(value);
  setAttributeValue(DE_PhotometricInterpretation, i >= 0 && i <= 4 ? texts[i] : "");
}
void DE_ImagePixel::SetRows(unsigned short value) { setAttributeValue(DE_Rows, value); }
void DE_ImagePixel::SetColumns(unsigned short value) { setAttributeValue(DE_Columns, value); }
void DE_ImagePixel::SetBitsAllocated(unsigned short value) { setAttributeValue(DE_BitsAllocated, value); }
void DE_ImagePixel::SetBitsStored(unsigned short value) { setAttributeValue(DE_BitsStored, value); }
void DE_ImagePixel::SetHighBit(unsigned short value) { setAttributeValue(DE_HighBit, value); }
void DE_ImagePixel::SetPixelRepresentation(unsigned short value) { setAttributeValue(DE_PixelRepresentation, value); }

void DE_ImagePixel::SetPlanarConfiguration(unsigned short value) {
  // Added on demand because DICOM calls for planar configuration only when a pixel has more than
  // one sample; a monochrome image should not carry it.
  addAttribute(DE_PlanarConfiguration, DE_TYPE_USHORT);
  setAttributeValue(DE_PlanarConfiguration, value);
}

void DE_ImagePixel::SetPixelAspectRatio(float first, float second) {
  // The backslash is DICOM's separator between the values of one attribute; in the source it is
  // written twice as an escape but is a single character in the stored text.
  setAdded(DE_PixelAspectRatio, floatToString(first) + "\\" + floatToString(second));
}

// Shared by the native and the encapsulated setter, which differ only in the attribute type they
// pass.
void DE_ImagePixel::setPixels(const void* data, int size, E_DE_ATTRIBUTE_TYPE kind) {
  // The old attribute is removed first because its type is fixed when it is added. Without this,
  // switching from native to encapsulated data would keep the earlier type. The last call
  // therefore decides both type and content.
  removeAttribute(DE_PixelData);
  addAttribute(DE_PixelData, kind);
  setAttributeValue(DE_PixelData, data, size);
}

void DE_ImagePixel::SetPixelData(const void* data, int size) { setPixels(data, size, DE_TYPE_DATA_STREAM); }
void DE_ImagePixel::SetPixelDataEncapsulated(const void* data, int size) {
  setPixels(data, size, DE_TYPE_PIXEL_STREAM_ENCAPSULATED);
}

// Image --------------------------------------------------------------------------------------------

DE_ModuleImage::DE_ModuleImage() {
  // Only the attributes listed in this constructor exist from the start. Geometry, windowing,
  // rescale and acquisition values such as pixel spacing or echo time are added by their setters,
  // so an image that never sets them does not contain them.
  for (E_DE_ATTRIBUTE_NAME t : {DE_InstanceNumber, DE_ContentDate, DE_ContentTime, DE_ImageType})
    addAttribute(t, DE_TYPE_STRING);
  addAttribute(DE_ReferencedImageSequence, DE_TYPE_SEQUENCE);
  addAttribute(DE_LossyImageCompression, DE_TYPE_STRING);
  addAttribute(DE_AcquisitionNumber, DE_TYPE_STRING);
}

void DE_ModuleImage::SetInstanceNumber(int number) { setAttributeValue(DE_InstanceNumber, intToString(number).c_str()); }
void DE_ModuleImage::SetInstanceNumber(const char* text) { setAttributeValue(DE_InstanceNumber, text); }
void DE_ModuleImage::SetContentDate(unsigned int year, unsigned int month, unsigned int day) {
  setAttributeValue(DE_ContentDate, dateToString(year, month, day).c_str());
}
void DE_ModuleImage::SetContentDate(const char* text) { setAttributeValue(DE_ContentDate, text); }
void DE_ModuleImage::SetContentTime(const char* text) { setAttributeValue(DE_ContentTime, text); }

// Builds the multi-valued image type from bit flags plus an optional extra word. For the derived,
// secondary and axial flags with extra "X" the result is "DERIVED\SECONDARY\AXIAL\X".
void DE_ModuleImage::SetImageType(unsigned int flags, const char* extra) {
  static const struct {
    unsigned int bit;
    const char* text;
  } words[] = {{DE_IMAGE_TYPE_ORIGINAL, "ORIGINAL"},   {DE_IMAGE_TYPE_DERIVED, "DERIVED"},
               {DE_IMAGE_TYPE_PRIMARY, "PRIMARY"},     {DE_IMAGE_TYPE_SECONDARY, "SECONDARY"},
               {DE_IMAGE_TYPE_AXIAL, "AXIAL"},         {DE_IMAGE_TYPE_LOCALIZER, "LOCALIZER"},
               {DE_IMAGE_TYPE_MPR, "MPR"},             {DE_IMAGE_TYPE_PROJECTION_IMAGE, "PROJECTION IMAGE"},
               {DE_IMAGE_TYPE_OTHER, "OTHER"}};
  std::string text;
  // The words come out in table order whatever way the flags were combined. That order matters, as
  // DICOM expects original or derived first and primary or secondary second, so new entries must
  // not be put ahead of these.
  for (const auto& w : words)
    if (flags & w.bit) text += std::string(w.text) + "\\";
  if (extra) text += std::string(extra) + "\\";
  // Each word was appended with a trailing backslash, so the last one is cut off. The empty check
  // covers the case of no flags and a null extra, where pop_back would be undefined.
  if (!text.empty()) text.pop_back();
  setAttributeValue(DE_ImageType, text.c_str());
}

void DE_ModuleImage::SetImageType(const char* text) { setAttributeValue(DE_ImageType, text); }
void DE_ModuleImage::SetAcquisitionNumber(int number) {
  setAttributeValue(DE_AcquisitionNumber, intToString(number).c_str());
}
void DE_ModuleImage::SetAcquisitionNumber(const char* text) { setAttributeValue(DE_AcquisitionNumber, text); }
void DE_ModuleImage::SetLossyImageCompression(bool lossy) {
  // DICOM uses the two-character codes "01" for an image that has undergone lossy compression and
  // "00" for one that has not.
  setAttributeValue(DE_LossyImageCompression, lossy ? "01" : "00");
}

// Appends one reference to the images already listed. The sequence is read, copied, extended and
// written back, so three calls on a new module leave three items.
void DE_ModuleImage::AddRefImage(const DE_SopCommon& sop) {
  const DE_Sequence* present = nullptr;
  const E_DE_ERROR_CODE read = getAttributeValue(DE_ReferencedImageSequence, present);
  // DE_ERR_NOT_FILLED is the normal state before the first reference and leads to a new sequence.
  // Other errors end the call with nothing changed.
  if (read != DE_OK && read != DE_ERR_NOT_FILLED) return;
  DE_Sequence sequence;
  if (read == DE_OK && present) sequence = *present;
  DE_AttributeList item;
  const char* text = nullptr;
  // The UIDs change tags on the way: the SOP common module's own class and instance UIDs are
  // stored as referenced UIDs. A UID that cannot be read is left out, but the item is still
  // appended.
  if (sop.getAttributeValue(DE_SopClassUid, text) == DE_OK) item.addAttribute(DE_ReferencedSopClassUid, text);
  if (sop.getAttributeValue(DE_SopInstanceUid, text) == DE_OK)
    item.addAttribute(DE_ReferencedSopInstanceUid, text);
  sequence.addAttributeList(item);
  setAttributeValue(DE_ReferencedImageSequence, sequence);
}

// setAdded takes a std::string, which must not be constructed from a null pointer, so null is
// turned into empty text here and in the similar setters below. Such a call still adds the
// attribute, with an empty value.
void DE_ModuleImage::SetPatientOrientation(const char* text) { setAdded(DE_PatientOrientation, text ? text : ""); }
void DE_ModuleImage::SetWindowWidth(const char* text) { setAdded(DE_WindowWidth, text ? text : ""); }
void DE_ModuleImage::SetWindowCenter(const char* text) { setAdded(DE_WindowCenter, text ? text : ""); }
void DE_ModuleImage::SetImageLaterality(const char* text) { setAdded(DE_ImageLaterality, text ? text : ""); }

// The order is fixed by DICOM: the spacing between rows comes first, then the spacing between
// columns. Swapping the arguments distorts measurements whenever the pixels are not square.
void DE_ModuleImage::SetPixelSpacing(float row, float column) {
  setAdded(DE_PixelSpacing, floatToString(row) + "\\" + floatToString(column));
}
void DE_ModuleImage::SetPixelSpacing(const char* text) { setAdded(DE_PixelSpacing, text ? text : ""); }

// Takes the direction cosines of the image row first and then those of the image column, which is
// the order DICOM prescribes.
void DE_ModuleImage::SetImageOrientation(float rx, float ry, float rz, float cx, float cy, float cz) {
  std::string text;
  // The separator goes in front of each value except the first, when text is still empty, so six
  // values are joined by five backslashes with none at the end.
  for (float v : {rx, ry, rz, cx, cy, cz}) text.append(text.empty() ? "" : "\\").append(floatToString(v));
  setAdded(DE_ImageOrientationPatient, text);
}
void DE_ModuleImage::SetImageOrientation(const char* text) { setAdded(DE_ImageOrientationPatient, text ? text : ""); }

// Writes the patient coordinates of the image's first pixel as x, y and z in one three-valued
// attribute.
void DE_ModuleImage::SetImagePosition(float x, float y, float z) {
  setAdded(DE_ImagePositionPatient, floatToString(x) + "\\" + floatToString(y) + "\\" + floatToString(z));
}
void DE_ModuleImage::SetImagePosition(const char* text) { setAdded(DE_ImagePositionPatient, text ? text : ""); }
void DE_ModuleImage::SetSliceThickness(float value) { setAdded(DE_SliceThickness, floatToString(value)); }
void DE_ModuleImage::SetSliceThickness(const char* text) { setAdded(DE_SliceThickness, text ? text : ""); }
void DE_ModuleImage::SetRescaleIntercept(float value) { setAdded(DE_RescaleIntercept, floatToString(value)); }
void DE_ModuleImage::SetRescaleSlope(float value) { setAdded(DE_RescaleSlope, floatToString(value)); }
void DE_ModuleImage::SetKVP(int value) { setAdded(DE_Kvp, intToString(value)); }
void DE_ModuleImage::SetExposure(int value) { setAdded(DE_Exposure, intToString(value)); }
void DE_ModuleImage::SetRepetitionTime(double value) { setAdded(DE_RepetitionTime, doubleToString(value)); }
void DE_ModuleImage::SetEchoTime(double value) { setAdded(DE_EchoTime, doubleToString(value)); }

// Lets a caller add an attribute that has no setter of its own. The caller picks the type, whereas
// setAdded works with strings only. The text is taken by value so that it can be moved onward.
void DE_ModuleImage::SetAttribute(DE_Tag tag, E_DE_ATTRIBUTE_TYPE type, std::string text) {
  addAttribute(tag, type, std::move(text));
}

// Image Box Presentation -------------------------------------------------------------------------

DE_ImageBoxPresentation::DE_ImageBoxPresentation() {
  // The position is the one numeric attribute of this module; the requested image size is a float
  // in the setter but is stored as text.
  addAttribute(DE_ImageBoxPosition, DE_TYPE_USHORT);
  for (E_DE_ATTRIBUTE_NAME t : {DE_Polarity, DE_MagnificationType, DE_SmoothingType, DE_ConfigurationInformation,
                                DE_RequestedImageSize, DE_RequestedDecimateCropBehavior})
    addAttribute(t, DE_TYPE_STRING);
}

void DE_ImageBoxPresentation::SetImageBoxPosition(unsigned short position) {
  setAttributeValue(DE_ImageBoxPosition, position);
}
void DE_ImageBoxPresentation::SetPolarity(E_DE_POLARITY polarity) {
  // A value other than DE_POLARITY_REVERSE is written as "NORMAL".
  setAttributeValue(DE_Polarity, polarity == DE_POLARITY_REVERSE ? "REVERSE" : "NORMAL");
}
void DE_ImageBoxPresentation::SetMagnificationType(E_DE_MAGNIFICATION_TYPE type) {
  // Tests the three interpolating choices in turn; whatever matches none of them is stored as
  // "NONE".
  const char* text = type == DE_MAGNIFICATION_REPLICATE  ? "REPLICATE"
                     : type == DE_MAGNIFICATION_BILINEAR ? "BILINEAR"
                     : type == DE_MAGNIFICATION_CUBIC    ? "CUBIC"
                                                         : "NONE";
  setAttributeValue(DE_MagnificationType, text);
}
void DE_ImageBoxPresentation::SetSmoothingType(const char* text) { setAttributeValue(DE_SmoothingType, text); }
void DE_ImageBoxPresentation::SetRequestedImageSize(float size) {
  setAttributeValue(DE_RequestedImageSize, floatToString(size).c_str());
}

// View Code Sequence -------------------------------------------------------------------------------

DE_ViewCodeSequence::DE_ViewCodeSequence() { addAttribute(DE_ViewCodeSequenceTag, DE_TYPE_SEQUENCE); }

// Stores a fresh sequence with a single item for the view, built from the inside out: the modifier
// goes into its own sequence, that into the item, and the item into the outer sequence. Unlike
// AddRefImage, it does not carry over items from an earlier call.
void DE_ViewCodeSequence::setViewCodeSequence(const char* codeValue, const char* modifierCodeValue) {
  E_DE_ATTRIBUTE_TYPE kind;
  // Nothing is written unless the tag is still registered as a sequence. The test on the return
  // code comes first, because kind has no initial value to compare when the lookup fails.
  if (getAttributeType(DE_ViewCodeSequenceTag, &kind) != DE_OK || kind != DE_TYPE_SEQUENCE) return;
  DE_AttributeList item;
  item.addAttribute(DE_CodeValue, codeValue);
  // Null and empty both mean that the view has no modifier; the nested sequence is then left out
  // instead of being stored with an empty code.
  if (modifierCodeValue && *modifierCodeValue) {
    DE_AttributeList modifier;
    modifier.addAttribute(DE_CodeValue, modifierCodeValue);
    DE_Sequence modifiers;
    modifiers.addAttributeList(modifier);
    item.addAttribute(DE_ViewModifierCodeSequence, modifiers);
  }
  DE_Sequence sequence;
  sequence.addAttributeList(item);
  setAttributeValue(DE_ViewCodeSequenceTag, sequence);
}

// SR Document Series -------------------------------------------------------------------------------

DE_SrDocumentSeries::DE_SrDocumentSeries() {
  for (E_DE_ATTRIBUTE_NAME t : {DE_Modality, DE_SeriesInstanceUid, DE_SeriesNumber})
    addAttribute(t, DE_TYPE_STRING);
  // Structured report series have the fixed modality "SR", so it is filled in at construction and
  // callers need not set it.
  setAttributeValue(DE_Modality, "SR");
}

void DE_SrDocumentSeries::setSeriesInstanceUID(const char uid[65]) { setAttributeValue(DE_SeriesInstanceUid, uid); }
void DE_SrDocumentSeries::setSeriesNumber(unsigned long number) {
  setAttributeValue(DE_SeriesNumber, intToString(static_cast<long>(number)).c_str());
}

// The caller must supply at least 65 bytes, since that many are always written on success. If uid
// is null or no UID can be read, the buffer is left as it was, so initialise it beforehand to
// recognise that case.
void DE_SrDocumentSeries::getSeriesInstanceUID(char* uid) const {
  if (!uid) return;
  const char* text = textOf(DE_SeriesInstanceUid);
  if (!text) return;
  // Clearing all 65 bytes guarantees a terminator: strncpy copies at most 64 characters and adds
  // no zero when the text has 64 or more, so byte 64 has to be zero already.
  std::memset(uid, 0, 65);
  std::strncpy(uid, text, 64);
}

// SR Document General ---------------------------------------------------------------------------------

DE_SrDocumentGeneral::DE_SrDocumentGeneral() {
  // The flags, dates and instance number are text, while the observer and evidence attributes are
  // sequences that the caller builds and passes in whole.
  for (E_DE_ATTRIBUTE_NAME t : {DE_InstanceNumber, DE_CompletionFlag, DE_CompletionFlagDescription,
                                DE_VerificationFlag, DE_ContentDate, DE_ContentTime})
    addAttribute(t, DE_TYPE_STRING);
  addAttribute(DE_VerifyingObserverSequence, DE_TYPE_SEQUENCE);
  addAttribute(DE_CurrentRequestedProcedureEvidenceSequence, DE_TYPE_SEQUENCE);
}

void DE_SrDocumentGeneral::setInstanceNumber(unsigned long number) {
  setAttributeValue(DE_InstanceNumber, intToString(static_cast<long>(number)).c_str());
}
void DE_SrDocumentGeneral::setCompletionFlag(E_DE_COMPLETION_FLAG flag) {
  // Only DE_COMPLETION_COMPLETE yields "COMPLETE"; other values count as partial.
  setAttributeValue(DE_CompletionFlag, flag == DE_COMPLETION_COMPLETE ? "COMPLETE" : "PARTIAL");
}
void DE_SrDocumentGeneral::setCompletionFlagDescription(const char* text) {
  setAttributeValue(DE_CompletionFlagDescription, text);
}
void DE_SrDocumentGeneral::setVerificationFlag(E_DE_VERIFICATION_FLAG flag) {
  // The fallback runs the other way from the completion flag: only DE_UNVERIFIED gives
  // "UNVERIFIED", and other values are written as "VERIFIED". Keep this in mind when extending the
  // enum.
  setAttributeValue(DE_VerificationFlag, flag == DE_UNVERIFIED ? "UNVERIFIED" : "VERIFIED");
}
void DE_SrDocumentGeneral::setContentDate(unsigned int year, unsigned int month, unsigned int day) {
  setAttributeValue(DE_ContentDate, dateToString(year, month, day).c_str());
}
// Takes hours and minutes only, so the stored time carries no seconds from the caller.
void DE_SrDocumentGeneral::setContentTime(unsigned int hour, unsigned int minute) {
  setAttributeValue(DE_ContentTime, timeToString(hour, minute).c_str());
}
const char* DE_SrDocumentGeneral::getContentDate() const { return textOf(DE_ContentDate); }
const char* DE_SrDocumentGeneral::getContentTime() const { return textOf(DE_ContentTime); }
void DE_SrDocumentGeneral::setVerifyingObserverSequence(const DE_Sequence& sequence) {
  setAttributeValue(DE_VerifyingObserverSequence, sequence);
}
void DE_SrDocumentGeneral::setCurrentRequestedProcedureEvidenceSequence(const DE_Sequence& sequence) {
  setAttributeValue(DE_CurrentRequestedProcedureEvidenceSequence, sequence);
}
void DE_SrDocumentGeneral::getCurrentRequestedProcedureEvidenceSequence(const DE_Sequence*& sequence) const {
  // Cleared before the read so that a failed one leaves null and not the caller's old pointer; the
  // error code itself is dropped, which makes null the sign to test for.
  sequence = nullptr;
  getAttributeValue(DE_CurrentRequestedProcedureEvidenceSequence, sequence);
}

// SR Document Content ------------------------------------------------------------------------------------

DE_SrDocumentContent::DE_SrDocumentContent() { addAttribute(DE_ConceptNameCodeSequence, DE_TYPE_CONTENT_ITEM); }

// Accepts a container because the top node of a DICOM structured report is a container. Finish the
// tree with addContentItem before passing it in, and do not count on later changes to root showing
// up in the module.
void DE_SrDocumentContent::setConceptNameCodeSequence(const DE_ContainerContentItem& root) {
  setAttributeValue(DE_ConceptNameCodeSequence, root);
}
void DE_SrDocumentContent::getConceptNameCodeSequence(const DE_ContainerContentItem*& root) const {
  // Null after the call means that no root could be read, as with the evidence sequence getter
  // above.
  root = nullptr;
  getAttributeValue(DE_ConceptNameCodeSequence, root);
}
