// The identifier document reader (automatic identifiers, shared image values, the
// image-button switch) and the language document reader with the common queries.
#include <widgetkit/ZRMFC_CXmlCommonQuery.h>
#include <widgetkit/ZRMFC_ConfigIDTagXML.h>
#include <widgetkit/ZRMFC_ConfigLangTagXml.h>

#include <testsupport/TempDir.h>
#include <testsupport/XmlDocs.h>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Each test loads an XML document, passes its root element to a reader's o_bSerializeFromXml or
// straight to the common queries, and compares the answers with the document. A reader returns
// false when something expected is absent, yet the entries it could read stay available. The image
// values sit behind static functions, so they outlive a reader and carry over between tests, and
// they are filled only while ZRMFC_ImageButtonSwitch::NEWBUTTON is on. Nodes belong to the
// document, so xml is declared before the reader and outlives it.
XML::DOMNode* Root(XML::CGXML& xml) { return xml.GetDocument()->getDocumentElement(); }

// Sets the image-button switch for one test and restores it.
struct ButtonMode {
  // The initializer list saves the old value before the body overwrites it. The destructor also
  // runs when an ASSERT leaves the test early, so the setting does not leak into the next test.
  explicit ButtonMode(bool on) : saved(ZRMFC_ImageButtonSwitch::NEWBUTTON) { ZRMFC_ImageButtonSwitch::NEWBUTTON = on; }
  ~ButtonMode() { ZRMFC_ImageButtonSwitch::NEWBUTTON = saved; }
  bool saved;
};

// Every identifier here differs, so a getter that mixed up state or size would return a visibly
// wrong number. The tabs have one image per state, with no big and small.
const char* const kImages =
    "<ButtonNorm><ImageBig ID='12009'/><ImageSmall ID='12017'/></ButtonNorm>"
    "<ButtonPushed><ImageBig ID='12011'/><ImageSmall ID='12019'/></ButtonPushed>"
    "<ButtonFocused><ImageBig ID='12010'/><ImageSmall ID='12018'/></ButtonFocused>"
    "<OngletNorm ID='12100'/><OngletFocused ID='12102'/><OngletPushed ID='12101'/>";

// body lands at the start of ConfigID, ahead of the groups, and buttonsAttrs becomes the attribute
// list of ButtonsID. With withButtons false the whole group is gone, images and both buttons
// included, while the groups after it stay.
std::string Doc(const std::string& buttonsAttrs, const std::string& body, bool withButtons = true) {
  std::string d = "<ConfigID>" + body;
  if (withButtons)
    d += "<ButtonsID " + buttonsAttrs + ">" + kImages +
         "<Button name='Quitter' ID='997'><ImageBig ID='12004'/><ImageSmall ID='12001'/></Button>"
         "<Button name='ACTION_ZOOM' ID='1026' actionType='mixed'><ImageBig ID='12006'/><ImageSmall ID='12005'/></Button>"
         "</ButtonsID>";
  d += "<ButtonTextID/><SliderID><Slider name='Image Slider' ID='1200'/></SliderID>"
       "<StaticTextID><StaticText name='Study_text' ID='16223'/><StaticText name='Series_text' ID='16223'/></StaticTextID>"
       "<ComboBoxID><ComboBox name='Prefenetres Prefenetres Combo' ID='1266'/></ComboBoxID>"
       "<ListIconesID><ListIcones name='liste series' ID='1424'/></ListIconesID>"
       "<ToolBarsID><ToolBar name='ToolBarViewer' ID='10001' TemplateID='1793'/></ToolBarsID></ConfigID>";
  return d;
}

const std::string kModule = "ModuleRc='artpack.dll' RepRCBig='PNG128X128' RepRCSmall='PNG42X42'";

TEST(ConfigIDTagXML, ReadsEveryGroupAndTheSharedImageValues) {
  ButtonMode mode(true);
  XML::CGXML xml;
  ASSERT_TRUE(kxtest::LoadText(xml, Doc(kModule, "")));
  ZRMFC_ConfigIDTagXML ids;
  EXPECT_TRUE(ids.o_bSerializeFromXml(Root(xml)));
  int id = 0;
  EXPECT_TRUE(ids.o_GetInfosID("Quitter", id));
  EXPECT_EQ(997, id);
  EXPECT_TRUE(ids.o_GetInfosID("liste series", id));
  EXPECT_EQ(1424, id);
  EXPECT_TRUE(ids.o_GetInfosID("ToolBarViewer", id));
  EXPECT_EQ(10001, id);
  TAG_sINFOS_CMD cmd;
  ASSERT_TRUE(ids.o_GetInfosCmd(1026, cmd));
  EXPECT_EQ("ACTION_ZOOM", cmd.name);
  EXPECT_EQ("mixed", cmd.actionType);
  // Several controls share one identifier: the command table names the last of them.
  ASSERT_TRUE(ids.o_GetInfosCmd(16223, cmd));
  EXPECT_EQ("Series_text", cmd.name);
  EXPECT_FALSE(ids.o_GetInfosCmd(4242, cmd));
  int untouched = 77;
  EXPECT_FALSE(ids.o_GetInfosID("no such control", untouched));
  EXPECT_EQ(77, untouched);
  EXPECT_NE(nullptr, ids.o_GetNode("ButtonsID", "Button", "Quitter"));
  // Nodes are found by group, tag and name together, so a button's name finds nothing among the
  // sliders.
  EXPECT_EQ(nullptr, ids.o_GetNode("SliderID", "Slider", "Quitter"));

  EXPECT_EQ("artpack.dll", ZRMFC_ConfigIDTagXML::o_GetButtonModuleRC());
  EXPECT_EQ("PNG128X128", ZRMFC_ConfigIDTagXML::o_GetRepRC(ZRMFC_IMAGE_BIG));
  EXPECT_EQ("PNG42X42", ZRMFC_ConfigIDTagXML::o_GetRepRC(ZRMFC_IMAGE_SMALL));
  EXPECT_EQ(12009, ZRMFC_ConfigIDTagXML::o_GetButtonIDNorm(ZRMFC_IMAGE_BIG));
  EXPECT_EQ(12017, ZRMFC_ConfigIDTagXML::o_GetButtonIDNorm(ZRMFC_IMAGE_SMALL));
  EXPECT_EQ(12019, ZRMFC_ConfigIDTagXML::o_GetButtonIDPushed(ZRMFC_IMAGE_SMALL));
  EXPECT_EQ(12010, ZRMFC_ConfigIDTagXML::o_GetButtonIDFocused(ZRMFC_IMAGE_BIG));
  EXPECT_EQ(12100, ZRMFC_ConfigIDTagXML::o_GetOngletIDNorm());
  EXPECT_EQ(12102, ZRMFC_ConfigIDTagXML::o_GetOngletIDFocused());
  EXPECT_EQ(12101, ZRMFC_ConfigIDTagXML::o_GetOngletIDPushed());
}

// The first read fills the shared values and its reader is gone before the second. Without it, the
// empty strings and -1 could be mere starting values; with it, they prove that a read with the
// switch off clears what an earlier one stored.
TEST(ConfigIDTagXML, WithoutImageButtonModeTheImageValuesStayReset) {
  {
    ButtonMode mode(true);
    XML::CGXML xml;
    ASSERT_TRUE(kxtest::LoadText(xml, Doc(kModule, "")));
    ZRMFC_ConfigIDTagXML ids;
    ASSERT_TRUE(ids.o_bSerializeFromXml(Root(xml)));
  }
  ButtonMode mode(false);
  XML::CGXML xml;
  ASSERT_TRUE(kxtest::LoadText(xml, Doc(kModule, "")));
  ZRMFC_ConfigIDTagXML ids;
  EXPECT_TRUE(ids.o_bSerializeFromXml(Root(xml)));
  EXPECT_EQ("", ZRMFC_ConfigIDTagXML::o_GetButtonModuleRC());
  EXPECT_EQ("", ZRMFC_ConfigIDTagXML::o_GetRepRC(ZRMFC_IMAGE_BIG));
  EXPECT_EQ(-1, ZRMFC_ConfigIDTagXML::o_GetButtonIDNorm(ZRMFC_IMAGE_SMALL));
  EXPECT_EQ(-1, ZRMFC_ConfigIDTagXML::o_GetButtonIDFocused(ZRMFC_IMAGE_BIG));
  // The tab identifiers are not reset.
  EXPECT_EQ(12100, ZRMFC_ConfigIDTagXML::o_GetOngletIDNorm());
}

TEST(ConfigIDTagXML, MissingValuesFailButKeepTheRest) {
  ButtonMode mode(true);
  struct Case {
    const char* what;
    std::string doc;
  } cases[] = {
      {"no ButtonsID", Doc(kModule, "", false)},
      {"no RepRCSmall", Doc("ModuleRc='artpack.dll' RepRCBig='PNG128X128'", "")},
      {"IdAutoRange without end", Doc(kModule, "<IdAutoRange begin='49999'/>")},
  };
  // Each document lacks one thing and must make the read return false. The slider comes after the
  // damaged spot and the toolbar is in the last group, so finding both shows that the read did not
  // stop there.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XML::CGXML xml;
    ASSERT_TRUE(kxtest::LoadText(xml, c.doc));
    ZRMFC_ConfigIDTagXML ids;
    EXPECT_FALSE(ids.o_bSerializeFromXml(Root(xml)));
    int id = 0;
    EXPECT_TRUE(ids.o_GetInfosID("Image Slider", id));
    EXPECT_EQ(1200, id);
    EXPECT_TRUE(ids.o_GetInfosID("ToolBarViewer", id));
  }
  // An item without "ID" fails and is stored with -1.
  XML::CGXML xml;
  ASSERT_TRUE(kxtest::LoadText(xml, "<ConfigID><SliderID><Slider name='s'/></SliderID></ConfigID>"));
  ZRMFC_ConfigIDTagXML ids;
  EXPECT_FALSE(ids.o_bSerializeFromXml(Root(xml)));
  int id = 0;
  // True means that the name is known, not that its identifier can be used; id starts at 0, so -1
  // was written by the call.
  EXPECT_TRUE(ids.o_GetInfosID("s", id));
  EXPECT_EQ(-1, id);
}

// ID='0' asks for the next automatic number. Buttons a and b take 49999 and 50000, the button
// named fixed keeps 13000 and uses none up, c takes 50001 and the slider, read later, 50002.
TEST(ConfigIDTagXML, AutomaticIdentifiersCountFromBeginInGroupOrder) {
  ButtonMode mode(false);
  XML::CGXML xml;
  ASSERT_TRUE(kxtest::LoadText(
      xml,
      "<ConfigID><IdAutoRange begin='49999' end='50000'/>"
      "<SliderID><Slider name='ACTION_THICKNESS' ID='0' actionType='active'/></SliderID>"
      "<ButtonsID><Button name='a' ID='0'/><Button name='b' ID='0'/><Button name='fixed' ID='13000'/>"
      "<Button name='c' ID='0'/></ButtonsID>"
      "<ButtonTextID/><StaticTextID/><ComboBoxID/><ListIconesID/><ToolBarsID/></ConfigID>"));
  ZRMFC_ConfigIDTagXML ids;
  EXPECT_TRUE(ids.o_bSerializeFromXml(Root(xml)));
  EXPECT_EQ(49999, ids.o_GetIdAutoRangeBegin());
  EXPECT_EQ(50000, ids.o_GetIdAutoRangeEnd());
  // ButtonsID is read before SliderID whatever the document order; "end" is never checked.
  const std::pair<const char*, int> expected[] = {
      {"a", 49999}, {"b", 50000}, {"c", 50001}, {"fixed", 13000}, {"ACTION_THICKNESS", 50002}};
  for (const auto& [name, want] : expected) {
    int id = 0;
    EXPECT_TRUE(ids.o_GetInfosID(name, id)) << name;
    EXPECT_EQ(want, id) << name;
  }
  TAG_sINFOS_CMD cmd;
  ASSERT_TRUE(ids.o_GetInfosCmd(50002, cmd));
  EXPECT_EQ("active", cmd.actionType);
}

// The name table keeps the first entry read, 5 from the button, so the slider's 6 cannot be had by
// name. For a shared identifier the command table does the reverse and keeps the last.
TEST(ConfigIDTagXML, FirstItemOfANameKeepsItsIdentifierButNodesStayApart) {
  ButtonMode mode(false);
  XML::CGXML xml;
  ASSERT_TRUE(kxtest::LoadText(xml,
                               "<ConfigID><ButtonsID><Button name='twin' ID='5'/></ButtonsID>"
                               "<SliderID><Slider name='twin' ID='6'/></SliderID>"
                               "<ButtonTextID/><StaticTextID/><ComboBoxID/><ListIconesID/><ToolBarsID/></ConfigID>"));
  ZRMFC_ConfigIDTagXML ids;
  EXPECT_TRUE(ids.o_bSerializeFromXml(Root(xml)));
  int id = 0;
  EXPECT_TRUE(ids.o_GetInfosID("twin", id));
  EXPECT_EQ(5, id);
  XML::DOMNode* button = ids.o_GetNode("ButtonsID", "Button", "twin");
  XML::DOMNode* slider = ids.o_GetNode("SliderID", "Slider", "twin");
  ASSERT_TRUE(button && slider);
  EXPECT_NE(button, slider);
  // A copy answers the same.
  ZRMFC_ConfigIDTagXML copy(ids);
  // The copy returns the same node pointer, so it refers to the same document, and xml must
  // outlive both objects.
  EXPECT_EQ(slider, copy.o_GetNode("SliderID", "Slider", "twin"));
}

// ---- Language texts -----------------------------------------------------------------

const char* const kLang =
    "<?xml version='1.0' encoding='UTF-8'?><ConfigLanguage>"
    "<ContainerLang><Container name='Cine'><title>Ciné</title></Container></ContainerLang>"
    "<ButtonLang><Button name='ACTION_ZOOM'><ToolTip>Zoom</ToolTip><InnerText>Z</InnerText></Button>"
    "<Button name='ACTION_ZOOM2'><ToolTip>Zoom 2</ToolTip></Button></ButtonLang>"
    "<ButtonTextLang><ButtonText name='t'><InnerText>first</InnerText></ButtonText>"
    "<ButtonText name='t'><InnerText>second</InnerText></ButtonText></ButtonTextLang>"
    "<StaticTextLang><StaticText name='Cine Texte Vitesse'><InnerText Suffix='1'> im/s</InnerText></StaticText>"
    "</StaticTextLang>"
    "<ComboBoxLang><ComboBox name='combo' FontName='Verdana' FontSize='9'><InnerText>a</InnerText>"
    "<InnerText>b €</InnerText><ToolTip FontName='Tahoma' FontSize='12'>tip</ToolTip></ComboBox></ComboBoxLang>"
    "<SliderLang/></ConfigLanguage>";

TEST(ConfigLangTagXml, IndexesEntriesAndTheLaterOfTwoWins) {
  XML::CGXML xml;
  ASSERT_TRUE(kxtest::LoadText(xml, kLang));
  ZRMFC_ConfigLangTagXml lang;
  EXPECT_TRUE(lang.o_bSerializeFromXml(Root(xml)));
  std::wstring text;
  XML::DOMNode* cine = lang.o_GetNode("ContainerLang", "Container", "Cine");
  ASSERT_TRUE(cine);
  EXPECT_TRUE(ZRMFC_CXmlCommonQuery::o_GetSubNodeValue(cine, "title", text));
  EXPECT_EQ(L"Cin\u00e9", text);
  XML::DOMNode* twin = lang.o_GetNode("ButtonTextLang", "ButtonText", "t");
  ASSERT_TRUE(twin);
  EXPECT_TRUE(ZRMFC_CXmlCommonQuery::o_GetSubNodeValue(twin, "InnerText", text));
  EXPECT_EQ(L"second", text);
  EXPECT_EQ(nullptr, lang.o_GetNode("ButtonLang", "Button", "nobody"));

  XML::DOMNode* combo = lang.o_GetNode("ComboBoxLang", "ComboBox", "combo");
  // The list starts with an item to show that the call appends and does not clear it first.
  std::list<std::wstring> items{L"kept"};
  EXPECT_TRUE(ZRMFC_CXmlCommonQuery::o_GetMultiSubNodeValue(combo, "InnerText", items));
  EXPECT_EQ((std::list<std::wstring>{L"kept", L"a", L"b \u20ac"}), items);
  // Arial and 10 stand for a caller's defaults. The tooltip's own Tahoma and 12 replace them;
  // Verdana and 9 on the enclosing ComboBox play no part.
  std::string face = "Arial";
  int size = 10;
  XML::DOMNode* tip = XML::CGXML::GetFirstNode(combo, "ToolTip");
  EXPECT_TRUE(ZRMFC_CXmlCommonQuery::o_GetLangAttributes(tip, face, size));
  EXPECT_EQ("Tahoma", face);
  EXPECT_EQ(12, size);
  std::wstring untouched = L"x";
  // The ComboBox around the tooltip has InnerText entries, but the tooltip itself has none, and on
  // failure the output keeps its value.
  EXPECT_FALSE(ZRMFC_CXmlCommonQuery::o_GetSubNodeValue(tip, "InnerText", untouched));
  EXPECT_EQ(L"x", untouched);
}

TEST(ConfigLangTagXml, AMissingGroupFailsAndTheOthersAreIndexed) {
  std::string doc = kLang;
  // 13 is the length of the empty SliderLang element. The full text with that empty group passes
  // in the test above, so a group may be empty but has to be present.
  doc.replace(doc.find("<SliderLang/>"), 13, "");
  XML::CGXML xml;
  ASSERT_TRUE(kxtest::LoadText(xml, doc));
  ZRMFC_ConfigLangTagXml lang;
  EXPECT_FALSE(lang.o_bSerializeFromXml(Root(xml)));
  EXPECT_NE(nullptr, lang.o_GetNode("ButtonLang", "Button", "ACTION_ZOOM"));
  EXPECT_NE(nullptr, lang.o_GetNode("ComboBoxLang", "ComboBox", "combo"));
  lang.o_Clean();
  EXPECT_EQ(0u, lang.o_GetCount());
}

TEST(ConfigLangTagXml, IndexesADocumentStoredInUtf16) {
  kxtest::TempDir dir;
  const std::string path = dir.File("LangEN.xml");
  {
    // The text opens with the byte order mark. The loop writes the low byte first, so the file is
    // little-endian on any machine: the arrow U+2192 becomes the bytes 92 21.
    const std::u16string text = u"\xFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<ConfigLanguage><ContainerLang/>"
                                u"<ButtonLang><Button name=\"ACTION_ZOOM\"><ToolTip>Zoom \u2192 fit</ToolTip></Button>"
                                u"</ButtonLang><ButtonTextLang/><StaticTextLang/><ComboBoxLang/><SliderLang/>"
                                u"</ConfigLanguage>\n";
    // Binary mode keeps a line feed as it is; text mode on Windows would put a single carriage
    // return byte before it and shift all later byte pairs. The inner block closes and so flushes
    // the file before Load opens it.
    std::ofstream out(path, std::ios::binary);
    for (char16_t c : text) {
      out.put(static_cast<char>(c & 0xFF));
      out.put(static_cast<char>(c >> 8));
    }
  }
  XML::CGXML xml;
  ASSERT_TRUE(xml.Load(path.c_str()));
  ZRMFC_ConfigLangTagXml lang;
  EXPECT_TRUE(lang.o_bSerializeFromXml(Root(xml)));
  std::wstring tip;
  EXPECT_TRUE(ZRMFC_CXmlCommonQuery::o_GetSubNodeValue(lang.o_GetNode("ButtonLang", "Button", "ACTION_ZOOM"), "ToolTip",
                                                       tip));
  EXPECT_EQ(L"Zoom \u2192 fit", tip);
  std::string narrow;
  XML::DOMNode* group = XML::CGXML::GetFirstNode(Root(xml), "ButtonLang");
  EXPECT_TRUE(ZRMFC_CXmlCommonQuery::GetTooltipTextFromButtonName(group, "ACTION_ZOOM", narrow));
  EXPECT_EQ("Zoom ? fit", narrow);  // the arrow has no place in the narrow code page
}

TEST(CXmlCommonQuery, ColoursImagesAndTooltips) {
  XML::CGXML xml;
  ASSERT_TRUE(kxtest::LoadText(xml,
                               "<r><c colorG='255'/><all colorR='1' colorG='2' colorB='3'/>"
                               "<ButtonsID><Button name='noid'/><Button name='first' ID='7'><ImageBig ID='12004'/>"
                               "<ImageSmall ID='12001'/></Button><Button name='second' ID='7'><ImageBig ID='1'/>"
                               "<ImageSmall ID='2'/></Button><Button name='half' ID='8'><ImageBig ID='3'/></Button>"
                               "</ButtonsID><ButtonLang><Button name='x'><InnerText>no tip</InnerText></Button>"
                               "<Button name='y'><ToolTip>Fen\u00eatre</ToolTip></Button></ButtonLang></r>"));
  XML::DOMNode* root = Root(xml);
  // The node has only colorG, and a missing component keeps what the caller passed in. A COLORREF
  // holds red in the low byte, so red 255 plus the new green 255 is 0x0000FFFF.
  COLORREF colour = 0x000000FF;
  EXPECT_TRUE(ZRMFC_CXmlCommonQuery::o_getColorFromNode(XML::CGXML::GetFirstNode(root, "c"), colour));
  EXPECT_EQ(0x0000FFFFu, colour);
  EXPECT_FALSE(ZRMFC_CXmlCommonQuery::o_getColorFromNode(nullptr, colour));
  XML::DOMNode* all = XML::CGXML::GetFirstNode(root, "all");
  colour = 0;
  EXPECT_TRUE(ZRMFC_CXmlCommonQuery::o_getColorFromNode(all, colour));
  EXPECT_EQ(RGB(1, 2, 3), colour);
  EXPECT_TRUE(ZRMFC_CXmlCommonQuery::o_setColorToNode(all, RGB(200, 100, 50)));
  colour = 0;
  ZRMFC_CXmlCommonQuery::o_getColorFromNode(all, colour);
  EXPECT_EQ(RGB(200, 100, 50), colour);

  XML::DOMNode* buttons = XML::CGXML::GetFirstNode(root, "ButtonsID");
  int small = 0, big = 0;
  std::string name;
  // Two buttons share 7 and the first one in the document wins. The button without an ID stands
  // ahead of them and is passed over without ending the search.
  EXPECT_TRUE(ZRMFC_CXmlCommonQuery::GetIDImagesFromIDButton(buttons, 7, small, big, name));
  EXPECT_EQ("first", name);
  EXPECT_EQ(12001, small);
  EXPECT_EQ(12004, big);
  // Both images are required: button 8 has only the big one. For 9 there is no button at all.
  EXPECT_FALSE(ZRMFC_CXmlCommonQuery::GetIDImagesFromIDButton(buttons, 8, small, big, name));
  EXPECT_FALSE(ZRMFC_CXmlCommonQuery::GetIDImagesFromIDButton(buttons, 9, small, big, name));

  XML::DOMNode* lang = XML::CGXML::GetFirstNode(root, "ButtonLang");
  std::string tip;
  // x exists but has only an InnerText, which does not stand in for a tooltip; z does not exist.
  EXPECT_FALSE(ZRMFC_CXmlCommonQuery::GetTooltipTextFromButtonName(lang, "x", tip));
  EXPECT_FALSE(ZRMFC_CXmlCommonQuery::GetTooltipTextFromButtonName(lang, "z", tip));
  EXPECT_TRUE(ZRMFC_CXmlCommonQuery::GetTooltipTextFromButtonName(lang, "y", tip));
  // Here the accented letter fits the narrow code page and becomes the single byte EA, where the
  // arrow earlier turned into a question mark.
  EXPECT_EQ("Fen\xEAtre", tip);
}

}  // namespace
