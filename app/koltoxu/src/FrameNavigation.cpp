// Moving through the images, pages and films of the active view, and its cine.
#include "FrameParts.h"

#include <koltoxu/CinePlayer.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/ViewerMessages.h>

#include <viewer/CVARNSerie.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>

#include <algorithm>
#include <cstdio>
#include <string>

// Moves the active view through its images and pages, or the whole grid through its films, and
// runs the cine. In film mode, paging is worked out from the top left pane alone. Several moves
// are only posted to the view, so what it shows has not changed yet when the method returns. The
// cine commands go through the document where linked views must stop together, and through the
// view for its own direction, rate and loop.
bool FrameNavigation::PageByFilm(int direction) {
  CVARNViewerApp* app = GetViewerApp();
  if (!app || !app->IsFilmMode()) return false;
  auto* topLeft = m_wndSplitter.m_hWnd ? dynamic_cast<CVARNViewerView*>(m_wndSplitter.GetPane(0, 0)) : nullptr;
  // Film mode still claims the request here, so the caller does not page through images instead.
  if (!topLeft || !topLeft->m_hWnd) return true;
  const int first = topLeft->GetCurrentSerieIndex();
  const int panes = std::max(1, m_wndSplitter.GetRowCount() * m_wndSplitter.GetColumnCount());
  // Direction 0 moves one film, any other a whole grid. With 4 panes and 10 series, index 5 goes
  // forward to 9 or back to 1. From 9 there is no forward move, as 13 is past the end, while going
  // back from 1 stops at 0.
  const int step = direction == 0 ? 1 : panes;
  int shown = -1;
  if (direction < 0)
    shown = std::max(first - panes, 0);
  else if (first + step < topLeft->GetSerieCount())
    shown = first + step;
  // lParam 1: wParam is the film (series) the view shows first, the panes after it follow.
  if (shown >= 0 && shown != first) topLeft->PostMessage(UM_SHOW_POSITION, static_cast<WPARAM>(shown), 1);
  return true;
}

void FrameNavigation::Page(int direction) {
  // True means film mode, even when no film was left to move to.
  if (PageByFilm(direction)) return;
  CVARNViewerView* view = ActiveView();
  if (!view) return;
  if (direction < 0)
    view->OnPreviousPage();
  else
    view->OnNextPage();
}

void FrameNavigation::FirstImage() {
  CVARNViewerView* view = ActiveView();
  if (!view) return;
  view->PostMessage(UM_SHOW_IMAGE, 0, 0);
  // The slider and counter are set at once, ahead of the posted move. The slider counts from 1,
  // the posted image index from 0.
  if (ZRMFC_VarnToolBarSection* bar = ShownToolBar()) {
    bar->o_SetValueSlider(ID_IMAGE_SLIDER, 1);
    char text[64];
    std::snprintf(text, sizeof text, "1 / %d", m_frame.m_nImageCount);
    std::wstring wide;
    for (const char* p = text; *p; ++p) wide += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    bar->o_SetStaticText(ID_IMAGE_COUNTER_TEXT, wide);
  }
}

void FrameNavigation::LastImage() {
  CVARNViewerView* view = ActiveView();
  if (!view) return;
  CVARNSerie* serie = view->GetCurrentSerie();
  const int last = serie ? serie->GetImageCount() - 1 : -1;
  view->PostMessage(UM_SHOW_IMAGE, static_cast<WPARAM>(last), 0);
  view->UpdateImageCounter();
}

// Direction 0 stops the linked cines; otherwise a running linked cine stops and the
// active view's runs the given way. 1 when something changed.
LRESULT FrameNavigation::Cine(int direction) {
  CVARNViewerView* view = ActiveView();
  CVARNViewerDoc* doc = Document();
  if (!view || !doc) return 0;
  if (direction == 0) return doc->StopLinkedCines(view) ? 1 : 0;
  bool changed = false;
  // Linked cines stop before the new direction is set, so the old run does not carry on in the
  // other views.
  if (doc->GetLinkedCineDirection(view) != 0) changed = doc->StopLinkedCines(view);
  if (view->SetCine(direction > 0 ? 1 : -1) != 0) changed = true;
  return changed ? 1 : 0;
}

LRESULT FrameNavigation::CineRate(int rate) {
  CVARNViewerView* view = ActiveView();
  if (!view) return 0;
  view->SetCineFrameRate(rate);
  view->UpdateAllCases();
  return 1;
}

void FrameNavigation::CineRateStep(int step) {
  // The step is added to the view's present rate: 10 with a step of -2 posts 8.
  if (CVARNViewerView* view = ActiveView())
    m_frame.PostMessage(UM_CINE_RATE, static_cast<WPARAM>(view->GetCineFrameRate() + step), 0);
}

void FrameNavigation::CineLoop() {
  if (CVARNViewerView* view = ActiveView()) view->Cine().SetLoop(!view->Cine().GetLoop());
}

void FrameNavigation::LoopSequences() {
  CVARNViewerView* view = ActiveView();
  CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr;
  if (!serie) return;
  serie->SetLoopSequences(!serie->GetLoopSequences());
  // Turning the loop on also starts the cine forwards; turning it off leaves the cine as it is.
  if (serie->GetLoopSequences()) view->SetCine(1);
}

void FrameNavigation::UpdateLoopSequences(CCmdUI* pCmdUI) {
  // Enabled for a current series with images; locked while it loops its sequences.
  CVARNSerie* serie = ActiveSerie();
  const bool enabled = serie && serie->GetImageCount() >= 1;
  UpdateControl(pCmdUI, enabled, enabled && serie->GetLoopSequences());
}
