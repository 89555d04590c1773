// The overlay texts of the image windows: the configuration read from XML (required
// attributes, spacers, line breaks, numbers that are not numbers), the configuration
// chosen for an image by its matching tags, and the lines built from a real CT image's
// values (names, dates, factors and precisions, labels without values).
#include <viewgrid/Dsp_ImageInfoFactory.h>
#include <viewgrid/IIB_ImageInfoBuilder.h>

#include <imagebank/CDICOMImage.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_TextBox.h>
#include <testsupport/TempDir.h>
#include <testsupport/XmlDocs.h>

#include <dcmtk/dcmdata/dctk.h>
#include <gtest/gtest.h>

#include <string>

namespace {

const char* kSample = "/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm";

const char* kConfiguration = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<root>
  <For_i18n><Config name="ignored"/></For_i18n>
  <ImageInfos>
    <Config name="Radio">
      <MatchingTag group="0008" element="0060">CR</MatchingTag>
      <ItemGroup pos="TopLeft"><item><text>radio</text></item></ItemGroup>
    </Config>
    <Config name="CAD">
      <ItemGroup pos="TopLeft"><item><text>cad</text></item></ItemGroup>
    </Config>
    <Config name="Thin">
      <MatchingTag group="0008" element="0060">C*</MatchingTag>
      <MatchingTag group="0018" element="0050">*</MatchingTag>
      <ItemGroup pos="BottomLeft"><item><text>thin</text></item></ItemGroup>
    </Config>
    <Config name="default" fontScaling="0.9">
      <MatchingTag group="0008" element="0060">*</MatchingTag>
      <ItemGroup pos="TopLeft">
        <item font="Verdana" style="bold" colorR="255" colorB="0"><tag group="0010" element="0010"/></item>
        <item/>
        <item><text>Line one\nLine two</text></item>
        <item><i18n>Size: </i18n><tag group="0010" element="1020" factor="100" precision="0"/><text> cm</text></item>
        <item><i18n>Thickness: </i18n><tag group="0018" element="11a0" precision="1"/></item>
        <item><i18n>Missing: </i18n><tag group="0018" element="1152" precision="x"/></item>
        <item><tag group="0008" element="0020"/></item>
        <item NonDicomInfo="Thickness"><text>not read</text></item>
      </ItemGroup>
      <ItemGroup pos="RightMiddle"><object kindOf="scale"/></ItemGroup>
    </Config>
  </ImageInfos>
  <PrintInfos>
    <Config><ItemGroup pos="TopLeft"/></Config>
    <Config name="no position"><ItemGroup><item><text>x</text></item></ItemGroup></Config>
    <Config name="bad tag"><MatchingTag element="0060">*</MatchingTag><ItemGroup pos="TopLeft"/></Config>
    <Config name="bad item"><ItemGroup pos="TopLeft"><item><tag group="0010"/></item><object kindOf="scale"/></ItemGroup></Config>
  </PrintInfos>
</root>)";

class ImageInfoBuilder : public ::testing::Test {
 protected:
  // A copy of the CT sample with the values the configuration shows.
  void SetUp() override {
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(kSample).good());
    DcmDataset* data = file.getDataset();
    data->putAndInsertString(DCM_PatientName, "Doe^Jane");
    data->putAndInsertString(DCM_PatientSize, "1.75");
    data->putAndInsertString(DCM_BodyPartThickness, "42");
    data->putAndInsertString(DCM_StudyDate, "20240315");
    data->findAndDeleteElement(DCM_Exposure);
    path = dir.File("ct.dcm");
    ASSERT_TRUE(file.saveFile(path.c_str()).good());
    ASSERT_EQ(image.o_bLoadDICOM(path.c_str(), true), 1);
    ASSERT_TRUE(builder.Load(kConfiguration, static_cast<unsigned>(strlen(kConfiguration)), "ImageInfos"));
  }
  kxtest::TempDir dir{"viewgrid-imageinfo"};
  std::string path;
  CDICOMImage image;
  IIB::CImageInfoBuilder builder;
};

TEST_F(ImageInfoBuilder, ReadsTheSectionsConfigurationsInOrder) {
  const auto& configs = builder.GetInfos().configs;
  ASSERT_EQ(configs.size(), 4u);
  EXPECT_EQ(configs[3].name, "default");
  EXPECT_FLOAT_EQ(configs[3].fontScaling, 0.9f);
  ASSERT_EQ(configs[3].groups.size(), 2u);
  const auto& items = configs[3].groups[0].items;
  ASSERT_EQ(items.size(), 8u);
  EXPECT_EQ(items[0].font, "Verdana");
  EXPECT_EQ(items[0].colour, 0x00FEFFu);  // red (lowest byte) 255, blue (third) 0, green left at FE
  EXPECT_TRUE(items[1].parts.empty());   // a spacer
  EXPECT_EQ(items[2].parts[0].text, "Line one\nLine two");
  EXPECT_FLOAT_EQ(items[3].parts[1].factor, 100.0f);
  EXPECT_EQ(items[3].parts[1].precision, 0);
  EXPECT_TRUE(items[3].parts[0].translate);
  EXPECT_EQ(items[5].parts[1].precision, -1);  // "x" is not a number
  EXPECT_EQ(items[7].nonDicomInfo, "Thickness");
  EXPECT_TRUE(items[7].parts.empty());  // a computed line reads no parts
  EXPECT_EQ(configs[3].groups[1].objects, std::vector<std::string>{"scale"});
}

TEST(ImageInfoConfiguration, MissingRequiredAttributesMakeTheLoadFalseAndKeepWhatWasRead) {
  IIB::CImageInfos infos;
  EXPECT_FALSE(infos.Load(kConfiguration, static_cast<unsigned>(strlen(kConfiguration)), "PrintInfos"));
  ASSERT_EQ(infos.configs.size(), 4u);
  EXPECT_TRUE(infos.configs[0].groups.empty());  // no name: nothing more read
  ASSERT_EQ(infos.configs[1].groups.size(), 1u);
  EXPECT_TRUE(infos.configs[1].groups[0].items.empty());  // no position: the group stays empty
  EXPECT_TRUE(infos.configs[2].groups.empty());  // a bad matching tag: no groups
  ASSERT_EQ(infos.configs[3].groups.size(), 1u);
  EXPECT_EQ(infos.configs[3].groups[0].items.size(), 1u);
  EXPECT_TRUE(infos.configs[3].groups[0].objects.empty());  // an item failed: no objects
  IIB::CImageInfos none;
  EXPECT_FALSE(none.Load(kConfiguration, static_cast<unsigned>(strlen(kConfiguration)), "Elsewhere"));
  EXPECT_FALSE(none.Load("<root><ImageInfos>", 18, "ImageInfos"));
  EXPECT_FALSE(none.Load(static_cast<const char*>(nullptr), "ImageInfos"));
  EXPECT_TRUE(none.configs.empty());
}

// The image information file with entities that would expand to gigabytes: refused from
// a file and from memory, nothing read, the memory bounded.
TEST(ImageInfoConfiguration, EntityBombsAreRefusedFromAFileAndFromMemory) {
  kxtest::TempDir dir("kx-imageinfos");
  const long long before = kxtest::ResidentBytesNow();
  for (const auto& [name, text] : kxtest::EntityBombs("root")) {
    SCOPED_TRACE(name);
    const std::string path = dir.Write("ImageInfos.xml", text);
    IIB::CImageInfos fromFile, fromMemory;
    EXPECT_FALSE(fromFile.Load(path.c_str(), "ImageInfos"));
    EXPECT_FALSE(fromMemory.Load(text.data(), static_cast<unsigned>(text.size()), "ImageInfos"));
    EXPECT_TRUE(fromFile.configs.empty());
    EXPECT_TRUE(fromMemory.configs.empty());
  }
  if (before > 0) {
    EXPECT_LT(kxtest::PeakResidentBytes() - before, 300LL * 1024 * 1024);
  }
}

TEST_F(ImageInfoBuilder, TheFirstConfigurationWhoseTagsAllFitWins) {
  // The CT sample has a modality starting with "C" and a slice thickness: "Thin", the
  // first whose tags all fit ("Radio" wants CR, "CAD" has no tags).
  EXPECT_EQ(builder.FindConfigForImage(image), builder.FindConfigByName("Thin"));
  // A value the image lacks keeps the result of the tests before it: without the slice
  // thickness "Thin" still fits; without a modality, whose test comes first, nothing does.
  for (auto [removed, expected] : {std::pair{DCM_SliceThickness, "Thin"}, std::pair{DCM_Modality, ""}}) {
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(path.c_str()).good());
    file.getDataset()->findAndDeleteElement(removed);
    const std::string changed = dir.File("changed.dcm");
    ASSERT_TRUE(file.saveFile(changed.c_str()).good());
    CDICOMImage other;
    ASSERT_EQ(other.o_bLoadDICOM(changed.c_str(), true), 1);
    EXPECT_EQ(builder.FindConfigForImage(other), builder.FindConfigByName(expected)) << removed;
  }
  EXPECT_EQ(builder.FindConfigByName("CAD"), 1);  // found by name only
  EXPECT_EQ(builder.FindConfigByName("cad"), -1);

  // A CR image gets "Radio", not "default".
  DcmFileFormat file;
  ASSERT_TRUE(file.loadFile(path.c_str()).good());
  file.getDataset()->putAndInsertString(DCM_Modality, "CR");
  const std::string cr = dir.File("cr.dcm");
  ASSERT_TRUE(file.saveFile(cr.c_str()).good());
  CDICOMImage radio;
  ASSERT_EQ(radio.o_bLoadDICOM(cr.c_str(), true), 1);
  EXPECT_EQ(builder.FindConfigForImage(radio), builder.FindConfigByName("Radio"));
}

TEST_F(ImageInfoBuilder, LinesShowTheImagesValuesFormattedByTheirRepresentation) {
  const auto& items = builder.GetInfos().configs[3].groups[0].items;
  EXPECT_EQ(IIB::CImageInfoBuilder::BuildLine(image, items[0]), "Jane Doe");
  EXPECT_EQ(IIB::CImageInfoBuilder::BuildLine(image, items[1]), "");
  EXPECT_EQ(IIB::CImageInfoBuilder::BuildLine(image, items[2]), "Line one\nLine two");
  EXPECT_EQ(IIB::CImageInfoBuilder::BuildLine(image, items[3]), "Size: 175 cm");
  EXPECT_EQ(IIB::CImageInfoBuilder::BuildLine(image, items[4]), "Thickness: 42");
  EXPECT_EQ(IIB::CImageInfoBuilder::BuildLine(image, items[5]), "");  // the label goes with its value
  // Day first, as the study tree shows the same date (no catalogue is bound here).
  EXPECT_EQ(IIB::CImageInfoBuilder::BuildLine(image, items[6]), "15/03/2024");
}

TEST_F(ImageInfoBuilder, BuildsOneElementPerLineAndTheObjectsOnTheLayer) {
  GE_Manager manager;
  Dsp_ImageInfoFactory factory;
  EXPECT_FALSE(builder.BuildInfos(image, -1, 4, factory, manager));
  EXPECT_EQ(manager.GetElementsNumber(), 0);
  ASSERT_TRUE(builder.BuildInfos(image, builder.FindConfigByName("default"), 4, factory, manager));
  // Eight lines; this factory makes no scale object.
  ASSERT_EQ(manager.GetElementsNumber(), 8);
  auto* first = dynamic_cast<GE_StaticText*>(manager.GetContainer()->GetElement(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetText(), "Jane Doe");
  EXPECT_EQ(first->GetLayers(), 4);
  EXPECT_EQ(first->GetOriginalDirection(), GE_DIR_TOPLEFT);
  EXPECT_FLOAT_EQ(first->GetTextExtent(), 0.45f);
  auto* computed = dynamic_cast<GE_StaticText*>(manager.GetContainer()->GetElement(7));
  ASSERT_NE(computed, nullptr);
  EXPECT_EQ(computed->GetText(), "");  // a computed line this factory does not know
}

}  // namespace
