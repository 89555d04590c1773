// The two dialogs the library owns: the display properties of one annotation or
// measurement (font, colour, arrow type and size, text; "Set as default" also makes them
// the default of the element's class), and a one-line name dialog.
#pragma once

#include <widgetkit/ZRMFC_Dialog.h>
#include <widgetkit/ZRMFC_Edit.h>

#include <shapekit/GE_Properties.h>

#include <memory>
#include <string>
#include <vector>

class GE_Interactive;

class ZRMFC_GE_InteractivePropertyDlg : public ZRMFC_Dialog {
 public:
  ZRMFC_GE_InteractivePropertyDlg(const GE_InteractiveProperties& properties, CWnd* pParent = nullptr);
  ~ZRMFC_GE_InteractivePropertyDlg() override;

  // Shows the dialog for the element near point; true when the user confirmed.
  static bool DisplayAnotationProperty(GE_Interactive* element, POINT point);

  void InitPosition(POINT point) { m_anchor = point; }
  GE_InteractiveProperties GetProperties() const { return m_properties; }
  bool GetSetAsDefault() const { return m_setAsDefault; }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

 protected:
  afx_msg void OnPaint();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnArrowType();
  afx_msg void OnArrowSize();
  afx_msg void OnBnClickedFont();
  afx_msg void OnBnClickedColor();
  afx_msg void OnEditKillFocus();
  afx_msg void OnEditChange();
  DECLARE_MESSAGE_MAP()

 private:
  void UpdateEditWithProperty();
  bool m_setAsDefault;
  std::vector<std::unique_ptr<CWnd>> m_controls;
  CFont m_editFont;
  POINT m_anchor;
  GE_InteractiveProperties m_properties;
};

class ZRMFC_NameDialog : public ZRMFC_Dialog {
 public:
  ZRMFC_NameDialog();
  ZRMFC_NameDialog(const std::string& title, const std::string& value, CWnd* pParent = nullptr);
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  std::string GetVal() const { return m_value; }

 private:
  std::string m_value;
  std::string m_title;
};
