// The main view's series display: the series a view shows (its layout, cells, thumbnail
// strip and downloads), the paging through it and the image shown at a position, an image
// object, a plane or the middle of the series; the closing of the series.
#include <koltoxu/VARNViewerView.h>

#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/ViewLayout.h>
#include <koltoxu/ViewerMessages.h>

#include "ThumbnailStrip.h"

#include <viewer/CGWnd.h>
#include <viewer/CParametresImage.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>

#include <imagebank/CGSlicePlan.h>
#include <imagebank/CVARNImage.h>

#include <algorithm>

// ---------------------------------------------------------------- series display

bool CVARNViewerView::DisplaySerie(int study, int serie, CVARNSerie* series) {
  // Study and series are recorded as one number: study 2, series 5 gives 2005. The long long
  // factor keeps the product from overflowing an int.
  Record("DisplaySerie", study * 1000LL + serie);
  (void)series;
  // The series pointer is not used; the other overload finds the series again in the document from
  // the two indices.
  return DisplaySerie(study, serie, false, true);
}

// Makes a series current and returns whether it was found. Indices that name no series leave the
// view without a current one, with its cells redrawn. A series that is already current is only
// laid out and redrawn, with no new download and no message that it was displayed.
bool CVARNViewerView::DisplaySerie(int study, int serie, bool force, bool startDownloads) {
  CVARNViewerDoc* doc = GetDocument();
  if (!doc) return false;
  m_pOutsideSerie = nullptr;
  CVARNExamen* examen = doc->GetExamen(study);
  CVARNSerie* series = nullptr;
  if (examen) {
    // Started before the series is known to exist, so a wrong series index still starts these
    // downloads for the study.
    examen->StartPresentationDownloads();
    series = examen->GetSerie(serie);
  }
  ExitMammoView();  // hanging protocols, mammography views
  if (!examen || !series) {
    m_nCurrentExamen = m_nCurrentSerie = -1;
    UpdateAllCases();
    return false;
  }
  // Must be computed before the two indices are overwritten below; afterwards it would be true for
  // every series.
  const bool same = study == m_nCurrentExamen && serie == m_nCurrentSerie;
  m_nCurrentExamen = study;
  m_nCurrentSerie = serie;
  if (m_nCineDirection != 0) SetCine(0);
  const bool laidOut = ApplySerieLayout(series, force);
  // A series of the same grid keeps the cells; they show its page.
  if (!same && !laidOut && HasCells()) {
    FillCasesFrom(FirstPageImage());
    SetActiveCase(m_nActiveRow, m_nActiveColumn);
  }
  CVARNViewerApp* app = GetViewerApp();
  CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
  // Without a frame window the series still counts as displayed, but the downloads, refreshes and
  // messages below are skipped.
  if (!frame || !frame->m_hWnd) return true;
  // Posted, so the frame handles it later from its message queue; UM_SERIES_DISPLAYED below is
  // sent and is handled before this method returns.
  frame->PostMessage(UM_SERIES_MODALITY, static_cast<WPARAM>(series->GetModality()), 0);
  if (same) {
    UpdateAllCases();
    return true;
  }
  SetCasesModified();
  if (startDownloads) StartDownloadFromPage(true, false);
  doc->RefreshAllViews();
  if (m_hWnd) SetFocus();
  UpdateFrameImageSlider();
  frame->SendMessage(UM_SERIES_DISPLAYED, 0, 0);
  return true;
}

// Common end of the paging commands: fills the cells from position first, stores that start in the
// series and restarts the download for the new page. OnActiveImageChanged comes last, when cells
// and counters already stand on the new page.
void CVARNViewerView::ShowPageFrom(int first) {
  FillCasesFrom(first);
  // A negative start is stored as 0, which matters for OnLastPage, the one caller that passes its
  // result on unchecked.
  if (CVARNSerie* serie = GetCurrentSerie()) serie->SetFirstImage(std::max(first, 0));
  StartDownloadFromPage(false, true);
  if (m_hWnd) SetFocus();
  RefreshFrameCounters();
  UpdateAllCases();
  OnActiveImageChanged();
}

void CVARNViewerView::OnNextPage() {
  Record("OnNextPage");
  CVARNSerie* serie = GetCurrentSerie();
  if (!GetDocument() || !serie || !HasCells()) return;
  // The page is counted from what the first cell really shows; if that cell is empty (negative
  // position), from FirstPageImage. A negative result means there is no page to go to, and the
  // view stays put.
  const int first = koltoxu::NextPageStart(GetCasePosition(0) >= 0 ? GetCasePosition(0) : FirstPageImage(),
                                           m_nCaseCount, serie->GetImageCountExpected());
  if (first >= 0) ShowPageFrom(first);
}

void CVARNViewerView::OnPreviousPage() {
  Record("OnPreviousPage");
  CVARNSerie* serie = GetCurrentSerie();
  if (!GetDocument() || !serie || !HasCells()) return;
  const int first = koltoxu::PreviousPageStart(GetCasePosition(0) >= 0 ? GetCasePosition(0) : 0, m_nCaseCount);
  if (first >= 0) ShowPageFrom(first);
}

void CVARNViewerView::OnLastPage() {
  Record("OnLastPage");
  CVARNSerie* serie = GetCurrentSerie();
  if (!GetDocument() || !serie || !HasCells()) return;
  ShowPageFrom(koltoxu::LastPageStart(m_nCaseCount, serie->GetImageCountExpected()));
}

void CVARNViewerView::OnFirstPage() {
  Record("OnFirstPage");
  CVARNSerie* serie = GetCurrentSerie();
  if (!GetDocument() || !serie || !HasCells()) return;
  // The active cell goes back to the top left before the page is shown, so that the notification
  // at the end of ShowPageFrom concerns the first image.
  m_nActiveRow = m_nActiveColumn = 0;
  UpdateCasesSelection();
  ShowPageFrom(0);
}

void CVARNViewerView::ScrollForwardOneImage() {
  Record("ScrollForwardOneImage");
  CVARNSerie* serie = GetCurrentSerie();
  if (!GetDocument() || !serie || !HasCells()) return;
  // Moves the whole page by one image rather than by m_nCaseCount; the active cell keeps its place
  // in the grid, so its image changes with the others.
  const int first = koltoxu::ForwardOneImageStart(std::max(GetCasePosition(0), 0), m_nCaseCount,
                                                  serie->GetImageCountExpected());
  if (first >= 0) ShowPageFrom(first);
}

void CVARNViewerView::ScrollBackOneImage() {
  Record("ScrollBackOneImage");
  CVARNSerie* serie = GetCurrentSerie();
  if (!GetDocument() || !serie || !HasCells()) return;
  const int first = koltoxu::BackOneImageStart(std::max(GetCasePosition(0), 0));
  if (first >= 0) ShowPageFrom(first);
}

// Shows the image at a position of the series and returns whether anything was changed. With
// geometry synchronisation the whole page is refilled to start at the position; without it, or for
// mammography, only one cell is concerned and the others keep their images.
bool CVARNViewerView::ShowImage(int position, bool updateDocument, bool force) {
  CVARNSerie* serie = GetCurrentSerie();
  if (!GetDocument() || !serie || !HasCells()) return false;
  if (position < 0 || position >= serie->GetImageCountExpected()) return false;
  // An image already in the active cell needs no work, unless force is set and that cell is not
  // the first: ShowImageObject uses this to bring the image to the top left.
  if (position == GetActiveCaseImageIndex() && !(force && GetActiveCaseIndex() != 0)) return false;
  const bool synchronised = serie->GetGeometrySync() && serie->GetModality() != nsModality::MG;
  if (!synchronised) {
    CUneImage* active = GetActiveCase();
    if (!active) return false;
    int shownIn = -1;
    for (int i = 0; i < m_nCaseCount; ++i)
      if (m_pParametresCase[i].m_nImageIndex == position) shownIn = i;
    // In a series with a multi-frame image, a cell that already shows the position is made active
    // instead of loading the image a second time. With 3 columns, cell 5 is row 1, column 2.
    if (shownIn >= 0 && serie->HasMultiFrameImage()) {
      SetActiveCase(shownIn / m_nColumns, shownIn % m_nColumns);
    } else {
      // The new index alone does not reload the cell; the refill flag must be set before
      // UpdateCase.
      m_pParametresCase[GetActiveCaseIndex()].m_nImageIndex = position;
      active->SetRefillPending(true);
    }
    UpdateCase(GetActiveCaseIndex(), nullptr, false);
    if (IsIconViewShown()) m_thumbnails->SetActiveIcon(position);
    StartDownloadFromPage(false, true);
  } else {
    FillCasesFrom(position);
    serie->SetFirstImage(position);
    m_nActiveRow = m_nActiveColumn = 0;
    UpdateCasesSelection();
    StartDownloadFromPage(false, true);
    UpdateAllCases();
  }
  if (updateDocument && m_hWnd) SetFocus();
  RefreshFrameCounters();
  OnActiveImageChanged();
  return true;
}

void CVARNViewerView::ShowImageObject(CViewerImage* image) {
  if (!image || !HasCells()) return;
  const int position = PositionOfImage(GetCurrentSerie(), image);
  // Compared with the first cell, not the active one, since the image is meant to start the page.
  if (position >= 0 && position != GetCasePosition(0)) ShowImage(position, false, true);
}

// Shows the image of this series that lies nearest to the other image's plane and parallel to it.
// Nothing moves while the other image has no initialised plane.
void CVARNViewerView::ShowImageMatching(CViewerImage* other) {
  CVARNSerie* serie = GetCurrentSerie();
  if (!other || !serie || !other->GetImageObject()) return;
  CGSlicePlan* plane = other->GetImageObject()->GetGSlicePlan();
  if (!plane || !plane->IsInit()) return;
  if (CViewerImage* best = serie->FindNearestParallelImage(*plane)) ShowImageObject(best);
}

bool CVARNViewerView::ShowImageAtPlane(const CGSlicePlan& plane, const TI_3Vec& reference) {
  // The other view moved its point by d from where the two series were put in step; this
  // series moves as far from its own step plane (the other way round when the two stacks
  // run in opposite directions).
  CVARNSerie* serie = GetCurrentSerie();
  CVARNViewerDoc* doc = GetDocument();
  const CGSlicePlan* own = doc && serie ? doc->GetSynchroPlane(serie) : nullptr;
  if (!own || !own->IsInit() || !own->IsParallel(&plane)) return false;
  // d runs from the reference point to the given plane. LocalizeInOtherViews passes its step plane
  // as the plane and its present position as the reference, so d points backwards and is
  // subtracted for stacks of the same direction. With a step plane at z 10, an image now at 25 and
  // an own plane at 40, d is -15 and the target lies at 55; for opposite normals it lies at 25.
  const CGPoint d(plane.m_position.x - reference.x, plane.m_position.y - reference.y, plane.m_position.z - reference.z);
  const double s = own->m_normal.scalar(plane.m_normal);
  const CGPoint origin = s > 0 ? own->m_position - d : own->m_position + d;
  const CGSlicePlan target(origin, own->m_rowDirection, own->m_columnDirection, own->m_dWidth, own->m_dHeight,
                           own->m_dSpacingX, own->m_dSpacingY);
  if (CViewerImage* nearest = serie->FindNearestParallelImage(target)) ShowImageObject(nearest);
  return false;
}

void CVARNViewerView::ShowMiddleImage() {
  Record("ShowMiddleImage");
  CVARNSerie* serie = GetCurrentSerie();
  if (!serie || !serie->GetGeometrySync()) return;
  // Positions count from 0: 31 images give 15, the sixteenth. An empty series gives 0, which
  // ShowImage refuses as out of range.
  ShowImage(serie->GetImageCountExpected() / 2, false, false);
}

void CVARNViewerView::AlignPageOnActiveImage() {
  CVARNSerie* serie = GetCurrentSerie();
  if (!GetDocument() || !serie || !HasCells()) return;
  const int position = GetActiveCaseImageIndex();
  // The page is shifted so that the active image keeps its cell: position 7 in cell 2 starts the
  // page at 5. Near the beginning this cannot hold: position 1 in cell 3 would start at -2, so the
  // page starts at 0 and the active cell gets another image.
  const int first = std::max(position - GetActiveCaseIndex(), 0);
  FillCasesFrom(first);
  serie->SetFirstImage(first);
  StartDownloadFromPage(false, true);
  UpdateAllCases();
}

void CVARNViewerView::OnInvertImageOrder() {
  Record("OnInvertImageOrder");
  CVARNSerie* serie = GetCurrentSerie();
  if (!serie) return;
  // The cells keep their positions; only the order of the series is toggled. The download is
  // therefore restarted and every cell marked modified before the redraw.
  serie->ToggleInvertedOrder();
  StartDownloadFromPage(false, true);
  SetCasesModified();
  UpdateAllCases();
  UpdateImageCounter();
}

// Empties the view but keeps its grid of cells. A series for which IsHPSerie holds stays open.
void CVARNViewerView::CloseCurrentSerie() {
  Record("CloseCurrentSerie");
  CVARNSerie* serie = GetCurrentSerie();
  if (!serie || serie->IsHPSerie()) return;
  serie->PauseDownload();
  // The study index is kept. With the series index at -1, displaying the same series again counts
  // as a new display and starts its downloads.
  m_nCurrentSerie = -1;
  m_pOutsideSerie = nullptr;
  for (int i = 0; i < m_nCaseCount; ++i) {
    m_pParametresCase[i].m_nImageIndex = -1;
    // Each cell must be told to refill, otherwise the redraw below would not take up the cleared
    // index.
    m_pParametresCase[i].m_pUneImage->SetRefillPending(true);
  }
  UpdateAllCases();
  m_thumbnails->Destroy();
  SetActiveCase(m_nActiveRow, m_nActiveColumn);
  if (m_hWnd) Invalidate(TRUE);
}

bool CVARNViewerView::IsSeriesPerViewMode() const {
  const CViewerDisplayState& state = ViewerDisplayState();
  // Looks at the shared display state, not at this view's own cell grid: 2 columns by 1 row is
  // true, 1 by 1 is false.
  return state.columns * state.rows > 1;
}

