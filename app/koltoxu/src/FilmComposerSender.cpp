/*
 * Copies viewer images into the application's film composer as film cells. The methods that fill
 * it check the view or study first, fetch the composer with the study's details already set, add
 * one box per image and update the composer's controls once at the end. Displayed cells go through
 * AddCell, while series printing and marked images build full-size boxes directly from the images.
 * Their loops stop at the first image that yields no box and keep what was added before. The only
 * state held here is the flag against a second series print dialog.
 */
#include "FilmComposerSender.h"

#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/VARNViewerView.h>

#include <film/CFilmCFGImpressionSerie.h>
#include <film/CFilmComposeurDlg.h>
#include <film/FilmCells.h>
#include <settings/LayoutPresets.h>
#include <viewer/CGWnd.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <viewer/KeyImages.h>

#include <win32/messagebox.h>

#include <libintl.h>

#include <algorithm>
#include <vector>

namespace {

// The composer's film record takes the study's key, user code and study code before the
// first cell of an operation.
CFilmComposeurDlg* ComposerForStudy(CVARNViewerApp* app, CVARNExamen* study, bool keepHidden) {
  // The composer is asked for after the show call and may still be null, so callers must cope with
  // that. Without a study it is returned with its film record left as it was.
  if (!app) return nullptr;
  app->ShowFilmComposer(false, keepHidden);
  CFilmComposeurDlg* composer = app->GetFilmComposer();
  if (composer && study) {
    composer->SetStudy(study->GetKey(), study->GetUserId(), study->GetStudyCode());
    composer->SetStudyOrigin(study->GetSeriesCount(), study->GetServerInfos().GetServeurName());
    composer->SetCareExport(app->IsCareExportEnabled(), app->GetCareImageWidth(), app->GetCareImageHeight());
  }
  return composer;
}

}  // namespace

CFilmComposeurDlg* FilmComposerSender::CareExportComposer() {
  CVARNViewerApp* app = GetViewerApp();
  if (!app || !app->IsCareExportEnabled()) return nullptr;
  return app->GetFilmComposer();
}

// Switches CARE export on with the application's current image size just before sending, whatever
// the composer was set to earlier.
void FilmComposerSender::SendToServer(CFilmComposeurDlg* composer) {
  CVARNViewerApp* app = GetViewerApp();
  if (!app || !composer) return;
  composer->SetCareExport(true, app->GetCareImageWidth(), app->GetCareImageHeight());
  composer->SendPagesToServer();
}

bool FilmComposerSender::IsComposerUsed() {
  CVARNViewerApp* app = GetViewerApp();
  CFilmComposeurDlg* composer = app ? app->GetFilmComposer() : nullptr;
  return composer && composer->GetImageCount() > 0;
}

// Accepts a null composer and answers false, so callers can pass the result of ComposerForStudy
// untested.
bool FilmComposerSender::AddCell(CFilmComposeurDlg* composer, int cell) {
  CUneImage* viewerCell = m_view.GetCase(cell);
  CGWnd* wnd = viewerCell ? viewerCell->GetWnd() : nullptr;
  CViewerImage* image = viewerCell ? viewerCell->GetImage(true) : nullptr;
  if (!composer || !wnd || !image || !image->IsAvailable()) return false;
  CImageBox* box = film::NewCellFromViewerCell(viewerCell, image, wnd->GetImageRect());
  if (!box) return false;
  composer->AddImage(box);
  return true;
}

void FilmComposerSender::SendCase(int cell, bool keepHidden) {
  if (cell < 0) return;
  CVARNViewerApp* app = GetViewerApp();
  if (!app || !m_view.GetDocument() || !m_view.GetCurrentExamen() || !m_view.GetCurrentSerie() || !m_view.HasCells())
    return;
  CFilmComposeurDlg* composer = ComposerForStudy(app, m_view.GetCurrentExamen(), keepHidden);
  if (AddCell(composer, cell)) composer->UpdateControls();
}

void FilmComposerSender::SendImageUnderCursor(bool careExport) {
  POINT cursor{};
  ::GetCursorPos(&cursor);
  for (int i = 0; i < m_view.GetCaseCount(); ++i) {
    CUneImage* cell = m_view.GetCase(i);
    CGWnd* wnd = cell ? cell->GetWnd() : nullptr;
    RECT r{};
    // The right and bottom edges lie outside: a window from 0 to 100 holds x from 0 to 99, so
    // neighbours sharing an edge never both match. The first match ends the search.
    if (wnd && wnd->m_hWnd && ::GetWindowRect(wnd->m_hWnd, &r) && cursor.x >= r.left && cursor.x < r.right &&
        cursor.y >= r.top && cursor.y < r.bottom) {
      m_view.SendCaseToFilmComposer(i, careExport);
      return;
    }
  }
}

void FilmComposerSender::SendDisplayedImages() {
  CVARNViewerApp* app = GetViewerApp();
  if (!app || !m_view.GetDocument() || !m_view.GetCurrentExamen() || !m_view.GetCurrentSerie() || !m_view.HasCells())
    return;
  CFilmComposeurDlg* composer = ComposerForStudy(app, m_view.GetCurrentExamen(), false);
  // Three columns by two rows make 6 cells; if the view has only 4, the second loop condition
  // stops after index 3.
  const int pageCells = m_view.GetLayoutColumns() * m_view.GetLayoutRows();
  for (int i = 0; i < pageCells && i < m_view.GetCaseCount(); ++i) {
    CUneImage* cell = m_view.GetCase(i);
    CViewerImage* image = cell ? cell->GetImage(false) : nullptr;
    // The cells in order, up to the first whose image is missing or still loading.
    if (!image || !image->IsLoaded() || image->IsReloading()) break;
    if (!AddCell(composer, i)) break;
  }
  if (composer) composer->UpdateControls();
}

void FilmComposerSender::PrintSerie() {
  CVARNSerie* series = m_view.GetCurrentSerie();
  // A modal dialog keeps dispatching messages, so the command could arrive again while it is open;
  // the flag turns that second call away.
  if (m_seriesPrintOpen || !series) return;
  if (!series->IsFullyLoaded()) {
    ::MessageBoxA(m_view.m_hWnd, dgettext("KoltOXU", "The series is currently downloading.\nPlease wait..."),
                  "KOLTOXU", MB_OK | MB_ICONERROR);
    return;
  }
  CFilmCFGImpressionSerie dialog(&m_view);
  int step = 1;
  // A failed read or a stored value below 1 falls back to every image, as a step of 0 would never
  // advance the loop below.
  if (!DbGetAddImagesFrequency(step) || step < 1) step = 1;
  dialog.m_step = step;
  m_seriesPrintOpen = true;
  HWND focus = ::GetFocus();
  const INT_PTR answer = dialog.DoModal();
  m_seriesPrintOpen = false;
  // The keyboard goes back where it was before the dialog.
  if (focus && ::IsWindow(focus)) ::SetFocus(focus);
  if (answer != IDOK) return;
  step = dialog.m_step;
  // Stored only after OK, so a cancelled dialog leaves the saved step alone.
  DbSetAddImagesFrequency(step);
  CFilmComposeurDlg* composer = ComposerForStudy(GetViewerApp(), m_view.GetCurrentExamen(), false);
  if (!composer) return;
  const int count = series->GetImageCount();
  // With 10 images and a step of 3, the indexes 0, 3, 6 and 9 are added.
  for (int i = 0; i < count; i += step) {
    CImageBox* box = film::NewCellAtFullSize(series->GetImage(i));
    if (!box) break;
    composer->AddImage(box);
  }
  composer->UpdateControls();
}

void FilmComposerSender::LoadMarkedImages() {
  CVARNExamen* study = m_view.GetCurrentExamen();
  std::vector<CViewerImage*> marked;
  if (study) viewer::CollectMarkedImages(study, marked);
  // Null and unavailable images are dropped before the empty test, so a study whose marked images
  // are all unavailable gets the same message as one without marks.
  marked.erase(std::remove_if(marked.begin(), marked.end(),
                              [](CViewerImage* image) { return !image || !image->IsAvailable(); }),
               marked.end());
  if (marked.empty()) {
    ::MessageBoxA(m_view.m_hWnd,
                  dgettext("KoltOXU", "In order to load images into the Film Composer, you first have to select images."),
                  "KOLTOXU", MB_OK);
    return;
  }
  CFilmComposeurDlg* composer = ComposerForStudy(GetViewerApp(), study, false);
  if (!composer) return;
  for (CViewerImage* image : marked) {
    CImageBox* box = film::NewCellAtFullSize(image);
    if (!box) break;
    composer->AddImage(box);
  }
  composer->UpdateControls();
  // The marks go only after the copying; the early returns above leave them in place for another
  // try.
  viewer::ClearKeyImageMarks(study);
  // A null sender excludes no view, so this one is told of the cleared marks too.
  if (CDocument* document = m_view.GetDocument()) document->UpdateAllViews(nullptr);
}
