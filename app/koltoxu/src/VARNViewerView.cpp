#include <koltoxu/VARNViewerView.h>

#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/ViewerMessages.h>

#include <mfcui/WindowDC.h>

#include <algorithm>

IMPLEMENT_DYNCREATE(CVARNViewerView, CView)

BEGIN_MESSAGE_MAP(CVARNViewerView, CView)
  ON_WM_ERASEBKGND()
  ON_MESSAGE(UM_SHOW_IMAGE, OnShowImage)
END_MESSAGE_MAP()

CVARNViewerView::CVARNViewerView() = default;
CVARNViewerView::~CVARNViewerView() = default;

CVARNViewerDoc* CVARNViewerView::GetDocument() const { return dynamic_cast<CVARNViewerDoc*>(m_pDocument); }

void CVARNViewerView::OnDraw(CDC* pDC) {
  ++m_counters.paints;
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, RGB(0, 0, 0));
}

BOOL CVARNViewerView::OnEraseBkgnd(CDC*) { return TRUE; }

LRESULT CVARNViewerView::OnShowImage(WPARAM, LPARAM) { return 0; }

int CVARNViewerView::SetLayout(int columns, int rows) {
  m_layoutColumns = std::max(columns, 1);
  m_layoutRows = std::max(rows, 1);
  UpdateAllCases();
  return 1;
}

int CVARNViewerView::UpdateAllCases() {
  ++m_counters.updateAllCases;
  if (m_hWnd) Invalidate(FALSE);
  return 1;
}

void CVARNViewerView::UpdateLoadedCases() {
  ++m_counters.updateLoadedCases;
  if (m_hWnd) Invalidate(FALSE);
}

void CVARNViewerView::UpdateIconView() { ++m_counters.updateIconView; }

void CVARNViewerView::RecalcLayout() { ++m_counters.recalcLayout; }

void CVARNViewerView::SetCasesModified() { ++m_counters.casesModified; }

void CVARNViewerView::UpdateImageCounter() { ++m_counters.imageCounter; }

void CVARNViewerView::ReapplyZoom() { ++m_counters.reapplyZoom; }

int CVARNViewerView::SetCine(int direction, bool) {
  // A cine needs images; a view without a series has nothing to play.
  const int wanted = GetCurrentSerie() ? direction : 0;
  if (wanted == m_cineDirection) return 0;
  m_cineDirection = wanted;
  return 1;
}

void CVARNViewerView::SetCineFrameRate(int fps) { m_cineRate = std::clamp(fps, 1, 100); }
