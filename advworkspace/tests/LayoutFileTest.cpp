// The workspace's layout file: the built-in layouts against their schema, a site's edits
// (a layout added, one broken), the registry of project factories, and the fall-back to
// the built-in layouts when a site's file cannot build a layout.
#include <advworkspace/OXU_Doc.h>
#include <advworkspace/OXU_LayoutXmlParser.h>
#include <advworkspace/OXU_ManagerTreeFactory.h>
#include <domkit/CGXML.h>
#include <gtest/gtest.h>
#include <reslicer/MPR_GrpManager.h>
#include <reslicer/MPR_WndManager.h>
#include <testsupport/TempDir.h>
#include <testsupport/XmlDocs.h>
#include <viewgrid/Dsp_GrpManager.h>
#include <viewgrid/Dsp_Layout.h>
#include <win32/files.h>
#include <win32/messagebox.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class LayoutFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(XML::CGXML::initXmlAPI());
    previous = KxSetMessageBoxHandler([this](HWND, LPCSTR text, LPCSTR, UINT) {
      messages.push_back(text);
      return IDOK;
    });
  }
  void TearDown() override { KxSetMessageBoxHandler(previous); }

  // A site's copy of the built-in file and schema, with the manager block replaced or
  // added before the closing element.
  std::string SiteFile(const std::string& extra, const std::string& from = "", const std::string& to = "") {
    std::string text = kxtest::TempDir::Read(builtIn.File());
    if (!from.empty()) {
      size_t at = text.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    text.insert(text.rfind("</Root>"), extra);
    dir.Write("OxuLayouts.xsd", kxtest::TempDir::Read(builtIn.SchemaFile()));
    return dir.Write("OxuLayouts.xml", text);
  }

  kxtest::TempDir dir{"advworkspace-layout"};
  const OXU_BuiltInLayouts builtIn;
  std::vector<std::string> messages;
  KxMessageBoxHandler previous;
};

TEST_F(LayoutFile, BuiltInLayoutsPassTheirSchemaAndReadWhole) {
  const std::string& file = builtIn.File();
  ASSERT_FALSE(file.empty());
  OXU_LayoutXmlParser parser;
  ASSERT_TRUE(parser.FileOpen(file)) << parser.GetError();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(parser.GetManagerCount(), 73u);
  const char* roots[] = {"MPR_Export_Root", "DDD_Export_Root", "DDD_Export_Portrait_Root", "MPR_Curve_Root",
                         "MPR_Curve_Complete_Root", "MPR3+1_Compare2_Root", "MPR3+1_Compare4_Root",
                         "MPR2x2_Compare2_Root", "MPR2x2_Compare4_Root", "MPR3+1_Landscape_Root",
                         "MPR3+1_Portrait_Root", "MPR2x2_Root", "VA_Root", "Compare2_VolR_Root", "Compare4_VolR_Root",
                         "MPR+MIP_Root", "Main_3D_MIP_Root", "Main_3D_Sum_Root", "Main_3D_VolR_Root"};
  for (const char* root : roots) {
    ASSERT_TRUE(parser.SeekLabel(root)) << root;
    Dsp_ManagerInfo info;
    parser.GetManagerInfo(&info);
    EXPECT_EQ(info.project, "Vol") << root;
    EXPECT_EQ(info.type, "Root") << root;
  }
  // Not a root, but a manager of the file.
  EXPECT_TRUE(parser.SeekLabel("VA_Grp_Step3"));
  // A leaf has no sub-managers.
  ASSERT_TRUE(parser.SeekLabel("DDD_Window_MIP"));
  EXPECT_EQ(parser.GetNextSubManagerInfo(), nullptr);
  // Sub-managers in file order, with their rectangles and the area they hand on.
  ASSERT_TRUE(parser.SeekLabel("DDD_VolR_near_Protocols_Horizontally"));
  std::unique_ptr<Dsp_SubManagerInfo> first(parser.GetNextSubManagerInfo());
  std::unique_ptr<Dsp_SubManagerInfo> second(parser.GetNextSubManagerInfo());
  ASSERT_TRUE(first && second);
  EXPECT_EQ(parser.GetNextSubManagerInfo(), nullptr);
  EXPECT_EQ(first->submanager, "DDD_Window_VolR");
  EXPECT_EQ(first->extendLayout, "");
  EXPECT_EQ((std::vector<int>{first->x, first->y, first->w, first->h}), (std::vector<int>{0, 0, 288, 360}));
  EXPECT_EQ(second->submanager, "ProtocolControl");
  EXPECT_EQ(second->extendLayout, "DDD_Window_VolR");
  EXPECT_EQ((std::vector<int>{second->x, second->y, second->w, second->h}), (std::vector<int>{288, 0, 72, 360}));
  // SeekLabel rewinds; an unknown name leaves no current entry.
  ASSERT_TRUE(parser.SeekLabel("DDD_VolR_near_Protocols_Horizontally"));
  std::unique_ptr<Dsp_SubManagerInfo> again(parser.GetNextSubManagerInfo());
  EXPECT_EQ(again->submanager, "DDD_Window_VolR");
  EXPECT_FALSE(parser.SeekLabel("No_Such_Root"));
  EXPECT_EQ(parser.GetNextSubManagerInfo(), nullptr);
  // A second load of the same file changes nothing.
  ASSERT_TRUE(parser.FileOpen(file));
  EXPECT_EQ(parser.GetManagerCount(), 73u);
}

TEST_F(LayoutFile, ASiteLayoutAddedIsReadAndEditsOfKnownNamesWaitForTheNextReader) {
  std::string file = SiteFile(
      "  <Manager name=\"Site_Root\" project=\"DSP\" type=\"Root\">\n"
      "    <SubManager name=\"Site_Grp\" x=\"0\" y=\"0\" w=\"360\" h=\"360\"/>\n  </Manager>\n"
      "  <Manager name=\"Site_Grp\" project=\"DSP\" type=\"Grp\"/>\n");
  OXU_LayoutXmlParser parser;
  ASSERT_TRUE(parser.FileOpen(file)) << parser.GetError();
  EXPECT_EQ(parser.GetManagerCount(), 75u);
  ASSERT_TRUE(parser.SeekLabel("Site_Root"));
  std::unique_ptr<Dsp_SubManagerInfo> sub(parser.GetNextSubManagerInfo());
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->submanager, "Site_Grp");

  // The site's layout builds through the tree factory.
  OXU_ManagerTreeFactory factory;
  std::string error;
  std::shared_ptr<Dsp_Manager> root = OXU_BuildLayout(factory, file, "Site_Root", &error);
  ASSERT_TRUE(root) << error;
  EXPECT_EQ(root->GetName(), "Site_Root");
  EXPECT_TRUE(messages.empty());
}

struct BrokenCase {
  const char* what;
  const char* from;  // text of the built-in file replaced ...
  const char* to;    // ... by this
};

class BrokenSiteFile : public LayoutFile, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenSiteFile, IsRefusedNamingTheFileAndWhy) {
  const BrokenCase& c = GetParam();
  std::string file = SiteFile("", c.from, c.to);
  OXU_LayoutXmlParser parser;
  EXPECT_FALSE(parser.FileOpen(file));
  EXPECT_TRUE(parser.HasError());
  EXPECT_EQ(parser.GetManagerCount(), 0u);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind(OXU_LayoutXmlParser::kGrammarError, 0), 0u) << messages[0];
  EXPECT_NE(messages[0].find(file), std::string::npos) << messages[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenSiteFile,
    ::testing::Values(
        BrokenCase{"sub-manager naming no manager", "<SubManager name=\"MPR_Export\"",
                   "<SubManager name=\"MPR_Exprot\""},
        BrokenCase{"negative rectangle", "x=\"288\"", "x=\"-288\""},
        BrokenCase{"manager without type", "project=\"DDD\" type=\"MIP\"", "project=\"DDD\""},
        BrokenCase{"duplicate manager name", "<Manager name=\"DDD_Window_Sum\"", "<Manager name=\"DDD_Window_MIP\""},
        BrokenCase{"not well formed", "</Manager>", "</Manger>"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) {
      std::string name = info.param.what;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// Blocks that name each other width times over, depth levels deep: Site_Root, then
// Site_L1 .. Site_L<depth> (each level's block names the next level's width times).
std::string FanOutLayout(int width, int depth) {
  std::string text =
      "  <Manager name=\"Site_Root\" project=\"DSP\" type=\"Root\">\n"
      "    <SubManager name=\"Site_L1\" x=\"0\" y=\"0\" w=\"360\" h=\"360\"/>\n  </Manager>\n";
  for (int level = 1; level <= depth; ++level) {
    const std::string name = "Site_L" + std::to_string(level);
    if (level == depth) {
      text += "  <Manager name=\"" + name + "\" project=\"DSP\" type=\"Grp\"/>\n";
      continue;
    }
    text += "  <Manager name=\"" + name + "\" project=\"DSP\" type=\"Grp\">\n";
    for (int i = 0; i < width; ++i)
      text += "    <SubManager name=\"Site_L" + std::to_string(level + 1) + "\" x=\"" + std::to_string(i * 36) +
              "\" y=\"0\" w=\"36\" h=\"360\"/>\n";
    text += "  </Manager>\n";
  }
  return text;
}

// A schema-valid file of a few kilobytes whose blocks name each other ten times over,
// seven deep, would make ten million managers: it is refused with a message naming it,
// adds nothing, and the built-in layout serves; a wide but modest tree still builds.
TEST_F(LayoutFile, ALayoutThatWouldMakeTooManyManagersIsRefusedNamingTheFile) {
  const std::string file = SiteFile(FanOutLayout(10, 7));
  OXU_LayoutXmlParser parser;
  EXPECT_FALSE(parser.FileOpen(file));
  EXPECT_TRUE(parser.HasError());
  EXPECT_EQ(parser.GetManagerCount(), 0u);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(file), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("more than " + std::to_string(OXU_LayoutXmlParser::kMaxManagers) + " managers"),
            std::string::npos)
      << messages[0];

  // Through the tree factory: the file's refusal is told once, and a built-in layout
  // builds in its place.
  messages.clear();
  OXU_ManagerTreeFactory factory;
  std::string error;
  std::shared_ptr<Dsp_Manager> root = OXU_BuildLayout(factory, file, "MPR_Export_Root", &error);
  if (OXU_ManagerTreeFactory::HasProject("Vol") && OXU_ManagerTreeFactory::HasProject("MPR")) {
    ASSERT_TRUE(root) << error;
    EXPECT_EQ(root->GetName(), "MPR_Export_Root");
  }
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(file), std::string::npos) << messages[0];

  // Ten wide and three deep makes 1 + 1 + 10 + 100 managers: read and built.
  messages.clear();
  const std::string modest = SiteFile(FanOutLayout(10, 3));
  OXU_LayoutXmlParser reader;
  ASSERT_TRUE(reader.FileOpen(modest)) << reader.GetError();
  OXU_ManagerTreeFactory builder;
  root = OXU_BuildLayout(builder, modest, "Site_Root", &error);
  ASSERT_TRUE(root) << error;
  EXPECT_TRUE(messages.empty());
}

// Every XML file the workspace reads is refused when its entities would expand without
// end: the layout file names the file, adds nothing and the memory stays bounded.
TEST_F(LayoutFile, ALayoutFileWithAnEntityBombIsRefusedNamingIt) {
  const long long before = kxtest::ResidentBytesNow();
  for (const auto& [name, text] : kxtest::EntityBombs("Root")) {
    SCOPED_TRACE(name);
    messages.clear();
    const std::string file = dir.Write("OxuLayouts.xml", text);
    OXU_LayoutXmlParser parser;
    EXPECT_FALSE(parser.FileOpen(file));
    EXPECT_EQ(parser.GetManagerCount(), 0u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(file), std::string::npos) << messages[0];
  }
  if (before > 0) {
    EXPECT_LT(kxtest::PeakResidentBytes() - before, 300LL * 1024 * 1024);
  }
}

TEST_F(LayoutFile, AMissingFileIsRefusedNamingIt) {
  OXU_LayoutXmlParser parser;
  std::string file = dir.File("absent/OxuLayouts.xml");
  EXPECT_FALSE(parser.FileOpen(file));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(file), std::string::npos);
}

TEST_F(LayoutFile, ProjectNamesAreExactAndOnlyTheLibrariesBuiltMakeFactories) {
  OXU_ManagerTreeFactory factory;
  std::unique_ptr<Dsp_ManagerFactory> dsp(factory.CreateProjectFactory("DSP"));
  EXPECT_TRUE(dsp);
  for (const char* name : {"vol", "dsp", "", "Volume", "ddd"}) {
    std::unique_ptr<Dsp_ManagerFactory> none(factory.CreateProjectFactory(name));
    EXPECT_FALSE(none) << name;
  }
  EXPECT_EQ(&OXU_ManagerTreeFactory::Instance(), &OXU_ManagerTreeFactory::Instance());
}

TEST_F(LayoutFile, ASiteFileWithAnUnknownProjectOrTypeFallsBackToTheBuiltInLayout) {
  // The site's copy names an unknown project, or a type its project does not make, in the
  // MIP window of the 3D layout.
  const struct {
    const char* what;
    const char* to;
    const char* named;  // what the message names
  } cases[] = {{"unknown project", "name=\"DDD_Window_MIP\" project=\"DDX\" type=\"MIP\"", "DDX"},
               {"unknown type", "name=\"DDD_Window_MIP\" project=\"DDD\" type=\"MIPX\"", "MIPX"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    std::string file = SiteFile("", "name=\"DDD_Window_MIP\" project=\"DDD\" type=\"MIP\"", c.to);
    OXU_ManagerTreeFactory factory;
    std::string error;
    std::shared_ptr<Dsp_Manager> root = OXU_BuildLayout(factory, file, "Main_3D_MIP_Root", &error);
    if (OXU_ManagerTreeFactory::HasProject("Vol") && OXU_ManagerTreeFactory::HasProject("DDD")) {
      ASSERT_TRUE(root) << error;
      EXPECT_EQ(root->GetName(), "Main_3D_MIP_Root");
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find(file), std::string::npos) << messages[0];
      EXPECT_NE(messages[0].find(c.named), std::string::npos) << messages[0];
    } else {
      // Without the volume and 3D libraries neither file builds it (its root is a volume
      // manager), and both files' reasons are told.
      EXPECT_FALSE(root);
      EXPECT_NE(error.find(file), std::string::npos) << error;
      EXPECT_NE(error.find("built-in layouts: layout "), std::string::npos) << error;
    }
  }
}

TEST_F(LayoutFile, TheDocumentWritesMissingLayoutFilesAndKeepsASiteCopy) {
  std::string layout = dir.File("config/OxuLayouts.xml");
  std::string schema = dir.File("config/OxuLayouts.xsd");
  dir.Write("config/OxuLayouts.xsd", "edited on site");
  EXPECT_TRUE(OXU_Doc::CreateXmlLayoutFileAndSchema(layout, schema));
  EXPECT_EQ(kxtest::TempDir::Read(layout), kxtest::TempDir::Read(builtIn.File()));
  EXPECT_EQ(kxtest::TempDir::Read(schema), "edited on site");
  // A first start: the configuration folder does not exist yet.
  std::string fresh = dir.File("new/program/config/OxuLayouts.xml");
  EXPECT_TRUE(OXU_Doc::CreateXmlLayoutFileAndSchema(fresh, dir.File("new/program/config/OxuLayouts.xsd")));
  EXPECT_EQ(kxtest::TempDir::Read(fresh), kxtest::TempDir::Read(builtIn.File()));
}

// The built-in layouts lie in the temporary folder only while something reads them: their
// folder goes with the object that wrote it, and a layout built from them in place of a
// site's broken file leaves nothing of them behind.
TEST_F(LayoutFile, TheBuiltInLayoutsLeaveNothingInTheTemporaryFolder) {
  const std::string site = SiteFile("  <Manager name=\"Orphan\"/>\n");  // fails the schema
  kxtest::OwnTempRoot own;
  char temp[4096] = {0};
  ASSERT_NE(GetTempPathA(sizeof temp, temp), 0u);
  const auto leftovers = [&] {
    std::vector<std::string> found;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(temp, ignored))
      if (entry.path().filename().string().rfind("oxulayouts-", 0) == 0) found.push_back(entry.path().string());
    return found;
  };
  std::string file, schema;
  {
    const OXU_BuiltInLayouts layouts;
    file = layouts.File();
    schema = layouts.SchemaFile();
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.rfind(temp, 0), 0u) << file;  // in the user's private temporary folder
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(std::filesystem::exists(schema));
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(file).parent_path())) << file;
  EXPECT_TRUE(leftovers().empty());

  OXU_ManagerTreeFactory factory;
  std::string error;
  std::shared_ptr<Dsp_Manager> root = OXU_BuildLayout(factory, site, "Main_3D_MIP_Root", &error);
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages[0].find(site), std::string::npos) << messages[0];
  if (OXU_ManagerTreeFactory::HasProject("Vol") && OXU_ManagerTreeFactory::HasProject("DDD")) {
    ASSERT_TRUE(root) << error;  // from the built-in layouts
    EXPECT_EQ(root->GetName(), "Main_3D_MIP_Root");
  }
  const std::vector<std::string> left = leftovers();
  EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace

// ---- the MPR layouts ----------------------------------------------------------------------

namespace {

// Each MPR group of a built-in layout gets the MPR windows of its block, with the role and
// orientation of their layout type, all sharing the group's reference point.
TEST_F(LayoutFile, TheMPRLayoutsBuildTheirWindowsWithTheRolesOfTheirTypes) {
  if (!OXU_ManagerTreeFactory::HasProject("MPR")) GTEST_SKIP() << "no MPR library in this build";
  struct Layout {
    const char* root;
    int groups;
  };
  const Layout layouts[] = {{"MPR3+1_Landscape_Root", 1}, {"MPR3+1_Portrait_Root", 1}, {"MPR2x2_Root", 1},
                            {"MPR3+1_Compare2_Root", 2},  {"MPR3+1_Compare4_Root", 4}, {"MPR2x2_Compare2_Root", 2},
                            {"MPR2x2_Compare4_Root", 4}};
  struct Role {
    const char* type;
    int role, orientation;
  };
  const Role roles[] = {{"Main", MPR_Role_Main, MPR_OrientationNone},
                        {"Axial", MPR_Role_Reference, MPR_OrientationAxial},
                        {"Coronal", MPR_Role_Reference, MPR_OrientationCoronal},
                        {"Sagittal", MPR_Role_Reference, MPR_OrientationSagittal}};
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.root);
    OXU_ManagerTreeFactory factory;
    std::string error;
    std::shared_ptr<Dsp_Manager> root = OXU_BuildLayout(factory, builtIn.File(), l.root, &error);
    ASSERT_TRUE(root) << error;
    auto* top = dynamic_cast<Dsp_GrpManager*>(root.get());
    ASSERT_TRUE(top);
    ASSERT_EQ(top->GetNSubManagers(), l.groups);
    for (int g = 0; g < top->GetNSubManagers(); ++g) {
      auto* group = dynamic_cast<MPR_GrpManager*>(top->GetSubManager(g).get());
      ASSERT_TRUE(group);
      group->Initialize();
      ASSERT_EQ(group->GetNSubManagers(), 4);
      int seen = 0;
      for (int w = 0; w < group->GetNSubManagers(); ++w) {
        auto* window = dynamic_cast<MPR_WndManager*>(group->GetSubManager(w).get());
        ASSERT_TRUE(window);
        for (const Role& r : roles)
          if (*window->GetType() == r.type) {
            EXPECT_EQ(window->GetRole(), r.role) << r.type;
            EXPECT_EQ(window->GetOrientation(), r.orientation) << r.type;
            ++seen;
          }
        EXPECT_EQ(window->GetMPRParams()->GetRefPoint(), group->GetMPRParams()->GetRefPoint());
      }
      EXPECT_EQ(seen, 4);
      EXPECT_TRUE(group->GetSubManagerByRole(MPR_Role_Main));
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
  }
}

}  // namespace

TEST_F(LayoutFile, TheVesselLayoutBuildsWhenItsLibraryIsInTheBuild) {
  if (!OXU_ManagerTreeFactory::HasProject("VA")) GTEST_SKIP() << "no vessel analysis library in this build";
  OXU_ManagerTreeFactory factory;
  std::string error;
  std::shared_ptr<Dsp_Manager> root = OXU_BuildLayout(factory, builtIn.File(), "VA_Root", &error);
  ASSERT_TRUE(root) << error;
  EXPECT_EQ(root->GetName(), "VA_Root");
  EXPECT_TRUE(messages.empty());
}
