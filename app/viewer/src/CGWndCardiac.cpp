// The cardiac tools of an image window: the clicks that trace a stenosis between two
// points and edit its walls, place the seeds or control points of the two ventricle
// contours (with the drag and removal of control points), and the two clicks on a
// catheter that calibrate the image. The view hands the mouse events over while one of
// the cardiac working modes is in force; the analysis itself is the image's.
#include <viewer/CGWnd.h>

#include <viewer/CParametresImage.h>
#include <viewer/CUneImage.h>
#include <viewer/CViewerImage.h>
#include <viewer/ViewerDisplayContext.h>

#include <presentation/CardioParams.h>

#include <heartkit/CAR_CalibManager.h>
#include <imagebank/CVARNImage.h>

#include <vector>

namespace {

constexpr int kModeQCADefine = 30;
constexpr int kModeQCAInclude = 31;
constexpr int kModeQCAExclude = 32;
constexpr int kModeSystole = 35;
constexpr int kModeDiastole = 36;
constexpr int kModeCalibration = 37;
constexpr WPARAM kEscape = 27;

// Whether a ventricle point under the cursor is highlighted in some window.
bool g_vgHighlighted = false;

bool IsEscape(const MSG& msg) {
  return (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_CHAR) && msg.wParam == kEscape;
}

// The tools' own loops take the mouse and the keyboard; every other message (painting,
// the download workers' reports, timers) still goes where it was sent, so that nothing
// the rest of the program waits for is lost while the tool runs.
void PassOn(MSG& msg) {
  // Mouse messages 0x200-0x20E, key messages 0x100-0x109.
  const bool input = (msg.message >= WM_MOUSEMOVE && msg.message <= 0x020E) ||
                     (msg.message >= WM_KEYDOWN && msg.message <= 0x0109);
  if (input) return;
  ::TranslateMessage(&msg);
  ::DispatchMessageA(&msg);
}

// The contour of a ventricle mode: its state, definition mode and control points.
struct Contour {
  int& state;
  int& definition;
  TI_Spline& spline;
  TI_List& seeds;
  bool systole;
};

Contour ContourOf(CVGParam& vg, int mode) {
  if (mode == kModeSystole) return {vg.systoleState, vg.systoleMode, vg.systoleSpline, vg.systoleSeeds, true};
  return {vg.diastoleState, vg.diastoleMode, vg.diastoleSpline, vg.diastoleSeeds, false};
}

}  // namespace

CPoint CGWnd::MessagePoint(const MSG& msg) const {
  POINT p{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
  if (msg.hwnd && msg.hwnd != m_hWnd && m_hWnd) ::MapWindowPoints(msg.hwnd, m_hWnd, &p, 1);
  return CPoint(p);
}

void CGWnd::RedrawCardiac(CViewerImage* image, bool results) {
  if (image) image->UpdateCardioGraphics(true);
  if (!m_pCell) return;
  m_pCell->SetRefillPending(true);
  if (results) RequestRedraw(false);
  m_pCell->UpdateWindow(false);
}

// ---- the press --------------------------------------------------------------------------

void CGWnd::OnToolClick(CPoint point, CViewerImage* image) {
  CVARNImage* object = image ? image->GetImageObject() : nullptr;
  if (!object || object->HasPixelRatio()) return;
  CPoint pixel;
  if (!ScreenToImage(point, pixel)) return;
  const int kind = IViewerApplication::CurrentInteractionUnderWay();
  if (kind >= kModeQCADefine && kind <= kModeQCAExclude)
    OnQCAClick(image, pixel, kind);
  else if (kind == kModeSystole || kind == kModeDiastole)
    OnVGClick(image, pixel, kind);
  else if (kind == kModeCalibration)
    OnCalibrationClick(image, pixel);
}

void CGWnd::OnQCAClick(CViewerImage* image, CPoint pixel, int mode) {
  CQCAParam& q = image->GetQCAParam();
  const CG2DPoint p(pixel.x, pixel.y);
  if (mode == kModeQCADefine) {
    if (q.state == 1) {
      q.endPoint = p;
      q.state = 2;
      // A failed search keeps the state at 2 with no walls: the next click starts again.
      if (image->DetectVesselContours(q)) image->AnalyzeStenosis();
    } else {
      // A third click after a finished trace starts a new analysis from this point.
      if (q.state != 0) q.Reset();
      q.startPoint = p;
      q.state = 1;
    }
    RedrawCardiac(image, true);
    return;
  }
  // Adding a contour point (31) or excluding an area (32) reshapes the traced walls.
  q.auxPoint = p;
  if (q.wall1.VertexCount() == 0 || q.wall2.VertexCount() == 0) return;
  image->EditVesselContour(mode == kModeQCAInclude, q);
  image->AnalyzeStenosis();
  RedrawCardiac(image, true);
}

void CGWnd::OnCalibrationClick(CViewerImage* image, CPoint pixel) {
  CQCAParam& c = image->GetCalibrationParam();
  boost::shared_ptr<CAR_CalibManager> manager = image->GetCalibManager();
  c.Reset();
  c.startPoint = CG2DPoint(pixel.x, pixel.y);
  c.state = 1;
  if (manager) manager->AddCross(static_cast<float>(pixel.x) + 0.5f, static_cast<float>(pixel.y) + 0.5f);
  if (m_pCell) m_pCell->UpdateWindow(false);

  // The second point is taken in a loop of the window's own: the mouse stays captured,
  // messages are read (not dispatched) until the second press inside the image, Escape,
  // or the end of the queue.
  if (m_hWnd) SetCapture();
  bool traced = false;
  for (;;) {
    MSG msg;
    const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got <= 0) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (IsEscape(msg)) break;
    if (msg.message != WM_LBUTTONDOWN) {
      PassOn(msg);
      continue;
    }
    CPoint second;
    if (!ClientToImage(MessagePoint(msg), second)) continue;
    c.endPoint = CG2DPoint(second.x, second.y);
    c.state = 2;
    traced = image->DetectVesselContours(c);
    if (traced) {
      // The catheter's width is read on its centre line between the two walls.
      image->MeasureCatheterWidth();
      if (manager) {
        for (int index = 0; index < 2; ++index) {
          const TI_List& wall = index == 0 ? c.wall1 : c.wall2;
          std::vector<float> points;
          points.reserve(static_cast<size_t>(wall.VertexCount()) * 2);
          for (int i = 0; i < wall.VertexCount(); ++i) {
            points.push_back(static_cast<float>(wall.X(i)));
            points.push_back(static_cast<float>(wall.Y(i)));
          }
          manager->SetContour(points.data(), wall.VertexCount(), index);
        }
      }
    } else {
      c.state = 0;
    }
    break;
  }
  if (m_hWnd && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (traced && m_pCell) m_pCell->UpdateWindow(false);
}

void CGWnd::OnVGClick(CViewerImage* image, CPoint pixel, int mode) {
  CVGParam& vg = image->GetVGParam();
  // The colour context follows the contour edited.
  image->SelectCardioContour();
  Contour contour = ContourOf(vg, mode);
  const int frame = image->GetCurrentFrame();
  auto addSeed = [&] {
    if (contour.systole)
      vg.AddSystolicSeedPoint(pixel.x, pixel.y, frame);
    else
      vg.AddDiastolicSeedPoint(pixel.x, pixel.y, frame);
  };

  if (contour.definition == 0) {
    // A contour begun on another frame starts again on this one.
    const bool elsewhere = contour.systole ? image->HasVGSystoleElsewhere() : image->HasVGDiastoleElsewhere();
    if (elsewhere && contour.seeds.VertexCount() > 0) contour.state = 3;
    bool trace = false;
    switch (contour.state) {
      case 0:
        contour.state = 1;
        addSeed();
        break;
      case 1:
        contour.state = 2;
        addSeed();
        break;
      case 2:
        contour.state = 4;
        addSeed();
        trace = true;
        break;
      case 3:
        if (contour.systole)
          vg.ResetSystole();
        else
          vg.ResetDiastole();
        contour.definition = 0;
        contour.state = 1;
        addSeed();
        break;
      case 4: {
        int offset = -1;
        if (image->HitTestVGContour(POINT{pixel.x, pixel.y}, offset) && offset >= 0)
          CVGParam::RemoveSeedPoint(offset, contour.seeds);
        else
          addSeed();
        trace = true;
        break;
      }
      default:
        break;
    }
    if (trace) image->TraceVGContour(vg);
    RedrawCardiac(image, true);
    return;
  }

  if (contour.definition == 1) {
    m_bVertexEdited = false;
    if (contour.state == 0) {
      contour.state = 1;
      if (contour.systole)
        vg.AddSystolicVertex(pixel.x, pixel.y, frame);
      else
        vg.AddDiastolicVertex(pixel.x, pixel.y, frame);
      m_bVertexEdited = true;
      RedrawCardiac(image, true);
      return;
    }
    if (contour.state == 1) {
      int index = -1;
      // A press on a control point may start its drag: nothing yet.
      if (image->HitTestVGPoint(POINT{pixel.x, pixel.y}, index)) return;
      if (contour.systole) {
        vg.AddSystolicVertex(pixel.x, pixel.y, frame);
        vg.UpdateSystolicContour();
      } else {
        vg.AddDiastolicVertex(pixel.x, pixel.y, frame);
        vg.UpdateDiastolicContour();
      }
      image->TraceVGContour(vg);
      RedrawCardiac(image, true);
      m_bVertexEdited = true;
    }
  }
}

// ---- moves and releases -----------------------------------------------------------------

void CGWnd::OnVGMouseMove(CViewerImage* image, CPoint point) {
  if (!image) return;
  m_nSelectedSystolicVertex = m_nSelectedDiastolicVertex = -1;
  CPoint pixel;
  ScreenToImage(point, pixel);
  CVGParam& vg = image->GetVGParam();
  const int kind = IViewerApplication::CurrentInteractionUnderWay();
  const int mode = IViewerApplication::CurrentWorkingMode();
  bool highlighted = false, dragged = false;

  if (kind == kModeSystole || kind == kModeDiastole) {
    // The button is held: a control point under the cursor follows it.
    Contour contour = ContourOf(vg, kind);
    int index = -1;
    if (contour.definition == 1 && image->HitTestVGPoint(POINT{pixel.x, pixel.y}, index)) {
      (kind == kModeSystole ? m_nSelectedSystolicVertex : m_nSelectedDiastolicVertex) = index;
      vg.selectedVertex = index;
      DragVGVertex(image, kind);
      dragged = true;
    }
  } else if (mode == kModeSystole || mode == kModeDiastole) {
    int index = -1;
    if (image->HitTestVGContour(POINT{pixel.x, pixel.y}, index) && index >= 0) {
      const Contour contour = ContourOf(vg, mode);
      // A seed answers its offset in the list, a control point its index.
      const int selected = contour.definition == 0 ? index / 2 : index;
      (mode == kModeSystole ? m_nSelectedSystolicVertex : m_nSelectedDiastolicVertex) = selected;
      if (contour.definition == 1) vg.selectedVertex = selected;
      highlighted = true;
    } else {
      vg.selectedVertex = -1;
    }
    m_bVertexEdited = false;
  }

  if (highlighted || highlighted != g_vgHighlighted) {
    image->UpdateCardioGraphics(false);
    if (m_pCell) m_pCell->UpdateWindow(false);
  }
  g_vgHighlighted = highlighted;

  if (dragged && m_pParent && m_pParent->GetSafeHwnd()) {
    // The drag took the release: the view still has to end its own drag.
    POINT p = ImageRectToClient(point);
    if (m_hWnd) ::MapWindowPoints(m_hWnd, m_pParent->GetSafeHwnd(), &p, 1);
    m_pParent->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
}

bool CGWnd::DragVGVertex(CViewerImage* image, int mode) {
  CVGParam& vg = image->GetVGParam();
  Contour contour = ContourOf(vg, mode);
  const int index = contour.systole ? m_nSelectedSystolicVertex : m_nSelectedDiastolicVertex;
  if (index < 0) return false;
  if (m_hWnd) SetCapture();
  bool moved = false;
  for (;;) {
    MSG msg;
    const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got <= 0) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (IsEscape(msg) || msg.message == WM_LBUTTONUP) break;
    if (msg.message != WM_MOUSEMOVE) {
      PassOn(msg);
      continue;
    }
    CPoint pixel;
    if (!ClientToImage(MessagePoint(msg), pixel)) continue;
    if (CVGParam::MoveSplineVertex(contour.spline, index, pixel.x, pixel.y)) {
      if (contour.systole)
        vg.UpdateSystolicContour();
      else
        vg.UpdateDiastolicContour();
      m_bVertexEdited = true;
      moved = true;
    }
    vg.selectedVertex = index;
    image->UpdateCardioGraphics(false);
    if (m_pCell) m_pCell->UpdateWindow(false);
  }
  if (moved) {
    image->TraceVGContour(vg);
    RedrawCardiac(image, true);
  }
  if (m_hWnd && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  return moved;
}

void CGWnd::OnVGButtonUp(CViewerImage* image, CPoint point) {
  const int mode = IViewerApplication::CurrentWorkingMode();
  if (!image || (mode != kModeSystole && mode != kModeDiastole)) return;
  CVGParam& vg = image->GetVGParam();
  Contour contour = ContourOf(vg, mode);
  if (contour.definition != 1) return;
  CPoint pixel;
  ScreenToImage(point, pixel);
  int index = -1;
  // A press that neither added nor moved a control point removes the one under it.
  if (m_bVertexEdited || !image->HitTestVGPoint(POINT{pixel.x, pixel.y}, index) || index < 0) return;
  if (contour.systole)
    vg.RemoveSystolicVertex(index);
  else
    vg.RemoveDiastolicVertex(index);
  vg.selectedVertex = -1;
  image->TraceVGContour(vg);
  RedrawCardiac(image, true);
}

// ---- the stenosis zoom --------------------------------------------------------------------

void CGWnd::ToggleStenosisZoom() {
  CViewerImage* image = GetImage(true);
  if (!image || !image->HasStenosisPoints()) return;
  CParametresImage* state = image->GetDisplayState();
  if (!state) return;
  if (state->GetZoomType() == 3)
    state->SetZoomState(0);
  else
    state->ZoomToROI(image);
  if (m_pCell) m_pCell->SetRefillPending(true);
  if (m_hWnd) PostMessage(kUpdateMessage, 0, 0);
}
