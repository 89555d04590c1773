// Printing of the main view in the started application: direct printing of a 2 x 2 grid to
// a picture file and to a PDF file (every cell's picture in its rectangle of the page less
// its right 154 pixels, the screen layout back afterwards, the printer remembered as the
// last printer), the print preview window, the print dialog cancelled, and the last printer
// of the preferences at the view's start.
#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/VARNViewerView.h>
#include <koltoxu/ViewLayout.h>
#include <koltoxu/ViewerMessages.h>

#include <viewer/CGWnd.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNSerie.h>

#include <settings/LayoutPresets.h>

#include <gdi/globalmem.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>
#include <user/commdlg.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

CMainFrame* KxStartedFrame();

namespace {

namespace fs = std::filesystem;

std::string Uid(int i) { return "1.2.826.0.1.3680043.9.7433.8." + std::to_string(i); }

class ViewPrintingTest : public ::testing::Test {
 public:
  void SetUp() override {
    frame = KxStartedFrame();
    ASSERT_NE(frame, nullptr);
    doc = frame->GetViewerDocument();
    ASSERT_NE(doc, nullptr);
    frame->SendMessage(UM_SET_SERIES_GRID, 1, 1);
    kxtest::PumpMessages();
    DbSetLastImageLayout(1, 1);
    app = AfxGetApp();
    ASSERT_NE(app, nullptr);
    app->SelectPrinter(nullptr, nullptr, TRUE);
  }
  void TearDown() override {
    if (app) app->SelectPrinter(nullptr, nullptr, TRUE);
    CVARNViewerView::SaveLastPrinter("");
    if (doc) {
      doc->StopAllDownloads();
      doc->RemoveAllExamens();
    }
    kxtest::PumpMessages();
  }

  static bool Wait(const std::function<bool()>& done, int seconds = 60) {
    return kxtest::PumpUntil(done, seconds * 1000);
  }

  // Four local copies of pydicom's CT_small, the second to fourth turned by DCMTK's dcmodify
  // to other window values (so that the cells differ), all loaded, on a 2 x 2 grid.
  void OpenFourImages() {
    const std::string bytes = kxtest::TempDir::Read(kxtest::PydicomTestFiles() + "/CT_small.dcm");
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i) {
      const std::string path = m_files.Write("series/" + Uid(i) + ".dcm", bytes);
      ASSERT_EQ(kxtest::RunProgram({"dcmodify", "-nb", "-m", "(0008,0018)=" + Uid(i), "-m",
                                    "(0020,0013)=" + std::to_string(i + 1), "-i", "(0028,1050)=" + std::to_string(40 + 150 * i),
                                    "-i", "(0028,1051)=400", path}),
                0);
      files.push_back(path);
    }
    ASSERT_TRUE(doc->OpenFile(files[0]));
    kxtest::PumpMessages();
    view = dynamic_cast<CVARNViewerView*>(frame->GetSplitter().GetPane(0, 0));
    ASSERT_NE(view, nullptr);
    frame->SetActiveView(view);
    CVARNSerie* serie = view->GetCurrentSerie();
    ASSERT_NE(serie, nullptr);
    ASSERT_TRUE(Wait([&] { return serie->GetLoadedCount() == 1; }));
    for (int i = 1; i < 4; ++i) ASSERT_TRUE(serie->AddImagesFromFile(files[static_cast<size_t>(i)]));
    serie->SetImageCount(4);
    ASSERT_TRUE(Wait([&] {
      if (serie->GetLoadedCount() < 4) serie->StartDownload(0, true, viewer::FORMAT_OWN);
      return serie->GetLoadedCount() == 4;
    }));
    ASSERT_TRUE(view->SetLayout(2, 2));
    view->OnFirstPage();
    view->UpdateAllCases();
    kxtest::PumpMessages();
    for (int i = 0; i < 4; ++i) ASSERT_NE(view->GetCaseImage(i), nullptr) << i;
  }

  // The mean grey of the window's picture at its centre (a 20 x 20 square).
  static double CentreGrey(const QImage& image, const QRect& r) {
    double sum = 0;
    int n = 0;
    for (int y = r.center().y() - 10; y < r.center().y() + 10; ++y)
      for (int x = r.center().x() - 10; x < r.center().x() + 10; ++x, ++n) sum += qGray(image.pixel(x, y));
    return n ? sum / n : 0;
  }
  static QImage WindowPicture(HWND hwnd) {
    RECT rc;
    ::GetClientRect(hwnd, &rc);
    const std::vector<uint32_t> px = kxtest::ClientPixels(hwnd);
    QImage image(rc.right, rc.bottom, QImage::Format_RGB32);
    for (int y = 0; y < rc.bottom; ++y)
      for (int x = 0; x < rc.right; ++x) image.setPixel(x, y, px[static_cast<size_t>(y * rc.right + x)]);
    return image;
  }

  // The printer of the program: a named printer whose output is the file.
  void PrintTo(const std::string& file) {
    app->SelectPrinter(KxMakeDevNames("Film Room", file), nullptr, TRUE);
    frame->SendMessage(WM_COMMAND, 57608, 0);  // the frame routes it to its active view
    kxtest::PumpMessages();
  }

  kxtest::TempDir m_files{"kx-view-printing"};
  CMainFrame* frame = nullptr;
  CVARNViewerDoc* doc = nullptr;
  CVARNViewerView* view = nullptr;
  CWinApp* app = nullptr;
};

TEST_F(ViewPrintingTest, DirectPrintingPutsEveryCellOnThePageBesideTheFreeRightBand) {
  OpenFourImages();
  const RECT screenLayout = view->GetLayoutRect();
  const std::string png = m_files.File("page.png");
  PrintTo(png);
  EXPECT_EQ(view->GetLastPrintError(), "");
  QImage page(QString::fromStdString(png));
  ASSERT_FALSE(page.isNull()) << "no page was written";
  page.save(QString::fromStdString(std::string(KX_BINARY_DIR) + "/test-output/koltoxu_view_printed_page.png"));
  // A4 paper at 96 pixels per inch less the printer's margins: portrait, a few hundred pixels.
  EXPECT_GT(page.width(), 500);
  EXPECT_GT(page.height(), page.width());
  // The cells as the page's layout places them; each holds its window's picture scaled
  // to the largest size that keeps its proportions, centred on a black ground.
  const std::vector<RECT> rects = koltoxu::ComputeCaseRects(page.width() - 154, page.height(), 2, 2, 0, 0, 0, true);
  ASSERT_EQ(rects.size(), 4u);
  std::vector<double> centres;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const QRect r(rects[i].left, rects[i].top, rects[i].right - rects[i].left, rects[i].bottom - rects[i].top);
    const QImage screen = WindowPicture(view->GetCase(i)->GetWnd()->m_hWnd);
    const double scale = std::min(static_cast<double>(r.width()) / screen.width(),
                                  static_cast<double>(r.height()) / screen.height());
    const QSize size(static_cast<int>(screen.width() * scale), static_cast<int>(screen.height() * scale));
    const QRect placed(r.left() + (r.width() - size.width()) / 2, r.top() + (r.height() - size.height()) / 2,
                       size.width(), size.height());
    const QImage expected = screen.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double difference = 0;
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x)
        difference += std::abs(qGray(expected.pixel(x, y)) - qGray(page.pixel(placed.left() + x, placed.top() + y)));
    difference /= static_cast<double>(size.width()) * size.height();
    EXPECT_LT(difference, 8.0) << "the page shows the cell's picture";
    EXPECT_GT(CentreGrey(page, placed), 20.0) << "the image, not black";
    EXPECT_EQ(page.pixel(r.left() + r.width() / 2, r.top() + 2) & 0xFFFFFF, 0u) << "the cell's black ground";
    centres.push_back(CentreGrey(page, placed));
  }
  // The cells differ as their windows do: a higher window centre shows darker.
  EXPECT_GT(centres[0], centres[3] + 20);
  // The right band of 154 pixels stays white paper.
  for (int y = 10; y < page.height(); y += 50)
    EXPECT_EQ(page.pixel(page.width() - 77, y) & 0xFFFFFF, 0xFFFFFFu) << y;
  // The screen layout is back; the printer named is the last printer.
  const RECT after = view->GetLayoutRect();
  EXPECT_EQ(after.right - after.left, screenLayout.right - screenLayout.left);
  EXPECT_EQ(after.bottom - after.top, screenLayout.bottom - screenLayout.top);
  EXPECT_EQ(CVARNViewerView::GetLastPrinter(), "Film Room");
  EXPECT_TRUE(view->GetPrintedCaseRects().empty()) << "printing has ended";
}

TEST_F(ViewPrintingTest, DirectPrintingToAPdfFileWritesOnePage) {
  OpenFourImages();
  const std::string pdf = m_files.File("page.pdf");
  PrintTo(pdf);
  EXPECT_EQ(view->GetLastPrintError(), "");
  const std::string bytes = kxtest::TempDir::Read(pdf);
  ASSERT_GT(bytes.size(), 1000u);
  EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
  EXPECT_NE(bytes.find("/Type /Page\n"), std::string::npos);
  EXPECT_EQ(bytes.find("/Count 2"), std::string::npos) << "one page";
  // pdftoppm (poppler) shows the page, when it is installed.
  if (kxtest::RunProgram({"pdftoppm", "-v"}) == 0) {
    ASSERT_EQ(kxtest::RunProgram({"pdftoppm", "-png", "-r", "48", "-singlefile", pdf, m_files.File("pdfpage")}), 0);
    QImage page(QString::fromStdString(m_files.File("pdfpage.png")));
    ASSERT_FALSE(page.isNull());
    page.save(QString::fromStdString(std::string(KX_BINARY_DIR) + "/test-output/koltoxu_view_printed_pdf.png"));
    EXPECT_LT(qGray(page.pixel(page.width() / 4, page.height() / 4)), 250) << "a cell, not white paper";
  }
}

TEST_F(ViewPrintingTest, ThePreviewShowsThePageAndItsCloseButtonPrintsNothing) {
  OpenFourImages();
  bool seen = false;
  QImage shown;
  QTimer::singleShot(200, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dlg = qobject_cast<QDialog*>(w);
      if (!dlg || dlg->objectName() != "KxPrintPreview" || !dlg->isVisible()) continue;
      seen = true;
      if (auto* sheet = dlg->findChild<QLabel*>("KxPreviewPage")) shown = sheet->pixmap().toImage();
      dlg->grab().save(QString::fromStdString(std::string(KX_BINARY_DIR) + "/test-output/koltoxu_view_print_preview.png"));
      if (auto* close = dlg->findChild<QPushButton*>("KxPreviewClose")) close->click();
    }
  });
  const std::string png = m_files.File("never.png");
  app->SelectPrinter(KxMakeDevNames("Film Room", png), nullptr, TRUE);
  frame->SendMessage(WM_COMMAND, 57609, 0);
  kxtest::PumpMessages();
  EXPECT_TRUE(seen) << "no preview window";
  ASSERT_FALSE(shown.isNull());
  // The page at half size: the first cell's grey centre sits in the upper left quarter.
  EXPECT_GT(shown.height(), shown.width());
  EXPECT_GT(qGray(shown.pixel(shown.width() / 5, shown.height() / 4)), 20);
  EXPECT_EQ(shown.pixel(shown.width() - 20, shown.height() / 2) & 0xFFFFFF, 0xFFFFFFu) << "the free right band";
  EXPECT_FALSE(fs::exists(png)) << "closing the preview prints nothing";
}

TEST_F(ViewPrintingTest, ACancelledPrintDialogPrintsNothingAndKeepsTheLastPrinter) {
  OpenFourImages();
  CVARNViewerView::SaveLastPrinter("Ward Printer");
  bool seen = false;
  QTimer::singleShot(200, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dlg = qobject_cast<QDialog*>(w);
      if (!dlg || dlg->objectName() != "KxPrintDialog" || !dlg->isVisible()) continue;
      seen = true;
      dlg->reject();
    }
  });
  frame->SendMessage(WM_COMMAND, 57607, 0);
  kxtest::PumpMessages();
  EXPECT_TRUE(seen) << "no print dialog";
  EXPECT_EQ(view->GetLastPrintError(), "");
  EXPECT_EQ(CVARNViewerView::GetLastPrinter(), "Ward Printer");
  EXPECT_TRUE(view->GetPrintedCaseRects().empty());
}

TEST_F(ViewPrintingTest, TheLastPrinterIsSelectedOnlyWhenItIsInstalled) {
  CVARNViewerView::SaveLastPrinter("No Such Printer");
  EXPECT_EQ(CVARNViewerView::GetLastPrinter(), "No Such Printer");
  CVARNViewerView probe;  // its construction selects the last printer when it can
  EXPECT_EQ(app->m_hDevNames, nullptr) << "the default printer stays";
  EXPECT_EQ(app->m_hDevMode, nullptr);
  CVARNViewerView::SaveLastPrinter("");
  EXPECT_EQ(CVARNViewerView::GetLastPrinter(), "");
}

}  // namespace
