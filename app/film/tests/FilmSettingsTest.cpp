// The composer's page options and start values in the local database: stored for the
// current printer and found again by a composer of the next session, the first start's
// defaults, and the information choice as the table spells it.
#include <film/CFilmComposeurDlg.h>

#include <film/FilmCells.h>
#include <film/FilmIds.h>

#include "FilmCellFixture.h"
#include <foundation/GColor.h>
#include <settings/LayoutPresets.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_Properties.h>
#include <shapekit/GE_Ruler.h>
#include <settings/PrinterSettings.h>
#include <testsupport/SettingsFixture.h>
#include <testsupport/SkinFixture.h>
#include <testsupport/WindowDriver.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class FilmSettingsTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    MakeCurrentDatabase();
  }
};

TEST_F(FilmSettingsTest, AFirstStartHasOneByOnePortraitPrinterInformationBlackAndResolution200) {
  settings::Execute("UPDATE derniere_config SET resolution_jpg = NULL, keep_film = NULL");
  CFilmComposeurDlg composer;
  composer.LoadStartValues();
  composer.LoadPrinterSettings();
  EXPECT_FALSE(composer.m_keepFilm);
  EXPECT_EQ(composer.m_jpegResolution, "200");
  EXPECT_EQ(composer.GetColumns(), 1);
  EXPECT_EQ(composer.GetRows(), 1);
  EXPECT_EQ(composer.m_information, 1) << "printer";
  EXPECT_FALSE(composer.m_landscape);
  EXPECT_FALSE(composer.m_whiteBackground);
  EXPECT_TRUE(Messages().empty());
}

// A stored placement: one on a monitor is taken as it is; one whose title bar lies on no
// monitor opens at 0, 0 with the minimum size (it kept the template's own size, 583 x 732).
TEST_F(FilmSettingsTest, AStoredPlacementOnNoMonitorOpensAtTheOriginWithTheMinimumSize) {
  kxtest::SetDarkScheme();
  struct Case {
    int x, y, w, h;
    RECT expected;
  };
  const Case cases[] = {
      {20, 30, 640, 780, {20, 30, 660, 810}},
      {-9000, -9000, 800, 900, {0, 0, CFilmComposeurDlg::kMinWidth, CFilmComposeurDlg::kMinHeight}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.w) + "x" +
                 std::to_string(c.h));
    ASSERT_TRUE(DbSetFilmComposerPlacement(c.x, c.y, c.w, c.h));
    CFilmComposeurDlg composer;
    ASSERT_TRUE(composer.Create(nullptr));
    RECT r{};
    ::GetWindowRect(composer.m_hWnd, &r);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right - r.left, c.expected.right - c.expected.left);
    EXPECT_EQ(r.bottom - r.top, c.expected.bottom - c.expected.top);
    composer.DestroyWindow();
  }
}

// A workspace's file with its own elements: they get a scale at the right-hand edge, the
// application's colours of interactive and static elements, and the horizontal pixel
// spacing times the modality's zoom-following coefficient (the local database's; 1 without
// a preset) as the extra zoom-following coefficient.
TEST_F(FilmSettingsTest, AWorkspacesElementsGetAScaleTheApplicationsColoursAndTheZoomCoefficient) {
  if (!std::filesystem::exists(kxfilmtest::Sample("CT_small.dcm"))) GTEST_SKIP() << "no pydicom samples";
  FWK::GAppColor::Set(FWK::GAppColor::Add("cInteractiveElement"), 0x00FF00);
  FWK::GAppColor::Set(FWK::GAppColor::Add("cStaticElement"), 0x00FFFF);
  struct Case {
    bool preset;
    float expected;
  };
  for (const Case& c : {Case{false, 0.5f}, Case{true, 1.5f}}) {
    SCOPED_TRACE(c.preset ? "a CT preset of 3" : "no preset");
    if (c.preset) {
      ASSERT_TRUE(DbSetZoomFollowingCoefficient(nsModality::CT, 3.0f));
    }
    auto elements = std::make_shared<GE_Manager>();
    elements->SetPixelSize(0.5f, 0.5f);
    int result = 0;
    std::unique_ptr<CImageBox> cell(film::NewCellFromFile(kxfilmtest::Sample("CT_small.dcm"), elements, result));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(result, 1);
    GE_Container* container = elements->GetContainer();
    ASSERT_NE(container, nullptr);
    int scales = 0;
    for (int i = 0; i < container->GetElementsNumber(); ++i)
      if (dynamic_cast<GE_Scale*>(container->GetElement(i))) ++scales;
    EXPECT_EQ(scales, 1);
    GE_Properties* properties = container->GetProperties();
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->GetColor(GE_COLOR_INTERACTIVE), 0x00FF00u);
    EXPECT_EQ(properties->GetColor(GE_COLOR_STATIC), 0x00FFFFu);
    EXPECT_FLOAT_EQ(properties->GetFollowingZoomExtraCoeff(), c.expected);
    EXPECT_EQ(cell->GetInfoManager(), elements);
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(FilmSettingsTest, PageOptionsAndKeepFilmSurviveARestart) {
  struct Case {
    int columns, rows, information;
    bool landscape, white, gray, keep;
    const char* stored;
  };
  for (const Case& c : {Case{3, 2, 2, true, true, false, true, "MAX"}, Case{2, 2, 0, false, false, true, false, "NONE"},
                        Case{4, 5, 1, true, false, false, true, "MIN"}}) {
    SCOPED_TRACE(c.stored);
    {
      CFilmComposeurDlg composer;
      composer.SetLayout(c.columns, c.rows);
      composer.m_information = c.information;
      composer.m_landscape = c.landscape;
      composer.m_whiteBackground = c.white;
      composer.m_colorToGray = c.gray;
      composer.m_keepFilm = c.keep;
      composer.StorePrinterSettings();
      composer.StoreKeepFilm();
    }
    EXPECT_EQ(Value("SELECT display_information FROM printer_config WHERE code_printer = 0"), c.stored);
    EXPECT_EQ(Value("SELECT dernier_code_printer FROM derniere_config"), "0");
    CFilmComposeurDlg next;
    next.LoadStartValues();
    next.LoadPrinterSettings();
    EXPECT_EQ(next.GetColumns(), c.columns);
    EXPECT_EQ(next.GetRows(), c.rows);
    EXPECT_EQ(next.m_information, c.information);
    EXPECT_EQ(next.m_landscape, c.landscape);
    EXPECT_EQ(next.m_whiteBackground, c.white);
    EXPECT_EQ(next.m_colorToGray, c.gray);
    EXPECT_EQ(next.m_keepFilm, c.keep);
  }
  EXPECT_TRUE(Messages().empty()) << Messages().front();
}

TEST_F(FilmSettingsTest, AnInformationStoredAsNeitherNoneNorMaxLoadsAsPrinter) {
  CFilmComposeurDlg composer;
  composer.m_information = 2;
  composer.StorePrinterSettings();
  settings::Execute("UPDATE printer_config SET display_information = NULL WHERE code_printer = 0");
  CFilmComposeurDlg next;
  next.LoadPrinterSettings();
  EXPECT_EQ(next.m_information, 1);
}


// DICOM film printers: the formats, film size, colour rule and page proportions each
// printer brings, and its page options found again by the next session's composer.
class DicomPrinterSettingsTest : public FilmSettingsTest {
 protected:
  // A printer with its formats (columns, rows) and one film size of 14 x 17 inches at 100 dpi.
  int AddPrinter(const char* description, int bits, std::vector<std::pair<int, int>> formats, bool landscape) {
    DPt::PrinterParams printer;
    printer.description = description;
    printer.aeTitle = "PRINTER";
    printer.hostName = "127.0.0.1";
    printer.port = 10400;
    printer.bitDepth = bits;
    EXPECT_TRUE(DbInsertPrinter(printer));
    for (const auto& [columns, rows] : formats) EXPECT_TRUE(DbAddPrinterFilmFormat(printer, columns, rows));
    DPt::FilmDesc film;
    film.filmSizeId = "14INX17IN";
    film.width = 1400;
    film.length = 1700;
    film.resolution = 100;
    film.landscape = landscape;
    EXPECT_TRUE(DbAddPrinterFilmSize(printer.printerCode, film));
    return printer.printerCode;
  }
};

TEST_F(DicomPrinterSettingsTest, APrinterBringsItsFormatsFilmAndGreyRuleAndItsOptionsSurviveARestart) {
  const int code = AddPrinter("Film room 2", 8, {{2, 2}, {3, 4}}, true);
  ASSERT_TRUE(DbSavePrinterZoomPresets({}, code));
  int filmSizeCode = 0, w = 0, h = 0;
  ASSERT_TRUE(DbGetFilmSizeId("14INX17IN", filmSizeCode, w, h));
  {
    CFilmComposeurDlg composer;
    composer.LoadDicomPrinters();
    ASSERT_EQ(composer.GetDicomPrinters().size(), 1u);
    EXPECT_EQ(composer.GetDicomPrinters().front().second, "Film room 2");
    composer.SetPrinterKind(1);
    EXPECT_EQ(composer.CurrentPrinterCode(), code);
    // 1 x 1 is not among the printer's formats: the last one listed is taken.
    EXPECT_EQ(composer.GetColumns(), 3);
    EXPECT_EQ(composer.GetRows(), 4);
    EXPECT_TRUE(composer.IsLayoutOffered(2, 2));
    EXPECT_FALSE(composer.IsLayoutOffered(4, 5));
    EXPECT_FALSE(composer.IsLayoutOffered(1, 1));
    // Without stored options the first film size gives the film and its orientation.
    EXPECT_EQ(composer.m_filmSizeCode, filmSizeCode);
    EXPECT_TRUE(composer.m_landscape);
    // An 8-bit printer prints grey only, and the user cannot change it.
    EXPECT_TRUE(composer.m_colorToGray);
    EXPECT_FALSE(composer.IsColorToGrayEnabled());
    // Landscape on a printer without landscape dimensions: 1700 x 1400 pixels.
    EXPECT_DOUBLE_EQ(composer.GetPageAspectRatio(), 1400.0 / 1700.0);
    composer.SetLayout(2, 2);
    composer.m_landscape = false;
    composer.m_whiteBackground = true;
    composer.StorePrinterSettings();
  }
  EXPECT_EQ(Value("SELECT dernier_type_imprimante FROM derniere_config"), "DICOM");
  EXPECT_EQ(Value("SELECT dernier_code_printer FROM derniere_config"), std::to_string(code));
  CFilmComposeurDlg next;
  next.LoadStartValues();
  next.LoadDicomPrinters();
  next.LoadPrinterSettings();
  EXPECT_EQ(next.m_printerKind, 0) << "the composer opens on the paper printers";
  next.SetPrinterKind(1);
  EXPECT_EQ(next.GetColumns(), 2);
  EXPECT_EQ(next.GetRows(), 2);
  EXPECT_FALSE(next.m_landscape) << "the stored orientation, not the film size's";
  EXPECT_TRUE(next.m_whiteBackground);
  EXPECT_DOUBLE_EQ(next.GetPageAspectRatio(), 1400.0 / 1700.0);
  next.SetPrinterKind(0);
  EXPECT_EQ(Value("SELECT dernier_type_imprimante FROM derniere_config"), "Windows");
  EXPECT_TRUE(next.IsColorToGrayEnabled());
  EXPECT_TRUE(next.IsLayoutOffered(4, 5));
  EXPECT_TRUE(Messages().empty()) << Messages().front();
}

// "Predefined zoom" is offered only by a printer with zoom presets and only while every
// image of the film has a pixel spacing; an image without one turns it off.
TEST_F(DicomPrinterSettingsTest, PredefinedZoomFollowsThePrintersPresetsAndTheImagesPixelSpacing) {
  if (!std::filesystem::exists(kxfilmtest::Sample("CT_small.dcm"))) GTEST_SKIP() << "no pydicom samples";
  kxtest::SetDarkScheme();
  const int withPresets = AddPrinter("Zooms", 8, {{1, 1}, {2, 2}}, false);
  ASSERT_TRUE(DbSavePrinterZoomPresets({50, 100}, withPresets));
  AddPrinter("No zooms", 8, {{1, 1}, {2, 2}}, false);
  CFilmComposeurDlg composer;
  ASSERT_TRUE(composer.Create(nullptr));
  HWND hwnd = composer.m_hWnd;
  std::vector<std::unique_ptr<TI_Raster>> rasters;
  CImageBox* ct = kxfilmtest::CellOf(kxfilmtest::Sample("CT_small.dcm"), rasters);
  ASSERT_NE(ct, nullptr);
  composer.AddImage(ct);
  const auto offered = [&] { return ::IsWindowEnabled(::GetDlgItem(hwnd, IDC_FILM_PREDEFINED_ZOOM)) != FALSE; };
  composer.SetPrinterKind(1);
  ASSERT_TRUE(composer.SelectDicomPrinter(withPresets));
  composer.UpdateControls();
  EXPECT_TRUE(offered()) << "presets and a spaced image";
  composer.m_predefinedZoom = true;
  // An image without pixel spacing joins the film.
  CImageBox* unspaced = kxfilmtest::CellOf(kxfilmtest::Sample("MR_small.dcm"), rasters);
  ASSERT_NE(unspaced, nullptr);
  unspaced->GetDicomImage()->SetPixelSize(false);
  composer.AddImage(unspaced);
  composer.UpdateControls();
  EXPECT_FALSE(offered());
  EXPECT_FALSE(composer.m_predefinedZoom) << "switched off with the check";
  // Without that image, but on a printer without presets: not offered either.
  composer.ClearFilm();
  CImageBox* again = kxfilmtest::CellOf(kxfilmtest::Sample("CT_small.dcm"), rasters);
  ASSERT_NE(again, nullptr);
  composer.AddImage(again);
  composer.UpdateControls();
  EXPECT_TRUE(offered());
  ASSERT_TRUE(composer.SelectDicomPrinter(withPresets + 1));
  composer.UpdateControls();
  EXPECT_FALSE(offered()) << "a printer without presets";
  composer.ClearFilm();
  composer.DestroyWindow();
}

TEST_F(DicomPrinterSettingsTest, AColourPrinterLeavesTheColourAndTheSecondPrinterIsChosenByItsCode) {
  AddPrinter("Grey", 12, {{1, 1}}, false);
  const int colour = AddPrinter("Colour", 24, {{1, 1}, {2, 3}}, false);
  CFilmComposeurDlg composer;
  composer.LoadDicomPrinters();
  composer.m_colorToGray = true;
  composer.SetPrinterKind(1);
  EXPECT_TRUE(composer.m_colorToGray) << "the first printer prints 12-bit grey";
  ASSERT_TRUE(composer.SelectDicomPrinter(colour));
  EXPECT_FALSE(composer.m_colorToGray);
  EXPECT_FALSE(composer.IsColorToGrayEnabled()) << "the check is for paper printers alone";
  EXPECT_EQ(composer.GetColumns(), 1);
  EXPECT_FALSE(composer.SelectDicomPrinter(colour + 100));
  DPt::PrinterParams printer;
  DPt::FilmDesc film;
  ASSERT_TRUE(composer.GetSelectedDicomPrinter(printer, film));
  EXPECT_EQ(printer.description, "Colour");
  EXPECT_EQ(film.filmSizeId, "14INX17IN");
}

TEST_F(DicomPrinterSettingsTest, WithoutDicomPrintersNothingIsSelectedAndPrintingFindsNoPrinter) {
  CFilmComposeurDlg composer;
  composer.LoadDicomPrinters();
  EXPECT_TRUE(composer.GetDicomPrinters().empty());
  composer.SetPrinterKind(1);
  EXPECT_EQ(composer.CurrentPrinterCode(), -1);
  DPt::PrinterParams printer;
  DPt::FilmDesc film;
  EXPECT_FALSE(composer.GetSelectedDicomPrinter(printer, film));
  EXPECT_FALSE(composer.PrintDicom());
}

// The composer's window: "DICOM printers" and the printer list, hidden at the start with
// the other controls of the printing options, show when the settings hold DICOM printers
// (nothing else reaches them); the mouse chooses the DICOM printers, the keyboard the
// second printer of the list, whose formats the layout follows. Without a printer they
// stay hidden. Picture: test-output/film_composer_dicom_printers.png.
TEST_F(DicomPrinterSettingsTest, TheDicomPrintersShowWhenThereAreAndTheMouseAndKeysChooseThem) {
  kxtest::SetDarkScheme();
  const auto item = [](HWND dialog, int id) { return ::GetDlgItem(dialog, id); };
  const auto click = [](HWND control) {
    RECT r;
    ::GetClientRect(control, &r);
    kxtest::Click(control, POINT{r.right / 2, r.bottom / 2});
    kxtest::PumpMessages();
  };
  {
    CFilmComposeurDlg composer;
    ASSERT_TRUE(composer.Create(nullptr));
    composer.ShowWindow(SW_SHOW);
    kxtest::PumpMessages();
    EXPECT_FALSE(::IsWindowVisible(item(composer.m_hWnd, IDC_FILM_DICOM_PRINTERS))) << "no printer";
    EXPECT_FALSE(::IsWindowVisible(item(composer.m_hWnd, IDC_FILM_PRINTER_LIST)));
    composer.DestroyWindow();
  }
  AddPrinter("Film room 1", 8, {{2, 2}, {3, 4}}, false);
  const int second = AddPrinter("Film room 2", 12, {{1, 1}, {2, 3}}, false);
  CFilmComposeurDlg composer;
  ASSERT_TRUE(composer.Create(nullptr));
  HWND hwnd = composer.m_hWnd;
  composer.MoveWindow(0, 0, 700, 800);
  composer.ShowWindow(SW_SHOW);
  kxtest::PumpMessages();
  HWND dicom = item(hwnd, IDC_FILM_DICOM_PRINTERS), list = item(hwnd, IDC_FILM_PRINTER_LIST);
  EXPECT_TRUE(::IsWindowVisible(dicom));
  EXPECT_TRUE(::IsWindowEnabled(dicom));
  EXPECT_TRUE(::IsWindowVisible(list));
  EXPECT_FALSE(::IsWindowEnabled(list)) << "the paper printers are chosen at the start";
  EXPECT_EQ(composer.m_printerKind, 0);

  click(dicom);
  EXPECT_EQ(composer.m_printerKind, 1);
  EXPECT_TRUE(::IsWindowEnabled(list));
  EXPECT_EQ(::SendMessageA(dicom, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(composer.GetColumns(), 3) << "the first printer's last format";
  EXPECT_EQ(composer.GetRows(), 4);
  // The list: a click gives it the focus (and opens it), Escape closes it, Down takes the
  // second printer, which offers 1 x 1 and 2 x 3: its layout is its stored one (none yet:
  // 1 x 1); its 2 x 3 button takes a click, the 4 x 5 one, which it does not offer, none.
  click(list);
  kxtest::KeyClick(hwnd, Qt::Key_Escape);
  kxtest::PumpMessages();
  kxtest::KeyClick(hwnd, Qt::Key_Down);
  kxtest::PumpMessages();
  EXPECT_EQ(composer.CurrentPrinterCode(), second);
  EXPECT_EQ(composer.GetColumns(), 1);
  EXPECT_EQ(composer.GetRows(), 1);
  click(item(hwnd, IDC_FILM_LAYOUT_2X3));
  EXPECT_EQ(composer.GetColumns(), 2);
  EXPECT_EQ(composer.GetRows(), 3);
  click(item(hwnd, IDC_FILM_LAYOUT_4X5));
  EXPECT_EQ(composer.GetColumns(), 2) << "a format the printer does not offer";
  EXPECT_EQ(composer.GetRows(), 3);
  kxtest::SaveWindowPng(hwnd, kxtest::PictureFolder(), "film_composer_dicom_printers");
  composer.DestroyWindow();
  EXPECT_EQ(Value("SELECT dernier_code_printer FROM derniere_config"), std::to_string(second));
}

}  // namespace
