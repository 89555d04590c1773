/*
 * Runs the string class through slicing, searching, editing, case folding and formatting.
 * Positions and counts out of range are clamped, or give an empty result or -1, rather than
 * failing. The editing tests carry one string from step to step, so an expectation rests on the
 * calls before it.
 */
#include <mfc/CString.h>

#include <testsupport/Locale.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(CString, MidLeftRightClampAsMfc) {
  const CString s("ABCDEF");
  // Mid(-3, 2) gives "AB": the negative start becomes 0 and the count stays 2.
  struct Case { CString got; const char* want; } cases[] = {
      {s.Mid(2), "CDEF"},     {s.Mid(2, 2), "CD"},   {s.Mid(-3, 2), "AB"}, {s.Mid(4, 10), "EF"},
      {s.Mid(10), ""},        {s.Mid(1, -1), ""},    {s.Left(3), "ABC"},   {s.Left(-1), ""},
      {s.Left(99), "ABCDEF"}, {s.Right(2), "EF"},    {s.Right(99), "ABCDEF"}, {s.Right(-2), ""},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.got, c.want);
}

TEST(CString, FindAndReplace) {
  CString s("a-b-c");
  EXPECT_EQ(s.Find('-'), 1);
  EXPECT_EQ(s.Find('-', 2), 3);
  EXPECT_EQ(s.Find('-', 10), -1);
  EXPECT_EQ(s.Find("b-c"), 2);
  EXPECT_EQ(s.ReverseFind('-'), 3);
  EXPECT_EQ(s.FindOneOf("cx"), 4);
  // A replacement that contains the searched text does not loop.
  EXPECT_EQ(s.Replace("-", "--"), 2);
  EXPECT_STREQ(s, "a--b--c");
  EXPECT_EQ(s.Remove('-'), 4);
  EXPECT_STREQ(s, "abc");
  EXPECT_EQ(s.Replace("", "x"), 0);
}

TEST(CString, TrimInsertDeleteTokenize) {
  CString s("  \tpad me \n");
  s.Trim();
  EXPECT_STREQ(s, "pad me");
  s.Insert(0, '[');
  s.Insert(100, "]");
  EXPECT_STREQ(s, "[pad me]");
  // Index 4 is the space in "[pad me]", so deleting three characters removes " me".
  s.Delete(4, 3);
  EXPECT_STREQ(s, "[pad]");
  CString list("one, two,,three");
  int pos = 0;
  std::vector<std::string> tokens;
  // Tokenize moves pos past each token and sets it to -1 when none is left; the run ",," yields no
  // empty token.
  for (CString t = list.Tokenize(", ", pos); pos != -1; t = list.Tokenize(", ", pos)) tokens.push_back(t.str());
  EXPECT_EQ(tokens, (std::vector<std::string>{"one", "two", "three"}));
}

TEST(CString, CaseFoldsLatin9Letters) {
  CString s("\xe9t\xe9 \xbd\xa8");  // été, oe ligature, s caron
  // The text is single-byte Latin-9, where the oe ligature is 0xBD/0xBC and s caron 0xA8/0xA6, so
  // ASCII-only folding would not do.
  s.MakeUpper();
  EXPECT_STREQ(s, "\xc9T\xc9 \xbc\xa6");
  EXPECT_EQ(CString("\xc9t\xe9").CompareNoCase("\xe9T\xc9"), 0);
  EXPECT_LT(CString("abc").Compare("abd"), 0);
  s.MakeLower();
  EXPECT_STREQ(s, "\xe9t\xe9 \xbd\xa8");
}

TEST(CString, FormatAndBuffers) {
  CString s;
  s.Format("%s=%d", "x", 42);
  EXPECT_STREQ(s, "x=42");
  s.AppendFormat(" %.1f", 0.5);
  EXPECT_STREQ(s, "x=42 0.5");
  char* p = s.GetBuffer(10);
  std::strcpy(p, "short");
  // The write went straight into the buffer, so ReleaseBuffer must measure the text again before
  // GetLength can be right.
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 5);
  CString big;
  big.Format("%0300d", 7);
  EXPECT_EQ(big.GetLength(), 300);
  EXPECT_EQ(CString('x', 3), "xxx");
  EXPECT_EQ(CString("abc") + 'd' + "e" + CString("f"), "abcdef");
}

// Formatted numbers keep the point under a locale with a decimal comma: formatted texts
// go to files, queries and peers.
TEST(CString, FormatIgnoresTheLocale) {
  KX_FRENCH_LOCALE(french);
  CString s;
  s.Format("%.2f|%g|%d", 1.5, 0.25, -3);
  EXPECT_STREQ(s, "1.50|0.25|-3");
  s.AppendFormat(" %.1f", 2.0);
  EXPECT_STREQ(s, "1.50|0.25|-3 2.0");
}
