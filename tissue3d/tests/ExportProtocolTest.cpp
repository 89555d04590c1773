// The 3D export protocols of the workspace's configuration: the built-in list read from
// its "DDDConfig" element (the permanent default, the MIP and sum half turns, the
// volume-rendering full turn with its colour ramp), protocols that do not read left out
// with a reason, the pictures' angles and the duplicate of a full turn.
#include <tissue3d/DDD_ExportProtocol.h>

#include <domkit/CGXML.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds one protocol element. The arguments go into the text as they are, so a name or extra
// holding markup characters must already be well-formed XML; extra lands as further children after
// MesureTotal. The defaults give 13 pictures over a half turn and a protocol that is not
// permanent.
std::string Protocol(const std::string& name, const std::string& algo, const std::string& extra, int count = 13,
                     const std::string& total = "180", const std::string& permanent = "0") {
  return "<ProtocoleExport><Name>" + name + "</Name><Descriptor>3D</Descriptor><AjouterImgRef>0</AjouterImgRef>"
         "<Permanent>" + permanent + "</Permanent><Algo>" + algo + "</Algo>"
         "<Plane><X>0.000</X><Y>0.000</Y><Z>1.000</Z></Plane><Orientation><X>1.000</X><Y>0.000</Y><Z>0.000</Z></Orientation>"
         "<KeepConstantMode>MESURE</KeepConstantMode><NbImages>" + std::to_string(count) +
         "</NbImages><Balance>0.000</Balance><MesureTotal>" + total + "</MesureTotal>" + extra + "</ProtocoleExport>";
}

// Keeps the parsed document together with the node the tests read from, so a Config has to stay
// alive while ddd is in use. ddd stays null when the text does not load or holds no DDDConfig,
// which is why each test asserts it first.
struct Config {
  XML::CGXML xml;
  XML::DOMNode* ddd = nullptr;
  explicit Config(const std::string& protocols) {
    // Tests can run singly or in any order, so every Config does this start-up itself before
    // loading.
    XML::CGXML::initXmlAPI();
    const std::string text = "<root><DSPConfig><DDDConfig><ProtocoleExportList version=\"1.1.0.0\">" + protocols +
                             "</ProtocoleExportList></DDDConfig></DSPConfig></root>";
    if (xml.Load(static_cast<const void*>(text.data()), static_cast<unsigned>(text.size())))
      ddd = XML::CGXML::GetFirstNode(xml.GetDocument()->getDocumentElement(), "DDDConfig");
  }
};

TEST(ExportProtocol, TheBuiltInListReads) {
  const std::string ramp =
      "<SuppressDuplicateImg>true</SuppressDuplicateImg><ActivateVolrProtocol>true</ActivateVolrProtocol><VolRProtocol>"
      "<Vertex color=\"00FF110D\" x=\"12.830566\" y=\"0.000244\" z=\"0\"/>"
      "<Vertex color=\"00FC3863\" x=\"87.843018\" y=\"0.675599\" z=\"0\"/>"
      "<Vertex color=\"00FEFFA9\" x=\"356.156982\" y=\"0.793074\" z=\"0\"/>"
      "<Vertex color=\"00FFFF71\" x=\"432.131104\" y=\"1.000122\" z=\"0\"/></VolRProtocol>";
  // The first entry has an empty name and still reads because it is permanent; the same empty name
  // without that flag is refused in the next test.
  Config c(Protocol("", "MIP", "", 13, "180", "1") +
           Protocol("3D MIP 180", "MIP", "<SuppressDuplicateImg>true</SuppressDuplicateImg>") +
           Protocol("3D Somme 180", "SUM", "<SuppressDuplicateImg>true</SuppressDuplicateImg>") +
           Protocol("3D VRT 360", "VOLR", ramp, 25, "360"));
  ASSERT_NE(c.ddd, nullptr);
  std::vector<std::string> errors;
  auto list = DDD_ExportProtocol::ReadList(c.ddd, &errors);
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(list.size(), 4u);
  EXPECT_TRUE(list[0]->IsPermanent());
  EXPECT_EQ(list[1]->GetName(), "3D MIP 180");
  EXPECT_EQ(list[1]->GetAlgorithm(), DDD_PROJ_MIP);
  EXPECT_EQ(list[2]->GetAlgorithm(), DDD_PROJ_SUM);
  EXPECT_EQ(list[3]->GetAlgorithm(), DDD_PROJ_VOLR);
  EXPECT_FLOAT_EQ(list[1]->GetMesureBetweenExtremValue(), 180.0f);
  EXPECT_EQ(list[1]->GetNbSlices(), 13u);
  // 13 pictures leave 12 gaps: 180 / 12 = 15 degrees. The angles are centred on zero, so picture 0
  // is at -90 and picture 12 at -90 + 12 * 15 = 90.
  EXPECT_FLOAT_EQ(list[1]->GetMesureBetweenSlice(), 15.0f);
  EXPECT_FLOAT_EQ(list[1]->GetPictureAngle(0), -90.0f);
  EXPECT_FLOAT_EQ(list[1]->GetPictureAngle(12), 90.0f);
  // A half turn keeps both ends; the full turn drops the last picture (the first again).
  EXPECT_EQ(list[1]->GetPictureCount(), 13u);
  // 25 pictures over 360 degrees are also 15 apart; the last would stand at +180, the same view as
  // the first at -180, so 24 remain.
  EXPECT_EQ(list[3]->GetPictureCount(), 24u);
  ASSERT_EQ(list[3]->GetVertices().size(), 4u);
  // The colour attribute is read as hexadecimal digits without a prefix.
  EXPECT_EQ(list[3]->GetVertices()[1].colour, 0x00FC3863u);
  EXPECT_FLOAT_EQ(list[3]->GetVertices()[3].x, 432.131104f);
  EXPECT_TRUE(list[3]->GetUseRenderingProtocol());
  // Clones carry the 3D values.
  std::unique_ptr<Vol_ExportProtocolDesc> clone(list[3]->Clone());
  // The clone comes back through the base type; the cast gives null if only the base part was
  // copied.
  auto* c3 = dynamic_cast<DDD_ExportProtocol*>(clone.get());
  ASSERT_NE(c3, nullptr);
  EXPECT_EQ(c3->GetAlgorithm(), DDD_PROJ_VOLR);
  EXPECT_EQ(c3->GetVertices().size(), 4u);
  EXPECT_STREQ(c3->GClassName(), "DDD_ExportProtocol");
  EXPECT_TRUE(c3->IsKindOf("Vol_ExportProtocol"));
}

TEST(ExportProtocol, ProtocolsThatDoNotReadAreLeftOutWithAReason) {
  // Each of the first four entries breaks one rule, and the good one stands last to show that
  // reading goes on after a refusal.
  Config c(Protocol("No algorithm", "MINIP", "") + Protocol("Too many", "MIP", "", 1000) +
           Protocol("Too far", "MIP", "", 13, "720") + Protocol("", "MIP", "") + Protocol("Good", "SUM", ""));
  ASSERT_NE(c.ddd, nullptr);
  std::vector<std::string> errors;
  auto list = DDD_ExportProtocol::ReadList(c.ddd, &errors);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->GetName(), "Good");
  ASSERT_EQ(errors.size(), 4u);
  // Reasons come in list order, one per refused entry. Only a key phrase of each is checked, so
  // the wording around it may change.
  EXPECT_NE(errors[0].find("MINIP"), std::string::npos);
  EXPECT_NE(errors[1].find("picture count"), std::string::npos);
  EXPECT_NE(errors[2].find("total turn"), std::string::npos);
  EXPECT_NE(errors[3].find("no name"), std::string::npos);
  // No list at all.
  errors.clear();
  // A null node is accepted: it gives an empty list and one reason.
  EXPECT_TRUE(DDD_ExportProtocol::ReadList(nullptr, &errors).empty());
  EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
