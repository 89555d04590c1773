// Printing of the main view in the started application: direct printing of a 2 x 2 grid to
// a picture file and to a PDF file (every cell's image drawn for its rectangle of the page
// less its right 154 pixels, with the print texts, the screen cells and layout unchanged
// afterwards, the printer remembered as the last printer), the print preview window, the
// print dialog cancelled, and the last printer of the preferences at the view's start.
#include "StartedFrameFixture.h"

#include <koltoxu/ViewLayout.h>

#include <viewer/CGWnd.h>
#include <viewer/CImagePresentation.h>
#include <viewer/CParametresImage.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>

#include <shapekit/GE_Base.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>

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

namespace {

namespace fs = std::filesystem;

class ViewPrintingTest : public StartedFrameFixture {
 public:
  ViewPrintingTest() : StartedFrameFixture("kx-view-printing") {}
  void SetUp() override {
    StartedFrameFixture::SetUp();
    if (HasFatalFailure()) return;
    app = AfxGetApp();
    ASSERT_NE(app, nullptr);
    app->SelectPrinter(nullptr, nullptr, TRUE);
  }
  void TearDown() override {
    if (app) app->SelectPrinter(nullptr, nullptr, TRUE);
    CVARNViewerView::SaveLastPrinter("");
    StartedFrameFixture::TearDown();
  }

  // Four local copies of pydicom's CT_small, the second to fourth with other window values
  // (so that the cells differ), all loaded, on a 2 x 2 grid.
  void OpenFourImages() {
    const std::vector<std::string> files = WriteCtCopies(4, "1.2.826.0.1.3680043.9.7433.8.", [](int i) {
      return std::vector<std::string>{"(0028,1050)=" + std::to_string(40 + 150 * i), "(0028,1051)=400"};
    });
    ASSERT_FALSE(HasFailure());
    OpenLocalSeries(files, 2, 2);
    if (HasFatalFailure()) return;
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

  // Prints the view to a picture file and reads the page; a name leaves it in test-output.
  QImage PrintedPage(const std::string& name) {
    const std::string png = m_files.File("page" + std::to_string(++m_pages) + ".png");
    PrintTo(png);
    QImage page(QString::fromStdString(png));
    if (!name.empty() && !page.isNull())
      page.save(QString::fromStdString(std::string(KX_BINARY_DIR) + "/test-output/" + name + ".png"));
    return page;
  }
  // The 2 x 2 cells of a page less its right 154 pixels.
  static std::vector<QRect> PageCells(const QImage& page) {
    std::vector<QRect> cells;
    for (const RECT& r : koltoxu::ComputeCaseRects(page.width() - 154, page.height(), 2, 2, 0, 0, 0, true))
      cells.emplace_back(r.left, r.top, r.right - r.left, r.bottom - r.top);
    return cells;
  }
  // Cell i's window made the given size with the image's information texts of the given
  // layers, its picture, then the window and the texts as they were.
  QImage CellRenderedAt(int i, const QSize& size, int layers) {
    CUneImage* cell = view->GetCase(i);
    CGWnd* wnd = cell->GetWnd();
    GE_Container* texts = view->GetCaseImage(i)->GetPresentation()->GetInfoManager()->GetContainer();
    const int screenLayers = texts->GetDisplayedLayers();
    RECT placed;
    ::GetWindowRect(wnd->m_hWnd, &placed);
    ::MapWindowPoints(nullptr, view->m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
    texts->SetDisplayedLayers(layers);
    cell->MoveWindow(0, 0, size.width(), size.height());
    cell->UpdateWindow(true);
    kxtest::PumpMessages();
    ::RedrawWindow(wnd->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    kxtest::PumpMessages();
    const QImage picture = WindowPicture(wnd->m_hWnd);
    texts->SetDisplayedLayers(screenLayers);
    cell->MoveWindow(placed.left, placed.top, placed.right, placed.bottom);
    cell->UpdateWindow(true);
    kxtest::PumpMessages();
    return picture;
  }

  // The printer of the program: a named printer whose output is the file.
  void PrintTo(const std::string& file) {
    app->SelectPrinter(KxMakeDevNames("Film Room", file), nullptr, TRUE);
    frame->SendMessage(WM_COMMAND, 57608, 0);  // the frame routes it to its active view
    kxtest::PumpMessages();
  }

  int m_pages = 0;
  CWinApp* app = nullptr;
};

TEST_F(ViewPrintingTest, DirectPrintingPutsEveryCellOnThePageBesideTheFreeRightBand) {
  OpenFourImages();
  const RECT screenLayout = view->GetLayoutRect();
  const QImage page = PrintedPage("koltoxu_view_printed_page");
  ASSERT_FALSE(page.isNull()) << "no page was written";
  EXPECT_EQ(view->GetLastPrintError(), "");
  // A4 paper at 96 pixels per inch less the printer's margins: portrait, a few hundred pixels.
  EXPECT_GT(page.width(), 500);
  EXPECT_GT(page.height(), page.width());
  // The cells as the page's layout places them: each shows its image on a black ground.
  const std::vector<QRect> rects = PageCells(page);
  ASSERT_EQ(rects.size(), 4u);
  std::vector<double> centres;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const QRect& r = rects[static_cast<size_t>(i)];
    EXPECT_GT(CentreGrey(page, r), 20.0) << "the image, not black";
    EXPECT_EQ(page.pixel(r.left() + r.width() / 2, r.top() + 2) & 0xFFFFFF, 0u) << "the cell's black ground";
    centres.push_back(CentreGrey(page, r));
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

TEST_F(ViewPrintingTest, EachPageCellShowsItsImageFittedToThePageCellNotTheScreenCell) {
  OpenFourImages();
  // Every pixel of the images above the window: the images show white, their bands black.
  for (int i = 0; i < 4; ++i) {
    CParametresImage* state = view->GetCaseImage(i)->GetDisplayState();
    state->SetWindowCenter(-30000);
    state->SetWindowWidth(2);
    state->SetModified();
  }
  view->UpdateAllCases();
  kxtest::PumpMessages();
  // The screen cells are wider than tall; the page cells taller than wide.
  CRect screenCell;
  view->GetCase(0)->GetWnd()->GetClientRect(&screenCell);
  ASSERT_GT(screenCell.Width(), screenCell.Height());
  const QImage page = PrintedPage("koltoxu_view_printed_page_fitted");
  ASSERT_FALSE(page.isNull());
  const std::vector<QRect> rects = PageCells(page);
  ASSERT_EQ(rects.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const QRect& r = rects[static_cast<size_t>(i)];
    ASSERT_GT(r.height(), r.width());
    auto lit = [&](int x, int y) { return (page.pixel(x, y) & 0xFFFFFF) != 0; };
    // Across the middle the square image spans the cell's whole width inside its
    // one-pixel frame (the scale's dark outline crosses it near the right) ...
    const int cy = r.top() + r.height() / 2, cx = r.left() + r.width() / 2;
    EXPECT_TRUE(lit(r.left() + 1, cy));
    EXPECT_TRUE(lit(r.right() - 1, cy));
    int across = 0;
    for (int x = r.left() + 1; x < r.right(); ++x) across += lit(x, cy) ? 1 : 0;
    EXPECT_GE(across, r.width() - 2 - 8);
    // ... and down the middle it is as tall as it is wide: the bands above and below are
    // the room the square leaves in a tall cell, nothing more.
    int top = cy, bottom = cy;
    while (top > r.top() && lit(cx, top - 1)) --top;
    while (bottom < r.bottom() && lit(cx, bottom + 1)) ++bottom;
    const int side = r.width() - 2;
    EXPECT_NEAR(bottom - top + 1, side, 2);
    EXPECT_NEAR(top - r.top(), (r.height() - side) / 2, 2);
  }
}

TEST_F(ViewPrintingTest, APrintedCellHasThePixelsOfItsImageRenderedAtThePageCellSizeWithThePrintTexts) {
  OpenFourImages();
  // The first cell's image flipped and measured on screen beforehand.
  RouteThroughTheApplication();
  Command(1007);
  GE_Manager* measures = view->GetCaseImage(0)->GetPresentation()->GetMeasureManager().get();
  const int measured = measures->GetElementsNumber();
  Command(303);
  const POINT a = CellCentre();
  Drag({{a.x - 40, a.y - 20}, {a.x, a.y}, {a.x + 40, a.y + 30}});
  ASSERT_GT(measures->GetElementsNumber(), measured) << "a distance was drawn";
  Command(10405);
  Render();
  const QImage page = PrintedPage("koltoxu_view_printed_page_cells");
  ASSERT_FALSE(page.isNull());
  const std::vector<QRect> rects = PageCells(page);
  ASSERT_EQ(rects.size(), 4u);
  for (int i : {0, 3}) {
    SCOPED_TRACE(i);
    const QRect& r = rects[static_cast<size_t>(i)];
    CViewerImage* image = view->GetCaseImage(i);
    GE_Container* texts = image->GetPresentation()->GetInfoManager()->GetContainer();
    const int screenLayers = texts->GetDisplayedLayers();
    // The image carries print texts (layer 32) beside its screen texts (layer 4).
    bool printTexts = false;
    for (int k = 0; k < texts->GetElementsNumber(); ++k) printTexts = printTexts || (texts->GetElement(k)->GetLayers() & 32);
    ASSERT_TRUE(printTexts);
    // The same image in a screen cell of the page cell's size, once with the print texts
    // and once with the screen texts.
    const QImage withPrintTexts = CellRenderedAt(i, r.size(), (screenLayers & ~4) | 32);
    const QImage withScreenTexts = CellRenderedAt(i, r.size(), screenLayers);
    withPrintTexts.save(QString::fromStdString(std::string(KX_BINARY_DIR) + "/test-output/koltoxu_view_print_cell_reference_" +
                                               std::to_string(i) + ".png"));
    const QImage printed = page.copy(r);
    // The frame's ring is the screen's highlight colour and black paper: left out.
    auto differing = [&](const QImage& expected) {
      int n = 0;
      for (int y = 1; y < r.height() - 1; ++y)
        for (int x = 1; x < r.width() - 1; ++x)
          if ((expected.pixel(x, y) & 0xFFFFFF) != (printed.pixel(x, y) & 0xFFFFFF)) ++n;
      return n;
    };
    EXPECT_EQ(differing(withPrintTexts), 0) << "the page cell is the image rendered at its size";
    EXPECT_GT(differing(withScreenTexts), 50) << "with the print texts, not the screen texts";
    EXPECT_EQ(texts->GetDisplayedLayers(), screenLayers);
  }
}

TEST_F(ViewPrintingTest, ACellWithoutImageStaysBlackOnThePage) {
  OpenLocalSeries(WriteCtCopies(3, "1.2.826.0.1.3680043.9.7433.8."), 2, 2);
  ASSERT_EQ(view->GetCaseImage(3), nullptr);
  const QImage page = PrintedPage("koltoxu_view_printed_page_three_images");
  ASSERT_FALSE(page.isNull());
  const std::vector<QRect> rects = PageCells(page);
  ASSERT_EQ(rects.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_GT(CentreGrey(page, rects[static_cast<size_t>(i)]), 20.0) << i;
  const QRect& empty = rects[3];
  int lit = 0;
  for (int y = empty.top(); y <= empty.bottom(); ++y)
    for (int x = empty.left(); x <= empty.right(); ++x) lit += (page.pixel(x, y) & 0xFFFFFF) != 0 ? 1 : 0;
  EXPECT_EQ(lit, 0);
}

TEST_F(ViewPrintingTest, PrintingLeavesTheScreenCellsAndTheirDisplayStatesAsTheyWere) {
  OpenFourImages();
  struct Shown {
    std::vector<uint32_t> pixels;
    CRect imageRect;
    float zoom, panX, panY;
    double centre, width;
    int outputWidth, outputHeight;
  };
  auto shown = [&] {
    std::vector<Shown> cells;
    for (int i = 0; i < 4; ++i) {
      CGWnd* wnd = view->GetCase(i)->GetWnd();
      const CParametresImage* state = view->GetCaseImage(i)->GetDisplayState();
      const int w = state->GetOutputWidth(), h = state->GetOutputHeight();
      cells.push_back(Shown{kxtest::ClientPixels(wnd->m_hWnd), wnd->GetImageRect(), state->GetZoomFactor(), state->GetPanX(),
                            state->GetPanY(), state->GetWindowCenter(), state->GetWindowWidth(), w, h});
    }
    return cells;
  };
  const std::vector<Shown> before = shown();
  PrintedPage("");
  const std::vector<Shown> after = shown();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Shown &b = before[static_cast<size_t>(i)], &a = after[static_cast<size_t>(i)];
    EXPECT_TRUE(a.pixels == b.pixels) << "the screen cell shows the same pixels";
    EXPECT_EQ(a.imageRect, b.imageRect);
    EXPECT_FLOAT_EQ(a.zoom, b.zoom);
    EXPECT_FLOAT_EQ(a.panX, b.panX);
    EXPECT_FLOAT_EQ(a.panY, b.panY);
    EXPECT_DOUBLE_EQ(a.centre, b.centre);
    EXPECT_DOUBLE_EQ(a.width, b.width);
    EXPECT_EQ(a.outputWidth, b.outputWidth);
    EXPECT_EQ(a.outputHeight, b.outputHeight);
  }
  // A display change after printing still reaches the screen cell.
  CParametresImage* state = view->GetCaseImage(0)->GetDisplayState();
  state->SetWindowCenter(state->GetWindowCenter() + 300);
  state->SetModified();
  view->UpdateAllCases();
  kxtest::PumpMessages();
  EXPECT_FALSE(kxtest::ClientPixels(view->GetCase(0)->GetWnd()->m_hWnd) == before[0].pixels);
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
  // An independent reader (poppler's pdftoppm) shows the page with the cells on it.
  ASSERT_EQ(kxtest::RunProgram({"pdftoppm", "-png", "-r", "48", "-singlefile", pdf, m_files.File("pdfpage")}), 0);
  QImage page(QString::fromStdString(m_files.File("pdfpage.png")));
  ASSERT_FALSE(page.isNull());
  page.save(QString::fromStdString(std::string(KX_BINARY_DIR) + "/test-output/koltoxu_view_printed_pdf.png"));
  // The first cell's quarter of the page is mostly its black ground and dark image, not
  // white paper.
  int dark = 0, all = 0;
  for (int y = 0; y < page.height() / 2; y += 2)
    for (int x = 0; x < page.width() / 3; x += 2, ++all) dark += qGray(page.pixel(x, y)) < 60 ? 1 : 0;
  EXPECT_GT(dark * 2, all) << "a cell, not white paper";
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
