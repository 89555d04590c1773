/*
 * A splitter window whose panes are laid out by program calls and not by the mouse. Create makes
 * one pane and remembers the view class; SplitRow and SplitColumn then divide the last row or
 * column, up to the limits given to Create.
 */
#include <koltoxu/VARNSplitterWnd.h>

#include <mfcui/CDocument.h>
#include <mfcui/WindowDC.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(CVARNSplitterWnd, CSplitterWnd)

BEGIN_MESSAGE_MAP(CVARNSplitterWnd, CSplitterWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CVARNSplitterWnd::CVARNSplitterWnd() {
  m_cxSplitter = m_cySplitter = 4;
  m_cxSplitterGap = m_cySplitterGap = 4;
  m_cxBorder = m_cyBorder = 0;
}

CVARNSplitterWnd::~CVARNSplitterWnd() = default;

BOOL CVARNSplitterWnd::Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
                              DWORD dwStyle, UINT nID) {
  if (!pParentWnd || !pContext || !pContext->m_pNewViewClass || nMaxRows < 1 || nMaxCols < 1) return FALSE;
  m_nMaxRows = nMaxRows;
  m_nMaxCols = nMaxCols;
  m_nRows = m_nCols = 1;
  if (!CreateCommon(pParentWnd, sizeMin, dwStyle, nID)) return FALSE;
  m_pDynamicViewClass = pContext->m_pNewViewClass;
  // The view class is stored before this point because later splits refuse to run without it. If
  // the first view fails, the window made by CreateCommon is destroyed again.
  if (!CreateView(0, 0, m_pDynamicViewClass, CSize(0, 0), pContext)) {
    DestroyWindow();
    return FALSE;
  }
  m_pColInfo[0].nMinSize = sizeMin.cx;
  m_pRowInfo[0].nMinSize = sizeMin.cy;
  return TRUE;
}

BOOL CVARNSplitterWnd::SplitRow(int cyBefore) {
  if (m_nRows >= m_nMaxRows || !m_pDynamicViewClass) return FALSE;
  cyBefore -= m_cyBorder;
  // The new row gets what the last one leaves after the bar: 600 high, split at 298 with a bar of
  // 4, gives 298.
  const int cyNew = m_pRowInfo[static_cast<size_t>(m_nRows - 1)].nCurSize - cyBefore - m_cySplitter;
  return AppendPanes(true, cyBefore, cyNew, true);
}

BOOL CVARNSplitterWnd::SplitColumn(int cxBefore) {
  if (m_nCols >= m_nMaxCols || !m_pDynamicViewClass) return FALSE;
  cxBefore -= m_cxBorder;
  const int cxNew = m_pColInfo[static_cast<size_t>(m_nCols - 1)].nCurSize - cxBefore - m_cxSplitter;
  return AppendPanes(false, cxBefore, cxNew, true);
}

void CVARNSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) {
  if (nType == splitBox || nType == splitIntersection) {
    CSplitterWnd::OnDrawSplitter(pDC, nType, rect);
    return;
  }
  // Bars are filled in flat dark grey; borders reach this line too and are left undrawn.
  if (nType == splitBar && pDC) pDC->FillSolidRect(&rect, RGB(64, 64, 64));
}

// The grid is the program's: the mouse neither drags nor splits.
void CVARNSplitterWnd::OnLButtonDown(UINT, CPoint) {}
void CVARNSplitterWnd::OnMouseMove(UINT, CPoint) {}
void CVARNSplitterWnd::OnLButtonDblClk(UINT, CPoint) {}
