// The composer's page options and start values in the local database: stored for the
// current printer and found again by a composer of the next session, the first start's
// defaults, and the information choice as the table spells it.
#include <film/CFilmComposeurDlg.h>

#include <testsupport/SettingsFixture.h>

#include <gtest/gtest.h>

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

}  // namespace
