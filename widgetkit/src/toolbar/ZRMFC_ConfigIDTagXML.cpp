/*
 * Loads a toolbar's identifier configuration from an XML tree into three tables: group, item and
 * name to DOM node, name to numeric id, and id to command name and action type. The public load
 * clears old state, takes the automatic id range, then indexes seven fixed groups, in that order
 * because items with ID 0 draw their number from the range. The tables hold plain node pointers,
 * so the DOM document must outlive them. Button and tab image ids are static and so shared by all
 * instances.
 */
#include <widgetkit/ZRMFC_ConfigIDTagXML.h>

#include "XmlLookup.h"

using namespace zrmfc_xml;

// While false, the load skips the image and resource values and they keep their reset state.
bool ZRMFC_ImageButtonSwitch::NEWBUTTON = false;

std::string ZRMFC_ConfigIDTagXML::m_ButtonModuleRc;
std::string ZRMFC_ConfigIDTagXML::m_repRc[2];
// In these pairs entry 0 is the small image and entry 1 the big one; -1 means not read.
int32_t ZRMFC_ConfigIDTagXML::m_ButtonIDNorm[2] = {-1, -1};
int32_t ZRMFC_ConfigIDTagXML::m_ButtonIDPushed[2] = {-1, -1};
int32_t ZRMFC_ConfigIDTagXML::m_ButtonIDFocused[2] = {-1, -1};
int32_t ZRMFC_ConfigIDTagXML::m_OngletIDNorm = -1;
int32_t ZRMFC_ConfigIDTagXML::m_OngletIDFocused = -1;
int32_t ZRMFC_ConfigIDTagXML::m_OngletIDPushed = -1;

ZRMFC_ConfigIDTagXML::ZRMFC_ConfigIDTagXML() : m_idAutoBegin(-1), m_idAutoEnd(-1), m_idAutoNext(-1) {}

// The copy points to the same DOM nodes, but counts on with its own m_idAutoNext.
ZRMFC_ConfigIDTagXML::ZRMFC_ConfigIDTagXML(const ZRMFC_ConfigIDTagXML& other)
    : m_nodes(other.m_nodes),
      m_ids(other.m_ids),
      m_cmds(other.m_cmds),
      m_idAutoBegin(other.m_idAutoBegin),
      m_idAutoEnd(other.m_idAutoEnd),
      m_idAutoNext(other.m_idAutoNext) {}

ZRMFC_ConfigIDTagXML& ZRMFC_ConfigIDTagXML::operator=(const ZRMFC_ConfigIDTagXML& other) {
  if (this != &other) {
    m_nodes = other.m_nodes;
    m_ids = other.m_ids;
    m_cmds = other.m_cmds;
    m_idAutoBegin = other.m_idAutoBegin;
    m_idAutoEnd = other.m_idAutoEnd;
    m_idAutoNext = other.m_idAutoNext;
  }
  return *this;
}

ZRMFC_ConfigIDTagXML::~ZRMFC_ConfigIDTagXML() = default;

// Also resets static members, so a load through one object wipes these values for the others.
void ZRMFC_ConfigIDTagXML::o_Initialize() {
  m_ButtonModuleRc.clear();
  for (int i = 0; i < 2; ++i) {
    m_repRc[i].clear();
    m_ButtonIDNorm[i] = m_ButtonIDPushed[i] = m_ButtonIDFocused[i] = -1;
  }
  m_idAutoBegin = m_idAutoEnd = m_idAutoNext = -1;
}

void ZRMFC_ConfigIDTagXML::o_Clean() {
  m_nodes.clear();
  m_ids.clear();
  m_cmds.clear();
}

namespace {
// The "ID" of the first element of that name in the subtree of parent (an image or a tab).
bool ReadImageId(XML::DOMNode* parent, const char* name, int32_t& out) {
  XML::DOMElement* e = FirstInSubtree(parent, name);
  int id = 0;
  // On failure out keeps its value.
  if (!e || !ReadInt(e, "ID", id)) return false;
  out = id;
  return true;
}
// "ImageBig" and "ImageSmall" of a background element into entries 1 and 0.
bool ReadPair(XML::DOMNode* buttons, const char* name, int32_t (&ids)[2]) {
  XML::DOMElement* e = FirstInSubtree(buttons, name);
  if (!e) return false;
  return ReadImageId(e, "ImageBig", ids[1]) && ReadImageId(e, "ImageSmall", ids[0]);
}
}  // namespace

// The three texts are read whatever happens, while the chain of image ids stops at the first one
// missing.
bool ZRMFC_ConfigIDTagXML::ReadImageValues(XML::DOMNode* buttons) {
  bool ok = true;
  std::string text;
  // A missing text is stored as empty and, through the comma expression, clears ok.
  m_ButtonModuleRc = ReadText(buttons, "ModuleRc", text) ? text : (ok = false, std::string());
  m_repRc[1] = ReadText(buttons, "RepRCBig", text) ? text : (ok = false, std::string());
  m_repRc[0] = ReadText(buttons, "RepRCSmall", text) ? text : (ok = false, std::string());
  // The image identifiers, each only while everything before succeeded.
  ok = ok && ReadPair(buttons, "ButtonNorm", m_ButtonIDNorm);
  ok = ok && ReadPair(buttons, "ButtonPushed", m_ButtonIDPushed);
  ok = ok && ReadPair(buttons, "ButtonFocused", m_ButtonIDFocused);
  ok = ok && ReadImageId(buttons, "OngletNorm", m_OngletIDNorm);
  ok = ok && ReadImageId(buttons, "OngletFocused", m_OngletIDFocused);
  ok = ok && ReadImageId(buttons, "OngletPushed", m_OngletIDPushed);
  return ok;
}

bool ZRMFC_ConfigIDTagXML::o_bSerializeFromXml(XML::DOMNode* root) {
  o_Clean();
  o_Initialize();
  if (!IsElement(root)) return false;
  bool result = true;

  // A configuration without a range is accepted; one with just a single bound makes the load
  // report false.
  if (XML::DOMElement* range = FirstInSubtree(root, "IdAutoRange")) {
    int begin = 0, end = 0;
    const bool hasBegin = ReadInt(range, "begin", begin);
    const bool hasEnd = ReadInt(range, "end", end);
    if (hasBegin && hasEnd) {
      m_idAutoBegin = begin;
      m_idAutoEnd = end;
      m_idAutoNext = begin;
    } else {
      result = false;
    }
  }

  if (ZRMFC_ImageButtonSwitch::NEWBUTTON)
    if (XML::DOMElement* buttons = FirstInSubtree(root, "ButtonsID")) result = ReadImageValues(buttons) && result;

  static const char* const kGroups[][2] = {
      {"ButtonsID", "Button"},   {"ButtonTextID", "ButtonText"}, {"SliderID", "Slider"},
      {"StaticTextID", "StaticText"}, {"ComboBoxID", "ComboBox"}, {"ListIconesID", "ListIcones"},
      {"ToolBarsID", "ToolBar"}};
  // The call stands left of &&, so a failed group does not keep the later ones from being indexed.
  for (const auto& g : kGroups) result = o_bSerializeFromXml(root, g[0], g[1]) && result;
  return result;
}

bool ZRMFC_ConfigIDTagXML::o_bSerializeFromXml(XML::DOMNode* root, const char* group, const char* item) {
  XML::DOMElement* groupElement = FirstInSubtree(root, group);
  if (!groupElement) return false;
  bool result = true;
  for (XML::DOMElement* e : AllInSubtree(groupElement, item)) {
    std::string name, actionType;
    const bool hasName = ReadName(e, "name", name);
    if (!hasName) name.clear();
    // Group "ButtonsID", item "Button" and name "Save" give the key "ButtonsIDButtonSave". A later
    // item with the same key replaces the earlier node.
    m_nodes[std::string(group) + item + name] = e;
    ReadText(e, "actionType", actionType);
    int id = -1;
    const bool hasId = ReadInt(e, "ID", id);
    if (!hasId) id = -1;
    // ID 0 asks for an automatic number: with a range beginning at 500, two such items get 500 and
    // 501.
    if (hasId && id == 0) id = m_idAutoNext++;
    m_ids.emplace(name, id);  // the first item of a name keeps it
    // Items without an ID share the key -1, where the last one read stays.
    m_cmds[id] = TAG_sINFOS_CMD{name, actionType};
    result = result && hasName && hasId;
  }
  return result;
}

XML::DOMNode* ZRMFC_ConfigIDTagXML::o_GetNode(const std::string& group, const std::string& item,
                                             const std::string& name) const {
  auto it = m_nodes.find(group + item + name);
  return it == m_nodes.end() ? nullptr : it->second;
}

// Names are looked up without their group, so equal names in two groups answer with the id stored
// first. An unknown name leaves id untouched.
bool ZRMFC_ConfigIDTagXML::o_GetInfosID(const std::string& name, int& id) const {
  auto it = m_ids.find(name);
  if (it == m_ids.end()) return false;
  id = it->second;
  return true;
}

bool ZRMFC_ConfigIDTagXML::o_GetInfosCmd(int id, TAG_sINFOS_CMD& infos) const {
  auto it = m_cmds.find(id);
  if (it == m_cmds.end()) return false;
  infos = it->second;
  return true;
}
