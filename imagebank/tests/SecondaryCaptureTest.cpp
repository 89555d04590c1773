// The secondary-capture writer checked with dciodvfy and read back with dcmdump, the typed
// value setters, and the intermediate pixel access of a decoded real image.
#include <imagebank/CBufferImage.h>
#include <imagebank/CDicomImageCreator.h>
#include "DicomToolkit.h"

#include <testsupport/Process.h>
#include <testsupport/TempDir.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// dciodvfy's error lines (warnings are its opinion of our empty type 2 values).
std::string IodErrors(const std::string& path) {
  // One string takes the lines, each closed by a newline, so a file without errors gives "" and a
  // failed comparison prints what the validator said.
  std::string errors;
  for (const std::string& line : kxtest::DciodvfyErrors(path)) errors += line + "\n";
  return errors;
}

// Each case fills a buffer with a known pattern, saves it, and reads the file back through the
// toolkit to compare attributes and pixel bytes. The attributes are compared as text, which is why
// the table holds strings.
TEST(SecondaryCapture, WritesGreyBuffersThatValidate) {
  kxtest::TempDir dir("ib-sc");
  struct Case {
    int width, height, depth;
    bool isSigned;
    const char* allocated;
    const char* stored;
    const char* representation;
  };
  // The 1 x 1 case has an odd pixel length of one byte, and the 33 x 20 one puts 12 signed bits
  // into 16-bit words, so allocated and stored bits differ there.
  for (const Case& c : {Case{1, 1, 8, false, "8", "8", "0"}, Case{64, 48, 8, false, "8", "8", "0"},
                        Case{33, 20, 12, true, "16", "12", "1"}, Case{16, 9, 16, false, "16", "16", "0"}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " depth " + std::to_string(c.depth));
    CBufferImage buffer;
    ASSERT_TRUE(buffer.Set(c.width, c.height, c.depth, c.isSigned, false, false, nullptr, true));
    // Only 8-bit samples take one byte; 12 and 16 bits both take two, so 33 x 20 pixels at depth
    // 12 fill 1320 bytes.
    const int bytes = c.depth == 8 ? 1 : 2;
    // Byte i holds i * 7 + 3 modulo 256: 3, 10, 17 and so on, with 255 at i = 36 and 6 at i = 37.
    // Neighbouring bytes differ, so a shifted or swapped byte shows in the comparison.
    for (int i = 0; i < c.width * c.height * bytes; ++i) buffer.GetData()[i] = static_cast<unsigned char>(i * 7 + 3);
    // The mask keeps samples within 0 to 2047, the largest signed 12-bit value, so no bits lie
    // above the stored ones. The first two bytes, 3 and 10, read as 0x0A03 on a little endian
    // machine and become 0x0203, which is 515.
    if (bytes == 2)
      for (int i = 0; i < c.width * c.height; ++i) reinterpret_cast<int16_t*>(buffer.GetData())[i] &= 0x07FF;
    const std::string path = dir.File("sc.dcm");
    CDicomImageCreator creator;
    ASSERT_TRUE(creator.SaveDicomImage(path.c_str(), &buffer));
    // The validator is optional and its check is passed over when it is not installed. The dcmdump
    // call further down has no such condition and must succeed.
    if (kxtest::OnPath("dciodvfy")) {
      EXPECT_EQ("", IodErrors(path));
    }
    DcmFileFormat f;
    ASSERT_TRUE(f.loadFile(path.c_str()).good());
    DcmDataset* ds = f.getDataset();
    OFString v;
    ds->findAndGetOFString(DCM_BitsAllocated, v);
    EXPECT_EQ(c.allocated, v);
    ds->findAndGetOFString(DCM_BitsStored, v);
    EXPECT_EQ(c.stored, v);
    ds->findAndGetOFString(DCM_HighBit, v);
    // The high bit counts from zero, so 12 stored bits give 11.
    EXPECT_EQ(std::to_string(c.depth - 1), v.c_str());
    ds->findAndGetOFString(DCM_PixelRepresentation, v);
    EXPECT_EQ(c.representation, v);
    ds->findAndGetOFString(DCM_SOPClassUID, v);
    EXPECT_EQ("1.2.840.10008.5.1.4.1.1.7", v);
    ds->findAndGetOFString(DCM_ConversionType, v);
    EXPECT_EQ("WSD", v);
    DcmElement* px = nullptr;
    ASSERT_TRUE(ds->findAndGetElement(DCM_PixelData, px).good());
    EXPECT_EQ(bytes == 2 ? EVR_OW : EVR_OB, px->getVR());
    Uint8* data = nullptr;
    ASSERT_TRUE(px->getUint8Array(data).good());
    // DICOM values have even length, so the single byte of the 1 x 1 image is followed by a pad
    // byte. The length may therefore exceed the pixel bytes, but a shorter one must stop the test
    // before memcmp reads past the end.
    ASSERT_GE(px->getLength(), static_cast<Uint32>(c.width * c.height * bytes));
    EXPECT_EQ(0, std::memcmp(data, buffer.GetData(), static_cast<size_t>(c.width * c.height * bytes)));
    std::string dump;
    ASSERT_EQ(0, kxtest::RunProgram({"dcmdump", path}, &dump));
    EXPECT_NE(std::string::npos, dump.find(ibdcm::kImplementationVersionName));
  }
}

TEST(SecondaryCapture, NewUidsAndRefusals) {
  kxtest::TempDir dir("ib-sc");
  CBufferImage buffer;
  ASSERT_TRUE(buffer.Set(4, 4, 8, false, false, false, nullptr, true));
  CDicomImageCreator creator;
  const std::string a = dir.File("a.dcm"), b = dir.File("b.dcm");
  ASSERT_TRUE(creator.SaveDicomImage(a.c_str(), &buffer));
  ASSERT_TRUE(creator.SaveDicomImage(b.c_str(), &buffer));
  // Both files come from the same creator and the same buffer, so a differing identifier at study,
  // series and instance level shows that each save makes new ones.
  for (const DcmTagKey& tag : {DCM_StudyInstanceUID, DCM_SeriesInstanceUID, DCM_SOPInstanceUID}) {
    DcmFileFormat fa, fb;
    fa.loadFile(a.c_str());
    fb.loadFile(b.c_str());
    OFString ua, ub;
    fa.getDataset()->findAndGetOFString(tag, ua);
    fb.getDataset()->findAndGetOFString(tag, ub);
    EXPECT_NE(ua, ub);
    // Position 0 means that the identifier begins with the prefix; finding it further along would
    // not do.
    EXPECT_EQ(0u, ua.find(ibdcm::InstanceUIDPrefix().c_str()));
  }
  const std::string refused = dir.File("refused.dcm");
  CBufferImage colour, empty, wide;
  ASSERT_TRUE(colour.Set(4, 4, 24, false, true, false, nullptr, true));
  std::vector<unsigned char> row(65536);
  // Rows and Columns are unsigned 16-bit values in DICOM, at most 65535. A width of 65536 is the
  // first that does not fit and would wrap to 0.
  ASSERT_TRUE(wide.Set(65536, 1, 8, false, false, false, row.data(), false));
  EXPECT_FALSE(creator.SaveDicomImage(refused.c_str(), &colour));
  EXPECT_FALSE(creator.SaveDicomImage(refused.c_str(), &empty));
  EXPECT_FALSE(creator.SaveDicomImage(refused.c_str(), &wide));
  EXPECT_FALSE(creator.SaveDicomImage(refused.c_str(), nullptr));
  EXPECT_FALSE(creator.SaveDicomImage(nullptr, &buffer));
  // The refusals share one file name, so this single check shows that none of them left a file
  // behind.
  EXPECT_FALSE(fs::exists(refused));
}

TEST(VarnHelper, PutsValuesByRepresentation) {
  DcmDataset ds;
  struct Case {
    DcmTagKey tag;
    const char* text;
    const char* stored;  // null: nothing stored
  };
  // The cases share one dataset, and "abc" follows "-12" on the same tag: reading back 0 shows
  // that text which is no number is stored as zero and replaces the earlier value. The sequence
  // and Pixel Data cases store nothing.
  for (const Case& c : {Case{DCM_PatientName, "A^B", "A^B"}, Case{DCM_SliceThickness, "1.25", "1.25"},
                        Case{DCM_TagAngleSecondAxis, "-12", "-12"}, Case{DCM_TagAngleSecondAxis, "abc", "0"},
                        Case{DCM_RegionFlags, "77", "77"}, Case{DCM_ReferencePixelX0, "-3", "-3"},
                        Case{DCM_Rows, " 512", "512"}, Case{DCM_ReferencedImageSequence, "x", nullptr},
                        Case{DCM_PixelData, "1", nullptr}}) {
    SCOPED_TRACE(DcmTag(c.tag).getTagName());
    // Success is expected for the sequence and Pixel Data too, so a good result does not prove
    // that a value was stored.
    EXPECT_TRUE(VARNHelper::putValue(&ds, DcmTag(c.tag), c.text).good());
    OFString v;
    if (c.stored) {
      EXPECT_TRUE(ds.findAndGetOFString(c.tag, v).good());
      EXPECT_EQ(c.stored, v);
    } else {
      EXPECT_FALSE(ds.tagExists(c.tag));
    }
  }
  EXPECT_EQ(EC_IllegalCall, VARNHelper::putFloat64Value(nullptr, DCM_PixelSpacing, 1.0));
  EXPECT_EQ(EC_IllegalCall, VARNHelper::putValue(nullptr, DcmTag(DCM_PatientName), "x"));
  EXPECT_TRUE(VARNHelper::putFloat32Value(&ds, DCM_RecommendedDisplayFrameRateInFloat, 2.5f).good());
  Float32 f = 0;
  EXPECT_TRUE(ds.findAndGetFloat32(DCM_RecommendedDisplayFrameRateInFloat, f).good());
  // 2.5 here and -0.5 below have exact binary forms, so plain equality is enough without a
  // tolerance.
  EXPECT_EQ(2.5f, f);
  EXPECT_TRUE(VARNHelper::putFloat64Value(&ds, DCM_PhysicalDeltaX, -0.5).good());
  Float64 d = 0;
  EXPECT_TRUE(ds.findAndGetFloat64(DCM_PhysicalDeltaX, d).good());
  EXPECT_EQ(-0.5, d);
}

TEST(OffisTools, TakesOverTheIntermediatePixelArray) {
  const fs::path ct = fs::path(kxtest::PydicomTestFiles()) / "CT_small.dcm";
  if (!fs::exists(ct)) GTEST_SKIP() << "pydicom samples missing";
  EXPECT_EQ(nullptr, CGOffisTools::GetIntermediatePixelData(nullptr));
  EXPECT_FALSE(CGOffisTools::SetIntermediatePixelData(nullptr, nullptr));
  DicomImage image(ct.string().c_str());
  ASSERT_EQ(EIS_Normal, image.getStatus());
  ibdcm::InterPixels inter;
  ASSERT_TRUE(ibdcm::GetInterPixels(&image, inter));
  void* array = CGOffisTools::GetIntermediatePixelData(&image);
  // Both accessors must give the same address: the array is the image's own, not a copy.
  ASSERT_EQ(inter.data, array);
  // Setting null detaches the array without freeing it. Until it is handed back, the image has no
  // intermediate pixels and the test has to keep the pointer.
  ASSERT_TRUE(CGOffisTools::SetIntermediatePixelData(&image, nullptr));
  EXPECT_EQ(nullptr, CGOffisTools::GetIntermediatePixelData(&image));
  // Given back so that the toolkit frees it with the image.
  ASSERT_TRUE(CGOffisTools::SetIntermediatePixelData(&image, array));
  EXPECT_EQ(array, CGOffisTools::GetIntermediatePixelData(&image));
}

}  // namespace
