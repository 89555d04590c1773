// The image-information factory of the workspace windows: position names become text
// elements at their corner or edge; texts get their layers and the overlay priority.
#include <viewgrid/Dsp_ImageInfoFactory.h>

#include <shapekit/GE_TextBox.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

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
  EXPECT_EQ(factory.CreateObject("scale", "RightMiddle", 32), nullptr);
}

TEST(ImageInfoFactory, TextItemsCarryTheirTextLayersAndPriority) {
  Dsp_ImageInfoFactory factory;
  IIB::IImageInfoFactory& builderView = factory;
  std::unique_ptr<GE_StaticText> dicom(builderView.CreateTextItem("PID: 1234", "TopLeft", 4));
  ASSERT_TRUE(dicom);
  EXPECT_EQ(dicom->GetText(), "PID: 1234");
  EXPECT_EQ(dicom->GetLayers(), 4);
  EXPECT_EQ(dicom->GetPriority(), 10000);
  EXPECT_EQ(dicom->GetOriginalDirection(), GE_DIR_TOPLEFT);

  // No value beyond the DICOM attributes is known here: the element stays empty.
  std::unique_ptr<GE_StaticText> thickness(builderView.CreateNonDicomTextItem("Thickness", "BottomLeft", 32));
  ASSERT_TRUE(thickness);
  EXPECT_EQ(thickness->GetText(), "");
  EXPECT_EQ(thickness->GetLayers(), 32);
  EXPECT_EQ(thickness->GetPriority(), 10000);
}

// A workspace's factory answers its own values and places texts its own way.
class SlabFactory : public Dsp_ImageInfoFactory {
 public:
  bool BuildNonDicomString(std::string name, GE_StaticText& element) const override {
    if (name != "Thickness") return false;
    element.SetText("Th.: 2.5 mm");
    return true;
  }
  GE_StaticText* CreateStaticText(const char* position) const override {
    if (std::string(position) == "Nowhere") return nullptr;
    return Dsp_ImageInfoFactory::CreateStaticText(position);
  }
};

TEST(ImageInfoFactory, SubclassesFillTheirValuesAndMayMakeNoElement) {
  SlabFactory factory;
  std::unique_ptr<GE_StaticText> thickness(factory.CreateNonDicomTextItem("Thickness", "BottomLeft", 4));
  ASSERT_TRUE(thickness);
  EXPECT_EQ(thickness->GetText(), "Th.: 2.5 mm");
  EXPECT_EQ(factory.CreateTextItem("x", "Nowhere", 4), nullptr);
  EXPECT_EQ(factory.CreateNonDicomTextItem("Thickness", "Nowhere", 4), nullptr);
}

}  // namespace
