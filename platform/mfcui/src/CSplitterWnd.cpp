#include <mfcui/CDocument.h>
#include <mfcui/CSplitterWnd.h>
#include <mfcui/WindowDC.h>

#include <mfc/ModuleState.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_CAPTURECHANGED()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CSplitterWnd::CSplitterWnd() {
  m_cxSplitter = m_cySplitter = 3 + 2 + 2;
  m_cxBorderShare = m_cyBorderShare = 0;
  m_cxSplitterGap = m_cySplitterGap = 3 + 2 + 2;
  m_cxBorder = m_cyBorder = 2;
}

CSplitterWnd::~CSplitterWnd() = default;

BOOL CSplitterWnd::CreateCommon(CWnd* pParentWnd, SIZE sizeMin, DWORD dwStyle, UINT nID) {
  m_sizeMin = sizeMin;
  m_pColInfo.assign(static_cast<size_t>(m_nMaxCols), CRowColInfo{sizeMin.cx, 0, 0});
  m_pRowInfo.assign(static_cast<size_t>(m_nMaxRows), CRowColInfo{sizeMin.cy, 0, 0});
  CRect rect;
  pParentWnd->GetClientRect(&rect);
  // Scroll bars belong to the panes here: the splitter itself has none.
  const DWORD style = (dwStyle & ~(WS_HSCROLL | WS_VSCROLL | SPLS_DYNAMIC_SPLIT)) | WS_CHILD | WS_CLIPCHILDREN;
  LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));
  return CWnd::CreateEx(0, cls, nullptr, style, rect, pParentWnd, nID, nullptr);
}

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID) {
  if (nRows < 1 || nCols < 1 || nRows > 16 || nCols > 16) return FALSE;
  m_nRows = m_nMaxRows = nRows;
  m_nCols = m_nMaxCols = nCols;
  return CreateCommon(pParentWnd, CSize(0, 0), dwStyle, nID);
}

BOOL CSplitterWnd::Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
                          DWORD dwStyle, UINT nID) {
  if (nMaxRows < 1 || nMaxCols < 1 || nMaxRows > 16 || nMaxCols > 16 || !pContext || !pContext->m_pNewViewClass) {
    return FALSE;
  }
  m_nMaxRows = nMaxRows;
  m_nMaxCols = nMaxCols;
  m_nRows = m_nCols = 1;
  m_pDynamicViewClass = pContext->m_pNewViewClass;
  if (!CreateCommon(pParentWnd, sizeMin, dwStyle, nID)) return FALSE;
  if (!CreateView(0, 0, m_pDynamicViewClass, CSize(0, 0), pContext)) {
    DestroyWindow();
    return FALSE;
  }
  m_pColInfo[0].nIdealSize = m_pRowInfo[0].nIdealSize = 0;
  RecalcLayout();
  return TRUE;
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) {
  if (row < 0 || col < 0 || row >= m_nRows || col >= m_nCols || GetDlgItem(IdFromRowCol(row, col))) return FALSE;
  m_pColInfo[static_cast<size_t>(col)].nIdealSize = sizeInit.cx;
  m_pRowInfo[static_cast<size_t>(row)].nIdealSize = sizeInit.cy;
  CObject* object = pViewClass ? pViewClass->CreateObject() : nullptr;
  auto* view = dynamic_cast<CWnd*>(object);
  if (!view) {
    delete object;
    return FALSE;
  }
  // The context given, or the frame's document when none is (a dynamic split).
  CCreateContext context;
  const bool dynamicSplit = pContext == nullptr;
  if (!pContext) {
    if (CWnd* first = GetPane(0, 0); first && first->IsKindOf(RUNTIME_CLASS(CView))) {
      context.m_pCurrentDoc = static_cast<CView*>(first)->GetDocument();
    }
    context.m_pNewViewClass = pViewClass;
    pContext = &context;
  }
  if (!view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW & ~WS_BORDER, CRect(0, 0, sizeInit.cx, sizeInit.cy), this,
                    static_cast<UINT>(IdFromRowCol(row, col)), pContext)) {
    return FALSE;
  }
  // A pane of a dynamic split comes after the frame's initial update: it gets its own.
  if (dynamicSplit) view->SendMessage(WM_INITIALUPDATE, 0, 0);
  return TRUE;
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const {
  const CRowColInfo& info = m_pRowInfo.at(static_cast<size_t>(row));
  cyCur = info.nCurSize;
  cyMin = info.nMinSize;
}

void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin) {
  CRowColInfo& info = m_pRowInfo.at(static_cast<size_t>(row));
  info.nIdealSize = cyIdeal;
  info.nMinSize = cyMin;
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const {
  const CRowColInfo& info = m_pColInfo.at(static_cast<size_t>(col));
  cxCur = info.nCurSize;
  cxMin = info.nMinSize;
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin) {
  CRowColInfo& info = m_pColInfo.at(static_cast<size_t>(col));
  info.nIdealSize = cxIdeal;
  info.nMinSize = cxMin;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const { return GetDlgItem(IdFromRowCol(row, col)); }

BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol) {
  if (!pWnd || ::GetParent(pWnd->m_hWnd) != m_hWnd) return FALSE;
  const int id = pWnd->GetDlgCtrlID() - AFX_IDW_PANE_FIRST;
  if (id < 0 || id >= 256) return FALSE;
  if (pRow) *pRow = id / 16;
  if (pCol) *pCol = id % 16;
  return (id / 16) < m_nRows && (id % 16) < m_nCols;
}

CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol) {
  CWnd* view = nullptr;
  if (CFrameWnd* frame = GetParentFrame()) view = reinterpret_cast<CWnd*>(frame->GetActiveView());
  if (!view) view = GetFocus();
  if (view && !IsChildPane(view, pRow, pCol)) view = nullptr;
  return view;
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd* pWnd) {
  CWnd* pane = pWnd ? pWnd : GetPane(row, col);
  if (!pane) return;
  if (CFrameWnd* frame = GetParentFrame(); frame && pane->IsKindOf(RUNTIME_CLASS(CView))) {
    frame->SetActiveView(static_cast<CView*>(pane));
  } else {
    pane->SetFocus();
  }
}

namespace {
// Each row or column but the last gets its ideal size (none when below its minimum or
// when nothing is left); the last gets the rest.
void LayoutRowCol(std::vector<CSplitterWnd::CRowColInfo>& info, int count, int size, int gap) {
  if (count <= 0) return;
  if (count == 1) {
    info[0].nCurSize = std::max(size, 0);
    return;
  }
  int remaining = size;
  for (int i = 0; i < count - 1; ++i) {
    auto& ci = info[static_cast<size_t>(i)];
    int cur = ci.nIdealSize < ci.nMinSize ? 0 : ci.nIdealSize;
    cur = std::clamp(cur, 0, std::max(remaining, 0));
    ci.nCurSize = cur;
    remaining -= cur + gap;
  }
  auto& last = info[static_cast<size_t>(count - 1)];
  last.nCurSize = remaining < last.nMinSize ? std::max(remaining, 0) : remaining;
  if (last.nCurSize < 0) last.nCurSize = 0;
}
}  // namespace

void CSplitterWnd::RecalcLayout() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  client.left += m_cxBorder;
  client.top += m_cyBorder;
  client.right -= m_cxBorder;
  client.bottom -= m_cyBorder;
  LayoutRowCol(m_pColInfo, m_nCols, client.Width(), m_cxSplitterGap);
  LayoutRowCol(m_pRowInfo, m_nRows, client.Height(), m_cySplitterGap);
  HDWP hdwp = ::BeginDeferWindowPos(m_nRows * m_nCols);
  int y = client.top;
  for (int row = 0; row < m_nRows; ++row) {
    const int cy = m_pRowInfo[static_cast<size_t>(row)].nCurSize;
    int x = client.left;
    for (int col = 0; col < m_nCols; ++col) {
      const int cx = m_pColInfo[static_cast<size_t>(col)].nCurSize;
      if (CWnd* pane = GetPane(row, col)) {
        const bool visible = cx > 0 && cy > 0;
        hdwp = ::DeferWindowPos(hdwp, pane->m_hWnd, nullptr, x, y, std::max(cx, 0), std::max(cy, 0),
                                SWP_NOZORDER | SWP_NOACTIVATE | (visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
      }
      x += cx + m_cxSplitterGap;
    }
    y += cy + m_cySplitterGap;
  }
  if (hdwp) ::EndDeferWindowPos(hdwp);
  Invalidate();
}

BOOL CSplitterWnd::SplitRow(int cyBefore) {
  if (m_nRows >= m_nMaxRows || !m_pDynamicViewClass) return FALSE;
  // The last row keeps cyBefore; the new one gets the rest of it.
  const int cyNew = std::max(m_pRowInfo[static_cast<size_t>(m_nRows - 1)].nCurSize - cyBefore - m_cySplitterGap, 0);
  return AppendPanes(true, cyBefore, cyNew, false);
}

BOOL CSplitterWnd::SplitColumn(int cxBefore) {
  if (m_nCols >= m_nMaxCols || !m_pDynamicViewClass) return FALSE;
  const int cxNew = std::max(m_pColInfo[static_cast<size_t>(m_nCols - 1)].nCurSize - cxBefore - m_cxSplitterGap, 0);
  return AppendPanes(false, cxBefore, cxNew, false);
}

BOOL CSplitterWnd::AppendPanes(bool rows, int before, int fresh, bool fromCurrentSizes) {
  int& count = rows ? m_nRows : m_nCols;
  if (count >= (rows ? m_nMaxRows : m_nMaxCols) || !m_pDynamicViewClass) return FALSE;
  auto& infos = rows ? m_pRowInfo : m_pColInfo;
  const auto& across = rows ? m_pColInfo : m_pRowInfo;
  const int acrossCount = rows ? m_nCols : m_nRows;
  const int added = count;
  ++count;
  for (int k = 0; k < acrossCount; ++k) {
    const auto& other = across[static_cast<size_t>(k)];
    const int otherSize = fromCurrentSizes ? other.nCurSize : other.nIdealSize;
    const int row = rows ? added : k, col = rows ? k : added;
    if (!CreateView(row, col, m_pDynamicViewClass, rows ? CSize(otherSize, fresh) : CSize(fresh, otherSize), nullptr)) {
      for (int made = 0; made < k; ++made) DeleteView(rows ? added : made, rows ? made : added);
      --count;
      return FALSE;
    }
  }
  infos[static_cast<size_t>(added - 1)].nIdealSize = before;
  infos[static_cast<size_t>(added)].nIdealSize = fresh;
  RecalcLayout();
  return TRUE;
}

void CSplitterWnd::DeleteView(int row, int col) {
  if (CWnd* pane = GetPane(row, col)) pane->DestroyWindow();
}

BOOL CSplitterWnd::CreateScrollBarCtrl(DWORD dwStyle, UINT nID) {
  return ::CreateWindowExA(0, "SCROLLBAR", nullptr, dwStyle | WS_VISIBLE | WS_CHILD, 0, 0, 1, 1, m_hWnd,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), AfxGetInstanceHandle(),
                           nullptr) != nullptr;
}

void CSplitterWnd::DeleteRow(int rowDelete) {
  if (m_nRows <= 1 || rowDelete != m_nRows - 1) return;
  for (int col = 0; col < m_nCols; ++col) DeleteView(rowDelete, col);
  --m_nRows;
  RecalcLayout();
}

void CSplitterWnd::DeleteColumn(int colDelete) {
  if (m_nCols <= 1 || colDelete != m_nCols - 1) return;
  for (int row = 0; row < m_nRows; ++row) DeleteView(row, colDelete);
  --m_nCols;
  RecalcLayout();
}

void CSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) {
  if (!pDC) {
    RedrawWindow(&rect, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
    return;
  }
  if (nType == splitBorder) {
    pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNSHADOW));
    return;
  }
  pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
}

void CSplitterWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // The bars between the panes and the border around them.
  if (m_cxBorder > 0 || m_cyBorder > 0) {
    OnDrawSplitter(&dc, splitBorder, CRect(client.left, client.top, client.right, client.top + m_cyBorder));
    OnDrawSplitter(&dc, splitBorder, CRect(client.left, client.bottom - m_cyBorder, client.right, client.bottom));
    OnDrawSplitter(&dc, splitBorder, CRect(client.left, client.top, client.left + m_cxBorder, client.bottom));
    OnDrawSplitter(&dc, splitBorder, CRect(client.right - m_cxBorder, client.top, client.right, client.bottom));
  }
  int x = client.left + m_cxBorder;
  for (int col = 0; col < m_nCols - 1; ++col) {
    x += m_pColInfo[static_cast<size_t>(col)].nCurSize;
    OnDrawSplitter(&dc, splitBar,
                   CRect(x, client.top + m_cyBorder, x + m_cxSplitterGap, client.bottom - m_cyBorder));
    x += m_cxSplitterGap;
  }
  int y = client.top + m_cyBorder;
  for (int row = 0; row < m_nRows - 1; ++row) {
    y += m_pRowInfo[static_cast<size_t>(row)].nCurSize;
    OnDrawSplitter(&dc, splitBar,
                   CRect(client.left + m_cxBorder, y, client.right - m_cxBorder, y + m_cySplitterGap));
    y += m_cySplitterGap;
  }
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (nType != SIZE_MINIMIZED && cx > 0 && cy > 0) RecalcLayout();
}

BOOL CSplitterWnd::OnEraseBkgnd(CDC*) { return TRUE; }  // OnPaint covers what the panes do not

BOOL CSplitterWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CWnd::OnCommand(wParam, lParam)) return TRUE;
  // The frame gets what the splitter does not handle.
  CWnd* parent = GetParent();
  return parent && parent->SendMessage(WM_COMMAND, wParam, lParam) != 0;
}

BOOL CSplitterWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (CWnd::OnNotify(wParam, lParam, pResult)) return TRUE;
  CWnd* parent = GetParent();
  if (!parent) return FALSE;
  *pResult = parent->SendMessage(WM_NOTIFY, wParam, lParam);
  return TRUE;
}

int CSplitterWnd::HitTestBar(CPoint point, BOOL& bVertical) const {
  CRect client;
  GetClientRect(&client);
  int x = client.left + m_cxBorder;
  for (int col = 0; col < m_nCols - 1; ++col) {
    x += m_pColInfo[static_cast<size_t>(col)].nCurSize;
    if (point.x >= x && point.x < x + m_cxSplitterGap) {
      bVertical = TRUE;
      return col;
    }
    x += m_cxSplitterGap;
  }
  int y = client.top + m_cyBorder;
  for (int row = 0; row < m_nRows - 1; ++row) {
    y += m_pRowInfo[static_cast<size_t>(row)].nCurSize;
    if (point.y >= y && point.y < y + m_cySplitterGap) {
      bVertical = FALSE;
      return row;
    }
    y += m_cySplitterGap;
  }
  return -1;
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point) {
  BOOL vertical = FALSE;
  const int index = HitTestBar(point, vertical);
  if (index < 0) return;
  // The pointer keeps its place on the bar while it moves.
  int edge = vertical ? m_cxBorder : m_cyBorder;
  const auto& info = vertical ? m_pColInfo : m_pRowInfo;
  for (int i = 0; i <= index; ++i) edge += info[static_cast<size_t>(i)].nCurSize + (i < index ? (vertical ? m_cxSplitterGap : m_cySplitterGap) : 0);
  m_trackIndex = index;
  m_trackVertical = vertical;
  m_trackOffset = (vertical ? point.x : point.y) - edge;
  SetCapture();
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point) {
  if (m_trackIndex < 0) return;
  // The row or column before the bar ends where the bar now starts.
  auto& info = m_trackVertical ? m_pColInfo : m_pRowInfo;
  int start = m_trackVertical ? m_cxBorder : m_cyBorder;
  for (int i = 0; i < m_trackIndex; ++i) {
    start += info[static_cast<size_t>(i)].nCurSize + (m_trackVertical ? m_cxSplitterGap : m_cySplitterGap);
  }
  const int size = std::max((m_trackVertical ? point.x : point.y) - m_trackOffset - start, 0);
  CRowColInfo& moved = info[static_cast<size_t>(m_trackIndex)];
  if (moved.nIdealSize != size) {
    moved.nIdealSize = size;
    RecalcLayout();
  }
}

void CSplitterWnd::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_trackIndex < 0) return;
  OnMouseMove(nFlags, point);
  m_trackIndex = -1;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void CSplitterWnd::OnCaptureChanged(CWnd*) { m_trackIndex = -1; }

BOOL CSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (nHitTest == HTCLIENT && pWnd == this) {
    POINT pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    BOOL vertical = FALSE;
    if (m_trackIndex >= 0 || HitTestBar(CPoint(pt), vertical) >= 0) {
      if (m_trackIndex >= 0) vertical = m_trackVertical;
      ::SetCursor(::LoadCursorA(nullptr, vertical ? IDC_SIZEWE : IDC_SIZENS));
      return TRUE;
    }
  }
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}
