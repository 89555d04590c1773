// Tags, value objects and attributes: reading and writing rules, kinds, copies.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <tagmodel/DE_ContentItem.h>

// The group fills the high 16 bits and the element the low 16, so 0x0028 and 0x0010 give
// 0x00280010. Attribute names are enumerators with the same packed value, so a name converts to a
// tag and back with nothing lost.
TEST(Tag, PacksGroupAndElementAndConvertsBack) {
  const DE_Tag rows(0x0028, 0x0010);
  EXPECT_EQ(rows.getValue(), 0x00280010u);
  EXPECT_EQ(rows.getGroup(), 0x0028);
  EXPECT_EQ(rows.getElement(), 0x0010);
  EXPECT_TRUE(rows == DE_Tag(DE_Rows));
  EXPECT_EQ(static_cast<E_DE_ATTRIBUTE_NAME>(DE_Tag(DE_PixelData)), DE_PixelData);
  // A default tag equals (FFFF,FFFF). The next test relies on this to recognise an attribute that
  // does not report the tag it was given.
  EXPECT_TRUE(DE_Tag() == DE_Tag(0xFFFF, 0xFFFF));
  EXPECT_FALSE(DE_Tag(DE_Rows) == DE_Tag(DE_Columns));
  DE_Tag t;
  t = DE_Columns;
  EXPECT_EQ(t.getValue(), 0x00280011u);
}

TEST(Attribute, WithoutValueObjectRefusesEverything) {
  // Kind 7 gets no value object, so the attribute falls back to the string kind and the default
  // tag instead of PatientName.
  DE_Attribute a(DE_Tag(DE_PatientName), static_cast<E_DE_ATTRIBUTE_TYPE>(7));
  EXPECT_EQ(a.getType(), DE_TYPE_STRING);
  EXPECT_TRUE(a.getTag() == DE_Tag());
  // The outputs start with visible values, so the checks show that a refused read still resets
  // them: "x" becomes null and 9 becomes 0.
  const char* text = "x";
  unsigned short number = 9;
  const DE_ContainerContentItem* item = nullptr;
  const DE_Sequence* sequence = nullptr;
  void* buffer = nullptr;
  unsigned int size = 0;
  EXPECT_EQ(a.getValue(text), DE_ERR_REFUSED);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(a.getValue(number), DE_ERR_REFUSED);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(a.getValue(item), DE_ERR_REFUSED);
  EXPECT_EQ(a.getValue(sequence), DE_ERR_REFUSED);
  EXPECT_EQ(a.getValue(buffer, size), DE_ERR_REFUSED);
  EXPECT_EQ(a.setValue("x"), DE_ERR_REFUSED);
  EXPECT_EQ(a.setValue(static_cast<unsigned short>(1)), DE_ERR_REFUSED);
  EXPECT_EQ(a.setValue("abc", 3), DE_ERR_REFUSED);
  EXPECT_EQ(a.setValue(DE_ContainerContentItem()), DE_ERR_REFUSED);
  EXPECT_EQ(a.setValue(DE_Sequence()), DE_ERR_REFUSED);
  // Copying has to cope with a source that holds no value object; the copy ends up in the same
  // state.
  DE_Attribute copy(a);
  EXPECT_TRUE(copy.getTag() == DE_Tag());
}

TEST(Attribute, TextFillingRules) {
  DE_Attribute a(DE_Tag(DE_PatientName), DE_TYPE_STRING);
  const char* text = nullptr;
  EXPECT_EQ(a.getValue(text), DE_ERR_NOT_FILLED);
  EXPECT_EQ(a.setValue("DOE^JOHN"), DE_OK);
  EXPECT_TRUE(a.isFilled());
  EXPECT_EQ(a.getValue(text), DE_OK);
  EXPECT_STREQ(text, "DOE^JOHN");
  // Empty and null texts succeed but leave the attribute not filled.
  for (const char* empty : {"", static_cast<const char*>(nullptr)}) {
    // Each pass fills the attribute first, so the unfilled state afterwards proves that the old
    // "X" was dropped, not that nothing was ever set.
    EXPECT_EQ(a.setValue("X"), DE_OK);
    EXPECT_EQ(a.setValue(empty), DE_OK);
    EXPECT_FALSE(a.isFilled());
    text = "stale";
    EXPECT_EQ(a.getValue(text), DE_ERR_NOT_FILLED);
    EXPECT_EQ(text, nullptr);
  }
  // A text set from the attribute's own storage.
  a.setValue("SELF");
  // The pointer read here is the source of the next set. A setter that released its old text
  // before copying the new one would read freed memory.
  a.getValue(text);
  EXPECT_EQ(a.setValue(text), DE_OK);
  // The pointer is fetched again because the set may have replaced the storage it pointed to.
  a.getValue(text);
  EXPECT_STREQ(text, "SELF");
}

TEST(Attribute, KindMismatchChangesNothing) {
  DE_Attribute number(DE_Tag(DE_Rows), DE_TYPE_USHORT);
  ASSERT_EQ(number.setValue(static_cast<unsigned short>(512)), DE_OK);
  EXPECT_EQ(number.setValue("abc"), DE_ERR_TYPE_MISMATCH);
  unsigned short value = 0;
  EXPECT_EQ(number.getValue(value), DE_OK);
  EXPECT_EQ(value, 512);

  DE_Attribute text(DE_Tag(DE_PatientName), DE_TYPE_STRING);
  text.setValue("A");
  // A read of the wrong kind overwrites its output as well as failing: 7 becomes 0. A caller
  // cannot keep a default value in that variable.
  value = 7;
  EXPECT_EQ(text.getValue(value), DE_ERR_TYPE_MISMATCH);
  EXPECT_EQ(value, 0);

  DE_Attribute encapsulated(DE_Tag(DE_PixelData), DE_TYPE_PIXEL_STREAM_ENCAPSULATED);
  const char* t = nullptr;
  // Nothing is set yet, but the result is a type mismatch and not "not filled", so the kind is
  // checked before the filled state.
  EXPECT_EQ(encapsulated.getValue(t), DE_ERR_TYPE_MISMATCH);
  EXPECT_EQ(encapsulated.setValue("\x01\x02", 2), DE_OK);
  void* none = nullptr;
  unsigned int size = 0;
  EXPECT_EQ(encapsulated.getValue(none, size), DE_OK);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(encapsulated.getType(), DE_TYPE_PIXEL_STREAM_ENCAPSULATED);
}

TEST(Attribute, DataStreamSizeQueryCopyAndTooSmallBuffer) {
  const unsigned char bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  DE_Attribute a(DE_Tag(DE_PixelData), DE_TYPE_DATA_STREAM);
  ASSERT_EQ(a.setValue(bytes, 10), DE_OK);
  // Reading a stream takes two calls. A null buffer asks for the size only; the second call passes
  // a real buffer, with its capacity in size.
  void* buffer = nullptr;
  unsigned int size = 0;
  ASSERT_EQ(a.getValue(buffer, size), DE_OK);
  EXPECT_EQ(size, 10u);

  std::vector<unsigned char> out(10, 0);
  buffer = out.data();
  ASSERT_EQ(a.getValue(buffer, size), DE_OK);
  EXPECT_EQ(0, std::memcmp(out.data(), bytes, 10));

  // A buffer too small for the data is refused and left untouched.
  std::vector<unsigned char> small(4, 0xEE);
  buffer = small.data();
  // A capacity of 4 against 10 stored bytes copies nothing, not even the first 4, and size does
  // not report the 10 that are needed.
  size = 4;
  EXPECT_EQ(a.getValue(buffer, size), DE_ERR_REFUSED);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(small, std::vector<unsigned char>(4, 0xEE));

  // Size 0 or null data: success, not filled.
  EXPECT_EQ(a.setValue(bytes, 0), DE_OK);
  EXPECT_FALSE(a.isFilled());
  ASSERT_EQ(a.setValue(bytes, 10), DE_OK);
  EXPECT_EQ(a.setValue(nullptr, 10), DE_OK);
  EXPECT_FALSE(a.isFilled());
  // Cleared, then cleared again and destroyed: nothing is released twice (ASan).
  a.setValue(bytes, 10);
  a.clear();
  a.clear();
  // The buffer is still the 4-byte one, yet the answer is "not filled": a missing value is
  // reported whatever the capacity.
  EXPECT_EQ(a.getValue(buffer, size), DE_ERR_NOT_FILLED);
}

TEST(Attribute, CopiesAreDeepAndSelfAssignmentKeepsAll) {
  DE_Attribute empty(DE_Tag(DE_ConceptNameCodeSequence), DE_TYPE_CONTENT_ITEM);
  DE_Attribute emptyCopy(empty);
  const DE_ContainerContentItem* held = nullptr;
  EXPECT_EQ(emptyCopy.getValue(held), DE_ERR_NOT_FILLED);

  DE_ContainerContentItem root;
  root.setCodeValue("111028");
  DE_Attribute item(DE_Tag(DE_ConceptNameCodeSequence), DE_TYPE_CONTENT_ITEM);
  ASSERT_EQ(item.setValue(root), DE_OK);
  DE_Attribute itemCopy(item);
  const DE_ContainerContentItem* a = nullptr;
  const DE_ContainerContentItem* b = nullptr;
  item.getValue(a);
  itemCopy.getValue(b);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_STREQ(b->getCodeValue(), "111028");
  // Overwriting the original must not reach the copy, so b still reads the first code value.
  item.setValue(DE_ContainerContentItem());
  EXPECT_STREQ(b->getCodeValue(), "111028");

  DE_Attribute seq(DE_Tag(DE_ReferencedImageSequence), DE_TYPE_SEQUENCE);
  DE_Attribute seqCopy(seq);
  const DE_Sequence* s = nullptr;
  EXPECT_EQ(seqCopy.getValue(s), DE_ERR_NOT_FILLED);

  DE_Attribute text(DE_Tag(DE_PatientId), DE_TYPE_STRING);
  text.setValue("ID1");
  // Going through a reference makes this a true self-assignment. An operator that dropped its
  // value before copying would lose the text, and perhaps the tag and kind checked below.
  DE_Attribute& alias = text;
  text = alias;
  const char* t = nullptr;
  EXPECT_EQ(text.getValue(t), DE_OK);
  EXPECT_STREQ(t, "ID1");
  EXPECT_TRUE(text.getTag() == DE_Tag(DE_PatientId));
  EXPECT_EQ(text.getType(), DE_TYPE_STRING);
}

TEST(Attribute, ContentItemSetFromItsOwnValue) {
  DE_ContainerContentItem root;
  root.setCodeValue("A");
  DE_Attribute item(DE_Tag(DE_ConceptNameCodeSequence), DE_TYPE_CONTENT_ITEM);
  item.setValue(root);
  const DE_ContainerContentItem* held = nullptr;
  item.getValue(held);
  // The argument lives inside the attribute being set, so it must be copied before the held item
  // is released.
  ASSERT_EQ(item.setValue(*held), DE_OK);
  item.getValue(held);
  EXPECT_STREQ(held->getCodeValue(), "A");
}
