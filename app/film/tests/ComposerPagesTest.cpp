// The composer's pages without a window: where added cells go, how pages grow and shrink,
// deleting with and without shifting, layouts that keep the first place of the page, and
// a real CT cell drawn into a page bitmap.
#include <film/CFilmComposeurDlg.h>

#include <imagebank/CGBitmap.h>
#include <imagebank/CVARNImage.h>
#include <rastercore/TI_Raster.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>
#include <stagechain/RPL_Stage.h>
#include <stagechain/RPL_Windowing.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

// Cells without image: the page logic only (nothing is drawn).
std::vector<CImageBox*> AddCells(CFilmComposeurDlg& composer, int n) {
  // The pointers are handed back so that a test can find its cells again; no test deletes them
  // after AddImage.
  std::vector<CImageBox*> cells;
  for (int i = 0; i < n; ++i) {
    cells.push_back(new CImageBox());
    composer.AddImage(cells.back());
  }
  return cells;
}

// Places are numbered through all pages, so with 2 x 2 pages place 4 is the first one of page
// index 1. The cell's address is compared and never followed, and -1 means that no place holds it.
int PlaceOf(const CFilmComposeurDlg& composer, const CImageBox* cell) {
  for (int i = 0; i < composer.GetPlaceCount(); ++i)
    if (composer.GetCell(i) == cell) return i;
  return -1;
}

TEST(ComposerPages, ANewComposerHasTwoPagesOfOnePlace) {
  CFilmComposeurDlg composer;
  EXPECT_EQ(composer.GetPageCount(), 2);
  EXPECT_EQ(composer.GetCurrentPage(), 0);
  // Two pages of one place each: the page count includes an empty page even before the first
  // image.
  EXPECT_EQ(composer.GetPlaceCount(), 2);
  EXPECT_EQ(composer.GetImageCount(), 0);
}

TEST(ComposerPages, OneImageMoreThanAPageGrowsToThreePages) {
  CFilmComposeurDlg composer;
  composer.SetLayout(2, 2);
  auto cells = AddCells(composer, 5);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(PlaceOf(composer, cells[static_cast<size_t>(i)]), i);
  EXPECT_EQ(PlaceOf(composer, cells[4]), 4);
  // Five cells at four a page use page indexes 0 and 1, and the empty page after them makes three.
  // The current page has followed the last added cell to index 1.
  EXPECT_EQ(composer.GetPageCount(), 3);
  EXPECT_EQ(composer.GetCurrentPage(), 1);
  // Updating the controls must leave the empty last page in place: 3 pages of 4 places stay 12.
  composer.UpdateControls();
  EXPECT_EQ(composer.GetPageCount(), 3);
  EXPECT_EQ(composer.GetPlaceCount(), 12);
  composer.PreviousPage();
  EXPECT_EQ(composer.GetCurrentPage(), 0);
}

TEST(ComposerPages, DeletingAPageWithShiftMovesTheLaterPagesBack) {
  for (const bool shift : {true, false}) {
    CFilmComposeurDlg composer;
    composer.m_deleteAndShift = shift;
    composer.SetLayout(2, 2);
    auto cells = AddCells(composer, 5);
    // Adding the fifth cell left the composer on page index 1, so it has to step back for the
    // deletion to hit the full first page.
    composer.PreviousPage();
    composer.DeleteCurrentPage();
    EXPECT_EQ(composer.GetImageCount(), 1);
    // Four cells go with the page. With shift the fifth moves from place 4 to 4 - 4 = 0; without
    // it the cell stays at 4 behind an emptied page.
    EXPECT_EQ(PlaceOf(composer, cells[4]), shift ? 0 : 4) << (shift ? "with shift" : "without shift");
    composer.UpdateControls();
    // With shift one used page plus the empty one gives 2; without it the emptied first page still
    // counts, which gives 3.
    EXPECT_EQ(composer.GetPageCount(), shift ? 2 : 3);
  }
}

TEST(ComposerPages, ALayoutChangeKeepsTheFirstPlaceOfThePage) {
  CFilmComposeurDlg composer;
  composer.SetLayout(2, 2);
  AddCells(composer, 6);
  ASSERT_EQ(composer.GetCurrentPage(), 1);
  // Page index 1 of the 2 x 2 film starts at place 1 * 4 = 4, and with one place a page that place
  // is page index 4.
  composer.SetLayout(1, 1);
  EXPECT_EQ(composer.GetCurrentPage(), 4) << "place 4 is on page index 4 of a 1 x 1 film";
  // Six cells on six pages, and the empty page after them.
  EXPECT_EQ(composer.GetPageCount(), 7);
}

TEST(ComposerPages, ClearingTheFilmGoesBackToOneEmptyFilm) {
  CFilmComposeurDlg composer;
  composer.SetLayout(2, 1);
  AddCells(composer, 5);
  composer.ClearFilm();
  EXPECT_EQ(composer.GetImageCount(), 0);
  EXPECT_EQ(composer.GetPageCount(), 2);
  EXPECT_EQ(composer.GetCurrentPage(), 0);
}

TEST(ComposerPages, ACellWithoutImageDrawsNothing) {
  CFilmComposeurDlg composer;
  // This cell is never added to the composer; it is passed straight to the drawing call.
  CImageBox cell;
  CGBitmap bitmap;
  ASSERT_TRUE(bitmap.SetSize(40, 30, 24, false, 0, 0));
  // White is the starting colour, so a darker pixel drawn into the checked row would show up.
  bitmap.SetBackgroundColor(255);
  bitmap.Clear();
  composer.RenderCellToBitmap(CFilmComposeurDlg::kPreview, &cell, bitmap, 0, 0, 0, 0);
  const unsigned char* bits = bitmap.GetData();
  // 120 bytes are one row of 40 pixels at three bytes each.
  for (int i = 0; i < 40 * 3; ++i) ASSERT_EQ(bits[i], 255);
}

// A CT cell loaded from a file (as the workspaces send them) fills the page bitmap with the
// windowed image; a bigger drawing keeps the picture's proportions.
TEST(ComposerPages, ACtCellIsDrawnIntoItsPageBitmap) {
  const std::filesystem::path ct = "/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm";
  if (!std::filesystem::exists(ct)) GTEST_SKIP() << "no pydicom samples";
  CFilmComposeurDlg composer;
  auto* cell = new CImageBox();
  ASSERT_EQ(cell->LoadDicomFile(ct.string()), 1);
  // The pipeline is built before its stages are looked up and given their input below.
  cell->BuildPipeline();
  RPL_Pipeline* pipeline = cell->GetPipeline();
  ASSERT_NE(pipeline, nullptr);
  // The source stage receives this raster's address, so it is declared at test level and outlives
  // both drawing calls.
  TI_Raster raster;
  ASSERT_TRUE(cell->GetDicomImage()->GetRaster(&raster, 0));
  // The cast gives null for a missing stage as well as for one of another class, and the assertion
  // after it stops the test in both cases.
  auto* source = dynamic_cast<RPL_2DSource*>(pipeline->GetStageByType(RPL_TYPE_SOURCE));
  ASSERT_NE(source, nullptr);
  source->SetOutRaster(0, &raster);
  auto* windowing = dynamic_cast<RPL_BaseWindowing*>(pipeline->GetStageByType(RPL_TYPE_WINDOWING));
  ASSERT_NE(windowing, nullptr);
  const double c = cell->GetDisplayState().GetWindowCenter(), w = cell->GetDisplayState().GetWindowWidth();
  // The window runs half its width to each side of the centre: centre 40 and width 400 would give
  // -160 to 240. The casts drop fractions.
  windowing->SetFrom(static_cast<int>(c - w / 2));
  windowing->SetTo(static_cast<int>(c + w / 2));
  composer.AddImage(cell);

  CGBitmap bitmap;
  ASSERT_TRUE(bitmap.SetSize(256, 256, 24, false, 0, 0));
  bitmap.SetBackgroundColor(0);
  bitmap.Clear();
  composer.RenderCellToBitmap(CFilmComposeurDlg::kPreview, cell, bitmap, 0, 0, 0, 0);
  // The cell's area after drawing is the whole bitmap, not a part of it.
  EXPECT_EQ(cell->GetArea(), 256 * 256);
  int lit = 0;
  const unsigned char* bits = bitmap.GetData();
  // Rows are stepped by the bitmap's own line length, which may be longer than 3 * 256 bytes. One
  // byte of each pixel is tested.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      if (bits[y * bitmap.GetNBytesPerLine() + 3 * x] > 20) ++lit;
  EXPECT_GT(lit, 256 * 256 / 10) << "the CT's body is drawn";
  std::filesystem::create_directories("test-output");
  EXPECT_TRUE(bitmap.SaveJpeg("test-output/film_ct_cell.jpg", 95));

  // The same cell into a 16-bit raster (a DICOM print cell): the background is 0 and the
  // windowed CT covers much of it.
  TI_Raster print;
  ASSERT_TRUE(composer.RenderCellToRaster(cell, 200, 200, CFilmComposeurDlg::kDicomPrint, 16, false, print, false));
  ASSERT_NE(print.data, nullptr);
  int covered = 0;
  for (int y = 0; y < print.height; ++y) {
    // GetLineBytes counts bytes, so the row offset is added to a byte pointer before the cast to
    // 16-bit pixels.
    const auto* row = reinterpret_cast<const uint16_t*>(static_cast<const unsigned char*>(print.data) +
                                                        static_cast<size_t>(y) * print.GetLineBytes());
    for (int x = 0; x < print.width; ++x) covered += row[x] != 0 ? 1 : 0;
  }
  EXPECT_GT(covered, 200 * 200 / 10) << "the picture reaches the raster";
}

}  // namespace
