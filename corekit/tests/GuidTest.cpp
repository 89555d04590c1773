/*
 * Checks that GUIDs are generated without repeats, survive the trip to text and back, and sort in
 * a strict order. The instance method GetGuid is tested for its text and for an error state that
 * stays clear.
 */
#include <corekit/CGuid.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

using VARN_Utils::CGuid;

TEST(CGuid, IdsRoundTripTheirText) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const GUID id = CGuid::GenerateId();
    const std::string text = CGuid::Id2string(id);
    // 32 hexadecimal digits and 4 hyphens, without braces.
    ASSERT_EQ(text.size(), 36u);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef-"), std::string::npos) << text;
    EXPECT_EQ(text.find('{'), std::string::npos);
    EXPECT_TRUE(CGuid::String2id(text) == id);
    // insert reports false for a text already in the set, which catches a repeated id.
    EXPECT_TRUE(seen.insert(text).second);
  }
  const GUID known{0x01234567, 0x89ab, 0xcdef, {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}};
  EXPECT_EQ(CGuid::Id2string(known), "01234567-89ab-cdef-0123-456789abcdef");
  EXPECT_TRUE(CGuid::String2id("01234567-89AB-CDEF-0123-456789ABCDEF") == known);
}

TEST(CGuid, UnparsableTextsGiveTheNilGuid) {
  // Braces are refused, and so is a final 'g'; failure shows only as the all-zero GUID.
  for (const char* text : {"", "not a guid", "{01234567-89ab-cdef-0123-456789abcdef}",
                           "01234567-89ab-cdef-0123-456789abcdeg"})
    EXPECT_TRUE(CGuid::String2id(text) == GUID{}) << text;
}

TEST(CGuid, OrderFollowsTheSystemsComparison) {
  const GUID a = CGuid::String2id("00000001-0000-0000-0000-000000000000");
  const GUID b = CGuid::String2id("00000002-0000-0000-0000-000000000000");
  const GUID c = CGuid::String2id("00000002-0000-0000-0000-000000000001");
  // The top bit is set, so a signed comparison of the first field would wrongly sort this value
  // first.
  const GUID high = CGuid::String2id("f0000000-0000-0000-0000-000000000000");
  EXPECT_TRUE(CGuid::Lt(a, b));
  EXPECT_TRUE(CGuid::Lt(b, c));
  EXPECT_TRUE(CGuid::Lt(c, high));
  EXPECT_FALSE(CGuid::Lt(b, a));
  EXPECT_FALSE(CGuid::Lt(b, b));
}

TEST(CGuid, GetGuidGivesANewTextAndKeepsNoError) {
  CGuid guid;
  std::string first, second;
  ASSERT_TRUE(guid.GetGuid(first));
  ASSERT_TRUE(guid.GetGuid(second));
  EXPECT_NE(first, second);
  EXPECT_EQ(first.size(), 36u);
  EXPECT_TRUE(CGuid::Id2string(CGuid::String2id(first)) == first);
  EXPECT_EQ(guid.GetErrorString(), "No error");
  EXPECT_EQ(guid.GetErrorCode(), 0u);
  const CGuid copy(guid);
  EXPECT_EQ(copy.GetErrorString(), "No error");
}
