// Orientation labels, laterality, view codes and flips of the DICOM image object.
#include <imagebank/CDICOMImage.h>
#include <imagebank/CGLUT.h>

#include <testsupport/Process.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <gtest/gtest.h>
#include <rastercore/TI_Rect.h>

#include <vector>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A small MR written with the attributes a case needs, then loaded.
class Orientation : public ::testing::Test {
 protected:
  // A skip here also skips the test body, including the synthetic mammogram case, which never
  // reads the sample.
  void SetUp() override {
    source_ = fs::path(kxtest::PydicomTestFiles()) / "MR_small.dcm";
    if (!fs::exists(source_)) GTEST_SKIP() << "pydicom samples missing";
    // The process id keeps test processes that run at the same time out of each other's directory.
    // Cases in one process reuse the name, which works because TearDown removes the directory
    // after each.
    dir_ = fs::temp_directory_path() / ("imagebank_orient_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // This setting is static and outlives the fixture, so TearDown sets it to false for whatever
    // test runs next.
    CGLUT::InitNewDrawing(true);
  }
  void TearDown() override {
    CGLUT::InitNewDrawing(false);
    fs::remove_all(dir_);
  }
  // Loads the sample after `edit` changed its dataset.
  template <typename Edit>
  bool Load(CDICOMImage& img, Edit edit) {
    // Edits go to a copy in memory that is saved under dir_, so the shared sample is never
    // altered. Any failed step returns false, and callers wrap the call in ASSERT_TRUE.
    DcmFileFormat ff;
    if (ff.loadFile(source_.c_str()).bad()) return false;
    // Must come before edit: afterwards it would delete the value a case has just set. Without it,
    // letters already in the sample could override the vectors under test.
    ff.getDataset()->findAndDeleteElement(DCM_PatientOrientation);
    edit(*ff.getDataset());
    // Every call overwrites the same file, so a case that loops keeps only its latest variant on
    // disk.
    const fs::path out = dir_ / "case.dcm";
    if (ff.saveFile(out.c_str(), EXS_LittleEndianExplicit).bad()) return false;
    return img.o_bLoadDICOM(out.c_str(), true) == 1;
  }
  // Index order is 0 left, 1 top, 2 right, 3 bottom. An edge without a label reads as one space,
  // not as an empty string.
  static std::string Label(const CDICOMImage& img, int i) {
    return std::string(static_cast<const char*>(img.GetPatientPosition()[static_cast<size_t>(i)]));
  }
  fs::path source_, dir_;
};

TEST_F(Orientation, LabelsFromPatientOrientation) {
  CDICOMImage img;
  ASSERT_TRUE(Load(img, [](DcmDataset& d) { d.putAndInsertString(DCM_PatientOrientation, "A\\F"); }));
  // The two stored values name where rows and columns run to: A is the right edge and F the
  // bottom. Left and top are their opposites, P and H.
  EXPECT_EQ(Label(img, 0), "P");
  EXPECT_EQ(Label(img, 1), "H");
  EXPECT_EQ(Label(img, 2), "A");
  EXPECT_EQ(Label(img, 3), "F");
  EXPECT_TRUE(img.HasOrientation());
}

TEST_F(Orientation, LabelsFromImageOrientation) {
  struct Case {
    // Six direction cosines: the first three for the row direction, the last three for the column
    // direction.
    const char* cosines;
    const char* left;
    const char* top;
    const char* right;
    const char* bottom;
    bool has;
  };
  // In the second case the row (0.6, 0.8, 0) points mostly to posterior, then to left, so the
  // right edge reads PL with the larger component first, and the left edge AR. In the third no
  // component exceeds 0.07, too small for a letter, so all four labels stay blank.
  const Case cases[] = {{"1\\0\\0\\0\\1\\0", "R", "A", "L", "P", true},
                        {"0.6\\0.8\\0\\0\\0\\-1", "AR", "H", "PL", "F", true},
                        {"0.05\\0.07\\0.01\\0.02\\0.05\\0.07", " ", " ", " ", " ", false}};
  for (const Case& c : cases) {
    CDICOMImage img;
    ASSERT_TRUE(Load(img, [&](DcmDataset& d) { d.putAndInsertString(DCM_ImageOrientationPatient, c.cosines); }));
    EXPECT_EQ(Label(img, 0), c.left) << c.cosines;
    EXPECT_EQ(Label(img, 1), c.top) << c.cosines;
    EXPECT_EQ(Label(img, 2), c.right) << c.cosines;
    EXPECT_EQ(Label(img, 3), c.bottom) << c.cosines;
    EXPECT_EQ(img.HasOrientation(), c.has) << c.cosines;
  }
  // Each letter is inverted in place and the order is kept: P becomes A, L becomes R. Text with no
  // known letter gives a single space.
  EXPECT_STREQ(CDICOMImage::TranslateOrientation("PL", CDICOMImage::m_sOrientationListInversed), "AR");
  EXPECT_STREQ(CDICOMImage::TranslateOrientation("xyz", CDICOMImage::m_sOrientationList), " ");
}

// An empty Patient Orientation (present, no letters; or one side only) says nothing: the
// labels come from Image Orientation (Patient), an oblique one included.
TEST_F(Orientation, AnEmptyPatientOrientationFallsBackToTheOrientationVectors) {
  struct Case {
    const char* patientOrientation;
    const char* cosines;
    const char* left;
    const char* top;
  };
  // In the last row L alone would also put R on the left; only the top label A shows that the
  // vectors were used.
  const Case cases[] = {{"", "1\\0\\0\\0\\1\\0", "R", "A"},
                        {"", "0.6\\0.8\\0\\0\\0\\-1", "AR", "H"},
                        {"\\", "0\\1\\0\\0\\0\\-1", "A", "H"},
                        {"L\\", "1\\0\\0\\0\\1\\0", "R", "A"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.patientOrientation + "\" " + c.cosines);
    CDICOMImage img;
    ASSERT_TRUE(Load(img, [&](DcmDataset& d) {
      d.putAndInsertString(DCM_PatientOrientation, c.patientOrientation);
      d.putAndInsertString(DCM_ImageOrientationPatient, c.cosines);
    }));
    EXPECT_EQ(Label(img, 0), c.left);
    EXPECT_EQ(Label(img, 1), c.top);
    EXPECT_TRUE(img.HasOrientation());
  }
  // Letters given win over the vectors.
  CDICOMImage img;
  ASSERT_TRUE(Load(img, [](DcmDataset& d) {
    d.putAndInsertString(DCM_PatientOrientation, "A\\F");
    d.putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
  }));
  // The vectors alone would put R here.
  EXPECT_EQ(Label(img, 0), "P");
}

TEST_F(Orientation, ViewCodesAndLaterality) {
  struct Pair { const char* code; const char* label; };
  // Both conversions rewrite the string in place, so each pair is a round trip that must end at
  // the starting code.
  for (const Pair p : {Pair{"R-10242", "CC"}, Pair{"R-102D1", "AT"}, Pair{"R-102D3", "RL"}, Pair{"R-102C2", "TAN"},
                       Pair{"R-10226", "MLO"}}) {
    std::string t = p.code;
    EXPECT_TRUE(CDICOMImage::mammoImageViewToCodeValueCodeMeaning(&t));
    EXPECT_EQ(t, p.label);
    EXPECT_TRUE(CDICOMImage::mammoImageViewCodeMeaningToCodeValue(&t));
    EXPECT_EQ(t, p.code);
  }
  std::string unknown = "X-1";
  // An unknown code still returns true and leaves the text untouched.
  EXPECT_TRUE(CDICOMImage::mammoImageViewToCodeValueCodeMeaning(&unknown));
  EXPECT_EQ(unknown, "X-1");
  EXPECT_EQ(CDICOMImage::GetLaterality("BOTH"), E_LAT_BOTH);
  // Matching is case-sensitive: a lower-case letter counts as no laterality.
  EXPECT_EQ(CDICOMImage::GetLaterality("l"), E_LAT_NONE);
  EXPECT_EQ(CDICOMImage::GetLaterality(E_LAT_RIGHT), "R");
}

TEST_F(Orientation, RightMloMammogramIsFlippedVertically) {
  CDICOMImage img;
  ASSERT_TRUE(Load(img, [](DcmDataset& d) {
    d.putAndInsertString(DCM_Modality, "MG");
    d.putAndInsertString(DCM_ImageLaterality, "R");
    d.putAndInsertString(DCM_PatientOrientation, "A\\F");
  }));
  EXPECT_EQ(Label(img, 2), "A");
  EXPECT_TRUE(img.NeedToBeFlipVerticaly());
  EXPECT_FALSE(img.NeedToBeFlipHorizontaly());  // the top edge reads "H"
  // Rows run towards A, so the left edge is the posterior one.
  EXPECT_TRUE(img.IsOriginalyMammoPosteriorOnLeft());
}

// A synthetic mammogram: a breast-like half disc of value 1000 on a 0 background against
// the left edge; the breast rectangle must hold the disc.
TEST_F(Orientation, BreastRectangleOfASyntheticMammogram) {
  const int W = 96, H = 128;
  std::vector<Uint16> px(W * H, 0);
  // The shape is centred on row 64 at column 0, with half-axes of 60 columns and 50 rows. The
  // strict comparison sets columns 0 to 59 and rows 15 to 113.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if ((x * x) / 3600.0 + ((y - 64) * (y - 64)) / 2500.0 < 1.0) px[y * W + x] = 1000;
  DcmFileFormat ff;
  DcmDataset* d = ff.getDataset();
  d->putAndInsertString(DCM_SOPClassUID, "1.2.840.10008.5.1.4.1.1.1.2");
  d->putAndInsertString(DCM_SOPInstanceUID, "1.2.3.4.5");
  d->putAndInsertString(DCM_Modality, "MG");
  d->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
  d->putAndInsertUint16(DCM_SamplesPerPixel, 1);
  d->putAndInsertUint16(DCM_Rows, H);
  d->putAndInsertUint16(DCM_Columns, W);
  d->putAndInsertUint16(DCM_BitsAllocated, 16);
  d->putAndInsertUint16(DCM_BitsStored, 12);
  d->putAndInsertUint16(DCM_HighBit, 11);
  d->putAndInsertUint16(DCM_PixelRepresentation, 0);
  // The padding value equals the background, so the image has a declared padding value when its
  // bounding rectangle is computed.
  d->putAndInsertUint16(DCM_PixelPaddingValue, 0);
  // The count is in 16-bit values, 96 * 128 = 12288, not in bytes.
  d->putAndInsertUint16Array(DCM_PixelData, px.data(), px.size());
  const fs::path out = dir_ / "mg.dcm";
  ASSERT_TRUE(ff.saveFile(out.c_str(), EXS_LittleEndianExplicit).good());
  CDICOMImage img;
  ASSERT_EQ(img.o_bLoadDICOM(out.c_str(), true), 1) << img.GetLoadError();
  ASSERT_TRUE(img.HasPixelPaddingValue());
  TI_Rect r;
  ASSERT_TRUE(img.GetBoundingRect(&r));
  EXPECT_LE(r.x, 0);
  EXPECT_LE(r.y, 15);  // first row inside the disc: |y - 64| < 50
  // The bounds are one-sided: a rectangle larger than the shape passes, one that cuts into it on
  // the right fails. The last set column is 59, so the exclusive right edge is at least 60.
  EXPECT_GE(r.x + r.width, 60);
  EXPECT_GE(r.y + r.height, 64 + 49);
}

}  // namespace
