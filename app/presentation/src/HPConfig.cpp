/*
 * Reads hanging protocols from an XML file. The file defines named sequences, each a grid of image
 * boxes with its own matching rules, and then protocols that list those sequences by name. The
 * definitions have to be loaded first, because a protocol looks up each step there and takes a
 * copy, so that its zoom setting leaves the shared definition alone. The configuration also keeps
 * the index of the selected protocol, and each protocol the index of its current sequence;
 * selection hands out copies.
 */
#include <presentation/HPConfig.h>

#include "XmlReading.h"

#include <domkit/CGXML.h>
#include <win32/diagnostics.h>

#include <libintl.h>

#include <algorithm>
#include <cstdio>

namespace HP {

namespace {

struct ZoomName {
  const char* name;
  int type;
};
// Names are compared exactly, including case and spaces, so "Fit to window" is not recognised.
constexpr ZoomName kZoomNames[] = {
    {"fit to window", ZOOM_FIT_TO_WINDOW}, {"1:1", ZOOM_ONE_TO_ONE},   {"true size", ZOOM_TRUE_SIZE},
    {"user", ZOOM_USER},                   {"fit breast", ZOOM_FIT_BREAST}, {"1:1 PartialView", ZOOM_ONE_TO_ONE_PARTIAL},
};

E_HISTORY_STUDY HistoryFromText(const std::string& text) {
  if (text == "N") return HISTORY_N;
  if (text == "N-1") return HISTORY_N_1;
  if (text == "N-2") return HISTORY_N_2;
  if (text == "N-3") return HISTORY_N_3;
  // Any other text, such as "N-4" or the empty text of a missing attribute, puts no limit on the
  // history.
  return HISTORY_ANY;
}

// Group, element and text of a tag element; false when an attribute is missing (what is
// missing reads as 0).
bool ReadTag(const xercesc::DOMNode* node, CHPMatchingTag& tag) {
  std::string group;
  std::string element;
  const bool hasGroup = kxpres::Attribute(node, "group", group);
  const bool hasElement = kxpres::Attribute(node, "element", element);
  // Only the low 16 bits are kept, the size of a DICOM group or element number: 0x10010 becomes
  // 0x0010.
  tag.m_nGroup = static_cast<uint16_t>(kxpres::ParseHex(group) & 0xFFFFu);
  tag.m_nElement = static_cast<uint16_t>(kxpres::ParseHex(element) & 0xFFFFu);
  tag.m_strValue = kxpres::Text(node);
  return hasGroup && hasElement;
}

}  // namespace

// ---- image box ----

bool CHPImageBox::Load(const xercesc::DOMNode* element) {
  std::string history;
  kxpres::Attribute(element, "history", history);
  m_eHistoryStudy = HistoryFromText(history);
  std::string flip;
  // Only the exact text "true" switches the flip on. Without the attribute the box keeps its
  // present setting.
  if (kxpres::Attribute(element, "HorizontalFlip", flip)) m_bHorizontalFlip = flip == "true";
  // The three results are stored before they are combined; chaining the calls with && would skip
  // the later lists after a first failure.
  const bool properties = ReadDicomProperties(element);
  const bool matching = ReadTags(element, m_matchingTags, "MatchingTag");
  const bool missing = ReadTags(element, m_missingTags, "MissingTag");
  return properties && matching && missing;
}

bool CHPImageBox::ReadDicomProperties(const xercesc::DOMNode* element) {
  for (const xercesc::DOMElement* node : kxpres::Descendants(element, "DicomProperty")) {
    std::string name;
    // Stops at the first entry without a name; the names collected before it stay in the list.
    if (!kxpres::Attribute(node, "name", name)) return false;
    m_dicomProperties.push_back(name);
  }
  return true;
}

bool CHPImageBox::ReadTags(const xercesc::DOMNode* element, std::vector<CHPMatchingTag>& tags,
                           const char* elementName) {
  bool result = true;
  for (const xercesc::DOMElement* node : kxpres::Descendants(element, elementName)) {
    CHPMatchingTag tag;
    if (!ReadTag(node, tag)) result = false;
    // A tag that lacks a number is still stored, with 0 in its place, and the false result reports
    // it. CHP::Load, by contrast, leaves such a tag out.
    tags.push_back(std::move(tag));
  }
  return result;
}

std::string CHPImageBox::DumpText() const {
  char line[256];
  std::snprintf(line, sizeof line,
                "\nHPImageBox : m_nIndexRow='%d', m_nIndexColumn='%d', m_eHistoryStudy='%s',m_bEmpty='%s', "
                "m_bHorizontalFlip='%s'",
                m_nIndexRow, m_nIndexColumn, "todo", m_bEmpty ? "true" : "false", m_bHorizontalFlip ? "true" : "false");
  std::string text = line;
  for (const CHPMatchingTag& tag : m_matchingTags) {
    // The longest key, such as (0008,0060), takes 11 characters and the closing null, so 16 are
    // enough.
    char key[16];
    if (tag.m_nGroup == 0xFFFF && tag.m_nElement == 0xFFFF)
      std::snprintf(key, sizeof key, "%s", "(????,???" "?)");
    else
      std::snprintf(key, sizeof key, "(%04x,%04x)", static_cast<unsigned>(tag.m_nGroup),
                    static_cast<unsigned>(tag.m_nElement));
    text += std::string("\n tagKey :") + key + ", value " + tag.m_strValue;
  }
  return text;
}

void CHPImageBox::Dump() const { KxDiagnostic("%s", DumpText().c_str()); }

// ---- sequence ----

bool CHPSequence::Load(const xercesc::DOMNode* element) {
  kxpres::Attribute(element, "name", m_strName);
  // The label attribute is read only when there is no i18n attribute.
  if (!kxpres::Attribute(element, "i18n", m_strLabel)) kxpres::Attribute(element, "label", m_strLabel);
  // Set before the zoom element is read, so a missing or unknown zoom type leaves the sequence
  // fitted to the window.
  m_nZoomType = ZOOM_FIT_TO_WINDOW;
  std::string zoom;
  if (const xercesc::DOMElement* node = kxpres::FirstDescendant(element, "zoom"))
    if (kxpres::Attribute(node, "type", zoom)) SetZoomType(zoom);
  m_imageBoxes.clear();
  const std::vector<const xercesc::DOMElement*> rows = kxpres::Descendants(element, "row");
  m_nRows = static_cast<int>(rows.size());
  m_nColumns = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    const std::vector<const xercesc::DOMElement*> columns = kxpres::Descendants(rows[r], "column");
    // The widest row sets the column count: rows with 2 and 3 columns give 3.
    m_nColumns = std::max(m_nColumns, static_cast<int>(columns.size()));
    for (size_t c = 0; c < columns.size(); ++c) {
      const xercesc::DOMElement* boxElement = kxpres::FirstDescendant(columns[c], "ImageBox");
      // A cell without an image box still counts in the grid size but gets no entry in the list.
      // Its place can be told from the row and column indices of the others, which start at 0.
      if (boxElement == nullptr) continue;
      CHPImageBox box;
      box.m_nIndexRow = static_cast<int>(r);
      box.m_nIndexColumn = static_cast<int>(c);
      box.m_bEmpty = false;
      box.Load(boxElement);
      m_imageBoxes.push_back(std::move(box));
    }
  }
  return true;
}

std::string CHPSequence::GetTranslatedName() const { return gettext(m_strLabel.c_str()); }

// An unknown name returns false and leaves the zoom type as it was.
bool CHPSequence::SetZoomType(const std::string& name) {
  for (const ZoomName& zoom : kZoomNames)
    if (name == zoom.name) {
      m_nZoomType = zoom.type;
      return true;
    }
  return false;
}

// ---- definitions ----

bool CHPDefine::Load(const std::string& path) {
  // Cleared before anything can fail, so a file that cannot be read leaves no definitions of an
  // earlier one.
  clear();
  XML::CGXML document;
  if (!document.Load(path.c_str())) return false;
  const xercesc::DOMNode* root = document.GetRootNode("root");
  if (root == nullptr) return false;
  const xercesc::DOMElement* define = kxpres::FirstDescendant(root, "define");
  if (define == nullptr) return false;
  for (const xercesc::DOMElement* node : kxpres::Descendants(define, "define_sequence")) {
    auto sequence = std::make_shared<CHPSequence>();
    sequence->Load(node);
    push_back(sequence);
  }
  return true;
}

// Returns the first definition of that name, shared with this list; a change made through the
// pointer would reach every later lookup.
std::shared_ptr<CHPSequence> CHPDefine::Find(const std::string& name) const {
  for (const std::shared_ptr<CHPSequence>& sequence : *this)
    if (sequence && sequence->GetName() == name) return sequence;
  return {};
}

// ---- protocol ----

bool CHP::Load(const CHPDefine& define, const xercesc::DOMNode* element, unsigned int position) {
  bool tagsRead = true;
  for (const xercesc::DOMElement* node : kxpres::Descendants(element, "HPMatchingTag")) {
    CHPMatchingTag tag;
    if (!ReadTag(node, tag)) {
      tagsRead = false;  // a tag without its number would match nothing sensible
      continue;
    }
    m_matchingTags.push_back(std::move(tag));
  }

  const xercesc::DOMElement* title = kxpres::FirstDescendant(element, "i18n");
  if (title == nullptr) title = kxpres::FirstDescendant(element, "Description");
  // The visible name starts with the protocol's position, such as "3. " for the third. It is set
  // before the tag check, so a protocol that fails there still has its name in the list.
  if (title != nullptr) m_strName = std::to_string(position) + ". " + gettext(kxpres::Text(title).c_str());

  if (!tagsRead) return false;
  for (const xercesc::DOMElement* node : kxpres::Descendants(element, "Sequence")) {
    std::string name;
    if (!kxpres::Attribute(node, "name", name)) return false;
    std::shared_ptr<CHPSequence> definition = define.Find(name);
    if (!definition) return false;
    // A copy, so that the zoom type set below applies to this protocol's step and not to other
    // users of the definition.
    CHPSequence step = *definition;
    std::string zoom;
    // An unknown zoom name keeps the zoom type of the definition.
    if (kxpres::Attribute(node, "ZoomType", zoom)) step.SetZoomType(zoom);
    m_sequences.push_back(std::move(step));
  }
  return true;
}

// The result is a fresh copy, so changing it does not alter the protocol. Without sequences the
// pointer is empty.
std::shared_ptr<CHPSequence> CHP::GetCurrentSequence() const {
  if (m_nCurrentSequence >= m_sequences.size()) return {};
  return std::make_shared<CHPSequence>(m_sequences[m_nCurrentSequence]);
}

// An index out of range keeps the current sequence and returns it again: with 3 sequences and
// current 1, asking for 7 returns sequence 1. Without any sequence the result is a default one.
CHPSequence CHP::SelectSequence(unsigned int index) {
  if (index < m_sequences.size()) m_nCurrentSequence = index;
  if (m_nCurrentSequence >= m_sequences.size()) return CHPSequence();
  return m_sequences[m_nCurrentSequence];
}

// ---- configuration ----

bool CHPConfig::Load(const std::string& path) {
  m_protocols.clear();
  m_nCurrentHP = -1;
  // Has to come before ReadConfig, which looks up each protocol's sequences in these definitions.
  // The file is parsed once here and once more below.
  if (!m_define.Load(path)) return false;
  XML::CGXML document;
  if (!document.Load(path.c_str())) return false;
  return ReadConfig(document.GetRootNode("root"));
}

bool CHPConfig::ReadConfig(const xercesc::DOMNode* root) {
  if (root == nullptr) return false;
  const xercesc::DOMElement* config = kxpres::FirstDescendant(root, "config");
  if (config == nullptr) return false;
  bool result = true;
  unsigned int position = 0;
  for (const xercesc::DOMElement* node : kxpres::Descendants(config, "HP")) {
    CHP protocol;
    // The position counts from 1 and rises for a failing protocol too. As that protocol is also
    // stored, position minus one stays its index in the list.
    if (!protocol.Load(m_define, node, ++position)) result = false;
    m_protocols.push_back(std::move(protocol));
  }
  return result;
}

CHP CHPConfig::GetHP(unsigned int index) const {
  if (m_protocols.empty()) return CHP();
  // An index out of range falls back to the first protocol.
  if (index >= m_protocols.size()) index = 0;
  return m_protocols[index];
}

CHP CHPConfig::SelectHP(unsigned int index) {
  if (index < m_protocols.size()) m_nCurrentHP = static_cast<int>(index);
  // While nothing is selected the list's size is passed, which is out of range on purpose, so
  // GetHP falls back. With 2 protocols, no selection and index 5, GetHP(2) returns the first one
  // while the selection stays at -1.
  return GetHP(m_nCurrentHP < 0 ? static_cast<unsigned int>(m_protocols.size()) : static_cast<unsigned int>(m_nCurrentHP));
}

}  // namespace HP
