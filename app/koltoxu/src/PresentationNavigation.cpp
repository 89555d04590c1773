// The main view's navigation through the presentation-state and CAD objects of the active
// image: object `position` over the study of the image's own series, the next one, the
// image's default presentation, applied to the active image or to the whole series, then
// every cell refreshed 2 seconds later. The view's commands are at the end of this file.
#include "PresentationNavigation.h"

#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/VARNViewerView.h>
#include <koltoxu/ViewerMessages.h>

#include <viewer/CGWnd.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNPresentationSerie.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <viewer/ViewerContext.h>

namespace {
// Identifies the timer within the view's window, so the view's other timers need other numbers.
constexpr UINT_PTR kPresentationTimer = 3;
constexpr UINT kPresentationRefreshMs = 2000;
}  // namespace

// The image's own series decides, since it may belong to another study than the current one. With
// no image the current study is still returned, so callers test the image as well.
CVARNExamen* PresentationNavigation::StudyOf(CViewerImage* image) const {
  CVARNSerie* own = image ? image->GetSerie() : nullptr;
  CVARNExamen* study = own ? own->GetStudy() : nullptr;
  return study ? study : m_view.GetCurrentExamen();
}

void PresentationNavigation::ShowCadObject(int position) {
  CViewerImage* image = m_view.GetActiveImage(true);
  CVARNExamen* study = StudyOf(image);
  if (!image || !study) return;
  int index = -1;
  // The search fills in the index. Its result goes on untested, because ShowObject takes a null
  // series as a request for the default presentation.
  CVARNPresentationSerie* series = study->FindCadObject(position, *image, index);
  ShowObject(series, index);
}

void PresentationNavigation::ShowNextCadObject() {
  CViewerImage* image = m_view.GetActiveImage(true);
  CVARNExamen* study = StudyOf(image);
  if (!image || !study) return;
  // The next object is the current position plus one; no end is checked here, so a position past
  // the last one is for FindCadObject to answer.
  ShowCadObject(study->GetCadObjectPosition(*image) + 1);
}

void PresentationNavigation::ShowPresentationStateObject(int position) {
  CViewerImage* image = m_view.GetActiveImage(true);
  CVARNExamen* study = StudyOf(image);
  if (!image || !study) return;
  int index = -1;
  CVARNPresentationSerie* series = study->FindPresentationObject(position, *image, index);
  ShowObject(series, index);
}

void PresentationNavigation::ShowNextPresentationStateObject() {
  CViewerImage* image = m_view.GetActiveImage(true);
  CVARNExamen* study = StudyOf(image);
  if (!image || !study) return;
  // Works like ShowNextCadObject, with the positions counted among the presentation-state objects.
  ShowPresentationStateObject(study->GetPresentationObjectPosition(*image) + 1);
}

// Applies the object to the whole series or to the active image. The element managers of the
// windows concerned are cleared first, so that they do not keep those of the previous
// presentation.
void PresentationNavigation::ShowObject(CVARNPresentationSerie* series, int index) {
  CVARNSerie* serie = m_view.GetCurrentSerie();
  if (!m_view.GetDocument() || !serie) return;
  // A value of 0 applies nothing, but the timer at the end is still started.
  if (viewer::CViewerContext::Get().seriesSynchronisation.load() != 0) {
    // With geometry synchronisation the object goes to the series and all cells are updated;
    // otherwise only the active image takes it.
    if (serie->GetGeometrySync()) {
      // Every image of the series takes the object.
      for (int i = 0; i < m_view.GetCaseCount(); ++i)
        if (CGWnd* wnd = m_view.GetCase(i)->GetWnd()) wnd->ClearGEManagers();
      serie->ApplyPresentationObject(series, index);
      m_view.SetCasesModified();
      m_view.UpdateAllCases();
    } else if (CViewerImage* image = m_view.GetActiveImage(true)) {
      if (CGWnd* wnd = m_view.GetActiveWnd()) wnd->ClearGEManagers();
      // A null series brings back the image's default presentation.
      if (series)
        image->ApplyPresentation(series, index);
      else
        image->RestoreDefaultPresentation();
      m_view.SetCasesModified();
      m_view.UpdateCase(m_view.GetActiveCaseIndex(), image, false);
    }
  }
  // Setting a timer whose number is already running restarts it, so several quick steps lead to
  // one refresh, 2 seconds after the last.
  if (m_view.m_hWnd) m_view.SetTimer(kPresentationTimer, kPresentationRefreshMs, nullptr);
}

// ---------------------------------------------------------------- the view's commands

void CVARNViewerView::OnFirstCadCommand() { m_presentations->ShowCadObject(0); }
void CVARNViewerView::OnNextPresentationStateCommand() { m_presentations->ShowNextPresentationStateObject(); }
void CVARNViewerView::OnPresentationStateEntry(UINT nID) {
  // Menu entries are numbered consecutively from the first command, so the difference is the
  // position: the first entry gives 0, the third gives 2.
  m_presentations->ShowPresentationStateObject(static_cast<int>(nID) - static_cast<int>(viewer::kFirstGspsCommand));
}
void CVARNViewerView::OnCadEntry(UINT nID) {
  // The same conversion as for presentation states, from the first CAD command.
  m_presentations->ShowCadObject(static_cast<int>(nID) - static_cast<int>(viewer::kFirstCadCommand));
}
LRESULT CVARNViewerView::OnNextCadObject(WPARAM, LPARAM) {
  m_presentations->ShowNextCadObject();
  return 0;
}
LRESULT CVARNViewerView::OnSwitchPresentationState(WPARAM, LPARAM) {
  Record("SwitchPresentationState");
  m_presentations->ShowNextPresentationStateObject();
  return 0;
}
