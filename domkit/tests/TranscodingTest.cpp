#include <testsupport/TempDir.h>
#include <testsupport/XmlDocs.h>

#include <domkit/XStr.h>

#include <atomic>
#include <thread>
#include <vector>

using XML::XStr;

TEST(XStr, NarrowTextGivesOnlyTheUnicodeForm) {
  XStr s("caf\xE9");
  EXPECT_EQ(s.localForm(), nullptr);
  ASSERT_NE(s.unicodeForm(), nullptr);
  EXPECT_EQ(std::u16string(s.unicodeForm()), u"caf\u00E9");
}

TEST(XStr, WideTextGivesOnlyTheLocalForm) {
  XStr s(u"r\u00E9sum\u00E9");
  EXPECT_EQ(s.unicodeForm(), nullptr);
  ASSERT_NE(s.localForm(), nullptr);
  EXPECT_STREQ(s.localForm(), "r\xE9sum\xE9");
}

TEST(XStr, NullTextsGiveEmptyForms) {
  XStr a(static_cast<const char*>(nullptr));
  XStr b(static_cast<const XMLCh*>(nullptr));
  EXPECT_EQ(std::u16string(a.unicodeForm()), u"");
  EXPECT_STREQ(b.localForm(), "");
}

// The local code page is ISO-8859-15 whatever the process locale: the euro sign and the
// French oe ligature have their Latin-9 bytes, not their Latin-1 ones.
TEST(Transcoding, LocalCodePageIsLatin9) {
  struct Case {
    char16_t unicode;
    unsigned char byte;
  } cases[] = {{u'\u20AC', 0xA4}, {u'\u0153', 0xBD}, {u'\u0152', 0xBC}, {u'\u0178', 0xBE},
               {u'\u0160', 0xA6}, {u'\u00E9', 0xE9}, {u'\u00E0', 0xE0}, {u'\u00FF', 0xFF}};
  for (const auto& c : cases) {
    std::u16string wide(1, c.unicode);
    std::string local = XML::ToLocal(wide.c_str());
    ASSERT_EQ(local.size(), 1u) << int(c.byte);
    EXPECT_EQ(static_cast<unsigned char>(local[0]), c.byte);
    EXPECT_EQ(XML::ToUnicode(local), wide);
  }
}

TEST(Transcoding, CharacterOutsideLatin9BecomesQuestionMark) {
  EXPECT_EQ(XML::ToLocal(u"a\u03A9b"), "a?b");
  // Latin-1's currency sign is not in Latin-9.
  EXPECT_EQ(XML::ToLocal(u"\u00A4"), "?");
}

// A second start of the layer is counted: the conversions keep working until the last end.
TEST(Transcoding, LayerStartsAreCounted) {
  ASSERT_TRUE(XML::CGXML::initXmlAPI());
  XML::CGXML::TerminateXmlAPI();
  EXPECT_EQ(XML::ToLocal(u"\u20AC"), "\xA4");
  XML::CGXML xml;
  EXPECT_TRUE(xml.CreateDoc("root"));
}

// Documents of different threads convert their texts through the one shared transcoder.
TEST(Transcoding, ThreadsConvertTogether) {
  const std::string text = "<root a=\"\xC5\x93uvre \xE2\x82\xAC\">\xC3\xA9t\xC3\xA9</root>";
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        XML::CGXML xml;
        std::string value, attribute;
        if (!xml.Load(static_cast<const void*>(text.data()), static_cast<unsigned int>(text.size())) ||
            !XML::CGXML::GetValue(xml.GetRootNode("root"), value) ||
            !XML::CGXML::GetAttributeValue(xml.GetRootNode("root"), "a", attribute) || value != "\xE9t\xE9" ||
            attribute != "\xBDuvre \xA4")
          ++failures;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
}
