// Layout, zoom and magnifier presets, and the printer settings, through the settings database.
#include <testsupport/SettingsFixture.h>

#include <settings/LayoutPresets.h>
#include <settings/PrinterSettings.h>
#include <settings/Preferences.h>
#include <testsupport/Diagnostics.h>

using settings::Execute;

// Fixture for the layout and printer tests. The base SetUp runs first and MakeCurrentDatabase
// after it, so a test body starts with the settings tables in place and can call the Db functions
// directly. Value reads a single result back as text, which lets a test check the stored column as
// well as what the getter returns.
class CurrentDbTest : public SettingsTest {
 public:
  void SetUp() override {
    SettingsTest::SetUp();
    MakeCurrentDatabase();
  }
};

// The setters take columns before rows while DbGetLastLayouts fills rows before columns. Saving
// images as (3, 2) and series as (1, 4) therefore reads back as 2, 3, 4, 1. Swapping the order on
// one side only would break this test.
TEST_F(CurrentDbTest, LastConfigurationRoundTrips) {
  int ir = -1, ic = -1, sr = -1, sc = -1;
  EXPECT_TRUE(DbSetLastImageLayout(3, 2));
  EXPECT_TRUE(DbSetLastSeriesLayout(1, 4));
  EXPECT_TRUE(DbGetLastLayouts(ir, ic, sr, sc));
  EXPECT_EQ((std::vector<int>{ir, ic, sr, sc}), (std::vector<int>{2, 3, 4, 1}));
  int x = -1, y = -1, w = -1, h = -1;
  EXPECT_TRUE(DbGetFilmComposerPlacement(x, y, w, h));
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{0, 0, 0, 0}));  // width and height NULL as 0
  // A negative x is a valid position and must come back with its sign, unlike the zeros read
  // before anything was saved.
  EXPECT_TRUE(DbSetFilmComposerPlacement(-10, 20, 800, 600));
  EXPECT_TRUE(DbGetFilmComposerPlacement(x, y, w, h));
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{-10, 20, 800, 600}));
  EXPECT_FALSE(DbGetDrawBoundingBox());
  EXPECT_TRUE(DbSetDrawBoundingBox(true));
  EXPECT_TRUE(DbGetDrawBoundingBox());
  int frequency = -1;
  EXPECT_TRUE(DbGetAddImagesFrequency(frequency));
  EXPECT_EQ(frequency, 1);
  EXPECT_TRUE(DbSetAddImagesFrequency(5));
  EXPECT_TRUE(DbGetAddImagesFrequency(frequency));
  EXPECT_EQ(frequency, 5);
}

// A single-row table whose row is gone (a zeroed page of its file): no write answers true
// without storing. The write makes the row again, stores its value and says the settings
// were lost; the next opening reports and mends it the same way.
TEST_F(CurrentDbTest, ASingleRowTableThatLostItsRowIsMadeAgainAndReported) {
  // One case names the table to empty, the write that must bring its row back, the query that
  // reads the written column, and the text expected there. Booleans are stored as YES or NO, so
  // the expected value is always text.
  struct Case {
    const char* table;
    std::function<bool()> write;
    const char* check;
    const char* stored;
  } cases[] = {
      {"derniere_config", [] { return DbSetLastImageLayout(4, 3); }, "SELECT nb_colonnes_layout_image FROM derniere_config",
       "4"},
      {"derniere_config", [] { return DbSetDrawBoundingBox(true); }, "SELECT DrawBoundingBox FROM derniere_config", "YES"},
      {"preferences", [] { return DbSetDisplay3dOnControlScreen(true); },
       "SELECT Display3dOnControlScreen FROM preferences", "YES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.check);
    // Each pass expects exactly one message, so those of the previous pass must be dropped first.
    ClearMessages();
    Execute((std::string("DELETE FROM ") + c.table).c_str());
    int ir = 9, ic = 9, sr = 9, sc = 9;
    // Reading layouts still answers true when derniere_config is empty; only the write repairs and
    // reports the loss.
    EXPECT_TRUE(DbGetLastLayouts(ir, ic, sr, sc));  // readers keep their values meanwhile
    EXPECT_TRUE(c.write());
    // Exactly one row must exist afterwards: zero would mean the write was lost, two would break
    // the single-row rule.
    EXPECT_EQ(Value((std::string("SELECT COUNT(*) FROM ") + c.table).c_str()), "1");
    EXPECT_EQ(Value(c.check), c.stored);
    // ASSERT rather than EXPECT, because the next lines index Messages()[0] and must not run on an
    // empty list.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find(c.table), std::string::npos) << Messages()[0];
    EXPECT_NE(Messages()[0].find("lost its row"), std::string::npos) << Messages()[0];
  }
  // At the opening.
  ClearMessages();
  Execute("DELETE FROM preferences");
  // UpdateDatabase is the opening step, so here the row returns without any setter being called.
  UpdateDatabase();
  EXPECT_EQ(Value("SELECT COUNT(*) FROM preferences"), "1");
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("\"preferences\" had lost its row"), std::string::npos) << Messages()[0];
  // A table with its row reports nothing.
  ClearMessages();
  // The row is back by now, so a second run finds nothing to mend and must stay silent.
  UpdateDatabase();
  EXPECT_TRUE(Messages().empty());
}

// Presets are kept at two levels, per modality and per modality plus image type. The test follows
// what each getter does on a miss, which defaults a new row receives, and how image type names are
// normalised before they are stored or looked up.
TEST_F(CurrentDbTest, ModalityAndImageTypePresets) {
  int columns = 0, rows = 0;
  EXPECT_FALSE(DbGetModalitySeriesLayout("CT", columns, rows));
  EXPECT_TRUE(DbSaveModalitySeriesLayout("CT", 3, 2));
  // The preset saved under the name "CT" is found through the nsModality code too, so both lookups
  // must lead to the same row.
  EXPECT_TRUE(DbGetModalitySeriesLayoutByCode(nsModality::CT, columns, rows));
  EXPECT_EQ(columns, 3);
  EXPECT_EQ(rows, 2);
  // The same grid again changes no row, which the engine reports as not stored.
  EXPECT_FALSE(DbSaveModalitySeriesLayout("CT", 3, 2));
  // A preset made for a grid has the coefficient's column default.
  float coefficient = -1;
  EXPECT_TRUE(DbGetZoomFollowingCoefficient(nsModality::CT, coefficient));
  EXPECT_FLOAT_EQ(coefficient, 3.0f);
  // An unknown modality is inserted and has no coefficient yet.
  coefficient = -1;
  // This read has a side effect: it returns false and leaves the coefficient at -1, yet the
  // modality row for MR exists afterwards.
  EXPECT_FALSE(DbGetZoomFollowingCoefficient(nsModality::MR, coefficient));
  EXPECT_FLOAT_EQ(coefficient, -1.0f);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM modality WHERE name = 'MR'"), "1");
  EXPECT_TRUE(DbSetZoomFollowingCoefficient(nsModality::US, 1.5f));
  EXPECT_TRUE(DbGetZoomFollowingCoefficient(nsModality::US, coefficient));
  EXPECT_FLOAT_EQ(coefficient, 1.5f);
  // Setting only a coefficient for US also created its grid. The variables held 3 and 2 before, so
  // a product of 1 shows that they were overwritten with the 1 x 1 default.
  EXPECT_TRUE(DbGetModalitySeriesLayout("US", columns, rows));
  EXPECT_EQ(columns * rows, 1);

  // Image types are stored without their backslashes.
  EXPECT_TRUE(DbSaveImageTypeLayout("XA", "DERIVED\\SECONDARY\\AXIAL", 4, 3));
  EXPECT_EQ(Value("SELECT imagetype FROM imagetype_presets"), "DERIVEDSECONDARYAXIAL");
  // Saving an image type layout makes the modality XA known as well, but with its own 1 x 1 grid;
  // the 4 x 3 belongs to the image type alone.
  EXPECT_TRUE(DbGetModalitySeriesLayout("XA", columns, rows));
  EXPECT_EQ(columns * rows, 1);
  // The name is given here without backslashes and further down with them. Both must find the same
  // row, so the getter has to strip its argument just as the save does.
  EXPECT_TRUE(DbGetImageTypeLayout("XA", "DERIVEDSECONDARYAXIAL", columns, rows));
  EXPECT_EQ(columns, 4);
  EXPECT_EQ(rows, 3);
  EXPECT_TRUE(DbSaveImageTypeLayout("XA", "DERIVED\\SECONDARY\\AXIAL", 2, 2));
  EXPECT_TRUE(DbGetImageTypeLayout("XA", "DERIVED\\SECONDARY\\AXIAL", columns, rows));
  EXPECT_EQ(columns, 2);
  // The second save changed the existing row from 4 x 3 to 2 x 2 instead of adding another.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM imagetype_presets"), "1");

  // Starts as true so that the false seen after the failed lookup can only come from the getter,
  // which resets its output on a miss.
  bool bilinear = true;
  EXPECT_FALSE(DbGetUseBilinearZoom("MG", "ORIGINAL\\PRIMARY", bilinear));
  EXPECT_FALSE(bilinear);
  EXPECT_TRUE(DbSetUseBilinearZoom("MG", "ORIGINAL\\PRIMARY", true));
  EXPECT_TRUE(DbGetUseBilinearZoom("MG", "ORIGINALPRIMARY", bilinear));
  EXPECT_TRUE(bilinear);
  EXPECT_TRUE(DbSetUseBilinearZoom("MG", "ORIGINAL\\PRIMARY", false));
  EXPECT_TRUE(DbGetUseBilinearZoom("MG", "ORIGINAL\\PRIMARY", bilinear));
  EXPECT_FALSE(bilinear);
  // A quote in an image type is a value like any other.
  EXPECT_TRUE(DbSaveImageTypeLayout("CT", "A'B\\C", 1, 2));
  EXPECT_TRUE(DbGetImageTypeLayout("CT", "A'BC", columns, rows));
  EXPECT_EQ(rows, 2);
  // The calls above that returned false were ordinary outcomes, so none of them may have shown a
  // message to the user.
  EXPECT_TRUE(Messages().empty());
}

// Magnifier size and zoom are stored per grid. A miss is reported on the console, not through
// Messages, hence the capture object, which must exist before the first read.
TEST_F(CurrentDbTest, MagnifierPerLayout) {
  int size = -1;
  float zoom = -1;
  kxtest::DiagnosticCapture diagnostics;
  EXPECT_FALSE(DbGetMagnifierSettings(2, 3, size, zoom));
  DbSetMagnifierSettings(2, 3, 200, 2.5f);
  std::string console = diagnostics.Take();
  EXPECT_NE(console.find("No saved valued for magnify wnd (layout = 2,3)"), std::string::npos);
  // The failed read replaced the initial -1 with 0, so a caller cannot rely on its own default
  // surviving a miss.
  EXPECT_EQ(size, 0);
  EXPECT_TRUE(DbGetMagnifierSettings(2, 3, size, zoom));
  EXPECT_EQ(size, 200);
  EXPECT_FLOAT_EQ(zoom, 2.5f);
  DbSetMagnifierSettings(2, 3, 150, 4.0f);
  EXPECT_TRUE(DbGetMagnifierSettings(2, 3, size, zoom));
  EXPECT_EQ(size, 150);
  // Saving the same grid twice updates its row; 200 became 150 and no second row appeared.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM magnify_wnd"), "1");
}

TEST_F(CurrentDbTest, PrintersRoundTripWithFilmsFormatsZoomsAndConfig) {
  DPt::PrinterParams printer;
  // Quotes, a backslash and SQL text must be stored as plain data; the comparison after loading
  // would fail if any character were altered or interpreted.
  printer.description = "Film 'A' \\ x'; DROP TABLE printer; --";
  printer.aeTitle = "DRYVIEW";
  printer.myAETitle = "KOLT4";
  printer.hostName = "printer.local";
  printer.port = 5040;
  printer.bitDepth = 24;
  printer.supportRequestedImageSize = true;
  printer.illumination = 2000;
  printer.reflectedAmbientLight = 10;
  printer.nbCopies = 2;
  printer.border = DPt::BORDER_LEFT;
  printer.needLandscapeDim = 1;
  printer.filmSessionLabel = "PATIENT ID";
  ASSERT_TRUE(DbInsertPrinter(printer));
  // DbInsertPrinter writes the new key into the object it was given, and the rest of the test uses
  // that key.
  EXPECT_GT(printer.printerCode, 0);
  // The depth is stored as three flags. For 24 they read NO, NO, YES, which joined give NONOYES.
  EXPECT_EQ(Value("SELECT CONCAT(support_8_bits, support_12_bits, support_24_bits) FROM printer"), "NONOYES");
  DPt::PrinterParams loaded;
  // Only the key is needed to load a printer; the other fields are filled from the database.
  loaded.printerCode = printer.printerCode;
  ASSERT_TRUE(DbLoadPrinter(loaded));
  EXPECT_EQ(loaded.description, printer.description);
  EXPECT_EQ(loaded.bitDepth, 24);
  EXPECT_EQ(loaded.port, 5040);
  EXPECT_EQ(loaded.border, DPt::BORDER_LEFT);
  EXPECT_EQ(loaded.needLandscapeDim, 1);
  EXPECT_EQ(loaded.filmSessionLabel, "PATIENT ID");
  EXPECT_EQ(loaded.nbCopies, 2);

  // Reading rules: NULL port and illumination, and the bit depth precedence.
  Execute("UPDATE printer SET port = NULL, illumination = NULL, reflected_ambiant_light = NULL, nb_copies = NULL, "
          "support_8_bits = 'NO', support_12_bits = 'YES', support_24_bits = 'NO'");
  // The same object is loaded again, so the earlier 5040 must be replaced by the fallback 104 and
  // not survive because the column is NULL.
  ASSERT_TRUE(DbLoadPrinter(loaded));
  EXPECT_EQ(loaded.port, 104);
  EXPECT_EQ(loaded.illumination, 150);
  EXPECT_EQ(loaded.reflectedAmbientLight, 0);
  EXPECT_EQ(loaded.nbCopies, 1);
  EXPECT_EQ(loaded.bitDepth, 12);
  // The 12-bit flag is still YES from the previous update, so all three flags are set now and 8
  // has to win.
  Execute("UPDATE printer SET support_8_bits = 'YES', support_24_bits = 'YES'");
  ASSERT_TRUE(DbLoadPrinter(loaded));
  EXPECT_EQ(loaded.bitDepth, 8);
  loaded.description = "renamed";
  loaded.bitDepth = 24;
  ASSERT_TRUE(DbUpdatePrinter(loaded));
  std::list<DPt::PrinterParams> printers;
  ASSERT_TRUE(DbLoadPrinters(printers));
  ASSERT_EQ(printers.size(), 1u);
  EXPECT_EQ(printers.front().description, "renamed");
  // Since 8 wins whenever its flag is set, reading 24 shows that the update also cleared the 8-bit
  // flag.
  EXPECT_EQ(printers.front().bitDepth, 24);

  DPt::FilmDesc film;
  film.filmSizeId = "14INX17IN";
  film.width = 356;
  film.length = 432;
  film.resolution = 300;
  film.filmType = DPt::CLEAR_FILM;
  film.lut = DPt::LUT_LIN_OD;
  film.landscape = true;
  EXPECT_TRUE(DbAddPrinterFilmSize(printer.printerCode, film));
  std::vector<DPt::FilmDesc> films;
  ASSERT_TRUE(DbLoadPrinterFilmSizes(films, printer.printerCode));
  ASSERT_EQ(films.size(), 1u);
  EXPECT_EQ(films[0].filmSizeId, "14INX17IN");
  EXPECT_EQ(films[0].filmType, DPt::CLEAR_FILM);
  EXPECT_EQ(films[0].lut, DPt::LUT_LIN_OD);
  // The film above never sets minDensity, so 20 is a default.
  EXPECT_EQ(films[0].minDensity, 20);
  EXPECT_TRUE(films[0].landscape);
  int code = 0, width = 0, height = 0;
  // The code found here is used below as the film size of the saved printer configuration.
  EXPECT_TRUE(DbGetFilmSizeId("14INX17IN", code, width, height));
  EXPECT_FALSE(DbGetFilmSizeId("NOPE", code, width, height));

  EXPECT_TRUE(DbAddPrinterFilmFormat(printer, 3, 2));
  // 7 x 9 is no known film format, so it is refused, and the list loaded next holds 3 x 2 alone.
  EXPECT_FALSE(DbAddPrinterFilmFormat(printer, 7, 9));
  std::list<std::pair<int, int>> formats;
  ASSERT_TRUE(DbLoadPrinterFilmFormats(formats, printer.printerCode));
  EXPECT_EQ(formats, (std::list<std::pair<int, int>>{{3, 2}}));

  EXPECT_TRUE(DbInsertPrinterZoomPreset(150));
  EXPECT_FALSE(DbInsertPrinterZoomPreset(150));  // unique: the database's message is shown
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("Duplicate entry"), std::string::npos);
  EXPECT_TRUE(DbInsertPrinterZoomPreset(50));
  std::list<int> percents;
  ASSERT_TRUE(DbLoadZoomPresets(percents));
  // The list is sorted by value, not by insertion. 100 was not added by this test, so it was
  // present from the start.
  EXPECT_EQ(percents, (std::list<int>{50, 100, 150}));
  // 77 is not an existing preset: it is dropped while the save still succeeds. The load then
  // replaces the three percentages in the list with 150 and 50.
  EXPECT_TRUE(DbSavePrinterZoomPresets({150, 77, 50}, printer.printerCode));
  ASSERT_TRUE(DbLoadPrinterZoomPresets(percents, printer.printerCode));
  EXPECT_EQ(percents, (std::list<int>{150, 50}));

  int zoom, size, columns, rows, orientation, information;
  bool white, gray;
  // The variables are uninitialised, so ASSERT must stop the test before they are read if the load
  // fails. Without a saved configuration the load still succeeds and gives defaults, among them a
  // 1 x 1 grid.
  ASSERT_TRUE(DbLoadPrinterConfig(printer.printerCode, zoom, size, columns, rows, orientation, information, white, gray));
  EXPECT_EQ((std::vector<int>{zoom, size, columns, rows, orientation, information, white, gray}),
            (std::vector<int>{0, 0, 1, 1, 0, 1, 0, 0}));
  ASSERT_TRUE(DbSavePrinterConfig(printer.printerCode, 150, code, 3, 2, 1, 2, true, false));
  ASSERT_TRUE(DbLoadPrinterConfig(printer.printerCode, zoom, size, columns, rows, orientation, information, white, gray));
  EXPECT_EQ((std::vector<int>{zoom, size, columns, rows, orientation, information, white, gray}),
            (std::vector<int>{150, code, 3, 2, 1, 2, 1, 0}));
  // The information level passed as 2 is stored as the text MIN and turned back into 2 on loading.
  EXPECT_EQ(Value("SELECT display_information FROM printer_config"), "MIN");
  // A grid that film_format lacks stores format 1.
  ASSERT_TRUE(DbSavePrinterConfig(printer.printerCode, 150, code, 9, 9, 0, 0, false, false));
  EXPECT_EQ(Value("SELECT last_film_format FROM printer_config"), "1");

  EXPECT_TRUE(DbDeletePrinter(printer.printerCode));
  ASSERT_TRUE(DbLoadPrinters(printers));
  EXPECT_TRUE(printers.empty());
  EXPECT_EQ(Value("SELECT COUNT(*) FROM printer_film_size_assoc"), "0");
  // Deleting the printer removes its film size rows but leaves its configuration and its two zoom
  // rows. A single configuration row also shows that the second save replaced the first.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM printer_config"), "1");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM printer_zoom_assoc"), "2");
}
