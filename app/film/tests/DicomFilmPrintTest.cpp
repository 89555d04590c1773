// The composer's pages printed on a DICOM film printer (DCMTK's dcmprscp): one image box
// per occupied place at the cell size of the film, empty places stay empty, and a printer that does not answer fails with its reason while
// the composer keeps its pages and no cell file is left behind.
#include <film/CFilmComposeurDlg.h>
#include <film/FilmCells.h>

#include "FilmCellFixture.h"

#include <filmprint/CDicomPrintManagement.h>
#include <filmprint/DPtRecords.h>
#include <spoolkit/Config.h>

#include <testsupport/PrintServer.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>

#include <win32/files.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kxfilmtest::CellOf;
using kxfilmtest::Sample;

DPt::PrinterParams Printer(int port) {
  DPt::PrinterParams p;
  p.description = "Film room printer";
  p.myAETitle = "KOLTOXU";
  p.aeTitle = "TESTPRINTER";
  p.hostName = "127.0.0.1";
  p.port = port;
  p.bitDepth = 8;
  return p;
}

// A small film (pixels at 50 dpi) so that the test stays quick.
DPt::FilmDesc Film() {
  DPt::FilmDesc f;
  f.filmSizeId = "8INX10IN";
  f.width = 400;
  f.length = 500;
  f.resolution = 50;
  f.filmType = DPt::CLEAR_FILM;
  return f;
}

std::string PrintFolder() {
  char temp[MAX_PATH] = "";
  GetTempPathA(MAX_PATH, temp);
  return (fs::path(temp) / "DicomPrint").string();
}

size_t FilesUnder(const std::string& folder) {
  std::error_code ec;
  size_t n = 0;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) ++n;
  return n;
}

class DicomFilmPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kxtest::OnPath("dcmprscp")) GTEST_SKIP() << "dcmprscp is not installed";
    if (!fs::exists(Sample("CT_small.dcm"))) GTEST_SKIP() << "no pydicom samples";
    m_server = std::make_unique<kxtest::PrintServer>(fs::path(m_dir.Path()) / "printer");
    // The print job's folders go under the test's own temporary folder, so that the count of
    // what a job leaves behind sees no other test's job running at the same time.
    if (const char* old = std::getenv("TMPDIR")) m_oldTmp = old;
    fs::create_directories(fs::path(m_dir.Path()) / "tmp");
    setenv("TMPDIR", (fs::path(m_dir.Path()) / "tmp").c_str(), 1);
    // Printing reads and completes the spooler's configuration: the test's own.
    fs::create_directories(fs::path(m_dir.Path()) / "conf");
    std::ofstream((fs::path(m_dir.Path()) / "conf" / "spooler.conf").string(), std::ios::binary)
        << "Exchange directory root path = " << (fs::path(m_dir.Path()) / "exchange").string() << "\n";
    config::setConfigurationFilePath((fs::path(m_dir.Path()) / "conf" / "spooler.conf").string());
  }
  void TearDown() override {
    config::setConfigurationFilePath("");
    DPt::CDicomPrintManagement::EnableLog(false);
    if (m_oldTmp) setenv("TMPDIR", m_oldTmp->c_str(), 1);
    else unsetenv("TMPDIR");
  }
  CImageBox* Add(const char* name) {
    CImageBox* cell = CellOf(Sample(name), m_rasters);
    if (cell) m_composer.AddImage(cell);
    return cell;
  }
  kxtest::TempDir m_dir{"kx-dicomfilm"};
  std::optional<std::string> m_oldTmp;
  std::unique_ptr<kxtest::PrintServer> m_server;
  std::vector<std::unique_ptr<TI_Raster>> m_rasters;
  CFilmComposeurDlg m_composer;
};

TEST_F(DicomFilmPrintTest, ThePrinterStoresOneImageBoxPerOccupiedPlaceAtTheCellSizeAndTheCellFilesGo) {
  ASSERT_TRUE(m_server->Start()) << m_server->Error();
  m_composer.SetLayout(2, 2);
  for (const char* name : {"CT_small.dcm", "MR_small.dcm", "CT_small.dcm"}) ASSERT_NE(Add(name), nullptr) << name;
  m_composer.m_keepFilm = true;
  const size_t before = FilesUnder(PrintFolder());
  ASSERT_TRUE(m_composer.PrintDicomOn(Printer(m_server->Port()), Film())) << m_composer.GetLastPrintError();
  EXPECT_EQ(m_composer.GetImageCount(), 3);
  EXPECT_EQ(FilesUnder(PrintFolder()), before) << "the cell files are gone";
  // A 400 x 500 film in 2 x 2: boxes of 200 x 250 pixels at 8 bits; the fourth place is empty.
  const auto images = m_server->StoredFiles("HG_");
  ASSERT_EQ(images.size(), 3u);
  for (const fs::path& image : images) {
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(image.c_str()).good());
    Uint16 rows = 0, columns = 0, bits = 0;
    file.getDataset()->findAndGetUint16(DCM_Rows, rows);
    file.getDataset()->findAndGetUint16(DCM_Columns, columns);
    file.getDataset()->findAndGetUint16(DCM_BitsAllocated, bits);
    EXPECT_EQ(rows, 250);
    EXPECT_EQ(columns, 200);
    EXPECT_EQ(bits, 8);
  }
  EXPECT_EQ(m_server->StoredFiles("SP_").size(), 1u) << "one film";
}

// The rows of a raster of 8-bit pixels without their padding.
std::vector<unsigned char> Rows8(const TI_Raster& raster) {
  std::vector<unsigned char> pixels;
  for (int y = 0; y < raster.height; ++y) {
    const auto* row = static_cast<const unsigned char*>(raster.data) + static_cast<size_t>(y) * raster.GetLineBytes();
    pixels.insert(pixels.end(), row, row + raster.width);
  }
  return pixels;
}

TEST_F(DicomFilmPrintTest, TheImagesThePrinterStoredAreTheComposersRenderingOfTheCells) {
  ASSERT_TRUE(m_server->Start()) << m_server->Error();
  m_composer.SetLayout(2, 2);
  std::vector<CImageBox*> cells;
  // Cells as the composer makes them from DICOM files, never drawn by a page view before.
  for (const char* name : {"CT_small.dcm", "MR_small.dcm", "MR_small_bigendian.dcm", "CT_small.dcm"}) {
    int result = 0;
    if (CImageBox* cell = film::NewCellFromFile(Sample(name), nullptr, result)) {
      m_composer.AddImage(cell);
      cells.push_back(cell);
    }
  }
  ASSERT_EQ(cells.size(), 4u) << "a full 2 x 2 page";
  m_composer.m_keepFilm = true;
  ASSERT_TRUE(m_composer.PrintDicomOn(Printer(m_server->Port()), Film())) << m_composer.GetLastPrintError();

  // What the composer renders for each cell at the film's cell size (200 x 250, 8 bits),
  // as byte strings (GCC 12 misjudged the bound of comparing byte vectors at -O3).
  std::multiset<std::string> expected;
  for (CImageBox* cell : cells) {
    TI_Raster raster;
    ASSERT_TRUE(m_composer.RenderCellToRaster(cell, 250, 200, CFilmComposeurDlg::kDicomPrint, 8, false, raster,
                                              cell->GetDicomImage()->IsMonochrome1()));
    ASSERT_NE(raster.data, nullptr);
    const std::vector<unsigned char> rows = Rows8(raster);
    expected.insert(std::string(rows.begin(), rows.end()));
  }
  std::multiset<std::string> printed;
  for (const fs::path& image : m_server->StoredFiles("HG_")) {
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(image.c_str()).good());
    const Uint8* pixels = nullptr;
    unsigned long count = 0;
    ASSERT_TRUE(file.getDataset()->findAndGetUint8Array(DCM_PixelData, pixels, &count).good()) << image;
    ASSERT_EQ(count, 200u * 250u) << image;
    printed.insert(std::string(reinterpret_cast<const char*>(pixels), count));
  }
  EXPECT_EQ(printed.size(), cells.size());
  EXPECT_TRUE(printed == expected) << "each printed image is, pixel for pixel, the composer's rendering of a cell";
  int lit = 0;
  for (const auto& pixels : printed)
    for (unsigned char v : pixels) lit += v > 20 ? 1 : 0;
  EXPECT_GT(lit, static_cast<int>(cells.size()) * 200 * 250 / 10) << "the pictures reach the film";
}

TEST(DicomFilmPrintTurn, TheBorderSideTheKeptSideAndTheVerticalFlipDecideTheTurn) {
  struct Case {
    int border, side;
    bool flipped, turned;
  };
  for (const Case& c : {Case{DPt::BORDER_ANY, 1, false, false}, Case{DPt::BORDER_ANY, 2, true, false},
                        Case{DPt::BORDER_LEFT, 1, false, true}, Case{DPt::BORDER_LEFT, 1, true, false},
                        Case{DPt::BORDER_LEFT, 2, true, true}, Case{DPt::BORDER_LEFT, 2, false, false},
                        Case{DPt::BORDER_LEFT, 0, false, false}, Case{DPt::BORDER_RIGHT, 1, true, true},
                        Case{DPt::BORDER_RIGHT, 1, false, false}, Case{DPt::BORDER_RIGHT, 2, false, true},
                        Case{DPt::BORDER_RIGHT, 2, true, false}, Case{DPt::BORDER_RIGHT, 0, true, false}})
    EXPECT_EQ(CFilmComposeurDlg::NeedsPrintTurn(c.border, c.side, c.flipped), c.turned)
        << c.border << " " << c.side << " " << c.flipped;
  // Three pixels of two bytes in rows of eight bytes (padding kept), three rows.
  std::vector<unsigned char> pixels = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0, 13, 14, 15, 16, 17, 18, 0, 0};
  CFilmComposeurDlg::TurnHalf(pixels.data(), 3, 3, 8, 2);
  EXPECT_EQ(pixels, (std::vector<unsigned char>{17, 18, 15, 16, 13, 14, 0, 0, 11, 12, 9, 10, 7, 8, 0, 0, 5, 6, 3, 4,
                                                1, 2, 0, 0}));
}

TEST_F(DicomFilmPrintTest, APrinterWithItsBorderOnTheLeftGetsTheImageTheViewerKeptLeftTurnedHalfway) {
  ASSERT_TRUE(m_server->Start()) << m_server->Error();
  m_composer.SetLayout(1, 1);
  int result = 0;
  CImageBox* cell = film::NewCellFromFile(Sample("MR_small.dcm"), nullptr, result);
  ASSERT_NE(cell, nullptr);
  m_composer.AddImage(cell);
  cell->GetDisplayState().SetPanConstraint(TI_PAN_KEEP_LEFT);
  m_composer.m_keepFilm = true;
  DPt::PrinterParams printer = Printer(m_server->Port());
  printer.border = DPt::BORDER_LEFT;
  ASSERT_TRUE(m_composer.PrintDicomOn(printer, Film())) << m_composer.GetLastPrintError();
  // The film's one box: 400 x 500 pixels, the composer's rendering turned by 180 degrees.
  TI_Raster raster;
  ASSERT_TRUE(m_composer.RenderCellToRaster(cell, 500, 400, CFilmComposeurDlg::kDicomPrint, 8, false, raster, false));
  std::vector<unsigned char> expected = Rows8(raster);
  CFilmComposeurDlg::TurnHalf(expected.data(), 400, 500, 400, 1);
  const auto images = m_server->StoredFiles("HG_");
  ASSERT_EQ(images.size(), 1u);
  DcmFileFormat file;
  ASSERT_TRUE(file.loadFile(images.front().c_str()).good());
  const Uint8* pixels = nullptr;
  unsigned long count = 0;
  ASSERT_TRUE(file.getDataset()->findAndGetUint8Array(DCM_PixelData, pixels, &count).good());
  ASSERT_EQ(count, expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), pixels)) << "the printed image is the cell turned";
  EXPECT_FALSE(std::equal(expected.begin(), expected.end(), Rows8(raster).begin())) << "the cell is not symmetric";
}

TEST_F(DicomFilmPrintTest, APrinterThatDoesNotAnswerFailsWithItsReasonAndTheComposerKeepsItsPages) {
  m_composer.SetLayout(1, 1);
  ASSERT_NE(Add("CT_small.dcm"), nullptr);
  const size_t before = FilesUnder(PrintFolder());
  EXPECT_FALSE(m_composer.PrintDicomOn(Printer(kxtest::PrintServer::FreePort()), Film()));
  EXPECT_FALSE(m_composer.GetLastPrintError().empty());
  EXPECT_EQ(m_composer.GetImageCount(), 1);
  EXPECT_EQ(FilesUnder(PrintFolder()), before) << "no cell file is left behind";
}

TEST_F(DicomFilmPrintTest, APrintCompletesTheSpoolerConfigurationAndLogsTheAssociationUnderTheDataFolder) {
  ASSERT_TRUE(m_server->Start()) << m_server->Error();
  const fs::path data = fs::path(m_dir.Path()) / "data";
  fs::create_directories(data);
  m_composer.SetProgramDataPath(data.string());
  DPt::CDicomPrintManagement::EnableLog(true);
  ASSERT_NE(Add("CT_small.dcm"), nullptr);
  m_composer.m_keepFilm = true;
  ASSERT_TRUE(m_composer.PrintDicomOn(Printer(m_server->Port()), Film())) << m_composer.GetLastPrintError();
  // The log folder is made, and the log is named after the printer as stored, spaces kept.
  std::vector<std::string> logs;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(data / "logfiles" / "VARNPRINTSCU", ec))
    logs.push_back(entry.path().filename().string());
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs.front().rfind("PRINTSCU_Film room printer_", 0), 0u) << logs.front();
  EXPECT_EQ(logs.front().size(), std::string("PRINTSCU_Film room printer_YYYYMMDD_HHMMSS.log").size()) << logs.front();
  EXPECT_GT(fs::file_size(data / "logfiles" / "VARNPRINTSCU" / logs.front()), 0u);
  // The spooler's configuration was completed (its export path filled in) before printing.
  std::ifstream conf((fs::path(m_dir.Path()) / "conf" / "spooler.conf").string());
  const std::string text((std::istreambuf_iterator<char>(conf)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Export path"), std::string::npos) << text;
  // A printer description holding a path separator keeps the log inside its folder.
  EXPECT_EQ(fs::path(CFilmComposeurDlg::PrintLogFileName("/logs", "a/../b")).parent_path(), fs::path("/logs"));
}

TEST_F(DicomFilmPrintTest, TheFilmSessionLabelFollowsThePrintersSetting) {
  CImageBox* cell = Add("CT_small.dcm");
  ASSERT_NE(cell, nullptr);
  std::string id, accession;
  cell->GetDicomImage()->GetStringVREx(DCM_PatientID, id, false, 0);
  cell->GetDicomImage()->GetStringVREx(DCM_AccessionNumber, accession, false, 0);
  EXPECT_EQ(CFilmComposeurDlg::GetFilmSessionLabel(cell->GetDicomImage(), "PATIENT ID"), id);
  EXPECT_EQ(CFilmComposeurDlg::GetFilmSessionLabel(cell->GetDicomImage(), "PATIENT ID AND ACCESSION NUMBER"),
            id + "|" + accession);
  EXPECT_EQ(CFilmComposeurDlg::GetFilmSessionLabel(cell->GetDicomImage(), "NONE"), "");
  EXPECT_EQ(CFilmComposeurDlg::GetFilmSessionLabel(cell->GetDicomImage(), "SOMETHING"), "");
  EXPECT_EQ(CFilmComposeurDlg::GetFilmSessionLabel(nullptr, "PATIENT ID"), "");
}

}  // namespace
