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
#include <viewer/CVARNExamen.h>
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
#include <presentation/CCalibrationDlg.h>
#include <presentation/CGonometryDlg.h>
#include <presentation/CardioParams.h>
#include <presentation/GonometryElements.h>
#include <shapekit/GE_Manager.h>
#include <widgetkit/ZRMFC_GE_InteractivePropertyDlg.h>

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

bool CVARNViewerView::s_bSynchroMagnifier = false;

void CVARNViewerView::OnSynchroMagnifier() {
  Record("OnSynchroMagnifier");
  s_bSynchroMagnifier = !s_bSynchroMagnifier;
  CVARNViewerApp* app = GetViewerApp();
  if (s_bSynchroMagnifier && app && app->GetInteraction().selectedMode() != 9) SelectWorkingMode(3);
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
  if (state && !IsContextMenuOpen() && useModeCursor) {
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
  if (koltoxu::ZoomDragFactor(dx, dy) == 1.0) return false;  // a mainly horizontal step
  // The zoom follows the whole vertical distance from the press point, taken from the zoom
  // at the press: a drag of 100 pixels multiplies or divides by 4 whether the mouse
  // reported it in one move or in fifty (compounding each move's factor took a 200-pixel
  // drag ten times further than one move of 200 pixels).
  double zoom = m_dZoomAtDragStart * koltoxu::ZoomDragFactor(0, c.y - m_nDragStartY);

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
  NotifyGonometryWizard();
}

// The shutter tools draw on the image's annotation manager: a rectangle or a circle that
// covers its inside (interior) or everything around it (exterior).
void CVARNViewerView::StartShutterTool(POINT c, int interaction) {
  CViewerImage* image = GetActiveImage(true);
  CGWnd* wnd = GetActiveWnd();
  GE_Manager* annotations = AnnotationManagerOf(image);
  CInteractionState* state = Interaction();
  if (!image || !wnd || !annotations || !state) return;
  FrameView frame(image);
  frame.HandTo(annotations);
  TI_Mat i2s = wnd->GetImageToScreen();
  annotations->SetI2SMat(i2s);
  annotations->SetMode(static_cast<GE_Mode>(koltoxu::GEModeForInteraction(interaction)));
  annotations->SetShutterMode(static_cast<GE_ShutterMode>(koltoxu::ControlStateForKind(state->workingMode())));
  annotations->LButtonDown(c);
  FrameView::Withdraw(annotations);
  if (CUneImage* cell = GetActiveCase()) cell->Refresh(false, false);
}

bool CVARNViewerView::MoveShutter(POINT c, bool ctrl) {
  CViewerImage* image = GetActiveImage(true);
  GE_Manager* annotations = AnnotationManagerOf(image);
  CInteractionState* state = Interaction();
  if (!image || !annotations || !state) return false;
  FrameView frame(image);
  frame.HandTo(annotations);
  annotations->SetCtrlState(ctrl);
  annotations->SetShutterMode(static_cast<GE_ShutterMode>(koltoxu::ControlStateForKind(state->workingMode())));
  annotations->SetMode(static_cast<GE_Mode>(koltoxu::GEModeForInteraction(state->effectiveMode())));
  const bool changed = annotations->MouseMove(c);
  FrameView::Withdraw(annotations);
  if (changed)
    if (CUneImage* cell = GetActiveCase()) cell->Refresh(false, false);
  return changed;
}

bool CVARNViewerView::MoveOverGraphicElements(POINT c, bool ctrl) {
  CViewerImage* image = GetActiveImage(true);
  CInteractionState* interaction = Interaction();
  CImagePresentation* presentation = image ? image->GetPresentation().get() : nullptr;
  if (!image || !interaction || !presentation) return false;
  const int click = interaction->effectiveMode();
  const GE_Mode mode = static_cast<GE_Mode>(koltoxu::GEModeForInteraction(click));
  CVARNSerie* serie = GetCurrentSerie();
  const bool ct = serie && serie->GetModality() == nsModality::CT;
  FrameView frame(image);
  bool changed = false;
  // The measurement managers follow the mouse in the mode of the click.
  GE_ManagerArray measures = presentation->GetMeasureManagers();
  for (unsigned i = 0; i < measures.Size(); ++i) {
    std::shared_ptr<GE_Manager> m = measures[i];
    if (!m) continue;
    frame.HandTo(m.get());
    m->SetMode(mode);
    m->SetCtrlState(ctrl);
    if (mode == GE_MODE_PIXELVALUE && ct) m->SetPointerStringFormat("%d H.U.");
    if (m->MouseMove(c)) changed = true;
    FrameView::Withdraw(m.get());
  }
  // The calibration manager in its own mode, in every case.
  if (GE_Manager* calibration = image->GetCalibManager().get()) {
    frame.HandTo(calibration);
    calibration->SetMode(CalibrationGEMode(SelectedCode()));
    if (calibration->MouseMove(c)) changed = true;
    FrameView::Withdraw(calibration);
  }
  return changed;
}

void CVARNViewerView::ButtonUpOnElements(POINT c, int kind, POINT screenPoint) {
  CViewerImage* image = GetActiveImage(true);
  CUneImage* cell = GetActiveCase();
  if (!image || !cell) return;
  GE_Manager* measures = MeasureManagerOf(image);
  GE_Manager* annotations = AnnotationManagerOf(image);
  GE_Manager* own = image->GetImageGEManager().get();
  GE_Manager* calibration = image->GetCalibManager().get();
  if (kind == 0) {
    // A click selects the element under it: the image's own elements first (the
    // measurements held back meanwhile), then measurements and annotations in the mode in
    // force, then the calibration elements.
    CInteractionState* state = Interaction();
    const GE_Mode inForce = static_cast<GE_Mode>(koltoxu::GEModeForInteraction(state ? state->effectiveMode() : 0));
    if (measures) measures->SetMode(GE_MODE_3DREFPOINT);
    const bool ownHit = own && own->SetActiveElement(c);
    if (!ownHit) {
      if (measures) measures->SetMode(inForce);
      if (annotations) annotations->SetMode(inForce);
      const bool hit = (measures && measures->SetActiveElement(c)) | (annotations && annotations->SetActiveElement(c));
      if (!hit && calibration) {
        calibration->SetMode(CalibrationGEMode(SelectedCode()));
        calibration->SetActiveElement(c);
      }
    } else if (measures) {
      measures->SetMode(inForce);
    }
  }
  bool changed = false;
  // The 3D reference manager took the press of a point drag: it takes the release too.
  for (GE_Manager* m : {own, measures, calibration, annotations, image->Get3DRefManager().get()})
    if (m && m->LButtonUp(c)) changed = true;
  if (changed || kind != 0) cell->Refresh(false, false);
  // A text or arrow just created asks for its properties: the dialog opens at the release
  // point; a cancelled dialog removes the element.
  if (measures && measures->GetTextNeeded()) {
    measures->SetTextNeeded(false);
    if (GE_Interactive* element = measures->GetActive()) {
      // The drag's capture goes first, so that the dialog gets its own clicks.
      if (m_hWnd && ::GetCapture() == m_hWnd) ::ReleaseCapture();
      POINT anchor = screenPoint;
      if (!ZRMFC_GE_InteractivePropertyDlg::DisplayAnotationProperty(element, anchor))
        measures->DeleteActive(true);
      cell->Refresh(false, false);
    }
  }
  NotifyGonometryWizard();
}

// ---------------------------------------------------------------- calibration


float CVARNViewerView::s_fLastCalibration = -1.0f;

void CVARNViewerView::OnValidateCalibration() {
  Record("OnValidateCalibration");
  CViewerImage* image = GetActiveImage(true);
  CAR_CalibManager* calibration = image ? image->GetCalibManager().get() : nullptr;
  if (!calibration) return;
  const int code = SelectedCode();
  float value = 0.0f;
  if (code == 37)
    value = image->GetCatheterWidth();
  else if (code == 38 || code == 39)
    value = calibration->GetCalibrationResult();
  RunCalibrationDialog(value);
  calibration->Reset();
  if (CUneImage* cell = GetActiveCase()) cell->Refresh(false, false);
}

bool CVARNViewerView::RunCalibrationDialog(float value) {
  CViewerImage* image = GetActiveImage(true);
  if (!image) return false;
  const int code = SelectedCode();
  bool applied = false;
  if (!m_pCalibrationDlg) m_pCalibrationDlg = std::make_shared<CCalibrationDlg>(this);
  CCalibrationDlg& dialog = *m_pCalibrationDlg;
  dialog.SetCalibrationMode(value > 0 ? code : 0);
  dialog.SetMeasuredSize(value);
  dialog.SetPreviousResult(s_fLastCalibration);
  if (dialog.DoModal() == IDOK) {
    const float p = dialog.GetResult();
    s_fLastCalibration = p;
    if (p > 0) {
      applied = true;
      CVARNExamen* study = GetCurrentExamen();
      if (dialog.GetApplyToAll() && study) {
        // Every series of the study takes the pixel size, also for images loaded later.
        for (int i = 0; i < study->GetSerieListCount(); ++i)
          if (CVARNSerie* serie = study->GetSerie(i)) serie->SetManualCalibration(p, p);
        SetCasesModified();
        UpdateAllCases();
      } else {
        image->SetManualCalibration(p, p);
        if (CUneImage* cell = GetActiveCase()) {
          cell->SetRefillPending(true);
          cell->UpdateWindow(true);
        }
      }
    }
  }
  if (CVARNViewerApp* app = GetViewerApp()) app->SetInteractionMode(0);
  RenderCase(image, true);
  return applied;
}

// ---------------------------------------------------------------- 3D reference points

bool CVARNViewerView::Is3DPointUnder(CViewerImage* image, CGWnd* wnd, POINT cellPoint) const {
  GE_Manager* manager = image ? image->Get3DRefManager().get() : nullptr;
  GE_Container* container = manager ? manager->GetContainer() : nullptr;
  if (!container || container->GetElementsNumber() == 0 || !wnd) return false;
  TI_Mat i2s = wnd->GetImageToScreen();
  manager->SetI2SMat(i2s);
  float v[3] = {cellPoint.x + 0.5f, cellPoint.y + 0.5f, 0.0f};
  TI_Mul(v, container->GetS2IMat());
  GE_Interactive* near = container->GetNearbyElement(TI_3Vec(v[0], v[1], 0.0f, 1.0f), nullptr);
  return near && near->GetType() == GE_MODE_3DREFPOINT;
}

void CVARNViewerView::Start3DPointDrag(POINT c) {
  CViewerImage* image = GetActiveImage(true);
  CGWnd* wnd = GetActiveWnd();
  GE_Manager* manager = image ? image->Get3DRefManager().get() : nullptr;
  CVARNImage* object = image ? image->GetImageObject() : nullptr;
  if (!manager || !wnd || !object) return;
  FrameView frame(image);
  frame.HandTo(manager);
  TI_Mat i2s = wnd->GetImageToScreen();
  manager->SetI2SMat(i2s);
  manager->SetMode(GE_MODE_3DREFPOINT);
  if (object->HasPixelSize()) manager->SetPixelSize(object->GetXPixelSize(), object->GetYPixelSize());
  manager->LButtonDown(c);
  FrameView::Withdraw(manager);
}

bool CVARNViewerView::Move3DPoint(POINT c) {
  CViewerImage* image = GetActiveImage(true);
  GE_Manager* manager = image ? image->Get3DRefManager().get() : nullptr;
  if (!manager) return false;
  FrameView frame(image);
  frame.HandTo(manager);
  manager->SetMode(GE_MODE_3DREFPOINT);
  const bool changed = manager->MouseMove(c);
  FrameView::Withdraw(manager);
  return changed;
}

// ---------------------------------------------------------------- the gonometry wizard

namespace {

// The wizard's elements (knee centre, gonometry) are made by its own module for the
// viewer's measurement manager.
class CGonometryElements : public IVwrGonometryElementFactory {
 public:
  GE_Interactive* CreateKneeCenter(GE_Container* container) override { return m_maker.CreateKneeCenter(container); }
  GE_Interactive* CreateGonometry(GE_Container* container, const std::vector<TI_3Vec>& points) override {
    return m_maker.CreateGonometry(container, points);
  }

 private:
  CGonometryElementMaker m_maker;
};

}  // namespace

// What the wizard asks of the view: the working mode, the active image's measurement
// manager, refreshes and the zoom on the point being refined.
class CVARNViewerView::CGonometryLink : public IGonometryView {
 public:
  explicit CGonometryLink(CVARNViewerView& view) : m_view(view) {}
  int GetInteractionMode() const override { return SelectedCode(); }
  void SetInteractionMode(int code) override {
    if (CVARNViewerApp* app = GetViewerApp()) app->SetInteractionMode(code);
  }
  GE_Manager* GetMeasureManager() override { return MeasureManagerOf(m_view.GetActiveImage(true)); }
  void InvalidateView() override {
    if (CUneImage* cell = m_view.GetActiveCase()) {
      cell->SetRefillPending(true);
      cell->UpdateWindow(true);
    }
  }
  void RefreshCasesAfterChange() override { m_view.RefreshCasesAfterChange(); }
  void RenderActiveImage() override {
    if (CViewerImage* image = m_view.GetActiveImage(true)) m_view.RenderCase(image, true);
  }
  void ZoomOnImageCorners(const TI_3Vec& topLeft, const TI_3Vec& bottomRight) override {
    CParametresImage* state = m_view.GetActiveParametresImage();
    if (!state || state->GetImageWidth() <= 0 || state->GetImageHeight() <= 0) return;
    // The image rectangle of the two corners fills the cell, as a rubber band would.
    const double W = state->GetImageWidth(), H = state->GetImageHeight();
    const double w = std::max(1.0, static_cast<double>(std::fabs(bottomRight.x - topLeft.x)));
    const double h = std::max(1.0, static_cast<double>(std::fabs(bottomRight.y - topLeft.y)));
    state->SetZoomState(4);
    state->SetZoomFactor(static_cast<float>(std::min(std::min(H / h, W / w), 50.0)));
    state->SetPan(static_cast<float>((topLeft.x + bottomRight.x) / 2.0 / W - 0.5),
                  static_cast<float>((topLeft.y + bottomRight.y) / 2.0 / H - 0.5));
    state->SetGeometryModified();
    m_view.RefreshActiveAfterChange(true);
  }
  void FitZoom() override {
    CParametresImage* state = m_view.GetActiveParametresImage();
    if (!state) return;
    state->SetZoomState(0);
    state->SetPan(0.0f, 0.0f);
    state->SetGeometryModified();
    m_view.RefreshActiveAfterChange(true);
  }

 private:
  CVARNViewerView& m_view;
};

void CVARNViewerView::OnGonometry() {
  Record("OnGonometry");
  static CGonometryElements elements;
  if (!Vwr_GE_Manager::GetGonometryElementFactory()) Vwr_GE_Manager::SetGonometryElementFactory(&elements);
  if (!m_pGonometryLink) m_pGonometryLink = std::make_shared<CGonometryLink>(*this);
  if (!m_pGonometryDlg) m_pGonometryDlg = std::make_shared<CGonometryDlg>(this);
  if (!m_pGonometryDlg->GetSafeHwnd() && !m_pGonometryDlg->Create(2313, this)) return;
  const int code = SelectedCode();
  if (m_pGonometryDlg->IsWindowVisible() && code >= 44 && code <= 50) {
    // The wizard is under way: it comes forward with its controls up to date.
    m_pGonometryDlg->UpdateControls();
    m_pGonometryDlg->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    return;
  }
  m_pGonometryDlg->Start(m_pGonometryLink.get());
}

void CVARNViewerView::NotifyGonometryWizard() {
  if (m_pGonometryDlg && m_pGonometryDlg->GetSafeHwnd()) m_pGonometryDlg->PostMessage(WM_UPDATEUISTATE, 0, 0);
}
