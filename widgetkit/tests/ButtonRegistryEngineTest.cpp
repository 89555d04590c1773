// Filling the button registry from an identifier document and a language document, from
// a module resource and a file, with automatic identifiers and failing buttons.
#include <widgetkit/ZRMFC_ConfigIDTagXML.h>
#include <widgetkit/ZRMFC_XMLToRCLibraryEngine.h>

#include <artpack/RC_Library.h>
#include <mfc/ModuleState.h>
#include <testsupport/TempDir.h>
#include <testsupport/XmlDocs.h>
#include <win32/resources.h>

#include <gtest/gtest.h>

namespace {

// Loads toolbar button descriptors from an identifier document and a language document into one
// static registry, then reads them back by name and by identifier. The documents come either from
// a module resource plus a file or from parsed text. Because the registry outlives a test, SetUp
// calls InitButton before each one, and the absolute sizes checked below (4 and 0) depend on that.
// Tests that read the resource must also hold a ResourceModule while the engine runs.
class RegistryEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    RC_Library::Buttons();
    RC_Library::InitButton();
  }
};

// The resource module is the test program's while the engine reads its ConfigID resource.
struct ResourceModule {
  // The initializer list runs before the body, so the old handle is saved before it is replaced.
  // The destructor puts it back even when an ASSERT leaves the test early.
  explicit ResourceModule(HINSTANCE module) : saved(AfxGetResourceHandle()) { AfxSetResourceHandle(module); }
  ~ResourceModule() { AfxSetResourceHandle(saved); }
  HINSTANCE saved;
};

TEST_F(RegistryEngine, AutomaticIdentifiersMatchTheToolbarReader) {
  ResourceModule module(KX_THIS_MODULE());
  ZRMFC_XMLToRCLibraryEngine engine;
  const std::string lang = std::string(KX_SOURCE_DIR) + "/widgetkit/tests/data/LangAuto.xml";
  ASSERT_TRUE(engine.ExtractButtons(3001, "XML", lang.c_str()));
  // Expected result per button. The three "mixed" buttons take consecutive identifiers 49999,
  // 50000 and 50001; ACTION_EXIT stands between them with 13000 and uses up no number of that
  // sequence.
  struct Want {
    const char* name;
    int id;
    const char* action;
    int small, big;
    const char* text;
    const char* tooltip;
  } wanted[] = {
      {"ACTION_DISTANCE", 49999, "mixed", 12023, 12024, "", "Mesurer une distance"},
      {"ACTION_ANGLE", 50000, "mixed", 12025, 12026, "", ""},
      {"ACTION_EXIT", 13000, "", 12001, 12004, "", ""},
      {"ACTION_ZOOM", 50001, "mixed", 12027, 12028, "Z", "Zoom"},
  };
  for (const Want& w : wanted) {
    SCOPED_TRACE(w.name);
    const RC_ButtonDesc d = RC_Library::Button(w.name);
    EXPECT_EQ(w.name, d.name);
    EXPECT_EQ(w.id, d.id);
    EXPECT_EQ(w.action, d.actionType);
    EXPECT_EQ(w.small, d.smallImageId);
    EXPECT_EQ(w.big, d.bigImageId);
    EXPECT_EQ(w.text, d.text);
    EXPECT_EQ(w.tooltip, d.tooltip);
    // The cast selects the lookup by identifier, so both ways into the registry must lead to the
    // same button.
    EXPECT_EQ(w.name, RC_Library::Button(static_cast<unsigned>(w.id)).name);
  }
  EXPECT_EQ(4u, RC_Library::Buttons().GetSize());  // sliders are not registered
  // An unknown name yields a descriptor with identifier -1, which the failure tests below use as
  // the sign of "not registered".
  EXPECT_EQ(-1, RC_Library::Button("NOT_REGISTERED").id);

  // The toolbar's own reader hands out the same identifiers for the same document.
  int size = 0;
  HRSRC r = FindResourceA(KX_THIS_MODULE(), MAKEINTRESOURCEA(3001), "XML");
  ASSERT_TRUE(r);
  size = static_cast<int>(SizeofResource(KX_THIS_MODULE(), r));
  XML::CGXML xml;
  // Resource data carries no terminator, so the parser is given the byte count from
  // SizeofResource.
  ASSERT_TRUE(xml.Load(static_cast<const void*>(LockResource(LoadResource(KX_THIS_MODULE(), r))),
                       static_cast<unsigned int>(size)));
  ZRMFC_ConfigIDTagXML ids;
  ids.o_bSerializeFromXml(xml.GetDocument()->getDocumentElement());
  for (const Want& w : wanted) {
    // Reset in each round, so a lookup that leaves the variable untouched cannot pass with the
    // previous button's number.
    int id = 0;
    EXPECT_TRUE(ids.o_GetInfosID(w.name, id));
    EXPECT_EQ(w.id, id) << w.name;
  }
}

TEST_F(RegistryEngine, MissingResourceOrFileFails) {
  ResourceModule module(KX_THIS_MODULE());
  ZRMFC_XMLToRCLibraryEngine engine;
  const std::string lang = std::string(KX_SOURCE_DIR) + "/widgetkit/tests/data/LangAuto.xml";
  // The language file is a good one here, so the failure comes from resource 3999. The two later
  // calls turn this round: good resource, bad language file.
  EXPECT_FALSE(engine.ExtractButtons(3999, "XML", lang.c_str()));
  EXPECT_EQ(0u, RC_Library::Buttons().GetSize());
  kxtest::TempDir dir;
  EXPECT_FALSE(engine.ExtractButtons(3001, "XML", dir.File("missing.xml").c_str()));
  // Neither element is closed, so the file exists but is not well-formed XML.
  const std::string broken = dir.Write("broken.xml", "<ConfigLanguage><ButtonLang>");
  EXPECT_FALSE(engine.ExtractButtons(3001, "XML", broken.c_str()));
}

// The first button is complete, the second lacks ImageSmall, and the third is complete but comes
// after the failure. ID='0' asks for an automatic identifier, so "first" receives 49999, the begin
// of the range.
TEST_F(RegistryEngine, AFailingButtonStopsTheAddingButNotTheReading) {
  XML::CGXML ids, lang;
  ASSERT_TRUE(kxtest::LoadText(ids,
                               "<ConfigID><IdAutoRange begin='49999' end='1'/><ButtonsID>"
                               "<Button name='first' ID='0'><ImageBig ID='1'/><ImageSmall ID='2'/></Button>"
                               "<Button name='nosmall' ID='0'><ImageBig ID='3'/></Button>"
                               "<Button name='after' ID='0'><ImageBig ID='5'/><ImageSmall ID='6'/></Button>"
                               "</ButtonsID></ConfigID>"));
  ASSERT_TRUE(kxtest::LoadText(lang,
                               "<ConfigLanguage><ButtonLang><Button name='first'><ToolTip>t</ToolTip></Button>"
                               "</ButtonLang></ConfigLanguage>"));
  ZRMFC_XMLToRCLibraryEngine engine;
  // A false result does not mean an empty registry: buttons added before the failing one stay,
  // with no rollback.
  EXPECT_FALSE(engine.ExtractButtons(ids, lang));
  EXPECT_EQ(49999, RC_Library::Button("first").id);
  EXPECT_EQ(-1, RC_Library::Button("nosmall").id);
  EXPECT_EQ(-1, RC_Library::Button("after").id);
  // The language pass is not made after a failure.
  EXPECT_EQ("", RC_Library::Button("first").tooltip);
}

TEST_F(RegistryEngine, WrongRootsAndMissingGroupsFail) {
  // Each case breaks one thing. The first three spoil the identifier document and the last three
  // the language document, while the other document of the pair keeps its root and group.
  struct Case {
    const char* what;
    const char* ids;
    const char* lang;
  } cases[] = {
      {"identifier root", "<Other><ButtonsID/></Other>", "<ConfigLanguage><ButtonLang/></ConfigLanguage>"},
      {"no ButtonsID", "<ConfigID/>", "<ConfigLanguage><ButtonLang/></ConfigLanguage>"},
      {"range without begin", "<ConfigID><IdAutoRange end='5'/><ButtonsID/></ConfigID>",
       "<ConfigLanguage><ButtonLang/></ConfigLanguage>"},
      {"language root", "<ConfigID><ButtonsID/></ConfigID>", "<Other><ButtonLang/></Other>"},
      {"no ButtonLang", "<ConfigID><ButtonsID/></ConfigID>", "<ConfigLanguage/>"},
      {"nameless language entry", "<ConfigID><ButtonsID/></ConfigID>",
       "<ConfigLanguage><ButtonLang><Button/></ButtonLang></ConfigLanguage>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Documents and engine are new for each case, so nothing read in one can influence the next.
    XML::CGXML ids, lang;
    ASSERT_TRUE(kxtest::LoadText(ids, c.ids));
    ASSERT_TRUE(kxtest::LoadText(lang, c.lang));
    ZRMFC_XMLToRCLibraryEngine engine;
    EXPECT_FALSE(engine.ExtractButtons(ids, lang));
  }
}

}  // namespace
