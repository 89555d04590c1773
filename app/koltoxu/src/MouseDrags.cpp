// The drags of the main view's working modes (MouseDrags.h).
#include "MouseDrags.h"

#include "CardiacTools.h"
#include "ElementTools.h"

#include <koltoxu/CinePlayer.h>
#include <koltoxu/VARNViewerView.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/ViewInput.h>

#include <viewer/CGWnd.h>
#include <viewer/CParametresImage.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <koltoxu/MainFrm.h>
#include <koltoxu/SmallDialogs.h>

#include <corekit/XB_CalcWindowingValues.h>
#include <imagebank/CVARNImage.h>
#include <mfcui/CCmdTarget.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_ScreenTransforms.h>
#include <rastercore/TI_ZoomParams.h>
#include <settings/LayoutPresets.h>
#include <shapekit/GE_Base.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_Properties.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Null without an application object: Begin then works with mode 0, Move does nothing, and the
// zoom and scroll steps use a sensitivity of 2.
CInteractionState* Interaction() {
  CVARNViewerApp* app = GetViewerApp();
  return app ? &app->GetInteraction() : nullptr;
}

// A raster with dimensions and depth only, no pixels set: it tells TI_Screen2ImageTrans the size
// of the image or of the output.
TI_Raster Sized(int width, int height) {
  TI_Raster r;
  r.width = width;
  r.height = height;
  r.bitsPerPixel = 8;
  return r;
}

}  // namespace

// Records the press before the mode is examined, because PanStep and ZoomStep compute from these
// values on each move. If there is no active image, cell or display state, it returns early and
// the values of the previous press stay.
void MouseDrags::Begin(POINT point) {
  CViewerImage* image = nullptr;
  CUneImage* cell = nullptr;
  if (m_view.GetActiveImageAndCase(&image, &cell) < 0 || !image || !cell) return;
  CParametresImage* state = image->GetDisplayState();
  if (!state) return;
  const POINT c = ViewToCell(point);
  // The three points start equal. The drag start stays fixed during the drag, while the windowing
  // and zoom points advance with the steps.
  m_nDragStartX = m_nWindowingLastX = m_nZoomLastX = c.x;
  m_nDragStartY = m_nWindowingLastY = m_nZoomLastY = c.y;
  // Kept in screen coordinates because ButtonUp hands it to SetCursorPos when a zoom drag ends.
  m_ptDragStartScreen = point;
  if (m_view.m_hWnd) ::ClientToScreen(m_view.m_hWnd, &m_ptDragStartScreen);
  m_dZoomAtDragStart = state->GetZoomFactor();
  m_fPanXAtDragStart = state->GetPanX();
  m_fPanYAtDragStart = state->GetPanY();

  CInteractionState* interaction = Interaction();
  // The effective mode decides what the press starts; the working mode is what Move later switches
  // on. The magnifier needs both to be 3 or 9.
  const int click = interaction ? interaction->effectiveMode() : 0;
  const int kind = interaction ? interaction->workingMode() : 0;
  switch (click) {
    case 2:
      StartWindowing(c);
      break;
    case 3:
    case 9:
      if ((kind == 3 || kind == 9) && cell->GetWnd()) {
        // The counts passed on are totals over the view: 2 view columns of 3 columns each make 6.
        // ButtonUp passes the same products when it hides the magnifier.
        const int columns = ViewerDisplayState().columns, rows = ViewerDisplayState().rows;
        const POINT client = ViewToCellClient(point);
        cell->GetWnd()->ShowMagnifier(client.x, client.y, m_view.m_nColumns * columns, m_view.m_nRows * rows);
      }
      break;
    // Pan and zoom prepare the display state in the same way; Move then tells them apart by the
    // working mode.
    case 4:
    case 6:
      StartPanOrZoom();
      break;
    case 7:
      ZoomOnRectangle(c);
      // The tracker took the release: the drag ends here.
      m_view.HandleMouseEvent(WM_LBUTTONUP, 0, 0, point);
      break;
    case 8:
      // With the capture, moves keep arriving when the mouse leaves the window; Finish gives it
      // back.
      if (m_view.m_hWnd) m_view.SetCapture();
      break;
    case 29:
      m_tools.Start3DPointDrag(c);
      break;
    case 40:
    case 41:
    case 42:
    case 43:
      m_tools.StartShutterTool(c, click);
      break;
    default:
      // The cardiac tools are asked first, so a code they claim does not reach the element tools.
      // A code outside both groups starts nothing: 24, for example, lies between the ranges 11 to
      // 23 and 25 to 28.
      if (CardiacTools::IsToolMode(click))
        m_cardiac.ToolDown(c);
      else if ((click == 5 || (click >= 11 && click <= 23) || (click >= 25 && click <= 28) || click == 38 ||
                click == 39 || (click >= 44 && click <= 50)))
        m_tools.StartElementTool(c, click);
      break;
  }
}

// One move of the drag. Each step reports whether it changed the window or the geometry, and the
// active image is refreshed once at the end, not inside each step.
void MouseDrags::Move(UINT flags, POINT point) {
  CVARNSerie* serie = m_view.GetCurrentSerie();
  CViewerImage* image = nullptr;
  CUneImage* cell = nullptr;
  if (!serie || m_view.GetActiveImageAndCase(&image, &cell) < 0 || !image || !cell) return;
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
      m_view.RefreshToolBarNow();  // the window texts and sliders follow the drag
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
      // A series for which IsCurrentSerieHP() holds is not scrolled by the drag; on release its
      // active cell is updated instead of the page being aligned.
      if (!m_view.IsCurrentSerieHP()) ScrollDragStep(c);
      break;
    default: {
      // The cardiac tools take their own moves; otherwise (no drag under way, or a
      // graphic-element tool) the elements follow the mouse.
      if (m_cardiac.MouseMove(c, kind)) break;
      const int click = interaction->effectiveMode();
      const bool ctrl = (flags & MK_CONTROL) != 0;
      if (click == 29) {
        // The shared 3D point moves: every cell shows its new trace.
        if (m_tools.Move3DPoint(c)) m_view.UpdateAllCases();
      } else if (click >= 40 && click <= 43) {
        m_tools.MoveShutter(c, ctrl);
      } else if (m_tools.MoveOverGraphicElements(c, ctrl)) {
        // Redrawn only when the elements report a change, so that plain mouse moves over the image
        // cost no refresh.
        cell->Refresh(false, false);
      }
      break;
    }
  }
  // In these modes the elements have not seen the move yet. The default branch already offered it
  // to the tools, and the magnifier modes 3 and 9 leave the elements out.
  if (kind == 2 || kind == 4 || kind == 6 || kind == 8) m_tools.MoveOverGraphicElements(c, (flags & MK_CONTROL) != 0);
  if (kind == 8) m_view.StartDownloadFromPage(false, false);
  // The flag tells the refresh whether zoom or pan changed; for windowing alone it is false.
  if (windowing || geometry) m_view.RefreshActiveAfterChange(geometry);
}

// The mode to end comes from the caller, because the state may by now name another one. Without an
// active image only the cursor and capture are restored, except in mode 8, which still has its
// page to align.
void MouseDrags::ButtonUp(POINT point, int kind) {
  CViewerImage* image = nullptr;
  CUneImage* cell = nullptr;
  const bool hasActive = m_view.GetActiveImageAndCase(&image, &cell) >= 0 && image && cell;
  if (!hasActive && kind != 8) {
    Finish();
    return;
  }
  const POINT c = ViewToCell(point);
  // The elements see the release before the mode's own ending and before Finish gives up the
  // capture.
  if (hasActive) {
    POINT screen = point;
    if (m_view.m_hWnd) ::ClientToScreen(m_view.m_hWnd, &screen);
    m_tools.ButtonUpOnElements(c, kind, screen);
  }
  switch (kind) {
    case 3:
    case 9:
      // The cell is not null here: every mode but 8 has returned above when there was no active
      // image.
      if (cell->GetWnd()) {
        const int columns = ViewerDisplayState().columns, rows = ViewerDisplayState().rows;
        cell->GetWnd()->HideMagnifier(m_view.m_nColumns * columns, m_view.m_nRows * rows);
      }
      Finish();
      cell->UpdateWindow(true);
      break;
    case 6:
      ::SetCursorPos(m_ptDragStartScreen.x, m_ptDragStartScreen.y);
      Finish();
      break;
    case 8:
      if (!m_view.IsCurrentSerieHP()) m_view.AlignPageOnActiveImage();
      Finish();
      // Mode 8 can get this far without an active cell, hence the test.
      if (m_view.IsCurrentSerieHP() && cell) cell->UpdateWindow(true);
      break;
    default:
      if (CardiacTools::IsToolMode(kind)) m_cardiac.ToolUp(c, kind);
      Finish();
      break;
  }
}

// Releases the capture only if the view itself holds it, so another window's capture is left
// alone. It can therefore be called when no drag is under way.
void MouseDrags::Finish() {
  if (m_view.m_hWnd && ::GetCapture() == m_view.m_hWnd) ::ReleaseCapture();
  m_view.SetViewCursor(true);
}

// Turns a vertical move into frame or image steps and returns true when something moved or a jump
// was made.
bool MouseDrags::ScrollDragStep(POINT c) {
  CInteractionState* interaction = Interaction();
  const int sensitivity = interaction ? interaction->mouseSensitivity() : 2;
  int dx = c.x - m_nZoomLastX, dy = c.y - m_nZoomLastY;
  // A move below the sensitivity leaves the last point where it is, so slow moves add up: with a
  // sensitivity of 4, two moves of 3 pixels count as one of 6.
  if (std::abs(dx) < sensitivity && std::abs(dy) < sensitivity) return false;
  m_nZoomLastX = c.x;
  m_nZoomLastY = c.y;
  // A mainly horizontal move is dropped, though the last point has already advanced past it. Equal
  // distances count as vertical: (4, 4) scrolls, (5, 4) does not.
  if (dy == 0 || std::abs(dy) < std::abs(dx)) return false;
  CViewerImage* image = m_view.GetActiveImage(true);
  // In a multi-frame image the drag goes through the frames, one per accepted step whatever its
  // length, and does not move on to another image of the series.
  if (image && image->GetFrameCount() > 1) {
    const bool moved = dy > 0 ? image->NextFrame(false, true) : image->PreviousFrame(false, true);
    if (moved) m_view.RenderCase(image, true);
    return moved;
  }
  CVARNViewerApp* app = GetViewerApp();
  const bool remote = app && app->GetRegistryOptions().virtualisationMode;
  const std::vector<int> jumps = koltoxu::ScrollDragJumps(dy, remote);
  // One move can yield several jumps, and each is shown in turn, not just the final position.
  for (int n : jumps) ScrollActiveCase(n);
  return !jumps.empty();
}

void MouseDrags::ScrollActiveCase(int n) {
  CVARNSerie* serie = m_view.GetCurrentSerie();
  CUneImage* cell = m_view.GetActiveCase();
  if (!serie || !cell || !m_view.HasCells()) return;
  const int index = m_view.GetActiveCaseIndex();
  const int p = m_view.m_pParametresCase[index].m_nImageIndex;
  // A negative index counts as position 0 for the jump. The loop setting of the cine player is
  // passed along, so the drag and the player share it.
  const int q = koltoxu::ScrolledPosition(std::max(p, 0), n, serie->GetImageCountExpected(), m_view.Cine().GetLoop());
  // An unchanged position, for instance at an end of the series, costs no refill and keeps the
  // current mode.
  if (q == p) return;
  // The index is stored before the cell is refilled, since the refill has to find the new
  // position. The view hears of the change only after the cell has been updated.
  m_view.m_pParametresCase[index].m_nImageIndex = q;
  cell->SetRefillPending(true);
  cell->UpdateWindow(true);
  m_view.OnActiveImageChanged();
  m_view.ResetModeOnImageChange();
}

// The text of the graphic elements follows the zoom by a coefficient of the modality:
// Ctrl + wheel scales it by 1.1 a notch within [1, 10], on the active image or, with
// Shift, on every loaded image of the series.
void MouseDrags::ScaleElementTexts(int notches, bool wholeSeries) {
  if (!GE_Base::GetWysiwygOption()) return;
  CVARNSerie* serie = m_view.GetCurrentSerie();
  CViewerImage* image = m_view.GetActiveImage(true);
  CImagePresentation* presentation = image ? image->GetPresentation().get() : nullptr;
  auto annotations = presentation ? presentation->GetAnnotationManager() : nullptr;
  GE_Properties* properties =
      annotations && annotations->GetContainer() ? annotations->GetContainer()->GetProperties() : nullptr;
  if (!serie || !properties) return;
  // Worked out once, from the active image's current coefficient, and then written as is
  // everywhere: images that had different coefficients end up with the same one.
  const float factor = static_cast<float>(koltoxu::WheelTextCoefficient(notches, properties->GetFollowingZoomExtraCoeff()));
  // Stored under the modality of the series as well as in the element containers below.
  DbSetZoomFollowingCoefficient(static_cast<nsModality::E_MODALITIES>(serie->GetModality()), factor);
  const auto apply = [factor](CViewerImage* target) {
    GE_ManagerArray managers = target->GetAllGEManagers();
    for (unsigned i = 0; i < managers.Size(); ++i)
      if (std::shared_ptr<GE_Manager> m = managers[i]; m && m->GetContainer() && m->GetContainer()->GetProperties())
        m->GetContainer()->GetProperties()->SetFollowingZoomExtraCoeff(factor);
  };
  if (!wholeSeries) {
    apply(image);
    if (CUneImage* cell = m_view.GetActiveCase()) cell->UpdateWindow(true);
    return;
  }
  // Goes through the expected number of images, so some positions may have no image yet; those are
  // passed over.
  for (int i = 0; i < serie->GetImageCountExpected(); ++i)
    if (CViewerImage* other = serie->GetImage(i); other && other->IsAvailable()) apply(other);
  m_view.UpdateAllCases();
}

// Returns the point unchanged when the view or the active cell has no window, so a caller cannot
// tell that case from a real conversion.
POINT MouseDrags::ViewToCellClient(POINT point) const {
  CGWnd* wnd = m_view.GetActiveWnd();
  if (!wnd || !wnd->m_hWnd || !m_view.m_hWnd) return point;
  POINT p = point;
  ::MapWindowPoints(m_view.m_hWnd, wnd->m_hWnd, &p, 1);
  return p;
}

POINT MouseDrags::ViewToCell(POINT point) const {
  CGWnd* wnd = m_view.GetActiveWnd();
  if (!wnd || !wnd->m_hWnd || !m_view.m_hWnd) return point;
  POINT p = point;
  ::MapWindowPoints(m_view.m_hWnd, wnd->m_hWnd, &p, 1);
  // The output starts at the corner of the image rectangle, not of the window. With that corner at
  // (20, 10), client point (120, 90) becomes (100, 80); a point left of or above the image gives
  // negative values.
  const CRect image = wnd->GetImageRect();
  return POINT{p.x - image.left, p.y - image.top};
}

bool MouseDrags::IsAnyElementBusy(CViewerImage* image) {
  if (!image) return false;
  GE_ManagerArray managers = image->GetAllGEManagers();
  for (unsigned i = 0; i < managers.Size(); ++i)
    if (std::shared_ptr<GE_Manager> m = managers[i]; m && m->IsLButtonPushed()) return true;
  return false;
}

void MouseDrags::StartWindowing(POINT c) {
  CParametresImage* state = m_view.GetActiveParametresImage();
  if (!state) return;
  // The "last" pair is what the image shows and the "drag" pair is the running value. Starting
  // them equal makes the first step return false unless the mouse really changes something.
  m_nLastWindowCenter = m_nDragWindowCenter = static_cast<int>(state->GetWindowCenter());
  m_nLastWindowWidth = m_nDragWindowWidth = static_cast<int>(state->GetWindowWidth());
  m_nWindowingLastX = c.x;
  m_nWindowingLastY = c.y;
}

// Adds the distance since the previous move to the running centre and width. These are kept in
// members and not read back from the display state between moves.
bool MouseDrags::WindowingStep(POINT c, UINT flags) {
  CParametresImage* state = m_view.GetActiveParametresImage();
  if (!state) return false;
  // Alt is read from the keyboard because the flags of a mouse message carry Ctrl and Shift but no
  // Alt bit.
  const bool alt = ::GetKeyState(VK_MENU) < 0;
  const bool ctrl = (flags & MK_CONTROL) != 0;
  XB_CalcWindowingValues(c.x - m_nWindowingLastX, c.y - m_nWindowingLastY, &m_nDragWindowCenter, &m_nDragWindowWidth,
                         alt, ctrl);
  // Advances even if the values did not change, so the same distance is not counted twice.
  m_nWindowingLastX = c.x;
  m_nWindowingLastY = c.y;
  if (m_nDragWindowCenter == m_nLastWindowCenter && m_nDragWindowWidth == m_nLastWindowWidth) return false;
  state->SetWindowCenter(m_nDragWindowCenter);
  state->SetModified();
  state->SetWindowWidth(m_nDragWindowWidth);
  state->SetModified();
  m_nLastWindowCenter = m_nDragWindowCenter;
  m_nLastWindowWidth = m_nDragWindowWidth;
  return true;
}

void MouseDrags::StartPanOrZoom() {
  CViewerImage* image = m_view.GetActiveImage(true);
  CGWnd* wnd = m_view.GetActiveWnd();
  CParametresImage* state = image ? image->GetDisplayState() : nullptr;
  if (!m_view.GetCurrentSerie() || !state || !wnd) return;
  if (m_view.m_hWnd) m_view.SetCapture();
  // The zoom policy becomes the user's: the zoom and pan set here stay.
  const float zoom = state->GetZoomFactor();
  // Zoom and pan are read before the zoom state changes and written back after it, so the press
  // alone does not alter what is shown.
  const float panX = state->GetPanX(), panY = state->GetPanY();
  state->SetZoomState(4);
  state->SetZoomFactor(zoom);
  state->SetPan(panX, panY);
  // The measurement manager gets the window's current image-to-screen matrix at the press.
  if (GE_Manager* manager = ElementTools::MeasureManagerOf(image)) {
    TI_Mat i2s = wnd->GetImageToScreen();
    manager->SetI2SMat(i2s);
  }
}

// Recomputes the pan from the press point and the pan at the press, so rounding does not build up
// over a long drag.
bool MouseDrags::PanStep(POINT c) {
  CParametresImage* state = m_view.GetActiveParametresImage();
  CGWnd* wnd = m_view.GetActiveWnd();
  if (!state || !wnd || state->GetImageWidth() <= 0 || state->GetImageHeight() <= 0) return false;
  const float z = state->GetZoomFactor();
  const int dx = c.x - m_nDragStartX, dy = c.y - m_nDragStartY;
  // Must precede the next test, which divides by the zoom.
  if (z <= 0.0f) return false;
  // The pan starts once the mouse has covered a whole image pixel: at zoom 4, 3 screen pixels give
  // 0 and 4 give 1. After that the flag lets smaller distances through, so dragging back to the
  // press point restores the starting pan.
  if (static_cast<int>(dx / z) == 0 && static_cast<int>(dy / z) == 0 && !m_bPanMoved) return false;
  m_bPanMoved = 1;
  TI_ZoomParams params(*state);
  params.SetZoomFactor(z);
  const TI_Raster image = Sized(state->GetImageWidth(), state->GetImageHeight());
  const TI_Raster output = Sized(wnd->GetImageWidth(), wnd->GetImageHeight());
  const TI_Mat s2i = TI_Screen2ImageTrans(&image, &output, &params);
  float v[3] = {static_cast<float>(dx), static_cast<float>(dy), 0.0f};
  // A distance is converted, not a position, so only the linear part of the matrix applies; its
  // translation would add a constant offset.
  TI_Mul(v, s2i.Linear());
  // Back to the pan of the press first: MovePan adds the whole drag, and without this reset the
  // earlier moves would count again.
  state->SetPan(m_fPanXAtDragStart, m_fPanYAtDragStart);
  // The sign is reversed so that the image follows the mouse: 50 image pixels to the right in an
  // image 500 wide move the pan by -0.1.
  state->MovePan(0, -v[0] / static_cast<float>(image.width), 0.5f);
  state->MovePan(1, -v[1] / static_cast<float>(image.height), 0.5f);
  wnd->InvalidateImage(true);
  return true;
}

bool MouseDrags::ZoomStep(POINT c) {
  CParametresImage* state = m_view.GetActiveParametresImage();
  CGWnd* wnd = m_view.GetActiveWnd();
  CInteractionState* interaction = Interaction();
  if (!state || !wnd || state->GetImageWidth() <= 0 || state->GetImageHeight() <= 0) return false;
  const int sensitivity = interaction ? interaction->mouseSensitivity() : 2;
  const int dx = c.x - m_nZoomLastX, dy = c.y - m_nZoomLastY;
  // As in ScrollDragStep, a move below the sensitivity keeps the last point, so small moves
  // accumulate.
  if (std::abs(dx) < sensitivity && std::abs(dy) < sensitivity) return false;
  m_nZoomLastX = c.x;
  m_nZoomLastY = c.y;
  if (koltoxu::ZoomDragFactor(dx, dy) == 1.0) return false;  // a mainly horizontal step
  // The zoom follows the whole vertical distance from the press point, taken from the zoom
  // at the press: a drag of 100 pixels multiplies or divides by 4 whether the mouse
  // reported it in one move or in fifty (compounding each move's factor took a 200-pixel
  // drag ten times further than one move of 200 pixels).
  double zoom = m_dZoomAtDragStart * koltoxu::ZoomDragFactor(0, c.y - m_nDragStartY);

  // The image point under the drag start stays there.
  const TI_Raster image = Sized(state->GetImageWidth(), state->GetImageHeight());
  const TI_Raster output = Sized(wnd->GetImageWidth(), wnd->GetImageHeight());
  // The transform of the press is rebuilt from the saved zoom and pan, because the display state
  // already holds the result of the previous step.
  TI_ZoomParams start(*state);
  start.SetZoomFactor(static_cast<float>(m_dZoomAtDragStart));
  start.SetPan(m_fPanXAtDragStart, m_fPanYAtDragStart);
  // The half pixel places the anchor at the centre of the pressed screen pixel.
  float anchor[3] = {m_nDragStartX + 0.5f, m_nDragStartY + 0.5f, 0.0f};
  float before[3] = {anchor[0], anchor[1], 0.0f};
  // Now holds the image point that lay under the anchor at the press.
  TI_Mul(before, TI_Screen2ImageTrans(&image, &output, &start));
  TI_ZoomParams after(start);
  after.SetZoomFactor(static_cast<float>(zoom));
  TI_Mat wanted = TI_Screen2ImageTrans(&image, &output, &after);
  float now[3] = {anchor[0], anchor[1], 0.0f};
  TI_Mul(now, wanted);
  // Shifts the new transform by the drift of that point: if it was (200, 100) and the new zoom
  // puts (220, 110) under the anchor, the shift is (-20, -10).
  wanted.AddTranslation(before[0] - now[0], before[1] - now[1], 0.0f);
  // Turns the shifted transform back into a pan, the form in which the display state keeps it.
  TI_CalcPanFromTrans(&image, &output, &after, wanted);

  // The magnification stays within reach.
  const float det = std::fabs(TI_Det2(TI_Screen2ImageTrans(&image, &output, &after)));
  // The determinant is the image area covered by one screen pixel, so the inverse of its root is
  // the magnification: 0.25 means 2 screen pixels per image pixel. A zero determinant skips the
  // limit and the division.
  if (det > 0.0f) zoom = koltoxu::LimitZoomByMagnification(zoom, 1.0 / std::sqrt(det));
  state->SetZoomFactor(static_cast<float>(zoom));
  state->SetPan(0.0f, 0.0f);
  state->MovePan(0, after.GetPanX(), 0.5f);
  state->MovePan(1, after.GetPanY(), 0.5f);
  return true;
}

// A rubber band drawn in the cell: the image rectangle it covers fills the cell (zoom at
// most 50).
void MouseDrags::ZoomOnRectangle(POINT c) {
  CViewerImage* image = m_view.GetActiveImage(true);
  CGWnd* wnd = m_view.GetActiveWnd();
  CParametresImage* state = image ? image->GetDisplayState() : nullptr;
  if (!state || !wnd || !wnd->m_hWnd) return;
  // The rubber band follows the mouse itself, so a capture held by this thread is given up first.
  if (::GetCapture()) ::ReleaseCapture();
  const float zoom = state->GetZoomFactor();
  const float panX = state->GetPanX(), panY = state->GetPanY();
  state->SetZoomState(4);
  state->SetZoomFactor(zoom);
  state->SetPan(panX, panY);
  const CRect imageRect = wnd->GetImageRect();
  // The press point is relative to the image rectangle, whereas the tracker works in client
  // coordinates, so the corner is added back.
  const CPoint start(c.x + imageRect.left, c.y + imageRect.top);
  CVARNRectTracker tracker;
  tracker.SetBoundingRect(imageRect);
  tracker.TrackRubberBand(wnd, start, TRUE);
  CRect band = tracker.m_rect;
  // A band can be drawn in any direction; sorting gives left and top the smaller values.
  band.SetRect(std::min(band.left, band.right), std::min(band.top, band.bottom), std::max(band.left, band.right),
               std::max(band.top, band.bottom));
  // A click without movement leaves zoom and pan as they were.
  if (band.left == band.right && band.top == band.bottom) return;
  CRect pixels;
  wnd->ClientRectToImage(CPoint(band.left, band.top), CPoint(band.right, band.bottom), pixels);
  // Sorted again after the conversion, so the image corners may come back in either order.
  const int left = std::min(pixels.left, pixels.right), right = std::max(pixels.left, pixels.right);
  const int top = std::min(pixels.top, pixels.bottom), bottom = std::max(pixels.top, pixels.bottom);
  const double W = state->GetImageWidth(), H = state->GetImageHeight();
  if (W <= 0 || H <= 0) return;
  // At least one pixel each way, which avoids a division by zero. In a 512 x 512 image, a band
  // over columns 0 to 128 and rows 0 to 256 gives min(2, 4) = 2 as zoom and -0.375 as horizontal
  // pan.
  const double w = std::max(1, right - left), h = std::max(1, bottom - top);
  state->SetZoomFactor(static_cast<float>(std::min(std::min(H / h, W / w), 50.0)));
  state->SetPan(static_cast<float>((left + right) / 2.0 / W - 0.5), static_cast<float>((top + bottom) / 2.0 / H - 0.5));
  state->SetGeometryModified();
  m_view.RefreshActiveAfterChange(true);
}
