// Report builders: the attribute-name table, module parts, observers and the content
// tree cursor.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <tagmodel/DE_SrBuilders.h>

namespace {

// Any failed read gives "<unfilled>", so a missing attribute or one of another kind looks the same
// as an unfilled one. The returned string is a copy and stays valid after the set is gone.
std::string Text(const DE_AttributeSet& set, E_DE_ATTRIBUTE_NAME tag) {
  const char* text = nullptr;
  return set.getAttributeValue(tag, text) == DE_OK ? std::string(text) : std::string("<unfilled>");
}

}  // namespace

TEST(SrBuilders, NameTable) {
  DE_Tag tag;
  EXPECT_EQ(attributeNameToTag(nullptr, tag), DE_ERR_MISSING_ARGUMENT);
  // Lookup is case-sensitive: "patientname" is unknown while "PatientName" is found.
  EXPECT_EQ(attributeNameToTag("patientname", tag), DE_ERR_NOT_FOUND);
  struct Case {
    const char* name;
    unsigned int tag;
  } cases[] = {{"PatientName", 0x00100010}, {"VerificationDateTime", 0x0040A030}, {"TextValue", 0x0040A160},
               {"PrivateSrType", 0x00310010}, {"PrivateNumER", 0x00290008},      {"", 0x00080018},
               {"CodeMeaning", 0x00080104}};
  for (const Case& c : cases) {
    ASSERT_EQ(attributeNameToTag(c.name, tag), DE_OK) << c.name;
    EXPECT_EQ(tag.getValue(), c.tag) << c.name;
  }
}

// An attribute is reached by two names, first the module and then the attribute within it. Null
// arguments give one error code and unknown names another, so a caller can tell a missing input
// from a misspelt one.
TEST(SrBuilders, DocumentBuilderModulesErrorsAndRebuild) {
  DE_BasicTextSrBuilder builder;
  EXPECT_EQ(builder.setAttribute(nullptr, "PatientName", "X"), DE_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(builder.setAttribute("Patient", nullptr, "X"), DE_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(builder.setAttribute("Image", "PatientName", "X"), DE_ERR_NOT_FOUND);
  EXPECT_EQ(builder.setAttribute("Patient", "NoSuchName", "X"), DE_ERR_NOT_FOUND);
  // A name of the table that the module lacks.
  EXPECT_EQ(builder.setAttribute("Patient", "TextValue", "X"), DE_ERR_NOT_FOUND);
  EXPECT_EQ(builder.setAttribute("Patient", "PatientName", "DOE^JANE"), DE_OK);
  EXPECT_EQ(builder.setAttribute("SopCommon", "", "1.2.3.4"), DE_OK);
  EXPECT_EQ(builder.setAttribute("SrDocumentGeneral", "CompletionFlag", "COMPLETE"), DE_OK);
  EXPECT_EQ(builder.setPrivateKey("PrivateSrType", nullptr), DE_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(builder.setPrivateKey("Nope", "1"), DE_ERR_NOT_FOUND);

  {
    // Building does not use up the builder: this document is discarded, and the later ones still
    // carry the attributes set above.
    std::unique_ptr<DE_BasicTextSr> noKeys(builder.build());
    EXPECT_EQ(noKeys->getPrivateKeys().getNumberOfAttributes(), 0u);
  }
  EXPECT_EQ(builder.setPrivateKey("PrivateSrType", "CAD"), DE_OK);
  builder.addVerifyingObserver("SMITH^A", "Clinic", "20240101120000");
  builder.addVerifyingObserver("JONES^B", "Clinic", "20240102120000");
  // An observer without a name is dropped as a whole: three calls are made, but the sequence below
  // holds two items.
  builder.addVerifyingObserver(nullptr, "Clinic", "20240102120000");

  // Each build returns a new document that the caller owns, hence the unique_ptr. The later clear
  // of the first must leave the second intact.
  std::unique_ptr<DE_BasicTextSr> first(builder.build());
  std::unique_ptr<DE_BasicTextSr> second(builder.build());
  ASSERT_TRUE(first && second);
  // Indexes 0 and 6 are positions in the document's module order, so adding or moving a module
  // there would break these two lines.
  EXPECT_EQ(Text(*first->getModuleByIndex(0), DE_PatientName), "DOE^JANE");
  EXPECT_EQ(Text(*first->getModuleByIndex(6), DE_SopInstanceUid), "1.2.3.4");
  EXPECT_EQ(Text(first->getPrivateKeys(), DE_PrivateSrType), "CAD");
  DE_SrDocumentGeneral general;
  // The getter fills a module supplied by the caller, so general can be read without going back to
  // the document.
  first->getSrDocumentGeneralModule(&general);
  EXPECT_EQ(Text(general, DE_CompletionFlag), "COMPLETE");
  const DE_Sequence* observers = nullptr;
  ASSERT_EQ(general.getAttributeValue(DE_VerifyingObserverSequence, observers), DE_OK);
  ASSERT_EQ(observers->getNumberOfAttributeList(), 2u);
  const DE_AttributeList* observer = nullptr;
  // Index 1 is the second observer added, which shows that the sequence keeps call order.
  observers->getAttributeListByIndex(1, observer);
  EXPECT_EQ(Text(*observer, DE_VerifyingObserverName), "JONES^B");
  EXPECT_EQ(Text(*observer, DE_VerifyingOrganization), "Clinic");
  EXPECT_EQ(Text(*observer, DE_VerificationDateTime), "20240102120000");
  // The SR Document Series module keeps its default Modality; General Series stays empty.
  DE_SrDocumentSeries series;
  first->getSrDocumentSeriesModule(&series);
  EXPECT_EQ(Text(series, DE_Modality), "SR");
  // Independent documents.
  first->clear();
  EXPECT_EQ(Text(*second->getModuleByIndex(0), DE_PatientName), "DOE^JANE");

  // The copy is taken before the clear, so it passes only if it holds its own modules and shares
  // none with the original.
  DE_BasicTextSrBuilder copy(builder);
  builder.clear();
  std::unique_ptr<DE_BasicTextSr> fromCopy(copy.build());
  std::unique_ptr<DE_BasicTextSr> fromCleared(builder.build());
  EXPECT_EQ(Text(*fromCopy->getModuleByIndex(0), DE_PatientName), "DOE^JANE");
  EXPECT_EQ(Text(*fromCleared->getModuleByIndex(0), DE_PatientName), "<unfilled>");
}

// A cursor decides where the next item goes. Adding a container moves the cursor into it; adding a
// text leaves the cursor where it is but makes that text the target of setCurrentContentAttribute.
// goToPrevContainer climbs one level.
TEST(SrBuilders, ContentTreeFollowsTheCursor) {
  DE_ContainerContentItemBuilder builder;
  {
    std::unique_ptr<DE_ContainerContentItem> empty(builder.build());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getNumberOfContentItems(), 0u);
  }
  // The cursor starts at the root, which has no container above it.
  EXPECT_EQ(builder.goToPrevContainer(), DE_ERR_OUT_OF_RANGE);
  // Neither refused kind leaves anything in the tree: the root is later expected to hold exactly
  // the two items added after this point.
  EXPECT_EQ(builder.addContentItem(DE_RELATIONSHIP_CONTAINS, DE_CONTENT_NUM), DE_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(builder.addContentItem(DE_RELATIONSHIP_CONTAINS, DE_CONTENT_IMAGE), DE_ERR_NOT_FOUND);
  // The root holds its code in a sequence: a code value is not one of its attributes.
  EXPECT_EQ(builder.setCurrentContentAttribute("CodeValue", "X"), DE_ERR_NOT_FOUND);
  // The container becomes the current one, so "inside" lands in it. After goToPrevContainer,
  // "after" becomes the root's second child, giving two top-level items, not three.
  ASSERT_EQ(builder.addContentItem(DE_RELATIONSHIP_CONTAINS, DE_CONTENT_CONTAINER), DE_OK);
  ASSERT_EQ(builder.addContentItem(DE_RELATIONSHIP_HAS_PROPERTIES, DE_CONTENT_TEXT), DE_OK);
  EXPECT_EQ(builder.setCurrentContentAttribute("TextValue", "inside"), DE_OK);
  EXPECT_EQ(builder.setCurrentContentAttribute(nullptr, "x"), DE_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(builder.setCurrentContentAttribute("Bogus", "x"), DE_ERR_NOT_FOUND);
  EXPECT_EQ(builder.goToPrevContainer(), DE_OK);
  ASSERT_EQ(builder.addContentItem(DE_RELATIONSHIP_CONTAINS, DE_CONTENT_TEXT), DE_OK);
  EXPECT_EQ(builder.setCurrentContentAttribute("TextValue", "after"), DE_OK);

  std::unique_ptr<DE_ContainerContentItem> root(builder.build());
  ASSERT_TRUE(root);
  ASSERT_EQ(root->getNumberOfContentItems(), 2u);
  const DE_ContentItem* first = nullptr;
  const DE_ContentItem* second = nullptr;
  E_DE_RELATIONSHIP_TYPE rel;
  root->getContentItemByIndex(0, first, rel);
  EXPECT_EQ(first->getType(), DE_CONTENT_CONTAINER);
  ASSERT_EQ(first->getNumberOfContentItems(), 1u);
  const DE_ContentItem* inner = nullptr;
  first->getContentItemByIndex(0, inner, rel);
  EXPECT_EQ(rel, DE_RELATIONSHIP_HAS_PROPERTIES);
  // The cast is valid only because this item was added as a text; the item's type is not checked
  // first.
  EXPECT_STREQ(static_cast<const DE_TextContentItem*>(inner)->getText(), "inside");
  root->getContentItemByIndex(1, second, rel);
  EXPECT_STREQ(static_cast<const DE_TextContentItem*>(second)->getText(), "after");

  // Copies hold their own items; goToRootContainer puts new items at the top level.
  DE_ContainerContentItemBuilder copy(builder);
  // The second container goes inside the first, so the pair adds one top-level item. With the text
  // added after the return to the root, the count goes from 2 to 4.
  builder.addContentItem(DE_RELATIONSHIP_CONTAINS, DE_CONTENT_CONTAINER);
  builder.addContentItem(DE_RELATIONSHIP_CONTAINS, DE_CONTENT_CONTAINER);
  builder.goToRootContainer();
  builder.addContentItem(DE_RELATIONSHIP_CONTAINS, DE_CONTENT_TEXT);
  std::unique_ptr<DE_ContainerContentItem> grown(builder.build());
  EXPECT_EQ(grown->getNumberOfContentItems(), 4u);
  std::unique_ptr<DE_ContainerContentItem> fromCopy(copy.build());
  EXPECT_EQ(fromCopy->getNumberOfContentItems(), 2u);
  builder.clear();
  std::unique_ptr<DE_ContainerContentItem> cleared(builder.build());
  EXPECT_EQ(cleared->getNumberOfContentItems(), 0u);
}
