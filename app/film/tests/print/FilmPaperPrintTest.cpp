// The film composer's pages printed on paper: a private CUPS scheduler with a PDF queue
// takes them, and the printed page (read back with pdftoppm) is compared with the
// composer's own drawing of it; a printer that is gone fails with a clear message and the
// composer keeps its pages.
#include <film/CFilmComposeurDlg.h>

#include "../FilmCellFixture.h"

#include <imagebank/CGBitmap.h>

#include <gdi/gdi.h>
#include <gdi/globalmem.h>
#include <gdi/printing.h>
#include <user/commdlg.h>

#include <testsupport/PrivateCups.h>
#include <testsupport/SettingsFixture.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using kxfilmtest::CellOf;
using kxfilmtest::Sample;

const char kQueue[] = "KxFilmPaper";

QImage ToImage(const CGBitmap& bitmap) {
  // Bottom-up rows of B, G, R (or grey) bytes.
  QImage image(bitmap.GetWidth(), bitmap.GetHeight(), QImage::Format_RGB32);
  const int depth = bitmap.GetDstDepth();
  for (int y = 0; y < bitmap.GetHeight(); ++y) {
    const unsigned char* row = bitmap.GetData() + static_cast<size_t>(bitmap.GetHeight() - 1 - y) * bitmap.GetNBytesPerLine();
    for (int x = 0; x < bitmap.GetWidth(); ++x) {
      if (depth == 8)
        image.setPixel(x, y, qRgb(row[x], row[x], row[x]));
      else
        image.setPixel(x, y, qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
    }
  }
  return image;
}

void SaveOutput(const QImage& image, const char* name) {
  QDir().mkpath(KX_BINARY_DIR "/test-output");
  image.save(QString(KX_BINARY_DIR "/test-output/") + name + ".png");
}

// The process's one scheduler (the print service's client keeps the first it reaches).
kxtest::PrivateCups& Cups() {
  static kxtest::TempDir dir("kx-film-cups");
  static kxtest::PrivateCups cups(dir.Path(), kQueue);
  return cups;
}

class FilmPaperPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s_cups = &Cups();
    if (!s_cups->Ready()) GTEST_SKIP() << s_cups->Error();
    if (!std::filesystem::exists(Sample("CT_small.dcm"))) GTEST_SKIP() << "no pydicom samples";
  }
  // A 2 x 2 page of four real images.
  void FillPage(CFilmComposeurDlg& composer) {
    composer.SetLayout(2, 2);
    for (const char* name : {"CT_small.dcm", "MR_small.dcm", "CT_small.dcm", "MR_small.dcm"}) {
      CImageBox* cell = CellOf(Sample(name), m_rasters);
      ASSERT_NE(cell, nullptr) << name;
      composer.AddImage(cell);
    }
    composer.m_keepFilm = true;
  }
  // The composer's printer: the queue, by its device mode.
  static void ChoosePrinter(CFilmComposeurDlg& composer, const char* name) {
    HGLOBAL devMode = nullptr, devNames = nullptr;
    ASSERT_TRUE(KxGetPrinterDevice(name, &devMode, &devNames));
    const auto* dm = static_cast<const DEVMODEA*>(GlobalLock(devMode));
    ASSERT_TRUE(composer.GetDevMode().SetFromPrintDialog(dm, "winspool", "", nullptr));
    GlobalUnlock(devMode);
    GlobalFree(devMode);
    GlobalFree(devNames);
  }
  static kxtest::PrivateCups* s_cups;
  std::vector<std::unique_ptr<TI_Raster>> m_rasters;
  kxtest::TempDir m_files{"kx-film-paper"};
};
kxtest::PrivateCups* FilmPaperPrintTest::s_cups = nullptr;

TEST_F(FilmPaperPrintTest, APagePrintedOnThePdfQueueIsTheComposersPageOnThePrintableAreaOfThePaper) {
  CFilmComposeurDlg composer;
  FillPage(composer);
  ChoosePrinter(composer, kQueue);
  ASSERT_TRUE(composer.PrintWindows()) << composer.GetLastPrintError();
  EXPECT_EQ(composer.GetImageCount(), 4);

  // The printer's geometry as its context gives it.
  CDC dc;
  ASSERT_TRUE(composer.GetDevMode().CreateDC(dc));
  const int dpi = dc.GetDeviceCaps(LOGPIXELSX);
  const int horz = dc.GetDeviceCaps(HORZRES), vert = dc.GetDeviceCaps(VERTRES);
  const double offX = dc.GetDeviceCaps(PHYSICALOFFSETX) / static_cast<double>(dpi);
  const double offY = dc.GetDeviceCaps(PHYSICALOFFSETY) / static_cast<double>(dpi);
  const double paperW = dc.GetDeviceCaps(PHYSICALWIDTH) / static_cast<double>(dpi);
  const double paperH = dc.GetDeviceCaps(PHYSICALHEIGHT) / static_cast<double>(dpi);
  dc.DeleteDC();
  // The composer's page geometry is the printer's printable area.
  int marginX = 0, marginY = 0;
  composer.GetDevMode().GetMargins(marginX, marginY);
  EXPECT_GT(marginX, 0);
  EXPECT_GT(marginY, 0);

  const std::string pdf = s_cups->WaitForPdf(90);
  ASSERT_FALSE(pdf.empty()) << "the queue wrote no PDF";
  constexpr int kRead = 75;  // pixels per inch of the read-back page
  ASSERT_EQ(kxtest::RunProgram({"pdftoppm", "-png", "-r", std::to_string(kRead), "-singlefile", pdf, m_files.File("page")}), 0);
  QImage paper(QString::fromStdString(m_files.File("page.png")));
  ASSERT_FALSE(paper.isNull());
  SaveOutput(paper, "film_paper_printed_page");
  EXPECT_NEAR(paper.width(), paperW * kRead, 1.5);
  EXPECT_NEAR(paper.height(), paperH * kRead, 1.5);
  // Outside the printable area the paper stays white.
  EXPECT_GT(qGray(paper.pixel(paper.width() / 2, 0)), 240);
  EXPECT_GT(qGray(paper.pixel(0, paper.height() / 2)), 240);

  // The composer's page drawn at the printable size, brought to the read-back scale.
  CGBitmap page;
  composer.SetRenderedPage(0);
  composer.RenderPage(CFilmComposeurDlg::kWindowsPrint, page, horz, vert);
  const QImage drawn = ToImage(page).scaled(static_cast<int>(std::lround(horz * kRead / static_cast<double>(dpi))),
                                            static_cast<int>(std::lround(vert * kRead / static_cast<double>(dpi))),
                                            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  SaveOutput(drawn, "film_paper_composer_page");
  const int x0 = static_cast<int>(std::lround(offX * kRead)), y0 = static_cast<int>(std::lround(offY * kRead));
  double sum = 0;
  long count = 0;
  for (int y = 2; y < drawn.height() - 2; ++y)
    for (int x = 2; x < drawn.width() - 2; ++x) {
      if (x0 + x >= paper.width() || y0 + y >= paper.height()) continue;
      sum += std::abs(qGray(drawn.pixel(x, y)) - qGray(paper.pixel(x0 + x, y0 + y)));
      ++count;
    }
  ASSERT_GT(count, 0);
  EXPECT_LT(sum / count, 12.0) << "the printed page is the composer's page at the printable area's place";
  // Each cell's image shows in its quarter of the printable area.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const int cx = x0 + (i % 2) * drawn.width() / 2 + drawn.width() / 4;
    const int cy = y0 + (i / 2) * drawn.height() / 2 + drawn.height() / 4;
    EXPECT_NEAR(qGray(paper.pixel(cx, cy)), qGray(drawn.pixel(cx - x0, cy - y0)), 40);
  }
}

TEST_F(FilmPaperPrintTest, APrinterThatIsGoneFailsWithAClearMessageAndTheComposerKeepsItsPages) {
  ASSERT_TRUE(s_cups->AddDeadQueue("KxFilmGone"));
  CFilmComposeurDlg composer;
  FillPage(composer);
  composer.m_keepFilm = false;
  ChoosePrinter(composer, "KxFilmGone");
  ASSERT_TRUE(s_cups->RemoveQueue("KxFilmGone"));
  EXPECT_FALSE(composer.PrintWindows());
  EXPECT_NE(composer.GetLastPrintError().find("KxFilmGone"), std::string::npos) << composer.GetLastPrintError();
  EXPECT_NE(composer.GetLastPrintError().find("does not answer"), std::string::npos);
  EXPECT_EQ(composer.GetImageCount(), 4) << "the pages stay";
}

// The paper printer chosen in the composer is the one the next session prints on, with the
// orientation and layout stored for paper printers.
class FilmPrinterChoiceTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    MakeCurrentDatabase();
    if (!Cups().Ready()) GTEST_SKIP() << Cups().Error();
  }
};

TEST_F(FilmPrinterChoiceTest, ThePrinterChoiceAndPageOptionsSurviveARestart) {
  ASSERT_TRUE(Cups().AddDeadQueue("KxOtherPaper"));  // a second printer, the system's default is the PDF queue
  {
    CFilmComposeurDlg composer;
    composer.SetLayout(2, 3);
    HGLOBAL devMode = nullptr, devNames = nullptr;
    ASSERT_TRUE(KxGetPrinterDevice("KxOtherPaper", &devMode, &devNames));
    auto* dm = static_cast<DEVMODEA*>(GlobalLock(devMode));
    dm->dmFields |= DM_ORIENTATION;
    dm->dmOrientation = DMORIENT_LANDSCAPE;
    composer.ChoosePaperPrinter(dm, "KxOtherPaper");
    GlobalUnlock(devMode);
    GlobalFree(devMode);
    GlobalFree(devNames);
    EXPECT_TRUE(composer.m_landscape);
  }
  CFilmComposeurDlg next;
  next.LoadPrinterSettings();
  EXPECT_EQ(next.GetDevMode().GetDeviceName(), "KxOtherPaper");
  EXPECT_TRUE(next.GetDevMode().IsLandscape());
  EXPECT_TRUE(next.m_landscape);
  EXPECT_EQ(next.GetColumns(), 2);
  EXPECT_EQ(next.GetRows(), 3);
  // A printer that is gone: the next session takes the system's default printer.
  ASSERT_TRUE(Cups().RemoveQueue("KxOtherPaper"));
  CFilmComposeurDlg later;
  later.LoadPrinterSettings();
  EXPECT_EQ(later.GetDevMode().GetDeviceName(), kQueue);
  EXPECT_TRUE(Messages().empty()) << Messages().front();
}

}  // namespace
