// A film cell outlives the study it came from: the viewer's images are deleted when the
// study closes (or another opens) while their cells still sit in the composer; drawing the
// page, a print cell raster and a DICOM cell file afterwards must use the cell's own copy.
#include <film/CFilmComposeurDlg.h>
#include <film/FilmCells.h>

#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>

#include <corekit/nsModality.h>
#include <imagebank/CGBitmap.h>
#include <rastercore/TI_Raster.h>

#include <testsupport/Process.h>
#include <testsupport/TempDir.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <gtest/gtest.h>

#include <cstring>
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

}  // namespace
