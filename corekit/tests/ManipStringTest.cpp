#include <corekit/CManipString.h>

#include <testsupport/Locale.h>

#include <gtest/gtest.h>

#include <ctime>
#include <sstream>

using VARN_Utils::CManipString;

TEST(ManipString, Validators) {
  struct Case {
    bool (*check)(const std::string&);
    const char* name;
    const char* text;
    bool expected;
  } cases[] = {
      {CManipString::Alphabetique, "Alphabetique", "O'NEIL-SMITH", true},
      {CManipString::Alphabetique, "Alphabetique", "Jean", false},
      {CManipString::Alphabetique, "Alphabetique", "A*B/C D", true},
      {CManipString::Alphabetique, "Alphabetique", "ABC1", false},
      {CManipString::Alphabetique, "Alphabetique", "", true},
      {CManipString::Alphabetique, "Alphabetique", "\xC9LODIE", false},
      {CManipString::Alphabetique_MAJ, "Alphabetique_MAJ", "DUPONT", true},
      {CManipString::Alphabetique_MAJ, "Alphabetique_MAJ", "dupont", false},
      {CManipString::Numerique, "Numerique", "0123456789", true},
      {CManipString::Numerique, "Numerique", "12 3", false},
      {CManipString::Numerique, "Numerique", "-1", false},
      {CManipString::Numerique_ou_Blanc, "Numerique_ou_Blanc", "12 3", true},
      {CManipString::Numerique_ou_Blanc, "Numerique_ou_Blanc", "12.3", false},
      {CManipString::AlphaNumerique, "AlphaNumerique", "RUE 12, APT. 3/B-'*", true},
      {CManipString::AlphaNumerique, "AlphaNumerique", "rue", false},
      {CManipString::AlphaNumerique, "AlphaNumerique", "A_B", false},
      // Dates: day 1..31, month 1..12, year 1900..2100, exact length.
      {CManipString::Date_JJMMAAAA, "Date_JJMMAAAA", "15032007", true},
      {CManipString::Date_JJMMAAAA, "Date_JJMMAAAA", "01011900", true},
      {CManipString::Date_JJMMAAAA, "Date_JJMMAAAA", "31122100", true},
      {CManipString::Date_JJMMAAAA, "Date_JJMMAAAA", "00012000", false},
      {CManipString::Date_JJMMAAAA, "Date_JJMMAAAA", "32012000", false},
      {CManipString::Date_JJMMAAAA, "Date_JJMMAAAA", "01002000", false},
      {CManipString::Date_JJMMAAAA, "Date_JJMMAAAA", "01132000", false},
      {CManipString::Date_JJMMAAAA, "Date_JJMMAAAA", "31122101", false},
      {CManipString::Date_JJMMAAAA, "Date_JJMMAAAA", "01011899", false},
      {CManipString::Date_JJMMAAAA, "Date_JJMMAAAA", "3112200", false},
      {CManipString::Date_JJMMAAAA, "Date_JJMMAAAA", "ab012000", false},
      {CManipString::Date_MMAAAA, "Date_MMAAAA", "122000", true},
      {CManipString::Date_MMAAAA, "Date_MMAAAA", "012100", true},
      {CManipString::Date_MMAAAA, "Date_MMAAAA", "312000", false},
      {CManipString::Date_MMAAAA, "Date_MMAAAA", "002000", false},
      {CManipString::Date_MMAAAA, "Date_MMAAAA", "13200", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.check(c.text), c.expected) << c.name << "(" << c.text << ")";

  EXPECT_TRUE(CManipString::Borne_OK("", 0, 31));  // an empty text reads as 0
  EXPECT_TRUE(CManipString::Borne_OK("31", 0, 31));
  EXPECT_FALSE(CManipString::Borne_OK("32", 0, 31));
  EXPECT_TRUE(CManipString::Borne_OK(" 7x", 7, 7));
  EXPECT_FALSE(CManipString::Borne_OK("-1", 0, 31));
}

TEST(ManipString, NumbersFromText) {
  EXPECT_EQ(CManipString::str_to_ul("4294967295"), 4294967295UL);
  EXPECT_EQ(CManipString::str_to_ui("4294967295"), 4294967295U);
  EXPECT_EQ(CManipString::str_to_ui("  17 apples"), 17U);
  EXPECT_EQ(CManipString::str_to_i("-42"), -42);
  EXPECT_EQ(CManipString::str_to_i("12.9"), 12);
  EXPECT_EQ(CManipString::str_to_i("abc"), 0);
  EXPECT_EQ(CManipString::str_to_i(""), 0);
  EXPECT_EQ(CManipString::str_to_l("-2147483648"), -2147483648L);
  EXPECT_DOUBLE_EQ(CManipString::str_to_d("0.8"), 0.8);
  EXPECT_DOUBLE_EQ(CManipString::str_to_d(" -1.5e3mm"), -1500.0);
  EXPECT_DOUBLE_EQ(CManipString::str_to_d("x1"), 0.0);
  EXPECT_FLOAT_EQ(CManipString::str_to_f("3.25"), 3.25f);
}

TEST(ManipString, NumbersToText) {
  EXPECT_EQ(CManipString::ul_to_str(4294967295UL), "4294967295");
  EXPECT_EQ(CManipString::ui_to_str(4294967295U), "4294967295");
  EXPECT_EQ(CManipString::ul_to_str(0), "0");
  EXPECT_EQ(CManipString::l_to_str(-7), "-7");
  EXPECT_EQ(CManipString::i_to_str(-2147483647 - 1), "-2147483648");
  struct Case {
    double value;
    const char* text;
  } reals[] = {
      {0.8, "0.8"}, {1.0, "1"}, {-2.5, "-2.5"}, {123456789.0, "1.23457E+08"}, {0.00001, "1E-05"}, {1234567.0, "1.23457E+06"},
  };
  for (const Case& c : reals) EXPECT_EQ(CManipString::d_to_str(c.value), c.text) << c.value;
  EXPECT_EQ(CManipString::f_to_str(0.5f), "0.5");
  EXPECT_EQ(CManipString::f_to_str(0.1f), "0.1");
  // Round trip through text keeps six significant digits.
  EXPECT_FLOAT_EQ(CManipString::str_to_f(CManipString::f_to_str(1.23456f)), 1.23456f);
}

TEST(ManipString, DateTexts) {
  EXPECT_EQ(CManipString::ConvertDate2YYYYMMDD("15/03/2007"), "20070315");
  EXPECT_EQ(CManipString::ConvertDate2YYYYMMDD(""), "");
  EXPECT_EQ(CManipString::ConvertDate2DDMMYYYY("20070315"), "15/03/2007");
  EXPECT_EQ(CManipString::ConvertDate2DDMMYYYY(""), "");
  EXPECT_EQ(CManipString::ConvertDate2DDMMYYYY("2007"), "07//2007");  // short texts give what exists

  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char expected[32];
  std::strftime(expected, sizeof expected, "%Y", &local);
  EXPECT_EQ(CManipString::GetDayDateString("%Y"), expected);
  EXPECT_EQ(CManipString::GetDayDateString("%Y-%m-%d %H:%M:%S"), CString());  // 19 characters: too long
  for (int days : {-1, 40, -400}) {
    std::tm moved = local;
    moved.tm_mday += days;
    moved.tm_isdst = -1;
    std::mktime(&moved);
    std::strftime(expected, sizeof expected, "%Y%m%d", &moved);
    EXPECT_EQ(CManipString::GetDayDateWithLapDayString("%Y%m%d", days), expected) << days;
  }
}

TEST(ManipString, AccentsReplacementsAndBackslashes) {
  EXPECT_EQ(CManipString::ConvertToStringWithoutAccent("\xC9l\xE8ve"), "Eleve");
  EXPECT_EQ(CManipString::ConvertToStringWithoutAccent("\xC0\xC5\xD8\xF8\xFF\xD1\xF1\xC7\xE7\xCF\xFC"), "AAOoyNnCcIu");
  EXPECT_EQ(CManipString::ConvertToStringWithoutAccent("\xC6\xDF\xA4"), "\xC6\xDF\xA4");  // not in the table

  struct Case {
    const char* text;
    const char* what;
    const char* with;
    const char* out;
  } cases[] = {
      {"a.b.c", ".", ",", "a,b,c"},
      {"a\\b", "\\", "\\\\", "a\\\\b"},  // the replacement holds the searched text: ends
      {"xx", "x", "xx", "xxxx"},
      {"abcabc", "bc", "", "aa"},
      {"abc", "", "z", "abc"},
      {"", "a", "b", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CManipString::ReplaceInString(c.text, c.what, c.with), c.out) << c.text;

  EXPECT_EQ(CManipString::DoubleAntiSlash("a\\b"), "a\\\\b");
  EXPECT_EQ(CManipString::DoubleAntiSlash("\\\\srv\\x"), "\\\\\\\\srv\\\\x");
  EXPECT_EQ(CManipString::DoubleAntiSlash(""), "");
}

TEST(ManipString, DicomPersonNames) {
  struct Case {
    const char* name;
    const char* last;
    const char* first;
    const char* middle;
    const char* prefix;
    const char* suffix;
    bool ok;
    const char* display;
  } cases[] = {
      {"DOE^JOHN^^DR", "DOE", "JOHN", "", "DR", "", true, "DR JOHN DOE"},
      {"DOE", "DOE", "", "", "", "", true, "DOE"},
      {"^JOHN", "", "JOHN", "", "", "", false, ""},
      {"", "", "", "", "", "", false, ""},
      {"DUPONT^JEAN^PIERRE^M.^JR", "DUPONT", "JEAN", "PIERRE", "M.", "JR", true, "M. JEAN PIERRE DUPONT JR"},
      {" VAN  DER   BERG ^ ANNA ", "VAN DER BERG", "ANNA", "", "", "", true, "ANNA VAN DER BERG"},
      {"DOE^^^^III", "DOE", "", "", "", "III", true, "DOE III"},
      {"O'NEIL^MARY^^^^EXTRA", "O'NEIL", "MARY", "", "", "", true, "MARY O'NEIL"},
      {"   ^   ", "", "", "", "", "", false, ""},
  };
  for (const Case& c : cases) {
    CString first = "x", last = "x", middle = "x", prefix = "x", suffix = "x";
    EXPECT_EQ(CManipString::ConvertFromDicomName(c.name, first, last, middle, prefix, suffix), c.ok) << c.name;
    EXPECT_EQ(last, c.last) << c.name;
    EXPECT_EQ(first, c.first) << c.name;
    EXPECT_EQ(middle, c.middle) << c.name;
    EXPECT_EQ(prefix, c.prefix) << c.name;
    EXPECT_EQ(suffix, c.suffix) << c.name;
    CString display = "stale";
    EXPECT_EQ(CManipString::ConvertFromDicomName(c.name, display), c.ok) << c.name;
    EXPECT_EQ(display, c.display) << c.name;
  }
}

TEST(ManipString, ListsOfReals) {
  std::vector<float> v;
  EXPECT_EQ(CManipString::GetSubStrings("1.5;2;;4", ';', &v), 2u);
  EXPECT_EQ(v, (std::vector<float>{1.5f, 2.0f}));
  EXPECT_EQ(CManipString::GetSubStrings("", ';', &v), 2u);  // nothing appended, former size
  EXPECT_EQ(CManipString::GetSubStrings("-0.5\\3e2\\x\\7", '\\', &v), 4u);
  EXPECT_EQ(v, (std::vector<float>{1.5f, 2.0f, -0.5f, 300.0f}));
  EXPECT_EQ(CManipString::GetSubStrings(nullptr, ';', &v), 4u);
  EXPECT_EQ(CManipString::GetSubStrings("1;2", ';', nullptr), 0u);
}

TEST(ManipString, WideAndNarrowText) {
  const std::wstring wide = L"\u00E9t\u00E9 \u20AC \u4E2D";
  EXPECT_EQ(CManipString::wstringtostring(wide), "\xE9t\xE9 \xA4 \xFF");
  std::string out = "keep:";
  CManipString::wstringtostring(L"ab", out);
  EXPECT_EQ(out, "keep:ab");
  EXPECT_EQ(CManipString::stringtowstring("\xE9t\xE9 \xA4"), L"\u00E9t\u00E9 \u20AC");
  std::wstring w = L"x";
  CManipString::stringtowstring("y", w);
  EXPECT_EQ(w, L"xy");
}

TEST(ManipString, LengthPrefixedStreamForm) {
  struct Case {
    std::string text;
    std::string bytes;
  } cases[] = {
      {"", std::string("\x01\0\0\0\0", 5)},
      {"AB", std::string("\x03\0\0\0AB\0", 7)},
      {"\xE9t\xE9", std::string("\x04\0\0\0\xE9t\xE9\0", 8)},
  };
  for (const Case& c : cases) {
    std::ostringstream os;
    CManipString::serialize(os, c.text);
    EXPECT_EQ(os.str(), c.bytes);
    std::istringstream is(c.bytes);
    std::string back = "stale";
    EXPECT_TRUE(CManipString::serialize(is, back));
    EXPECT_EQ(back, c.text);
  }
  // Several strings one after the other.
  std::stringstream ss;
  CManipString::serialize(ss, "one");
  CManipString::serialize(ss, "");
  CManipString::serialize(ss, "three");
  std::string a, b, c;
  CManipString::serialize(ss, a);
  CManipString::serialize(ss, b);
  CManipString::serialize(ss, c);
  EXPECT_EQ(a + "|" + b + "|" + c, "one||three");

  // The cap: 1048575 bytes and no terminator.
  const std::string big(2000000, 'x');
  std::ostringstream os;
  CManipString::serialize(os, big);
  ASSERT_EQ(os.str().size(), 4u + 1048575u);
  EXPECT_EQ(os.str().substr(0, 4), std::string("\xFF\xFF\x0F\0", 4));
  EXPECT_EQ(os.str().back(), 'x');
  std::istringstream is(os.str());
  std::string back;
  CManipString::serialize(is, back);
  EXPECT_EQ(back.size(), 1048575u);

  // A length of 0x100000 or more reads nothing more and leaves the text empty.
  std::istringstream tooLong(std::string("\0\0\x10\0rest", 8));
  back = "stale";
  CManipString::serialize(tooLong, back);
  EXPECT_EQ(back, "");
  char next = 0;
  tooLong.read(&next, 1);
  EXPECT_EQ(next, 'r');
  // A text stopped at its first zero byte; a cut stream gives what was there.
  std::istringstream zero(std::string("\x05\0\0\0ab\0cd", 9));
  CManipString::serialize(zero, back);
  EXPECT_EQ(back, "ab");
  std::istringstream cut(std::string("\x09\0\0\0abc", 7));
  CManipString::serialize(cut, back);
  EXPECT_EQ(back, "abc");
  EXPECT_FALSE(cut);
}

// Under a locale with a decimal comma (as the user interface sets it), numbers are still
// read and written with a point.
TEST(ManipString, NumbersIgnoreTheLocale) {
  KX_FRENCH_LOCALE(french);
  EXPECT_DOUBLE_EQ(CManipString::str_to_d("0.5"), 0.5);
  EXPECT_FLOAT_EQ(CManipString::str_to_f("-1.75"), -1.75f);
  EXPECT_DOUBLE_EQ(CManipString::str_to_d("1,5"), 1.0);  // a comma ends the number
  EXPECT_EQ(CManipString::d_to_str(0.5), "0.5");
  EXPECT_EQ(CManipString::f_to_str(-2.25f), "-2.25");
  EXPECT_EQ(CManipString::d_to_str(123456789.0), "1.23457E+08");
  std::vector<float> v;
  EXPECT_EQ(CManipString::GetSubStrings("1.5;2.25", ';', &v), 2u);
  EXPECT_EQ(v, (std::vector<float>{1.5f, 2.25f}));
}
