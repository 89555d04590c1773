// The sectioned toolbar on a small description: no section shows before one is set, the
// first section stands in for a missing default, subsection buttons are pushed only
// while both their section and their subsection are active, a group name that only an
// adaptable section has switches the sections of its criterion in force, and without a
// callback only criteria without conditions hold.
#include <testsupport/ShippedDocs.h>

#include <widgetkit/ZRMFC_ToolbarControls.h>
#include <widgetkit/ZRMFC_VARNButton.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>

#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>
#include <testsupport/XmlDocs.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

// Every box lies at the same place, in the right half and clear of the tabs, which end at 30
// percent. Sections can overlap like this because hidden ones take no part.
std::string Box(const std::string& button) {
  return "<Container name='box' borderSize='1' NbRows='1' NbColumns='1' marge='0'><Rect widthPercent='10' "
         "heightPercent='100' posXRelativPercent='50' posYRelativPercent='0'/><Button name='" +
         button + "' Row='0' Column='0'/></Container>";
}

// Gives the ten buttons the identifiers 100 to 109 in the order of the names; the enum further
// down must keep the same order.
std::string ConfigID() {
  std::string d = "<ConfigID><ToolBarsID><ToolBar name='S' ID='10002' TemplateID='1793'/></ToolBarsID>"
                  "<ButtonsID ModuleRc='artpack.dll' RepRCBig='PNG128X128' RepRCSmall='PNG42X42'>"
                  "<ButtonNorm><ImageBig ID='12009'/><ImageSmall ID='12017'/></ButtonNorm>"
                  "<ButtonPushed><ImageBig ID='12011'/><ImageSmall ID='12019'/></ButtonPushed>"
                  "<ButtonFocused><ImageBig ID='12010'/><ImageSmall ID='12018'/></ButtonFocused>"
                  "<OngletNorm ID='12100'/><OngletFocused ID='12102'/><OngletPushed ID='12101'/>";
  const char* names[] = {"tabA", "tabB1", "tabB2", "inA", "inB", "inB1", "inB2", "inX", "inY", "inAny"};
  // The bound is the number of names above and has to grow with them.
  for (int i = 0; i < 10; ++i)
    d += std::string("<Button name='") + names[i] + "' ID='" + std::to_string(100 + i) +
         "'><ImageBig ID='12002'/><ImageSmall ID='12001'/></Button>";
  return d + "</ButtonsID><ButtonTextID/><SliderID/><StaticTextID/><ComboBoxID/><ListIconesID/>"
         "<IdAutoRange begin='49999' end='40000'/></ConfigID>";
}

// No texts for any control: these tests look at visibility and pushed state alone.
const char* const kLang =
    "<ConfigLanguage><ContainerLang/><ButtonLang/><ButtonTextLang/><StaticTextLang/><ComboBoxLang/><SliderLang/>"
    "</ConfigLanguage>";

// The tabs sit in a container of the bar itself and choose sections through SectionControl. Group
// G has no default. In the adaptable section, Image comes first and has a condition, while Any has
// none and catches what Image refuses; swapping them would let Any win each time.
std::string Description() {
  return "<ToolBar name='S' type='mono' height='60' width='100' posDocking='top' marge='0'>"
         "<BackGroundColor colorR='33' colorG='33' colorB='33'/><SelectedColor colorR='1' colorG='2' colorB='3'/>"
         "<SelectedColorCombo colorR='1' colorG='2' colorB='3'/><TextColor colorR='200' colorG='200' colorB='200'/>"
         "<Container name='tabs' borderSize='0' NbRows='1' NbColumns='3' marge='0'>"
         "<Rect widthPercent='30' heightPercent='100' posXRelativPercent='0' posYRelativPercent='0'/>"
         "<Button name='tabA' Row='0' Column='0'><SectionControl group='G' section='A'/></Button>"
         "<Button name='tabB1' Row='0' Column='1'><SectionControl group='G' section='B' subsection='B1'/></Button>"
         "<Button name='tabB2' Row='0' Column='2'><SectionControl group='G' section='B' subsection='B2'/></Button>"
         "</Container>"
         "<SectionGroup name='G'>"  // no DefaultSection: the first section stands in
         "<section name='A'>" + Box("inA") + "</section>"
         "<section name='B'>" + Box("inB") +
         "<subSection name='B1'>" + Box("inB1") + "</subSection>"
         "<subSection name='B2'>" + Box("inB2") + "</subSection></section>"
         "</SectionGroup>"
         "<SectionAdaptable name='Adapt'>"
         "<SectionCriterion name='Image' DefaultSection='X'>"
         "<section name='X'>" + Box("inX") +
         "<Criterion name='Image'><TagDicom group='0008' element='0060'>XA</TagDicom></Criterion></section>"
         "<section name='Y'>" + Box("inY") + "</section>"
         "</SectionCriterion>"
         "<SectionCriterion name='Any' DefaultSection='Z'><section name='Z'>" + Box("inAny") + "</section>"
         "</SectionCriterion>"
         "</SectionAdaptable></ToolBar>";
}

// Answers for an XA image and needs no state, so the user pointer is ignored. Unlike a table with
// wildcards it refuses "*". The value must not be null, as a string is built from it.
bool Xa(void*, int group, int element, const char* value) {
  return group == 8 && element == 0x60 && std::string(value) == "XA";
}

// Builds a fresh bar in a real frame for each test. A failed assertion in SetUp skips the test
// body but not TearDown, which is why TearDown checks the frame before using it.
class SectionedToolbar : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kxtest::LoadText(idXml, ConfigID()));
    ASSERT_TRUE(kxtest::LoadText(langXml, kLang));
    const std::string path = dir.Path() + "/sections.xml";
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the bar reads it.
    std::ofstream(path) << Description();
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Sections", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 200)));
    bar = std::make_unique<ZRMFC_VarnToolBarSection>(frame);
    ASSERT_TRUE(bar->o_bSerializeFromXmlFileAndRessource(path, idXml, "", langXml));
    ASSERT_TRUE(bar->o_Create());
    frame->ShowWindow(SW_SHOW);
    // Run after the bar exists and the frame is shown, so that the bar has its place before a test
    // computes where to click.
    frame->RecalcLayout();
    kxtest::PumpMessages();
  }
  void TearDown() override {
    // The bar goes first, while its parent window still exists. DestroyWindow then also deletes
    // the frame object, as CFrameWnd does by itself, so there is no delete. The shared rasters are
    // released last, when no window is left to draw them.
    bar.reset();
    if (frame && ::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    kxtest::PumpMessages();
    ZRMFC_ButtonRcManager::o_FreeCommonRaster();
  }
  // Reads the style of the first window under the identifier, not IsWindowVisible, so a hidden
  // parent makes no difference. An unknown identifier or one without windows counts as not shown.
  bool Shown(int id) {
    CWndID* entry = bar->o_GetCtrlArray().o_Find(id);
    return entry && entry->m_windows.GetSize() > 0 && (entry->m_windows.GetAt(0)->GetStyle() & WS_VISIBLE);
  }
  // The lasting pushed state that marks the active tab, not a mouse button held down.
  bool Pushed(int id) { return bar->o_IsButtonPushLocked(id); }
  // In client coordinates of the bar, the form in which the tests pass it to Click. The control
  // must exist, as the result of GetDlgItem is used unchecked.
  POINT Centre(int id) {
    CRect r;
    bar->GetDlgItem(id)->GetWindowRect(&r);
    bar->ScreenToClient(&r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  // Declared first, so it is built before the documents and the bar and destroyed after them.
  kxtest::ViewerImages images;
  kxtest::TempDir dir;
  XML::CGXML idXml, langXml;
  // A plain pointer because the frame deletes itself with its window.
  CFrameWnd* frame = nullptr;
  std::unique_ptr<ZRMFC_VarnToolBarSection> bar;
};

// tabA is 100 and the rest count up to inAny, 109, matching the names in ConfigID.
enum { tabA = 100, tabB1, tabB2, inA, inB, inB1, inB2, inX, inY, inAny };

TEST_F(SectionedToolbar, NoSectionShowsUntilSetThenTheFirstStandsInForTheDefault) {
  for (int id : {inA, inB, inB1, inB2, inX, inY, inAny}) EXPECT_FALSE(Shown(id)) << id;
  // The tabs belong to no section and show from the start.
  EXPECT_TRUE(Shown(tabA));
  EXPECT_FALSE(bar->o_SetDefaultSection("G"));  // no DefaultSection
  bar->o_SetAllDefaultSection();
  EXPECT_EQ(bar->o_GetSectionActive("G"), "A");
  EXPECT_TRUE(Shown(inA));
  // tabA names group G and section A, so it is pushed when A becomes active without having been
  // clicked.
  EXPECT_TRUE(Pushed(tabA));
  EXPECT_FALSE(Pushed(tabB1));
}

TEST_F(SectionedToolbar, SubsectionButtonsArePushedOnlyWithTheirSubsection) {
  bar->o_SetAllDefaultSection();
  // A real click, so the way from the button through its SectionControl to the group is tested
  // too.
  kxtest::Click(bar->m_hWnd, Centre(tabB2));
  EXPECT_EQ(bar->o_GetSectionActive("G"), "B");
  EXPECT_EQ(bar->o_GetSubSectionActive("G"), "B2");
  EXPECT_TRUE(Shown(inB));
  // The container of the section and that of its chosen subsection show together.
  EXPECT_TRUE(Shown(inB2));
  EXPECT_FALSE(Shown(inB1));
  EXPECT_FALSE(Shown(inA));
  EXPECT_TRUE(Pushed(tabB2));
  // tabB1 names the active section B, but that is not enough: its subsection B1 is not the active
  // one.
  EXPECT_FALSE(Pushed(tabB1));
  EXPECT_FALSE(Pushed(tabA));
  kxtest::Click(bar->m_hWnd, Centre(tabB1));
  EXPECT_TRUE(Pushed(tabB1));
  EXPECT_FALSE(Pushed(tabB2));
  // A known group without that section: true, nothing changes.
  EXPECT_TRUE(bar->o_SetSubSection("G", "Nope", "B2"));
  // B1 comes from the last click. B2 does exist in B, but it was asked for under a section that
  // does not.
  EXPECT_EQ(bar->o_GetSubSectionActive("G"), "B1");
  EXPECT_TRUE(bar->o_HasSection("G", "B"));
  EXPECT_FALSE(bar->o_HasSection("G", "C"));
}

TEST_F(SectionedToolbar, AdaptableSectionsFollowTheCallbackAndTakeSectionsByGroupName) {
  // Without a callback only the criterion without conditions holds.
  bar->o_UpdateAllSectionCriterion();
  // Image comes first but its condition cannot be answered, so Any is in force with its section Z.
  EXPECT_EQ(bar->o_GetSectionActive("Adapt"), "Z");
  EXPECT_TRUE(Shown(inAny));
  bar->o_SetCallBackTestTagDicom(&Xa, nullptr);
  // The criteria are asked again here. Any would still hold, but Image stands before it and now
  // matches.
  EXPECT_TRUE(bar->o_UpdateSectionCriterion("Adapt"));
  EXPECT_EQ(bar->o_GetSectionActive("Adapt"), "X");
  EXPECT_TRUE(Shown(inX));
  EXPECT_FALSE(Shown(inAny));
  EXPECT_TRUE(bar->o_HasSection("Adapt", "Y"));
  // Y has no condition of its own; it can be chosen because it belongs to Image, the criterion in
  // force.
  EXPECT_TRUE(bar->o_SetSection("Adapt", "Y"));
  EXPECT_TRUE(Shown(inY));
  EXPECT_FALSE(Shown(inX));
  EXPECT_FALSE(bar->o_SetSection("Adapt", "Z"));  // not a section of the criterion in force
}

}  // namespace
