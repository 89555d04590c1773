// Cells written as DICOM files: a pixel module of the asked size and depth,
// the window written, print files at the printer's depth without spacings, the file valid
// for an independent checker (dciodvfy), and failures that write nothing.
#include <film/CFilmComposeurDlg.h>

#include "FilmCellFixture.h"

#include <film/FilmCells.h>

#include <presentation/CTextResult.h>
#include <presentation/CardioGraphs.h>

#include <imagebank/DicomTypes.h>
#include <testsupport/TempDir.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <QImage>

#include <win32/cnumbers.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

namespace {

using kxfilmtest::Errors;
using kxfilmtest::Text;
using kxfilmtest::CellOf;
using kxfilmtest::Sample;

// A missing attribute gives -1, which no 16-bit value can equal, so a comparison with an expected
// number fails instead of passing by chance on 0.
int U16(DcmDataset* d, const DcmTagKey& tag) {
  Uint16 v = 0;
  return d->findAndGetUint16(tag, v).good() ? v : -1;
}

// Members are destroyed in reverse order: the folder goes first, then the composer, and the
// rasters handed to CellOf last, so these are still there while the composer is taken down.
class CellDicomWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(Sample("CT_small.dcm"))) GTEST_SKIP() << "no pydicom samples";
  }
  // Returns null when the sample gives no cell, so each test asserts the result before using it.
  // The cell is already in the composer, in the next place, and the tests do not delete it.
  CImageBox* Add(const char* name) {
    CImageBox* cell = CellOf(Sample(name), m_rasters);
    if (cell) m_composer.AddImage(cell);
    return cell;
  }
  std::vector<std::unique_ptr<TI_Raster>> m_rasters;
  CFilmComposeurDlg m_composer;
  kxtest::TempDir m_files{"kx-cellfile"};
};

TEST_F(CellDicomWriterTest, ASavedCellHasItsWindowAndColumnsRoundedToFourAndIsValid) {
  CImageBox* cell = Add("CT_small.dcm");
  ASSERT_NE(cell, nullptr);
  const std::string path = m_files.File("cell.dcm");
  // A depth of 0 is passed here, and the file is still expected with 16 bits allocated. The width
  // of 130 is no multiple of 4 while the height of 128 is, so a rounding of the columns shows.
  ASSERT_TRUE(m_composer.WriteCellDicomFile(cell, path, CFilmComposeurDlg::kSave, 130, 128, nullptr, 0));
  DcmFileFormat file;
  ASSERT_TRUE(file.loadFile(path.c_str()).good());
  DcmDataset* d = file.getDataset();
  EXPECT_EQ(U16(d, DCM_Rows), 128);
  EXPECT_EQ(U16(d, DCM_Columns), 132) << "130 rounded up to a multiple of 4";
  EXPECT_EQ(U16(d, DCM_BitsAllocated), 16);
  EXPECT_EQ(Text(d, DCM_PhotometricInterpretation), "MONOCHROME2");
  char centre[32];
  // The centre is compared as text, so the file must hold it with exactly one decimal: a centre of
  // 40 has to read "40.0".
  KxSnprintfC(centre, sizeof centre, "%.1f", cell->GetDisplayState().GetWindowCenter());
  EXPECT_EQ(Text(d, DCM_WindowCenter), centre);
  EXPECT_EQ(Text(d, DCM_IconImageSequence), "<none>");
  const Uint16* words = nullptr;
  unsigned long count = 0;
  ASSERT_TRUE(d->findAndGetUint16Array(DCM_PixelData, words, &count).good());
  // The count follows the rounded width: 128 * 132 = 16896 words. With the 130 columns asked for
  // it would be 16640.
  EXPECT_EQ(count, 128ul * 132ul) << "one frame of the written size";
  // No error the source did not have already.
  const std::set<std::string> before = kxtest::DciodvfyErrors(Sample("CT_small.dcm"));
  for (const std::string& e : kxtest::DciodvfyErrors(path)) EXPECT_TRUE(before.count(e)) << e;
}

TEST_F(CellDicomWriterTest, PrintCellsTakeThePrintersDepthAnIdentityLutAndNoSpacing) {
  CImageBox* cell = Add("MR_small.dcm");
  ASSERT_NE(cell, nullptr);
  struct Case {
    int bits, allocated, stored;
  };
  // Twelve bits do not fit in one byte and take a 16-bit word; eight bits take a single byte. The
  // case's first number is the depth handed to the writer.
  for (const Case& c : {Case{12, 16, 12}, Case{8, 8, 8}}) {
    SCOPED_TRACE(c.bits);
    const std::string path = m_files.File("print" + std::to_string(c.bits) + ".dcm");
    // The width of 101 tells print cells from saved ones: rounded up to a multiple of 4 it would
    // come back as 104.
    ASSERT_TRUE(m_composer.WriteCellDicomFile(cell, path, CFilmComposeurDlg::kDicomPrint, 101, 77, nullptr, c.bits));
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(path.c_str()).good());
    DcmDataset* d = file.getDataset();
    EXPECT_EQ(U16(d, DCM_Columns), 101) << "print cells keep their width";
    EXPECT_EQ(U16(d, DCM_Rows), 77);
    EXPECT_EQ(U16(d, DCM_BitsAllocated), c.allocated);
    EXPECT_EQ(U16(d, DCM_BitsStored), c.stored);
    // Bits are numbered from 0, so 12 stored bits end at bit 11 and 8 at bit 7.
    EXPECT_EQ(U16(d, DCM_HighBit), c.stored - 1);
    EXPECT_EQ(U16(d, DCM_PixelRepresentation), 0);
    EXPECT_EQ(Text(d, DCM_PhotometricInterpretation), "MONOCHROME2");
    EXPECT_EQ(Text(d, DCM_PresentationLUTShape), "IDENTITY");
    EXPECT_EQ(Text(d, DCM_PixelSpacing), "<none>");
    DcmElement* pixels = nullptr;
    ASSERT_TRUE(d->findAndGetElement(DCM_PixelData, pixels).good());
    // DICOM values have an even length. At 8 bits the 101 * 77 = 7777 bytes are odd and one byte
    // is added, giving 7778; at 16 bits the 15554 bytes need none.
    EXPECT_EQ(pixels->getLength(), static_cast<Uint32>(101 * 77 * (c.allocated / 8) + ((101 * 77 * (c.allocated / 8)) & 1)));
  }
}

TEST_F(CellDicomWriterTest, NoImageOrAPathThatCannotBeWrittenFailsAndLeavesNoFile) {
  // This cell exists but holds no image, which must fail in the same way as the null cell below.
  CImageBox empty;
  EXPECT_FALSE(m_composer.WriteCellDicomFile(&empty, m_files.File("empty.dcm"), CFilmComposeurDlg::kSave, 64, 64, nullptr, 0));
  EXPECT_FALSE(m_composer.WriteCellDicomFile(nullptr, m_files.File("null.dcm"), CFilmComposeurDlg::kSave, 64, 64, nullptr, 0));
  EXPECT_FALSE(std::filesystem::exists(m_files.File("empty.dcm")));
  // A cell with an image is used here, so the missing folder is the one thing left that can make
  // the write fail.
  CImageBox* cell = Add("CT_small.dcm");
  ASSERT_NE(cell, nullptr);
  EXPECT_FALSE(m_composer.WriteCellDicomFile(cell, m_files.File("no/such/folder/cell.dcm"), CFilmComposeurDlg::kSave, 64,
                                             64, nullptr, 0));
}

TEST_F(CellDicomWriterTest, AnIdentityReplacesTheGivenAttributesAndAlwaysTheSeriesDescription) {
  CImageBox* cell = Add("CT_small.dcm");
  ASSERT_NE(cell, nullptr);
  // Each place in texts stands for one attribute. The checks below tie 0 to the study UID, 2 to
  // the instance UID, 3 to the patient's name and 7 to the instance number; the places not set
  // here stay empty.
  CFilmComposeurDlg::CellIdentity identity;
  identity.texts[0] = "1.2.826.0.1.3680043.2.1143.1";
  identity.texts[1] = "1.2.826.0.1.3680043.2.1143.2";
  identity.texts[2] = "1.2.826.0.1.3680043.2.1143.3";
  identity.texts[3] = "Doe^Jane";
  identity.texts[7] = "5";
  const std::string path = m_files.File("archived.dcm");
  ASSERT_TRUE(m_composer.WriteCellDicomFile(cell, path, CFilmComposeurDlg::kArchive, 64, 64, &identity, 0));
  DcmFileFormat file;
  ASSERT_TRUE(file.loadFile(path.c_str()).good());
  DcmDataset* d = file.getDataset();
  EXPECT_EQ(Text(d, DCM_StudyInstanceUID), identity.texts[0]);
  EXPECT_EQ(Text(d, DCM_SOPInstanceUID), identity.texts[2]);
  // The instance UID stands in both the dataset and the meta information, and a replaced one must
  // change in both or the file contradicts itself.
  EXPECT_EQ(Text(file.getMetaInfo(), DCM_MediaStorageSOPInstanceUID), identity.texts[2]);
  EXPECT_EQ(Text(d, DCM_PatientName), "Doe^Jane");
  EXPECT_EQ(Text(d, DCM_InstanceNumber), "5");
  // The two empty texts are treated differently: the series description is overwritten with an
  // empty value, while the patient ID keeps what the source image had.
  EXPECT_EQ(Text(d, DCM_SeriesDescription), "") << "written empty";
  EXPECT_NE(Text(d, DCM_PatientID), "") << "an empty text leaves the attribute";
}

}  // namespace

// "Save as...": the cells as DICOM files named after their place, series and instance in
// the chosen folder, holding the image's own stored pixels at its size, and valid; JPEG
// cells at the image's size and JPEG pages at the chosen resolution.
TEST_F(CellDicomWriterTest, SaveAsWritesDicomCellsJpegCellsAndJpegPagesInTheChosenFolder) {
  // Three cells in a layout of four leave the last place free and fill a single page, which is why
  // the page export below returns 1.
  m_composer.SetLayout(2, 2);
  for (const char* name : {"CT_small.dcm", "MR_small.dcm", "CT_small.dcm"}) ASSERT_NE(Add(name), nullptr) << name;
  m_composer.m_rawPixels = true;
  const std::string folder = m_files.File("chosen folder");
  std::filesystem::create_directories(folder);

  ASSERT_EQ(m_composer.ExportCellsAsDicom(folder, "film"), 3);
  for (int place : {0, 1, 2}) {
    const char* sample = place == 1 ? "MR_small.dcm" : "CT_small.dcm";
    SCOPED_TRACE(sample);
    DcmFileFormat source;
    ASSERT_TRUE(source.loadFile(Sample(sample).c_str()).good());
    // Places count from 0. The first and third cells come from the same sample and share series
    // and instance numbers, so the place is what keeps their file names apart.
    const std::string name = "film_" + std::to_string(place) + "_SE" + Text(source.getDataset(), DCM_SeriesNumber) +
                             "_IM" + Text(source.getDataset(), DCM_InstanceNumber) + ".dcm";
    const std::string path = folder + "/" + name;
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(path.c_str()).good()) << name;
    // A cell at full size holds the image's pixels (the MR has no rescale: its stored values).
    const Uint16 *written = nullptr, *stored = nullptr;
    unsigned long n = 0, m = 0;
    ASSERT_TRUE(file.getDataset()->findAndGetUint16Array(DCM_PixelData, written, &n).good());
    ASSERT_TRUE(source.getDataset()->findAndGetUint16Array(DCM_PixelData, stored, &m).good());
    // Equal counts show that the cell was written at the image's own size. The test must stop here
    // if they differ, because the comparisons below read both arrays up to n.
    ASSERT_EQ(n, m);
    if (place == 1) {
      EXPECT_EQ(std::memcmp(written, stored, n * sizeof(Uint16)), 0) << "the cell's stored pixel values";
    } else {
      // The CT's values through each file's own rescale are the same Hounsfield units.
      Float64 slope = 1, intercept = 0, sourceSlope = 1, sourceIntercept = 0;
      file.getDataset()->findAndGetFloat64(DCM_RescaleSlope, slope);
      file.getDataset()->findAndGetFloat64(DCM_RescaleIntercept, intercept);
      source.getDataset()->findAndGetFloat64(DCM_RescaleSlope, sourceSlope);
      source.getDataset()->findAndGetFloat64(DCM_RescaleIntercept, sourceIntercept);
      size_t differ = 0;
      // The words are read as unsigned but hold signed values, hence the casts: 0xFFFF has to
      // count as -1, not 65535. Differences are counted so that a mismatch gives one message
      // instead of thousands.
      for (unsigned long k = 0; k < n; ++k)
        differ += static_cast<int16_t>(written[k]) * slope + intercept !=
                          static_cast<int16_t>(stored[k]) * sourceSlope + sourceIntercept
                      ? 1
                      : 0;
      EXPECT_EQ(differ, 0u) << "the Hounsfield units of the saved CT cell";
    }
    const std::set<std::string> before = kxtest::DciodvfyErrors(Sample(sample));
    for (const std::string& e : kxtest::DciodvfyErrors(path)) EXPECT_TRUE(before.count(e)) << e;
  }

  EXPECT_EQ(m_composer.ExportCellsAsJpeg(folder, "cells"), 3);
  QImage cell(QString::fromStdString(m_composer.ExportFileName(folder, "cells", 1, ".jpg")));
  EXPECT_EQ(cell.size(), QSize(64, 64)) << "the MR at its own size";

  // At 50 dots per inch, 8.17 inches give 408.5 and 11.55 give 577.5, which fits the 408 x 577
  // pixels expected below once the fraction is dropped.
  m_composer.m_jpegResolution = "50";
  EXPECT_EQ(m_composer.ExportPagesAsJpeg(folder, "pages"), 1);
  QImage page(QString::fromStdString(m_composer.ExportFileName(folder, "pages", 0, ".jpg")));
  ASSERT_EQ(page.size(), QSize(408, 577)) << "8.17 x 11.55 inches at 50 dpi";
  int lit = 0;
  // One pixel in four is read in both directions, a sixteenth of the page. The limit asks for a
  // tenth of those to be lit: 408 * 577 / 16 / 10 = 1471.
  for (int y = 0; y < page.height(); y += 4)
    for (int x = 0; x < page.width(); x += 4) lit += qGray(page.pixel(x, y)) > 20 ? 1 : 0;
  EXPECT_GT(lit, 408 * 577 / 16 / 10) << "the page shows its cells";
  // Counting the files also catches a name used twice, since an overwritten file would bring the
  // total below 3 + 3 + 1.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 7u) << "three DICOM cells, three JPEG cells, one page: all in the chosen folder";
}

TEST_F(CellDicomWriterTest, ExportNamesKeepOnlySafeCharactersOfTheImagesNumbers) {
  CImageBox* cell = Add("CT_small.dcm");
  ASSERT_NE(cell, nullptr);
  // The numbers are changed in the cell's dataset in memory; the sample file on disk is not
  // written.
  DcmDataset* d = cell->GetDicomImage()->o_pGetDcmFileFormat()->getDataset();
  ASSERT_TRUE(d->putAndInsertString(DCM_SeriesNumber, "../7").good());
  ASSERT_TRUE(d->putAndInsertString(DCM_InstanceNumber, "").good());
  // Each of the two dots and the slash of "../7" becomes an underscore, giving "___7", so the
  // number cannot lead out of the folder. The empty instance number leaves nothing after "IM".
  EXPECT_EQ(m_composer.ExportFileName("/out", "film", 0, ".dcm"), "/out/film_0_SE___7_IM.dcm");
  // The folder's closing slash is not doubled. Place 5 holds no cell, so both numbers are empty
  // although place 0 has them.
  EXPECT_EQ(m_composer.ExportFileName("/out/", "film", 5, ".jpg"), "/out/film_5_SE_IM.jpg") << "an empty place";
}

// A cell carrying cardiac results is saved as a Secondary Capture picture of the cell.
TEST_F(CellDicomWriterTest, SaveAsWritesACellWithCardiacResultsAsSecondaryCapture) {
  CImageBox* cell = Add("CT_small.dcm");
  ASSERT_NE(cell, nullptr);
  cell->SetGraphKind(std::make_unique<CQCAGraph>());
  CTextResult text;
  cell->SetTextResult(&text);
  ASSERT_TRUE(cell->HasCardiacResults());
  // Raw pixels are asked for, yet the file must hold the drawn picture: the cardiac results take
  // precedence over this option.
  m_composer.m_rawPixels = true;
  ASSERT_EQ(m_composer.ExportCellsAsDicom(m_files.Path(), "cardiac"), 1);
  const std::string path = m_composer.ExportFileName(m_files.Path(), "cardiac", 0, ".dcm");
  DcmFileFormat file;
  ASSERT_TRUE(file.loadFile(path.c_str()).good());
  DcmDataset* d = file.getDataset();
  EXPECT_EQ(Text(d, DCM_SOPClassUID), UID_SecondaryCaptureImageStorage);
  EXPECT_EQ(Text(d, DCM_PhotometricInterpretation), "RGB");
  const Uint8* pixels = nullptr;
  unsigned long count = 0;
  ASSERT_TRUE(d->findAndGetUint8Array(DCM_PixelData, pixels, &count).good());
  int lit = 0;
  for (unsigned long i = 0; i < count; i += 3) lit += pixels[i] > 20 ? 1 : 0;
  EXPECT_GT(lit, 0) << "the cell's picture is in the file";
  // No errors of the source are allowed for here, unlike in the tests above: any error the checker
  // finds in this file fails the test.
  for (const std::string& e : kxtest::DciodvfyErrors(path)) ADD_FAILURE() << e;
}

namespace {

// An RGB secondary capture whose four quadrants have four colours: red top left, green top
// right, yellow bottom left, blue bottom right (row 0 is the top row in DICOM). No flip of
// the rows, swap of red and blue or both together maps one of them onto another's colour.
constexpr int kQuadWidth = 64, kQuadHeight = 48;
// The index is the quadrant's number: 0 and 1 are the top row, 2 and 3 the bottom row, left before
// right. The samples are in red, green, blue order.
const unsigned char kQuadColours[4][3] = {{230, 20, 20}, {20, 230, 20}, {230, 230, 20}, {20, 20, 230}};

// Returns false at the first attribute that cannot be set, without saving the file. The one UID
// buffer serves three times because the dataset copies each text before the next UID is generated.
bool WriteFourColourImage(const std::string& path) {
  DcmFileFormat file;
  DcmDataset* d = file.getDataset();
  std::vector<Uint8> pixels(static_cast<size_t>(kQuadWidth * kQuadHeight * 3));
  for (int y = 0; y < kQuadHeight; ++y)
    for (int x = 0; x < kQuadWidth; ++x) {
      // The lower half adds 2 and the right half adds 1: the pixel at x = 40, y = 30 lies in both,
      // since 40 >= 32 and 30 >= 24, and takes colour 3, blue.
      const int quadrant = (y < kQuadHeight / 2 ? 0 : 2) + (x < kQuadWidth / 2 ? 0 : 1);
      std::memcpy(&pixels[static_cast<size_t>((y * kQuadWidth + x) * 3)], kQuadColours[quadrant], 3);
    }
  char uid[100];
  return d->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage).good() &&
         d->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT)).good() &&
         d->putAndInsertString(DCM_StudyInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_STUDY_UID_ROOT)).good() &&
         d->putAndInsertString(DCM_SeriesInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_SERIES_UID_ROOT)).good() &&
         d->putAndInsertString(DCM_Modality, "OT").good() && d->putAndInsertString(DCM_PatientName, "Quad^Four").good() &&
         d->putAndInsertString(DCM_PatientID, "QUAD4").good() && d->putAndInsertString(DCM_SeriesNumber, "1").good() &&
         d->putAndInsertString(DCM_InstanceNumber, "1").good() &&
         d->putAndInsertString(DCM_ConversionType, "WSD").good() &&
         d->putAndInsertUint16(DCM_SamplesPerPixel, 3).good() &&
         d->putAndInsertString(DCM_PhotometricInterpretation, "RGB").good() &&
         d->putAndInsertUint16(DCM_PlanarConfiguration, 0).good() &&
         d->putAndInsertUint16(DCM_Rows, kQuadHeight).good() && d->putAndInsertUint16(DCM_Columns, kQuadWidth).good() &&
         d->putAndInsertUint16(DCM_BitsAllocated, 8).good() && d->putAndInsertUint16(DCM_BitsStored, 8).good() &&
         d->putAndInsertUint16(DCM_HighBit, 7).good() && d->putAndInsertUint16(DCM_PixelRepresentation, 0).good() &&
         d->putAndInsertUint8Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size())).good() &&
         file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good();
}

// The colour cells (saved, printed on a 24-bit printer, archived) read back the right way
// up with red, green and blue where they were: the raster the cell is drawn into runs
// top-down in RGB order as the DICOM pixel module does.
TEST_F(CellDicomWriterTest, ColourCellsKeepTheirOrientationAndColoursInEveryCellFile) {
  const std::string source = m_files.File("four-colours.dcm");
  ASSERT_TRUE(WriteFourColourImage(source));
  CVARNDefaultSerie series(nsModality::OT);
  CViewerImage* image = kxfilmtest::ViewerImageOf(series, source, 0);
  ASSERT_NE(image, nullptr);
  CImageBox* cell = film::NewCellAtFullSize(image);
  ASSERT_NE(cell, nullptr);
  m_composer.AddImage(cell);
  // Without information texts nothing is drawn over the quadrants whose colours are read back.
  m_composer.m_information = 0;
  struct Case {
    int purpose;
    const char* name;
  };
  for (const Case& c : {Case{CFilmComposeurDlg::kSave, "saved"}, Case{CFilmComposeurDlg::kDicomPrint, "printed"},
                        Case{CFilmComposeurDlg::kArchive, "archived"}}) {
    SCOPED_TRACE(c.name);
    const std::string path = m_files.File(std::string(c.name) + ".dcm");
    // The cell is written at the source's own size, so each quadrant keeps its place in pixels.
    // The depth of 24 is passed for all three purposes, as the colours need three samples of 8
    // bits.
    ASSERT_TRUE(m_composer.WriteCellDicomFile(cell, path, c.purpose, kQuadWidth, kQuadHeight, nullptr, 24));
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(path.c_str()).good());
    DcmDataset* d = file.getDataset();
    ASSERT_EQ(Text(d, DCM_PhotometricInterpretation), "RGB");
    ASSERT_EQ(U16(d, DCM_Columns), kQuadWidth);
    ASSERT_EQ(U16(d, DCM_Rows), kQuadHeight);
    const Uint8* pixels = nullptr;
    unsigned long count = 0;
    ASSERT_TRUE(d->findAndGetUint8Array(DCM_PixelData, pixels, &count).good());
    // The pixels are read by computed offsets below, so the test must stop if fewer than 64 * 48 *
    // 3 = 9216 bytes came back.
    ASSERT_GE(count, static_cast<unsigned long>(kQuadWidth * kQuadHeight * 3));
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
      // The sample point is the middle of the quadrant, x 16 or 48 and y 12 or 36, well away from
      // the borders where colours could blend. For quadrant 3 the offset is (36 * 64 + 48) * 3 =
      // 7056.
      const int x = quadrant % 2 == 0 ? kQuadWidth / 4 : 3 * kQuadWidth / 4;
      const int y = quadrant < 2 ? kQuadHeight / 4 : 3 * kQuadHeight / 4;
      const Uint8* p = pixels + (y * kQuadWidth + x) * 3;
      // The palette's samples are either 20 or 230, so a tolerance of 12 allows for small changes
      // in drawing but cannot hide a flipped row or a swapped colour.
      for (int s = 0; s < 3; ++s)
        EXPECT_NEAR(p[s], kQuadColours[quadrant][s], 12) << "quadrant " << quadrant << " sample " << s;
    }
  }
}

// Every cell file names this system as its writer in its meta information, not the DICOM
// toolkit that writes it.
TEST_F(CellDicomWriterTest, CellFilesNameThisSystemAsTheirImplementation) {
  CImageBox* cell = Add("MR_small.dcm");
  ASSERT_NE(cell, nullptr);
  for (const int purpose : {CFilmComposeurDlg::kSave, CFilmComposeurDlg::kDicomPrint, CFilmComposeurDlg::kArchive}) {
    SCOPED_TRACE(purpose);
    // The purpose's number in the name gives each of the three files its own path, so a failed
    // write cannot be covered by an earlier file.
    const std::string path = m_files.File("meta" + std::to_string(purpose) + ".dcm");
    ASSERT_TRUE(m_composer.WriteCellDicomFile(cell, path, purpose, 64, 64, nullptr, 12));
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(path.c_str()).good());
    DcmMetaInfo* meta = file.getMetaInfo();
    EXPECT_EQ(Text(meta, DCM_ImplementationClassUID), ibdcm::ImplementationClassUID());
    EXPECT_EQ(Text(meta, DCM_ImplementationVersionName), "VARN_KOLT_400");
    EXPECT_EQ(Text(meta, DCM_TransferSyntaxUID), UID_LittleEndianExplicitTransferSyntax);
    // The meta information repeats the instance and class of the dataset. Comparing the two with
    // each other holds for every purpose, whatever class the writer picks.
    EXPECT_EQ(Text(meta, DCM_MediaStorageSOPInstanceUID), Text(file.getDataset(), DCM_SOPInstanceUID));
    EXPECT_EQ(Text(meta, DCM_MediaStorageSOPClassUID), Text(file.getDataset(), DCM_SOPClassUID));
  }
}

// A 12-bit print cell on a white background: the bands beside an image of other
// proportions hold the white of 12 bits, and no value goes above it.
TEST_F(CellDicomWriterTest, TwelveBitPrintCellsOnWhiteNeverExceedTheirBitsStored) {
  CImageBox* cell = Add("MR_small.dcm");
  ASSERT_NE(cell, nullptr);
  for (const bool white : {true, false}) {
    SCOPED_TRACE(white ? "white" : "black");
    m_composer.m_whiteBackground = white;
    const std::string path = m_files.File(white ? "white12.dcm" : "black12.dcm");
    // Twice as wide as high: bands left and right of the square image.
    ASSERT_TRUE(m_composer.WriteCellDicomFile(cell, path, CFilmComposeurDlg::kDicomPrint, 160, 80, nullptr, 12));
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(path.c_str()).good());
    DcmDataset* d = file.getDataset();
    EXPECT_EQ(U16(d, DCM_BitsStored), 12);
    const Uint16* words = nullptr;
    unsigned long count = 0;
    ASSERT_TRUE(d->findAndGetUint16Array(DCM_PixelData, words, &count).good());
    ASSERT_EQ(count, 160ul * 80ul);
    // The largest 12-bit value is 4095. The words have 16 bits and could hold more, so a white
    // made for the full word would show here as a value above the limit.
    EXPECT_LE(*std::max_element(words, words + count), 4095);
    // Row 40 is the middle of the cell; column 2 lies in the left band and column 157, read next,
    // in the right one.
    EXPECT_EQ(words[40 * 160 + 2], white ? 4095 : 0) << "the band beside the image";
    EXPECT_EQ(words[40 * 160 + 157], white ? 4095 : 0) << "the band beside the image";
  }
  m_composer.m_whiteBackground = false;
}

}  // namespace
