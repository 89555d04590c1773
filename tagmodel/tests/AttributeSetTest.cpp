// Attribute sets, lists and sequences; the text forms of numbers, dates and times.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include <tagmodel/DE_Module.h>

namespace {

// Exposes the protected parts of the set for the tests.
class TestSet : public DE_Module {
 public:
  // The tests need some module name, but none of them checks it.
  E_DE_MODULE_NAME getName() const override { return DE_MODULE_PATIENT; }
  using DE_AttributeSet::addAttribute;
  using DE_AttributeSet::dateTimeToString;
  using DE_AttributeSet::dateToString;
  using DE_AttributeSet::doubleToString;
  using DE_AttributeSet::floatToString;
  using DE_AttributeSet::intToString;
  using DE_AttributeSet::removeAttribute;
  using DE_AttributeSet::timeToString;
};

// Lists tags in index order, so comparing two results checks the order of attributes as well as
// which are present.
std::vector<unsigned int> Tags(const DE_AttributeSet& set) {
  std::vector<unsigned int> tags;
  for (unsigned int i = 0; i < set.getNumberOfAttributes(); ++i) tags.push_back(set.getAttributeTagByIndex(i).getValue());
  return tags;
}

}  // namespace

TEST(AttributeSet, SetRefusesPresentTagListReplacesAndMovesIt) {
  TestSet set;
  DE_Attribute first(DE_Tag(DE_PatientName), DE_TYPE_STRING);
  first.setValue("FIRST");
  DE_Attribute second(DE_Tag(DE_PatientName), DE_TYPE_STRING);
  second.setValue("SECOND");
  ASSERT_EQ(set.addAttribute(first), DE_OK);
  EXPECT_EQ(set.addAttribute(second), DE_ERR_REFUSED);
  // The tag alone decides: another type under the same tag is refused too.
  EXPECT_EQ(set.addAttribute(DE_Tag(DE_PatientName), DE_TYPE_USHORT), DE_ERR_REFUSED);
  const char* text = nullptr;
  set.getAttributeValue(DE_PatientName, text);
  EXPECT_STREQ(text, "FIRST");

  DE_AttributeList list;
  list.addAttribute(first);
  list.addAttribute(DE_Tag(DE_PatientId), "ID");
  EXPECT_EQ(list.addAttribute(second), DE_OK);
  // Replacing moves the attribute to the end: name, id followed by a new name gives id, name.
  EXPECT_EQ(Tags(list), (std::vector<unsigned int>{DE_PatientId, DE_PatientName}));
  list.getAttributeValue(DE_PatientName, text);
  EXPECT_STREQ(text, "SECOND");
}

TEST(AttributeSet, RemoveLookupAndIndexBounds) {
  TestSet set;
  for (E_DE_ATTRIBUTE_NAME t : {DE_PatientName, DE_PatientId, DE_PatientSex}) set.addAttribute(t, DE_TYPE_STRING);
  EXPECT_EQ(set.removeAttribute(DE_StudyDate), DE_ERR_NOT_FOUND);
  EXPECT_EQ(set.removeAttribute(DE_PatientId), DE_OK);
  EXPECT_EQ(Tags(set), (std::vector<unsigned int>{DE_PatientName, DE_PatientSex}));
  // Two attributes remain at indexes 0 and 1, so 2 is the first index past the end and gives a
  // default tag.
  EXPECT_TRUE(set.getAttributeTagByIndex(2) == DE_Tag());
  EXPECT_EQ(set.getAttributeType(DE_PatientName, nullptr), DE_ERR_MISSING_ARGUMENT);
  // The tag is absent as well, so this fixes the order of checks: the null argument is reported
  // first.
  EXPECT_EQ(set.getAttributeType(DE_StudyDate, nullptr), DE_ERR_MISSING_ARGUMENT);
  E_DE_ATTRIBUTE_TYPE kind = DE_TYPE_SEQUENCE;
  EXPECT_EQ(set.getAttributeType(DE_StudyDate, &kind), DE_ERR_NOT_FOUND);
  EXPECT_EQ(set.getAttributeType(DE_PatientName, &kind), DE_OK);
  EXPECT_EQ(kind, DE_TYPE_STRING);

  // Both variables start with leftover values to show that a failed read resets its output, to
  // null for text and 0 for numbers.
  const char* text = "stale";
  unsigned short number = 5;
  EXPECT_EQ(set.getAttributeValue(DE_StudyDate, text), DE_ERR_NOT_FOUND);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(set.getAttributeValue(DE_StudyDate, number), DE_ERR_NOT_FOUND);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(set.setAttributeValue(DE_StudyDate, "20200101"), DE_ERR_NOT_FOUND);
  EXPECT_EQ(set.setAttributeValue(DE_PatientName, static_cast<unsigned short>(3)), DE_ERR_TYPE_MISMATCH);

  // The target starts with another tag and type, so the checks below show that cloning replaces
  // tag, type and value, while a failed clone reports the missing source.
  DE_Attribute target(DE_Tag(DE_Rows), DE_TYPE_USHORT);
  EXPECT_EQ(set.cloneAttribute(DE_StudyDate, target), DE_ERR_NOT_FOUND);
  set.setAttributeValue(DE_PatientName, "N");
  EXPECT_EQ(set.cloneAttribute(DE_PatientName, target), DE_OK);
  EXPECT_TRUE(target.getTag() == DE_Tag(DE_PatientName));
  EXPECT_EQ(target.getValue(text), DE_OK);
  EXPECT_STREQ(text, "N");
}

TEST(AttributeSet, ClearKeepsAttributesEmptiesValues) {
  DE_ModuleImage image;
  image.SetRows(4);
  image.SetInstanceNumber(3);
  const unsigned char px[4] = {1, 2, 3, 4};
  image.SetPixelData(px, 4);
  const unsigned int count = image.getNumberOfAttributes();
  image.clear();
  EXPECT_EQ(image.getNumberOfAttributes(), count);
  const char* text = nullptr;
  unsigned short n = 0;
  void* buffer = nullptr;
  unsigned int size = 0;
  // DE_ERR_NOT_FILLED marks an attribute that exists without a value, unlike DE_ERR_NOT_FOUND for
  // one that is absent.
  EXPECT_EQ(image.getAttributeValue(DE_InstanceNumber, text), DE_ERR_NOT_FILLED);
  EXPECT_EQ(image.getAttributeValue(DE_Rows, n), DE_ERR_NOT_FILLED);
  EXPECT_EQ(image.getAttributeValue(DE_PixelData, buffer, size), DE_ERR_NOT_FILLED);
}

TEST(AttributeSet, AddFromTextReadsNumbersLikeAtoi) {
  struct Case {
    const char* text;
    // Values wrap to 16 bits: 70000 - 65536 = 4464, and -1 becomes 65535. Leading blanks are
    // skipped, reading stops at the first character that is no digit, and text without a number
    // gives 0.
    unsigned short expected;
  } cases[] = {{"512", 512}, {"70000", 4464}, {"abc", 0}, {"  42xyz", 42}, {"-1", 65535}, {"+7", 7}};
  for (const Case& c : cases) {
    TestSet set;
    set.addAttribute(DE_Tag(DE_Rows), DE_TYPE_USHORT, std::string(c.text));
    // Starts at 1, which no case expects, so a value left unwritten would show, even for "abc".
    unsigned short value = 1;
    EXPECT_EQ(set.getAttributeValue(DE_Rows, value), DE_OK) << c.text;
    EXPECT_EQ(value, c.expected) << c.text;
  }
  TestSet set;
  set.addAttribute(DE_Tag(DE_PatientName), DE_TYPE_STRING);
  // An attribute of another kind keeps its kind: 3.
  EXPECT_EQ(set.addAttribute(DE_Tag(DE_PatientName), DE_TYPE_USHORT, std::string("5")), DE_ERR_TYPE_MISMATCH);
  // Other kinds are added without a value.
  EXPECT_EQ(set.addAttribute(DE_Tag(DE_ReferencedImageSequence), DE_TYPE_SEQUENCE, std::string("x")), DE_OK);
  // The call above succeeded but dropped the text, so the sequence exists and is empty.
  const DE_Sequence* s = nullptr;
  EXPECT_EQ(set.getAttributeValue(DE_ReferencedImageSequence, s), DE_ERR_NOT_FILLED);
}

TEST(AttributeSet, TextFormsUnderAnyNumericLocale) {
  // A French numeric locale must not turn the decimal point into a comma.
  const char* french = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
  // Six significant digits are kept: 0.1234567 rounds to 0.123457, 300 gets no trailing zeros, and
  // 1e7 needs more than six digits and so takes the exponent form.
  struct FloatCase {
    float value;
    const char* text;
  } floats[] = {{0.5f, "0.5"}, {300.f, "300"}, {0.1234567f, "0.123457"}, {-2.25f, "-2.25"}, {1e7f, "1e+07"}};
  for (const FloatCase& c : floats) EXPECT_EQ(TestSet::floatToString(c.value), c.text);
  EXPECT_EQ(TestSet::doubleToString(12.5), "12.5");
  EXPECT_EQ(TestSet::doubleToString(1e-7), "1e-07");
  EXPECT_EQ(TestSet::intToString(-42), "-42");
  EXPECT_EQ(TestSet::intToString(2147483647L), "2147483647");
  // Written as a subtraction because 2147483648 does not fit a 32-bit long.
  EXPECT_EQ(TestSet::intToString(-2147483647L - 1), "-2147483648");
  EXPECT_EQ(TestSet::dateToString(2024, 3, 7), "20240307");
  // Month and day are padded to two digits but not limited, and the year is not padded: 99, 100
  // and 5 give "99", "100" and "05".
  EXPECT_EQ(TestSet::dateToString(99, 100, 5), "9910005");
  // No seconds are passed, so the text ends in "00".
  EXPECT_EQ(TestSet::timeToString(9, 5), "090500");
  EXPECT_EQ(TestSet::dateTimeToString(2024, 12, 31, 23, 59), "20241231-235900");
  DE_AttributeList list;
  list.addAttribute(DE_Tag(DE_VerificationDateTime), 2001, 2, 3, 4, 5);
  const char* text = nullptr;
  list.getAttributeValue(DE_VerificationDateTime, text);
  EXPECT_STREQ(text, "20010203-040500");
  // The locale belongs to the whole process, so it is put back for later tests. If the French one
  // is not installed, setlocale returned null and changed nothing.
  if (french) std::setlocale(LC_NUMERIC, "C");
}

TEST(Sequence, IndexBoundsAndIndependentCopies) {
  DE_Sequence empty;
  EXPECT_EQ(empty.getNumberOfAttributeList(), 0u);
  const DE_AttributeList* item = nullptr;
  EXPECT_EQ(empty.getAttributeListByIndex(0, item), DE_ERR_OUT_OF_RANGE);

  DE_AttributeList list;
  list.addAttribute(DE_Tag(DE_CodeValue), "A");
  DE_Sequence source;
  source.addAttributeList(list);
  DE_Sequence copy(source);
  ASSERT_EQ(copy.getAttributeListByIndex(0, item), DE_OK);
  // The cast allows a change inside the copy; the source must still read "A", which proves that
  // the lists are not shared.
  const_cast<DE_AttributeList*>(item)->addAttribute(DE_Tag(DE_CodeValue), "B");
  const char* text = nullptr;
  source.getAttributeListByIndex(0, item);
  item->getAttributeValue(DE_CodeValue, text);
  EXPECT_STREQ(text, "A");
  EXPECT_EQ(copy.getAttributeListByIndex(1, item), DE_ERR_OUT_OF_RANGE);
  // Appending a sequence's own item and self-assignment.
  source.getAttributeListByIndex(0, item);
  // The argument refers to an item inside the sequence that is growing, so it must stay readable
  // while storage may move.
  source.addAttributeList(*item);
  EXPECT_EQ(source.getNumberOfAttributeList(), 2u);
  DE_Sequence& alias = source;
  // An assignment that emptied its target before copying would lose both items here.
  source = alias;
  EXPECT_EQ(source.getNumberOfAttributeList(), 2u);
}

TEST(AttributeSet, AssignmentCopiesInOrderAndSelfAssignmentKeeps) {
  DE_GeneralStudy a;
  a.setStudyId("S1");
  DE_GeneralStudy b;
  b = a;
  EXPECT_EQ(Tags(a), Tags(b));
  const char* text = nullptr;
  EXPECT_EQ(b.getAttributeValue(DE_StudyId, text), DE_OK);
  EXPECT_STREQ(text, "S1");
  DE_GeneralStudy& alias = a;
  a = alias;
  // The count is fixed, so adding an attribute to DE_GeneralStudy means changing this number.
  EXPECT_EQ(a.getNumberOfAttributes(), 18u);
  EXPECT_EQ(a.getAttributeValue(DE_StudyId, text), DE_OK);
}
