// The dataset tests of an image box: matching tags (plain, multi-valued, inside a sequence's
// items), missing tags (also inside items) and the accepted kinds.
#include <presentation/HPConfig.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcdatset.h>

#include <gtest/gtest.h>

namespace {

// MG, image laterality L, view code R-10242 inside the View Code Sequence, image type with
// three values.
DcmDataset MammoDataset() {
  DcmDataset dataset;
  dataset.putAndInsertString(DCM_Modality, "MG");
  dataset.putAndInsertString(DCM_ImageLaterality, "L");
  dataset.putAndInsertString(DCM_ImageType, "ORIGINAL\\PRIMARY\\ ");
  DcmItem* item = nullptr;
  // Item number -2 asks DCMTK to append a new item. The item belongs to the dataset, so it must
  // not be deleted here.
  dataset.findOrCreateSequenceItem(DCM_ViewCodeSequence, item, -2);
  item->putAndInsertString(DCM_CodeValue, "R-10242");
  item->putAndInsertString(DCM_CodingSchemeDesignator, "SRT");
  return dataset;
}

// The value may be left out for missing tags, where the tests look at presence alone.
HP::CHPMatchingTag Tag(uint16_t group, uint16_t element, const char* value = "") { return {group, element, value}; }

// All listed tags have to hold. One matching value is enough within an attribute or a sequence:
// PRIMARY matches as the second of the image type's values, and R-10242 through the code value in
// the view item.
TEST(HPImageBoxMatching, MatchingTagsMustAllHoldTheirValues) {
  DcmDataset dataset = MammoDataset();
  struct Case {
    std::vector<HP::CHPMatchingTag> tags;
    bool matches;
    const char* why;
  } cases[] = {
      {{}, false, "an empty list matches nothing"},
      {{Tag(0x0008, 0x0060, "MG")}, true, "a plain value"},
      {{Tag(0x0008, 0x0060, "MG"), Tag(0x0020, 0x0062, "L")}, true, "all of them"},
      {{Tag(0x0008, 0x0060, "MG"), Tag(0x0020, 0x0062, "R")}, false, "one differs"},
      {{Tag(0x0008, 0x0008, "PRIMARY")}, true, "a value of a multi-valued attribute"},
      {{Tag(0x0054, 0x0220, "R-10242")}, true, "a sequence: some item holds the value"},
      {{Tag(0x0054, 0x0220, "R-10226")}, false, "no item holds it"},
      {{Tag(0x0008, 0x0100, "R-10242")}, true, "an attribute inside an item"},
      {{Tag(0x0018, 0x5101, "CC")}, false, "an absent attribute"},
  };
  for (const Case& c : cases) {
    HP::CHPImageBox box;
    box.m_matchingTags = c.tags;
    EXPECT_EQ(box.MatchesTags(&dataset), c.matches) << c.why;
  }
  HP::CHPImageBox box;
  box.m_matchingTags = {Tag(0x0008, 0x0060, "MG")};
  // A null dataset gives no match even though the list has a tag to look for, so an unavailable
  // image does not fill the box.
  EXPECT_FALSE(box.MatchesTags(nullptr));
}

// The opposite rule to the matching tags: a single tag found is enough to exclude the image. With
// (0054,0222) absent and (0020,0062) present the answer is true. An empty list excludes nothing.
TEST(HPImageBoxMatching, MissingTagsExcludeWhenPresentAnywhere) {
  DcmDataset dataset = MammoDataset();
  struct Case {
    std::vector<HP::CHPMatchingTag> tags;
    bool excluded;
  } cases[] = {
      {{}, false},
      {{Tag(0x0054, 0x0222)}, false},                      // no view modifier
      {{Tag(0x0054, 0x0222), Tag(0x0020, 0x0062)}, true},  // laterality is there
      {{Tag(0x0008, 0x0102)}, true},                       // inside the view code's item
  };
  for (const Case& c : cases) {
    HP::CHPImageBox box;
    box.m_missingTags = c.tags;
    EXPECT_EQ(box.HasExcludedTag(&dataset), c.excluded) << c.tags.size();
  }
}

// The kind has to equal one of the accepted values, case included, and an empty kind is not a
// wildcard.
TEST(HPImageBoxMatching, KindsAreComparedExactly) {
  HP::CHPImageBox box;
  box.m_dicomProperties = {"RCC", "LCC"};
  EXPECT_TRUE(box.AcceptsKind("LCC"));
  EXPECT_FALSE(box.AcceptsKind("lcc"));
  EXPECT_FALSE(box.AcceptsKind("RMLO"));
  EXPECT_FALSE(box.AcceptsKind(""));
}

}  // namespace
