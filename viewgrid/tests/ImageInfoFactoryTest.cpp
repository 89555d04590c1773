// The image-information factory of the workspace windows: position names become text
// elements at their corner or edge; texts get their layers and the overlay priority.
#include <viewgrid/Dsp_ImageInfoFactory.h>

#include <domkit/CGXML.h>
#include <domkit/XStr.h>
#include <shapekit/GE_TextBox.h>
#include <win32/resources.h>

#include <xercesc/dom/DOM.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Names are compared exactly, so a wrong case ("topleft") or a trailing blank ("TopLeft ") counts
// as unknown. An unknown or empty name still gives an element, placed at GE_DIR_CENTER, so a
// caller has to test the direction and not the pointer to notice a misspelt position.
TEST(ImageInfoFactory, PositionNamesGiveTheirDirectionsExactly) {
  Dsp_ImageInfoFactory factory;
  const struct {
    const char* name;
    GE_Dir dir;
  } cases[] = {
      {"RightMiddle", GE_DIR_RIGHT},     {"TopRight", GE_DIR_TOPRIGHT},     {"TopMiddle", GE_DIR_TOP},
      {"TopLeft", GE_DIR_TOPLEFT},       {"LeftMiddle", GE_DIR_LEFT},       {"BottomLeft", GE_DIR_BOTTOMLEFT},
      {"BottomMiddle", GE_DIR_BOTTOM},   {"BottomRight", GE_DIR_BOTTOMRIGHT}, {"topleft", GE_DIR_CENTER},
      {"TopLeft ", GE_DIR_CENTER},       {"", GE_DIR_CENTER},               {"Centre", GE_DIR_CENTER},
  };
  for (const auto& c : cases) {
    std::unique_ptr<GE_StaticText> text(factory.CreateStaticText(c.name));
    ASSERT_TRUE(text) << c.name;
    EXPECT_EQ(text->GetOriginalDirection(), c.dir) << c.name;
  }
  // Objects have no such fallback: the result is null even for a position that is known for texts.
  EXPECT_EQ(factory.CreateObject("scale", "RightMiddle", 32), nullptr);
}

TEST(ImageInfoFactory, TextItemsCarryTheirTextLayersAndPriority) {
  Dsp_ImageInfoFactory factory;
  // Calls go through the interface, so the elements come from the virtual methods a builder would
  // reach.
  IIB::IImageInfoFactory& builderView = factory;
  std::unique_ptr<GE_StaticText> dicom(builderView.CreateText("PID: 1234", "TopLeft", 4));
  ASSERT_TRUE(dicom);
  EXPECT_EQ(dicom->GetText(), "PID: 1234");
  // The layers are passed through from the caller, 4 here and 32 below, while the priority is
  // 10000 for both kinds of text.
  EXPECT_EQ(dicom->GetLayers(), 4);
  EXPECT_EQ(dicom->GetPriority(), 10000);
  EXPECT_EQ(dicom->GetOriginalDirection(), GE_DIR_TOPLEFT);

  // No value beyond the DICOM attributes is known here: the element stays empty.
  std::unique_ptr<GE_StaticText> thickness(builderView.CreateNonDicomText("Thickness", "BottomLeft", 32));
  ASSERT_TRUE(thickness);
  EXPECT_EQ(thickness->GetText(), "");
  EXPECT_EQ(thickness->GetLayers(), 32);
  EXPECT_EQ(thickness->GetPriority(), 10000);
}

// A workspace's factory answers its own values and places texts its own way.
class SlabFactory : public Dsp_ImageInfoFactory {
 public:
  // The result tells whether the name was known. For an unknown name the element is left untouched
  // and keeps its empty text.
  bool BuildNonDicomString(std::string name, GE_StaticText& element) const override {
    if (name != "Thickness") return false;
    element.SetText("Th.: 2.5 mm");
    return true;
  }
  // Null means that no element is made at this position. Other names go to the base class, which
  // puts those it does not know at the centre.
  GE_StaticText* CreateStaticText(const char* position) const override {
    if (std::string(position) == "Nowhere") return nullptr;
    return Dsp_ImageInfoFactory::CreateStaticText(position);
  }
};

// Creating a text takes its element from the overridden CreateStaticText, and a non-DICOM text is
// then filled by BuildNonDicomString. That method takes a reference, so a null element has to be
// passed on before the filling step, as "Nowhere" shows for both kinds.
TEST(ImageInfoFactory, SubclassesFillTheirValuesAndMayMakeNoElement) {
  SlabFactory factory;
  std::unique_ptr<GE_StaticText> thickness(factory.CreateNonDicomText("Thickness", "BottomLeft", 4));
  ASSERT_TRUE(thickness);
  EXPECT_EQ(thickness->GetText(), "Th.: 2.5 mm");
  EXPECT_EQ(factory.CreateText("x", "Nowhere", 4), nullptr);
  EXPECT_EQ(factory.CreateNonDicomText("Thickness", "Nowhere", 4), nullptr);
}

// The library's overlay configuration: one "default" configuration in each section, the
// screen one with its five corner and edge groups, the print one matching any modality.
TEST(ImageInfoFactory, TheLibrarysOverlayConfigurationReadsWithBothSections) {
  HMODULE module = GetModuleHandleA("viewgrid");
  ASSERT_NE(module, nullptr);
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(12003), "XML");
  ASSERT_NE(found, nullptr);
  const void* bytes = LockResource(LoadResource(module, found));
  const DWORD size = SizeofResource(module, found);
  ASSERT_NE(bytes, nullptr);
  ASSERT_TRUE(XML::CGXML::initXmlAPI());
  // A failed ASSERT leaves the test early, so the API is ended by a destructor. The guard stands
  // after the successful initialisation and before xml: locals are destroyed in reverse order, so
  // the document goes while the API is still up.
  struct XmlApi {
    ~XmlApi() { XML::CGXML::TerminateXmlAPI(); }
  } api;
  XML::CGXML xml;
  ASSERT_TRUE(xml.Load(bytes, static_cast<unsigned>(size)));
  xercesc::DOMElement* root = xml.GetDocument()->getDocumentElement();
  ASSERT_EQ(XML::ToLocal(root->getTagName()), "root");
  auto children = [](xercesc::DOMElement* parent, const char* name) {
    std::vector<xercesc::DOMElement*> found;
    // Direct children only, so an element of the same name deeper in the tree is not counted. The
    // node type check skips the text nodes that the line breaks between elements produce.
    for (auto* n = parent->getFirstChild(); n; n = n->getNextSibling())
      if (n->getNodeType() == xercesc::DOMNode::ELEMENT_NODE && XML::ToLocal(n->getNodeName()) == name)
        found.push_back(static_cast<xercesc::DOMElement*>(n));
    return found;
  };
  // Xerces gives an empty string for an absent attribute, so a group without "pos" ends at the
  // centre and fails the direction check below.
  auto attribute = [](xercesc::DOMElement* e, const char* name) {
    return XML::ToLocal(e->getAttribute(XML::ToUnicode(name).c_str()));
  };
  for (auto [section, groups] : {std::pair{"ImageInfos", 5u}, std::pair{"PrintInfos", 8u}}) {
    SCOPED_TRACE(section);
    auto sections = children(root, section);
    ASSERT_EQ(sections.size(), 1u);
    auto configs = children(sections[0], "Config");
    ASSERT_EQ(configs.size(), 1u);
    EXPECT_EQ(attribute(configs[0], "name"), "default");
    auto itemGroups = children(configs[0], "ItemGroup");
    EXPECT_EQ(itemGroups.size(), groups);
    Dsp_ImageInfoFactory factory;
    for (auto* group : itemGroups) {  // every position names a corner or an edge
      std::unique_ptr<GE_StaticText> text(factory.CreateStaticText(attribute(group, "pos").c_str()));
      EXPECT_NE(text->GetOriginalDirection(), GE_DIR_CENTER) << attribute(group, "pos");
    }
  }
  // Taking the first entry without a test relies on the loop above, whose assertions end the test
  // unless each section and its configuration are there.
  auto print = children(children(root, "PrintInfos")[0], "Config")[0];
  auto matching = children(print, "MatchingTag");
  ASSERT_EQ(matching.size(), 1u);
  EXPECT_EQ(attribute(matching[0], "group"), "0008");
  EXPECT_EQ(attribute(matching[0], "element"), "0060");
  EXPECT_EQ(XML::ToLocal(matching[0]->getTextContent()), "*");
}

}  // namespace
