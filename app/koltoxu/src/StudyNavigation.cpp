/*
 * Turns next, previous and direct-choice commands into DisplayExamen calls on the document, and
 * works out whether such commands are enabled. It stores no position of its own: the current study
 * and series indexes are read from the view at every call. The CanShow methods apply layout
 * conditions that the moving methods do not repeat, so a caller has to ask them first. Without a
 * document the moves do nothing.
 */
#include "StudyNavigation.h"

#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/VARNViewerView.h>

#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>

void StudyNavigation::ShowSerie(int serie) {
  if (CVARNViewerDoc* doc = m_view.GetDocument())
    doc->DisplayExamen(m_view.GetCurrentExamenIndex(), serie, false, true, &m_view);
}

void StudyNavigation::ShowPosition(int entry, bool filmPaging) {
  CVARNViewerDoc* doc = m_view.GetDocument();
  if (!doc) return;
  const int study = m_view.GetCurrentExamenIndex();
  if (filmPaging) {
    // Film paging: series `entry` of this view's study here, the next ones in the views after.
    // Showing the films moves the focus; the keys stay with the view they went to.
    HWND focus = ::GetFocus();
    if (study >= 0 && entry < m_view.GetSerieCount()) doc->DisplayExamen(study, entry, false, true, &m_view);
    // Showing the films may have destroyed the window that had the focus, hence the IsWindow test
    // before giving it back.
    if (focus && ::IsWindow(focus)) ::SetFocus(focus);
    m_view.NotifyFrameSerieChanged();
    return;
  }
  // The running list: each study followed by its series.
  for (int s = 0; s < doc->GetExamenCount(); ++s) {
    CVARNExamen* examen = doc->GetExamen(s);
    // A null study takes no entry in the list, so the numbering runs on as if it were absent.
    if (!examen) continue;
    if (entry == 0) {
      doc->DisplayExamen(s, 0, false, true, &m_view);
      break;
    }
    --entry;
    if (entry < examen->GetSerieListCount()) {
      doc->DisplayExamen(s, entry, false, false, &m_view);
      break;
    }
    entry -= examen->GetSerieListCount();
  }
  // Reached also when the entry lies beyond the list and nothing was displayed, so the frame is
  // notified either way.
  m_view.NotifyFrameSerieChanged();
}

void StudyNavigation::NextStudy() {
  CVARNViewerDoc* doc = m_view.GetDocument();
  const int study = m_view.GetCurrentExamenIndex();
  if (doc && study + 1 < doc->GetExamenCount()) doc->DisplayExamen(study + 1, 0, false, true, &m_view);
}

void StudyNavigation::PreviousStudy() {
  CVARNViewerDoc* doc = m_view.GetDocument();
  const int study = m_view.GetCurrentExamenIndex();
  if (doc && study > 0) doc->DisplayExamen(study - 1, 0, false, true, &m_view);
}

// The IsCurrentSerieHP condition is tested here and not in NextStudy, which checks the range
// alone.
bool StudyNavigation::CanShowNextStudy() const {
  CVARNViewerDoc* doc = m_view.GetDocument();
  return doc && m_view.GetCurrentExamenIndex() < doc->GetExamenCount() - 1 && !m_view.IsCurrentSerieHP();
}

bool StudyNavigation::CanShowPreviousStudy() const {
  return m_view.GetCurrentExamenIndex() > 0 && !m_view.IsCurrentSerieHP();
}

void StudyNavigation::NextSerie() {
  CVARNViewerDoc* doc = m_view.GetDocument();
  const int serie = m_view.GetCurrentSerieIndex();
  if (doc && serie + 1 < m_view.GetSerieCount())
    doc->DisplayExamen(m_view.GetCurrentExamenIndex(), serie + 1, false, false, &m_view);
}

void StudyNavigation::PreviousSerie() {
  CVARNViewerDoc* doc = m_view.GetDocument();
  const int serie = m_view.GetCurrentSerieIndex();
  if (doc && serie != 0) doc->DisplayExamen(m_view.GetCurrentExamenIndex(), serie - 1, false, false, &m_view);
}

bool StudyNavigation::CanShowNextSerie() const {
  const int count = m_view.GetSerieCount();
  const int current = m_view.GetCurrentSerieIndex();
  CVARNSerie* serie = m_view.GetCurrentSerie();
  bool enable = count > 0 && serie && serie->GetImageCountExpected() > 0 && count > 1 && current != -1;
  // With one series per view, the grid column is subtracted from the current index to get the
  // series at column 0. With 4 series, current 3 in column 2 gives 1, which is below 3, so the
  // command stays enabled although the last series is the current one.
  if (m_view.IsSeriesPerViewMode())
    enable = enable && current - m_view.GetGridColumn() < count - 1;
  else
    enable = enable && current < count - 1 && !m_view.IsCurrentSerieHP();
  return enable;
}

bool StudyNavigation::CanShowPreviousSerie() const {
  const int current = m_view.GetCurrentSerieIndex();
  bool enable = m_view.GetSerieCount() >= 2 && current != -1;
  // Series 1 in column 1 gives 0: the row already starts at the first series and cannot go back.
  if (m_view.IsSeriesPerViewMode())
    enable = enable && current - m_view.GetGridColumn() > 0;
  else
    enable = enable && current > 0 && !m_view.IsCurrentSerieHP();
  return enable;
}

bool StudyNavigation::PageByFilm(int direction) {
  CVARNViewerApp* app = GetViewerApp();
  CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
  return frame && frame->PageByFilm(direction);
}

bool StudyNavigation::CanShowPreviousPage() const {
  // In film mode the frame pages the grid by films.
  if (CVARNViewerApp* app = GetViewerApp(); app && app->IsFilmMode()) return true;
  // These layouts do not page, except with one series per view, where neither condition counts.
  const bool special = !m_view.IsSeriesPerViewMode() && (m_view.IsCurrentSerieHP() || m_view.IsMammoLayout());
  return !special && m_view.GetCasePosition(0) > 0;
}

bool StudyNavigation::CanShowNextPage() const {
  if (CVARNViewerApp* app = GetViewerApp(); app && app->IsFilmMode()) return true;
  CVARNSerie* serie = m_view.GetCurrentSerie();
  const bool special = !m_view.IsSeriesPerViewMode() && (m_view.IsCurrentSerieHP() || m_view.IsMammoLayout());
  bool enable = false;
  // HasCells is tested before the last cell is looked up as cells - 1.
  if (serie && m_view.HasCells() && !special && m_view.GetActiveCaseImageIndex() >= 0) {
    const int count = serie->GetImageCountExpected();
    const int limit = m_view.IsSeriesPerViewMode() ? count - 1 : count;
    const int cells = m_view.GetCaseCount();
    // Paging on needs fewer cells than the limit and a last cell short of the final image. With 10
    // images and 4 cells, a last position of 7 enables the command and 9 disables it. With one
    // series per view the limit is one lower, so 9 cells no longer page.
    enable = cells < limit && m_view.GetCasePosition(cells - 1) < count - 1;
  }
  return enable;
}
