/*
 * Runs frame windows and the control bars along their edges. During its WM_CREATE a frame builds
 * the first view from the creation context, and the layout pass then lets each visible bar cut a
 * strip off the client area and leaves the rest to the view. Commands are offered to the active
 * view first, so m_pViewActive has to be changed or cleared whenever that view goes. Menu items
 * are refreshed when a popup opens and bars at idle time, when layout and title work noted in
 * m_nIdleFlags is also done. A frame deletes itself once its window is gone, a bar only when
 * m_bAutoDelete is set.
 */
#include <mfcui/CDialog.h>
#include <mfcui/CDocument.h>
#include <mfcui/CFrameWnd.h>
#include <mfcui/CWinApp.h>
#include <mfcui/WindowDC.h>

#include "MfcInternal.h"

#include <mfc/ModuleState.h>

#include <algorithm>

// ---- CFrameWnd --------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_SETFOCUS()
  ON_WM_INITMENUPOPUP()
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
  ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;

// The accelerator table belongs to the frame object and not to its window, so it is freed here.
CFrameWnd::~CFrameWnd() {
  if (m_hAccelTable) ::DestroyAcceleratorTable(m_hAccelTable);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTA& cs) {
  if (!cs.lpszClass) {
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
  }
  if ((cs.style & FWS_ADDTOTITLE)) cs.style |= FWS_PREFIXTITLE;
  cs.dwExStyle |= WS_EX_CLIENTEDGE;
  return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
  HMENU hMenu = nullptr;
  if (lpszMenuName) {
    // Loaded before the window is made, so a missing menu fails the call with nothing to undo.
    hMenu = ::LoadMenuA(AfxGetResourceHandle(), lpszMenuName);
    if (!hMenu) return FALSE;
  }
  // This is the fixed part of the title; OnUpdateFrameTitle puts the document's title in front of
  // it.
  m_strTitle = lpszWindowName ? lpszWindowName : "";
  // The frame styles are the framework's own: the window gets the rest.
  const DWORD style = dwStyle & ~(FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS);
  // The default rectangle leaves position and size to the window layer.
  const bool byDefault = rect.left == static_cast<LONG>(CW_USEDEFAULT);
  // A rectangle from 100 to 500 gives a width of 400. The default rectangle has right and bottom
  // 0, so subtracting would give no usable size there.
  const int width = byDefault ? CW_USEDEFAULT : rect.right - rect.left;
  const int height = byDefault ? CW_USEDEFAULT : rect.bottom - rect.top;
  if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, style, rect.left, rect.top, width, height,
                AfxGetSafeHwnd(pParentWnd), hMenu, pContext)) {
    // A frame that failed in its WM_CREATE has deleted itself: no member is touched. Its
    // menu went with the window, unless the window was never made.
    if (hMenu && ::IsMenu(hMenu)) ::DestroyMenu(hMenu);
    return FALSE;
  }
  // Written only after success, since a failed frame no longer exists. OnDestroy compares the
  // window's menu with this handle before it destroys it.
  m_hMenuDefault = hMenu;
  // The title is not composed here but at the next idle update.
  if (dwStyle & FWS_ADDTOTITLE) m_nIdleFlags |= idleTitle;
  return TRUE;
}

// One resource id serves the title string, the menu and the accelerators. Only a failed window
// creation makes the call fail; the other resources may be missing.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  m_nIDHelp = nIDResource;
  // The title is the first part of the string of the same id, else the application's name.
  CString title;
  if (title.LoadString(nIDResource)) {
    const int nl = title.Find('\n');
    // "Editor\nDraw" gives the title "Editor"; the further fields are for the document template.
    if (nl >= 0) title = title.Left(nl);
  } else {
    title = AfxGetAppName();
  }
  LPCSTR menuName = MAKEINTRESOURCEA(nIDResource);
  // The menu is loaded once just to see whether it exists, because Create fails when it is given a
  // menu name that cannot be loaded.
  HMENU probe = ::LoadMenuA(AfxGetResourceHandle(), menuName);
  if (probe) ::DestroyMenu(probe);
  if (!Create(nullptr, title, dwDefaultStyle, rectDefault, pParentWnd, probe ? menuName : nullptr, 0, pContext)) {
    return FALSE;
  }
  LoadAccelTable(MAKEINTRESOURCEA(nIDResource));
  // With a context the first update is left to InitialUpdateFrame, which the template calls after
  // the document has been filled. Without one nobody else would send it.
  if (!pContext) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCSTR lpszResourceName) {
  // A table already loaded is kept and the second load refused, so its handle is never overwritten
  // and lost.
  if (m_hAccelTable) return FALSE;
  m_hAccelTable = ::LoadAcceleratorsA(AfxGetResourceHandle(), lpszResourceName);
  return m_hAccelTable != nullptr;
}

HACCEL CFrameWnd::GetDefaultAccelerator() { return m_hAccelTable; }

int CFrameWnd::OnCreate(LPCREATESTRUCTA lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  auto* pContext = static_cast<CCreateContext*>(lpcs->lpCreateParams);
  if (!OnCreateClient(lpcs, pContext)) return -1;
  // Follows the creation of the client, because CreateView makes the view with an empty rectangle
  // and only the layout gives it a size.
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCTA, CCreateContext* pContext) {
  // A frame without a context or a view class is not an error; it just starts with no view.
  if (pContext && pContext->m_pNewViewClass) {
    if (!CreateView(pContext, AFX_IDW_PANE_FIRST)) return FALSE;
  }
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
  CObject* object = pContext->m_pNewViewClass->CreateObject();
  // Being a CWnd is enough, so a splitter can fill the pane as well as a view.
  auto* pView = dynamic_cast<CWnd*>(object);
  if (!pView) {
    delete object;
    return nullptr;
  }
  // The id lets the layout and InitialUpdateFrame find this window again, and the context carries
  // the document to CView::OnCreate.
  if (!pView->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID, pContext)) {
    return nullptr;  // the view deleted itself in PostNcDestroy
  }
  return pView;
}

CView* CFrameWnd::GetActiveView() const { return m_pViewActive; }

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
  CView* pViewOld = m_pViewActive;
  if (pViewNew == pViewOld) return;
  // While the old view is told that it is losing its place, the frame reports no active view. The
  // new one is stored before its own call, so code run from there already finds it.
  m_pViewActive = nullptr;
  if (bNotify && pViewOld) pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
  m_pViewActive = pViewNew;
  if (bNotify && pViewNew) pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

CDocument* CFrameWnd::GetActiveDocument() {
  CView* view = GetActiveView();
  return view ? view->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
  CView* pView = GetActiveView();
  if (!pView) {
    // The pane window, or (a splitter) its first pane, becomes the active view.
    CWnd* pane = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
    // A pane that is not a view is taken for a container and searched once more for a first pane
    // inside it.
    if (pane && !pane->IsKindOf(RUNTIME_CLASS(CView))) pane = pane->GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
    if (pane && pane->IsKindOf(RUNTIME_CLASS(CView))) {
      pView = static_cast<CView*>(pane);
      // Not notified here: the view is activated below, after its first update, and only when the
      // frame is to be shown.
      SetActiveView(pView, FALSE);
    }
  }
  // Sent before the frame is shown, so the views have done their first update when they appear.
  SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  if (bMakeVisible) {
    if (pView) pView->OnActivateView(TRUE, pView, pView);
    int nCmdShow = -1;
    // The program's start-up show command applies to the main frame and is used once. Setting it
    // to -1 lets later activations choose by the frame's state.
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
      nCmdShow = app->m_nCmdShow;
      app->m_nCmdShow = -1;
    }
    ActivateFrame(nCmdShow);
  }
  if (pDoc) OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
  // With -1 a minimised frame is restored, a visible one is left as it is without being activated,
  // and a hidden one is shown.
  if (nCmdShow == -1) nCmdShow = IsIconic() ? SW_RESTORE : (IsWindowVisible() ? SW_SHOWNA : SW_SHOW);
  ShowWindow(nCmdShow);
  if (IsWindowVisible()) BringWindowToTop();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  CString title = m_strTitle;
  CDocument* doc = GetActiveDocument();
  // With the frame title "Editor" and the document "notes.txt" this gives "notes.txt - Editor".
  if (bAddToTitle && doc && !doc->GetTitle().IsEmpty()) title = doc->GetTitle() + " - " + m_strTitle;
  CString current;
  GetWindowText(current);
  // Repeated idle updates mostly find the same text, and skipping the call then saves redrawing
  // the caption.
  if (current != title) SetWindowText(title);
}

void CFrameWnd::RecalcLayout(BOOL) {
  // Moving the children can lead back here through their size messages, and the flag stops that
  // recursion. Without a window there is nothing to lay out.
  if (m_bInRecalcLayout || !m_hWnd) return;
  m_bInRecalcLayout = true;
  // Sends WM_SIZEPARENT to the children, which the bars answer in OnSizeParent, and then gives the
  // remaining space to the pane window.
  RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposExtra, &m_rectBorder);
  m_bInRecalcLayout = false;
}

// Only sets a bit, so several requests before the next idle update cost a single layout.
void CFrameWnd::DelayRecalcLayout(BOOL) { m_nIdleFlags |= idleLayout; }

void CFrameWnd::EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY; }

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT) {
  // Fixed sides: the bar takes the side named, or the first its own docking style
  // and the frame's allow (top, bottom, left, right).
  DWORD align = 0;
  switch (nDockBarID) {
    case AFX_IDW_DOCKBAR_TOP: align = CBRS_ALIGN_TOP; break;
    case AFX_IDW_DOCKBAR_BOTTOM: align = CBRS_ALIGN_BOTTOM; break;
    case AFX_IDW_DOCKBAR_LEFT: align = CBRS_ALIGN_LEFT; break;
    case AFX_IDW_DOCKBAR_RIGHT: align = CBRS_ALIGN_RIGHT; break;
    default: {
      // A docking style of 0 counts as any side. A bar allowing left and right in a frame that
      // allows all four goes to the left, the first match in the order below.
      const DWORD allowed = (pBar->m_dwDockStyle ? pBar->m_dwDockStyle : CBRS_ALIGN_ANY) &
                            (m_dwDockStyle ? m_dwDockStyle : CBRS_ALIGN_ANY);
      for (DWORD side : {static_cast<DWORD>(CBRS_ALIGN_TOP), static_cast<DWORD>(CBRS_ALIGN_BOTTOM),
                         static_cast<DWORD>(CBRS_ALIGN_LEFT), static_cast<DWORD>(CBRS_ALIGN_RIGHT)}) {
        if (allowed & side) {
          align = side;
          break;
        }
      }
      // When bar and frame share no side, the bar keeps the one already in its style.
      if (!align) align = pBar->m_dwStyle & CBRS_ALIGN_ANY;
      break;
    }
  }
  DWORD border = 0;
  // The border line is drawn on the edge that faces the view: a bar at the top gets it at its
  // bottom.
  if (align == CBRS_ALIGN_TOP) border = CBRS_BORDER_BOTTOM;
  else if (align == CBRS_ALIGN_BOTTOM) border = CBRS_BORDER_TOP;
  else if (align == CBRS_ALIGN_LEFT) border = CBRS_BORDER_RIGHT;
  else if (align == CBRS_ALIGN_RIGHT) border = CBRS_BORDER_LEFT;
  // The old side and borders are cleared first, since a bar moved from top to left would otherwise
  // carry both.
  pBar->m_dwStyle = (pBar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_BORDER_ANY | CBRS_FLOATING)) | align | border;
  pBar->m_pDockSite = this;
  RecalcLayout();
}

// The window is shown or hidden at once. The layout has to follow, now or at idle time, because
// only then is the bar's strip claimed or given back.
void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay) {
  pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  if (bDelay) DelayRecalcLayout();
  else RecalcLayout();
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) {
  // TRUE limits the search to permanent window objects, so the cast below is never made on a
  // temporary wrapper. Another kind of window with this id gives null.
  CWnd* child = GetDescendantWindow(static_cast<int>(nID), TRUE);
  return child && child->IsKindOf(RUNTIME_CLASS(CControlBar)) ? static_cast<CControlBar*>(child) : nullptr;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  // Only keyboard messages are checked against the accelerators. A match is sent to this frame as
  // a command and then takes the normal routing.
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
    HACCEL hAccel = GetDefaultAccelerator();
    return hAccel && ::TranslateAcceleratorA(m_hWnd, hAccel, pMsg);
  }
  return FALSE;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The active view (then its document and template) first, then the frame, then the
  // application.
  if (CView* pView = GetActiveView(); pView && pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWinApp* pApp = AfxGetApp(); pApp && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return FALSE;
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A command from a control of a bar or from the menu: the normal routing; a disabled
  // menu command was already refused by CWnd::OnCommand.
  return CWnd::OnCommand(wParam, lParam);
}

void CFrameWnd::PostNcDestroy() { delete this; }

void CFrameWnd::OnDestroy() {
  // A menu still attached is destroyed by the system together with its window, so it is detached
  // first and freed just once.
  if (m_hMenuDefault && ::GetMenu(m_hWnd) == m_hMenuDefault) {
    ::SetMenu(m_hWnd, nullptr);
    ::DestroyMenu(m_hMenuDefault);
  }
  m_hMenuDefault = nullptr;
  // Commands that arrive during the rest of the teardown must no longer reach the view.
  m_pViewActive = nullptr;
  CWnd::OnDestroy();
}

void CFrameWnd::OnClose() {
  CDocument* doc = GetActiveDocument();
  if (doc && !doc->CanCloseFrame(this)) return;
  // Closing the main frame closes the whole document, together with its other frames. Any other
  // frame destroys just itself and its views.
  if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this && doc) {
    doc->OnCloseDocument();  // closes the frame too
    return;
  }
  DestroyWindow();
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // A minimised frame has no client area worth dividing; restoring it sends another size message.
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* pDC) {
  // The view covers the client area: nothing to erase under it.
  if (GetDescendantWindow(AFX_IDW_PANE_FIRST)) return TRUE;
  return CWnd::OnEraseBkgnd(pDC);
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd) {
  if (CView* view = GetActiveView()) view->SetFocus();
  else CWnd::OnSetFocus(pOldWnd);
}

// Each item's handler gets a chance to enable, check or rename it just before the popup is shown.
void CFrameWnd::OnInitMenuPopup(CMenu* pMenu, UINT, BOOL bSysMenu) {
  if (bSysMenu) return;
  CCmdUI state;
  state.m_pMenu = pMenu;
  state.m_nIndexMax = pMenu->GetMenuItemCount();
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = pMenu->GetMenuItemID(static_cast<int>(state.m_nIndex));
    if (state.m_nID == 0) continue;  // separator
    if (state.m_nID == static_cast<UINT>(-1)) {
      // A popup: updated through its first item's id, its own items when it opens.
      state.m_pSubMenu = pMenu->GetSubMenu(static_cast<int>(state.m_nIndex));
      if (!state.m_pSubMenu || (state.m_nID = state.m_pSubMenu->GetMenuItemID(0)) == 0 ||
          state.m_nID == static_cast<UINT>(-1)) {
        state.m_pSubMenu = nullptr;
        continue;
      }
      state.DoUpdate(this, TRUE);
      state.m_pSubMenu = nullptr;
    } else {
      state.m_pSubMenu = nullptr;
      // Items without a handler are greyed only when m_bAutoMenuEnable is set and the id is below
      // 0xF000.
      state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
    }
    // An update handler may have removed or added items.
    const UINT count = pMenu->GetMenuItemCount();
    if (count < state.m_nIndexMax) {
      // If a handler at index 4 of 10 items removes 2, the index drops to 2 and the loop goes on
      // at 3. Items may be updated twice, but none that moved down is missed. Items still carrying
      // the current id are stepped over.
      state.m_nIndex -= (state.m_nIndexMax - count);
      while (state.m_nIndex < count && pMenu->GetMenuItemID(static_cast<int>(state.m_nIndex)) == state.m_nID) {
        ++state.m_nIndex;
      }
    }
    // Taken anew each time, so that items added by a handler are visited as well.
    state.m_nIndexMax = count;
  }
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
  // The flags are cleared only after the work, so one pass settles all that was queued since the
  // last one.
  if (m_nIdleFlags & idleLayout) RecalcLayout(m_nIdleFlags & idleNotify);
  if (m_nIdleFlags & idleTitle) OnUpdateFrameTitle(TRUE);
  m_nIdleFlags = 0;
  return 0;
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM, LPARAM) { return 0; }

// ---- CControlBar ----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
  ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CControlBar::CControlBar() = default;
CControlBar::~CControlBar() = default;

void CControlBar::PostNcDestroy() {
  // A bar that is a member of another object must leave m_bAutoDelete off, or it would be freed
  // twice.
  if (m_bAutoDelete) delete this;
}

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  // 32767 stands for as much as there is; OnSizeParent cuts it down to the space available.
  return CSize(bStretch && bHorz ? 32767 : 0, bStretch && !bHorz ? 32767 : 0);
}

CSize CControlBar::CalcDynamicLayout(int, DWORD nMode) {
  return CalcFixedLayout((nMode & LM_STRETCH) != 0, (nMode & LM_HORZ) != 0);
}

// Only repaints. When the new style changes the side of the bar, the frame still needs a layout.
void CControlBar::SetBarStyle(DWORD dwStyle) {
  if (m_dwStyle != dwStyle) {
    m_dwStyle = dwStyle;
    if (m_hWnd) Invalidate();
  }
}

void CControlBar::EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY; }

BOOL CControlBar::IsVisible() const { return m_hWnd && (GetStyle() & WS_VISIBLE); }

CFrameWnd* CControlBar::GetDockingFrame() const { return m_pDockSite ? m_pDockSite : GetParentFrame(); }

// Takes off one pixel for each line DrawBorders draws, then the margins. With a left line and
// m_cxLeftBorder 6, a horizontal bar's left edge moves from 0 to 7. In a vertical bar the margins
// turn with it, so those 6 pixels come off the top.
void CControlBar::CalcInsideRect(CRect& rect, BOOL bHorz) const {
  if (m_dwStyle & CBRS_BORDER_LEFT) rect.left += 1;
  if (m_dwStyle & CBRS_BORDER_TOP) rect.top += 1;
  if (m_dwStyle & CBRS_BORDER_RIGHT) rect.right -= 1;
  if (m_dwStyle & CBRS_BORDER_BOTTOM) rect.bottom -= 1;
  if (bHorz) {
    rect.left += m_cxLeftBorder;
    rect.top += m_cyTopBorder;
    rect.right -= m_cxRightBorder;
    rect.bottom -= m_cyBottomBorder;
  } else {
    rect.left += m_cyTopBorder;
    rect.top += m_cxLeftBorder;
    rect.right -= m_cyBottomBorder;
    rect.bottom -= m_cxRightBorder;
  }
}

// layout->rect is the space the earlier bars have left over, and this bar takes its strip from it.
// The order in which the bars are asked therefore decides which lies nearest the edge.
LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam) {
  auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
  const DWORD style = (GetStyle() & WS_VISIBLE) | (m_dwStyle & CBRS_ALIGN_ANY);
  // A hidden bar, or one with no side, takes no space.
  if (!(style & WS_VISIBLE) || !(style & CBRS_ALIGN_ANY)) return 0;
  CRect rect(layout->rect);
  const CSize avail(rect.Width(), rect.Height());
  DWORD mode = layout->bStretch ? LM_STRETCH : 0;
  mode |= (style & CBRS_ORIENT_HORZ) ? (LM_HORZ | LM_HORZDOCK) : LM_VERTDOCK;
  CSize size = CalcDynamicLayout(-1, mode);
  // In an 800 by 600 area, a stretched bar of 32767 by 30 becomes 800 by 30. At the top it fills
  // rows 0 to 30 and the rest starts at 30; at the bottom it starts at 570, where the rest then
  // ends.
  size.cx = std::min(size.cx, avail.cx);
  size.cy = std::min(size.cy, avail.cy);
  if (style & CBRS_ORIENT_HORZ) {
    // The totals add up in the direction in which the bars stack and keep the largest size in the
    // other.
    layout->sizeTotal.cy += size.cy;
    layout->sizeTotal.cx = std::max(layout->sizeTotal.cx, size.cx);
    if (style & CBRS_ALIGN_TOP) {
      layout->rect.top += size.cy;
    } else {
      rect.top = rect.bottom - size.cy;
      layout->rect.bottom -= size.cy;
    }
  } else {
    layout->sizeTotal.cx += size.cx;
    layout->sizeTotal.cy = std::max(layout->sizeTotal.cy, size.cy);
    if (style & CBRS_ALIGN_LEFT) {
      layout->rect.left += size.cx;
    } else {
      rect.left = rect.right - size.cx;
      layout->rect.right -= size.cx;
    }
  }
  rect.right = rect.left + size.cx;
  rect.bottom = rect.top + size.cy;
  // Without hDWP the pass only measures: the rectangle and totals change but no window moves.
  // DeferWindowPos may return a different handle, so it is stored back for the next bar.
  if (layout->hDWP) {
    layout->hDWP = ::DeferWindowPos(layout->hDWP, m_hWnd, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                                    SWP_NOACTIVATE | SWP_NOZORDER);
  }
  return 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  if (!(GetStyle() & WS_VISIBLE)) return 0;
  CWnd* owner = GetOwner();
  // When the owner is not a frame, the handlers are looked for through the frame above the bar.
  CFrameWnd* target = owner && owner->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(owner)
                                                                          : GetParentFrame();
  if (target) OnUpdateCmdUI(target, static_cast<BOOL>(wParam));
  return 0;
}

void CControlBar::DrawBorders(CDC* pDC, CRect& rect) {
  // The lines lie inside the rectangle. Its right and bottom edges are exclusive, hence the - 1
  // there.
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  if (m_dwStyle & CBRS_BORDER_TOP) pDC->FillSolidRect(rect.left, rect.top, rect.Width(), 1, shadow);
  if (m_dwStyle & CBRS_BORDER_BOTTOM) pDC->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, shadow);
  if (m_dwStyle & CBRS_BORDER_LEFT) pDC->FillSolidRect(rect.left, rect.top, 1, rect.Height(), shadow);
  if (m_dwStyle & CBRS_BORDER_RIGHT) pDC->FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), shadow);
}

void CControlBar::DoPaint(CDC* pDC) {
  CRect rect;
  GetClientRect(&rect);
  DrawBorders(pDC, rect);
}

void CControlBar::OnPaint() {
  CPaintDC dc(this);
  DoPaint(&dc);
}

BOOL CControlBar::OnEraseBkgnd(CDC* pDC) {
  CRect rect;
  GetClientRect(&rect);
  pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
  return TRUE;
}

HBRUSH CControlBar::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  LRESULT result = 0;
  // The control is offered the message first, so that a control class can choose its own colours.
  if (pWnd && ReflectLastMsg(pWnd->m_hWnd, &result)) return reinterpret_cast<HBRUSH>(result);
  return CWnd::OnCtlColor(pDC, nullptr, nCtlColor);
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NOTIFY:
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: {
      // What the bar does not handle itself goes to its owner (the frame).
      LRESULT result = 0;
      if (OnWndMsg(message, wParam, lParam, &result)) return result;
      CWnd* owner = GetOwner();
      // The owner's answer is returned, because the control that sent the message may act on it.
      if (owner && owner->m_hWnd) return owner->SendMessage(message, wParam, lParam);
      return DefWindowProc(message, wParam, lParam);
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

// ---- CDialogBar ----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

BEGIN_MESSAGE_MAP(CDialogBar, CControlBar)
  ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

CDialogBar::CDialogBar() {
  m_cxLeftBorder = m_cxRightBorder = 0;
  m_cyTopBorder = m_cyBottomBorder = 0;
}

// Destroyed here and not in a base class destructor, so that the handlers of this class still run
// for the messages sent meanwhile.
CDialogBar::~CDialogBar() { DestroyWindow(); }

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) {
  return Create(pParentWnd, MAKEINTRESOURCEA(nIDTemplate), nStyle, nID);
}

BOOL CDialogBar::Create(CWnd* pParentWnd, LPCSTR lpszTemplateName, UINT nStyle, UINT nID) {
  const void* tmpl = AfxLoadDialogTemplate(lpszTemplateName);
  if (!tmpl) return FALSE;
  return CreateIndirect(pParentWnd, tmpl, nStyle, nID);
}

BOOL CDialogBar::CreateIndirect(CWnd* pParentWnd, const void* lpDialogTemplate, UINT nStyle, UINT nID) {
  m_dwStyle = nStyle & CBRS_ALL;
  m_pDockSite = pParentWnd && pParentWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(pParentWnd)
                                                                              : nullptr;
  // The hook ties this object to the dialog window while it is being created, so that
  // WM_INITDIALOG already reaches HandleInitDialog.
  AfxHookWindowCreate(this);
  HWND hWnd = ::CreateDialogIndirectParamA(AfxGetResourceHandle(), static_cast<LPCDLGTEMPLATEA>(lpDialogTemplate),
                                           AfxGetSafeHwnd(pParentWnd), &AfxDlgProc, 0);
  // Removed before the failure test; a hook left in place would catch the next window created.
  // When it did not take this window, the object is attached by subclassing instead.
  const BOOL hooked = AfxUnhookWindowCreate();
  if (!hWnd) return FALSE;
  if (!hooked && !SubclassWindow(hWnd)) return FALSE;
  // The bar is a child of the frame, as large as its template.
  ModifyStyle(WS_POPUP | WS_CAPTION | WS_THICKFRAME, WS_CHILD | WS_CLIPSIBLINGS);
  SetDlgCtrlID(static_cast<int>(nID));
  CRect rect;
  GetWindowRect(&rect);
  // The size the template produced is kept as the natural size that CalcFixedLayout works from.
  m_sizeDefault = CSize(rect.Width(), rect.Height());
  // Shown before the layout below, since OnSizeParent passes over hidden bars.
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (m_pDockSite) m_pDockSite->RecalcLayout();
  return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  // A bar of 300 by 40 asks for 32767 by 40 when stretched horizontally, for 300 by 32767 when
  // stretched vertically, and for 300 by 40 otherwise.
  if (bStretch) return bHorz ? CSize(32767, m_sizeDefault.cy) : CSize(m_sizeDefault.cx, 32767);
  return m_sizeDefault;
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

LRESULT CDialogBar::HandleInitDialog(WPARAM, LPARAM) {
  // The controls keep the template's data; the dialog manager sets the focus.
  Default();
  return TRUE;
}
