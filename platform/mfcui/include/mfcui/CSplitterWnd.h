// CSplitterWnd: a grid of panes (views) separated by splitter bars. A static splitter
// has its rows and columns fixed at creation (CreateStatic, then CreateView for every
// pane); Create makes a dynamic one that starts with one pane and grows by SplitRow/
// SplitColumn up to its maximum. RecalcLayout gives each row and column its ideal size
// (the last one what is left) with the bars between; a pane below its minimum size is
// hidden. Pane ids run AFX_IDW_PANE_FIRST + row * 16 + column.
#pragma once

#include <mfcui/CWnd.h>

#include <vector>

// Style of a dynamic splitter.
#ifndef SPLS_DYNAMIC_SPLIT
#define SPLS_DYNAMIC_SPLIT 0x0001
#endif

struct CCreateContext;

class CSplitterWnd : public CWnd {
  DECLARE_DYNAMIC(CSplitterWnd)

 public:
  CSplitterWnd();
  ~CSplitterWnd() override;

  BOOL Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
              DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | SPLS_DYNAMIC_SPLIT,
              UINT nID = AFX_IDW_PANE_FIRST);
  BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                    UINT nID = AFX_IDW_PANE_FIRST);
  virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);

  int GetRowCount() const { return m_nRows; }
  int GetColumnCount() const { return m_nCols; }
  int GetMaxRowCount() const { return m_nMaxRows; }
  int GetMaxColumnCount() const { return m_nMaxCols; }
  void GetRowInfo(int row, int& cyCur, int& cyMin) const;
  void SetRowInfo(int row, int cyIdeal, int cyMin);
  void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
  void SetColumnInfo(int col, int cxIdeal, int cxMin);
  CWnd* GetPane(int row, int col) const;
  BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol);
  int IdFromRowCol(int row, int col) const { return AFX_IDW_PANE_FIRST + row * 16 + col; }
  CWnd* GetActivePane(int* pRow = nullptr, int* pCol = nullptr);
  void SetActivePane(int row, int col, CWnd* pWnd = nullptr);

  virtual void RecalcLayout();
  // Dynamic splitters: add a row or column (a new view of the first pane's class) at
  // the given size of the existing last one; delete the last.
  virtual BOOL SplitRow(int cyBefore);
  virtual BOOL SplitColumn(int cxBefore);
  virtual void DeleteRow(int rowDelete);
  virtual void DeleteColumn(int colDelete);

  enum ESplitType { splitBox, splitBar, splitIntersection, splitBorder };
  // Draws a bar, an intersection or the border (the default: button-face bars).
  virtual void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect);

  // Layout values (framework defaults; a derived class may change them).
  int m_cxSplitter, m_cySplitter;        // bar sizes
  int m_cxBorderShare, m_cyBorderShare;
  int m_cxSplitterGap, m_cySplitterGap;  // distance between panes
  int m_cxBorder, m_cyBorder;            // border around the panes

  struct CRowColInfo {
    int nMinSize;
    int nIdealSize;
    int nCurSize;
  };

 protected:
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  // Dragging a bar moves it: the row above or column left of it takes the new size.
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnCaptureChanged(CWnd* pWnd);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  // The bar at a point: the column (bVertical) or row before it, or -1.
  int HitTestBar(CPoint point, BOOL& bVertical) const;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  DECLARE_MESSAGE_MAP()

  BOOL CreateCommon(CWnd* pParentWnd, SIZE sizeMin, DWORD dwStyle, UINT nID);
  // Destroys the view of a pane.
  virtual void DeleteView(int row, int col);
  // Adds a last row (rows true) or column of panes of the dynamic view class: the old last
  // one gets `before` pixels, the new one `fresh`. The panes are made with the other
  // dimension's current sizes when fromCurrentSizes, else its ideal ones. All or nothing.
  BOOL AppendPanes(bool rows, int before, int fresh, bool fromCurrentSizes);
  // A scroll bar control of the splitter (shared by a row or column of panes).
  virtual BOOL CreateScrollBarCtrl(DWORD dwStyle, UINT nID);

  int m_nMaxRows = 0, m_nMaxCols = 0;
  int m_nRows = 0, m_nCols = 0;
  bool m_bHasHScroll = false, m_bHasVScroll = false;
  std::vector<CRowColInfo> m_pColInfo;
  std::vector<CRowColInfo> m_pRowInfo;
  CRuntimeClass* m_pDynamicViewClass = nullptr;
  CSize m_sizeMin;
  int m_trackIndex = -1;  // the bar being dragged
  BOOL m_trackVertical = FALSE;
  int m_trackOffset = 0;  // from the pointer to the bar's leading edge
};
