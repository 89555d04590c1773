/*
 * Fills the shared button registry of RC_Library from two XML documents, one holding identifiers
 * and one holding texts. The identifier pass creates an entry for a button and files it under the
 * button's name; the language pass looks entries up by that name and adds caption and tooltip, so
 * it has to run second. A failing button turns the result to false without ending the loop, and
 * entries added before it stay in the registry.
 */
#include <widgetkit/ZRMFC_CXmlCommonQuery.h>
#include <widgetkit/ZRMFC_XMLToRCLibraryEngine.h>

#include "XmlLookup.h"

#include <artpack/RC_Library.h>
#include <corekit/CRessourcesManagement.h>
#include <mfc/ModuleState.h>
#include <win32/resources.h>

using namespace zrmfc_xml;

namespace {
XML::DOMElement* Root(XML::CGXML& doc) {
  XML::DOMDocument* d = doc.GetDocument();
  return d ? d->getDocumentElement() : nullptr;
}
}  // namespace

bool ZRMFC_XMLToRCLibraryEngine::ExtractButtons(int resourceId, const char* resourceType, const char* languageFile) {
  if (!resourceType || !languageFile) return false;
  int size = 0;
  void* bytes = VARN_Utils::CRessourcesManagement::LoadFromRessource(AfxGetResourceHandle(),
                                                                     MAKEINTRESOURCEA(resourceId), resourceType, size);
  if (!bytes) return false;
  XML::CGXML idDoc;
  const bool idLoaded = idDoc.Load(static_cast<const void*>(bytes), static_cast<unsigned int>(size));
  // The buffer belongs to this call and is freed before the load result is tested, so a failed
  // parse releases it too.
  delete[] static_cast<unsigned char*>(bytes);
  if (!idLoaded) return false;
  XML::CGXML langDoc;
  if (!langDoc.Load(languageFile)) return false;
  return ExtractButtons(idDoc, langDoc);
}

bool ZRMFC_XMLToRCLibraryEngine::ExtractButtons(XML::CGXML& idDoc, XML::CGXML& langDoc) {
  FWK::GParameterSet& registry = RC_Library::Buttons();
  if (!ExtractButtonsID(idDoc, registry)) return false;
  return ExtractButtonsLang(langDoc, registry);
}

bool ZRMFC_XMLToRCLibraryEngine::ExtractButtonsID(XML::CGXML& idDoc, FWK::GParameterSet& registry) {
  XML::DOMElement* root = Root(idDoc);
  if (!root || NameOf(root) != "ConfigID") return false;
  // Automatic numbers start at 0 when there is no IdAutoRange element; one that is present without
  // a readable "begin" fails the whole pass.
  int autoId = 0;
  if (XML::DOMElement* range = FirstInSubtree(root, "IdAutoRange"))
    if (!ReadInt(range, "begin", autoId)) return false;
  XML::DOMElement* buttons = FirstInSubtree(root, "ButtonsID");
  if (!buttons) return false;
  bool result = true;
  for (XML::DOMElement* button : DirectChildren(buttons, "Button")) {
    std::shared_ptr<FWK::GParameterSet> entry;
    // The call stands left of &&, so a button is still read, and may still take an automatic
    // number, after an earlier failure.
    result = ExtractPSFromButtonNode(button, entry, autoId) && result;
    // After the first failing button no later one is added, though all are read.
    if (result) registry.AddParameterSetValue(entry->GetStringValue("BUTTON_NAME", 0), entry);
  }
  return result;
}

bool ZRMFC_XMLToRCLibraryEngine::ExtractPSFromButtonNode(XML::DOMNode* button,
                                                         std::shared_ptr<FWK::GParameterSet>& entry, int& autoId) {
  std::string name, actionType;
  int id = 0;
  const bool hasName = ReadName(button, "name", name);
  const bool hasId = ReadInt(button, "ID", id);
  ReadText(button, "actionType", actionType);
  // An ID of 0 asks for an automatic one: with "begin" at 500, two such buttons get 500 and 501.
  // The number is used up even if the check below then rejects the button.
  if (hasId && id == 0) id = autoId++;
  int bigId = 0, smallId = 0;
  XML::DOMElement* big = FirstInSubtree(button, "ImageBig");
  XML::DOMElement* small = FirstInSubtree(button, "ImageSmall");
  const bool hasBig = big && ReadInt(big, "ID", bigId);
  const bool hasSmall = small && ReadInt(small, "ID", smallId);
  // The action type may be missing; the name, the ID and both image IDs may not. On failure entry
  // is left as it was passed in.
  if (!(hasName && hasId && hasBig && hasSmall)) return false;
  entry = std::make_shared<FWK::GParameterSet>();
  entry->AddStringValue("BUTTON_NAME", name);
  entry->AddIntValue("BUTTON_ID", id);
  entry->AddStringValue("BUTTON_ACTION_TYPE", actionType);
  entry->AddIntValue("BUTTON_ID_SMALL", smallId);
  entry->AddIntValue("BUTTON_ID_BIG", bigId);
  return true;
}

bool ZRMFC_XMLToRCLibraryEngine::ExtractButtonsLang(XML::CGXML& langDoc, FWK::GParameterSet& registry) {
  XML::DOMElement* root = Root(langDoc);
  if (!root || NameOf(root) != "ConfigLanguage") return false;
  XML::DOMElement* group = FirstInSubtree(root, "ButtonLang");
  if (!group) return false;
  bool result = true;
  for (XML::DOMElement* button : DirectChildren(group, "Button")) {
    std::string name;
    result = ReadName(button, "name", name) && result;
    FWK::EPS_ERROR_CODE error = FWK::EPS_OK;
    std::shared_ptr<FWK::GParameterSet> entry = registry.GetParameterSetValue(name, 0, &error);
    // A text for a button the registry does not know is skipped and does not count as a failure.
    if (error != FWK::EPS_OK || !entry) continue;
    std::wstring text, tooltip;
    ZRMFC_CXmlCommonQuery::o_GetSubNodeValue(button, "InnerText", text);
    ZRMFC_CXmlCommonQuery::o_GetSubNodeValue(button, "ToolTip", tooltip);
    entry->AddStringValue("BUTTON_TEXT", ZRMFC_ToNarrow(text));
    entry->AddStringValue("BUTTON_TOOLTIP", ZRMFC_ToNarrow(tooltip));
  }
  return result;
}
