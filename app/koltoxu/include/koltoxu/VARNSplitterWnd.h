// The grid of series views of the main frame: a dynamic splitter whose rows and columns
// only the program decides (up to its maximum, whatever the pane size), with thin dark
// bars and no mouse handling, so the user can neither drag nor split.
#pragma once

#include <mfcui/CSplitterWnd.h>

class CVARNSplitterWnd : public CSplitterWnd {
  DECLARE_DYNAMIC(CVARNSplitterWnd)

 public:
  CVARNSplitterWnd();
  ~CVARNSplitterWnd() override;

  // Starts with one pane of the context's view class; the maximum is not limited to 2.
  BOOL Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
              DWORD dwStyle = WS_CHILD | WS_VISIBLE | SPLS_DYNAMIC_SPLIT, UINT nID = AFX_IDW_PANE_FIRST);
  // A new last row (column): the old last one keeps `before` pixels, the new one the rest
  // less the bar, without the framework's minimum-size test.
  BOOL SplitRow(int cyBefore) override;
  BOOL SplitColumn(int cxBefore) override;
  // Bars in dark grey (64, 64, 64); borders are not drawn.
  void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) override;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
