// Reading and writing colour groups, and the colour text.
#include "PersistSupport.h"

#include <persistkit/AppColorXMLSerializer.h>

#include <foundation/GColor.h>

#include <cstring>

using FWKS::AppColorXMLSerializer;
using XML::CGXML;
using kxtest::TempDir;

namespace {

// The name DD appears twice, so a test can tell the last group from the first. The second DD group
// collects the odd cases: upper-case digits, a 0x prefix, leading blanks, text that is no number,
// and entries without name, Config or label. The label of cFixed is UTF-8.
const char* kFile =
    "<root><Colors>"
    "<ColorsGroup name=\"DD\">"
    "<AppColor name=\"cOld\" Color=\"00000001\"><i18n>old</i18n></AppColor>"
    "</ColorsGroup>"
    "<ColorsGroup name=\"Vol\">"
    "<AppColor name=\"cAxial\" Color=\"000000ff\"><i18n><![CDATA[Axial]]></i18n></AppColor>"
    "</ColorsGroup>"
    "<ColorsGroup name=\"DD\">"
    "<AppColor name=\"cOverlayDICOM\" Color=\"00ff8040\"><i18n><![CDATA[DICOM Overlays]]></i18n></AppColor>"
    "<AppColor name=\"cFixed\" Config=\"0\" Color=\"00FF8000\"><i18n>Fix\xC3\xA9</i18n></AppColor>"
    "<AppColor Color=\"0x00ff8000\"/>"
    "<AppColor name=\"cBlank\" Config=\"false\" Color=\"  00ff8000\"><i18n/></AppColor>"
    "<AppColor name=\"cBad\" Color=\"zz\"><i18n/></AppColor>"
    "</ColorsGroup>"
    "</Colors></root>";

class ColorGroups : public ::testing::Test {
 protected:
  void SetUp() override {
    // The cast selects the overload that parses memory; the overload that takes a plain const
    // char* opens a file of that name.
    ASSERT_TRUE(m_xml.Load(static_cast<const void*>(kFile), std::strlen(kFile)))
        << m_xml.GetErrors()->GetFirstErrorString();
    m_colorsNode = CGXML::GetFirstNode(m_xml.GetRootNode("root"), "Colors");
    // A failed ASSERT in SetUp keeps the test body from running with a null node.
    ASSERT_NE(m_colorsNode, nullptr);
  }
  CGXML m_xml;
  XML::DOMNode* m_colorsNode = nullptr;
};

// The label is given in the local code page, as the list holds it, not in the UTF-8 of the file.
FWK::GColor Color(const char* name, COLORREF value, bool configurable, const char* label) {
  FWK::GColor c;
  c.m_name = name;
  c.m_value = value;
  c.m_configurable = configurable;
  c.m_label = label;
  return c;
}

}  // namespace

TEST_F(ColorGroups, ReadsTheLastGroupOfTheName) {
  // One entry is there beforehand to show that reading appends: 1 + 5 = 6.
  std::vector<FWK::GColor> list{Color("cKept", 1, true, "")};
  AppColorXMLSerializer(list).DeSerializeGroupe(m_colorsNode, "DD");
  ASSERT_EQ(list.size(), 6u);  // appended, not replaced
  // What the odd entries become: Config "0" and "false" both give false and an absent one true; an
  // absent name or label is empty; the colour "zz" is 0. The two UTF-8 bytes C3 A9 arrive as the
  // single byte E9.
  struct Expect {
    const char* name;
    COLORREF value;
    bool configurable;
    const char* label;
  } expected[] = {{"cKept", 1, true, ""},
                  {"cOverlayDICOM", 0xff8040, true, "DICOM Overlays"},
                  {"cFixed", 0xff8000, false, "Fix\xE9"},
                  {"", 0xff8000, true, ""},
                  {"cBlank", 0xff8000, false, ""},
                  {"cBad", 0, true, ""}};
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].m_name, expected[i].name) << i;
    EXPECT_EQ(list[i].m_value, expected[i].value) << i;
    EXPECT_EQ(list[i].m_configurable, expected[i].configurable) << i;
    EXPECT_EQ(list[i].m_label, expected[i].label) << i;
  }
}

TEST_F(ColorGroups, AbsentGroupAppendsNothing) {
  std::vector<FWK::GColor> list;
  AppColorXMLSerializer(list).DeSerializeGroupe(m_colorsNode, "Cardio");
  // Group names are case-sensitive, so "dd" does not find DD.
  AppColorXMLSerializer(list).DeSerializeGroupe(m_colorsNode, "dd");
  // A null node is accepted and treated like an absent group.
  AppColorXMLSerializer(list).DeSerializeGroupe(nullptr, "DD");
  EXPECT_TRUE(list.empty());
}

// A colour name longer than any fixed buffer is read whole.
TEST_F(ColorGroups, LongColourNameIsReadWhole) {
  std::string longName(1000, 'c');
  std::string text = "<root><Colors><ColorsGroup name=\"DD\"><AppColor name=\"" + longName +
                     "\" Color=\"00000002\"><i18n/></AppColor></ColorsGroup></Colors></root>";
  CGXML xml;
  ASSERT_TRUE(xml.Load(static_cast<const void*>(text.data()), static_cast<unsigned int>(text.size())));
  std::vector<FWK::GColor> list;
  // The search starts at the root here and still finds the group one level further down.
  AppColorXMLSerializer(list).DeSerializeGroupe(xml.GetRootNode("root"), "DD");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].m_name, longName);
  EXPECT_EQ(list[0].m_value, 2u);
}

TEST_F(ColorGroups, WritingReplacesTheGroupAndPutsItLast) {
  // The second label holds E9 and A4 in the local code page. They must be saved as C3 A9 and E2 82
  // AC, the UTF-8 forms of the accented e and the euro sign.
  std::vector<FWK::GColor> list{Color("cFixed", 0x00ff8000, false, ""), Color("cFree", 0x0000ff, true, "\xE9t\xE9 \xA4")};
  AppColorXMLSerializer serializer(list);
  serializer.SerializeGroupe(&m_xml, m_colorsNode, "DD");
  TempDir dir;
  std::string path = dir.File("out.xml");
  // Given a node, Save writes just that subtree, so the text starts at Colors without the root.
  // Expected below: attributes in alphabetical order, Config only for the colour that is not
  // configurable, an empty label as an empty element and other labels as CDATA.
  ASSERT_TRUE(m_xml.Save(path.c_str(), m_colorsNode, true));
  // Only the later DD group was replaced; the rewritten group stands last.
  EXPECT_EQ(TempDir::Read(path),
            "<Colors>"
            "<ColorsGroup name=\"DD\"><AppColor Color=\"00000001\" name=\"cOld\"><i18n>old</i18n></AppColor></ColorsGroup>"
            "<ColorsGroup name=\"Vol\"><AppColor Color=\"000000ff\" name=\"cAxial\"><i18n><![CDATA[Axial]]></i18n>"
            "</AppColor></ColorsGroup>"
            "<ColorsGroup name=\"DD\">"
            "<AppColor Color=\"00ff8000\" Config=\"0\" name=\"cFixed\"><i18n/></AppColor>"
            "<AppColor Color=\"000000ff\" name=\"cFree\"><i18n><![CDATA[\xC3\xA9t\xC3\xA9 \xE2\x82\xAC]]></i18n></AppColor>"
            "</ColorsGroup>"
            "</Colors>");
  // Reading takes the last DD group, which is the one just written, so this closes the round trip
  // with the label back in the local code page.
  std::vector<FWK::GColor> back;
  AppColorXMLSerializer(back).DeSerializeGroupe(m_colorsNode, "DD");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_FALSE(back[0].m_configurable);
  EXPECT_EQ(back[1].m_label, "\xE9t\xE9 \xA4");
}

// The preferences' road: load, edit a group, save, validate, apply.
TEST(ColorPreferences, EditedGroupSavesValidAndApplies) {
  TempDir dir;
  dir.Write(FWKS::kAppColorSchemaFileName, kxtest::Resource(FWKS::IDR_APPCOLORS_XSD));
  std::string path = dir.Write("AppColors.xml", kxtest::Resource(FWKS::IDR_APPCOLORS_XML));
  {
    // The block ends the life of the edited document, so the checks after it work from the saved
    // file alone.
    CGXML xml;
    // Loaded without validation; the saved result is validated in the second load.
    ASSERT_TRUE(xml.Load(path.c_str(), false));
    XML::DOMNode* colorsNode = CGXML::GetFirstNode(xml.GetRootNode("root"), "Colors");
    std::vector<FWK::GColor> list;
    // The serializer works on the caller's list itself: reading fills it, and the change made to
    // list[0] below is what SerializeGroupe writes.
    AppColorXMLSerializer serializer(list);
    // The group is read by its enumerator and written by the literal "Vol". The seven entries show
    // that both name the same group.
    serializer.DeSerializeGroupe(colorsNode, FWK::GColor::GetColorGrpChar(FWK::COLOR_GRP_VOL));
    ASSERT_EQ(list.size(), 7u);
    list[0].m_value = 0x00123456;  // cAxial
    serializer.SerializeGroupe(&xml, colorsNode, "Vol");
    // Without a node the whole document is saved, over the file it came from.
    ASSERT_TRUE(xml.Save(path.c_str(), false));
  }
  CGXML xml;
  ASSERT_TRUE(xml.Load(path.c_str(), true)) << xml.GetErrors()->GetFirstErrorString();
  EXPECT_EQ(kxtest::Run({"xmllint", "--noout", "--schema", dir.File(FWKS::kAppColorSchemaFileName), path},
                        dir.File("lint.out")),
            0)
      << TempDir::Read(dir.File("lint.out"));
  // Registered before the file is applied, because applying sets only names already in the table.
  int axial = FWK::GAppColor::Add("cAxial");
  AppColorXMLSerializer::InitColorsFromXML(xml.GetRootNode("root"));
  EXPECT_EQ(FWK::GAppColor::Get(axial), 0x123456u);
}

TEST(ColorText, ReadLikeScanfHexadecimal) {
  // Digits are read up to the first character that is not hexadecimal, so "ff80zz" gives 0xff80.
  // Text that does not start with a number, empty text and an absent attribute give 0.
  struct Case {
    const char* attribute;  // null: no Color attribute
    COLORREF value;
  } cases[] = {{"00ff8000", 0xff8000}, {"00FF8000", 0xff8000}, {"0x00ff8000", 0xff8000}, {"  ff8000", 0xff8000},
               {"ff80zz", 0xff80},     {"zz", 0},                {"", 0},                   {nullptr, 0}};
  for (const auto& c : cases) {
    std::string text = c.attribute ? std::string("<AppColor Color=\"") + c.attribute + "\"/>" : "<AppColor/>";
    CGXML xml;
    ASSERT_TRUE(xml.Load(static_cast<const void*>(text.data()), static_cast<unsigned int>(text.size())));
    // A start value that no case expects, so a call that left it unchanged would show; an
    // unreadable colour must be written as 0.
    COLORREF value = 0xdeadbeef;
    AppColorXMLSerializer::GetColorFromNode(xml.GetRootNode("AppColor"), value);
    EXPECT_EQ(value, c.value) << (c.attribute ? c.attribute : "(none)");
  }
}

TEST(ColorTable, UnregisteredNameChangesNothing) {
  // One colour has a name the table does not know, the other no name at all. Neither may add an
  // entry or disturb an existing one.
  const char* text = "<root><AppColor name=\"cNeverRegistered\" Color=\"00000001\"/><AppColor Color=\"00000002\"/></root>";
  int known = FWK::GAppColor::Add("cKnownOnly");
  FWK::GAppColor::Set(known, 0x777777);
  CGXML xml;
  ASSERT_TRUE(xml.Load(static_cast<const void*>(text), std::strlen(text)));
  AppColorXMLSerializer::InitColorsFromXML(xml.GetRootNode("root"));
  // -1 means the name is still not in the table: applying a file does not register names.
  EXPECT_EQ(FWK::GAppColor::IndexOf("cNeverRegistered"), -1);
  EXPECT_EQ(FWK::GAppColor::Get(known), 0x777777u);
}
