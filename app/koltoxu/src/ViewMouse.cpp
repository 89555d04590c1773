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
constexpr UINT kCineTick = WM_USER + 221;  // 1245, posted by the cine timer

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
  const int q = koltoxu::ScrolledPosition(std::max(p, 0), n, serie->GetImageCountExpected(), m_bCineLoop != 0);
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
      else if (m_nCineDirection != 0)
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
      else if (m_nCineDirection != 0)
        StopCineNow();
      else
        ScrollForwardOneImage();
    }
  }
  ResetModeOnImageChange();
  m_operations.resize(recorded);
}

// ---------------------------------------------------------------- cine

int CVARNViewerView::GetActiveFrameCount() const {
  CViewerImage* image = GetActiveImage(true);
  return image ? image->GetFrameCount() : 0;
}

bool CVARNViewerView::IsCinePossible() const {
  CVARNSerie* serie = GetCurrentSerie();
  CViewerImage* image = GetActiveImage(true);
  if (!serie || !image) return false;
  return image->GetFrameCount() > 1 || (serie->GetImageCountExpected() > 1 && serie->GetMultiFrameCount() == 0);
}

int CVARNViewerView::GetCineState() const {
  if (!IsCinePossible()) return 0;
  if (CGWnd* wnd = GetActiveWnd(); wnd && wnd->IsCineRunning()) return wnd->GetCineDirection();
  if (m_nCineDirection != 0) return m_nCineDirection;
  CVARNViewerDoc* doc = GetDocument();
  return doc ? doc->GetLinkedCineDirection(const_cast<CVARNViewerView*>(this)) : 0;
}

int CVARNViewerView::SetCine(int direction, bool option) {
  bool result = false;
  if (direction == 0)
    result = StopCineNow();
  else if (direction == 1 || direction == -1)
    result = StartCine(direction, option);
  if (direction == 0 || result) m_bCineRequested = 0;
  return result ? 1 : 0;
}

bool CVARNViewerView::StartCine(int direction, bool option) {
  CVARNSerie* serie = GetCurrentSerie();
  if (!serie || !HasCells()) return false;
  const int cell = GetActiveCaseIndex();
  if (serie->HasMultiFrameImage()) {
    CViewerImage* image = GetCaseImage(cell);
    CGWnd* wnd = GetActiveWnd();
    if (image && image->GetFrameCount() > 1 && wnd) return wnd->SetCine(direction, option);
    return false;
  }
  m_nCineCase = cell;
  const int interval = m_nCineInterval > 0 ? m_nCineInterval : 83;
  if (m_hWnd && m_CineTimer.SetTimerCallback(m_hWnd, kCineTick, 0, static_cast<unsigned>(interval), nullptr)) {
    m_nCineDirection = direction;
    return true;
  }
  m_nCineDirection = 0;
  return false;
}

LRESULT CVARNViewerView::OnCineTick(WPARAM, LPARAM) {
  // A display that cannot keep up drops images rather than queueing ticks.
  MSG waiting;
  if (::PeekMessageA(&waiting, nullptr, 0, 0, PM_NOREMOVE)) {
    ++m_nCineTicksDropped;
    return 0;
  }
  CVARNSerie* serie = GetCurrentSerie();
  const int m = m_nCineCase;
  if (!serie || m < 0 || m >= GetCaseCount() || m_nCineDirection == 0) return 0;
  CUneImage* cell = GetCase(m);
  const int n = serie->GetImageCountExpected();
  int p = m_pParametresCase[m].m_nImageIndex;
  if (!cell || n <= 0 || p < 0) return 0;
  CViewerImage* shown = ImageAtPosition(serie, p);
  if (!shown || !shown->IsLoaded() || shown->IsReloading()) return 0;
  ++m_nCineTicks;
  p = koltoxu::NextCinePosition(p, n, m_nCineDirection, m_bCineLoop != 0);
  m_pParametresCase[m].m_nImageIndex = p;
  cell->SetRefillPending(true);
  cell->UpdateWindow(true);
  RefreshFrameCounters();
  UpdateAviExportDialog();
  return 0;
}

bool CVARNViewerView::StopCineNow() {
  if (m_nCineDirection != 0 || m_CineTimer.GetID() != 0) {
    if (m_nCineCase >= 0) LayOutPageAround(m_nCineCase);
    m_nCineCase = -1;
    m_nCineDirection = 0;
    m_CineTimer.DestroyTimer();
    return true;
  }
  CViewerImage* image = GetActiveImage(true);
  if (!image) return false;
  image->UpdateCineBar(false);
  CGWnd* wnd = GetActiveWnd();
  if (image->GetFrameCount() > 1 && wnd) {
    wnd->StopCine();
    RenderCase(image, true);
  }
  return true;
}

void CVARNViewerView::LayOutPageAround(int m) {
  CVARNSerie* serie = GetCurrentSerie();
  if (!serie || !HasCells() || m < 0 || m >= m_nCaseCount) return;
  const std::vector<int> page = koltoxu::PageAroundCineImage(m, m_pParametresCase[m].m_nImageIndex, m_nCaseCount,
                                                             serie->GetImageCountExpected());
  if (page.empty()) return;
  for (int k = 0; k < m_nCaseCount; ++k) {
    m_pParametresCase[k].m_nImageIndex = page[static_cast<size_t>(k)];
    if (page[static_cast<size_t>(k)] >= 0) m_pParametresCase[k].m_pUneImage->SetRefillPending(true);
  }
  if (page[0] >= 0) serie->SetFirstImage(page[0]);
  UpdateAllCases();
  if (m_hWnd) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

void CVARNViewerView::StopCine() {
  CVARNSerie* serie = GetCurrentSerie();
  if (!serie) return;
  if (m_nCineDirection != 0) {
    SetCine(0);
    return;
  }
  if (!serie->HasMultiFrameImage()) return;
  for (int i = 0; i < GetCaseCount(); ++i) {
    CUneImage* cell = GetCase(i);
    if (!cell || !cell->GetWnd()) continue;
    if (CViewerImage* image = cell->GetImage(false)) image->UpdateCineBar(false);
    cell->GetWnd()->StopCine();
  }
}

void CVARNViewerView::SetCineFrameRate(int fps) {
  if (fps <= 0) fps = 1;
  const int interval = std::max(1, 1000 / fps);
  CViewerImage* image = GetActiveImage(true);
  if (image && image->GetFrameCount() > 1) {
    if (CParametresImage* state = image->GetDisplayState()) state->SetCineFrameDelay(interval);
  } else {
    m_nCineInterval = interval;
  }
  m_cineRate = 1000 / interval;
  ApplyCineInterval();
}

void CVARNViewerView::ApplyCineInterval() {
  CVARNSerie* serie = GetCurrentSerie();
  if (!serie || !serie->HasMultiFrameImage()) {
    if (m_CineTimer.GetID() != 0) m_CineTimer.UpdateDelay(static_cast<unsigned>(m_nCineInterval));
    return;
  }
  CViewerImage* image = GetActiveImage(true);
  CGWnd* wnd = GetActiveWnd();
  CParametresImage* state = image ? image->GetDisplayState() : nullptr;
  if (wnd && state && state->GetCineFrameDelay() > 0) wnd->SetCineDelay(state->GetCineFrameDelay());
}

void CVARNViewerView::OnCineLoopCommand() { m_bCineLoop = m_bCineLoop ? 0 : 1; }

void CVARNViewerView::OnCineSpeedResetCommand() {
  CViewerImage* image = GetActiveImage(true);
  if (image && image->GetFrameCount() > 1) {
    CVARNImage* object = image->GetImageObject();
    CParametresImage* state = image->GetDisplayState();
    const double frameTime = object ? object->GetFrameTime() : 0.0;
    if (state) state->SetCineFrameDelay(frameTime > 0 ? static_cast<int>(frameTime) : CParametresImage::kDefaultCineFrameDelay);
  }
  m_nCineInterval = 83;
  m_cineRate = 1000 / 83;
  if (CUneImage* active = GetActiveCase()) active->UpdateWindow(true);
  ApplyCineInterval();
}

void CVARNViewerView::OnUpdateCinePlay(CCmdUI* pCmdUI) {
  const bool possible = IsCinePossible() && GetActiveWnd();
  pCmdUI->Enable(possible);
  const int state = GetCineState();
  pCmdUI->SetCheck(pCmdUI->m_nID == 1239 ? state == -1 : state == 1);
}

void CVARNViewerView::OnUpdateCineStop(CCmdUI* pCmdUI) { pCmdUI->Enable(GetCineState() != 0); }

void CVARNViewerView::OnUpdateCineLoop(CCmdUI* pCmdUI) {
  pCmdUI->Enable(IsCinePossible() && GetActiveFrameCount() == 1);
  pCmdUI->SetCheck(m_bCineLoop != 0);
}

void CVARNViewerView::OnUpdateCineSpeedReset(CCmdUI* pCmdUI) { pCmdUI->Enable(IsCinePossible()); }

void CVARNViewerView::OnUpdatePreviousNextImage(CCmdUI* pCmdUI) {
  pCmdUI->Enable(IsCinePossible() && !IsCurrentSerieHP());
}
