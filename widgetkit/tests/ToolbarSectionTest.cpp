// Section groups, subsections and adaptable sections: selection by index and name,
// visibility, and criteria that the host answers through its test callback.
#include "ToolbarFixture.h"

#include <widgetkit/ZRMFC_Section.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using kxtest::FakeToolbar;
using kxtest::ToolbarDocs;

// Dereferences the document without a check, so the tests assert that the text was loaded before
// they call it. The element belongs to the document: the CGXML must live as long as the element is
// used.
XML::DOMElement* Root(XML::CGXML& xml) { return xml.GetDocument()->getDocumentElement(); }

// One container with a single cell holding one button, the least a section needs for Visible to
// have something to ask. Both arguments go between single quotes unescaped, so neither may contain
// a quote.
std::string Box(const std::string& name, const std::string& button) {
  return "<Container name='" + name +
         "' borderSize='1' NbRows='1' NbColumns='1' marge='0'><Rect widthPercent='50' heightPercent='100' "
         "posXRelativPercent='0' posYRelativPercent='0'/><Button name='" +
         button + "' Row='0' Column='0'/></Container>";
}

// The name Layout stands at index 0 and again at index 2, which lets the test tell a choice by
// name from a choice by index. Cine, at index 1, has a container of its own besides its two
// subsections, so section and subsection visibility can be seen apart.
const std::string kGroup = "<SectionGroup name='StandardSection' DefaultSection='Cine'>"
                           "<section name='Layout'>" + Box("l", "b0") + "</section>"
                           "<section name='Cine'>" + Box("c", "b1") +
                           "<subSection name='p1'>" + Box("p1", "b2") + "</subSection>"
                           "<subSection name='p2'>" + Box("p2", "b3") + "</subSection></section>"
                           "<section name='Layout'>" + Box("l2", "b4") + "</section>"
                           "</SectionGroup>";

// Asks container 0 alone, so the list must hold at least one container. A section passed here
// answers for its own container; its subsections are lists of their own, reached through
// o_GetSubSectionList.
bool Visible(ZRMFC_ContainerList* list) { return list->o_GetContainer(0)->o_IsVisible(); }

// Reads kGroup, then drives one group through its states in order: nothing selected, a section by
// name, a subsection, away and back, refused requests. Each step starts from the state the
// previous one left, so the order of the blocks matters.
TEST(ToolbarSections, GroupSelectsOneSectionAndItsSubsection) {
  ToolbarDocs docs;
  docs.Load(kxtest::SmallConfigID(), kxtest::LangWithTitles(""));
  XML::CGXML xml;
  ASSERT_TRUE(kxtest::LoadText(xml, kGroup));
  FakeToolbar toolbar;
  ZRMFC_SectionGroup group;
  // The toolbar is declared before the group and so outlives it. The group asks it for colours, as
  // the last checks show.
  group.o_SetOwner(&toolbar);
  ASSERT_TRUE(group.o_bSerializeFromXml(Root(xml), docs.ids, docs.lang, 0));
  EXPECT_EQ("StandardSection", group.o_GetName());
  EXPECT_EQ("Cine", group.o_GetDefaultSection());
  ASSERT_EQ(3, group.o_GetNbSections());
  // Reading DefaultSection stores the name but selects nothing: the current index stays -1 and the
  // current name empty until a section is set.
  EXPECT_EQ(-1, group.o_GetCurrentSection());
  EXPECT_EQ("", group.o_GetCurrentSectionName());
  ASSERT_TRUE(group.o_Create(nullptr));
  ZRMFC_Section* layout = group.o_GetSectionAt(0);
  ZRMFC_Section* cine = group.o_GetSectionAt(1);
  EXPECT_FALSE(Visible(layout));
  // Cine is the default section and is still hidden after creation.
  EXPECT_FALSE(Visible(cine));
  // A section with two subsections starts with subsection 0 current.
  EXPECT_EQ(0, cine->o_GetCurrentSubSection());

  EXPECT_TRUE(group.o_SetSection("Cine"));
  EXPECT_EQ("Cine", group.o_GetCurrentSectionName());
  EXPECT_TRUE(Visible(cine));
  EXPECT_FALSE(Visible(layout));
  EXPECT_TRUE(Visible(cine->o_GetSubSectionList(0)));  // only subsection 0 shows
  EXPECT_FALSE(Visible(cine->o_GetSubSectionList(1)));
  EXPECT_EQ("p1", group.o_GetCurrentSubSectionName());

  // Cine is already the current section, so what changes here is which of its two subsections
  // shows.
  EXPECT_TRUE(group.o_SetSubSection("Cine", "p2"));
  EXPECT_FALSE(Visible(cine->o_GetSubSectionList(0)));
  EXPECT_TRUE(Visible(cine->o_GetSubSectionList(1)));
  // Showing the section again keeps the chosen subsection.
  group.o_SetSection(0);
  // Going through section 0 hides Cine; coming back must bring p2, not fall back to subsection 0.
  group.o_SetSection(1);
  EXPECT_EQ("p2", group.o_GetCurrentSubSectionName());
  EXPECT_FALSE(Visible(cine->o_GetSubSectionList(0)));

  // Out of range and unknown names change nothing.
  EXPECT_FALSE(group.o_SetSection(3));
  // -1 is what o_GetCurrentSection answers when nothing is selected, yet it cannot be passed back
  // to clear the selection.
  EXPECT_FALSE(group.o_SetSection(-1));
  EXPECT_FALSE(group.o_SetSection("Nothing"));
  EXPECT_EQ("Cine", group.o_GetCurrentSectionName());
  EXPECT_FALSE(cine->o_SetSubSection(2));
  EXPECT_FALSE(group.o_SetSubSection("Cine", "p9"));
  // No section of that name: true, and nothing changes.
  EXPECT_TRUE(group.o_SetSubSection("Nothing", "p1"));
  EXPECT_EQ("Cine", group.o_GetCurrentSectionName());
  // Section 1 exists, which is enough for true; subsection 7 does not, so p2 stays current.
  EXPECT_TRUE(group.o_SetSubSection(1, 7));  // the subsection index is not checked in the result
  EXPECT_EQ("p2", group.o_GetCurrentSubSectionName());

  // By name the first of two alike is taken; by names both are selected in turn.
  EXPECT_TRUE(group.o_SetSection("Layout"));
  // Index 0 and not 2, although both sections are called Layout.
  EXPECT_EQ(0, group.o_GetCurrentSection());
  EXPECT_TRUE(group.o_HasSection("Layout"));
  // Names are compared with their case.
  EXPECT_FALSE(group.o_HasSection("layout"));
  EXPECT_EQ("Cine", group.o_GetSectionName(1));

  // Colours come from the toolbar through the group and the section.
  EXPECT_EQ(toolbar.background, layout->o_GetContainer(0)->o_GetBgColor());
  // The container of a subsection lies one level deeper than that of a section and still reaches
  // the toolbar's text colour.
  EXPECT_EQ(toolbar.text, cine->o_GetSubSectionList(1)->o_GetContainer(0)->o_GetColorText());
}

// The host's test: answers from a table of (group, element) -> value, with "*" for any
// value, and records every call.
struct Image {
  // What the pretended image contains. A pair without an entry is a tag the image lacks, which
  // makes every test on it fail.
  std::map<std::pair<int, int>, std::string> tags;
  // The questions in the order they came, refused ones included. The tests compare the whole list,
  // so it is cleared before a step that checks it anew.
  std::vector<std::string> calls;
  // Static because the callback is a plain function; the object comes back through the user
  // pointer and must outlive the toolbar's use of it. With 0008,0060 holding "MG", the value "XA"
  // is refused while "MG" and "*" are accepted.
  static bool Test(void* user, int group, int element, const char* value) {
    auto* self = static_cast<Image*>(user);
    // Group, comma, element and equals sign take 10 characters, leaving 53 for the value before
    // the terminator; snprintf cuts a longer one.
    char text[64];
    std::snprintf(text, sizeof text, "%04x,%04x=%s", group, element, value);
    self->calls.push_back(text);
    auto it = self->tags.find({group, element});
    // Tested before the "*", so even the wildcard needs the tag to be present.
    if (it == self->tags.end()) return false;
    return std::string(value) == "*" || it->second == value;
  }
};

// Builds a whole section, named after the modality, with the criterion inside it. Criterion("*")
// therefore yields a section called "*". Tests in extra follow the modality test and are asked
// after it.
std::string Criterion(const std::string& modality, const std::string& extra = "") {
  return "<section name='" + modality + "'>" + Box("c" + modality, "b5") + "<Criterion name='Image'>" +
         "<TagDicom group='0008' element='0060'>" + modality + "</TagDicom>" + extra + "</Criterion></section>";
}

// The order counts, since criteria are asked from first to last: the "*" one would take each image
// with a modality if it stood earlier. MG has a second section without a criterion, for the user's
// own choice, and CT has three tests to show where asking stops.
const std::string kAdaptable =
    "<SectionAdaptable name='ImageAdaptable'>"
    "<SectionCriterion name='XA'>" + Criterion("XA") + "</SectionCriterion>"
    "<SectionCriterion name='MG'>" + Criterion("MG") + "<section name='MG2'>" + Box("m2", "b6") + "</section>"
    "</SectionCriterion>"
    "<SectionCriterion name='CT'>" +
    Criterion("CT", "<TagDicom group='0018' element='0050'>5</TagDicom><TagDicom group='0028' element='0030'>1</TagDicom>") +
    "</SectionCriterion>"
    "<SectionCriterion name='Autre'>" + Criterion("*") + "</SectionCriterion>"
    "</SectionAdaptable>";

// One adaptable section is taken through a series of images by changing the table and calling
// o_UpdateCriterion. The current criterion and section carry over from block to block.
TEST(ToolbarSections, AdaptableSectionFollowsTheImageThroughTheCallback) {
  ToolbarDocs docs;
  docs.Load(kxtest::SmallConfigID(), kxtest::LangWithTitles(""));
  XML::CGXML xml;
  ASSERT_TRUE(kxtest::LoadText(xml, kAdaptable));
  FakeToolbar toolbar;
  Image image;
  // The address of image is handed over, so later changes to its table take effect at the next
  // update without setting the callback again.
  toolbar.test.setCallback(&Image::Test, &image);
  ZRMFC_AdaptableSection adaptable;
  ASSERT_TRUE(adaptable.o_bSerializeFromXml(Root(xml), docs.ids, docs.lang, 0));
  adaptable.o_SetToolbar(&toolbar);
  ASSERT_TRUE(adaptable.o_Create(nullptr));
  ASSERT_EQ(4, adaptable.o_GetNbSectionCriteria());
  EXPECT_EQ(-1, adaptable.o_GetCurrentCriterion());
  EXPECT_FALSE(adaptable.o_SetSection(0));  // no criterion in force

  // An MG image: XA is asked first and refuses, MG accepts.
  image.tags = {{{0x0008, 0x0060}, "MG"}};
  adaptable.o_UpdateCriterion();
  EXPECT_EQ("MG", adaptable.o_GetCurrentCriterionName());
  // CT and "*" are missing from the list: asking ends at the first match. The extra parentheses
  // keep the commas inside the braces from being taken as separators of macro arguments.
  EXPECT_EQ((std::vector<std::string>{"0008,0060=XA", "0008,0060=MG"}), image.calls);
  EXPECT_EQ("MG", adaptable.o_GetCurrentSectionName());
  // Counted since the toolbar was made, so reading, setting the toolbar and creating asked for no
  // redraw; the change of criterion asked for one.
  EXPECT_EQ(1, toolbar.invalidations);
  ZRMFC_SectionCriterion* mg = adaptable.o_GetSectionCriterion(1);
  EXPECT_TRUE(Visible(mg->o_GetSectionAt(0)));
  EXPECT_FALSE(Visible(mg->o_GetSectionAt(1)));
  EXPECT_EQ(toolbar.background, mg->o_GetSectionAt(0)->o_GetContainer(0)->o_GetBgColor());

  // The user picks another section; the same criterion again keeps it.
  EXPECT_TRUE(adaptable.o_SetSection("MG2"));
  adaptable.o_UpdateCriterion();
  // MG matches again, but an unchanged criterion does not go back to its section 0.
  EXPECT_EQ("MG2", adaptable.o_GetCurrentSectionName());
  EXPECT_TRUE(Visible(mg->o_GetSectionAt(1)));

  // A CT image whose second test fails is not asked its third: the "*" one takes over.
  image.calls.clear();
  // The description wants 5 for 0018,0050 and the image has 3. The value for 0028,0030 would
  // match, so its absence from the calls proves that asking stopped before it.
  image.tags = {{{0x0008, 0x0060}, "CT"}, {{0x0018, 0x0050}, "3"}, {{0x0028, 0x0030}, "1"}};
  adaptable.o_UpdateCriterion();
  EXPECT_EQ((std::vector<std::string>{"0008,0060=XA", "0008,0060=MG", "0008,0060=CT", "0018,0050=5",
                                      "0008,0060=*"}),
            image.calls);
  EXPECT_EQ("Autre", adaptable.o_GetCurrentCriterionName());
  EXPECT_EQ("*", adaptable.o_GetCurrentSectionName());
  // MG2 was the user's pick, and it too is hidden when its criterion gives way.
  EXPECT_FALSE(Visible(mg->o_GetSectionAt(1)));
  EXPECT_TRUE(Visible(adaptable.o_GetSectionCriterion(3)->o_GetSectionAt(0)));

  // No matching criterion (no modality at all): everything hidden.
  image.tags.clear();
  // With an empty table even "*" is refused, so no criterion is left to take over.
  adaptable.o_UpdateCriterion();
  EXPECT_EQ(-1, adaptable.o_GetCurrentCriterion());
  for (int i = 0; i < adaptable.o_GetNbSectionCriteria(); ++i) {
    ZRMFC_SectionCriterion* c = adaptable.o_GetSectionCriterion(i);
    for (int s = 0; s < c->o_GetNbSections(); ++s) EXPECT_FALSE(Visible(c->o_GetSectionAt(s)));
  }
  // The next match shows section 0 of the matching criterion.
  image.tags = {{{0x0008, 0x0060}, "XA"}};
  adaptable.o_UpdateCriterion();
  EXPECT_EQ("XA", adaptable.o_GetCurrentSectionName());
  EXPECT_TRUE(Visible(adaptable.o_GetSectionCriterion(0)->o_GetSectionAt(0)));

  // Without a callback only criteria without tests can come into force.
  toolbar.test = VARN_Utils::CBCallBackHandleIntIntStr();
  // The table still says XA, but nobody can be asked now, and each criterion in kAdaptable has at
  // least one test.
  adaptable.o_UpdateCriterion();
  EXPECT_EQ(-1, adaptable.o_GetCurrentCriterion());
}

// The criterion without tests stands first and wins over XA, which would match this image too.
TEST(ToolbarSections, ASectionCriterionWithoutCriteriaAlwaysMatches) {
  ToolbarDocs docs;
  docs.Load(kxtest::SmallConfigID(), kxtest::LangWithTitles(""));
  XML::CGXML xml;
  ASSERT_TRUE(kxtest::LoadText(xml, "<SectionAdaptable name='Option'><SectionCriterion name='always'>"
                                    "<section name='s'>" + Box("a", "b0") + "</section></SectionCriterion>" +
                                        "<SectionCriterion name='XA'>" + Criterion("XA") +
                                        "</SectionCriterion></SectionAdaptable>"));
  FakeToolbar toolbar;
  Image image;
  image.tags = {{{0x0008, 0x0060}, "XA"}};
  toolbar.test.setCallback(&Image::Test, &image);
  ZRMFC_AdaptableSection adaptable;
  ASSERT_TRUE(adaptable.o_bSerializeFromXml(Root(xml), docs.ids, docs.lang, 0));
  adaptable.o_SetToolbar(&toolbar);
  // No o_Create was called: choosing a criterion does not need created controls here.
  adaptable.o_UpdateCriterion();
  EXPECT_EQ("always", adaptable.o_GetCurrentCriterionName());
  // XA stands second and was not even asked.
  EXPECT_TRUE(image.calls.empty());
}

// Reads single tags, sound and faulty, then a criterion holding a faulty one. Numbers are
// hexadecimal: '0060' is 6 * 16 = 96.
TEST(ToolbarSections, TagTestsReadHexadecimalGroupAndElement) {
  // A text and what must be read from it. Five digits or a missing attribute make the read fail
  // and leave 0xFFFF in that number, while the other number and the value are still filled in.
  struct Case {
    const char* xml;
    bool ok;
    uint16_t group, element;
    const char* value;
  } cases[] = {
      {"<TagDicom group='0008' element='0060'>MG</TagDicom>", true, 8, 96, "MG"},
      {"<TagDicom group='7fe0' element='0010'/>", true, 0x7FE0, 0x10, ""},
      {"<TagDicom group='00008' element='0060'>x</TagDicom>", false, 0xFFFF, 0x60, "x"},
      {"<TagDicom element='0060'>x</TagDicom>", false, 0xFFFF, 0x60, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    XML::CGXML xml;
    ASSERT_TRUE(kxtest::LoadText(xml, c.xml));
    ZRMFC_TagDicom tag;
    EXPECT_EQ(c.ok, tag.o_bSerializeFromXml(Root(xml)));
    EXPECT_EQ(c.group, tag.m_group);
    EXPECT_EQ(c.element, tag.m_element);
    EXPECT_EQ(c.value, tag.m_value);
  }
  // A criterion stops reading at its first faulty test.
  XML::CGXML xml;
  // The second tag lacks its element; the third is well formed and is there to show that it is not
  // reached.
  ASSERT_TRUE(kxtest::LoadText(xml, "<Criterion name='c'><TagDicom group='0008' element='0060'>CT</TagDicom>"
                                    "<TagDicom group='0018'/><TagDicom group='0020' element='0011'/></Criterion>"));
  ZRMFC_Criterion criterion;
  EXPECT_FALSE(criterion.o_bSerializeFromXml(Root(xml)));
  // The first tag and the faulty second one; the faulty one is kept in the count.
  EXPECT_EQ(2, criterion.o_GetNbTests());
}

}  // namespace
