// Images sent from the main view to the film composer through the real keys: F2 (every
// displayed cell), F1 (the cell under the mouse), Shift+F4 (the marked images) and F3 (every
// N-th image of the series, the step asked by the series print dialog). The film cells of
// copied viewer cells are drawn as the viewer drew them: a cell rendered at the size of the
// viewer's image rectangle gives the viewer's pixels. A composer made while the language is
// French shows its controls and title in French. Pictures:
// test-output/koltoxu_film_composer_sent.png (the composer), koltoxu_film_cell_vs_viewer.png,
// koltoxu_film_composer_fr.png (the French composer).
#include "StartedFrameFixture.h"

#include <film/CFilmComposeurDlg.h>
#include <film/FilmIds.h>

#include <viewer/CGWnd.h>
#include <viewer/CParametresImage.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <viewer/KeyImages.h>

#include <settings/DbAccess.h>
#include <settings/Internationalization.h>
#include <viewer/ViewerContext.h>

#include <filmprint/DPtRecords.h>
#include <imagebank/CDICOMImage.h>
#include <imagebank/CGBitmap.h>
#include <rastercore/TI_Raster.h>
#include <testsupport/CdTestData.h>
#include <testsupport/PrintServer.h>
#include <testsupport/Process.h>
#include <testsupport/WindowDriver.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <win32/messagebox.h>

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// The test print server as the composer's 8-bit DICOM printer.
DPt::PrinterParams FilmRoomPrinter(int port) {
  DPt::PrinterParams printer;
  printer.description = "Film room";
  printer.myAETitle = "KOLTOXU";
  printer.aeTitle = "TESTPRINTER";
  printer.hostName = "127.0.0.1";
  printer.port = port;
  printer.bitDepth = 8;
  return printer;
}

class FilmComposerSendTest : public StartedFrameFixture {
 public:
  FilmComposerSendTest() : StartedFrameFixture("kx-film-send") {}
  void SetUp() override {
    StartedFrameFixture::SetUp();
    if (HasFatalFailure()) return;
    composer = KxTestApplication().GetFilmComposer();
    composer->ClearFilm();
    composer->UpdateControls();
    // Four CT_small copies with their own windows, so that the cells differ.
    files = WriteCtCopies(4, "1.2.826.0.1.3680043.9.7433.61.", [](int i) {
      return std::vector<std::string>{"(0028,1050)=" + std::to_string(40 + 150 * i), "(0028,1051)=400"};
    });
    ASSERT_FALSE(HasFailure());
    OpenLocalSeries(files, 2, 2);
    if (HasFatalFailure()) return;
    for (int i = 0; i < 4; ++i) ASSERT_NE(view->GetCaseImage(i), nullptr) << i;
    Render();
    kxtest::SetPumpFilter([](MSG& m) { return KxTestApplication().PreTranslateMessage(&m) != FALSE; });
  }
  void TearDown() override {
    if (composer) {
      composer->ClearFilm();
      if (composer->m_hWnd) composer->ShowWindow(SW_HIDE);
    }
    StartedFrameFixture::TearDown();
  }

  // A key on the view with the mouse over the given cell, through the application's loop.
  void KeyOverCell(int cell, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
    CGWnd* wnd = view->GetCase(cell)->GetWnd();
    RECT r;
    ::GetWindowRect(wnd->m_hWnd, &r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ScreenToClient(view->m_hWnd, &p);
    kxtest::MouseMove(view->m_hWnd, p);
    kxtest::PumpMessages();
    HWND target = ::GetFocus() ? ::GetFocus() : view->m_hWnd;
    if (mods & Qt::ShiftModifier) kxtest::KeyPress(target, Qt::Key_Shift, Qt::ShiftModifier);
    kxtest::KeyClick(target, key, mods);
    if (mods & Qt::ShiftModifier) kxtest::KeyRelease(target, Qt::Key_Shift, {});
    MSG m;
    while (::PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) AfxPumpMessage();
    kxtest::PumpMessages();
  }

  double WindowCentreOf(int place) { return composer->GetCell(place)->GetDisplayState().GetWindowCenter(); }

  CFilmComposeurDlg* composer = nullptr;
  std::vector<std::string> files;  // the four copies the view shows
};

TEST_F(FilmComposerSendTest, F2SendsTheDisplayedCellsAndTheirDrawingIsTheViewers) {
  KeyOverCell(0, Qt::Key_F2);
  ASSERT_EQ(composer->GetImageCount(), 4);
  EXPECT_TRUE(KxTestApplication().IsFilmComposerVisible());
  for (int i = 0; i < 4; ++i)
    EXPECT_DOUBLE_EQ(WindowCentreOf(i), view->GetCaseImage(i)->GetDisplayState()->GetWindowCenter()) << i;

  // Cell 1 drawn at the size of its viewer window's image rectangle equals the viewer's
  // picture of it (the film draws through the same chain and display state).
  CGWnd* wnd = view->GetCase(1)->GetWnd();
  const CRect imageRect = wnd->GetImageRect();
  ASSERT_GT(imageRect.Width(), 50);
  CGBitmap bitmap;
  ASSERT_TRUE(bitmap.SetSize(imageRect.Width(), imageRect.Height(), 24, false, 0, 0));
  bitmap.SetBackgroundColor(0);
  bitmap.Clear();
  composer->m_information = 2;  // the viewer's texts
  composer->RenderCellToBitmap(CFilmComposeurDlg::kPreview, composer->GetCell(1), bitmap, 0, 0, 0, 0);
  Render();
  const QImage screen = kxtest::WindowImage(wnd->m_hWnd).convertToFormat(QImage::Format_RGB32);
  int compared = 0, close = 0;
  QImage film(imageRect.Width(), imageRect.Height(), QImage::Format_RGB32);
  for (int y = 0; y < imageRect.Height(); ++y)
    for (int x = 0; x < imageRect.Width(); ++x) {
      // The bitmap's rows run from the bottom up.
      const unsigned char* p = bitmap.GetData() + (imageRect.Height() - 1 - y) * bitmap.GetNBytesPerLine() + 3 * x;
      film.setPixel(x, y, qRgb(p[2], p[1], p[0]));
      const int sx = imageRect.left + x, sy = imageRect.top + y;
      if (sx >= screen.width() || sy >= screen.height()) continue;
      ++compared;
      if (std::abs(qGreen(screen.pixel(sx, sy)) - p[1]) <= 2) ++close;
    }
  film.save(QString::fromStdString(std::string(KX_TEST_OUTPUT_DIR) + "/koltoxu_film_cell_vs_viewer.png"));
  ASSERT_GT(compared, 0);
  EXPECT_GT(close, compared * 95 / 100) << close << " of " << compared << " pixels within 2 grey levels";
  composer->RenderPreview(CFilmComposeurDlg::kPreview);
  composer->RedrawWindow();
  kxtest::PumpMessages();
  kxtest::SaveWindowPng(composer->m_hWnd, KX_TEST_OUTPUT_DIR, "koltoxu_film_composer_sent");
}

// The composer's window made while the user's language is French: its controls, its title
// and the texts it sets itself are the French catalogue's (ISO-8859-15, as the program
// writes them), with the cells F2 sent in its preview.
TEST_F(FilmComposerSendTest, AComposerMadeInFrenchShowsItsTextsInFrench) {
  CInternationalization& i18n = KxTestApplication().GetInternationalization();
  const std::string before = i18n.GetLanguage();
  // The controls take their texts when the window is made.
  if (composer->m_hWnd) composer->DestroyWindow();
  ASSERT_TRUE(i18n.SetLanguage("FR"));
  KeyOverCell(0, Qt::Key_F2);
  ASSERT_EQ(composer->GetImageCount(), 4);
  ASSERT_TRUE(KxTestApplication().IsFilmComposerVisible());
  auto text = [](HWND h) {
    char buffer[256] = {};
    ::GetWindowTextA(h, buffer, sizeof buffer);
    return std::string(buffer);
  };
  const std::pair<int, const char*> controls[] = {
      {IDC_FILM_WINDOWS_PRINTERS, "Impr. Windows"},
      {IDC_FILM_PREVIEW, "Aper\xE7u"},
      {IDC_FILM_WHITE_BACKGROUND, "Fond blanc"},
      {IDC_FILM_KEEP_FILM, "Garder \napr\xE8s impression"},
      {IDC_FILM_PAGE_LABEL, "Supprimer :"},
      {IDC_FILM_PRINT, "Imprimer"},
      {IDC_FILM_SAVE_AS, "Enregistrer sous..."},
      {IDC_FILM_ARCHIVE, "Archiver"},
      {IDC_FILM_ADD_TO_REPORT, "Ajouter au compte rendu"},
  };
  for (const auto& [id, french] : controls) EXPECT_EQ(text(::GetDlgItem(composer->m_hWnd, id)), french) << id;
  EXPECT_EQ(text(composer->m_hWnd).rfind("Composeur de films : film", 0), 0u) << text(composer->m_hWnd);
  composer->SetCareExport(true, 0, 0);
  EXPECT_EQ(text(::GetDlgItem(composer->m_hWnd, IDC_FILM_ADD_TO_REPORT)), "Exporter vers CARE");
  CVARNViewerApp& app = KxTestApplication();
  composer->SetCareExport(app.IsCareExportEnabled(), app.GetCareImageWidth(), app.GetCareImageHeight());
  composer->RenderPreview(CFilmComposeurDlg::kPreview);
  composer->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  kxtest::PumpMessages();
  kxtest::SaveWindowPng(composer->m_hWnd, KX_TEST_OUTPUT_DIR, "koltoxu_film_composer_fr");
  // The cases after this one find the language and a composer made in it as before.
  composer->DestroyWindow();
  ASSERT_TRUE(i18n.SetLanguage(before));
}

// The pixel data of each DICOM file, in order ("" for a file that does not read).
std::vector<std::string> PixelData(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  for (const std::string& path : paths) {
    DcmFileFormat file;
    const Uint8* pixels = nullptr;
    unsigned long count = 0;
    if (file.loadFile(path.c_str()).bad() ||
        file.getDataset()->findAndGetUint8Array(DCM_PixelData, pixels, &count).bad() || !pixels)
      out.emplace_back();
    else
      out.emplace_back(reinterpret_cast<const char*>(pixels), count);
  }
  return out;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.is_regular_file()) found.push_back(entry.path().string());
  std::sort(found.begin(), found.end());
  return found;
}

// Three images sent by F1, then another file opened in place of the study they came from
// (File > Open's road), which frees the viewer's images: a DICOM file, a DICOMDIR, a
// served study's link file. The film stays whole: the page draws the same, "Save as"
// writes the JPEG page and the three DICOM cells with the pixels they had before, Archive's
// series holds the three cells, and the print gives dcmprscp an image box per cell (the
// cells called back into the freed images; the sanitizer build checks every access).
TEST_F(FilmComposerSendTest, AFilmOutlivesTheStudyItCameFromWhicheverWayAnotherOpens) {
  if (!kxtest::OnPath("dcmprscp")) GTEST_SKIP() << "dcmprscp is not installed";
  std::vector<std::string> boxes;
  const KxMessageBoxHandler previous = KxSetMessageBoxHandler([&](HWND, LPCSTR text, LPCSTR, UINT) {
    boxes.push_back(text ? text : "");
    return IDOK;
  });
  // The served study names its server, which the document registers as a gateway: both are
  // put back for the other tests.
  viewer::CViewerContext& context = viewer::CViewerContext::Get();
  struct Restore {
    viewer::CViewerContext& context;
    std::string server = context.GetCurrentServer();
    bool ssl = context.IsCurrentServerSSL();
    ~Restore() {
      context.SetCurrentServer(server, ssl);
      settings::Execute("DELETE FROM gateway WHERE hostname = ?", {std::string("127.0.0.1:9")});
    }
  } restore{context};
  // The studies that take the place of the sent one.
  const std::string other = m_files.Path() + "/other.dcm";
  std::filesystem::copy_file(kxtest::PydicomTestFiles() + "/MR_small.dcm", other);
  const std::string cd = m_files.File("cd");
  const std::string uid = "1.2.826.0.1.3680043.10.999.71";
  ASSERT_TRUE(cdtest::MakeMedium(
      cd, {cdtest::File{"CT_small.dcm", "P1/IM0001", "Other^Patient", uid + ".1", uid + ".1.1", uid + ".1.1.1", "CT", "1", "Head"}}));
  const std::string served = m_files.Write(
      "served.lnk", "[GENERAL]\nSN=127.0.0.1:9\nCU=42\nClef=k\nPN=SERVED^PATIENT\nSSL=0\n[SERIE]\nCTI=1\n[ERREUR]\n"
                    "Status=Valide\n[STUDY]\nCOUNT=1\n[STUDY0]\nStudyInstanceUID=1.2.3.71\nSTUDY=12\nNbSe=0\nDesc=Thorax\n");
  // (The document opens no study from a DICOMDIR, whose road is the tree bar: the open
  // studies go all the same.)
  const struct {
    const char* way;
    std::string path;
    bool opens;
  } ways[] = {{"a DICOM file", other, true}, {"a DICOMDIR", cd + "/DICOMDIR", false}, {"a served study", served, true}};
  kxtest::PrintServer server(std::filesystem::path(m_files.Path()) / "printer");
  ASSERT_TRUE(server.Start()) << server.Error();
  const DPt::PrinterParams printer = FilmRoomPrinter(server.Port());
  DPt::FilmDesc film;
  film.filmSizeId = "8INX10IN";
  film.width = 400;
  film.length = 500;
  film.resolution = 50;
  film.filmType = DPt::CLEAR_FILM;
  int n = 0;
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    const std::string folder = m_files.File("out" + std::to_string(++n));
    for (const char* sub : {"before", "after", "archive"}) std::filesystem::create_directories(folder + "/" + sub);
    if (n > 1) {
      OpenLocalSeries(files, 2, 2);
      if (HasFatalFailure()) break;
      kxtest::SetPumpFilter([](MSG& m) { return KxTestApplication().PreTranslateMessage(&m) != FALSE; });
    }
    composer->ClearFilm();
    for (int cell = 0; cell < 3; ++cell) KeyOverCell(cell, Qt::Key_F1);
    ASSERT_EQ(composer->GetImageCount(), 3);
    composer->SetLayout(2, 2);
    composer->m_keepFilm = true;
    composer->RenderPreview(CFilmComposeurDlg::kPreview);
    std::vector<std::vector<unsigned char>> page;
    for (const auto& bitmap : composer->GetPageBitmaps())
      page.emplace_back(bitmap->GetData(), bitmap->GetData() + static_cast<size_t>(bitmap->GetNBytesPerLine()) * bitmap->GetHeight());
    ASSERT_EQ(composer->ExportCellsAsDicom(folder + "/before", "cell"), 3);
    const std::vector<std::string> before = PixelData(FilesIn(folder + "/before"));

    // Another study in place of the sent one.
    EXPECT_EQ(doc->OpenFile(w.path), w.opens) << (boxes.empty() ? "" : boxes.back());
    kxtest::PumpMessages();
    EXPECT_EQ(doc->GetExamenCount(), w.opens ? 1 : 0) << "the sent study is closed";
    ASSERT_EQ(composer->GetImageCount(), 3) << "the film stays";

    composer->RenderPreview(CFilmComposeurDlg::kPreview);
    ASSERT_EQ(composer->GetPageBitmaps().size(), page.size());
    for (size_t i = 0; i < page.size(); ++i) {
      const auto& bitmap = composer->GetPageBitmaps()[i];
      EXPECT_TRUE(std::equal(page[i].begin(), page[i].end(), bitmap->GetData())) << "place " << i << " draws otherwise";
    }
    EXPECT_EQ(composer->ExportPagesAsJpeg(folder + "/after", "film"), 1);
    const std::vector<std::string> pages = FilesIn(folder + "/after");
    ASSERT_EQ(pages.size(), 1u);
    const QImage jpeg(QString::fromStdString(pages[0]));
    ASSERT_FALSE(jpeg.isNull()) << "the saved page reads back";
    std::filesystem::remove(pages[0]);
    ASSERT_EQ(composer->ExportCellsAsDicom(folder + "/after", "cell"), 3);
    EXPECT_EQ(PixelData(FilesIn(folder + "/after")), before) << "the saved cells' pixels";
    CFilmComposeurDlg::ArchiveRequest request;
    const std::vector<std::string> archived = composer->WriteArchiveSeries(request, folder + "/archive");
    ASSERT_EQ(archived.size(), 3u);
    for (const std::string& pixels : PixelData(archived)) EXPECT_FALSE(pixels.empty()) << "an archived cell";
    const size_t printedBefore = server.StoredFiles("HG_").size();
    ASSERT_TRUE(composer->PrintDicomOn(printer, film)) << composer->GetLastPrintError();
    EXPECT_EQ(server.StoredFiles("HG_").size(), printedBefore + 3) << "an image box per cell";
  }
  composer->ClearFilm();
  KxSetMessageBoxHandler(previous);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The page of the four cells F2 sent (each with its own window, zoomed and framed as the
// viewer showed it, with the printer's texts) printed on DCMTK's print server, on a film of
// 14 x 17 inches at 100 dots per inch: each image box the server stored is, pixel for
// pixel, the composer's rendering of one of the cells at the film's cell size.
TEST_F(FilmComposerSendTest, TheImagesThePrinterStoredAreTheComposersRenderingOfTheSentCells) {
  if (!kxtest::OnPath("dcmprscp")) GTEST_SKIP() << "dcmprscp is not installed";
  kxtest::PrintServer server(std::filesystem::path(m_files.Path()) / "printer");
  ASSERT_TRUE(server.Start()) << server.Error();
  KeyOverCell(0, Qt::Key_F2);
  ASSERT_EQ(composer->GetImageCount(), 4);
  // The print changes the composer for the cases after this one: its layout, what it keeps
  // and its colour rule are put back, and its window is made again by the next case that
  // shows it (the film's size and resolution the print set give way to the paper printer's
  // page again; the window stores the layout it closes with).
  struct Restore {
    CFilmComposeurDlg* composer;
    int columns = composer->GetColumns(), rows = composer->GetRows();
    bool keepFilm = composer->m_keepFilm, colorToGray = composer->m_colorToGray;
    ~Restore() {
      composer->SetLayout(columns, rows);
      composer->m_keepFilm = keepFilm;
      composer->m_colorToGray = colorToGray;
      if (composer->m_hWnd) composer->DestroyWindow();
    }
  } restore{composer};
  composer->SetLayout(2, 2);
  composer->m_keepFilm = true;
  const DPt::PrinterParams printer = FilmRoomPrinter(server.Port());
  DPt::FilmDesc film;
  film.filmSizeId = "14INX17IN";
  film.width = 1400;
  film.length = 1700;
  film.resolution = 100;
  film.filmType = DPt::CLEAR_FILM;
  ASSERT_TRUE(composer->PrintDicomOn(printer, film)) << composer->GetLastPrintError();

  // The pictures as byte strings (GCC 12 misjudged the bound of comparing byte vectors at -O3).
  std::multiset<std::string> printed;
  Uint16 rows = 0, columns = 0;
  for (const std::filesystem::path& image : server.StoredFiles("HG_")) {
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(image.c_str()).good()) << image;
    file.getDataset()->findAndGetUint16(DCM_Rows, rows);
    file.getDataset()->findAndGetUint16(DCM_Columns, columns);
    const Uint8* pixels = nullptr;
    unsigned long count = 0;
    ASSERT_TRUE(file.getDataset()->findAndGetUint8Array(DCM_PixelData, pixels, &count).good()) << image;
    ASSERT_EQ(count, static_cast<unsigned long>(rows) * columns) << image;
    printed.insert(std::string(reinterpret_cast<const char*>(pixels), count));
  }
  ASSERT_EQ(printed.size(), 4u) << "one image box per cell";
  EXPECT_EQ(columns, 700);
  EXPECT_EQ(rows, 850);
  std::multiset<std::string> expected;
  for (int place = 0; place < 4; ++place) {
    CImageBox* cell = composer->GetCell(place);
    TI_Raster raster;
    ASSERT_TRUE(composer->RenderCellToRaster(cell, rows, columns, CFilmComposeurDlg::kDicomPrint, 8, false, raster,
                                             cell->GetDicomImage()->IsMonochrome1()));
    std::string pixels;
    for (int y = 0; y < raster.height; ++y) {
      const auto* row = static_cast<const char*>(raster.data) + static_cast<size_t>(y) * raster.GetLineBytes();
      pixels.append(row, static_cast<size_t>(raster.width));
    }
    expected.insert(pixels);
  }
  EXPECT_EQ(std::set<std::string>(expected.begin(), expected.end()).size(), 4u)
      << "the four cells differ by their windows";
  EXPECT_TRUE(printed == expected) << "each stored image is, pixel for pixel, the composer's rendering of a cell";
}

// A print cell carries the texts the page shows over the image (the DICOM cell files were
// drawn without their elements): a cell sent by F2, drawn with the information "printer"
// and with "none", differs in the print raster where the page shows the texts (the print's
// texts are sized for the film's millimetres, so they cover more than the page's).
// Picture: koltoxu_film_print_cell_texts.png (the print raster with the texts).
TEST_F(FilmComposerSendTest, APrintCellCarriesTheTextsThePageShows) {
  KeyOverCell(0, Qt::Key_F2);
  ASSERT_GE(composer->GetImageCount(), 1);
  CImageBox* cell = composer->GetCell(0);
  const int w = 200, h = 250;
  std::vector<unsigned char> shown[2], printed[2];
  for (const int information : {0, 1}) {
    composer->m_information = information;
    CGBitmap page;
    ASSERT_TRUE(page.SetSize(w, h, 24, false, 0, 0));
    page.SetBackgroundColor(0);
    page.Clear();
    composer->RenderCellToBitmap(CFilmComposeurDlg::kDicomPrint, cell, page, 0, 0, w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) shown[information].push_back(page.GetData()[(h - 1 - y) * page.GetNBytesPerLine() + 3 * x + 1]);
    TI_Raster raster;
    ASSERT_TRUE(composer->RenderCellToRaster(cell, h, w, CFilmComposeurDlg::kDicomPrint, 8, false, raster, false));
    const auto* bytes = static_cast<const unsigned char*>(raster.data);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) printed[information].push_back(bytes[y * raster.GetLineBytes() + x]);
  }
  int onPage = 0, onPrint = 0, both = 0;
  for (size_t i = 0; i < shown[0].size(); ++i) {
    const bool page = std::abs(shown[0][i] - shown[1][i]) > 40, print = std::abs(printed[0][i] - printed[1][i]) > 40;
    onPage += page ? 1 : 0;
    onPrint += print ? 1 : 0;
    both += page && print ? 1 : 0;
  }
  QImage picture(w, h, QImage::Format_Grayscale8);
  for (int y = 0; y < h; ++y) std::copy_n(printed[1].data() + y * w, w, picture.scanLine(y));
  picture.save(QString::fromStdString(std::string(KX_TEST_OUTPUT_DIR) + "/koltoxu_film_print_cell_texts.png"));
  ASSERT_GT(onPage, 100) << "the page shows the texts";
  EXPECT_GT(onPrint, onPage / 2) << "the print cell has texts (page " << onPage << ", print " << onPrint << ")";
  EXPECT_GT(both, onPage / 3) << "where the page has them";
  EXPECT_LT(onPrint, w * h / 4) << "over the same image";
  composer->m_information = 1;
}

TEST_F(FilmComposerSendTest, F1SendsTheCellUnderTheMouse) {
  KeyOverCell(2, Qt::Key_F1);
  ASSERT_EQ(composer->GetImageCount(), 1);
  EXPECT_DOUBLE_EQ(WindowCentreOf(0), view->GetCaseImage(2)->GetDisplayState()->GetWindowCenter());
  KeyOverCell(3, Qt::Key_F1);
  ASSERT_EQ(composer->GetImageCount(), 2);
  EXPECT_DOUBLE_EQ(WindowCentreOf(1), view->GetCaseImage(3)->GetDisplayState()->GetWindowCenter());
}

TEST_F(FilmComposerSendTest, ADoubleClickSendsTheCellOnlyWhileTheComposerShows) {
  const auto doubleClickOn = [&](int cell) {
    CGWnd* wnd = view->GetCase(cell)->GetWnd();
    RECT r;
    ::GetWindowRect(wnd->m_hWnd, &r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ScreenToClient(view->m_hWnd, &p);
    WaitBeforePress();
    kxtest::DoubleClick(view->m_hWnd, p);
    PressDone();
    MSG m;
    while (::PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) AfxPumpMessage();
    kxtest::PumpMessages();
  };
  ASSERT_FALSE(KxTestApplication().IsFilmComposerVisible());
  doubleClickOn(1);
  EXPECT_EQ(composer->GetImageCount(), 0) << "the composer is hidden";
  KxTestApplication().ShowFilmComposer(false, false);
  ASSERT_TRUE(KxTestApplication().IsFilmComposerVisible());
  doubleClickOn(1);
  ASSERT_EQ(composer->GetImageCount(), 1);
  EXPECT_DOUBLE_EQ(WindowCentreOf(0), view->GetCaseImage(1)->GetDisplayState()->GetWindowCenter());
}

TEST_F(FilmComposerSendTest, TheCommandsAddTheActiveCellAndShowOrHideTheComposer) {
  view->SetActiveCase(1, 0);  // the lower left cell
  Command(16059);
  ASSERT_EQ(composer->GetImageCount(), 1);
  EXPECT_DOUBLE_EQ(WindowCentreOf(0), view->GetCaseImage(2)->GetDisplayState()->GetWindowCenter());
  EXPECT_TRUE(KxTestApplication().IsFilmComposerVisible());
  Command(1020);
  EXPECT_FALSE(KxTestApplication().IsFilmComposerVisible());
  EXPECT_EQ(ButtonState(1020).second, 0);
  Command(1020);
  EXPECT_TRUE(KxTestApplication().IsFilmComposerVisible());
  EXPECT_EQ(ButtonState(1020).second, 1);
  EXPECT_EQ(composer->GetImageCount(), 1) << "hiding keeps the film";
}

// Command 16045 agrees with its button state: nothing without the CARE export switch; with
// it the composer's upload button reads "Export to CARE" and the command uploads the
// composer's images (a local study has no image server: refused with a message, the film kept).
TEST_F(FilmComposerSendTest, CareExportRunsOnlyWithItsSwitchOnTheComposersImages) {
  auto& registry = const_cast<CRegistryOptions&>(KxTestApplication().GetRegistryOptions());
  const CRegistryOptions saved = registry;
  std::vector<std::string> boxes;
  const KxMessageBoxHandler previous = KxSetMessageBoxHandler([&](HWND, LPCSTR text, LPCSTR, UINT) {
    boxes.push_back(text);
    return IDOK;
  });
  registry.careExport = true;
  view->SetActiveCase(0, 0);
  Command(16059);
  ASSERT_EQ(composer->GetImageCount(), 1);
  EXPECT_TRUE(composer->IsCareExport());
  char caption[64] = {};
  ::GetWindowTextA(composer->GetDlgItem(IDC_FILM_ADD_TO_REPORT)->m_hWnd, caption, sizeof caption);
  EXPECT_STREQ(caption, "Export to CARE");

  registry.careExport = false;
  EXPECT_FALSE(ButtonState(16045).first);
  Command(16045);
  EXPECT_TRUE(boxes.empty()) << "the command does nothing while its button is disabled";
  EXPECT_EQ(composer->GetImageCount(), 1);

  registry.careExport = true;
  EXPECT_TRUE(ButtonState(16045).first);
  Command(16045);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes.front(), "The study was not opened from a known image server");
  EXPECT_EQ(composer->GetImageCount(), 1) << "nothing sent, the film kept";
  KxSetMessageBoxHandler(previous);
  registry = saved;
}

TEST_F(FilmComposerSendTest, ShiftF4SendsTheMarkedImagesAtFullSizeAndClearsTheMarks) {
  // Nothing marked: the user is told to select images.
  KeyOverCell(0, Qt::Key_F4, Qt::ShiftModifier);
  EXPECT_EQ(composer->GetImageCount(), 0);
  ASSERT_TRUE(viewer::ToggleKeyImageMark(view->GetCaseImage(1)));
  ASSERT_TRUE(viewer::ToggleKeyImageMark(view->GetCaseImage(3)));
  KeyOverCell(0, Qt::Key_F4, Qt::ShiftModifier);
  ASSERT_EQ(composer->GetImageCount(), 2);
  EXPECT_DOUBLE_EQ(WindowCentreOf(0), view->GetCaseImage(1)->GetDisplayState()->GetWindowCenter());
  EXPECT_DOUBLE_EQ(WindowCentreOf(1), view->GetCaseImage(3)->GetDisplayState()->GetWindowCenter());
  EXPECT_FLOAT_EQ(composer->GetCell(0)->GetDisplayState().GetZoomFactor(), 1.0f);
  std::vector<CViewerImage*> marked;
  viewer::CollectMarkedImages(view->GetCurrentExamen(), marked);
  EXPECT_TRUE(marked.empty()) << "the marks are cleared after the transfer";
}

// Return marks (and unmarks) the active image as the user does before Shift+F4.
TEST_F(FilmComposerSendTest, ReturnTogglesTheActiveImagesMark) {
  CViewerImage* active = view->GetActiveImage(false);
  ASSERT_NE(active, nullptr);
  ASSERT_FALSE(active->IsKeyImageMarked());
  KeyOverCell(view->GetActiveCaseIndex(), Qt::Key_Return);
  EXPECT_TRUE(active->IsKeyImageMarked());
  KeyOverCell(view->GetActiveCaseIndex(), Qt::Key_Return);
  EXPECT_FALSE(active->IsKeyImageMarked()) << "a second Return unmarks it";
  KeyOverCell(view->GetActiveCaseIndex(), Qt::Key_Return);
  KeyOverCell(0, Qt::Key_F4, Qt::ShiftModifier);
  EXPECT_EQ(composer->GetImageCount(), 1);
  EXPECT_FALSE(active->IsKeyImageMarked());
}

TEST_F(FilmComposerSendTest, F3SendsEveryNthImageOfTheSeries) {
  ShownWindowDriver driver;
  ASSERT_TRUE(driver.Create());
  driver.Arm([] { return ::FindWindowA(nullptr, "Series Print"); },
             [](HWND h) {
               ::SetDlgItemTextA(h, IDC_SERIES_PRINT_STEP, "3");
               ClickDialogItem(h, IDOK);
             });
  KeyOverCell(0, Qt::Key_F3);
  driver.DestroyWindow();
  ASSERT_EQ(composer->GetImageCount(), 2) << "images 0 and 3 of four";
  CVARNSerie* series = view->GetCurrentSerie();
  EXPECT_DOUBLE_EQ(WindowCentreOf(0), series->GetImage(0)->GetDisplayState()->GetWindowCenter());
  EXPECT_DOUBLE_EQ(WindowCentreOf(1), series->GetImage(3)->GetDisplayState()->GetWindowCenter());
}

}  // namespace
