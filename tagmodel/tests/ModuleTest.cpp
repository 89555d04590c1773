// Modules: declared attributes in order, setters and their text forms, added
// attributes, pixel data, referenced images, view codes and the report modules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <tagmodel/DE_ContentItem.h>
#include <tagmodel/DE_Module.h>

namespace {

// Collects the tags in index order, so comparing two results checks the order as well as the
// content.
std::vector<unsigned int> Tags(const DE_AttributeSet& set) {
  std::vector<unsigned int> tags;
  for (unsigned int i = 0; i < set.getNumberOfAttributes(); ++i) tags.push_back(set.getAttributeTagByIndex(i).getValue());
  return tags;
}

// Only text attributes can be read this way. A number attribute such as Rows gives "<unfilled>"
// even when it holds a value, because the text read fails with a type mismatch.
std::string Text(const DE_AttributeSet& set, E_DE_ATTRIBUTE_NAME tag) {
  const char* text = nullptr;
  return set.getAttributeValue(tag, text) == DE_OK ? std::string(text) : std::string("<unfilled>");
}

// Each attribute is cloned because isFilled works for every kind, whereas getValue needs a
// variable of the right type. The clone starts as a string and has to take over the kind of its
// source. An empty set counts as unfilled.
bool AllUnfilled(const DE_AttributeSet& set) {
  for (unsigned int i = 0; i < set.getNumberOfAttributes(); ++i) {
    DE_Attribute a(DE_Tag(), DE_TYPE_STRING);
    set.cloneAttribute(set.getAttributeTagByIndex(i), a);
    if (a.isFilled()) return false;
  }
  return true;
}

}  // namespace

// Pins three things for each freshly made module: the name it reports, the exact order of its
// attributes, and that none has a value yet. Inserting or moving a declared attribute changes the
// indexes that other code may use, and fails here.
TEST(Module, DeclaredAttributesInTableOrder) {
  struct Case {
    const DE_Module* module;
    E_DE_MODULE_NAME name;
    std::vector<unsigned int> tags;
  };
  const DE_Patient patient;
  const DE_GeneralStudy study;
  const DE_GeneralSeries series;
  const DE_GeneralEquipment equipment;
  const DE_SopCommon sop;
  const DE_FrameOfReference frame;
  const DE_ImagePixel pixel;
  const DE_ModuleImage image;
  const DE_ImageBoxPresentation box;
  const DE_ViewCodeSequence view;
  const DE_SrDocumentGeneral srGeneral;
  const DE_SrDocumentContent srContent;
  const std::vector<unsigned int> pixelTags = {DE_SamplesPerPixel, DE_PhotometricInterpretation, DE_Rows, DE_Columns,
                                               DE_BitsAllocated,   DE_BitsStored,                DE_HighBit, DE_PixelRepresentation};
  // The image module starts with the eight pixel attributes and adds seven of its own, which gives
  // the 15 checked at the end.
  std::vector<unsigned int> imageTags = pixelTags;
  for (unsigned int t : {DE_InstanceNumber, DE_ContentDate, DE_ContentTime, DE_ImageType, DE_ReferencedImageSequence,
                         DE_LossyImageCompression, DE_AcquisitionNumber})
    imageTags.push_back(t);
  const Case cases[] = {
      {&patient, DE_MODULE_PATIENT, {DE_PatientName, DE_PatientId, DE_PatientBirthDate, DE_PatientSex}},
      {&study,
       DE_MODULE_GENERAL_STUDY,
       {DE_StudyInstanceUid, DE_StudyDate, DE_StudyTime, DE_ReferringPhysicianName, DE_StudyId, DE_AccessionNumber,
        DE_StudyDescription, DE_PerformingPhysicianName, DE_NameOfPhysiciansReadingStudy, DE_InstitutionName,
        DE_ProcedureStepStartDate, DE_ProcedureStepStartTime, DE_ProcedureStepEndDate, DE_ProcedureStepEndTime,
        DE_BodyPartExamined, DE_PatientSize, DE_PatientWeight, DE_AdmissionId}},
      {&series,
       DE_MODULE_GENERAL_SERIES,
       {DE_Modality, DE_SeriesInstanceUid, DE_SeriesNumber, DE_FrameOfReferenceUid, DE_SeriesDescription, DE_SeriesDate,
        DE_SeriesTime, DE_PatientPosition}},
      {&equipment, DE_MODULE_GENERAL_EQUIPMENT, {DE_Manufacturer, DE_InstitutionName, DE_InstitutionAddress}},
      {&sop, DE_MODULE_SOP_COMMON, {DE_SopClassUid, DE_SopInstanceUid}},
      {&frame, DE_MODULE_FRAME_OF_REFERENCE, {DE_PositionReferenceIndicator}},
      {&pixel, DE_MODULE_IMAGE_PIXEL, pixelTags},
      {&image, DE_MODULE_IMAGE, imageTags},
      {&box,
       DE_MODULE_IMAGE_BOX_PRESENTATION,
       {DE_ImageBoxPosition, DE_Polarity, DE_MagnificationType, DE_SmoothingType, DE_ConfigurationInformation,
        DE_RequestedImageSize, DE_RequestedDecimateCropBehavior}},
      {&view, DE_MODULE_VIEW_CODE_SEQUENCE, {DE_ViewCodeSequenceTag}},
      {&srGeneral,
       DE_MODULE_SR_DOCUMENT_GENERAL,
       {DE_InstanceNumber, DE_CompletionFlag, DE_CompletionFlagDescription, DE_VerificationFlag, DE_ContentDate,
        DE_ContentTime, DE_VerifyingObserverSequence, DE_CurrentRequestedProcedureEvidenceSequence}},
      {&srContent, DE_MODULE_SR_DOCUMENT_CONTENT, {DE_ConceptNameCodeSequence}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.module->getName(), c.name);
    EXPECT_EQ(Tags(*c.module), c.tags) << "module " << c.name;
    // A module that starts with a value would fail this check. DE_SrDocumentSeries is such a
    // module, with its Modality of "SR", and it is not in the table.
    EXPECT_TRUE(AllUnfilled(*c.module)) << "module " << c.name;
  }
  EXPECT_EQ(image.getNumberOfAttributes(), 15u);
  E_DE_ATTRIBUTE_TYPE kind;
  image.getAttributeType(DE_Rows, &kind);
  EXPECT_EQ(kind, DE_TYPE_USHORT);
  image.getAttributeType(DE_ReferencedImageSequence, &kind);
  EXPECT_EQ(kind, DE_TYPE_SEQUENCE);
}

// Sets numbers, flags and dates through typed setters and checks the text each one leaves in the
// attribute. Multiple values are joined with a backslash, the DICOM value separator.
TEST(Module, SetterTextForms) {
  DE_ModuleImage image;
  // Numbers are written without trailing zeros, so 0.5f gives "0.5" and not "0.500000".
  image.SetPixelSpacing(0.5f, 0.5f);
  image.SetPixelAspectRatio(1, 1);
  image.SetImageOrientation(1, 0, 0, 0, 1, 0);
  image.SetImagePosition(-125.5f, 10, 0.25f);
  image.SetSliceThickness(2.5f);
  image.SetRescaleIntercept(-1024);
  image.SetRescaleSlope(1);
  image.SetKVP(120);
  image.SetExposure(-3);
  image.SetRepetitionTime(4000.5);
  // The text is rounded, not cut: 0.1234567 becomes 0.123457.
  image.SetEchoTime(0.1234567);
  // DICOM writes this flag as two digits, so true becomes "01", not "1".
  image.SetLossyImageCompression(true);
  image.SetInstanceNumber(-7);
  // Month and day are padded to two digits: 2024, 1, 9 becomes 20240109. Without the padding the
  // text would be shorter than the eight characters of a DICOM date.
  image.SetContentDate(2024, 1, 9);
  image.SetAcquisitionNumber(12);
  EXPECT_EQ(Text(image, DE_PixelSpacing), "0.5\\0.5");
  EXPECT_EQ(Text(image, DE_PixelAspectRatio), "1\\1");
  EXPECT_EQ(Text(image, DE_ImageOrientationPatient), "1\\0\\0\\0\\1\\0");
  EXPECT_EQ(Text(image, DE_ImagePositionPatient), "-125.5\\10\\0.25");
  EXPECT_EQ(Text(image, DE_SliceThickness), "2.5");
  EXPECT_EQ(Text(image, DE_RescaleIntercept), "-1024");
  EXPECT_EQ(Text(image, DE_RescaleSlope), "1");
  EXPECT_EQ(Text(image, DE_Kvp), "120");
  EXPECT_EQ(Text(image, DE_Exposure), "-3");
  EXPECT_EQ(Text(image, DE_RepetitionTime), "4000.5");
  EXPECT_EQ(Text(image, DE_EchoTime), "0.123457");
  EXPECT_EQ(Text(image, DE_LossyImageCompression), "01");
  EXPECT_EQ(Text(image, DE_InstanceNumber), "-7");
  EXPECT_EQ(Text(image, DE_ContentDate), "20240109");
  EXPECT_EQ(Text(image, DE_AcquisitionNumber), "12");
  // Added attributes come after the declared ones, in call order; a second call only sets.
  const unsigned int count = image.getNumberOfAttributes();
  image.SetPixelSpacing("0.7\\0.7");
  EXPECT_EQ(image.getNumberOfAttributes(), count);
  EXPECT_EQ(Text(image, DE_PixelSpacing), "0.7\\0.7");
  // The 15 declared attributes take indexes 0 to 14. Pixel spacing was the first extra attribute
  // set above, so it sits at index 15, and the second call did not move it.
  EXPECT_EQ(image.getAttributeTagByIndex(15).getValue(), static_cast<unsigned int>(DE_PixelSpacing));
}

// Each named flag adds its word in bit order, joined by backslashes, and the extra text comes
// last. For example, 10 is 8 + 2: bit 2 gives DERIVED and bit 8 gives SECONDARY. The bit 0x40 has
// no word, so on its own it leaves the attribute unfilled.
TEST(Module, ImageTypeFromFlags) {
  struct Case {
    unsigned int flags;
    const char* extra;
    const char* expected;
  } cases[] = {
      {0x101, "CT", "ORIGINAL\\PROJECTION IMAGE\\CT"},
      {10, nullptr, "DERIVED\\SECONDARY"},
      {0x40, nullptr, "<unfilled>"},
      {0, nullptr, "<unfilled>"},
      {2, "", "DERIVED\\"},
      {0x3FF | 0x400, nullptr, "ORIGINAL\\DERIVED\\PRIMARY\\SECONDARY\\AXIAL\\LOCALIZER\\MPR\\PROJECTION IMAGE\\OTHER"},
  };
  for (const Case& c : cases) {
    DE_ModuleImage image;
    image.SetImageType(c.flags, c.extra);
    EXPECT_EQ(Text(image, DE_ImageType), c.expected) << c.flags;
  }
}

// Values outside an enumeration are handled differently by each setter. An unknown photometric
// interpretation leaves the attribute unfilled, while an unknown sex becomes "O", an unknown
// polarity "NORMAL" and an unknown magnification "NONE". A new enumerator that is not mapped to
// its text would silently take that fallback.
TEST(Module, EnumerationTexts) {
  struct Photometric {
    int value;
    const char* text;
  } photometric[] = {{0, "MONOCHROME1"}, {1, "MONOCHROME2"}, {2, "PALETTE COLOR"}, {3, "RGB"},
                     {4, "YBR_FULL_422"}, {7, "<unfilled>"},  {-1, "<unfilled>"}};
  for (const Photometric& p : photometric) {
    DE_ImagePixel pixel;
    pixel.SetPhotometricInterpretation(static_cast<E_DE_PHOTOMETRIC_INTERPRETATION>(p.value));
    EXPECT_EQ(Text(pixel, DE_PhotometricInterpretation), p.text) << p.value;
  }
  DE_Patient patient;
  patient.setPatientSex(static_cast<E_DE_PATIENT_SEX>(3));
  EXPECT_EQ(Text(patient, DE_PatientSex), "O");
  patient.setPatientSex(DE_SEX_FEMALE);
  patient.setPatientSex("");
  // A null text is ignored and "F" stays. This differs from setValue on a plain attribute, where
  // null succeeds but clears the value.
  patient.setPatientSex(static_cast<const char*>(nullptr));
  EXPECT_EQ(Text(patient, DE_PatientSex), "F");
  patient.setPatientSex(DE_SEX_MALE);
  EXPECT_EQ(Text(patient, DE_PatientSex), "M");
  patient.setPatientBirthDate(1950, 12, 1);
  EXPECT_EQ(Text(patient, DE_PatientBirthDate), "19501201");

  DE_ImageBoxPresentation box;
  box.SetPolarity(DE_POLARITY_REVERSE);
  EXPECT_EQ(Text(box, DE_Polarity), "REVERSE");
  box.SetPolarity(static_cast<E_DE_POLARITY>(5));
  EXPECT_EQ(Text(box, DE_Polarity), "NORMAL");
  // The loop runs one past the four named types: 4 has no enumerator text of its own and is
  // expected to give "NONE", like 3.
  for (int m = 0; m <= 4; ++m) {
    box.SetMagnificationType(static_cast<E_DE_MAGNIFICATION_TYPE>(m));
    const char* expected[] = {"REPLICATE", "BILINEAR", "CUBIC", "NONE", "NONE"};
    EXPECT_EQ(Text(box, DE_MagnificationType), expected[m]);
  }
  box.SetSmoothingType("MEDIUM");
  EXPECT_EQ(Text(box, DE_SmoothingType), "MEDIUM");
  unsigned short position = 9;
  // "Not filled" instead of a type mismatch shows that the position is a number attribute that
  // simply has no value yet.
  EXPECT_EQ(box.getAttributeValue(DE_ImageBoxPosition, position), DE_ERR_NOT_FILLED);
  // The size is passed as a number but held as text, unlike the box position.
  box.SetRequestedImageSize(10);
  EXPECT_EQ(Text(box, DE_RequestedImageSize), "10");
}

TEST(Module, StudyUidLengthAndGetters) {
  DE_GeneralStudy study;
  const std::string uid65(65, '1');
  study.setStudyInstanceUID(uid65.c_str());
  EXPECT_EQ(Text(study, DE_StudyInstanceUid), uid65);
  // One character more than the accepted 65 and the UID is ignored: the earlier value stays
  // instead of being cut short or cleared.
  study.setStudyInstanceUID(std::string(66, '2').c_str());
  EXPECT_EQ(Text(study, DE_StudyInstanceUid), uid65);
  study.setStudyDate(2023, 7, 4);
  EXPECT_EQ(Text(study, DE_StudyDate), "20230704");

  DE_GeneralSeries series;
  // The getters return null while nothing is set, so a caller must check before using the text.
  EXPECT_EQ(series.getModality(), nullptr);
  EXPECT_EQ(series.getDescriptor(), nullptr);
  series.setModality("CT");
  series.setDescriptor("MPR");
  // This is above 2147483647, the largest signed 32-bit value, so formatting it as a signed int
  // would give a negative number.
  series.setSeriesNumber(4000000000ul);
  EXPECT_STREQ(series.getModality(), "CT");
  EXPECT_STREQ(series.getDescriptor(), "MPR");
  EXPECT_EQ(Text(series, DE_SeriesNumber), "4000000000");
  DE_GeneralEquipment equipment;
  EXPECT_EQ(equipment.getManufacturer(), nullptr);
  equipment.setManufacturer("KoltOXU");
  EXPECT_STREQ(equipment.getManufacturer(), "KoltOXU");
  DE_FrameOfReference frame;
  frame.setFrameOfReferenceUID("1.2.3");
  EXPECT_EQ(frame.getNumberOfAttributes(), 1u);
}

// Pixel data must remain the last attribute however the calls are mixed, and there must be one
// pixel attribute whose kind follows the latest call.
TEST(Module, PixelDataStaysLastAndFollowsTheLastKind) {
  DE_ModuleImage image;
  const unsigned short px[4] = {1, 2, 3, 4};
  // The size is in bytes: four unsigned shorts of two bytes each make 8.
  image.SetPixelData(px, sizeof px);
  image.SetWindowCenter("40");
  // Window Center was added after the first pixel data. This second call leaves the pixel data at
  // the end, with Window Center directly before it.
  image.SetPixelData(px, sizeof px);
  const unsigned int count = image.getNumberOfAttributes();
  EXPECT_EQ(image.getAttributeTagByIndex(count - 1).getValue(), static_cast<unsigned int>(DE_PixelData));
  EXPECT_EQ(image.getAttributeTagByIndex(count - 2).getValue(), static_cast<unsigned int>(DE_WindowCenter));
  // Switching to encapsulated data changes the kind of the existing attribute. The unchanged count
  // shows that no second one was added.
  image.SetPixelDataEncapsulated(px, sizeof px);
  EXPECT_EQ(image.getNumberOfAttributes(), count);
  E_DE_ATTRIBUTE_TYPE kind;
  image.getAttributeType(DE_PixelData, &kind);
  EXPECT_EQ(kind, DE_TYPE_PIXEL_STREAM_ENCAPSULATED);
  // Null data clears the value whatever the size says, so the 8 is not used to read anything.
  image.SetPixelData(nullptr, 8);
  void* none = nullptr;
  unsigned int size = 0;
  EXPECT_EQ(image.getAttributeValue(DE_PixelData, none, size), DE_ERR_NOT_FILLED);
  image.SetPlanarConfiguration(0);
  // Zero is a real value here and not a sign of "unset". Starting from 9 proves that the getter
  // wrote it.
  unsigned short planar = 9;
  EXPECT_EQ(image.getAttributeValue(DE_PlanarConfiguration, planar), DE_OK);
  EXPECT_EQ(planar, 0);
  image.SetAttribute(DE_Tag(0x0018, 0x1030), DE_TYPE_STRING, "PROTOCOL");
  // This tag is given by number, so the packed value 0x00181030 is cast to the name type in order
  // to use the same read helper.
  EXPECT_EQ(Text(image, static_cast<E_DE_ATTRIBUTE_NAME>(0x00181030u)), "PROTOCOL");
}

// Every call adds one item, and an item holds only the UIDs that its source has filled. The three
// sources have two, one and no UIDs, so the last item is empty but still counts.
TEST(Module, ReferencedImagesAppendInCallOrder) {
  DE_ModuleImage image;
  DE_SopCommon first, second, none;
  first.setSopClassUidStr("1.2.840.10008.5.1.4.1.1.2");
  first.setSopInstanceUid("1.2.3.1");
  second.setSopInstanceUid("1.2.3.2");
  image.AddRefImage(first);
  image.AddRefImage(second);
  image.AddRefImage(none);
  const DE_Sequence* sequence = nullptr;
  ASSERT_EQ(image.getAttributeValue(DE_ReferencedImageSequence, sequence), DE_OK);
  ASSERT_EQ(sequence->getNumberOfAttributeList(), 3u);
  // The pointer is lent by the sequence and reused for each item; nothing is freed here.
  const DE_AttributeList* item = nullptr;
  sequence->getAttributeListByIndex(0, item);
  EXPECT_EQ(Text(*item, DE_ReferencedSopClassUid), "1.2.840.10008.5.1.4.1.1.2");
  EXPECT_EQ(Text(*item, DE_ReferencedSopInstanceUid), "1.2.3.1");
  sequence->getAttributeListByIndex(1, item);
  EXPECT_EQ(item->getNumberOfAttributes(), 1u);
  EXPECT_EQ(Text(*item, DE_ReferencedSopInstanceUid), "1.2.3.2");
  sequence->getAttributeListByIndex(2, item);
  EXPECT_EQ(item->getNumberOfAttributes(), 0u);
}

// Setting a view code replaces the sequence, unlike AddRefImage, which appends. After two calls
// there is still one item, holding the second code.
TEST(Module, ViewCodeReplacesEarlierValue) {
  DE_ViewCodeSequence view;
  view.setViewCodeSequence("R-10242", "R-102D2");
  view.setViewCodeSequence("R-10226", "");
  const DE_Sequence* sequence = nullptr;
  ASSERT_EQ(view.getAttributeValue(DE_ViewCodeSequenceTag, sequence), DE_OK);
  ASSERT_EQ(sequence->getNumberOfAttributeList(), 1u);
  const DE_AttributeList* item = nullptr;
  sequence->getAttributeListByIndex(0, item);
  EXPECT_EQ(item->getNumberOfAttributes(), 1u);
  EXPECT_EQ(Text(*item, DE_CodeValue), "R-10226");

  view.setViewCodeSequence("R-10242", "R-102D2");
  // The sequence is fetched again because setting a new view may have released the one the old
  // pointer referred to.
  view.getAttributeValue(DE_ViewCodeSequenceTag, sequence);
  sequence->getAttributeListByIndex(0, item);
  // The modifier lies one level deeper: the view item holds a sequence of its own, whose first
  // item carries the modifier as its code value.
  const DE_Sequence* modifiers = nullptr;
  ASSERT_EQ(item->getAttributeValue(DE_ViewModifierCodeSequence, modifiers), DE_OK);
  const DE_AttributeList* modifier = nullptr;
  modifiers->getAttributeListByIndex(0, modifier);
  EXPECT_EQ(Text(*modifier, DE_CodeValue), "R-102D2");
}

TEST(ReportModules, SeriesGeneralAndContent) {
  DE_SrDocumentSeries series;
  EXPECT_EQ(Text(series, DE_Modality), "SR");
  const char* text = nullptr;
  EXPECT_EQ(series.getAttributeValue(DE_SeriesInstanceUid, text), DE_ERR_NOT_FILLED);
  char buffer[65];
  // The filler shows that an unfilled UID leaves the caller's buffer untouched, so a caller has to
  // initialise it before the call.
  std::memset(buffer, 'x', sizeof buffer);
  series.getSeriesInstanceUID(buffer);
  EXPECT_EQ(buffer[0], 'x');
  // A null buffer has to be accepted without a write.
  series.getSeriesInstanceUID(nullptr);
  series.setSeriesInstanceUID("1.2.3.4");
  series.getSeriesInstanceUID(buffer);
  EXPECT_STREQ(buffer, "1.2.3.4");
  // The UID has only 7 characters, so its own terminator is at index 7. The zero at index 64
  // replaces an 'x', which shows that the getter also ends the full 65-byte buffer, enough for a
  // UID of 64 characters.
  EXPECT_EQ(buffer[64], '\0');
  series.setSeriesNumber(3);
  EXPECT_EQ(Text(series, DE_SeriesNumber), "3");

  DE_SrDocumentGeneral general;
  general.setCompletionFlag(DE_COMPLETION_PARTIAL);
  EXPECT_EQ(Text(general, DE_CompletionFlag), "PARTIAL");
  general.setCompletionFlag(DE_COMPLETION_COMPLETE);
  EXPECT_EQ(Text(general, DE_CompletionFlag), "COMPLETE");
  // The value 2 lies outside the two flags used here and is expected to read as VERIFIED.
  general.setVerificationFlag(static_cast<E_DE_VERIFICATION_FLAG>(2));
  EXPECT_EQ(Text(general, DE_VerificationFlag), "VERIFIED");
  general.setVerificationFlag(DE_UNVERIFIED);
  EXPECT_EQ(Text(general, DE_VerificationFlag), "UNVERIFIED");
  EXPECT_EQ(general.getContentTime(), nullptr);
  // Hours and minutes are padded to two digits and the seconds are written as 00, so 9 and 5 give
  // "090500".
  general.setContentTime(9, 5);
  general.setContentDate(2024, 2, 29);
  EXPECT_STREQ(general.getContentTime(), "090500");
  EXPECT_STREQ(general.getContentDate(), "20240229");
  general.setInstanceNumber(1);
  EXPECT_EQ(Text(general, DE_InstanceNumber), "1");

  // The pointer only has to be non-null at the start and is not followed. The null check then
  // proves that the getter writes its output even when there is no sequence.
  const DE_Sequence* evidence = reinterpret_cast<const DE_Sequence*>(&general);
  general.getCurrentRequestedProcedureEvidenceSequence(evidence);
  EXPECT_EQ(evidence, nullptr);
  DE_Sequence seq;
  seq.addAttributeList(DE_AttributeList());
  general.setCurrentRequestedProcedureEvidenceSequence(seq);
  const DE_Sequence* first = nullptr;
  general.getCurrentRequestedProcedureEvidenceSequence(first);
  // Two reads must give the same address: the getter lends the held sequence and does not make a
  // copy per call, so callers must not delete it.
  const DE_Sequence* again = first;
  general.getCurrentRequestedProcedureEvidenceSequence(again);
  EXPECT_EQ(first, again);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getNumberOfAttributeList(), 1u);

  DE_SrDocumentContent content;
  const DE_ContainerContentItem* root = reinterpret_cast<const DE_ContainerContentItem*>(&content);
  content.getConceptNameCodeSequence(root);
  EXPECT_EQ(root, nullptr);
  DE_ContainerContentItem container;
  container.setCodeValue("111036");
  content.setConceptNameCodeSequence(container);
  content.getConceptNameCodeSequence(root);
  ASSERT_NE(root, nullptr);
  // The address differs from the local container, so the module holds its own copy and does not
  // depend on the container's lifetime.
  EXPECT_NE(root, &container);
  EXPECT_STREQ(root->getCodeValue(), "111036");
}
