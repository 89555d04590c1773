// Printer device contexts over Qt Print Support: on a private CUPS scheduler with a PDF
// queue (the printed page read back with pdftoppm), on files in place of a printer, and
// on printers that are not there.
#include <user/commdlg.h>

#include <gdi/gdi.h>
#include <gdi/globalmem.h>
#include <gdi/printing.h>

#include <testsupport/PrivateCups.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

const char kQueue[] = "KxFilmPaper";

// An A4 portrait device mode at the resolution given (0: none named).
DEVMODEA A4(int dpi, bool landscape = false) {
  DEVMODEA dm;
  std::memset(&dm, 0, sizeof dm);
  dm.dmSize = sizeof dm;
  dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
  dm.dmPaperSize = DMPAPER_A4;
  dm.dmOrientation = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  if (dpi > 0) {
    dm.dmFields |= DM_YRESOLUTION;
    dm.dmYResolution = static_cast<short>(dpi);
  }
  return dm;
}

// A black square of one inch whose top left corner lies one inch right of and below the
// printable area's, and a grey band along the printable area's top edge.
void DrawMarks(HDC dc) {
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  RECT square{dpi, dpi, 2 * dpi, 2 * dpi};
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  FillRect(dc, &square, black);
  RECT band{0, 0, GetDeviceCaps(dc, HORZRES), dpi / 10};
  HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
  FillRect(dc, &band, grey);
  DeleteObject(grey);
}

// The bounding box of the dark pixels (grey < 64) of a picture.
QRect DarkBox(const QImage& page) {
  int left = page.width(), top = page.height(), right = -1, bottom = -1;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (qGray(page.pixel(x, y)) < 64) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

void SaveOutput(const QImage& page, const char* name) {
  QDir().mkpath(KX_BINARY_DIR "/test-output");
  page.save(QString(KX_BINARY_DIR "/test-output/") + name + ".png");
}

class PrinterDcTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_dir = new kxtest::TempDir("kx-cups");
    s_cups = new kxtest::PrivateCups(s_dir->Path(), kQueue);
  }
  static void TearDownTestSuite() {
    delete s_cups;
    delete s_dir;
  }
  void SetUp() override {
    if (!s_cups->Ready()) GTEST_SKIP() << s_cups->Error();
  }
  static kxtest::TempDir* s_dir;
  static kxtest::PrivateCups* s_cups;
  kxtest::TempDir m_files{"kx-printdc"};
};
kxtest::TempDir* PrinterDcTest::s_dir = nullptr;
kxtest::PrivateCups* PrinterDcTest::s_cups = nullptr;

TEST_F(PrinterDcTest, TheQueueIsAPrinterWithItsResolutionPaperAndMarginsInItsDeviceMode) {
  HGLOBAL devMode = nullptr, devNames = nullptr;
  ASSERT_TRUE(KxGetPrinterDevice(kQueue, &devMode, &devNames));
  EXPECT_EQ(KxDevNamesDevice(devNames), kQueue);
  const auto* dm = static_cast<const DEVMODEA*>(GlobalLock(devMode));
  ASSERT_NE(dm, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(dm->dmDeviceName), kQueue);
  ASSERT_TRUE(dm->dmFields & DM_YRESOLUTION);
  const int dpi = dm->dmYResolution;
  EXPECT_GE(dpi, 300) << "the queue's own resolution";
  EXPECT_LE(dpi, kKxMaxPrinterDpi);
  GlobalUnlock(devMode);

  HDC dc = KxCreatePrinterDC(devMode, devNames);
  ASSERT_NE(dc, nullptr) << KxLastPrintError();
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), dpi);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), dpi);
  // The whole paper and the printable area inside it, in device pixels.
  const int physW = GetDeviceCaps(dc, PHYSICALWIDTH), physH = GetDeviceCaps(dc, PHYSICALHEIGHT);
  const int horz = GetDeviceCaps(dc, HORZRES), vert = GetDeviceCaps(dc, VERTRES);
  const int offX = GetDeviceCaps(dc, PHYSICALOFFSETX), offY = GetDeviceCaps(dc, PHYSICALOFFSETY);
  EXPECT_GT(physW, 0);
  EXPECT_LT(physW, physH) << "portrait";
  EXPECT_GT(horz, 0);
  EXPECT_LE(offX + horz, physW);
  EXPECT_LE(offY + vert, physH);
  RECT clip;
  EXPECT_EQ(GetClipBox(dc, &clip), SIMPLEREGION);
  EXPECT_EQ(clip.right - clip.left, horz);
  EXPECT_EQ(clip.bottom - clip.top, vert);
  EXPECT_TRUE(DeleteDC(dc));
  GlobalFree(devMode);
  GlobalFree(devNames);
}

TEST_F(PrinterDcTest, APagePrintedOnThePdfQueueHasThePapersGeometryAndMargins) {
  DEVMODEA dm = A4(0);
  HDC dc = CreateDC("winspool", kQueue, nullptr, &dm);
  ASSERT_NE(dc, nullptr) << KxLastPrintError();
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  const double offX = GetDeviceCaps(dc, PHYSICALOFFSETX) / static_cast<double>(dpi);
  const double offY = GetDeviceCaps(dc, PHYSICALOFFSETY) / static_cast<double>(dpi);
  const double paperW = GetDeviceCaps(dc, PHYSICALWIDTH) / static_cast<double>(dpi);
  const double paperH = GetDeviceCaps(dc, PHYSICALHEIGHT) / static_cast<double>(dpi);
  EXPECT_NEAR(paperW, 210 / 25.4, 0.01);
  EXPECT_NEAR(paperH, 297 / 25.4, 0.01);
  DOCINFOA info{};
  info.cbSize = sizeof info;
  info.lpszDocName = "Printer context test";
  ASSERT_GT(StartDocA(dc, &info), 0) << KxLastPrintError();
  ASSERT_GT(StartPage(dc), 0);
  DrawMarks(dc);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0) << KxLastPrintError();
  DeleteDC(dc);

  const std::string pdf = s_cups->WaitForPdf(60);
  ASSERT_FALSE(pdf.empty()) << "the queue wrote no PDF";
  // The printed page read by an independent reader at 50 pixels per inch.
  ASSERT_EQ(kxtest::RunProgram({"pdftoppm", "-png", "-r", "50", "-singlefile", pdf, m_files.File("page")}), 0);
  QImage page(QString::fromStdString(m_files.File("page.png")));
  ASSERT_FALSE(page.isNull());
  SaveOutput(page, "printer_dc_pdf_queue_page");
  EXPECT_NEAR(page.width(), paperW * 50, 1.5) << "A4 width";
  EXPECT_NEAR(page.height(), paperH * 50, 1.5) << "A4 height";
  // The square sits one inch inside the printable area, which starts at the margins.
  const QRect box = DarkBox(page);
  ASSERT_FALSE(box.isNull()) << "the square was not printed";
  EXPECT_NEAR(box.left(), (offX + 1) * 50, 2);
  EXPECT_NEAR(box.top(), (offY + 1) * 50, 2);
  EXPECT_NEAR(box.width(), 50, 2);
  EXPECT_NEAR(box.height(), 50, 2);
  // The grey band runs along the printable area's top edge, not the paper's.
  const QRgb band = page.pixel(page.width() / 2, static_cast<int>(offY * 50 + 1));
  EXPECT_NEAR(qGray(band), 128, 30);
  if (offY * 50 >= 3) {
    EXPECT_GT(qGray(page.pixel(page.width() / 2, 0)), 240) << "the margin stays white";
  }
}

TEST_F(PrinterDcTest, APrinterThatIsNotThereGivesNoContextAndSaysSo) {
  ASSERT_TRUE(s_cups->AddDeadQueue("KxGone"));
  DEVMODEA dm = A4(0);
  HDC before = CreateDC("winspool", "KxGone", nullptr, &dm);
  ASSERT_NE(before, nullptr) << KxLastPrintError();
  DeleteDC(before);
  ASSERT_TRUE(s_cups->RemoveQueue("KxGone"));
  for (const char* name : {"KxGone", "No such printer"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(CreateDC("winspool", name, nullptr, &dm), nullptr);
    EXPECT_NE(KxLastPrintError().find("does not answer"), std::string::npos) << KxLastPrintError();
    EXPECT_NE(KxLastPrintError().find(name), std::string::npos);
  }
  // Document calls on what is no printer context are refused.
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  DOCINFOA info{};
  info.cbSize = sizeof info;
  EXPECT_EQ(StartDocA(screen, &info), SP_ERROR);
  EXPECT_EQ(StartPage(screen), SP_ERROR);
  DeleteDC(screen);
}

// Files in place of a printer: each page a picture of the printable area at the device
// mode's resolution.
TEST_F(PrinterDcTest, PagesGoToPicturesAtTheDeviceModesResolution) {
  struct Case {
    int dpi;
    bool landscape;
    int expectDpi;
  };
  for (const Case& c : {Case{150, false, 150}, Case{0, false, 96}, Case{150, true, 150}, Case{2400, false, 600}}) {
    SCOPED_TRACE(std::to_string(c.dpi) + (c.landscape ? " landscape" : " portrait"));
    const std::string png = m_files.File("sheet" + std::to_string(c.dpi) + (c.landscape ? "l" : "p") + ".png");
    DEVMODEA dm = A4(c.dpi, c.landscape);
    HDC dc = CreateDC("winspool", "", png.c_str(), &dm);
    ASSERT_NE(dc, nullptr) << KxLastPrintError();
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), c.expectDpi);
    const int physW = GetDeviceCaps(dc, PHYSICALWIDTH), physH = GetDeviceCaps(dc, PHYSICALHEIGHT);
    // The paper in whole points, as the print service has it.
    EXPECT_NEAR(physW, (c.landscape ? 297 : 210) / 25.4 * c.expectDpi, c.expectDpi / 100.0);
    EXPECT_NEAR(physH, (c.landscape ? 210 : 297) / 25.4 * c.expectDpi, c.expectDpi / 100.0);
    ASSERT_GT(StartDocA(dc, nullptr), 0);
    for (int p = 0; p < 2; ++p) {
      ASSERT_GT(StartPage(dc), 0);
      if (p == 0) DrawMarks(dc);
      ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    const int horz = GetDeviceCaps(dc, HORZRES), vert = GetDeviceCaps(dc, VERTRES);
    DeleteDC(dc);
    QImage first(QString::fromStdString(png));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.width(), horz);
    EXPECT_EQ(first.height(), vert);
    const QRect box = DarkBox(first);
    EXPECT_EQ(box, QRect(c.expectDpi, c.expectDpi, c.expectDpi, c.expectDpi));
    // The second page starts as white paper again.
    QImage second(QString::fromStdString(png.substr(0, png.size() - 4) + "-2.png"));
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(DarkBox(second).isNull());
    EXPECT_EQ(second.pixel(horz / 2, 1) & 0xFFFFFF, 0xFFFFFFu);
  }
}

TEST_F(PrinterDcTest, DocumentsAndPagesMustComeInOrderAndAnAbortedDocumentPrintsNothing) {
  const std::string png = m_files.File("order.png");
  DEVMODEA dm = A4(72);
  HDC dc = CreateDC("winspool", "", png.c_str(), &dm);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(StartPage(dc), SP_ERROR) << "no document";
  ASSERT_GT(StartDocA(dc, nullptr), 0);
  EXPECT_EQ(StartDocA(dc, nullptr), SP_ERROR) << "one document at a time";
  EXPECT_EQ(EndPage(dc), SP_ERROR) << "no page";
  ASSERT_GT(AbortDoc(dc), 0);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  DeleteDC(dc);
  EXPECT_TRUE(QImage(QString::fromStdString(png)).isNull()) << "nothing written";
  // A file that cannot be written: the page fails with the file's name.
  const std::string blocked = m_files.File("missing/folder/page.png");
  dc = CreateDC("winspool", "", blocked.c_str(), &dm);
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(StartDocA(dc, nullptr), 0);
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_EQ(EndPage(dc), SP_ERROR);
  EXPECT_NE(KxLastPrintError().find("missing/folder"), std::string::npos) << KxLastPrintError();
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  DeleteDC(dc);
}

// Answers the next save dialog (looked for every 50 ms, for 10 s at most): the file typed
// in its name box and accepted, or an empty name cancelled; the title it showed is kept.
void AnswerFileDialog(const std::string& file, std::string* title, int tries = 200) {
  QTimer::singleShot(50, [file, title, tries] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
        if (title) *title = dialog->windowTitle().toStdString();
        if (file.empty()) {
          dialog->reject();
        } else {
          dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(file));
          static_cast<QDialog*>(dialog)->accept();  // its own Save, through the name box
        }
        return;
      }
    if (tries > 0) AnswerFileDialog(file, title, tries - 1);
  });
}

TEST_F(PrinterDcTest, PrintToPdfIsAPrinterThatAsksForItsFileWhenTheDocumentStarts) {
  HGLOBAL devMode = nullptr, devNames = nullptr;
  ASSERT_TRUE(KxGetPrinterDevice(kKxPdfPrinterName, &devMode, &devNames));
  EXPECT_EQ(KxDevNamesDevice(devNames), kKxPdfPrinterName);
  EXPECT_EQ(KxDevNamesOutput(devNames), "") << "the file is asked for when printing";
  if (auto* dm = static_cast<DEVMODEA*>(GlobalLock(devMode))) {
    dm->dmFields |= DM_PAPERSIZE | DM_ORIENTATION;
    dm->dmPaperSize = DMPAPER_A4;
    dm->dmOrientation = DMORIENT_PORTRAIT;
    GlobalUnlock(devMode);
  }
  HDC dc = KxCreatePrinterDC(devMode, devNames);
  ASSERT_NE(dc, nullptr) << KxLastPrintError();
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), kKxPdfPrinterDpi);
  DOCINFOA doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = "Film/Test";
  // Cancelled: no document, the message says why, nothing written.
  std::string title;
  AnswerFileDialog("", &title);
  EXPECT_EQ(StartDocA(dc, &doc), SP_ERROR);
  EXPECT_EQ(title, kKxPdfPrinterName);
  EXPECT_NE(KxLastPrintError().find("No file was chosen"), std::string::npos) << KxLastPrintError();
  // Chosen: the page goes to the file, read back by pdftoppm.
  const std::string pdf = m_files.File("chosen.pdf");
  AnswerFileDialog(pdf, nullptr);
  ASSERT_GT(StartDocA(dc, &doc), 0) << KxLastPrintError();
  ASSERT_GT(StartPage(dc), 0);
  DrawMarks(dc);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0) << KxLastPrintError();
  DeleteDC(dc);
  GlobalFree(devMode);
  GlobalFree(devNames);
  ASSERT_EQ(kxtest::RunProgram({"pdftoppm", "-png", "-r", "72", "-singlefile", pdf, m_files.File("chosen")}), 0);
  const QImage page(QString::fromStdString(m_files.File("chosen.png")));
  ASSERT_FALSE(page.isNull());
  SaveOutput(page, "platform_print_to_pdf_page");
  EXPECT_NEAR(page.width(), 595, 2) << "A4 at 72 dpi";
  EXPECT_NEAR(page.height(), 842, 2);
  const QRect square = DarkBox(page);
  EXPECT_NEAR(square.width(), 72, 4) << "the one-inch square";
  EXPECT_NEAR(square.height(), 72, 4);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

namespace {

// The scheduler's filters run as the user lp: a test folder lp cannot enter (a TMPDIR
// under a private folder) is refused at the set-up, naming the folder on the way that
// stops lp, instead of a wait for a PDF that cannot come.
TEST(PrivateCupsSetUp, AFolderTheFiltersCannotReachIsRefusedAtOnceWithTheReason) {
  kxtest::TempDir dir("kx-cups-closed");
  const std::string closed = dir.File("closed");
  std::filesystem::create_directories(closed);
  std::filesystem::permissions(closed, std::filesystem::perms::owner_all);
  {
    kxtest::PrivateCups cups(closed + "/cups", "KxClosedQueue");
    EXPECT_FALSE(cups.Ready());
    const std::string& why = cups.Error();
    const std::string lead = "the scheduler's filters run as the user lp, who cannot reach ";
    ASSERT_EQ(why.rfind(lead, 0), 0u) << why;
    const std::string blocked = why.substr(lead.size(), why.find(" on the way") - lead.size());
    // The folder named is the closed one, or one above it when the temporary folder
    // itself lies where lp cannot go.
    EXPECT_EQ(closed.rfind(blocked, 0), 0u) << why;
    EXPECT_NE(why.find("TMPDIR"), std::string::npos);
    EXPECT_EQ(std::getenv("CUPS_SERVER") ? std::string(std::getenv("CUPS_SERVER")).find(closed) : std::string::npos,
              std::string::npos)
        << "no scheduler was started for it";
  }
  std::filesystem::permissions(closed, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                           std::filesystem::perms::others_exec);
}

}  // namespace
