// A DICOM file a workspace sends without elements becomes a film cell that shows the
// viewer's image-information texts of the file (the screen configuration's layers), with
// the image's pixel spacing; a file that cannot be read makes no cell and stays in place.
#include <film/CFilmComposeurDlg.h>
#include <film/CImageBox.h>
#include <film/FilmCells.h>

#include "FilmCellFixture.h"

#include <viewer/CViewerImageInfo.h>
#include <viewer/Vwr_GE_StaticText.h>
#include <viewgrid/IIB_ImageInfoBuilder.h>

#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_TextBox.h>

#include <imagebank/CDICOMImage.h>
#include <imagebank/CGBitmap.h>
#include <rastercore/TI_Raster.h>
#include <testsupport/TempDir.h>

#include <dcmtk/dcmdata/dcdeftag.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using kxfilmtest::Sample;

class WorkspaceFileCellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(Sample("CT_small.dcm"))) GTEST_SKIP() << "no pydicom samples";
    auto screen = std::make_shared<IIB::CImageInfoBuilder>();
    auto print = std::make_shared<IIB::CImageInfoBuilder>();
    ASSERT_TRUE(screen->Load(kxfilmtest::kImageInfos, sizeof kxfilmtest::kImageInfos - 1, "ImageInfos"));
    ASSERT_TRUE(print->Load(kxfilmtest::kImageInfos, sizeof kxfilmtest::kImageInfos - 1, "PrintInfos"));
    CViewerImageInfoFacade::SetBuilders(screen, print);
  }
  void TearDown() override { CViewerImageInfoFacade::SetBuilders(nullptr, nullptr); }
};

TEST_F(WorkspaceFileCellTest, AFileWithoutElementsGetsTheViewersInformationTexts) {
  int result = 0;
  std::unique_ptr<CImageBox> cell(film::NewCellFromFile(Sample("CT_small.dcm"), nullptr, result));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(result, 1);
  std::shared_ptr<GE_Manager> texts = cell->GetInfoManager();
  ASSERT_NE(texts, nullptr);
  ASSERT_NE(texts->GetContainer(), nullptr);
  EXPECT_EQ(texts->GetContainer()->GetDisplayedLayers(), film::kWorkspaceFileTextLayers);
  std::string name, series;
  cell->GetDicomImage()->GetStringVREx(DCM_PatientName, name, false, 0);
  cell->GetDicomImage()->GetStringVREx(DCM_SeriesNumber, series, false, 0);
  ASSERT_FALSE(name.empty());
  std::vector<std::string> shown;
  for (int i = 0; i < texts->GetContainer()->GetElementsNumber(); ++i)
    if (auto* text = dynamic_cast<GE_StaticText*>(texts->GetContainer()->GetElement(i)))
      if (text->GetLayers() & film::kWorkspaceFileTextLayers) shown.push_back(text->GetText());
  std::string all;
  for (const std::string& text : shown) all += "[" + text + "]";
  // The name as the viewer writes it (given names first): its family name is there.
  EXPECT_NE(all.find(name.substr(0, name.find('^'))), std::string::npos) << "the patient's name " << name << " in " << all;
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Se.: " + series), shown.end()) << "the series number";
}

// The texts are drawn long after the viewer's temporary image of the file is gone: they
// keep no link to it (drawing them followed a dangling pointer and crashed).
TEST_F(WorkspaceFileCellTest, TheCellsTextsDrawWithoutTheViewersImage) {
  int result = 0;
  CImageBox* cell = film::NewCellFromFile(Sample("CT_small.dcm"), nullptr, result);
  ASSERT_NE(cell, nullptr);
  CFilmComposeurDlg composer;
  composer.AddImage(cell);
  GE_Container* texts = cell->GetInfoManager()->GetContainer();
  int viewerTexts = 0;
  for (int i = 0; i < texts->GetElementsNumber(); ++i)
    if (auto* text = dynamic_cast<Vwr_GE_StaticText*>(texts->GetElement(i))) {
      ++viewerTexts;
      EXPECT_EQ(text->GetViewerImage(), nullptr);
    }
  EXPECT_GT(viewerTexts, 0);
  // The window text was read from the viewer's image of the file while it lived (its
  // windowing, named as the viewer names the file's own).
  GE_StaticText* window = nullptr;
  for (int i = 0; i < texts->GetElementsNumber(); ++i)
    if (auto* text = dynamic_cast<GE_StaticText*>(texts->GetElement(i)); text && text->HaveCallback() && text->GetCBParam() == 3)
      window = text;
  ASSERT_NE(window, nullptr) << "no window text";
  const CParametresImage& state = cell->GetDisplayState();
  const std::string windowText = "L : " + std::to_string(static_cast<int>(std::lround(state.GetWindowCenter()))) +
                                 ", W : " + std::to_string(static_cast<int>(std::lround(state.GetWindowWidth())));
  for (const int information : {2, 1}) {
    composer.m_information = information;
    CGBitmap page;
    ASSERT_TRUE(page.SetSize(256, 256, 24, false, 0, 0));
    composer.RenderCellToBitmap(CFilmComposeurDlg::kPreview, cell, page, 0, 0, 256, 256);
    TI_Raster raster;
    EXPECT_TRUE(composer.RenderCellToRaster(cell, 256, 256, CFilmComposeurDlg::kDicomPrint, 8, false, raster, false));
    EXPECT_EQ(window->GetText(), windowText + " (default)");
  }
}

// The program removes a workspace's file as soon as its cell is made; the cell is drawn,
// printed and written as a DICOM file long after (the study closed, its images gone), and
// must never go back to the file for what it shows or writes.
TEST_F(WorkspaceFileCellTest, ACellOutlivesItsFileAndTheStudy) {
  kxtest::TempDir dir("kx-film-workspace-gone");
  const std::string path = dir.File("snapshot.dcm");
  std::filesystem::copy_file(Sample("CT_small.dcm"), path);
  int result = 0;
  CImageBox* cell = film::NewCellFromFile(path, nullptr, result);
  ASSERT_NE(cell, nullptr);
  CFilmComposeurDlg composer;
  composer.AddImage(cell);
  const auto drawn = [&] {
    CGBitmap page;
    EXPECT_TRUE(page.SetSize(128, 128, 24, false, 0, 0));
    page.SetBackgroundColor(0);
    page.Clear();
    composer.RenderCellToBitmap(CFilmComposeurDlg::kPreview, cell, page, 0, 0, 128, 128);
    const unsigned char* bits = page.GetData();
    return std::vector<unsigned char>(bits, bits + static_cast<size_t>(page.GetNBytesPerLine()) * 128);
  };
  const std::vector<unsigned char> before = drawn();
  const std::string first = dir.File("cell-before.dcm");
  ASSERT_TRUE(composer.WriteCellDicomFile(cell, first, CFilmComposeurDlg::kDicomPrint, 96, 96, nullptr, 12));
  // Gone, as the program removes it; the frame the cell fetched is let go and fetched again.
  ASSERT_TRUE(std::filesystem::remove(path));
  cell->ReleaseFrame();
  cell->GetDicomImage()->ReleaseFrame(0);
  EXPECT_NE(cell->GetDicomImage()->o_pucGetFrame(0), nullptr) << "the pixels were read from the removed file";
  cell->GetDicomImage()->ReleaseFrame(0);
  EXPECT_EQ(drawn(), before);
  TI_Raster raster;
  EXPECT_TRUE(composer.RenderCellToRaster(cell, 96, 96, CFilmComposeurDlg::kDicomPrint, 16, false, raster, false));
  const std::string second = dir.File("cell-after.dcm");
  ASSERT_TRUE(composer.WriteCellDicomFile(cell, second, CFilmComposeurDlg::kDicomPrint, 96, 96, nullptr, 12));
  EXPECT_EQ(kxtest::TempDir::Read(second).size(), kxtest::TempDir::Read(first).size());
  composer.ClearFilm();
}

TEST_F(WorkspaceFileCellTest, AFileThatCannotBeReadMakesNoCellAndStays) {
  kxtest::TempDir dir("kx-film-workspace");
  const std::string path = dir.File("broken.dcm");
  std::ofstream(path, std::ios::binary) << "not a DICOM file";
  int result = 1;
  EXPECT_EQ(film::NewCellFromFile(path, nullptr, result), nullptr);
  EXPECT_NE(result, 1);
  EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
