// The colour, windowing-preset and interactive-style files.
#include <settings/ConfigFiles.h>

#include "Gettext.h"

#include <domkit/XMLErrors.h>
#include <foundation/GColor.h>
#include <foundation/Singleton.h>
#include <persistkit/AppColorXMLSerializer.h>
#include <persistkit/GSerializerXML.h>
#include <shapekit/GE_Properties.h>
#include <win32/messagebox.h>
#include <win32/syscolors.h>

#include <xercesc/dom/DOM.hpp>

using xercesc::DOMElement;
using xercesc::DOMNode;

// Fills all 31 entries from the system colours before it opens the file, so a file that fails to
// load leaves a usable set behind. The caller's document is replaced by a new one in either case
// and stays with the caller afterwards.
void LoadApplicationColors(std::unique_ptr<XML::CGXML>& document, const std::string& path) {
  document = std::make_unique<XML::CGXML>();
  // System colour index 25 is not defined in Windows, so later entries are shifted by one: entry
  // 24 reads index 24, entry 25 reads 26 and entry 30 reads 31.
  for (int i = 0; i <= 30; ++i) FWK::GAppColor::Set(i, GetSysColor(i <= 24 ? i : i + 1));
  if (document->Load(path.c_str(), true)) {
    // A file that parses but has no "root" element falls through to the same message as one that
    // does not load; the parser's line in that message may then be empty.
    if (DOMNode* root = document->GetRootNode("root")) {
      FWKS::AppColorXMLSerializer::InitColorsFromXML(root);
      return;
    }
  }
  std::string first = document->GetErrors() ? document->GetErrors()->GetFirstErrorString() : std::string();
  std::string text = std::string(_("Error in app color XML file during parsing :")) + "\n" + first + "\n" +
                     _("Default colors will be used") + "\n";
  MessageBoxA(nullptr, text.c_str(), "", MB_OK);
}

// Reads the presets and publishes a copy, with names in languageCode, as "WINDOWING_PRESET" in the
// global parameters. The returned object is the full form with the names of every language, so a
// change of language needs the copy built again.
std::shared_ptr<CWindowingPresets> LoadWindowingPresets(const std::string& path, FWK::GParameterSet& globalParameters,
                                                        const std::string& languageCode) {
  std::shared_ptr<CWindowingPresets> presets;
  try {
    presets = ReadWindowingPresetsFile(path);
  } catch (const std::string& text) {
    MessageBoxA(nullptr, text.c_str(), "", MB_OK);
    // An empty collection stands in for the unreadable file, so the code below and the caller
    // still get an object rather than a null pointer.
    presets = std::make_shared<CWindowingPresets>();
  }
  // Cleared before the add, so that loading again replaces the earlier set.
  globalParameters.ClearValue("WINDOWING_PRESET");
  globalParameters.AddParameterSetValue("WINDOWING_PRESET", BuildWindowingPresetParameterSet(presets, languageCode));
  return presets;
}

void SaveWindowingPresets(const std::string& path, const std::shared_ptr<CWindowingPresets>& presets) {
  WriteWindowingPresetsFile(path, presets);
}

CInteracivePropertiesSerializer::CInteracivePropertiesSerializer() = default;
CInteracivePropertiesSerializer::~CInteracivePropertiesSerializer() = default;

namespace {

GE_InteractivePropertiesLibrary& Library() { return FWK::Singleton<GE_InteractivePropertiesLibrary>::instance(); }

// Inverse of ArrowText, and the two must be kept in step. An empty or unknown text gives SIMPLE,
// as an unknown number does there.
FWK::E_ARROW_TYPE ArrowFromText(const std::string& text) {
  if (text == "REGULAR") return static_cast<FWK::E_ARROW_TYPE>(3);
  if (text == "FULL") return FWK::FULL;
  if (text == "SIMPLE_FILLED") return FWK::SIMPLE_FILLED;
  return FWK::SIMPLE;
}

const char* ArrowText(int type) {
  switch (type) {
    case 1: return "SIMPLE_FILLED";
    case 2: return "FULL";
    case 3: return "REGULAR";
    default: return "SIMPLE";
  }
}

}  // namespace

// Hands each "InteractiveProperties" element to the shared library as the defaults of the object
// it names. A file that does not load, or holds no such element, is passed over silently and the
// library stays as it was.
void CInteracivePropertiesSerializer::Load(const std::string& path) {
  XML::CGXML document;
  if (!document.Load(path.c_str(), false)) return;
  DOMNode* root = document.GetRootNode("InteractivePropertiesLibrary");
  if (!root || !XML::CGXML::GetFirstNode(root, "InteractiveProperties")) return;
  for (DOMNode* node = root->getFirstChild(); node; node = node->getNextSibling()) {
    if (node->getNodeType() != DOMNode::ELEMENT_NODE) continue;
    // transcode allocates the text, so it is compared and released before the loop can continue to
    // the next node.
    char* tag = xercesc::XMLString::transcode(node->getNodeName());
    bool match = tag && std::string(tag) == "InteractiveProperties";
    xercesc::XMLString::release(&tag);
    if (!match) continue;
    std::string object;
    XML::CGXML::GetAttributeValue(node, "Object", object);
    // Made anew for each element, so nothing read for one object carries over to the next.
    GE_InteractiveProperties properties;
    FWKS::GSerializerXML reader(node, &document);
    reader >> properties.m_font;
    reader >> properties.m_pen;
    reader >> properties.m_brush;
    if (DOMNode* arrow = XML::CGXML::GetNode(node, "Arrow")) {
      std::string style;
      // Starts from the default size and is stored only when "Size" is read. The style differs: an
      // "Arrow" without a "Style" becomes SIMPLE, while an element without an "Arrow" keeps the
      // default type.
      int size = properties.m_size;
      XML::CGXML::GetChildValue(arrow, "Style", style);
      if (XML::CGXML::GetChildValue(arrow, "Size", size)) properties.m_size = size;
      properties.m_arrowType = ArrowFromText(style);
    }
    Library().SetDefaultProperties(object.c_str(), properties);
  }
}

// Builds a new document from the library alone, in the element layout that Load reads; nothing is
// merged from the file already at the path.
void CInteracivePropertiesSerializer::Save(const std::string& path) {
  XML::CGXML document;
  if (!document.CreateDoc("InteractivePropertiesLibrary")) {
    MessageBoxA(nullptr, _("Can't create Interactive Properties File!"), "", MB_OK | MB_ICONINFORMATION);
    return;
  }
  DOMNode* root = document.GetRootNode("InteractivePropertiesLibrary");
  std::string name;
  GE_InteractiveProperties properties;
  bool any = false;
  for (bool more = Library().Begin(name, properties); more; more = Library().Next(name, properties)) {
    any = true;
    DOMElement* element = document.AddNewElementNode("InteractiveProperties", root);
    document.AddNewAttribute("Object", name, element);
    FWKS::GSerializerXML writer(element, &document);
    writer << properties.m_font;
    writer << properties.m_pen;
    writer << properties.m_brush;
    DOMElement* arrow = document.AddNewElementNode("Arrow", element);
    document.AddChildNodeValue(arrow, "Style", ArrowText(static_cast<int>(properties.m_arrowType)));
    document.AddChildNodeValue(arrow, "Size", std::to_string(properties.m_size).c_str());
  }
  // With an empty library nothing is written, so an existing file keeps its content.
  if (any) document.Save(path.c_str(), false);
}
