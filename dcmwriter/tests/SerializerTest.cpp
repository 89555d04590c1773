// The DICOM writer: print image boxes readable as images, argument and encoding errors,
// and no partial file after a failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>

#include <dcmwriter/DS_DicomObjectSerializer.h>
#include <tagmodel/DE_Object.h>

namespace fs = std::filesystem;

namespace {

// Gives each test its own empty folder and a new serializer, so a test can check the folder's
// whole content after a failure.
class Serializer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs apart; the removal below clears what an
    // aborted run with the same name left.
    dir_ = fs::temp_directory_path() / ("dcmwriter_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    writer_.reset(DS_DicomObjectSerializerFactory::create("Image"));
    ASSERT_TRUE(writer_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Builds a grayscale print box whose pixel buffer matches its size: 5 by 3 gives 15 bytes at 8
  // bits and 30 at 12, where a pixel takes two bytes.
  static DE_ImageBoxPixelPresentation PrintBox(unsigned short bits, unsigned short width, unsigned short height) {
    DE_ImageBoxPresentation box;
    box.SetImageBoxPosition(1);
    box.SetPolarity(DE_POLARITY_NORMAL);
    box.SetMagnificationType(DE_MAGNIFICATION_CUBIC);
    box.SetRequestedImageSize(10);
    DE_ImagePixel pixel;
    pixel.SetSamplePerPixel(1);
    pixel.SetPhotometricInterpretation(DE_MONOCHROME2);
    pixel.SetColumns(width);
    pixel.SetRows(height);
    pixel.SetPixelAspectRatio(1, 1);
    pixel.SetBitsAllocated(bits > 8 ? 16 : 8);
    pixel.SetBitsStored(bits);
    // Bits are counted from 0, so 12 stored bits give a high bit of 11.
    pixel.SetHighBit(static_cast<unsigned short>(bits - 1));
    pixel.SetPixelRepresentation(0);
    std::vector<unsigned char> bytes(static_cast<size_t>(width) * height * (bits > 8 ? 2 : 1));
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7);
    pixel.SetPixelData(bytes.data(), static_cast<int>(bytes.size()));
    DE_ImageBoxPixelPresentation object;
    object.setImageBoxPresentationModule(box);
    object.setPixelModule(pixel);
    return object;
  }

  fs::path dir_;
  std::unique_ptr<DS_DicomObjectSerializer> writer_;
};

}  // namespace

TEST_F(Serializer, FactoryKnowsImageOnly) {
  EXPECT_EQ(DS_DicomObjectSerializerFactory::create("image"), nullptr);
  EXPECT_EQ(DS_DicomObjectSerializerFactory::create(nullptr), nullptr);
}

TEST_F(Serializer, PrintBoxIsAReadableImageWithBothModules) {
  // One depth for each way the encoder writes pixel data: 8 goes out as bytes, 12 as 16-bit words.
  for (unsigned short bits : {8, 12}) {
    const fs::path out = dir_ / ("box" + std::to_string(bits) + ".dcm");
    const DE_ImageBoxPixelPresentation box = PrintBox(bits, 5, 3);
    ASSERT_EQ(writer_->write(out.c_str(), "", &box, 0, 0), 0) << writer_->getLastError();
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(out.c_str()).good());
    DcmDataset& ds = *file.getDataset();
    Uint16 value = 0;
    ds.findAndGetUint16(DCM_ImageBoxPosition, value);
    EXPECT_EQ(value, 1);
    OFString text;
    ds.findAndGetOFString(DCM_MagnificationType, text);
    EXPECT_EQ(text, "CUBIC");
    // The array form returns all values joined by backslashes; findAndGetOFString would give just
    // the first.
    ds.findAndGetOFStringArray(DCM_PixelAspectRatio, text);
    EXPECT_EQ(text, "1\\1");
    ds.findAndGetUint16(DCM_BitsStored, value);
    EXPECT_EQ(value, bits);
    DcmElement* pixels = nullptr;
    ASSERT_TRUE(ds.findAndGetElement(DCM_PixelData, pixels).good());
    EXPECT_EQ(pixels->getLength(), bits > 8 ? 30u : 16u);  // 15 bytes padded to even
    EXPECT_EQ(pixels->getVR(), bits > 8 ? EVR_OW : EVR_OB);
    file.getMetaInfo()->findAndGetOFString(DCM_MediaStorageSOPClassUID, text);
    EXPECT_EQ(text, "1.2.840.10008.5.1.1.4");
    // The image box class stands in the meta information alone; the dataset gets no SOP class
    // because Complete returns early for print boxes.
    EXPECT_FALSE(ds.tagExists(DCM_SOPClassUID));
  }
}

TEST_F(Serializer, BadArgumentsAndUnencodableObjects) {
  const fs::path out = dir_ / "x.dcm";
  const DE_ImageBoxPixelPresentation box = PrintBox(8, 2, 2);
  EXPECT_EQ(writer_->write(nullptr, "", &box, 0, 0), 1);
  EXPECT_EQ(writer_->write(out.c_str(), "", nullptr, 0, 0), 1);
  // Path and object are good here, so the 1 comes from the reserved argument.
  EXPECT_EQ(writer_->write(out.c_str(), "", &box, 1, 0), 1);
  EXPECT_STRNE(writer_->getLastError(), "");

  DE_ImagePixel encapsulated;
  const unsigned char bytes[4] = {1, 2, 3, 4};
  encapsulated.SetPixelDataEncapsulated(bytes, 4);
  DE_ImageBoxPixelPresentation compressed;
  compressed.setPixelModule(encapsulated);
  EXPECT_EQ(writer_->write(out.c_str(), "", &compressed, 0, 0), 2);
  // The message must name the tag that failed, here Pixel Data.
  EXPECT_NE(std::string(writer_->getLastError()).find("(7FE0,0010)"), std::string::npos);

  DE_ImagePixel odd;
  // Sends the data down the 16-bit branch, where 3 bytes do not make whole words. At 8 bits the
  // same bytes would be accepted and padded.
  odd.SetBitsAllocated(16);
  odd.SetPixelData(bytes, 3);
  DE_ImageBoxPixelPresentation oddBox;
  oddBox.setPixelModule(odd);
  EXPECT_EQ(writer_->write(out.c_str(), "", &oddBox, 0, 0), 2);
  EXPECT_FALSE(fs::exists(out));
  // Also shows that no temporary file was made: encoding fails before one is created.
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(Serializer, FailedWriteKeepsTheOldFileAndLeavesNoPartialOne) {
  const fs::path out = dir_ / "keep.dcm";
  { std::ofstream(out) << "previous"; }
  const DE_ImageBoxPixelPresentation box = PrintBox(8, 2, 2);
  // Fails early, because no temporary file can be created in a folder that does not exist.
  EXPECT_EQ(writer_->write((dir_ / "missing" / "x.dcm").c_str(), "", &box, 0, 0), 3);
  // A target that is a folder cannot be replaced.
  fs::create_directories(dir_ / "folder.dcm");
  // Fails late: the temporary file is written in full and the rename is refused, so this covers
  // the clean-up after it.
  EXPECT_EQ(writer_->write((dir_ / "folder.dcm").c_str(), "", &box, 0, 0), 3);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
  // A directory iterator gives no fixed order, so the names are sorted before the comparison. An
  // exact list would also show a leftover temporary file, whatever its name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"folder.dcm", "keep.dcm"}));
  std::ifstream kept(out);
  std::string content;
  kept >> content;
  EXPECT_EQ(content, "previous");
  // A good write replaces the file whole.
  ASSERT_EQ(writer_->write(out.c_str(), "", &box, 0, 0), 0);
  DcmFileFormat file;
  EXPECT_TRUE(file.loadFile(out.c_str()).good());
}

// The first write has no Modality in the object, so the argument "SC" is used and stored as "OT".
// The second has "MR", which must win over the same argument.
TEST_F(Serializer, ModalityFillsAnEmptyOneOnly) {
  DE_Image image;
  DE_SopCommon sop;
  sop.setSopClassUidStr("1.2.840.10008.5.1.4.1.1.7");
  image.setSopCommonModule(sop);
  const fs::path sc = dir_ / "sc.dcm";
  ASSERT_EQ(writer_->write(sc.c_str(), "SC", &image, 0, 0), 0) << writer_->getLastError();
  DcmFileFormat file;
  ASSERT_TRUE(file.loadFile(sc.c_str()).good());
  OFString text;
  file.getDataset()->findAndGetOFString(DCM_Modality, text);
  EXPECT_EQ(text, "OT");
  // Follows from the secondary capture class set above, not from the modality argument.
  file.getDataset()->findAndGetOFString(DCM_ConversionType, text);
  EXPECT_EQ(text, "WSD");
  DE_GeneralSeries series;
  series.setModality("MR");
  image.setGeneralSeriesModule(series);
  ASSERT_EQ(writer_->write(sc.c_str(), "SC", &image, 0, 0), 0);
  // Loading replaces what file held, so the text read next comes from the second write.
  ASSERT_TRUE(file.loadFile(sc.c_str()).good());
  file.getDataset()->findAndGetOFString(DCM_Modality, text);
  EXPECT_EQ(text, "MR");
}

// Patient Orientation: an image that gives its orientation as vectors carries no empty
// letters beside them (a reader preferring the letters would lose the vectors); one without
// vectors keeps the element, empty, as its type requires; letters given are written.
TEST_F(Serializer, PatientOrientationOnlyWithItsValueOrWithoutVectors) {
  struct Case {
    const char* what;
    bool vectors;
    const char* letters;  // null: not given
    // Needed beside written: an absent element and an empty one both read back as an empty text,
    // and just this flag tells the first two cases apart.
    bool present;
    const char* written;
  };
  const Case cases[] = {{"vectors, no letters", true, nullptr, false, ""},
                        {"no vectors, no letters", false, nullptr, true, ""},
                        {"vectors and letters", true, "L\\P", true, "L\\P"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DE_Image image;
    DE_SopCommon sop;
    // The CT class takes the image branch of Complete, where Patient Orientation is decided.
    sop.setSopClassUidStr("1.2.840.10008.5.1.4.1.1.2");
    image.setSopCommonModule(sop);
    DE_ModuleImage module;
    if (c.vectors) {
      // An oblique, tilted plane.
      module.SetImageOrientation(0.866f, 0.5f, 0.0f, -0.171f, 0.296f, -0.940f);
      module.SetImagePosition(-120.5f, 33.0f, 712.25f);
    }
    if (c.letters) module.SetPatientOrientation(c.letters);
    image.setImageModule(module);
    const fs::path out = dir_ / "ct.dcm";
    ASSERT_EQ(writer_->write(out.c_str(), "CT", &image, 0, 0), 0) << writer_->getLastError();
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(out.c_str()).good());
    DcmDataset& ds = *file.getDataset();
    EXPECT_EQ(ds.tagExists(DCM_PatientOrientation), c.present);
    OFString text;
    // "L\P" is two values, so the array form is needed to get both back.
    ds.findAndGetOFStringArray(DCM_PatientOrientation, text);
    EXPECT_EQ(std::string(text.c_str()), c.written);
    // The vectors must be in the file exactly when they were given; otherwise the missing letters
    // of the first case would prove nothing.
    EXPECT_EQ(ds.tagExists(DCM_ImageOrientationPatient), c.vectors);
  }
}
