// The toolbar readers, layout and drawing over damaged documents: the shipped documents
// with elements removed and attributes deleted or replaced by odd values (empty, not a
// number, negative, zero, far beyond range). Every reader must answer without crashing
// and without reading or writing outside its memory (run under the sanitizers).
#include <testsupport/ShippedDocs.h>
#include <testsupport/SurfaceFixture.h>
#include <testsupport/TempDir.h>
#include <testsupport/XmlDocs.h>
#include "ToolbarFixture.h"

#include <widgetkit/ZRMFC_CXmlCommonQuery.h>
#include <widgetkit/ZRMFC_Section.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>
#include <widgetkit/ZRMFC_XMLToRCLibraryEngine.h>

#include <artpack/RC_Library.h>

#include <gtest/gtest.h>

#include <random>

namespace {

// Every element below root, in document order, walked directly.
void Collect(XML::DOMNode* node, std::vector<XML::DOMElement*>& out) {
  for (XML::DOMNode* c = node->getFirstChild(); c; c = c->getNextSibling())
    if (c->getNodeType() == XML::DOMNode::ELEMENT_NODE) {
      out.push_back(static_cast<XML::DOMElement*>(c));
      Collect(c, out);
    }
}
std::vector<XML::DOMElement*> AllElements(XML::DOMElement* root) {
  std::vector<XML::DOMElement*> out;
  Collect(root, out);
  return out;
}

// Damages a few elements of the document.
void Damage(XML::DOMElement* root, std::mt19937& random) {
  static const char* const odd[] = {"", "abc", "-7", "0", "2147483647", "-2147483648", "99999999999", "0x10",
                                    "12345", "true", "*"};
  for (int n = 0; n < 4; ++n) {
    std::vector<XML::DOMElement*> elements = AllElements(root);
    if (elements.empty()) return;
    XML::DOMElement* e = elements[random() % elements.size()];
    const int what = static_cast<int>(random() % 3);
    xercesc::DOMNamedNodeMap* attrs = e->getAttributes();
    if (what == 0) {
      e->getParentNode()->removeChild(e)->release();
    } else if (attrs && attrs->getLength() > 0) {
      XML::DOMAttr* a = static_cast<XML::DOMAttr*>(attrs->item(random() % attrs->getLength()));
      // Font sizes stay sane: a font of a billion pixels is another matter than reading.
      const std::string name = XML::ToLocal(a->getName());
      if (what == 1)
        e->removeAttributeNode(a)->release();
      else if (name != "FontSize")
        a->setValue(XML::ToUnicode(odd[random() % std::size(odd)]).c_str());
    }
  }
}

struct Reader {
  XML::CGXML ids, lang, layout;
  static std::vector<XML::DOMElement*> Elements(XML::DOMElement* root, const char* name) {
    std::vector<XML::DOMElement*> out;
    xercesc::DOMNodeList* list = root->getElementsByTagName(XML::ToUnicode(name).c_str());
    for (XMLSize_t i = 0; i < list->getLength(); ++i) out.push_back(static_cast<XML::DOMElement*>(list->item(i)));
    return out;
  }
};

TEST(ToolbarRobustness, DamagedDocumentsAreReadWithoutHarm) {
  kxtest::ViewerImages images;  // image values set, so buttons look for their pictures
  std::mt19937 random(20261217);
  const char* const sets[][3] = {{"ConfigID_Viewer.xml", "LangFR.xml", "ToolBar_Viewer.xml"},
                                 {"ConfigID_Workspace.xml", "LangEN.xml", "ToolBar_Workspace.xml"}};
  int read = 0;
  for (int round = 0; round < 60; ++round) {
    const auto& set = sets[round % 2];
    Reader r;
    XML::DOMElement* idRoot = kxtest::LoadShipped(r.ids, set[0]);
    XML::DOMElement* langRoot = kxtest::LoadShipped(r.lang, set[1]);
    XML::DOMElement* layoutRoot = kxtest::LoadShipped(r.layout, set[2]);
    ASSERT_TRUE(idRoot && langRoot && layoutRoot);
    Damage(idRoot, random);
    Damage(langRoot, random);
    Damage(layoutRoot, random);

    ZRMFC_ConfigIDTagXML ids;
    ZRMFC_ConfigLangTagXml lang;
    ids.o_bSerializeFromXml(idRoot);
    lang.o_bSerializeFromXml(langRoot);
    kxtest::FakeToolbar host;
    ZRMFC_ContainerList top;
    top.o_SetOwner(&host);
    read += top.o_bSerializeFromXml(layoutRoot, ids, lang, round % 3 * 100);
    std::vector<std::unique_ptr<ZRMFC_SectionGroup>> groups;
    for (XML::DOMElement* e : Reader::Elements(layoutRoot, "SectionGroup")) {
      groups.push_back(std::make_unique<ZRMFC_SectionGroup>());
      groups.back()->o_SetOwner(&host);
      groups.back()->o_bSerializeFromXml(e, ids, lang, 0);
    }
    std::vector<std::unique_ptr<ZRMFC_AdaptableSection>> adaptables;
    for (XML::DOMElement* e : Reader::Elements(layoutRoot, "SectionAdaptable")) {
      adaptables.push_back(std::make_unique<ZRMFC_AdaptableSection>());
      adaptables.back()->o_bSerializeFromXml(e, ids, lang, 0);
      adaptables.back()->o_SetToolbar(&host);
    }
    top.o_UpdateDisplayRect(102, 800, 0);
    top.o_UpdateLanguageXml(lang);
    kxtest::Canvas canvas(800, 102);
    top.o_Draw(canvas.dc());
    for (auto& g : groups) {
      g->o_UpdateDisplayRect(102, 800, 0);
      g->o_Create(nullptr);
      g->o_SetSection(g->o_GetDefaultSection());
      g->o_SetSection(0);
      g->o_SetSubSection(0, 0);
      g->o_Draw(canvas.dc());
    }
    host.test.setCallback([](void*, int, int, const char* v) { return v && *v == 'M'; }, nullptr);
    for (auto& a : adaptables) {
      a->o_UpdateDisplayRect(102, 800, 0);
      a->o_Create(nullptr);
      a->o_UpdateCriterion();
      a->o_Draw(canvas.dc());
    }
    RC_Library::InitButton();
    ZRMFC_XMLToRCLibraryEngine engine;
    engine.ExtractButtons(r.ids, r.lang);
  }
  RC_Library::InitButton();
  EXPECT_GT(read, 0);  // most damaged layouts still have their name
}

}  // namespace

namespace {

// The toolbar's three files (its layout, the button identifiers, the language texts),
// each in turn holding entities that would expand to gigabytes: the bar is not read, by
// the reader of three files as by the program's reader (identifiers and texts read by
// the caller), the button registry's reader refuses the identifiers as well,
// every file is left as it was and the memory stays bounded.
TEST(ToolbarDocumentFiles, EntityBombsInTheLayoutIdentifierOrLanguageFileAreRefused) {
  kxtest::ViewerImages images;
  kxtest::TempDir dir("widgetkit-bombs");
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Bombs", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 400)));
  const long long before = kxtest::ResidentBytesNow();
  const struct {
    const char* file;
    const char* root;
  } roles[] = {{"ToolBar_Viewer.xml", "ToolBar"}, {"ConfigID_Viewer.xml", "ConfigID"}, {"LangEN.xml", "ConfigLanguage"}};
  for (const auto& role : roles) {
    for (const auto& [name, text] : kxtest::EntityBombs(role.root)) {
      SCOPED_TRACE(std::string(role.file) + ": " + name);
      std::string paths[3];
      for (int k = 0; k < 3; ++k)
        paths[k] = dir.Write(roles[k].file, roles[k].file == role.file
                                                ? text
                                                : kxtest::TempDir::Read(kxtest::ToolbarDocument(roles[k].file)));
      const std::string& bomb = paths[&role - roles];
      {
        ZRMFC_VarnToolBarSection bar(frame);
        EXPECT_FALSE(bar.o_bSerializeFromXmlFile(paths[0], paths[1], paths[2]));
      }
      XML::CGXML ids, lang;
      const bool idsRead = ids.Load(paths[1].c_str());
      const bool langRead = lang.Load(paths[2].c_str());
      EXPECT_EQ(idsRead, role.file != roles[1].file);
      EXPECT_EQ(langRead, role.file != roles[2].file);
      XML::CGXML& refused = role.file == roles[1].file ? ids : lang;
      if (role.file != roles[0].file) {
        ASSERT_NE(refused.GetErrors(), nullptr);
        EXPECT_FALSE(refused.GetErrors()->GetFirstErrorString().empty());
      }
      {
        // The program's reader: identifiers and texts loaded by the caller; texts that
        // could not be read leave the description's own, the others refuse the bar.
        ZRMFC_VarnToolBarSection bar(frame);
        const bool read = bar.o_bSerializeFromXmlFileAndRessource(paths[0], ids, "XML", lang);
        EXPECT_EQ(read, role.file == roles[2].file);
      }
      if (role.file == roles[1].file) {
        // (Refused before the process's button registry is touched.)
        ZRMFC_XMLToRCLibraryEngine engine;
        EXPECT_FALSE(engine.ExtractButtons(ids, lang));
      }
      EXPECT_EQ(kxtest::TempDir::Read(bomb), text);
    }
  }
  if (before > 0) {
    EXPECT_LT(kxtest::PeakResidentBytes() - before, 300LL * 1024 * 1024);
  }
  frame->DestroyWindow();
}

}  // namespace
