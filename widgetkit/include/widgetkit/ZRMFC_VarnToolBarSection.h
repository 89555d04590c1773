// The toolbar the frames create: the described toolbar with switchable content. Section
// groups show one named section at a time, chosen by their tab-like buttons or by the
// owner; adaptable sections show the sections of the first criterion that the host's
// DICOM test accepts for the current image. Slider moves reach the frame as message 20001.
#pragma once

#include <widgetkit/ZRMFC_CVarnToolBar.h>
#include <widgetkit/ZRMFC_Section.h>

#include <memory>
#include <string>
#include <vector>

// Posted to the frame when a slider of a sectioned toolbar scrolls: wParam is the
// slider's command identifier, lParam the slider's window object (CWnd*).
constexpr UINT ZRMFC_WM_TOOLBAR_SLIDER = 20001;

class ZRMFC_VarnToolBarSection : public ZRMFC_CVarnToolBar {
  DECLARE_DYNAMIC(ZRMFC_VarnToolBarSection)

 public:
  explicit ZRMFC_VarnToolBarSection(CFrameWnd* frame);
  ~ZRMFC_VarnToolBarSection() override;

  bool o_bSerializeFromXml(XML::DOMNode* toolbar, const ZRMFC_ConfigIDTagXML& ids,
                           const ZRMFC_ConfigLangTagXml& lang) override;
  // Creates the bar in the frame, then every section's controls, all sections hidden.
  bool o_Create();
  using ZRMFC_CVarnToolBar::o_Create;
  void o_UpdateDisplayRect() override;
  bool o_UpdateLanguageXml(const ZRMFC_ConfigLangTagXml& lang) override;
  void o_DrawContainersBordersTitleNew(CDC* dc) override;

  int GetSectionNumber(const std::string& group) const;
  bool o_HasSection(const std::string& group, const std::string& section) const;
  bool o_HasSectionCriterion(const std::string& name) const;
  std::string o_GetSectionActive(const std::string& group) const;
  std::string o_GetSubSectionActive(const std::string& group) const;
  bool o_SetSection(const std::string& group, const std::string& section) override;
  bool o_SetSubSection(const std::string& group, const std::string& section, const std::string& subsection) override;
  bool o_SetDefaultSection(const std::string& group);
  void o_SetAllDefaultSection();
  bool o_UpdateSectionCriterion(int index);
  bool o_UpdateSectionCriterion(const std::string& name);
  void o_UpdateAllSectionCriterion();
  bool AddButtonCtrlSection(ZRMFC_ControlBase* control);

  int o_GetNbGroups() const { return m_nbGroups; }
  int o_GetNbAdaptables() const { return m_nbAdaptables; }
  ZRMFC_SectionGroup* o_GetGroup(int group, int replica = 0) const;
  ZRMFC_AdaptableSection* o_GetAdaptable(int adaptable, int replica = 0) const;
  const std::vector<ZRMFC_ControlBase*>& o_GetSectionControls() const { return m_sectionControls; }
  CFrameWnd* o_GetFrame() const { return m_frame; }

 protected:
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  DECLARE_MESSAGE_MAP()

 private:
  void DeleteSections();
  // The first replica's index of the group (adaptable section) of that name, or -1.
  int FindGroup(const std::string& name) const;
  int FindAdaptable(const std::string& name) const;
  bool o_UpdateButtonControlSection(const std::string& group);

  std::vector<std::unique_ptr<ZRMFC_SectionGroup>> m_groups;
  int32_t m_nbGroups;
  std::vector<std::unique_ptr<ZRMFC_AdaptableSection>> m_adaptables;
  int32_t m_nbAdaptables;
  CFrameWnd* m_frame;
  std::vector<ZRMFC_ControlBase*> m_sectionControls;
};
