// The main view's mouse input and cine: the one mouse entry that hit-tests the cells and
// lets the application translate each event into an interaction, the drags that follow
// (windowing, pan, zoom, scroll through the series), the wheel, and the cine of a
// single-frame series in one cell (or of the active multi-frame image in its window).
#include <koltoxu/VARNViewerView.h>

#include "CardiacTools.h"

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

POINT CVARNViewerView::ViewToCellClient(POINT point) const {
  CGWnd* wnd = GetActiveWnd();
  if (!wnd || !wnd->m_hWnd || !m_hWnd) return point;
  POINT p = point;
  ::MapWindowPoints(m_hWnd, wnd->m_hWnd, &p, 1);
  return p;
}

POINT CVARNViewerView::ViewToCell(POINT point) const {
  CGWnd* wnd = GetActiveWnd();
  if (!wnd || !wnd->m_hWnd || !m_hWnd) return point;
  POINT p = point;
  ::MapWindowPoints(m_hWnd, wnd->m_hWnd, &p, 1);
  const CRect image = wnd->GetImageRect();
  return POINT{p.x - image.left, p.y - image.top};
}

bool CVARNViewerView::IsAnyElementBusy(CViewerImage* image) const {
  if (!image) return false;
  GE_ManagerArray managers = image->GetAllGEManagers();
  for (unsigned i = 0; i < managers.Size(); ++i)
    if (std::shared_ptr<GE_Manager> m = managers[i]; m && m->IsLButtonPushed()) return true;
  return false;
}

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
      const POINT p = ViewToCell(point);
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
        Is3DPointUnder(image, wnd, output))
      forced = 29;
  }

  CViewerImage* active = GetActiveImage(true);
  const bool busy = IsAnyElementBusy(active);
  state->TranslateMouseToInteraction(message, flags, key, allowed && onImage && !onCineBar, busy, forced);
  const int kind = state->workingMode();
  if (k0 == 0 && kind != 0 && m_hWnd) SetCapture();
  if (kind == 0 && m_hWnd && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  SetViewCursor(onImage && !onCineBar);

  if (message == WM_MOUSEMOVE) {
    OnMouseMoveDispatch(flags, point);
  } else if (message == WM_LBUTTONDOWN) {
    m_bPanMoved = 0;
    if (onImage && !onCineBar && (kind == 0 || state->IsNotDragMode())) BeginDrag(point);
  } else if (message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) {
    m_bPanMoved = 0;
    if (onImage && !onCineBar && kind == 0 && state->IsDragMode()) BeginDrag(point);
  } else if (IsButtonUp(message) || (message == WM_KEYDOWN && key == VK_ESCAPE)) {
    if (kind == 0 || busy) OnButtonUpDispatch(point, k0);
  }

  const bool busyNow = IsAnyElementBusy(GetActiveImage(true));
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

void CVARNViewerView::BeginDrag(POINT point) {
  CViewerImage* image = nullptr;
  CUneImage* cell = nullptr;
  if (GetActiveImageAndCase(&image, &cell) < 0 || !image || !cell) return;
  CParametresImage* state = image->GetDisplayState();
  if (!state) return;
  const POINT c = ViewToCell(point);
  m_nDragStartX = m_nWindowingLastX = m_nZoomLastX = c.x;
  m_nDragStartY = m_nWindowingLastY = m_nZoomLastY = c.y;
  m_ptDragStartScreen = point;
  if (m_hWnd) ::ClientToScreen(m_hWnd, &m_ptDragStartScreen);
  m_dZoomAtDragStart = state->GetZoomFactor();
  m_fPanXAtDragStart = state->GetPanX();
  m_fPanYAtDragStart = state->GetPanY();

  CInteractionState* interaction = Interaction();
  const int click = interaction ? interaction->effectiveMode() : 0;
  const int kind = interaction ? interaction->workingMode() : 0;
  switch (click) {
    case 2:
      StartWindowing(c);
      break;
    case 3:
    case 9:
      if ((kind == 3 || kind == 9) && cell->GetWnd()) {
        const int columns = ViewerDisplayState().columns, rows = ViewerDisplayState().rows;
        const POINT client = ViewToCellClient(point);
        cell->GetWnd()->ShowMagnifier(client.x, client.y, m_nColumns * columns, m_nRows * rows);
      }
      break;
    case 4:
    case 6:
      StartPanOrZoom();
      break;
    case 7:
      ZoomOnRectangle(c);
      // The tracker took the release: the drag ends here.
      HandleMouseEvent(WM_LBUTTONUP, 0, 0, point);
      break;
    case 8:
      if (m_hWnd) SetCapture();
      break;
    case 29:
      Start3DPointDrag(c);
      break;
    case 40:
    case 41:
    case 42:
    case 43:
      StartShutterTool(c, click);
      break;
    default:
      if (CardiacTools::IsToolMode(click))
        m_cardiac->ToolDown(c);
      else if ((click == 5 || (click >= 11 && click <= 23) || (click >= 25 && click <= 28) || click == 38 ||
                click == 39 || (click >= 44 && click <= 50)))
        StartElementTool(c, click);
      break;
  }
}

// ---------------------------------------------------------------- moves and releases

void CVARNViewerView::OnMouseMoveDispatch(UINT flags, POINT point) {
  CVARNSerie* serie = GetCurrentSerie();
  CViewerImage* image = nullptr;
  CUneImage* cell = nullptr;
  if (!serie || GetActiveImageAndCase(&image, &cell) < 0 || !image || !cell) return;
  CParametresImage* state = image->GetDisplayState();
  CInteractionState* interaction = Interaction();
  if (!state || !state->AllowsWorkingMode() || !interaction) return;
  const POINT c = ViewToCell(point);
  const int kind = interaction->workingMode();
  bool windowing = false, geometry = false;
  switch (kind) {
    case 2:
      state->SelectVOIWindow(-1);
      windowing = WindowingStep(c, flags);
      RefreshToolBarNow();  // the window texts and sliders follow the drag
      break;
    case 3:
    case 9:
      if (cell->GetWnd()) {
        const POINT client = ViewToCellClient(point);
        cell->GetWnd()->MoveMagnifier(client.x, client.y);
      }
      break;
    case 4:
      geometry = PanStep(c);
      break;
    case 6:
      geometry = ZoomStep(c);
      break;
    case 8:
      if (!IsCurrentSerieHP()) ScrollDragStep(c);
      break;
    default: {
      // The cardiac tools take their own moves; otherwise (no drag under way, or a
      // graphic-element tool) the elements follow the mouse.
      if (m_cardiac->MouseMove(c, kind)) break;
      const int click = interaction->effectiveMode();
      const bool ctrl = (flags & MK_CONTROL) != 0;
      if (click == 29) {
        // The shared 3D point moves: every cell shows its new trace.
        if (Move3DPoint(c)) UpdateAllCases();
      } else if (click >= 40 && click <= 43) {
        MoveShutter(c, ctrl);
      } else if (MoveOverGraphicElements(c, ctrl)) {
        cell->Refresh(false, false);
      }
      break;
    }
  }
  if (kind == 2 || kind == 4 || kind == 6 || kind == 8) MoveOverGraphicElements(c, (flags & MK_CONTROL) != 0);
  if (kind == 8) StartDownloadFromPage(false, false);
  if (windowing || geometry) RefreshActiveAfterChange(geometry);
}

void CVARNViewerView::OnButtonUpDispatch(POINT point, int kind) {
  CViewerImage* image = nullptr;
  CUneImage* cell = nullptr;
  const bool hasActive = GetActiveImageAndCase(&image, &cell) >= 0 && image && cell;
  if (!hasActive && kind != 8) {
    FinishDrag();
    return;
  }
  const POINT c = ViewToCell(point);
  if (hasActive) {
    POINT screen = point;
    if (m_hWnd) ::ClientToScreen(m_hWnd, &screen);
    ButtonUpOnElements(c, kind, screen);
  }
  switch (kind) {
    case 3:
    case 9:
      if (cell->GetWnd()) {
        const int columns = ViewerDisplayState().columns, rows = ViewerDisplayState().rows;
        cell->GetWnd()->HideMagnifier(m_nColumns * columns, m_nRows * rows);
      }
      FinishDrag();
      cell->UpdateWindow(true);
      break;
    case 6:
      ::SetCursorPos(m_ptDragStartScreen.x, m_ptDragStartScreen.y);
      FinishDrag();
      break;
    case 8:
      if (!IsCurrentSerieHP()) AlignPageOnActiveImage();
      FinishDrag();
      if (IsCurrentSerieHP() && cell) cell->UpdateWindow(true);
      break;
    default:
      if (CardiacTools::IsToolMode(kind)) m_cardiac->ToolUp(c, kind);
      FinishDrag();
      break;
  }
}

void CVARNViewerView::FinishDrag() {
  if (m_hWnd && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  SetViewCursor(true);
}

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

// ---------------------------------------------------------------- the scroll drag

bool CVARNViewerView::ScrollDragStep(POINT c) {
  CInteractionState* interaction = Interaction();
  const int sensitivity = interaction ? interaction->mouseSensitivity() : 2;
  int dx = c.x - m_nZoomLastX, dy = c.y - m_nZoomLastY;
  if (std::abs(dx) < sensitivity && std::abs(dy) < sensitivity) return false;
  m_nZoomLastX = c.x;
  m_nZoomLastY = c.y;
  if (dy == 0 || std::abs(dy) < std::abs(dx)) return false;
  CViewerImage* image = GetActiveImage(true);
  if (image && image->GetFrameCount() > 1) {
    const bool moved = dy > 0 ? image->NextFrame(false, true) : image->PreviousFrame(false, true);
    if (moved) RenderCase(image, true);
    return moved;
  }
  CVARNViewerApp* app = GetViewerApp();
  const bool remote = app && app->GetRegistryOptions().virtualisationMode;
  const std::vector<int> jumps = koltoxu::ScrollDragJumps(dy, remote);
  for (int n : jumps) ScrollActiveCase(n);
  return !jumps.empty();
}

void CVARNViewerView::ScrollActiveCase(int n) {
  CVARNSerie* serie = GetCurrentSerie();
  CUneImage* cell = GetActiveCase();
  if (!serie || !cell || !HasCells()) return;
  const int index = GetActiveCaseIndex();
  const int p = m_pParametresCase[index].m_nImageIndex;
  const int q = koltoxu::ScrolledPosition(std::max(p, 0), n, serie->GetImageCountExpected(), GetCineLoop());
  if (q == p) return;
  m_pParametresCase[index].m_nImageIndex = q;
  cell->SetRefillPending(true);
  cell->UpdateWindow(true);
  OnActiveImageChanged();
  ResetModeOnImageChange();
}

// ---------------------------------------------------------------- the wheel and timers

void CVARNViewerView::OnMouseWheelScroll(UINT flags, short delta, POINT) {
  if (flags & (MK_LBUTTON | MK_RBUTTON)) return;
  if (flags & MK_CONTROL) {
    ScaleElementTexts(delta / 120, (flags & MK_SHIFT) != 0 || ::GetKeyState(VK_SHIFT) < 0);
    return;
  }
  if (IsCurrentSerieHP()) return;
  if (delta < 1)
    OnNextImage(false);
  else
    OnPreviousImage(false);
}

// The text of the graphic elements follows the zoom by a coefficient of the modality:
// Ctrl + wheel scales it by 1.1 a notch within [1, 10], on the active image or, with
// Shift, on every loaded image of the series.
void CVARNViewerView::ScaleElementTexts(int notches, bool wholeSeries) {
  if (!GE_Base::GetWysiwygOption()) return;
  CVARNSerie* serie = GetCurrentSerie();
  CViewerImage* image = GetActiveImage(true);
  CImagePresentation* presentation = image ? image->GetPresentation().get() : nullptr;
  auto annotations = presentation ? presentation->GetAnnotationManager() : nullptr;
  GE_Properties* properties =
      annotations && annotations->GetContainer() ? annotations->GetContainer()->GetProperties() : nullptr;
  if (!serie || !properties) return;
  const float factor = static_cast<float>(koltoxu::WheelTextCoefficient(notches, properties->GetFollowingZoomExtraCoeff()));
  DbSetZoomFollowingCoefficient(static_cast<nsModality::E_MODALITIES>(serie->GetModality()), factor);
  const auto apply = [factor](CViewerImage* target) {
    GE_ManagerArray managers = target->GetAllGEManagers();
    for (unsigned i = 0; i < managers.Size(); ++i)
      if (std::shared_ptr<GE_Manager> m = managers[i]; m && m->GetContainer() && m->GetContainer()->GetProperties())
        m->GetContainer()->GetProperties()->SetFollowingZoomExtraCoeff(factor);
  };
  if (!wholeSeries) {
    apply(image);
    if (CUneImage* cell = GetActiveCase()) cell->UpdateWindow(true);
    return;
  }
  for (int i = 0; i < serie->GetImageCountExpected(); ++i)
    if (CViewerImage* other = serie->GetImage(i); other && other->IsAvailable()) apply(other);
  UpdateAllCases();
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
  pCmdUI->Enable(IsCinePossible() && !IsCurrentSerieHP());
}
