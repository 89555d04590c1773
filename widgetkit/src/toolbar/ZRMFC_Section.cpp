/*
 * Builds and switches the nested parts of a toolbar: an adaptable section owns criteria-bound
 * groups, a group owns sections, and a section is a container list that may own further lists as
 * subsections. Loading, layout, creation and drawing pass down this tree, while colours and the
 * toolbar host are asked for upwards through plain owner pointers. Each level remembers the index
 * of its current child, with -1 for none. Windows are created hidden, so a selection must follow
 * creation before a section appears. DICOM tag tests decide which group an adaptable section
 * shows.
 */
#include <widgetkit/ZRMFC_CXmlCommonQuery.h>
#include <widgetkit/ZRMFC_Section.h>

#include "XmlLookup.h"

#include <cstdlib>
#include <memory>
#include <vector>

using namespace zrmfc_xml;

// ---- ZRMFC_Section -----------------------------------------------------------------

ZRMFC_Section::ZRMFC_Section() : m_group(nullptr), m_currentSubSection(-1), m_visible(true) {}
ZRMFC_Section::~ZRMFC_Section() = default;

bool ZRMFC_Section::o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids,
                                        const ZRMFC_ConfigLangTagXml& lang, int xOffset) {
  // Old subsections go first, so a failed reload does not leave them behind.
  m_subSections.clear();
  m_currentSubSection = -1;
  // If the section's own containers fail to load, its subsections are not read.
  if (!ZRMFC_ContainerList::o_bSerializeFromXml(element, ids, lang, xOffset)) return false;
  o_SetOwner(this);
  bool ok = true;
  for (XML::DOMElement* child : AllInSubtree(element, "subSection")) {
    auto list = std::make_unique<ZRMFC_ContainerList>();
    list->o_SetOwner(this);
    // The font must be set before loading, as it is the default for what the list reads.
    list->o_SetFont(m_font);
    // A faulty subsection is still kept in the list, and the ones after it are still read.
    ok = list->o_bSerializeFromXml(child, ids, lang, xOffset) && ok;
    m_subSections.push_back(std::move(list));
  }
  // The first subsection is preselected only if everything loaded; otherwise the index stays -1
  // and o_Draw paints just the section's own containers.
  if (!m_subSections.empty() && ok) m_currentSubSection = 0;
  return ok;
}

// Hidden subsections are laid out too, so switching to one needs no new layout.
void ZRMFC_Section::o_UpdateDisplayRect(int height, int width, int margin) {
  ZRMFC_ContainerList::o_UpdateDisplayRect(height, width, margin);
  for (auto& s : m_subSections) s->o_UpdateDisplayRect(height, width, margin);
}

bool ZRMFC_Section::o_UpdateLanguageXml(const ZRMFC_ConfigLangTagXml& lang) {
  bool ok = ZRMFC_ContainerList::o_UpdateLanguageXml(lang);
  for (auto& s : m_subSections) ok = s->o_UpdateLanguageXml(lang) && ok;
  return ok;
}

bool ZRMFC_Section::o_Create(HWND parent) {
  bool ok = ZRMFC_ContainerList::o_Create(parent);
  for (auto& s : m_subSections) {
    ok = s->o_Create(parent) && ok;
    // The windows exist from here on but stay hidden until o_Show or o_SetSubSection.
    s->o_Hide();
  }
  return ok;
}

void ZRMFC_Section::o_Draw(CDC* dc) {
  // The section's own containers are drawn before the current subsection, which therefore paints
  // over them.
  ZRMFC_ContainerList::o_Draw(dc);
  if (m_currentSubSection >= 0 && m_currentSubSection < o_GetNbSubSections())
    m_subSections[m_currentSubSection]->o_Draw(dc);
}

void ZRMFC_Section::o_Show() {
  m_visible = true;
  ZRMFC_ContainerList::o_Show();
  // Brings back the subsection remembered in m_currentSubSection, which o_Hide leaves unchanged.
  if (!m_subSections.empty() && m_currentSubSection >= 0) o_SetSubSection(m_currentSubSection);
}

void ZRMFC_Section::o_Hide() {
  m_visible = false;
  ZRMFC_ContainerList::o_Hide();
  for (auto& s : m_subSections) s->o_Hide();
}

bool ZRMFC_Section::o_SetSubSection(int index) {
  // A bad index is refused before anything is hidden, so the present display stays.
  if (index < 0 || index >= o_GetNbSubSections()) return false;
  for (auto& s : m_subSections) s->o_Hide();
  m_subSections[index]->o_Show();
  m_currentSubSection = index;
  return true;
}

// With duplicate names the first subsection wins; an unknown name changes nothing.
bool ZRMFC_Section::o_SetSubSection(const std::string& name) {
  for (int i = 0; i < o_GetNbSubSections(); ++i)
    if (m_subSections[i]->o_GetName() == name) return o_SetSubSection(i);
  return false;
}

std::string ZRMFC_Section::o_GetCurrentSubSectionName() const {
  if (m_currentSubSection < 0 || m_currentSubSection >= o_GetNbSubSections()) return std::string();
  return m_subSections[m_currentSubSection]->o_GetName();
}

// The colours come from the toolbar by way of the group; without a group the answer is 0, which is
// black as a COLORREF.
COLORREF ZRMFC_Section::o_GetColorText() const { return m_group ? m_group->o_GetColorText() : 0; }
COLORREF ZRMFC_Section::o_GetBgColor() const { return m_group ? m_group->o_GetBgColor() : 0; }
COLORREF ZRMFC_Section::o_GetColorHorizontalSeparator() const {
  return m_group ? m_group->o_GetColorHorizontalSeparator() : 0;
}
COLORREF ZRMFC_Section::o_GetColorVerticalSeparator() const {
  return m_group ? m_group->o_GetColorVerticalSeparator() : 0;
}
ZRMFC_IToolbarHost* ZRMFC_Section::o_GetToolbarHost() const { return m_group ? m_group->o_GetToolbarHost() : nullptr; }

// ---- ZRMFC_SectionGroup -------------------------------------------------------------

ZRMFC_SectionGroup::ZRMFC_SectionGroup()
    : m_currentSection(-1), m_toolbar(nullptr), m_adaptable(nullptr), m_ownerKind(ZRMFC_OWNER_NONE) {}
ZRMFC_SectionGroup::~ZRMFC_SectionGroup() = default;

bool ZRMFC_SectionGroup::o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids,
                                             const ZRMFC_ConfigLangTagXml& lang, int xOffset) {
  m_sections.clear();
  m_currentSection = -1;
  // The group needs a name, but a missing one does not stop the sections from being read.
  bool ok = IsElement(element) && ReadName(element, "name", m_name);
  // DefaultSection is optional, and loading only stores it: no section is selected here.
  if (!ReadName(element, "DefaultSection", m_defaultSection)) m_defaultSection.clear();
  // Font attributes of the group override its own font, which is then handed to each section as
  // default. The result is ignored because both attributes are optional.
  ZRMFC_CXmlCommonQuery::o_GetLangAttributes(element, m_font.faceName, m_font.size);
  for (XML::DOMElement* child : AllInSubtree(element, "section")) {
    auto section = std::make_unique<ZRMFC_Section>();
    section->o_SetFont(m_font);
    // The back pointer is set before the section loads, so the toolbar can be reached through the
    // group during loading. It is not owning, so the group must stay at the same address.
    section->o_SetGroup(this);
    ok = section->o_bSerializeFromXml(child, ids, lang, xOffset) && ok;
    m_sections.push_back(std::move(section));
  }
  return ok;
}

void ZRMFC_SectionGroup::o_UpdateDisplayRect(int height, int width, int margin) {
  for (auto& s : m_sections) s->o_UpdateDisplayRect(height, width, margin);
}

bool ZRMFC_SectionGroup::o_UpdateLanguageXml(const ZRMFC_ConfigLangTagXml& lang) {
  bool ok = true;
  for (auto& s : m_sections) ok = s->o_UpdateLanguageXml(lang) && ok;
  return ok;
}

// A section that fails does not stop the others from being created.
bool ZRMFC_SectionGroup::o_Create(HWND parent) {
  bool ok = true;
  for (auto& s : m_sections) {
    ok = s->o_Create(parent) && ok;
    s->o_Hide();
  }
  return ok;
}

void ZRMFC_SectionGroup::o_Draw(CDC* dc) {
  // Before the first successful o_SetSection the index is -1 and nothing is drawn.
  if (m_currentSection >= 0 && m_currentSection < o_GetNbSections()) m_sections[m_currentSection]->o_Draw(dc);
}

void ZRMFC_SectionGroup::o_HideAll() {
  for (auto& s : m_sections) s->o_Hide();
}

bool ZRMFC_SectionGroup::o_SetSection(int index) {
  if (index < 0 || index >= o_GetNbSections()) return false;
  // Hiding everything first keeps two sections from being visible together.
  o_HideAll();
  m_sections[index]->o_Show();
  m_currentSection = index;
  return true;
}

bool ZRMFC_SectionGroup::o_SetSection(const std::string& name) {
  for (int i = 0; i < o_GetNbSections(); ++i)
    if (m_sections[i]->o_GetName() == name) return o_SetSection(i);
  return false;
}

// There is no stop at the first match: sections sharing the name are selected one after another
// and the last one stays. A single failed attempt makes the result false.
bool ZRMFC_SectionGroup::o_SetSubSection(const std::string& section, const std::string& subsection) {
  bool ok = true;
  for (int i = 0; i < o_GetNbSections(); ++i)
    if (m_sections[i]->o_GetName() == section) ok = (o_SetSection(i) && m_sections[i]->o_SetSubSection(subsection)) && ok;
  return ok;
}

bool ZRMFC_SectionGroup::o_SetSubSection(int section, int subsection) {
  // o_SetSection has checked the range by the time m_sections is indexed.
  if (o_SetSection(section)) m_sections[section]->o_SetSubSection(subsection);
  return true;
}

bool ZRMFC_SectionGroup::o_HasSection(const std::string& name) const {
  for (const auto& s : m_sections)
    if (s->o_GetName() == name) return true;
  return false;
}

std::string ZRMFC_SectionGroup::o_GetSectionName(int index) const {
  // Out of range answers an empty name rather than reading past the list.
  if (index < 0 || index >= o_GetNbSections()) return std::string();
  return m_sections[index]->o_GetName();
}

// With no current section, index -1 falls into the range check and yields an empty name.
std::string ZRMFC_SectionGroup::o_GetCurrentSectionName() const { return o_GetSectionName(m_currentSection); }

std::string ZRMFC_SectionGroup::o_GetCurrentSubSectionName() const {
  if (m_currentSection < 0 || m_currentSection >= o_GetNbSections()) return std::string();
  return m_sections[m_currentSection]->o_GetCurrentSubSectionName();
}

// The two kinds of owner exclude each other: setting one clears the other, and null leaves the
// group without an owner.
void ZRMFC_SectionGroup::o_SetOwner(ZRMFC_IToolbarHost* toolbar) {
  m_toolbar = toolbar;
  m_adaptable = nullptr;
  m_ownerKind = toolbar ? ZRMFC_OWNER_TOOLBAR : ZRMFC_OWNER_NONE;
}

void ZRMFC_SectionGroup::o_SetOwner(ZRMFC_AdaptableSection* adaptable) {
  m_adaptable = adaptable;
  m_toolbar = nullptr;
  m_ownerKind = adaptable ? ZRMFC_OWNER_SECTION : ZRMFC_OWNER_NONE;
}

ZRMFC_IToolbarHost* ZRMFC_SectionGroup::o_GetToolbarHost() const {
  if (m_ownerKind == ZRMFC_OWNER_TOOLBAR) return m_toolbar;
  // The adaptable section is asked at each call, so no copy of its toolbar is kept that could go
  // stale.
  if (m_ownerKind == ZRMFC_OWNER_SECTION && m_adaptable) return m_adaptable->o_GetToolbar();
  return nullptr;
}

// The host is looked up at each call, and 0 stands in when there is none.
COLORREF ZRMFC_SectionGroup::o_GetColorText() const {
  ZRMFC_IToolbarHost* t = o_GetToolbarHost();
  return t ? t->o_GetColorText() : 0;
}
COLORREF ZRMFC_SectionGroup::o_GetBgColor() const {
  ZRMFC_IToolbarHost* t = o_GetToolbarHost();
  return t ? t->o_GetBgColor() : 0;
}
COLORREF ZRMFC_SectionGroup::o_GetColorHorizontalSeparator() const {
  ZRMFC_IToolbarHost* t = o_GetToolbarHost();
  return t ? t->o_GetColorHorizontalSeparator() : 0;
}
COLORREF ZRMFC_SectionGroup::o_GetColorVerticalSeparator() const {
  ZRMFC_IToolbarHost* t = o_GetToolbarHost();
  return t ? t->o_GetColorVerticalSeparator() : 0;
}

// ---- Tests and criteria ---------------------------------------------------------------

namespace {
// A hexadecimal attribute of at most 4 digits.
bool ReadHex16(XML::DOMNode* element, const char* name, uint16_t& out) {
  std::string text;
  // Four hexadecimal digits are the most a uint16_t can hold. Longer text is refused, leaving out
  // unchanged.
  if (!ReadText(element, name, text) || text.size() > 4) return false;
  // "7FE0" becomes 32736. Conversion ends at the first character that is not a hexadecimal digit.
  out = static_cast<uint16_t>(std::strtoul(text.c_str(), nullptr, 16));
  return true;
}

// Reads each element of that name below element into a new T kept in out (a faulty one
// too); stops at the first that fails.
template <class T>
bool ReadEachUntilFailure(XML::DOMNode* element, const char* name, std::vector<std::unique_ptr<T>>& out) {
  for (XML::DOMElement* child : AllInSubtree(element, name)) {
    auto item = std::make_unique<T>();
    // The result is saved now because item is empty after the move below.
    const bool ok = item->o_bSerializeFromXml(child);
    out.push_back(std::move(item));
    if (!ok) return false;
  }
  return true;
}
}  // namespace

// Both attributes are tried even if the first fails. For example group "0008" with element "0060",
// the modality tag, gives 8 and 96, and the element's text is the value to compare with.
bool ZRMFC_TagDicom::o_bSerializeFromXml(XML::DOMNode* element) {
  Reset();
  const bool hasGroup = ReadHex16(element, "group", m_group);
  const bool hasElement = ReadHex16(element, "element", m_element);
  std::wstring value;
  if (element && ReadWide(element, value)) m_value = ZRMFC_ToNarrow(value);
  return hasGroup && hasElement;
}

// The name is optional. A criterion without tests loads successfully.
bool ZRMFC_Criterion::o_bSerializeFromXml(XML::DOMNode* element) {
  m_name.clear();
  m_tests.clear();
  if (!IsElement(element)) return false;
  ReadName(element, "name", m_name);
  return ReadEachUntilFailure(element, "TagDicom", m_tests);
}

// The tests are joined by "and": the first refusal ends the check. Without tests the criterion
// matches.
bool ZRMFC_Criterion::o_IsMatching(const VARN_Utils::CBCallBackHandleIntIntStr& test) const {
  for (const auto& t : m_tests)
    if (!test.call(t->m_group, t->m_element, t->m_value.c_str())) return false;
  return true;
}

ZRMFC_SectionCriterion::ZRMFC_SectionCriterion() = default;
ZRMFC_SectionCriterion::~ZRMFC_SectionCriterion() = default;

bool ZRMFC_SectionCriterion::o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids,
                                                 const ZRMFC_ConfigLangTagXml& lang, int xOffset) {
  m_criteria.clear();
  // The group part must load completely before the criteria are read; if it fails, the criteria
  // list stays empty.
  if (!ZRMFC_SectionGroup::o_bSerializeFromXml(element, ids, lang, xOffset)) return false;
  return ReadEachUntilFailure(element, "Criterion", m_criteria);
}

// Criteria are joined by "or". With A holding two tests and B one, the group matches if both of
// A's pass or B's does. A group without criteria fits everything, so it belongs after the more
// specific ones.
bool ZRMFC_SectionCriterion::o_IsMatching(const VARN_Utils::CBCallBackHandleIntIntStr& test) const {
  if (m_criteria.empty()) return true;
  for (const auto& c : m_criteria)
    if (c->o_IsMatching(test)) return true;
  return false;
}

// ---- ZRMFC_AdaptableSection -----------------------------------------------------------

ZRMFC_AdaptableSection::ZRMFC_AdaptableSection() : m_currentCriterion(-1), m_toolbar(nullptr) {}
ZRMFC_AdaptableSection::~ZRMFC_AdaptableSection() = default;

bool ZRMFC_AdaptableSection::o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids,
                                                 const ZRMFC_ConfigLangTagXml& lang, int xOffset) {
  m_criteria.clear();
  m_name.clear();
  m_currentCriterion = -1;
  bool ok = IsElement(element) && ReadName(element, "name", m_name);
  for (XML::DOMElement* child : AllInSubtree(element, "SectionCriterion")) {
    auto criterion = std::make_unique<ZRMFC_SectionCriterion>();
    // Passes the font down as default, which the group may then override.
    criterion->o_SetFont(m_font);
    ok = criterion->o_bSerializeFromXml(child, ids, lang, xOffset) && ok;
    if (ok) criterion->o_SetOwner(this);
    m_criteria.push_back(std::move(criterion));
  }
  return ok;
}

void ZRMFC_AdaptableSection::o_UpdateDisplayRect(int height, int width, int margin) {
  for (auto& c : m_criteria) c->o_UpdateDisplayRect(height, width, margin);
}

// Stops at the first failure, leaving later criteria in the old language, whereas a group goes on
// through its sections.
bool ZRMFC_AdaptableSection::o_UpdateLanguageXml(const ZRMFC_ConfigLangTagXml& lang) {
  for (auto& c : m_criteria)
    if (!c->o_UpdateLanguageXml(lang)) return false;
  return true;
}

// Creation also ends at the first failure, so later criteria then have no windows.
bool ZRMFC_AdaptableSection::o_Create(HWND parent) {
  for (auto& c : m_criteria) {
    if (!c->o_Create(parent)) return false;
    c->o_HideAll();
  }
  return true;
}

void ZRMFC_AdaptableSection::o_Draw(CDC* dc) {
  if (ZRMFC_SectionCriterion* c = Current()) c->o_Draw(dc);
}

void ZRMFC_AdaptableSection::o_HideAll() {
  for (auto& c : m_criteria) c->o_HideAll();
}

// The one range check behind the calls forwarded below. Null means that no criterion matches or
// none has been evaluated yet. The object remains owned by m_criteria and is gone after the next
// load.
ZRMFC_SectionCriterion* ZRMFC_AdaptableSection::Current() const {
  if (m_currentCriterion < 0 || m_currentCriterion >= o_GetNbSectionCriteria()) return nullptr;
  return m_criteria[m_currentCriterion].get();
}

// Has to be called again whenever the tested DICOM data changes, since nothing else in this class
// evaluates the criteria.
void ZRMFC_AdaptableSection::o_UpdateCriterion() {
  // Without a toolbar a default-constructed callback takes the place of the tag test.
  const VARN_Utils::CBCallBackHandleIntIntStr test =
      m_toolbar ? m_toolbar->o_GetCallBackTestTagDicom() : VARN_Utils::CBCallBackHandleIntIntStr();
  // Remembered to tell a real change from a repeated match.
  const int previous = m_currentCriterion;
  m_currentCriterion = -1;
  // The first match wins: if criterion 0 fails while 1 and 2 match, the result is 1.
  for (int i = 0; i < o_GetNbSectionCriteria(); ++i)
    if (m_criteria[i]->o_IsMatching(test)) {
      m_currentCriterion = i;
      break;
    }
  // No match hides everything. A new match starts at its first section. The same match as before
  // changes nothing, so the section the user is in stays selected.
  if (m_currentCriterion < 0) {
    o_HideAll();
  } else if (m_currentCriterion != previous) {
    o_HideAll();
    // A group without sections leaves nothing visible.
    if (m_criteria[m_currentCriterion]->o_GetNbSections() > 0) m_criteria[m_currentCriterion]->o_SetSection(0);
  }
  // The redraw is requested even when the criterion stayed the same.
  if (m_toolbar) m_toolbar->o_InvalidateToolbar();
}

// Only the current criterion is searched, so a section of another group is reported as missing.
bool ZRMFC_AdaptableSection::o_HasSection(const std::string& name) const {
  ZRMFC_SectionCriterion* c = Current();
  return c && c->o_HasSection(name);
}
// False if no criterion is current; a section of a group that does not match cannot be selected.
bool ZRMFC_AdaptableSection::o_SetSection(const std::string& name) {
  ZRMFC_SectionCriterion* c = Current();
  return c && c->o_SetSection(name);
}
bool ZRMFC_AdaptableSection::o_SetSection(int index) {
  ZRMFC_SectionCriterion* c = Current();
  return c && c->o_SetSection(index);
}
bool ZRMFC_AdaptableSection::o_SetSubSection(const std::string& section, const std::string& subsection) {
  ZRMFC_SectionCriterion* c = Current();
  return c && c->o_SetSubSection(section, subsection);
}
bool ZRMFC_AdaptableSection::o_SetSubSection(int section, int subsection) {
  ZRMFC_SectionCriterion* c = Current();
  return c && c->o_SetSubSection(section, subsection);
}
// An empty name can mean that no criterion is current.
std::string ZRMFC_AdaptableSection::o_GetCurrentCriterionName() const {
  ZRMFC_SectionCriterion* c = Current();
  return c ? c->o_GetName() : std::string();
}
std::string ZRMFC_AdaptableSection::o_GetCurrentSectionName() const {
  ZRMFC_SectionCriterion* c = Current();
  return c ? c->o_GetCurrentSectionName() : std::string();
}
std::string ZRMFC_AdaptableSection::o_GetCurrentSubSectionName() const {
  ZRMFC_SectionCriterion* c = Current();
  return c ? c->o_GetCurrentSubSectionName() : std::string();
}

// End of the colour chain for adaptable sections: the toolbar answers, or 0 if none is set.
COLORREF ZRMFC_AdaptableSection::o_GetColorText() const { return m_toolbar ? m_toolbar->o_GetColorText() : 0; }
COLORREF ZRMFC_AdaptableSection::o_GetBgColor() const { return m_toolbar ? m_toolbar->o_GetBgColor() : 0; }
COLORREF ZRMFC_AdaptableSection::o_GetColorHorizontalSeparator() const {
  return m_toolbar ? m_toolbar->o_GetColorHorizontalSeparator() : 0;
}
COLORREF ZRMFC_AdaptableSection::o_GetColorVerticalSeparator() const {
  return m_toolbar ? m_toolbar->o_GetColorVerticalSeparator() : 0;
}
