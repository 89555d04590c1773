// The windowing presets dialog: adds, changes and deletes the presets of one modality in
// the current interface language. It edits a collection its caller owns; the caller
// uses it only after OK.
#pragma once

#include <settings/WindowingPresets.h>
#include <widgetkit/ZRMFC_Dialog.h>

#include <string>

class CModifiePrefenetresDlg : public ZRMFC_Dialog {
 public:
  CModifiePrefenetresDlg(CWindowingPresetsCollection* presets, CWnd* parent = nullptr);
  ~CModifiePrefenetresDlg() override;

  // The level and width the fields show when the dialog opens.
  void SetCurrentWindow(int level, int width);
  // The image's own window, shown for the "Default" entry (or no entry).
  void SetDefaultWindow(int level, int width);

  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // Checks of the edit steps (exposed for the tests).
  bool ValidateWindow();
  bool IsNameAvailable(const std::string& name) const;
  void FillPresetList();

  // Values exchanged with the fields.
  CString m_name;
  int m_level = 0;
  UINT m_width = 1;

 protected:
  afx_msg void OnSelChange();
  afx_msg void OnAdd();
  afx_msg void OnSet();
  afx_msg void OnDelete();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowSelectedName();
  int Selection() const;
  void EnableEditButtons(bool on);
  CListBox m_list;
  CWindowingPresetsCollection* m_presets;
  int m_defaultLevel = 0, m_defaultWidth = 1;
  int m_currentLevel = 0, m_currentWidth = 1;
  bool m_addFollowsCount = false;  // Add follows the list's count from the first selection change
  std::string m_nameExists, m_nameEmpty, m_rangeMessage;
};
