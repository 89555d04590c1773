/*
 * Builds a toolbar whose XML also describes section groups and adaptable sections, keeps
 * m_replicas copies of each, and passes creation, layout, language and drawing on to them after
 * the base class has done its part. Loading fills two flat vectors; callers then address a holder
 * by name, looked up among the groups before the adaptables. A change of section or criterion ends
 * in o_UpdateButtonControlSection, which reads the active names back and pushes or releases the
 * registered buttons. The XML has to be loaded before o_Create, because creation walks the vectors
 * that loading filled.
 */
#include <widgetkit/ZRMFC_VarnToolBarSection.h>

#include <widgetkit/ZRMFC_ToolbarControls.h>

#include "../toolbar/XmlLookup.h"

using namespace zrmfc_xml;

IMPLEMENT_DYNAMIC(ZRMFC_VarnToolBarSection, ZRMFC_CVarnToolBar)

BEGIN_MESSAGE_MAP(ZRMFC_VarnToolBarSection, ZRMFC_CVarnToolBar)
  ON_WM_HSCROLL()
END_MESSAGE_MAP()

ZRMFC_VarnToolBarSection::ZRMFC_VarnToolBarSection(CFrameWnd* frame)
    : m_nbGroups(0), m_nbAdaptables(0), m_frame(frame) {}

ZRMFC_VarnToolBarSection::~ZRMFC_VarnToolBarSection() {
  // The window goes first, while the sections still exist, so messages sent during its destruction
  // do not meet freed sections.
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
  DeleteSections();
}

// Frees the sections, which the vectors own, and forgets the registered controls, which are plain
// pointers and are not deleted here. The counts are reset with the vectors because the name
// searches loop up to them.
void ZRMFC_VarnToolBarSection::DeleteSections() {
  m_groups.clear();
  m_adaptables.clear();
  m_nbGroups = m_nbAdaptables = 0;
  m_sectionControls.clear();
}

// Replicas of one group lie side by side, so the position is group * m_replicas + replica: with
// two replicas, group 3, replica 1 is entry 7. A negative argument wraps to a huge unsigned value,
// which does no harm because the signed checks run before the vector is read. Anything out of
// range gives null.
ZRMFC_SectionGroup* ZRMFC_VarnToolBarSection::o_GetGroup(int group, int replica) const {
  const size_t i = static_cast<size_t>(group) * static_cast<size_t>(m_replicas) + static_cast<size_t>(replica);
  return group >= 0 && replica >= 0 && replica < m_replicas && i < m_groups.size() ? m_groups[i].get() : nullptr;
}

ZRMFC_AdaptableSection* ZRMFC_VarnToolBarSection::o_GetAdaptable(int adaptable, int replica) const {
  const size_t i = static_cast<size_t>(adaptable) * static_cast<size_t>(m_replicas) + static_cast<size_t>(replica);
  return adaptable >= 0 && replica >= 0 && replica < m_replicas && i < m_adaptables.size() ? m_adaptables[i].get()
                                                                                           : nullptr;
}

bool ZRMFC_VarnToolBarSection::o_bSerializeFromXml(XML::DOMNode* toolbar, const ZRMFC_ConfigIDTagXML& ids,
                                                   const ZRMFC_ConfigLangTagXml& lang) {
  // Clearing comes before the base call, so a control registered through AddButtonCtrlSection
  // during that call stays registered. It also makes a second load replace the first instead of
  // adding to it.
  DeleteSections();
  if (!ZRMFC_CVarnToolBar::o_bSerializeFromXml(toolbar, ids, lang)) return false;
  // Lives until the method returns, so it covers both loops below but not the parsing done by the
  // base class.
  ZRMFC_WindowedControlsScope windowed;
  bool ok = true;
  const std::vector<XML::DOMElement*> groups = AllInSubtree(toolbar, "SectionGroup");
  m_nbGroups = static_cast<int32_t>(groups.size());
  for (XML::DOMElement* element : groups) {
    for (int j = 0; j < m_replicas; ++j) {
      auto group = std::make_unique<ZRMFC_SectionGroup>();
      group->o_SetFont(m_fontDefault);
      // The last argument tells the replicas of one element apart: 0 for the first, 100 for the
      // second. The call stands left of the &&, so elements after a failed one are still parsed
      // and stored, which keeps the vector in step with m_nbGroups * m_replicas.
      ok = group->o_bSerializeFromXml(element, ids, lang, j * 100) && ok;
      if (ok) group->o_SetOwner(static_cast<ZRMFC_IToolbarHost*>(this));
      m_groups.push_back(std::move(group));
    }
  }
  const std::vector<XML::DOMElement*> adaptables = AllInSubtree(toolbar, "SectionAdaptable");
  m_nbAdaptables = static_cast<int32_t>(adaptables.size());
  for (XML::DOMElement* element : adaptables) {
    for (int j = 0; j < m_replicas; ++j) {
      auto adaptable = std::make_unique<ZRMFC_AdaptableSection>();
      adaptable->o_SetFont(m_fontDefault);
      ok = adaptable->o_bSerializeFromXml(element, ids, lang, j * 100) && ok;
      if (ok) adaptable->o_SetToolbar(this);
      m_adaptables.push_back(std::move(adaptable));
    }
  }
  return ok;
}

bool ZRMFC_VarnToolBarSection::o_Create() {
  if (!m_frame) return false;
  bool ok = ZRMFC_CVarnToolBar::o_Create(m_frame);
  // Only a missing window stops creation. If the base call reports failure but the window exists,
  // the sections are still created and the failure is returned at the end.
  if (!m_hWnd) return false;
  for (auto& group : m_groups) {
    ok = group->o_Create(m_hWnd) && ok;
    // Each section starts hidden.
    group->o_HideAll();
  }
  for (auto& adaptable : m_adaptables) {
    ok = adaptable->o_Create(m_hWnd) && ok;
    adaptable->o_HideAll();
  }
  o_UpdateDisplayRect();
  return ok;
}

void ZRMFC_VarnToolBarSection::o_UpdateDisplayRect() {
  ZRMFC_CVarnToolBar::o_UpdateDisplayRect();
  // The base call comes first so that the sections are laid out with the height, width and margin
  // it leaves in the members.
  for (auto& group : m_groups) group->o_UpdateDisplayRect(m_height, m_width, m_margin);
  for (auto& adaptable : m_adaptables) adaptable->o_UpdateDisplayRect(m_height, m_width, m_margin);
}

bool ZRMFC_VarnToolBarSection::o_UpdateLanguageXml(const ZRMFC_ConfigLangTagXml& lang) {
  bool ok = ZRMFC_CVarnToolBar::o_UpdateLanguageXml(lang);
  // Calling before testing ok gives each section the new language even when an earlier one has
  // failed.
  for (auto& group : m_groups) ok = group->o_UpdateLanguageXml(lang) && ok;
  for (auto& adaptable : m_adaptables) ok = adaptable->o_UpdateLanguageXml(lang) && ok;
  return ok;
}

void ZRMFC_VarnToolBarSection::o_DrawContainersBordersTitleNew(CDC* dc) {
  ZRMFC_CVarnToolBar::o_DrawContainersBordersTitleNew(dc);
  for (auto& group : m_groups) group->o_Draw(dc);
  for (auto& adaptable : m_adaptables) adaptable->o_Draw(dc);
}

// Returns a group number for o_GetGroup, not a position in m_groups, or -1 when no group has the
// name. The first replica answers for the others, and with duplicate names the first group wins.
int ZRMFC_VarnToolBarSection::FindGroup(const std::string& name) const {
  for (int g = 0; g < m_nbGroups; ++g)
    if (ZRMFC_SectionGroup* group = o_GetGroup(g); group && group->o_GetName() == name) return g;
  return -1;
}

int ZRMFC_VarnToolBarSection::FindAdaptable(const std::string& name) const {
  for (int a = 0; a < m_nbAdaptables; ++a)
    if (ZRMFC_AdaptableSection* adaptable = o_GetAdaptable(a); adaptable && adaptable->o_GetName() == name) return a;
  return -1;
}

int ZRMFC_VarnToolBarSection::GetSectionNumber(const std::string& group) const {
  const int g = FindGroup(group);
  return g < 0 ? 0 : o_GetGroup(g)->o_GetNbSections();
}

bool ZRMFC_VarnToolBarSection::o_HasSection(const std::string& group, const std::string& section) const {
  const int g = FindGroup(group);
  // A group with this name settles the answer, even when it lacks the section; the adaptables are
  // asked only if no such group exists.
  if (g >= 0) return o_GetGroup(g)->o_HasSection(section);
  const int a = FindAdaptable(group);
  return a >= 0 && o_GetAdaptable(a)->o_HasSection(section);
}

bool ZRMFC_VarnToolBarSection::o_HasSectionCriterion(const std::string& name) const { return FindAdaptable(name) >= 0; }

std::string ZRMFC_VarnToolBarSection::o_GetSectionActive(const std::string& group) const {
  const int g = FindGroup(group);
  if (g >= 0) {
    const std::string name = o_GetGroup(g)->o_GetCurrentSectionName();
    // An empty name means the group has no active section to report, so an adaptable of the same
    // name gets its turn. The result is empty if neither has one.
    if (!name.empty()) return name;
  }
  const int a = FindAdaptable(group);
  return a >= 0 ? o_GetAdaptable(a)->o_GetCurrentSectionName() : std::string();
}

std::string ZRMFC_VarnToolBarSection::o_GetSubSectionActive(const std::string& group) const {
  const int g = FindGroup(group);
  if (g >= 0) {
    const std::string name = o_GetGroup(g)->o_GetCurrentSubSectionName();
    if (!name.empty()) return name;
  }
  const int a = FindAdaptable(group);
  return a >= 0 ? o_GetAdaptable(a)->o_GetCurrentSubSectionName() : std::string();
}

bool ZRMFC_VarnToolBarSection::o_SetSection(const std::string& group, const std::string& section) {
  bool result = false;
  const int g = FindGroup(group);
  if (g >= 0)
    for (int j = 0; j < m_replicas; ++j) result = o_GetGroup(g, j)->o_SetSection(section);
  // Reached when no group has the name, and also when the group refused the section, so a group
  // and an adaptable may share a name.
  if (g < 0 || !result) {
    const int a = FindAdaptable(group);
    if (a >= 0)
      for (int j = 0; j < m_replicas; ++j) result = o_GetAdaptable(a, j)->o_SetSection(section);
  }
  if (!result) return false;
  // Has to follow the change, because it reads the active section back from the holder to decide
  // which buttons are down.
  result = o_UpdateButtonControlSection(group) && result;
  // Sections can be chosen before o_Create; there is then no window to repaint.
  if (result && m_hWnd) Invalidate(FALSE);
  return result;
}

bool ZRMFC_VarnToolBarSection::o_SetSubSection(const std::string& group, const std::string& section,
                                               const std::string& subsection) {
  bool result = false;
  const int g = FindGroup(group);
  if (g >= 0)
    for (int j = 0; j < m_replicas; ++j) result = o_GetGroup(g, j)->o_SetSubSection(section, subsection);
  if (g < 0 || !result) {
    const int a = FindAdaptable(group);
    if (a >= 0)
      for (int j = 0; j < m_replicas; ++j) result = o_GetAdaptable(a, j)->o_SetSubSection(section, subsection);
  }
  if (!result) return false;
  result = o_UpdateButtonControlSection(group) && result;
  if (result && m_hWnd) Invalidate(FALSE);
  return result;
}

// Works on groups only: the name of an adaptable returns false, as does a group without a default.
bool ZRMFC_VarnToolBarSection::o_SetDefaultSection(const std::string& group) {
  const int g = FindGroup(group);
  if (g < 0 || o_GetGroup(g)->o_GetDefaultSection().empty()) return false;
  return o_SetSection(group, o_GetGroup(g)->o_GetDefaultSection());
}

// Gives each group its default section, or its first section when it names no default. A group
// with no sections is left alone.
void ZRMFC_VarnToolBarSection::o_SetAllDefaultSection() {
  for (int g = 0; g < m_nbGroups; ++g) {
    ZRMFC_SectionGroup* group = o_GetGroup(g);
    if (!group) continue;
    const std::string name = group->o_GetName();
    if (!group->o_GetDefaultSection().empty())
      o_SetSection(name, group->o_GetDefaultSection());
    else if (group->o_GetNbSections() > 0)
      o_SetSection(name, group->o_GetSectionName(0));
  }
}

// The index is a position in m_adaptables, replicas included, and not the adaptable number that
// FindAdaptable returns.
bool ZRMFC_VarnToolBarSection::o_UpdateSectionCriterion(int index) {
  if (index < 0 || index >= static_cast<int>(m_adaptables.size())) return false;
  ZRMFC_AdaptableSection* adaptable = m_adaptables[static_cast<size_t>(index)].get();
  adaptable->o_UpdateCriterion();
  o_UpdateButtonControlSection(adaptable->o_GetCurrentCriterionName());
  return true;
}

bool ZRMFC_VarnToolBarSection::o_UpdateSectionCriterion(const std::string& name) {
  const int a = FindAdaptable(name);
  if (a < 0) return false;
  bool result = false;
  // Turns the adaptable number into positions: with two replicas, adaptable 2 covers entries 4 and
  // 5.
  for (int j = 0; j < m_replicas; ++j) result = o_UpdateSectionCriterion(a * m_replicas + j);
  return result;
}

void ZRMFC_VarnToolBarSection::o_UpdateAllSectionCriterion() {
  for (int i = 0; i < static_cast<int>(m_adaptables.size()); ++i) o_UpdateSectionCriterion(i);
}

// Keeps the pointer without owning it, so the control must outlive its registration, which ends in
// DeleteSections.
bool ZRMFC_VarnToolBarSection::AddButtonCtrlSection(ZRMFC_ControlBase* control) {
  m_sectionControls.push_back(control);
  return true;
}

bool ZRMFC_VarnToolBarSection::o_UpdateButtonControlSection(const std::string& group) {
  const std::string active = o_GetSectionActive(group);
  const std::string activeSub = o_GetSubSectionActive(group);
  for (ZRMFC_ControlBase* control : m_sectionControls) {
    if (control->o_GetSectionGroup() != group) continue;
    bool pushed = control->o_GetSection() == active;
    // A control that names no subsection follows its section alone. With section A and subsection
    // B active, a control for A is down, one for A and B is down, and one for A and C is up.
    if (!control->o_GetSubSection().empty()) pushed = pushed && control->o_GetSubSection() == activeSub;
    o_LockPushButton(control->o_GetID(), pushed);
  }
  return true;
}

void ZRMFC_VarnToolBarSection::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  UpdateData(FALSE);
  // pScrollBar is null when the message comes from the window's own scroll bar, and then there is
  // no slider to report. The message is posted, so the frame handles it after this method returns
  // and the slider object must still exist by then.
  if (pScrollBar && m_frame && m_frame->m_hWnd) {
    CWnd* slider = reinterpret_cast<CWnd*>(pScrollBar);
    // Both parameters pointer-sized: the identifier and the slider's window object.
    m_frame->PostMessage(ZRMFC_WM_TOOLBAR_SLIDER, static_cast<WPARAM>(slider->GetDlgCtrlID()),
                         reinterpret_cast<LPARAM>(slider));
  }
  ZRMFC_CVarnToolBar::OnHScroll(nSBCode, nPos, pScrollBar);
}
