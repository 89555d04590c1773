// The working modes of the main view: the commands that select what the left button does,
// their button states, the cursor of each mode, and what each mode does at button down and
// while the mouse moves with the button held (windowing, pan, zoom, graphic-element tools).
#include <koltoxu/VARNViewerView.h>

#include <koltoxu/MainFrm.h>
#include <koltoxu/SmallDialogs.h>
#include <koltoxu/VARNViewer.h>
#include <koltoxu/ViewInput.h>

#include <viewer/CGWnd.h>
#include <viewer/CParametresImage.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <viewer/Vwr_GE_Manager.h>

#include <corekit/XB_CalcWindowingValues.h>
#include <imagebank/CVARNImage.h>
#include <mfcui/CCmdTarget.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_ScreenTransforms.h>
#include <rastercore/TI_ZoomParams.h>
#include <heartkit/CAR_CalibManager.h>
#include <shapekit/GE_Manager.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

CInteractionState* Interaction() {
  CVARNViewerApp* app = GetViewerApp();
  return app ? &app->GetInteraction() : nullptr;
}

TI_Raster Sized(int width, int height) {
  TI_Raster r;
  r.width = width;
  r.height = height;
  r.bitsPerPixel = 8;
  return r;
}

// The current frame of an image handed to its element managers for the time of one
// mouse event (the density tool reads pixel values from it).
class FrameView {
 public:
  explicit FrameView(CViewerImage* image) : m_image(image) {
    CVARNImage* object = image ? image->GetImageObject() : nullptr;
    m_frame = image ? std::max(image->GetCurrentFrame(), 0) : 0;
    if (object && object->GetRaster(&m_raster, static_cast<unsigned>(m_frame))) m_object = object;
  }
  ~FrameView() {
    if (m_object) m_object->ReleaseFrame(m_frame);
  }
  FrameView(const FrameView&) = delete;
  FrameView& operator=(const FrameView&) = delete;
  void HandTo(GE_Manager* manager) const {
    if (manager && m_object) manager->SetRaster(m_raster);
  }
  // Leaves the manager without the pixels once the event is handled.
  static void Withdraw(GE_Manager* manager) {
    if (!manager) return;
    TI_Raster r = *manager->GetRaster();
    r.data = nullptr;
    r.ownsData = false;
    manager->SetRaster(r);
  }

 private:
  CViewerImage* m_image;
  CVARNImage* m_object = nullptr;
  TI_Raster m_raster;
  int m_frame = 0;
};

GE_Manager* MeasureManagerOf(CViewerImage* image) {
  CImagePresentation* presentation = image ? image->GetPresentation().get() : nullptr;
  return presentation ? presentation->GetMeasureManager().get() : nullptr;
}

// The calibration manager's mode for the working mode: sphere 9, grid 1, else none.
GE_Mode CalibrationGEMode(int code) { return static_cast<GE_Mode>(code == 38 ? 9 : code == 39 ? 1 : 0); }

GE_Manager* AnnotationManagerOf(CViewerImage* image) {
  CImagePresentation* presentation = image ? image->GetPresentation().get() : nullptr;
  return presentation ? presentation->GetAnnotationManager().get() : nullptr;
}

int SelectedCode() {
  CInteractionState* state = Interaction();
  return state ? state->selectedMode() : 0;
}

}  // namespace

// ---------------------------------------------------------------- selecting a mode

bool CVARNViewerView::SelectWorkingMode(int code) {
  CVARNViewerApp* app = GetViewerApp();
  if (!app) return false;
  if (app->GetInteraction().workingMode() != 0) return false;  // a drag holds its mode
  if (code == 51) {
    // The gonometry joins six crosses: with fewer there is nothing to join.
    auto* manager = dynamic_cast<Vwr_GE_Manager*>(MeasureManagerOf(GetActiveImage(true)));
    if (!manager || manager->GetTemporaryElements().size() < static_cast<size_t>(Vwr_GE_Manager::kCrossCount))
      return false;
  }
  app->SetInteractionMode(code);
  SetViewCursor(true);
  return true;
}

void CVARNViewerView::OnWorkingModeCommand(UINT nID) {
  const int code = koltoxu::WorkingModeOfCommand(nID);
  if (code >= 0) SelectWorkingMode(code);
}

void CVARNViewerView::OnUpdateWorkingMode(CCmdUI* pCmdUI) { OnUpdateCommandState(pCmdUI); }

void CVARNViewerView::OnActionText() {
  Record("OnActionText");
  SelectWorkingMode(12);
}

void CVARNViewerView::OnSynchroMagnifier() {
  Record("OnSynchroMagnifier");
  m_bSynchroMagnifier = !m_bSynchroMagnifier;
  CVARNViewerApp* app = GetViewerApp();
  if (m_bSynchroMagnifier && app && app->GetInteraction().selectedMode() != 9) SelectWorkingMode(3);
}

void CVARNViewerView::OnSynchroMagnifierCommand() { OnSynchroMagnifier(); }

void CVARNViewerView::OnUpdateSynchroMagnifier(CCmdUI* pCmdUI) { OnUpdateCommandState(pCmdUI); }

bool CVARNViewerView::HasActiveMeasurement() const {
  GE_Manager* manager = MeasureManagerOf(GetActiveImage(true));
  return manager && manager->GetActive() != nullptr;
}

// ---------------------------------------------------------------- cursor and mode reset

void CVARNViewerView::SetViewCursor(bool useModeCursor) {
  HCURSOR cursor = ::LoadCursorA(nullptr, IDC_ARROW);
  bool shown = true;
  CInteractionState* state = Interaction();
  if (state && !m_bContextMenuOpen && useModeCursor) {
    const int kind = state->workingMode();
    const int mode = kind != 0 ? kind : state->effectiveMode();
    CVARNViewerApp* app = GetViewerApp();
    auto programCursor = [&](int id) {
      HCURSOR c = app ? app->LoadCursor(static_cast<UINT>(id)) : nullptr;
      return c ? c : ::LoadCursorA(nullptr, IDC_ARROW);
    };
    switch (mode) {
      case 2: cursor = programCursor(1026); break;
      case 3:
      case 9:
        if (kind == mode) shown = false;
        else cursor = programCursor(638);
        break;
      case 4: cursor = ::LoadCursorA(nullptr, IDC_SIZEALL); break;
      case 6:
        if (kind == 6) shown = false;
        else cursor = programCursor(16079);
        break;
      case 8: cursor = programCursor(1022); break;
      case 29:
        if (kind == 29) shown = false;
        break;
      default: break;
    }
  }
  if ((shown ? 1 : 0) != m_bCursorShown) {
    ::ShowCursor(shown ? TRUE : FALSE);
    m_bCursorShown = shown ? 1 : 0;
  }
  ::SetCursor(cursor);
}

void CVARNViewerView::ResetModeOnImageChange() {
  static CViewerImage* s_last = nullptr;  // one slot for the whole program
  CViewerImage* image = GetActiveImage(true);
  if (!image || image == s_last) return;
  s_last = image;
  CVARNViewerApp* app = GetViewerApp();
  CVARNImage* object = image->GetImageObject();
  if (!app || !object) return;
  const int code = app->GetInteraction().selectedMode();
  const bool monochrome = object->o_bIsMonochrome();
  // The image keeps no format of its own: its series tells whether it came as DICOM.
  CVARNSerie* serie = GetCurrentSerie();
  const bool dicom = serie && (serie->HasDicom() || serie->HasNativeDicom());
  bool reset = false;
  if (code == 2) reset = !monochrome;
  else if (code == 5) reset = !(monochrome && dicom);
  else if ((code >= 30 && code <= 32) || code == 35 || code == 36) reset = true;
  if (reset) app->SetInteractionMode(0);
}

// ---------------------------------------------------------------- windowing

void CVARNViewerView::StartWindowing(POINT c) {
  CParametresImage* state = GetActiveParametresImage();
  if (!state) return;
  m_nLastWindowCenter = m_nDragWindowCenter = static_cast<int>(state->GetWindowCenter());
  m_nLastWindowWidth = m_nDragWindowWidth = static_cast<int>(state->GetWindowWidth());
  m_nWindowingLastX = c.x;
  m_nWindowingLastY = c.y;
}

bool CVARNViewerView::WindowingStep(POINT c, UINT flags) {
  CParametresImage* state = GetActiveParametresImage();
  if (!state) return false;
  const bool alt = ::GetKeyState(VK_MENU) < 0;
  const bool ctrl = (flags & MK_CONTROL) != 0;
  XB_CalcWindowingValues(c.x - m_nWindowingLastX, c.y - m_nWindowingLastY, &m_nDragWindowCenter, &m_nDragWindowWidth,
                         alt, ctrl);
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

// ---------------------------------------------------------------- pan and zoom

void CVARNViewerView::StartPanOrZoom() {
  CViewerImage* image = GetActiveImage(true);
  CGWnd* wnd = GetActiveWnd();
  CParametresImage* state = image ? image->GetDisplayState() : nullptr;
  if (!GetCurrentSerie() || !state || !wnd) return;
  if (m_hWnd) SetCapture();
  // The zoom policy becomes the user's: the zoom and pan set here stay.
  const float zoom = state->GetZoomFactor();
  const float panX = state->GetPanX(), panY = state->GetPanY();
  state->SetZoomState(4);
  state->SetZoomFactor(zoom);
  state->SetPan(panX, panY);
  if (GE_Manager* manager = MeasureManagerOf(image)) {
    TI_Mat i2s = wnd->GetImageToScreen();
    manager->SetI2SMat(i2s);
  }
}

bool CVARNViewerView::PanStep(POINT c) {
  CParametresImage* state = GetActiveParametresImage();
  CGWnd* wnd = GetActiveWnd();
  if (!state || !wnd || state->GetImageWidth() <= 0 || state->GetImageHeight() <= 0) return false;
  const float z = state->GetZoomFactor();
  const int dx = c.x - m_nDragStartX, dy = c.y - m_nDragStartY;
  if (z <= 0.0f) return false;
  if (static_cast<int>(dx / z) == 0 && static_cast<int>(dy / z) == 0 && !m_bPanMoved) return false;
  m_bPanMoved = 1;
  TI_ZoomParams params(*state);
  params.SetZoomFactor(z);
  const TI_Raster image = Sized(state->GetImageWidth(), state->GetImageHeight());
  const TI_Raster output = Sized(wnd->GetImageWidth(), wnd->GetImageHeight());
  const TI_Mat s2i = TI_Screen2ImageTrans(&image, &output, &params);
  float v[3] = {static_cast<float>(dx), static_cast<float>(dy), 0.0f};
  TI_Mul(v, s2i.Linear());
  state->SetPan(m_fPanXAtDragStart, m_fPanYAtDragStart);
  state->MovePan(0, -v[0] / static_cast<float>(image.width), 0.5f);
  state->MovePan(1, -v[1] / static_cast<float>(image.height), 0.5f);
  wnd->InvalidateImage(true);
  return true;
}

bool CVARNViewerView::ZoomStep(POINT c) {
  CParametresImage* state = GetActiveParametresImage();
  CGWnd* wnd = GetActiveWnd();
  CInteractionState* interaction = Interaction();
  if (!state || !wnd || state->GetImageWidth() <= 0 || state->GetImageHeight() <= 0) return false;
  const int sensitivity = interaction ? interaction->mouseSensitivity() : 2;
  const int dx = c.x - m_nZoomLastX, dy = c.y - m_nZoomLastY;
  if (std::abs(dx) < sensitivity && std::abs(dy) < sensitivity) return false;
  m_nZoomLastX = c.x;
  m_nZoomLastY = c.y;
  const double f = koltoxu::ZoomDragFactor(dx, dy);
  if (f == 1.0) return false;
  double zoom = state->GetZoomFactor() * f;

  // The image point under the drag start stays there.
  const TI_Raster image = Sized(state->GetImageWidth(), state->GetImageHeight());
  const TI_Raster output = Sized(wnd->GetImageWidth(), wnd->GetImageHeight());
  TI_ZoomParams start(*state);
  start.SetZoomFactor(static_cast<float>(m_dZoomAtDragStart));
  start.SetPan(m_fPanXAtDragStart, m_fPanYAtDragStart);
  float anchor[3] = {m_nDragStartX + 0.5f, m_nDragStartY + 0.5f, 0.0f};
  float before[3] = {anchor[0], anchor[1], 0.0f};
  TI_Mul(before, TI_Screen2ImageTrans(&image, &output, &start));
  TI_ZoomParams after(start);
  after.SetZoomFactor(static_cast<float>(zoom));
  TI_Mat wanted = TI_Screen2ImageTrans(&image, &output, &after);
  float now[3] = {anchor[0], anchor[1], 0.0f};
  TI_Mul(now, wanted);
  wanted.AddTranslation(before[0] - now[0], before[1] - now[1], 0.0f);
  TI_CalcPanFromTrans(&image, &output, &after, wanted);

  // The magnification stays within reach.
  const float det = std::fabs(TI_Det2(TI_Screen2ImageTrans(&image, &output, &after)));
  if (det > 0.0f) zoom = koltoxu::LimitZoomByMagnification(zoom, 1.0 / std::sqrt(det));
  state->SetZoomFactor(static_cast<float>(zoom));
  state->SetPan(0.0f, 0.0f);
  state->MovePan(0, after.GetPanX(), 0.5f);
  state->MovePan(1, after.GetPanY(), 0.5f);
  return true;
}

// A rubber band drawn in the cell: the image rectangle it covers fills the cell (zoom at
// most 50).
void CVARNViewerView::ZoomOnRectangle(POINT c) {
  CViewerImage* image = GetActiveImage(true);
  CGWnd* wnd = GetActiveWnd();
  CParametresImage* state = image ? image->GetDisplayState() : nullptr;
  if (!state || !wnd || !wnd->m_hWnd) return;
  if (::GetCapture()) ::ReleaseCapture();
  const float zoom = state->GetZoomFactor();
  const float panX = state->GetPanX(), panY = state->GetPanY();
  state->SetZoomState(4);
  state->SetZoomFactor(zoom);
  state->SetPan(panX, panY);
  const CRect imageRect = wnd->GetImageRect();
  const CPoint start(c.x + imageRect.left, c.y + imageRect.top);
  CVARNRectTracker tracker;
  tracker.SetBoundingRect(imageRect);
  tracker.TrackRubberBand(wnd, start, TRUE);
  CRect band = tracker.m_rect;
  band.SetRect(std::min(band.left, band.right), std::min(band.top, band.bottom), std::max(band.left, band.right),
               std::max(band.top, band.bottom));
  if (band.left == band.right && band.top == band.bottom) return;
  CRect pixels;
  wnd->ClientRectToImage(CPoint(band.left, band.top), CPoint(band.right, band.bottom), pixels);
  const int left = std::min(pixels.left, pixels.right), right = std::max(pixels.left, pixels.right);
  const int top = std::min(pixels.top, pixels.bottom), bottom = std::max(pixels.top, pixels.bottom);
  const double W = state->GetImageWidth(), H = state->GetImageHeight();
  if (W <= 0 || H <= 0) return;
  const double w = std::max(1, right - left), h = std::max(1, bottom - top);
  state->SetZoomFactor(static_cast<float>(std::min(std::min(H / h, W / w), 50.0)));
  state->SetPan(static_cast<float>((left + right) / 2.0 / W - 0.5), static_cast<float>((top + bottom) / 2.0 / H - 0.5));
  state->SetGeometryModified();
  RefreshActiveAfterChange(true);
}

// ---------------------------------------------------------------- graphic-element tools

void CVARNViewerView::StartElementTool(POINT c, int interaction) {
  CViewerImage* image = GetActiveImage(true);
  CGWnd* wnd = GetActiveWnd();
  GE_Manager* manager = MeasureManagerOf(image);
  if (!image || !wnd || !manager) return;
  FrameView frame(image);
  frame.HandTo(manager);
  TI_Mat i2s = wnd->GetImageToScreen();
  manager->SetI2SMat(i2s);
  manager->SetMode(static_cast<GE_Mode>(koltoxu::GEModeForInteraction(interaction)));
  CVARNSerie* serie = GetCurrentSerie();
  if (interaction == 5 && serie && serie->GetModality() == nsModality::CT) manager->SetPointerStringFormat("%d H.U.");
  manager->LButtonDown(c);
  FrameView::Withdraw(manager);
  if (GE_Manager* calibration = image->GetCalibManager().get()) {
    frame.HandTo(calibration);
    calibration->SetI2SMat(i2s);
    calibration->SetMode(CalibrationGEMode(SelectedCode()));
    calibration->LButtonDown(c);
    FrameView::Withdraw(calibration);
  }
  if (CUneImage* cell = GetActiveCase()) cell->Refresh(false, false);
}

bool CVARNViewerView::MoveOverGraphicElements(POINT c, bool ctrl) {
  CViewerImage* image = GetActiveImage(true);
  CInteractionState* interaction = Interaction();
  if (!image || !interaction) return false;
  const int click = interaction->effectiveMode();
  FrameView frame(image);
  bool changed = false;
  GE_ManagerArray managers = image->GetAllGEManagers();
  GE_Manager* measures = MeasureManagerOf(image);
  for (unsigned i = 0; i < managers.Size(); ++i) {
    std::shared_ptr<GE_Manager> m = managers[i];
    if (!m) continue;
    frame.HandTo(m.get());
    if (m.get() == measures) m->SetMode(static_cast<GE_Mode>(koltoxu::GEModeForInteraction(click)));
    m->SetCtrlState(ctrl);
    if (m->MouseMove(c)) changed = true;
    FrameView::Withdraw(m.get());
  }
  if (GE_Manager* calibration = image->GetCalibManager().get()) {
    frame.HandTo(calibration);
    calibration->SetMode(CalibrationGEMode(SelectedCode()));
    if (calibration->MouseMove(c)) changed = true;
    FrameView::Withdraw(calibration);
  }
  return changed;
}

void CVARNViewerView::ButtonUpOnElements(POINT c, int kind) {
  CViewerImage* image = GetActiveImage(true);
  CUneImage* cell = GetActiveCase();
  if (!image || !cell) return;
  GE_Manager* measures = MeasureManagerOf(image);
  if (kind == 0 && measures) measures->SetActiveElement(c);
  bool changed = false;
  GE_ManagerArray managers = image->GetAllGEManagers();
  for (unsigned i = 0; i < managers.Size(); ++i)
    if (std::shared_ptr<GE_Manager> m = managers[i]; m && m->LButtonUp(c)) changed = true;
  if (GE_Manager* calibration = image->GetCalibManager().get(); calibration && calibration->LButtonUp(c)) changed = true;
  if (changed || kind != 0) cell->Refresh(false, false);
  (void)AnnotationManagerOf;
}
