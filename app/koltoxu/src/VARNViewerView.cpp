#include <koltoxu/VARNViewerView.h>

#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/ViewerMessages.h>

#include <viewer/CParametresImage.h>

#include <mfcui/WindowDC.h>
#include <win32/messagebox.h>

#include <libintl.h>

#include <algorithm>

IMPLEMENT_DYNCREATE(CVARNViewerView, CView)

BEGIN_MESSAGE_MAP(CVARNViewerView, CView)
  ON_WM_ERASEBKGND()
  ON_MESSAGE(UM_SHOW_IMAGE, OnShowImage)
  ON_MESSAGE(UM_LOAD_SELECTION_TO_FILM_COMPOSER, OnLoadSelectionIntoFilmComposer)
  ON_MESSAGE(UM_SWITCH_PRESENTATION_STATE, OnSwitchPresentationState)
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

// ---- windowing of the active image

void CVARNViewerView::SetWindowing(double centre, double width) {
  if (!m_activeState) return;
  m_activeState->SetWindowCenter(centre);
  m_activeState->SetWindowWidth(width);
  m_activeState->SelectDicomLut(-1);
  UpdateAllCases();
}

void CVARNViewerView::ApplyVOIWindow(int index) {
  if (!m_activeState) return;
  m_activeState->SelectVOIWindow(index);
  m_activeState->SetModified();
  UpdateAllCases();
}

void CVARNViewerView::ApplyDicomLut(int index) {
  if (!m_activeState) return;
  m_activeState->SelectDicomLut(index);
  UpdateAllCases();
}

void CVARNViewerView::ResetActiveWindowing() {
  Record("ResetActiveWindowing");
  if (!m_activeState) return;
  SetWindowing(m_activeState->GetDefaultWindowCenter(), m_activeState->GetDefaultWindowWidth());
  m_activeState->UpdateCurrentVOIWindowIndex();
}

// ---- operations of the keyboard

void CVARNViewerView::SelectTool(const char* name, int mode) {
  Record(name, mode);
  if (CVARNViewerApp* app = GetViewerApp()) app->SetInteractionMode(mode);
}

void CVARNViewerView::OnMouseEvent(UINT message, UINT flags, UINT key, POINT point) {
  Record(message == WM_KEYDOWN ? "OnMouseEvent:down" : message == WM_KEYUP ? "OnMouseEvent:up" : "OnMouseEvent",
         static_cast<long long>(key) | (static_cast<long long>(flags) << 16));
  (void)point;
}

bool CVARNViewerView::DisplaySerie(int study, int serie, CVARNSerie* series) {
  m_displayedStudy = study;
  m_displayedSerie = serie;
  m_serie = series;
  Record("DisplaySerie", study * 1000LL + serie);
  UpdateAllCases();
  return series != nullptr;
}

void CVARNViewerView::OnMarkKeyImage() { Record("OnMarkKeyImage"); }
void CVARNViewerView::OnFirstPage() { Record("OnFirstPage"); }
void CVARNViewerView::OnLastPage() { Record("OnLastPage"); }
void CVARNViewerView::OnPreviousImage(bool repeat) { Record("OnPreviousImage", repeat ? 1 : 0); }
void CVARNViewerView::OnNextImage(bool repeat) { Record("OnNextImage", repeat ? 1 : 0); }
void CVARNViewerView::OnPartialView(int direction) { Record("OnPartialView", direction); }
void CVARNViewerView::OnPreviousSerie() { Record("OnPreviousSerie"); }
void CVARNViewerView::ScrollBackOneImage() { Record("ScrollBackOneImage"); }
void CVARNViewerView::ScrollForwardOneImage() { Record("ScrollForwardOneImage"); }
void CVARNViewerView::DeleteActiveAnnotation() { Record("DeleteActiveAnnotation"); }
void CVARNViewerView::OnActionArrow() { SelectTool("OnActionArrow", kArrowMode); }
void CVARNViewerView::OnActionScroll() { SelectTool("OnActionScroll", kScrollMode); }
void CVARNViewerView::OnActionInvertedMagnifier() { SelectTool("OnActionInvertedMagnifier", kInvertedMagnifierMode); }
void CVARNViewerView::OnActionMagnifier() { SelectTool("OnActionMagnifier", kMagnifierMode); }
void CVARNViewerView::OnActionDistance() { SelectTool("OnActionDistance", kDistanceMode); }
void CVARNViewerView::OnActionNeutral() { SelectTool("OnActionNeutral", kNeutralMode); }
void CVARNViewerView::OnActionPan() { SelectTool("OnActionPan", kPanMode); }
void CVARNViewerView::OnActionText() { Record("OnActionText"); }
void CVARNViewerView::OnActionWindowing() { SelectTool("OnActionWindowing", kWindowingMode); }
void CVARNViewerView::OnInvertImageOrder() { Record("OnInvertImageOrder"); }
void CVARNViewerView::ShowMiddleImage() { Record("ShowMiddleImage"); }
void CVARNViewerView::OnSynchroMagnifier() { Record("OnSynchroMagnifier"); }
void CVARNViewerView::OnFitBreastToWindow() { Record("OnFitBreastToWindow"); }
void CVARNViewerView::OnMammoCC() { Record("OnMammoCC"); }
void CVARNViewerView::OnMammoMLO() { Record("OnMammoMLO"); }
void CVARNViewerView::OnMammoML() { Record("OnMammoML"); }
void CVARNViewerView::SendImageUnderCursorToFilmComposer(bool careExport) {
  Record("SendImageUnderCursorToFilmComposer", careExport ? 1 : 0);
}
void CVARNViewerView::SendDisplayedImagesToFilmComposer() { Record("SendDisplayedImagesToFilmComposer"); }
void CVARNViewerView::OnPrintSerie() { Record("OnPrintSerie"); }
void CVARNViewerView::CloseCurrentSerie() { Record("CloseCurrentSerie"); }

// The flips, the contrast inversion, the reset and the zoom policies act on the active
// image's display state.
void CVARNViewerView::OnHorizontalFlip() {
  Record("OnHorizontalFlip");
  if (!m_activeState) return;
  m_activeState->SwitchHorizontalFlip();
  UpdateAllCases();
}

void CVARNViewerView::OnVerticalFlip() {
  Record("OnVerticalFlip");
  if (!m_activeState) return;
  m_activeState->SwitchVerticalFlip();
  UpdateAllCases();
}

void CVARNViewerView::OnContrastInversion() {
  Record("OnContrastInversion");
  if (!m_activeState) return;
  m_activeState->SetInversion(m_activeState->GetInversion() == 1 ? 0 : 1);
  m_activeState->SetModified();
  UpdateAllCases();
}

void CVARNViewerView::OnReset() {
  Record("OnReset");
  if (!m_activeState) return;
  m_activeState->Reset();
  UpdateAllCases();
}

void CVARNViewerView::OnOneToOne() {
  Record("OnOneToOne");
  if (!m_activeState) return;
  m_activeState->SetZoomState(1);
  UpdateAllCases();
}

void CVARNViewerView::OnFitImageToWindow() {
  Record("OnFitImageToWindow");
  if (!m_activeState) return;
  m_activeState->SetZoomState(0);
  UpdateAllCases();
}

// Loading the selected images needs the film composer's selection; without one the user
// is told what to do.
LRESULT CVARNViewerView::OnLoadSelectionIntoFilmComposer(WPARAM, LPARAM) {
  Record("LoadSelectionIntoFilmComposer");
  ::MessageBoxA(m_hWnd,
                dgettext("KoltOXU", "In order to load images into the Film Composer, you first have to select images."),
                "KOLTOXU", MB_OK | MB_ICONINFORMATION);
  return 0;
}

LRESULT CVARNViewerView::OnSwitchPresentationState(WPARAM, LPARAM) {
  Record("SwitchPresentationState");
  return 0;
}
