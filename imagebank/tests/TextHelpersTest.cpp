// Person names, DICOM/database date forms, query date conditions and wildcard matching.
#include <imagebank/DicomTextHelpers.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dctag.h>

#include <gtest/gtest.h>

namespace {

// Runs the text helpers over tables of inputs and expected results: person names, conversion
// between DICOM and database forms, date conditions for queries, wildcard matching and value
// tests. Output texts often start with a filler such as "x" or "old", which shows whether a call
// replaces, clears or leaves them. The return value is checked along with the text, because the
// helpers differ in what they leave behind when they return false.
TEST(TextHelpers, NameComponentsAreTrimmedAndSplitAtEveryCaret) {
  struct Case {
    const char* name;
    const char* last;
    const char* first;
    const char* middle;
    const char* prefix;
    const char* suffix;
    bool result;
  };
  // An equals sign does not separate name groups: "A^B=A^B" is cut at its carets only, into "A",
  // "B=A" and "B". The result is false in the cases where the last name is empty, even if a first
  // name was found.
  const Case cases[] = {
      {"Doe^John^Q^Dr^Jr", "Doe", "John", "Q", "Dr", "Jr", true},
      {"^John", "", "John", "", "", "", false},
      {"A^B=A^B", "A", "B=A", "B", "", "", true},
      {"  Doe ^ John ", "Doe", "John", "", "", "", true},
      {"", "", "", "", "", "", false},
  };
  for (const Case& c : cases) {
    CString first = "x", last = "x", middle = "x", prefix = "x", suffix = "x";
    // The function takes the first name before the last, while the table lists the last name
    // first, as DICOM does.
    EXPECT_EQ(ConvertFromDicomName(c.name, first, last, middle, prefix, suffix), c.result) << c.name;
    EXPECT_STREQ(last, c.last) << c.name;
    EXPECT_STREQ(first, c.first) << c.name;
    EXPECT_STREQ(middle, c.middle) << c.name;
    EXPECT_STREQ(prefix, c.prefix) << c.name;
    EXPECT_STREQ(suffix, c.suffix) << c.name;
  }
}

TEST(TextHelpers, DisplayFormOfNames) {
  CString full = "old";
  EXPECT_TRUE(ConvertFromDicomName(CString("Doe^John^Q^Dr^Jr"), full));
  EXPECT_STREQ(full, "Dr John Q Doe Jr");
  EXPECT_TRUE(ConvertFromDicomName(CString("Doe^John"), full));
  EXPECT_STREQ(full, "John Doe");
  EXPECT_FALSE(ConvertFromDicomName(CString("^John"), full));
  EXPECT_STREQ(full, "");

  std::string s = "kept";
  // Unlike the CString form above, which empties its output on failure, this form leaves the text
  // as it was.
  EXPECT_FALSE(ConvertFromDicomName(std::string("^John"), &s));
  EXPECT_EQ(s, "kept");
  EXPECT_TRUE(ConvertFromDicomName(std::string("Doe^^^Mr"), &s));
  // Empty components leave no extra blanks between the remaining parts.
  EXPECT_EQ(s, "Mr Doe");
}

TEST(TextHelpers, DicomAndDatabaseForms) {
  DcmTag da(DCM_StudyDate), dt(DCM_AcquisitionDateTime), tm(DCM_StudyTime), pn(DCM_PatientName),
      lo(DCM_PatientID);
  struct Case {
    DcmTag* tag;
    const char* dicom;
    const char* db;  // expected database value starting from an empty text
  };
  // Day 32 gives no date, missing seconds become 00, and carets turn into blanks for a person name
  // but stay in a patient ID.
  const Case toDb[] = {
      {&da, "20240131", "2024-01-31"}, {&da, "20240132", ""},     {&dt, "20240131083015", "2024-01-31 08:30:15"},
      {&tm, "0830", "08:30:00"},       {&tm, "25", ""},           {&pn, "A^B", "A B"},
      {&lo, "ID^1", "ID^1"},
  };
  for (const Case& c : toDb) {
    CString out;
    EXPECT_EQ(ConvertDicomToMySql(c.tag, c.dicom, out), *c.db != 0) << c.dicom;
    EXPECT_STREQ(out, c.db) << c.dicom;
  }
  CString kept = "before";
  // True comes back although day 32 is invalid: the result tells whether the output holds text
  // afterwards, not whether the value was converted.
  EXPECT_TRUE(ConvertDicomToMySql(&da, "20240132", kept));
  EXPECT_STREQ(kept, "before");
  EXPECT_FALSE(ConvertDicomToMySql(nullptr, "20240131", kept));

  // Here db is the input and dicom the expected output. The month must have two digits, so
  // "2024-1-31" gives nothing, and a blank in a name does not become a caret again.
  const Case toDicom[] = {
      {&tm, "083015", "08:30:15"},      {&da, "20240131", "2024-01-31"}, {&dt, "20240131083015", "2024-01-31 08:30:15"},
      {&da, "", "2024-1-31"},           {&pn, "A B", "A B"},
  };
  for (const Case& c : toDicom) {
    CString out;
    EXPECT_EQ(ConvertMySqlToDicom(c.tag, c.db, out), *c.dicom != 0) << c.db;
    EXPECT_STREQ(out, c.dicom) << c.db;
  }
  EXPECT_FALSE(ConvertMySqlToDicom(nullptr, "2024-01-31", kept));
}

TEST(TextHelpers, DateConditionsOfQueries) {
  DcmTag da(DCM_StudyDate), lo(DCM_PatientID);
  struct Case {
    const char* value;
    const char* condition;
  };
  // A hyphen makes a range, and a side left empty drops its comparison. A side that is no date
  // becomes '' and none of its text reaches the condition, while a trailing blank is tolerated.
  // With neither side given, as in "-", there is no condition at all.
  const Case cases[] = {
      {"20240105-20240210", " StudyDate >= '2024-01-05' AND StudyDate <= '2024-02-10'"},
      {"-20240210", " StudyDate <= '2024-02-10'"},
      {"20240105-", " StudyDate >= '2024-01-05'"},
      {"20240105", " StudyDate = '2024-01-05'"},
      {"20240105 ", " StudyDate = '2024-01-05'"},
      {"2024x105-20240210", " StudyDate >= '' AND StudyDate <= '2024-02-10'"},
      {"20240105' OR 1=1", " StudyDate = ''"},
      {"", ""},
      {"-", ""},
  };
  for (const Case& c : cases) {
    CString condition = "old";
    EXPECT_EQ(CreateDATEWhereSubRequest(&da, "StudyDate", condition, c.value), *c.condition != 0) << c.value;
    EXPECT_STREQ(condition, c.condition) << c.value;
  }
  CString condition = "old";
  EXPECT_FALSE(CreateDATEWhereSubRequest(&lo, "StudyDate", condition, "20240105"));
  // A tag that is not a date is refused, and the old condition is cleared so that it cannot be
  // used by mistake.
  EXPECT_STREQ(condition, "");
  EXPECT_FALSE(CreateDATEWhereSubRequest(nullptr, "StudyDate", condition, "20240105"));
}

TEST(TextHelpers, WildcardsAndValueTests) {
  struct Case {
    const char* text;
    const char* pattern;
    bool match;
  };
  // Case is ignored for "CHEST PA" but counts once a star stands at the start or end. A star only
  // in the middle stands for no characters: "a*c" matches "AC" but not "abc". A question mark is
  // an ordinary character.
  const Case cases[] = {
      {"Chest PA", "chest*", false}, {"Chest PA", "CHEST PA", true}, {"Chest PA", "Chest*", true},
      {"Chest PA", "*PA", true},     {"PA", "*Chest PA", false},    {"Chest PA", "*st P*", true},
      {"Chest PA", "*st p*", false}, {"AC", "a*c", true},           {"abc", "a*c", false},
      {"", "", true},                {"x", "", false},              {"", "*", true},
      {"anything", "*", true},       {"a?c", "a?c", true},          {"abc", "a?c", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FindStringWithWildCard(c.text, c.pattern), c.match) << c.text << " ~ " << c.pattern;

  EXPECT_TRUE(IsANumber("-12.5"));
  // Two points are accepted, so true does not promise that the whole text converts to a number. A
  // minus sign after the first character and an exponent are refused.
  EXPECT_TRUE(IsANumber("1.2.3"));
  EXPECT_FALSE(IsANumber("1-2"));
  EXPECT_FALSE(IsANumber(""));
  EXPECT_FALSE(IsANumber("1e5"));

  DcmTag ds(DCM_SliceThickness), fl(DCM_RecommendedDisplayFrameRateInFloat), fd(DCM_RealWorldValueSlope),
      da(DCM_StudyDate);
  // Slice Thickness is a decimal string, stored as text, yet it counts as a float value like the
  // two binary types.
  EXPECT_TRUE(IsFloatValueRepresentation(&ds));
  EXPECT_TRUE(IsFloatValueRepresentation(&fl));
  EXPECT_TRUE(IsFloatValueRepresentation(&fd));
  EXPECT_FALSE(IsFloatValueRepresentation(&da));
  EXPECT_FALSE(IsFloatValueRepresentation(nullptr));
}

}  // namespace
