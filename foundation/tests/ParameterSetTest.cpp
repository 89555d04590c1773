// The typed key/value store: readers and their error codes, Set and Add rules, nested
// sets shared by copy and cloned by assignment, key order and the text dump.
#include <foundation/GParameterSet.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using FWK::EPS_ERROR_CODE;
using FWK::GParameterSet;

// Gives each test a set with five keys, one for each value type, where "int" holds two values: 7
// at index 0 and 8 at index 1.
class ParameterSetTest : public testing::Test {
 protected:
  // Fatal assertions here keep the test body from running on a half-filled set.
  void SetUp() override {
    ASSERT_EQ(set.AddIntValue("int", 7), FWK::EPS_OK);
    // Adding to an existing key of the same type appends, so this does not overwrite the 7.
    ASSERT_EQ(set.AddIntValue("int", 8), FWK::EPS_OK);
    ASSERT_EQ(set.AddFloatValue("double", 2.5), FWK::EPS_OK);
    ASSERT_EQ(set.AddStringValue("text", "CT"), FWK::EPS_OK);
    ASSERT_EQ(set.AddBoolValue("bool", true), FWK::EPS_OK);
    nested = std::make_shared<GParameterSet>();
    nested->AddIntValue("inner", 1);
    // The set stores the shared pointer itself, so the fixture's nested pointer keeps reaching the
    // stored object.
    ASSERT_EQ(set.AddParameterSetValue("set", nested), FWK::EPS_OK);
  }
  GParameterSet set;
  std::shared_ptr<GParameterSet> nested;
};

TEST_F(ParameterSetTest, ReadersOnSuccess) {
  // Starts as a failure code, so the EPS_OK below proves that a successful read writes the code
  // and does not just leave it alone.
  EPS_ERROR_CODE error = FWK::EPS_WRONG_TYPE;
  EXPECT_EQ(set.GetIntValue("int", 1, &error), 8);
  EXPECT_EQ(error, FWK::EPS_OK);
  EXPECT_DOUBLE_EQ(set.GetFloatValue("double", 0, &error), 2.5);
  EXPECT_STREQ(set.GetStringValue("text", 0, &error), "CT");
  EXPECT_TRUE(set.GetBoolValue("bool", 0, &error));
  EXPECT_EQ(set.GetParameterSetValue("set", 0, &error), nested);  // shared, not copied
  EXPECT_EQ(error, FWK::EPS_OK);
  EXPECT_EQ(set.GetIntValue("int"), 7);  // index 0 and no error pointer by default
}

TEST_F(ParameterSetTest, ReadersReportMissingKeyIndexAndType) {
  // Each reader against an absent key (1), an index past the end (2) and a key of another
  // type (3); the failure result is 0, 0.0, null, false or a new empty set.
  struct Probe {
    std::string key;
    unsigned int index;
    EPS_ERROR_CODE expected;
  };
  // The rows fix the order of the checks: key, then index, then type. "absent" at index 5 reports
  // the key, and "text" at index 1 reports the index even to readers of another type.
  const Probe probes[] = {{"absent", 0, FWK::EPS_KEY_NOT_FOUND},
                          {"ABSENT", 5, FWK::EPS_KEY_NOT_FOUND},
                          {"int", 2, FWK::EPS_INDEX_OUT_OF_RANGE},
                          {"text", 1, FWK::EPS_INDEX_OUT_OF_RANGE},
                          {"set", 1, FWK::EPS_INDEX_OUT_OF_RANGE}};
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.key + "#" + std::to_string(p.index));
    EPS_ERROR_CODE error = FWK::EPS_OK;
    EXPECT_EQ(set.GetIntValue(p.key, p.index, &error), 0);
    EXPECT_EQ(error, p.expected);
    // Reset before each read so that a code left by the previous reader cannot satisfy the check.
    error = FWK::EPS_OK;
    EXPECT_EQ(set.GetFloatValue(p.key, p.index, &error), 0.0);
    EXPECT_EQ(error, p.expected);
    error = FWK::EPS_OK;
    EXPECT_EQ(set.GetStringValue(p.key, p.index, &error), nullptr);
    EXPECT_EQ(error, p.expected);
    error = FWK::EPS_OK;
    EXPECT_FALSE(set.GetBoolValue(p.key, p.index, &error));
    EXPECT_EQ(error, p.expected);
    error = FWK::EPS_OK;
    auto empty = set.GetParameterSetValue(p.key, p.index, &error);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetSize(), 0u);
    EXPECT_EQ(error, p.expected);
  }

  EPS_ERROR_CODE error = FWK::EPS_OK;
  EXPECT_EQ(set.GetIntValue("text", 0, &error), 0);
  EXPECT_EQ(error, FWK::EPS_WRONG_TYPE);
  // Readers do not convert: even an int read as a float is a wrong type and gives 0.0.
  EXPECT_EQ(set.GetFloatValue("int", 0, &error), 0.0);
  EXPECT_EQ(error, FWK::EPS_WRONG_TYPE);
  EXPECT_EQ(set.GetStringValue("int", 1, &error), nullptr);
  EXPECT_EQ(error, FWK::EPS_WRONG_TYPE);
  EXPECT_FALSE(set.GetBoolValue("double", 0, &error));
  EXPECT_EQ(error, FWK::EPS_WRONG_TYPE);
  EXPECT_EQ(set.GetParameterSetValue("bool", 0, &error)->GetSize(), 0u);
  EXPECT_EQ(error, FWK::EPS_WRONG_TYPE);
  EXPECT_EQ(set.GetIntValue("absent"), 0);  // no error pointer: nothing written
}

TEST_F(ParameterSetTest, EmptySetFromAFailedReadIsIndependent) {
  // A failed read hands out a fresh set each time. Adding to it neither creates the key "absent"
  // nor shows up in the next failed read.
  auto empty = set.GetParameterSetValue("absent");
  empty->AddIntValue("x", 1);
  EXPECT_EQ(set.GetSize(), 5u);
  EXPECT_EQ(set.GetParameterSetValue("absent")->GetSize(), 0u);
}

TEST_F(ParameterSetTest, AddKeepsOneTypePerKey) {
  // A refused Add reports EPS_ADD_WRONG_TYPE, while readers and setters use EPS_WRONG_TYPE, so
  // callers have to test for both codes.
  EXPECT_EQ(set.AddStringValue("int", "x"), FWK::EPS_ADD_WRONG_TYPE);
  EXPECT_EQ(set.AddBoolValue("int", true), FWK::EPS_ADD_WRONG_TYPE);
  EXPECT_EQ(set.AddFloatValue("int", 1.0), FWK::EPS_ADD_WRONG_TYPE);
  EXPECT_EQ(set.AddParameterSetValue("int", nested), FWK::EPS_ADD_WRONG_TYPE);
  EXPECT_EQ(set.AddIntValue("text", 1), FWK::EPS_ADD_WRONG_TYPE);
  EPS_ERROR_CODE error = FWK::EPS_OK;
  EXPECT_EQ(set.GetIntValue("int", 2, &error), 0);
  EXPECT_EQ(error, FWK::EPS_INDEX_OUT_OF_RANGE);  // still two ints only

  GParameterSet fresh;
  EXPECT_EQ(fresh.AddIntValue("k", 1), FWK::EPS_OK);
  EXPECT_EQ(fresh.AddStringValue("k", "x"), FWK::EPS_ADD_WRONG_TYPE);
  EXPECT_EQ(fresh.GetIntValue("k"), 1);
  // Index 1 is read to show that the refused string was not stored behind the int.
  EXPECT_EQ(fresh.GetStringValue("k", 1), nullptr);
}

TEST_F(ParameterSetTest, SetReplacesAppendsOrRefuses) {
  // The index comes last, after the value. An existing index is replaced, provided the type
  // matches.
  EXPECT_EQ(set.SetIntValue("int", 70, 0), FWK::EPS_OK);
  EXPECT_EQ(set.GetIntValue("int", 0), 70);
  EXPECT_EQ(set.SetIntValue("int", 9, 2), FWK::EPS_OK);  // index == count appends
  EXPECT_EQ(set.GetIntValue("int", 2), 9);
  // Beyond the end: out of range, nothing changes.
  EXPECT_EQ(set.SetIntValue("int", 99, 4), FWK::EPS_INDEX_OUT_OF_RANGE);
  EPS_ERROR_CODE error = FWK::EPS_OK;
  EXPECT_EQ(set.GetIntValue("int", 3, &error), 0);
  EXPECT_EQ(error, FWK::EPS_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(set.GetIntValue("int", 2), 9);

  // Unlike Add, Set does not create a missing key, even at index 0.
  EXPECT_EQ(set.SetIntValue("absent", 1, 0), FWK::EPS_KEY_NOT_FOUND);
  EXPECT_EQ(set.GetSize(), 5u);

  // Replacing checks the type of the value already at that index and leaves it untouched on a
  // mismatch.
  EXPECT_EQ(set.SetStringValue("int", "x", 0), FWK::EPS_WRONG_TYPE);
  EXPECT_EQ(set.GetIntValue("int", 0), 70);
  // Appending through Set skips the type rule that Add enforces, so "int" now holds 70, 8, 9 and
  // "tail". A reader must therefore expect the type to vary by index.
  EXPECT_EQ(set.SetStringValue("int", "tail", 3), FWK::EPS_OK);  // mixed types by appending
  EXPECT_STREQ(set.GetStringValue("int", 3), "tail");

  EXPECT_EQ(set.SetFloatValue("double", -1.25, 0), FWK::EPS_OK);
  EXPECT_DOUBLE_EQ(set.GetFloatValue("double"), -1.25);
  EXPECT_EQ(set.SetBoolValue("bool", false, 0), FWK::EPS_OK);
  EXPECT_FALSE(set.GetBoolValue("bool", 0, &error));
  EXPECT_EQ(error, FWK::EPS_OK);
  EXPECT_EQ(set.SetStringValue("text", "MR", 0), FWK::EPS_OK);
  EXPECT_STREQ(set.GetStringValue("text"), "MR");
  EXPECT_EQ(set.SetBoolValue("text", true, 0), FWK::EPS_WRONG_TYPE);
  // Both index and type are wrong here; the index is reported because it is checked first.
  EXPECT_EQ(set.SetFloatValue("text", 1.0, 7), FWK::EPS_INDEX_OUT_OF_RANGE);
}

TEST_F(ParameterSetTest, SetOverANestedValueStoresAClone) {
  auto replacement = std::make_shared<GParameterSet>();
  replacement->AddStringValue("name", "first");
  // Replacing an existing nested set stores a clone, so the caller's pointer is no longer a way to
  // edit the stored set. That is why the two later changes to replacement stay invisible.
  EXPECT_EQ(set.SetParameterSetValue("set", replacement, 0), FWK::EPS_OK);
  auto stored = set.GetParameterSetValue("set");
  EXPECT_NE(stored, replacement);
  EXPECT_STREQ(stored->GetStringValue("name"), "first");
  replacement->SetStringValue("name", "changed", 0);
  replacement->AddIntValue("more", 1);
  EXPECT_STREQ(set.GetParameterSetValue("set")->GetStringValue("name"), "first");
  EXPECT_EQ(set.GetParameterSetValue("set")->GetSize(), 1u);
}

TEST_F(ParameterSetTest, AddAndAppendingSetShareTheNestedSet) {
  // Changes the set through the fixture's pointer: "inner" now holds 1 and 2, and reading index 1
  // through the outer set must give 2.
  nested->AddIntValue("inner", 2);
  EXPECT_EQ(set.GetParameterSetValue("set")->GetIntValue("inner", 1), 2);

  auto appended = std::make_shared<GParameterSet>();
  // Index 1 equals the count, so this appends and shares the pointer, in contrast to replacing at
  // index 0, which clones.
  EXPECT_EQ(set.SetParameterSetValue("set", appended, 1), FWK::EPS_OK);
  EXPECT_EQ(set.GetParameterSetValue("set", 1), appended);
  appended->AddBoolValue("seen", true);
  EXPECT_TRUE(set.GetParameterSetValue("set", 1)->GetBoolValue("seen"));
}

TEST_F(ParameterSetTest, CopiesShareNestedSetsAndOwnTheirKeys) {
  GParameterSet copy(set);
  GParameterSet assigned;
  // This key must vanish on assignment, which replaces the contents and does not merge them:
  // reading "old" gives 0 and the size stays 5.
  assigned.AddIntValue("old", 1);
  assigned = set;
  auto clone = set.Clone();
  for (const GParameterSet* c : {&copy, &assigned, clone.get()}) {
    EXPECT_EQ(c->GetSize(), 5u);
    EXPECT_EQ(c->GetIntValue("old", 0), 0);
    EXPECT_EQ(c->GetIntValue("int", 1), 8);
    // The same pointer in each copy: nested sets are shared, so an edit inside one is seen by all
    // holders.
    EXPECT_EQ(c->GetParameterSetValue("set"), nested);
  }
  // Keys and value lists are separate, so adding or clearing in the copy leaves the original as it
  // was.
  copy.AddIntValue("int", 9);
  copy.ClearValue("text");
  EXPECT_EQ(set.GetIntValue("int", 2), 0);
  EXPECT_STREQ(set.GetStringValue("text"), "CT");

  GParameterSet& self = assigned;
  // Goes through an alias; clearing the target before copying would lose all five keys.
  assigned = self;
  EXPECT_EQ(assigned.GetSize(), 5u);
}

TEST_F(ParameterSetTest, NestedSetLivesWhileAHolderKeepsIt) {
  // The weak pointer observes without owning. Three holders exist after the clone: the fixture,
  // the set and the clone. They are released one by one, and the nested set must die with the
  // last.
  std::weak_ptr<GParameterSet> watch = nested;
  auto copy = set.Clone();
  nested.reset();
  set.ClearValue("set");
  EXPECT_FALSE(watch.expired());  // the clone still holds it
  copy.reset();
  EXPECT_TRUE(watch.expired());
}

TEST_F(ParameterSetTest, ClearValueAndPositions) {
  // Key order: bool, double, int, set, text.
  EXPECT_EQ(set.GetSize(), 5u);
  EXPECT_EQ(set.ClearValue("absent"), FWK::EPS_KEY_NOT_FOUND);
  EXPECT_EQ(set.ClearValue("double"), FWK::EPS_OK);
  EXPECT_EQ(set.GetSize(), 4u);
  // Positions close up after a removal: "int" moves from 2 to 1 and "text" from 4 to 3, so a
  // stored position is not valid across ClearValue.
  EXPECT_STREQ(set.GetKey(0), "bool");
  EXPECT_STREQ(set.GetKey(1), "int");
  EXPECT_STREQ(set.GetKey(3), "text");
  EXPECT_EQ(set.GetKey(4), nullptr);
  EXPECT_EQ(set.GetValueType(0), FWK::TYPE_BOOL);
  EXPECT_EQ(set.GetValueType(1), FWK::TYPE_INT);
  EXPECT_EQ(set.GetValueType(2), FWK::TYPE_PARAMETERSET);
  EXPECT_EQ(set.GetValueType(3), FWK::TYPE_STRING);
  EXPECT_EQ(set.GetValueType(4), 2);  // out of range gives the number 2
}

TEST(ParameterSetOrderTest, KeysInByteOrder) {
  GParameterSet set;
  set.AddIntValue("a", 1);
  set.AddIntValue("Z", 2);
  // The byte 0xE9 is 233, but -23 as a signed char, so the order depends on comparing bytes as
  // unsigned. The hex escape ends at "t" because that is not a hex digit.
  set.AddIntValue("\xe9t\xe9", 3);  // ISO-8859-15 letters sort after ASCII
  set.AddIntValue("B", 4);
  // The keys were added as a, Z, the accented one, B. They come back by byte value: 66, 90, 97,
  // 233.
  EXPECT_STREQ(set.GetKey(0), "B");
  EXPECT_STREQ(set.GetKey(1), "Z");
  EXPECT_STREQ(set.GetKey(2), "a");
  EXPECT_STREQ(set.GetKey(3), "\xe9t\xe9");
  EXPECT_EQ(set.ToString(0), "B : 4\nZ : 2\na : 1\n\xe9t\xe9 : 3\n");
}

TEST(ParameterSetDumpTest, ValuesAndNestedSets) {
  GParameterSet set;
  EXPECT_EQ(set.ToString(0), "");
  set.AddIntValue("a", 1);
  set.AddIntValue("a", 2);
  set.AddStringValue("b", "x");
  EXPECT_EQ(set.ToString(0), "a : 1,  2\nb : \"x\"\n");
  // The argument is a nesting depth, not a number of spaces: each level adds two, so 2 gives four.
  // Values of one key are joined by a comma and two spaces.
  EXPECT_EQ(set.ToString(2), "    a : 1,  2\n    b : \"x\"\n");

  GParameterSet all;
  all.AddFloatValue("d", 0.1);
  all.AddFloatValue("d", 1234567.0);
  all.AddFloatValue("d", 2.0);
  all.AddBoolValue("f", true);
  all.AddBoolValue("f", false);
  all.AddStringValue("s", "say \"hi\"");
  // Doubles use six significant digits, so 1234567.0 becomes 1.23457e+06 and 2.0 just 2. Booleans
  // print as 1 or 0, and quotes inside a string are not escaped.
  EXPECT_EQ(all.ToString(0), "d : 0.1,  1.23457e+06,  2\nf : 1,  0\ns : \"say \"hi\"\"\n");

  auto inner = std::make_shared<GParameterSet>();
  inner->AddIntValue("w", 40);
  GParameterSet outer;
  outer.AddParameterSetValue("n", inner);
  outer.AddParameterSetValue("n", inner);  // a later nested set writes nothing
  outer.AddIntValue("z", 3);
  // The nested dump starts on a new line one level deeper and ends with its own newline, so the
  // separator for the second value opens the next line. At depth 1 the keys are indented further,
  // but that separator is not.
  EXPECT_EQ(outer.ToString(0), "n : \n  w : 40\n,  \nz : 3\n");
  EXPECT_EQ(outer.ToString(1), "  n : \n    w : 40\n,  \n  z : 3\n");
}

TEST(ParameterSetClassTest, ClassName) {
  const GParameterSet set;
  EXPECT_STREQ(set.GClassName(), "GParameterSet");
  EXPECT_TRUE(set.IsKindOf("GParameterSet"));
  EXPECT_TRUE(set.IsKindOf("GObject"));
  EXPECT_FALSE(set.IsKindOf("GParameterset"));
  EXPECT_FALSE(set.IsKindOf("FWK::GParameterSet"));
}

}  // namespace
