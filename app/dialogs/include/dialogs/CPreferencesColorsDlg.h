// The colours of one application colour group, one editable colour box per configurable
// colour, edited in place in the caller's list.
#pragma once

#include <foundation/GColor.h>
#include <widgetkit/ZRMFC_Dialog.h>
#include <widgetkit/ZRMFC_IconBox.h>

#include <string>
#include <vector>

class CPreferencesColorsDlg : public ZRMFC_Dialog {
 public:
  CPreferencesColorsDlg(std::vector<FWK::GColor>* colors, CWnd* parent = nullptr);
  ~CPreferencesColorsDlg() override;

  void SetCaption(const std::string& caption) { m_caption = caption; }
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;

 private:
  ZRMFC_IconBox m_iconBox;
  std::vector<FWK::GColor>* m_colors;
  std::string m_caption;
};
