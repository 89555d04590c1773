// The objects built here are real DICOM: a secondary capture made from a real CT image
// and a Basic Text SR made with the builders are written with the DICOM writer and
// checked with DCMTK (dcmdump, dsrdump) and dicom3tools (dciodvfy).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>

#include <dcmwriter/DS_DicomObjectSerializer.h>
#include <tagmodel/DE_SrBuilders.h>
#include <tagmodel/DE_UidGenerator.h>
#include <testsupport/Process.h>

namespace fs = std::filesystem;

namespace {

// Gives each test a directory of its own, plus helpers that run the verifier and make UIDs. The
// process id and the test name are both part of the path, so runs in parallel do not write over
// each other's files.
class DicomFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tagmodel_files_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids get reused, so a directory of the same name may be left from an earlier run. It
    // is emptied before being created again.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Only the presence of KX_KEEP counts: any value, even 0, keeps the files for inspection.
    if (!getenv("KX_KEEP")) fs::remove_all(dir_);
  }

  // The error lines of dciodvfy (its warnings are kept for the failure message).
  static std::vector<std::string> VerifierErrors(const std::string& path, std::string* all) {
    std::string out;
    // The exit status is not used here; the caller judges by the lines of the output.
    kxtest::RunProgram({"dciodvfy", path}, &out, true);
    if (all) *all = out;
    std::vector<std::string> errors;
    std::istringstream lines(out);
    std::string line;
    // rfind with position 0 matches only at the very start, so a line that mentions "Error"
    // further on is not counted.
    while (std::getline(lines, line))
      if (line.rfind("Error", 0) == 0) errors.push_back(line);
    return errors;
  }

  static std::string Uid(const char* kind) {
    // DICOM limits a UID to 64 characters; the 65th byte leaves room for the terminator.
    char uid[65] = {0};
    DE_UidGenerator generator;
    // This is EXPECT and not ASSERT because a fatal assertion returns without a value, which does
    // not compile in a function that returns a string.
    EXPECT_EQ(generator.generate(kind, uid), DE_OK);
    return uid;
  }

  fs::path dir_;
};

}  // namespace

TEST_F(DicomFiles, SecondaryCaptureOfARealCtImagePassesTheVerifier) {
  const fs::path source = fs::path(kxtest::PydicomTestFiles()) / "CT_small.dcm";
  ASSERT_TRUE(fs::exists(source)) << source;
  DcmFileFormat ct;
  ASSERT_TRUE(ct.loadFile(source.c_str()).good());
  DcmDataset& in = *ct.getDataset();
  // The pixels must be in uncompressed form before they can be read as an array of 16-bit values.
  ASSERT_TRUE(in.chooseRepresentation(EXS_LittleEndianExplicit, nullptr).good());
  Uint16 rows = 0, columns = 0;
  in.findAndGetUint16(DCM_Rows, rows);
  in.findAndGetUint16(DCM_Columns, columns);
  // DCMTK returns a pointer into the dataset, not a copy. The file object ct must therefore
  // outlive the comparison with the written pixels at the end.
  const Uint16* pixels = nullptr;
  unsigned long count = 0;
  ASSERT_TRUE(in.findAndGetUint16Array(DCM_PixelData, pixels, &count).good());
  // The count is in 16-bit values, not bytes. The cast comes before the multiplication because two
  // Uint16 operands would be multiplied as int, and 65535 times 65535 overflows a 32-bit int.
  ASSERT_EQ(count, static_cast<unsigned long>(rows) * columns);

  DE_Patient patient;
  OFString value;
  in.findAndGetOFString(DCM_PatientName, value);
  patient.setPatientName(value.c_str());
  in.findAndGetOFString(DCM_PatientID, value);
  patient.setPatientId(value.c_str());
  patient.setPatientSex(DE_SEX_OTHER);
  patient.setPatientBirthDate(1960, 5, 17);
  DE_GeneralStudy study;
  in.findAndGetOFString(DCM_StudyInstanceUID, value);
  study.setStudyInstanceUID(value.c_str());
  study.setStudyDate(2004, 1, 19);
  study.setStudyTime("072731");
  study.setStudyId("1");
  study.setStudyDescription("Derived from CT_small");
  DE_GeneralSeries series;
  series.setModality("CT");
  // The study UID is taken over from the source image, while the series and the instance get new
  // ones: the result is a new object in a new series of the same study.
  const std::string seriesUid = Uid("SeriesInstanceUid");
  series.setSeriesInstanceUIDStr(seriesUid.c_str());
  series.setSeriesNumber(9001ul);
  series.setDescriptor("Snapshot");
  DE_SopCommon sop;
  sop.setSopClassUidStr("1.2.840.10008.5.1.4.1.1.7");
  const std::string instanceUid = Uid("SopInstanceUid");
  sop.setSopInstanceUid(instanceUid.c_str());
  DE_ModuleImage image;
  image.SetSamplePerPixel(1);
  image.SetPhotometricInterpretation(DE_MONOCHROME2);
  image.SetRows(rows);
  image.SetColumns(columns);
  image.SetBitsAllocated(16);
  // These values must agree with each other: with 16 bits stored, the high bit is 16 - 1 = 15.
  // Pixel representation 1 means signed values, so the Uint16 array only carries the bits
  // unchanged.
  image.SetBitsStored(16);
  image.SetHighBit(15);
  image.SetPixelRepresentation(1);
  image.SetInstanceNumber(1);
  image.SetContentDate(2024, 6, 1);
  image.SetContentTime("101500");
  // The two flags become the text DERIVED\SECONDARY, which is read back below; null means that no
  // further value is appended.
  image.SetImageType(DE_IMAGE_TYPE_DERIVED | DE_IMAGE_TYPE_SECONDARY, nullptr);
  image.SetPixelSpacing(0.661468f, 0.661468f);
  image.SetPatientOrientation("L\\P");
  image.SetWindowCenter("40");
  image.SetWindowWidth("400");
  // With slope 1 and intercept -1024, a stored value of 1024 stands for 0 and one of 1064 for 40,
  // the window centre set above.
  image.SetRescaleIntercept(-1024);
  image.SetRescaleSlope(1);
  // The length is in bytes, so the count of 16-bit values is doubled. Passing count alone would
  // store half the image.
  image.SetPixelData(pixels, static_cast<int>(count * 2));
  DE_Image object;
  object.setPatientModule(patient);
  object.setGeneralStudyModule(study);
  object.setGeneralSeriesModule(series);
  object.setSopCommonModule(sop);
  object.setImageModule(image);

  const fs::path out = dir_ / "sc.dcm";
  std::unique_ptr<DS_DicomObjectSerializer> writer(DS_DicomObjectSerializerFactory::create("Image"));
  ASSERT_TRUE(writer);
  // Zero means success. The second argument names the kind of object, SC here and SR in the report
  // test, while the serializer comes from the same factory name in both.
  ASSERT_EQ(writer->write(out.c_str(), "SC", &object, 0, 0), 0) << writer->getLastError();

  std::string report;
  const std::vector<std::string> errors = VerifierErrors(out.string(), &report);
  EXPECT_TRUE(errors.empty()) << report;
  // An empty output would have no error lines either, so the report must also contain the expected
  // text.
  EXPECT_NE(report.find("SC"), std::string::npos) << report;

  // The pixels and the attributes read back as written.
  DcmFileFormat back;
  ASSERT_TRUE(back.loadFile(out.c_str()).good());
  const Uint16* readPixels = nullptr;
  unsigned long readCount = 0;
  ASSERT_TRUE(back.getDataset()->findAndGetUint16Array(DCM_PixelData, readPixels, &readCount).good());
  // The lengths must match before the next step, since std::equal reads count values from
  // readPixels without knowing where it ends.
  ASSERT_EQ(readCount, count);
  EXPECT_TRUE(std::equal(pixels, pixels + count, readPixels));
  back.getDataset()->findAndGetOFString(DCM_SOPInstanceUID, value);
  EXPECT_EQ(value, instanceUid.c_str());
  // A DICOM file carries the instance UID twice, in the dataset and in the file meta information,
  // and the two have to agree.
  back.getMetaInfo()->findAndGetOFString(DCM_MediaStorageSOPInstanceUID, value);
  EXPECT_EQ(value, instanceUid.c_str());
  // The array form of the getter returns all values joined by backslashes; the plain form used
  // above returns one value and would give only DERIVED.
  back.getDataset()->findAndGetOFStringArray(DCM_ImageType, value);
  EXPECT_EQ(value, "DERIVED\\SECONDARY");
  std::string dump;
  ASSERT_EQ(kxtest::RunProgram({"dcmdump", out.string()}, &dump), 0);
  // The dump also pins the value representation and the number format: 0.661468f must come out
  // with these six decimals and no float noise.
  EXPECT_NE(dump.find("(0028,0030) DS [0.661468\\0.661468]"), std::string::npos) << dump;
  EXPECT_NE(dump.find("(0020,0013) IS [1]"), std::string::npos) << dump;
}

TEST_F(DicomFiles, BasicTextReportFromTheBuildersPassesTheVerifier) {
  // The first text goes inside the section, because adding a container moves the cursor into it.
  // The step back up makes the second text a sibling of the section.
  DE_ContainerContentItemBuilder content;
  ASSERT_EQ(content.addContentItem(DE_RELATIONSHIP_CONTAINS, DE_CONTENT_CONTAINER), DE_OK);
  ASSERT_EQ(content.addContentItem(DE_RELATIONSHIP_CONTAINS, DE_CONTENT_TEXT), DE_OK);
  ASSERT_EQ(content.setCurrentContentAttribute("TextValue", "No suspicious mass."), DE_OK);
  ASSERT_EQ(content.goToPrevContainer(), DE_OK);
  ASSERT_EQ(content.addContentItem(DE_RELATIONSHIP_CONTAINS, DE_CONTENT_TEXT), DE_OK);
  ASSERT_EQ(content.setCurrentContentAttribute("TextValue", "Follow-up in 12 months."), DE_OK);
  std::unique_ptr<DE_ContainerContentItem> root(content.build());
  ASSERT_TRUE(root);
  // Codes go on the items themselves: the builder writes only plain attributes.
  root->setCodeValue("121070");
  root->setCodingSchemeDesignator("DCM");
  root->setCodeMeaning("Findings");
  // The items inside root are reached through const pointers, so they cannot be given codes in
  // place. A second tree is assembled instead: withCodes takes the part of the section, report
  // that of the top container, and the texts are copied and coded.
  DE_ContainerContentItem withCodes;
  withCodes.setCodeValue("121070");
  withCodes.setCodingSchemeDesignator("DCM");
  withCodes.setCodeMeaning("Findings");
  const DE_ContentItem* section = nullptr;
  ASSERT_EQ(root->getContentItemByIndex(0, section), DE_OK);
  const DE_ContentItem* finding = nullptr;
  ASSERT_EQ(section->getContentItemByIndex(0, finding), DE_OK);
  // Copying as a text item keeps the text set through the builder. The cast relies on this child
  // having been added as DE_CONTENT_TEXT.
  DE_TextContentItem codedFinding(*static_cast<const DE_TextContentItem*>(finding));
  codedFinding.setCodeValue("121071");
  codedFinding.setCodingSchemeDesignator("DCM");
  codedFinding.setCodeMeaning("Finding");
  withCodes.addContentItem(codedFinding, DE_RELATIONSHIP_CONTAINS);
  DE_ContainerContentItem report;
  report.setCodeValue("11528-7");
  report.setCodingSchemeDesignator("LN");
  report.setCodeMeaning("Radiology Report");
  // The section goes into the report only after it has received its finding, so it is complete at
  // this point.
  report.addContentItem(withCodes, DE_RELATIONSHIP_CONTAINS);
  const DE_ContentItem* recommendation = nullptr;
  ASSERT_EQ(root->getContentItemByIndex(1, recommendation), DE_OK);
  DE_TextContentItem codedRecommendation(*static_cast<const DE_TextContentItem*>(recommendation));
  codedRecommendation.setCodeValue("121075");
  codedRecommendation.setCodingSchemeDesignator("DCM");
  codedRecommendation.setCodeMeaning("Recommendation");
  report.addContentItem(codedRecommendation, DE_RELATIONSHIP_CONTAINS);

  DE_BasicTextSrBuilder builder;
  // The table below stores the c_str pointers of these strings, so they must stay alive and
  // unchanged until the loop has run.
  const std::string study = Uid("StudyInstanceUid"), series = Uid("SeriesInstanceUid"), instance = Uid("SopInstanceUid");
  const struct {
    const char* module;
    const char* attribute;
    const char* value;
  } attributes[] = {
      {"Patient", "PatientName", "DOE^JANE"},
      {"Patient", "PatientId", "P-0001"},
      {"Patient", "PatientBirthDate", "19700101"},
      {"Patient", "PatientSex", "F"},
      {"GeneralStudy", "StudyInstanceUid", study.c_str()},
      {"GeneralStudy", "StudyDate", "20240601"},
      {"GeneralStudy", "StudyTime", "101500"},
      {"GeneralStudy", "ReferringPhysicianName", "HOUSE^G"},
      {"GeneralStudy", "StudyId", "42"},
      {"GeneralStudy", "AccessionNumber", "A42"},
      {"GeneralEquipment", "Manufacturer", "KoltOXU"},
      {"SopCommon", "SopClassUid", "1.2.840.10008.5.1.4.1.1.88.11"},
      {"SopCommon", "", instance.c_str()},
      {"SrDocumentSeries", "SeriesInstanceUid", series.c_str()},
      {"SrDocumentSeries", "SeriesNumber", "1"},
      {"SrDocumentGeneral", "InstanceNumber", "1"},
      {"SrDocumentGeneral", "CompletionFlag", "COMPLETE"},
      {"SrDocumentGeneral", "VerificationFlag", "VERIFIED"},
      {"SrDocumentGeneral", "ContentDate", "20240601"},
      {"SrDocumentGeneral", "ContentTime", "103000"},
  };
  // The attribute name is part of the failure message because every row fails on the same source
  // line.
  for (const auto& a : attributes)
    ASSERT_EQ(builder.setAttribute(a.module, a.attribute, a.value), DE_OK) << a.attribute;
  builder.addVerifyingObserver("SMITH^ANNA", "Clinique du Parc", "20240601110000");
  builder.setContainerContentItem(report);
  std::unique_ptr<DE_BasicTextSr> document(builder.build());
  ASSERT_TRUE(document);

  const fs::path out = dir_ / "report.dcm";
  std::unique_ptr<DS_DicomObjectSerializer> writer(DS_DicomObjectSerializerFactory::create("Image"));
  // The writer only gets a raw pointer; the unique_ptr keeps ownership of the document.
  ASSERT_EQ(writer->write(out.c_str(), "SR", document.get(), 0, 0), 0) << writer->getLastError();

  std::string verifier;
  const std::vector<std::string> errors = VerifierErrors(out.string(), &verifier);
  EXPECT_TRUE(errors.empty()) << verifier;

  std::string tree;
  // The +Pc option makes dsrdump print the codes, which the searches below depend on.
  ASSERT_EQ(kxtest::RunProgram({"dsrdump", "+Pc", out.string()}, &tree, true), 0) << tree;
  EXPECT_NE(tree.find("Basic Text SR Document"), std::string::npos) << tree;
  // Each search joins code, scheme, meaning and value in one string, so a code attached to the
  // wrong item would fail even if both codes and both texts were present.
  EXPECT_NE(tree.find("<CONTAINER:(11528-7,LN,\"Radiology Report\")=SEPARATE>"), std::string::npos) << tree;
  EXPECT_NE(tree.find("<contains TEXT:(121071,DCM,\"Finding\")=\"No suspicious mass.\">"), std::string::npos) << tree;
  EXPECT_NE(tree.find("<contains TEXT:(121075,DCM,\"Recommendation\")=\"Follow-up in 12 months.\">"), std::string::npos)
      << tree;
  EXPECT_NE(tree.find("Verifying Observers"), std::string::npos) << tree;
  EXPECT_NE(tree.find("SMITH^ANNA"), std::string::npos) << tree;
  // The run of spaces belongs to dsrdump's column layout and has to match exactly.
  EXPECT_NE(tree.find("Completion Flag     : COMPLETE"), std::string::npos) << tree;
}
