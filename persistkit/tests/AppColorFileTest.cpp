// The shipped application-colours files, their schema, and applying them to the table.
#include "PersistSupport.h"

#include <persistkit/AppColorXMLSerializer.h>

#include <foundation/GColor.h>

using XML::CGXML;
using kxtest::TempDir;

namespace {

// A folder holding the default files and the schema, as the main program writes them.
class ColorFiles : public ::testing::Test {
 protected:
  // Runs before each test, so every test has fresh copies in a folder of its own. The colour files
  // and the schema go side by side because Load is given no schema path.
  void SetUp() override {
    m_schema = m_dir.Write(FWKS::kAppColorSchemaFileName, kxtest::Resource(FWKS::IDR_APPCOLORS_XSD));
    m_colors = m_dir.Write("AppColors.xml", kxtest::Resource(FWKS::IDR_APPCOLORS_XML));
    m_mammo = m_dir.Write("AppColorsMammo.xml", kxtest::Resource(FWKS::IDR_APPCOLORS_MAMMO_XML));
  }
  // The default file with one text replaced, written beside the schema.
  std::string Variant(const std::string& from, const std::string& to) {
    // Starts from the embedded text on each call, so changes do not add up. Only the first
    // occurrence of from is replaced.
    std::string text = kxtest::Resource(FWKS::IDR_APPCOLORS_XML);
    size_t at = text.find(from);
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded here
    // and the guard below keeps replace from being called with npos.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    // The name is the same for each variant: a new call overwrites the file of the one before, so
    // check a variant before making the next.
    return m_dir.Write("variant.xml", text);
  }
  int Xmllint(const std::string& file) {
    // Gives the exit status, 0 for a valid file. Unlike our loader, xmllint is told explicitly
    // which schema to use.
    return kxtest::Run({"xmllint", "--noout", "--schema", m_schema, file}, m_dir.File("xmllint.out"));
  }

  TempDir m_dir;
  std::string m_schema, m_colors, m_mammo;
};

}  // namespace

// Looks for one telling piece of text in each resource, which fails for an empty or exchanged one.
TEST_F(ColorFiles, ResourcesAreEmbedded) {
  EXPECT_NE(kxtest::Resource(FWKS::IDR_APPCOLORS_XML).find("<Colors>"), std::string::npos);
  EXPECT_NE(kxtest::Resource(FWKS::IDR_APPCOLORS_XSD).find("UniqueConstraintAppColorName"), std::string::npos);
  EXPECT_NE(kxtest::Resource(FWKS::IDR_APPCOLORS_MAMMO_XML).find("<Colors>"), std::string::npos);
}

TEST_F(ColorFiles, DefaultFilesValidateWithOurLoader) {
  for (const std::string& path : {m_colors, m_mammo}) {
    CGXML xml;
    // The second argument turns on validation; the first error is printed when the load fails.
    EXPECT_TRUE(xml.Load(path.c_str(), true)) << xml.GetErrors()->GetFirstErrorString();
  }
}

TEST_F(ColorFiles, DefaultFilesValidateWithXmllint) {
  EXPECT_EQ(Xmllint(m_colors), 0) << TempDir::Read(m_dir.File("xmllint.out"));
  EXPECT_EQ(Xmllint(m_mammo), 0) << TempDir::Read(m_dir.File("xmllint.out"));
}

// Each broken file is refused by both validators, and our loader reports where.
TEST_F(ColorFiles, SchemaRulesAreEnforcedByBothValidators) {
  // Each case breaks one rule by swapping one piece of the default file; an empty to deletes the
  // piece. Renaming cAxial to cMenu shows that colour names must be unique across groups, not just
  // within one.
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    const char* message;  // part of our first error text
  } cases[] = {
      {"two groups of one name", "<ColorsGroup name=\"DD\">", "<ColorsGroup name=\"Vol\">",
       "duplicate identity constraint unique values"},
      {"two colours of one name in two groups", "name=\"cAxial\"", "name=\"cMenu\"",
       "duplicate identity constraint unique values"},
      {"upper-case digits", "Color=\"00ff8000\"", "Color=\"00FF8000\"", "00FF8000"},
      {"seven digits", "Color=\"00ff8000\"", "Color=\"0ff8000\"", "0ff8000"},
      {"unknown group", "<ColorsGroup name=\"Cardio\">", "<ColorsGroup name=\"Cardiac\">", "Cardiac"},
      {"Config not boolean", "Config=\"0\"", "Config=\"no\"", "'no'"},
      {"colour without label", "<i18n><![CDATA[Active window]]></i18n>", "", "(i18n)"},
      {"colour without name", "<AppColor name=\"cMenu\"", "<AppColor", "name"},
  };
  for (const auto& c : cases) {
    std::string path = Variant(c.from, c.to);
    CGXML xml;
    EXPECT_FALSE(xml.Load(path.c_str(), true)) << c.what;
    XML::sError first;
    // Stops the test when no error was recorded, because first would hold nothing to check below.
    ASSERT_TRUE(xml.GetErrors()->GetFirstError(first)) << c.what;
    EXPECT_EQ(first.m_eType, XML::ERR_ERROR) << c.what;
    // rfind with position 0 can match only at the start, so this tests that the text begins with
    // the path and the line mark.
    EXPECT_EQ(first.m_strText.rfind(path + ", lig=", 0), 0u) << c.what << ": " << first.m_strText;
    EXPECT_NE(first.m_strText.find(c.message), std::string::npos) << c.what << ": " << first.m_strText;
    EXPECT_NE(Xmllint(path), 0) << c.what;
  }
}

TEST_F(ColorFiles, ErrorTextNamesFileLineAndColumn) {
  // The replacement stays on one line, so the line numbers are those of the default file. Adding
  // or removing lines there can move the 138 expected below.
  std::string path = Variant("<ColorsGroup name=\"DD\">", "<ColorsGroup name=\"Vol\">");
  CGXML xml;
  ASSERT_FALSE(xml.Load(path.c_str(), true));
  EXPECT_EQ(xml.GetErrors()->GetFirstErrorString(),
            path + ", lig=138 col=29, element 'Colors' declares duplicate identity constraint unique values");
}

TEST_F(ColorFiles, AppliedFileSetsTheApplicationColours) {
  // Registered as modules do; the names the file leaves out keep what they had.
  const char* names[] = {"cScrollbar", "cWindowActiveBorder", "cMenu", "cBtnShadow", "cCadMassColor",
                         "cCardioCross", "cExportStackInfo", "cStudyBkGd"};
  // The names have to be in the table before the file is applied, since a colour that is not
  // registered is passed over.
  for (const char* n : names) FWK::GAppColor::Add(n);
  // A value of our own for a name the file leaves out; it must still be there after the file is
  // applied.
  FWK::GAppColor::Set("cScrollbar", 0x123456);
  CGXML xml;
  ASSERT_TRUE(xml.Load(m_colors.c_str(), true));
  // Here the root node is passed, further down the Colors element: the colours are found from
  // either.
  FWKS::AppColorXMLSerializer::InitColorsFromXML(xml.GetRootNode("root"));
  struct Expect {
    const char* name;
    COLORREF value;
  } expected[] = {{"cScrollbar", 0x123456},      {"cWindowActiveBorder", 0xff8000}, {"cMenu", 0x2d2d2d},
                  {"cBtnShadow", 0x212121},      {"cCadMassColor", 0xe6e6e6},       {"cCardioCross", 0x4080ff},
                  {"cExportStackInfo", 0x5555ff}, {"cStudyBkGd", 0xFF00FF}};
  for (const auto& e : expected)
    EXPECT_EQ(FWK::GAppColor::Get(FWK::GAppColor::IndexOf(e.name)), e.value) << e.name;

  // The mammography defaults differ in five colours.
  FWK::GAppColor::Add("cStaticElement");
  FWK::GAppColor::Add("cSelectedSlices");
  // Applied on top of the first file in the same table. cMenu therefore shows only that the second
  // file does not bring a different value, while the two new names get theirs from it alone.
  CGXML mammo;
  ASSERT_TRUE(mammo.Load(m_mammo.c_str(), true));
  FWKS::AppColorXMLSerializer::InitColorsFromXML(CGXML::GetFirstNode(mammo.GetRootNode("root"), "Colors"));
  EXPECT_EQ(FWK::GAppColor::Get(FWK::GAppColor::IndexOf("cStaticElement")), 0xa0a0a0u);
  EXPECT_EQ(FWK::GAppColor::Get(FWK::GAppColor::IndexOf("cSelectedSlices")), 0xffffffu);
  EXPECT_EQ(FWK::GAppColor::Get(FWK::GAppColor::IndexOf("cMenu")), 0x2d2d2du);
}

TEST_F(ColorFiles, DefaultGroupsHoldTheTableOfColours) {
  CGXML xml;
  ASSERT_TRUE(xml.Load(m_colors.c_str(), true));
  XML::DOMNode* colorsNode = CGXML::GetFirstNode(xml.GetRootNode("root"), "Colors");
  // The counts belong to the shipped file and add up to the total below: 7 + 19 + 8 + 8 + 7 = 49.
  // A colour added to a group changes both numbers.
  struct Group {
    const char* name;
    size_t count;
  } groups[] = {{"Principal", 7}, {"Interface", 19}, {"DD", 8}, {"Cardio", 8}, {"Vol", 7}};
  size_t total = 0;
  for (const auto& g : groups) {
    // Reading appends to the list, so each group needs an empty one for its count to be right.
    std::vector<FWK::GColor> list;
    FWKS::AppColorXMLSerializer(list).DeSerializeGroupe(colorsNode, g.name);
    EXPECT_EQ(list.size(), g.count) << g.name;
    total += list.size();
  }
  EXPECT_EQ(total, 49u);
  std::vector<FWK::GColor> interface;
  FWKS::AppColorXMLSerializer(interface).DeSerializeGroupe(colorsNode, "Interface");
  // An ASSERT, because the lines below index up to 9.
  ASSERT_EQ(interface.size(), 19u);
  EXPECT_EQ(interface[0].m_name, "cMenu");
  EXPECT_EQ(interface[0].m_label, "Menu: Background");
  EXPECT_TRUE(interface[0].m_configurable);
  // Checking positions 0 and 9 also pins the order of the colours, and this entry covers the case
  // that is not configurable.
  EXPECT_EQ(interface[9].m_name, "cBtnShadow");
  EXPECT_FALSE(interface[9].m_configurable);
  EXPECT_EQ(interface[9].m_value, 0x212121u);
}
