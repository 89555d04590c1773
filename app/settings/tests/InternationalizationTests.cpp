// Per-thread user-interface language over the built French and English catalogues.
#include <settings/Internationalization.h>

#include <corekit/CDate.h>

#include <gtest/gtest.h>
#include <testsupport/Locale.h>

#include <libintl.h>
#include <locale.h>

#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// ISO-8859-15 texts as the program writes them.
const char kTete[] = "T\xEAte";
const char kFenetrage[] = "Fen\xEAtrage";

// The decimal point of this thread's numeric locale: "." shows that a language switch left
// the numeric locale at "C", so the C library's conversions keep their C form.
std::string DecimalPoint() { return std::localeconv()->decimal_point; }

// Every case switches this thread's language: it goes back to the process's locale after the
// case, so that the cases after it (in this program) read their texts untranslated.
class Internationalization : public ::testing::Test {
 protected:
  void TearDown() override { KxResetThreadLocale(); }
};

}  // namespace

TEST_F(Internationalization, CodesOutsideTheTableChangeNothing) {
  CInternationalization i18n;
  i18n.SetDictionariesFolder(KX_LANGUAGES_DIR);
  // Before any switch the application's object answers English, whatever the system's language.
  EXPECT_EQ(i18n.GetLanguage(), "EN");
  for (const char* code : {"fr", "DE", "", "en"}) EXPECT_FALSE(i18n.SetLanguage(code)) << code;
  EXPECT_EQ(i18n.GetLanguage(), "EN");
  EXPECT_TRUE(i18n.SetLanguage("FR"));
  EXPECT_EQ(i18n.GetLanguage(), "FR");
  EXPECT_EQ(KxGetThreadLocale(), 12u);
  EXPECT_EQ(i18n.GetLanguageCodes(), (std::vector<std::string>{"FR", "EN"}));
  EXPECT_EQ(i18n.GetLanguageName("FR"), "Francais");
  EXPECT_EQ(i18n.GetLanguageName("EN"), "English");
  EXPECT_EQ(i18n.GetLanguageName("IT"), "IT");
  EXPECT_EQ(i18n.GetLanguageName("fr"), "fr");
}

TEST_F(Internationalization, EachThreadKeepsItsOwnLanguageWithAccentsRight) {
  KX_FRENCH_LOCALE(french);  // a process whose numbers would use a decimal comma
  CInternationalization i18n;
  i18n.SetDictionariesFolder(KX_LANGUAGES_DIR);
  ASSERT_TRUE(i18n.SetLanguage("FR"));
  EXPECT_STREQ(gettext("Head"), kTete);
  EXPECT_STREQ(gettext("default"), "d\xE9" "faut");
  EXPECT_STREQ(gettext(kFenetrage), kFenetrage);  // no French entry: the message id itself

  std::mutex m;
  std::condition_variable cv;
  int stage = 0;
  std::string workerHead, workerFenetrage, workerTete, workerNumber, workerAfterMain;
  std::thread worker([&] {
    CGetTextFacade facade("KoltOXU");
    facade.SetDictionariesFolder(KX_LANGUAGES_DIR);
    facade.SetLanguage("EN");
    workerHead = gettext("Head");
    workerFenetrage = gettext(kFenetrage);
    workerTete = gettext(kTete);
    workerNumber = DecimalPoint();
    {
      std::lock_guard<std::mutex> lock(m);
      stage = 1;
    }
    cv.notify_all();
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return stage == 2; });
    workerAfterMain = gettext(kTete);
  });
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return stage == 1; });
  }
  // The worker's switch to English left this thread in French.
  EXPECT_STREQ(gettext("Head"), kTete);
  EXPECT_EQ(KxGetThreadLocale(), 12u);
  EXPECT_EQ(DecimalPoint(), ".");
  // And this thread's switch back leaves the worker in English.
  ASSERT_TRUE(i18n.SetLanguage("FR"));
  {
    std::lock_guard<std::mutex> lock(m);
    stage = 2;
  }
  cv.notify_all();
  worker.join();
  EXPECT_EQ(workerHead, "Head");
  EXPECT_EQ(workerFenetrage, "Windowing");
  EXPECT_EQ(workerTete, "Head");
  EXPECT_EQ(workerAfterMain, "Head");
  EXPECT_EQ(workerNumber, ".");
}

TEST_F(Internationalization, LockedLanguageStillReachesNewThreads) {
  CInternationalization i18n;
  i18n.SetDictionariesFolder(KX_LANGUAGES_DIR);
  ASSERT_TRUE(i18n.SetLanguage("FR"));
  i18n.SetEnabled(false);
  EXPECT_FALSE(i18n.IsEnabled());
  EXPECT_FALSE(i18n.SetLanguage("EN"));
  EXPECT_EQ(i18n.GetLanguage(), "FR");
  std::string text;
  bool applied = false;
  std::thread worker([&] {
    applied = i18n.ApplyDefaultLanguage();
    text = gettext("Head");
  });
  worker.join();
  EXPECT_TRUE(applied);
  EXPECT_EQ(text, kTete);
}

TEST_F(Internationalization, MissingCataloguesGiveTheMessageIds) {
  CInternationalization i18n;
  i18n.SetDictionariesFolder("/nonexistent/languages");
  EXPECT_TRUE(i18n.SetLanguage("FR"));
  EXPECT_STREQ(gettext("Head"), "Head");
}

// Dates show day first in both languages, in the image texts as in the study tree and the
// study files (the catalogue decides the display form).
TEST_F(Internationalization, DatesShowDayFirstInBothLanguages) {
  CInternationalization i18n;
  i18n.SetDictionariesFolder(KX_LANGUAGES_DIR);
  for (const char* code : {"FR", "EN"}) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(i18n.SetLanguage(code));
    EXPECT_EQ(std::string(VARN_Utils::CDateDICOM("20261217").o_strGetDisplayString()), "17/12/2026");
    EXPECT_STREQ(dgettext("KoltOXU", "%m/%d/%Y %H:%M:%S"), "%d/%m/%Y %H:%M:%S");
  }
}

// A reset thread follows the process's locale again, as before its first switch.
TEST_F(Internationalization, AResetThreadFollowsTheProcessLocaleAgain) {
  CInternationalization i18n;
  i18n.SetDictionariesFolder(KX_LANGUAGES_DIR);
  ASSERT_TRUE(i18n.SetLanguage("FR"));
  ASSERT_NE(uselocale(nullptr), LC_GLOBAL_LOCALE);
  KxResetThreadLocale();
  EXPECT_EQ(uselocale(nullptr), LC_GLOBAL_LOCALE);
  EXPECT_TRUE(KxGetThreadLocale() == 0x0409u || KxGetThreadLocale() == 0x040Cu) << KxGetThreadLocale();
  KxResetThreadLocale();  // twice is harmless
  EXPECT_EQ(uselocale(nullptr), LC_GLOBAL_LOCALE);
  ASSERT_TRUE(i18n.SetLanguage("EN"));
  EXPECT_EQ(KxGetThreadLocale(), 9u);
}
