// The grid of series views: the splitter's rows and columns (stored as the last
// configuration), their widths shared out over the client area less the toolbar and the
// tree bar, and the layout of images inside the views.
#include "FrameParts.h"

#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/ViewerMessages.h>

#include <settings/DbAccess.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>

// Turns the client rectangle into pane sizes for the splitter. Set changes the row and column
// counts, stores them and rebuilds the panes, while Recalc and Resize keep the counts and only
// assign sizes. Recalc saves the rectangle it measured in m_storedClient, and Resize works from
// that copy, so it depends on an earlier Recalc. SetImageLayout leaves the splitter alone and
// changes the image cells inside the views.
CRect FrameSeriesGrid::ClientLessToolbar(bool onlyWhenShown) {
  CRect client;
  m_frame.GetClientRect(&client);
  if (m_pToolBar && m_pToolBar->m_hWnd) {
    const bool shown = (m_pToolBar->GetStyle() & WS_VISIBLE) != 0;
    // Set passes false and so reserves room for a hidden toolbar too; Recalc passes true and gives
    // that room to the panes.
    if (!onlyWhenShown || (GetViewerApp() && GetViewerApp()->IsToolbarVisible() && shown)) {
      CRect bar;
      m_pToolBar->GetWindowRect(&bar);
      // The bar takes its width from the side it is docked on, its height from the top or bottom.
      switch (m_pToolBar->o_GetDockingSide()) {
        case ZRMFC_DOCK_LEFT: client.left += bar.Width(); break;
        case ZRMFC_DOCK_RIGHT: client.right -= bar.Width(); break;
        case ZRMFC_DOCK_TOP: client.top += bar.Height(); break;
        default: client.bottom -= bar.Height(); break;
      }
    }
  }
  return client;
}

// Returns 0 without a document or when the grid is refused, else 1, also when the size stays the
// same. The graphics reset and the refresh come before the checks, so a refused request has them
// as well.
LRESULT FrameSeriesGrid::Set(int columns, int rows) {
  CVARNViewerDoc* doc = Document();
  if (!doc) return 0;
  doc->ResetShownSeriesGraphics();
  doc->RefreshAllViews();
  CViewerDisplayState& state = ViewerDisplayState();
  const bool changed = columns != state.columns || rows != state.rows;
  if (changed) {
    if (columns < 1 || rows < 1 || rows > m_wndSplitter.GetMaxRowCount() ||
        columns > m_wndSplitter.GetMaxColumnCount())
      return 0;
    const CRect client = ClientLessToolbar(false);
    const int border = m_wndSplitter.m_cxBorder, gap = m_wndSplitter.m_cxSplitterGap;
    // The outer borders and the gaps between columns come off before the division. With a width of
    // 1000, borders of 2 and gaps of 4, three columns get (1000 - 4 - 8) / 3 = 329.
    const int columnWidth = (client.Width() - 2 * border - (columns - 1) * gap) / columns;
    const int rowHeight = client.Height() / rows - 2 * m_wndSplitter.m_cyBorder;
    // A grid whose panes would have no room is refused before anything is stored.
    if (columnWidth < 1 || rowHeight < 1) return 0;
    doc->PauseDownloads();
    try {
      settings::Execute("UPDATE derniere_config SET nb_colonnes_layout_serie = ?, nb_lignes_layout_serie = ?",
                        {columns, rows});
    } catch (const nVARNBaseEmbedded::CQueryException& e) {
      // A failed query is reported and the grid still changes, so the stored counts can then
      // differ from those on screen.
      settings::ReportDbError(e);
    }
    // Recalc and Resize divide by these counts; the range check above keeps zero out of them.
    state.columns = columns;
    state.rows = rows;
    while (m_wndSplitter.GetColumnCount() > 1) m_wndSplitter.DeleteColumn(m_wndSplitter.GetColumnCount() - 1);
    while (m_wndSplitter.GetRowCount() > 1) m_wndSplitter.DeleteRow(m_wndSplitter.GetRowCount() - 1);
    // One pane is left at this point, so the loops start at 1: three columns by two rows take one
    // row split and two column splits.
    for (int r = 1; r < rows; ++r) m_wndSplitter.SplitRow(rowHeight);
    for (int c = 1; c < columns; ++c) m_wndSplitter.SplitColumn(columnWidth);
    DistributeColumns(client.Width(), columns, rows, rowHeight);
    doc->ResetFirstViewIndexes();
    ForEachPane([](CVARNViewerView* view, int row, int col) { view->SetGridPosition(row, col); });
    // A removed pane may have been the active one: the top-left pane takes over.
    if (!m_frame.GetActiveView())
      if (auto* first = dynamic_cast<CView*>(m_wndSplitter.GetPane(0, 0))) m_frame.SetActiveView(first, FALSE);
  }
  // The top-left view shows nothing until studies can be opened: display from the start.
  auto* topLeft = dynamic_cast<CVARNViewerView*>(m_wndSplitter.GetPane(0, 0));
  const bool topLeftShows = topLeft && topLeft->GetCurrentExamen() && topLeft->GetCurrentSerie();
  // A new grid shows the study from the start; an unchanged one does so only when its top-left
  // view lacks a study or a series.
  if (changed || !topLeftShows) doc->DisplayExamen(0, 0, true, true, topLeft);
  return 1;
}

void FrameSeriesGrid::DistributeColumns(int width, int columns, int rows, int rowHeight) {
  const int border = m_wndSplitter.m_cxBorder, gap = m_wndSplitter.m_cxSplitterGap;
  const int free = width - 2 * border - m_frame.GetTreeBarWidth();
  const long long g = free - gap * (columns - 1);
  for (int j = 0; j < columns && j < m_wndSplitter.GetColumnCount(); ++j) {
    // Each width is the difference of two rounded edges, so the widths add up to exactly g and no
    // pixels are lost at the right. For g = 1000 and three columns the edges are 0, 333, 666 and
    // 1000, giving 333, 333 and 334. The long long keeps the product from overflowing.
    const int w = static_cast<int>(g * (j + 1) / columns - g * j / columns);
    m_wndSplitter.SetColumnInfo(j, w, 10);
  }
  for (int i = 0; i < rows && i < m_wndSplitter.GetRowCount(); ++i) m_wndSplitter.SetRowInfo(i, rowHeight, 10);
  m_wndSplitter.RecalcLayout();
  if (CVARNViewerDoc* doc = Document()) doc->RefreshAllViews();
}

void FrameSeriesGrid::Recalc() {
  m_frame.RemoveQueued(UM_RECALC_SERIES_GRID, true);
  if (m_frame.m_bLayoutReady) {
    m_storedClient = ClientLessToolbar(true);
    const CViewerDisplayState& state = ViewerDisplayState();
    const int border = m_wndSplitter.m_cxBorder, gap = m_wndSplitter.m_cxSplitterGap;
    const int columnWidth = (m_storedClient.Width() - 2 * border - (state.columns - 1) * gap) / state.columns;
    if (columnWidth > 0) {
      const int rowHeight = m_storedClient.Height() / state.rows - 2 * m_wndSplitter.m_cyBorder;
      if (rowHeight > 0) {
        DistributeColumns(m_storedClient.Width(), state.columns, state.rows, rowHeight);
        ForEachPane([](CVARNViewerView* view, int, int) { view->RecalcLayout(); });
        if (CVARNViewerDoc* doc = Document()) doc->RefreshAllViews();
      }
    }
  }
  // Runs even when the layout is not ready or the panes would have no room.
  if (CVARNViewerDoc* doc = Document()) doc->ReapplyZoomInAllViews();
}

LRESULT FrameSeriesGrid::Resize() {
  CVARNViewerDoc* doc = Document();
  if (!doc || !m_frame.m_bLayoutReady) return 0;
  const CViewerDisplayState& state = ViewerDisplayState();
  const int border = m_wndSplitter.m_cxBorder, gap = m_wndSplitter.m_cxSplitterGap;
  const int columnWidth = (m_storedClient.Width() - 2 * border - (state.columns - 1) * gap) / state.columns;
  const int rowHeight = m_storedClient.Height() / state.rows - 2 * m_wndSplitter.m_cyBorder;
  if (columnWidth <= 0 || rowHeight <= 0) return 0;
  for (int c = 0; c < m_wndSplitter.GetColumnCount(); ++c) m_wndSplitter.SetColumnInfo(c, columnWidth, 10);
  for (int r = 0; r < m_wndSplitter.GetRowCount(); ++r) m_wndSplitter.SetRowInfo(r, rowHeight, 10);
  m_wndSplitter.RecalcLayout();
  m_frame.SetAllPanesModified();
  doc->RefreshAllViews();
  return 1;
}

// Returns 0 only when the active view already has this layout and needs no new placement.
// Otherwise the active view changes first and takes the focus, then the other views follow.
int FrameSeriesGrid::SetImageLayout(int columns, int rows) {
  CVARNViewerView* view = ActiveView();
  if (!view) return 1;
  // A hanging-protocol or mammography layout places its images again on the same grid.
  if (view->GetLayoutColumns() == columns && view->GetLayoutRows() == rows && !view->IsCurrentSerieHP() &&
      !view->IsMammoLayout())
    return 0;
  view->RequestCineIfCineSerie();
  view->SetLayout(columns, rows);
  view->SetFocus();
  ForEachPane([&](CVARNViewerView* other, int, int) {
    if (other != view) other->SetLayout(columns, rows);
  });
  return 1;
}
