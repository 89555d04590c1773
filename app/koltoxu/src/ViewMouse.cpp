// The main view's mouse input: the one mouse entry that hit-tests the cells, lets the
// application translate each event into an interaction and hands the drag that follows to
// MouseDrags (the graphic-element tools to ElementTools), the wheel, the refresh after a
// display change and the previous and next image.
#include <koltoxu/CinePlayer.h>
#include <koltoxu/VARNViewerView.h>

#include "ElementTools.h"
#include "MouseDrags.h"

#include <koltoxu/MainFrm.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/ViewInput.h>
#include <koltoxu/ViewerMessages.h>

#include <viewer/CGWnd.h>
#include <viewer/CParametresImage.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>

#include <imagebank/CVARNImage.h>
#include <mfcui/CCmdTarget.h>
#include <rastercore/TI_ScreenTransforms.h>
#include <settings/LayoutPresets.h>
#include <shapekit/GE_Base.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_Properties.h>
#include <widgetkit/ZRMFC_MenuXP.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
constexpr UINT_PTR kWheelTimer = 1;

CMainFrame* MainFrame() {
  CVARNViewerApp* app = GetViewerApp();
  return app ? app->GetMainFrame() : nullptr;
}

CInteractionState* Interaction() {
  CVARNViewerApp* app = GetViewerApp();
  return app ? &app->GetInteraction() : nullptr;
}

bool IsButtonDown(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

bool IsButtonUp(UINT message) {
  return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP;
}
}  // namespace

// ---------------------------------------------------------------- message handlers

void CVARNViewerView::OnLButtonDown(UINT nFlags, CPoint point) {
  HandleMouseEvent(WM_LBUTTONDOWN, nFlags, 0, point);
  if (MainFrame() && MainFrame()->m_hWnd) NotifyFrameSerieChanged();
  UpdateFrameImageSlider();
}

void CVARNViewerView::OnLButtonUp(UINT nFlags, CPoint point) { HandleMouseEvent(WM_LBUTTONUP, nFlags, 0, point); }
void CVARNViewerView::OnRButtonDown(UINT nFlags, CPoint point) { HandleMouseEvent(WM_RBUTTONDOWN, nFlags, 0, point); }

// A right or middle release first ends what the press started, then opens the context
// menu the release asks for (none after a drag) at the cursor.
void CVARNViewerView::OnRButtonUp(UINT nFlags, CPoint point) { ReleaseAndOpenMenu(WM_RBUTTONUP, nFlags, point); }

void CVARNViewerView::OnMButtonDown(UINT nFlags, CPoint point) {
  if (IsContextMenuOpen() && m_hWnd) {
    // An open menu takes the click first: it closes, and a click outside the view goes
    // on to the window under it.
    POINT screen = point;
    ::ClientToScreen(m_hWnd, &screen);
    if (ZRMFC_MenuXP::ManageMButtonDown(screen, this)) return;
  }
  HandleMouseEvent(WM_MBUTTONDOWN, nFlags, 0, point);
}

void CVARNViewerView::OnMButtonUp(UINT nFlags, CPoint point) { ReleaseAndOpenMenu(WM_MBUTTONUP, nFlags, point); }

void CVARNViewerView::ReleaseAndOpenMenu(UINT message, UINT flags, POINT point) {
  CInteractionState* state = Interaction();
  const int kindBefore = state ? state->workingMode() : 0;
  HandleMouseEvent(message, flags, 0, point);
  POINT screen = point;
  if (m_hWnd) ::ClientToScreen(m_hWnd, &screen);
  OnContextMenuButtonUp(message, kindBefore, flags, screen);
}
void CVARNViewerView::OnMouseMove(UINT nFlags, CPoint point) { HandleMouseEvent(WM_MOUSEMOVE, nFlags, 0, point); }
void CVARNViewerView::OnLButtonDblClk(UINT nFlags, CPoint point) {
  HandleMouseEvent(WM_LBUTTONDBLCLK, nFlags, 0, point);
}

void CVARNViewerView::OnMouseEvent(UINT message, UINT flags, UINT key, POINT point) {
  Record(message == WM_KEYDOWN ? "OnMouseEvent:down" : message == WM_KEYUP ? "OnMouseEvent:up" : "OnMouseEvent",
         static_cast<long long>(key) | (static_cast<long long>(flags) << 16));
  HandleMouseEvent(message, flags, key, point);
}

BOOL CVARNViewerView::OnMouseWheel(UINT nFlags, short zDelta, CPoint point) {
  if (IsMammoLayout()) return TRUE;
  m_bWheelActive = 1;
  if (m_hWnd) SetTimer(kWheelTimer, 300, nullptr);
  // The main frame hands the wheel to the view under the cursor.
  CMainFrame* frame = MainFrame();
  if (!frame || !frame->ForwardMouseWheel(nFlags, zDelta, point.x, point.y)) OnMouseWheelScroll(nFlags, zDelta, point);
  return TRUE;
}

// ---------------------------------------------------------------- the mouse entry

bool CVARNViewerView::IsPanMoved() const { return m_drags->IsPanMoved(); }

bool CVARNViewerView::HandleMouseEvent(UINT message, UINT flags, UINT key, POINT point) {
  CInteractionState* state = Interaction();
  if (!state) return false;
  const int k0 = state->workingMode();
  bool onImage = true, onCineBar = false, allowed = true;
  int forced = 0;
  const bool ctrl = (flags & MK_CONTROL) != 0;

  if (k0 == 0) {
    const int index = GetCaseAtPoint(point);
    CUneImage* cell = GetCase(index);
    CViewerImage* image = cell ? cell->GetImage(true) : nullptr;
    CGWnd* wnd = cell ? cell->GetWnd() : nullptr;
    POINT output{0, 0};
    onImage = false;
    if (image && wnd && wnd->m_hWnd) {
      POINT client = point;
      ::MapWindowPoints(m_hWnd, wnd->m_hWnd, &client, 1);
      CPoint pixel;
      onImage = wnd->ClientToImage(CPoint(client), pixel);
      const CRect r = wnd->GetImageRect();
      output = POINT{client.x - r.left, client.y - r.top};
      if (onImage) onCineBar = cell->IsInCineBar(image, output.x, output.y);
    }
    // A double click on an image sends its cell to the film composer while the composer
    // shows (and nothing is under way).
    if (message == WM_LBUTTONDBLCLK && onImage && !onCineBar) {
      auto* app = static_cast<CVARNViewerApp*>(AfxGetApp());
      if (app && app->IsFilmComposerVisible()) SendCaseToFilmComposer(index, false);
    }
    if (IsButtonDown(message) && !SelectCaseAt(point)) return false;
    if (message == WM_LBUTTONDOWN && onImage && onCineBar) cell->OnCineBarClick(image, output.x, output.y);
    if (message == WM_RBUTTONUP && image) {
      // The element under the point becomes the active one for the context menu.
      const POINT p = m_drags->ViewToCell(point);
      if (CImagePresentation* presentation = image->GetPresentation().get()) {
        if (auto m = presentation->GetMeasureManager()) m->SetActiveElement(p);
        if (auto a = presentation->GetAnnotationManager()) a->SetActiveElement(p);
      }
    }
    const int click = state->effectiveMode();
    if ((click == 3 || click == 9) && wnd) allowed = !wnd->IsCineRunning();
    // A 3D reference point under the mouse is dragged in its own mode when the mode in
    // force draws nothing, or with Ctrl.
    if ((!state->IsInteractionModeSelectable() || ctrl) && image && wnd && onImage &&
        m_tools->Is3DPointUnder(image, wnd, output))
      forced = 29;
  }

  CViewerImage* active = GetActiveImage(true);
  const bool busy = MouseDrags::IsAnyElementBusy(active);
  state->TranslateMouseToInteraction(message, flags, key, allowed && onImage && !onCineBar, busy, forced);
  const int kind = state->workingMode();
  if (k0 == 0 && kind != 0 && m_hWnd) SetCapture();
  if (kind == 0 && m_hWnd && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  SetViewCursor(onImage && !onCineBar);

  if (message == WM_MOUSEMOVE) {
    m_drags->Move(flags, point);
  } else if (message == WM_LBUTTONDOWN) {
    m_drags->ClearPanMoved();
    if (onImage && !onCineBar && (kind == 0 || state->IsNotDragMode())) m_drags->Begin(point);
  } else if (message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) {
    m_drags->ClearPanMoved();
    if (onImage && !onCineBar && kind == 0 && state->IsDragMode()) m_drags->Begin(point);
  } else if (IsButtonUp(message) || (message == WM_KEYDOWN && key == VK_ESCAPE)) {
    if (kind == 0 || busy) m_drags->ButtonUp(point, k0);
  }

  const bool busyNow = MouseDrags::IsAnyElementBusy(GetActiveImage(true));
  if (busyNow != busy) state->TranslateMouseToInteraction(message, flags, key, onImage && !onCineBar, busyNow, 0);
  return true;
}

bool CVARNViewerView::SelectCaseAt(POINT point) {
  CVARNViewerDoc* doc = GetDocument();
  if (!doc) return false;
  const int index = GetCaseAtPoint(point);
  if (index >= 0 && m_nColumns > 0) SetActiveCase(index / m_nColumns, index % m_nColumns);
  CVARNSerie* serie = GetCurrentSerie();
  if (!serie) return false;
  // The series clicked is the study's selected one; a click ends the consecutive play of
  // its sequences.
  if (CVARNExamen* study = GetCurrentExamen(); study && m_nCurrentSerie >= 0) study->SetSelectedSeries(m_nCurrentSerie);
  serie->SetLoopSequences(false);
  return true;
}

// ---------------------------------------------------------------- refreshes

void CVARNViewerView::RefreshActiveAfterChange(bool geometry) {
  CUneImage* active = GetActiveCase();
  if (!active) return;
  CViewerImage* image = active->GetImage(true);
  active->SetRefillPending(true);
  active->UpdateWindow(true);
  // Other cells that show images of the same display state follow when they can.
  CParametresImage* state = image ? image->GetDisplayState() : nullptr;
  for (int i = 0; i < GetCaseCount(); ++i) {
    CUneImage* cell = GetCase(i);
    if (!cell || cell == active) continue;
    CViewerImage* other = cell->GetImage(true);
    if (!other || (other->GetDisplayState() != state && !geometry)) continue;
    if (other->GetDisplayState() != state) continue;
    UpdateCase(i, other, false);
  }
}

// ---------------------------------------------------------------- the wheel and timers

void CVARNViewerView::OnMouseWheelScroll(UINT flags, short delta, POINT) {
  if (flags & (MK_LBUTTON | MK_RBUTTON)) return;
  if (flags & MK_CONTROL) {
    m_drags->ScaleElementTexts(delta / 120, (flags & MK_SHIFT) != 0 || ::GetKeyState(VK_SHIFT) < 0);
    return;
  }
  if (IsCurrentSerieHP()) return;
  if (delta < 1)
    OnNextImage(false);
  else
    OnPreviousImage(false);
}

// ---------------------------------------------------------------- previous and next image

void CVARNViewerView::OnPreviousImage(bool repeat) {
  Record("OnPreviousImage", repeat ? 1 : 0);
  const size_t recorded = m_operations.size();
  CVARNSerie* serie = GetCurrentSerie();
  CViewerImage* image = GetActiveImage(true);
  if (serie && image && image->GetImageObject()) {
    if (image->GetFrameCount() > 1) {
      CGWnd* wnd = GetActiveWnd();
      if (wnd) {
        if (repeat) {
          SetCine(-1);
        } else if (wnd->IsCineRunning()) {
          StopCineNow();
        } else {
          image->PreviousFrame(false, true);
          RenderCase(image, true);
          UpdateAviExportDialog();
        }
      }
    } else if (!serie->HasMultiFrameImage()) {
      if (repeat)
        SetCine(-1);
      else if (GetCineDirection() != 0)
        StopCineNow();
      else
        ScrollBackOneImage();
    }
  }
  ResetModeOnImageChange();
  m_operations.resize(recorded);
}

void CVARNViewerView::OnNextImage(bool repeat) {
  Record("OnNextImage", repeat ? 1 : 0);
  const size_t recorded = m_operations.size();
  CVARNSerie* serie = GetCurrentSerie();
  CViewerImage* image = GetActiveImage(true);
  if (serie && image && image->GetImageObject()) {
    if (image->GetFrameCount() > 1) {
      CGWnd* wnd = GetActiveWnd();
      if (wnd) {
        if (repeat) {
          SetCine(1);
        } else if (wnd->IsCineRunning()) {
          StopCineNow();
        } else {
          image->NextFrame(false, true);
          RenderCase(image, true);
          UpdateAviExportDialog();
        }
      }
    } else if (!serie->HasMultiFrameImage()) {
      if (repeat)
        SetCine(1);
      else if (GetCineDirection() != 0)
        StopCineNow();
      else
        ScrollForwardOneImage();
    }
  }
  ResetModeOnImageChange();
  m_operations.resize(recorded);
}

void CVARNViewerView::OnUpdatePreviousNextImage(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_cine->IsPossible() && !IsCurrentSerieHP());
}
