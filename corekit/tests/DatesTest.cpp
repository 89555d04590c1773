/*
 * Feeds tables of texts to the date, time and date-time classes and compares the validity and the
 * output forms with expected values. A text goes in through a constructor or an assignment, is
 * parsed into an OLE day count with a status, and comes out again as database, DICOM or display
 * text. Later tests look at what happens between objects: failed assignments, copies, and values
 * built from a COleDateTime. The display tests switch the message locale of the whole process, so
 * they save it first and put it back at the end.
 */
#include <corekit/CDate.h>
#include <corekit/CDateHeure.h>
#include <corekit/CHeure.h>

#include <gtest/gtest.h>
#include <testsupport/Process.h>

#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace VARN_Utils;

namespace {

// One parse case: the text, whether it reads as valid, then the database and DICOM forms.
struct Case {
  const char* text;
  bool valid;
  // Rejected texts expect "" here and in the DICOM form. EXPECT_STREQ tells an empty string from a
  // null pointer, so the getters must return a real empty string for an invalid value.
  const char* db;
  const char* dicom;
};

}  // namespace

// After hyphens are dropped, exactly eight digits must remain and name a real calendar day:
// 20120229 passes because 2012 is a leap year, while 20110229 fails.
TEST(Dates, DicomDates) {
  const Case cases[] = {
      {"20120315", true, "2012-03-15", "20120315"},
      {"2012-03-15", true, "2012-03-15", "20120315"},  // hyphens are removed first
      {"20120230", false, "", ""},                     // no 30 February
      {"20120229", true, "2012-02-29", "20120229"},
      {"20110229", false, "", ""},
      {"2012031", false, "", ""},  // seven digits
      {"201203150", false, "", ""},
      {"00990101", false, "", ""},  // year below 100
      {"20121301", false, "", ""},
      {"20120100", false, "", ""},
      {"2012AB15", false, "", ""},  // a field starting with a non-digit reads 0
      {"", false, "", ""},
      {nullptr, false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    CDateDICOM d(c.text);
    EXPECT_EQ(d.o_bIsValid() != 0, c.valid);
    EXPECT_STREQ(d.o_strGetDBString(), c.db);
    EXPECT_STREQ(d.o_strGetDateDicomString(), c.dicom);
  }
}

// The text must be exactly ten characters long, with the fields taken by position. A trailing
// space makes eleven and is refused, and 9999-12-31 is the last day an OLE date can hold.
TEST(Dates, DatabaseDates) {
  const Case cases[] = {
      {"2012-03-15", true, "2012-03-15", "20120315"},
      {"2012/03/15", true, "2012-03-15", "20120315"},  // separators are not checked
      {"12-03-15", false, "", ""},                     // 8 characters
      {"2012-02-30", false, "", ""},
      {"2012-03-15 ", false, "", ""},
      {"9999-12-31", true, "9999-12-31", "99991231"},
      {"", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CDateMySQL d(c.text);
    EXPECT_EQ(d.o_bIsValid() != 0, c.valid);
    EXPECT_STREQ(d.o_strGetDBString(), c.db);
    EXPECT_STREQ(d.o_strGetDateDicomString(), c.dicom);
  }
}

// The length that decides on seconds is that of the text as given, not of its digits: "12:3045"
// holds six digits but seven characters, so it reads as 12:30:00. A fraction has the same effect,
// and a single digit is taken as the hour.
TEST(Dates, DicomTimes) {
  const Case cases[] = {
      {"123045", true, "12:30:45", "123045"},
      {"1230", true, "12:30:00", "123000"},
      {"12:30", true, "12:30:00", "123000"},
      {"12:30:45", true, "12:30:00", "123000"},  // seconds only from exactly six characters
      {"12:3045", true, "12:30:00", "123000"},
      {"12", true, "12:00:00", "120000"},
      {"7", true, "07:00:00", "070000"},
      {"123045.123456", true, "12:30:00", "123000"},
      {"253045", false, "", ""},
      {"126045", false, "", ""},
      {"123060", false, "", ""},
      {"", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CHeureDICOM t(c.text);
    EXPECT_EQ(t.o_bIsValid() != 0, c.valid);
    EXPECT_STREQ(t.o_strGetDBString(), c.db);
    EXPECT_STREQ(t.o_strGetDisplayString(), c.db);
    EXPECT_STREQ(t.o_strGetHeureDicomString(), c.dicom);
    if (c.valid) {
      // A time without a date sits on day zero of the OLE calendar, 30 December 1899, which is
      // where this year comes from.
      EXPECT_EQ(t.GetYear(), 1899);
    }
  }
}

// Exactly eight characters are needed, so "12:30" fails here although the DICOM class accepts it.
// Separators are skipped without a check, and hour 24 is out of range.
TEST(Dates, DatabaseTimes) {
  const Case cases[] = {
      {"12:30:45", true, "12:30:45", "123045"},
      {"12:30", false, "", ""},
      {"23:59:59", true, "23:59:59", "235959"},
      {"24:00:00", false, "", ""},
      {"12-30-45", true, "12:30:45", "123045"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CHeureMySQL t(c.text);
    EXPECT_EQ(t.o_bIsValid() != 0, c.valid);
    EXPECT_STREQ(t.o_strGetDBString(), c.db);
    EXPECT_STREQ(t.o_strGetHeureDicomString(), c.dicom);
  }
}

// Fields are read by position from the front. The fraction and the zone offset are ignored, so
// +0100 does not shift the hour, and missing minutes or seconds count as zero.
TEST(Dates, DicomDateTimes) {
  const Case cases[] = {
      {"20120315123045.123456", true, "2012-03-15 12:30:45", "20120315123045"},
      {"20120315123045+0100", true, "2012-03-15 12:30:45", "20120315123045"},
      {"201203151230", true, "2012-03-15 12:30:00", "20120315123000"},
      {"2012031512", true, "2012-03-15 12:00:00", "20120315120000"},
      {"20120315123", true, "2012-03-15 12:00:00", "20120315120000"},  // an incomplete minute is not read
      {"20120315", false, "", ""},  // no hour: shorter than ten characters
      {"2012", false, "", ""},
      {"201", false, "", ""},
      {"20120230120000", false, "", ""},
      {"20120315246000", false, "", ""},
      {"", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CDateHeureDICOM dt(c.text);
    EXPECT_EQ(dt.o_bIsValid() != 0, c.valid);
    EXPECT_STREQ(dt.o_strGetDBString(), c.db);
    EXPECT_STREQ(dt.o_strGetDateHeureDicomString(), c.dicom);
  }
}

TEST(Dates, DicomDateTimeShorterThanTenCharactersIsNotReadPastItsEnd) {
  // The text ends inside the hour field; only its own bytes may be read.
  char buffer[16] = {'2', '0', '1', '2', '0', '3', '1', '5', '1', '\0', '2', '3', '4', '5', '0', '\0'};
  // Digits follow the terminator on purpose: a parser going by position alone would take 23 and 45
  // from behind it as minutes and seconds and accept the text.
  CDateHeureDICOM dt(buffer);
  EXPECT_FALSE(dt.o_bIsValid());
}

// Both layouts need the full date and time. The database one ignores which separators it meets,
// even a T and dots, while the French one reads the day first.
TEST(Dates, DatabaseAndFrenchDateTimes) {
  const Case mysql[] = {
      {"2012-03-15 12:30:45", true, "2012-03-15 12:30:45", "20120315123045"},
      {"2012/03/15T12.30.45", true, "2012-03-15 12:30:45", "20120315123045"},
      {"2012-03-15 12:30", false, "", ""},
      {"2012-02-30 12:30:45", false, "", ""},
      {"2012-03-15 12:60:45", false, "", ""},
  };
  for (const auto& c : mysql) {
    SCOPED_TRACE(c.text);
    CDateHeureMySQL dt(c.text);
    EXPECT_EQ(dt.o_bIsValid() != 0, c.valid);
    EXPECT_STREQ(dt.o_strGetDBString(), c.db);
    EXPECT_STREQ(dt.o_strGetDateHeureDicomString(), c.dicom);
  }
  const Case french[] = {
      {"15/03/2012 12:30:45", true, "2012-03-15 12:30:45", "20120315123045"},
      {"31/02/2012 00:00:00", false, "", ""},
      {"15/03/2012 25:30:45", false, "", ""},
      {"15/03/2012", false, "", ""},
  };
  for (const auto& c : french) {
    SCOPED_TRACE(c.text);
    CFrenchDateHeure dt(c.text);
    EXPECT_EQ(dt.o_bIsValid() != 0, c.valid);
    EXPECT_STREQ(dt.o_strGetDBString(), c.db);
    EXPECT_STREQ(dt.o_strGetDateHeureDicomString(), c.dicom);
  }
  CFrenchDateHeure f("15/03/2012 12:30:45");
  // The date part and the time part can also be asked for separately, each in its database form.
  EXPECT_STREQ(f.o_strGetDateDBString(), "2012-03-15");
  EXPECT_STREQ(f.o_strGetHeureDBString(), "12:30:45");
}

TEST(Dates, DefaultValues) {
  EXPECT_TRUE(CDateHeureDICOM().o_bIsValid());
  EXPECT_TRUE(CFrenchDateHeure().o_bIsValid());
  // A default date-time is valid and holds day count 0, which prints as the OLE base date at
  // midnight.
  EXPECT_STREQ(CDateHeureMySQL().o_strGetDBString(), "1899-12-30 00:00:00");
  EXPECT_TRUE(CHeureDICOM().o_bIsValid());
  EXPECT_STREQ(CHeureMySQL().o_strGetDBString(), "00:00:00");
  // The two date classes parse an empty text at construction.
  EXPECT_FALSE(CDateMySQL().o_bIsValid());
  EXPECT_FALSE(CDateDICOM().o_bIsValid());
}

TEST(Dates, AnUnparsableTextKeepsTheDayCountButEmptiesEveryForm) {
  CDateHeureDICOM dt("20120315123045");
  const DATE before = dt;
  // Assigning a text parses it into the existing object. On failure only the status changes, so
  // the old number is still readable as a DATE, and the text getters must go by the status or they
  // would show the previous date.
  dt = "garbage";
  EXPECT_FALSE(dt.o_bIsValid());
  EXPECT_EQ(static_cast<DATE>(dt), before);
  EXPECT_STREQ(dt.o_strGetDBString(), "");
  EXPECT_STREQ(dt.o_strGetDateDBString(), "");
  EXPECT_STREQ(dt.o_strGetHeureDBString(), "");
  EXPECT_STREQ(dt.o_strGetDisplayString(), "");
  EXPECT_STREQ(dt.o_strGetDateHeureDicomString(), "");
  // A later good text makes it valid again.
  dt = "20000101000000";
  EXPECT_STREQ(dt.o_strGetDBString(), "2000-01-01 00:00:00");

  CDateDICOM d("20120315");
  d = "2012031";
  EXPECT_FALSE(d.o_bIsValid());
  // Day 40983 is 15 March 2012: 1 January 2012 is day 40909, then 31 days of January, 29 of
  // February and 14 more.
  EXPECT_EQ(static_cast<DATE>(d), 40983.0);
  EXPECT_STREQ(d.o_strGetDisplayString(), "");
}

TEST(Dates, BuiltFromAnotherValueKeepsItsStatus) {
  const COleDateTime good(2012, 3, 15, 12, 30, 45);
  // The value holds a real date, so only the status set on the next line can make the objects
  // built from it invalid.
  COleDateTime bad(2012, 3, 15, 0, 0, 0);
  bad.SetStatus(COleDateTime::invalid);
  COleDateTime empty;
  empty.SetStatus(COleDateTime::null);

  EXPECT_STREQ(CDateHeureMySQL(good).o_strGetDBString(), "2012-03-15 12:30:45");
  EXPECT_STREQ(CDateDICOM(good).o_strGetDateDicomString(), "20120315");
  EXPECT_STREQ(CHeureDICOM(good).o_strGetHeureDicomString(), "123045");

  EXPECT_FALSE(CDateDICOM(bad).o_bIsValid());
  EXPECT_FALSE(CDateMySQL(empty).o_bIsValid());
  EXPECT_FALSE(CHeureMySQL(bad).o_bIsValid());
  EXPECT_FALSE(CDateHeureDICOM(empty).o_bIsValid());
  EXPECT_FALSE(CFrenchDateHeure(bad).o_bIsValid());
  EXPECT_STREQ(CDateHeureDICOM(bad).o_strGetDBString(), "");
}

TEST(Dates, CopiesKeepValueAndStatusAndConvertBetweenForms) {
  CDateDICOM fromDicom("20120315");
  // Conversion between layouts goes through the value, not through the text.
  CDateMySQL asDb(fromDicom);
  EXPECT_STREQ(asDb.o_strGetDBString(), "2012-03-15");
  CDateDICOM copy(fromDicom);
  EXPECT_EQ(static_cast<DATE>(copy), static_cast<DATE>(fromDicom));
  CDateDICOM invalid("x");
  // Assignment must carry the invalid status over a target that was valid before.
  copy = invalid;
  EXPECT_FALSE(copy.o_bIsValid());

  // Through the base class, each object parses its own form.
  CDateHeureDICOM dicomDt;
  CFrenchDateHeure frenchDt;
  dicomDt = "20120315123045";
  frenchDt = "15/03/2012 12:30:45";
  EXPECT_TRUE(dicomDt == frenchDt);
}

// Without a translation in effect (no catalogue, or a language whose locale the machine
// lacks) the dates still show day first, as the study tree and the program's catalogues
// show them: never month first beside a day-first date of the same study.
TEST(Dates, DisplayFormsWithoutCatalogueAreDayFirstAsTheStudyTree) {
  // setlocale returns a pointer to storage that a later call may overwrite, so the name is copied
  // before the locale is changed.
  const char* saved = std::setlocale(LC_MESSAGES, nullptr);
  const std::string previous = saved ? saved : "C";
  std::setlocale(LC_MESSAGES, "C");
  EXPECT_STREQ(CDateDICOM("20120315").o_strGetDisplayString(), "15/03/2012");
  // Both 12 and 01 could be a month, so this date reveals a swapped order that still looks
  // plausible.
  EXPECT_STREQ(CDateDICOM("20261201").o_strGetDisplayString(), "01/12/2026");
  EXPECT_STREQ(CDateHeureDICOM("20120315123045").o_strGetDisplayString(), "15/03/2012 12:30:45");
  EXPECT_STREQ(CHeureDICOM("123045").o_strGetDisplayString(), "12:30:45");
  std::setlocale(LC_MESSAGES, previous.c_str());
}

namespace {

// Compiles a catalogue with msgfmt; false when the tool is missing.
bool CompileCatalogue(const std::filesystem::path& po, const std::filesystem::path& mo) {
  // Only exit code 0 counts as success, so a msgfmt that runs but refuses the catalogue also gives
  // false.
  return kxtest::RunProgram({"msgfmt", "-o", mo.string(), po.string()}) == 0;
}

}  // namespace

TEST(Dates, DisplayFormsFollowTheCatalogue) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  const fs::path root = fs::temp_directory_path() / ("corekit-dates-" + std::to_string(getpid()));
  fs::create_directories(root / "fr" / "LC_MESSAGES");
  {
    // The inner block closes the stream, so the whole catalogue is on disk before msgfmt reads it.
    std::ofstream po(root / "fr.po");
    // The message keys are the month-first format strings, and the translations give the same
    // fields day first.
    po << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-15\\n\"\n\n"
          "msgid \"%m/%d/%Y\"\nmsgstr \"%d/%m/%Y\"\n\n"
          "msgid \"%m/%d/%Y %H:%M:%S\"\nmsgstr \"%d/%m/%Y %H:%M:%S\"\n";
  }
  if (!CompileCatalogue(root / "fr.po", root / "fr" / "LC_MESSAGES" / "KoltOXU.mo")) {
    fs::remove_all(root);
    GTEST_SKIP() << "msgfmt is not available";
  }
  // A null folder asks for the current binding without changing it; it is copied because the
  // domain is bound again below.
  const char* oldDir = bindtextdomain("KoltOXU", nullptr);
  const std::string previousDir = oldDir ? oldDir : "";
  const char* oldLocale = std::setlocale(LC_MESSAGES, nullptr);
  const std::string previousLocale = oldLocale ? oldLocale : "C";
  // gettext ignores LANGUAGE while the message locale is plain C, so another locale must be in
  // effect first.
  ASSERT_NE(std::setlocale(LC_MESSAGES, "C.UTF-8"), nullptr);
  setenv("LANGUAGE", "fr", 1);
  bindtextdomain("KoltOXU", root.c_str());
  bind_textdomain_codeset("KoltOXU", "ISO-8859-15");

  EXPECT_STREQ(CDateDICOM("20120315").o_strGetDisplayString(), "15/03/2012");
  EXPECT_STREQ(CDateHeureMySQL("2012-03-15 12:30:45").o_strGetDisplayString(), "15/03/2012 12:30:45");

  unsetenv("LANGUAGE");
  // The old binding returns before the folder is deleted, so that later lookups do not point at a
  // folder that is gone.
  if (!previousDir.empty()) bindtextdomain("KoltOXU", previousDir.c_str());
  std::setlocale(LC_MESSAGES, previousLocale.c_str());
  fs::remove_all(root);
}
