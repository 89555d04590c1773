// The shipped toolbar documents read by the toolbar readers: identifiers (with the
// workspace's automatic ones), the French and the UTF-16 English texts, the layouts with
// their sections, and the button registry filled from them. Leaves the contact sheet of
// every button image in test-output/ for a person to review.
#include <testsupport/ShippedDocs.h>
#include <testsupport/SurfaceFixture.h>
#include "ToolbarFixture.h"

#include <widgetkit/ZRMFC_ButtonRcManager.h>
#include <widgetkit/ZRMFC_ButtonStage.h>
#include <widgetkit/ZRMFC_CXmlCommonQuery.h>
#include <widgetkit/ZRMFC_Section.h>
#include <widgetkit/ZRMFC_XMLToRCLibraryEngine.h>

#include <artpack/RC_Library.h>
#include <rastercore/TI_Raster.h>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

namespace {

using kxtest::LoadShipped;
using kxtest::ViewerImages;

// Collects the elements with the item's tag at any depth below the named group, in document order.
// A missing group gives an empty vector, which a loop over the result passes without a failure, so
// tests that rely on the entries compare the count as well.
std::vector<XML::DOMElement*> Items(XML::DOMElement* root, const char* group, const char* item) {
  std::vector<XML::DOMElement*> out;
  XML::DOMNode* g = XML::CGXML::GetFirstNode(root, group);
  if (!g) return out;
  xercesc::DOMNodeList* list = static_cast<XML::DOMElement*>(g)->getElementsByTagName(XML::ToUnicode(item).c_str());
  for (XMLSize_t i = 0; i < list->getLength(); ++i) out.push_back(static_cast<XML::DOMElement*>(list->item(i)));
  return out;
}

std::string Attr(XML::DOMElement* e, const char* name) {
  // The result of the read is ignored and v starts empty, so an attribute that is absent looks
  // like one with an empty value.
  std::string v;
  XML::CGXML::GetAttributeValue(e, name, v);
  return v;
}

class ShippedToolbar : public ::testing::Test {
 protected:
  // The raster is shared through the class and not owned by one manager, so it is freed here,
  // after the managers of a test are gone, also when the test stopped at a fatal failure.
  void TearDown() override { ZRMFC_ButtonRcManager::o_FreeCommonRaster(); }
};

TEST_F(ShippedToolbar, ViewerIdentifiersNameEveryControlAndItsImages) {
  ViewerImages viewer;
  XML::DOMElement* root = viewer.xml.GetDocument()->getDocumentElement();
  const auto buttons = Items(root, "ButtonsID", "Button");
  EXPECT_EQ(190u, buttons.size());
  EXPECT_EQ(10u, Items(root, "SliderID", "Slider").size());
  EXPECT_EQ(46u, Items(root, "StaticTextID", "StaticText").size());
  EXPECT_EQ(5u, Items(root, "ToolBarsID", "ToolBar").size());
  // One name table serves controls of several kinds and the toolbars themselves: the same lookup
  // finds a button, a slider, a combo box, a list and a toolbar.
  const std::pair<const char*, int> fixed[] = {{"Quitter", 997},
                                               {"ACTION_CONTRAST_INVERSION", 1015},
                                               {"Cardio Calibration", 10301},
                                               {"Cine Slider Vitesse Lecture", 1229},
                                               {"Prefenetres Prefenetres Combo", 1266},
                                               {"liste series", 1424},
                                               {"ToolBarViewer Padrail Setup", 10001}};
  for (const auto& [name, want] : fixed) {
    // Set back to 0 for each name, so a failed lookup cannot pass with the number found before it.
    int id = 0;
    EXPECT_TRUE(viewer.ids.o_GetInfosID(name, id)) << name;
    EXPECT_EQ(want, id) << name;
  }
  TAG_sINFOS_CMD cmd;
  // The opposite direction: from a command number to the description of its control.
  ASSERT_TRUE(viewer.ids.o_GetInfosCmd(16223, cmd));
  EXPECT_EQ("Static9", cmd.name);
  // Every button's pictures are in artpack, in both sizes; command identifiers are unique but
  // for the one reset command that both cardiac reset buttons send.
  std::set<int> commands;
  for (XML::DOMElement* b : buttons) {
    // atoi gives 0 for an empty or non-numeric text, so a button without a usable number fails the
    // lower bound.
    const int id = std::atoi(Attr(b, "ID").c_str());
    EXPECT_GE(id, 303);
    EXPECT_LE(id, 16330);
    // insert reports false in second when the number is already there. Number 1388 alone may come
    // again.
    EXPECT_TRUE(commands.insert(id).second || id == 1388) << Attr(b, "name");
    EXPECT_EQ("", Attr(b, "actionType"));
    // A new manager for each button, so a picture from the previous one cannot hide a missing one.
    ZRMFC_ButtonRcManager manager;
    ASSERT_TRUE(manager.o_bSerializeFromXml(b));
    TI_Raster* small = manager.o_GetRasterNorm(ZRMFC_IMAGE_SMALL);
    TI_Raster* big = manager.o_GetRasterNorm(ZRMFC_IMAGE_BIG);
    // Fatal, because the widths below are read through these pointers.
    ASSERT_TRUE(small && big) << Attr(b, "name");
    EXPECT_EQ(42, small->width);
    EXPECT_EQ(128, big->width);
  }
}

TEST_F(ShippedToolbar, WorkspaceIdentifiersAreHandedOutFrom49999) {
  XML::CGXML xml;
  XML::DOMElement* root = LoadShipped(xml, "ConfigID_Workspace.xml");
  ZRMFC_ConfigIDTagXML ids;
  EXPECT_TRUE(ids.o_bSerializeFromXml(root));
  EXPECT_EQ(49999, ids.o_GetIdAutoRangeBegin());
  EXPECT_EQ(51000, ids.o_GetIdAutoRangeEnd());
  const auto buttons = Items(root, "ButtonsID", "Button");
  ASSERT_EQ(83u, buttons.size());
  // The number the next automatic button should get. It moves on just for buttons whose ID is 0,
  // in document order, while buttons with a written number keep it and use up nothing. After the
  // loop it is the first number left for the sliders.
  int next = 49999;
  for (XML::DOMElement* b : buttons) {
    int id = 0;
    ASSERT_TRUE(ids.o_GetInfosID(Attr(b, "name"), id));
    if (Attr(b, "ID") == "0")
      EXPECT_EQ(next++, id) << Attr(b, "name");
    else
      EXPECT_EQ(std::atoi(Attr(b, "ID").c_str()), id);
  }
  // The sliders come after the buttons, then the static texts.
  int id = 0;
  EXPECT_TRUE(ids.o_GetInfosID("ACTION_THICKNESS", id));
  // The first slider continues where the buttons stopped. If the loop ended with next at 50010,
  // the slider would have 50010 and the static text below 50014, so four numbers are given out
  // before that text.
  EXPECT_EQ(next, id);
  EXPECT_TRUE(ids.o_GetInfosID("TEXT_PANORAMIC_ROTATE", id));
  EXPECT_EQ(next + 4, id);
  TAG_sINFOS_CMD cmd;
  ASSERT_TRUE(ids.o_GetInfosCmd(49999, cmd));
  EXPECT_EQ("ACTION_DISTANCE", cmd.name);
  EXPECT_EQ("mixed", cmd.actionType);
  // 13018 lies outside the automatic range 49999 to 51000, so this is a number written in the
  // document. Both sorts of number are found by the same lookup.
  ASSERT_TRUE(ids.o_GetInfosCmd(13018, cmd));
  EXPECT_EQ("ACTION_LAUNCH_DICTATION", cmd.name);
  EXPECT_EQ("active", cmd.actionType);
}

TEST_F(ShippedToolbar, BothLanguagesGiveEveryButtonATooltip) {
  // The English document is stored in UTF-16 (little-endian, with its byte-order mark).
  std::ifstream raw(kxtest::ToolbarDocument("LangEN.xml"), std::ios::binary);
  char bom[4] = {};
  // In little-endian UTF-16 the character '<' (0x3C) is stored as 3C 00, so the file starts with
  // FF FE 3C 00. The stream is binary so that the bytes arrive unchanged. The expected values are
  // char literals because char may be signed, and then '\xFF' is -1, not 255.
  raw.read(bom, 4);
  EXPECT_EQ('\xFF', bom[0]);
  EXPECT_EQ('\xFE', bom[1]);
  EXPECT_EQ('<', bom[2]);
  EXPECT_EQ('\0', bom[3]);

  XML::CGXML viewerXml, workspaceXml;
  XML::DOMElement* viewer = LoadShipped(viewerXml, "ConfigID_Viewer.xml");
  XML::DOMElement* workspace = LoadShipped(workspaceXml, "ConfigID_Workspace.xml");
  for (const char* file : {"LangFR.xml", "LangEN.xml"}) {
    // Adds the language file to failure messages, which otherwise would name the button but not
    // the language.
    SCOPED_TRACE(file);
    XML::CGXML xml;
    ZRMFC_ConfigLangTagXml lang;
    EXPECT_TRUE(lang.o_bSerializeFromXml(LoadShipped(xml, file)));
    // The buttons of both identifier documents are looked up in the same language document, so one
    // file per language has to cover the viewer and the workspace.
    for (XML::DOMElement* root : {viewer, workspace})
      for (XML::DOMElement* b : Items(root, "ButtonsID", "Button")) {
        XML::DOMNode* entry = lang.o_GetNode("ButtonLang", "Button", Attr(b, "name"));
        // Fatal, since the tooltip is read from this node.
        ASSERT_NE(nullptr, entry) << Attr(b, "name");
        std::wstring tip;
        EXPECT_TRUE(ZRMFC_CXmlCommonQuery::o_GetSubNodeValue(entry, "ToolTip", tip));
        EXPECT_FALSE(tip.empty());
      }
    XML::DOMNode* speed = lang.o_GetNode("StaticTextLang", "StaticText", "Cine Texte Vitesse");
    ASSERT_NE(nullptr, speed);
    XML::DOMNode* inner = XML::CGXML::GetFirstNode(speed, "InnerText");
    EXPECT_TRUE(XML::CGXML::HasAttributeSpecificValue(inner, "Suffix", "1"));
    std::wstring text;
    ZRMFC_CXmlCommonQuery::o_GetSubNodeValue(speed, "InnerText", text);
    // The leading blank belongs to the text. A reader that trimmed white space would fail here.
    EXPECT_EQ(L" im/s", text);
    // The combo box has several InnerText children, one for each preset, so they are read as a
    // list instead of as a single value.
    std::list<std::wstring> presets;
    ZRMFC_CXmlCommonQuery::o_GetMultiSubNodeValue(lang.o_GetNode("ComboBoxLang", "ComboBox",
                                                                 "Prefenetres Prefenetres Combo"),
                                                  "InnerText", presets);
    EXPECT_EQ(5u, presets.size());
  }
  // Accented French texts survive the reading.
  XML::CGXML fr;
  ZRMFC_ConfigLangTagXml lang;
  lang.o_bSerializeFromXml(LoadShipped(fr, "LangFR.xml"));
  std::wstring tip;
  ZRMFC_CXmlCommonQuery::o_GetSubNodeValue(lang.o_GetNode("ButtonLang", "Button", "Ctrl standard Page prec"), "ToolTip",
                                           tip);
  // The accented letters are written as escapes, so the comparison does not depend on the encoding
  // of this source.
  EXPECT_EQ(L"Page pr\u00e9c\u00e9dente", tip);
}

// A toolbar document with its top-level containers, section groups and adaptable sections.
struct Toolbar {
  kxtest::ToolbarDocs docs;
  XML::CGXML xml;
  // Members are destroyed in reverse order. The host is declared before the containers that are
  // given its address, so it outlives them.
  kxtest::FakeToolbar host;
  ZRMFC_ContainerList top;
  // Held by pointer, so a group keeps its address when the vector grows.
  std::vector<std::unique_ptr<ZRMFC_SectionGroup>> groups;
  std::vector<std::unique_ptr<ZRMFC_AdaptableSection>> adaptables;
  // A constructor returns no value, so the results of all readers are gathered here and the tests
  // check them.
  bool ok = true;

  // Reads the identifier and language documents first, since the layout readers below are handed
  // both. The top-level containers, the section groups and the adaptable sections are then read
  // from the same layout root with the same offset. The offset moves the whole bar sideways and is
  // 0 for a single one.
  Toolbar(const char* ids, const char* layout, int offset = 0) {
    docs.idXml.Load(kxtest::ToolbarDocument(ids).c_str());
    docs.langXml.Load(kxtest::ToolbarDocument("LangEN.xml").c_str());
    docs.ids.o_bSerializeFromXml(docs.idXml.GetDocument()->getDocumentElement());
    docs.lang.o_bSerializeFromXml(docs.langXml.GetDocument()->getDocumentElement());
    XML::DOMElement* root = LoadShipped(xml, layout);
    top.o_SetOwner(&host);
    ok = top.o_bSerializeFromXml(root, docs.ids, docs.lang, offset);
    // The && stops looking for unknown controls after the first failure, as one is enough to make
    // the result false.
    for (int i = 0; i < top.o_GetNbContainers(); ++i) ok = ok && AllControlsKnown(top.o_GetContainer(i));
    for (XML::DOMElement* e : All(root, "SectionGroup")) {
      auto g = std::make_unique<ZRMFC_SectionGroup>();
      g->o_SetOwner(&host);
      // The read stands before && ok, so it also runs after an earlier failure. With the operands
      // swapped, later groups would be left empty and the section counts would be misleading.
      ok = g->o_bSerializeFromXml(e, docs.ids, docs.lang, offset) && ok;
      groups.push_back(std::move(g));
    }
    for (XML::DOMElement* e : All(root, "SectionAdaptable")) {
      auto a = std::make_unique<ZRMFC_AdaptableSection>();
      ok = a->o_bSerializeFromXml(e, docs.ids, docs.lang, offset) && ok;
      a->o_SetToolbar(&host);
      adaptables.push_back(std::move(a));
    }
  }
  // Finds elements at any depth of the layout, so it does not matter how deep a group or an
  // adaptable section is nested. The order is that of the document, and the tests rely on it when
  // they use an index.
  static std::vector<XML::DOMElement*> All(XML::DOMElement* root, const char* name) {
    std::vector<XML::DOMElement*> out;
    xercesc::DOMNodeList* list = root->getElementsByTagName(XML::ToUnicode(name).c_str());
    for (XMLSize_t i = 0; i < list->getLength(); ++i) out.push_back(static_cast<XML::DOMElement*>(list->item(i)));
    return out;
  }
  // A list ignores its containers' results: a container whose control was not found
  // in the identifier document shows here as a control without identifier.
  static bool AllControlsKnown(ZRMFC_CContainer* c) {
    // The kinds are numbered from 0 without gaps up to ZRMFC_KIND_COUNT, which makes the casts
    // valid. An identifier of -1 means that the name was not found.
    for (int k = 0; k < ZRMFC_KIND_COUNT; ++k)
      for (int i = 0; i < c->o_GetNbControls(static_cast<ZRMFC_eControlKind>(k)); ++i)
        if (c->o_GetControl(static_cast<ZRMFC_eControlKind>(k), i)->o_GetID() == -1) return false;
    return true;
  }
  // The height comes before the width. All three sets of containers are placed for the same bar,
  // so the rectangles have no useful value until this has run.
  void Layout(int height, int width) {
    top.o_UpdateDisplayRect(height, width, 0);
    for (auto& g : groups) g->o_UpdateDisplayRect(height, width, 0);
    for (auto& a : adaptables) a->o_UpdateDisplayRect(height, width, 0);
  }
};

// Shared edges are allowed, but an empty inner rectangle is refused: left 5 and right 5 fail even
// when the outer one contains them. A control that was not laid out therefore does not pass.
bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom && inner.left < inner.right && inner.top < inner.bottom;
}

// Uses expectations that do not stop the test, so one run reports all misplaced controls of the
// list with their container.
void ExpectControlsInside(ZRMFC_ContainerList& list) {
  for (int i = 0; i < list.o_GetNbContainers(); ++i) {
    ZRMFC_CContainer* c = list.o_GetContainer(i);
    for (int k = 0; k < ZRMFC_KIND_COUNT; ++k)
      for (int j = 0; j < c->o_GetNbControls(static_cast<ZRMFC_eControlKind>(k)); ++j) {
        ZRMFC_ToolbarControl* control = c->o_GetControl(static_cast<ZRMFC_eControlKind>(k), j);
        EXPECT_TRUE(Inside(control->o_GetRect(), c->o_GetRect())) << c->o_GetName() << " / " << control->o_GetName();
        EXPECT_NE(-1, control->o_GetID()) << control->o_GetName();
      }
  }
}

TEST_F(ShippedToolbar, ViewerLayoutReadsAndLaysOutWithItsSections) {
  Toolbar toolbar("ConfigID_Viewer.xml", "ToolBar_Viewer.xml");
  EXPECT_TRUE(toolbar.ok);
  EXPECT_EQ("ToolBarViewer", toolbar.top.o_GetName());
  ASSERT_EQ(6, toolbar.top.o_GetNbContainers());
  ASSERT_EQ(1u, toolbar.groups.size());
  ZRMFC_SectionGroup& standard = *toolbar.groups[0];
  EXPECT_EQ(13, standard.o_GetNbSections());
  EXPECT_EQ("Layout", standard.o_GetDefaultSection());
  ASSERT_EQ(2u, toolbar.adaptables.size());
  // The sections stand in document order, and the second one, with nine criteria, is the one the
  // modality drives further down.
  EXPECT_EQ(9, toolbar.adaptables[1]->o_GetNbSectionCriteria());
  toolbar.Layout(102, 1280);
  ExpectControlsInside(toolbar.top);
  for (int s = 0; s < standard.o_GetNbSections(); ++s) ExpectControlsInside(*standard.o_GetSectionAt(s));
  // Top-level containers side by side from the left edge to the right edge.
  int right = -1;
  // right starts at -1 so that a container at column 0 passes. The comparison is strict: a
  // container may not start on the column where the one before it ends.
  for (int i = 0; i < toolbar.top.o_GetNbContainers(); ++i) {
    const RECT r = toolbar.top.o_GetContainer(i)->o_GetRect();
    EXPECT_GT(r.left, right);
    right = r.right;
  }
  // Columns count from 0, so the last container of a bar 1280 wide ends at 1279.
  EXPECT_EQ(1279, right);
  // Every section tab names a section of its group.
  ZRMFC_CContainer* tabs = toolbar.top.o_GetContainer(2);
  ASSERT_EQ(13, tabs->o_GetNbControls(ZRMFC_KIND_BUTTON));
  for (int i = 0; i < 13; ++i) {
    ZRMFC_ToolbarControl* tab = tabs->o_GetControl(ZRMFC_KIND_BUTTON, i);
    EXPECT_EQ("StandardSection", tab->o_GetSectionGroup());
    // A tab refers to its section by name, so a renamed section would leave the tab pointing at
    // nothing.
    EXPECT_TRUE(standard.o_HasSection(tab->o_GetSection())) << tab->o_GetSection();
  }
  // The modality drives the image-adaptable section.
  struct Modality {
    std::string value;
    static bool Test(void* user, int group, int element, const char* v) {
      // Answers the question a section's criterion asks about the image. Group 8, element 0x60 is
      // the DICOM modality. The asterisk is accepted for any modality, which lets a section serve
      // as the catch-all, and other values must equal the current one.
      return group == 8 && element == 0x60 && (std::string(v) == "*" || static_cast<Modality*>(user)->value == v);
    }
  } modality{"MG"};
  // The address of modality is stored with the callback, so later changes of its value are seen
  // without setting the callback again.
  toolbar.host.test.setCallback(&Modality::Test, &modality);
  ZRMFC_AdaptableSection& image = *toolbar.adaptables[1];
  image.o_UpdateCriterion();
  EXPECT_EQ("MG", image.o_GetCurrentSectionName());
  modality.value = "DX";
  // Changing the value is not enough: the section is chosen again when the criterion is updated.
  // DX leads to the section DR, so section names and modality values are not the same thing.
  image.o_UpdateCriterion();
  EXPECT_EQ("DR", image.o_GetCurrentSectionName());
  modality.value = "PT";
  image.o_UpdateCriterion();
  EXPECT_EQ("Autre", image.o_GetCurrentSectionName());
}

TEST_F(ShippedToolbar, ViewerReplicasFollowEachOther) {
  Toolbar first("ConfigID_Viewer.xml", "ToolBar_Viewer.xml", 0);
  // The offset acts as a percentage of the bar's width: 100 with a width of 1280 moves the second
  // bar by 1280, so a container at 0 in the first bar is at 1280 in the second.
  Toolbar second("ConfigID_Viewer.xml", "ToolBar_Viewer.xml", 100);
  first.Layout(102, 1280);
  second.Layout(102, 1280);
  for (int i = 0; i < first.top.o_GetNbContainers(); ++i)
    EXPECT_EQ(first.top.o_GetContainer(i)->o_GetRect().left + 1280, second.top.o_GetContainer(i)->o_GetRect().left);
}

TEST_F(ShippedToolbar, WorkspaceLayoutReadsWithItsTwoGroups) {
  Toolbar toolbar("ConfigID_Workspace.xml", "ToolBar_Workspace.xml");
  EXPECT_TRUE(toolbar.ok);
  EXPECT_EQ(5, toolbar.top.o_GetNbContainers());
  ASSERT_EQ(2u, toolbar.groups.size());
  EXPECT_EQ(4, toolbar.groups[0]->o_GetNbSections());
  EXPECT_EQ(5, toolbar.groups[1]->o_GetNbSections());
  // No default section is named in this document, and the reader gives an empty name for that.
  EXPECT_EQ("", toolbar.groups[0]->o_GetDefaultSection());
  toolbar.Layout(96, 1280);
  ExpectControlsInside(toolbar.top);
  for (auto& g : toolbar.groups)
    for (int s = 0; s < g->o_GetNbSections(); ++s) ExpectControlsInside(*g->o_GetSectionAt(s));
  // Automatic identifiers reach the controls.
  // (the distance tool is the first of the second row of the standard controls).
  ZRMFC_ToolbarControl* distance = toolbar.top.o_GetContainer(1)->o_GetControl(ZRMFC_KIND_BUTTON, 5);
  EXPECT_EQ("ACTION_DISTANCE", distance->o_GetName());
  // The number comes from the automatic range, so it was handed out while the identifier document
  // was read and then found by name when the layout was read.
  EXPECT_EQ(49999, distance->o_GetID());
}

TEST_F(ShippedToolbar, EveryLayoutDocumentReadsAsItsTableSays) {
  struct Doc {
    const char* file;
    const char* ids;
    const char* name;
    const char* type;  // "" when the document gives none
    int height, marge;
    const char* docking;
    int containers;
    // The length of the list is the expected number of groups and its values are their section
    // counts: {4, 5} means two groups, {} means none. The criteria below work the same way.
    std::vector<int> sections;  // per section group
    std::vector<int> criteria;  // per adaptable section
  } docs[] = {
      {"ToolBar_Viewer.xml", "ConfigID_Viewer.xml", "ToolBarViewer", "replication", 102, 0, "bottom", 6, {13}, {1, 9}},
      {"ToolBar_Viewer_MultiScreen.xml", "ConfigID_Viewer.xml", "ToolBarViewer", "etendue", 102, 0, "bottom", 6, {12},
       {2, 9}},
      {"ToolBar_Viewer_Mammography.xml", "ConfigID_Viewer.xml", "ToolBarViewer", "etendue", 180, 0, "bottom", 7, {13},
       {1, 9}},
      {"ToolBar_Viewer_Diffusion.xml", "ConfigID_Viewer.xml", "ToolBarViewer", "replication", 104, 0, "bottom", 5, {9},
       {9}},
      {"ToolBar_ViewerOption.xml", "ConfigID_Viewer.xml", "ToolBarViewer Option", "replication", 100, 3, "bottom", 3,
       {13}, {7, 3}},
      {"ToolBar_ViewerCD.xml", "ConfigID_Viewer.xml", "ToolBarViewer cd", "", 100, 3, "right", 11, {}, {}},
      {"ToolBar_ViewerPadrail.xml", "ConfigID_Viewer.xml", "ToolBarViewer Padrail", "", 100, 3, "bottom", 3, {4}, {}},
      {"ToolBar_ViewerPadrailSetup.xml", "ConfigID_Viewer.xml", "ToolBarViewer Padrail Setup", "", 100, 3, "bottom", 2,
       {}, {}},
      {"ToolBar_Workspace.xml", "ConfigID_Workspace.xml", "ToolBarViewer", "etendue", 96, 0, "bottom", 5, {4, 5}, {}},
      {"ToolBar_Workspace_MultiScreen.xml", "ConfigID_Workspace.xml", "ToolBarViewer", "etendue", 102, 0, "bottom", 8,
       {4, 5}, {}},
      {"ToolBar_Workspace_Diffusion.xml", "ConfigID_Workspace.xml", "ToolBarViewer", "etendue", 104, 0, "bottom", 4,
       {1, 1}, {}},
  };
  for (const Doc& d : docs) {
    SCOPED_TRACE(d.file);
    // Built anew for each row, so nothing from one layout is left when the next one is read.
    Toolbar toolbar(d.ids, d.file);
    EXPECT_TRUE(toolbar.ok);
    XML::DOMElement* root = toolbar.xml.GetDocument()->getDocumentElement();
    EXPECT_EQ(d.name, Attr(root, "name"));
    EXPECT_EQ(d.type, Attr(root, "type"));
    // Compared as text, so the attribute has to be the plain decimal number, without a unit or
    // leading zeros.
    EXPECT_EQ(std::to_string(d.height), Attr(root, "height"));
    EXPECT_EQ(std::to_string(d.marge), Attr(root, "marge"));
    EXPECT_EQ(d.docking, Attr(root, "posDocking"));
    EXPECT_EQ(d.containers, toolbar.top.o_GetNbContainers());
    // Fatal, because the loop below uses the expected length as its index range into the groups.
    ASSERT_EQ(d.sections.size(), toolbar.groups.size());
    for (size_t i = 0; i < d.sections.size(); ++i) EXPECT_EQ(d.sections[i], toolbar.groups[i]->o_GetNbSections());
    ASSERT_EQ(d.criteria.size(), toolbar.adaptables.size());
    for (size_t i = 0; i < d.criteria.size(); ++i)
      EXPECT_EQ(d.criteria[i], toolbar.adaptables[i]->o_GetNbSectionCriteria());
    // The identifier document names the toolbar; every control sits in its container.
    int id = 0;
    EXPECT_TRUE(toolbar.docs.ids.o_GetInfosID(d.name, id));
    // The toolbar names differ from layout to layout, yet the identifier documents give all of
    // them the same number.
    EXPECT_EQ(10001, id);
    // A bar docked on a side spans the frame's height at its own width.
    if (d.docking == std::string("right"))
      toolbar.Layout(700, 170);
    else
      toolbar.Layout(d.height, 1280);
    ExpectControlsInside(toolbar.top);
    for (auto& g : toolbar.groups) {
      // The default is optional, but when there is one it must name a section of its own group.
      if (!g->o_GetDefaultSection().empty()) {
        EXPECT_TRUE(g->o_HasSection(g->o_GetDefaultSection()));
      }
      for (int s = 0; s < g->o_GetNbSections(); ++s) ExpectControlsInside(*g->o_GetSectionAt(s));
    }
    // Adaptable sections have one level more than groups: each criterion holds its own sections,
    // and all of them are checked, not just the one that would be current.
    for (auto& a : toolbar.adaptables)
      for (int c = 0; c < a->o_GetNbSectionCriteria(); ++c)
        for (int s = 0; s < a->o_GetSectionCriterion(c)->o_GetNbSections(); ++s)
          ExpectControlsInside(*a->o_GetSectionCriterion(c)->o_GetSectionAt(s));
  }
}

TEST_F(ShippedToolbar, RegistryFromTheWorkspaceDocuments) {
  RC_Library::Buttons();
  // The registry is reached through static calls and shared by all tests in the process. It is
  // reset before the extraction so that the count of 83 comes from these documents alone, and
  // again at the end for the tests that follow.
  RC_Library::InitButton();
  XML::CGXML ids, lang;
  LoadShipped(ids, "ConfigID_Workspace.xml");
  LoadShipped(lang, "LangEN.xml");
  ZRMFC_XMLToRCLibraryEngine engine;
  ASSERT_TRUE(engine.ExtractButtons(ids, lang));
  EXPECT_EQ(83u, RC_Library::Buttons().GetSize());
  // The unsigned literal picks the lookup by number. The same function with a text looks up by
  // name, as in the last check.
  const RC_ButtonDesc distance = RC_Library::Button(49999u);
  EXPECT_EQ("ACTION_DISTANCE", distance.name);
  EXPECT_EQ("Measure a distance", distance.tooltip);
  EXPECT_EQ("mixed", distance.actionType);
  EXPECT_EQ("3D", RC_Library::Button("ACTION_SECTION_TEST2").text);
  RC_Library::InitButton();
}

// ---- Contact sheet ------------------------------------------------------------------

QImage ToImage(const TI_Raster& r) {
  // Makes a copy, so the image stays valid after the raster is gone. The raster must have four
  // bytes per pixel in the order of Format_ARGB32.
  QImage img(r.width, r.height, QImage::Format_ARGB32);
  // Copied row by row because the two row lengths need not agree. For a picture 42 pixels wide,
  // 168 bytes are taken from each row, and any padding stays behind.
  for (int y = 0; y < r.height; ++y)
    std::memcpy(img.scanLine(y), static_cast<const unsigned char*>(r.data) + static_cast<size_t>(y) * r.GetLineBytes(),
                static_cast<size_t>(r.width) * 4);
  return img;
}

// The stage gets all its settings before it renders. Its raster is turned into an image of its own
// before the stage is destroyed at the return, and the change to RGB32 drops the alpha channel.
QImage Render(ZRMFC_ButtonRcManager* manager, ZRMFC_eStateButton state, ZRMFC_eTypeImage type) {
  ZRMFC_ButtonStage stage;
  stage.SetRcManager(manager);
  stage.SetTypeImage(type);
  stage.SetColor(RGB(33, 33, 33));  // the viewer toolbar's background
  stage.SetButtonNormalBlackAndWhite(false);
  stage.SetButtonNormalAlpha(0.8f);
  stage.SetStateButton(state);
  stage.Render(false);
  return ToImage(*stage.GetOutRaster(0)).convertToFormat(QImage::Format_RGB32);
}

// The viewer's mono-screen layout on one 1280-pixel screen as the model places it: the
// containers drawn by themselves, the image buttons from their pictures (normal state,
// fitted to their cells), the section tabs with their texts, the other controls
// outlined. The windowed controls are the window layer's; this picture shows the layout.
TEST_F(ShippedToolbar, LayoutPreviewOfTheViewerToolbar) {
  ViewerImages images;
  Toolbar toolbar("ConfigID_Viewer.xml", "ToolBar_Viewer.xml");
  ASSERT_TRUE(toolbar.ok);
  toolbar.host.background = RGB(33, 33, 33);
  toolbar.host.vertical = RGB(64, 64, 64);
  toolbar.host.horizontal = RGB(0, 0, 0);
  struct Modality {
    // Accepts MG alone. The asterisk is refused here, so a catch-all section does not show in this
    // picture.
    static bool Test(void*, int, int, const char* v) { return std::string(v) == "MG"; }
  };
  // The function uses no state, so the user pointer can be null.
  toolbar.host.test.setCallback(&Modality::Test, nullptr);
  toolbar.Layout(102, 1280);
  ZRMFC_SectionGroup& standard = *toolbar.groups[0];
  // The section and the criteria have to be chosen before the list of visible containers is built
  // below, because that list asks for the current ones.
  ASSERT_TRUE(standard.o_SetSection(standard.o_GetDefaultSection()));
  for (auto& a : toolbar.adaptables) a->o_UpdateCriterion();

  // The containers that show: the top level, the current section, the adaptable ones.
  std::vector<ZRMFC_ContainerList*> lists{&toolbar.top, standard.o_GetSectionAt(standard.o_GetCurrentSection())};
  for (auto& a : toolbar.adaptables)
    for (int c = 0; c < a->o_GetNbSectionCriteria(); ++c) {
      ZRMFC_SectionCriterion* sc = a->o_GetSectionCriterion(c);
      // Just the current criterion contributes, and a negative index means that it has no section
      // to show.
      if (c == a->o_GetCurrentCriterion() && sc->o_GetCurrentSection() >= 0)
        lists.push_back(sc->o_GetSectionAt(sc->o_GetCurrentSection()));
    }
  kxtest::Canvas canvas(1280, 102, RGB(33, 33, 33));
  // The containers draw themselves first. Their pixels are then copied into the image, and the
  // controls are painted over them.
  for (ZRMFC_ContainerList* list : lists) list->o_Draw(canvas.dc());
  QImage preview(1280, 102, QImage::Format_RGB32);
  for (int y = 0; y < 102; ++y)
    for (int x = 0; x < 1280; ++x) {
      const COLORREF c = canvas.At(x, y);
      // GetRValue and its companions split the COLORREF, since Qt keeps red and blue in the
      // opposite order.
      preview.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
  QPainter p(&preview);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QFont font("DejaVu Sans");
  font.setPixelSize(10);
  p.setFont(font);
  int buttons = 0;
  for (ZRMFC_ContainerList* list : lists)
    for (int i = 0; i < list->o_GetNbContainers(); ++i) {
      ZRMFC_CContainer* c = list->o_GetContainer(i);
      for (int k = 0; k < ZRMFC_KIND_COUNT; ++k)
        for (int j = 0; j < c->o_GetNbControls(static_cast<ZRMFC_eControlKind>(k)); ++j) {
          ZRMFC_ToolbarControl* control = c->o_GetControl(static_cast<ZRMFC_eControlKind>(k), j);
          const RECT r = control->o_GetRect();
          const QRect cell(r.left, r.top, r.right - r.left, r.bottom - r.top);
          if (k != ZRMFC_KIND_BUTTON) {
            p.setPen(QColor(120, 120, 130));
            // drawRect with a pen one pixel wide covers one column and row more than the
            // rectangle's size. A cell 40 wide at column 0 is outlined from column 1 to 39;
            // without the adjustment the line would reach column 40, which belongs to the
            // neighbour.
            p.drawRect(cell.adjusted(1, 1, -1, -1));
            p.setPen(QColor(200, 200, 200));
            p.drawText(cell, Qt::AlignCenter, QString::fromLatin1(ZRMFC_ControlElementName(control->o_GetKind())));
            continue;
          }
          ++buttons;
          ZRMFC_ButtonRcManager manager;
          // The layout gives a button its name, and the picture numbers come from the identifier
          // document under that name.
          ASSERT_TRUE(manager.o_bSerializeFromXml(toolbar.docs.ids.o_GetNode("ButtonsID", "Button", control->o_GetName())));
          if (control->o_HasSectionControl()) {
            ZRMFC_ButtonStage tab;
            tab.SetModeOnglet(true);
            tab.SetColor(RGB(33, 33, 33));
            // The tab of the section that is on display is drawn pushed, the others normal.
            tab.SetStateButton(control->o_GetSection() == standard.o_GetCurrentSectionName() ? ZRMFC_STATE_PUSHED
                                                                                             : ZRMFC_STATE_NORMAL);
            tab.Render(false);
            p.drawImage(cell, ToImage(*tab.GetOutRaster(0)));
            std::wstring text;
            // A button without an InnerText leaves the text empty, and the tab is drawn without a
            // caption.
            ZRMFC_CXmlCommonQuery::o_GetSubNodeValue(
                toolbar.docs.lang.o_GetNode("ButtonLang", "Button", control->o_GetName()), "InnerText", text);
            p.setPen(QColor(230, 230, 230));
            p.drawText(cell, Qt::AlignCenter, QString::fromStdWString(text));
          } else {
            // The picture is scaled into the fitted rectangle inside the cell, not stretched over
            // the whole cell as the tabs are.
            const RECT fit = ZRMFC_FitPicture(32, 32, r);
            p.drawImage(QRect(fit.left, fit.top, fit.right - fit.left, fit.bottom - fit.top),
                        Render(&manager, ZRMFC_STATE_NORMAL, ZRMFC_IMAGE_SMALL));
          }
        }
    }
  // Painting has to be finished before the image is saved.
  p.end();
  // Keeps the test from passing with a nearly empty picture.
  EXPECT_GT(buttons, 40);
  kxtest::Canvas::SavePng(preview, "widgetkit_viewer_toolbar_layout_preview");
}

TEST_F(ShippedToolbar, ContactSheetOfEveryButtonImage) {
  ViewerImages viewer;
  // Every button of both documents with its English and French tooltips, by picture.
  struct Entry {
    int small = 0, big = 0;
    std::vector<std::string> names;
    std::string en, fr;
  };
  // Keyed by the small picture's number, so buttons that share a picture fall into one entry. The
  // map is sorted, which gives the sheet a stable order by number.
  std::map<int, Entry> bySmall;
  XML::CGXML workspaceXml, enXml, frXml;
  ZRMFC_ConfigLangTagXml en, fr;
  en.o_bSerializeFromXml(LoadShipped(enXml, "LangEN.xml"));
  fr.o_bSerializeFromXml(LoadShipped(frXml, "LangFR.xml"));
  for (XML::DOMElement* root :
       {viewer.xml.GetDocument()->getDocumentElement(), LoadShipped(workspaceXml, "ConfigID_Workspace.xml")})
    for (XML::DOMElement* b : Items(root, "ButtonsID", "Button")) {
      int small = 0, big = 0;
      XML::CGXML::GetAttributeValue(XML::CGXML::GetFirstNode(b, "ImageSmall"), "ID", small);
      XML::CGXML::GetAttributeValue(XML::CGXML::GetFirstNode(b, "ImageBig"), "ID", big);
      Entry& e = bySmall[small];
      const std::string name = Attr(b, "name");
      // A button that is in both documents with the same picture counts once, so it does not turn
      // a single button into a group.
      if (std::find(e.names.begin(), e.names.end(), name) != e.names.end()) continue;
      e.small = small;
      e.big = big;
      e.names.push_back(name);
      std::wstring tip;
      ZRMFC_CXmlCommonQuery::o_GetSubNodeValue(en.o_GetNode("ButtonLang", "Button", name), "ToolTip", tip);
      // The first name gives the entry its own tooltip. From the second name on, the text is
      // replaced by a count and written again with each addition, so three names end as "Section
      // tabs (3)".
      e.en = e.names.size() == 1 ? ZRMFC_ToNarrow(tip) : "Section tabs (" + std::to_string(e.names.size()) + ")";
      ZRMFC_CXmlCommonQuery::o_GetSubNodeValue(fr.o_GetNode("ButtonLang", "Button", name), "ToolTip", tip);
      e.fr = e.names.size() == 1 ? ZRMFC_ToNarrow(tip) : "Onglets de section";
    }
  EXPECT_EQ(227u, bySmall.size());
  // Each picture distinct from every other (no two pictograms alike).
  std::map<QByteArray, int> seen;

  ZRMFC_GetTextExtent(L"x", 10, L"Arial");  // the drawing layer starts the font system
  const int columns = 6, cellW = 340, cellH = 150;
  // Rounds up so that a last, incomplete row gets its space: 227 pictures give (227 + 5) / 6 = 38
  // rows and a height of 38 * 150 + 40 = 5740.
  const int rows = static_cast<int>((bySmall.size() + columns - 1) / columns);
  QImage sheet(columns * cellW, rows * cellH + 40, QImage::Format_RGB32);
  sheet.fill(QColor(24, 24, 26));
  QPainter p(&sheet);
  QFont title("DejaVu Sans");
  title.setPixelSize(16);
  p.setFont(title);
  p.setPen(QColor(230, 230, 230));
  p.drawText(10, 26,
             "artpack button images: big picture, then small in the states normal, disabled, pushed, focused; "
             "small id / big id, name, English and French tooltips");
  QFont label("DejaVu Sans");
  label.setPixelSize(11);
  p.setFont(label);
  int index = 0;
  for (auto& [small, e] : bySmall) {
    // The first 40 lines belong to the title. Index 7 is column 1 of row 1, so its cell starts at
    // x 340 and y 190.
    const int x = (index % columns) * cellW, y = 40 + (index / columns) * cellH;
    ++index;
    ZRMFC_ButtonRcManager manager;
    // The manager is filled with the two numbers directly, without an XML element, because an
    // entry can stand for several buttons.
    manager.SetIDRcNorm(ZRMFC_IMAGE_SMALL, e.small);
    manager.SetIDRcNorm(ZRMFC_IMAGE_BIG, e.big);
    ASSERT_NE(nullptr, manager.o_GetRasterNorm(ZRMFC_IMAGE_SMALL));
    const QImage picture = ToImage(*manager.o_GetRasterNorm(ZRMFC_IMAGE_SMALL));
    // The pixel bytes are copied into the key, so it stays valid after the picture is gone. Two
    // pictures count as alike when all their bytes agree, and then emplace refuses the second one.
    EXPECT_TRUE(seen.emplace(QByteArray(reinterpret_cast<const char*>(picture.constBits()),
                                        static_cast<int>(picture.sizeInBytes())),
                             small)
                    .second)
        << e.names[0] << " looks like another picture";
    p.drawImage(x + 6, y + 6, Render(&manager, ZRMFC_STATE_FOCUSED, ZRMFC_IMAGE_BIG));
    // The big picture, 128 wide, ends at 134, and the small ones start at 142. At 42 wide with
    // steps of 47, the fourth starts at 283 and ends at 325, inside the cell of 340.
    int sx = x + 142;
    for (ZRMFC_eStateButton s : {ZRMFC_STATE_NORMAL, ZRMFC_STATE_DISABLED, ZRMFC_STATE_PUSHED, ZRMFC_STATE_FOCUSED}) {
      p.drawImage(sx, y + 6, Render(&manager, s, ZRMFC_IMAGE_SMALL));
      sx += 47;
    }
    p.setPen(QColor(240, 210, 90));
    p.drawText(QRect(x + 142, y + 52, cellW - 146, 14), Qt::AlignLeft,
               QString("%1 / %2").arg(e.small).arg(e.big));
    p.setPen(QColor(235, 235, 235));
    p.drawText(QRect(x + 142, y + 66, cellW - 146, 14), Qt::AlignLeft, QString::fromLatin1(e.names[0].c_str()));
    p.setPen(QColor(170, 200, 240));
    p.drawText(QRect(x + 142, y + 80, cellW - 146, 34), Qt::TextWordWrap, QString::fromLatin1(e.en.c_str()));
    p.setPen(QColor(190, 190, 190));
    p.drawText(QRect(x + 142, y + 112, cellW - 146, 34), Qt::TextWordWrap, QString::fromLatin1(e.fr.c_str()));
  }
  p.end();
  kxtest::Canvas::SavePng(sheet, "artpack_contact_sheet");
}

}  // namespace
