/*
 * Checks that GUIDs survive the way to text and back, that new ones carry the random version 4
 * marks, and that parsing and comparison handle bad, null and extreme input. Text supplies the
 * formatted form to the first two tests, where parsing it again must give the same GUID.
 */
#include <win32/guid.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

std::string Text(const GUID& g) {
  RPC_CSTR text = nullptr;
  EXPECT_EQ(UuidToStringA(&g, &text), RPC_S_OK);
  // Copied before the free, since the text belongs to the RPC allocation. RpcStringFreeA also sets
  // the pointer to null.
  std::string s(reinterpret_cast<char*>(text));
  RpcStringFreeA(&text);
  EXPECT_EQ(text, nullptr);
  return s;
}

}  // namespace

TEST(Guid, KnownValueAndTextAgree) {
  const GUID g{0x6ba7b810, 0x9dad, 0x11d1, {0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8}};
  EXPECT_EQ(Text(g), "6ba7b810-9dad-11d1-80b4-00c04fd430c8");
  GUID parsed{};
  // A writable array, because the parameter is not const; upper case must parse to the same value.
  unsigned char upper[] = "6BA7B810-9DAD-11D1-80B4-00C04FD430C8";
  ASSERT_EQ(UuidFromStringA(upper, &parsed), RPC_S_OK);
  EXPECT_TRUE(parsed == g);
}

TEST(Guid, NewGuidsAreRandomVersion4AndRoundTrip) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    GUID g{};
    ASSERT_EQ(CoCreateGuid(&g), S_OK);
    // The version is in the top four bits of Data3; the variant checked next is in the top two
    // bits of Data4[0], which must be 10, so 0x80 to 0xBF.
    EXPECT_EQ(g.Data3 >> 12, 4);
    EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
    std::string text = Text(g);
    ASSERT_EQ(text.size(), 36u);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef-"), std::string::npos);
    EXPECT_TRUE(seen.insert(text).second) << "repeated " << text;
    GUID back{};
    ASSERT_EQ(UuidFromStringA(reinterpret_cast<RPC_CSTR>(text.data()), &back), RPC_S_OK);
    EXPECT_TRUE(back == g);
  }
  EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);
}

TEST(Guid, MalformedTextsAreRefusedAndLeaveTheGuid) {
  // Wrong lengths, braces, a wrong separator and a letter beyond f. The last text has the right 36
  // characters but no hyphens, so checking the length is not enough.
  const char* bad[] = {"",
                       "6ba7b810-9dad-11d1-80b4-00c04fd430c",
                       "6ba7b810-9dad-11d1-80b4-00c04fd430c88",
                       "{6ba7b810-9dad-11d1-80b4-00c04fd430c8}",
                       "6ba7b810_9dad-11d1-80b4-00c04fd430c8",
                       "6ba7b810-9dad-11d1-80b4-00c04fd430cg",
                       "6ba7b8109dad11d180b400c04fd430c8xxxx"};
  for (const char* text : bad) {
    // Distinct values in the fields make a partly written result visible.
    GUID g{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    const GUID before = g;
    std::string copy(text);
    EXPECT_EQ(UuidFromStringA(reinterpret_cast<RPC_CSTR>(copy.data()), &g), RPC_S_INVALID_STRING_UUID) << text;
    EXPECT_TRUE(g == before);
  }
  GUID nil{1, 2, 3, {4}};
  // A null text is not an error: it gives the nil GUID.
  EXPECT_EQ(UuidFromStringA(nullptr, &nil), RPC_S_OK);
  EXPECT_TRUE(nil == GUID{});
}

TEST(Guid, ComparisonOrdersFieldsAsNumbersThenBytes) {
  // The later fields of a are larger than those of b, yet a comes first because Data1 decides.
  const GUID a{0x00000001, 0xffff, 0xffff, {0xff}};
  const GUID b{0x00000002, 0x0000, 0x0000, {0}};
  const GUID c{0x00000002, 0x0000, 0x0000, {0, 0, 0, 0, 0, 0, 0, 1}};
  const GUID high{0x80000000, 0, 0, {0}};  // compared unsigned
  RPC_STATUS status = -1;
  EXPECT_EQ(UuidCompare(&a, &b, &status), -1);
  EXPECT_EQ(status, RPC_S_OK);
  EXPECT_EQ(UuidCompare(&b, &a, &status), 1);
  EXPECT_EQ(UuidCompare(&b, &c, &status), -1);
  EXPECT_EQ(UuidCompare(&c, &c, &status), 0);
  EXPECT_EQ(UuidCompare(&a, &high, &status), -1);
  const GUID nil{};
  EXPECT_EQ(UuidCompare(nullptr, &nil, &status), 0);
  EXPECT_EQ(UuidCompare(nullptr, &a, &status), -1);
}
