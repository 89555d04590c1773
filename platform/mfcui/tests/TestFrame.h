// The test frame: a single-document application built only from the framework's
// classes (main frame with menu bar and accelerators, a dialog bar with owner-drawn
// bitmap buttons, a 2x2 static splitter of views painting through the drawing layer, a
// modal options dialog with data exchange, an owner-drawn popup menu).
#pragma once

#include <mfcui/afxwin.h>

#include "TestFrameIds.h"

#include <functional>
#include <string>
#include <vector>

namespace testframe {

extern std::vector<std::string> g_log;

class CTestDoc : public CDocument {
  DECLARE_DYNCREATE(CTestDoc)

 public:
  int m_level = 5;
  DECLARE_MESSAGE_MAP()
};

// A pane: fills itself with its colour and draws a figure and its name.
class CPaneView : public CView {
  DECLARE_DYNCREATE(CPaneView)

 public:
  static void Paint(CDC* pDC, const CRect& client, COLORREF color, LPCSTR name);
  void OnDraw(CDC* pDC) override;
  COLORREF Color() const;

  std::vector<CPoint> m_moves;  // mouse moves seen while captured
  bool m_captured = false;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()
};

// A popup menu whose items it measures and draws itself.
class COwnerMenu : public CMenu {
 public:
  void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override;
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  std::vector<UINT> m_measured;
  std::vector<UINT> m_drawn;
};

class COptionsDlg : public CDialog {
 public:
  explicit COptionsDlg(CWnd* pParent = nullptr) : CDialog(IDD_OPTIONS, pParent) {}
  CString m_name = "Series 1";
  int m_level = 5;       // 1..10
  int m_mode = 1;        // combo index
  int m_invert = 0;
  int m_contrast = 40;   // 0..100
  double m_gain = 1.5;   // 0.5..4

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
};

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)

 public:
  CSplitterWnd m_wndSplitter;
  CDialogBar m_wndBar;
  CBitmapButton m_btnPen;
  CBitmapButton m_btnZoom;
  bool m_grid = true;
  bool m_zoomEnabled = false;
  // Run at each WM_ENTERIDLE of a modal loop (dialog or menu): the test's script.
  std::function<void(UINT why, HWND who)> m_onEnterIdle;

 protected:
  BOOL OnCreateClient(LPCREATESTRUCTA lpcs, CCreateContext* pContext) override;
  afx_msg int OnCreate(LPCREATESTRUCTA lpcs);
  afx_msg void OnToolPen();
  afx_msg void OnToolZoom();
  afx_msg void OnPopupColor(UINT nID);
  afx_msg void OnUpdateToolZoom(CCmdUI* pCmdUI);
  afx_msg void OnViewGrid();
  afx_msg void OnUpdateViewGrid(CCmdUI* pCmdUI);
  afx_msg void OnEnterIdle(UINT nWhy, CWnd* pWho);
  DECLARE_MESSAGE_MAP()
};

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp("MfcTestFrame") {}
  BOOL InitInstance() override;
  afx_msg void OnAppExit();
  DECLARE_MESSAGE_MAP()
};

}  // namespace testframe
