/*
 * Implements the small application that the frame tests drive. Its InitInstance registers a
 * document template and opens a new document, which creates the main frame; the frame then builds
 * and docks its bar and fills a 2x2 splitter with panes. Commands arrive through the message maps,
 * and each command handler leaves a line in g_log for the tests to compare. The frame's m_grid and
 * m_zoomEnabled reach buttons and menu items only through the update handlers, so a change shows
 * at the next update.
 */
#include "TestFrame.h"

#include <cstdio>

namespace testframe {

std::vector<std::string> g_log;

IMPLEMENT_DYNCREATE(CTestDoc, CDocument)
BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
END_MESSAGE_MAP()

// ---- views -----------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CPaneView, CView)

BEGIN_MESSAGE_MAP(CPaneView, CView)
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

COLORREF CPaneView::Color() const {
  static const COLORREF colors[4] = {RGB(40, 60, 120), RGB(30, 110, 60), RGB(120, 40, 40), RGB(90, 90, 20)};
  const int id = GetDlgCtrlID() - AFX_IDW_PANE_FIRST;
  // Pane ids advance by 16 per row and 1 per column: pane (1, 1) has offset 17, giving 1 * 2 + 1 =
  // 3. The mask keeps the index within the table.
  return colors[((id / 16) * 2 + id % 16) & 3];
}

// Static and free of any window, so a test can make the same drawing in a memory DC and compare
// pixels.
void CPaneView::Paint(CDC* pDC, const CRect& client, COLORREF color, LPCSTR name) {
  pDC->FillSolidRect(&client, color);
  CPen pen;
  pen.CreatePen(PS_SOLID, 2, RGB(255, 255, 255));
  CBrush brush;
  brush.CreateSolidBrush(RGB(200, 200, 200));
  CPen* oldPen = pDC->SelectObject(&pen);
  CBrush* oldBrush = pDC->SelectObject(&brush);
  pDC->Ellipse(client.Width() / 4, client.Height() / 4, client.Width() * 3 / 4, client.Height() * 3 / 4);
  pDC->MoveTo(0, 0);
  pDC->LineTo(client.right, client.bottom);
  // The old objects go back before the local pen and brush are destroyed, since GDI objects must
  // not be deleted while selected.
  pDC->SelectObject(oldPen);
  pDC->SelectObject(oldBrush);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(255, 255, 0));
  pDC->TextOut(4, 4, name, static_cast<int>(std::strlen(name)));
}

void CPaneView::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  char name[32];
  std::snprintf(name, sizeof name, "Pane %d", GetDlgCtrlID() - AFX_IDW_PANE_FIRST);
  Paint(pDC, client, Color(), name);
}

// TRUE reports the background as erased; OnDraw fills the whole client area itself.
BOOL CPaneView::OnEraseBkgnd(CDC*) { return TRUE; }

void CPaneView::OnLButtonDown(UINT, CPoint) {
  // With the capture, moves outside the pane still arrive here, with coordinates that can be
  // negative. The list is cleared below, so it holds one drag only.
  SetCapture();
  m_captured = true;
  m_moves.clear();
}

void CPaneView::OnMouseMove(UINT, CPoint point) {
  if (m_captured) m_moves.push_back(point);
}

void CPaneView::OnLButtonUp(UINT, CPoint) {
  // The test keeps a stray button-up from releasing a capture that another window holds.
  if (m_captured) ::ReleaseCapture();
  m_captured = false;
}

// ---- owner-drawn menu --------------------------------------------------------------------

void COwnerMenu::MeasureItem(LPMEASUREITEMSTRUCT lpMIS) {
  m_measured.push_back(lpMIS->itemID);
  lpMIS->itemWidth = 120;
  lpMIS->itemHeight = 22;
}

void COwnerMenu::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  m_drawn.push_back(lpDIS->itemID);
  CDC* dc = CDC::FromHandle(lpDIS->hDC);
  const CRect r(lpDIS->rcItem);
  const bool selected = (lpDIS->itemState & ODS_SELECTED) != 0;
  dc->FillSolidRect(&r, selected ? RGB(0, 90, 160) : RGB(235, 235, 235));
  const COLORREF swatch[4] = {RGB(220, 40, 40), RGB(40, 180, 40), RGB(40, 40, 220), RGB(150, 150, 150)};
  // With the measured height of 22 the swatch is 14 by 14: 4 to 18 both ways.
  CRect box(r.left + 4, r.top + 4, r.left + 18, r.bottom - 4);
  const UINT index = (lpDIS->itemID - ID_POPUP_FIRST) % 4;
  dc->FillSolidRect(&box, swatch[index]);
  static const char* const names[4] = {"Red", "Green", "Blue", "Grey"};
  dc->SetBkMode(TRANSPARENT);
  const bool grayed = (lpDIS->itemState & ODS_GRAYED) != 0;
  dc->SetTextColor(selected ? RGB(255, 255, 255) : (grayed ? RGB(128, 128, 128) : RGB(0, 0, 0)));
  const char* text = names[index];
  dc->TextOut(r.left + 24, r.top + 4, text, static_cast<int>(std::strlen(text)));
}

// ---- options dialog ---------------------------------------------------------------------

BOOL COptionsDlg::OnInitDialog() {
  // Strings and range come before the base call, because that call loads the members into the
  // controls: index 1 can be selected only once the strings exist.
  auto* mode = static_cast<CComboBox*>(GetDlgItem(IDC_MODE));
  mode->AddString("Linear");
  mode->AddString("Logarithmic");
  mode->AddString("Sigmoid");
  auto* contrast = static_cast<CSliderCtrl*>(GetDlgItem(IDC_CONTRAST));
  contrast->SetRange(0, 100);
  return CDialog::OnInitDialog();
}

void COptionsDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_NAME, m_name);
  // Each check directly follows the exchange of its own field, because a failed check returns the
  // focus to the control exchanged last. It also ends the exchange: a level of 42 leaves mode,
  // invert, contrast and gain unread.
  DDV_MaxChars(pDX, m_name, 20);
  DDX_Text(pDX, IDC_LEVEL, m_level);
  DDV_MinMaxInt(pDX, m_level, 1, 10);
  DDX_CBIndex(pDX, IDC_MODE, m_mode);
  DDX_Check(pDX, IDC_INVERT, m_invert);
  DDX_Slider(pDX, IDC_CONTRAST, m_contrast);
  DDX_Text(pDX, IDC_GAIN, m_gain);
  DDV_MinMaxDouble(pDX, m_gain, 0.5, 4.0);
}

// ---- main frame ---------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_ENTERIDLE()
  ON_COMMAND(ID_TOOL_PEN, OnToolPen)
  ON_COMMAND_RANGE(ID_POPUP_FIRST, ID_POPUP_FIRST + 2, OnPopupColor)
  ON_COMMAND(ID_TOOL_ZOOM, OnToolZoom)
  ON_UPDATE_COMMAND_UI(ID_TOOL_ZOOM, OnUpdateToolZoom)
  ON_COMMAND(ID_VIEW_GRID, OnViewGrid)
  ON_UPDATE_COMMAND_UI(ID_VIEW_GRID, OnUpdateViewGrid)
END_MESSAGE_MAP()

int CMainFrame::OnCreate(LPCREATESTRUCTA lpcs) {
  if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
  if (!m_wndBar.Create(this, IDD_TOOLBAR, CBRS_TOP, AFX_IDW_DIALOGBAR)) return -1;
  // AutoLoad attaches to buttons already on the bar, so the bar has to be created first.
  if (!m_btnPen.AutoLoad(ID_TOOL_PEN, &m_wndBar) || !m_btnZoom.AutoLoad(ID_TOOL_ZOOM, &m_wndBar)) return -1;
  EnableDocking(CBRS_ALIGN_ANY);
  m_wndBar.EnableDocking(CBRS_ALIGN_TOP);
  DockControlBar(&m_wndBar, AFX_IDW_DOCKBAR_TOP);
  return 0;
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCTA, CCreateContext* pContext) {
  if (!m_wndSplitter.CreateStatic(this, 2, 2)) return FALSE;
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 2; ++col) {
      // The context is handed on so that the panes all show the new document.
      if (!m_wndSplitter.CreateView(row, col, RUNTIME_CLASS(CPaneView), CSize(200, 150), pContext)) return FALSE;
    }
  }
  return TRUE;
}

void CMainFrame::OnToolPen() { g_log.push_back("frame:OnToolPen"); }
void CMainFrame::OnPopupColor(UINT nID) { g_log.push_back("frame:OnPopupColor " + std::to_string(nID)); }
void CMainFrame::OnToolZoom() { g_log.push_back("frame:OnToolZoom"); }
void CMainFrame::OnUpdateToolZoom(CCmdUI* pCmdUI) { pCmdUI->Enable(m_zoomEnabled); }
void CMainFrame::OnViewGrid() {
  m_grid = !m_grid;
  g_log.push_back("frame:OnViewGrid");
}
void CMainFrame::OnUpdateViewGrid(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_grid ? 1 : 0); }

void CMainFrame::OnEnterIdle(UINT nWhy, CWnd* pWho) {
  // Calling an empty std::function throws, so idle messages are ignored while no script is set.
  if (m_onEnterIdle) m_onEnterIdle(nWhy, AfxGetSafeHwnd(pWho));
}

// ---- application ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
  ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

BOOL CTestApp::InitInstance() {
  AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CMainFrame),
                                        RUNTIME_CLASS(CPaneView)));
  m_nCmdShow = SW_SHOWNORMAL;
  OnFileNew();
  // OnFileNew returns nothing, so the main window pointer tells whether it worked.
  return m_pMainWnd != nullptr;
}

void CTestApp::OnAppExit() {
  g_log.push_back("app:OnAppExit");
  if (m_pMainWnd) m_pMainWnd->DestroyWindow();
}

}  // namespace testframe
