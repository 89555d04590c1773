// The toolbar model filled from XML: configurations, descriptions, layouts, the number
// forms and the elements that make the reader throw.
#include "PersistSupport.h"

#include <persistkit/GDeserializerXML.h>
#include <persistkit/GException.h>

#include <foundation/GPen.h>
#include <foundation/GToolbar.h>
#include <foundation/GToolbarRc.h>

#include <boost/lexical_cast.hpp>

#include <functional>
#include <memory>

using FWKS::GDeserializerXML;
using XML::CGXML;

namespace {

// A loaded document whose root element describes the object under test.
struct Doc {
  // Parses the bytes with an explicit length. Without a document root stays null, so tests that
  // want a clear failure for malformed XML assert ok before they fill anything.
  explicit Doc(const std::string& text) {
    ok = xml.Load(static_cast<const void*>(text.data()), static_cast<unsigned int>(text.size()));
    root = xml.GetDocument() ? xml.GetDocument()->getDocumentElement() : nullptr;
  }
  // The object pulls its own fields from a reader placed on root. Exceptions pass straight
  // through, and the object then keeps what it had read so far, which several tests check.
  template <class T>
  void Fill(T& object) const {
    // A new reader for each call starts at root again, so one Doc can fill several objects.
    GDeserializerXML reader(root);
    object.Deserialize(reader);
  }
  // root points into the document held by xml, so it is only good while this Doc lives.
  CGXML xml;
  bool ok = false;
  XML::DOMNode* root = nullptr;
};

// Runs fill and answers the text of the GException it throws ("" when none).
template <class F>
std::string ThrownText(F fill) {
  // GException is thrown as a pointer, so only the pointer form is caught here. Other types, such
  // as boost::bad_lexical_cast, pass through to the caller.
  try {
    fill();
  } catch (FWKS::GException* e) {
    // Takes over the thrown object. The returned string is copied from what() before owned deletes
    // the exception at the end of the block.
    std::unique_ptr<FWKS::GException> owned(e);
    return e->what();
  }
  return "";
}

// Reads the process-wide image settings, which only derived classes may see.
struct ImageSettings : FWK::GToolbarConfigRc {
  static std::string Module() { return m_ButtonModuleRc; }
  // In the indexed settings 0 is the small image and 1 the big one: RepRCSmall is read back as
  // Rep(0) and RepRCBig as Rep(1).
  static std::string Rep(int i) { return m_repRc[i]; }
  static int Norm(int i) { return m_ButtonIDNorm[i]; }
  static int Focused(int i) { return m_ButtonIDFocused[i]; }
  static int Pushed(int i) { return m_ButtonIDPushed[i]; }
  static int OngletNorm() { return m_OngletIDNorm; }
  static int OngletFocused() { return m_OngletIDFocused; }
  static int OngletPushed() { return m_OngletIDPushed; }
};

// Makes DeserializeImageRc callable from a test and inherits the reader's constructors; no
// behaviour is added.
struct ImageReader : GDeserializerXML {
  using GDeserializerXML::DeserializeImageRc;
  using GDeserializerXML::GDeserializerXML;
};

}  // namespace

// One document holds many kinds of description, and the test looks them up in two ways: by name
// with o_GetControlRc, and by numeric id with o_GetInfosCmd. The two can disagree, because a
// description whose action type is empty or absent is found by name but has no command info.
TEST(ToolbarConfig, DescriptionsAndCommandInfos) {
  Doc doc(
      "<ToolbarConfig>"
      "<IdAutoRange min=\"40000\" max=\"40999\"/>"
      "<ButtonRc name=\"Zoom\" ID=\"100\" actionType=\"active\"><Text>first</Text></ButtonRc>"
      "<ButtonRc name=\"Zoom\" ID=\"1025\" actionType=\"global\"><Text>second</Text></ButtonRc>"
      "<ButtonRc name=\"Quiet\" ID=\"1026\" actionType=\"\"/>"
      "<StaticTextRc name=\"Label\" ID=\"1027\"/>"
      "<SliderRc name=\"Slide\" ID=\"0x10\" actionType=\"mixed\"/>"
      "<ContainerRc name=\"Box\" ID=\"010\"/>"
      "<ToolBarRc name=\"Bar\" TemplateID=\"2326\"/>"
      "<BitmapButtonRc name=\"Pan\" ID=\"1030\"><ImageSmall ID=\"11\"/><ImageBig ID=\"12\"/></BitmapButtonRc>"
      "<Font><FaceName>Verdana</FaceName><Size>10</Size><Style>BOLD</Style><Style>ITALIC</Style></Font>"
      "</ToolbarConfig>");
  ASSERT_TRUE(doc.ok);
  FWK::GToolbarConfigRc config;
  doc.Fill(config);
  EXPECT_EQ(config.GetIdAutoRangeMin(), 40000);
  EXPECT_EQ(config.GetIdAutoRangeMax(), 40999);

  // Both ButtonRc elements are named "Zoom". The later one takes the name, so the lookup gives the
  // text "second" and the id 1025, not 100.
  auto zoom = std::dynamic_pointer_cast<FWK::GButtonRc>(config.o_GetControlRc("Zoom"));
  ASSERT_TRUE(zoom);
  EXPECT_EQ(zoom->GetText(), "second");
  EXPECT_EQ(zoom->GetID(), 1025u);
  // The preset words show whether a lookup wrote to infos: a successful one replaces both, a
  // failed one must leave them alone.
  FWK::TAG_sINFOS_CMD infos{"kept", "kept"};
  ASSERT_TRUE(config.o_GetInfosCmd(1025, infos));
  EXPECT_EQ(infos.name, "Zoom");
  EXPECT_EQ(infos.actionType, "global");
  EXPECT_TRUE(config.o_GetInfosCmd(100, infos));  // the first description's info stays under its id
  // The lookups above have overwritten infos, so it is preset again before the two that must fail.
  infos = {"kept", "kept"};
  EXPECT_FALSE(config.o_GetInfosCmd(1026, infos));  // empty action type
  EXPECT_FALSE(config.o_GetInfosCmd(1027, infos));  // absent action type
  EXPECT_EQ(infos.name, "kept");
  EXPECT_TRUE(config.o_GetControlRc("Quiet"));
  EXPECT_TRUE(config.o_GetControlRc("Label")->IsKindOf("GStaticTextRc"));

  // Unsigned attributes: hexadecimal after 0x, octal after a leading 0.
  EXPECT_EQ(config.o_GetControlRc("Slide")->GetID(), 16u);
  // The info is stored under the converted number: "0x10" is 1 * 16 + 0 = 16.
  EXPECT_TRUE(config.o_GetInfosCmd(16, infos));
  EXPECT_EQ(infos.actionType, "mixed");
  // The leading 0 makes "010" octal, 1 * 8 + 0 = 8. Read as decimal it would be 10.
  EXPECT_EQ(config.o_GetControlRc("Box")->GetID(), 8u);
  EXPECT_TRUE(config.o_GetControlRc("Box")->IsKindOf("GContainerRc"));

  auto bar = std::dynamic_pointer_cast<FWK::GToolbarRc>(config.o_GetControlRc("Bar"));
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->GetTemplateID(), 2326);
  auto pan = std::dynamic_pointer_cast<FWK::GBitmapButtonRc>(config.o_GetControlRc("Pan"));
  ASSERT_TRUE(pan);
  EXPECT_EQ(pan->GetIDImgSmall(), 11);
  EXPECT_EQ(pan->GetIDImgBig(), 12);

  ASSERT_TRUE(config.GetFont());
  EXPECT_STREQ(config.GetFont()->GetFaceName(), "Verdana");
  // Each Style element adds its flag to one mask, so BOLD and ITALIC together give 6, the bits 2
  // and 4.
  EXPECT_EQ(config.GetFont()->GetStyle(), 6u);
  EXPECT_EQ(config.GetFont()->GetColor(), 0u);  // a missing Color reads as 0
}

// The combo's item list starts with its own Text and goes on with those below Items, in document
// order. An empty Text adds no item, so the four Text elements here give three items.
TEST(ToolbarConfig, ComboBoxDescriptionHasItsItems) {
  Doc doc(
      "<ToolbarConfig><ComboBoxRc name=\"Layouts\" ID=\"2000\" actionType=\"active\">"
      "<Text>1x1</Text><Items><Text>2x2</Text><Text></Text><Text>3x3</Text></Items>"
      "</ComboBoxRc></ToolbarConfig>");
  FWK::GToolbarConfigRc config;
  doc.Fill(config);
  auto combo = std::dynamic_pointer_cast<FWK::GComboBoxRc>(config.o_GetControlRc("Layouts"));
  ASSERT_TRUE(combo);
  EXPECT_EQ(combo->GetID(), 2000u);
  EXPECT_EQ(combo->GetActionType(), "active");
  EXPECT_EQ(combo->GetText(), "1x1");
  EXPECT_EQ(combo->GetItemsText(), (std::vector<std::string>{"1x1", "2x2", "3x3"}));
}

// Three buttons cover a tooltip with text, an empty tooltip and none at all. An empty Tooltip
// element still creates a tooltip object, with an empty text, while a missing one leaves the
// pointer null.
TEST(ToolbarConfig, TooltipsAndLabels) {
  Doc doc(
      "<ToolbarConfig>"
      "<ButtonRc name=\"A\"><Tooltip><Text>Tip A</Text></Tooltip><Text>Label A</Text></ButtonRc>"
      "<ButtonRc name=\"B\"><Tooltip/></ButtonRc>"
      "<ButtonRc name=\"C\"><Text>Label C</Text></ButtonRc>"
      "</ToolbarConfig>");
  FWK::GToolbarConfigRc config;
  doc.Fill(config);
  auto a = std::dynamic_pointer_cast<FWK::GWidgetBaseRc>(config.o_GetControlRc("A"));
  auto b = std::dynamic_pointer_cast<FWK::GWidgetBaseRc>(config.o_GetControlRc("B"));
  auto c = std::dynamic_pointer_cast<FWK::GWidgetBaseRc>(config.o_GetControlRc("C"));
  ASSERT_TRUE(a && b && c);
  ASSERT_TRUE(a->GetTooltip());
  EXPECT_EQ(a->GetTooltip()->GetText(), "Tip A");
  EXPECT_EQ(a->GetText(), "Tip A");  // the first Text below is the tooltip's
  ASSERT_TRUE(b->GetTooltip());
  EXPECT_EQ(b->GetTooltip()->GetText(), "");
  EXPECT_FALSE(c->GetTooltip());
  EXPECT_EQ(c->GetText(), "Label C");
}

// The values go to static members, so they are read back through ImageSettings and not through
// config. They outlive config and stay set for whatever runs later in the same process.
TEST(ToolbarConfig, ImageSettingsAreProcessWide) {
  Doc doc(
      "<ToolbarConfig><BitmapButtonStaticRc ModuleRc=\"artpack\" RepRCSmall=\"PNG42X42\" RepRCBig=\"PNG128X128\">"
      "<BackGroundNorm><ImageSmall ID=\"1\"/><ImageBig ID=\"2\"/></BackGroundNorm>"
      "<BackGroundFocused><ImageSmall ID=\"3\"/><ImageBig ID=\"4\"/></BackGroundFocused>"
      "<BackGroundPushed><ImageBig ID=\"6\"/></BackGroundPushed>"
      "<OngletNorm ID=\"7\"/><OngletFocused ID=\"8\"/><OngletPushed ID=\"9\"/>"
      "</BitmapButtonStaticRc></ToolbarConfig>");
  FWK::GToolbarConfigRc config;
  doc.Fill(config);
  EXPECT_EQ(ImageSettings::Module(), "artpack");
  EXPECT_EQ(ImageSettings::Rep(0), "PNG42X42");
  EXPECT_EQ(ImageSettings::Rep(1), "PNG128X128");
  EXPECT_EQ(ImageSettings::Norm(0), 1);
  EXPECT_EQ(ImageSettings::Norm(1), 2);
  EXPECT_EQ(ImageSettings::Focused(0), 3);
  EXPECT_EQ(ImageSettings::Focused(1), 4);
  EXPECT_EQ(ImageSettings::Pushed(0), 0);  // missing element
  EXPECT_EQ(ImageSettings::Pushed(1), 6);
  EXPECT_EQ(ImageSettings::OngletNorm(), 7);
  EXPECT_EQ(ImageSettings::OngletFocused(), 8);
  EXPECT_EQ(ImageSettings::OngletPushed(), 9);
}

// Children are read in document order and nothing is rolled back. ContainerWidgetRc stops the
// reading, so "Before" is already stored and "After" is never reached.
TEST(ToolbarConfig, UnknownChildThrowsAndKeepsWhatWasRead) {
  Doc doc(
      "<ToolbarConfig><ButtonRc name=\"Before\"/><ContainerWidgetRc name=\"W\"/><ButtonRc name=\"After\"/>"
      "</ToolbarConfig>");
  FWK::GToolbarConfigRc config;
  EXPECT_EQ(ThrownText([&] { doc.Fill(config); }), "Not implemented");
  EXPECT_TRUE(config.o_GetControlRc("Before"));
  EXPECT_FALSE(config.o_GetControlRc("W"));
  EXPECT_FALSE(config.o_GetControlRc("After"));
}

TEST(ImageRc, ReadsFirstImagesBelowAndKeepsMissingOnes) {
  Doc doc("<B><x><ImageSmall ID=\"5\"/></x><ImageSmall ID=\"6\"/></B>");
  // -1 occurs nowhere in the document, so finding it afterwards proves that the variable was not
  // written.
  int small = -1, big = -1;
  // The search goes through all levels below the element in document order: the nested ImageSmall
  // 5 comes before the direct child 6 and wins. The cast to an element is valid because root comes
  // from getDocumentElement().
  ImageReader::DeserializeImageRc(static_cast<const xercesc::DOMElement*>(doc.root), small, big);
  EXPECT_EQ(small, 5);
  EXPECT_EQ(big, -1);
}

// ---- Run-time layout --------------------------------------------------------------------

namespace {
// A layout with every level nested: toolbar, section, criterion and position, container, widgets.
// Some parts are odd on purpose: a hexadecimal width, a tag element that is no number, widgets
// with few attributes and a second Container below the same position. ReadsTheWholeTree depends on
// the order and count of the elements, so a change here needs its expectations changed too.
const char* kToolbar =
    "<ToolBar name=\"ToolBarViewer\" height=\"104\" width=\"0x400\" posDocking=\"bottom\" typePos=\"replication\">"
    "<EnableButtonNormalBlackAndWhite>1</EnableButtonNormalBlackAndWhite>"
    "<ButtonNormalAlpha>0.8</ButtonNormalAlpha>"
    "<ContainerSection name=\"Main\" DefaultSection=\"CT\">"
    "<Criterion><TagDicom group=\"0008\" element=\"0060\">XA</TagDicom><TagDicom element=\"zz\">x</TagDicom></Criterion>"
    "<ContainerPos posXRelativPercent=\"10\" posYRelativPercent=\"20\" widthPercent=\"30\" heightPercent=\"40\">"
    "<Container name=\"Grid\" NbRows=\"2\" NbColumns=\"3\" borderSize=\"1\" marge=\"4\" ModePosControls=\"Center\">"
    "<BitmapButton name=\"Zoom\" Row=\"-1\" Column=\"2\" ColSpan=\"1\" RowSpan=\"1\">"
    "<SectionControl group=\"g\" section=\"s\" subsection=\"ss\"/></BitmapButton>"
    "<Button name=\"Plain\"/>"
    "<ComboBox name=\"Combo\" Row=\"1\"/>"
    "<StaticText name=\"Static\"/>"
    "<Slider name=\"Slide\" RangeMin=\"-5\" RangeMax=\"100\" TicFreq=\"10\" LineSize=\"1\" PageSize=\"20\"/>"
    "<ContainerWidget name=\"Inner\" NbRows=\"1\"><Button name=\"Nested\"/></ContainerWidget>"
    "</Container>"
    "<Container name=\"Ignored\"/>"
    "</ContainerPos>"
    "<ContainerSection name=\"CT\"/>"
    "</ContainerSection>"
    "</ToolBar>";
}  // namespace

// Walks down the tree filled from kToolbar. Sizes and pointers that later lines index or follow
// are checked with ASSERT, so a missing level ends the test instead of reading past a list.
TEST(ToolbarLayout, ReadsTheWholeTree) {
  Doc doc(kToolbar);
  ASSERT_TRUE(doc.ok);
  FWK::GToolbar toolbar;
  doc.Fill(toolbar);
  EXPECT_EQ(toolbar.GetName(), "ToolBarViewer");
  EXPECT_EQ(toolbar.GetHeight(), 104u);
  // "0x400" is 4 * 256 = 1024, while the plain "104" of the height is decimal.
  EXPECT_EQ(toolbar.GetWidth(), 1024u);
  // The document has no marge on the toolbar, and an absent one reads as 0.
  EXPECT_EQ(toolbar.GetMarge(), 0u);
  EXPECT_EQ(toolbar.GetStyleDockable(), FWK::DOCK_BOTTOM);
  EXPECT_EQ(toolbar.GetStyleToolbar(), FWK::TOOLBAR_REPLICATION);
  EXPECT_TRUE(toolbar.IsButtonNormalBlackAndWhite());
  EXPECT_FLOAT_EQ(toolbar.GetButtonNormalAlpha(), 0.8f);

  ASSERT_EQ(toolbar.GetContainerSection().size(), 1u);
  const auto& section = toolbar.GetContainerSection()[0];
  EXPECT_EQ(section->GetName(), "Main");
  EXPECT_EQ(section->GetSectionDefault(), "CT");
  // A section may hold further sections. "CT" lands in the list of "Main", not in the toolbar's,
  // which is why the toolbar has just one.
  ASSERT_EQ(section->GetContainersSection().size(), 1u);
  EXPECT_EQ(section->GetContainersSection()[0]->GetName(), "CT");

  ASSERT_TRUE(section->GetCriterion());
  const auto& tags = section->GetCriterion()->GetTagDICOM();
  // The second tag has no group and its element "zz" is no number, yet it is still added with its
  // value.
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0]->GetGroup(), 0x0008);
  // Tag numbers are hexadecimal even without a 0x prefix: "0060" is 0x60 = 96, where the octal
  // rule of the unsigned attributes would give 48.
  EXPECT_EQ(tags[0]->GetElement(), 0x0060);
  EXPECT_EQ(tags[0]->GetValue(), "XA");
  EXPECT_EQ(tags[1]->GetValue(), "x");

  ASSERT_EQ(section->GetContainerPos().size(), 1u);
  const auto& pos = section->GetContainerPos()[0];
  EXPECT_EQ(pos->GetPosXRelativPercent(), 10);
  EXPECT_EQ(pos->GetPosYRelativPercent(), 20);
  EXPECT_EQ(pos->GetWidthPercent(), 30);
  EXPECT_EQ(pos->GetHeightPercent(), 40);
  ASSERT_EQ(pos->GetContainers().size(), 1u);  // only the first child is read
  const auto& container = pos->GetContainers()[0];
  EXPECT_EQ(container->GetName(), "Grid");
  const auto& data = container->GetData();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->GetNbRows(), 2u);
  EXPECT_EQ(data->GetNbColumns(), 3u);
  EXPECT_EQ(data->GetBorderSize(), 1u);
  EXPECT_EQ(data->GetMarge(), 4u);
  EXPECT_EQ(data->GetWidgetAlign(), FWK::ALIGN_CENTER);

  const auto& widgets = data->GetWidgetsBase();
  // Widgets keep document order. The button "Nested" is not among the six, because it belongs to
  // the data of the inner ContainerWidget.
  ASSERT_EQ(widgets.size(), 6u);
  // The names run parallel to the widgets; the size check above keeps the loop inside this array,
  // so both must grow together.
  const char* classes[] = {"GBitmapButton", "GButton", "GComboBox", "GStaticText", "GSlider", "GContainerWidget"};
  for (size_t i = 0; i < widgets.size(); ++i) EXPECT_STREQ(widgets[i]->GClassName(), classes[i]);

  // The cast also works for a GBitmapButton, which is a GButton, so position and section control
  // are read through the base type.
  auto zoom = std::dynamic_pointer_cast<FWK::GButton>(widgets[0]);
  EXPECT_EQ(zoom->GetName(), "Zoom");
  // Rows are signed, and -1 comes through unchanged.
  EXPECT_EQ(zoom->GetPos().row, -1);
  EXPECT_EQ(zoom->GetPos().column, 2);
  EXPECT_EQ(zoom->GetPos().colSpan, 1);
  EXPECT_EQ(zoom->GetPos().rowSpan, 1);
  ASSERT_TRUE(zoom->GetSectionCtrl());
  EXPECT_EQ(zoom->GetSectionCtrl()->group, "g");
  EXPECT_EQ(zoom->GetSectionCtrl()->section, "s");
  EXPECT_EQ(zoom->GetSectionCtrl()->subsection, "ss");
  // Without a SectionControl child the pointer stays null.
  EXPECT_FALSE(std::dynamic_pointer_cast<FWK::GButton>(widgets[1])->GetSectionCtrl());

  auto slider = std::dynamic_pointer_cast<FWK::GSlider>(widgets[4]);
  EXPECT_EQ(slider->GetRangeMin(), -5);
  EXPECT_EQ(slider->GetRangeMax(), 100);
  EXPECT_EQ(slider->GetTicFreq(), 10);
  EXPECT_EQ(slider->GetLineSize(), 1);
  EXPECT_EQ(slider->GetPageSize(), 20);

  // A ContainerWidget has its own container data, with its own grid numbers and widget list, so
  // containers can nest.
  auto inner = std::dynamic_pointer_cast<FWK::GContainerWidget>(widgets[5]);
  ASSERT_TRUE(inner->GetData());
  EXPECT_EQ(inner->GetData()->GetNbRows(), 1u);
  EXPECT_EQ(inner->GetData()->GetNbColumns(), 0u);  // absent
  ASSERT_EQ(inner->GetData()->GetWidgetsBase().size(), 1u);
  EXPECT_EQ(inner->GetData()->GetWidgetsBase()[0]->GetName(), "Nested");
}

// Absent attributes do not all behave alike: a missing Row or Column keeps the value the button
// had, but a missing RowSpan is set to 0.
TEST(ToolbarLayout, AbsentRowAndColumnAreLeftAsTheyWere) {
  Doc doc("<Button name=\"b\" ColSpan=\"2\"/>");
  FWK::GButton button;
  // Presets that are neither 0 nor in the document tell a kept value from one that was reset.
  button.SetPos(FWK::sPosContainerCtrl{5, 6, 7, 8});
  doc.Fill(button);
  EXPECT_EQ(button.GetPos().row, 5);
  EXPECT_EQ(button.GetPos().column, 6);
  EXPECT_EQ(button.GetPos().colSpan, 2);
  EXPECT_EQ(button.GetPos().rowSpan, 0);
}

// The words are matched exactly, including case: "Bottom" is not "bottom", and "centre" is not
// "Center". An unknown or absent word leaves the earlier setting, so each preset differs from what
// the intended word would give.
TEST(ToolbarLayout, UnknownWordsLeaveDockingTypeAndAlignment) {
  Doc doc("<ToolBar posDocking=\"Bottom\"/>");
  FWK::GToolbar toolbar;
  toolbar.SetStyleDockable(FWK::DOCK_TOP);
  toolbar.SetStyleToolbar(FWK::TOOLBAR_ETENDUE);
  doc.Fill(toolbar);
  EXPECT_EQ(toolbar.GetStyleDockable(), FWK::DOCK_TOP);
  EXPECT_EQ(toolbar.GetStyleToolbar(), FWK::TOOLBAR_ETENDUE);

  Doc container("<Container ModePosControls=\"centre\"/>");
  FWK::GContainerData data;
  data.SetWidgetAlign(FWK::ALIGN_RIGHT);
  container.Fill(data);
  EXPECT_EQ(data.GetWidgetAlign(), FWK::ALIGN_RIGHT);
}

// A group that is no number and an absent element both keep the old numbers, while the text is
// still read as the value.
TEST(ToolbarLayout, TagWithoutNumbersKeepsItsFields) {
  Doc doc("<TagDicom group=\"zz\">v</TagDicom>");
  FWK::GTagDicom tag;
  tag.SetGroup(0x1234);
  tag.SetElement(0x5678);
  doc.Fill(tag);
  EXPECT_EQ(tag.GetGroup(), 0x1234);
  EXPECT_EQ(tag.GetElement(), 0x5678);
  EXPECT_EQ(tag.GetValue(), "v");
  // Fills the same tag again. 0x12345 loses its top digit, leaving 0x2345, and the blank before
  // "7fe0" is skipped. The 0x prefix is accepted but not needed.
  Doc wide("<TagDicom group=\"0x12345\" element=\" 7fe0\"/>");
  wide.Fill(tag);
  EXPECT_EQ(tag.GetGroup(), 0x2345);  // kept in 16 bits
  EXPECT_EQ(tag.GetElement(), 0x7fe0);
}

// Every element the reader does not know throws "Not implemented".
TEST(ToolbarLayout, UnknownElementsThrow) {
  // Each case fills a fresh object of the type that reads the unknown child, and what names the
  // case in a failure message. In the position case a valid Container follows the wrong first
  // child: the reader must throw, not search on for it.
  struct Case {
    const char* what;
    const char* text;
    std::function<void(const Doc&)> fill;
  } cases[] = {
      {"toolbar child", "<ToolBar><Rect/></ToolBar>", [](const Doc& d) { FWK::GToolbar t; d.Fill(t); }},
      {"section child", "<S><Button/></S>", [](const Doc& d) { FWK::GContainerSection s; d.Fill(s); }},
      {"criterion child", "<C><Tag/></C>", [](const Doc& d) { FWK::GCriterion c; d.Fill(c); }},
      {"container widget", "<C><Combo/></C>", [](const Doc& d) { FWK::GContainer c; d.Fill(c); }},
      {"first child of a position", "<P><ContainerSection/><Container/></P>",
       [](const Doc& d) { FWK::GContainerPos p; d.Fill(p); }},
  };
  for (const auto& c : cases) {
    Doc doc(c.text);
    // Makes sure the text parsed, so that the exception below can only come from reading the
    // elements.
    ASSERT_TRUE(doc.ok) << c.what;
    EXPECT_EQ(ThrownText([&] { c.fill(doc); }), "Not implemented") << c.what;
  }
}

// The height attribute and section "one" come before the unknown Rect and stay; section "two"
// comes after it and is never read.
TEST(ToolbarLayout, SectionReadBeforeAnUnknownElementStays) {
  Doc doc("<ToolBar height=\"9\"><ContainerSection name=\"one\"/><Rect/><ContainerSection name=\"two\"/></ToolBar>");
  FWK::GToolbar toolbar;
  EXPECT_EQ(ThrownText([&] { doc.Fill(toolbar); }), "Not implemented");
  EXPECT_EQ(toolbar.GetHeight(), 9u);
  ASSERT_EQ(toolbar.GetContainerSection().size(), 1u);
  EXPECT_EQ(toolbar.GetContainerSection()[0]->GetName(), "one");
}

// Only "0" and "1" are accepted as a boolean, and a number may have no blank, comma or empty text.
// A sign and an exponent are fine: "-1.5e-1" reads without an error. Failures here are
// boost::bad_lexical_cast, caught by reference, so ThrownText cannot be used.
TEST(ToolbarLayout, BooleanAndFloatTextsMustBeExact) {
  struct Case {
    const char* child;
    bool throws;
  } cases[] = {
      {"<EnableButtonNormalBlackAndWhite>0</EnableButtonNormalBlackAndWhite>", false},
      {"<EnableButtonNormalBlackAndWhite>true</EnableButtonNormalBlackAndWhite>", true},
      {"<EnableButtonNormalBlackAndWhite> 1</EnableButtonNormalBlackAndWhite>", true},
      {"<EnableButtonNormalBlackAndWhite>2</EnableButtonNormalBlackAndWhite>", true},
      {"<ButtonNormalAlpha>-1.5e-1</ButtonNormalAlpha>", false},
      {"<ButtonNormalAlpha> 0.8</ButtonNormalAlpha>", true},
      {"<ButtonNormalAlpha>0,8</ButtonNormalAlpha>", true},
      {"<ButtonNormalAlpha></ButtonNormalAlpha>", true},
  };
  for (const auto& c : cases) {
    Doc doc(std::string("<ToolBar height=\"3\">") + c.child + "</ToolBar>");
    FWK::GToolbar toolbar;
    toolbar.EnableButtonNormalBlackAndWhite(true);
    toolbar.SetButtonNormalAlpha(0.25f);
    if (c.throws) {
      try {
        doc.Fill(toolbar);
        // Reached only when Fill returns although the text should have been refused.
        ADD_FAILURE() << c.child;
      } catch (const boost::bad_lexical_cast& e) {
        EXPECT_STREQ(e.what(), "bad lexical cast: source type value could not be interpreted as target");
      }
      EXPECT_EQ(toolbar.GetHeight(), 3u) << c.child;  // read before the failing text
    } else {
      EXPECT_NO_THROW(doc.Fill(toolbar)) << c.child;
    }
  }
  // The loop checks only whether reading throws; this part checks the values. The preset true must
  // turn false through the "0", and the alpha, which has no element, must keep its preset.
  Doc doc("<ToolBar><EnableButtonNormalBlackAndWhite>0</EnableButtonNormalBlackAndWhite></ToolBar>");
  FWK::GToolbar toolbar;
  toolbar.EnableButtonNormalBlackAndWhite(true);
  toolbar.SetButtonNormalAlpha(0.25f);
  doc.Fill(toolbar);
  EXPECT_FALSE(toolbar.IsButtonNormalBlackAndWhite());
  EXPECT_FLOAT_EQ(toolbar.GetButtonNormalAlpha(), 0.25f);  // untouched
}

// b comes from the copy constructor, while c already holds "other" and has it replaced by
// assignment.
TEST(GException, CopiesItsMessage) {
  FWKS::GException a("first");
  FWKS::GException b(a);
  FWKS::GException c(std::string("other"));
  c = a;
  EXPECT_STREQ(b.what(), "first");
  EXPECT_STREQ(c.what(), "first");
}

TEST(BrushReader, ReadsTheBrushForm) {
  Doc doc("<GBrush><Color>00112233</Color><Style>HATCHBDIAGONAL</Style></GBrush>");
  FWK::GBrush brush;
  // The reader stands on the GBrush element itself, not on its parent. The colour is hexadecimal
  // without a prefix, so "00112233" gives 0x112233.
  GDeserializerXML(doc.root).Deserialize(&brush);
  EXPECT_EQ(brush.GetColor(), 0x112233u);
  EXPECT_EQ(brush.GetStyle(), FWK::GBrush::HATCHBDIAGONAL);
  FWK::GPen pen;
  Doc penDoc("<GPen><Size>5</Size><Style>DASHDOT</Style></GPen>");
  GDeserializerXML(penDoc.root).Deserialize(&pen);
  EXPECT_EQ(pen.GetSize(), 5u);
  EXPECT_EQ(pen.GetStyle(), FWK::GPen::DASHDOT);
}
