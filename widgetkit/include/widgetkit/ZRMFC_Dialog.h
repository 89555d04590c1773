// ZRMFC_Dialog: the skinned dialog base of the system. Background and control colours
// come from the named application colours; a template with a caption, WS_DLGFRAME and
// the extended styles WS_EX_CONTROLPARENT | WS_EX_WINDOWEDGE gets its own title bar drawn
// in the client area (gradient, bold caption, close button) that drags and double-clicks
// like a caption; the frame is painted flat; the caption and every child's text pass
// through gettext when the dialog opens; plain buttons, group boxes, combo boxes and
// edits are subclassed into the skinned controls; every template is opened with the
// face "Verdana" at the process-wide size m_FontSize.
#pragma once

#include <widgetkit/ZRMFC_VARNButton.h>

#include <mfcui/afxwin.h>

#include <memory>
#include <vector>

class ZRMFC_Dialog : public CDialog {
  DECLARE_DYNAMIC(ZRMFC_Dialog)

 public:
  ZRMFC_Dialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~ZRMFC_Dialog() override;

  // The font size of every skinned dialog (a character height in pixels).
  static int m_FontSize;

  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Modeless twin of DoModal; always uses the template given at construction.
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr) override;
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;

  virtual int GetHeightTitleBar();
  virtual int GetFontSize();

  // Whether the own title bar was chosen at the last OnInitDialog.
  bool HasOwnTitleBar() const { return m_ownTitleBar; }
  // The skinned objects made for template controls (most recent first).
  const std::vector<CWnd*>& GetOwnedControls() const { return m_owned; }
  // The close button of the own title bar; null while its window does not exist.
  ZRMFC_VARNButton* GetCloseButton() const;

 protected:
  // Turns a button of a derived dialog into a skinned text button over "cBtnFace"; an
  // empty text keeps the button's window text.
  void InitButton(ZRMFC_VARNButton& button, CString text);
  void InvalidateTitleBar();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnNcPaint();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg BOOL OnNcActivate(BOOL bActive);
  DECLARE_MESSAGE_MAP()

  CBrush m_windowBrush;
  CBrush m_faceBrush;

 private:
  // The template with its font set to "Verdana" at -GetFontSize(); false when missing.
  bool PatchTemplate(HINSTANCE* holder);
  UINT m_templateId;
  std::vector<BYTE> m_template;
  std::vector<CWnd*> m_owned;
  std::unique_ptr<ZRMFC_VARNButton> m_close;
  bool m_ownTitleBar;
  BOOL m_active;
};
