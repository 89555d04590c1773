// The layout model of toolbar documents: cell rectangles in every placement mode,
// containers placed in percent (with screen replicas) and in cells, titles, colours
// through the parents, controls that fail their container, and drawing.
#include <testsupport/SurfaceFixture.h>
#include "ToolbarFixture.h"

#include <widgetkit/ZRMFC_CContainer.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using kxtest::FakeToolbar;
using kxtest::ToolbarDocs;

// The element belongs to the document inside xml, so it must not be used after xml is gone.
XML::DOMElement* Root(XML::CGXML& xml) { return xml.GetDocument()->getDocumentElement(); }

// RECT has no comparison operator, hence the field by field check. Callers that need the actual
// values in a failure message have to stream them themselves.
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A container of 2 rows and 5 columns, gap 5, border 1, placed directly at (0, 0, 99, 39).
std::unique_ptr<ZRMFC_CContainer> GridContainer(ToolbarDocs& docs, XML::CGXML& xml, const char* mode) {
  // A null mode leaves ModePosControls out altogether, which is how the default placement is
  // reached.
  std::string doc = "<Container name='grid' borderSize='1' NbRows='2' NbColumns='5' marge='5'";
  if (mode) doc += std::string(" ModePosControls='") + mode + "'";
  doc += "><Rect widthPercent='100' heightPercent='100' posXRelativPercent='0' posYRelativPercent='0'/></Container>";
  // EXPECT is used because the ASSERT macros cannot return from a function with a return value.
  EXPECT_TRUE(kxtest::LoadText(xml, doc));
  auto c = std::make_unique<ZRMFC_CContainer>();
  EXPECT_TRUE(c->o_bSerializeFromXml(Root(xml), docs.ids, docs.lang, 0));
  // Sets the pixels directly instead of deriving them from the percentages. The Rect element is
  // still needed in the document, because reading a container without it fails.
  c->o_SetRect(RECT{0, 0, 99, 39});
  return c;
}

TEST(ToolbarLayout, CellRectanglesInEveryPlacementMode) {
  ToolbarDocs docs;
  docs.Load(kxtest::SmallConfigID(), kxtest::LangWithTitles(""));
  // In the aligned and centred modes a column is 11 wide, the row height without its fraction, and
  // columns are 16 apart. Five columns take 5 * 11 + 4 * 5 = 75, so Center starts at (100 - 75) /
  // 2 = 12.5, cut to 12. RightAligned ends column 0 at 93 and puts column 1 16 pixels to its left,
  // at 66.
  struct Case {
    const char* mode;
    int row, column;
    RECT want;
  } cases[] = {
      {nullptr, 0, 0, {6, 6, 19, 17}},
      {nullptr, 1, 4, {80, 22, 94, 34}},
      {"Fit2Container", 0, 0, {6, 6, 19, 17}},
      {"NoSuchMode", 1, 4, {80, 22, 94, 34}},  // an unknown mode lays out as Fit2Container
      {"LeftAligned", 0, 0, {6, 6, 17, 17}},
      {"LeftAligned", 1, 1, {22, 22, 33, 34}},
      {"Center", 0, 0, {12, 6, 23, 17}},
      {"RightAligned", 0, 0, {82, 6, 93, 17}},
      {"RightAligned", 0, 1, {66, 6, 77, 17}},  // column 0 is the rightmost
      {"RightAligned", 1, 0, {82, 22, 93, 34}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode ? c.mode : "(none)") + " " + std::to_string(c.row) + "," +
                 std::to_string(c.column));
    // A new document and container for each case, so no mode carries over from the case before.
    XML::CGXML xml;
    auto container = GridContainer(docs, xml, c.mode);
    const RECT r = container->o_GetCellRect(c.row, c.column, 1, 1);
    EXPECT_TRUE(SameRect(c.want, r)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
  // Spans: the first row across all five columns.
  XML::CGXML xml;
  // The last two arguments are the column span and then the row span. With (5, 2) the result joins
  // the left and top of cell (0, 0) to the right and bottom of cell (1, 4), including the gaps
  // between.
  auto container = GridContainer(docs, xml, nullptr);
  EXPECT_TRUE(SameRect(RECT{6, 6, 94, 34}, container->o_GetCellRect(0, 0, 5, 2)));
}

// The three outer containers sit side by side at 10 to 60, 60 to 90 and 90 to 100 percent of the
// width, leaving the first 10 percent empty. The container "inner" has TypeParent='false' and is
// placed by its Pos cell instead of a Rect. There is no whitespace between elements, which matters
// to tests that step through siblings.
const char* const kToolbar =
    "<ToolBar name='ToolBarViewer'>"
    "<Container name='left' borderSize='2' NbRows='2' NbColumns='2' marge='2'>"
    "<Rect widthPercent='50' heightPercent='100' posXRelativPercent='10' posYRelativPercent='0'/>"
    "<BackGroundColor colorR='10' colorG='20' colorB='30'/>"
    "<Button name='b0' Row='0' Column='0'/><Button name='b1' Row='1' Column='1' ColSpan='1'/>"
    "<StaticText name='t0' Row='0' Column='1'/>"
    "<Container name='inner' TypeParent='false' borderSize='1' NbRows='1' NbColumns='2' marge='1'>"
    "<Pos Row='1' Column='0'/><Button name='b2' Row='0' Column='1'/></Container>"
    "</Container>"
    "<Container name='Cine' borderSize='1' NbRows='1' NbColumns='3' marge='3'>"
    "<Rect widthPercent='30' heightPercent='100' posXRelativPercent='60' posYRelativPercent='0'/>"
    "<Slider name='s0' Row='0' Column='0' ColSpan='3'/></Container>"
    "<Container name='broken' borderSize='1' NbRows='1' NbColumns='2' marge='0'>"
    "<Rect widthPercent='10' heightPercent='50' posXRelativPercent='90' posYRelativPercent='0'/>"
    "<Button name='b3' Row='0' Column='0'/><Button name='unknown' Row='0' Column='1'/>"
    "<Slider name='s1' Row='0' Column='0'/></Container>"
    "</ToolBar>";

TEST(ToolbarLayout, ListPlacesContainersInPercentAndNestedOnesInCells) {
  ToolbarDocs docs;
  docs.Load(kxtest::SmallConfigID(), kxtest::LangWithTitles(""));
  XML::CGXML xml;
  ASSERT_TRUE(kxtest::LoadText(xml, kToolbar));
  FakeToolbar toolbar;
  ZRMFC_ContainerList list;
  // The list works with the toolbar through this pointer, so the toolbar is declared first and
  // outlives the list.
  list.o_SetOwner(&toolbar);
  // The list's result does not include its containers': the broken one is still there.
  EXPECT_TRUE(list.o_bSerializeFromXml(Root(xml), docs.ids, docs.lang, 0));
  ASSERT_EQ(3, list.o_GetNbContainers());
  // The arguments are height, width and margin in pixels. Until this call the percentages have no
  // pixel size to refer to.
  list.o_UpdateDisplayRect(102, 1000, 3);

  ZRMFC_CContainer* left = list.o_GetContainer(0);
  // left = 3 + 1000 * 10 / 100, right = 1000 * 60 / 100 - 3 - 1, bottom = 102 - 3 - 1.
  EXPECT_TRUE(SameRect(RECT{103, 3, 596, 98}, left->o_GetRect()));
  // Fatal, because the next lines dereference the controls. Only direct children count: b2 belongs
  // to the nested container and is not among these two.
  ASSERT_EQ(2, left->o_GetNbControls(ZRMFC_KIND_BUTTON));
  ZRMFC_ToolbarControl* b0 = left->o_GetControl(ZRMFC_KIND_BUTTON, 0);
  EXPECT_EQ(100, b0->o_GetID());
  // Controls get their rectangles from the same cell calculation that o_GetCellRect exposes, so
  // comparing the two also covers the default spans of 1.
  EXPECT_TRUE(SameRect(left->o_GetCellRect(0, 0, 1, 1), b0->o_GetRect()));
  EXPECT_EQ(1, left->o_GetNbControls(ZRMFC_KIND_STATICTEXT));
  EXPECT_EQ(300, left->o_GetControl(ZRMFC_KIND_STATICTEXT, 0)->o_GetID());

  ASSERT_EQ(1, left->o_GetNbContainers());
  ZRMFC_CContainer* inner = left->o_GetContainer(0);
  EXPECT_FALSE(inner->o_IsPlacedByPercent());
  EXPECT_TRUE(SameRect(left->o_GetCellRect(1, 0, 1, 1), inner->o_GetRect()));
  // Placement goes down level by level: the cell of the outer container gives the nested
  // rectangle, and that rectangle gives the cell for b2.
  EXPECT_TRUE(SameRect(inner->o_GetCellRect(0, 1, 1, 1), inner->o_GetControl(ZRMFC_KIND_BUTTON, 0)->o_GetRect()));

  ZRMFC_CContainer* cine = list.o_GetContainer(1);
  ZRMFC_ToolbarControl* slider = cine->o_GetControl(ZRMFC_KIND_SLIDER, 0);
  EXPECT_EQ(200, slider->o_GetID());
  // ColSpan 3 makes the slider fill the whole single row, including the gaps between the columns.
  EXPECT_TRUE(SameRect(cine->o_GetCellRect(0, 0, 3, 1), slider->o_GetRect()));

  // A control missing from the identifier document fails its container: its later kinds
  // are not read.
  ZRMFC_CContainer* broken = list.o_GetContainer(2);
  // The count is 2 because the button named "unknown" stays in the list although its lookup
  // failed. The slider s1 is valid but is never reached, since buttons are read before sliders.
  EXPECT_EQ(2, broken->o_GetNbControls(ZRMFC_KIND_BUTTON));
  EXPECT_EQ(0, broken->o_GetNbControls(ZRMFC_KIND_SLIDER));
  ZRMFC_CContainer again;
  // Reads the third container on its own to see the false that the list does not pass on. Two
  // sibling steps lead from the first container to the third only because no text nodes lie
  // between them.
  EXPECT_FALSE(again.o_bSerializeFromXml(XML::CGXML::GetFirstNode(Root(xml), "Container")->getNextSibling()
                                             ->getNextSibling(),
                                         docs.ids, docs.lang, 0));
}

TEST(ToolbarLayout, ReplicasArePlacedOnTheFollowingScreens) {
  ToolbarDocs docs;
  docs.Load(kxtest::SmallConfigID(), kxtest::LangWithTitles(""));
  XML::CGXML xml;
  ASSERT_TRUE(kxtest::LoadText(xml, kToolbar));
  ZRMFC_ContainerList first, second;
  first.o_bSerializeFromXml(Root(xml), docs.ids, docs.lang, 0);
  // The last argument is an offset in percent of the screen width, added to the horizontal
  // position. With 100 the first container moves from 10 to 110 percent, and 1280 * 110 / 100 =
  // 1408 is the same place one screen further right.
  second.o_bSerializeFromXml(Root(xml), docs.ids, docs.lang, 100);
  first.o_UpdateDisplayRect(100, 1280, 0);
  second.o_UpdateDisplayRect(100, 1280, 0);
  EXPECT_EQ(10, first.o_GetContainer(0)->o_GetXPercent());
  EXPECT_EQ(110, second.o_GetContainer(0)->o_GetXPercent());
  EXPECT_EQ(128, first.o_GetContainer(0)->o_GetRect().left);
  // The next check compares the nested container with its cell on the second screen. If the offset
  // were added to nested containers as well, they would be shifted twice.
  EXPECT_EQ(1280 + 128, second.o_GetContainer(0)->o_GetRect().left);
  // Nested containers are read with offset 0: placed by their enclosing cell.
  EXPECT_EQ(second.o_GetContainer(0)->o_GetCellRect(1, 0, 1, 1).left,
            second.o_GetContainer(0)->o_GetContainer(0)->o_GetRect().left);
}

// A container looks for a colour in its own subtree first, then in the enclosing container, and
// finally asks the toolbar.
TEST(ToolbarLayout, ColoursResolveThroughTheParents) {
  ToolbarDocs docs;
  docs.Load(kxtest::SmallConfigID(), kxtest::LangWithTitles(""));
  XML::CGXML xml;
  ASSERT_TRUE(kxtest::LoadText(
      xml,
      "<ToolBar name='x'>"
      "<Container name='own' borderSize='1' NbRows='1' NbColumns='1' marge='0'>"
      "<Rect widthPercent='50' heightPercent='100' posXRelativPercent='0' posYRelativPercent='0'/>"
      "<BackGroundColor colorR='1' colorG='2' colorB='3'/>"
      "<Container name='nested' TypeParent='false' borderSize='0' NbRows='1' NbColumns='1' marge='0'>"
      "<Pos Row='0' Column='0'/></Container></Container>"
      "<Container name='late' borderSize='1' NbRows='1' NbColumns='1' marge='0'>"
      "<Rect widthPercent='50' heightPercent='100' posXRelativPercent='50' posYRelativPercent='0'/>"
      "<Container name='first' TypeParent='false' borderSize='0' NbRows='1' NbColumns='1' marge='0'>"
      "<Pos Row='0' Column='0'/><BackGroundColor colorR='9' colorG='9' colorB='9'/></Container>"
      "<BackGroundColor colorR='7' colorG='7' colorB='7'/></Container>"
      "<Container name='plain' borderSize='1' NbRows='1' NbColumns='1' marge='0'>"
      "<Rect widthPercent='50' heightPercent='100' posXRelativPercent='0' posYRelativPercent='0'/></Container>"
      "</ToolBar>"));
  FakeToolbar toolbar;
  ZRMFC_ContainerList list;
  list.o_SetOwner(&toolbar);
  ASSERT_TRUE(list.o_bSerializeFromXml(Root(xml), docs.ids, docs.lang, 0));
  ZRMFC_CContainer* own = list.o_GetContainer(0);
  EXPECT_EQ(RGB(1, 2, 3), own->o_GetBgColor());
  EXPECT_EQ(RGB(1, 2, 3), own->o_GetContainer(0)->o_GetBgColor());  // the enclosing container's
  // The enclosing container defines only a background, so the text colour comes from the toolbar.
  EXPECT_EQ(toolbar.text, own->o_GetContainer(0)->o_GetColorText());
  // The own colour of a container is the first one in its subtree: here the nested one's.
  EXPECT_EQ(RGB(9, 9, 9), list.o_GetContainer(1)->o_GetBgColor());
  ZRMFC_CContainer* plain = list.o_GetContainer(2);
  EXPECT_EQ(toolbar.background, plain->o_GetBgColor());
  EXPECT_EQ(toolbar.vertical, plain->o_GetColorVerticalSeparator());
  // Changed after reading and without another update call, so a container that stored the
  // inherited colour would fail the next check.
  toolbar.background = RGB(50, 60, 70);  // resolved anew every time
  EXPECT_EQ(RGB(50, 60, 70), plain->o_GetBgColor());
  // Without any owner: the button face and black.
  ZRMFC_ContainerList orphan;
  orphan.o_bSerializeFromXml(Root(xml), docs.ids, docs.lang, 0);
  // The two cases without a toolbar differ: a container inside a list that has no owner reports 0
  // as background, while one outside every list reports the button face.
  EXPECT_EQ(0u, orphan.o_GetContainer(2)->o_GetBgColor());
  ZRMFC_CContainer alone;
  EXPECT_EQ(ZRMFC_BUTTONFACE_COLOR, alone.o_GetBgColor());
  EXPECT_EQ(0u, alone.o_GetColorText());
}

// The title is looked up by the container's name, so the entry 'Cine' in the language document has
// to match the name attribute below.
TEST(ToolbarLayout, TitlesTakeABandAndSurviveALanguageWithoutThem) {
  ToolbarDocs docs;
  docs.Load(kxtest::SmallConfigID(), kxtest::LangWithTitles("<Container name='Cine'><title>Cine</title></Container>"));
  XML::CGXML xml;
  ASSERT_TRUE(kxtest::LoadText(xml,
                               "<Container name='Cine' borderSize='1' NbRows='2' NbColumns='5' marge='5' "
                               "FontName='Verdana' FontSize='12'><Rect widthPercent='10' heightPercent='40' "
                               "posXRelativPercent='0' posYRelativPercent='0'/></Container>"));
  ZRMFC_CContainer titled;
  ASSERT_TRUE(titled.o_bSerializeFromXml(Root(xml), docs.ids, docs.lang, 0));
  EXPECT_EQ(L"Cine", titled.o_GetTitle());
  EXPECT_EQ("Verdana", titled.o_GetFont().faceName);
  titled.o_UpdateDisplayRect(100, 1000, 0);
  // 10 percent of 1000 and 40 percent of 100 give 100 x 40 pixels, so the inclusive right and
  // bottom edges are 99 and 39. A container can be updated directly, without a list around it.
  EXPECT_TRUE(SameRect(RECT{0, 0, 99, 39}, titled.o_GetRect()));
  const int band = titled.o_GetTitleHeight();
  // Only a range is checked here; the cell check below uses the measured band and so does not
  // depend on its exact height.
  EXPECT_GE(band, 10);
  EXPECT_LE(band, 20);
  // The first row starts below the title band.
  EXPECT_EQ(6 + band, titled.o_GetCellRect(0, 0, 1, 1).top);

  // A language without a title for the container keeps the previous title.
  XML::CGXML english;
  ASSERT_TRUE(kxtest::LoadText(english, kxtest::LangWithTitles("<Container name='Other'><title>x</title></Container>")));
  ZRMFC_ConfigLangTagXml lang;
  lang.o_bSerializeFromXml(Root(english));
  // A missing title is not an error: the update still returns true.
  EXPECT_TRUE(titled.o_UpdateLanguageXml(lang));
  EXPECT_EQ(L"Cine", titled.o_GetTitle());

  // Without a title the band has height 0.
  ToolbarDocs none;
  none.Load(kxtest::SmallConfigID(), kxtest::LangWithTitles(""));
  ZRMFC_CContainer plain;
  // Reads the same XML as before, so the missing band can only come from the language document.
  ASSERT_TRUE(plain.o_bSerializeFromXml(Root(xml), none.ids, none.lang, 0));
  plain.o_UpdateDisplayRect(100, 1000, 0);
  EXPECT_EQ(0, plain.o_GetTitleHeight());
  EXPECT_EQ(6, plain.o_GetCellRect(0, 0, 1, 1).top);
}

// Each failing case lacks one required item, so the result points at that item. Names such as b0
// exist in the identifier document, which keeps a failed lookup from being the cause.
TEST(ToolbarLayout, RequiredAttributesOfContainersAndControls) {
  ToolbarDocs docs;
  docs.Load(kxtest::SmallConfigID(), kxtest::LangWithTitles(""));
  // Shared by the cases that are meant to have a valid Rect. The literals next to it are wrapped
  // in std::string because two character pointers cannot be added.
  const char* const rect =
      "<Rect widthPercent='10' heightPercent='40' posXRelativPercent='0' posYRelativPercent='0'/>";
  struct Case {
    const char* what;
    std::string doc;
    // The expected result of reading the whole container: a fault in one button, or in a
    // SectionControl inside it, makes the container's own read return false. A container placed by
    // cell needs Pos even when a valid Rect is there, and TypeParent accepts '0' as well as
    // 'false'.
    bool ok;
  } cases[] = {
      {"complete", std::string("<Container name='c' borderSize='1' NbRows='1' NbColumns='1' marge='0'>") + rect +
                       "</Container>",
       true},
      {"no borderSize", std::string("<Container name='c' NbRows='1' NbColumns='1' marge='0'>") + rect + "</Container>",
       false},
      {"no Rect", "<Container name='c' borderSize='1' NbRows='1' NbColumns='1' marge='0'/>", false},
      {"Rect without posYRelativPercent",
       "<Container name='c' borderSize='1' NbRows='1' NbColumns='1' marge='0'><Rect widthPercent='1' "
       "heightPercent='1' posXRelativPercent='1'/></Container>",
       false},
      {"placed by cell without Pos",
       std::string("<Container name='c' TypeParent='0' borderSize='1' NbRows='1' NbColumns='1' marge='0'>") + rect +
           "</Container>",
       false},
      {"no marge", std::string("<Container name='c' borderSize='1' NbRows='1' NbColumns='1'>") + rect + "</Container>",
       false},
      {"button without Column", std::string("<Container name='c' borderSize='1' NbRows='1' NbColumns='1' marge='0'>") +
                                    rect + "<Button name='b0' Row='0'/></Container>",
       false},
      {"button with its section control",
       std::string("<Container name='c' borderSize='1' NbRows='1' NbColumns='1' marge='0'>") + rect +
           "<Button name='b0' Row='0' Column='0'><SectionControl group='g' section='s'/></Button></Container>",
       true},
      {"section control without section",
       std::string("<Container name='c' borderSize='1' NbRows='1' NbColumns='1' marge='0'>") + rect +
           "<Button name='b0' Row='0' Column='0'><SectionControl group='g'/></Button></Container>",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XML::CGXML xml;
    ASSERT_TRUE(kxtest::LoadText(xml, c.doc));
    // A new container per case, so nothing read by an earlier case can stand in for a missing
    // attribute.
    ZRMFC_CContainer container;
    EXPECT_EQ(c.ok, container.o_bSerializeFromXml(Root(xml), docs.ids, docs.lang, 0));
  }
}

// Covers the three forms a button can take: group and section, the same with the optional
// subsection, and no SectionControl at all.
TEST(ToolbarLayout, SectionControlsAskTheToolbar) {
  ToolbarDocs docs;
  docs.Load(kxtest::SmallConfigID(), kxtest::LangWithTitles(""));
  XML::CGXML xml;
  ASSERT_TRUE(kxtest::LoadText(
      xml,
      "<ToolBar name='x'><Container name='c' borderSize='1' NbRows='1' NbColumns='3' marge='0'>"
      "<Rect widthPercent='10' heightPercent='40' posXRelativPercent='0' posYRelativPercent='0'/>"
      "<Button name='b0' Row='0' Column='0'><SectionControl group='StandardSection' section='Cine'/></Button>"
      "<Button name='b1' Row='0' Column='1'><SectionControl group='padrail' section='page 1' subsection='p2'/>"
      "</Button><Button name='b2' Row='0' Column='2'/></Container></ToolBar>"));
  FakeToolbar toolbar;
  ZRMFC_ContainerList list;
  list.o_SetOwner(&toolbar);
  ASSERT_TRUE(list.o_bSerializeFromXml(Root(xml), docs.ids, docs.lang, 0));
  ZRMFC_CContainer* c = list.o_GetContainer(0);
  // The last button, b2, has no SectionControl, so applying it must neither fail nor add a
  // request.
  for (int i = 0; i < 3; ++i) c->o_GetControl(ZRMFC_KIND_BUTTON, i)->o_ApplySectionControl();
  // Comparing the whole vector checks order and count together. The extra parentheses keep the
  // preprocessor from splitting the braced list at its commas.
  EXPECT_EQ((std::vector<std::string>{"StandardSection/Cine", "padrail/page 1/p2"}), toolbar.requests);
  // Outside a toolbar nothing happens.
  ZRMFC_ContainerList orphan;
  orphan.o_bSerializeFromXml(Root(xml), docs.ids, docs.lang, 0);
  // The list has no owner, so the call has nobody to ask and must return without touching a
  // toolbar pointer. The count stays at the two requests made above.
  orphan.o_GetContainer(0)->o_GetControl(ZRMFC_KIND_BUTTON, 0)->o_ApplySectionControl();
  EXPECT_EQ(2u, toolbar.requests.size());
}

TEST(ToolbarLayout, PictureFitCentresASquare) {
  // The picture is scaled up as well as down: 32 x 32 grows to the smaller side, 40, and is
  // centred with (70 - 40) / 2 = 15 on the left. Right and bottom are exclusive here, unlike in
  // the container rectangles.
  EXPECT_TRUE(SameRect(RECT{15, 0, 55, 40}, ZRMFC_FitPicture(32, 32, RECT{0, 0, 70, 40})));
  // The spare height of 11 is odd, and 11 / 2 is cut to 5, so the extra pixel stays below the
  // picture.
  EXPECT_TRUE(SameRect(RECT{0, 5, 30, 35}, ZRMFC_FitPicture(32, 32, RECT{0, 0, 30, 41})));
  // A wide picture keeps its proportions.
  EXPECT_TRUE(SameRect(RECT{0, 10, 40, 30}, ZRMFC_FitPicture(64, 32, RECT{0, 0, 40, 40})));
}

TEST(ToolbarLayout, DrawsBackgroundBorderAndNestedContainers) {
  ToolbarDocs docs;
  docs.Load(kxtest::SmallConfigID(), kxtest::LangWithTitles("<Container name='left'><title>Layout</title></Container>"));
  XML::CGXML xml;
  ASSERT_TRUE(kxtest::LoadText(xml, kToolbar));
  FakeToolbar toolbar;
  // Pure red and blue cannot be confused with each other, the background or the text colour, so
  // one pixel is enough to tell which separator was drawn.
  toolbar.horizontal = RGB(255, 0, 0);
  toolbar.vertical = RGB(0, 0, 255);
  ZRMFC_ContainerList list;
  list.o_SetOwner(&toolbar);
  ASSERT_TRUE(list.o_bSerializeFromXml(Root(xml), docs.ids, docs.lang, 0));
  // With width 400, height 102 and no margin the first container covers x 40 to 239 and y 0 to
  // 101, both inclusive.
  list.o_UpdateDisplayRect(102, 400, 0);
  kxtest::Canvas canvas(400, 102, RGB(255, 255, 255));
  list.o_Draw(canvas.dc());
  canvas.Save("widgetkit_toolbar_containers");
  const RECT left = list.o_GetContainer(0)->o_GetRect();  // border 2
  EXPECT_EQ(RGB(0, 0, 255), canvas.At(left.left, left.top));       // corners take the vertical colour
  // The vertical lines run the full height and win at the corners. With border 2 the right line
  // covers x 238 and 239, and this pixel is its inner column on the last row.
  EXPECT_EQ(RGB(0, 0, 255), canvas.At(left.right - 1, left.bottom));
  // The second pixel row from the top, so a border only one pixel thick would fail.
  EXPECT_EQ(RGB(255, 0, 0), canvas.At(left.left + 5, left.top + 1));
  EXPECT_EQ(RGB(255, 0, 0), canvas.At(left.left + 5, left.bottom));
  const RECT inner = list.o_GetContainer(0)->o_GetContainer(0)->o_GetRect();
  // The nested container has no colour of its own: the enclosing one's.
  EXPECT_EQ(RGB(10, 20, 30), canvas.At((inner.left + inner.right) / 2, (inner.top + inner.bottom) / 2));
  // Four pixels in from the lower right edges is past the 2 pixel border, so the fill must show
  // there.
  EXPECT_EQ(RGB(10, 20, 30), canvas.At(left.right - 4, left.bottom - 4));
  // The title is drawn in the text colour in the band at the top.
  int textPixels = 0;
  // Scans just the title band, starting inside the border so that separator pixels are not
  // visited. Only exact matches count, so blended edge pixels of smoothed letters add nothing, and
  // the threshold below is low for that reason.
  for (int y = left.top + 2; y < left.top + 2 + list.o_GetContainer(0)->o_GetTitleHeight(); ++y)
    for (int x = left.left + 2; x < left.right - 2; ++x) textPixels += canvas.At(x, y) == toolbar.text;
  EXPECT_GT(textPixels, 10);
  // Outside every container the canvas is untouched.
  EXPECT_EQ(RGB(255, 255, 255), canvas.At(10, 50));
}

}  // namespace
