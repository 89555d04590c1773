// The tree factory builds a manager tree from the layout text file; an incomplete or
// inconsistent layout builds nothing and says why.
#include <viewgrid/Dsp_GrpManager.h>
#include <viewgrid/Dsp_ManagerFactory.h>
#include <viewgrid/Dsp_RootManager.h>

#include "TreeFixture.h"

#include <testsupport/TempDir.h>

#include <gtest/gtest.h>

namespace {

// Test project "CELL": a leaf of type "Msg".
struct CellFactory : Dsp_ManagerFactory {
  std::shared_ptr<Dsp_Manager> CreateManager(std::string type) override {
    if (type == "Msg") return std::make_shared<vgtest::Leaf>("", nullptr);
    return nullptr;
  }
};

struct TreeFactory : Dsp_ManagerTreeFactory {
  Dsp_ManagerFactory* CreateProjectFactory(std::string project) override {
    if (project == "DSP") return new Dsp_ManagerFactory();
    if (project == "CELL") return new CellFactory();
    return nullptr;
  }
};

class Factory : public ::testing::Test {
 protected:
  std::shared_ptr<Dsp_Manager> Build(const std::string& text, const std::string& label = "Root") {
    factory.SetFile(dir.Write("layout" + std::to_string(++count) + ".txt", text));
    factory.SetParser(&parser);
    return factory.CreateManagerStructure(label);
  }
  kxtest::TempDir dir{"viewgrid-factory"};
  Dsp_LayoutParser parser;
  TreeFactory factory;
  int count = 0;
};

const char* kTwoByTwo =
    "Root\n{\n project=DSP type=Root\n x=0 y=0 w=360 h=180 submanager=Top\n x=0 y=180 w=360 h=180 submanager=Bottom\n}\n"
    "Top\n{\n project=DSP type=Grp\n x=0 y=0 w=180 h=360 submanager=Cell\n x=180 y=0 w=180 h=360 submanager=Cell\n}\n"
    "Bottom\n{\n project=DSP type=Grp\n x=0 y=0 w=180 h=360 submanager=Cell\n x=180 y=0 w=180 h=360 submanager=Cell\n}\n"
    "Cell\n{\n project=CELL type=Msg\n}\n";

TEST_F(Factory, BuildsTheTreeOfTheLayoutFile) {
  std::shared_ptr<Dsp_Manager> root = Build(kTwoByTwo);
  ASSERT_NE(root, nullptr) << factory.GetError();
  auto* rootManager = dynamic_cast<Dsp_RootManager*>(root.get());
  ASSERT_NE(rootManager, nullptr);
  EXPECT_EQ(root->GetName(), "Root");
  EXPECT_EQ(*root->GetType(), "Root");
  EXPECT_EQ(root->GetMetaFactory(), &factory);
  EXPECT_EQ(root->GetLayout()->GetRelativeRect(), TI_Rect(0, 0, 360, 360));
  ASSERT_EQ(rootManager->GetNSubManagers(), 2);
  auto bottom = std::dynamic_pointer_cast<Dsp_GrpManager>(rootManager->GetSubManager(1));
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(bottom->GetName(), "Bottom");
  EXPECT_EQ(bottom->GetLayout()->GetRelativeRect(), TI_Rect(0, 180, 360, 180));
  ASSERT_EQ(bottom->GetNSubManagers(), 2);
  EXPECT_NE(bottom->GetSubManager(0), bottom->GetSubManager(1));  // one manager per line
  root->CalcAbsRect(TI_Rect(0, 0, 640, 480));
  EXPECT_EQ(bottom->GetSubManager(1)->GetRect(), TI_Rect(320, 240, 320, 240));
  EXPECT_EQ(bottom->GetSubManager(1)->GetName(), "Cell");
}

TEST_F(Factory, IncompleteOrInconsistentLayoutsBuildNothingAndSayWhy) {
  struct Case {
    const char* name;
    std::string text;
    const char* error;
  } cases[] = {
      {"missing root label", kTwoByTwo, "label \"Main\" not found"},
      {"missing child label", "Main\n{\n project=DSP type=Root\n x=0 y=0 w=360 h=360 submanager=Gone\n}\n",
       "label \"Gone\" not found"},
      {"unknown project", "Main\n{\n project=XYZ type=Root\n}\n", "project \"XYZ\""},
      {"lower-case type", "Main\n{\n project=DSP type=root\n}\n", "type \"root\""},
      {"children of a leaf", "Main\n{\n project=CELL type=Msg\n x=0 y=0 w=1 h=1 submanager=Main\n}\n", "not a group"},
      {"labels naming each other", "Main\n{\n project=DSP type=Grp\n x=0 y=0 w=360 h=360 submanager=Main\n}\n",
       "nested deeper"},
      {"malformed child line", "Main\n{\n project=DSP type=Root\n x=0 y=zero\n}\n", "expected \" x=<n>"},
      {"no closing line", "Main\n{\n project=DSP type=Grp\n", "ends before the closing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Build(c.text, "Main"), nullptr);
    EXPECT_NE(factory.GetError().find(c.error), std::string::npos) << factory.GetError();
  }
  // The file was closed again: the same factory builds a good layout afterwards.
  EXPECT_NE(Build(kTwoByTwo), nullptr);
  EXPECT_EQ(factory.GetError(), "");
}

TEST(ManagerFactory, KnowsRootAndGrpExactly) {
  Dsp_ManagerFactory factory;
  EXPECT_NE(dynamic_cast<Dsp_RootManager*>(factory.CreateManager("Root").get()), nullptr);
  auto group = factory.CreateManager("Grp");
  ASSERT_NE(group, nullptr);
  EXPECT_STREQ(group->GClassName(), "Dsp_GrpManager");
  EXPECT_EQ(factory.CreateManager("root"), nullptr);
  EXPECT_EQ(factory.CreateManager(""), nullptr);
}

}  // namespace

namespace {

// A parser that tells when it is freed.
struct CountedParser : Dsp_LayoutParser {
  explicit CountedParser(int* freed) : freed(freed) {}
  ~CountedParser() override { ++*freed; }
  int* freed;
};

}  // namespace

// A parser handed over owned lives with the factory and its copies, survives a plain
// parser selected for a while, and is freed once; a plain parser is never freed.
TEST_F(Factory, OwnsTheParserItIsHandedAndNoOther) {
  int freedOwned = 0, freedReplaced = 0, freedPlain = 0;
  CountedParser plain(&freedPlain);
  {
    TreeFactory owner;
    owner.SetParser(std::make_unique<CountedParser>(&freedReplaced));
    owner.SetParser(std::make_unique<CountedParser>(&freedOwned));
    EXPECT_EQ(freedReplaced, 1);  // the replaced one is freed at once
    Dsp_LayoutParser* owned = owner.GetParser();
    {
      TreeFactory copy = owner;
      EXPECT_EQ(copy.GetParser(), owned);
    }
    EXPECT_EQ(freedOwned, 0);  // a copy going away leaves the parser to the original

    owner.SetParser(&plain);
    EXPECT_EQ(owner.GetParser(), &plain);
    EXPECT_EQ(freedOwned, 0);  // still held, so it can be selected again
    owner.SetParser(owned);
    owner.SetFile(dir.Write("owned.txt", kTwoByTwo));
    std::shared_ptr<Dsp_Manager> root = owner.CreateManagerStructure("Root");
    EXPECT_NE(root, nullptr) << owner.GetError();
  }
  EXPECT_EQ(freedOwned, 1);
  EXPECT_EQ(freedReplaced, 1);
  EXPECT_EQ(freedPlain, 0);
}
