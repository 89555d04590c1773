/*
 * Follows a settings document from its source to disk: it is loaded from the file or, if there is
 * none, from a default resource, and written back by Terminate only after being marked. The object
 * has to be initialized with a path, a module name and a resource number before the document is
 * asked for. The remaining tests fix the edges: no source at all, a broken file, an unexpected
 * root name and a module that is not named.
 */
#include <corekit/XB_XmlFile.h>

#include <mfc/ModuleState.h>
#include <win32/resources.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using VARN_Utils::XB_XmlFile;
namespace fs = std::filesystem;

namespace {

class XmlFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The XML library must be running before a document is parsed. TearDown stops it after the
    // objects local to the test body have been destroyed.
    ASSERT_TRUE(XML::CGXML::initXmlAPI());
    folder = fs::temp_directory_path() /
             ("corekit-xml-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
  }
  void TearDown() override {
    fs::remove_all(folder);
    XML::CGXML::TerminateXmlAPI();
  }
  static std::string Attribute(XML::DOMNode* node, const char* name) {
    std::string value;
    if (!node || !XML::CGXML::GetAttributeValue(node, name, value)) return "<none>";
    return value;
  }
  static std::string Text(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path folder;
};

}  // namespace

TEST_F(XmlFileTest, WithoutFileOrDefaultThereIsNoDocument) {
  XB_XmlFile settings;
  // Neither the file nor a resource 0 exists, so Initialize succeeds and the failure shows up when
  // the document is requested.
  ASSERT_TRUE(settings.Initialize((folder / "config.xml").string().c_str(), "corekit_tests", 0));
  EXPECT_EQ(settings.GetXml(), nullptr);
  EXPECT_EQ(settings.GetXml(), nullptr);  // each call tries again
  EXPECT_EQ(settings.GetRoot(), nullptr);
  EXPECT_EQ(settings.GetFirstNode("Layout"), nullptr);
  // With no document there is nothing to write, and Save reports that.
  EXPECT_FALSE(settings.Save());
  EXPECT_FALSE(settings.IsLoadedFromFile());
}

TEST_F(XmlFileTest, FallsBackToTheResourceAndSavesItselfWhenChanged) {
  const fs::path path = folder / "Config" / "Workspace" / "config.xml";
  const HINSTANCE before = AfxGetResourceHandle();
  {
    XB_XmlFile settings;
    // The ".dll" ending is accepted here, while other tests give the same module without it.
    ASSERT_TRUE(settings.Initialize(path.string().c_str(), "corekit_tests.dll", 2001));
    // The path is put together again from folder and file name, with a backslash before the name.
    EXPECT_EQ(settings.GetFilePath(), (folder / "Config" / "Workspace").string() + "\\config.xml");
    ASSERT_NE(settings.GetXml(), nullptr);
    EXPECT_FALSE(settings.IsLoadedFromFile());
    EXPECT_EQ(AfxGetResourceHandle(), before);  // the resource module was switched for the lookup only
    XML::DOMNode* layout = settings.GetFirstNode("Layout");
    EXPECT_EQ(Attribute(layout, "name"), "Standard");
    EXPECT_EQ(Attribute(settings.GetFirstNode("Display"), "monitor"), "1");

    // Change it, mark it, and end: the missing folders are made and the file written.
    ASSERT_NE(settings.GetXml()->AddNewAttribute("last", "Mammo", static_cast<XML::DOMElement*>(layout)), nullptr);
    settings.ToBeSave();
    settings.Terminate();
    ASSERT_TRUE(fs::exists(path));
  }
  // The next start reads the file.
  XB_XmlFile again;
  // Same arguments as before, but the file now exists and takes precedence over the resource.
  again.Initialize(path.string().c_str(), "corekit_tests.dll", 2001);
  ASSERT_NE(again.GetXml(), nullptr);
  EXPECT_TRUE(again.IsLoadedFromFile());
  EXPECT_EQ(Attribute(again.GetFirstNode("Layout"), "last"), "Mammo");
  EXPECT_NE(Text(path).find("\n  <Layouts"), std::string::npos);  // pretty-printed
}

TEST_F(XmlFileTest, NothingIsWrittenUnlessMarked) {
  const fs::path path = folder / "sub" / "config.xml";
  {
    XB_XmlFile settings;
    settings.Initialize(path.string().c_str(), "corekit_tests", 2001);
    ASSERT_NE(settings.GetXml(), nullptr);
    // Without a mark, Terminate leaves the disk alone although a document is loaded.
    settings.Terminate();  // not marked
    EXPECT_FALSE(fs::exists(path));
    settings.ToBeSave();   // marked, but destruction alone never writes
  }
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(XmlFileTest, ABrokenFileIsNotReplacedByTheDefault) {
  const fs::path path = folder / "config.xml";
  // The elements are left open, so parsing must fail. The temporary stream closes at once, which
  // puts the text on disk before the load.
  std::ofstream(path) << "<root><Layouts>";
  XB_XmlFile settings;
  settings.Initialize(path.string().c_str(), "corekit_tests", 2001);
  // An existing file rules out the default even when it cannot be parsed.
  EXPECT_EQ(settings.GetXml(), nullptr);
  EXPECT_FALSE(settings.IsLoadedFromFile());
  settings.ToBeSave();
  // The mark alone is not enough: no document was loaded, so nothing overwrites the file.
  settings.Terminate();
  EXPECT_EQ(Text(path), "<root><Layouts>");  // the user's file is left as it was
}

TEST_F(XmlFileTest, ADocumentWhoseRootIsNotNamedRootHasNoRoot) {
  XB_XmlFile settings;
  settings.Initialize((folder / "other.xml").string().c_str(), "corekit_tests", 2003);
  // The document itself loads; it is the lookup of the root, and of nodes below it, that gives
  // null.
  ASSERT_NE(settings.GetXml(), nullptr);
  EXPECT_EQ(settings.GetRoot(), nullptr);
  EXPECT_EQ(settings.GetFirstNode("Display"), nullptr);
}

TEST_F(XmlFileTest, WithoutAModuleNameTheCurrentResourceModuleIsUsed) {
  const HINSTANCE before = AfxGetResourceHandle();
  XB_XmlFile fromMain;
  fromMain.Initialize((folder / "a.xml").string().c_str(), "", 2001);
  EXPECT_EQ(fromMain.GetXml(), nullptr);  // the program's own module has no such resource
  AfxSetResourceHandle(GetModuleHandleA("corekit_tests"));
  XB_XmlFile fromTests;
  // A null module name is treated like the empty one above, and now the current module does hold
  // resource 2001.
  fromTests.Initialize((folder / "b.xml").string().c_str(), nullptr, 2001);
  EXPECT_NE(fromTests.GetXml(), nullptr);
  // Put back before the next case, which names its module and does not depend on the handle.
  AfxSetResourceHandle(before);
  // An empty resource gives no document.
  XB_XmlFile empty;
  empty.Initialize((folder / "c.xml").string().c_str(), "corekit_tests", 2002);
  EXPECT_EQ(empty.GetXml(), nullptr);
}
