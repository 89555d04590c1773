// Fuzz target of the toolbar document readers: the input is parsed as an XML document
// and read by the reader its root names (identifiers, language texts, a layout with its
// sections and adaptable sections, read against the shipped viewer documents), then
// laid out and its sections selected. The button registry is filled from the
// identifier and language documents as the workspace does.
#include <widgetkit/ZRMFC_CContainer.h>
#include <widgetkit/ZRMFC_ConfigIDTagXML.h>
#include <widgetkit/ZRMFC_ConfigLangTagXml.h>
#include <widgetkit/ZRMFC_Section.h>
#include <widgetkit/ZRMFC_XMLToRCLibraryEngine.h>

#include <artpack/RC_Library.h>
#include <domkit/CGXML.h>
#include <domkit/XStr.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

XML::CGXML* g_ids;
XML::CGXML* g_lang;
ZRMFC_ConfigIDTagXML* g_idReader;
ZRMFC_ConfigLangTagXml* g_langReader;

std::vector<XML::DOMElement*> All(XML::DOMElement* root, const char* name) {
  std::vector<XML::DOMElement*> out;
  xercesc::DOMNodeList* list = root->getElementsByTagName(XML::ToUnicode(name).c_str());
  for (XMLSize_t i = 0; i < list->getLength() && i < 64; ++i) out.push_back(static_cast<XML::DOMElement*>(list->item(i)));
  return out;
}

class Host : public ZRMFC_IToolbarHost {
 public:
  COLORREF o_GetColorText() const override { return 0xC8C8C8; }
  COLORREF o_GetBgColor() const override { return 0x212121; }
  COLORREF o_GetColorHorizontalSeparator() const override { return 0; }
  COLORREF o_GetColorVerticalSeparator() const override { return 0x404040; }
  VARN_Utils::CBCallBackHandleIntIntStr o_GetCallBackTestTagDicom() const override {
    VARN_Utils::CBCallBackHandleIntIntStr test;
    test.setCallback([](void*, int group, int, const char* value) { return value && (group & 1) == (*value & 1); },
                     nullptr);
    return test;
  }
};

void ReadLayout(XML::DOMElement* root) {
  Host host;
  ZRMFC_ContainerList top;
  top.o_SetOwner(&host);
  top.o_bSerializeFromXml(root, *g_idReader, *g_langReader, 100);
  top.o_UpdateDisplayRect(102, 1280, 3);
  top.o_UpdateLanguageXml(*g_langReader);
  for (int i = 0; i < top.o_GetNbContainers(); ++i) top.o_GetContainer(i)->o_GetCellRect(1, 2, 3, 4);
  for (XML::DOMElement* e : All(root, "SectionGroup")) {
    ZRMFC_SectionGroup group;
    group.o_SetOwner(&host);
    group.o_bSerializeFromXml(e, *g_idReader, *g_langReader, 0);
    group.o_UpdateDisplayRect(102, 1280, 0);
    group.o_Create(nullptr);
    group.o_SetSection(group.o_GetDefaultSection());
    group.o_SetSubSection(0, 1);
    group.o_SetSubSection(group.o_GetCurrentSectionName(), "page 2");
  }
  for (XML::DOMElement* e : All(root, "SectionAdaptable")) {
    ZRMFC_AdaptableSection adaptable;
    adaptable.o_bSerializeFromXml(e, *g_idReader, *g_langReader, 0);
    adaptable.o_SetToolbar(&host);
    adaptable.o_UpdateDisplayRect(102, 1280, 0);
    adaptable.o_Create(nullptr);
    adaptable.o_UpdateCriterion();
    adaptable.o_SetSection(1);
  }
}

}  // namespace

// The font library keeps a cache entry for every face and size first asked for (titles
// name any face): those lasting allocations are its cache, not leaks of the readers.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!XML::CGXML::initXmlAPI()) std::abort();
  // Titles are measured with the drawing layer's fonts: the font system starts here, once,
  // so that its lasting allocations are not counted against the first input.
  ZRMFC_GetTextExtent(L"Titre", 10, L"Verdana");
  ZRMFC_ImageButtonSwitch::NEWBUTTON = true;
  g_ids = new XML::CGXML;
  g_lang = new XML::CGXML;
  const std::string folder = std::string(KX_SOURCE_DIR) + "/widgetkit/toolbars/";
  if (!g_ids->Load((folder + "ConfigID_Viewer.xml").c_str()) || !g_lang->Load((folder + "LangEN.xml").c_str()))
    std::abort();
  g_idReader = new ZRMFC_ConfigIDTagXML;
  g_langReader = new ZRMFC_ConfigLangTagXml;
  g_idReader->o_bSerializeFromXml(g_ids->GetDocument()->getDocumentElement());
  g_langReader->o_bSerializeFromXml(g_lang->GetDocument()->getDocumentElement());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  XML::CGXML xml;
  xml.Load(static_cast<const void*>(data), static_cast<unsigned int>(size));
  XML::DOMDocument* doc = xml.GetDocument();
  XML::DOMElement* root = doc ? doc->getDocumentElement() : nullptr;
  if (!root) return 0;
  const std::string name = XML::ToLocal(root->getNodeName());
  RC_Library::InitButton();
  ZRMFC_XMLToRCLibraryEngine engine;
  if (name == "ConfigID") {
    ZRMFC_ConfigIDTagXML ids;
    ids.o_bSerializeFromXml(root);
    TAG_sINFOS_CMD cmd;
    ids.o_GetInfosCmd(49999, cmd);
    engine.ExtractButtons(xml, *g_lang);
  } else if (name == "ConfigLanguage") {
    ZRMFC_ConfigLangTagXml lang;
    lang.o_bSerializeFromXml(root);
    engine.ExtractButtons(*g_ids, xml);
  } else {
    ReadLayout(root);
  }
  return 0;
}
