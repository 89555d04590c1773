// A film cell outlives the study it came from: the viewer's images are deleted when the
// study closes (or another opens) while their cells still sit in the composer; drawing the
// page, a print cell raster and a DICOM cell file afterwards must use the cell's own copy.
#include <film/CFilmComposeurDlg.h>
#include <film/FilmCells.h>

#include "FilmCellFixture.h"

#include <viewer/CViewerImageInfo.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <viewgrid/IIB_ImageInfoBuilder.h>

#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_TextBox.h>

#include <corekit/nsModality.h>
#include <imagebank/CGBitmap.h>
#include <rastercore/TI_Raster.h>

#include <testsupport/Process.h>
#include <testsupport/TempDir.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> Pixels(const CGBitmap& bitmap) {
  const unsigned char* bits = bitmap.GetData();
  return std::vector<unsigned char>(bits, bits + static_cast<size_t>(bitmap.GetNBytesPerLine()) * 128);
}

CGBitmap Drawn(CFilmComposeurDlg& composer, CImageBox* cell) {
  CGBitmap bitmap;
  EXPECT_TRUE(bitmap.SetSize(128, 128, 24, false, 0, 0));
  bitmap.SetBackgroundColor(0);
  bitmap.Clear();
  composer.RenderCellToBitmap(CFilmComposeurDlg::kPreview, cell, bitmap, 0, 0, 0, 0);
  return bitmap;
}

TEST(CellAfterStudyClosed, CellsSentFromAStudyDrawAndPrintTheSamePixelsAfterItCloses) {
  kxtest::TempDir files;
  CFilmComposeurDlg composer;
  composer.SetLayout(2, 1);
  CImageBox* cell = nullptr;
  std::vector<unsigned char> before;
  {
    // The study: one CT series loaded as the viewer loads a local file.
    auto series = std::make_unique<CVARNDefaultSerie>(nsModality::CT);
    series->SetSourceKind(viewer::KIND_SINGLE_FILE);
    auto* image = new CViewerImage(series.get());
    ASSERT_TRUE(image->SetLocalFile(kxtest::PydicomTestFiles() + "/CT_small.dcm", 0));
    series->InsertImage(image);
    series->SetImageCount(series->GetImageCount());
    ASSERT_TRUE(image->LoadLocalFile()) << image->GetLastError();
    image->OnImageLoaded();
    image->SetLoaded(true);
    cell = film::NewCellAtFullSize(image);
    ASSERT_NE(cell, nullptr);
    EXPECT_NE(static_cast<void*>(cell->GetDicomImage()), static_cast<void*>(image->GetImageObject()))
        << "the cell holds its own image object";
    composer.AddImage(cell);
    before = Pixels(Drawn(composer, cell));
    // The study closes: the series deletes its images.
  }
  const std::vector<unsigned char> after = Pixels(Drawn(composer, cell));
  EXPECT_EQ(after, before) << "the cell draws the same picture once the study is gone";
  int lit = 0;
  for (size_t i = 0; i < after.size(); i += 3) lit += after[i] > 20 ? 1 : 0;
  EXPECT_GT(lit, 128 * 128 / 10) << "the CT is drawn";

  TI_Raster raster;
  ASSERT_TRUE(composer.RenderCellToRaster(cell, 96, 96, CFilmComposeurDlg::kDicomPrint, 16, false, raster, false));
  const std::string path = files.File("cell.dcm");
  ASSERT_TRUE(composer.WriteCellDicomFile(cell, path, CFilmComposeurDlg::kDicomPrint, 96, 96, nullptr, 12));
  DcmFileFormat file;
  ASSERT_TRUE(file.loadFile(path.c_str()).good());
  OFString patient;
  EXPECT_TRUE(file.getDataset()->findAndGetOFString(DCM_PatientID, patient).good());
  EXPECT_FALSE(patient.empty()) << "the cell file keeps the image's attributes";
  composer.ClearFilm();
}


// The viewer's information texts (patient, series, windowing) read their values by a
// callback into the viewer's image; the cells' copies of them were drawn after File > Open
// had deleted that image (Save as, print and archive followed a freed pointer).
class CellTextsAfterStudyClosed : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kxfilmtest::Sample("CT_small.dcm"))) GTEST_SKIP() << "no pydicom samples";
    auto screen = std::make_shared<IIB::CImageInfoBuilder>();
    auto print = std::make_shared<IIB::CImageInfoBuilder>();
    ASSERT_TRUE(screen->Load(kxfilmtest::kImageInfos, sizeof kxfilmtest::kImageInfos - 1, "ImageInfos"));
    ASSERT_TRUE(print->Load(kxfilmtest::kImageInfos, sizeof kxfilmtest::kImageInfos - 1, "PrintInfos"));
    CViewerImageInfoFacade::SetBuilders(screen, print);
  }
  void TearDown() override { CViewerImageInfoFacade::SetBuilders(nullptr, nullptr); }
};

std::string ShownTexts(CImageBox* cell) {
  std::string all;
  GE_Container* texts = cell->GetInfoManager() ? cell->GetInfoManager()->GetContainer() : nullptr;
  for (int i = 0; texts && i < texts->GetElementsNumber(); ++i)
    if (auto* text = dynamic_cast<GE_StaticText*>(texts->GetElement(i))) all += "[" + text->GetText() + "]";
  return all;
}

TEST_F(CellTextsAfterStudyClosed, CopiedAndFullSizeCellsSaveAndPrintTheirTextsOnceTheStudyIsGone) {
  kxtest::TempDir files;
  for (const bool copied : {true, false}) {
    SCOPED_TRACE(copied ? "copied viewer cell" : "cell at full size");
    CFilmComposeurDlg composer;
    // "viewer": the viewer's information texts are drawn.
    composer.m_information = 2;
    composer.SetLayout(2, 2);
    std::string name, textsWhenSent;
    std::vector<CImageBox*> cells;
    {
      // The study as the viewer holds it: its image shows its information texts.
      CVARNDefaultSerie series(nsModality::CT);
      CViewerImage* image = kxfilmtest::ViewerImageOf(series, kxfilmtest::Sample("CT_small.dcm"), 0);
      ASSERT_NE(image, nullptr);
      image->GetImageObject()->GetStringVREx(DCM_PatientName, name, false, 0);
      ASSERT_FALSE(name.empty());
      CUneImage viewerCell;
      viewerCell.BuildPipeline();
      const int w = static_cast<int>(image->GetImageObject()->GetWidth());
      const int h = static_cast<int>(image->GetImageObject()->GetHeight());
      for (int i = 0; i < 3; ++i) {
        CImageBox* cell = copied ? film::NewCellFromViewerCell(&viewerCell, image, CRect(0, 0, w, h))
                                 : film::NewCellAtFullSize(image);
        ASSERT_NE(cell, nullptr);
        composer.AddImage(cell);
        cells.push_back(cell);
      }
      textsWhenSent = ShownTexts(cells.front());
      // The study goes (File > Open, another DICOMDIR or served study): the series deletes
      // its image, its presentation and its managers.
    }
    EXPECT_NE(textsWhenSent.find(name.substr(0, name.find('^'))), std::string::npos)
        << "the patient's name " << name << " among " << textsWhenSent;
    // Save as (the JPEG pages and the DICOM cells), the print cells and an archive's cells.
    EXPECT_EQ(composer.ExportPagesAsJpeg(files.Path(), copied ? "copied" : "full"), 1);
    for (CImageBox* cell : cells) {
      TI_Raster raster;
      EXPECT_TRUE(composer.RenderCellToRaster(cell, 96, 96, CFilmComposeurDlg::kDicomPrint, 12, false, raster, false));
      EXPECT_TRUE(composer.WriteCellDicomFile(cell, files.File("archived.dcm"), CFilmComposeurDlg::kArchive, 96, 96,
                                              nullptr, 8));
    }
    EXPECT_EQ(ShownTexts(cells.front()), textsWhenSent) << "the texts keep the values they had when sent";
    composer.ClearFilm();
  }
}
}  // namespace
