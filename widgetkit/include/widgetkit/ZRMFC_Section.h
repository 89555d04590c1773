// Sections of a toolbar: section groups show one named section at a time (each with
// optional subsections); adaptable sections hold section criteria, each a section group
// guarded by criteria of DICOM attribute tests that the host answers through a callback,
// and show the first section criterion that accepts the image the user works on.
#pragma once

#include <widgetkit/ZRMFC_CContainer.h>

#include <corekit/CCallBack.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZRMFC_SectionGroup;
class ZRMFC_AdaptableSection;

class ZRMFC_Section : public ZRMFC_ContainerList {
 public:
  ZRMFC_Section();
  ~ZRMFC_Section() override;

  // Reads the section as a container list, then its "subSection" elements; with
  // subsections and success, subsection 0 becomes current.
  bool o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids, const ZRMFC_ConfigLangTagXml& lang,
                           int xOffset) override;
  void o_UpdateDisplayRect(int height, int width, int margin) override;
  bool o_UpdateLanguageXml(const ZRMFC_ConfigLangTagXml& lang) override;
  bool o_Create(HWND parent) override;
  void o_Draw(CDC* dc) override;
  void o_Show() override;
  void o_Hide() override;

  bool o_SetSubSection(int index);
  bool o_SetSubSection(const std::string& name);
  std::string o_GetCurrentSubSectionName() const;
  int o_GetCurrentSubSection() const { return m_currentSubSection; }
  int o_GetNbSubSections() const { return static_cast<int>(m_subSections.size()); }
  ZRMFC_ContainerList* o_GetSubSectionList(int i) const { return m_subSections[i].get(); }
  void o_SetGroup(ZRMFC_SectionGroup* group) { m_group = group; }
  ZRMFC_SectionGroup* o_GetGroup() const { return m_group; }
  bool o_IsVisible() const { return m_visible; }

  // Answered by the section's group.
  COLORREF o_GetColorText() const;
  COLORREF o_GetBgColor() const;
  COLORREF o_GetColorHorizontalSeparator() const;
  COLORREF o_GetColorVerticalSeparator() const;
  ZRMFC_IToolbarHost* o_GetToolbarHost() const;

 private:
  std::vector<std::unique_ptr<ZRMFC_ContainerList>> m_subSections;
  ZRMFC_SectionGroup* m_group;
  int32_t m_currentSubSection;
  bool m_visible;
};

class ZRMFC_SectionGroup {
 public:
  ZRMFC_SectionGroup();
  ZRMFC_SectionGroup(const ZRMFC_SectionGroup&) = delete;
  ZRMFC_SectionGroup& operator=(const ZRMFC_SectionGroup&) = delete;
  virtual ~ZRMFC_SectionGroup();

  virtual bool o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids,
                                   const ZRMFC_ConfigLangTagXml& lang, int xOffset);
  virtual void o_UpdateDisplayRect(int height, int width, int margin);
  virtual bool o_UpdateLanguageXml(const ZRMFC_ConfigLangTagXml& lang);
  virtual bool o_Create(HWND parent);
  virtual void o_Draw(CDC* dc);

  bool o_SetSection(int index);
  bool o_SetSection(const std::string& name);
  bool o_SetSubSection(const std::string& section, const std::string& subsection);
  bool o_SetSubSection(int section, int subsection);
  bool o_HasSection(const std::string& name) const;
  std::string o_GetSectionName(int index) const;
  std::string o_GetCurrentSectionName() const;
  std::string o_GetCurrentSubSectionName() const;
  int o_GetCurrentSection() const { return m_currentSection; }
  void o_HideAll();

  COLORREF o_GetColorText() const;
  COLORREF o_GetBgColor() const;
  COLORREF o_GetColorHorizontalSeparator() const;
  COLORREF o_GetColorVerticalSeparator() const;
  ZRMFC_IToolbarHost* o_GetToolbarHost() const;
  void o_SetOwner(ZRMFC_IToolbarHost* toolbar);
  void o_SetOwner(ZRMFC_AdaptableSection* adaptable);
  int o_GetOwnerKind() const { return m_ownerKind; }
  void o_SetFont(const ZRMFC_FontDesc& font) { m_font = font; }

  const std::string& o_GetName() const { return m_name; }
  const std::string& o_GetDefaultSection() const { return m_defaultSection; }
  int o_GetNbSections() const { return static_cast<int>(m_sections.size()); }
  ZRMFC_Section* o_GetSectionAt(int i) const { return m_sections[i].get(); }

 protected:
  std::string m_name;
  std::string m_defaultSection;
  std::vector<std::unique_ptr<ZRMFC_Section>> m_sections;
  int32_t m_currentSection;
  ZRMFC_IToolbarHost* m_toolbar;
  ZRMFC_AdaptableSection* m_adaptable;
  int32_t m_ownerKind;
  ZRMFC_FontDesc m_font;
};

// One DICOM attribute test: group, element and the value pattern handed to the host.
class ZRMFC_TagDicom {
 public:
  ZRMFC_TagDicom() { Reset(); }
  virtual ~ZRMFC_TagDicom() = default;
  // "group" and "element" (hexadecimal, at most 4 digits) are required; the value is
  // the element's text.
  bool o_bSerializeFromXml(XML::DOMNode* element);
  void Reset() {
    m_group = 0xFFFF;
    m_element = 0xFFFF;
    m_value.clear();
  }
  uint16_t m_group;
  uint16_t m_element;
  std::string m_value;
};

// A criterion: every test must hold (none: always holds).
class ZRMFC_Criterion {
 public:
  ZRMFC_Criterion() = default;
  virtual ~ZRMFC_Criterion() = default;
  bool o_bSerializeFromXml(XML::DOMNode* element);
  // Calls the tests in order, stopping at the first false.
  bool o_IsMatching(const VARN_Utils::CBCallBackHandleIntIntStr& test) const;
  const std::string& o_GetName() const { return m_name; }
  int o_GetNbTests() const { return static_cast<int>(m_tests.size()); }
  const ZRMFC_TagDicom& o_GetTest(int i) const { return *m_tests[i]; }

 private:
  std::string m_name;
  std::vector<std::unique_ptr<ZRMFC_TagDicom>> m_tests;
};

class ZRMFC_SectionCriterion : public ZRMFC_SectionGroup {
 public:
  ZRMFC_SectionCriterion();
  ~ZRMFC_SectionCriterion() override;
  bool o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids, const ZRMFC_ConfigLangTagXml& lang,
                           int xOffset) override;
  // True without criteria, or when one of its criteria holds.
  bool o_IsMatching(const VARN_Utils::CBCallBackHandleIntIntStr& test) const;
  int o_GetNbCriteria() const { return static_cast<int>(m_criteria.size()); }
  const ZRMFC_Criterion& o_GetCriterion(int i) const { return *m_criteria[i]; }

 private:
  std::vector<std::unique_ptr<ZRMFC_Criterion>> m_criteria;
};

class ZRMFC_AdaptableSection {
 public:
  ZRMFC_AdaptableSection();
  ZRMFC_AdaptableSection(const ZRMFC_AdaptableSection&) = delete;
  ZRMFC_AdaptableSection& operator=(const ZRMFC_AdaptableSection&) = delete;
  virtual ~ZRMFC_AdaptableSection();

  virtual bool o_bSerializeFromXml(XML::DOMNode* element, const ZRMFC_ConfigIDTagXML& ids,
                                   const ZRMFC_ConfigLangTagXml& lang, int xOffset);
  virtual void o_UpdateDisplayRect(int height, int width, int margin);
  virtual bool o_UpdateLanguageXml(const ZRMFC_ConfigLangTagXml& lang);
  virtual bool o_Create(HWND parent);
  virtual void o_Draw(CDC* dc);
  virtual void o_HideAll();

  // Puts the first section criterion that the toolbar's test accepts in force; a change
  // shows its section 0, no change keeps the user's section; repaints the toolbar.
  void o_UpdateCriterion();
  bool o_HasSection(const std::string& name) const;
  bool o_SetSection(const std::string& name);
  bool o_SetSection(int index);
  bool o_SetSubSection(const std::string& section, const std::string& subsection);
  bool o_SetSubSection(int section, int subsection);
  std::string o_GetCurrentCriterionName() const;
  std::string o_GetCurrentSectionName() const;
  std::string o_GetCurrentSubSectionName() const;
  int o_GetCurrentCriterion() const { return m_currentCriterion; }

  COLORREF o_GetColorText() const;
  COLORREF o_GetBgColor() const;
  COLORREF o_GetColorHorizontalSeparator() const;
  COLORREF o_GetColorVerticalSeparator() const;
  void o_SetToolbar(ZRMFC_IToolbarHost* toolbar) { m_toolbar = toolbar; }
  ZRMFC_IToolbarHost* o_GetToolbar() const { return m_toolbar; }
  void o_SetFont(const ZRMFC_FontDesc& font) { m_font = font; }
  const std::string& o_GetName() const { return m_name; }
  int o_GetNbSectionCriteria() const { return static_cast<int>(m_criteria.size()); }
  ZRMFC_SectionCriterion* o_GetSectionCriterion(int i) const { return m_criteria[i].get(); }

 private:
  ZRMFC_SectionCriterion* Current() const;

  std::vector<std::unique_ptr<ZRMFC_SectionCriterion>> m_criteria;
  std::string m_name;
  ZRMFC_FontDesc m_font;
  int32_t m_currentCriterion;
  ZRMFC_IToolbarHost* m_toolbar;
};
