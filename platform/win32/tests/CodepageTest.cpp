#include <win32/codepage.h>

#include <gtest/gtest.h>

TEST(Codepage, Latin9RoundTripsThroughUtf8) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string back;
  ASSERT_TRUE(KxUtf8ToLatin9(KxLatin9ToUtf8(all), back));
  EXPECT_EQ(back, all);
}

TEST(Codepage, ConversionTable) {
  struct Case {
    const char* latin9;
    const char* utf8;
  } cases[] = {
      {"abc", "abc"},
      {"\xE9l\xE8ve", "\xC3\xA9l\xC3\xA8ve"},  // élève
      {"\xA4", "\xE2\x82\xAC"},                // euro sign
      {"\xBC\xBD", "\xC5\x92\xC5\x93"},        // OE oe
      {"\xBE", "\xC5\xB8"},                    // Y diaeresis
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KxLatin9ToUtf8(c.latin9), c.utf8) << c.utf8;
    std::string out;
    EXPECT_TRUE(KxUtf8ToLatin9(c.utf8, out)) << c.utf8;
    EXPECT_EQ(out, c.latin9);
  }
}

// The texts the toolbars show go as wide characters: each byte its code point, never a
// sign-extended char (0xE9 read as -23 showed "D?finition").
TEST(Codepage, Latin9AsWideCharacters) {
  EXPECT_EQ(KxLatin9ToWide("D\xE9" "finition"), L"D\u00E9finition");
  EXPECT_EQ(KxLatin9ToWide("\xA4 \xBD\xFF"), L"\u20AC \u0153\u00FF");  // euro, oe, y with diaeresis
  EXPECT_EQ(KxLatin9ToWide(""), L"");
}

TEST(Codepage, RefusesWhatTheCodePageCannotHold) {
  const char* refused[] = {
      "\xC2\xA4",          // the currency sign of Latin-1, replaced by the euro sign
      "\xE4\xB8\xAD",      // a CJK character
      "\xF0\x9F\x98\x80",  // an emoji
      "\xC3",              // cut short
      "\xC0\x80",          // overlong
      "\xFF",              // not UTF-8
  };
  for (const char* text : refused) {
    std::string out = "unchanged";
    EXPECT_FALSE(KxUtf8ToLatin9(text, out));
    EXPECT_EQ(out, "unchanged");
  }
}

TEST(Codepage, FoldsLettersToUpperCase) {
  EXPECT_EQ(KxFoldLatin9("Software\\Abc"), "SOFTWARE\\ABC");
  EXPECT_EQ(KxFoldLatin9("\xE9\xFF\xBD\xA8"), "\xC9\xBE\xBC\xA6");
  EXPECT_EQ(KxFoldLatin9("\xF7"), "\xF7");  // division sign is no letter
}
